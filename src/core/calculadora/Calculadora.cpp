/*
 * Implements a desktop calculator that is driven by keys and buttons, with its whole state in one
 * Estado value: accumulator a, operand b, pending operator p, memory m, constant k, the display
 * text and four history boxes. Each public action that can fail runs through Ejecutar, which
 * snapshots the state first. A bad number, an overflow or the root of a negative leaves the state
 * untouched, while a division by zero blanks the calculator but keeps memory and constant. Text
 * becomes a double only through Leer/LeerNumero and goes back only through Fmt/FormatearNumero, so
 * the display keeps the configured decimal separator.
 */
#include "core/calculadora/Calculadora.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <QRegularExpression>

#include "core/comun/Avisos.h"
#include "core/comun/Entorno.h"
#include "core/comun/Excepcion.h"
#include "core/comun/FormatosPrograma.h"

namespace velquin {

namespace {

// Interrumpe la acción en curso: la calculadora queda en blanco.
struct DivisionPorCero {};

// Passed as a plain int to OperarMemoria and OperarConstante; their default branch handles
// kDividir, so any value other than the first three divides.
enum OperacionValor { kSumar, kRestar, kMultiplicar, kDividir };

// Turns infinity or NaN from any arithmetic step into ErrorVelquin; inside Ejecutar that restores
// the previous state, so 1E300 x 1E300 leaves the display as it was.
double Comprobado(double v)
{
    if (!std::isfinite(v))
        throw ErrorVelquin(QStringLiteral("Desbordamiento en una operación de coma flotante"));
    return v;
}

} // namespace

tCalculadora::tCalculadora(QChar separadorDecimal, QChar separadorMiles)
    : m_sep(separadorDecimal), m_miles(separadorMiles != separadorDecimal ? separadorMiles : QChar())
{
}

tCalculadora::tCalculadora() : tCalculadora(SeparadoresNumero().decimal, SeparadoresNumero().miles) {}

QString tCalculadora::FormatearNumero(double v, QChar sep)
{
    // Zero and non-finite values both print as 0, so the display never shows inf or nan.
    if (v == 0 || !std::isfinite(v))
        return QStringLiteral("0");
    // Mantisa de 15 cifras ya redondeada y exponente decimal.
    char buf[64];
    // %.14e rounds to 15 significant digits: 1234.5 gives 1.23450000000000e+03, and the first
    // digit plus the 14 after the point form cifras. The exponent is read after the 'e', so it
    // already reflects rounding that carries into a new digit.
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(v));
    QString cifras = QString::fromLatin1(buf, 1) + QString::fromLatin1(buf + 2, 14);
    const int exponente = std::atoi(std::strchr(buf, 'e') + 1);
    // Trailing zeros are dropped, keeping at least one digit: 123450000000000 becomes 12345.
    while (cifras.size() > 1 && cifras.endsWith(QLatin1Char('0')))
        cifras.chop(1);

    QString texto;
    // Fixed notation for exponents -5 to 14. For 1234.5 (exponent 3) entera takes the first four
    // digits, 1234, and fraccion is 5, giving 1234,5 with a comma. For 0.00012 (exponent -4) three
    // zeros go before 12, giving 0,00012.
    if (exponente >= -5 && exponente < 15) {
        QString entera, fraccion;
        if (exponente >= 0) {
            entera = cifras.left(exponente + 1);
            // Pads when there are fewer significant digits than integer places: 1.2e5 has cifras
            // 12 and prints as 120000.
            while (entera.size() < exponente + 1)
                entera.append(QLatin1Char('0'));
            fraccion = cifras.mid(exponente + 1);
        } else {
            entera = QStringLiteral("0");
            fraccion = QString(-exponente - 1, QLatin1Char('0')) + cifras;
        }
        texto = fraccion.isEmpty() ? entera : entera + sep + fraccion;
    } else {
        // Scientific form is one digit, the rest after the separator, then E and the exponent:
        // 1.5e-6 gives 1,5E-6 and 1e15 gives 1E15.
        texto = cifras.left(1);
        if (cifras.size() > 1)
            texto += sep + cifras.mid(1);
        texto += QLatin1Char('E');
        if (exponente < 0)
            texto += QLatin1Char('-');
        texto += QString::number(std::abs(exponente));
    }
    return v < 0 ? QString(QLatin1Char('-') + texto) : texto;
}

