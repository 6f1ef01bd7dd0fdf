/*
 * Provides a vertical toolbar and a context menu that drive a tGrafico: paging, chart type,
 * legend, parameters, 3D view, labels, printing and a maximized view. Free functions at the end
 * print the chart or write it to a PDF. Every appearance change goes through CambiarAspecto, which
 * copies the graph's tAspectoGrafico, edits the copy and writes it back. The graph's Cambiado
 * signal then calls Actualizar, which sets each action's enabled and checked state from the graph;
 * m_actualizando is the state shared by those two paths. Menu options are looked up again by
 * object name, so the names in the option tables and in Actualizar must match.
 */
#include "gui/graficos/TFormBotoneraChart.h"

#include <QAction>
#include <QActionGroup>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/comun/Dialogos.h"
#include "core/comun/Excepcion.h"
#include "core/comun/Reloj.h"
#include "core/comun/UtilSistema.h"
#include "gui/comun/Iconos.h"
#include "gui/comun/UtilVentanas.h"
#include "gui/graficos/tGrafico.h"

namespace velquin {

namespace {

// Margen de la impresión en unidades de una impresora de 600 ppp.
constexpr double kMargenImpresion = 100;

// Object name and menu text of one checkable option. Actualizar finds the option again by its
// object name, and its position in its array is the value it stands for: bar style, legend
// position, legend content or axis index.
struct tOpcionMenu {
    const char *nombre;
    const char *texto;
};
const tOpcionMenu kEstilos[] = {{"opRectangulo", "&Rectángulo"},
                                {"opPiramide", "&Pirámide"},
                                {"opPiramideInvertida", "Pirámide &invertida"},
                                {"opCilindro", "&Cilindro"},
                                {"opElipse", "&Elipse"},
                                {"opFlecha", "&Flecha"},
                                {"opRectanguloGradiente", "Rectángulo con &gradiente"}};
const tOpcionMenu kPosiciones[] = {{"opLeyendaIzquierda", "&Izquierda"},
                                   {"opLeyendaDerecha", "&Derecha"},
                                   {"opLeyendaArriba", "&Arriba"},
                                   {"opLeyendaAbajo", "A&bajo"}};
const tOpcionMenu kContenidos[] = {
    {"opLeyendaAutomatico", "&Automático"}, {"opLeyendaNombres", "&Nombres"}, {"opLeyendaValores", "&Valores"}};
const tOpcionMenu kEscalas[] = {{"opEscalaIzquierda", "&Izquierda"},
                                {"opEscalaDerecha", "&Derecha"},
                                {"opEscalaArriba", "&Arriba"},
                                {"opEscalaAbajo", "A&bajo"}};

// Maps an axis index in kEscalas order to its flag: 0 left, 1 right, 2 top, and any other value
// the bottom axis.
bool *Eje(tAspectoGrafico &a, int eje)
{
    switch (eje) {
    case 0: return &a.ejeIzquierdo;
    case 1: return &a.ejeDerecho;
    case 2: return &a.ejeSuperior;
    default: return &a.ejeInferior;
    }
}

} // namespace

TFormBotoneraChart::TFormBotoneraChart(tGrafico *grafico, const QString &tituloPrograma, QWidget *padre)
    : QWidget(padre), m_grafico(grafico), m_tituloPrograma(tituloPrograma)
{
    setObjectName(QStringLiteral("FormBotoneraChart"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    m_barra = new QToolBar(this);
    m_barra->setObjectName(QStringLiteral("ToolBarChart"));
    m_barra->setOrientation(Qt::Vertical);
    m_barra->setIconSize(QSize(22, 22));
    m_barra->setMovable(false);
    m_barra->setFloatable(false);
    v->addWidget(m_barra);
    v->addStretch(1);

    // Connects only the actions that run a slot. AccTipoGrafico, AccLeyenda and AccParametros get
    // menus in CrearMenus instead.
    auto conectar = [this](QAction *a, void (TFormBotoneraChart::*f)()) {
        connect(a, &QAction::triggered, this, f);
    };
    conectar(NuevaAccion("AccPagAnt", QStringLiteral("Página &anterior"), {"go-previous", "go-up"}),
             &TFormBotoneraChart::AccPagAntExecute);
    conectar(NuevaAccion("AccPagSig", QStringLiteral("Página &siguiente"), {"go-next", "go-down"}),
             &TFormBotoneraChart::AccPagSigExecute);
    NuevaAccion("AccTipoGrafico", QStringLiteral("&Tipo de gráfico"), {"office-chart-bar", "view-statistics"});
    conectar(NuevaAccion("Acc3D", QStringLiteral("Gráfico &3D"), {"view-3D", "object-flip-vertical", "draw-cuboid"}, true),
             &TFormBotoneraChart::Acc3DExecute);
    NuevaAccion("AccLeyenda", QStringLiteral("&Leyenda"), {"view-list-details", "format-list-unordered"});
    conectar(NuevaAccion("AccEtiquetas", QStringLiteral("&Etiquetas"), {"tag", "format-text-bold"}, true),
             &TFormBotoneraChart::AccEtiquetasExecute);
    NuevaAccion("AccParametros", QStringLiteral("&Parámetros"), {"configure", "preferences-system", "document-properties"});
    conectar(NuevaAccion("AccPrint", QStringLiteral("I&mprimir"), {"document-print", "printer"}),
             &TFormBotoneraChart::AccPrintExecute);
    conectar(NuevaAccion("AccVisible", QStringLiteral("&Botones visibles"), {"view-hidden", "view-visible"}, true),
             &TFormBotoneraChart::AccVisibleExecute);
    // Starts checked to match the toolbar, which is visible at first.
    Accion(QStringLiteral("AccVisible"))->setChecked(true);
    conectar(NuevaAccion("AccMaximizar", QStringLiteral("Maximiza&r el gráfico"), {"view-fullscreen", "zoom-fit-best"}),
             &TFormBotoneraChart::AccMaximizarExecute);
    // Menus must exist before Actualizar looks up their options by name, and before the context
    // menu can be requested.
    CrearMenus();

    // AccVisible is not put on the toolbar. It is reachable from the graph's context menu, so a
    // hidden toolbar can be shown again.
    for (const char *a : {"AccPagAnt", "AccPagSig", "AccTipoGrafico", "AccLeyenda", "AccParametros", "Acc3D",
                          "AccEtiquetas", "AccPrint"})
        m_barra->addAction(Accion(QString::fromLatin1(a)));
    m_barra->addSeparator();
    m_barra->addAction(Accion(QStringLiteral("AccMaximizar")));
    // InstantPopup opens the button's menu on a plain click.
    for (const char *a : {"AccTipoGrafico", "AccLeyenda", "AccParametros"})
        if (auto *b = qobject_cast<QToolButton *>(m_barra->widgetForAction(Accion(QString::fromLatin1(a)))))
            b->setPopupMode(QToolButton::InstantPopup);
    // Toolbar buttons never take keyboard focus, so clicking one leaves focus where it was.
    for (QAction *a : m_barra->actions())
        if (QWidget *w = m_barra->widgetForAction(a))
            w->setFocusPolicy(Qt::NoFocus);

    // A right click on the graph opens m_popMenu at the clicked point, mapped to screen
    // coordinates; a double click toggles the maximized view.
    m_grafico->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grafico, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { m_popMenu->exec(m_grafico->mapToGlobal(p)); });
    connect(m_grafico, &tGrafico::DobleClic, this, &TFormBotoneraChart::AccMaximizarExecute);
    // Actualizar runs once now, and again whenever the graph reports a change.
    connect(m_grafico, &tGrafico::Cambiado, this, &TFormBotoneraChart::Actualizar);
    Actualizar();
}

// Creates an action owned by this widget. Tooltip and status tip are the text without mnemonic
// ampersands; for example, "I&mprimir" gives "Imprimir". The caller places the action on the
// toolbar or in menus.
QAction *TFormBotoneraChart::NuevaAccion(const char *nombre, const QString &texto,
                                         std::initializer_list<const char *> iconos, bool marcable)
{
    auto *a = new QAction(texto, this);
    a->setObjectName(QString::fromLatin1(nombre));
    QString pista = texto;
    pista.remove(QLatin1Char('&'));
    a->setToolTip(pista);
    a->setStatusTip(pista);
    a->setIcon(IconoTema(iconos));
    a->setCheckable(marcable);
    return a;
}

// Searches recursively, so it also finds options owned by the menus; an unknown name gives null.
QAction *TFormBotoneraChart::Accion(const QString &nombre) const
{
    return findChild<QAction *>(nombre);
}

// Adds a checkable option owned by menu and named for lookup by Actualizar. With a group, the
// group's default exclusive policy keeps at most one option of that group checked.
QAction *TFormBotoneraChart::Opcion(QMenu *menu, const char *nombre, const QString &texto, QActionGroup *grupo)
{
    QAction *a = menu->addAction(texto);
    a->setObjectName(QString::fromLatin1(nombre));
    a->setCheckable(true);
    if (grupo)
        grupo->addAction(a);
    return a;
}

// Writes back the whole appearance: cambio edits a copy and FijarAspecto applies it, so fields it
// does not touch keep their current values. While Actualizar is setting check marks this does
// nothing, so no change made during that pass is written back to the graph.
template <class F>
void TFormBotoneraChart::CambiarAspecto(F &&cambio)
{
    if (m_actualizando)
        return;
    tAspectoGrafico a = m_grafico->Aspecto();
    cambio(a);
    m_grafico->FijarAspecto(a);
}

void TFormBotoneraChart::CrearMenus()
{
    // Tipo de gráfico: barras con su estilo, áreas, líneas o puntos.
    auto *menTipo = new QMenu(this);
    menTipo->setObjectName(QStringLiteral("MenTipoGrafico"));
    auto *menBarras = menTipo->addMenu(QStringLiteral("&Barras"));
    menBarras->setObjectName(QStringLiteral("MenBarras"));
    menBarras->menuAction()->setObjectName(QStringLiteral("opBarras"));
    // One exclusive group holds the seven bar styles and the three other types, so choosing Áreas
    // unchecks any bar style.
    auto *tipos = new QActionGroup(this);
    for (int i = 0; i < int(std::size(kEstilos)); ++i)
        connect(Opcion(menBarras, kEstilos[i].nombre, QString::fromUtf8(kEstilos[i].texto), tipos), &QAction::triggered,
                this, [this, i] {
                    CambiarAspecto([i](tAspectoGrafico &a) {
                        a.tipo = tAspectoGrafico::Barras;
                        // The bar style value is the option's position in kEstilos.
                        a.estiloBarra = i;
                    });
                });
    // Areas + i relies on Areas, Lineas and Puntos being consecutive in that order, matching this
    // array.
    const tOpcionMenu otros[] = {{"opAreas", "&Áreas"}, {"opLineas", "&Líneas"}, {"opPuntos", "&Puntos"}};
    for (int i = 0; i < 3; ++i)
        connect(Opcion(menTipo, otros[i].nombre, QString::fromUtf8(otros[i].texto), tipos), &QAction::triggered, this,
                [this, i] { CambiarAspecto([i](tAspectoGrafico &a) { a.tipo = tAspectoGrafico::Areas + i; }); });
    Accion(QStringLiteral("AccTipoGrafico"))->setMenu(menTipo);

    // Leyenda.
    auto *menLeyenda = new QMenu(this);
    menLeyenda->setObjectName(QStringLiteral("MenLeyenda"));
    // Ungrouped toggle options receive their new checked state as v and copy it into one aspect
    // field.
    connect(Opcion(menLeyenda, "opLeyendaVisible", QStringLiteral("Leyenda &visible")), &QAction::triggered, this,
            [this](bool v) { CambiarAspecto([v](tAspectoGrafico &a) { a.leyendaVisible = v; }); });
    auto *menPosicion = menLeyenda->addMenu(QStringLiteral("&Posición"));
    menPosicion->menuAction()->setObjectName(QStringLiteral("opLeyendaPosicion"));
    auto *posiciones = new QActionGroup(this);
    // Legend positions and contents are stored as indexes into kPosiciones and kContenidos.
    for (int i = 0; i < 4; ++i)
        connect(Opcion(menPosicion, kPosiciones[i].nombre, QString::fromUtf8(kPosiciones[i].texto), posiciones),
                &QAction::triggered, this,
                [this, i] { CambiarAspecto([i](tAspectoGrafico &a) { a.posicionLeyenda = i; }); });
    auto *menContenido = menLeyenda->addMenu(QStringLiteral("&Contenido"));
    menContenido->menuAction()->setObjectName(QStringLiteral("opLeyendaContenido"));
    auto *contenidos = new QActionGroup(this);
    for (int i = 0; i < 3; ++i)
        connect(Opcion(menContenido, kContenidos[i].nombre, QString::fromUtf8(kContenidos[i].texto), contenidos),
                &QAction::triggered, this,
                [this, i] { CambiarAspecto([i](tAspectoGrafico &a) { a.contenidoLeyenda = i; }); });
    Accion(QStringLiteral("AccLeyenda"))->setMenu(menLeyenda);

    // Parámetros.
    auto *menParametros = new QMenu(this);
    menParametros->setObjectName(QStringLiteral("MenParametros"));
    connect(Opcion(menParametros, "opTituloVisible", QStringLiteral("&Título visible")), &QAction::triggered, this,
            [this](bool v) { CambiarAspecto([v](tAspectoGrafico &a) { a.tituloVisible = v; }); });
    connect(Opcion(menParametros, "opPieVisible", QStringLiteral("&Pie visible")), &QAction::triggered, this,
            [this](bool v) { CambiarAspecto([v](tAspectoGrafico &a) { a.pieVisible = v; }); });
    connect(Opcion(menParametros, "opColoresDistintos", QStringLiteral("&Colores distintos")), &QAction::triggered,
            this, [this](bool v) { CambiarAspecto([v](tAspectoGrafico &a) { a.colorPorPunto = v; }); });
    connect(Opcion(menParametros, "opPaginaUnica", QString::fromUtf8("Página ú&nica")), &QAction::triggered, this,
            [this](bool v) { CambiarAspecto([v](tAspectoGrafico &a) { a.paginaUnica = v; }); });
    // Solo en el gráfico de totales: deja fuera las categorías sin apuntes en el periodo.
    connect(Opcion(menParametros, "opSoloConMovimientos", QStringLiteral("Solo con &movimientos")),
            &QAction::triggered, this,
            [this](bool v) { CambiarAspecto([v](tAspectoGrafico &a) { a.soloConMovimientos = v; }); });
    auto *menEscalas = menParametros->addMenu(QStringLiteral("&Escalas visibles"));
    menEscalas->menuAction()->setObjectName(QStringLiteral("opEscalas"));
    // Axis options have no group and can be combined. Turning an axis on also turns ejesVisibles
    // on, while turning one off leaves ejesVisibles unchanged.
    for (int i = 0; i < 4; ++i)
        connect(Opcion(menEscalas, kEscalas[i].nombre, QString::fromUtf8(kEscalas[i].texto)), &QAction::triggered, this,
                [this, i](bool v) {
                    CambiarAspecto([i, v](tAspectoGrafico &a) {
                        *Eje(a, i) = v;
                        if (v)
                            a.ejesVisibles = true;
                    });
                });
    Accion(QStringLiteral("AccParametros"))->setMenu(menParametros);

    // Menú emergente del gráfico.
    m_popMenu = new QMenu(this);
    m_popMenu->setObjectName(QStringLiteral("PopMenuChart"));
    // The context menu shares the same QAction objects as the toolbar, so checked and enabled
    // states always agree in both places.
    for (const char *a : {"AccPagAnt", "AccPagSig", "AccTipoGrafico", "AccLeyenda", "AccParametros", "Acc3D",
                          "AccEtiquetas", "AccPrint"})
        m_popMenu->addAction(Accion(QString::fromLatin1(a)));
    m_popMenu->addSeparator();
    m_popMenu->addAction(Accion(QStringLiteral("AccVisible")));
    m_popMenu->addSeparator();
    m_popMenu->addAction(Accion(QStringLiteral("AccMaximizar")));
    // Maximizing is the menu's default action.
    m_popMenu->setDefaultAction(Accion(QStringLiteral("AccMaximizar")));
}

void TFormBotoneraChart::Actualizar()
{
    m_actualizando = true;
    const tAspectoGrafico &a = m_grafico->Aspecto();
    // Pages are counted from 1. On page 1 of 3 only AccPagSig is enabled; on page 3 of 3 only
    // AccPagAnt is.
    Accion(QStringLiteral("AccPagAnt"))->setEnabled(m_grafico->Pagina() > 1);
    Accion(QStringLiteral("AccPagSig"))->setEnabled(m_grafico->Pagina() < m_grafico->NumPaginas());
    Accion(QStringLiteral("Acc3D"))->setChecked(a.vista3D);
    Accion(QStringLiteral("AccEtiquetas"))->setChecked(a.etiquetas);
    // marcar skips names it cannot find.
    auto marcar = [this](const char *nombre, bool v) {
        if (QAction *op = findChild<QAction *>(QString::fromLatin1(nombre)))
            op->setChecked(v);
    };
    for (int i = 0; i < int(std::size(kEstilos)); ++i)
        marcar(kEstilos[i].nombre, a.tipo == tAspectoGrafico::Barras && a.estiloBarra == i);
    marcar("opAreas", a.tipo == tAspectoGrafico::Areas);
    marcar("opLineas", a.tipo == tAspectoGrafico::Lineas);
    marcar("opPuntos", a.tipo == tAspectoGrafico::Puntos);
    marcar("opLeyendaVisible", a.leyendaVisible);
    for (int i = 0; i < 4; ++i)
        marcar(kPosiciones[i].nombre, a.posicionLeyenda == i);
    for (int i = 0; i < 3; ++i)
        marcar(kContenidos[i].nombre, a.contenidoLeyenda == i);
    marcar("opTituloVisible", a.tituloVisible);
    marcar("opPieVisible", a.pieVisible);
    marcar("opColoresDistintos", a.colorPorPunto);
    marcar("opPaginaUnica", a.paginaUnica);
    marcar("opSoloConMovimientos", a.soloConMovimientos);
    // Eje needs a non-const aspect, hence the copy. An axis option shows checked only when both
    // ejesVisibles and its own flag are set.
    tAspectoGrafico copia = a;
    for (int i = 0; i < 4; ++i)
        marcar(kEscalas[i].nombre, a.ejesVisibles && *Eje(copia, i));
    m_actualizando = false;
}

void TFormBotoneraChart::AccPagAntExecute()
{
    // Relies on Actualizar having disabled this action on the first page; AccPagSigExecute
    // likewise relies on it being disabled on the last page.
    m_grafico->FijarPagina(m_grafico->Pagina() - 1);
}

void TFormBotoneraChart::AccPagSigExecute()
{
    m_grafico->FijarPagina(m_grafico->Pagina() + 1);
}

void TFormBotoneraChart::Acc3DExecute()
{
    // A checkable action has already flipped its check when triggered fires, so isChecked gives
    // the new value.
    const bool v = Accion(QStringLiteral("Acc3D"))->isChecked();
    CambiarAspecto([v](tAspectoGrafico &a) { a.vista3D = v; });
}

void TFormBotoneraChart::AccEtiquetasExecute()
{
    const bool v = Accion(QStringLiteral("AccEtiquetas"))->isChecked();
    CambiarAspecto([v](tAspectoGrafico &a) { a.etiquetas = v; });
}

bool TFormBotoneraChart::BotonesVisibles() const
{
    return Accion(QStringLiteral("AccVisible"))->isChecked();
}

// Sets both the AccVisible check and the toolbar visibility, so the two agree when called from
// outside.
void TFormBotoneraChart::FijarBotonesVisibles(bool visibles)
{
    Accion(QStringLiteral("AccVisible"))->setChecked(visibles);
    m_barra->setVisible(visibles);
}

void TFormBotoneraChart::AccVisibleExecute()
{
    FijarBotonesVisibles(Accion(QStringLiteral("AccVisible"))->isChecked());
}

void TFormBotoneraChart::AccPrintExecute()
{
    // Asks for confirmation first. Errors derived from std::exception, whether from the printer or
    // from the PDF fallback, are reported rather than propagated out of the slot.
    if (!ConfirmarImpresion(QStringLiteral("el gráfico")))
        return;
    try {
        ImprimirGrafico(*m_grafico, m_tituloPrograma, window());
    } catch (const std::exception &e) {
        ReportarError(e, QStringLiteral("Error al imprimir el gráfico."));
    }
}

void TFormBotoneraChart::AccMaximizarExecute()
{
    QAction *accion = Accion(QStringLiteral("AccMaximizar"));
    // A second call while the maximized dialog is open accepts it. That returns from exec in the
    // first call, which then puts everything back.
    if (m_maximizada) {
        m_maximizada->accept();
        return;
    }
    // El gráfico y la botonera pasan a la ventana maximizada y vuelven a su sitio al cerrarla.
    struct tSitio {
        QWidget *w, *padre;
        QBoxLayout *caja;
        int pos, estiramiento;
    };
    // Records where a widget lives: its parent and, when the parent's layout is a QBoxLayout, the
    // index and stretch it had there. Otherwise pos stays -1.
    auto sitio = [](QWidget *w) {
        tSitio s{w, w->parentWidget(), nullptr, -1, 0};
        s.caja = qobject_cast<QBoxLayout *>(s.padre ? s.padre->layout() : nullptr);
        if (s.caja) {
            s.pos = s.caja->indexOf(w);
            s.estiramiento = s.pos >= 0 ? s.caja->stretch(s.pos) : 0;
        }
        return s;
    };
    const tSitio sitios[] = {sitio(m_grafico), sitio(this)};
    // The dialog is local and modal. Adding the graph and this toolbar to its layout reparents
    // them into it and takes them out of their original layouts.
    QDialog ventana(window());
    ventana.setObjectName(QStringLiteral("FormChartMaximizado"));
    ventana.setWindowTitle(m_grafico->toolTip());
    ventana.setProperty("contextoAyuda", window()->property("contextoAyuda"));
    auto *h = new QHBoxLayout(&ventana);
    h->setContentsMargins(10, 10, 10, 10);
    h->addWidget(m_grafico, 1);
    h->addWidget(this);
    // The current fonts are kept so they can be restored after the enlarged fonts used while
    // maximized.
    const tFuentesGrafico fuentes = m_grafico->Fuentes();
    m_grafico->FijarFuentes(tFuentesGrafico::Ampliadas());
    accion->setText(QStringLiteral("&Restaurar el gráfico"));
    accion->setToolTip(QStringLiteral("Restaurar el gráfico"));
    // m_maximizada marks the open dialog, so a second trigger or a double click closes it.
    m_maximizada = &ventana;
    ventana.setWindowState(Qt::WindowMaximized);
    ventana.exec();
    m_maximizada = nullptr;
    // Widgets go back to their parents, graph first, then toolbar. show is needed because
    // setParent leaves a widget hidden. Without a saved QBoxLayout index, the widget only returns
    // to its parent, with no layout position.
    for (const tSitio &s : sitios) {
        s.w->setParent(s.padre);
        if (s.caja && s.pos >= 0)
            s.caja->insertWidget(s.pos, s.w, s.estiramiento);
        s.w->show();
    }
    m_grafico->FijarFuentes(fuentes);
    accion->setText(QStringLiteral("Maximiza&r el gráfico"));
    accion->setToolTip(QStringLiteral("Maximizar el gráfico"));
}

// --- Impresión -------------------------------------------------------------------

void PintarGraficoImpreso(QPainter &p, const QRectF &area, const tGrafico &grafico, const QString &tituloPrograma)
{
    // Paints a separate copy so that the on-screen graph keeps its aspect, footer and fonts. The
    // copy takes the series, value format, title, points per page and current page. It always
    // shows the footer, the axes and the top axis, and its footer is built from the program title
    // and the current time.
    tGrafico copia;
    copia.FijarSeries(grafico.Series());
    copia.FijarFormatoValores(grafico.FormatoValores());
    copia.FijarTitulo(grafico.Titulo());
    copia.FijarPuntosPorPagina(grafico.PuntosPorPagina());
    tAspectoGrafico a = grafico.Aspecto();
    a.pieVisible = true;
    a.ejesVisibles = true;
    a.ejeSuperior = true;
    copia.FijarAspecto(a);
    copia.FijarPagina(grafico.Pagina());
    copia.FijarPie(PieImpresionGrafico(tituloPrograma, Ahora()));
    // Printing uses the enlarged fonts, with the top axis left unlabelled.
    tFuentesGrafico fuentes = tFuentesGrafico::Ampliadas();
    fuentes.ejeSuperiorSinEtiquetas = true;
    copia.Pintar(p, area, fuentes, true);
}

namespace {

void PintarEnDispositivo(QPainter &p, QPaintDevice &dispositivo, const tGrafico &grafico, const QString &titulo)
{
    // The margin is 100 units at 600 dpi, scaled to the device; at 1200 dpi it becomes 200 device
    // units. Example: a device 7000 units wide at 600 dpi gets an area 6800 wide, starting at 100.
    const double margen = kMargenImpresion * dispositivo.logicalDpiX() / 600.0;
    const QRectF area(margen, margen, dispositivo.width() - 2 * margen, dispositivo.height() - 2 * margen);
    PintarGraficoImpreso(p, area, grafico, titulo);
}

} // namespace

// Writes one A4 landscape page at 600 dpi with no page margins, because PintarEnDispositivo
// applies its own.
void EscribirGraficoPdf(const tGrafico &grafico, const QString &tituloPrograma, const QString &ruta)
{
    tFicheroEntero fichero(ruta);
    {
        // The inner block ends the painter and destroys the writer before Confirmar runs, so the
        // PDF is finished by then. If the painter cannot start, the exception leaves before
        // Confirmar is reached.
        QPdfWriter pdf(fichero.Dispositivo());
        pdf.setTitle(grafico.Titulo());
        pdf.setCreator(tituloPrograma);
        pdf.setResolution(600);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()));
        QPainter p;
        if (!p.begin(&pdf))
            throw ErrorVelquin(QStringLiteral("No se puede preparar el PDF %1.").arg(QFileInfo(ruta).fileName()));
        PintarEnDispositivo(p, pdf, grafico, tituloPrograma);
        p.end();
    }
    fichero.Confirmar();
}

