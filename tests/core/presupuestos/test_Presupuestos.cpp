// Presupuestos: lo real por grupo y mes con las reglas de signo (devoluciones,
// traspasos), la fila "Sin presupuestar", el arrastre de cada modo mes a mes, las
// propuestas (periódicos, medias, mes anterior), el informe, y que los importes
// siguen a su grupo tras reordenar y vuelven de una copia de seguridad. Previsión:
// contra un recorrido independiente de los calendarios, traspasos, avisos y colchón,
// gasto variable sin lo periódico y supuestos.
#include <gtest/gtest.h>
#include <QTemporaryDir>

#include "../datos/ApoyoDatos.h"
#include "core/comun/Excepcion.h"
#include "core/copias/CopiaSeguridad.h"
#include "support/Respondedor.h"
#include "core/mantenimiento/Mantenimiento.h"
#include "core/periodicos/Periodicos.h"
#include "core/presupuestos/InformePresupuesto.h"
#include "core/presupuestos/Presupuestos.h"
#include "../informes/ApoyoInformes.h"
#include "core/prevision/Prevision.h"
#include "support/HuellaCarpeta.h"

using namespace velquin;
using namespace velquin::pruebas;

namespace {

// Builds a Dinero from whole currency units, so E(300) reads as 300,00 in the expectations; finer
// amounts use DesdeCentimos or DesdeDiezmilesimas instead.
Dinero E(qint64 unidades)
{
    return Dinero::DesdeUnidades(unidades);
}

// Fixture shared by every test: a fresh data folder with two accounts, Banco opening at 1000 and
// Caja at zero, plus the groups of the "Ingresos y Gastos" class in IndGrupo order, which tests
// pick as grupos[0], grupos[1] and grupos[2].
class PresupuestosTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Several tests expect ErrorVelquin throws, which would otherwise reach the process-wide
        // exception log; TearDown switches it back on so later tests find it as before.
        tExcepcion::Instancia().FijarRegistroActivo(false);
        d.FijarCarpetaDatos(carpeta.Carpeta());
        d.Iniciar();
        banco = AnadirCuenta(d, QStringLiteral("Banco"), E(1000));
        caja = AnadirCuenta(d, QStringLiteral("Caja"), Dinero());
        // The class id is looked up by name rather than assumed, since entries, periodic series
        // and new groups all need it.
        clase = Valor(QStringLiteral("SELECT IndClase FROM BdClases WHERE Clase = 'Ingresos y Gastos'")).toLongLong();
        tUsoConexion uso(d.DbVelquin);
        // The connection use taken just before stays alive until the loop ends, covering every
        // Paso on this statement.
        tSentencia s(d.DbVelquin, QStringLiteral("SELECT IndGrupo FROM BdGrupos WHERE pClase = ?1 ORDER BY IndGrupo"));
        s.EnlazarEntero(1, clase);
        while (s.Paso())
            grupos << s.Entero(0);
        // Tests index up to grupos[2], so fewer than three groups would read past the list.
        ASSERT_GE(grupos.size(), 3);
    }
    void TearDown() override { tExcepcion::Instancia().FijarRegistroActivo(true); }
    QVariant Valor(const QString &sql, const QVariantList &p = {})
    {
        tUsoConexion uso(d.DbVelquin);
        return d.DbVelquin.ValorUnico(sql, p);
    }
    // Adds one entry; tipo 1 is money out and tipo 0 money in, as the sign checks in the forecast
    // tests show. Contabilidad defaults to 1, and an account of 0 means Banco.
    void Apunte(qint64 tipo, const QDate &fecha, Dinero importe, qint64 grupo, qint64 conta = 1, qint64 cuenta = 0)
    {
        DatosApunte a;
        a.conta = conta;
        a.cuenta = cuenta ? cuenta : banco;
        a.clase = clase;
        a.grupo = grupo;
        a.tipo = tipo;
        a.fecha = fecha;
        a.importe = importe;
        ASSERT_GT(AnadirApunte(d, a), 0);
    }
    // Runs f against a budget service inside one transaction. Confirmar is reached only if f
    // returns; when f throws, the exception leaves Grabar before confirming, which the
    // EXPECT_THROW cases rely on.
    template <class F>
    void Grabar(F &&f)
    {
        tTransaccion t(d.DbVelquin);
        tServicioPresupuestos s(d);
        f(s);
        t.Confirmar();
    }
    // Apunte periódico como el editor: la cabecera y su calendario en una transacción.
    qint64 AltaPeriodico(const QDate &inicio, const QDate &fin, qint64 tipoPeriodo, qint64 f, qint64 tipo, qint64 grupo,
                         Dinero importe, qint64 cuenta = 0, const QString &concepto = QStringLiteral("P"))
    {
        tServicioPeriodicos sp(d, tClasePeriodica::Apuntes);
        tTransaccion t(d.DbVelquin);
        const qint64 id = InsertarFila(d.DbVelquin, QStringLiteral("BdPeriodicos"),
                                       {{QStringLiteral("pTipoPeriodico"), tipoPeriodo},
                                        {QStringLiteral("FechaInicio"), inicio},
                                        {QStringLiteral("FechaFin"), fin},
                                        {QStringLiteral("fActivo"), true},
                                        {QStringLiteral("Frecuencia"), f},
                                        {QStringLiteral("Descripcion"), concepto},
                                        {QStringLiteral("pConta"), 1},
                                        {QStringLiteral("pCuenta"), cuenta ? cuenta : banco},
                                        {QStringLiteral("pTipoOperacion"), tipo},
                                        {QStringLiteral("pClase"), clase},
                                        {QStringLiteral("pGrupo"), grupo},
                                        {QStringLiteral("Concepto"), concepto},
                                        {QStringLiteral("Importe"), QVariant::fromValue(importe)}});
        // The calendar is built from the same dates, period type and frequency stored in the
        // header; later tests mark rows of BdPeriodicosDet as noted by pPeriodico, so they depend
        // on this step having run.
        sp.GenerarCalendario(id, inicio, fin, tipoPeriodo, f);
        t.Confirmar();
        return id;
    }
    // Linear search by group id. The pointer points into filas, so the list must outlive it;
    // nullptr means the group has no row.
    static const tFilaPresupuesto *Fila(const QList<tFilaPresupuesto> &filas, qint64 grupo)
    {
        for (const tFilaPresupuesto &f : filas)
            if (f.grupo == grupo)
                return &f;
        return nullptr;
    }

    // Fixed clock at 10 June 2025, 09:00, the same day the forecast tests pass as hoy.
    RelojFijo reloj{QDateTime(QDate(2025, 6, 10), QTime(9, 0))};
    // Declared before d, so it is built first and destroyed after d, keeping the folder in place
    // while d uses it.
    DatosTemporales carpeta;
    TFormDatos d;
    qint64 banco = 0, caja = 0, clase = 0;
    QList<qint64> grupos;
};

} // namespace

