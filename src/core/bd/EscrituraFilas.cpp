/*
 * Builds and runs single-row INSERT, UPDATE and DELETE statements from the table definitions in
 * Esquema. After each one, NotificarCambio reports the change so other open tables on it can
 * follow, passing origen so the writer can be left out. Field names are resolved
 * case-insensitively against the definition, and each value passes through NormalizarValor before
 * being bound as a numbered ?N parameter. Update and delete check sqlite3_changes and throw
 * RegistroBorrado when no row was touched. tServicioTabla wraps the three operations and refuses
 * to run them outside a transaction already open on its connection.
 */
#include "core/bd/EscrituraFilas.h"

#include <sqlite3.h>

#include "core/bd/ConjuntoDatos.h"
#include "core/bd/Conexion.h"
#include "core/bd/ErroresBd.h"
#include "core/bd/Esquema.h"
#include "core/comun/Excepcion.h"

namespace velquin {

namespace {

// An unknown table throws ErrorVelquin before any SQL is built.
const DefTabla &Definicion(const QString &tabla)
{
    const DefTabla *def = DefinicionTabla(tabla);
    if (!def)
        throw ErrorVelquin(QStringLiteral("No existe la tabla \"%1\".").arg(tabla));
    return *def;
}

// An unknown field name throws, so a misspelt value stops the whole write before the statement
// runs.
const DefCampo &Campo(const DefTabla &def, const QString &campo)
{
    const DefCampo *c = def.Campo(campo);
    if (!c)
        throw ErrorVelquin(QStringLiteral("%1 no tiene el campo \"%2\".").arg(def.nombre, campo));
    return *c;
}

// The error carries the path of the table's file, taken from the connection, so FicheroDelError
// can report it.
[[noreturn]] void FilaBorrada(const DefTabla &def, qint64 id, tConexion &conexion, const char *texto)
{
    throw EErrorMotorFichero(CodigoMotor::RegistroBorrado,
                             QString::fromUtf8(texto).arg(id).arg(def.nombre), conexion.RutaTabla(def.nombre));
}

} // namespace

// Scans from the end, so with duplicate names the last value wins. The name comparison ignores
// case.
QVariant ValorDe(const tValoresFila &valores, const QString &campo, const QVariant &porDefecto)
{
    for (auto i = valores.size() - 1; i >= 0; --i)
        if (valores.at(i).first.compare(campo, Qt::CaseInsensitive) == 0)
            return valores.at(i).second;
    return porDefecto;
}

// Changes the first case-insensitive match in place, keeping its position. Only when the name is
// absent is a new pair appended.
void FijarValorDe(tValoresFila &valores, const QString &campo, const QVariant &valor)
{
    for (auto &p : valores)
        if (p.first.compare(campo, Qt::CaseInsensitive) == 0) {
            p.second = valor;
            return;
        }
    valores.append({campo, valor});
}

qint64 InsertarFila(tConexion &conexion, const QString &tabla, const tValoresFila &valores,
                    const tConjuntoDatos *origen)
{
    const DefTabla &def = Definicion(tabla);
    QStringList cols, marcas;
    QVariantList enlazados;
    bool conId = false;
    qint64 id = 0;
    for (const auto &[nombre, valor] : valores) {
        const DefCampo &c = Campo(def, nombre);
        const QVariant v = NormalizarValor(c.tipo, valor);
        // A null or invalid QVariant after normalisation counts as empty.
        const bool vacio = v.isNull() || !v.isValid();
        // An empty IdRegistro or autoincrement field is left out of the INSERT so the table or the
        // counter below supplies it. Any other empty field is inserted as NULL.
        if (vacio && (c.tipo == TipoCampo::AutoInc || &c == &def.campos.first()))
            continue;
        // A given IdRegistro is remembered and returned as is, without asking SQLite for the last
        // rowid.
        if (&c == &def.campos.first()) {
            conId = true;
            id = v.toLongLong();
        }
        cols << Identificador(c.nombre);
        enlazados << v;
        // Markers are numbered by position in enlazados, so column k is bound to ?k.
        marcas << QStringLiteral("?%1").arg(enlazados.size());
    }
    // En una tabla agrupada el IdRegistro nuevo sale de su contador.
    if (!def.clavePrimaria.isEmpty() && !conId) {
        // Composite-key tables are WITHOUT ROWID and have no autoincrement, so the next id is
        // AuxContador's Ultimo + 1 for this table.
        id = conexion.ValorUnico(SqlSiguienteId(), {def.nombre}).toLongLong();
        cols.prepend(Identificador(def.campos.first().nombre));
        // The id goes to the front of both cols and enlazados, keeping them aligned. marcas only
        // lists ?1..?n, so adding ?n at the end still covers every value. Example: cols [Fecha,
        // Importe] become [IdRegistro, Fecha, Importe] with ?1, ?2, ?3.
        enlazados.prepend(id);
        marcas << QStringLiteral("?%1").arg(enlazados.size());
        conId = true;
    }
    {
        // The statement lives only in this block, so it is released before the id is read and the
        // change is announced.
        tSentencia s(conexion,
                     QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(Identificador(def.nombre), cols.join(QStringLiteral(", ")),
                              marcas.join(QStringLiteral(", "))),
                     conexion.RutaTabla(def.nombre));
        s.Enlazar(enlazados);
        s.Ejecutar();
    }
    // Only a rowid table given no id gets here, so the rowid SQLite just assigned is the new
    // IdRegistro.
    if (!conId)
        id = sqlite3_last_insert_rowid(conexion.Manejador());
    conexion.NotificarCambio(tCambio{def.nombre, tCambio::Alta, id, {}}, origen);
    return id;
}

void CambiarFila(tConexion &conexion, const QString &tabla, qint64 id, const tValoresFila &valores,
                 const tConjuntoDatos *origen)
{
    const DefTabla &def = Definicion(tabla);
    QStringList asignaciones, cambiados;
    QVariantList enlazados;
    for (const auto &[nombre, valor] : valores) {
        const DefCampo &c = Campo(def, nombre);
        if (&c == &def.campos.first())
            continue; // IdRegistro no cambia
        enlazados << NormalizarValor(c.tipo, valor);
        // Example: Cuenta and Saldo give "Cuenta" = ?1, "Saldo" = ?2, and the id is bound last as
        // ?3 in the WHERE.
        asignaciones << QStringLiteral("%1 = ?%2").arg(Identificador(c.nombre)).arg(enlazados.size());
        cambiados << c.nombre;
    }
    // With nothing to change, no statement runs and no change is announced.
    if (asignaciones.isEmpty())
        return;
    enlazados << id;
    {
        tSentencia s(conexion,
                     QStringLiteral("UPDATE %1 SET %2 WHERE \"IdRegistro\" = ?%3")
                         .arg(Identificador(def.nombre), asignaciones.join(QStringLiteral(", ")))
                         .arg(enlazados.size()),
                     conexion.RutaTabla(def.nombre));
        s.Enlazar(enlazados);
        s.Ejecutar();
    }
    // Zero changed rows means the row no longer exists, so the caller gets RegistroBorrado instead
    // of a silent no-op.
    if (sqlite3_changes(conexion.Manejador()) == 0)
        FilaBorrada(def, id, conexion, "El registro %1 de %2 ha sido borrado.");
    conexion.NotificarCambio(tCambio{def.nombre, tCambio::Valores, id, cambiados}, origen);
}

void BorrarFila(tConexion &conexion, const QString &tabla, qint64 id, const tConjuntoDatos *origen)
{
    const DefTabla &def = Definicion(tabla);
    {
        tSentencia s(conexion, QStringLiteral("DELETE FROM %1 WHERE \"IdRegistro\" = ?1").arg(Identificador(def.nombre)),
                     conexion.RutaTabla(def.nombre));
        s.EnlazarEntero(1, id);
        s.Ejecutar();
    }
    // Deleting an id that is already gone throws instead of announcing a second Baja.
    if (sqlite3_changes(conexion.Manejador()) == 0)
        FilaBorrada(def, id, conexion, "El registro %1 de %2 ya estaba borrado.");
    conexion.NotificarCambio(tCambio{def.nombre, tCambio::Baja, id, {}}, origen);
}

void tServicioTabla::ExigirTransaccion() const
{
    if (!m_db.EnTransaccion())
        throw ErrorVelquin(QStringLiteral("%1 solo se graba dentro de una transacción.").arg(m_tabla));
}

qint64 tServicioTabla::Anadir(const tValoresFila &valores)
{
    // Checked before anything else, so no SQL runs outside the caller's transaction.
    ExigirTransaccion();
    // The usage object is built on m_db and lives until the call returns, covering the whole
    // write.
    tUsoConexion uso(m_db);
    return InsertarFila(m_db, m_tabla, valores);
}

void tServicioTabla::Cambiar(qint64 id, const tValoresFila &valores)
{
    ExigirTransaccion();
    tUsoConexion uso(m_db);
    CambiarFila(m_db, m_tabla, id, valores);
}

void tServicioTabla::Eliminar(qint64 id)
{
    ExigirTransaccion();
    tUsoConexion uso(m_db);
    BorrarFila(m_db, m_tabla, id);
}

} // namespace velquin
