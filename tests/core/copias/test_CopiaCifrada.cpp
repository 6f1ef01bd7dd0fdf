// Archivo de copias cifrado: ida y vuelta, clave equivocada o ausente, cada byte
// cambiado, cortes, tramas reordenadas o quitadas, límites de lo que declara la
// cabecera y archivos sin cifrar que se leen como siempre.
#include <gtest/gtest.h>
#include <QTemporaryDir>

#include "ApoyoArchivos.h"
#include "core/comun/Excepcion.h"
#include "core/copias/CifradoCopia.h"
#include "fuzz/ClaveFuzz.h"
#include "core/copias/TBackupFileReader.h"
#include "core/copias/TBackupFileWriter.h"

using namespace velquin;
using namespace velquin::pruebas;

namespace {

// Derivación barata para las pruebas (el formato la guarda en la cabecera).
tParametrosCifrado Baratos(quint32 trama = 4096)
{
    // Every test here that writes without its own parameters uses these, with 4096-byte frames, so
    // a few kilobytes already span several frames.
    return fuzz::Parametros(trama);
}

// Outcome of one extraction: bien stays false when ErrorVelquin is thrown, excepcion holds its
// message, codigo the last code passed to OnError, and detalle the reader's detail text.
struct Resultado {
    bool bien = false;
    QString excepcion;
    qint32 codigo = 0;
    QString detalle;
};

// detalle is read after the try block, so it is filled whether the extraction returned or threw.
Resultado Extraer(const QString &archivo, const QString &destino, std::shared_ptr<tClaveCopia> clave, int hilos = 1)
{
    Resultado r;
    TBackupFileReader b;
    b.Hilos = hilos;
    b.ClaveCifrado = std::move(clave);
    b.OnError = [&](TBackupFile &, qint32 codigo, const QString &) { r.codigo = codigo; };
    try {
        r.bien = b.ExtractArchive(archivo, destino);
    } catch (const ErrorVelquin &e) {
        r.excepcion = e.Mensaje();
    }
    r.detalle = b.DetalleError();
    return r;
}

class CifradaTest : public ::testing::Test {
protected:
    // Each test gets a fresh temporary folder holding, under Datos, a 40000-byte compressible
    // file, a 20000-byte random one and an empty one.
    void SetUp() override
    {
        datos = tmp.filePath(QStringLiteral("Datos"));
        ASSERT_TRUE(EscribirFichero(datos + QStringLiteral("/Texto.dat"), TextoComprimible(40000, 7)));
        ASSERT_TRUE(EscribirFichero(datos + QStringLiteral("/Azar.dat"), BytesAleatorios(20000, 8)));
        ASSERT_TRUE(EscribirFichero(datos + QStringLiteral("/Vacio.dat"), QByteArray()));
    }
    // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros only work in functions
    // returning void; the *.dat pattern picks the three files from SetUp.
    QString Escribir(const QString &nombre, std::shared_ptr<tClaveCopia> c, const tParametrosCifrado &p = Baratos(),
                     int hilos = 1)
    {
        const QString archivo = tmp.filePath(nombre);
        TBackupFileWriter b;
        b.Hilos = hilos;
        b.SaveFileID = true;
        b.ClaveCifrado = std::move(c);
        b.ParametrosCifrado = p;
        EXPECT_TRUE(b.CreateArchive({datos + QStringLiteral("/*.dat")}, archivo));
        return archivo;
    }
    // The static counter is shared by every test in the process, so names never repeat; the folder
    // is not created here, which lets tests check that a failed extraction left it absent.
    QString Destino()
    {
        static int n = 0;
        return tmp.filePath(QStringLiteral("destino%1").arg(++n));
    }

    QTemporaryDir tmp;
    QString datos;
    std::shared_ptr<tClaveCopia> clave = std::make_shared<tClaveCopia>(QStringLiteral("Luna de agosto 1987"));
};

} // namespace

