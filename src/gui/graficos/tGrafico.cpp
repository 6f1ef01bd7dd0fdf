#include "gui/graficos/tGrafico.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <QDateTime>
#include <QFontMetricsF>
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

QColor ColorPunto(const tSerieGrafico &s, const tAspectoGrafico &a, int punto)
{
    return a.colorPorPunto ? kPaleta[punto % int(std::size(kPaleta))] : s.color;
}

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
    if (rango <= 0 || divisiones < 1)
        return 1;
    const double bruto = rango / divisiones;
    const double potencia = std::pow(10.0, std::floor(std::log10(bruto)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (bruto <= m * potencia)
            return m * potencia;
    return 10 * potencia;
}

double MaximoRedondo(double maximo)
{
    if (maximo <= 0)
        return 1;
    const double paso = PasoRedondo(maximo, 5);
    return std::ceil(maximo / paso - 1e-9) * paso;
}

// Figura de una barra estampada hacia el fondo: da cuerpo en 3D a las formas curvas.
void Estampar(QPainter &p, const QPainterPath &forma, QPointF fondo, const QColor &color)
{
    const int pasos = qMax(1, int(std::ceil(std::hypot(fondo.x(), fondo.y()))));
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    for (int i = pasos; i >= 1; --i)
        p.drawPath(forma.translated(fondo * (double(i) / pasos)));
}

void DibujarBarra(QPainter &p, QRectF r, const QColor &c, int estilo, QPointF fondo, bool tresD)
{
    r = r.normalized();
    const QColor borde = c.darker(170);
    const QColor arriba = c.lighter(135);
    const QColor lado = c.darker(140);
    const double l = r.left(), d = r.right(), t = r.top(), b = r.bottom(), cx = r.center().x();
    const QPointF f = tresD ? fondo : QPointF();
    QPen pen(borde, 0);
    pen.setCosmetic(true);
    auto caja = [&](const QBrush &frente) {
        if (tresD) {
            p.setPen(pen);
            p.setBrush(arriba);
            p.drawPolygon(QPolygonF{{l, t}, {d, t}, QPointF(d, t) + f, QPointF(l, t) + f});
            p.setBrush(lado);
            p.drawPolygon(QPolygonF{{d, t}, {d, b}, QPointF(d, b) + f, QPointF(d, t) + f});
        }
        p.setPen(pen);
        p.setBrush(frente);
        p.drawRect(r);
    };
    switch (estilo) {
    case tAspectoGrafico::Piramide:
    case tAspectoGrafico::PiramideInvertida: {
        const bool invertida = estilo == tAspectoGrafico::PiramideInvertida;
        const double base = invertida ? t : b;
        const QPointF vertice = QPointF(cx, invertida ? b : t) + f / 2;
        p.setPen(pen);
        if (tresD) {
            if (invertida) {
                p.setBrush(arriba);
                p.drawPolygon(QPolygonF{{l, t}, {d, t}, QPointF(d, t) + f, QPointF(l, t) + f});
            }
            p.setBrush(lado);
            p.drawPolygon(QPolygonF{{d, base}, QPointF(d, base) + f, vertice});
        }
        p.setBrush(c);
        p.drawPolygon(QPolygonF{{l, base}, {d, base}, vertice});
        break;
    }
    case tAspectoGrafico::Cilindro: {
        QLinearGradient g(l, 0, d, 0);
        g.setColorAt(0, c.darker(150));
        g.setColorAt(0.35, c.lighter(150));
        g.setColorAt(1, c.darker(170));
        const double alto = tresD ? qMax(std::abs(f.y()), r.width() * 0.25) : 0;
        const QRectF cuerpo(l + f.x() / 2, t + f.y() / 2, r.width(), r.height());
        p.setPen(pen);
        p.setBrush(QBrush(QLinearGradient(g)));
        if (tresD) {
            QLinearGradient g2(cuerpo.left(), 0, cuerpo.right(), 0);
            g2.setStops(g.stops());
            QPainterPath cuerpoPath;
            cuerpoPath.addRect(cuerpo);
            cuerpoPath.addEllipse(QRectF(cuerpo.left(), cuerpo.bottom() - alto / 2, cuerpo.width(), alto));
            p.setBrush(g2);
            p.drawPath(cuerpoPath.simplified());
            p.setBrush(arriba);
            p.drawEllipse(QRectF(cuerpo.left(), cuerpo.top() - alto / 2, cuerpo.width(), alto));
        } else {
            p.drawRect(r);
        }
        break;
    }
    case tAspectoGrafico::Elipse: {
        QPainterPath forma;
        forma.addEllipse(r);
        if (tresD)
            Estampar(p, forma, f, lado);
        QRadialGradient g(r.center() - QPointF(r.width() / 5, r.height() / 5), qMax(r.width(), r.height()) * 0.7);
        g.setColorAt(0, c.lighter(160));
        g.setColorAt(1, c);
        p.setPen(pen);
        p.setBrush(tresD ? QBrush(g) : QBrush(c));
        p.drawPath(forma);
        break;
    }
    case tAspectoGrafico::Flecha: {
        const double cabeza = qMin(r.width() * 0.7, r.height() / 2);
        const double medio = r.width() / 4;
        QPolygonF flecha{{cx - medio, b}, {cx + medio, b}, {cx + medio, t + cabeza}, {d, t + cabeza},
                         {cx, t},         {l, t + cabeza}, {cx - medio, t + cabeza}};
        if (r.height() < 1)
            flecha = QPolygonF{{l, b}, {d, b}, {cx, t}};
        QPainterPath forma;
        forma.addPolygon(flecha);
        forma.closeSubpath();
        if (tresD)
            Estampar(p, forma, f, lado);
        p.setPen(pen);
        p.setBrush(c);
        p.drawPath(forma);
        break;
    }
    case tAspectoGrafico::RectanguloGradiente: {
        QLinearGradient g(0, t, 0, b);
        g.setColorAt(0, c);
        g.setColorAt(1, Qt::white);
        caja(QBrush(g));
        break;
    }
    default: caja(c); break;
    }
}

} // namespace

