/*
 * Shows a catalogue table as a read-only grid with a notes panel, two toolbars, a menu and a
 * context menu, and opens an editor dialog to add, edit or delete the current row. Actions are
 * created first and looked up by object name, so the bars and menus share the same QAction objects
 * and shortcuts. The grid selection and the table cursor follow each other; m_sincronizando stops
 * the two handlers from feeding back into one another. Window geometry, column widths and
 * notes-panel height are read from the definition's block when built and written back in done(),
 * whatever way the dialog closes.
 */
#include "gui/catalogues/tFormCatalogo.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShowEvent>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/Avisos.h"
#include "core/TextosFijos.h"
#include "core/bd/ModeloTabla.h"
#include "core/bd/Tabla.h"
#include "gui/app/EnlaceCampos.h"
#include "gui/app/Iconos.h"
#include "gui/app/UtilVentanas.h"
#include "gui/catalogues/tFormEdCatalogo.h"
#include "gui/journal/TFormBuscarTexto.h"

namespace velquin {

// Written by EjecutarEditor just before each editor is created, so the editor built by CrearEditor
// sees the mode of the action that opened it.
int ModoEdicion = ModoAnadir;

namespace {

// Smallest height in pixels of both the grid panel and the notes panel; the splitter sizes
// computed below never go under it.
constexpr int kMinimoPanel = 75;
const QColor kColorNumRegistros(248, 251, 217);

} // namespace

// Pinta en rojo los importes negativos salvo en la fila elegida.
class tDelegadoCatalogo : public QStyledItemDelegate {
public:
    tDelegadoCatalogo(tFormCatalogo *ventana) : QStyledItemDelegate(ventana), m_ventana(ventana) {}

protected:
    // Adjusts only the text colour; the base options are filled first so font, alignment and
    // alternating colours stay as the model gives them.
    void initStyleOption(QStyleOptionViewItem *opcion, const QModelIndex &indice) const override
    {
        QStyledItemDelegate::initStyleOption(opcion, indice);
        // Selected rows keep the palette's highlight text, so red never sits on the selection
        // colour.
        if (opcion->state & QStyle::State_Selected)
            return;
        const QString campo = indice.data(tModeloTabla::RolCampo).toString();
        // The window decides per row and field name; the base CeldaNegativa below returns false,
        // so nothing turns red unless it is overridden.
        if (m_ventana->CeldaNegativa(indice.row(), campo))
            opcion->palette.setColor(QPalette::Text, QColor(Qt::red));
    }

private:
    tFormCatalogo *m_ventana;
};

tFormCatalogo::tFormCatalogo(tTabla &tabla, const tDefCatalogo &def, QWidget *padre)
    : QDialog(padre), m_tabla(tabla), m_def(def)
{
    setObjectName(QStringLiteral("Form") + def.sufijo);
    setWindowTitle(TituloPrograma());
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    setProperty("contextoAyuda", def.ayuda);
    setMinimumSize(420, 300);
    resize(660, 470);

    // The model shows only the fields listed in the definition, in that order; column i of the
    // grid is m_def.columnas[i], which CrearCuerpo relies on for widths.
    m_modelo = new tModeloTabla(&m_tabla, this);
    QStringList campos;
    for (const tColumnaCatalogo &c : std::as_const(m_def.columnas))
        campos << c.campo;
    m_modelo->FijarColumnas(campos);
    for (const tColumnaCatalogo &c : std::as_const(m_def.columnas))
        if (!c.titulo.isEmpty())
            m_modelo->FijarTitulo(c.campo, c.titulo);

    // Order matters: CrearBarras and CrearMenus find actions by name through Accion(), which
    // returns null for actions not yet created, and the layout below needs m_menuBar, m_toolBar1/2
    // and m_splitter to exist.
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

    // La rejilla sigue al cursor de la tabla y el cursor a la rejilla.
    auto alMover = [this] {
        SeleccionarActual();
        ActualizarNavegador();
    };
    // Both a reload and a cursor move reselect the row and refresh the navigator buttons.
    connect(&m_tabla, &tConjuntoDatos::ListaCambiada, this, alMover);
    connect(&m_tabla, &tConjuntoDatos::CursorMovido, this, alMover);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &actual) {
                // Ignores changes made by SeleccionarActual itself, invalid indexes and any move
                // while the table is being edited or is inactive, so clicking the grid cannot move
                // the cursor away from a pending record.
                if (m_sincronizando || !actual.isValid() || m_tabla.EnEdicion() || !m_tabla.Activa())
                    return;
                if (actual.row() != m_tabla.RecNo())
                    m_tabla.IrAFila(actual.row());
            });

    // Runs last because it reads the grid header built in CrearCuerpo and may resize the finished
    // dialog.
    RestaurarDisposicion();
}

