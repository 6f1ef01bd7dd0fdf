// Calculadora de escritorio: secuencias de teclas y lo que muestran pantalla,
// historial, memoria y constante; formato y lectura de números; errores.
#include <gtest/gtest.h>
#include <QStringList>

#include "core/calculadora/Calculadora.h"
#include "core/comun/Excepcion.h"
#include "support/Respondedor.h"

using namespace velquin;
using velquin::pruebas::Respondedor;

namespace {

const QChar kComa(QLatin1Char(','));

tMonedasCalculadora Pesetas(double factor = 166.386)
{
    return {QStringLiteral("€"), QStringLiteral("Pts"), QStringLiteral("€"), QStringLiteral("Pts"), factor};
}

// Pulsa una secuencia separada por espacios: números (cifras y "."), operadores
// + - x / % =, y los botones ± ← CL CA 1/x V MS MR MC M+ M- Mx M/ KS ... K/ →D →P.
void Teclear(tCalculadora &c, const QString &secuencia)
{
    const QStringList fichas = secuencia.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &f : fichas) {
        if (f == QStringLiteral("+")) c.Operador(tOperador::Sumar);
        else if (f == QStringLiteral("-")) c.Operador(tOperador::Restar);
        else if (f == QStringLiteral("x")) c.Operador(tOperador::Multiplicar);
        else if (f == QStringLiteral("/")) c.Operador(tOperador::Dividir);
        else if (f == QStringLiteral("%")) c.Operador(tOperador::Porcentaje);
        else if (f == QStringLiteral("=")) c.Igual();
        else if (f == QStringLiteral("±")) c.CambiarSigno();
        else if (f == QStringLiteral("←")) c.Retroceso();
        else if (f == QStringLiteral("CL")) c.Borrar();
        else if (f == QStringLiteral("CA")) c.BorrarTodo();
        else if (f == QStringLiteral("1/x")) c.Inverso();
        else if (f == QStringLiteral("V")) c.RaizCuadrada();
        else if (f == QStringLiteral("MS")) c.MemoriaGuardar();
        else if (f == QStringLiteral("MR")) c.MemoriaRecuperar();
        else if (f == QStringLiteral("MC")) c.MemoriaBorrar();
        else if (f == QStringLiteral("M+")) c.MemoriaSumar();
        else if (f == QStringLiteral("M-")) c.MemoriaRestar();
        else if (f == QStringLiteral("Mx")) c.MemoriaMultiplicar();
        else if (f == QStringLiteral("M/")) c.MemoriaDividir();
        else if (f == QStringLiteral("KS")) c.ConstanteGuardar();
        else if (f == QStringLiteral("KR")) c.ConstanteRecuperar();
        else if (f == QStringLiteral("KC")) c.ConstanteBorrar();
        else if (f == QStringLiteral("K+")) c.ConstanteSumar();
        else if (f == QStringLiteral("K-")) c.ConstanteRestar();
        else if (f == QStringLiteral("Kx")) c.ConstanteMultiplicar();
        else if (f == QStringLiteral("K/")) c.ConstanteDividir();
        else if (f == QStringLiteral("→D")) c.ConvertirADivisa();
        else if (f == QStringLiteral("→P")) c.ConvertirAMonedaPropia();
        else {
            for (QChar ch : f) {
                if (ch == QLatin1Char('.'))
                    c.Punto();
                else if (ch.isDigit())
                    c.Digito(ch);
                else
                    ADD_FAILURE() << "ficha desconocida: " << qPrintable(f);
            }
        }
    }
}

std::string Historial(const tCalculadora &c)
{
    const QString h = c.Operando1() + QLatin1Char('|') + c.Operacion() + QLatin1Char('|') + c.Operando2() +
                      QLatin1Char('|') + c.OperacionNueva();
    return h.toStdString();
}

struct Caso {
    const char *secuencia;
    const char *pantalla;
    const char *historial; // operando1|operación|operando2|operación nueva
    const char *memoriaConstante = "";
    bool divisionPorCero = false;
};

} // namespace