TEST_F(CifradaTest, IdaYVueltaConLaClaveYNadaEnClaro)
{
    // Each thread count writes its own archive, cifrada1.bck and cifrada2.bck, which the check
    // after the loop compares in bytes 28 to 51, right after the fixed fields read in the next
    // test.
    for (int hilos : {1, 2}) {
        SCOPED_TRACE(hilos);
        const QString archivo = Escribir(QStringLiteral("cifrada%1.bck").arg(hilos), clave, Baratos(), hilos);
        const QByteArray bytes = LeerFichero(archivo);
        EXPECT_TRUE(EsCopiaCifrada(archivo));
        EXPECT_TRUE(bytes.startsWith("VQCIFRAD"));
        // Ni los nombres (con la ruta del usuario), ni el contenido, ni la lista de ficheros.
        for (const QByteArray &claro : {QByteArray("texto.dat"), QByteArray("FILE:LIST"), QByteArray("Apunte "),
                                        QFile::encodeName(datos.toLower()), QByteArray("EC2")})
            EXPECT_FALSE(bytes.contains(claro)) << claro.constData();

        const QString destino = Destino();
        const Resultado r = Extraer(archivo, destino, clave, hilos);
        ASSERT_TRUE(r.bien) << qPrintable(r.excepcion + r.detalle);
        // Names come back lowercase and sorted, which is why the plaintext checks above search
        // lowercase forms, including the lowercased data folder path.
        EXPECT_EQ(FicherosBajo(destino), (QStringList{QStringLiteral("azar.dat"), QStringLiteral("texto.dat"),
                                                        QStringLiteral("vacio.dat")}));
        EXPECT_EQ(LeerFichero(destino + QStringLiteral("/texto.dat")), TextoComprimible(40000, 7));
        EXPECT_EQ(LeerFichero(destino + QStringLiteral("/azar.dat")), BytesAleatorios(20000, 8));

        TBackupFileReader c;
        c.ClaveCifrado = clave;
        QList<tEntradaArchivo> entradas;
        // CheckArchive lists entries without writing files; the file list comes first, and with
        // names in order texto.dat sits at index 2 with its 40000 bytes.
        ASSERT_TRUE(c.CheckArchive(archivo, &entradas));
        ASSERT_EQ(entradas.size(), 4); // la lista de ficheros y los tres
        EXPECT_TRUE(entradas[0].listaFicheros);
        EXPECT_EQ(entradas[2].bytes, 40000); // texto.dat
    }
    // Dos copias de lo mismo no se parecen: sal y prefijo al azar.
    EXPECT_NE(LeerFichero(tmp.filePath(QStringLiteral("cifrada1.bck"))).mid(28, 24),
              LeerFichero(tmp.filePath(QStringLiteral("cifrada2.bck"))).mid(28, 24));
}

TEST_F(CifradaTest, CabeceraConLosParametrosPorOmision)
{
    // Los que se escriben de verdad: Argon2id con 64 MiB, 3 pasadas y 1 carril; tramas de 64 KiB.
    const QString archivo = Escribir(QStringLiteral("omision.bck"), clave, tParametrosCifrado());
    const QByteArray b = LeerFichero(archivo);
    // More than 68 bytes: that much header comes before the first frame, as the tests below also
    // assume, and offsets 12 to 27 hold four 32-bit little-endian values.
    ASSERT_GT(b.size(), 68);
    EXPECT_EQ(quint8(b[8]), 1);  // versión
    EXPECT_EQ(quint8(b[9]), 1);  // AES-256-GCM
    EXPECT_EQ(quint8(b[10]), 1); // Argon2id
    EXPECT_EQ(quint8(b[11]), 16); // sal
    EXPECT_EQ(cifrado::LeerU32(b.constData() + 12), 65536u);
    EXPECT_EQ(cifrado::LeerU32(b.constData() + 16), 3u);
    EXPECT_EQ(cifrado::LeerU32(b.constData() + 20), 1u);
    EXPECT_EQ(cifrado::LeerU32(b.constData() + 24), 65536u);
    EXPECT_TRUE(Extraer(archivo, Destino(), clave).bien);
}

