/*
 * Turns a user filter into an SQL condition in two passes. Trocear splits the text into tokens,
 * checking numbers, dates and field names against the table definition. Analizador then parses
 * those tokens by recursive descent and rebuilds the condition from them. The output is put
 * together only from recognised tokens, so any keyword, field, integer, date or operator the code
 * does not recognise makes the conversion throw ErrorVelquin. The parser also collects each field
 * it uses, once, in order of first appearance.
 */
#include "core/bd/Filtro.h"

#include <QDate>
#include <QList>

#include "core/comun/Excepcion.h"

namespace velquin {

namespace {

// Fin is appended after the last real token as an end marker.
enum class Pieza { Campo, Numero, Fecha, Operador, Abre, Cierra, Y, O, No, Verdadero, Falso, Nulo, Es, Fin };

struct Token {
    Pieza tipo;
    QString texto;
};

// Every rejection throws with the whole filter and the reason, so callers never get a partial
// result.
[[noreturn]] void Rechazar(const QString &filtro, const QString &motivo)
{
    throw ErrorVelquin(QStringLiteral("Filtro no válido \"%1\": %2.").arg(filtro, motivo));
}

// Walks the text once, left to right, and stores each token's SQL text already normalised:
// operators in one spelling, keywords upper-cased or as 1/0, dates reformatted, and fields under
// the name the definition gives them.
QList<Token> Trocear(const QString &f, const DefTabla &tabla)
{
    QList<Token> t;
    int i = 0;
    const int n = int(f.size());
    while (i < n) {
        const QChar c = f[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('(')) {
            t.append({Pieza::Abre, QStringLiteral("(")});
            ++i;
        } else if (c == QLatin1Char(')')) {
            t.append({Pieza::Cierra, QStringLiteral(")")});
            ++i;
        } else if (c == QLatin1Char('=') || c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('!')) {
            QString op(c);
            // A second character is taken only for "<=", ">=", "==", "!=" and "<>". "=>" becomes
            // "=" followed by ">", and the parser later rejects that pair.
            if (i + 1 < n && (f[i + 1] == QLatin1Char('=') || (c == QLatin1Char('<') && f[i + 1] == QLatin1Char('>'))))
                op += f[++i];
            ++i;
            if (op == QStringLiteral("!"))
                Rechazar(f, QStringLiteral("operador desconocido"));
            // Both inequality spellings end as "<>" and "==" ends as "=", so "a != 3" becomes a <>
            // 3.
            if (op == QStringLiteral("!=") || op == QStringLiteral("<>"))
                op = QStringLiteral("<>");
            if (op == QStringLiteral("=="))
                op = QStringLiteral("=");
            t.append({Pieza::Operador, op});
        } else if (c.isDigit() || (c == QLatin1Char('-') && i + 1 < n && f[i + 1].isDigit())) {
            // El signo menos solo vale al principio de un número que no sigue a un operando.
            if (c == QLatin1Char('-') && !t.isEmpty() &&
                (t.last().tipo == Pieza::Campo || t.last().tipo == Pieza::Numero || t.last().tipo == Pieza::Cierra))
                Rechazar(f, QStringLiteral("no se admiten operaciones aritméticas"));
            // Reached with i on the first digit or on the minus sign; j scans the digits that
            // follow, so "-12" is read whole as one token.
            int j = i + 1;
            while (j < n && f[j].isDigit())
                ++j;
            // Rejects "1.5", "3abc" or "2_0" here instead of splitting them into several tokens.
            if (j < n && (f[j].isLetter() || f[j] == QLatin1Char('.') || f[j] == QLatin1Char('_')))
                Rechazar(f, QStringLiteral("solo se admiten números enteros"));
            const QString num = f.mid(i, j - i);
            bool ok = false;
            // Only the range check matters here: a value beyond qint64, such as
            // 9223372036854775808, fails to convert and is rejected.
            num.toLongLong(&ok);
            if (!ok)
                Rechazar(f, QStringLiteral("número fuera de rango"));
            t.append({Pieza::Numero, num});
            i = j;
        } else if (c == QLatin1Char('\'')) {
            // No escaping exists inside quotes; the literal ends at the next quote.
            const int cierre = int(f.indexOf(QLatin1Char('\''), i + 1));
            if (cierre < 0)
                Rechazar(f, QStringLiteral("falta la comilla de cierre"));
            const QString lit = f.mid(i + 1, cierre - i - 1);
            const QDate d = QDate::fromString(lit, QStringLiteral("yyyy-MM-dd"));
            // The 10-character length test and the yyyy-MM-dd parse together require the full
            // form, as in '2024-01-01'. The accepted date is written back from the QDate.
            if (lit.size() != 10 || !d.isValid())
                Rechazar(f, QStringLiteral("solo se admiten fechas 'aaaa-mm-dd' entre comillas"));
            t.append({Pieza::Fecha, d.toString(QStringLiteral("yyyy-MM-dd"))});
            i = cierre + 1;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            int j = i + 1;
            while (j < n && (f[j].isLetterOrNumber() || f[j] == QLatin1Char('_')))
                ++j;
            const QString palabra = f.mid(i, j - i);
            const QString m = palabra.toLower();
            if (m == QStringLiteral("and"))
                t.append({Pieza::Y, QStringLiteral("AND")});
            else if (m == QStringLiteral("or"))
                t.append({Pieza::O, QStringLiteral("OR")});
            else if (m == QStringLiteral("not"))
                t.append({Pieza::No, QStringLiteral("NOT")});
            else if (m == QStringLiteral("true"))
                t.append({Pieza::Verdadero, QStringLiteral("1")});
            else if (m == QStringLiteral("false"))
                t.append({Pieza::Falso, QStringLiteral("0")});
            else if (m == QStringLiteral("null"))
                t.append({Pieza::Nulo, QStringLiteral("NULL")});
            else if (m == QStringLiteral("is"))
                t.append({Pieza::Es, QStringLiteral("IS")});
            else {
                // A word that is not a keyword must name a field of the table; the token keeps the
                // definition's spelling of that name.
                const DefCampo *campo = tabla.Campo(palabra);
                if (!campo)
                    Rechazar(f, QStringLiteral("la tabla %1 no tiene el campo \"%2\"").arg(tabla.nombre, palabra));
                t.append({Pieza::Campo, campo->nombre});
            }
            i = j;
        } else {
            Rechazar(f, QStringLiteral("carácter no admitido '%1'").arg(c));
        }
    }
    // The sentinel lets the parser look at the next token without bounds checks, because every
    // path that meets it either stops or rejects.
    t.append({Pieza::Fin, QString()});
    return t;
}

// From weakest binding up: Expresion is Conjuncion joined by OR, Conjuncion is Unario joined by
// AND, and Unario is NOT Unario, a parenthesised Expresion or a Comparacion. So "a = 1 or b = 2
// and c = 3" groups as a = 1 OR (b = 2 AND c = 3), the same as SQL's own precedence, so the
// rebuilt text needs no added parentheses.
class Analizador {
public:
    Analizador(const QString &filtro, const QList<Token> &t) : m_filtro(filtro), m_t(t) {}

