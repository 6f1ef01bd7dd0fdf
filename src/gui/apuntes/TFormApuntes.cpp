/*
 * Shows the journal of entries: a grid over the shared entries table, with toolbars, filter bars,
 * a sums panel and an info panel for the current entry. All filter state lives in m_filtro. Lists
 * and date actions write into it through TomarLista or PonerFechas, and Aplicar_Filtros turns it
 * into the table's filter text, refreshes action states and recomputes the sums. Editing, copying,
 * transfers, import and reconciliation run as modal dialogs, after which the sums, selection and
 * focus are restored. Actions are created first, because the bars and menus fetch them by object
 * name.
 */
#include "gui/apuntes/TFormApuntes.h"

#include <exception>
#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/comun/Avisos.h"
#include "core/comun/Excepcion.h"
#include "core/comun/FormatosPrograma.h"
#include "core/opciones/Opciones.h"
#include "core/comun/UtilSistema.h"
#include "core/bd/Consulta.h"
#include "core/bd/ModeloTabla.h"
#include "core/bd/Tabla.h"
#include "core/datos/ModuloDatos.h"
#include "core/datos/RutinasTablas.h"
#include "gui/comun/ComboBusqueda.h"
#include "gui/comun/EnlaceCampos.h"
#include "gui/comun/Iconos.h"
#include "gui/comun/RejillaDatos.h"
#include "gui/mantenimiento/TFormReindexarBd.h"
#include "gui/comun/UtilVentanas.h"
#include "gui/comun/tComboUpDn.h"
#include "gui/apuntes/ModoApunte.h"
#include "gui/apuntes/TFormBuscarTexto.h"
#include "gui/periodicos/TFormPeriodicos.h"
#include "gui/importar/TFormImportar.h"
#include "core/conciliacion/Conciliacion.h"
#include "gui/conciliacion/TFormConciliacion.h"
#include "gui/apuntes/TFormEdApuntes.h"
#include "gui/apuntes/TFormEdTraspasos.h"
#include "gui/apuntes/TFormFiltroFecha.h"
#include "gui/comun/PanelesFiltro.h"
#include "gui/graficos/TFormSelGrafico.h"
#include "gui/informes/TFormRptApuntes.h"