bool tCalculadora::LeerNumero(const QString &texto, QChar sep, double *valor, QChar miles, QString *motivo)
{
    QString t = texto.trimmed();
    // Text without an exponent goes to AnalizarNumero, which can give a reason for rejecting it;
    // TextoAReal is asked for the value only when the text is accepted.
    if (!t.contains(QLatin1Char('E')) && !t.contains(QLatin1Char('e'))) {
        tSeparadoresNumero separadores;
        separadores.decimal = sep;
        if (miles != sep)
            separadores.miles = miles;
        const tNumeroEscrito n = AnalizarNumero(t, separadores);
        if (!n.correcto) {
            if (motivo)
                *motivo = n.motivo;
            return false;
        }
        return TextoAReal(t, separadores, valor);
    }
    // Notación científica (los resultados muy grandes o muy pequeños), sin miles.
    if (sep != QLatin1Char('.')) {
        if (t.contains(QLatin1Char('.')))
            return false;
        t.replace(sep, QLatin1Char('.'));
    }
    // Accepts one sign, digits with an optional fraction or a leading point, and an optional
    // exponent; thousands marks and inner blanks fail, and no reason is given on this path.
    static const QRegularExpression numero(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!numero.match(t).hasMatch())
        return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    // Exponents out of range, such as 1E999, are refused here instead of becoming infinity.
    if (!ok || !std::isfinite(v))
        return false;
    *valor = v;
    return true;
}

QString tCalculadora::Simbolo(tOperador operador)
{
    switch (operador) {
    case tOperador::Sumar: return QStringLiteral("+");
    case tOperador::Restar: return QStringLiteral("\u2013");
    case tOperador::Multiplicar: return QStringLiteral("x");
    case tOperador::Dividir: return QStringLiteral("/");
    case tOperador::Porcentaje: return QStringLiteral("%");
    case tOperador::Ninguno: break;
    }
    return QStringLiteral(" ");
}

template <typename F>
void tCalculadora::Ejecutar(F accion)
{
    // The snapshot is taken before the action. On a division by zero it is restored first, so
    // memory and constant keep their earlier values, because ReinicioDivisionCero leaves them
    // alone. Any other exception is rethrown after the restore.
    const Estado copia = m_e;
    try {
        accion();
    } catch (const DivisionPorCero &) {
        m_e = copia;
        ReinicioDivisionCero();
    } catch (...) {
        m_e = copia;
        throw;
    }
}

double tCalculadora::Leer(const QString &texto) const
{
    double v = 0;
    QString motivo;
    // The message quotes the text and, when AnalizarNumero gave a reason, appends it after a
    // period and a carriage return.
    if (!LeerNumero(texto, m_sep, &v, m_miles, &motivo))
        throw ErrorVelquin(QStringLiteral("\"%1\" no es un valor en coma flotante válido").arg(texto) +
                           (motivo.isEmpty() ? QString() : QStringLiteral(".\r") + motivo));
    return v;
}

double tCalculadora::ValorPantalla() const
{
    return m_e.pantalla.isEmpty() ? 0.0 : Leer(m_e.pantalla);
}

double tCalculadora::Calcular(double a, tOperador p, double b) const
{
    switch (p) {
    case tOperador::Sumar: return Comprobado(a + b);
    case tOperador::Restar: return Comprobado(a - b);
    case tOperador::Multiplicar: return Comprobado(a * b);
    // Percentage scales b by a: 200 % 15 gives 30.
    case tOperador::Porcentaje: return Comprobado(a * b / 100.0);
    case tOperador::Dividir:
        // Throws the local marker rather than ErrorVelquin, so Ejecutar resets the calculator
        // instead of rethrowing.
        if (b == 0)
            throw DivisionPorCero{};
        return Comprobado(a / b);
    case tOperador::Ninguno: break;
    }
    return b;
}

void tCalculadora::CalcularPendiente()
{
    m_e.a = Calcular(m_e.a, m_e.p, m_e.b);
    // The result replaces the display only when the display holds text.
    if (!m_e.pantalla.isEmpty())
        m_e.pantalla = Fmt(m_e.a);
}

void tCalculadora::ReinicioDivisionCero()
{
    // Clears the calculation, display and history but leaves m, k and their flags.
    m_e.a = m_e.b = 0;
    m_e.p = tOperador::Ninguno;
    m_e.pantalla.clear();
    m_e.operando1.clear();
    m_e.operando2.clear();
    m_e.operacion.clear();
    m_e.operacionNueva.clear();
    m_e.nuevaEntrada = true;
    m_e.borrarHistorial = true;
    m_e.mostrarPendiente = false;
    MostrarAviso(QStringLiteral("Error"), QStringLiteral("División por cero"), AvisoError);
}

