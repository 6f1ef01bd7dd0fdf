// Corpus para el lector del archivo de copias: archivos válidos escritos por el
// programa (un fichero vacío, trozos guardados tal cual y comprimidos, varios
// volúmenes, la lista de ficheros, una sección antigua) y versiones estropeadas
// de cada uno (bytes cambiados, cortes, longitudes extremas, nombres peligrosos).
// Con --cifradas, lo mismo con copias cifradas (clave de fuzz_CopiaCifrada).
#include <cstdio>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "core/copias/TBackupFileWriter.h"
#include "fuzz/ClaveFuzz.h"

using namespace velquin;

namespace {

// Returns an empty array when the file cannot be opened, so to the caller a missing archive looks
// the same as an empty one.
QByteArray Leer(const QString &ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failure to open or a short write ends the whole process with status 2, so the generator never
// goes on after a partly written corpus entry.
void Escribir(const QString &ruta, const QByteArray &datos)
{
    QFile f(ruta);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(datos) != datos.size()) {
        std::fprintf(stderr, "No se puede escribir %s\n", qPrintable(ruta));
        std::exit(2);
    }
}

// Builds the four bytes of v, least significant first. The cast to quint32 keeps the shift well
// defined for negative values. Example: Entero(9) gives 09 00 00 00 and Entero(-3) gives FD FF FF
// FF.
QByteArray Entero(qint32 v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((quint32(v) >> (8 * i)) & 0xff);
    return b;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The flag is recognised only as the second of exactly two arguments. Any other count or extra
    // word leads to the usage message.
    const bool cifradas = argc == 3 && QByteArray(argv[2]) == "--cifradas";
    if (argc != 2 && !cifradas) {
        std::fprintf(stderr, "Uso: generar_corpus CARPETA [--cifradas]\n");
        return 1;
    }
    const QString salida = QString::fromLocal8Bit(argv[1]);
    // The output folder is emptied first so that no entry from an earlier run with a different
    // count survives.
    QDir(salida).removeRecursively();
    QDir().mkpath(salida);
    QTemporaryDir tmp;
    // A fixed seed makes the random input file and every damage below identical on each run, so
    // the same corpus comes out every time.
    QRandomGenerator g(20240305);
    const QString datos = tmp.filePath(QStringLiteral("datos"));
    QDir().mkpath(datos);
    QByteArray aleatorio(20000, '\0');
    for (char &c : aleatorio)
        c = char(g.bounded(256));
    Escribir(datos + QStringLiteral("/vacio.dat"), QByteArray());
    // 1500 repetitions of the 18-byte phrase give 27000 bytes of repetitive text. It sits next to
    // the empty file and the 20000 random bytes.
    Escribir(datos + QStringLiteral("/texto.dat"), QByteArray("Apunte de prueba; ").repeated(1500));
    Escribir(datos + QStringLiteral("/aleatorio.dat"), aleatorio);

    // Archivos válidos, con y sin lista de ficheros, y en volúmenes.
    QList<QByteArray> validos;
    if (cifradas) {
        // Two frame sizes are tried, and only the 4096 archive also stores file IDs.
        for (quint32 trama : {4096u, 65536u}) {
            TBackupFileWriter b;
            b.SaveFileID = trama == 4096;
            b.ClaveCifrado = std::make_shared<tClaveCopia>(fuzz::kClave);
            b.ParametrosCifrado = fuzz::Parametros(trama);
            const QString archivo = tmp.filePath(QStringLiteral("c%1.bck").arg(trama));
            if (!b.CreateArchive({datos + QStringLiteral("/*.dat")}, archivo))
                return 2;
            validos << Leer(archivo);
        }
    }
    // The loop runs zero times for the encrypted corpus. Otherwise variant 0 is a plain archive, 1
    // adds file IDs and 2 sets MaxSize to 40000.
    for (int variante = 0; variante < (cifradas ? 0 : 3); ++variante) {
        TBackupFileWriter b;
        b.SaveFileID = variante == 1;
        b.MaxSize = variante == 2 ? 40000 : 0;
        const QString archivo = tmp.filePath(QStringLiteral("v%1.bck").arg(variante));
        if (!b.CreateArchive({datos + QStringLiteral("/*.dat")}, archivo))
            return 2;
        validos << Leer(archivo);
    }
    // Only the unencrypted corpus gets hand-built entries: one old-format section and four entries
    // whose stored names point outside the extraction folder or hold a control character. Each
    // name length matches the bytes that follow it, for example 9 for "c:\ab.dat".
    if (!cifradas) {
    // Sección antigua: un bloque guardado y uno comprimido con LZRW1-KH.
    const QByteArray guardado = QByteArray(1, char(128)) + "Hola";
    const QByteArray lzrw = QByteArray::fromHex("00180061626300330000047878");
    // The section length covers both blocks plus their two 4-byte length prefixes, hence the +8.
    validos << Entero(0) + Entero(0) + Entero(1) + Entero(9) + "c:\\ab.dat" + Entero(0x58a50000) +
                   QByteArray("ECS\0", 4) + Entero(qint32(guardado.size() + lzrw.size() + 8)) +
                   Entero(qint32(guardado.size())) + guardado + Entero(qint32(lzrw.size())) + lzrw + Entero(0);
    // Nombres que intentan salir de la carpeta.
    for (const QByteArray &nombre : {QByteArray("../../../fuera.dat"), QByteArray("c:\\..\\..\\fuera.dat"),
                                     QByteArray("/tmp/absoluto.dat"), QByteArray("a/\x01b.dat")})
        validos << Entero(0) + Entero(0) + Entero(1) + Entero(qint32(nombre.size())) + nombre + Entero(0) +
                       QByteArray("EC2\0", 4) + Entero(-3) + "abc" + Entero(0) + Entero(0);
    }

    // A single counter numbers valid and damaged entries alike, so file names never collide.
    // Without --cifradas there are 8 archives × 3 option bytes × 5 files = 120 entries. With it
    // there are 2 × 3 × 5 = 30.
    int n = 0;
    for (const QByteArray &v : validos) {
        // Each archive is written behind one leading byte whose value is 0, 1 or 16.
        for (int opciones : {0, 1, 16}) {
            Escribir(salida + QStringLiteral("/valido-%1").arg(n++), QByteArray(1, char(opciones)) + v);
            // Estropeados: bytes cambiados, cortes y enteros extremos en sitios al azar.
            for (int m = 0; m < 4; ++m) {
                // Each damage starts from a fresh copy of the intact archive, so the four kinds
                // are never combined.
                QByteArray e = v;
                switch (m) {
                case 0:
                    // Overwrites up to 8 random positions, and the same position can come up
                    // twice. The empty check avoids asking bounded for a position in an empty
                    // array.
                    for (int k = 0; k < 8 && !e.isEmpty(); ++k)
                        e[g.bounded(int(e.size()))] = char(g.bounded(256));
                    break;
                // The length is drawn from 0 to size inclusive, so the cut can also leave the
                // archive whole.
                case 1: e.truncate(g.bounded(int(e.size()) + 1)); break;
                case 2:
                    // The start is drawn from [0, size-4), so the 4 bytes always fit. With 100
                    // bytes it lands between 0 and 95. 0x7fffffff is the largest qint32.
                    if (e.size() > 8)
                        e.replace(g.bounded(int(e.size()) - 4), 4, Entero(qint32(0x7fffffff)));
                    break;
                case 3:
                    // 0x80000000 read as qint32 is the most negative value.
                    if (e.size() > 8)
                        e.replace(g.bounded(int(e.size()) - 4), 4, Entero(qint32(0x80000000)));
                    break;
                }
                // The damaged copy gets the same leading byte as its valid entry.
                Escribir(salida + QStringLiteral("/estropeado-%1").arg(n++), QByteArray(1, char(opciones)) + e);
            }
        }
    }
    std::printf("%d entradas en %s\n", n, qPrintable(salida));
    return 0;
}
