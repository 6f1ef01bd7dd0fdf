#pragma once
// Importe de punto fijo: diezmilésimas en un entero de 64 bits. Los saldos y
// totales se suman sin deriva, sea cual sea el número de apuntes.
#include <cmath>
#include <compare>
#include <cstdint>
#include <limits>
#include <QString>

namespace velquin {

// Una suma o resta de importes que no cabe en el tipo: lanza ErrorVelquin.
[[noreturn]] void DesbordamientoDinero();

class Dinero {
public:
    static constexpr int64_t kEscala = 10000;
    static constexpr int kDecimales = 4;

    constexpr Dinero() = default;
    static constexpr Dinero DesdeDiezmilesimas(int64_t v) { Dinero d; d.m_v = v; return d; }
    static constexpr Dinero DesdeCentimos(int64_t c) { return DesdeDiezmilesimas(c * 100); }
    static constexpr Dinero DesdeUnidades(int64_t u) { return DesdeDiezmilesimas(u * kEscala); }
    // Redondea a la diezmilésima más próxima (mitades lejos de cero). El valor
    // debe caber en el tipo: los valores de fuera pasan por DesdeDoubleComprobado.
    static Dinero DesdeDouble(double v) { return DesdeDiezmilesimas(std::llround(v * double(kEscala))); }
    // Como DesdeDouble; false, sin tocar `valor`, si no es finito o no cabe en el tipo.
    static bool DesdeDoubleComprobado(double v, Dinero *valor);
    // Resultado de una cuenta en coma flotante: se toman sus quince cifras
    // significativas (las que un double lleva exactas) y se redondea a la
    // diezmilésima. false, sin tocar `valor`, si no es finito o no cabe en el tipo.
    static bool DesdeResultado(double v, Dinero *valor);

    // Límites del tipo (simétricos): ±922.337.203.685.477,5807.
    static constexpr Dinero Maximo() { return DesdeDiezmilesimas(std::numeric_limits<int64_t>::max()); }
    static constexpr Dinero Minimo() { return DesdeDiezmilesimas(-std::numeric_limits<int64_t>::max()); }

    // Lectura exacta de un importe escrito: signo "-" opcional, cifras con o sin
    // separador de miles bien colocado y, tras el separador decimal, decimales
    // (las reglas de AnalizarNumero, que da también el motivo de un rechazo).
    // `decimales` recibe los decimales significativos (sin los ceros finales),
    // aunque pasen de cuatro; en ese caso `valor` queda sin tocar.
    enum class Lectura { Correcta, NoEsNumero, FueraDeLimites, DemasiadosDecimales };
    static Lectura DesdeTexto(const QString &texto, QChar separadorDecimal, QChar separadorMiles, Dinero *valor,
                              int *decimales = nullptr);

    constexpr int64_t Diezmilesimas() const { return m_v; }
    double ADouble() const { return double(m_v) / double(kEscala); }
    constexpr bool EsCero() const { return m_v == 0; }
    // Cifras desde la primera distinta de cero hasta la última distinta de cero
    // (1.250,50 tiene 5); un double lleva exactas quince.
    int CifrasSignificativas() const;
    // Para ficheros de datos: punto decimal, sin miles, sin ceros decimales de más ("1250.5").
    QString TextoDatos() const;

    Dinero operator+(Dinero o) const
    {
        int64_t r;
        if (__builtin_add_overflow(m_v, o.m_v, &r) || r == std::numeric_limits<int64_t>::min())
            DesbordamientoDinero();
        return DesdeDiezmilesimas(r);
    }
    Dinero operator-(Dinero o) const
    {
        int64_t r;
        if (__builtin_sub_overflow(m_v, o.m_v, &r) || r == std::numeric_limits<int64_t>::min())
            DesbordamientoDinero();
        return DesdeDiezmilesimas(r);
    }
    constexpr Dinero operator-() const { return DesdeDiezmilesimas(-m_v); }
    Dinero &operator+=(Dinero o) { return *this = *this + o; }
    Dinero &operator-=(Dinero o) { return *this = *this - o; }
    // Producto por un factor (cambio de moneda), redondeado a la diezmilésima.
    Dinero PorFactor(double factor) const { return DesdeDouble(ADouble() * factor); }

    constexpr auto operator<=>(const Dinero &) const = default;

private:
    int64_t m_v = 0;
};

} // namespace velquin
