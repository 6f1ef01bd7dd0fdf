// Conciliación con el banco: aritmética exacta (también con saldos negativos de
// tarjeta), cierre solo a diferencia cero, bloqueo de lo conciliado en cada camino
// de escritura, punteo que sobrevive a un kill -9, propuesta desde la Norma 43 y
// el extracto "anterior" de las carpetas viejas.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>

#include "../datos/ApoyoDatos.h"
#include "core/apuntes/FiltroApuntes.h"
#include "core/bd/Filtro.h"
#include "core/comun/Excepcion.h"
#include "core/copias/CopiaSeguridad.h"
#include "core/conciliacion/Conciliacion.h"
#include "core/historial/Historial.h"
#include "core/importar/Importacion.h"

using namespace velquin;
using namespace velquin::pruebas;

namespace {

// Reads a sample file from the VELQUIN_MUESTRAS_IMPORTAR folder. If the file cannot be opened, the
// expectation records a failure that names the file, and the test goes on with the empty bytes
// that readAll gives on an unopened QFile.
QByteArray Muestra(const char *nombre)
{
    QFile f(QStringLiteral(VELQUIN_MUESTRAS_IMPORTAR "/") + QLatin1String(nombre));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nombre;
    return f.readAll();
}

Dinero C(qint64 centimos) { return Dinero::DesdeCentimos(centimos); }

class ConciliacionTest : public ::testing::Test {
protected:
    // The register is switched off for each test, and TearDown switches it back on, so the two
    // calls always come as a pair. Every test starts with two accounts: a nómina account with an
    // opening balance of 100000 centimos, and a Visa card that starts negative at -25050.
    void SetUp() override
    {
        tExcepcion::Instancia().FijarRegistroActivo(false);
        Abrir();
        nomina = AnadirCuenta(*d, QStringLiteral("Cuenta nómina"), C(100000));
        visa = AnadirCuenta(*d, QStringLiteral("Visa"), C(-25050));
    }
    void TearDown() override { tExcepcion::Instancia().FijarRegistroActivo(true); }
    // The old TFormDatos is destroyed before a new one opens the same data folder. Calling Abrir
    // again partway through a test is how the tests simulate restarting the program on the data
    // left on disk.
    void Abrir()
    {
        d.reset();
        d = std::make_unique<TFormDatos>();
        d->FijarCarpetaDatos(datos.Carpeta());
        d->Iniciar();
    }
    // Apunte: centimos con signo (positivo ingreso, negativo gasto).
    qint64 Apunte(qint64 cuenta, int dia, qint64 centimos, const char *concepto = "Movimiento", int mes = 3)
    {
        // A signed amount is split into a type and a magnitude. For example, -4523 becomes tipo 1
        // with importe 4523, and 185000 becomes tipo 0 with importe 185000. The date defaults to
        // March 2026.
        DatosApunte a;
        a.cuenta = cuenta;
        a.fecha = QDate(2026, mes, dia);
        a.tipo = centimos < 0 ? 1 : 0;
        a.importe = C(centimos < 0 ? -centimos : centimos);
        a.concepto = QString::fromUtf8(concepto);
        const qint64 id = AnadirApunte(*d, a);
        // An id of 0 is treated as a failed insert.
        EXPECT_NE(id, 0);
        return id;
    }
    // Ejecuta en una transacción; devuelve el mensaje del error ("" si fue bien).
    template <class F>
    QString Intentar(F &&f)
    {
        // Only ErrorVelquin is caught, and it rolls the transaction back. Any other exception
        // escapes and fails the test, so an empty result means the lambda ran and its transaction
        // committed.
        tTransaccion t(d->DbVelquin);
        try {
            f();
            t.Confirmar();
            return QString();
        } catch (const ErrorVelquin &e) {
            t.Deshacer();
            return e.Mensaje();
        }
    }
    // Opening, every punteo and the optional close all run in one transaction, so a failure at any
    // step undoes all of them. If Abrir itself threw, the returned id stays 0, which is why
    // several tests assert that the id is greater than 0.
    qint64 Conciliar(qint64 cuenta, const QString &extracto, const QDate &hasta, Dinero final, const QList<qint64> &ids,
                     bool cerrar = true)
    {
        qint64 id = 0;
        const QString error = Intentar([&] {
            tServicioConciliacion s(*d);
            id = s.Abrir(cuenta, extracto, hasta, final);
            for (qint64 a : ids)
                s.Puntear(id, a, true);
            if (cerrar)
                s.Cerrar(id);
        });
        EXPECT_EQ(error, QString());
        return id;
    }
    // A failed read records a failure and returns a default-built tApunte.
    tApunte Leido(qint64 id)
    {
        tApunte a;
        EXPECT_TRUE(tServicioApuntes(*d).Leer(id, a));
        return a;
    }