namespace velquin {

namespace {

// Minimum height shared by the grid panel and the info panel. showEvent and resizeEvent use it so
// neither splitter pane collapses below it.
constexpr int kMinimoPanel = 75;

// One grid column: the table field, the header title and the initial width in pixels. Its position
// in kColumnas is its column index.
struct tColumna {
    const char *campo;
    const char *titulo;
    int ancho;
};
// Columnas de la rejilla en su orden; los títulos de importes y saldos llevan la moneda.
const tColumna kColumnas[] = {
    {"Fecha", "Fecha", 80},       {"sTipoOperacion", "Tipo Op.", 70}, {"sClase", "Clase", 140},
    {"sGrupo", "Grupo", 150},     {"Concepto", "Concepto", 260},      {"Importe", "Importe", 100},
    {"Saldo", "Saldo", 105},      {"cImporte", "Importe", 100},       {"cSaldo", "Saldo", 105},
    {"cEstado", "C", 24}, // frente al banco: conciliado, punteado o pendiente
};

// Acción de quitar de cada parte del filtro, en el orden en que se crean.
struct tAccionQuitar {
    // Ties a filter part to the object name and text of the action that clears it.
    tParteFiltro parte;
    const char *nombre;
    const char *texto;
};
// Drives both the creation of the clear actions and, in ActualizarAcciones, their enabling by
// Puesta.
const tAccionQuitar kAccionesQuitar[] = {
    {tParteFiltro::Fecha, "AccQuitarFiltroFecha", "Quitar el filtro por fecha"},
    {tParteFiltro::TipoOperacion, "AccQuitarFiltroTipoOperacion", "Quitar el filtro por tipo de operación"},
    {tParteFiltro::Conta, "AccQuitarFiltroConta", "Quitar el filtro por contabilidad"},
    {tParteFiltro::Cuenta, "AccQuitarFiltroCuenta", "Quitar el filtro por cuenta"},
    {tParteFiltro::Clase, "AccQuitarFiltroClase", "Quitar el filtro por clase"},
    {tParteFiltro::Grupo, "AccQuitarFiltroGrupo", "Quitar el filtro por grupo"},
};
// Las partes que se eligen en una lista.
constexpr tParteFiltro kListas[] = {tParteFiltro::TipoOperacion, tParteFiltro::Conta, tParteFiltro::Cuenta,
                                    tParteFiltro::Clase, tParteFiltro::Grupo};

// Campo del filtro de una parte que se elige en una lista.
qint64 tFiltroApuntes::*CampoFiltro(tParteFiltro parte)
{
    // Returns a pointer to the qint64 key of a list-chosen part, where -1 means no filter. Fecha
    // has no such field. Puesta tests Fecha before calling this, and TomarLista writes only when
    // Lista returns a widget, which it does not for Fecha.
    switch (parte) {
    case tParteFiltro::TipoOperacion: return &tFiltroApuntes::tipoOperacion;
    case tParteFiltro::Conta: return &tFiltroApuntes::conta;
    case tParteFiltro::Cuenta: return &tFiltroApuntes::cuenta;
    case tParteFiltro::Clase: return &tFiltroApuntes::clase;
    case tParteFiltro::Grupo:
    case tParteFiltro::Fecha: break;
    }
    return &tFiltroApuntes::grupo;
}

// Field names in kColumnas order. The grid's columns come from this list, so section i is the
// column that kColumnas[i] describes.
QStringList CamposColumnas()
{
    QStringList l;
    for (const tColumna &c : kColumnas)
        l << QString::fromLatin1(c.campo);
    return l;
}

// La barra de botones no se lleva el foco: lo conserva la rejilla.
void SinFoco(QToolBar *barra)
{
    // Only actions shown as widgets get the policy. Separators and widgets without an action
    // widget are skipped.
    for (QAction *a : barra->actions())
        if (QWidget *w = barra->widgetForAction(a))
            w->setFocusPolicy(Qt::NoFocus);
}

} // namespace

TFormApuntes::TFormApuntes(QWidget *padre) : QWidget(padre)
{
    setObjectName(QStringLiteral("FormApuntes"));
    setWindowTitle(QStringLiteral("Apuntes"));
    setProperty("contextoAyuda", kAyuda);
    // The form cannot work without the data module, because the grid, lists and queries are all
    // built on its tables and connection.
    TFormDatos *d = FormDatos();
    if (!d)
        throw ErrorVelquin(QStringLiteral("No hay módulo de datos."));

    // The grid is created first because CrearPnlDatos later reparents it and the column loop below
    // sizes its sections.
    m_grid = new tRejillaDatos(d->TblApuntes, CamposColumnas(), this);
    // The grid asks for a text colour per cell. ColorCelda answers from the row's values.
    m_grid->ColorTexto = [this](int fila, const QString &campo) { return ColorCelda(fila, campo); };
    // For example, i = 4 sets the Concepto column to 260 pixels.
    for (int i = 0; i < int(std::size(kColumnas)); ++i)
        m_grid->horizontalHeader()->resizeSection(i, kColumnas[i].ancho);

    // Must run before any bar or menu, since they all look actions up with Accion by name and
    // would get null otherwise.
    CrearAcciones();
    auto *barras = new QFrame(this);
    barras->setObjectName(QStringLiteral("CoolBarApuntes"));
    barras->setFrameShape(QFrame::StyledPanel);
    barras->setFrameShadow(QFrame::Raised);
    auto *vb = new QVBoxLayout(barras);
    vb->setContentsMargins(2, 2, 2, 2);
    vb->setSpacing(1);
    vb->addWidget(CrearBarraFiltroFecha());
    vb->addWidget(CrearBarraHerramientas());

    // Vertical splitter with the grid-and-sums panel on top and the info panel below.
    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setObjectName(QStringLiteral("Splitter"));
    // Non-collapsible panes, together with the kMinimoPanel minimum heights, keep both panes
    // visible.
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setHandleWidth(5);
    m_splitter->addWidget(CrearPnlDatos());
    m_splitter->addWidget(CrearPnlInfo());
    // Only the top pane takes extra height when the window grows; the info panel keeps its size.
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    // Starting sizes, overridden in the first showEvent when a saved info-panel height exists.
    m_splitter->setSizes({360, 100});

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(barras);
    // The filter bars sit between the toolbars and the splitter. AccPresentarBarrasFiltros hides
    // or shows this frame.
    v->addWidget(CrearBarrasFiltros());
    v->addWidget(m_splitter, 1);
    // Menus come last because they reuse the same action objects as the toolbars.
    CrearMenus();

    // 1-4. Disposición guardada, títulos con la moneda y columnas de la moneda alternativa.
    RestaurarDisposicion();
    // Needs m_pnlSumas and m_filaAlternativa, so it runs only after CrearPnlDatos has built them.
    ColumnasMoneda();

    // 5. Sin filtros: las acciones de quitar, desactivadas; el grupo, sin clase.
    DesactivarGrupo();
    // Every filter part is still unset here, so all the clear actions start disabled and the
    // estado combo shows its first entry.
    ActualizarAcciones();

    // 6. Listas de los filtros.
    m_qryClases = new tConsulta(d->DbVelquin, QStringLiteral("QryClasesApuntes"), this);
    // The class list is read through its own query, sorted by name, rather than from the shared
    // classes table.
    m_qryClases->FijarSql(QStringList{QStringLiteral("select clase, indclase from bdclases"),
                                      QStringLiteral("order by clase")});
    // Its SQL is set in CargarListaGrupos, because it depends on the class currently filtered.
    m_qryGrupos = new tConsulta(d->DbVelquin, QStringLiteral("QryGruposApuntes"), this);
    // Lists are filled before a contabilidad is chosen, since FijarLista needs the list's items to
    // find the key.
    CargarListas();
    // Las listas de tipos, contabilidades y cuentas siguen a sus tablas.
    auto seguir = [this](tTabla *t, tComboBusqueda *lista, const char *campo, const char *clave) {
        // The reload is skipped while the table is inactive or being edited. After a reload
        // TomarListas re-reads every key, so a choice that vanished from its list stops filtering.
        auto recargar = [this, t, lista, campo, clave] {
            if (t->Activa() && !t->EnEdicion()) {
                lista->Cargar(*t, QString::fromLatin1(campo), QString::fromLatin1(clave));
                TomarListas();
            }
        };
        // All three change signals trigger the same reload, so adding, editing or deleting a row
        // in these catalogues reaches the filter lists.
        connect(t, &tConjuntoDatos::ListaCambiada, this, recargar);
        connect(t, &tConjuntoDatos::ValoresCambiados, this, recargar);
        connect(t, &tConjuntoDatos::FilaActualizada, this, recargar);
    };
    seguir(&d->TblTiposOperacion, m_luTipoOperacion, "TipoOperacion", "IndTipoOperacion");
    seguir(&d->TblContas, m_luConta, "Conta", "IndConta");
    seguir(&d->TblCuentas, m_luCuenta, "Cuenta", "IndCuenta");

    // 7. La contabilidad de la última sesión o, si ya no existe, la primera por nombre.
    try {
        // Keeps the connection in use for both queries below.
        tUsoConexion uso(d->DbVelquin);
        // The saved contabilidad is checked against BdContas, so a deleted one is not used as a
        // filter key.
        QVariant conta = d->DbVelquin.ValorUnico(QStringLiteral("SELECT IndConta FROM BdContas WHERE IndConta = ?1"),
                                                 {qint64(Opciones().ContaFiltroApuntes())});
        // Falls back to the first contabilidad by name, with IdRegistro breaking ties between
        // equal names.
        if (!conta.isValid())
            conta = d->DbVelquin.ValorUnico(
                QStringLiteral("SELECT IndConta FROM BdContas ORDER BY Conta, IdRegistro LIMIT 1"));
        // -1 leaves the contabilidad filter unset when the catalogue is empty.
        FijarLista(tParteFiltro::Conta, conta.isValid() ? conta.toLongLong() : -1);
    } catch (const std::exception &e) {
        ReportarError(e, QStringLiteral("Error al leer las contabilidades."));
    }

    // 8. El año actual, si se pide al arrancar.
    if (Opciones().FiltrarAnyoActual()) {
        // For year N the filter runs from 1 January N to 31 December N.
        const int anio = AnyoActual();
        PonerFechas(QDate(anio, 1, 1), QDate(anio, 12, 31));
    }
    // The first and only application of the filter built from steps 5 to 8.
    Aplicar_Filtros();

    // 9. Saldos según la cuenta y marcas del editor limpias.
    PresentarSaldosSegunCuenta();
    // The editor sets these flags when classes or groups change. Revisar_Catalogos reads them, so
    // they start clear.
    ClasesModificadas = false;
    GruposModificados = false;
}

TFormApuntes::~TFormApuntes() = default;

tTabla &TFormApuntes::Tabla() const
{
    return FormDatos()->TblApuntes;
}

tModeloTabla *TFormApuntes::Modelo() const
{
    return m_grid->Modelo();
}

QAction *TFormApuntes::Accion(const QString &nombre) const
{
    // Actions are direct children of the form (CrearAccion passes this as parent), so a
    // non-recursive search finds them and nothing nested.
    return findChild<QAction *>(nombre, Qt::FindDirectChildrenOnly);
}

tComboUpDn *TFormApuntes::UpDn(const QString &nombre) const
{
    // Searches all descendants and may return null; every caller checks the result.
    return findChild<tComboUpDn *>(nombre);
}

// Creates an action owned by the form and added to it, so its shortcut works anywhere in the
// window.
QAction *TFormApuntes::CrearAccion(const char *nombre, const QString &texto, const QString &pista,
                                   std::initializer_list<const char *> iconos, bool marcable)
{
    auto *a = new QAction(texto, this);
    a->setObjectName(QString::fromLatin1(nombre));
    // The pista defaults to the text. The '&' mnemonic marker is removed so it does not appear in
    // tooltips or the status bar.
    QString limpio = pista.isEmpty() ? texto : pista;
    limpio.remove(QLatin1Char('&'));
    a->setToolTip(limpio);
    a->setStatusTip(limpio);
    if (iconos.size() > 0)
        a->setIcon(IconoTema(iconos));
    a->setCheckable(marcable);
    a->setShortcutContext(Qt::WindowShortcut);
    addAction(a);
    return a;
}

// Builds every action of the form from a table: the main operations, one clear action per filter
// part, the clear-all action and the four checkable toolbar switches.
void TFormApuntes::CrearAcciones()
{
    // One table row per command action: object name, text, optional shortcut, fallback icon names
    // and the slot it triggers.
    struct Def {
        const char *nombre;
        const char *texto;
        QKeySequence atajo;
        std::initializer_list<const char *> iconos;
        void (TFormApuntes::*ejecutar)();
    };
    const Def acciones[] = {
        {"AccAnadir", "Añadir apunte", QKeySequence(Qt::Key_Insert), {"list-add", "document-new"},
         &TFormApuntes::AccAnadirExecute},
        {"AccEliminar", "Eliminar apunte", QKeySequence(Qt::Key_Delete), {"list-remove", "edit-delete"},
         &TFormApuntes::AccEliminarExecute},
        {"AccEditar", "Editar apunte", QKeySequence(Qt::Key_Return), {"document-edit", "document-properties"},
         &TFormApuntes::AccEditarExecute},
        {"AccCopiar", "Copiar apunte", QKeySequence(Qt::CTRL | Qt::Key_C), {"edit-copy"},
         &TFormApuntes::AccCopiarExecute},
        {"AccRealizarTraspaso", "Realizar traspaso", QKeySequence(Qt::CTRL | Qt::Key_T),
         {"go-jump", "document-swap", "view-refresh"}, &TFormApuntes::AccRealizarTraspasoExecute},
        {"AccPeriodicos", "Apuntes y traspasos periódicos", QKeySequence(Qt::CTRL | Qt::Key_Q),
         {"view-calendar-list", "x-office-calendar", "appointment-new"}, &TFormApuntes::AccPeriodicosExecute},
        {"AccImportar", "Importar movimientos del banco", QKeySequence(),
         {"document-import", "document-open", "folder-download"}, &TFormApuntes::AccImportarExecute},
        {"AccConciliar", "Conciliar cuenta", QKeySequence(), {"dialog-ok-apply", "checkbox", "object-select"},
         &TFormApuntes::AccConciliarExecute},
        {"AccImprimir", "Imprimir informes de apuntes", QKeySequence(Qt::CTRL | Qt::Key_P),
         {"document-print", "printer"}, &TFormApuntes::AccImprimirExecute},
        {"AccGraficos", "Presentar gráficos de los apuntes", QKeySequence(Qt::CTRL | Qt::Key_G),
         {"office-chart-bar", "view-statistics", "office-chart-line"}, &TFormApuntes::AccGraficosExecute},
        {"AccBuscar", "Buscar apunte", QKeySequence(Qt::CTRL | Qt::Key_F), {"edit-find", "system-search"},
         &TFormApuntes::AccBuscarExecute},
        {"AccRepBuscar", "Repetir búsqueda", QKeySequence(Qt::CTRL | Qt::Key_R),
         {"go-down-search", "edit-find-next", "go-down"}, &TFormApuntes::AccRepBuscarExecute},
        {"AccFiltrarFecha", "Filtro por fecha", QKeySequence(), {"view-calendar", "x-office-calendar"},
         &TFormApuntes::AccFiltrarFechaExecute},
        {"AccFiltrarAnioActual", "Filtro por el año actual", QKeySequence(), {"view-calendar-month", "go-jump-today"},
         &TFormApuntes::AccFiltrarAnioActualExecute},
    };
    // Every action gets an empty pista here, so its tooltip is its text.
    for (const Def &def : acciones) {
        QAction *a = CrearAccion(def.nombre, QString::fromUtf8(def.texto), QString(), def.iconos);
        // An empty sequence means the action has no shortcut.
        if (!def.atajo.isEmpty())
            a->setShortcut(def.atajo);
        connect(a, &QAction::triggered, this, def.ejecutar);
    }
    // Each clear action captures its part by value and calls QuitarFiltro with it.
    for (const tAccionQuitar &q : kAccionesQuitar) {
        QAction *a = CrearAccion(q.nombre, QString::fromUtf8(q.texto), QString(), {"edit-clear", "edit-delete"});
        connect(a, &QAction::triggered, this, [this, parte = q.parte] { QuitarFiltro(parte); });
    }
    connect(CrearAccion("AccQuitarFiltroTodos", QStringLiteral("Quitar todos los filtros"), QString(),
                        {"edit-clear-all", "edit-clear-list", "edit-clear"}),
            &QAction::triggered, this, &TFormApuntes::AccQuitarFiltroTodosExecute);
    // Editing answers both the main Return key and the keypad Enter key.
    Accion(QStringLiteral("AccEditar"))
        ->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    // Starts disabled. Buscar enables it once a search has text to repeat.
    Accion(QStringLiteral("AccRepBuscar"))->setEnabled(false);

    // Interruptores de la barra.
    auto *traspasos = CrearAccion("AccFiltroTraspasos", QStringLiteral("Mostrar/Ocultar los traspasos"), QString(),
                                  {"layer-visible-off", "view-hidden"}, true);
    // The action is checked when transfers are hidden, so its toggled state goes straight into the
    // filter.
    connect(traspasos, &QAction::toggled, this, [this](bool ocultar) {
        m_filtro.ocultarTraspasos = ocultar;
        Aplicar_Filtros();
    });
    auto *filtros = CrearAccion("AccPresentarBarrasFiltros", QStringLiteral("Mostrar/Ocultar barras de filtros"),
                                QString(), {"view-filter", "view-list-details"}, true);
    // Checked from the start to match the filter bars, which are visible when built.
    filtros->setChecked(true);
    connect(filtros, &QAction::toggled, this, [this](bool ver) { m_pnlBarrasFiltros->setVisible(ver); });
    auto *info = CrearAccion("AccPresentarPnlInfo", QStringLiteral("Mostrar/Ocultar panel de información"), QString(),
                             {"view-split-top-bottom", "dialog-information"}, true);
    info->setChecked(true);
    connect(info, &QAction::toggled, this, [this](bool ver) { m_pnlInfo->setVisible(ver); });
    // Its enabled state follows the cuenta filter in ActualizarAcciones, and
    // PresentarSaldosSegunCuenta checks it when a cuenta is chosen.
    auto *saldos =
        CrearAccion("AccPresentarSaldos", QStringLiteral("Mostrar/Ocultar saldos (sólo cuando hay un filtro por cuenta)"),
                    QString(), {"view-bank-account", "view-financial-account-balance", "accessories-calculator"},
                    true);
    // Toggling only changes column visibility. SaldosVisibles still requires a cuenta filter.
    connect(saldos, &QAction::toggled, this, [this] { ColumnasSaldo(); });
}

QWidget *TFormApuntes::CrearBarraFiltroFecha()
{
    // First toolbar: title with the record count, clear-all, the date range with its actions, and
    // the operation-type list.
    auto *barra = new QToolBar(this);
    barra->setObjectName(QStringLiteral("ToolBarApuntes1"));
    barra->setMovable(false);
    barra->setFloatable(false);
    barra->setIconSize(QSize(18, 18));
    // CrearPanelTitulo hands back the count label through m_pnlNumRegistros, which
    // Actualizar_Sumas writes to.
    QFrame *titulo = CrearPanelTitulo(barra, QStringLiteral("Apuntes"), QStringLiteral(" Apuntes"), &m_pnlNumRegistros);
    titulo->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    titulo->setMinimumWidth(150);
    barra->addWidget(titulo);
    barra->addAction(Accion(QStringLiteral("AccQuitarFiltroTodos")));
    barra->addSeparator();

    auto *fechas = new QFrame(barra);
    fechas->setObjectName(QStringLiteral("PnlFiltroFecha"));
    auto *h = new QHBoxLayout(fechas);
    h->setContentsMargins(4, 0, 4, 0);
    h->setSpacing(4);
    // Date panels show text only. PonerFechas writes them; the user changes dates through
    // AccFiltrarFecha.
    m_pnlFechaIni = PanelFecha(fechas, "PnlFechaIni", QStringLiteral("Fecha inicio del filtro fecha"));
    m_pnlFechaFin = PanelFecha(fechas, "PnlFechaFin", QStringLiteral("Fecha final del filtro fecha"));
    h->addWidget(new QLabel(QStringLiteral("Desde"), fechas));
    h->addWidget(m_pnlFechaIni);
    h->addSpacing(4);
    h->addWidget(new QLabel(QStringLiteral("Hasta"), fechas));
    h->addWidget(m_pnlFechaFin);
    barra->addWidget(fechas);
    barra->addAction(Accion(QStringLiteral("AccFiltrarFecha")));
    barra->addAction(Accion(QStringLiteral("AccFiltrarAnioActual")));
    barra->addAction(Accion(QStringLiteral("AccQuitarFiltroFecha")));
    barra->addSeparator();

    auto *tipo = new QFrame(barra);
    tipo->setObjectName(QStringLiteral("PnlFiltroTipoOperacion"));
    auto *ht = new QHBoxLayout(tipo);
    ht->setContentsMargins(4, 0, 0, 0);
    ht->setSpacing(4);
    // Same list factory as the other filter lists, with a narrower width of 110 and its own clear
    // action beside it.
    m_luTipoOperacion = ListaFiltro(tipo, ht, "LuTipoOperacion", QStringLiteral("Oper."),
                                    QStringLiteral("Filtro por tipo de operación"), 110,
                                    Accion(QStringLiteral("AccQuitarFiltroTipoOperacion")));
    m_luTipoOperacion->setMaximumWidth(170);
    barra->addWidget(tipo);
    // Called after all items are added, since only existing action widgets are changed.
    SinFoco(barra);
    return barra;
}

QWidget *TFormApuntes::CrearBarraHerramientas()
{
    auto *barra = new QToolBar(this);
    barra->setObjectName(QStringLiteral("ToolBarApuntes"));
    barra->setMovable(false);
    barra->setFloatable(false);
    barra->setIconSize(QSize(22, 22));
    // The navigator moves through the same entries table the grid shows.
    m_navegador = new tNavegadorDatos(Tabla(), barra);
    barra->addWidget(m_navegador);
    barra->addSeparator();
    // These actions are shared with both menus, so enabling one changes every place it appears.
    for (const char *a : {"AccAnadir", "AccEliminar", "AccEditar", "AccCopiar", "AccRealizarTraspaso"})
        barra->addAction(Accion(QString::fromLatin1(a)));
    barra->addSeparator();
    barra->addAction(Accion(QStringLiteral("AccPeriodicos")));
    barra->addAction(Accion(QStringLiteral("AccImportar")));
    barra->addSeparator();
    barra->addAction(Accion(QStringLiteral("AccImprimir")));
    barra->addAction(Accion(QStringLiteral("AccGraficos")));
    barra->addSeparator();
    barra->addAction(Accion(QStringLiteral("AccBuscar")));
    barra->addAction(Accion(QStringLiteral("AccRepBuscar")));
    barra->addSeparator();
    // Each switch is a QToolButton whose default action is a checkable action, so the button shows
    // that action's checked state.
    auto interruptor = [&](const char *nombre, const char *accion) {
        auto *b = new QToolButton(barra);
        b->setObjectName(QString::fromLatin1(nombre));
        b->setDefaultAction(Accion(QString::fromLatin1(accion)));
        b->setAutoRaise(true);
        b->setIconSize(QSize(22, 22));
        barra->addWidget(b);
        return b;
    };
    // The buttons are kept in members; their state lives in the actions.
    m_btnFiltroTraspasos = interruptor("BtnFiltroTraspasos", "AccFiltroTraspasos");
    m_btnPresentarFiltros = interruptor("BtnPresentarFiltros", "AccPresentarBarrasFiltros");
    m_btnPresentarInfo = interruptor("BtnPresentarInfo", "AccPresentarPnlInfo");
    m_btnPresentarSaldos = interruptor("BtnPresentarSaldos", "AccPresentarSaldos");
    SinFoco(barra);
    return barra;
}

QFrame *TFormApuntes::CrearBarrasFiltros()
{
    // Two rows of filter lists: contabilidad and class in the first, cuenta, group and the
    // reconciliation estado in the second.
    m_pnlBarrasFiltros = new QFrame(this);
    m_pnlBarrasFiltros->setObjectName(QStringLiteral("PnlBarrasFiltros"));
    m_pnlBarrasFiltros->setFrameShape(QFrame::StyledPanel);
    m_pnlBarrasFiltros->setFrameShadow(QFrame::Raised);
    auto *v = new QVBoxLayout(m_pnlBarrasFiltros);
    v->setContentsMargins(4, 3, 4, 3);
    v->setSpacing(3);
    // Each row is a frame with a horizontal layout appended to the panel's vertical layout.
    auto fila = [&](const char *nombre) {
        auto *f = new QFrame(m_pnlBarrasFiltros);
        f->setObjectName(QString::fromLatin1(nombre));
        auto *h = new QHBoxLayout(f);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(4);
        v->addWidget(f);
        return f;
    };
    // Las etiquetas de las dos filas tienen el mismo ancho, así las listas quedan alineadas.
    auto lista = [&](QWidget *barra, const char *nombre, const QString &etiqueta, const QString &pista,
                     const char *accionQuitar) {
        // The cast holds because every row frame is given a QHBoxLayout by fila.
        return ListaFiltro(barra, static_cast<QBoxLayout *>(barra->layout()), nombre, etiqueta, pista, 200,
                           Accion(QString::fromLatin1(accionQuitar)));
    };
    // Class sits in the same row as contabilidad and group below it, so class and group line up
    // after the spacing.
    QWidget *barra1 = fila("ToolBarFiltros1");
    m_luConta = lista(barra1, "LuConta", QStringLiteral("Contab."), QStringLiteral("Filtro por contabilidad"),
                      "AccQuitarFiltroConta");
    // 12 pixels between the two lists of a row, the same in both rows so the second lists also
    // align.
    static_cast<QBoxLayout *>(barra1->layout())->addSpacing(12);
    m_luClase = lista(barra1, "LuClase", QStringLiteral("Clase"), QStringLiteral("Filtro por clase"),
                      "AccQuitarFiltroClase");
    QWidget *barra2 = fila("ToolBarFiltros2");
    m_luCuenta = lista(barra2, "LuCuenta", QStringLiteral("Cuenta"), QStringLiteral("Filtro por cuenta"),
                       "AccQuitarFiltroCuenta");
    static_cast<QBoxLayout *>(barra2->layout())->addSpacing(12);
    m_luGrupo = lista(barra2, "LuGrupo", QStringLiteral("Grupo"), QStringLiteral("Filtro por grupo"),
                      "AccQuitarFiltroGrupo");
    // Estado frente al banco (conciliación).
    m_cbEstado = new QComboBox(barra2);
    // Item indexes are cast straight to tFiltroApuntes::Estado, so the item order must stay the
    // same as that enum.
    m_cbEstado->setObjectName(QStringLiteral("CbEstado"));
    // En el orden de tFiltroApuntes::Estado.
    m_cbEstado->addItems({QStringLiteral("Todos los estados"), QStringLiteral("Pendientes"), QStringLiteral("Punteados"),
                          QStringLiteral("Conciliados"), QStringLiteral("Sin conciliar")});
    m_cbEstado->setToolTip(QStringLiteral("Filtro por estado de conciliación con el banco"));
    static_cast<QBoxLayout *>(barra2->layout())->addWidget(m_cbEstado);
    // activated fires only on a user choice. ActualizarAcciones uses setCurrentIndex, which does
    // not fire it.
    connect(m_cbEstado, &QComboBox::activated, this, [this](int i) {
        m_filtro.estado = static_cast<tFiltroApuntes::Estado>(i);
        Aplicar_Filtros();
        Actualizar_Sumas();
    });
    // The widest label of both rows becomes every label's minimum width, so all lists start at the
    // same x.
    int ancho = 0;
    for (QWidget *barra : {barra1, barra2})
        for (QLabel *l : barra->findChildren<QLabel *>())
            ancho = qMax(ancho, l->sizeHint().width());
    for (QWidget *barra : {barra1, barra2})
        for (QLabel *l : barra->findChildren<QLabel *>())
            l->setMinimumWidth(ancho);

    // Un clic (o un paso del botón arriba/abajo) en una lista aplica su filtro.
    connect(m_luTipoOperacion, &QComboBox::activated, this, [this] { ElegirFiltro(tParteFiltro::TipoOperacion); });
    connect(m_luConta, &QComboBox::activated, this, [this] { ElegirFiltro(tParteFiltro::Conta); });
    connect(m_luGrupo, &QComboBox::activated, this, [this] { ElegirFiltro(tParteFiltro::Grupo); });
    // Cuenta and class have their own handlers: cuenta also drives the balance columns, and class
    // also reloads and enables the group list.
    connect(m_luCuenta, &QComboBox::activated, this, &TFormApuntes::LuCuentaClick);
    connect(m_luClase, &QComboBox::activated, this, &TFormApuntes::LuClaseClick);
    return m_pnlBarrasFiltros;
}

QFrame *TFormApuntes::CrearPnlDatos()
{
    // Upper splitter pane: the grid over the sums panel.
    m_pnlDatos = new QFrame(this);
    m_pnlDatos->setObjectName(QStringLiteral("PnlDatos"));
    // Together with the non-collapsible splitter this keeps the grid visible; resizeEvent relies
    // on this minimum.
    m_pnlDatos->setMinimumHeight(kMinimoPanel);
    auto *v = new QVBoxLayout(m_pnlDatos);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    // The grid was created in the constructor with the form as parent and moves into this panel
    // here.
    m_grid->setParent(m_pnlDatos);
    m_grid->setToolTip(QStringLiteral("Datos de los apuntes contables (DOBLE CLICK o ENTER para editar)"));
    connect(m_grid, &QTableView::doubleClicked, this, &TFormApuntes::AccEditarExecute);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // m_popMenu does not exist yet. It is built in CrearMenus before any context-menu request can
    // arrive.
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { m_popMenu->exec(m_grid->viewport()->mapToGlobal(p)); });
    v->addWidget(m_grid, 1);

