/*
 * An argument counts as a backup when it ends in .bck in any case, or is a path with a slash that
 * names an existing file.
 */
#include "core/comun/ArgumentosPrograma.h"

#include <QFileInfo>

namespace velquin {

bool EsArchivoCopiaVentanas(const QString &argumento)
{
    return argumento.endsWith(QLatin1String(".bck"), Qt::CaseInsensitive) ||
           (argumento.contains(QLatin1Char('/')) && QFileInfo(argumento).isFile());
}

} // namespace velquin
