// Ventana de consulta de los periódicos, sus editores y su calendario: alta con
// calendario, datos erróneos, edición que regenera conservando lo procesado (o
// que se descarta), baja, traspaso con la misma cuenta y marcar filas.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "core/datos/RutinasTablas.h"
#include "core/periodicos/Periodicos.h"
#include "gui/app/ComboBusqueda.h"
#include "gui/catalogues/ApoyoCatalogos.h"
#include "gui/periodic/PestanaPeriodicos.h"
#include "gui/periodic/TFormPeriodicos.h"
#include "gui/periodic/tFormEdPeriodico.h"

using namespace velquin;
using namespace velquin::pruebas;

namespace {

// Lanza una acción de la ventana de consulta que abre el editor T y le aplica `paso`.
template <typename T>
bool ConEditor(TFormPeriodicos &v, const QString &accion, const std::function<void(T *)> &paso)
{
    // Returns what ConVentanaModal reports; the trigger lambda captures the window by reference,
    // so it must stay alive until the modal editor has run `paso`.
    return ConVentanaModal<T>([&] { v.Accion(accion)->trigger(); }, paso);
}

// Fills the six periodicity fields shared by the periodic-entry and periodic-transfer editors,
// which both convert to tFormEdPeriodico. The type is set before the frequency so that the
// frequency label can follow both values.
void Periodicidad(tFormEdPeriodico *ed, const QString &descripcion, qint64 tipo, const QString &inicio,
                  const QString &frecuencia, const QString &fin, const QString &importe)
{
    Reescribir(ed->EditDescripcion(), descripcion);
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
    // Runs once before the test slots, so each slot can build windows without preparing the
    // application again.
    void initTestCase() { PrepararAplicacion(); }

    void altaEdicionYBajaDeUnApuntePeriodico()
    {
        // Each slot builds its own EntornoCatalogos and Respondedor, so no rows or queued answers
        // carry over between tests.
        EntornoCatalogos e;
        Respondedor r;
        const qint64 banco = AnadirCuenta(e.d(), QStringLiteral("Banco"), Dinero());
        // The three periodic tables are opened before TFormPeriodicos is created and shown.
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
            // A fresh add editor keeps Aceptar disabled until the required lookups below are
            // filled.
            QVERIFY(!ed->BtnAceptar()->isEnabled());
            Periodicidad(ed, QStringLiteral("Nómina de María"), PeriodoMeses, QStringLiteral("31/01/2024"),
                         QStringLiteral("0"), QStringLiteral("30/06/2024"), QStringLiteral("1500,50"));
            // With frequency 0 and monthly type the unit label is plural; rewriting it to 1 later
            // turns it singular.
            QCOMPARE(ed->LblFrecuencia2()->text(), QStringLiteral("meses"));
            ed->LuTipoOperacion()->FijarClave(0);
            // The class key is read from BdClases by name rather than hard-coded; choosing that
            // class is what enables the group lookup checked next.
            ed->LuClase()->FijarClave(
                e.Valor(QStringLiteral("SELECT IndClase FROM BdClases WHERE Clase = 'Ingresos y Gastos'")).toLongLong());
            QVERIFY(ed->LuGrupo()->isEnabled());
            ed->LuGrupo()->setCurrentIndex(0);
            ed->LuConta()->FijarClave(1);
            ed->LuCuenta()->FijarClave(banco);
            // Aceptar becomes enabled once operation type, class, group, accounting and account
            // all have values, even though frequency 0 is still invalid.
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
        // The amount 1500,50 is stored scaled by 10000, giving 15005000, and the new entry is
        // active.
        QCOMPARE(e.Contar(QStringLiteral("BdPeriodicos"), QStringLiteral("fActivo = 1 AND Importe = 15005000")), 1);
        // The monthly schedule runs from 31/01 to 30/06 inclusive. February clamps the day to 29,
        // and later dates keep day 29, giving six rows.
        QCOMPARE(e.Valor(QStringLiteral("SELECT group_concat(Fecha, ' ') FROM (SELECT Fecha FROM BdPeriodicosDet "
                                        "ORDER BY Fecha)"))
                     .toString(),
                 QStringLiteral("2024-01-31 2024-02-29 2024-03-29 2024-04-29 2024-05-29 2024-06-29"));
        // The record counter is trimmed because only its numeric content is compared.
        QCOMPARE(v.PestanaApuntes()->PnlNumRegistros()->text().trimmed(), QStringLiteral("1"));

        // Dos filas procesadas; ampliar el fin y confirmar las conserva procesadas.
        tServicioPeriodicos s(e.d(), tClasePeriodica::Apuntes);
        // Annotating everything due up to 29/02/2024 processes exactly the first two calendar
        // rows, 31/01 and 29/02.
        QCOMPARE(s.AnotarTodas(QDate(2024, 2, 29)), 2);
        // The edit changes the concept as well as the end date. The end date triggers the
        // confirmation question, and `si` answers it; the editor closes whichever answer is given.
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
        // Answering No discards the whole edit: the calendar stays at six rows and the concept
        // stays empty.
        editarFin(QStringLiteral("31/12/2024"), false);
        QCOMPARE(e.Contar(QStringLiteral("BdPeriodicosDet")), 6);
        QCOMPARE(e.Valor(QStringLiteral("SELECT Concepto FROM BdPeriodicos")).toString(), QString());
        editarFin(QStringLiteral("31/12/2024"), true);
        // Answering Yes regenerates the calendar up to 31/12, giving twelve monthly rows. The two
        // rows already processed keep their fAnotado flag, as the next check shows.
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
                                                        // The calendar header reports the twelve regenerated
                                                        // rows.
                                                        QCOMPARE(cal->LblNumApuntes()->text(), QStringLiteral("12"));
                                                        e.d().TblPeriodicosDet.IrAFila(2);
                                                        cal->AccMarcar()->trigger();
                                                        cal->accept();
                                                    }));
        // Marking raises the flagged rows from two to three.
        QCOMPARE(e.Contar(QStringLiteral("BdPeriodicosDet"), QStringLiteral("fAnotado <> 0")), 3);
        // Closing the calendar must not leave the detail table with an active filter.
        QVERIFY(!e.d().TblPeriodicosDet.Filtrado() || e.d().TblPeriodicosDet.Filtro().isEmpty());

        // Baja: la pregunta y, con Sí, el periódico y su calendario; los apuntes quedan.
        QVERIFY(ConEditor<TFormEdPeriodicos>(v, QStringLiteral("AccEliminar"), [&](TFormEdPeriodicos *ed) {
            QCOMPARE(ed->windowTitle(), QStringLiteral("Eliminar Apunte Periodico"));
            // The delete confirmation is answered Yes, so the entry and its calendar are removed.
            r.Responder(true);
            ed->BtnAceptar()->click();
            QCOMPARE(r.Ultimo().texto, QStringLiteral("¿Desea ELIMINAR el registro actual?"));
            QVERIFY(!ed->isVisible());
        }));
        QCOMPARE(e.Contar(QStringLiteral("BdPeriodicos")), 0);
        QCOMPARE(e.Contar(QStringLiteral("BdPeriodicosDet")), 0);
        // Only the two rows annotated by the service produced entries. The row flagged with
        // AccMarcar added none, and deleting the periodic entry keeps both existing entries.
        QCOMPARE(e.Contar(QStringLiteral("BdApuntes")), 2);
        // An empty result from Discrepancia means the database check found nothing to report after
        // the deletion.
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
        // The transfers page is shown before the add-transfer action is triggered.
        v.PageControl()->setCurrentIndex(1);
        QVERIFY(ConEditor<TFormEdTraspasosPer>(v, QStringLiteral("AccAnadirTraspaso"), [&](TFormEdTraspasosPer *ed) {
            QCOMPARE(ed->windowTitle(), QStringLiteral("Añadir Traspaso Periódico"));
            Periodicidad(ed, QStringLiteral("Dinero para la semana"), PeriodoSemanas, QStringLiteral("01/03/2025"),
                         QStringLiteral("2"), QStringLiteral("29/03/2025"), QStringLiteral("60"));
            // A two-week frequency gives the plural weekly unit label.
            QCOMPARE(ed->LblFrecuencia2()->text(), QStringLiteral("semanas"));
            ed->LuConta()->FijarClave(1);
            ed->LuCuentaEnv()->FijarClave(banco);
            // The same key for sending and receiving accounts is refused on accept. Focus moves to
            // the sending account and the editor stays open, so the receiving account can be
            // corrected in place.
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
        // Every two weeks from 01/03 to 29/03 inclusive gives 1, 15 and 29 March: three rows, the
        // last exactly on the end date.
        QCOMPARE(e.Valor(QStringLiteral("SELECT group_concat(Fecha, ' ') FROM (SELECT Fecha FROM BdTraspasosPerDet "
                                        "ORDER BY Fecha)"))
                     .toString(),
                 QStringLiteral("2025-03-01 2025-03-15 2025-03-29"));
        // The transfers tab has its own counter, separate from the entries tab checked in the
        // other test.
        QCOMPARE(v.PestanaTraspasos()->PnlNumRegistros()->text().trimmed(), QStringLiteral("1"));
        v.close();
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }
};

// QTEST_MAIN supplies main(). The .moc include is needed because the Q_OBJECT test class is
// declared in this .cpp file.
QTEST_MAIN(PruebaPeriodicos)
#include "test_TFormPeriodicos.moc"