    m_pnlSumas = new QFrame(m_pnlDatos);
    m_pnlSumas->setObjectName(QStringLiteral("PnlSumas"));
    m_pnlSumas->setFrameShape(QFrame::StyledPanel);
    m_pnlSumas->setFrameShadow(QFrame::Raised);
    auto *g = new QGridLayout(m_pnlSumas);
    g->setContentsMargins(6, 2, 6, 2);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(2);
    g->setColumnStretch(0, 1);
    m_pnlEntradas = PanelImporte(m_pnlSumas, "PnlEntradas", QStringLiteral("Suma de los importes de los ingresos"));
    m_pnlSalidas = PanelImporte(m_pnlSumas, "PnlSalidas", QStringLiteral("Suma de los importes de los gastos"));
    m_pnlDiferencia =
        PanelImporte(m_pnlSumas, "PnlDiferencia", QStringLiteral("Diferencia entre los ingresos y los gastos"));
    // Alternate-currency panels reuse the tooltips of the main ones.
    m_pnlEntradasAlt = PanelImporte(m_pnlSumas, "PnlEntradasAlt", m_pnlEntradas->toolTip());
    m_pnlSalidasAlt = PanelImporte(m_pnlSumas, "PnlSalidasAlt", m_pnlSalidas->toolTip());
    m_pnlDiferenciaAlt = PanelImporte(m_pnlSumas, "PnlDiferenciaAlt", m_pnlDiferencia->toolTip());
    const char *rotulos[] = {"Ingresos", "Gastos", "Diferencia"};
    QLabel *principales[] = {m_pnlEntradas, m_pnlSalidas, m_pnlDiferencia};
    QLabel *alternativos[] = {m_pnlEntradasAlt, m_pnlSalidasAlt, m_pnlDiferenciaAlt};
    // Three columns of sums. Label i goes to grid column 1+2i and its main panel to 2+2i on row 0,
    // with the alternate panel under it on row 1. For example, i = 2 puts "Diferencia" in column 5
    // and its panels in column 6.
    for (int i = 0; i < 3; ++i) {
        auto *l = new QLabel(QString::fromLatin1(rotulos[i]), m_pnlSumas);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        l->setBuddy(principales[i]);
        // Column 0 stretches, pushing every sum to the right edge.
        g->addWidget(l, 0, 1 + 2 * i);
        g->addWidget(principales[i], 0, 2 + 2 * i);
        g->addWidget(alternativos[i], 1, 2 + 2 * i);
        // Collected so ColumnasMoneda can show or hide the whole alternate row at once.
        m_filaAlternativa << alternativos[i];
    }
    // Saldo de lo conciliado de la cuenta filtrada, junto a su saldo.
    m_lblSaldoConciliado = new QLabel(QStringLiteral("Saldo conciliado"), m_pnlSumas);
    m_lblSaldoConciliado->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont negrita = m_lblSaldoConciliado->font();
    negrita.setBold(true);
    m_lblSaldoConciliado->setFont(negrita);
    m_pnlSaldoConciliado = PanelImporte(m_pnlSumas, "PnlSaldoConciliado",
                                        QStringLiteral("Saldo inicial de la cuenta más sus apuntes conciliados"));
    m_lblSaldoConciliado->setBuddy(m_pnlSaldoConciliado);
    // Placed after the three sums, in columns 7 and 8 of row 0.
    g->addWidget(m_lblSaldoConciliado, 0, 7);
    g->addWidget(m_pnlSaldoConciliado, 0, 8);
    // Stays hidden until ActualizarSaldoConciliado finds a cuenta filter.
    m_lblSaldoConciliado->hide();
    m_pnlSaldoConciliado->hide();
    v->addWidget(m_pnlSumas);
    return m_pnlDatos;
}

