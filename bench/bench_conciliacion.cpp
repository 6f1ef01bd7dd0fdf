// Medidas de la conciliación sobre la cuenta de la demostración que más se acerca a
// 100 000 apuntes, todos sin conciliar: abrir (lo que lee la ventana), puntear un
// apunte con su transacción y cerrar un extracto de 2 000 apuntes con la suya.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <QCoreApplication>

#include "CarpetaBench.h"
#include "core/bd/Conexion.h"
#include "core/conciliacion/Conciliacion.h"
#include "core/datos/ModuloDatos.h"

using namespace velquin;

namespace {

constexpr qint64 kApuntes = 345000; // la misma carpeta que la importación: una cuenta pasa de 100 000
constexpr int kPunteadosCierre = 2000;

struct tEntorno {
    std::unique_ptr<TFormDatos> d;
    qint64 cuenta = 0;
    qint64 apuntes = 0;
};

tEntorno &Entorno()
{
    static tEntorno e = [] {
        const QString carpeta = bench::CopiaDeTrabajo(kApuntes, QStringLiteral("trabajo_conciliacion_%1").arg(kApuntes));
        tEntorno r;
        r.d = std::make_unique<TFormDatos>();
        r.d->FijarCarpetaDatos(carpeta);
        r.d->Iniciar();
        tConexion &db = r.d->DbVelquin;
        tUsoConexion uso(db);
        {
            tSentencia s(db, QStringLiteral("SELECT pCuenta, count(*) FROM BdApuntes GROUP BY pCuenta ORDER BY "
                                            "abs(count(*) - 100000) LIMIT 1"));
            s.Paso();
            r.cuenta = s.Entero(0);
            r.apuntes = s.Entero(1);
        }
        // La cuenta entera sin conciliar (la copia de trabajo es de la medida).
        tTransaccion t(db);
        db.Ejecutar(QStringLiteral("DELETE FROM AuxConciliados WHERE IdApunte IN (SELECT IdRegistro FROM BdApuntes "
                                   "WHERE pCuenta = ?1)"),
                    {r.cuenta});
        db.Ejecutar(QStringLiteral("DELETE FROM AuxConciliaciones WHERE IdCuenta = (SELECT IdRegistro FROM BdCuentas "
                                   "WHERE IndCuenta = ?1)"),
                    {r.cuenta});
        db.Ejecutar(QStringLiteral("UPDATE BdApuntes SET fConciliado = 0 WHERE pCuenta = ?1"), {r.cuenta});
        t.Confirmar();
        std::fprintf(stderr, "Cuenta %lld con %lld apuntes.\n", static_cast<long long>(r.cuenta),
                     static_cast<long long>(r.apuntes));
        return r;
    }();
    return e;
}

// Lo que lee la ventana al abrirse: el extracto abierto, el saldo inicial, los apuntes
// sin conciliar con su punteo y las cifras.
void BM_AbrirConciliacion(benchmark::State &state)
{
    tEntorno &e = Entorno();
    for (auto _ : state) {
        tServicioConciliacion s(*e.d);
        tConciliacion c;
        const bool abierta = s.Abierta(e.cuenta, &c);
        const Dinero inicial = s.SaldoInicialPropuesto(e.cuenta);
        const QList<tApunteConciliacion> apuntes = s.Apuntes(e.cuenta, abierta ? c.id : 0);
        if (apuntes.size() < e.apuntes)
            state.SkipWithError("faltan apuntes");
        benchmark::DoNotOptimize(inicial);
    }
    state.counters["apuntes_cuenta"] = double(e.apuntes);
}
BENCHMARK(BM_AbrirConciliacion)->Unit(benchmark::kMillisecond)->Iterations(5);

// Un punteo tal como lo hace la barra espaciadora: su transacción con el commit.
void BM_Puntear(benchmark::State &state)
{
    tEntorno &e = Entorno();
    tServicioConciliacion s(*e.d);
    tConciliacion c;
    qint64 id = 0;
    {
        tTransaccion t(e.d->DbVelquin);
        id = s.Abierta(e.cuenta, &c) ? c.id : s.Abrir(e.cuenta, QStringLiteral("bench"), QDate(2100, 1, 1), Dinero());
        t.Confirmar();
    }
    const QList<tApunteConciliacion> apuntes = s.Apuntes(e.cuenta, id);
    int i = 0;
    bool puntear = true;
    for (auto _ : state) {
        tTransaccion t(e.d->DbVelquin);
        s.Puntear(id, apuntes[i % 50].id, puntear);
        t.Confirmar();
        if (++i % 50 == 0)
            puntear = !puntear;
    }
    tTransaccion t(e.d->DbVelquin);
    s.Descartar(id);
    t.Confirmar();
    state.counters["apuntes_cuenta"] = double(e.apuntes);
}
BENCHMARK(BM_Puntear)->Unit(benchmark::kMillisecond)->Iterations(200);

// Cierre de un extracto con 2 000 apuntes punteados (diferencia cero), con el commit;
// reabrirlo para la siguiente vuelta queda fuera de la medida.
void BM_CerrarConciliacion(benchmark::State &state)
{
    tEntorno &e = Entorno();
    tServicioConciliacion s(*e.d);
    QList<tApunteConciliacion> apuntes = s.Apuntes(e.cuenta);
    apuntes = apuntes.mid(0, kPunteadosCierre);
    Dinero suma;
    for (const tApunteConciliacion &a : apuntes)
        suma += a.importe;
    qint64 id = 0;
    {
        tTransaccion t(e.d->DbVelquin);
        id = s.Abrir(e.cuenta, QStringLiteral("bench"), apuntes.last().fecha, s.SaldoInicialPropuesto(e.cuenta) + suma);
        for (const tApunteConciliacion &a : apuntes)
            s.Puntear(id, a.id, true);
        t.Confirmar();
    }
    for (auto _ : state) {
        {
            tTransaccion t(e.d->DbVelquin);
            s.Cerrar(id);
            t.Confirmar();
        }
        state.PauseTiming();
        tTransaccion t(e.d->DbVelquin);
        s.Reabrir(id);
        t.Confirmar();
        state.ResumeTiming();
    }
    tTransaccion t(e.d->DbVelquin);
    s.Descartar(id);
    t.Confirmar();
    state.counters["punteados"] = double(apuntes.size());
}
BENCHMARK(BM_CerrarConciliacion)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
