/*
 * Opens a set of per-table SQLite files as one database connection (the first table's file as
 * main, the rest attached under their own table names), registers the program's SQL functions and
 * the ESP collation, and runs statements and transactions on it. The connection opens lazily on
 * first use through Manejador, Usar or TomarSentencia, and closes when the folder or table list
 * changes, when the last user lets go outside a transaction, or on destruction. tSentencia borrows
 * a prepared statement from the connection's pool and hands it back when destroyed. A generation
 * counter rises on every open, close, rollback and change notice, and the lookup cache is emptied
 * whenever that counter has moved. tTransaccion pairs Usar/Soltar with IniciarTransaccion and
 * Confirmar/Deshacer, and the registered data sets hear about closes, rollbacks and table changes.
 */
#include "core/bd/Conexion.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>
#include <QDate>
#include <QFileInfo>
#include <sqlite3.h>

#include "core/comun/Dinero.h"
#include "core/comun/TextoEsp.h"
#include "core/bd/ConjuntoDatos.h"
#include "core/bd/ErroresBd.h"
#include "core/bd/Esquema.h"

namespace velquin {

namespace {

// --- Orden español ---------------------------------------------------------

// Decodifica UTF-8 de SQLite (tolerante: un byte inválido cuenta como carácter).
struct LectorUtf8 {
    const unsigned char *p;
    const unsigned char *fin;
    bool Fin() const { return p >= fin; }
    // A lead byte announces 1 to 3 continuation bytes, and its mask keeps only its payload bits.
    // Decoding stops early at the end of the buffer or at a byte that is not a continuation. A
    // stray continuation byte (0x80–0xBF) gets extra = 0 and is returned as one character on its
    // own.
    char32_t Siguiente()
    {
        const unsigned char b = *p++;
        if (b < 0x80)
            return b;
        int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
        char32_t c = b & (0x3F >> extra);
        while (extra-- > 0 && p < fin && (*p & 0xC0) == 0x80)
            c = (c << 6) | (*p++ & 0x3F);
        return c;
    }
};

// Returns -1, 0 or 1. The comparison looks at base letters first, then accents, then case, and
// only then at the raw bytes. Because of that last step, 0 comes back only for identical byte
// sequences, so two different strings never tie. On any level, when one string is a prefix of the
// other, the shorter one sorts first: "ab" against "abc" returns -1 as soon as the level-0 weights
// of a and b have matched.
int CompararUtf8(const unsigned char *a, int na, const unsigned char *b, int nb)
{
    // Tres pasadas: letras, acentos, mayúsculas; por último los bytes.
    for (int nivel = 0; nivel < 3; ++nivel) {
        LectorUtf8 la{a, a + na}, lb{b, b + nb};
        while (!la.Fin() && !lb.Fin()) {
            const tPesoEsp pa = PesoEsp(la.Siguiente());
            const tPesoEsp pb = PesoEsp(lb.Siguiente());
            const quint32 va = nivel == 0 ? pa.primario : nivel == 1 ? pa.acento : pa.mayuscula;
            const quint32 vb = nivel == 0 ? pb.primario : nivel == 1 ? pb.acento : pb.mayuscula;
            if (va != vb)
                return va < vb ? -1 : 1;
        }
        if (la.Fin() != lb.Fin())
            return la.Fin() ? -1 : 1;
    }
    const int n = std::min(na, nb);
    const int r = n > 0 ? std::memcmp(a, b, size_t(n)) : 0;
    if (r != 0)
        return r < 0 ? -1 : 1;
    return na == nb ? 0 : (na < nb ? -1 : 1);
}

// Adapter with SQLite's collation signature. The lengths are byte counts, and the text is not
// null-terminated.
int ColacionEsp(void *, int na, const void *a, int nb, const void *b)
{
    return CompararUtf8(static_cast<const unsigned char *>(a), na, static_cast<const unsigned char *>(b), nb);
}

void FuncionMayusculasEsp(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // NULL in gives NULL out. Any other value is read as text.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto *t = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const QByteArray r = MayusculasEsp(QString::fromUtf8(t, sqlite3_value_bytes(argv[0]))).toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes before r goes out of scope.
    sqlite3_result_text(ctx, r.constData(), int(r.size()), SQLITE_TRANSIENT);
}

// SUMAS_POR_CLAVE(clave, tipo, importe): sumas de importes de los tipos 0 y 1 y
// número de filas por clave, en una sola pasada y sin ordenar (un gráfico de
// totales agrupa un millón de apuntes en pocas claves). Devuelve un blob de
// grupos de cuatro enteros de 64 bits: clave (nula: el mínimo del tipo),
// suma del tipo 0, suma del tipo 1 y filas.
struct tSumasPorClave {
    // Running totals for one key. filas counts every row, while tipo0 and tipo1 add up only rows
    // whose type is 0 or 1.
    struct Sumas {
        qint64 tipo0 = 0, tipo1 = 0, filas = 0;
    };
    std::unordered_map<qint64, Sumas> claves;
    // ultima and actual remember the last key seen, so runs of rows with the same key skip the
    // hash lookup. The pointer stays valid when the map rehashes, because unordered_map never
    // moves its elements.
    qint64 ultima = 0;
    Sumas *actual = nullptr;
};

void PasoSumasPorClave(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // The aggregate context holds only a pointer. The state is created with new on the first row
    // and deleted by FinalSumasPorClave.
    auto **estado = static_cast<tSumasPorClave **>(sqlite3_aggregate_context(ctx, sizeof(tSumasPorClave *)));
    if (!estado)
        return sqlite3_result_error_nomem(ctx);
    if (!*estado)
        *estado = new tSumasPorClave;
    tSumasPorClave &e = **estado;
    // A NULL key is stored as the smallest qint64, so it cannot collide with a real key from a
    // normal id column.
    const qint64 clave = sqlite3_value_type(argv[0]) == SQLITE_NULL ? std::numeric_limits<qint64>::min()
                                                                     : sqlite3_value_int64(argv[0]);
    if (!e.actual || clave != e.ultima) {
        e.actual = &e.claves[clave];
        e.ultima = clave;
    }
    // The row counts even when its type is neither 0 nor 1. Such a row just adds nothing to either
    // sum.
    ++e.actual->filas;
    const qint64 tipo = sqlite3_value_int64(argv[1]);
    if (tipo != 0 && tipo != 1)
        return;
    qint64 &suma = tipo == 0 ? e.actual->tipo0 : e.actual->tipo1;
    // Overflow is checked on every addition and reported as SQLite's "integer overflow" error.
    if (__builtin_add_overflow(suma, sqlite3_value_int64(argv[2]), &suma))
        sqlite3_result_error(ctx, "integer overflow", -1);
}

void FinalSumasPorClave(sqlite3_context *ctx)
{
    // Called with size 0 so that no state is allocated when there were no rows. In that case e
    // stays null and the result is an empty blob.
    auto **estado = static_cast<tSumasPorClave **>(sqlite3_aggregate_context(ctx, 0));
    // unique_ptr takes over the state created in the step function and frees it when this function
    // returns.
    std::unique_ptr<tSumasPorClave> e(estado ? *estado : nullptr);
    std::vector<qint64> datos;
    if (e)
        for (const auto &[clave, s] : e->claves)
            datos.insert(datos.end(), {clave, s.tipo0, s.tipo1, s.filas});
    sqlite3_result_blob64(ctx, datos.data(), datos.size() * sizeof(qint64), SQLITE_TRANSIENT);
}

// SUMAR_IMPORTES(a, b): a + b de dos importes en diezmilésimas; nulo si falta uno. Una
// suma que no cabe en el tipo es el error "integer overflow" de SQLite (su suma entera
// pasaría a coma flotante sin decir nada).
void FuncionSumarImportes(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    qint64 suma;
    // A result equal to the smallest qint64 is also refused, as well as a true overflow. Example:
    // 9223372036854775807 + 1 gives the error and not a wrapped value.
    if (__builtin_add_overflow(sqlite3_value_int64(argv[0]), sqlite3_value_int64(argv[1]), &suma) ||
        suma == std::numeric_limits<qint64>::min())
        return sqlite3_result_error(ctx, "integer overflow", -1);
    sqlite3_result_int64(ctx, suma);
}

void RegistrarFunciones(sqlite3 *db)
{
    // Registered as deterministic, so SQLite may treat equal arguments as giving equal results
    // within a statement and allows these functions in expressions that require it.
    sqlite3_create_function(db, "SUMAR_IMPORTES", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                            FuncionSumarImportes, nullptr, nullptr);
    sqlite3_create_function(db, "SUMAS_POR_CLAVE", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr,
                            PasoSumasPorClave, FinalSumasPorClave);
    // ESP has to be registered on every handle before any statement touches a table or index that
    // declares COLLATE ESP.
    sqlite3_create_collation(db, "ESP", SQLITE_UTF8, nullptr, ColacionEsp);
    sqlite3_create_function(db, "MAYUSCULAS_ESP", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                            FuncionMayusculasEsp, nullptr, nullptr);
}

QString TextoError(sqlite3 *db)
{
    // With no handle there is no message, so the result is an empty string.
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
}

} // namespace

// Same ordering as COLLATE ESP, so lists sorted in C++ agree with ORDER BY ... COLLATE ESP in SQL.
int CompararTextoEsp(const QString &a, const QString &b)
{
    const QByteArray ua = a.toUtf8(), ub = b.toUtf8();
    return CompararUtf8(reinterpret_cast<const unsigned char *>(ua.constData()), int(ua.size()),
                        reinterpret_cast<const unsigned char *>(ub.constData()), int(ub.size()));
}

// --- tSentencia -------------------------------------------------------------

tSentencia::tSentencia(tConexion &conexion, const QString &sql, const QString &fichero)
    : m_conexion(conexion), m_sql(sql), m_fichero(fichero)
{
    // The statement comes from the connection's pool or is prepared fresh, and this opens the
    // connection if it is closed. m_escribe records whether the statement can modify the database.
    m_stmt = m_conexion.TomarSentencia(sql, fichero);
    m_escribe = !sqlite3_stmt_readonly(m_stmt);
}

tSentencia::~tSentencia()
{
    // The statement goes back to the pool instead of being finalized, so the next tSentencia with
    // the same SQL avoids preparing it again.
    if (m_stmt)
        m_conexion.DevolverSentencia(m_sql, m_stmt);
}

void tSentencia::EnlazarEntero(int i, qint64 v)
{
    sqlite3_bind_int64(m_stmt, i, v);
}

void tSentencia::EnlazarTexto(int i, const QString &v)
{
    const QByteArray u = v.toUtf8();
    // SQLITE_TRANSIENT is needed because u is a local buffer that is freed when this function
    // returns.
    sqlite3_bind_text(m_stmt, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

void tSentencia::EnlazarNulo(int i)
{
    sqlite3_bind_null(m_stmt, i);
}

void tSentencia::Enlazar(int i, const QVariant &v)
{
    // Both an invalid QVariant and a null one bind as SQL NULL.
    if (!v.isValid() || v.isNull()) {
        EnlazarNulo(i);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        // Booleans are stored as the integers 1 and 0.
        EnlazarEntero(i, v.toBool() ? 1 : 0);
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        EnlazarEntero(i, v.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(m_stmt, i, v.toDouble());
        return;
    case QMetaType::QDate:
        // Dates are stored as ISO yyyy-MM-dd text, so comparing the text also orders them by date.
        EnlazarTexto(i, v.toDate().toString(Qt::ISODate));
        return;
    default:
        break;
    }
    // Dinero is a custom type that lands in the default branch. It is stored as its integer count
    // of ten-thousandths, so 12.50 becomes 125000.
    if (v.metaType() == QMetaType::fromType<Dinero>()) {
        EnlazarEntero(i, v.value<Dinero>().Diezmilesimas());
        return;
    }
    // Any other type is bound as its toString() text.
    EnlazarTexto(i, v.toString());
}

void tSentencia::Enlazar(const QString &nombre, const QVariant &valor)
{
    QByteArray n = nombre.toUtf8();
    // A bare name gets a ':' prefix, so "conta" looks up ":conta". Names that already start with
    // :, @ or $ are used as they are.
    if (!n.startsWith(':') && !n.startsWith('@') && !n.startsWith('$'))
        n.prepend(':');
    const int i = sqlite3_bind_parameter_index(m_stmt, n.constData());
    // An unknown name throws instead of quietly leaving the parameter unbound.
    if (i <= 0)
        throw ErrorVelquin(QStringLiteral("Parámetro desconocido: %1").arg(nombre));
    Enlazar(i, valor);
}

void tSentencia::Enlazar(const QVariantList &valores)
{
    for (int i = 0; i < valores.size(); ++i)
        Enlazar(i + 1, valores[i]);
}

int tSentencia::NumeroParametros() const
{
    return sqlite3_bind_parameter_count(m_stmt);
}

QString tSentencia::NombreParametro(int i) const
{
    const char *n = sqlite3_bind_parameter_name(m_stmt, i);
    return n ? QString::fromUtf8(n) : QString();
}

bool tSentencia::Paso()
{
    // Returns true while rows come back and false when the statement has finished.
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    // A write-capable statement reports a write on both success and error, so the connection
    // records it either way.
    if (m_escribe)
        m_conexion.AnotarEscritura();
    if (rc == SQLITE_DONE)
        return false;
    // The statement is reset before throwing so it can go back to the pool in a clean state. The
    // error is then classified as a write (1) or a read (0).
    sqlite3_reset(m_stmt);
    m_conexion.LanzarUltimoError(rc, m_fichero, m_escribe ? 1 : 0);
}

void tSentencia::Ejecutar()
{
    // Steps until the statement is done, throwing away any rows it returns.
    while (Paso()) {
    }
}

void tSentencia::Reiniciar()
{
    // Clears both the position and the old bindings, so the statement can run again with new
    // values.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

int tSentencia::Columnas() const
{
    return sqlite3_column_count(m_stmt);
}

QString tSentencia::NombreColumna(int c) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, c));
}

QString tSentencia::TipoDeclarado(int c) const
{
    const char *t = sqlite3_column_decltype(m_stmt, c);
    return t ? QString::fromUtf8(t) : QString();
}

bool tSentencia::EsNulo(int c) const
{
    return sqlite3_column_type(m_stmt, c) == SQLITE_NULL;
}

int tSentencia::TipoAlmacenado(int c) const
{
    return sqlite3_column_type(m_stmt, c);
}

qint64 tSentencia::Entero(int c) const
{
    return sqlite3_column_int64(m_stmt, c);
}

double tSentencia::Real(int c) const
{
    return sqlite3_column_double(m_stmt, c);
}

QString tSentencia::Texto(int c) const
{
    const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, c));
    return t ? QString::fromUtf8(t, sqlite3_column_bytes(m_stmt, c)) : QString();
}