TEST_F(CifradaTest, ClaveEquivocadaOAusenteNoEscribeNada)
{
    const QString archivo = Escribir(QStringLiteral("c.bck"), clave);
    const struct {
        const char *caso;
        std::shared_ptr<tClaveCopia> clave;
        QString mensaje;
    } casos[] = {
        {"sin clave", nullptr, QStringLiteral("La copia de seguridad está cifrada: hace falta su clave de cifrado.")},
        {"vacía", std::make_shared<tClaveCopia>(QString()),
         QStringLiteral("La copia de seguridad está cifrada: hace falta su clave de cifrado.")},
        {"equivocada", std::make_shared<tClaveCopia>(QStringLiteral("Luna de agosto 1988")), TextoClaveCopiaIncorrecta()},
        {"mayúsculas", std::make_shared<tClaveCopia>(QStringLiteral("LUNA DE AGOSTO 1987")), TextoClaveCopiaIncorrecta()},
    };
    // Missing and empty keys give the same message, while a wrong key and the same key in capitals
    // both give TextoClaveCopiaIncorrecta, so matching is case-sensitive.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        const QString destino = Destino();
        const Resultado r = Extraer(archivo, destino, c.clave);
        EXPECT_FALSE(r.bien);
        EXPECT_EQ(r.excepcion, c.mensaje);
        // The test requires the destination folder not to exist at all after a key failure.
        EXPECT_FALSE(QFileInfo::exists(destino));
        // The null case is skipped because the key is dereferenced for ProbarClaveCopia.
        if (c.clave) {
            EXPECT_FALSE(ProbarClaveCopia(archivo, *c.clave));
        }
    }
    EXPECT_TRUE(ProbarClaveCopia(archivo, *clave));
}

TEST_F(CifradaTest, CadaByteCambiadoCadaCorteYCadaAnadidoSeDescubren)
{
    // Pequeña y en varias tramas (de 4096 bytes).
    QTemporaryDir poco;
    // 9000 random bytes plus a short file make an archive of at least three 4096-byte frames,
    // checked below, while keeping the byte-by-byte loop short.
    ASSERT_TRUE(EscribirFichero(poco.filePath(QStringLiteral("a.dat")), BytesAleatorios(9000, 3)));
    ASSERT_TRUE(EscribirFichero(poco.filePath(QStringLiteral("b.dat")), QByteArray("pocos datos")));
    const QString archivo = tmp.filePath(QStringLiteral("pequena.bck"));
    {
        TBackupFileWriter b;
        b.ClaveCifrado = clave;
        b.ParametrosCifrado = Baratos();
        ASSERT_TRUE(b.CreateArchive({poco.filePath(QStringLiteral("*.dat"))}, archivo));
    }
    const QByteArray buena = LeerFichero(archivo);
    ASSERT_TRUE(Extraer(archivo, Destino(), clave).bien);
    // La comprobación lee y autentica como la restauración, sin escribir ficheros.
    const QString mala = tmp.filePath(QStringLiteral("mala.bck"));
    // Counts as rejected a thrown ErrorVelquin, or CheckArchive returning false with ErrorLectura
    // as the last code; false with any other code counts as accepted.
    const auto rechazada = [&](const QByteArray &bytes) {
        EXPECT_TRUE(EscribirFichero(mala, bytes));
        TBackupFileReader b;
        b.Hilos = 1;
        b.ClaveCifrado = clave;
        qint32 codigo = 0;
        b.OnError = [&](TBackupFile &, qint32 c, const QString &) { codigo = c; };
        try {
            return !b.CheckArchive(mala) && codigo == TBackupFile::ErrorLectura;
        } catch (const ErrorVelquin &) {
            return true;
        }
    };
    int aceptadas = 0;
    for (qsizetype i = 0; i < buena.size(); ++i) {
        QByteArray b = buena;
        // XOR with 0x5a always changes the byte; after six acceptances the loop stops, so the
        // output stays readable.
        b[i] = char(b[i] ^ 0x5a);
        if (!rechazada(b)) {
            ADD_FAILURE() << "byte " << i << " cambiado y aceptado";
            if (++aceptadas > 5)
                break;
        }
    }
    // Cortes: en toda la cabecera, junto a cada límite de trama y, entre medias, a saltos.
    const qsizetype cabecera = 36 + 16 + 16, trama = 4 + 4096 + 16;
    // cabecera is 68 and a frame 4116 bytes. enTrama is the offset inside a frame: n = 4184 gives
    // 0, a boundary. Below 68 the remainder is negative, but the first clause already covers those
    // cuts. Every 61st length is tried too.
    for (qsizetype n = 0; n < buena.size(); ++n) {
        const qsizetype enTrama = (n - cabecera) % trama;
        if (n <= cabecera + 8 || enTrama <= 4 || enTrama >= trama - 4 || n >= buena.size() - 24 || n % 61 == 0) {
            EXPECT_TRUE(rechazada(buena.left(n))) << "cortada a " << n << " bytes";
        }
    }
    // Trailing bytes after a complete archive, one zero here and a copy of the last 100 bytes
    // next, must also be refused.
    EXPECT_TRUE(rechazada(buena + '\0'));
    EXPECT_TRUE(rechazada(buena + buena.right(100)));

    // Tramas reordenadas, repetidas o quitadas (la última incluida).
    const qsizetype tramas = (buena.size() - cabecera + trama - 1) / trama;
    // Ceiling division, since the last frame may be shorter; three frames are needed to swap,
    // repeat and drop them.
    ASSERT_GE(tramas, 3);
    const auto Trama = [&](qsizetype i) { return buena.mid(cabecera + i * trama, trama); };
    // Frames 0 and 1 swapped.
    EXPECT_TRUE(rechazada(buena.left(cabecera) + Trama(1) + Trama(0) + buena.mid(cabecera + 2 * trama)));
    // Frame 0 written twice, replacing frame 1.
    EXPECT_TRUE(rechazada(buena.left(cabecera) + Trama(0) + Trama(0) + buena.mid(cabecera + trama)));
    // Last frame dropped, so the stream ends without its final frame.
    EXPECT_TRUE(rechazada(buena.left(cabecera + (tramas - 1) * trama)));
    // First frame dropped, so frame 1 comes straight after the header.
    EXPECT_TRUE(rechazada(buena.left(cabecera) + buena.mid(cabecera + trama)));
    // La marca de última puesta en una trama anterior.
    QByteArray marcada = buena;
    // Byte cabecera + 3 is the top byte of the first frame's little-endian length, whose high bit
    // is the last-frame mark; keeping only that frame gives an archive that claims to end early.
    marcada[cabecera + 3] = char(quint8(marcada[cabecera + 3]) | 0x80);
    EXPECT_TRUE(rechazada(marcada.left(cabecera + trama)));
}

