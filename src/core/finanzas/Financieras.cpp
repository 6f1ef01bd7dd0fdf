/*
 * Implements the relation V·C + P·A + F = 0 and two depreciation methods in long double,
 * converting to double only at the end. CompoundFactor feeds AnnuityFactor, whose A and C factors
 * are shared by PresentValue, Payment, FutureValue and PaymentParts. When C exceeds kFactorMaximo,
 * PresentValue and Payment switch to the perpetuity limit, while FutureValue gives up.
 * NumberOfPeriods solves the relation in closed form with log1p, and InterestRate runs a Newton
 * iteration on T = ln(1 + r). Results leave through Finito, which turns an infinite or NaN value
 * into an empty optional.
 */
#include "core/finanzas/Financieras.h"

#include <cmath>
#include <utility>

namespace velquin {

namespace {

using LD = long double;

// Por debajo de este tipo (en valor absoluto) los factores se calculan con
// expm1/log1p, que no pierden precisión al restar números casi iguales.
constexpr LD kTipoPequeno = 6.1e-5L;
// Por encima de este factor se usa el límite de la renta perpetua.
constexpr LD kFactorMaximo = 1e16L;
// InterestRate stops after this many Newton steps and returns empty if it has not converged by
// then.
constexpr int kIteracionesTipo = 15;

// The value is narrowed to double before the check, so a long double too large for double becomes
// infinite and is rejected.
std::optional<double> Finito(LD v)
{
    const double d = double(v);
    if (!std::isfinite(d))
        return std::nullopt;
    return d;
}

} // namespace

std::optional<long double> CompoundFactor(long double r, int k)
{
    if (r <= -1)
        return std::nullopt;
    const bool inverso = k < 0;
    // Negates k in unsigned arithmetic so that the most negative int cannot overflow: k = −3 gives
    // e = 3.
    unsigned long long e = inverso ? 0ULL - (unsigned long long)(long long)k : (unsigned long long)k;
    LD base = 1 + r;
    LD resultado = 1;
    // Binary exponentiation: for k = 5 (binary 101) the result is base·base⁴. The base is not
    // squared after the last bit, so it cannot overflow on a square that would never be used.
    while (e) {
        if (e & 1U)
            resultado *= base;
        e >>= 1U;
        if (e)
            base *= base;
    }
    if (inverso) {
        // A power that underflowed to zero has no inverse.
        if (resultado == 0)
            return std::nullopt;
        resultado = 1 / resultado;
    }
    return resultado;
}

std::optional<tFactorAnualidad> AnnuityFactor(long double r, int n, int t)
{
    if (r <= -1)
        return std::nullopt;
    tFactorAnualidad f;
    if (r == 0) {
        f.A = n;
        f.C = 1;
    } else if (std::fabs(r) < kTipoPequeno) {
        const LD l = n * std::log1p(r);
        f.C = std::exp(l);
        f.A = std::expm1(l) / r;
    } else {
        const auto c = CompoundFactor(r, n);
        if (!c)
            return std::nullopt;
        f.C = *c;
        f.A = (f.C - 1) / r;
    }
    // Payments at the start of a period earn one more period of interest, so each one is worth (1
    // + r) times more.
    if (t == PagoInicio)
        f.A *= 1 + r;
    // Un factor que desborda es infinito: quien llama usa entonces la renta perpetua.
    if (std::isnan(f.C) || std::isnan(f.A))
        return std::nullopt;
    return f;
}

std::optional<double> PresentValue(double r, int n, double P, double F, int t)
{
    const auto f = AnnuityFactor(r, n, t);
    if (!f)
        return std::nullopt;
    // With a huge C, F/C vanishes and A/C tends to (1 + r·t)/r, which gives the perpetuity value.
    if (f->C > kFactorMaximo)
        return Finito(-LD(P) * (1 + LD(r) * t) / r);
    return Finito((-LD(P) * f->A - F) / f->C);
}

std::optional<double> Payment(double r, int n, double V, double F, int t)
{
    const auto f = AnnuityFactor(r, n, t);
    if (!f)
        return std::nullopt;
    if (f->C > kFactorMaximo)
        return Finito(-LD(V) * r / (1 + LD(r) * t));
    // A is zero, for example, when n = 0, and then no payment can spread V and F.
    if (f->A == 0)
        return std::nullopt;
    return Finito((-LD(V) * f->C - F) / f->A);
}

std::optional<double> FutureValue(double r, int n, double P, double V, int t)
{
    const auto f = AnnuityFactor(r, n, t);
    // The future value has no finite limit, so a huge C is a failure here.
    if (!f || f->C > kFactorMaximo)
        return std::nullopt;
    return Finito(-LD(P) * f->A - LD(V) * f->C);
}

std::optional<double> NumberOfPeriods(double r, double P, double V, double F, int t)
{
    if (r <= -1)
        return std::nullopt;
    LD p = P;
    // Start-of-period payments are scaled by (1 + r), as in AnnuityFactor.
    if (t == PagoInicio)
        p *= 1 + LD(r);
    // Multiplying the relation by r gives C·(V·r + p) = p − F·r, so C − 1 = R below and n =
    // log1p(R)/log1p(r). A zero T leaves C undetermined.
    const LD T = LD(V) * r + p;
    if (T == 0)
        return std::nullopt;
    if (r == 0)
        return Finito(-(LD(V) + F) / T);
    // También con tipos muy pequeños: log1p no pierde precisión.
    const LD R = -(LD(V) + F) * r / T;
    // R ≤ −1 would need C ≤ 0. The negated comparison also rejects NaN.
    if (!(R > -1))
        return std::nullopt;
    return Finito(std::log1p(R) / std::log1p(LD(r)));
}

std::optional<double> InterestRate(int n, double P, double V, double F, int t)
{
    if (n <= 0)
        return std::nullopt;
    // The flows become a first term at time 0 and a last term at time n. The payment P joins the
    // last term for end-of-period payments and the first term for start-of-period ones.
    LD primero, ultimo;
    if (t == PagoFinal) {
        primero = V;
        ultimo = LD(F) + P;
    } else {
        primero = LD(V) + P;
        ultimo = F;
    }
    LD p = P;
    // Flujo invertido: se resuelve con el crecimiento en lugar del descuento.
    // Sin término inicial (primero = 0) también se invierte, para que haya ecuación.
    bool invertido = false;
    if (primero * P > 0 || primero == 0) {
        invertido = true;
        std::swap(primero, ultimo);
    }
    // Signs are flipped so that the first term is negative. The rate is unchanged because the
    // whole equation is negated.
    if (primero > 0) {
        primero = -primero;
        p = -p;
        ultimo = -ultimo;
    }
    // Without a negative first term and a non-negative last term there is no sign change, so no
    // rate balances the flows.
    if (primero == 0 || ultimo < 0)
        return std::nullopt;

    // T starts at 0, that is r = 0.
    LD T = 0;
    for (int i = 0; i < kIteracionesTipo; ++i) {
        const LD En = std::exp(n * T);
        if (!std::isfinite(double(En)))
            return std::nullopt;
        // Sin precisión para seguir (solo con el descuento; con el crecimiento
        // el valor es grande por naturaleza y la iteración sigue sirviendo).
        if (!invertido && En + 1 == En)
            return Finito(-p / primero);
        const LD E = std::exp(T);
        const LD E1 = std::expm1(T);
        LD X, Y;
        // At T = 0 the sums below are 0/0, so their limits are used. X is the sum of e^{jT} for j
        // = 1…n−1, and Y is its derivative.
        if (E1 == 0) {
            X = n - 1;
            Y = LD(n) * (n - 1) / 2;
        } else {
            X = E * std::expm1((n - 1) * T) / E1;
            Y = (n * En - E - X * E) / E1;
        }
        // Newton's method is applied to log Z − log(−primero), whose derivative is Z′/Z. Taking
        // logarithms keeps the steps stable when Z spans many orders of magnitude.
        const LD Z = p * X + ultimo * En;
        const LD derivada = (p * Y + n * ultimo * En) / Z;
        if (!(Z > 0) || derivada == 0)
            return std::nullopt;
        const LD delta = std::log(Z / -primero) / derivada;
        if (!std::isfinite(double(delta)))
            return std::nullopt;
        T -= delta;
        // Convergence needs the step to be below a relative tolerance of 1e-12 plus an absolute
        // one of 1e-15.
        if (std::fabs(T) * 1e-12L + 1e-15L > std::fabs(delta)) {
            // In the discount case the iteration ran on the reversed sign of T, so T is negated
            // before the rate is recovered as e^T − 1.
            if (!invertido)
                T = -T;
            return Finito(std::expm1(T));
        }
    }
    return std::nullopt;
}

std::optional<tPartesCuota> PaymentParts(int k, int n, double r, double V, double F, int t)
{
    if (k < 1 || k > n)
        return std::nullopt;
    const auto f = AnnuityFactor(r, n, t);
    const auto ck = CompoundFactor(r, k - 1);
    if (!f || !ck || f->A == 0)
        return std::nullopt;
    tPartesCuota partes;
    // Only the first start-of-period payment is handled apart. Every other period uses the closed
    // forms with ck = (1 + r)^(k−1).
    if (t == PagoInicio && k == 1) {
        // La primera cuota se paga al empezar: aún no hay intereses y toda ella es capital.
        const auto cuota = Payment(r, n, V, F, t);
        if (!cuota)
            return std::nullopt;
        partes.interes = 0;
        partes.capital = *cuota;
        return partes;
    }
    const auto interes = Finito((LD(F) * (*ck - 1) - LD(V) * (f->C - *ck)) / f->A);
    const auto capital = Finito((-LD(F) - V) * *ck / f->A);
    if (!interes || !capital)
        return std::nullopt;
    partes.interes = *interes;
    partes.capital = *capital;
    return partes;
}

std::optional<double> PeriodPayment(double r, int k, int n, double V, double F, int t)
{
    const auto partes = PaymentParts(k, n, r, V, F, t);
    if (!partes)
        return std::nullopt;
    return partes->capital;
}

std::optional<double> InterestPayment(double r, int k, int n, double V, double F, int t)
{
    const auto partes = PaymentParts(k, n, r, V, F, t);
    if (!partes)
        return std::nullopt;
    return partes->interes;
}

double YearsDigitsDepreciation(double coste, double residual, int vida, int k)
{
    // Example: coste 1000, residual 100, vida 4. The years give 360, 270, 180 and 90, which add up
    // to 900.
    if (k < 1 || k > vida || residual >= coste)
        return 0;
    return double((LD(coste) - residual) * 2 * (LD(vida) - k + 1) / (LD(vida) * (LD(vida) + 1)));
}

double DecliningBalanceDepreciation(double coste, double residual, int vida, int k)
{
    if (k < 1 || k > vida || vida < 1 || residual >= coste)
        return 0;
    // With a life of one or two years the rate 2/vida is at least 1, so everything is written off
    // in year 1.
    if (vida <= 2)
        return k == 1 ? double(LD(coste) - residual) : 0;
    const LD f = LD(2) / vida;
    // B is the book value at the start of year k, coste·(1 − 2/vida)^(k−1). Example: coste 1000,
    // residual 100, vida 5. The years give 400, 240, 144 and 86.4. Year 5 would give 51.84, but it
    // is capped at B − residual = 29.6.
    const auto factor = CompoundFactor(-f, k - 1);
    if (!factor)
        return 0;
    const LD B = coste * *factor;
    LD d = f * B;
    if (d > B - residual)
        d = B - residual;
    if (d < 0)
        d = 0;
    return double(d);
}

long long PeriodosEnteros(double periodos)
{
    // The margin lets a near-integer count round down: 12.0000000001 gives 12, while 12.01 gives
    // 13.
    const double margen = 1e-9 * std::fmax(1.0, std::fabs(periodos));
    const double entero = std::ceil(periodos - margen);
    // NaN gives 0, and values outside ±9e18 are clamped so the cast stays within long long.
    if (!(entero < 9e18))
        return std::isnan(entero) ? 0 : 9'000'000'000'000'000'000LL;
    if (entero < -9e18)
        return -9'000'000'000'000'000'000LL;
    return (long long)entero;
}

} // namespace velquin
