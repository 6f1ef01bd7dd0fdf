/*
 * Derives the program's date and time formats from a locale and caches them in one shared state,
 * which each getter fills on first use from LocalePrograma() unless FijarFormatosPrograma has
 * already run; calling that function again replaces the cache. For typed numbers, AnalizarNumero
 * splits the text into sign, integer digits and fraction digits. It checks thousands grouping and,
 * on failure, builds a Spanish reason with examples. TextoAReal and TextoAEntero turn that result
 * into a value, or into the warning shown to the user.
 */
#include "core/comun/FormatosPrograma.h"

#include <cmath>
#include <QByteArray>

#include "core/comun/Entorno.h"

namespace velquin {

namespace {

// Until `fijados` is set, the default values are never read, because every getter passes through
// AsegurarFijados first.
struct Formatos {
    bool mesPrimero = false;
    QString horaQt = QStringLiteral("HH:mm");
    bool fijados = false;
};

Formatos &Estado()
{
    // A function-local static, so the state exists before the first getter call, whatever the
    // static initialization order.
    static Formatos f;
    return f;
}

// Duplica la letra de hora cuando el formato corto tiene una sola.
QString HoraConDosLetras(QString formato)
{
    // Counts both 'h' and 'H'. For example, "h:mm" has one letter, so an 'h' is inserted at
    // position 0, giving "hh:mm". "HH:mm" is left as is, and a format with no hour letter is
    // returned unchanged.
    int letras = 0;
    for (QChar c : formato)
        if (c == QLatin1Char('h') || c == QLatin1Char('H'))
            ++letras;
    if (letras < 2) {
        int pos = formato.indexOf(QLatin1Char('h'));
        if (pos >= 0)
            formato.insert(pos, QLatin1Char('h'));
        else if ((pos = formato.indexOf(QLatin1Char('H'))) >= 0)
            formato.insert(pos, QLatin1Char('H'));
    }
    return formato;
}

// Gives lazy initialization: the first date, time or order query without explicit setup takes the
// formats from LocalePrograma().
void AsegurarFijados()
{
    if (!Estado().fijados)
        FijarFormatosPrograma(LocalePrograma());
}

} // namespace

void FijarFormatosPrograma(const QLocale &locale)
{
    Formatos &f = Estado();
    // Uppercasing lets 'd' and 'M' be compared whatever their case. For example, "M/d/yy" becomes
    // "M/D/YY", where posM 0 < posD 2, so month-first is true. "dd/MM/yyyy" gives false, and a
    // format with M but no D also counts as month-first.
    const QString corta = locale.dateFormat(QLocale::ShortFormat).toUpper();
    const int posM = corta.indexOf(QLatin1Char('M'));
    const int posD = corta.indexOf(QLatin1Char('D'));
    f.mesPrimero = posM >= 0 && (posD < 0 || posM < posD);

    // Separador de hora ":" en lugar del del sistema.
    QString hora = locale.timeFormat(QLocale::ShortFormat);
    // Replaces '.' and ':' with ':' only outside quoted literals. Each quote toggles that state
    // and is copied as is. For example, "H.mm" becomes "H:mm", and then "HH:mm" after
    // HoraConDosLetras.
    QString limpia;
    bool entreComillas = false;
    for (QChar c : hora) {
        if (c == QLatin1Char('\''))
            entreComillas = !entreComillas;
        if (!entreComillas && (c == QLatin1Char('.') || c == QLatin1Char(':')))
            limpia.append(QLatin1Char(':'));
        else
            limpia.append(c);
    }
    f.horaQt = HoraConDosLetras(limpia);
    f.fijados = true;
}

bool MesPrimero()
{
    AsegurarFijados();
    return Estado().mesPrimero;
}

QString FormatoFechaPrograma()
{
    return MesPrimero() ? QStringLiteral("mm/dd/yyyy") : QStringLiteral("dd/mm/yyyy");
}

QString FormatoFechaQt()
{
    return MesPrimero() ? QStringLiteral("MM/dd/yyyy") : QStringLiteral("dd/MM/yyyy");
}

QString FormatoHoraQt()
{
    AsegurarFijados();
    return Estado().horaQt;
}

QString FechaATexto(const QDate &fecha)
{
    // An invalid date gives an empty string instead of Qt's own output.
    return fecha.isValid() ? fecha.toString(FormatoFechaQt()) : QString();
}

QString HoraATexto(const QTime &hora)
{
    // Formats through the program locale, so any AM/PM marker follows that locale.
    return hora.isValid() ? LocalePrograma().toString(hora, FormatoHoraQt()) : QString();
}

QString FechaHoraATexto(const QDateTime &instante)
{
    // An invalid date or time leaves its side of the space empty.
    return FechaATexto(instante.date()) + QLatin1Char(' ') + HoraATexto(instante.time());
}

QDate TextoAFecha(const QString &texto)
{
    const QString t = texto.trimmed();
    QDate fecha = QDate::fromString(t, FormatoFechaQt());
    // The strict format needs two-digit day and month, so "5/3/2024" fails there. With day-first
    // order, it then parses with "d/M/yyyy" as 5 March 2024.
    if (!fecha.isValid()) {
        // También se aceptan día y mes de una cifra.
        fecha = QDate::fromString(t, MesPrimero() ? QStringLiteral("M/d/yyyy")
                                                  : QStringLiteral("d/M/yyyy"));
    }
    return fecha;
}

} // namespace velquin