TEST_F(CifradaTest, LoQueDeclaraLaCabeceraEstaAcotado)
{
    const QString archivo = Escribir(QStringLiteral("c.bck"), clave);
    const QByteArray buena = LeerFichero(archivo);
    // ConU32 and ConByte copy the good archive and overwrite one header field, 32-bit
    // little-endian or a single byte, so each case changes exactly one value.
    const auto ConU32 = [&](int pos, quint32 v) {
        QByteArray b = buena;
        for (int i = 0; i < 4; ++i)
            b[pos + i] = char((v >> (8 * i)) & 0xff);
        return b;
    };
    const auto ConByte = [&](int pos, quint8 v) {
        QByteArray b = buena;
        b[pos] = char(v);
        return b;
    };
    const QString coste = QStringLiteral("La copia cifrada pide un coste de derivación de la clave fuera de lo admitido");
    const QString cabecera = QStringLiteral("La cabecera de la copia cifrada no es válida");
    const struct {
        const char *caso;
        QByteArray bytes;
        QString mensaje;
    } casos[] = {
        {"memoria de 4 TiB", ConU32(12, 0xffffffffu), coste},
        {"memoria de 512 MiB", ConU32(12, 524288), coste},
        {"mil pasadas", ConU32(16, 1000), coste},
        {"ninguna pasada", ConU32(16, 0), coste},
        {"64 carriles", ConU32(20, 64), coste},
        {"memoria menor que los carriles", ConU32(12, 4), coste},
        {"trama de 1 GiB", ConU32(24, 1u << 30), cabecera},
        {"trama de 16 bytes", ConU32(24, 16), cabecera},
        {"sal de 255 bytes", ConByte(11, 255), cabecera},
        {"sal de 4 bytes", ConByte(11, 4), cabecera},
        {"otra versión", ConByte(8, 2), QStringLiteral("La copia está cifrada con un formato que este programa no conoce")},
        {"otro cifrado", ConByte(9, 7), QStringLiteral("La copia está cifrada con un formato que este programa no conoce")},
        {"cabecera cortada", buena.left(40), QStringLiteral("La cabecera de la copia cifrada está incompleta.")},
    };
    // Offsets follow the layout checked earlier: 8 version, 9 cipher, 11 salt length, 12 memory,
    // 16 passes, 20 lanes and 24 frame size; the 40-byte cut stops inside the 68-byte header.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        const QString mala = tmp.filePath(QStringLiteral("mala.bck"));
        ASSERT_TRUE(EscribirFichero(mala, c.bytes));
        const QString destino = Destino();
        const Resultado r = Extraer(mala, destino, clave);
        EXPECT_FALSE(r.bien);
        // startsWith, because the message may carry more text after the expected prefix.
        EXPECT_TRUE(r.excepcion.startsWith(c.mensaje)) << qPrintable(r.excepcion);
        EXPECT_FALSE(QFileInfo::exists(destino));
    }
    // Una trama que dice ser mayor que la trama de la cabecera no se lee.
    QByteArray grande = ConU32(68, 0x7fffffffu);
    // Offset 68 is the first frame's length field; 0x7fffffff leaves its high bit clear, so only
    // the size is out of range.
    ASSERT_TRUE(EscribirFichero(tmp.filePath(QStringLiteral("grande.bck")), grande));
    EXPECT_FALSE(Extraer(tmp.filePath(QStringLiteral("grande.bck")), Destino(), clave).bien);
}

