/*
 * Implements the encrypted backup format: a header holding a signature, format bytes, Argon2id
 * cost, frame size, a nonce prefix and a salt, sealed by a GCM tag, followed by AES-256-GCM
 * frames. tClaveCopia derives the key from the typed password and a header, and caches it per salt
 * and parameters. That key feeds a tSelladorTramas when writing or a tAbridorTramas when reading.
 * Both frame classes number frames from 0 and build each nonce from the header's prefix and that
 * number, so frames must be sealed and opened in file order. Objects holding secrets wipe them
 * with BorrarMemoria when they are destroyed.
 */
#include "core/copias/CifradoCopia.h"

#include <argon2.h>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <nettle/gcm.h>
#include <unistd.h>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>

#include "core/comun/Excepcion.h"

namespace velquin {

using namespace cifrado;

namespace {

// Writes v little-endian into four bytes, so 0x01020304 becomes 04 03 02 01.
void PonerU32(char *p, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = char((v >> (8 * i)) & 0xff);
}

// Returns n bytes, each drawn separately from Qt's system random generator.
QByteArray Azar(int n)
{
    QByteArray b(n, '\0');
    for (char &c : b)
        c = char(QRandomGenerator::system()->bounded(256));
    return b;
}

// Nónce de 12 bytes: prefijo de la copia y número (de trama, o FFFFFFFF para la cabecera).
std::array<uint8_t, GCM_IV_SIZE> Nonce(const QByteArray &prefijo, quint32 numero)
{
    // The 8-byte prefix plus the 4-byte number fill the 12-byte GCM nonce. Frames use numbers from
    // 0 upward and the header uses FFFFFFFF. tSelladorTramas::Sellar throws before a frame would
    // reach that number, so under one prefix the header and the frames never share a nonce.
    std::array<uint8_t, GCM_IV_SIZE> n{};
    std::memcpy(n.data(), prefijo.constData(), kBytesPrefijo);
    PonerU32(reinterpret_cast<char *>(n.data()) + kBytesPrefijo, numero);
    return n;
}

std::array<uint8_t, 5> DatosAsociados(quint32 numero, bool ultima)
{
    // Five bytes are authenticated with each frame: its number in little-endian order, then 1 if
    // it is the last. A frame moved to another position, or with its last mark changed, fails its
    // tag.
    std::array<uint8_t, 5> a{};
    PonerU32(reinterpret_cast<char *>(a.data()), numero);
    a[4] = ultima ? 1 : 0;
    return a;
}

bool IgualesTiempoConstante(const uint8_t *a, const uint8_t *b, size_t n)
{
    // Differences are ORed over all n bytes with no early exit, so the time taken does not depend
    // on where the first mismatch lies.
    uint8_t d = 0;
    for (size_t i = 0; i < n; ++i)
        d |= a[i] ^ b[i];
    return d == 0;
}

std::unique_ptr<gcm_aes256_ctx> Contexto(const std::array<unsigned char, kBytesLlave> &llave)
{
    // The caller owns the context, and each user wipes it with BorrarMemoria before it is freed.
    auto ctx = std::make_unique<gcm_aes256_ctx>();
    gcm_aes256_set_key(ctx.get(), llave.data());
    return ctx;
}

// Etiqueta de la cabecera: GCM sin texto, con la cabecera como datos asociados.
QByteArray EtiquetaCabecera(const std::array<unsigned char, kBytesLlave> &llave, const tCabeceraCifrada &c)
{
    // The header bytes go in only as associated data, with number FFFFFFFF in the nonce. Any
    // change to the header bytes or to the prefix gives a different tag. The context is wiped
    // before returning.
    auto ctx = Contexto(llave);
    const auto n = Nonce(c.prefijo, 0xffffffffu);
    gcm_aes256_set_iv(ctx.get(), n.size(), n.data());
    gcm_aes256_update(ctx.get(), size_t(c.bytes.size()), reinterpret_cast<const uint8_t *>(c.bytes.constData()));
    QByteArray e(kBytesEtiqueta, '\0');
    gcm_aes256_digest(ctx.get(), kBytesEtiqueta, reinterpret_cast<uint8_t *>(e.data()));
    BorrarMemoria(ctx.get(), sizeof(gcm_aes256_ctx));
    return e;
}

} // namespace

// ======================================================================== Utilidades

void BorrarMemoria(void *p, size_t n)
{
    // Null pointers and zero sizes are skipped. explicit_bzero is used because its write is kept
    // even when the memory is never read again.
    if (p && n)
        explicit_bzero(p, n);
}

void BorrarTexto(QByteArray &b)
{
    // Detaching first makes the wipe act on a buffer that b alone holds, so any other QByteArray
    // sharing the old data is left as it was; b is then emptied.
    if (!b.isEmpty() && !b.isDetached())
        b.detach();
    BorrarMemoria(b.data(), size_t(b.size()));
    b.clear();
}

QString TextoClaveCopiaIncorrecta()
{
    return QStringLiteral("La clave de cifrado no es correcta (o la cabecera de la copia está dañada).");
}

namespace cifrado {

quint32 LeerU32(const char *p)
{
    const auto *b = reinterpret_cast<const unsigned char *>(p);
    // The inverse of PonerU32: bytes 04 03 02 01 give 0x01020304.
    return quint32(b[0]) | (quint32(b[1]) << 8) | (quint32(b[2]) << 16) | (quint32(b[3]) << 24);
}

void CabeceraIncompleta()
{
    throw ErrorVelquin(QStringLiteral("La cabecera de la copia cifrada está incompleta."));
}

int ComprobarFija(const QByteArray &fija, const tLimitesCifrado &limites, tParametrosCifrado &p)
{
    // Layout of the fixed part: bytes 0–7 are the signature, 8 the version, 9 the cipher, 10 the
    // derivation and 11 the salt length. Little-endian memory in KiB, passes, lanes and frame size
    // follow at offsets 12, 16, 20 and 24. The caller must pass at least kBytesFija bytes.
    const char *d = fija.constData();
    if (std::memcmp(d, kFirma, kBytesFirma) != 0)
        throw ErrorVelquin(QStringLiteral("El archivo no es una copia cifrada."));
    const quint8 version = quint8(d[8]), algoritmo = quint8(d[9]), derivacion = quint8(d[10]), sal = quint8(d[11]);
    if (version != kVersion || algoritmo != kAesGcm || derivacion != kArgon2id)
        throw ErrorVelquin(QStringLiteral("La copia está cifrada con un formato que este programa no conoce "
                                          "(versión %1, cifrado %2, derivación %3).")
                               .arg(version)
                               .arg(algoritmo)
                               .arg(derivacion));
    p.memoriaKiB = LeerU32(d + 12);
    p.pasadas = LeerU32(d + 16);
    p.carriles = LeerU32(d + 20);
    // Argon2 needs at least 8 KiB per lane, hence the lower bound on memory checked next: with 4
    // lanes, anything under 32 KiB is rejected.
    p.trama = LeerU32(d + 24);
    // Un archivo hostil no puede pedir horas de cálculo ni memoria sin fin.
    if (p.carriles < 1 || p.carriles > limites.carriles || p.pasadas < 1 || p.pasadas > limites.pasadas ||
        p.memoriaKiB < 8 * p.carriles || p.memoriaKiB > limites.memoriaKiB)
        throw ErrorVelquin(QStringLiteral("La copia cifrada pide un coste de derivación de la clave fuera de lo "
                                          "admitido (%1 KiB, %2 pasadas, %3 carriles; como mucho %4 KiB, %5 "
                                          "pasadas y %6 carriles): no se lee.")
                               .arg(p.memoriaKiB)
                               .arg(p.pasadas)
                               .arg(p.carriles)
                               .arg(limites.memoriaKiB)
                               .arg(limites.pasadas)
                               .arg(limites.carriles));
    // The salt length is returned so the reader knows how many bytes come next. A 4096-byte frame
    // with a 16-byte salt passes; an 8-byte salt does not.
    if (p.trama < kMinTrama || p.trama > kMaxTrama || sal < kMinSal || sal > kMaxSal)
        throw ErrorVelquin(QStringLiteral("La cabecera de la copia cifrada no es válida (trama de %1 bytes, sal de %2 "
                                          "bytes).")
                               .arg(p.trama)
                               .arg(sal));
    return sal;
}

} // namespace cifrado

bool EsCopiaCifrada(const QString &archivo)
{
    QFile f(archivo);
    // A file that cannot be opened, or is shorter than the signature, gives false. Only the first
    // 8 bytes are compared, so the rest of the header is not checked here.
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return f.read(kBytesFirma) == QByteArray(kFirma, kBytesFirma);
}

bool ProbarClaveCopia(const QString &archivo, tClaveCopia &clave)
{
    // A failure to open throws instead of returning false, which keeps false for a wrong password.
    // The lambda succeeds only on full reads, so a short file makes LeerCabeceraCifrada throw.
    // Abre then runs the full Argon2id derivation.
    QFile f(archivo);
    if (!f.open(QIODevice::ReadOnly))
        throw ErrorVelquin(QStringLiteral("No se puede leer el fichero \"%1\".").arg(archivo));
    const auto leer = [&f](char *d, qint64 n) { return f.read(d, n) == n; };
    return clave.Abre(LeerCabeceraCifrada(leer, clave.Limites));
}

tCabeceraCifrada NuevaCabeceraCifrada(const tParametrosCifrado &p)
{
    // A fresh salt and prefix make each new backup's key and nonces differ even with the same
    // password. The header bytes are 36 fixed bytes plus 16 of salt, 52 in all. The tag stays
    // empty until tClaveCopia::Sellar.
    tCabeceraCifrada c;
    c.parametros = p;
    c.sal = Azar(kBytesSal);
    c.prefijo = Azar(kBytesPrefijo);
    QByteArray fija(kBytesFija, '\0');
    std::memcpy(fija.data(), kFirma, kBytesFirma);
    fija[8] = char(kVersion);
    fija[9] = char(kAesGcm);
    fija[10] = char(kArgon2id);
    fija[11] = char(c.sal.size());
    PonerU32(fija.data() + 12, p.memoriaKiB);
    PonerU32(fija.data() + 16, p.pasadas);
    PonerU32(fija.data() + 20, p.carriles);
    PonerU32(fija.data() + 24, p.trama);
    std::memcpy(fija.data() + 28, c.prefijo.constData(), kBytesPrefijo);
    c.bytes = fija + c.sal;
    return c;
}

// ======================================================================== Clave

tClaveCopia::tClaveCopia(const QString &clave)
{
    // The password is kept as UTF-8 bytes in a vector that the destructor wipes; the temporary
    // QByteArray is wiped at once.
    QByteArray utf8 = clave.toUtf8();
    m_clave.assign(utf8.constBegin(), utf8.constEnd());
    BorrarTexto(utf8);
}

tClaveCopia::~tClaveCopia()
{
    BorrarMemoria(m_clave.data(), m_clave.size());
    BorrarMemoria(m_llave.data(), m_llave.size());
}

// The cache key is header bytes 8 to 27 (format bytes, salt length, cost and frame size) plus the
// salt. A header with the same values, as when the same file is read again, gets the stored key
// without running Argon2id again.
const std::array<unsigned char, kBytesLlave> &tClaveCopia::Llave(const tCabeceraCifrada &c)
{
    // La sal y los parámetros son la parte de la cabecera que decide la llave.
    const QByteArray de = c.bytes.mid(8, 20) + c.sal;
    if (de == m_derivadaDe)
        return m_llave;
    const tParametrosCifrado &p = c.parametros;
    // The limits are checked again here because Limites is public and the header may not have come
    // through ComprobarFija.
    if (p.memoriaKiB > Limites.memoriaKiB || p.pasadas > Limites.pasadas || p.carriles > Limites.carriles)
        throw ErrorVelquin(QStringLiteral("La copia cifrada pide un coste de derivación de la clave fuera de lo admitido."));
    // The cache entry is cleared before deriving, so if Argon2id fails and this throws, a later
    // call for this header cannot return the old m_llave.
    m_derivadaDe.clear();
    const int r = argon2id_hash_raw(p.pasadas, p.memoriaKiB, p.carriles, m_clave.data(), m_clave.size(),
                                    c.sal.constData(), size_t(c.sal.size()), m_llave.data(), m_llave.size());
    if (r != ARGON2_OK)
        throw ErrorVelquin(QStringLiteral("No se puede derivar la llave de la clave de cifrado: %1.")
                               .arg(QString::fromUtf8(argon2_error_message(r))));
    m_derivadaDe = de;
    return m_llave;
}

void tClaveCopia::Sellar(tCabeceraCifrada &c)
{
    // The tag covers all of c.bytes, so sealing goes after NuevaCabeceraCifrada and before the
    // header is written.
    c.etiqueta = EtiquetaCabecera(Llave(c), c);
}

bool tClaveCopia::Abre(const tCabeceraCifrada &c)
{
    const QByteArray e = EtiquetaCabecera(Llave(c), c);
    // A tag of the wrong length, such as an empty one, is rejected before comparing. Otherwise the
    // recomputed tag must match byte for byte.
    return c.etiqueta.size() == e.size() &&
           IgualesTiempoConstante(reinterpret_cast<const uint8_t *>(e.constData()),
                                  reinterpret_cast<const uint8_t *>(c.etiqueta.constData()), size_t(e.size()));
}

// ======================================================================== Tramas

tSelladorTramas::tSelladorTramas(const std::array<unsigned char, kBytesLlave> &llave, const tCabeceraCifrada &c)
    : m_ctx(Contexto(llave)), m_prefijo(c.prefijo), m_trama(c.parametros.trama)
{
    // m_pendiente never holds more than one frame, so this reservation avoids regrowing it.
    m_pendiente.reserve(m_trama);
}

tSelladorTramas::~tSelladorTramas()
{
    BorrarMemoria(m_ctx.get(), sizeof(gcm_aes256_ctx));
    BorrarTexto(m_pendiente);
}

void tSelladorTramas::Anadir(const char *datos, qint64 n, QByteArray &salida)
{
    // Example with a 4096-byte frame and 10000 bytes added: the first 4096 bytes fill the buffer
    // without being sealed. Frames 0 and 1 are then sealed as more bytes arrive, and 1808 bytes
    // stay pending for Terminar.
    while (n > 0) {
        // Una trama llena se sella cuando llega algo más: la última nunca queda vacía.
        if (m_pendiente.size() == m_trama) {
            Sellar(m_pendiente.constData(), m_pendiente.size(), false, salida);
            m_pendiente.resize(0);
        }
        const qint64 t = std::min<qint64>(n, m_trama - m_pendiente.size());
        m_pendiente.append(datos, t);
        datos += t;
        n -= t;
    }
}

void tSelladorTramas::Terminar(QByteArray &salida)
{
    // Seals whatever is pending as the last frame. Call it once, after the last Anadir.
    Sellar(m_pendiente.constData(), m_pendiente.size(), true, salida);
    m_pendiente.resize(0);
}

void tSelladorTramas::Sellar(const char *datos, qint64 n, bool ultima, QByteArray &salida)
{
    // Frame numbers stop at FFFFFFFE, leaving FFFFFFFF for the header nonce.
    if (m_numero == 0xffffffffu)
        throw ErrorVelquin(QStringLiteral("La copia es demasiado grande para cifrarla."));
    const auto nonce = Nonce(m_prefijo, m_numero);
    const auto ad = DatosAsociados(m_numero, ultima);
    gcm_aes256_set_iv(m_ctx.get(), nonce.size(), nonce.data());
    gcm_aes256_update(m_ctx.get(), ad.size(), ad.data());
    const qsizetype inicio = salida.size();
    // Each frame adds 4 + n + 16 bytes: a length word, the ciphertext and the tag. The length word
    // carries the last mark in its top bit, so a last frame of 65536 bytes writes 0x80010000. The
    // nonce is set again for each frame, so one context serves them all.
    salida.resize(inicio + 4 + n + kBytesEtiqueta);
    char *p = salida.data() + inicio;
    PonerU32(p, quint32(n) | (ultima ? kUltimaTrama : 0));
    gcm_aes256_encrypt(m_ctx.get(), size_t(n), reinterpret_cast<uint8_t *>(p + 4),
                       reinterpret_cast<const uint8_t *>(datos));
    gcm_aes256_digest(m_ctx.get(), kBytesEtiqueta, reinterpret_cast<uint8_t *>(p + 4 + n));
    ++m_numero;
}

tAbridorTramas::tAbridorTramas(const std::array<unsigned char, kBytesLlave> &llave, const tCabeceraCifrada &c)
    : m_ctx(Contexto(llave)), m_prefijo(c.prefijo), m_trama(c.parametros.trama)
{
}

tAbridorTramas::~tAbridorTramas()
{
    BorrarMemoria(m_ctx.get(), sizeof(gcm_aes256_ctx));
}

tAbridorTramas::Resultado tAbridorTramas::Abrir(quint32 cabecera, std::vector<char> &cifrada, std::vector<char> &claro)
{
    // The top bit of the length word is the last mark. It also goes into the associated data, so
    // changing it fails the tag.
    const bool ultima = (cabecera & kUltimaTrama) != 0;
    // cifrada holds the ciphertext followed by the tag, as Siguiente reads it.
    const size_t n = cifrada.size() - kBytesEtiqueta;
    if (m_numero == 0xffffffffu)
        return Resultado::Danado;
    const auto nonce = Nonce(m_prefijo, m_numero);
    const auto ad = DatosAsociados(m_numero, ultima);
    gcm_aes256_set_iv(m_ctx.get(), nonce.size(), nonce.data());
    gcm_aes256_update(m_ctx.get(), ad.size(), ad.data());
    // The plaintext is decrypted first, and it is released only after the tag computed over it
    // matches.
    claro.resize(n);
    gcm_aes256_decrypt(m_ctx.get(), n, reinterpret_cast<uint8_t *>(claro.data()),
                       reinterpret_cast<const uint8_t *>(cifrada.data()));
    uint8_t etiqueta[kBytesEtiqueta];
    gcm_aes256_digest(m_ctx.get(), kBytesEtiqueta, etiqueta);
    if (!IgualesTiempoConstante(etiqueta, reinterpret_cast<const uint8_t *>(cifrada.data()) + n, kBytesEtiqueta)) {
        // Nada de un texto sin comprobar sale de aquí.
        BorrarMemoria(claro.data(), claro.size());
        claro.clear();
        return Resultado::Danado;
    }
    // The counter advances only on success, so a damaged frame leaves the expected number
    // unchanged.
    ++m_numero;
    m_ultima = ultima;
    return Resultado::Bien;
}

// ======================================================================== Fuerza

int FuerzaClaveCopia(const QString &clave)
{
    // Length is counted in UTF-16 units. Below kMinLongitudClave, the result is 0 at once.
    if (clave.size() < kMinLongitudClave)
        return 0;
    bool minusculas = false, mayusculas = false, cifras = false, otros = false;
    QSet<QChar> distintos;
    // Each character counts in one class only, checked with digits first. Symbols, spaces and
    // letters without case fall into the other class.
    for (const QChar c : clave) {
        distintos.insert(c);
        if (c.isDigit())
            cifras = true;
        else if (c.isLower())
            minusculas = true;
        else if (c.isUpper())
            mayusculas = true;
        else
            otros = true;
    }
    const int alfabeto = (minusculas ? 26 : 0) + (mayusculas ? 26 : 0) + (cifras ? 10 : 0) + (otros ? 33 : 0);
    // Los caracteres repetidos cuentan poco: se mide con los distintos y la mitad del resto.
    const double efectivos = double(distintos.size()) + double(clave.size() - distintos.size()) / 2.0;
    // Bits are the effective length times log2 of the alphabet size. "abcdefgh" gives 8 × log2 26
    // ≈ 37.6, which is level 1. "Abcdefg1" gives 8 × log2 62 ≈ 47.6, which is level 2.
    const double bits = efectivos * std::log2(double(std::max(alfabeto, 2)));
    if (bits < 45)
        return 1;
    if (bits < 65)
        return 2;
    if (bits < 90)
        return 3;
    return 4;
}

QString TextoFuerzaClaveCopia(int fuerza)
{
    // Any value other than 0 to 3 gets the top text.
    switch (fuerza) {
    case 0:
        return QStringLiteral("Demasiado corta: la clave de cifrado debe tener %1 caracteres como mínimo.")
            .arg(kMinLongitudClave);
    case 1: return QStringLiteral("Débil: alárguela o mezcle minúsculas, mayúsculas, números y signos.");
    case 2: return QStringLiteral("Aceptable: una frase de varias palabras sería más segura.");
    case 3: return QStringLiteral("Buena.");
    default: return QStringLiteral("Muy buena.");
    }
}

} // namespace velquin
