// Series y totales de los gráficos de ingresos y gastos: meses de un año,
// totales por catálogo, traspasos ocultos, moneda alternativa y apuntes cuya
// categoría ya no existe.
#include <gtest/gtest.h>

#include "../datos/ApoyoDatos.h"
#include "core/graficos/CalculoGraficos.h"

using namespace velquin;
using namespace velquin::pruebas;

namespace {

class CalculoGraficosTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets a fresh data folder. Apart from the catalogues that Iniciar sets up, the
        // only account is the Banco one added here.
        d.FijarCarpetaDatos(carpeta.Carpeta());
        d.Iniciar();
        cuenta = AnadirCuenta(d, QStringLiteral("Banco"), Dinero());
        // Id of the transfers group. Apunte puts it in class 1 to make transfer entries.
        traspasos = d.IdGrupoTraspasos();
    }
    // Apunte de la clase 2 ("Ingresos y Gastos"), grupo 2, salvo que se diga otro.
    void Apunte(qint64 tipo, QDate fecha, qint64 unidades, qint64 grupo = 2, qint64 clase = 2, qint64 enCuenta = 0)
    {
        // An enCuenta of 0 falls back to the fixture's account. The add must return a positive id,
        // or the helper fails the test.
        DatosApunte a;
        a.cuenta = enCuenta ? enCuenta : cuenta;
        a.clase = clase;
        a.grupo = grupo;
        a.tipo = tipo;
        a.fecha = fecha;
        a.importe = Dinero::DesdeUnidades(unidades);
        ASSERT_GT(AnadirApunte(d, a), 0);
    }
    static QList<qint64> Valores(const QList<tPuntoGrafico> &serie)
    {
        QList<qint64> r;
        for (const tPuntoGrafico &p : serie)
            r << p.valor.Diezmilesimas() / Dinero::kEscala;
        return r;
    }
    static QStringList Etiquetas(const QList<tPuntoGrafico> &serie)
    {
        QStringList r;
        for (const tPuntoGrafico &p : serie)
            r << p.etiqueta;
        return r;
    }

    // Fixed clock for the fixture's lifetime.
    RelojFijo reloj;
    DatosTemporales carpeta;
    TFormDatos d;
    qint64 cuenta = 0;
    qint64 traspasos = 0;
};

} // namespace

TEST(EtiquetasGrafico, MesesEnEspanolConDosCifrasDelAnio)
{
    EXPECT_EQ(EtiquetaMesGrafico(2025, 1), QStringLiteral("Ene-25"));
    EXPECT_EQ(EtiquetaMesGrafico(2009, 8), QStringLiteral("Ago-09"));
    // Year 1900 keeps its last two digits, "00". Month 13 gives an empty label.
    EXPECT_EQ(EtiquetaMesGrafico(1900, 12), QStringLiteral("Dic-00"));
    EXPECT_EQ(EtiquetaMesGrafico(2025, 13), QString());
}

TEST_F(CalculoGraficosTest, AnioSinApuntesDaDoceMesesACero)
{
    Apunte(0, QDate(2024, 6, 1), 500); // otro año
    // Default filter and default currency. The only entry is in 2024, so nothing falls in 2025.
    const tResultadoGrafico r = CalcularGraficoMeses(d, {}, 2025, {});
    const QStringList meses{"Ene-25", "Feb-25", "Mar-25", "Abr-25", "May-25", "Jun-25",
                            "Jul-25", "Ago-25", "Sep-25", "Oct-25", "Nov-25", "Dic-25"};
    EXPECT_EQ(Etiquetas(r.ingresos), meses);
    EXPECT_EQ(Etiquetas(r.gastos), meses);
    // There are always twelve points, one per month, even in a year with no entries.
    EXPECT_EQ(Valores(r.ingresos), QList<qint64>(12, 0));
    EXPECT_EQ(Valores(r.gastos), QList<qint64>(12, 0));
    EXPECT_TRUE(r.totalIngresos.EsCero() && r.totalGastos.EsCero() && r.Diferencia().EsCero());
    EXPECT_EQ(r.titulo, QStringLiteral("Ingresos y gastos por meses"));
}

