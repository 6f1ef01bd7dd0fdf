/*
 * Holds a chart of money series (bars, lines, areas or points, flat or in 3D) and paints it,
 * together with a legend, title and footer, a value scale, bands, value labels and one highlighted
 * point. tGrafico keeps the state: series, aspect, fonts, texts, bands, the highlighted point and
 * the current page. Each setter repaints, and the ones that change what is shown also emit
 * Cambiado. PrimerPunto and PuntosALaVista choose which points a page shows, and the axis limits
 * are taken from those points. Pintar builds a one-shot tPintorGrafico whose steps each take space
 * from what is left of the area, so they must run in order; the rectangles it paints are stored
 * for later queries.
 */
#include "gui/graficos/tGrafico.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <QDateTime>
#include <QFontMetricsF>
#include <QHash>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include "core/comun/FormatosPrograma.h"
#include "core/opciones/Opciones.h"
#include "core/comun/UtilSistema.h"

namespace velquin {

namespace {

// Colores de "un color por punto".
const QColor kPaleta[] = {QColor(255, 0, 0),   QColor(0, 128, 0),   QColor(255, 255, 0), QColor(0, 0, 255),
                          QColor(255, 255, 255), QColor(128, 128, 128), QColor(255, 0, 255), QColor(0, 128, 128),
                          QColor(0, 0, 128),   QColor(128, 0, 0),   QColor(0, 255, 0),   QColor(128, 128, 0)};

// Point colours cycle through the palette by absolute point index, so point 13 takes entry 1 and
// keeps that colour on every page. Without "un color por punto", every point takes its series
// colour.
QColor ColorPunto(const tSerieGrafico &s, const tAspectoGrafico &a, int punto)
{
    return a.colorPorPunto ? kPaleta[punto % int(std::size(kPaleta))] : s.color;
}

// The family is asked for by name and the size is in points, so each painter's device resolves it
// to its own pixel size.
QFont Fuente(double puntos, bool negrita = false, bool cursiva = false)
{
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPointSizeF(puntos);
    f.setBold(negrita);
    f.setItalic(cursiva);
    return f;
}

// Paso "redondo" (1, 2 o 5 por una potencia de 10) para unas divisiones.
double PasoRedondo(double rango, int divisiones)
{
    // An empty or negative range, or fewer than one division, falls back to a step of 1, so no
    // caller divides by zero or takes the log of zero.
    if (rango <= 0 || divisiones < 1)
        return 1;
    const double bruto = rango / divisiones;
    // Largest power of ten not above the raw step. For range 730 in 5 divisions: bruto 146,
    // potencia 100, and the loop returns 200.
    const double potencia = std::pow(10.0, std::floor(std::log10(bruto)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (bruto <= m * potencia)
            return m * potencia;
    // 10 × potencia already covers every bruto below the next power of ten, so this line only
    // matters if rounding puts bruto at or above it.
    return 10 * potencia;
}

double MaximoRedondo(double maximo)
{
    // Zero or negative maxima give 1, so the scale always has a non-zero span above zero.
    if (maximo <= 0)
        return 1;
    const double paso = PasoRedondo(maximo, 5);
    // Rounds up to a whole step; the 1e-9 keeps an exact multiple from being pushed up a step by
    // rounding. 730 gives step 200 and then 800; 800 gives step 200, exactly 4 steps, and stays
    // 800.
    return std::ceil(maximo / paso - 1e-9) * paso;
}

// Figura de una barra estampada hacia el fondo: da cuerpo en 3D a las formas curvas.
void Estampar(QPainter &p, const QPainterPath &forma, QPointF fondo, const QColor &color)
{
    // One copy per pixel of depth, at least one, so the copies leave no gaps. Depth (8, -6) has
    // length 10 and gives 10 copies, drawn from the farthest to the nearest so that nearer ones
    // cover farther ones; the caller then paints the front face on top.
    const int pasos = qMax(1, int(std::ceil(std::hypot(fondo.x(), fondo.y()))));
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    for (int i = pasos; i >= 1; --i)
        p.drawPath(forma.translated(fondo * (double(i) / pasos)));
}

// Colores y medidas de una barra que comparten sus estilos.
struct tBarra {
    QPainter &p;
    QRectF r;
    QColor c;
    QColor arriba, lado;
    QPen pen;
    // DibujarBarra fills these from the normalized rectangle: l is its left, d its right, t its
    // top and b its bottom, with t always above b on screen, and cx is the centre x.
    double l, d, t, b, cx;
    QPointF f; // desplazamiento hacia el fondo (nulo en 2D)
    bool tresD;
};

// Rectángulo (liso o con degradado) con su tapa y su lado en 3D.
void BarraCaja(tBarra &e, const QBrush &frente)
{
    QPainter &p = e.p;
    if (e.tresD) {
        p.setPen(e.pen);
        p.setBrush(e.arriba);
        p.drawPolygon(QPolygonF{{e.l, e.t}, {e.d, e.t}, QPointF(e.d, e.t) + e.f, QPointF(e.l, e.t) + e.f});
        p.setBrush(e.lado);
        p.drawPolygon(QPolygonF{{e.d, e.t}, {e.d, e.b}, QPointF(e.d, e.b) + e.f, QPointF(e.d, e.t) + e.f});
    }
    p.setPen(e.pen);
    p.setBrush(frente);
    p.drawRect(e.r);
}

void BarraPiramide(tBarra &e, bool invertida)
{
    QPainter &p = e.p;
    // The normal pyramid has its base at the bottom and its apex at the top; the inverted one
    // swaps them. The apex is shifted half the depth back so the point leans into the 3D space.
    const double base = invertida ? e.t : e.b;
    const QPointF vertice = QPointF(e.cx, invertida ? e.b : e.t) + e.f / 2;
    p.setPen(e.pen);
    if (e.tresD) {
        // Only the inverted pyramid shows a flat top face, because only then is its base at the
        // top.
        if (invertida) {
            p.setBrush(e.arriba);
            p.drawPolygon(QPolygonF{{e.l, e.t}, {e.d, e.t}, QPointF(e.d, e.t) + e.f, QPointF(e.l, e.t) + e.f});
        }
        p.setBrush(e.lado);
        // The side is a triangle from the right base corner, through that corner's back copy, to
        // the apex.
        p.drawPolygon(QPolygonF{{e.d, base}, QPointF(e.d, base) + e.f, vertice});
    }
    p.setBrush(e.c);
    p.drawPolygon(QPolygonF{{e.l, base}, {e.d, base}, vertice});
}

void BarraCilindro(tBarra &e)
{
    QPainter &p = e.p;
    const QRectF &r = e.r;
    // A horizontal gradient, dark, then light at 35 %, then darker, gives the round shading. Its
    // coordinates are absolute, which is why the 3D body builds g2 again over its own x range.
    QLinearGradient g(e.l, 0, e.d, 0);
    g.setColorAt(0, e.c.darker(150));
    g.setColorAt(0.35, e.c.lighter(150));
    g.setColorAt(1, e.c.darker(170));
    // Ellipse height is the larger of the depth's vertical part and a quarter of the width. Width
    // 20 with f.y −6 gives max(6, 5) = 6.
    const double alto = e.tresD ? qMax(std::abs(e.f.y()), r.width() * 0.25) : 0;
    // The 3D body sits half the depth back, so its ellipses fall in the middle of the depth.
    const QRectF cuerpo(e.l + e.f.x() / 2, e.t + e.f.y() / 2, r.width(), r.height());
    p.setPen(e.pen);
    p.setBrush(QBrush(QLinearGradient(g)));
    if (!e.tresD) {
        p.drawRect(r);
        return;
    }
    QLinearGradient g2(cuerpo.left(), 0, cuerpo.right(), 0);
    g2.setStops(g.stops());
    // The rectangle and the bottom ellipse are merged by simplified() into one outline, so no
    // inner edge shows. The top ellipse is then drawn over it in the lighter top colour.
    QPainterPath cuerpoPath;
    cuerpoPath.addRect(cuerpo);
    cuerpoPath.addEllipse(QRectF(cuerpo.left(), cuerpo.bottom() - alto / 2, cuerpo.width(), alto));
    p.setBrush(g2);
    p.drawPath(cuerpoPath.simplified());
    p.setBrush(e.arriba);
    p.drawEllipse(QRectF(cuerpo.left(), cuerpo.top() - alto / 2, cuerpo.width(), alto));
}

void BarraElipse(tBarra &e)
{
    QPainter &p = e.p;
    const QRectF &r = e.r;
    QPainterPath forma;
    forma.addEllipse(r);
    if (e.tresD)
        Estampar(p, forma, e.f, e.lado);
    // In 3D the highlight of the radial gradient is moved up and left by a fifth of the size, and
    // the side colour is stamped behind the ellipse first. In 2D the ellipse is flat.
    QRadialGradient g(r.center() - QPointF(r.width() / 5, r.height() / 5), qMax(r.width(), r.height()) * 0.7);
    g.setColorAt(0, e.c.lighter(160));
    g.setColorAt(1, e.c);
    p.setPen(e.pen);
    p.setBrush(e.tresD ? QBrush(g) : QBrush(e.c));
    p.drawPath(forma);
}

void BarraFlecha(tBarra &e)
{
    QPainter &p = e.p;
    const QRectF &r = e.r;
    // The head is the smaller of 70 % of the width and half the height, and the shaft is half the
    // width. Width 20 and height 100 give a 14-pixel head and a shaft from cx−5 to cx+5.
    const double cabeza = qMin(r.width() * 0.7, r.height() / 2);
    const double medio = r.width() / 4;
    const double cx = e.cx, t = e.t, b = e.b;
    QPolygonF flecha{{cx - medio, b}, {cx + medio, b}, {cx + medio, t + cabeza}, {e.d, t + cabeza},
                     {cx, t},         {e.l, t + cabeza}, {cx - medio, t + cabeza}};
    // Below one pixel of height the head and shaft have no room, so a plain triangle is drawn
    // instead. Because the rectangle is normalized, t is the top, so the arrow points up for
    // negative values too.
    if (r.height() < 1)
        flecha = QPolygonF{{e.l, b}, {e.d, b}, {cx, t}};
    QPainterPath forma;
    forma.addPolygon(flecha);
    forma.closeSubpath();
    if (e.tresD)
        Estampar(p, forma, e.f, e.lado);
    p.setPen(e.pen);
    p.setBrush(e.c);
    p.drawPath(forma);
}

void DibujarBarra(QPainter &p, QRectF r, const QColor &c, int estilo, QPointF fondo, bool tresD)
{
    // Normalizing turns a bar that hangs below zero (its top past its bottom) into a proper
    // rectangle, which every style relies on.
    r = r.normalized();
    // A width-0 cosmetic pen is always one device pixel wide, whatever transform the painter has.
    QPen pen(c.darker(170), 0);
    pen.setCosmetic(true);
    tBarra e{p,        r,        c,         c.lighter(135), c.darker(140), pen, r.left(), r.right(), r.top(),
             r.bottom(), r.center().x(), tresD ? fondo : QPointF(), tresD};
    switch (estilo) {
    case tAspectoGrafico::Piramide: BarraPiramide(e, false); break;
    case tAspectoGrafico::PiramideInvertida: BarraPiramide(e, true); break;
    case tAspectoGrafico::Cilindro: BarraCilindro(e); break;
    case tAspectoGrafico::Elipse: BarraElipse(e); break;
    case tAspectoGrafico::Flecha: BarraFlecha(e); break;
    case tAspectoGrafico::RectanguloGradiente: {
        QLinearGradient g(0, e.t, 0, e.b);
        g.setColorAt(0, c);
        g.setColorAt(1, Qt::white);
        BarraCaja(e, QBrush(g));
        break;
    }
    // Style values outside the listed cases get a plain rectangle.
    default: BarraCaja(e, c); break;
    }
}

} // namespace

// Places a label box for each point so that no two boxes touch. The result keeps the input order,
// and a label that cannot be placed gets an empty QRectF, which callers skip.
QList<QRectF> ColocarMarcas(const QList<QSizeF> &tamanos, const QList<QPointF> &puntos, double separacion,
                            const QRectF &limite)
{
    QList<QRectF> cajas(tamanos.size());
    // De izquierda a derecha: cada una se compara con las ya puestas.
    QList<int> orden(tamanos.size());
    std::iota(orden.begin(), orden.end(), 0);
    // Labels are handled from left to right, with stable_sort keeping input order at equal x. Each
    // one is checked only against boxes already placed.
    std::stable_sort(orden.begin(), orden.end(), [&](int a, int b) { return puntos[a].x() < puntos[b].x(); });
    QList<QRectF> puestas;
    constexpr double kHueco = 1.0;
    auto choca = [&](const QRectF &r) -> const QRectF * {
        for (const QRectF &o : puestas)
            if (r.adjusted(-kHueco, -kHueco, kHueco, kHueco).intersects(o))
                return &o;
        return nullptr;
    };
    for (int i : orden) {
        const QSizeF t = tamanos[i];
        // A label larger than the limit in either direction is never placed.
        if (t.width() > limite.width() || t.height() > limite.height())
            continue;
        // The box is centred on its point but kept inside the limit. In a limit from 0 to 300, a
        // 40-wide label at x 10 starts at 0 instead of −10.
        const double x = qBound(limite.left(), puntos[i].x() - t.width() / 2, limite.right() - t.width());
        // Hacia arriba desde su punto, por encima de las que pisaría.
        QRectF r(QPointF(x, puntos[i].y() - separacion - t.height()), t);
        while (const QRectF *o = choca(r))
            r.moveBottom(o->top() - kHueco - 1e-6);
        if (r.top() < limite.top()) {
            // No cabe arriba: por debajo de su punto, bajo las que pisaría.
            r.moveTop(qMax(limite.top(), puntos[i].y() + separacion));
            while (const QRectF *o = choca(r))
                r.moveTop(o->bottom() + kHueco + 1e-6);
            // If the box also runs past the bottom when placed below its point, the label is
            // dropped.
            if (r.bottom() > limite.bottom())
                continue;
        }
        cajas[i] = r;
        puestas << r;
    }
    return cajas;
}

QString PieImpresionGrafico(const QString &tituloPrograma, const QDateTime &ahora)
{
    // Footer for printing: a leading newline, then the program title, four spaces, and the day
    // name, date and time in the program's formats.
    return QStringLiteral("\n%1    %2 %3 %4")
        .arg(tituloPrograma, NombreDia(ahora.date()), FechaATexto(ahora.date()), HoraATexto(ahora.time()));
}

tGrafico::tGrafico(QWidget *padre) : QWidget(padre)
{
    setMinimumSize(200, 150);
    // Opaque painting works because Pintar always fills the whole area with the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void tGrafico::Avisar()
{
    // Setters that change data, pages or aspect call this and emit Cambiado. Setters that only
    // change texts, fonts or the value format just call update.
    update();
    Q_EMIT Cambiado();
}

void tGrafico::FijarSeries(const QList<tSerieGrafico> &series)
{
    QList<tSerieGrafico> nuevas = series;
    // Series visibility is carried over by index, so a series the user hid stays hidden after a
    // new calculation. Indices past the old list keep their own flag.
    for (int i = 0; i < nuevas.size() && i < m_series.size(); ++i)
        nuevas[i].visible = m_series[i].visible;
    m_series = nuevas;
    // The page is clamped because the new series may have fewer points.
    m_pagina = qBound(1, m_pagina, NumPaginas());
    Avisar();
}

void tGrafico::FijarSerieVisible(int serie, bool visible)
{
    // An index out of range, or no change, does nothing and emits nothing.
    if (serie < 0 || serie >= m_series.size() || m_series[serie].visible == visible)
        return;
    m_series[serie].visible = visible;
    Avisar();
}

void tGrafico::FijarFormatoValores(const QString &patron)
{
    m_formato = patron;
    update();
}

void tGrafico::FijarFuentes(const tFuentesGrafico &fuentes)
{
    m_fuentes = fuentes;
    update();
}

void tGrafico::FijarTitulo(const QString &titulo)
{
    m_titulo = titulo;
    update();
}

void tGrafico::FijarPie(const QString &pie)
{
    m_pie = pie;
    update();
}

void tGrafico::FijarAspecto(const tAspectoGrafico &aspecto)
{
    // Switching single-page mode on or off starts again at page 1; any other aspect change keeps
    // the page, clamped.
    const bool pagina = aspecto.paginaUnica != m_aspecto.paginaUnica;
    m_aspecto = aspecto;
    if (pagina)
        m_pagina = 1;
    m_pagina = qBound(1, m_pagina, NumPaginas());
    Avisar();
}

void tGrafico::RestaurarOpciones(const tBloqueGrafico &b)
{
    // A block that was never saved leaves the current aspect as it is.
    if (!b.Guardado())
        return;
    // Starts from the current aspect, so fields the block does not hold (such as ejesVisibles)
    // keep their values.
    tAspectoGrafico a = m_aspecto;
    a.vista3D = b.Vista3D();
    a.etiquetas = b.EtiquetasVisibles();
    a.leyendaVisible = b.LeyendaVisible();
    a.tituloVisible = b.TituloVisible();
    a.pieVisible = b.PieVisible();
    a.colorPorPunto = b.ColorPorPunto();
    a.ejeIzquierdo = b.EjeIzquierdoVisible();
    a.ejeDerecho = b.EjeDerechoVisible();
    a.ejeSuperior = b.EjeSuperiorVisible();
    a.ejeInferior = b.EjeInferiorVisible();
    a.paginaUnica = b.TodoEnUnaPagina();
    a.soloConMovimientos = !b.ConSinMovimientos();
    // Las tartas no se dibujan aquí: un bloque que las pida se queda en barras.
    a.tipo = b.TipoSerie() <= tAspectoGrafico::Puntos ? int(b.TipoSerie()) : int(tAspectoGrafico::Barras);
    if (a.tipo == tAspectoGrafico::Barras)
        a.estiloBarra = b.EstiloBarra() <= tAspectoGrafico::RectanguloGradiente ? b.EstiloBarra() : 0;
    a.posicionLeyenda =
        b.AlineacionLeyenda() <= tAspectoGrafico::Abajo ? int(b.AlineacionLeyenda()) : int(tAspectoGrafico::Derecha);
    a.contenidoLeyenda = b.EstiloLeyenda() <= tAspectoGrafico::Valores ? b.EstiloLeyenda() : 0;
    FijarAspecto(a);
}

void tGrafico::GuardarOpciones(tBloqueGrafico &b) const
{
    const tAspectoGrafico &a = m_aspecto;
    b.FijarVista3D(a.vista3D);
    b.FijarEtiquetasVisibles(a.etiquetas);
    b.FijarLeyendaVisible(a.leyendaVisible);
    b.FijarTituloVisible(a.tituloVisible);
    b.FijarPieVisible(a.pieVisible);
    b.FijarColorPorPunto(a.colorPorPunto);
    // Each axis is saved as visible only if the master ejesVisibles switch is also on, so on
    // restore each axis flag carries the combined value.
    b.FijarEjeIzquierdoVisible(a.ejesVisibles && a.ejeIzquierdo);
    b.FijarEjeDerechoVisible(a.ejesVisibles && a.ejeDerecho);
    b.FijarEjeSuperiorVisible(a.ejesVisibles && a.ejeSuperior);
    b.FijarEjeInferiorVisible(a.ejesVisibles && a.ejeInferior);
    b.FijarTodoEnUnaPagina(a.paginaUnica);
    b.FijarConSinMovimientos(!a.soloConMovimientos);
    b.FijarTipoSerie(quint8(a.tipo));
    b.FijarEstiloBarra(a.tipo == tAspectoGrafico::Barras ? quint8(a.estiloBarra) : 0);
    b.FijarAlineacionLeyenda(quint8(a.posicionLeyenda));
    b.FijarEstiloLeyenda(quint8(a.contenidoLeyenda));
    // Marks the block as saved so that RestaurarOpciones will apply it.
    b.FijarGuardado(true);
}

void tGrafico::FijarPuntosPorPagina(int puntos)
{
    // At least one point per page, so NumPaginas never divides by zero.
    m_puntosPorPagina = qMax(1, puntos);
    m_pagina = qBound(1, m_pagina, NumPaginas());
    Avisar();
}

int tGrafico::NumPuntos() const
{
    int n = 0;
    // The count comes from the longest series, hidden series included.
    for (const tSerieGrafico &s : m_series)
        n = qMax(n, int(s.valores.size()));
    return n;
}

int tGrafico::NumPaginas() const
{
    if (m_aspecto.paginaUnica)
        return 1;
    // Rounds up: 25 points at 12 per page gives (25 + 11) / 12 = 3 pages. No points still gives
    // one page.
    return qMax(1, (NumPuntos() + m_puntosPorPagina - 1) / m_puntosPorPagina);
}

void tGrafico::FijarPagina(int pagina)
{
    // Out-of-range pages are clamped, and only a real change signals.
    pagina = qBound(1, pagina, NumPaginas());
    if (pagina == m_pagina)
        return;
    m_pagina = pagina;
    Avisar();
}

int tGrafico::PrimerPunto() const
{
    return m_aspecto.paginaUnica ? 0 : (m_pagina - 1) * m_puntosPorPagina;
}

int tGrafico::PuntosALaVista() const
{
    const int n = NumPuntos() - PrimerPunto();
    // With 25 points at 12 per page, page 3 starts at point 24 and shows 1 point. In single-page
    // mode every point shows.
    return m_aspecto.paginaUnica ? n : qBound(0, n, m_puntosPorPagina);
}

double tGrafico::MaximoEjeIzquierdo() const
{
    // Starts at 0, so the axis always reaches zero. It covers the visible series on the current
    // page and every band threshold.
    double maximo = 0;
    const int desde = PrimerPunto(), hasta = desde + PuntosALaVista();
    for (const tSerieGrafico &s : m_series)
        if (s.visible)
            for (int i = desde; i < hasta && i < s.valores.size(); ++i)
                maximo = qMax(maximo, s.valores[i].ADouble());
    for (const tFranjaGrafico &f : m_franjas)
        maximo = qMax(maximo, f.umbral.ADouble());
    // Un solo punto que no es barra: el eje llega al doble de su valor.
    if (m_aspecto.tipo != tAspectoGrafico::Barras && NumPuntos() == 1 && maximo > 0)
        return 2 * maximo;
    // Otherwise the value is rounded up: 730 gives 800.
    return MaximoRedondo(maximo);
}

double tGrafico::MinimoEjeIzquierdo() const
{
    double minimo = 0;
    // Without bands the axis always starts at 0, even if some values are negative.
    if (m_franjas.isEmpty())
        return minimo;
    const int desde = PrimerPunto(), hasta = desde + PuntosALaVista();
    for (const tSerieGrafico &s : m_series)
        if (s.visible)
            for (int i = desde; i < hasta && i < s.valores.size(); ++i)
                minimo = qMin(minimo, s.valores[i].ADouble());
    for (const tFranjaGrafico &f : m_franjas)
        minimo = qMin(minimo, f.umbral.ADouble());
    // Never above 0, and not rounded here; Escala rounds it to a whole step.
    return minimo;
}

void tGrafico::FijarFranjas(const QList<tFranjaGrafico> &franjas)
{
    m_franjas = franjas;
    Avisar();
}

void tGrafico::FijarPuntoSenalado(const tPuntoSenalado &punto)
{
    m_senalado = punto;
    Avisar();
}

void tGrafico::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The widget paints its whole rectangle with its own fonts and the gradient background.
    Pintar(p, rect(), m_fuentes, false);
}

void tGrafico::mouseDoubleClickEvent(QMouseEvent *e)
{
    // The event is accepted so it does not go on to the parent; listeners react to DobleClic.
    e->accept();
    Q_EMIT DobleClic();
}

namespace {

// Marca de valor por poner: el punto que señala, su texto y el color de su serie.
struct tMarca {
    QPointF punto;
    QString texto;
    QColor color;
};

struct tEntradaLeyenda {
    QColor color;
    QString texto;
};

// Una pintura del gráfico, pieza a pieza y en este orden: fondo, título y pie,
// leyenda, escala, paredes y rejilla, series, ejes con las etiquetas de los
// puntos y marcas de valor. Cada pieza de fuera toma su sitio de `m_resto`, lo
// que queda libre del área.
class tPintorGrafico {
public:
    tPintorGrafico(QPainter &p, const QRectF &area, const tFuentesGrafico &fuentes, const tGrafico &g);

    void Fondo(bool blanco);
    void TituloYPie(const QString &titulo, const QString &pie);
    void Leyenda();
    // Escala de valores y zona del gráfico; false si no queda sitio para él.
    bool Escala();
    void ParedesYRejilla();
    QList<QRectF> Franjas(const QList<tFranjaGrafico> &franjas);
    void Series();
    // Círculo y rótulo del punto señalado; devuelve el rótulo (caja vacía si no está a la vista).
    tGrafico::tMarcaPintada Senalar(const tPuntoSenalado &s, QPointF *punto);
    void EjesYEtiquetas();
    QList<tGrafico::tMarcaPintada> MarcasDeValor();

private:
    void Texto(const QString &t, const QFont &f, const QColor &color, bool arriba);
    QList<tEntradaLeyenda> EntradasLeyenda() const;
    QRectF CajaLeyenda(const QSizeF &tam);
    void Barras();
    void Areas(const QPolygonF &linea, const QColor &c, QPointF z0, QPointF dz);
    void Lineas(const QPolygonF &linea, const QColor &c, QPointF dz);
    void Puntos(const QPolygonF &linea, int serie, QPointF dz);

    // A point past the end of a shorter series counts as 0.
    double Valor(int serie, int punto) const;
    QString Etiqueta(int punto) const;
    QString TextoValor(int serie, int punto) const;
    bool ConMarca(int serie, int punto) const;
    // Maps a value linearly, with m_minimo at the bottom of the front and m_maximo at its top.
    // With 0–800, bottom 400 and height 300, the value 200 maps to 325. m_maximo is at least 1 and
    // m_minimo at most 0, so the span is never zero.
    double Y(double v) const { return m_frente.bottom() - (v - m_minimo) / (m_maximo - m_minimo) * m_frente.height(); }
    // Posición horizontal de un punto: casillas para barras, 1–99 % para el resto.
    double X(int k) const;

    QPainter &p;
    const QRectF m_area;
    const tFuentesGrafico &m_fuentes;
    const tAspectoGrafico &a;
    const QList<tSerieGrafico> &m_series;
    const QString m_formato;
    const QFont m_fEjes, m_fLeyenda, m_fMarcas;
    const QFontMetricsF m_mEjes, m_mLeyenda, m_mMarcas;
    // Height of the axis font. Every margin and gap below is a multiple of it, so the layout
    // scales with the fonts.
    const double u; // unidad de separación
    // m_desde is the absolute index of the first point on this page, and m_cuantos is how many
    // points are shown.
    const int m_desde, m_cuantos;
    double m_maximo;
    // Con franjas puede ser negativo; si no, 0.
    double m_minimo;
    QList<int> m_visibles;
    // Un valor nulo (o que se escribe como cero) no lleva marca.
    QString m_textoCero;
    // Shrinks as the title, footer and legend each take their strip.
    QRectF m_resto;

    double m_paso = 1;
    QStringList m_marcasEje;
    double m_anchoEscala = 0;
    bool m_ejeIzq = false, m_ejeDer = false, m_ejeSup = false, m_ejeInf = false;
    // m_resto minus the room for the axis labels on each side and for the value labels on top.
    QRectF m_zona;
    // Rectángulo frontal; la pared del fondo va desplazada por `m_fondo`.
    QRectF m_frente;
    // Depth offset toward the back: right and up, with y = −0.75 × x. It is (0, 0) without 3D.
    QPointF m_fondo;
    // Horizontal slot per shown point.
    double m_casilla = 0;
    QList<tMarca> m_marcas;
    // Posición de cada punto pintado de las series de líneas, áreas o puntos.
    QHash<int, QPolygonF> m_lineas;
};

tPintorGrafico::tPintorGrafico(QPainter &pintor, const QRectF &area, const tFuentesGrafico &fuentes,
                               const tGrafico &g)
    : p(pintor), m_area(area), m_fuentes(fuentes), a(g.Aspecto()), m_series(g.Series()),
      m_formato(g.FormatoValores()), m_fEjes(Fuente(fuentes.ejes)), m_fLeyenda(Fuente(fuentes.leyenda)),
      m_fMarcas(Fuente(fuentes.marcas)), m_mEjes(m_fEjes, p.device()), m_mLeyenda(m_fLeyenda, p.device()),
      m_mMarcas(m_fMarcas, p.device()), u(m_mEjes.height()), m_desde(g.PrimerPunto()),
      m_cuantos(g.PuntosALaVista()), m_maximo(g.MaximoEjeIzquierdo()), m_minimo(g.MinimoEjeIzquierdo())
{
    for (int i = 0; i < m_series.size(); ++i)
        if (m_series[i].visible)
            m_visibles << i;
    // How zero prints in the value format, so ConMarca can drop values that print the same as
    // zero.
    m_textoCero = FormatearImporte(Dinero(), m_formato);
    m_resto = area.adjusted(u * 0.6, u * 0.4, -u * 0.6, -u * 0.4);
}

double tPintorGrafico::Valor(int serie, int punto) const
{
    const tSerieGrafico &s = m_series[serie];
    return punto < s.valores.size() ? s.valores[punto].ADouble() : 0.0;
}

QString tPintorGrafico::Etiqueta(int punto) const
{
    for (const tSerieGrafico &s : m_series)
        if (punto < s.etiquetas.size())
            return s.etiquetas[punto];
    return QString();
}

QString tPintorGrafico::TextoValor(int serie, int punto) const
{
    const tSerieGrafico &s = m_series[serie];
    // A point a series lacks is written as a zero amount.
    return FormatearImporte(punto < s.valores.size() ? s.valores[punto] : Dinero(), m_formato);
}

bool tPintorGrafico::ConMarca(int serie, int punto) const
{
    const tSerieGrafico &s = m_series[serie];
    // A value gets no label when it is missing, zero, or small enough that the pattern writes it
    // the same as zero.
    return punto < s.valores.size() && !s.valores[punto].EsCero() && TextoValor(serie, punto) != m_textoCero;
}

double tPintorGrafico::X(int k) const
{
    if (a.tipo == tAspectoGrafico::Barras || m_cuantos <= 1)
        return m_frente.left() + m_casilla * (k + 0.5);
    // Other types spread from 1 % to 99 % of the width: width 500 with 11 points puts k 5 at left
    // + 250.
    return m_frente.left() + m_frente.width() * (0.01 + 0.98 * k / (m_cuantos - 1));
}

void tPintorGrafico::Fondo(bool blanco)
{
    // A white background is used for printing; the screen gets a vertical gradient.
    if (blanco) {
        p.fillRect(m_area, Qt::white);
        return;
    }
    QLinearGradient g(m_area.topLeft(), m_area.bottomLeft());
    g.setColorAt(0, QColor(255, 255, 255));
    g.setColorAt(1, QColor(226, 232, 242));
    p.fillRect(m_area, g);
}

// Un texto centrado arriba (título) o abajo (pie) que se queda con su franja.
void tPintorGrafico::Texto(const QString &t, const QFont &f, const QColor &color, bool arriba)
{
    const QFontMetricsF m(f, p.device());
    // The text is measured wrapped to the current width, and its strip is that height plus 0.3u.
    const QRectF caja = m.boundingRect(m_resto, Qt::AlignHCenter | Qt::TextWordWrap, t);
    const double alto = caja.height() + u * 0.3;
    const QRectF donde = arriba ? QRectF(m_resto.left(), m_resto.top(), m_resto.width(), alto)
                                : QRectF(m_resto.left(), m_resto.bottom() - alto, m_resto.width(), alto);
    p.setFont(f);
    p.setPen(color);
    p.drawText(donde, Qt::AlignHCenter | (arriba ? Qt::AlignTop : Qt::AlignBottom) | Qt::TextWordWrap, t);
    (arriba ? m_resto.setTop(m_resto.top() + alto) : m_resto.setBottom(m_resto.bottom() - alto));
}

void tPintorGrafico::TituloYPie(const QString &titulo, const QString &pie)
{
    if (a.tituloVisible && !titulo.isEmpty())
        Texto(titulo, Fuente(m_fuentes.titulo, true), QColor(0, 0, 128), true);
    if (a.pieVisible && !pie.isEmpty())
        Texto(pie, Fuente(m_fuentes.titulo, false, true), QColor(128, 0, 0), false);
}

// Con una sola serie a la vista (o si se pide), un renglón por punto con su
// valor; si no, uno por serie con su nombre.
QList<tEntradaLeyenda> tPintorGrafico::EntradasLeyenda() const
{
    QList<tEntradaLeyenda> entradas;
    const bool valores = a.contenidoLeyenda == tAspectoGrafico::Valores ||
                         (a.contenidoLeyenda == tAspectoGrafico::Automatico && m_visibles.size() == 1);
    if (valores) {
        // Leyenda returns early when there are no series, so index 0 exists here even when none is
        // visible.
        const int s = m_visibles.isEmpty() ? 0 : m_visibles.first();
        // Only the points on the current page are listed.
        for (int i = m_desde; i < m_desde + m_cuantos; ++i)
            entradas.append({ColorPunto(m_series[s], a, i), Etiqueta(i) + QStringLiteral("   ") + TextoValor(s, i)});
    } else {
        for (const tSerieGrafico &s : m_series)
            entradas.append({s.visible ? s.color : s.color.lighter(170), s.nombre});
    }
    return entradas;
}

// Caja de la leyenda en su lado; el resto se queda con lo demás.
QRectF tPintorGrafico::CajaLeyenda(const QSizeF &tam)
{
    QRectF caja;
    // The box is centred along its side. The side strip gives up a gap of u, the top or bottom
    // strip 0.5u, and any other position is treated as the right.
    switch (a.posicionLeyenda) {
    case tAspectoGrafico::Izquierda:
        caja = QRectF(m_resto.left(), m_resto.center().y() - tam.height() / 2, tam.width(), tam.height());
        m_resto.setLeft(caja.right() + u);
        break;
    case tAspectoGrafico::Arriba:
        caja = QRectF(m_resto.center().x() - tam.width() / 2, m_resto.top(), tam.width(), tam.height());
        m_resto.setTop(caja.bottom() + u * 0.5);
        break;
    case tAspectoGrafico::Abajo:
        caja = QRectF(m_resto.center().x() - tam.width() / 2, m_resto.bottom() - tam.height(), tam.width(),
                      tam.height());
        m_resto.setBottom(caja.top() - u * 0.5);
        break;
    default:
        caja = QRectF(m_resto.right() - tam.width(), m_resto.center().y() - tam.height() / 2, tam.width(),
                      tam.height());
        m_resto.setRight(caja.left() - u);
        break;
    }
    return caja;
}

void tPintorGrafico::Leyenda()
{
    if (!a.leyendaVisible || m_series.isEmpty())
        return;
    const QList<tEntradaLeyenda> entradas = EntradasLeyenda();
    const double cuadro = m_mLeyenda.height() * 0.7, alto = m_mLeyenda.height() * 1.15;
    double anchoTexto = 0;
    for (const tEntradaLeyenda &e : entradas)
        anchoTexto = qMax(anchoTexto, m_mLeyenda.horizontalAdvance(e.texto));
    const double anchoEntrada = cuadro + u * 0.5 + anchoTexto;
    const bool horizontal = a.posicionLeyenda == tAspectoGrafico::Arriba || a.posicionLeyenda == tAspectoGrafico::Abajo;
    const double margen = u * 0.5;
    int columnas = 1;
    // Only a top or bottom legend uses columns: as many as fit the width, at most one per entry.
    // Width 600, margin 5, entries 120 and u 10 give 590 / 130 = 4 columns, so 10 entries take 3
    // rows.
    if (horizontal)
        columnas = qMax(1, qMin(int(entradas.size()), int((m_resto.width() - 2 * margen) / (anchoEntrada + u))));
    const int filas = (int(entradas.size()) + columnas - 1) / columnas;
    QSizeF tam(columnas * anchoEntrada + (columnas - 1) * u + 2 * margen, filas * alto + 2 * margen * 0.6);
    // A side legend is capped at 45 % of the remaining width. For top or bottom the cap is 1.45
    // times the width, which only matters when one entry alone is wider than the area.
    tam.setWidth(qMin(tam.width(), m_resto.width() * 0.45 + (horizontal ? m_resto.width() : 0)));
    const QRectF caja = CajaLeyenda(tam);
    p.setPen(QPen(QColor(96, 96, 96), 0));
    p.setBrush(Qt::white);
    p.drawRect(caja);
    p.setFont(m_fLeyenda);
    for (int i = 0; i < entradas.size(); ++i) {
        const int fila = i / columnas, col = i % columnas;
        const double x = caja.left() + margen + col * (anchoEntrada + u);
        const double y = caja.top() + margen * 0.6 + fila * alto;
        p.setPen(QPen(entradas[i].color.darker(160), 0));
        p.setBrush(entradas[i].color);
        p.drawRect(QRectF(x, y + (alto - cuadro) / 2, cuadro, cuadro));
        p.setPen(Qt::black);
        p.drawText(QRectF(x + cuadro + u * 0.5, y, anchoTexto + u, alto), Qt::AlignLeft | Qt::AlignVCenter,
                   entradas[i].texto);
    }
}

bool tPintorGrafico::Escala()
{
    // One division per 2.5u of height, at least two. Range 0–800, height 250 and u 10 give 10
    // divisions, a raw step of 80, a step of 100, and marks from 0 to 800.
    m_paso = PasoRedondo(m_maximo - m_minimo, qMax(2, int(m_resto.height() / (u * 2.5))));
    if (m_minimo < 0) {
        // Bajo cero: los dos extremos caen en una marca de la escala.
        m_minimo = std::floor(m_minimo / m_paso + 1e-9) * m_paso;
        m_maximo = std::ceil(m_maximo / m_paso - 1e-9) * m_paso;
    }
    // The 1e-6 step tolerance keeps the last mark despite accumulated float error. Scale marks are
    // always whole amounts, whatever m_formato says.
    for (double v = m_minimo; v <= m_maximo + m_paso * 1e-6; v += m_paso)
        m_marcasEje << FormatearImporte(Dinero::DesdeDouble(v), QStringLiteral("#,##0"));
    for (const QString &t : std::as_const(m_marcasEje))
        m_anchoEscala = qMax(m_anchoEscala, m_mEjes.horizontalAdvance(t));
    m_ejeIzq = a.ejesVisibles && a.ejeIzquierdo;
    m_ejeDer = a.ejesVisibles && a.ejeDerecho;
    m_ejeSup = a.ejesVisibles && a.ejeSuperior;
    m_ejeInf = a.ejesVisibles && a.ejeInferior;
    m_zona = m_resto;
    m_zona.setLeft(m_zona.left() + (m_ejeIzq ? m_anchoEscala + u * 0.6 : u * 0.3));
    m_zona.setRight(m_zona.right() - (m_ejeDer ? m_anchoEscala + u * 0.6 : u * 0.3));
    m_zona.setBottom(m_zona.bottom() - (m_ejeInf ? u * 1.4 : u * 0.3));
    m_zona.setTop(m_zona.top() + (m_ejeSup ? (m_fuentes.ejeSuperiorSinEtiquetas ? u * 0.5 : u * 1.4) : u * 0.3) +
                  (a.etiquetas ? m_mMarcas.height() * (1.8 + 1.2 * qMax(0, int(m_visibles.size()) - 1)) : 0));
    const int n = qMax(1, m_cuantos);
    const double ancho3D =
        a.vista3D ? qMin(m_zona.width() / n * m_fuentes.profundidad3D * 1.6, m_zona.height() * 0.15) : 0;
    m_fondo = QPointF(ancho3D, -ancho3D * 0.75);
    m_frente = m_zona.adjusted(0, -m_fondo.y(), -m_fondo.x(), 0);
    m_casilla = m_frente.width() / n;
    // Under 10 pixels in either direction there is no chart. Pintar then stops after the legend.
    return !(m_frente.width() < 10 || m_frente.height() < 10);
}

void tPintorGrafico::ParedesYRejilla()
{
    QPen rejilla(QColor(160, 160, 160), 0, Qt::DotLine);
    p.setPen(QPen(QColor(128, 128, 128), 0));
    // In 3D the back wall, floor and left wall are drawn in that order, each a different grey; in
    // 2D there is just a white front.
    if (a.vista3D) {
        p.setBrush(QColor(250, 250, 250));
        p.drawRect(m_frente.translated(m_fondo));
        p.setBrush(QColor(216, 216, 216));
        p.drawPolygon(QPolygonF{m_frente.bottomLeft(), m_frente.bottomRight(), m_frente.bottomRight() + m_fondo,
                                m_frente.bottomLeft() + m_fondo});
        p.setBrush(QColor(236, 236, 236));
        p.drawPolygon(QPolygonF{m_frente.topLeft(), m_frente.bottomLeft(), m_frente.bottomLeft() + m_fondo,
                                m_frente.topLeft() + m_fondo});
    } else {
        p.setBrush(Qt::white);
        p.drawRect(m_frente);
    }
    for (int i = 0; i < m_marcasEje.size(); ++i) {
        const double yy = Y(m_minimo + i * m_paso);
        // No grid line at the lowest mark, whose edge the floor or frame already draws. Grid lines
        // lie on the back wall, with a matching stroke across the left wall in 3D.
        if (i > 0) {
            p.setPen(rejilla);
            p.drawLine(QPointF(m_frente.left(), yy) + m_fondo, QPointF(m_frente.right(), yy) + m_fondo);
            if (a.vista3D)
                p.drawLine(QPointF(m_frente.left(), yy), QPointF(m_frente.left(), yy) + m_fondo);
        }
        p.setFont(m_fEjes);
        p.setPen(Qt::black);
        if (m_ejeIzq)
            p.drawText(QRectF(m_resto.left(), yy - u / 2, m_frente.left() - m_resto.left() - u * 0.4, u),
                       Qt::AlignRight | Qt::AlignVCenter, m_marcasEje[i]);
        if (m_ejeDer)
            p.drawText(QRectF(m_zona.right() + u * 0.4, yy + m_fondo.y() - u / 2, m_anchoEscala + u, u),
                       Qt::AlignLeft | Qt::AlignVCenter, m_marcasEje[i]);
    }
}

// Cada franja cubre el frente desde su umbral hacia abajo, con una raya en el umbral.
QList<QRectF> tPintorGrafico::Franjas(const QList<tFranjaGrafico> &franjas)
{
    QList<QRectF> pintadas;
    for (const tFranjaGrafico &f : franjas) {
        // The threshold is kept inside the front, so a band outside the scale fills all of it or
        // none of it. The alpha of 70 lets the grid show through, and series painted later lie on
        // top.
        const double yy = qBound(m_frente.top(), Y(f.umbral.ADouble()), m_frente.bottom());
        const QRectF r(QPointF(m_frente.left(), yy), m_frente.bottomRight());
        QColor relleno = f.color;
        relleno.setAlpha(70);
        p.fillRect(r, relleno);
        p.setPen(QPen(f.color.darker(130), 1, Qt::DashLine));
        p.drawLine(r.topLeft(), r.topRight());
        pintadas << r;
    }
    return pintadas;
}

tGrafico::tMarcaPintada tPintorGrafico::Senalar(const tPuntoSenalado &s, QPointF *punto)
{
    const int j = s.punto - m_desde;
    const auto it = m_lineas.constFind(s.serie);
    // Only line, area and point series record positions in m_lineas. A bar chart, a hidden series
    // or a point on another page draws nothing, returns an empty box and leaves *punto untouched.
    if (it == m_lineas.constEnd() || j < 0 || j >= it->size())
        return {};
    const QPointF c = it->at(j);
    *punto = c;
    const double radio = u * 0.35;
    p.setPen(QPen(QColor(128, 0, 0), 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, radio, radio);
    // El rótulo va bajo el punto si cabe en el frente; si no, encima. Nunca se sale por los lados.
    p.setFont(m_fMarcas);
    const QSizeF tam(m_mMarcas.horizontalAdvance(s.texto) + m_mMarcas.height() * 0.6, m_mMarcas.height() * 1.2);
    const double x = qBound(m_frente.left(), c.x() - tam.width() / 2, m_frente.right() - tam.width());
    double y = c.y() + radio + u * 0.3;
    // The label goes below the point if it fits inside the front, otherwise above it. The x clamp
    // keeps it within the front's sides.
    if (y + tam.height() > m_frente.bottom())
        y = c.y() - radio - u * 0.3 - tam.height();
    const QRectF caja(QPointF(x, y), tam);
    p.setPen(QPen(QColor(128, 0, 0), 0));
    p.setBrush(QColor(255, 255, 225));
    p.drawRect(caja);
    p.setPen(Qt::black);
    p.drawText(caja, Qt::AlignCenter, s.texto);
    return {caja, s.texto};
}

void tPintorGrafico::Barras()
{
    const int k = qMax(1, int(m_visibles.size()));
    // The bar group takes 70 % of the slot, split evenly among the visible series, and each bar
    // draws 92 % of its share. Slot 60 with 3 series gives a group of 42 and shares of 14, so bars
    // are 12.88 wide and start 9 in.
    const double grupo = m_casilla * 0.7, anchoBarra = grupo / k;
    for (int j = 0; j < m_cuantos; ++j)
        for (int v = 0; v < m_visibles.size(); ++v) {
            const int s = m_visibles[v], punto = m_desde + j;
            const double l = m_frente.left() + m_casilla * j + (m_casilla - grupo) / 2 + v * anchoBarra;
            const double val = Valor(s, punto);
            // Bars run from the value to zero, so negative values hang below the zero line.
            const QRectF r(QPointF(l, Y(val)), QPointF(l + anchoBarra * 0.92, Y(0)));
            DibujarBarra(p, r, ColorPunto(m_series[s], a, punto), a.estiloBarra,
                         QPointF(qMin(m_fondo.x(), anchoBarra * 0.6), -qMin(m_fondo.x(), anchoBarra * 0.6) * 0.75),
                         a.vista3D);
            if (ConMarca(s, punto))
                m_marcas.append({QPointF(r.center().x(), r.normalized().top()), TextoValor(s, punto), m_series[s].color});
        }
}

void tPintorGrafico::Areas(const QPolygonF &linea, const QColor &c, QPointF z0, QPointF dz)
{
    const QPen borde(c.darker(150), 0);
    QPolygonF pol = linea;
    // Closes the polygon down to the zero line at this series' own depth.
    pol << QPointF(linea.last().x(), Y(0) + z0.y()) << QPointF(linea.first().x(), Y(0) + z0.y());
    if (a.vista3D) {
        p.setPen(borde);
        p.setBrush(c.lighter(130));
        // In 3D the top ribbon is drawn segment by segment, then the right end cap, with the front
        // face last. In 2D the fill is translucent so areas behind stay visible.
        for (int j = 0; j + 1 < linea.size(); ++j)
            p.drawPolygon(QPolygonF{linea[j], linea[j + 1], linea[j + 1] + dz, linea[j] + dz});
        p.setBrush(c.darker(130));
        p.drawPolygon(QPolygonF{linea.last(), pol[pol.size() - 2], pol[pol.size() - 2] + dz, linea.last() + dz});
    }
    QColor relleno = c;
    if (!a.vista3D)
        relleno.setAlpha(190);
    p.setPen(borde);
    p.setBrush(relleno);
    p.drawPolygon(pol);
}

void tPintorGrafico::Lineas(const QPolygonF &linea, const QColor &c, QPointF dz)
{
    if (!a.vista3D) {
        p.setPen(QPen(c, 2));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(linea);
        // A lone point would leave the polyline invisible, so it is drawn as a dot.
        if (linea.size() == 1)
            p.drawPoint(linea[0]);
        return;
    }
    // En 3D, una cinta: más oscura donde sube, más clara donde baja.
    p.setPen(QPen(c.darker(150), 1));
    for (int j = 0; j + 1 < linea.size(); ++j) {
        const bool sube = linea[j + 1].y() < linea[j].y();
        p.setBrush(sube ? c.darker(115) : c.lighter(120));
        p.drawPolygon(QPolygonF{linea[j], linea[j + 1], linea[j + 1] + dz, linea[j] + dz});
    }
    // In 3D a lone point becomes a 6-pixel strip running into the depth.
    if (linea.size() == 1) {
        p.setBrush(c);
        p.drawPolygon(QPolygonF{linea[0] - QPointF(3, 0), linea[0] + QPointF(3, 0), linea[0] + QPointF(3, 0) + dz,
                                linea[0] - QPointF(3, 0) + dz});
    }
}

void tPintorGrafico::Puntos(const QPolygonF &linea, int serie, QPointF dz)
{
    // Radius is 12 % of the slot, kept between 3 pixels and 0.6u. Each dot sits halfway into its
    // series' depth strip.
    const double radio = qBound(3.0, m_casilla * 0.12, u * 0.6);
    for (int j = 0; j < linea.size(); ++j) {
        const QPointF centro = linea[j] + dz / 2;
        const QColor cp = ColorPunto(m_series[serie], a, m_desde + j);
        if (a.vista3D) {
            QRadialGradient g(centro - QPointF(radio / 3, radio / 3), radio * 1.3);
            g.setColorAt(0, cp.lighter(170));
            g.setColorAt(1, cp.darker(110));
            p.setBrush(g);
        } else {
            p.setBrush(cp);
        }
        p.setPen(QPen(cp.darker(170), 0));
        p.drawEllipse(centro, radio, radio);
    }
}

void tPintorGrafico::Series()
{
    // Clipped to the whole area, so shapes and 3D offsets do not paint past it. Pintar's restore
    // removes the clip.
    p.setClipRect(m_area);
    if (a.tipo == tAspectoGrafico::Barras) {
        Barras();
        return;
    }
    // En 3D cada serie ocupa su franja de fondo; la primera va detrás (los
    // ingresos suelen ser mayores y no tapan a los gastos).
    const int k = qMax(1, int(m_visibles.size()));
    for (int v = 0; v < m_visibles.size(); ++v) {
        const int s = m_visibles[v];
        const QColor c = m_series[s].color;
        // The first visible series takes the farthest strip. With two series and depth (20, −15),
        // series 0 spans (10, −7.5)–(20, −15) and series 1 spans (0, 0)–(10, −7.5); in 2D all
        // strips collapse to zero.
        const int z = k - 1 - v;
        const QPointF z0 = m_fondo * (double(z) / k), z1 = m_fondo * (double(z + 1) / k);
        QPolygonF linea;
        for (int j = 0; j < m_cuantos; ++j)
            linea << QPointF(X(j), Y(Valor(s, m_desde + j))) + z0;
        // Points are stored at the middle of the strip, where Senalar draws its circle and where
        // value labels point.
        m_lineas.insert(s, linea.translated((z1 - z0) / 2));
        if (a.tipo == tAspectoGrafico::Areas)
            Areas(linea, c, z0, z1 - z0);
        else if (a.tipo == tAspectoGrafico::Lineas)
            Lineas(linea, c, z1 - z0);
        else
            Puntos(linea, s, z1 - z0);
        for (int j = 0; j < linea.size(); ++j)
            if (ConMarca(s, m_desde + j))
                m_marcas.append({linea[j] + (z1 - z0) / 2, TextoValor(s, m_desde + j), c});
    }
}

void tPintorGrafico::EjesYEtiquetas()
{
    p.setPen(QPen(Qt::black, 0));
    // The left and bottom axes follow the front; the right and top axes follow the back edge of
    // the zone.
    if (m_ejeIzq)
        p.drawLine(m_frente.topLeft(), m_frente.bottomLeft());
    if (m_ejeInf)
        p.drawLine(m_frente.bottomLeft(), m_frente.bottomRight());
    if (m_ejeDer)
        p.drawLine(m_zona.topRight(), QPointF(m_zona.right(), m_frente.bottom() + m_fondo.y()));
    if (m_ejeSup)
        p.drawLine(m_frente.topLeft() + m_fondo, QPointF(m_zona.right(), m_zona.top()));
    p.setFont(m_fEjes);
    double ultimo = -1e9;
    for (int j = 0; j < m_cuantos; ++j) {
        const QString t = Etiqueta(m_desde + j);
        if (t.isEmpty())
            continue; // un punto sin etiqueta no quita sitio a las demás
        const double w = m_mEjes.horizontalAdvance(t);
        // Las de los extremos no se salen del gráfico ni pisan la escala.
        const double xx = qBound(m_frente.left() + w / 2 - u * 0.3, X(j), m_frente.right() - w / 2 + u * 0.3);
        // A label that would come within 0.4u of the last drawn one is skipped. Labels 40 wide
        // with points 30 apart are drawn every other point.
        if (xx - w / 2 < ultimo + u * 0.4)
            continue; // no caben todas: se salta la que se montaría
        ultimo = xx + w / 2;
        if (m_ejeInf)
            p.drawText(QRectF(xx - w / 2 - u, m_frente.bottom() + u * 0.2, w + 2 * u, u), Qt::AlignCenter, t);
        if (m_ejeSup && !m_fuentes.ejeSuperiorSinEtiquetas)
            p.drawText(QRectF(xx - w / 2 - u + m_fondo.x(), m_zona.top() - u * 1.3, w + 2 * u, u), Qt::AlignCenter, t);
    }
}

// Marcas de valor: ninguna pisa a otra (las de barras vecinas se apilan).
QList<tGrafico::tMarcaPintada> tPintorGrafico::MarcasDeValor()
{
    QList<tGrafico::tMarcaPintada> pintadas;
    // Labels show only when "etiquetas" is on; positions are still collected either way.
    if (!a.etiquetas || m_marcas.isEmpty())
        return pintadas;
    p.setFont(m_fMarcas);
    // The gap between a point and its label is 0.6 font heights, leaving room for the leader line.
    const double flecha = m_mMarcas.height() * 0.6;
    QList<QSizeF> tamanos;
    QList<QPointF> puntos;
    for (const tMarca &m : std::as_const(m_marcas)) {
        tamanos << QSizeF(m_mMarcas.horizontalAdvance(m.texto) + m_mMarcas.height() * 0.5, m_mMarcas.height() * 1.05);
        puntos << m.punto;
    }
    // A lo ancho, entre las escalas; a lo alto, todo lo que queda bajo el título.
    const QRectF limite(QPointF(m_zona.left(), m_resto.top()), QPointF(m_zona.right(), m_resto.bottom()));
    const QList<QRectF> cajas = ColocarMarcas(tamanos, puntos, flecha, limite);
    p.setPen(QPen(QColor(96, 96, 96), 0));
    for (int i = 0; i < m_marcas.size(); ++i) {
        const QRectF &caja = cajas[i];
        if (caja.isEmpty())
            continue;
        const QPointF &m = m_marcas[i].punto;
        // The leader ends at the box's top edge when the box is below the point, otherwise at its
        // bottom edge. Its x is kept within the box.
        const double hasta = caja.top() > m.y() ? caja.top() : caja.bottom();
        p.drawLine(m, QPointF(qBound(caja.left(), m.x(), caja.right()), hasta));
    }
    // Boxes are drawn after all the leaders, so no leader crosses a box.
    for (int i = 0; i < m_marcas.size(); ++i) {
        const QRectF &caja = cajas[i];
        if (caja.isEmpty())
            continue;
        p.setPen(QPen(QColor(96, 96, 96), 0));
        p.setBrush(QColor(255, 255, 225));
        p.drawRect(caja);
        p.setPen(Qt::black);
        p.drawText(caja, Qt::AlignCenter, m_marcas[i].texto);
        // Only placed labels are returned, so indices here no longer match m_marcas.
        pintadas.append({caja, m_marcas[i].texto});
    }
    return pintadas;
}

} // namespace

void tGrafico::Pintar(QPainter &p, const QRectF &area, const tFuentesGrafico &fuentes, bool fondoBlanco) const
{
    // save and restore leave the caller's painter as it was, including the clip set in Series.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The painter and fonts come as parameters, while paintEvent passes the widget's own fonts and
    // the gradient background. The steps must run in this order because each one takes space from
    // what the previous ones left.
    tPintorGrafico pintor(p, area, fuentes, *this);
    pintor.Fondo(fondoBlanco);
    pintor.TituloYPie(m_titulo, m_pie);
    pintor.Leyenda();
    if (pintor.Escala()) {
        pintor.ParedesYRejilla();
        m_franjasPintadas = pintor.Franjas(m_franjas);
        pintor.Series();
        pintor.EjesYEtiquetas();
        m_marcasPintadas = pintor.MarcasDeValor();
        // Reset before each highlight, so a point not in view leaves a null position.
        m_puntoPintado = QPointF();
        m_rotuloPintado = m_senalado.serie >= 0 ? pintor.Senalar(m_senalado, &m_puntoPintado) : tMarcaPintada{};
    } else {
        // With no room for the chart, no bands or highlight label were painted, so their records
        // are emptied.
        m_franjasPintadas.clear();
        m_rotuloPintado = {};
    }
    p.restore();
}

} // namespace velquin
