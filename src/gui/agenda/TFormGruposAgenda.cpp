/*
 * Shows the groups of FormDatos2()->TblGruposAgenda in a catalogue window with a single grid
 * column. Titles, menu text, listing, help and the notes field all come from DefGruposAgenda. Each
 * add, edit or delete opens a new TFormEdGruposAgenda created in CrearEditor.
 */
#include "gui/agenda/TFormGruposAgenda.h"

#include "core/datos/ModuloDatos2.h"
#include "gui/agenda/TFormEdGruposAgenda.h"
#include "gui/comun/RejillaDatos.h"

namespace velquin {

namespace {

tDefCatalogo DefGruposAgenda()
{
    tDefCatalogo d;
    d.sufijo = QStringLiteral("GruposAgenda");
    d.rotulo = QStringLiteral(" Grupos");
    d.menu = QStringLiteral("&Grupos de agenda");
    d.anadir = QStringLiteral("Añadir grupo de agenda");
    d.eliminar = QStringLiteral("Eliminar grupo de agenda");
    d.editar = QStringLiteral("Editar grupo de agenda");
    d.buscar = QStringLiteral("&Buscar grupo de agenda");
    d.imprimir = QStringLiteral("Imprimir grupos de agenda");
    d.listado = tListadoCatalogo::GruposAgenda;
    d.tituloEditar = QStringLiteral("Editar Grupo");
    d.tituloEliminar = QStringLiteral("Eliminar Grupo");
    d.ayuda = TFormGruposAgenda::kAyuda;
    d.ayudaBusqueda = TFormGruposAgenda::kAyuda;
    // The block is read from the options each time the lambda is called, not once when the
    // definition is built.
    d.bloque = [] { return Opciones().BloqueGruposAgenda(); };
    // A single column that shows the Grupo field with a width of 420.
    d.columnas = {{QStringLiteral("Grupo"), QStringLiteral("Grupo"), 420}};
    d.campoNotas = QStringLiteral("Notas");
    d.pistaRejilla = QStringLiteral("Grupos de la agenda (DOBLE CLICK o ENTER para editar)");
    d.pistaNotas = QStringLiteral("Notas relativas al grupo de la agenda");
    return d;
}

} // namespace

TFormGruposAgenda::TFormGruposAgenda(QWidget *padre)
    : tFormCatalogo(FormDatos2()->TblGruposAgenda, DefGruposAgenda(), padre)
{
    setMinimumSize(460, 300);
    resize(480, 440);
    // The group name is drawn in bold and dark red; every other field gets a default QColor and
    // keeps its usual colour.
    DBGrid()->CamposNegrita = {QStringLiteral("Grupo")};
    DBGrid()->ColorTexto = [](int, const QString &campo) {
        return campo == QLatin1String("Grupo") ? QColor(128, 0, 0) : QColor();
    };
}

std::unique_ptr<tFormEdCatalogo> TFormGruposAgenda::CrearEditor(ModoEdicion modo)
{
    // A new editor is created for each action, with this window as its parent.
    return std::make_unique<TFormEdGruposAgenda>(modo, this);
}

} // namespace velquin
