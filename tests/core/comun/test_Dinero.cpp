// Importes: lectura exacta de lo escrito, límites del tipo y sumas que no caben.
#include <gtest/gtest.h>

#include "core/comun/Dinero.h"
#include "core/comun/Excepcion.h"

using namespace velquin;

// Amounts are read in ten-thousandths, with ',' as the decimal separator and '.' as the thousands
// separator. For example "12,50" gives 125000, and the reported decimals ignore trailing zeros, so
// "1,2500" reports 2. Five decimals are refused, as are an exponent and a leading '+'. A '.' not
// followed by three digits is also refused. The largest value read is the int64 maximum.
TEST(Dinero, LecturaExactaDeLoEscrito)
{
    using L = Dinero::Lectura;
    struct Caso {
        const char *texto;
        L lectura;
        int64_t diezmilesimas;
        int decimales;
    };
    const Caso casos[] = {
        {"12,50", L::Correcta, 125000, 1},
        {"-350,5", L::Correcta, -3505000, 1},
        {" 7 ", L::Correcta, 70000, 0},
        {",25", L::Correcta, 2500, 2},
        {"5,", L::Correcta, 50000, 0},
        {"1.250,75", L::Correcta, 12507500, 2},
        {"12.345.678", L::Correcta, 123456780000, 0},
        {"0,1", L::Correcta, 1000, 1}, // sin el error de representación de un double
        {"1,2500", L::Correcta, 12500, 2},
        {"1,25075", L::DemasiadosDecimales, 0, 5},
        {"922337203685477,5807", L::Correcta, 9223372036854775807LL, 4},
        {"-922337203685477,5807", L::Correcta, -9223372036854775807LL, 4},
        {"922337203685477,5808", L::FueraDeLimites, 0, 4},
        {"999999999999999999999999", L::FueraDeLimites, 0, 0},
        {"1.5", L::NoEsNumero, 0, 0},
        {"1.2345", L::NoEsNumero, 0, 0},
        {"1234.567", L::NoEsNumero, 0, 0},
        {"1,2,3", L::NoEsNumero, 0, 0},
        {"+5", L::NoEsNumero, 0, 0},
        {"--5", L::NoEsNumero, 0, 0},
        {"-", L::NoEsNumero, 0, 0},
        {",", L::NoEsNumero, 0, 0},
        {"", L::NoEsNumero, 0, 0},
        {"1E5", L::NoEsNumero, 0, 0},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.texto);
        // v starts at 99 units and decimales at -1, so a failed read that writes nothing can be
        // detected.
        Dinero v = Dinero::DesdeUnidades(99);
        int decimales = -1;
        const L lectura = Dinero::DesdeTexto(QString::fromUtf8(c.texto), QLatin1Char(','), QLatin1Char('.'), &v,
                                             &decimales);
        EXPECT_EQ(int(lectura), int(c.lectura));
        if (lectura == L::Correcta) {
            EXPECT_EQ(v.Diezmilesimas(), c.diezmilesimas);
        } else {
            EXPECT_EQ(v, Dinero::DesdeUnidades(99)); // sin tocar
        }
        // Decimales is still reported when the reading fails for too many decimals or being out of
        // range. It is only left unchecked for text that is not a number.
        if (lectura != L::NoEsNumero) {
            EXPECT_EQ(decimales, c.decimales);
        }
    }
}

TEST(Dinero, SumasQueNoCabenFallanEnVezDeDarLaVuelta)
{
    const Dinero maximo = Dinero::Maximo();
    EXPECT_EQ((maximo - Dinero::DesdeUnidades(1)) + Dinero::DesdeUnidades(1), maximo);
    EXPECT_THROW((void)(maximo + Dinero::DesdeDiezmilesimas(1)), ErrorVelquin);
    EXPECT_THROW((void)(Dinero::Minimo() - Dinero::DesdeDiezmilesimas(1)), ErrorVelquin);
    Dinero saldo = maximo;
    EXPECT_THROW(saldo += Dinero::DesdeUnidades(5), ErrorVelquin);
    EXPECT_EQ(saldo, maximo);

    Dinero v;
    EXPECT_TRUE(Dinero::DesdeDoubleComprobado(-12.345678, &v));
    EXPECT_EQ(v.Diezmilesimas(), -123457);
    EXPECT_FALSE(Dinero::DesdeDoubleComprobado(1e24, &v));
    EXPECT_FALSE(Dinero::DesdeDoubleComprobado(-1e24, &v));
    EXPECT_FALSE(Dinero::DesdeDoubleComprobado(std::nan(""), &v));
    // After three refusals, v still holds the last value that was accepted.
    EXPECT_EQ(v.Diezmilesimas(), -123457);
}

// Un resultado en coma flotante pasa al tipo con sus quince cifras exactas: sin
// el ruido del double más allá de ellas, y lo que no cabe se rechaza.
TEST(Dinero, ResultadosDeCuentasEnComaFlotante)
{
    // datos is the expected TextoDatos: '.' as separator and no trailing zeros. cifras counts
    // significant digits, so 150000 gives 2. The 9.3e14 case is over the 922337203685477 limit, so
    // it is refused.
    const struct {
        double valor;
        bool cabe;
        const char *datos; // TextoDatos
        int cifras;
    } casos[] = {
        {888.4878867834, true, "888.4879", 7},
        {-0.00005, true, "-0.0001", 1},         // mitades lejos de cero
        {0.000049, true, "0", 0},
        {1e-12, true, "0", 0},                  // resto de un pendiente final
        {9999999999999.99, true, "9999999999999.99", 15}, // el double lleva ...990234375
        {0.1 + 0.2, true, "0.3", 1},
        {150000, true, "150000", 2},
        {922337203685477.0, true, "922337203685477", 15},
        {9.3e14, false, "", 0},
        {1e300, false, "", 0},
        {std::nan(""), false, "", 0},
        {-HUGE_VAL, false, "", 0},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.valor);
        // d starts at 7 units to show that a refused value leaves it untouched.
        Dinero d = Dinero::DesdeUnidades(7);
        EXPECT_EQ(Dinero::DesdeResultado(c.valor, &d), c.cabe);
        if (!c.cabe) {
            EXPECT_EQ(d, Dinero::DesdeUnidades(7));
            continue;
        }
        EXPECT_EQ(d.TextoDatos(), QString::fromLatin1(c.datos));
        EXPECT_EQ(d.CifrasSignificativas(), c.cifras);
    }
    // The limits themselves have all 19 digits of the int64 range, more than the fifteen kept from
    // a double.
    EXPECT_EQ(Dinero::Maximo().CifrasSignificativas(), 19);
    EXPECT_EQ(Dinero::Minimo().TextoDatos(), QStringLiteral("-922337203685477.5807"));
}
