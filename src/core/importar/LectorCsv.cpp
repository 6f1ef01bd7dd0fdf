// CSV tal como lo exportan los bancos: disposición adivinada y lectura.
#include <QRegularExpression>
#include <QUrl>

#include "core/comun/Cp1252.h"
#include "core/importar/Extracto.h"

namespace velquin {

namespace {

// One parsed record: its fields in order and the 1-based line where the record starts. A quoted
// field that spans several lines keeps the number of the line where the record began.
struct tFila {
    QStringList campos;
    int linea = 0;
};

// Splits text into records one character at a time, using two flags. `comillas` is true inside a
// quoted field. `empezada` is true once the current record has any content, so a bare newline
// produces no record. Text after a closing quote is appended to the field: `"ab"c` becomes `abc`.
QList<tFila> Partir(const QString &t, QChar sep)
{
    QList<tFila> filas;
    tFila fila;
    QString campo;
    bool comillas = false, empezada = false;
    int linea = 1;
    fila.linea = 1;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (comillas) {
            if (c == QLatin1Char('"')) {
                // A doubled quote inside quotes is a literal quote. Skipping the second one keeps
                // it from reopening the field.
                if (i + 1 < t.size() && t.at(i + 1) == QLatin1Char('"')) {
                    campo += c;
                    ++i;
                } else {
                    comillas = false;
                }
            } else {
                // A newline inside quotes stays in the field. It still advances the physical line
                // counter, so later records report the right line.
                if (c == QLatin1Char('\n'))
                    ++linea;
                campo += c;
            }
            continue;
        }
        // A quote opens a quoted field only when nothing but blanks precede it in the field. Those
        // blanks are discarded. A quote in mid-field is kept as an ordinary character.
        if (c == QLatin1Char('"') && campo.trimmed().isEmpty()) {
            comillas = true;
            campo.clear();
            empezada = true;
        } else if (c == sep) {
            fila.campos << campo;
            campo.clear();
            empezada = true;
        } else if (c == QLatin1Char('\n')) {
            if (empezada || !campo.isEmpty()) {
                // Only the last field of a line can end in `\r` from a CRLF ending, so only it is
                // chopped. A quoted last field such as `"x"\r` also ends up as `x`.
                if (campo.endsWith(QLatin1Char('\r')))
                    campo.chop(1);
                fila.campos << campo;
                filas << fila;
            }
            fila = tFila();
            campo.clear();
            empezada = false;
            // Numbers the next record. After the first newline, `linea` goes from 1 to 2.
            fila.linea = ++linea;
        } else {
            campo += c;
            empezada = true;
        }
    }
    // Flushes a final record that has no trailing newline.
    if (empezada || !campo.isEmpty()) {
        if (campo.endsWith(QLatin1Char('\r')))
            campo.chop(1);
        fila.campos << campo;
        filas << fila;
    }
    return filas;
}

// The order matters. PrimeraFilaConDatos tries these formats in turn. FormatoFechaVotado keeps the
// earlier format on a tie, so day-first formats win over MM/dd when every day is 12 or less.
const QStringList &FormatosFecha()
{
    static const QStringList f = {
        QStringLiteral("dd/MM/yyyy"), QStringLiteral("d/M/yyyy"), QStringLiteral("dd-MM-yyyy"),
        QStringLiteral("yyyy-MM-dd"), QStringLiteral("dd.MM.yyyy"), QStringLiteral("dd/MM/yy"),
        QStringLiteral("d/M/yy"), QStringLiteral("dd-MM-yy"), QStringLiteral("yyyyMMdd"),
        QStringLiteral("yyyy/MM/dd"), QStringLiteral("MM/dd/yyyy"), QStringLiteral("M/d/yyyy"),
    };
    return f;
}

QDate LeerFecha(const QString &texto, const QString &formato)
{
    // Surrounding blanks are trimmed first, so the first space found can only follow the date, as
    // in "15/03/2024 10:22".
    QString t = texto.trimmed();
    // Fecha seguida de una hora: se queda la fecha.
    const int espacio = t.indexOf(QLatin1Char(' '));
    if (espacio > 0 && !formato.contains(QLatin1Char(' ')))
        t = t.left(espacio);
    QDate d = QDate::fromString(t, formato);
    // QDate::fromString reads "yy" as a year in 1900–1999. Years before 1970 are moved a century
    // forward: "15/03/24" gives 1924, which becomes 2024, while "85" stays 1985.
    if (d.isValid() && !formato.contains(QLatin1String("yyyy")) && d.year() < 1970)
        d = d.addYears(100);
    return d;
}

// Makes header names comparable. It lowercases, replaces each accented letter with the letter at
// the same index in `sin` (both strings have 12 characters), drops dots and collapses blanks. "F.
// Operación" becomes "f operacion".
QString Normalizar(QString s)
{
    s = s.trimmed().toLower();
    const QString con = QStringLiteral("áéíóúüàèìòùñ");
    const QString sin = QStringLiteral("aeiouuaeioun");
    for (int i = 0; i < con.size(); ++i)
        s.replace(con.at(i), sin.at(i));
    s.remove(QLatin1Char('.'));
    return s.simplified();
}

bool PareceImporte(const QString &s)
{
    // Accepts optional parentheses, a leading sign, digits with dots, commas and spaces, an
    // optional € or EUR and a trailing minus, as in "(1.234,56 €)" or "12,50-". A bare yyyyMMdd
    // date such as "20240312" also matches, so callers test for a date before testing for an
    // amount.
    static const QRegularExpression re(QStringLiteral("^\\(?[-+]?\\s*[0-9][0-9.,\\s]*(\\s*(€|EUR))?-?\\)?$"));
    const QString t = s.trimmed();
    return !t.isEmpty() && re.match(t).hasMatch();
}

} // namespace