// Worked figures: comida plans 300 and spends 120 − 20 refund = 100, leaving 200. Sueldo collects
// 2100 − 50 = 2050 against 2000, so disponible is +50. The 999 from 2024, the 777 in contabilidad
// 2 and the 400 transfer reach no row.
TEST_F(PresupuestosTest, LoRealRestaDevolucionesYNoCuentaTraspasos)
{
    const qint64 comida = grupos[0], sueldo = grupos[1], ocio = grupos[2];
    Grabar([&](tServicioPresupuestos &s) {
        s.FijarImporte(1, comida, 2025, 3, E(300), false);
        s.FijarImporte(1, sueldo, 2025, 3, E(2000), true);
    });
    Apunte(1, QDate(2025, 3, 2), E(120), comida);
    Apunte(0, QDate(2025, 3, 9), E(20), comida); // devolución
    Apunte(0, QDate(2025, 3, 28), E(2100), sueldo);
    Apunte(1, QDate(2025, 3, 28), E(50), sueldo); // un gasto en un grupo de ingresos
    Apunte(1, QDate(2025, 3, 15), E(45), ocio);    // sin presupuesto
    Apunte(0, QDate(2025, 4, 15), E(5), ocio);
    Apunte(1, QDate(2024, 3, 5), E(999), comida);  // otro año
    {
        tTransaccion t(d.DbVelquin);
        // Contabilidad 2 must exist before an entry can be recorded in it.
        InsertarFila(d.DbVelquin, QStringLiteral("BdContas"),
                     {{QStringLiteral("Conta"), QStringLiteral("Otra")}, {QStringLiteral("IndConta"), 2}});
        t.Confirmar();
    }
    Apunte(1, QDate(2025, 3, 5), E(777), comida, 2); // otra contabilidad
    // Un traspaso entre cuentas propias no es ni gasto ni ingreso.
    ASSERT_TRUE(CambioAceptado(d, [&](tServicioApuntes &s) {
        tApunte envio;
        envio.conta = 1;
        envio.cuenta = banco;
        envio.clase = clase;
        envio.grupo = comida; // aunque lleve un grupo presupuestado
        envio.tipo = 1;
        envio.fecha = QDate(2025, 3, 20);
        envio.importe = E(400);
        tApunte recepcion = envio;
        recepcion.cuenta = caja;
        recepcion.tipo = 0;
        s.AnadirTraspaso(envio, recepcion);
    }));

    const tPresupuesto p = CalcularPresupuesto(d, 1, 2025);
    ASSERT_EQ(p.gastos.size(), 1);
    ASSERT_EQ(p.ingresos.size(), 1);
    // meses is zero-based, so index 2 is March.
    const tMesPresupuesto &c = p.gastos[0].meses[2];
    EXPECT_EQ(c.plan, E(300));
    EXPECT_EQ(c.real, E(100));
    EXPECT_EQ(c.disponible, E(200));
    const tMesPresupuesto &i = p.ingresos[0].meses[2];
    EXPECT_EQ(i.real, E(2050));
    EXPECT_EQ(i.disponible, E(50)); // cobrado de más
    // "Sin presupuestar": el ocio de marzo (gasto) y la devolución de abril que lo reduce.
    EXPECT_EQ(p.sinGastos.nombreGrupo, kSinPresupuestar);
    EXPECT_EQ(p.sinGastos.meses[2].real, E(45));
    EXPECT_EQ(p.sinGastos.meses[3].real, E(-5));
    // Ocio is the only group with entries but no plan, so it is the only one gathered into this
    // row.
    EXPECT_EQ(p.sinGastos.grupos, QList<qint64>{ocio});
    // Total takes a 1-based month, or 0 for the whole year: March is comida's 100 plus ocio's 45 =
    // 145; the year adds April's −5 for 140. Only sueldo has an income plan, so the yearly income
    // plan is 2000.
    EXPECT_EQ(p.Total(false, 3).real, E(145));
    EXPECT_EQ(p.Total(false, 0).real, E(140));
    EXPECT_EQ(p.Total(true, 0).plan, E(2000));
}

