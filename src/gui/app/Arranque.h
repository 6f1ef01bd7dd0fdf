#pragma once
// Secuencia de entrada del programa.

namespace velquin {

int Arrancar(int argc, char **argv);

} // namespace velquin