// Public form of Partir that drops the line numbers.
QList<QStringList> PartirCsv(const QString &texto, QChar separador)
{
    QList<QStringList> r;
    for (const tFila &f : Partir(texto, separador))
        r << f.campos;
    return r;
}

QString tDisposicionCsv::ATexto() const
{
    QStringList p;
    // The header is percent-encoded so that any `|` or `=` in column names survives DesdeTexto's
    // split. A tab separator is written as "tab".
    p << QStringLiteral("sep=%1").arg(separador == QLatin1Char('\t') ? QStringLiteral("tab") : QString(separador))
      << QStringLiteral("utf8=%1").arg(utf8 ? 1 : 0) << QStringLiteral("fecha=%1").arg(formatoFecha)
      << QStringLiteral("decimal=%1").arg(decimal) << QStringLiteral("saltar=%1").arg(filasSaltadas)
      << QStringLiteral("cfecha=%1").arg(colFecha) << QStringLiteral("cvalor=%1").arg(colFechaValor)
      << QStringLiteral("cconcepto=%1").arg(colConcepto) << QStringLiteral("cimporte=%1").arg(colImporte)
      << QStringLiteral("cdebe=%1").arg(colDebe) << QStringLiteral("chaber=%1").arg(colHaber)
      << QStringLiteral("csaldo=%1").arg(colSaldo) << QStringLiteral("creferencia=%1").arg(colReferencia)
      << QStringLiteral("cabecera=%1").arg(QString::fromLatin1(QUrl::toPercentEncoding(cabecera)))
      << QStringLiteral("columnas=%1").arg(columnas);
    return p.join(QLatin1Char('|'));
}

