#pragma once
// Sustitución de los ficheros de la carpeta de datos por los de una copia y su
// recuperación al empezar.
//
// Antes de tocar la carpeta se escribe una marca con los ficheros que cambian y
// las carpetas donde esperan los nuevos y se apartan los anteriores. Si el
// programa muere a mitad, la siguiente apertura (ventanas u órdenes) la completa
// o, si ya no puede, la deshace: la carpeta queda con los datos anteriores o con
// los de la copia, nunca con una mezcla.
#include <QString>
#include <QStringList>

namespace velquin {

// Pone los ficheros `nombres` de la carpeta `origen` en la carpeta de datos (la
// crea si no existe). Lanza ErrorVelquin si no puede; entonces la carpeta queda
// con los datos anteriores.
void SustituirFicheros(const QString &origen, const QString &carpeta, const QStringList &nombres);

struct tRecuperacionDatos {
    QStringList avisos; // lo que se hizo y el usuario debe saber
    QString error;      // la carpeta no se ha podido dejar en orden: no se abre
};

// Al empezar, antes de abrir nada: completa o deshace una sustitución
// interrumpida, quita los restos de restauraciones muertas (en la carpeta de
// datos y en Temp) y deshace los diarios pendientes de SQLite.
tRecuperacionDatos RecuperarCarpetaDatos(const QString &carpeta);

// Quita de una carpeta los ficheros temporales de copias que murieron a medias
// (".NOMBRE.bck.PID.tmp" de un proceso que ya no existe).
void LimpiarCopiasInterrumpidas(const QString &carpeta);

// La restauración que usa la carpeta Temp lo anota en ella (con su proceso), para
// que un arranque posterior sepa que puede vaciarla si ese proceso ya no existe.
void AnotarTempEnUso(const QString &carpetaTemp);

// true si el proceso existe (o es este).
bool ProcesoVivo(qint64 pid);

} // namespace velquin
