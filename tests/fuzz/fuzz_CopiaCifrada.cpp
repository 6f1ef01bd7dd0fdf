// Lector de copias cifradas ante archivos arbitrarios (libFuzzer): ni caídas, ni
// esperas sin fin, ni memoria sin límite, ni ficheros fuera del destino. Sobre
// copias cifradas de verdad y estropeadas (generar_corpus --cifradas), con su clave.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>

#include "core/comun/Excepcion.h"
#include "core/copias/TBackupFileReader.h"
#include "fuzz/ClaveFuzz.h"

using namespace velquin;

namespace {

QString Base()
{
    static const QString base = [] {
        const QString b = QDir::tempPath() + QStringLiteral("/velquin-fuzz-cifrada-%1").arg(::getpid());
        QDir(b).removeRecursively();
        QDir().mkpath(b);
        return b;
    }();
    return base;
}

// Una sola clave para todo el proceso: recuerda la llave de cada cabecera.
std::shared_ptr<tClaveCopia> Clave()
{
    static const std::shared_ptr<tClaveCopia> c = [] {
        auto k = std::make_shared<tClaveCopia>(fuzz::kClave);
        k->Limites = fuzz::Limites();
        return k;
    }();
    return c;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *datos, size_t tamano)
{
    if (tamano < 1)
        return 0;
    const uint8_t opciones = datos[0];
    const QString caso = Base() + QStringLiteral("/caso");
    const QString destino = caso + QStringLiteral("/destino");
    QDir(caso).removeRecursively();
    QDir().mkpath(caso);
    const QString archivo = caso + QStringLiteral("/archivo.bck");
    const QByteArray bytes(reinterpret_cast<const char *>(datos + 1), qsizetype(tamano - 1));
    {
        QFile f(archivo);
        if (!f.open(QIODevice::WriteOnly))
            std::abort();
        f.write(bytes);
    }

    // Primer byte: 8, dos hilos; 16, comprobar en vez de restaurar.
    TBackupFileReader b;
    b.Hilos = (opciones & 8) ? 2 : 1;
    b.ClaveCifrado = Clave();
    b.OnError = [](TBackupFile &, qint32, const QString &) {};
    b.OnNeedDisk = [](TBackupFile &, quint16, bool &seguir) { seguir = false; };
    try {
        if (opciones & 16)
            b.CheckArchive(archivo);
        else
            b.ExtractArchive(archivo, destino);
    } catch (const ErrorVelquin &) {
        // Cabecera que no vale, clave que no abre, sección desconocida.
    }
    // Nada fuera del destino.
    QDirIterator it(caso, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString ruta = it.next();
        if (ruta == archivo || ruta == destino || ruta.startsWith(destino + QLatin1Char('/')))
            continue;
        std::fprintf(stderr, "Fichero escrito fuera del destino: %s\n", qPrintable(ruta));
        std::abort();
    }
    return 0;
}