tFormCatalogo::~tFormCatalogo() = default;

QAction *tFormCatalogo::Accion(const QString &nombre) const
{
    // Only actions owned directly by this dialog are searched; an unknown name gives null.
    return findChild<QAction *>(nombre, Qt::FindDirectChildrenOnly);
}

QAction *tFormCatalogo::CrearAccion(const char *nombre, const QString &texto, const QString &pista,
                                    std::initializer_list<const char *> iconos)
{
    auto *a = new QAction(texto, this);
    a->setObjectName(QString::fromLatin1(nombre));
    QString limpio = texto;
    // Mnemonic ampersands are dropped for the tooltip, e.g. "&Repetir búsqueda" becomes "Repetir
    // búsqueda"; an explicit hint replaces it entirely.
    limpio.remove(QLatin1Char('&'));
    a->setToolTip(pista.isEmpty() ? limpio : pista);
    a->setStatusTip(a->toolTip());
    if (iconos.size() > 0)
        a->setIcon(IconoTema(iconos));
    // Each shortcut fires anywhere inside this dialog and nowhere else; adding the action to the
    // dialog keeps it live even if no bar or menu shows it.
    a->setShortcutContext(Qt::WindowShortcut);
    addAction(a);
    return a;
}

void tFormCatalogo::CrearAcciones()
{
    auto *anadir = CrearAccion("AccAnadir", m_def.anadir, QString(), {"list-add", "document-new"});
    anadir->setShortcut(QKeySequence(Qt::Key_Insert));
    connect(anadir, &QAction::triggered, this, &tFormCatalogo::AccAnadirExecute);

    auto *eliminar = CrearAccion("AccEliminar", m_def.eliminar, QString(), {"list-remove", "edit-delete"});
    eliminar->setShortcut(QKeySequence(Qt::Key_Delete));
    connect(eliminar, &QAction::triggered, this, &tFormCatalogo::AccEliminarExecute);

    auto *editar = CrearAccion("AccEditar", m_def.editar, QString(), {"document-edit", "document-properties"});
    // Both Return keys open the editor on the current row, matching a double click on the grid.
    editar->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    connect(editar, &QAction::triggered, this, &tFormCatalogo::AccEditarExecute);

    auto *buscar = CrearAccion("AccBuscar", m_def.buscar, QString(), {"edit-find", "system-search"});
    buscar->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    connect(buscar, &QAction::triggered, this, &tFormCatalogo::AccBuscarExecute);

    auto *repetir = CrearAccion("AccRepBuscar", QStringLiteral("&Repetir búsqueda"), QString(),
                                {"go-down-search", "edit-find-next", "go-down"});
    repetir->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    // Stays off until Buscar finds the shared search form holding a text.
    repetir->setEnabled(false);
    connect(repetir, &QAction::triggered, this, &tFormCatalogo::AccRepBuscarExecute);

    auto *salir = CrearAccion("AccSalir", QStringLiteral("Salir"), QStringLiteral("Cerrar la ventana"),
                              {"application-exit", "window-close"});
    salir->setShortcut(QKeySequence(Qt::Key_Escape));
    // Escape closes through reject(), which still passes through done() and so saves the layout.
    connect(salir, &QAction::triggered, this, &QDialog::reject);
}

