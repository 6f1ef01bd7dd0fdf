/*
 * Stores a report document (title, font family, paper size, text styles, CSV column names and
 * pages of positioned elements) as a binary file, loads it back with strict validation, and
 * exports its text elements as CSV. Each page keeps its elements already encoded as little-endian
 * bytes. Anadir appends one element, DesdeDatos checks a block read from a file before adopting
 * it, and Elementos decodes the block again. Serializar frames all pages behind a signature, a
 * format version and a zlib CRC-32 of the body, and Deserializar checks them in that order.
 * Guardar and Cargar wrap these for files.
 */
#include "core/informes/DocumentoInforme.h"

#include <cmath>
#include <cstring>
#include <map>
#include <zlib.h>
#include <QFile>
#include <QFileInfo>

#include "core/comun/Entorno.h"
#include "core/comun/Excepcion.h"
#include "core/comun/UtilSistema.h"

namespace velquin {

namespace {

// Cabecera del fichero: firma, versión del formato y CRC-32 del resto.
// Versión 2: los textos pueden llevar su valor del CSV y hay banda de apertura.
constexpr char kFirma[8] = {'V', 'Q', 'R', 'P', '\r', '\n', '\x1a', '\n'};
// Deserializar rejects versions above this one and version 0. Version 1 files are read with
// conValores false, so any CSV class bits in them fail.
constexpr quint16 kVersionFormato = 2;
// The header is 8 signature bytes, then 2 version bytes, then 4 CRC bytes. The CRC covers
// everything after these 14 bytes.
constexpr int kCabeceraFichero = 8 + 2 + 4;
// Bytes fijos de cada elemento codificado; los textos llevan además su longitud y sus bytes.
constexpr int kBytesElemento = 18;
// El primer byte lleva el tipo en los 4 bits bajos y la clase de valor del CSV en los dos siguientes;
// con valor propio o numérico, tras el texto va el valor (longitud de 4 bytes y sus bytes).
constexpr quint8 kMascaraTipo = 0x0f;
// The CSV class sits from bit 4 upward. kMaximoValorCsv caps a CSV value at 1<<24 = 16777216 UTF-8
// bytes.
constexpr int kDesplazamientoCsv = 4;
constexpr quint32 kMaximoValorCsv = 1u << 24;

void PonerU8(QByteArray &b, quint8 v) { b.append(char(v)); }

void PonerU16(QByteArray &b, quint16 v)
{
    b.append(char(v & 0xff));
    b.append(char(v >> 8));
}

// Little-endian: v = 0x01020304 appends the bytes 04 03 02 01.
void PonerU32(QByteArray &b, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xff));
}

// Stores the raw IEEE bits, low word first, so tLector::F64 restores exactly the same bit pattern.
void PonerF64(QByteArray &b, double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    PonerU32(b, quint32(bits & 0xffffffffu));
    PonerU32(b, quint32(bits >> 32));
}

// The prefix is the UTF-8 byte count, not the character count.
void PonerTexto(QByteArray &b, const QString &t)
{
    const QByteArray u = t.toUtf8();
    PonerU32(b, quint32(u.size()));
    b.append(u);
}

// Zero, negative and NaN all give 0, since !(mm > 0) holds for NaN. Larger values are clamped to
// kMaximoMm, scaled by kResolucionMm and rounded.
quint16 Medida(double mm)
{
    if (!(mm > 0))
        return 0;
    return quint16(std::lround(std::min(mm, kMaximoMm) * kResolucionMm));
}

// Lector con comprobación de límites: cualquier lectura fuera de los datos lo marca como fallido.
class tLector {
public:
    // m_d is a reference, so the array must outlive the reader.
    explicit tLector(const QByteArray &datos, int desde = 0) : m_d(datos), m_pos(desde) {}
    bool Bien() const { return m_bien; }
    bool AlFinal() const { return m_pos == m_d.size(); }
    int Quedan() const { return int(m_d.size()) - m_pos; }

