/*
 * Runs the periodic entries and transfers window on top of tFormPestanas, plus the detailed
 * calendar dialog for one operation. Mostrar opens the three tables, runs the window modally and
 * closes them. The constructor builds both tab definitions and a twin set of actions (names with
 * and without the "Traspaso" suffix), wires them to Editor, Relacion, Imprimir and Buscar, and
 * hands the two option blocks to Montar. ActualizarTeclas moves the shared shortcuts to the
 * actions of the visible tab. tFormCalendario filters the detail table to the current header row,
 * lists its dates next to the header's read-only data and toggles a row's processed mark.
 */
#include "gui/periodicos/TFormPeriodicos.h"

#include <memory>
#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/comun/Avisos.h"
#include "core/opciones/Opciones.h"
#include "core/bd/Tabla.h"
#include "core/datos/ModuloDatos.h"
#include "gui/comun/Iconos.h"
#include "gui/comun/RejillaDatos.h"
#include "gui/comun/UtilVentanas.h"
#include "gui/historial/AccionesDeshacer.h"
#include "gui/catalogos/ModoEdicion.h"
#include "gui/apuntes/TFormBuscarTexto.h"
#include "gui/periodicos/tFormEdPeriodico.h"
#include "gui/informes/ImprimirCatalogo.h"