TEST_F(PresupuestosTest, ArrastreDeCadaModoMesAMes)
{
    // Worked rows, with plan 100 and spending 60, 170, 100, 0: classic starts over each month (40,
    // −70, 0, 100). Envelopes without carry drop January's +40 but keep February's −70 into March,
    // reaching 30 in April; with carry, 40 + 100 − 170 = −30. With PorAsignar excess the overspend
    // shows that month, the next starts from 0, and porAsignar pays it: 300 − 30 = 270 with carry,
    // 300 − 70 = 230 without.
    struct Caso {
        const char *nombre;
        tModoPresupuesto modo;
        bool arrastre;
        tExcesoSobre exceso;
        std::array<qint64, 4> disponible; // de enero a abril
        std::array<qint64, 4> porAsignar;
    };
    // Plan 100 cada mes; gasto 60, 170, 100, 0. Ingresos 500 en enero.
    const Caso casos[] = {
        {"clásico", tModoPresupuesto::Clasico, true, tExcesoSobre::Negativo, {40, -70, 0, 100}, {0, 0, 0, 0}},
        {"sobres sin arrastre", tModoPresupuesto::Sobres, false, tExcesoSobre::Negativo, {40, -70, -70, 30},
         {400, 300, 200, 100}},
        {"sobres con arrastre", tModoPresupuesto::Sobres, true, tExcesoSobre::Negativo, {40, -30, -30, 70},
         {400, 300, 200, 100}},
        {"exceso de por asignar", tModoPresupuesto::Sobres, true, tExcesoSobre::PorAsignar, {40, -30, 0, 100},
         {400, 270, 170, 70}},
        {"sin arrastre, exceso de por asignar", tModoPresupuesto::Sobres, false, tExcesoSobre::PorAsignar,
         {40, -70, 0, 100}, {400, 230, 130, 30}},
    };
    const qint64 g = grupos[0], sueldo = grupos[1];
    const qint64 gastos[] = {60, 170, 100, 0};
    for (int m = 0; m < 4; ++m)
        if (gastos[m] > 0)
            Apunte(1, QDate(2025, m + 1, 10), E(gastos[m]), g);
    // This January income feeds porAsignar in envelope mode, which falls by each month's plan of
    // 100: 400, 300, 200, 100; classic mode keeps it at zero.
    Apunte(0, QDate(2025, 1, 2), E(500), sueldo);
    // RepartirAnual(1200) yields 100 per month, the plan the table assumes.
    Grabar([&](tServicioPresupuestos &s) { s.FijarImportes(1, g, 2025, RepartirAnual(E(1200)), false); });
    // Each case rewrites only the mode and the group's rule over the same plan and entries, so the
    // rows differ by rule alone.
    for (const Caso &c : casos) {
        Grabar([&](tServicioPresupuestos &s) {
            s.FijarModo(1, c.modo);
            s.FijarRegla(1, g, {false, c.arrastre, c.exceso, true});
        });
        const tPresupuesto p = CalcularPresupuesto(d, 1, 2025);
        ASSERT_EQ(p.modo, c.modo) << c.nombre;
        const tFilaPresupuesto *f = Fila(p.gastos, g);
        ASSERT_NE(f, nullptr) << c.nombre;
        for (int m = 0; m < 4; ++m) {
            EXPECT_EQ(f->meses[m].disponible, E(c.disponible[m])) << c.nombre << ", mes " << m + 1;
            EXPECT_EQ(p.porAsignar[m], E(c.porAsignar[m])) << c.nombre << ", mes " << m + 1;
        }
        // Las reglas grabadas no cambian por calcular.
        const tReglaGrupo r = ReglasPresupuesto(d, 1).value(g);
        EXPECT_EQ(r.arrastre, c.arrastre);
        EXPECT_EQ(r.exceso, c.exceso);
        EXPECT_EQ(ModoPresupuesto(d, 1), c.modo);
    }
}