void tCalculadora::FijarValorInicial(double valor)
{
    // A zero or non-finite opening value leaves the display empty, which ValorPantalla reads as 0.
    m_e.pantalla = valor != 0 && std::isfinite(valor) ? Fmt(valor) : QString();
}

void tCalculadora::Entrada(const QString &t, bool punto)
{
    // After =, a function or a conversion, the first keystroke wipes the history boxes once.
    if (m_e.borrarHistorial) {
        m_e.operando1.clear();
        m_e.operando2.clear();
        m_e.operacion.clear();
        m_e.operacionNueva.clear();
        m_e.borrarHistorial = false;
    }
    // After an operator, the first keystroke of the next operand moves the accumulator and pending
    // operator into the history: after 2 + 3 + the display shows 5, and typing 4 shows 5 + above
    // 4.
    if (m_e.mostrarPendiente) {
        m_e.operando1 = Fmt(m_e.a);
        m_e.operando2.clear();
        m_e.operacion = Simbolo(m_e.p);
        m_e.operacionNueva.clear();
        m_e.mostrarPendiente = false;
    }
    if (punto) {
        // At the start of an entry the point writes 0 and the separator; later it is appended only
        // if there is none yet and the display is under 23 characters.
        if (m_e.nuevaEntrada) {
            m_e.pantalla = QStringLiteral("0") + m_sep;
            m_e.nuevaEntrada = false;
        } else if (!m_e.pantalla.contains(m_sep) && m_e.pantalla.size() < kMaxPantalla) {
            m_e.pantalla += m_sep;
            m_e.nuevaEntrada = false;
        }
    } else if (m_e.nuevaEntrada) {
        // The first digit of an entry replaces the display; later digits append until the display
        // reaches 23 characters.
        m_e.pantalla = t;
        m_e.nuevaEntrada = false;
    } else if (m_e.pantalla.size() < kMaxPantalla) {
        m_e.pantalla += t;
    }
}

void tCalculadora::Digito(QChar cifra)
{
    Ejecutar([&] { Entrada(QString(cifra), false); });
}

void tCalculadora::Punto()
{
    Ejecutar([&] { Entrada(QString(), true); });
}

void tCalculadora::Miles()
{
    // A thousands mark is added only inside an integer part being typed: a separator is
    // configured, an entry is under way, no decimal separator is present, the last character is a
    // digit and there is room. A second mark right after the first is ignored.
    if (m_miles.isNull() || m_e.nuevaEntrada || m_e.pantalla.isEmpty() || m_e.pantalla.contains(m_sep) ||
        !m_e.pantalla.back().isDigit() || m_e.pantalla.size() >= kMaxPantalla)
        return;
    m_e.pantalla += m_miles;
}

void tCalculadora::CambiarSigno()
{
    Ejecutar([&] {
        // Negation parses and reformats the display, so marked thousands disappear: 1.250 becomes
        // -1250 with a comma decimal separator.
        if (!m_e.pantalla.isEmpty() && m_e.pantalla.size() < kMaxPantalla)
            m_e.pantalla = Fmt(-Leer(m_e.pantalla));
    });
}

void tCalculadora::Retroceso()
{
    // Backspace edits only a number being typed; it does nothing once operands or a newly pressed
    // operator are shown.
    if (m_e.pantalla.isEmpty() || !m_e.operacionNueva.isEmpty() || !m_e.operando2.isEmpty())
        return;
    if (m_e.pantalla.size() == 1) {
        m_e.pantalla.clear();
        return;
    }
    m_e.pantalla.chop(1);
    // A lone minus sign left after deleting the digits counts as empty.
    if (m_e.pantalla == QStringLiteral("-"))
        m_e.pantalla.clear();
}

void tCalculadora::Operador(tOperador q)
{
    Ejecutar([&] {
        if (!m_e.pantalla.isEmpty()) {
            // Operator pressed right after a chained result: it only replaces the previous
            // operator, and nothing is computed.
            if (m_e.p != tOperador::Ninguno && !m_e.operacionNueva.isEmpty()) {
                m_e.p = q;
                m_e.operacionNueva = Simbolo(q);
            } else if (m_e.p != tOperador::Ninguno) {
                m_e.b = Leer(m_e.pantalla);
                m_e.operando1 = Fmt(m_e.a);
                m_e.operando2 = Fmt(m_e.b);
                CalcularPendiente();
                m_e.p = q;
                m_e.operacionNueva = Simbolo(q);
            } else {
                m_e.a = Leer(m_e.pantalla);
                m_e.operando1 = Fmt(m_e.a);
                m_e.operando2.clear();
                m_e.p = q;
                m_e.operacion = Simbolo(q);
                m_e.pantalla.clear();
                m_e.operacionNueva.clear();
            }
            m_e.mostrarPendiente = true;
            m_e.nuevaEntrada = true;
        } else if (!m_e.operacion.isEmpty()) {
            m_e.p = q;
            m_e.operacion = Simbolo(q);
        }
    });
}