// Fills a local copy and writes `*d` only if every pair is valid and at least one was seen. On
// failure `*d` is left untouched. Keys that are absent keep their defaults, and a repeated key
// keeps its last value. An unknown key rejects the whole text.
bool tDisposicionCsv::DesdeTexto(const QString &texto, tDisposicionCsv *d)
{
    tDisposicionCsv r;
    int vistos = 0;
    for (const QString &par : texto.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const int igual = par.indexOf(QLatin1Char('='));
        // Rejects a pair with no `=` or with an empty key.
        if (igual <= 0)
            return false;
        const QString clave = par.left(igual), valor = par.mid(igual + 1);
        bool ok = true;
        // Computed for every key. Keys whose value is not a number set `ok` themselves afterwards,
        // so a failed toInt does not reject them.
        const int n = valor.toInt(&ok);
        if (clave == QLatin1String("sep")) {
            if (valor == QLatin1String("tab"))
                r.separador = QLatin1Char('\t');
            else if (valor.size() == 1)
                r.separador = valor.at(0);
            else
                return false;
            ok = true;
        } else if (clave == QLatin1String("utf8")) {
            r.utf8 = n != 0;
        } else if (clave == QLatin1String("fecha")) {
            r.formatoFecha = valor;
            ok = !valor.isEmpty();
        } else if (clave == QLatin1String("decimal")) {
            ok = valor == QLatin1String(",") || valor == QLatin1String(".");
            if (ok)
                r.decimal = valor.at(0);
        } else if (clave == QLatin1String("saltar")) {
            r.filasSaltadas = n;
            ok = ok && n >= 0;
        } else if (clave == QLatin1String("cabecera")) {
            r.cabecera = QUrl::fromPercentEncoding(valor.toLatin1());
            ok = true;
        } else if (clave == QLatin1String("columnas")) {
            r.columnas = n;
            ok = ok && n >= 0;
        } else {
            int *col = clave == QLatin1String("cfecha")        ? &r.colFecha
                       : clave == QLatin1String("cvalor")      ? &r.colFechaValor
                       : clave == QLatin1String("cconcepto")   ? &r.colConcepto
                       : clave == QLatin1String("cimporte")    ? &r.colImporte
                       : clave == QLatin1String("cdebe")       ? &r.colDebe
                       : clave == QLatin1String("chaber")      ? &r.colHaber
                       : clave == QLatin1String("csaldo")      ? &r.colSaldo
                       : clave == QLatin1String("creferencia") ? &r.colReferencia
                                                               : nullptr;
            // Column values accept -1, meaning no column, or any larger index. A non-numeric value
            // yields n = 0 with `ok` false, and the check below rejects it.
            if (!col || n < -1)
                return false;
            *col = n;
        }
        if (!ok)
            return false;
        ++vistos;
    }
    if (vistos == 0)
        return false;
    *d = r;
    return true;
}

