// Ventana de consulta de los periódicos, sus editores y su calendario: alta con
// calendario, datos erróneos, edición que regenera conservando lo procesado (o
// que se descarta), baja, traspaso con la misma cuenta y marcar filas; valores
// tomados del diario, conversión de moneda, Intro con una lista abierta; colores,
// búsqueda, listado y medidas recordadas de la ventana de consulta.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include <QComboBox>

#include "core/datos/RutinasTablas.h"
#include "core/periodicos/Periodicos.h"
#include "gui/comun/ComboBusqueda.h"
#include "gui/comun/RejillaDatos.h"
#include "gui/apuntes/TFormBuscarTexto.h"
#include "gui/catalogos/ApoyoCatalogos.h"
#include "gui/periodicos/PestanaPeriodicos.h"
#include "gui/periodicos/TFormPeriodicos.h"
#include "gui/periodicos/tFormEdPeriodico.h"
#include "support/CasosImportes.h"

using namespace velquin;
using namespace velquin::pruebas;

namespace {

// Lanza una acción de la ventana de consulta que abre el editor T y le aplica `paso`.
template <typename T>
bool ConEditor(TFormPeriodicos &v, const QString &accion, const std::function<void(T *)> &paso)
{
    // Fires the named action of the query window and runs `paso` on the modal editor of type T
    // that it opens. The boolean comes straight from ConVentanaModal, and every caller wraps it in
    // QVERIFY.
    return ConVentanaModal<T>([&] { v.Accion(accion)->trigger(); }, paso);
}

// Fills the fields shared by both editors, so it serves TFormEdPeriodicos and TFormEdTraspasosPer
// alike. An empty `importe` leaves the amount blank for callers that type it separately
// afterwards.
void Periodicidad(tFormEdPeriodico *ed, const QString &descripcion, qint64 tipo, const QString &inicio,
                  const QString &frecuencia, const QString &fin, const QString &importe)
{
    Reescribir(ed->EditDescripcion(), descripcion);
    // The period type is set before the frequency because the unit label beside the frequency
    // depends on both: the tests expect "meses" for 0, "mes" for 1 and "semanas" for 2 weeks.
    ed->LuTipoPeriodo()->FijarClave(tipo);
    Reescribir(ed->EditFechaIni(), inicio);
    Reescribir(ed->EditFrecuencia(), frecuencia);
    Reescribir(ed->EditFechaFin(), fin);
    Reescribir(ed->EditImporte(), importe);
}

} // namespace

