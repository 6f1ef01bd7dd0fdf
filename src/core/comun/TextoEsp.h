#pragma once
// Textos con las reglas del español: mayúsculas y minúsculas, orden y
// comparación sin acentos ni mayúsculas, separación por ";".
#include <QString>
#include <QStringList>

namespace velquin {

// a–z y á é í ó ú ñ pasan a mayúsculas; el resto queda igual (ü, à no cambian).
QString MayusculasEsp(const QString &texto);
// Á É Í Ó Ú Ñ y A–Z pasan a minúsculas; el resto queda igual.
QString MinusculasEsp(const QString &texto);
// Primer carácter por MayusculasEsp; el resto igual.
QString PrimeraMayuscula(const QString &texto);
// Vacía la lista y añade los trozos separados por ";" ("a;;b" da tres, "a;b;" dos).
void SepararTexto(const QString &texto, QStringList &lista);
int ContarCaracter(const QString &texto, QChar caracter);

// Peso de un carácter en el orden español, en tres niveles: la letra (sin acento
// ni mayúscula; la ñ es una letra propia, tras la n), el acento y la mayúscula.
struct tPesoEsp {
    quint32 primario = 0;
    quint8 acento = 0;
    quint8 mayuscula = 0;
};
tPesoEsp PesoEsp(char32_t c);

// El texto con cada letra en su forma base del orden español: minúscula y sin
// acento ("Natación" da "natacion"), la ñ sigue siendo ñ; lo demás no cambia.
// Dos textos con la misma clave solo difieren en mayúsculas o acentos.
QString ClaveBaseEsp(const QString &texto);
// true cuando los dos textos solo difieren en mayúsculas o acentos (o son iguales).
bool MismasLetrasEsp(const QString &a, const QString &b);

} // namespace velquin