QList<QRectF> ColocarMarcas(const QList<QSizeF> &tamanos, const QList<QPointF> &puntos, double separacion,
                            const QRectF &limite)
{
    QList<QRectF> cajas(tamanos.size());
    // De izquierda a derecha: cada una se compara con las ya puestas.
    QList<int> orden(tamanos.size());
    std::iota(orden.begin(), orden.end(), 0);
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
        if (t.width() > limite.width() || t.height() > limite.height())
            continue;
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
    return QStringLiteral("\n%1    %2 %3 %4")
        .arg(tituloPrograma, NombreDia(ahora.date()), FechaATexto(ahora.date()), HoraATexto(ahora.time()));
}

tGrafico::tGrafico(QWidget *padre) : QWidget(padre)
{
    setMinimumSize(200, 150);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void tGrafico::Avisar()
{
    update();
    Q_EMIT Cambiado();
}

void tGrafico::FijarSeries(const QList<tSerieGrafico> &series)
{
    QList<tSerieGrafico> nuevas = series;
    for (int i = 0; i < nuevas.size() && i < m_series.size(); ++i)
        nuevas[i].visible = m_series[i].visible;
    m_series = nuevas;
    m_pagina = qBound(1, m_pagina, NumPaginas());
    Avisar();
}

void tGrafico::FijarSerieVisible(int serie, bool visible)
{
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
    const bool pagina = aspecto.paginaUnica != m_aspecto.paginaUnica;
    m_aspecto = aspecto;
    if (pagina)
        m_pagina = 1;
    m_pagina = qBound(1, m_pagina, NumPaginas());
    Avisar();
}

void tGrafico::RestaurarOpciones(const tBloqueGrafico &b)
{
    if (!b.Guardado())
        return;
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
    b.FijarGuardado(true);
}

void tGrafico::FijarPuntosPorPagina(int puntos)
{
    m_puntosPorPagina = qMax(1, puntos);
    m_pagina = qBound(1, m_pagina, NumPaginas());
    Avisar();
}

int tGrafico::NumPuntos() const
{
    int n = 0;
    for (const tSerieGrafico &s : m_series)
        n = qMax(n, int(s.valores.size()));
    return n;
}

int tGrafico::NumPaginas() const
{
    if (m_aspecto.paginaUnica)
        return 1;
    return qMax(1, (NumPuntos() + m_puntosPorPagina - 1) / m_puntosPorPagina);
}

void tGrafico::FijarPagina(int pagina)
{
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
    return m_aspecto.paginaUnica ? n : qBound(0, n, m_puntosPorPagina);
}

double tGrafico::MaximoEjeIzquierdo() const
{
    double maximo = 0;
    const int desde = PrimerPunto(), hasta = desde + PuntosALaVista();
    for (const tSerieGrafico &s : m_series)
        if (s.visible)
            for (int i = desde; i < hasta && i < s.valores.size(); ++i)
                maximo = qMax(maximo, s.valores[i].ADouble());
    // Un solo punto que no es barra: el eje llega al doble de su valor.
    if (m_aspecto.tipo != tAspectoGrafico::Barras && NumPuntos() == 1 && maximo > 0)
        return 2 * maximo;
    return MaximoRedondo(maximo);
}

void tGrafico::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    Pintar(p, rect(), m_fuentes, false);
}

