/*
 * Writes ledger entries in BdApuntes, inside an open transaction, and keeps the rest of the data
 * in step with them: each account's running Saldo column, the per-account and per-ledger
 * statistics, transfer pairs and reconciliation ticks. tServicioApuntes validates an entry and
 * inserts, changes or deletes it. It then shifts the Saldo of later entries in the same account by
 * the signed amount instead of recomputing the account, and falls back to a full recalculation
 * when the preceding entry has no balance or the entry has no date. Transfers are two entries
 * linked in AuxParejasTraspaso, a table created on first use, and edits to one carry the shared
 * fields to the other. tLoteApuntes inserts and deletes without touching balances, and fixes them
 * for every touched account only when Terminar runs.
 */
#include "core/apuntes/ServicioApuntes.h"

#include <algorithm>
#include <sqlite3.h>

#include "core/bd/Conexion.h"
#include "core/bd/ConjuntoDatos.h"
#include "core/bd/EscrituraFilas.h"
#include "core/conciliacion/Conciliacion.h"
#include "core/bd/Esquema.h"
#include "core/datos/ModuloDatos.h"

namespace velquin {

namespace {

const QString kApuntes = QStringLiteral("BdApuntes");
const QString kParejas = QStringLiteral("AuxParejasTraspaso");
const QString kGruposEspeciales = QStringLiteral("Grupos Especiales");
const QString kTraspasos = QStringLiteral("Traspasos");

// Runs a recalculation step through EErrorRecalculo::Ejecutar with the message to show the user;
// InformarError later unwraps that wrapper.
template <class F>
void Recalculo(const QString &mensaje, F &&paso)
{
    EErrorRecalculo::Ejecutar(mensaje, std::forward<F>(paso));
}

const QString kSaldos = QStringLiteral("Error al actualizar saldos.");
const QString kCuentas = QStringLiteral("Error al actualizar cuentas.");
const QString kContas = QStringLiteral("Error al actualizar contabilidad.");

// Appends only values not yet present, keeping the order in which they first appear.
void Incluir(QList<qint64> &l, qint64 v)
{
    if (!l.contains(v))
        l << v;
}

} // namespace

tServicioApuntes::tServicioApuntes(TFormDatos &datos) : m_datos(datos), m_db(datos.DbVelquin) {}

// For a wrapped recalculation error, the original exception is reported with the wrapper's user
// message. If the original is not a std::exception, the wrapper itself is reported with that
// message.
void tServicioApuntes::InformarError(const std::exception &e, const QString &mensajeUsuario)
{
    if (const auto *r = dynamic_cast<const EErrorRecalculo *>(&e)) {
        try {
            std::rethrow_exception(r->Original());
        } catch (const std::exception &original) {
            ReportarError(original, r->MensajeUsuario());
            return;
        } catch (...) {
        }
        ReportarError(e, r->MensajeUsuario());
        return;
    }
    ReportarError(e, mensajeUsuario);
}

// Every public writer calls this first, so nothing is written outside the caller's transaction.
void tServicioApuntes::ExigirTransaccion() const
{
    if (!m_db.EnTransaccion())
        throw ErrorVelquin(QStringLiteral("Los apuntes solo se graban dentro de una transacción."));
}

// The cheap value checks run before the database lookups.
void tServicioApuntes::Comprobar(const tApunte &a) const
{
    ComprobarValores(a);
    ComprobarReferencias(a);
}

void tServicioApuntes::ComprobarValores(const tApunte &a) const
{
    if (!a.fecha.isValid())
        throw ErrorVelquin(QStringLiteral("El apunte no tiene fecha."));
    // Zero and negative amounts are both rejected.
    if (a.importe <= Dinero())
        throw ErrorVelquin(QStringLiteral("El importe debe ser mayor que cero."));
}

void tServicioApuntes::ComprobarReferencias(const tApunte &a) const
{
    tUsoConexion uso(m_db);
    // A single query returns five existence flags. The last flag also requires the group to belong
    // to the entry's class, so a group that exists only under another class gets its own message.
    tSentencia s(m_db,
                 QStringLiteral("SELECT EXISTS (SELECT 1 FROM BdContas WHERE IndConta = ?1), "
                                "EXISTS (SELECT 1 FROM BdCuentas WHERE IndCuenta = ?2), "
                                "EXISTS (SELECT 1 FROM BdClases WHERE IndClase = ?3), "
                                "EXISTS (SELECT 1 FROM BdGrupos WHERE IndGrupo = ?4), "
                                "EXISTS (SELECT 1 FROM BdGrupos WHERE IndGrupo = ?4 AND pClase = ?3)"));
    s.EnlazarEntero(1, a.conta);
    s.EnlazarEntero(2, a.cuenta);
    s.EnlazarEntero(3, a.clase);
    s.EnlazarEntero(4, a.grupo);
    if (!s.Paso())
        return;
    if (s.Entero(0) == 0)
        throw ErrorVelquin(QStringLiteral("La contabilidad del apunte no existe."));
    if (s.Entero(1) == 0)
        throw ErrorVelquin(QStringLiteral("La cuenta del apunte no existe."));
    if (s.Entero(2) == 0)
        throw ErrorVelquin(QStringLiteral("La clase del apunte no existe."));
    if (s.Entero(3) == 0)
        throw ErrorVelquin(QStringLiteral("El grupo del apunte no existe."));
    if (s.Entero(4) == 0)
        throw ErrorVelquin(QStringLiteral("El grupo del apunte no es de su clase."));
}

// Returns false when the id is not found; the date and the amount are converted from their stored
// form through ValorDeCampo.
bool tServicioApuntes::Leer(qint64 id, tApunte &a) const
{
    tUsoConexion uso(m_db);
    tSentencia s(m_db,
                 QStringLiteral("SELECT IdRegistro, Fecha, pConta, pCuenta, pTipoOperacion, pClase, pGrupo, Concepto, "
                                "Importe, fConciliado, mNotas FROM BdApuntes WHERE IdRegistro = ?1"),
                 m_db.RutaTabla(kApuntes));
    s.EnlazarEntero(1, id);
    if (!s.Paso())
        return false;
    a.id = s.Entero(0);
    a.fecha = ValorDeCampo(TipoCampo::Fecha, s.Valor(1)).toDate();
    a.conta = s.Entero(2);
    a.cuenta = s.Entero(3);
    a.tipo = s.Entero(4);
    a.clase = s.Entero(5);
    a.grupo = s.Entero(6);
    a.concepto = s.Texto(7);
    a.importe = ValorDeCampo(TipoCampo::Importe, s.Valor(8)).value<Dinero>();
    a.conciliado = s.Entero(9) != 0;
    a.notas = s.Texto(10);
    return true;
}

// Saldo del apunte que precede en la cuenta a la posición (fecha, id); sin
// anterior, el saldo inicial de la cuenta. false si el anterior no tiene saldo.
static bool SaldoAnterior(tConexion &db, qint64 cuenta, const QDate &fecha, qint64 id, Dinero &saldo)
{
    // Entries are ordered by (Fecha, IdRegistro); an entry with the same date and a lower id
    // counts as earlier.
    const QString f = fecha.toString(Qt::ISODate);
    // Rows with a null Fecha also match, but SQLite sorts nulls lowest, so in DESC order they are
    // chosen only when no dated predecessor exists.
    tSentencia s(db,
                 QStringLiteral("SELECT Saldo FROM BdApuntes WHERE pCuenta = ?1 AND (Fecha < ?2 OR (Fecha = ?2 AND "
                                "IdRegistro < ?3) OR Fecha IS NULL) ORDER BY Fecha DESC, IdRegistro DESC LIMIT 1"),
                 db.RutaTabla(kApuntes));
    s.EnlazarEntero(1, cuenta);
    s.EnlazarTexto(2, f);
    s.EnlazarEntero(3, id);
    if (s.Paso()) {
        // A predecessor without a balance makes the shift approach impossible, and the caller then
        // recalculates the whole account.
        if (s.EsNulo(0))
            return false;
        saldo = Dinero::DesdeDiezmilesimas(s.Entero(0));
        return true;
    }
    // With no predecessor the account's opening balance is used; an unknown account gives an
    // invalid value, which converts to zero.
    const QVariant inicial = db.ValorUnico(
        QStringLiteral("SELECT SaldoInicial FROM BdCuentas WHERE IndCuenta = ?1 ORDER BY Cuenta, IdRegistro LIMIT 1"),
        {cuenta});
    saldo = Dinero::DesdeDiezmilesimas(inicial.toLongLong());
    return true;
}

// Suma `delta` al saldo de los apuntes de la cuenta posteriores a (fecha, id).
static void DesplazarSaldos(tConexion &db, qint64 cuenta, const QDate &fecha, qint64 id, Dinero delta)
{
    // A zero delta skips the UPDATE entirely.
    if (delta.EsCero())
        return;
    // Un saldo que se saldría del tipo lo impide SUMAR_IMPORTES (SQLite lo pasaría a coma flotante).
    tSentencia s(db,
                 QStringLiteral("UPDATE BdApuntes SET Saldo = SUMAR_IMPORTES(Saldo, ?4) WHERE pCuenta = ?1 AND "
                                "(Fecha > ?2 OR (Fecha = ?2 AND IdRegistro > ?3))"),
                 db.RutaTabla(kApuntes));
    s.EnlazarEntero(1, cuenta);
    s.EnlazarTexto(2, fecha.toString(Qt::ISODate));
    s.EnlazarEntero(3, id);
    s.EnlazarEntero(4, delta.Diezmilesimas());
    s.Ejecutar();
}

// Coloca el apunte (ya grabado con su fecha y cuenta) en los saldos de su cuenta:
// su propio saldo y el de los posteriores. Si el anterior no tiene saldo, toda la cuenta.
static void EntrarEnSaldos(TFormDatos &d, tConexion &db, const tApunte &a, void (TFormDatos::*recalcular)(qint64, qint64))
{
    // Example: a predecessor balance of 100.00 and a signed amount of -30.00 give the entry a
    // balance of 70.00, and every later entry is shifted by -30.00. This assumes the later entries
    // do not yet include this entry, which holds for a fresh insert and after step 1 of
    // CambiarUno.
    Dinero anterior;
    if (!SaldoAnterior(db, a.cuenta, a.fecha, a.id, anterior)) {
        (d.*recalcular)(a.cuenta, -1);
        return;
    }
    db.Ejecutar(QStringLiteral("UPDATE BdApuntes SET Saldo = ?1 WHERE IdRegistro = ?2"),
                {qint64((anterior + a.ImporteConSigno()).Diezmilesimas()), a.id});
    DesplazarSaldos(db, a.cuenta, a.fecha, a.id, a.ImporteConSigno());
}

qint64 tServicioApuntes::Insertar(const tApunte &a)
{
    // IdRegistro del contador de la tabla (nunca se repite, aunque se borre el último).
    const qint64 id = m_db.ValorUnico(SqlSiguienteId(), {kApuntes}).toLongLong();
    if (id <= 0)
        throw ErrorVelquin(QStringLiteral("La tabla de apuntes no tiene contador de registros."));
    // Saldo is inserted as 0. Anadir fixes it right away through EntrarEnSaldos, and in a batch
    // Terminar recalculates it.
    tSentencia s(m_db,
                 QStringLiteral("INSERT INTO BdApuntes (pConta, pCuenta, pClase, pGrupo, pTipoOperacion, Fecha, "
                                "Concepto, Importe, Saldo, fConciliado, mNotas, IdRegistro) "
                                "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, 0, ?9, ?10, ?11)"),
                 m_db.RutaTabla(kApuntes));
    s.EnlazarEntero(11, id);
    s.EnlazarEntero(1, a.conta);
    s.EnlazarEntero(2, a.cuenta);
    s.EnlazarEntero(3, a.clase);
    s.EnlazarEntero(4, a.grupo);
    s.EnlazarEntero(5, a.tipo);
    s.EnlazarTexto(6, a.fecha.toString(Qt::ISODate));
    s.EnlazarTexto(7, a.concepto);
    s.EnlazarEntero(8, a.importe.Diezmilesimas());
    s.EnlazarEntero(9, a.conciliado ? 1 : 0);
    // Empty notes are stored as NULL.
    if (a.notas.isEmpty())
        s.EnlazarNulo(10);
    else
        s.EnlazarTexto(10, a.notas);
    s.Ejecutar();
    return id;
}

// Each account and then each ledger is recalculated in a separate wrapped step, so a failure
// reports whether accounts or ledgers were being updated.
void tServicioApuntes::Estadisticas(const QList<qint64> &cuentas, const QList<qint64> &contas)
{
    for (qint64 c : cuentas)
        Recalculo(kCuentas, [&] { m_datos.CalcularCuenta(c); });
    for (qint64 c : contas)
        Recalculo(kContas, [&] { m_datos.CalcularConta(c); });
}

// Order: checks, insert, balance placement, then one notification for the new row and one for the
// Saldo column, then statistics.
qint64 tServicioApuntes::Anadir(const tApunte &entrada)
{
    ExigirTransaccion();
    Comprobar(entrada);
    tUsoConexion uso(m_db);
    tApunte a = entrada;
    a.id = Insertar(a);
    Recalculo(kSaldos, [&] { EntrarEnSaldos(m_datos, m_db, a, &TFormDatos::CalcularSaldos); });
    m_db.NotificarCambio(tCambio{kApuntes, tCambio::Alta, a.id, {}});
    m_db.NotificarCambio(kApuntes, {QStringLiteral("Saldo")}, false);
    Estadisticas({a.cuenta}, {a.conta});
    return a.id;
}

// The stored row gives the before state. The conciliado flag is kept from storage, and reconciled
// entries are checked before anything is written.
void tServicioApuntes::Cambiar(const tApunte &nuevo)
{
    ExigirTransaccion();
    Comprobar(nuevo);
    tUsoConexion uso(m_db);
    tApunte antes;
    if (!Leer(nuevo.id, antes))
        throw EErrorMotor(CodigoMotor::RegistroBorrado,
                          QStringLiteral("El apunte %1 ya no existe.").arg(nuevo.id));
    // La marca de conciliado no cambia por aquí (FijarConciliado).
    tApunte nuevoConMarca = nuevo;
    nuevoConMarca.conciliado = antes.conciliado;
    const tApunte &nuevoReal = nuevoConMarca;
    ExigirNoConciliado(antes, nuevoReal);
    tApunte otro;
    const qint64 pareja = Pareja(nuevo.id);
    // An id with no pair, or whose partner no longer reads back, is changed on its own.
    if (pareja <= 0 || !Leer(pareja, otro)) {
        CambiarUno(antes, nuevoReal);
        return;
    }
    // Traspaso con pareja: lo común cambia en los dos apuntes.
    if (nuevo.tipo != antes.tipo || nuevo.clase != antes.clase || nuevo.grupo != antes.grupo)
        throw ErrorVelquin(QStringLiteral("Un apunte de un traspaso no puede cambiar de tipo, clase o grupo sin "
                                          "separarlo antes del otro apunte del traspaso."));
    if (nuevo.cuenta == otro.cuenta)
        throw ErrorVelquin(QStringLiteral("La cuenta de envío y la cuenta de recepción deben ser distintas."));
    tApunte otroNuevo = otro;
    otroNuevo.conta = nuevo.conta;
    otroNuevo.importe = nuevo.importe;
    otroNuevo.concepto = nuevo.concepto;
    otroNuevo.notas = nuevo.notas;
    // The partner's date moves by the same number of days as this one; for example 1 Mar to 4 Mar
    // moves a partner dated 2 Mar to 5 Mar.
    if (antes.fecha.isValid() && otro.fecha.isValid())
        otroNuevo.fecha = otro.fecha.addDays(antes.fecha.daysTo(nuevo.fecha));
    // Both entries are fully checked before either is written, so a rejection leaves both
    // unchanged.
    Comprobar(otroNuevo);
    ExigirNoConciliado(otro, otroNuevo);
    CambiarUno(antes, nuevoReal);
    CambiarUno(otro, otroNuevo);
}

// Only changes that move balances are blocked for reconciled entries: account, date or signed
// amount. A move to another account also drops the entry's tick.
void tServicioApuntes::ExigirNoConciliado(const tApunte &antes, const tApunte &nuevo)
{
    const bool mueve = antes.cuenta != nuevo.cuenta || antes.fecha != nuevo.fecha ||
                       antes.ImporteConSigno() != nuevo.ImporteConSigno();
    if (!mueve)
        return;
    if (antes.conciliado)
        throw ErrorVelquin(MensajeConciliado(m_datos, antes.id, QStringLiteral("cambiarlo")));
    if (antes.cuenta != nuevo.cuenta)
        QuitarPunteo(antes.id);
}

void tServicioApuntes::ExigirNoConciliado(const tApunte &antes, const QString &accion) const
{
    if (antes.conciliado)
        throw ErrorVelquin(MensajeConciliado(m_datos, antes.id, accion));
}

// Does nothing when the reconciliation tables are absent; otherwise deletes the AuxConciliados row
// found for the entry through BorrarFila.
void tServicioApuntes::QuitarPunteo(qint64 id)
{
    tUsoConexion uso(m_db);
    if (!HayTablasConciliacion(m_db))
        return;
    const QVariant fila = m_db.ValorUnico(QStringLiteral("SELECT IdRegistro FROM AuxConciliados WHERE IdApunte = ?1"), {id});
    if (fila.isValid())
        BorrarFila(m_db, QStringLiteral("AuxConciliados"), fila.toLongLong());
}

// The only path that changes the reconciled flag; balances and statistics are left as they are.
void tServicioApuntes::FijarConciliado(qint64 id, bool conciliado)
{
    ExigirTransaccion();
    tUsoConexion uso(m_db);
    CambiarFila(m_db, kApuntes, id, {{QStringLiteral("fConciliado"), conciliado}});
}

// Balances are updated in three steps: remove the old contribution from the old account, write the
// row, then place it in its new position. Edits that leave account, date and signed amount
// unchanged skip the balance work.
void tServicioApuntes::CambiarUno(const tApunte &antes, const tApunte &nuevo)
{
    const bool mueveSaldos = antes.cuenta != nuevo.cuenta || antes.fecha != nuevo.fecha ||
                             antes.ImporteConSigno() != nuevo.ImporteConSigno();
    // 1. Sale de su sitio: los posteriores de la cuenta anterior dejan de contarlo.
    if (mueveSaldos && antes.fecha.isValid())
        Recalculo(kSaldos, [&] { DesplazarSaldos(m_db, antes.cuenta, antes.fecha, antes.id, -antes.ImporteConSigno()); });
    // 2. Valores nuevos.
    m_db.Ejecutar(QStringLiteral("UPDATE BdApuntes SET pConta = ?1, pCuenta = ?2, pClase = ?3, pGrupo = ?4, "
                                 "pTipoOperacion = ?5, Fecha = ?6, Concepto = ?7, Importe = ?8, fConciliado = ?9, "
                                 "mNotas = ?10 WHERE IdRegistro = ?11"),
                  {nuevo.conta, nuevo.cuenta, nuevo.clase, nuevo.grupo, nuevo.tipo, nuevo.fecha.toString(Qt::ISODate),
                   nuevo.concepto, qint64(nuevo.importe.Diezmilesimas()), nuevo.conciliado ? 1 : 0, nuevo.notas, nuevo.id});
    // 3. Entra en su sitio nuevo: su saldo y los posteriores de la cuenta nueva.
    if (mueveSaldos)
        Recalculo(kSaldos, [&] { EntrarEnSaldos(m_datos, m_db, nuevo, &TFormDatos::CalcularSaldos); });
    // An old entry without a date never had a position in the old account, so step 1 was skipped,
    // and that account is recalculated in full instead.
    if (mueveSaldos && !antes.fecha.isValid()) // sin fecha no tenía sitio: toda su cuenta
        Recalculo(kSaldos, [&] { m_datos.CalcularSaldos(antes.cuenta, -1); });
    QStringList campos{QStringLiteral("pConta"),  QStringLiteral("pCuenta"),        QStringLiteral("pClase"),
                       QStringLiteral("pGrupo"),  QStringLiteral("pTipoOperacion"), QStringLiteral("Fecha"),
                       QStringLiteral("Concepto"), QStringLiteral("Importe"),       QStringLiteral("fConciliado"),
                       QStringLiteral("mNotas")};
    m_db.NotificarCambio(tCambio{kApuntes, tCambio::Valores, nuevo.id, campos});
    if (mueveSaldos)
        m_db.NotificarCambio(kApuntes, {QStringLiteral("Saldo")}, false);
    // The old ledger is always added; the old account only when balances moved. Statistics run
    // only when date, ledger, account or balance change, so edits to the concept or notes alone
    // skip them.
    QList<qint64> cuentas{nuevo.cuenta}, contas{nuevo.conta};
    if (mueveSaldos)
        Incluir(cuentas, antes.cuenta);
    Incluir(contas, antes.conta);
    if (antes.fecha != nuevo.fecha || antes.conta != nuevo.conta || antes.cuenta != nuevo.cuenta || mueveSaldos)
        Estadisticas(cuentas, contas);
}

// Both entries of a transfer are checked for reconciliation before anything is removed. Ticks,
// then the pair link, then the rows are deleted.
void tServicioApuntes::Eliminar(qint64 id)
{
    ExigirTransaccion();
    tUsoConexion uso(m_db);
    tApunte antes;
    if (!Leer(id, antes))
        throw EErrorMotor(CodigoMotor::RegistroBorrado, QStringLiteral("El apunte %1 ya no existe.").arg(id));
    tApunte otro;
    const qint64 pareja = Pareja(id);
    const bool conPareja = pareja > 0 && Leer(pareja, otro);
    ExigirNoConciliado(antes, QStringLiteral("borrarlo"));
    if (conPareja)
        ExigirNoConciliado(otro, QStringLiteral("borrarlo"));
    QuitarPunteo(antes.id);
    if (conPareja)
        QuitarPunteo(otro.id);
    Separar(id);
    EliminarUno(antes);
    if (conPareja)
        EliminarUno(otro);
}

// The row is deleted first, and the later entries are then shifted by minus its signed amount; an
// entry without a date triggers a full recalculation of its account instead.
void tServicioApuntes::EliminarUno(const tApunte &antes)
{
    m_db.Ejecutar(QStringLiteral("DELETE FROM BdApuntes WHERE IdRegistro = ?1"), {antes.id});
    if (antes.fecha.isValid())
        Recalculo(kSaldos, [&] { DesplazarSaldos(m_db, antes.cuenta, antes.fecha, antes.id, -antes.ImporteConSigno()); });
    else
        Recalculo(kSaldos, [&] { m_datos.CalcularSaldos(antes.cuenta, -1); });
    m_db.NotificarCambio(tCambio{kApuntes, tCambio::Baja, antes.id, {}});
    m_db.NotificarCambio(kApuntes, {QStringLiteral("Saldo")}, false);
    Estadisticas({antes.cuenta}, {antes.conta});
}

// Checks for the pair table in the main schema, since it is created only on first use.
bool tServicioApuntes::HayParejas() const
{
    tUsoConexion uso(m_db);
    return m_db.ValorUnico(QStringLiteral("SELECT count(*) FROM main.sqlite_master WHERE type = 'table' AND name = ?1"),
                           {kParejas})
               .toLongLong() > 0;
}

// Creates the pair table from its definition before the first link is inserted.
void tServicioApuntes::AnotarPareja(const tIdsTraspaso &ids)
{
    if (!HayParejas())
        for (const QString &orden : SqlCrearTabla(*DefinicionTabla(kParejas)))
            m_db.Ejecutar(orden);
    m_db.Ejecutar(QStringLiteral("INSERT INTO main.AuxParejasTraspaso (IdEnvio, IdRecepcion) VALUES (?1, ?2)"),
                  {ids.envio, ids.recepcion});
}

// Returns 0 when the table is missing or no partner still exists; callers treat any value <= 0 as
// unpaired.
qint64 tServicioApuntes::Pareja(qint64 id) const
{
    if (!HayParejas())
        return 0;
    tUsoConexion uso(m_db);
    // Solo cuenta una pareja cuyo otro apunte sigue existiendo.
    return m_db
        .ValorUnico(QStringLiteral("SELECT p.Otro FROM (SELECT CASE WHEN IdEnvio = ?1 THEN IdRecepcion ELSE IdEnvio END "
                                   "AS Otro FROM main.AuxParejasTraspaso WHERE IdEnvio = ?1 OR IdRecepcion = ?1) AS p "
                                   "WHERE EXISTS (SELECT 1 FROM BdApuntes WHERE IdRegistro = p.Otro) LIMIT 1"),
                    {id})
        .toLongLong();
}

void tServicioApuntes::Separar(qint64 id)
{
    ExigirTransaccion();
    if (!HayParejas())
        return;
    tUsoConexion uso(m_db);
    m_db.Ejecutar(QStringLiteral("DELETE FROM main.AuxParejasTraspaso WHERE IdEnvio = ?1 OR IdRecepcion = ?1"), {id});
}

// True only when the group is the one named "Traspasos" and its class is the one named "Grupos
// Especiales", matched by name, not by id.
bool tServicioApuntes::EsDeTraspaso(const tApunte &a) const
{
    tUsoConexion uso(m_db);
    return m_db
               .ValorUnico(QStringLiteral("SELECT count(*) FROM BdGrupos g JOIN BdClases c ON c.IndClase = g.pClase "
                                          "WHERE g.IndGrupo = ?1 AND g.Grupo = ?2 AND c.IndClase = ?3 AND c.Clase = ?4"),
                           {a.grupo, kTraspasos, a.clase, kGruposEspeciales})
               .toLongLong() > 0;
}

// Each entry goes through the full Anadir, with its own checks and balance update, before the two
// are linked.
tIdsTraspaso tServicioApuntes::AnadirTraspaso(const tApunte &envio, const tApunte &recepcion)
{
    ExigirTransaccion();
    tUsoConexion uso(m_db);
    tIdsTraspaso ids;
    ids.envio = Anadir(envio);
    ids.recepcion = Anadir(recepcion);
    AnotarPareja(ids);
    return ids;
}

tIdsTraspaso tServicioApuntes::Traspasar(qint64 conta, qint64 cuentaEnvio, const QDate &fechaEnvio,
                                         qint64 cuentaRecepcion, const QDate &fechaRecepcion, Dinero importe,
                                         const QString &concepto)
{
    ExigirTransaccion();
    if (fechaRecepcion < fechaEnvio)
        throw ErrorVelquin(QStringLiteral("La fecha de envío debe ser menor o igual que la fecha de recepción."));
    if (cuentaEnvio == cuentaRecepcion)
        throw ErrorVelquin(QStringLiteral("La cuenta de envío y la cuenta de recepción deben ser distintas."));
    tUsoConexion uso(m_db);
    // A missing class gives 0, which Comprobar then rejects as an unknown class.
    const qint64 clase =
        m_db.ValorUnico(QStringLiteral("SELECT IndClase FROM BdClases WHERE Clase = ?1 ORDER BY Clase, IdRegistro LIMIT 1"),
                        {QStringLiteral("Grupos Especiales")})
            .toLongLong();
    // "pClase <> ?2" is 0 for a Traspasos group under that class, so such a group sorts first;
    // otherwise the lowest-id group of that name is used.
    const qint64 grupo =
        m_db.ValorUnico(QStringLiteral("SELECT IndGrupo FROM BdGrupos WHERE Grupo = ?1 ORDER BY pClase <> ?2, "
                                       "IdRegistro LIMIT 1"),
                        {QStringLiteral("Traspasos"), clase})
            .toLongLong();
    tApunte envio;
    envio.conta = conta;
    envio.clase = clase;
    envio.grupo = grupo;
    envio.concepto = concepto;
    envio.importe = importe;
    envio.cuenta = cuentaEnvio;
    envio.fecha = fechaEnvio;
    envio.tipo = 1;
    tApunte recepcion = envio;
    recepcion.cuenta = cuentaRecepcion;
    recepcion.fecha = fechaRecepcion;
    recepcion.tipo = 0;
    return AnadirTraspaso(envio, recepcion);
}

// Only the four catalogue columns are accepted, and the column name is quoted with Identificador
// before it is spliced into SQL.
qint64 tServicioApuntes::EliminarPorCatalogo(const QString &campo, qint64 valor)
{
    ExigirTransaccion();
    const DefCampo *c = DefinicionTabla(kApuntes)->Campo(campo);
    static const QStringList admitidos{QStringLiteral("pConta"), QStringLiteral("pCuenta"), QStringLiteral("pClase"),
                                       QStringLiteral("pGrupo")};
    if (!c || !admitidos.contains(c->nombre))
        throw ErrorVelquin(QStringLiteral("No se pueden borrar apuntes por el campo \"%1\".").arg(campo));
    tUsoConexion uso(m_db);
    const QString columna = Identificador(c->nombre);
    // Affected accounts and ledgers are collected before the delete, because the rows are needed
    // to find them.
    QList<qint64> cuentas, contas;
    {
        tSentencia s(m_db, QStringLiteral("SELECT DISTINCT pCuenta, pConta FROM BdApuntes WHERE %1 = ?1").arg(columna),
                     m_db.RutaTabla(kApuntes));
        s.EnlazarEntero(1, valor);
        while (s.Paso()) {
            if (!s.EsNulo(0))
                Incluir(cuentas, s.Entero(0));
            if (!s.EsNulo(1))
                Incluir(contas, s.Entero(1));
        }
    }
    // El otro apunte de un traspaso que se borra queda sin pareja.
    if (HayParejas())
        m_db.Ejecutar(QStringLiteral("DELETE FROM main.AuxParejasTraspaso WHERE IdEnvio IN (SELECT IdRegistro FROM "
                                     "BdApuntes WHERE %1 = ?1) OR IdRecepcion IN (SELECT IdRegistro FROM BdApuntes "
                                     "WHERE %1 = ?1)")
                          .arg(columna),
                      {valor});
    // Los punteos y conciliaciones de los apuntes que se borran.
    if (HayTablasConciliacion(m_db)) {
        // The ids are gathered first and the select is closed before BorrarFila runs, so no row is
        // deleted while the statement is still stepping.
        QList<qint64> filas;
        {
            tSentencia s(m_db, QStringLiteral("SELECT k.IdRegistro FROM AuxConciliados k JOIN BdApuntes a ON "
                                              "a.IdRegistro = k.IdApunte WHERE a.%1 = ?1")
                                   .arg(columna));
            s.EnlazarEntero(1, valor);
            while (s.Paso())
                filas << s.Entero(0);
        }
        for (qint64 f : std::as_const(filas))
            BorrarFila(m_db, QStringLiteral("AuxConciliados"), f);
    }
    m_db.Ejecutar(QStringLiteral("DELETE FROM BdApuntes WHERE %1 = ?1").arg(columna), {valor});
    // Read right after the DELETE so that it counts the rows of that statement.
    const qint64 borrados = sqlite3_changes(m_db.Manejador());
    m_db.NotificarCambio(kApuntes, {}, true);
    // With many entries gone, each affected account is recalculated in full, in ascending order.
    std::sort(cuentas.begin(), cuentas.end());
    for (qint64 cuenta : std::as_const(cuentas))
        Recalculo(kSaldos, [&] { m_datos.CalcularSaldos(cuenta, -1); });
    Estadisticas(cuentas, contas);
    return borrados;
}

// Moves every entry of the group to the class; balances do not depend on the class, so only pClase
// is notified.
void tServicioApuntes::CambiarClaseDeGrupo(qint64 grupo, qint64 clase)
{
    ExigirTransaccion();
    tUsoConexion uso(m_db);
    m_db.Ejecutar(QStringLiteral("UPDATE BdApuntes SET pClase = ?1 WHERE pGrupo = ?2"), {clase, grupo});
    m_db.NotificarCambio(kApuntes, {QStringLiteral("pClase")}, false);
}

// Full recalculation of the balances, followed by this account's statistics only.
void tServicioApuntes::RecalcularCuenta(qint64 cuenta)
{
    ExigirTransaccion();
    tUsoConexion uso(m_db);
    Recalculo(kSaldos, [&] { m_datos.CalcularSaldos(cuenta, -1); });
    Estadisticas({cuenta}, {});
}

tLoteApuntes::tLoteApuntes(TFormDatos &datos) : m_servicio(datos) {}

// References are checked once per distinct conta/cuenta/clase/grupo key. The row is inserted with
// Saldo 0 and without notifications, and its account and ledger are recorded for Terminar.
qint64 tLoteApuntes::Anadir(const tApunte &a)
{
    m_servicio.ExigirTransaccion();
    m_servicio.ComprobarValores(a);
    const QString referencias = QStringLiteral("%1/%2/%3/%4").arg(a.conta).arg(a.cuenta).arg(a.clase).arg(a.grupo);
    if (!m_referencias.contains(referencias)) {
        m_servicio.ComprobarReferencias(a);
        m_referencias.insert(referencias);
    }
    if (!m_cuentas.contains(a.cuenta))
        m_cuentas << a.cuenta;
    if (!m_contas.contains(a.conta))
        m_contas << a.conta;
    return m_servicio.Insertar(a);
}

tIdsTraspaso tLoteApuntes::AnadirTraspaso(const tApunte &envio, const tApunte &recepcion)
{
    tUsoConexion uso(m_servicio.m_db);
    tIdsTraspaso ids;
    ids.envio = Anadir(envio);
    ids.recepcion = Anadir(recepcion);
    m_servicio.AnotarPareja(ids);
    return ids;
}

// Returns false instead of throwing when the id is missing. A transfer partner is only unlinked,
// not deleted, and balances wait for Terminar.
bool tLoteApuntes::Eliminar(qint64 id)
{
    m_servicio.ExigirTransaccion();
    tUsoConexion uso(m_servicio.m_db);
    tApunte antes;
    if (!m_servicio.Leer(id, antes))
        return false;
    m_servicio.ExigirNoConciliado(antes, QStringLiteral("borrarlo"));
    m_servicio.QuitarPunteo(id);
    m_servicio.Separar(id);
    m_servicio.m_db.Ejecutar(QStringLiteral("DELETE FROM BdApuntes WHERE IdRegistro = ?1"), {id});
    if (!m_cuentas.contains(antes.cuenta))
        m_cuentas << antes.cuenta;
    if (!m_contas.contains(antes.conta))
        m_contas << antes.conta;
    return true;
}

// Sends one coarse notification, recalculates every recorded account in full, and clears the
// lists, so the same batch can continue after this call.
void tLoteApuntes::Terminar()
{
    m_servicio.ExigirTransaccion();
    tUsoConexion uso(m_servicio.m_db);
    m_servicio.m_db.NotificarCambio(kApuntes, {}, true);
    for (qint64 cuenta : std::as_const(m_cuentas))
        Recalculo(kSaldos, [&] { m_servicio.m_datos.CalcularSaldos(cuenta, -1); });
    m_servicio.Estadisticas(m_cuentas, m_contas);
    m_cuentas.clear();
    m_contas.clear();
}

} // namespace velquin
