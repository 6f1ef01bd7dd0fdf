#pragma once
// Orden `velquin calcular`: los cálculos de préstamos, inversiones y
// depreciaciones de la ventana de cálculos financieros, sin ventanas.
#include "cli/Orden.h"

namespace velquin::cli {

tOrden OrdenCalcular();

} // namespace velquin::cli