QFrame *TFormApuntes::CrearPnlInfo()
{
    // Lower splitter pane: read-only cuenta, contabilidad and notes of the current entry.
    m_pnlInfo = new QFrame(this);
    m_pnlInfo->setObjectName(QStringLiteral("PnlInfo"));
    m_pnlInfo->setMinimumHeight(kMinimoPanel);
    m_pnlInfo->setFrameShape(QFrame::StyledPanel);
    m_pnlInfo->setFrameShadow(QFrame::Raised);
    auto *g = new QGridLayout(m_pnlInfo);
    g->setContentsMargins(7, 4, 7, 7);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(3);
    auto negrita = [&](const QString &texto) {
        auto *l = new QLabel(texto, m_pnlInfo);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        return l;
    };
    // Read-only boxes with the read-only colour so they are not taken for editable fields.
    auto caja = [&](const char *nombre) {
        auto *c = new QLineEdit(m_pnlInfo);
        c->setObjectName(QString::fromLatin1(nombre));
        c->setReadOnly(true);
        // ClickFocus keeps the boxes out of the tab order while still letting the user select and
        // copy text.
        c->setFocusPolicy(Qt::ClickFocus);
        FijarColorFondo(c, Colores::SoloLectura);
        return c;
    };
    m_editCuenta = caja("EditCuenta");
    m_editConta = caja("EditConta");
    m_memoNotas = new QPlainTextEdit(m_pnlInfo);
    m_memoNotas->setObjectName(QStringLiteral("MemoNotas"));
    m_memoNotas->setReadOnly(true);
    m_memoNotas->setFocusPolicy(Qt::ClickFocus);
    FijarColorFondo(m_memoNotas, Colores::SoloLectura);
    g->addWidget(negrita(QStringLiteral("Cuenta")), 0, 0);
    g->addWidget(m_editCuenta, 0, 1);
    g->addWidget(negrita(QStringLiteral("Contab.")), 0, 2);
    g->addWidget(m_editConta, 0, 3);
    auto *lblNotas = negrita(QStringLiteral("Notas"));
    lblNotas->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    g->addWidget(lblNotas, 1, 0, Qt::AlignTop);
    g->addWidget(m_memoNotas, 1, 1, 1, 3);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    g->setRowStretch(1, 1);
    // The link fills the three boxes from the current row of the entries table, named by the
    // fields passed to Enlazar.
    m_enlaceInfo = new tEnlaceCampos(Tabla(), this);
    m_enlaceInfo->Enlazar(m_editCuenta, QStringLiteral("sCuenta"));
    m_enlaceInfo->Enlazar(m_editConta, QStringLiteral("sConta"));
    m_enlaceInfo->Enlazar(m_memoNotas, QStringLiteral("mNotas"));
    return m_pnlInfo;
}

void TFormApuntes::CrearMenus()
{
    // Two menus with the same contents: the window's menu and the grid's context menu.
    m_menApuntes = new QMenu(QStringLiteral("Apu&ntes"), this);
    m_menApuntes->setObjectName(QStringLiteral("MenApuntes"));
    m_menApuntes->menuAction()->setObjectName(QStringLiteral("opApuntes"));
    m_menApuntes->menuAction()->setStatusTip(QStringLiteral("Gestión de los apuntes contables"));
    m_popMenu = new QMenu(this);
    m_popMenu->setObjectName(QStringLiteral("PopMenuApuntes"));
    // Both menus receive the same QAction objects, so their enabled states are always those of the
    // toolbar.
    for (QMenu *m : {m_menApuntes, m_popMenu}) {
        for (const char *a : {"AccAnadir", "AccEliminar", "AccEditar", "AccCopiar", "AccRealizarTraspaso",
                              "AccPeriodicos", "AccImportar", "AccConciliar", "AccImprimir", "AccGraficos"})
            m->addAction(Accion(QString::fromLatin1(a)));
        m->addSeparator();
        m->addAction(Accion(QStringLiteral("AccBuscar")));
        m->addAction(Accion(QStringLiteral("AccRepBuscar")));
    }
}

