/*
 * Provides a read-only table view over a tConjuntoDatos through tModeloTabla, a four-button
 * navigator, a title panel with a record count, and a splitter-sizing helper. The grid and the
 * dataset's cursor follow each other. Dataset signals select the cursor's row, and a user's row
 * change moves the cursor. m_sincronizando stops that echo, and m_suspensiones pauses both
 * directions while updates are off. The grid and navigator ignore movement while the dataset is in
 * edit or insert state.
 */
#include "gui/comun/RejillaDatos.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QToolButton>

#include "core/bd/ConjuntoDatos.h"
#include "core/bd/ModeloTabla.h"
#include "gui/comun/Iconos.h"
#include "gui/comun/UtilVentanas.h"

namespace velquin {

namespace {

// Background of the record-count panel without a filter and with one.
const QColor kColorSinFiltro(248, 251, 217);
const QColor kColorFiltroActivo(253, 192, 159);

// Colores de texto decididos por la ventana; la fila elegida, en blanco.
class tDelegadoRejilla : public QStyledItemDelegate {
public:
    // Parented to the grid, so the grid deletes the delegate.
    explicit tDelegadoRejilla(tRejillaDatos *rejilla) : QStyledItemDelegate(rejilla), m_rejilla(rejilla) {}

protected:
    void initStyleOption(QStyleOptionViewItem *opcion, const QModelIndex &indice) const override
    {
        QStyledItemDelegate::initStyleOption(opcion, indice);
        // A cell is bold when its field name, read through RolCampo, is in CamposNegrita.
        if (!m_rejilla->CamposNegrita.isEmpty() &&
            m_rejilla->CamposNegrita.contains(indice.data(tModeloTabla::RolCampo).toString()))
            opcion->font.setBold(true);
        // Selected rows get white text and skip ColorTexto, so a callback colour never competes
        // with the highlight.
        if (opcion->state & QStyle::State_Selected) {
            opcion->palette.setColor(QPalette::HighlightedText, QColor(Qt::white));
            return;
        }
        if (!m_rejilla->ColorTexto)
            return;
        // ColorTexto is asked per row and field; an invalid colour keeps the default text colour.
        const QColor color = m_rejilla->ColorTexto(indice.row(), indice.data(tModeloTabla::RolCampo).toString());
        if (color.isValid())
            opcion->palette.setColor(QPalette::Text, color);
    }

private:
    tRejillaDatos *m_rejilla;
};

} // namespace

tRejillaDatos::tRejillaDatos(tConjuntoDatos &datos, const QStringList &campos, QWidget *padre)
    : QTableView(padre), m_datos(datos)
{
    setObjectName(QStringLiteral("DBGrid"));
    m_modelo = new tModeloTabla(&datos, this);
    m_modelo->FijarColumnas(campos);
    setModel(m_modelo);
    setItemDelegate(new tDelegadoRejilla(this));
    // No edit triggers: the grid is only for display and navigation.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAlternatingRowColors(true);
    setWordWrap(false);
    // Tab leaves the grid instead of moving between cells.
    setTabKeyNavigation(false);
    verticalHeader()->setVisible(false);
    // Filas de alto fijo: con un millón de filas la rejilla no mide ninguna.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    QHeaderView *cabecera = horizontalHeader();
    cabecera->setSectionsMovable(false);
    cabecera->setHighlightSections(false);
    cabecera->setSectionResizeMode(QHeaderView::Interactive);
    cabecera->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // ColumnaMovida reverses any reported section move.
    connect(cabecera, &QHeaderView::sectionMoved, this, &tRejillaDatos::ColumnaMovida);

    // La rejilla sigue al cursor de la tabla y el cursor a la rejilla.
    connect(&datos, &tConjuntoDatos::ListaCambiada, this, &tRejillaDatos::SeleccionarActual);
    connect(&datos, &tConjuntoDatos::CursorMovido, this, &tRejillaDatos::SeleccionarActual);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &actual) {
        // A user row change is ignored during a sync, while updates are suspended, for an invalid
        // index, for an inactive dataset, or in edit or insert state. This keeps the cursor on a
        // record that is being edited.
        if (m_sincronizando || m_suspensiones > 0 || !actual.isValid() || !m_datos.Activa() ||
            m_datos.EstadoActual() == tConjuntoDatos::Edicion || m_datos.EstadoActual() == tConjuntoDatos::Insercion)
            return;
        // The cursor is moved only when the row differs, which avoids a redundant move and the
        // signals it would send back.
        if (actual.row() != m_datos.RecNo())
            m_datos.IrAFila(actual.row());
    });
}

