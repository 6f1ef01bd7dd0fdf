/*
 * Derives the program's day/month order and short time format from a locale and keeps them in a
 * function-local static. Every getter first calls AsegurarFijados, which fills that static from
 * LocalePrograma() on first use unless FijarFormatosPrograma has already run. Dates always use
 * '/', two-digit day and month and a four-digit year; only the order of day and month comes from
 * the locale. A later call to FijarFormatosPrograma overwrites the stored formats.
 */
#include "core/FormatosPrograma.h"

#include "core/Entorno.h"

namespace velquin {

namespace {

struct Formatos {
    bool mesPrimero = false;
    QString horaQt = QStringLiteral("HH:mm");
    bool fijados = false;
};

Formatos &Estado()
{
    static Formatos f;
    return f;
}

// Duplica la letra de hora cuando el formato corto tiene una sola.
QString HoraConDosLetras(QString formato)
{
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

void AsegurarFijados()
{
    if (!Estado().fijados)
        FijarFormatosPrograma(LocalePrograma());
}

} // namespace

void FijarFormatosPrograma(const QLocale &locale)
{
    Formatos &f = Estado();
    // Uppercasing makes 'd'/'D' and 'm'/'M' comparable; when no 'M' appears, day first is chosen.
    const QString corta = locale.dateFormat(QLocale::ShortFormat).toUpper();
    const int posM = corta.indexOf(QLatin1Char('M'));
    const int posD = corta.indexOf(QLatin1Char('D'));
    // "M/d/yy" puts M before D and gives month first; "dd.MM.yy" gives day first.
    f.mesPrimero = posM >= 0 && (posD < 0 || posM < posD);

    // Separador de hora ":" en lugar del del sistema.
    QString hora = locale.timeFormat(QLocale::ShortFormat);
    QString limpia;
    bool entreComillas = false;
    for (QChar c : hora) {
        // A quote character toggles a literal section, so dots or colons inside quoted text are
        // kept as written.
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
    return fecha.isValid() ? fecha.toString(FormatoFechaQt()) : QString();
}

QString HoraATexto(const QTime &hora)
{
    // The time is formatted through the program locale, so any AM/PM marker in the format comes
    // out in that locale's wording.
    return hora.isValid() ? LocalePrograma().toString(hora, FormatoHoraQt()) : QString();
}

QString FechaHoraATexto(const QDateTime &instante)
{
    // An invalid date or time yields an empty piece, but the space between the two pieces is still
    // added.
    return FechaATexto(instante.date()) + QLatin1Char(' ') + HoraATexto(instante.time());
}

QDate TextoAFecha(const QString &texto)
{
    const QString t = texto.trimmed();
    QDate fecha = QDate::fromString(t, FormatoFechaQt());
    // The strict two-digit pattern is tried first; the fallback pattern also accepts a day or
    // month typed with a single digit.
    if (!fecha.isValid()) {
        // También se aceptan día y mes de una cifra.
        fecha = QDate::fromString(t, MesPrimero() ? QStringLiteral("M/d/yyyy")
                                                  : QStringLiteral("d/M/yyyy"));
    }
    return fecha;
}

} // namespace velquin
