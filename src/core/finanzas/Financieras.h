#pragma once
// Funciones financieras: anualidades, valor actual y final, cuota, número de
// periodos, tipo de interés, partes de una cuota y depreciaciones.
//
// r es el tipo por periodo (0,01 = 1 %), n el número de periodos, P la cuota,
// V el valor actual, F el valor final y t el momento del pago (0 al final del
// periodo, 1 al principio). El dinero que se paga y el que se cobra llevan
// signos contrarios: V·C + P·A + F = 0. Las que no pueden dar un resultado
// (r ≤ −1, datos imposibles, sin convergencia, división por cero) devuelven
// un opcional vacío.
#include <optional>

namespace velquin {

// Momento del pago dentro del periodo.
enum tMomentoPago : int { PagoFinal = 0, PagoInicio = 1 };

// Factores de una anualidad: A (suma de los pagos llevados al final) y C = (1 + r)^n.
struct tFactorAnualidad {
    long double A = 0;
    long double C = 1;
};

// Partes de la cuota de un periodo.
struct tPartesCuota {
    double interes = 0;
    double capital = 0;
};

// (1 + r)^k por cuadrados sucesivos; k negativo da el inverso.
std::optional<long double> CompoundFactor(long double r, int k);
std::optional<tFactorAnualidad> AnnuityFactor(long double r, int n, int t);

std::optional<double> PresentValue(double r, int n, double P, double F, int t);
std::optional<double> Payment(double r, int n, double V, double F, int t);
std::optional<double> FutureValue(double r, int n, double P, double V, int t);
// Número de periodos con decimales; quien llama lo redondea hacia arriba.
std::optional<double> NumberOfPeriods(double r, double P, double V, double F, int t);
// Tipo por periodo que cumple la relación (iteración de Newton).
std::optional<double> InterestRate(int n, double P, double V, double F, int t);

// Partes de la cuota del periodo k (1 ≤ k ≤ n).
std::optional<tPartesCuota> PaymentParts(int k, int n, double r, double V, double F, int t);
// Parte de capital de la cuota del periodo k.
std::optional<double> PeriodPayment(double r, int k, int n, double V, double F, int t);
// Parte de intereses de la cuota del periodo k.
std::optional<double> InterestPayment(double r, int k, int n, double V, double F, int t);

// Depreciación del año k por suma de dígitos ("acelerada").
double YearsDigitsDepreciation(double coste, double residual, int vida, int k);
// Depreciación del año k por saldo doble decreciente ("doble").
double DecliningBalanceDepreciation(double coste, double residual, int vida, int k);

// Entero mayor o igual que un número de periodos, sin contar como periodo
// de más el error de redondeo de un valor que es entero.
long long PeriodosEnteros(double periodos);

} // namespace velquin
