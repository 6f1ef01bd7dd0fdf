// Archivo de copias: formato byte a byte, varios hilos, volúmenes, secciones
// antiguas, decisión de restaurar, nombres peligrosos y códigos de error.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <QDateTime>
#include <QFileInfo>
#include <QTemporaryDir>

#include "ApoyoArchivos.h"
#include "core/comun/Excepcion.h"
#include "core/copias/TBackupFileReader.h"
#include "core/copias/TBackupFileWriter.h"
#include "support/Respondedor.h"

using namespace velquin;
using namespace velquin::pruebas;

namespace {

// Fecha de modificación fija (segundos pares: el formato guarda de dos en dos).
void FijarFechaFichero(const QString &ruta, const QDateTime &fecha)
{
    // setFileTime works only on an open file, so it is opened read-write first. A failed ASSERT
    // here returns only from this helper, so the calling test carries on and fails later when it
    // compares dates.
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(fecha, QFileDevice::FileModificationTime));
}

// Collects every (code, text) pair that OnError delivers, so a test can count the errors and check
// each one. One instance can be connected to both a writer and a reader, and their errors then
// land in the same list.
struct Errores {
    QList<QPair<qint32, QString>> recibidos;
    void Conectar(TBackupFile &b)
    {
        // The lambda captures this, so the Errores object must outlive every operation run on b;
        // in each test both are declared in the same scope.
        b.OnError = [this](TBackupFile &, qint32 codigo, const QString &texto) { recibidos.append({codigo, texto}); };
    }
};

} // namespace

// Writes four files with fixed dates, archives them with one wildcard, checks the raw layout entry
// by entry, then extracts and compares contents and dates.
TEST(TBackupFile, CadaFicheroSeParteEnTrozosDe16384)
{
    QTemporaryDir tmp;
    const QString carpeta = tmp.filePath(QStringLiteral("Datos"));
    // 42 seconds is even, so the two-second date units keep it exactly and the round trip at the
    // end can compare for equality.
    const QDateTime fecha(QDate(2023, 11, 7), QTime(18, 30, 42));
    const struct {
        const char *nombre;
        QByteArray contenido;
        // Block sizes split at 16384: 40000 bytes give 16384 + 16384 + 7232, and the empty file
        // gives no blocks at all.
        QList<int> trozos;    // tamaños de los trozos que deben salir
        bool talCual;         // el único trozo va sin comprimir
    } casos[] = {
        {"Aleatorio.BIN", BytesAleatorios(16384, 1), {16384}, true},
        {"Ceros.dat", QByteArray(16384, '\0'), {16384}, false},
        {"Cuarenta.dat", TextoComprimible(40000, 2), {16384, 16384, 7232}, false},
        {"Vacio.dat", QByteArray(), {}, false},
    };
    // Sum of raw content sizes, 16384 + 16384 + 40000 + 0 = 72768, which the archive header must
    // report as its total.
    qint64 total = 0;
    for (const auto &c : casos) {
        ASSERT_TRUE(EscribirFichero(carpeta + QLatin1Char('/') + QString::fromLatin1(c.nombre), c.contenido));
        FijarFechaFichero(carpeta + QLatin1Char('/') + QString::fromLatin1(c.nombre), fecha);
        total += c.contenido.size();
    }

    TBackupFileWriter b;
    const QString archivo = tmp.filePath(QStringLiteral("copia.bck"));
    // The "*.*" pattern picks up all four files, including the one with an upper-case extension.
    ASSERT_TRUE(b.CreateArchive({carpeta + QStringLiteral("/*.*")}, archivo));
    EXPECT_EQ(b.FicherosProcesados(), 4);

    const ArchivoLeido a = LeerArchivoCrudo(LeerFichero(archivo));
    ASSERT_TRUE(a.bien);
    EXPECT_EQ(a.titulo, QByteArray());
    EXPECT_EQ(a.total, total);
    EXPECT_EQ(a.ficheros, 4);
    EXPECT_TRUE(a.marcaFinal);
    ASSERT_EQ(a.entradas.size(), 4);
    for (int i = 0; i < 4; ++i) {
        const auto &c = casos[i];
        const EntradaLeida &e = a.entradas[i];
        SCOPED_TRACE(c.nombre);
        // La ruta completa, en minúsculas.
        EXPECT_EQ(QString::fromLatin1(e.nombre), (carpeta + QLatin1Char('/') + QString::fromLatin1(c.nombre)).toLower());
        EXPECT_EQ(e.fecha, TBackupFile::FechaDos(fecha));
        // Built with an explicit length so the trailing NUL stays part of the four-byte signature.
        EXPECT_EQ(e.firma, QByteArray("EC2\0", 4));
        ASSERT_EQ(e.bloques.size(), c.trozos.size());
        QByteArray juntos;
        for (int t = 0; t < e.bloques.size(); ++t) {
            // Trozo yields the bytes a block stands for, whether stored or compressed, so joining
            // them must rebuild the original content.
            const QByteArray trozo = e.bloques[t].Trozo();
            EXPECT_EQ(trozo.size(), c.trozos[t]);
            juntos += trozo;
        }
        EXPECT_EQ(juntos, c.contenido);
        // A negative k marks a block stored as is, with -k as its length. Random bytes do not
        // shrink, so their one block is -16384; compressible blocks have a positive k. The empty
        // file has no block to check.
        if (c.talCual) {
            EXPECT_EQ(e.bloques[0].k, -16384);
        } else if (!e.bloques.isEmpty()) {
            EXPECT_GT(e.bloques[0].k, 0);
        }
    }
    // Entry 1 is the file of zeros: 16384 zero bytes must compress to under 100 bytes.
    EXPECT_LT(a.entradas[1].bloques[0].k, 100); // ceros: un bloque pequeño

    // Y vuelta: mismos contenidos y fechas.
    const QString destino = tmp.filePath(QStringLiteral("Recuperado"));
    TBackupFileReader r;
    ASSERT_TRUE(r.ExtractArchive(archivo, destino));
    EXPECT_EQ(r.FicherosProcesados(), 4);
    for (const auto &c : casos) {
        // Extraction writes names in lower case, as the archive stores them, so "Aleatorio.BIN" is
        // looked up as "aleatorio.bin".
        const QString ruta = destino + QLatin1Char('/') + QString::fromLatin1(c.nombre).toLower();
        EXPECT_EQ(LeerFichero(ruta), c.contenido) << c.nombre;
        EXPECT_TRUE(QFileInfo::exists(ruta));
        EXPECT_EQ(QFileInfo(ruta).lastModified(), fecha) << c.nombre;
    }
}