// Worked figures: g plans 200 and spends 250, giving −50 and 250 / 200 = 125 %. The 10 in
// grupos[2] and the 1000 in grupos[1] have no plan and go to Sin presupuestar rows. Spending
// totals 260, −60, 130 %, and 1000 − 200 = 800 remains to assign after May.
TEST_F(PresupuestosTest, InformeDelMesConSusTotales)
{
    const qint64 g = grupos[0];
    Grabar([&](tServicioPresupuestos &s) {
        s.FijarImporte(1, g, 2025, 5, E(200), false);
        s.FijarModo(1, tModoPresupuesto::Sobres);
    });
    Apunte(1, QDate(2025, 5, 3), E(250), g);
    Apunte(1, QDate(2025, 5, 4), E(10), grupos[2]);
    Apunte(0, QDate(2025, 5, 5), E(1000), grupos[1]);
    const tPresupuesto p = CalcularPresupuesto(d, 1, 2025);
    // Month 5 selects May; amounts come out in the CSV with a decimal comma, as in "1000,00".
    const auto informe = CrearInformePresupuesto(p, QStringLiteral("Casa"), 5,
                                                 tFormatosImporte(QStringLiteral("#,##0.00 €"), QStringLiteral("#,##0.00"), 1));
    MedidorFijo medidor;
    const auto doc = Producir(*informe, medidor);
    const QList<QStringList> filas = FilasCsv(doc->Csv());
    const QString grupo = Valor(QStringLiteral("SELECT Grupo FROM BdGrupos WHERE IndGrupo = ?1"), {g}).toString();
    // One header row plus five data rows.
    ASSERT_EQ(filas.size(), 1 + 5);
    EXPECT_EQ(filas[0], QStringList({"Clase", "Grupo", "Presupuestado", "Real", "Disponible", "%"}));
    EXPECT_EQ(filas[1], QStringList({"", kSinPresupuestar, "0,00", "1000,00", "1000,00", ""}));
    EXPECT_EQ(filas[2], QStringList({"Total", "Ingresos", "0,00", "1000,00", "1000,00", ""}));
    EXPECT_EQ(filas[3], QStringList({"Ingresos y Gastos", grupo, "200,00", "250,00", "-50,00", "125 %"}));
    EXPECT_EQ(filas[5], QStringList({"Total", "Gastos", "200,00", "260,00", "-60,00", "130 %"}));
    EXPECT_TRUE(TextosDocumento(*doc).contains(QStringLiteral("Por asignar a final de Mayo: 800,00 €")));
}

// December 2024 plans 100 and spends 30, so 70 carries into January, where the 50 plan raises
// disponible to 120.
TEST_F(PresupuestosTest, ElSobreLlegaDelAnioAnterior)
{
    const qint64 g = grupos[0];
    Grabar([&](tServicioPresupuestos &s) {
        s.FijarModo(1, tModoPresupuesto::Sobres);
        s.FijarImporte(1, g, 2024, 12, E(100), false);
        s.FijarImporte(1, g, 2025, 1, E(50), false);
        s.FijarRegla(1, g, {false, true, tExcesoSobre::Negativo, true});
    });
    Apunte(1, QDate(2024, 12, 3), E(30), g);
    const tPresupuesto p = CalcularPresupuesto(d, 1, 2025);
    const tFilaPresupuesto *f = Fila(p.gastos, g);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->meses[0].arrastre, E(70));
    EXPECT_EQ(f->meses[0].disponible, E(120));
    EXPECT_EQ(f->DisponibleAnio(p.modo), E(120)); // diciembre: nada más entra ni sale
}

TEST_F(PresupuestosTest, ImportesSoloPositivosYRepartoExacto)
{
    // A negative amount is rejected.
    EXPECT_THROW(Grabar([&](tServicioPresupuestos &s) { s.FijarImporte(1, grupos[0], 2025, 1, E(-1), false); }),
                 ErrorVelquin);
    // Un tope que deja sumar el año y los arrastres sin salirse del tipo.
    EXPECT_THROW(Grabar([&](tServicioPresupuestos &s) { s.FijarImporte(1, grupos[0], 2025, 1, E(1000000000), false); }),
                 ErrorVelquin);
    // Month 13 is outside 1 to 12 and is rejected.
    EXPECT_THROW(Grabar([&](tServicioPresupuestos &s) { s.FijarImporte(1, grupos[0], 2025, 13, E(1), false); }),
                 ErrorVelquin);
    // Contabilidad 99 is not created here, and writing to it is rejected.
    EXPECT_THROW(Grabar([&](tServicioPresupuestos &s) { s.FijarImporte(99, grupos[0], 2025, 1, E(1), false); }),
                 ErrorVelquin);
    // For each annual amount, zero included, the twelve parts must add up exactly, and no month
    // may exceed the first by more than 199 ten-thousandths.
    for (const Dinero anual : {E(1000), Dinero::DesdeCentimos(100001), Dinero::DesdeDiezmilesimas(12345678), E(0)}) {
        const auto meses = RepartirAnual(anual);
        Dinero suma;
        for (const Dinero m : meses) {
            suma += m;
            EXPECT_LE((m - meses[0]).Diezmilesimas(), 100 + 99);
        }
        EXPECT_EQ(suma, anual);
    }
    // Un importe a cero borra su fila.
    Grabar([&](tServicioPresupuestos &s) { s.FijarImporte(1, grupos[0], 2025, 2, E(10), false); });
    Grabar([&](tServicioPresupuestos &s) { s.FijarImporte(1, grupos[0], 2025, 2, Dinero(), false); });
    // The count covers the whole table, so it also requires that the rejected writes above left no
    // rows.
    EXPECT_EQ(Valor(QStringLiteral("SELECT count(*) FROM AuxPresupuestos")).toLongLong(), 0);
}

