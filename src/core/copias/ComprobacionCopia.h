#pragma once
// Comprobación de las tablas extraídas de una copia de seguridad, fuera de la
// carpeta de datos y antes de ponerlas en ella: cada tabla está, sin daños, con
// la estructura del programa (puesta al día si es de una versión anterior) y sin
// más objetos que los que crea el propio programa (tablas, índices, disparadores
// y vistas de otros se quitan y se dice).
#include <QString>
#include <QStringList>

namespace velquin {

// Comprueba y prepara las catorce tablas de la carpeta. Devuelve el error (vacío
// si todo está bien); en `quitados` deja lo que se quitó, para decírselo al usuario.
QString PrepararTablasCopia(const QString &carpeta, QStringList *quitados);

// Escribe en la configuración de la carpeta la clave de acceso en vigor (su
// resumen, o vacía: sin clave). Lanza un error si no puede.
void EscribirClaveEnVigor(const QString &carpeta, const QString &resumen);

} // namespace velquin
