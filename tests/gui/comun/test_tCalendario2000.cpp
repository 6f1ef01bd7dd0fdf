// Cuadrícula del mes: columnas de fin de semana según la configuración
// regional, colores, hoy rodeado, elección con el ratón y con las flechas.
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include "core/comun/Reloj.h"
#include "gui/comun/Estilo.h"
#include "gui/comun/tCalendario2000.h"

using namespace velquin;

namespace {

// Celda (columna, fila) de un día del mes mostrado.
QPoint CeldaDelDia(const tCalendario2000 &c, int dia)
{
    // Row 0 holds the weekday names (its cells have dia 0), so the scan starts at row 1 and
    // returns the first cell whose day matches.
    for (int fila = 1; fila < tCalendario2000::kFilas; ++fila)
        for (int col = 0; col < tCalendario2000::kColumnas; ++col)
            if (c.DiaEnCelda(col, fila) == dia)
                return QPoint(col, fila);
    // A day not shown in the grid gives (-1, -1); the callers here pass it on without checking it.
    return QPoint(-1, -1);
}

// Counts the strongly red pixels in a rectangle: red above 200 with green and blue below 90. Pure
// red (255, 0, 0) counts; the grey 199, 199, 199 of the name row does not.
int PuntosRojos(const QImage &img, const QRect &r)
{
    int n = 0;
    // QRect's bottom() and right() are inclusive, so the loops use <=; a 10×10 rectangle gives 100
    // pixels.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 90 && c.blue() < 90)
                ++n;
        }
    return n;
}

} // namespace

