/*
 * This button fills its field from a TFmCalendario dialog. A left click opens the dialog on the
 * field's date, or on today when that date is unusable, and writes back the accepted date. A right
 * click writes today's date. Both paths first move focus to the field and stop if the field does
 * not take it, and both emit FechaElegida after writing.
 */
#include "gui/comun/tBotonFecha.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include "core/comun/Avisos.h"
#include "core/comun/FormatosPrograma.h"
#include "core/comun/Reloj.h"
#include "gui/comun/UtilVentanas.h"
#include "gui/comun/UtilControles.h"
#include "gui/comun/IconosUtilidades.h"
#include "gui/comun/TFmCalendario.h"

namespace velquin {

tBotonFecha::tBotonFecha(QWidget *padre) : tBotonCampo(padre)
{
    setObjectName(QStringLiteral("BtnFecha"));
    setIcon(IconoCalendario());
    FijarPista(this, QStringLiteral("Seleccionar una fecha|Seleccionar una fecha (pulse el botón derecho para "
                                    "obtener fecha de hoy)"));
    connect(this, &QToolButton::clicked, this, &tBotonFecha::AbrirSelector);
    // With no field yet, HabilitadoSinCampo returns false, so the button starts disabled.
    ActualizarHabilitado();
}

bool tBotonFecha::CampoConFoco()
{
    QLineEdit *campo = EditComp();
    if (!campo || !campo->isEnabled())
        return false;
    // Si el campo anterior no deja salir (valor rechazado), el foco no llega.
    campo->setFocus(Qt::OtherFocusReason);
    return campo->window()->focusWidget() == campo;
}

void tBotonFecha::AbrirSelector()
{
    if (!CampoConFoco())
        return;
    QLineEdit *campo = EditComp();
    TFmCalendario selector(this);
    if (!Titulo.isEmpty())
        selector.setWindowTitle(Titulo);
    selector.BtnAceptar()->setEnabled(true);

    const QString texto = campo->text();
    const QDate fecha = TextoAFecha(texto);
    // The selector opens on the field's date only when that date is valid and within the
    // calendar's year range. A valid date outside the range warns unless the text is empty and
    // fVacia is set. Unparsable text warns unless FechaEnBlanco treats it as blank.
    bool hoy = true;
    if (fecha.isValid()) {
        if (fecha.year() >= TFmCalendario::kPrimerAnio && fecha.year() <= TFmCalendario::kUltimoAnio) {
            hoy = false;
        } else if (!(texto.isEmpty() && fVacia)) {
            MostrarAviso(QString(), QStringLiteral("La fecha \"%1\" no es correcta").arg(texto), AvisoAtencion);
        }
    } else if (!FechaEnBlanco(texto)) {
        MostrarAviso(QString(), QStringLiteral("La fecha \"%1\" no es correcta").arg(texto), AvisoAtencion);
    }
    selector.FijarFecha(hoy ? Hoy() : fecha);
    ColocarJuntoAlBoton(&selector, this);

    // If the field is destroyed while the dialog is modal, EditComp() reads null and nothing is
    // written.
    if (selector.exec() != QDialog::Accepted || !EditComp())
        return;
    const QDate elegida = selector.Fecha();
    campo->setText(FechaATexto(elegida));
    Q_EMIT FechaElegida(elegida);
}

void tBotonFecha::PonerFechaHoy()
{
    if (!CampoConFoco())
        return;
    QLineEdit *campo = EditComp();
    // Only a field that already holds a date asks for confirmation, and declining leaves it as it
    // was.
    if (!FechaEnBlanco(campo->text()) &&
        !PedirConfirmacion(QStringLiteral("Atención"), QStringLiteral("¿Desea obtener la fecha de hoy?"), true,
                           BotonesSiNo, AvisoConfirmacion))
        return;
    const QDate hoy = Hoy();
    campo->setText(FechaATexto(hoy));
    Q_EMIT FechaElegida(hoy);
}

void tBotonFecha::mousePressEvent(QMouseEvent *e)
{
    // Right-button presses never reach QToolButton, so they never press the button or emit
    // clicked.
    if (e->button() == Qt::RightButton) {
        e->accept(); // para recibir la suelta
        return;
    }
    tBotonCampo::mousePressEvent(e);
}

void tBotonFecha::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::RightButton) {
        e->accept();
        if (rect().contains(e->position().toPoint()))
            PonerFechaHoy();
        return;
    }
    tBotonCampo::mouseReleaseEvent(e);
}

} // namespace velquin
