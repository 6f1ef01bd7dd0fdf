// Vista previa: título mientras se prepara, páginas que llegan con la ventana
// ya abierta, movimiento entre páginas, caja de página, zoom, teclas, arrastre
// con el ratón, imprimir sin impresora (PDF), guardar y cargar informes.
#include <functional>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "core/comun/Reloj.h"
#include "core/comun/TextosFijos.h"
#include "core/informes/DocumentoInforme.h"
#include "core/informes/MotorInforme.h"
#include "gui/principal/Arranque.h"
#include "gui/informes/TFormQRepPreview.h"
#include "support/Respondedor.h"

using namespace velquin;
using velquin::pruebas::Respondedor;

namespace {

// Filas numeradas de 10 mm; un grupo cada 30. Llama a `enFila` al dibujar cada detalle.
class InformeNumerado : public tDefinicionInforme {
public:
    // m_i starts at -1 and Siguiente pre-increments it, so the rows run from 0 to filas - 1 and
    // Siguiente returns false once all have been produced.
    explicit InformeNumerado(int filas, const QString &titulo = QStringLiteral("Informe de prueba"))
        : m_filas(filas), m_titulo(titulo)
    {
    }
    bool Siguiente() override { return ++m_i < m_filas; }
    bool ConGrupos() const override { return true; }
    // Groups change every 30 rows: rows 0–29 form group 0, rows 30–59 form group 1, and so on.
    QVariant ClaveGrupo() override { return m_i / 30; }
    void CabeceraPagina(tLienzoBanda &l, int pagina) override
    {
        l.Texto(0, 0, 80, QStringLiteral("Cabecera %1").arg(pagina), EstiloCabeceraNegrita);
        // The page header is fixed at 8 mm, whatever its text needs.
        l.FijarAlto(8);
    }
    void CabeceraGrupo(tLienzoBanda &l) override
    {
        l.Texto(0, 0, 80, QStringLiteral("Grupo %1").arg(m_i / 30), EstiloNegrita);
    }
    void Detalle(tLienzoBanda &l) override
    {
        // enFila is an optional hook that lets a test act in the middle of generation, from inside
        // the detail band.
        if (enFila)
            enFila(m_i);
        l.Texto(0, 0, 60, QStringLiteral("Fila %1").arg(m_i), EstiloNormal, AlIzquierda, 0);
        // The CSV export in guardarYCargar expects these two texts, in this order, as one line:
        // "Fila 0;0,00 €".
        l.Texto(120, 0, 60, QStringLiteral("%1,00 €").arg(m_i), EstiloNormal, AlDerecha, 1);
        // Each detail row takes 10 mm, so the page count grows with the row count.
        l.FijarAlto(10);
    }
    void PiePagina(tLienzoBanda &l, int pagina) override
    {
        l.Texto(0, 0, 180, QStringLiteral("Página: %1").arg(pagina), EstiloCabecera, AlDerecha);
    }
    QString TituloDocumento() const override { return m_titulo; }
    QStringList ColumnasCsv() const override { return {QStringLiteral("Fila"), QStringLiteral("Importe")}; }

    std::function<void(int)> enFila;

private:
    int m_filas;
    int m_i = -1;
    QString m_titulo;
};

QString Base(const QString &titulo)
{
    // The window title is one space, the report title, then 15 spaces; any status text follows
    // straight after.
    return QLatin1Char(' ') + titulo + QString(15, QLatin1Char(' '));
}

struct Vista {
    TFormQRepPreview v;
    template <typename T = QToolButton>
    T *Control(const char *nombre)
    {
        // T defaults to QToolButton; a wrong name or a wrong type gives a null pointer.
        return v.findChild<T *>(QLatin1String(nombre));
    }
    QLineEdit *Pagina() { return Control<QLineEdit>("sePage"); }
    QPushButton *Cerrar() { return Control<QPushButton>("BtnCerrar"); }
    QString Etiqueta() { return Control<QLabel>("PanelNumPag")->text(); }
    void Abrir(tDefinicionInforme &def, bool esperar = true)
    {
        v.Iniciar(def, true, true);
        // With esperar false the test returns at once and can look at the window while pages are
        // still coming in.
        if (esperar)
            QTRY_VERIFY_WITH_TIMEOUT(!v.Generando(), 60000);
    }
    void Tecla(int tecla, Qt::KeyboardModifiers mod = Qt::NoModifier)
    {
        // Keys are sent to the Cerrar button, where the tests show that focus rests once
        // generation ends.
        QTest::keyClick(Cerrar(), Qt::Key(tecla), mod);
    }
};

} // namespace

