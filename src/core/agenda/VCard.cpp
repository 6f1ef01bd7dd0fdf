/*
 * Reads and writes contact cards in vCard text. Writing emits one version 3.0 card per contact,
 * escaping each value and folding every line at 75 bytes without splitting a UTF-8 character.
 * Reading first unfolds continuation lines, and the soft breaks of quoted-printable values, into
 * logical lines that remember the file line where they start. Those lines are then grouped between
 * BEGIN:VCARD and END:VCARD, and each group goes to a fresh tLectorTarjeta. A card is accepted or
 * rejected whole, and a rejection carries its reason, card number and starting line.
 */
#include "core/agenda/VCard.h"

#include <QStringDecoder>
#include <QStringList>

namespace velquin {

namespace {

// Line length limit in bytes, not counting CRLF, and including the leading space of a continuation
// line.
constexpr int kMaximoOctetos = 75;

// Renglón lógico (ya desplegado) con la línea del fichero donde empieza.
struct tRenglon {
    QByteArray bytes;
    int linea = 0;
};

// Parte un renglón largo en trozos de 75 octetos sin cortar un carácter UTF-8;
// cada trozo de continuación empieza con un espacio.
void AnadirPlegado(QByteArray &salida, const QString &renglon)
{
    const QByteArray bytes = renglon.toUtf8();
    int inicio = 0;
    int maximo = kMaximoOctetos;
    bool primero = true;
    while (true) {
        int fin = inicio + maximo;
        // A 160-byte line with no multi-byte characters gives 75 bytes, then a space plus 74, then
        // a space plus the last 11.
        if (fin >= bytes.size()) {
            if (!primero)
                salida.append(' ');
            salida.append(bytes.mid(inicio));
            salida.append("\r\n");
            return;
        }
        // Los octetos 10xxxxxx continúan un carácter: se retrocede hasta su comienzo.
        while (fin > inicio && (quint8(bytes[fin]) & 0xC0) == 0x80)
            --fin;
        if (!primero)
            salida.append(' ');
        salida.append(bytes.mid(inicio, fin - inicio));
        salida.append("\r\n");
        inicio = fin;
        primero = false;
        maximo = kMaximoOctetos - 1; // el espacio inicial cuenta
    }
}

QString Normalizar(const QString &s)
{
    QString r = s;
    // CRLF is collapsed first so it becomes one newline rather than two.
    r.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    r.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return r;
}

// Separa por el carácter dado cuando no va escapado (ni entre comillas, si se pide).
QStringList Separar(const QString &s, QChar separador, bool comillas = false)
{
    QStringList partes;
    QString actual;
    bool entreComillas = false;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        // Outside quote-aware mode a backslash stays paired with the next character, so an escaped
        // separator does not split. In quote-aware mode, used for parameter lists, a backslash is
        // an ordinary character.
        if (c == QLatin1Char('\\') && i + 1 < s.size() && !comillas) {
            actual += c;
            actual += s[++i];
            continue;
        }
        if (comillas && c == QLatin1Char('"'))
            entreComillas = !entreComillas;
        if (c == separador && !entreComillas) {
            partes << actual;
            actual.clear();
            continue;
        }
        actual += c;
    }
    partes << actual;
    return partes;
}

// Decodificación quoted-printable (tarjetas 2.1).
QByteArray DecodificarQP(const QByteArray &entrada)
{
    QByteArray r;
    for (int i = 0; i < entrada.size(); ++i) {
        const char c = entrada[i];
        // An '=' followed by two hex digits becomes that byte. An '=' without two valid hex digits
        // after it, including one in the last two positions, is copied as it is.
        if (c == '=' && i + 2 < entrada.size()) {
            bool ok = false;
            const int v = entrada.mid(i + 1, 2).toInt(&ok, 16);
            if (ok) {
                r.append(char(v));
                i += 2;
                continue;
            }
        }
        r.append(c);
    }
    return r;
}

// Nombre visible de los campos para los motivos de rechazo, con su largo máximo.
struct tLimite {
    // Pointer to member, so one table can check any of the listed fields through c.*campo.
    QString tContactoVCard::*campo;
    const char *titulo;
    int largo;
};

// Maximum lengths for imported fields; notes and group have no limit here.
const tLimite kLimites[] = {
    {&tContactoVCard::nombre, "Nombre", 50},       {&tContactoVCard::direccion, "Dirección", 50},
    {&tContactoVCard::codPostal, "Cód. Postal", 15}, {&tContactoVCard::localidad, "Localidad", 30},
    {&tContactoVCard::provincia, "Provincia", 30}, {&tContactoVCard::pais, "País", 30},
    {&tContactoVCard::tfno1, "Teléfono 1", 20},    {&tContactoVCard::tfno2, "Teléfono 2", 20},
    {&tContactoVCard::movil, "Móvil", 20},         {&tContactoVCard::fax, "Fax", 20},
    {&tContactoVCard::email, "Email", 50},         {&tContactoVCard::web, "Web", 50},
};

// Lectura de una tarjeta (los renglones entre BEGIN y END). Devuelve el motivo del rechazo o vacío.
class tLectorTarjeta {
public:
    // Processes the card's logical lines in order: decodes each as UTF-8, splits it into name,
    // parameters and value, and fills c. The first malformed line ends the card with its reason.
    // After the lines, the name built from N replaces a missing FN, surplus phones are appended to
    // the notes, and field lengths are checked.
    QString Leer(const QList<tRenglon> &renglones, tContactoVCard &c)
    {
        QStringList otrosTelefonos;
        QString nombreN;
        for (const tRenglon &r : renglones) {
            // A fresh decoder per line, so an error is reported with the number of the line that
            // caused it.
            QStringDecoder utf8(QStringDecoder::Utf8);
            QString linea = utf8(r.bytes);
            if (utf8.hasError())
                return QStringLiteral("la línea %1 no está escrita en UTF-8").arg(r.linea);
            if (linea.trimmed().isEmpty())
                continue;
            // nombre;parámetros:valor (los dos puntos entre comillas no cuentan)
            int dosPuntos = -1;
            bool comillas = false;
            for (int i = 0; i < linea.size(); ++i) {
                if (linea[i] == QLatin1Char('"'))
                    comillas = !comillas;
                else if (linea[i] == QLatin1Char(':') && !comillas) {
                    dosPuntos = i;
                    break;
                }
            }
            // 0 means the line starts with ':' and has no property name; -1 means it has no
            // unquoted colon.
            if (dosPuntos <= 0)
                return QStringLiteral("la línea %1 no tiene la forma NOMBRE:valor").arg(r.linea);
            QStringList cabecera = Separar(linea.left(dosPuntos), QLatin1Char(';'), true);
            QString nombre = cabecera.takeFirst().trimmed().toUpper();
            // A group prefix is dropped, so "item1.TEL" is handled as TEL.
            if (const int punto = nombre.lastIndexOf(QLatin1Char('.')); punto >= 0)
                nombre = nombre.mid(punto + 1); // "item1.TEL"
            QStringList tipos;
            bool qp = false;
            for (const QString &p : std::as_const(cabecera)) {
                const int igual = p.indexOf(QLatin1Char('='));
                const QString clave = (igual < 0 ? QString() : p.left(igual)).trimmed().toUpper();
                const QString valor = (igual < 0 ? p : p.mid(igual + 1)).trimmed().toUpper();
                // Bare parameters follow version 2.1: QUOTED-PRINTABLE on its own sets the
                // encoding, and other bare words such as CELL count as types, as do the
                // comma-separated values of TYPE=.
                if (clave == QLatin1String("ENCODING") || (clave.isEmpty() && valor == QLatin1String("QUOTED-PRINTABLE")))
                    qp = valor == QLatin1String("QUOTED-PRINTABLE");
                else if (clave.isEmpty() || clave == QLatin1String("TYPE"))
                    for (QString t : valor.split(QLatin1Char(',')))
                        tipos << t.remove(QLatin1Char('"')).trimmed();
            }
            QString valor = linea.mid(dosPuntos + 1);
            if (qp) {
                QStringDecoder dec(QStringDecoder::Utf8);
                // Quoted-printable works on bytes, so the value is turned back into UTF-8 bytes,
                // decoded, and the result decoded as UTF-8 again.
                valor = dec(DecodificarQP(valor.toUtf8()));
                if (dec.hasError())
                    return QStringLiteral("la línea %1 no está escrita en UTF-8").arg(r.linea);
            }
            if (nombre == QLatin1String("VERSION")) {
                const QString v = valor.trimmed();
                // A card with no VERSION line at all is still accepted.
                if (v != QLatin1String("2.1") && v != QLatin1String("3.0") && v != QLatin1String("4.0"))
                    return QStringLiteral("la versión %1 no se admite").arg(v);
            } else if (nombre == QLatin1String("FN")) {
                c.nombre = DesescaparVCard(valor).trimmed();
            } else if (nombre == QLatin1String("N")) {
                // apellidos;nombre;otros;prefijo;sufijo
                const QStringList p = Separar(valor, QLatin1Char(';'));
                QStringList partes;
                // Builds the name as prefix, given name, additional names, family name and suffix,
                // skipping empty parts: "Family;Given;;Dr.;" gives "Dr. Given Family".
                for (int i : {3, 1, 2, 0, 4}) {
                    const QString t = DesescaparVCard(p.value(i)).trimmed();
                    if (!t.isEmpty())
                        partes << t;
                }
                nombreN = partes.join(QLatin1Char(' '));
            } else if (nombre == QLatin1String("ADR")) {
                // Only the first ADR line is used; this flag is why each card needs a new reader.
                if (m_conDireccion)
                    continue;
                m_conDireccion = true;
                // apartado;extendida;calle;localidad;región;código postal;país
                const QStringList p = Separar(valor, QLatin1Char(';'));
                QStringList calle;
                // Street, extended address and PO box are joined with ", " in that order.
                for (int i : {2, 1, 0}) {
                    const QString t = DesescaparVCard(p.value(i)).trimmed();
                    if (!t.isEmpty())
                        calle << t;
                }
                c.direccion = calle.join(QStringLiteral(", "));
                c.localidad = DesescaparVCard(p.value(3)).trimmed();
                c.provincia = DesescaparVCard(p.value(4)).trimmed();
                c.codPostal = DesescaparVCard(p.value(5)).trimmed();
                c.pais = DesescaparVCard(p.value(6)).trimmed();
            } else if (nombre == QLatin1String("TEL")) {
                const QString t = DesescaparVCard(valor).trimmed();
                QString *destino = nullptr;
                // Routing order is FAX, then CELL, then WORK into the second phone if it is free,
                // otherwise the first free one of tfno1 and tfno2. Three untyped TEL lines fill
                // tfno1 and tfno2 and send the third to the notes.
                if (tipos.contains(QLatin1String("FAX")))
                    destino = &c.fax;
                else if (tipos.contains(QLatin1String("CELL")))
                    destino = &c.movil;
                else if (tipos.contains(QLatin1String("WORK")) && c.tfno2.isEmpty())
                    destino = &c.tfno2;
                else
                    destino = c.tfno1.isEmpty() ? &c.tfno1 : &c.tfno2;
                if (!destino->isEmpty())
                    otrosTelefonos << t; // no cabe: va a las notas
                else
                    *destino = t;
            } else if (nombre == QLatin1String("EMAIL")) {
                if (c.email.isEmpty())
                    c.email = DesescaparVCard(valor).trimmed();
            } else if (nombre == QLatin1String("URL")) {
                // URL values are not unescaped, in line with the writer, which does not escape
                // them.
                if (c.web.isEmpty())
                    c.web = valor.trimmed();
            } else if (nombre == QLatin1String("NOTE")) {
                const QString n = DesescaparVCard(valor);
                // Several NOTE lines are joined with newlines.
                c.notas = c.notas.isEmpty() ? n : c.notas + QLatin1Char('\n') + n;
            } else if (nombre == QLatin1String("CATEGORIES")) {
                if (c.grupo.isEmpty())
                    c.grupo = DesescaparVCard(Separar(valor, QLatin1Char(',')).value(0)).trimmed();
            }
        }
        // FN wins over N; the name built from N is used only when FN is missing or blank.
        if (c.nombre.isEmpty())
            c.nombre = nombreN;
        if (c.nombre.isEmpty())
            return QStringLiteral("la tarjeta no tiene nombre (ni FN ni N)");
        // Each surplus phone adds one "Teléfono: " line after the notes, so it is not subject to
        // the phone length limits.
        for (const QString &t : std::as_const(otrosTelefonos))
            c.notas += (c.notas.isEmpty() ? QString() : QStringLiteral("\n")) + QStringLiteral("Teléfono: ") + t;
        // Checked last, after the N fallback, so a long name built from N is rejected too.
        for (const tLimite &l : kLimites)
            if ((c.*l.campo).size() > l.largo)
                return QStringLiteral("el campo «%1» pasa de %2 caracteres").arg(QString::fromUtf8(l.titulo)).arg(l.largo);
        return QString();
    }

private:
    bool m_conDireccion = false;
};

bool EsLinea(const QByteArray &bytes, const char *texto)
{
    // Surrounding whitespace and letter case are both ignored, so " begin:vcard " matches.
    return bytes.trimmed().compare(texto, Qt::CaseInsensitive) == 0;
}

} // namespace

