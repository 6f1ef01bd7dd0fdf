#pragma once
// Filtros de tabla en la sintaxis del programa, por ejemplo
//   (pconta = 1) and (pcuenta = 3) and (fecha >= '2024-01-01')
// Solo admite campos de la tabla, enteros, fechas 'aaaa-mm-dd', true/false/null,
// comparaciones, and/or/not y paréntesis; cualquier otra cosa se rechaza.
#include <QString>
#include <QStringList>

#include "core/bd/Esquema.h"

namespace velquin {

struct tFiltroSql {
    QString sql;        // condición SQL rehecha a partir de las piezas validadas (vacía: todo pasa)
    QStringList campos; // campos que usa, con su nombre exacto
};

// Lanza ErrorVelquin con un mensaje en español si el filtro no es válido.
tFiltroSql ConvertirFiltro(const QString &texto, const DefTabla &tabla);

} // namespace velquin
