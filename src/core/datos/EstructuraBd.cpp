#include "core/datos/EstructuraBd.h"

#include <cerrno>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include "core/comun/Avisos.h"
#include "core/comun/Excepcion.h"
#include "core/opciones/Opciones.h"
#include "core/comun/Reloj.h"
#include "core/comun/UtilSistema.h"
#include "core/bd/Conexion.h"
#include "core/bd/CrearBaseDatos.h"
#include "core/bd/Esquema.h"
#include "core/datos/EstructuraApuntes.h"
#include "core/mantenimiento/Mantenimiento.h"
#include "core/datos/RutinasTablas.h"

namespace velquin {

namespace {

// Carpeta, dentro de la de datos, donde se preparan las tablas rehechas.
const QString kCarpetaTrabajo = QStringLiteral(".actualizando");
// Class name that ClaseIngresosGastos looks for in BdClases and creates when it is missing; its
// short form is written next to it.
const QString kIngresosGastos = QStringLiteral("Ingresos y Gastos");

// Tablas que tienen cambios de una versión a otra.
const QSet<QString> &TablasConCambios()
{
    // Only these tables are rebuilt when their file version is older than the schema; older files
    // of any other table are left as they are by the version passes.
    static const QSet<QString> t = {QStringLiteral("BdApuntes"), QStringLiteral("BdContas"),
                                    QStringLiteral("BdCuentas"), QStringLiteral("BdGrupos"),
                                    QStringLiteral("BdInformes"), QStringLiteral("BdTiposOperacion")};
    return t;
}

// Anota el error en el registro (sin mostrarlo).
void Anotar(const std::exception &e, const QString &mensaje)
{
    // Records the error, writes it to the log and then clears it, so that nothing stays pending on
    // the shared tExcepcion instance.
    tExcepcion &ex = tExcepcion::Instancia();
    ex.AnotarError(e, mensaje);
    ex.AnotarEnRegistro();
    ex.LimpiarError();
}

// Conexión de solo lectura con un fichero suelto (sin comprobar su contenido).
class tFicheroCrudo {
public:
    // sqlite3_open_v2 can hand back a handle even when it fails, so that handle is closed before
    // m_db is nulled and Abierto() reports false.
    explicit tFicheroCrudo(const QString &ruta)
    {
        // Un diario pendiente no se puede deshacer en solo lectura: se leería la
        // versión a medio cambiar.
        RecuperarDiarioPendiente(ruta);
        if (sqlite3_open_v2(QFile::encodeName(ruta).constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close_v2(m_db);
            m_db = nullptr;
        } else {
            RegistrarFuncionesPrograma(m_db);
            // Waits up to 2000 ms on another process's lock before a read fails with busy.
            sqlite3_busy_timeout(m_db, 2000);
        }
    }
    ~tFicheroCrudo()
    {
        if (m_db)
            sqlite3_close_v2(m_db);
    }
    bool Abierto() const { return m_db != nullptr; }
    // Filas de texto de una consulta con un parámetro opcional; false si falla.
    bool Textos(const char *sql, const QString &parametro, QStringList &filas) const
    {
        filas.clear();
        if (!m_db)
            return false;
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) != SQLITE_OK)
            return false;
        const QByteArray p = parametro.toUtf8();
        if (sqlite3_bind_parameter_count(st) > 0)
            sqlite3_bind_text(st, 1, p.constData(), int(p.size()), SQLITE_TRANSIENT);
        int r;
        while ((r = sqlite3_step(st)) == SQLITE_ROW) {
            const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
            filas << (t ? QString::fromUtf8(t) : QString());
        }
        sqlite3_finalize(st);
        return r == SQLITE_DONE;
    }

private:
    sqlite3 *m_db = nullptr;
};

// File path of a table's file inside the given folder; it works for the data folder and for the
// working subfolder alike.
QString RutaTabla(const QString &carpeta, const DefTabla &def)
{
    return QDir(carpeta).filePath(def.Fichero());
}

// Forces the new file's contents to disk before the rename replaces the old file. If open fails,
// the sync is skipped silently.
void SincronizarFichero(const QString &ruta)
{
    const int fd = ::open(QFile::encodeName(ruta).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// IndClase de "Ingresos y Gastos" en BdClases de la carpeta; se crea si falta.
qint64 ClaseIngresosGastos(const QString &carpeta)
{
    // Reads and writes the data folder's BdClases, not the working copy. The oldest row by
    // IdRegistro wins when the name appears more than once. A new row takes IndClase = max + 1
    // (max 7 gives 8) and uses that value for IndClaseAnt too.
    tConexion c(QStringLiteral("EstructuraClases"));
    c.FijarCarpeta(carpeta);
    c.FijarTablas({QStringLiteral("BdClases")});
    tUsoConexion uso(c);
    const QVariant existente = c.ValorUnico(
        QStringLiteral("SELECT IndClase FROM BdClases WHERE Clase = ?1 ORDER BY IdRegistro LIMIT 1"), {kIngresosGastos});
    if (existente.isValid())
        return existente.toLongLong();
    tTransaccion t(c);
    const qint64 ind = Obtener_Valor_Maximo(c, QStringLiteral("BdClases"), QStringLiteral("IndClase")) + 1;
    c.Ejecutar(QStringLiteral("INSERT INTO BdClases (Clase, ClaseAbrev, IndClase, IndClaseAnt) VALUES (?1, ?2, ?3, ?3)"),
               {kIngresosGastos, QStringLiteral("Ingr/Gtos"), ind});
    t.Confirmar();
    return ind;
}

// Expresión que da el valor de un campo de la estructura actual a partir de la
// fila "o" de la tabla guardada en la versión v (con las columnas dadas).
QString ExpresionCampo(const DefTabla &def, const DefCampo &campo, int v, const QHash<QString, QString> &columnas,
                  bool conApuntes)
{
    // Maps a schema field name to the old table's real column name, matched case-insensitively
    // through the upper-case keys, and prefixes the alias o.
    const auto col = [&](const QString &nombre) -> QString {
        return QStringLiteral("o.") + Identificador(columnas.value(nombre.toUpper(), nombre));
    };
    const auto tiene = [&](const QString &nombre) { return columnas.contains(nombre.toUpper()); };
    const QString &t = def.nombre;
    const QString &c = campo.nombre;

    // Old apuntes: a boolean fTipoOperacion (before version 2) becomes 1 or 0, then old type 2
    // maps to 0 and 3 to 1, so a stored 3 ends up as 1. Other values pass through unchanged.
    if (t == QStringLiteral("BdApuntes") && v < 3) {
        if (c == QStringLiteral("pTipoOperacion")) {
            QString base;
            if (v < 2 && tiene(QStringLiteral("fTipoOperacion")))
                base = QStringLiteral("(CASE WHEN %1 THEN 1 ELSE 0 END)").arg(col(QStringLiteral("fTipoOperacion")));
            else
                base = tiene(c) ? col(c) : QStringLiteral("0");
            // Los tipos 2 y 3 de antes son ingreso y gasto.
            return QStringLiteral("(CASE %1 WHEN 2 THEN 0 WHEN 3 THEN 1 ELSE %1 END)").arg(base);
        }
        // ?1 is bound by RehacerTabla to the IndClase that ClaseIngresosGastos returns.
        if (c == QStringLiteral("pClase"))
            return QStringLiteral("?1");
    }
    // ContaAbrev is cut from the first 10 characters of Conta.
    if (t == QStringLiteral("BdContas") && v < 3) {
        if (c == QStringLiteral("ContaAbrev"))
            return QStringLiteral("substr(%1, 1, 10)").arg(col(QStringLiteral("Conta")));
        // Estadísticas de la contabilidad sacadas de sus apuntes.
        if (c == QStringLiteral("NumApuntes"))
            return conApuntes ? QStringLiteral("(SELECT count(*) FROM ap.\"BdApuntes\" a WHERE a.\"pConta\" = %1)")
                                    .arg(col(QStringLiteral("IndConta")))
                              : QStringLiteral("0");
        // With no usable apuntes file, or a ledger that has no entries, the last date falls back
        // to ?2, which is bound to today's date in ISO form.
        if (c == QStringLiteral("UltFecha"))
            return conApuntes ? QStringLiteral("coalesce((SELECT max(a.\"Fecha\") FROM ap.\"BdApuntes\" a WHERE "
                                               "a.\"pConta\" = %1), ?2)")
                                    .arg(col(QStringLiteral("IndConta")))
                              : QStringLiteral("?2");
    }
    if (t == QStringLiteral("BdCuentas") && v < 3) {
        if (c == QStringLiteral("CuentaAbrev"))
            return QStringLiteral("substr(%1, 1, 10)").arg(col(QStringLiteral("Cuenta")));
        // Old accounts carry no opening balance, so every one starts at 0.
        if (c == QStringLiteral("SaldoInicial"))
            return QStringLiteral("0");
    }
    if (t == QStringLiteral("BdGrupos") && v < 3) {
        if (c == QStringLiteral("pClase"))
            return QStringLiteral("?1");
        // Nombres repetidos: "1_" + nombre, "2_" + nombre... en el orden de la tabla.
        if (c == QStringLiteral("Grupo") && tiene(c)) {
            // Window functions over the whole old table: two rows named "Casa" with IdRegistro 4
            // and 9 become "1_Casa" and "2_Casa", while a name that appears once keeps its text.
            // With no IdRegistro column, rowid sets the order.
            const QString g = col(c);
            const QString orden = tiene(QStringLiteral("IdRegistro")) ? col(QStringLiteral("IdRegistro"))
                                                                        : QStringLiteral("o.rowid");
            return QStringLiteral("(CASE WHEN count(*) OVER (PARTITION BY %1) > 1 THEN "
                                  "(row_number() OVER (PARTITION BY %1 ORDER BY %2)) || '_' || %1 ELSE %1 END)")
                .arg(g, orden);
        }
    }
    // The old access key is replaced by an empty string.
    if (t == QStringLiteral("BdInformes") && v < 2 && c == QStringLiteral("ClaveAcceso"))
        return QStringLiteral("''"); // la clave de acceso de antes se quita
    // Default case: copy the column with the same name, or NULL when the old table has no such
    // column.
    return tiene(c) ? col(c) : QStringLiteral("NULL");
}

// Los campos de la clave de una tabla agrupada no admiten nulos: sin cuenta es la
// cuenta 0 ("ninguna") y sin fecha, ''.
QString Expresion(const DefTabla &def, const DefCampo &campo, int v, const QHash<QString, QString> &columnas,
                  bool conApuntes)
{
    // Primary-key fields other than AutoInc ones get ifnull. Date and text fields fall back to ''
    // and the rest to 0, so a NULL account in the old row becomes account 0.
    const QString e = ExpresionCampo(def, campo, v, columnas, conApuntes);
    if (!def.clavePrimaria.contains(campo.nombre) || campo.tipo == TipoCampo::AutoInc)
        return e;
    return QStringLiteral("ifnull(%1, %2)").arg(e, campo.tipo == TipoCampo::Fecha || campo.tipo == TipoCampo::Texto
                                                      ? QStringLiteral("''")
                                                      : QStringLiteral("0"));
}

// Las tablas propias que el fichero viejo (adjunto como "v") guarda junto a la suya
// (el registro de importaciones, las reglas) pasan tal cual al nuevo, con sus índices
// y su contador.
void PasarTablasPropias(tConexion &c)
{
    // Takes the tables in v that main does not already have (names compared without case), using
    // their stored CREATE text. The name and SQL lists are filled before any table is created, so
    // the statement that reads sqlite_master is finished first.
    QStringList nombres, ordenes;
    {
        tSentencia s(c, QStringLiteral("SELECT o.name, o.sql FROM v.sqlite_master AS o WHERE o.type = 'table' AND o.sql "
                                       "IS NOT NULL AND o.name NOT LIKE 'sqlite%' AND NOT EXISTS (SELECT 1 FROM "
                                       "main.sqlite_master AS n WHERE n.name = o.name COLLATE NOCASE) ORDER BY o.name"));
        while (s.Paso()) {
            nombres << s.Texto(0);
            ordenes << s.Texto(1);
        }
    }
    for (int i = 0; i < nombres.size(); ++i) {
        const QString tabla = Identificador(nombres[i]);
        c.Ejecutar(ordenes[i]);
        // SELECT * lines up with the columns because the copy was created from the same CREATE
        // text.
        c.Ejecutar(QStringLiteral("INSERT INTO main.%1 SELECT * FROM v.%1").arg(tabla));
        QStringList indices;
        {
            tSentencia s(c, QStringLiteral("SELECT sql FROM v.sqlite_master WHERE type = 'index' AND sql IS NOT NULL "
                                           "AND tbl_name = ?1"));
            s.EnlazarTexto(1, nombres[i]);
            while (s.Paso())
                indices << s.Texto(0);
        }
        for (const QString &indice : std::as_const(indices))
            c.Ejecutar(indice);
        // Merges the AUTOINCREMENT counter: it raises an existing main row to the larger seq, or
        // inserts v's row when main has none for that table.
        if (ordenes[i].contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive)) {
            c.Ejecutar(QStringLiteral("UPDATE main.sqlite_sequence SET seq = max(seq, ifnull((SELECT seq FROM "
                                      "v.sqlite_sequence WHERE name = ?1), 0)) WHERE name = ?1"),
                       {nombres[i]});
            c.Ejecutar(QStringLiteral("INSERT INTO main.sqlite_sequence (name, seq) SELECT name, seq FROM v.sqlite_sequence "
                                      "WHERE name = ?1 AND NOT EXISTS (SELECT 1 FROM main.sqlite_sequence WHERE name = ?1)"),
                       {nombres[i]});
        }
    }
}

// Rehace el fichero de la tabla con la estructura actual y le pasa los datos
// de la guardada (versión v). El fichero nuevo se prepara aparte y sustituye al
// viejo de una vez: si algo falla, el viejo queda como estaba.
void RehacerTabla(const QString &carpeta, const DefTabla &def, int v)
{
    // The old file must exist. Every write goes to a fresh file in the working folder, and only
    // the final rename touches the real file.
    const QString ruta = RutaTabla(carpeta, def);
    if (!QFileInfo(ruta).isFile())
        throw ErrorVelquin(QStringLiteral("No se encuentra el fichero de datos \"%1\".").arg(ruta));
    // Removes leftovers of an earlier run first. tLimpieza then deletes the working folder on
    // every exit, including when an exception is thrown.
    const QString trabajo = QDir(carpeta).filePath(kCarpetaTrabajo);
    QDir(trabajo).removeRecursively();
    if (!QDir().mkpath(trabajo))
        throw ErrorVelquin(QStringLiteral("No se puede crear la carpeta \"%1\".").arg(trabajo));
    struct tLimpieza {
        QString carpeta;
        ~tLimpieza() { QDir(carpeta).removeRecursively(); }
    } limpieza{trabajo};

    // Only apuntes and groups older than 3 have a pClase to fill, so the class is looked up or
    // created only for those.
    const bool necesitaClase = (def.nombre == QStringLiteral("BdApuntes") || def.nombre == QStringLiteral("BdGrupos")) &&
                               v < 3;
    const qint64 clase = necesitaClase ? ClaseIngresosGastos(carpeta) : 0;

    const QString nueva = RutaTabla(trabajo, def);
    // Creates an empty file with the current structure; the connection below opens it as main.
    CrearFicheroTabla(nueva, def);
    {
        tConexion c(QStringLiteral("Estructura"));
        c.FijarCarpeta(trabajo);
        c.FijarTablas({def.nombre});
        c.FijarComprobacionTablas(false);
        tUsoConexion uso(c);
        // The old file is attached read-side as v, so a single INSERT ... SELECT moves the rows
        // across.
        c.Ejecutar(QStringLiteral("ATTACH DATABASE ?1 AS v"), {ruta});

        QHash<QString, QString> columnas;
        {
            // Builds an upper-case key → real name map of the old table's columns; an empty result
            // means the old file does not hold this table.
            tSentencia s(c, QStringLiteral("SELECT name FROM pragma_table_info(?1, 'v')"), ruta);
            s.EnlazarTexto(1, def.nombre);
            while (s.Paso())
                columnas.insert(s.Texto(0).toUpper(), s.Texto(0));
        }
        if (columnas.isEmpty())
            throw EErrorMotor(CodigoMotor::ErrorLectura,
                              QStringLiteral("El fichero de datos \"%1\" no contiene la tabla %2.").arg(ruta, def.nombre));

        // Los apuntes, para las estadísticas de las contabilidades.
        bool conApuntes = false;
        const QString apuntes = QDir(carpeta).filePath(QStringLiteral("BdApuntes.dat"));
        // Apuntes are attached only for old ledgers. The statistics are used only when both pConta
        // and Fecha exist; any error falls back to zero counts and today's date.
        if (def.nombre == QStringLiteral("BdContas") && v < 3 && QFileInfo(apuntes).isFile()) {
            try {
                c.Ejecutar(QStringLiteral("ATTACH DATABASE ?1 AS ap"), {apuntes});
                conApuntes = c.ValorUnico(QStringLiteral("SELECT count(*) FROM pragma_table_info('BdApuntes', 'ap') "
                                                         "WHERE name IN ('pConta', 'Fecha')"))
                                 .toInt() == 2;
            } catch (const std::exception &) {
                conApuntes = false;
            }
        }

        QStringList destino, origen;
        for (const DefCampo &campo : def.campos) {
            destino << Identificador(campo.nombre);
            origen << Expresion(def, campo, v, columnas, conApuntes);
        }
        // Builds one INSERT ... SELECT over every schema field, with each value taken from the
        // expression Expresion produces for it.
        QString sql = QStringLiteral("INSERT INTO main.%1 (%2) SELECT %3 FROM v.%1 AS o")
                          .arg(Identificador(def.nombre), destino.join(QStringLiteral(", ")),
                               origen.join(QStringLiteral(", ")));
        // Old operation types 2 and 3 are dropped, in step with the apuntes mapping that folds
        // them into 0 and 1. A NULL index is read as -1 and kept.
        if (def.nombre == QStringLiteral("BdTiposOperacion") && v < 2 && columnas.contains(QStringLiteral("INDTIPOOPERACION")))
            sql += QStringLiteral(" WHERE ifnull(o.%1, -1) NOT IN (2, 3)")
                       .arg(Identificador(columnas.value(QStringLiteral("INDTIPOOPERACION"))));
        // Inserting in old IdRegistro order keeps the rows in their previous sequence.
        if (columnas.contains(QStringLiteral("IDREGISTRO")))
            sql += QStringLiteral(" ORDER BY o.%1").arg(Identificador(columnas.value(QStringLiteral("IDREGISTRO"))));

        tTransaccion t(c);
        QVariantList parametros;
        // The bound values must match the placeholders used: ?2 comes only with ?1 (the ledger
        // dates), and ?1 alone is the class id.
        if (sql.contains(QStringLiteral("?2")))
            parametros << clase << Hoy().toString(Qt::ISODate);
        else if (sql.contains(QStringLiteral("?1")))
            parametros << clase;
        c.Ejecutar(sql, parametros);
        // El contador de una tabla agrupada sigue tras el mayor número dado, también
        // los de registros ya borrados.
        if (!def.clavePrimaria.isEmpty() &&
            c.ValorUnico(QStringLiteral("SELECT count(*) FROM v.sqlite_master WHERE name = 'sqlite_sequence'")).toInt() > 0)
            c.Ejecutar(QStringLiteral("UPDATE main.\"AuxContador\" SET \"Ultimo\" = max(\"Ultimo\", ifnull((SELECT seq FROM "
                                      "v.sqlite_sequence WHERE name = ?1), 0)) WHERE \"Tabla\" = ?1"),
                       {def.nombre});
        // Own tables and the version stamp go in the same transaction, so a failure leaves the new
        // file unused and the old one untouched.
        PasarTablasPropias(c);
        c.FijarVersionEstructura(def.nombre, def.version);
        t.Confirmar();
    }
    // fsync, then an atomic rename over the old file, then a sync of the folder so the rename
    // itself is durable.
    SincronizarFichero(nueva);
    if (::rename(QFile::encodeName(nueva).constData(), QFile::encodeName(ruta).constData()) != 0)
        LanzarErrorES(errno, QStringLiteral("No se puede sustituir el fichero de datos"), ruta);
    // El diario que pudiera quedar del fichero viejo ya no le corresponde.
    QFile::remove(ruta + QStringLiteral("-journal"));
    SincronizarCarpeta(carpeta);
}

// Repara la tabla que falló; un fallo de la reparación solo se anota.
void RepararTabla(const QString &carpeta, const DefTabla &def)
{
    // While the repair runs, a filter is installed that logs each error and returns true; the
    // previous filter is put back afterwards, even when the repair throws a std::exception.
    tExcepcion &ex = tExcepcion::Instancia();
    const tExcepcion::Filtro anterior = ex.FiltroActual();
    const QString mensaje = QStringLiteral("Repair Table: ") + def.nombre;
    ex.FijarFiltro([&mensaje](const std::exception &e) {
        Anotar(e, mensaje);
        return true;
    });
    try {
        Reparar_Tablas(carpeta, def.Fichero());
    } catch (const std::exception &e) {
        Anotar(e, mensaje);
    }
    ex.FijarFiltro(anterior);
}

// Paso de una tabla: rehacerla y, si falla, anotarlo y repararla. true si fue bien.
bool PasoTabla(const QString &carpeta, const DefTabla &def, int version)
{
    // The conversion returns false without throwing when there is nothing to convert, and that
    // still counts as success here.
    try {
        // Los apuntes de la estructura anterior se agrupan por cuenta con su propia conversión.
        if (def.nombre == QStringLiteral("BdApuntes") && version == kVersionApuntesAgrupados - 1 &&
            def.version == kVersionApuntesAgrupados)
            ConvertirApuntesAgrupadosPorCuenta(carpeta);
        else
            RehacerTabla(carpeta, def, version);
        return true;
    } catch (const std::exception &e) {
        Anotar(e, QStringLiteral("Error al reestructurar la base de datos %1.").arg(def.nombre));
        RepararTabla(carpeta, def);
        return false;
    }
}

// true cuando el fichero guarda la tabla y sus índices tal como los crea el esquema.
bool FormatoComoElEsquema(const QString &ruta, const DefTabla &def)
{
    // Compares the exact CREATE text from sqlite_master with SqlCrearTabla. The table's own
    // statement is element 0 and index i is element 1 + i; a missing index makes ordenes.value
    // return an empty string, which fails the comparison.
    tFicheroCrudo f(ruta);
    QStringList filas;
    if (!f.Textos("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?1", def.nombre, filas) ||
        filas.size() != 1)
        return true; // sin la tabla: no es cosa del paso de formato
    const QStringList ordenes = SqlCrearTabla(def);
    if (filas.first() != ordenes.first())
        return false;
    for (int i = 0; i < def.indices.size(); ++i) {
        if (!f.Textos("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?1", def.indices[i].nombre, filas))
            return true;
        if (filas.size() != 1 || filas.first() != ordenes.value(1 + i))
            return false;
    }
    return true;
}

} // namespace

// Returns true when there is no journal. Returns false when the journal exists but the data file
// does not, or when the journal is still there after the recovery attempt.
bool RecuperarDiarioPendiente(const QString &ruta)
{
    const QString diario = ruta + QStringLiteral("-journal");
    if (!QFileInfo::exists(diario))
        return true;
    if (!QFileInfo(ruta).isFile())
        return false;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(ruta).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 2000);
        // La primera lectura deshace el diario caliente; uno que no lo está (vacío,
        // de otro que está escribiendo) se deja.
        sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    }
    // Passing a null handle to sqlite3_close_v2 is a no-op, which covers the case where the open
    // fails.
    sqlite3_close_v2(db);
    return !QFileInfo::exists(diario);
}