namespace {

// Separador: el que da el mismo número de campos (dos o más) en más filas.
QChar SeparadorVotado(const QString &muestra)
{
    // For each candidate, counts how many of the first 50 records have each field count of two or
    // more. The score is the best rows × 100 + fields. Example: 40 records of 6 fields score 4006
    // and beat 25 records of 8 fields (2508). Ties keep the earlier candidate. With no multi-field
    // record anywhere, every score is 0 and `;` wins.
    QChar elegido = QLatin1Char(';');
    int mejor = -1;
    for (QChar sep : {QLatin1Char(';'), QLatin1Char('\t'), QLatin1Char(','), QLatin1Char('|')}) {
        const QList<tFila> filas = Partir(muestra, sep);
        QMap<int, int> cuenta;
        for (int i = 0; i < filas.size() && i < 50; ++i)
            if (filas[i].campos.size() >= 2)
                cuenta[filas[i].campos.size()]++;
        int puntos = 0;
        for (auto it = cuenta.cbegin(); it != cuenta.cend(); ++it)
            puntos = qMax(puntos, it.value() * 100 + it.key());
        if (puntos > mejor) {
            mejor = puntos;
            elegido = sep;
        }
    }
    return elegido;
}

// Primera fila de datos: la primera con una fecha y un importe; -1 si no hay.
int PrimeraFilaConDatos(const QList<tFila> &filas)
{
    auto fechaEn = [&](const QStringList &c, const QString &formato) {
        for (const QString &s : c)
            if (LeerFecha(s, formato).isValid())
                return true;
        return false;
    };
    // A record qualifies when some field of under 20 characters looks like an amount and some
    // field parses with one of the formats. A single field such as "20240312" can satisfy both
    // tests.
    for (int i = 0; i < filas.size(); ++i) {
        bool importe = false;
        for (const QString &s : filas[i].campos)
            importe |= PareceImporte(s) && s.trimmed().size() < 20;
        if (!importe)
            continue;
        for (const QString &f : FormatosFecha())
            if (fechaEn(filas[i].campos, f))
                return i;
    }
    return -1;
}

// Formato de fecha con más fechas válidas en los datos.
QString FormatoFechaVotado(const QList<tFila> &datos)
{
    // Counts successful parses over every field of every data record. Example: "03/04/2024" and
    // "25/04/2024" give dd/MM/yyyy 2 and MM/dd/yyyy 1. With no data or no valid date, the first
    // format is returned.
    QString formato;
    int mejorFechas = -1;
    for (const QString &f : FormatosFecha()) {
        int n = 0;
        for (const tFila &fila : datos)
            for (const QString &s : fila.campos)
                n += LeerFecha(s, f).isValid();
        if (n > mejorFechas) {
            mejorFechas = n;
            formato = f;
        }
    }
    return formato;
}

// Tipo de cada columna por sus valores: fechas, números o textos (con su largo medio).
struct tTiposColumnas {
    // Column indices by kind. `valoresNumericos` holds the raw cells of the numeric columns, empty
    // ones included, for the decimal vote. `largo` holds the mean trimmed length of non-empty
    // cells.
    QList<int> fechas, numeros, textos;
    QStringList valoresNumericos;
    QList<double> largo;
};

// Classifies a column by its non-empty cells. It is a date column if at least 80% parse as dates,
// otherwise numeric if at least 80% look like amounts, otherwise text. Example: 10 cells with 8
// dates gives 80 ≥ 80, so dates. Integer products avoid rounding. Columns with no filled cell go
// in no list, and their `largo` stays 0.
tTiposColumnas TiposDeColumnas(const QList<tFila> &datos, int columnas, const QString &formato)
{
    tTiposColumnas t;
    t.largo = QList<double>(columnas, 0);
    for (int c = 0; c < columnas; ++c) {
        int nf = 0, nn = 0, llenos = 0;
        for (const tFila &fila : datos) {
            if (c >= fila.campos.size() || fila.campos[c].trimmed().isEmpty())
                continue;
            const QString &s = fila.campos[c];
            ++llenos;
            t.largo[c] += s.trimmed().size();
            // Dates are tested first because yyyyMMdd values also pass PareceImporte.
            if (LeerFecha(s, formato).isValid())
                ++nf;
            else if (PareceImporte(s))
                ++nn;
        }
        if (llenos == 0)
            continue;
        t.largo[c] /= llenos;
        if (nf * 10 >= llenos * 8)
            t.fechas << c;
        else if (nn * 10 >= llenos * 8) {
            t.numeros << c;
            for (const tFila &fila : datos)
                if (c < fila.campos.size())
                    t.valoresNumericos << fila.campos[c];
        } else
            t.textos << c;
    }
    return t;
}

// Filas de datos con la fecha mal escrita justo antes de la primera buena: tienen
// sus importes y algo con cifras en la fecha. Son datos (se avisará de cada una),
// no la cabecera. Devuelve la primera fila de datos contándolas.
int ConFilasDeFechaMala(const QList<tFila> &filas, int primera, const tTiposColumnas &t)
{
    // Precondition: `primera` is a valid index. The candidate record above must have the same
    // field count as the first data record. Every filled numeric cell must look like an amount,
    // with at least one present. Some date cell must hold digits and no letters. A header record
    // has letters there, so the walk stops at it. With no date columns, nothing is added.
    const qsizetype camposDatos = filas[primera].campos.size();
    auto filaConFechaMala = [&](const tFila &f) {
        if (f.campos.size() != camposDatos)
            return false;
        bool importe = false;
        for (int c : t.numeros) {
            const QString s = f.campos.value(c).trimmed();
            if (s.isEmpty())
                continue;
            if (!PareceImporte(s))
                return false;
            importe = true;
        }
        bool fecha = false;
        for (int c : t.fechas) {
            const QString s = f.campos.value(c).trimmed();
            bool letras = false, cifras = false;
            for (QChar ch : s) {
                letras |= ch.isLetter();
                cifras |= ch.isDigit();
            }
            fecha |= cifras && !letras;
        }
        return importe && fecha;
    };
    // Example: "32/13/2024;Compra;-12,50" just above the first good record is taken in.
    // `filasSaltadas` drops by one, and LeerCsv later reports that record's date.
    while (primera > 0 && filaConFechaMala(filas[primera - 1]))
        --primera;
    return primera;
}

// Columnas por los nombres de la cabecera.
void ColumnasPorCabecera(const QStringList &cab, const tTiposColumnas &t, tDisposicionCsv &d)
{
    // Matches each normalized header name exactly, or as a prefix followed by a space. Fecha,
    // concepto and importe keep their first match. Debe, haber, saldo and referencia keep their
    // last.
    for (int c = 0; c < cab.size(); ++c) {
        const QString n = Normalizar(cab[c]);
        auto es = [&](std::initializer_list<const char *> palabras) {
            for (const char *p : palabras)
                if (n == QLatin1String(p) || n.startsWith(QLatin1String(p) + QLatin1Char(' ')))
                    return true;
            return false;
        };
        // Tested before the "fecha" words. "fecha valor" starts with "fecha ", so it would
        // otherwise be taken as the operation date.
        if (n.contains(QLatin1String("valor")) && t.fechas.contains(c))
            d.colFechaValor = c;
        else if (es({"fecha", "f operacion", "fecha operacion", "date", "fecha contable"}) && d.colFecha < 0)
            d.colFecha = c;
        else if (es({"concepto", "descripcion", "detalle", "movimiento", "description", "payee", "beneficiario"}) &&
                 d.colConcepto < 0)
            d.colConcepto = c;
        else if (es({"importe", "cantidad", "amount", "importe eur"}) && d.colImporte < 0)
            d.colImporte = c;
        else if (es({"debe", "cargo", "cargos", "debito", "gastos", "salidas", "reintegros"}))
            d.colDebe = c;
        else if (es({"haber", "abono", "abonos", "credito", "ingresos", "entradas"}))
            d.colHaber = c;
        else if (es({"saldo", "balance", "disponible"}))
            d.colSaldo = c;
        else if (es({"referencia", "ref", "n documento", "documento"}))
            d.colReferencia = c;
    }
}

bool ColumnaLibre(const tDisposicionCsv &d, int c)
{
    // Unset columns hold -1, which never equals a real index.
    return c != d.colFecha && c != d.colFechaValor && c != d.colConcepto && c != d.colImporte && c != d.colDebe &&
           c != d.colHaber && c != d.colSaldo && c != d.colReferencia;
}

// Importe, o debe y haber (dos columnas que nunca tienen valor a la vez), y saldo,
// entre las columnas numéricas libres.
void ColumnasDeImporte(const QList<tFila> &datos, const tTiposColumnas &t, tDisposicionCsv &d)
{
    // When the header already named an amount column, only the balance is filled, with the first
    // free numeric column.
    if (d.colImporte >= 0 || d.colDebe >= 0 || d.colHaber >= 0) {
        if (d.colSaldo < 0)
            for (int c : t.numeros)
                if (ColumnaLibre(d, c)) {
                    d.colSaldo = c;
                    break;
                }
        return;
    }
    QList<int> libres;
    for (int c : t.numeros)
        if (ColumnaLibre(d, c))
            libres << c;
    // The first two free numeric columns become debe and haber when no record has a non-zero value
    // in both. Example: columns 3, 4 and 5 are numeric, each record fills only 3 or 4, and 5 is
    // always filled: debe = 3, haber = 4, saldo = 5. One record with both 3 and 4 gives importe =
    // 3 and saldo = 4.
    bool excluyentes = libres.size() >= 2;
    if (excluyentes)
        for (const tFila &fila : datos) {
            auto lleno = [&](int c) {
                if (c >= fila.campos.size())
                    return false;
                Dinero v;
                // Zero counts as empty, so files that write 0,00 in the unused column still
                // qualify. This relies on `d.decimal` being set before the call.
                return LeerImporte(fila.campos[c], d.decimal, &v) && !v.EsCero();
            };
            if (lleno(libres[0]) && lleno(libres[1])) {
                excluyentes = false;
                break;
            }
        }
    if (excluyentes) {
        d.colDebe = libres[0];
        d.colHaber = libres[1];
        libres = libres.mid(2);
    } else if (!libres.isEmpty()) {
        d.colImporte = libres.takeFirst();
    }
    if (d.colSaldo < 0 && !libres.isEmpty())
        d.colSaldo = libres.first();
}

// Lo que la cabecera no dijo, por los valores.
void ColumnasPorValores(const QList<tFila> &datos, const tTiposColumnas &t, tDisposicionCsv &d)
{
    // Free date columns are taken in order: the first becomes the operation date, the second the
    // value date.
    for (int c : t.fechas) {
        if (!ColumnaLibre(d, c))
            continue;
        if (d.colFecha < 0)
            d.colFecha = c;
        else if (d.colFechaValor < 0)
            d.colFechaValor = c;
    }
    // The concept is the free text column with the longest mean length. Ties keep the earlier
    // column.
    if (d.colConcepto < 0) {
        double max = -1;
        for (int c : t.textos)
            if (ColumnaLibre(d, c) && t.largo[c] > max) {
                max = t.largo[c];
                d.colConcepto = c;
            }
    }
    ColumnasDeImporte(datos, t, d);
}

} // namespace

