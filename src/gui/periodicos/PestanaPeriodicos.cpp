/*
 * Builds one tab of the periodic-operations window and the two-tab dialog that holds a pair of
 * them. Each tab is built from a tDefPestana: a title bar with the record count, a toolbar with a
 * data navigator and actions added later, and a vertical splitter between a grid and a read-only
 * detail panel that follows the current record through the data set's signals. tFormPestanas must
 * call CrearPestanas before MenuPestana and Montar, because both use the tabs. Montar reads the
 * saved layout, showEvent applies the detail heights once the dialog has real sizes, and done
 * writes columns, heights and geometry back into the blocks.
 */
#include "gui/periodicos/PestanaPeriodicos.h"

#include <QAction>
#include <QFrame>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QShowEvent>
#include <QTabWidget>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/opciones/Opciones.h"
#include "core/bd/ConjuntoDatos.h"
#include "core/bd/ModeloTabla.h"
#include "gui/comun/Iconos.h"
#include "gui/comun/RejillaDatos.h"
#include "gui/comun/UtilVentanas.h"

namespace velquin {

tPestanaPeriodicos::tPestanaPeriodicos(tConjuntoDatos &datos, const tDefPestana &def, QWidget *padre)
    : QWidget(padre), m_datos(datos), m_def(def)
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(1);

    auto *titulo = new QToolBar(this);
    titulo->setObjectName(QStringLiteral("ToolBar%11").arg(def.sufijo));
    titulo->setMovable(false);
    // m_numRegistros is passed by address; Actualizar later writes the record count into that
    // label.
    titulo->addWidget(CrearPanelTitulo(titulo, def.sufijo, def.rotulo, &m_numRegistros));
    v->addWidget(titulo);

    m_barra = new QToolBar(this);
    m_barra->setObjectName(QStringLiteral("ToolBar%12").arg(def.sufijo));
    m_barra->setMovable(false);
    m_barra->setIconSize(QSize(22, 22));
    // The navigator works on the same data set as the grid, and Actualizar refreshes it along with
    // the grid and the detail panel.
    m_navegador = new tNavegadorDatos(datos, m_barra);
    m_barra->addWidget(m_navegador);
    v->addWidget(m_barra);

    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setObjectName(QStringLiteral("Splitter%1").arg(def.sufijo));
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setHandleWidth(5);
    // Stretch 1 gives all spare vertical space of the tab to the splitter, not to the two
    // toolbars.
    v->addWidget(m_splitter, 1);

    m_pnlGrid = new QFrame(m_splitter);
    // 75 is the same grid minimum that resizeEvent and RestaurarAltoDetalle keep when they resize
    // the splitter.
    m_pnlGrid->setMinimumHeight(75);
    auto *vg = new QVBoxLayout(m_pnlGrid);
    vg->setContentsMargins(0, 0, 0, 0);
    QStringList campos;
    for (const tColumnaPestana &c : std::as_const(def.columnas))
        campos << c.campo;
    // The field list follows def.columnas in order, so header section i in the loop below is
    // def.columnas[i].
    m_grid = new tRejillaDatos(datos, campos, m_pnlGrid);
    m_grid->setObjectName(QStringLiteral("DBGrid%1").arg(def.sufijo));
    // mid(1) drops the first character of the hint, so "|Datos de los apuntes..." becomes "Datos
    // de los apuntes...".
    m_grid->setToolTip(def.pista.mid(1));
    m_grid->setStatusTip(def.pista.mid(1));
    for (int i = 0; i < def.columnas.size(); ++i) {
        // An empty title keeps the header the model already gives the field; only non-empty titles
        // replace it.
        if (!def.columnas[i].titulo.isEmpty())
            m_grid->Modelo()->FijarTitulo(def.columnas[i].campo, def.columnas[i].titulo);
        m_grid->horizontalHeader()->resizeSection(i, def.columnas[i].ancho);
    }
    m_grid->horizontalHeader()->setStretchLastSection(true);
    vg->addWidget(m_grid);