QVariant tSentencia::Valor(int c) const
{
    // Maps SQLite's storage class to a QVariant. Integers become qint64, blobs become QByteArray,
    // and NULL becomes an invalid QVariant.
    switch (sqlite3_column_type(m_stmt, c)) {
    case SQLITE_INTEGER: return QVariant(qint64(sqlite3_column_int64(m_stmt, c)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(m_stmt, c));
    case SQLITE_TEXT: return QVariant(Texto(c));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(m_stmt, c)),
                                   sqlite3_column_bytes(m_stmt, c)));
    default: return QVariant();
    }
}

bool tSentencia::SoloLectura() const
{
    return !m_escribe;
}

// --- tConexion --------------------------------------------------------------

tConexion::tConexion(const QString &nombre, QObject *parent) : QObject(parent)
{
    setObjectName(nombre);
}

tConexion::~tConexion()
{
    Cerrar();
}

void tConexion::FijarCarpeta(const QString &carpeta)
{
    QString c = carpeta;
    // Removes trailing slashes but keeps a lone "/": "/datos//" becomes "/datos".
    while (c.size() > 1 && c.endsWith(QLatin1Char('/')))
        c.chop(1);
    // Setting the same folder again keeps the connection open. A different folder closes it, and
    // the next use reopens it there.
    if (c == m_carpeta)
        return;
    Cerrar();
    m_carpeta = c;
}

