#pragma once
// Formatos de fecha y hora del programa, fijados una vez a partir de la
// configuración regional: "dd/mm/yyyy" o "mm/dd/yyyy" con "/" y la hora corta
// con ":" y dos letras de hora.
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

namespace velquin {

// Recalcula los formatos a partir de la configuración regional dada (arranque y pruebas).
void FijarFormatosPrograma(const QLocale &locale);

// true cuando el formato corto de fecha del sistema pone el mes antes que el día.
bool MesPrimero();
// "dd/mm/yyyy" o "mm/dd/yyyy": el formato tal como se describe al usuario.
QString FormatoFechaPrograma();
// El mismo formato en la notación de Qt ("dd/MM/yyyy" o "MM/dd/yyyy").
QString FormatoFechaQt();
// Formato de hora del programa en la notación de Qt (p. ej. "HH:mm").
QString FormatoHoraQt();

QString FechaATexto(const QDate &fecha);
QString HoraATexto(const QTime &hora);
QString FechaHoraATexto(const QDateTime &instante);
// Convierte un texto en el formato del programa; devuelve una fecha no válida si no se puede.
QDate TextoAFecha(const QString &texto);

} // namespace velquin
