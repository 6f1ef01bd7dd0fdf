#pragma once
// Extractos del banco: lo que leen los lectores de ficheros (Norma 43, OFX, QIF,
// CSV) antes de convertirlo en apuntes. Un lector nunca se cae con un fichero
// estropeado: anota el error con su línea y sigue con lo demás.
#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include "core/Dinero.h"

namespace velquin {

enum class tFormatoExtracto { Desconocido, Norma43, Ofx, Qif, Csv };

// Un movimiento del banco: importe con su signo (negativo, un cargo).
struct tMovimiento {
    QDate fecha;      // fecha de la operación (o la única que trae el fichero)
    QDate fechaValor; // vacía si el fichero no la trae
    Dinero importe;
    QString concepto;
    QString referencia; // referencia del banco; vacía si no la hay
    bool haySaldo = false;
    Dinero saldo; // saldo tras el movimiento, si haySaldo
    int linea = 0; // línea del fichero donde empieza
};

// Los movimientos de una cuenta del banco.
struct tCuentaExtracto {
    QString nombre; // identificación de la cuenta en el fichero (puede estar vacía)
    QList<tMovimiento> movimientos;
    bool haySaldoFinal = false;
    Dinero saldoFinal;
};

struct tErrorLectura {
    int linea = 0;
    QString texto;
};

struct tExtracto {
    tFormatoExtracto formato = tFormatoExtracto::Desconocido;
    QList<tCuentaExtracto> cuentas;
    QList<tErrorLectura> errores;
};

// Formato de un fichero por su contenido (no por su extensión).
tFormatoExtracto DetectarFormato(const QByteArray &contenido);
QString NombreFormato(tFormatoExtracto f);        // "Norma 43", "OFX", "QIF", "CSV"
tFormatoExtracto FormatoPorClave(const QString &clave); // n43, ofx, qif, csv

// Texto del fichero: UTF-8 si lo es (sin la marca inicial), si no Windows-1252.
QString TextoDelFichero(const QByteArray &contenido, bool *esUtf8 = nullptr);

tExtracto LeerNorma43(const QByteArray &contenido);
tExtracto LeerQif(const QByteArray &contenido);
// OFX 1.x (SGML) y 2.x (XML) con libofx.
tExtracto LeerOfx(const QByteArray &contenido);

// Disposición de un CSV: la adivina AdivinarCsv y el usuario la corrige.
struct tDisposicionCsv {
    QChar separador = QLatin1Char(';');
    bool utf8 = true;
    QString formatoFecha = QStringLiteral("dd/MM/yyyy"); // formato de QDate
    QChar decimal = QLatin1Char(',');
    int filasSaltadas = 0; // filas antes de los datos (la cabecera incluida)
    int colFecha = -1;
    int colFechaValor = -1;
    int colConcepto = -1;
    int colImporte = -1; // importe con signo; si no, debe y haber
    int colDebe = -1;
    int colHaber = -1;
    int colSaldo = -1;
    int colReferencia = -1;

    // Para recordarla por cuenta: "clave=valor;..." y su lectura (false si no vale).
    QString ATexto() const;
    static bool DesdeTexto(const QString &texto, tDisposicionCsv *d);
    bool operator==(const tDisposicionCsv &) const = default;
};

// Campos de un CSV (comillas dobles, separador dentro de comillas).
QList<QStringList> PartirCsv(const QString &texto, QChar separador);
tDisposicionCsv AdivinarCsv(const QByteArray &contenido);
tExtracto LeerCsv(const QByteArray &contenido, const tDisposicionCsv &d);

// Lee con el lector del formato detectado (o el dado); CSV con su disposición adivinada
// salvo que se dé una.
tExtracto LeerExtracto(const QByteArray &contenido, tFormatoExtracto formato = tFormatoExtracto::Desconocido,
                       const tDisposicionCsv *disposicion = nullptr);

// Importe escrito con el separador decimal dado (miles con el otro, signo "-" delante o
// detrás, "+" permitido). false si no es un importe.
bool LeerImporte(QString texto, QChar decimal, Dinero *valor);
// Separador decimal más votado en unos importes escritos (el de omisión si empatan).
QChar DecimalVotado(const QStringList &valores, QChar porOmision);

} // namespace velquin
