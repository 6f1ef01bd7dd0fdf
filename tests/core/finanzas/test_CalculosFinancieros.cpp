// Cálculos de préstamos, inversiones y depreciaciones: ejemplos al céntimo,
// comprobaciones con sus avisos, totales, cajas de resultados y tablas de desarrollo.
#include <gtest/gtest.h>
#include <QLocale>

#include "core/comun/Excepcion.h"
#include "core/comun/FormatosPrograma.h"
#include "core/finanzas/CalculosFinancieros.h"
#include "core/finanzas/DesarrolloCalculos.h"

using namespace velquin;

namespace {

// Fixture for the tests below. gtest builds a new one for each test, so the calculator c starts
// fresh every time. Within a test, each Leer… call overwrites the input that the following
// Calcular… and Cajas… calls use.
class CalculosFinancieros : public ::testing::Test {
protected:
    // Every expected text in these tests depends on this. With the es_ES formats, numbers use a
    // decimal comma and a dot thousands separator, as in "10.000,00".
    void SetUp() override { FijarFormatosPrograma(QLocale(QStringLiteral("es_ES"))); }

    // Texto de cada caja de resultados, por su nombre.
    static QString Caja(const QList<tCajaResultado> &cajas, const char *nombre)
    {
        // Linear search. If two boxes shared a name, the first one would be returned.
        for (const tCajaResultado &c : cajas)
            if (c.nombre == QLatin1String(nombre))
                return c.texto;
        // ADD_FAILURE records the failure without stopping the test. The empty string returned
        // also makes the caller's EXPECT_EQ fail, so a missing box is reported twice.
        ADD_FAILURE() << "sin caja " << nombre;
        return QString();
    }

