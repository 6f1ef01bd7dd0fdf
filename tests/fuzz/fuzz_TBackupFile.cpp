// Lector del archivo de copias ante archivos arbitrarios (libFuzzer): ni caídas,
// ni esperas sin fin, ni ficheros escritos fuera de la carpeta de destino.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>

#include "core/copias/TBackupFileReader.h"

using namespace velquin;

namespace {

QString Base()
{
    static const QString base = [] {
        const QString b = QDir::tempPath() + QStringLiteral("/velquin-fuzz-%1").arg(::getpid());
        QDir(b).removeRecursively();
        QDir().mkpath(b);
        return b;
    }();
    return base;
}

// Todo lo que hay en la carpeta de la prueba debe ser el archivo o estar bajo el destino.
void ComprobarEscrituras(const QString &caso, const QString &destino)
{
    QDirIterator it(caso, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString ruta = it.next();
        if (ruta == caso + QStringLiteral("/archivo.bck") || ruta == caso + QStringLiteral("/a") ||
            ruta == caso + QStringLiteral("/a/b") || ruta == destino || ruta.startsWith(destino + QLatin1Char('/')))
            continue;
        std::fprintf(stderr, "Fichero escrito fuera del destino: %s\n", qPrintable(ruta));
        std::abort();
    }
    // Ni junto a la carpeta de la prueba.
    const QStringList fuera = QDir(Base()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    if (fuera != QStringList{QStringLiteral("caso")}) {
        std::fprintf(stderr, "Fichero escrito fuera del destino: %s\n", qPrintable(fuera.join(QLatin1Char(' '))));
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *datos, size_t tamano)
{
    if (tamano < 1)
        return 0;
    const uint8_t opciones = datos[0];
    const QString caso = Base() + QStringLiteral("/caso");
    const QString destino = caso + QStringLiteral("/a/b/destino");
    QDir(caso).removeRecursively();
    QDir().mkpath(caso + QStringLiteral("/a/b"));
    const QString archivo = caso + QStringLiteral("/archivo.bck");
    {
        QFile f(archivo);
        if (!f.open(QIODevice::WriteOnly))
            std::abort();
        f.write(reinterpret_cast<const char *>(datos + 1), qint64(tamano - 1));
    }

    // Primer byte: 8, dos hilos; 16, comprobar en vez de restaurar; 1, los
    // volúmenes se buscan junto al archivo (sin suceso).
    TBackupFileReader b;
    b.Hilos = (opciones & 8) ? 2 : 1;
    b.OnError = [](TBackupFile &, qint32, const QString &) {};
    if (!(opciones & 1))
        b.OnNeedDisk = [](TBackupFile &, quint16, bool &seguir) { seguir = false; };
    try {
        if (opciones & 16)
            b.CheckArchive(archivo);
        else
            b.ExtractArchive(archivo, destino);
    } catch (...) {
        // Cabecera ilegible o sección desconocida: se informa con una excepción.
    }
    ComprobarEscrituras(caso, destino);
    return 0;
}