int tRejillaDatos::ColumnaDeCampo(const QString &campo) const
{
    return m_modelo->ColumnaDeCampo(campo);
}

void tRejillaDatos::FijarActualizaciones(bool activas)
{
    // Nested suspension counter, clamped at zero so an extra true is harmless. For example, false,
    // false, true leaves 1 and painting stays off; the next true reaches 0, turns painting back on
    // and reselects the cursor's row.
    m_suspensiones = qMax(0, m_suspensiones + (activas ? -1 : 1));
    const bool libre = m_suspensiones == 0;
    setUpdatesEnabled(libre);
    if (libre)
        SeleccionarActual();
}

void tRejillaDatos::SeleccionarActual()
{
    if (m_sincronizando || m_suspensiones > 0)
        return;
    m_sincronizando = true;
    // An inactive dataset gives -1; any row outside the model clears the selection instead.
    const int fila = m_datos.Activa() ? m_datos.RecNo() : -1;
    if (fila < 0 || fila >= m_modelo->rowCount()) {
        selectionModel()->clearSelection();
    } else {
        // Keeps the current column, or uses column 0 when there is none.
        const int columna = qMax(0, currentIndex().column());
        const QModelIndex indice = m_modelo->index(fila, columna);
        // The whole row is selected; m_sincronizando is already set, so the currentRowChanged
        // handler does not move the cursor back.
        selectionModel()->setCurrentIndex(indice, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(indice, QAbstractItemView::EnsureVisible);
    }
    m_sincronizando = false;
}

void tRejillaDatos::ColumnaMovida(int, int anterior, int nueva)
{
    if (m_restaurandoColumna)
        return;
    // moveSection emits sectionMoved again; the flag stops that reverse move from being reversed
    // in turn.
    m_restaurandoColumna = true;
    horizontalHeader()->moveSection(nueva, anterior);
    m_restaurandoColumna = false;
}

tNavegadorDatos::tNavegadorDatos(tConjuntoDatos &datos, QWidget *padre) : QWidget(padre), m_datos(datos)
{
    setObjectName(QStringLiteral("DBNavigator"));
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    // Each entry gives a name, tooltip, theme icon name and the dataset member function the button
    // calls.
    struct Boton {
        const char *nombre;
        const char *pista;
        const char *icono;
        void (tConjuntoDatos::*mover)();
    };
    const Boton botones[] = {
        {"BtnPrimero", "Primer Registro", "go-first", &tConjuntoDatos::First},
        {"BtnAnterior", "Registro Anterior", "go-previous", &tConjuntoDatos::Prior},
        {"BtnSiguiente", "Registro Siguiente", "go-next", &tConjuntoDatos::Next},
        {"BtnUltimo", "Ultimo Registro", "go-last", &tConjuntoDatos::Last},
    };
    for (const Boton &b : botones) {
        auto *t = new QToolButton(this);
        t->setObjectName(QString::fromLatin1(b.nombre));
        t->setToolTip(QString::fromUtf8(b.pista));
        t->setIcon(IconoTema({b.icono}));
        t->setIconSize(QSize(22, 22));
        t->setAutoRaise(true);
        t->setFocusPolicy(Qt::NoFocus);
        // A click does nothing when the dataset is inactive or in edit or insert state.
        connect(t, &QToolButton::clicked, this, [this, mover = b.mover] {
            const auto estado = m_datos.EstadoActual();
            if (m_datos.Activa() && estado != tConjuntoDatos::Edicion && estado != tConjuntoDatos::Insercion)
                (m_datos.*mover)();
        });
        h->addWidget(t);
        // The order first, previous, next, last is relied on by the indices in Actualizar.
        m_botones << t;
    }
    connect(&datos, &tConjuntoDatos::ListaCambiada, this, &tNavegadorDatos::Actualizar);
    connect(&datos, &tConjuntoDatos::CursorMovido, this, &tNavegadorDatos::Actualizar);
}

void tNavegadorDatos::Actualizar()
{
    // With no rows every button is disabled. For example, with 5 rows and the cursor on row 4,
    // first and previous are enabled while next and last are disabled.
    const int n = m_datos.Activa() ? m_datos.RecordCount() : 0;
    const int fila = n > 0 ? m_datos.RecNo() : -1;
    const bool alPrincipio = n == 0 || fila <= 0;
    const bool alFinal = n == 0 || fila >= n - 1;
    m_botones[0]->setEnabled(!alPrincipio);
    m_botones[1]->setEnabled(!alPrincipio);
    m_botones[2]->setEnabled(!alFinal);
    m_botones[3]->setEnabled(!alFinal);
}

// The title label stretches and the count label sits on the right, starting at 0 with no filter.
// If numRegistros is given, it receives the count label.
QFrame *CrearPanelTitulo(QWidget *padre, const QString &sufijo, const QString &rotulo, QLabel **numRegistros)
{
    auto *info = new QFrame(padre);
    info->setObjectName(QStringLiteral("PnlInfo") + sufijo);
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
    auto *titulo = new QLabel(rotulo, info);
    titulo->setObjectName(QStringLiteral("LblInfo") + sufijo);
    hi->addWidget(titulo, 1);
    auto *num = new QLabel(info);
    // The count label gets the same object name in every panel, with no suffix.
    num->setObjectName(QStringLiteral("PnlNumRegistros"));
    num->setFrameShape(QFrame::StyledPanel);
    num->setFrameShadow(QFrame::Sunken);
    num->setAlignment(Qt::AlignCenter);
    num->setMinimumWidth(64);
    num->setAutoFillBackground(true);
    num->setBackgroundRole(QPalette::Window);
    num->setForegroundRole(QPalette::WindowText);
    QFont fuente = num->font();
    // Bold is switched off on the count's own font, so it stays regular even if the panel's
    // inherited font is bold.
    fuente.setBold(false);
    num->setFont(fuente);
    hi->addWidget(num);
    MostrarNumRegistros(num, 0, false);
    if (numRegistros)
        *numRegistros = num;
    return info;
}

void FijarAltoPanelInferior(QSplitter *divisor, int alto, int minimo)
{
    // The window layout is activated first so the splitter's height is its real laid-out size.
    if (QWidget *ventana = divisor->window(); ventana && ventana->layout())
        ventana->layout()->activate();
    const int abajo = qMax(minimo, alto);
    const int total = divisor->height() - divisor->handleWidth();
    // The bottom pane gets at least minimo and the top pane gets the rest, also at least minimo.
    // For example, height 600, handle 5, alto 200 and minimo 50 give sizes 395 and 200.
    divisor->setSizes({qMax(minimo, total - abajo), abajo});
}

void MostrarNumRegistros(QLabel *panel, qint64 registros, bool filtroActivo)
{
    panel->setText(QString::number(registros));
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, filtroActivo ? kColorFiltroActivo : kColorSinFiltro);
    // Text is forced to black so it reads on both backgrounds; the tooltip also says whether a
    // filter is active.
    p.setColor(QPalette::WindowText, QColor(Qt::black));
    panel->setPalette(p);
    panel->setToolTip(filtroActivo ? QStringLiteral("Número de registros (Filtro Activo)")
                                   : QStringLiteral("Número de registros"));
}

} // namespace velquin
