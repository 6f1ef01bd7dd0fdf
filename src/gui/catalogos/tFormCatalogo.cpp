/*
 * Base dialog for catalogue windows, driven by a tDefCatalogo. It shows a data grid over a shared
 * table with a read-only info and notes panel below it in a splitter, plus two toolbars and a menu
 * bar. The constructor creates the grid, then the actions, bars, body and menus, because the bars
 * and menus look up actions by object name and the body reparents the grid. Add, edit and delete
 * open a subclass editor through EjecutarEditor and then refresh the count, selection and
 * navigator. Geometry, column widths and the info panel height are read from the definition's
 * block at construction, applied on first show and saved in done.
 */
#include "gui/catalogos/tFormCatalogo.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/comun/Avisos.h"
#include "core/comun/TextosFijos.h"
#include "core/bd/ModeloTabla.h"
#include "core/bd/Tabla.h"
#include "core/datos/ModuloDatos.h"
#include "gui/comun/ComboBusqueda.h"
#include "gui/comun/EnlaceCampos.h"
#include "gui/comun/tComboUpDn.h"
#include "gui/comun/RejillaDatos.h"
#include "gui/comun/Iconos.h"
#include "gui/historial/AccionesDeshacer.h"
#include "gui/historial/TFormHistorial.h"
#include "gui/comun/UtilVentanas.h"
#include "gui/catalogos/tFormEdCatalogo.h"
#include "gui/apuntes/TFormBuscarTexto.h"
#include "gui/informes/ImprimirCatalogo.h"