class PruebaCalendario2000 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        AplicarEstiloPrograma();
        // With the clock fixed at 18 March 2026, the "today" ring is predictable: in March 2026 it
        // falls on day 18, which is a Wednesday since the 1st is a Sunday.
        FijarAhora(QDateTime(QDate(2026, 3, 18), QTime(10, 0)));
    }
    // Hands FijarAhora a null QDateTime, pairing it with the fixed time set in initTestCase.
    void cleanupTestCase() { FijarAhora(QDateTime()); }

    void columnasDeFinDeSemana_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("primerDia");
        QTest::addColumn<int>("sabado");
        QTest::addColumn<int>("domingo");
        QTest::addColumn<int>("columnaDelUno"); // 1 de marzo de 2026, domingo
        // A week that starts on Monday runs Mon…Sun, so Saturday is column 5 and Sunday column 6;
        // Sunday the 1st sits alone at the end of the first week row. Starting on Sunday puts
        // Sunday in column 0 and Saturday in column 6.
        QTest::newRow("semana desde el lunes") << "es_ES" << 1 << 5 << 6 << 6;
        QTest::newRow("semana desde el domingo") << "en_US" << 0 << 6 << 0 << 0;
    }
    void columnasDeFinDeSemana()
    {
        QFETCH(QString, locale);
        QFETCH(int, primerDia);
        QFETCH(int, sabado);
        QFETCH(int, domingo);
        QFETCH(int, columnaDelUno);
        tCalendario2000 c;
        // Red is chosen so holiday text cannot be mistaken for the palette's normal Text colour in
        // the comparison below.
        c.ColorFontFiesta = Qt::red;
        c.AplicarLocale(QLocale(locale));
        c.FijarFecha(QDate(2026, 3, 2));
        QCOMPARE(c.PrimerDia(), primerDia);
        QCOMPARE(c.ColumnaSabado(), sabado);
        QCOMPARE(c.ColumnaDomingo(), domingo);
        QCOMPARE(CeldaDelDia(c, 1), QPoint(columnaDelUno, 1));
        // Solo las dos columnas de fin de semana llevan el color de fiesta.
        const QColor normal = c.palette().color(QPalette::Text);
        for (int fila = 1; fila < tCalendario2000::kFilas; ++fila)
            for (int col = 0; col < tCalendario2000::kColumnas; ++col) {
                const tCalendario2000::tCelda celda = c.Celda(col, fila);
                // Empty cells stand for no date, and the chosen day carries highlight styling, so
                // both are left out of the colour check.
                if (celda.dia == 0 || celda.seleccionada)
                    continue;
                const bool fiesta = col == sabado || col == domingo;
                QCOMPARE(celda.colorTexto, fiesta ? QColor(Qt::red) : normal);
                // Cross-checks against QDate, where dayOfWeek 6 and 7 are Saturday and Sunday. For
                // es_ES, 7 March (a Saturday) must be in column 5 and be red.
                QCOMPARE(QDate(2026, 3, celda.dia).dayOfWeek() >= 6, fiesta);
            }
        // La fila de nombres: gris y sin negrita.
        const tCalendario2000::tCelda nombre = c.Celda(0, 0);
        QCOMPARE(nombre.fondo, QColor(199, 199, 199));
        QVERIFY(!nombre.negrita);
        QCOMPARE(nombre.dia, 0);
    }

    void hoyRodeadoSoloEnSuMes()
    {
        tCalendario2000 c;
        // The widget is given a real size so that grab() renders cells large enough for the pixel
        // counts.
        c.resize(350, 210);
        c.FijarFecha(QDate(2026, 3, 2));
        // The lambda is re-evaluated after each navigation step and lists every cell flagged hoy
        // in the month then shown.
        auto rodeados = [&c] {
            QList<int> dias;
            for (int fila = 1; fila < tCalendario2000::kFilas; ++fila)
                for (int col = 0; col < tCalendario2000::kColumnas; ++col)
                    if (c.Celda(col, fila).hoy)
                        dias << c.Celda(col, fila).dia;
            return dias;
        };
        QCOMPARE(rodeados(), QList<int>{18});
        // En la imagen: la elipse roja está en la celda de hoy y no en la del día anterior.
        const QImage img = c.grab().toImage();
        const QPoint hoy = CeldaDelDia(c, 18);
        const QPoint ayer = CeldaDelDia(c, 17);
        // More than 20 red pixels marks the ellipse around day 18. None in day 17's cell shows the
        // ring is drawn only around today.
        QVERIFY(PuntosRojos(img, c.RectCelda(hoy.x(), hoy.y())) > 20);
        QCOMPARE(PuntosRojos(img, c.RectCelda(ayer.x(), ayer.y())), 0);

        // April hides the ring. The year back (April 2025), the year forward (April 2026) and the
        // month back return to March 2026, where it shows again. March 2027 has the same month but
        // another year, so the check also covers the year.
        c.MesSiguiente();
        QVERIFY(rodeados().isEmpty());
        c.AnioAnterior();
        c.AnioSiguiente();
        c.MesAnterior();
        QCOMPARE(rodeados(), QList<int>{18});
        c.AnioSiguiente(); // marzo de 2027
        QVERIFY(rodeados().isEmpty());
    }

    void diaElegidoResaltado()
    {
        tCalendario2000 c;
        c.FijarFecha(QDate(2026, 3, 10));
        const QPoint p = CeldaDelDia(c, 10);
        QVERIFY(c.Celda(p.x(), p.y()).seleccionada);
        QCOMPARE(c.Celda(p.x(), p.y()).fondo, c.palette().color(QPalette::Highlight));
        // Clearing the flag is seen at once through Celda with no new FijarFecha, so Celda reads
        // the flag each time it is called.
        c.fMarcarDiaSelec = false;
        QVERIFY(!c.Celda(p.x(), p.y()).seleccionada);
    }

    void eleccionConRatonYFlechas()
    {
        tCalendario2000 c;
        c.resize(350, 210);
        c.FijarFecha(QDate(2026, 3, 2));
        // The widget is shown and exposed so that mouse and key events land on its real cell
        // geometry.
        c.show();
        QVERIFY(QTest::qWaitForWindowExposed(&c));
        // The spies are attached after FijarFecha, so the initial date is not counted as a change.
        QSignalSpy cambios(&c, &tCalendario2000::CambioFecha);
        QSignalSpy dobles(&c, &tCalendario2000::DobleClicDia);

        const QPoint p = CeldaDelDia(c, 20);
        QTest::mouseClick(&c, Qt::LeftButton, {}, c.RectCelda(p.x(), p.y()).center());
        QCOMPARE(c.Fecha(), QDate(2026, 3, 20));
        QCOMPARE(cambios.count(), 1);
        // La fila de nombres y los huecos no eligen nada.
        QTest::mouseClick(&c, Qt::LeftButton, {}, c.RectCelda(2, 0).center());
        QTest::mouseClick(&c, Qt::LeftButton, {}, c.RectCelda(0, 1).center());
        QCOMPARE(c.Fecha(), QDate(2026, 3, 20));
        QTest::mouseDClick(&c, Qt::LeftButton, {}, c.RectCelda(0, 1).center());
        QCOMPARE(dobles.count(), 0);
        QTest::mouseDClick(&c, Qt::LeftButton, {}, c.RectCelda(p.x(), p.y()).center());
        QCOMPARE(dobles.count(), 1);

        // Flechas: dentro del mes, sin salir de él.
        c.setFocus();
        // Down moves 7 days (20 → 27). From 27, another Down would reach 34, beyond 31, so the
        // date stays put. Left moves back one day to 26.
        QTest::keyClick(&c, Qt::Key_Down);
        QCOMPARE(c.Fecha(), QDate(2026, 3, 27));
        QTest::keyClick(&c, Qt::Key_Down);
        QCOMPARE(c.Fecha(), QDate(2026, 3, 27));
        QTest::keyClick(&c, Qt::Key_Left);
        QCOMPARE(c.Fecha(), QDate(2026, 3, 26));
    }

    // Both moves land on a day that does not exist and are clamped to the month's last day. 31
    // January + 1 month gives 29 February 2024, a leap year. 29 February 2024 + 1 year gives 28
    // February 2025.
    void mesesSinElDia()
    {
        tCalendario2000 c;
        c.FijarFecha(QDate(2024, 1, 31));
        c.MesSiguiente();
        QCOMPARE(c.Fecha(), QDate(2024, 2, 29));
        c.FijarFecha(QDate(2024, 2, 29));
        c.AnioSiguiente();
        QCOMPARE(c.Fecha(), QDate(2025, 2, 28));
    }
};

QTEST_MAIN(PruebaCalendario2000)
#include "test_tCalendario2000.moc"