void tCalculadora::Igual()
{
    Ejecutar([&] {
        // Computes only with a pending operator, a second operand shown and no operator just
        // pressed: 7 / 2 = shows 3,5 and clears a, b and p. In every case the next digit starts a
        // new entry with clean history.
        if (m_e.p != tOperador::Ninguno && !m_e.pantalla.isEmpty() && m_e.operacionNueva.isEmpty()) {
            m_e.b = Leer(m_e.pantalla);
            m_e.operando1 = Fmt(m_e.a);
            m_e.operando2 = Fmt(m_e.b);
            CalcularPendiente();
            m_e.a = 0;
            m_e.b = 0;
            m_e.p = tOperador::Ninguno;
        }
        m_e.nuevaEntrada = true;
        m_e.borrarHistorial = true;
    });
}

void tCalculadora::Borrar()
{
    // Four outcomes. An operator pressed after a chained result is cancelled and the result kept.
    // With an empty display, the first operand comes back and its operator is dropped. A number
    // being typed is erased alone. After =, a function or a conversion, everything is cleared.
    if (!m_e.operacionNueva.isEmpty()) {
        m_e.operacionNueva.clear();
        m_e.p = tOperador::Ninguno;
        m_e.nuevaEntrada = true;
    } else if (m_e.pantalla.isEmpty()) {
        if (!m_e.operacion.isEmpty()) {
            m_e.pantalla = m_e.operando1;
            m_e.operando1.clear();
            m_e.operacion.clear();
            m_e.p = tOperador::Ninguno;
            m_e.nuevaEntrada = true;
        }
    } else if (m_e.p != tOperador::Ninguno || m_e.operacion.isEmpty()) {
        m_e.pantalla.clear();
        m_e.nuevaEntrada = true;
    } else {
        BorrarTodo();
    }
}

void tCalculadora::BorrarTodo()
{
    // Memory and constant survive a full clear.
    m_e.a = m_e.b = 0;
    m_e.p = tOperador::Ninguno;
    m_e.pantalla.clear();
    m_e.operando1.clear();
    m_e.operando2.clear();
    m_e.operacion.clear();
    m_e.operacionNueva.clear();
    m_e.nuevaEntrada = true;
    m_e.borrarHistorial = false;
    m_e.mostrarPendiente = false;
}

void tCalculadora::Funcion(bool inverso)
{
    Ejecutar([&] {
        // The reciprocal of 0 triggers the division reset; the root of a negative throws
        // ErrorVelquin, which restores the state.
        const auto f = [inverso](double x) {
            if (inverso) {
                if (x == 0)
                    throw DivisionPorCero{};
                return Comprobado(1.0 / x);
            }
            if (x < 0)
                throw ErrorVelquin(QStringLiteral("Operación de coma flotante no válida"));
            return std::sqrt(x);
        };
        const QString s = inverso ? QStringLiteral("1/x") : QStringLiteral("V¯");
        // Empty display after an operator: the function applies to the first operand in the
        // history, and the pending operator is dropped.
        if (m_e.pantalla.isEmpty()) {
            if (m_e.operacion.isEmpty())
                return;
            m_e.a = Leer(m_e.operando1);
            m_e.operando2.clear();
            m_e.operacionNueva.clear();
            m_e.operacion = s;
            m_e.a = f(m_e.a);
            m_e.pantalla = Fmt(m_e.a);
            m_e.p = tOperador::Ninguno;
            m_e.nuevaEntrada = true;
            m_e.borrarHistorial = true;
        } else if (m_e.p != tOperador::Ninguno) {
            m_e.b = Leer(m_e.pantalla);
            m_e.operando2.clear();
            m_e.operacionNueva.clear();
            m_e.pantalla = Fmt(f(m_e.b));
            m_e.b = 0;
            m_e.nuevaEntrada = true;
        } else {
            m_e.a = Leer(m_e.pantalla);
            m_e.operando1 = Fmt(m_e.a);
            m_e.operando2.clear();
            m_e.operacionNueva.clear();
            m_e.operacion = s;
            m_e.a = f(m_e.a);
            m_e.pantalla = Fmt(m_e.a);
            m_e.p = tOperador::Ninguno;
            m_e.nuevaEntrada = true;
            m_e.borrarHistorial = true;
        }
    });
}