namespace velquin {

namespace {

// Minimum height in pixels for both the grid panel and the info panel.
constexpr int kMinimoPanel = 75;

} // namespace

tFormCatalogo::tFormCatalogo(tTabla &tabla, const tDefCatalogo &def, QWidget *padre)
    : QDialog(padre), m_tabla(tabla), m_def(def)
{
    // Object names are built from the suffix. For example, "Grupos" gives "FormGrupos",
    // "ToolBarGrupos1" and "MenuGrupos".
    setObjectName(QStringLiteral("Form") + def.sufijo);
    setWindowTitle(TituloPrograma());
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    // Help context number, stored as a dynamic property.
    setProperty("contextoAyuda", def.ayuda);
    setMinimumSize(420, 300);
    resize(660, 470);

    // Grid fields follow the definition's column order. A column title is only set when it is
    // non-empty.
    QStringList campos;
    for (const tColumnaCatalogo &c : std::as_const(m_def.columnas))
        campos << c.campo;
    m_grid = new tRejillaDatos(m_tabla, campos, this);
    m_modelo = m_grid->Modelo();
    for (const tColumnaCatalogo &c : std::as_const(m_def.columnas))
        if (!c.titulo.isEmpty())
            m_modelo->FijarTitulo(c.campo, c.titulo);
    if (!def.pistaRejilla.isEmpty())
        m_grid->setStatusTip(def.pistaRejilla);
    // Cells that CeldaNegativa reports are drawn red. Otherwise an invalid QColor is returned.
    m_grid->ColorTexto = [this](int fila, const QString &campo) {
        return CeldaNegativa(fila, campo) ? QColor(Qt::red) : QColor();
    };

    // Order matters: CrearBarras and CrearMenus fetch the actions by name, so the actions must
    // exist first. CrearFiltroLista, called later by subclasses, needs m_toolBar1.
    CrearAcciones();
    CrearBarras();
    CrearCuerpo();
    CrearMenus();

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->setMenuBar(m_menuBar);
    auto *barras = new QFrame(this);
    barras->setObjectName(QStringLiteral("CoolBar") + def.sufijo);
    barras->setFrameShape(QFrame::StyledPanel);
    barras->setFrameShadow(QFrame::Raised);
    auto *vb = new QVBoxLayout(barras);
    vb->setContentsMargins(2, 2, 2, 2);
    vb->setSpacing(1);
    vb->addWidget(m_toolBar1);
    vb->addWidget(m_toolBar2);
    v->addWidget(barras);
    v->addWidget(m_splitter, 1);

    // Runs last, once the grid and splitter exist, because it restores column widths and geometry.
    RestaurarDisposicion();
}

tFormCatalogo::~tFormCatalogo() = default;

QAction *tFormCatalogo::Accion(const QString &nombre) const
{
    // Searches only direct children by object name. It returns null for an action that was never
    // created, such as AccImprimir when the definition has no print text.
    return findChild<QAction *>(nombre, Qt::FindDirectChildrenOnly);
}

QAction *tFormCatalogo::CrearAccion(const char *nombre, const QString &texto, const QString &pista,
                                    std::initializer_list<const char *> iconos)
{
    auto *a = new QAction(texto, this);
    a->setObjectName(QString::fromLatin1(nombre));
    // The tooltip defaults to the text without mnemonic ampersands. For example, "&Buscar grupo"
    // becomes "Buscar grupo", and the status tip copies whichever tooltip is set.
    QString limpio = texto;
    limpio.remove(QLatin1Char('&'));
    a->setToolTip(pista.isEmpty() ? limpio : pista);
    a->setStatusTip(a->toolTip());
    if (iconos.size() > 0)
        a->setIcon(IconoTema(iconos));
    // Adding the action to the dialog makes its shortcut work while this window is active, even
    // when no menu or toolbar is showing it.
    a->setShortcutContext(Qt::WindowShortcut);
    addAction(a);
    return a;
}

tComboBusqueda *tFormCatalogo::CrearFiltroLista(const QString &nombre, const QString &etiqueta, const QString &pista,
                                                QAction *quitar)
{
    // Filter strip in the first toolbar: a label, the lookup combo, an up/down stepper tied to the
    // combo, and a button for the given remove-filter action.
    auto *filtro = new QFrame(m_toolBar1);
    filtro->setObjectName(QStringLiteral("PnlFiltro") + nombre);
    auto *h = new QHBoxLayout(filtro);
    h->setContentsMargins(8, 0, 2, 0);
    h->setSpacing(4);
    auto *lbl = new QLabel(etiqueta, filtro);
    lbl->setObjectName(QStringLiteral("Lbl") + nombre);
    auto *lista = new tComboBusqueda(filtro);
    lista->setObjectName(QStringLiteral("Lu") + nombre);
    lista->setToolTip(pista);
    lista->setMaxVisibleItems(15);
    lista->setMinimumWidth(190);
    // The label's mnemonic moves focus to the combo.
    lbl->setBuddy(lista);
    auto *btnQuitar = new QToolButton(filtro);
    btnQuitar->setObjectName(QStringLiteral("BtnQuitarFiltro") + nombre);
    btnQuitar->setDefaultAction(quitar);
    btnQuitar->setAutoRaise(true);
    btnQuitar->setFocusPolicy(Qt::NoFocus);
    auto *upDn = new tComboUpDn(filtro);
    upDn->setObjectName(QStringLiteral("UpDn") + nombre);
    upDn->FijarAsociado(lista);
    tComboUpDn::MarcarComoBusqueda(lista);
    h->addWidget(lbl);
    h->addWidget(lista);
    // Negative spacing pulls the stepper tight against the combo.
    h->addSpacing(-4);
    h->addWidget(upDn);
    h->addWidget(btnQuitar);
    m_toolBar1->addWidget(filtro);
    return lista;
}

void tFormCatalogo::AnadirAntesDeSalir(QAction *accion, bool enBarra)
{
    // Each insertion goes right before Salir, followed by a separator, so repeated calls stack up
    // above Salir in call order.
    QAction *salir = Accion(QStringLiteral("AccSalir"));
    // The action gets the same placement in the main menu and in the grid's context menu.
    for (QMenu *m : {m_menu, m_popMenu}) {
        m->insertAction(salir, accion);
        m->insertSeparator(salir);
    }
    if (enBarra) {
        m_toolBar2->insertAction(salir, accion);
        m_toolBar2->insertSeparator(salir);
        // The toolbar button never takes keyboard focus.
        if (QWidget *w = m_toolBar2->widgetForAction(accion))
            w->setFocusPolicy(Qt::NoFocus);
    }
}

void tFormCatalogo::CrearAcciones()
{
    // Insert adds, Delete removes, and Return or Enter edits the current record.
    auto *anadir = CrearAccion("AccAnadir", m_def.anadir, QString(), {"list-add", "document-new"});
    anadir->setShortcut(QKeySequence(Qt::Key_Insert));
    connect(anadir, &QAction::triggered, this, &tFormCatalogo::AccAnadirExecute);

    auto *eliminar = CrearAccion("AccEliminar", m_def.eliminar, QString(), {"list-remove", "edit-delete"});
    eliminar->setShortcut(QKeySequence(Qt::Key_Delete));
    connect(eliminar, &QAction::triggered, this, &tFormCatalogo::AccEliminarExecute);

    auto *editar = CrearAccion("AccEditar", m_def.editar, QString(), {"document-edit", "document-properties"});
    editar->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    connect(editar, &QAction::triggered, this, &tFormCatalogo::AccEditarExecute);

    // Printing is only offered when the definition has a print text. Later code checks for a null
    // AccImprimir.
    if (!m_def.imprimir.isEmpty()) {
        auto *imprimir = CrearAccion("AccImprimir", m_def.imprimir, QString(), {"document-print"});
        imprimir->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
        connect(imprimir, &QAction::triggered, this, &tFormCatalogo::AccImprimirExecute);
    }

    auto *buscar = CrearAccion("AccBuscar", m_def.buscar, QString(), {"edit-find", "system-search"});
    buscar->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    connect(buscar, &QAction::triggered, this, &tFormCatalogo::AccBuscarExecute);

    auto *repetir = CrearAccion("AccRepBuscar", QStringLiteral("&Repetir búsqueda"), QString(),
                                {"go-down-search", "edit-find-next", "go-down"});
    repetir->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    // Starts disabled. Buscar enables it only once there is text to search for.
    repetir->setEnabled(false);
    connect(repetir, &QAction::triggered, this, &tFormCatalogo::AccRepBuscarExecute);

    auto *salir = CrearAccion("AccSalir", QStringLiteral("Salir"), QStringLiteral("Cerrar la ventana"),
                              {"application-exit", "window-close"});
    salir->setShortcut(QKeySequence(Qt::Key_Escape));
    // Escape and Salir reject the dialog, which still passes through done and so saves the layout.
    connect(salir, &QAction::triggered, this, &QDialog::reject);
}

void tFormCatalogo::CrearBarras()
{
    // Primera barra: título del catálogo con el número de registros.
    m_toolBar1 = new QToolBar(this);
    m_toolBar1->setObjectName(QStringLiteral("ToolBar") + m_def.sufijo + QStringLiteral("1"));
    m_toolBar1->setMovable(false);
    m_toolBar1->setFloatable(false);
    // CrearPanelTitulo returns the record-count panel through m_pnlNumRegistros.
    QFrame *info = CrearPanelTitulo(m_toolBar1, m_def.sufijo, m_def.rotulo, &m_pnlNumRegistros);
    m_toolBar1->addWidget(info);

    // Segunda barra: navegador y acciones.
    m_toolBar2 = new QToolBar(this);
    m_toolBar2->setObjectName(QStringLiteral("ToolBar") + m_def.sufijo + QStringLiteral("2"));
    m_toolBar2->setMovable(false);
    m_toolBar2->setFloatable(false);
    m_toolBar2->setIconSize(QSize(22, 22));
    // The navigator moves through the same table as the grid.
    m_navegador = new tNavegadorDatos(m_tabla, m_toolBar2);
    m_toolBar2->addWidget(m_navegador);
    m_toolBar2->addSeparator();
    m_toolBar2->addAction(Accion(QStringLiteral("AccAnadir")));
    m_toolBar2->addAction(Accion(QStringLiteral("AccEliminar")));
    m_toolBar2->addAction(Accion(QStringLiteral("AccEditar")));
    m_toolBar2->addSeparator();
    if (QAction *imprimir = Accion(QStringLiteral("AccImprimir"))) {
        m_toolBar2->addAction(imprimir);
        m_toolBar2->addSeparator();
    }
    m_toolBar2->addAction(Accion(QStringLiteral("AccBuscar")));
    m_toolBar2->addAction(Accion(QStringLiteral("AccRepBuscar")));
    m_toolBar2->addSeparator();
    m_toolBar2->addAction(Accion(QStringLiteral("AccSalir")));
    // None of the toolbar controls take keyboard focus.
    for (QAction *a : m_toolBar2->actions())
        if (QWidget *w = m_toolBar2->widgetForAction(a))
            w->setFocusPolicy(Qt::NoFocus);
}

void tFormCatalogo::CrearCuerpo()
{
    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setObjectName(QStringLiteral("Splitter"));
    // Neither panel can be collapsed, so each keeps its minimum height.
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setHandleWidth(5);

    m_pnlGrid = new QFrame(m_splitter);
    m_pnlGrid->setObjectName(QStringLiteral("PnlGrid"));
    m_pnlGrid->setMinimumHeight(kMinimoPanel);
    auto *vg = new QVBoxLayout(m_pnlGrid);
    vg->setContentsMargins(0, 0, 0, 0);
    // The grid was created with the dialog as its parent and is moved into the grid panel here.
    m_grid->setParent(m_pnlGrid);
    // Widths are applied by position, so section i gets the width of the definition's column i.
    for (int i = 0; i < m_def.columnas.size(); ++i)
        m_grid->horizontalHeader()->resizeSection(i, m_def.columnas[i].ancho);
    // Double-click goes through AccEditarExecute, with the same checks as the menu action.
    connect(m_grid, &QTableView::doubleClicked, this, [this] { AccEditarExecute(); });
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The context menu opens at the click point, mapped from viewport coordinates to the screen.
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { m_popMenu->exec(m_grid->viewport()->mapToGlobal(p)); });
    vg->addWidget(m_grid);

