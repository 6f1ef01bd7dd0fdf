/*
 * Holds the program options as one fixed-size byte image of kTamanyoOpciones bytes, read and
 * written field by field at byte offsets in little-endian order, and the window and chart blocks
 * read and write the same kind of image through a pointer and a base offset. Cargar reads the .opc
 * file beside the program, writing defaults when it is missing and filling the fields of a given
 * version when the file is shorter than the image; Guardar writes the image whole. Further
 * functions detect an alternative currency, derive the system money format, build amount patterns
 * and format amounts through rounded digit strings. Opciones(), InfoCalculadora() and the fixed
 * screen size are function-local statics, and the rest manages the Temp folder beside the program.
 */
#include "core/opciones/Opciones.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtEndian>

#include "core/comun/Cp1252.h"
#include "core/comun/Entorno.h"
#include "core/comun/Excepcion.h"
#include "core/comun/Reloj.h"
#include "core/comun/TextosFijos.h"
#include "core/comun/UtilSistema.h"

namespace velquin {

namespace {

// Lectura y escritura de campos little-endian sobre la imagen.
quint8 LeerU8(const QByteArray &d, int pos)
{
    // Bounds are only checked by Q_ASSERT, so every caller must pass an offset that lies inside
    // the image.
    Q_ASSERT(pos >= 0 && pos < d.size());
    return quint8(d.at(pos));
}

void EscribirU8(QByteArray &d, int pos, quint8 v)
{
    Q_ASSERT(pos >= 0 && pos < d.size());
    d[pos] = char(v);
}

quint16 LeerU16(const QByteArray &d, int pos)
{
    Q_ASSERT(pos >= 0 && pos + 2 <= d.size());
    // qFromLittleEndian reads unaligned bytes, so any offset works and the result does not depend
    // on the host byte order.
    return qFromLittleEndian<quint16>(d.constData() + pos);
}

void EscribirU16(QByteArray &d, int pos, quint16 v)
{
    Q_ASSERT(pos >= 0 && pos + 2 <= d.size());
    qToLittleEndian<quint16>(v, d.data() + pos);
}

} // namespace

// ============================================================= Bloques

bool tBloqueVentana::Guardado() const { return LeerU8(*m_datos, m_base + kGuardado) != 0; }
// Booleans take one byte written as 1 or 0; on reading, any nonzero byte counts as true.
void tBloqueVentana::FijarGuardado(bool v) { EscribirU8(*m_datos, m_base + kGuardado, v ? 1 : 0); }
quint16 tBloqueVentana::AltoPanelInfo() const { return LeerU16(*m_datos, m_base + kAltoPanelInfo); }
void tBloqueVentana::FijarAltoPanelInfo(quint16 v) { EscribirU16(*m_datos, m_base + kAltoPanelInfo, v); }
bool tBloqueVentana::ColumnasGuardadas() const { return LeerU8(*m_datos, m_base + kColumnasGuardadas) != 0; }
void tBloqueVentana::FijarColumnasGuardadas(bool v) { EscribirU8(*m_datos, m_base + kColumnasGuardadas, v ? 1 : 0); }

// The column widths form a run of kColumnas 16-bit entries starting at kAnchosColumnas, so column
// n sits at kAnchosColumnas + 2n; an index out of range yields 0 without touching the image.
quint16 tBloqueVentana::AnchoColumna(int columna) const
{
    if (columna < 0 || columna >= kColumnas)
        return 0;
    return LeerU16(*m_datos, m_base + kAnchosColumnas + 2 * columna);
}

// An index out of range is ignored, so nothing outside the width array is overwritten.
void tBloqueVentana::FijarAnchoColumna(int columna, quint16 ancho)
{
    if (columna < 0 || columna >= kColumnas)
        return;
    EscribirU16(*m_datos, m_base + kAnchosColumnas + 2 * columna, ancho);
}

quint8 tBloqueVentana::Estado() const { return LeerU8(*m_datos, m_base + kEstado); }
void tBloqueVentana::FijarEstado(quint8 v) { EscribirU8(*m_datos, m_base + kEstado, v); }
quint16 tBloqueVentana::Ancho() const { return LeerU16(*m_datos, m_base + kAncho); }
void tBloqueVentana::FijarAncho(quint16 v) { EscribirU16(*m_datos, m_base + kAncho, v); }
quint16 tBloqueVentana::Alto() const { return LeerU16(*m_datos, m_base + kAlto); }
void tBloqueVentana::FijarAlto(quint16 v) { EscribirU16(*m_datos, m_base + kAlto, v); }
quint16 tBloqueVentana::Izquierda() const { return LeerU16(*m_datos, m_base + kIzquierda); }
void tBloqueVentana::FijarIzquierda(quint16 v) { EscribirU16(*m_datos, m_base + kIzquierda, v); }
quint16 tBloqueVentana::Arriba() const { return LeerU16(*m_datos, m_base + kArriba); }
void tBloqueVentana::FijarArriba(quint16 v) { EscribirU16(*m_datos, m_base + kArriba, v); }

// Offsets here are relative to the block base, so pos 0 is the first byte of this block in the
// shared image.
quint8 tBloqueGrafico::Byte(int pos) const { return LeerU8(*m_datos, m_base + pos); }
void tBloqueGrafico::FijarByte(int pos, quint8 v) { EscribirU8(*m_datos, m_base + pos, v); }
quint16 tBloqueGrafico::Ancho() const { return LeerU16(*m_datos, m_base + kAncho); }
void tBloqueGrafico::FijarAncho(quint16 v) { EscribirU16(*m_datos, m_base + kAncho, v); }
quint16 tBloqueGrafico::Alto() const { return LeerU16(*m_datos, m_base + kAlto); }
void tBloqueGrafico::FijarAlto(quint16 v) { EscribirU16(*m_datos, m_base + kAlto, v); }
quint16 tBloqueGrafico::Izquierda() const { return LeerU16(*m_datos, m_base + kIzquierda); }
void tBloqueGrafico::FijarIzquierda(quint16 v) { EscribirU16(*m_datos, m_base + kIzquierda, v); }
quint16 tBloqueGrafico::Arriba() const { return LeerU16(*m_datos, m_base + kArriba); }
void tBloqueGrafico::FijarArriba(quint16 v) { EscribirU16(*m_datos, m_base + kArriba, v); }

// ============================================================ Registro

tOpciones::tOpciones() : m_datos(kTamanyoOpciones, '\0') {}

// The image always ends up exactly kTamanyoOpciones bytes long: shorter input is padded with zeros
// and longer input is cut, e.g. a 10-byte input leaves every later byte at 0.
void tOpciones::FijarImagen(const QByteArray &imagen)
{
    QByteArray nueva(kTamanyoOpciones, '\0');
    std::copy_n(imagen.constData(), qMin<qsizetype>(imagen.size(), kTamanyoOpciones), nueva.data());
    m_datos = nueva;
}

void tOpciones::Limpiar()
{
    // fill keeps the size and zeroes every byte, which is the starting point PorDefecto relies on.
    m_datos.fill('\0');
}

quint8 tOpciones::Byte(int pos) const { return LeerU8(m_datos, pos); }
void tOpciones::FijarByte(int pos, quint8 v) { EscribirU8(m_datos, pos, v); }
quint16 tOpciones::Uint16(int pos) const { return LeerU16(m_datos, pos); }
void tOpciones::FijarUint16(int pos, quint16 v) { EscribirU16(m_datos, pos, v); }

qint32 tOpciones::Int32(int pos) const
{
    Q_ASSERT(pos >= 0 && pos + 4 <= kTamanyoOpciones);
    return qFromLittleEndian<qint32>(m_datos.constData() + pos);
}

void tOpciones::FijarInt32(int pos, qint32 v)
{
    Q_ASSERT(pos >= 0 && pos + 4 <= kTamanyoOpciones);
    qToLittleEndian<qint32>(v, m_datos.data() + pos);
}

// A double is stored as its 8 raw bytes in little-endian order; memcpy moves the bits into the
// double without any numeric conversion.
double tOpciones::Real(int pos) const
{
    Q_ASSERT(pos >= 0 && pos + 8 <= kTamanyoOpciones);
    const quint64 bits = qFromLittleEndian<quint64>(m_datos.constData() + pos);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

void tOpciones::FijarReal(int pos, double v)
{
    Q_ASSERT(pos >= 0 && pos + 8 <= kTamanyoOpciones);
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    qToLittleEndian<quint64>(bits, m_datos.data() + pos);
}

// Texts are length-prefixed: one length byte at pos followed by up to maximo bytes in Cp1252. The
// length is clamped to maximo, so a length byte of 200 with maximo 40 reads only 40 bytes and
// never goes past the field.
QString tOpciones::Texto(int pos, int maximo) const
{
    Q_ASSERT(pos >= 0 && pos + 1 + maximo <= kTamanyoOpciones);
    const int longitud = qMin<int>(LeerU8(m_datos, pos), maximo);
    return DesdeCp1252(m_datos.constData() + pos + 1, longitud);
}

// The field spans maximo + 1 bytes and is zeroed first, so no tail of a longer earlier text
// survives; encoded text longer than maximo bytes is cut to maximo.
void tOpciones::FijarTexto(int pos, int maximo, const QString &texto)
{
    Q_ASSERT(pos >= 0 && pos + 1 + maximo <= kTamanyoOpciones);
    const QByteArray bytes = ACp1252(texto).left(maximo);
    char *destino = m_datos.data() + pos;
    std::fill_n(destino, maximo + 1, '\0');
    destino[0] = char(quint8(bytes.size()));
    std::copy_n(bytes.constData(), bytes.size(), destino + 1);
}

// True only when the encoded text fits and decodes back unchanged, which lets callers find text
// that FijarTexto would cut or change.
bool tOpciones::TextoRepresentable(const QString &texto, int maximo)
{
    const QByteArray bytes = ACp1252(texto);
    return bytes.size() <= maximo && DesdeCp1252(bytes) == texto;
}

// A colour takes four consecutive bytes in the order red, green, blue, extra.
tColorOpciones tOpciones::Color(int pos) const
{
    return {Byte(pos), Byte(pos + 1), Byte(pos + 2), Byte(pos + 3)};
}

void tOpciones::FijarColor(int pos, const tColorOpciones &c)
{
    FijarByte(pos, c.rojo);
    FijarByte(pos + 1, c.verde);
    FijarByte(pos + 2, c.azul);
    FijarByte(pos + 3, c.extra);
}

// Dates are kept as a double count of days and converted with FechaHoraDesdeDias and
// DiasDesdeFechaHora.
QDateTime tOpciones::Fecha(int pos) const
{
    return FechaHoraDesdeDias(Real(pos));
}

void tOpciones::FijarFecha(int pos, const QDateTime &fecha)
{
    FijarReal(pos, DiasDesdeFechaHora(fecha));
}

// Applying a currency always leaves its display switched off, whatever the previous setting was.
void tOpciones::AplicarMonedaAlternativa(const tMonedaAlternativa &moneda)
{
    FijarSimboloMonedaAlternativa(moneda.simbolo);
    FijarDecimalesMonedaAlternativa(moneda.decimales);
    FijarFactorMonedaAlternativa(moneda.factor);
    FijarPresentarMonedaAlternativa(false);
}

// The options file sits in the program folder and takes the program base name plus ".opc".
QString tOpciones::FicheroOpciones()
{
    return UnirRuta(CarpetaPrograma(), NombreBasePrograma() + QStringLiteral(".opc"));
}

QString tOpciones::CarpetaDatosPorDefecto()
{
    return UnirRuta(CarpetaPrograma(), QStringLiteral("Datos"));
}

QString tOpciones::CarpetaCopiasPorDefecto()
{
    // When the platform reports no documents location, the home folder is used instead.
    const QString documentos = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documentos.isEmpty() ? QDir::homePath() : documentos;
}

void tOpciones::PorDefecto()
{
    PorDefecto(TamanyoPantalla());
}

// The image starts all zero, so every field not set below stays 0. A screen size that is not
// positive becomes 1024×768. Above 800 pixels wide the main window takes 90% and is centred, e.g.
// 1920×1080 gives 1728×972 at left 96, top 54; at 800 or less it fills the screen at 0,0.
void tOpciones::PorDefecto(const QSize &pantalla)
{
    Limpiar();

    int anchoPantalla = pantalla.width();
    int altoPantalla = pantalla.height();
    if (anchoPantalla <= 0 || altoPantalla <= 0) {
        anchoPantalla = 1024;
        altoPantalla = 768;
    }
    int ancho = anchoPantalla;
    int alto = altoPantalla;
    if (anchoPantalla > 800) {
        ancho = anchoPantalla * 90 / 100;
        alto = altoPantalla * 90 / 100;
    }
    // Values are clamped to 0–65535 to fit the 16-bit fields.
    const auto u16 = [](int v) { return quint16(qBound(0, v, 65535)); };
    FijarEstadoVentanaPrincipal(0);
    FijarAnchoVentanaPrincipal(u16(ancho));
    FijarAltoVentanaPrincipal(u16(alto));
    FijarIzquierdaVentanaPrincipal(u16((anchoPantalla - ancho) / 2));
    FijarArribaVentanaPrincipal(u16((altoPantalla - alto) / 2));

    FijarContaFiltroApuntes(-1);
    FijarInt32(PosOpc::Reservado63, -1);
    FijarInt32(PosOpc::Reservado67, 1);
    FijarCarpetaCopias(CarpetaCopiasPorDefecto());
    FijarFechaUltimaCopia(QDateTime(Hoy(), QTime(0, 0)));
    FijarHayFechaUltimaCopia(false);
    FijarRecordarVentanas(true);
    FijarMonedaIniciada(true);
    // The alternative currency comes from the system currency symbol and country.
    AplicarMonedaAlternativa(DetectarMonedaAlternativa());

    FijarNotasIniciadas(true);
    // Las notas de los listados quedan a 0.

    FijarFechaHoyApuntes(true);
    FijarTipoOperacionApuntes(-1);
    FijarAvisoMonedaAlArrancar(true);
    FijarAvisoMonedaMostrado(false);

    FijarMostrarBarraPrincipal(true);
    FijarContaApuntes(-1);
    FijarCuentaApuntes(-1);
    FijarClaseApuntes(-1);
    FijarGrupoApuntes(-1);
    FijarByte(PosOpc::Reservado7099, 1);
    FijarReordenarBasesDatos(false);
    for (int pos : {PosOpc::Color7063, PosOpc::Color7077, PosOpc::Color7102, PosOpc::Color7116, PosOpc::Color7130})
        FijarColor(pos, kBlancoOpciones);

    FijarFechaHoyTraspasos(true);
    FijarContaTraspasos(-1);
    FijarCuentaOrigenTraspasos(-1);
    FijarCuentaDestinoTraspasos(-1);
    FijarConceptoTraspasos(QString());
    FijarDiasTraspaso(0);
    FijarFechaHoyPeriodicos(true);
    FijarTipoPeriodo(-1);
    FijarFrecuencia(1);
    FijarDiasTraspasoPeriodico(0);
    FijarFiltrarAnyoActual(false);
    FijarFechaEnNombreCopia(false);

    FijarRecordatorioCopia(true);
    FijarDiasRecordatorio(10);
    FijarCarpetaDatos(CarpetaDatosPorDefecto());
    FijarArrancarEnBandeja(false);
}

// Cargar calls this when the file was shorter than the image. Only the branch for the exact
// version string runs, and it sets the fields of that version and leaves every other field as
// read; any other string changes nothing.
void tOpciones::AplicarNovedadesVersion(const QString &version)
{
    if (version == QStringLiteral("2.20")) {
        FijarMostrarBarraPrincipal(true);
        FijarReordenarBasesDatos(false);
        for (int pos : {PosOpc::Color7063, PosOpc::Color7077, PosOpc::Color7102, PosOpc::Color7116, PosOpc::Color7130})
            FijarColor(pos, kBlancoOpciones);
    } else if (version == QStringLiteral("2.30")) {
        FijarFiltrarAnyoActual(true);
        FijarFechaEnNombreCopia(true);
        FijarFechaHoyTraspasos(true);
        FijarContaTraspasos(-1);
        FijarCuentaOrigenTraspasos(-1);
        FijarCuentaDestinoTraspasos(-1);
        FijarConceptoTraspasos(QString());
        FijarDiasTraspaso(0);
        FijarFechaHoyPeriodicos(true);
        FijarTipoPeriodo(-1);
        FijarFrecuencia(1);
        FijarDiasTraspasoPeriodico(0);
        FijarNotasPeriodicos(false);
        FijarNotasTraspasosPeriodicos(false);
    } else if (version == QStringLiteral("2.40")) {
        FijarNotasAgenda(false);
        FijarNotasGruposAgenda(false);
        FijarRecordatorioCopia(true);
        FijarDiasRecordatorio(10);
        FijarCarpetaDatos(CarpetaDatosPorDefecto());
        FijarArrancarEnBandeja(false);
    }
}

namespace {

// When no errno was recorded, the given default is mapped instead, so the error never carries code
// 0.
int CodigoDeErrno(int numeroError, int porDefecto)
{
    return CodigoSistemaDesdeErrno(numeroError != 0 ? numeroError : porDefecto);
}

// Always throws EErrorES with the native path in the message, using EACCES when errno is 0.
[[noreturn]] void FalloLectura(const QString &ruta, int numeroError)
{
    throw EErrorES(CodigoDeErrno(numeroError, EACCES),
                   QStringLiteral("No se puede leer el fichero de opciones \"%1\"").arg(QDir::toNativeSeparators(ruta)));
}

} // namespace

void tOpciones::Cargar()
{
    Cargar(VersionPrograma());
}

// A missing file that is not a dangling symlink is treated as a first run: defaults are built and
// saved. A dangling symlink goes on to the open below and fails with a read error.
void tOpciones::Cargar(const QString &version)
{
    const QString ruta = FicheroOpciones();
    const QFileInfo info(ruta);
    if (!info.exists() && !info.isSymLink()) {
        PorDefecto();
        Guardar();
        return;
    }
    // A folder at the file path is reported as EISDIR rather than left to fail in open.
    if (info.isDir())
        FalloLectura(ruta, EISDIR);

    QFile fichero(ruta);
    // errno is cleared before each call so that a stale value from earlier code is never reported.
    errno = 0;
    if (!fichero.open(QIODevice::ReadOnly))
        FalloLectura(ruta, errno);
    QByteArray imagen(kTamanyoOpciones, '\0');
    qint64 leidos = 0;
    // read may return fewer bytes than asked, so it loops until the image is full or end of file
    // (0) is reached; bytes beyond kTamanyoOpciones are never read.
    while (leidos < kTamanyoOpciones) {
        errno = 0;
        const qint64 n = fichero.read(imagen.data() + leidos, kTamanyoOpciones - leidos);
        // A failed read throws before m_datos is assigned, so the options in memory keep their
        // previous value.
        if (n < 0)
            FalloLectura(ruta, errno != 0 ? errno : EIO);
        if (n == 0)
            break;
        leidos += n;
    }
    fichero.close();

    // Solo se toca el registro cuando la lectura ha ido bien.
    m_datos = imagen;
    // In a short file the tail of the image stays zero, and the fields of the given version are
    // then set.
    if (leidos < kTamanyoOpciones)
        AplicarNovedadesVersion(version);
}

// The folder is created first; when mkpath fails, LanzarErrorES reports it with errno or EACCES.
void tOpciones::Guardar() const
{
    const QString ruta = FicheroOpciones();
    const QString carpeta = QFileInfo(ruta).absolutePath();
    errno = 0;
    if (!QDir().mkpath(carpeta))
        LanzarErrorES(errno != 0 ? errno : EACCES, QStringLiteral("No se puede crear la carpeta"), carpeta);
    // Entero o nada: con el disco lleno el fichero anterior se queda como estaba.
    EscribirFicheroEntero(QDir::toNativeSeparators(ruta), m_datos, QStringLiteral("el fichero de opciones"));
}

// One instance for the whole program, created on first call; it stays all zero until Cargar or
// PorDefecto runs.
tOpciones &Opciones()
{
    static tOpciones opciones;
    return opciones;
}

namespace {

QSize &PantallaFijada()
{
    static QSize tamanyo;
    return tamanyo;
}

} // namespace

void FijarTamanyoPantalla(const QSize &tamanyo)
{
    PantallaFijada() = tamanyo;
}

// An unset or non-positive size yields 1024×768, the same fallback as PorDefecto.
QSize TamanyoPantalla()
{
    const QSize t = PantallaFijada();
    return (t.width() > 0 && t.height() > 0) ? t : QSize(1024, 768);
}

// =============================================================== Moneda

tMonedaAlternativa DetectarMonedaAlternativa(const QString &simboloSistema, const QString &paisSistema)
{
    // A default result means no alternative currency. A peseta symbol yields euro as alternative;
    // a euro symbol yields peseta only when the country, trimmed and upper-cased, is Spain in
    // Spanish or English; any other case stays empty.
    tMonedaAlternativa moneda;
    // Upper-casing makes the symbol match ignore case.
    const QString simbolo = SimboloMonedaCorto(simboloSistema).toUpper();
    if (simbolo.contains(QStringLiteral("PTA")) || simbolo.contains(QStringLiteral("PESETA"))) {
        moneda.simbolo = QStringLiteral("€");
        moneda.decimales = 2;
        moneda.factor = kFactorPesetaAEuro;
    } else if (simbolo.contains(QStringLiteral("€")) || simbolo.contains(QStringLiteral("EUR"))) {
        const QString pais = paisSistema.trimmed().toUpper();
        if (pais == QStringLiteral("ESPAÑA") || pais == QStringLiteral("SPAIN")) {
            moneda.simbolo = QStringLiteral("Pta");
            moneda.decimales = 0;
            moneda.factor = kFactorEuroAPeseta;
        }
    }
    return moneda;
}

tMonedaAlternativa DetectarMonedaAlternativa()
{
    return DetectarMonedaAlternativa(MonedaSistema(), PaisSistema());
}

tFormatoMoneda FormatoMonedaSistema(const QLocale &locale)
{
    tFormatoMoneda formato;
    const QString simbolo = locale.currencySymbol(QLocale::CurrencySymbol);
    formato.simbolo = SimboloMonedaCorto(simbolo);

    // Decimals and symbol position are read from the locale's own rendering of 1234.5.
    const QString ejemplo = locale.toCurrencyString(1234.5);
    QString numero = ejemplo;
    // The symbol is removed first so that a decimal point or digit inside it is not taken as part
    // of the number; e.g. "1.234,50 €" becomes "1.234,50 ", and the digits after the last ',' give
    // 2 decimals.
    if (!simbolo.isEmpty())
        numero.remove(simbolo);
    const int punto = numero.lastIndexOf(locale.decimalPoint());
    int decimales = 0;
    if (punto >= 0)
        for (int i = punto + locale.decimalPoint().size(); i < numero.size() && numero[i].isDigit(); ++i)
            ++decimales;
    formato.decimales = decimales;

    // Position codes: 0 symbol before with no space, 1 after with no space, 2 before with a space,
    // 3 after with a space, and 3 also when the symbol is not found. E.g. "€1,234.50" gives 0 and
    // "1.234,50 €" gives 3; FormatoImporte uses the same codes.
    const int pos = simbolo.isEmpty() ? -1 : ejemplo.indexOf(simbolo);
    if (pos == 0) {
        const QString resto = ejemplo.mid(simbolo.size());
        formato.posicion = (!resto.isEmpty() && resto[0].isSpace()) ? 2 : 0;
    } else if (pos > 0) {
        formato.posicion = ejemplo[pos - 1].isSpace() ? 3 : 1;
    } else {
        formato.posicion = 3;
    }
    return formato;
}

tFormatoMoneda FormatoMonedaSistema()
{
    return FormatoMonedaSistema(LocalePrograma());
}

int DecimalesMonedaSistema()
{
    // Clamped to the number of decimals Dinero can hold.
    return qBound(0, FormatoMonedaSistema().decimales, Dinero::kDecimales);
}

namespace {

// Un símbolo con caracteres del patrón va entre comillas.
QString SimboloEnPatron(const QString &simbolo)
{
    // These are the characters AnalizarPatron treats as numeric core or quotes; a symbol holding
    // any of them is quoted so it is copied literally, using single quotes when it contains a
    // double quote, e.g. Fr. becomes "Fr.".
    static const QString especiales = QStringLiteral("#0,.\"'");
    bool entrecomillar = false;
    for (QChar c : simbolo)
        if (especiales.contains(c))
            entrecomillar = true;
    if (!entrecomillar)
        return simbolo;
    const QChar comilla = simbolo.contains(QLatin1Char('"')) ? QLatin1Char('\'') : QLatin1Char('"');
    return comilla + simbolo + comilla;
}

} // namespace

// The alternative currency replaces the system one only when asked for and enabled in the options.
// Decimals are clamped to 0–5, and two decimals give "#,##0.00"; with zero decimals the pattern
// ends in a bare ".", which AnalizarPatron reads as no fraction digits.
QString FormatoImporte(const tOpciones &opciones, const tFormatoMoneda &sistema, bool usarAlternativa,
                       bool conSimbolo)
{
    int decimales = sistema.decimales;
    QString simbolo = sistema.simbolo;
    if (usarAlternativa && opciones.PresentarMonedaAlternativa()) {
        decimales = opciones.DecimalesMonedaAlternativa();
        simbolo = opciones.SimboloMonedaAlternativa();
    }
    decimales = qBound(0, decimales, 5);
    QString patron = QStringLiteral("#,##0.") + QString(decimales, QLatin1Char('0'));
    if (conSimbolo && !simbolo.isEmpty()) {
        const QString s = SimboloEnPatron(simbolo);
        switch (sistema.posicion) {
        case 0: patron = s + patron; break;
        case 1: patron = patron + s; break;
        case 2: patron = s + QLatin1Char(' ') + patron; break;
        default: patron = patron + QLatin1Char(' ') + s; break;
        }
    }
    return patron;
}

QString FormatoImporte(bool usarAlternativa, bool conSimbolo)
{
    return FormatoImporte(Opciones(), FormatoMonedaSistema(), usarAlternativa, conSimbolo);
}

namespace {

struct PatronImporte {
    QString prefijo;
    QString sufijo;
    bool agrupar = false;
    int decimales = 0;
    int minimoEnteros = 0;
};

bool EsNucleo(QChar c)
{
    return c == QLatin1Char('#') || c == QLatin1Char('0') || c == QLatin1Char(',') || c == QLatin1Char('.');
}

// Splits a pattern into a literal prefix, a numeric core of # 0 , . and a literal suffix. The core
// starts at the first unquoted # or 0 and ends at the first quote or other character; quoted text
// is literal, e.g. "\"Fr.\" #,##0.00" gives prefix "Fr. " and core "#,##0.00".
PatronImporte AnalizarPatron(const QString &patron)
{
    PatronImporte p;
    QString nucleo;
    int fase = 0; // 0 prefijo, 1 núcleo, 2 sufijo
    QChar comilla;
    for (QChar c : patron) {
        if (!comilla.isNull()) {
            if (c == comilla)
                comilla = QChar();
            else
                (fase == 0 ? p.prefijo : p.sufijo) += c;
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            if (fase == 1)
                fase = 2;
            comilla = c;
            continue;
        }
        if (fase == 0 && (c == QLatin1Char('#') || c == QLatin1Char('0')))
            fase = 1;
        if (fase == 1 && !EsNucleo(c))
            fase = 2;
        if (fase == 0)
            p.prefijo += c;
        else if (fase == 1)
            nucleo += c;
        else
            p.sufijo += c;
    }
    // From the core: grouping when the integer part holds a comma, minimum integer digits from its
    // zeros, and decimals from every # or 0 after the point; "#,##0.00" gives grouping, 1 and 2.
    const int punto = nucleo.indexOf(QLatin1Char('.'));
    const QString entera = punto >= 0 ? nucleo.left(punto) : nucleo;
    const QString fraccion = punto >= 0 ? nucleo.mid(punto + 1) : QString();
    p.agrupar = entera.contains(QLatin1Char(','));
    p.minimoEnteros = int(entera.count(QLatin1Char('0')));
    p.decimales = int(fraccion.count(QLatin1Char('0')) + fraccion.count(QLatin1Char('#')));
    return p;
}

// Redondea (mitades hacia arriba en valor absoluto) una cifra decimal dada como
// dígitos y posición de la coma, y devuelve parte entera y decimales.
void RedondearDigitos(QByteArray digitos, int posComa, int decimales, QByteArray &entera, QByteArray &fraccion)
{
    // digitos holds the digits with the point after posComa of them, and posComa may be negative
    // or past the end; conservar is how many digits survive. E.g. "12345", posComa 1 (1.2345), 2
    // decimals: conservar 3, the next digit '4' rounds down, giving "1" and "23".
    const int conservar = posComa + decimales;
    // The whole value lies past the rounding position, so it becomes zero.
    if (conservar < 0) {
        digitos.clear();
        posComa = 0;
    } else if (conservar < digitos.size()) {
        const bool subir = digitos[conservar] >= '5';
        digitos.truncate(conservar);
        // The carry runs left through nines; when it runs off the front a '1' is prepended and the
        // point moves right. E.g. "996", posComa 1, 1 decimal: "99" rounds to "100" with posComa
        // 2, i.e. 10.0.
        if (subir) {
            int i = conservar - 1;
            for (; i >= 0; --i) {
                if (digitos[i] == '9') {
                    digitos[i] = '0';
                } else {
                    digitos[i] = char(digitos[i] + 1);
                    break;
                }
            }
            if (i < 0) {
                digitos.prepend('1');
                ++posComa;
            }
        }
    }
    // Ceros a la izquierda si la coma va antes de los dígitos.
    if (posComa < 0) {
        // Leading zeros bring the point to the start, e.g. "5" with posComa -1 (0.05) becomes "05"
        // with posComa 0.
        digitos.prepend(QByteArray(-posComa, '0'));
        posComa = 0;
    }
    // Trailing zeros make the fraction exactly decimales digits long.
    if (digitos.size() < posComa + decimales)
        digitos.append(QByteArray(posComa + decimales - digitos.size(), '0'));
    entera = digitos.left(posComa);
    fraccion = digitos.mid(posComa, decimales);
    // Leading zeros are stripped so values below one have an empty integer part; ComponerImporte
    // pads it back to the pattern's minimum.
    while (entera.size() > 0 && entera[0] == '0')
        entera.remove(0, 1);
}

QString ComponerImporte(bool negativo, QByteArray digitos, int posComa, const QString &patron, const QLocale &locale)
{
    const PatronImporte p = AnalizarPatron(patron);
    QByteArray entera, fraccion;
    RedondearDigitos(std::move(digitos), posComa, p.decimales, entera, fraccion);
    // Zero is judged after rounding, so a negative value that rounds to zero prints without a
    // sign, e.g. -0.004 with 2 decimals gives "0.00".
    const bool esCero = entera.isEmpty() && fraccion.count('0') == fraccion.size();
    if (entera.size() < p.minimoEnteros)
        entera.prepend(QByteArray(p.minimoEnteros - entera.size(), '0'));

    QString numero;
    const QString grupo = locale.groupSeparator();
    for (int i = 0; i < entera.size(); ++i) {
        // A separator goes before each digit whose count from the right is a multiple of three, so
        // "1234567" becomes "1.234.567" with a '.' group separator; the locale's separators are
        // used, not the pattern's ',' and '.'.
        if (p.agrupar && i > 0 && (entera.size() - i) % 3 == 0)
            numero += grupo;
        numero += QLatin1Char(entera[i]);
    }
    if (p.decimales > 0)
        numero += locale.decimalPoint() + QString::fromLatin1(fraccion);
    // The minus sign goes before the prefix, ahead of any symbol.
    return ((negativo && !esCero) ? QStringLiteral("-") : QString()) + p.prefijo + numero + p.sufijo;
}

} // namespace

QString FormatearImporte(Dinero valor, const QString &patron, const QLocale &locale)
{
    // Diezmilesimas counts ten-thousandths, so the point sits four digits from the right: 12345
    // gives posComa 1 (1.2345) and 5 gives posComa -3 (0.0005).
    const qint64 v = valor.Diezmilesimas();
    const bool negativo = v < 0;
    // The absolute value is taken in unsigned arithmetic, so the most negative qint64 does not
    // overflow.
    const quint64 absoluto = negativo ? quint64(0) - quint64(v) : quint64(v);
    const QByteArray digitos = QByteArray::number(absoluto);
    return ComponerImporte(negativo, digitos, int(digitos.size()) - 4, patron, locale);
}

QString FormatearImporte(Dinero valor, const QString &patron)
{
    return FormatearImporte(valor, patron, LocalePrograma());
}

QString FormatearImporte(double valor, const QString &patron, const QLocale &locale)
{
    // NaN and infinities yield an empty string.
    if (!std::isfinite(valor))
        return QString();
    const bool negativo = std::signbit(valor);
    if (valor == 0.0)
        return ComponerImporte(false, QByteArray("0"), 1, patron, locale);
    // Quince cifras significativas, como la conversión decimal de los importes.
    const QByteArray e = QByteArray::number(std::fabs(valor), 'e', 14); // d.dddddddddddddde±xx
    const int posE = int(e.indexOf('e'));
    QByteArray digitos = e.left(posE);
    digitos.remove(1, 1);
    const int exponente = e.mid(posE + 1).toInt();
    return ComponerImporte(negativo, digitos, exponente + 1, patron, locale);
}

QString FormatearImporte(double valor, const QString &patron)
{
    return FormatearImporte(valor, patron, LocalePrograma());
}

// ========================================== Información para la calculadora

trInfoCalculadora &InfoCalculadora()
{
    // One instance for the whole program, created on first call.
    static trInfoCalculadora info;
    return info;
}

void ReiniciarInfoCalculadora()
{
    InfoCalculadora() = trInfoCalculadora();
}

// A full new value is always stored, so when the alternative currency is not set up (not
// initialised, no symbol or a factor of 0) the calculator info goes back to its defaults.
void ReconstruirInfoCalculadora(const tOpciones &opciones, const QString &simboloSistema)
{
    trInfoCalculadora info;
    const QString alternativa = opciones.SimboloMonedaAlternativa();
    if (opciones.MonedaIniciada() && !alternativa.isEmpty() && opciones.FactorMonedaAlternativa() != 0.0) {
        info.texto1 = simboloSistema;
        info.texto2 = alternativa;
        info.texto3 = simboloSistema;
        info.texto4 = alternativa;
        info.factor = opciones.FactorMonedaAlternativa();
        info.decimales1 = DecimalesMonedaSistema();
        // Both decimal counts are clamped to what Dinero can hold.
        info.decimales2 = qBound(0, opciones.DecimalesMonedaAlternativa(), Dinero::kDecimales);
    }
    InfoCalculadora() = info;
}

void ReconstruirInfoCalculadora()
{
    ReconstruirInfoCalculadora(Opciones(), MonedaSistema());
}

// ======================================================== Carpeta Temp

QString CarpetaTemp()
{
    return UnirRuta(CarpetaPrograma(), QStringLiteral("Temp"));
}

// An existing folder is only emptied and keeps its permissions; owner-only permissions are set
// only when the folder is created here. False when the deletion, creation or permission change
// fails.
bool PrepararCarpetaTemp()
{
    const QString carpeta = CarpetaTemp();
    if (QFileInfo(carpeta).isDir())
        return BorrarFicheros(carpeta, QStringLiteral("*.*"));
    // Lo que se deja en Temp (tablas extraídas, copias) solo lo lee el usuario.
    return QDir().mkpath(carpeta) &&
           QFile::setPermissions(carpeta, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

bool VaciarCarpetaTemp()
{
    const QString carpeta = CarpetaTemp();
    // A missing folder counts as success.
    if (!QFileInfo(carpeta).isDir())
        return true;
    return BorrarFicheros(carpeta, QStringLiteral("*.*"));
}

bool EliminarCarpetaTemp()
{
    const QString carpeta = CarpetaTemp();
    if (!QFileInfo(carpeta).isDir())
        return true;
    // rmdir is tried even when the deletion failed, and it fails while anything remains inside;
    // the result is true only when both succeed.
    const bool borrados = BorrarFicheros(carpeta, QStringLiteral("*.*"));
    return QDir().rmdir(carpeta) && borrados;
}

} // namespace velquin
