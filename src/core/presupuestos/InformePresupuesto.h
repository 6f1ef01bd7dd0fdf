#pragma once
// Informe del presupuesto de un mes o del año (vista previa, impresión, PDF y CSV):
// cada grupo con lo presupuestado, lo real, lo disponible y el porcentaje, los dos
// bloques con su fila "Sin presupuestar" y su total, y en sobres lo que queda por asignar.
#include <memory>

#include "core/informes/InformePrograma.h"
#include "core/presupuestos/Presupuestos.h"

namespace velquin {

// mes: 1-12, o 0 para el año.
std::unique_ptr<tInformePrograma> CrearInformePresupuesto(const tPresupuesto &p, const QString &conta, int mes,
                                                          const tFormatosImporte &formatos = tFormatosImporte());

} // namespace velquin
