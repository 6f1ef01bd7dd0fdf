// Capturas de las operaciones periódicas: la ventana de consulta en sus dos
// pestañas, los editores en los tres modos, los dos calendarios y la ventana de
// anotación de vencidos, sobre una carpeta de datos propia con datos de ejemplo.
#include <memory>
#include <QTabWidget>
#include <QTemporaryDir>

#include "Capturas.h"
#include "core/comun/Reloj.h"
#include "core/bd/CrearBaseDatos.h"
#include "core/bd/Tabla.h"
#include "core/datos/ModuloDatos.h"
#include "core/datos/RutinasTablas.h"
#include "core/periodicos/Periodicos.h"
#include "gui/catalogos/ModoEdicion.h"
#include "gui/periodicos/TFormPeriodicos.h"
#include "gui/periodicos/TFormPeriodicosInt.h"
#include "gui/periodicos/tFormEdPeriodico.h"

using namespace velquin;
using velquin::capturas::Guardar;

namespace {

// Operación periódica con su calendario; las fechas hasta `procesado` quedan procesadas.
void Alta(TFormDatos &d, bool traspaso, const QString &descripcion, qint64 tipo, qint64 frecuencia, const QDate &inicio,
          const QDate &fin, qint64 conta, qint64 cuenta, qint64 otra, qint64 tipoOp, qint64 centimos,
          const QDate &procesado, const QString &notas = QString())
{
    tConexion &db = d.DbVelquin;
    // The insert, the calendar and the activity count are committed together by Confirmar at the
    // end.
    tTransaccion t(db);
    // The group is chosen by operation type: 0 picks the sample group named Nómina, any other
    // value the one named Vivienda. It is stored only for apuntes; transfers do not use it.
    const qint64 grupo = db.ValorUnico(QStringLiteral("SELECT IndGrupo FROM BdGrupos WHERE Grupo = ?1"),
                                       {tipoOp == 0 ? QStringLiteral("Nómina") : QStringLiteral("Vivienda")})
                             .toLongLong();
    // For transfers, the description is reused as Concepto (?5 appears twice), cuenta is the
    // sending account and otra the receiving one. The amount is passed in cents and stored
    // multiplied by 100, so 185000 becomes 18500000.
    if (traspaso)
        db.Ejecutar(QStringLiteral("INSERT INTO BdTraspasosPer (pTipoPeriodico, FechaInicio, FechaFin, fActivo, Frecuencia, "
                                   "Descripcion, pConta, pCuentaEnv, pCuentaRec, Concepto, Importe, mNotas) VALUES "
                                   "(?1, ?2, ?3, 1, ?4, ?5, ?6, ?7, ?8, ?5, ?9, ?10)"),
                    {tipo, FechaSql(inicio), FechaSql(fin), frecuencia, descripcion, conta, cuenta, otra,
                     centimos * 100, notas});
    else
        db.Ejecutar(QStringLiteral("INSERT INTO BdPeriodicos (pTipoPeriodico, FechaInicio, FechaFin, fActivo, Frecuencia, "
                                   "Descripcion, pConta, pCuenta, pTipoOperacion, pClase, pGrupo, Concepto, Importe, "
                                   "mNotas) VALUES (?1, ?2, ?3, 1, ?4, ?5, ?6, ?7, ?8, "
                                   "(SELECT pClase FROM BdGrupos WHERE IndGrupo = ?9), ?9, ?5, ?10, ?11)"),
                    {tipo, FechaSql(inicio), FechaSql(fin), frecuencia, descripcion, conta, cuenta, tipoOp, grupo,
                     centimos * 100, notas});
    // last_insert_rowid returns the row just inserted on this connection, so it must be read
    // before any other insert.
    const qint64 id = db.ValorUnico(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
    // The service class must match the table the row was inserted into.
    tServicioPeriodicos s(d, traspaso ? tClasePeriodica::Traspasos : tClasePeriodica::Apuntes);
    s.GenerarCalendario(id, inicio, fin, tipo, frecuencia, FechasCalendario(inicio, procesado, tipo, frecuencia));
    s.RecontarActividad(id);
    t.Confirmar();
}

// Builds the editor in the given mode, grabs it and dismisses it with reject, so the dialog is
// never accepted.
template <typename T>
void Editor(ModoEdicion modo, const QString &nombre)
{
    T v(modo);
    v.show();
    Guardar(&v, nombre);
    v.reject();
}

} // namespace

VELQUIN_CAPTURAS(Periodicos)
{
    QTemporaryDir carpeta;
    const QString datos = carpeta.filePath(QStringLiteral("Datos"));
    CrearCarpetaDatosNueva(datos);
    // The clock is fixed: hoy, the sample calendars and the overdue queries below all depend on
    // it.
    FijarAhora(QDateTime(QDate(2024, 3, 28), QTime(18, 30)));
    auto modulo = std::make_unique<TFormDatos>();
    modulo->FijarCarpetaDatos(datos);
    modulo->Iniciar();
    TFormDatos &d = *modulo;
    capturas::DatosDeEjemplo(d);
    // hoy is read after the clock is fixed, so it holds the fixed date; it bounds the overdue
    // queries further down.
    const QDate hoy = Hoy();
    // After the dates come conta, the account, the other account (used only by transfers), the
    // operation type (0 selects the Nómina group), the amount in cents and the last processed
    // date. The set mixes weekly, monthly and yearly periods, and includes two operations whose
    // end lies before the fixed clock.
    Alta(d, false, QStringLiteral("Nómina de María"), PeriodoMeses, 1, {2024, 1, 28}, {2025, 12, 28}, 1, 1, 0, 0,
         185000, {2024, 2, 28}, QStringLiteral("Se cobra el último día laborable del mes."));
    Alta(d, false, QStringLiteral("Cuota de la hipoteca"), PeriodoMeses, 1, {2023, 4, 1}, {2043, 3, 1}, 1, 1, 0, 1, 64000,
         {2024, 2, 1});
    Alta(d, false, QStringLiteral("Recibo del agua"), PeriodoMeses, 3, {2024, 1, 20}, {2026, 12, 31}, 1, 1, 0, 1, 4200,
         {2024, 1, 20});
    Alta(d, false, QStringLiteral("Seguro del hogar"), PeriodoAnos, 1, {2020, 3, 14}, {2030, 3, 14}, 1, 1, 0, 1, 31000,
         {2024, 3, 14});
    Alta(d, false, QStringLiteral("Compra semanal"), PeriodoSemanas, 1, {2024, 1, 6}, {2024, 12, 28}, 1, 2, 0, 1, 9500,
         {2024, 3, 9});
    Alta(d, false, QStringLiteral("Clases de piano"), PeriodoMeses, 1, {2023, 9, 1}, {2024, 1, 1}, 1, 1, 0, 1, 6000,
         {2024, 1, 1});
    // In transfers, account 1 sends and otra receives; tipoOp 0 only picks a group that the
    // transfer insert ignores.
    Alta(d, true, QStringLiteral("Ahorro mensual"), PeriodoMeses, 1, {2024, 1, 1}, {2025, 12, 1}, 1, 1, 4, 0, 30000,
         {2024, 2, 1}, QStringLiteral("Lo que sobra de la nómina va a la cuenta de ahorro."));
    Alta(d, true, QStringLiteral("Dinero para la semana"), PeriodoSemanas, 1, {2024, 1, 5}, {2024, 12, 27}, 1, 1, 2, 0,
         6000, {2024, 3, 8});
    Alta(d, true, QStringLiteral("Pago de la tarjeta"), PeriodoMeses, 1, {2023, 1, 1}, {2023, 12, 1}, 1, 1, 3, 0, 45000,
         {2023, 12, 1});
    Q_UNUSED(hoy);

    // The windows read these tables, so they are opened before any window is built and closed
    // again before the overdue queries are set up.
    for (tTabla *t : {&d.TblTiposPeriodicos, &d.TblPeriodicos, &d.TblTraspasosPer})
        t->Abrir();
    {
        TFormPeriodicos v;
        v.resize(780, 520);
        // The cursor starts on the first row before the window is grabbed.
        d.TblPeriodicos.First();
        Guardar(&v, QStringLiteral("TFormPeriodicos"));
        // Tab index 1 holds the transfers.
        v.PageControl()->setCurrentIndex(1);
        Guardar(&v, QStringLiteral("TFormPeriodicos_traspasos"));
    }
    const QStringList sufijos = {QStringLiteral("_anadir"), QStringLiteral("_editar"), QStringLiteral("_eliminar")};
    // Both cursors start on the first row, so the edit and delete modes have a record to display.
    d.TblPeriodicos.First();
    d.TblTraspasosPer.First();
    for (ModoEdicion modo : {ModoEdicion::Anadir, ModoEdicion::Editar, ModoEdicion::Eliminar}) {
        // sufijos is indexed by int(modo), so the order of its entries must match the numeric
        // values of Anadir, Editar and Eliminar.
        Editor<TFormEdPeriodicos>(modo, QStringLiteral("TFormEdPeriodicos") + sufijos[int(modo)]);
        Editor<TFormEdTraspasosPer>(modo, QStringLiteral("TFormEdTraspasosPer") + sufijos[int(modo)]);
    }
    {
        TFormPeriodicosDet v;
        Guardar(&v, QStringLiteral("TFormPeriodicosDet"));
    }
    {
        TFormTraspasosPerDet v;
        Guardar(&v, QStringLiteral("TFormTraspasosPerDet"));
    }
    for (tTabla *t : {&d.TblTiposPeriodicos, &d.TblPeriodicos, &d.TblTraspasosPer})
        t->Cerrar();

    // The overdue calendar entries are the unannotated rows dated up to the fixed today, joined to
    // their operation and sorted by date; the date is embedded as text through FechaSql.
    d.QryPeriodicosInt.FijarSql(QStringList{QStringLiteral("select * from bdperiodicosdet as d, bdperiodicos as p"),
                                            QStringLiteral("where (d.fanotado = false)"),
                                            QStringLiteral("and (d.fecha <= '%1' )").arg(FechaSql(hoy)),
                                            QStringLiteral("and (d.pperiodico = p.idregistro)"),
                                            QStringLiteral("order by d.fecha")});
    d.QryTraspasosPerInt.FijarSql(
        QStringList{QStringLiteral("select * from bdtraspasosperdet as d, bdtraspasosper as p"),
                    QStringLiteral("where (d.fanotado = false)"),
                    QStringLiteral("and (d.fecha <= '%1' )").arg(FechaSql(hoy)),
                    QStringLiteral("and (d.pperiodico = p.idregistro)"), QStringLiteral("order by d.fecha")});
    // The queries are opened before the window is built and closed only after it is destroyed at
    // the end of the block.
    d.QryPeriodicosInt.Abrir();
    d.QryTraspasosPerInt.Abrir();
    {
        TFormPeriodicosInt v;
        v.resize(760, 480);
        Guardar(&v, QStringLiteral("TFormPeriodicosInt"));
        v.PageControl()->setCurrentIndex(1);
        Guardar(&v, QStringLiteral("TFormPeriodicosInt_traspasos"));
    }
    d.QryPeriodicosInt.Cerrar();
    d.QryTraspasosPerInt.Cerrar();
    // The module and the temporary folder go away at scope exit, after the clock has been
    // released.
    FijarAhora(QDateTime());
}