    // Call it once per instance: the token position and the field list are never reset.
    QString Todo(QStringList &campos)
    {
        const QString r = Expresion();
        // Text left after a complete expression, as in "a = 1 b = 2", is rejected.
        if (m_t[m_i].tipo != Pieza::Fin)
            Rechazar(m_filtro, QStringLiteral("sobra texto al final"));
        campos = m_campos;
        return r;
    }

private:
    const Token &Mirar() const { return m_t[m_i]; }
    Token Tomar() { return m_t[m_i++]; }

    QString Expresion()
    {
        QString r = Conjuncion();
        while (Mirar().tipo == Pieza::O) {
            Tomar();
            r += QStringLiteral(" OR ") + Conjuncion();
        }
        return r;
    }

    QString Conjuncion()
    {
        QString r = Unario();
        while (Mirar().tipo == Pieza::Y) {
            Tomar();
            r += QStringLiteral(" AND ") + Unario();
        }
        return r;
    }

    QString Unario()
    {
        // Each NOT and each opening parenthesis adds one level of nesting, and the 201st level is
        // rejected to bound the recursion. The counter goes down only on a normal return, which is
        // enough because a rejection abandons the whole parse.
        if (++m_profundidad > 200)
            Rechazar(m_filtro, QStringLiteral("demasiados paréntesis"));
        QString r;
        if (Mirar().tipo == Pieza::No) {
            Tomar();
            r = QStringLiteral("NOT ") + Unario();
        } else if (Mirar().tipo == Pieza::Abre) {
            Tomar();
            r = QStringLiteral("(") + Expresion();
            // The closing parenthesis is consumed even when it is missing, since Fin or any other
            // token then triggers the rejection.
            if (Tomar().tipo != Pieza::Cierra)
                Rechazar(m_filtro, QStringLiteral("falta un paréntesis de cierre"));
            r += QStringLiteral(")");
        } else {
            r = Comparacion();
        }
        --m_profundidad;
        return r;
    }

    // Consumes one token as one side of a comparison; NULL is accepted on either side of an
    // operator, so "null = 1" passes.
    QString Operando()
    {
        const Token t = Tomar();
        switch (t.tipo) {
        case Pieza::Campo:
            // Keeps each field once even when the filter compares it several times.
            if (!m_campos.contains(t.texto))
                m_campos << t.texto;
            return Identificador(t.texto);
        case Pieza::Numero:
        case Pieza::Verdadero:
        case Pieza::Falso:
            return t.texto;
        case Pieza::Fecha:
            return QLatin1Char('\'') + t.texto + QLatin1Char('\'');
        case Pieza::Nulo:
            return QStringLiteral("NULL");
        default:
            Rechazar(m_filtro, QStringLiteral("se esperaba un campo o un valor"));
        }
    }

    // A comparison is either "operand IS [NOT] NULL" or "operand operator operand". A bare field
    // such as "pconta" on its own fails at the operator.
    QString Comparacion()
    {
        const QString a = Operando();
        if (Mirar().tipo == Pieza::Es) {
            Tomar();
            QString r = a + QStringLiteral(" IS ");
            if (Mirar().tipo == Pieza::No) {
                Tomar();
                r += QStringLiteral("NOT ");
            }
            if (Tomar().tipo != Pieza::Nulo)
                Rechazar(m_filtro, QStringLiteral("se esperaba null"));
            return r + QStringLiteral("NULL");
        }
        const Token op = Tomar();
        if (op.tipo != Pieza::Operador)
            Rechazar(m_filtro, QStringLiteral("se esperaba una comparación"));
        const QString b = Operando();
        return a + QLatin1Char(' ') + op.texto + QLatin1Char(' ') + b;
    }

    QString m_filtro;
    QList<Token> m_t;
    int m_i = 0;
    int m_profundidad = 0;
    QStringList m_campos;
};

} // namespace

// Blank or whitespace-only text returns an empty sql and an empty campos list without tokenising.
// Any other text gives the rebuilt condition and its fields, or throws ErrorVelquin.
tFiltroSql ConvertirFiltro(const QString &texto, const DefTabla &tabla)
{
    tFiltroSql r;
    if (texto.trimmed().isEmpty())
        return r;
    Analizador a(texto, Trocear(texto, tabla));
    r.sql = a.Todo(r.campos);
    return r;
}

} // namespace velquin
