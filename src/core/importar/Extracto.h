#pragma once
// Extractos del banco: lo que leen los lectores de ficheros (Norma 43, OFX, QIF,
// CSV) antes de convertirlo en apuntes. Un lector nunca se cae con un fichero
// estropeado: anota el error con su línea y sigue con lo demás.
#include <functional>
#include <QByteArray>
#include <QDate>
#include <QDeadlineTimer>
#include <QList>
#include <QString>

#include "core/comun/Dinero.h"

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
    // Lo que el banco dice del extracto (Norma 43: registros 11 y 33; OFX: el período).
    bool haySaldoInicial = false;
    Dinero saldoInicial;
    QDate desde, hasta; // período del extracto; vacías si el fichero no lo da
    bool hayTotales = false;
    int cargos = 0, abonos = 0;      // número de apuntes al debe y al haber
    Dinero totalCargos, totalAbonos; // sus sumas (positivas)
};

struct tErrorLectura {
    int linea = 0;
    QString texto;
};

struct tExtracto {
    tFormatoExtracto formato = tFormatoExtracto::Desconocido;
    QList<tCuentaExtracto> cuentas;
    QList<tErrorLectura> errores;
    bool cancelada = false; // el usuario paró la lectura: no se ofrece nada
};

// Límites de la lectura: un fichero del banco no pasa de este tamaño y su lectura
// se detiene al pasar de este tiempo (sin ofrecer nada de lo leído).
constexpr qint64 kTamanoMaximoExtracto = 32ll * 1024 * 1024;
constexpr int kSegundosMaximosLectura = 300;

// Seguimiento de una lectura: el avance (hecho de total, en las unidades de cada
// lector; devolver false la cancela) y el plazo, que empieza al crearlo.
struct tControlLectura {
    std::function<bool(qint64 hecho, qint64 total)> avance;
    QDeadlineTimer plazo{qint64(kSegundosMaximosLectura) * 1000};
};

// Contenido de un fichero del banco, con el límite de tamaño. Lanza ErrorVelquin
// si no se puede leer o es demasiado grande.
QByteArray LeerFicheroExtracto(const QString &ruta);

// Formato de un fichero por su contenido (no por su extensión).
tFormatoExtracto DetectarFormato(const QByteArray &contenido);
QString NombreFormato(tFormatoExtracto f);        // "Norma 43", "OFX", "QIF", "CSV"
tFormatoExtracto FormatoPorClave(const QString &clave); // n43, ofx, qif, csv

// Texto del fichero: UTF-8 si lo es o si empieza con la marca de UTF-8 (que se
// quita), si no Windows-1252.
QString TextoDelFichero(const QByteArray &contenido, bool *esUtf8 = nullptr);
bool TieneMarcaUtf8(const QByteArray &contenido);

tExtracto LeerNorma43(const QByteArray &contenido, const tControlLectura &control = {});
tExtracto LeerQif(const QByteArray &contenido, const tControlLectura &control = {});
// OFX 1.x (SGML) y 2.x (XML) con libofx, por trozos de movimientos; antes se mide
// su estructura (niveles, elementos por elemento) y se rechaza la que no es la de
// un extracto. Cada movimiento con una fecha mal escrita se rechaza con su línea.
tExtracto LeerOfx(const QByteArray &contenido, const tControlLectura &control = {});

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
    // Huella del fichero para el que se eligió: su cabecera (normalizada) y el número
    // de columnas. Una disposición recordada solo vale para un fichero con la misma.
    QString cabecera;
    int columnas = 0;

    // Para recordarla por cuenta: "clave=valor;..." y su lectura (false si no vale).
    QString ATexto() const;
    static bool DesdeTexto(const QString &texto, tDisposicionCsv *d);
    bool operator==(const tDisposicionCsv &) const = default;
};

// Campos de un CSV (comillas dobles, separador dentro de comillas).
QList<QStringList> PartirCsv(const QString &texto, QChar separador);
tDisposicionCsv AdivinarCsv(const QByteArray &contenido);
// Texto del CSV según la disposición (la marca de UTF-8 manda sobre la codificación).
QString TextoCsv(const QByteArray &contenido, const tDisposicionCsv &d);
// Pone en la disposición la huella del fichero (cabecera y columnas).
void FijarHuellaCsv(tDisposicionCsv &d, const QByteArray &contenido);
// true si la disposición recordada vale para el fichero (la misma huella); en
// `ajustada`, la recordada con la huella del fichero (y UTF-8 si lleva su marca).
bool DisposicionCsvVale(const QByteArray &contenido, const tDisposicionCsv &recordada, tDisposicionCsv *ajustada);
// La disposición recordada si vale para el fichero; si no (otro banco, otra cabecera,
// otra codificación), la adivinada de nuevo.
tDisposicionCsv DisposicionCsvPara(const QByteArray &contenido, const tDisposicionCsv *recordada);
tExtracto LeerCsv(const QByteArray &contenido, const tDisposicionCsv &d, const tControlLectura &control = {});

// Lee con el lector del formato detectado (o el dado); CSV con su disposición adivinada
// salvo que se dé una.
tExtracto LeerExtracto(const QByteArray &contenido, tFormatoExtracto formato = tFormatoExtracto::Desconocido,
                       const tDisposicionCsv *disposicion = nullptr, const tControlLectura &control = {});

// Fecha admitida en un movimiento del banco (válida y de un año de cuatro cifras desde 1900).
bool FechaAdmitida(const QDate &fecha);

// Seguimiento de un lector: cada cierto trabajo avisa del avance y mira el plazo.
// Cuando hay que parar lo deja anotado en el extracto (cancelada, o el error del
// plazo) y Seguir devuelve false; el lector deja entonces el extracto sin cuentas.
class tPasoLectura {
public:
    tPasoLectura(const tControlLectura &control, qint64 total, tExtracto &ex);
    // Barato: solo avisa y mira el plazo cada cierto número de llamadas.
    bool Seguir(qint64 hecho);
    // Avisa y mira el plazo siempre.
    bool Comprobar(qint64 hecho);
    bool Parada() const { return m_parada; }

private:
    const tControlLectura &m_control;
    qint64 m_total;
    tExtracto &m_ex;
    int m_llamadas = 0;
    bool m_parada = false;
};

// Comprueba el tamaño de un contenido ya leído; si pasa del límite, anota el error y
// devuelve false.
bool TamanoAdmitido(const QByteArray &contenido, tExtracto &ex);

// Importe escrito con el separador decimal dado (miles con el otro, signo "-" delante o
// detrás, "+" permitido). false si no es un importe.
bool LeerImporte(QString texto, QChar decimal, Dinero *valor);
// Separador decimal más votado en unos importes escritos (el de omisión si empatan).
QChar DecimalVotado(const QStringList &valores, QChar porOmision);

} // namespace velquin
