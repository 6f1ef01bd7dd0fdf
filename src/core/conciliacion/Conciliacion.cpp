// Conciliación con el extracto del banco: extractos guardados, punteo, cierre y
// la propuesta que sale de un fichero del banco.
#include "core/conciliacion/Conciliacion.h"

#include <QHash>

#include "core/apuntes/ServicioApuntes.h"
#include "core/bd/Conexion.h"
#include "core/bd/ConjuntoDatos.h"
#include "core/bd/EscrituraFilas.h"
#include "core/bd/Esquema.h"
#include "core/bd/Presentacion.h"
#include "core/comun/Excepcion.h"
#include "core/comun/FormatosPrograma.h"
#include "core/comun/Reloj.h"
#include "core/datos/ModuloDatos.h"
#include "core/opciones/Opciones.h"

namespace velquin {

// Name of the group that GrupoAjuste looks up, or creates, under the "Grupos Especiales" class. It
// is declared outside the anonymous namespace, so it has external linkage.
const char *const kGrupoAjuste = "Ajuste de conciliación";

namespace {

// Table names passed to DefinicionTabla, InsertarFila, CambiarFila and BorrarFila; the SQL text
// repeats them literally.
const QString kConciliaciones = QStringLiteral("AuxConciliaciones");
const QString kConciliados = QStringLiteral("AuxConciliados");
const QString kGruposEspeciales = QStringLiteral("Grupos Especiales");
// Importe con signo de un apunte en SQL.
const QString kConSigno = QStringLiteral("CASE WHEN a.pTipoOperacion = 0 THEN a.Importe ELSE -a.Importe END");

// Wraps an amount in a QVariant so it can go into a row written by InsertarFila or CambiarFila.
QVariant D(Dinero d) { return QVariant::fromValue(d); }
// Amounts are stored as integer ten-thousandths, so for example 12345 read from a column becomes
// 1.2345 here.
Dinero DeEntero(qint64 v) { return Dinero::DesdeDiezmilesimas(v); }

// Builds both auxiliary tables from their schema definitions; SqlCrearTabla can return several
// statements per table. Callers run this only after HayTablasConciliacion reports the tables
// missing.
void CrearTablas(tConexion &db)
{
    for (const QString &t : {kConciliaciones, kConciliados})
        for (const QString &orden : SqlCrearTabla(*DefinicionTabla(t)))
            db.Ejecutar(orden);
}

// Column order here must match the indexes read by LeerCabecera. The text ends in a space so
// callers can append a JOIN or WHERE clause. The LEFT JOIN keeps extracts whose account row is
// gone, with account index 0 and an empty name.
const QString kSelectCabecera = QStringLiteral(
    "SELECT k.IdRegistro, k.IdCuenta, ifnull(c.IndCuenta, 0), ifnull(c.Cuenta, ''), k.Extracto, k.FechaInicio, "
    "k.FechaFin, k.SaldoInicial, k.SaldoFinal, k.fCerrada, k.FechaCierre, ifnull(k.fAnterior, 0), "
    "ifnull(k.Fichero, '') FROM AuxConciliaciones k LEFT JOIN BdCuentas c ON c.IdRegistro = k.IdCuenta ");

// Dates are stored as ISO text; an empty FechaInicio gives an invalid QDate, which Abrir,
// CambiarCabecera and Cerrar read as "no start date yet".
tConciliacion LeerCabecera(const tSentencia &s)
{
    tConciliacion c;
    c.id = s.Entero(0);
    c.idCuenta = s.Entero(1);
    c.cuenta = s.Entero(2);
    c.nombreCuenta = s.Texto(3);
    c.extracto = s.Texto(4);
    c.desde = QDate::fromString(s.Texto(5), Qt::ISODate);
    c.hasta = QDate::fromString(s.Texto(6), Qt::ISODate);
    c.saldoInicial = DeEntero(s.Entero(7));
    c.saldoFinal = DeEntero(s.Entero(8));
    c.cerrada = s.Entero(9) != 0;
    c.cierre = QDateTime::fromString(s.Texto(10), Qt::ISODate);
    c.anterior = s.Entero(11) != 0;
    c.fichero = s.Texto(12);
    return c;
}

// Reads only the first row matching the appended clause. When the tables do not exist yet, it
// answers false without querying. Pass a null c to test only for existence.
bool UnaCabecera(tConexion &db, const QString &donde, const QVariantList &p, tConciliacion *c)
{
    if (!HayTablasConciliacion(db))
        return false;
    tSentencia s(db, kSelectCabecera + donde);
    s.Enlazar(p);
    if (!s.Paso())
        return false;
    if (c)
        *c = LeerCabecera(s);
    return true;
}

} // namespace

// paso is 10 raised to (Dinero::kDecimales − currency decimals). If kDecimales is 4 and the
// currency shows 2 decimals, paso is 100. Then 123400 (12.34) divides evenly and gets the normal
// field format, while 123456 (12.3456) is shown with all four decimals.
QString TextoImporteExacto(Dinero d)
{
    const int decimales = DecimalesMonedaSistema();
    qint64 paso = 1;
    for (int i = decimales; i < Dinero::kDecimales; ++i)
        paso *= 10;
    if (d.Diezmilesimas() % paso == 0)
        return TextoImporteCampo(d, QStringLiteral("Importe"));
    // Con más decimales de los que muestra la moneda: todos, para que no parezca cero.
    return FormatearImporte(d, QStringLiteral("#,##0.0000"));
}

// Pendiente and any value outside the enum both fall through to the text after the switch.
QString TextoEstado(tEstadoConciliacion e)
{
    switch (e) {
    case tEstadoConciliacion::Punteado: return QStringLiteral("Punteado");
    case tEstadoConciliacion::Conciliado: return QStringLiteral("Conciliado");
    case tEstadoConciliacion::Pendiente: break;
    }
    return QStringLiteral("Pendiente");
}

// Only punteado and conciliated apuntes get a letter; pending ones show an empty cell.
QString LetraEstado(tEstadoConciliacion e)
{
    switch (e) {
    case tEstadoConciliacion::Punteado: return QStringLiteral("P");
    case tEstadoConciliacion::Conciliado: return QStringLiteral("C");
    case tEstadoConciliacion::Pendiente: break;
    }
    return QString();
}

// Both tables must be present in the main schema; if only one of them exists, it counts as no
// tables.
bool HayTablasConciliacion(tConexion &db)
{
    tUsoConexion uso(db);
    return db.ValorUnico(QStringLiteral("SELECT count(*) FROM main.sqlite_master WHERE type = 'table' AND name IN "
                                        "('AuxConciliaciones', 'AuxConciliados')"))
               .toLongLong() == 2;
}

// Gives accounts that already have apuntes flagged fConciliado, but no link in AuxConciliados, one
// closed extract named "anterior". That extract spans their first to last date and holds those
// apuntes. The caller must hold a transaction. Returns how many extracts were created.
int CrearConciliacionesAnteriores(TFormDatos &datos)
{
    tConexion &db = datos.DbVelquin;
    if (!db.EnTransaccion())
        throw ErrorVelquin(QStringLiteral("Las conciliaciones solo se graban dentro de una transacción."));
    tUsoConexion uso(db);
    if (!HayTablasConciliacion(db))
        CrearTablas(db);
    // Por cuenta: los conciliados sin extracto, su primera y última fecha y su suma.
    struct tAnterior {
        qint64 cuenta = 0, idCuenta = 0;
        QString desde, hasta;
        qint64 suma = 0, inicial = 0;
    };
    QList<tAnterior> anteriores;
    {
        // The signed sum counts type 0 as positive and any other type as negative. Type 0 for 100
        // plus type 1 for 30 gives 70. The statement lives only in this block, so all rows are
        // collected before any insert runs.
        tSentencia s(db, QStringLiteral("SELECT a.pCuenta, c.IdRegistro, min(a.Fecha), max(a.Fecha), "
                                        "SUMAR_IMPORTES(0, sum(%1)), ifnull(c.SaldoInicial, 0) FROM BdApuntes a JOIN "
                                        "BdCuentas c ON c.IndCuenta = a.pCuenta WHERE a.fConciliado = 1 AND NOT EXISTS "
                                        "(SELECT 1 FROM AuxConciliados k WHERE k.IdApunte = a.IdRegistro) GROUP BY "
                                        "a.pCuenta, c.IdRegistro")
                             .arg(kConSigno));
        while (s.Paso())
            anteriores.append({s.Entero(0), s.Entero(1), s.Texto(2), s.Texto(3), s.Entero(4), s.Entero(5)});
    }
    int creados = 0;
    // One pass per account found above; each created extract is linked to its apuntes before the
    // next account is checked.
    for (const tAnterior &a : std::as_const(anteriores)) {
        // Una cuenta que ya tiene extractos no recibe uno "anterior" detrás de ellos.
        if (db.ValorUnico(QStringLiteral("SELECT count(*) FROM AuxConciliaciones WHERE IdCuenta = ?1"), {a.idCuenta})
                .toLongLong() > 0)
            continue;
        // SaldoFinal is the account's initial balance plus the signed sum, so an initial of 1000
        // and a sum of 250 give 1250.
        const Dinero inicial = DeEntero(a.inicial);
        const qint64 id = InsertarFila(db, kConciliaciones,
                                       {{QStringLiteral("IdCuenta"), a.idCuenta},
                                        {QStringLiteral("Extracto"), QStringLiteral("anterior")},
                                        {QStringLiteral("FechaInicio"), a.desde},
                                        {QStringLiteral("FechaFin"), a.hasta},
                                        {QStringLiteral("SaldoInicial"), D(inicial)},
                                        {QStringLiteral("SaldoFinal"), D(inicial + DeEntero(a.suma))},
                                        {QStringLiteral("fCerrada"), true},
                                        {QStringLiteral("FechaCierre"), Ahora().toString(Qt::ISODate)},
                                        {QStringLiteral("fAnterior"), true}});
        // Uses the same NOT EXISTS filter as the grouping query, so exactly the apuntes summed
        // above are linked.
        QList<qint64> ids;
        {
            tSentencia s(db, QStringLiteral("SELECT a.IdRegistro FROM BdApuntes a WHERE a.pCuenta = ?1 AND "
                                            "a.fConciliado = 1 AND NOT EXISTS (SELECT 1 FROM AuxConciliados k WHERE "
                                            "k.IdApunte = a.IdRegistro)"));
            s.EnlazarEntero(1, a.cuenta);
            while (s.Paso())
                ids << s.Entero(0);
        }
        // Once linked, these apuntes fall out of the NOT EXISTS filters, so a second run finds
        // nothing to do for this account.
        for (qint64 apunte : std::as_const(ids))
            InsertarFila(db, kConciliados, {{QStringLiteral("pConciliacion"), id}, {QStringLiteral("IdApunte"), apunte}});
        ++creados;
    }
    return creados;
}

// Runs once per database. If the tables already exist, it returns 0 and changes nothing. Otherwise
// it creates the tables and the "anterior" extracts in a single transaction; any exception rolls
// that transaction back and is rethrown.
int PrepararConciliaciones(TFormDatos &datos)
{
    tConexion &db = datos.DbVelquin;
    tUsoConexion uso(db);
    if (HayTablasConciliacion(db))
        return 0;
    tTransaccion t(db);
    try {
        const int n = CrearConciliacionesAnteriores(datos);
        t.Confirmar();
        return n;
    } catch (...) {
        t.Deshacer();
        throw;
    }
}

// True only for apuntes whose fConciliado flag is set; a punteado link in an open extract does not
// count.
bool EstaConciliado(TFormDatos &datos, qint64 idApunte)
{
    return EstadoApunte(datos, idApunte) == tEstadoConciliacion::Conciliado;
}

// The fConciliado flag, set by Cerrar, wins over everything else. Without it, a row in
// AuxConciliados means punteado in an open extract; otherwise the apunte is pending.
tEstadoConciliacion EstadoApunte(TFormDatos &datos, qint64 idApunte)
{
    tConexion &db = datos.DbVelquin;
    tUsoConexion uso(db);
    if (db.ValorUnico(QStringLiteral("SELECT fConciliado FROM BdApuntes WHERE IdRegistro = ?1"), {idApunte}).toLongLong())
        return tEstadoConciliacion::Conciliado;
    if (!HayTablasConciliacion(db))
        return tEstadoConciliacion::Pendiente;
    return db.ValorUnico(QStringLiteral("SELECT count(*) FROM AuxConciliados WHERE IdApunte = ?1"), {idApunte})
                   .toLongLong() > 0
               ? tEstadoConciliacion::Punteado
               : tEstadoConciliacion::Pendiente;
}

// Starts from the extract name "anterior" and the account of the apunte itself. If the apunte is
// linked to an extract, that extract's name is used, and its account name too when it has one.
// accion completes the sentence at the end.
QString MensajeConciliado(TFormDatos &datos, qint64 idApunte, const QString &accion)
{
    tConexion &db = datos.DbVelquin;
    tUsoConexion uso(db);
    tConciliacion c;
    QString extracto = QStringLiteral("anterior");
    QString cuenta = db.ValorUnico(QStringLiteral("SELECT c.Cuenta FROM BdApuntes a JOIN BdCuentas c ON c.IndCuenta = "
                                                  "a.pCuenta WHERE a.IdRegistro = ?1"),
                                   {idApunte})
                         .toString();
    if (UnaCabecera(db, QStringLiteral("JOIN AuxConciliados p ON p.pConciliacion = k.IdRegistro WHERE p.IdApunte = ?1"),
                    {idApunte}, &c)) {
        extracto = c.extracto;
        if (!c.nombreCuenta.isEmpty())
            cuenta = c.nombreCuenta;
    }
    return QStringLiteral("El apunte está conciliado en el extracto %1 de %2; reabra esa conciliación para %3.")
        .arg(extracto, cuenta, accion);
}

// The field name is checked against the BdApuntes schema definition and quoted by Identificador
// before it is formatted into the SQL, so only real columns reach the query. Throws for an unknown
// field.
qint64 ConciliadosPorCatalogo(TFormDatos &datos, const QString &campo, qint64 valor)
{
    const DefCampo *c = DefinicionTabla(QStringLiteral("BdApuntes"))->Campo(campo);
    if (!c)
        throw ErrorVelquin(QStringLiteral("BdApuntes no tiene el campo \"%1\".").arg(campo));
    tConexion &db = datos.DbVelquin;
    tUsoConexion uso(db);
    return db
        .ValorUnico(QStringLiteral("SELECT count(*) FROM BdApuntes WHERE %1 = ?1 AND fConciliado = 1")
                        .arg(Identificador(c->nombre)),
                    {valor})
        .toLongLong();
}

// One prepared statement is reset and rebound for each id. Ids with no row add nothing, and an id
// repeated in the list is counted each time.
qint64 ConciliadosEntre(TFormDatos &datos, const QList<qint64> &ids)
{
    tConexion &db = datos.DbVelquin;
    tUsoConexion uso(db);
    tSentencia s(db, QStringLiteral("SELECT fConciliado FROM BdApuntes WHERE IdRegistro = ?1"));
    qint64 n = 0;
    for (qint64 id : ids) {
        s.Reiniciar();
        s.EnlazarEntero(1, id);
        if (s.Paso() && s.Entero(0) != 0)
            ++n;
    }
    return n;
}

// Apuntes linked to extracts that are still open. A negative cuenta makes "?1 < 0" true and
// returns the links of every account.
QList<qint64> PunteadosAbiertos(TFormDatos &datos, qint64 cuenta)
{
    QList<qint64> r;
    tConexion &db = datos.DbVelquin;
    tUsoConexion uso(db);
    if (!HayTablasConciliacion(db))
        return r;
    tSentencia s(db, QStringLiteral("SELECT p.IdApunte FROM AuxConciliados p JOIN AuxConciliaciones k ON k.IdRegistro = "
                                    "p.pConciliacion JOIN BdApuntes a ON a.IdRegistro = p.IdApunte WHERE k.fCerrada = 0 "
                                    "AND (?1 < 0 OR a.pCuenta = ?1)"));
    s.EnlazarEntero(1, cuenta);
    while (s.Paso())
        r << s.Entero(0);
    return r;
}

// The account's initial balance (0 if the account row is missing) plus the signed sum of its
// conciliated apuntes.
Dinero SaldoConciliado(TFormDatos &datos, qint64 cuenta)
{
    tConexion &db = datos.DbVelquin;
    tUsoConexion uso(db);
    return DeEntero(db.ValorUnico(QStringLiteral("SELECT SUMAR_IMPORTES(ifnull((SELECT SaldoInicial FROM BdCuentas WHERE "
                                                 "IndCuenta = ?1), 0), ifnull((SELECT sum(%1) FROM BdApuntes a WHERE "
                                                 "a.pCuenta = ?1 AND a.fConciliado = 1), 0))")
                                      .arg(kConSigno),
                                  {cuenta})
                        .toLongLong());
}

// --- Servicio ---------------------------------------------------------------------

tServicioConciliacion::tServicioConciliacion(TFormDatos &datos) : m_datos(datos), m_db(datos.DbVelquin) {}

// Write methods require the caller's transaction so that a failed step, for example in
// AplicarPropuesta, is undone together with the earlier ones.
void tServicioConciliacion::ExigirTransaccion() const
{
    if (!m_db.EnTransaccion())
        throw ErrorVelquin(QStringLiteral("Las conciliaciones solo se graban dentro de una transacción."));
}

// Maps an account index to its BdCuentas row id; a result of 0 is taken as a missing account.
qint64 tServicioConciliacion::IdCuenta(qint64 cuenta)
{
    tUsoConexion uso(m_db);
    const qint64 id =
        m_db.ValorUnico(QStringLiteral("SELECT IdRegistro FROM BdCuentas WHERE IndCuenta = ?1"), {cuenta}).toLongLong();
    if (id == 0)
        throw ErrorVelquin(QStringLiteral("La cuenta no existe."));
    return id;
}

// Abrir refuses a second open extract for an account, so LIMIT 1 picks the only one.
bool tServicioConciliacion::Abierta(qint64 cuenta, tConciliacion *c)
{
    tUsoConexion uso(m_db);
    return UnaCabecera(m_db, QStringLiteral("WHERE c.IndCuenta = ?1 AND k.fCerrada = 0 LIMIT 1"), {cuenta}, c);
}

// Latest closed extract by end date; on equal end dates the higher row id wins.
bool tServicioConciliacion::UltimaCerrada(qint64 cuenta, tConciliacion *c)
{
    tUsoConexion uso(m_db);
    return UnaCabecera(m_db,
                       QStringLiteral("WHERE c.IndCuenta = ?1 AND k.fCerrada = 1 ORDER BY k.FechaFin DESC, "
                                      "k.IdRegistro DESC LIMIT 1"),
                       {cuenta}, c);
}

bool tServicioConciliacion::Leer(qint64 id, tConciliacion *c)
{
    tUsoConexion uso(m_db);
    return UnaCabecera(m_db, QStringLiteral("WHERE k.IdRegistro = ?1"), {id}, c);
}

// Open extracts come first (fCerrada 0 sorts before 1), then closed ones from newest to oldest.
// With no tables, the list is empty.
QList<tConciliacion> tServicioConciliacion::Extractos(qint64 cuenta)
{
    QList<tConciliacion> r;
    tUsoConexion uso(m_db);
    if (!HayTablasConciliacion(m_db))
        return r;
    tSentencia s(m_db, kSelectCabecera + QStringLiteral("WHERE c.IndCuenta = ?1 ORDER BY k.fCerrada, k.FechaFin DESC, "
                                                        "k.IdRegistro DESC"));
    s.EnlazarEntero(1, cuenta);
    while (s.Paso())
        r << LeerCabecera(s);
    return r;
}

// Extracts chain together: a new one starts from the final balance of the last closed one. Without
// one, it starts from the account's own initial balance, or 0 when that is empty.
Dinero tServicioConciliacion::SaldoInicialPropuesto(qint64 cuenta)
{
    tConciliacion c;
    if (UltimaCerrada(cuenta, &c))
        return c.saldoFinal;
    tUsoConexion uso(m_db);
    return DeEntero(
        m_db.ValorUnico(QStringLiteral("SELECT ifnull(SaldoInicial, 0) FROM BdCuentas WHERE IndCuenta = ?1"), {cuenta})
            .toLongLong());
}

// The base is the end month as "yyyy-MM". If an extract of the account already uses it, " (2)", "
// (3)" and so on are appended until a free name is found, so base B becomes "B (2)".
QString tServicioConciliacion::ExtractoPropuesto(qint64 cuenta, const QDate &hasta)
{
    const QString base = hasta.toString(QStringLiteral("yyyy-MM"));
    QSet<QString> usados;
    for (const tConciliacion &c : Extractos(cuenta))
        usados.insert(c.extracto);
    QString r = base;
    for (int i = 2; usados.contains(r); ++i)
        r = QStringLiteral("%1 (%2)").arg(base).arg(i);
    return r;
}

// Three cases. A closed extract lists only its linked apuntes, all marked punteado. Otherwise the
// list holds every apunte of the account not yet conciliated, marked punteado when it has a link;
// closing sets fConciliado, so any link left here belongs to an open extract. Without tables
// nothing is punteado. id 0 means no extract.
QList<tApunteConciliacion> tServicioConciliacion::Apuntes(qint64 cuenta, qint64 id)
{
    QList<tApunteConciliacion> r;
    tUsoConexion uso(m_db);
    const bool hay = HayTablasConciliacion(m_db);
    tConciliacion c;
    const bool cerrada = id != 0 && Leer(id, &c) && c.cerrada;
    QString sql;
    if (cerrada)
        sql = QStringLiteral("SELECT a.IdRegistro, a.Fecha, a.Concepto, %1, 1, ifnull(k.fAjuste, 0) FROM AuxConciliados k "
                             "JOIN BdApuntes a ON a.IdRegistro = k.IdApunte WHERE k.pConciliacion = ?2 ORDER BY "
                             "a.Fecha, a.IdRegistro");
    else if (hay)
        sql = QStringLiteral("SELECT a.IdRegistro, a.Fecha, a.Concepto, %1, k.IdApunte IS NOT NULL, ifnull(k.fAjuste, 0) "
                             "FROM BdApuntes a LEFT JOIN AuxConciliados k ON k.IdApunte = a.IdRegistro WHERE "
                             "a.pCuenta = ?1 AND a.fConciliado = 0 ORDER BY a.Fecha, a.IdRegistro");
    else
        sql = QStringLiteral("SELECT a.IdRegistro, a.Fecha, a.Concepto, %1, 0, 0 FROM BdApuntes a WHERE a.pCuenta = ?1 "
                             "AND a.fConciliado = 0 ORDER BY a.Fecha, a.IdRegistro");
    tSentencia s(m_db, sql.arg(kConSigno));
    // The closed-extract query numbers its only parameter ?2, so in that case both indexes are
    // bound; the other two queries use only ?1.
    if (s.NumeroParametros() >= 1 && !cerrada)
        s.EnlazarEntero(1, cuenta);
    if (cerrada) {
        s.EnlazarEntero(1, cuenta);
        s.EnlazarEntero(2, id);
    }
    while (s.Paso()) {
        tApunteConciliacion a;
        a.id = s.Entero(0);
        a.fecha = QDate::fromString(s.Texto(1), Qt::ISODate);
        a.concepto = s.Texto(2);
        a.importe = DeEntero(s.Entero(3));
        a.punteado = s.Entero(4) != 0;
        a.ajuste = s.Entero(5) != 0;
        r << a;
    }
    return r;
}

// diferencia = final balance − (initial balance + signed sum of linked apuntes). With initial
// 1000, final 1200 and 150 punteado: calculado is 1150 and diferencia is 50. Throws if the extract
// no longer exists.
tCifrasConciliacion tServicioConciliacion::Cifras(qint64 id)
{
    tCifrasConciliacion r;
    tConciliacion c;
    if (!Leer(id, &c))
        throw ErrorVelquin(QStringLiteral("La conciliación ya no existe."));
    tUsoConexion uso(m_db);
    tSentencia s(m_db, QStringLiteral("SELECT count(*), SUMAR_IMPORTES(0, ifnull(sum(%1), 0)) FROM AuxConciliados k JOIN "
                                      "BdApuntes a ON a.IdRegistro = k.IdApunte WHERE k.pConciliacion = ?1")
                           .arg(kConSigno));
    s.EnlazarEntero(1, id);
    if (s.Paso()) {
        r.apuntes = s.Entero(0);
        r.punteado = DeEntero(s.Entero(1));
    }
    r.saldoInicial = c.saldoInicial;
    r.calculado = r.saldoInicial + r.punteado;
    r.diferencia = c.saldoFinal - r.calculado;
    return r;
}

// Ids of the apuntes linked to the extract, in any order; empty if the tables do not exist.
QSet<qint64> tServicioConciliacion::Punteados(qint64 id)
{
    QSet<qint64> r;
    tUsoConexion uso(m_db);
    if (!HayTablasConciliacion(m_db))
        return r;
    tSentencia s(m_db, QStringLiteral("SELECT IdApunte FROM AuxConciliados WHERE pConciliacion = ?1"));
    s.EnlazarEntero(1, id);
    while (s.Paso())
        r.insert(s.Entero(0));
    return r;
}

// Reads the extract or throws. With abierta set, it also throws when the extract is closed; every
// method that changes an open extract calls this first.
tConciliacion tServicioConciliacion::Exigir(qint64 id, bool abierta)
{
    tConciliacion c;
    if (!Leer(id, &c))
        throw ErrorVelquin(QStringLiteral("La conciliación ya no existe."));
    if (abierta && c.cerrada)
        throw ErrorVelquin(QStringLiteral("El extracto %1 ya está cerrado.").arg(c.extracto));
    return c;
}

// Creates the tables if needed, then checks in order: the account exists, it has no open extract,
// the extract name is not blank and the end date is valid. After a closed extract, the end must be
// later and the start is the day after it. The first extract stores no FechaInicio; Cerrar fills
// it later. Returns the new row id.
qint64 tServicioConciliacion::Abrir(qint64 cuenta, const QString &extracto, const QDate &hasta, Dinero saldoFinal,
                                    const QString &fichero)
{
    ExigirTransaccion();
    tUsoConexion uso(m_db);
    if (!HayTablasConciliacion(m_db))
        CrearTablas(m_db);
    const qint64 idCuenta = IdCuenta(cuenta);
    if (Abierta(cuenta, nullptr))
        throw ErrorVelquin(QStringLiteral("La cuenta ya tiene una conciliación abierta."));
    if (extracto.trimmed().isEmpty())
        throw ErrorVelquin(QStringLiteral("Escriba el número del extracto."));
    if (!hasta.isValid())
        throw ErrorVelquin(QStringLiteral("Escriba la fecha final del extracto."));
    tConciliacion ultima;
    QDate desde;
    Dinero inicial = SaldoInicialPropuesto(cuenta);
    if (UltimaCerrada(cuenta, &ultima)) {
        if (hasta <= ultima.hasta)
            throw ErrorVelquin(QStringLiteral("La fecha final debe ser posterior a la del extracto %1 (%2).")
                                   .arg(ultima.extracto, FechaATexto(ultima.hasta)));
        desde = ultima.hasta.addDays(1);
    }
    tValoresFila v{{QStringLiteral("IdCuenta"), idCuenta},
                   {QStringLiteral("Extracto"), extracto.trimmed()},
                   {QStringLiteral("FechaFin"), hasta},
                   {QStringLiteral("SaldoInicial"), D(inicial)},
                   {QStringLiteral("SaldoFinal"), D(saldoFinal)},
                   {QStringLiteral("fCerrada"), false},
                   {QStringLiteral("fAnterior"), false}};
    if (desde.isValid())
        v.append({QStringLiteral("FechaInicio"), desde});
    if (!fichero.isEmpty())
        v.append({QStringLiteral("Fichero"), fichero});
    return InsertarFila(m_db, kConciliaciones, v);
}

// Only the name, end date and final balance change; the start date and initial balance are kept
// from Abrir. An end before an existing start date is refused.
void tServicioConciliacion::CambiarCabecera(qint64 id, const QString &extracto, const QDate &hasta, Dinero saldoFinal)
{
    ExigirTransaccion();
    const tConciliacion c = Exigir(id, true);
    if (extracto.trimmed().isEmpty())
        throw ErrorVelquin(QStringLiteral("Escriba el número del extracto."));
    if (!hasta.isValid())
        throw ErrorVelquin(QStringLiteral("Escriba la fecha final del extracto."));
    if (c.desde.isValid() && hasta < c.desde)
        throw ErrorVelquin(QStringLiteral("La fecha final debe ser posterior a la del extracto anterior."));
    tUsoConexion uso(m_db);
    CambiarFila(m_db, kConciliaciones, id,
                {{QStringLiteral("Extracto"), extracto.trimmed()},
                 {QStringLiteral("FechaFin"), hasta},
                 {QStringLiteral("SaldoFinal"), D(saldoFinal)}});
}

// Unmarking deletes the link only when it belongs to this extract, and does nothing otherwise.
// Marking is idempotent. A new link requires an apunte that exists, belongs to the extract's
// account and is not yet conciliated.
void tServicioConciliacion::Puntear(qint64 id, qint64 idApunte, bool punteado)
{
    ExigirTransaccion();
    const tConciliacion c = Exigir(id, true);
    tUsoConexion uso(m_db);
    const QVariant fila =
        m_db.ValorUnico(QStringLiteral("SELECT IdRegistro FROM AuxConciliados WHERE IdApunte = ?1"), {idApunte});
    if (!punteado) {
        if (fila.isValid() && m_db.ValorUnico(QStringLiteral("SELECT pConciliacion FROM AuxConciliados WHERE "
                                                             "IdRegistro = ?1"),
                                              {fila})
                                      .toLongLong() == id)
            BorrarFila(m_db, kConciliados, fila.toLongLong());
        return;
    }
    if (fila.isValid())
        return; // ya punteado (en este extracto: no hay otro abierto en la cuenta)
    tSentencia s(m_db, QStringLiteral("SELECT pCuenta, fConciliado FROM BdApuntes WHERE IdRegistro = ?1"));
    s.EnlazarEntero(1, idApunte);
    if (!s.Paso())
        throw EErrorMotor(CodigoMotor::RegistroBorrado, QStringLiteral("El apunte %1 ya no existe.").arg(idApunte));
    // Both values are account indexes (pCuenta against the IndCuenta read through the header
    // join).
    if (s.Entero(0) != c.cuenta)
        throw ErrorVelquin(QStringLiteral("El apunte no es de la cuenta de la conciliación."));
    if (s.Entero(1) != 0)
        throw ErrorVelquin(MensajeConciliado(m_datos, idApunte, QStringLiteral("puntearlo de nuevo")));
    InsertarFila(m_db, kConciliados, {{QStringLiteral("pConciliacion"), id}, {QStringLiteral("IdApunte"), idApunte}});
}

// Returns the IndGrupo of the adjustment group and writes the class index through clase. If the
// group is missing, it is created with the next free index across all groups, so a maximum of 17
// gives 18. Throws when the "Grupos Especiales" class is missing.
qint64 tServicioConciliacion::GrupoAjuste(qint64 *clase)
{
    tUsoConexion uso(m_db);
    *clase = m_db.ValorUnico(QStringLiteral("SELECT IndClase FROM BdClases WHERE Clase = ?1 ORDER BY IdRegistro LIMIT 1"),
                             {kGruposEspeciales})
                 .toLongLong();
    if (*clase == 0)
        throw ErrorVelquin(QStringLiteral("Falta la clase \"Grupos Especiales\"."));
    const QString nombre = QString::fromUtf8(kGrupoAjuste);
    const QVariant g = m_db.ValorUnico(
        QStringLiteral("SELECT IndGrupo FROM BdGrupos WHERE pClase = ?1 AND Grupo = ?2 LIMIT 1"), {*clase, nombre});
    if (g.isValid())
        return g.toLongLong();
    const qint64 ind =
        m_db.ValorUnico(QStringLiteral("SELECT ifnull(max(IndGrupo), 0) + 1 FROM BdGrupos")).toLongLong();
    InsertarFila(m_db, QStringLiteral("BdGrupos"),
                 {{QStringLiteral("pClase"), *clase},
                  {QStringLiteral("Grupo"), nombre},
                  {QStringLiteral("GrupoAbrev"), QStringLiteral("Ajuste")},
                  {QStringLiteral("IndGrupo"), ind}});
    return ind;
}

// Adds an apunte for exactly the current difference and links it as an adjustment, so the
// difference becomes zero. A difference of +50 becomes a type 0 apunte of 50; −50 becomes type 1
// of 50, and the signed sum moves by the same amount. It is dated at the extract's end, and its
// concept is cut to 50 characters.
qint64 tServicioConciliacion::CrearAjuste(qint64 id)
{
    ExigirTransaccion();
    const tConciliacion c = Exigir(id, true);
    const tCifrasConciliacion cifras = Cifras(id);
    if (cifras.diferencia.EsCero())
        throw ErrorVelquin(QStringLiteral("No hay diferencia que ajustar."));
    tUsoConexion uso(m_db);
    tApunte a;
    a.cuenta = c.cuenta;
    // La contabilidad del último apunte de la cuenta (o la primera).
    a.conta = m_db.ValorUnico(QStringLiteral("SELECT ifnull((SELECT pConta FROM BdApuntes WHERE pCuenta = ?1 ORDER BY "
                                             "Fecha DESC, IdRegistro DESC LIMIT 1), (SELECT min(IndConta) FROM "
                                             "BdContas))"),
                              {c.cuenta})
                  .toLongLong();
    a.grupo = GrupoAjuste(&a.clase);
    a.fecha = c.hasta;
    a.tipo = cifras.diferencia > Dinero() ? 0 : 1;
    a.importe = cifras.diferencia > Dinero() ? cifras.diferencia : -cifras.diferencia;
    a.concepto = QStringLiteral("Ajuste de conciliación, extracto %1").arg(c.extracto).left(50);
    const qint64 apunte = tServicioApuntes(m_datos).Anadir(a);
    InsertarFila(m_db, kConciliados,
                 {{QStringLiteral("pConciliacion"), id}, {QStringLiteral("IdApunte"), apunte},
                  {QStringLiteral("fAjuste"), true}});
    return apunte;
}

// Needs a zero difference. It sets the closed flag and the close time, fills a missing start date
// with the earliest linked apunte's date, then flags each linked apunte fConciliado. That flag
// removes them from the open lists and makes EstaConciliado true.
void tServicioConciliacion::Cerrar(qint64 id)
{
    ExigirTransaccion();
    const tConciliacion c = Exigir(id, true);
    const tCifrasConciliacion cifras = Cifras(id);
    if (!cifras.diferencia.EsCero())
        throw ErrorVelquin(QStringLiteral("No se puede cerrar la conciliación: la diferencia es %1.")
                               .arg(TextoImporteExacto(cifras.diferencia)));
    tUsoConexion uso(m_db);
    // Una fecha de inicio, si no la hay: la del primer apunte punteado.
    tValoresFila v{{QStringLiteral("fCerrada"), true}, {QStringLiteral("FechaCierre"), Ahora().toString(Qt::ISODate)}};
    if (!c.desde.isValid()) {
        const QVariant primera = m_db.ValorUnico(QStringLiteral("SELECT min(a.Fecha) FROM AuxConciliados k JOIN "
                                                                "BdApuntes a ON a.IdRegistro = k.IdApunte WHERE "
                                                                "k.pConciliacion = ?1"),
                                                 {id});
        if (!primera.isNull())
            v.append({QStringLiteral("FechaInicio"), primera.toString()});
    }
    CambiarFila(m_db, kConciliaciones, id, v);
    tServicioApuntes servicio(m_datos);
    for (qint64 apunte : Punteados(id))
        servicio.FijarConciliado(apunte, true);
}

// Only the latest closed extract of the account can be reopened, and only while no other extract
// is open, so the chain of balances stays in date order. The close time is cleared, and the
// fConciliado flag is removed from each linked apunte.
void tServicioConciliacion::Reabrir(qint64 id)
{
    ExigirTransaccion();
    const tConciliacion c = Exigir(id, false);
    if (!c.cerrada)
        throw ErrorVelquin(QStringLiteral("El extracto %1 ya está abierto.").arg(c.extracto));
    tConciliacion ultima;
    if (!UltimaCerrada(c.cuenta, &ultima) || ultima.id != id)
        throw ErrorVelquin(QStringLiteral("Solo se puede reabrir el último extracto conciliado de la cuenta (%1).")
                               .arg(ultima.extracto));
    if (Abierta(c.cuenta, nullptr))
        throw ErrorVelquin(QStringLiteral("La cuenta ya tiene una conciliación abierta: ciérrela o cancélela antes."));
    tUsoConexion uso(m_db);
    CambiarFila(m_db, kConciliaciones, id, {{QStringLiteral("fCerrada"), false}, {QStringLiteral("FechaCierre"), QVariant()}});
    tServicioApuntes servicio(m_datos);
    for (qint64 apunte : Punteados(id))
        servicio.FijarConciliado(apunte, false);
}

// Only open extracts can be discarded. Link rows are collected first and deleted one by one, then
// the header is deleted; the apuntes themselves stay untouched.
void tServicioConciliacion::Descartar(qint64 id)
{
    ExigirTransaccion();
    Exigir(id, true);
    tUsoConexion uso(m_db);
    QList<qint64> filas;
    {
        tSentencia s(m_db, QStringLiteral("SELECT IdRegistro FROM AuxConciliados WHERE pConciliacion = ?1"));
        s.EnlazarEntero(1, id);
        while (s.Paso())
            filas << s.Entero(0);
    }
    for (qint64 f : std::as_const(filas))
        BorrarFila(m_db, kConciliados, f);
    BorrarFila(m_db, kConciliaciones, id);
}

// --- Propuesta desde un fichero ---------------------------------------------------

tPropuestaConciliacion ProponerConciliacion(TFormDatos &datos, qint64 cuenta, const tCuentaExtracto &fichero,
                                            const QList<qint64> &apuntesImportados)
{
    // Builds the proposal without writing anything. It derives the period and balances from the
    // file, checks the file's totals and balances against its movements, then picks apuntes: the
    // imported ones plus, for each uncovered movement, a free apunte with the same date and
    // amount. Warnings are collected in aviso.
    tPropuestaConciliacion p;
    tServicioConciliacion servicio(datos);
    tConexion &db = datos.DbVelquin;
    tUsoConexion uso(db);
    // Período: el del fichero o, si no lo da, el de sus movimientos.
    QDate menor, mayor;
    Dinero suma, cargos, abonos;
    int nCargos = 0, nAbonos = 0;
    // Movements without a date still count in the sum and totals. Negative amounts are charges and
    // are added as positive values to cargos; zero or positive amounts are credits.
    for (const tMovimiento &m : fichero.movimientos) {
        if (m.fecha.isValid()) {
            if (!menor.isValid() || m.fecha < menor)
                menor = m.fecha;
            if (!mayor.isValid() || m.fecha > mayor)
                mayor = m.fecha;
        }
        suma += m.importe;
        if (m.importe < Dinero()) {
            ++nCargos;
            cargos -= m.importe;
        } else {
            ++nAbonos;
            abonos += m.importe;
        }
    }
    p.desde = fichero.desde.isValid() ? fichero.desde : menor;
    p.hasta = fichero.hasta.isValid() ? fichero.hasta : mayor;
    p.saldoInicialPrograma = servicio.SaldoInicialPropuesto(cuenta);
    p.haySaldoInicial = fichero.haySaldoInicial;
    // The bank's initial balance is the file's own, else the final minus the movements (final 1200
    // and movements 200 give 1000), else the balance the program proposes.
    p.saldoInicialBanco = fichero.haySaldoInicial ? fichero.saldoInicial
                          : fichero.haySaldoFinal  ? fichero.saldoFinal - suma
                                                   : p.saldoInicialPrograma;
    // Without a final balance in the file, the initial balance plus the movements stands in, so
    // saldoCuadra stays false below.
    p.saldoFinal = fichero.haySaldoFinal ? fichero.saldoFinal : p.saldoInicialBanco + suma;
    p.hayTotales = fichero.hayTotales;
    // Counts and amounts must all match; a movement of zero counts as a credit here.
    p.totalesCuadran = fichero.hayTotales && fichero.cargos == nCargos && fichero.abonos == nAbonos &&
                       fichero.totalCargos == cargos && fichero.totalAbonos == abonos;
    // When the initial balance was derived from the final one, this holds by construction.
    p.saldoCuadra = fichero.haySaldoFinal && p.saldoInicialBanco + suma == fichero.saldoFinal;
    p.inicialCuadra = p.saldoInicialBanco == p.saldoInicialPrograma;
    // The extract name is only proposed when there is an end date; otherwise it stays empty and
    // Abrir would refuse it.
    if (p.hasta.isValid())
        p.extracto = servicio.ExtractoPropuesto(cuenta, p.hasta);

    // Apuntes: los importados y, para cada movimiento que falte, un apunte de la cuenta
    // sin conciliar con la misma fecha (la de operación o la valor) y el mismo importe.
    QSet<qint64> elegidos(apuntesImportados.cbegin(), apuntesImportados.cend());
    // Keys join the ISO date and the signed amount in ten-thousandths, the same form built from
    // file movements below, so the two compare as plain strings.
    QHash<QString, QList<qint64>> libres; // fecha|importe -> apuntes sin elegir
    QHash<qint64, QString> claveDe;
    {
        tSentencia s(db, QStringLiteral("SELECT a.IdRegistro, a.Fecha, %1 FROM BdApuntes a WHERE a.pCuenta = ?1 AND "
                                        "a.fConciliado = 0 AND a.Fecha BETWEEN ?2 AND ?3 ORDER BY a.Fecha, a.IdRegistro")
                             .arg(kConSigno));
        s.EnlazarEntero(1, cuenta);
        // The date window is widened by 7 days on each side so value-dated movements still find
        // their apunte; missing ends fall back to very wide bounds. ISO text compares in date
        // order.
        s.EnlazarTexto(2, (p.desde.isValid() ? p.desde.addDays(-7) : QDate(1900, 1, 1)).toString(Qt::ISODate));
        s.EnlazarTexto(3, (p.hasta.isValid() ? p.hasta.addDays(7) : QDate(9999, 12, 31)).toString(Qt::ISODate));
        while (s.Paso()) {
            const QString clave = s.Texto(1) + QLatin1Char('|') + QString::number(s.Entero(2));
            claveDe.insert(s.Entero(0), clave);
            if (!elegidos.contains(s.Entero(0)))
                libres[clave] << s.Entero(0);
        }
    }
    // Cada importado cubre un movimiento: se quitan los movimientos que ya tienen apunte.
    QHash<QString, int> cubiertos;
    // Only imported apuntes found in the window count here; each one covers one movement with its
    // key.
    for (qint64 id : apuntesImportados)
        if (claveDe.contains(id))
            ++cubiertos[claveDe.value(id)];
    // Each movement is first covered by an imported apunte, trying the operation date, then the
    // value date. Otherwise it takes the first free apunte with the same key, which has the lowest
    // id because rows were read in date and id order. takeFirst removes the apunte from the list,
    // so no apunte serves two movements.
    for (const tMovimiento &m : fichero.movimientos) {
        bool hallado = false;
        for (const QDate &f : {m.fecha, m.fechaValor}) {
            if (!f.isValid())
                continue;
            const QString clave = f.toString(Qt::ISODate) + QLatin1Char('|') + QString::number(m.importe.Diezmilesimas());
            if (cubiertos.value(clave) > 0) {
                --cubiertos[clave];
                hallado = true;
                break;
            }
        }
        if (hallado)
            continue;
        for (const QDate &f : {m.fecha, m.fechaValor}) {
            if (!f.isValid())
                continue;
            const QString clave = f.toString(Qt::ISODate) + QLatin1Char('|') + QString::number(m.importe.Diezmilesimas());
            QList<qint64> &l = libres[clave];
            if (!l.isEmpty()) {
                elegidos.insert(l.takeFirst());
                break;
            }
        }
    }
    // Sorted by id, so AplicarPropuesta links the apuntes in a fixed order.
    p.apuntes = QList<qint64>(elegidos.cbegin(), elegidos.cend());
    std::sort(p.apuntes.begin(), p.apuntes.end());
    // Diferencia: inicial del programa + lo punteado frente al final del fichero.
    Dinero punteado;
    {
        // Conciliated or deleted ids add nothing to the sum.
        tSentencia s(db, QStringLiteral("SELECT %1 FROM BdApuntes a WHERE a.IdRegistro = ?1 AND a.fConciliado = 0")
                             .arg(kConSigno));
        for (qint64 id : std::as_const(p.apuntes)) {
            s.Reiniciar();
            s.EnlazarEntero(1, id);
            if (s.Paso())
                punteado += DeEntero(s.Entero(0));
        }
    }
    // Compares against the program's initial balance, not the file's; a mismatch between the two
    // is already warned about separately.
    const bool diferenciaCero = p.saldoInicialPrograma + punteado == p.saldoFinal;
    QStringList avisos;
    if (!p.inicialCuadra)
        avisos << QStringLiteral("El saldo inicial del fichero (%1) no coincide con el de la última conciliación (%2).")
                      .arg(TextoImporteExacto(p.saldoInicialBanco), TextoImporteExacto(p.saldoInicialPrograma));
    if (p.hayTotales && !p.totalesCuadran)
        avisos << QStringLiteral("Los totales del fichero no coinciden con sus movimientos.");
    if (fichero.haySaldoFinal && !p.saldoCuadra)
        avisos << QStringLiteral("El saldo final del fichero no coincide con sus movimientos.");
    // With a final balance of 1200, an initial of 1000 and 150 punteado, the warning shows 50.
    if (!diferenciaCero)
        avisos << QStringLiteral("Diferencia: %1.").arg(TextoImporteExacto(p.saldoFinal - p.saldoInicialPrograma - punteado));
    // A proposal squares only with no warnings, a final balance given by the file, and totals that
    // either are absent or match.
    p.cuadra = avisos.isEmpty() && fichero.haySaldoFinal && (!p.hayTotales || p.totalesCuadran);
    p.aviso = avisos.join(QLatin1Char(' '));
    return p;
}

// Uses its own transaction. Any open extract of the account is discarded first, together with its
// links. The new extract is opened from the proposal and its apuntes are linked; if closing is
// asked for, Cerrar throws on a non-zero difference. Any exception rolls everything back and is
// rethrown. Returns the new extract's id.
qint64 AplicarPropuesta(TFormDatos &datos, qint64 cuenta, const tPropuestaConciliacion &p, bool cerrar,
                        const QString &fichero)
{
    tConexion &db = datos.DbVelquin;
    tUsoConexion uso(db);
    tTransaccion t(db);
    try {
        tServicioConciliacion servicio(datos);
        tConciliacion abierta;
        if (servicio.Abierta(cuenta, &abierta))
            servicio.Descartar(abierta.id);
        const qint64 id = servicio.Abrir(cuenta, p.extracto, p.hasta, p.saldoFinal, fichero);
        for (qint64 apunte : p.apuntes)
            servicio.Puntear(id, apunte, true);
        if (cerrar)
            servicio.Cerrar(id);
        t.Confirmar();
        return id;
    } catch (...) {
        t.Deshacer();
        throw;
    }
}

} // namespace velquin
