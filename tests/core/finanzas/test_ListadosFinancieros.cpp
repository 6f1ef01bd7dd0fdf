// Listados de las tablas de desarrollo: resumen, columnas, filas copiadas de
// la rejilla y las rayas bajo cada duodécima fila o bajo el último año calculado.
#include <gtest/gtest.h>
#include <QLocale>

#include "../informes/ApoyoInformes.h"
#include "core/comun/FormatosPrograma.h"
#include "core/finanzas/DesarrolloCalculos.h"
#include "core/finanzas/ListadosFinancieros.h"

using namespace velquin;
using namespace velquin::pruebas;

namespace {

class ListadosFinancieros : public ::testing::Test {
protected:
    // Spanish formats are fixed before every test, so the expected texts such as "10.000,00" and
    // "31/01/2026" use a dot for thousands, a comma for decimals and day/month/year dates.
    void SetUp() override { FijarFormatosPrograma(QLocale(QStringLiteral("es_ES"))); }

    // Celdas leídas de una tabla como las da la rejilla (fila 0 = cabecera).
    static tCeldaRejilla Celdas(const tTablaDesarrollo &t)
    {
        // Grid row 1 reads table row 0, because grid row 0 is the header. The lambda holds its own
        // copy of the table, so the cell source does not depend on the argument staying alive.
        return [t](int fila, int columna) { return t.Texto(fila - 1, columna); };
    }

    // Registros (desde 0) de las filas de detalle con una raya debajo, en todas las páginas.
    static QList<int> FilasConRaya(const tDocumentoInforme &doc)
    {
        QList<int> r;
        // Every page is walked, so rules on later pages count too. Only Linea elements of the
        // detail band are kept, each as its zero-based record number.
        for (int p = 0; p < doc.NumPaginas(); ++p)
            for (const tElementoPagina &e : doc.Pagina(p).Elementos())
                if (e.tipo == tElementoPagina::Linea && e.banda == tBanda::Detalle)
                    r << e.registro;
        return r;
    }

    static QStringList Detalles(const tDocumentoInforme &doc)
    {
        QStringList r;
        for (int p = 0; p < doc.NumPaginas(); ++p)
            r << TextosBanda(doc, p, tBanda::Detalle);
        return r;
    }

    MedidorFijo medidor;
};

// A loan of 10000 at 12 % a year. Payment gets the monthly rate 0.01 and its result is negated so
// the payment is positive: 332,14 for 36 months. Rows start on 31/01/2026.
tTablaDesarrollo Prestamo(int cuotas)
{
    tValoresPrestamo p;
    p.capital = 10000;
    p.interes = 12;
    p.cuotas = cuotas;
    p.cuota = -*Payment(0.01, cuotas, 10000, 0, PagoFinal);
    return tTablaDesarrollo::DePrestamo(FilasPrestamo(p, QDate(2026, 1, 31)));
}

} // namespace

TEST_F(ListadosFinancieros, PrestamoConResumenColumnasYRayaCadaDoceFilas)
{
    const tTablaDesarrollo tabla = Prestamo(36);
    TFormRptPrestamos l(Celdas(tabla));
    // NumFilas counts the grid's header row as well, so it is one more than the table's rows.
    l.NumFilas = tabla.Filas() + 1;
    l.LblTitulo = QStringLiteral(" Préstamos, tabla de desarrollo");
    l.LblCuotaSol = QStringLiteral("332,14");
    l.LblIntSol = QStringLiteral("12,00 %");
    l.LblAniosSol = QStringLiteral("36");
    l.LblCapSol = QStringLiteral("10.000,00");
    const auto doc = Producir(l, medidor);

    // The leading space of LblTitulo must not appear in the title band.
    EXPECT_EQ(TextosBanda(*doc, 0, tBanda::Titulo),
              (QStringList{"Préstamos, tabla de desarrollo", "Cuota:", "332,14", "Interés:", "12,00 %", "Nª Cuotas:",
                           "36", "Capital:", "10.000,00"}));
    EXPECT_EQ(TextosBanda(*doc, 0, tBanda::CabeceraColumnas), tabla.Cabeceras());
    EXPECT_EQ(TextosBanda(*doc, 0, tBanda::CabeceraPagina).value(0), QStringLiteral("Cálculos financieros"));
    // Todas las filas, con los textos de la rejilla, en orden.
    const QStringList detalles = Detalles(*doc);
    // 36 rows of nine columns each.
    ASSERT_EQ(detalles.size(), 36 * 9);
    // In the first row the interest is 10000 × 0.01 = 100,00, so 332,14 − 100,00 = 232,14 repays
    // capital, and 10000 − 232,14 = 9.767,86 remains.
    EXPECT_EQ(detalles.mid(0, 9), (QStringList{"1", "31/01/2026", "332,14", "232,14", "100,00", "232,14",
                                               "9.767,86", "332,14", "100,00"}));
    // Row 36 falls on 31/12/2028, 35 months after 31/01/2026.
    EXPECT_EQ(detalles.mid(35 * 9, 2), (QStringList{"36", "31/12/2028"}));
    // A rule goes under every twelfth row: zero-based records 11, 23 and 35.
    EXPECT_EQ(FilasConRaya(*doc), (QList<int>{11, 23, 35}));
    // El CSV del listado trae las mismas columnas.
    EXPECT_EQ(l.ColumnasCsv(), tabla.Cabeceras());
}