void tFormCatalogo::CrearBarras()
{
    // Primera barra: título del catálogo con el número de registros.
    m_toolBar1 = new QToolBar(this);
    m_toolBar1->setObjectName(QStringLiteral("ToolBar") + m_def.sufijo + QStringLiteral("1"));
    m_toolBar1->setMovable(false);
    m_toolBar1->setFloatable(false);
    auto *info = new QFrame(m_toolBar1);
    info->setObjectName(QStringLiteral("PnlInfo") + m_def.sufijo);
    info->setFrameShape(QFrame::StyledPanel);
    info->setFrameShadow(QFrame::Sunken);
    info->setMinimumHeight(26);
    info->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ColorearPanelInfo(info);
    // Dentro de una barra el papel de fondo heredado sería el de los botones.
    info->setBackgroundRole(QPalette::Window);
    info->setForegroundRole(QPalette::WindowText);
    auto *hi = new QHBoxLayout(info);
    hi->setContentsMargins(4, 2, 2, 2);
    auto *titulo = new QLabel(m_def.rotulo, info);
    titulo->setObjectName(QStringLiteral("LblInfo") + m_def.sufijo);
    hi->addWidget(titulo, 1);
    m_pnlNumRegistros = new QLabel(info);
    m_pnlNumRegistros->setObjectName(QStringLiteral("PnlNumRegistros"));
    m_pnlNumRegistros->setToolTip(QStringLiteral("Número de registros"));
    m_pnlNumRegistros->setFrameShape(QFrame::StyledPanel);
    m_pnlNumRegistros->setFrameShadow(QFrame::Sunken);
    m_pnlNumRegistros->setAlignment(Qt::AlignCenter);
    m_pnlNumRegistros->setMinimumWidth(64);
    m_pnlNumRegistros->setAutoFillBackground(true);
    m_pnlNumRegistros->setBackgroundRole(QPalette::Window);
    m_pnlNumRegistros->setForegroundRole(QPalette::WindowText);
    // Fixed light background and black text so the count looks the same under any style palette.
    QPalette p = m_pnlNumRegistros->palette();
    p.setColor(QPalette::Window, kColorNumRegistros);
    p.setColor(QPalette::WindowText, QColor(Qt::black));
    m_pnlNumRegistros->setPalette(p);
    QFont fuente = m_pnlNumRegistros->font();
    fuente.setBold(false);
    m_pnlNumRegistros->setFont(fuente);
    hi->addWidget(m_pnlNumRegistros);
    m_toolBar1->addWidget(info);

    // Segunda barra: navegador y acciones.
    m_toolBar2 = new QToolBar(this);
    m_toolBar2->setObjectName(QStringLiteral("ToolBar") + m_def.sufijo + QStringLiteral("2"));
    m_toolBar2->setMovable(false);
    m_toolBar2->setFloatable(false);
    m_toolBar2->setIconSize(QSize(22, 22));
    auto *navegador = new QWidget(m_toolBar2);
    navegador->setObjectName(QStringLiteral("DBNavigator"));
    auto *hn = new QHBoxLayout(navegador);
    hn->setContentsMargins(0, 0, 0, 0);
    hn->setSpacing(0);
    struct Boton {
        const char *nombre;
        const char *pista;
        const char *icono;
        // Pointer to the data-set move called by each button, letting one loop build all four.
        void (tConjuntoDatos::*mover)();
    };
    const Boton botones[] = {
        {"BtnPrimero", "Primer Registro", "go-first", &tConjuntoDatos::First},
        {"BtnAnterior", "Registro Anterior", "go-previous", &tConjuntoDatos::Prior},
        {"BtnSiguiente", "Registro Siguiente", "go-next", &tConjuntoDatos::Next},
        {"BtnUltimo", "Ultimo Registro", "go-last", &tConjuntoDatos::Last},
    };
    for (const Boton &b : botones) {
        auto *t = new QToolButton(navegador);
        t->setObjectName(QString::fromLatin1(b.nombre));
        t->setToolTip(QString::fromUtf8(b.pista));
        t->setIcon(IconoTema({b.icono}));
        t->setIconSize(QSize(22, 22));
        t->setAutoRaise(true);
        // The navigator never takes focus, so keyboard focus stays on the grid after a click.
        t->setFocusPolicy(Qt::NoFocus);
        connect(t, &QToolButton::clicked, this, [this, mover = b.mover] {
            // Moves are ignored while the table is inactive or has an edit pending.
            if (m_tabla.Activa() && !m_tabla.EnEdicion())
                (m_tabla.*mover)();
        });
        hn->addWidget(t);
        // Stored in the order first, previous, next, last; ActualizarNavegador addresses them by
        // those indexes 0 to 3.
        m_navegador << t;
    }
    m_toolBar2->addWidget(navegador);
    m_toolBar2->addSeparator();
    m_toolBar2->addAction(Accion(QStringLiteral("AccAnadir")));
    m_toolBar2->addAction(Accion(QStringLiteral("AccEliminar")));
    m_toolBar2->addAction(Accion(QStringLiteral("AccEditar")));
    m_toolBar2->addSeparator();
    m_toolBar2->addAction(Accion(QStringLiteral("AccBuscar")));
    m_toolBar2->addAction(Accion(QStringLiteral("AccRepBuscar")));
    m_toolBar2->addSeparator();
    m_toolBar2->addAction(Accion(QStringLiteral("AccSalir")));
    // Toolbar buttons also refuse focus; Accion results are used unchecked, so the action names
    // here must match those in CrearAcciones.
    for (QAction *a : m_toolBar2->actions())
        if (QWidget *w = m_toolBar2->widgetForAction(a))
            w->setFocusPolicy(Qt::NoFocus);
}