    m_pnlInfo = new QFrame(m_splitter);
    m_pnlInfo->setObjectName(QStringLiteral("PnlInfo"));
    // The definition can raise the info panel's minimum above 75 but not lower it.
    m_pnlInfo->setMinimumHeight(qMax(kMinimoPanel, m_def.altoMinimoInfo));
    m_pnlInfo->setFrameShape(QFrame::StyledPanel);
    m_pnlInfo->setFrameShadow(QFrame::Raised);
    // Binds the info boxes and the notes to the fields of the current record.
    m_enlaceNotas = new tEnlaceCampos(m_tabla, this);
    auto *hi = new QHBoxLayout(m_pnlInfo);
    hi->setContentsMargins(7, 4, 7, 7);
    hi->setSpacing(12);
    if (!m_def.camposInfo.isEmpty()) {
        // Campos del registro actual, de solo lectura, en columnas de tres.
        auto *rejilla = new QGridLayout;
        rejilla->setHorizontalSpacing(6);
        rejilla->setVerticalSpacing(3);
        for (int i = 0; i < m_def.camposInfo.size(); ++i) {
            const tColumnaCatalogo &c = m_def.camposInfo[i];
            auto *etiqueta = new QLabel(c.titulo, m_pnlInfo);
            QFont f = etiqueta->font();
            f.setBold(true);
            etiqueta->setFont(f);
            auto *caja = new QLineEdit(m_pnlInfo);
            caja->setObjectName(QStringLiteral("DBEdit") + c.campo);
            caja->setReadOnly(true);
            caja->setFocusPolicy(Qt::ClickFocus);
            caja->setMinimumWidth(c.ancho);
            FijarColorFondo(caja, Colores::SoloLectura);
            m_enlaceNotas->Enlazar(caja, c.campo);
            // Se lee desde el principio, aunque el texto no quepa.
            connect(caja, &QLineEdit::textChanged, caja, [caja] { caja->setCursorPosition(0); });
            // Fields fill columns of three. For example, i=0..2 go to rows 0..2 of grid columns
            // 0/1, and i=3 goes to row 0 of columns 2/3.
            const int fila = i % 3, col = 2 * (i / 3);
            rejilla->addWidget(etiqueta, fila, col);
            rejilla->addWidget(caja, fila, col + 1);
        }
        // Row 3 stretches, keeping the three field rows at the top.
        rejilla->setRowStretch(3, 1);
        hi->addLayout(rejilla);
    }
    auto *vi = new QVBoxLayout;
    vi->setContentsMargins(0, 0, 0, 0);
    vi->setSpacing(2);
    // The notes column takes all remaining width.
    hi->addLayout(vi, 1);
    auto *lbl = new QLabel(QStringLiteral("Notas"), m_pnlInfo);
    lbl->setObjectName(QStringLiteral("LblNotas"));
    QFont negrita = lbl->font();
    negrita.setBold(true);
    lbl->setFont(negrita);
    vi->addWidget(lbl);
    m_memoNotas = new QPlainTextEdit(m_pnlInfo);
    m_memoNotas->setObjectName(QStringLiteral("MemoNotas"));
    m_memoNotas->setReadOnly(true);
    m_memoNotas->setFocusPolicy(Qt::ClickFocus);
    FijarColorFondo(m_memoNotas, Colores::SoloLectura);
    if (!m_def.pistaNotas.isEmpty())
        m_memoNotas->setToolTip(m_def.pistaNotas);
    // The scrollbar is always shown, so the text width stays the same whatever the length of the
    // notes.
    m_memoNotas->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    vi->addWidget(m_memoNotas, 1);
    // The notes field name comes from the definition.
    m_enlaceNotas->Enlazar(m_memoNotas, m_def.campoNotas);

