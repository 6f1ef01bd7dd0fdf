#pragma once
// Conversión entre Unicode y la página de códigos Windows-1252 (Qt no la trae).
#include <QByteArray>
#include <QString>

namespace velquin {

// Los caracteres sin representación en 1252 se convierten en '?'.
QByteArray ACp1252(const QString &texto);
QString DesdeCp1252(const QByteArray &bytes);
QString DesdeCp1252(const char *bytes, int longitud);

} // namespace velquin