// Returns -1 for a missing file, a file that is not a database, or a value that cannot be read;
// otherwise it returns user_version, which can be higher than the schema version.
int VersionFicheroTabla(const QString &ruta)
{
    if (!QFileInfo(ruta).isFile())
        return -1;
    tFicheroCrudo f(ruta);
    QStringList filas;
    // Un fichero que no es una base de datos falla al leer su esquema.
    if (!f.Textos("SELECT count(*) FROM sqlite_master", QString(), filas) ||
        !f.Textos("PRAGMA user_version", QString(), filas) || filas.isEmpty())
        return -1;
    bool bien = false;
    const int v = filas.first().toInt(&bien);
    return bien ? v : -1;
}

// Also lists files that are missing, unreadable or newer; callers filter those out with
// VersionFicheroTabla.
QStringList TablasConVersionDistinta(const QString &carpeta)
{
    QStringList r;
    for (const DefTabla &def : EsquemaTablas())
        if (VersionFicheroTabla(RutaTabla(carpeta, def)) != def.version)
            r << def.nombre;
    return r;
}

// Only tables whose version already matches the schema are checked for format; an older file is
// left to the version pass.
QStringList TablasConFormatoDistinto(const QString &carpeta)
{
    QStringList r;
    for (const DefTabla &def : EsquemaTablas()) {
        const QString ruta = RutaTabla(carpeta, def);
        if (VersionFicheroTabla(ruta) == def.version && !FormatoComoElEsquema(ruta, def))
            r << def.nombre;
    }
    return r;
}

