// Ventana de anotación de los periódicos vencidos: cuándo aparece, en qué
// pestaña, anotar uno y todos, el grupo de traspasos que falta y cerrar sin anotar.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>

#include "core/comun/UtilSistema.h"
#include "core/bd/ModeloTabla.h"
#include "core/datos/RutinasTablas.h"
#include "core/periodicos/Periodicos.h"
#include "gui/comun/RejillaDatos.h"
#include "gui/catalogos/ApoyoCatalogos.h"
#include "gui/periodicos/PestanaPeriodicos.h"
#include "gui/periodicos/TFormPeriodicosInt.h"

using namespace velquin;
using namespace velquin::pruebas;

namespace {

// Operación periódica mensual grabada como la graba el editor (cabecera y calendario).
qint64 Periodico(EntornoCatalogos &e, bool traspaso, const QDate &inicio, const QDate &fin, qint64 tipoOperacion,
                 qint64 cuenta, qint64 otra, qint64 centimos, const QString &concepto)
{
    // The header row and its calendar are written inside one transaction, so both are committed
    // together at Confirmar.
    tTransaccion t(e.d().DbVelquin);
    // The traspaso flag picks the table. BdTraspasosPer takes a sending and a receiving account;
    // BdPeriodicos takes an account, an operation type and a group whose class is looked up in
    // BdGrupos. In both, Importe is stored as centimos times 100, so 150000 becomes 15000000, the
    // value checked at the end of anotarUnoYTodos.
    if (traspaso)
        e.Ejecutar(QStringLiteral("INSERT INTO BdTraspasosPer (pTipoPeriodico, FechaInicio, FechaFin, fActivo, "
                                  "Frecuencia, Descripcion, pConta, pCuentaEnv, pCuentaRec, Concepto, Importe, mNotas) "
                                  "VALUES (30, ?1, ?2, 1, 1, 'Ahorro', 1, ?3, ?4, ?5, ?6, 'Notas del traspaso')"),
                   {FechaSql(inicio), FechaSql(fin), cuenta, otra, concepto, centimos * 100}, false);
    else
        e.Ejecutar(QStringLiteral("INSERT INTO BdPeriodicos (pTipoPeriodico, FechaInicio, FechaFin, fActivo, Frecuencia, "
                                  "Descripcion, pConta, pCuenta, pTipoOperacion, pClase, pGrupo, Concepto, Importe, "
                                  "mNotas) VALUES (30, ?1, ?2, 1, 1, 'Periódico', 1, ?3, ?4, "
                                  "(SELECT pClase FROM BdGrupos WHERE IndGrupo = ?5), ?5, ?6, ?7, 'Notas')"),
                   {FechaSql(inicio), FechaSql(fin), cuenta, tipoOperacion, otra, concepto, centimos * 100}, false);
    // The new id is read right after the insert and before GenerarCalendario writes anything else
    // on this connection, because last_insert_rowid follows the latest insert.
    const qint64 id = e.Valor(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
    // Builds one calendar row per month from inicio to fin, both included. For example, 2024-03-06
    // to 2024-12-06 gives ten rows, which are the ten unannotated BdPeriodicosDet rows counted in
    // the first test. The traspaso flag picks the transfer service so the rows belong to the right
    // kind of periodic.
    tServicioPeriodicos(e.d(), traspaso ? tClasePeriodica::Traspasos : tClasePeriodica::Apuntes)
        .GenerarCalendario(id, inicio, fin, PeriodoMeses, 1);
    t.Confirmar();
    // The header id is returned so a test can inspect the header afterwards, as with the rent's
    // fActivo.
    return id;
}

// Runs the check for due periodics and reports whether it opened the annotation window. Paso runs
// against the window while it is open, so every action and check on the window must happen inside
// paso.
bool Mostrada(const std::function<void(TFormPeriodicosInt *)> &paso)
{
    bool vista = false;
    // Vista is only set from the window callback, so a false result means the annotation window
    // never appeared.
    ConVentanaModal<TFormPeriodicosInt>([&] { ComprobarPeriodicosVencidos(nullptr); },
                                        [&](TFormPeriodicosInt *v) {
                                            vista = true;
                                            paso(v);
                                        });
    return vista;
}

} // namespace

class PruebaPeriodicosInt : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { PrepararAplicacion(); }

