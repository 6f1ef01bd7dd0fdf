/*
 * Converts values read from storage into typed field values, checks values coming from the program
 * before they are stored, and gives a data set its field lookup and cursor movement. A tRegistro
 * reads one row through its data set, whose ValorCampo takes data fields straight from the row's
 * column, lookup fields from the connection's ValorBusqueda keyed by another data field, and
 * calculated fields from their function. DefinirCampos rebuilds the field list as data fields
 * followed by added fields, keeping labels set by the program. The cursor is the index m_pos plus
 * bof/eof flags; moves call AntesDeMover first and emit CursorMovido only when the index changes.
 */
#include "core/bd/ConjuntoDatos.h"

#include <cmath>
#include <QLocale>

#include "core/comun/Entorno.h"
#include "core/comun/Excepcion.h"
#include "core/bd/Conexion.h"
#include "core/bd/Presentacion.h"

namespace velquin {

// Turns a stored value into the field's type; an invalid or null value gives an invalid QVariant,
// which callers treat as null.
QVariant ValorDeCampo(TipoCampo tipo, const QVariant &g)
{
    if (!g.isValid() || g.isNull())
        return QVariant();
    switch (tipo) {
    case TipoCampo::AutoInc:
    case TipoCampo::Entero:
        return QVariant(g.toLongLong());
    case TipoCampo::Importe:
        // A double read for an amount is already in the stored scale, so it is divided by kEscala
        // before building the Dinero; an integer is taken as ten-thousandths directly.
        if (g.typeId() == QMetaType::Double)
            return QVariant::fromValue(Dinero::DesdeDouble(g.toDouble() / double(Dinero::kEscala)));
        return QVariant::fromValue(Dinero::DesdeDiezmilesimas(g.toLongLong()));
    case TipoCampo::Logico:
        return QVariant(g.toLongLong() != 0);
    case TipoCampo::Fecha: {
        // Only the first ten characters are parsed, so stored text with a time part still yields
        // its date; anything unparsable becomes null.
        const QDate d = QDate::fromString(g.toString().left(10), Qt::ISODate);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case TipoCampo::Texto:
    case TipoCampo::Memo:
        return QVariant(g.toString());
    }
    // Reached only for a type value outside the listed cases; the raw value is returned unchanged.
    return g;
}

Dinero DineroComprobado(double valor, const QString &texto)
{
    // Límite del entero de diezmilésimas, con margen para el redondeo.
    constexpr double kMaximo = 9.2e14;
    // NaN and infinities are rejected as well as magnitudes at or above the limit; the error shows
    // the caller's text, not the double.
    if (!std::isfinite(valor) || std::fabs(valor) >= kMaximo)
        throw ErrorVelquin(QStringLiteral("El importe %1 está fuera del intervalo admitido.").arg(texto));
    return Dinero::DesdeDouble(valor);
}

// Converts a value supplied by the program into the form stored for the field type, throwing
// ErrorVelquin when an amount cannot be read unambiguously; null or invalid input gives null.
QVariant NormalizarValor(TipoCampo tipo, const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QVariant();
    switch (tipo) {
    case TipoCampo::AutoInc:
    case TipoCampo::Entero:
        if (v.metaType() == QMetaType::fromType<Dinero>())
            return QVariant(qint64(v.value<Dinero>().Diezmilesimas() / Dinero::kEscala));
        return QVariant(v.toLongLong());
    case TipoCampo::Importe:
        // Todo importe llega al almacén como Dinero: nunca se cambia por otro valor en silencio.
        if (v.metaType() == QMetaType::fromType<Dinero>())
            return v;
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
            return QVariant::fromValue(DineroComprobado(v.toDouble(), QString::number(v.toDouble(), 'g', 17)));
        if (v.typeId() == QMetaType::QString) {
            const QString texto = v.toString().trimmed();
            // Blank text in an amount field clears the value instead of failing.
            if (texto.isEmpty())
                return QVariant();
            // Con las reglas del programa ("12,50") y, si no, con punto decimal ("12.50").
            bool ok = false;
            double d = LocalePrograma().toDouble(texto, &ok);
            if (!ok)
                d = QLocale::c().toDouble(texto, &ok);
            if (!ok)
                throw ErrorVelquin(QStringLiteral("\"%1\" no es un importe válido.").arg(texto));
            return QVariant::fromValue(DineroComprobado(d, texto));
        }
        // Un entero suelto no dice si son unidades o diezmilésimas (como se guardan).
        throw ErrorVelquin(QStringLiteral("Un importe se da como Dinero, no como el número %1.").arg(v.toString()));
    case TipoCampo::Logico:
        // Any value is accepted here; QVariant::toBool decides what counts as true.
        return QVariant(v.toBool());
    case TipoCampo::Fecha: {
        if (v.typeId() == QMetaType::QDate)
            return v.toDate().isValid() ? v : QVariant();
        if (v.typeId() == QMetaType::QDateTime)
            return QVariant(v.toDateTime().date());
        // Other values are read as ISO text; anything unparsable becomes null instead of raising
        // an error.
        const QDate d = QDate::fromString(v.toString(), Qt::ISODate);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case TipoCampo::Texto:
    case TipoCampo::Memo:
        return QVariant(v.toString());
    }
    return v;
}

// --- tRegistro ---------------------------------------------------------------

QVariant tRegistro::Valor(const QString &campo) const
{
    // Throws if the field does not exist; a record without a row gives an invalid value through
    // ValorCampo.
    return m_conjunto->ValorCampo(m_conjunto->CampoExistente(campo), m_fila);
}

bool tRegistro::TieneCampo(const QString &campo) const
{
    return m_conjunto->Campo(campo) != nullptr;
}

bool tRegistro::EsNulo(const QString &campo) const
{
    const QVariant v = Valor(campo);
    return !v.isValid() || v.isNull();
}

qint64 tRegistro::Entero(const QString &campo) const
{
    const QVariant v = Valor(campo);
    // Amounts are truncated to whole units, matching NormalizarValor for integer fields.
    if (v.metaType() == QMetaType::fromType<Dinero>())
        return v.value<Dinero>().Diezmilesimas() / Dinero::kEscala;
    return v.toLongLong();
}

QString tRegistro::Texto(const QString &campo) const
{
    const tCampo &c = m_conjunto->CampoExistente(campo);
    // Uses the presentation format of the field, so the result can differ from the raw value's own
    // text.
    return TextoPresentacion(c, m_conjunto->ValorCampo(c, m_fila));
}

QDate tRegistro::Fecha(const QString &campo) const
{
    return Valor(campo).toDate();
}

bool tRegistro::Logico(const QString &campo) const
{
    return Valor(campo).toBool();
}

Dinero tRegistro::Importe(const QString &campo) const
{
    // Order matters: Dinero first, null as a zero Dinero, a double as units, and any other value
    // as ten-thousandths.
    const QVariant v = Valor(campo);
    if (v.metaType() == QMetaType::fromType<Dinero>())
        return v.value<Dinero>();
    if (!v.isValid() || v.isNull())
        return Dinero();
    if (v.typeId() == QMetaType::Double)
        return Dinero::DesdeDouble(v.toDouble());
    // Un entero leído tal cual del almacén: diezmilésimas.
    return Dinero::DesdeDiezmilesimas(v.toLongLong());
}

// --- tConjuntoDatos ----------------------------------------------------------

tConjuntoDatos::tConjuntoDatos(tConexion &conexion, const QString &nombreObjeto, QObject *parent)
    : QObject(parent), m_conexion(conexion)
{
    setObjectName(nombreObjeto);
    // The connection keeps this pointer until the destructor removes it, so change notifications
    // reach every open data set.
    m_conexion.Registrar(this);
}

tConjuntoDatos::~tConjuntoDatos()
{
    m_conexion.Quitar(this);
}

const tCampo *tConjuntoDatos::Campo(const QString &nombre) const
{
    const int i = IndiceCampo(nombre);
    // Returns a pointer into m_campos, which stays valid only until the next DefinirCampos.
    return i < 0 ? nullptr : &m_campos[i];
}

const tCampo &tConjuntoDatos::CampoExistente(const QString &nombre) const
{
    const tCampo *c = Campo(nombre);
    if (!c)
        throw ErrorVelquin(QStringLiteral("%1: no existe el campo \"%2\".").arg(Nombre(), nombre));
    return *c;
}

int tConjuntoDatos::IndiceCampo(const QString &nombre) const
{
    // Names are matched case-insensitively through upper-case keys; -1 means no such field.
    return m_indicePorNombre.value(nombre.toUpper(), -1);
}

QStringList tConjuntoDatos::NombresCampos() const
{
    QStringList l;
    for (const tCampo &c : m_campos)
        l << c.nombre;
    return l;
}

void tConjuntoDatos::FijarEtiqueta(const QString &campo, const QString &etiqueta)
{
    // Kept by name in m_etiquetas so that DefinirCampos reapplies it after the fields are
    // redefined; it is also applied now to the current and the added fields.
    m_etiquetas.insert(campo.toUpper(), etiqueta);
    const int i = IndiceCampo(campo);
    if (i >= 0)
        m_campos[i].etiqueta = etiqueta;
    for (tCampo &a : m_anadidos)
        if (a.nombre.compare(campo, Qt::CaseInsensitive) == 0)
            a.etiqueta = etiqueta;
}

// Replaces the field list with the given fields followed by m_anadidos; indexes of added fields
// therefore shift whenever the data fields change.
void tConjuntoDatos::DefinirCampos(const QList<tCampo> &campos)
{
    QList<tCampo> todos = campos;
    todos += m_anadidos;
    // Las etiquetas fijadas por el programa se conservan al volver a abrir.
    for (tCampo &c : todos) {
        auto it = m_etiquetas.constFind(c.nombre.toUpper());
        if (it != m_etiquetas.constEnd())
            c.etiqueta = *it;
    }
    m_campos = todos;
    m_indicePorNombre.clear();
    for (int i = 0; i < m_campos.size(); ++i) {
        const QString k = m_campos[i].nombre.toUpper();
        // With duplicate names only the first field is reachable by name, so a data field hides an
        // added field of the same name.
        if (!m_indicePorNombre.contains(k))
            m_indicePorNombre.insert(k, i);
    }
}

// Adds a field whose value is looked up in another table using this set's key field; the key must
// be a data field when the value is read, or the lookup gives null.
void tConjuntoDatos::AnadirBusqueda(const QString &nombre, const QString &campoClave, const QString &tabla,
                                    const QString &claveTabla, const QString &resultado, const QString &etiqueta,
                                    TipoCampo tipo)
{
    tCampo c;
    c.nombre = nombre;
    c.tipo = tipo;
    c.clase = ClaseCampo::Busqueda;
    c.etiqueta = etiqueta;
    c.campoClave = campoClave;
    c.tablaBusqueda = tabla;
    c.claveBusqueda = claveTabla;
    c.resultado = resultado;
    m_anadidos << c;
    // Only data fields are passed back because DefinirCampos appends m_anadidos again; passing all
    // fields would duplicate earlier added fields.
    QList<tCampo> datos;
    for (const tCampo &x : std::as_const(m_campos))
        if (x.clase == ClaseCampo::Datos)
            datos << x;
    DefinirCampos(datos);
}

void tConjuntoDatos::AnadirCalculado(const QString &nombre, TipoCampo tipo,
                                     std::function<QVariant(const tRegistro &)> calcular, const QString &etiqueta)
{
    tCampo c;
    c.nombre = nombre;
    c.tipo = tipo;
    c.clase = ClaseCampo::Calculado;
    c.etiqueta = etiqueta;
    c.calcular = std::move(calcular);
    m_anadidos << c;
    QList<tCampo> datos;
    for (const tCampo &x : std::as_const(m_campos))
        if (x.clase == ClaseCampo::Datos)
            datos << x;
    DefinirCampos(datos);
}

QVariant tConjuntoDatos::ValorCampo(const tCampo &c, const tFila *fila) const
{
    if (!fila)
        return QVariant();
    switch (c.clase) {
    case ClaseCampo::Datos:
        // A column outside the row gives null instead of failing.
        return c.columna >= 0 && c.columna < fila->size() ? fila->at(c.columna) : QVariant();
    case ClaseCampo::Busqueda: {
        const tCampo *clave = Campo(c.campoClave);
        if (!clave || clave->clase != ClaseCampo::Datos)
            return QVariant();
        const QVariant k = ValorCampo(*clave, fila);
        if (k.isNull() || !k.isValid())
            return QVariant();
        // The result from the connection is converted with ValorDeCampo to the lookup field's own
        // type.
        return ValorDeCampo(c.tipo, m_conexion.ValorBusqueda(c.tablaBusqueda, c.claveBusqueda, c.resultado, k));
    }
    case ClaseCampo::Calculado:
        // The calculation sees the same row through a tRegistro, so it can read any field,
        // including other calculated ones.
        return c.calcular ? c.calcular(tRegistro(this, fila)) : QVariant();
    }
    return QVariant();
}

void tConjuntoDatos::FijarEstado(Estado e)
{
    // The signal is emitted only on a real change, so setting the same state twice notifies
    // nobody.
    if (m_estado == e)
        return;
    m_estado = e;
    Q_EMIT EstadoCambiado();
}

const tFila *tConjuntoDatos::FilaActual() const
{
    const int n = RecordCount();
    if (m_pos < 0 || m_pos >= n)
        return nullptr;
    return FilaEn(m_pos);
}

// Clamps the stored position into range as a side effect: with 3 rows and m_pos 5 it becomes 2;
// with no rows it returns -1 and leaves m_pos alone.
int tConjuntoDatos::RecNo() const
{
    const int n = RecordCount();
    if (n == 0)
        return -1;
    if (m_pos >= n)
        m_pos = n - 1;
    if (m_pos < 0)
        m_pos = 0;
    return m_pos;
}

// Flags are always updated, but CursorMovido is emitted only when the index changed.
void tConjuntoDatos::MoverA(int fila, bool bof, bool eof)
{
    const int anterior = m_pos;
    m_pos = fila;
    m_bof = bof;
    m_eof = eof;
    if (anterior != m_pos)
        Q_EMIT CursorMovido();
}

// Resets position and flags without AntesDeMover or any signal.
void tConjuntoDatos::ReiniciarCursor()
{
    const int n = RecordCount();
    m_pos = n > 0 ? 0 : -1;
    m_bof = true;
    m_eof = n == 0;
}

void tConjuntoDatos::First()
{
    if (!Activa())
        throw ErrorVelquin(QStringLiteral("%1 no está abierta.").arg(Nombre()));
    AntesDeMover();
    const int n = RecordCount();
    MoverA(n > 0 ? 0 : -1, true, n == 0);
}

void tConjuntoDatos::Last()
{
    if (!Activa())
        throw ErrorVelquin(QStringLiteral("%1 no está abierta.").arg(Nombre()));
    AntesDeMover();
    const int n = RecordCount();
    // On an empty set this gives position -1 with both bof and eof true.
    MoverA(n - 1, n == 0, true);
}

void tConjuntoDatos::Next()
{
    if (!Activa())
        throw ErrorVelquin(QStringLiteral("%1 no está abierta.").arg(Nombre()));
    AntesDeMover();
    const int n = RecordCount();
    if (m_pos + 1 < n)
        MoverA(m_pos + 1, false, false);
    else
        MoverA(n > 0 ? n - 1 : -1, n == 0, true);
}

void tConjuntoDatos::Prior()
{
    if (!Activa())
        throw ErrorVelquin(QStringLiteral("%1 no está abierta.").arg(Nombre()));
    AntesDeMover();
    const int n = RecordCount();
    if (m_pos > 0 && m_pos < n)
        MoverA(m_pos - 1, false, false);
    else
        MoverA(n > 0 ? 0 : -1, true, n == 0);
}

bool tConjuntoDatos::Eof() const
{
    // An inactive or empty set reports end regardless of the flags.
    return !Activa() || m_eof || RecordCount() == 0;
}

bool tConjuntoDatos::Bof() const
{
    return !Activa() || m_bof || RecordCount() == 0;
}

bool tConjuntoDatos::IrAFila(int fila)
{
    if (!Activa())
        return false;
    // AntesDeMover runs even when the requested row is then rejected and the cursor does not move.
    AntesDeMover();
    const int n = RecordCount();
    if (fila < 0 || fila >= n)
        return false;
    MoverA(fila, false, false);
    return true;
}

QVariant tConjuntoDatos::Valor(const QString &campo) const
{
    return ValorCampo(CampoExistente(campo), FilaActual());
}

bool tConjuntoDatos::EsNulo(const QString &campo) const
{
    return RegistroActual().EsNulo(campo);
}

qint64 tConjuntoDatos::Entero(const QString &campo) const
{
    return RegistroActual().Entero(campo);
}

QString tConjuntoDatos::Texto(const QString &campo) const
{
    const QVariant v = Valor(campo);
    // A value that is already text is returned as stored; other types go through presentation
    // formatting.
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    return TextoCampo(campo);
}

QDate tConjuntoDatos::Fecha(const QString &campo) const
{
    return RegistroActual().Fecha(campo);
}

bool tConjuntoDatos::Logico(const QString &campo) const
{
    return RegistroActual().Logico(campo);
}

Dinero tConjuntoDatos::Importe(const QString &campo) const
{
    return RegistroActual().Importe(campo);
}

QString tConjuntoDatos::TextoCampo(const QString &campo) const
{
    const tCampo &c = CampoExistente(campo);
    return TextoPresentacion(c, ValorCampo(c, FilaActual()));
}

tRegistro tConjuntoDatos::RegistroActual() const
{
    return tRegistro(this, FilaActual());
}

QVariant tConjuntoDatos::ValorEnFila(int fila, int indiceCampo) const
{
    // An unknown field index, including -1 from a name that is not found, gives null.
    if (indiceCampo < 0 || indiceCampo >= m_campos.size())
        return QVariant();
    return ValorCampo(m_campos[indiceCampo], FilaEn(fila));
}

QVariant tConjuntoDatos::ValorEnFila(int fila, const QString &campo) const
{
    return ValorEnFila(fila, IndiceCampo(campo));
}

QString tConjuntoDatos::TextoEnFila(int fila, int indiceCampo) const
{
    if (indiceCampo < 0 || indiceCampo >= m_campos.size())
        return QString();
    return TextoPresentacion(m_campos[indiceCampo], ValorEnFila(fila, indiceCampo));
}

} // namespace velquin
