#pragma once
// Acción de imprimir de las ventanas que listan una tabla (catálogos y
// operaciones periódicas): aviso si está vacía y, si no, la vista previa del
// listado de sus filas en el orden y con el filtro que tiene.
#include "core/informes/ListadosCatalogos.h"

class QWidget;

namespace velquin {

class tTabla;

void ImprimirListadoCatalogo(tListadoCatalogo tipo, tTabla &tabla, QWidget *padre = nullptr);

} // namespace velquin
