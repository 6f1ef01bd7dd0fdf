#pragma once
// Secuencia de entrada del programa.

namespace velquin {

// Estilo, iconos, ventana de avisos, diálogos, ayuda y formatos: lo que toda
// aplicación con ventanas del programa prepara tras crear QApplication.
void PrepararAplicacion();

int Arrancar(int argc, char **argv);

} // namespace velquin
