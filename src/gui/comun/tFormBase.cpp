/*
 * Dialogs built on this base shrink themselves on narrow screens. They also colour their child
 * named PanelDatos with a colour that every form shares through a function-local static.
 */
#include "gui/comun/tFormBase.h"

#include <cmath>
#include <QGuiApplication>
#include <QScreen>

#include "gui/comun/UtilVentanas.h"

namespace velquin {

namespace {
QColor &ColorDatos()
{
    static QColor c(192, 192, 192);
    return c;
}
} // namespace

tFormBase::tFormBase(QWidget *padre) : QDialog(padre) {}

QColor tFormBase::ColorPanelDatos()
{
    return ColorDatos();
}

void tFormBase::FijarColorPanelDatos(const QColor &color)
{
    ColorDatos() = color;
}

int tFormBase::PorcentajeReduccion(const QSize &v, const QSize &p)
{
    // Example: a window 800 wide on a 640 screen gives (800 / 640 - 1) * 100 + 1 = 26. A dimension
    // more than a pixel below the screen's adds nothing, and the larger result wins.
    double por = 0;
    if (v.width() - p.width() >= -1)
        por = (double(v.width()) / p.width() - 1) * 100 + 1;
    if (v.height() - p.height() >= -1) {
        const double q = (double(v.height()) / p.height() - 1) * 100 + 1;
        if (q > por)
            por = q;
    }
    return por > 0 ? int(std::lround(por)) : 0;
}

void tFormBase::AdaptarVentana()
{
    QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    AdaptarVentana(s ? s->size() : QSize(1024, 768));
}

void tFormBase::AdaptarVentana(const QSize &pantalla)
{
    // Only screens narrower than 700 shrink the window. Font and size scale by the same factor,
    // 0.74 for 26.
    if (pantalla.width() < 700) {
        const int p = PorcentajeReduccion(size(), pantalla);
        if (p > 0) {
            const double factor = (100 - p) / 100.0;
            QFont f = font();
            f.setPointSizeF(f.pointSizeF() * factor);
            setFont(f);
            resize(int(width() * factor), int(height() * factor));
        }
    }
    if (auto *panel = findChild<QWidget *>(QStringLiteral("PanelDatos"))) {
        QPalette pal = panel->palette();
        pal.setColor(QPalette::Window, ColorDatos());
        panel->setPalette(pal);
        panel->setAutoFillBackground(true);
    }
}

} // namespace velquin
