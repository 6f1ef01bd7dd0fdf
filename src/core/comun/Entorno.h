#pragma once
// Entorno de ejecución: carpeta del programa y configuración regional.
#include <QLocale>
#include <QString>

namespace velquin {

// Carpeta del programa (opciones, registro de errores, Temp, Datos por omisión),
// sin barra final. $VELQUIN_HOME si está definida; si no, $XDG_DATA_HOME/Velquin
// (normalmente ~/.local/share/Velquin).
QString CarpetaPrograma();

// Configuración regional del programa: $VELQUIN_LOCALE si está definida
// (por ejemplo "es_ES"); si no, la del sistema.
QLocale LocalePrograma();

} // namespace velquin
