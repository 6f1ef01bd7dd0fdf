// Tabla de desarrollo: cabeceras y colores por tipo de tabla, títulos,
// navegación (también sin filas), geometría recordada en las opciones y la
// impresión de la tabla en la vista previa.
#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QTest>
#include <QToolBar>

#include "core/opciones/Opciones.h"
#include "core/comun/Reloj.h"
#include "core/comun/TextosFijos.h"
#include "core/informes/DocumentoInforme.h"
#include "gui/principal/Arranque.h"
#include "gui/catalogos/ApoyoCatalogos.h"
#include "gui/finanzas/TFormDesarrolloCalculos.h"
#include "gui/informes/TFormQRepPreview.h"
#include "support/Respondedor.h"

using namespace velquin;
using velquin::pruebas::CarpetaProgramaTemporal;

namespace {

// Builds a loan table of 12000 spread over the given number of instalments, starting 2026-01-31;
// 12 instalments gives a cuota of 1000. The tests pass 0 to get a table with no data rows.
tTablaDesarrollo TablaDePrestamo(int cuotas)
{
    tValoresPrestamo p;
    p.capital = 12000;
    p.cuotas = cuotas;
    // With zero instalments the cuota is set to 0 instead of dividing 12000 by zero.
    p.cuota = cuotas > 0 ? 12000.0 / cuotas : 0;
    return tTablaDesarrollo::DePrestamo(FilasPrestamo(p, QDate(2026, 1, 31)));
}

// Textos de todas las páginas del informe.
QStringList Textos(const tDocumentoInforme &doc)
{
    // Collects only the text elements of every page in order, so checks can use contains() without
    // knowing the page or position of a value.
    QStringList r;
    for (int i = 0; i < doc.NumPaginas(); ++i)
        for (const tElementoPagina &e : doc.Pagina(i).Elementos())
            if (e.tipo == tElementoPagina::Texto)
                r << e.texto;
    return r;
}

// Reads the cell's BackgroundRole and converts it to QColor. If the model sets no colour, the
// result is an invalid QColor, which will not compare equal to any expected colour.
QColor Fondo(const TFormDesarrolloCalculos &v, int fila, int col)
{
    return v.GridDesarrollo()->model()->index(fila, col).data(Qt::BackgroundRole).value<QColor>();
}

QColor Texto(const TFormDesarrolloCalculos &v, int fila, int col)
{
    // Same as Fondo, but reads ForegroundRole, which holds the text colour of the cell.
    return v.GridDesarrollo()->model()->index(fila, col).data(Qt::ForegroundRole).value<QColor>();
}

} // namespace

