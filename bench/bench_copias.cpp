// Medidas de las copias de seguridad sobre la carpeta de demostración de
// 1 000 000 de apuntes, junto a gzip -9 y gunzip de los mismos ficheros en esta
// máquina (la proporción se muestra en cada medida).
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sys/resource.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include "CarpetaBench.h"
#include "core/copias/TBackupFileReader.h"
#include "core/copias/TBackupFileWriter.h"

using namespace velquin;

namespace {

constexpr qint64 kApuntes = 1000000;

const QStringList kTablas = {
    QStringLiteral("BdContas"),          QStringLiteral("BdCuentas"),     QStringLiteral("BdApuntes"),
    QStringLiteral("BdGrupos"),          QStringLiteral("BdInformes"),    QStringLiteral("BdTiposOperacion"),
    QStringLiteral("BdClases"),          QStringLiteral("BdPeriodicos"),  QStringLiteral("BdPeriodicosDet"),
    QStringLiteral("BdTraspasosPer"),    QStringLiteral("BdTraspasosPerDet"), QStringLiteral("BdTiposPeriodicos"),
    QStringLiteral("BdAgenda"),          QStringLiteral("BdGruposAgenda")};

QString Carpeta()
{
    return QStringLiteral(VELQUIN_CARPETA_BENCH "/datos_%1").arg(kApuntes);
}

QString Trabajo(const QString &nombre)
{
    return QStringLiteral(VELQUIN_CARPETA_BENCH "/copias/") + nombre;
}

void PrepararCarpeta()
{
    static bool hecho = false;
    if (hecho)
        return;
    hecho = true;
    bench::CarpetaDemo(kApuntes);
    QDir(Trabajo(QString())).removeRecursively();
    QDir().mkpath(Trabajo(QString()));
}

QStringList Patrones()
{
    QStringList p;
    for (const QString &t : kTablas)
        p << Carpeta() + QLatin1Char('/') + t + QStringLiteral(".*");
    return p;
}

QStringList Ficheros()
{
    QStringList f;
    for (const QString &t : kTablas)
        f << Carpeta() + QLatin1Char('/') + t + QStringLiteral(".dat");
    return f;
}

qint64 BytesDatos()
{
    qint64 n = 0;
    for (const QString &f : Ficheros())
        n += QFileInfo(f).size();
    return n;
}

// Segundos de una orden con su salida a un fichero.
double Cronometrar(const QString &programa, const QStringList &argumentos, const QString &salida)
{
    QProcess p;
    p.setStandardOutputFile(salida);
    QElapsedTimer t;
    t.start();
    p.start(programa, argumentos);
    p.waitForFinished(-1);
    return double(t.nsecsElapsed()) / 1e9;
}

// Referencias de esta máquina, medidas una vez (la mejor de tres).
double SegundosGzip()
{
    static double s = [] {
        double mejor = 1e9;
        for (int i = 0; i < 3; ++i)
            mejor = std::min(mejor, Cronometrar(QStringLiteral("gzip"), QStringList{QStringLiteral("-9"), QStringLiteral("-c")} + Ficheros(),
                                                Trabajo(QStringLiteral("datos.gz"))));
        return mejor;
    }();
    return s;
}

double SegundosGunzip()
{
    SegundosGzip();
    static double s = [] {
        double mejor = 1e9;
        for (int i = 0; i < 3; ++i)
            mejor = std::min(mejor, Cronometrar(QStringLiteral("gunzip"), {QStringLiteral("-c"), Trabajo(QStringLiteral("datos.gz"))},
                                                Trabajo(QStringLiteral("datos.sin"))));
        return mejor;
    }();
    return s;
}

double MemoriaMiB()
{
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return double(r.ru_maxrss) / 1024.0;
}

// Copia de los catorce ficheros como la hace el programa (zlib 9, lista de ficheros).
// Argumento: hilos (0 = uno por procesador).
void BM_CopiaDemo(benchmark::State &estado)
{
    PrepararCarpeta();
    const double gzip = SegundosGzip();
    const QString archivo = Trabajo(QStringLiteral("copia.bck"));
    double total = 0;
    for (auto _ : estado) {
        TBackupFileWriter b;
        b.Hilos = int(estado.range(0));
        b.SaveFileID = true;
        QElapsedTimer t;
        t.start();
        if (!b.CreateArchive(Patrones(), archivo))
            estado.SkipWithError("la copia falló");
        const double s = double(t.nsecsElapsed()) / 1e9;
        total += s;
        estado.SetIterationTime(s);
    }
    estado.counters["MB_datos"] = double(BytesDatos()) / 1e6;
    estado.counters["MB_archivo"] = double(QFileInfo(archivo).size()) / 1e6;
    estado.counters["MB_gzip"] = double(QFileInfo(Trabajo(QStringLiteral("datos.gz"))).size()) / 1e6;
    estado.counters["s_gzip9"] = gzip;
    estado.counters["veces_gzip9"] = gzip / (total / double(estado.iterations()));
    estado.counters["MiB_memoria_max"] = MemoriaMiB();
}

// Restauración del archivo anterior en una carpeta vacía. Argumento: hilos.
void BM_RecuperarDemo(benchmark::State &estado)
{
    PrepararCarpeta();
    const double gunzip = SegundosGunzip();
    const QString archivo = Trabajo(QStringLiteral("copia.bck"));
    if (!QFile::exists(archivo)) {
        TBackupFileWriter b;
        b.SaveFileID = true;
        b.CreateArchive(Patrones(), archivo);
    }
    double total = 0;
    for (auto _ : estado) {
        const QString destino = Trabajo(QStringLiteral("recuperado"));
        QDir(destino).removeRecursively();
        TBackupFileReader r;
        r.Hilos = int(estado.range(0));
        QElapsedTimer t;
        t.start();
        if (!r.ExtractArchive(archivo, destino))
            estado.SkipWithError("la restauración falló");
        const double s = double(t.nsecsElapsed()) / 1e9;
        total += s;
        estado.SetIterationTime(s);
    }
    estado.counters["s_gunzip"] = gunzip;
    estado.counters["veces_gunzip"] = (total / double(estado.iterations())) / gunzip;
    estado.counters["MiB_memoria_max"] = MemoriaMiB();
}

} // namespace

BENCHMARK(BM_CopiaDemo)->Unit(benchmark::kMillisecond)->UseManualTime()->Arg(0)->Arg(1)->Iterations(3);
BENCHMARK(BM_RecuperarDemo)->Unit(benchmark::kMillisecond)->UseManualTime()->Arg(0)->Arg(1)->Iterations(3);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QDir(Trabajo(QString())).removeRecursively();
    return 0;
}