QString EscaparVCard(const QString &valor)
{
    QString r;
    r.reserve(valor.size());
    // Line ends are normalised to '\n' first, so CR, LF and CRLF all become the single escape
    // "\n".
    for (const QChar c : Normalizar(valor)) {
        switch (c.unicode()) {
        case '\\': r += QStringLiteral("\\\\"); break;
        case ',': r += QStringLiteral("\\,"); break;
        case ';': r += QStringLiteral("\\;"); break;
        case '\n': r += QStringLiteral("\\n"); break;
        default: r += c;
        }
    }
    return r;
}

QString DesescaparVCard(const QString &valor)
{
    QString r;
    r.reserve(valor.size());
    for (int i = 0; i < valor.size(); ++i) {
        const QChar c = valor[i];
        // A backslash in the very last position is kept literally.
        if (c != QLatin1Char('\\') || i + 1 == valor.size()) {
            r += c;
            continue;
        }
        const QChar s = valor[++i];
        if (s == QLatin1Char('n') || s == QLatin1Char('N'))
            r += QLatin1Char('\n');
        else if (s == QLatin1Char('\\') || s == QLatin1Char(',') || s == QLatin1Char(';') || s == QLatin1Char(':'))
            r += s;
        else {
            // An unknown escape keeps both characters, so "\t" stays a backslash followed by t.
            r += c;
            r += s;
        }
    }
    return r;
}