tDisposicionCsv AdivinarCsv(const QByteArray &contenido)
{
    tDisposicionCsv d;
    // An oversized file returns the default layout, with no separator or column vote.
    if (contenido.size() > kTamanoMaximoExtracto)
        return d; // no se lee: LeerCsv dirá por qué
    bool utf8 = true;
    const QString texto = TextoDelFichero(contenido, &utf8);
    d.utf8 = utf8;

    // Only the first 20000 characters are analysed. A record cut at that limit is just a shorter
    // final record.
    const QString muestra = texto.left(20000);
    d.separador = SeparadorVotado(muestra);
    const QList<tFila> filas = Partir(muestra, d.separador);
    int columnas = 0;
    for (const tFila &f : filas)
        columnas = qMax(columnas, int(f.campos.size()));

    // With no data record, the layout keeps the separator and encoding but has no columns, and
    // LeerCsv reports the missing columns.
    int primera = PrimeraFilaConDatos(filas);
    if (primera < 0)
        return d;
    // Taken from the first good record, so records with bad dates do not influence the column
    // types.
    const QList<tFila> datos = filas.mid(primera);
    d.formatoFecha = FormatoFechaVotado(datos);
    const tTiposColumnas tipos = TiposDeColumnas(datos, columnas, d.formatoFecha);
    d.decimal = DecimalVotado(tipos.valoresNumericos, QLatin1Char(','));

    // The header is taken as the record just above the data, after counting the bad-date records.
    primera = ConFilasDeFechaMala(filas, primera, tipos);
    d.filasSaltadas = primera;
    if (primera > 0)
        ColumnasPorCabecera(filas[primera - 1].campos, tipos, d);
    ColumnasPorValores(datos, tipos, d);
    // Must run last: the fingerprint depends on `utf8`, `separador` and `filasSaltadas`.
    FijarHuellaCsv(d, contenido);
    return d;
}

