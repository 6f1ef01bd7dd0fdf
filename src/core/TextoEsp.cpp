/*
 * Changes letter case for ASCII letters and for the six accented Spanish letters held in two
 * parallel arrays at matching positions; it also splits text on ';' and counts characters. Every
 * other character, other accented letters included, is copied unchanged.
 */
#include "core/TextoEsp.h"

namespace velquin {

namespace {
constexpr char16_t kMinus[] = u"áéíóúñ";
constexpr char16_t kMayus[] = u"ÁÉÍÓÚÑ";
} // namespace

QString MayusculasEsp(const QString &texto)
{
    QString r = texto;
    for (QChar &c : r) {
        const char16_t u = c.unicode();
        if (u >= u'a' && u <= u'z') {
            // ASCII lower-case and upper-case letters are exactly 32 code points apart.
            c = QChar(char16_t(u - 32));
            continue;
        }
        // Six is the number of letters in each array, so the terminating null is never compared.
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
    return MayusculasEsp(texto.left(1)) + texto.mid(1);
}

void SepararTexto(const QString &texto, QStringList &lista)
{
    lista.clear();
    QString resto = texto;
    // Each pass takes the text up to the next ';' and continues after it; the loop stops once
    // nothing is left, so an empty input leaves the list empty.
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

} // namespace velquin
