#pragma once
// Textos con las reglas del español: mayúsculas y minúsculas, separación por ";".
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

} // namespace velquin