void tFormCatalogo::CrearCuerpo()
{
    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setObjectName(QStringLiteral("Splitter"));
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setHandleWidth(5);

    m_pnlGrid = new QFrame(m_splitter);
    m_pnlGrid->setObjectName(QStringLiteral("PnlGrid"));
    m_pnlGrid->setMinimumHeight(kMinimoPanel);
    auto *vg = new QVBoxLayout(m_pnlGrid);
    vg->setContentsMargins(0, 0, 0, 0);
    m_grid = new QTableView(m_pnlGrid);
    m_grid->setObjectName(QStringLiteral("DBGrid"));
    m_grid->setModel(m_modelo);
    m_grid->setItemDelegate(new tDelegadoCatalogo(this));
    // The grid is only for browsing; every change goes through the editor dialog.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setAlternatingRowColors(true);
    m_grid->setWordWrap(false);
    m_grid->setTabKeyNavigation(false);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    QHeaderView *cabecera = m_grid->horizontalHeader();
    cabecera->setSectionsMovable(false);
    cabecera->setHighlightSections(false);
    cabecera->setSectionResizeMode(QHeaderView::Interactive);
    cabecera->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Widths come by position from the definition, valid because the model columns follow the same
    // list.
    for (int i = 0; i < m_def.columnas.size(); ++i)
        cabecera->resizeSection(i, m_def.columnas[i].ancho);
    // Every column drag is undone at once by ColumnaMovida.
    connect(cabecera, &QHeaderView::sectionMoved, this, &tFormCatalogo::ColumnaMovida);
    connect(m_grid, &QTableView::doubleClicked, this, [this] { AccEditarExecute(); });
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { m_popMenu->exec(m_grid->viewport()->mapToGlobal(p)); });
    vg->addWidget(m_grid);

    m_pnlInfo = new QFrame(m_splitter);
    m_pnlInfo->setObjectName(QStringLiteral("PnlInfo"));
    m_pnlInfo->setMinimumHeight(kMinimoPanel);
    m_pnlInfo->setFrameShape(QFrame::StyledPanel);
    m_pnlInfo->setFrameShadow(QFrame::Raised);
    auto *vi = new QVBoxLayout(m_pnlInfo);
    vi->setContentsMargins(7, 4, 7, 7);
    vi->setSpacing(2);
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
    // Read-only background colour; the memo only reflects the current record.
    FijarColorFondo(m_memoNotas, Colores::SoloLectura);
    vi->addWidget(m_memoNotas, 1);
    m_enlaceNotas = new tEnlaceCampos(m_tabla, this);
    // The memo shows the notes field of the record under the table cursor and follows it as the
    // cursor moves.
    m_enlaceNotas->Enlazar(m_memoNotas, m_def.campoNotas);

    m_splitter->addWidget(m_pnlGrid);
    m_splitter->addWidget(m_pnlInfo);
    // On a resize the grid takes the extra height while the notes panel keeps its size.
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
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
    // The menu bar and the context menu list the same actions in the same order.
    for (QMenu *m : {m_menu, m_popMenu}) {
        m->addAction(Accion(QStringLiteral("AccAnadir")));
        m->addAction(Accion(QStringLiteral("AccEliminar")));
        m->addAction(Accion(QStringLiteral("AccEditar")));
        m->addSeparator();
        m->addAction(Accion(QStringLiteral("AccBuscar")));
        m->addAction(Accion(QStringLiteral("AccRepBuscar")));
        m->addSeparator();
        m->addAction(Accion(QStringLiteral("AccSalir")));
    }
}

