#pragma once
// Textos fijos del programa. Se guardan desordenados y se rehacen al usarlos.
#include <QString>

namespace velquin {

QString NombrePrograma();      // 12 caracteres
QString VersionPrograma();     // 4 caracteres, "2.40"
QString NombreBasePrograma();  // 11 caracteres: nombre del fichero de opciones y de la base de datos
QString FechaVersionTexto();   // 10 caracteres, "dd/mm/yyyy"
QString TituloPrograma();      // nombre, un blanco y versión
QString ClaveTablasFija();     // 7 caracteres; valor por omisión de la clave de las tablas

// Clave del cifrado de textos del programa: los dos primeros caracteres de la
// versión y catorce de un texto fijo que depende de la cifra principal.
// Vacía para una versión 3 o posterior.
QString ClaveCifradoPrograma(const QString &version);

// Rehace un texto guardado en grupos de tres precedidos de un carácter de relleno,
// con cada código desplazado; se detiene en la longitud dada.
QString RehacerTexto(const unsigned char *datos, int tamanyo, int longitud);

} // namespace velquin