    // Sin filas vencidas no aparece; una fila de mañana no vence; hoy sí.
    void soloSeMuestraConFilasVencidas()
    {
        EntornoCatalogos e;
        Respondedor r;
        const qint64 banco = AnadirCuenta(e.d(), QStringLiteral("Banco"), Dinero());
        const qint64 grupo = e.Valor(QStringLiteral("SELECT IndGrupo FROM BdGrupos WHERE Grupo = 'Nómina'")).toLongLong();
        // With no periodics at all, the check opens nothing.
        QVERIFY(!Mostrada([](TFormPeriodicosInt *) {}));
        Periodico(e, false, QDate(2024, 3, 6), QDate(2024, 12, 6), 1, banco, grupo, 5000, QStringLiteral("Gimnasio"));
        // The only row is dated 2024-03-06, which is after the test clock, so it is not due yet.
        QVERIFY(!Mostrada([](TFormPeriodicosInt *) {}));
        // Moving the clock to 08:00 on the row's own day makes that single row due.
        FijarAhora(QDateTime(QDate(2024, 3, 6), QTime(8, 0)));
        QVERIFY(Mostrada([](TFormPeriodicosInt *v) {
            QCOMPARE(v->windowTitle(), QStringLiteral("Apuntes y traspasos periódicos"));
            // Index 0 is the entries tab; the window opens there because the due row is an entry,
            // not a transfer.
            QCOMPARE(v->PageControl()->currentIndex(), 0);
            // Only the March row is due; the other nine months are still ahead.
            QCOMPARE(v->PestanaApuntes()->PnlNumRegistros()->text().trimmed(), QStringLiteral("1"));
        }));
        // Cerrar sin anotar no cambia nada: la fila sigue vencida.
        QCOMPARE(e.Contar(QStringLiteral("BdApuntes")), 0);
        // All ten calendar rows, March to December, stay unannotated.
        QCOMPARE(e.Contar(QStringLiteral("BdPeriodicosDet"), QStringLiteral("fAnotado = 0")), 10);
        // After the window closes, its query is no longer active.
        QVERIFY(!e.d().QryPeriodicosInt.Activa());
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Tres meses sin abrir: uno a uno y después todos, en orden de fecha, cada uno en su fecha.
    void anotarUnoYTodos()
    {
        EntornoCatalogos e;
        Respondedor r;
        const qint64 banco = AnadirCuenta(e.d(), QStringLiteral("Banco"), Dinero::DesdeUnidades(100));
        const qint64 grupo = e.Valor(QStringLiteral("SELECT IndGrupo FROM BdGrupos WHERE Grupo = 'Nómina'")).toLongLong();
        // Rent is an expense (type 1) of 650.00 on the 1st of each month from January to March,
        // which gives three calendar rows.
        const qint64 alquiler =
            Periodico(e, false, QDate(2024, 1, 1), QDate(2024, 3, 1), 1, banco, grupo, 65000, QStringLiteral("Alquiler"));
        // Payroll is income (type 0) of 1500.00 on the 28th all year. Its January and February
        // rows are due, which together with the rent makes five due rows.
        Periodico(e, false, QDate(2024, 1, 28), QDate(2024, 12, 28), 0, banco, grupo, 150000, QStringLiteral("Nómina"));
        QVERIFY(Mostrada([&](TFormPeriodicosInt *v) {
            tPestanaPeriodicos *p = v->PestanaApuntes();
            // The five rows are 3 rent rows plus 2 payroll rows.
            QCOMPARE(p->PnlNumRegistros()->text().trimmed(), QStringLiteral("5"));
            tModeloTabla *m = p->Rejilla()->Modelo();
            QCOMPARE(m->headerData(5, Qt::Horizontal).toString(), QStringLiteral("Importe (%1)").arg(MonedaSistema()));
            QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Tipo Op."));
            // Gasto en rojo en el tipo y el importe; el ingreso no.
            QCOMPARE(p->Rejilla()->ColorTexto(0, QStringLiteral("Importe")), QColor(Qt::red));
            // Rows are listed by date, so row 0 is the 2024-01-01 rent and row 1 is the 2024-01-28
            // payroll. The concept column of the expense keeps the default colour.
            QCOMPARE(p->Rejilla()->ColorTexto(0, QStringLiteral("Concepto")), QColor());
            QCOMPARE(p->Rejilla()->ColorTexto(1, QStringLiteral("Importe")), QColor());
            // The detail fields follow the current row, which is the rent on the bank account with
            // its notes.
            QCOMPARE(p->Detalle(QStringLiteral("sCuenta"))->text(), QStringLiteral("Banco"));
            QCOMPARE(p->MemoNotas()->toPlainText(), QStringLiteral("Notas"));

            // Annotating one takes the current row, the earliest by date, and writes it with its
            // own calendar date.
            v->Accion(QStringLiteral("AccAnadirUno"))->trigger();
            QCOMPARE(e.Contar(QStringLiteral("BdApuntes")), 1);
            QCOMPARE(e.Valor(QStringLiteral("SELECT Fecha FROM BdApuntes")).toString(), QStringLiteral("2024-01-01"));
            // The annotated row drops out of the grid, leaving four.
            QCOMPARE(p->PnlNumRegistros()->text().trimmed(), QStringLiteral("4"));
            // An empty Discrepancia result means the database shows no inconsistency after the
            // single write.
            QCOMPARE(Discrepancia(e.d().DbVelquin), QString());

            // "Todos" dice después cuántos anotó y por qué importes.
            r.Responder();
            // The one armed response is for the summary box shown after annotating every remaining
            // row.
            v->Accion(QStringLiteral("AccAnadirTodos"))->trigger();
            QCOMPARE(p->PnlNumRegistros()->text().trimmed(), QStringLiteral("0"));
            QCOMPARE(r.Ultimo().titulo, QStringLiteral("Añadir apunte periódico"));
            // Four rows were annotated. The two payrolls of 1500.00 give 3.000,00 of income, and
            // the February and March rents of 650.00 give 1.300,00 of expenses.
            QCOMPARE(r.Ultimo().texto, QStringLiteral("Se han añadido 4 apuntes periódicos.\r\r"
                                                      "Ingresos: 3.000,00 €\rGastos: 1.300,00 €"));
            QCOMPARE(r.Ultimo().tipo, int(AvisoInformacion));
            // Sin filas: aviso y nada más.
            r.Responder();
            // With the grid empty, the action only shows the no-data notice, which uses the
            // response armed just before.
            v->Accion(QStringLiteral("AccAnadirTodos"))->trigger();
            QCOMPARE(r.Ultimo().titulo, QStringLiteral("Añadir apunte periódico"));
            QCOMPARE(r.Ultimo().texto, QStringLiteral("No hay registros de datos disponibles."));
        }));
        // One entry from the single annotation plus four from the batch.
        QCOMPARE(e.Contar(QStringLiteral("BdApuntes")), 5);
        // Each payroll entry keeps its own calendar date and the stored amount of 150000 cents
        // times 100.
        QCOMPARE(e.Contar(QStringLiteral("BdApuntes"), QStringLiteral("Fecha IN ('2024-01-28', '2024-02-28') AND "
                                                                      "pTipoOperacion = 0 AND Importe = 15000000")),
                 2);
        // The rent's last row, 2024-03-01, is its end date, so once it is annotated the periodic
        // is marked inactive.
        QCOMPARE(e.Valor(QStringLiteral("SELECT fActivo FROM BdPeriodicos WHERE IdRegistro = ?1"), {alquiler}).toLongLong(), 0);
        QCOMPARE(Discrepancia(e.d().DbVelquin), QString());
        // Nothing is due any more, so the check opens no window.
        QVERIFY(!Mostrada([](TFormPeriodicosInt *) {}));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Un fallo a mitad de "todos" se informa y para ahí: lo anterior queda anotado y
    // resumido; esa fila y las siguientes siguen vencidas.
    void todosSeParaEnElPrimerFallo()
    {
        EntornoCatalogos e;
        Respondedor r;
        const qint64 banco = AnadirCuenta(e.d(), QStringLiteral("Banco"), Dinero::DesdeUnidades(100));
        const qint64 grupo = e.Valor(QStringLiteral("SELECT IndGrupo FROM BdGrupos WHERE Grupo = 'Nómina'")).toLongLong();
        // Three rent rows are created: 1 January, 1 February and 1 March.
        Periodico(e, false, QDate(2024, 1, 1), QDate(2024, 3, 1), 1, banco, grupo, 65000, QStringLiteral("Alquiler"));
        // The temporary trigger aborts any BdApuntes insert dated 2024-02-01. The January row goes
        // through and the February row fails.
        e.Ejecutar(QStringLiteral("CREATE TEMP TRIGGER FallaFebrero BEFORE INSERT ON BdApuntes "
                                  "WHEN NEW.Fecha = '2024-02-01' BEGIN SELECT RAISE(ABORT, 'disco lleno'); END"));
        QVERIFY(Mostrada([&](TFormPeriodicosInt *v) {
            // Two responses are armed: one for the insert error and one for the summary that
            // follows it.
            r.Responder().Responder();
            v->Accion(QStringLiteral("AccAnadirTodos"))->trigger();
            // The failed February row and the March row after it stay in the grid.
            QCOMPARE(v->PestanaApuntes()->PnlNumRegistros()->text().trimmed(), QStringLiteral("2"));
        }));
        const QStringList textos = r.Textos();
        // The error comes first, then the summary in the singular for the one row written before
        // the failure.
        QCOMPARE(textos.size(), 2);
        QVERIFY2(textos[0].startsWith(QStringLiteral("Error al AÑADIR registro.")), qPrintable(textos[0]));
        QVERIFY2(textos[1].startsWith(QStringLiteral("Se ha añadido 1 apunte periódico.")), qPrintable(textos[1]));
        QCOMPARE(e.Contar(QStringLiteral("BdApuntes")), 1);
        // The February and March calendar rows stay unannotated.
        QCOMPARE(e.Contar(QStringLiteral("BdPeriodicosDet"), QStringLiteral("fAnotado = 0")), 2);
        QCOMPARE(Discrepancia(e.d().DbVelquin), QString());
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Solo traspasos vencidos: abre en su pestaña; sin grupo "Traspasos" no se anota nada.
    void traspasosEnSuPestanaYGrupoQueFalta()
    {
        EntornoCatalogos e;
        Respondedor r;
        // With two transfer days, the receiving entry is dated two days after the sending one:
        // 2024-01-30 becomes 2024-02-01, as the final check shows.
        Opciones().FijarDiasTraspasoPeriodico(2);
        const qint64 banco = AnadirCuenta(e.d(), QStringLiteral("Banco"), Dinero());
        const qint64 caja = AnadirCuenta(e.d(), QStringLiteral("Caja"), Dinero());
        // A single 200.00 transfer from bank to cash on 2024-01-30, so only a transfer is due and
        // no entries.
        Periodico(e, true, QDate(2024, 1, 30), QDate(2024, 1, 30), 0, banco, caja, 20000, QStringLiteral("Ahorro"));
        // Renaming the group makes the lookup of the Traspasos group fail.
        e.Ejecutar(QStringLiteral("UPDATE BdGrupos SET Grupo = 'Movimientos' WHERE Grupo = 'Traspasos'"));
        QVERIFY(Mostrada([&](TFormPeriodicosInt *v) {
            // Index 1 is the transfers tab; it is chosen because nothing is due on the entries
            // tab.
            QCOMPARE(v->PageControl()->currentIndex(), 1);
            QVERIFY(v->PestanaTraspasos()->Rejilla()->hasFocus());
            r.Responder();
            v->Accion(QStringLiteral("AccAnadirTodosTraspaso"))->trigger();
            QCOMPARE(r.Ultimo().titulo, QStringLiteral("Añadir traspaso periódico"));
            QCOMPARE(r.Ultimo().texto, QStringLiteral("No se encuentra grupo Traspasos"));
            QCOMPARE(e.Contar(QStringLiteral("BdApuntes")), 0);
            // The failed lookup writes nothing and leaves the row due.
            QCOMPARE(v->PestanaTraspasos()->PnlNumRegistros()->text().trimmed(), QStringLiteral("1"));

            // Restoring the name while the window is still open lets the single annotation go
            // through without reopening it.
            e.Ejecutar(QStringLiteral("UPDATE BdGrupos SET Grupo = 'Traspasos' WHERE Grupo = 'Movimientos'"));
            v->Accion(QStringLiteral("AccAnadirUnoTraspaso"))->trigger();
            QCOMPARE(v->PestanaTraspasos()->PnlNumRegistros()->text().trimmed(), QStringLiteral("0"));
        }));
        // One transfer yields two entries: the bank side with type 1 on the transfer date, then
        // the cash side with type 0 two days later.
        QCOMPARE(e.Valor(QStringLiteral("SELECT group_concat(Fecha || ' ' || pCuenta || ' ' || pTipoOperacion, ', ') "
                                        "FROM (SELECT * FROM BdApuntes ORDER BY IdRegistro)"))
                     .toString(),
                 QStringLiteral("2024-01-30 %1 1, 2024-02-01 %2 0").arg(banco).arg(caja));
        QCOMPARE(Discrepancia(e.d().DbVelquin), QString());
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // "Todos" en los traspasos: cuántos y por qué total; uno solo, en singular.
    void resumenDeLosTraspasosAnotados()
    {
        EntornoCatalogos e;
        Respondedor r;
        const qint64 banco = AnadirCuenta(e.d(), QStringLiteral("Banco"), Dinero());
        const qint64 caja = AnadirCuenta(e.d(), QStringLiteral("Caja"), Dinero());
        // 1250.50 monthly from 10 January to 10 March. The January and February rows are due; the
        // March row is not.
        Periodico(e, true, QDate(2024, 1, 10), QDate(2024, 3, 10), 0, banco, caja, 125050, QStringLiteral("Ahorro"));
        QVERIFY(Mostrada([&](TFormPeriodicosInt *v) {
            r.Responder();
            v->Accion(QStringLiteral("AccAnadirTodosTraspaso"))->trigger();
            QCOMPARE(r.Ultimo().titulo, QStringLiteral("Añadir traspaso periódico"));
            // The total is 2 × 1.250,50 = 2.501,00.
            QCOMPARE(r.Ultimo().texto, QStringLiteral("Se han añadido 2 traspasos periódicos por un total de 2.501,00 €."));
        }));
        // Each transfer writes two entries, so two annotated transfers give four.
        QCOMPARE(e.Contar(QStringLiteral("BdApuntes")), 4);
        // A second transfer of 70.00 on 1 February and 1 March, with both of its rows due.
        Periodico(e, true, QDate(2024, 2, 1), QDate(2024, 3, 1), 0, banco, caja, 7000, QStringLiteral("Caja"));
        QVERIFY(Mostrada([&](TFormPeriodicosInt *v) {
            v->Accion(QStringLiteral("AccAnadirUnoTraspaso"))->trigger(); // uno a uno: sin resumen
            // The count still holds only the summary from the first window, so annotating a single
            // row shows no notice.
            QCOMPARE(r.Avisos().size(), 1);
            r.Responder();
            v->Accion(QStringLiteral("AccAnadirTodosTraspaso"))->trigger();
            // Only the row left after the single annotation is summarised, in the singular.
            QCOMPARE(r.Ultimo().texto, QStringLiteral("Se ha añadido 1 traspaso periódico por 70,00 €."));
        }));
        // Four earlier entries, plus two for each of the two 70.00 transfer rows.
        QCOMPARE(e.Contar(QStringLiteral("BdApuntes")), 8);
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }
};

QTEST_MAIN(PruebaPeriodicosInt)
#include "test_TFormPeriodicosInt.moc"