TEST(ArchivoAcotado, DemasiadasEntradasSeRechazan)
{
    // Cada entrada vacía ocupa 17 bytes: sin límite, la lista crecería con el archivo.
    QTemporaryDir tmp;
    ArchivoAMano m;
    // i runs from 0 to 10000 inclusive, so 10001 empty entries are written, one past the limit.
    for (int i = 0; i <= 10000; ++i)
        m.Nombre("c:\\x.dat").Ec2({});
    const QString archivo = tmp.filePath(QStringLiteral("muchas.bck"));
    ASSERT_TRUE(EscribirFichero(archivo, m.Fin().Datos()));
    TBackupFileReader b;
    b.OnError = [](TBackupFile &, qint32, const QString &) {};
    QList<tEntradaArchivo> entradas;
    EXPECT_FALSE(b.CheckArchive(archivo, &entradas));
    EXPECT_EQ(b.DetalleError(), QStringLiteral("El archivo está dañado: tiene más de 10000 entradas."));
    // Entries up to the limit are still handed back before the archive is rejected.
    EXPECT_EQ(entradas.size(), 10000);
}

TEST_F(CifradaTest, SinCifrarSeLeeComoSiempreAunqueHayaClave)
{
    const QString archivo = Escribir(QStringLiteral("claro.bck"), nullptr);
    EXPECT_FALSE(EsCopiaCifrada(archivo));
    // The independent reader parses the whole unencrypted file and reaches its exact end, so the
    // plain format is unchanged.
    EXPECT_TRUE(LeerArchivoCrudo(LeerFichero(archivo)).bien); // el formato de siempre
    const QString destino = Destino();
    EXPECT_TRUE(Extraer(archivo, destino, clave).bien);
    EXPECT_EQ(LeerFichero(destino + QStringLiteral("/texto.dat")), TextoComprimible(40000, 7));
    // Las copias cifradas no se reparten en volúmenes.
    TBackupFileWriter b;
    // A volume size together with a key makes creation fail with the detail below; the empty
    // OnError keeps the failure silent.
    b.MaxSize = 40000;
    b.ClaveCifrado = clave;
    b.ParametrosCifrado = Baratos();
    b.OnError = [](TBackupFile &, qint32, const QString &) {};
    EXPECT_FALSE(b.CreateArchive({datos + QStringLiteral("/*.dat")}, tmp.filePath(QStringLiteral("vol.bck"))));
    EXPECT_EQ(b.DetalleError(), QStringLiteral("Una copia cifrada no se puede repartir en volúmenes."));
}

TEST(FuerzaClaveCopia, Niveles)
{
    const struct {
        const char *clave;
        int fuerza;
    } casos[] = {
        {"", 0},         {"abc1234", 0},         {"aaaaaaaa", 1},           {"abcdefgh", 1},
        {"Abcdef12", 2}, {"casa azul verde", 3}, {"Luna de agosto 1987", 4}, {"Mi perro Tomás come 3 kilos!", 4},
    };
    // Keys shorter than eight characters score 0 here even with digits, and both eight-letter keys
    // score 1 whether or not a letter repeats.
    for (const auto &c : casos)
        EXPECT_EQ(FuerzaClaveCopia(QString::fromUtf8(c.clave)), c.fuerza) << c.clave;
}