QString TextoCsv(const QByteArray &contenido, const tDisposicionCsv &d)
{
    // A UTF-8 byte-order mark overrides a layout that says Cp1252.
    return d.utf8 || TieneMarcaUtf8(contenido) ? TextoDelFichero(contenido) : DesdeCp1252(contenido);
}

void FijarHuellaCsv(tDisposicionCsv &d, const QByteArray &contenido)
{
    // Basta el principio del fichero (hasta un fin de línea): la cabecera y la primera
    // fila de datos.
    QByteArray principio = contenido.left(64 * 1024);
    // Cuts back to the last newline so the final record is not partial. If the whole file fits, or
    // no newline lies past the first byte, nothing is cut.
    if (principio.size() < contenido.size() && principio.lastIndexOf('\n') > 0)
        principio.truncate(principio.lastIndexOf('\n') + 1);
    const QList<tFila> filas = Partir(TextoCsv(principio, d), d.separador);
    d.cabecera.clear();
    d.columnas = 0;
    // Example: with `filasSaltadas` = 1, the header is record 0 and `columnas` counts the fields
    // of record 1. If the skip goes past the records read, the fingerprint stays empty or zero.
    if (d.filasSaltadas > 0 && d.filasSaltadas <= filas.size()) {
        QStringList nombres;
        for (const QString &c : filas[d.filasSaltadas - 1].campos)
            nombres << Normalizar(c);
        d.cabecera = nombres.join(QLatin1Char(';'));
    }
    if (d.filasSaltadas < filas.size())
        d.columnas = int(filas[d.filasSaltadas].campos.size());
}