void tFormCatalogo::RestaurarDisposicion()
{
    const tBloqueVentana bloque = m_def.bloque();
    // Saved values are used only when remembering windows is enabled and the block has been saved
    // at least once; otherwise the dialog keeps its default size and is centred on the primary
    // screen.
    if (Opciones().RecordarVentanas() && bloque.Guardado()) {
        // La geometría normal se aplica siempre: es la que recupera una ventana maximizada.
        if (bloque.Ancho() > 0 && bloque.Alto() > 0)
            setGeometry(bloque.Izquierda(), bloque.Arriba(), bloque.Ancho(), bloque.Alto());
        // Estado 2 means maximized, the same value GuardarDisposicion writes.
        if (bloque.Estado() == 2)
            setWindowState(windowState() | Qt::WindowMaximized);
        RestaurarColumnas(bloque, m_grid->horizontalHeader());
        // Applied in showEvent, because the splitter's real height is unknown until the dialog is
        // laid out.
        m_altoInfoGuardado = bloque.AltoPanelInfo();
        return;
    }
    QScreen *pantalla = QGuiApplication::primaryScreen();
    if (pantalla) {
        QRect r = geometry();
        r.moveCenter(pantalla->availableGeometry().center());
        move(r.topLeft());
    }
}

void tFormCatalogo::GuardarDisposicion()
{
    // A definition without a block callback saves nothing.
    if (!m_def.bloque)
        return;
    tBloqueVentana bloque = m_def.bloque();
    bloque.FijarGuardado(true);
    // Values are clamped into the quint16 range; a negative coordinate, such as a window placed
    // left of the primary screen, is stored as 0.
    bloque.FijarAltoPanelInfo(quint16(qBound(0, m_pnlInfo->height(), 65535)));
    GuardarColumnas(m_grid->horizontalHeader(), bloque);
    const bool maximizada = isMaximized();
    bloque.FijarEstado(maximizada ? 2 : 0);
    // Position and size are not written while maximized, so the block holds no maximized geometry.
    if (!maximizada) {
        const QRect g = geometry();
        bloque.FijarAncho(quint16(qBound(0, g.width(), 65535)));
        bloque.FijarAlto(quint16(qBound(0, g.height(), 65535)));
        bloque.FijarIzquierda(quint16(qBound(0, g.left(), 65535)));
        bloque.FijarArriba(quint16(qBound(0, g.top(), 65535)));
    }
}

void tFormCatalogo::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Setup runs only on the first show; later shows keep the user's splitter sizes.
    if (m_mostrada)
        return;
    m_mostrada = true;
    if (m_altoInfoGuardado > 0) {
        // Forces layout now so m_splitter->height() is the real height.
        if (layout())
            layout()->activate();
        const int alto = qMax(kMinimoPanel, m_altoInfoGuardado);
        const int total = m_splitter->height() - m_splitter->handleWidth();
        // Example: splitter 430 high with a 5-pixel handle gives total 425; a saved height of 150
        // gives sizes 275 and 150, and a saved 40 is raised to 75, giving 350 and 75.
        m_splitter->setSizes({qMax(kMinimoPanel, total - alto), alto});
    }
    ActualizarNumRegistros();
    SeleccionarActual();
    ActualizarNavegador();
    m_grid->setFocus(Qt::OtherFocusReason);
}

void tFormCatalogo::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    // Una rejilla más baja que el mínimo devuelve el panel de notas a su mínimo.
    if (m_mostrada && m_pnlGrid->height() < kMinimoPanel) {
        const int total = m_splitter->height() - m_splitter->handleWidth();
        m_splitter->setSizes({qMax(kMinimoPanel, total - kMinimoPanel), kMinimoPanel});
    }
}

void tFormCatalogo::done(int resultado)
{
    // Every close path, accept or reject, passes here, so the layout is saved once per closing.
    GuardarDisposicion();
    QDialog::done(resultado);
}

void tFormCatalogo::ColumnaMovida(int, int anterior, int nueva)
{
    // Las columnas no cambian de sitio: así los anchos guardados siempre son de la misma columna.
    if (m_restaurandoColumna)
        return;
    m_restaurandoColumna = true;
    // Moves the section back from its new visual position to its old one.
    m_grid->horizontalHeader()->moveSection(nueva, anterior);
    m_restaurandoColumna = false;
}

