// Medidas de los presupuestos y de la previsión sobre la carpeta de demostración de
// 1 000 000 de apuntes: la tabla del año con lo real (clásico y sobres, con todos
// los grupos presupuestados) y la previsión de 24 meses de todas las cuentas de una
// contabilidad (sin gasto variable, con la media de 12 meses y con el presupuesto).
#include <benchmark/benchmark.h>
#include <memory>
#include <QCoreApplication>

#include "CarpetaBench.h"
#include "core/bd/Conexion.h"
#include "core/comun/Reloj.h"
#include "core/datos/ModuloDatos.h"
#include "core/presupuestos/Presupuestos.h"
#include "core/prevision/Prevision.h"

using namespace velquin;

namespace {

constexpr qint64 kApuntes = 1000000;

// Contabilidad con más apuntes; sus grupos quedan presupuestados (los doce meses de
// este año y del anterior), como tras "Estimar con la media".
struct tDatosBench {
    std::unique_ptr<TFormDatos> d;
    qint64 conta = 0;
};

tDatosBench &Datos()
{
    static tDatosBench b;
    if (b.d)
        return b;
    const QString carpeta = bench::CopiaDeTrabajo(kApuntes, QStringLiteral("presupuestos_%1").arg(kApuntes));
    b.d = std::make_unique<TFormDatos>();
    b.d->FijarCarpetaDatos(carpeta);
    b.d->Iniciar();
    tConexion &db = b.d->DbVelquin;
    {
        tUsoConexion uso(db);
        b.conta = db.ValorUnico(QStringLiteral("SELECT pConta FROM BdApuntes GROUP BY pConta ORDER BY count(*) DESC LIMIT 1"))
                      .toLongLong();
    }
    const int anio = Hoy().year();
    tTransaccion t(db);
    tServicioPresupuestos s(*b.d);
    for (int a : {anio - 1, anio})
        s.AplicarPropuesta(b.conta, a, PropuestaMedias(*b.d, b.conta, a, 12, QDate(a, 1, 1)));
    t.Confirmar();
    return b;
}

// Argumento: modo (0 clásico, 1 sobres, que arrastra desde el año anterior).
void BM_PresupuestoAnio(benchmark::State &estado)
{
    tDatosBench &b = Datos();
    {
        tTransaccion t(b.d->DbVelquin);
        tServicioPresupuestos(*b.d).FijarModo(b.conta, tModoPresupuesto(estado.range(0)));
        t.Confirmar();
    }
    for (auto _ : estado) {
        const tPresupuesto p = CalcularPresupuesto(*b.d, b.conta, Hoy().year());
        benchmark::DoNotOptimize(p.Total(false, 0).real);
    }
}

// Argumento: gasto variable (0 ninguno, 1 presupuesto, 4 media de 12 meses).
void BM_PrevisionContabilidad(benchmark::State &estado)
{
    tDatosBench &b = Datos();
    tOpcionesPrevision op;
    op.conta = b.conta;
    op.meses = 24;
    op.variable = tVariablePrevision(estado.range(0));
    qint64 movimientos = 0;
    for (auto _ : estado) {
        const tPrevision p = CalcularPrevision(*b.d, op, Hoy());
        movimientos = p.movimientos.size();
        benchmark::DoNotOptimize(p.minimo);
    }
    estado.counters["movimientos"] = double(movimientos);
}

// Avisos de todas las cuentas al arrancar (3 meses, sin gasto variable).
void BM_AvisosArranque(benchmark::State &estado)
{
    tDatosBench &b = Datos();
    for (auto _ : estado)
        benchmark::DoNotOptimize(AvisosPrevision(*b.d, Hoy(), kMesesPrevision).size());
}

} // namespace

BENCHMARK(BM_PresupuestoAnio)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1)->Iterations(5);
BENCHMARK(BM_PrevisionContabilidad)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1)->Arg(4)->Iterations(5);
BENCHMARK(BM_AvisosArranque)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