bool DisposicionCsvVale(const QByteArray &contenido, const tDisposicionCsv &recordada, tDisposicionCsv *ajustada)
{
    tDisposicionCsv r = recordada;
    // Forcing `utf8` on a BOM keeps the fingerprint computation in step with TextoCsv.
    if (TieneMarcaUtf8(contenido))
        r.utf8 = true;
    tDisposicionCsv delFichero = r;
    FijarHuellaCsv(delFichero, contenido);
    bool vale;
    if (!r.cabecera.isEmpty() || r.columnas > 0) {
        // A stored fingerprint must match both the normalized header and the first data record's
        // field count.
        vale = delFichero.cabecera == r.cabecera && delFichero.columnas == r.columnas;
    } else {
        // Recordada sin huella (de una versión anterior): vale si lee el fichero tan bien
        // como la adivinada.
        const tExtracto conRecordada = LeerCsv(contenido, r), conAdivinada = LeerCsv(contenido, AdivinarCsv(contenido));
        // `value(0)` yields an empty account when LeerCsv appended none, for example when the file
        // is too large, so that case fails.
        vale = !conRecordada.cuentas.value(0).movimientos.isEmpty() &&
               conRecordada.errores.size() <= conAdivinada.errores.size();
    }
    // The caller receives the remembered layout with a freshly computed fingerprint.
    if (vale && ajustada)
        *ajustada = delFichero;
    return vale;
}

tDisposicionCsv DisposicionCsvPara(const QByteArray &contenido, const tDisposicionCsv *recordada)
{
    tDisposicionCsv r;
    // The remembered layout is used when it still fits the file. Otherwise a fresh guess is made.
    if (recordada && DisposicionCsvVale(contenido, *recordada, &r))
        return r;
    return AdivinarCsv(contenido);
}