// Newer, missing or unreadable files do not count, and neither do older tables that are not in
// TablasConCambios.
bool EstructuraPorActualizar(const QString &carpeta)
{
    if (!TablasConFormatoDistinto(carpeta).isEmpty())
        return true;
    for (const DefTabla &def : EsquemaTablas()) {
        const int v = VersionFicheroTabla(RutaTabla(carpeta, def));
        if (v >= 0 && v < def.version && TablasConCambios().contains(def.nombre))
            return true;
    }
    return false;
}

// Rebuilds at the current version, which rewrites the file with the schema's own CREATE and index
// text. A failed table is repaired by PasoTabla and its name is returned.
QStringList ActualizarFormatoTablas(const QString &carpeta)
{
    QStringList fallidas;
    for (const QString &tabla : TablasConFormatoDistinto(carpeta)) {
        const DefTabla *def = DefinicionTabla(tabla);
        if (!PasoTabla(carpeta, *def, def->version))
            fallidas << tabla;
    }
    return fallidas;
}

// Only BdInformes in the temporary folder is rebuilt, and only when it is older; errors propagate,
// with no repair step.
void ActualizarConfiguracion(const QString &carpetaTemporal)
{
    const DefTabla *def = DefinicionTabla(QStringLiteral("BdInformes"));
    const int v = VersionFicheroTabla(RutaTabla(carpetaTemporal, *def));
    if (v < 0)
        throw EErrorMotor(CodigoMotor::ErrorLectura,
                          QStringLiteral("No se puede leer el fichero \"%1\".").arg(RutaTabla(carpetaTemporal, *def)));
    if (v < def->version)
        RehacerTabla(carpetaTemporal, *def, v);
}

