/*
 * Shows a financial calculation's development table in a modal dialog: a navigation and print
 * toolbar, a caption, up to five label/value summary panels and a read-only grid fed by
 * tModeloDesarrollo. FijarTabla moves the table into the form, points the model at that copy,
 * fills the summary and sizes the columns. The model then reads texts, headers and per-column
 * colours from that copy on demand. Window geometry is restored in the constructor, the remembered
 * maximized state and the first-row selection are applied when the dialog is shown, and geometry
 * is saved again in done. Printing builds one of three listings, chosen by table type, that read
 * the grid's cells and the summary panel texts.
 */
#include "gui/finanzas/TFormDesarrolloCalculos.h"

#include <memory>

#include <QAbstractTableModel>
#include <QAction>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/comun/Avisos.h"
#include "core/opciones/Opciones.h"
#include "core/comun/TextosFijos.h"
#include "core/finanzas/ListadosFinancieros.h"
#include "gui/comun/Iconos.h"
#include "gui/comun/UtilVentanas.h"
#include "gui/informes/TFormQRepPreview.h"

namespace velquin {

namespace {

// The greys paint column backgrounds through ColorFondo, while kGranate and kAzulMarino colour
// column texts through ColorTexto. Navy on kAmarilloClaro is also the look of the summary value
// panels. kDatosResumen is the number of label/value pairs built in the constructor and filled by
// FijarTabla.
const QColor kGrisClaro(224, 224, 224);
const QColor kGrisOscuro(211, 211, 211);
const QColor kGranate(128, 0, 0);
const QColor kAzulMarino(0, 0, 128);
const QColor kAmarilloClaro(255, 255, 208);
constexpr int kDatosResumen = 5;

} // namespace

// Modelo de la rejilla: los textos de la tabla con los colores de cada columna.
class tModeloDesarrollo : public QAbstractTableModel {
public:
    explicit tModeloDesarrollo(QObject *padre) : QAbstractTableModel(padre) {}

    // Wraps the pointer swap in a model reset so attached views drop their cached rows, columns
    // and headers. The pointer is not owned; the form passes the address of its own m_tabla
    // member.
    void FijarTabla(const tTablaDesarrollo *tabla)
    {
        beginResetModel();
        m_tabla = tabla;
        endResetModel();
    }

