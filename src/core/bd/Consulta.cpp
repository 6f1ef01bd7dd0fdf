/*
 * Implements a read-only query over the connection. The SQL text and named parameters are stored
 * first. Abrir prepares a statement, binds every parameter it declares, builds the fields from the
 * result columns and reads all rows into memory before placing the cursor. Opening takes a use of
 * the connection with Usar; Cerrar, the destructor or a failed Abrir gives it back with Soltar,
 * while CerrarPorConexion only drops the flag. Ejecutar runs the text as a command and reports
 * every table of the connection as changed.
 */
#include "core/bd/Consulta.h"

#include <sqlite3.h>

#include "core/comun/Excepcion.h"
#include "core/bd/Conexion.h"

namespace velquin {

tConsulta::tConsulta(tConexion &conexion, const QString &nombreObjeto, QObject *parent)
    : tConjuntoDatos(conexion, nombreObjeto, parent)
{
}

tConsulta::~tConsulta()
{
    // m_usando is true only while a use taken by Abrir is still held, so Usar and Soltar stay
    // balanced.
    if (m_usando)
        m_conexion.Soltar();
}

void tConsulta::FijarSql(const QString &sql)
{
    // Closing first means rows read with the old text never stay under the new one.
    if (Activa())
        Cerrar();
    m_sql = sql;
}

void tConsulta::FijarSql(const QStringList &lineas)
{
    FijarSql(lineas.join(QLatin1Char('\n')));
}

void tConsulta::FijarParametro(const QString &nombre, const QVariant &valor)
{
    // Names are kept with a leading colon and in lower case, so "Fecha", ":fecha" and ":FECHA" are
    // the same parameter. Setting the same name again replaces its value.
    QString n = nombre;
    if (!n.startsWith(QLatin1Char(':')))
        n.prepend(QLatin1Char(':'));
    m_parametros.insert(n.toLower(), valor);
}

void tConsulta::Enlazar(tSentencia &s) const
{
    // Statement parameters count from 1. Any parameter without a stored value throws before the
    // statement runs. Stored values the text does not use are ignored.
    for (int i = 1; i <= s.NumeroParametros(); ++i) {
        const QString n = s.NombreParametro(i).toLower();
        auto it = m_parametros.constFind(n);
        if (it == m_parametros.constEnd())
            throw ErrorVelquin(QStringLiteral("%1: falta el valor del parámetro %2.").arg(Nombre(), n));
        s.Enlazar(i, *it);
    }
}

void tConsulta::Abrir()
{
    if (Activa())
        return;
    if (m_sql.trimmed().isEmpty())
        throw ErrorVelquin(QStringLiteral("%1 no tiene texto SQL.").arg(Nombre()));
    m_conexion.Usar();
    // The flag is set right after Usar, so any failure below can release the use.
    m_usando = true;
    try {
        tSentencia s(m_conexion, m_sql);
        Enlazar(s);
        // Campos del resultado: nombres únicos y tipos de las tablas.
        QList<tCampo> campos;
        QHash<QString, int> vistos;
        QList<bool> tipoConocido;
        for (int i = 0; i < s.Columnas(); ++i) {
            QString nombre = s.NombreColumna(i);
            const QString clave = nombre.toUpper();
            // Repeated names are compared without case. Columns IdRegistro, idregistro and
            // IdRegistro become IdRegistro, idregistro_1 and IdRegistro_2.
            const int veces = vistos.value(clave, 0);
            vistos[clave] = veces + 1;
            if (veces > 0)
                nombre += QStringLiteral("_%1").arg(veces);
            // The type comes from a table field of the same name, or else from a declared type
            // containing TEXT. Otherwise the column stays Entero and is marked unknown.
            TipoCampo tipo = TipoCampo::Entero;
            bool conocido = TipoCampoPorNombre(nombre, tipo);
            if (!conocido && s.TipoDeclarado(i).toUpper().contains(QStringLiteral("TEXT"))) {
                tipo = TipoCampo::Texto;
                conocido = true;
            }
            tCampo c;
            c.nombre = nombre;
            c.tipo = tipo;
            c.columna = i;
            campos << c;
            tipoConocido << conocido;
        }
        m_filas.clear();
        bool primera = true;
        while (s.Paso()) {
            // Only the first row decides; with no rows, unknown columns stay Entero.
            if (primera) {
                // Columnas sin tipo conocido (expresiones): el de lo guardado en la primera fila.
                for (int i = 0; i < campos.size(); ++i)
                    if (!tipoConocido[i] && s.TipoAlmacenado(i) == SQLITE_TEXT)
                        campos[i].tipo = TipoCampo::Texto;
                primera = false;
            }
            tFila f(campos.size());
            for (int i = 0; i < campos.size(); ++i)
                f[i] = ValorDeCampo(campos[i].tipo, s.Valor(i));
            m_filas.push_back(std::move(f));
        }
        DefinirCampos(campos);
    } catch (...) {
        // On any failure the rows are dropped, the use is released and the error is rethrown, so
        // the query stays Inactivo.
        m_filas.clear();
        m_usando = false;
        m_conexion.Soltar();
        throw;
    }
    m_estado = Navegacion;
    const int n = int(m_filas.size());
    // With rows the cursor starts at 0 with Bof set. With none it is at -1 with both Bof and Eof
    // set.
    m_pos = n > 0 ? 0 : -1;
    m_bof = true;
    m_eof = n == 0;
    Q_EMIT EstadoCambiado();
    Q_EMIT ListaCambiada();
    Q_EMIT CursorMovido();
}

void tConsulta::Cerrar()
{
    if (!Activa())
        return;
    m_filas.clear();
    // Clearing alone keeps the capacity; shrink_to_fit also frees the memory.
    m_filas.shrink_to_fit();
    m_estado = Inactivo;
    m_pos = -1;
    if (m_usando) {
        m_usando = false;
        m_conexion.Soltar();
    }
    Q_EMIT EstadoCambiado();
    Q_EMIT ListaCambiada();
}

void tConsulta::CerrarPorConexion()
{
    if (!Activa())
        return;
    m_filas.clear();
    m_estado = Inactivo;
    // The flag is cleared without calling Soltar, so neither this method nor the destructor
    // releases the use.
    m_usando = false;
    m_pos = -1;
    Q_EMIT EstadoCambiado();
    Q_EMIT ListaCambiada();
}

void tConsulta::Refresh()
{
    if (!Activa())
        return;
    const int pos = m_pos;
    Cerrar();
    Abrir();
    // The old position is kept when it still exists. Position 3 with 5 rows after reopening moves
    // to 3; with 2 rows the cursor stays at 0, where Abrir left it.
    if (pos > 0 && pos < RecordCount())
        MoverA(pos, false, false);
}

void tConsulta::Ejecutar()
{
    if (Activa())
        Cerrar();
    m_conexion.Usar();
    // The guard releases the use on every exit, including a throw from tSentencia, Enlazar or
    // Ejecutar.
    struct Soltar {
        tConexion &c;
        ~Soltar() { c.Soltar(); }
    } soltar{m_conexion};
    tSentencia s(m_conexion, m_sql);
    Enlazar(s);
    s.Ejecutar();
    // Cualquier tabla pudo cambiar.
    for (const QString &t : m_conexion.Tablas())
        m_conexion.NotificarCambio(t, {}, true);
}

int tConsulta::RecordCount() const
{
    // A closed query reports 0 rows, whatever m_filas holds.
    return Activa() ? int(m_filas.size()) : 0;
}

const tFila *tConsulta::FilaEn(int fila) const
{
    if (!Activa() || fila < 0 || fila >= int(m_filas.size()))
        return nullptr;
    return &m_filas[size_t(fila)];
}

} // namespace velquin
