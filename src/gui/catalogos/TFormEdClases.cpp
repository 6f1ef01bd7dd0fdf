/*
 * Defines the editor dialog for one class record in add, edit or delete mode. The constructor
 * builds bound controls and must end with Terminar. Before accepting, AntesDeAceptar checks name
 * repetition for add and edit, or runs the deletion confirmations. Trabajo then hands the write to
 * the shared catalogue save.
 */
#include "gui/conciliacion/TFormConciliacion.h"
#include "gui/catalogos/TFormEdClases.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include "core/comun/Avisos.h"
#include "core/bd/Tabla.h"
#include "core/datos/ModuloDatos.h"

namespace velquin {

namespace {

tDefEdicion DefEdClases()
{
    tDefEdicion d;
    d.nombre = QStringLiteral("FormEdClases");
    d.anadir = QStringLiteral("Añadir Clase");
    d.editar = QStringLiteral("Editar Clase");
    d.eliminar = QStringLiteral("Eliminar Clase");
    d.ayuda = TFormEdClases::kAyuda;
    return d;
}

} // namespace

TFormEdClases::TFormEdClases(ModoEdicion modo, QWidget *padre)
    : tFormEdCatalogo(FormDatos()->TblClases, DefEdClases(), modo, padre)
{
    // Each control is bound to its table field by name: "Clase", "ClaseAbrev" and "mNotas".
    m_editClase = Caja(PnlDatos1(), "EditClase", QStringLiteral("C&lase"), QStringLiteral("Clase"), true);
    m_editClaseAbrev = Caja(PnlDatos1(), "EditClaseAbrev", QStringLiteral("Clase Ab&reviada"),
                            QStringLiteral("ClaseAbrev"), true, 110);
    m_memoNotas = Memo(PnlDatos1(), "MemoNotas", QStringLiteral("&Notas"), QStringLiteral("mNotas"));
    // Terminar runs only after every control exists, so all fields are in place when it finishes
    // setup.
    Terminar();
}

QWidget *TFormEdClases::ControlInicial() const
{
    return m_editClase;
}

bool TFormEdClases::AntesDeAceptar(ModoEdicion modo)
{
    // Dos clases pueden llamarse igual, pero se avisa: los filtros no las distinguirían.
    if (modo != ModoEdicion::Eliminar)
        return NombreSinRepetir(tCatalogoNombres::Clases, m_editClase, 0, true);
    if (!ConfirmarEliminar())
        return false;
    // The counts are kept in members so the deletion step can use them after confirmation.
    const tDependientes dependientes = Dependientes(tTipoCatalogo::Clases);
    m_apuntesAsociados = dependientes.apuntes;
    m_gruposAsociados = dependientes.grupos;
    // A class with no entries and no groups is deleted after the first confirmation alone.
    if (m_apuntesAsociados == 0 && m_gruposAsociados == 0)
        return true;
    // Thanks to &&, the reconciled-entries confirmation is shown only after the user answers yes
    // to the cascade warning.
    return PedirConfirmacion(QStringLiteral("Eliminar Registro"),
                             QStringLiteral("Esta Clase tiene %1 apuntes y %2 grupos asociados. Si elimina la\r"
                                            "Clase, se eliminarán también los apuntes y grupos asociados.\r\r"
                                            "En dicho caso, considere la conveniencia de realizar una\r"
                                            "COPIA DE SEGURIDAD antes de eliminar la Clase.\r\r"
                                            "¿Desea ELIMINAR la Clase actual y sus apuntes y grupos asociados?")
                                 .arg(m_apuntesAsociados)
                                 .arg(m_gruposAsociados),
                             true, BotonesSiNo, AvisoAtencion) &&
           ConfirmarBorrarConciliados(dependientes.conciliados);
}

void TFormEdClases::Trabajo(ModoEdicion modo)
{
    // The same call handles all three modes; the mode decides whether the record is added, changed
    // or deleted.
    GrabarCatalogo(tTipoCatalogo::Clases, modo);
}

} // namespace velquin