    // A flat table: a valid parent has no children, and without a table both counts are zero, so
    // the grid stays empty until FijarTabla.
    int rowCount(const QModelIndex &padre = QModelIndex()) const override
    {
        return padre.isValid() || !m_tabla ? 0 : m_tabla->Filas();
    }
    int columnCount(const QModelIndex &padre = QModelIndex()) const override
    {
        return padre.isValid() || !m_tabla ? 0 : m_tabla->Columnas();
    }
    // Each cell takes its text from the table and its colours from the static form helpers keyed
    // on table type and column, so all cells of one column share one colour whatever the row.
    QVariant data(const QModelIndex &i, int rol) const override
    {
        if (!m_tabla || !i.isValid())
            return {};
        switch (rol) {
        case Qt::DisplayRole:
            return m_tabla->Texto(i.row(), i.column());
        case Qt::BackgroundRole:
            return TFormDesarrolloCalculos::ColorFondo(m_tabla->Tipo(), i.column());
        case Qt::ForegroundRole:
            return TFormDesarrolloCalculos::ColorTexto(m_tabla->Tipo(), i.column());
        case Qt::TextAlignmentRole:
            // Column 1 is centred and every other column right-aligned; the form sizes column 1
            // for a date-like pattern and columns from 2 on for amounts.
            return int((i.column() == 1 ? Qt::AlignHCenter : Qt::AlignRight) | Qt::AlignVCenter);
        default:
            return {};
        }
    }
    QVariant headerData(int seccion, Qt::Orientation o, int rol) const override
    {
        if (!m_tabla || o != Qt::Horizontal || rol != Qt::DisplayRole)
            return {};
        // Only horizontal display headers are served; a section past the end of the header list
        // yields an empty header instead of an out-of-range access.
        const QStringList c = m_tabla->Cabeceras();
        return seccion >= 0 && seccion < c.size() ? c.at(seccion) : QVariant();
    }

private:
    const tTablaDesarrollo *m_tabla = nullptr;
};

TFormDesarrolloCalculos::TFormDesarrolloCalculos(QWidget *padre) : QDialog(padre)
{
    setObjectName(QStringLiteral("FormDesarrolloCalculos"));
    setWindowTitle(TituloPrograma());
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    // The minimum size must be set before RestaurarGeometria runs, because a remembered size is
    // raised to at least these values.
    setMinimumSize(400, 200);
    resize(820, 500);

    auto *primero = CrearAccion("AccRegPrimero", QStringLiteral("Pri"), QStringLiteral("Primer registro"),
                                {"go-first", "go-top"});
    connect(primero, &QAction::triggered, this, &TFormDesarrolloCalculos::AccRegPrimeroExecute);
    auto *anterior = CrearAccion("AccRegAnterior", QStringLiteral("Ant"), QStringLiteral("Registro anterior"),
                                 {"go-previous", "go-up"});
    connect(anterior, &QAction::triggered, this, &TFormDesarrolloCalculos::AccRegAnteriorExecute);
    auto *siguiente = CrearAccion("AccRegSiguiente", QStringLiteral("Sig"), QStringLiteral("Registro siguiente"),
                                  {"go-next", "go-down"});
    connect(siguiente, &QAction::triggered, this, &TFormDesarrolloCalculos::AccRegSiguienteExecute);
    auto *ultimo = CrearAccion("AccRegUltimo", QStringLiteral("Ult"), QStringLiteral("Último registro"),
                               {"go-last", "go-bottom"});
    connect(ultimo, &QAction::triggered, this, &TFormDesarrolloCalculos::AccRegUltimoExecute);
    auto *imprimir = CrearAccion("AccImprimir", QStringLiteral("Imp"), QStringLiteral("Imprimir tabla de desarrollo"),
                                 {"document-print", "printer"});
    // CrearAccion also adds each action to the dialog itself, so Ctrl+P and Escape work anywhere
    // in the window, not only over the toolbar.
    imprimir->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    connect(imprimir, &QAction::triggered, this, &TFormDesarrolloCalculos::AccImprimirExecute);
    auto *salir = CrearAccion("AccSalir", QStringLiteral("Sal"), QStringLiteral("Salir"),
                              {"application-exit", "window-close"});
    salir->setShortcut(QKeySequence(Qt::Key_Escape));
    // Escape goes to reject, which ends in done and so saves the geometry.
    connect(salir, &QAction::triggered, this, &QDialog::reject);

    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("ToolBarDesarrollo"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setIconSize(QSize(22, 22));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolBar->setContextMenuPolicy(Qt::PreventContextMenu);
    for (QAction *a : {primero, anterior, siguiente, ultimo})
        m_toolBar->addAction(a);
    m_toolBar->addSeparator();
    m_toolBar->addAction(imprimir);
    m_toolBar->addSeparator();
    m_toolBar->addAction(salir);

    m_pnlInfoDesarrollo = new QLabel(QStringLiteral(" Desarrollo del cálculo"), this);
    m_pnlInfoDesarrollo->setObjectName(QStringLiteral("PnlInfoDesarrollo"));
    m_pnlInfoDesarrollo->setFrameShape(QFrame::StyledPanel);
    m_pnlInfoDesarrollo->setFrameShadow(QFrame::Sunken);
    m_pnlInfoDesarrollo->setMinimumHeight(24);
    m_pnlInfoDesarrollo->setContentsMargins(4, 0, 4, 0);
    ColorearPanelInfo(m_pnlInfoDesarrollo);

    // Resumen de los datos del cálculo: cinco parejas de etiqueta y valor.
    auto *resumen = new QFrame(this);
    resumen->setObjectName(QStringLiteral("PnlInfoPrestamo"));
    resumen->setFrameShape(QFrame::StyledPanel);
    resumen->setFrameShadow(QFrame::Raised);
    auto *h = new QHBoxLayout(resumen);
    h->setContentsMargins(8, 6, 8, 6);
    h->setSpacing(6);
    // Builds the pairs in order, indexed 0 to 4 in m_lblDatos and m_pnlDatos; FijarTabla and
    // AccImprimirExecute both rely on that index order.
    for (int i = 1; i <= kDatosResumen; ++i) {
        auto *lbl = new QLabel(resumen);
        lbl->setObjectName(QStringLiteral("LblDato%1").arg(i));
        auto *pnl = new QLabel(resumen);
        pnl->setObjectName(QStringLiteral("PnlDato%1").arg(i));
        pnl->setFrameShape(QFrame::Panel);
        pnl->setFrameShadow(QFrame::Sunken);
        pnl->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        pnl->setContentsMargins(4, 1, 4, 1);
        pnl->setAutoFillBackground(true);
        QPalette p = pnl->palette();
        p.setColor(QPalette::Window, kAmarilloClaro);
        p.setColor(QPalette::WindowText, kAzulMarino);
        pnl->setPalette(p);
        QFont f = pnl->font();
        f.setBold(true);
        pnl->setFont(f);
        // Each value panel is wide enough for the sample amount in bold plus 12 pixels, so panels
        // keep their width when values change.
        pnl->setMinimumWidth(QFontMetrics(f).horizontalAdvance(QStringLiteral("00.000.000,00")) + 12);
        h->addWidget(lbl);
        h->addWidget(pnl);
        if (i < kDatosResumen)
            h->addSpacing(8);
        m_lblDatos << lbl;
        m_pnlDatos << pnl;
    }
    // The trailing stretch keeps the pairs packed to the left instead of spreading them across the
    // frame.
    h->addStretch(1);

    m_modelo = new tModeloDesarrollo(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("GridDesarrollo"));
    m_grid->setModel(m_modelo);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    // Rows are the font height plus 6 pixels.
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_grid->horizontalHeader()->setHighlightSections(false);
    m_grid->setAlternatingRowColors(false);
    m_grid->setWordWrap(false);

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(m_toolBar);
    auto *cuerpo = new QVBoxLayout;
    cuerpo->setContentsMargins(6, 4, 6, 6);
    cuerpo->setSpacing(4);
    cuerpo->addWidget(m_pnlInfoDesarrollo);
    cuerpo->addWidget(resumen);
    // Stretch 1 gives the grid all remaining height when the dialog is resized.
    cuerpo->addWidget(m_grid, 1);
    v->addLayout(cuerpo, 1);

    // Runs last, after the layout and minimum size exist. Its result decides whether
    // AjustarColumnas later widens and centres the window to fit the table.
    m_geometriaGuardada = RestaurarGeometria();
}

TFormDesarrolloCalculos::~TFormDesarrolloCalculos() = default;

// Creates an action owned by the dialog, with the hint as both tooltip and status tip and an icon
// from IconoTema for the candidate names. Registering it on the dialog with addAction, together
// with the window shortcut context, makes its shortcut active in the whole window.
QAction *TFormDesarrolloCalculos::CrearAccion(const char *nombre, const QString &texto, const QString &pista,
                                              std::initializer_list<const char *> iconos)
{
    auto *a = new QAction(texto, this);
    a->setObjectName(QString::fromLatin1(nombre));
    a->setToolTip(pista);
    a->setStatusTip(pista);
    a->setIcon(IconoTema(iconos));
    a->setShortcutContext(Qt::WindowShortcut);
    addAction(a);
    return a;
}

// Searches only direct children, which is where CrearAccion parents the actions; an unknown name
// gives null.
QAction *TFormDesarrolloCalculos::Accion(const QString &nombre) const
{
    return findChild<QAction *>(nombre, Qt::FindDirectChildrenOnly);
}

// Columns 0 and 1 are light and dark grey in every table type. In a loan table only columns 5 and
// 6 are dark grey besides column 1. In other types columns up to 3 are light and the rest dark.
// Example: column 4 is light grey in a loan table but dark grey in an investment table.
QColor TFormDesarrolloCalculos::ColorFondo(int tipo, int columna)
{
    if (columna == 0)
        return kGrisClaro;
    if (columna == 1)
        return kGrisOscuro;
    if (tipo == TablaPrestamo)
        return columna == 5 || columna == 6 ? kGrisOscuro : kGrisClaro;
    return columna <= 3 ? kGrisClaro : kGrisOscuro;
}

// Column 0 is black and column 1 kGranate in every type. In a loan table columns 2 to 4 are navy,
// 5 and 6 black, and 7 onward red. In other types columns 2 and 3 are navy and 4 onward red, so
// column 5 is black for a loan but red for a depreciation.
QColor TFormDesarrolloCalculos::ColorTexto(int tipo, int columna)
{
    if (columna == 0)
        return Qt::black;
    if (columna == 1)
        return kGranate;
    if (tipo == TablaPrestamo) {
        if (columna <= 4)
            return kAzulMarino;
        return columna <= 6 ? QColor(Qt::black) : QColor(Qt::red);
    }
    return columna <= 3 ? kAzulMarino : QColor(Qt::red);
}

// Takes the table by value and moves it into m_tabla before handing the model its address, so the
// model reads the form's own copy. Summary pairs past the fifth are ignored, and missing ones have
// their label and panel cleared and hidden; for example, four pairs leave the fifth pair hidden.
// Column sizing comes last because it needs the new column count and headers.
void TFormDesarrolloCalculos::FijarTabla(int calculo, tTablaDesarrollo tabla,
                                         const QList<QPair<QString, QString>> &resumen)
{
    m_tabla = std::move(tabla);
    m_modelo->FijarTabla(&m_tabla);
    m_pnlInfoDesarrollo->setText(TituloTablaDesarrollo(calculo));
    for (int i = 0; i < kDatosResumen; ++i) {
        const bool hay = i < resumen.size();
        m_lblDatos[i]->setText(hay ? resumen[i].first : QString());
        m_pnlDatos[i]->setText(hay ? resumen[i].second : QString());
        m_lblDatos[i]->setVisible(hay);
        m_pnlDatos[i]->setVisible(hay);
    }
    AjustarColumnas();
}

// Every column starts from the width of an amount pattern plus 14 pixels, except column 0, which
// uses a five-digit pattern, and column 1, which uses a date-like one. A header wider than that,
// plus 20 pixels, takes precedence.
void TFormDesarrolloCalculos::AjustarColumnas()
{
    const QFontMetrics fm = m_grid->fontMetrics();
    const int importe = fm.horizontalAdvance(QStringLiteral("00.000.000,00")) + 14;
    for (int c = 0; c < m_tabla.Columnas(); ++c) {
        int ancho = importe;
        if (c == 0)
            ancho = fm.horizontalAdvance(QStringLiteral("00000")) + 14;
        else if (c == 1)
            ancho = fm.horizontalAdvance(QStringLiteral("00/00/00000")) + 14;
        else if (m_tabla.Tipo() != TablaPrestamo)
            ancho += 50; // columnas 3 a 6 de las tablas de inversión y depreciación
        ancho = qMax(ancho, fm.horizontalAdvance(m_tabla.Cabeceras().at(c)) + 20);
        m_grid->setColumnWidth(c, ancho);
    }
    // Sin tamaño recordado, la ventana se abre tan ancha como la tabla.
    if (!m_geometriaGuardada) {
        // Adds the column widths, both frame borders, the vertical scrollbar's hint and a fixed
        // 16-pixel allowance. The total is clamped to the primary screen's available width, then
        // raised to the minimum width. Only the width changes, and the window is re-centred
        // afterwards.
        int total = m_grid->frameWidth() * 2 + m_grid->verticalScrollBar()->sizeHint().width() + 12 + 4;
        for (int c = 0; c < m_tabla.Columnas(); ++c)
            total += m_grid->columnWidth(c);
        if (const QScreen *pantalla = QGuiApplication::primaryScreen())
            total = qMin(total, pantalla->availableGeometry().width());
        resize(qMax(total, minimumWidth()), height());
        Centrar();
    }
}

int TFormDesarrolloCalculos::FilaActual() const
{
    const QModelIndex i = m_grid->currentIndex();
    return i.isValid() ? i.row() : -1;
}

// Row numbers outside 0..Filas()-1 are ignored, which is why Anterior on the first row and
// Siguiente on the last row do nothing. The row is selected, made current in column 0 so that
// FilaActual reports it, and scrolled into view.
void TFormDesarrolloCalculos::IrAFila(int fila)
{
    if (fila < 0 || fila >= m_tabla.Filas())
        return;
    m_grid->selectRow(fila);
    m_grid->setCurrentIndex(m_modelo->index(fila, 0));
    m_grid->scrollTo(m_modelo->index(fila, 0));
}

void TFormDesarrolloCalculos::AccRegPrimeroExecute()
{
    if (m_tabla.Filas() > 0)
        IrAFila(0);
}

void TFormDesarrolloCalculos::AccRegAnteriorExecute()
{
    if (FilaActual() > 0)
        IrAFila(FilaActual() - 1);
}

void TFormDesarrolloCalculos::AccRegSiguienteExecute()
{
    // With no current row FilaActual is -1, so with at least one row this moves to row 0; with an
    // empty table the test -1 < -1 fails and nothing happens.
    const int fila = FilaActual();
    if (fila < m_tabla.Filas() - 1)
        IrAFila(fila + 1);
}

void TFormDesarrolloCalculos::AccRegUltimoExecute()
{
    if (m_tabla.Filas() > 0)
        IrAFila(m_tabla.Filas() - 1);
}

void TFormDesarrolloCalculos::AccImprimirExecute()
{
    // FilasRejilla counts the header row, so a value of 1 or less means there are no data rows,
    // and an error notice is shown instead of a preview.
    if (FilasRejilla() <= 1) {
        MostrarAviso(QStringLiteral("Cálculos financieros"), QStringLiteral("No hay registros de datos disponibles."),
                     AvisoError);
        return;
    }
    // El listado lee las filas de la rejilla tal como se ven.
    const tCeldaRejilla celda = [this](int fila, int columna) {
        // Listing rows count the header as row 0, hence fila - 1: listing row 1 reads model row 0,
        // and listing row 0 asks for an invalid index whose empty data converts to an empty
        // string.
        return m_grid->model()->index(fila - 1, columna).data().toString();
    };
    auto dato = [this](int i) { return m_pnlDatos[i]->text(); };
    std::unique_ptr<tListadoDesarrollo> listado;
    // The listing class, and which summary panels it reads, depend on the table type. A loan
    // listing takes panels 0 to 3 and an investment listing 0 to 4. Any other type is printed as a
    // depreciation, with panels 0 to 3.
    if (TipoTabla() == TablaPrestamo) {
        auto l = std::make_unique<TFormRptPrestamos>(celda);
        l->LblCuotaSol = dato(0);
        l->LblIntSol = dato(1);
        l->LblAniosSol = dato(2);
        l->LblCapSol = dato(3);
        listado = std::move(l);
    } else if (TipoTabla() == TablaInversion) {
        auto l = std::make_unique<TFormRptInversiones>(celda);
        l->LblCuotaTitulo = dato(0);
        l->LblInteres = dato(1);
        l->LblAnios = dato(2);
        l->LblCapInicial = dato(3);
        l->LblCapFinal = dato(4);
        listado = std::move(l);
    } else {
        auto l = std::make_unique<TFormRptDepreciaciones>(celda);
        l->LblValorInicialTitulo = dato(0);
        l->LblValorFinalTitulo = dato(1);
        l->LblAniosUtil = dato(2);
        l->LblAniosCalculados = dato(3);
        listado = std::move(l);
    }
    // Fields common to all listings are filled after the branch: the row count including the
    // header, and the caption text set by FijarTabla.
    listado->NumFilas = FilasRejilla();
    listado->LblTitulo = m_pnlInfoDesarrollo->text();
    TFormQRepPreview::Previsualizar(*listado, true, true, this);
}

void TFormDesarrolloCalculos::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Spontaneous show events, which the window system sends for example when a minimized window
    // is restored, are skipped. The setup below therefore runs only for shows that the program
    // requests.
    if (e->spontaneous())
        return;
    static const int ayudas[] = {kAyudaPrestamo, kAyudaInversion, kAyudaDepreciacion};
    // The table type picks the help context. qBound keeps the index within the three entries, so a
    // type below 0 uses the loan context and one above 2 the depreciation context.
    setProperty("contextoAyuda", ayudas[qBound(0, m_tabla.Tipo(), 2)]);
    if (m_maximizar) {
        // Cleared first so the remembered maximized state is applied only on the first show, not
        // on later ones.
        m_maximizar = false;
        setWindowState(windowState() | Qt::WindowMaximized);
    }
    // Selects the first row only when no row is current yet, so a selection from an earlier show
    // is kept.
    if (FilaActual() < 0)
        AccRegPrimeroExecute();
    m_grid->setFocus(Qt::OtherFocusReason);
}

bool TFormDesarrolloCalculos::RestaurarGeometria()
{
    const tBloqueVentana bloque = Opciones().BloqueCuadroCalculo();
    if (Opciones().RecordarVentanas() && bloque.Guardado()) {
        // La geometría normal se aplica siempre: es la que recupera una ventana maximizada.
        if (bloque.Ancho() > 0 && bloque.Alto() > 0)
            setGeometry(bloque.Izquierda(), bloque.Arriba(), qMax<int>(bloque.Ancho(), minimumWidth()),
                        qMax<int>(bloque.Alto(), minimumHeight()));
        // A stored state of 2 marks the window to be maximized on its first show. Returning true
        // keeps AjustarColumnas from resizing the remembered window.
        m_maximizar = bloque.Estado() == 2;
        return true;
    }
    // With nothing remembered, or remembering switched off, the window is centred at its default
    // size, and AjustarColumnas later fits it to the table.
    Centrar();
    return false;
}

// Keeps the current size and moves the window so that its centre matches the centre of the primary
// screen's available area; without a primary screen nothing moves.
void TFormDesarrolloCalculos::Centrar()
{
    if (QScreen *pantalla = QGuiApplication::primaryScreen()) {
        QRect r = geometry();
        r.moveCenter(pantalla->availableGeometry().center());
        move(r.topLeft());
    }
}

void TFormDesarrolloCalculos::GuardarGeometria()
{
    // Reads the stored block, flags it as saved and passes it, with this window, to
    // GuardarGeometriaVentana.
    tBloqueVentana bloque = Opciones().BloqueCuadroCalculo();
    bloque.FijarGuardado(true);
    GuardarGeometriaVentana(this, bloque);
}

// Each way of ending the dialog, whether accept, reject, the close button or the Escape action,
// passes through done, so the geometry is saved before the base class closes the dialog.
void TFormDesarrolloCalculos::done(int resultado)
{
    GuardarGeometria();
    QDialog::done(resultado);
}

} // namespace velquin
