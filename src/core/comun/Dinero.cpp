/*
 * Turns typed text, doubles and floating-point results into ten-thousandths stored in Dinero. Each
 * conversion checks that the value fits in int64_t and keeps the range symmetric. Amounts are
 * written back as data text.
 */
#include "core/comun/Dinero.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/comun/Excepcion.h"
#include "core/comun/FormatosPrograma.h"

namespace velquin {

void DesbordamientoDinero()
{
    throw ErrorVelquin(QStringLiteral("El resultado de una operación con importes está fuera de los límites admitidos."));
}

bool Dinero::DesdeDoubleComprobado(double v, Dinero *valor)
{
    // Rounding comes before the range test, so the check applies to the integer that will be
    // stored. Rejecting −2^63 as well keeps the range symmetric with Minimo.
    const double escalado = std::round(v * double(kEscala));
    // 2^63 es el primer double que ya no cabe.
    constexpr double kLimite = 9223372036854775808.0;
    if (!std::isfinite(escalado) || escalado >= kLimite || escalado <= -kLimite)
        return false;
    *valor = DesdeDiezmilesimas(int64_t(escalado));
    return true;
}

Dinero::Lectura Dinero::DesdeTexto(const QString &texto, QChar separadorDecimal, QChar separadorMiles, Dinero *valor,
                                   int *decimales)
{
    tSeparadoresNumero separadores;
    separadores.decimal = separadorDecimal;
    // When both separators are equal, the thousands separator is left at the default of
    // tSeparadoresNumero.
    if (separadorMiles != separadorDecimal)
        separadores.miles = separadorMiles;
    const tNumeroEscrito n = AnalizarNumero(texto, separadores);
    if (!n.correcto)
        return Lectura::NoEsNumero;
    QString fraccion = n.fraccion;
    // Trailing zeros do not count. "1,5000" has one decimal and is accepted, while "1,00001"
    // reports 5 decimals and returns DemasiadosDecimales.
    while (fraccion.endsWith(QLatin1Char('0')))
        fraccion.chop(1);
    if (decimales)
        *decimales = int(fraccion.size());
    if (fraccion.size() > kDecimales)
        return Lectura::DemasiadosDecimales;

    // Valor exacto en diezmilésimas, comprobando que cabe.
    int64_t v = 0;
    // Example with ',' as the decimal separator and '.' for thousands: "1.250,5" gives integer
    // part 1250 and fraction "5". So parte becomes 5000 and the stored value is 12505000.
    for (QChar c : n.entera) {
        if (__builtin_mul_overflow(v, int64_t(10), &v) || __builtin_add_overflow(v, int64_t(c.unicode() - '0'), &v))
            return Lectura::FueraDeLimites;
    }
    int64_t parte = 0;
    for (int k = 0; k < kDecimales; ++k)
        parte = parte * 10 + (k < fraccion.size() ? fraccion[k].unicode() - '0' : 0);
    if (__builtin_mul_overflow(v, kEscala, &v) || __builtin_add_overflow(v, parte, &v))
        return Lectura::FueraDeLimites;
    *valor = DesdeDiezmilesimas(n.negativo ? -v : v);
    return Lectura::Correcta;
}

bool Dinero::DesdeResultado(double v, Dinero *valor)
{
    if (!std::isfinite(v))
        return false;
    if (v == 0) {
        *valor = Dinero();
        return true;
    }
    // Mantisa de quince cifras (d.dddddddddddddd) y exponente decimal.
    char buf[40];
    // The format gives one digit and fourteen decimals, which together form a 15-digit mantissa.
    // For 0.1: mantissa 100000000000000, exponent −1, shift −11. Dividing by 10^11 gives 1000,
    // which is 0.1.
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(v));
    int64_t mantisa = 0;
    for (const char *p = buf; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            mantisa = mantisa * 10 + (*p - '0');
    const int exponente = std::atoi(std::strchr(buf, 'e') + 1);
    // valor = mantisa × 10^(exponente − 14); en diezmilésimas, × 10^4.
    const int desplazamiento = exponente - 14 + kDecimales;
    int64_t r = mantisa;
    if (desplazamiento >= 0) {
        for (int k = 0; k < desplazamiento; ++k)
            if (__builtin_mul_overflow(r, int64_t(10), &r))
                return false;
    } else if (desplazamiento < -15) {
        // At a shift of −16 or less the divisor is more than twice any 15-digit mantissa, so the
        // result is 0. This also means 10^16 is never computed.
        r = 0;
    } else {
        int64_t divisor = 1;
        for (int k = 0; k < -desplazamiento; ++k)
            divisor *= 10;
        r = mantisa / divisor + (mantisa % divisor * 2 >= divisor ? 1 : 0); // mitades lejos de cero
    }
    if (r == std::numeric_limits<int64_t>::min())
        return false;
    *valor = DesdeDiezmilesimas(v < 0 ? -r : r);
    return true;
}

// Works on the unsigned magnitude, so the most negative value can be negated too. Zero gives 0.
int Dinero::CifrasSignificativas() const
{
    uint64_t a = m_v < 0 ? uint64_t(0) - uint64_t(m_v) : uint64_t(m_v);
    while (a != 0 && a % 10 == 0)
        a /= 10;
    int n = 0;
    for (; a != 0; a /= 10)
        ++n;
    return n;
}

// The sign is taken from m_v on its own, so −5000 is written as "-0.5" even though its integer
// part is 0.
QString Dinero::TextoDatos() const
{
    const uint64_t a = m_v < 0 ? uint64_t(0) - uint64_t(m_v) : uint64_t(m_v);
    QString t = QString::number(a / uint64_t(kEscala));
    QString fraccion = QStringLiteral("%1").arg(a % uint64_t(kEscala), kDecimales, 10, QLatin1Char('0'));
    while (fraccion.endsWith(QLatin1Char('0')))
        fraccion.chop(1);
    if (!fraccion.isEmpty())
        t += QLatin1Char('.') + fraccion;
    return m_v < 0 ? QLatin1Char('-') + t : t;
}

} // namespace velquin