    m_splitter->addWidget(m_pnlGrid);
    m_splitter->addWidget(m_pnlInfo);
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    // Initial split of 320/110. Any extra height goes to the grid (stretch 1 versus 0).
    m_splitter->setSizes({320, 110});
}

void tFormCatalogo::CrearMenus()
{
    m_menuBar = new QMenuBar(this);
    m_menuBar->setObjectName(QStringLiteral("Menu") + m_def.sufijo);
    m_menu = m_menuBar->addMenu(m_def.menu);
    m_menu->setObjectName(QStringLiteral("Men") + m_def.sufijo);
    m_popMenu = new QMenu(this);
    m_popMenu->setObjectName(QStringLiteral("PopMenu") + m_def.sufijo);
    // The main menu and the context menu get the same actions in the same order.
    for (QMenu *m : {m_menu, m_popMenu}) {
        m->addAction(Accion(QStringLiteral("AccAnadir")));
        m->addAction(Accion(QStringLiteral("AccEliminar")));
        m->addAction(Accion(QStringLiteral("AccEditar")));
        m->addSeparator();
        if (QAction *imprimir = Accion(QStringLiteral("AccImprimir"))) {
            m->addAction(imprimir);
            m->addSeparator();
        }
        m->addAction(Accion(QStringLiteral("AccBuscar")));
        m->addAction(Accion(QStringLiteral("AccRepBuscar")));
        m->addSeparator();
        m->addAction(Accion(QStringLiteral("AccSalir")));
    }
    CrearMenuEdicion();
}

