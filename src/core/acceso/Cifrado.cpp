/*
 * Wraps Nettle's Twofish and PBKDF2-HMAC-SHA256 for two jobs: reversible encryption of bytes and
 * text, and a salted, iterated hash of the access password. Cfb8 runs Twofish in 8-bit cipher
 * feedback, where each output byte is the input byte XORed with the first byte of the encrypted
 * register, and the ciphertext byte is then shifted into that register. Text passes through
 * Windows-1252 so each character is one byte. A stored hash is a '$'-joined string; EsResumenClave
 * validates it before ClaveCoincide recomputes and compares it.
 */
#include "core/acceso/Cifrado.h"

#include <cstring>
#include <nettle/pbkdf2.h>
#include <nettle/twofish.h>
#include <QRandomGenerator>
#include <QStringList>

#include "core/comun/Cp1252.h"

namespace velquin {

namespace {

// Bloque fijo del que sale el registro de realimentación inicial.
constexpr uint8_t kBloqueInicial[TWOFISH_BLOCK_SIZE] = {0x56, 0x65, 0x6C, 0x71, 0x75, 0x69, 0x6E, 0x20,
                                                        0x43, 0x61, 0x73, 0x61, 0x20, 0x32, 0x34, 0x30};
// Iteration count used only when creating a new hash; an existing hash keeps the count written in
// its own string.
constexpr int kIteraciones = 120000;
constexpr int kBytesSal = 16;
constexpr int kBytesResumen = 32;
const QString kPrefijo = QStringLiteral("pbkdf2-sha256");
// Lo que se acepta de un resumen leído de un fichero: cada comprobación cuesta
// como mucho una fracción de segundo.
constexpr int kIteracionesMinimas = 1000;
constexpr int kIteracionesMaximas = 1000000;
constexpr int kMaxBytesSal = 64;
// Longest stored hash string accepted; longer text is refused before it is split or decoded.
constexpr int kMaxLongitudResumen = 256;

void Limpiar(void *p, size_t n)
{
    // Writing through a volatile pointer keeps these zeroing stores from being dropped as dead
    // writes once the buffer is no longer read.
    volatile unsigned char *v = static_cast<volatile unsigned char *>(p);
    while (n--)
        *v++ = 0;
}

// Clave rellenada con ceros hasta 128, 192 o 256 bits.
void PrepararClave(twofish_ctx &ctx, const QByteArray &clave)
{
    uint8_t k[32] = {};
    // A 10-byte key is copied into k and the rest of its first 16 bytes stay zero, giving a
    // 128-bit key; 20 bytes give 192 bits. Callers must refuse keys over 32 bytes first, because
    // memcpy copies the whole key into k.
    const size_t largo = clave.size() <= 16 ? 16 : (clave.size() <= 24 ? 24 : 32);
    std::memcpy(k, clave.constData(), size_t(clave.size()));
    twofish_set_key(&ctx, largo, k);
    Limpiar(k, sizeof k);
}

QByteArray Cfb8(const QByteArray &datos, const QByteArray &clave, bool cifrar)
{
    // An empty or over-long key returns the input as it is, so both directions then leave the data
    // unchanged.
    if (clave.isEmpty() || clave.size() > 32)
        return datos;
    twofish_ctx ctx;
    PrepararClave(ctx, clave);

    uint8_t registro[TWOFISH_BLOCK_SIZE];
    // The register starts as the encryption of the fixed block under this key, so it is the same
    // on every call that uses the same key.
    twofish_encrypt(&ctx, TWOFISH_BLOCK_SIZE, registro, kBloqueInicial);

    QByteArray salida(datos.size(), '\0');
    uint8_t bloque[TWOFISH_BLOCK_SIZE];
    for (qsizetype i = 0; i < datos.size(); ++i) {
        twofish_encrypt(&ctx, TWOFISH_BLOCK_SIZE, bloque, registro);
        const uint8_t entrada = uint8_t(datos[i]);
        const uint8_t resultado = entrada ^ bloque[0];
        salida[i] = char(resultado);
        std::memmove(registro, registro + 1, TWOFISH_BLOCK_SIZE - 1);
        // The register always takes the ciphertext byte: the output when encrypting and the input
        // when decrypting. That is what lets decryption undo encryption.
        registro[TWOFISH_BLOCK_SIZE - 1] = cifrar ? resultado : entrada;
    }
    // The key schedule and working buffers are zeroed before returning.
    Limpiar(&ctx, sizeof ctx);
    Limpiar(registro, sizeof registro);
    Limpiar(bloque, sizeof bloque);
    return salida;
}

QByteArray Derivar(const QByteArray &clave, const QByteArray &sal, int iteraciones)
{
    // The derived length is kBytesResumen, 32 bytes, the same size EsResumenClave requires of a
    // stored hash.
    QByteArray r(kBytesResumen, '\0');
    pbkdf2_hmac_sha256(size_t(clave.size()), reinterpret_cast<const uint8_t *>(clave.constData()),
                       unsigned(iteraciones), size_t(sal.size()),
                       reinterpret_cast<const uint8_t *>(sal.constData()), size_t(r.size()),
                       reinterpret_cast<uint8_t *>(r.data()));
    return r;
}

} // namespace

QByteArray CifrarBloqueTwofish(const QByteArray &bloque, const QByteArray &clave)
{
    if (bloque.size() != TWOFISH_BLOCK_SIZE || clave.isEmpty() || clave.size() > 32)
        return QByteArray();
    twofish_ctx ctx;
    PrepararClave(ctx, clave);
    QByteArray r(TWOFISH_BLOCK_SIZE, '\0');
    twofish_encrypt(&ctx, TWOFISH_BLOCK_SIZE, reinterpret_cast<uint8_t *>(r.data()),
                    reinterpret_cast<const uint8_t *>(bloque.constData()));
    Limpiar(&ctx, sizeof ctx);
    return r;
}

QByteArray CifrarBytes(const QByteArray &datos, const QByteArray &clave)
{
    return Cfb8(datos, clave, true);
}

QByteArray DescifrarBytes(const QByteArray &datos, const QByteArray &clave)
{
    return Cfb8(datos, clave, false);
}

QString CifrarTexto(const QString &texto, const QString &clave)
{
    return DesdeCp1252(CifrarBytes(ACp1252(texto), ACp1252(clave)));
}

QString DescifrarTexto(const QString &texto, const QString &clave)
{
    return DesdeCp1252(DescifrarBytes(ACp1252(texto), ACp1252(clave)));
}

QString ResumenClave(const QString &clave)
{
    QByteArray sal(kBytesSal, '\0');
    // The 16-byte salt is filled as four 32-bit words from the system random source.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(sal.data()), kBytesSal / 4);
    const QByteArray resumen = Derivar(clave.toUtf8(), sal, kIteraciones);
    // The layout is "pbkdf2-sha256$120000$" followed by 24 base64 characters of salt, '$', and 44
    // base64 characters of hash. Base64 never contains '$', so splitting on it gives back exactly
    // four parts.
    return QStringList{kPrefijo, QString::number(kIteraciones), QString::fromLatin1(sal.toBase64()),
                       QString::fromLatin1(resumen.toBase64())}
        .join(QLatin1Char('$'));
}

bool EsResumenClave(const QString &guardado)
{
    if (guardado.size() > kMaxLongitudResumen)
        return false;
    const QStringList partes = guardado.split(QLatin1Char('$'));
    if (partes.size() != 4 || partes[0] != kPrefijo)
        return false;
    bool ok = false;
    const int iteraciones = partes[1].toInt(&ok);
    if (!ok || iteraciones < kIteracionesMinimas || iteraciones > kIteracionesMaximas)
        return false;
    // AbortOnBase64DecodingErrors makes malformed base64 fail the check instead of being decoded
    // leniently.
    const auto sal = QByteArray::fromBase64Encoding(partes[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto resumen = QByteArray::fromBase64Encoding(partes[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    return sal && resumen && !sal.decoded.isEmpty() && sal.decoded.size() <= kMaxBytesSal &&
           resumen.decoded.size() == kBytesResumen;
}

bool ClaveCoincide(const QString &tecleada, const QString &resumen)
{
    if (!EsResumenClave(resumen))
        return false;
    // The validation above already guarantees four parts and decodable base64, so the plain
    // indexing and decoding here only ever see checked input.
    const QStringList partes = resumen.split(QLatin1Char('$'));
    const QByteArray sal = QByteArray::fromBase64(partes[2].toLatin1());
    const QByteArray esperado = QByteArray::fromBase64(partes[3].toLatin1());
    // The iteration count stored in the hash is used, not kIteraciones, so hashes made with
    // another count still verify.
    const QByteArray calculado = Derivar(tecleada.toUtf8(), sal, partes[1].toInt());
    if (calculado.size() != esperado.size())
        return false;
    // Differences are OR-ed over every byte instead of stopping at the first mismatch, so the
    // loop's running time does not depend on where the bytes differ.
    unsigned char diferencia = 0;
    for (qsizetype i = 0; i < calculado.size(); ++i)
        diferencia |= uchar(calculado[i]) ^ uchar(esperado[i]);
    return diferencia == 0;
}

} // namespace velquin
