// Medidas de texto de los informes frente a lo que pinta Qt con las mismas
// fuentes, a la resolución del PDF y a la de la pantalla, y escritura de PDF.
#include <QFile>
#include <QFontMetricsF>
#include <QPair>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include "core/comun/Excepcion.h"
#include "core/informes/MotorInforme.h"
#include "gui/principal/Arranque.h"
#include "gui/informes/PintorInforme.h"

using namespace velquin;

namespace {

// Columnas de píxeles con tinta de un texto pintado por PintarPagina en una caja
// que empieza en x = 10 mm, a la resolución dada. Devuelve {primera, última} en mm.
QPair<double, double> Tinta(const QString &texto, int estilo, double ancho, tAlineacion alineacion, int ppp)
{
    // Builds a one-page document holding a single text element at (10, 10) mm, so PintarPagina
    // paints only that text.
    tDocumentoInforme doc;
    doc.estilos = EstilosInforme();
    tPaginaInforme pagina;
    tElementoPagina e;
    e.x = 10;
    e.y = 10;
    e.ancho = ancho;
    // The box is made exactly one line tall for the chosen style.
    e.alto = MedidorInforme().AltoLinea(doc.estilos[estilo]);
    e.estilo = quint8(estilo);
    e.alineacion = alineacion;
    e.texto = texto;
    pagina.Anadir(e);
    doc.AnadirPagina(pagina);
    // Pixels per millimetre; at 96 ppp this is 96 / 25.4 ≈ 3.78.
    const double pxMm = ppp / 25.4;
    // The image is ancho + 10 mm wide and 10 mm tall; after the shift below the box spans 5 to 5 +
    // ancho mm, which leaves 5 mm on each side to catch ink that spills out.
    QImage imagen(int((ancho + 10) * pxMm), int(10 * pxMm), QImage::Format_RGB32);
    // The image resolution is set to ppp (96 ppp is about 3780 dots per metre), so text in points
    // is painted at the size it would have on that device.
    imagen.setDotsPerMeterX(int(std::lround(ppp / 0.0254)));
    imagen.setDotsPerMeterY(int(std::lround(ppp / 0.0254)));
    imagen.fill(Qt::white);
    {
        QPainter p(&imagen);
        // Shifting by 8 mm vertically puts the line, which starts at y = 10 mm, 2 mm below the top
        // edge of the 10 mm tall image.
        p.translate(-5 * pxMm, -8 * pxMm); // la caja queda a 5 mm del borde izquierdo
        PintarPagina(p, doc, 0);
    }
    int primera = -1, ultima = -1;
    // Scans column by column; a column holds ink when any pixel in it has a gray level below 200,
    // and the first and last such columns are kept.
    for (int x = 0; x < imagen.width(); ++x)
        for (int y = 0; y < imagen.height(); ++y)
            if (qGray(imagen.pixel(x, y)) < 200) {
                if (primera < 0)
                    primera = x;
                ultima = x;
                // One dark pixel is enough to mark the column, so the rest of it is skipped.
                break;
            }
    // No ink, as with an empty trimmed text, returns {0, 0}, which passes the box check.
    if (primera < 0)
        return {0, 0};
    // Converts back to page millimetres: dividing by pxMm and adding the 5 mm shift; ultima + 1
    // takes in the full width of the last column. At 96 ppp, column 19 gives 19 / 3.78 + 5 ≈ 10.03
    // mm.
    return {primera / pxMm + 5, (ultima + 1) / pxMm + 5};
}

// A mix of wide (W) and narrow (i) runs, accented capitals, typographic quotes and ellipsis, and
// figures with separators, to exercise the measurements.
const QStringList kTextos = {
    QStringLiteral("Listado de Apuntes Detallado"), QStringLiteral("-1.234.567,89 €"),
    QStringLiteral("Alimentación y droguería"),     QStringLiteral("WWWWWWWWWWWWWWWWWWWW"),
    QStringLiteral("iiiiiiiiiiiiiiiiiiiiiiii"),     QStringLiteral("Año, añil, ÑANDÚ; «citas» y “comillas”…"),
    QStringLiteral("Tipo de Operación"),            QStringLiteral("31/12/2025"),
};

} // namespace

