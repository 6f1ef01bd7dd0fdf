// Medidas del almacén de datos sobre la carpeta de demostración de 1 000 000 de
// apuntes (se genera una vez y se guarda en la carpeta de compilación; cada
// ejecución trabaja sobre una copia).
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <unistd.h>

#include "CarpetaBench.h"
#include "core/comun/Reloj.h"
#include "core/bd/ModeloTabla.h"
#include "core/datos/EstructuraApuntes.h"
#include "core/datos/ModuloDatos.h"
#include "core/apuntes/ServicioApuntes.h"

using namespace velquin;

namespace {

constexpr qint64 kApuntes = 1000000;

QString CarpetaTrabajo()
{
    return QStringLiteral(VELQUIN_CARPETA_BENCH "/trabajo_%1").arg(kApuntes);
}

// Copia de trabajo de la carpeta guardada (la genera la primera vez).
void PrepararCarpeta()
{
    static bool hecho = false;
    if (hecho)
        return;
    hecho = true;
    bench::CopiarCarpeta(bench::CarpetaDemo(kApuntes), CarpetaTrabajo());
}

// Módulo de datos abierto como al arrancar, con el diario filtrado por la contabilidad 1.
std::unique_ptr<TFormDatos> AbrirModulo()
{
    PrepararCarpeta();
    auto d = std::make_unique<TFormDatos>();
    d->FijarCarpetaDatos(CarpetaTrabajo());
    d->Iniciar();
    d->TblApuntes.AplicarFiltro(QStringLiteral("(pconta = 1)"));
    d->TblApuntes.Last();
    return d;
}

// Cuenta con un número de apuntes lo más cercano a 100 000.
qint64 CuentaDeCienMil(TFormDatos &d, qint64 *apuntes = nullptr)
{
    tUsoConexion uso(d.DbVelquin);
    tSentencia s(d.DbVelquin, QStringLiteral("SELECT pCuenta, count(*) AS n FROM BdApuntes GROUP BY pCuenta "
                                             "ORDER BY abs(count(*) - 100000) LIMIT 1"));
    s.Paso();
    if (apuntes)
        *apuntes = s.Entero(1);
    return s.Entero(0);
}

// Contabilidad, clase y grupo de un gasto de la cuenta (los de la demostración no empiezan en 1).
tApunte GastoDeLaCuenta(TFormDatos &d, qint64 cuenta)
{
    static QHash<qint64, tApunte> leidos; // una lectura por cuenta, fuera de lo que se mide después
    if (leidos.contains(cuenta))
        return leidos.value(cuenta);
    tUsoConexion uso(d.DbVelquin);
    tSentencia s(d.DbVelquin, QStringLiteral("SELECT pConta, pClase, pGrupo FROM BdApuntes WHERE pCuenta = ?1 AND "
                                             "pTipoOperacion = 1 LIMIT 1"));
    s.EnlazarEntero(1, cuenta);
    s.Paso();
    tApunte a;
    a.conta = s.Entero(0);
    a.cuenta = cuenta;
    a.clase = s.Entero(1);
    a.grupo = s.Entero(2);
    a.tipo = 1;
    leidos.insert(cuenta, a);
    return a;
}

// Alta de un apunte como el editor, por el servicio de apuntes: transacción, grabación,
// saldos y estadísticas; la transacción vuelve abierta para confirmarla (o deshacerla
// fuera de la medida). En `id`, el apunte nuevo.
std::unique_ptr<tTransaccion> AnadirApunte(TFormDatos &d, qint64 cuenta, const QDate &fecha, qint64 *id = nullptr)
{
    auto t = std::make_unique<tTransaccion>(d.DbVelquin);
    tApunte a = GastoDeLaCuenta(d, cuenta);
    a.fecha = fecha;
    a.concepto = QStringLiteral("Compra en el supermercado");
    a.importe = Dinero::DesdeCentimos(4250);
    const qint64 nuevo = tServicioApuntes(d).Anadir(a);
    if (id)
        *id = nuevo;
    return t;
}

// Confirma con escritura forzada, o deshace sin contar el tiempo de deshacer.
void Terminar(benchmark::State &estado, std::unique_ptr<tTransaccion> t, bool confirmar)
{
    if (confirmar) {
        t->Confirmar();
        return;
    }
    estado.PauseTiming();
    t.reset();
    estado.ResumeTiming();
}

// Arranque del módulo de datos: registros especiales, configuración, tablas abiertas,
// diario filtrado por contabilidad y colocado en el último apunte.
void BM_AbrirModuloDatos(benchmark::State &estado)
{
    PrepararCarpeta();
    for (auto _ : estado) {
        auto d = AbrirModulo();
        benchmark::DoNotOptimize(d->TblApuntes.RecordCount());
        estado.PauseTiming();
        d.reset();
        estado.ResumeTiming();
    }
}

// Cambio de filtro del diario con sus totales: lista filtrada, recolocación y sumas.
void BM_CambioFiltroYSumas(benchmark::State &estado)
{
    auto d = AbrirModulo();
    const qint64 traspasos = d->IdGrupoTraspasos();
    const QString filtros[] = {
        QStringLiteral("(pconta = 1)"),
        QStringLiteral("(pconta = 1) and (pgrupo <> %1)").arg(traspasos),
        QStringLiteral("(pconta = 1) and (pcuenta = 4)"),
        QStringLiteral("(fecha >= '%1-01-01') and (fecha <= '%1-12-31')").arg(Hoy().year() - 3),
        QString(),
        QStringLiteral("(fecha >= '%1-01-01')").arg(Hoy().year() - 10),
    };
    const int i = int(estado.range(0));
    const QString otro = QStringLiteral("(pconta = 2)");
    for (auto _ : estado) {
        estado.PauseTiming();
        d->TblApuntes.AplicarFiltro(otro);
        d->TblApuntes.RecordCount();
        const qint64 actual = d->TblApuntes.IdActual();
        estado.ResumeTiming();
        d->TblApuntes.AplicarFiltro(filtros[i]);
        if (!d->TblApuntes.IrAMarcador(actual))
            d->TblApuntes.Last();
        const SumasApuntes s = d->SumarApuntes(filtros[i]);
        benchmark::DoNotOptimize(s);
        estado.counters["apuntes"] = double(d->TblApuntes.RecordCount());
    }
}

// Desplazamiento de la rejilla del diario: una pantalla de 40 filas en un punto cualquiera.
void BM_PaginaRejilla(benchmark::State &estado)
{
    auto d = AbrirModulo();
    d->TblApuntes.AplicarFiltro(QString());
    tModeloTabla m(&d->TblApuntes);
    m.FijarColumnas({QStringLiteral("Fecha"), QStringLiteral("sTipoOperacion"), QStringLiteral("sClase"),
                     QStringLiteral("sGrupo"), QStringLiteral("Concepto"), QStringLiteral("Importe")});
    const int filas = m.rowCount();
    int inicio = 0;
    for (auto _ : estado) {
        inicio = (inicio + 104729) % (filas - 40);
        for (int f = inicio; f < inicio + 40; ++f)
            for (int c = 0; c < m.columnCount(); ++c)
                benchmark::DoNotOptimize(m.data(m.index(f, c)));
    }
}

// Alta al final de una cuenta de unos 100 000 apuntes, con saldos y estadísticas.
void BM_AnadirAlFinalDeLaCuenta(benchmark::State &estado)
{
    auto d = AbrirModulo();
    qint64 apuntes = 0;
    const qint64 cuenta = CuentaDeCienMil(*d, &apuntes);
    const bool confirmar = estado.range(0) != 0;
    const bool diario = estado.range(1) != 0;
    const QDate fecha = Hoy().addDays(30);
    for (auto _ : estado) {
        qint64 id = 0;
        Terminar(estado, AnadirApunte(*d, cuenta, fecha, &id), confirmar);
        if (diario) // el diario se coloca en el apunte nuevo al cerrar el editor
            d->TblApuntes.IrAMarcador(id);
    }
    estado.counters["apuntes_cuenta"] = double(apuntes);
}

// Coste de una escritura forzada (fsync) en el disco de la carpeta de datos: la
// confirmación de una transacción que toca apuntes, contabilidad y cuenta hace unas quince.
void BM_EscrituraForzada(benchmark::State &estado)
{
    PrepararCarpeta();
    QFile f(CarpetaTrabajo() + QStringLiteral("/escritura.tmp"));
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    const QByteArray pagina(4096, 'x');
    for (auto _ : estado) {
        f.seek(0);
        f.write(pagina);
        f.flush();
        ::fsync(f.handle());
    }
    f.close();
    f.remove();
}

// Alta antes de todos los apuntes de la cuenta: se recalculan todos sus saldos.
void BM_AnadirAntesDeTodos(benchmark::State &estado)
{
    auto d = AbrirModulo();
    qint64 apuntes = 0;
    const qint64 cuenta = CuentaDeCienMil(*d, &apuntes);
    const bool confirmar = estado.range(0) != 0;
    const QDate fecha(1990, 1, 1);
    for (auto _ : estado)
        Terminar(estado, AnadirApunte(*d, cuenta, fecha), confirmar);
    estado.counters["apuntes_cuenta"] = double(apuntes);
}

// Recálculo de toda la cuenta de 100 000 apuntes tras cambiar su saldo inicial.
void BM_RecalcularCuentaEntera(benchmark::State &estado)
{
    auto d = AbrirModulo();
    qint64 apuntes = 0;
    const qint64 cuenta = CuentaDeCienMil(*d, &apuntes);
    const bool confirmar = estado.range(0) != 0;
    qint64 k = 0;
    for (auto _ : estado) {
        auto t = std::make_unique<tTransaccion>(d->DbVelquin);
        d->DbVelquin.Ejecutar(QStringLiteral("UPDATE BdCuentas SET SaldoInicial = SaldoInicial + ?1 "
                                             "WHERE IndCuenta = ?2"),
                              {++k % 2 ? 100 : -100, cuenta});
        tServicioApuntes(*d).RecalcularCuenta(cuenta);
        Terminar(estado, std::move(t), confirmar);
    }
    estado.counters["apuntes_cuenta"] = double(apuntes);
}

// Traspaso entre la cuenta de 100 000 apuntes y otra, a fecha de hoy, con la confirmación.
void BM_Traspaso(benchmark::State &estado)
{
    auto d = AbrirModulo();
    const qint64 envio = CuentaDeCienMil(*d);
    const qint64 conta = GastoDeLaCuenta(*d, envio).conta;
    qint64 recepcion = 0;
    {
        tUsoConexion uso(d->DbVelquin);
        recepcion = d->DbVelquin.ValorUnico(QStringLiteral("SELECT min(IndCuenta) FROM BdCuentas WHERE IndCuenta <> ?1"),
                                            {envio})
                        .toLongLong();
    }
    for (auto _ : estado) {
        tTransaccion t(d->DbVelquin);
        tServicioApuntes(*d).Traspasar(conta, envio, Hoy(), recepcion, Hoy(), Dinero::DesdeUnidades(100),
                                       QStringLiteral("Ahorro"));
        t.Confirmar();
    }
}

// El diario sin filtro (todos los apuntes) tras un alta aceptada: el apunte nuevo entra
// en su lista, el diario se coloca en él y recalcula sus totales; la alta no se mide.
void BM_DiarioTrasAlta(benchmark::State &estado)
{
    auto d = AbrirModulo();
    d->TblApuntes.AplicarFiltro(QString());
    d->TblApuntes.Last();
    const qint64 cuenta = CuentaDeCienMil(*d);
    const QDate fecha = Hoy().addYears(-3);
    for (auto _ : estado) {
        estado.PauseTiming();
        qint64 id = 0;
        {
            tTransaccion t(d->DbVelquin);
            tServicioApuntes s(*d);
            tApunte a = GastoDeLaCuenta(*d, cuenta);
            a.tipo = 0;
            a.fecha = fecha;
            a.importe = Dinero::DesdeUnidades(1);
            id = s.Anadir(a);
            t.Confirmar();
        }
        estado.ResumeTiming();
        // Lo que hace el diario al cerrarse el editor: colocarse, mostrar la fila y sumar.
        d->TblApuntes.IrAMarcador(id);
        benchmark::DoNotOptimize(d->TblApuntes.Importe(QStringLiteral("Saldo")));
        benchmark::DoNotOptimize(d->SumarApuntes(QString()));
        estado.counters["apuntes"] = double(d->TblApuntes.RecordCount());
    }
}

// Conversión de una carpeta con la tabla de apuntes de la estructura anterior (la nombra
// VELQUIN_CARPETA_V3, p. ej. la carpeta de demostración de una versión anterior): ocurre
// una vez, en el primer arranque tras actualizar el programa.
void BM_ConvertirEstructuraAnterior(benchmark::State &estado)
{
    const QString origen = qEnvironmentVariable("VELQUIN_CARPETA_V3");
    if (origen.isEmpty()) {
        estado.SkipWithError("VELQUIN_CARPETA_V3 no nombra ninguna carpeta");
        return;
    }
    const QString copia = QStringLiteral(VELQUIN_CARPETA_BENCH "/conversion_v3");
    for (auto _ : estado) {
        estado.PauseTiming();
        bench::CopiarCarpeta(origen, copia);
        estado.ResumeTiming();
        if (!ConvertirApuntesAgrupadosPorCuenta(copia))
            estado.SkipWithError("la carpeta no tiene la estructura anterior");
    }
    QDir(copia).removeRecursively();
}

} // namespace

BENCHMARK(BM_ConvertirEstructuraAnterior)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_AbrirModuloDatos)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CambioFiltroYSumas)->Unit(benchmark::kMillisecond)->DenseRange(0, 5)->Iterations(5);
BENCHMARK(BM_PaginaRejilla)->Unit(benchmark::kMillisecond);
// Argumentos: confirmar (escritura forzada en disco), colocar el diario en el apunte nuevo.
BENCHMARK(BM_AnadirAlFinalDeLaCuenta)->Unit(benchmark::kMillisecond)->Args({0, 0})->Args({1, 0})->Args({1, 1})->Iterations(20);
BENCHMARK(BM_EscrituraForzada)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_AnadirAntesDeTodos)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1)->Iterations(5);
BENCHMARK(BM_RecalcularCuentaEntera)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1)->Iterations(5);
BENCHMARK(BM_Traspaso)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_DiarioTrasAlta)->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
