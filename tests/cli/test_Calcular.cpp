// `velquin calcular` con el programa de verdad: los resultados de la ventana
// como texto, los mismos valores en CSV con toda la precisión (comparados con
// una cuenta aparte, hecha aquí con las fórmulas cerradas y una bisección), la
// tabla de desarrollo, los avisos de rechazo con salida 2 y los errores de uso.
#include <gtest/gtest.h>
#include <cmath>
#include <QLocale>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "ApoyoOrdenes.h"
#include "core/comun/FormatosPrograma.h"
#include "core/finanzas/CalculosFinancieros.h"
#include "core/finanzas/DesarrolloCalculos.h"

using namespace velquin;
using velquin::pruebas::EjecutarVelquin;
using velquin::pruebas::ResultadoOrden;

namespace {

// One temporary home directory is created on the first call and shared by every test in this file,
// so each run sees the same program folder; it is removed when the test process exits.
ResultadoOrden Calcular(const QStringList &argumentos)
{
    static QTemporaryDir home;
    return EjecutarVelquin(QStringList{QStringLiteral("calcular")} + argumentos, home.path());
}

// Líneas "campo;valor" de la salida (hasta la primera línea en blanco).
QMap<QString, double> Campos(const QString &salida)
{
    // Reading stops at the first empty line, so a table printed after a blank line is not read as
    // fields. Each line must split into exactly two parts, and a repeated label keeps its last
    // value because QMap::insert replaces.
    QMap<QString, double> r;
    for (const QString &l : salida.split(QLatin1Char('\n'))) {
        if (l.isEmpty())
            break;
        const QStringList p = l.split(QLatin1Char(';'));
        EXPECT_EQ(p.size(), 2) << l.toStdString();
        bool ok = false;
        r.insert(p.value(0), p.value(1).toDouble(&ok));
        EXPECT_TRUE(ok) << l.toStdString();
    }
    return r;
}

// ---- Referencia: fórmulas de hoja de cálculo (r por periodo, t = 1 al principio).

long double Potencia(long double r, int n)
{
    return std::pow(1.0L + r, (long double)n);
}

// Cuota de un préstamo V (PMT con signo cambiado) o la que lleva V a F en una inversión.
long double CuotaRef(long double r, int n, long double V, long double F, int t)
{
    // With no interest the payment spreads the difference evenly. Otherwise, for 10000 at r 0.01
    // over 12 periods with t 0, c is about 1.126825 and the result is about -888.49. It is
    // negative for a loan, which is why callers negate it; t 1 divides by 1+r for payments at the
    // start.
    if (r == 0)
        return (F - V) / n;
    const long double c = Potencia(r, n);
    return (F - V * c) * r / ((c - 1) * (1 + r * t));
}

// Valor final de aportar P durante n periodos sobre un capital inicial V (FV cambiado de signo).
long double FinalRef(long double r, int n, long double P, long double V, int t)
{
    // Zero interest just adds the payments to the starting capital, for example 500 + 150 × 12 =
    // 2300.
    if (r == 0)
        return V + P * n;
    const long double c = Potencia(r, n);
    return V * c + P * (c - 1) / r * (1 + r * t);
}

// Valor actual de n cuotas P (PV cambiado de signo).
long double ActualRef(long double r, int n, long double P, int t)
{
    if (r == 0)
        return P * n;
    // Present value of n payments; t 1 multiplies by 1+r because each payment comes one period
    // earlier.
    return P * (1 - 1 / Potencia(r, n)) / r * (1 + r * t);
}

// Tipo por periodo por bisección de una función creciente o decreciente en r.
long double Biseccion(const std::function<long double(long double)> &f)
{
    // The per-period rate is searched between 1e-12 and 1, that is, up to 1200% a year. The
    // direction is fixed from the two ends, and b moves down whenever f(m) has the sign f takes at
    // the upper end. After 200 halvings the interval is below long double precision. The search
    // assumes a single sign change inside the interval.
    long double a = 1e-12L, b = 1.0L;
    const bool crece = f(b) > f(a);
    for (int i = 0; i < 200; ++i) {
        const long double m = (a + b) / 2;
        if ((f(m) > 0) == crece)
            b = m;
        else
            a = m;
    }
    return (a + b) / 2;
}

// Los importes salen a la diezmilésima (su tipo); los demás números, con toda la precisión.
void Cerca(double calculado, long double referencia, const std::string &que, bool importe)
{
    // The margin is one part in a thousand million of the reference, and never less than that of
    // 1. Amounts add half a ten-thousandth, so a 10000 amount may be off by 0.00005 + 0.00001 =
    // 0.00006.
    const long double escala = std::max(1.0L, std::fabs(referencia));
    const long double margen = (importe ? 0.00005L : 0) + 1e-9L * escala;
    EXPECT_LE(std::fabs(calculado - referencia), margen)
        << que << ": " << calculado << " frente a " << double(referencia);
}

// Un número escrito como en España: coma decimal y, si se pide, punto de miles.
QString Numero(double v, bool miles)
{
    // Formats with four decimals, then drops trailing zeros and a bare comma: 7.25 gives "7,25",
    // and 1000 gives "1.000" with thousands or "1000" without.
    QLocale es(QStringLiteral("es_ES"));
    if (!miles)
        es.setNumberOptions(QLocale::OmitGroupSeparator);
    QString s = es.toString(v, 'f', 4);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char(',')))
        s.chop(1);
    return s;
}