// Archives the same files with 1, 2 and 4 threads and requires byte-identical output, then
// extracts each archive with the same thread count.
TEST(TBackupFile, VariosHilosEscribenElMismoArchivoQueUno)
{
    QTemporaryDir tmp;
    const QString carpeta = tmp.filePath(QStringLiteral("Datos"));
    // Contenidos mezclados y tamaños que no son múltiplos del trozo.
    ASSERT_TRUE(EscribirFichero(carpeta + QStringLiteral("/a.dat"), TextoComprimible(700001, 3)));
    ASSERT_TRUE(EscribirFichero(carpeta + QStringLiteral("/b.dat"), BytesAleatorios(150000, 4)));
    ASSERT_TRUE(EscribirFichero(carpeta + QStringLiteral("/c.dat"),
                                QByteArray(90000, 'x') + BytesAleatorios(30000, 5) + TextoComprimible(33333, 6)));
    ASSERT_TRUE(EscribirFichero(carpeta + QStringLiteral("/d.dat"), QByteArray()));

    QByteArray primero;
    for (int hilos : {1, 2, 4}) {
        TBackupFileWriter b;
        b.Hilos = hilos;
        // SaveFileID adds a FILE:LIST entry ahead of the files; the first entry is checked for it
        // below.
        b.SaveFileID = true;
        const QString archivo = tmp.filePath(QStringLiteral("copia%1.bck").arg(hilos));
        ASSERT_TRUE(b.CreateArchive({carpeta + QStringLiteral("/*.dat")}, archivo));
        QByteArray datos = LeerFichero(archivo);
        // La lista de ficheros lleva la fecha de su fichero temporal: se iguala antes de comparar.
        const ArchivoLeido a = LeerArchivoCrudo(datos);
        ASSERT_TRUE(a.bien);
        ASSERT_EQ(a.entradas.first().nombre, QByteArray("FILE:LIST"));
        // The 9 matches the length of the name FILE:LIST. These four bytes are zeroed in every
        // run, so the differing date of the temporary list file cannot make the archives differ.
        const int posFecha = 4 + 0 + 8 + 4 + 9;
        datos.replace(posFecha, 4, QByteArray(4, '\0'));
        // The loop runs 1 first, so the single-thread archive is the reference that the 2- and
        // 4-thread runs are compared against.
        if (hilos == 1)
            primero = datos;
        else
            EXPECT_EQ(datos, primero) << hilos << " hilos";

        const QString destino = tmp.filePath(QStringLiteral("Recuperado%1").arg(hilos));
        TBackupFileReader r;
        r.Hilos = hilos;
        ASSERT_TRUE(r.ExtractArchive(archivo, destino));
        for (const QString &n : {QStringLiteral("a.dat"), QStringLiteral("b.dat"), QStringLiteral("c.dat"),
                                 QStringLiteral("d.dat")})
            EXPECT_EQ(LeerFichero(destino + QLatin1Char('/') + n), LeerFichero(carpeta + QLatin1Char('/') + n)) << qPrintable(n);
        // Exactly four files appear: the FILE:LIST entry is never written out as a file.
        EXPECT_EQ(FicherosBajo(destino).size(), 4); // la lista de ficheros no se restaura
    }
}

