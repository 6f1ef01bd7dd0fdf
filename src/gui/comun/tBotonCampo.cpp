/*
 * Small tool buttons tied to a QLineEdit use this base. The button watches its field through an
 * event filter and follows the field's enabled and read-only state. It sizes itself from the
 * field's height and places itself beside the field once, on first show. A subclass supplies only
 * the enabled state used when there is no field. The free functions work out where a popup opened
 * from a button should go so that it stays on the button's screen.
 */
#include "gui/comun/tBotonCampo.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>

#include "gui/comun/UtilControles.h"

namespace velquin {

tBotonCampo::tBotonCampo(QWidget *padre) : QToolButton(padre)
{
    // Como los botones rápidos: no se llevan el foco del campo.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setIconSize(QSize(16, 16));
}

// The event filter moves from the old field to the new one. The destroyed connection is queued, so
// it runs after the field is gone, when the QPointer already reads null and HabilitadoSinCampo
// decides.
void tBotonCampo::FijarEditComp(QLineEdit *campo)
{
    if (m_campo)
        m_campo->removeEventFilter(this);
    m_campo = campo;
    if (campo) {
        campo->installEventFilter(this);
        connect(campo, &QObject::destroyed, this, [this] { ActualizarHabilitado(); }, Qt::QueuedConnection);
    }
    updateGeometry();
    ActualizarHabilitado();
    if (isVisible())
        Colocar();
}

void tBotonCampo::ActualizarHabilitado()
{
    if (!m_campo)
        setEnabled(HabilitadoSinCampo());
    else
        setEnabled(m_campo->isEnabled() && !m_campo->isReadOnly());
}

QSize tBotonCampo::sizeHint() const
{
    if (!m_campo)
        return QSize(kAltoMinimo, kAltoMinimo);
    // A hidden field may not have its final height yet, so its size hint is used instead. Example:
    // a 20-pixel field gives QSize(20, 24), a square width with the height raised to kAltoMinimo.
    const int alto = m_campo->isVisible() ? m_campo->height() : m_campo->sizeHint().height();
    return QSize(alto, qMax(alto, kAltoMinimo));
}

QRect tBotonCampo::RectGlobal() const
{
    return QRect(mapToGlobal(QPoint(0, 0)), size());
}

void tBotonCampo::showEvent(QShowEvent *e)
{
    QToolButton::showEvent(e);
    ActualizarHabilitado();
    Colocar();
}

void tBotonCampo::Colocar()
{
    // m_colocado is set before either branch, so placement happens once per button. A field set
    // later does not move it.
    if (m_colocado || !m_campo)
        return;
    m_colocado = true;
    // En una disposición, ella lo pone junto al campo; basta con su tamaño.
    if (GestionadoPorDisposicion(this)) {
        setFixedSize(sizeHint());
        return;
    }
    const int alto = m_campo->height();
    setGeometry(QRect(PosicionJunto(this, m_campo, 2), QSize(alto, qMax(alto, kAltoMinimo))));
}

bool tBotonCampo::eventFilter(QObject *objeto, QEvent *evento)
{
    if (objeto == m_campo) {
        switch (evento->type()) {
        case QEvent::EnabledChange:
        case QEvent::ReadOnlyChange:
            ActualizarHabilitado();
            break;
        default:
            break;
        }
    }
    return QToolButton::eventFilter(objeto, evento);
}

// Example on a 1024x768 screen at the origin with a 200x150 popup. A 24x24 button at (1000, 700)
// overflows on the right, so x = 824, and since 724 + 150 > 768 the popup goes above, at y = 550.
// At (100, 700) it only overflows below, so x stays 100 and y = 724 - 150 = 574.
QPoint PosicionVentanaEmergente(const QRect &boton, const QSize &ventana, const QRect &pantalla)
{
    QPoint p = boton.topLeft();
    const int derechaPantalla = pantalla.x() + pantalla.width();
    const int abajoPantalla = pantalla.y() + pantalla.height();
    const int abajoBoton = boton.y() + boton.height();
    if (p.x() + ventana.width() > derechaPantalla) {
        p.setX(derechaPantalla - ventana.width());
        if (abajoBoton + ventana.height() > abajoPantalla)
            p.setY(qMax(pantalla.y(), boton.y() - ventana.height()));
        else
            p.setY(abajoBoton);
    } else if (p.y() + ventana.height() > abajoPantalla) {
        p.setY(qMax(pantalla.y(), abajoBoton - ventana.height()));
    }
    return p;
}

void ColocarJuntoAlBoton(QWidget *ventana, const QWidget *boton)
{
    QScreen *s = boton->screen() ? boton->screen() : QGuiApplication::primaryScreen();
    const QRect pantalla = s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
    ventana->adjustSize();
    const QSize tam = ventana->frameGeometry().size().expandedTo(ventana->size());
    ventana->move(PosicionVentanaEmergente(QRect(boton->mapToGlobal(QPoint(0, 0)), boton->size()), tam, pantalla));
}

} // namespace velquin
