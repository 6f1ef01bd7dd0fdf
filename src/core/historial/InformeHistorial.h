#pragma once
// Listado del historial de cambios (vista previa, impresión, PDF y hoja de cálculo).
#include <memory>
#include <QList>

#include "core/historial/Historial.h"
#include "core/informes/InformePrograma.h"

namespace velquin {

// `filtro`: la descripción del filtro aplicado, bajo el título (vacía: ninguno).
std::unique_ptr<tInformePrograma> CrearListadoHistorial(const QList<tAccionHistorial> &acciones,
                                                        const QString &filtro = QString());

} // namespace velquin