    // Once m_bien is false it stays false, and every later read returns 0 or an empty value.
    // Callers can chain reads and check Bien once.
    bool Hay(int n)
    {
        if (!m_bien || n < 0 || Quedan() < n)
            m_bien = false;
        return m_bien;
    }
    quint8 U8()
    {
        if (!Hay(1))
            return 0;
        return quint8(m_d[m_pos++]);
    }
    quint16 U16()
    {
        if (!Hay(2))
            return 0;
        // Each char is cast to quint8 before widening, so bytes above 0x7f are not sign-extended.
        const quint16 v = quint16(quint8(m_d[m_pos])) | quint16(quint8(m_d[m_pos + 1]) << 8);
        m_pos += 2;
        return v;
    }
    quint32 U32()
    {
        if (!Hay(4))
            return 0;
        quint32 v = 0;
        for (int i = 0; i < 4; ++i)
            v |= quint32(quint8(m_d[m_pos + i])) << (8 * i);
        m_pos += 4;
        return v;
    }
    // If either read fails, the bits are 0 and the result is 0.0.
    double F64()
    {
        const quint64 bajo = U32();
        const quint64 alto = U32();
        const quint64 bits = bajo | (alto << 32);
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    QByteArray Bytes(int n)
    {
        if (!Hay(n))
            return QByteArray();
        const QByteArray r = m_d.mid(m_pos, n);
        m_pos += n;
        return r;
    }
    // A length above maximo fails the reader before Bytes is called, so a corrupt length never
    // becomes an allocation.
    QString Texto(int maximo)
    {
        const quint32 n = U32();
        if (n > quint32(maximo)) {
            m_bien = false;
            return QString();
        }
        return QString::fromUtf8(Bytes(int(n)));
    }

private:
    const QByteArray &m_d;
    int m_pos;
    bool m_bien = true;
};

// Only the file name, not the full path, goes into the message.
[[noreturn]] void FicheroNoValido(const QString &ruta, const QString &motivo)
{
    throw ErrorVelquin(QStringLiteral("El fichero %1 no se puede cargar: %2")
                           .arg(QFileInfo(ruta).fileName(), motivo));
}

// Una celda: los números tal cual; los textos, con sus saltos de línea y, si
// empiezan como una fórmula, con una comilla simple delante. Entre comillas
// dobles cuando llevan el separador, comillas o saltos de línea.
QString CeldaCsv(QString texto, QChar separador, bool numero)
{
    // CRLF is collapsed first, so the later \r-to-\n step cannot turn one line break into two.
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Numbers are exempt, so "-3" stays a negative number. A text such as "=A1" becomes "'=A1".
    if (!numero && !texto.isEmpty()) {
        const QChar c = texto.front();
        if (c == QLatin1Char('=') || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('@') ||
            c == QLatin1Char('\t') || c == QLatin1Char('\r'))
            texto.prepend(QLatin1Char('\''));
    }
    // This runs after the prefix check, so a leading \r has already triggered the apostrophe.
    texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Quotes are doubled inside the quoting: a"b becomes "a""b".
    if (texto.contains(separador) || texto.contains(QLatin1Char('"')) || texto.contains(QLatin1Char('\n'))) {
        texto.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        return QLatin1Char('"') + texto + QLatin1Char('"');
    }
    return texto;
}

} // namespace

// ------------------------------------------------------------------ Página

