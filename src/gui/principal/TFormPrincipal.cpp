/*
 * Main window of the program. The constructor first creates named QActions, then builds the menus,
 * toolbar, status bar and tray menu by looking those actions up by name, so each command has one
 * slot wherever it appears. A stacked widget switches between the cover page and the journal page;
 * the journal's TFormApuntes is created on the first visit, and its menu sits in the menu bar only
 * while that page is visible. A 10-second timer keeps the date and time current. A single-shot
 * intro timer, started by the startup code, runs the one-off checks and opens the journal.
 * Catalog, maintenance, restore and options commands run modal dialogs and then refresh or rebuild
 * the journal; closeEvent saves the state and emits Terminado.
 */
#include "gui/principal/TFormPrincipal.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStatusTipEvent>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/comun/Avisos.h"
#include "core/comun/Excepcion.h"
#include "core/comun/FormatosPrograma.h"
#include "core/opciones/Opciones.h"
#include "core/comun/Reloj.h"
#include "core/comun/TextosFijos.h"
#include "core/comun/UtilSistema.h"
#include "core/copias/CopiaSeguridad.h"
#include "core/datos/ModuloDatos.h"
#include "gui/ayuda/Ayuda.h"
#include "gui/comun/Iconos.h"
#include "gui/comun/TFormAvisos.h"
#include "gui/opciones/TFormOpciones.h"
#include "gui/comun/UtilVentanas.h"
#include "gui/mantenimiento/TFormEstructuraBd.h"
#include "core/mantenimiento/Mantenimiento.h"
#include "gui/mantenimiento/TFormReindexarBd.h"
#include "gui/copias/TFormCopiasSeg.h"
#include "gui/principal/VentanasPrograma.h"
#include "gui/calculadora/TFmCalculadora.h"
#include "gui/calculadora/TFormCalcPrograma.h"
#include "core/datos/ModuloDatos.h"
#include "core/datos/RutinasTablas.h"
#include "gui/catalogos/TFormClases.h"
#include "gui/catalogos/TFormContas.h"
#include "gui/catalogos/TFormCuentas.h"
#include "gui/catalogos/TFormGrupos.h"
#include "core/datos/ModuloDatos2.h"
#include "gui/agenda/TFormAgenda.h"
#include "gui/finanzas/TFormCalculosFinancieros.h"
#include "gui/apuntes/TFormApuntes.h"
#include "gui/apuntes/TFormBuscarTexto.h"
#include "gui/periodicos/TFormPeriodicosInt.h"
#include "gui/informes/TFormQRepPreview.h"
#include "gui/historial/AccionesDeshacer.h"
#include "gui/historial/TFormHistorial.h"
#include "gui/historial/TFormPapelera.h"
#include "gui/prevision/MenuPrevision.h"

