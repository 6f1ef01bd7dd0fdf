/*
 * Builds the dialog for one group of FormDatos2()->TblGruposAgenda, with a required name and free
 * notes. Before accepting an add or edit it rejects a name already used by another group, and a
 * delete asks for confirmation. The save itself goes through tServicioGruposAgenda and Grabar.
 */
#include "gui/agenda/TFormEdGruposAgenda.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include "core/agenda/ServicioAgenda.h"
#include "core/bd/Tabla.h"
#include "core/datos/ModuloDatos2.h"

namespace velquin {

namespace {

tDefEdicion DefEdGruposAgenda()
{
    tDefEdicion d;
    d.nombre = QStringLiteral("FormEdGruposAgenda");
    d.anadir = QStringLiteral("Añadir Grupo de Agenda");
    d.editar = QStringLiteral("Editar Grupo de Agenda");
    d.eliminar = QStringLiteral("Eliminar Grupo de Agenda");
    // 7080 is the same value as TFormGruposAgenda::kAyuda, so the list and its editor open the
    // same help page.
    d.ayuda = 7080;
    return d;
}

} // namespace

TFormEdGruposAgenda::TFormEdGruposAgenda(ModoEdicion modo, QWidget *padre)
    : tFormEdCatalogo(FormDatos2()->TblGruposAgenda, DefEdGruposAgenda(), modo, padre)
{
    m_editGrupo = Caja(PnlDatos1(), "EditGrupo", QStringLiteral("&Grupo"), QStringLiteral("Grupo"), true);
    m_editGrupo->setToolTip(QStringLiteral("Nombre del grupo"));
    m_memoNotas = Memo(PnlDatos1(), "MemoNotas", QStringLiteral("&Notas"), QStringLiteral("Notas"));
    m_memoNotas->setToolTip(QStringLiteral("Notas relativas al grupo"));
    Terminar();
}

QWidget *TFormEdGruposAgenda::ControlInicial() const
{
    return m_editGrupo;
}

bool TFormEdGruposAgenda::AntesDeAceptar(ModoEdicion modo)
{
    // The name typed in EditGrupo is checked against the other group names, so two groups cannot
    // share a name.
    if (modo != ModoEdicion::Eliminar)
        return NombreSinRepetir(tCatalogoNombres::GruposAgenda, m_editGrupo);
    return ConfirmarEliminar();
}

void TFormEdGruposAgenda::Trabajo(ModoEdicion modo)
{
    tServicioGruposAgenda servicio(Tabla().Conexion());
    Grabar(servicio, modo);
}

} // namespace velquin
