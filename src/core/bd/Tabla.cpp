/*
 * Implements a cursor over one table that keeps the ordered list of IdRegistro values passing the
 * active filter, a position in that list, a row cache keyed by id, and one edit buffer. The list
 * is read lazily: most changes only call MarcarObsoleta, and AsegurarLista reloads it on the next
 * access, keeping the cursor on m_idSeguir or on the current row. Single inserts, deletes and
 * value changes with a known id are patched into a current list with a binary search that queries
 * the sort key of each probed id. Rows are fetched in blocks of up to kBloque ids and cached until
 * the connection's generation changes or the cache grows too large. Moves, refreshes, filter
 * changes and order changes first call AntesDeMover, which throws on unsaved buffer changes and
 * otherwise cancels the buffer.
 */
#include "core/bd/Tabla.h"

#include <algorithm>
#include <sqlite3.h>

#include "core/comun/Excepcion.h"
#include "core/bd/Conexion.h"
#include "core/bd/EscrituraFilas.h"
#include "core/bd/ErroresBd.h"

namespace velquin {

namespace {

// Most ids fetched by one block query; LeerBloque always declares exactly this many placeholders.
constexpr int kBloque = 64;
// Past this size ComprobarCache empties the whole cache rather than evicting single rows.
constexpr int kMaxCache = 4096;

} // namespace

// An unknown table throws before any field is defined.
tTabla::tTabla(tConexion &conexion, const QString &tabla, const QString &nombreObjeto, QObject *parent)
    : tConjuntoDatos(conexion, nombreObjeto.isEmpty() ? tabla : nombreObjeto, parent)
{
    m_def = DefinicionTabla(tabla);
    if (!m_def)
        throw ErrorVelquin(QStringLiteral("No existe la tabla %1.").arg(tabla));
    QList<tCampo> campos;
    for (int i = 0; i < m_def->campos.size(); ++i) {
        const DefCampo &d = m_def->campos[i];
        tCampo c;
        c.nombre = d.nombre;
        c.tipo = d.tipo;
        c.etiqueta = d.etiqueta;
        // The column equals the position in the definition, and LeerFila, LeerBloque and
        // FijarValor index rows by that same position.
        c.columna = i;
        c.longitud = d.longitud;
        c.requerido = d.requerido;
        campos << c;
    }
    DefinirCampos(campos);
    // The default order is by IdRegistro, the same as the "primary" index.
    m_camposIndice = {QStringLiteral("IdRegistro")};
}

// CerrarPorConexion clears m_usando without calling Soltar, so after it the destructor releases
// nothing.
tTabla::~tTabla()
{
    if (m_usando)
        m_conexion.Soltar();
}

QString tTabla::Fichero() const
{
    return m_conexion.RutaTabla(m_def->nombre);
}

void tTabla::ExigirActiva() const
{
    if (!Activa())
        throw ErrorVelquin(QStringLiteral("%1 no está abierta.").arg(Nombre()));
}

QString tTabla::Columnas() const
{
    QStringList l;
    for (const DefCampo &c : m_def->campos)
        l << Identificador(c.nombre);
    return l.join(QStringLiteral(", "));
}

void tTabla::Abrir()
{
    if (Activa())
        return;
    m_conexion.Usar();
    m_usando = true;
    m_ids.clear();
    m_cache.clear();
    // No query runs here; the first RecordCount or row access loads the list, and CargarLista then
    // clamps m_pos into it.
    m_listaObsoleta = true;
    m_idSeguir = 0;
    m_pos = 0;
    m_bof = true;
    m_eof = false;
    // La lista se lee cuando hace falta por primera vez.
    FijarEstado(Navegacion);
    Q_EMIT ListaCambiada();
    Q_EMIT CursorMovido();
}

void tTabla::Cerrar()
{
    if (!Activa())
        return;
    m_estado = Inactivo;
    m_ids.clear();
    m_cache.clear();
    m_bufer.clear();
    m_pos = -1;
    if (m_usando) {
        m_usando = false;
        m_conexion.Soltar();
    }
    Q_EMIT EstadoCambiado();
    Q_EMIT ListaCambiada();
}

// Same as Cerrar except that the connection is not released.
void tTabla::CerrarPorConexion()
{
    if (!Activa())
        return;
    m_estado = Inactivo;
    m_usando = false;
    m_ids.clear();
    m_cache.clear();
    m_bufer.clear();
    m_pos = -1;
    Q_EMIT EstadoCambiado();
    Q_EMIT ListaCambiada();
}

// seguir is the id to keep the cursor on after the reload; 0 makes CargarLista keep whatever
// record sits at m_pos.
void tTabla::MarcarObsoleta(qint64 seguir)
{
    m_idSeguir = seguir;
    m_listaObsoleta = true;
}

// The cursor stays on the same record after the reload if it still passes the filter.
void tTabla::Refresh()
{
    ExigirActiva();
    AntesDeMover();
    MarcarObsoleta(IdSinCargar());
    m_cache.clear();
    Q_EMIT ListaCambiada();
}

// Never loads the list, so change handlers can call it: the pending follow id of a stale list,
// else the id under the cursor, else 0.
qint64 tTabla::IdSinCargar() const
{
    if (m_listaObsoleta && m_idSeguir != 0)
        return m_idSeguir;
    if (m_pos >= 0 && m_pos < int(m_ids.size()))
        return m_ids[size_t(m_pos)];
    return 0;
}

void tTabla::DatosRevertidos()
{
    if (!Activa())
        return;
    MarcarObsoleta(IdSinCargar());
    m_cache.clear();
    Q_EMIT ListaCambiada();
}

// Case-insensitive match of any changed field against the sort fields, and against the filter's
// fields only while filtering is on.
bool tTabla::AfectaAOrdenOFiltro(const QStringList &campos) const
{
    for (const QString &c : campos) {
        for (const QString &i : m_camposIndice)
            if (i.compare(c, Qt::CaseInsensitive) == 0)
                return true;
        if (m_filtrado)
            for (const QString &f : m_filtroSql.campos)
                if (f.compare(c, Qt::CaseInsensitive) == 0)
                    return true;
    }
    return false;
}

// A change to another table only matters when a lookup field reads from it; then only values are
// repainted.
void tTabla::CambioEnTabla(const tCambio &c)
{
    if (!Activa())
        return;
    if (c.tabla.compare(m_def->nombre, Qt::CaseInsensitive) != 0) {
        for (const tCampo &campo : m_campos)
            if (campo.clase == ClaseCampo::Busqueda && campo.tablaBusqueda.compare(c.tabla, Qt::CaseInsensitive) == 0) {
                Q_EMIT ValoresCambiados();
                break;
            }
        return;
    }
    // Patching happens only with a known id on a current list; a stale list is reloaded anyway, so
    // only the follow id is recorded.
    const bool incremental = c.id != 0 && !m_listaObsoleta;
    switch (c.tipo) {
    case tCambio::Valores:
        // Changes touching neither order nor filter leave the list alone and only signal a
        // repaint.
        if (!AfectaAOrdenOFiltro(c.campos)) {
            Q_EMIT ValoresCambiados();
            return;
        }
        if (incremental)
            Reubicar(c.id);
        else
            MarcarObsoleta(IdSinCargar());
        break;
    case tCambio::Alta:
        if (incremental)
            InsertarOrdenado(c.id);
        else
            MarcarObsoleta(IdSinCargar());
        break;
    case tCambio::Baja:
        if (incremental)
            QuitarId(c.id);
        else
            MarcarObsoleta(IdSinCargar());
        break;
    // A whole-table change always forces a reload.
    case tCambio::Todo:
        MarcarObsoleta(IdSinCargar());
        break;
    }
    Q_EMIT ListaCambiada();
}

namespace {

// Comparación de dos valores como ORDER BY de SQLite: nulos, números, textos.
int CompararValorSql(const QVariant &a, const QVariant &b, bool esp)
{
    // Ordering is nulls first, then numbers, then text, as in SQLite's ORDER BY.
    const bool na = !a.isValid() || a.isNull(), nb = !b.isValid() || b.isNull();
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    const bool ta = a.typeId() == QMetaType::QString, tb = b.typeId() == QMetaType::QString;
    if (ta != tb)
        return ta ? 1 : -1;
    // Two LongLong values compare exactly; other pairs go through double, where 9007199254740993
    // and 9007199254740992 would compare equal.
    if (!ta) {
        if (a.typeId() == QMetaType::LongLong && b.typeId() == QMetaType::LongLong) {
            const qint64 x = a.toLongLong(), y = b.toLongLong();
            return x < y ? -1 : x > y ? 1 : 0;
        }
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    // Text fields use CompararTextoEsp; otherwise UTF-8 bytes are compared, matching SQLite's
    // default BINARY collation.
    if (esp)
        return CompararTextoEsp(a.toString(), b.toString());
    const QByteArray x = a.toString().toUtf8(), y = b.toString().toUtf8();
    return x < y ? -1 : y < x ? 1 : 0;
}

} // namespace

// Asks the database whether this one row meets the current condition; with no active filter it
// only checks that the row exists.
bool tTabla::PasaFiltro(qint64 id) const
{
    const QString cond = CondicionSql();
    tSentencia s(m_conexion,
                 QStringLiteral("SELECT 1 FROM %1 WHERE \"IdRegistro\" = ?1%2")
                     .arg(Identificador(m_def->nombre),
                          cond.isEmpty() ? QString() : QStringLiteral(" AND (") + cond + QLatin1Char(')')),
                 Fichero());
    s.EnlazarEntero(1, id);
    return s.Paso();
}

// Reads the row's sort values in m_camposIndice order; false if the row no longer exists.
bool tTabla::ClaveOrden(qint64 id, QVariantList &clave) const
{
    QStringList cols;
    for (const QString &c : m_camposIndice)
        cols << Identificador(c);
    tSentencia s(m_conexion,
                 QStringLiteral("SELECT %1 FROM %2 WHERE \"IdRegistro\" = ?1")
                     .arg(cols.join(QStringLiteral(", ")), Identificador(m_def->nombre)),
                 Fichero());
    s.EnlazarEntero(1, id);
    if (!s.Paso())
        return false;
    clave.clear();
    for (int i = 0; i < m_camposIndice.size(); ++i)
        clave << s.Valor(i);
    return true;
}

// Returns -1 for an id already in the list, a row the filter rejects or a row that vanished,
// leaving the list unchanged.
int tTabla::InsertarOrdenado(qint64 id) const
{
    if (std::find(m_ids.begin(), m_ids.end(), id) != m_ids.end() || !PasaFiltro(id))
        return -1;
    QVariantList nueva;
    if (!ClaveOrden(id, nueva))
        return -1;
    QList<bool> esp;
    for (const QString &c : m_camposIndice)
        esp << (m_def->Campo(c)->tipo == TipoCampo::Texto);
    // Búsqueda binaria del primer registro que va detrás del nuevo.
    int lo = 0, hi = int(m_ids.size());
    QVariantList clave;
    while (lo < hi) {
        const int mitad = lo + (hi - lo) / 2;
        const qint64 otro = m_ids[size_t(mitad)];
        int r = 0;
        // If the probed row can't be read, r stays 0 and only the id decides.
        if (ClaveOrden(otro, clave)) {
            for (int i = 0; i < nueva.size() && r == 0; ++i)
                r = CompararValorSql(clave[i], nueva[i], esp[i]);
        }
        // Equal keys are broken by id, as OrdenSql's trailing IdRegistro does: with equal keys and
        // ids 5 and 9, id 7 goes between them.
        if (r == 0)
            r = otro < id ? -1 : 1;
        if (r < 0)
            lo = mitad + 1;
        else
            hi = mitad;
    }
    m_ids.insert(m_ids.begin() + lo, id);
    // Inserting at or before the cursor moves it down so it stays on its record: [3,8] with pos 1,
    // inserting at 1 gives pos 2, still on 8. Into an empty list the cursor becomes 0.
    if (m_pos >= lo && m_ids.size() > 1)
        ++m_pos;
    if (m_pos < 0)
        m_pos = 0;
    m_bof = m_eof = false;
    return lo;
}

// Returns the old position, or -1 without changes if the id is not listed.
int tTabla::QuitarId(qint64 id) const
{
    auto it = std::find(m_ids.begin(), m_ids.end(), id);
    if (it == m_ids.end())
        return -1;
    const int p = int(it - m_ids.begin());
    m_ids.erase(it);
    const int n = int(m_ids.size());
    // Removing before the cursor shifts it up; removing the current id leaves it on the next row,
    // or the last: [4,6,9] pos 2, removing 6 gives [4,9] pos 1. An empty list gives pos -1 with
    // bof and eof set.
    if (p < m_pos)
        --m_pos;
    if (m_pos >= n)
        m_pos = n - 1;
    if (n == 0) {
        m_bof = m_eof = true;
    }
    return p;
}

void tTabla::Reubicar(qint64 id) const
{
    const bool actual = m_pos >= 0 && m_pos < int(m_ids.size()) && m_ids[size_t(m_pos)] == id;
    QuitarId(id);
    const int p = InsertarOrdenado(id);
    // The cursor follows only if it was on this record; a row that now fails the filter stays out
    // of the list.
    if (actual && p >= 0)
        m_pos = p;
}

// Names are resolved before any state changes, so an unknown index throws with nothing altered;
// m_indice stays empty for the primary order.
void tTabla::FijarIndice(const QString &indice)
{
    QStringList campos;
    QString nombre;
    if (indice.isEmpty() || indice.compare(QStringLiteral("primary"), Qt::CaseInsensitive) == 0) {
        campos = {QStringLiteral("IdRegistro")};
    } else {
        const DefIndice *i = m_def->Indice(indice);
        if (!i)
            throw ErrorVelquin(QStringLiteral("La tabla %1 no tiene el índice \"%2\".").arg(m_def->nombre, indice));
        nombre = i->nombre;
        for (const QString &c : i->campos)
            campos << m_def->Campo(c)->nombre;
    }
    if (Activa())
        AntesDeMover();
    // The current id is taken before the order changes so the reload keeps the cursor on the same
    // record.
    const qint64 actual = Activa() ? IdSinCargar() : 0;
    m_indice = nombre;
    m_camposIndice = campos;
    if (Activa()) {
        MarcarObsoleta(actual);
        Q_EMIT ListaCambiada();
    }
}

// ConvertirFiltro runs first, so a text it rejects leaves everything unchanged. The text is stored
// even while filtering is off, but the list is only reset while it is on.
void tTabla::FijarFiltro(const QString &texto)
{
    tFiltroSql f = ConvertirFiltro(texto, *m_def);
    if (Activa())
        AntesDeMover();
    m_filtro = texto;
    m_filtroSql = f;
    if (Activa() && m_filtrado) {
        // With follow id 0 and m_pos 0, CargarLista follows the id that was first in the old list
        // if it passes the new filter; otherwise the cursor lands on row 0.
        MarcarObsoleta(0);
        m_pos = 0;
        m_bof = true;
        m_eof = false;
        Q_EMIT ListaCambiada();
        Q_EMIT CursorMovido();
    }
}

// Switching to the current state does nothing; otherwise the cursor resets as in FijarFiltro.
void tTabla::FijarFiltrado(bool filtrado)
{
    if (filtrado == m_filtrado)
        return;
    if (Activa())
        AntesDeMover();
    m_filtrado = filtrado;
    if (Activa()) {
        MarcarObsoleta(0);
        m_pos = 0;
        m_bof = true;
        m_eof = false;
        Q_EMIT ListaCambiada();
        Q_EMIT CursorMovido();
    }
}

// The same text with filtering already on returns early, without touching the buffer or the
// cursor.
void tTabla::AplicarFiltro(const QString &texto)
{
    if (texto == m_filtro && m_filtrado)
        return;
    tFiltroSql f = ConvertirFiltro(texto, *m_def); // si no vale, nada cambia
    if (Activa())
        AntesDeMover();
    m_filtro = texto;
    m_filtroSql = f;
    m_filtrado = true;
    if (Activa()) {
        MarcarObsoleta(0);
        m_pos = 0;
        m_bof = true;
        m_eof = false;
        Q_EMIT ListaCambiada();
        Q_EMIT CursorMovido();
    }
}

QString tTabla::CondicionSql() const
{
    return m_filtrado ? m_filtroSql.sql : QString();
}

QString tTabla::OrdenSql() const
{
    QStringList l;
    for (const QString &c : m_camposIndice)
        l << Identificador(c);
    // IdRegistro is appended as the final tie-breaker unless it already is the last sort field:
    // index (Fecha) sorts by Fecha, then IdRegistro.
    if (m_camposIndice.isEmpty() || m_camposIndice.last().compare(QStringLiteral("IdRegistro"), Qt::CaseInsensitive))
        l << QStringLiteral("\"IdRegistro\"");
    return l.join(QStringLiteral(", "));
}

// Called from const getters; a closed table never loads.
void tTabla::AsegurarLista() const
{
    if (!m_listaObsoleta || !Activa())
        return;
    CargarLista();
}

// Replaces the whole id list with one query and places the cursor on the followed record or close
// to the old position.
void tTabla::CargarLista() const
{
    // Registro a conservar: el pedido o el actual.
    qint64 seguir = m_idSeguir;
    if (seguir == 0 && m_pos >= 0 && m_pos < int(m_ids.size()))
        seguir = m_ids[size_t(m_pos)];
    const QString cond = CondicionSql();
    const QString sql = QStringLiteral("SELECT \"IdRegistro\" FROM %1%2 ORDER BY %3")
                            .arg(Identificador(m_def->nombre),
                                 cond.isEmpty() ? QString() : QStringLiteral(" WHERE ") + cond, OrdenSql());
    std::vector<qint64> ids;
    ids.reserve(m_ids.size() + 16);
    {
        tSentencia s(m_conexion, sql, Fichero());
        while (s.Paso())
            ids.push_back(s.Entero(0));
    }
    m_ids.swap(ids);
    m_listaObsoleta = false;
    m_idSeguir = 0;
    const int n = int(m_ids.size());
    int pos = -1;
    if (seguir != 0) {
        auto it = std::find(m_ids.begin(), m_ids.end(), seguir);
        if (it != m_ids.end())
            pos = int(it - m_ids.begin());
    }
    // A vanished followed record leaves the old position clamped: old pos 7 with 5 new rows gives
    // 4; an empty list gives -1.
    if (pos < 0)
        pos = n == 0 ? -1 : std::clamp(m_pos, 0, n - 1);
    m_pos = pos;
    // bof and eof are only set here for an empty list; otherwise they keep their values.
    if (n == 0) {
        m_bof = true;
        m_eof = true;
    }
}

// Closed tables report 0; otherwise a stale list is reloaded first.
int tTabla::RecordCount() const
{
    if (!Activa())
        return 0;
    AsegurarLista();
    return int(m_ids.size());
}

qint64 tTabla::IdEnFila(int fila) const
{
    AsegurarLista();
    if (fila < 0 || fila >= int(m_ids.size()))
        return 0;
    return m_ids[size_t(fila)];
}

int tTabla::PosicionDeId(qint64 id) const
{
    AsegurarLista();
    auto it = std::find(m_ids.begin(), m_ids.end(), id);
    return it == m_ids.end() ? -1 : int(it - m_ids.begin());
}

qint64 tTabla::IdActual() const
{
    if (!Activa())
        return 0;
    // During editing the buffer's column 0 is returned, which is 0 for an unposted insertion.
    if (EnEdicion())
        return m_bufer.isEmpty() ? 0 : m_bufer.at(0).toLongLong();
    if (m_listaObsoleta && m_idSeguir != 0)
        return m_idSeguir; // recién grabado: no hace falta leer la lista
    return IdEnFila(RecNo());
}

// A changed connection generation means the data changed by some other path, so all cached rows
// are dropped.
void tTabla::ComprobarCache() const
{
    if (m_generacionCache != m_conexion.Generacion() || m_cache.size() > kMaxCache) {
        m_cache.clear();
        m_generacionCache = m_conexion.Generacion();
    }
}

// Reads straight from the database, skipping the cache.
bool tTabla::LeerFila(qint64 id, tFila &fila) const
{
    tSentencia s(m_conexion,
                 QStringLiteral("SELECT %1 FROM %2 WHERE \"IdRegistro\" = ?1").arg(Columnas(), Identificador(m_def->nombre)),
                 Fichero());
    s.EnlazarEntero(1, id);
    if (!s.Paso())
        return false;
    fila.resize(m_def->campos.size());
    for (int i = 0; i < m_def->campos.size(); ++i)
        fila[i] = ValorDeCampo(m_def->campos[i].tipo, s.Valor(i));
    return true;
}

void tTabla::LeerBloque(int fila) const
{
    const int n = int(m_ids.size());
    // The window starts kBloque/8 rows before the asked row so scrolling back also finds cached
    // rows: row 100 of 300 reads rows 92 to 155, row 3 reads 0 to 63.
    const int desde = std::max(0, fila - kBloque / 8);
    const int hasta = std::min(n, desde + kBloque);
    QStringList marcas;
    // All kBloque placeholders are declared; unbound ones are NULL in SQLite and match nothing
    // inside IN.
    for (int i = 0; i < kBloque; ++i)
        marcas << QStringLiteral("?%1").arg(i + 1);
    tSentencia s(m_conexion,
                 QStringLiteral("SELECT %1 FROM %2 WHERE \"IdRegistro\" IN (%3)")
                     .arg(Columnas(), Identificador(m_def->nombre), marcas.join(QLatin1Char(','))),
                 Fichero());
    int k = 1;
    QList<qint64> pedidos;
    for (int i = desde; i < hasta; ++i) {
        const qint64 id = m_ids[size_t(i)];
        // Ids already cached are skipped, so fewer than kBloque values may be bound.
        if (m_cache.contains(id))
            continue;
        s.EnlazarEntero(k++, id);
        pedidos << id;
    }
    const int ncampos = int(m_def->campos.size());
    while (s.Paso()) {
        tFila f(ncampos);
        for (int i = 0; i < ncampos; ++i)
            f[i] = ValorDeCampo(m_def->campos[i].tipo, s.Valor(i));
        // Rows are keyed by column 0, the IdRegistro.
        m_cache.insert(f.at(0).toLongLong(), f);
    }
    // Los que ya no existen quedan marcados como vacíos para no volver a pedirlos.
    for (qint64 id : pedidos)
        if (!m_cache.contains(id))
            m_cache.insert(id, tFila());
}

// Returns null when closed, out of range, or for rows cached as deleted.
const tFila *tTabla::FilaEn(int fila) const
{
    if (!Activa())
        return nullptr;
    AsegurarLista();
    if (fila < 0 || fila >= int(m_ids.size()))
        return nullptr;
    ComprobarCache();
    const qint64 id = m_ids[size_t(fila)];
    auto it = m_cache.constFind(id);
    if (it == m_cache.constEnd()) {
        LeerBloque(fila);
        it = m_cache.constFind(id);
        if (it == m_cache.constEnd())
            return nullptr;
    }
    // An empty cache entry marks a deleted row.
    return it->isEmpty() ? nullptr : &*it;
}

const tFila *tTabla::FilaActual() const
{
    if (EnEdicion())
        return &m_bufer;
    // Just after Post on a stale list the saved row is read by id, without reloading the whole
    // list.
    if (Activa() && m_listaObsoleta && m_idSeguir != 0)
        return FilaPorId(m_idSeguir);
    return tConjuntoDatos::FilaActual();
}

const tFila *tTabla::FilaPorId(qint64 id) const
{
    ComprobarCache();
    auto it = m_cache.constFind(id);
    if (it == m_cache.constEnd()) {
        tFila f;
        if (!LeerFila(id, f))
            f.clear();
        // A missing row is cached as empty so repeated lookups skip the database.
        it = m_cache.insert(id, f);
    }
    return it->isEmpty() ? nullptr : &*it;
}

// Buffers with no changes are discarded silently.
void tTabla::AntesDeMover()
{
    if (!EnEdicion())
        return;
    // Grabar aquí escaparía de la transacción y de los recálculos de quien edita.
    if (Modificado())
        throw ErrorVelquin(QStringLiteral("%1 tiene cambios sin grabar: hay que grabarlos o cancelarlos antes.")
                               .arg(Nombre()));
    Cancel();
}

// Builds the WHERE clause: the active filter in parentheses, then one term per field joined with
// AND. Values are appended to parametros and numbered by their position there, so null values take
// no number: (Nombre, Baja) with ('Ana', null) gives Nombre = ?1 AND Baja IS NULL.
QString tTabla::CondicionLocate(const QStringList &campos, const QVariantList &valores, OpcionesLocate op,
                                QVariantList &parametros) const
{
    if (campos.size() != valores.size() || campos.isEmpty())
        throw ErrorVelquin(QStringLiteral("%1: búsqueda con campos y valores que no se corresponden.").arg(Nombre()));
    QStringList partes;
    const QString cond = CondicionSql();
    if (!cond.isEmpty())
        partes << QLatin1Char('(') + cond + QLatin1Char(')');
    for (int i = 0; i < campos.size(); ++i) {
        const DefCampo *d = m_def->Campo(campos[i]);
        if (!d)
            throw ErrorVelquin(QStringLiteral("%1: no existe el campo \"%2\".").arg(Nombre(), campos[i]));
        const QString col = Identificador(d->nombre);
        const QVariant v = NormalizarValor(d->tipo, valores[i]);
        // Nulls are matched with IS NULL because = never matches NULL in SQL.
        if (v.isNull() || !v.isValid()) {
            partes << col + QStringLiteral(" IS NULL");
            continue;
        }
        parametros << v;
        const QString p = QStringLiteral("?%1").arg(parametros.size());
        const bool texto = d->tipo == TipoCampo::Texto || d->tipo == TipoCampo::Memo;
        // Case folding and prefix matching apply only to Texto and Memo fields; other types always
        // compare exactly.
        if (texto && (op.sinMayusculas || op.parcial)) {
            const QString a = op.sinMayusculas ? QStringLiteral("MAYUSCULAS_ESP(%1)").arg(col) : col;
            const QString b = op.sinMayusculas ? QStringLiteral("MAYUSCULAS_ESP(%1)").arg(p) : p;
            // A prefix match compares the field's first characters, as many as the value has:
            // "Gar" matches "García".
            if (op.parcial)
                partes << QStringLiteral("substr(%1, 1, length(%2)) = %2").arg(a, b);
            else
                partes << QStringLiteral("%1 = %2").arg(a, b);
        } else {
            partes << col + QStringLiteral(" = ") + p;
        }
    }
    return partes.join(QStringLiteral(" AND "));
}

// The first match in the current order comes from the database, and it must also be in the loaded
// list or Locate returns false.
bool tTabla::Locate(const QStringList &campos, const QVariantList &valores, OpcionesLocate opciones)
{
    ExigirActiva();
    AntesDeMover();
    QVariantList parametros;
    const QString where = CondicionLocate(campos, valores, opciones, parametros);
    const QString sql = QStringLiteral("SELECT \"IdRegistro\" FROM %1 WHERE %2 ORDER BY %3 LIMIT 1")
                            .arg(Identificador(m_def->nombre), where, OrdenSql());
    qint64 id = 0;
    {
        tSentencia s(m_conexion, sql, Fichero());
        s.Enlazar(parametros);
        if (!s.Paso())
            return false;
        id = s.Entero(0);
    }
    // PosicionDeId may reload a stale list first.
    const int pos = PosicionDeId(id);
    if (pos < 0)
        return false;
    MoverA(pos, false, false);
    return true;
}

bool tTabla::Locate(const QString &campo, const QVariant &valor, OpcionesLocate opciones)
{
    return Locate(QStringList{campo}, QVariantList{valor}, opciones);
}

// Leaves the cursor and the buffer alone and uses exact, case-sensitive matching; no match gives
// an invalid QVariant.
QVariant tTabla::Lookup(const QStringList &campos, const QVariantList &valores, const QString &resultado)
{
    ExigirActiva();
    const DefCampo *r = m_def->Campo(resultado);
    if (!r)
        throw ErrorVelquin(QStringLiteral("%1: no existe el campo \"%2\".").arg(Nombre(), resultado));
    QVariantList parametros;
    const QString where = CondicionLocate(campos, valores, {}, parametros);
    tSentencia s(m_conexion,
                 QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4 LIMIT 1")
                     .arg(Identificador(r->nombre), Identificador(m_def->nombre), where, OrdenSql()),
                 Fichero());
    s.Enlazar(parametros);
    if (!s.Paso())
        return QVariant();
    return ValorDeCampo(r->tipo, s.Valor(0));
}

// False if the id is not in the current, filtered list.
bool tTabla::IrAMarcador(qint64 marcador)
{
    ExigirActiva();
    AntesDeMover();
    const int pos = PosicionDeId(marcador);
    if (pos < 0)
        return false;
    MoverA(pos, false, false);
    return true;
}

// --- Edición -------------------------------------------------------------------

bool tTabla::Modificado() const
{
    return EnEdicion() && std::any_of(m_modificados.begin(), m_modificados.end(), [](bool b) { return b; });
}

// The buffer starts with every field null and unmarked; the cursor position is left as it was.
void tTabla::Append()
{
    ExigirActiva();
    AntesDeMover();
    m_bufer = tFila(m_def->campos.size());
    m_modificados = QVector<bool>(m_def->campos.size(), false);
    FijarEstado(Insercion);
    Q_EMIT CursorMovido();
}

// An empty table starts an insertion instead; otherwise the row is read afresh rather than from
// the cache.
void tTabla::Edit()
{
    ExigirActiva();
    if (EnEdicion())
        return;
    if (RecordCount() == 0) {
        Append();
        return;
    }
    const qint64 id = IdEnFila(RecNo());
    tFila fila;
    // A vanished row marks the list stale and throws, leaving the state unchanged.
    if (!LeerFila(id, fila)) {
        MarcarObsoleta(0);
        throw EErrorMotorFichero(CodigoMotor::RegistroBorrado,
                                 QStringLiteral("El registro %1 de %2 ha sido borrado.").arg(id).arg(m_def->nombre),
                                 Fichero());
    }
    m_bufer = fila;
    m_modificados = QVector<bool>(m_def->campos.size(), false);
    FijarEstado(Edicion);
}

// The value is normalised to the field type and the signal carries the name as spelt in the
// definition.
void tTabla::FijarValor(const QString &campo, const QVariant &valor)
{
    if (!EnEdicion())
        throw ErrorVelquin(QStringLiteral("%1 no está en edición.").arg(Nombre()));
    const int i = m_def->IndiceCampo(campo);
    if (i < 0)
        throw ErrorVelquin(QStringLiteral("%1: no se puede modificar el campo \"%2\".").arg(Nombre(), campo));
    m_bufer[i] = NormalizarValor(m_def->campos[i].tipo, valor);
    m_modificados[i] = true;
    Q_EMIT CampoModificado(m_def->campos[i].nombre);
}

// An empty list when not editing.
tValoresFila tTabla::ValoresBufer() const
{
    tValoresFila valores;
    if (!EnEdicion())
        return valores;
    // Starts at 1 to leave out IdRegistro, column 0.
    for (int i = 1; i < int(m_def->campos.size()); ++i) {
        const bool conValor = m_bufer[i].isValid() && !m_bufer[i].isNull();
        // An insertion sends every non-null field; an edit sends each changed field, even one set
        // to null.
        if (m_estado == Insercion ? conValor : m_modificados[i])
            valores.append({m_def->campos[i].nombre, m_bufer[i]});
    }
    return valores;
}

void tTabla::Post()
{
    ExigirActiva();
    if (!EnEdicion())
        return;
    const int n = int(m_def->campos.size());
    if (m_estado == Insercion) {
        tValoresFila valores;
        // Every field, column 0 included, goes to InsertarFila, which returns the new IdRegistro.
        for (int i = 0; i < n; ++i)
            valores.append({m_def->campos[i].nombre, m_bufer[i]});
        const qint64 id = InsertarFila(m_conexion, m_def->nombre, valores, this);
        m_bufer[0] = QVariant(id);
        const tFila fila = m_bufer;
        m_estado = Navegacion;
        m_bufer.clear();
        // Checking the generation first means that if the write changed it, the old rows are
        // dropped now and not the newly cached one on the next access.
        ComprobarCache();
        m_cache.insert(id, fila);
        // El registro nuevo entra en la lista en su sitio; el cursor queda en él.
        const int p = m_listaObsoleta ? -1 : InsertarOrdenado(id);
        if (p >= 0)
            m_pos = p;
        else
            MarcarObsoleta(id);
        Q_EMIT EstadoCambiado();
        Q_EMIT ListaCambiada();
        Q_EMIT CursorMovido();
        return;
    }

    // Edición: solo los campos cambiados.
    tValoresFila valores;
    // Only changed fields are written and checked against order and filter.
    QStringList cambiados;
    for (int i = 0; i < n; ++i)
        if (m_modificados[i]) {
            valores.append({m_def->campos[i].nombre, m_bufer[i]});
            cambiados << m_def->campos[i].nombre;
        }
    const qint64 id = m_bufer.at(0).toLongLong();
    CambiarFila(m_conexion, m_def->nombre, id, valores, this);
    const tFila fila = m_bufer;
    m_estado = Navegacion;
    m_bufer.clear();
    ComprobarCache();
    m_cache.insert(id, fila);
    Q_EMIT EstadoCambiado();
    // The cursor follows the record to its new place; otherwise only the current row is repainted.
    if (AfectaAOrdenOFiltro(cambiados)) {
        if (m_listaObsoleta)
            MarcarObsoleta(id);
        else
            Reubicar(id);
        Q_EMIT ListaCambiada();
        Q_EMIT CursorMovido();
    } else {
        Q_EMIT FilaActualizada(RecNo());
    }
}

// Nothing reaches the database; the buffer and change flags are simply dropped.
void tTabla::Cancel()
{
    if (!EnEdicion())
        return;
    m_bufer.clear();
    m_modificados.clear();
    FijarEstado(Navegacion);
    Q_EMIT CursorMovido();
}

// Throws when there is no current record.
void tTabla::Delete()
{
    ExigirActiva();
    // Deleting an unposted insertion just discards it; an edit is cancelled and the stored record
    // is deleted.
    if (m_estado == Insercion) {
        Cancel();
        return;
    }
    if (m_estado == Edicion)
        Cancel();
    const int pos = RecNo();
    if (pos < 0)
        throw EErrorMotorFichero(CodigoMotor::ClaveNoEncontrada,
                                 QStringLiteral("%1 no tiene registro actual que borrar.").arg(Nombre()), Fichero());
    const qint64 id = m_ids[size_t(pos)];
    try {
        BorrarFila(m_conexion, m_def->nombre, id, this);
    } catch (const EErrorMotorFichero &) {
        MarcarObsoleta(0);
        throw;
    }
    m_ids.erase(m_ids.begin() + pos);
    m_cache.remove(id);
    const int n = int(m_ids.size());
    // The cursor keeps its index and lands on the next record, or the last: [2,5,7] at pos 2 gives
    // [2,5] at pos 1.
    m_pos = n == 0 ? -1 : std::min(pos, n - 1);
    m_bof = n == 0;
    m_eof = n == 0;
    Q_EMIT ListaCambiada();
    Q_EMIT CursorMovido();
}

} // namespace velquin