TEST_F(PresupuestosTest, PropuestasDePeriodicosMediasYMesAnterior)
{
    const qint64 luz = grupos[0], sueldo = grupos[1];
    // Recibo de luz el último día de cada mes desde el 31 de enero; sueldo cada 2 semanas.
    const auto alta = [&](const QDate &inicio, qint64 tipoPeriodo, qint64 f, qint64 tipo, qint64 grupo, Dinero importe) {
        AltaPeriodico(inicio, QDate(2026, 12, 31), tipoPeriodo, f, tipo, grupo, importe);
    };
    alta(QDate(2025, 1, 31), PeriodoMeses, 1, 1, luz, E(60));
    alta(QDate(2025, 1, 3), PeriodoSemanas, 2, 0, sueldo, E(900));
    // Proposal built from the periodic series for 2025: luz must give 60 in every month although
    // it starts on the 31st, and sueldo is flagged as income.
    const tPropuestaPresupuesto per = PropuestaPeriodicos(d, 1, 2025);
    ASSERT_TRUE(per.contains(luz) && per.contains(sueldo));
    EXPECT_FALSE(per[luz].ingreso);
    EXPECT_TRUE(per[sueldo].ingreso);
    // Independiente: quincenas desde el 3 de enero, contadas por mes.
    std::array<int, 12> quincenas{};
    // Counts the fortnightly dates from 3 January by month on its own, so a month with three
    // paydays, such as January (3, 17 and 31), expects 2700.
    for (QDate f(2025, 1, 3); f.year() == 2025; f = QDate::fromJulianDay(f.toJulianDay() + 14))
        ++quincenas[f.month() - 1];
    for (int m = 0; m < 12; ++m) {
        EXPECT_EQ(per[luz].meses[m], E(60)) << m + 1;
        EXPECT_EQ(per[sueldo].meses[m], E(900 * quincenas[m])) << m + 1;
    }

    // Media de los tres meses antes de junio (marzo, abril y mayo), redondeada al céntimo.
    Apunte(1, QDate(2025, 2, 27), E(1000), grupos[2]); // fuera de la media
    Apunte(1, QDate(2025, 3, 1), E(100), grupos[2]);
    Apunte(1, QDate(2025, 5, 31), E(101), grupos[2]);
    Apunte(1, QDate(2025, 6, 1), E(1000), grupos[2]); // el mes de hoy no cuenta
    // Averages the three whole months before June: March 100, April 0, May 101, so 201 / 3 =
    // 67,00; the February and June entries fall outside.
    const tPropuestaPresupuesto medias = PropuestaMedias(d, 1, 2025, 3, QDate(2025, 6, 10));
    ASSERT_TRUE(medias.contains(grupos[2]));
    EXPECT_EQ(medias[grupos[2]].meses[6], Dinero::DesdeCentimos(6700));

    // The proposal is applied only to months 7 to 12; December of grupos[2] is set to 33, and then
    // the month before January 2026, December 2025, is copied into it.
    Grabar([&](tServicioPresupuestos &s) {
        s.AplicarPropuesta(1, 2025, per, 7, 12);
        s.FijarImporte(1, grupos[2], 2025, 12, E(33), false);
        s.CopiarMesAnterior(1, 2026, 1);
    });
    const auto importes2026 = ImportesPresupuesto(d, 1, 2026);
    EXPECT_EQ(importes2026.value(luz)[0], E(60));
    EXPECT_EQ(importes2026.value(grupos[2])[0], E(33));
    const auto importes2025 = ImportesPresupuesto(d, 1, 2025);
    EXPECT_TRUE(importes2025.value(luz)[5].EsCero()); // solo de julio a diciembre
    EXPECT_EQ(importes2025.value(luz)[6], E(60));
}

TEST_F(PresupuestosTest, IdaYVueltaPorUnaCopiaDeSeguridad)
{
    CarpetaProgramaTemporal programa;
    Grabar([&](tServicioPresupuestos &s) {
        s.FijarImporte(1, grupos[0], 2025, 7, E(321), false);
        s.FijarModo(1, tModoPresupuesto::Sobres);
        s.FijarRegla(1, grupos[0], {false, true, tExcesoSobre::PorAsignar, true});
    });
    // The account cushion is stored too, and the restore must bring it back.
    FijarColchonCuenta(d, banco, E(150));
    // The database is closed first, so the copy reads the folder with no open connection.
    d.CerrarBaseDatos();
    QTemporaryDir tmp;
    const QString archivo = tmp.filePath(QStringLiteral("copia.bck"));
    ASSERT_TRUE(RealizarCopia(carpeta.Carpeta(), archivo).bien);
    DatosTemporales destino;
    tRestauracion rest(archivo, destino.Carpeta());
    ASSERT_TRUE(rest.LeerConfiguracionCopia().bien);
    const tResultadoCopia r = rest.Restaurar();
    ASSERT_TRUE(r.bien) << qPrintable(r.error);
    EXPECT_TRUE(r.quitados.isEmpty()) << qPrintable(r.quitados.join(QLatin1Char('\n'))); // son tablas del programa
    // A second data object opened on the restored folder; every check reads from it.
    TFormDatos otro;
    otro.FijarCarpetaDatos(destino.Carpeta());
    otro.Iniciar();
    EXPECT_EQ(ImportesPresupuesto(otro, 1, 2025).value(grupos[0])[6], E(321));
    EXPECT_EQ(ModoPresupuesto(otro, 1), tModoPresupuesto::Sobres);
    EXPECT_EQ(ReglasPresupuesto(otro, 1).value(grupos[0]).exceso, tExcesoSobre::PorAsignar);
    EXPECT_EQ(ColchonCuenta(otro, banco), E(150));
}