TEST(Calculadora, SecuenciasDeTeclas)
{
    const std::vector<Caso> casos = {
        // Los operadores actúan de izquierda a derecha; el historial muestra la última operación.
        {"2 + 3 x 4 =", "20", "5|x|4|"},
        {"200 % 15 =", "30", "200|%|15|"},
        {"10 - 4 =", "6", "10|–|4|"},
        {"7 / 2 =", "3,5", "7|/|2|"},
        // Tras "=" la siguiente cifra empieza de nuevo y borra el historial.
        {"5 + 3 = 2", "2", "|||"},
        {"5 + 3 = + 2 =", "10", "8|+|2|"},
        // Cambio de operador con la pantalla vacía.
        {"5 + - 3 =", "2", "5|–|3|"},
        // Operador encadenado: se muestra una vez y "=" no calcula con él puesto.
        {"5 + 3 + +", "8", "5|+|3|+"},
        {"5 + 3 + + =", "8", "5|+|3|+"},
        {"5 + 3 + x 2 =", "16", "8|x|2|"},
        // Entrada: 23 caracteres como máximo, separador una sola vez, "0," al empezar.
        {"123456789012345678901234", "12345678901234567890123", "|||"},
        {". 5", "0,5", "|||"},
        {"1 . . 5", "1,5", "|||"},
        {"5 ±", "-5", "|||"},
        {"5 ± 3", "-53", "|||"},
        {"0 . ±", "0", "|||"},
        // Retroceso: el signo solo no queda; no actúa sobre un resultado con su operando.
        {"123 ←", "12", "|||"},
        {"5 ± ←", "", "|||"},
        {"1 ←", "", "|||"},
        {"5 + 3 = ←", "8", "5|+|3|"},
        // CL y CA.
        {"5 + CL", "5", "|||"},
        {"5 + 3 CL 4 =", "9", "5|+|4|"},
        {"5 + 3 + CL", "8", "5|+|3|"},
        {"5 CL", "", "|||"},
        {"5 1/x CL", "", "|||"},
        {"2 + 3 x CA", "", "|||"},
        // Inverso y raíz cuadrada en sus tres casos.
        {"4 1/x", "0,25", "4|1/x||"},
        {"9 V", "3", "9|V¯||"},
        {"4 + 1/x", "0,25", "4|1/x||"},
        {"2 + 4 1/x =", "2,25", "2|+|0,25|"},
        // Memoria: MS, MR, MC, M+, M–, Mx, M/ (dato entre memoria).
        {"MS", "", "|||", ""},
        {"5 MS CA MR", "5", "|||", "M"},
        {"5 M+ CA 3 M+ MR", "8", "|||", "M"},
        {"10 M+ CA 4 M- MR", "6", "|||", "M"},
        {"3 MS CA 4 Mx MR", "12", "|||", "M"},
        {"4 MS CA 2 M/ MR", "0,5", "|||", "M"},
        {"5 MS MC MR", "5", "|||", ""},
        {"5 M+ 3", "53", "|||", "M"},
        // Constante: las operaciones dejan que las cifras sigan el resultado.
        {"2 KS CA 5 K+", "7", "|||", "K"},
        {"2 KS CA 5 K+ K+", "9", "|||", "K"},
        {"2 KS CA 5 K+ 1", "71", "|||", "K"},
        {"2 KS CA 5 K-", "3", "|||", "K"},
        {"2 KS CA 5 Kx", "10", "|||", "K"},
        {"2 KS CA 5 K/", "2,5", "|||", "K"},
        {"2 KS CA KR", "2", "|||", "K"},
        {"3 + 2 KS 4 K+ =", "9", "3|+|6|", "K"},
        {"5 K+", "5", "|||", ""},
        {"2 KS 5 MS", "5", "|||", "MK"},
        // Conversión de moneda (factor 166,386).
        {"10 →D", "1663,86", "10|€||Pts"},
        {"1663,86 →P", "10", "1663,86|Pts||€"},
        {"10 →D 5", "5", "|||"},
        {"10 →D + 1 =", "1664,86", "1663,86|+|1|"},
        {"10 →D CL", "1663,86", "10|€||"},
        // Formato general de los resultados.
        {"99999999 x 99999999 =", "9,9999998E15", "99999999|x|99999999|"},
        {"1 / 100000 =", "0,00001", "1|/|100000|"},
        {"1 / 1000000 =", "1E-6", "1|/|1000000|"},
        {"1 / 3 =", "0,333333333333333", "1|/|3|"},
        {"0,1 + 0,2 =", "0,3", "0,1|+|0,2|"},
        // División por cero en todas sus formas: aviso y todo en blanco.
        {"1 / 0 =", "", "|||", "", true},
        {"1 / 0 + 2", "2", "|||", "", true},
        {"0 1/x", "", "|||", "", true},
        {"5 M/", "", "|||", "", true},
        {"0 KS 5 K/", "", "|||", "K", true},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.secuencia);
        Respondedor r;
        if (caso.divisionPorCero)
            r.Responder();
        tCalculadora c(kComa);
        c.FijarMonedas(Pesetas());
        QString secuencia = QString::fromUtf8(caso.secuencia);
        // "1663,86" y "0,1" se teclean con el punto.
        secuencia.replace(QLatin1Char(','), QLatin1Char('.'));
        Teclear(c, secuencia);
        EXPECT_EQ(c.Pantalla().toStdString(), caso.pantalla);
        EXPECT_EQ(Historial(c), caso.historial);
        EXPECT_EQ(QString(c.Memoria() + c.Constante()).toStdString(), caso.memoriaConstante);
        if (caso.divisionPorCero) {
            ASSERT_FALSE(r.Avisos().isEmpty());
            EXPECT_EQ(r.Ultimo().texto, QStringLiteral("División por cero"));
            EXPECT_EQ(r.Ultimo().titulo, QStringLiteral("Error"));
            EXPECT_EQ(r.Ultimo().tipo, AvisoError);
            EXPECT_EQ(c.Pendiente(), tOperador::Ninguno);
        }
        EXPECT_TRUE(r.Completo()) << qPrintable(r.Informe());
    }
}

