#pragma once
// Diálogos reales de elección de ficheros y carpetas.

namespace velquin {

void InstalarDialogosVentanas();

} // namespace velquin