    m_pnlDetalle = new QFrame(m_splitter);
    m_pnlDetalle->setObjectName(QStringLiteral("PnlDetalle%1").arg(def.sufijo));
    m_pnlDetalle->setFrameShape(QFrame::StyledPanel);
    m_pnlDetalle->setFrameShadow(QFrame::Raised);
    // The minimum comes from the definition (85 for periodic entries, 132 for transfers);
    // resizeEvent restores it whenever the panel gets smaller.
    m_pnlDetalle->setMinimumHeight(def.minimoPanel);
    auto *rejilla = new QGridLayout(m_pnlDetalle);
    rejilla->setContentsMargins(7, 5, 7, 7);
    rejilla->setHorizontalSpacing(6);
    rejilla->setVerticalSpacing(3);
    int fila = 0, columna = 0;
    for (const auto &[etiqueta, campo] : std::as_const(def.detalle)) {
        // The notes field is skipped here because it gets its own multi-line editor below the
        // boxes.
        if (campo == QLatin1String("mNotas"))
            continue;
        auto *lbl = new QLabel(etiqueta, m_pnlDetalle);
        auto *caja = new QLineEdit(m_pnlDetalle);
        // Object names are "Det" plus the field, for example "DetImporte".
        caja->setObjectName(QStringLiteral("Det") + campo);
        caja->setReadOnly(true);
        // With NoFocus, tabbing skips these read-only boxes and the keyboard stays on the grid.
        caja->setFocusPolicy(Qt::NoFocus);
        FijarColorFondo(caja, Colores::SoloLectura);
        lbl->setBuddy(caja);
        // Each label and box pair uses grid columns 0-1 or 2-3. Seven entries fill rows 0 to 2 and
        // leave the seventh alone in row 3.
        rejilla->addWidget(lbl, fila, columna * 2);
        rejilla->addWidget(caja, fila, columna * 2 + 1);
        // m_detalle keeps the (field, box) pairs in declaration order; Detalle and MostrarDetalle
        // both walk it.
        m_detalle.append({campo, caja});
        // Dos columnas de datos.
        if (++columna == 2) {
            columna = 0;
            ++fila;
        }
    }
    // This closes a half-filled row so the notes start on a fresh row. With seven entries the loop
    // ends at fila 3 and columna 1, so the notes go to row 4.
    if (columna != 0)
        ++fila;
    auto *lblNotas = new QLabel(QStringLiteral("Notas"), m_pnlDetalle);
    m_memoNotas = new QPlainTextEdit(m_pnlDetalle);
    m_memoNotas->setObjectName(QStringLiteral("MemoNotas%1").arg(def.sufijo));
    m_memoNotas->setReadOnly(true);
    m_memoNotas->setFocusPolicy(Qt::ClickFocus);
    FijarColorFondo(m_memoNotas, Colores::SoloLectura);
    rejilla->addWidget(lblNotas, fila, 0, Qt::AlignTop);
    // The notes editor spans columns 1 to 3, under both columns of boxes.
    rejilla->addWidget(m_memoNotas, fila, 1, 1, 3);
    // Extra height in the panel goes to the notes row, not to the rows of boxes.
    rejilla->setRowStretch(fila, 1);
    rejilla->setColumnStretch(1, 1);
    // Only the box columns 1 and 3 stretch, so the labels keep their natural width.
    rejilla->setColumnStretch(3, 1);

    m_splitter->addWidget(m_pnlGrid);
    m_splitter->addWidget(m_pnlDetalle);
    m_splitter->setStretchFactor(0, 1);
    // On resize the grid takes all the change and the detail panel keeps its height.
    m_splitter->setStretchFactor(1, 0);
    // Al principio el panel muestra todos sus datos y tres líneas de notas.
    const int altoCaja = m_detalle.isEmpty() ? 0 : m_detalle.first().second->sizeHint().height();
    const int altoNotas = m_memoNotas->fontMetrics().lineSpacing() * 3 + 2 * m_memoNotas->frameWidth() + 8;
    // Example: 4 rows, 24-pixel boxes, spacing 3 and 58 for the notes give 4*27+58+12 = 178. That
    // beats 85+40 = 125, so 178 is requested.
    const int inicial = fila * (altoCaja + rejilla->verticalSpacing()) + altoNotas + 12;
    m_splitter->setSizes({300, qMax(def.minimoPanel + 40, inicial)});

    // A changed list needs the full refresh, including the count and the grid selection. A cursor
    // move or a value change only needs the detail boxes.
    connect(&datos, &tConjuntoDatos::ListaCambiada, this, &tPestanaPeriodicos::Actualizar);
    connect(&datos, &tConjuntoDatos::CursorMovido, this, &tPestanaPeriodicos::MostrarDetalle);
    connect(&datos, &tConjuntoDatos::ValoresCambiados, this, &tPestanaPeriodicos::MostrarDetalle);
}

QLineEdit *tPestanaPeriodicos::Detalle(const QString &campo) const
{
    // This is a linear search that returns the first match. "mNotas" is never in the list, so it
    // gives nullptr like an unknown field.
    for (const auto &[c, caja] : m_detalle)
        if (c == campo)
            return caja;
    return nullptr;
}