// Un importe dado en céntimos, como lo escribe el usuario.
double Centimos(double v)
{
    // Rounds to cents, so 888.4879 becomes 888.49, a value a user could type.
    return std::round(v * 100) / 100;
}

} // namespace

TEST(Calcular, PrestamoComoLoMuestraLaVentanaConSuTabla)
{
    const ResultadoOrden r = Calcular({"prestamo", "cuota", "--capital", "10000", "--interes", "12", "--cuotas", "12",
                                       "--primer-pago", "31/01/2026", "--tabla"});
    ASSERT_EQ(r.codigo, 0) << r.errores.toStdString();
    const QStringList l = r.salida.split(QLatin1Char('\n'));
    // Returns the first line that starts with the label, with runs of spaces collapsed, or an
    // empty string when no line does.
    const auto linea = [&](const QString &inicio) {
        for (const QString &x : l)
            if (x.startsWith(inicio))
                return x.simplified();
        return QString();
    };
    // The monthly rate is 12/1200 = 0.01, which gives 888.49 for 10000 over 12 payments. The total
    // paid is the capital plus 661.85 of interest, and 661.85 out of 10661.85 is 6.21%.
    EXPECT_EQ(linea("Cuota:"), QStringLiteral("Cuota: 888,49"));
    EXPECT_EQ(linea("Interés:"), QStringLiteral("Interés: 12,00"));
    EXPECT_EQ(linea("Nº Cuotas:"), QStringLiteral("Nº Cuotas: 12"));
    EXPECT_EQ(linea("Capital:"), QStringLiteral("Capital: 10.000,00"));
    EXPECT_EQ(linea("Total pagado:"), QStringLiteral("Total pagado: 10.661,85"));
    EXPECT_EQ(linea("Total intereses:"), QStringLiteral("Total intereses: 661,85"));
    EXPECT_EQ(linea("% Intereses:"), QStringLiteral("% Intereses: 6,21"));
    // La tabla: título, cabeceras de la rejilla y las filas con sus textos.
    EXPECT_TRUE(l.contains(QStringLiteral("Préstamos, tabla de desarrollo")));
    const int cab = int(l.indexOf(QRegularExpression(QStringLiteral("^\\s*Nº\\s+Fecha.*"))));
    ASSERT_GE(cab, 0) << r.salida.toStdString();
    EXPECT_EQ(l[cab].simplified(), QStringLiteral("Nº Fecha Cuota Capital Interés Amortizado Pendiente Pagado Intereses"));
    // The first row's interest is 1% of 10000, that is 100,00, which leaves 788,49 of capital
    // repaid and 9.211,51 still outstanding.
    EXPECT_EQ(l[cab + 1].simplified(), QStringLiteral("1 31/01/2026 888,49 788,49 100,00 788,49 9.211,51 888,49 100,00"));
    EXPECT_EQ(l[cab + 2].simplified().section(QLatin1Char(' '), 0, 4), QStringLiteral("2 28/02/2026 888,49 796,37 92,12"));
    EXPECT_EQ(l[cab + 12].simplified(),
              QStringLiteral("12 31/12/2026 888,49 879,69 8,80 10.000,00 0,00 10.661,85 661,85"));
    // The twelfth row brings the outstanding balance to zero, and only blank text may follow it.
    EXPECT_TRUE(l.mid(cab + 13).join(QString()).trimmed().isEmpty());
}

