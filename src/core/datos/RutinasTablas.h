#pragma once
// Rutinas de tablas compartidas por muchas ventanas: identificador menor y
// mayor, prueba de identificadores desordenados, fechas para filtros y SQL, y
// borrado de los ficheros auxiliares.
#include <QDate>
#include <QString>

namespace velquin {

class tConexion;
class tTabla;

// Valor del campo entero en la primera (última) fila por ese campo; 0 si la
// tabla está vacía o el campo es vacío. Un catálogo nuevo recibe el máximo + 1.
qint64 Obtener_Valor_Minimo(tTabla &tabla, const QString &campo);
qint64 Obtener_Valor_Maximo(tTabla &tabla, const QString &campo);
qint64 Obtener_Valor_Minimo(tConexion &conexion, const QString &tabla, const QString &campo);
qint64 Obtener_Valor_Maximo(tConexion &conexion, const QString &tabla, const QString &campo);

// true cuando, en el orden del índice actual de la tabla, cada identificador no
// es exactamente el anterior más uno; false para una tabla vacía.
bool Indices_Desordenados(tTabla &tabla, const QString &campo);

// "aaaa-mm-dd" (quien llama pone las comillas simples).
QString FechaSql(const QDate &fecha);

// Borra de la carpeta los ficheros "BD*.??K" y "BD*.?UP"; nunca un diario de
// SQLite. Los fallos se ignoran.
void Borrar_Ficheros_Auxiliares(const QString &carpeta);

} // namespace velquin
