/*
 * Tests the program's cipher and password-digest functions, checking them against fixed expected
 * outputs and against the nettle library used as an independent reference. The single-block
 * Twofish routine is checked on hex test cases and on short-key padding. The byte-stream cipher is
 * compared with nettle's eight-bit CFB mode. The text cipher is checked for round trips over key
 * lengths 1 to 32. The salted digest is checked for acceptance, rejection and bounds on the
 * parameters stored in its '$'-separated text form.
 */
#include <gtest/gtest.h>
#include <QStringList>
#include <nettle/cfb.h>
#include <nettle/twofish.h>

#include "core/acceso/Cifrado.h"

using namespace velquin;

TEST(Cifrado, VectoresConocidosDeTwofish)
{
    struct Caso {
        const char *clave, *textoClaro, *cifrado;
    };
    // Vectores publicados con el algoritmo (ECB, texto claro a ceros y encadenados).
    const Caso casos[] = {
        {"00000000000000000000000000000000", "00000000000000000000000000000000",
         "9F589F5CF6122C32B6BFEC2F2AE8C35A"},
        {"0123456789ABCDEFFEDCBA98765432100011223344556677", "00000000000000000000000000000000",
         "CFD1D2E5A9BE9CDF501F13B892BD2248"},
        {"0123456789ABCDEFFEDCBA987654321000112233445566778899AABBCCDDEEFF",
         "00000000000000000000000000000000", "37527BE0052334B89F0CFCCAE87CFA20"},
        {"9F589F5CF6122C32B6BFEC2F2AE8C35A", "D491DB16E7B1C39E86CB086B789F5419",
         "019F9809DE1711858FAAC3A3BA20FBC3"},
    };
    // The cases cover keys of 16, 24 and 32 bytes, all given in hex. The result is compared as
    // upper-case hex.
    for (const Caso &c : casos) {
        const QByteArray r = CifrarBloqueTwofish(QByteArray::fromHex(c.textoClaro), QByteArray::fromHex(c.clave));
        EXPECT_EQ(r.toHex().toUpper(), QByteArray(c.cifrado)) << c.clave;
    }
    // Una clave corta se rellena con ceros: "A" equivale a 41 00 .. 00.
    EXPECT_EQ(CifrarBloqueTwofish(QByteArray(16, '\0'), "A"),
              CifrarBloqueTwofish(QByteArray(16, '\0'), QByteArray("A") + QByteArray(15, '\0')));
}

// The expected output comes from nettle with a 16-byte key built by zero-padding the 15-byte text.
// The IV is a fixed block run once through CifrarBloqueTwofish. CifrarBytes must reproduce that
// output byte for byte, and the input includes bytes above 0x7F.
TEST(Cifrado, RealimentacionDeOchoBitsComoLaDeReferencia)
{
    // Referencia independiente: el modo CFB8 de nettle con el vector inicial cifrado una vez.
    const QByteArray clave("2.clave-de-16-c");
    const QByteArray datos("Texto de prueba con acentos \xE1\xE9 y \x80 de 1252");
    const QByteArray iv = CifrarBloqueTwofish(
        QByteArray::fromHex("56656C7175696E204361736120323430"), clave);
    twofish_ctx ctx;
    uint8_t k[16] = {};
    memcpy(k, clave.constData(), size_t(clave.size()));
    twofish_set_key(&ctx, 16, k);
    QByteArray esperado(datos.size(), '\0');
    // nettle's generic CFB8 call takes the cipher function and its 16-byte block size. Its output
    // is as long as its input, so esperado is sized like datos.
    cfb8_encrypt(&ctx, reinterpret_cast<nettle_cipher_func *>(twofish_encrypt), 16,
                 reinterpret_cast<uint8_t *>(const_cast<char *>(iv.constData())), size_t(datos.size()),
                 reinterpret_cast<uint8_t *>(esperado.data()), reinterpret_cast<const uint8_t *>(datos.constData()));
    EXPECT_EQ(CifrarBytes(datos, clave), esperado);
}