    // The temporary data folder outlives each reopen of d, and the forked child in the kill -9
    // test also uses it.
    DatosTemporales datos;
    std::unique_ptr<TFormDatos> d;
    qint64 nomina = 0, visa = 0;
};

TEST_F(ConciliacionTest, AritmeticaExactaYCierreSoloConDiferenciaCero)
{
    // Cada caso: cuenta, movimientos, cuáles se puntean, saldo final del extracto y la
    // diferencia esperada (saldo final - saldo inicial - punteado).
    struct Caso {
        const char *nombre;
        bool tarjeta;
        QList<qint64> movimientos;
        QList<int> punteados;
        Dinero final;
        Dinero diferencia;
    };
    // Worked example for "falta un cargo": the statement's final balance is 278097. The punteado
    // movements sum to 180477 (-4523 + 185000), so the calculated balance is 100000 + 180477 =
    // 280477. The difference is 278097 - 280477 = -2380, which is the unpunteado charge. The last
    // case misses by one diezmilésima, which checks that the arithmetic is finer than centimos.
    const Caso casos[] = {
        {"todo punteado", false, {-4523, 185000, -2380}, {0, 1, 2}, C(100000 - 4523 + 185000 - 2380), Dinero()},
        {"falta un cargo", false, {-4523, 185000, -2380}, {0, 1}, C(100000 - 4523 + 185000 - 2380), C(-2380)},
        {"tarjeta en negativo", true, {-10025, -5000, 20000}, {0, 1, 2}, C(-25050 - 10025 - 5000 + 20000), Dinero()},
        {"tarjeta, una diezmilésima", true, {-10025}, {0}, C(-25050 - 10025) - Dinero::DesdeDiezmilesimas(1),
         -Dinero::DesdeDiezmilesimas(1)},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        // Each case gets its own account, named after the case, so movements and statements from
        // one case never mix with another's. Its opening balance matches the one the case expects
        // from Cifras.
        const qint64 cuenta = AnadirCuenta(*d, QString::fromUtf8(c.nombre), c.tarjeta ? C(-25050) : C(100000));
        QList<qint64> ids;
        int dia = 1;
        for (qint64 m : c.movimientos)
            ids << Apunte(cuenta, dia++, m);
        tServicioConciliacion s(*d);
        // The statement is opened with no punteos and left open. Each punteo then runs through s
        // in its own transaction.
        const qint64 id = Conciliar(cuenta, QStringLiteral("2026-03"), QDate(2026, 3, 31), c.final, {}, false);
        for (int i : c.punteados)
            ASSERT_EQ(Intentar([&] { s.Puntear(id, ids[i], true); }), QString());
        const tCifrasConciliacion cifras = s.Cifras(id);
        EXPECT_EQ(cifras.saldoInicial, c.tarjeta ? C(-25050) : C(100000));
        EXPECT_EQ(cifras.diferencia, c.diferencia);
        // Cifras must always satisfy calculado + diferencia = final balance, whether the
        // difference is zero or not.
        EXPECT_EQ(cifras.calculado + cifras.diferencia, c.final);
        const QString cierre = Intentar([&] { s.Cerrar(id); });
        if (c.diferencia.EsCero()) {
            EXPECT_EQ(cierre, QString());
            // El siguiente extracto empieza con el saldo final de este.
            EXPECT_EQ(s.SaldoInicialPropuesto(cuenta), c.final);
            for (int i : c.punteados)
                EXPECT_TRUE(EstaConciliado(*d, ids[i]));
        } else {
            // A refused close must quote the exact difference, so the diezmilésima case must show
            // that tiny amount in the message. The punteados stay in the Punteado state and are
            // not conciliated.
            EXPECT_TRUE(cierre.contains(TextoImporteExacto(c.diferencia))) << qPrintable(cierre);
            EXPECT_FALSE(EstaConciliado(*d, ids[c.punteados[0]]));
            EXPECT_EQ(EstadoApunte(*d, ids[c.punteados[0]]), tEstadoConciliacion::Punteado);
        }
    }
    // La diezmilésima no se muestra como cero.
    EXPECT_NE(TextoImporteExacto(Dinero::DesdeDiezmilesimas(1)), TextoImporteExacto(Dinero()));
}

TEST_F(ConciliacionTest, FiltroDeLosTresEstadosYSaldoConciliado)
{
    // a1 is closed in February with a final balance of 110000 (100000 + 10000). a2 and a3 are
    // punteado in the open March statement, whose target is 110000 - 3000 + 500 = 107500. The Visa
    // statement's target is -25050 - 1234 = -26284.
    const qint64 a1 = Apunte(nomina, 1, 10000), a2 = Apunte(nomina, 2, -3000), a3 = Apunte(nomina, 3, 500),
                 a4 = Apunte(nomina, 4, -200), v1 = Apunte(visa, 5, -1234);
    // a1 conciliado (extracto cerrado); a2 y a3 punteados en el abierto; a4 pendiente;
    // v1 punteado en el abierto de otra cuenta.
    const qint64 febrero = Conciliar(nomina, QStringLiteral("2026-02"), QDate(2026, 3, 1), C(110000), {a1});
    const qint64 marzo = Conciliar(nomina, QStringLiteral("2026-03"), QDate(2026, 3, 31), C(107500), {a2, a3}, false);
    Conciliar(visa, QStringLiteral("2026-03"), QDate(2026, 3, 31), C(-26284), {v1}, false);
    ASSERT_GT(febrero, 0);
    ASSERT_GT(marzo, 0);

    // With no extra ids, the filter text comes from the database. Otherwise the overload is given
    // the account's open punteados plus the extra ids directly. The text is turned into SQL for
    // BdApuntes, and an empty condition becomes "1", which selects every row.
    auto filtrados = [&](tFiltroApuntes::Estado estado, qint64 cuenta, const QList<qint64> &extra = {}) {
        tFiltroApuntes f;
        f.estado = estado;
        f.cuenta = cuenta;
        QList<qint64> punteados = PunteadosAbiertos(*d, cuenta);
        const QString texto = extra.isEmpty() ? TextoFiltroApuntes(f, *d) : TextoFiltroApuntes(f, 0, punteados + extra);
        const QString sql = ConvertirFiltro(texto, *DefinicionTabla(QStringLiteral("BdApuntes"))).sql;
        QSet<qint64> r;
        tUsoConexion uso(d->DbVelquin);
        tSentencia s(d->DbVelquin, QStringLiteral("SELECT IdRegistro FROM BdApuntes WHERE ") +
                                       (sql.isEmpty() ? QStringLiteral("1") : sql));
        while (s.Paso())
            r.insert(s.Entero(0));
        return r;
    };
    using E = tFiltroApuntes::Estado;
    const struct {
        E estado;
        qint64 cuenta;
        QSet<qint64> esperados;
    } casos[] = {
        {E::Todos, nomina, {a1, a2, a3, a4}},      {E::Pendientes, nomina, {a4}},
        {E::Punteados, nomina, {a2, a3}},          {E::Conciliados, nomina, {a1}},
        {E::SinConciliar, nomina, {a2, a3, a4}},   {E::Punteados, -1, {a2, a3, v1}},
        {E::Pendientes, -1, {a4}},                 {E::Punteados, visa, {v1}},
    };
    // Account -1 covers all accounts: Punteados then also returns v1 from Visa, while Pendientes
    // still returns only a4, because a1 is conciliated and the rest are punteado.
    for (const auto &c : casos)
        EXPECT_EQ(filtrados(c.estado, c.cuenta), c.esperados) << int(c.estado) << " cuenta " << c.cuenta;
    // Miles de punteados sueltos no rompen la consulta (ni cambian lo que pasa).
    QList<qint64> muchos;
    // 5000 extra even ids from 100000 upward only make the id list in the query longer. The
    // expected sets stay the same.
    for (qint64 i = 0; i < 5000; ++i)
        muchos << 100000 + 2 * i;
    EXPECT_EQ(filtrados(E::Punteados, nomina, muchos), (QSet<qint64>{a2, a3}));
    EXPECT_EQ(filtrados(E::Pendientes, nomina, muchos), (QSet<qint64>{a4}));

    // Saldo conciliado: inicial de la cuenta más lo conciliado, exacto; lo punteado no cuenta.
    EXPECT_EQ(SaldoConciliado(*d, nomina), C(110000));
    // Visa has nothing closed, so its conciliated balance is just its opening -25050. The punteado
    // v1 is not counted.
    EXPECT_EQ(SaldoConciliado(*d, visa), C(-25050));
    tServicioConciliacion s(*d);
    // Closing March moves the conciliated balance to 107500 and turns a2 and a3 from punteados
    // into conciliados. Reopening undoes both, back to 110000.
    EXPECT_EQ(Intentar([&] { s.Cerrar(marzo); }), QString());
    EXPECT_EQ(SaldoConciliado(*d, nomina), C(107500));
    EXPECT_EQ(filtrados(E::Punteados, nomina), QSet<qint64>());
    EXPECT_EQ(filtrados(E::Conciliados, nomina), (QSet<qint64>{a1, a2, a3}));
    EXPECT_EQ(Intentar([&] { s.Reabrir(marzo); }), QString());
    EXPECT_EQ(SaldoConciliado(*d, nomina), C(110000));
    EXPECT_EQ(filtrados(E::Punteados, nomina), (QSet<qint64>{a2, a3}));
}

TEST_F(ConciliacionTest, AjusteExplicitoCierraYReabrirSoloElUltimo)
{
    const qint64 a = Apunte(nomina, 2, -4523);
    tServicioConciliacion s(*d);
    // The target is 100000 - 4523 - 150 = 95327, while the punteado gives 95477, so the difference
    // is -150. CrearAjuste makes a -150 entry dated on the statement's end date, and that entry
    // brings the difference to zero.
    const qint64 marzo = Conciliar(nomina, QStringLiteral("2026-03"), QDate(2026, 3, 31), C(100000 - 4523 - 150), {a},
                                   false);
    qint64 ajuste = 0;
    ASSERT_EQ(Intentar([&] { ajuste = s.CrearAjuste(marzo); }), QString());
    const tApunte aj = Leido(ajuste);
    EXPECT_EQ(aj.ImporteConSigno(), C(-150));
    EXPECT_EQ(aj.fecha, QDate(2026, 3, 31));
    EXPECT_TRUE(s.Cifras(marzo).diferencia.EsCero());
    EXPECT_EQ(Intentar([&] { s.Cerrar(marzo); }), QString());
    // After the close, the statement holds the original entry and the adjustment, and the
    // adjustment is listed second.
    const QList<tApunteConciliacion> cerrados = s.Apuntes(nomina, marzo);
    ASSERT_EQ(cerrados.size(), 2);
    EXPECT_TRUE(cerrados[1].ajuste);
    EXPECT_EQ(Discrepancia(d->DbVelquin), QString());

    const qint64 b = Apunte(nomina, 3, 1000, "Abril", 4);
    // April's name comes from ExtractoPropuesto. Its target is 95327 + 1000 = 96327, and it opens
    // from March's closing balance.
    const qint64 abril = Conciliar(nomina, s.ExtractoPropuesto(nomina, QDate(2026, 4, 30)), QDate(2026, 4, 30),
                                   C(100000 - 4523 - 150 + 1000), {b});
    EXPECT_EQ(s.Extractos(nomina).size(), 2);
    // Marzo ya no es el último: no se reabre. Abril sí, y sus apuntes vuelven a punteados.
    EXPECT_FALSE(Intentar([&] { s.Reabrir(marzo); }).isEmpty());
    EXPECT_EQ(Intentar([&] { s.Reabrir(abril); }), QString());
    EXPECT_EQ(EstadoApunte(*d, b), tEstadoConciliacion::Punteado);
    // a stays conciliated because March is still closed.
    EXPECT_TRUE(EstaConciliado(*d, a));
    // Una fecha final que no pasa de la del último cerrado no se admite.
    EXPECT_FALSE(Intentar([&] { s.Descartar(abril); s.Abrir(nomina, QStringLiteral("x"), QDate(2026, 3, 31), Dinero()); })
                     .isEmpty());
}

TEST_F(ConciliacionTest, ConciliadoBloqueadoEnImporteFechaCuentaYBorrado)
{
    const qint64 id = Apunte(nomina, 5, -4523, "Recibo luz");
    Conciliar(nomina, QStringLiteral("2026-03"), QDate(2026, 3, 31), C(100000 - 4523), {id});
    // Every blocked change must give exactly this message. Deleting gives the same text with
    // "borrarlo" in place of "cambiarlo".
    const QString cambiar = QStringLiteral(
        "El apunte está conciliado en el extracto 2026-03 de Cuenta nómina; reabra esa conciliación para cambiarlo.");
    tServicioApuntes s(*d);
    struct Caso {
        const char *nombre;
        std::function<void(tApunte &)> cambio;
        bool admitido;
    };
    const Caso casos[] = {
        {"importe", [](tApunte &a) { a.importe = C(4524); }, false},
        {"fecha", [](tApunte &a) { a.fecha = a.fecha.addDays(1); }, false},
        {"cuenta", [this](tApunte &a) { a.cuenta = visa; }, false},
        {"tipo", [](tApunte &a) { a.tipo = 0; }, false},
        {"concepto y notas", [](tApunte &a) { a.concepto = QStringLiteral("Luz de marzo"); a.notas = QStringLiteral("n"); }, true},
        {"desmarcar conciliado", [](tApunte &a) { a.conciliado = false; }, true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        // Each case rereads the entry, so refused changes never carry over. The accepted concept
        // change persists and is checked after the loop.
        tApunte a = Leido(id);
        c.cambio(a);
        const QString error = Intentar([&] { s.Cambiar(a); });
        EXPECT_EQ(error, c.admitido ? QString() : cambiar);
        EXPECT_TRUE(EstaConciliado(*d, id)); // la marca no cambia desde el editor
        EXPECT_EQ(Leido(id).ImporteConSigno(), C(-4523));
    }
    EXPECT_EQ(Leido(id).concepto, QStringLiteral("Luz de marzo"));
    EXPECT_EQ(Intentar([&] { s.Eliminar(id); }), QString(cambiar).replace(QStringLiteral("cambiarlo"), QStringLiteral("borrarlo")));
    // The batch deletion path must refuse as well. Only the fact that an error occurred is
    // checked, not its text.
    EXPECT_EQ(Intentar([&] { tLoteApuntes l(*d); l.Eliminar(id); l.Terminar(); }).isEmpty(), false);
    EXPECT_EQ(Discrepancia(d->DbVelquin), QString());
}

TEST_F(ConciliacionTest, TraspasoConciliadoPorLadosYCascadaDeCatalogo)
{
    tIdsTraspaso t;
    ASSERT_EQ(Intentar([&] {
                  t = tServicioApuntes(*d).Traspasar(1, nomina, QDate(2026, 3, 10), visa, QDate(2026, 3, 11), C(30000),
                                                     QStringLiteral("Pago tarjeta"));
              }),
              QString());
    // Solo se concilia el lado de la tarjeta.
    Conciliar(visa, QStringLiteral("V-03"), QDate(2026, 3, 31), C(-25050 + 30000), {t.recepcion});
    EXPECT_FALSE(EstaConciliado(*d, t.envio));
    tServicioApuntes s(*d);
    tApunte envio = Leido(t.envio);
    envio.importe = C(31000);
    // Changing the amount on the unconciliated sending side is still refused, and the error names
    // the statement that holds the other side.
    EXPECT_TRUE(Intentar([&] { s.Cambiar(envio); }).contains(QStringLiteral("extracto V-03 de Visa")));
    envio = Leido(t.envio);
    envio.concepto = QStringLiteral("Pago Visa");
    // A concept change is accepted, and the receiving side's concept changes with it.
    EXPECT_EQ(Intentar([&] { s.Cambiar(envio); }), QString());
    EXPECT_EQ(Leido(t.recepcion).concepto, QStringLiteral("Pago Visa"));
    // Borrar el lado sin conciliar borraría también el otro: no.
    EXPECT_FALSE(Intentar([&] { s.Eliminar(t.envio); }).isEmpty());
    // The refused deletion leaves the sending side in place.
    EXPECT_TRUE(Leido(t.envio).id == t.envio);

    // La cascada de un grupo cuenta los conciliados (la ventana lo pregunta) y los saca del extracto.
    const qint64 grupo = Leido(t.recepcion).grupo;
    // One conciliated entry is in the group: the receiving side. EliminarPorCatalogo then deletes
    // both sides (2), removes every row from AuxConciliados, and leaves the Visa statement itself
    // listed.
    EXPECT_EQ(ConciliadosPorCatalogo(*d, QStringLiteral("pGrupo"), grupo), 1);
    ASSERT_EQ(Intentar([&] { EXPECT_EQ(s.EliminarPorCatalogo(QStringLiteral("pGrupo"), grupo), 2); }), QString());
    tUsoConexion uso(d->DbVelquin);
    EXPECT_EQ(d->DbVelquin.ValorUnico(QStringLiteral("SELECT count(*) FROM AuxConciliados")).toLongLong(), 0);
    EXPECT_EQ(tServicioConciliacion(*d).Extractos(visa).size(), 1);
}

TEST_F(ConciliacionTest, PunteoSobreviveAKill9YPosponerLoConserva)
{
    const qint64 a = Apunte(nomina, 1, -1000), b = Apunte(nomina, 2, -2000);
    // The child opens its own TFormDatos on the same folder. Opening the statement and the punteo
    // are committed in separate transactions before SIGKILL, so nothing runs after the second
    // commit.
    const pid_t hijo = fork();
    ASSERT_GE(hijo, 0);
    if (hijo == 0) {
        // Otro programa: abre, puntea uno (cada punteo se confirma) y muere sin cerrar nada.
        TFormDatos otro;
        otro.FijarCarpetaDatos(datos.Carpeta());
        otro.Iniciar();
        tServicioConciliacion s(otro);
        tTransaccion t(otro.DbVelquin);
        const qint64 id = s.Abrir(nomina, QStringLiteral("2026-03"), QDate(2026, 3, 31), C(97000));
        t.Confirmar();
        tTransaccion t2(otro.DbVelquin);
        s.Puntear(id, b, true);
        t2.Confirmar();
        raise(SIGKILL);
        _exit(0);
    }
    int estado = 0;
    // WIFSIGNALED confirms the child died from the signal and did not exit normally, so the parent
    // reads only what was committed to disk.
    ASSERT_EQ(waitpid(hijo, &estado, 0), hijo);
    ASSERT_TRUE(WIFSIGNALED(estado));
    // The parent reopens so it reads the child's commits from the data folder.
    Abrir();
    tServicioConciliacion s(*d);
    tConciliacion c;
    ASSERT_TRUE(s.Abierta(nomina, &c));
    EXPECT_EQ(c.extracto, QStringLiteral("2026-03"));
    EXPECT_EQ(c.saldoFinal, C(97000));
    EXPECT_EQ(s.Punteados(c.id), QSet<qint64>{b});
    EXPECT_EQ(EstadoApunte(*d, a), tEstadoConciliacion::Pendiente);
    // The target is 97000. The opening balance of 100000 plus the punteado b (-2000) gives 98000,
    // so the difference of -1000 is exactly the unpunteado a.
    EXPECT_EQ(s.Cifras(c.id).diferencia, C(-1000));
}

TEST_F(ConciliacionTest, PropuestaNorma43ConVariasCuentasYDeshacerImportacionConciliada)
{
    const tExtracto ex = LeerNorma43(Muestra("dos_cuentas.n43"));
    ASSERT_EQ(ex.cuentas.size(), 2);
    const tCuentaExtracto &primera = ex.cuentas[0];
    EXPECT_EQ(primera.desde, QDate(2024, 1, 1));
    EXPECT_EQ(primera.hasta, QDate(2024, 1, 31));
    EXPECT_TRUE(primera.haySaldoInicial && primera.hayTotales);
    EXPECT_EQ(primera.saldoInicial, C(150000));
    EXPECT_EQ(primera.cargos, 3);
    EXPECT_EQ(primera.abonos, 1);

    // Primera cuenta del fichero importada en una cuenta nueva con el mismo saldo inicial.
    const qint64 caixa = AnadirCuenta(*d, QStringLiteral("Caixa"), C(150000));
    // The first account of the file is imported into Caixa. Every prepared row is marked for
    // import with clase 1 and grupo 1.
    tOpcionesImportacion o;
    o.conta = 1;
    o.cuenta = caixa;
    tImportador imp(*d);
    QList<tFilaImportacion> filas = imp.Preparar(primera, o);
    for (tFilaImportacion &f : filas) {
        f.clase = 1;
        f.grupo = 1;
        f.importar = true;
    }
    const tResultadoImportacion r = imp.Importar(filas, o, QStringLiteral("dos_cuentas.n43"));
    // The four imported entries match the three charges and one credit counted for the first
    // account.
    ASSERT_EQ(r.importados, 4);
    // The proposal is built from the entries of this import. It must balance, hold all four, and
    // take the name 2024-01.
    const tPropuestaConciliacion p = ProponerConciliacion(*d, caixa, primera, ApuntesDeImportacion(*d, r.importacion));
    EXPECT_TRUE(p.cuadra) << qPrintable(p.aviso);
    EXPECT_EQ(p.apuntes.size(), 4);
    EXPECT_EQ(p.extracto, QStringLiteral("2024-01"));
    AplicarPropuesta(*d, caixa, p, true, QStringLiteral("dos_cuentas.n43"));
    // After the proposal is applied, the next statement starts from the bank's final balance.
    EXPECT_EQ(tServicioConciliacion(*d).SaldoInicialPropuesto(caixa), primera.saldoFinal);
    // La importación ya no se deshace: sus apuntes están conciliados.
    EXPECT_THROW(DeshacerUltimaImportacion(*d), ErrorVelquin);
    // The refused undo leaves all four imported entries in place.
    EXPECT_EQ(ApuntesDeImportacion(*d, r.importacion).size(), 4);

    // Segunda cuenta: sus movimientos ya estaban anotados a mano (se hallan por fecha e
    // importe), pero el saldo inicial de la cuenta no es el del banco: lo dice con las dos cifras.
    const tCuentaExtracto &segunda = ex.cuentas[1];
    // Ahorro's opening balance of 100 centimos differs from the bank's. A manual entry with the
    // first movement's date and amount is found, even though the list of imported entries is
    // empty.
    const qint64 ahorro = AnadirCuenta(*d, QStringLiteral("Ahorro"), C(100));
    DatosApunte a;
    a.cuenta = ahorro;
    a.tipo = 0;
    a.fecha = segunda.movimientos[0].fecha;
    a.importe = segunda.movimientos[0].importe;
    a.concepto = QStringLiteral("Ingreso");
    const qint64 anotado = AnadirApunte(*d, a);
    const tPropuestaConciliacion q = ProponerConciliacion(*d, ahorro, segunda, {});
    EXPECT_EQ(q.apuntes, QList<qint64>{anotado});
    EXPECT_FALSE(q.cuadra);
    // The warning must quote both opening balances, the bank's and the account's.
    EXPECT_TRUE(q.aviso.contains(TextoImporteExacto(segunda.saldoInicial)) &&
                q.aviso.contains(TextoImporteExacto(C(100))))
        << qPrintable(q.aviso);

    // Un registro 33 con otro recuento de cargos no cuadra con el banco.
    tCuentaExtracto tocada = primera;
    // The movements stay the same but the charge count is lowered, so the record totals no longer
    // match the bank.
    tocada.cargos = 2;
    const qint64 otra = AnadirCuenta(*d, QStringLiteral("Otra"), C(150000));
    EXPECT_FALSE(ProponerConciliacion(*d, otra, tocada, {}).totalesCuadran);
}

TEST_F(ConciliacionTest, CarpetaViejaConApuntesConciliadosRecibeElExtractoAnterior)
{
    // a and b are marked conciliated, while c (25 March) stays unmarked.
    const qint64 a = Apunte(nomina, 1, -1000), b = Apunte(nomina, 20, 5000), c = Apunte(nomina, 25, -700);
    {
        // Como una carpeta de antes: la marca puesta y sin tablas de conciliación.
        tUsoConexion uso(d->DbVelquin);
        d->DbVelquin.Ejecutar(QStringLiteral("UPDATE BdApuntes SET fConciliado = 1 WHERE IdRegistro IN (?1, ?2)"), {a, b});
        d->DbVelquin.Ejecutar(QStringLiteral("DROP TABLE AuxConciliados"));
        d->DbVelquin.Ejecutar(QStringLiteral("DROP TABLE AuxConciliaciones"));
    }
    Abrir();
    tServicioConciliacion s(*d);
    tConciliacion anterior;
    ASSERT_TRUE(s.UltimaCerrada(nomina, &anterior));
    EXPECT_TRUE(anterior.anterior);
    EXPECT_EQ(anterior.extracto, QStringLiteral("anterior"));
    EXPECT_EQ(anterior.saldoInicial, C(100000));
    // "anterior" closes at 100000 - 1000 + 5000 = 104000. Its end date is b's date of 20 March,
    // the latest conciliated one.
    EXPECT_EQ(anterior.saldoFinal, C(100000 - 1000 + 5000));
    EXPECT_EQ(anterior.hasta, QDate(2026, 3, 20));
    EXPECT_EQ(s.Punteados(anterior.id), (QSet<qint64>{a, b}));
    // Visa has no conciliated entries, so it gets no "anterior" statement. A null output pointer
    // is accepted.
    EXPECT_FALSE(s.UltimaCerrada(visa, nullptr));
    // Lo conciliado queda bloqueado; el siguiente extracto parte del saldo de "anterior".
    tApunte x = Leido(a);
    x.importe = C(999);
    EXPECT_TRUE(Intentar([&] { tServicioApuntes(*d).Cambiar(x); }).contains(QStringLiteral("extracto anterior")));
    EXPECT_EQ(s.SaldoInicialPropuesto(nomina), C(104000));
    // With no open statement, Apuntes lists only what is not yet conciliated: c alone.
    const QList<tApunteConciliacion> pendientes = s.Apuntes(nomina);
    ASSERT_EQ(pendientes.size(), 1);
    EXPECT_EQ(pendientes[0].id, c);
    // Abrir de nuevo no crea otro.
    Abrir();
    // The second reopen still finds a single statement for nómina.
    EXPECT_EQ(tServicioConciliacion(*d).Extractos(nomina).size(), 1);
}

TEST_F(ConciliacionTest, CopiaYRestauracionLlevanLosExtractosYElBloqueo)
{
    const qint64 a = Apunte(nomina, 4, -2000);
    Conciliar(nomina, QStringLiteral("2026-03"), QDate(2026, 3, 31), C(98000), {a});
    QTemporaryDir tmp;
    const QString archivo = tmp.filePath(QStringLiteral("copia.bck"));
    // d is released before the copy, and again before the restore, so both run with the database
    // closed.
    d.reset();
    const tResultadoCopia c = RealizarCopia(datos.Carpeta(), archivo);
    ASSERT_TRUE(c.bien) << qPrintable(c.error);
    // Tras la copia se reabre y se cambia el importe; la restauración vuelve a lo conciliado.
    Abrir();
    {
        tServicioConciliacion s(*d);
        tConciliacion cerrada;
        ASSERT_TRUE(s.UltimaCerrada(nomina, &cerrada));
        // The statement is reopened and a's amount changed after the copy, so the restore has
        // something to undo.
        ASSERT_EQ(Intentar([&] { s.Reabrir(cerrada.id); }), QString());
        tApunte x = Leido(a);
        x.importe = C(2500);
        ASSERT_EQ(Intentar([&] { tServicioApuntes(*d).Cambiar(x); }), QString());
    }
    d.reset();
    tRestauracion r(archivo, datos.Carpeta());
    ASSERT_TRUE(r.LeerConfiguracionCopia().bien);
    const tResultadoCopia res = r.Restaurar();
    ASSERT_TRUE(res.bien) << qPrintable(res.error);
    // The restore must not leave out any of the copy's files, which is what quitados lists.
    EXPECT_TRUE(res.quitados.isEmpty()) << qPrintable(res.quitados.join(QLatin1Char(',')));
    Abrir();
    EXPECT_TRUE(EstaConciliado(*d, a));
    EXPECT_EQ(Leido(a).ImporteConSigno(), C(-2000));
    EXPECT_TRUE(tServicioConciliacion(*d).UltimaCerrada(nomina, nullptr));
    tApunte x = Leido(a);
    x.fecha = x.fecha.addDays(1);
    // After the restore, the block is back in force: a date change is refused.
    EXPECT_FALSE(Intentar([&] { tServicioApuntes(*d).Cambiar(x); }).isEmpty());
}

} // namespace

// Deshacer el cierre de un extracto lo quita entero, con sus punteos: sus apuntes vuelven
// a pendientes y se pueden puntear en otro; rehacerlo lo deja como estaba.
TEST_F(ConciliacionTest, DeshacerElCierreQuitaElExtractoConSusPunteos)
{
    const qint64 a = Apunte(nomina, 2, -4523);
    const qint64 b = Apunte(nomina, 5, 2000);
    const qint64 marzo = Conciliar(nomina, QStringLiteral("2026-03"), QDate(2026, 3, 31), C(100000 - 4523 + 2000), {a, b});
    // The newest history entry is the close, and its label carries the statement name and the 2
    // entries.
    const QList<tAccionHistorial> acciones = AccionesHistorial(*d);
    ASSERT_FALSE(acciones.isEmpty());
    EXPECT_EQ(acciones.first().etiqueta, QStringLiteral("conciliación del extracto 2026-03 (2 apuntes)"));

    // Undoing the close deletes the statement and its AuxConciliados rows, so a and b become
    // pending rather than punteado.
    DeshacerAccion(*d);
    tServicioConciliacion s(*d);
    EXPECT_FALSE(EstaConciliado(*d, a));
    EXPECT_EQ(EstadoApunte(*d, b), tEstadoConciliacion::Pendiente);
    EXPECT_TRUE(s.Extractos(nomina).isEmpty());
    EXPECT_EQ(d->DbVelquin.ValorUnico(QStringLiteral("SELECT count(*) FROM AuxConciliados")).toLongLong(), 0);

    // Redoing brings the statement back with its original id, and both entries become conciliated
    // again.
    RehacerAccion(*d);
    EXPECT_TRUE(EstaConciliado(*d, a));
    EXPECT_TRUE(EstaConciliado(*d, b));
    ASSERT_EQ(s.Extractos(nomina).size(), 1);
    EXPECT_EQ(s.Extractos(nomina).first().id, marzo);
    EXPECT_EQ(Discrepancia(d->DbVelquin), QString());

    // Deshecho otra vez, los mismos apuntes van a un extracto nuevo.
    DeshacerAccion(*d);
    // After a second undo, a alone is conciliated in a new statement with a target of 100000 -
    // 4523 = 95477, and b stays pending.
    Conciliar(nomina, QStringLiteral("2026-03b"), QDate(2026, 3, 31), C(100000 - 4523), {a});
    EXPECT_TRUE(EstaConciliado(*d, a));
    EXPECT_EQ(EstadoApunte(*d, b), tEstadoConciliacion::Pendiente);
    EXPECT_EQ(Discrepancia(d->DbVelquin), QString());
}