// Valores de las cajas como los da el objeto de cálculo de la ventana, en líneas "campo;valor".
QString CsvVentana(const QList<tCajaResultado> &cajas)
{
    // Builds text in the same layout as the command's CSV from the window's calculation object, so
    // the two can be compared as whole strings.
    QString r;
    for (const tCajaResultado &c : cajas)
        r += c.etiqueta + QLatin1Char(';') + c.TextoDatos() + QLatin1Char('\n');
    return r;
}

TEST(Calcular, CsvConTodaLaPrecisionFrenteALaReferenciaYLaVentana)
{
    // Sets the formatting locale in this test process so that TextoDatos writes numbers the way
    // the child process does under es_ES.
    FijarFormatosPrograma(QLocale(QStringLiteral("es_ES")));
    const double tipos[] = {0, 0.5, 3, 7.25, 12, 25};
    const int periodos[] = {1, 12, 60, 360};
    // Eight cases cycle through the arrays. For instance, k 5 gives 25% over 12 periods with
    // payments at the end and no thousands separators, a capital of 8000 and no initial capital.
    for (int k = 0; k < 8; ++k) {
        const double anual = tipos[k % 6];
        const int n = periodos[k % 4];
        const int t = (k / 2) % 2 ? PagoInicio : PagoFinal;
        const bool coma = k % 3 == 0; // con miles
        // Converts the annual percentage to a monthly rate, so 12 becomes 0.01.
        const long double r = anual / 1200.0L;
        const QString momento = t == PagoInicio ? QStringLiteral("inicio") : QStringLiteral("final");
        const std::string caso = "interés " + std::to_string(anual) + ", " + std::to_string(n) + " cuotas, " +
                                 momento.toStdString();
        const double C = 1000.0 * (k + 3);
        const double CI = k % 2 ? 0 : 500.0 * k;
        const double P = 150;

        struct tPrueba {
            QString tipo, incognita, campo;
            QStringList args;
            long double referencia;
            std::function<QList<tCajaResultado>(tCalculosFinancieros &)> ventana;
        };
        QList<tPrueba> pruebas;
        const QString ca = Numero(C, coma), i = Numero(anual, coma), cn = QString::number(n);
        // Préstamo.
        const long double cuotaRef = -CuotaRef(r, n, C, 0, t);
        pruebas.append({"prestamo", "cuota", "Cuota", {"--capital", ca, "--interes", i, "--cuotas", cn}, cuotaRef,
                        [&](tCalculosFinancieros &c) {
                            c.LeerPrestamo(C, anual, n, 0, t);
                            c.CalcularPrestamo(CalcPresCuota);
                            return c.CajasPrestamo();
                        }});
        pruebas.append({"prestamo", "capital", "Capital", {"--cuota", Numero(P, coma), "--interes", i, "--cuotas", cn},
                        ActualRef(r, n, P, t), [&](tCalculosFinancieros &c) {
                            c.LeerPrestamo(0, anual, n, P, t);
                            c.CalcularPrestamo(CalcPresCapital);
                            return c.CajasPrestamo();
                        }});
        // Paying 1% more than the exact payment, rounded to cents, makes the count of payments a
        // fraction just under n; the reference takes the next whole number.
        const double Pmas = Centimos(double(cuotaRef) * 1.01);
        // Closed form of the count from the present value of the payments; with no interest it is
        // simply capital over payment.
        const long double nper = r == 0 ? C / Pmas : -std::log(1 - C * r / (Pmas * (1 + r * t))) / std::log(1 + r);
        pruebas.append({"prestamo", "cuotas", "Nº Cuotas", {"--capital", ca, "--interes", i, "--cuota", Numero(Pmas, coma)},
                        std::ceil(nper), [&](tCalculosFinancieros &c) {
                            c.LeerPrestamo(C, anual, 0, Pmas, t);
                            c.CalcularPrestamo(CalcPresNum);
                            return c.CajasPrestamo();
                        }});
        // The rate is solved only when it can be. The case is skipped at zero interest. With a
        // single payment at the start, the present value equals the payment for any rate, so no
        // rate could be found.
        const bool conTipo = anual > 0 && !(n == 1 && t == PagoInicio);
        // The exact payment rounded to cents, as a user would type it; the reference rate is the
        // one that makes that payment repay C.
        const double Pdada = Centimos(double(cuotaRef));
        if (conTipo)
            pruebas.append({"prestamo", "interes", "Interés",
                            {"--capital", ca, "--cuota", Numero(Pdada, coma), "--cuotas", cn},
                            1200 * Biseccion([&](long double x) { return ActualRef(x, n, Pdada, t) - C; }),
                            [&](tCalculosFinancieros &c) {
                                c.LeerPrestamo(C, 0, n, Pdada, t);
                                c.CalcularPrestamo(CalcPresInteres);
                                return c.CajasPrestamo();
                            }});
        // Inversión.
        const QString cia = Numero(CI, coma);
        const long double F = FinalRef(r, n, P, CI, t);
        pruebas.append({"inversion", "capital-final", "Capital Final",
                        {"--cuota", Numero(P, coma), "--interes", i, "--cuotas", cn, "--capital-inicial", cia}, F,
                        [&](tCalculosFinancieros &c) {
                            c.LeerInversion(P, anual, n, 0, CI, t);
                            c.CalcularInversion(CalcInvCapital);
                            return c.CajasInversion();
                        }});
        // The target is half again the reachable final capital plus 1000, so it always stays above
        // the initial capital and the required payment is positive.
        const double Fmas = Centimos(double(F) * 1.5 + 1000);
        const double Fd = Fmas;
        pruebas.append({"inversion", "cuota", "Cuota",
                        {"--capital-final", Numero(Fmas, coma), "--interes", i, "--cuotas", cn, "--capital-inicial", cia},
                        CuotaRef(r, n, CI, Fd, t), [&](tCalculosFinancieros &c) {
                            c.LeerInversion(0, anual, n, Fd, CI, t);
                            c.CalcularInversion(CalcInvCuota);
                            return c.CajasInversion();
                        }});
        // Closed form of the count from the future value with an initial capital; at zero interest
        // (Fd − CI)/P payments are needed.
        const long double nInv = r == 0 ? (Fd - CI) / P
                                        : std::log((Fd + P * (1 + r * t) / r) / (CI + P * (1 + r * t) / r)) /
                                              std::log(1 + r);
        pruebas.append({"inversion", "cuotas", "Nº Cuotas",
                        {"--capital-final", Numero(Fmas, coma), "--interes", i, "--cuota", Numero(P, coma),
                         "--capital-inicial", cia},
                        std::ceil(nInv), [&](tCalculosFinancieros &c) {
                            c.LeerInversion(P, anual, 0, Fd, CI, t);
                            c.CalcularInversion(CalcInvNum);
                            return c.CajasInversion();
                        }});
        const double Fdada = Centimos(double(F));
        // The investment rate is solved only with positive interest and more than one period.
        if (anual > 0 && n > 1)
            pruebas.append({"inversion", "interes", "Interés",
                            {"--capital-final", Numero(Fdada, coma), "--cuota", Numero(P, coma), "--cuotas", cn,
                             "--capital-inicial", cia},
                            1200 * Biseccion([&](long double x) { return FinalRef(x, n, P, CI, t) - Fdada; }),
                            [&](tCalculosFinancieros &c) {
                                c.LeerInversion(P, 0, n, Fdada, CI, t);
                                c.CalcularInversion(CalcInvInteres);
                                return c.CajasInversion();
                            }});

        // Each case runs the command with the payment timing and --csv. Counts and rates are
        // compared with the relative margin only; amounts get the extra half ten-thousandth.
        for (tPrueba &p : pruebas) {
            const std::string que = QString(p.tipo + " " + p.incognita).toStdString() + " (" + caso + ")";
            const ResultadoOrden res =
                Calcular(QStringList{p.tipo, p.incognita} + p.args +
                         QStringList{"--aportaciones", momento, "--csv"});
            ASSERT_EQ(res.codigo, 0) << que << ": " << res.errores.toStdString();
            const QMap<QString, double> campos = Campos(res.salida);
            ASSERT_TRUE(campos.contains(p.campo)) << que << res.salida.toStdString();
            Cerca(campos.value(p.campo), p.referencia, que, p.campo != QLatin1String("Nº Cuotas") &&
                                                             p.campo != QStringLiteral("Interés"));
            // Las mismas cajas, con los mismos valores, que la ventana.
            tCalculosFinancieros c;
            // Beyond the reference check, the whole CSV text must equal what the window's
            // calculation object produces for the same inputs.
            EXPECT_EQ(res.salida, CsvVentana(p.ventana(c))) << que;
        }
    }
}

