// Funciones financieras frente a una referencia propia de las funciones de hoja
// de cálculo (PMT, PV, FV, NPER, RATE, IPMT, PPMT, SYD, DDB, SLN): fórmulas
// cerradas, una simulación del saldo periodo a periodo y un solucionador por
// bisección, sobre una tabla generada de tipos, plazos y momentos de pago.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/finanzas/Financieras.h"

using namespace velquin;

namespace {

using LD = long double;

// ------------------------------------------------------------ Referencia

LD Potencia(LD r, int n)
{
    return std::exp(n * std::log1p(r));
}

// Suma de los pagos llevados al final, con el momento del pago.
LD SumaPagos(LD r, int n, int t)
{
    const LD s = r == 0 ? LD(n) : std::expm1(n * std::log1p(r)) / r;
    return s * (1 + r * t);
}

LD Pmt(LD r, int n, LD pv, LD fv, int t)
{
    return -(pv * Potencia(r, n) + fv) / SumaPagos(r, n, t);
}

LD Pv(LD r, int n, LD pmt, LD fv, int t)
{
    return -(pmt * SumaPagos(r, n, t) + fv) / Potencia(r, n);
}

LD Fv(LD r, int n, LD pmt, LD pv, int t)
{
    return -(pv * Potencia(r, n) + pmt * SumaPagos(r, n, t));
}

LD Nper(LD r, LD pmt, LD pv, LD fv, int t)
{
    if (r == 0)
        return -(pv + fv) / pmt;
    const LD a = pmt * (1 + r * t);
    return std::log((a - fv * r) / (a + pv * r)) / std::log(1 + r);
}

// Saldo simulado: S(k) es lo acumulado tras k periodos (pv·C + pmt·A).
std::vector<LD> Saldos(LD r, int n, LD pmt, LD pv, int t)
{
    std::vector<LD> s(size_t(n) + 1);
    s[0] = pv;
    for (int k = 1; k <= n; ++k)
        s[size_t(k)] = t == 0 ? s[size_t(k) - 1] * (1 + r) + pmt : (s[size_t(k) - 1] + pmt) * (1 + r);
    return s;
}

// Intereses de la cuota k sobre el saldo simulado: los del periodo anterior
// al pago, sobre lo que se debía entonces.
LD Ipmt(const std::vector<LD> &saldos, LD pmt, LD r, int k, int t)
{
    if (t == 0)
        return -saldos[size_t(k) - 1] * r;
    if (k == 1)
        return 0;
    return -(saldos[size_t(k) - 2] + pmt) * r;
}

// Tipo por bisección sobre la relación de valor final.
LD Rate(int n, LD pmt, LD pv, LD fv, int t)
{
    auto f = [&](LD x) { return pv * Potencia(x, n) + pmt * SumaPagos(x, n, t) + fv; };
    LD a = -0.9L, b = 2.0L;
    const bool crece = f(b) > f(a);
    for (int i = 0; i < 200; ++i) {
        const LD m = (a + b) / 2;
        if ((f(m) > 0) == crece)
            b = m;
        else
            a = m;
    }
    return (a + b) / 2;
}

LD Syd(LD coste, LD residual, int vida, int k)
{
    return (coste - residual) * (vida - k + 1) * 2 / (LD(vida) * (vida + 1));
}

LD Ddb(LD coste, LD residual, int vida, int k)
{
    LD previa = 0, d = 0;
    for (int p = 1; p <= k; ++p) {
        d = std::min((coste - previa) * 2 / vida, std::max(LD(0), coste - residual - previa));
        previa += d;
    }
    return d;
}

LD Sln(LD coste, LD residual, int vida)
{
    return (coste - residual) / vida;
}

// |obtenido − esperado| ≤ 1e-9·|esperado| + 1e-12·escala. La escala es la de
// los términos que se suman: cuando se anulan entre sí (un resultado 0 o casi)
// ninguna cuenta puede dar más cifras que las que tienen esos términos.
::testing::AssertionResult Cerca(const char *, const char *, const char *, double obtenido, LD esperado,
                                 LD escala)
{
    const LD dif = std::fabs(LD(obtenido) - esperado);
    if (dif <= 1e-9L * std::fabs(esperado) + 1e-12L * escala)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "obtenido " << obtenido << ", esperado " << double(esperado)
                                         << " (diferencia relativa " << double(dif / std::fabs(esperado)) << ")";
}

struct Caso {
    double r;
    int n;
    int t;
    double pv;
    double fv;
};

const double kTipos[] = {0, 1e-5, 6e-5, 1e-4, 0.0005, 0.001, 0.0025, 0.005, 0.01, 0.02, 0.05, 0.1, 0.15, 0.2, 0.25};
const int kPlazos[] = {1, 2, 3, 7, 12, 36, 60, 120, 180, 240, 300, 360};

// Tipos de 0 a 25 %, de 1 a 360 periodos, los dos momentos de pago y varios
// valores actual y final.
std::vector<Caso> Casos()
{
    std::vector<Caso> casos;
    const struct {
        double pv, fv;
    } valores[] = {{-10000, 0}, {-250000, 50000}, {2500, -30000}, {0, -30000}, {120000, -5000}};
    for (double r : kTipos)
        for (int n : kPlazos)
            for (int t : {0, 1})
                for (const auto &v : valores)
                    casos.push_back({r, n, t, v.pv, v.fv});
    return casos;
}

LD Escala(const Caso &c)
{
    return std::fabs(LD(c.pv)) + std::fabs(LD(c.fv)) + 1;
}

std::string Nombre(const Caso &c)
{
    return "r=" + std::to_string(c.r) + " n=" + std::to_string(c.n) + " t=" + std::to_string(c.t) +
           " pv=" + std::to_string(c.pv) + " fv=" + std::to_string(c.fv);
}

} // namespace

