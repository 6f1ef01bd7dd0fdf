/*
 * Checks that a data folder holds a file for each table in TablasDatos and builds the two startup
 * warnings. FicherosDatosQueFaltan does the check, and both ComprobarFicherosDatos and
 * TextoFicherosQueFaltan work from its result.
 */
#include "core/datos/FicherosDatos.h"

#include <QFileInfo>

namespace velquin {

const QStringList &TablasDatos()
{
    // Built once on first call and returned by reference, so every caller sees the same list in
    // the same order.
    static const QStringList tablas{
        QStringLiteral("BdApuntes"),       QStringLiteral("BdContas"),          QStringLiteral("BdCuentas"),
        QStringLiteral("BdClases"),        QStringLiteral("BdGrupos"),          QStringLiteral("BdInformes"),
        QStringLiteral("BdTiposOperacion"), QStringLiteral("BdTiposPeriodicos"), QStringLiteral("BdPeriodicos"),
        QStringLiteral("BdPeriodicosDet"), QStringLiteral("BdTraspasosPer"),    QStringLiteral("BdTraspasosPerDet"),
        QStringLiteral("BdAgenda"),        QStringLiteral("BdGruposAgenda")};
    return tablas;
}

QStringList FicherosDatosQueFaltan(const QString &carpeta)
{
    QStringList faltan;
    for (const QString &t : TablasDatos()) {
        const QFileInfo f(carpeta + QLatin1Char('/') + t + kExtensionTablas);
        // isFile is false for a missing path and also for a directory with the table's name, so
        // both count as missing.
        if (!f.isFile())
            faltan << t;
    }
    return faltan;
}

bool ComprobarFicherosDatos(const QString &carpeta)
{
    return FicherosDatosQueFaltan(carpeta).isEmpty();
}

namespace {
QString SinBarraFinal(QString carpeta)
{
    // Trailing slashes are dropped so the message adds exactly one, and the size check keeps a
    // lone "/" intact.
    while (carpeta.size() > 1 && carpeta.endsWith(QLatin1Char('/')))
        carpeta.chop(1);
    return carpeta;
}
} // namespace

QString TextoFicherosQueFaltan(const QString &carpeta, const QStringList &faltan)
{
    QString lista;
    // Each name gets two leading spaces but no break from the next one; "\r" is the line break
    // used in these texts.
    for (const QString &f : faltan)
        lista += QStringLiteral("  ") + f;
    return QStringLiteral("Error, no se encuentran los siguientes ficheros de datos:\r\rCarpeta de datos: \r\r") +
           SinBarraFinal(carpeta) + QLatin1Char('/') + QStringLiteral("\r\r") + QStringLiteral("Ficheros de datos: ") +
           QStringLiteral("\r\r") + lista;
}

QString TextoCarpetaInutilizable(const QString &carpeta)
{
    return QStringLiteral("No se puede utilizar la carpeta de datos: \r\r") + SinBarraFinal(carpeta) +
           QStringLiteral("\r\r") + QStringLiteral("Se cerrará el programa.");
}

} // namespace velquin