TEST(Calcular, DepreciacionesFrenteALaReferenciaYTablaEnCsv)
{
    // The last case asks for more years than the useful life, so the totals stop at the life and
    // hasta is 30.
    const struct {
        int vida, anios;
    } casos[] = {{1, 1}, {5, 3}, {8, 8}, {30, 32}};
    const double V = 18000, R = 2000, D = V - R;
    for (const auto &c : casos) {
        const int hasta = std::min(c.vida, c.anios);
        long double syd = 0, ddb = 0;
        // Sum-of-the-years'-digits takes (vida−k+1)/(vida(vida+1)/2) of D each year. The
        // double-declining method takes 2/vida of the remaining book value, capped so the total
        // never passes D. For vida 5 that gives 7200, 4320 and 2592, which is 14112 in three
        // years.
        for (int k = 1; k <= hasta; ++k) {
            syd += D * (c.vida - k + 1) * 2.0L / (c.vida * (c.vida + 1.0L));
            ddb += std::min((V - ddb) * 2 / c.vida, D - ddb);
        }
        // Straight line spreads D evenly: 16000 × 3 / 5 = 9600 for the 5/3 case.
        const struct {
            const char *metodo;
            long double total;
        } metodos[] = {{"lineal", D * hasta / (long double)c.vida}, {"acelerada", syd}, {"doble", ddb}};
        for (const auto &m : metodos) {
            // The final value is written with a decimal comma, which the command must accept.
            const ResultadoOrden r =
                Calcular({"depreciacion", m.metodo, "--valor-inicial", "18000", "--valor-final", "2000,0", "--vida",
                          QString::number(c.vida), "--anios", QString::number(c.anios), "--csv"});
            ASSERT_EQ(r.codigo, 0) << r.errores.toStdString();
            const QMap<QString, double> campos = Campos(r.salida);
            const std::string que = std::string(m.metodo) + " " + std::to_string(c.vida) + "/" + std::to_string(c.anios);
            Cerca(campos.value(QStringLiteral("Depreciación total durante los años calculados")), m.total, que, true);
            Cerca(campos.value(QStringLiteral("Valor al final de los años calculados")), V - m.total, que, true);
            // Over the whole useful life, every method must depreciate exactly D, which is 16000.
            Cerca(campos.value(QStringLiteral("Depreciación total durante los años de vida útil")), D, que, true);
        }
    }
    // La tabla en CSV: cabeceras de la rejilla, fechas aaaa-mm-dd (el 29 de febrero pasa al 28) y punto decimal.
    const ResultadoOrden r = Calcular({"depreciacion", "lineal", "--valor-inicial", "1000", "--valor-final", "0",
                                       "--vida", "4", "--anios", "6", "--fecha", "29/02/2024", "--tabla", "--csv"});
    // 1000 over 4 years is 250 a year. Starting on a 29 February, the later anniversaries fall on
    // 28 February. A blank line must come before the header, and only the first four rows are
    // checked.
    ASSERT_EQ(r.codigo, 0) << r.errores.toStdString();
    const QStringList l = r.salida.split(QLatin1Char('\n'));
    const int cab = int(l.indexOf(QStringLiteral("Año;Fecha;Valor Inicial;Dep. Periodo;Valor Final;Dep. Acumulada")));
    ASSERT_GT(cab, 0) << r.salida.toStdString();
    EXPECT_TRUE(l[cab - 1].isEmpty());
    EXPECT_EQ(l.mid(cab + 1, 4), (QStringList{"1;2024-02-29;1000;250;750;250", "2;2025-02-28;750;250;500;500",
                                              "3;2026-02-28;500;250;250;750", "4;2027-02-28;250;250;0;1000"}));
}