QByteArray EscribirVCard(const QList<tContactoVCard> &contactos)
{
    QByteArray salida;
    for (const tContactoVCard &c : contactos) {
        auto renglon = [&](const QString &texto) { AnadirPlegado(salida, texto); };
        auto siHay = [&](const QString &cabecera, const QString &valor) {
            if (!valor.trimmed().isEmpty())
                renglon(cabecera + QLatin1Char(':') + EscaparVCard(valor));
        };
        renglon(QStringLiteral("BEGIN:VCARD"));
        renglon(QStringLiteral("VERSION:3.0"));
        // The whole name goes into the family-name slot of N and FN repeats it; the reader prefers
        // FN, so the name comes back unchanged.
        renglon(QStringLiteral("N:") + EscaparVCard(c.nombre) + QStringLiteral(";;;;"));
        renglon(QStringLiteral("FN:") + EscaparVCard(c.nombre));
        // ADR is written only when some address part has non-blank text. PO box and extended
        // address are left empty, so the reader puts direccion back as the street.
        if (!QString(c.direccion + c.codPostal + c.localidad + c.provincia + c.pais).trimmed().isEmpty())
            renglon(QStringLiteral("ADR;TYPE=HOME:;;") + EscaparVCard(c.direccion) + QLatin1Char(';') +
                    EscaparVCard(c.localidad) + QLatin1Char(';') + EscaparVCard(c.provincia) + QLatin1Char(';') +
                    EscaparVCard(c.codPostal) + QLatin1Char(';') + EscaparVCard(c.pais));
        siHay(QStringLiteral("TEL;TYPE=HOME,VOICE"), c.tfno1);
        siHay(QStringLiteral("TEL;TYPE=WORK,VOICE"), c.tfno2);
        siHay(QStringLiteral("TEL;TYPE=CELL"), c.movil);
        siHay(QStringLiteral("TEL;TYPE=FAX"), c.fax);
        siHay(QStringLiteral("EMAIL;TYPE=INTERNET"), c.email);
        // URL is written without escaping, because the reader takes it literally.
        if (!c.web.trimmed().isEmpty())
            renglon(QStringLiteral("URL:") + c.web.trimmed());
        siHay(QStringLiteral("NOTE"), c.notas);
        siHay(QStringLiteral("CATEGORIES"), c.grupo);
        renglon(QStringLiteral("END:VCARD"));
    }
    return salida;
}

