// Punto de entrada del programa.
#include "gui/app/Arranque.h"

int main(int argc, char **argv)
{
    return velquin::Arrancar(argc, argv);
}
