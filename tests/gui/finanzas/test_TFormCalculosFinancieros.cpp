// Ventana de cálculos financieros: páginas, selectores y campo calculado,
// cálculos escritos con el teclado, avisos, campos vacíos y mal escritos,
// inicializar, tabla de desarrollo y la acción de la ventana principal.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "core/opciones/Opciones.h"
#include "core/comun/Reloj.h"
#include "core/comun/TextosFijos.h"
#include "gui/principal/Arranque.h"
#include "gui/principal/TFormPrincipal.h"
#include "gui/comun/UtilVentanas.h"
#include "gui/finanzas/TFormCalculosFinancieros.h"
#include "gui/finanzas/TFormDesarrolloCalculos.h"
#include "gui/calculadora/tBotonCalculadora.h"
#include "support/CasosImportes.h"
#include "support/Respondedor.h"

using namespace velquin;
using velquin::pruebas::CarpetaProgramaTemporal;
using velquin::pruebas::Respondedor;
using velquin::pruebas::CasosImportes;
using velquin::pruebas::tCasoImporte;
using velquin::pruebas::TeclearImporte;

namespace {

const QColor kAmarilloClaro(255, 255, 208);

// Light yellow that marks the field the selected calculation fills in. Other fields keep
// Colores::Editable.
struct Ventana {
    // The window under test. It lives as long as this helper, so each test function gets a new
    // one.
    TFormCalculosFinancieros v;
    // Shows the window and waits until it is active, so that key clicks sent afterwards reach its
    // widgets.
    Ventana()
    {
        v.show();
        QVERIFY(QTest::qWaitForWindowActive(&v));
    }
    // Campo, Lista and Caja look widgets up by object name. Caja returns the text shown in a
    // result box, not the box.
    QLineEdit *Campo(const char *n) const { return v.Campo(QString::fromLatin1(n)); }
    QComboBox *Lista(const char *n) const { return v.Lista(QString::fromLatin1(n)); }
    QString Caja(const char *n) const { return v.CajaResultado(QString::fromLatin1(n))->text(); }
    // Escribe en un campo con el teclado, como el usuario.
    void Escribir(const char *n, const char *texto) const
    {
        // Clearing with select-all plus Delete and then typing key by key sends every character
        // through the field's own input filtering. That is why typed text can come out different
        // from what was sent, unlike setText.
        QLineEdit *e = Campo(n);
        e->setFocus(Qt::OtherFocusReason);
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, QString::fromLatin1(texto));
    }
    // Intro en el campo: "Calcular".
    void Intro(const char *n) const { QTest::keyClick(Campo(n), Qt::Key_Return); }
    // A field's calculator button shares the field's name after its first four characters, so
    // "EditPresCuota" maps to "BtnCalcPresCuota".
    tBotonCalculadora *Calculadora(const char *campo) const
    {
        return v.findChild<tBotonCalculadora *>(QStringLiteral("BtnCalc") + QString::fromLatin1(campo).mid(4));
    }
};

// Actúa sobre la tabla de desarrollo en cuanto se abre y la cierra.
template <typename F>
void AlAbrirseTabla(bool *abierta, F accion)
{
    *abierta = false;
    // A zero-delay timer runs once the event loop next turns. When the action opens a modal table,
    // that happens inside the dialog's own loop, so the lambda sees the dialog and can inspect it
    // while it is open.
    QTimer::singleShot(0, [abierta, accion] {
        // Without a modal TFormDesarrolloCalculos the lambda returns and leaves *abierta false. A
        // refused calculation therefore shows up as "not opened". The flag pointer must outlive
        // the queued call.
        auto *t = qobject_cast<TFormDesarrolloCalculos *>(QApplication::activeModalWidget());
        if (!t)
            return;
        *abierta = true;
        accion(t);
        // Rejecting closes the modal table, so the call that opened it returns and the test
        // continues.
        t->reject();
    });
}

// Reads one grid row as display strings, one per model column, so a row can be compared as a
// single joined text.
QStringList Fila(TFormDesarrolloCalculos *t, int fila)
{
    QStringList l;
    for (int c = 0; c < t->GridDesarrollo()->model()->columnCount(); ++c)
        l << t->GridDesarrollo()->model()->index(fila, c).data().toString();
    return l;
}

} // namespace

