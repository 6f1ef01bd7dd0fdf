// Selector de fechas: textos, listas de meses y años con teclado y ratón,
// flechas, fecha de hoy, doble clic, Aceptar con una lista abierta y Escape.
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "core/comun/Reloj.h"
#include "gui/comun/Estilo.h"
#include "gui/comun/tCalendario2000.h"
#include "gui/comun/tRepButton.h"
#include "gui/comun/TFmCalendario.h"

using namespace velquin;

namespace {

struct Selector {
    TFmCalendario v;
    explicit Selector(const QDate &fecha)
    {
        // The date is set before show(), and the wait for an active window lets key clicks reach
        // the focused control.
        v.FijarFecha(fecha);
        v.show();
        QVERIFY(QTest::qWaitForWindowActive(&v));
    }
    void Tecla(Qt::Key tecla)
    {
        // Keys go to whatever control has the focus, as a user's keys would, falling back to the
        // dialog itself.
        QWidget *foco = QApplication::focusWidget();
        QTest::keyClick(foco ? foco : &v, tecla);
    }
    void ClicEnLista(QListWidget *lista, int fila)
    {
        // Scrolling first puts the row inside the viewport, since a far row such as 2099, the last
        // of 200, would otherwise have a rectangle outside it and the click would miss.
        lista->scrollToItem(lista->item(fila));
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, lista->visualItemRect(lista->item(fila)).center());
    }
    QPoint CentroDelDia(int dia)
    {
        // Row 0 is skipped; as dobleClicEnUnDiaAcepta shows, a double click there does not accept.
        // If the day is not found the result is a null point.
        for (int fila = 1; fila < tCalendario2000::kFilas; ++fila)
            for (int col = 0; col < tCalendario2000::kColumnas; ++col)
                if (v.Cal2000()->DiaEnCelda(col, fila) == dia)
                    return v.Cal2000()->RectCelda(col, fila).center();
        return {};
    }
};

} // namespace

