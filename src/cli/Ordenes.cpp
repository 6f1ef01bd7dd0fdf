// Tabla de las órdenes del programa. Cada orden vive en su propio fichero y se
// añade aquí con una línea.
#include "cli/Orden.h"
#include "cli/OrdenCalcular.h"
#include "cli/OrdenListado.h"

namespace velquin::cli {

tOrden OrdenCopia();
tOrden OrdenRestaurar();
tOrden OrdenImportar();
tOrden OrdenConciliar();

const QList<tOrden> &OrdenesPrograma()
{
    static const QList<tOrden> ordenes = {
        OrdenCalcular(),
        OrdenListado(),
        OrdenCopia(),
        OrdenRestaurar(),
        OrdenImportar(),
        OrdenConciliar(),
    };
    return ordenes;
}

} // namespace velquin::cli
