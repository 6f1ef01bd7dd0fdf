/*
 * Maintains the data files: renumbers catalogue identifiers to follow their index order, and
 * compacts or repairs SQLite files. Renumbering runs in three steps inside one transaction: rows
 * get new identifiers with the old one kept in a second column, referencing columns are rewritten
 * through that old value, then the second column is brought level with the new identifier. Repair
 * checks each file with integrity_check and rebuilds damaged ones in a work folder by copying
 * readable rows over a separate read-only connection. It then swaps the files and recalculates
 * balances when entries or accounts were rebuilt. tSqlite gives these file operations a raw SQLite
 * connection outside tConexion.
 */
#include "core/mantenimiento/Mantenimiento.h"

#include <sqlite3.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include "core/comun/Avisos.h"
#include "core/comun/Excepcion.h"
#include "core/comun/Reloj.h"
#include "core/comun/UtilSistema.h"
#include "core/bd/Conexion.h"
#include "core/bd/CrearBaseDatos.h"
#include "core/bd/ErroresBd.h"
#include "core/bd/Esquema.h"
#include "core/bd/Tabla.h"
#include "core/datos/ModuloDatos.h"
#include "core/datos/ModuloDatos2.h"
#include "core/datos/RutinasTablas.h"
#include "core/historial/Historial.h"