TEST_F(PresupuestosTest, LosImportesSiguenASuGrupoTrasReordenar)
{
    // Un grupo nuevo con un nombre que va delante de todos: la reordenación renumera.
    tTransaccion t(d.DbVelquin);
    // One past the highest index is unused, so the insert cannot collide with an existing group.
    const qint64 nuevo = Valor(QStringLiteral("SELECT max(IndGrupo) + 1 FROM BdGrupos")).toLongLong();
    InsertarFila(d.DbVelquin, QStringLiteral("BdGrupos"),
                 {{QStringLiteral("pClase"), clase},
                  {QStringLiteral("Grupo"), QStringLiteral("Abonos")},
                  {QStringLiteral("IndGrupo"), nuevo}});
    t.Confirmar();
    Grabar([&](tServicioPresupuestos &s) { s.FijarImporte(1, nuevo, 2025, 1, E(42), false); });
    // Only the BdGrupos catalogue is checked and reordered; it must be out of order and the
    // reordering must succeed.
    for (const tCatalogo &c : CatalogosReordenables())
        if (c.tabla == QStringLiteral("BdGrupos")) {
            ASSERT_TRUE(CatalogoDesordenado(d.DbVelquin, c));
            ASSERT_TRUE(ReordenarCatalogo(d.DbVelquin, c));
        }
    const qint64 ahora =
        Valor(QStringLiteral("SELECT IndGrupo FROM BdGrupos WHERE Grupo = 'Abonos'")).toLongLong();
    // The index must have changed, otherwise the final check would pass without any renumbering.
    ASSERT_NE(ahora, nuevo);
    const auto importes = ImportesPresupuesto(d, 1, 2025);
    EXPECT_EQ(importes.value(ahora)[0], E(42));
}

// --- Previsión ---------------------------------------------------------------

namespace {

// Gregorian leap-year rule: 2024 and 2000 are leap years, 2100 is not.
bool Bisiesto(int a)
{
    return (a % 4 == 0 && a % 100 != 0) || a % 400 == 0;
}

// Days in month m, from 1 to 12, of year a.
int DiasMes(int a, int m)
{
    static const int dias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && Bisiesto(a) ? 29 : dias[m - 1];
}

// Recorrido independiente de un calendario: meses o años con el día recortado al
// último del mes (y que ya no vuelve a crecer), semanas de 7 días.
QList<QDate> Recorrido(const QDate &inicio, const QDate &fin, qint64 tipo)
{
    QList<QDate> r;
    // dia carries over between steps and only shrinks: from 31 January, February gives 28 and
    // every later month stays on 28; yearly from 29 February 2024, every later year falls on 28
    // February, 2028 included.
    int dia = inicio.day();
    for (int k = 0;; ++k) {
        QDate f;
        if (tipo == PeriodoSemanas) {
            f = QDate::fromJulianDay(inicio.toJulianDay() + 7 * k);
        } else {
            // Months counted from year 0: for a yearly series from 2024-02, k = 1 gives 2024 × 12
            // + 1 + 12, which splits back into 2025 and month 2.
            const int indice = inicio.year() * 12 + inicio.month() - 1 + (tipo == PeriodoMeses ? k : 12 * k);
            const int a = indice / 12, m = indice % 12 + 1;
            dia = std::min(dia, DiasMes(a, m));
            f = QDate(a, m, dia);
        }
        // Stops at the first date after fin; an inicio later than fin gives an empty list.
        if (f > fin)
            return r;
        r << f;
    }
}

} // namespace