TEST(Calcular, LasAportacionesPorDefectoSonLasDeLaVentana)
{
    // Runs one calculation as CSV and returns one field, or 0 when the field is absent, because
    // QMap::value returns a default-constructed value.
    const auto valor = [](const QStringList &args, const QString &campo) {
        const ResultadoOrden r = Calcular(args + QStringList{"--csv"});
        EXPECT_EQ(r.codigo, 0) << r.errores.toStdString();
        return Campos(r.salida).value(campo);
    };
    // Without --aportaciones, a loan must match payments at the end and an investment payments at
    // the start; the other choice must give a different value.
    const QStringList prestamo{"prestamo", "cuota", "--capital", "10000", "--interes", "12", "--cuotas", "12"};
    EXPECT_EQ(valor(prestamo, "Cuota"), valor(prestamo + QStringList{"--aportaciones", "final"}, "Cuota"));
    EXPECT_NE(valor(prestamo, "Cuota"), valor(prestamo + QStringList{"--aportaciones", "inicio"}, "Cuota"));
    const QStringList inversion{"inversion", "capital-final", "--cuota", "100", "--interes", "6", "--cuotas", "24"};
    EXPECT_EQ(valor(inversion, "Capital Final"),
              valor(inversion + QStringList{"--aportaciones", "inicio"}, "Capital Final"));
    EXPECT_NE(valor(inversion, "Capital Final"),
              valor(inversion + QStringList{"--aportaciones", "final"}, "Capital Final"));
}