TEST(TBackupFile, VolumenesEnlazadosYRecuperados)
{
    QTemporaryDir tmp;
    const QString carpeta = tmp.filePath(QStringLiteral("Datos"));
    const QByteArray grande = BytesAleatorios(80000, 7);
    ASSERT_TRUE(EscribirFichero(carpeta + QStringLiteral("/grande.dat"), grande));
    ASSERT_TRUE(EscribirFichero(carpeta + QStringLiteral("/pequeno.dat"), QByteArray("hola")));

    const QString archivo = tmp.filePath(QStringLiteral("copia.bck"));
    TBackupFileWriter b;
    // 80000 random bytes cannot shrink, so a 40000-byte limit spreads the archive over copia.bck,
    // copia.002 and copia.003, and no fourth volume is made.
    b.MaxSize = 40000;
    ASSERT_TRUE(b.CreateArchive({carpeta + QStringLiteral("/*.dat")}, archivo));
    ASSERT_TRUE(QFileInfo::exists(tmp.filePath(QStringLiteral("copia.002"))));
    ASSERT_TRUE(QFileInfo::exists(tmp.filePath(QStringLiteral("copia.003"))));
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath(QStringLiteral("copia.004"))));

    // Primer volumen: cabecera, el fichero cortado y el enlace de 12 caracteres sin fecha.
    const ArchivoLeido v1 = LeerArchivoCrudo(LeerFichero(archivo));
    ASSERT_EQ(v1.entradas.size(), 2);
    EXPECT_TRUE(v1.entradas[1].enlace);
    EXPECT_EQ(v1.entradas[1].nombre, QByteArray("NEXT:DISK002"));
    // Each volume, link entry included, stays within MaxSize.
    EXPECT_LE(LeerFichero(archivo).size(), 40000);
    // Los siguientes empiezan con la sección que continúa el fichero.
    const ArchivoLeido v2 = LeerArchivoCrudo(LeerFichero(tmp.filePath(QStringLiteral("copia.002"))), false);
    EXPECT_EQ(v2.continuacion, QByteArray("EC2\0", 4));
    EXPECT_FALSE(v2.bloquesContinuacion.isEmpty());
    const ArchivoLeido v3 = LeerArchivoCrudo(LeerFichero(tmp.filePath(QStringLiteral("copia.003"))), false);
    ASSERT_TRUE(v3.bien);
    EXPECT_TRUE(v3.marcaFinal);
    ASSERT_EQ(v3.entradas.size(), 1);
    EXPECT_TRUE(v3.entradas[0].nombre.endsWith("pequeno.dat"));

    const QString destino = tmp.filePath(QStringLiteral("Recuperado"));
    TBackupFileReader r;
    QList<int> pedidosLectura;
    // The handler is called once per extra volume, in order (2 then 3); setting seguir to true
    // lets extraction go on.
    r.OnNeedDisk = [&](TBackupFile &, quint16 disco, bool &seguir) {
        pedidosLectura << disco;
        seguir = true;
    };
    ASSERT_TRUE(r.ExtractArchive(archivo, destino));
    EXPECT_EQ(pedidosLectura, (QList<int>{2, 3}));
    EXPECT_EQ(LeerFichero(destino + QStringLiteral("/grande.dat")), grande);
    EXPECT_EQ(LeerFichero(destino + QStringLiteral("/pequeno.dat")), QByteArray("hola"));

    // Sin el disco pedido, la restauración se cancela.
    TBackupFileReader cancelada;
    // Refusing a disk makes ExtractArchive return false, but ErrorCode stays 0: a cancellation is
    // not an error.
    cancelada.OnNeedDisk = [](TBackupFile &, quint16, bool &seguir) { seguir = false; };
    EXPECT_FALSE(cancelada.ExtractArchive(archivo, tmp.filePath(QStringLiteral("Otra"))));
    EXPECT_EQ(cancelada.ErrorCode(), 0);

    // Sin suceso, los volúmenes se buscan junto al primero; si falta uno, es un error con su nombre.
    TBackupFileReader sinSuceso;
    // With no OnNeedDisk handler, the reader opens the volumes named by NombreVolumen next to the
    // first one.
    ASSERT_TRUE(sinSuceso.ExtractArchive(archivo, tmp.filePath(QStringLiteral("Junto"))));
    EXPECT_EQ(LeerFichero(tmp.filePath(QStringLiteral("Junto/grande.dat"))), grande);
    // The same reader is reused after a successful run. With copia.003 gone it fails with code 1,
    // names the missing path in DetalleError and raises OnError exactly once.
    ASSERT_TRUE(QFile::remove(tmp.filePath(QStringLiteral("copia.003"))));
    Errores e;
    e.Conectar(sinSuceso);
    EXPECT_FALSE(sinSuceso.ExtractArchive(archivo, tmp.filePath(QStringLiteral("Falta"))));
    EXPECT_EQ(sinSuceso.ErrorCode(), 1);
    EXPECT_EQ(sinSuceso.DetalleError(), tmp.filePath(QStringLiteral("copia.003")));
    EXPECT_EQ(e.recibidos.size(), 1);

    // Sin límite, un solo volumen sin enlaces.
    TBackupFileWriter unico;
    const QString archivoUnico = tmp.filePath(QStringLiteral("unico.bck"));
    ASSERT_TRUE(unico.CreateArchive({carpeta + QStringLiteral("/*.dat")}, archivoUnico));
    EXPECT_FALSE(LeerFichero(archivoUnico).contains("NEXT:DISK"));
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath(QStringLiteral("unico.002"))));
}

