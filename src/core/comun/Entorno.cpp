/*
 * Finds the program folder and the locale from trimmed environment variables. It falls back to the
 * XDG data folder and to the system locale.
 */
#include "core/comun/Entorno.h"

#include <QDir>
#include <QStandardPaths>

namespace velquin {

QString CarpetaPrograma()
{
    QString carpeta = qEnvironmentVariable("VELQUIN_HOME").trimmed();
    if (carpeta.isEmpty()) {
        QString base = qEnvironmentVariable("XDG_DATA_HOME").trimmed();
        if (base.isEmpty())
            base = QDir::homePath() + QStringLiteral("/.local/share");
        carpeta = base + QStringLiteral("/Velquin");
    }
    carpeta = QDir::cleanPath(QDir(carpeta).absolutePath());
    // Stops at one character so that the root "/" is kept.
    while (carpeta.size() > 1 && carpeta.endsWith(QLatin1Char('/')))
        carpeta.chop(1);
    return carpeta;
}

QLocale LocalePrograma()
{
    const QString nombre = qEnvironmentVariable("VELQUIN_LOCALE").trimmed();
    if (!nombre.isEmpty())
        return QLocale(nombre);
    return QLocale::system();
}

} // namespace velquin
