// Ventanas de la calculadora: teclado, botones y cajas, "&Enviar" según la
// pantalla, errores, monedas; el botón que la abre desde un campo y escribe el
// resultado en él; posición junto al botón; la calculadora del programa.
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "gui/comun/Estilo.h"
#include "gui/calculadora/TFmCalculadora.h"
#include "gui/calculadora/TFormCalcPrograma.h"
#include "gui/calculadora/tBotonCalculadora.h"
#include "support/CasosImportes.h"
#include "support/Respondedor.h"

using namespace velquin;
using velquin::pruebas::CarpetaProgramaTemporal;
using velquin::pruebas::Respondedor;
using velquin::pruebas::CasosImportes;
using velquin::pruebas::tCasoImporte;

namespace {

// Currency pair used by the conversion and program-calculator tests; the monedas test shows the
// rate multiplying when converting to the second unit: 10 × 166.386 = 1663.86, shown as "1663,86".
const tMonedasCalculadora kPesetas{QStringLiteral("€"), QStringLiteral("Pts"), QStringLiteral("€"),
                                   QStringLiteral("Pts"), 166.386};

// Must be called before the action that opens the modal calculator. The zero-delay timer only
// fires once an event loop runs, which here is the dialog's own loop, so the action runs against
// the open window. If no modal TFmCalculadora is active when the timer fires, the flag stays false
// and the caller's QVERIFY(abierto) fails instead of the test hanging on an unanswered dialog.
template <typename F>
void AlAbrirse(bool *abierto, F accion)
{
    *abierto = false;
    // The flag pointer and action are captured by value, so the locals they refer to must outlive
    // the single shot; callers keep them alive until the blocking click has returned.
    QTimer::singleShot(0, [abierto, accion] {
        auto *v = qobject_cast<TFmCalculadora *>(QApplication::activeModalWidget());
        if (!v)
            return;
        *abierto = true;
        accion(v);
    });
}

// Returns a marker text instead of crashing when no label has that object name, so a wrong name
// shows up as a readable QCOMPARE mismatch.
QString Caja(const QWidget *v, const char *nombre)
{
    auto *l = v->findChild<QLabel *>(QString::fromLatin1(nombre));
    return l ? l->text() : QStringLiteral("<no existe>");
}

// QVERIFY2 returns from this helper only, so a missing button records the failure with its name as
// the message, but the calling test goes on.
void Pulsar(QWidget *v, const char *nombre)
{
    auto *b = v->findChild<QToolButton *>(QString::fromLatin1(nombre));
    QVERIFY2(b, nombre);
    QTest::mouseClick(b, Qt::LeftButton);
}

// Shows the calculator as an ordinary window and waits until it is active, so QTest key clicks
// reach it. The default currency argument leaves the conversion buttons blank and disabled, as the
// monedas test checks.
struct Calculadora {
    TFmCalculadora v;
    explicit Calculadora(const tMonedasCalculadora &m = {}) : v(nullptr, m)
    {
        v.show();
        QVERIFY(QTest::qWaitForWindowActive(&v));
    }
};

// Form with an amount field and a calculator button tied to it; both children are owned by w and
// deleted with it.
struct Formulario {
    QWidget w;
    QLineEdit *importe = new QLineEdit(&w);
    tBotonCalculadora *boton = new tBotonCalculadora(&w);
    Formulario()
    {
        w.resize(260, 80);
        importe->setGeometry(20, 20, 120, 26);
        // Tying the button to the field also places it: the button test expects (142, 20, 26, 26),
        // which is the field's right edge at 20 + 120 plus a 2-pixel gap, at the field's top,
        // square at the field's height.
        boton->FijarEditComp(importe);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
    }
};

} // namespace