class PruebaVistaPrevia : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        PrepararAplicacion();
        // A fixed clock keeps any date in the reports stable; cleanupTestCase resets it with an
        // empty QDateTime.
        FijarAhora(QDateTime(QDate(2025, 3, 10), QTime(9, 0)));
    }
    void cleanupTestCase() { FijarAhora(QDateTime()); }

    // Mientras se prepara: título, botones apagados y la ventana no se cierra;
    // las páginas llegan con la primera ya a la vista.
    void preparacion()
    {
        Respondedor r;
        Vista w;
        // 2000 rows give more than 50 pages, so generation is still under way when row 200 is
        // drawn.
        InformeNumerado def(2000);
        QStringList titulos;
        bool visibleTrasCerrar = true;
        bool cerrarActivo = false, imprimirActivo = true;
        int paginaVista = 0;
        def.enFila = [&](int fila) {
            // At row 200 the hook records the title, button states and page shown, then tries to
            // close the window both with close() and with Escape; the window must stay visible.
            if (fila == 200) {
                titulos << w.v.windowTitle();
                cerrarActivo = w.Cerrar()->isEnabled();
                imprimirActivo = w.Control("BtnPrint")->isEnabled() || w.Control("BtnSave")->isEnabled();
                paginaVista = w.v.PaginaActual();
                w.v.close();
                QTest::keyClick(w.Cerrar(), Qt::Key_Escape);
                visibleTrasCerrar = w.v.isVisible();
            }
        };
        // Abrir does not wait here, so the checks below see the window in its "generating" state.
        w.Abrir(def, false);
        QCOMPARE(w.v.windowTitle(), Base(QStringLiteral("Informe de prueba")) +
                                        QStringLiteral("(generando el informe; por favor, espere...)"));
        QVERIFY(!w.Cerrar()->isEnabled());
        QVERIFY(!w.Pagina()->isEnabled());
        QVERIFY(w.Control("ZoomToWidth")->isChecked());
        QVERIFY(!w.Control<QLabel>("PanelNumPag")->isVisible());
        w.v.close();
        // A close request during generation is ignored.
        QVERIFY(w.v.isVisible());

        QTRY_VERIFY_WITH_TIMEOUT(!w.v.Generando(), 60000);
        // The hook must have fired exactly once, at row 200.
        QCOMPARE(titulos.size(), 1);
        QVERIFY2(titulos[0].startsWith(Base(QStringLiteral("Informe de prueba")) + QStringLiteral("(procesando la página ")),
                 qPrintable(titulos[0]));
        QVERIFY(cerrarActivo);
        QVERIFY(!imprimirActivo);
        // Page 1 was already on screen while later pages were still being built.
        QCOMPARE(paginaVista, 1);
        QVERIFY(visibleTrasCerrar);

        // Acabado: título sin estado, etiqueta de página, botones y foco en Cerrar.
        const int paginas = w.v.NumPaginas();
        QVERIFY(paginas > 50);
        QCOMPARE(w.v.windowTitle(), Base(QStringLiteral("Informe de prueba")));
        QCOMPARE(w.Etiqueta(), QStringLiteral(" Página 1 de %1").arg(paginas));
        QVERIFY(w.Control<QLabel>("PanelNumPag")->isVisible());
        for (const char *b : {"BtnPrint", "BtnPrintSetup", "BtnSave", "BtnLoad"})
            QVERIFY2(w.Control(b)->isEnabled(), b);
        QCOMPARE(w.Pagina()->text(), QStringLiteral("1"));
        // Once generation ends, focus goes to Cerrar, which is where Tecla sends its keys.
        QCOMPARE(QApplication::focusWidget(), w.Cerrar());
        w.v.close();
        QVERIFY(!w.v.isVisible());
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    void paginasYCajaDePagina()
    {
        Vista w;
        // 400 rows of 10 mm give at least 12 pages and fewer than 99, so "12" is a valid page
        // below and "99" is not.
        InformeNumerado def(400);
        w.Abrir(def);
        const int n = w.v.NumPaginas();
        QVERIFY(n >= 12 && n < 99);
        w.Control("sbNextPage")->click();
        w.Control("sbNextPage")->click();
        QCOMPARE(w.v.PaginaActual(), 3);
        QCOMPARE(w.Pagina()->text(), QStringLiteral("3"));
        QCOMPARE(w.Etiqueta(), QStringLiteral(" Página 3 de %1").arg(n));
        w.Control("sbLastPage")->click();
        QCOMPARE(w.v.PaginaActual(), n);
        // Next on the last page and Previous on the first page both leave the page unchanged.
        w.Control("sbNextPage")->click();
        QCOMPARE(w.v.PaginaActual(), n);
        w.Control("sbPreviousPage")->click();
        QCOMPARE(w.v.PaginaActual(), n - 1);
        w.Control("sbFirstPage")->click();
        QCOMPARE(w.v.PaginaActual(), 1);
        w.Control("sbPreviousPage")->click();
        QCOMPARE(w.v.PaginaActual(), 1);
        QCOMPARE(QApplication::focusWidget(), w.Cerrar());

        // Cada cifra escrita lleva a su página; 0 o una página que no existe vuelven a la
        // que se estaba viendo ("99": la 9 y después otra vez la 9).
        const struct {
            QString texto;
            int pagina;
            QString queda;
        } casos[] = {
            {QStringLiteral("5"), 5, QStringLiteral("5")},
            {QStringLiteral("0"), 5, QStringLiteral("5")},
            {QStringLiteral("12"), 12, QStringLiteral("12")},
            {QStringLiteral("99"), 9, QStringLiteral("9")},
            {QStringLiteral("abc"), 9, QString()},
        };
        // Each keystroke is applied at once: "12" goes to page 1 and then to 12; "abc" leaves page
        // 9 and an empty field, which is restored when focus leaves.
        for (const auto &c : casos) {
            w.Pagina()->setFocus();
            w.Pagina()->selectAll();
            // selectAll followed by Delete empties the field before each case is typed.
            QTest::keyClick(w.Pagina(), Qt::Key_Delete);
            QTest::keyClicks(w.Pagina(), c.texto);
            QCOMPARE(w.v.PaginaActual(), c.pagina);
            QCOMPARE(w.Pagina()->text(), c.queda);
        }
        // Vacía al salir: vuelve a poner la página actual.
        w.Cerrar()->setFocus();
        QCOMPARE(w.Pagina()->text(), QStringLiteral("9"));
        QCOMPARE(w.v.PaginaActual(), 9);
        w.v.close();
    }

    void informeDeUnaPagina()
    {
        Vista w;
        // An empty title becomes "Informe sin título"; with the extra space in the literal the
        // window title starts with two spaces. Three rows fit on one page.
        InformeNumerado def(3, QString());
        w.Abrir(def);
        QCOMPARE(w.v.NumPaginas(), 1);
        QCOMPARE(w.v.windowTitle(), Base(QStringLiteral(" Informe sin título")));
        // On a single page every navigation button leaves both the page and the field at 1.
        for (const char *b : {"sbNextPage", "sbPreviousPage", "sbLastPage", "sbFirstPage"}) {
            w.Control(b)->click();
            QCOMPARE(w.v.PaginaActual(), 1);
            QCOMPARE(w.Pagina()->text(), QStringLiteral("1"));
        }
        QCOMPARE(w.Etiqueta(), QStringLiteral(" Página 1 de 1"));
        w.v.close();
    }

    void zoom()
    {
        Vista w;
        InformeNumerado def(100);
        w.Abrir(def);
        QVERIFY(w.Control("ZoomToWidth")->isChecked());
        // The fit-to-width zoom depends on the window width, so it is saved and compared when that
        // mode is chosen again.
        const int ancho = w.v.Zoom();
        QVERIFY(ancho > 20);
        w.Control("ZoomTo100")->click();
        QCOMPARE(w.v.Zoom(), 100);
        QVERIFY(w.Control("ZoomTo100")->isChecked());
        QVERIFY(!w.Control("ZoomToWidth")->isChecked());
        QList<int> vistos;
        for (int i = 0; i < 11; ++i) {
            w.Control("BtnZoomIn")->click();
            vistos << w.v.Zoom();
        }
        // Zoom In adds 20 per click from 100 and stops at 300, so the eleventh click repeats 300.
        QCOMPARE(vistos, (QList<int>{120, 140, 160, 180, 200, 220, 240, 260, 280, 300, 300}));
        // Any manual zoom unchecks all three mode buttons.
        for (const char *b : {"ZoomToWidth", "ZoomTo100", "ZoomToFit"})
            QVERIFY2(!w.Control(b)->isChecked(), b);
        for (int i = 0; i < 20; ++i)
            w.Control("BtnZoomOut")->click();
        // Twenty Zoom Out clicks from 300 must end at the lower limit of 50.
        QCOMPARE(w.v.Zoom(), 50);
        w.Control("ZoomToFit")->click();
        QVERIFY(w.Control("ZoomToFit")->isChecked());
        const QRect hoja = w.v.QRPreview()->widget()->geometry();
        // In whole-page mode the page's height must fit inside the viewport.
        QVERIFY(hoja.height() <= w.v.QRPreview()->viewport()->height());
        w.Control("ZoomToWidth")->click();
        QCOMPARE(w.v.Zoom(), ancho);

        // El zoom conserva la posición relativa de la barra vertical.
        w.Control("ZoomTo100")->click();
        QScrollBar *v = w.v.QRPreview()->verticalScrollBar();
        // With the bar at half its range, zooming in should keep it at about half of the new
        // range, within 2 steps.
        v->setValue(v->maximum() / 2);
        w.Control("BtnZoomIn")->click();
        QVERIFY(qAbs(v->value() - v->maximum() / 2) <= 2);

        // El menú de la página marca el modo y lo aplica.
        QMenu *menu = w.v.PpMenu();
        // The popup menu holds its own action for the whole-page mode, and triggering it also
        // checks the toolbar button.
        QAction *hojaEntera = menu->findChild<QAction *>(QStringLiteral("opZoomToFit"));
        QVERIFY(hojaEntera);
        QCOMPARE(hojaEntera->text(), QStringLiteral("Ver hoja entera en pantalla"));
        hojaEntera->trigger();
        QVERIFY(w.Control("ZoomToFit")->isChecked());
        w.v.close();
    }

    void teclasYRaton()
    {
        Vista w;
        InformeNumerado def(200);
        w.Abrir(def);
        const int n = w.v.NumPaginas();
        const struct {
            int tecla;
            Qt::KeyboardModifiers mod;
            int pagina;
        } paginas[] = {
            {Qt::Key_PageDown, Qt::NoModifier, 2}, {Qt::Key_PageDown, Qt::NoModifier, 3},
            {Qt::Key_PageUp, Qt::NoModifier, 2},   {Qt::Key_End, Qt::NoModifier, n},
            {Qt::Key_Home, Qt::NoModifier, 1},     {Qt::Key_PageUp, Qt::NoModifier, 1},
        };
        for (const auto &t : paginas) {
            w.Tecla(t.tecla, t.mod);
            QCOMPARE(w.v.PaginaActual(), t.pagina);
        }
        w.Control("ZoomTo100")->click();
        // The keypad + and - keys use the same steps of 20: 100 → 120, then two minus → 80, then
        // two plus bring it back to 120.
        w.Tecla(Qt::Key_Plus, Qt::KeypadModifier);
        QCOMPARE(w.v.Zoom(), 120);
        w.Tecla(Qt::Key_Minus, Qt::KeypadModifier);
        w.Tecla(Qt::Key_Minus, Qt::KeypadModifier);
        QCOMPARE(w.v.Zoom(), 80);
        w.Tecla(Qt::Key_Plus, Qt::KeypadModifier);
        w.Tecla(Qt::Key_Plus, Qt::KeypadModifier);
        QScrollBar *v = w.v.QRPreview()->verticalScrollBar();
        QScrollBar *h = w.v.QRPreview()->horizontalScrollBar();
        v->setValue(0);
        // Each arrow key scrolls 30: two Down give 60, one Up gives 30, and two more Up stop at 0.
        w.Tecla(Qt::Key_Down);
        w.Tecla(Qt::Key_Down);
        QCOMPARE(v->value(), 60);
        w.Tecla(Qt::Key_Up);
        QCOMPARE(v->value(), 30);
        w.Tecla(Qt::Key_Up);
        w.Tecla(Qt::Key_Up);
        QCOMPARE(v->value(), 0);
        // The horizontal check runs only when the page is wider than the viewport; Right stops at
        // the bar's maximum.
        if (h->maximum() > 0) {
            w.Tecla(Qt::Key_Right);
            QCOMPARE(h->value(), qMin(30, h->maximum()));
            w.Tecla(Qt::Key_Left);
            QCOMPARE(h->value(), 0);
        }
        w.Tecla(Qt::Key_P);
        // The P key moves focus to the page number field.
        QCOMPARE(QApplication::focusWidget(), w.Pagina());

        // Arrastrar la página la desplaza; al soltar, el foco vuelve a Cerrar.
        QWidget *hoja = w.v.QRPreview()->widget();
        // Dragging the sheet 40 up scrolls the view 40 down, from 100 to 140, and the cursor shows
        // SizeAll while the button is held.
        v->setValue(100);
        const QPoint p0 = hoja->mapFrom(w.v.QRPreview()->viewport(), QPoint(200, 200));
        QTest::mousePress(hoja, Qt::LeftButton, Qt::NoModifier, p0);
        QCOMPARE(hoja->cursor().shape(), Qt::SizeAllCursor);
        // The move event is built by hand with LeftButton marked as held, so the sheet handles it
        // as a drag.
        QMouseEvent mover(QEvent::MouseMove, QPointF(p0 + QPoint(0, -40)), hoja->mapToGlobal(QPointF(p0 + QPoint(0, -40))),
                          Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(hoja, &mover);
        QCOMPARE(v->value(), 140);
        QTest::mouseRelease(hoja, Qt::LeftButton, Qt::NoModifier, p0 + QPoint(0, -40));
        QVERIFY(hoja->cursor().shape() != Qt::SizeAllCursor);
        QCOMPARE(QApplication::focusWidget(), w.Cerrar());
        w.v.close();
    }

    void guardarYCargar()
    {
        Respondedor r;
        QTemporaryDir dir;
        Vista w;
        InformeNumerado def(40);
        w.Abrir(def);
        const QString sinPunto = dir.filePath(QStringLiteral("informe"));
        const QString conPunto = dir.filePath(QStringLiteral("informe.v2"));
        // Two answers for two saves: a name with no extension gets ".qrp" added, while
        // "informe.v2" is kept exactly as given.
        r.ResponderDialogo(sinPunto).ResponderDialogo(conPunto);
        w.Control("BtnSave")->click();
        w.Control("BtnSave")->click();
        QVERIFY(QFile::exists(sinPunto + QStringLiteral(".qrp")));
        QVERIFY(!QFile::exists(sinPunto));
        QVERIFY(QFile::exists(conPunto));
        QCOMPARE(r.Dialogos().first().filtro,
                 QStringLiteral("Informe preparado (*.qrp);;Documento PDF (*.pdf);;"
                                "Filas de detalle para una hoja de cálculo (*.csv)"));
        // La ida y vuelta da las mismas páginas.
        const QByteArray original = w.v.Documento()->Serializar();
        // Loading the file saved as informe.v2 must give the same serialized bytes, so the saved
        // file is complete.
        QCOMPARE(tDocumentoInforme::Cargar(conPunto).Serializar(), original);

        // PDF y CSV por su extensión.
        r.ResponderDialogo(dir.filePath(QStringLiteral("informe.pdf"))).ResponderDialogo(dir.filePath(QStringLiteral("filas.csv")));
        w.Control("BtnSave")->click();
        w.Control("BtnSave")->click();
        QFile pdf(dir.filePath(QStringLiteral("informe.pdf")));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.read(5) == "%PDF-");
        QFile csv(dir.filePath(QStringLiteral("filas.csv")));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        // The first three bytes are skipped before decoding, and lines are split on CRLF.
        const QStringList lineas = QString::fromUtf8(csv.readAll().mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lineas.size(), 41);
        QCOMPARE(lineas[1], QStringLiteral("Fila 0;0,00 €"));

        // Cargar un informe de una página: título con el número de páginas.
        QTemporaryDir otro;
        Vista una;
        InformeNumerado corto(2, QStringLiteral("Corto"));
        una.Abrir(corto);
        const QString rutaCorto = otro.filePath(QStringLiteral("corto.qrp"));
        r.ResponderDialogo(rutaCorto);
        una.Control("BtnSave")->click();
        una.v.close();
        // Moving to the last page and zooming in first shows that loading resets to page 1 and to
        // fit-to-width.
        w.Control("sbLastPage")->click();
        w.Control("BtnZoomIn")->click();
        r.ResponderDialogo(rutaCorto);
        w.Control("BtnLoad")->click();
        QCOMPARE(r.Dialogos().last().filtro, QStringLiteral("QuickReport Files (*.qrp)"));
        // After a load the title is the report title followed by the page count, with "página"
        // singular for one page.
        QCOMPARE(w.v.windowTitle(), QStringLiteral("Corto - 1 página"));
        QCOMPARE(w.v.NumPaginas(), 1);
        QCOMPARE(w.v.PaginaActual(), 1);
        QCOMPARE(w.Etiqueta(), QStringLiteral(" Página 1 de 1"));
        QVERIFY(w.Control("ZoomToWidth")->isChecked());
        // Un informe guardado sin título toma el nombre del fichero.
        tDocumentoInforme sinTitulo = *w.v.Documento();
        sinTitulo.titulo.clear();
        // Duplicating page 0 gives 2 pages, so the plural form "páginas" is checked along with the
        // file-name title.
        sinTitulo.AnadirPagina(sinTitulo.Pagina(0));
        sinTitulo.Guardar(otro.filePath(QStringLiteral("anonimo.qrp")));
        w.v.CargarFichero(otro.filePath(QStringLiteral("anonimo.qrp")));
        QCOMPARE(w.v.windowTitle(), QStringLiteral("anonimo.qrp - 2 páginas"));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    void cargarFicherosQueNoSirven()
    {
        Respondedor r;
        QTemporaryDir dir;
        Vista w;
        InformeNumerado def(40);
        w.Abrir(def);
        w.Control("sbNextPage")->click();
        const QByteArray antes = w.v.Documento()->Serializar();
        const QString titulo = w.v.windowTitle();
        // Three unusable files: a missing one, one cut to its first third, and a plain text file.
        QFile danado(dir.filePath(QStringLiteral("danado.qrp")));
        QVERIFY(danado.open(QIODevice::WriteOnly));
        danado.write(antes.left(antes.size() / 3));
        danado.close();
        QFile ajeno(dir.filePath(QStringLiteral("ajeno.qrp")));
        QVERIFY(ajeno.open(QIODevice::WriteOnly));
        ajeno.write("No soy un informe.\n");
        ajeno.close();

        const QString falta = dir.filePath(QStringLiteral("no-esta.qrp"));
        // Each load needs two answers: the file dialog's path, then an acknowledgement of the
        // error notice.
        r.ResponderDialogo(falta).Responder();
        r.ResponderDialogo(danado.fileName()).Responder();
        r.ResponderDialogo(ajeno.fileName()).Responder();
        for (int i = 0; i < 3; ++i)
            w.Control("BtnLoad")->click();
        QCOMPARE(r.Textos(), (QStringList{
                                 QStringLiteral("No se puede cargar fichero seleccionado: ") + falta,
                                 QStringLiteral("El fichero danado.qrp no se puede cargar: el fichero está dañado o cortado."),
                                 QStringLiteral("El fichero ajeno.qrp no se puede cargar: no es un informe preparado de "
                                                "este programa."),
                             }));
        for (const PeticionAviso &a : r.Avisos()) {
            QCOMPARE(a.titulo, QStringLiteral("Error al cargar fichero de informe"));
            QCOMPARE(a.tipo, int(AvisoError));
        }
        // Lo que se veía sigue igual.
        QCOMPARE(w.v.Documento()->Serializar(), antes);
        QCOMPARE(w.v.windowTitle(), titulo);
        QCOMPARE(w.v.PaginaActual(), 2);
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
        w.v.close();
    }

    // Sin impresora instalada, "Imprimir" pregunta y escribe un PDF; mientras, la ventana no se cierra.
    void imprimirSinImpresora()
    {
        Respondedor r;
        QTemporaryDir dir;
        Vista w;
        InformeNumerado def(100);
        w.Abrir(def);
        const QString ruta = dir.filePath(QStringLiteral("impreso"));
        // The first print is answered No: the confirmation appears, and no file dialog follows.
        r.Responder(false);
        w.Control("BtnPrint")->click();
        QCOMPARE(r.Ultimo().titulo, QStringLiteral("Imprimir"));
        QCOMPARE(r.Ultimo().texto, QStringLiteral("¿Desea imprimir el informe?"));
        QCOMPARE(r.Ultimo().botones, int(BotonesSiNo));
        // In the Sí/No confirmation the second button is the default one.
        QVERIFY(r.Ultimo().segundoPorDefecto);
        QCOMPARE(r.Ultimo().tipo, int(AvisoConfirmacion));
        QVERIFY(r.Dialogos().isEmpty());

        bool visible = false, activo = true;
        // Queued for the next pass of the event loop; the test expects that pass to happen while
        // printing is under way, with the buttons off and close() ignored.
        QTimer::singleShot(0, &w.v, [&] {
            activo = w.Control("BtnPrint")->isEnabled() || w.Control("BtnSave")->isEnabled();
            w.v.close();
            visible = w.v.isVisible();
        });
        // Answering Yes leads to a file dialog, and the name given without an extension gets
        // ".pdf" added.
        r.Responder(true).ResponderDialogo(ruta);
        w.Control("BtnPrint")->click();
        QVERIFY(visible);
        QVERIFY(!activo);
        // Once printing has finished, the buttons are enabled again.
        QVERIFY(w.Control("BtnPrint")->isEnabled());
        QFile pdf(ruta + QStringLiteral(".pdf"));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.read(5) == "%PDF-");
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
        w.v.close();
        QVERIFY(!w.v.isVisible());
    }

    // "Configurar impresora" abre el diálogo de impresión; cancelado, no imprime nada.
    void configurarImpresora()
    {
        Vista w;
        InformeNumerado def(10);
        w.Abrir(def);
        bool abierto = false;
        // The timer looks at the modal widget open at that moment, records whether it is the print
        // dialog, and closes it as a cancel.
        QTimer::singleShot(0, [&] {
            QWidget *d = QApplication::activeModalWidget();
            abierto = d && d->objectName() == QStringLiteral("DialogoImpresion");
            if (d)
                d->close();
        });
        w.Control("BtnPrintSetup")->click();
        QVERIFY(abierto);
        // After the cancelled dialog the button stays enabled and nothing is printed.
        QVERIFY(w.Control("BtnPrintSetup")->isEnabled());
        w.v.close();
    }
};

QTEST_MAIN(PruebaVistaPrevia)
#include "test_TFormQRepPreview.moc"