void tCalculadora::Inverso()
{
    Funcion(true);
}

void tCalculadora::RaizCuadrada()
{
    Funcion(false);
}

// La memoria y la constante se guardan, se recuperan y se borran igual.
void tCalculadora::GuardarRegistro(double &valor, bool &hay)
{
    Ejecutar([&] {
        // An empty display stores nothing; after storing, the next digit starts a fresh number.
        if (m_e.pantalla.isEmpty())
            return;
        valor = Leer(m_e.pantalla);
        hay = true;
        m_e.nuevaEntrada = true;
    });
}

void tCalculadora::RecuperarRegistro(double valor, bool hay)
{
    if (!hay)
        return;
    Ejecutar([&] {
        // nuevaEntrada is forced before Entrada so the recalled value replaces the display, and
        // forced again afterwards so typing replaces it too.
        m_e.nuevaEntrada = true;
        Entrada(Fmt(valor), false);
        m_e.nuevaEntrada = true;
    });
}

void tCalculadora::BorrarRegistro(double &valor, bool &hay)
{
    if (!hay)
        return;
    valor = 0;
    hay = false;
}

void tCalculadora::MemoriaGuardar() { GuardarRegistro(m_e.m, m_e.hayMemoria); }
void tCalculadora::MemoriaRecuperar() { RecuperarRegistro(m_e.m, m_e.hayMemoria); }
void tCalculadora::MemoriaBorrar() { BorrarRegistro(m_e.m, m_e.hayMemoria); }

void tCalculadora::OperarMemoria(int operacion)
{
    Ejecutar([&] {
        if (m_e.pantalla.isEmpty())
            return;
        const double v = Leer(m_e.pantalla);
        switch (operacion) {
        // Memory starts at 0, so M+ on an empty memory stores the display value.
        case kSumar: m_e.m = Comprobado(m_e.m + v); break;
        case kRestar: m_e.m = Comprobado(m_e.m - v); break;
        case kMultiplicar: m_e.m = Comprobado(m_e.m * v); break;
        default:
            // "Dividir el dato entre la memoria".
            if (m_e.m == 0)
                throw DivisionPorCero{};
            // The display is divided by the memory: display 10 and memory 4 give 2,5.
            m_e.m = Comprobado(v / m_e.m);
            break;
        }
        // Any operation that succeeds marks the memory as holding a value.
        m_e.hayMemoria = true;
    });
}

void tCalculadora::MemoriaSumar() { OperarMemoria(kSumar); }
void tCalculadora::MemoriaRestar() { OperarMemoria(kRestar); }
void tCalculadora::MemoriaMultiplicar() { OperarMemoria(kMultiplicar); }
void tCalculadora::MemoriaDividir() { OperarMemoria(kDividir); }

void tCalculadora::ConstanteGuardar() { GuardarRegistro(m_e.k, m_e.hayConstante); }
void tCalculadora::ConstanteRecuperar() { RecuperarRegistro(m_e.k, m_e.hayConstante); }
void tCalculadora::ConstanteBorrar() { BorrarRegistro(m_e.k, m_e.hayConstante); }

void tCalculadora::OperarConstante(int operacion)
{
    Ejecutar([&] {
        // Needs a display value, a stored constant and no operator just pressed; the constant
        // itself never changes.
        if (m_e.pantalla.isEmpty() || !m_e.hayConstante || !m_e.operacionNueva.isEmpty())
            return;
        const double v = Leer(m_e.pantalla);
        double r = 0;
        switch (operacion) {
        case kSumar: r = v + m_e.k; break;
        case kRestar: r = v - m_e.k; break;
        case kMultiplicar: r = v * m_e.k; break;
        default:
            if (m_e.k == 0)
                throw DivisionPorCero{};
            r = v / m_e.k;
            break;
        }
        m_e.pantalla = Fmt(Comprobado(r));
        // Without a pending operator the result stands alone and the history is cleared; with one
        // it stays as the second operand: 50 + 100, then K x with k = 2 shows 200, and = gives
        // 250.
        if (m_e.p == tOperador::Ninguno) {
            m_e.operando1.clear();
            m_e.operando2.clear();
            m_e.operacion.clear();
        }
    });
}