namespace velquin {

namespace {

QString Id(const QString &nombre)
{
    // Table and column names are placed into SQL text through Identificador.
    return Identificador(nombre);
}

void Avanzar(const ProgresoMantenimiento &progreso, int valor, int maximo)
{
    // An empty progress callback is skipped, so callers may pass none.
    if (progreso)
        progreso(valor, maximo);
}

qint64 ContarFilas(tConexion &c, const QString &tabla)
{
    return c.ValorUnico(QStringLiteral("SELECT count(*) FROM %1").arg(Id(tabla))).toLongLong();
}

// Una tabla propia que aún no se ha creado no tiene referencias que reescribir.
bool Existe(tConexion &c, const tReferencia &r)
{
    // Only references marked as own tables are looked up; the others are assumed to exist.
    return !r.propia ||
           c.ValorUnico(QStringLiteral("SELECT count(*) FROM main.sqlite_master WHERE type = 'table' AND name = ?1"),
                        {r.tabla})
                   .toLongLong() > 0;
}

// Paso 1: nuevos identificadores consecutivos en el orden del índice; el anterior queda en A.
void RenumerarCatalogo(tTabla &catalogo, const QString &ident, const QString &anterior, int &avance, int maximo,
                       const ProgresoMantenimiento &progreso)
{
    tConexion &c = catalogo.Conexion();
    const int n = catalogo.RecordCount();
    // An empty catalogue has nothing to renumber.
    if (n == 0)
        return;
    const QString tabla = catalogo.NombreTabla();
    const qint64 menor = Obtener_Valor_Minimo(c, tabla, ident);
    const qint64 mayor = Obtener_Valor_Maximo(c, tabla, ident);
    // Ningún valor nuevo coincide con uno viejo.
    const qint64 inicio = n < menor ? 1 : mayor + 1;
    std::vector<qint64> ids;
    ids.reserve(size_t(n));
    // All ids are read in index order before any update, so changing identifiers cannot disturb
    // the walk.
    for (int fila = 0; fila < n; ++fila)
        ids.push_back(catalogo.IdEnFila(fila));
    // In one UPDATE every right-hand side reads the row's old values, so the old identifier lands
    // in the previous-identifier column while the new one is set.
    tSentencia s(c, QStringLiteral("UPDATE %1 SET %2 = %3, %3 = ?1 WHERE IdRegistro = ?2 AND %3 <> ?1")
                        .arg(Id(tabla), Id(anterior), Id(ident)));
    for (int k = 0; k < n; ++k) {
        s.Reiniciar();
        s.EnlazarEntero(1, inicio + k);
        s.EnlazarEntero(2, ids[size_t(k)]);
        s.Ejecutar();
        Avanzar(progreso, ++avance, maximo);
    }
}

// Paso 2: cada referencia pasa al identificador nuevo de la fila que tenía el viejo (0 si no hay).
void ReescribirReferencias(tConexion &c, const QString &catalogo, const QString &ident, const QString &anterior,
                           const tReferencia &r, int &avance, int maximo, const ProgresoMantenimiento &progreso)
{
    // Must run after step 1 and before step 3: rows are matched through the previous-identifier
    // column, which holds the old ids only in between.
    if (!Existe(c, r))
        return;
    // A reference with no matching old id becomes 0; LIMIT 1 keeps the subquery single-valued.
    const QString nuevo = QStringLiteral("COALESCE((SELECT k.%1 FROM %2 AS k WHERE k.%3 = %4.%5 LIMIT 1), 0)")
                              .arg(Id(ident), Id(catalogo), Id(anterior), Id(r.tabla), Id(r.campo));
    // Rows that already hold the right value are not written; the NULL test makes NULL references
    // get rewritten too.
    c.Ejecutar(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %2 IS NULL OR %2 <> %3")
                   .arg(Id(r.tabla), Id(r.campo), nuevo));
    // Progress advances by all rows of the referencing table, matching how the maximum was
    // counted.
    avance += int(ContarFilas(c, r.tabla));
    Avanzar(progreso, avance, maximo);
}

// Paso 3: el identificador anterior vuelve a ser el actual.
void CerrarRenumeracion(tConexion &c, const QString &catalogo, const QString &ident, const QString &anterior,
                        int &avance, int maximo, const ProgresoMantenimiento &progreso)
{
    // After this both identifier columns agree again, leaving the catalogue ready for the next
    // renumbering.
    c.Ejecutar(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %2 IS NULL OR %2 <> %3")
                   .arg(Id(catalogo), Id(anterior), Id(ident)));
    avance += int(ContarFilas(c, catalogo));
    Avanzar(progreso, avance, maximo);
}

void Notificar(tConexion &c, const QString &catalogo, const QList<tReferencia> &referencias)
{
    // The catalogue is announced with no field list, each reference with its own field.
    c.NotificarCambio(catalogo, {}, true);
    for (const tReferencia &r : referencias)
        c.NotificarCambio(r.tabla, {r.campo}, true);
}

} // namespace

const QList<tCatalogo> &CatalogosReordenables()
{
    // Each entry gives table, index, identifier column, previous-identifier column and its
    // references; a reference ending in true is an own table that may not exist, and the final
    // true places the catalogue on the agenda connection.
    static const QList<tCatalogo> catalogos{
        {QStringLiteral("BdContas"), QStringLiteral("IndContas"), QStringLiteral("IndConta"),
         QStringLiteral("IndContaAnt"),
         {{QStringLiteral("BdApuntes"), QStringLiteral("pConta")},
          {QStringLiteral("BdPeriodicos"), QStringLiteral("pConta")},
          {QStringLiteral("BdTraspasosPer"), QStringLiteral("pConta")},
          {QStringLiteral("AuxImportaciones"), QStringLiteral("pConta"), true}}},
        {QStringLiteral("BdCuentas"), QStringLiteral("IndCuentas"), QStringLiteral("IndCuenta"),
         QStringLiteral("IndCuentaAnt"),
         {{QStringLiteral("BdApuntes"), QStringLiteral("pCuenta")},
          {QStringLiteral("BdPeriodicos"), QStringLiteral("pCuenta")},
          {QStringLiteral("BdTraspasosPer"), QStringLiteral("pCuentaEnv")},
          {QStringLiteral("BdTraspasosPer"), QStringLiteral("pCuentaRec")}}},
        {QStringLiteral("BdClases"), QStringLiteral("IndClases"), QStringLiteral("IndClase"),
         QStringLiteral("IndClaseAnt"),
         {{QStringLiteral("BdGrupos"), QStringLiteral("pClase")},
          {QStringLiteral("BdApuntes"), QStringLiteral("pClase")},
          {QStringLiteral("BdPeriodicos"), QStringLiteral("pClase")}}},
        {QStringLiteral("BdGrupos"), QStringLiteral("IndGrupos"), QStringLiteral("IndGrupo"),
         QStringLiteral("IndGrupoAnt"),
         {{QStringLiteral("BdApuntes"), QStringLiteral("pGrupo")},
          {QStringLiteral("BdPeriodicos"), QStringLiteral("pGrupo")}}},
        {QStringLiteral("BdGruposAgenda"), QStringLiteral("IndGrupo"), QStringLiteral("IndGrupo"),
         QStringLiteral("IndGrupoAnt"),
         {{QStringLiteral("BdAgenda"), QStringLiteral("pGrupo")}},
         true},
    };
    return catalogos;
}

bool CatalogoDesordenado(tConexion &conexion, const tCatalogo &catalogo)
{
    tUsoConexion uso(conexion);
    // The table is opened sorted by the catalogue's index and handed to Indices_Desordenados with
    // the identifier column.
    tTabla t(conexion, catalogo.tabla, QStringLiteral("Comprobacion") + catalogo.tabla);
    t.FijarIndice(catalogo.indice);
    t.Abrir();
    return Indices_Desordenados(t, catalogo.identificador);
}

bool Renumerar_Tabla(tTabla &catalogo, const QString &identificador, const QString &anterior, bool paso1,
                     bool paso2, bool paso3, const QString &tablaReferencia, const QString &campoReferencia,
                     const ProgresoMantenimiento &progreso)
{
    tConexion &c = catalogo.Conexion();
    // The open state is remembered so it is restored on both success and failure.
    const bool estabaAbierta = catalogo.Activa();
    try {
        tUsoConexion uso(c);
        if (!estabaAbierta)
            catalogo.Abrir();
        const int n = catalogo.RecordCount();
        // Example: 100 reference rows and 10 catalogue rows give 120, that is 10 ticks in step 1,
        // 100 in step 2 and 10 in step 3.
        const int maximo = int(ContarFilas(c, tablaReferencia)) + 2 * n;
        int avance = 0;
        Avanzar(progreso, 0, maximo);
        // The chosen steps share one transaction confirmed only after all of them ran.
        tTransaccion t(c);
        if (paso1)
            RenumerarCatalogo(catalogo, identificador, anterior, avance, maximo, progreso);
        if (paso2)
            ReescribirReferencias(c, catalogo.NombreTabla(), identificador, anterior,
                                  {tablaReferencia, campoReferencia}, avance, maximo, progreso);
        if (paso3)
            CerrarRenumeracion(c, catalogo.NombreTabla(), identificador, anterior, avance, maximo, progreso);
        t.Confirmar();
        // Change notices go out only after the commit.
        Notificar(c, catalogo.NombreTabla(), {{tablaReferencia, campoReferencia}});
        if (!estabaAbierta)
            catalogo.Cerrar();
        Avanzar(progreso, maximo, maximo);
        return true;
    } catch (const std::exception &e) {
        if (!estabaAbierta && catalogo.Activa())
            catalogo.Cerrar();
        ReportarError(e, QStringLiteral("Error al reindexar tabla auxiliar"));
        return false;
    }
}

bool ReordenarCatalogo(tConexion &conexion, const tCatalogo &cat, const ProgresoMantenimiento &progreso)
{
    try {
        tUsoConexion uso(conexion);
        tTabla t(conexion, cat.tabla, QStringLiteral("Renumerar") + cat.tabla);
        t.FijarIndice(cat.indice);
        t.Abrir();
        // Only referencing tables that exist add to the total, matching what ReescribirReferencias
        // skips.
        int maximo = 2 * t.RecordCount();
        for (const tReferencia &r : cat.referencias)
            if (Existe(conexion, r))
                maximo += int(ContarFilas(conexion, r.tabla));
        int avance = 0;
        Avanzar(progreso, 0, maximo);
        // Todo el catálogo en una transacción: una referencia a medio reescribir
        // apuntaría a otra fila del catálogo.
        // La reordenación no es una acción del usuario: no se anota fila a fila; las imágenes
        // del historial pasan a los números nuevos y lo anterior se sigue pudiendo deshacer.
        tSinHistorial sinHistorial(conexion);
        tTransaccion tr(conexion);
        RenumerarCatalogo(t, cat.identificador, cat.anterior, avance, maximo, progreso);
        QList<tReferenciaHistorial> enHistorial;
        for (const tReferencia &r : cat.referencias) {
            ReescribirReferencias(conexion, cat.tabla, cat.identificador, cat.anterior, r, avance, maximo, progreso);
            enHistorial.append({r.tabla, r.campo});
        }
        // Runs while the previous-identifier column still holds the old ids, the only moment the
        // old-to-new mapping is in the table.
        RenumerarEnHistorial(conexion, cat.tabla, cat.identificador, cat.anterior, enHistorial);
        CerrarRenumeracion(conexion, cat.tabla, cat.identificador, cat.anterior, avance, maximo, progreso);
        tr.Confirmar();
        t.Cerrar();
        Notificar(conexion, cat.tabla, cat.referencias);
        Avanzar(progreso, maximo, maximo);
        return true;
    } catch (const std::exception &e) {
        ReportarError(e, QStringLiteral("Error al reindexar tabla auxiliar"));
        return false;
    }
}

// ---------------------------------------------------------------------------
// Compactación y reparación de ficheros.

namespace {

// Raw SQLite connection for whole files: closes its handle on destruction, keeps the path for
// error messages, registers the program's SQL functions and waits up to 2000 ms on locks held by
// others.
struct tSqlite {
    sqlite3 *db = nullptr;
    ~tSqlite()
    {
        if (db)
            sqlite3_close_v2(db);
    }
    bool Abrir(const QString &ruta, int modo)
    {
        this->ruta = ruta;
        // SQLite usually returns a handle even when opening fails; it stays in db so Error reports
        // the cause and the destructor closes it.
        if (sqlite3_open_v2(QFile::encodeName(ruta).constData(), &db, modo, nullptr) != SQLITE_OK)
            return false;
        RegistrarFuncionesPrograma(db);
        sqlite3_busy_timeout(db, 2000);
        return true;
    }
    // A null handle after opening means SQLite could not allocate one, hence the out-of-memory
    // text.
    QString Error() const { return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("sin memoria"); }
    int Codigo() const { return db ? sqlite3_extended_errcode(db) : SQLITE_NOMEM; }
    // Lanza el error traducido del último fallo de esta conexión.
    [[noreturn]] void Lanzar(OperacionBd operacion) const { LanzarErrorSqlite(Codigo(), Error(), ruta, operacion); }
    QString ruta;
    // Ejecuta una orden; devuelve el código de SQLite.
    int Ejecutar(const QString &sql) const
    {
        return sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    }
};

// Marco común: ficheros que coinciden con la máscara, sin extensión.
bool ListarTablas(const QString &carpeta, const QString &mascara, QStringList &tablas)
{
    const QString patron = UnirRuta(carpeta, mascara);
    QStringList rutas;
    ListarFicheros(patron, rutas);
    tablas.clear();
    // Only regular files count; with none, an error is shown and false is returned before any
    // progress.
    for (const QString &r : rutas)
        if (QFileInfo(r).isFile())
            tablas << r;
    if (tablas.isEmpty()) {
        MostrarAviso(QString(), QStringLiteral("No existen ficheros asociados con la máscara\r\"%1\"").arg(patron),
                     AvisoError);
        return false;
    }
    return true;
}

QString NombreTablaDe(const QString &ruta)
{
    // completeBaseName drops only the last extension, e.g. "BdApuntes.dat" gives "BdApuntes".
    return QFileInfo(ruta).completeBaseName();
}

// Nombre de tabla como texto SQL entre comillas simples (las del nombre, dobladas).
QString Literal(const QString &nombre)
{
    // Example: O'Hara becomes 'O''Hara'.
    return QLatin1Char('\'') + QString(nombre).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// Contador de una tabla autoincremental: nunca por debajo de `mayor`. sqlite_sequence no
// tiene clave; una fila repetida para la misma tabla no se usaría.
void FijarSecuencia(const tSqlite &db, const QString &tabla, qint64 mayor)
{
    const QString nombre = Literal(tabla);
    // max keeps the counter from going down; the insert runs only when no row for the table was
    // updated.
    db.Ejecutar(QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, %2) WHERE name = %1").arg(nombre).arg(mayor));
    if (sqlite3_changes(db.db) == 0)
        db.Ejecutar(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (%1, %2)").arg(nombre).arg(mayor));
}

// Filas de una consulta, como textos (las que se puedan leer).
QList<QStringList> LeerFilasTexto(const tSqlite &c, const QString &sql, int columnas)
{
    QList<QStringList> filas;
    sqlite3_stmt *st = nullptr;
    // A failed prepare yields an empty list; sqlite3_finalize accepts a null statement.
    if (sqlite3_prepare_v2(c.db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList f;
            for (int i = 0; i < columnas; ++i)
                f << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i)));
            filas << f;
        }
    sqlite3_finalize(st);
    return filas;
}

// Las tablas propias del fichero dañado (las que no crea la estructura de su tabla: el
// registro de importaciones junto a los apuntes, las reglas junto a los informes) se
// crean en el rehecho con su definición y reciben las filas que se puedan leer, con sus
// índices y su contador. Dentro de la transacción del rehecho.
void CopiarTablasPropias(const tSqlite &lector, const tSqlite &db, const DefTabla &def, tFicheroReparado &r)
{
    QSet<QString> existentes;
    for (const QStringList &f : LeerFilasTexto(db, QStringLiteral("SELECT name FROM sqlite_master"), 1))
        existentes.insert(f[0].toLower());
    const QList<QStringList> tablas = LeerFilasTexto(
        lector,
        QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' AND sql IS NOT NULL AND name NOT LIKE "
                       "'sqlite%' ORDER BY name"),
        2);
    for (const QStringList &t : tablas) {
        const QString &nombre = t[0];
        // Tables the rebuilt file already has, and the main table, are not copied again.
        if (existentes.contains(nombre.toLower()) || nombre.compare(def.nombre, Qt::CaseInsensitive) == 0)
            continue;
        // Each table is created from its original CREATE statement.
        if (db.Ejecutar(t[1]) != SQLITE_OK)
            db.Lanzar(OperacionBd::Escritura);
        const QString tabla = Id(nombre);
        sqlite3_stmt *leer = nullptr;
        if (sqlite3_prepare_v2(lector.db, QStringLiteral("SELECT * FROM %1").arg(tabla).toUtf8().constData(), -1,
                               &leer, nullptr) != SQLITE_OK) {
            sqlite3_finalize(leer);
            ++r.perdidos;
            continue;
        }
        const int columnas = sqlite3_column_count(leer);
        QStringList marcas;
        for (int i = 1; i <= columnas; ++i)
            marcas << QStringLiteral("?%1").arg(i);
        sqlite3_stmt *escribir = nullptr;
        // INSERT OR IGNORE skips rows with duplicate keys and still returns SQLITE_DONE, so they
        // are not counted as losses.
        if (sqlite3_prepare_v2(db.db,
                               QStringLiteral("INSERT OR IGNORE INTO %1 VALUES (%2)")
                                   .arg(tabla, marcas.join(QStringLiteral(", ")))
                                   .toUtf8()
                                   .constData(),
                               -1, &escribir, nullptr) != SQLITE_OK) {
            sqlite3_finalize(leer);
            db.Lanzar(OperacionBd::Escritura);
        }
        int paso;
        while ((paso = sqlite3_step(leer)) == SQLITE_ROW) {
            sqlite3_reset(escribir);
            for (int i = 0; i < columnas; ++i)
                sqlite3_bind_value(escribir, i + 1, sqlite3_column_value(leer, i));
            if (sqlite3_step(escribir) != SQLITE_DONE)
                ++r.perdidos;
        }
        // Lo que queda tras una página ilegible se da por perdido (son tablas pequeñas).
        if (paso != SQLITE_DONE)
            ++r.perdidos;
        sqlite3_finalize(escribir);
        sqlite3_finalize(leer);
        // Indexes are created after the rows; a failing index definition aborts the whole rebuild.
        for (const QStringList &i : LeerFilasTexto(
                 lector,
                 QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL AND tbl_name = %1")
                     .arg(Literal(nombre)),
                 1))
            if (db.Ejecutar(i[0]) != SQLITE_OK)
                db.Lanzar(OperacionBd::Escritura);
        // Example: a counter at 40 with a largest rowid of 37 sets the new counter to 40, so freed
        // ids are not reused.
        if (t[1].contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive)) {
            qint64 mayor = 0;
            for (const QStringList &f : LeerFilasTexto(
                     lector,
                     QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = %1 UNION ALL SELECT max(rowid) FROM %2")
                         .arg(Literal(nombre), tabla),
                     1))
                mayor = qMax(mayor, f[0].toLongLong());
            FijarSecuencia(db, nombre, mayor);
        }
    }
}

