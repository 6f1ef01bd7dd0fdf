// Medidas de los informes sobre una carpeta de demostración de 100 000 apuntes
// (se genera una vez y se guarda en la carpeta de compilación): el listado
// detallado entero, la primera página y la vista previa hasta verla pintada.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <QApplication>
#include <QFile>
#include <QScrollArea>

#include "CarpetaBench.h"
#include "core/opciones/Opciones.h"
#include "core/datos/ModuloDatos.h"
#include "core/informes/ListadoApuntes.h"
#include "gui/principal/Arranque.h"
#include "gui/informes/PintorInforme.h"
#include "gui/informes/TFormQRepPreview.h"

using namespace velquin;

namespace {

constexpr qint64 kApuntes = 100000;

std::unique_ptr<TFormDatos> AbrirModulo()
{
    auto d = std::make_unique<TFormDatos>();
    d->FijarCarpetaDatos(bench::CarpetaDemo(kApuntes));
    d->Iniciar();
    return d;
}

tOpcionesListadoApuntes Detallado()
{
    tOpcionesListadoApuntes op;
    op.detallado = true;
    op.monedaAlternativa = true;
    op.notas = true;
    return op;
}

// Listado detallado de los 100 000 apuntes por meses, todas sus páginas.
void BM_ListadoDetalladoEntero(benchmark::State &estado)
{
    auto d = AbrirModulo();
    int paginas = 0;
    qint64 bytes = 0;
    for (auto _ : estado) {
        tListadoApuntes listado(*d, QString(), Detallado(), tEtiquetasFiltro());
        listado.Abrir();
        tProductorInforme p(listado, MedidorInforme());
        p.ProducirTodo();
        paginas = p.Documento()->NumPaginas();
        bytes = 0;
        for (int i = 0; i < paginas; ++i)
            bytes += p.Documento()->Pagina(i).Datos().size();
    }
    estado.counters["paginas"] = paginas;
    estado.counters["MB_paginas"] = double(bytes) / (1 << 20);
    estado.counters["bytes_por_pagina"] = double(bytes) / std::max(1, paginas);
}

// Consulta abierta y primera página preparada.
void BM_PrimeraPagina(benchmark::State &estado)
{
    auto d = AbrirModulo();
    for (auto _ : estado) {
        tListadoApuntes listado(*d, QString(), Detallado(), tEtiquetasFiltro());
        listado.Abrir();
        tProductorInforme p(listado, MedidorInforme());
        p.ProducirPagina();
        benchmark::DoNotOptimize(p.Documento()->NumPaginas());
    }
}

// Vista previa: desde que se abre hasta que la primera página está pintada.
void BM_VistaPreviaPrimeraPagina(benchmark::State &estado)
{
    auto d = AbrirModulo();
    for (auto _ : estado) {
        tListadoApuntes listado(*d, QString(), Detallado(), tEtiquetasFiltro());
        listado.Abrir();
        TFormQRepPreview v;
        v.Iniciar(listado, true, true);
        while (v.NumPaginas() == 0)
            QCoreApplication::processEvents();
        v.QRPreview()->widget()->repaint();
        estado.PauseTiming();
        while (v.Generando())
            QCoreApplication::processEvents();
        v.close();
        estado.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_ListadoDetalladoEntero)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PrimeraPagina)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_VistaPreviaPrimeraPagina)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("VELQUIN_LOCALE"))
        qputenv("VELQUIN_LOCALE", "es_ES");
    QApplication app(argc, argv);
    PrepararAplicacion();
    Opciones().PorDefecto(QSize(1024, 768));
    Opciones().FijarPresentarMonedaAlternativa(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