TEST_F(CalculoGraficosTest, MesesConMasGastosQueIngresos)
{
    // Type 0 counts as income and type 1 as expense.
    Apunte(0, QDate(2025, 1, 1), 100);
    Apunte(0, QDate(2025, 1, 31), 50);
    Apunte(1, QDate(2025, 1, 15), 30);
    Apunte(1, QDate(2025, 12, 31), 400);
    Apunte(2, QDate(2025, 5, 5), 999); // otro tipo: no cuenta
    Apunte(1, QDate(2026, 1, 1), 777); // otro año
    const tResultadoGrafico r = CalcularGraficoMeses(d, {}, 2025, {});
    // January income is 100 + 50 = 150; the 1st and the 31st both fall inside the month.
    EXPECT_EQ(Valores(r.ingresos), (QList<qint64>{150, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Valores(r.gastos), (QList<qint64>{30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 400}));
    EXPECT_EQ(r.totalIngresos, Dinero::DesdeUnidades(150));
    EXPECT_EQ(r.totalGastos, Dinero::DesdeUnidades(430));
    // Diferencia is income minus expense: 150 − 430 = −280.
    EXPECT_EQ(r.Diferencia(), Dinero::DesdeUnidades(-280));
}

TEST_F(CalculoGraficosTest, TraspasosOcultosConElGrupoDeTraspasos)
{
    // Two transfer entries in class 1 and one ordinary expense in class 2, all in March, which is
    // index 2 of the month series.
    Apunte(0, QDate(2025, 3, 1), 100, traspasos, 1);
    Apunte(1, QDate(2025, 3, 1), 100, traspasos, 1);
    Apunte(1, QDate(2025, 3, 2), 20, 2, 2);
    struct Caso {
        const char *nombre;
        qint64 clase, grupo;
        bool ocultar;
        qint64 ingresos, gastos;
    };
    // A clase and grupo of -1 leave those filters off. With nothing hidden, income is 100 and
    // expense is 100 + 20 = 120. Hiding transfers removes the pair even when the transfers group
    // itself is the one chosen, giving 0 and 0.
    const Caso casos[] = {
        {"todo a la vista", -1, -1, false, 100, 120},
        {"traspasos ocultos", -1, -1, true, 0, 20},
        {"grupo de traspasos a la vista", 1, traspasos, false, 100, 100},
        {"grupo de traspasos oculto", 1, traspasos, true, 0, 0},
        {"otro grupo con traspasos ocultos", 2, 2, true, 0, 20},
    };
    for (const Caso &c : casos) {
        tFiltroApuntes f;
        f.clase = c.clase;
        f.grupo = c.grupo;
        f.ocultarTraspasos = c.ocultar;
        // Each case reads only March, and the yearly totals must equal March's values, because
        // every entry is in March.
        const tResultadoGrafico m = CalcularGraficoMeses(d, f, 2025, {});
        EXPECT_EQ(m.ingresos[2].valor, Dinero::DesdeUnidades(c.ingresos)) << c.nombre;
        EXPECT_EQ(m.gastos[2].valor, Dinero::DesdeUnidades(c.gastos)) << c.nombre;
        EXPECT_EQ(m.totalIngresos, Dinero::DesdeUnidades(c.ingresos)) << c.nombre;
        EXPECT_EQ(m.totalGastos, Dinero::DesdeUnidades(c.gastos)) << c.nombre;
        // El gráfico de totales por grupos aplica la misma regla.
        const tResultadoGrafico t = CalcularGraficoTotales(d, tTipoGrafico::Grupos, f,
                                                           CategoriasGrafico(d, tTipoGrafico::Grupos, f), {});
        // The totals chart by groups, built from the same filter's categories, must give the same
        // sums as the month chart.
        EXPECT_EQ(t.totalIngresos, Dinero::DesdeUnidades(c.ingresos)) << c.nombre;
        EXPECT_EQ(t.totalGastos, Dinero::DesdeUnidades(c.gastos)) << c.nombre;
    }
}

TEST_F(CalculoGraficosTest, MonedaAlternativaMultiplicaValoresYTotales)
{
    Apunte(0, QDate(2025, 3, 10), 100);
    Apunte(1, QDate(2025, 3, 11), 10);
    // Alternative currency switched on, with factor 2.5.
    const tMonedaGrafico alternativa{true, 2.5};
    const tResultadoGrafico m = CalcularGraficoMeses(d, {}, 2025, alternativa);
    EXPECT_EQ(m.ingresos[2].valor, Dinero::DesdeUnidades(250));
    EXPECT_EQ(m.totalIngresos, Dinero::DesdeUnidades(250));
    // Income of 100 × 2.5 = 250, minus expense of 10 × 2.5 = 25, gives 225, that is 22500 cents.
    EXPECT_EQ(m.Diferencia(), Dinero::DesdeCentimos(22500));
    // El factor solo cuenta con la moneda alternativa elegida.
    EXPECT_EQ(CalcularGraficoMeses(d, {}, 2025, {false, 2.5}).totalIngresos, Dinero::DesdeUnidades(100));
    // By accounts there is a single category, Banco, and it carries both converted amounts.
    const tResultadoGrafico t = CalcularGraficoTotales(
        d, tTipoGrafico::Cuentas, {}, CategoriasGrafico(d, tTipoGrafico::Cuentas, {}), alternativa);
    ASSERT_EQ(t.ingresos.size(), 1);
    EXPECT_EQ(t.ingresos[0].valor, Dinero::DesdeUnidades(250));
    // The converted expense of 25 is checked in cents, as 2500.
    EXPECT_EQ(t.gastos[0].valor, Dinero::DesdeCentimos(2500));
}

TEST_F(CalculoGraficosTest, TotalesPorCuentasConFiltroDeCuentaYPeriodo)
{
    const qint64 caja = AnadirCuenta(d, QStringLiteral("Caja"), Dinero());
    Apunte(0, QDate(2025, 1, 1), 10);
    Apunte(0, QDate(2025, 2, 1), 7, 2, 2, caja);
    Apunte(1, QDate(2025, 2, 2), 3, 2, 2, caja);
    // This 2026 expense lies after fechaFin, so it must not count.
    Apunte(1, QDate(2026, 2, 2), 1000, 2, 2, caja);
    tFiltroApuntes f;
    f.fechaFin = QDate(2025, 12, 31);
    // Sin filtro de cuenta: todo el catálogo por orden de nombre.
    const auto todas = CategoriasGrafico(d, tTipoGrafico::Cuentas, f);
    // Categories come in name order: Banco before Caja.
    EXPECT_EQ(todas, (QList<tCategoriaGrafico>{{cuenta, "Banco"}, {caja, "Caja"}}));
    const tResultadoGrafico r1 = CalcularGraficoTotales(d, tTipoGrafico::Cuentas, f, todas, {});
    EXPECT_EQ(Valores(r1.ingresos), (QList<qint64>{10, 7}));
    // Banco has no expense, so it shows 0; Caja shows 3.
    EXPECT_EQ(Valores(r1.gastos), (QList<qint64>{0, 3}));
    EXPECT_EQ(r1.titulo, QStringLiteral("Ingresos y gastos por cuentas"));
    // Con el filtro de la cuenta: una sola categoría.
    f.cuenta = caja;
    const auto una = CategoriasGrafico(d, tTipoGrafico::Cuentas, f);
    EXPECT_EQ(una, (QList<tCategoriaGrafico>{{caja, "Caja"}}));
    const tResultadoGrafico r2 = CalcularGraficoTotales(d, tTipoGrafico::Cuentas, f, una, {});
    EXPECT_EQ(Valores(r2.ingresos), (QList<qint64>{7}));
    EXPECT_EQ(r2.totalGastos, Dinero::DesdeUnidades(3));
    // With the account filter, Banco's entry is left out by the filter rather than counted as
    // omitted.
    EXPECT_EQ(r2.omitidos, 0);
}

TEST_F(CalculoGraficosTest, CategoriasDeCadaCatalogo)
{
    // Income in group 3 of class 2, and a transfer expense in class 1.
    Apunte(0, QDate(2025, 1, 1), 10, 3);
    Apunte(1, QDate(2025, 1, 1), 4, traspasos, 1);
    // Iniciar's catalogues give one contabilidad, two classes and 17 groups.
    tFiltroApuntes f;
    // Contabilidades y clases en el orden de su nombre.
    EXPECT_EQ(CategoriasGrafico(d, tTipoGrafico::Contas, f), (QList<tCategoriaGrafico>{{1, "Familiar"}}));
    EXPECT_EQ(CategoriasGrafico(d, tTipoGrafico::Clases, f),
              (QList<tCategoriaGrafico>{{1, "Grupos Esp"}, {2, "Ingr/Gtos"}}));
    const tResultadoGrafico clases =
        CalcularGraficoTotales(d, tTipoGrafico::Clases, f, CategoriasGrafico(d, tTipoGrafico::Clases, f), {});
    // Points follow the category list. Class 1 ("Grupos Esp") comes first, so its transfer expense
    // of 4 is the first point.
    EXPECT_EQ(Valores(clases.ingresos), (QList<qint64>{0, 10}));
    EXPECT_EQ(Valores(clases.gastos), (QList<qint64>{4, 0}));
    // Los grupos de todas las clases, o los de la clase elegida.
    EXPECT_EQ(CategoriasGrafico(d, tTipoGrafico::Grupos, f).size(), 17);
    f.clase = 1;
    EXPECT_EQ(CategoriasGrafico(d, tTipoGrafico::Grupos, f),
              (QList<tCategoriaGrafico>{{traspasos, "Traspasos"}}));
    f.clase = 2;
    const auto grupos = CategoriasGrafico(d, tTipoGrafico::Grupos, f);
    ASSERT_EQ(grupos.size(), 16);
    EXPECT_EQ(grupos.first().abreviatura, QString::fromUtf8("Alimentac."));
    EXPECT_EQ(grupos.last().abreviatura, QStringLiteral("Vivienda"));
}

TEST_F(CalculoGraficosTest, DiezCategoriasUnPuntoCadaUna)
{
    // Ten accounts: Banco plus "Cuenta 1" to "Cuenta 9".
    QList<qint64> cuentas{cuenta};
    for (int i = 1; i < 10; ++i)
        cuentas << AnadirCuenta(d, QStringLiteral("Cuenta %1").arg(i), Dinero());
    for (int i = 0; i < 10; ++i)
        Apunte(0, QDate(2025, 1, 1), i + 1, 2, 2, cuentas[i]);
    const auto categorias = CategoriasGrafico(d, tTipoGrafico::Cuentas, {});
    ASSERT_EQ(categorias.size(), 10);
    const tResultadoGrafico r = CalcularGraficoTotales(d, tTipoGrafico::Cuentas, {}, categorias, {});
    // By name, Banco sorts before "Cuenta 1"…"Cuenta 9", and the single digits keep those in
    // order. So the values run from 1 to 10, and their sum is 55.
    EXPECT_EQ(Valores(r.ingresos), (QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(r.totalIngresos, Dinero::DesdeUnidades(55));
}

TEST_F(CalculoGraficosTest, ApunteDeGrupoBorradoSeOmiteYSeCuenta)
{
    Apunte(0, QDate(2025, 1, 1), 10, 2);
    Apunte(0, QDate(2025, 1, 2), 5, 3);
    Apunte(1, QDate(2025, 1, 3), 8, 3);
    {
        // The group row is deleted straight from the database, leaving its two entries without a
        // catalogue row.
        tUsoConexion uso(d.DbVelquin);
        d.DbVelquin.Ejecutar(QStringLiteral("DELETE FROM BdGrupos WHERE IndGrupo = 3"));
    }
    const auto categorias = CategoriasGrafico(d, tTipoGrafico::Grupos, {});
    const tResultadoGrafico r = CalcularGraficoTotales(d, tTipoGrafico::Grupos, {}, categorias, {});
    // Both group 3 entries, income 5 and expense 8, are dropped and counted in omitidos. Only the
    // group 2 income of 10 remains.
    EXPECT_EQ(r.omitidos, 2);
    EXPECT_EQ(r.totalIngresos, Dinero::DesdeUnidades(10));
    EXPECT_EQ(r.totalGastos, Dinero());
    // El gráfico por meses no depende de los catálogos: cuenta todo.
    EXPECT_EQ(CalcularGraficoMeses(d, {}, 2025, {}).totalIngresos, Dinero::DesdeUnidades(15));
}

// Solo con movimientos: los grupos sin apuntes en el periodo no salen; los que tienen
// alguno, sí, aunque sea solo de gastos o fuera de la página; los totales no cambian.
TEST_F(CalculoGraficosTest, SoloLasCategoriasConMovimientosEnElPeriodo)
{
    // Group 3 has income in the period and group 9 has only an expense. Group 5's entry is dated
    // before fechaInicio.
    Apunte(0, QDate(2025, 1, 1), 10, 3);
    Apunte(1, QDate(2025, 3, 1), 4, 9);
    Apunte(1, QDate(2024, 3, 1), 99, 5); // fuera del periodo
    tFiltroApuntes f;
    f.clase = 2;
    f.fechaInicio = QDate(2025, 1, 1);
    const auto grupos = CategoriasGrafico(d, tTipoGrafico::Grupos, f);
    ASSERT_EQ(grupos.size(), 16);
    const tResultadoGrafico todos = CalcularGraficoTotales(d, tTipoGrafico::Grupos, f, grupos, {});
    // The last argument true keeps only categories with movements; the call without it keeps all
    // 16.
    const tResultadoGrafico solo = CalcularGraficoTotales(d, tTipoGrafico::Grupos, f, grupos, {}, true);
    EXPECT_EQ(todos.ingresos.size(), 16);
    QStringList esperadas;
    QList<qint64> ingresos, gastos;
    // Expected labels and values are built in the order of the category list, so their positions
    // match whatever the group names are.
    for (const tCategoriaGrafico &c : grupos)
        if (c.clave == 3 || c.clave == 9) {
            esperadas << c.abreviatura;
            ingresos << (c.clave == 3 ? 10 : 0);
            gastos << (c.clave == 9 ? 4 : 0);
        }
    ASSERT_EQ(esperadas.size(), 2);
    EXPECT_EQ(Etiquetas(solo.ingresos), esperadas);
    EXPECT_EQ(Etiquetas(solo.gastos), esperadas);
    EXPECT_EQ(Valores(solo.ingresos), ingresos);
    EXPECT_EQ(Valores(solo.gastos), gastos);
    EXPECT_EQ(solo.totalIngresos, todos.totalIngresos);
    // Totals match the full chart: 10 of income and 4 of expense, with the 99 from 2024 excluded.
    EXPECT_EQ(solo.totalGastos, Dinero::DesdeUnidades(4));
    // Sin ningún apunte en el periodo, ninguna categoría.
    f.fechaInicio = QDate(2030, 1, 1);
    // With fechaInicio in 2030 no entry falls in the period, so the series come out empty.
    EXPECT_TRUE(CalcularGraficoTotales(d, tTipoGrafico::Grupos, f, grupos, {}, true).ingresos.isEmpty());
}