void tConexion::FijarTablas(const QStringList &tablas)
{
    // Changing the table list closes the connection. The first table in the list becomes the main
    // file.
    Cerrar();
    m_tablas.clear();
    for (const QString &t : tablas) {
        const QString n = NombreTablaEsquema(t);
        // A name known to the schema is stored in its schema spelling. An unknown name is kept as
        // given.
        m_tablas << (n.isEmpty() ? t : n);
    }
}

bool tConexion::ContieneTabla(const QString &tabla) const
{
    // Table names are compared without regard to case, as in the rest of this file.
    for (const QString &t : m_tablas)
        if (t.compare(tabla, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString tConexion::RutaTabla(const QString &tabla) const
{
    // Una tabla propia vive en el fichero de su anfitriona.
    const DefTabla *def = DefinicionTabla(tabla);
    // For an unknown table the file is the table name plus ".dat": folder "/d" and table "X" give
    // "/d/X.dat".
    return m_carpeta + QLatin1Char('/') + (def ? def->Fichero() : tabla + QStringLiteral(".dat"));
}

void tConexion::Abrir()
{
    if (m_db)
        return;
    // A connection with no tables is refused, because there would be no main file to open.
    if (m_tablas.isEmpty())
        throw ErrorVelquin(QStringLiteral("La conexión %1 no tiene tablas.").arg(Nombre()));
    try {
        AbrirFicheros();
    } catch (...) {
        // Any failure partway through closes the half-opened handle and its attachments, so the
        // next call starts from scratch.
        Cerrar();
        throw;
    }
}

void tConexion::AbrirFicheros()
{
    // 1. Todos los ficheros existen (no se crea ninguno).
    for (const QString &t : m_tablas) {
        // Every file is checked up front, so a missing file or a path that is not a file is
        // reported with its own path before SQLite is touched.
        const QString ruta = RutaTabla(t);
        const QFileInfo fi(ruta);
        if (!fi.exists())
            throw EErrorESFichero(2, QStringLiteral("No se encuentra el fichero de datos \"%1\".").arg(ruta), ruta);
        if (!fi.isFile())
            throw EErrorESFichero(5, QStringLiteral("\"%1\" no es un fichero de datos.").arg(ruta), ruta);
    }

    // 2. Fichero principal.
    const QString principal = RutaTabla(m_tablas.first());
    const QByteArray rutaUtf8 = principal.toUtf8();
    // Opened read-write without SQLITE_OPEN_CREATE, so a missing main file is not created.
    int rc = sqlite3_open_v2(rutaUtf8.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // sqlite3_open_v2 can hand back a handle even when it fails. The message is read from it
        // first, and then the handle is closed.
        const QString detalle = TextoError(m_db);
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        LanzarErrorSqlite(rc, detalle, principal, OperacionBd::Apertura);
    }
    // Extended result codes let LanzarUltimoError see specific errors such as corruption.
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, m_esperaBloqueo);
    // The functions are registered before any SQL runs on this handle.
    RegistrarFunciones(m_db);

    auto ejecutar = [&](const QString &sql, const QString &fichero) {
        char *error = nullptr;
        const int r = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error);
        const QString detalle = error ? QString::fromUtf8(error) : QString();
        sqlite3_free(error);
        if (r != SQLITE_OK)
            LanzarErrorSqlite(sqlite3_extended_errcode(m_db), detalle, fichero, OperacionBd::Apertura);
    };
    ejecutar(QStringLiteral("PRAGMA foreign_keys = OFF; PRAGMA temp_store = MEMORY"), principal);

    // 3. Adjuntos.
    for (int i = 1; i < m_tablas.size(); ++i) {
        const QString ruta = RutaTabla(m_tablas[i]);
        sqlite3_stmt *st = nullptr;
        // Each attached file is reachable under its table name. The path is bound as a parameter,
        // so quotes in the path cannot break the statement.
        const QString sql = QStringLiteral("ATTACH DATABASE ?1 AS %1").arg(Identificador(m_tablas[i]));
        rc = sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &st, nullptr);
        if (rc == SQLITE_OK) {
            const QByteArray r = ruta.toUtf8();
            sqlite3_bind_text(st, 1, r.constData(), int(r.size()), SQLITE_TRANSIENT);
            rc = sqlite3_step(st);
            if (rc == SQLITE_DONE)
                rc = SQLITE_OK;
        }
        // The message and code are read before finalize, which can change the connection's error
        // state.
        const QString detalle = TextoError(m_db);
        const int ext = sqlite3_extended_errcode(m_db);
        sqlite3_finalize(st);
        if (rc != SQLITE_OK)
            LanzarErrorSqlite(ext, detalle, ruta, OperacionBd::Apertura);
    }

    // 4. Cada fichero se puede leer y contiene su tabla (antes de escribir nada).
    for (int i = 0; i < m_tablas.size(); ++i) {
        const QString esquema = i == 0 ? QStringLiteral("main") : m_tablas[i];
        const QString ruta = RutaTabla(m_tablas[i]);
        sqlite3_stmt *st = nullptr;
        const QString sql = QStringLiteral("SELECT count(*) FROM %1.sqlite_master WHERE type = 'table' AND "
                                           "name = ?1 COLLATE NOCASE")
                                .arg(Identificador(esquema));
        rc = sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &st, nullptr);
        int encontradas = 0;
        if (rc == SQLITE_OK) {
            const QByteArray n = m_tablas[i].toUtf8();
            sqlite3_bind_text(st, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
            rc = sqlite3_step(st);
            if (rc == SQLITE_ROW) {
                encontradas = sqlite3_column_int(st, 0);
                rc = SQLITE_OK;
            }
        }
        const QString detalle = TextoError(m_db);
        const int ext = sqlite3_extended_errcode(m_db);
        sqlite3_finalize(st);
        if (rc != SQLITE_OK)
            LanzarErrorSqlite(ext, detalle, ruta, OperacionBd::Lectura);
        // When m_comprobarTablas is off, a file whose table is missing is accepted.
        if (encontradas == 0 && m_comprobarTablas)
            throw EErrorMotorFichero(
                CodigoMotor::ErrorLectura,
                QStringLiteral("El fichero de datos \"%1\" no contiene la tabla %2.").arg(ruta, m_tablas[i]), ruta);
    }

    // 5. Diario de reversión y escritura forzada en todos los ficheros.
    for (int i = 0; i < m_tablas.size(); ++i) {
        const QString esquema = Identificador(i == 0 ? QStringLiteral("main") : m_tablas[i]);
        ejecutar(QStringLiteral("PRAGMA %1.journal_mode = DELETE; PRAGMA %1.synchronous = FULL").arg(esquema),
                 RutaTabla(m_tablas[i]));
    }
    // Hasta 256 MB de caché para la tabla de apuntes (se ocupa según se leen páginas): un
    // recálculo grande no tiene que volcar páginas a mitad de la transacción.
    ejecutar(QStringLiteral("PRAGMA main.cache_size = -262144"), principal);

    // 6. Índices internos y recuentos que falten o hayan cambiado (ficheros de otras versiones).
    m_tieneRecuentos = false;
    if (m_comprobarTablas)
        for (int i = 0; i < m_tablas.size(); ++i)
            PrepararAuxiliares(i);
    // The generation goes up, which invalidates the cached lookups from any earlier open.
    ++m_generacion;
}

