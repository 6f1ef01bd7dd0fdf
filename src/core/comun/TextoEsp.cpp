/*
 * Changes case and builds comparison keys for Spanish text without using the locale. Case changes
 * touch only ASCII letters and the six letters in the paired tables kMinus and kMayus. PesoEsp
 * weights each code point as four times its base letter, with ñ two above n, plus accent and
 * capital flags. ClaveBaseEsp turns those weights back into characters, and MismasLetrasEsp
 * compares the resulting keys.
 */
#include "core/comun/TextoEsp.h"

namespace velquin {

namespace {
// Index i in one table is the case partner of index i in the other; the loops read only the first
// six entries, never the terminating zero.
constexpr char16_t kMinus[] = u"áéíóúñ";
constexpr char16_t kMayus[] = u"ÁÉÍÓÚÑ";
} // namespace

QString MayusculasEsp(const QString &texto)
{
    QString r = texto;
    for (QChar &c : r) {
        const char16_t u = c.unicode();
        // ASCII letters are exactly 32 above their capitals, so 'a' (97) becomes 'A' (65); the
        // continue skips the table search.
        if (u >= u'a' && u <= u'z') {
            c = QChar(char16_t(u - 32));
            continue;
        }
        for (int i = 0; i < 6; ++i)
            if (kMinus[i] == u)
                c = QChar(kMayus[i]);
    }
    return r;
}

QString MinusculasEsp(const QString &texto)
{
    QString r = texto;
    for (QChar &c : r) {
        const char16_t u = c.unicode();
        if (u >= u'A' && u <= u'Z') {
            c = QChar(char16_t(u + 32));
            continue;
        }
        for (int i = 0; i < 6; ++i)
            if (kMayus[i] == u)
                c = QChar(kMinus[i]);
    }
    return r;
}

QString PrimeraMayuscula(const QString &texto)
{
    if (texto.isEmpty())
        return texto;
    // Only the first UTF-16 unit is converted.
    return MayusculasEsp(texto.left(1)) + texto.mid(1);
}

void SepararTexto(const QString &texto, QStringList &lista)
{
    lista.clear();
    QString resto = texto;
    // A trailing ';' empties resto, so no final empty piece is added; the input ";" alone gives
    // one empty piece and an empty input leaves the list empty.
    while (!resto.isEmpty()) {
        const int pos = resto.indexOf(QLatin1Char(';'));
        if (pos < 0) {
            lista.append(resto);
            break;
        }
        lista.append(resto.left(pos));
        resto = resto.mid(pos + 1);
    }
}

int ContarCaracter(const QString &texto, QChar caracter)
{
    return int(texto.count(caracter));
}

tPesoEsp PesoEsp(char32_t c)
{
    tPesoEsp p;
    auto letra = [&](char base, bool acento, bool mayus) {
        p.primario = quint32(base) * 4;
        p.acento = acento;
        p.mayuscula = mayus;
    };
    if (c >= U'a' && c <= U'z')
        letra(char(c), false, false);
    else if (c >= U'A' && c <= U'Z')
        letra(char(c - U'A' + U'a'), false, true);
    else if (c >= 0xC0 && c <= 0xFF) {
        // Latin-1 capitals sit in 0xC0–0xDF with their lowercase forms 0x20 higher, so m is the
        // capital code tested below: é (0xE9) gives m 0xC9, base 'e', accent set, capital clear.
        const bool mayus = c < 0xE0;
        const char32_t m = mayus ? c : c - 0x20;
        if (m >= 0xC0 && m <= 0xC5)
            letra('a', true, mayus);
        else if (m == 0xC7)
            letra('c', true, mayus);
        else if (m >= 0xC8 && m <= 0xCB)
            letra('e', true, mayus);
        else if (m >= 0xCC && m <= 0xCF)
            letra('i', true, mayus);
        else if (m == 0xD1) {
            // ñ weighs 'n'*4+2 = 442, between n (440) and o (444), and has no accent flag; every
            // other branch gives a multiple of 4.
            p.primario = quint32('n') * 4 + 2;
            p.mayuscula = mayus;
        } else if (m >= 0xD2 && m <= 0xD6)
            letra('o', true, mayus);
        else if (m >= 0xD9 && m <= 0xDC)
            letra('u', true, mayus);
        else
            p.primario = quint32(c) * 4;
    } else
        p.primario = quint32(c) * 4;
    return p;
}

QString ClaveBaseEsp(const QString &texto)
{
    QString r = texto;
    for (QChar &c : r) {
        const quint32 primario = PesoEsp(c.unicode()).primario;
        // Remainder 2 can only be ñ or Ñ and maps to ñ; any other weight divided by 4 gives the
        // base letter or the character itself, so 'É' (404) becomes 'e' and the length never
        // changes.
        c = primario % 4 == 2 ? QChar(u'ñ') : QChar(char16_t(primario / 4));
    }
    return r;
}

bool MismasLetrasEsp(const QString &a, const QString &b)
{
    return a.size() == b.size() && ClaveBaseEsp(a) == ClaveBaseEsp(b);
}

} // namespace velquin