TEST_F(PresupuestosTest, PrevisionSigueLosCalendariosYPoneHoyLoVencido)
{
    struct Serie {
        QDate inicio, fin;
        qint64 tipoPeriodo, tipo;
        qint64 importe;
    };
    const Serie series[] = {
        {{2025, 1, 31}, {2027, 12, 31}, PeriodoMeses, 1, 60},   // fin de mes
        {{2024, 2, 29}, {2030, 1, 1}, PeriodoAnos, 0, 500},     // 29 de febrero
        {{2025, 6, 1}, {2025, 9, 30}, PeriodoSemanas, 1, 10},   // semanal con fin
        {{2024, 1, 31}, {2024, 12, 31}, PeriodoMeses, 1, 999},  // ya terminado y anotado
    };
    const QDate hoy(2025, 6, 10);
    struct Esperado {
        QDate fecha;
        qint64 importe;
        bool vencido;
        bool operator<(const Esperado &o) const
        {
            return fecha != o.fecha ? fecha < o.fecha : importe < o.importe;
        }
        bool operator==(const Esperado &o) const = default;
    };
    QList<Esperado> esperado;
    for (const Serie &s : series) {
        const qint64 id = AltaPeriodico(s.inicio, s.fin, s.tipoPeriodo, 1, s.tipo, grupos[0], E(s.importe));
        // Every occurrence of the 999 series is marked as noted, so none of it is expected.
        if (s.importe == 999) {
            tUsoConexion uso(d.DbVelquin);
            d.DbVelquin.Ejecutar(QStringLiteral("UPDATE BdPeriodicosDet SET fAnotado = 1 WHERE pPeriodico = ?1"), {id});
            continue;
        }
        // Occurrences up to 24 months ahead are expected; any before hoy is overdue and expected
        // on hoy itself, so the first series' charges from 31 January to 28 May all appear on 10
        // June marked vencido. Tipo 0 is positive, others negative.
        for (const QDate &f : Recorrido(s.inicio, s.fin, s.tipoPeriodo))
            if (f <= hoy.addMonths(24))
                esperado << Esperado{std::max(f, hoy), s.tipo == 0 ? s.importe : -s.importe, f < hoy};
    }
    std::sort(esperado.begin(), esperado.end());

    tOpcionesPrevision op;
    op.cuentas = {banco};
    op.meses = 24;
    op.variable = tVariablePrevision::Ninguno;
    const QByteArray antes = HuellaCarpeta(carpeta.Carpeta());
    const tPrevision p = CalcularPrevision(d, op, hoy);
    EXPECT_EQ(HuellaCarpeta(carpeta.Carpeta()), antes); // la previsión no escribe

    // The horizon is hoy plus op.meses: 10 June 2027.
    EXPECT_EQ(p.hasta, QDate(2027, 6, 10));
    QList<Esperado> obtenido;
    // The running balance starts at Banco's opening 1000, the only account selected; each
    // movement's saldo must equal it after adding that movement.
    Dinero saldo = E(1000);
    for (const tMovimientoPrevisto &m : p.movimientos) {
        // All amounts here are whole units, so the integer division loses nothing.
        obtenido << Esperado{m.fecha, m.importe.Diezmilesimas() / Dinero::kEscala, m.vencido};
        saldo += m.importe;
        EXPECT_EQ(m.saldo, saldo) << qPrintable(m.fecha.toString(Qt::ISODate));
        EXPECT_EQ(m.origen, tOrigenPrevision::Periodico);
    }
    for (int i = 1; i < p.movimientos.size(); ++i)
        ASSERT_LE(p.movimientos[i - 1].fecha, p.movimientos[i].fecha);
    // Both lists are sorted by date and then amount, so same-day order does not affect the
    // comparison.
    std::sort(obtenido.begin(), obtenido.end());
    EXPECT_EQ(obtenido, esperado);
    const QList<Dinero> diario = p.SaldoDiario();
    // One balance per day from hoy to hasta, both included.
    ASSERT_EQ(diario.size(), hoy.daysTo(p.hasta) + 1);
    EXPECT_EQ(diario.last(), saldo);
    EXPECT_EQ(p.cuentas[0].minimo, *std::min_element(diario.begin(), diario.end()));
}