void tPaginaInforme::Anadir(const tElementoPagina &e, double dx, double dy)
{
    // Los 18 bytes fijos se componen aparte y se añaden de una vez.
    char b[kBytesElemento + 2];
    // Writes v little-endian into b at byte offset pos.
    auto u16 = [&](int pos, quint16 v) {
        b[pos] = char(v & 0xff);
        b[pos + 1] = char(v >> 8);
    };
    // Only texts whose class is not CsvTexto carry a value, and the class bits are written only
    // for them.
    const bool conValor = e.tipo == tElementoPagina::Texto && e.csv != tElementoPagina::CsvTexto;
    b[0] = char(quint8(e.tipo) | (conValor ? quint8(e.csv) << kDesplazamientoCsv : 0));
    b[1] = char(e.estilo);
    b[2] = char(e.alineacion);
    b[3] = char(e.banda);
    // Layout: bytes 4-5 hold the column, 6-9 the record, 10-13 x and y (shifted by dx and dy), and
    // 14-17 the width and height.
    u16(4, quint16(e.columna));
    const quint32 registro = quint32(e.registro);
    for (int i = 0; i < 4; ++i)
        b[6 + i] = char((registro >> (8 * i)) & 0xff);
    u16(10, Medida(e.x + dx));
    u16(12, Medida(e.y + dy));
    // Las líneas pueden ir hacia arriba o a la izquierda: su extensión lleva signo.
    if (e.tipo == tElementoPagina::Linea) {
        // Line extents are clamped to ±327 and stored as qint16, so Elementos can restore their
        // sign.
        u16(14, quint16(qint16(std::lround(qBound(-327.0, e.ancho, 327.0) * kResolucionMm))));
        u16(16, quint16(qint16(std::lround(qBound(-327.0, e.alto, 327.0) * kResolucionMm))));
    } else {
        u16(14, Medida(e.ancho));
        u16(16, Medida(e.alto));
    }
    if (e.tipo != tElementoPagina::Texto) {
        m_datos.append(b, kBytesElemento);
    } else {
        // Oversized texts are cut to 0x3fff UTF-16 units. At most 3 UTF-8 bytes per unit gives
        // 49149 bytes, which fits the 16-bit length.
        QByteArray u = e.texto.toUtf8();
        if (u.size() > 0xffff)
            u = e.texto.left(0x3fff).toUtf8();
        // The text length takes the two extra bytes after the fixed 18, which is why b has
        // kBytesElemento + 2 bytes.
        u16(kBytesElemento, quint16(u.size()));
        m_datos.append(b, kBytesElemento + 2);
        m_datos.append(u);
        if (conValor) {
            // Same reasoning: kMaximoValorCsv / 4 = 4194304 units give at most 12582912 bytes,
            // which is under the cap.
            QByteArray v = e.valorCsv.toUtf8();
            if (quint32(v.size()) > kMaximoValorCsv)
                v = e.valorCsv.left(int(kMaximoValorCsv / 4)).toUtf8();
            PonerU32(m_datos, quint32(v.size()));
            m_datos.append(v);
        }
    }
    // m_num tells DesdeDatos and Elementos how many elements to walk.
    ++m_num;
}

// Validates without building elements. A null pagina only checks the block. On success the page
// takes the bytes as they are.
bool tPaginaInforme::DesdeDatos(const QByteArray &datos, int numElementos, int numEstilos, tPaginaInforme *pagina,
                                bool conValores)
{
    // Cada elemento se comprueba entero y los bytes tienen que acabar justo con el último.
    tLector l(datos);
    for (int i = 0; i < numElementos; ++i) {
        const quint8 primero = l.U8();
        const quint8 tipo = primero & kMascaraTipo;
        const quint8 csv = primero >> kDesplazamientoCsv;
        const quint8 estilo = l.U8();
        const quint8 alineacion = l.U8();
        const quint8 banda = l.U8();
        // Skips the remaining 14 fixed bytes: column, record, position and size.
        l.Bytes(kBytesElemento - 4);
        // Rejects any type above Caja, any alignment above AlCentro and any band at or above
        // kNumBandas.
        if (!l.Bien() || tipo > tElementoPagina::Caja || alineacion > AlCentro || banda >= kNumBandas)
            return false;
        // CSV class bits are allowed only on texts, and only when conValores is set (version 2 or
        // later).
        if (csv > tElementoPagina::CsvNumero || (csv != 0 && (!conValores || tipo != tElementoPagina::Texto)))
            return false;
        if (tipo == tElementoPagina::Texto) {
            // The style must index the document's style list. It is checked only for texts.
            if (estilo >= numEstilos)
                return false;
            l.Bytes(l.U16());
            if (csv != 0) {
                const quint32 n = l.U32();
                if (n > kMaximoValorCsv)
                    return false;
                l.Bytes(int(n));
            }
            if (!l.Bien())
                return false;
        }
    }
    // AlFinal rejects trailing bytes, so the block holds exactly numElementos elements.
    if (!l.Bien() || !l.AlFinal())
        return false;
    if (pagina) {
        pagina->m_datos = datos;
        pagina->m_num = numElementos;
    }
    return true;
}

