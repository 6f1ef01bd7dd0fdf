#pragma once
// Comprobación de la carpeta de datos: debe tener los catorce ficheros de tablas.
#include <QString>
#include <QStringList>

namespace velquin {

// Nombres de las tablas en el orden en que se comprueban.
const QStringList &TablasDatos();
// Extensión de los ficheros de tablas.
inline const QString kExtensionTablas = QStringLiteral(".dat");

// Tablas cuyo fichero falta en la carpeta, en el orden de comprobación.
QStringList FicherosDatosQueFaltan(const QString &carpeta);
bool ComprobarFicherosDatos(const QString &carpeta);

// Textos de los dos avisos que da el arranque cuando faltan ficheros.
QString TextoFicherosQueFaltan(const QString &carpeta, const QStringList &faltan);
QString TextoCarpetaInutilizable(const QString &carpeta);

} // namespace velquin
