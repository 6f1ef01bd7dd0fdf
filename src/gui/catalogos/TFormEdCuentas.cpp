/*
 * Edits one record of the shared accounts table in add, edit or delete mode. The constructor
 * places the editable fields on the first data panel and three statistics fields on a second
 * panel, then calls Terminar. When adding, PrepararModo lets the base prepare the row and then
 * seeds the statistics. AntesDeAceptar decides whether the dialog may be accepted: add and edit
 * need a unique name, while delete runs a chain of confirmations that depends on how many entries
 * hang from the account. Trabajo then hands the actual write to GrabarCatalogo.
 */
#include "gui/conciliacion/TFormConciliacion.h"
#include "gui/catalogos/TFormEdCuentas.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include "core/comun/Avisos.h"
#include "core/comun/Reloj.h"
#include "core/bd/Tabla.h"
#include "core/datos/ModuloDatos.h"
#include "gui/comun/UtilVentanas.h"

namespace velquin {

namespace {

// Window name, one title per mode and the help number, all read by the base editor.
tDefEdicion DefEdCuentas()
{
    tDefEdicion d;
    d.nombre = QStringLiteral("FormEdCuentas");
    d.anadir = QStringLiteral("Añadir Cuenta");
    d.editar = QStringLiteral("Editar Cuenta");
    d.eliminar = QStringLiteral("Eliminar Cuenta");
    d.ayuda = TFormEdCuentas::kAyuda;
    return d;
}

} // namespace

TFormEdCuentas::TFormEdCuentas(ModoEdicion modo, QWidget *padre)
    : tFormEdCatalogo(FormDatos()->TblCuentas, DefEdCuentas(), modo, padre)
{
    // The fourth argument is the table field the box is bound to. Editable fields pass true, and
    // the statistics boxes below pass false.
    m_editCuenta = Caja(PnlDatos1(), "EditCuenta", QStringLiteral("C&uenta"), QStringLiteral("Cuenta"), true);
    m_editCuentaAbrev = Caja(PnlDatos1(), "EditCuentaAbrev", QStringLiteral("Cuen&ta Abrev."),
                             QStringLiteral("CuentaAbrev"), true, 110);
    m_editSaldoInicial = Caja(PnlDatos1(), "EditSaldoInicial", QStringLiteral("&Saldo Inicial"),
                              QStringLiteral("SaldoInicial"), true, 130);
    PrepararCampoNumerico(m_editSaldoInicial, true, true);
    m_memoNotas = Memo(PnlDatos1(), "MemoNotas", QStringLiteral("&Notas"), QStringLiteral("mNotas"));
    // Statistics panel: the entry count, last entry date and balance are shown but not typed in.
    QFrame *estadisticas = CrearPnlDatos2();
    m_editApuntes = Caja(estadisticas, "EditApuntes", QStringLiteral("Apuntes"), QStringLiteral("NumApuntes"), false, 90);
    m_editUltFecha = Caja(estadisticas, "EditUltFecha", QStringLiteral("Fecha Último Apunte"),
                          QStringLiteral("UltFecha"), false, 90);
    m_editSaldo = Caja(estadisticas, "EditSaldo", QStringLiteral("Saldo"), QStringLiteral("Saldo"), false, 130);
    m_editApuntes->setAlignment(Qt::AlignRight);
    m_editSaldo->setAlignment(Qt::AlignRight);
    // Called last, once every field exists.
    Terminar();
}

QWidget *TFormEdCuentas::ControlInicial() const
{
    return m_editCuenta;
}

void TFormEdCuentas::PrepararModo(ModoEdicion modo)
{
    // The base preparation runs first. The defaults below are then written to the current row of
    // Tabla().
    tFormEdCatalogo::PrepararModo(modo);
    if (modo == ModoEdicion::Anadir) {
        // A new account starts with today as its last-entry date, 0 entries and a
        // default-constructed Dinero balance.
        Tabla().FijarFecha(QStringLiteral("UltFecha"), Hoy());
        Tabla().FijarEntero(QStringLiteral("NumApuntes"), 0);
        Tabla().FijarImporte(QStringLiteral("Saldo"), Dinero());
    }
}

bool TFormEdCuentas::AntesDeAceptar(ModoEdicion modo)
{
    // Add and edit only require the account name to be unique among accounts.
    if (modo != ModoEdicion::Eliminar)
        return NombreSinRepetir(tCatalogoNombres::Cuentas, m_editCuenta);
    // For delete, the generic confirmation comes first, and declining it cancels with false.
    if (!ConfirmarEliminar())
        return false;
    const tDependientes dependientes = Dependientes(tTipoCatalogo::Cuentas);
    // The count is kept in the member so it outlives this check.
    m_apuntesAsociados = dependientes.apuntes;
    // With no dependent entries, the delete goes ahead without further questions.
    if (m_apuntesAsociados == 0)
        return true;
    // Both prompts must be answered yes. Because && stops at the first refusal, the
    // reconciled-entries question is only asked after this one is accepted. For example, 12
    // dependent entries are shown as "12 apuntes asociados".
    return PedirConfirmacion(QStringLiteral("Eliminar Registro"),
                             QStringLiteral("Esta Cuenta tiene %1 apuntes asociados. Si elimina la\r"
                                            "Cuenta, se eliminarán también los apuntes asociados.\r\r"
                                            "En dicho caso, considere la conveniencia de realizar\r"
                                            "una COPIA DE SEGURIDAD antes de eliminar la Cuenta.\r\r"
                                            "¿Desea ELIMINAR la Cuenta actual y sus apuntes asociados?")
                                 .arg(m_apuntesAsociados),
                             true, BotonesSiNo, AvisoAtencion) &&
           ConfirmarBorrarConciliados(dependientes.conciliados);
}

void TFormEdCuentas::Trabajo(ModoEdicion modo)
{
    // The shared save routine performs the add, edit or delete for the Cuentas catalogue.
    GrabarCatalogo(tTipoCatalogo::Cuentas, modo);
}

} // namespace velquin