void tPestanaPeriodicos::AnadirAcciones(const QList<QAction *> &acciones)
{
    // The leading separator sets the actions apart from the navigator already on the bar.
    m_barra->addSeparator();
    for (QAction *a : acciones) {
        if (!a) {
            // A null entry in the list stands for a separator.
            m_barra->addSeparator();
            continue;
        }
        m_barra->addAction(a);
        if (QWidget *w = m_barra->widgetForAction(a))
            w->setFocusPolicy(Qt::NoFocus);
    }
}

void tPestanaPeriodicos::Actualizar()
{
    // An inactive data set shows a count of 0 and is not asked for RecordCount.
    MostrarNumRegistros(m_numRegistros, m_datos.Activa() ? m_datos.RecordCount() : 0, false);
    m_grid->SeleccionarActual();
    m_navegador->Actualizar();
    MostrarDetalle();
}

void tPestanaPeriodicos::MostrarDetalle()
{
    // When the set is inactive or empty, every box and the notes are cleared instead of read.
    const bool hay = m_datos.Activa() && m_datos.RecordCount() > 0;
    for (const auto &[campo, caja] : std::as_const(m_detalle)) {
        caja->setText(hay ? m_datos.TextoCampo(campo) : QString());
        // Cursor position 0 shows the start of long values rather than their end.
        caja->setCursorPosition(0);
    }
    const QString notas = hay ? m_datos.Texto(QStringLiteral("mNotas")) : QString();
    // setPlainText resets scrolling, so it is only called when the notes text really changes.
    if (m_memoNotas->toPlainText() != notas)
        m_memoNotas->setPlainText(notas);
}

void tPestanaPeriodicos::RestaurarColumnas(const tBloqueVentana &bloque)
{
    velquin::RestaurarColumnas(bloque, m_grid->horizontalHeader());
}

void tPestanaPeriodicos::RestaurarAltoDetalle(int alto)
{
    // Zero or less means no saved height, so the size set in the constructor stays.
    if (alto <= 0)
        return;
    const int total = m_splitter->height() - m_splitter->handleWidth();
    // Example: a 500-pixel splitter with a 5-pixel handle gives total 495. A saved 60 with a
    // minimum of 85 becomes 85, and the grid gets 410.
    const int panel = qMax(m_def.minimoPanel, alto);
    m_splitter->setSizes({qMax(75, total - panel), panel});
}

void tPestanaPeriodicos::Guardar(tBloqueVentana &bloque) const
{
    bloque.FijarGuardado(true);
    // The height is clamped to 0..65535 so it fits the 16-bit field of the block.
    bloque.FijarAltoPanelInfo(quint16(qBound(0, m_pnlDetalle->height(), 65535)));
    GuardarColumnas(m_grid->horizontalHeader(), bloque);
}

void tPestanaPeriodicos::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // Un panel de detalle más bajo que su mínimo, o empujado bajo la rejilla, vuelve a su mínimo.
    if (isVisible() && (m_pnlDetalle->height() < m_def.minimoPanel || m_pnlGrid->height() < 75)) {
        const int total = m_splitter->height() - m_splitter->handleWidth();
        m_splitter->setSizes({qMax(75, total - m_def.minimoPanel), m_def.minimoPanel});
    }
}

// --- Ventana de dos pestañas ---------------------------------------------