// --- Disposición ---------------------------------------------------------------

void TFormApuntes::RestaurarDisposicion()
{
    // Reads the window block from the options. Without the remember-windows option or an earlier
    // save, the defaults from the constructor stay.
    const tBloqueVentana bloque = Opciones().BloqueApuntes();
    if (!Opciones().RecordarVentanas() || !bloque.Guardado())
        return;
    RestaurarColumnas(bloque, m_grid->horizontalHeader());
    // Only stored here. It is applied in the first showEvent, when the splitter has its real
    // height.
    m_altoInfoGuardado = bloque.AltoPanelInfo();
}

// Writes the column widths and the info-panel height into the window block, marking it as saved.
void TFormApuntes::GuardarDisposicion()
{
    tBloqueVentana bloque = Opciones().BloqueApuntes();
    bloque.FijarGuardado(true);
    // Clamped to the quint16 range the block stores, from 0 to 65535.
    bloque.FijarAltoPanelInfo(quint16(qBound(0, m_pnlInfo->height(), 65535)));
    GuardarColumnas(m_grid->horizontalHeader(), bloque);
}

// The first time the form is shown, the saved info-panel height is applied, the sums are computed
// and the grid gets focus. Later shows only call the base handler.
void TFormApuntes::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // m_mostrada makes the work below happen once and also gates resizeEvent.
    if (m_mostrada)
        return;
    m_mostrada = true;
    // 0 means nothing was saved or restored, and the splitter keeps the sizes set in the
    // constructor.
    if (m_altoInfoGuardado > 0)
        FijarAltoPanelInferior(m_splitter, m_altoInfoGuardado, kMinimoPanel);
    Actualizar_Sumas();
    m_grid->setFocus(Qt::OtherFocusReason);
}

void TFormApuntes::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // Una rejilla más baja que el mínimo devuelve el panel de información a su mínimo.
    if (m_mostrada && m_pnlInfo->isVisible() && m_pnlDatos->height() < kMinimoPanel)
        FijarAltoPanelInferior(m_splitter, kMinimoPanel, kMinimoPanel);
}

// Sets the column titles and the visibility of the alternate-currency columns and sums row from
// the options.
void TFormApuntes::ColumnasMoneda()
{
    const tOpciones &o = Opciones();
    // At most six characters of the system currency name are used in the titles.
    const QString moneda = MonedaSistema().left(6);
    tModeloTabla *m = Modelo();
    // Every title is first reset to the plain one from kColumnas, so alternate titles lose an old
    // symbol when the currency is no longer started.
    for (const tColumna &c : kColumnas)
        m->FijarTitulo(QString::fromLatin1(c.campo), QString::fromUtf8(c.titulo));
    m->FijarTitulo(QStringLiteral("Importe"), QStringLiteral("Importe (%1)").arg(moneda));
    m->FijarTitulo(QStringLiteral("Saldo"), QStringLiteral("Saldo (%1)").arg(moneda));
    if (o.MonedaIniciada()) {
        const QString alternativa = o.SimboloMonedaAlternativa();
        m->FijarTitulo(QStringLiteral("cImporte"), QStringLiteral("Importe (%1)").arg(alternativa));
        m->FijarTitulo(QStringLiteral("cSaldo"), QStringLiteral("Saldo (%1)").arg(alternativa));
    }
    // The alternate currency is shown only when it has been started and its display is switched
    // on.
    const bool alternativa = o.MonedaIniciada() && o.PresentarMonedaAlternativa();
    // Only the cImporte column is handled here; ColumnasSaldo handles cSaldo below.
    m_grid->setColumnHidden(m_grid->ColumnaDeCampo(QStringLiteral("cImporte")), !alternativa);
    for (QWidget *w : std::as_const(m_filaAlternativa))
        w->setVisible(alternativa);
    // The sums panel needs 50 pixels for two rows or 28 for one, unless its own size hint asks for
    // more.
    m_pnlSumas->setFixedHeight(qMax(alternativa ? 50 : 28, m_pnlSumas->sizeHint().height()));
    // cSaldo also depends on the alternate currency, so the balance columns are recomputed here
    // too.
    ColumnasSaldo();
}

// Balances are shown only when the switch is on and a cuenta is filtered, since a running balance
// needs a single account.
bool TFormApuntes::SaldosVisibles() const
{
    return Accion(QStringLiteral("AccPresentarSaldos"))->isChecked() && m_filtro.cuenta >= 0;
}

// Saldo follows SaldosVisibles alone; cSaldo also needs the alternate currency.
void TFormApuntes::ColumnasSaldo()
{
    const tOpciones &o = Opciones();
    const bool saldos = SaldosVisibles();
    const bool alternativa = o.MonedaIniciada() && o.PresentarMonedaAlternativa();
    m_grid->setColumnHidden(m_grid->ColumnaDeCampo(QStringLiteral("Saldo")), !saldos);
    m_grid->setColumnHidden(m_grid->ColumnaDeCampo(QStringLiteral("cSaldo")), !(saldos && alternativa));
}

// Elegir una cuenta pulsa el botón de los saldos; quitarla lo suelta.
void TFormApuntes::PresentarSaldosSegunCuenta()
{
    // Checks the balance switch when a cuenta is filtered and unchecks it otherwise.
    QAction *saldos = Accion(QStringLiteral("AccPresentarSaldos"));
    {
        // Blocked so the check change does not run the toggled handler; the single ColumnasSaldo
        // call below covers it.
        const QSignalBlocker bloqueo(saldos);
        saldos->setChecked(m_filtro.cuenta >= 0);
    }
    ColumnasSaldo();
}

// Text colour of a grid cell for tRejillaDatos.ColorTexto. Red marks certain values; an invalid
// QColor is returned for all other cells.
QColor TFormApuntes::ColorCelda(int fila, const QString &campo) const
{
    const tTabla &t = Tabla();
    if (campo == QLatin1String("sTipoOperacion") || campo == QLatin1String("Importe") ||
        campo == QLatin1String("cImporte")) {
        // Operation type and both amount columns turn red when the row's pTipoOperacion is 1. A
        // missing or null value gives no colour.
        const QVariant tipo = t.ValorEnFila(fila, QStringLiteral("pTipoOperacion"));
        return tipo.isValid() && !tipo.isNull() && tipo.toLongLong() == 1 ? QColor(Qt::red) : QColor();
    }
    if (campo == QLatin1String("Saldo") || campo == QLatin1String("cSaldo")) {
        // Both balance columns take the sign of the Saldo field, so cSaldo turns red exactly when
        // Saldo is negative.
        const QVariant saldo = t.ValorEnFila(fila, QStringLiteral("Saldo"));
        return saldo.isValid() && !saldo.isNull() && saldo.value<Dinero>() < Dinero() ? QColor(Qt::red) : QColor();
    }
    return QColor();
}

// --- Listas ----------------------------------------------------------------------

void TFormApuntes::CargarListas()
{
    // Refills every filter list from its source and then re-reads each key, so a chosen item that
    // no longer exists stops filtering. Errors are reported and the keys are still re-read.
    TFormDatos *d = FormDatos();
    try {
        // Inactive tables are skipped and their lists keep their previous items.
        if (d->TblTiposOperacion.Activa())
            m_luTipoOperacion->Cargar(d->TblTiposOperacion, QStringLiteral("TipoOperacion"),
                                      QStringLiteral("IndTipoOperacion"));
        if (d->TblContas.Activa())
            m_luConta->Cargar(d->TblContas, QStringLiteral("Conta"), QStringLiteral("IndConta"));
        if (d->TblCuentas.Activa())
            m_luCuenta->Cargar(d->TblCuentas, QStringLiteral("Cuenta"), QStringLiteral("IndCuenta"));
        // The class query is refreshed when already open and opened on first use.
        if (m_qryClases->Activa())
            m_qryClases->Refresh();
        else
            m_qryClases->Abrir();
        m_luClase->Cargar(*m_qryClases, QStringLiteral("Clase"), QStringLiteral("IndClase"));
        // Class is taken before the group list is rebuilt, because the group SQL filters by
        // m_filtro.clase.
        TomarLista(tParteFiltro::Clase);
        CargarListaGrupos();
    } catch (const std::exception &e) {
        ReportarError(e, QStringLiteral("Error al leer las listas de los filtros."));
    }
    // Una elección que ya no está en su lista deja de filtrar.
    TomarListas();
}

// Rebuilds the group query for the filtered class, or all groups when there is no class. For
// example, class 7 gives "select grupo, indgrupo from bdgrupos where pclase = 7 order by grupo".
void TFormApuntes::CargarListaGrupos()
{
    QStringList sql{QStringLiteral("select grupo, indgrupo from bdgrupos")};
    // The key is a qint64 written as a number, never text from the user.
    if (m_filtro.clase >= 0)
        sql << QStringLiteral("where pclase = ") + QString::number(m_filtro.clase);
    sql << QStringLiteral("order by grupo");
    // The query is closed before its SQL changes so that Abrir runs the new statement.
    if (m_qryGrupos->Activa())
        m_qryGrupos->Cerrar();
    m_qryGrupos->FijarSql(sql);
    m_qryGrupos->Abrir();
    m_luGrupo->Cargar(*m_qryGrupos, QStringLiteral("Grupo"), QStringLiteral("IndGrupo"));
    // El grupo elegido sigue solo si es de la clase.
    TomarLista(tParteFiltro::Grupo);
}

