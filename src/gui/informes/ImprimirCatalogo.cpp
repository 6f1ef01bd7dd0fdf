/*
 * Prints the listing of a table. With no rows it only shows an error notice; otherwise it builds
 * the listing with the current options and opens the preview with printing and saving allowed.
 */
#include "gui/informes/ImprimirCatalogo.h"

#include "core/comun/Avisos.h"
#include "core/opciones/Opciones.h"
#include "core/bd/Tabla.h"
#include "gui/informes/TFormQRepPreview.h"

namespace velquin {

void ImprimirListadoCatalogo(tListadoCatalogo tipo, tTabla &tabla, QWidget *padre)
{
    if (tabla.RecordCount() == 0) {
        MostrarAviso(DatosListadoCatalogo(tipo).tituloAviso, QStringLiteral("No hay registros de datos disponibles."),
                     AvisoError);
        return;
    }
    const std::unique_ptr<tInformePrograma> listado =
        CrearListadoCatalogo(tipo, tabla, NotasEnListado(tipo, Opciones()), Opciones().PresentarMonedaAlternativa());
    TFormQRepPreview::Previsualizar(*listado, true, true, padre);
}

} // namespace velquin
