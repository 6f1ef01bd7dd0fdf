/*
 * Rebuilds the program's fixed texts from byte tables at run time and derives the title and the
 * text-cipher key from them. Each accessor hands its table and wanted length to the Rehacer
 * template, which adds the table size and calls RehacerTexto; the kept bytes are read as
 * Windows-1252 by DesdeCp1252.
 */
#include "core/comun/TextosFijos.h"

#include "core/comun/Cp1252.h"

namespace velquin {

namespace {
// Shared layout of every table: one filler byte before each group of kGrupo codes, and each kept
// byte lies kDesplazamiento above the code it stands for.
constexpr int kGrupo = 3;
constexpr int kDesplazamiento = 5;

constexpr unsigned char kNombrePrograma[] = {74, 91, 106, 113, 52, 118, 122, 110, 83, 115, 37, 72, 116, 102, 120, 102, 39};
constexpr unsigned char kVersionPrograma[] = {42, 55, 51, 57, 101, 53, 45};
constexpr unsigned char kNombreBasePrograma[] = {79, 91, 106, 113, 107, 118, 122, 110, 40, 115, 72, 102, 97, 120, 102, 60};
constexpr unsigned char kFechaVersion[] = {37, 54, 56, 52, 44, 54, 55, 52, 88, 55, 53, 55, 86, 59, 41};
constexpr unsigned char kClaveTablas[] = {63, 91, 118, 60, 44, 40, 117, 81, 103, 125, 87};
constexpr unsigned char kFijoClave2[] = {40, 47, 91, 106, 105, 113, 118, 122, 48, 110, 115, 72, 61, 102, 120, 102, 113, 55, 80, 40, 113, 38, 107};
constexpr unsigned char kFijoClave1[] = {40, 47, 91, 106, 106, 113, 118, 122, 107, 110, 115, 72, 83, 102, 120, 102, 39, 54, 80, 40, 61, 38, 38};

// N is deduced from the array, so callers give only the wanted length.
template <int N>
QString Rehacer(const unsigned char (&datos)[N], int longitud)
{
    return RehacerTexto(datos, N, longitud);
}
} // namespace

QString RehacerTexto(const unsigned char *datos, int tamanyo, int longitud)
{
    QByteArray r;
    // Stops at the end of the data or once longitud bytes are kept, so a length beyond the table's
    // content yields a shorter text.
    for (int i = 0; i < tamanyo && r.size() < longitud; ++i) {
        // Indices 0, 4, 8 and so on hold filler; every other byte has 5 subtracted, so a stored 70
        // gives 65.
        if (i % (kGrupo + 1) == 0)
            continue; // relleno
        r.append(char(datos[i] - kDesplazamiento));
    }
    return DesdeCp1252(r);
}

QString NombrePrograma() { return Rehacer(kNombrePrograma, 12); }
QString VersionPrograma() { return Rehacer(kVersionPrograma, 4); }
QString NombreBasePrograma() { return Rehacer(kNombreBasePrograma, 11); }
QString FechaVersionTexto() { return Rehacer(kFechaVersion, 10); }
QString ClaveTablasFija() { return Rehacer(kClaveTablas, 7); }

QString TituloPrograma()
{
    return NombrePrograma() + QLatin1Char(' ') + VersionPrograma();
}

QString ClaveCifradoPrograma(const QString &version)
{
    // The version needs at least two characters and a leading digit; major 2 takes the second
    // table, 0 or 1 the first, and any other major gives an empty key.
    if (version.size() < 2 || !version.at(0).isDigit())
        return QString();
    const int mayor = version.at(0).digitValue();
    QString fijo;
    if (mayor == 2)
        fijo = Rehacer(kFijoClave2, 16);
    else if (mayor == 0 || mayor == 1)
        fijo = Rehacer(kFijoClave1, 16);
    else
        return QString();
    // Characters 1 to 14 of the fixed text follow the version's first two characters, 16
    // characters in all when the fixed text is complete.
    return version.left(2) + fijo.mid(1, 14);
}

} // namespace velquin