void ImprimirGrafico(const tGrafico &grafico, const QString &tituloPrograma, QWidget *padre)
{
    (void)padre;
    // With no printer installed, falls back to a PDF file chosen by the user; cancelling the file
    // dialog returns without printing.
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        // Sin impresora instalada, el gráfico se imprime en un fichero PDF.
        QString ruta = ElegirFicheroGuardar(QStringLiteral("Imprimir en un fichero PDF"),
                                            QDir::homePath() + QStringLiteral("/grafico.pdf"),
                                            QStringLiteral("Documento PDF (*.pdf)"));
        if (ruta.isEmpty())
            return;
        // Adds .pdf only when the file name has no dot at all: "grafico" becomes "grafico.pdf",
        // while "grafico.v2" is kept as is.
        if (!QFileInfo(ruta).fileName().contains(QLatin1Char('.')))
            ruta += QStringLiteral(".pdf");
        CursorOcupado();
        // The busy cursor is restored on both success and failure, and any error is rethrown to
        // the caller.
        try {
            EscribirGraficoPdf(grafico, tituloPrograma, ruta);
        } catch (...) {
            RestaurarCursor();
            throw;
        }
        RestaurarCursor();
        return;
    }
    CursorOcupado();
    // With printers present, prints without a dialog to a high-resolution QPrinter, which uses the
    // default printer. Full-page mode leaves the margins to PintarEnDispositivo.
    QPrinter impresora(QPrinter::HighResolution);
    impresora.setDocName(grafico.Titulo());
    impresora.setFullPage(true);
    impresora.setPageOrientation(QPageLayout::Landscape);
    QPainter p;
    // If painting cannot start, the cursor is restored before the error is thrown.
    if (!p.begin(&impresora)) {
        RestaurarCursor();
        throw ErrorVelquin(QStringLiteral("No se puede imprimir en %1.").arg(impresora.printerName()));
    }
    PintarEnDispositivo(p, impresora, grafico, tituloPrograma);
    p.end();
    RestaurarCursor();
}

} // namespace velquin
