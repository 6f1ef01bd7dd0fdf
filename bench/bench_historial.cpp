// Medidas del historial de cambios sobre la carpeta de demostración de 1 000 000 de
// apuntes: lo que el historial añade a un apunte aceptado (alta al final de una cuenta
// de unos 100 000 apuntes, con y sin historial; tiempo de CPU), deshacer una
// importación de 10 000 movimientos, y el tamaño del historial tras un año de uso
// típico (unos 3 000 apuntes, con cambios y bajas), sin límites de acciones ni días.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <QCoreApplication>

#include "CarpetaBench.h"
#include "core/apuntes/ServicioApuntes.h"
#include "core/comun/Reloj.h"
#include "core/datos/ModuloDatos.h"
#include "core/historial/Historial.h"
#include "core/importar/Importacion.h"

using namespace velquin;

namespace {

constexpr qint64 kApuntes = 1000000;

std::unique_ptr<TFormDatos> Abrir(const QString &nombre)
{
    auto d = std::make_unique<TFormDatos>();
    d->FijarCarpetaDatos(bench::CopiaDeTrabajo(kApuntes, nombre));
    d->Iniciar();
    return d;
}

// La cuenta más cercana a 100 000 apuntes, con una clase y un grupo suyos.
tApunte Plantilla(TFormDatos &d, qint64 *apuntes)
{
    tUsoConexion uso(d.DbVelquin);
    tSentencia s(d.DbVelquin, QStringLiteral("SELECT pCuenta, count(*), min(pConta), min(pClase), min(pGrupo) FROM "
                                             "BdApuntes GROUP BY pCuenta ORDER BY abs(count(*) - 100000) LIMIT 1"));
    s.Paso();
    tApunte a;
    a.cuenta = s.Entero(0);
    *apuntes = s.Entero(1);
    a.conta = s.Entero(2);
    tSentencia g(d.DbVelquin, QStringLiteral("SELECT pClase, IndGrupo FROM BdGrupos WHERE IndGrupo > 1 LIMIT 1"));
    g.Paso();
    a.clase = g.Entero(0);
    a.grupo = g.Entero(1);
    a.tipo = 1;
    a.fecha = Hoy().addDays(30);
    a.importe = Dinero::DesdeCentimos(1234);
    a.concepto = QStringLiteral("Compra en el supermercado");
    return a;
}

qint64 Alta(TFormDatos &d, const tApunte &a)
{
    tTransaccion t(d.DbVelquin);
    const qint64 id = tServicioApuntes(d).Anadir(a);
    t.Confirmar();
    return id;
}

// Alta aceptada al final de la cuenta (con la confirmación): Arg 0 sin historial, 1 con él.
// La diferencia entre las dos es lo que añade el historial (objetivo: menos de 1 ms de CPU).
void BM_ApunteAceptado(benchmark::State &estado)
{
    static auto d = Abrir(QStringLiteral("trabajo_historial_alta"));
    qint64 apuntes = 0;
    const tApunte a = Plantilla(*d, &apuntes);
    const bool historial = estado.range(0) != 0;
    for (auto _ : estado) {
        if (historial) {
            Alta(*d, a);
        } else {
            tSinHistorial sin(d->DbVelquin);
            Alta(*d, a);
        }
    }
    estado.counters["apuntes_cuenta"] = double(apuntes);
}
BENCHMARK(BM_ApunteAceptado)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(200);

// Deshacer una importación de 10 000 movimientos (objetivo: menos de 2 s). La importación
// y el rehacer quedan fuera de la medida.
void BM_DeshacerImportacion10000(benchmark::State &estado)
{
    static auto d = Abrir(QStringLiteral("trabajo_historial_importar"));
    qint64 apuntes = 0;
    const tApunte p = Plantilla(*d, &apuntes);
    tCuentaExtracto ex;
    for (int i = 0; i < 10000; ++i) {
        tMovimiento m;
        m.fecha = QDate(2031, 1, 1).addDays(i % 360);
        m.importe = Dinero::DesdeCentimos(-(100 + i));
        m.concepto = QStringLiteral("COMPRA %1").arg(i);
        m.referencia = QStringLiteral("H%1").arg(i);
        ex.movimientos << m;
    }
    tOpcionesImportacion o;
    o.conta = p.conta;
    o.cuenta = p.cuenta;
    QList<tFilaImportacion> filas = tImportador(*d).Preparar(ex, o);
    for (tFilaImportacion &f : filas) {
        f.clase = p.clase;
        f.grupo = p.grupo;
        f.importar = true;
    }
    if (tImportador(*d).Importar(filas, o, QStringLiteral("bench.n43")).importados != 10000) {
        estado.SkipWithError("no se importaron los 10 000 movimientos");
        return;
    }
    for (auto _ : estado) {
        DeshacerAccion(*d);
        estado.PauseTiming();
        RehacerAccion(*d);
        estado.ResumeTiming();
    }
    estado.counters["apuntes_cuenta"] = double(apuntes);
}
BENCHMARK(BM_DeshacerImportacion10000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Un año de uso típico: 3 000 altas (una por aceptación), 300 cambios y 100 bajas; el
// contador mb_historial es lo que ocupan las dos tablas con sus índices (objetivo: menos de 5 MB).
void BM_HistorialDeUnAno(benchmark::State &estado)
{
    auto d = Abrir(QStringLiteral("trabajo_historial_ano"));
    FijarLimitesHistorial({65535, 65535, 65535});
    qint64 apuntes = 0;
    tApunte a = Plantilla(*d, &apuntes);
    {
        tUsoConexion uso(d->DbVelquin);
        d->DbVelquin.Ejecutar(QStringLiteral("DELETE FROM AuxDiario"));
        d->DbVelquin.Ejecutar(QStringLiteral("DELETE FROM AuxAcciones"));
    }
    for (auto _ : estado) {
        QList<qint64> ids;
        for (int i = 0; i < 3000; ++i) {
            a.fecha = QDate(2030, 1, 1).addDays(i / 9);
            a.concepto = QStringLiteral("Compra %1 en la tienda del barrio").arg(i);
            a.importe = Dinero::DesdeCentimos(100 + (i * 7919) % 20000);
            ids << Alta(*d, a);
        }
        for (int i = 0; i < 300; ++i) {
            tApunte c;
            tServicioApuntes(*d).Leer(ids[i * 10], c);
            c.importe = c.importe + Dinero::DesdeCentimos(5);
            tTransaccion t(d->DbVelquin);
            tServicioApuntes(*d).Cambiar(c);
            t.Confirmar();
        }
        for (int i = 0; i < 100; ++i) {
            tTransaccion t(d->DbVelquin);
            tServicioApuntes(*d).Eliminar(ids[i * 30 + 1]);
            t.Confirmar();
        }
    }
    tUsoConexion uso(d->DbVelquin);
    const QVariant bytes = d->DbVelquin.ValorUnico(
        QStringLiteral("SELECT sum(pgsize) FROM dbstat('main') WHERE name IN ('AuxDiario', 'AuxAcciones', "
                       "'IndDiarioAccion', 'IndDiarioFila', 'IndAccionesMomento', 'sqlite_autoindex_AuxDiario_1')"));
    estado.counters["mb_historial"] = bytes.toDouble() / (1024.0 * 1024.0);
    estado.counters["acciones"] = d->DbVelquin.ValorUnico(QStringLiteral("SELECT count(*) FROM AuxAcciones")).toDouble();
    FijarLimitesHistorial({});
}
BENCHMARK(BM_HistorialDeUnAno)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