void tFormCatalogo::CrearMenuEdicion()
{
    // Deshacer y rehacer (lo que guarda el historial: los datos de la conexión de los apuntes)
    // y la historia del registro actual.
    TFormDatos *datos = FormDatos();
    // Only tables on the entries' connection get the Edición menu. Without the data module, or on
    // another connection, nothing is added.
    if (!datos || &m_tabla.Conexion() != &datos->DbVelquin)
        return;
    QMenu *edicion = m_menuBar->addMenu(QStringLiteral("&Edición"));
    edicion->setObjectName(QStringLiteral("MenEdicion"));
    auto *acciones = new tAccionesDeshacer(this, edicion);
    // After undo or redo, the count, selection and navigator are refreshed, as after an edit.
    connect(acciones, &tAccionesDeshacer::Hecho, this, [this] {
        ActualizarNumRegistros();
        m_grid->SeleccionarActual();
        m_navegador->Actualizar();
    });
    edicion->addSeparator();
    QAction *historia = edicion->addAction(QStringLiteral("&Historial del registro"));
    historia->setObjectName(QStringLiteral("AccHistorialRegistro"));
    historia->setStatusTip(QStringLiteral("Los cambios del registro elegido: cuándo, qué campo, antes y después"));
    connect(historia, &QAction::triggered, this, [this] {
        // An empty table has no current record to show history for.
        if (m_tabla.EstaVacia())
            return;
        // The trimmed text of the first grid column serves as the record's name. It is empty when
        // the definition has no columns.
        const QString nombre = m_def.columnas.isEmpty() ? QString() : m_tabla.Texto(m_def.columnas.first().campo);
        TFormHistorial ventana(m_tabla.NombreTabla(), m_tabla.IdActual(), nombre.trimmed(), this);
        ventana.exec();
    });
}

