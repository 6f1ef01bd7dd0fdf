// Lectores de extractos del banco: detección del formato, Norma 43 y QIF.
#include "core/importar/Extracto.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include "core/comun/Cp1252.h"
#include "core/comun/Excepcion.h"

namespace velquin {

namespace {

// Drops only the three bytes of the UTF-8 mark, and only when the content starts with them;
// anything else is returned unchanged.
QByteArray SinMarcaUtf8(const QByteArray &b)
{
    return TieneMarcaUtf8(b) ? b.mid(3) : b;
}

// Megas con un decimal, por arriba ("32", "32,1" para un byte más).
QString Megas(qint64 bytes)
{
    // Rounds up to tenths of a mebibyte. Exactly 32 MiB gives (320·1048576 + 1048575) / 1048576 =
    // 320, shown as "32". One byte more gives 321, shown as "32,1".
    const qint64 decimas = (bytes * 10 + 1024 * 1024 - 1) / (1024 * 1024);
    // The tenth is written with a decimal comma only when it is not zero.
    return decimas % 10 ? QStringLiteral("%1,%2").arg(decimas / 10).arg(decimas % 10) : QString::number(decimas / 10);
}

// Only the file name is shown, followed by a space so it joins the sentence. With an empty path
// the sentence has no name at all.
QString TextoTamanoExcesivo(qint64 bytes, const QString &ruta = QString())
{
    return QStringLiteral("El fichero %1ocupa %2 MB y el máximo que se lee es %3 MB: pida al banco un extracto de "
                          "menos meses.")
        .arg(ruta.isEmpty() ? QString() : QFileInfo(ruta).fileName() + QLatin1Char(' '), Megas(bytes),
             Megas(kTamanoMaximoExtracto));
}

// Líneas del texto sin los finales \r\n.
QStringList Lineas(const QString &texto)
{
    // Drops one trailing empty element, which comes from a final newline. Blank lines in the
    // middle are kept so that list positions still match file line numbers minus one.
    QStringList l = texto.split(QLatin1Char('\n'));
    for (QString &s : l)
        if (s.endsWith(QLatin1Char('\r')))
            s.chop(1);
    if (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    return l;
}

// An empty view is not a number. Only ASCII 0 to 9 count, so signs, spaces and other Unicode
// digits fail.
bool SoloCifras(QStringView s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

bool TieneMarcaUtf8(const QByteArray &contenido)
{
    return contenido.startsWith("\xEF\xBB\xBF");
}

// Decodes as UTF-8 first and keeps that text if there was no error or if the mark was present.
// Otherwise it decodes the same mark-stripped bytes as Windows-1252, so a file without the mark
// and with one bad byte is read entirely as 1252.
QString TextoDelFichero(const QByteArray &contenido, bool *esUtf8)
{
    const QByteArray b = SinMarcaUtf8(contenido);
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString t = dec.decode(b);
    // La marca dice UTF-8 aunque algún byte suelto no lo sea.
    const bool utf8 = TieneMarcaUtf8(contenido) || !dec.hasError();
    if (esUtf8)
        *esUtf8 = utf8;
    return utf8 ? t : DesdeCp1252(b);
}

QByteArray LeerFicheroExtracto(const QString &ruta)
{
    QFile f(ruta);
    // Directories are rejected before the open, with the same message as an unreadable file.
    if (QFileInfo(ruta).isDir() || !f.open(QIODevice::ReadOnly))
        throw ErrorVelquin(QStringLiteral("No se puede leer el fichero %1.").arg(ruta));
    // When the size is known, an oversized file is refused before any byte is read.
    if (!f.isSequential() && f.size() > kTamanoMaximoExtracto)
        throw ErrorVelquin(TextoTamanoExcesivo(f.size(), ruta));
    // Lo que no tiene tamaño (una tubería) se lee hasta pasar del límite, no más.
    const QByteArray contenido = f.read(kTamanoMaximoExtracto + 1);
    // A read failure is reported with the same text as a failed open.
    if (f.error() != QFileDevice::NoError)
        throw ErrorVelquin(QStringLiteral("No se puede leer el fichero %1.").arg(ruta));
    // The read asks for one byte over the limit, so a result longer than the limit proves the
    // source is too big. For a pipe the real size is unknown, so the reported size is that limit
    // plus one.
    if (contenido.size() > kTamanoMaximoExtracto)
        throw ErrorVelquin(TextoTamanoExcesivo(f.isSequential() ? contenido.size() : f.size(), ruta));
    return contenido;
}

bool TamanoAdmitido(const QByteArray &contenido, tExtracto &ex)
{
    if (contenido.size() <= kTamanoMaximoExtracto)
        return true;
    ex.errores.append({0, TextoTamanoExcesivo(contenido.size())});
    return false;
}

bool FechaAdmitida(const QDate &fecha)
{
    return fecha.isValid() && fecha.year() >= 1900 && fecha.year() <= 9999;
}

// Holds references to the control and the extract, so both must outlive this object. In the
// readers they are the caller's argument and the local result.
tPasoLectura::tPasoLectura(const tControlLectura &control, qint64 total, tExtracto &ex)
    : m_control(control), m_total(total), m_ex(ex)
{
}

bool tPasoLectura::Seguir(qint64 hecho)
{
    // Once stopped it stays stopped: every later call returns false without running the callback
    // again.
    if (m_parada)
        return false;
    // The counter starts at zero, so the first real check happens on the 256th call. Calls in
    // between cost one increment.
    if (++m_llamadas % 256 != 0)
        return true;
    return Comprobar(hecho);
}

bool tPasoLectura::Comprobar(qint64 hecho)
{
    if (m_parada)
        return false;
    // The progress callback is asked first. If it refuses, the reading counts as cancelled and the
    // deadline is not looked at.
    if (m_control.avance && !m_control.avance(hecho, m_total)) {
        m_ex.cancelada = true;
        m_parada = true;
    } else if (m_control.plazo.hasExpired()) {
        // The message gives the limit in whole minutes: 300 seconds shows as 5.
        m_ex.errores.append({0, QStringLiteral("La lectura del fichero pasó de %1 minutos y se ha detenido: no se ha "
                                               "leído nada.")
                                    .arg(kSegundosMaximosLectura / 60)});
        m_parada = true;
    }
    // On any stop the accounts already read are discarded, so a stopped reading never offers
    // partial data.
    if (m_parada)
        m_ex.cuentas.clear();
    return !m_parada;
}

// Looks only at the first 4096 bytes after the mark, trimmed. OFX is tested first and in
// uppercase, so its tags match whatever their case.
tFormatoExtracto DetectarFormato(const QByteArray &contenido)
{
    const QByteArray b = SinMarcaUtf8(contenido);
    const QByteArray inicio = b.left(4096).trimmed();
    const QByteArray mayus = inicio.toUpper();
    if (mayus.startsWith("OFXHEADER") || mayus.contains("<OFX>") || (mayus.startsWith("<?XML") && mayus.contains("<OFX")))
        return tFormatoExtracto::Ofx;
    if (inicio.isEmpty())
        return tFormatoExtracto::Desconocido;
    // The first line runs up to the first newline, or is all of the start if there is none.
    const QByteArray primera = inicio.left(inicio.indexOf('\n') < 0 ? inicio.size() : inicio.indexOf('\n')).trimmed();
    if (primera.startsWith('!')) {
        const QByteArray p = primera.toUpper();
        // QIF is recognised only by one of these header keywords on the first line, in any case.
        if (p.startsWith("!TYPE") || p.startsWith("!ACCOUNT") || p.startsWith("!OPTION") || p.startsWith("!CLEAR"))
            return tFormatoExtracto::Qif;
    }
    // Norma 43: registros de 80 posiciones que empiezan por la cabecera de cuenta.
    if (primera.startsWith("11") && primera.size() >= 50 && primera.size() <= 80) {
        bool cifras = true;
        // Positions 2 to 31 hold the bank, office, account and the two dates of a type-11 record;
        // all of them must be digits.
        for (int i = 2; i < 32 && cifras; ++i)
            cifras = primera[i] >= '0' && primera[i] <= '9';
        if (cifras)
            return tFormatoExtracto::Norma43;
    }
    // A NUL byte anywhere in the sampled start marks the content as binary. Any other unrecognised
    // text falls back to CSV.
    bool binario = false;
    for (char c : inicio)
        if (c == 0)
            binario = true;
    return binario ? tFormatoExtracto::Desconocido : tFormatoExtracto::Csv;
}

QString NombreFormato(tFormatoExtracto f)
{
    switch (f) {
    case tFormatoExtracto::Norma43: return QStringLiteral("Norma 43");
    case tFormatoExtracto::Ofx: return QStringLiteral("OFX");
    case tFormatoExtracto::Qif: return QStringLiteral("QIF");
    case tFormatoExtracto::Csv: return QStringLiteral("CSV");
    case tFormatoExtracto::Desconocido: break;
    }
    return QStringLiteral("desconocido");
}

tFormatoExtracto FormatoPorClave(const QString &clave)
{
    // The key is compared trimmed and in lowercase; both "n43" and "norma43" select Norma 43.
    const QString c = clave.trimmed().toLower();
    if (c == QLatin1String("n43") || c == QLatin1String("norma43"))
        return tFormatoExtracto::Norma43;
    if (c == QLatin1String("ofx"))
        return tFormatoExtracto::Ofx;
    if (c == QLatin1String("qif"))
        return tFormatoExtracto::Qif;
    if (c == QLatin1String("csv"))
        return tFormatoExtracto::Csv;
    return tFormatoExtracto::Desconocido;
}

bool LeerImporte(QString t, QChar decimal, Dinero *valor)
{
    t = t.trimmed();
    // Removes the euro sign, ordinary and non-breaking spaces, and "EUR" in any case, wherever
    // they appear in the text.
    t.remove(QChar(0x20AC)).remove(QLatin1Char(' ')).remove(QChar(0x00A0)).remove(QLatin1String("EUR"), Qt::CaseInsensitive);
    bool negativo = false;
    // Parentheses mean negative. A minus sign inside them flips the sign again, so "(5-)" reads as
    // positive.
    if (t.startsWith(QLatin1Char('(')) && t.endsWith(QLatin1Char(')'))) {
        negativo = true;
        t = t.mid(1, t.size() - 2);
    }
    // Only one sign, in front or behind, is taken off. A second leading sign, as in "--5", is left
    // in place and rejected just below.
    if (t.startsWith(QLatin1Char('+')))
        t.remove(0, 1);
    else if (t.startsWith(QLatin1Char('-'))) {
        negativo = !negativo;
        t.remove(0, 1);
    } else if (t.endsWith(QLatin1Char('-'))) {
        negativo = !negativo;
        t.chop(1);
    }
    if (t.isEmpty() || t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+')))
        return false;
    // Thousands use the other mark. With a decimal comma, "1.234,56-" reads as minus 1234.56.
    const QChar miles = decimal == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');
    Dinero v;
    // Any reading by Dinero other than Correcta rejects the whole amount.
    if (Dinero::DesdeTexto(t, decimal, miles, &v) != Dinero::Lectura::Correcta)
        return false;
    *valor = negativo ? -v : v;
    return true;
}

// --- Norma 43 ---------------------------------------------------------------

namespace {

// Conceptos comunes de la norma (posiciones 23-24 del registro 22).
QString ConceptoComun(int codigo)
{
    // Any code not listed, including one that fails to parse and becomes 0, falls back to
    // "Varios".
    switch (codigo) {
    case 1: return QStringLiteral("Talones, reintegros");
    case 2: return QStringLiteral("Abonarés, entregas, ingresos");
    case 3: return QStringLiteral("Domiciliados, recibos, letras, pagos por su cuenta");
    case 4: return QStringLiteral("Giros, transferencias, traspasos, cheques");
    case 5: return QStringLiteral("Amortizaciones de préstamos, créditos");
    case 6: return QStringLiteral("Remesas de efectos");
    case 7: return QStringLiteral("Suscripciones, dividendos pasivos, canjes");
    case 8: return QStringLiteral("Dividendos, cupones, primas de junta, amortizaciones");
    case 9: return QStringLiteral("Operaciones de bolsa, compra y venta de valores");
    case 10: return QStringLiteral("Cheques de gasolina");
    case 11: return QStringLiteral("Cajero automático");
    case 12: return QStringLiteral("Tarjetas de crédito y débito");
    case 13: return QStringLiteral("Operaciones con el extranjero");
    case 14: return QStringLiteral("Devoluciones e impagados");
    case 15: return QStringLiteral("Nóminas, seguros sociales");
    case 16: return QStringLiteral("Timbres, corretaje, póliza");
    case 17: return QStringLiteral("Intereses, comisiones, custodia, gastos e impuestos");
    case 98: return QStringLiteral("Anulaciones, correcciones de asiento");
    default: return QStringLiteral("Varios");
    }
}

bool FechaN43(QStringView s, QDate *f)
{
    // The date is six digits in YYMMDD form. A two-digit year below 80 is placed in the 2000s: 79
    // gives 2079 and 80 gives 1980.
    if (s.size() != 6 || !SoloCifras(s))
        return false;
    const int aa = s.mid(0, 2).toInt(), mm = s.mid(2, 2).toInt(), dd = s.mid(4, 2).toInt();
    const QDate d(aa < 80 ? 2000 + aa : 1900 + aa, mm, dd);
    if (!d.isValid())
        return false;
    *f = d;
    return true;
}

// Importe de 14 cifras (dos decimales) con su clave: 1 debe (resta), 2 haber (suma).
bool ImporteN43(QStringView clave, QStringView cifras, Dinero *v)
{
    // The amount is in cents with two implied decimals, so "00000000012345" with key 2 gives
    // 123.45, and with key 1 gives -123.45. Any other key is rejected.
    if (!SoloCifras(cifras) || (clave != u"1" && clave != u"2"))
        return false;
    const Dinero d = Dinero::DesdeCentimos(cifras.toLongLong());
    *v = clave == u"1" ? -d : d;
    return true;
}

} // namespace

tExtracto LeerNorma43(const QByteArray &contenido, const tControlLectura &control)
{
    tExtracto ex;
    ex.formato = tFormatoExtracto::Norma43;
    if (!TamanoAdmitido(contenido, ex))
        return ex;
    QStringList lineas = Lineas(TextoDelFichero(contenido));
    // Algunos bancos lo dan sin saltos de línea: registros seguidos de 80 posiciones.
    if (lineas.size() == 1 && lineas[0].size() > 80) {
        const QString todo = lineas[0];
        lineas.clear();
        for (int i = 0; i < todo.size(); i += 80)
            lineas << todo.mid(i, 80);
    }
    // `cuenta` points to the last element of ex.cuentas and `ultimo` to the last movement of that
    // account. Every record other than 23 clears `ultimo` before anything is appended, so it never
    // outlives its account's record run.
    tCuentaExtracto *cuenta = nullptr;
    tMovimiento *ultimo = nullptr;
    bool haySaldo = false;
    Dinero saldo;
    QStringList textos23;
    QString referencia2, comun;
    // The concept is the second reference, but only if it contains a letter, followed by the texts
    // of the 23 records. If all of that is blank, the name of the common concept is used instead.
    auto cerrarMovimiento = [&]() {
        if (!ultimo)
            return;
        QStringList partes;
        if (referencia2.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))))
            partes << referencia2;
        partes << textos23;
        QString c = partes.join(QLatin1Char(' ')).simplified();
        ultimo->concepto = c.isEmpty() ? comun : c;
        ultimo = nullptr;
        textos23.clear();
    };
    auto error = [&](int linea, const QString &texto) { ex.errores.append({linea, texto}); };
    // `descartado` remembers that the last type-22 record was rejected. The 23 records that follow
    // it are then skipped without an error of their own.
    bool fin = false, descartado = false;
    tPasoLectura paso(control, lineas.size(), ex);
    for (int i = 0; i < lineas.size(); ++i) {
        if (!paso.Seguir(i))
            return ex;
        const int nl = i + 1;
        QString r = lineas[i];
        // Blank lines are skipped everywhere, even after the 88 record, and are never reported.
        if (r.trimmed().isEmpty())
            continue;
        if (fin) {
            error(nl, QStringLiteral("Registro tras el final del fichero (88)."));
            continue;
        }
        // Each record is padded or cut to exactly 80 characters, so every fixed-position slice
        // below exists.
        r = r.leftJustified(80, QLatin1Char(' '), true);
        const QStringView v(r);
        const QStringView codigo = v.mid(0, 2);
        // Any record other than 23 first closes the pending movement. The rejection flag survives
        // only a new 22, which sets it again itself.
        if (codigo != u"23") {
            cerrarMovimiento();
            if (codigo != u"22")
                descartado = false;
        }
        if (codigo == u"11") {
            QDate f1, f2;
            Dinero inicial;
            // Positions 2 to 19 must be digits. The key at 32 and the balance at 33 to 46 give the
            // opening balance. On failure `cuenta` becomes null, so the 22 records that follow are
            // reported as having no header.
            if (!SoloCifras(v.mid(2, 18)) || !ImporteN43(v.mid(32, 1), v.mid(33, 14), &inicial)) {
                error(nl, QStringLiteral("Cabecera de cuenta (11) no válida."));
                cuenta = nullptr;
                continue;
            }
            tCuentaExtracto c;
            // The name is built as bank, office and account separated by spaces, plus the holder
            // from positions 51 to 76 in parentheses when the holder is not blank.
            c.nombre = v.mid(2, 4).toString() + QLatin1Char(' ') + v.mid(6, 4).toString() + QLatin1Char(' ') +
                       v.mid(10, 10).toString();
            const QString titular = v.mid(51, 26).toString().simplified();
            if (!titular.isEmpty())
                c.nombre += QStringLiteral(" (") + titular + QLatin1Char(')');
            c.haySaldoInicial = true;
            c.saldoInicial = inicial;
            // The period is stored only when both dates are valid; otherwise both stay empty.
            if (FechaN43(v.mid(20, 6), &f1) && FechaN43(v.mid(26, 6), &f2)) {
                c.desde = f1;
                c.hasta = f2;
            }
            ex.cuentas.append(c);
            cuenta = &ex.cuentas.last();
            // The running balance starts from the opening balance and is updated with each
            // accepted movement.
            haySaldo = true;
            saldo = inicial;
        } else if (codigo == u"22") {
            descartado = true; // hasta que se acepte
            if (!cuenta) {
                error(nl, QStringLiteral("Movimiento (22) sin cabecera de cuenta."));
                continue;
            }
            tMovimiento m;
            m.linea = nl;
            // The operation date is at 10 to 15, the value date at 16 to 21, the common concept
            // code at 22 to 23, the sign key at 27 and the amount at 28 to 41.
            if (!FechaN43(v.mid(10, 6), &m.fecha) || !FechaN43(v.mid(16, 6), &m.fechaValor)) {
                error(nl, QStringLiteral("Movimiento (22) con una fecha no válida."));
                continue;
            }
            if (!ImporteN43(v.mid(27, 1), v.mid(28, 14), &m.importe)) {
                error(nl, QStringLiteral("Movimiento (22) con un importe no válido."));
                continue;
            }
            const QString documento = v.mid(42, 10).toString().trimmed();
            const QString ref1 = v.mid(52, 12).toString().trimmed();
            referencia2 = v.mid(64, 16).toString().simplified();
            comun = ConceptoComun(v.mid(22, 2).toInt());
            // A field counts as empty when it is blank or made only of zeros. The reference is
            // "yyyyMMdd/document/ref1" and is set when either field carries something.
            auto vacio = [](const QString &s) { return s.isEmpty() || QString(s).remove(QLatin1Char('0')).isEmpty(); };
            if (!vacio(documento) || !vacio(ref1))
                m.referencia = m.fecha.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('/') + documento +
                               QLatin1Char('/') + ref1;
            if (haySaldo) {
                saldo += m.importe;
                m.haySaldo = true;
                m.saldo = saldo;
            }
            cuenta->movimientos.append(m);
            ultimo = &cuenta->movimientos.last();
            descartado = false;
        } else if (codigo == u"23") {
            // Each 23 record adds two 38-character texts, from positions 4 to 41 and 42 to 79.
            if (!ultimo && descartado)
                continue; // complemento de un movimiento ya rechazado
            if (!ultimo) {
                error(nl, QStringLiteral("Concepto complementario (23) sin su movimiento."));
                continue;
            }
            textos23 << v.mid(4, 38).toString().simplified() << v.mid(42, 38).toString().simplified();
        } else if (codigo == u"24") {
            // Equivalencia de divisas: no cambia el importe en euros.
        } else if (codigo == u"33") {
            // Record 33 holds the debit count at 20 to 24 and its total at 25 to 38, the credit
            // count at 39 to 43 and its total at 44 to 57, and the final balance key and amount at
            // 58 and 59 to 72.
            Dinero final;
            if (!cuenta) {
                error(nl, QStringLiteral("Final de cuenta (33) sin cabecera."));
                continue;
            }
            if (!ImporteN43(v.mid(58, 1), v.mid(59, 14), &final)) {
                error(nl, QStringLiteral("Final de cuenta (33) con un saldo no válido."));
            } else {
                cuenta->haySaldoFinal = true;
                cuenta->saldoFinal = final;
                const QStringView nc = v.mid(20, 5), tc = v.mid(25, 14), na = v.mid(39, 5), ta = v.mid(44, 14);
                if (SoloCifras(nc) && SoloCifras(tc) && SoloCifras(na) && SoloCifras(ta)) {
                    cuenta->hayTotales = true;
                    cuenta->cargos = nc.toInt();
                    cuenta->abonos = na.toInt();
                    cuenta->totalCargos = Dinero::DesdeCentimos(tc.toLongLong());
                    cuenta->totalAbonos = Dinero::DesdeCentimos(ta.toLongLong());
                }
                // The bank's final balance is checked against the opening balance plus all
                // accepted movements. A rejected 22 record therefore also shows up here as a
                // mismatch.
                if (haySaldo && final != saldo)
                    error(nl, QStringLiteral("El saldo final del banco no cuadra con sus movimientos."));
            }
            // Closing the account means any 22 record before the next 11 is reported as having no
            // header.
            cuenta = nullptr;
            haySaldo = false;
        } else if (codigo == u"88") {
            fin = true;
        } else {
            error(nl, QStringLiteral("Registro desconocido «%1».").arg(codigo.toString()));
        }
    }
    // The movement still pending at the end of the loop is closed here, so its 23 texts are not
    // lost.
    cerrarMovimiento();
    // A full check after the loop catches a cancel or timeout that the sampled checks in the loop
    // missed.
    if (!paso.Comprobar(lineas.size()))
        return ex;
    // A missing 88 record is reported only when some account was read, and it is placed on the
    // last line.
    if (!fin && !ex.cuentas.isEmpty())
        ex.errores.append({int(lineas.size()), QStringLiteral("El fichero termina sin el registro final (88): puede estar cortado.")});
    return ex;
}

// --- QIF ---------------------------------------------------------------------

namespace {

// Holds the three numeric parts in written order. The flags record whether the year comes first,
// whether an apostrophe was present and whether parsing worked.
struct tFechaQif {
    int a = 0, b = 0, c = 0;
    bool anioPrimero = false;
    bool apostrofo = false;
    bool valida = false;
};

tFechaQif PartirFechaQif(QString s)
{
    tFechaQif f;
    s = s.trimmed();
    // An apostrophe before a two-digit year is recorded, then treated as a plain separator. Spaces
    // are removed, so "1/ 5'24" splits into 1, 5 and 24.
    f.apostrofo = s.contains(QLatin1Char('\''));
    s.replace(QLatin1Char('\''), QLatin1Char('/')).remove(QLatin1Char(' '));
    const QStringList p = s.split(QRegularExpression(QStringLiteral("[/.\\-]")));
    if (p.size() != 3 || !SoloCifras(p[0]) || !SoloCifras(p[1]) || !SoloCifras(p[2]))
        return f;
    f.a = p[0].toInt();
    f.b = p[1].toInt();
    f.c = p[2].toInt();
    f.anioPrimero = p[0].size() == 4;
    f.valida = true;
    return f;
}

// Years of 100 or more are kept as written. With an apostrophe, two digits are read as the 2000s;
// otherwise 69 gives 2069 and 70 gives 1970.
int Anio(int a, bool apostrofo)
{
    if (a >= 100)
        return a;
    if (apostrofo)
        return 2000 + a;
    return a < 70 ? 2000 + a : 1900 + a;
}

// An unparsed date returns a null QDate, which FechaAdmitida then rejects.
QDate FechaQif(const tFechaQif &f, bool mesPrimero)
{
    if (!f.valida)
        return {};
    if (f.anioPrimero)
        return QDate(f.a, f.b, f.c);
    return mesPrimero ? QDate(Anio(f.c, f.apostrofo), f.a, f.b) : QDate(Anio(f.c, f.apostrofo), f.b, f.a);
}

} // namespace

tExtracto LeerQif(const QByteArray &contenido, const tControlLectura &control)
{
    tExtracto ex;
    ex.formato = tFormatoExtracto::Qif;
    if (!TamanoAdmitido(contenido, ex))
        return ex;
    const QStringList lineas = Lineas(TextoDelFichero(contenido));

    // Primera pasada: orden de las fechas y separador decimal del fichero.
    bool diaPrimero = false, mesPrimero = false, apostrofo = false;
    // The first pass looks at every D, T and U line, even those in sections that are skipped
    // later, so they all vote on date order and decimal mark.
    QStringList importes;
    for (const QString &l : lineas) {
        if (l.startsWith(QLatin1Char('D'))) {
            const tFechaQif f = PartirFechaQif(l.mid(1));
            if (f.valida && !f.anioPrimero) {
                // A first part above 12 can only be a day, and a second part above 12 can only be
                // a day, meaning the month comes first.
                diaPrimero |= f.a > 12;
                mesPrimero |= f.b > 12;
                apostrofo |= f.apostrofo;
            }
        } else if (l.startsWith(QLatin1Char('T')) || l.startsWith(QLatin1Char('U'))) {
            importes << l.mid(1);
        }
    }
    // Day-first is the default. Month-first is used only when no line proves day-first and a line
    // proves month-first or an apostrophe appeared. A file with both "12/25/23" and "25/12/23" is
    // read day-first.
    const bool usarMesPrimero = !diaPrimero && (mesPrimero || apostrofo);
    const QChar decimal = DecimalVotado(importes, QLatin1Char('.'));

    enum class Seccion { Ninguna, Banco, Otra, Cuenta };
    Seccion seccion = Seccion::Ninguna;
    QString nombreCuenta;
    // An account is created only when the first movement after a bank !Type header is accepted, so
    // a section with no valid movements leaves no empty account. It takes the name from the last
    // !Account block.
    bool cuentaNueva = true;
    tMovimiento m;
    bool hayFecha = false, hayImporte = false, abierto = false, errorEnRegistro = false;
    QString beneficiario, memo;
    auto limpiar = [&]() {
        m = tMovimiento();
        hayFecha = hayImporte = abierto = errorEnRegistro = false;
        beneficiario.clear();
        memo.clear();
    };
    // A record with a field error already reported is dropped silently. A record missing its date
    // or amount is reported at the line where it started. The concept is the payee plus the memo,
    // joined with " - ", when the memo differs from the payee ignoring case.
    auto cerrar = [&](int nl) {
        if (!abierto)
            return;
        if (errorEnRegistro) {
        } else if (!hayFecha || !hayImporte) {
            ex.errores.append({m.linea, QStringLiteral("Movimiento sin fecha o sin importe.")});
        } else {
            if (cuentaNueva || ex.cuentas.isEmpty()) {
                tCuentaExtracto c;
                c.nombre = nombreCuenta;
                ex.cuentas.append(c);
                cuentaNueva = false;
            }
            QString c = beneficiario;
            if (!memo.isEmpty() && memo.compare(beneficiario, Qt::CaseInsensitive) != 0)
                c = c.isEmpty() ? memo : c + QStringLiteral(" - ") + memo;
            m.concepto = c.simplified();
            ex.cuentas.last().movimientos.append(m);
        }
        Q_UNUSED(nl);
        limpiar();
    };
    tPasoLectura paso(control, lineas.size(), ex);
    for (int i = 0; i < lineas.size(); ++i) {
        if (!paso.Seguir(i))
            return ex;
        const int nl = i + 1;
        const QString l = lineas[i];
        if (l.trimmed().isEmpty())
            continue;
        // A header line closes any open record first. Header lines other than !Type and !Account,
        // such as !Option, leave the section unchanged.
        if (l.startsWith(QLatin1Char('!'))) {
            cerrar(nl);
            const QString cab = l.trimmed().toLower();
            if (cab.startsWith(QLatin1String("!type:"))) {
                const QString tipo = cab.mid(6).trimmed();
                // Only the bank, cash and card types, and any type starting with "oth", are read.
                // Every other type is skipped up to the next header.
                const bool banco = tipo == QLatin1String("bank") || tipo == QLatin1String("cash") ||
                                   tipo == QLatin1String("ccard") || tipo.startsWith(QLatin1String("oth"));
                seccion = banco ? Seccion::Banco : Seccion::Otra;
                if (banco)
                    cuentaNueva = true;
            } else if (cab == QLatin1String("!account")) {
                seccion = Seccion::Cuenta;
                nombreCuenta.clear();
            }
            continue;
        }
        // Inside an !Account block only the N line, which gives the name, and the ^ line, which
        // ends the block, matter.
        if (seccion == Seccion::Cuenta) {
            if (l.startsWith(QLatin1Char('N')))
                nombreCuenta = l.mid(1).trimmed();
            else if (l.startsWith(QLatin1Char('^')))
                seccion = Seccion::Ninguna;
            continue;
        }
        if (seccion == Seccion::Otra)
            continue;
        // Data that appears before any header is reported once. The section then switches to
        // skipping until the next header.
        if (seccion == Seccion::Ninguna) {
            ex.errores.append({nl, QStringLiteral("Línea fuera de una sección de cuenta bancaria.")});
            seccion = Seccion::Otra;
            continue;
        }
        if (l.startsWith(QLatin1Char('^'))) {
            cerrar(nl);
            continue;
        }
        // A record starts at its first field line, and that line number is kept for its errors.
        if (!abierto) {
            abierto = true;
            m.linea = nl;
        }
        const QChar campo = l.at(0);
        const QString valor = l.mid(1).trimmed();
        if (campo == QLatin1Char('D')) {
            const QDate f = FechaQif(PartirFechaQif(valor), usarMesPrimero);
            if (!FechaAdmitida(f)) {
                ex.errores.append({nl, QStringLiteral("Fecha no válida «%1».").arg(valor)});
                errorEnRegistro = true;
            } else {
                m.fecha = f;
                hayFecha = true;
            }
        } else if (campo == QLatin1Char('T') || campo == QLatin1Char('U')) {
            // Only the first amount that is read correctly is kept. Once a T or U line has been
            // accepted, any later one is ignored.
            if (hayImporte)
                continue;
            if (!LeerImporte(valor, decimal, &m.importe)) {
                ex.errores.append({nl, QStringLiteral("Importe no válido «%1».").arg(valor)});
                errorEnRegistro = true;
            } else {
                hayImporte = true;
            }
        } else if (campo == QLatin1Char('P')) {
            beneficiario = valor;
        } else if (campo == QLatin1Char('M')) {
            memo = valor;
        } else if (campo == QLatin1Char('N')) {
            // The N field becomes the reference only if it contains a digit.
            if (valor.contains(QRegularExpression(QStringLiteral("\\d"))))
                m.referencia = valor;
        }
        // Otros campos (categoría, desgloses, dirección...) no hacen falta.
    }
    // A record left open at the end of the file is still kept. The warning is added only when the
    // record would have been accepted.
    if (abierto) {
        if (!errorEnRegistro && hayFecha && hayImporte)
            ex.errores.append({m.linea, QStringLiteral("El último movimiento no termina con «^»: puede estar cortado.")});
        cerrar(lineas.size());
    }
    // The result is not needed here, because a stop already clears the accounts inside Comprobar.
    paso.Comprobar(lineas.size());
    return ex;
}

// El separador decimal más votado: el último signo seguido de una o dos cifras al final.
QChar DecimalVotado(const QStringList &valores, QChar porOmision)
{
    // The mark must be followed by one or two digits at the end, optionally followed by spaces, a
    // minus and a closing parenthesis. "1.234,5" votes for the comma; "1,234" has three digits
    // after the mark and casts no vote.
    static const QRegularExpression re(QStringLiteral("([.,])\\d{1,2}\\s*-?\\)?$"));
    int puntos = 0, comas = 0;
    for (const QString &v : valores) {
        const auto m = re.match(v.trimmed());
        if (m.hasMatch())
            (m.captured(1) == QLatin1String(",") ? comas : puntos)++;
    }
    // A tie, including the case of no votes at all, returns the given default.
    if (puntos == comas)
        return porOmision;
    return comas > puntos ? QLatin1Char(',') : QLatin1Char('.');
}

// --- Lectura según el formato --------------------------------------------------

tExtracto LeerExtracto(const QByteArray &contenido, tFormatoExtracto formato, const tDisposicionCsv *disposicion,
                       const tControlLectura &control)
{
    // With no format given, the content decides which reader is used.
    if (formato == tFormatoExtracto::Desconocido)
        formato = DetectarFormato(contenido);
    switch (formato) {
    case tFormatoExtracto::Norma43: return LeerNorma43(contenido, control);
    case tFormatoExtracto::Ofx: return LeerOfx(contenido, control);
    case tFormatoExtracto::Qif: return LeerQif(contenido, control);
    case tFormatoExtracto::Csv:
        // For CSV, the given layout is used when there is one; otherwise one is guessed from the
        // same content.
        return LeerCsv(contenido, disposicion ? *disposicion : AdivinarCsv(contenido), control);
    case tFormatoExtracto::Desconocido: break;
    }
    tExtracto ex;
    ex.errores.append({0, QStringLiteral("No se reconoce el formato del fichero.")});
    return ex;
}

} // namespace velquin
