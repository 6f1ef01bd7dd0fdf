#pragma once
// Cifrado de textos (Twofish en realimentación de 8 bits) y resumen de la
// clave de acceso (PBKDF2-SHA256 con sal).
#include <QByteArray>
#include <QString>

namespace velquin {

// Cifran y descifran bytes con una clave de 1 a 32 bytes; el resultado tiene la
// misma longitud. Una clave vacía o de más de 32 bytes devuelve el texto sin cambios.
QByteArray CifrarBytes(const QByteArray &datos, const QByteArray &clave);
QByteArray DescifrarBytes(const QByteArray &datos, const QByteArray &clave);

// Un bloque de 16 bytes cifrado con Twofish (clave de 1 a 32 bytes, rellenada con ceros).
QByteArray CifrarBloqueTwofish(const QByteArray &bloque, const QByteArray &clave);

// Los textos pasan por la página de códigos Windows-1252 (un carácter, un byte).
QString CifrarTexto(const QString &texto, const QString &clave);
QString DescifrarTexto(const QString &texto, const QString &clave);

// Resumen guardable de una clave de acceso: "pbkdf2-sha256$<iteraciones>$<sal>$<resumen>".
QString ResumenClave(const QString &clave);
// true cuando el texto guardado tiene la forma de un resumen (no una clave en claro).
bool EsResumenClave(const QString &guardado);
// Compara una clave tecleada con un resumen guardado (en tiempo constante).
bool ClaveCoincide(const QString &tecleada, const QString &resumen);

} // namespace velquin