class PruebaPeriodicos : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Prepares the application once for every test. The matching cleanup releases the shared
    // search window that ventanaDeConsulta opens through AccBuscar.
    void initTestCase() { PrepararAplicacion(); }
    void cleanupTestCase() { LiberarFormBuscarTexto(); }

    // Una primera fecha muy adelantada se pregunta; "No" deja el editor en ella.
    void fechaInicioPocoProbableSePregunta()
    {
        EntornoCatalogos e;
        Respondedor r;
        const qint64 banco = AnadirCuenta(e.d(), QStringLiteral("Banco"), Dinero());
        // Each test opens these three tables itself before building TFormPeriodicos. The window is
        // always created after this step.
        for (tTabla *t : {&e.d().TblTiposPeriodicos, &e.d().TblPeriodicos, &e.d().TblTraspasosPer})
            t->Abrir();
        TFormPeriodicos v;
        v.show();
        QVERIFY(ConEditor<TFormEdPeriodicos>(v, QStringLiteral("AccAnadir"), [&](TFormEdPeriodicos *ed) {
            Periodicidad(ed, QStringLiteral("Alquiler"), PeriodoMeses, QStringLiteral("01/01/2100"), QStringLiteral("1"),
                         QStringLiteral("01/06/2100"), QStringLiteral("700"));
            // Operation, class, group, accounting and account are filled so that the only thing
            // left to check is the start date. The class key is read from BdClases by name rather
            // than hardcoded.
            ed->LuTipoOperacion()->FijarClave(1);
            ed->LuClase()->FijarClave(
                e.Valor(QStringLiteral("SELECT IndClase FROM BdClases WHERE Clase = 'Ingresos y Gastos'")).toLongLong());
            ed->LuGrupo()->setCurrentIndex(0);
            ed->LuConta()->FijarClave(1);
            ed->LuCuenta()->FijarClave(banco);
            // Queues a "No" for the next question. The checks that follow show the editor stays
            // open, focus returns to the start date, and nothing is written.
            r.Responder(false);
            ed->BtnAceptar()->click();
            QCOMPARE(r.Ultimo().texto, QStringLiteral("¿Es correcta la fecha 01/01/2100?"));
            QVERIFY(ed->isVisible());
            QVERIFY(ed->EditFechaIni()->hasFocus());
            QCOMPARE(e.Contar(QStringLiteral("BdPeriodicos")), 0);
            // No answer is queued for this second click, so the test expects a 2024 start date to
            // pass without any question.
            Reescribir(ed->EditFechaIni(), QStringLiteral("01/01/2024"));
            ed->BtnAceptar()->click();
            QVERIFY(!ed->isVisible());
        }));
        // The start date is stored in ISO form, 2024-01-01, not in the dd/MM/yyyy form typed in
        // the editor.
        QCOMPARE(e.Contar(QStringLiteral("BdPeriodicos"), QStringLiteral("FechaInicio = '2024-01-01'")), 1);
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    void altaEdicionYBajaDeUnApuntePeriodico()
    {
        EntornoCatalogos e;
        Respondedor r;
        const qint64 banco = AnadirCuenta(e.d(), QStringLiteral("Banco"), Dinero());
        for (tTabla *t : {&e.d().TblTiposPeriodicos, &e.d().TblPeriodicos, &e.d().TblTraspasosPer})
            t->Abrir();
        TFormPeriodicos v;
        v.show();
        // Tabla vacía: editar y la relación avisan.
        r.Responder();
        v.Accion(QStringLiteral("AccEditar"))->trigger();
        QCOMPARE(r.Ultimo().titulo, QStringLiteral("Editar apunte periódico"));
        QCOMPARE(r.Ultimo().texto, QStringLiteral("No hay registro de datos seleccionado."));
        r.Responder();
        v.Accion(QStringLiteral("AccRelacionTraspaso"))->trigger();
        QCOMPARE(r.Ultimo().titulo, QStringLiteral("Relación traspasos periódicos"));

        QVERIFY(ConEditor<TFormEdPeriodicos>(v, QStringLiteral("AccAnadir"), [&](TFormEdPeriodicos *ed) {
            QCOMPARE(ed->windowTitle(), QStringLiteral("Añadir Apunte Periódico"));
            // Accept stays disabled until the required fields are filled. It is checked again once
            // the account is set.
            QVERIFY(!ed->BtnAceptar()->isEnabled());
            // Frequency 0 is deliberately invalid here. The amount uses a decimal comma, read as
            // 1500.50.
            Periodicidad(ed, QStringLiteral("Nómina de María"), PeriodoMeses, QStringLiteral("31/01/2024"),
                         QStringLiteral("0"), QStringLiteral("30/06/2024"), QStringLiteral("1500,50"));
            QCOMPARE(ed->LblFrecuencia2()->text(), QStringLiteral("meses"));
            ed->LuTipoOperacion()->FijarClave(0);
            ed->LuClase()->FijarClave(
                e.Valor(QStringLiteral("SELECT IndClase FROM BdClases WHERE Clase = 'Ingresos y Gastos'")).toLongLong());
            QVERIFY(ed->LuGrupo()->isEnabled());
            ed->LuGrupo()->setCurrentIndex(0);
            ed->LuConta()->FijarClave(1);
            ed->LuCuenta()->FijarClave(banco);
            QVERIFY(ed->BtnAceptar()->isEnabled());
            // Frecuencia 0: aviso, foco en la frecuencia y la ventana sigue abierta.
            r.Responder();
            ed->BtnAceptar()->click();
            QCOMPARE(r.Ultimo().titulo, QStringLiteral("Añadir Apunte Periodico"));
            QCOMPARE(r.Ultimo().texto, QStringLiteral("La frecuencia del apunte debe ser mayor que cero."));
            QVERIFY(ed->isVisible());
            QVERIFY(ed->EditFrecuencia()->hasFocus());
            // Fin antes del inicio: se niega y no se guarda nada.
            Reescribir(ed->EditFrecuencia(), QStringLiteral("1"));
            QCOMPARE(ed->LblFrecuencia2()->text(), QStringLiteral("mes"));
            // An end of 30/01 falls one day before the 31/01 start, so the editor refuses it and
            // BdPeriodicos stays empty.
            Reescribir(ed->EditFechaFin(), QStringLiteral("30/01/2024"));
            r.Responder();
            ed->BtnAceptar()->click();
            QCOMPARE(r.Ultimo().texto, QStringLiteral("La fecha de inicio debe ser menor o igual que la fecha de fin."));
            QVERIFY(ed->isVisible());
            QCOMPARE(e.Contar(QStringLiteral("BdPeriodicos")), 0);
            Reescribir(ed->EditFechaFin(), QStringLiteral("30/06/2024"));
            ed->BtnAceptar()->click();
            QVERIFY(!ed->isVisible());
        }));
        // Amounts are stored in ten-thousandths: 1500,50 × 10000 = 15005000. The new row is
        // active.
        QCOMPARE(e.Contar(QStringLiteral("BdPeriodicos"), QStringLiteral("fActivo = 1 AND Importe = 15005000")), 1);
        // Monthly dates from 31/01/2024: February has 29 days in 2024, and every later date keeps
        // the 29th instead of returning to the 30th or 31st. 2024-06-29 is the last one not after
        // the 30/06 end, which gives six dates.
        QCOMPARE(e.Valor(QStringLiteral("SELECT group_concat(Fecha, ' ') FROM (SELECT Fecha FROM BdPeriodicosDet "
                                        "ORDER BY Fecha)"))
                     .toString(),
                 QStringLiteral("2024-01-31 2024-02-29 2024-03-29 2024-04-29 2024-05-29 2024-06-29"));
        // The record-count panel of the entries tab is padded, hence the trimmed comparison.
        QCOMPARE(v.PestanaApuntes()->PnlNumRegistros()->text().trimmed(), QStringLiteral("1"));

        // Dos filas procesadas; ampliar el fin y confirmar las conserva procesadas.
        tServicioPeriodicos s(e.d(), tClasePeriodica::Apuntes);
        QCOMPARE(s.AnotarTodas(QDate(2024, 2, 29)), 2);
        // Changes the concept and the end date, then answers the question about data that affects
        // the calendar with `si`. The editor closes whichever answer is given.
        const auto editarFin = [&](const QString &fin, bool si) {
            QVERIFY(ConEditor<TFormEdPeriodicos>(v, QStringLiteral("AccEditar"), [&](TFormEdPeriodicos *ed) {
                QCOMPARE(ed->windowTitle(), QStringLiteral("Editar Apunte Periodico"));
                Reescribir(ed->EditConcepto(), QStringLiteral("Nómina"));
                Reescribir(ed->EditFechaFin(), fin);
                r.Responder(si);
                ed->BtnAceptar()->click();
                QCOMPARE(r.Ultimo().titulo, QStringLiteral("Editar Apunte Periódico"));
                QVERIFY(r.Ultimo().texto.startsWith(QStringLiteral("Ha modificado datos que afectan")));
                QVERIFY(!ed->isVisible());
            }));
        };
        // Answering No discards the whole edit. The calendar keeps its six dates and the concept
        // stays empty, as it was saved at creation.
        editarFin(QStringLiteral("31/12/2024"), false);
        QCOMPARE(e.Contar(QStringLiteral("BdPeriodicosDet")), 6);
        QCOMPARE(e.Valor(QStringLiteral("SELECT Concepto FROM BdPeriodicos")).toString(), QString());
        // Answering Yes regenerates the calendar up to 31/12/2024, which gives twelve monthly
        // dates. The two already processed keep fAnotado, and the new concept is saved.
        editarFin(QStringLiteral("31/12/2024"), true);
        QCOMPARE(e.Contar(QStringLiteral("BdPeriodicosDet")), 12);
        QCOMPARE(e.Valor(QStringLiteral("SELECT group_concat(Fecha, ' ') FROM (SELECT Fecha FROM BdPeriodicosDet "
                                        "WHERE fAnotado <> 0 ORDER BY Fecha)"))
                     .toString(),
                 QStringLiteral("2024-01-31 2024-02-29"));
        QCOMPARE(e.Valor(QStringLiteral("SELECT Concepto FROM BdPeriodicos")).toString(), QStringLiteral("Nómina"));

        // Calendario: marcar la primera fila pendiente y, al cerrar, el recuento de actividad.
        QVERIFY(ConVentanaModal<TFormPeriodicosDet>([&] { v.Accion(QStringLiteral("AccRelacion"))->trigger(); },
                                                    [&](TFormPeriodicosDet *cal) {
                                                        QCOMPARE(cal->windowTitle(),
                                                                 QStringLiteral("Apunte periódico detallado"));
                                                        QCOMPARE(cal->LblNumApuntes()->text(), QStringLiteral("12"));
                                                        e.d().TblPeriodicosDet.IrAFila(2);
                                                        cal->AccMarcar()->trigger();
                                                        cal->accept();
                                                    }));
        QCOMPARE(e.Contar(QStringLiteral("BdPeriodicosDet"), QStringLiteral("fAnotado <> 0")), 3);
        // On close, the calendar table is left without a filter, or with an empty one, so later
        // uses of TblPeriodicosDet see every row.
        QVERIFY(!e.d().TblPeriodicosDet.Filtrado() || e.d().TblPeriodicosDet.Filtro().isEmpty());

        // Baja: la pregunta y, con Sí, el periódico y su calendario; los apuntes quedan.
        QVERIFY(ConEditor<TFormEdPeriodicos>(v, QStringLiteral("AccEliminar"), [&](TFormEdPeriodicos *ed) {
            QCOMPARE(ed->windowTitle(), QStringLiteral("Eliminar Apunte Periodico"));
            QVERIFY(!ed->findChild<QAction *>(QStringLiteral("AccConvertirMonedaPpal"))->isEnabled());
            r.Responder(true);
            ed->BtnAceptar()->click();
            QCOMPARE(r.Ultimo().texto, QStringLiteral("¿Desea ELIMINAR el registro actual?"));
            QVERIFY(!ed->isVisible());
        }));
        QCOMPARE(e.Contar(QStringLiteral("BdPeriodicos")), 0);
        QCOMPARE(e.Contar(QStringLiteral("BdPeriodicosDet")), 0);
        // The two entries created by AnotarTodas survive the deletion, since only BdPeriodicos and
        // BdPeriodicosDet are emptied.
        QCOMPARE(e.Contar(QStringLiteral("BdApuntes")), 2);
        // After the whole sequence, Discrepancia over the database must report nothing.
        QCOMPARE(Discrepancia(e.d().DbVelquin), QString());
        v.close();
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    void traspasoConLaMismaCuentaSeNiega()
    {
        EntornoCatalogos e;
        Respondedor r;
        const qint64 banco = AnadirCuenta(e.d(), QStringLiteral("Banco"), Dinero());
        const qint64 caja = AnadirCuenta(e.d(), QStringLiteral("Caja"), Dinero());
        for (tTabla *t : {&e.d().TblTiposPeriodicos, &e.d().TblPeriodicos, &e.d().TblTraspasosPer})
            t->Abrir();
        TFormPeriodicos v;
        v.show();
        // Tab 1 holds the transfers. The test switches to it before firing AccAnadirTraspaso.
        v.PageControl()->setCurrentIndex(1);
        QVERIFY(ConEditor<TFormEdTraspasosPer>(v, QStringLiteral("AccAnadirTraspaso"), [&](TFormEdTraspasosPer *ed) {
            QCOMPARE(ed->windowTitle(), QStringLiteral("Añadir Traspaso Periódico"));
            // Every 2 weeks from 01/03/2025 to 29/03/2025 gives 01, 15 and 29 March, which is
            // three dates, as the query below checks.
            Periodicidad(ed, QStringLiteral("Dinero para la semana"), PeriodoSemanas, QStringLiteral("01/03/2025"),
                         QStringLiteral("2"), QStringLiteral("29/03/2025"), QStringLiteral("60"));
            QCOMPARE(ed->LblFrecuencia2()->text(), QStringLiteral("semanas"));
            ed->LuConta()->FijarClave(1);
            ed->LuCuentaEnv()->FijarClave(banco);
            // The same account on both sides is rejected under the add title, with focus on the
            // sending account. Changing the receiving account to caja then allows the save.
            ed->LuCuentaRec()->FijarClave(banco);
            r.Responder();
            ed->BtnAceptar()->click();
            QCOMPARE(r.Ultimo().titulo, QStringLiteral("Añadir Traspaso Periódico"));
            QCOMPARE(r.Ultimo().texto, QStringLiteral("La cuenta de envío y la cuenta de recepción deben ser distintas."));
            QVERIFY(ed->LuCuentaEnv()->hasFocus());
            ed->LuCuentaRec()->FijarClave(caja);
            ed->BtnAceptar()->click();
            QVERIFY(!ed->isVisible());
        }));
        QCOMPARE(e.Valor(QStringLiteral("SELECT group_concat(Fecha, ' ') FROM (SELECT Fecha FROM BdTraspasosPerDet "
                                        "ORDER BY Fecha)"))
                     .toString(),
                 QStringLiteral("2025-03-01 2025-03-15 2025-03-29"));
        QCOMPARE(v.PestanaTraspasos()->PnlNumRegistros()->text().trimmed(), QStringLiteral("1"));
        v.close();
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Al añadir, los filtros puestos en el diario van antes que las opciones (la
    // cuenta de recepción de un traspaso nunca sale del filtro).
    void valoresDelDiarioAlAnadir()
    {
        EntornoCatalogos e;
        Respondedor r;
        const qint64 banco = AnadirCuenta(e.d(), QStringLiteral("Banco"), Dinero());
        const qint64 caja = AnadirCuenta(e.d(), QStringLiteral("Caja"), Dinero());
        const qint64 tarjeta = AnadirCuenta(e.d(), QStringLiteral("Tarjeta"), Dinero());
        const qint64 clase =
            e.Valor(QStringLiteral("SELECT IndClase FROM BdClases WHERE Clase = 'Ingresos y Gastos'")).toLongLong();
        const qint64 grupo =
            e.Valor(QStringLiteral("SELECT max(IndGrupo) FROM BdGrupos WHERE pClase = ?"), {clase}).toLongLong();
        // Option defaults: accounting 1 and account banco for entries, banco as origin and tarjeta
        // as destination for transfers.
        Opciones().FijarContaApuntes(1);
        Opciones().FijarCuentaApuntes(qint32(banco));
        Opciones().FijarContaTraspasos(1);
        Opciones().FijarCuentaOrigenTraspasos(qint32(banco));
        Opciones().FijarCuentaDestinoTraspasos(qint32(tarjeta));
        for (tTabla *t : {&e.d().TblTiposPeriodicos, &e.d().TblPeriodicos, &e.d().TblTraspasosPer})
            t->Abrir();
        // Journal filter with operation 1, the "Ingresos y Gastos" class, its highest group and
        // account caja. It is passed to the window's constructor in the second pass of the loop.
        tFiltroApuntes diario;
        diario.tipoOperacion = 1;
        diario.clase = clase;
        diario.grupo = grupo;
        diario.cuenta = caja;
        // First pass without a filter, so the editors take Opciones. Second pass with the filter,
        // which wins over the options for account, operation, class and group.
        for (const bool conFiltro : {false, true}) {
            TFormPeriodicos v(nullptr, conFiltro ? diario : tFiltroApuntes());
            v.show();
            QVERIFY(ConEditor<TFormEdPeriodicos>(v, QStringLiteral("AccAnadir"), [&](TFormEdPeriodicos *ed) {
                QCOMPARE(ed->LuConta()->Clave(), 1);
                QCOMPARE(ed->LuCuenta()->Clave(), conFiltro ? caja : banco);
                if (conFiltro) {
                    QCOMPARE(ed->LuTipoOperacion()->Clave(), 1);
                    QCOMPARE(ed->LuClase()->Clave(), clase);
                    QCOMPARE(ed->LuGrupo()->Clave(), grupo);
                }
                ed->reject();
            }));
            v.PageControl()->setCurrentIndex(1);
            QVERIFY(ConEditor<TFormEdTraspasosPer>(v, QStringLiteral("AccAnadirTraspaso"), [&](TFormEdTraspasosPer *ed) {
                QCOMPARE(ed->LuConta()->Clave(), 1);
                QCOMPARE(ed->LuCuentaEnv()->Clave(), conFiltro ? caja : banco);
                // The receiving account always comes from Opciones (tarjeta), in both passes. The
                // journal filter's caja only reaches the sending account.
                QCOMPARE(ed->LuCuentaRec()->Clave(), tarjeta);
                // The main-currency conversion in the transfer editor uses Ctrl+I.
                QCOMPARE(ed->findChild<QAction *>(QStringLiteral("AccConvertirMonedaPpal"))->shortcut(),
                         QKeySequence(Qt::CTRL | Qt::Key_I));
                ed->reject();
            }));
            v.close();
        }
        // Both editors are closed with reject in each pass, so neither table gets a row.
        QCOMPARE(e.Contar(QStringLiteral("BdPeriodicos")) + e.Contar(QStringLiteral("BdTraspasosPer")), 0);
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Conversión a moneda principal (sin moneda alternativa, un aviso) e Intro
    // con una lista abierta, que solo elige en ella.
    void conversionYListaAbierta()
    {
        EntornoCatalogos e;
        Respondedor r;
        AnadirCuenta(e.d(), QStringLiteral("Banco"), Dinero());
        const qint64 caja = AnadirCuenta(e.d(), QStringLiteral("Caja"), Dinero());
        for (tTabla *t : {&e.d().TblTiposPeriodicos, &e.d().TblPeriodicos, &e.d().TblTraspasosPer})
            t->Abrir();
        // With the currency not initialised, conversion only shows a notice titled "Conversión de
        // moneda" and leaves the amount as typed.
        Opciones().FijarMonedaIniciada(false);
        TFormPeriodicos v;
        v.show();
        QVERIFY(ConEditor<TFormEdPeriodicos>(v, QStringLiteral("AccAnadir"), [&](TFormEdPeriodicos *ed) {
            QAction *convertir = ed->findChild<QAction *>(QStringLiteral("AccConvertirMonedaPpal"));
            QVERIFY(convertir && convertir->isEnabled());
            Reescribir(ed->EditImporte(), QStringLiteral("1000"));
            r.Responder();
            convertir->trigger();
            QCOMPARE(r.Ultimo().titulo, QStringLiteral("Conversión de moneda"));
            QCOMPARE(ed->EditImporte()->text(), QStringLiteral("1000"));
            Opciones().FijarMonedaIniciada(true);
            Opciones().FijarSimboloMonedaAlternativa(QStringLiteral("Pta"));
            // With Pta as the alternative currency and its factor, 1000 typed becomes 6,01 in the
            // main currency. The table field already holds 601 cents before anything is accepted.
            Opciones().FijarFactorMonedaAlternativa(kFactorEuroAPeseta);
            convertir->trigger();
            QCOMPARE(ed->EditImporte()->text(), QStringLiteral("6,01"));
            QCOMPARE(e.d().TblPeriodicos.Importe(QStringLiteral("Importe")), Dinero::DesdeCentimos(601));

            Periodicidad(ed, QStringLiteral("Comedor"), PeriodoMeses, QStringLiteral("01/03/2024"), QStringLiteral("1"),
                         QStringLiteral("01/06/2024"), QStringLiteral("6,01"));
            // Opens the account list and moves its current item to caja without closing it.
            // QTRY_VERIFY waits until the popup is really visible.
            ed->LuCuenta()->showPopup();
            QTRY_VERIFY(ed->LuCuenta()->view()->isVisible());
            ed->LuCuenta()->view()->setCurrentIndex(ed->LuCuenta()->model()->index(ed->LuCuenta()->findData(caja), 0));
            // Calling the accept handler with the list open only applies the choice in the list:
            // the popup closes, the account becomes caja, and the editor stays open without
            // saving.
            ed->BtnAceptarClick();
            QVERIFY(ed->isVisible());
            QVERIFY(!ed->LuCuenta()->view()->isVisible());
            QCOMPARE(ed->LuCuenta()->Clave(), caja);
            ed->reject();
        }));
        // Sets the currency flag back to false, as at the start of this test, after it was
        // switched on for the second conversion.
        Opciones().FijarMonedaIniciada(false);
        QCOMPARE(e.Contar(QStringLiteral("BdPeriodicos")), 0);
        v.close();
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Colores de las filas por tipo de período (gris si inactiva), búsqueda con la
    // ventana común, el listado de cada pestaña y las medidas recordadas.
    void ventanaDeConsulta()
    {
        EntornoCatalogos e;
        Respondedor r;
        const qint64 banco = AnadirCuenta(e.d(), QStringLiteral("Banco"), Dinero());
        // Inserts rows directly in SQL. The placeholders are type, active flag, description and
        // account. An Importe of 300000 is 30 in ten-thousandths.
        const QString alta = QStringLiteral(
            "INSERT INTO BdPeriodicos (pTipoPeriodico, FechaInicio, FechaFin, fActivo, Frecuencia, Descripcion, "
            "pConta, pCuenta, pTipoOperacion, pClase, pGrupo, Concepto, Importe) "
            "VALUES (?, '2024-01-01', '2024-12-01', ?, 1, ?, 1, ?, 1, 1, 1, '', 300000)");
        struct Fila {
            qint64 tipo;
            bool activo;
            const char *descripcion;
            QColor color;
        };
        // Expected text colour for each period type. The inactive yearly row is gray whatever its
        // type.
        const Fila filas[] = {{PeriodoMeses, true, "Alquiler", QColor(0, 0, 128)},
                              {PeriodoDias, true, "Comedor", QColor(128, 0, 0)},
                              {PeriodoSemanas, true, "Paga", QColor(128, 0, 128)},
                              {PeriodoAnos, false, "Seguro del coche", QColor(Qt::gray)}};
        for (const Fila &f : filas)
            e.Ejecutar(alta, {f.tipo, f.activo ? 1 : 0, QString::fromUtf8(f.descripcion), banco});
        for (tTabla *t : {&e.d().TblTiposPeriodicos, &e.d().TblPeriodicos, &e.d().TblTraspasosPer})
            t->Abrir();
        // With window memory on, the size and column width set on the first window are expected
        // again on the second.
        Opciones().FijarRecordarVentanas(true);
        tTabla &t = e.d().TblPeriodicos;
        {
            TFormPeriodicos v;
            v.show();
            tRejillaDatos *g = v.PestanaApuntes()->Rejilla();
            // ColorTexto is a callable set on the grid. It must exist before it is called for each
            // row.
            QVERIFY(g->ColorTexto);
            for (const Fila &f : filas) {
                // Rows are looked up by description rather than by the insert order, so the check
                // does not depend on how the table is sorted.
                int fila = 0;
                while (fila < t.RecordCount() &&
                       t.ValorEnFila(fila, QStringLiteral("Descripcion")).toString() != QString::fromUtf8(f.descripcion))
                    ++fila;
                QVERIFY(fila < t.RecordCount());
                QCOMPARE(g->ColorTexto(fila, QStringLiteral("Descripcion")), f.color);
                QCOMPARE(g->ColorTexto(fila, QStringLiteral("FechaFin")), f.color);
                // The fActivo column has its own rule: red when active, gray when not.
                QCOMPARE(g->ColorTexto(fila, QStringLiteral("fActivo")), f.activo ? QColor(Qt::red) : QColor(Qt::gray));
            }

            QVERIFY(ConVentanaModal<TFormBuscarTexto>([&] { v.Accion(QStringLiteral("AccBuscar"))->trigger(); },
                                                      [&](TFormBuscarTexto *b) {
                                                          // Lowercase "seguro" finds "Seguro del coche". The
                                                          // current record moves there, repeat search becomes
                                                          // enabled, and the detail shows the row's account.
                                                          Teclear(b->CbTextoBuscado()->lineEdit(),
                                                                  QStringLiteral("seguro"));
                                                          b->BtnAceptar()->click();
                                                      }));
            QCOMPARE(t.Texto(QStringLiteral("Descripcion")), QStringLiteral("Seguro del coche"));
            QVERIFY(v.Accion(QStringLiteral("AccRepBuscar"))->isEnabled());
            QCOMPARE(v.PestanaApuntes()->Detalle(QStringLiteral("sCuenta"))->text(), QStringLiteral("Banco"));

            // Sin traspasos: el listado de su pestaña lo avisa con su título.
            r.Responder();
            // With no transfers, printing the transfers tab only shows a notice under its own list
            // title.
            v.Accion(QStringLiteral("AccImprimirTraspaso"))->trigger();
            QCOMPARE(r.Ultimo().titulo, QStringLiteral("Listar traspasos periódicos"));

            // Set just before closing so they are saved. The block scope destroys `v` before `w`
            // is created and restores them.
            v.resize(900, 640);
            g->setColumnWidth(g->ColumnaDeCampo(QStringLiteral("Descripcion")), 321);
            v.close();
        }
        TFormPeriodicos w;
        w.show();
        // The second window starts at 900×640 and with the Descripcion column 321 wide, as left by
        // the first.
        QCOMPARE(w.size(), QSize(900, 640));
        QCOMPARE(w.PestanaApuntes()->Rejilla()->columnWidth(
                     w.PestanaApuntes()->Rejilla()->ColumnaDeCampo(QStringLiteral("Descripcion"))),
                 321);
        w.close();
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Importes con puntos de miles en los dos editores: se guardan como se leen en
    // España; lo mal escrito se niega diciendo cómo se ha leído.
    void importesConMiles()
    {
        EntornoCatalogos e;
        Respondedor r;
        const qint64 banco = AnadirCuenta(e.d(), QStringLiteral("Banco"), Dinero());
        const qint64 caja = AnadirCuenta(e.d(), QStringLiteral("Caja"), Dinero());
        for (tTabla *t : {&e.d().TblTiposPeriodicos, &e.d().TblPeriodicos, &e.d().TblTraspasosPer})
            t->Abrir();
        const qint64 clase =
            e.Valor(QStringLiteral("SELECT IndClase FROM BdClases WHERE Clase = 'Ingresos y Gastos'")).toLongLong();
        TFormPeriodicos v;
        v.show();
        // Runs every amount case from CasosImportes in both editors. Tab 0 is for entries and tab
        // 1 for transfers.
        for (const bool traspaso : {false, true}) {
            const QString tabla = traspaso ? QStringLiteral("BdTraspasosPer") : QStringLiteral("BdPeriodicos");
            v.PageControl()->setCurrentIndex(traspaso ? 1 : 0);
            for (const tCasoImporte &c : CasosImportes()) {
                // The row count before each case lets the test check that a rejected amount adds
                // nothing and an accepted one adds exactly one row.
                const qint64 antes = e.Contar(tabla);
                // An answer is queued only when the case expects a notice. Otherwise any dialog
                // would be left unanswered.
                if (c.aviso)
                    r.Responder();
                // Takes the common base type so that one step serves both editors. qobject_cast
                // picks the fields specific to each.
                const auto paso = [&](tFormEdPeriodico *ed) {
                    Periodicidad(ed, QStringLiteral("Alquiler"), PeriodoMeses, QStringLiteral("01/03/2024"),
                                 QStringLiteral("1"), QStringLiteral("01/05/2024"), QString());
                    if (auto *a = qobject_cast<TFormEdPeriodicos *>(ed)) {
                        a->LuTipoOperacion()->FijarClave(1);
                        a->LuClase()->FijarClave(clase);
                        a->LuGrupo()->setCurrentIndex(0);
                        a->LuConta()->FijarClave(1);
                        a->LuCuenta()->FijarClave(banco);
                    } else if (auto *t = qobject_cast<TFormEdTraspasosPer *>(ed)) {
                        t->LuConta()->FijarClave(1);
                        t->LuCuentaEnv()->FijarClave(banco);
                        t->LuCuentaRec()->FijarClave(caja);
                    }
                    TeclearImporte(ed->EditImporte(), QString::fromUtf8(c.teclas));
                    ed->BtnAceptar()->click();
                    // The editor stays open exactly when the case has a notice text, and closes
                    // when the amount is accepted.
                    QCOMPARE(ed->isVisible(), c.aviso != nullptr);
                };
                if (traspaso)
                    QVERIFY(ConEditor<TFormEdTraspasosPer>(v, QStringLiteral("AccAnadirTraspaso"), paso));
                else
                    QVERIFY(ConEditor<TFormEdPeriodicos>(v, QStringLiteral("AccAnadir"), paso));
                if (c.aviso) {
                    QCOMPARE(e.Contar(tabla), antes);
                    // The notice must start with the case's text, which says how the amount was
                    // read. The full text goes in the failure message.
                    QVERIFY2(r.Ultimo().texto.startsWith(QString::fromUtf8(c.aviso)), qPrintable(r.Ultimo().texto));
                } else {
                    QCOMPARE(e.Contar(tabla), antes + 1);
                    // The newest row by IdRegistro must hold the case's amount in ten-thousandths.
                    QCOMPARE(e.Valor(QStringLiteral("SELECT Importe FROM %1 ORDER BY IdRegistro DESC LIMIT 1").arg(tabla))
                                 .toLongLong(),
                             c.diezmilesimas);
                }
            }
        }
        v.close();
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }
};

// QTEST_MAIN generates main for this class. The .moc include is needed because the Q_OBJECT class
// is declared in this .cpp.
QTEST_MAIN(PruebaPeriodicos)
#include "test_TFormPeriodicos.moc"