// Clears the group filter and greys out the group list and its up/down button; used whenever no
// class is filtered.
void TFormApuntes::DesactivarGrupo()
{
    FijarLista(tParteFiltro::Grupo, -1);
    m_luGrupo->setEnabled(false);
    ColorLista(m_luGrupo, kColorListaDesactivada);
    // The up/down button is found by name and may not exist, hence the check.
    if (tComboUpDn *b = UpDn(QStringLiteral("UpDnGrupo")))
        b->setEnabled(false);
}

// --- Filtros ---------------------------------------------------------------------

tComboBusqueda *TFormApuntes::Lista(tParteFiltro parte) const
{
    // Widget of each list-chosen part; null for Fecha.
    switch (parte) {
    case tParteFiltro::TipoOperacion: return m_luTipoOperacion;
    case tParteFiltro::Conta: return m_luConta;
    case tParteFiltro::Cuenta: return m_luCuenta;
    case tParteFiltro::Clase: return m_luClase;
    case tParteFiltro::Grupo: return m_luGrupo;
    case tParteFiltro::Fecha: break;
    }
    return nullptr;
}

// Whether a part is filtering. Dates count when either end is set; list parts count when their key
// is 0 or more.
bool TFormApuntes::Puesta(tParteFiltro parte) const
{
    if (parte == tParteFiltro::Fecha)
        return m_filtro.fechaInicio.isValid() || m_filtro.fechaFin.isValid();
    return m_filtro.*CampoFiltro(parte) >= 0;
}

// Copies a list's current key into the matching field of m_filtro. A group key is only taken while
// a class is filtered; otherwise the group is forced to -1.
void TFormApuntes::TomarLista(tParteFiltro parte)
{
    if (parte == tParteFiltro::Grupo && m_filtro.clase < 0)
        m_filtro.grupo = -1;
    else if (tComboBusqueda *l = Lista(parte))
        m_filtro.*CampoFiltro(parte) = l->Clave();
}

// Re-reads every list key and updates the actions, without re-applying the table filter.
void TFormApuntes::TomarListas()
{
    for (tParteFiltro parte : kListas)
        TomarLista(parte);
    ActualizarAcciones();
}

// Selects a key in a list and takes it into the filter. The part must have a list, never Fecha.
void TFormApuntes::FijarLista(tParteFiltro parte, qint64 clave)
{
    // With -1 the list loses its selection, and TomarLista then reads -1 from it.
    Lista(parte)->FijarClave(clave);
    TomarLista(parte);
}

// Brings every action and the estado combo into line with m_filtro.
void TFormApuntes::ActualizarAcciones()
{
    for (const tAccionQuitar &q : kAccionesQuitar)
        Accion(QString::fromLatin1(q.nombre))->setEnabled(Puesta(q.parte));
    Accion(QStringLiteral("AccQuitarFiltroTodos"))->setEnabled(FiltroActivo());
    // The balance switch and reconciliation both need a single account, so both follow the cuenta
    // filter.
    Accion(QStringLiteral("AccPresentarSaldos"))->setEnabled(m_filtro.cuenta >= 0);
    Accion(QStringLiteral("AccConciliar"))->setEnabled(m_filtro.cuenta >= 0);
    // The combo index follows the enum order used when it was filled.
    if (m_cbEstado)
        m_cbEstado->setCurrentIndex(int(m_filtro.estado));
}

bool TFormApuntes::FiltroActivo() const
{
    return m_filtro.Activo();
}

qint64 TFormApuntes::ContaFiltro() const
{
    return m_filtro.conta;
}

// Re-filters the entries table with m_filtro and keeps the same entry current when it still
// passes.
void TFormApuntes::Aplicar_Filtros()
{
    // Todo cambio del filtro pasa por aquí: las acciones siguen al filtro.
    ActualizarAcciones();
    // With an inactive table only the actions are updated and nothing is filtered.
    tTabla &t = Tabla();
    if (!t.Activa())
        return;
    // El apunte actual se busca de nuevo con el filtro nuevo; si ya no pasa, el último.
    const qint64 actual = t.EnEdicion() ? 0 : t.IdActual();
    // Updates paused so the grid does not repaint for each intermediate state of the re-filter.
    m_grid->FijarActualizaciones(false);
    CursorOcupado();
    try {
        // TextoFiltroApuntes builds the table's filter text from m_filtro, using the data module.
        t.AplicarFiltro(TextoFiltroApuntes(m_filtro, *FormDatos()));
        // An id of 0 (the table was being edited) or an entry the new filter hides moves to the
        // last row.
        if (actual == 0 || !t.IrAMarcador(actual))
            t.Last();
    } catch (const std::exception &e) {
        // The busy cursor is lifted while the error is shown and set again, so the RestaurarCursor
        // below still has a matching busy call.
        RestaurarCursor();
        ReportarError(e, QStringLiteral("Error al aplicar los filtros de los apuntes."));
        CursorOcupado();
    }
    // Sums are recomputed even after an error so the panels match whatever the table now shows.
    Actualizar_Sumas();
    RestaurarCursor();
    m_grid->FijarActualizaciones(true);
}

// Fills the record count, the income, expense and difference panels in both currencies, and the
// reconciled balance.
void TFormApuntes::Actualizar_Sumas()
{
    tTabla &t = Tabla();
    const bool activo = FiltroActivo();
    // An inactive table shows a count of 0.
    MostrarNumRegistros(m_pnlNumRegistros, t.Activa() ? t.RecordCount() : 0, activo);
    // Left as constructed when the table is inactive, so every panel shows the default sums.
    SumasApuntes s;
    if (t.Activa()) {
        try {
            // Sums use the same filter text as the table, or none when the table is not filtered,
            // so they cover exactly the rows in the grid.
            s = FormDatos()->SumarApuntes(t.Filtrado() ? t.Filtro() : QString());
        } catch (const std::exception &e) {
            ReportarError(e, QStringLiteral("Error al sumar los importes de los apuntes."));
            // Sin sumas no se enseña un 0,00 que parezca un total.
            for (QLabel *p : {m_pnlEntradas, m_pnlSalidas, m_pnlDiferencia, m_pnlEntradasAlt, m_pnlSalidasAlt,
                              m_pnlDiferenciaAlt})
                p->clear();
            return;
        }
    }
    // The reconciled balance uses the main-currency format, since it is computed in that currency.
    const QString principal = FormatoImporte(false, true);
    ActualizarSaldoConciliado(principal);
    const Dinero diferencia = s.Diferencia();
    m_pnlEntradas->setText(FormatearImporte(s.ingresos, principal));
    m_pnlSalidas->setText(FormatearImporte(s.gastos, principal));
    m_pnlDiferencia->setText(FormatearImporte(diferencia, principal));
    // The alternate panels are the main sums multiplied by the data module's conversion factor.
    const double factor = FormDatos()->FactorConversion();
    const QString alternativo = FormatoImporte(true, true);
    m_pnlEntradasAlt->setText(FormatearImporte(s.ingresos.PorFactor(factor), alternativo));
    m_pnlSalidasAlt->setText(FormatearImporte(s.gastos.PorFactor(factor), alternativo));
    m_pnlDiferenciaAlt->setText(FormatearImporte(diferencia.PorFactor(factor), alternativo));
    // A negative difference is red; otherwise navy, in both currencies.
    const QColor color = diferencia < Dinero() ? QColor(Qt::red) : QColor(0, 0, 128);
    PonerColorTexto(m_pnlDiferencia, color);
    PonerColorTexto(m_pnlDiferenciaAlt, color);
}

// Con una cuenta filtrada, su saldo conciliado; sin cuenta no se muestra.
void TFormApuntes::ActualizarSaldoConciliado(const QString &formato)
{
    // Shown only with a cuenta filter and an active table. On error the panel is cleared rather
    // than left with an old value.
    const bool ver = m_filtro.cuenta >= 0 && Tabla().Activa();
    m_lblSaldoConciliado->setVisible(ver);
    m_pnlSaldoConciliado->setVisible(ver);
    if (!ver)
        return;
    try {
        // SaldoConciliado computes the balance for the filtered cuenta from the data module.
        const Dinero saldo = SaldoConciliado(*FormDatos(), m_filtro.cuenta);
        m_pnlSaldoConciliado->setText(FormatearImporte(saldo, formato));
        PonerColorTexto(m_pnlSaldoConciliado, saldo < Dinero() ? QColor(Qt::red) : QColor(0, 0, 128));
    } catch (const std::exception &e) {
        m_pnlSaldoConciliado->clear();
        ReportarError(e, QStringLiteral("Error al calcular el saldo conciliado de la cuenta."));
    }
}

// Un clic (o un paso arriba/abajo) en una lista: con algo elegido, filtra por ello.
void TFormApuntes::ElegirFiltro(tParteFiltro parte)
{
    // A click that leaves no item chosen changes nothing; clearing a filter goes through its clear
    // action instead.
    if (!Lista(parte)->HayClave())
        return;
    // Only this part is re-read before the whole filter is applied.
    TomarLista(parte);
    Aplicar_Filtros();
}

// Besides filtering, a chosen cuenta checks the balance switch and shows the balance columns.
void TFormApuntes::LuCuentaClick()
{
    ElegirFiltro(tParteFiltro::Cuenta);
    // Runs after the filter so the switch follows the cuenta key just taken.
    PresentarSaldosSegunCuenta();
}

// Applies the class filter and brings the group list in line with it: disabled without a class,
// reloaded and enabled with one.
void TFormApuntes::LuClaseClick()
{
    // Taken first, because both branches depend on m_filtro.clase.
    TomarLista(tParteFiltro::Clase);
    // Without a class the group filter is cleared and the group list disabled before filtering.
    if (m_filtro.clase < 0) {
        DesactivarGrupo();
        Aplicar_Filtros();
        return;
    }
    // El grupo elegido sigue solo si es de la clase nueva.
    try {
        // An error is reported and the group list keeps its previous items.
        CargarListaGrupos();
    } catch (const std::exception &e) {
        ReportarError(e, QStringLiteral("Error al leer las listas de los filtros."));
    }
    // Re-read after the reload, so a group from another class becomes -1.
    TomarLista(tParteFiltro::Grupo);
    m_luGrupo->setEnabled(true);
    ColorLista(m_luGrupo, kColorLista);
    if (tComboUpDn *b = UpDn(QStringLiteral("UpDnGrupo")))
        b->setEnabled(true);
    Aplicar_Filtros();
}

