// Deshacer y Rehacer en la ventana principal y en una ventana de catálogo (textos del
// menú, atajos, aviso de lo que no se puede), la papelera y las ventanas del historial.
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include "core/apuntes/ServicioApuntes.h"
#include "core/historial/Historial.h"
#include "gui/catalogos/ApoyoCatalogos.h"
#include "gui/catalogos/TFormCuentas.h"
#include "gui/catalogos/TFormEdCuentas.h"
#include "gui/historial/TFormHistorial.h"
#include "gui/historial/TFormPapelera.h"
#include "gui/informes/TFormQRepPreview.h"
#include "gui/apuntes/TFormApuntes.h"
#include "gui/principal/TFormPrincipal.h"

using namespace velquin;
using namespace velquin::pruebas;

namespace {

// Abre el menú (como el usuario) para que sus textos se pongan al día y lo cierra.
void AbrirMenu(QMenu *m)
{
    // Emits the menu's aboutToShow signal by name without popping the menu up, so the slots that
    // refresh the Undo and Redo texts run right away, as they would when the user opens it.
    QMetaObject::invokeMethod(m, "aboutToShow");
}

} // namespace

// Qt Test case: QTEST_MAIN runs each private slot as a separate test, calling initTestCase once
// before all of them.
class PruebaVentanasHistorial : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Application setup shared by every test; it runs once, not per test.
    void initTestCase() { PrepararAplicacion(); }

    // En la ventana de cuentas: el alta con su editor se deshace con Ctrl+Z y se rehace
    // con Ctrl+Y; el menú dice qué hará, y lo que cambió después se rechaza con un aviso.
    void deshacerYRehacerEnLaVentanaDeCuentas()
    {
        // Each test builds its own environment, responder and windows as locals, so they are
        // destroyed in reverse order at the end of the test and nothing carries over to the next
        // one.
        EntornoCatalogos e;
        Respondedor r;
        TFormCuentas v;
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        auto *edicion = v.findChild<QMenu *>(QStringLiteral("MenEdicion"));
        QVERIFY(edicion);
        QAction *deshacer = v.findChild<QAction *>(QStringLiteral("AccDeshacer"));
        QAction *rehacer = v.findChild<QAction *>(QStringLiteral("AccRehacer"));
        QVERIFY(deshacer && rehacer);
        AbrirMenu(edicion);
        // With no change recorded yet, refreshing the menu must leave Undo disabled.
        QVERIFY(!deshacer->isEnabled());
        // The first lambda opens the editor through the Add action and the second fills it in and
        // accepts it; the check needs the modal editor to have appeared.
        QVERIFY(ConVentanaModal<TFormEdCuentas>([&] { v.Accion(QStringLiteral("AccAnadir"))->trigger(); },
                                                [&](TFormEdCuentas *ed) {
                                                    Teclear(ed->EditCuenta(), QStringLiteral("Tarjeta VISA"));
                                                    Teclear(ed->EditCuentaAbrev(), QStringLiteral("VISA"));
                                                    Teclear(ed->EditSaldoInicial(), QStringLiteral("1.250,00"));
                                                    ed->BtnAceptar()->click();
                                                }));
        // Accepting the editor stores exactly one account, which becomes the step that Undo names.
        QCOMPARE(e.Contar(QStringLiteral("BdCuentas")), 1);
        AbrirMenu(edicion);
        QCOMPARE(deshacer->text(), QStringLiteral("&Deshacer: alta de la cuenta Tarjeta VISA"));
        QCOMPARE(deshacer->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
        // Redo is checked for Ctrl+Shift+Z among its shortcuts; the Ctrl+Y used further down must
        // also reach it.
        QVERIFY(rehacer->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)));
        // Window shortcuts only fire in the active window, so the window is activated and awaited
        // before keys are sent to the grid.
        v.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&v));
        v.DBGrid()->setFocus();
        QTest::keyClick(v.DBGrid(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(e.Contar(QStringLiteral("BdCuentas")), 0);
        // The record counter may update after the key press returns, so it is polled.
        QTRY_COMPARE(v.PnlNumRegistros()->text(), QStringLiteral("0"));
        AbrirMenu(edicion);
        QCOMPARE(rehacer->text(), QStringLiteral("&Rehacer: alta de la cuenta Tarjeta VISA"));
        QTest::keyClick(v.DBGrid(), Qt::Key_Y, Qt::ControlModifier);
        // The typed 1.250,00 is stored as 12500000 in Saldo, 10000 per unit, which shows that redo
        // restored the original balance.
        QCOMPARE(e.Valor(QStringLiteral("SELECT Saldo FROM BdCuentas WHERE Cuenta = 'Tarjeta VISA'")).toLongLong(),
                 12500000);
        QTRY_COMPARE(v.PnlNumRegistros()->text(), QStringLiteral("1"));

        // Cambiada por fuera: el menú lo avisa y deshacer se rechaza con un aviso, sin tocar nada.
        e.Ejecutar(QStringLiteral("UPDATE BdCuentas SET CuentaAbrev = 'Otra'"));
        // The external UPDATE changed the account after its creation, so refreshing the menu adds
        // the suffix that says the step is blocked.
        AbrirMenu(edicion);
        QVERIFY(deshacer->text().endsWith(QStringLiteral("(no se puede: sus datos cambiaron después)")));
        // Prepares the answer for the message box that the rejected undo will show.
        r.Responder();
        deshacer->trigger();
        QCOMPARE(r.Ultimo().titulo, QStringLiteral("Deshacer"));
        QCOMPARE(r.Ultimo().texto, QStringLiteral("No se puede deshacer: alta de la cuenta Tarjeta VISA. La cuenta "
                                                  "«Tarjeta VISA» cambió después."));
        // The rejected undo leaves the account in place.
        QCOMPARE(e.Contar(QStringLiteral("BdCuentas")), 1);
        // Fails if the responder's expected dialogs did not all occur, and prints its report.
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // La ventana principal: Edición con Deshacer y Rehacer nombrando lo que hacen; el
    // borrado de tres apuntes se deshace entero.
    void menuEdicionDeLaVentanaPrincipal()
    {
        EntornoCatalogos e;
        Respondedor r;
        // Account with an opening balance of 100 units that holds the three entries.
        const qint64 cuenta = AnadirCuenta(e.d(), QStringLiteral("Banco"), Dinero::DesdeUnidades(100));
        QList<qint64> ids;
        for (int i = 0; i < 3; ++i)
            ids << e.Apunte(1, cuenta, 1, 1, QDate(2024, 1, 2 + i), 1, 1000 + i);
        // All three deletions happen inside one accepted change, so the history records a single
        // step that the menu calls "eliminar 3 apuntes".
        CambioAceptado(e.d(), [&](tServicioApuntes &s) {
            for (qint64 id : ids)
                s.Eliminar(id);
        });
        TFormPrincipal v;
        // The journal is opened before undoing, so the test also checks that an open window sees
        // the restored rows.
        v.AccApuntesExecute();
        QVERIFY(v.FormApuntes());
        // Count taken after the deletions; the undo must raise it by exactly three.
        const QString antes = v.FormApuntes()->PnlNumRegistros()->text();
        auto *edicion = v.menuBar()->findChild<QMenu *>(QStringLiteral("MenEdicion"));
        QVERIFY(edicion);
        QCOMPARE(edicion->title(), QStringLiteral("&Edición"));
        AbrirMenu(edicion);
        QAction *deshacer = v.findChild<QAction *>(QStringLiteral("AccDeshacer"));
        QCOMPARE(deshacer->text(), QStringLiteral("&Deshacer: eliminar 3 apuntes"));
        deshacer->trigger();
        QCOMPARE(e.Contar(QStringLiteral("BdApuntes")), 3);
        // El diario abierto cuenta los apuntes que vuelven (y los suma).
        QCOMPARE(v.FormApuntes()->PnlNumRegistros()->text().toInt(), antes.toInt() + 3);
        // The restored data must pass the consistency check.
        QVERIFY(Incoherencias(e).isEmpty());
        AbrirMenu(edicion);
        QCOMPARE(v.findChild<QAction *>(QStringLiteral("AccRehacer"))->text(),
                 QStringLiteral("&Rehacer: eliminar 3 apuntes"));
        // The main window must also expose the Recycle Bin and History actions.
        QVERIFY(v.Accion(QStringLiteral("AccPapelera")));
        QVERIFY(v.Accion(QStringLiteral("AccHistorial")));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Papelera: el traspaso borrado es un elemento con sus dos apuntes; Restaurar lo
    // devuelve y Vaciar pide confirmación.
    void papeleraRestauraYVacia()
    {
        EntornoCatalogos e;
        Respondedor r;
        const qint64 banco = AnadirCuenta(e.d(), QStringLiteral("Banco"), Dinero::DesdeUnidades(100));
        const qint64 ahorro = AnadirCuenta(e.d(), QStringLiteral("Ahorro"), Dinero());
        tIdsTraspaso t;
        CambioAceptado(e.d(), [&](tServicioApuntes &s) {
            // The transfer creates two entries, a sending one and a receiving one, whose ids are
            // kept in t.
            t = s.Traspasar(1, banco, QDate(2024, 1, 9), ahorro, QDate(2024, 1, 9), Dinero::DesdeUnidades(40),
                            QStringLiteral("Hucha"));
        });
        CambioAceptado(e.d(), [&](tServicioApuntes &s) { s.Eliminar(t.envio); });
        // Deleting only the sending entry left no entries at all, so the receiving one went to the
        // bin with it.
        QCOMPARE(e.Contar(QStringLiteral("BdApuntes")), 0);
        TFormPapelera p;
        p.show();
        QCOMPARE(p.GridPapelera()->rowCount(), 1);
        // The transfer is listed as one bin row named after its concept, not as two entries.
        QCOMPARE(p.GridPapelera()->item(0, 1)->text(), QStringLiteral("Traspaso «Hucha»"));
        // The amount column reads 0,00 for the pair, although the transfer moved 40 units.
        QCOMPARE(p.GridPapelera()->item(0, 2)->text(), QStringLiteral("0,00"));
        // Column 3 counts the entries in the item, two for the transfer.
        QCOMPARE(p.GridPapelera()->item(0, 3)->text(), QStringLiteral("2"));
        p.findChild<QPushButton *>(QStringLiteral("BtnRestaurar"))->click();
        QCOMPARE(e.Contar(QStringLiteral("BdApuntes")), 2);
        // Restore brings the rows back with their original ids; sorted, the sending id comes
        // first.
        QCOMPARE(e.Valor(QStringLiteral("SELECT group_concat(IdRegistro) FROM (SELECT IdRegistro FROM BdApuntes "
                                        "ORDER BY 1)"))
                     .toString(),
                 QStringLiteral("%1,%2").arg(t.envio).arg(t.recepcion));
        QCOMPARE(p.GridPapelera()->rowCount(), 0);
        QVERIFY(Incoherencias(e).isEmpty());

        // Deletes the transfer again so there is something to empty; the open bin is reloaded with
        // Cargar before the count is checked.
        CambioAceptado(e.d(), [&](tServicioApuntes &s) { s.Eliminar(t.envio); });
        p.Cargar();
        QCOMPARE(p.GridPapelera()->rowCount(), 1);
        // The first confirmation is declined, so the bin keeps its row; the second one, accepted,
        // empties it.
        r.Responder(false);
        p.findChild<QPushButton *>(QStringLiteral("BtnVaciar"))->click();
        QCOMPARE(r.Ultimo().titulo, QStringLiteral("Vaciar la papelera"));
        QCOMPARE(p.GridPapelera()->rowCount(), 1);
        r.Responder(true);
        p.findChild<QPushButton *>(QStringLiteral("BtnVaciar"))->click();
        QCOMPARE(p.GridPapelera()->rowCount(), 0);
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Historial global filtrado por tipo y cuenta, su listado en la vista previa, y la
    // historia de un apunte campo a campo.
    void historialGlobalYDeUnApunte()
    {
        EntornoCatalogos e;
        Respondedor r;
        const qint64 banco = AnadirCuenta(e.d(), QStringLiteral("Banco"), Dinero::DesdeUnidades(100));
        const qint64 caja = AnadirCuenta(e.d(), QStringLiteral("Caja"), Dinero());
        // "Pan" starts at 1000, shown as 10,00, and is the entry whose own history is checked at
        // the end.
        const qint64 id = e.Apunte(1, banco, 1, 1, QDate(2024, 1, 2), 1, 1000, QStringLiteral("Pan"));
        e.Apunte(1, caja, 1, 1, QDate(2024, 1, 3), 1, 500, QStringLiteral("Leche"));
        tApunte a;
        tServicioApuntes(e.d()).Leer(id, a);
        // The amount is changed to 125000 cents, 1.250,00, which records a field-level change in
        // the history.
        a.importe = Dinero::DesdeCentimos(125000);
        CambioAceptado(e.d(), [&](tServicioApuntes &s) { s.Cambiar(a); });

        TFormHistorial h;
        h.show();
        // Cada filtro con su rótulo y su atajo (Alt+D lleva a la fecha de inicio).
        for (QWidget *control : {static_cast<QWidget *>(h.EditDesde()), static_cast<QWidget *>(h.EditHasta()),
                                 static_cast<QWidget *>(h.LuCuenta()), static_cast<QWidget *>(h.LuTipo())}) {
            bool rotulado = false;
            for (QLabel *l : h.findChildren<QLabel *>())
                rotulado = rotulado || l->buddy() == control;
            QVERIFY(rotulado);
        }
        // Five events: two account creations, two entry creations and the change to "Pan", listed
        // newest first, so row 0 is the change.
        QCOMPARE(h.GridHistorial()->rowCount(), 5);
        QCOMPARE(h.GridHistorial()->item(0, 2)->text(), QStringLiteral("cambio del apunte «Pan»"));
        h.LuTipo()->setCurrentIndex(h.LuTipo()->findText(QStringLiteral("Catálogos")));
        // The "Catálogos" type keeps only the two account creations.
        QCOMPARE(h.GridHistorial()->rowCount(), 2);
        // Index 0 clears the type filter, so only the account filter applies next.
        h.LuTipo()->setCurrentIndex(0);
        h.LuCuenta()->setCurrentIndex(h.LuCuenta()->findText(QStringLiteral("Caja")));
        QCOMPARE(h.GridHistorial()->rowCount(), 2); // el alta de la cuenta y la de "Leche"
        // The print button opens a modal preview; the lambda waits for generation to finish and
        // then checks the page count and the CSV text of the filtered list.
        bool vista = ConVentanaModal<TFormQRepPreview>(
            [&] { h.findChild<QPushButton *>(QStringLiteral("BtnImprimir"))->click(); },
            [&](TFormQRepPreview *p) {
                QTRY_VERIFY(!p->Generando());
                QCOMPARE(p->NumPaginas(), 1);
                QVERIFY(p->Documento()->Csv().contains("alta del apunte «Leche»"));
            });
        QVERIFY(vista);

        // Constructed with a table, an id and a caption, the window shows only that row's history:
        // its creation and the amount change.
        TFormHistorial fila(QStringLiteral("BdApuntes"), id, QStringLiteral("apunte «Pan»"));
        fila.show();
        QCOMPARE(fila.GridHistorial()->rowCount(), 2);
        // Row 0 is the change; it names the field and gives the value before and after it.
        QCOMPARE(fila.GridHistorial()->item(0, 3)->text(), QStringLiteral("Importe"));
        QCOMPARE(fila.GridHistorial()->item(0, 4)->text(), QStringLiteral("10,00"));
        QCOMPARE(fila.GridHistorial()->item(0, 5)->text(), QStringLiteral("1.250,00"));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }
};

// Creates the application and runs the test slots; the .moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(PruebaVentanasHistorial)
#include "test_VentanasHistorial.moc"