void tConexion::PrepararAuxiliares(int indiceTabla)
{
    const DefTabla *def = DefinicionTabla(m_tablas[indiceTabla]);
    // Tables without a definition have no auxiliary objects.
    if (!def)
        return;
    const QString esquema = indiceTabla == 0 ? QStringLiteral("main") : m_tablas[indiceTabla];
    // Runs a query with one text parameter and collects the first column of each row. A query that
    // fails to prepare gives an empty list.
    auto textos = [&](const QString &sql, const QString &parametro) {
        QStringList r;
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK) {
            const QByteArray p = parametro.toUtf8();
            sqlite3_bind_text(st, 1, p.constData(), int(p.size()), SQLITE_TRANSIENT);
            while (sqlite3_step(st) == SQLITE_ROW)
                r << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        }
        sqlite3_finalize(st);
        return r;
    };
    // Runs all the statements in one transaction, so they all apply or none do. Returns false on
    // any failure. Failures here are not thrown.
    auto ejecutar = [&](const QStringList &ordenes) {
        if (sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
            return false;
        for (const QString &o : ordenes)
            if (sqlite3_exec(m_db, o.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
                sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
                return false;
            }
        return sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    };
    // Índices internos con sus columnas exactas: solo sirven al rendimiento.
    for (const DefIndice &ind : def->auxiliares) {
        const QStringList columnas =
            textos(QStringLiteral("SELECT name FROM pragma_index_info(?1, %1) ORDER BY seqno")
                       .arg(QStringLiteral("'") + esquema + QStringLiteral("'")),
                   ind.nombre);
        if (columnas == ind.campos)
            continue;
        ejecutar({QStringLiteral("DROP INDEX IF EXISTS %1.%2").arg(Identificador(esquema), Identificador(ind.nombre)),
                  SqlIndiceAuxiliar(*def, ind, esquema)});
    }
    if (def->nombre != QStringLiteral("BdApuntes"))
        return;
    // Recuentos por contabilidad y cuenta con sus disparadores.
    const QStringList objetos =
        textos(QStringLiteral("SELECT name FROM %1.sqlite_master WHERE name IN ('AuxRecuentos', 'AuxApuntesAlta', "
                              "'AuxApuntesBaja', 'AuxApuntesCambio') AND name <> ?1")
                   .arg(Identificador(esquema)),
               QStringLiteral("-"));
    // When all four objects exist, they are kept. Counts are only considered available when
    // BdApuntes is the main file.
    if (objetos.size() == 4) {
        m_tieneRecuentos = indiceTabla == 0;
        return;
    }
    QStringList ordenes;
    for (const char *t : {"AuxApuntesAlta", "AuxApuntesBaja", "AuxApuntesCambio"})
        ordenes << QStringLiteral("DROP TRIGGER IF EXISTS %1.%2").arg(Identificador(esquema), Identificador(QString::fromLatin1(t)));
    ordenes << QStringLiteral("DROP TABLE IF EXISTS %1.\"AuxRecuentos\"").arg(Identificador(esquema));
    ordenes << SqlCrearRecuentos(esquema);
    // The old triggers and table are dropped and the count objects rebuilt in a single
    // transaction. If anything fails, m_tieneRecuentos stays false.
    m_tieneRecuentos = ejecutar(ordenes) && indiceTabla == 0;
}

void tConexion::FinalizarSentencias()
{
    // Only pooled statements are finalized here. A statement held by a live tSentencia is not in
    // the pool at this point.
    for (sqlite3_stmt *st : std::as_const(m_sentencias))
        sqlite3_finalize(st);
    m_sentencias.clear();
}

void tConexion::Cerrar()
{
    if (!m_db)
        return;
    // The data sets are told first, while the handle is still usable.
    for (tConjuntoDatos *c : std::as_const(m_conjuntos))
        c->CerrarPorConexion();
    // An open transaction is rolled back, so closing never keeps half-finished changes.
    if (!sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    // The pool is finalized before closing. sqlite3_close_v2 would otherwise leave the handle open
    // until every statement is finalized.
    FinalizarSentencias();
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_usos = 0;
    m_busquedas.clear();
    ++m_generacion;
}

void tConexion::FijarEsperaBloqueo(int milisegundos)
{
    m_esperaBloqueo = milisegundos;
    // The value is stored for later opens and also applied right away if the connection is already
    // open.
    if (m_db)
        sqlite3_busy_timeout(m_db, milisegundos);
}

sqlite3 *tConexion::Manejador()
{
    if (!m_db)
        Abrir();
    return m_db;
}

void tConexion::Usar()
{
    if (!m_db)
        Abrir();
    ++m_usos;
}

void tConexion::Soltar()
{
    // The count never goes below zero.
    if (m_usos > 0)
        --m_usos;
    // The connection closes when the last user lets go, but never while a transaction is still
    // open.
    if (m_usos == 0 && m_db && sqlite3_get_autocommit(m_db))
        Cerrar();
}

sqlite3_stmt *tConexion::TomarSentencia(const QString &sql, const QString &fichero)
{
    sqlite3 *db = Manejador();
    auto it = m_sentencias.find(sql);
    if (it != m_sentencias.end()) {
        sqlite3_stmt *st = it.value();
        // A pooled statement is removed while in use, so two live tSentencia with the same SQL
        // never share one handle.
        m_sentencias.erase(it);
        return st;
    }
    sqlite3_stmt *st = nullptr;
    const QByteArray u = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(db, u.constData(), int(u.size()), &st, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(st);
        // A failure to prepare is thrown as a read error.
        LanzarUltimoError(rc, fichero, 0);
    }
    return st;
}

void tConexion::DevolverSentencia(const QString &sql, sqlite3_stmt *stmt)
{
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    // The pool keeps at most two statements per SQL text. Once it holds more than 200 entries, or
    // the connection is closed, the statement is finalized instead.
    if (!m_db || m_sentencias.count(sql) >= 2 || m_sentencias.size() > 200) {
        sqlite3_finalize(stmt);
        return;
    }
    m_sentencias.insert(sql, stmt);
}

void tConexion::LanzarUltimoError(int codigo, const QString &fichero, int operacion)
{
    const int ext = m_db ? sqlite3_extended_errcode(m_db) : codigo;
    const QString detalle = TextoError(m_db);
    QString f = fichero;
    // The low byte of an extended code is its primary code.
    const int primario = ext & 0xff;
    // For corruption or a file that is not a database, each file is checked to report the one
    // actually damaged instead of the one the statement named.
    if ((primario == SQLITE_CORRUPT || primario == SQLITE_NOTADB) ) {
        const QString danado = LocalizarFicheroDanado();
        if (!danado.isEmpty())
            f = danado;
    }
    // With a single table, the only file there is becomes the one reported.
    if (f.isEmpty() && m_tablas.size() == 1)
        f = RutaTabla(m_tablas.first());
    LanzarErrorSqlite(ext ? ext : codigo, detalle, f,
                      operacion == 1 ? OperacionBd::Escritura : OperacionBd::Lectura, m_carpeta);
}

QString tConexion::LocalizarFicheroDanado()
{
    if (!m_db)
        return QString();
    // quick_check(1) returns "ok" for a healthy file. The first file that fails to answer "ok" is
    // returned, and an empty string means all files passed.
    for (int i = 0; i < m_tablas.size(); ++i) {
        const QString esquema = i == 0 ? QStringLiteral("main") : m_tablas[i];
        const QString sql = QStringLiteral("PRAGMA %1.quick_check(1)").arg(Identificador(esquema));
        sqlite3_stmt *st = nullptr;
        int rc = sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &st, nullptr);
        bool bien = false;
        if (rc == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
            const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
            bien = t && qstrcmp(t, "ok") == 0;
        }
        sqlite3_finalize(st);
        if (!bien)
            return RutaTabla(m_tablas[i]);
    }
    return QString();
}

void tConexion::Ejecutar(const QString &sql, const QVariantList &parametros)
{
    tSentencia s(*this, sql);
    s.Enlazar(parametros);
    s.Ejecutar();
}

QVariant tConexion::ValorUnico(const QString &sql, const QVariantList &parametros)
{
    tSentencia s(*this, sql);
    s.Enlazar(parametros);
    // Returns the first column of the first row, or an invalid QVariant when there are no rows.
    // Any further rows are ignored.
    if (!s.Paso())
        return QVariant();
    return s.Valor(0);
}

void tConexion::IniciarTransaccion()
{
    sqlite3 *db = Manejador();
    // Nested transactions are refused.
    if (!sqlite3_get_autocommit(db))
        throw ErrorVelquin(QStringLiteral("Ya hay una transacción en curso."));
    // IMMEDIATE takes the write lock now, so a lock conflict shows up at the start and not halfway
    // through the changes.
    Ejecutar(QStringLiteral("BEGIN IMMEDIATE"));
    if (m_gancho) {
        try {
            // If the hook throws, the transaction just begun is rolled back before the exception
            // continues.
            m_gancho->Iniciada(*this);
        } catch (...) {
            Deshacer();
            throw;
        }
    }
}

void tConexion::Confirmar()
{
    if (!m_db || sqlite3_get_autocommit(m_db))
        throw ErrorVelquin(QStringLiteral("No hay ninguna transacción en curso."));
    try {
        // The hook can still stop the commit. A failure in it or in COMMIT rolls back through
        // Deshacer and rethrows.
        if (m_gancho)
            m_gancho->AntesDeConfirmar(*this);
        Ejecutar(QStringLiteral("COMMIT"));
    } catch (...) {
        Deshacer();
        throw;
    }
    if (m_gancho)
        m_gancho->Terminada(*this);
}

void tConexion::Deshacer()
{
    // Safe to call with no transaction open. The hook and the data sets are notified in either
    // case.
    if (m_db && !sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    if (m_gancho)
        m_gancho->Terminada(*this);
    ++m_generacion;
    // Lo leído dentro de la transacción ya no vale.
    const QList<tConjuntoDatos *> conjuntos = m_conjuntos;
    for (tConjuntoDatos *c : conjuntos)
        c->DatosRevertidos();
}

bool tConexion::EnTransaccion() const
{
    return m_db && !sqlite3_get_autocommit(m_db);
}

int tConexion::VersionEstructura(const QString &tabla)
{
    const int i = [&] {
        for (int k = 0; k < m_tablas.size(); ++k)
            if (m_tablas[k].compare(tabla, Qt::CaseInsensitive) == 0)
                return k;
        return -1;
    }();
    if (i < 0)
        throw ErrorVelquin(QStringLiteral("La tabla %1 no pertenece a la conexión.").arg(tabla));
    const QString esquema = i == 0 ? QStringLiteral("main") : m_tablas[i];
    tSentencia s(*this, QStringLiteral("PRAGMA %1.user_version").arg(Identificador(esquema)), RutaTabla(tabla));
    return s.Paso() ? int(s.Entero(0)) : 0;
}

void tConexion::FijarVersionEstructura(const QString &tabla, int version)
{
    int i = -1;
    for (int k = 0; k < m_tablas.size(); ++k)
        if (m_tablas[k].compare(tabla, Qt::CaseInsensitive) == 0)
            i = k;
    if (i < 0)
        throw ErrorVelquin(QStringLiteral("La tabla %1 no pertenece a la conexión.").arg(tabla));
    const QString esquema = i == 0 ? QStringLiteral("main") : m_tablas[i];
    Ejecutar(QStringLiteral("PRAGMA %1.user_version = %2").arg(Identificador(esquema)).arg(version));
}

QVariant tConexion::ValorBusqueda(const QString &tabla, const QString &clave, const QString &resultado,
                                  const QVariant &valorClave)
{
    // A null key finds nothing and is not cached.
    if (!valorClave.isValid() || valorClave.isNull())
        return QVariant();
    // Any open, close, rollback or change notice raises the generation, so cached lookups never
    // outlive the data they came from.
    if (m_generacionBusquedas != m_generacion) {
        m_busquedas.clear();
        m_generacionBusquedas = m_generacion;
    }
    // When the key value appears more than once, the row with the lowest IdRegistro wins.
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?1 ORDER BY IdRegistro LIMIT 1")
                            .arg(Identificador(resultado), Identificador(tabla), Identificador(clave));
    QHash<QString, QVariant> &cache = m_busquedas[sql];
    // The cache key is the value's text form, so the integer 5 and the text "5" share one entry.
    const QString k = valorClave.toString();
    auto it = cache.constFind(k);
    if (it != cache.constEnd())
        return *it;
    tSentencia s(*this, sql, RutaTabla(tabla));
    s.Enlazar(1, valorClave);
    QVariant v;
    if (s.Paso())
        v = s.Valor(0);
    // Each query's cache is emptied once it holds more than 5000 entries. A missing row is cached
    // too, as an invalid QVariant.
    if (cache.size() > 5000)
        cache.clear();
    cache.insert(k, v);
    return v;
}

void tConexion::NotificarCambio(const QString &tabla, const QStringList &campos, bool estructural,
                                const tConjuntoDatos *origen)
{
    tCambio c;
    c.tabla = tabla;
    // A structural change asks the data sets to reload everything. Otherwise only the listed
    // fields changed.
    c.tipo = estructural ? tCambio::Todo : tCambio::Valores;
    c.campos = campos;
    NotificarCambio(c, origen);
}

void tConexion::NotificarCambio(const tCambio &cambio, const tConjuntoDatos *origen)
{
    ++m_generacion;
    const QList<tConjuntoDatos *> conjuntos = m_conjuntos;
    for (tConjuntoDatos *c : conjuntos)
        if (c != origen && m_conjuntos.contains(c))
            c->CambioEnTabla(cambio);
}

void tConexion::Registrar(tConjuntoDatos *c)
{
    // A data set registered twice is still notified only once.
    if (!m_conjuntos.contains(c))
        m_conjuntos.append(c);
}

void tConexion::Quitar(tConjuntoDatos *c)
{
    m_conjuntos.removeAll(c);
}

// --- tTransaccion -----------------------------------------------------------

tTransaccion::tTransaccion(tConexion &conexion, bool iniciar) : m_conexion(conexion)
{
    if (iniciar)
        Iniciar();
}

tTransaccion::~tTransaccion()
{
    // Rolls back a transaction that was never confirmed, and swallows errors because a destructor
    // must not throw.
    if (m_activa) {
        try {
            m_conexion.Deshacer();
        } catch (...) {
        }
    }
    if (m_usando)
        m_conexion.Soltar();
}

void tTransaccion::Iniciar()
{
    // One object runs only one transaction at a time. It can start another after confirming or
    // rolling back.
    if (m_activa)
        throw ErrorVelquin(QStringLiteral("La transacción ya está iniciada."));
    // The connection is held at most once per object, so the destructor releases it only once.
    if (!m_usando) {
        m_conexion.Usar();
        m_usando = true;
    }
    try {
        m_conexion.IniciarTransaccion();
    } catch (...) {
        // Desde el constructor no habría destructor que soltara el uso.
        m_usando = false;
        m_conexion.Soltar();
        throw;
    }
    m_activa = true;
}

void tTransaccion::Confirmar()
{
    if (!m_activa)
        throw ErrorVelquin(QStringLiteral("La transacción no está iniciada."));
    // The flag is cleared before the commit. If the commit fails, tConexion::Confirmar has already
    // rolled back, and the destructor does not roll back again.
    m_activa = false;
    m_conexion.Confirmar();
}

void tTransaccion::Deshacer()
{
    // Calling it again after a confirm or rollback does nothing.
    if (!m_activa)
        return;
    m_activa = false;
    m_conexion.Deshacer();
}

void RegistrarFuncionesPrograma(sqlite3 *db)
{
    // Gives other SQLite handles the same functions and collation that this connection uses.
    RegistrarFunciones(db);
}

} // namespace velquin