// Decodes in stored order. A failed read ends the loop and drops the partial element.
QVector<tElementoPagina> tPaginaInforme::Elementos() const
{
    QVector<tElementoPagina> v;
    v.reserve(m_num);
    tLector l(m_datos);
    for (int i = 0; i < m_num && l.Bien(); ++i) {
        tElementoPagina e;
        const quint8 primero = l.U8();
        e.tipo = tElementoPagina::Tipo(primero & kMascaraTipo);
        e.csv = tElementoPagina::Csv(primero >> kDesplazamientoCsv);
        e.estilo = l.U8();
        e.alineacion = l.U8();
        e.banda = tBanda(l.U8());
        e.columna = qint16(l.U16());
        e.registro = qint32(l.U32());
        // Positions come back only to the precision of Medida's rounding.
        e.x = l.U16() / kResolucionMm;
        e.y = l.U16() / kResolucionMm;
        if (e.tipo == tElementoPagina::Linea) {
            e.ancho = qint16(l.U16()) / kResolucionMm;
            e.alto = qint16(l.U16()) / kResolucionMm;
        } else {
            e.ancho = l.U16() / kResolucionMm;
            e.alto = l.U16() / kResolucionMm;
        }
        if (e.tipo == tElementoPagina::Texto) {
            e.texto = QString::fromUtf8(l.Bytes(l.U16()));
            if (e.csv != tElementoPagina::CsvTexto)
                e.valorCsv = QString::fromUtf8(l.Bytes(int(qMin(l.U32(), kMaximoValorCsv))));
        }
        if (l.Bien())
            v.append(std::move(e));
    }
    return v;
}

// --------------------------------------------------------------- Documento

QByteArray tDocumentoInforme::Serializar() const
{
    // The body is built first so its CRC can be written into the header ahead of it.
    QByteArray cuerpo;
    PonerTexto(cuerpo, titulo);
    PonerTexto(cuerpo, familia);
    PonerF64(cuerpo, anchoPapel);
    PonerF64(cuerpo, altoPapel);
    // Style and column counts are 16-bit; the page count is 32-bit.
    PonerU16(cuerpo, quint16(estilos.size()));
    for (const tEstiloTexto &e : estilos) {
        PonerF64(cuerpo, e.puntos);
        // Bit 0 marks bold and bit 1 marks italic; bold and italic together store 3.
        PonerU8(cuerpo, quint8((e.negrita ? 1 : 0) | (e.cursiva ? 2 : 0)));
    }
    PonerU16(cuerpo, quint16(columnas.size()));
    for (const QString &c : columnas)
        PonerTexto(cuerpo, c);
    PonerU32(cuerpo, quint32(m_paginas.size()));
    for (const tPaginaInforme &p : m_paginas) {
        PonerU32(cuerpo, quint32(p.NumElementos()));
        // Each page is written as its element count, its byte length, then its raw bytes. This is
        // the 8-byte prefix that Deserializar checks.
        PonerU32(cuerpo, quint32(p.Datos().size()));
        cuerpo.append(p.Datos());
    }

    QByteArray r(kFirma, sizeof kFirma);
    PonerU16(r, kVersionFormato);
    // crc32 seeded with 0 is zlib's standard CRC-32.
    PonerU32(r, quint32(crc32(0, reinterpret_cast<const Bytef *>(cuerpo.constData()), uInt(cuerpo.size()))));
    r.append(cuerpo);
    return r;
}