TEST(Cifrado, IdaYVueltaConClavesDe1a32Caracteres)
{
    const QString texto = QStringLiteral("Clave Ñandú € 123");
    QString clave;
    // The key grows by one letter per pass, starting at 'b' because 1 % 26 is 1, so every length
    // from 1 to 32 is tried. The ciphertext must keep the text's length, differ from it, repeat
    // for the same key and decrypt back to the original.
    for (int n = 1; n <= 32; ++n) {
        clave.append(QChar(u'a' + (n % 26)));
        const QString c = CifrarTexto(texto, clave);
        EXPECT_EQ(c.size(), texto.size());
        EXPECT_NE(c, texto);
        EXPECT_EQ(c, CifrarTexto(texto, clave)); // determinista
        EXPECT_EQ(DescifrarTexto(c, clave), texto) << n;
    }
    // Empty text encrypts to empty text.
    EXPECT_EQ(CifrarTexto(QString(), QStringLiteral("clave")), QString());
    // Mayúsculas y minúsculas dan textos distintos.
    EXPECT_NE(CifrarTexto(QStringLiteral("secreta"), clave), CifrarTexto(QStringLiteral("SECRETA"), clave));
}

// The digest must hide the password and change between calls because of its salt. It must match
// only the exact, case-sensitive password and reject an empty one. A plain password is neither a
// digest nor a match for itself.
TEST(Cifrado, ResumenDeClaveDeAcceso)
{
    const QString r = ResumenClave(QStringLiteral("Secreta1"));
    EXPECT_TRUE(EsResumenClave(r));
    EXPECT_FALSE(r.contains(QStringLiteral("Secreta1")));
    EXPECT_NE(r, ResumenClave(QStringLiteral("Secreta1"))); // sal distinta cada vez
    EXPECT_TRUE(ClaveCoincide(QStringLiteral("Secreta1"), r));
    EXPECT_FALSE(ClaveCoincide(QStringLiteral("secreta1"), r));
    EXPECT_FALSE(ClaveCoincide(QString(), r));
    EXPECT_FALSE(EsResumenClave(QStringLiteral("Secreta1")));
    EXPECT_FALSE(ClaveCoincide(QStringLiteral("Secreta1"), QStringLiteral("Secreta1")));
}

// The digest splits on '$' into parts: part 1 is the iteration count, part 2 the base64 salt and
// part 3 the hash. An iteration count of exactly 1000000 is accepted. Counts of 1000001, 10 and −5
// are refused, as are oversized, non-base64 or short parts.
TEST(Cifrado, ResumenLeidoDeUnFicheroConCostesAcotados)
{
    // Un resumen del programa con cada parte cambiada: lo que se sale de lo
    // razonable no es un resumen y no se calcula (dos mil millones de vueltas
    // serían minutos con la ventana parada).
    const QStringList partes = ResumenClave(QStringLiteral("Secreta1")).split(QLatin1Char('$'));
    const auto con = [&](int parte, const QString &valor) {
        QStringList p = partes;
        p[parte] = valor;
        return p.join(QLatin1Char('$'));
    };
    const struct {
        const char *caso;
        QString resumen;
        bool vale;
    } casos[] = {
        {"el del programa", partes.join(QLatin1Char('$')), true},
        {"dos mil millones de vueltas", con(1, QStringLiteral("2000000000")), false},
        {"un millón y una", con(1, QStringLiteral("1000001")), false},
        {"un millón", con(1, QStringLiteral("1000000")), true},
        {"muy pocas", con(1, QStringLiteral("10")), false},
        {"negativas", con(1, QStringLiteral("-5")), false},
        {"sal enorme", con(2, QString::fromLatin1(QByteArray(4096, 's').toBase64())), false},
        {"sal que no es base64", con(2, QStringLiteral("***")), false},
        {"resumen corto", con(3, QString::fromLatin1(QByteArray(8, 'r').toBase64())), false},
        {"texto enorme", con(3, QString(100000, QLatin1Char('A'))), false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        EXPECT_EQ(EsResumenClave(c.resumen), c.vale);
        // A form refused by EsResumenClave must also fail to match the correct password.
        if (!c.vale) {
            EXPECT_FALSE(ClaveCoincide(QStringLiteral("Secreta1"), c.resumen));
        }
    }
}
