/*
 * Base dialog shared by the charts: a title band, a toolbar with the currency combo and toggles,
 * four filter lists, the chart with its button panel, and a footer with the totals and the
 * Calcular and Salir buttons. The actions are built first, because the toolbar, the filter lists
 * and the footer look them up by object name. Subclasses add their period widgets and then call
 * TerminarBarra, supply Calcular, and may replace CargarGrupos. Every user change goes through
 * AccCalcularExecute, which runs Calcular and then Mostrar; m_cargando blocks it while
 * FijarFiltros sets keys. The first showEvent restores the saved options and calculates, and done
 * writes them back.
 */
#include "gui/graficos/tFormChart.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/comun/Excepcion.h"
#include "core/opciones/Opciones.h"
#include "core/comun/TextosFijos.h"
#include "core/datos/ModuloDatos.h"
#include "gui/comun/ComboBusqueda.h"
#include "gui/comun/Iconos.h"
#include "gui/comun/PanelesFiltro.h"
#include "gui/comun/UtilVentanas.h"
#include "gui/comun/tComboUpDn.h"
#include "gui/graficos/TFormBotoneraChart.h"
#include "gui/graficos/tGrafico.h"

namespace velquin {

namespace {

// Panel de un total: el de importes, en negrita y algo más estrecho.
QLabel *PanelTotal(QWidget *padre, const char *nombre, const QString &pista)
{
    // Takes the amount label from PanelImporte and makes it bold, with a minimum width of 110.
    QLabel *l = PanelImporte(padre, nombre, pista);
    l->setMinimumWidth(110);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace

// bloque is a getter that is called again each time the option block is needed, both when
// restoring and when saving.
tFormChart::tFormChart(tBloqueGrafico (*bloque)(), const QString &banda, const QString &pista, int puntosPorPagina,
                       QWidget *padre)
    : QDialog(padre), m_bloque(bloque)
{
    setWindowTitle(TituloPrograma());
    setProperty("contextoAyuda", kAyuda);
    // Adds the maximize and minimize buttons to the dialog's title bar.
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    setSizeGripEnabled(true);
    resize(900, 620);

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(4, 4, 4, 4);
    v->setSpacing(4);

    v->addWidget(CrearBanda(banda));
    // Must run before CrearBarra, CrearFiltros and CrearPie, which fetch actions by name; Accion
    // returns null for an action that does not exist yet.
    CrearAcciones();
    CrearBarra();
    v->addWidget(m_barra);
    v->addWidget(CrearFiltros());
    // Stretch 1 gives the chart all the spare height.
    v->addWidget(CrearGrafico(pista, puntosPorPagina), 1);
    v->addWidget(CrearPie());
    // Needs m_grafico, the filter lists and m_botonera, which the steps above create.
    Preparar();
}

// Banda con el título.
QLabel *tFormChart::CrearBanda(const QString &banda)
{
    auto *lblBanda = new QLabel(banda, this);
    lblBanda->setObjectName(QStringLiteral("LblBanda"));
    lblBanda->setFrameShape(QFrame::StyledPanel);
    lblBanda->setAutoFillBackground(true);
    QPalette pb = lblBanda->palette();
    pb.setColor(QPalette::Window, QColor(0, 0, 128));
    pb.setColor(QPalette::WindowText, Qt::white);
    lblBanda->setPalette(pb);
    QFont fb = lblBanda->font();
    fb.setBold(true);
    // Enlarges the band text by 15%, so 10 points becomes 11.5.
    fb.setPointSizeF(fb.pointSizeF() * 1.15);
    lblBanda->setFont(fb);
    lblBanda->setContentsMargins(4, 3, 4, 3);
    return lblBanda;

}

void tFormChart::CrearAcciones()
{
    connect(NuevaAccion("AccCalcular", QStringLiteral("&Calcular"), {"view-refresh", "system-run"}), &QAction::triggered,
            this, &tFormChart::AccCalcularExecute);
    // Both Return and Enter start a calculation; the WindowShortcut context set in NuevaAccion
    // makes them work from anywhere in the dialog.
    Accion(QStringLiteral("AccCalcular"))->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    connect(NuevaAccion("AccSalir", QStringLiteral("&Salir"), {"application-exit", "window-close"}), &QAction::triggered,
            this, &QDialog::reject);
    // Escape rejects the dialog, which goes through done and saves the options.
    Accion(QStringLiteral("AccSalir"))->setShortcut(QKeySequence(Qt::Key_Escape));
    auto *traspasos = NuevaAccion("AccFiltrarTraspasos", QStringLiteral("Ocultar los traspasos"),
                                  {"layer-visible-off", "view-hidden"}, true);
    // Toggling traspasos recalculates; Filtro reads the checked state back from the action.
    connect(traspasos, &QAction::triggered, this, &tFormChart::AccCalcularExecute);
    auto *ingresos = NuevaAccion("AccIngresos", QStringLiteral("Mostrar ingresos"), {"go-up", "list-add"}, true);
    auto *gastos = NuevaAccion("AccGastos", QStringLiteral("Mostrar gastos"), {"go-down", "list-remove"}, true);
    ingresos->setChecked(true);
    gastos->setChecked(true);
    // Index 0 is the ingresos series and index 1 the gastos series, as set in Preparar; these
    // toggles only hide or show a series and do not recalculate.
    connect(ingresos, &QAction::triggered, this, [this](bool v) { m_grafico->FijarSerieVisible(0, v); });
    connect(gastos, &QAction::triggered, this, [this](bool v) { m_grafico->FijarSerieVisible(1, v); });
    struct Quitar {
        const char *nombre, *texto;
    };
    for (const Quitar &q : {Quitar{"AccQuitarFiltroConta", "Quitar filtro por contabilidad"},
                            Quitar{"AccQuitarFiltroCuenta", "Quitar filtro por cuenta"},
                            Quitar{"AccQuitarFiltroClase", "Quitar filtro por clase"},
                            Quitar{"AccQuitarFiltroGrupo", "Quitar filtro por grupo"}})
        NuevaAccion(q.nombre, QString::fromLatin1(q.texto), {"edit-clear", "edit-delete"})->setEnabled(false);

}

// Barra: moneda, periodo (lo pone cada ventana), traspasos, ingresos y gastos.
void tFormChart::CrearBarra()
{
    m_barra = new QToolBar(this);
    m_barra->setObjectName(QStringLiteral("ToolBarChart1"));
    m_barra->setIconSize(QSize(20, 20));
    auto *lblMoneda = new QLabel(QStringLiteral(" Moneda "), m_barra);
    m_barra->addWidget(lblMoneda);
    m_cbMoneda = new QComboBox(m_barra);
    m_cbMoneda->setObjectName(QStringLiteral("CbMoneda"));
    m_cbMoneda->setToolTip(QStringLiteral("Moneda"));
    m_cbMoneda->addItem(FormatoMonedaSistema().simbolo);
    // The alternative currency is offered as a second entry only when the options enable it;
    // MonedaAlternativa checks for index 1.
    if (Opciones().PresentarMonedaAlternativa())
        m_cbMoneda->addItem(Opciones().SimboloMonedaAlternativa());
    m_cbMoneda->setCurrentIndex(0);
    m_cbMoneda->setMinimumWidth(70);
    lblMoneda->setBuddy(m_cbMoneda);
    m_barra->addWidget(m_cbMoneda);
    connect(m_cbMoneda, &QComboBox::activated, this, &tFormChart::AccCalcularExecute);
    // Subclasses append their period widgets after this separator.
    m_barra->addSeparator();

}

// Listas de los filtros con sus botones de quitar.
QFrame *tFormChart::CrearFiltros()
{
    auto *filtros = new QFrame(this);
    filtros->setObjectName(QStringLiteral("PnlFiltros"));
    filtros->setFrameShape(QFrame::StyledPanel);
    auto *fv = new QVBoxLayout(filtros);
    fv->setContentsMargins(4, 3, 4, 3);
    fv->setSpacing(3);
    auto *f1 = new QHBoxLayout;
    auto *f2 = new QHBoxLayout;
    fv->addLayout(f1);
    fv->addLayout(f2);
    auto lista = [&](QHBoxLayout *h, const char *nombre, const QString &etiqueta, const QString &pista,
                     const char *accionQuitar) {
        // Each row gets its label, its combo and a remove button bound to the given action, at a
        // width of 110.
        return ListaFiltro(filtros, h, nombre, etiqueta, pista, 110, Accion(QString::fromLatin1(accionQuitar)));
    };
    m_luConta = lista(f1, "LuConta", QStringLiteral("Contab."), QStringLiteral("Filtro por contabilidad"),
                      "AccQuitarFiltroConta");
    f1->addSpacing(12);
    m_luClase = lista(f1, "LuClase", QStringLiteral("Clase"), QStringLiteral("Filtro por clase"),
                      "AccQuitarFiltroClase");
    m_luCuenta = lista(f2, "LuCuenta", QStringLiteral("Cuenta"), QStringLiteral("Filtro por cuenta"),
                       "AccQuitarFiltroCuenta");
    f2->addSpacing(12);
    m_luGrupo = lista(f2, "LuGrupo", QStringLiteral("Grupo"), QStringLiteral("Filtro por grupo"),
                      "AccQuitarFiltroGrupo");
    // Gives all the labels the widest label's size hint, so the combos in both rows line up.
    int ancho = 0;
    for (QLabel *l : filtros->findChildren<QLabel *>())
        ancho = qMax(ancho, l->sizeHint().width());
    for (QLabel *l : filtros->findChildren<QLabel *>())
        l->setMinimumWidth(ancho);
    connect(m_luConta, &QComboBox::activated, this, [this] { ElegirFiltro(m_luConta, "AccQuitarFiltroConta"); });
    connect(m_luCuenta, &QComboBox::activated, this, [this] { ElegirFiltro(m_luCuenta, "AccQuitarFiltroCuenta"); });
    // A class choice also reloads the group list, so it has its own handler.
    connect(m_luClase, &QComboBox::activated, this, &tFormChart::ElegirClase);
    connect(m_luGrupo, &QComboBox::activated, this, [this] { ElegirFiltro(m_luGrupo, "AccQuitarFiltroGrupo"); });
    connect(Accion(QStringLiteral("AccQuitarFiltroConta")), &QAction::triggered, this,
            [this] { QuitarFiltro(m_luConta, "AccQuitarFiltroConta"); });
    connect(Accion(QStringLiteral("AccQuitarFiltroCuenta")), &QAction::triggered, this,
            [this] { QuitarFiltro(m_luCuenta, "AccQuitarFiltroCuenta"); });
    connect(Accion(QStringLiteral("AccQuitarFiltroClase")), &QAction::triggered, this,
            [this] { QuitarFiltro(m_luClase, "AccQuitarFiltroClase"); });
    connect(Accion(QStringLiteral("AccQuitarFiltroGrupo")), &QAction::triggered, this,
            [this] { QuitarFiltro(m_luGrupo, "AccQuitarFiltroGrupo"); });

    return filtros;
}

// Gráfico con su botonera.
QFrame *tFormChart::CrearGrafico(const QString &pista, int puntosPorPagina)
{
    auto *pnlGrafico = new QFrame(this);
    pnlGrafico->setObjectName(QStringLiteral("PnlGrafico"));
    pnlGrafico->setFrameShape(QFrame::StyledPanel);
    auto *gh = new QHBoxLayout(pnlGrafico);
    gh->setContentsMargins(2, 2, 2, 2);
    gh->setSpacing(2);
    m_grafico = new tGrafico(pnlGrafico);
    m_grafico->setObjectName(QStringLiteral("Chart"));
    m_grafico->setToolTip(pista);
    // Points per page come from the subclass: 12 for the monthly chart and 9 for the totals chart.
    m_grafico->FijarPuntosPorPagina(puntosPorPagina);
    gh->addWidget(m_grafico, 1);
    auto *pnlBotonera = new QWidget(pnlGrafico);
    pnlBotonera->setObjectName(QStringLiteral("PnlBotonera"));
    auto *bh = new QHBoxLayout(pnlBotonera);
    bh->setContentsMargins(0, 0, 0, 0);
    // The button panel gets the chart and the program title, which it uses when printing.
    m_botonera = new TFormBotoneraChart(m_grafico, TituloPrograma(), pnlBotonera);
    bh->addWidget(m_botonera);
    gh->addWidget(pnlBotonera);
    return pnlGrafico;

}

// Totales y botones.
QFrame *tFormChart::CrearPie()
{
    auto *pie = new QFrame(this);
    pie->setObjectName(QStringLiteral("PnlTotales"));
    pie->setFrameShape(QFrame::StyledPanel);
    auto *ph = new QHBoxLayout(pie);
    ph->setContentsMargins(6, 4, 6, 4);
    m_pnlIngresos = PanelTotal(pie, "PnlIngresos", QStringLiteral("Ingresos"));
    m_pnlGastos = PanelTotal(pie, "PnlGastos", QStringLiteral("Gastos"));
    m_pnlDiferencia = PanelTotal(pie, "PnlDiferencia", QStringLiteral("Diferencia"));
    const char *rotulos[] = {"Ingresos", "Gastos", "Diferencia"};
    QLabel *paneles[] = {m_pnlIngresos, m_pnlGastos, m_pnlDiferencia};
    for (int i = 0; i < 3; ++i) {
        auto *l = new QLabel(QString::fromLatin1(rotulos[i]), pie);
        l->setBuddy(paneles[i]);
        ph->addWidget(l);
        ph->addWidget(paneles[i]);
        ph->addSpacing(8);
    }
    ph->addStretch(1);
    auto boton = [&](const char *nombre, const char *accion) {
        auto *b = new QPushButton(pie);
        b->setObjectName(QString::fromLatin1(nombre));
        QAction *a = Accion(QString::fromLatin1(accion));
        b->setText(a->text());
        b->setIcon(a->icon());
        // With autoDefault off, a focused footer button does not take Return, which stays with the
        // AccCalcular shortcut.
        b->setAutoDefault(false);
        // The button triggers the action, so it runs the same slot as the shortcut.
        connect(b, &QPushButton::clicked, a, &QAction::trigger);
        ph->addWidget(b);
        return b;
    };
    boton("BtnCalcular", "AccCalcular");
    boton("BtnSalir", "AccSalir");
    return pie;

}

// Series, formato y listas de los catálogos.
void tFormChart::Preparar()
{
    // Ingresos is blue at index 0 and Gastos is red at index 1; Mostrar and the ingresos and
    // gastos toggles depend on this order.
    QList<tSerieGrafico> series{{QStringLiteral("Ingresos"), QColor(0, 0, 255), true, {}, {}},
                                {QStringLiteral("Gastos"), QColor(255, 0, 0), true, {}, {}}};
    m_grafico->FijarSeries(series);
    m_grafico->FijarFormatoValores(FormatoImporte(false, false));

    // Listas de los catálogos.
    try {
        m_luConta->CargarElementos(Elementos(QStringLiteral("SELECT Conta, IndConta FROM BdContas ORDER BY Conta, IdRegistro")));
        m_luCuenta->CargarElementos(
            Elementos(QStringLiteral("SELECT Cuenta, IndCuenta FROM BdCuentas ORDER BY Cuenta, IdRegistro")));
        m_luClase->CargarElementos(Elementos(QStringLiteral("SELECT Clase, IndClase FROM BdClases ORDER BY Clase, IdRegistro")));
    } catch (const std::exception &e) {
        ReportarError(e, QStringLiteral("Error al leer las listas de los filtros."));
    }
    // The group list stays disabled until a class is chosen.
    m_luGrupo->setEnabled(false);
    ColorLista(m_luGrupo, kColorListaDesactivada);
    // Por meses no hay categorías que dejar fuera.
    m_botonera->Accion(QStringLiteral("opSoloConMovimientos"))->setVisible(false);
}

void tFormChart::AtenderSoloConMovimientos()
{
    m_botonera->Accion(QStringLiteral("opSoloConMovimientos"))->setVisible(true);
    // Cambiado fires for any change in the chart's aspect. It recalculates only after the first
    // show, and only when soloConMovimientos differs from the value used in the last calculation.
    connect(m_grafico, &tGrafico::Cambiado, this, [this] {
        if (m_mostrada && m_grafico->Aspecto().soloConMovimientos != m_soloConMovimientos)
            AccCalcularExecute();
    });
}

QAction *tFormChart::NuevaAccion(const char *nombre, const QString &texto, std::initializer_list<const char *> iconos,
                                 bool marcable)
{
    auto *a = new QAction(texto, this);
    a->setObjectName(QString::fromLatin1(nombre));
    QString pista = texto;
    // The mnemonic marker is removed for the tooltip, so "&Calcular" becomes "Calcular".
    pista.remove(QLatin1Char('&'));
    a->setToolTip(pista);
    a->setIcon(IconoTema(iconos));
    a->setCheckable(marcable);
    a->setShortcutContext(Qt::WindowShortcut);
    // Adding the action to the dialog keeps its shortcut active even when no visible button
    // carries it.
    addAction(a);
    return a;
}

QAction *tFormChart::Accion(const QString &nombre) const
{
    // Searches direct children only, so actions owned by the button panel are not found here; an
    // unknown name gives null.
    return findChild<QAction *>(nombre, Qt::FindDirectChildrenOnly);
}

void tFormChart::TerminarBarra()
{
    m_barra->addSeparator();
    auto interruptor = [&](const char *nombre, const char *accion) {
        auto *b = new QToolButton(m_barra);
        b->setObjectName(QString::fromLatin1(nombre));
        b->setDefaultAction(Accion(QString::fromLatin1(accion)));
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        m_barra->addWidget(b);
    };
    interruptor("BtnFiltroTraspasos", "AccFiltrarTraspasos");
    m_barra->addSeparator();
    interruptor("BtnIngresos", "AccIngresos");
    interruptor("BtnGastos", "AccGastos");
}

QList<QPair<QString, qint64>> tFormChart::Elementos(const QString &sql) const
{
    QList<QPair<QString, qint64>> r;
    TFormDatos *d = FormDatos();
    // Without the data module, the result is an empty list.
    if (!d)
        return r;
    tUsoConexion uso(d->DbVelquin);
    tSentencia s(d->DbVelquin, sql);
    while (s.Paso())
        r.append({s.Texto(0), s.Entero(1)});
    return r;
}

void tFormChart::CargarGrupos(qint64 grupo)
{
    // The base ignores grupo and always lists every group of the selected class.
    Q_UNUSED(grupo);
    m_luGrupo->CargarElementos(Elementos(
        QStringLiteral("SELECT Grupo, IndGrupo FROM BdGrupos WHERE pClase = %1 ORDER BY Grupo, IdRegistro")
            .arg(m_luClase->Clave())));
}

void tFormChart::FijarFiltros(qint64 conta, qint64 cuenta, qint64 clase, qint64 grupo, bool ocultarTraspasos)
{
    // While this flag is set, any recalculation that gets triggered is skipped, so loading several
    // keys produces no partial charts.
    m_cargando = true;
    m_luConta->FijarClave(conta);
    m_luCuenta->FijarClave(cuenta);
    m_luClase->FijarClave(clase);
    try {
        if (m_luClase->HayClave()) {
            // La lista de grupos de la clase (en la de totales depende también del grupo).
            CargarGrupos(grupo);
            // The group key is set after its list is loaded, because it has to be found in that
            // list.
            m_luGrupo->FijarClave(grupo);
        }
    } catch (const std::exception &e) {
        ReportarError(e, QStringLiteral("Error al leer las listas de los filtros."));
    }
    const bool hayClase = m_luClase->HayClave();
    m_luGrupo->setEnabled(hayClase);
    ColorLista(m_luGrupo, hayClase ? kColorLista : kColorListaDesactivada);
    if (!hayClase)
        m_luGrupo->FijarClave(-1);
    Accion(QStringLiteral("AccFiltrarTraspasos"))->setChecked(ocultarTraspasos);
    Accion(QStringLiteral("AccQuitarFiltroConta"))->setEnabled(m_luConta->HayClave());
    Accion(QStringLiteral("AccQuitarFiltroCuenta"))->setEnabled(m_luCuenta->HayClave());
    Accion(QStringLiteral("AccQuitarFiltroClase"))->setEnabled(hayClase);
    // Removing the group is offered only when both a class and a group are set.
    Accion(QStringLiteral("AccQuitarFiltroGrupo"))->setEnabled(hayClase && m_luGrupo->HayClave());
    m_cargando = false;
}

tFiltroApuntes tFormChart::Filtro() const
{
    tFiltroApuntes f;
    f.conta = m_luConta->Clave();
    f.cuenta = m_luCuenta->Clave();
    f.clase = m_luClase->Clave();
    // A group without a class is ignored, and -1 is reported for it.
    f.grupo = m_luClase->HayClave() ? m_luGrupo->Clave() : -1;
    f.ocultarTraspasos = Accion(QStringLiteral("AccFiltrarTraspasos"))->isChecked();
    return f;
}

bool tFormChart::MonedaAlternativa() const
{
    return m_cbMoneda->currentIndex() == 1;
}

void tFormChart::ElegirFiltro(tComboBusqueda *lista, const char *accionQuitar)
{
    // Choosing a group reloads the list for that key, because a subclass's CargarGrupos may depend
    // on it, then selects the key again.
    if (lista == m_luGrupo) {
        try {
            const qint64 grupo = m_luGrupo->Clave();
            CargarGrupos(grupo);
            m_luGrupo->FijarClave(grupo);
        } catch (const std::exception &e) {
            ReportarError(e, QStringLiteral("Error al leer las listas de los filtros."));
        }
    }
    Accion(QString::fromLatin1(accionQuitar))->setEnabled(lista->HayClave());
    AccCalcularExecute();
}

void tFormChart::ElegirClase()
{
    const bool hayClase = m_luClase->HayClave();
    try {
        if (hayClase) {
            // Keeps the current group key while reloading the list for the newly chosen class.
            const qint64 grupo = m_luGrupo->Clave();
            CargarGrupos(grupo);
            m_luGrupo->FijarClave(grupo);
        } else {
            m_luGrupo->FijarClave(-1);
        }
    } catch (const std::exception &e) {
        ReportarError(e, QStringLiteral("Error al leer las listas de los filtros."));
    }
    m_luGrupo->setEnabled(hayClase);
    ColorLista(m_luGrupo, hayClase ? kColorLista : kColorListaDesactivada);
    // The UpDnGrupo control may not exist, so it is looked up and skipped when absent.
    if (auto *b = findChild<tComboUpDn *>(QStringLiteral("UpDnGrupo")))
        b->setEnabled(hayClase);
    Accion(QStringLiteral("AccQuitarFiltroClase"))->setEnabled(hayClase);
    Accion(QStringLiteral("AccQuitarFiltroGrupo"))->setEnabled(hayClase && m_luGrupo->HayClave());
    AccCalcularExecute();
}

void tFormChart::QuitarFiltro(tComboBusqueda *lista, const char *accionQuitar)
{
    lista->FijarClave(-1);
    Accion(QString::fromLatin1(accionQuitar))->setEnabled(false);
    // Removing the class or the group goes through ElegirClase, which updates the group list and
    // recalculates by itself; the return avoids a second calculation.
    if (lista == m_luClase || lista == m_luGrupo) {
        ElegirClase();
        return;
    }
    AccCalcularExecute();
}

void tFormChart::AccCalcularExecute()
{
    if (m_cargando)
        return;
    CursorOcupado();
    try {
        // Records the flag used for this calculation, so the Cambiado handler can detect a later
        // change.
        m_soloConMovimientos = m_grafico->Aspecto().soloConMovimientos;
        tResultadoGrafico r = Calcular();
        RestaurarCursor();
        Mostrar(r);
    } catch (const std::exception &e) {
        // Las series y los totales se quedan como estaban.
        RestaurarCursor();
        ReportarError(e, QStringLiteral("Error al abrir el query Consultas."));
    }
}

void tFormChart::Mostrar(const tResultadoGrafico &r)
{
    // Keeps the last result in m_resultado.
    m_resultado = r;
    const bool alternativa = MonedaAlternativa();
    // Copies the current series to keep their names, colours and visibility, replacing only the
    // labels and values.
    QList<tSerieGrafico> series = m_grafico->Series();
    const QList<tPuntoGrafico> *puntos[] = {&r.ingresos, &r.gastos};
    for (int i = 0; i < 2; ++i) {
        series[i].etiquetas.clear();
        series[i].valores.clear();
        for (const tPuntoGrafico &p : *puntos[i]) {
            series[i].etiquetas << p.etiqueta;
            series[i].valores << p.valor;
        }
    }
    m_grafico->FijarFormatoValores(FormatoImporte(alternativa, false));
    m_grafico->FijarSeries(series);
    // Goes back to page 1, because the number of points may have changed.
    m_grafico->FijarPagina(1);
    m_grafico->FijarTitulo(r.titulo);
    m_grafico->FijarPie(QString());
    const QString patron = FormatoImporte(alternativa, true);
    m_pnlIngresos->setText(FormatearImporte(r.totalIngresos, patron));
    m_pnlGastos->setText(FormatearImporte(r.totalGastos, patron));
    m_pnlDiferencia->setText(FormatearImporte(r.Diferencia(), patron));
    // A difference below Dinero() is shown in red; anything else is shown in navy.
    PonerColorTexto(m_pnlDiferencia, r.Diferencia() < Dinero() ? QColor(255, 0, 0) : QColor(0, 0, 128));
    // Los apuntes sin categoría se dicen en la pista de los totales.
    const QString aviso = r.omitidos > 0
                              ? QStringLiteral("\n%1 apunte(s) de una categoría que ya no existe no se cuentan.")
                                    .arg(r.omitidos)
                              : QString();
    m_pnlIngresos->setToolTip(QStringLiteral("Ingresos") + aviso);
    m_pnlGastos->setToolTip(QStringLiteral("Gastos") + aviso);
    m_pnlDiferencia->setToolTip(QStringLiteral("Diferencia") + aviso);
    // Refreshes the paging buttons and the check marks of the button panel for the new data.
    m_botonera->Actualizar();
}

void tFormChart::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Only the first show restores the options and calculates; later shows, such as after a
    // minimize, do nothing more.
    if (m_mostrada)
        return;
    m_mostrada = true;
    RestaurarVentana();
    m_grafico->RestaurarOpciones(m_bloque());
    const tBloqueGrafico b = m_bloque();
    // Button visibility is restored only from a saved block; OpcionPropia stores the inverse of
    // visibility, as GuardarVentana writes it.
    if (b.Guardado())
        m_botonera->FijarBotonesVisibles(!b.OpcionPropia());
    // Brings the ingresos and gastos toggles in line with the series visibility just restored.
    Accion(QStringLiteral("AccIngresos"))->setChecked(m_grafico->Series().value(0).visible);
    Accion(QStringLiteral("AccGastos"))->setChecked(m_grafico->Series().value(1).visible);
    AccCalcularExecute();
}

void tFormChart::RestaurarVentana()
{
    const tBloqueGrafico b = m_bloque();
    // Saved geometry is used only when the options ask to remember windows and the block was
    // saved; a zero width or height is ignored.
    if (Opciones().RecordarVentanas() && b.Guardado()) {
        if (b.Ancho() > 0 && b.Alto() > 0)
            setGeometry(b.Izquierda(), b.Arriba(), b.Ancho(), b.Alto());
        MantenerEnMonitor(this);
        // A state of 2 means maximized, which is the value GuardarVentana writes.
        if (b.Estado() == 2)
            setWindowState(windowState() | Qt::WindowMaximized);
    } else if (QScreen *pantalla = QGuiApplication::primaryScreen()) {
        // Otherwise the window keeps its size and is centred on the primary screen's available
        // area.
        QRect r = geometry();
        r.moveCenter(pantalla->availableGeometry().center());
        move(r.topLeft());
    }
}

void tFormChart::GuardarVentana()
{
    tBloqueGrafico b = m_bloque();
    m_grafico->GuardarOpciones(b);
    b.FijarOpcionPropia(!m_botonera->BotonesVisibles());
    const bool maximizada = isMaximized();
    b.FijarEstado(maximizada ? 2 : 0);
    // Geometry is saved only when not maximized, so the maximized size never replaces the normal
    // one.
    if (!maximizada) {
        const QRect g = geometry();
        // Values are clamped to the quint16 range; for example, a left edge of -8 is stored as 0.
        b.FijarAncho(quint16(qBound(0, g.width(), 65535)));
        b.FijarAlto(quint16(qBound(0, g.height(), 65535)));
        b.FijarIzquierda(quint16(qBound(0, g.left(), 65535)));
        b.FijarArriba(quint16(qBound(0, g.top(), 65535)));
    }
}

void tFormChart::done(int r)
{
    // Saves only after the dialog has been shown, so a dialog that is closed unshown writes
    // nothing.
    if (m_mostrada)
        GuardarVentana();
    QDialog::done(r);
}

} // namespace velquin