namespace velquin {

namespace {

// Sunken styled frame used as a container in the status bar.
QFrame *PanelEstado(QWidget *padre, const char *nombre)
{
    auto *f = new QFrame(padre);
    f->setObjectName(QString::fromLatin1(nombre));
    f->setFrameShape(QFrame::StyledPanel);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}

// A positive width gives a fixed-width, centred label (date, time); zero gives a left-aligned
// label that the layout stretches (the hint).
QLabel *EtiquetaEstado(QWidget *padre, const char *nombre, int ancho)
{
    auto *l = new QLabel(padre);
    l->setObjectName(QString::fromLatin1(nombre));
    l->setFrameShape(QFrame::StyledPanel);
    l->setFrameShadow(QFrame::Sunken);
    l->setAlignment(ancho > 0 ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
    if (ancho > 0)
        l->setFixedWidth(ancho);
    return l;
}

} // namespace

TFormPrincipal::TFormPrincipal(QWidget *padre) : QMainWindow(padre)
{
    setObjectName(QStringLiteral("FormPrincipal"));
    setWindowTitle(TituloPrograma());
    setWindowIcon(IconoPrograma());
    setMinimumSize(506, 401);
    setProperty("contextoAyuda", 1020);

    // Actions come first, because menus, toolbar, status bar and tray fetch them by object name
    // through Accion; the menu and toolbar helpers skip any name not yet created.
    CrearAcciones();
    CrearAccionesMantenimiento();
    CrearAccionesCatalogos();
    CrearAccionesHistorial();
    CrearMenus();
    CrearBarraBotones();
    CrearCuerpo();
    CrearBandeja();

    // Clock for the date and time panels, firing every 10 seconds.
    m_timerHora = new QTimer(this);
    m_timerHora->setObjectName(QStringLiteral("TimerHora"));
    m_timerHora->setInterval(10000);
    connect(m_timerHora, &QTimer::timeout, this, &TFormPrincipal::TimerHoraTimer);
    // Intro tick: single-shot after 2 seconds and not started here; the startup code starts it
    // once the window is shown.
    m_timerIntro = new QTimer(this);
    m_timerIntro->setObjectName(QStringLiteral("TimerIntro"));
    m_timerIntro->setInterval(2000);
    m_timerIntro->setSingleShot(true);
    connect(m_timerIntro, &QTimer::timeout, this, &TFormPrincipal::TimerIntroTimer);

    // Geometry is set before the window is shown; the maximized choice is kept for
    // MostrarAlArrancar.
    AplicarGeometria();
    m_pnlHint->clear();
    // One immediate call so the date and time appear without waiting 10 seconds.
    TimerHoraTimer();
    m_timerHora->start();
    AplicarBarraBotones();
    ActualizarMonedasCalculadora();
    // Con am/pm la hora necesita más sitio.
    const QString formatoHora = FormatoHoraQt().toUpper();
    // A format that contains A or P after upper-casing (for example "h:mm AP") gets 75 pixels;
    // "HH:mm" gets 45.
    const int anchoHora = formatoHora.contains(QLatin1Char('A')) || formatoHora.contains(QLatin1Char('P')) ? 75 : 45;
    // Formatos con segundos: el panel crece lo justo para que quepan.
    m_pnlHora->setFixedWidth(qMax(anchoHora, m_pnlHora->fontMetrics().horizontalAdvance(
                                                 HoraATexto(QTime(23, 59, 59))) + 12));
    TFormAvisos::FijarColorPanel(QColor(208, 213, 217));
    // Tras cada vista previa de un informe vuelve el menú de apuntes.
    TFormQRepPreview::FijarAvisoAlCerrar([this] { MezclarMenuApuntes(); });
    // Starts on the cover page with Portada checked.
    AccProgramaExecute();
}

TFormPrincipal::~TFormPrincipal()
{
    TFormQRepPreview::FijarAvisoAlCerrar({});
}

// Creates an action owned by the window, so Accion can find it by name. Example: the pista
// "Portada|Presentar portada del programa" gives the tooltip "Portada" and the status tip
// "Presentar portada del programa"; without '|' both get the whole text. The icon names go to
// IconoTema as a list, and an empty list leaves the action without an icon.
QAction *TFormPrincipal::CrearAccion(const char *nombre, const QString &texto, const QString &pista,
                                     std::initializer_list<const char *> iconos)
{
    auto *a = new QAction(texto, this);
    a->setObjectName(QString::fromLatin1(nombre));
    // "corta|larga": la primera parte es la pista de los botones; la segunda, la de la barra de estado.
    const int barra = int(pista.indexOf(QLatin1Char('|')));
    a->setToolTip(barra >= 0 ? pista.left(barra) : pista);
    a->setStatusTip(barra >= 0 ? pista.mid(barra + 1) : pista);
    if (iconos.size() > 0)
        a->setIcon(IconoTema(iconos));
    return a;
}

// Searches only direct children, by object name, and returns null when no action has that name.
QAction *TFormPrincipal::Accion(const QString &nombre) const
{
    return findChild<QAction *>(nombre, Qt::FindDirectChildrenOnly);
}

void TFormPrincipal::CrearAcciones()
{
    auto *programa = CrearAccion("AccPrograma", QStringLiteral("&Portada"),
                                 QStringLiteral("Portada|Presentar portada del programa"), {"go-home", "user-home"});
    // Checkable, so the toolbar shows which page is visible.
    programa->setCheckable(true);
    connect(programa, &QAction::triggered, this, &TFormPrincipal::AccProgramaExecute);
    auto *apuntes = CrearAccion("AccApuntes", QStringLiteral("&Apuntes"),
                                QStringLiteral("Apuntes|Gestión de los apuntes contables"),
                                {"view-financial-list", "accessories-text-editor", "x-office-spreadsheet"});
    apuntes->setCheckable(true);
    connect(apuntes, &QAction::triggered, this, &TFormPrincipal::AccApuntesExecute);
    // Portada y apuntes: siempre uno de los dos pulsado.
    auto *paginas = new QActionGroup(this);
    paginas->setExclusive(true);
    paginas->addAction(programa);
    paginas->addAction(apuntes);

    auto *salir = CrearAccion("AccSalir", QStringLiteral("&Salir"), QStringLiteral("Salir|Salir del programa"),
                              {"application-exit", "system-log-out"});
    // The action closes the window instead of quitting, so Salir goes through closeEvent and its
    // confirmation.
    connect(salir, &QAction::triggered, this, &QWidget::close);

    // Help actions are created first and connected afterwards by looking them up by name.
    CrearAccion("AccAyudaContenido", QStringLiteral("&Contenidos"),
                QStringLiteral("Presentar los contenidos de la ayuda del programa"), {"help-contents"});
    CrearAccion("AccAyudaIndice", QStringLiteral("&Indice"), QStringLiteral("Presentar el índice de la ayuda del programa"),
                {"help-contextual", "help-contents"});
    CrearAccion("AccAyudaPreguntasFrecuentes", QStringLiteral("Preguntas más frecuentes"),
                QStringLiteral("Preguntas más frecuentes"), {"help-faq", "help-hint"});
    CrearAccion("AccAcercade", QStringLiteral("Acerca de"), QStringLiteral("Acerca del programa"), {"help-about"});
    connect(Accion(QStringLiteral("AccAyudaContenido")), &QAction::triggered, this,
            &TFormPrincipal::AccAyudaContenidoExecute);
    connect(Accion(QStringLiteral("AccAyudaIndice")), &QAction::triggered, this,
            &TFormPrincipal::AccAyudaIndiceExecute);
    connect(Accion(QStringLiteral("AccAyudaPreguntasFrecuentes")), &QAction::triggered, this,
            &TFormPrincipal::AccAyudaPreguntasFrecuentesExecute);
    connect(Accion(QStringLiteral("AccAcercade")), &QAction::triggered, this, &TFormPrincipal::AccAcercadeExecute);

    auto *calculadora = CrearAccion("AccUtilCalculadora", QStringLiteral("Calculadora del programa"),
                                    QStringLiteral("Abrir calculadora del programa"), {"accessories-calculator", "kcalc"});
    connect(calculadora, &QAction::triggered, this, &TFormPrincipal::AccUtilCalculadoraExecute);

    auto *bloc = CrearAccion("AccUtilBlocNotas", QStringLiteral("Bloc de notas"), QStringLiteral("Bloc de notas"),
                             {"accessories-text-editor", "text-editor"});
    // Each of these opens the desktop program associated with an extension: .txt, .eml or .html.
    connect(bloc, &QAction::triggered, this, [this] { EjecutarAsociado(QStringLiteral(".txt")); });
    auto *calc = CrearAccion("AccUtilCalcWin", QStringLiteral("Calculadora del escritorio"),
                             QStringLiteral("Calculadora del escritorio"), {"accessories-calculator", "kcalc"});
    connect(calc, &QAction::triggered, this, &TFormPrincipal::EjecutarCalculadoraEscritorio);
    auto *correo = CrearAccion("AccUtilEmail", QStringLiteral("Correo electrónico"),
                               QStringLiteral("Correo electrónico"), {"internet-mail", "mail-message-new"});
    connect(correo, &QAction::triggered, this, [this] { EjecutarAsociado(QStringLiteral(".eml")); });
    auto *navegador = CrearAccion("AccUtilNavegador", QStringLiteral("Navegador web"), QStringLiteral("Navegador web"),
                                  {"internet-web-browser", "web-browser"});
    connect(navegador, &QAction::triggered, this, [this] { EjecutarAsociado(QStringLiteral(".html")); });

    const QString pistaIconizar = QStringLiteral("Minimizar el programa como icono en la bandeja del sistema");
    // Two actions share the same slot: the textless one feeds the small status bar button, and the
    // other is the Utilidades menu entry.
    auto *iconizar = CrearAccion("AccUtilIconizar", QString(), pistaIconizar, {"go-down", "arrow-down"});
    auto *iconizar2 =
        CrearAccion("AccUtilIconizar2", QStringLiteral("Icono en la bandeja del sistema"), pistaIconizar, {"go-down"});
    connect(iconizar, &QAction::triggered, this, &TFormPrincipal::AccUtilIconizarExecute);
    connect(iconizar2, &QAction::triggered, this, &TFormPrincipal::AccUtilIconizarExecute);
    // Opciones del programa.
    auto *opciones = CrearAccion("AccOpciones", QStringLiteral("&Opciones"),
                                 QStringLiteral("Opciones|Configuración de las opciones del programa"),
                                 {"configure", "preferences-system"});
    connect(opciones, &QAction::triggered, this, &TFormPrincipal::AccOpcionesExecute);

    // Its slot is also called by the tray icon and, through the single-instance channel, by a
    // later launch of the program.
    auto *restaurar = CrearAccion("AccRestaurar", QStringLiteral("&Restaurar"),
                                  QStringLiteral("Restaurar|Restaurar la ventana del programa"), {"window-restore"});
    connect(restaurar, &QAction::triggered, this, &TFormPrincipal::AccRestaurarExecute);
}

void TFormPrincipal::CrearAccionesCatalogos()
{
    // The four catalog slots (contabilidades, cuentas, clases, grupos) open a modal dialog and
    // then call DespuesDeCatalogo; Financieros and Agenda only open their own dialogs.
    auto *contas = CrearAccion("AccContas", QStringLiteral("&Contab."),
                               QStringLiteral("Contabilidades de trabajo|Gestión de las contabilidades de trabajo"),
                               {"view-financial-list", "folder-documents"});
    connect(contas, &QAction::triggered, this, &TFormPrincipal::AccContasExecute);
    auto *cuentas = CrearAccion("AccCuentas", QStringLiteral("C&uentas"),
                                QStringLiteral("Cuentas|Gestión de las cuentas asociadas"), {"view-bank", "wallet-open"});
    connect(cuentas, &QAction::triggered, this, &TFormPrincipal::AccCuentasExecute);
    auto *clases = CrearAccion("AccClases", QStringLiteral("C&lases"),
                               QStringLiteral("Clases|Gestión de las clases de grupos"),
                               {"view-financial-categories", "tag"});
    connect(clases, &QAction::triggered, this, &TFormPrincipal::AccClasesExecute);
    auto *grupos = CrearAccion("AccGrupos", QStringLiteral("&Grupos"),
                               QStringLiteral("Grupos|Gestión de los grupos de ingresos y gastos"),
                               {"view-list-tree", "tag-folder"});
    connect(grupos, &QAction::triggered, this, &TFormPrincipal::AccGruposExecute);

    auto *financieros = CrearAccion("AccFinancieros", QStringLiteral("&Financ."),
                                    QStringLiteral("Cálculos financieros|Cálculos financieros"),
                                    {"office-chart-line", "accessories-calculator"});
    connect(financieros, &QAction::triggered, this, &TFormPrincipal::AccFinancierosExecute);

    auto *agenda = CrearAccion("AccAgenda", QStringLiteral("Ag&enda"),
                               QStringLiteral("Agenda|Agenda de direcciones y teléfonos"),
                               {"x-office-address-book", "office-address-book", "contact-new"});
    connect(agenda, &QAction::triggered, this, &TFormPrincipal::AccAgendaExecute);
}

// --- Historial de cambios: deshacer, rehacer, papelera e historia de un apunte ---

void TFormPrincipal::CrearAccionesHistorial()
{
    // AccHistorialApunte is created without icons and appears only in the Edición menu.
    CrearAccion("AccHistorial", QStringLiteral("&Historial de cambios"),
                QStringLiteral("Historial|Los cambios de los datos, por fechas, cuenta y tipo"), {"document-open-recent"});
    CrearAccion("AccHistorialApunte", QStringLiteral("Historial del &apunte actual"),
                QStringLiteral("Los cambios del apunte elegido en el diario: cuándo, qué campo, antes y después"));
    CrearAccion("AccPapelera", QStringLiteral("&Papelera"), QStringLiteral("Papelera|Lo borrado, para restaurarlo"),
                {"user-trash", "edit-delete"});
    connect(Accion(QStringLiteral("AccHistorial")), &QAction::triggered, this, &TFormPrincipal::AccHistorialExecute);
    connect(Accion(QStringLiteral("AccHistorialApunte")), &QAction::triggered, this,
            &TFormPrincipal::AccHistorialApunteExecute);
    connect(Accion(QStringLiteral("AccPapelera")), &QAction::triggered, this, &TFormPrincipal::AccPapeleraExecute);
}

void TFormPrincipal::AccHistorialExecute()
{
    TFormHistorial ventana(this);
    ventana.exec();
}

void TFormPrincipal::AccHistorialApunteExecute()
{
    // Needs the journal page to exist and its table to have a current row; otherwise the user is
    // told to pick one.
    if (!m_apuntes || m_apuntes->Tabla().EstaVacia()) {
        MostrarAviso(QStringLiteral("Historial del apunte"),
                     QStringLiteral("Elija un apunte en la página de apuntes."), AvisoInformacion);
        return;
    }
    tTabla &t = m_apuntes->Tabla();
    // The history is limited to the table BdApuntes and the current row id; the caption quotes the
    // trimmed concept and the date.
    TFormHistorial ventana(QStringLiteral("BdApuntes"), t.IdActual(),
                           QStringLiteral("apunte «%1» del %2")
                               .arg(t.Texto(QStringLiteral("Concepto")).trimmed(),
                                    FechaATexto(t.Valor(QStringLiteral("Fecha")).toDate())),
                           this);
    ventana.exec();
}

void TFormPrincipal::AccPapeleraExecute()
{
    {
        TFormPapelera ventana(this);
        ventana.exec();
    }
    if (m_apuntes)
        m_apuntes->Actualizar_Sumas();
}

void TFormPrincipal::AccAgendaExecute()
{
    // Without the second data module nothing opens.
    TFormDatos2 *d2 = FormDatos2();
    if (!d2)
        return;
    // Las tablas de la agenda solo están abiertas mientras se ve su ventana.
    try {
        d2->TblAgenda.Abrir();
        d2->TblGruposAgenda.Abrir();
    } catch (const std::exception &e) {
        // If either table fails to open, both are closed, so neither stays open without the
        // window.
        d2->TblAgenda.Cerrar();
        d2->TblGruposAgenda.Cerrar();
        ReportarError(e, QStringLiteral("Error al abrir las tablas de la agenda."));
        return;
    }
    {
        TFormAgenda ventana(this);
        ventana.exec();
    }
    // Closed again once the dialog has been destroyed.
    d2->TblAgenda.Cerrar();
    d2->TblGruposAgenda.Cerrar();
}

void TFormPrincipal::AccFinancierosExecute()
{
    TFormCalculosFinancieros ventana(this);
    ventana.exec();
}

TFormApuntes *TFormPrincipal::FormApuntes() const
{
    return m_apuntes;
}

QString TFormPrincipal::NombreFiltroDiario(tCatalogoDiario catalogo) const
{
    // Empty while the journal page has never been created.
    return m_apuntes ? m_apuntes->NombreFiltro(catalogo) : QString();
}

void TFormPrincipal::AccContasExecute()
{
    if (!FormDatos())
        return;
    // The filter name is read before the dialog, so the same filter can be found again after the
    // catalog changes.
    const QString filtro = NombreFiltroDiario(tCatalogoDiario::Contas);
    {
        TFormContas ventana(this);
        ventana.exec();
    }
    DespuesDeCatalogo(FormDatos()->TblContas, QStringLiteral("IndConta"), false, tCatalogoDiario::Contas, filtro);
}

void TFormPrincipal::AccCuentasExecute()
{
    if (!FormDatos())
        return;
    const QString filtro = NombreFiltroDiario(tCatalogoDiario::Cuentas);
    {
        TFormCuentas ventana(this);
        ventana.exec();
    }
    DespuesDeCatalogo(FormDatos()->TblCuentas, QStringLiteral("IndCuenta"), false, tCatalogoDiario::Cuentas, filtro);
}

void TFormPrincipal::AccClasesExecute()
{
    if (!FormDatos())
        return;
    const QString filtro = NombreFiltroDiario(tCatalogoDiario::Clases);
    {
        TFormClases ventana(this);
        ventana.exec();
    }
    DespuesDeCatalogo(FormDatos()->TblClases, QStringLiteral("IndClase"), true, tCatalogoDiario::Clases, filtro);
}

void TFormPrincipal::AccGruposExecute()
{
    if (!FormDatos())
        return;
    const QString filtro = NombreFiltroDiario(tCatalogoDiario::Grupos);
    // El filtro de grupos empieza en la clase del apunte actual del diario.
    qint64 clase = -1;
    if (m_apuntes && m_apuntes->Tabla().Activa() && m_apuntes->Tabla().RecordCount() > 0 &&
        !m_apuntes->Tabla().EsNulo(QStringLiteral("pClase")))
        clase = m_apuntes->Tabla().Entero(QStringLiteral("pClase"));
    {
        TFormGrupos ventana(clase, this);
        ventana.exec();
    }
    DespuesDeCatalogo(FormDatos()->TblGrupos, QStringLiteral("IndGrupo"), true, tCatalogoDiario::Grupos, filtro);
}

// Follow-up after a catalog dialog. For classes and groups, the group table's filter is removed
// first. Then, if the options ask for it and Indices_Desordenados finds identifiers out of name
// order, the reorder maintenance runs. The journal table (plus the group table for classes and
// groups) is refreshed, and finally the journal looks up its filter again by name.
void TFormPrincipal::DespuesDeCatalogo(tTabla &tabla, const QString &campo, bool clasesOGrupos,
                                       tCatalogoDiario catalogo, const QString &nombreFiltro)
{
    TFormDatos *d = FormDatos();
    if (clasesOGrupos) {
        d->TblGrupos.FijarFiltro(QString());
        d->TblGrupos.FijarFiltrado(false);
    }
    repaint();
    // Identificadores fuera del orden de los nombres: se reordena si las opciones lo piden.
    try {
        // A failed check is reported, and the refresh below still happens.
        if (Opciones().ReordenarBasesDatos() && Indices_Desordenados(tabla, campo))
            AccReordenarBdExecute();
    } catch (const std::exception &e) {
        ReportarError(e, QStringLiteral("Error al comprobar el orden de los identificadores."));
    }
    // The nullptr entry is skipped for contabilidades and cuentas; a table that is inactive or
    // being edited is not refreshed.
    for (tTabla *t : {&d->TblApuntes, clasesOGrupos ? &d->TblGrupos : nullptr})
        if (t && t->Activa() && !t->EnEdicion())
            t->Refresh();
    // El filtro del diario para este catálogo se busca de nuevo por su nombre.
    if (m_apuntes)
        m_apuntes->ReencontrarFiltro(catalogo, nombreFiltro);
}

void TFormPrincipal::CrearMenus()
{
    QMenuBar *barra = menuBar();
    barra->setObjectName(QStringLiteral("MenuPrincipal"));
    // Each menu shows its hint in the status bar through the title's status tip; tooltips inside
    // the menus are turned off.
    auto menu = [&](const char *nombre, const QString &titulo, const QString &pista) {
        QMenu *m = barra->addMenu(titulo);
        m->setObjectName(QString::fromLatin1(nombre));
        m->menuAction()->setStatusTip(pista);
        m->setToolTipsVisible(false);
        return m;
    };
    // Actions not found by name are skipped silently.
    auto anadir = [&](QMenu *m, const char *accion) {
        if (QAction *a = Accion(QString::fromLatin1(accion)))
            m->addAction(a);
    };

    QMenu *ficheros = menu("MenFicheros", QStringLiteral("&Ficheros"), QStringLiteral("Gestión de los datos del programa"));
    anadir(ficheros, "AccPrograma");
    ficheros->addSeparator();
    anadir(ficheros, "AccApuntes");
    // Presupuestos y previsión.
    AnadirMenuPresupuestos(this, ficheros);
    ficheros->addSeparator();
    // Catálogos; las contabilidades llevan en el menú su propio texto.
    if (QAction *contas = Accion(QStringLiteral("AccContas"))) {
        auto *opContas = ficheros->addAction(contas->icon(), QStringLiteral("Conta&bilidades"));
        opContas->setObjectName(QStringLiteral("opContas"));
        opContas->setStatusTip(contas->statusTip());
        connect(opContas, &QAction::triggered, contas, &QAction::trigger);
        for (const char *a : {"AccCuentas", "AccClases", "AccGrupos"})
            anadir(ficheros, a);
        ficheros->addSeparator();
    }
    // La opción de salir del menú tiene su propio texto.
    auto *opSalir = ficheros->addAction(Accion(QStringLiteral("AccSalir"))->icon(), QStringLiteral("&Salir del programa"));
    opSalir->setObjectName(QStringLiteral("opSalir"));
    opSalir->setStatusTip(Accion(QStringLiteral("AccSalir"))->statusTip());
    connect(opSalir, &QAction::triggered, Accion(QStringLiteral("AccSalir")), &QAction::trigger);

    QMenu *edicion = menu("MenEdicion", QStringLiteral("&Edición"), QStringLiteral("Deshacer y rehacer los cambios"));
    // tAccionesDeshacer puts its undo and redo entries into the Edición menu.
    m_deshacer = new tAccionesDeshacer(this, edicion);
    // El diario vuelve a contar y sumar lo que el deshacer o el rehacer cambió.
    connect(m_deshacer, &tAccionesDeshacer::Hecho, this, [this] {
        if (m_apuntes)
            m_apuntes->Actualizar_Sumas();
    });
    edicion->addSeparator();
    anadir(edicion, "AccHistorialApunte");
    anadir(edicion, "AccHistorial");

    QMenu *mantenimiento = menu("MenMantenimiento", QStringLiteral("&Mantenimiento"),
                                QStringLiteral("Herramientas de mantenimiento del programa"));
    // Backup and database maintenance actions, created in CrearAccionesMantenimiento.
    anadir(mantenimiento, "AccRealizarCopia");
    anadir(mantenimiento, "AccRecuperarCopia");
    mantenimiento->addSeparator();
    for (const char *a : {"AccReordenarBd", "AccCompactarBd", "AccRepararBd"})
        anadir(mantenimiento, a);

    QMenu *utilidades = menu("MenUtilidades", QStringLiteral("&Utilidades"), QStringLiteral("Utilidades"));
    anadir(utilidades, "AccOpciones");
    utilidades->addSeparator();
    anadir(utilidades, "AccUtilIconizar2");
    utilidades->addSeparator();
    anadir(utilidades, "AccUtilCalculadora");
    // Los cálculos financieros llevan en el menú su propio texto.
    if (QAction *financieros = Accion(QStringLiteral("AccFinancieros"))) {
        auto *opFinancieros = utilidades->addAction(financieros->icon(), QStringLiteral("&Cálculos Financieros"));
        opFinancieros->setObjectName(QStringLiteral("opFinancieros"));
        opFinancieros->setStatusTip(financieros->statusTip());
        connect(opFinancieros, &QAction::triggered, financieros, &QAction::trigger);
    }
    anadir(utilidades, "AccAgenda");
    anadir(utilidades, "AccPapelera");
    utilidades->addSeparator();
    for (const char *a : {"AccUtilBlocNotas", "AccUtilCalcWin", "AccUtilEmail", "AccUtilNavegador"})
        anadir(utilidades, a);

    QMenu *ayuda = menu("MenAyuda", QStringLiteral("A&yuda"), QStringLiteral("Ayuda del programa"));
    for (const char *a : {"AccAyudaContenido", "AccAyudaIndice", "AccAyudaPreguntasFrecuentes"})
        anadir(ayuda, a);
    ayuda->addSeparator();
    anadir(ayuda, "AccAcercade");
    // The About action keeps its tooltip but gets a different status tip from the one given at
    // creation.
    Accion(QStringLiteral("AccAcercade"))->setStatusTip(QStringLiteral("Información sobre el programa"));
}

void TFormPrincipal::CrearBarraBotones()
{
    // Fixed at the top: not movable, not floatable, and without the right-click menu that could
    // hide it. Its visibility follows the options through AplicarBarraBotones.
    m_toolBar = new QToolBar(QStringLiteral("Barra de botones principal"), this);
    m_toolBar->setObjectName(QStringLiteral("ToolBarPrincipal"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setIconSize(QSize(36, 36));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolBar->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(Qt::TopToolBarArea, m_toolBar);
    // Each button mirrors its action (icon, text, check state) through setDefaultAction, and a
    // missing action adds no button. An explicit texto replaces the action's text on the button
    // only.
    auto boton = [&](const char *nombre, const char *accion, const QString &texto = QString()) {
        QAction *a = Accion(QString::fromLatin1(accion));
        if (!a)
            return;
        auto *b = new QToolButton(m_toolBar);
        b->setObjectName(QString::fromLatin1(nombre));
        b->setDefaultAction(a);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        b->setFixedSize(63, 58);
        if (!texto.isEmpty())
            b->setText(texto);
        m_toolBar->addWidget(b);
    };
    boton("BtnPrograma", "AccPrograma");
    boton("BtnApuntes", "AccApuntes");
    m_toolBar->addSeparator();
    boton("BtnContas", "AccContas");
    boton("BtnCuentas", "AccCuentas");
    boton("BtnBasesDatos", "AccClases");
    boton("BtnGrupos", "AccGrupos");
    m_toolBar->addSeparator();
    boton("BtnFinancieros", "AccFinancieros");
    boton("BtnAgenda", "AccAgenda");
    m_toolBar->addSeparator();
    // The button reads "&Opcion." while the action and the menu keep "&Opciones".
    boton("BtnOpciones", "AccOpciones", QStringLiteral("&Opcion."));
    m_toolBar->addSeparator();
    boton("BtnSalir", "AccSalir");
    m_toolBar->addSeparator();
}

void TFormPrincipal::CrearCuerpo()
{
    // A stacked widget holds the two pages: the cover, and an empty placeholder that
    // AccApuntesExecute fills with the journal on first use.
    auto *central = new QWidget(this);
    auto *v = new QVBoxLayout(central);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    m_pcPrincipal = new QStackedWidget(central);
    m_pcPrincipal->setObjectName(QStringLiteral("pcPrincipal"));
    m_tsPrograma = new tPortada(m_pcPrincipal);
    m_tsPrograma->setObjectName(QStringLiteral("tsPrograma"));
    m_tsApuntes = new QWidget(m_pcPrincipal);
    m_tsApuntes->setObjectName(QStringLiteral("tsApuntes"));
    m_pcPrincipal->addWidget(m_tsPrograma);
    m_pcPrincipal->addWidget(m_tsApuntes);
    v->addWidget(m_pcPrincipal, 1);

    // Status bar built by hand, 24 pixels high: the stretching hint panel, the iconize button,
    // then the date (80) and the time (45, widened later in the constructor).
    auto *estado = PanelEstado(central, "PnlBarraEstado");
    estado->setFrameShape(QFrame::NoFrame);
    estado->setFixedHeight(24);
    auto *h = new QHBoxLayout(estado);
    h->setContentsMargins(1, 1, 1, 1);
    h->setSpacing(2);
    m_pnlHint = EtiquetaEstado(estado, "PnlHint", 0);
    h->addWidget(m_pnlHint, 1);
    auto *pnlIconizar = PanelEstado(estado, "PnlIconizar");
    auto *hi = new QHBoxLayout(pnlIconizar);
    hi->setContentsMargins(0, 0, 0, 0);
    m_btnIconizar = new QToolButton(pnlIconizar);
    m_btnIconizar->setObjectName(QStringLiteral("BtnIconizar"));
    m_btnIconizar->setDefaultAction(Accion(QStringLiteral("AccUtilIconizar")));
    m_btnIconizar->setAutoRaise(true);
    m_btnIconizar->setIconSize(QSize(14, 14));
    m_btnIconizar->setFixedSize(22, 20);
    hi->addWidget(m_btnIconizar);
    h->addWidget(pnlIconizar);
    m_pnlFecha = EtiquetaEstado(estado, "PnlFecha", 80);
    h->addWidget(m_pnlFecha);
    m_pnlHora = EtiquetaEstado(estado, "PnlHora", 45);
    h->addWidget(m_pnlHora);
    v->addWidget(estado);
    setCentralWidget(central);
}

void TFormPrincipal::CrearBandeja()
{
    // The popup menu is always built, but the tray icon exists only when the desktop offers a
    // tray, so m_bandeja can be null and each user of it checks first.
    m_popupBandeja = new QMenu(this);
    m_popupBandeja->setObjectName(QStringLiteral("PopupTrayIcon"));
    m_popupBandeja->addAction(Accion(QStringLiteral("AccAcercade")));
    m_popupBandeja->addSeparator();
    m_popupBandeja->addAction(Accion(QStringLiteral("AccRestaurar")));
    m_popupBandeja->addSeparator();
    m_popupBandeja->addAction(Accion(QStringLiteral("AccSalir")));
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return; // sin bandeja: se minimiza a la barra de tareas
    m_bandeja = new QSystemTrayIcon(IconoPrograma(), this);
    m_bandeja->setObjectName(QStringLiteral("CoolTrayIcon"));
    m_bandeja->setToolTip(TituloPrograma());
    m_bandeja->setContextMenu(m_popupBandeja);
    // A click or double click on the tray icon restores the window; the context menu covers the
    // other actions.
    connect(m_bandeja, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::DoubleClick)
            AccRestaurarExecute();
    });
}

// When windows are remembered, state 2 means start maximized, and the saved rectangle is applied
// only when its width and height are positive. Otherwise a screen wider than 800 pixels gets
// CalcularAjusteMonitor with 90, and a smaller one gets 760×540. Unless maximized, the result is
// then pulled inside the available area.
void TFormPrincipal::AplicarGeometria()
{
    const tOpciones &o = Opciones();
    QScreen *pantalla = screen() ? screen() : QGuiApplication::primaryScreen();
    // Without any screen, a 1024×768 area is assumed.
    const QRect monitor = pantalla ? pantalla->availableGeometry() : QRect(0, 0, 1024, 768);
    bool maximizar = false;
    if (o.RecordarVentanas()) {
        maximizar = o.EstadoVentanaPrincipal() == 2;
        if (o.AnchoVentanaPrincipal() > 0 && o.AltoVentanaPrincipal() > 0)
            setGeometry(o.IzquierdaVentanaPrincipal(), o.ArribaVentanaPrincipal(), o.AnchoVentanaPrincipal(),
                        o.AltoVentanaPrincipal());
    } else if (monitor.width() > 800) {
        setGeometry(CalcularAjusteMonitor(geometry(), monitor, 90));
    } else {
        resize(760, 540);
    }
    if (!maximizar)
        setGeometry(CalcularDentroDeMonitor(geometry(), monitor));
    // Kept as a property until MostrarAlArrancar shows the window.
    setProperty("arrancarMaximizada", maximizar);
}

void TFormPrincipal::MostrarAlArrancar()
{
    // Starting in the tray needs both the option and a tray icon; then only the icon is shown, and
    // the window stays hidden until restored.
    if (Opciones().ArrancarEnBandeja() && m_bandeja) {
        m_bandeja->show();
        return;
    }
    if (m_bandeja)
        m_bandeja->hide();
    if (property("arrancarMaximizada").toBool())
        showMaximized();
    else
        show();
}

void TFormPrincipal::AplicarBarraBotones()
{
    m_toolBar->setVisible(Opciones().MostrarBarraPrincipal());
}

void TFormPrincipal::GuardarGeometria()
{
    tOpciones &o = Opciones();
    // State 2 is maximized, 1 minimized, 0 normal.
    o.FijarEstadoVentanaPrincipal(isMaximized() ? 2 : (isMinimized() ? 1 : 0));
    // The rectangle is saved only in the normal state, so quitting while maximized or minimized
    // keeps the last normal geometry. Left and top are clamped at 0 before the quint16 cast, so a
    // left edge of -8 is stored as 0.
    if (!isMaximized() && !isMinimized()) {
        const QRect g = geometry();
        o.FijarAnchoVentanaPrincipal(quint16(g.width()));
        o.FijarAltoVentanaPrincipal(quint16(g.height()));
        o.FijarIzquierdaVentanaPrincipal(quint16(qMax(0, g.left())));
        o.FijarArribaVentanaPrincipal(quint16(qMax(0, g.top())));
    }
}

void TFormPrincipal::CrearAccionesMantenimiento()
{
    auto *copia = CrearAccion("AccRealizarCopia", QStringLiteral("&Realizar copia de seguridad"),
                              QStringLiteral("Realizar copia de seguridad"), {"document-save", "media-floppy"});
    connect(copia, &QAction::triggered, this, &TFormPrincipal::AccRealizarCopiaExecute);
    auto *recuperar = CrearAccion("AccRecuperarCopia", QStringLiteral("R&ecuperar copia de seguridad"),
                                  QStringLiteral("Recuperar copia de seguridad"), {"document-revert", "edit-undo"});
    connect(recuperar, &QAction::triggered, this, &TFormPrincipal::AccRecuperarCopiaExecute);
    // CopiaPendiente is emitted by the intro tick; this connection turns it into the backup
    // question.
    connect(this, &TFormPrincipal::CopiaPendiente, this, &TFormPrincipal::AvisoCopiaPendiente);
    auto *reordenar = CrearAccion("AccReordenarBd", QStringLiteral("Reordenar las bases de datos"),
                                  QStringLiteral("Reordenar las bases de datos"), {"view-sort-ascending", "sort-name"});
    connect(reordenar, &QAction::triggered, this, &TFormPrincipal::AccReordenarBdExecute);
    auto *compactar = CrearAccion("AccCompactarBd", QStringLiteral("Compactar las bases de datos"),
                                  QStringLiteral("Compactar las bases de datos"), {"package-x-generic", "archive-insert"});
    connect(compactar, &QAction::triggered, this, &TFormPrincipal::AccCompactarBdExecute);
    auto *reparar = CrearAccion("AccRepararBd", QStringLiteral("Reparar las bases de datos"),
                                QStringLiteral("Reparar  las bases de datos"), {"tools-check-spelling", "document-properties"});
    connect(reparar, &QAction::triggered, this, &TFormPrincipal::AccRepararBdExecute);
}

void TFormPrincipal::SeguimientoMantenimiento(bool hecho)
{
    // The window is repainted first, so it is redrawn once the maintenance dialog has closed.
    repaint();
    // Tras un mantenimiento hecho el diario rehace sus listas y se queda sin filtros
    // (los identificadores pueden haber cambiado); si se canceló, todo sigue igual.
    if (m_apuntes && hecho)
        m_apuntes->RehacerListasYQuitarFiltros();
}

void TFormPrincipal::AccRealizarCopiaExecute()
{
    // The backup dialog can ask for the cover page through PortadaPedida.
    TFormCopiasSeg ventana(TFormCopiasSeg::ModoCopia, this);
    connect(&ventana, &TFormCopiasSeg::PortadaPedida, this, &TFormPrincipal::AccProgramaExecute);
    ventana.exec();
}

void TFormPrincipal::AccRecuperarCopiaExecute()
{
    // An empty name leaves the file field for the user to fill in.
    RecuperarCopiaDe(QString());
}

void TFormPrincipal::RecuperarCopiaDe(const QString &archivo)
{
    bool recuperada = false;
    {
        // The dialog is scoped so it is gone before the data are closed and reopened; only an
        // accepted dialog counts as a restore.
        TFormCopiasSeg ventana(TFormCopiasSeg::ModoRecuperar, this);
        ventana.EditFichero()->setText(archivo);
        connect(&ventana, &TFormCopiasSeg::PortadaPedida, this, &TFormPrincipal::AccProgramaExecute);
        recuperada = ventana.exec() == QDialog::Accepted;
    }
    if (recuperada)
        DespuesDeRecuperar();
}

void TFormPrincipal::DespuesDeRecuperar()
{
    TFormDatos *d = FormDatos();
    if (!d)
        return;
    // The tables are closed first; every step below runs on closed data, and the tables reopen
    // only after the reorder.
    d->CerrarBaseDatos();
    // Estructura al día, la clave que rige ahora (no la de la copia), registros
    // especiales y catálogos en orden antes de volver a abrir las tablas.
    ActualizarEstructuraConVentana(d->CarpetaDatos(), false, true);
    try {
        // A failure to save the password, like a failure to open the tables below, is reported and
        // the sequence carries on.
        d->GuardarClaveAcceso();
    } catch (const std::exception &e) {
        ReportarError(e, QStringLiteral("Error al guardar la clave de acceso."));
    }
    d->ComprobarRegistrosEspeciales();
    if (HayCatalogosDesordenados())
        AccReordenarBdExecute();
    try {
        d->AbrirTablas();
    } catch (const std::exception &e) {
        ReportarError(e, QStringLiteral("Error al abrir las tablas del programa."));
    }
    // The configuration is read once the tables are open again; after that the title is reset and
    // the journal rebuilds its lists.
    d->LeerConfiguracion();
    setWindowTitle(TituloPrograma());
    SeguimientoMantenimiento(true); // los datos son otros: el diario se rehace
}

void TFormPrincipal::AvisoCopiaPendiente(int dias)
{
    // Example: 45 days since the last backup asks "Han pasado 45 días…", and answering yes opens
    // the backup dialog.
    if (PedirConfirmacion(QStringLiteral("Aviso copia de seguridad"),
                          QStringLiteral("Han pasado %1 días desde la última copia de seguridad.\r\r"
                                         "¿Desea hacer una copia de seguridad ahora?")
                              .arg(dias),
                          false, BotonesSiNo, AvisoConfirmacion))
        AccRealizarCopiaExecute();
}

void TFormPrincipal::AccReordenarBdExecute()
{
    // The result is taken inside a scope, so the dialog is destroyed before the journal is
    // rebuilt; only Accepted triggers the rebuild.
    int resultado = QDialog::Rejected;
    {
        TFormReindexarBd ventana(this);
        resultado = ventana.EjecutarReordenar();
    }
    SeguimientoMantenimiento(resultado == QDialog::Accepted);
}

void TFormPrincipal::AccCompactarBdExecute()
{
    // Same pattern as reordering.
    int resultado = QDialog::Rejected;
    {
        TFormReindexarBd ventana(this);
        resultado = ventana.EjecutarCompactar();
    }
    SeguimientoMantenimiento(resultado == QDialog::Accepted);
}

void TFormPrincipal::AccRepararBdExecute()
{
    // Same pattern as reordering.
    int resultado = QDialog::Rejected;
    {
        TFormReindexarBd ventana(this);
        resultado = ventana.EjecutarReparar();
    }
    SeguimientoMantenimiento(resultado == QDialog::Accepted);
}

void TFormPrincipal::ActualizarMonedasCalculadora()
{
    // The currency information is rebuilt first; its seven fields then become the currencies used
    // by calculators opened from now on.
    ReconstruirInfoCalculadora();
    const trInfoCalculadora &i = InfoCalculadora();
    FijarMonedasCalculadora({i.texto1, i.texto2, i.texto3, i.texto4, i.factor, i.decimales1, i.decimales2});
}

void TFormPrincipal::AccUtilCalculadoraExecute()
{
    // Only one program calculator is allowed: an open one is brought forward instead of a second
    // being opened.
    if (TFormCalcPrograma *abierta = TFormCalcPrograma::Instancia()) {
        abierta->raise();
        abierta->activateWindow();
        return;
    }
    tBloqueVentana bloque = Opciones().BloqueCalculadora();
    tGeometriaVentana geometria;
    // The saved geometry is used only when the options remember windows and the calculator block
    // has been saved.
    if (Opciones().RecordarVentanas() && bloque.Guardado()) {
        geometria.guardada = true;
        geometria.maximizada = bloque.Estado() == 2;
        geometria.rect = QRect(bloque.Izquierda(), bloque.Arriba(), bloque.Ancho(), bloque.Alto());
    }
    try {
        TFormCalcPrograma *calc = TFormCalcPrograma::Abrir(MonedasCalculadora(), geometria);
        // A null window is turned into an exception, so both kinds of failure show the same
        // message.
        if (!calc)
            throw ErrorVelquin(QStringLiteral("No se ha podido crear la ventana"));
        // On close, the calculator block is marked saved with state 2 if maximized, else 0. The
        // rectangle is written only when not maximized, with left and top clamped at 0.
        connect(calc, &TFormCalcPrograma::Cerrada, this, [](const tGeometriaVentana &g) {
            tBloqueVentana b = Opciones().BloqueCalculadora();
            b.FijarGuardado(true);
            b.FijarEstado(g.maximizada ? 2 : 0);
            if (!g.maximizada) {
                b.FijarIzquierda(quint16(qMax(0, g.rect.left())));
                b.FijarArriba(quint16(qMax(0, g.rect.top())));
                b.FijarAncho(quint16(g.rect.width()));
                b.FijarAlto(quint16(g.rect.height()));
            }
        });
    } catch (const std::exception &) {
        MostrarAviso(QStringLiteral("Calculadora"), QStringLiteral("No se ha podido abrir la calculadora"), AvisoError);
    }
}

void TFormPrincipal::AccProgramaExecute()
{
    // The journal menu leaves the menu bar while the cover page is shown.
    m_pcPrincipal->setCurrentWidget(m_tsPrograma);
    Accion(QStringLiteral("AccPrograma"))->setChecked(true);
    if (m_apuntes)
        menuBar()->removeAction(m_apuntes->MenApuntes()->menuAction());
}

void TFormPrincipal::AccApuntesExecute()
{
    if (!FormDatos())
        return;
    // The journal page is created on first use, inside the placeholder page.
    if (!m_apuntes) {
        try {
            m_apuntes = new TFormApuntes(m_tsApuntes);
            auto *v = new QVBoxLayout(m_tsApuntes);
            v->setContentsMargins(0, 0, 0, 0);
            v->addWidget(m_apuntes);
        } catch (const std::exception &) {
            // By this point the exclusive group has already checked Apuntes, so both checks are
            // set back to match the page actually visible.
            delete m_apuntes;
            MostrarAviso(QStringLiteral("Apuntes"), QStringLiteral("No se ha podido crear el form Apuntes."),
                         AvisoError);
            Accion(QStringLiteral("AccPrograma"))->setChecked(m_pcPrincipal->currentWidget() == m_tsPrograma);
            Accion(QStringLiteral("AccApuntes"))->setChecked(m_pcPrincipal->currentWidget() == m_tsApuntes);
            return;
        }
    }
    // MostrarPagina runs before the page switch; then the journal menu is placed in the bar.
    m_apuntes->MostrarPagina();
    m_pcPrincipal->setCurrentWidget(m_tsApuntes);
    Accion(QStringLiteral("AccApuntes"))->setChecked(true);
    MezclarMenuApuntes();
}

void TFormPrincipal::MezclarMenuApuntes()
{
    // Con la página de apuntes a la vista, su menú va entre Ficheros y Mantenimiento.
    if (!m_apuntes || !Accion(QStringLiteral("AccApuntes"))->isChecked())
        return;
    // Removing and inserting again keeps a single copy on repeated calls; if Mantenimiento is not
    // found, insertAction with null appends the menu at the end.
    QAction *menu = m_apuntes->MenApuntes()->menuAction();
    menuBar()->removeAction(menu);
    QMenu *mantenimiento = menuBar()->findChild<QMenu *>(QStringLiteral("MenMantenimiento"));
    menuBar()->insertAction(mantenimiento ? mantenimiento->menuAction() : nullptr, menu);
}

void TFormPrincipal::AccAcercadeExecute()
{
    TFormAcercade ventana(this);
    ventana.exec();
}

void TFormPrincipal::AccUtilIconizarExecute()
{
    // Without a tray, the window is minimized to the taskbar; with one, the window hides and the
    // icon appears.
    if (!m_bandeja) {
        showMinimized();
        return;
    }
    m_bandeja->show();
    hide();
}

void TFormPrincipal::AccRestaurarExecute()
{
    // The tray icon hides while the window is visible; a minimized window returns to normal size
    // before being raised and activated.
    if (m_bandeja)
        m_bandeja->hide();
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void TFormPrincipal::AccAyudaContenidoExecute()
{
    MostrarContenidoAyuda();
}

void TFormPrincipal::AccAyudaIndiceExecute()
{
    MostrarIndiceAyuda();
}

void TFormPrincipal::AccAyudaPreguntasFrecuentesExecute()
{
    MostrarAyuda(2070);
}

void TFormPrincipal::AccOpcionesExecute()
{
    bool aceptado = false;
    // Read before the dialog, which can change the data folder.
    const QString carpeta = FormDatos() ? FormDatos()->CarpetaDatos() : QString();
    {
        TFormOpciones ventana(this);
        aceptado = ventana.exec() == QDialog::Accepted;
    }
    // Otros datos (los de otra carpeta): las listas y los filtros del diario eran de los anteriores.
    if (m_apuntes && FormDatos() && FormDatos()->CarpetaDatos() != carpeta)
        m_apuntes->RehacerListasYQuitarFiltros();
    // Accepted options are applied to the toolbar, the currency factor, the calculator currencies
    // and the journal; a folder change, checked above, rebuilds the journal even when the dialog
    // was not accepted.
    if (aceptado) {
        repaint();
        AplicarBarraBotones();
        // Los importes en moneda alternativa dependen del factor de las opciones.
        if (TFormDatos *datos = FormDatos())
            datos->FijarFactorConversion(Opciones().FactorMonedaAlternativa());
        // Las calculadoras que se abran después convierten con la moneda nueva.
        ActualizarMonedasCalculadora();
        if (m_apuntes)
            m_apuntes->AplicarOpciones();
    }
    // The journal and account tables are refreshed in every case, accepted or not, whenever they
    // are active.
    if (TFormDatos *datos = FormDatos()) {
        try {
            for (tTabla *t : {&datos->TblApuntes, &datos->TblCuentas})
                if (t->Activa())
                    t->Refresh();
        } catch (const std::exception &e) {
            ReportarError(e, QStringLiteral("Error al leer los datos del programa."));
        }
    }
}

void TFormPrincipal::TimerHoraTimer()
{
    const QDateTime ahora = Ahora();
    m_pnlFecha->setText(FechaATexto(ahora.date()));
    m_pnlHora->setText(HoraATexto(ahora.time()));
}

void TFormPrincipal::FijarIntro(QWidget *intro)
{
    m_intro = intro;
}

void TFormPrincipal::TimerIntroTimer()
{
    // Stopping also covers a direct call. The intro is hidden, the window repainted, and the intro
    // deleted later.
    m_timerIntro->stop();
    if (m_intro) {
        m_intro->hide();
        repaint();
        m_intro->deleteLater();
        m_intro = nullptr;
    }
    tOpciones &o = Opciones();

    // Aviso de la moneda principal.
    if (!o.AvisoMonedaMostrado() || o.AvisoMonedaAlArrancar()) {
        // Shown the first time ever, or on every start when the user asked for that; accepting the
        // notice stores its new show-at-start choice.
        o.FijarAvisoMonedaMostrado(true);
        TFormAvisoMoneda aviso(MonedaSistema(), o.AvisoMonedaAlArrancar(), this);
        if (aviso.exec() == QDialog::Accepted)
            o.FijarAvisoMonedaAlArrancar(aviso.PresentarAlArrancar());
        repaint();
    }

    // Recordatorio de la copia de seguridad: se cuentan los días desde la última.
    if (o.RecordatorioCopia() && o.HayFechaUltimaCopia()) {
        // Example: a last backup 40 days ago with DiasRecordatorio at 30 emits CopiaPendiente(40);
        // 20 days emits nothing.
        const int dias = DiasEntre(o.FechaUltimaCopia(), Ahora());
        if (dias >= o.DiasRecordatorio())
            Q_EMIT CopiaPendiente(dias);
    } else if (!o.HayFechaUltimaCopia()) {
        // With no backup date recorded, today becomes the starting date whether or not the
        // reminder is on, so the days are counted from this run.
        o.FijarFechaUltimaCopia(QDateTime(Hoy(), QTime()));
        o.FijarHayFechaUltimaCopia(true);
    }

    // Apuntes y traspasos periódicos vencidos.
    if (FormDatos()) {
        try {
            // A failure is reported, and the remaining checks still run.
            ComprobarPeriodicosVencidos(this);
        } catch (const std::exception &e) {
            ReportarError(e, QStringLiteral("Error al buscar apuntes y traspasos periódicos pendientes."));
        }
    }

    // Cuentas que bajarán de cero o de su colchón en los próximos meses.
    AvisarPrevision(this, true);

    // El primer tic termina en la página de apuntes.
    AccApuntesExecute();
}

void TFormPrincipal::EjecutarAsociado(const QString &extension)
{
    // An extension without an associated program shows an error naming that extension.
    const QString programa = ProgramaAsociado(extension);
    if (programa.isEmpty()) {
        MostrarAviso(QStringLiteral("Ejecutar programa asociado"),
                     QStringLiteral("No se encuentra programa asociado a la extensión ") + extension, AvisoError);
        return;
    }
    EjecutarPrograma(programa);
}

void TFormPrincipal::EjecutarCalculadoraEscritorio()
{
    // Starts the first of these calculators found on the executable search path; if none is found,
    // an error is shown.
    for (const char *nombre : {"gnome-calculator", "kcalc", "galculator", "mate-calc", "xcalc"}) {
        const QString ruta = QStandardPaths::findExecutable(QString::fromLatin1(nombre));
        if (!ruta.isEmpty()) {
            EjecutarPrograma(ruta);
            return;
        }
    }
    MostrarAviso(QStringLiteral("Ejecutar programa asociado"),
                 QStringLiteral("No se encuentra ninguna calculadora del escritorio instalada."), AvisoError);
}

bool TFormPrincipal::event(QEvent *e)
{
    // Status tips from actions and menus go to the hint panel with a leading space, and an empty
    // tip clears it. The event is consumed, so the base class does not handle it.
    if (e->type() == QEvent::StatusTip) {
        const QString texto = static_cast<QStatusTipEvent *>(e)->tip();
        m_pnlHint->setText(texto.isEmpty() ? QString() : QLatin1Char(' ') + texto);
        return true;
    }
    return QMainWindow::event(e);
}

bool TFormPrincipal::ConfirmarCierre()
{
    return PedirConfirmacion(QStringLiteral("Salir del programa"),
                             QStringLiteral("¿Terminamos la ejecución del programa?"), true, BotonesSiNo,
                             AvisoConfirmacion);
}

void TFormPrincipal::closeEvent(QCloseEvent *e)
{
    // A close that arrives once shutdown has begun is accepted at once, without asking again.
    if (m_cerrando) {
        e->accept();
        return;
    }
    // Antes de salir, los catálogos desordenados se reordenan (con la ventana de mantenimiento).
    if (FormDatos() && HayCatalogosDesordenados())
        AccReordenarBdExecute();
    // The reorder happens before the question, so it runs even if the user then cancels; answering
    // No keeps the window open.
    if (!ConfirmarCierre()) {
        e->ignore();
        return;
    }
    m_cerrando = true;
    // The timers stop so that no intro tick or clock update runs during shutdown.
    m_timerIntro->stop();
    m_timerHora->stop();
    // El diario deja su contabilidad y su disposición en las opciones.
    if (m_apuntes) {
        // The journal's accounting filter and layout go into the options before the journal is
        // deleted; the options are written further down.
        Opciones().FijarContaFiltroApuntes(qint32(m_apuntes->ContaFiltro()));
        m_apuntes->GuardarDisposicion();
        delete m_apuntes;
    }
    TFormCalcPrograma::CerrarInstancia();
    LiberarFormBuscarTexto();
    GuardarGeometria();
    // TomarFechaCopiaDelFichero updates the options just before they are written.
    TomarFechaCopiaDelFichero(Opciones());
    try {
        // A failure to write the options is reported, but the window still closes.
        Opciones().Guardar();
    } catch (const std::exception &ex) {
        ReportarError(ex, QStringLiteral("Error al guardar las opciones."));
    }
    if (m_bandeja)
        m_bandeja->hide();
    // Ninguna otra ventana (la ayuda, por ejemplo) mantiene vivo el programa.
    const auto ventanas = QApplication::topLevelWidgets();
    // Every other visible top-level window is closed too; then Terminado, connected to a queued
    // quit, ends the program.
    for (QWidget *w : ventanas)
        if (w != this && w->isVisible())
            w->close();
    e->accept();
    Q_EMIT Terminado();
}

} // namespace velquin