TEST(Financieras, CuotaValorActualYValorFinal)
{
    for (const Caso &c : Casos()) {
        SCOPED_TRACE(Nombre(c));
        const LD C = Potencia(c.r, c.n);
        const double pmt = double(Pmt(c.r, c.n, c.pv, c.fv, c.t));
        const auto pago = Payment(c.r, c.n, c.pv, c.fv, c.t);
        ASSERT_TRUE(pago);
        EXPECT_PRED_FORMAT3(Cerca, *pago, Pmt(c.r, c.n, c.pv, c.fv, c.t), Escala(c) * (c.r + 1) / c.n);

        const LD terminos = std::fabs(pmt * SumaPagos(c.r, c.n, c.t)) + std::fabs(c.pv * C) + std::fabs(c.fv);
        const auto pv = PresentValue(c.r, c.n, pmt, c.fv, c.t);
        ASSERT_TRUE(pv);
        // Con un factor de más de 1e16 se toma la renta perpetua, que deja fuera fv/C.
        EXPECT_PRED_FORMAT3(Cerca, *pv, Pv(c.r, c.n, pmt, c.fv, c.t),
                            terminos / C + (C > 1e16L ? 1e12L * std::fabs(c.fv) / C : 0));

        // Más allá de un factor de 1e16 el valor final no se calcula.
        const auto fv = FutureValue(c.r, c.n, pmt, c.pv, c.t);
        if (C > 1e16L) {
            EXPECT_FALSE(fv);
        } else {
            ASSERT_TRUE(fv);
            EXPECT_PRED_FORMAT3(Cerca, *fv, Fv(c.r, c.n, pmt, c.pv, c.t), terminos);
        }
    }
}

TEST(Financieras, NumeroDePeriodos)
{
    for (const Caso &c : Casos()) {
        if (Potencia(c.r, c.n) > 1e12L)
            continue;
        SCOPED_TRACE(Nombre(c));
        const double pmt = double(Pmt(c.r, c.n, c.pv, c.fv, c.t));
        const auto n = NumberOfPeriods(c.r, pmt, c.pv, c.fv, c.t);
        ASSERT_TRUE(n);
        EXPECT_PRED_FORMAT3(Cerca, *n, Nper(c.r, pmt, c.pv, c.fv, c.t), 1);
        // Con factores grandes la cuota redondeada ya cambia el plazo en millonésimas.
        if (Potencia(c.r, c.n) < 1e6L) {
            EXPECT_EQ(PeriodosEnteros(*n), c.n);
        }
    }
    // Una cuota que no cubre los intereses nunca termina de pagar el préstamo.
    EXPECT_FALSE(NumberOfPeriods(0.01, 90, -10000, 0, 0));
    EXPECT_FALSE(NumberOfPeriods(0.00001, 0.05, -10000, 0, 0));
    EXPECT_FALSE(NumberOfPeriods(0, 0, -10000, 0, 0));
}

