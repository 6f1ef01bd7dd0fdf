/*
 * Edits one record of the shared groups table, where each group belongs to a class picked in a
 * lookup combo filled from a class query. PrepararModo appends or edits the row itself and points
 * the combo at either the filter class or the row's pClase. AntesDeAceptar rejects the reserved
 * class, checks that the name is unique within the chosen class, and asks the dependent-entry
 * confirmations on delete. Trabajo copies the chosen class into pClase before calling
 * GrabarCatalogo. When an add is cancelled, AlCerrar takes the table back to the row it was on.
 */
#include "gui/conciliacion/TFormConciliacion.h"
#include "gui/catalogos/TFormEdGrupos.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include "core/comun/Avisos.h"
#include "core/bd/Conexion.h"
#include "core/bd/Consulta.h"
#include "core/bd/Tabla.h"
#include "core/datos/ModuloDatos.h"
#include "gui/comun/ComboBusqueda.h"
#include "gui/catalogos/TFormClases.h"

namespace velquin {

namespace {

tDefEdicion DefEdGrupos()
{
    tDefEdicion d;
    d.nombre = QStringLiteral("FormEdGrupos");
    d.anadir = QStringLiteral("Añadir Grupo");
    d.editar = QStringLiteral("Editar Grupo");
    d.eliminar = QStringLiteral("Eliminar Grupo");
    d.ayuda = TFormEdGrupos::kAyuda;
    return d;
}

} // namespace

TFormEdGrupos::TFormEdGrupos(ModoEdicion modo, qint64 claseFiltro, QWidget *padre)
    : tFormEdCatalogo(FormDatos()->TblGrupos, DefEdGrupos(), modo, padre), m_claseFiltro(claseFiltro)
{
    // Class list sorted by name, owned by this form and opened before the combo is loaded from it.
    m_qryClases = new tConsulta(FormDatos()->DbVelquin, QStringLiteral("QryClasesEd"), this);
    m_qryClases->FijarSql(QStringList{QStringLiteral("select clase, indclase from bdclases"),
                                      QStringLiteral("order by clase")});
    m_qryClases->Abrir();
    m_luClase = new tComboBusqueda(PnlDatos1());
    m_luClase->setObjectName(QStringLiteral("LuClase"));
    // The combo displays Clase and uses IndClase as its key.
    m_luClase->Cargar(*m_qryClases, QStringLiteral("Clase"), QStringLiteral("IndClase"));
    // Registered as a required list under the "Cla&se" label.
    ListaObligatoria(PnlDatos1(), m_luClase, QStringLiteral("Cla&se"));
    m_editGrupo = Caja(PnlDatos1(), "EditGrupo", QStringLiteral("&Grupo"), QStringLiteral("Grupo"), true);
    m_editGrupoAbrev = Caja(PnlDatos1(), "EditGrupoAbrev", QStringLiteral("G&rupo Abrev."),
                            QStringLiteral("GrupoAbrev"), true, 110);
    m_memoNotas = Memo(PnlDatos1(), "MemoNotas", QStringLiteral("&Notas"), QStringLiteral("mNotas"));
    Terminar();
}

QWidget *TFormEdGrupos::ControlInicial() const
{
    return m_luClase;
}

void TFormEdGrupos::PrepararModo(ModoEdicion modo)
{
    // This replaces the base preparation entirely, so the append or edit is done here.
    tTabla &t = Tabla();
    if (modo == ModoEdicion::Anadir) {
        // Remembers the current row so AlCerrar can return to it if the add is cancelled.
        m_idAnterior = t.IdActual();
        t.Append();
        // A new group starts in the list window's filter class, which is -1 when that window has
        // no filter.
        m_luClase->FijarClave(m_claseFiltro);
        return;
    }
    t.Edit();
    // A null pClase becomes key -1 in the combo.
    m_luClase->FijarClave(t.EsNulo(QStringLiteral("pClase")) ? -1 : t.Entero(QStringLiteral("pClase")));
}

bool TFormEdGrupos::ClaseReservadaElegida() const
{
    // Compares the combo's displayed text, not its key, with the reserved class name.
    return m_luClase->currentText() == kClaseGruposEspeciales;
}

bool TFormEdGrupos::AntesDeAceptar(ModoEdicion modo)
{
    // Add and edit both refuse the reserved class, each with its own message. Delete is not
    // checked here.
    if (modo == ModoEdicion::Anadir && ClaseReservadaElegida()) {
        MostrarAviso(QStringLiteral("Añadir Grupo"),
                     QStringLiteral("No se pueden añadir grupos de la clase Grupos Especiales."), AvisoError);
        return false;
    }
    if (modo == ModoEdicion::Editar && ClaseReservadaElegida()) {
        MostrarAviso(QStringLiteral("Editar Grupo"),
                     QStringLiteral("No se pueden asignar grupos de la clase Grupos Especiales."), AvisoError);
        return false;
    }
    // The group name only has to be unique within the chosen class, whose key is passed along.
    if (modo != ModoEdicion::Eliminar)
        return NombreSinRepetir(tCatalogoNombres::Grupos, m_editGrupo, m_luClase->Clave());
    if (!ConfirmarEliminar())
        return false;
    const tDependientes dependientes = Dependientes(tTipoCatalogo::Grupos);
    // Kept in the member so the count outlives this check. A count of 0 lets the delete through
    // with no further prompts.
    m_apuntesAsociados = dependientes.apuntes;
    if (m_apuntesAsociados == 0)
        return true;
    // Because of &&, the reconciled-entries question is only asked after this one is accepted. A
    // refusal at either step returns false.
    return PedirConfirmacion(QStringLiteral("Eliminar Registro"),
                             QStringLiteral("Este Grupo tiene %1 apuntes asociados. Si elimina el\r"
                                            "Grupo, se eliminarán también los apuntes asociados.\r\r"
                                            "En dicho caso, considere la conveniencia de realizar una\r"
                                            "COPIA DE SEGURIDAD antes de eliminar el Grupo.\r\r"
                                            "¿Desea ELIMINAR el Grupo actual y sus apuntes asociados?")
                                 .arg(m_apuntesAsociados),
                             true, BotonesSiNo, AvisoAtencion) &&
           ConfirmarBorrarConciliados(dependientes.conciliados);
}

void TFormEdGrupos::Trabajo(ModoEdicion modo)
{
    if (modo != ModoEdicion::Eliminar) {
        tTabla &t = Tabla();
        // Edit is called only when the row is not already in edit state, so the class is written
        // to the pending row.
        if (!t.EnEdicion())
            t.Edit();
        // The combo is not bound to a field the way the boxes are, so its key is copied into
        // pClase by hand before saving.
        t.FijarEntero(QStringLiteral("pClase"), m_luClase->Clave());
    }
    GrabarCatalogo(tTipoCatalogo::Grupos, modo);
}

void TFormEdGrupos::TrasFallo(ModoEdicion modo)
{
    // After a failed save, delete keeps the base behaviour, while add and edit move focus back to
    // the class combo.
    if (modo == ModoEdicion::Eliminar)
        tFormEdCatalogo::TrasFallo(modo);
    else
        m_luClase->setFocus(Qt::OtherFocusReason);
}

// Edits, deletes and accepted adds leave the table where it is. The return also needs a recorded
// row (non-zero) and an active table.
void TFormEdGrupos::AlCerrar(bool aceptada)
{
    // Un alta cancelada devuelve la tabla a la fila en que estaba.
    if (Modo() == ModoEdicion::Anadir && !aceptada && m_idAnterior != 0 && Tabla().Activa())
        Tabla().IrAMarcador(m_idAnterior);
}

} // namespace velquin
