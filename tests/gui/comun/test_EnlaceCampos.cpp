// Controles enlazados con los campos del registro en edición.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

#include "core/comun/Reloj.h"
#include "core/bd/ApoyoBd.h"
#include "core/bd/Conexion.h"
#include "core/bd/Tabla.h"
#include "gui/principal/Arranque.h"
#include "gui/comun/ComboBusqueda.h"
#include "gui/comun/EnlaceCampos.h"
#include "gui/comun/UtilVentanas.h"
#include "support/Respondedor.h"

using namespace velquin;
using velquin::pruebas::Respondedor;

namespace {

// Tabla de cuentas en una carpeta nueva, con una caja de saldo inicial enlazada y
// otro control al que pasar el foco.
struct SaldoEnlazado {
    // Member order matters here: the temporary folder and the connection are built before the
    // table that uses them, and the members are destroyed in reverse order, so the link goes
    // first, then the window with its controls, and only then the table, the connection and the
    // folder.
    pruebas::DatosTemporales datos;
    tConexion db{QStringLiteral("DbVelquin")};
    std::unique_ptr<tTabla> cuentas;
    QWidget ventana;
    // Both controls are children of ventana, which deletes them, so the raw pointers stay valid
    // for exactly as long as the window.
    QLineEdit *saldo = new QLineEdit(&ventana);
    QPlainTextEdit *otro = new QPlainTextEdit(&ventana);
    std::unique_ptr<tEnlaceCampos> enlace;
    SaldoEnlazado()
    {
        // The folder and the table list are set on the connection before any table is opened on
        // it.
        db.FijarCarpeta(datos.Carpeta());
        db.FijarTablas(TablasConexionPrincipal());
        cuentas = std::make_unique<tTabla>(db, QStringLiteral("BdCuentas"), QStringLiteral("TblCuentas"));
        cuentas->FijarIndice(QStringLiteral("IndCuentas"));
        cuentas->Abrir();
        auto *l = new QVBoxLayout(&ventana);
        l->addWidget(saldo);
        l->addWidget(otro);
        enlace = std::make_unique<tEnlaceCampos>(*cuentas);
        enlace->Enlazar(saldo, QStringLiteral("SaldoInicial"));
        PrepararCampoNumerico(saldo, true, true);
        ActivarResaltado(&ventana);
        ventana.show();
        // Focus checks need an active window, because hasFocus() only becomes true on a window the
        // system has activated, so construction waits for it here.
        QVERIFY(QTest::qWaitForWindowActive(&ventana));
        // Append leaves a new record in edit, with SaldoInicial still null, which importeTecleado
        // relies on when a value is rejected.
        cuentas->Append();
    }
};

} // namespace