TEST_F(ListadosFinancieros, InversionYDepreciacionConSusResumenesYRayas)
{
    tValoresInversion v;
    v.cuota = 100;
    v.interes = 6;
    v.cuotas = 13;
    const tTablaDesarrollo inversion = tTablaDesarrollo::DeInversion(FilasInversion(v, QDate(2026, 1, 1)));
    TFormRptInversiones inv(Celdas(inversion));
    inv.NumFilas = inversion.Filas() + 1;
    inv.LblCuotaTitulo = QStringLiteral("100,00");
    inv.LblInteres = QStringLiteral("6 %");
    inv.LblAnios = QStringLiteral("13");
    inv.LblCapInicial = QStringLiteral("0,00");
    inv.LblCapFinal = QStringLiteral("1.346,99");
    auto doc = Producir(inv, medidor);
    EXPECT_EQ(TextosBanda(*doc, 0, tBanda::Titulo).mid(1),
              (QStringList{"Cuota:", "100,00", "Interés:", "6 %", "Nº Cuotas:", "13", "Capital Inicial:", "0,00",
                           "Capital Final:", "1.346,99"}));
    EXPECT_EQ(Detalles(*doc).size(), 13 * 6);
    // With 13 rows only the twelfth row gets a rule; the thirteenth does not start a new block of
    // twelve.
    EXPECT_EQ(FilasConRaya(*doc), QList<int>{11});

    // Depreciación de 5 años con 3 calculados: una sola raya, bajo el año 3.
    tValoresDepreciacion d;
    d.valorInicial = 1000;
    d.aniosUtil = 5;
    d.aniosCalculo = 3;
    // Five years of straight-line depreciation of 1000, that is 200 a year, starting on
    // 29/02/2024, with only three years marked as calculated.
    const tTablaDesarrollo dep = tTablaDesarrollo::DeDepreciacion(FilasDepreciacion(d, CalcDepLineal, QDate(2024, 2, 29)));
    TFormRptDepreciaciones l(Celdas(dep));
    l.NumFilas = dep.Filas() + 1;
    l.LblValorInicialTitulo = QStringLiteral("1.000,00");
    l.LblValorFinalTitulo = QStringLiteral("0,00");
    l.LblAniosUtil = QStringLiteral("5");
    l.LblAniosCalculados = QStringLiteral("3");
    doc = Producir(l, medidor);
    EXPECT_EQ(TextosBanda(*doc, 0, tBanda::Titulo).mid(1),
              (QStringList{"Valor Inicial:", "1.000,00", "Valor Final:", "0,00", "Años vida útil:", "5",
                           "Años cálculo:", "3"}));
    EXPECT_EQ(TextosBanda(*doc, 0, tBanda::CabeceraColumnas), dep.Cabeceras());
    const QStringList detalles = Detalles(*doc);
    ASSERT_EQ(detalles.size(), 5 * 6);
    // Second row: 29/02/2024 plus one year lands on 28/02/2025, because 2025 has no 29 February.
    EXPECT_EQ(detalles.mid(6, 6), (QStringList{"2", "28/02/2025", "800,00", "200,00", "600,00", "400,00"}));
    // The rule goes under the last calculated year, record 2. With only five rows there is no
    // twelfth row to rule.
    EXPECT_EQ(FilasConRaya(*doc), QList<int>{2});
}

TEST_F(ListadosFinancieros, UnaTablaLargaSigueEnPaginasConPieYSinTituloRepetido)
{
    const tTablaDesarrollo tabla = Prestamo(360);
    TFormRptPrestamos l(Celdas(tabla));
    l.NumFilas = tabla.Filas() + 1;
    l.LblTitulo = QStringLiteral(" Préstamos, tabla de desarrollo");
    const auto doc = Producir(l, medidor);
    ASSERT_GT(doc->NumPaginas(), 1);
    EXPECT_EQ(Detalles(*doc).size(), 360 * 9);
    // 360 / 12 = 30 rules, counted across all pages.
    EXPECT_EQ(FilasConRaya(*doc).size(), 30);
    const int ultima = doc->NumPaginas() - 1;
    // Only the first page carries the title with the summary. Later pages still repeat the column
    // header and get a footer with the page number.
    EXPECT_TRUE(TextosBanda(*doc, ultima, tBanda::Titulo).isEmpty());
    EXPECT_EQ(TextosBanda(*doc, ultima, tBanda::CabeceraColumnas), tabla.Cabeceras());
    EXPECT_TRUE(TextosBanda(*doc, ultima, tBanda::PiePagina).join(' ').contains(QStringLiteral("Página:")));
}