// Clears one part of the filter and re-applies it.
void TFormApuntes::QuitarFiltro(tParteFiltro parte)
{
    switch (parte) {
    // Dates are cleared through PonerFechas so the date panels empty too.
    case tParteFiltro::Fecha: PonerFechas(QDate(), QDate()); break;
    case tParteFiltro::Clase:
        // Sin clase no hay grupo.
        FijarLista(parte, -1);
        DesactivarGrupo();
        break;
    // Every other list part is cleared by selecting key -1.
    default: FijarLista(parte, -1); break;
    }
    // Applies the filter, which also updates the clear actions.
    Aplicar_Filtros();
    // Clearing the cuenta also releases the balance switch and hides the balance columns.
    if (parte == tParteFiltro::Cuenta)
        PresentarSaldosSegunCuenta();
}

// Clears every part of the filter, the estado and the shared groups-table filter, then applies the
// result once.
void TFormApuntes::AccQuitarFiltroTodosExecute()
{
    // The group is left out here because DesactivarGrupo below clears it and disables its list.
    for (tParteFiltro parte : {tParteFiltro::TipoOperacion, tParteFiltro::Conta, tParteFiltro::Cuenta,
                               tParteFiltro::Clase})
        FijarLista(parte, -1);
    // La tabla compartida de grupos queda sin filtro.
    tTabla &grupos = FormDatos()->TblGrupos;
    grupos.FijarFiltro(QString());
    grupos.FijarFiltrado(false);
    // Runs after the class is cleared, matching the rule that there is no group without a class.
    DesactivarGrupo();
    PonerFechas(QDate(), QDate());
    // The estado combo is set back by ActualizarAcciones inside Aplicar_Filtros.
    m_filtro.estado = tFiltroApuntes::Estado::Todos;
    // One application for all the cleared parts.
    Aplicar_Filtros();
    PresentarSaldosSegunCuenta();
}

// Sets both ends of the date filter and the two panels. It does not apply the filter; callers run
// Aplicar_Filtros themselves.
void TFormApuntes::PonerFechas(const QDate &inicio, const QDate &fin)
{
    m_filtro.fechaInicio = inicio;
    m_filtro.fechaFin = fin;
    m_pnlFechaIni->setText(FechaATexto(inicio));
    m_pnlFechaFin->setText(FechaATexto(fin));
}

// Edits the date range in a dialog. Dates go out and come back as text, and cancelling leaves the
// filter as it was.
void TFormApuntes::AccFiltrarFechaExecute()
{
    QString inicio = FechaATexto(m_filtro.fechaInicio);
    QString fin = FechaATexto(m_filtro.fechaFin);
    // Pedir returns false when the dialog is cancelled.
    if (!TFormFiltroFecha::Pedir(inicio, fin, this))
        return;
    // Text the dialog leaves empty becomes an unset end.
    PonerFechas(TextoAFecha(inicio), TextoAFecha(fin));
    Aplicar_Filtros();
}

// Filters by the whole current year, from 1 January to 31 December, and applies it at once.
void TFormApuntes::AccFiltrarAnioActualExecute()
{
    const int anio = AnyoActual();
    // The dates are shown in the panels and become the date filter.
    PonerFechas(QDate(anio, 1, 1), QDate(anio, 12, 31));
    Aplicar_Filtros();
}

// --- Operaciones -------------------------------------------------------------------

bool TFormApuntes::ElegirEnListaAbierta()
{
    // The first open list, in this order, takes the key press as a choice.
    for (tComboBusqueda *l : {m_luTipoOperacion, m_luClase, m_luGrupo, m_luConta, m_luCuenta})
        if (l->ElegirSiAbierta())
            return true;
    return false;
}

// Runs the entry editor in the given mode, then refreshes the sums, checks the catalogues and
// restores selection and focus.
void TFormApuntes::EjecutarEditor(ModoApunte modo)
{
    {
        // The editor lives in its own block so it is destroyed before the form refreshes.
        TFormEdApuntes editor(this, modo);
        editor.exec();
    }
    // Forces a repaint after the modal dialog closes, before the rest of the refresh.
    repaint();
    Actualizar_Sumas();
    // Reads the class and group change flags and refreshes tables and lists.
    Revisar_Catalogos();
    m_grid->SeleccionarActual();
    m_grid->setFocus(Qt::OtherFocusReason);
}

void TFormApuntes::AccAnadirExecute()
{
    EjecutarEditor(ModoApunte::Anadir);
}

void TFormApuntes::AccCopiarExecute()
{
    // Sin apunte actual no hay nada que copiar.
    if (Tabla().RecordCount() == 0) {
        MostrarAviso(QStringLiteral("Copiar apunte"), QStringLiteral("No hay registro de datos seleccionado."),
                     AvisoError);
        return;
    }
    EjecutarEditor(ModoApunte::Copiar);
}

void TFormApuntes::AccEditarExecute()
{
    // Intro con una lista de filtro abierta elige en ella.
    if (ElegirEnListaAbierta())
        return;
    // Editing needs a current entry; with an empty table a warning is shown instead.
    if (Tabla().RecordCount() == 0) {
        MostrarAviso(QStringLiteral("Editar apunte"), QStringLiteral("No hay registro de datos seleccionado."),
                     AvisoError);
        return;
    }
    EjecutarEditor(ModoApunte::Editar);
}

void TFormApuntes::AccEliminarExecute()
{
    if (Tabla().RecordCount() == 0) {
        MostrarAviso(QStringLiteral("Eliminar apunte"), QStringLiteral("No hay registro de datos seleccionado."),
                     AvisoError);
        return;
    }
    EjecutarEditor(ModoApunte::Eliminar);
}

// Runs the transfer dialog. Unlike EjecutarEditor it does not check the catalogues afterwards.
void TFormApuntes::AccRealizarTraspasoExecute()
{
    {
        TFormEdTraspasos editor(this);
        editor.exec();
    }
    // Refreshes the sums and puts the selection and focus back on the grid.
    Actualizar_Sumas();
    m_grid->SeleccionarActual();
    m_grid->setFocus(Qt::OtherFocusReason);
}

void TFormApuntes::AccPeriodicosExecute()
{
    // Passes the current filter to the periodic entries window.
    TFormPeriodicos::Mostrar(this, Filtro());
}

// Runs the bank import with the filtered contabilidad and cuenta, then moves the journal to the
// imported account and last entry when something was imported or undone.
void TFormApuntes::AccImportarExecute()
{
    const tFiltroApuntes f = Filtro();
    tResultadoImportar r;
    {
        TFormImportar ventana(f.conta, f.cuenta, window());
        ventana.exec();
        // The result is copied before the dialog leaves scope.
        r = ventana.Resultado();
    }
    if (r.importado || r.deshecho) {
        // El diario se coloca en la cuenta de la importación.
        if (r.cuenta > 0)
            FijarLista(tParteFiltro::Cuenta, r.cuenta);
        // The contabilidad changes only when a contabilidad filter was already set, so an
        // unfiltered journal stays unfiltered.
        if (m_filtro.conta >= 0 && r.conta > 0)
            FijarLista(tParteFiltro::Conta, r.conta);
        Aplicar_Filtros();
        PresentarSaldosSegunCuenta();
        // Moves to the last imported entry, which the new filter may show.
        if (r.ultimoApunte > 0)
            Tabla().IrAMarcador(r.ultimoApunte);
    }
    Actualizar_Sumas();
    m_grid->SeleccionarActual();
    m_grid->setFocus(Qt::OtherFocusReason);
}

// Conciliación de la cuenta filtrada con el extracto del banco.
void TFormApuntes::AccConciliarExecute()
{
    // Reconciliation needs a filtered account; its action is disabled otherwise.
    if (m_filtro.cuenta < 0)
        return;
    {
        // The dialog gets the top-level window as parent.
        TFormConciliacion ventana(m_filtro.cuenta, window());
        ventana.exec();
    }
    // Re-applies the filter, since reconciliation changes the estado column and the estado filter
    // uses it.
    Aplicar_Filtros();
    Actualizar_Sumas();
    m_grid->setFocus(Qt::OtherFocusReason);
}

// Gathers the journal's state for the report dialog: record count, table filter text, the visible
// names of each set list part, the dates and whether transfers are hidden.
void TFormApuntes::AccImprimirExecute()
{
    // Texto de una lista de filtro (vacío sin filtro).
    auto texto = [this](tParteFiltro parte) { return Puesta(parte) ? Lista(parte)->currentText() : QString(); };
    // Parts that are not set give an empty name in the report data.
    tTabla &t = Tabla();
    tDatosDiario diario;
    diario.registros = t.Activa() ? t.RecordCount() : 0;
    diario.filtro = t.Filtrado() ? t.Filtro() : QString();
    diario.hayCuenta = m_filtro.cuenta >= 0;
    diario.idCuenta = m_filtro.cuenta;
    diario.conta = texto(tParteFiltro::Conta);
    diario.cuenta = texto(tParteFiltro::Cuenta);
    diario.clase = texto(tParteFiltro::Clase);
    diario.grupo = texto(tParteFiltro::Grupo);
    diario.tipoOperacion = texto(tParteFiltro::TipoOperacion);
    diario.fechaInicio = FechaATexto(m_filtro.fechaInicio);
    diario.fechaFin = FechaATexto(m_filtro.fechaFin);
    diario.ocultarTraspasos = m_filtro.ocultarTraspasos;
    ImprimirInformesApuntes(*FormDatos(), diario, window());
    m_grid->SeleccionarActual();
    m_grid->setFocus(Qt::OtherFocusReason);
}