TEST(Calculadora, FormatoGeneralDeLosNumeros)
{
    const std::vector<std::pair<double, const char *>> casos = {
        {0.0, "0"},
        {-0.0, "0"},
        {1.5, "1,5"},
        {-0.25, "-0,25"},
        {100, "100"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {1234567890123456.0, "1,23456789012346E15"},
        {0.00001, "0,00001"},
        {0.000001, "1E-6"},
        {-1.5e-7, "-1,5E-7"},
        {2.0 / 3.0, "0,666666666666667"},
        {0.1 + 0.2, "0,3"},
        {999999999999999.9, "1E15"},
    };
    for (const auto &[valor, texto] : casos)
        EXPECT_EQ(tCalculadora::FormatearNumero(valor, kComa).toStdString(), texto) << valor;
    EXPECT_EQ(tCalculadora::FormatearNumero(1.5, QLatin1Char('.')).toStdString(), "1.5");
}

TEST(Calculadora, LecturaDeNumeros)
{
    const std::vector<std::pair<const char *, bool>> casos = {
        {"1,5", true}, {"-3", true}, {" 12 ", true}, {"1,5E-7", true}, {"0,", true}, {"9,9999998E15", true},
        {"1.5", false}, {"1E", false}, {"1E-", false}, {",", false}, {"", false}, {"abc", false},
        {"1,2,3", false}, {"1E999", false},
    };
    for (const auto &[texto, valido] : casos) {
        double v = -1;
        EXPECT_EQ(tCalculadora::LeerNumero(QString::fromUtf8(texto), kComa, &v), valido) << texto;
    }
    double v = 0;
    ASSERT_TRUE(tCalculadora::LeerNumero(QStringLiteral("-1,5E-7"), kComa, &v));
    EXPECT_DOUBLE_EQ(v, -1.5e-7);
}

// Donde el separador decimal es la coma, la coma del teclado lo escribe; donde es
// el punto, la coma no es de la calculadora.
TEST(Calculadora, ComaDecimal)
{
    tCalculadora c(kComa);
    for (QChar t : QStringLiteral("1250,75+350,5\r"))
        EXPECT_TRUE(c.Tecla(t));
    EXPECT_EQ(c.Pantalla().toStdString(), "1601,25");
    tCalculadora punto(QLatin1Char('.'));
    EXPECT_FALSE(punto.Tecla(QLatin1Char(',')));
    for (QChar t : QStringLiteral("2.5*2\r"))
        EXPECT_TRUE(punto.Tecla(t));
    EXPECT_EQ(punto.Pantalla().toStdString(), "5");
}

// El resultado de una conversión lleva los decimales de la moneda de destino.
TEST(Calculadora, ConversionConLosDecimalesDeLaMoneda)
{
    tMonedasCalculadora m = Pesetas();
    m.decimalesPropia = 2;
    m.decimalesDivisa = 0;
    tCalculadora c(kComa);
    c.FijarMonedas(m);
    Teclear(c, "3.5 →D");
    EXPECT_EQ(c.Pantalla().toStdString(), "582");
    Teclear(c, "1000 →P");
    EXPECT_EQ(c.Pantalla().toStdString(), "6,01");
    // Sin decimales conocidos no se redondea.
    tCalculadora d(kComa);
    d.FijarMonedas(Pesetas());
    Teclear(d, "3.5 →D");
    EXPECT_EQ(d.Pantalla().toStdString(), "582,351");
}

TEST(Calculadora, TecladoDeLaVentana)
{
    tCalculadora c(kComa);
    for (QChar t : QStringLiteral("12.5*2\r"))
        EXPECT_TRUE(c.Tecla(t));
    EXPECT_EQ(c.Pantalla().toStdString(), "25");
    // Las letras no hacen nada; el espacio cambia el signo.
    EXPECT_FALSE(c.Tecla(QLatin1Char('a')));
    EXPECT_TRUE(c.Tecla(QLatin1Char(' ')));
    EXPECT_EQ(c.Pantalla().toStdString(), "-25");
    for (QChar t : QStringLiteral("%8=\b"))
        EXPECT_TRUE(c.Tecla(t));
    EXPECT_EQ(c.Pantalla().toStdString(), "-2");
}

TEST(Calculadora, PistasDeMemoriaYConstante)
{
    tCalculadora c(kComa);
    EXPECT_EQ(c.PistaMemoria(), QStringLiteral("Vacía|La memoria no tiene valor asignado"));
    EXPECT_EQ(c.PistaConstante(), QStringLiteral("Vacía|La constante no tiene valor asignado"));
    Teclear(c, QStringLiteral("2.5 MS KS"));
    EXPECT_EQ(c.PistaMemoria(), QStringLiteral("2,5|El valor de la memoria es 2,5"));
    EXPECT_EQ(c.PistaConstante(), QStringLiteral("2,5|El valor de la constante es 2,5"));
    Teclear(c, QStringLiteral("MC KC"));
    EXPECT_EQ(c.PistaMemoria(), QStringLiteral("Vacía|La memoria no tiene valor asignado"));
    EXPECT_EQ(c.M(), 0.0);
}

TEST(Calculadora, ErroresDejanElEstadoComoEstaba)
{
    // Raíz de un negativo.
    tCalculadora c(kComa);
    Teclear(c, QStringLiteral("2 + 9 ±"));
    EXPECT_THROW(c.RaizCuadrada(), ErrorVelquin);
    EXPECT_EQ(c.Pantalla().toStdString(), "-9");
    EXPECT_EQ(Historial(c), "2|+||");
    EXPECT_EQ(c.Pendiente(), tOperador::Sumar);

    // Un resultado científico recortado con el retroceso ya no es un número.
    tCalculadora d(kComa);
    Teclear(d, QStringLiteral("1 / 1000000 = MS CA MR ←"));
    EXPECT_EQ(d.Pantalla().toStdString(), "1E-");
    try {
        d.Operador(tOperador::Sumar);
        ADD_FAILURE() << "se esperaba un error";
    } catch (const ErrorVelquin &e) {
        EXPECT_EQ(e.Mensaje(), QStringLiteral("\"1E-\" no es un valor en coma flotante válido"));
    }
    EXPECT_EQ(d.Pantalla().toStdString(), "1E-");
    EXPECT_EQ(d.Pendiente(), tOperador::Ninguno);
    EXPECT_THROW(d.ValorPantalla(), ErrorVelquin);

    // Desbordamiento.
    tCalculadora e(kComa);
    e.FijarValorInicial(1e200);
    e.Operador(tOperador::Multiplicar);
    e.FijarValorInicial(1e200);
    EXPECT_THROW(e.Igual(), ErrorVelquin);
    EXPECT_EQ(e.Pantalla().toStdString(), "1E200");
    EXPECT_EQ(e.Pendiente(), tOperador::Multiplicar);
}

TEST(Calculadora, SinMonedasNoConvierteYFactorCeroReinicia)
{
    tCalculadora c(kComa);
    Teclear(c, QStringLiteral("10 →D"));
    EXPECT_EQ(c.Pantalla().toStdString(), "10");
    EXPECT_EQ(Historial(c), "|||");

    Respondedor r;
    r.Responder();
    tCalculadora d(kComa);
    d.FijarMonedas(Pesetas(0.0));
    Teclear(d, QStringLiteral("10 →P"));
    EXPECT_EQ(d.Pantalla().toStdString(), "");
    EXPECT_EQ(r.Textos(), QStringList{QStringLiteral("División por cero")});
    EXPECT_TRUE(r.Completo()) << qPrintable(r.Informe());
}

TEST(Calculadora, ValorInicial)
{
    tCalculadora c(kComa);
    c.FijarValorInicial(0);
    EXPECT_TRUE(c.Pantalla().isEmpty());
    EXPECT_EQ(c.ValorPantalla(), 0.0);
    c.FijarValorInicial(1234.5);
    EXPECT_EQ(c.Pantalla().toStdString(), "1234,5");
    // Una cifra sustituye al valor inicial; un operador lo usa.
    c.Digito(QLatin1Char('7'));
    EXPECT_EQ(c.Pantalla().toStdString(), "7");
    c.FijarValorInicial(1234.5);
    Teclear(c, QStringLiteral("+ 0.5 ="));
    EXPECT_EQ(c.Pantalla().toStdString(), "1235");
}
