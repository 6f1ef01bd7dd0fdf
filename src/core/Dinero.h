#pragma once
// Importe de punto fijo: diezmilésimas en un entero de 64 bits. Los saldos y
// totales se suman sin deriva, sea cual sea el número de apuntes.
#include <cmath>
#include <compare>
#include <cstdint>
#include <QString>

namespace velquin {

class Dinero {
public:
    static constexpr int64_t kEscala = 10000;

    constexpr Dinero() = default;
    static constexpr Dinero DesdeDiezmilesimas(int64_t v) { Dinero d; d.m_v = v; return d; }
    static constexpr Dinero DesdeCentimos(int64_t c) { return DesdeDiezmilesimas(c * 100); }
    static constexpr Dinero DesdeUnidades(int64_t u) { return DesdeDiezmilesimas(u * kEscala); }
    // Redondea a la diezmilésima más próxima (mitades lejos de cero).
    static Dinero DesdeDouble(double v) { return DesdeDiezmilesimas(std::llround(v * double(kEscala))); }

    constexpr int64_t Diezmilesimas() const { return m_v; }
    double ADouble() const { return double(m_v) / double(kEscala); }
    constexpr bool EsCero() const { return m_v == 0; }

    constexpr Dinero operator+(Dinero o) const { return DesdeDiezmilesimas(m_v + o.m_v); }
    constexpr Dinero operator-(Dinero o) const { return DesdeDiezmilesimas(m_v - o.m_v); }
    constexpr Dinero operator-() const { return DesdeDiezmilesimas(-m_v); }
    constexpr Dinero &operator+=(Dinero o) { m_v += o.m_v; return *this; }
    constexpr Dinero &operator-=(Dinero o) { m_v -= o.m_v; return *this; }
    // Producto por un factor (cambio de moneda), redondeado a la diezmilésima.
    Dinero PorFactor(double factor) const { return DesdeDouble(ADouble() * factor); }

    constexpr auto operator<=>(const Dinero &) const = default;

private:
    int64_t m_v = 0;
};

} // namespace velquin
