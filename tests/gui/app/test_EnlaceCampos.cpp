// Controles enlazados con los campos del registro en edición.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

#include "core/Reloj.h"
#include "core/bd/ApoyoBd.h"
#include "core/bd/Conexion.h"
#include "core/bd/Tabla.h"
#include "gui/app/Arranque.h"
#include "gui/app/ComboBusqueda.h"
#include "gui/app/EnlaceCampos.h"
#include "gui/app/UtilVentanas.h"
#include "support/Respondedor.h"

using namespace velquin;
using velquin::pruebas::Respondedor;

// Checks that controls bound through tEnlaceCampos read from and write to the fields of the record
// being edited in a table, and that tComboBusqueda maps keys to texts.
class PruebaEnlace : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { PrepararAplicacion(); }

    // Walks a new account record through typing, decimal entry, date checks and Post. The edits
    // are written into the table either as keys are typed or when focus leaves a control.
    void edicionDeCuentaConFechaEImporte()
    {
        Respondedor r;
        pruebas::DatosTemporales datos;
        // The connection works on a temporary folder, so every run starts from the same tables.
        tConexion db(QStringLiteral("DbVelquin"));
        db.FijarCarpeta(datos.Carpeta());
        db.FijarTablas(TablasConexionPrincipal());
        tTabla cuentas(db, QStringLiteral("BdCuentas"), QStringLiteral("TblCuentas"));
        cuentas.FijarIndice(QStringLiteral("IndCuentas"));
        cuentas.Abrir();

        // All four editors sit in one shown window so that focus can move between them, because
        // the date and amount writes happen on focus changes.
        QWidget ventana;
        auto *nombre = new QLineEdit(&ventana);
        auto *fecha = new QLineEdit(&ventana);
        auto *saldo = new QLineEdit(&ventana);
        auto *notas = new QPlainTextEdit(&ventana);
        auto *l = new QVBoxLayout(&ventana);
        for (QWidget *w : {static_cast<QWidget *>(nombre), static_cast<QWidget *>(fecha),
                           static_cast<QWidget *>(saldo), static_cast<QWidget *>(notas)})
            l->addWidget(w);
        tEnlaceCampos enlace(cuentas);
        enlace.Enlazar(nombre, QStringLiteral("Cuenta"));
        enlace.Enlazar(fecha, QStringLiteral("UltFecha"));
        enlace.Enlazar(saldo, QStringLiteral("SaldoInicial"));
        enlace.Enlazar(notas, QStringLiteral("mNotas"));
        PrepararCampoNumerico(saldo, true, true);
        ActivarResaltado(&ventana);
        // The expected length of 50 is not set by the test itself, so it comes from the binding to
        // the field "Cuenta".
        QCOMPARE(nombre->maxLength(), 50);
        ventana.show();
        // Focus and key clicks only behave like real input once the window is active; without this
        // wait, the focus-out writes below may not happen.
        QVERIFY(QTest::qWaitForWindowActive(&ventana));

        cuentas.Append();
        cuentas.FijarEntero(QStringLiteral("IndCuenta"), 7);
        // Setting the field on the table updates the bound editor, shown as day/month/year:
        // 2024-03-05 becomes "05/03/2024".
        cuentas.FijarFecha(QStringLiteral("UltFecha"), QDate(2024, 3, 5));
        QCOMPARE(fecha->text(), QStringLiteral("05/03/2024"));
        nombre->setFocus();
        QTest::keyClicks(nombre, "Caja");
        // The text field is checked right after typing, with no focus change, so plain text is
        // written on each edit.
        QCOMPARE(cuentas.Texto(QStringLiteral("Cuenta")), QStringLiteral("Caja"));

        // Importe: se escribe al salir; "." entra como coma decimal.
        saldo->setFocus();
        // "-12.5" is typed with a point and read as -12,50. The check for -1250 cents is made only
        // after focus has moved on to the notes.
        QTest::keyClicks(saldo, "-12.5");
        notas->setFocus();
        QTRY_VERIFY(notas->hasFocus());
        QCOMPARE(cuentas.Importe(QStringLiteral("SaldoInicial")), Dinero::DesdeCentimos(-1250));
        QTest::keyClicks(notas, "Notas");
        QCOMPARE(cuentas.Texto(QStringLiteral("mNotas")), QStringLiteral("Notas"));

        // Fecha imposible: aviso, el foco vuelve y el campo no cambia.
        fecha->setFocus();
        fecha->selectAll();
        // Only the digits are typed; the notice shows "31/02/2024", so the editor places the
        // slashes itself.
        QTest::keyClicks(fecha, "31022024");
        // The notice this step raises is expected here, and Ultimo returns its text afterwards.
        r.Responder();
        nombre->setFocus();
        // Focus is sent to another control, but rejecting the date brings it back. QTRY_VERIFY
        // waits for the queued return.
        QTRY_VERIFY(fecha->hasFocus());
        QCOMPARE(r.Ultimo().texto, QStringLiteral("La fecha \"31/02/2024\" no es correcta"));
        // The rejected text leaves the stored date at 5 March.
        QCOMPARE(cuentas.Fecha(QStringLiteral("UltFecha")), QDate(2024, 3, 5));
        // En blanco tampoco se admite.
        fecha->clear();
        r.Responder();
        nombre->setFocus();
        QTRY_VERIFY(fecha->hasFocus());
        QCOMPARE(r.Ultimo().texto, QStringLiteral("No se puede dejar esta fecha en blanco"));
        fecha->setText(QStringLiteral("01/04/2024"));
        nombre->setFocus();
        QTRY_VERIFY(nombre->hasFocus());
        // A valid date lets focus stay on the name and is stored: "01/04/2024" becomes 1 April
        // 2024.
        QCOMPARE(cuentas.Fecha(QStringLiteral("UltFecha")), QDate(2024, 4, 1));

        // Fills the rest of the new record before Post.
        cuentas.FijarTexto(QStringLiteral("CuentaAbrev"), QStringLiteral("Caja"));
        cuentas.FijarEntero(QStringLiteral("NumApuntes"), 0);
        cuentas.FijarImporte(QStringLiteral("Saldo"), Dinero());
        cuentas.Post();
        // After Post, the amount is shown with a decimal comma and two decimals.
        QCOMPARE(saldo->text(), QStringLiteral("-12,50"));
        // Fails with the report of the notices if the expected notices do not match what happened.
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // The list is filled from the operation-type table using the key field "IndTipoOperacion". A
    // key of -1 means nothing is chosen, and FijarClave with a key that is not in the list, such
    // as 99, clears both the choice and the shown text.
    void listaDeBusqueda()
    {
        pruebas::DatosTemporales datos;
        tConexion db(QStringLiteral("DbVelquin"));
        db.FijarCarpeta(datos.Carpeta());
        db.FijarTablas(TablasConexionPrincipal());
        tTabla tipos(db, QStringLiteral("BdTiposOperacion"), QStringLiteral("TblTiposOperacion"));
        tipos.Abrir();
        tComboBusqueda lista;
        lista.Cargar(tipos, QStringLiteral("TipoOperacion"), QStringLiteral("IndTipoOperacion"));
        QCOMPARE(lista.count(), 2);
        QCOMPARE(lista.Clave(), qint64(-1));
        lista.FijarClave(1);
        QCOMPARE(lista.currentText(), QStringLiteral("Gasto"));
        lista.FijarClave(99);
        QCOMPARE(lista.Clave(), qint64(-1));
        QVERIFY(lista.currentText().isEmpty());
    }
};

QTEST_MAIN(PruebaEnlace)
#include "test_EnlaceCampos.moc"