TEST(Calcular, UnCalculoRechazadoEscribeElAvisoDeLaVentanaYSaleCon2)
{
    const struct {
        QStringList args;
        const char *aviso;
    } casos[] = {
        {{"prestamo", "cuota", "--capital", "10000", "--interes", "12"}, "El número de cuotas debe ser mayor que cero."},
        {{"prestamo", "interes", "--capital", "12000", "--cuota", "1000", "--cuotas", "12"},
         "El producto de la cuota por el número de cuotas\ndebe ser mayor que el capital solicitado."},
        {{"prestamo", "cuotas", "--capital", "10000", "--interes", "12", "--cuota", "50"},
         "Debe aumentar el importe de la cuota para\npoder amortizar el préstamo solicitado."},
        {{"inversion", "cuota", "--capital-final", "500", "--capital-inicial", "1000", "--cuotas", "10"},
         "El capital final debe ser mayor que el capital inicial."},
        {{"depreciacion", "lineal", "--valor-inicial", "100", "--valor-final", "200", "--vida", "5", "--anios", "1"},
         "El valor final debe ser menor o igual que el valor inicial."},
        {{"depreciacion", "doble", "--valor-inicial", "100", "--valor-final", "0", "--vida", "0", "--anios", "1"},
         "El número de años de vida útil debe ser mayor que cero."},
        // La ventana deja las cajas a cero sin aviso; la orden no lo da por bueno.
        {{"inversion", "capital-final", "--cuota", "100", "--interes", "25", "--cuotas", "100000"},
         "El cálculo no tiene solución con estos datos."},
        {{"prestamo", "cuota", "--capital", "1000", "--cuotas", "200000", "--tabla"},
         "La tabla de desarrollo tendría 200000 filas y no se puede presentar.\nComo máximo se desarrollan 100000 "
         "filas."},
    };
    // A refused calculation exits with 2, writes the window's notice to standard error and writes
    // nothing to standard output.
    for (const auto &c : casos) {
        const ResultadoOrden r = Calcular(c.args);
        EXPECT_EQ(r.codigo, 2) << c.aviso;
        EXPECT_EQ(r.errores.trimmed(), QString::fromUtf8(c.aviso));
        EXPECT_TRUE(r.salida.isEmpty()) << r.salida.toStdString();
    }
}