TEST(TBackupFile, SeccionAntiguaLzrw1kh)
{
    // Bloque comprimido: "abc", copia de 6 desde 3 atrás y 20 'x' repetidas.
    const QByteArray comprimido = QByteArray::fromHex("00" "1800") + "abc" + QByteArray::fromHex("0033") +
                                  QByteArray::fromHex("000004") + "x";
    // "abc" plus six bytes copied from three back gives "abcabcabc", followed by twenty 'x'.
    const QByteArray esperado = QByteArray("abcabcabc") + QByteArray(20, 'x');
    QByteArray salida;
    // Returns whether decoding succeeded and leaves the decoded bytes in salida.
    ASSERT_TRUE(DescomprimirLzrw1kh(reinterpret_cast<const unsigned char *>(comprimido.constData()), comprimido.size(),
                                    salida));
    EXPECT_EQ(salida, esperado);
    // Mal formados: copia desde antes del principio, bloque cortado, demasiado grande.
    for (const QByteArray &mal : {QByteArray::fromHex("00" "8000" "0053"), QByteArray::fromHex("00" "8000" "00"),
                                  QByteArray::fromHex("00" "8000" "000fff" "41")}) {
        // Each of the three malformed inputs is decoded with 100 as the last argument, and each
        // must report failure.
        QByteArray s;
        EXPECT_FALSE(DescomprimirLzrw1kh(reinterpret_cast<const unsigned char *>(mal.constData()), mal.size(), s,
                                         100))
            << mal.toHex().constData();
    }

    // Archivo con una sección "ECS": un bloque guardado (128 delante) y el comprimido.
    const QByteArray guardado = QByteArray(1, char(128)) + "Hola, mundo. ";
    ArchivoAMano a;
    // A Windows-style path; only its file name survives, so the result lands at Datos/viejo.dat.
    a.Nombre("c:\\programa\\datos\\viejo.dat").Bytes(QByteArray("ECS\0", 4));
    // Section length counts both blocks and their four-byte size prefixes: 14 + 4 + 12 + 4 = 34,
    // where 14 is the marker byte plus 13 text bytes and 12 is the compressed block.
    a.Entero(qint32(guardado.size() + 4 + comprimido.size() + 4));
    a.Entero(qint32(guardado.size())).Bytes(guardado);
    a.Entero(qint32(comprimido.size())).Bytes(comprimido);
    a.Fin();
    QTemporaryDir tmp;
    const QString archivo = tmp.filePath(QStringLiteral("viejo.bck"));
    ASSERT_TRUE(EscribirFichero(archivo, a.Datos()));
    TBackupFileReader r;
    ASSERT_TRUE(r.ExtractArchive(archivo, tmp.filePath(QStringLiteral("Datos"))));
    // The stored block comes out without its leading marker byte, followed by the decoded block,
    // in archive order.
    EXPECT_EQ(LeerFichero(tmp.filePath(QStringLiteral("Datos/viejo.dat"))), QByteArray("Hola, mundo. ") + esperado);
}

TEST(TBackupFile, DecisionDeRestaurar)
{
    QTemporaryDir tmp;
    const QDateTime fechaArchivo(QDate(2024, 5, 10), QTime(12, 0));
    const QString origen = tmp.filePath(QStringLiteral("origen/f.dat"));
    ASSERT_TRUE(EscribirFichero(origen, QByteArray("nuevo")));
    FijarFechaFichero(origen, fechaArchivo);
    const QString archivo = tmp.filePath(QStringLiteral("copia.bck"));
    // A plain file path works as a specification without any wildcard.
    ASSERT_TRUE(TBackupFileWriter().CreateArchive({origen}, archivo));

    // Todo se restaura (también sobre uno más nuevo) salvo que el suceso diga que no.
    const struct {
        bool existe;
        bool decision;
        QByteArray queda;
    } casos[] = {
        {false, true, "nuevo"},
        {true, true, "nuevo"},
        {true, false, "antiguo"},
        {false, false, ""},
    };
    int n = 0;
    for (const auto &c : casos) {
        SCOPED_TRACE(n);
        const QString carpeta = tmp.filePath(QStringLiteral("d%1").arg(n++));
        const QString destino = carpeta + QStringLiteral("/f.dat");
        QDir().mkpath(carpeta);
        if (c.existe) {
            ASSERT_TRUE(EscribirFichero(destino, QByteArray("antiguo")));
            // The existing file is a day newer than the archived one, yet it is still overwritten
            // whenever the handler allows it.
            FijarFechaFichero(destino, fechaArchivo.addDays(1));
        }
        TBackupFileReader r;
        qint32 faVisto = 0;
        bool preparado = false;
        // The handler receives the full destination path and the packed date, with restaurar
        // already true; preparado records that default before the case's decision overrides it.
        r.OnRestoreFile = [&](TBackupFile &, QString &fichero, qint32 fa, bool &restaurar) {
            EXPECT_EQ(fichero, destino);
            faVisto = fa;
            preparado = restaurar;
            restaurar = c.decision;
        };
        ASSERT_TRUE(r.ExtractArchive(archivo, carpeta));
        EXPECT_TRUE(preparado);
        EXPECT_EQ(faVisto, TBackupFile::FechaDos(fechaArchivo));
        EXPECT_EQ(LeerFichero(destino), c.queda);
        // Only restored files count as processed, so a refusal leaves the count at 0.
        EXPECT_EQ(r.FicherosProcesados(), c.decision ? 1 : 0);
    }

    // El suceso puede cambiar el destino (dentro de la carpeta).
    TBackupFileReader r;
    // Changing fichero redirects the write; here it goes to F.DAT in the same folder, inside the
    // destination.
    r.OnRestoreFile = [&](TBackupFile &, QString &fichero, qint32, bool &) {
        fichero = QFileInfo(fichero).absolutePath() + QStringLiteral("/F.DAT");
    };
    ASSERT_TRUE(r.ExtractArchive(archivo, tmp.filePath(QStringLiteral("cambio"))));
    EXPECT_EQ(LeerFichero(tmp.filePath(QStringLiteral("cambio/F.DAT"))), QByteArray("nuevo"));
}