tExtracto LeerCsv(const QByteArray &contenido, const tDisposicionCsv &d, const tControlLectura &control)
{
    tExtracto ex;
    ex.formato = tFormatoExtracto::Csv;
    tCuentaExtracto cuenta;
    if (!TamanoAdmitido(contenido, ex))
        return ex;
    const QString texto = TextoCsv(contenido, d);
    // Without these columns, one empty account is still appended alongside the error.
    if (d.colFecha < 0 || (d.colImporte < 0 && d.colDebe < 0 && d.colHaber < 0)) {
        ex.errores.append({0, QStringLiteral("Faltan las columnas de la fecha o del importe.")});
        ex.cuentas.append(cuenta);
        return ex;
    }
    const QList<tFila> filas = Partir(texto, d.separador);
    // An unset column (-1) or a record shorter than the column yields an empty string, not an
    // error.
    auto campo = [](const tFila &f, int c) { return c >= 0 && c < f.campos.size() ? f.campos[c].trimmed() : QString(); };
    tPasoLectura paso(control, filas.size(), ex);
    for (int i = d.filasSaltadas; i < filas.size(); ++i) {
        // When stopped here, the partial extract is returned without the account.
        if (!paso.Seguir(i))
            return ex;
        const tFila &f = filas[i];
        bool vacia = true;
        for (const QString &s : f.campos)
            vacia &= s.trimmed().isEmpty();
        if (vacia)
            continue;
        tMovimiento m;
        m.linea = f.linea;
        m.fecha = LeerFecha(campo(f, d.colFecha), d.formatoFecha);
        // A record with a bad date is reported with its line and skipped. Reading continues.
        if (!FechaAdmitida(m.fecha)) {
            ex.errores.append({f.linea, QStringLiteral("Fecha no válida «%1».").arg(campo(f, d.colFecha))});
            continue;
        }
        // An unreadable value date is simply dropped and is not reported.
        if (d.colFechaValor >= 0) {
            m.fechaValor = LeerFecha(campo(f, d.colFechaValor), d.formatoFecha);
            if (!FechaAdmitida(m.fechaValor))
                m.fechaValor = QDate();
        }
        bool ok = true;
        if (d.colImporte >= 0) {
            ok = LeerImporte(campo(f, d.colImporte), d.decimal, &m.importe);
        } else {
            Dinero debe, haber;
            const QString td = campo(f, d.colDebe), th = campo(f, d.colHaber);
            if (!td.isEmpty())
                ok &= LeerImporte(td, d.decimal, &debe);
            if (!th.isEmpty())
                ok &= LeerImporte(th, d.decimal, &haber);
            ok &= !(td.isEmpty() && th.isEmpty());
            if (ok) {
                // El debe resta, venga con signo o sin él.
                if (debe > Dinero())
                    debe = -debe;
                m.importe = haber + debe;
            }
        }
        if (!ok) {
            ex.errores.append({f.linea, QStringLiteral("Importe no válido en la línea.")});
            continue;
        }
        // simplified() also flattens line breaks kept inside a quoted concept.
        m.concepto = campo(f, d.colConcepto).simplified();
        m.referencia = campo(f, d.colReferencia);
        // An unreadable balance only leaves `haySaldo` false and is not reported.
        if (d.colSaldo >= 0 && LeerImporte(campo(f, d.colSaldo), d.decimal, &m.saldo))
            m.haySaldo = true;
        cuenta.movimientos.append(m);
    }
    // El saldo final: el del movimiento más reciente (los bancos ordenan en uno u otro sentido).
    const tMovimiento *reciente = nullptr;
    for (const tMovimiento &m : cuenta.movimientos)
        if (m.haySaldo && (!reciente || m.fecha > reciente->fecha))
            reciente = &m;
    if (reciente) {
        // The file order is judged by comparing the first and last dates. Example: 31/03 first and
        // 01/03 last means newest first, so the first movement's balance is taken. With equal
        // dates the last movement is used. If that end movement has no balance, no final balance
        // is set.
        bool primeroEsReciente = !cuenta.movimientos.isEmpty() && cuenta.movimientos.first().fecha > cuenta.movimientos.last().fecha;
        const tMovimiento &ult = primeroEsReciente ? cuenta.movimientos.first() : cuenta.movimientos.last();
        if (ult.haySaldo) {
            cuenta.haySaldoFinal = true;
            cuenta.saldoFinal = ult.saldo;
        }
    }
    // A failed final check also returns without the account.
    if (!paso.Comprobar(filas.size()))
        return ex;
    ex.cuentas.append(cuenta);
    return ex;
}

} // namespace velquin
