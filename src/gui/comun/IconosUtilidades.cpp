/*
 * Draws small utility icons with QPainter in a 16-unit square: calculator, calendar, backspace key
 * and arrows. Dibujar runs each drawing twice, at device pixel ratios 1 and 2, and puts both
 * pixmaps into one QIcon. The same drawing code therefore serves normal and high-density screens
 * without changing its coordinates.
 */
#include "gui/comun/IconosUtilidades.h"

#include <functional>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace velquin {

namespace {

QIcon Dibujar(int lado, const std::function<void(QPainter &)> &dibujo)
{
    QIcon icono;
    for (const qreal escala : {1.0, 2.0}) {
        // The pixmap has lado × escala real pixels while its ratio keeps painting coordinates in
        // lado units; for example, 16 at scale 2 gives 32 × 32 pixels.
        QPixmap px(QSize(lado, lado) * escala);
        px.setDevicePixelRatio(escala);
        px.fill(Qt::transparent);
        QPainter p(&px);
        p.setRenderHint(QPainter::Antialiasing);
        dibujo(p);
        // The painter is ended before the pixmap is added to the icon, so no painting is still
        // active on it.
        p.end();
        icono.addPixmap(px);
    }
    return icono;
}

} // namespace

QIcon IconoCalculadora()
{
    return Dibujar(16, [](QPainter &p) {
        p.setPen(QPen(QColor(60, 60, 70), 1));
        p.setBrush(QColor(225, 228, 235));
        // Half-unit offsets put one-unit outlines on pixel centres, so the strokes stay sharp at
        // ratio 1.
        p.drawRoundedRect(QRectF(2.5, 0.5, 11, 15), 1.5, 1.5);
        p.setBrush(QColor(150, 200, 150));
        p.setPen(QPen(QColor(60, 90, 60), 0.8));
        p.drawRect(QRectF(4.5, 2.5, 7, 3));
        p.setPen(Qt::NoPen);
        for (int fila = 0; fila < 3; ++fila)
            for (int col = 0; col < 3; ++col) {
                p.setBrush(col == 2 ? QColor(200, 70, 50) : QColor(70, 70, 80));
                p.drawRect(QRectF(4.5 + col * 2.5, 7.5 + fila * 2.5, 1.7, 1.7));
            }
    });
}

QIcon IconoCalendario()
{
    return Dibujar(16, [](QPainter &p) {
        p.setPen(QPen(QColor(70, 70, 80), 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 2.5, 13, 12));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 40, 40));
        p.drawRect(QRectF(2, 3, 12, 3));
        p.setBrush(QColor(90, 90, 100));
        for (int fila = 0; fila < 3; ++fila)
            for (int col = 0; col < 4; ++col)
                p.drawRect(QRectF(3.5 + col * 2.6, 7.5 + fila * 2.3, 1.5, 1.3));
        p.setBrush(QColor(70, 70, 80));
        p.drawRect(QRectF(4, 1, 1.5, 3));
        p.drawRect(QRectF(10.5, 1, 1.5, 3));
    });
}

QIcon IconoRetroceso()
{
    return Dibujar(16, [](QPainter &p) {
        QPainterPath forma;
        // Key outline with its point on the left at (1, 8); a red cross is drawn inside the
        // rectangular part.
        forma.moveTo(1, 8);
        forma.lineTo(5.5, 3);
        forma.lineTo(15, 3);
        forma.lineTo(15, 13);
        forma.lineTo(5.5, 13);
        forma.closeSubpath();
        p.setPen(QPen(QColor(60, 60, 70), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(QColor(245, 245, 245));
        p.drawPath(forma);
        p.setPen(QPen(QColor(180, 30, 30), 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(7.5, 5.5), QPointF(12.5, 10.5));
        p.drawLine(QPointF(12.5, 5.5), QPointF(7.5, 10.5));
    });
}

QIcon IconoFlecha(bool derecha, bool doble)
{
    return Dibujar(16, [derecha, doble](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 40, 60));
        // Draws one triangle 5.5 units wide starting at x, pointing in the chosen direction.
        auto punta = [&](qreal x) {
            QPainterPath t;
            if (derecha) {
                t.moveTo(x, 3.5);
                t.lineTo(x + 5.5, 8);
                t.lineTo(x, 12.5);
            } else {
                t.moveTo(x + 5.5, 3.5);
                t.lineTo(x, 8);
                t.lineTo(x + 5.5, 12.5);
            }
            t.closeSubpath();
            p.drawPath(t);
        };
        if (doble) {
            // For the double arrow, two triangles at 2.5 and 8 span 2.5 to 13.5. The single arrow
            // at 5.25 spans 5.25 to 10.75, centred on 8.
            punta(2.5);
            punta(8);
        } else {
            punta(5.25);
        }
    });
}

} // namespace velquin