TEST(Financieras, TipoDeInteres)
{
    for (const Caso &c : Casos()) {
        if (Potencia(c.r, c.n) > 1e15L)
            continue;
        const double pmt = double(Pmt(c.r, c.n, c.pv, c.fv, c.t));
        // Con un solo pago sin término inicial (o que lo cancela) cualquier tipo vale.
        if (c.n == 1 && ((c.t == 0 && c.pv == 0) || (c.t == 1 && c.fv == 0)))
            continue;
        SCOPED_TRACE(Nombre(c));
        const auto tipo = InterestRate(c.n, pmt, c.pv, c.fv, c.t);
        ASSERT_TRUE(tipo);
        const LD referencia = Rate(c.n, pmt, c.pv, c.fv, c.t);
        // Un tipo muy pequeño solo queda fijado por los datos hasta unas 1e-13 unidades.
        if (c.r >= 1e-4)
            EXPECT_PRED_FORMAT3(Cerca, *tipo, referencia, 0);
        else
            EXPECT_NEAR(*tipo, double(referencia), 1e-13);
        // El tipo hallado devuelve la cuota de partida.
        EXPECT_PRED_FORMAT3(Cerca, double(Pmt(*tipo, c.n, c.pv, c.fv, c.t)), pmt, Escala(c) / c.n);
    }
}

TEST(Financieras, PartesDeLaCuota)
{
    for (const Caso &c : Casos()) {
        // Con factores mayores la simulación pierde más cifras que las funciones.
        if (Potencia(c.r, c.n) > 1e12L)
            continue;
        SCOPED_TRACE(Nombre(c));
        const LD pmt = Pmt(c.r, c.n, c.pv, c.fv, c.t);
        const std::vector<LD> saldos = Saldos(c.r, c.n, pmt, c.pv, c.t);
        // Los saldos simulados llegan a ser del tamaño de pv·C antes de volver a fv.
        const LD escala = Escala(c) * Potencia(c.r, c.n);
        LD capital = 0;
        for (int k = 1; k <= c.n; ++k) {
            SCOPED_TRACE(k);
            const auto i = InterestPayment(c.r, k, c.n, c.pv, c.fv, c.t);
            const auto p = PeriodPayment(c.r, k, c.n, c.pv, c.fv, c.t);
            ASSERT_TRUE(i && p);
            const LD ipmt = Ipmt(saldos, pmt, c.r, k, c.t);
            EXPECT_PRED_FORMAT3(Cerca, *i, ipmt, escala);
            EXPECT_PRED_FORMAT3(Cerca, *p, pmt - ipmt, escala);
            capital += *p;
        }
        // Las partes de capital devuelven lo prestado menos lo que queda tras el último pago
        // (con los pagos al principio, el valor final descontado el último periodo).
        EXPECT_PRED_FORMAT3(Cerca, double(capital), -(LD(c.pv) + c.fv / (1 + LD(c.r) * c.t)), escala);
    }
    EXPECT_FALSE(PeriodPayment(0.01, 0, 12, -1000, 0, 0));
    EXPECT_FALSE(InterestPayment(0.01, 13, 12, -1000, 0, 0));
}