// Feeds hand-made archives with risky stored names and checks that only the bare file name lands
// inside the destination, or that nothing is written.
TEST(TBackupFile, SoloSeEscribeDentroDelDestino)
{
    const struct {
        QByteArray nombre;
        // An empty string means the name must be rejected. Drive letters and absolute paths are
        // reduced to their last component. Names with "..", control bytes 0x01 or 0x7f, a trailing
        // separator, a final "." or a bare root are refused.
        const char *queda; // vacío: rechazado
    } casos[] = {
        {"c:\\otra\\carpeta\\bueno.dat", "bueno.dat"},
        {"/home/ana/datos/bdapuntes.dat", "bdapuntes.dat"},
        {"../fuera.dat", ""},
        {"c:\\datos\\..\\..\\fuera.dat", ""},
        {"c:\\..\\fuera.dat", ""},
        {"datos/mal\x01.dat", ""},
        {"datos/mal\x7f.dat", ""},
        {"c:\\datos\\", ""},
        {"c:\\datos\\.", ""},
        {"c:\\", ""},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nombre.constData());
        QTemporaryDir tmp;
        ArchivoAMano a;
        a.Nombre(c.nombre).Ec2({QByteArray("contenido")}).Fin();
        const QString archivo = tmp.filePath(QStringLiteral("copia.bck"));
        ASSERT_TRUE(EscribirFichero(archivo, a.Datos()));
        TBackupFileReader r;
        Errores e;
        e.Conectar(r);
        const QString destino = tmp.filePath(QStringLiteral("destino/interior"));
        const bool bien = r.ExtractArchive(archivo, destino);
        // Tests whether the expected name is non-empty, that is, whether the entry should have
        // been accepted.
        if (*c.queda) {
            EXPECT_TRUE(bien);
            // The temporary folder must hold exactly the archive and the one restored file, at the
            // nested destination.
            EXPECT_EQ(FicherosBajo(tmp.path()),
                      (QStringList{QStringLiteral("copia.bck"), QStringLiteral("destino/interior/") + QString::fromLatin1(c.queda)}));
        } else {
            EXPECT_FALSE(bien);
            EXPECT_EQ(r.ErrorCode(), 1);
            EXPECT_TRUE(r.DetalleError().contains(QStringLiteral("no es válido"))) << qPrintable(r.DetalleError());
            ASSERT_EQ(e.recibidos.size(), 1);
            EXPECT_EQ(e.recibidos[0].first, 1);
            // After a rejection no file besides the archive may exist anywhere under the temporary
            // folder.
            EXPECT_EQ(FicherosBajo(tmp.path()), QStringList{QStringLiteral("copia.bck")});
        }
    }
}