// detalle keeps only the first failure's message, the ErrorVelquin text when there is one. A table
// that failed in the format pass is not tried again in the version pass.
QStringList ActualizarEstructuraExtraida(const QString &carpeta, QString *detalle)
{
    QStringList fallidas;
    const auto paso = [&](const DefTabla &def, int v) {
        try {
            if (def.nombre == QStringLiteral("BdApuntes") && v == kVersionApuntesAgrupados - 1 &&
                def.version == kVersionApuntesAgrupados)
                ConvertirApuntesAgrupadosPorCuenta(carpeta);
            else
                RehacerTabla(carpeta, def, v);
        } catch (const std::exception &e) {
            fallidas << def.nombre;
            if (detalle && detalle->isEmpty()) {
                const auto *ev = dynamic_cast<const ErrorVelquin *>(&e);
                *detalle = ev ? ev->Mensaje() : QString::fromUtf8(e.what());
            }
        }
    };
    for (const QString &tabla : TablasConFormatoDistinto(carpeta))
        paso(*DefinicionTabla(tabla), DefinicionTabla(tabla)->version);
    for (const QString &tabla : TablasConVersionDistinta(carpeta)) {
        const DefTabla *def = DefinicionTabla(tabla);
        const int v = VersionFicheroTabla(RutaTabla(carpeta, *def));
        if (v >= 0 && v < def->version && TablasConCambios().contains(def->nombre) && !fallidas.contains(tabla))
            paso(*def, v);
    }
    QDir(QDir(carpeta).filePath(kCarpetaTrabajo)).removeRecursively();
    return fallidas;
}