void tFormCatalogo::SeleccionarActual()
{
    if (m_sincronizando)
        return;
    m_sincronizando = true;
    // An inactive table counts as no row, which clears the selection.
    const int fila = m_tabla.Activa() ? m_tabla.RecNo() : -1;
    if (fila < 0 || fila >= m_modelo->rowCount()) {
        m_grid->selectionModel()->clearSelection();
    } else {
        // Keeps the column of the current cell so horizontal position is not lost when the row
        // changes.
        const int columna = qMax(0, m_grid->currentIndex().column());
        const QModelIndex indice = m_modelo->index(fila, columna);
        m_grid->selectionModel()->setCurrentIndex(indice,
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_grid->scrollTo(indice, QAbstractItemView::EnsureVisible);
    }
    // Reset only after the selection change, whose currentRowChanged handler must see the flag
    // set.
    m_sincronizando = false;
}

void tFormCatalogo::ActualizarNavegador()
{
    const int n = m_tabla.Activa() ? m_tabla.RecordCount() : 0;
    const int fila = n > 0 ? m_tabla.RecNo() : -1;
    // Example: with 5 records at row 4, first and previous are enabled and next and last disabled;
    // with 1 record all four are disabled.
    const bool alPrincipio = n == 0 || fila <= 0;
    const bool alFinal = n == 0 || fila >= n - 1;
    m_navegador[0]->setEnabled(!alPrincipio);
    m_navegador[1]->setEnabled(!alPrincipio);
    m_navegador[2]->setEnabled(!alFinal);
    m_navegador[3]->setEnabled(!alFinal);
}

void tFormCatalogo::ActualizarNumRegistros()
{
    m_pnlNumRegistros->setText(QString::number(m_tabla.Activa() ? m_tabla.RecordCount() : 0));
}

bool tFormCatalogo::CeldaNegativa(int, const QString &) const
{
    return false;
}

void tFormCatalogo::EjecutarEditor(int modo)
{
    ModoEdicion = modo;
    {
        // The editor is destroyed at the end of this block, before the count, selection and
        // navigator are refreshed from the table.
        std::unique_ptr<tFormEdCatalogo> editor = CrearEditor();
        editor->exec();
    }
    ActualizarNumRegistros();
    // Hook run after every editor closes, whatever its result, before the grid is reselected.
    DespuesDeEditar();
    SeleccionarActual();
    ActualizarNavegador();
    // Brings focus back to this dialog and its grid once the modal editor has gone.
    activateWindow();
    m_grid->setFocus(Qt::OtherFocusReason);
}

void tFormCatalogo::AccAnadirExecute()
{
    EjecutarEditor(ModoAnadir);
}

void tFormCatalogo::AccEditarExecute()
{
    // Editing and deleting need a current row; the empty check comes before the PermitirEditar
    // hook so that hook always has a record.
    if (m_tabla.RecordCount() == 0) {
        MostrarAviso(m_def.tituloEditar, QStringLiteral("No hay registro de datos seleccionado."), AvisoError);
        return;
    }
    if (!PermitirEditar())
        return;
    EjecutarEditor(ModoEditar);
}

void tFormCatalogo::AccEliminarExecute()
{
    if (m_tabla.RecordCount() == 0) {
        MostrarAviso(m_def.tituloEliminar, QStringLiteral("No hay registro de datos seleccionado."), AvisoError);
        return;
    }
    if (!PermitirEliminar())
        return;
    EjecutarEditor(ModoEliminar);
}

void tFormCatalogo::Buscar(bool repetir)
{
    // Nothing is searched when HayRegistros rejects the current record count.
    if (!HayRegistros(m_tabla.RecordCount()))
        return;
    // One shared search form serves every catalogue, so its help context is set on each call.
    TFormBuscarTexto *busqueda = FormBuscarTexto();
    busqueda->setProperty("contextoAyuda", m_def.ayudaBusqueda);
    busqueda->Buscar(m_tabla, repetir);
    // Repeat search is enabled only while the search form holds a text to look for.
    Accion(QStringLiteral("AccRepBuscar"))->setEnabled(busqueda->HayTexto());
    SeleccionarActual();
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