// Opens the charts with a copy of the current filter and the visible date range.
void TFormApuntes::AccGraficosExecute()
{
    tDatosGrafico datos;
    tTabla &t = Tabla();
    datos.registros = t.Activa() ? t.RecordCount() : 0;
    datos.filtro = m_filtro;
    // Only the copy loses the operation-type filter; the journal keeps its own.
    datos.filtro.tipoOperacion = -1;
    datos.fechaInicio = FechaATexto(m_filtro.fechaInicio);
    datos.fechaFin = FechaATexto(m_filtro.fechaFin);
    PresentarGraficosApuntes(datos, window());
    m_grid->setFocus(Qt::OtherFocusReason);
}

// Runs or repeats a text search in the entries table with the shared search form; with no records
// it does nothing.
void TFormApuntes::Buscar(bool repetir)
{
    if (!HayRegistros(Tabla().RecordCount()))
        return;
    TFormBuscarTexto *busqueda = FormBuscarTexto();
    busqueda->setProperty("contextoAyuda", kAyudaBusqueda);
    busqueda->Buscar(Tabla(), repetir);
    // Repeating is possible only while the search form holds text.
    Accion(QStringLiteral("AccRepBuscar"))->setEnabled(busqueda->HayTexto());
    m_grid->SeleccionarActual();
    m_grid->setFocus(Qt::OtherFocusReason);
}

void TFormApuntes::AccBuscarExecute()
{
    Buscar(false);
}

void TFormApuntes::AccRepBuscarExecute()
{
    Buscar(true);
}

// --- Tras el editor y los catálogos --------------------------------------------------

void TFormApuntes::Revisar_Catalogos()
{
    // Brings the class and group filters back after the editor changed those catalogues. A reorder
    // may change identifiers, so each filtered item is found again by name.
    TFormDatos *d = FormDatos();
    // True only when a reorder was needed and the user accepted it; errors are reported and give
    // false.
    auto reordenarSiHaceFalta = [&](tTabla &tabla, const QString &campo) {
        try {
            // Checked only when the reorder option is on and the identifiers in the given key
            // field are out of order.
            if (Opciones().ReordenarBasesDatos() && Indices_Desordenados(tabla, campo)) {
                // Solo si se reordenó cambian los identificadores.
                TFormReindexarBd ventana(window());
                // Accepted means identifiers changed, so any saved keys are no longer valid.
                return ventana.EjecutarReordenar() == QDialog::Accepted;
            }
        } catch (const std::exception &e) {
            ReportarError(e, QStringLiteral("Error al comprobar el orden de los identificadores."));
        }
        return false;
    };
    // Las listas se leen de nuevo antes de tomar los nombres: un nombre cambiado
    // desde el editor es el que se busca después de reordenar.
    if (ClasesModificadas || GruposModificados)
        CargarListas();
    // The flag is cleared before the work, so a failure below does not repeat it on the next run.
    if (ClasesModificadas) {
        ClasesModificadas = false;
        // The name is taken before any reorder, since it still matches after a reorder while the
        // key may not. For example, a class whose key moves from 5 to 3 is found again by its name
        // as 3.
        const bool habia = m_filtro.clase >= 0;
        const QString clase = habia ? m_luClase->currentText() : QString();
        m_grid->FijarActualizaciones(false);
        // After a reorder every filter is cleared, because each stored key may now point at
        // another row.
        if (reordenarSiHaceFalta(d->TblClases, QStringLiteral("IndClase")))
            AccQuitarFiltroTodosExecute();
        if (habia) {
            // An empty name or an inactive table gives no key, and the class filter is then
            // cleared.
            const QVariant ind = clase.isEmpty() || !d->TblClases.Activa()
                                     ? QVariant()
                                     : d->TblClases.Lookup({QStringLiteral("Clase")}, {clase}, QStringLiteral("IndClase"));
            // The lists are reloaded so the list holds the new key before FijarLista selects it.
            CargarListas();
            FijarLista(tParteFiltro::Clase, ind.isValid() ? ind.toLongLong() : -1);
            // Group list reloaded for a class that was found; otherwise the group list is
            // disabled.
            if (m_filtro.clase >= 0)
                CargarListaGrupos();
            else
                DesactivarGrupo();
        }
        Aplicar_Filtros();
        m_grid->FijarActualizaciones(true);
    }
    if (GruposModificados) {
        GruposModificados = false;
        // Same steps as for classes, but the reorder result is not used to clear the other
        // filters.
        const bool habia = m_filtro.grupo >= 0;
        const QString grupo = habia ? m_luGrupo->currentText() : QString();
        m_grid->FijarActualizaciones(false);
        // The result is ignored because the group is found again by name below in either case.
        reordenarSiHaceFalta(d->TblGrupos, QStringLiteral("IndGrupo"));
        if (habia) {
            QVariant ind;
            // A group name is unique only within its class, so the lookup matches both the class
            // key and the name.
            if (!grupo.isEmpty() && m_filtro.clase >= 0 && d->TblGrupos.Activa())
                ind = d->TblGrupos.Lookup({QStringLiteral("pClase"), QStringLiteral("Grupo")},
                                          {m_filtro.clase, grupo}, QStringLiteral("IndGrupo"));
            // Reload before selecting so the group list holds the key found.
            CargarListas();
            FijarLista(tParteFiltro::Grupo, ind.isValid() ? ind.toLongLong() : -1);
        }
        Aplicar_Filtros();
        m_grid->FijarActualizaciones(true);
    }
    // Tablas y listas al día en todo caso.
    for (tTabla *t : {&d->TblApuntes, &d->TblSaldos, &d->TblGrupos})
        if (t->Activa() && !t->EnEdicion())
            t->Refresh();
    // Lists reloaded after the table refresh so every filter list reflects the current catalogues.
    CargarListas();
}

// Used when the journal page comes into view: lists reloaded, filter applied and the last entry
// made current.
void TFormApuntes::MostrarPagina()
{
    CargarListas();
    Aplicar_Filtros();
    // Last runs again so that, even when the current entry still passes the filter, the journal
    // shows its newest entry.
    if (Tabla().Activa())
        Tabla().Last();
}

// Visible name of a catalogue's filtered item, or empty when that part is not filtering.
// ReencontrarFiltro takes such a name to find the item again.
QString TFormApuntes::NombreFiltro(tCatalogoDiario catalogo) const
{
    // Conta is the starting value if no case matches.
    tParteFiltro parte = tParteFiltro::Conta;
    switch (catalogo) {
    case tCatalogoDiario::Contas: parte = tParteFiltro::Conta; break;
    case tCatalogoDiario::Cuentas: parte = tParteFiltro::Cuenta; break;
    case tCatalogoDiario::Clases: parte = tParteFiltro::Clase; break;
    case tCatalogoDiario::Grupos: parte = tParteFiltro::Grupo; break;
    }
    // Only a set part returns its name; an empty result means no filter to find again.
    return Puesta(parte) ? Lista(parte)->currentText() : QString();
}

// Finds a filter item again by name after its catalogue changed and re-applies the filter. An
// empty name leaves that list as it is.
void TFormApuntes::ReencontrarFiltro(tCatalogoDiario catalogo, const QString &nombre)
{
    TFormDatos *d = FormDatos();
    CargarListas();
    // Gives -1 for an empty name, an inactive table, a name not found or a lookup error, which
    // clears that filter.
    auto buscar = [&](tTabla &t, const QString &campoNombre, const QString &campoClave) -> qint64 {
        if (nombre.isEmpty() || !t.Activa())
            return -1;
        try {
            const QVariant v = t.Lookup({campoNombre}, {nombre}, campoClave);
            return v.isValid() ? v.toLongLong() : -1;
        } catch (const std::exception &e) {
            ReportarError(e, QStringLiteral("Error al leer los datos del programa."));
            return -1;
        }
    };
    // Each catalogue maps to its filter part, table and fields.
    switch (catalogo) {
    case tCatalogoDiario::Contas:
        if (!nombre.isEmpty())
            FijarLista(tParteFiltro::Conta, buscar(d->TblContas, QStringLiteral("Conta"), QStringLiteral("IndConta")));
        break;
    case tCatalogoDiario::Cuentas:
        if (!nombre.isEmpty()) {
            FijarLista(tParteFiltro::Cuenta,
                       buscar(d->TblCuentas, QStringLiteral("Cuenta"), QStringLiteral("IndCuenta")));
            PresentarSaldosSegunCuenta();
        }
        break;
    // The class goes through LuClaseClick, which also reloads the group list and applies the
    // filter, so this case returns without the Aplicar_Filtros below.
    case tCatalogoDiario::Clases:
        if (!nombre.isEmpty())
            FijarLista(tParteFiltro::Clase, buscar(d->TblClases, QStringLiteral("Clase"), QStringLiteral("IndClase")));
        // La lista de grupos sigue a la clase (y la aplica).
        LuClaseClick();
        return;
    case tCatalogoDiario::Grupos:
        if (!nombre.isEmpty()) {
            qint64 grupo = -1;
            // A group is found only within the filtered class; with no class it stays -1.
            if (m_filtro.clase >= 0 && d->TblGrupos.Activa()) {
                const QVariant v = d->TblGrupos.Lookup({QStringLiteral("pClase"), QStringLiteral("Grupo")},
                                                       {m_filtro.clase, nombre}, QStringLiteral("IndGrupo"));
                grupo = v.isValid() ? v.toLongLong() : -1;
            }
            FijarLista(tParteFiltro::Grupo, grupo);
        }
        break;
    }
    // One application after any of the other three catalogues.
    Aplicar_Filtros();
}

void TFormApuntes::RehacerListasYQuitarFiltros()
{
    // Lists are reloaded before everything is cleared, so the cleared lists hold current items.
    CargarListas();
    AccQuitarFiltroTodosExecute();
}

void TFormApuntes::AplicarOpciones()
{
    // Called after the options change: titles and currency columns first, then the sums in the
    // current formats.
    ColumnasMoneda();
    Actualizar_Sumas();
}

} // namespace velquin
