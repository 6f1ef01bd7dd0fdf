/*
 * Prepares the icon theme with a fallback, looks icons up by standard names, and paints the
 * program's own icon. The icon is drawn in a 64-unit square: book background, house, coin with a
 * euro outline, then door. DibujoIconoPrograma scales that drawing to one pixmap size, and
 * IconoPrograma gathers several sizes into one QIcon.
 */
#include "gui/comun/Iconos.h"

#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace velquin {

namespace {
const char *const kTemaReserva = "oxygen";
} // namespace

void PrepararTemaIconos()
{
    // The system icon directory is appended only if it is not already listed; existing search
    // paths are kept.
    QStringList rutas = QIcon::themeSearchPaths();
    if (!rutas.contains(QStringLiteral("/usr/share/icons")))
        rutas << QStringLiteral("/usr/share/icons");
    QIcon::setThemeSearchPaths(rutas);
    QIcon::setFallbackThemeName(QString::fromLatin1(kTemaReserva));
    const QString tema = QIcon::themeName();
    // The fallback theme replaces the desktop theme when no theme is set, when the theme is the
    // bare hicolor one, or when either of these two icons is missing.
    if (tema.isEmpty() || tema == QStringLiteral("hicolor") ||
        !QIcon::hasThemeIcon(QStringLiteral("accessories-calculator")) ||
        !QIcon::hasThemeIcon(QStringLiteral("x-office-address-book")))
        QIcon::setThemeName(QString::fromLatin1(kTemaReserva));
}

QIcon IconoTema(std::initializer_list<const char *> nombres)
{
    // Names are tried in the given order and the first one the theme has wins.
    for (const char *n : nombres) {
        const QString nombre = QString::fromLatin1(n);
        if (QIcon::hasThemeIcon(nombre))
            return QIcon::fromTheme(nombre);
    }
    return QIcon();
}

void PintarIconoPrograma(QPainter &p)
{
    // Fondo: libro de cuentas verde con lomo.
    QLinearGradient fondo(0, 0, 64, 64);
    fondo.setColorAt(0, QColor(46, 139, 87));
    fondo.setColorAt(1, QColor(18, 84, 52));
    p.setPen(QPen(QColor(12, 60, 36), 1.5));
    p.setBrush(fondo);
    p.drawRoundedRect(QRectF(4, 4, 56, 56), 9, 9);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 45));
    p.drawRoundedRect(QRectF(4, 4, 10, 56), 6, 6);

    // Casa.
    QPainterPath casa;
    casa.moveTo(32, 12);
    casa.lineTo(52, 29);
    casa.lineTo(47, 29);
    casa.lineTo(47, 48);
    casa.lineTo(17, 48);
    casa.lineTo(17, 29);
    casa.lineTo(12, 29);
    casa.closeSubpath();
    p.setBrush(QColor(250, 246, 232));
    p.setPen(QPen(QColor(250, 246, 232), 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(casa);

    // Moneda con el símbolo del euro.
    QRadialGradient oro(QPointF(38, 38), 14);
    oro.setColorAt(0, QColor(255, 224, 102));
    oro.setColorAt(1, QColor(214, 158, 20));
    p.setBrush(oro);
    p.setPen(QPen(QColor(150, 100, 0), 1.5));
    p.drawEllipse(QPointF(40, 42), 12, 12);
    // El euro como trazo (no como texto): el mismo dibujo sirve para el SVG instalado.
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(15);
    QPainterPath euro;
    // The glyph becomes a path at the origin and is recentred by its bounding box onto the coin
    // centre (40, 42), so its placement does not depend on font baseline metrics.
    euro.addText(0, 0, f, QStringLiteral("€"));
    const QRectF caja = euro.boundingRect();
    euro.translate(QPointF(40, 42) - caja.center());
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 75, 0));
    p.drawPath(euro);

    // Puerta.
    p.setPen(Qt::NoPen);
    // The door is drawn last, on top of the house, in the background's green.
    p.setBrush(QColor(46, 139, 87));
    p.drawRoundedRect(QRectF(21, 35, 8, 13), 1.5, 1.5);
}

QPixmap DibujoIconoPrograma(int lado)
{
    QPixmap px(lado, lado);
    px.fill(Qt::transparent);
    QPainter p(&px);
    p.setRenderHint(QPainter::Antialiasing);
    // Scaling by lado/64 maps the 64-unit drawing onto the pixmap; for example, lado 16 gives a
    // factor of 0.25.
    p.scale(lado / 64.0, lado / 64.0);
    PintarIconoPrograma(p);
    return px;
}

QIcon IconoPrograma()
{
    QIcon icono;
    // One pixmap is added per common size, so QIcon can pick the closest one.
    for (int lado : {16, 22, 24, 32, 48, 64, 128, 256})
        icono.addPixmap(DibujoIconoPrograma(lado));
    return icono;
}

} // namespace velquin