class PruebaCalendario : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        AplicarEstiloPrograma();
        // Fixing "now" at 18/03/2026 10:00 makes the today button's text and date predictable;
        // cleanupTestCase clears it with a null QDateTime.
        FijarAhora(QDateTime(QDate(2026, 3, 18), QTime(10, 0)));
    }
    void cleanupTestCase() { FijarAhora(QDateTime()); }

    void textosYListas()
    {
        Selector s(QDate(2026, 3, 9));
        QCOMPARE(s.v.windowTitle(), QStringLiteral("Seleccionar una fecha"));
        QCOMPARE(s.v.size(), QSize(382, 330));
        QCOMPARE(s.v.LblFecha()->text(), QStringLiteral("9 de Marzo de 2026"));
        QCOMPARE(s.v.BtnFechaHoy()->text(), QStringLiteral("Fecha de hoy: 18/03/2026"));
        QCOMPARE(s.v.LbMeses()->count(), 12);
        QCOMPARE(s.v.LbMeses()->item(8)->text(), QStringLiteral("Septiembre"));
        // Years 1900 to 2099 give 200 rows, with row = year - 1900.
        QCOMPARE(s.v.LbAnios()->count(), 200);
        QCOMPARE(s.v.LbAnios()->item(0)->text(), QStringLiteral("1900"));
        QCOMPARE(s.v.LbAnios()->item(199)->text(), QStringLiteral("2099"));
        QVERIFY(s.v.LbMeses()->isHidden());
        QVERIFY(s.v.LbAnios()->isHidden());
        // Las cuatro flechas se repiten cada 100 ms; los fines de semana en rojo.
        for (tRepButton *b : {s.v.BtnMesAnt(), s.v.BtnMesSig(), s.v.BtnAnoAnt(), s.v.BtnAnoSig()}) {
            QVERIFY(b->fRepeticion);
            QCOMPARE(b->RepeatPause, 100);
        }
        QCOMPARE(s.v.Cal2000()->ColorFontFiesta, QColor(Qt::red));
        // Setting the date on the calendar itself also updates the label.
        s.v.Cal2000()->FijarFecha(QDate(2024, 2, 29));
        QCOMPARE(s.v.LblFecha()->text(), QStringLiteral("29 de Febrero de 2024"));
    }

    void teclaMYFlechasSinMoverHastaSalir()
    {
        Selector s(QDate(2026, 3, 9));
        s.Tecla(Qt::Key_M);
        QVERIFY(s.v.LbMeses()->isVisible());
        QVERIFY(s.v.BtnMes()->isChecked());
        // Rows count from 0, so row 2 is March.
        QCOMPARE(s.v.LbMeses()->currentRow(), 2);
        QTRY_VERIFY(s.v.LbMeses()->hasFocus());
        // Doce meses y medio a la vista.
        const int alto = s.v.LbMeses()->viewport()->height();
        // The viewport holds at least twelve rows but fewer than thirteen.
        QVERIFY(alto >= 12 * s.v.LbMeses()->sizeHintForRow(0));
        QVERIFY(alto < 13 * s.v.LbMeses()->sizeHintForRow(0));

        s.Tecla(Qt::Key_Down);
        s.Tecla(Qt::Key_Down);
        QCOMPARE(s.v.LbMeses()->currentRow(), 4);
        // Moving through the list only marks a month; the date is unchanged until the list is
        // left.
        QCOMPARE(s.v.Fecha(), QDate(2026, 3, 9));
        // Salir de la lista aplica el mes marcado.
        s.Tecla(Qt::Key_Tab);
        // Tab applies the marked row 4, May, giving 09/05/2026; QTRY waits for the focus change to
        // be processed.
        QTRY_COMPARE(s.v.Fecha(), QDate(2026, 5, 9));
        QVERIFY(s.v.LbMeses()->isHidden());
        QVERIFY(!s.v.BtnMes()->isChecked());
        QTRY_VERIFY(s.v.Cal2000()->hasFocus());
        QVERIFY(s.v.isVisible());
    }

    void introEnLaListaEligeSinCerrar()
    {
        Selector s(QDate(2026, 3, 9));
        s.Tecla(Qt::Key_M);
        QTRY_VERIFY(s.v.LbMeses()->hasFocus());
        s.Tecla(Qt::Key_Down);
        s.Tecla(Qt::Key_Return);
        // Return applies April and closes the list, but, unlike a double click on a day, it does
        // not close the dialog.
        QCOMPARE(s.v.Fecha(), QDate(2026, 4, 9));
        QVERIFY(s.v.LbMeses()->isHidden());
        QVERIFY(s.v.isVisible());
    }

    void clicEnLaListaDeAnios()
    {
        Selector s(QDate(2026, 3, 9));
        s.Tecla(Qt::Key_O);
        QVERIFY(s.v.LbAnios()->isVisible());
        QVERIFY(s.v.BtnAnio()->isChecked());
        // Row 126 is 2026.
        QCOMPARE(s.v.LbAnios()->currentRow(), 2026 - 1900);
        s.ClicEnLista(s.v.LbAnios(), 2099 - 1900);
        QCOMPARE(s.v.Fecha(), QDate(2099, 3, 9));
        QVERIFY(s.v.LbAnios()->isHidden());
        QVERIFY(!s.v.BtnAnio()->isChecked());

        // Un día que el mes o el año elegidos no tienen pasa al último del mes.
        s.v.FijarFecha(QDate(2024, 2, 29));
        s.v.BtnAnio()->click();
        s.ClicEnLista(s.v.LbAnios(), 2025 - 1900);
        // 29/02/2024 moved to 2025, which has no 29 February, becomes 28/02/2025; likewise
        // 31/01/2026 moved to February (row 1) becomes 28/02/2026.
        QCOMPARE(s.v.Fecha(), QDate(2025, 2, 28));
        s.v.FijarFecha(QDate(2026, 1, 31));
        s.v.BtnMes()->click();
        QVERIFY(s.v.LbMeses()->isVisible());
        s.ClicEnLista(s.v.LbMeses(), 1);
        QCOMPARE(s.v.Fecha(), QDate(2026, 2, 28));
    }

    void abrirUnaListaCierraLaOtra()
    {
        Selector s(QDate(2026, 3, 9));
        s.v.BtnMes()->click();
        // Opening the year list closes the month list and unchecks its button.
        s.v.BtnAnio()->click();
        QVERIFY(s.v.LbMeses()->isHidden());
        QVERIFY(!s.v.BtnMes()->isChecked());
        QVERIFY(s.v.LbAnios()->isVisible());
        // Con la lista de años abierta, la "O" va a la lista.
        QTRY_VERIFY(s.v.LbAnios()->hasFocus());
        // While the year list has the focus, O goes to the list instead of toggling it, so the
        // list stays open.
        s.Tecla(Qt::Key_O);
        QVERIFY(s.v.LbAnios()->isVisible());
    }

    void flechasYHoyCierranLasListas()
    {
        Selector s(QDate(2026, 3, 9));
        s.v.BtnMes()->click();
        // An arrow closes the open list as well as moving the date one month forward.
        QTest::mouseClick(s.v.BtnMesSig(), Qt::LeftButton);
        QVERIFY(s.v.LbMeses()->isHidden());
        QVERIFY(!s.v.BtnMes()->isChecked());
        QCOMPARE(s.v.Fecha(), QDate(2026, 4, 9));
        QTest::mouseClick(s.v.BtnAnoAnt(), Qt::LeftButton);
        QCOMPARE(s.v.Fecha(), QDate(2025, 4, 9));
        QTest::mouseClick(s.v.BtnMesAnt(), Qt::LeftButton);
        QCOMPARE(s.v.Fecha(), QDate(2025, 3, 9));
        QTest::mouseClick(s.v.BtnAnoSig(), Qt::LeftButton);
        QCOMPARE(s.v.Fecha(), QDate(2026, 3, 9));
        s.v.BtnAnio()->click();
        // The today button closes the year list and jumps to the fixed date 18/03/2026.
        QTest::mouseClick(s.v.BtnFechaHoy(), Qt::LeftButton);
        QVERIFY(s.v.LbAnios()->isHidden());
        QCOMPARE(s.v.Fecha(), QDate(2026, 3, 18));
    }

    void dobleClicEnUnDiaAcepta()
    {
        Selector s(QDate(2026, 3, 9));
        // A double click on row 0 does not accept.
        QTest::mouseDClick(s.v.Cal2000(), Qt::LeftButton, {}, s.v.Cal2000()->RectCelda(3, 0).center());
        QVERIFY(s.v.isVisible());
        QTest::mouseDClick(s.v.Cal2000(), Qt::LeftButton, {}, s.CentroDelDia(20));
        QVERIFY(!s.v.isVisible());
        QCOMPARE(s.v.result(), int(QDialog::Accepted));
        QCOMPARE(s.v.Fecha(), QDate(2026, 3, 20));
    }

    void aceptarConUnaListaAbiertaLaAplica()
    {
        Selector s(QDate(2026, 3, 9));
        s.Tecla(Qt::Key_M);
        QTRY_VERIFY(s.v.LbMeses()->hasFocus());
        // Up marks February; Aceptar applies that mark before accepting.
        s.Tecla(Qt::Key_Up);
        QTest::mouseClick(s.v.BtnAceptar(), Qt::LeftButton);
        QCOMPARE(s.v.result(), int(QDialog::Accepted));
        QCOMPARE(s.v.Fecha(), QDate(2026, 2, 9));
    }

    void escapeCancela()
    {
        Selector s(QDate(2026, 3, 9));
        s.Tecla(Qt::Key_Escape);
        QVERIFY(!s.v.isVisible());
        QCOMPARE(s.v.result(), int(QDialog::Rejected));
    }
};

QTEST_MAIN(PruebaCalendario)
#include "test_TFmCalendario.moc"