void tCalculadora::ConstanteSumar() { OperarConstante(kSumar); }
void tCalculadora::ConstanteRestar() { OperarConstante(kRestar); }
void tCalculadora::ConstanteMultiplicar() { OperarConstante(kMultiplicar); }
void tCalculadora::ConstanteDividir() { OperarConstante(kDividir); }

void tCalculadora::Convertir(bool aDivisa)
{
    // With no display value or no currency symbols, the method returns before taking a snapshot.
    if (m_e.pantalla.isEmpty() || !m_monedas.Disponible())
        return;
    Ejecutar([&] {
        m_e.a = Leer(m_e.pantalla);
        m_e.operando1 = Fmt(m_e.a);
        m_e.b = m_monedas.factor;
        m_e.operando2.clear();
        // El resultado lleva los decimales de la moneda a la que se convierte.
        auto redondear = [](double v, int decimales) {
            // -1 skips rounding; otherwise 10 x 1.0837 = 10.837 with 2 decimals becomes
            // round(1083.7) / 100 = 10.84.
            if (decimales < 0)
                return v;
            const double escala = std::pow(10.0, decimales);
            return Comprobado(std::round(v * escala) / escala);
        };
        // Forward conversion multiplies by the factor and labels the result from simbolo3 to
        // simbolo4; the reverse divides, triggers the division reset on a zero factor, and swaps
        // the labels.
        if (aDivisa) {
            m_e.a = redondear(Comprobado(m_e.a * m_e.b), m_monedas.decimalesDivisa);
            m_e.operacion = m_monedas.simbolo3;
            m_e.pantalla = Fmt(m_e.a);
            m_e.operacionNueva = m_monedas.simbolo4;
        } else {
            if (m_e.b == 0)
                throw DivisionPorCero{};
            m_e.a = redondear(Comprobado(m_e.a / m_e.b), m_monedas.decimalesPropia);
            m_e.operacion = m_monedas.simbolo4;
            m_e.pantalla = Fmt(m_e.a);
            m_e.operacionNueva = m_monedas.simbolo3;
        }
        // A conversion ends any pending operation; the next keystroke starts a new entry with
        // clean history.
        m_e.p = tOperador::Ninguno;
        m_e.nuevaEntrada = true;
        m_e.borrarHistorial = true;
        m_e.mostrarPendiente = false;
    });
}

void tCalculadora::ConvertirADivisa() { Convertir(true); }
void tCalculadora::ConvertirAMonedaPropia() { Convertir(false); }

QString tCalculadora::PistaMemoria() const
{
    // Short and long hint are separated by |: memory 5 gives 5|El valor de la memoria es 5.
    if (!m_e.hayMemoria)
        return QStringLiteral("Vacía|La memoria no tiene valor asignado");
    const QString v = Fmt(m_e.m);
    return v + QStringLiteral("|El valor de la memoria es ") + v;
}

QString tCalculadora::PistaConstante() const
{
    if (!m_e.hayConstante)
        return QStringLiteral("Vacía|La constante no tiene valor asignado");
    const QString v = Fmt(m_e.k);
    return v + QStringLiteral("|El valor de la constante es ") + v;
}

bool tCalculadora::Tecla(QChar tecla)
{
    // toLatin1 gives 0 for characters outside Latin-1, so they fall through to the default and
    // return false.
    const char c = tecla.toLatin1();
    if (c >= '0' && c <= '9') {
        Digito(tecla);
        return true;
    }
    // El separador decimal de la configuración (la coma en español) escribe el
    // decimal; el de miles marca los miles, y el punto, donde no separa miles, es el decimal.
    if (tecla == m_sep) {
        Punto();
        return true;
    }
    // Space never acts as the thousands mark, because it changes the sign below. When the dot is
    // the thousands separator it is caught here, before the dot case.
    if (!m_miles.isNull() && tecla == m_miles && tecla != QLatin1Char(' ')) {
        Miles();
        return true;
    }
    switch (c) {
    case '.': Punto(); return true;
    case ' ': CambiarSigno(); return true;
    case '+': Operador(tOperador::Sumar); return true;
    case '-': Operador(tOperador::Restar); return true;
    case '*': Operador(tOperador::Multiplicar); return true;
    case '/': Operador(tOperador::Dividir); return true;
    case '%': Operador(tOperador::Porcentaje); return true;
    case '=':
    case '\r': Igual(); return true;
    case '\b': Retroceso(); return true;
    default: return false;
    }
}

} // namespace velquin