TEST(Calcular, ErroresDeUsoConElTextoDeUso)
{
    const struct {
        QStringList args;
        const char *mensaje;
    } casos[] = {
        {{}, "Indique qué calcular"},
        {{"hipoteca", "cuota"}, "Cálculo desconocido: hipoteca"},
        {{"prestamo", "capital-final"}, "busca cuota, interes, cuotas, capital, no \"capital-final\""},
        {{"prestamo", "cuota", "--capital", "1.000.50", "--cuotas", "12"}, "El valor de --capital no es un número"},
        {{"prestamo", "cuota", "--capital", "1000", "--cuotas", "12,5"}, "El valor de --cuotas no es un número entero"},
        {{"prestamo", "cuota", "--capital", "inf", "--cuotas", "12"}, "El valor de --capital no es un número"},
        {{"prestamo", "cuota", "--vida", "4"}, "La opción --vida no vale para un cálculo de prestamo"},
        {{"prestamo", "cuota", "--cuota", "100"}, "--cuota es lo que se calcula"},
        {{"prestamo", "cuota", "--aportaciones", "mitad"}, "Valor desconocido de --aportaciones: mitad"},
        {{"inversion", "cuota", "--primera-cuota", "31/02/2026"}, "La fecha de --primera-cuota no es válida"},
        {{"depreciacion", "lineal", "--valor-inicial", "100", "--valor-final", "0", "--vida", "4"},
         "Falta la opción --anios."},
        {{"depreciacion", "lineal", "sobra"}, "Argumento de más: sobra"},
    };
    // Usage errors exit with 1 and print both the reason and the usage text, which includes the
    // depreciation usage line.
    for (const auto &c : casos) {
        const ResultadoOrden r = Calcular(c.args);
        EXPECT_EQ(r.codigo, 1) << c.mensaje;
        EXPECT_TRUE(r.errores.contains(QString::fromUtf8(c.mensaje))) << r.errores.toStdString();
        EXPECT_TRUE(r.errores.contains(QStringLiteral("velquin calcular depreciacion"))) << c.mensaje;
        EXPECT_TRUE(r.salida.isEmpty());
    }
}