tLecturaVCard LeerVCard(const QByteArray &texto)
{
    // 1. Líneas del fichero y renglones desplegados (una línea que empieza con
    //    espacio o tabulador continúa la anterior; en quoted-printable, un "=" final).
    QList<tRenglon> renglones;
    // Splitting on LF and then dropping a trailing CR accepts both LF and CRLF files.
    const QList<QByteArray> lineas = texto.split('\n');
    bool continuaQP = false;
    for (int i = 0; i < lineas.size(); ++i) {
        QByteArray l = lineas[i];
        if (l.endsWith('\r'))
            l.chop(1);
        // A UTF-8 byte-order mark at the start of the file is skipped.
        if (i == 0 && l.startsWith("\xEF\xBB\xBF"))
            l.remove(0, 3);
        // After a quoted-printable line ending in '=', the '=' is removed and the next line is
        // appended whole, even if it begins with a space.
        if (!renglones.isEmpty() && continuaQP) {
            renglones.last().bytes.chop(1);
            renglones.last().bytes.append(l);
        } else if (!renglones.isEmpty() && (l.startsWith(' ') || l.startsWith('\t'))) {
            renglones.last().bytes.append(l.mid(1));
        } else {
            renglones.append({l, i + 1});
        }
        const QByteArray &actual = renglones.last().bytes;
        const int dosPuntos = actual.indexOf(':');
        // Recomputed on the logical line built so far, so a chain of lines ending in '=' keeps
        // joining.
        continuaQP = dosPuntos > 0 && actual.left(dosPuntos).toUpper().contains("QUOTED-PRINTABLE") &&
                     actual.endsWith('=');
    }

    // 2. Tarjetas entre BEGIN:VCARD y END:VCARD.
    tLecturaVCard r;
    int numero = 0;
    bool dentro = false;
    int inicio = 0;
    QList<tRenglon> tarjeta;
    auto rechazar = [&](const QString &motivo, const QString &nombre = QString()) {
        r.rechazadas.append({numero, inicio, nombre, motivo});
    };
    for (const tRenglon &ren : std::as_const(renglones)) {
        if (EsLinea(ren.bytes, "BEGIN:VCARD")) {
            // A BEGIN inside an open card rejects that open card, reported with its own number and
            // first line, and then starts a new one.
            if (dentro)
                rechazar(QStringLiteral("la tarjeta no termina con END:VCARD"));
            dentro = true;
            ++numero;
            inicio = ren.linea;
            tarjeta.clear();
            continue;
        }
        if (!dentro)
            continue; // fuera de una tarjeta: se pasa por alto
        if (EsLinea(ren.bytes, "END:VCARD")) {
            dentro = false;
            tContactoVCard c;
            // A fresh reader per card resets the first-address flag.
            tLectorTarjeta lector;
            const QString motivo = lector.Leer(tarjeta, c);
            if (motivo.isEmpty())
                r.contactos.append(c);
            else
                rechazar(motivo, c.nombre);
            continue;
        }
        tarjeta.append(ren);
    }
    // A card still open at the end of the text is rejected.
    if (dentro)
        rechazar(QStringLiteral("la tarjeta no termina con END:VCARD"));
    return r;
}

} // namespace velquin