// The saved layout is used only when the definition has a block, remembering windows is enabled
// and the block has been saved. Otherwise the width is fitted on first show and the window is
// centred.
void tFormCatalogo::RestaurarDisposicion()
{
    // Sin bloque en las opciones (una ventana cuyo aspecto no se guarda), se abre centrada.
    if (m_def.bloque && Opciones().RecordarVentanas()) {
        const tBloqueVentana bloque = m_def.bloque();
        if (bloque.Guardado()) {
            // La geometría normal se aplica siempre: es la que recupera una ventana maximizada.
            if (bloque.Ancho() > 0 && bloque.Alto() > 0)
                setGeometry(bloque.Izquierda(), bloque.Arriba(), bloque.Ancho(), bloque.Alto());
            // Estado 2 is restored as maximised on top of the normal geometry.
            if (bloque.Estado() == 2)
                setWindowState(windowState() | Qt::WindowMaximized);
            RestaurarColumnas(bloque, m_grid->horizontalHeader());
            // Applied on first show in showEvent.
            m_altoInfoGuardado = bloque.AltoPanelInfo();
            return;
        }
    }
    m_anchoPorColumnas = true;
    Centrar();
}

void tFormCatalogo::Centrar()
{
    // Falls back to the primary screen when the dialog has none yet. With no screen at all, the
    // window stays where it is.
    QScreen *pantalla = screen() ? screen() : QGuiApplication::primaryScreen();
    if (pantalla) {
        QRect r = geometry();
        r.moveCenter(pantalla->availableGeometry().center());
        move(r.topLeft());
    }
}

void tFormCatalogo::AjustarAnchoAColumnas()
{
    // Sin disposición guardada, la ventana se abre con sitio para todas las columnas
    // visibles (y la barra de desplazamiento), sin pasar del ancho de la pantalla.
    if (layout())
        layout()->activate();
    // The layout is activated first, so the sizes measured here are current. Only visible sections
    // count toward the column width.
    const QHeaderView *cabecera = m_grid->horizontalHeader();
    int columnas = 0;
    for (int i = 0; i < cabecera->count(); ++i)
        if (!cabecera->isSectionHidden(i))
            columnas += cabecera->sectionSize(i);
    // alrededor is the window width not used by the grid viewport, plus room for a scrollbar that
    // is not yet visible. For example, width 660, viewport 600, no scrollbar and extent 16 give
    // 76. Columns of 200+220+120=540 then need 616, which is not wider than 660, so nothing
    // changes.
    const int barra = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_grid);
    const int alrededor = width() - m_grid->viewport()->width() +
                          (m_grid->verticalScrollBar()->isVisible() ? 0 : barra);
    QScreen *pantalla = screen() ? screen() : QGuiApplication::primaryScreen();
    // Defaults to 1024 when no screen is known.
    const int maximo = pantalla ? pantalla->availableGeometry().width() : 1024;
    const int ancho = qMin(maximo, columnas + alrededor);
    // The window only ever grows here, and is then recentred.
    if (ancho > width()) {
        resize(ancho, height());
        Centrar();
    }
}

void tFormCatalogo::GuardarDisposicion()
{
    // A window without a block saves nothing.
    if (!m_def.bloque)
        return;
    tBloqueVentana bloque = m_def.bloque();
    bloque.FijarGuardado(true);
    // The height is clamped to 0..65535 so it fits in a quint16.
    bloque.FijarAltoPanelInfo(quint16(qBound(0, m_pnlInfo->height(), 65535)));
    GuardarColumnas(m_grid->horizontalHeader(), bloque);
    GuardarGeometriaVentana(this, bloque);
}

