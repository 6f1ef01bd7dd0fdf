/*
 * Manages recurring entries or recurring transfers, selected by the service's class, as a header
 * row plus a calendar table holding one dated row per occurrence and a posted flag. Adding or
 * changing a header re-reads it, validates it through Grabado and builds or rebuilds its calendar
 * from start date, end date, period type and frequency. A rebuild keeps the posted flag for dates
 * that are still in the new calendar. Posting a due row creates the entry, or the sending and
 * receiving transfer pair, through tServicioApuntes, marks the row and recomputes the header's
 * active flag. Generating, deleting and posting calendar rows require an open transaction on the
 * shared connection.
 */
#include "core/periodicos/Periodicos.h"

#include <QSet>

#include "core/comun/Excepcion.h"
#include "core/bd/Conexion.h"
#include "core/datos/ModuloDatos.h"
#include "core/datos/RutinasTablas.h"
#include "core/apuntes/ServicioApuntes.h"
#include "core/historial/Historial.h"

namespace velquin {

namespace {

// Text that is not an ISO date yields an invalid QDate, which later loops treat as the end of a
// calendar.
QDate Fecha(const QString &texto)
{
    return QDate::fromString(texto, Qt::ISODate);
}

// Último año que cabe en una fecha del almacén ('yyyy-mm-dd').
constexpr int kUltimoAno = 9999;

} // namespace

// Returns the date one step after fecha, or an invalid QDate to stop the calendar: for invalid
// input, a frequency out of range, an unknown period type or a year past 9999.
QDate PasoCalendario(const QDate &fecha, qint64 tipo, qint64 frecuencia)
{
    if (!fecha.isValid() || frecuencia < 1 || frecuencia > kMaxFilasCalendario * 7)
        return QDate();
    switch (tipo) {
    case PeriodoDias:
        return fecha.addDays(frecuencia);
    case PeriodoSemanas:
        return fecha.addDays(7 * frecuencia);
    case PeriodoMeses: {
        // meses counts zero-based months from January of the current year, and integer division
        // carries whole years: month 11 with frequency 14 gives meses = 10 + 14 = 24, so the year
        // grows by 2 and mes = 0 + 1, January.
        const qint64 meses = fecha.month() - 1 + frecuencia;
        const qint64 ano = fecha.year() + meses / 12;
        // A year beyond what the stored text format can hold ends the calendar instead of
        // producing an unstorable date.
        if (ano > kUltimoAno)
            return QDate();
        const int mes = int(meses % 12) + 1;
        // The day is clamped to the target month's length: day 31 of January in a leap year,
        // frequency 1, gives mes = 2 and dia = min(31, 29) = 29.
        const int dia = qMin(fecha.day(), QDate(int(ano), mes, 1).daysInMonth());
        return QDate(int(ano), mes, dia);
    }
    case PeriodoAnos: {
        const qint64 ano = fecha.year() + frecuencia;
        if (ano > kUltimoAno)
            return QDate();
        // The same clamp maps February 29 to February 28 when the target year is not a leap year.
        const int dia = qMin(fecha.day(), QDate(int(ano), fecha.month(), 1).daysInMonth());
        return QDate(int(ano), fecha.month(), dia);
    }
    // With an unrecognised type, FechasCalendario still returns the start date, so the calendar
    // has exactly one row.
    default:
        return QDate();
    }
}

// Collects dates from inicio up to and including fin. It is empty when inicio is invalid or after
// fin, and it holds at most kMaxFilasCalendario + 1 dates: the one extra date is how callers
// detect a calendar that is too large.
QList<QDate> FechasCalendario(const QDate &inicio, const QDate &fin, qint64 tipo, qint64 frecuencia)
{
    QList<QDate> r;
    for (QDate d = inicio; d.isValid() && d <= fin; d = PasoCalendario(d, tipo, frecuencia)) {
        r.append(d);
        if (r.size() > kMaxFilasCalendario)
            break;
    }
    return r;
}

// m_clase is fixed for the object's life and decides which header and calendar tables every query
// below uses.
tServicioPeriodicos::tServicioPeriodicos(TFormDatos &datos, tClasePeriodica clase)
    : m_datos(datos), m_db(datos.DbVelquin), m_clase(clase)
{
}

QString tServicioPeriodicos::TablaCabecera() const
{
    return m_clase == tClasePeriodica::Apuntes ? QStringLiteral("BdPeriodicos") : QStringLiteral("BdTraspasosPer");
}

QString tServicioPeriodicos::TablaCalendario() const
{
    return m_clase == tClasePeriodica::Apuntes ? QStringLiteral("BdPeriodicosDet")
                                               : QStringLiteral("BdTraspasosPerDet");
}

// Guards every calendar write, so a header change and its calendar rows are always committed or
// discarded together.
void tServicioPeriodicos::ExigirTransaccion() const
{
    if (!m_db.EnTransaccion())
        throw ErrorVelquin(QStringLiteral("El calendario solo se graba dentro de una transacción."));
}

// Returns an empty string when the values are acceptable; otherwise it returns the message of the
// first failed check, in the order written. The dates and the period are checked before any
// accounts.
QString tServicioPeriodicos::Comprobar(const tPeriodico &p) const
{
    const bool traspaso = m_clase == tClasePeriodica::Traspasos;
    if (p.descripcion.trimmed().isEmpty())
        return QStringLiteral("Falta la descripción.");
    tUsoConexion uso(m_db);
    // Table and column names come only from the string literals passed here; an invalid QVariant
    // from ValorUnico means no matching row.
    auto existe = [&](const char *tabla, const char *clave, qint64 valor) {
        return m_db
            .ValorUnico(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?1 LIMIT 1")
                            .arg(QLatin1String(tabla), QLatin1String(clave)),
                        {valor})
            .isValid();
    };
    if (!existe("BdTiposPeriodicos", "IndTipoPeriodico", p.tipoPeriodo))
        return QStringLiteral("El tipo de período elegido no existe.");
    if (!p.inicio.isValid() || p.inicio.year() > kUltimoAno)
        return QStringLiteral("La fecha de inicio no es correcta.");
    if (!p.fin.isValid() || p.fin.year() > kUltimoAno)
        return QStringLiteral("La fecha de fin no es correcta.");
    if (p.frecuencia <= 0)
        return QStringLiteral("La frecuencia del apunte debe ser mayor que cero.");
    if (p.importe <= Dinero())
        return QStringLiteral("El importe del apunte debe ser mayor que cero.");
    if (p.fin < p.inicio)
        return QStringLiteral("La fecha de inicio debe ser menor o igual que la fecha de fin.");
    // Relies on the extra entry that FechasCalendario returns once the limit is crossed.
    if (FechasCalendario(p.inicio, p.fin, p.tipoPeriodo, p.frecuencia).size() > kMaxFilasCalendario)
        return QStringLiteral("La frecuencia es demasiado pequeña para esas fechas: el calendario tendría más de "
                              "1.000.000 de fechas.");
    if (!existe("BdContas", "IndConta", p.conta))
        return QStringLiteral("La contabilidad elegida no existe.");
    // Transfers are checked only for their two accounts, which must differ; the account, operation
    // type, class and group checks apply only to recurring entries.
    if (traspaso) {
        if (!existe("BdCuentas", "IndCuenta", p.cuentaEnvio))
            return QStringLiteral("La cuenta de envío elegida no existe.");
        if (!existe("BdCuentas", "IndCuenta", p.cuentaRecepcion))
            return QStringLiteral("La cuenta de recepción elegida no existe.");
        if (p.cuentaEnvio == p.cuentaRecepcion)
            return QStringLiteral("La cuenta de envío y la cuenta de recepción deben ser distintas.");
        return QString();
    }
    if (!existe("BdCuentas", "IndCuenta", p.cuenta))
        return QStringLiteral("La cuenta elegida no existe.");
    if (!existe("BdTiposOperacion", "IndTipoOperacion", p.tipoOperacion))
        return QStringLiteral("El tipo de operación elegido no existe.");
    if (!existe("BdClases", "IndClase", p.clase))
        return QStringLiteral("La clase elegida no existe.");
    // The group must exist within the chosen class, not just in some class.
    if (!m_db.ValorUnico(QStringLiteral("SELECT 1 FROM BdGrupos WHERE IndGrupo = ?1 AND pClase = ?2 LIMIT 1"),
                         {p.grupo, p.clase})
             .isValid())
        return QStringLiteral("El grupo elegido no existe en la clase elegida.");
    return QString();
}

// Inserts one calendar row per date without deleting existing rows, so callers must clear the
// calendar first when replacing it. Dates found in procesadas are inserted already posted. Returns
// the number of rows written.
qint64 tServicioPeriodicos::GenerarCalendario(qint64 id, const QDate &inicio, const QDate &fin, qint64 tipo,
                                              qint64 frecuencia, const QList<QDate> &procesadas)
{
    ExigirTransaccion();
    const QList<QDate> fechas = FechasCalendario(inicio, fin, tipo, frecuencia);
    if (fechas.size() > kMaxFilasCalendario)
        throw ErrorVelquin(QStringLiteral("El calendario tendría más de %1 fechas.").arg(kMaxFilasCalendario));
    // Posted dates that are not in the new calendar are simply dropped.
    const QSet<QDate> hechas(procesadas.cbegin(), procesadas.cend());
    tUsoConexion uso(m_db);
    {
        tSentencia s(m_db,
                     QStringLiteral("INSERT INTO %1 (Fecha, fAnotado, pPeriodico) VALUES (?1, ?2, ?3)")
                         .arg(TablaCalendario()),
                     m_db.RutaTabla(TablaCalendario()));
        for (const QDate &d : fechas) {
            s.EnlazarTexto(1, FechaSql(d));
            s.EnlazarEntero(2, hechas.contains(d) ? 1 : 0);
            s.EnlazarEntero(3, id);
            s.Ejecutar();
            // Resetting the prepared statement lets it be re-bound and run once per date.
            s.Reiniciar();
        }
    }
    m_db.AnotarEscritura();
    m_db.NotificarCambio(TablaCalendario(), {}, true);
    return fechas.size();
}

// Reads the posted dates before deleting the calendar; reversing that order would lose every
// posted flag. Rows whose stored date does not parse give invalid dates that match nothing.
qint64 tServicioPeriodicos::RegenerarCalendario(qint64 id, const QDate &inicio, const QDate &fin, qint64 tipo,
                                                qint64 frecuencia)
{
    ExigirTransaccion();
    QList<QDate> procesadas;
    {
        tUsoConexion uso(m_db);
        tSentencia s(m_db,
                     QStringLiteral("SELECT Fecha FROM %1 WHERE pPeriodico = ?1 AND fAnotado <> 0").arg(TablaCalendario()),
                     m_db.RutaTabla(TablaCalendario()));
        s.EnlazarEntero(1, id);
        while (s.Paso())
            procesadas.append(Fecha(s.Texto(0)));
    }
    EliminarCalendario(id);
    return GenerarCalendario(id, inicio, fin, tipo, frecuencia, procesadas);
}

void tServicioPeriodicos::EliminarCalendario(qint64 id)
{
    ExigirTransaccion();
    tUsoConexion uso(m_db);
    m_db.Ejecutar(QStringLiteral("DELETE FROM %1 WHERE pPeriodico = ?1").arg(TablaCalendario()), {id});
    m_db.AnotarEscritura();
    m_db.NotificarCambio(TablaCalendario(), {}, true);
}

// Sets the header's fActivo to 1 exactly when some calendar row is still unposted, writing only
// when the value changes. Returns whether rows are pending, or false when the header does not
// exist.
bool tServicioPeriodicos::RecontarActividad(qint64 id)
{
    tUsoConexion uso(m_db);
    const QVariant activo =
        m_db.ValorUnico(QStringLiteral("SELECT ifnull(fActivo, 0) FROM %1 WHERE IdRegistro = ?1").arg(TablaCabecera()), {id});
    if (!activo.isValid())
        return false;
    const bool pendientes =
        m_db.ValorUnico(QStringLiteral("SELECT 1 FROM %1 WHERE pPeriodico = ?1 AND fAnotado = 0 LIMIT 1")
                            .arg(TablaCalendario()),
                        {id})
            .isValid();
    if (pendientes != (activo.toLongLong() != 0)) {
        m_db.Ejecutar(QStringLiteral("UPDATE %1 SET fActivo = ?1 WHERE IdRegistro = ?2").arg(TablaCabecera()),
                      {pendientes ? 1 : 0, id});
        m_db.AnotarEscritura();
        m_db.NotificarCambio(TablaCabecera(), {QStringLiteral("fActivo")}, false);
    }
    return pendientes;
}

// Any nonzero flag becomes 0 and zero becomes 1. Unlike Anotar, this needs no transaction and does
// not recount the header's activity.
void tServicioPeriodicos::InvertirMarca(qint64 idFila)
{
    tUsoConexion uso(m_db);
    m_db.Ejecutar(QStringLiteral("UPDATE %1 SET fAnotado = CASE WHEN fAnotado <> 0 THEN 0 ELSE 1 END "
                                 "WHERE IdRegistro = ?1")
                      .arg(TablaCalendario()),
                  {idFila});
    m_db.AnotarEscritura();
    m_db.NotificarCambio(TablaCalendario(), {QStringLiteral("fAnotado")}, false);
}

namespace {

// These four fields are the only inputs to FechasCalendario, so a change in any of them requires a
// new calendar.
bool MismaPeriodicidad(const tPeriodico &a, const tPeriodico &b)
{
    return a.tipoPeriodo == b.tipoPeriodo && a.inicio == b.inicio && a.fin == b.fin && a.frecuencia == b.frecuencia;
}

} // namespace

// A new header always starts active. It is validated as stored after the insert; a validation
// error throws before any calendar row exists. The calendar is built with no posted dates.
qint64 tServicioPeriodicos::Anadir(const tValoresFila &valores)
{
    ExigirTransaccion();
    tUsoConexion uso(m_db);
    tValoresFila fila = valores;
    FijarValorDe(fila, QStringLiteral("fActivo"), true);
    const qint64 id = InsertarFila(m_db, TablaCabecera(), fila);
    const tPeriodico p = Grabado(id);
    GenerarCalendario(id, p.inicio, p.fin, p.tipoPeriodo, p.frecuencia);
    return id;
}

// The old values are read before the update so that the calendar is rebuilt only when the
// periodicity actually changed. Edits to amounts, accounts or text leave calendar rows and their
// flags untouched.
void tServicioPeriodicos::Cambiar(qint64 id, const tValoresFila &valores)
{
    ExigirTransaccion();
    tUsoConexion uso(m_db);
    tPeriodico antes;
    if (!Leer(id, antes))
        throw ErrorVelquin(QStringLiteral("La operación periódica %1 ya no existe.").arg(id));
    CambiarFila(m_db, TablaCabecera(), id, valores);
    const tPeriodico p = Grabado(id);
    if (!MismaPeriodicidad(antes, p))
        RegenerarCalendario(id, p.inicio, p.fin, p.tipoPeriodo, p.frecuencia);
}

// Calendar rows are removed before their header so that no row is left pointing at a missing
// header.
void tServicioPeriodicos::Eliminar(qint64 id)
{
    ExigirTransaccion();
    tUsoConexion uso(m_db);
    EliminarCalendario(id);
    BorrarFila(m_db, TablaCabecera(), id);
}

// Reads the header and throws if it is missing or fails Comprobar.
tPeriodico tServicioPeriodicos::Grabado(qint64 id) const
{
    tPeriodico p;
    if (!Leer(id, p))
        throw ErrorVelquin(QStringLiteral("La operación periódica %1 ya no existe.").arg(id));
    const QString mensaje = Comprobar(p);
    if (!mensaje.isEmpty())
        throw ErrorVelquin(mensaje);
    return p;
}

// Both classes select the same 16 columns, padding with literal zeros. Transfers use columns 11
// and 12 for their accounts; entries use 11 for the account and 13 to 15 for operation type, class
// and group, skipping the zero at 12. On a missing id, p is left unchanged.
bool tServicioPeriodicos::Leer(qint64 id, tPeriodico &p) const
{
    tUsoConexion uso(m_db);
    const bool traspaso = m_clase == tClasePeriodica::Traspasos;
    const QString campos = traspaso ? QStringLiteral("pCuentaEnv, pCuentaRec, 0, 0, 0")
                                    : QStringLiteral("pCuenta, 0, pTipoOperacion, pClase, pGrupo");
    tSentencia s(m_db,
                 QStringLiteral("SELECT IdRegistro, pTipoPeriodico, FechaInicio, FechaFin, Frecuencia, fActivo, "
                                "Descripcion, pConta, Concepto, Importe, mNotas, %1 FROM %2 WHERE IdRegistro = ?1")
                     .arg(campos, TablaCabecera()),
                 m_db.RutaTabla(TablaCabecera()));
    s.EnlazarEntero(1, id);
    if (!s.Paso())
        return false;
    p = tPeriodico();
    p.id = s.Entero(0);
    p.tipoPeriodo = s.Entero(1);
    p.inicio = Fecha(s.Texto(2));
    p.fin = Fecha(s.Texto(3));
    p.frecuencia = s.Entero(4);
    p.activo = s.Entero(5) != 0;
    p.descripcion = s.Texto(6);
    p.conta = s.Entero(7);
    p.concepto = s.Texto(8);
    // The amount is stored as an integer count of ten-thousandths.
    p.importe = Dinero::DesdeDiezmilesimas(s.Entero(9));
    p.notas = s.Texto(10);
    if (traspaso) {
        p.cuentaEnvio = s.Entero(11);
        p.cuentaRecepcion = s.Entero(12);
    } else {
        p.cuenta = s.Entero(11);
        p.tipoOperacion = s.Entero(13);
        p.clase = s.Entero(14);
        p.grupo = s.Entero(15);
    }
    return true;
}

// Returns unposted calendar rows dated on or before hoy, oldest first and then by row id. The date
// comparison is on the stored text, which orders chronologically in yyyy-mm-dd form. The join
// drops rows whose header no longer exists.
QList<qint64> tServicioPeriodicos::Vencidas(const QDate &hoy) const
{
    tUsoConexion uso(m_db);
    tSentencia s(m_db,
                 QStringLiteral("SELECT d.IdRegistro FROM %1 AS d, %2 AS p WHERE d.fAnotado = 0 AND d.Fecha <= ?1 "
                                "AND d.pPeriodico = p.IdRegistro ORDER BY d.Fecha, d.IdRegistro")
                     .arg(TablaCalendario(), TablaCabecera()));
    s.EnlazarTexto(1, FechaSql(hoy));
    QList<qint64> r;
    while (s.Paso())
        r.append(s.Entero(0));
    return r;
}

// Fills clase and grupo only when both names are found; otherwise it leaves them unchanged and
// sets mensaje.
bool tServicioPeriodicos::BuscarClaseGrupoTraspasos(qint64 &clase, qint64 &grupo, QString &mensaje) const
{
    tUsoConexion uso(m_db);
    const QVariant c = m_db.ValorUnico(
        QStringLiteral("SELECT IndClase FROM BdClases WHERE Clase = ?1 ORDER BY Clase, IdRegistro LIMIT 1"),
        {QStringLiteral("Grupos Especiales")});
    if (!c.isValid()) {
        mensaje = QStringLiteral("No se encuentra clase Grupos Especiales ");
        return false;
    }
    // El grupo se busca solo por su nombre, en el orden de los grupos (clase y nombre).
    const QVariant g = m_db.ValorUnico(
        QStringLiteral("SELECT IndGrupo FROM BdGrupos WHERE Grupo = ?1 ORDER BY pClase, Grupo, IdRegistro LIMIT 1"),
        {QStringLiteral("Traspasos")});
    if (!g.isValid()) {
        mensaje = QStringLiteral("No se encuentra grupo Traspasos");
        return false;
    }
    clase = c.toLongLong();
    grupo = g.toLongLong();
    return true;
}

// Posts one calendar row and returns the id of the created entry, or of the receiving entry for a
// transfer. It throws if the row is missing, already posted or its header is missing.
qint64 tServicioPeriodicos::Anotar(qint64 idFila, qint64 claseTraspasos, qint64 grupoTraspasos, int diasRecepcion)
{
    ExigirTransaccion();
    tUsoConexion uso(m_db);
    QDate fecha;
    qint64 id = 0;
    {
        tSentencia s(m_db,
                     QStringLiteral("SELECT Fecha, pPeriodico, fAnotado FROM %1 WHERE IdRegistro = ?1")
                         .arg(TablaCalendario()),
                     m_db.RutaTabla(TablaCalendario()));
        s.EnlazarEntero(1, idFila);
        if (!s.Paso())
            throw ErrorVelquin(QStringLiteral("La fila %1 del calendario ya no existe.").arg(idFila));
        if (s.Entero(2) != 0)
            throw ErrorVelquin(QStringLiteral("La fila %1 del calendario ya está procesada.").arg(idFila));
        fecha = Fecha(s.Texto(0));
        id = s.Entero(1);
    }
    tPeriodico p;
    if (!Leer(id, p))
        throw ErrorVelquin(QStringLiteral("La operación periódica %1 ya no existe.").arg(id));
    tServicioApuntes servicio(m_datos);
    qint64 anotado = 0;
    tApunte a;
    a.fecha = fecha;
    a.conta = p.conta;
    a.concepto = p.concepto;
    a.importe = p.importe;
    a.notas = p.notas;
    if (m_clase == tClasePeriodica::Apuntes) {
        a.cuenta = p.cuenta;
        a.clase = p.clase;
        a.grupo = p.grupo;
        a.tipo = p.tipoOperacion;
        anotado = servicio.Anadir(a);
    } else {
        // Transfers ignore the header's class and group and use the ones passed in. The sending
        // entry is type 1 on the calendar date; the receiving entry is type 0, diasRecepcion days
        // later.
        a.clase = claseTraspasos;
        a.grupo = grupoTraspasos;
        a.cuenta = p.cuentaEnvio;
        a.tipo = 1;
        tApunte recepcion = a;
        recepcion.cuenta = p.cuentaRecepcion;
        recepcion.fecha = fecha.addDays(diasRecepcion);
        recepcion.tipo = 0;
        anotado = servicio.AnadirTraspaso(a, recepcion).recepcion;
    }
    m_db.Ejecutar(QStringLiteral("UPDATE %1 SET fAnotado = 1 WHERE IdRegistro = ?1").arg(TablaCalendario()), {idFila});
    m_db.AnotarEscritura();
    m_db.NotificarCambio(TablaCalendario(), {QStringLiteral("fAnotado")}, false);
    // Posting the last pending row turns the header inactive.
    RecontarActividad(id);
    return anotado;
}

// Each row gets its own transaction, and Confirmar is reached only when Anotar returns without
// throwing. Errors are reported here and turned into false.
bool tServicioPeriodicos::AnotarVencida(qint64 idFila, qint64 claseTraspasos, qint64 grupoTraspasos,
                                        int diasRecepcion)
{
    try {
        tTransaccion t(m_db);
        Anotar(idFila, claseTraspasos, grupoTraspasos, diasRecepcion);
        t.Confirmar();
        return true;
    } catch (const std::exception &e) {
        tServicioApuntes::InformarError(e, QStringLiteral("Error al AÑADIR registro."));
        return false;
    }
}

// Vencidas is queried again after each posting rather than walking one list, so every pass takes
// the currently oldest pending row. The first failure stops the loop, which also prevents retrying
// the same row forever. Returns the number of rows posted.
qint64 tServicioPeriodicos::AnotarTodas(const QDate &hoy, qint64 claseTraspasos, qint64 grupoTraspasos,
                                        int diasRecepcion)
{
    qint64 anotadas = 0;
    // Todas juntas son un solo paso del usuario (se deshacen juntas).
    tAmbitoAccion accion(m_db, QString(), tTipoAccion::Periodicos);
    for (QList<qint64> vencidas = Vencidas(hoy); !vencidas.isEmpty(); vencidas = Vencidas(hoy)) {
        // The label counts the row about to be posted: with 2 already posted it reads 3.
        accion.FijarEtiqueta(anotadas == 0 ? QStringLiteral("anotar una operación periódica vencida")
                                           : QStringLiteral("anotar %1 operaciones periódicas vencidas").arg(anotadas + 1));
        if (!AnotarVencida(vencidas.first(), claseTraspasos, grupoTraspasos, diasRecepcion))
            break;
        ++anotadas;
    }
    return anotadas;
}

// Updates only the recurring-entry header table, since transfers carry no class. Every recurring
// entry in the group is moved to the new class.
void tServicioPeriodicos::CambiarClaseDeGrupo(TFormDatos &datos, qint64 grupo, qint64 clase)
{
    tConexion &db = datos.DbVelquin;
    if (!db.EnTransaccion())
        throw ErrorVelquin(QStringLiteral("Los apuntes periódicos solo se cambian dentro de una transacción."));
    tUsoConexion uso(db);
    db.Ejecutar(QStringLiteral("UPDATE BdPeriodicos SET pClase = ?1 WHERE pGrupo = ?2"), {clase, grupo});
    db.AnotarEscritura();
    db.NotificarCambio(QStringLiteral("BdPeriodicos"), {QStringLiteral("pClase")}, false);
}

} // namespace velquin
