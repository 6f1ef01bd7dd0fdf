#pragma once
// Formatos de fecha y hora del programa, fijados una vez a partir de la
// configuración regional: "dd/mm/yyyy" o "mm/dd/yyyy" con "/" y la hora corta
// con ":" y dos letras de hora. Y la lectura de los números que se escriben,
// con los separadores decimal y de miles de la configuración regional.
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

// ---------------------------------------------------------------- Números

// Separadores con los que se escriben los números: en español, coma decimal y
// punto de miles; en inglés, al revés. `miles` es nulo si no se agrupa.
struct tSeparadoresNumero {
    QChar decimal;
    QChar miles;
    // true para el separador de miles; si es un espacio (fino o no), vale cualquier espacio.
    bool EsMiles(QChar c) const;
};
tSeparadoresNumero SeparadoresNumero(const QLocale &locale);
tSeparadoresNumero SeparadoresNumero(); // los de LocalePrograma()

// Un número tal como se ha escrito, sin valor todavía: "-" opcional al principio,
// la parte entera con o sin separador de miles (solo entre grupos de tres cifras;
// el primero, de una a tres) y, tras el separador decimal, solo cifras.
struct tNumeroEscrito {
    bool correcto = false;
    bool negativo = false;
    QString entera;   // cifras de la parte entera, sin separadores
    QString fraccion; // cifras tras el separador decimal
    // Si no es correcto: cómo se ha leído y qué falla, y ejemplos del formato
    // (líneas separadas por "\r", como en los avisos).
    QString motivo;
};
tNumeroEscrito AnalizarNumero(const QString &texto, const tSeparadoresNumero &separadores);

// Número real escrito con los separadores dados (miles admitidos). Un texto
// que no es un número da false y, en `aviso`, «"texto" no es un valor real
// válido» con el motivo. Un texto vacío no es un número.
bool TextoAReal(const QString &texto, const tSeparadoresNumero &separadores, double *valor,
                QString *aviso = nullptr);
bool TextoAReal(const QString &texto, double *valor, QString *aviso = nullptr);
// Entero de 64 bits, igual, sin decimales: «"texto" no es un valor entero válido».
bool TextoAEntero(const QString &texto, const tSeparadoresNumero &separadores, qint64 *valor,
                  QString *aviso = nullptr);
bool TextoAEntero(const QString &texto, qint64 *valor, QString *aviso = nullptr);

} // namespace velquin