// The folder copy goes to CarpetaTemp, and every file is copied back if any table fails.
bool ActualizarEstructura(const QString &carpeta, bool ofrecerCopia, bool mostrarErrores,
                          const tAvisosEstructura &avisos)
{
    // Once the progress window has been opened, terminar runs on every way out, including a return
    // from inside the try block and an exception.
    struct tVentana {
        const tAvisosEstructura &avisos;
        bool abierta = false;
        ~tVentana()
        {
            if (abierta && avisos.terminar)
                avisos.terminar();
        }
    } ventana{avisos};
    // When the folder being updated is CarpetaTemp itself, no backup copy is made and nothing is
    // restored.
    const bool enSitio = QDir::cleanPath(QDir(carpeta).absolutePath()) != QDir::cleanPath(CarpetaTemp());
    try {
        const QStringList formato = TablasConFormatoDistinto(carpeta);
        // Un fichero que falta o no se puede leer no es cosa de la actualización: lo
        // avisa la apertura de los datos, sin que aquí se toque nada.
        QStringList versiones;
        for (const QString &tabla : TablasConVersionDistinta(carpeta))
            if (VersionFicheroTabla(RutaTabla(carpeta, *DefinicionTabla(tabla))) >= 0)
                versiones << tabla;
        // The count also includes older or newer files of tables that no pass rebuilds; each of
        // them still advances the progress by one step.
        const int cuenta = int(formato.size() + versiones.size());
        if (cuenta == 0)
            return true;

        if (ofrecerCopia &&
            PedirConfirmacion(QString(),
                              QStringLiteral("Atención: se va a cambiar la estructura de las bases de datos del "
                                             "programa.\r\rAntes de realizar esta operación es recomendable realizar "
                                             "una copia de seguridad de los datos.\r\r¿Desea guardar sus datos ahora? "
                                             "(muy recomendable)"),
                              false, BotonesSiNo, AvisoConfirmacion) &&
            avisos.hacerCopia)
            avisos.hacerCopia();

        ventana.abierta = true;
        if (avisos.empezar)
            avisos.empezar(cuenta);
        int hecho = 0;
        const auto avanzar = [&] {
            if (avisos.avanzar)
                avisos.avanzar(++hecho);
        };

        // Copia de seguridad de la carpeta, para devolverlo todo si algo falla.
        if (enSitio) {
            // The whole folder (*.*) is copied before any table is touched; if the copy fails,
            // nothing is changed.
            if (!PrepararCarpetaTemp() || !CopiarFicheros(carpeta, QStringLiteral("*.*"), CarpetaTemp()))
                throw ErrorVelquin(
                    QStringLiteral("No se puede hacer la copia de seguridad de los datos en \"%1\".").arg(CarpetaTemp()));
        }

        QStringList fallidas;
        for (const QString &tabla : formato) {
            const DefTabla *def = DefinicionTabla(tabla);
            if (!PasoTabla(carpeta, *def, def->version))
                fallidas << tabla;
            avanzar();
        }
        for (const QString &tabla : versiones) {
            const DefTabla *def = DefinicionTabla(tabla);
            const int v = VersionFicheroTabla(RutaTabla(carpeta, *def));
            // Rebuilds only tables in TablasConCambios whose file is older; newer files pass
            // through untouched.
            if (TablasConCambios().contains(def->nombre) && v < def->version && !PasoTabla(carpeta, *def, v))
                fallidas << tabla;
            avanzar();
        }
        Borrar_Ficheros_Auxiliares(carpeta);
        QDir(QDir(carpeta).filePath(kCarpetaTrabajo)).removeRecursively();
        // Sets the progress to the full count, whatever the individual steps reported.
        if (avisos.avanzar)
            avisos.avanzar(cuenta);

        // When any table fails, the copy back restores every file, including those of tables that
        // were rebuilt correctly. A failed restore is only logged.
        if (!fallidas.isEmpty()) {
            // Se devuelven todos los ficheros, también los de las tablas que fueron bien.
            if (enSitio && !CopiarFicheros(CarpetaTemp(), QStringLiteral("*.*"), carpeta))
                Anotar(ErrorVelquin(QStringLiteral("No se han podido devolver todos los ficheros de \"%1\" a \"%2\".")
                                        .arg(CarpetaTemp(), carpeta)),
                       QStringLiteral("Error al devolver la copia de los datos."));
            if (mostrarErrores)
                MostrarAviso(QString(),
                             QStringLiteral("Se ha producido un error al reestructurar las siguientes bases de "
                                            "datos:\r\r%1\r")
                                 .arg(fallidas.join(QStringLiteral(", "))),
                             AvisoError);
        } else if (avisos.esperar) {
            avisos.esperar();
        }
        if (enSitio)
            EliminarCarpetaTemp();
        return fallidas.isEmpty();
    } catch (const std::exception &e) {
        Anotar(e, QStringLiteral("Error al actualizar la estructura de los datos."));
        return false;
    }
}

} // namespace velquin
