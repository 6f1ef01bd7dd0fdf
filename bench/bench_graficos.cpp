// Medidas del cálculo de los gráficos sobre la carpeta de demostración de
// 1 000 000 de apuntes: un cambio de año, de filtro o de moneda vuelve a
// calcular el gráfico con una consulta agrupada.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "CarpetaBench.h"
#include "core/comun/Reloj.h"
#include "core/datos/ModuloDatos.h"
#include "core/graficos/CalculoGraficos.h"

using namespace velquin;

namespace {

constexpr qint64 kApuntes = 1000000;

TFormDatos &Datos()
{
    static std::unique_ptr<TFormDatos> d;
    if (d)
        return *d;
    const QString carpeta = bench::CopiaDeTrabajo(kApuntes, QStringLiteral("graficos_%1").arg(kApuntes));
    d = std::make_unique<TFormDatos>();
    d->FijarCarpetaDatos(carpeta);
    d->Iniciar();
    return *d;
}

// Filtros de la ventana: 0 ninguno, 1 traspasos ocultos, 2 contabilidad, 3 cuenta, 4 clase y grupo.
tFiltroApuntes Filtro(int caso, TFormDatos &d)
{
    tFiltroApuntes f;
    switch (caso) {
    case 1: f.ocultarTraspasos = true; break;
    case 2: f.conta = 1; break;
    case 3: f.cuenta = 4; break;
    case 4:
        f.clase = 2;
        f.grupo = 6;
        f.ocultarTraspasos = true;
        break;
    default: break;
    }
    (void)d;
    return f;
}

// Gráfico por meses de un año (el de hace tres años), con cada filtro.
void BM_GraficoMeses(benchmark::State &estado)
{
    TFormDatos &d = Datos();
    const tFiltroApuntes f = Filtro(int(estado.range(0)), d);
    const tMonedaGrafico moneda{estado.range(1) != 0, 166.386};
    for (auto _ : estado)
        benchmark::DoNotOptimize(CalcularGraficoMeses(d, f, Hoy().year() - 3, moneda).totalIngresos);
}

// Gráfico de totales (1 contabilidades ... 4 grupos) sobre todos los apuntes o un año.
void BM_GraficoTotales(benchmark::State &estado)
{
    TFormDatos &d = Datos();
    const auto tipo = tTipoGrafico(estado.range(0));
    tFiltroApuntes f = Filtro(int(estado.range(1)), d);
    if (estado.range(2)) {
        f.fechaInicio = QDate(Hoy().year() - 3, 1, 1);
        f.fechaFin = QDate(Hoy().year() - 3, 12, 31);
    }
    for (auto _ : estado) {
        const auto categorias = CategoriasGrafico(d, tipo, f);
        benchmark::DoNotOptimize(CalcularGraficoTotales(d, tipo, f, categorias, {}).totalGastos);
    }
}

} // namespace

// Argumentos: filtro, moneda alternativa.
BENCHMARK(BM_GraficoMeses)->Unit(benchmark::kMillisecond)->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}})->Iterations(5);
// Argumentos: catálogo, filtro, un año.
BENCHMARK(BM_GraficoTotales)
    ->Unit(benchmark::kMillisecond)
    ->ArgsProduct({{1, 2, 3, 4}, {0, 1, 3}, {0, 1}})
    ->Iterations(3);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