// Qt Test cases for the financial calculations window. Each test function builds its own window
// over a temporary program folder with default options.
class PruebaCalculosFinancieros : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        PrepararAplicacion();
        // Fixes the program clock, so every empty or initialized date field shows the same known
        // day in all tests.
        FijarAhora(QDateTime(QDate(2026, 3, 18), QTime(10, 0)));
    }
    // Clears the fixed time with a null QDateTime once all tests have run.
    void cleanupTestCase() { FijarAhora(QDateTime()); }
    void init()
    {
        // A new temporary program folder for each test, created before the options are reset, so
        // no test sees files or options left by another.
        m_carpeta = std::make_unique<CarpetaProgramaTemporal>();
        // Resets the options for a 1024x768 screen before each test.
        Opciones().PorDefecto(QSize(1024, 768));
    }
    // Dropping the folder after each test destroys it before the next init creates another.
    void cleanup() { m_carpeta.reset(); }

    void creacion()
    {
        Ventana w;
        TFormCalculosFinancieros &v = w.v;
        QCOMPARE(v.windowTitle(), TituloPrograma());
        // Three pages: loans, investments and depreciations, checked by their first and last tab
        // texts.
        QCOMPARE(v.PcCalculos()->count(), 3);
        QCOMPARE(v.PcCalculos()->tabText(0), QStringLiteral("&Préstamos"));
        QCOMPARE(v.PcCalculos()->tabText(2), QStringLiteral("&Depreciaciones"));
        QCOMPARE(v.PcCalculos()->currentIndex(), 0);
        QCOMPARE(v.PnlInfoCalculos()->text(), QStringLiteral(" Cálculos financieros - Préstamos"));
        // Help context numbers differ per page: the loan page gives 6120 here, and the test below
        // expects 6200 for depreciation and 6160 for investment.
        QCOMPARE(v.property("contextoAyuda").toInt(), 6120);
        QCOMPARE(v.CalculoActual(), int(CalcPresCuota));
        const QComboBox *inv = w.Lista("CbInvCalculos");
        QCOMPARE(inv->count(), 4);
        QCOMPARE(inv->itemText(3), QStringLiteral("Calcular el capital final"));
        QCOMPARE(w.Lista("CbDepCalculos")->itemText(1), QStringLiteral("Calcular la depreciación acelerada"));
        // El momento del pago: el segundo elemento conserva su blanco inicial.
        QCOMPARE(w.Lista("cbPresAportacion")->itemText(1), QStringLiteral(" Inicio período"));
        QCOMPARE(w.Lista("cbPresAportacion")->currentIndex(), 0);
        // The payment timing starts at index 0 on the loan page but at index 1 on the investment
        // page.
        QCOMPARE(w.Lista("CbInvAportacion")->currentIndex(), 1);
        // All three date fields start with the fixed clock's day.
        for (const char *f : {"EditPresFecha", "EditInvFecha", "EditDepFecha"})
            QCOMPARE(w.Campo(f)->text(), QStringLiteral("18/03/2026"));
        QCOMPARE(w.Caja("PnlPresCuotaRes"), QString());
        QCOMPARE(w.Campo("EditPresCuota")->toolTip(), QStringLiteral("Cuota a pagar en cada período"));
        QCOMPARE(v.CajaResultado(QStringLiteral("PnlPresPagado"))->toolTip(), QStringLiteral("Cantidad total pagada"));
        // Las acciones con sus atajos, en la barra en su orden.
        const struct {
            const char *accion, *texto, *pista;
            QKeySequence tecla;
        } acciones[] = {
            {"AccCalcular", "Calcular", "Realizar los cálculos", QKeySequence(Qt::Key_Return)},
            {"AccInicializar", "Inicializar", "Inicializar todos los valores", QKeySequence(Qt::CTRL | Qt::Key_N)},
            {"AccDesarrollar", "Desarrollar", "Presentar una tabla con el desarrollo de los cálculos",
             QKeySequence(Qt::CTRL | Qt::Key_T)},
            {"AccSalir", "Salir", "Salir", QKeySequence(Qt::Key_Escape)},
        };
        // Collects the toolbar order, with a dash for each separator, so that order and separator
        // position are checked together.
        QStringList barra;
        for (QAction *a : v.ToolBarCalculos()->actions())
            barra << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
        QCOMPARE(barra, QStringList({QStringLiteral("AccCalcular"), QStringLiteral("AccInicializar"),
                                     QStringLiteral("AccDesarrollar"), QStringLiteral("-"), QStringLiteral("AccSalir")}));
        for (const auto &a : acciones) {
            QAction *accion = v.Accion(QString::fromLatin1(a.accion));
            QVERIFY(accion);
            QCOMPARE(accion->text(), QString::fromUtf8(a.texto));
            QCOMPARE(accion->toolTip(), QString::fromUtf8(a.pista));
            QCOMPARE(accion->shortcut(), a.tecla);
        }
        // Calculate also exists as a push button on the depreciation page, besides the toolbar
        // action.
        QVERIFY(v.findChild<QPushButton *>(QStringLiteral("BtnDepCalcular")));
    }

    void campoCalculadoYCambioDePagina()
    {
        Ventana w;
        const struct {
            int pagina;
            const char *selector;
            int indice, calculo;
            const char *resuelto;
            // The fields that must stay editable for that calculation, each with its calculator
            // button enabled.
            QList<const char *> otros;
        } casos[] = {
            {0, "CbPresCalculos", 0, CalcPresCuota, "EditPresCuota", {"EditPresInteres", "EditPresNum", "EditPresCapital"}},
            {0, "CbPresCalculos", 2, CalcPresNum, "EditPresNum", {"EditPresCuota", "EditPresInteres", "EditPresCapital"}},
            {0, "CbPresCalculos", 3, CalcPresCapital, "EditPresCapital", {"EditPresCuota", "EditPresNum"}},
            {1, "CbInvCalculos", 1, CalcInvInteres, "EditInvInteres", {"EditInvCuota", "EditInvCapital", "EditInvCapInicial"}},
            {1, "CbInvCalculos", 3, CalcInvCapital, "EditInvCapital", {"EditInvCuota", "EditInvNum", "EditInvCapInicial"}},
        };
        // For each case the test switches page and selector index, then checks that the computed
        // field is locked against input and focus, tinted, and has its calculator disabled.
        for (const auto &c : casos) {
            w.v.PcCalculos()->setCurrentIndex(c.pagina);
            w.Lista(c.selector)->setCurrentIndex(c.indice);
            QCOMPARE(w.v.CalculoActual(), c.calculo);
            QLineEdit *r = w.Campo(c.resuelto);
            QVERIFY(r->isReadOnly());
            QVERIFY(!r->isEnabled());
            QCOMPARE(r->focusPolicy(), Qt::NoFocus);
            // ColorFondo reads the widget's background. The tint is the visible sign of which
            // field is the result.
            QCOMPARE(ColorFondo(r), kAmarilloClaro);
            QVERIFY(!w.Calculadora(c.resuelto)->isEnabled());
            for (const char *o : c.otros) {
                QVERIFY(!w.Campo(o)->isReadOnly());
                QVERIFY(w.Campo(o)->isEnabled());
                QCOMPARE(ColorFondo(w.Campo(o)), Colores::Editable);
                QVERIFY(w.Calculadora(o)->isEnabled());
            }
        }
        // Al volver a préstamos el cálculo es otra vez el de su selector; los
        // valores escritos en las otras páginas se quedan.
        w.Campo("EditInvCuota")->setText(QStringLiteral("250"));
        // Each page remembers its own selector. Back on loans, the calculation is the capital one
        // chosen earlier, not the default payment.
        w.v.PcCalculos()->setCurrentIndex(0);
        QCOMPARE(w.v.CalculoActual(), int(CalcPresCapital));
        QCOMPARE(w.v.PnlInfoCalculos()->text(), QStringLiteral(" Cálculos financieros - Préstamos"));
        w.v.PcCalculos()->setCurrentIndex(2);
        QCOMPARE(w.v.CalculoActual(), int(CalcDepLineal));
        // The help context follows the page that is shown.
        QCOMPARE(w.v.property("contextoAyuda").toInt(), 6200);
        w.v.PcCalculos()->setCurrentIndex(1);
        QCOMPARE(w.v.CalculoActual(), int(CalcInvCapital));
        // Values typed on a page survive switching to other pages and back.
        QCOMPARE(w.Campo("EditInvCuota")->text(), QStringLiteral("250"));
        QCOMPARE(w.v.property("contextoAyuda").toInt(), 6160);
    }

    void prestamoConElTeclado()
    {
        Respondedor r;
        Ventana w;
        // The capital field reads "10.000" as ten thousand in Spanish notation.
        w.Escribir("EditPresCapital", "10.000"); // el punto separa los miles
        w.Escribir("EditPresInteres", "12,00");
        QCOMPARE(w.Campo("EditPresInteres")->text(), QStringLiteral("12,00"));
        // The installment-count field drops the point and the minus sign, so "12.5-" becomes
        // "125". Then "12" is typed over it.
        w.Escribir("EditPresNum", "12.5-"); // sin decimales ni signo
        QCOMPARE(w.Campo("EditPresNum")->text(), QStringLiteral("125"));
        w.Escribir("EditPresNum", "12");
        // Return in any field runs Calculate for the current selector, here the payment.
        w.Intro("EditPresNum");
        // 10,000 at 12 % yearly over 12 monthly payments is 1 % a month, giving a payment of about
        // 888.49. Twelve of those total 10,661.85, of which 661.85 is interest.
        QCOMPARE(w.Campo("EditPresCuota")->text(), QStringLiteral("888,49"));
        QCOMPARE(w.Caja("PnlPresCuotaRes"), QStringLiteral("888,49"));
        QCOMPARE(w.Caja("PnlPresPagado"), QStringLiteral("10.661,85"));
        QCOMPARE(w.Caja("PnlPresIntereses"), QStringLiteral("661,85"));
        // 6.21 is the interest over the total paid: 661.85 / 10,661.85 ≈ 0.0621.
        QCOMPARE(w.Caja("PnlPresPorcentaje"), QStringLiteral("6,21"));
        QCOMPARE(w.Caja("PnlPresCapitalRes"), QStringLiteral("10.000,00"));

        // La cuota de vuelta: interés y número de cuotas.
        w.Lista("CbPresCalculos")->setCurrentIndex(1);
        w.Campo("EditPresInteres")->clear();
        // The page's Calculate button does the same as Return. Solving for the interest rate
        // recovers the 12 % from the payment.
        w.v.findChild<QPushButton *>(QStringLiteral("BtnPresCalcular"))->click();
        QCOMPARE(w.Campo("EditPresInteres")->text(), QStringLiteral("12,00"));
        w.Lista("CbPresCalculos")->setCurrentIndex(2);
        w.Campo("EditPresNum")->clear();
        // Return in a field other than the result computes too; solving for the count gives back
        // 12.
        w.Intro("EditPresCapital");
        QCOMPARE(w.Campo("EditPresNum")->text(), QStringLiteral("12"));
        // Al principio del periodo.
        w.Lista("CbPresCalculos")->setCurrentIndex(0);
        w.Lista("cbPresAportacion")->setCurrentIndex(1);
        w.Intro("EditPresCapital");
        // With payments at the start of each period, the payment is divided by one more month of
        // interest: 888.49 / 1.01 ≈ 879.69.
        QCOMPARE(w.Campo("EditPresCuota")->text(), QStringLiteral("879,69"));
        // Each expected message box is armed with r.Responder() before the action. Completo() must
        // hold at the end, and Informe() is printed when it does not.
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    void avisosYFoco()
    {
        Respondedor r;
        Ventana w;
        // Número de cuotas con una cuota que no cubre los intereses.
        w.Lista("CbPresCalculos")->setCurrentIndex(2);
        w.Escribir("EditPresCapital", "10000");
        w.Escribir("EditPresInteres", "12");
        w.Escribir("EditPresCuota", "90");
        // setText skips keyboard filtering. The 48 should survive untouched, because the
        // calculation is refused.
        w.Campo("EditPresNum")->setText(QStringLiteral("48"));
        // Arms an answer for the warning the next calculation raises, so the modal box does not
        // block the test.
        r.Responder();
        // 10,000 at 1 % a month costs 100 in interest, so a payment of 90 can never repay the
        // loan.
        w.Intro("EditPresCapital");
        QCOMPARE(r.Ultimo().titulo, QStringLiteral("Cálculo de número de cuotas de un préstamo"));
        QCOMPARE(r.Ultimo().texto, QStringLiteral("Debe aumentar el importe de la cuota para\rpoder amortizar el "
                                                  "préstamo solicitado."));
        QCOMPARE(r.Ultimo().tipo, int(AvisoAtencion));
        QCOMPARE(r.Ultimo().botones, int(BotonesAceptar));
        // After the warning, focus lands on the payment field, the value the user has to raise.
        QCOMPARE(QApplication::focusWidget(), w.Campo("EditPresCuota"));
        QCOMPARE(w.Campo("EditPresNum")->text(), QStringLiteral("48"));
        // The result boxes show zero after this refusal, not the earlier values.
        QCOMPARE(w.Caja("PnlPresPagado"), QStringLiteral("0,00"));

        // Campos vacíos: se leen como 0, la cuota se rechaza y siguen vacíos, así que lo
        // que se teclea después no se pega a un 0 ("150000" no pasa a ser 1500000).
        w.Lista("CbPresCalculos")->setCurrentIndex(0);
        // Initializing empties the loan fields, so the next calculation reads all of them as 0.
        w.v.Accion(QStringLiteral("AccInicializar"))->trigger();
        r.Responder();
        // The installment count of 0 is rejected first, with its own message.
        w.v.Accion(QStringLiteral("AccCalcular"))->trigger();
        QCOMPARE(r.Ultimo().texto, QStringLiteral("El número de cuotas debe ser mayor que cero."));
        for (const char *c : {"EditPresInteres", "EditPresNum", "EditPresCapital"})
            QCOMPARE(w.Campo(c)->text(), QString());
        // Clicking instead of Escribir adds text to whatever the field holds. A 0 written back
        // into empty fields would make the typed digits grow by one.
        QTest::mouseClick(w.Campo("EditPresCapital"), Qt::LeftButton, {}, QPoint(4, 4));
        QTest::keyClicks(w.Campo("EditPresCapital"), "150000");
        QTest::mouseClick(w.Campo("EditPresNum"), Qt::LeftButton, {}, QPoint(4, 4));
        QTest::keyClicks(w.Campo("EditPresNum"), "10");
        w.Intro("EditPresNum");
        QCOMPARE(w.Caja("PnlPresCapitalRes"), QStringLiteral("150.000,00"));
        // Edit fields show no thousands separator, while result boxes do: 150,000 over 10 payments
        // at 0 % gives 15000,00.
        QCOMPARE(w.Campo("EditPresCuota")->text(), QStringLiteral("15000,00"));

        // Depreciación rechazada: las cajas se quedan como estaban.
        w.v.PcCalculos()->setCurrentIndex(2);
        // Straight-line depreciation: (1000 − 0) / 4 years = 250 a year, so 3 years give 750.
        w.Escribir("EditDepValorInicial", "1000");
        w.Escribir("EditDepValorFinal", "0");
        w.Escribir("EditDepAniosUtil", "4");
        w.Escribir("EditDepAniosCalculo", "3");
        w.Intro("EditDepAniosCalculo");
        QCOMPARE(w.Caja("PnlDepDepreciacionCalculada"), QStringLiteral("750,00"));
        w.Escribir("EditDepValorFinal", "1200");
        // A final value above the initial one is refused with a warning, and the previous 750
        // stays in the box.
        r.Responder();
        w.Intro("EditDepValorFinal");
        QCOMPARE(r.Ultimo().titulo, QStringLiteral("Cálculo de la depreciación"));
        QCOMPARE(r.Ultimo().texto, QStringLiteral("El valor final debe ser menor o igual que el valor inicial."));
        QCOMPARE(w.Caja("PnlDepDepreciacionCalculada"), QStringLiteral("750,00"));
        // Años de cuatro cifras como mucho.
        w.Escribir("EditDepAniosUtil", "123456");
        // The years field keeps at most four digits, so "123456" stops at "1234".
        QCOMPARE(w.Campo("EditDepAniosUtil")->text(), QStringLiteral("1234"));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    void numeroMalEscrito()
    {
        Respondedor r;
        Ventana w;
        w.Escribir("EditPresCapital", "10000");
        w.Escribir("EditPresNum", "12");
        // A lone comma, set past the keyboard filtering, is not a valid real number.
        w.Campo("EditPresInteres")->setText(QStringLiteral(","));
        r.Responder();
        w.Intro("EditPresCapital");
        // A badly written number raises an error, not an attention notice, and quotes the
        // offending text.
        QCOMPARE(r.Ultimo().tipo, int(AvisoError));
        QVERIFY(r.Ultimo().texto.contains(QStringLiteral("\",\" no es un valor real válido")));
        // Nada más cambia.
        QCOMPARE(w.Campo("EditPresCuota")->text(), QString());
        QCOMPARE(w.Caja("PnlPresCuotaRes"), QString());
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Importes con puntos de miles en los campos de importe de las tres páginas: se
    // calcula con lo que se lee en España; lo mal escrito, o con más cifras de las
    // que el cálculo lleva exactas, se niega diciendo por qué y nada cambia.
    void importesConMiles()
    {
        Respondedor r;
        Ventana w;
        // Shared amount cases: the keys to type, the expected value in ten-thousandths, and the
        // expected warning text, if any.
        QList<tCasoImporte> casos = CasosImportes();
        // This amount has 17 significant digits, over the 15 the message names, so it must be
        // refused.
        casos.append({"922.337.203.685.477,58", 0,
                      "El importe \"922.337.203.685.477,58\" tiene más de 15 cifras significativas"});
        const struct {
            int pagina;
            const char *campo, *caja;
            QList<QPair<const char *, const char *>> otros;
        } campos[] = {
            {0, "EditPresCapital", "PnlPresCapitalRes", {{"EditPresInteres", "0"}, {"EditPresNum", "10"}}},
            {1, "EditInvCapInicial", "PnlInvCapInicialRes", {{"EditInvCuota", "10"}, {"EditInvNum", "1"}}},
            {2, "EditDepValorInicial", "PnlDepDepreciacionVidaUtil",
             {{"EditDepAniosUtil", "1"}, {"EditDepAniosCalculo", "1"}}},
        };
        // For each page, the other inputs are set to values that let the amount pass straight to
        // its result box: 0 % interest, a single year, or the capital-final calculation.
        for (const auto &k : campos) {
            w.v.PcCalculos()->setCurrentIndex(k.pagina);
            // On investments the capital-final calculation is selected first, so the other inputs
            // raise no warnings.
            if (k.pagina == 1)
                w.Lista("CbInvCalculos")->setCurrentIndex(3); // el capital final: sin comprobaciones
            for (const auto &[campo, texto] : k.otros)
                w.Escribir(campo, texto);
            for (const tCasoImporte &c : casos) {
                const QString teclas = QString::fromUtf8(c.teclas);
                // TeclearImporte types the case's keys into the amount field.
                TeclearImporte(w.Campo(k.campo), teclas);
                // Kept so a refused amount can be shown to leave the result box as it was.
                const QString antes = w.Caja(k.caja);
                if (c.aviso)
                    r.Responder();
                w.Intro(k.campo);
                if (c.aviso) {
                    QVERIFY2(r.Ultimo().texto.contains(QString::fromUtf8(c.aviso)), qPrintable(r.Ultimo().texto));
                    QCOMPARE(w.Caja(k.caja), antes);
                } else {
                    // An accepted amount must appear in the box exactly as FormatearImporte
                    // formats that many ten-thousandths with thousands points and two decimals.
                    QCOMPARE(w.Caja(k.caja),
                             FormatearImporte(Dinero::DesdeDiezmilesimas(c.diezmilesimas), QStringLiteral("#,##0.00")));
                }
            }
        }
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    void inversionYDepreciacion()
    {
        Respondedor r;
        Ventana w;
        w.v.PcCalculos()->setCurrentIndex(1);
        w.Lista("CbInvCalculos")->setCurrentIndex(3);
        w.Escribir("EditInvCuota", "100");
        w.Escribir("EditInvInteres", "6");
        w.Escribir("EditInvNum", "24");
        w.Escribir("EditInvCapInicial", "1000");
        // Index 0 pays at the end of each period here, unlike the default index 1.
        w.Lista("CbInvAportacion")->setCurrentIndex(0);
        w.Intro("EditInvCapInicial");
        // 6 % a year is 0.5 % a month. 1000 × 1.005^24 ≈ 1127.16, plus 100 × (1.005^24 − 1) /
        // 0.005 ≈ 2543.20, gives 3670.36.
        QCOMPARE(w.Campo("EditInvCapital")->text(), QStringLiteral("3670,36"));
        QCOMPARE(w.Caja("PnlInvInvertido"), QStringLiteral("3.400,00"));
        QCOMPARE(w.Caja("PnlInvRendimiento"), QStringLiteral("270,36"));
        // Invested 1000 + 24 × 100 = 3400, with a return of 270.36, and 270.36 / 3670.36 ≈ 7.37 %.
        QCOMPARE(w.Caja("PnlInvPorcentaje"), QStringLiteral("7,37"));
        w.Lista("CbInvCalculos")->setCurrentIndex(1);
        w.Campo("EditInvInteres")->clear();
        w.Intro("EditInvCuota");
        // Solving for the rate from the computed final capital gives back 6 %.
        QCOMPARE(w.Campo("EditInvInteres")->text(), QStringLiteral("6,00"));

        w.v.PcCalculos()->setCurrentIndex(2);
        // Index 1 is the accelerated depreciation.
        w.Lista("CbDepCalculos")->setCurrentIndex(1);
        w.Escribir("EditDepValorInicial", "1000");
        w.Escribir("EditDepAniosUtil", "4");
        w.Escribir("EditDepAniosCalculo", "3");
        w.Intro("EditDepAniosCalculo");
        // The empty final value is read as 0 but left empty.
        QCOMPARE(w.Campo("EditDepValorFinal")->text(), QString()); // vacío vale 0 y sigue vacío
        QCOMPARE(w.Caja("PnlDepDepreciacionVidaUtil"), QStringLiteral("1.000,00"));
        QCOMPARE(w.Caja("PnlDepValorFinalUtil"), QStringLiteral("0,00"));
        // The numbers match a sum-of-years split: 4+3+2+1 = 10 parts, of which the first three
        // years take 9, so 900 of 1000, leaving 100.
        QCOMPARE(w.Caja("PnlDepDepreciacionCalculada"), QStringLiteral("900,00"));
        QCOMPARE(w.Caja("PnlDepValorFinalCalculado"), QStringLiteral("100,00"));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    void inicializar()
    {
        Ventana w;
        w.v.PcCalculos()->setCurrentIndex(1);
        // Index 2 solves for the number of installments, which becomes the locked field.
        w.Lista("CbInvCalculos")->setCurrentIndex(2);
        w.Escribir("EditInvCuota", "100");
        w.Escribir("EditInvCapital", "5000");
        w.Campo("EditInvFecha")->setText(QStringLiteral("01/01/2020"));
        w.Lista("CbInvAportacion")->setCurrentIndex(0);
        // A calculation must fill a result box first, so clearing it can be seen.
        w.Intro("EditInvCuota");
        QVERIFY(!w.Caja("PnlInvCapitalRes").isEmpty());
        // Ctrl+N triggers AccInicializar through its shortcut.
        QTest::keyClick(&w.v, Qt::Key_N, Qt::ControlModifier);
        for (const char *c : {"EditInvCuota", "EditInvInteres", "EditInvNum", "EditInvCapital", "EditInvCapInicial"})
            QCOMPARE(w.Campo(c)->text(), QString());
        // The date goes back to the fixed clock's day, and the payment timing goes back to its
        // default of 1.
        QCOMPARE(w.Campo("EditInvFecha")->text(), QStringLiteral("18/03/2026"));
        QCOMPARE(w.Lista("CbInvAportacion")->currentIndex(), 1);
        QCOMPARE(w.Caja("PnlInvCapitalRes"), QString());
        // El selector sigue mandando: el número de cuotas es el calculado.
        QVERIFY(w.Campo("EditInvNum")->isReadOnly());
        QVERIFY(!w.Campo("EditInvCuota")->isReadOnly());

        w.v.PcCalculos()->setCurrentIndex(2);
        w.Escribir("EditDepValorInicial", "500");
        w.v.Accion(QStringLiteral("AccInicializar"))->trigger();
        QCOMPARE(w.Campo("EditDepValorInicial")->text(), QString());
        // Focus goes to the first input of the page being initialized.
        QCOMPARE(QApplication::focusWidget(), w.Campo("EditDepValorInicial"));
    }

    void desarrollo()
    {
        Respondedor r;
        Ventana w;
        w.Escribir("EditPresCapital", "10000");
        w.Escribir("EditPresInteres", "12");
        w.Escribir("EditPresNum", "12");
        // A date left as the blank input pattern, with only separators.
        w.Campo("EditPresFecha")->setText(QStringLiteral("  /  /    "));
        bool abierta = false;
        // Armed before Ctrl+T, so the check runs while the modal table is open.
        AlAbrirseTabla(&abierta, [](TFormDesarrolloCalculos *t) {
            QCOMPARE(t->TipoTabla(), int(TablaPrestamo));
            // One more row than the twelve installments.
            QCOMPARE(t->FilasRejilla(), 13);
            QCOMPARE(t->PnlInfoDesarrollo()->text(), QStringLiteral(" Préstamos, tabla de desarrollo"));
            QCOMPARE(t->findChild<QLabel *>(QStringLiteral("LblDato2"))->text(), QStringLiteral("Interés"));
            // The rate is shown without decimals, followed by a percent sign.
            QCOMPARE(t->findChild<QLabel *>(QStringLiteral("PnlDato2"))->text(), QStringLiteral("12 %"));
            QCOMPARE(t->findChild<QLabel *>(QStringLiteral("PnlDato4"))->text(), QStringLiteral("10.000,00"));
            QVERIFY(t->findChild<QLabel *>(QStringLiteral("PnlDato5"))->isHidden());
            // First row: installment 1 on the start day; payment 888.49 = 788.49 principal +
            // 100.00 interest (1 % of 10,000); 9,211.51 still owed; then the totals paid and the
            // interest so far.
            QCOMPARE(Fila(t, 0).join(QLatin1Char(' ')),
                     QStringLiteral("1 18/03/2026 888,49 788,49 100,00 788,49 9.211,51 888,49 100,00"));
            // The last installment falls eleven months after the first. Its principal 879.69 plus
            // interest 8.80 (1 % of 879.69) clears the debt, and the totals match the calculation
            // above.
            QCOMPARE(Fila(t, 11).join(QLatin1Char(' ')),
                     QStringLiteral("12 18/02/2027 888,49 879,69 8,80 10.000,00 0,00 10.661,85 661,85"));
        });
        QTest::keyClick(&w.v, Qt::Key_T, Qt::ControlModifier);
        QVERIFY(abierta);
        // La fecha en blanco pasa a ser la de hoy.
        QCOMPARE(w.Campo("EditPresFecha")->text(), QStringLiteral("18/03/2026"));

        // Un cálculo rechazado no abre la tabla.
        w.Campo("EditPresNum")->setText(QStringLiteral("0"));
        // The refused count produces a message instead of the table.
        r.Responder();
        AlAbrirseTabla(&abierta, [](TFormDesarrolloCalculos *) {});
        w.v.Accion(QStringLiteral("AccDesarrollar"))->trigger();
        // No modal loop runs, so processEvents is needed to fire the queued timer. The lambda then
        // finds no table and leaves abierta false.
        QApplication::processEvents();
        QVERIFY(!abierta);
        QCOMPARE(r.Ultimo().texto, QStringLiteral("El número de cuotas debe ser mayor que cero."));

        // Una fecha imposible para la tabla se avisa como error.
        w.Campo("EditPresNum")->setText(QStringLiteral("12"));
        // A date that does not exist is refused only when the table is built.
        w.Campo("EditPresFecha")->setText(QStringLiteral("31/02/2026"));
        r.Responder();
        w.v.Accion(QStringLiteral("AccDesarrollar"))->trigger();
        QApplication::processEvents();
        // abierta still holds the false from the last arming, because no table opened.
        QVERIFY(!abierta);
        QVERIFY(r.Ultimo().texto.contains(QStringLiteral("La fecha \"31/02/2026\" no es correcta")));

        // Inversión: la tabla de seis columnas con su resumen de cinco datos.
        w.v.PcCalculos()->setCurrentIndex(1);
        w.Lista("CbInvCalculos")->setCurrentIndex(3);
        // A new window, so the investment page still has its default timing, payments at the start
        // of each period.
        w.Escribir("EditInvCuota", "100");
        w.Escribir("EditInvInteres", "6");
        w.Escribir("EditInvNum", "24");
        w.Escribir("EditInvCapInicial", "1000");
        w.Campo("EditInvFecha")->setText(QStringLiteral("31/01/2024"));
        AlAbrirseTabla(&abierta, [](TFormDesarrolloCalculos *t) {
            QCOMPARE(t->TipoTabla(), int(TablaInversion));
            QCOMPARE(t->GridDesarrollo()->model()->columnCount(), 6);
            // With payments at the period start, the annuity part grows one more month: 2543.20 ×
            // 1.005 + 1127.16 ≈ 3683.07.
            QCOMPARE(t->findChild<QLabel *>(QStringLiteral("PnlDato5"))->text(), QStringLiteral("3.683,07"));
            // A month step from the 31st lands on the last day of the shorter month, here February
            // of a leap year.
            QCOMPARE(Fila(t, 1).at(1), QStringLiteral("29/02/2024"));
            QCOMPARE(Fila(t, 23).at(4), QStringLiteral("3.683,07"));
        });
        w.v.Accion(QStringLiteral("AccDesarrollar"))->trigger();
        QVERIFY(abierta);
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    void accionDeLaVentanaPrincipal()
    {
        Respondedor r;
        // Built without show: this test only finds actions and widgets and triggers one.
        TFormPrincipal p;
        QAction *a = p.Accion(QStringLiteral("AccFinancieros"));
        QVERIFY(a);
        QCOMPARE(a->text(), QStringLiteral("&Financ."));
        QCOMPARE(a->toolTip(), QStringLiteral("Cálculos financieros"));
        // The toolbar button and the AccFinancieros action are the same object, so the button
        // shows the action's text and tooltip.
        auto *boton = p.findChild<QToolButton *>(QStringLiteral("BtnFinancieros"));
        QVERIFY(boton);
        QCOMPARE(boton->defaultAction(), a);
        // The menu item is a separate action with its own text.
        auto *op = p.findChild<QAction *>(QStringLiteral("opFinancieros"));
        QVERIFY(op);
        QCOMPARE(op->text(), QStringLiteral("&Cálculos Financieros"));
        bool abierta = false;
        // Triggering the menu item opens the financial window modally. The queued check confirms
        // it and closes it so the trigger returns.
        QTimer::singleShot(0, [&abierta] {
            auto *v = qobject_cast<TFormCalculosFinancieros *>(QApplication::activeModalWidget());
            if (!v)
                return;
            abierta = true;
            v->reject();
        });
        op->trigger();
        QVERIFY(abierta);
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

private:
    // Owns the temporary program folder for the current test only, created in init and dropped in
    // cleanup.
    std::unique_ptr<CarpetaProgramaTemporal> m_carpeta;
};

// Provides main for this test object. The .moc include is needed because the Q_OBJECT class is
// declared in this .cpp.
QTEST_MAIN(PruebaCalculosFinancieros)
#include "test_TFormCalculosFinancieros.moc"