// ================================================================ Números

namespace velquin {

namespace {

bool EsEspacio(QChar c)
{
    // Accepts the ordinary space, the no-break space and the narrow no-break space, which locales
    // use as grouping separators.
    return c == QLatin1Char(' ') || c == QChar(0x00A0) || c == QChar(0x202F);
}

bool EsCifra(QChar c)
{
    // Only ASCII digits count; digits from other scripts are reported as invalid characters.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Nombre de un separador para los avisos, con su artículo: "el punto", "la coma".
struct tNombreSeparador {
    QString nombre;
    bool femenino = false;
    QString El() const { return (femenino ? QStringLiteral("la ") : QStringLiteral("el ")) + nombre; }
    QString DelLa() const { return (femenino ? QStringLiteral("de la ") : QStringLiteral("del ")) + nombre; }
};

tNombreSeparador NombreSeparador(QChar c)
{
    if (c == QLatin1Char('.'))
        return {QStringLiteral("punto"), false};
    if (c == QLatin1Char(','))
        return {QStringLiteral("coma"), true};
    if (EsEspacio(c))
        return {QStringLiteral("espacio"), false};
    if (c == QLatin1Char('\'') || c == QChar(0x2019))
        return {QStringLiteral("apóstrofo"), false};
    // Any other character, including a null QChar when there is no thousands separator, gets a
    // generic masculine name that quotes it.
    return {QStringLiteral("separador \"%1\"").arg(c), false};
}

QString Mayuscula(QString t)
{
    if (!t.isEmpty())
        t[0] = t[0].toUpper();
    return t;
}

// Ejemplos del formato con estos separadores.
QString Ejemplos(const tSeparadoresNumero &s)
{
    // For example, with ',' as decimal and '.' as thousands, this gives "1.250" and "1,25". Any
    // space separator is shown as a plain space so it is visible.
    const QString uno = QStringLiteral("1") + s.decimal + QStringLiteral("25");
    if (s.miles.isNull())
        return QStringLiteral("Por ejemplo, %1 es uno con veinticinco.").arg(uno);
    const QChar miles = EsEspacio(s.miles) ? QLatin1Char(' ') : s.miles;
    const QString mil = QStringLiteral("1") + miles + QStringLiteral("250");
    return QStringLiteral("Por ejemplo, %1 es mil doscientos cincuenta y %2 es uno con veinticinco.").arg(mil, uno);
}

QString Cifras(qsizetype n)
{
    return n == 1 ? QStringLiteral("1 cifra") : QStringLiteral("%1 cifras").arg(n);
}

} // namespace

bool tSeparadoresNumero::EsMiles(QChar c) const
{
    if (miles.isNull())
        return false;
    // When the separator is any kind of space, every space matches, so a typed plain space is
    // accepted where the locale groups with a narrow no-break space.
    return c == miles || (EsEspacio(miles) && EsEspacio(c));
}

tSeparadoresNumero SeparadoresNumero(const QLocale &locale)
{
    tSeparadoresNumero s;
    const QString decimal = locale.decimalPoint();
    // Only the first character of the locale strings is used, and '.' is the fallback decimal.
    s.decimal = decimal.isEmpty() ? QLatin1Char('.') : decimal.at(0);
    const QString miles = locale.groupSeparator();
    // A group separator equal to the decimal, or one that is a digit, is dropped. `miles` then
    // stays null and grouping is rejected.
    if (!miles.isEmpty() && miles.at(0) != s.decimal && !EsCifra(miles.at(0)))
        s.miles = miles.at(0);
    return s;
}

tSeparadoresNumero SeparadoresNumero()
{
    return SeparadoresNumero(LocalePrograma());
}

tNumeroEscrito AnalizarNumero(const QString &texto, const tSeparadoresNumero &s)
{
    tNumeroEscrito n;
    const QString t = texto.trimmed();
    const tNombreSeparador dec = NombreSeparador(s.decimal);
    const tNombreSeparador mil = NombreSeparador(s.miles);
    // Resets `n` so no partial sign or digits survive a failure. Examples go on a new "\r" line
    // only when the error concerns separators.
    auto fallo = [&](const QString &motivo, bool conEjemplos) {
        n = tNumeroEscrito();
        n.motivo = conEjemplos ? motivo + QLatin1Char('\r') + Ejemplos(s) : motivo;
        return n;
    };
    int i = 0;
    // Only '-' is taken as a sign; '+' reaches the invalid-character message.
    if (t.startsWith(QLatin1Char('-'))) {
        n.negativo = true;
        ++i;
    }
    // Parte entera: grupos de cifras separados por el separador de miles.
    QString grupo;      // cifras desde el último separador de miles
    bool conMiles = false;
    // Stops at the first decimal separator. The first group may have one to three digits and every
    // later group exactly three. For example, "1.234.567" gives groups "1", "234" and "567", so
    // `entera` is "1234567". "1..234" fails at the second separator because the group is empty.
    for (; i < t.size() && t[i] != s.decimal; ++i) {
        const QChar c = t[i];
        if (EsCifra(c)) {
            grupo += c;
            continue;
        }
        if (s.EsMiles(c)) {
            if (grupo.isEmpty() && !conMiles)
                return fallo(QStringLiteral("Se ha leído %1 como separador de miles, y delante %2 no hay ninguna "
                                            "cifra.")
                                 .arg(mil.El(), mil.DelLa()),
                             true);
            if (!conMiles && grupo.size() > 3)
                return fallo(QStringLiteral("Se ha leído %1 como separador de miles: delante del primero van de "
                                            "una a tres cifras, y \"%2\" tiene %3.")
                                 .arg(mil.El(), grupo, Cifras(grupo.size())),
                             true);
            if (conMiles && grupo.size() != 3)
                return fallo(QStringLiteral("Se ha leído %1 como separador de miles: detrás %2 van tres cifras, "
                                            "y \"%3\" tiene %4.")
                                 .arg(mil.El(), mil.DelLa(), grupo, Cifras(grupo.size())),
                             true);
            n.entera += grupo;
            grupo.clear();
            conMiles = true;
            continue;
        }
        if (c == QLatin1Char('-'))
            return fallo(QStringLiteral("El signo \"-\" solo puede ir al principio."), false);
        // A '.' or ',' that is neither separator of this format is explained as the wrong
        // convention.
        if (c == QLatin1Char('.') || c == QLatin1Char(','))
            return fallo(QStringLiteral("%1 no separa nada en este formato: los decimales van detrás %2.")
                             .arg(Mayuscula(NombreSeparador(c).El()), dec.DelLa()),
                         true);
        return fallo(QStringLiteral("El carácter \"%1\" no puede formar parte de un número.").arg(c), false);
    }
    // The last group is checked here because no separator follows it. For example, "12.34" with
    // '.' as thousands and ',' as decimal stops with group "34", which has two digits, so it
    // fails.
    if (conMiles && grupo.size() != 3)
        return fallo(QStringLiteral("Se ha leído %1 como separador de miles: detrás %2 van tres cifras, y \"%3\" "
                                    "tiene %4.")
                         .arg(mil.El(), mil.DelLa(), grupo, Cifras(grupo.size())),
                     true);
    n.entera += grupo;
    // Parte decimal: solo cifras.
    if (i < t.size()) {
        // The outer loop stopped on the decimal separator; ++i skips it. For example, "-,5" gives
        // negativo true, an empty `entera` and `fraccion` "5".
        for (++i; i < t.size(); ++i) {
            const QChar c = t[i];
            if (EsCifra(c)) {
                n.fraccion += c;
                continue;
            }
            if (c == s.decimal)
                return fallo(QStringLiteral("%1 separa los decimales y solo puede aparecer una vez.")
                                 .arg(Mayuscula(dec.El())),
                             true);
            if (s.EsMiles(c))
                return fallo(QStringLiteral("Se ha leído %1 como separador decimal, y detrás %2 solo van cifras, "
                                            "sin %3.")
                                 .arg(dec.El(), dec.DelLa(),
                                      (mil.femenino ? QStringLiteral("ninguna ") : QStringLiteral("ningún ")) +
                                          mil.nombre),
                             true);
            if (c == QLatin1Char('-'))
                return fallo(QStringLiteral("El signo \"-\" solo puede ir al principio."), false);
            return fallo(QStringLiteral("El carácter \"%1\" no puede formar parte de un número.").arg(c), false);
        }
    }
    // Rejects "", "-" and a lone decimal separator.
    if (n.entera.isEmpty() && n.fraccion.isEmpty())
        return fallo(QStringLiteral("No tiene ninguna cifra."), false);
    n.correcto = true;
    return n;
}

bool TextoAReal(const QString &texto, const tSeparadoresNumero &separadores, double *valor, QString *aviso)
{
    const tNumeroEscrito n = AnalizarNumero(texto, separadores);
    QString motivo = n.motivo;
    bool ok = n.correcto;
    double v = 0;
    if (ok) {
        // Las cifras, en la forma que lee strtod: siempre con punto.
        const QByteArray c = (n.negativo ? QByteArray("-") : QByteArray()) +
                             (n.entera.isEmpty() ? QByteArray("0") : n.entera.toLatin1()) + '.' +
                             (n.fraccion.isEmpty() ? QByteArray("0") : n.fraccion.toLatin1());
        v = c.toDouble(&ok);
        // A failed or infinite conversion is reported as too large.
        if (!ok || !std::isfinite(v)) {
            ok = false;
            motivo = QStringLiteral("Es demasiado grande.");
        }
    }
    if (!ok) {
        // `aviso` may be null, and `*valor` is written only on success.
        if (aviso) {
            *aviso = QStringLiteral("\"%1\" no es un valor real válido").arg(texto);
            if (!motivo.isEmpty())
                *aviso += QStringLiteral(".\r") + motivo;
        }
        return false;
    }
    *valor = v;
    return true;
}

bool TextoAReal(const QString &texto, double *valor, QString *aviso)
{
    return TextoAReal(texto, SeparadoresNumero(), valor, aviso);
}

bool TextoAEntero(const QString &texto, const tSeparadoresNumero &separadores, qint64 *valor, QString *aviso)
{
    const tNumeroEscrito n = AnalizarNumero(texto, separadores);
    QString motivo = n.motivo;
    bool ok = n.correcto;
    // A fraction is allowed only if it is all zeros. For example, "12,00" gives 12, but "12,50" is
    // rejected.
    if (ok && n.fraccion.count(QLatin1Char('0')) != n.fraccion.size()) {
        ok = false;
        motivo = QStringLiteral("Lleva decimales detrás %1.").arg(NombreSeparador(separadores.decimal).DelLa());
    }
    qint64 v = 0;
    if (ok) {
        // Accumulates the digits as value×10 + digit with overflow checks, so any intermediate
        // overflow stops with "too large" rather than wrapping.
        for (QChar c : n.entera)
            if (__builtin_mul_overflow(v, qint64(10), &v) || __builtin_add_overflow(v, qint64(c.unicode() - '0'), &v)) {
                ok = false;
                motivo = QStringLiteral("Es demasiado grande.");
                break;
            }
    }
    if (!ok) {
        if (aviso) {
            *aviso = QStringLiteral("\"%1\" no es un valor entero válido").arg(texto);
            if (!motivo.isEmpty())
                *aviso += QStringLiteral(".\r") + motivo;
        }
        return false;
    }
    *valor = n.negativo ? -v : v;
    return true;
}

bool TextoAEntero(const QString &texto, qint64 *valor, QString *aviso)
{
    return TextoAEntero(texto, SeparadoresNumero(), valor, aviso);
}

} // namespace velquin
