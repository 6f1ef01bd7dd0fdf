// Medidas de las operaciones periódicas: generación de un calendario de 100 000
// fechas dentro de una transacción, con la confirmación (objetivo: menos de 0,5 s).
#include <benchmark/benchmark.h>
#include <memory>
#include <QCoreApplication>
#include <QTemporaryDir>

#include "core/comun/Reloj.h"
#include "core/bd/CrearBaseDatos.h"
#include "core/datos/ModuloDatos.h"
#include "core/periodicos/Periodicos.h"

using namespace velquin;

namespace {

constexpr qint64 kFilas = 100000;

// Calendario diario de 100 000 fechas o mensual de 100 000 fechas (el paso de mes es
// el más caro de la regla), sobre una carpeta de datos nueva.
void BM_GenerarCalendario(benchmark::State &estado)
{
    QTemporaryDir tmp(QStringLiteral(VELQUIN_CARPETA_BENCH "/periodicos-XXXXXX"));
    const QString carpeta = tmp.filePath(QStringLiteral("Datos"));
    CrearCarpetaDatosNueva(carpeta);
    auto d = std::make_unique<TFormDatos>();
    d->FijarCarpetaDatos(carpeta);
    d->Iniciar();
    tServicioPeriodicos s(*d, tClasePeriodica::Apuntes);
    const qint64 tipo = estado.range(0) == 0 ? PeriodoDias : PeriodoMeses;
    const QDate inicio(1000, 1, 1);
    const QDate fin = tipo == PeriodoDias ? inicio.addDays(kFilas - 1) : inicio.addMonths(kFilas - 1);
    for (auto _ : estado) {
        tTransaccion t(d->DbVelquin);
        const qint64 n = s.GenerarCalendario(1, inicio, fin, tipo, 1);
        t.Confirmar();
        estado.PauseTiming();
        if (n != kFilas)
            estado.SkipWithError("El calendario no tiene 100 000 fechas");
        {
            tTransaccion b(d->DbVelquin);
            s.EliminarCalendario(1);
            b.Confirmar();
        }
        estado.ResumeTiming();
    }
    estado.counters["filas"] = double(kFilas);
}

} // namespace

BENCHMARK(BM_GenerarCalendario)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1)->Iterations(5);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    FijarAhora(QDateTime(QDate(2025, 3, 1), QTime(9, 0)));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
