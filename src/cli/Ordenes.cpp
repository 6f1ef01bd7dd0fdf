// Tabla de las órdenes del programa. Cada orden vive en su propio fichero y se
// añade aquí con una línea.
#include "cli/Orden.h"
#include "cli/OrdenCalcular.h"
#include "cli/OrdenListado.h"

namespace velquin::cli {

tOrden OrdenCopia();
tOrden OrdenRestaurar();
tOrden OrdenImportar();
// Historial de cambios.
tOrden OrdenHistorial();
tOrden OrdenDeshacer();
tOrden OrdenConciliar();
// Presupuestos y previsión.
tOrden OrdenPresupuesto();
tOrden OrdenPrevision();

const QList<tOrden> &OrdenesPrograma()
{
    static const QList<tOrden> ordenes = {
        OrdenCalcular(),
        OrdenListado(),
        OrdenCopia(),
        OrdenRestaurar(),
        OrdenImportar(),
        OrdenHistorial(),
        OrdenDeshacer(),
        OrdenConciliar(),
        OrdenPresupuesto(),
        OrdenPrevision(),
    };
    return ordenes;
}

} // namespace velquin::cli