TEST(TBackupFile, EspecificacionesListaDeFicherosYElPropioArchivo)
{
    QTemporaryDir tmp;
    const QString carpeta = tmp.filePath(QStringLiteral("Datos"));
    ASSERT_TRUE(EscribirFichero(carpeta + QStringLiteral("/a.dat"), QByteArray("aaa")));
    ASSERT_TRUE(EscribirFichero(carpeta + QStringLiteral("/B.txt"), QByteArray("bb")));
    ASSERT_TRUE(EscribirFichero(carpeta + QStringLiteral("/sub/c.dat"), QByteArray("c")));
    ASSERT_TRUE(EscribirFichero(carpeta + QStringLiteral("/sub/otra/d"), QByteArray("dddd")));
    // The archive is written inside the source folder over an older file; the expected names below
    // leave it out, so the archive never includes itself.
    const QString archivo = carpeta + QStringLiteral("/Copia.bck");
    ASSERT_TRUE(EscribirFichero(archivo, QByteArray("archivo anterior")));

    TBackupFileWriter b;
    b.SaveFileID = true;
    // La marca " /s" en cualquier caja; la especificación repetida no duplica nada.
    ASSERT_TRUE(b.CreateArchive({carpeta + QStringLiteral("/*.* /S"), carpeta + QStringLiteral("/*.dat")}, archivo));
    const ArchivoLeido a = LeerArchivoCrudo(LeerFichero(archivo));
    ASSERT_TRUE(a.bien);
    QStringList nombres;
    for (const EntradaLeida &e : a.entradas)
        nombres << QString::fromLatin1(e.nombre);
    const QString base = carpeta.toLower();
    // FILE:LIST comes first, then the files in lower case, sorted by path.
    EXPECT_EQ(nombres, (QStringList{QStringLiteral("FILE:LIST"), base + QStringLiteral("/a.dat"),
                                    base + QStringLiteral("/b.txt"), base + QStringLiteral("/sub/c.dat"),
                                    base + QStringLiteral("/sub/otra/d")}));
    // The file count is 4: the list entry is not counted as a file.
    EXPECT_EQ(a.ficheros, 4);
    // Lista: ruta, tabulador, fecha = tamaño, CR LF; su longitud cuenta en el total.
    QByteArray lista;
    for (const BloqueLeido &bl : a.entradas[0].bloques)
        lista += bl.Trozo();
    // Each line of the list is the lower-case path, a tab, the packed date, "=", the size and CR
    // LF; here the size of a.dat is 3.
    const QByteArray lineaA = base.toLatin1() + "/a.dat\t" +
                              QByteArray::number(TBackupFile::FechaDos(QFileInfo(carpeta + QStringLiteral("/a.dat")).lastModified())) +
                              "=3\r\n";
    EXPECT_TRUE(lista.startsWith(lineaA)) << lista.constData();
    EXPECT_EQ(lista.count("\r\n"), 4);
    // Total is the file bytes 3 + 2 + 1 + 4 = 10 plus the length of the list itself.
    EXPECT_EQ(a.total, 3 + 2 + 1 + 4 + lista.size());
}

TEST(TBackupFile, CancelacionYFechas)
{
    QTemporaryDir tmp;
    const QString carpeta = tmp.filePath(QStringLiteral("Datos"));
    const QByteArray contenido = TextoComprimible(100000, 9);
    ASSERT_TRUE(EscribirFichero(carpeta + QStringLiteral("/a.dat"), contenido));

    // Progreso: 0 al empezar, el fichero en curso, 100 al acabar; cancelar deja el archivo a medias.
    TBackupFileWriter c;
    QList<int> porcentajes;
    // Progress reports 0 first, then the file being processed. On the third report with a file
    // name, seguir is set to false; a final 100 still arrives, giving four reports.
    c.OnProgress = [&](TBackupFile &, const QString &fichero, int porcentaje, bool &seguir) {
        porcentajes << porcentaje;
        if (!fichero.isEmpty() && porcentajes.size() == 3)
            seguir = false;
    };
    const QString archivo = tmp.filePath(QStringLiteral("cancelada.bck"));
    EXPECT_FALSE(c.CreateArchive({carpeta + QStringLiteral("/*.dat")}, archivo));
    EXPECT_EQ(porcentajes.first(), 0);
    EXPECT_EQ(porcentajes.last(), 100);
    EXPECT_EQ(porcentajes.size(), 4);
    const ArchivoLeido a = LeerArchivoCrudo(LeerFichero(archivo));
    EXPECT_FALSE(a.marcaFinal);
    // 100000 bytes would need 7 blocks (6 × 16384 + 1696); cancelling leaves only 2 of them and no
    // end mark. value(0) keeps this check from crashing if no entry was written.
    EXPECT_EQ(a.entradas.value(0).bloques.size(), 2);

    // Fechas empaquetadas: segundos de dos en dos, años de 1980 a 2107.
    const struct {
        QDateTime fecha;
        qint32 empaquetada;
    } fechas[] = {
        {QDateTime(QDate(1980, 1, 1), QTime(0, 0)), 0x00210000},
        {QDateTime(QDate(2024, 3, 5), QTime(10, 31, 58)), qint32((44u << 25) | (3u << 21) | (5u << 16) | (10u << 11) | (31u << 5) | 29u)},
        {QDateTime(QDate(1975, 6, 1), QTime(8, 0)), 0x00210000},
    };
    for (const auto &f : fechas) {
        EXPECT_EQ(TBackupFile::FechaDos(f.fecha), f.empaquetada) << qPrintable(f.fecha.toString());
        // The round trip is checked only from 1980 on, because a clamped date cannot come back
        // unchanged.
        if (f.fecha.date().year() >= 1980) {
            EXPECT_EQ(TBackupFile::DesdeFechaDos(f.empaquetada), f.fecha);
        }
    }
    // The extension is replaced by a three-digit volume number, and a dot in a folder name is left
    // alone. A name with no extension gets the number appended (12 becomes ".012").
    EXPECT_EQ(TBackupFile::NombreVolumen(QStringLiteral("/a.b/copia.bck"), 2), QStringLiteral("/a.b/copia.002"));
    EXPECT_EQ(TBackupFile::NombreVolumen(QStringLiteral("/a.b/copia"), 12), QStringLiteral("/a.b/copia.012"));
}

