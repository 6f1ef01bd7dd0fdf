// Medidas de las copias de seguridad sobre la carpeta de demostración de
// 1 000 000 de apuntes, junto a gzip -9 y gunzip de los mismos ficheros en esta
// máquina (la proporción se muestra en cada medida). Las copias cifradas se miden
// frente a las mismas sin cifrar (veces_sin_cifrar), con la derivación de la clave
// (Argon2id, 64 MiB) incluida, salvo al recuperar con cifrada=2 (la llave ya
// derivada al comprobar la clave); s_derivacion dice cuánto cuesta derivarla.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <sys/resource.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include "CarpetaBench.h"
#include "core/copias/CifradoCopia.h"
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

const QString kClave = QStringLiteral("Medida de la copia cifrada");

// Media de la copia y de la restauración sin cifrar por número de hilos (las
// medidas cifradas se comparan con ellas).
std::map<qint64, double> &MediaSinCifrar(bool copia)
{
    static std::map<qint64, double> copias, restauraciones;
    return copia ? copias : restauraciones;
}

// Segundos de una derivación de la llave con los parámetros de las copias.
double SegundosDerivacion()
{
    static double s = [] {
        tClaveCopia clave(kClave);
        const tCabeceraCifrada c = NuevaCabeceraCifrada(tParametrosCifrado());
        QElapsedTimer t;
        t.start();
        clave.Llave(c);
        return double(t.nsecsElapsed()) / 1e9;
    }();
    return s;
}

void EscribirCopia(const QString &archivo, int hilos, bool cifrada)
{
    TBackupFileWriter b;
    b.Hilos = hilos;
    b.SaveFileID = true;
    if (cifrada)
        b.ClaveCifrado = std::make_shared<tClaveCopia>(kClave);
    b.CreateArchive(Patrones(), archivo);
}

// Copia de los catorce ficheros como la hace el programa (zlib 9, lista de ficheros).
// Argumentos: hilos (0 = uno por procesador) y cifrada (0 o 1).
void BM_CopiaDemo(benchmark::State &estado)
{
    PrepararCarpeta();
    const double gzip = SegundosGzip();
    const bool cifrada = estado.range(1) != 0;
    const QString archivo = Trabajo(cifrada ? QStringLiteral("copia-cifrada.bck") : QStringLiteral("copia.bck"));
    double total = 0;
    for (auto _ : estado) {
        TBackupFileWriter b;
        b.Hilos = int(estado.range(0));
        b.SaveFileID = true;
        // La clave se deriva dentro de lo medido, como en la ventana.
        if (cifrada)
            b.ClaveCifrado = std::make_shared<tClaveCopia>(kClave);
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
    const double media = total / double(estado.iterations());
    if (!cifrada)
        MediaSinCifrar(true)[estado.range(0)] = media;
    else if (MediaSinCifrar(true).count(estado.range(0))) {
        estado.counters["veces_sin_cifrar"] = media / MediaSinCifrar(true)[estado.range(0)];
        estado.counters["s_derivacion"] = SegundosDerivacion();
    }
}

// Restauración del archivo anterior en una carpeta vacía. Argumentos: hilos y cifrada
// (0 no; 1 sí, con la derivación de la llave; 2 sí, con la llave ya derivada).
void BM_RecuperarDemo(benchmark::State &estado)
{
    PrepararCarpeta();
    const double gunzip = SegundosGunzip();
    const bool cifrada = estado.range(1) != 0;
    const QString archivo = Trabajo(cifrada ? QStringLiteral("copia-cifrada.bck") : QStringLiteral("copia.bck"));
    if (!QFile::exists(archivo))
        EscribirCopia(archivo, 0, cifrada);
    // 2: la llave ya derivada al comprobar la clave, como hace la ventana antes de recuperar.
    std::shared_ptr<tClaveCopia> derivada;
    if (estado.range(1) == 2) {
        derivada = std::make_shared<tClaveCopia>(kClave);
        ProbarClaveCopia(archivo, *derivada);
    }
    double total = 0;
    for (auto _ : estado) {
        const QString destino = Trabajo(QStringLiteral("recuperado"));
        QDir(destino).removeRecursively();
        TBackupFileReader r;
        r.Hilos = int(estado.range(0));
        if (cifrada)
            r.ClaveCifrado = derivada ? derivada : std::make_shared<tClaveCopia>(kClave);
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
    const double media = total / double(estado.iterations());
    if (!cifrada)
        MediaSinCifrar(false)[estado.range(0)] = media;
    else if (MediaSinCifrar(false).count(estado.range(0))) {
        estado.counters["veces_sin_cifrar"] = media / MediaSinCifrar(false)[estado.range(0)];
        estado.counters["s_derivacion"] = SegundosDerivacion();
    }
}

} // namespace

BENCHMARK(BM_CopiaDemo)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->ArgNames({"hilos", "cifrada"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Iterations(3);
BENCHMARK(BM_RecuperarDemo)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->ArgNames({"hilos", "cifrada"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({0, 2})
    ->Iterations(3);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QDir(Trabajo(QString())).removeRecursively();
    return 0;
}