namespace velquin {

namespace {

// Color del texto según el tipo de período (filas activas) o gris (inactivas).
QColor ColorFila(const tTabla &t, int fila, const QString &campo)
{
    // An inactive row is gray in every column, including fActivo. Only active rows get the red
    // fActivo column and the color of their period type.
    if (!t.ValorEnFila(fila, QStringLiteral("fActivo")).toBool())
        return QColor(Qt::gray);
    if (campo == QLatin1String("fActivo"))
        return QColor(Qt::red);
    switch (t.ValorEnFila(fila, QStringLiteral("pTipoPeriodico")).toLongLong()) {
    case PeriodoDias: return QColor(128, 0, 0);
    case PeriodoSemanas: return QColor(128, 0, 128);
    case PeriodoMeses: return QColor(0, 0, 128);
    case PeriodoAnos: return QColor(0, 128, 0);
    // A period type outside the four known ones gives a default-constructed QColor.
    default: return QColor();
    }
}

// The message is shared by Editor and Relacion when the table is empty.
const QString kSinSeleccion = QStringLiteral("No hay registro de datos seleccionado.");

} // namespace

void TFormPeriodicos::Mostrar(QWidget *padre, const tFiltroApuntes &filtroDiario)
{
    TFormDatos &d = *FormDatos();
    // Only tables that are not already active are opened.
    for (tTabla *t : {&d.TblTiposPeriodicos, &d.TblPeriodicos, &d.TblTraspasosPer})
        if (!t->Activa())
            t->Abrir();
    {
        // The inner scope destroys the window, after done has saved its layout, before the tables
        // are closed.
        TFormPeriodicos v(padre, filtroDiario);
        v.exec();
    }
    // All three tables are closed once the window returns, whether or not they were open before.
    for (tTabla *t : {&d.TblTiposPeriodicos, &d.TblPeriodicos, &d.TblTraspasosPer})
        t->Cerrar();
}

TFormPeriodicos::TFormPeriodicos(QWidget *padre, const tFiltroApuntes &filtroDiario)
    : tFormPestanas(QStringLiteral("FormPeriodicos"), 3600, padre), m_filtroDiario(filtroDiario)
{
    TFormDatos &d = *FormDatos();
    tDefPestana apuntes;
    apuntes.rotulo = QStringLiteral(" Apuntes periódicos");
    // The leading "|" is stripped by tPestanaPeriodicos before the text is used as tooltip and
    // status tip.
    apuntes.pista = QStringLiteral("|Datos de los apuntes periódicos (DOBLE CLICK o ENTER para editar)");
    apuntes.columnas = {{QStringLiteral("fActivo"), QString(), 50},
                        {QStringLiteral("Descripcion"), QString(), 200},
                        {QStringLiteral("sTipoPeriodico"), QString(), 90},
                        {QStringLiteral("FechaInicio"), QString(), 85},
                        {QStringLiteral("FechaFin"), QString(), 85},
                        {QStringLiteral("sFrecuencia"), QString(), 110}};
    apuntes.detalle = {{QStringLiteral("Tipo Op."), QStringLiteral("sTipoOperacion")},
                       {QStringLiteral("Clase"), QStringLiteral("sClase")},
                       {QStringLiteral("Grupo"), QStringLiteral("sGrupo")},
                       {QStringLiteral("Importe"), QStringLiteral("Importe")},
                       {QStringLiteral("Contab."), QStringLiteral("sConta")},
                       {QStringLiteral("Cuenta"), QStringLiteral("sCuenta")},
                       {QStringLiteral("Concepto"), QStringLiteral("Concepto")}};
    apuntes.minimoPanel = 85;
    // The transfers definition starts as a copy, so it keeps the same six columns and widths and
    // only overrides what follows.
    tDefPestana traspasos = apuntes;
    traspasos.sufijo = QStringLiteral("Traspasos");
    traspasos.rotulo = QStringLiteral(" Traspasos periódicos");
    traspasos.pista = QStringLiteral("|Datos de los traspasos periódicos (DOBLE CLICK o ENTER para editar)");
    // Column 2 is sTipoPeriodico; only the transfers tab retitles it as "Tipo".
    traspasos.columnas[2].titulo = QStringLiteral("Tipo");
    traspasos.detalle = {{QStringLiteral("Contab."), QStringLiteral("sConta")},
                         {QStringLiteral("Cuenta Env."), QStringLiteral("sCuentaEnv")},
                         {QStringLiteral("Cuenta Rec."), QStringLiteral("sCuentaRec")},
                         {QStringLiteral("Importe"), QStringLiteral("Importe")},
                         {QStringLiteral("Concepto"), QStringLiteral("Concepto")}};
    // The transfers panel has a higher minimum (132) than the entries panel (85).
    traspasos.minimoPanel = 132;

    CrearPestanas(d.TblPeriodicos, apuntes, QStringLiteral("&Apuntes periódicos"), d.TblTraspasosPer, traspasos,
                  QStringLiteral("&Traspasos Periódicos"));
    for (tPestanaPeriodicos *p : {PestanaApuntes(), PestanaTraspasos()}) {
        // The cast relies on each tab's data set being the tTabla given to CrearPestanas. The
        // lambda keeps a reference to that table.
        tTabla &t = static_cast<tTabla &>(p->Datos());
        p->Rejilla()->ColorTexto = [&t](int fila, const QString &campo) { return ColorFila(t, fila, campo); };
    }

    // Actions must exist before the menus below, because MenuPestana gets them by name through
    // Accion, and before ActualizarTeclas.
    CrearAccionesPestana(false);
    CrearAccionesPestana(true);
    auto *salir = CrearAccion("AccSalir", QStringLiteral("Salir"), QKeySequence(Qt::Key_Escape),
                              {"application-exit", "window-close"});
    // Escape, through this action, closes the window with reject.
    connect(salir, &QAction::triggered, this, &QDialog::reject);

    auto *menu = new QMenuBar(this);
    menu->setObjectName(QStringLiteral("MainMenu"));
    for (bool tr : {false, true}) {
        // The suffix picks the twin action, for example "AccAnadir" or "AccAnadirTraspaso";
        // nullptr entries become separators.
        const QString s = tr ? QStringLiteral("Traspaso") : QString();
        tPestanaPeriodicos *p = tr ? PestanaTraspasos() : PestanaApuntes();
        MenuPestana(menu, tr ? QStringLiteral("Tras&pasos") : QStringLiteral("Apu&ntes"), p,
                    {Accion(QStringLiteral("AccAnadir") + s), Accion(QStringLiteral("AccEliminar") + s),
                     Accion(QStringLiteral("AccEditar") + s), nullptr, Accion(QStringLiteral("AccRelacion") + s),
                     Accion(QStringLiteral("AccImprimir") + s), nullptr, Accion(QStringLiteral("AccBuscar") + s),
                     Accion(QStringLiteral("AccRepBuscar") + s), nullptr, salir});
        // A double-click on a grid opens the editor for that tab's current row.
        connect(p->Rejilla(), &QAbstractItemView::doubleClicked, this, [this, tr] { Editor(tr, ModoEdicion::Editar); });
    }
    QMenu *edicion = menu->addMenu(QStringLiteral("&Edición"));
    edicion->setObjectName(QStringLiteral("MenEdicion"));
    new tAccionesDeshacer(this, edicion);
    Montar(
        menu, [] { return Opciones().BloquePeriodicos(); }, [] { return Opciones().BloqueTraspasosPeriodicos(); });
    // The shortcuts follow the tab: they are reassigned on every tab change and once at start.
    connect(PageControl(), &QTabWidget::currentChanged, this, &TFormPeriodicos::ActualizarTeclas);
    ActualizarTeclas();
}

void TFormPeriodicos::CrearAccionesPestana(bool tr)
{
    const QString de = tr ? QStringLiteral("traspaso periódico") : QStringLiteral("apunte periódico");
    const char *s = tr ? "Traspaso" : "";
    // For transfers, nombre("AccBuscar") gives "AccBuscarTraspaso"; for entries the base name is
    // unchanged.
    auto nombre = [s](const char *base) { return QByteArray(QByteArray(base) + s); };
    QAction *a = CrearAccion(nombre("AccAnadir").constData(), QStringLiteral("Añadir ") + de,
                             QKeySequence(Qt::Key_Insert), {"list-add", "document-new"});
    connect(a, &QAction::triggered, this, [this, tr] { Editor(tr, ModoEdicion::Anadir); });
    a = CrearAccion(nombre("AccEliminar").constData(), QStringLiteral("Eliminar ") + de, QKeySequence(Qt::Key_Delete),
                    {"list-remove", "edit-delete"});
    connect(a, &QAction::triggered, this, [this, tr] { Editor(tr, ModoEdicion::Eliminar); });
    a = CrearAccion(nombre("AccEditar").constData(), QStringLiteral("Editar ") + de, QKeySequence(Qt::Key_Return),
                    {"document-edit", "document-properties"});
    // Both the main Return key and the keypad Enter open the editor.
    a->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    connect(a, &QAction::triggered, this, [this, tr] { Editor(tr, ModoEdicion::Editar); });
    a = CrearAccion(nombre("AccRelacion").constData(), QStringLiteral("Relación detallada del ") + de,
                    QKeySequence(Qt::CTRL | Qt::Key_D), {"view-calendar-list", "x-office-calendar"});
    connect(a, &QAction::triggered, this, [this, tr] { Relacion(tr); });
    a = CrearAccion(nombre("AccImprimir").constData(),
                    tr ? QStringLiteral("Imprimir informes de traspasos periódicos")
                       : QStringLiteral("Imprimir informes de apuntes periódicos"),
                    QKeySequence(Qt::CTRL | Qt::Key_P), {"document-print"});
    connect(a, &QAction::triggered, this, [this, tr] { Imprimir(tr); });
    a = CrearAccion(nombre("AccBuscar").constData(), QStringLiteral("Buscar ") + de, QKeySequence(Qt::CTRL | Qt::Key_F),
                    {"edit-find", "system-search"});
    connect(a, &QAction::triggered, this, [this, tr] { Buscar(tr, false); });
    a = CrearAccion(nombre("AccRepBuscar").constData(), QStringLiteral("Repetir búsqueda"),
                    QKeySequence(Qt::CTRL | Qt::Key_R), {"go-down-search", "edit-find-next", "go-down"});
    // Repeat search starts disabled; Buscar turns it on once the search form holds text.
    a->setEnabled(false);
    connect(a, &QAction::triggered, this, [this, tr] { Buscar(tr, true); });
}

tTabla &TFormPeriodicos::Tabla(bool traspasos) const
{
    return traspasos ? FormDatos()->TblTraspasosPer : FormDatos()->TblPeriodicos;
}

// Las teclas repetidas en las dos pestañas son de la que se ve.
void TFormPeriodicos::ActualizarTeclas()
{
    // Both tabs start with the same keys, so whichever action of a pair still has them gives them
    // to the visible one.
    const bool tr = PageControl()->currentIndex() == 1;
    for (const char *base : {"AccAnadir", "AccEliminar", "AccEditar", "AccRelacion", "AccImprimir", "AccBuscar",
                             "AccRepBuscar"}) {
        QAction *activa = Accion(QString::fromLatin1(base) + (tr ? QStringLiteral("Traspaso") : QString()));
        QAction *otra = Accion(QString::fromLatin1(base) + (tr ? QString() : QStringLiteral("Traspaso")));
        // Example: the first call on tab 0 moves Insert from AccAnadirTraspaso to AccAnadir.
        // Switching to tab 1 finds AccAnadirTraspaso empty and moves Insert back from AccAnadir.
        QList<QKeySequence> teclas = otra->shortcuts().isEmpty() ? activa->shortcuts() : otra->shortcuts();
        otra->setShortcuts({});
        activa->setShortcuts(teclas);
    }
    (tr ? PestanaTraspasos() : PestanaApuntes())->Rejilla()->setFocus(Qt::OtherFocusReason);
}

void TFormPeriodicos::PrimeraVez()
{
    // The first show refreshes both tabs, the same as after closing any child dialog.
    TrasVentana();
}

void TFormPeriodicos::TrasVentana()
{
    PestanaApuntes()->Actualizar();
    PestanaTraspasos()->Actualizar();
    update();
}

void TFormPeriodicos::Editor(bool tr, ModoEdicion modo)
{
    // Adding works on an empty table, while editing or deleting needs at least one record.
    if (modo != ModoEdicion::Anadir && Tabla(tr).RecordCount() == 0) {
        const QString de = tr ? QStringLiteral("traspaso periódico") : QStringLiteral("apunte periódico");
        MostrarAviso((modo == ModoEdicion::Editar ? QStringLiteral("Editar ") : QStringLiteral("Eliminar ")) + de,
                     kSinSeleccion, AvisoError);
        return;
    }
    {
        // The editor lives only in this scope, so it is destroyed before the tabs are refreshed.
        std::unique_ptr<tFormEdPeriodico> editor;
        if (tr)
            editor = std::make_unique<TFormEdTraspasosPer>(modo, this);
        else
            editor = std::make_unique<TFormEdPeriodicos>(modo, this);
        editor->FijarFiltroDiario(m_filtroDiario);
        editor->exec();
    }
    // Both tabs are refreshed because the editor may have changed the counts and the current row.
    TrasVentana();
    (tr ? PestanaTraspasos() : PestanaApuntes())->Rejilla()->setFocus(Qt::OtherFocusReason);
}

void TFormPeriodicos::Relacion(bool tr)
{
    tTabla &t = Tabla(tr);
    if (t.RecordCount() == 0) {
        MostrarAviso(tr ? QStringLiteral("Relación traspasos periódicos") : QStringLiteral("Relación apuntes periódicos"),
                     kSinSeleccion, AvisoError);
        return;
    }
    // The id is taken before the calendar opens so the same operation can be found again after the
    // refresh.
    const qint64 id = t.IdActual();
    {
        std::unique_ptr<tFormCalendario> v;
        if (tr)
            v = std::make_unique<TFormTraspasosPerDet>(this);
        else
            v = std::make_unique<TFormPeriodicosDet>(this);
        v->exec();
    }
    // Marks changed in the calendar can change the operation's activity, so it is recounted before
    // the table is reread and repositioned.
    tServicioPeriodicos(*FormDatos(), tr ? tClasePeriodica::Traspasos : tClasePeriodica::Apuntes).RecontarActividad(id);
    t.Refresh();
    t.IrAMarcador(id);
    TrasVentana();
}

void TFormPeriodicos::Imprimir(bool tr)
{
    ImprimirListadoCatalogo(tr ? tListadoCatalogo::TraspasosPer : tListadoCatalogo::Periodicos, Tabla(tr), this);
    // Focus comes back to this window after the print dialog.
    activateWindow();
}

void TFormPeriodicos::Buscar(bool tr, bool repetir)
{
    tTabla &t = Tabla(tr);
    // If HayRegistros rejects the count, no search form is shown.
    if (!HayRegistros(t.RecordCount()))
        return;
    TFormBuscarTexto *busqueda = FormBuscarTexto();
    // The search form is shared, so its help context is set again on every call.
    busqueda->setProperty("contextoAyuda", 3340);
    busqueda->Buscar(t, repetir);
    // Only the repeat action of the tab that searched is enabled or disabled.
    Accion(tr ? QStringLiteral("AccRepBuscarTraspaso") : QStringLiteral("AccRepBuscar"))
        ->setEnabled(busqueda->HayTexto());
    activateWindow();
}

// --- Calendario ------------------------------------------------------------

tFormCalendario::tFormCalendario(tClasePeriodica clase, QWidget *padre)
    : QDialog(padre), m_clase(clase),
      m_detalle(clase == tClasePeriodica::Traspasos ? FormDatos()->TblTraspasosPerDet : FormDatos()->TblPeriodicosDet)
{
    // The class argument picks the header table here, and the detail table in the initializer
    // list.
    const bool tr = clase == tClasePeriodica::Traspasos;
    TFormDatos &d = *FormDatos();
    tTabla &cabecera = tr ? d.TblTraspasosPer : d.TblPeriodicos;
    setObjectName(tr ? QStringLiteral("FormTraspasosPerDet") : QStringLiteral("FormPeriodicosDet"));
    setWindowTitle(tr ? QStringLiteral("Traspaso periódico detallado") : QStringLiteral("Apunte periódico detallado"));
    setProperty("contextoAyuda", tr ? 3640 : 3620);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(620, 480);

    // 1. El calendario de la operación actual.
    m_detalle.AplicarFiltro(QStringLiteral("pPeriodico = %1").arg(cabecera.IdActual()));
    if (!m_detalle.Activa())
        m_detalle.Abrir();

    // 2. Datos de la operación, de solo lectura.
    auto *datos = new QWidget(this);
    auto *f = new QFormLayout(datos);
    f->setContentsMargins(0, 0, 0, 0);
    f->setVerticalSpacing(3);
    auto campo = [&](const QString &etiqueta, const QString &texto) {
        auto *c = new QLineEdit(texto, datos);
        c->setReadOnly(true);
        c->setFocusPolicy(Qt::NoFocus);
        c->setCursorPosition(0);
        FijarColorFondo(c, Colores::SoloLectura);
        f->addRow(etiqueta, c);
    };
    // The count is read after the filter, so it is the number of dated rows of this operation.
    m_numApuntes = new QLabel(QString::number(m_detalle.RecordCount()), datos);
    m_numApuntes->setObjectName(QStringLiteral("LblNumApuntes"));
    QFont negrita = m_numApuntes->font();
    negrita.setBold(true);
    m_numApuntes->setFont(negrita);
    f->addRow(tr ? QStringLiteral("Nº de Traspasos") : QStringLiteral("Nº de Apuntes"), m_numApuntes);
    campo(QStringLiteral("Descripción"), cabecera.Texto(QStringLiteral("Descripcion")));
    campo(QStringLiteral("Fecha Inicio"), cabecera.TextoCampo(QStringLiteral("FechaInicio")));
    campo(QStringLiteral("Fecha Fin"), cabecera.TextoCampo(QStringLiteral("FechaFin")));
    campo(QStringLiteral("Frecuencia"), cabecera.TextoCampo(QStringLiteral("sFrecuencia")));
    QList<QPair<QString, QString>> resto;
    if (tr)
        resto = {{QStringLiteral("Contabilidad"), QStringLiteral("sConta")},
                 {QStringLiteral("Cuenta Env."), QStringLiteral("sCuentaEnv")},
                 {QStringLiteral("Cuenta Rec."), QStringLiteral("sCuentaRec")},
                 {QStringLiteral("Importe"), QStringLiteral("Importe")},
                 {QStringLiteral("Concepto"), QStringLiteral("Concepto")}};
    else
        resto = {{QStringLiteral("Tipo Op."), QStringLiteral("sTipoOperacion")},
                 {QStringLiteral("Clase"), QStringLiteral("sClase")},
                 {QStringLiteral("Grupo"), QStringLiteral("sGrupo")},
                 {QStringLiteral("Importe"), QStringLiteral("Importe")},
                 {QStringLiteral("Contabilidad"), QStringLiteral("sConta")},
                 {QStringLiteral("Cuenta"), QStringLiteral("sCuenta")},
                 {QStringLiteral("Concepto"), QStringLiteral("Concepto")}};
    for (const auto &[etiqueta, c] : std::as_const(resto))
        campo(etiqueta, cabecera.TextoCampo(c));
    auto *notas = new QPlainTextEdit(cabecera.Texto(QStringLiteral("mNotas")), datos);
    notas->setReadOnly(true);
    // The notes box grows to at most three lines of text plus 12 pixels.
    notas->setMaximumHeight(notas->fontMetrics().lineSpacing() * 3 + 12);
    FijarColorFondo(notas, Colores::SoloLectura);
    f->addRow(QStringLiteral("Notas"), notas);

    // 3. Las filas en orden de fecha.
    m_grid = new tRejillaDatos(m_detalle, {QStringLiteral("fAnotado"), QStringLiteral("Fecha")}, this);
    m_grid->setObjectName(QStringLiteral("DBGrid"));
    const QString pista = tr ? QStringLiteral("Relación detallada del traspaso periódico")
                             : QStringLiteral("Relación detallada del apunte periódico");
    m_grid->setToolTip(pista);
    m_grid->setStatusTip(pista);
    m_grid->setMinimumWidth(200);
    m_grid->ColorTexto = [this](int fila, const QString &campo) {
        // Only the fAnotado column is colored, green for rows marked as processed; every other
        // cell gets a default QColor.
        return campo == QLatin1String("fAnotado") && m_detalle.ValorEnFila(fila, QStringLiteral("fAnotado")).toBool()
                   ? QColor(0, 128, 0)
                   : QColor();
    };

    // 4. Marcar o desmarcar.
    m_marcar = new QAction(IconoTema({"checkbox", "dialog-ok-apply", "emblem-default"}),
                           QStringLiteral("Marcar/desmarcar como procesado"), this);
    m_marcar->setObjectName(QStringLiteral("AccMarcar"));
    // The action is added to the dialog so Ctrl+M works anywhere in the window, not only from the
    // toolbar or context menu.
    m_marcar->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    m_marcar->setToolTip(tr ? QStringLiteral("Marcar/Desmarcar traspaso como procesado")
                            : QStringLiteral("Marcar/Desmarcar apunte como procesado"));
    addAction(m_marcar);
    connect(m_marcar, &QAction::triggered, this, &tFormCalendario::AccMarcarExecute);
    auto *barra = new QToolBar(this);
    barra->setIconSize(QSize(22, 22));
    barra->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    barra->addAction(m_marcar);
    auto *pop = new QMenu(this);
    pop->addAction(m_marcar);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this, pop](const QPoint &p) { pop->exec(m_grid->viewport()->mapToGlobal(p)); });

    // 5. Aceptar (también Intro y Esc).
    auto *aceptar = new QPushButton(IconoTema({"dialog-ok"}), QStringLiteral("&Aceptar"), this);
    aceptar->setObjectName(QStringLiteral("BtnAceptar"));
    // As the default button, Aceptar also responds to Enter.
    aceptar->setDefault(true);
    connect(aceptar, &QPushButton::clicked, this, &QDialog::accept);

    auto *cuerpo = new QHBoxLayout;
    auto *izq = new QVBoxLayout;
    izq->addWidget(barra);
    izq->addWidget(m_grid, 1);
    // The grid column and the data column share the width in a 2 to 3 ratio.
    cuerpo->addLayout(izq, 2);
    cuerpo->addWidget(datos, 3);
    auto *v = new QVBoxLayout(this);
    v->addLayout(cuerpo, 1);
    auto *botones = new QHBoxLayout;
    botones->addStretch(1);
    botones->addWidget(aceptar);
    v->addLayout(botones);
    // The grid opens on the earliest row of the filtered table.
    m_detalle.First();
}

tFormCalendario::~tFormCalendario()
{
    // The detail table is closed and its filter and filtering flag are cleared, so the next user
    // sees the whole table.
    m_detalle.Cerrar();
    m_detalle.AplicarFiltro(QString());
    m_detalle.FijarFiltrado(false);
}

void tFormCalendario::AccMarcarExecute()
{
    // An empty calendar has no current row to mark.
    if (m_detalle.RecordCount() == 0)
        return;
    // The id is kept so the cursor can go back to the same row after Refresh rereads the table.
    const qint64 id = m_detalle.IdActual();
    tServicioPeriodicos(*FormDatos(), m_clase).InvertirMarca(id);
    m_detalle.Refresh();
    m_detalle.IrAMarcador(id);
}

} // namespace velquin