class PruebaPintorInforme : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { PrepararAplicacion(); }

    void laFuenteEsLiberationSans()
    {
        // QFontInfo reports the family that was actually resolved, so a silent fallback to another
        // font fails here.
        const QFontInfo info(FuenteInforme(QStringLiteral("Liberation Sans"), tEstiloTexto()));
        QCOMPARE(info.family(), QStringLiteral("Liberation Sans"));
    }

    // Lo medido es lo que Qt pinta con la misma fuente.
    void lasMedidasSonLasDeLoPintado()
    {
        tMedidorFuentes &m = MedidorInforme();
        for (const tEstiloTexto &e : EstilosInforme()) {
            const QFontMetricsF fm(FuenteInforme(QStringLiteral("Liberation Sans"), e));
            for (const QString &t : kTextos) {
                const double medido = m.Ancho(t, e);
                // Tolerance is 0.2% plus 0.01 mm; for a text 100 mm wide the two values may differ
                // by up to 0.21 mm.
                const double pintado = fm.horizontalAdvance(t) / 100.0; // la fuente va en centésimas de mm
                QVERIFY2(qAbs(medido - pintado) <= 0.002 * pintado + 0.01,
                         qPrintable(QStringLiteral("%1 a %2 pt: medido %3, pintado %4").arg(t).arg(e.puntos).arg(medido).arg(pintado)));
            }
            // The line height must lie between the point size in mm (10 pt is 10 × 25.4 / 72 ≈
            // 3.53 mm) and 1.3 times that.
            QVERIFY(m.AltoLinea(e) > e.puntos * 25.4 / 72);
            QVERIFY(m.AltoLinea(e) < e.puntos * 25.4 / 72 * 1.3);
        }
    }

    // Ningún texto recortado por el motor se sale de su caja al pintarlo, en la
    // pantalla (96 y 192 ppp, zoom 200), en una impresora corriente ni en el PDF.
    void losTextosRecortadosCabenEnSuCaja()
    {
        const QVector<tEstiloTexto> estilos = EstilosInforme();
        // The band canvas, 180 wide, is used here only for its Recortar method.
        tLienzoBanda l(MedidorInforme(), estilos, 180, tBanda::Detalle);
        for (int estilo : {int(EstiloNormal), int(EstiloNegrita), int(EstiloTitulo)})
            for (const QString &t : kTextos)
                for (double ancho : {12.5, 33.3, 47.0}) {
                    const QString recortado = l.Recortar(t, ancho, estilo);
                    // Recortar must either keep the text whole, end it with an ellipsis, or return
                    // it empty.
                    QVERIFY(recortado == t || recortado.endsWith(QStringLiteral("…")) || recortado.isEmpty());
                    for (int ppp : {96, 192, 600})
                        for (tAlineacion al : {AlIzquierda, AlDerecha}) {
                            const auto [primera, ultima] = Tinta(recortado, estilo, ancho, al, ppp);
                            // One device pixel of tolerance at each end: 0.26 mm at 96 ppp and
                            // about 0.04 mm at 600 ppp.
                            const double pixel = 25.4 / ppp;
                            QVERIFY2(primera >= 10 - pixel && ultima <= 10 + ancho + pixel,
                                     qPrintable(QStringLiteral("«%1» en %2 mm a %3 ppp: tinta de %4 a %5")
                                                    .arg(recortado).arg(ancho).arg(ppp).arg(primera).arg(ultima)));
                        }
                }
    }

    void escribeUnPdfYFallaConUnMensaje()
    {
        tDocumentoInforme doc;
        doc.titulo = QStringLiteral("Prueba");
        doc.estilos = EstilosInforme();
        // Three pages, each with one accented line, so the PDF must encode non-ASCII text on every
        // page.
        for (int i = 0; i < 3; ++i) {
            tPaginaInforme p;
            tElementoPagina e;
            e.x = 15;
            e.y = 20;
            e.ancho = 100;
            e.alto = 4;
            e.texto = QStringLiteral("Página %1 con acentos: camión, niño").arg(i + 1);
            p.Anadir(e);
            doc.AnadirPagina(p);
        }
        QTemporaryDir dir;
        const QString ruta = dir.filePath(QStringLiteral("prueba.pdf"));
        QList<int> avance;
        // The callback receives each page number as it is written and returns true every time; the
        // test expects it to be called with 1, 2 and 3.
        EscribirPdf(doc, ruta, [&](int pagina) {
            avance << pagina;
            return true;
        });
        QCOMPARE(avance, (QList<int>{1, 2, 3}));
        QFile f(ruta);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray pdf = f.readAll();
        QVERIFY(pdf.startsWith("%PDF-"));
        // The pattern includes the newline, so "/Type /Pages" does not match and only page objects
        // are counted.
        QCOMPARE(pdf.count("/Type /Page\n"), 3);
        try {
            // Writing into a folder that does not exist must throw ErrorVelquin; if it does not
            // throw, QFAIL fails the test.
            EscribirPdf(doc, dir.filePath(QStringLiteral("no/existe/prueba.pdf")));
            QFAIL("escrito");
        } catch (const ErrorVelquin &e) {
            QVERIFY2(e.Mensaje().startsWith(QStringLiteral("No se puede crear el fichero \"")), e.what());
            QVERIFY2(e.Mensaje().endsWith(QStringLiteral("prueba.pdf\": la carpeta no existe")), e.what());
        }
    }
};

QTEST_MAIN(PruebaPintorInforme)
#include "test_PintorInforme.moc"
