/*
 * Draws prepared report documents and measures their text with the same fonts. PintarPagina draws
 * each page for ImagenPagina and, through PintarPaginas, for EscribirPdf and ImprimirDocumento. It
 * scales the painter so that one unit is a hundredth of a millimetre, and FuenteInforme sizes
 * fonts in those units, so a layout in millimetres comes out alike at any device resolution.
 * tMedidorFuentes measures fonts at 1000 pixels per em and caches each character's advance by
 * style. It converts to millimetres with EmMm, the same rounded em size used when painting.
 */
#include "gui/informes/PintorInforme.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include "core/comun/Excepcion.h"
#include "core/comun/TextosFijos.h"
#include "core/comun/UtilSistema.h"

namespace velquin {

namespace {

constexpr double kMmPorPunto = 25.4 / 72.0;
constexpr double kGrosorLinea = 0.2; // mm
constexpr int kTamanoMedida = 1000;  // píxeles por em al medir
// Se pinta en centésimas de milímetro: las fuentes tienen cientos de píxeles por
// em y su tamaño entero apenas se aparta del pedido, a cualquier resolución.
constexpr double kUnidadesPorMm = 100.0;

// Tamaño del em en mm tal como se pinta (el de la fuente, redondeado a la unidad de pintura).
double EmMm(const tEstiloTexto &e)
{
    // Example: 10 pt is 3.5278 mm, or 352.78 units, rounded to 353, giving 3.53 mm. The floor of
    // one unit keeps tiny sizes from reaching zero.
    return std::max(1.0, std::round(e.puntos * kMmPorPunto * kUnidadesPorMm)) / kUnidadesPorMm;
}

quint32 ClaveEstilo(const tEstiloTexto &e)
{
    // The key packs the size in hundredths of a point above two style bits: 10 pt bold gives 1000
    // << 2 | 1 = 4001, and italic adds 2.
    return quint32(std::lround(e.puntos * 100)) << 2 | (e.negrita ? 1u : 0u) | (e.cursiva ? 2u : 0u);
}

QPageLayout Disposicion(const tDocumentoInforme &doc)
{
    // FuzzyOrientationMatch lets a standard size be recognized even with width and height swapped.
    // The orientation is landscape only when the paper is wider than it is tall.
    const QPageSize papel(QSizeF(doc.anchoPapel, doc.altoPapel), QPageSize::Millimeter, QString(),
                          QPageSize::FuzzyOrientationMatch);
    return QPageLayout(papel, doc.anchoPapel > doc.altoPapel ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// Pinta las páginas en un dispositivo paginado ya abierto.
void PintarPaginas(QPainter &p, QPagedPaintDevice &dispositivo, const tDocumentoInforme &doc, int desde, int hasta,
                   const tAvancePaginas &avance)
{
    // Pages are numbered from 1 here and from 0 in PintarPagina. newPage is called only between
    // pages, since the opened device already holds the first one.
    for (int i = desde; i <= hasta; ++i) {
        if (i > desde)
            dispositivo.newPage();
        PintarPagina(p, doc, i - 1);
        // The callback runs after each page; returning false stops after the page just drawn.
        if (avance && !avance(i))
            break;
    }
}

} // namespace

QFont FuenteInforme(const QString &familia, const tEstiloTexto &estilo)
{
    QFont f(familia);
    f.setStyleHint(QFont::SansSerif);
    // The pixel size is in painting units: 10 pt becomes 353, matching EmMm.
    f.setPixelSize(int(std::lround(EmMm(estilo) * kUnidadesPorMm)));
    f.setBold(estilo.negrita);
    f.setItalic(estilo.cursiva);
    // Kerning and hinting are off so widths don't depend on resolution, and Ancho can simply add
    // up single-character advances.
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

tMedidorFuentes::tMedidorFuentes(const QString &familia) : m_familia(familia) {}

tMedidorFuentes::tMedidas &tMedidorFuentes::Medidas(const tEstiloTexto &estilo)
{
    const quint32 clave = ClaveEstilo(estilo);
    // Casi siempre se mide seguido con el mismo estilo.
    if (m_ultima && clave == m_claveUltima)
        return *m_ultima;
    m_claveUltima = clave;
    auto it = m_medidas.find(clave);
    if (it != m_medidas.end())
        return *(m_ultima = it->second.get());
    // Each tMedidas lives in its own unique_ptr, so the address kept in m_ultima survives
    // rehashing of m_medidas.
    auto nuevas = std::make_unique<tMedidas>();
    tMedidas *m = nuevas.get();
    // El tamaño no importa: se mide a 1000 píxeles por em y se escala.
    m->fuente = FuenteInforme(m_familia, estilo);
    m->fuente.setPixelSize(kTamanoMedida);
    const QFontMetricsF fm(m->fuente);
    m->alto = (fm.ascent() + fm.descent()) / kTamanoMedida;
    m_medidas.emplace(clave, std::move(nuevas));
    m_ultima = m;
    return *m;
}

double tMedidorFuentes::Avance(tMedidas &m, uint codigo)
{
    // Code points below 0x250 use the fixed array, and all others use the hash.
    if (codigo < 0x250) {
        double &a = m.latin[codigo];
        // A measured advance gets 1e-9 added, so a zero-width character is not mistaken for
        // unmeasured (0) and measured again each time.
        if (a == 0)
            a = QFontMetricsF(m.fuente).horizontalAdvance(QString::fromUcs4(reinterpret_cast<const char32_t *>(&codigo), 1)) /
                    kTamanoMedida +
                1e-9;
        return a;
    }
    auto it = m.resto.find(codigo);
    if (it != m.resto.end())
        return *it;
    const double a =
        QFontMetricsF(m.fuente).horizontalAdvance(QString::fromUcs4(reinterpret_cast<const char32_t *>(&codigo), 1)) /
        kTamanoMedida;
    m.resto.insert(codigo, a);
    return a;
}

double tMedidorFuentes::Ancho(const QString &texto, const tEstiloTexto &estilo)
{
    tMedidas &m = Medidas(estilo);
    double em = 0;
    const int n = int(texto.size());
    for (int i = 0; i < n; ++i) {
        uint c = texto.at(i).unicode();
        // A surrogate pair is joined into one code point and measured as one character; a lone
        // surrogate is measured by itself.
        if (QChar::isHighSurrogate(c) && i + 1 < n && texto.at(i + 1).isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), texto.at(++i).unicode());
        em += Avance(m, c);
    }
    // Advances are summed in em and scaled once. With advances summing 1.2 em at 10 pt, the width
    // is 1.2 × 3.53 = 4.236 mm.
    return em * EmMm(estilo);
}

double tMedidorFuentes::AltoLinea(const tEstiloTexto &estilo)
{
    return Medidas(estilo).alto * EmMm(estilo);
}

tMedidorFuentes &MedidorInforme()
{
    // One measurer, created on the first call, whose caches last for the rest of the program.
    static tMedidorFuentes medidor;
    return medidor;
}

void PintarPagina(QPainter &p, const tDocumentoInforme &doc, int pagina)
{
    // A page number out of range draws nothing.
    if (pagina < 0 || pagina >= doc.NumPaginas())
        return;
    QPaintDevice *dispositivo = p.device();
    QVector<QFont> fuentes;
    // One font per style, indexed like doc.estilos, which text elements refer to by position.
    for (const tEstiloTexto &e : doc.estilos)
        fuentes << FuenteInforme(doc.familia, e);

    p.save();
    const double u = kUnidadesPorMm;
    // After scaling, one unit is 0.01 mm: at 1200 dpi a unit is 1200 / 25.4 / 100 ≈ 0.472 device
    // pixels.
    p.scale(dispositivo->logicalDpiX() / 25.4 / u, dispositivo->logicalDpiY() / 25.4 / u);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    QPen pluma(Qt::black);
    pluma.setWidthF(kGrosorLinea * u);
    pluma.setCapStyle(Qt::FlatCap);
    p.setPen(pluma);
    p.setBrush(Qt::NoBrush);
    int fuenteActual = -1;
    for (const tElementoPagina &e : doc.Pagina(pagina).Elementos()) {
        switch (e.tipo) {
        case tElementoPagina::Texto: {
            // The font is changed only when the style differs from that of the previous text
            // element.
            if (e.estilo != fuenteActual) {
                fuenteActual = e.estilo;
                p.setFont(fuentes.value(e.estilo));
            }
            int flags = Qt::AlignVCenter | Qt::TextSingleLine;
            flags |= e.alineacion == AlDerecha ? Qt::AlignRight : e.alineacion == AlCentro ? Qt::AlignHCenter
                                                                                          : Qt::AlignLeft;
            p.drawText(QRectF(e.x * u, e.y * u, e.ancho * u, e.alto * u), flags, e.texto);
            break;
        }
        case tElementoPagina::Linea:
            // A line runs from (x, y) to (x + ancho, y + alto), so ancho and alto act as offsets
            // here.
            p.drawLine(QPointF(e.x * u, e.y * u), QPointF((e.x + e.ancho) * u, (e.y + e.alto) * u));
            break;
        case tElementoPagina::Caja:
            p.drawRect(QRectF(e.x * u, e.y * u, e.ancho * u, e.alto * u));
            break;
        }
    }
    // Undoes the scale and pen, leaving the painter as the caller had it.
    p.restore();
}

QImage ImagenPagina(const tDocumentoInforme &doc, int pagina, int ppp)
{
    // Example: A4 at 96 ppp is 210 × 96 / 25.4 ≈ 793.7 pixels wide, so the image is 794 by 1123.
    QImage imagen(int(std::lround(doc.anchoPapel * ppp / 25.4)), int(std::lround(doc.altoPapel * ppp / 25.4)),
                  QImage::Format_RGB32);
    // Dots per metre are set so the image's logical dpi equals ppp, which is what PintarPagina
    // scales by.
    imagen.setDotsPerMeterX(int(std::lround(ppp / 0.0254)));
    imagen.setDotsPerMeterY(int(std::lround(ppp / 0.0254)));
    imagen.fill(Qt::white);
    QPainter p(&imagen);
    PintarPagina(p, doc, pagina);
    return imagen;
}

void EscribirPdf(const tDocumentoInforme &doc, const QString &ruta, const tAvancePaginas &avance)
{
    // Se escribe aparte y solo al acabar sustituye al fichero anterior.
    tFicheroEntero fichero(ruta);
    {
        // The writer sits in an inner block, so it is destroyed before Confirmar. If anything
        // throws, Confirmar is never reached.
        QPdfWriter pdf(fichero.Dispositivo());
        pdf.setTitle(doc.titulo);
        pdf.setCreator(TituloPrograma());
        pdf.setResolution(1200);
        pdf.setPageLayout(Disposicion(doc));
        QPainter p;
        if (!p.begin(&pdf))
            throw ErrorVelquin(QStringLiteral("No se puede preparar el PDF %1.").arg(QFileInfo(ruta).fileName()));
        PintarPaginas(p, pdf, doc, 1, doc.NumPaginas(), avance);
        p.end();
    }
    fichero.Confirmar();
}

void ImprimirDocumento(const tDocumentoInforme &doc, QPrinter &impresora, const tAvancePaginas &avance)
{
    // Full page with zero margins puts the origin at the paper corner, as in the PDF.
    impresora.setFullPage(true);
    impresora.setPageLayout(Disposicion(doc));
    if (impresora.docName().isEmpty())
        impresora.setDocName(doc.titulo);
    int desde = 1;
    int hasta = doc.NumPaginas();
    // Example: on a 12-page document, a range of 3..20 prints pages 3..12; toPage 0 means up to
    // the last page.
    if (impresora.printRange() == QPrinter::PageRange && impresora.fromPage() > 0) {
        desde = qMax(1, impresora.fromPage());
        hasta = qMin(hasta, impresora.toPage() > 0 ? impresora.toPage() : hasta);
    }
    // A range starting after the last page, such as 15 on 12 pages, prints nothing and throws
    // nothing.
    if (desde > hasta)
        return;
    QPainter p;
    if (!p.begin(&impresora))
        throw ErrorVelquin(QStringLiteral("No se puede imprimir en %1.").arg(impresora.printerName()));
    PintarPaginas(p, impresora, doc, desde, hasta, avance);
    p.end();
}

} // namespace velquin