void tGrafico::mouseDoubleClickEvent(QMouseEvent *e)
{
    e->accept();
    Q_EMIT DobleClic();
}

void tGrafico::Pintar(QPainter &p, const QRectF &area, const tFuentesGrafico &fuentes, bool fondoBlanco) const
{
    const tAspectoGrafico &a = m_aspecto;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Fondo.
    if (fondoBlanco) {
        p.fillRect(area, Qt::white);
    } else {
        QLinearGradient g(area.topLeft(), area.bottomLeft());
        g.setColorAt(0, QColor(255, 255, 255));
        g.setColorAt(1, QColor(226, 232, 242));
        p.fillRect(area, g);
    }
    const QFont fEjes = Fuente(fuentes.ejes), fLeyenda = Fuente(fuentes.leyenda), fMarcas = Fuente(fuentes.marcas);
    const QFontMetricsF mEjes(fEjes, p.device()), mLeyenda(fLeyenda, p.device()), mMarcas(fMarcas, p.device());
    const double u = mEjes.height(); // unidad de separación
    QRectF resto = area.adjusted(u * 0.6, u * 0.4, -u * 0.6, -u * 0.4);

    // Título y pie.
    auto texto = [&](const QString &t, const QFont &f, const QColor &color, bool arriba) {
        const QFontMetricsF m(f, p.device());
        const QRectF caja = m.boundingRect(resto, Qt::AlignHCenter | Qt::TextWordWrap, t);
        const double alto = caja.height() + u * 0.3;
        const QRectF donde = arriba ? QRectF(resto.left(), resto.top(), resto.width(), alto)
                                    : QRectF(resto.left(), resto.bottom() - alto, resto.width(), alto);
        p.setFont(f);
        p.setPen(color);
        p.drawText(donde, Qt::AlignHCenter | (arriba ? Qt::AlignTop : Qt::AlignBottom) | Qt::TextWordWrap, t);
        (arriba ? resto.setTop(resto.top() + alto) : resto.setBottom(resto.bottom() - alto));
    };
    if (a.tituloVisible && !m_titulo.isEmpty())
        texto(m_titulo, Fuente(fuentes.titulo, true), QColor(0, 0, 128), true);
    if (a.pieVisible && !m_pie.isEmpty())
        texto(m_pie, Fuente(fuentes.titulo, false, true), QColor(128, 0, 0), false);

    const int desde = PrimerPunto();
    const int cuantos = PuntosALaVista();
    QList<int> visibles;
    for (int i = 0; i < m_series.size(); ++i)
        if (m_series[i].visible)
            visibles << i;
    auto valor = [&](int serie, int punto) {
        const tSerieGrafico &s = m_series[serie];
        return punto < s.valores.size() ? s.valores[punto].ADouble() : 0.0;
    };
    auto etiqueta = [&](int punto) {
        for (const tSerieGrafico &s : m_series)
            if (punto < s.etiquetas.size())
                return s.etiquetas[punto];
        return QString();
    };
    auto textoValor = [&](int serie, int punto) {
        const tSerieGrafico &s = m_series[serie];
        return FormatearImporte(punto < s.valores.size() ? s.valores[punto] : Dinero(), m_formato);
    };
    // Un valor nulo (o que se escribe como cero) no lleva marca.
    const QString textoCero = FormatearImporte(Dinero(), m_formato);
    auto conMarca = [&](int serie, int punto) {
        const tSerieGrafico &s = m_series[serie];
        return punto < s.valores.size() && !s.valores[punto].EsCero() && textoValor(serie, punto) != textoCero;
    };

    // Leyenda.
    if (a.leyendaVisible && !m_series.isEmpty()) {
        struct Entrada {
            QColor color;
            QString texto;
        };
        QList<Entrada> entradas;
        const bool valores = a.contenidoLeyenda == tAspectoGrafico::Valores ||
                             (a.contenidoLeyenda == tAspectoGrafico::Automatico && visibles.size() == 1);
        if (valores) {
            const int s = visibles.isEmpty() ? 0 : visibles.first();
            for (int i = desde; i < desde + cuantos; ++i)
                entradas.append({ColorPunto(m_series[s], a, i), etiqueta(i) + QStringLiteral("   ") + textoValor(s, i)});
        } else {
            for (const tSerieGrafico &s : m_series)
                entradas.append({s.visible ? s.color : s.color.lighter(170), s.nombre});
        }
        const double cuadro = mLeyenda.height() * 0.7, alto = mLeyenda.height() * 1.15;
        double anchoTexto = 0;
        for (const Entrada &e : entradas)
            anchoTexto = qMax(anchoTexto, mLeyenda.horizontalAdvance(e.texto));
        const double anchoEntrada = cuadro + u * 0.5 + anchoTexto;
        const bool horizontal = a.posicionLeyenda == tAspectoGrafico::Arriba || a.posicionLeyenda == tAspectoGrafico::Abajo;
        const double margen = u * 0.5;
        int columnas = 1;
        if (horizontal)
            columnas = qMax(1, qMin(int(entradas.size()), int((resto.width() - 2 * margen) / (anchoEntrada + u))));
        const int filas = (int(entradas.size()) + columnas - 1) / columnas;
        QSizeF tam(columnas * anchoEntrada + (columnas - 1) * u + 2 * margen, filas * alto + 2 * margen * 0.6);
        tam.setWidth(qMin(tam.width(), resto.width() * 0.45 + (horizontal ? resto.width() : 0)));
        QRectF caja;
        switch (a.posicionLeyenda) {
        case tAspectoGrafico::Izquierda:
            caja = QRectF(resto.left(), resto.center().y() - tam.height() / 2, tam.width(), tam.height());
            resto.setLeft(caja.right() + u);
            break;
        case tAspectoGrafico::Arriba:
            caja = QRectF(resto.center().x() - tam.width() / 2, resto.top(), tam.width(), tam.height());
            resto.setTop(caja.bottom() + u * 0.5);
            break;
        case tAspectoGrafico::Abajo:
            caja = QRectF(resto.center().x() - tam.width() / 2, resto.bottom() - tam.height(), tam.width(), tam.height());
            resto.setBottom(caja.top() - u * 0.5);
            break;
        default:
            caja = QRectF(resto.right() - tam.width(), resto.center().y() - tam.height() / 2, tam.width(), tam.height());
            resto.setRight(caja.left() - u);
            break;
        }
        p.setPen(QPen(QColor(96, 96, 96), 0));
        p.setBrush(Qt::white);
        p.drawRect(caja);
        p.setFont(fLeyenda);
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

    // Escala de valores.
    const double maximo = MaximoEjeIzquierdo();
    const double paso = PasoRedondo(maximo, qMax(2, int(resto.height() / (u * 2.5))));
    QStringList marcasEje;
    for (double v = 0; v <= maximo + paso * 1e-6; v += paso)
        marcasEje << FormatearImporte(Dinero::DesdeDouble(v), QStringLiteral("#,##0"));
    double anchoEscala = 0;
    for (const QString &t : marcasEje)
        anchoEscala = qMax(anchoEscala, mEjes.horizontalAdvance(t));
    const bool ejeIzq = a.ejesVisibles && a.ejeIzquierdo, ejeDer = a.ejesVisibles && a.ejeDerecho;
    const bool ejeSup = a.ejesVisibles && a.ejeSuperior, ejeInf = a.ejesVisibles && a.ejeInferior;
    QRectF zona = resto;
    zona.setLeft(zona.left() + (ejeIzq ? anchoEscala + u * 0.6 : u * 0.3));
    zona.setRight(zona.right() - (ejeDer ? anchoEscala + u * 0.6 : u * 0.3));
    zona.setBottom(zona.bottom() - (ejeInf ? u * 1.4 : u * 0.3));
    zona.setTop(zona.top() + (ejeSup ? (fuentes.ejeSuperiorSinEtiquetas ? u * 0.5 : u * 1.4) : u * 0.3) +
                (a.etiquetas ? mMarcas.height() * (1.8 + 1.2 * qMax(0, int(visibles.size()) - 1)) : 0));
    const int n = qMax(1, cuantos);
    const double ancho3D = a.vista3D ? qMin(zona.width() / n * fuentes.profundidad3D * 1.6, zona.height() * 0.15) : 0;
    const QPointF fondo(ancho3D, -ancho3D * 0.75);
    // Rectángulo frontal; la pared del fondo va desplazada por `fondo`.
    QRectF frente = zona.adjusted(0, -fondo.y(), -fondo.x(), 0);
    if (frente.width() < 10 || frente.height() < 10) {
        p.restore();
        return;
    }
    auto y = [&](double v) { return frente.bottom() - v / maximo * frente.height(); };

    // Paredes y rejilla.
    QPen rejilla(QColor(160, 160, 160), 0, Qt::DotLine);
    p.setPen(QPen(QColor(128, 128, 128), 0));
    if (a.vista3D) {
        p.setBrush(QColor(250, 250, 250));
        p.drawRect(frente.translated(fondo));
        p.setBrush(QColor(216, 216, 216));
        p.drawPolygon(QPolygonF{frente.bottomLeft(), frente.bottomRight(), frente.bottomRight() + fondo,
                                frente.bottomLeft() + fondo});
        p.setBrush(QColor(236, 236, 236));
        p.drawPolygon(QPolygonF{frente.topLeft(), frente.bottomLeft(), frente.bottomLeft() + fondo,
                                frente.topLeft() + fondo});
    } else {
        p.setBrush(Qt::white);
        p.drawRect(frente);
    }
    for (int i = 0; i < marcasEje.size(); ++i) {
        const double yy = y(i * paso);
        if (i > 0) {
            p.setPen(rejilla);
            p.drawLine(QPointF(frente.left(), yy) + fondo, QPointF(frente.right(), yy) + fondo);
            if (a.vista3D)
                p.drawLine(QPointF(frente.left(), yy), QPointF(frente.left(), yy) + fondo);
        }
        p.setFont(fEjes);
        p.setPen(Qt::black);
        if (ejeIzq)
            p.drawText(QRectF(resto.left(), yy - u / 2, frente.left() - resto.left() - u * 0.4, u),
                       Qt::AlignRight | Qt::AlignVCenter, marcasEje[i]);
        if (ejeDer)
            p.drawText(QRectF(zona.right() + u * 0.4, yy + fondo.y() - u / 2, anchoEscala + u, u),
                       Qt::AlignLeft | Qt::AlignVCenter, marcasEje[i]);
    }

    // Posición horizontal de cada punto: casillas para barras, 1–99 % para el resto.
    const bool barras = a.tipo == tAspectoGrafico::Barras;
    const double casilla = frente.width() / n;
    auto x = [&](int k) {
        if (barras || cuantos <= 1)
            return frente.left() + casilla * (k + 0.5);
        return frente.left() + frente.width() * (0.01 + 0.98 * k / (cuantos - 1));
    };

    // Series.
    struct Marca {
        QPointF punto;
        QString texto;
        QColor color;
    };
    QList<Marca> marcas;
    p.setClipRect(area);
    if (barras) {
        const int k = qMax(1, int(visibles.size()));
        const double grupo = casilla * 0.7, anchoBarra = grupo / k;
        for (int j = 0; j < cuantos; ++j)
            for (int v = 0; v < visibles.size(); ++v) {
                const int s = visibles[v], punto = desde + j;
                const double l = frente.left() + casilla * j + (casilla - grupo) / 2 + v * anchoBarra;
                const double val = valor(s, punto);
                const QRectF r(QPointF(l, y(val)), QPointF(l + anchoBarra * 0.92, y(0)));
                DibujarBarra(p, r, ColorPunto(m_series[s], a, punto), a.estiloBarra,
                             QPointF(qMin(fondo.x(), anchoBarra * 0.6), -qMin(fondo.x(), anchoBarra * 0.6) * 0.75),
                             a.vista3D);
                if (conMarca(s, punto))
                    marcas.append({QPointF(r.center().x(), r.normalized().top()), textoValor(s, punto), m_series[s].color});
            }
    } else {
        // En 3D cada serie ocupa su franja de fondo; la primera va detrás (los
        // ingresos suelen ser mayores y no tapan a los gastos).
        const int k = qMax(1, int(visibles.size()));
        for (int v = 0; v < visibles.size(); ++v) {
            const int s = visibles[v];
            const QColor c = m_series[s].color;
            const int z = k - 1 - v;
            const QPointF z0 = fondo * (double(z) / k), z1 = fondo * (double(z + 1) / k);
            QPolygonF linea;
            for (int j = 0; j < cuantos; ++j)
                linea << QPointF(x(j), y(valor(s, desde + j))) + z0;
            QPen borde(c.darker(150), 0);
            if (a.tipo == tAspectoGrafico::Areas) {
                QPolygonF pol = linea;
                pol << QPointF(linea.last().x(), y(0) + z0.y()) << QPointF(linea.first().x(), y(0) + z0.y());
                if (a.vista3D) {
                    p.setPen(borde);
                    p.setBrush(c.lighter(130));
                    for (int j = 0; j + 1 < linea.size(); ++j)
                        p.drawPolygon(QPolygonF{linea[j], linea[j + 1], linea[j + 1] + (z1 - z0), linea[j] + (z1 - z0)});
                    p.setBrush(c.darker(130));
                    p.drawPolygon(QPolygonF{linea.last(), pol[pol.size() - 2], pol[pol.size() - 2] + (z1 - z0),
                                            linea.last() + (z1 - z0)});
                }
                QColor relleno = c;
                if (!a.vista3D)
                    relleno.setAlpha(190);
                p.setPen(borde);
                p.setBrush(relleno);
                p.drawPolygon(pol);
            } else if (a.tipo == tAspectoGrafico::Lineas) {
                if (a.vista3D) {
                    p.setPen(QPen(c.darker(150), 1));
                    for (int j = 0; j + 1 < linea.size(); ++j) {
                        const bool sube = linea[j + 1].y() < linea[j].y();
                        p.setBrush(sube ? c.darker(115) : c.lighter(120));
                        p.drawPolygon(QPolygonF{linea[j], linea[j + 1], linea[j + 1] + (z1 - z0), linea[j] + (z1 - z0)});
                    }
                    if (linea.size() == 1) {
                        p.setBrush(c);
                        p.drawPolygon(QPolygonF{linea[0] - QPointF(3, 0), linea[0] + QPointF(3, 0),
                                                linea[0] + QPointF(3, 0) + (z1 - z0), linea[0] - QPointF(3, 0) + (z1 - z0)});
                    }
                } else {
                    p.setPen(QPen(c, 2));
                    p.setBrush(Qt::NoBrush);
                    p.drawPolyline(linea);
                    if (linea.size() == 1)
                        p.drawPoint(linea[0]);
                }
            } else {
                const double radio = qBound(3.0, casilla * 0.12, u * 0.6);
                for (int j = 0; j < linea.size(); ++j) {
                    const QPointF centro = linea[j] + (z1 - z0) / 2;
                    const QColor cp = ColorPunto(m_series[s], a, desde + j);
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
            for (int j = 0; j < linea.size(); ++j)
                if (conMarca(s, desde + j))
                    marcas.append({linea[j] + (z1 - z0) / 2, textoValor(s, desde + j), c});
        }
    }

    // Ejes y etiquetas de los puntos.
    p.setPen(QPen(Qt::black, 0));
    if (ejeIzq)
        p.drawLine(frente.topLeft(), frente.bottomLeft());
    if (ejeInf)
        p.drawLine(frente.bottomLeft(), frente.bottomRight());
    if (ejeDer)
        p.drawLine(zona.topRight(), QPointF(zona.right(), frente.bottom() + fondo.y()));
    if (ejeSup)
        p.drawLine(frente.topLeft() + fondo, QPointF(zona.right(), zona.top()));
    p.setFont(fEjes);
    double ultimo = -1e9;
    for (int j = 0; j < cuantos; ++j) {
        const QString t = etiqueta(desde + j);
        const double w = mEjes.horizontalAdvance(t);
        // Las de los extremos no se salen del gráfico ni pisan la escala.
        const double xx = qBound(frente.left() + w / 2 - u * 0.3, x(j), frente.right() - w / 2 + u * 0.3);
        if (xx - w / 2 < ultimo + u * 0.4)
            continue; // no caben todas: se salta la que se montaría
        ultimo = xx + w / 2;
        if (ejeInf)
            p.drawText(QRectF(xx - w / 2 - u, frente.bottom() + u * 0.2, w + 2 * u, u), Qt::AlignCenter, t);
        if (ejeSup && !fuentes.ejeSuperiorSinEtiquetas)
            p.drawText(QRectF(xx - w / 2 - u + fondo.x(), zona.top() - u * 1.3, w + 2 * u, u), Qt::AlignCenter, t);
    }

    // Marcas de valor: ninguna pisa a otra (las de barras vecinas se apilan).
    m_marcasPintadas.clear();
    if (a.etiquetas && !marcas.isEmpty()) {
        p.setFont(fMarcas);
        const double flecha = mMarcas.height() * 0.6;
        QList<QSizeF> tamanos;
        QList<QPointF> puntos;
        for (const Marca &m : marcas) {
            tamanos << QSizeF(mMarcas.horizontalAdvance(m.texto) + mMarcas.height() * 0.5, mMarcas.height() * 1.05);
            puntos << m.punto;
        }
        // A lo ancho, entre las escalas; a lo alto, todo lo que queda bajo el título.
        const QRectF limite(QPointF(zona.left(), resto.top()), QPointF(zona.right(), resto.bottom()));
        const QList<QRectF> cajas = ColocarMarcas(tamanos, puntos, flecha, limite);
        p.setPen(QPen(QColor(96, 96, 96), 0));
        for (int i = 0; i < marcas.size(); ++i) {
            const QRectF &caja = cajas[i];
            if (caja.isEmpty())
                continue;
            const QPointF &m = marcas[i].punto;
            const double hasta = caja.top() > m.y() ? caja.top() : caja.bottom();
            p.drawLine(m, QPointF(qBound(caja.left(), m.x(), caja.right()), hasta));
        }
        for (int i = 0; i < marcas.size(); ++i) {
            const QRectF &caja = cajas[i];
            if (caja.isEmpty())
                continue;
            p.setPen(QPen(QColor(96, 96, 96), 0));
            p.setBrush(QColor(255, 255, 225));
            p.drawRect(caja);
            p.setPen(Qt::black);
            p.drawText(caja, Qt::AlignCenter, marcas[i].texto);
            m_marcasPintadas.append({caja, marcas[i].texto});
        }
    }
    p.restore();
}

} // namespace velquin