class PruebaCalculadora : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Applies the program style once, before any window of the test is built.
    void initTestCase() { AplicarEstiloPrograma(); }

    // Trace: "12,5*2" then Return gives 25 and keeps both operands and the "x" sign in their
    // boxes. Space negates 25 to -25, and "+1=" gives -24. After "=", the keypad decimal key
    // starts a new number "0,", so "5" shows 0,5. Backspace on "0,5" leaves "0,". Escape hides the
    // window with a Rejected result.
    void teclado()
    {
        Calculadora c;
        QCOMPARE(c.v.windowTitle(), QStringLiteral("Calculadora"));
        QTest::keyClicks(&c.v, "12,5*2");
        QTest::keyClick(&c.v, Qt::Key_Return);
        QCOMPARE(Caja(&c.v, "PnlDisplay"), QStringLiteral("25"));
        QCOMPARE(Caja(&c.v, "PnlOperando1"), QStringLiteral("12,5"));
        QCOMPARE(Caja(&c.v, "PnlOperacion"), QStringLiteral("x"));
        QCOMPARE(Caja(&c.v, "PnlOperando2"), QStringLiteral("2"));
        // Las letras no hacen nada; el espacio cambia el signo; "=" calcula.
        QTest::keyClicks(&c.v, "a");
        QCOMPARE(Caja(&c.v, "PnlDisplay"), QStringLiteral("25"));
        QTest::keyClick(&c.v, Qt::Key_Space);
        QCOMPARE(Caja(&c.v, "PnlDisplay"), QStringLiteral("-25"));
        QTest::keyClicks(&c.v, "+1=");
        QCOMPARE(Caja(&c.v, "PnlDisplay"), QStringLiteral("-24"));
        // La tecla decimal del teclado numérico escribe el separador, mande coma o punto.
        QTest::keyClick(&c.v, Qt::Key_Comma, Qt::KeypadModifier);
        QTest::keyClicks(&c.v, "5");
        QCOMPARE(Caja(&c.v, "PnlDisplay"), QStringLiteral("0,5"));
        QTest::keyClicks(&c.v, "=3");
        QTest::keyClick(&c.v, Qt::Key_Period, Qt::KeypadModifier);
        QTest::keyClicks(&c.v, "5");
        QCOMPARE(Caja(&c.v, "PnlDisplay"), QStringLiteral("3,5"));
        QTest::keyClicks(&c.v, "=0,5");
        QTest::keyClick(&c.v, Qt::Key_Backspace);
        QCOMPARE(Caja(&c.v, "PnlDisplay"), QStringLiteral("0,"));
        QTest::keyClick(&c.v, Qt::Key_Escape);
        QVERIFY(!c.v.isVisible());
        QCOMPARE(c.v.result(), int(QDialog::Rejected));
        // La coma, separador decimal del programa, entra como el punto.
        Calculadora d;
        QTest::keyClicks(&d.v, "1250,75+350,5");
        QTest::keyClick(&d.v, Qt::Key_Return);
        QCOMPARE(Caja(&d.v, "PnlDisplay"), QStringLiteral("1601,25"));
    }

    // Los importes de la tabla tecleados en la calculadora y enviados a su campo: el
    // punto marca los miles y la coma o la tecla decimal los decimales; una
    // pantalla mal escrita no se envía y lo dice. La coma repetida la calculadora
    // no la escribe (se ve en la pantalla): "1,2,3" es 1,23.
    void tecladoConMiles()
    {
        CarpetaProgramaTemporal carpeta;
        Respondedor r;
        Formulario f;
        // Each table case types its keys into a calculator opened from the form's button, presses
        // Enviar, and checks either the field or the error message.
        for (const tCasoImporte &c : CasosImportes()) {
            const QString teclas = QString::fromUtf8(c.teclas);
            // The calculator ignores the second comma, so "1,2,3" is sent as 1,23 without the
            // error the table lists for it.
            const bool repetida = teclas == QStringLiteral("1,2,3");
            f.importe->clear();
            QString pantalla;
            bool abierto = false;
            // A reply is armed only for cases where the calculator is expected to report an error,
            // which are exactly the cases where the window stays open after Enviar.
            if (c.aviso && !repetida)
                r.Responder();
            AlAbrirse(&abierto, [&](TFmCalculadora *k) {
                for (const QChar t : teclas) {
                    // In the table's key strings the character 0x2328 marks the keypad decimal
                    // key; it is sent as a keypad Period, which the calculator treats as the
                    // decimal separator.
                    if (t == QChar(0x2328))
                        QTest::keyClick(k, Qt::Key_Period, Qt::KeypadModifier);
                    else
                        QTest::keyClick(k, t.toLatin1());
                }
                pantalla = Caja(k, "PnlDisplay");
                // After Enviar, the window is still visible only when the display was rejected. It
                // is then closed with reject, because otherwise the button's blocking click would
                // never return.
                k->BtnEnviar()->click();
                QCOMPARE(k->isVisible(), c.aviso && !repetida);
                if (k->isVisible())
                    k->reject();
            });
            // Blocks in the dialog's loop; the scheduled action types, sends and closes before
            // control returns here.
            f.boton->click();
            QVERIFY(abierto);
            if (repetida) {
                QCOMPARE(f.importe->text(), QStringLiteral("1,23"));
            } else if (c.aviso) {
                // A rejected display keeps exactly what was typed, and nothing reaches the field.
                QCOMPARE(pantalla, teclas);
                QCOMPARE(f.importe->text(), QString());
                // El motivo es el de los campos de importe.
                const QString motivo = QString::fromUtf8(c.aviso).section(QLatin1Char('\r'), 1);
                QVERIFY2(r.Ultimo().texto.contains(motivo), qPrintable(r.Ultimo().texto));
            } else {
                // Expected text is the table value in ten-thousandths, for example 12500 → 1.25,
                // formatted with a comma separator.
                QCOMPARE(f.importe->text(),
                         tCalculadora::FormatearNumero(double(c.diezmilesimas) / 10000, QLatin1Char(',')));
            }
        }
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Trace: 7 + 3 = 10. MS stores 10 and shows "M" with the value as tooltip. KS stores 10 as the
    // constant. Clear-all empties the display but keeps memory and constant, so MR recalls 10 and
    // K+ adds 10, giving 20.
    void botonesYCajas()
    {
        Calculadora c;
        for (const char *b : {"BtnNum7", "BtnSumar", "BtnNum3", "BtnIgual"})
            Pulsar(&c.v, b);
        QCOMPARE(Caja(&c.v, "PnlDisplay"), QStringLiteral("10"));
        auto *memoria = c.v.findChild<QLabel *>(QStringLiteral("PnlMemoria"));
        QCOMPARE(memoria->text(), QString());
        QCOMPARE(memoria->toolTip(), QStringLiteral("Vacía"));
        QCOMPARE(memoria->statusTip(), QStringLiteral("La memoria no tiene valor asignado"));
        Pulsar(&c.v, "BtnMS");
        QCOMPARE(memoria->text(), QStringLiteral("M"));
        QCOMPARE(memoria->toolTip(), QStringLiteral("10"));
        QCOMPARE(memoria->statusTip(), QStringLiteral("El valor de la memoria es 10"));
        Pulsar(&c.v, "BtnKS");
        QCOMPARE(Caja(&c.v, "PnlConstante"), QStringLiteral("K"));
        Pulsar(&c.v, "BtnBorrarTodo");
        Pulsar(&c.v, "BtnMR");
        Pulsar(&c.v, "BtnKSumar");
        QCOMPARE(Caja(&c.v, "PnlDisplay"), QStringLiteral("20"));

        // Rótulos y pistas.
        const QList<std::array<const char *, 3>> botones = {
            {"BtnRestar", "–", "Restar"},
            {"BtnRaizCuadrada", "V¯", "Raíz cuadrada"},
            {"BtnPunto", "·", ""},
            {"BtnBorrar", "CL", "Borrar el último dato"},
            {"BtnMRestar", "M–", "Restar el dato de la memoria"},
            {"BtnKDividir", "K/", "Dividir el dato entre la constante"},
            {"BtnIgual", "=", "Calcular la operación"},
        };
        // Each entry holds the object name, caption and tooltip; BtnPunto's empty tooltip checks
        // that it has none.
        for (const auto &[nombre, texto, pista] : botones) {
            auto *b = c.v.findChild<QToolButton *>(QString::fromLatin1(nombre));
            QVERIFY2(b, nombre);
            QCOMPARE(b->text(), QString::fromUtf8(texto));
            QCOMPARE(b->toolTip(), QString::fromUtf8(pista));
        }
        QCOMPARE(c.v.BtnEnviar()->toolTip(), QStringLiteral("Enviar resultado al campo y salir"));
        QCOMPARE(c.v.BtnEnviar()->statusTip(),
                 QStringLiteral("Cerrar la calculadora y enviar el dato al campo de edición"));
    }

    // Enviar needs both the send permission and a non-empty display. A calculator built without a
    // field starts without permission, so typing alone does not enable it.
    void enviarSegunPermisoYPantalla()
    {
        Calculadora c;
        QTest::keyClicks(&c.v, "5");
        QVERIFY(!c.v.BtnEnviar()->isEnabled()); // sin permiso
        c.v.FijarEnvioPermitido(true);
        QVERIFY(c.v.BtnEnviar()->isEnabled());
        Pulsar(&c.v, "BtnBorrar");
        QVERIFY(!c.v.BtnEnviar()->isEnabled()); // pantalla vacía
        QTest::keyClicks(&c.v, "7");
        QVERIFY(c.v.BtnEnviar()->isEnabled());
        c.v.BtnEnviar()->click();
        QCOMPARE(c.v.result(), int(QDialog::Accepted));
    }

    // Division by zero is reported with that exact text and clears the display and the first
    // operand.
    void erroresAlUsuario()
    {
        CarpetaProgramaTemporal carpeta;
        Respondedor r;
        Calculadora c;
        r.Responder();
        QTest::keyClicks(&c.v, "1/0=");
        QCOMPARE(r.Ultimo().texto, QStringLiteral("División por cero"));
        QCOMPARE(Caja(&c.v, "PnlDisplay"), QString());
        QCOMPARE(Caja(&c.v, "PnlOperando1"), QString());
        // La raíz de un negativo la rechaza el informador de errores y no cambia nada.
        r.Responder();
        // "9 " types 9, and the space negates it to -9. The square root of -9 goes to the error
        // reporter as an error dialog, and the display keeps -9.
        QTest::keyClicks(&c.v, "9 ");
        Pulsar(&c.v, "BtnRaizCuadrada");
        QCOMPARE(r.Ultimo().titulo, QStringLiteral("Error"));
        QCOMPARE(r.Ultimo().tipo, int(AvisoError));
        QVERIFY(r.Ultimo().texto.contains(QStringLiteral("Operación de coma flotante no válida")));
        QCOMPARE(Caja(&c.v, "PnlDisplay"), QStringLiteral("-9"));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // With currencies, 10 converts to 1663,86, the operation boxes show the source and target
    // symbols, and converting back restores 10. Without currencies, the calculator keeps the
    // buttons visible but blank and disabled, while the program calculator hides them.
    void monedas()
    {
        {
            Calculadora c(kPesetas);
            QCOMPARE(c.v.BtnConvMonedaPropia()->text(), QStringLiteral("€"));
            QCOMPARE(c.v.BtnConvMonedaDivisa()->text(), QStringLiteral("Pts"));
            QCOMPARE(c.v.BtnConvMonedaPropia()->toolTip(), QStringLiteral("Convertir a €"));
            QCOMPARE(c.v.BtnConvMonedaDivisa()->toolTip(), QStringLiteral("Convertir a Pts"));
            QTest::keyClicks(&c.v, "10");
            QTest::mouseClick(c.v.BtnConvMonedaDivisa(), Qt::LeftButton);
            QCOMPARE(Caja(&c.v, "PnlDisplay"), QStringLiteral("1663,86"));
            QCOMPARE(Caja(&c.v, "PnlOperacion"), QStringLiteral("€"));
            QCOMPARE(Caja(&c.v, "PnlOperacionNueva"), QStringLiteral("Pts"));
            QTest::mouseClick(c.v.BtnConvMonedaPropia(), Qt::LeftButton);
            QCOMPARE(Caja(&c.v, "PnlDisplay"), QStringLiteral("10"));
        }
        {
            Calculadora c;
            for (QToolButton *b : {c.v.BtnConvMonedaPropia(), c.v.BtnConvMonedaDivisa()}) {
                QVERIFY(b->text().isEmpty());
                QVERIFY(!b->isEnabled());
                QVERIFY(b->isVisible());
            }
            QCOMPARE(c.v.BtnConvMonedaPropia()->toolTip(), QStringLiteral("Convertir a moneda propia"));
            QCOMPARE(c.v.BtnConvMonedaDivisa()->toolTip(), QStringLiteral("Convertir a divisas"));
        }
        {
            TFormCalcPrograma p(tMonedasCalculadora{});
            for (QToolButton *b : {p.BtnConvMonedaPropia(), p.BtnConvMonedaDivisa()}) {
                QVERIFY(b->isHidden());
                QVERIFY(!b->isEnabled());
            }
        }
    }

    // Opening from the button copies the field's text into the display, uses Titulo as the window
    // title and allows sending. 1234,5 + 10 is written back as "1244,5", and Enviado fires once
    // carrying 1244.5 as a double.
    void botonEscribeElResultadoEnSuCampo()
    {
        Respondedor r;
        Formulario f;
        QCOMPARE(f.boton->geometry(), QRect(20 + 120 + 2, 20, 26, 26));
        QCOMPARE(f.boton->toolTip(), QStringLiteral("Abrir la calculadora"));
        f.boton->Titulo = QStringLiteral("Importe del apunte");
        f.importe->setText(QStringLiteral("1234,5"));
        QSignalSpy enviado(f.boton, &tBotonCalculadora::Enviado);
        QString pantalla, titulo;
        bool enviar = false;
        bool abierto = false;
        AlAbrirse(&abierto, [&](TFmCalculadora *c) {
            pantalla = Caja(c, "PnlDisplay");
            titulo = c->windowTitle();
            enviar = c->BtnEnviar()->isEnabled();
            QTest::keyClicks(c, "+10");
            QTest::keyClick(c, Qt::Key_Return);
            c->BtnEnviar()->click();
        });
        QTest::mouseClick(f.boton, Qt::LeftButton);
        QVERIFY(abierto);
        QCOMPARE(pantalla, QStringLiteral("1234,5"));
        QCOMPARE(titulo, QStringLiteral("Importe del apunte"));
        QVERIFY(enviar);
        QCOMPARE(f.importe->text(), QStringLiteral("1244,5"));
        QCOMPARE(enviado.count(), 1);
        QCOMPARE(enviado.first().first().toDouble(), 1244.5);
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // A un campo de importe el resultado llega con los decimales de la moneda.
    void botonRedondeaAlEnviarAUnImporte()
    {
        // The field's "velquinDecimalesImporte" property of 2 makes 10/3 = 3.333… arrive as
        // "3,33".
        Respondedor r;
        Formulario f;
        f.importe->setProperty("velquinDecimalesImporte", 2);
        bool abierto = false;
        AlAbrirse(&abierto, [&](TFmCalculadora *c) {
            QTest::keyClicks(c, "10/3");
            QTest::keyClick(c, Qt::Key_Return);
            c->BtnEnviar()->click();
        });
        f.boton->click();
        QVERIFY(abierto);
        QCOMPARE(f.importe->text(), QStringLiteral("3,33"));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Field texts read on opening: "0" and "" give an empty display, and a dot is read as a
    // thousands separator, so "1.234,56" shows 1234,56. "1.5" is rejected because the dot must be
    // followed by three digits.
    void valorInicialDelCampo_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("pantalla");
        QTest::addColumn<QString>("aviso");
        QTest::newRow("cero") << "0" << "" << "";
        QTest::newRow("vacío") << "" << "" << "";
        QTest::newRow("con miles") << "1.234,56" << "1234,56" << "";
        QTest::newRow("millones") << "-12.345.678" << "-12345678" << "";
        QTest::newRow("ciento cincuenta mil") << "150.000" << "150000" << "";
        QTest::newRow("miles mal puestos")
            << "1.5" << ""
            << "El número \"1.5\" no es correcto.\rSe ha leído el punto como separador de miles: detrás del punto "
               "van tres cifras, y \"5\" tiene 1 cifra.\rPor ejemplo, 1.250 es mil doscientos cincuenta y 1,25 es "
               "uno con veinticinco.";
        QTest::newRow("dos comas") << "1,2,3" << ""
                                   << "El número \"1,2,3\" no es correcto.\rLa coma separa los decimales y solo "
                                      "puede aparecer una vez.\rPor ejemplo, 1.250 es mil doscientos cincuenta y 1,25 "
                                      "es uno con veinticinco.";
        QTest::newRow("negativo") << "-7,25" << "-7,25" << "";
        QTest::newRow("letras") << "abc" << ""
                                << "El número \"abc\" no es correcto.\rEl carácter \"a\" no puede formar parte de "
                                   "un número.";
    }
    void valorInicialDelCampo()
    {
        QFETCH(QString, texto);
        QFETCH(QString, pantalla);
        QFETCH(QString, aviso);
        Respondedor r;
        // The reply is armed before the form exists, because the error is raised while the field's
        // text is read on opening, not when sending.
        if (!aviso.isEmpty())
            r.Responder();
        Formulario f;
        f.importe->setText(texto);
        QString mostrada = QStringLiteral("<sin abrir>");
        bool abierto = false;
        AlAbrirse(&abierto, [&](TFmCalculadora *c) {
            mostrada = Caja(c, "PnlDisplay");
            c->BtnCancelar()->click();
        });
        f.boton->click();
        QVERIFY(abierto);
        QCOMPARE(mostrada, pantalla);
        // Cancel leaves the field's text exactly as it was, including the invalid ones.
        QCOMPARE(f.importe->text(), texto); // cancelado: sin cambios
        if (!aviso.isEmpty()) {
            QCOMPARE(r.Ultimo().texto, aviso);
            QCOMPARE(r.Ultimo().tipo, int(AvisoError));
        }
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // A button tied to no field still opens the calculator, but Enviar stays disabled even with
    // "42" typed.
    void sinCampoODesactivado()
    {
        tBotonCalculadora suelto;
        QVERIFY(suelto.isEnabled());
        bool enviar = true;
        bool abierto = false;
        AlAbrirse(&abierto, [&](TFmCalculadora *c) {
            QTest::keyClicks(c, "42");
            enviar = c->BtnEnviar()->isEnabled();
            c->reject();
        });
        suelto.click();
        QVERIFY(abierto);
        QVERIFY(!enviar);

        Formulario f;
        f.importe->setEnabled(false);
        // Disabling the field disables the button, and AbrirCalculadora then opens nothing.
        // processEvents lets the scheduled timer fire with no modal window, so abierto stays
        // false. A read-only field also disables the button.
        QVERIFY(!f.boton->isEnabled());
        AlAbrirse(&abierto, [](TFmCalculadora *c) { c->reject(); });
        f.boton->AbrirCalculadora();
        QCoreApplication::processEvents();
        QVERIFY(!abierto);
        f.importe->setEnabled(true);
        f.importe->setReadOnly(true);
        QVERIFY(!f.boton->isEnabled());
    }

    // Screen 1024×768, window 300×400. It fits at the button's top-left (100,100). Past the right
    // edge, x = 1024 − 300 = 724 and the window goes below the button at 100 + 24 = 124. Past the
    // right and the bottom, it goes above at 600 − 400 = 200. Past the bottom only, its bottom
    // aligns with the button's at 624 − 400 = 224. When going above would give 624 − 700 or 300 −
    // 500, y is clamped to 0.
    void posicionJuntoAlBoton_data()
    {
        QTest::addColumn<QRect>("boton");
        QTest::addColumn<QSize>("ventana");
        QTest::addColumn<QPoint>("esperada");
        const QSize v(300, 400);
        QTest::newRow("cabe") << QRect(100, 100, 24, 24) << v << QPoint(100, 100);
        QTest::newRow("se sale por la derecha: debajo") << QRect(900, 100, 24, 24) << v << QPoint(724, 124);
        QTest::newRow("por la derecha y por abajo: encima") << QRect(900, 600, 24, 24) << v << QPoint(724, 200);
        QTest::newRow("solo por abajo: a ras del botón") << QRect(100, 600, 24, 24) << v << QPoint(100, 224);
        QTest::newRow("nunca sobre el borde de arriba") << QRect(100, 600, 24, 24) << QSize(300, 700)
                                                        << QPoint(100, 0);
        QTest::newRow("por la derecha, encima sin pasar de arriba")
            << QRect(900, 300, 24, 24) << QSize(300, 500) << QPoint(724, 0);
    }
    void posicionJuntoAlBoton()
    {
        QFETCH(QRect, boton);
        QFETCH(QSize, ventana);
        QFETCH(QPoint, esperada);
        // The screen rectangle is passed in, so the expected points do not depend on the test
        // machine's screen.
        QCOMPARE(PosicionVentanaEmergente(boton, ventana, QRect(0, 0, 1024, 768)), esperada);
    }

    // The program calculator is a single shared, non-modal window. It takes the saved geometry,
    // copies the display to the clipboard with Enviar and stays open. Abrir returns the existing
    // instance while one is open.
    void calculadoraDelPrograma()
    {
        QVERIFY(!TFormCalcPrograma::Instancia());
        const tGeometriaVentana guardada{true, false, QRect(50, 60, 420, 400)};
        TFormCalcPrograma *p = TFormCalcPrograma::Abrir(kPesetas, guardada);
        QVERIFY(p);
        QVERIFY(QTest::qWaitForWindowActive(p));
        QCOMPARE(p->windowTitle(), QStringLiteral("Calculadora del programa"));
        QCOMPARE(p->property("contextoAyuda").toInt(), 4240);
        QVERIFY(!p->isModal());
        QCOMPARE(p->geometry(), guardada.rect);
        QCOMPARE(p->BtnEnviar()->text(), QStringLiteral("&Copiar"));
        QCOMPARE(p->BtnCancelar()->text(), QStringLiteral("&Salir"));
        QCOMPARE(p->BtnCancelar()->toolTip(), QStringLiteral("Cerrar la calculadora"));
        QVERIFY(!p->BtnEnviar()->isEnabled());
        QTest::keyClicks(p, "6*7");
        QTest::keyClick(p, Qt::Key_Return);
        QVERIFY(p->BtnEnviar()->isEnabled());
        QTest::mouseClick(p->BtnEnviar(), Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("42"));
        QVERIFY(p->isVisible());
        // Abrirla otra vez da la misma ventana.
        QCOMPARE(TFormCalcPrograma::Abrir(kPesetas), p);

        // Salir emits Cerrada once. The instance is cleared later, so QTRY_VERIFY polls while the
        // event loop runs until Instancia() returns null.
        QSignalSpy cerrada(p, &TFormCalcPrograma::Cerrada);
        QTest::mouseClick(p->BtnCancelar(), Qt::LeftButton);
        QCOMPARE(cerrada.count(), 1);
        QTRY_VERIFY(!TFormCalcPrograma::Instancia());

        // Sin geometría guardada se centra en la pantalla.
        p = TFormCalcPrograma::Abrir(kPesetas);
        // Without saved geometry, the window is centred on the screen's available area, allowing 4
        // pixels of error on each axis.
        const QRect pantalla = p->screen()->availableGeometry();
        QVERIFY(qAbs(p->geometry().center().x() - pantalla.center().x()) <= 4);
        QVERIFY(qAbs(p->geometry().center().y() - pantalla.center().y()) <= 4);
        TFormCalcPrograma::CerrarInstancia();
        QTRY_VERIFY(!TFormCalcPrograma::Instancia());
    }
};

// QTEST_MAIN builds the application and runs every private slot in order; the moc include is
// needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(PruebaCalculadora)
#include "test_TFmCalculadora.moc"