class PruebaDesarrolloCalculos : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Fixes the program clock at 2026-03-18 10:00 so that anything derived from the current
        // date stays the same on every run.
        PrepararAplicacion();
        FijarAhora(QDateTime(QDate(2026, 3, 18), QTime(10, 0)));
    }
    // An invalid QDateTime is passed to release the fixed clock once all tests have run.
    void cleanupTestCase() { FijarAhora(QDateTime()); }
    void init()
    {
        // Each test gets a new temporary program folder and default options for a 1024x768 screen.
        // This keeps window geometry saved by one test from reaching the next.
        m_carpeta = std::make_unique<CarpetaProgramaTemporal>();
        Opciones().PorDefecto(QSize(1024, 768));
    }
    void cleanup() { m_carpeta.reset(); }

    void columnasYColores()
    {
        // Each case lists one expected colour per column. The length of each list is therefore
        // also the expected column count: 9 for loans and 6 for investment and depreciation.
        const QColor claro(224, 224, 224), oscuro(211, 211, 211), granate(128, 0, 0), marino(0, 0, 128);
        const QColor negro(Qt::black), rojo(Qt::red);
        const struct {
            int tipo;
            QList<QColor> fondos, textos;
        } casos[] = {
            {TablaPrestamo,
             {claro, oscuro, claro, claro, claro, oscuro, oscuro, claro, claro},
             {negro, granate, marino, marino, marino, negro, negro, rojo, rojo}},
            {TablaInversion, {claro, oscuro, claro, claro, oscuro, oscuro}, {negro, granate, marino, marino, rojo, rojo}},
            {TablaDepreciacion,
             {claro, oscuro, claro, claro, oscuro, oscuro},
             {negro, granate, marino, marino, rojo, rojo}},
        };
        for (const auto &c : casos) {
            TFormDesarrolloCalculos v;
            tValoresInversion inv;
            inv.cuotas = 3;
            inv.cuota = 100;
            tValoresDepreciacion dep;
            dep.valorInicial = 1000;
            dep.aniosUtil = 4;
            dep.aniosCalculo = 2;
            // The table and the calculation code given to FijarTabla are both chosen from c.tipo,
            // so each case pairs a table with a calculation of the same kind.
            const tTablaDesarrollo tabla =
                c.tipo == TablaPrestamo    ? TablaDePrestamo(12)
                : c.tipo == TablaInversion ? tTablaDesarrollo::DeInversion(FilasInversion(inv, QDate(2026, 1, 1)))
                                           : tTablaDesarrollo::DeDepreciacion(
                                                 FilasDepreciacion(dep, CalcDepAcelerada, QDate(2026, 1, 1)));
            v.FijarTabla(c.tipo == TablaPrestamo ? CalcPresCuota : (c.tipo == TablaInversion ? CalcInvCuota : CalcDepAcelerada),
                         tabla, {{QStringLiteral("Cuota"), QStringLiteral("1.000,00")}});
            QCOMPARE(v.GridDesarrollo()->model()->columnCount(), int(c.fondos.size()));
            for (int col = 0; col < c.fondos.size(); ++col) {
                QCOMPARE(Fondo(v, 0, col), c.fondos[col]);
                QCOMPARE(Texto(v, 0, col), c.textos[col]);
                // The header labels of the grid must match the table's own Cabeceras() position by
                // position.
                QCOMPARE(v.GridDesarrollo()->model()->headerData(col, Qt::Horizontal).toString(),
                         tabla.Cabeceras().at(col));
            }
            // Las columnas de importes de inversión y depreciación, 50 puntos más anchas.
            if (c.tipo != TablaPrestamo)
                QVERIFY(v.GridDesarrollo()->columnWidth(3) >= 50 + v.fontMetrics().horizontalAdvance(QStringLiteral("00.000.000,00")));
            // With a single summary pair, the second data label stays hidden.
            QVERIFY(v.findChild<QLabel *>(QStringLiteral("PnlDato2"))->isHidden());
            v.show();
            // The help context is read after show() and depends only on the table type. For
            // example, a type value of 1 would give 6240 + 20 = 6260.
            QCOMPARE(v.property("contextoAyuda").toInt(), 6240 + 20 * c.tipo);
        }
        TFormDesarrolloCalculos v;
        // An empty depreciation table with no summary pairs still gets its caption from the
        // calculation code, and the window title stays the program title.
        v.FijarTabla(CalcDepAcelerada, tTablaDesarrollo(TablaDepreciacion), {});
        QCOMPARE(v.PnlInfoDesarrollo()->text(), QStringLiteral(" Depreciación acelerada, tabla de desarrollo"));
        QCOMPARE(v.windowTitle(), TituloPrograma());
    }

    void navegacion()
    {
        TFormDesarrolloCalculos v;
        // A 36-instalment loan gives data rows 0 to 35, which the navigation checks below rely on.
        v.FijarTabla(CalcPresCuota, TablaDePrestamo(36), {});
        v.show();
        QVERIFY(QTest::qWaitForWindowActive(&v));
        QCOMPARE(v.FilaActual(), 0);
        QStringList barra;
        for (QAction *a : v.findChild<QToolBar *>()->actions())
            barra << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(barra.join(QLatin1Char(' ')), QStringLiteral("Pri Ant Sig Ult - Imp - Sal"));
        v.Accion(QStringLiteral("AccRegUltimo"))->trigger();
        QCOMPARE(v.FilaActual(), 35);
        v.Accion(QStringLiteral("AccRegSiguiente"))->trigger();
        // "Next" on the last row leaves the row unchanged; it does not wrap around to the first
        // row.
        QCOMPARE(v.FilaActual(), 35);
        v.Accion(QStringLiteral("AccRegAnterior"))->trigger();
        QCOMPARE(v.FilaActual(), 34);
        v.Accion(QStringLiteral("AccRegPrimero"))->trigger();
        // "First" followed by "Previous" stays on row 0, because "Previous" on the first row does
        // nothing.
        v.Accion(QStringLiteral("AccRegAnterior"))->trigger();
        QCOMPARE(v.FilaActual(), 0);
        // After navigating, exactly one row is selected.
        QCOMPARE(v.GridDesarrollo()->selectionModel()->selectedRows().size(), 1);
        // Esc cierra.
        QTest::keyClick(v.GridDesarrollo(), Qt::Key_Escape);
        QVERIFY(!v.isVisible());

        // Sin filas, "Pri" y "Ult" no hacen nada.
        TFormDesarrolloCalculos vacia;
        vacia.FijarTabla(CalcPresCuota, TablaDePrestamo(0), {});
        vacia.show();
        // The grid reports one row even though the table has no data. "First" and "Last" must
        // still leave the current row at -1.
        QCOMPARE(vacia.FilasRejilla(), 1);
        vacia.Accion(QStringLiteral("AccRegUltimo"))->trigger();
        vacia.Accion(QStringLiteral("AccRegPrimero"))->trigger();
        QCOMPARE(vacia.FilaActual(), -1);
    }

    void imprimir()
    {
        // The form is a temporary object that is used only to read the shortcut of its print
        // action.
        QCOMPARE(QKeySequence(Qt::CTRL | Qt::Key_P),
                 TFormDesarrolloCalculos().Accion(QStringLiteral("AccImprimir"))->shortcut());
        // Sin filas: el aviso y ninguna vista previa.
        {
            // The responder answers the warning box. ConVentanaModal returns whether a preview
            // window appeared at all.
            pruebas::Respondedor resp;
            resp.Responder();
            TFormDesarrolloCalculos vacia;
            vacia.FijarTabla(CalcPresCuota, TablaDePrestamo(0), {});
            const bool abierta = pruebas::ConVentanaModal<TFormQRepPreview>(
                [&] { vacia.Accion(QStringLiteral("AccImprimir"))->trigger(); }, [](TFormQRepPreview *) {});
            QVERIFY(!abierta);
            QCOMPARE(resp.Avisos().size(), 1);
            QCOMPARE(resp.Ultimo().titulo, QStringLiteral("Cálculos financieros"));
            QCOMPARE(resp.Ultimo().texto, QStringLiteral("No hay registros de datos disponibles."));
            QCOMPARE(resp.Ultimo().tipo, int(AvisoError));
        }
        // Cada tabla sale con su título, los datos del resumen y las filas de la rejilla.
        tValoresDepreciacion dep;
        dep.valorInicial = 1000;
        dep.aniosUtil = 4;
        // The calculation runs for 6 years, which is longer than the 4-year useful life; the
        // printed summary must still show both figures.
        dep.aniosCalculo = 6;
        const struct {
            int calculo;
            tTablaDesarrollo tabla;
            QStringList resumen;
        } casos[] = {
            {CalcPresCuota, TablaDePrestamo(12), {"Cuota:", "1.000,00", "Nª Cuotas:", "12", "Capital:"}},
            {CalcDepLineal,
             tTablaDesarrollo::DeDepreciacion(FilasDepreciacion(dep, CalcDepLineal, QDate(2026, 1, 1))),
             {"Valor Inicial:", "1.000,00", "Años vida útil:", "4", "Años cálculo:", "6"}},
        };
        for (const auto &c : casos) {
            TFormDesarrolloCalculos v;
            // The summary pairs passed here are the source of the labels and values that the
            // preview must contain.
            v.FijarTabla(c.calculo, c.tabla, c.calculo == CalcPresCuota ? QList<QPair<QString, QString>>{
                {"Cuota", "1.000,00"}, {"Interés", "0 %"}, {"Nº Cuotas", "12"}, {"Capital", "12.000,00"}}
                : QList<QPair<QString, QString>>{{"Valor inicial", "1.000,00"}, {"Valor final", "0,00"},
                                                 {"Años vida útil", "4"}, {"Años cálculo", "6"}});
            v.show();
            QVERIFY(QTest::qWaitForWindowActive(&v));
            QStringList textos;
            const bool abierta = pruebas::ConVentanaModal<TFormQRepPreview>(
                [&] { QTest::keyClick(&v, Qt::Key_P, Qt::ControlModifier); },
                [&](TFormQRepPreview *p) {
                    // Waits up to 30 seconds for the report to finish generating. Reading the
                    // document earlier could miss pages that are not yet built.
                    QTRY_VERIFY_WITH_TIMEOUT(!p->Generando(), 30000);
                    textos = Textos(*p->Documento());
                    QCOMPARE(p->TituloInforme(), TituloPrograma());
                    p->close();
                });
            QVERIFY(abierta);
            // The caption panel text is trimmed before the search because it starts with a space,
            // as in " Depreciación acelerada, tabla de desarrollo".
            QVERIFY(textos.contains(v.PnlInfoDesarrollo()->text().trimmed()));
            for (const QString &t : c.resumen)
                QVERIFY2(textos.contains(t), qPrintable(t));
            // La última fila de la rejilla, celda a celda.
            const int ultima = c.tabla.Filas() - 1;
            for (int col = 0; col < c.tabla.Columnas(); ++col)
                QVERIFY(textos.contains(c.tabla.Texto(ultima, col)));
        }
    }

    void geometriaRecordada()
    {
        // After PorDefecto, windows are remembered; the rest of the test depends on this.
        QVERIFY(Opciones().RecordarVentanas());
        QRect guardada;
        {
            TFormDesarrolloCalculos v;
            v.FijarTabla(CalcPresCuota, TablaDePrestamo(12), {});
            v.show();
            QVERIFY(QTest::qWaitForWindowExposed(&v));
            v.setGeometry(60, 70, 640, 380);
            guardada = v.geometry();
            // Closing the form with reject() is what writes its geometry into BloqueCuadroCalculo.
            v.reject();
        }
        const tBloqueVentana bloque = Opciones().BloqueCuadroCalculo();
        QVERIFY(bloque.Guardado());
        QCOMPARE(int(bloque.Ancho()), guardada.width());
        // A normal window is stored with state 0. A maximized window is stored with state 2 and
        // keeps the earlier width.
        QCOMPARE(int(bloque.Estado()), 0);
        {
            TFormDesarrolloCalculos v;
            v.FijarTabla(CalcPresCuota, TablaDePrestamo(12), {});
            // FijarTabla applies the saved geometry before the form is shown.
            QCOMPARE(v.geometry(), guardada);
            // Maximizada: se guarda el estado y no el tamaño.
            v.showMaximized();
            QVERIFY(QTest::qWaitForWindowExposed(&v));
            v.reject();
        }
        QCOMPARE(int(Opciones().BloqueCuadroCalculo().Estado()), 2);
        QCOMPARE(int(Opciones().BloqueCuadroCalculo().Ancho()), guardada.width());
        {
            TFormDesarrolloCalculos v;
            // Without FijarTabla, show() still restores the saved maximized state.
            v.show();
            QVERIFY(QTest::qWaitForWindowExposed(&v));
            QVERIFY(v.isMaximized());
            v.reject();
        }
        // Sin recordar las ventanas, se centra con su tamaño.
        Opciones().FijarRecordarVentanas(false);
        TFormDesarrolloCalculos v;
        v.FijarTabla(CalcPresCuota, TablaDePrestamo(12), {});
        // With remembering turned off, the saved rectangle is ignored, but the width still
        // respects the form's minimum.
        QVERIFY(v.geometry() != guardada);
        QVERIFY(v.width() >= v.minimumWidth());
    }

private:
    // The temporary folder for each test; it is created in init() and dropped in cleanup().
    std::unique_ptr<CarpetaProgramaTemporal> m_carpeta;
};

QTEST_MAIN(PruebaDesarrolloCalculos)
#include "test_TFormDesarrolloCalculos.moc"