void tFormCatalogo::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Everything below runs on the first show only.
    if (m_mostrada)
        return;
    m_mostrada = true;
    if (m_anchoPorColumnas)
        AjustarAnchoAColumnas();
    // The saved height is never applied below the panel's current minimum.
    if (m_altoInfoGuardado > 0)
        FijarAltoPanelInferior(m_splitter, qMax(m_altoInfoGuardado, m_pnlInfo->minimumHeight()), kMinimoPanel);
    ActualizarNumRegistros();
    m_grid->SeleccionarActual();
    m_navegador->Actualizar();
    m_grid->setFocus(Qt::OtherFocusReason);
}

// Before the first show nothing is adjusted. Afterwards, a grid shorter than 75 puts the info
// panel back to its own minimum.
void tFormCatalogo::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    // Una rejilla más baja que el mínimo devuelve el panel de notas a su mínimo.
    if (m_mostrada && m_pnlGrid->height() < kMinimoPanel)
        FijarAltoPanelInferior(m_splitter, m_pnlInfo->minimumHeight(), kMinimoPanel);
}

void tFormCatalogo::done(int resultado)
{
    // Every close path (accept, reject, Escape) goes through done, so the layout is saved first.
    GuardarDisposicion();
    QDialog::done(resultado);
}

void tFormCatalogo::ActualizarNumRegistros()
{
    MostrarNumRegistros(m_pnlNumRegistros, m_tabla.Activa() ? m_tabla.RecordCount() : 0, false);
}

// By default no cell is red. Subclasses override this to mark negative values.
bool tFormCatalogo::CeldaNegativa(int, const QString &) const
{
    return false;
}

void tFormCatalogo::EjecutarEditor(ModoEdicion modo)
{
    {
        // The editor lives in its own scope, so it is destroyed before the refresh below.
        std::unique_ptr<tFormEdCatalogo> editor = CrearEditor(modo);
        editor->exec();
    }
    ActualizarNumRegistros();
    DespuesDeEditar();
    m_grid->SeleccionarActual();
    m_navegador->Actualizar();
    activateWindow();
    m_grid->setFocus(Qt::OtherFocusReason);
}

void tFormCatalogo::AccAnadirExecute()
{
    EjecutarEditor(ModoEdicion::Anadir);
}

void tFormCatalogo::AccEditarExecute()
{
    // Edit and delete need a current record. After that check, the subclass hook can still refuse.
    if (m_tabla.RecordCount() == 0) {
        MostrarAviso(m_def.tituloEditar, QStringLiteral("No hay registro de datos seleccionado."), AvisoError);
        return;
    }
    if (!PermitirEditar())
        return;
    EjecutarEditor(ModoEdicion::Editar);
}

void tFormCatalogo::AccEliminarExecute()
{
    if (m_tabla.RecordCount() == 0) {
        MostrarAviso(m_def.tituloEliminar, QStringLiteral("No hay registro de datos seleccionado."), AvisoError);
        return;
    }
    if (!PermitirEliminar())
        return;
    EjecutarEditor(ModoEdicion::Eliminar);
}

void tFormCatalogo::AccImprimirExecute()
{
    // El listado recorre la tabla tal como la muestra la ventana (orden y filtro).
    ImprimirListadoCatalogo(m_def.listado, m_tabla, this);
    activateWindow();
    m_grid->setFocus(Qt::OtherFocusReason);
}

void tFormCatalogo::Buscar(bool repetir)
{
    // HayRegistros decides what happens with an empty table, and the search is skipped then.
    if (!HayRegistros(m_tabla.RecordCount()))
        return;
    // A single shared search dialog is given this window's help context before each search.
    TFormBuscarTexto *busqueda = FormBuscarTexto();
    busqueda->setProperty("contextoAyuda", m_def.ayudaBusqueda);
    busqueda->Buscar(m_tabla, repetir, m_grid);
    // Repeat search stays enabled only while the dialog holds search text.
    Accion(QStringLiteral("AccRepBuscar"))->setEnabled(busqueda->HayTexto());
    m_grid->SeleccionarActual();
    activateWindow();
    m_grid->setFocus(Qt::OtherFocusReason);
}

void tFormCatalogo::AccBuscarExecute()
{
    Buscar(false);
}

void tFormCatalogo::AccRepBuscarExecute()
{
    Buscar(true);
}

} // namespace velquin