tDocumentoInforme tDocumentoInforme::Deserializar(const QByteArray &datos)
{
    // The signature is checked before any reader exists, so non-report files fail with their own
    // message.
    if (datos.size() < int(sizeof kFirma) || std::memcmp(datos.constData(), kFirma, sizeof kFirma) != 0)
        throw ErrorVelquin(QStringLiteral("no es un informe preparado de este programa."));
    tLector l(datos, int(sizeof kFirma));
    const quint16 version = l.U16();
    const quint32 crc = l.U32();
    if (!l.Bien())
        throw ErrorVelquin(QStringLiteral("el fichero está cortado."));
    // A newer version is rejected before the CRC, since its body may not be comparable.
    if (version > kVersionFormato)
        throw ErrorVelquin(QStringLiteral("lo guardó una versión más reciente del programa."));
    // The reads above proved at least 14 bytes, so the length passed here cannot be negative.
    const quint32 calculado = quint32(crc32(0, reinterpret_cast<const Bytef *>(datos.constData()) + kCabeceraFichero,
                                            uInt(datos.size() - kCabeceraFichero)));
    if (version == 0 || calculado != crc)
        throw ErrorVelquin(QStringLiteral("el fichero está dañado o cortado."));

    tDocumentoInforme d;
    // Title and family are capped at 4096 and 256 UTF-8 bytes.
    d.titulo = l.Texto(4096);
    d.familia = l.Texto(256);
    d.anchoPapel = l.F64();
    d.altoPapel = l.F64();
    const int numEstilos = l.U16();
    for (int i = 0; i < numEstilos && l.Bien(); ++i) {
        tEstiloTexto e;
        e.puntos = l.F64();
        const quint8 f = l.U8();
        e.negrita = f & 1;
        e.cursiva = f & 2;
        // The negated form also rejects NaN sizes.
        if (!(e.puntos > 0 && e.puntos < 200))
            throw ErrorVelquin(QStringLiteral("el fichero está dañado."));
        d.estilos << e;
    }
    const int numColumnas = l.U16();
    for (int i = 0; i < numColumnas && l.Bien(); ++i)
        d.columnas << l.Texto(4096);
    // Paper dimensions must lie in (0, kMaximoMm], and the negated form rejects NaN.
    if (!l.Bien() || !(d.anchoPapel > 0 && d.anchoPapel <= kMaximoMm) ||
        !(d.altoPapel > 0 && d.altoPapel <= kMaximoMm))
        throw ErrorVelquin(QStringLiteral("el fichero está dañado."));
    const quint32 numPaginas = l.U32();
    // Each page needs at least its 8-byte prefix, so 80 remaining bytes allow at most 10 pages.
    // Zero pages is rejected.
    if (!l.Bien() || numPaginas == 0 || numPaginas > quint32(l.Quedan() / 8))
        throw ErrorVelquin(QStringLiteral("el fichero está dañado."));
    for (quint32 i = 0; i < numPaginas; ++i) {
        const quint32 numElementos = l.U32();
        const quint32 bytes = l.U32();
        // Each element takes at least 18 bytes, so a 100-byte page allows at most 5 elements.
        if (!l.Bien() || bytes > quint32(l.Quedan()) || numElementos > bytes / kBytesElemento)
            throw ErrorVelquin(QStringLiteral("el fichero está dañado."));
        tPaginaInforme p;
        // Version 2 and later may carry CSV values.
        if (!tPaginaInforme::DesdeDatos(l.Bytes(int(bytes)), int(numElementos), int(d.estilos.size()), &p,
                                        version >= 2))
            throw ErrorVelquin(QStringLiteral("el fichero está dañado."));
        d.AnadirPagina(std::move(p));
    }
    // Bytes left after the last page make the file invalid.
    if (!l.AlFinal())
        throw ErrorVelquin(QStringLiteral("el fichero está dañado."));
    return d;
}

