/*
 * Builds a cash forecast for a set of accounts from today to a horizon of 1 to 24 months.
 * CalcularPrevision reads each account's balance as of today, then gathers future movements:
 * entries already recorded, pending periodic operations and transfers, an estimate of variable
 * spending (from recent averages or from the saved budget) and user-defined what-if items. It
 * sorts them by date and runs per-account and total balances through them, recording minima and
 * the first day each account crosses below zero or below its cushion. SaldoDiario expands the
 * result into one total per day, and AvisosPrevision turns the crossings into text lines.
 * Per-account cushions live in a table that is only created on the first write.
 */
#include "core/prevision/Prevision.h"

#include <algorithm>
#include <functional>
#include <QHash>
#include <QMap>

#include "core/bd/Conexion.h"
#include "core/bd/Esquema.h"
#include "core/bd/EscrituraFilas.h"
#include "core/comun/Excepcion.h"
#include "core/comun/FormatosPrograma.h"
#include "core/datos/ModuloDatos.h"
#include "core/datos/RutinasTablas.h"
#include "core/opciones/Opciones.h"
#include "core/presupuestos/Presupuestos.h"

namespace velquin {

namespace {

// Table of per-account cushions; it lives in the "BdCuentas" database and may not exist yet.
const QString kColchones = QStringLiteral("AuxPrevisionCuentas");

// Looks the table up in that schema's sqlite_master, so every reader can check before querying a
// table that FijarColchonCuenta only creates on the first write.
bool ExisteColchones(tConexion &db)
{
    return db
        .ValorUnico(QStringLiteral("SELECT 1 FROM \"BdCuentas\".sqlite_master WHERE type = 'table' AND name = ?1"),
                    {kColchones})
        .isValid();
}

// Amounts are stored as integers in ten-thousandths of a unit.
Dinero Importe(qint64 v)
{
    return Dinero::DesdeDiezmilesimas(v);
}

// Dates are stored as ISO text; unparsable text gives an invalid QDate.
QDate Fecha(const QString &t)
{
    return QDate::fromString(t, Qt::ISODate);
}

// Clave (cuenta, grupo) de las sumas del gasto variable.
struct tCuentaGrupo {
    // Key for the per-account, per-group sums; the free qHash below lets QHash use it.
    qint64 cuenta, grupo;
    bool operator==(const tCuentaGrupo &o) const { return cuenta == o.cuenta && grupo == o.grupo; }
};
size_t qHash(const tCuentaGrupo &k, size_t semilla = 0)
{
    return ::qHash(qMakePair(k.cuenta, k.grupo), semilla);
}

// Gasto neto (gastos menos ingresos) por cuenta y grupo entre dos fechas, sin
// traspasos y sin lo que anotaron los periódicos en esas fechas.
QHash<tCuentaGrupo, Dinero> GastoNetoCuentaGrupo(TFormDatos &datos, qint64 conta, const QDate &desde, const QDate &hasta)
{
    tConexion &db = datos.DbVelquin;
    QHash<tCuentaGrupo, Dinero> r;
    // With conta <= 0 the filter is dropped and every contabilidad counts.
    const QString filtroConta = conta > 0 ? QStringLiteral(" AND \"pConta\" = %1").arg(conta) : QString();
    {
        // Type 0 is summed negated, so expenses are positive: 50 spent and a 10 refund in the same
        // group and account give 40.
        tSentencia s(db, QStringLiteral("SELECT \"pCuenta\", \"pGrupo\", sum(CASE WHEN \"pTipoOperacion\" = 0 THEN "
                                        "-\"Importe\" ELSE \"Importe\" END) FROM \"BdApuntes\" WHERE \"Fecha\" >= ?1 AND "
                                        "\"Fecha\" <= ?2 AND \"pGrupo\" > 0 AND %1%2 GROUP BY 1, 2")
                             .arg(CondicionSinTraspasos(datos), filtroConta));
        s.EnlazarTexto(1, FechaSql(desde));
        s.EnlazarTexto(2, FechaSql(hasta));
        while (s.Paso())
            r[{s.Entero(0), s.Entero(1)}] += Importe(s.Entero(2));
    }
    const QString filtroPer = conta > 0 ? QStringLiteral(" AND p.pConta = %1").arg(conta) : QString();
    // Periodic occurrences already posted are subtracted, because the forecast adds pending
    // periodics on their own and the variable estimate should cover only the rest.
    tSentencia s(db, QStringLiteral("SELECT p.pCuenta, p.pGrupo, sum(CASE WHEN p.pTipoOperacion = 0 THEN -p.Importe ELSE "
                                    "p.Importe END) FROM BdPeriodicosDet AS d, BdPeriodicos AS p WHERE d.pPeriodico = "
                                    "p.IdRegistro AND d.fAnotado <> 0 AND d.Fecha >= ?1 AND d.Fecha <= ?2%1 GROUP BY 1, 2")
                         .arg(filtroPer));
    s.EnlazarTexto(1, FechaSql(desde));
    s.EnlazarTexto(2, FechaSql(hasta));
    while (s.Paso())
        r[{s.Entero(0), s.Entero(1)}] -= Importe(s.Entero(2));
    return r;
}

Dinero Fraccion(Dinero d, qint64 num, qint64 den)
{
    return Dinero::DesdeDiezmilesimas(std::llround(double((long double)d.Diezmilesimas() * num / den)));
}

// Returns an empty string when the group does not exist.
QString NombreGrupo(tConexion &db, qint64 grupo)
{
    return db.ValorUnico(QStringLiteral("SELECT Grupo FROM BdGrupos WHERE IndGrupo = ?1"), {grupo}).toString();
}

// Gasto variable: un movimiento por cuenta, grupo y mes; el del mes en curso, por la
// parte que queda del mes y con fecha de hoy si ya pasó el día 15.
void AnadirVariable(QList<tMovimientoPrevisto> &movs, qint64 cuenta, const QString &concepto, Dinero mensual,
                    const QDate &hoy, const QDate &hasta, int desdeMes = 0,
                    const std::function<Dinero(int anio, int mes)> &porMes = {})
{
    Q_UNUSED(desdeMes);
    // Walks the first day of each month, from the current month until it passes the horizon.
    for (QDate m(hoy.year(), hoy.month(), 1); m <= hasta; m = m.addMonths(1)) {
        // When porMes is given, it replaces the flat monthly amount in every month.
        Dinero importe = porMes ? porMes(m.year(), m.month()) : mensual;
        QDate fecha(m.year(), m.month(), 15);
        if (m.year() == hoy.year() && m.month() == hoy.month()) {
            // Keeps only the days left, today included: on day 21 of a 30-day month the share is
            // 10/30.
            importe = Fraccion(importe, m.daysInMonth() - hoy.day() + 1, m.daysInMonth());
            fecha = std::max(fecha, hoy);
        }
        // Rounds ten-thousandths to cents by adding 50 and dividing by 100: 164.5161 becomes
        // 164.52.
        importe = Dinero::DesdeCentimos((importe.Diezmilesimas() + 50) / 100); // al céntimo
        // The last month's day 15 can fall after the horizon, and a zero or negative estimate
        // produces no movement.
        if (fecha > hasta || importe <= Dinero())
            continue;
        // Negative amount: the estimate is an outflow.
        movs.append({fecha, cuenta, concepto, -importe, {}, {}, tOrigenPrevision::Variable, false});
    }
}

} // namespace

// Uses the total balance after the last movement dated on or before each day, so it depends on
// movimientos being sorted by date, as CalcularPrevision leaves them; an invalid start or an
// inverted range gives an empty list.
QList<Dinero> tPrevision::SaldoDiario() const
{
    QList<Dinero> r;
    if (!desde.isValid() || hasta < desde)
        return r;
    Dinero saldo = saldoInicial;
    qsizetype i = 0;
    for (QDate d = desde; d <= hasta; d = d.addDays(1)) {
        while (i < movimientos.size() && movimientos[i].fecha <= d)
            saldo = movimientos[i++].saldoTotal;
        r << saldo;
    }
    return r;
}

tPrevision CalcularPrevision(TFormDatos &datos, const tOpcionesPrevision &op, const QDate &hoy)
{
    if (op.meses < 1 || op.meses > 24)
        throw ErrorVelquin(QStringLiteral("El horizonte de la previsión es de 1 a 24 meses."));
    tConexion &db = datos.DbVelquin;
    tUsoConexion uso(db);
    tPrevision p;
    p.desde = hoy;
    // Both ends come from the caller's today, so the result does not depend on the system clock.
    p.hasta = hoy.addMonths(op.meses);

    // Cuentas: las pedidas o las que usa la contabilidad (apuntes o periódicos).
    {
        QString sql = QStringLiteral("SELECT IndCuenta, Cuenta FROM BdCuentas AS c");
        QVariantList par;
        if (!op.cuentas.isEmpty()) {
            QStringList ids;
            for (qint64 c : op.cuentas)
                ids << QString::number(c);
            // Ids are inserted as numbers into the IN list instead of being bound; with neither
            // cuentas nor conta set, every account is used.
            sql += QStringLiteral(" WHERE IndCuenta IN (%1)").arg(ids.join(QLatin1Char(',')));
        } else if (op.conta > 0) {
            // Las que la contabilidad movió en el último año (o tiene con fecha futura) y las
            // de sus periódicos: una cuenta quieta no cambia de saldo.
            sql += QStringLiteral(" WHERE IndCuenta IN (SELECT DISTINCT a.pCuenta FROM BdApuntes AS a WHERE a.pConta = ?1 "
                                  "AND a.Fecha >= ?2) OR EXISTS (SELECT 1 FROM BdPeriodicos AS p WHERE p.pCuenta = "
                                  "c.IndCuenta AND p.pConta = ?1) OR EXISTS (SELECT 1 FROM BdTraspasosPer AS t WHERE "
                                  "t.pConta = ?1 AND c.IndCuenta IN (t.pCuentaEnv, t.pCuentaRec))");
            // ?1 is reused for the three contabilidad tests; ?2 is one year before today.
            par << op.conta << FechaSql(hoy.addYears(-1));
        }
        sql += QStringLiteral(" ORDER BY Cuenta");
        tSentencia s(db, sql);
        s.Enlazar(par);
        while (s.Paso()) {
            tCuentaPrevista c;
            c.cuenta = s.Entero(0);
            c.nombre = s.Texto(1);
            p.cuentas << c;
        }
    }
    // Index of each account in p.cuentas; every movement is looked up here, and dentro uses it to
    // keep only movements of chosen accounts.
    QHash<qint64, int> posicion;
    for (int i = 0; i < p.cuentas.size(); ++i)
        posicion.insert(p.cuentas[i].cuenta, i);
    const bool hayColchones = ExisteColchones(db);
    for (tCuentaPrevista &c : p.cuentas) {
        // Entries store their running balance, so the newest row on or before today (by date, then
        // IdRegistro) gives today's balance; an account with no entries falls back to its opening
        // balance.
        tSentencia s(db,
                     QStringLiteral("SELECT Saldo FROM BdApuntes WHERE pCuenta = ?1 AND Fecha <= ?2 ORDER BY Fecha DESC, "
                                    "IdRegistro DESC LIMIT 1"),
                     db.RutaTabla(QStringLiteral("BdApuntes")));
        s.EnlazarEntero(1, c.cuenta);
        s.EnlazarTexto(2, FechaSql(hoy));
        if (s.Paso())
            c.saldoInicial = Importe(s.Entero(0));
        else
            c.saldoInicial = Importe(
                db.ValorUnico(QStringLiteral("SELECT SaldoInicial FROM BdCuentas WHERE IndCuenta = ?1"), {c.cuenta})
                    .toLongLong());
        // Without the table, or without a row for the account, the cushion stays zero.
        if (hayColchones)
            c.colchon = Importe(db.ValorUnico(QStringLiteral("SELECT c.Colchon FROM AuxPrevisionCuentas AS c, BdCuentas "
                                                             "AS b WHERE c.IdCuenta = b.IdRegistro AND b.IndCuenta = ?1"),
                                              {c.cuenta})
                                    .toLongLong());
    }
    const auto dentro = [&](qint64 cuenta) { return posicion.contains(cuenta); };
    QList<tMovimientoPrevisto> movs;
    const QString desde = FechaSql(hoy), hasta = FechaSql(p.hasta);

    // Only entries after today are added, since those dated today are already included in the
    // starting balance.
    if (op.anotados)
        for (const tCuentaPrevista &c : std::as_const(p.cuentas)) {
            tSentencia s(db,
                         QStringLiteral("SELECT Fecha, Concepto, pTipoOperacion, Importe FROM BdApuntes WHERE pCuenta = "
                                        "?1 AND Fecha > ?2 AND Fecha <= ?3 ORDER BY Fecha, IdRegistro"),
                         db.RutaTabla(QStringLiteral("BdApuntes")));
            s.Enlazar({c.cuenta, desde, hasta});
            while (s.Paso()) {
                const Dinero i = Importe(s.Entero(3));
                movs.append({Fecha(s.Texto(0)), c.cuenta, s.Texto(1), s.Entero(2) == 0 ? i : -i, {}, {},
                             tOrigenPrevision::Anotado, false});
            }
        }
    // Pending occurrences have no lower date bound: overdue ones are moved to today and flagged as
    // late with f < hoy.
    if (op.periodicos) {
        tSentencia s(db, QStringLiteral("SELECT d.Fecha, p.pCuenta, p.Concepto, p.Descripcion, p.pTipoOperacion, "
                                        "p.Importe FROM BdPeriodicosDet AS d, BdPeriodicos AS p WHERE d.pPeriodico = "
                                        "p.IdRegistro AND d.fAnotado = 0 AND d.Fecha <= ?1 ORDER BY d.Fecha, "
                                        "d.IdRegistro"));
        s.EnlazarTexto(1, hasta);
        while (s.Paso()) {
            const qint64 cuenta = s.Entero(1);
            if (!dentro(cuenta))
                continue;
            const QDate f = Fecha(s.Texto(0));
            const Dinero i = Importe(s.Entero(5));
            // The description stands in when the concept is empty.
            const QString concepto = s.Texto(2).isEmpty() ? s.Texto(3) : s.Texto(2);
            movs.append({std::max(f, hoy), cuenta, concepto, s.Entero(4) == 0 ? i : -i, {}, {},
                         tOrigenPrevision::Periodico, f < hoy});
        }
    }
    // The sending side moves on the occurrence date and the receiving side diasRecepcion days
    // later; for example, one sent on the 30th with 2 days arrives two days after. Each side is
    // added only if its account is in the set, and an arrival past the horizon is dropped.
    if (op.traspasos) {
        tSentencia s(db, QStringLiteral("SELECT d.Fecha, t.pCuentaEnv, t.pCuentaRec, t.Concepto, t.Descripcion, "
                                        "t.Importe FROM BdTraspasosPerDet AS d, BdTraspasosPer AS t WHERE d.pPeriodico = "
                                        "t.IdRegistro AND d.fAnotado = 0 AND d.Fecha <= ?1 ORDER BY d.Fecha, "
                                        "d.IdRegistro"));
        s.EnlazarTexto(1, hasta);
        while (s.Paso()) {
            const QDate f = Fecha(s.Texto(0));
            const Dinero i = Importe(s.Entero(5));
            const QString concepto = s.Texto(3).isEmpty() ? s.Texto(4) : s.Texto(3);
            if (dentro(s.Entero(1)))
                movs.append({std::max(f, hoy), s.Entero(1), concepto, -i, {}, {}, tOrigenPrevision::Traspaso, f < hoy});
            const QDate recepcion = f.addDays(op.diasRecepcion);
            if (dentro(s.Entero(2)) && recepcion <= p.hasta)
                movs.append({std::max(recepcion, hoy), s.Entero(2), concepto, i, {}, {}, tOrigenPrevision::Traspaso,
                             f < hoy});
        }
    }
    if (op.variable != tVariablePrevision::Ninguno) {
        // Last day of the previous month, so the history covers whole months only: with today on
        // the 10th and n = 3, the window is the three full months before this one.
        const QDate finVentana = QDate(hoy.year(), hoy.month(), 1).addDays(-1);
        if (op.variable == tVariablePrevision::Presupuesto) {
            if (op.conta <= 0)
                throw ErrorVelquin(QStringLiteral("El gasto variable del presupuesto necesita una contabilidad."));
            // Reparto del plan de cada grupo entre las cuentas por su gasto de los últimos 12 meses.
            const auto historia = GastoNetoCuentaGrupo(datos, op.conta, finVentana.addDays(1).addMonths(-12), finVentana);
            QHash<qint64, QList<QPair<qint64, Dinero>>> reparto;
            QHash<qint64, Dinero> totalGrupo;
            for (auto it = historia.cbegin(); it != historia.cend(); ++it)
                if (*it > Dinero()) {
                    reparto[it.key().grupo] << qMakePair(it.key().cuenta, *it);
                    totalGrupo[it.key().grupo] += *it;
                }
            // Solo lo presupuestado (sin lo real): los importes grabados de cada año.
            const QHash<qint64, tReglaGrupo> reglas = ReglasPresupuesto(datos, op.conta);
            QHash<int, QHash<qint64, std::array<Dinero, 12>>> anios;
            QHash<int, tPropuestaPresupuesto> periodicos;
            // One set of saved amounts and periodic proposals per calendar year the horizon
            // touches.
            for (int a = hoy.year(); a <= p.hasta.year(); ++a) {
                anios.insert(a, ImportesPresupuesto(datos, op.conta, a));
                periodicos.insert(a, PropuestaPeriodicos(datos, op.conta, a));
            }
            QList<qint64> grupos;
            for (int a = hoy.year(); a <= p.hasta.year(); ++a)
                for (auto it = anios[a].cbegin(); it != anios[a].cend(); ++it)
                    if (!reglas.value(it.key()).ingreso && !grupos.contains(it.key()))
                        grupos << it.key();
            // Sorted so the movements come out in a fixed order regardless of hash order.
            std::sort(grupos.begin(), grupos.end());
            for (qint64 g : std::as_const(grupos)) {
                // Budgeted amount minus what periodic operations will already spend in that group
                // that month, floored at zero: a plan of 400 with 150 of periodics leaves 250.
                const auto planGrupo = [&](int a, int m) {
                    Dinero plan = anios[a].value(g)[m - 1];
                    const tPropuestaPresupuesto &per = periodicos[a];
                    const auto ip = per.constFind(g);
                    if (ip != per.cend() && !ip->ingreso)
                        plan -= ip->meses[m - 1];
                    return std::max(plan, Dinero());
                };
                const QString concepto = QStringLiteral("Gasto variable: %1").arg(NombreGrupo(db, g));
                // Each account gets the share of the group's plan that matches its share of the
                // last year's spending: 300 and 100 give 75 % and 25 %. A budgeted group with no
                // positive history adds nothing.
                for (const auto &[cuenta, parte] : reparto.value(g)) {
                    if (!dentro(cuenta))
                        continue;
                    const Dinero total = totalGrupo.value(g);
                    // porMes is given, so the flat monthly amount passed here is not used.
                    AnadirVariable(movs, cuenta, concepto, Dinero(), hoy, p.hasta, 0, [&](int a, int m) {
                        return Fraccion(planGrupo(a, m), parte.Diezmilesimas(), total.Diezmilesimas());
                    });
                }
            }
        } else {
            const int n = op.variable == tVariablePrevision::Media3 ? 3 : op.variable == tVariablePrevision::Media6 ? 6 : 12;
            // Unlike the budget branch, conta may be zero here, which averages over all
            // contabilidades.
            const auto historia = GastoNetoCuentaGrupo(datos, op.conta, finVentana.addDays(1).addMonths(-n), finVentana);
            QList<tCuentaGrupo> claves = historia.keys();
            // Sorted by account and group so the output order does not depend on hash order.
            std::sort(claves.begin(), claves.end(), [](const tCuentaGrupo &a, const tCuentaGrupo &b) {
                return a.cuenta != b.cuenta ? a.cuenta < b.cuenta : a.grupo < b.grupo;
            });
            for (const tCuentaGrupo &k : std::as_const(claves)) {
                // Average over whole months: 600 over 6 months gives 100 a month; accounts outside
                // the set and net income are skipped.
                const Dinero mensual = Fraccion(historia.value(k), 1, n);
                if (!dentro(k.cuenta) || mensual <= Dinero())
                    continue;
                AnadirVariable(movs, k.cuenta, QStringLiteral("Gasto variable: %1").arg(NombreGrupo(db, k.grupo)),
                               mensual, hoy, p.hasta);
            }
        }
    }
    for (const tSupuestoPrevision &s : op.supuestos) {
        if (!dentro(s.cuenta) || !s.fecha.isValid())
            continue;
        // Las veces anteriores a hoy ya pasaron: no entran.
        for (int k = 0; k < 1000; ++k) {
            // Each repetition is computed from the original date instead of from the previous one,
            // so a 31st returns to the 31st after a short month; the loop is capped at 1000
            // repetitions.
            const QDate f = s.repetirMeses > 0 ? s.fecha.addMonths(k * s.repetirMeses) : s.fecha;
            if (f > p.hasta)
                break;
            if (f >= hoy)
                movs.append({f, s.cuenta, s.concepto, s.importe, {}, {}, tOrigenPrevision::Supuesto, false});
            if (s.repetirMeses <= 0)
                break;
        }
    }

    // Same-day movements are ordered by their origin value, and the stable sort keeps their
    // insertion order within each origin.
    std::stable_sort(movs.begin(), movs.end(), [](const tMovimientoPrevisto &a, const tMovimientoPrevisto &b) {
        if (a.fecha != b.fecha)
            return a.fecha < b.fecha;
        return int(a.origen) < int(b.origen);
    });

    // Saldos corridos; mínimos al final de cada día.
    QList<Dinero> saldo;
    // saldo runs parallel to p.cuentas; minima start at today's balances.
    for (tCuentaPrevista &c : p.cuentas) {
        saldo << c.saldoInicial;
        p.saldoInicial += c.saldoInicial;
        c.minimo = c.saldoInicial;
        c.fechaMinimo = hoy;
    }
    // Flags for accounts that are already below a threshold today, so they do not warn until they
    // recover and cross again.
    QList<bool> yaBajoCero, yaBajoColchon;
    for (const tCuentaPrevista &c : std::as_const(p.cuentas)) {
        yaBajoCero << (c.saldoInicial < Dinero());
        yaBajoColchon << (c.saldoInicial < c.colchon);
    }
    Dinero total = p.saldoInicial;
    p.minimo = total;
    p.fechaMinimo = hoy;
    // Runs once per day that has movements and only for the accounts those movements touched, so
    // minima and crossings use end-of-day balances: a drop of 100 followed by 150 coming in on the
    // same day is never seen.
    const auto cerrarDia = [&](const QDate &dia, const QList<int> &tocadas) {
        for (int i : tocadas) {
            tCuentaPrevista &c = p.cuentas[i];
            if (saldo[i] < c.minimo) {
                c.minimo = saldo[i];
                c.fechaMinimo = dia;
            }
            // Se avisa al cruzar: una cuenta que ya está por debajo hoy (una tarjeta de
            // crédito) no avisa hasta que vuelva a estar por encima y baje otra vez.
            if (saldo[i] < Dinero() && !c.bajoCero.isValid() && !yaBajoCero[i]) {
                c.bajoCero = dia;
                c.saldoBajoCero = saldo[i];
            }
            if (saldo[i] < c.colchon && !c.bajoColchon.isValid() && !yaBajoColchon[i]) {
                c.bajoColchon = dia;
                c.saldoBajoColchon = saldo[i];
            }
            // A flag stays set only while the balance stays below; only the first later crossing
            // is recorded, because the date is then valid.
            yaBajoCero[i] = yaBajoCero[i] && saldo[i] < Dinero();
            yaBajoColchon[i] = yaBajoColchon[i] && saldo[i] < c.colchon;
        }
        if (total < p.minimo) {
            p.minimo = total;
            p.fechaMinimo = dia;
        }
    };
    {
        QList<int> todas;
        for (int i = 0; i < p.cuentas.size(); ++i)
            todas << i;
        cerrarDia(hoy, todas); // lo de hoy ya puede estar bajo cero
    }
    QList<int> tocadas;
    for (qsizetype k = 0; k < movs.size(); ++k) {
        tMovimientoPrevisto &m = movs[k];
        // Every movement passed the account filter, so its index is present.
        const int i = posicion.value(m.cuenta);
        saldo[i] += m.importe;
        total += m.importe;
        m.saldo = saldo[i];
        m.saldoTotal = total;
        if (!tocadas.contains(i))
            tocadas << i;
        // A day closes at the last movement or when the next one has a different date.
        if (k + 1 == movs.size() || movs[k + 1].fecha != m.fecha) {
            cerrarDia(m.fecha, tocadas);
            tocadas.clear();
        }
    }
    p.movimientos = movs;
    return p;
}

// Runs a full forecast with these settings and the configured transfer delay, and returns one line
// per account that crosses a threshold.
QStringList AvisosPrevision(TFormDatos &datos, const QDate &hoy, int meses, tVariablePrevision variable)
{
    tOpcionesPrevision op;
    op.meses = meses;
    op.variable = variable;
    op.diasRecepcion = Opciones().DiasTraspasoPeriodico();
    const tPrevision p = CalcularPrevision(datos, op, hoy);
    QStringList r;
    const QString patron = FormatoImporte(false, true);
    for (const tCuentaPrevista &c : p.cuentas) {
        QDate fecha;
        Dinero saldo;
        // Shows whichever crossing comes first; if both fall on the same day, the cushion is
        // shown.
        if (c.bajoColchon.isValid() && (!c.bajoCero.isValid() || c.bajoColchon <= c.bajoCero)) {
            fecha = c.bajoColchon;
            saldo = c.saldoBajoColchon;
        } else if (c.bajoCero.isValid()) {
            fecha = c.bajoCero;
            saldo = c.saldoBajoCero;
        }
        if (!fecha.isValid())
            continue;
        QString importe = FormatearImporte(saldo, patron);
        // Replaces the ASCII hyphen with the typographic minus sign, U+2212.
        if (importe.startsWith(QLatin1Char('-')))
            importe.replace(0, 1, QChar(0x2212));
        r << QStringLiteral("%1 quedará en %2 el %3").arg(c.nombre, importe, FechaATexto(fecha));
    }
    return r;
}

// Zero when the table is missing or the account has no cushion saved.
Dinero ColchonCuenta(TFormDatos &datos, qint64 cuenta)
{
    tConexion &db = datos.DbVelquin;
    tUsoConexion uso(db);
    if (!ExisteColchones(db))
        return Dinero();
    return Importe(db.ValorUnico(QStringLiteral("SELECT c.Colchon FROM AuxPrevisionCuentas AS c, BdCuentas AS b WHERE "
                                                "c.IdCuenta = b.IdRegistro AND b.IndCuenta = ?1"),
                                 {cuenta})
                       .toLongLong());
}

void FijarColchonCuenta(TFormDatos &datos, qint64 cuenta, Dinero colchon)
{
    tConexion &db = datos.DbVelquin;
    tUsoConexion uso(db);
    // Cushions are keyed by the account's IdRegistro, not by IndCuenta.
    const QVariant id = db.ValorUnico(QStringLiteral("SELECT IdRegistro FROM BdCuentas WHERE IndCuenta = ?1"), {cuenta});
    if (!id.isValid())
        throw ErrorVelquin(QStringLiteral("La cuenta elegida no existe."));
    tTransaccion t(db);
    // The table is created from its schema definition inside the same transaction, and the write
    // is recorded on the connection.
    if (!ExisteColchones(db)) {
        const DefTabla &def = *DefinicionTabla(kColchones);
        for (const QString &orden : SqlCrearTabla(def, def.anfitrion))
            db.Ejecutar(orden);
        db.AnotarEscritura();
    }
    const QVariant fila =
        db.ValorUnico(QStringLiteral("SELECT IdRegistro FROM AuxPrevisionCuentas WHERE IdCuenta = ?1"), {id});
    const tValoresFila v{{QStringLiteral("IdCuenta"), id}, {QStringLiteral("Colchon"), QVariant::fromValue(colchon)}};
    // Updates the account's existing row or inserts a new one, so each account keeps a single row.
    if (fila.isValid())
        CambiarFila(db, kColchones, fila.toLongLong(), v);
    else
        InsertarFila(db, kColchones, v);
    t.Confirmar();
}

} // namespace velquin
