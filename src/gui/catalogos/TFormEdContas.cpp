/*
 * Defines the editor dialog for one accounting-book record. Besides name, abbreviation and notes,
 * it shows an entry count and last entry date on a second panel. New records get those two
 * statistics preset. Deletion asks for extra confirmation when entries would be removed along with
 * the book.
 */
#include "gui/conciliacion/TFormConciliacion.h"
#include "gui/catalogos/TFormEdContas.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include "core/comun/Avisos.h"
#include "core/comun/Reloj.h"
#include "core/bd/Tabla.h"
#include "core/datos/ModuloDatos.h"

namespace velquin {

namespace {

tDefEdicion DefEdContas()
{
    tDefEdicion d;
    d.nombre = QStringLiteral("FormEdContas");
    d.anadir = QStringLiteral("Añadir Contabilidad");
    d.editar = QStringLiteral("Editar Contabilidad");
    d.eliminar = QStringLiteral("Eliminar Contabilidad");
    d.ayuda = TFormEdContas::kAyuda;
    return d;
}

} // namespace

TFormEdContas::TFormEdContas(ModoEdicion modo, QWidget *padre)
    : tFormEdCatalogo(FormDatos()->TblContas, DefEdContas(), modo, padre)
{
    m_editConta = Caja(PnlDatos1(), "EditConta", QStringLiteral("Con&tabilidad"), QStringLiteral("Conta"), true);
    m_editContaAbrev = Caja(PnlDatos1(), "EditContaAbrev", QStringLiteral("Conta&b. Abrev."),
                            QStringLiteral("ContaAbrev"), true, 110);
    m_memoNotas = Memo(PnlDatos1(), "MemoNotas", QStringLiteral("&Notas"), QStringLiteral("mNotas"));
    // The statistics panel is created after the first panel's controls, and its boxes are bound to
    // "NumApuntes" and "UltFecha".
    QFrame *estadisticas = CrearPnlDatos2();
    m_editApuntes = Caja(estadisticas, "EditApuntes", QStringLiteral("Apuntes"), QStringLiteral("NumApuntes"), false, 90);
    m_editUltFecha = Caja(estadisticas, "EditUltFecha", QStringLiteral("Fecha Último Apunte"),
                          QStringLiteral("UltFecha"), false, 90);
    m_editApuntes->setAlignment(Qt::AlignRight);
    // Terminar runs after both panels are built so it sees every control.
    Terminar();
}

QWidget *TFormEdContas::ControlInicial() const
{
    return m_editConta;
}

void TFormEdContas::PrepararModo(ModoEdicion modo)
{
    // The base preparation runs first; the defaults below then overwrite the fields of the new
    // record.
    tFormEdCatalogo::PrepararModo(modo);
    if (modo == ModoEdicion::Anadir) {
        // A new book starts with today as its last entry date and zero entries.
        Tabla().FijarFecha(QStringLiteral("UltFecha"), Hoy());
        Tabla().FijarEntero(QStringLiteral("NumApuntes"), 0);
    }
}

bool TFormEdContas::AntesDeAceptar(ModoEdicion modo)
{
    if (modo != ModoEdicion::Eliminar)
        return NombreSinRepetir(tCatalogoNombres::Contabilidades, m_editConta);
    if (!ConfirmarEliminar())
        return false;
    const tDependientes dependientes = Dependientes(tTipoCatalogo::Contabilidades);
    m_apuntesAsociados = dependientes.apuntes;
    // Only entries are counted for a book; with none, the first confirmation is enough.
    if (m_apuntesAsociados == 0)
        return true;
    // Thanks to &&, the reconciled-entries confirmation appears only after the user accepts
    // deleting the book's entries.
    return PedirConfirmacion(
        QStringLiteral("Eliminar Registro"),
        QStringLiteral("Esta Contabilidad tiene %1 apuntes asociados. Si elimina la\r"
                       "Contabilidad, se eliminarán también los apuntes asociados.\r\r"
                       "En dicho caso, considere la conveniencia de realizar una\r"
                       "COPIA DE SEGURIDAD antes de eliminar la Contabilidad.\r\r"
                       "¿Desea ELIMINAR la Contabilidad actual y sus apuntes asociados?")
            .arg(m_apuntesAsociados),
        true, BotonesSiNo, AvisoAtencion) &&
           ConfirmarBorrarConciliados(dependientes.conciliados);
}

void TFormEdContas::Trabajo(ModoEdicion modo)
{
    // One call covers adding, editing and deleting, selected by the mode.
    GrabarCatalogo(tTipoCatalogo::Contabilidades, modo);
}

} // namespace velquin