void tDocumentoInforme::Guardar(const QString &ruta) const
{
    EscribirFicheroEntero(ruta, Serializar());
}

// Errors from Deserializar are rethrown with the file name attached.
tDocumentoInforme tDocumentoInforme::Cargar(const QString &ruta)
{
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        FicheroNoValido(ruta, QStringLiteral("no se puede leer."));
    // Un informe de cientos de miles de páginas no llega a 1 GB.
    if (f.size() > (qint64(1) << 30))
        FicheroNoValido(ruta, QStringLiteral("no es un informe preparado de este programa."));
    const QByteArray datos = f.readAll();
    try {
        return Deserializar(datos);
    } catch (const ErrorVelquin &e) {
        // FicheroNoValido never returns, so no return is needed after the catch.
        FicheroNoValido(ruta, e.Mensaje());
    }
}

QByteArray tDocumentoInforme::Csv() const
{
    // With a comma decimal point the separator becomes ';', so decimal numbers do not split cells.
    const QChar separador = LocalePrograma().decimalPoint() == QStringLiteral(",") ? QLatin1Char(';')
                                                                                  : QLatin1Char(',');
    struct tCelda {
        QString texto;
        bool numero = false;
    };
    QString t;
    QStringList cabecera;
    for (const QString &c : columnas)
        cabecera << CeldaCsv(c, separador, false);
    t += cabecera.join(separador) + QStringLiteral("\r\n");
    // Los elementos de cada registro, ordenados por línea y posición, van a su columna.
    std::map<qint32, QVector<tCelda>> filas;
    // Writes every buffered record as one row, then empties the buffer.
    auto volcar = [&] {
        for (auto &[registro, celdas] : filas) {
            (void)registro;
            QStringList c;
            for (const tCelda &s : celdas)
                c << CeldaCsv(s.texto, separador, s.numero);
            t += c.join(separador) + QStringLiteral("\r\n");
        }
        filas.clear();
    };
    for (const tPaginaInforme &p : m_paginas) {
        for (const tElementoPagina &e : p.Elementos()) {
            // Skipped: non-text elements, negative records and columns outside the column list. An
            // element with a higher record than any buffered one flushes the buffer first. A lower
            // record arriving later starts a new buffer and gets its own row.
            if (e.tipo != tElementoPagina::Texto || e.registro < 0 || e.columna < 0 || e.columna >= columnas.size())
                continue;
            // Un registro nuevo cierra los anteriores: las filas salen en su orden.
            if (!filas.empty() && filas.rbegin()->first < e.registro)
                volcar();
            QVector<tCelda> &celdas = filas[e.registro];
            // A new record starts with one empty cell per column.
            if (celdas.isEmpty())
                celdas.resize(columnas.size());
            tCelda &celda = celdas[e.columna];
            const QString valor = e.TextoCsv();
            // The first value sets the cell. Later non-empty values are joined with a space and
            // make it text, so "12" followed by "kg" gives "12 kg".
            if (celda.texto.isEmpty()) {
                celda.texto = valor;
                celda.numero = e.csv == tElementoPagina::CsvNumero;
            } else if (!valor.isEmpty()) {
                celda.texto += QLatin1Char(' ') + valor;
                celda.numero = false;
            }
        }
    }
    // Flushes the records still buffered after the last page.
    volcar();
    // The bytes EF BB BF are the UTF-8 byte order mark placed before the text.
    return QByteArray("\xEF\xBB\xBF") + t.toUtf8();
}

void tDocumentoInforme::GuardarCsv(const QString &ruta) const
{
    EscribirFicheroEntero(ruta, Csv());
}

} // namespace velquin
