/*
 * Checks and cleans the SQLite files of an extracted backup before it is restored. A reference
 * schema is built once by creating the program's files in a temporary folder. Each backup file's
 * sqlite_master objects are then compared with it by name, type, SQL text, and a signature of
 * columns or index keys. PrepararTablasCopia fixes the order: presence, damage check, a lax
 * cleaning pass, column check, structure update, version and format checks, and a strict cleaning
 * pass. Objects foreign to the program are dropped and reported; structural mismatches stop with a
 * message. EscribirClaveEnVigor stores a given summary in BdInformes.
 */
#include "core/copias/ComprobacionCopia.h"

#include <sqlite3.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>

#include "core/comun/Excepcion.h"
#include "core/bd/Conexion.h"
#include "core/bd/CrearBaseDatos.h"
#include "core/bd/Esquema.h"
#include "core/datos/EstructuraBd.h"
#include "core/mantenimiento/Mantenimiento.h"
#include "core/importar/Importacion.h"

namespace velquin {

namespace {

// Un objeto del esquema de un fichero: tabla, índice, disparador o vista.
struct tObjeto {
    // The sqlite_master type: table, index, trigger or view.
    QString tipo;
    QString nombre;
    // The table the object belongs to (tbl_name); for a table, its own name.
    QString tabla;
    // The creation SQL as stored, which is null for indexes SQLite creates by itself.
    QString sql;
    // One string per column or key, with its fields joined by '|', such as
    // idregistro|INTEGER|0|1|0. An index's list ends with a unique|partial entry.
    QStringList firma; // tablas: sus columnas; índices: sus claves
};

// Conexión directa con un fichero de la copia: sin funciones del esquema que no
// sean inocuas y sin escribir en él nada que no sea una orden nuestra.
class tBase {
public:
    // There is no SQLITE_OPEN_CREATE flag, so a missing file fails instead of being created. On
    // failure SQLite may still return a handle; its message is kept before the handle is closed. A
    // null handle means SQLite could not allocate one.
    explicit tBase(const QString &ruta, bool escribir)
    {
        if (sqlite3_open_v2(QFile::encodeName(ruta).constData(), &m_db,
                            escribir ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            m_error = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("sin memoria");
            sqlite3_close_v2(m_db);
            m_db = nullptr;
            return;
        }
        // After the program's functions are registered, defensive mode stops ordinary SQL from
        // corrupting the file through schema writes. With the schema untrusted, views and triggers
        // in the file may only call functions marked innocuous. Lock waits last up to 2000 ms.
        RegistrarFuncionesPrograma(m_db);
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        sqlite3_busy_timeout(m_db, 2000);
    }
    ~tBase()
    {
        if (m_db)
            sqlite3_close_v2(m_db);
    }
    bool Abierta() const { return m_db != nullptr; }
    QString Error() const { return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : m_error; }

    // Filas de una consulta (columnas como texto); false si falla.
    bool Filas(const QString &sql, const QString &parametro, QList<QStringList> &filas) const
    {
        // Only the first statement of sql runs. The parameter is bound as ?1, and only when the
        // statement has one, so every occurrence in a query uses ?1. NULL columns become null
        // strings. Rows read before an error stay in filas, but the result is false.
        filas.clear();
        sqlite3_stmt *st = nullptr;
        if (!m_db || sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            return false;
        const QByteArray p = parametro.toUtf8();
        if (sqlite3_bind_parameter_count(st) > 0)
            sqlite3_bind_text(st, 1, p.constData(), int(p.size()), SQLITE_TRANSIENT);
        int r;
        while ((r = sqlite3_step(st)) == SQLITE_ROW) {
            QStringList fila;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(st, i));
                fila << (t ? QString::fromUtf8(t) : QString());
            }
            filas << fila;
        }
        sqlite3_finalize(st);
        return r == SQLITE_DONE;
    }
    bool Ejecutar(const QStringList &ordenes)
    {
        // BEGIN IMMEDIATE takes the write lock before any order runs. Any failing order rolls back
        // the whole batch, so the file keeps either all changes or none.
        if (sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
            return false;
        for (const QString &o : ordenes)
            if (sqlite3_exec(m_db, o.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
                // The message is captured before ROLLBACK, which could replace it.
                m_error = Error();
                sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
                return false;
            }
        return sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    QString UltimoError() const { return m_error; }

    // Objetos del esquema con la firma de tablas e índices.
    bool Objetos(QList<tObjeto> &objetos) const
    {
        QList<QStringList> filas;
        // Rows are ordered by rowid, that is, in creation order. Failures of the per-object
        // signature queries are not reported; that object's firma simply comes out shorter.
        if (!Filas(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY rowid"), QString(), filas))
            return false;
        objetos.clear();
        for (const QStringList &f : std::as_const(filas)) {
            tObjeto o{f[0], f[1], f[2], f[3], {}};
            QList<QStringList> firma;
            // For tables, each column gives its lowercased name, uppercased declared type,
            // not-null flag, primary key position and hidden flag, in column order. For indexes,
            // only key columns count, expression columns appear as '(expresión)', and direction
            // and collation are added.
            if (o.tipo == QStringLiteral("table"))
                Filas(QStringLiteral("SELECT lower(name), upper(type), \"notnull\", pk, hidden FROM "
                                     "pragma_table_xinfo(?1) ORDER BY cid"),
                      o.nombre, firma);
            else if (o.tipo == QStringLiteral("index"))
                Filas(QStringLiteral("SELECT lower(ifnull(name, '(expresión)')), \"desc\", upper(coll) FROM "
                                     "pragma_index_xinfo(?1) WHERE key = 1 ORDER BY seqno"),
                      o.nombre, firma);
            for (const QStringList &c : std::as_const(firma))
                o.firma << c.join(QLatin1Char('|'));
            if (o.tipo == QStringLiteral("index")) {
                QList<QStringList> lista;
                Filas(QStringLiteral("SELECT l.\"unique\", l.partial FROM sqlite_master AS m, "
                                     "pragma_index_list(m.tbl_name) AS l WHERE m.name = ?1 AND l.name = ?1"),
                      o.nombre, lista);
                if (!lista.isEmpty())
                    o.firma << lista.first().join(QLatin1Char('|'));
            }
            objetos << o;
        }
        return true;
    }

private:
    sqlite3 *m_db = nullptr;
    QString m_error;
};

// Lo que crea el propio programa en cada fichero, leído de ficheros hechos por él:
// las tablas del esquema con sus índices, recuentos y contadores, las tablas
// propias declaradas con su anfitrión y las que crea la importación.
const QHash<QString, QList<tObjeto>> &ObjetosDelPrograma()
{
    // Built on first use and kept for the rest of the program; if building throws, a later call
    // tries again. The temporary folder and its files are removed when the lambda returns, after
    // all lists have been read.
    static const QHash<QString, QList<tObjeto>> objetos = [] {
        QHash<QString, QList<tObjeto>> r;
        QTemporaryDir carpeta;
        if (!carpeta.isValid())
            throw ErrorVelquin(QStringLiteral("No se puede crear una carpeta temporal para comprobar la copia."));
        for (const DefTabla &def : EsquemaTablas())
            CrearFicheroTabla(carpeta.filePath(def.Fichero()), def);
        // Points a connection at the temporary folder with a single file open.
        const auto conexion = [&](tConexion &c, const QString &tabla) {
            c.FijarCarpeta(carpeta.path());
            c.FijarTablas({tabla});
        };
        {
            tConexion c(QStringLiteral("ReferenciaApuntes"));
            conexion(c, QStringLiteral("BdApuntes"));
            PrepararTablasImportacionApuntes(c);
        }
        {
            tConexion c(QStringLiteral("ReferenciaInformes"));
            conexion(c, QStringLiteral("BdInformes"));
            PrepararTablasImportacion(c);
        }
        // Each custom table is created in its host file only if no object of that name exists
        // there yet, so tables already made by the import preparation above are skipped.
        for (const DefTabla &propia : TablasPropias()) {
            tConexion c(QStringLiteral("ReferenciaPropia"));
            conexion(c, propia.anfitrion);
            tUsoConexion uso(c);
            if (c.ValorUnico(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = ?1"), {propia.nombre})
                    .toLongLong() > 0)
                continue;
            tTransaccion t(c);
            for (const QString &orden : SqlCrearTabla(propia))
                c.Ejecutar(orden);
            t.Confirmar();
        }
        // The keys are file names, so LimpiarFichero can look up the reference for the file it
        // cleans. A file with no entry has no program objects.
        for (const DefTabla &def : EsquemaTablas()) {
            tBase b(carpeta.filePath(def.Fichero()), false);
            QList<tObjeto> lista;
            if (!b.Objetos(lista))
                throw ErrorVelquin(QStringLiteral("No se puede leer la estructura de referencia de %1.").arg(def.Fichero()));
            r.insert(def.Fichero(), lista);
        }
        return r;
    }();
    return objetos;
}

QString Descripcion(const tObjeto &o, const QString &fichero)
{
    // Builds the phrase used in the list of removed objects. Types other than the four known ones
    // read as "el objeto".
    QString clase = QStringLiteral("el objeto");
    if (o.tipo == QStringLiteral("table"))
        clase = QStringLiteral("la tabla");
    else if (o.tipo == QStringLiteral("index"))
        clase = QStringLiteral("el índice");
    else if (o.tipo == QStringLiteral("trigger"))
        clase = QStringLiteral("el disparador");
    else if (o.tipo == QStringLiteral("view"))
        clase = QStringLiteral("la vista");
    return QStringLiteral("%1 \"%2\" de %3").arg(clase, o.nombre, fichero);
}

QString Borrar(const tObjeto &o)
{
    // Anything that is not a table, index or view is dropped as a trigger. IF EXISTS matters
    // because dropping a table also drops its indexes and triggers, which may come later in the
    // same batch.
    const QString clase = o.tipo == QStringLiteral("table")   ? QStringLiteral("TABLE")
                          : o.tipo == QStringLiteral("index") ? QStringLiteral("INDEX")
                          : o.tipo == QStringLiteral("view")  ? QStringLiteral("VIEW")
                                                              : QStringLiteral("TRIGGER");
    return QStringLiteral("DROP %1 IF EXISTS %2").arg(clase, Identificador(o.nombre));
}

// Las columnas de una tabla propia guardada son las primeras del programa: las
// versiones anteriores de esas tablas tenían menos (se añaden al usarlas).
bool ColumnasCompatibles(const QStringList &guardadas, const QStringList &programa)
{
    // The saved columns must be a non-empty prefix of the program's: [a,b] against [a,b,c] passes,
    // while [a,c] or [] fails.
    return !guardadas.isEmpty() && guardadas.size() <= programa.size() && programa.mid(0, guardadas.size()) == guardadas;
}

// Quita del fichero lo que no es del programa. En la primera pasada (antes de poner
// al día la estructura) solo disparadores, vistas y tablas ajenas; en la estricta,
// también índices ajenos, y una tabla del programa con otra estructura es un error.
QString LimpiarFichero(const QString &ruta, const QString &fichero, bool estricta, QStringList *quitados)
{
    // The file is opened for writing, but nothing changes unless something is to be dropped. Names
    // are matched without regard to case, as SQLite matches them.
    tBase b(ruta, true);
    QList<tObjeto> objetos;
    if (!b.Abierta() || !b.Objetos(objetos))
        return QStringLiteral("El fichero %1 de la copia de seguridad no se puede leer:\r%2").arg(fichero, b.Error());
    QHash<QString, const tObjeto *> programa;
    const auto referencia = ObjetosDelPrograma().constFind(fichero);
    if (referencia != ObjetosDelPrograma().constEnd())
        for (const tObjeto &o : *referencia)
            programa.insert(o.nombre.toLower(), &o);
    // The file's base name is the name of its main table, which gets no prefix tolerance in the
    // strict pass.
    const QString principal = QFileInfo(fichero).completeBaseName();

    QStringList borrar, crear;
    const auto quitar = [&](const tObjeto &o, const QString &nota = QString()) {
        borrar << Borrar(o);
        if (quitados)
            *quitados << Descripcion(o, fichero) + nota;
    };
    for (const tObjeto &o : std::as_const(objetos)) {
        const QString nombre = o.nombre.toLower();
        // SQLite internals: sqlite_sequence and automatic indexes (those with no SQL) stay,
        // sqlite_stat tables are dropped, and any other sqlite_ name stops the process.
        if (nombre.startsWith(QStringLiteral("sqlite_"))) {
            if ((o.tipo == QStringLiteral("table") && nombre == QStringLiteral("sqlite_sequence")) ||
                (o.tipo == QStringLiteral("index") && o.sql.isEmpty()))
                continue;
            if (o.tipo == QStringLiteral("table") && nombre.startsWith(QStringLiteral("sqlite_stat"))) {
                quitar(o);
                continue;
            }
            return QStringLiteral("El fichero %1 de la copia de seguridad contiene un objeto interno desconocido "
                                  "(\"%2\").")
                .arg(fichero, o.nombre);
        }
        const tObjeto *p = programa.value(nombre);
        // An unknown name, or a name the reference uses for another type, is dropped. In the lax
        // pass, foreign indexes are kept until the strict pass.
        if (!p || p->tipo != o.tipo) {
            if (o.tipo != QStringLiteral("index") || estricta)
                quitar(o);
            continue;
        }
        // Identical SQL means the object is the program's exactly as it stands.
        if (o.sql == p->sql)
            continue;
        // A trigger or view with different SQL is replaced by the program's version, which is
        // queued in crear to run after all the drops.
        if (o.tipo == QStringLiteral("trigger") || o.tipo == QStringLiteral("view")) {
            quitar(o, QStringLiteral(" (queda el del programa)"));
            crear << p->sql;
        } else if (o.tipo == QStringLiteral("index")) {
            // In the lax pass, indexes with different SQL stay. In the strict pass, an index
            // survives only if its keys, uniqueness, partiality and table match the reference, so
            // a difference in SQL text alone is tolerated.
            if (!estricta || (o.firma == p->firma && o.tabla.compare(p->tabla, Qt::CaseInsensitive) == 0))
                continue;
            quitar(o, QStringLiteral(" (queda el del programa)"));
            crear << p->sql;
        } else if (estricta && (nombre == principal.toLower() || !ColumnasCompatibles(o.firma, p->firma))) {
            // A table whose SQL differs is left alone in the lax pass. In the strict pass it is an
            // error if it is the main table or if its columns are not a prefix of the program's.
            return QStringLiteral("La tabla %1 del fichero %2 de la copia de seguridad no tiene la estructura del "
                                  "programa.")
                .arg(o.nombre, fichero);
        }
    }
    // crear is only filled together with borrar, so an empty borrar means there is nothing to do.
    if (borrar.isEmpty())
        return QString();
    // The drops run before the creations in one transaction, freeing the names for the recreated
    // objects.
    if (!b.Ejecutar(borrar + crear))
        return QStringLiteral("No se puede quitar de la copia de seguridad lo que no es del programa (%1):\r%2")
            .arg(fichero, b.UltimoError());
    return QString();
}

// La tabla principal del fichero es del programa: tiene su IdRegistro y, si dice
// ser de la versión de ahora, todas sus columnas (la puesta al día da valores
// vacíos a las que falten, lo que aquí sería perder datos).
QString ComprobarColumnas(const QString &ruta, const DefTabla &def)
{
    // Opened read-only. An empty result means the table passes.
    tBase b(ruta, false);
    QList<QStringList> filas, version;
    if (!b.Filas(QStringLiteral("SELECT lower(name) FROM pragma_table_info(?1)"), def.nombre, filas) ||
        !b.Filas(QStringLiteral("PRAGMA user_version"), QString(), version) || version.isEmpty())
        return QStringLiteral("El fichero %1 de la copia de seguridad no se puede leer:\r%2").arg(def.Fichero(), b.Error());
    QSet<QString> columnas;
    for (const QStringList &f : std::as_const(filas))
        columnas.insert(f.first());
    // Without IdRegistro, the table is not accepted at any version.
    if (!columnas.contains(QStringLiteral("idregistro")))
        return QStringLiteral("La tabla %1 de la copia de seguridad no es del programa.").arg(def.nombre);
    // At the current version, every declared field must exist. At older versions, missing columns
    // are left for the structure update.
    if (version.first().first().toInt() == def.version)
        for (const DefCampo &c : def.campos)
            if (!columnas.contains(c.nombre.toLower()))
                return QStringLiteral("La tabla %1 de la copia de seguridad no tiene la estructura del programa.")
                    .arg(def.nombre);
    return QString();
}

} // namespace

QString PrepararTablasCopia(const QString &carpeta, QStringList *quitados)
{
    // Removed objects are gathered here and passed to the caller only when every step succeeds.
    QStringList quitadosAqui;
    try {
        // Every file must exist before anything is checked or modified, so an incomplete backup is
        // not written to.
        const QList<DefTabla> &tablas = EsquemaTablas();
        for (const DefTabla &def : tablas)
            if (!QFileInfo(QDir(carpeta).filePath(def.Fichero())).isFile())
                return QStringLiteral("La copia de seguridad no contiene el fichero %1.").arg(def.Fichero());
        for (const DefTabla &def : tablas) {
            // ComprobarFicheroTabla returns non-empty text for a damaged file. Damage is checked
            // before any file is written.
            const QString problema = ComprobarFicheroTabla(QDir(carpeta).filePath(def.Fichero()));
            if (!problema.isEmpty())
                return QStringLiteral("El fichero %1 de la copia de seguridad está dañado:\r%2").arg(def.Fichero(), problema);
        }
        // Lo ajeno se quita antes de rehacer nada: la puesta al día pasa tal cual las tablas propias.
        for (const DefTabla &def : tablas) {
            const QString error = LimpiarFichero(QDir(carpeta).filePath(def.Fichero()), def.Fichero(), false, &quitadosAqui);
            if (!error.isEmpty())
                return error;
        }
        // Runs after the lax pass and before ActualizarEstructuraExtraida, whose changes would
        // hide columns that are missing now.
        for (const DefTabla &def : tablas) {
            const QString error = ComprobarColumnas(QDir(carpeta).filePath(def.Fichero()), def);
            if (!error.isEmpty())
                return error;
        }
        QString detalle;
        const QStringList fallidas = ActualizarEstructuraExtraida(carpeta, &detalle);
        if (!fallidas.isEmpty())
            return QStringLiteral("La estructura de %1 en la copia de seguridad no es la del programa y no se puede "
                                  "poner al día.%2")
                .arg(fallidas.join(QStringLiteral(", ")), detalle.isEmpty() ? QString() : QStringLiteral("\r") + detalle);
        // After the update, every file must be at exactly the program's version. A higher number
        // means a newer program wrote it; any other difference means the update could not bring it
        // up to date.
        for (const DefTabla &def : tablas) {
            const int v = VersionFicheroTabla(QDir(carpeta).filePath(def.Fichero()));
            if (v > def.version)
                return QStringLiteral("La tabla %1 de la copia de seguridad es de una versión más moderna del programa.")
                    .arg(def.nombre);
            if (v != def.version)
                return QStringLiteral("La tabla %1 de la copia de seguridad no tiene la estructura del programa.")
                    .arg(def.nombre);
        }
        const QStringList distintas = TablasConFormatoDistinto(carpeta);
        if (!distintas.isEmpty())
            return QStringLiteral("La tabla %1 de la copia de seguridad no tiene la estructura del programa.")
                .arg(distintas.first());
        // The strict pass compares against the reference only now, once the structure is current.
        for (const DefTabla &def : tablas) {
            const QString error = LimpiarFichero(QDir(carpeta).filePath(def.Fichero()), def.Fichero(), true, &quitadosAqui);
            if (!error.isEmpty())
                return error;
        }
    } catch (const ErrorVelquin &e) {
        // Thrown errors, including those from building the reference schema, become the returned
        // message.
        return e.Mensaje();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    // An object reported by both passes appears only once.
    quitadosAqui.removeDuplicates();
    if (quitados)
        *quitados << quitadosAqui;
    return QString();
}

void EscribirClaveEnVigor(const QString &carpeta, const QString &resumen)
{
    // Writes into the BdInformes file of carpeta within a single transaction.
    tConexion c(QStringLiteral("ClaveEnVigor"));
    c.FijarCarpeta(carpeta);
    c.FijarTablas({QStringLiteral("BdInformes")});
    tUsoConexion uso(c);
    tTransaccion t(c);
    // Only the row with the lowest IdRegistro is touched, and one is inserted when the table has
    // no rows. IS NOT compares with NULL taken into account, so a row already holding resumen is
    // not rewritten, while a NULL value is still updated.
    const QVariant id = c.ValorUnico(QStringLiteral("SELECT IdRegistro FROM BdInformes ORDER BY IdRegistro LIMIT 1"));
    if (id.isValid())
        c.Ejecutar(QStringLiteral("UPDATE BdInformes SET ClaveAcceso = ?1 WHERE IdRegistro = ?2 AND ClaveAcceso IS NOT ?1"),
                   {resumen, id});
    else
        c.Ejecutar(QStringLiteral("INSERT INTO BdInformes (ClaveAcceso) VALUES (?1)"), {resumen});
    t.Confirmar();
}

} // namespace velquin