class PruebaEnlace : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { PrepararAplicacion(); }

    void edicionDeCuentaConFechaEImporte()
    {
        // No answer is prepared yet; each Responder() call below prepares one before the step that
        // shows a notice, and the test ends by asserting Completo() with Informe() as the message.
        Respondedor r;
        pruebas::DatosTemporales datos;
        tConexion db(QStringLiteral("DbVelquin"));
        db.FijarCarpeta(datos.Carpeta());
        db.FijarTablas(TablasConexionPrincipal());
        tTabla cuentas(db, QStringLiteral("BdCuentas"), QStringLiteral("TblCuentas"));
        cuentas.FijarIndice(QStringLiteral("IndCuentas"));
        cuentas.Abrir();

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
        // Linking to the Cuenta field is expected to give the edit box the field's length limit of
        // 50.
        QCOMPARE(nombre->maxLength(), 50);
        ventana.show();
        QVERIFY(QTest::qWaitForWindowActive(&ventana));

        cuentas.Append();
        // Setting fields from code updates the linked controls at once; the date appears as
        // dd/MM/yyyy.
        cuentas.FijarEntero(QStringLiteral("IndCuenta"), 7);
        cuentas.FijarFecha(QStringLiteral("UltFecha"), QDate(2024, 3, 5));
        QCOMPARE(fecha->text(), QStringLiteral("05/03/2024"));
        nombre->setFocus();
        QTest::keyClicks(nombre, "Caja");
        // Text fields reach the record while typing, without a change of focus, unlike the amount
        // below.
        QCOMPARE(cuentas.Texto(QStringLiteral("Cuenta")), QStringLiteral("Caja"));

        // Importe: se escribe al salir; el punto separa los miles y la coma los decimales.
        saldo->setFocus();
        QTest::keyClicks(saldo, "-1.234,5");
        notas->setFocus();
        QTRY_VERIFY(notas->hasFocus());
        // "-1.234,5" is read as minus one thousand two hundred thirty-four and fifty cents, so
        // -123450 cents.
        QCOMPARE(cuentas.Importe(QStringLiteral("SaldoInicial")), Dinero::DesdeCentimos(-123450));
        QTest::keyClicks(notas, "Notas");
        QCOMPARE(cuentas.Texto(QStringLiteral("mNotas")), QStringLiteral("Notas"));

        // Fecha imposible: aviso, el foco vuelve y el campo no cambia.
        fecha->setFocus();
        fecha->selectAll();
        // The eight digits are typed over the selection; the notice quotes them as 31/02/2024,
        // day, month and year.
        QTest::keyClicks(fecha, "31022024");
        r.Responder();
        nombre->setFocus();
        // A rejected date takes the focus back to the date box and leaves UltFecha at 05/03/2024.
        QTRY_VERIFY(fecha->hasFocus());
        QCOMPARE(r.Ultimo().texto, QStringLiteral("La fecha \"31/02/2024\" no es correcta"));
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
        // A valid date is written only when the focus leaves the box.
        QCOMPARE(cuentas.Fecha(QStringLiteral("UltFecha")), QDate(2024, 4, 1));

        cuentas.FijarTexto(QStringLiteral("CuentaAbrev"), QStringLiteral("Caja"));
        cuentas.FijarEntero(QStringLiteral("NumApuntes"), 0);
        cuentas.FijarImporte(QStringLiteral("Saldo"), Dinero());
        // After Post the linked box shows the amount again, now with thousands separator and two
        // decimals.
        cuentas.Post();
        QCOMPARE(saldo->text(), QStringLiteral("-1.234,50"));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Lo que se teclea en un importe enlazado llega tal cual al campo o se rechaza
    // con un aviso; nunca se guarda otra cosa en silencio.
    void importeTecleado_data()
    {
        QTest::addColumn<QString>("teclas");
        QTest::addColumn<QString>("aviso");
        // Values are in ten-thousandths: "-350,5" is -350.5000, stored as -3505000.
        QTest::addColumn<qint64>("guardado"); // diezmilésimas
        QTest::newRow("normal") << "-350,5" << "" << qint64(-3505000);
        // The bounds in the notice are the qint64 range read as ten-thousandths,
        // 922337203685477.5807, shown with two decimals; rows with a notice check for a null field
        // instead of this stored value.
        QTest::newRow("fuera de límites")
            << "999999999999999999999999"
            << "El importe \"999999999999999999999999\" del campo \"Saldo Inicial\" está fuera de los límites "
               "admitidos (de -922.337.203.685.477,58 a 922.337.203.685.477,58)."
            << qint64(0);
        // El punto separa los miles: "1.250,75" es mil doscientos cincuenta con setenta y cinco;
        // uno que no deja tres cifras detrás se niega diciendo cómo se ha leído.
        QTest::newRow("miles con punto") << "1.250,75" << "" << qint64(12507500);
        // In this notice text \r separates its lines.
        QTest::newRow("punto que no separa miles")
            << "-350.5"
            << "\"-350.5\" no es un valor real válido.\rSe ha leído el punto como separador de miles: detrás del "
               "punto van tres cifras, y \"5\" tiene 1 cifra.\rPor ejemplo, 1.250 es mil doscientos cincuenta y 1,25 "
               "es uno con veinticinco."
            << qint64(0);
    }
    void importeTecleado()
    {
        QFETCH(QString, teclas);
        QFETCH(QString, aviso);
        QFETCH(qint64, guardado);
        Respondedor r;
        // An answer is prepared only for rows that expect a notice.
        if (!aviso.isEmpty())
            r.Responder();
        SaldoEnlazado f;
        f.saldo->setFocus();
        QTest::keyClicks(f.saldo, qPrintable(teclas));
        f.otro->setFocus();
        // Accepted input lets the focus move on and stores the value; rejected input keeps the
        // focus in the box and leaves the field null.
        if (aviso.isEmpty()) {
            QTRY_VERIFY(f.otro->hasFocus());
            QCOMPARE(f.cuentas->Importe(QStringLiteral("SaldoInicial")).Diezmilesimas(), guardado);
        } else {
            QTRY_VERIFY(f.saldo->hasFocus());
            QCOMPARE(r.Ultimo().texto, aviso);
            QVERIFY(f.cuentas->EsNulo(QStringLiteral("SaldoInicial")));
        }
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Un importe guardado con más decimales que la moneda se muestra entero y no
    // cambia por pasar por la caja sin tocarlo.
    void importeConDiezmilesimasNoSeRedondeaAlPasar()
    {
        Respondedor r;
        SaldoEnlazado f;
        // 12508 ten-thousandths is 1,2508, shown with all four decimals instead of being cut to
        // 1,25.
        f.cuentas->FijarImporte(QStringLiteral("SaldoInicial"), Dinero::DesdeDiezmilesimas(12508));
        QCOMPARE(f.saldo->text(), QStringLiteral("1,2508"));
        f.saldo->setFocus();
        // Entering and leaving the box without typing must not rewrite the field; reading back
        // 12508 and not 12500 proves no rounding took place.
        f.otro->setFocus();
        QTRY_VERIFY(f.otro->hasFocus());
        QCOMPARE(f.cuentas->Importe(QStringLiteral("SaldoInicial")).Diezmilesimas(), qint64(12508));
        f.cuentas->FijarImporte(QStringLiteral("SaldoInicial"), Dinero::DesdeUnidades(-3));
        // Whole units are shown with two decimals.
        QCOMPARE(f.saldo->text(), QStringLiteral("-3,00"));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    void listaDeBusqueda()
    {
        pruebas::DatosTemporales datos;
        tConexion db(QStringLiteral("DbVelquin"));
        db.FijarCarpeta(datos.Carpeta());
        db.FijarTablas(TablasConexionPrincipal());
        tTabla tipos(db, QStringLiteral("BdTiposOperacion"), QStringLiteral("TblTiposOperacion"));
        tipos.Abrir();
        tComboBusqueda lista;
        // The list shows the TipoOperacion text of each row and uses IndTipoOperacion as the key.
        lista.Cargar(tipos, QStringLiteral("TipoOperacion"), QStringLiteral("IndTipoOperacion"));
        QCOMPARE(lista.count(), 2);
        // A key of -1 means nothing is selected; an unknown key such as 99 gives the same result
        // and empty text.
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
