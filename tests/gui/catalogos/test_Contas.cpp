// Contabilidades de trabajo: altas, cambios y bajas desde la ventana, con la
// ventana de edición atendida como lo haría el usuario.
#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "core/bd/ModeloTabla.h"
#include "gui/catalogos/ApoyoCatalogos.h"
#include "gui/catalogos/TFormContas.h"
#include "gui/catalogos/TFormEdContas.h"

using namespace velquin;
using namespace velquin::pruebas;

// Qt Test case for the accounting-book window. Each test builds a fresh EntornoCatalogos, which
// starts with one book, "Contabilidad familiar", IndConta 1.
class PruebaContas : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { PrepararAplicacion(); }

    // Aceptar solo con los campos obligatorios; identificadores máximo + 1; la tabla y el panel lo reflejan.
    void altasConIdentificadoresYAceptarObligatorio()
    {
        EntornoCatalogos e;
        Respondedor r;
        TFormContas v;
        v.show();
        // The panel starts at 1, the single book of the starting data.
        QCOMPARE(v.PnlNumRegistros()->text(), QStringLiteral("1"));
        // Runs one add through the dialog and checks its defaults, its focus and the rule that
        // both name and abbreviation are required. It returns ConVentanaModal's result so the
        // caller can QVERIFY it.
        auto alta = [&](const QString &nombre, const QString &abrev) {
            return ConVentanaModal<TFormEdContas>([&] { v.Accion(QStringLiteral("AccAnadir"))->trigger(); },
                                                  [&](TFormEdContas *ed) {
                                                      QCOMPARE(ed->windowTitle(), QStringLiteral("Añadir Contabilidad"));
                                                      QVERIFY(!ed->BtnAceptar()->isEnabled());
                                                      QVERIFY(ed->EditConta()->hasFocus());
                                                      QCOMPARE(ed->EditApuntes()->text(), QStringLiteral("0"));
                                                      // The last date shown here is stored as
                                                      // '2024-03-05', as the query after the first add
                                                      // checks.
                                                      QCOMPARE(ed->EditUltFecha()->text(), QStringLiteral("05/03/2024"));
                                                      Teclear(ed->EditConta(), nombre);
                                                      // A name alone is not enough; Aceptar waits for the
                                                      // abbreviation too.
                                                      QVERIFY(!ed->BtnAceptar()->isEnabled());
                                                      Teclear(ed->EditContaAbrev(), abrev);
                                                      QVERIFY(ed->BtnAceptar()->isEnabled());
                                                      // Borrar la abreviatura vuelve a desactivar Aceptar.
                                                      Reescribir(ed->EditContaAbrev(), QString());
                                                      QVERIFY(!ed->BtnAceptar()->isEnabled());
                                                      Teclear(ed->EditContaAbrev(), abrev);
                                                      Teclear(ed->MemoNotas(), QStringLiteral("Notas de ") + nombre);
                                                      ed->BtnAceptar()->click();
                                                      QVERIFY(!ed->isVisible());
                                                  });
        };
        QVERIFY(alta(QStringLiteral("Vacaciones"), QStringLiteral("Vacac.")));
        // The first new book gets 2, the maximum (1) plus one.
        QCOMPARE(e.Valor(QStringLiteral("SELECT IndConta FROM BdContas WHERE Conta = 'Vacaciones'")).toInt(), 2);
        // Concatenating the three columns checks the apunte count, last date and notes in one
        // query.
        QCOMPARE(e.Valor(QStringLiteral("SELECT NumApuntes || '/' || UltFecha || '/' || mNotas FROM BdContas "
                                        "WHERE IndConta = 2"))
                     .toString(),
                 QStringLiteral("0/2024-03-05/Notas de Vacaciones"));
        QCOMPARE(v.PnlNumRegistros()->text(), QStringLiteral("2"));
        // La rejilla queda en la nueva y el panel de notas la muestra.
        QCOMPARE(v.Tabla().Texto(QStringLiteral("Conta")), QStringLiteral("Vacaciones"));
        QCOMPARE(v.MemoNotas()->toPlainText(), QStringLiteral("Notas de Vacaciones"));

        // Con 1, 2 y 5 la siguiente es la 6 (los huecos solo los cierra reordenar).
        e.Ejecutar(QStringLiteral("INSERT INTO BdContas (Conta, ContaAbrev, UltFecha, NumApuntes, IndConta) "
                                  "VALUES ('Negocio', 'Neg', '2024-01-01', 0, 5)"));
        QVERIFY(alta(QStringLiteral("Peña del barrio"), QStringLiteral("Peña")));
        QCOMPARE(e.Valor(QStringLiteral("SELECT IndConta FROM BdContas WHERE Conta = 'Peña del barrio'")).toInt(), 6);

        // Cancelar no deja nada y el panel se refresca igual.
        QVERIFY(ConVentanaModal<TFormEdContas>([&] { v.Accion(QStringLiteral("AccAnadir"))->trigger(); },
                                               [&](TFormEdContas *ed) {
                                                   Teclear(ed->EditConta(), QStringLiteral("Nada"));
                                                   ed->BtnCancelar()->click();
                                               }));
        // Four books: the starting one, Vacaciones, Negocio and Peña del barrio. The cancelled
        // "Nada" is not among them.
        QCOMPARE(e.Contar(QStringLiteral("BdContas")), 4);
        QCOMPARE(v.PnlNumRegistros()->text(), QStringLiteral("4"));
        // Cancelling must also take the table out of edit mode.
        QVERIFY(!v.Tabla().EnEdicion());
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // A duplicate name is refused before saving, while the dialog keeps what was typed. An edit
    // changes only the name.
    void editarYNombreDuplicado()
    {
        EntornoCatalogos e;
        Respondedor r;
        TFormContas v;
        v.show();
        // Un nombre repetido se niega antes de grabar; la ventana sigue abierta con lo escrito.
        r.Responder();
        QVERIFY(ConVentanaModal<TFormEdContas>(
            [&] { v.Accion(QStringLiteral("AccAnadir"))->trigger(); },
            [&](TFormEdContas *ed) {
                // The name typed is the one the starting book already has.
                Teclear(ed->EditConta(), QStringLiteral("Contabilidad familiar"));
                Teclear(ed->EditContaAbrev(), QStringLiteral("Otra"));
                ed->BtnAceptar()->click();
                QVERIFY(ed->isVisible());
                QCOMPARE(r.Ultimo().texto,
                         QStringLiteral("Ya existe una contabilidad con ese nombre: \"Contabilidad familiar\"."));
                QCOMPARE(ed->EditConta()->text(), QStringLiteral("Contabilidad familiar"));
                QCOMPARE(ed->EditContaAbrev()->text(), QStringLiteral("Otra"));
                QVERIFY(ed->EditConta()->hasFocus());
                // Corregido el nombre, se acepta.
                Teclear(ed->EditConta(), QStringLiteral(" 2"));
                ed->BtnAceptar()->click();
                QVERIFY(!ed->isVisible());
            }));
        QCOMPARE(e.Valor(QStringLiteral("SELECT IndConta FROM BdContas WHERE Conta = 'Contabilidad familiar 2'")).toInt(), 2);

        // Editar: el cambio de nombre se guarda y nada más cambia.
        QVERIFY(v.Tabla().Locate(QStringLiteral("IndConta"), 1));
        QVERIFY(ConVentanaModal<TFormEdContas>([&] { v.Accion(QStringLiteral("AccEditar"))->trigger(); },
                                               [&](TFormEdContas *ed) {
                                                   QCOMPARE(ed->windowTitle(), QStringLiteral("Editar Contabilidad"));
                                                   // In edit mode the fields arrive filled in, so
                                                   // Aceptar is enabled from the start.
                                                   QVERIFY(ed->BtnAceptar()->isEnabled());
                                                   Reescribir(ed->EditConta(), QStringLiteral("Casa"));
                                                   ed->BtnAceptar()->click();
                                               }));
        QCOMPARE(e.Valor(QStringLiteral("SELECT Conta || '/' || IndConta FROM BdContas WHERE IndConta = 1")).toString(),
                 QStringLiteral("Casa/1"));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Deleting the only book is refused with an error message and without opening the edit dialog.
    void laUnicaContabilidadNoSeElimina()
    {
        EntornoCatalogos e;
        Respondedor r;
        TFormContas v;
        v.show();
        r.Responder();
        v.Accion(QStringLiteral("AccEliminar"))->trigger();
        QCOMPARE(r.Ultimo().titulo, QStringLiteral("Eliminar Contabilidad"));
        QCOMPARE(r.Ultimo().texto, QStringLiteral("No se puede eliminar la Contabilidad seleccionada.\r"
                                                  "Debe existir al menos una Contabilidad de trabajo."));
        QCOMPARE(r.Ultimo().tipo, int(AvisoError));
        // No modal dialog remains open, so the refusal came before any dialog was shown.
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QCOMPARE(e.Contar(QStringLiteral("BdContas")), 1);
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Borrar una contabilidad con apuntes: dos preguntas, los apuntes se van y todo queda coherente.
    void eliminarConApuntesDejaTodoCoherente()
    {
        // Two books, with three apuntes each, on two accounts. The data is checked for consistency
        // before the deletion, so that any problem found later comes from the deletion itself.
        EntornoCatalogos e;
        Respondedor r;
        const qint64 banco = AnadirCuenta(e.d(), QStringLiteral("Banco"), Dinero::DesdeUnidades(100));
        const qint64 caja = AnadirCuenta(e.d(), QStringLiteral("Caja"), Dinero::DesdeUnidades(-20));
        e.Ejecutar(QStringLiteral("INSERT INTO BdContas (Conta, ContaAbrev, UltFecha, NumApuntes, IndConta) "
                                  "VALUES ('Viajes', 'Viajes', '2024-03-05', 0, 2)"));
        e.Apunte(1, banco, 1, 1, QDate(2024, 1, 5), 0, 150000);
        e.Apunte(2, banco, 1, 1, QDate(2024, 1, 10), 1, 2550);
        e.Apunte(1, caja, 1, 1, QDate(2024, 1, 12), 1, 1000);
        e.Apunte(2, caja, 1, 1, QDate(2024, 2, 1), 1, 500);
        e.Apunte(1, banco, 1, 1, QDate(2024, 2, 15), 1, 9999);
        e.Apunte(2, banco, 1, 1, QDate(2024, 2, 28), 0, 100);
        QVERIFY2(Incoherencias(e).isEmpty(), qPrintable(Incoherencias(e).join(QLatin1Char('\n'))));

        TFormContas v;
        v.show();
        QVERIFY(v.Tabla().Locate(QStringLiteral("IndConta"), 2));
        // This is the exact text of the second question, expected when Viajes, with its 3 apuntes,
        // is deleted.
        const QString segunda = QStringLiteral(
            "Esta Contabilidad tiene 3 apuntes asociados. Si elimina la\rContabilidad, se eliminarán también los "
            "apuntes asociados.\r\rEn dicho caso, considere la conveniencia de realizar una\rCOPIA DE SEGURIDAD antes "
            "de eliminar la Contabilidad.\r\r¿Desea ELIMINAR la Contabilidad actual y sus apuntes asociados?");
        // "No" a la segunda pregunta: la ventana sigue abierta y no se borra nada.
        r.Responder(true).Responder(false);
        QVERIFY(ConVentanaModal<TFormEdContas>([&] { v.Accion(QStringLiteral("AccEliminar"))->trigger(); },
                                               [&](TFormEdContas *ed) {
                                                   QCOMPARE(ed->windowTitle(), QStringLiteral("Eliminar Contabilidad"));
                                                   // In delete mode the data panel is disabled and
                                                   // focus starts on Cancelar.
                                                   QVERIFY(ed->BtnCancelar()->hasFocus());
                                                   QVERIFY(!ed->PnlDatos1()->isEnabled());
                                                   ed->BtnAceptar()->click();
                                                   QVERIFY(ed->isVisible());
                                                   QCOMPARE(r.Textos().value(0),
                                                            QStringLiteral("¿Desea ELIMINAR el registro actual?"));
                                                   QCOMPARE(r.Ultimo().texto, segunda);
                                                   QCOMPARE(r.Ultimo().tipo, int(AvisoAtencion));
                                                   // The warning is marked with its second button as
                                                   // the default.
                                                   QVERIFY(r.Ultimo().segundoPorDefecto);
                                                   // Ahora sí.
                                                   r.Responder(true).Responder(true);
                                                   ed->BtnAceptar()->click();
                                                   QVERIFY(!ed->isVisible());
                                               }));
        // Only the starting book is left, with its three apuntes. None of Viajes's apuntes remain.
        QCOMPARE(e.Contar(QStringLiteral("BdContas")), 1);
        QCOMPARE(e.Contar(QStringLiteral("BdApuntes")), 3);
        QCOMPARE(e.Contar(QStringLiteral("BdApuntes"), QStringLiteral("pConta = 2")), 0);
        QVERIFY2(Incoherencias(e).isEmpty(), qPrintable(Incoherencias(e).join(QLatin1Char('\n'))));
        QCOMPARE(v.PnlNumRegistros()->text(), QStringLiteral("1"));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Un fallo al recalcular durante el borrado lo deshace todo.
    void falloAlRecalcularDeshaceElBorrado()
    {
        EntornoCatalogos e;
        Respondedor r;
        const qint64 banco = AnadirCuenta(e.d(), QStringLiteral("Banco"), Dinero::DesdeUnidades(100));
        e.Ejecutar(QStringLiteral("INSERT INTO BdContas (Conta, ContaAbrev, UltFecha, NumApuntes, IndConta) "
                                  "VALUES ('Viajes', 'Viajes', '2024-03-05', 0, 2)"));
        e.Apunte(1, banco, 1, 1, QDate(2024, 1, 5), 0, 10000);
        e.Apunte(2, banco, 1, 1, QDate(2024, 1, 10), 1, 2500);
        e.Ejecutar(QStringLiteral("CREATE TEMP TRIGGER FallaCuentas BEFORE UPDATE ON BdCuentas "
                                  "BEGIN SELECT RAISE(ABORT, 'disco lleno'); END"));
        TFormContas v;
        v.show();
        QVERIFY(v.Tabla().Locate(QStringLiteral("IndConta"), 2));
        // Three answers: the two delete questions and the error message.
        r.Responder(true).Responder(true).Responder(true);
        QVERIFY(ConVentanaModal<TFormEdContas>(
            [&] { v.Accion(QStringLiteral("AccEliminar"))->trigger(); },
            [&](TFormEdContas *ed) {
                ed->BtnAceptar()->click();
                QVERIFY(ed->isVisible());
                QVERIFY(ed->BtnCancelar()->hasFocus());
                QVERIFY(r.Ultimo().texto.startsWith(QStringLiteral("Error al actualizar cuentas.")));
                // The counts are checked while the dialog is still open, proving that the book and
                // both apuntes were restored.
                QCOMPARE(e.Contar(QStringLiteral("BdContas")), 2);
                QCOMPARE(e.Contar(QStringLiteral("BdApuntes")), 2);
                // La ventana sigue con la misma contabilidad y, resuelto el fallo, se elimina esa.
                QCOMPARE(ed->EditConta()->text(), QStringLiteral("Viajes"));
                // The trigger is dropped inside the handler, so the retry runs in the same dialog
                // on the same book.
                e.Ejecutar(QStringLiteral("DROP TRIGGER temp.FallaCuentas"), {}, false);
                r.Responder(true).Responder(true);
                ed->BtnAceptar()->click();
                QVERIFY(!ed->isVisible());
            }));
        // Only the starting book remains, and its one apunte.
        QCOMPARE(e.Valor(QStringLiteral("SELECT group_concat(Conta) FROM BdContas")).toString(),
                 QStringLiteral("Contabilidad familiar"));
        QCOMPARE(e.Contar(QStringLiteral("BdApuntes")), 1);
        QVERIFY2(Incoherencias(e).isEmpty(), qPrintable(Incoherencias(e).join(QLatin1Char('\n'))));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Un registro que desaparece antes de editarlo: error anotado, se muestra y la ventana se cierra.
    void errorAlPrepararCierraLaVentana()
    {
        // The row is deleted behind the table's back. Editing then fails while the dialog is being
        // prepared: the error is shown, the dialog closes and the table leaves edit mode.
        EntornoCatalogos e;
        Respondedor r;
        e.Ejecutar(QStringLiteral("INSERT INTO BdContas (Conta, ContaAbrev, UltFecha, NumApuntes, IndConta) "
                                  "VALUES ('Viajes', 'Viajes', '2024-03-05', 0, 2)"));
        TFormContas v;
        v.show();
        QVERIFY(v.Tabla().Locate(QStringLiteral("IndConta"), 2));
        e.Ejecutar(QStringLiteral("DELETE FROM BdContas WHERE IndConta = 2"), {}, false); // sin avisar a la tabla
        r.Responder();
        // The dialog closes by itself on the error, so the result of ConVentanaModal is not
        // checked. The checks that follow carry the test.
        ConVentanaModal<TFormEdContas>([&] { v.Accion(QStringLiteral("AccEditar"))->trigger(); },
                                       [&](TFormEdContas *) {});
        QVERIFY(r.Ultimo().texto.startsWith(QStringLiteral("Error al intentar EDITAR registro.")));
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QVERIFY(!v.Tabla().EnEdicion());
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Teclas de la rejilla: Insert añade, Intro edita, Supr elimina, Esc cierra; doble clic edita.
    void atajosDelTeclado()
    {
        // Keyboard and mouse shortcuts of the grid are tested: Insert adds, Return and
        // double-click edit, Delete deletes and Escape closes.
        EntornoCatalogos e;
        Respondedor r;
        TFormContas v;
        v.show();
        // Key events only reach the grid once the window is active. The wait is repeated after
        // each modal dialog closes.
        QVERIFY(QTest::qWaitForWindowActive(&v));
        QVERIFY(v.DBGrid()->hasFocus());
        struct Caso {
            Qt::Key tecla;
            const char *titulo;
        };
        for (const Caso &c : {Caso{Qt::Key_Insert, "Añadir Contabilidad"}, Caso{Qt::Key_Return, "Editar Contabilidad"}}) {
            QString titulo;
            QVERIFY(QTest::qWaitForWindowActive(&v));
            // Only the title is recorded inside the handler. It tells which action the key opened.
            QVERIFY(ConVentanaModal<TFormEdContas>([&] { QTest::keyClick(v.DBGrid(), c.tecla); },
                                                   [&](TFormEdContas *ed) { titulo = ed->windowTitle(); }));
            QCOMPARE(titulo, QString::fromUtf8(c.titulo));
        }
        QString titulo;
        QVERIFY(QTest::qWaitForWindowActive(&v));
        int dobles = 0;
        // The counter shows that the press-plus-double-click sequence below emits exactly one
        // doubleClicked.
        connect(v.DBGrid(), &QAbstractItemView::doubleClicked, this, [&] { ++dobles; });
        // Cell (0, 0) of the only book's row is the target for the double click.
        const QRect celda = v.DBGrid()->visualRect(v.Modelo()->index(0, 0));
        QVERIFY(ConVentanaModal<TFormEdContas>(
            [&] {
                // La pulsación previa al doble clic (QTest no la envía).
                QTest::mousePress(v.DBGrid()->viewport(), Qt::LeftButton, {}, celda.center());
                QTest::mouseDClick(v.DBGrid()->viewport(), Qt::LeftButton, {}, celda.center());
            },
            [&](TFormEdContas *ed) { titulo = ed->windowTitle(); }));
        QCOMPARE(dobles, 1);
        QCOMPARE(titulo, QStringLiteral("Editar Contabilidad"));
        // With only one book, Delete ends in the refusal message, which this queued answer covers.
        r.Responder();
        QVERIFY(QTest::qWaitForWindowActive(&v));
        QTest::keyClick(v.DBGrid(), Qt::Key_Delete);
        QCOMPARE(r.Ultimo().titulo, QStringLiteral("Eliminar Contabilidad"));
        // Escape closes the window itself.
        QTest::keyClick(v.DBGrid(), Qt::Key_Escape);
        QVERIFY(!v.isVisible());
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Columnas fijas; la disposición se guarda al cerrar y vuelve al abrir (también maximizada).
    void disposicionGuardadaYColumnasFijas()
    {
        // Saving the layout depends on FijarRecordarVentanas being on. With it, a column width and
        // the window geometry are saved on closing and restored on the next opening. Column 0
        // cannot be moved, and a window closed maximised keeps its normal width in the saved data.
        EntornoCatalogos e;
        Opciones().FijarRecordarVentanas(true);
        {
            TFormContas v;
            v.show();
            QHeaderView *cabecera = v.DBGrid()->horizontalHeader();
            // Moving column 0 to position 2 is refused, so it stays first and column 2 keeps its
            // place.
            cabecera->moveSection(0, 2);
            QCOMPARE(cabecera->visualIndex(0), 0);
            QCOMPARE(cabecera->logicalIndex(2), 2);
            cabecera->resizeSection(1, 77);
            v.setGeometry(40, 50, 700, 480);
            // Leaving through AccSalir is what saves the layout.
            v.Accion(QStringLiteral("AccSalir"))->trigger();
            QVERIFY(!v.isVisible());
        }
        // The saved data holds width 77 for column 1 and the window width of 700.
        tBloqueVentana b = Opciones().BloqueContas();
        QVERIFY(b.Guardado());
        QCOMPARE(int(b.AnchoColumna(1)), 77);
        QCOMPARE(int(b.Ancho()), 700);
        {
            TFormContas v;
            v.show();
            // A new window restores the column width and the window size.
            QCOMPARE(v.DBGrid()->horizontalHeader()->sectionSize(1), 77);
            QCOMPARE(v.geometry().size(), QSize(700, 480));
            v.showMaximized();
            v.close();
        }
        // Closing while maximised changes Estado to 2 but leaves the normal width at 700.
        QCOMPARE(int(Opciones().BloqueContas().Estado()), 2);
        QCOMPARE(int(Opciones().BloqueContas().Ancho()), 700); // la geometría normal no cambia
        {
            TFormContas v;
            // The window is already maximised when constructed, before show() is called.
            QVERIFY(v.windowState() & Qt::WindowMaximized);
        }
    }
};

QTEST_MAIN(PruebaContas)
#include "test_Contas.moc"
