#pragma once
// Orden `velquin listado`: listados de apuntes y extractos en PDF o CSV.
#include "cli/Orden.h"

namespace velquin::cli {

tOrden OrdenListado();

} // namespace velquin::cli