TEST(Financieras, Depreciaciones)
{
    const struct {
        double coste, residual;
    } bienes[] = {{1000, 0}, {25000, 3000}, {1234.56, 1234.55}, {80000, 79000}};
    for (const auto &b : bienes)
        for (int vida : {1, 2, 3, 4, 5, 8, 10, 25, 40}) {
            LD ddb = 0, syd = 0;
            for (int k = 1; k <= vida; ++k) {
                SCOPED_TRACE(std::to_string(b.coste) + " " + std::to_string(vida) + " " + std::to_string(k));
                const LD escala = b.coste;
                EXPECT_PRED_FORMAT3(Cerca, YearsDigitsDepreciation(b.coste, b.residual, vida, k),
                                    Syd(b.coste, b.residual, vida, k), escala);
                EXPECT_PRED_FORMAT3(Cerca, DecliningBalanceDepreciation(b.coste, b.residual, vida, k),
                                    Ddb(b.coste, b.residual, vida, k), escala);
                syd += YearsDigitsDepreciation(b.coste, b.residual, vida, k);
                ddb += DecliningBalanceDepreciation(b.coste, b.residual, vida, k);
            }
            // Suma de dígitos reparte todo; el saldo doble nunca pasa del valor residual.
            EXPECT_PRED_FORMAT3(Cerca, double(syd), LD(b.coste) - b.residual, b.coste);
            EXPECT_LE(double(ddb), b.coste - b.residual + 1e-9);
            // La lineal de la tabla de desarrollo, año a año.
            EXPECT_PRED_FORMAT3(Cerca, (b.coste - b.residual) / vida, Sln(b.coste, b.residual, vida), b.coste);
        }
    // Fuera de la vida útil, o con residual mayor o igual que el coste, nada.
    const struct {
        double coste, residual;
        int vida, k;
    } nulos[] = {{1000, 0, 4, 0}, {1000, 0, 4, 5}, {1000, 1000, 4, 1}, {1000, 1200, 4, 1}, {1000, 0, 0, 1}};
    for (const auto &c : nulos) {
        EXPECT_EQ(YearsDigitsDepreciation(c.coste, c.residual, c.vida, c.k), 0);
        EXPECT_EQ(DecliningBalanceDepreciation(c.coste, c.residual, c.vida, c.k), 0);
    }
    // Vida de dos años: todo el primero.
    EXPECT_EQ(DecliningBalanceDepreciation(1000, 100, 2, 1), 900);
    EXPECT_EQ(DecliningBalanceDepreciation(1000, 100, 2, 2), 0);
}

TEST(Financieras, RechazosYFactores)
{
    // Un tipo de −100 % o menos no tiene sentido.
    EXPECT_FALSE(CompoundFactor(-1, 3));
    EXPECT_FALSE(AnnuityFactor(-1.5L, 3, 0));
    EXPECT_FALSE(Payment(-1, 12, 1000, 0, 0));
    EXPECT_FALSE(PresentValue(-1, 12, 100, 0, 0));
    EXPECT_FALSE(FutureValue(-2, 12, 100, 0, 0));
    EXPECT_FALSE(NumberOfPeriods(-1, 100, -1000, 0, 0));
    EXPECT_FALSE(InterestRate(0, 100, -1000, 0, 0));
    // Un factor que desborda se trata como la renta perpetua.
    EXPECT_DOUBLE_EQ(*Payment(0.5, 100000, 1000, 0, 0), -500);
    EXPECT_DOUBLE_EQ(*PresentValue(0.5, 100000, 500, 0, 1), -1500);
    EXPECT_FALSE(FutureValue(0.5, 100000, 500, 0, 0));
    // Sin periodos no hay cuota.
    EXPECT_FALSE(Payment(0.01, 0, 1000, 0, 0));
    // Potencias negativas: el inverso.
    EXPECT_DOUBLE_EQ(double(*CompoundFactor(0.25L, -2)), 0.64);
    EXPECT_DOUBLE_EQ(double(*CompoundFactor(0.1L, 0)), 1.0);
    // Factores de anualidad con cada rama: tipo 0, muy pequeño y normal, al principio.
    const auto cero = AnnuityFactor(0, 12, 1);
    EXPECT_EQ(double(cero->A), 12.0);
    EXPECT_EQ(double(cero->C), 1.0);
    for (long double r : {3e-5L, 0.01L}) {
        const auto f = AnnuityFactor(r, 360, 1);
        EXPECT_PRED_FORMAT3(Cerca, double(f->C), Potencia(r, 360), 1);
        EXPECT_PRED_FORMAT3(Cerca, double(f->A), SumaPagos(r, 360, 1), 1);
    }
    // El redondeo hacia arriba de los periodos no cuenta el error de un entero.
    EXPECT_EQ(PeriodosEnteros(12.000000000001), 12);
    EXPECT_EQ(PeriodosEnteros(35.2), 36);
    EXPECT_EQ(PeriodosEnteros(0), 0);
}