// Rehace un fichero dañado con las filas que se pueden leer. El dañado se lee por
// una conexión aparte: un error de lectura no deshace lo ya copiado.
tFicheroReparado RehacerFichero(const QString &ruta, const DefTabla &def)
{
    tFicheroReparado r;
    r.tabla = def.nombre;
    const QString carpeta = QFileInfo(ruta).absolutePath();
    const QString trabajo = carpeta + QStringLiteral("/.reparacion");
    // The work folder is emptied first, which also removes leftovers of an earlier interrupted
    // repair.
    QDir(trabajo).removeRecursively();
    if (!QDir().mkpath(trabajo))
        LanzarErrorES(errno, QStringLiteral("No se puede crear la carpeta"), trabajo);
    const QString nuevo = trabajo + QLatin1Char('/') + def.Fichero();
    CrearFicheroTabla(nuevo, def);

    tSqlite lector;
    // Read-only, so a failed read cannot change the damaged file.
    if (!lector.Abrir(ruta, SQLITE_OPEN_READONLY))
        lector.Lanzar(OperacionBd::Apertura);
    tSqlite db;
    if (!db.Abrir(nuevo, SQLITE_OPEN_READWRITE))
        db.Lanzar(OperacionBd::Apertura);
    // The rebuilt file uses a rollback journal and full sync.
    db.Ejecutar(QStringLiteral("PRAGMA journal_mode = DELETE; PRAGMA synchronous = FULL"));

    QStringList campos, marcas, leidos;
    for (int i = 0; i < def.campos.size(); ++i) {
        const DefCampo &c = def.campos[i];
        campos << Id(c.nombre);
        marcas << QStringLiteral("?%1").arg(i + 1);
        // La clave de una tabla agrupada no admite nulos (una fila sin cuenta va a la cuenta 0).
        if (def.clavePrimaria.contains(c.nombre) && c.tipo != TipoCampo::AutoInc)
            leidos << QStringLiteral("ifnull(%1, %2)").arg(Id(c.nombre), c.tipo == TipoCampo::Entero ? QStringLiteral("0")
                                                                                                       : QStringLiteral("''"));
        else
            leidos << Id(c.nombre);
    }
    const QString lista = campos.join(QStringLiteral(", "));
    const QString lectura = leidos.join(QStringLiteral(", "));
    const QString tabla = Id(def.nombre);

    sqlite3_stmt *escribir = nullptr;
    if (sqlite3_prepare_v2(db.db,
                           QStringLiteral("INSERT OR IGNORE INTO %1 (%2) VALUES (%3)")
                               .arg(tabla, lista, marcas.join(QStringLiteral(", ")))
                               .toUtf8()
                               .constData(),
                           -1, &escribir, nullptr) != SQLITE_OK)
        db.Lanzar(OperacionBd::Escritura);
    // Successes and failures are counted per row; a duplicate dropped by OR IGNORE counts as
    // recovered.
    auto copiar = [&](sqlite3_stmt *leer) {
        sqlite3_reset(escribir);
        for (int i = 0; i < campos.size(); ++i)
            sqlite3_bind_value(escribir, i + 1, sqlite3_column_value(leer, i));
        if (sqlite3_step(escribir) == SQLITE_DONE)
            ++r.recuperados;
        else
            ++r.perdidos;
    };
    // BEGIN IMMEDIATE takes the write lock before any row is copied.
    if (db.Ejecutar(QStringLiteral("BEGIN IMMEDIATE")) != SQLITE_OK) {
        sqlite3_finalize(escribir);
        db.Lanzar(OperacionBd::Escritura);
    }

    // Primero en orden de IdRegistro hasta donde se pueda leer.
    qint64 ultimo = 0;
    bool completo = false;
    sqlite3_stmt *todo = nullptr;
    if (sqlite3_prepare_v2(lector.db,
                           QStringLiteral("SELECT %2 FROM %1 ORDER BY IdRegistro").arg(tabla, lectura).toUtf8().constData(),
                           -1, &todo, nullptr) == SQLITE_OK) {
        int paso;
        while ((paso = sqlite3_step(todo)) == SQLITE_ROW) {
            // Column 0 of each row is taken as the last IdRegistro reached.
            ultimo = sqlite3_column_int64(todo, 0);
            copiar(todo);
        }
        // Complete only when the scan ran to its end; a failed prepare leaves it false.
        completo = paso == SQLITE_DONE;
    }
    sqlite3_finalize(todo);

    // Después, uno a uno, los identificadores que quedan hasta el mayor conocido.
    qint64 mayor = ultimo;
    if (!completo) {
        sqlite3_stmt *st = nullptr;
        // Either query may fail on a damaged file; a failure simply leaves mayor unchanged.
        for (const QString &sql : {QStringLiteral("SELECT max(IdRegistro) FROM %1").arg(tabla),
                                   QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = '%1'").arg(def.nombre)}) {
            if (sqlite3_prepare_v2(lector.db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK &&
                sqlite3_step(st) == SQLITE_ROW)
                mayor = qMax(mayor, sqlite3_column_int64(st, 0));
            sqlite3_finalize(st);
            st = nullptr;
        }
        sqlite3_stmt *leer = nullptr;
        sqlite3_prepare_v2(lector.db,
                           QStringLiteral("SELECT %2 FROM %1 WHERE IdRegistro = ?1").arg(tabla, lectura).toUtf8().constData(),
                           -1, &leer, nullptr);
        // Example: with the scan stopping after 120 and a largest known id of 150, ids 121 to 150
        // are looked up one by one. Ids that do not exist are not counted, and read errors count
        // one loss each.
        for (qint64 id = ultimo + 1; leer && id <= mayor; ++id) {
            sqlite3_reset(leer);
            sqlite3_bind_int64(leer, 1, id);
            const int paso = sqlite3_step(leer);
            if (paso == SQLITE_ROW)
                copiar(leer);
            else if (paso != SQLITE_DONE)
                ++r.perdidos;
        }
        sqlite3_finalize(leer);
    } else {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(lector.db,
                               QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = '%1'").arg(def.nombre).toUtf8().constData(),
                               -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            mayor = qMax(mayor, sqlite3_column_int64(st, 0));
        sqlite3_finalize(st);
    }
    sqlite3_finalize(escribir);
    // Los identificadores nuevos siguen después del mayor conocido (también el contador del dañado).
    if (def.clavePrimaria.isEmpty()) {
        FijarSecuencia(db, def.nombre, mayor);
    } else {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(lector.db,
                               QStringLiteral("SELECT Ultimo FROM AuxContador WHERE Tabla = '%1'").arg(def.nombre).toUtf8().constData(),
                               -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            mayor = qMax(mayor, sqlite3_column_int64(st, 0));
        sqlite3_finalize(st);
        db.Ejecutar(QStringLiteral("UPDATE AuxContador SET Ultimo = max(Ultimo, %2) WHERE Tabla = '%1'")
                        .arg(def.nombre)
                        .arg(mayor));
    }
    // Own tables are copied inside the same transaction, so they commit together with the main
    // table.
    CopiarTablasPropias(lector, db, def, r);
    if (db.Ejecutar(QStringLiteral("COMMIT")) != SQLITE_OK) {
        // The error is captured before ROLLBACK, which would overwrite it.
        const int codigo = db.Codigo();
        const QString detalle = db.Error();
        db.Ejecutar(QStringLiteral("ROLLBACK"));
        LanzarErrorSqlite(codigo, detalle, nuevo, OperacionBd::Escritura);
    }
    // La versión de estructura del fichero dañado, si se puede leer.
    sqlite3_stmt *v = nullptr;
    if (sqlite3_prepare_v2(lector.db, "PRAGMA user_version", -1, &v, nullptr) == SQLITE_OK &&
        sqlite3_step(v) == SQLITE_ROW) {
        const int version = sqlite3_column_int(v, 0);
        sqlite3_finalize(v);
        // A zero or unreadable version leaves the rebuilt file's version as it was created.
        if (version > 0)
            db.Ejecutar(QStringLiteral("PRAGMA main.user_version = %1").arg(version));
    } else {
        sqlite3_finalize(v);
    }
    // Both connections close before the renames; nulling the handles keeps the destructors from
    // closing them again.
    sqlite3_close_v2(db.db);
    db.db = nullptr;
    sqlite3_close_v2(lector.db);
    lector.db = nullptr;

    // El dañado queda al lado con otro nombre; el rehecho ocupa su lugar.
    r.copiaDanada = ruta + QStringLiteral(".danado-") + Ahora().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    if (!QFile::rename(ruta, r.copiaDanada))
        LanzarErrorES(errno, QStringLiteral("No se puede apartar el fichero dañado"), ruta);
    const QString diario = ruta + QStringLiteral("-journal");
    // Its journal goes with it, so it is never applied to the rebuilt file.
    if (QFile::exists(diario))
        QFile::rename(diario, r.copiaDanada + QStringLiteral("-journal"));
    if (!QFile::rename(nuevo, ruta)) {
        // If the rebuilt file cannot take its place, the damaged one is moved back before the
        // error.
        QFile::rename(r.copiaDanada, ruta);
        LanzarErrorES(errno, QStringLiteral("No se puede colocar el fichero reparado"), ruta);
    }
    SincronizarCarpeta(carpeta);
    // Removed only on success; after an exception the folder stays until the next rebuild empties
    // it.
    QDir(trabajo).removeRecursively();
    return r;
}

// Saldos acumulados de todas las cuentas y estadísticas de cuentas y contabilidades,
// calculados de nuevo desde los apuntes, en una transacción.
void RehacerSaldos(const QString &carpeta)
{
    // Without contabilidades or accounts there is nothing to recalculate.
    if (!QFile::exists(carpeta + QStringLiteral("/BdContas.dat")) || !QFile::exists(carpeta + QStringLiteral("/BdCuentas.dat")))
        return;
    tConexion db(QStringLiteral("ReparacionSaldos"));
    db.FijarCarpeta(carpeta);
    db.FijarTablas({QStringLiteral("BdApuntes"), QStringLiteral("BdContas"), QStringLiteral("BdCuentas")});
    tUsoConexion uso(db);
    tTransaccion t(db);
    const QString hoy = Hoy().toString(Qt::ISODate);
    // Running balance per account ordered by Fecha then IdRegistro: type 0 adds, other types
    // subtract, starting from the account's initial balance. Example: 100 initial, +50 of type 0,
    // then 20 of another type give 150 and 130. IS NOT also catches NULL.
    db.Ejecutar(QStringLiteral(
        "UPDATE BdApuntes SET Saldo = n.nuevo FROM (SELECT IdRegistro AS id, SUMAR_IMPORTES("
        "ifnull((SELECT SaldoInicial FROM BdCuentas WHERE IndCuenta = a.pCuenta ORDER BY Cuenta, IdRegistro LIMIT 1), 0), "
        "SUM(CASE WHEN ifnull(pTipoOperacion, 0) = 0 THEN ifnull(Importe, 0) ELSE -ifnull(Importe, 0) END) "
        "OVER (PARTITION BY pCuenta ORDER BY Fecha, IdRegistro ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW)) AS nuevo "
        "FROM BdApuntes a) AS n WHERE BdApuntes.IdRegistro = n.id AND BdApuntes.Saldo IS NOT n.nuevo"));
    // An account with no entries gets today's date and its initial balance; otherwise its latest
    // entry's date and balance.
    db.Ejecutar(QStringLiteral(
                    "UPDATE BdCuentas SET NumApuntes = (SELECT count(*) FROM BdApuntes WHERE pCuenta = IndCuenta), "
                    "UltFecha = ifnull((SELECT max(Fecha) FROM BdApuntes WHERE pCuenta = IndCuenta), ?1), "
                    "Saldo = ifnull((SELECT Saldo FROM BdApuntes WHERE pCuenta = IndCuenta ORDER BY Fecha DESC, "
                    "IdRegistro DESC LIMIT 1), SaldoInicial)"),
                {hoy});
    db.Ejecutar(QStringLiteral("UPDATE BdContas SET NumApuntes = (SELECT count(*) FROM BdApuntes WHERE pConta = IndConta), "
                               "UltFecha = ifnull((SELECT max(Fecha) FROM BdApuntes WHERE pConta = IndConta), ?1)"),
                {hoy});
    t.Confirmar();
}

} // namespace

QString ComprobarFicheroTabla(const QString &ruta)
{
    tSqlite db;
    // Opened read-write; an empty result means the file passed every check.
    if (!db.Abrir(ruta, SQLITE_OPEN_READWRITE))
        return db.Error();
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db.db, "PRAGMA integrity_check", -1, &st, nullptr) != SQLITE_OK)
        return db.Error();
    QStringList problemas;
    int paso;
    while ((paso = sqlite3_step(st)) == SQLITE_ROW) {
        const QString linea = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        // integrity_check returns "ok" alone for a sound file; each other line is a problem.
        if (linea != QStringLiteral("ok"))
            problemas << linea;
    }
    if (paso != SQLITE_DONE)
        problemas << db.Error();
    sqlite3_finalize(st);
    // Un fichero sin su tabla tampoco sirve.
    const DefTabla *def = DefinicionTabla(NombreTablaDe(ruta));
    // The table check runs only on a sound file whose name has a definition.
    if (problemas.isEmpty() && def) {
        const QString sql = QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = '%1'").arg(def->nombre);
        if (sqlite3_prepare_v2(db.db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK ||
            sqlite3_step(st) != SQLITE_ROW || sqlite3_column_int(st, 0) != 1)
            problemas << QStringLiteral("falta la tabla %1").arg(def->nombre);
        sqlite3_finalize(st);
    }
    return problemas.join(QStringLiteral("; "));
}

bool Compactar_Tablas(const QString &carpeta, const QString &mascara, const ProgresoMantenimiento &progreso)
{
    QStringList rutas;
    if (!ListarTablas(carpeta, mascara, rutas))
        return false;
    for (int i = 0; i < rutas.size(); ++i) {
        Avanzar(progreso, i, int(rutas.size()));
        try {
            tSqlite db;
            if (!db.Abrir(rutas[i], SQLITE_OPEN_READWRITE))
                db.Lanzar(OperacionBd::Apertura);
            // The first failing file is reported and stops the loop; later files stay uncompacted.
            if (db.Ejecutar(QStringLiteral("VACUUM")) != SQLITE_OK)
                db.Lanzar(OperacionBd::Escritura);
        } catch (const std::exception &e) {
            ReportarError(e, QStringLiteral("Error al compactar el fichero \"%1\"").arg(NombreTablaDe(rutas[i])));
            return false;
        }
    }
    Avanzar(progreso, int(rutas.size()), int(rutas.size()));
    return true;
}

bool Reparar_Tablas(const QString &carpeta, const QString &mascara, const ProgresoMantenimiento &progreso,
                    QList<tFicheroReparado> *reparados)
{
    QStringList rutas;
    if (!ListarTablas(carpeta, mascara, rutas))
        return false;
    bool saldosPorRehacer = false;
    for (int i = 0; i < rutas.size(); ++i) {
        Avanzar(progreso, i, int(rutas.size()));
        const QString tabla = NombreTablaDe(rutas[i]);
        try {
            // Sound files are skipped; a damaged file with no definition cannot be rebuilt and is
            // reported.
            const QString problema = ComprobarFicheroTabla(rutas[i]);
            if (problema.isEmpty())
                continue;
            const DefTabla *def = DefinicionTabla(tabla);
            if (!def)
                throw EErrorMotor(CodigoMotor::ErrorLectura, problema);
            const tFicheroReparado r = RehacerFichero(rutas[i], *def);
            // The rebuilt file is checked again, and a remaining problem counts as a failure.
            const QString despues = ComprobarFicheroTabla(rutas[i]);
            if (!despues.isEmpty())
                throw EErrorMotor(CodigoMotor::ErrorLectura, despues);
            if (reparados)
                reparados->append(r);
            if (r.tabla == QStringLiteral("BdApuntes") || r.tabla == QStringLiteral("BdCuentas"))
                saldosPorRehacer = true;
        } catch (const std::exception &e) {
            ReportarError(e, QStringLiteral("Error al reparar el fichero \"%1\"").arg(tabla));
            // The first failure stops the loop, and balances are then not recalculated.
            return false;
        }
    }
    // Con apuntes o cuentas rehechos, los saldos y las estadísticas se calculan de nuevo.
    if (saldosPorRehacer) {
        try {
            RehacerSaldos(carpeta);
        } catch (const std::exception &e) {
            ReportarError(e, QStringLiteral("Error al actualizar saldos."));
            return false;
        }
    }
    Avanzar(progreso, int(rutas.size()), int(rutas.size()));
    return true;
}

namespace {

tConexion *ConexionDe(const tCatalogo &c)
{
    // Agenda catalogues use the second data form's connection; a form that does not exist yields
    // null and the catalogue is skipped.
    if (c.agenda)
        return FormDatos2() ? &FormDatos2()->DbAgenda : nullptr;
    return FormDatos() ? &FormDatos()->DbVelquin : nullptr;
}

} // namespace

bool HayCatalogosDesordenados()
{
    // Returns on the first disordered catalogue; unreadable ones are passed over silently.
    for (const tCatalogo &c : CatalogosReordenables()) {
        tConexion *con = ConexionDe(c);
        try {
            if (con && CatalogoDesordenado(*con, c))
                return true;
        } catch (const std::exception &) {
            // Un catálogo que no se puede leer no se reordena.
        }
    }
    return false;
}

bool ReordenarCatalogosDesordenados(const std::function<void(int, int)> &progreso)
{
    bool bien = true;
    // Every catalogue is tried even after a failure; the result is false if any check or
    // reordering failed.
    for (const tCatalogo &c : CatalogosReordenables()) {
        tConexion *con = ConexionDe(c);
        if (!con)
            continue;
        bool desordenado = false;
        try {
            desordenado = CatalogoDesordenado(*con, c);
        } catch (const std::exception &e) {
            ReportarError(e, QStringLiteral("Error al reindexar tabla auxiliar"));
            bien = false;
            continue;
        }
        if (desordenado && !ReordenarCatalogo(*con, c, progreso))
            bien = false;
    }
    return bien;
}

} // namespace velquin