    tCalculosFinancieros c;
};

// Literals with accents are UTF-8 in the source, so they go through fromUtf8 before being compared
// with the calculator's messages.
QString Texto(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

// The rate read is annual and the payments monthly, so 12 % gives 1 % a period: 10 000 · 0,01 / (1
// − 1,01^−12) = 888,4879, shown as 888,49.
TEST_F(CalculosFinancieros, PrestamoAlCentimo)
{
    // 10 000 al 12 % en 12 cuotas al final del periodo.
    c.LeerPrestamo(10000, 12, 12, 0, PagoFinal);
    tResultadoCalculo r = c.CalcularPrestamo(CalcPresCuota);
    ASSERT_TRUE(r.resuelto);
    EXPECT_EQ(r.campo, tCampoFinanciero::PresCuota);
    // The field text carries no thousands separator (compare the 10000,02 below), while the result
    // boxes group thousands.
    EXPECT_EQ(r.texto, QStringLiteral("888,49"));
    const QList<tCajaResultado> cajas = c.CajasPrestamo();
    EXPECT_EQ(Caja(cajas, "PnlPresCuotaRes"), QStringLiteral("888,49"));
    EXPECT_EQ(Caja(cajas, "PnlPresIntRes"), QStringLiteral("12,00"));
    EXPECT_EQ(Caja(cajas, "PnlPresNumRes"), QStringLiteral("12"));
    EXPECT_EQ(Caja(cajas, "PnlPresCapitalRes"), QStringLiteral("10.000,00"));
    // The total comes from the unrounded payment: 12 × 888,4879 = 10 661,85, whereas 12 × 888,49
    // would give 10 661,88.
    EXPECT_EQ(Caja(cajas, "PnlPresPagado"), QStringLiteral("10.661,85"));
    EXPECT_EQ(Caja(cajas, "PnlPresIntereses"), QStringLiteral("661,85"));
    // The percentage is interest over the total paid: 661,85 / 10 661,85 = 6,21 %. Over the
    // capital it would be 6,62.
    EXPECT_EQ(Caja(cajas, "PnlPresPorcentaje"), QStringLiteral("6,21"));

    // La cuota escrita de vuelta da el interés y el número de cuotas.
    c.LeerPrestamo(10000, 0, 12, 888.49, PagoFinal);
    // With the rate field read as 0, the calculation asks for the rate and recovers 12,00 from the
    // rounded payment.
    r = c.CalcularPrestamo(CalcPresInteres);
    EXPECT_EQ(r.campo, tCampoFinanciero::PresInteres);
    EXPECT_EQ(r.texto, QStringLiteral("12,00"));
    c.LeerPrestamo(10000, 12, 0, 888.49, PagoFinal);
    r = c.CalcularPrestamo(CalcPresNum);
    EXPECT_EQ(r.texto, QStringLiteral("12"));
    c.LeerPrestamo(0, 12, 12, 888.49, PagoFinal);
    r = c.CalcularPrestamo(CalcPresCapital);
    EXPECT_EQ(r.campo, tCampoFinanciero::PresCapital);
    // The rounded payment is about 0,0021 above the exact one. Over a present value factor of
    // about 11,255, that adds about 0,02 to the capital.
    EXPECT_EQ(r.texto, QStringLiteral("10000,02"));

    // Al principio del periodo la cuota se divide por (1 + r).
    c.LeerPrestamo(10000, 12, 12, 0, PagoInicio);
    // 888,4879 / 1,01 = 879,69.
    EXPECT_EQ(c.CalcularPrestamo(CalcPresCuota).texto, QStringLiteral("879,69"));

    // Sin intereses.
    c.LeerPrestamo(10000, 0, 10, 0, PagoFinal);
    // With no interest, the payment is the plain quotient 10 000 / 10.
    EXPECT_EQ(c.CalcularPrestamo(CalcPresCuota).texto, QStringLiteral("1000,00"));
    EXPECT_EQ(Caja(c.CajasPrestamo(), "PnlPresPagado"), QStringLiteral("10.000,00"));
    EXPECT_EQ(Caja(c.CajasPrestamo(), "PnlPresIntereses"), QStringLiteral("0,00"));
    EXPECT_EQ(Caja(c.CajasPrestamo(), "PnlPresPorcentaje"), QStringLiteral("0,00"));
    // No calculation in this test is rejected, so the flag stays down.
    EXPECT_FALSE(c.Rechazado);
}

TEST_F(CalculosFinancieros, PrestamoNumeroDeCuotas)
{
    // Un número con decimales sube al siguiente y el total cuenta cuotas enteras.
    c.LeerPrestamo(10000, 12, 0, 330, PagoFinal);
    // At 1 % a month, n = −ln(1 − 10 000 · 0,01 / 330) / ln 1,01 ≈ 36,28, which rounds up to 37.
    const tResultadoCalculo r = c.CalcularPrestamo(CalcPresNum);
    EXPECT_EQ(r.texto, QStringLiteral("37"));
    // The total counts whole payments, 37 × 330 = 12 210, even though the last one is only partly
    // needed.
    EXPECT_EQ(c.prestamo.totalPagado, 37 * 330.0);

    // La cuota no cubre los intereses del primer mes (10 000 × 1 % = 100).
    for (double cuota : {100.0, 99.99, 0.0}) {
        // A payment equal to the first month's interest is rejected, just like a lower or zero
        // one, since the debt would never shrink.
        c.LeerPrestamo(10000, 12, 48, cuota, PagoFinal);
        const tResultadoCalculo n = c.CalcularPrestamo(CalcPresNum);
        ASSERT_TRUE(n.aviso);
        EXPECT_EQ(n.aviso->titulo, Texto("Cálculo de número de cuotas de un préstamo"));
        EXPECT_EQ(n.aviso->texto, Texto("Debe aumentar el importe de la cuota para\rpoder amortizar el préstamo solicitado."));
        // foco names the field the warning sends the user back to, here the payment.
        EXPECT_EQ(n.aviso->foco, tCampoFinanciero::PresCuota);
        // On rejection the field keeps showing the number of payments that was read.
        EXPECT_EQ(n.texto, QStringLiteral("48"));
        EXPECT_TRUE(c.Rechazado);
        // Totals are cleared when the calculation is rejected.
        EXPECT_EQ(c.prestamo.totalPagado, 0);
    }
    // Sin capital el rechazo es callado y los totales salen del número leído.
    c.LeerPrestamo(0, 12, 5, 0, PagoFinal);
    // With zero capital there is nothing to amortize, so no warning is raised and no rejection is
    // recorded.
    const tResultadoCalculo s = c.CalcularPrestamo(CalcPresNum);
    EXPECT_FALSE(s.aviso);
    EXPECT_FALSE(c.Rechazado);
    EXPECT_EQ(s.texto, QStringLiteral("5"));
}

TEST_F(CalculosFinancieros, PrestamoRechazos)
{
    // Each row gives the calculation, capital, payment, number of payments and the expected
    // warning's title and text. The rate is fixed at 5 for every row.
    const struct {
        int calculo;
        double capital, cuota;
        int cuotas;
        const char *titulo, *texto;
    } casos[] = {
        {CalcPresCuota, 10000, 0, 0, "Cálculo de la cuota de un préstamo", "El número de cuotas debe ser mayor que cero."},
        // Cuotas que suman justo el capital, y campos vacíos (leídos como 0).
        {CalcPresInteres, 12000, 1000, 12, "Cálculo del interés de un préstamo",
         "El producto de la cuota por el número de cuotas\rdebe ser mayor que el capital solicitado."},
        {CalcPresInteres, 0, 0, 0, "Cálculo del interés de un préstamo",
         "El producto de la cuota por el número de cuotas\rdebe ser mayor que el capital solicitado."},
    };
    for (const auto &k : casos) {
        // The rate read here, 5, is what the rate box must still show after the rejection.
        c.LeerPrestamo(k.capital, 5, k.cuotas, k.cuota, PagoFinal);
        const tResultadoCalculo r = c.CalcularPrestamo(k.calculo);
        ASSERT_TRUE(r.aviso);
        EXPECT_EQ(r.aviso->titulo, Texto(k.titulo));
        EXPECT_EQ(r.aviso->texto, Texto(k.texto));
        EXPECT_FALSE(r.resuelto);
        // A rejected result names no computed field.
        EXPECT_EQ(r.campo, tCampoFinanciero::Ninguno);
        EXPECT_TRUE(c.Rechazado);
        // Las cajas enseñan lo leído y los totales a cero.
        EXPECT_EQ(Caja(c.CajasPrestamo(), "PnlPresIntRes"), QStringLiteral("5,00"));
        EXPECT_EQ(Caja(c.CajasPrestamo(), "PnlPresPagado"), QStringLiteral("0,00"));
        // La marca se quita al leer de nuevo.
        c.LeerPrestamo(10000, 12, 12, 0, PagoFinal);
        EXPECT_FALSE(c.Rechazado);
    }
}

// At a monthly rate of 0,5 %: 1000 · 1,005^24 = 1127,16, plus 100 · (1,005^24 − 1) / 0,005 =
// 2543,20, gives 3670,36.
TEST_F(CalculosFinancieros, Inversiones)
{
    // Capital inicial 1000, cuotas de 100, 24 cuotas al 6 %.
    c.LeerInversion(100, 6, 24, 0, 1000, PagoFinal);
    tResultadoCalculo r = c.CalcularInversion(CalcInvCapital);
    EXPECT_EQ(r.campo, tCampoFinanciero::InvCapital);
    EXPECT_EQ(r.texto, QStringLiteral("3670,36"));
    const QList<tCajaResultado> cajas = c.CajasInversion();
    // Invested is 1000 + 24 × 100 = 3400, and the yield is 3670,36 − 3400 = 270,36.
    EXPECT_EQ(Caja(cajas, "PnlInvInvertido"), QStringLiteral("3.400,00"));
    EXPECT_EQ(Caja(cajas, "PnlInvCapitalRes"), QStringLiteral("3.670,36"));
    EXPECT_EQ(Caja(cajas, "PnlInvRendimiento"), QStringLiteral("270,36"));
    // The percentage is taken over the final capital: 270,36 / 3670,36 = 7,37 %.
    EXPECT_EQ(Caja(cajas, "PnlInvPorcentaje"), QStringLiteral("7,37"));
    EXPECT_EQ(Caja(cajas, "PnlInvCapInicialRes"), QStringLiteral("1.000,00"));
    EXPECT_EQ(Caja(cajas, "PnlInvNumRes"), QStringLiteral("24"));

    c.LeerInversion(100, 6, 24, 0, 1000, PagoInicio);
    // Paying at the start earns one more month on each payment: 2543,20 × 1,005 ≈ 2555,91, plus
    // 1127,16, gives 3683,07.
    EXPECT_EQ(c.CalcularInversion(CalcInvCapital).texto, QStringLiteral("3683,07"));

    // De vuelta: el interés y la cuota con el capital final escrito, y el número
    // de cuotas con el calculado.
    for (int t : {PagoFinal, PagoInicio}) {
        c.LeerInversion(100, 6, 24, 0, 1000, t);
        c.CalcularInversion(CalcInvCapital);
        // Kept unrounded for the number of payments. The displayed 3670,36 lies above the exact
        // value of about 3670,355, so it would need a fraction more than 24 payments, and that
        // rounds up.
        const double calculado = c.inversion.capitalFinal;
        const double cf = t == PagoFinal ? 3670.36 : 3683.07;
        c.LeerInversion(100, 0, 24, cf, 1000, t);
        EXPECT_EQ(c.CalcularInversion(CalcInvInteres).texto, QStringLiteral("6,00"));
        c.LeerInversion(0, 6, 24, cf, 1000, t);
        EXPECT_EQ(c.CalcularInversion(CalcInvCuota).texto, QStringLiteral("100,00"));
        c.LeerInversion(100, 6, 0, calculado, 1000, t);
        EXPECT_EQ(c.CalcularInversion(CalcInvNum).texto, QStringLiteral("24"));
    }
    // Sin capital inicial y con las cuotas al final también se halla el interés.
    c.LeerInversion(100, 0, 24, 2543.20, 0, PagoFinal);
    EXPECT_EQ(c.CalcularInversion(CalcInvInteres).texto, QStringLiteral("6,00"));

    // Beneficio exactamente 0: porcentaje 0 (el interés sale 0).
    c.LeerInversion(100, 0, 10, 2000, 1000, PagoInicio);
    r = c.CalcularInversion(CalcInvInteres);
    EXPECT_EQ(r.texto, QStringLiteral("0,00"));
    EXPECT_EQ(Caja(c.CajasInversion(), "PnlInvRendimiento"), QStringLiteral("0,00"));
    EXPECT_EQ(Caja(c.CajasInversion(), "PnlInvPorcentaje"), QStringLiteral("0,00"));
}

TEST_F(CalculosFinancieros, InversionRechazos)
{
    // Titles and texts shared by the rows below; mayor is used by several of them.
    const QString cuota = Texto("Cálculo de la cuota de una inversión");
    const QString interes = Texto("Cálculo del interés de una inversión");
    const QString numero = Texto("Cálculo del número de cuotas de una inversión");
    const QString mayor = Texto("El capital final debe ser mayor que el capital inicial.");
    // Each row gives the calculation, payment, rate, number of payments, final and initial capital
    // read, then the expected title, text and focus.
    const struct {
        int calculo;
        double cuotaLeida, interesLeido;
        int cuotas;
        double cf, ci;
        QString titulo, texto;
        tCampoFinanciero foco;
    } casos[] = {
        {CalcInvCuota, 0, 6, 0, 5000, 1000, cuota, Texto("El número de cuotas debe ser mayor que cero."),
         tCampoFinanciero::Ninguno},
        {CalcInvCuota, 0, 6, 24, 1000, 1000, cuota, mayor, tCampoFinanciero::Ninguno},
        // El capital inicial solo ya llega al final (1000 al 6 % en 24 meses: 1127,16).
        {CalcInvCuota, 0, 6, 24, 1127, 1000, cuota,
         Texto("El capital inicial produce por sí solo un capital\rmayor o igual que el capital final. "
               "Debe reducir\rel capital inicial o el número de cuotas."),
         tCampoFinanciero::Ninguno},
        {CalcInvInteres, 100, 0, 24, 900, 1000, interes, mayor, tCampoFinanciero::Ninguno},
        {CalcInvInteres, 100, 0, 24, 3399.99, 1000, interes,
         Texto("El capital final debe ser mayor o igual que la\rsuma total de las cuotas más el capital inicial."),
         tCampoFinanciero::Ninguno},
        {CalcInvNum, 100, 6, 24, 0, 0, numero, mayor, tCampoFinanciero::Ninguno},
        {CalcInvNum, 0, 6, 24, 5000, 0, numero,
         Texto("Debe aumentar el importe de la cuota para\rpoder alcanzar el capital final indicado."),
         tCampoFinanciero::InvCuota},
    };
    for (const auto &k : casos) {
        // Every case is read with payments at the start.
        c.LeerInversion(k.cuotaLeida, k.interesLeido, k.cuotas, k.cf, k.ci, PagoInicio);
        const tResultadoCalculo r = c.CalcularInversion(k.calculo);
        // The expected text is streamed so that a failed assertion shows which row stopped the
        // loop.
        ASSERT_TRUE(r.aviso) << qPrintable(k.texto);
        EXPECT_EQ(r.aviso->titulo, k.titulo);
        EXPECT_EQ(r.aviso->texto, k.texto);
        // Only the zero-payment number-of-payments case points to a field; the others name none.
        EXPECT_EQ(r.aviso->foco, k.foco);
        EXPECT_TRUE(c.Rechazado);
        EXPECT_FALSE(r.resuelto);
        // On rejection the invested total shows 0,00.
        EXPECT_EQ(Caja(c.CajasInversion(), "PnlInvInvertido"), QStringLiteral("0,00"));
    }
}

TEST_F(CalculosFinancieros, Depreciaciones)
{
    // Each row reads 1000 down to 0 over a 4-year life. The accelerated rows take 400, 300, 200,
    // 100, so 3 years give 900. The double rows halve what remains each year: 500 + 250 + 125 =
    // 875, then 937,50 after 4. The linear rows stop at 1000 even when 6 years are asked for.
    const struct {
        int calculo, anios;
        const char *calculada, *valor;
    } casos[] = {
        {CalcDepLineal, 6, "1.000,00", "0,00"},   {CalcDepLineal, 3, "750,00", "250,00"},
        {CalcDepAcelerada, 3, "900,00", "100,00"}, {CalcDepAcelerada, 9, "1.000,00", "0,00"},
        {CalcDepDoble, 3, "875,00", "125,00"},     {CalcDepDoble, 4, "937,50", "62,50"},
    };
    for (const auto &k : casos) {
        c.LeerDepreciacion(1000, 0, 4, k.anios);
        const tResultadoCalculo r = c.CalcularDepreciacion(k.calculo);
        EXPECT_TRUE(r.resuelto);
        // A successful calculation asks for the boxes to be refreshed.
        EXPECT_TRUE(r.refrescarCajas);
        const QList<tCajaResultado> cajas = c.CajasDepreciacion();
        // The life totals are the same whatever the method or the years asked for.
        EXPECT_EQ(Caja(cajas, "PnlDepDepreciacionVidaUtil"), QStringLiteral("1.000,00"));
        EXPECT_EQ(Caja(cajas, "PnlDepValorFinalUtil"), QStringLiteral("0,00"));
        EXPECT_EQ(Caja(cajas, "PnlDepDepreciacionCalculada"), QString::fromLatin1(k.calculada));
        EXPECT_EQ(Caja(cajas, "PnlDepValorFinalCalculado"), QString::fromLatin1(k.valor));
    }
    // Año a año, como la tabla.
    const struct {
        int calculo;
        double anios[4];
    } porAnio[] = {{CalcDepAcelerada, {400, 300, 200, 100}}, {CalcDepDoble, {500, 250, 125, 62.5}}};
    for (const auto &k : porAnio) {
        c.LeerDepreciacion(1000, 0, 4, 4);
        // Rows are built straight from c.depreciacion, the method and a start date; no Calcular
        // call is made first here.
        const taDepreciacion filas = FilasDepreciacion(c.depreciacion, k.calculo, QDate(2026, 1, 1));
        // One row per year for the 4 years read.
        ASSERT_EQ(filas.size(), 4u);
        for (int i = 0; i < 4; ++i)
            EXPECT_DOUBLE_EQ(filas[size_t(i)].depreciacion, k.anios[i]);
    }

    const char *titulo = "Cálculo de la depreciación";
    const struct {
        double inicial, final_;
        int vida, anios;
        // Each row gives initial and final value, useful life and years to calculate, and the
        // expected text under the shared title. In the all-zero row both counts are zero and the
        // life message is the one given.
        const char *texto;
    } rechazos[] = {
        {1000, 1200, 4, 3, "El valor final debe ser menor o igual que el valor inicial."},
        {1000, 0, 0, 3, "El número de años de vida útil debe ser mayor que cero."},
        {1000, 0, 4, 0, "El número de años a calcular debe ser mayor que cero."},
        {0, 0, 0, 0, "El número de años de vida útil debe ser mayor que cero."},
    };
    for (const auto &k : rechazos) {
        c.LeerDepreciacion(k.inicial, k.final_, k.vida, k.anios);
        const tResultadoCalculo r = c.CalcularDepreciacion(CalcDepLineal);
        ASSERT_TRUE(r.aviso);
        EXPECT_EQ(r.aviso->titulo, Texto(titulo));
        EXPECT_EQ(r.aviso->texto, Texto(k.texto));
        // Las cajas se quedan como estaban.
        EXPECT_FALSE(r.refrescarCajas);
        EXPECT_TRUE(c.Rechazado);
    }
}

TEST_F(CalculosFinancieros, TablaDePrestamo)
{
    c.LeerPrestamo(10000, 12, 12, 0, PagoFinal);
    c.CalcularPrestamo(CalcPresCuota);
    // The table is built from the rows of c.prestamo after the payment was computed, with the
    // first payment date.
    const tTablaDesarrollo t = tTablaDesarrollo::DePrestamo(FilasPrestamo(c.prestamo, QDate(2026, 1, 31)));
    ASSERT_EQ(t.Filas(), 12);
    EXPECT_EQ(t.Cabeceras(), QStringList({QStringLiteral("Nº"), QStringLiteral("Fecha"), QStringLiteral("Cuota"),
                                          QStringLiteral("Capital"), Texto("Interés"), QStringLiteral("Amortizado"),
                                          QStringLiteral("Pendiente"), QStringLiteral("Pagado"),
                                          QStringLiteral("Intereses")}));
    // Joins every column of row i with spaces, so a whole row is compared as one string.
    auto fila = [&](int i) {
        QStringList l;
        for (int col = 0; col < t.Columnas(); ++col)
            l << t.Texto(i, col);
        return l.join(QLatin1Char(' '));
    };
    // Row 1 charges 10 000 × 1 % = 100 in interest, so capital is 888,49 − 100 = 788,49 and
    // 9211,51 remains pending. Row 2 charges 1 % of 9211,51 = 92,12.
    EXPECT_EQ(fila(0), QStringLiteral("1 31/01/2026 888,49 788,49 100,00 788,49 9.211,51 888,49 100,00"));
    EXPECT_EQ(fila(1), QStringLiteral("2 28/02/2026 888,49 796,37 92,12 1.584,86 8.415,14 1.776,98 192,12"));
    // Dates keep the first date's day, cut to the month's end when the month is shorter: 31/01
    // gives 28/02, then 31/03 again.
    EXPECT_EQ(fila(2).section(QLatin1Char(' '), 1, 1), QStringLiteral("31/03/2026"));
    EXPECT_EQ(fila(3).section(QLatin1Char(' '), 1, 1), QStringLiteral("30/04/2026"));
    // The last interest, 8,80, is about 1 % of the 879,69 still pending.
    EXPECT_EQ(fila(11), QStringLiteral("12 31/12/2026 888,49 879,69 8,80 10.000,00 0,00 10.661,85 661,85"));
    // Para un fichero de datos: punto decimal y los importes en su tipo, a la diezmilésima.
    EXPECT_EQ(t.TextoDatos(0, 1), QStringLiteral("2026-01-31"));
    EXPECT_EQ(t.TextoDatos(0, 2), QStringLiteral("888.4879"));
    EXPECT_EQ(t.TextoDatos(11, 6), QStringLiteral("0"));

    // Sin intereses: 1000 de capital en cada fila y nada pendiente al final.
    c.LeerPrestamo(12000, 0, 12, 0, PagoFinal);
    c.CalcularPrestamo(CalcPresCuota);
    const taPrestamo cero = FilasPrestamo(c.prestamo, QDate(2024, 1, 31));
    for (const tFilaPrestamo &f : cero) {
        EXPECT_EQ(f.capital, 1000);
        EXPECT_EQ(f.interes, 0);
    }
    EXPECT_EQ(cero.back().pendiente, 0);
    EXPECT_EQ(cero.back().pagado, 12000);
    // Starting on 31/01/2024, the second date falls on the leap day 29/02.
    EXPECT_EQ(cero[1].fecha, QDate(2024, 2, 29));

    // Con las cuotas al principio la primera es toda capital y el préstamo queda pagado.
    c.LeerPrestamo(10000, 12, 12, 0, PagoInicio);
    c.CalcularPrestamo(CalcPresCuota);
    const taPrestamo inicio = FilasPrestamo(c.prestamo, QDate(2026, 1, 1));
    // With payments at the start, the first one falls before any interest accrues.
    EXPECT_EQ(inicio[0].interes, 0);
    EXPECT_NEAR(inicio[0].capital, 879.69, 0.005);
    EXPECT_NEAR(inicio.back().pendiente, 0, 1e-8);
    // Cumulative interest equals the total paid minus the 10 000 lent.
    EXPECT_NEAR(inicio.back().intereses, inicio.back().pagado - 10000, 1e-8);
}

TEST_F(CalculosFinancieros, TablasDeInversionYDepreciacion)
{
    c.LeerInversion(100, 6, 24, 0, 1000, PagoFinal);
    c.CalcularInversion(CalcInvCapital);
    const tTablaDesarrollo inv = tTablaDesarrollo::DeInversion(FilasInversion(c.inversion, QDate(2026, 3, 15)));
    ASSERT_EQ(inv.Filas(), 24);
    EXPECT_EQ(inv.Cabeceras().join(QLatin1Char(',')), QStringLiteral("Nº,Fecha,Cuota,Invertido,Acumulado,Beneficio"));
    // First row: 1000 + 100 invested. The 1000 earns 0,5 % during the month, and the payment, made
    // at the end, earns nothing yet: 1005 + 100 = 1105, a benefit of 5.
    EXPECT_EQ(inv.Texto(0, 3), QStringLiteral("1.100,00"));
    EXPECT_EQ(inv.Texto(0, 4), QStringLiteral("1.105,00"));
    EXPECT_EQ(inv.Texto(0, 5), QStringLiteral("5,00"));
    // The 24th payment falls 23 months after 15/03/2026. Its accumulated value matches the capital
    // computed above.
    EXPECT_EQ(inv.Texto(23, 1), QStringLiteral("15/02/2028"));
    EXPECT_EQ(inv.Texto(23, 4), QStringLiteral("3.670,36"));
    EXPECT_EQ(inv.Texto(23, 5), QStringLiteral("270,36"));

    // Lineal de 1000 a 0 en 4 años: cuatro filas de 250, sean cuantos sean los años calculados.
    c.LeerDepreciacion(1000, 0, 4, 6);
    c.CalcularDepreciacion(CalcDepLineal);
    const tTablaDesarrollo dep =
        tTablaDesarrollo::DeDepreciacion(FilasDepreciacion(c.depreciacion, CalcDepLineal, QDate(2024, 2, 29)));
    ASSERT_EQ(dep.Filas(), 4);
    // From 29/02/2024 the later years fall on 28/02, the last day of February in those years.
    const char *esperadas[] = {"1 29/02/2024 1.000,00 250,00 750,00 250,00",
                               "2 28/02/2025 750,00 250,00 500,00 500,00",
                               "3 28/02/2026 500,00 250,00 250,00 750,00",
                               "4 28/02/2027 250,00 250,00 0,00 1.000,00"};
    for (int i = 0; i < 4; ++i) {
        QStringList l;
        for (int col = 0; col < dep.Columnas(); ++col)
            l << dep.Texto(i, col);
        EXPECT_EQ(l.join(QLatin1Char(' ')), QString::fromLatin1(esperadas[i]));
    }
    // The titles begin with a space. A loan calculation code gives the general loans title.
    EXPECT_EQ(TituloTablaDesarrollo(CalcDepDoble), Texto(" Depreciación doble, tabla de desarrollo"));
    EXPECT_EQ(TituloTablaDesarrollo(CalcPresNum), Texto(" Préstamos, tabla de desarrollo"));

    // Una tabla demasiado larga se avisa antes de hacerla.
    EXPECT_TRUE(AvisoFilasDesarrollo(kMaximoFilasDesarrollo).isEmpty());
    EXPECT_FALSE(AvisoFilasDesarrollo(kMaximoFilasDesarrollo + 1LL).isEmpty());
}

TEST_F(CalculosFinancieros, LecturaDeCampos)
{
    const QLocale es(QStringLiteral("es_ES"));
    // Los miles se leen como miles; un campo vacío vale 0.
    const struct {
        const char *texto;
        double valor;
    } buenos[] = {{"888,49", 888.49}, {"0", 0}, {"1.000,5", 1000.5}, {"150.000", 150000}, {"", 0}, {"  ", 0}};
    for (const auto &b : buenos)
        EXPECT_EQ(LeerRealCampo(QString::fromLatin1(b.texto), es), b.valor) << b.texto;
    const struct {
        const char *texto, *motivo;
    } malos[] = {
        {"abc", "El carácter \"a\""},
        {",", "No tiene ninguna cifra."},
        {"1.25", "Se ha leído el punto como separador de miles"},
        {"1e999", "El carácter \"e\""},
        {"1.0", "\"0\" tiene 1 cifra."},
    };
    // "1.25" and "1.0" fail because the group after a thousands dot must have three digits;
    // "1e999" fails on the exponent letter.
    for (const auto &m : malos) {
        try {
            LeerRealCampo(QString::fromLatin1(m.texto), es);
            ADD_FAILURE() << "aceptado " << m.texto;
        } catch (const ErrorVelquin &e) {
            // Messages start with the quoted input and a \r line break, followed by the reason.
            EXPECT_TRUE(e.Mensaje().startsWith(
                QStringLiteral("\"%1\" no es un valor real válido.\r").arg(QString::fromLatin1(m.texto))))
                << e.Mensaje().toStdString();
            EXPECT_TRUE(e.Mensaje().contains(QString::fromUtf8(m.motivo))) << e.Mensaje().toStdString();
        }
    }
    // Four hundred nines contain only digits but exceed the double range.
    EXPECT_THROW(LeerRealCampo(QString(400, QLatin1Char('9')), es), ErrorVelquin); // no cabe en un double
    EXPECT_EQ(LeerEnteroCampo(QStringLiteral("360"), es), 360);
    EXPECT_EQ(LeerEnteroCampo(QStringLiteral("1.200"), es), 1200);
    EXPECT_EQ(LeerEnteroCampo(QString(), es), 0);
    // 99 999 999 999 is beyond what an int holds, and a decimal comma is refused in whole-number
    // fields.
    EXPECT_THROW(LeerEnteroCampo(QStringLiteral("99999999999"), es), ErrorVelquin);
    EXPECT_THROW(LeerEnteroCampo(QStringLiteral("12,5"), es), ErrorVelquin);
    // A value that rounds to zero is printed without a minus sign.
    EXPECT_EQ(TextoCampoFinanciero(-0.001), QStringLiteral("0,00"));
    // Box texts group thousands and round to two decimals, so ,891 becomes ,89.
    EXPECT_EQ(TextoCajaFinanciera(1234567.891), QStringLiteral("1.234.567,89"));
}

// Importes: exactos en su tipo; lo que no cabe en él, o en las quince cifras que el
// cálculo lleva exactas, se niega diciendo por qué.
TEST_F(CalculosFinancieros, LecturaDeImportes)
{
    const QLocale es(QStringLiteral("es_ES"));
    const struct {
        const char *texto;
        qint64 diezmilesimas;
        const char *aviso; // comienzo, si se niega
    } casos[] = {
        {"150.000", 1500000000, nullptr},
        {"1.250,75", 12507500, nullptr},
        {"12.345.678.901,2345", 123456789012345, nullptr}, // quince cifras
        {"0,0001", 1, nullptr},
        {"", 0, nullptr},
        {"922.337.203.685.477,58", 0,
         "El importe \"922.337.203.685.477,58\" tiene más de 15 cifras significativas: el cálculo no lo puede llevar "
         "exacto."},
        {"123.456.789.012,3456", 0, "El importe \"123.456.789.012,3456\" tiene más de 15 cifras significativas"},
        {"999999999999999999999", 0,
         "El importe \"999999999999999999999\" está fuera de los límites admitidos (de -922.337.203.685.477,5807 a "
         "922.337.203.685.477,5807)."},
        {"1,23456", 0, "El importe \"1,23456\" tiene más de 4 decimales."},
        {"1e300", 0, "\"1e300\" no es un valor real válido.\rEl carácter \"e\" no puede formar parte de un número."},
        {"1.25", 0, "\"1.25\" no es un valor real válido.\rSe ha leído el punto como separador de miles"},
    };
    for (const auto &c : casos) {
        // Labels any failure in this iteration with the input text.
        SCOPED_TRACE(c.texto);
        try {
            const Dinero d = LeerImporteCampo(QString::fromUtf8(c.texto), es);
            // Reaching this line means the amount was accepted, so the case must not expect a
            // warning.
            EXPECT_EQ(c.aviso, nullptr);
            EXPECT_EQ(d.Diezmilesimas(), c.diezmilesimas);
        } catch (const ErrorVelquin &e) {
            // An unexpected rejection stops the test here, before the message is checked.
            ASSERT_NE(c.aviso, nullptr) << e.Mensaje().toStdString();
            // Only the start of the message is compared, so a row may list just its beginning.
            EXPECT_TRUE(e.Mensaje().startsWith(QString::fromUtf8(c.aviso))) << e.Mensaje().toStdString();
        }
    }
}