tFormPestanas::tFormPestanas(const QString &nombre, int ayuda, QWidget *padre) : QDialog(padre)
{
    setObjectName(nombre);
    setWindowTitle(QStringLiteral("Apuntes y traspasos periódicos"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    // The help context number is stored as a dynamic property named "contextoAyuda".
    setProperty("contextoAyuda", ayuda);
    setMinimumSize(520, 400);
    resize(760, 520);
}

void tFormPestanas::CrearPestanas(tConjuntoDatos &apuntes, const tDefPestana &defApuntes, const QString &textoApuntes,
                                  tConjuntoDatos &traspasos, const tDefPestana &defTraspasos,
                                  const QString &textoTraspasos)
{
    m_paginas = new QTabWidget(this);
    m_paginas->setObjectName(QStringLiteral("PageControl"));
    m_apuntes = new tPestanaPeriodicos(apuntes, defApuntes, m_paginas);
    m_traspasos = new tPestanaPeriodicos(traspasos, defTraspasos, m_paginas);
    // The apuntes tab is index 0 and the transfers tab is index 1; PestanaVisible relies on this
    // order.
    m_paginas->addTab(m_apuntes, textoApuntes);
    m_paginas->addTab(m_traspasos, textoTraspasos);
}

QAction *tFormPestanas::CrearAccion(const char *nombre, const QString &texto, const QKeySequence &tecla,
                                    std::initializer_list<const char *> iconos)
{
    auto *a = new QAction(texto, this);
    a->setObjectName(QString::fromLatin1(nombre));
    a->setToolTip(texto);
    a->setStatusTip(texto);
    a->setIcon(IconoTema(iconos));
    a->setShortcut(tecla);
    // WindowShortcut together with addAction on the dialog makes the key work anywhere in the
    // window, even when the action is not in a visible menu.
    a->setShortcutContext(Qt::WindowShortcut);
    addAction(a);
    return a;
}

QAction *tFormPestanas::Accion(const QString &nombre) const
{
    // The lookup covers only actions owned directly by the dialog, which is how CrearAccion
    // registers them. An unknown name gives nullptr.
    return findChild<QAction *>(nombre, Qt::FindDirectChildrenOnly);
}

tPestanaPeriodicos *tFormPestanas::PestanaVisible() const
{
    // Any index other than 1, including -1 when there are no tabs, falls back to the apuntes tab.
    return m_paginas->currentIndex() == 1 ? m_traspasos : m_apuntes;
}

QMenu *tFormPestanas::MenuPestana(QMenuBar *barra, const QString &titulo, tPestanaPeriodicos *pestana,
                                  const QList<QAction *> &acciones)
{
    QMenu *m = barra->addMenu(titulo);
    for (QAction *a : acciones) {
        if (a)
            m->addAction(a);
        else
            m->addSeparator();
    }
    // The same list goes to the tab toolbar, so the toolbar gets the same separators as the menu.
    pestana->AnadirAcciones(acciones);
    tRejillaDatos *g = pestana->Rejilla();
    g->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(g, &QWidget::customContextMenuRequested, this,
            [g, m](const QPoint &p) { m->exec(g->viewport()->mapToGlobal(p)); });
    return m;
}

void tFormPestanas::Montar(QMenuBar *barra, std::function<tBloqueVentana()> bloque,
                           std::function<tBloqueVentana()> bloqueTraspasos)
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setMenuBar(barra);
    v->addWidget(m_paginas);
    m_bloque = std::move(bloque);
    m_bloqueTraspasos = std::move(bloqueTraspasos);
    // Both block functions are called without a check, so Montar needs both to be non-empty.
    const tBloqueVentana b = m_bloque();
    const tBloqueVentana bt = m_bloqueTraspasos();
    // Saved geometry is used only when windows are remembered and the main block was saved. The
    // transfers block is read only in that case.
    if (Opciones().RecordarVentanas() && b.Guardado()) {
        if (b.Ancho() > 0 && b.Alto() > 0)
            setGeometry(b.Izquierda(), b.Arriba(), b.Ancho(), b.Alto());
        // A saved state of 2 reopens the window maximized.
        if (b.Estado() == 2)
            setWindowState(windowState() | Qt::WindowMaximized);
        m_apuntes->RestaurarColumnas(b);
        // The heights are only stored here. The splitter has no real height yet, so showEvent
        // applies them.
        m_altoApuntes = b.AltoPanelInfo();
        if (bt.Guardado()) {
            m_traspasos->RestaurarColumnas(bt);
            m_altoTraspasos = bt.AltoPanelInfo();
        }
    } else if (QScreen *pantalla = QGuiApplication::primaryScreen()) {
        QRect r = geometry();
        // Without a saved layout, the dialog keeps its constructor size and is centered on the
        // available area of the primary screen.
        r.moveCenter(pantalla->availableGeometry().center());
        move(r.topLeft());
    }
}

void tFormPestanas::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Later shows, for example after being minimized, do not reapply the saved heights.
    if (m_mostrada)
        return;
    m_mostrada = true;
    if (layout())
        layout()->activate();
    m_apuntes->RestaurarAltoDetalle(m_altoApuntes);
    m_traspasos->RestaurarAltoDetalle(m_altoTraspasos);
    m_apuntes->Actualizar();
    m_traspasos->Actualizar();
    // The hook runs last, when both panels have their heights and data.
    PrimeraVez();
}

void tFormPestanas::done(int resultado)
{
    // If Montar never ran, m_bloque is empty and nothing is saved.
    if (m_bloque && Opciones().RecordarVentanas()) {
        tBloqueVentana b = m_bloque();
        tBloqueVentana bt = m_bloqueTraspasos();
        m_apuntes->Guardar(b);
        m_traspasos->Guardar(bt);
        GuardarGeometriaVentana(this, b);
    }
    QDialog::done(resultado);
}

} // namespace velquin