// Los números, como en las ventanas: el punto separa los miles en España ("150.000"
// es ciento cincuenta mil, nunca 150); lo que no se puede leer sin dudas se niega
// con el motivo y el uso (salida 1).
TEST(Calcular, NumerosConLosSeparadoresDeLaConfiguracion)
{
    // --capital comes last, so each case only appends its value.
    const QStringList base{"prestamo", "cuota", "--interes", "0", "--cuotas", "10", "--csv", "--capital"};
    const struct {
        const char *capital;
        const char *csv; // línea "Capital;..." o, si se niega, parte del mensaje
        int codigo;
    } casos[] = {
        {"150.000", "Capital;150000", 0},
        {"150000", "Capital;150000", 0},
        {"1.250,75", "Capital;1250.75", 0},
        {"12.345.678.901,23", "Capital;12345678901.23", 0}, // sin perder céntimos
        {"1.25", "Se ha leído el punto como separador de miles: detrás del punto van tres cifras, y \"25\" tiene 2 "
                 "cifras.",
         1},
        {"1,2,3", "La coma separa los decimales y solo puede aparecer una vez.", 1},
        {"150000.50", "El valor de --capital no es un número válido: \"150000.50\".", 1},
        {"1e300", "El carácter \"e\" no puede formar parte de un número.", 1},
        {"922.337.203.685.477,58",
         "El valor de --capital no vale: El importe \"922.337.203.685.477,58\" tiene más de 15 cifras significativas",
         1},
        {"99999999999999999999", "está fuera de los límites admitidos", 1},
        {"10,12345", "tiene más de 4 decimales", 1},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.capital);
        const ResultadoOrden r = Calcular(base + QStringList{QString::fromUtf8(c.capital)});
        EXPECT_EQ(r.codigo, c.codigo) << r.errores.toStdString();
        // An accepted value is checked as its exact CSV line; a refused one by part of the message
        // on standard error.
        if (c.codigo == 0) {
            EXPECT_TRUE(r.salida.split(QLatin1Char('\n')).contains(QString::fromUtf8(c.csv))) << r.salida.toStdString();
        } else {
            EXPECT_TRUE(r.errores.contains(QString::fromUtf8(c.csv))) << r.errores.toStdString();
            EXPECT_TRUE(r.salida.isEmpty());
        }
    }
    // Como texto, el importe vuelve tal cual se escribió.
    const ResultadoOrden t =
        Calcular({"prestamo", "cuota", "--capital", "12.345.678.901,23", "--interes", "0", "--cuotas", "1"});
    ASSERT_EQ(t.codigo, 0) << t.errores.toStdString();
    // In the text output the amount appears as it was written, with its separators.
    EXPECT_TRUE(t.salida.contains(QRegularExpression(QStringLiteral("\nCapital:\\s+12\\.345\\.678\\.901,23\n"))))
        << t.salida.toStdString();
    // En inglés, al revés.
    QProcessEnvironment ingles;
    ingles.insert(QStringLiteral("VELQUIN_LOCALE"), QStringLiteral("en_US"));
    // A separate home is used for the English run. The extra environment is applied after the
    // defaults, so en_US replaces es_ES and the comma becomes the thousands separator.
    static QTemporaryDir home;
    const ResultadoOrden en = velquin::pruebas::EjecutarVelquin(
        QStringList{"calcular"} + base + QStringList{"150,000.5"}, home.path(), ingles);
    ASSERT_EQ(en.codigo, 0) << en.errores.toStdString();
    EXPECT_TRUE(en.salida.split(QLatin1Char('\n')).contains(QStringLiteral("Capital;150000.5")));
}

// Un resultado que no cabe en un importe no se escribe como si valiera: salida 2.
TEST(Calcular, ResultadoQueNoCabeEnUnImporte)
{
    // At zero interest, the final capital is 100 payments of 99999999999999, about 1e16, which is
    // above the 922337203685477.58 limit.
    const ResultadoOrden r = Calcular({"inversion", "capital-final", "--cuota", "99.999.999.999.999", "--interes",
                                       "0", "--cuotas", "100", "--capital-inicial", "0"});
    EXPECT_EQ(r.codigo, 2);
    EXPECT_EQ(r.errores.trimmed(), QStringLiteral("El resultado del cálculo no cabe en un importe (de "
                                                  "-922.337.203.685.477,58 a 922.337.203.685.477,58)."));
    EXPECT_TRUE(r.salida.isEmpty());
}
