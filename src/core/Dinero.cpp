/*
 * Out-of-line parts of the fixed-point money type: a thrower for overflow, a checked conversion
 * from double, and a strict text parser. DesdeTexto builds the value exactly in ten-thousandths
 * from the digit characters, with no floating point involved, so a typed amount is stored as
 * written. Its Lectura result says why a text was refused: not a number, too many decimals, or out
 * of range.
 */
#include "core/Dinero.h"

#include "core/Excepcion.h"

namespace velquin {

void DesbordamientoDinero()
{
    throw ErrorVelquin(QStringLiteral("El resultado de una operación con importes está fuera de los límites admitidos."));
}

// Unlike DesdeDouble, this returns false instead of converting when the scaled value is NaN,
// infinite or outside int64_t; in that case *valor is left untouched.
bool Dinero::DesdeDoubleComprobado(double v, Dinero *valor)
{
    const double escalado = std::round(v * double(kEscala));
    // 2^63 es el primer double que ya no cabe.
    constexpr double kLimite = 9223372036854775808.0;
    // -2^63 itself would fit in int64_t but is refused too, so negating any accepted result stays
    // in range.
    if (!std::isfinite(escalado) || escalado >= kLimite || escalado <= -kLimite)
        return false;
    *valor = DesdeDiezmilesimas(int64_t(escalado));
    return true;
}

Dinero::Lectura Dinero::DesdeTexto(const QString &texto, QChar separadorDecimal, QChar separadorMiles, Dinero *valor,
                                   int *decimales)
{
    const QString t = texto.trimmed();
    int i = 0;
    const bool negativo = t.startsWith(QLatin1Char('-'));
    if (negativo)
        ++i;
    // Parte entera: cifras, con separadores de miles solo entre grupos de tres.
    QString entera;
    int grupo = 0;      // cifras desde el último separador de miles
    bool conMiles = false;
    for (; i < t.size() && t[i] != separadorDecimal; ++i) {
        const QChar c = t[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            entera += c;
            ++grupo;
        } else if (!separadorMiles.isNull() && c == separadorMiles && separadorMiles != separadorDecimal) {
            // With '.' for thousands, "1.234.567" passes with groups of 1, 3 and 3, and a leading
            // separator fails here with grupo 0. "12.34" gets past this point but is refused
            // below, because its last group has two digits.
            if (grupo == 0 || grupo > 3 || (conMiles && grupo != 3))
                return Lectura::NoEsNumero;
            conMiles = true;
            grupo = 0;
        } else {
            return Lectura::NoEsNumero;
        }
    }
    if (conMiles && grupo != 3)
        return Lectura::NoEsNumero;
    QString fraccion;
    if (i < t.size()) {
        for (++i; i < t.size(); ++i) {
            if (t[i] < QLatin1Char('0') || t[i] > QLatin1Char('9'))
                return Lectura::NoEsNumero;
            fraccion += t[i];
        }
    }
    if (entera.isEmpty() && fraccion.isEmpty())
        return Lectura::NoEsNumero;
    // Trailing zeros are dropped before counting, so "1,50000" reports 1 decimal and is accepted
    // even though five digits were written.
    while (fraccion.endsWith(QLatin1Char('0')))
        fraccion.chop(1);
    if (decimales)
        *decimales = int(fraccion.size());
    // If more significant decimal digits remain than kDecimales, the text is refused rather than
    // rounded.
    if (fraccion.size() > kDecimales)
        return Lectura::DemasiadosDecimales;

    // Valor exacto en diezmilésimas, comprobando que cabe.
    int64_t v = 0;
    for (QChar c : entera) {
        if (__builtin_mul_overflow(v, int64_t(10), &v) || __builtin_add_overflow(v, int64_t(c.unicode() - '0'), &v))
            return Lectura::FueraDeLimites;
    }
    // The fraction is padded on the right with zeros to kDecimales digits. With the four places
    // that kEscala implies, "1,5" gives parte 5000 and a value of 1*10000 + 5000 = 15000
    // ten-thousandths.
    int64_t parte = 0;
    for (int k = 0; k < kDecimales; ++k)
        parte = parte * 10 + (k < fraccion.size() ? fraccion[k].unicode() - '0' : 0);
    if (__builtin_mul_overflow(v, kEscala, &v) || __builtin_add_overflow(v, parte, &v))
        return Lectura::FueraDeLimites;
    *valor = DesdeDiezmilesimas(negativo ? -v : v);
    return Lectura::Correcta;
}

} // namespace velquin
