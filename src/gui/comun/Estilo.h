#pragma once
// Aspecto común de las ventanas del programa.

namespace velquin {

// Estilo, paleta y tipo de letra de la aplicación; se llama una vez tras crear QApplication.
void AplicarEstiloPrograma();

} // namespace velquin
