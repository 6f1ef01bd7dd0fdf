#pragma once
// Paso de la tabla de apuntes de la estructura 3 (filas en orden de IdRegistro) a
// la 4 (filas agrupadas por cuenta y fecha, IdRegistro de un contador).
#include <QString>

namespace velquin {

// Versión de estructura de BdApuntes con los apuntes agrupados por cuenta.
constexpr int kVersionApuntesAgrupados = 4;

// Convierte BdApuntes.dat de la carpeta cuando su PRAGMA user_version es 3: todo en
// una transacción, con una copia de seguridad del fichero mientras dura (se borra al
// terminar bien). Conserva cada apunte con su IdRegistro y el contador sigue tras el
// mayor dado. Devuelve true si convirtió; false si no había nada que hacer. Lanza si falla
// (el fichero queda como estaba).
bool ConvertirApuntesAgrupadosPorCuenta(const QString &carpeta);

} // namespace velquin
