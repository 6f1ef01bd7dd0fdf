/*
 * Helpers over tables and connections: the smallest or largest value of a field, a check that a
 * numeric field runs without gaps in a table's current index order, ISO date text for SQL, and
 * removal of auxiliary files from a data folder. Table and field names are looked up in the
 * structure definitions before they go into SQL text, and an unknown name throws ErrorVelquin.
 * Each query runs while a tUsoConexion object for its connection is alive.
 */
#include "core/datos/RutinasTablas.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "core/comun/Excepcion.h"
#include "core/bd/Conexion.h"
#include "core/bd/Tabla.h"

namespace velquin {

namespace {

// Campo y tabla validados contra la estructura (el texto SQL solo lleva nombres conocidos).
QString SqlExtremo(const QString &tabla, const QString &campo, bool maximo)
{
    const DefTabla *def = DefinicionTabla(tabla);
    if (!def)
        throw ErrorVelquin(QStringLiteral("No existe la tabla %1.").arg(tabla));
    const DefCampo *c = def->Campo(campo);
    if (!c)
        throw ErrorVelquin(QStringLiteral("La tabla %1 no tiene el campo \"%2\".").arg(def->nombre, campo));
    // Orden ascendente: los vacíos van primero; el último es el mayor.
    return QStringLiteral("SELECT %1 FROM %2 ORDER BY %1 %3 LIMIT 1")
        .arg(Identificador(c->nombre), Identificador(def->nombre),
             maximo ? QStringLiteral("DESC NULLS LAST") : QStringLiteral("ASC NULLS FIRST"));
}

qint64 Extremo(tConexion &conexion, const QString &tabla, const QString &campo, bool maximo)
{
    // An empty field name gives 0 and runs no query.
    if (campo.isEmpty())
        return 0;
    const QString sql = SqlExtremo(tabla, campo, maximo);
    // Holds the connection only for the length of this one query.
    tUsoConexion uso(conexion);
    return conexion.ValorUnico(sql).toLongLong();
}

} // namespace

qint64 Obtener_Valor_Minimo(tConexion &conexion, const QString &tabla, const QString &campo)
{
    return Extremo(conexion, tabla, campo, false);
}

qint64 Obtener_Valor_Maximo(tConexion &conexion, const QString &tabla, const QString &campo)
{
    return Extremo(conexion, tabla, campo, true);
}

qint64 Obtener_Valor_Minimo(tTabla &tabla, const QString &campo)
{
    return Extremo(tabla.Conexion(), tabla.NombreTabla(), campo, false);
}

qint64 Obtener_Valor_Maximo(tTabla &tabla, const QString &campo)
{
    return Extremo(tabla.Conexion(), tabla.NombreTabla(), campo, true);
}

bool Indices_Desordenados(tTabla &tabla, const QString &campo)
{
    // The field is checked against the table's own definition before its name goes into the SQL.
    const DefCampo *c = tabla.Definicion().Campo(campo);
    if (!c)
        throw ErrorVelquin(QStringLiteral("La tabla %1 no tiene el campo \"%2\".").arg(tabla.NombreTabla(), campo));
    // Un recorrido en el orden del índice actual (y su filtro), en una sola consulta.
    const QString cond = tabla.CondicionSql();
    // The order and the optional WHERE clause come from the table itself, so the walk follows the
    // same rows and the same order as the open table.
    const QString sql = QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4")
                            .arg(Identificador(c->nombre), Identificador(tabla.NombreTabla()),
                                 cond.isEmpty() ? QString() : QStringLiteral(" WHERE ") + cond, tabla.OrdenSql());
    tUsoConexion uso(tabla.Conexion());
    tSentencia s(tabla.Conexion(), sql, tabla.Fichero());
    bool primero = true;
    qint64 anterior = 0;
    while (s.Paso()) {
        const qint64 v = s.Entero(0);
        // Each value must be exactly one more than the previous one: 3, 4, 6 returns true at 6,
        // and 5, 4 returns true as well. No rows or a single row returns false.
        if (!primero && v != anterior + 1)
            return true;
        primero = false;
        anterior = v;
    }
    return false;
}

QString FechaSql(const QDate &fecha)
{
    // Fields are zero-padded, so year 987, month 3, day 5 gives "0987-03-05".
    return QStringLiteral("%1-%2-%3")
        .arg(fecha.year(), 4, 10, QLatin1Char('0'))
        .arg(fecha.month(), 2, 10, QLatin1Char('0'))
        .arg(fecha.day(), 2, 10, QLatin1Char('0'));
}

void Borrar_Ficheros_Auxiliares(const QString &carpeta)
{
    if (carpeta.isEmpty())
        return;
    // Máscaras sin distinguir mayúsculas, como en el sistema original.
    static const QRegularExpression mascara(QStringLiteral("^BD.*\\.(..K|.UP)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QDir dir(carpeta);
    // Hidden files are listed too, so they are also checked against the mask.
    const QStringList nombres = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString &n : nombres) {
        if (!mascara.match(n).hasMatch())
            continue;
        // Nunca un diario de SQLite: hace falta para deshacer una escritura a medias.
        if (n.contains(QStringLiteral("-journal"), Qt::CaseInsensitive) || n.contains(QStringLiteral("-mj")) ||
            n.endsWith(QStringLiteral("-wal"), Qt::CaseInsensitive) ||
            n.endsWith(QStringLiteral("-shm"), Qt::CaseInsensitive))
            continue;
        QFile::remove(dir.filePath(n));
    }
}

} // namespace velquin