TEST(TBackupFile, CodigosDeError)
{
    QTemporaryDir tmp;
    const QString carpeta = tmp.filePath(QStringLiteral("Datos"));
    ASSERT_TRUE(EscribirFichero(carpeta + QStringLiteral("/a.dat"), TextoComprimible(50000, 10)));
    const QString bueno = tmp.filePath(QStringLiteral("bueno.bck"));
    ASSERT_TRUE(TBackupFileWriter().CreateArchive({carpeta + QStringLiteral("/*.dat")}, bueno));

    // 6: un bloque comprimido dañado.
    QByteArray danado = LeerFichero(bueno);
    const ArchivoLeido a = LeerArchivoCrudo(danado);
    // The first block must be compressed (k > 0), so flipping two of its bytes is caught while
    // decoding and reported as code 6.
    ASSERT_GT(a.entradas[0].bloques[0].k, 0);
    const int posBloque = danado.indexOf(a.entradas[0].bloques[0].datos);
    danado[posBloque + 10] = char(danado[posBloque + 10] ^ 0x55);
    danado[posBloque + 11] = char(danado[posBloque + 11] ^ 0x55);
    const QString archivoDanado = tmp.filePath(QStringLiteral("danado.bck"));
    ASSERT_TRUE(EscribirFichero(archivoDanado, danado));

    // 1: el fichero que se va a restaurar no se puede crear (hay una carpeta con su nombre).
    const QString destinoOcupado = tmp.filePath(QStringLiteral("ocupado"));
    // A folder named a.dat occupies the path, so the restored file cannot be created there.
    QDir().mkpath(destinoOcupado + QStringLiteral("/a.dat"));

    const struct {
        const char *caso;
        std::function<bool(TBackupFileWriter &, TBackupFileReader &)> operacion;
        qint32 codigo;
        const char *texto;
    } casos[] = {
        {"no se puede leer un fichero",
         [&](TBackupFileWriter &b, TBackupFileReader &) {
             // Returning -1 from AbrirEntrada makes every input file unreadable.
             b.AbrirEntrada = [](const QString &) { return -1; };
             return b.CreateArchive({carpeta + QStringLiteral("/*.dat")}, tmp.filePath(QStringLiteral("x.bck")));
         },
         1, "No se puede leer el fichero"},
        {"no se puede crear el fichero restaurado",
         [&](TBackupFileWriter &, TBackupFileReader &r) { return r.ExtractArchive(bueno, destinoOcupado); }, 1,
         "No se puede leer el fichero"},
        {"no se puede crear el archivo",
         [&](TBackupFileWriter &b, TBackupFileReader &) {
             // The parent folders do not exist, so the archive cannot be created, giving code 4.
             return b.CreateArchive({carpeta + QStringLiteral("/*.dat")}, tmp.filePath(QStringLiteral("no/hay/x.bck")));
         },
         4, "No se puede escribir en el archivo"},
        {"bloque dañado",
         [&](TBackupFileWriter &, TBackupFileReader &r) {
             return r.ExtractArchive(archivoDanado, tmp.filePath(QStringLiteral("d6")));
         },
         6, "Error de compresión"},
        {"sin carpeta temporal para la lista",
         [&](TBackupFileWriter &b, TBackupFileReader &) {
             // Ningún fichero puede crecer: la lista no llega al fichero temporal.
             const LimiteTamanoFicheros nada(0);
             // SaveFileID makes the writer build the file list in a temporary file, which the
             // limit above prevents, giving code 7.
             b.SaveFileID = true;
             return b.CreateArchive({carpeta + QStringLiteral("/*.dat")}, tmp.filePath(QStringLiteral("y.bck")));
         },
         7, "No se puede crear un fichero temporal para salvar las IDs de los ficheros"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        TBackupFileWriter w;
        TBackupFileReader l;
        Errores e;
        // Both objects report into one list, so the count also checks that the unused object
        // raised nothing.
        e.Conectar(w);
        e.Conectar(l);
        EXPECT_FALSE(c.operacion(w, l));
        // Neither object may be left busy after a failed operation.
        EXPECT_FALSE(w.Busy());
        EXPECT_FALSE(l.Busy());
        ASSERT_EQ(e.recibidos.size(), 1);
        EXPECT_EQ(e.recibidos[0].first, c.codigo);
        EXPECT_EQ(e.recibidos[0].second, QString::fromUtf8(c.texto));
        // Sin manejador, el error sale en una caja con Aceptar.
        TBackupFileWriter wSinManejador;
        TBackupFileReader lSinManejador;
        Respondedor r;
        r.Responder();
        // Fresh objects with no OnError handler run the same failure, so the error must surface as
        // a dialog instead.
        EXPECT_FALSE(c.operacion(wSinManejador, lSinManejador));
        EXPECT_EQ(r.Ultimo().texto, QString::fromUtf8(c.texto));
        EXPECT_EQ(r.Ultimo().tipo, int(AvisoError));
        EXPECT_TRUE(r.Completo()) << qPrintable(r.Informe());
    }

    // Un archivo que no existe: false sin ningún suceso.
    TBackupFileReader b;
    int sucesos = 0;
    b.OnError = [&](TBackupFile &, qint32, const QString &) { ++sucesos; };
    b.OnProgress = [&](TBackupFile &, const QString &, int, bool &) { ++sucesos; };
    EXPECT_FALSE(b.ExtractArchive(tmp.filePath(QStringLiteral("no-existe.bck")), tmp.filePath(QStringLiteral("z"))));
    EXPECT_EQ(sucesos, 0);

    // Cabecera ilegible y firma desconocida en un fichero que se salta: excepciones.
    const QString corto = tmp.filePath(QStringLiteral("corto.bck"));
    // Two bytes are too short for a header. This raises ErrorVelquin instead of returning false,
    // and the reader must not stay busy afterwards.
    ASSERT_TRUE(EscribirFichero(corto, QByteArray("\x05\x00", 2)));
    try {
        b.ExtractArchive(corto, tmp.filePath(QStringLiteral("z")));
        ADD_FAILURE() << "sin excepción";
    } catch (const ErrorVelquin &e) {
        EXPECT_EQ(e.Mensaje(), QStringLiteral("No se puede leer del archivo"));
    }
    EXPECT_FALSE(b.Busy());
    ArchivoAMano raro;
    // An entry with the unknown signature "XYZ\0" and a section length of 0.
    raro.Nombre("c:\\a.dat").Bytes(QByteArray("XYZ\0", 4)).Entero(0).Fin();
    const QString archivoRaro = tmp.filePath(QStringLiteral("raro.bck"));
    ASSERT_TRUE(EscribirFichero(archivoRaro, raro.Datos()));
    TBackupFileReader saltar;
    // Skipping the entry still has to get past its section, and an unknown signature there throws
    // "Tipo de archivo no válido".
    saltar.OnRestoreFile = [](TBackupFile &, QString &, qint32, bool &restaurar) { restaurar = false; };
    try {
        saltar.ExtractArchive(archivoRaro, tmp.filePath(QStringLiteral("z")));
        ADD_FAILURE() << "sin excepción";
    } catch (const ErrorVelquin &e) {
        EXPECT_EQ(e.Mensaje(), QStringLiteral("Tipo de archivo no válido"));
    }
    // Si se restaura, la misma firma es el error 1.
    TBackupFileReader restaurar;
    Errores e;
    e.Conectar(restaurar);
    // Restoring the same entry turns the unknown signature into a returned false with code 1, not
    // an exception.
    EXPECT_FALSE(restaurar.ExtractArchive(archivoRaro, tmp.filePath(QStringLiteral("z"))));
    EXPECT_EQ(restaurar.ErrorCode(), 1);
}

TEST(TBackupFile, CopiaIncrementalConElAtributoDeArchivo)
{
    QTemporaryDir tmp;
    const QString carpeta = tmp.filePath(QStringLiteral("Datos"));
    ASSERT_TRUE(EscribirFichero(carpeta + QStringLiteral("/a.dat"), QByteArray("uno")));
    ASSERT_TRUE(EscribirFichero(carpeta + QStringLiteral("/b.dat"), QByteArray("dos")));
    // a.dat gets a user extended attribute; if the file system refuses it, the test is skipped.
    if (::setxattr(QFile::encodeName(carpeta + QStringLiteral("/a.dat")).constData(), "user.prueba", "1", 1, 0) != 0)
        GTEST_SKIP() << "el sistema de ficheros no admite atributos extendidos";

    const auto nombres = [&](const QString &archivo) {
        QStringList r;
        for (const EntradaLeida &e : LeerArchivoCrudo(LeerFichero(archivo)).entradas)
            r << QFileInfo(QString::fromLatin1(e.nombre)).fileName();
        return r;
    };
    TBackupFileWriter b;
    // Choosing incremental mode also switches on SetArchiveFlag, which the next line checks.
    b.SetBackupMode(bmIncremental);
    EXPECT_TRUE(b.SetArchiveFlag);
    ASSERT_TRUE(b.CreateArchive({carpeta + QStringLiteral("/*.dat")}, tmp.filePath(QStringLiteral("1.bck"))));
    EXPECT_EQ(nombres(tmp.filePath(QStringLiteral("1.bck"))), (QStringList{QStringLiteral("a.dat"), QStringLiteral("b.dat")}));
    // After the first incremental archive, a.dat no longer reports the archive attribute.
    EXPECT_FALSE(TieneAtributoArchivo(carpeta + QStringLiteral("/a.dat")));
    // Solo lo que cambió desde la copia anterior.
    ASSERT_TRUE(EscribirFichero(carpeta + QStringLiteral("/b.dat"), QByteArray("dos cambiado")));
    // Only b.dat was rewritten, so the second incremental archive holds just b.dat.
    ASSERT_TRUE(b.CreateArchive({carpeta + QStringLiteral("/*.dat")}, tmp.filePath(QStringLiteral("2.bck"))));
    EXPECT_EQ(nombres(tmp.filePath(QStringLiteral("2.bck"))), QStringList{QStringLiteral("b.dat")});
    // En modo completo se archiva todo.
    TBackupFileWriter completo;
    // A new writer left in its default mode archives both files whatever their attributes.
    ASSERT_TRUE(completo.CreateArchive({carpeta + QStringLiteral("/*.dat")}, tmp.filePath(QStringLiteral("3.bck"))));
    EXPECT_EQ(nombres(tmp.filePath(QStringLiteral("3.bck"))).size(), 2);
}