TEST_F(PresupuestosTest, PrevisionDeTraspasosAvisosYColchon)
{
    const QDate hoy(2025, 6, 10);
    {
        tServicioPeriodicos st(d, tClasePeriodica::Traspasos);
        tTransaccion t(d.DbVelquin);
        const qint64 id = InsertarFila(d.DbVelquin, QStringLiteral("BdTraspasosPer"),
                                       {{QStringLiteral("pTipoPeriodico"), PeriodoMeses},
                                        {QStringLiteral("FechaInicio"), QDate(2025, 7, 5)},
                                        {QStringLiteral("FechaFin"), QDate(2026, 7, 5)},
                                        {QStringLiteral("fActivo"), true},
                                        {QStringLiteral("Frecuencia"), 1},
                                        {QStringLiteral("Descripcion"), QStringLiteral("Ahorro")},
                                        {QStringLiteral("pConta"), 1},
                                        {QStringLiteral("pCuentaEnv"), banco},
                                        {QStringLiteral("pCuentaRec"), caja},
                                        {QStringLiteral("Concepto"), QStringLiteral("Ahorro")},
                                        {QStringLiteral("Importe"), QVariant::fromValue(E(700))}});
        st.GenerarCalendario(id, QDate(2025, 7, 5), QDate(2026, 7, 5), PeriodoMeses, 1);
        t.Confirmar();
    }
    tOpcionesPrevision op;
    op.conta = 1;
    // Two months from 10 June reach 10 August, so only the July and August transfers fall inside;
    // diasRecepcion 2 moves each receipt from the 5th to the 7th.
    op.meses = 2;
    op.variable = tVariablePrevision::Ninguno;
    op.diasRecepcion = 2;
    const tPrevision p = CalcularPrevision(d, op, hoy);
    ASSERT_EQ(p.cuentas.size(), 2);
    QStringList vistos;
    for (const tMovimientoPrevisto &m : p.movimientos)
        vistos << QStringLiteral("%1 %2 %3").arg(m.fecha.toString(Qt::ISODate)).arg(m.cuenta).arg(m.importe.TextoDatos());
    EXPECT_EQ(vistos, QStringList({QStringLiteral("2025-07-05 %1 -700").arg(banco),
                                   QStringLiteral("2025-07-07 %1 700").arg(caja),
                                   QStringLiteral("2025-08-05 %1 -700").arg(banco),
                                   QStringLiteral("2025-08-07 %1 700").arg(caja)}));
    // Both accounts of contabilidad 1 count: 1000 + 0.
    EXPECT_EQ(p.saldoInicial, E(1000));
    // The combined lowest is 300, while each 700 has left Banco on the 5th and not yet reached
    // Caja on the 7th. Banco alone drops to 300 in July and −400 in August.
    EXPECT_EQ(p.minimo, E(300));

    // Avisa al cruzar cero o el colchón; la caja, ya por debajo del suyo hoy, no avisa.
    EXPECT_EQ(AvisosPrevision(d, hoy, 3), QStringList{QStringLiteral("Banco quedará en −400,00 € el 05/08/2025")});
    // Caja's balance of 0 is already below this cushion of 50.
    FijarColchonCuenta(d, caja, E(50));
    FijarColchonCuenta(d, banco, E(500));
    EXPECT_EQ(ColchonCuenta(d, banco), E(500));
    // With a 500 cushion, the first crossing is July's 300, earlier than the zero crossing in
    // August.
    EXPECT_EQ(AvisosPrevision(d, hoy, 3), QStringList{QStringLiteral("Banco quedará en 300,00 € el 05/07/2025")});
}

TEST_F(PresupuestosTest, PrevisionConGastoVariableSinLoPeriodicoYSupuestos)
{
    const QDate hoy(2025, 6, 10);
    const qint64 g = grupos[2];
    const qint64 id = AltaPeriodico(QDate(2025, 4, 15), QDate(2025, 12, 31), PeriodoMeses, 1, 1, g, E(90));
    {
        tUsoConexion uso(d.DbVelquin);
        // Occurrences before June are marked noted; the real 90 entries of April and May stand for
        // them.
        d.DbVelquin.Ejecutar(
            QStringLiteral("UPDATE BdPeriodicosDet SET fAnotado = 1 WHERE pPeriodico = ?1 AND Fecha < '2025-06-01'"), {id});
    }
    for (const QDate &f : {QDate(2025, 3, 3), QDate(2025, 4, 3), QDate(2025, 5, 3)})
        Apunte(1, f, E(300), g);
    Apunte(1, QDate(2025, 4, 15), E(90), g);
    Apunte(1, QDate(2025, 5, 15), E(90), g);
    Apunte(0, QDate(2025, 5, 20), E(40), g); // devolución: la media baja
    Apunte(1, QDate(2025, 2, 3), E(5000), g); // fuera de los tres meses

    tOpcionesPrevision op;
    op.cuentas = {banco};
    op.meses = 2;
    op.variable = tVariablePrevision::Media3;
    // The expected list shows Lavadora, with 0 as last field, appearing once, while Clases, with
    // 1, repeats on the 20th of each month; its 20 May date, before hoy, is not listed.
    op.supuestos = {{banco, QDate(2025, 7, 1), QStringLiteral("Lavadora"), E(-50), 0},
                    {banco, QDate(2025, 5, 20), QStringLiteral("Clases"), E(20), 1}};
    const tPrevision p = CalcularPrevision(d, op, hoy);
    QStringList vistos;
    for (const tMovimientoPrevisto &m : p.movimientos)
        vistos << QStringLiteral("%1 %2 %3").arg(m.fecha.toString(Qt::ISODate), m.concepto, m.importe.TextoDatos());
    // Media: (900 + 180 - 40 - 180 periódicos) / 3 = 286,67; junio, 21 de 30 días, al céntimo.
    const QString grupo = Valor(QStringLiteral("SELECT Grupo FROM BdGrupos WHERE IndGrupo = ?1"), {g}).toString();
    // June has 21 days left from the 10th to the 30th: 286,666… × 21 / 30 = 200,666…, rounded to
    // 200,67; July takes the full 286,67.
    EXPECT_EQ(vistos, QStringList({QStringLiteral("2025-06-15 P -90"),
                                   QStringLiteral("2025-06-15 Gasto variable: %1 -200.67").arg(grupo),
                                   QStringLiteral("2025-06-20 Clases 20"),
                                   QStringLiteral("2025-07-01 Lavadora -50"),
                                   QStringLiteral("2025-07-15 P -90"),
                                   QStringLiteral("2025-07-15 Gasto variable: %1 -286.67").arg(grupo),
                                   QStringLiteral("2025-07-20 Clases 20")}));
}
