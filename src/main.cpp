// Punto de entrada del programa: una orden de la línea de órdenes o las ventanas.
#include "cli/Orden.h"
#include "gui/principal/Arranque.h"

int main(int argc, char **argv)
{
    // Las órdenes van antes de la comprobación de copia única: una ventana
    // abierta nunca se las queda.
    if (velquin::cli::EsLineaOrdenes(argc, argv))
        return velquin::cli::EjecutarLineaOrdenes(argc, argv);
    return velquin::Arrancar(argc, argv);
}
