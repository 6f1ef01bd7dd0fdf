/*
 * Configures the shared catalogue window for the class table with its labels, help contexts and
 * two columns. It supplies the class editor for each edit mode and refuses both editing and
 * deleting when the current record is the reserved special-groups class.
 */
#include "gui/catalogos/TFormClases.h"

#include "core/comun/Avisos.h"
#include "core/bd/Tabla.h"
#include "core/datos/ModuloDatos.h"
#include "gui/catalogos/TFormEdClases.h"

namespace velquin {

namespace {

tDefCatalogo DefClases()
{
    tDefCatalogo d;
    d.sufijo = QStringLiteral("Clases");
    d.rotulo = QStringLiteral(" Clases");
    d.menu = QStringLiteral("&Clases");
    d.anadir = QStringLiteral("Añadir clase");
    d.eliminar = QStringLiteral("Eliminar clase");
    d.editar = QStringLiteral("Editar clase");
    d.buscar = QStringLiteral("&Buscar clase");
    d.imprimir = QStringLiteral("Imprimir clases");
    d.listado = tListadoCatalogo::Clases;
    d.tituloEditar = QStringLiteral("Editar Clase");
    d.tituloEliminar = QStringLiteral("Eliminar Clase");
    d.ayuda = TFormClases::kAyuda;
    d.ayudaBusqueda = TFormClases::kAyudaBusqueda;
    // The options block is read each time the lambda runs, not when the definition is built.
    d.bloque = [] { return Opciones().BloqueClases(); };
    d.columnas = {{QStringLiteral("Clase"), QStringLiteral("Clase"), 260},
                  {QStringLiteral("ClaseAbrev"), QStringLiteral("Clase Abrev."), 120}};
    return d;
}

} // namespace

TFormClases::TFormClases(QWidget *padre) : tFormCatalogo(FormDatos()->TblClases, DefClases(), padre)
{
    resize(520, 440);
}

std::unique_ptr<tFormEdCatalogo> TFormClases::CrearEditor(ModoEdicion modo)
{
    return std::make_unique<TFormEdClases>(modo, this);
}

bool TFormClases::PermitirEditar()
{
    // The check reads the current record of the table, so it depends on the row selected in the
    // grid.
    if (Tabla().Texto(QStringLiteral("Clase")) == kClaseGruposEspeciales) {
        MostrarAviso(QStringLiteral("Editar Clase"), QStringLiteral("No se puede editar la clase Grupos Especiales."),
                     AvisoError);
        return false;
    }
    return true;
}

bool TFormClases::PermitirEliminar()
{
    // This uses the same reserved-name check as editing, but the refusal is shown under a deletion
    // title.
    if (Tabla().Texto(QStringLiteral("Clase")) == kClaseGruposEspeciales) {
        MostrarAviso(QStringLiteral("Eliminar Clase"),
                     QStringLiteral("No se puede eliminar la clase Grupos Especiales."), AvisoError);
        return false;
    }
    return true;
}

} // namespace velquin
