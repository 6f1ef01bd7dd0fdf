/*
 * Dialog with three tabs of financial calculations: loans, investments and depreciation. Each
 * tab's fields are registered by object name in m_campos, its result labels in m_cajas and its
 * calculator buttons in m_calculadoras, and later code reaches widgets only through those names.
 * The option chosen in a tab's selector sets m_calculoActual and, for loans and investments, locks
 * the field that will be solved. Calcular reads the active tab's fields into m_calculos, asks it
 * for a result and writes back the solved field, the result labels and any warning. Desarrollar
 * runs the same calculation and fills a table window from the stored values.
 */
#include "gui/finanzas/TFormCalculosFinancieros.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/comun/Avisos.h"
#include "core/comun/Excepcion.h"
#include "core/comun/FormatosPrograma.h"
#include "core/comun/Reloj.h"
#include "core/comun/TextosFijos.h"
#include "core/finanzas/DesarrolloCalculos.h"
#include "gui/comun/Iconos.h"
#include "gui/comun/UtilVentanas.h"
#include "gui/comun/UtilControles.h"
#include "gui/finanzas/TFormDesarrolloCalculos.h"
#include "gui/calculadora/tBotonCalculadora.h"
#include "gui/comun/tBotonFecha.h"

namespace velquin {

namespace {

// Campo del valor que se calcula y cajas de resultados.
const QColor kAmarilloClaro(255, 255, 208);
// Text colour for the result labels; kAmarilloClaro fills them and also marks the solved field.
const QColor kAzulMarino(0, 0, 128);

// Field kind passed to CrearCampo, which chooses between date and number setup and width.
enum tTipoCampo { CampoDecimal, CampoEntero, CampoFecha };

// Indexed by selector position: entry i is the field solved by option i of the loan selector, and
// the next array does the same for investments.
const char *const kCamposPres[] = {"EditPresCuota", "EditPresInteres", "EditPresNum", "EditPresCapital"};
const char *const kCamposInv[] = {"EditInvCuota", "EditInvInteres", "EditInvNum", "EditInvCapital"};

// Object names here are ASCII literals, so Latin-1 decoding is enough.
QString Nombre(const char *n)
{
    return QString::fromLatin1(n);
}

// Pistas de las cajas de resultados.
QString PistaCaja(const QString &nombre)
{
    // Tool tips keyed by result-label name; a name not listed gives an empty string, and
    // CrearResultados then falls back to the label text.
    static const QHash<QString, QString> pistas = {
        {QStringLiteral("PnlPresCuotaRes"), QStringLiteral("Cuota a pagar en cada período")},
        {QStringLiteral("PnlPresIntRes"), QStringLiteral("Interés anual del préstamo")},
        {QStringLiteral("PnlPresNumRes"), QStringLiteral("Número de cuotas mensuales")},
        {QStringLiteral("PnlPresCapitalRes"), QStringLiteral("Capital del préstamo solicitado")},
        {QStringLiteral("PnlPresPagado"), QStringLiteral("Cantidad total pagada")},
        {QStringLiteral("PnlPresIntereses"), QStringLiteral("Cantidad correspondiente a intereses")},
        {QStringLiteral("PnlPresPorcentaje"), QStringLiteral("Porcentaje de los intereses sobre el total pagado")},
        {QStringLiteral("PnlInvCuotaRes"), QStringLiteral("Cuota aportada en cada período")},
        {QStringLiteral("PnlInvIntRes"), QStringLiteral("Interés anual de la inversión")},
        {QStringLiteral("PnlInvNumRes"), QStringLiteral("Número de cuotas mensuales")},
        {QStringLiteral("PnlInvCapInicialRes"), QStringLiteral("Capital inicial de la inversión")},
        {QStringLiteral("PnlInvInvertido"), QStringLiteral("Capital total invertido")},
        {QStringLiteral("PnlInvCapitalRes"), QStringLiteral("Capital final de la inversión")},
        {QStringLiteral("PnlInvRendimiento"), QStringLiteral("Beneficio de la inversión")},
        {QStringLiteral("PnlInvPorcentaje"), QStringLiteral("Porcentaje del beneficio sobre el capital final")},
        {QStringLiteral("PnlDepValorFinalUtil"), QStringLiteral("Valor al final de la vida útil")},
    };
    return pistas.value(nombre);
}

// Sunken, info-coloured label used for the window heading and for each tab's results heading.
QLabel *PanelRotulo(QWidget *padre, const char *nombre, const QString &texto)
{
    auto *l = new QLabel(texto, padre);
    l->setObjectName(Nombre(nombre));
    l->setFrameShape(QFrame::StyledPanel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumHeight(24);
    l->setContentsMargins(4, 0, 4, 0);
    ColorearPanelInfo(l);
    return l;
}

// Fila de un campo: etiqueta con su atajo y el campo con su botón al lado.
void AnadirFila(QGridLayout *rejilla, int fila, int columna, const QString &etiqueta, QWidget *campo,
                QWidget *boton)
{
    // The label is parented to the field's parent so it sits in the same panel; setBuddy makes its
    // & shortcut focus the field.
    auto *l = new QLabel(etiqueta, campo->parentWidget());
    l->setBuddy(campo);
    auto *h = new QHBoxLayout;
    h->setSpacing(2);
    h->addWidget(campo);
    if (boton)
        h->addWidget(boton);
    // The trailing stretch keeps the fixed-width field and its button left-aligned in the cell.
    h->addStretch(1);
    rejilla->addWidget(l, fila, columna);
    rejilla->addLayout(h, fila, columna + 1);
}

// Chains the tab order in the given sequence, each widget after the one before it.
void OrdenTabulacion(std::initializer_list<QWidget *> controles)
{
    QWidget *anterior = nullptr;
    for (QWidget *w : controles) {
        if (anterior)
            QWidget::setTabOrder(anterior, w);
        anterior = w;
    }
}

} // namespace

TFormCalculosFinancieros::TFormCalculosFinancieros(QWidget *padre) : QDialog(padre)
{
    setObjectName(QStringLiteral("FormCalculosFinancieros"));
    setWindowTitle(TituloPrograma());
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    // Return and Enter both trigger Calcular anywhere in the window.
    auto *calcular = CrearAccion("AccCalcular", QStringLiteral("Calcular"), QStringLiteral("Realizar los cálculos"),
                                 QKeySequence(Qt::Key_Return), {"accessories-calculator", "kcalc"});
    calcular->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    connect(calcular, &QAction::triggered, this, &TFormCalculosFinancieros::AccCalcularExecute);
    auto *inicializar =
        CrearAccion("AccInicializar", QStringLiteral("Inicializar"), QStringLiteral("Inicializar todos los valores"),
                    QKeySequence(Qt::CTRL | Qt::Key_N), {"edit-clear", "edit-clear-all", "document-new"});
    connect(inicializar, &QAction::triggered, this, &TFormCalculosFinancieros::AccInicializarExecute);
    auto *desarrollar = CrearAccion("AccDesarrollar", QStringLiteral("Desarrollar"),
                                    QStringLiteral("Presentar una tabla con el desarrollo de los cálculos"),
                                    QKeySequence(Qt::CTRL | Qt::Key_T),
                                    {"view-form-table", "x-office-spreadsheet", "view-list-details"});
    connect(desarrollar, &QAction::triggered, this, &TFormCalculosFinancieros::AccDesarrollarExecute);
    // Escape, through this action, rejects the dialog.
    auto *salir = CrearAccion("AccSalir", QStringLiteral("Salir"), QStringLiteral("Salir"),
                              QKeySequence(Qt::Key_Escape), {"application-exit", "window-close"});
    connect(salir, &QAction::triggered, this, &QDialog::reject);

    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("ToolBarCalculos"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setIconSize(QSize(24, 24));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolBar->setContextMenuPolicy(Qt::PreventContextMenu);
    m_toolBar->addAction(calcular);
    m_toolBar->addAction(inicializar);
    m_toolBar->addAction(desarrollar);
    m_toolBar->addSeparator();
    m_toolBar->addAction(salir);

    // The heading text changes with the active tab in pcCalculosChange.
    m_pnlInfoCalculos = PanelRotulo(this, "PnlInfoCalculos", QStringLiteral(" Cálculos financieros"));

    m_pcCalculos = new QTabWidget(this);
    m_pcCalculos->setObjectName(QStringLiteral("pcCalculos"));
    // The pages are built after the actions because CrearBotonCalcular looks up AccCalcular by
    // name.
    QWidget *tsPres = CrearPaginaPrestamos();
    QWidget *tsInv = CrearPaginaInversiones();
    QWidget *tsDep = CrearPaginaDepreciaciones();
    m_pcCalculos->addTab(tsPres, QStringLiteral("&Préstamos"));
    m_pcCalculos->addTab(tsInv, QStringLiteral("&Inversiones"));
    m_pcCalculos->addTab(tsDep, QStringLiteral("&Depreciaciones"));

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 8);
    v->setSpacing(4);
    v->addWidget(m_toolBar);
    auto *cuerpo = new QVBoxLayout;
    cuerpo->setContentsMargins(8, 0, 8, 0);
    cuerpo->setSpacing(6);
    cuerpo->addWidget(m_pnlInfoCalculos);
    cuerpo->addWidget(m_pcCalculos);
    v->addLayout(cuerpo);

    // Estado inicial: todo editable, fechas de hoy, cajas en amarillo claro.
    for (QWidget *panel : {m_panelPres, m_panelInv, m_panelDep})
        EstablecerEdicion(panel);
    // Every field whose name ends in "Fecha" starts with today's date.
    for (auto it = m_campos.cbegin(); it != m_campos.cend(); ++it)
        if (it.key().endsWith(QLatin1String("Fecha")))
            it.value()->setText(FechaATexto(Hoy()));
    ActivarResaltado(this);
    // currentChanged is connected only after index 0 is set, so no handler runs during
    // construction; showEvent applies the first tab instead.
    m_pcCalculos->setCurrentIndex(0);
    connect(m_pcCalculos, &QTabWidget::currentChanged, this, &TFormCalculosFinancieros::pcCalculosChange);
    // The size is fixed to the layout's hint once every page is built.
    setFixedSize(sizeHint());
}

TFormCalculosFinancieros::~TFormCalculosFinancieros() = default;

QAction *TFormCalculosFinancieros::CrearAccion(const char *nombre, const QString &texto, const QString &pista,
                                               const QKeySequence &tecla, std::initializer_list<const char *> iconos)
{
    auto *a = new QAction(texto, this);
    a->setObjectName(Nombre(nombre));
    a->setToolTip(pista);
    a->setStatusTip(pista);
    a->setShortcut(tecla);
    // WindowShortcut keeps the keys active on every tab of this dialog.
    a->setShortcutContext(Qt::WindowShortcut);
    a->setIcon(IconoTema(iconos));
    addAction(a);
    return a;
}

QAction *TFormCalculosFinancieros::Accion(const QString &nombre) const
{
    // Searches only direct children of the dialog, which is where CrearAccion parents the actions.
    return findChild<QAction *>(nombre, Qt::FindDirectChildrenOnly);
}

QLineEdit *TFormCalculosFinancieros::Campo(const QString &nombre) const
{
    return m_campos.value(nombre);
}

QComboBox *TFormCalculosFinancieros::Lista(const QString &nombre) const
{
    // Selectors sit inside pages, so this searches recursively; an unknown name gives null.
    return findChild<QComboBox *>(nombre);
}

QLabel *TFormCalculosFinancieros::CajaResultado(const QString &nombre) const
{
    return m_cajas.value(nombre);
}

// ------------------------------------------------------------ Construcción

QLineEdit *TFormCalculosFinancieros::CrearCampo(QWidget *padre, const char *nombre, const QString &pista, int tipo)
{
    // Widths are fixed from sample strings measured in the field's font plus 16 pixels; number
    // fields use a wider sample than dates.
    auto *e = new QLineEdit(padre);
    e->setObjectName(Nombre(nombre));
    FijarPista(e, pista);
    const QFontMetrics fm = e->fontMetrics();
    if (tipo == CampoFecha) {
        PrepararEditFecha(e);
        e->setFixedWidth(fm.horizontalAdvance(QStringLiteral("00/00/00000")) + 16);
    } else {
        PrepararCampoNumerico(e, tipo == CampoDecimal, false);
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        e->setFixedWidth(fm.horizontalAdvance(QStringLiteral("0000000000,00")) + 16);
    }
    // Stored by object name, the same name Campo uses for lookups.
    m_campos.insert(e->objectName(), e);
    return e;
}

QComboBox *TFormCalculosFinancieros::CrearLista(QWidget *padre, const char *nombre, const QString &textos,
                                                const QString &pista)
{
    auto *c = new QComboBox(padre);
    c->setObjectName(Nombre(nombre));
    // Se parte por ";" sin recortar blancos.
    c->addItems(textos.split(QLatin1Char(';')));
    c->setCurrentIndex(0);
    FijarPista(c, pista);
    return c;
}

QWidget *TFormCalculosFinancieros::CrearResultados(QWidget *padre, const QList<tCajaResultado> &cajas, int columnas)
{
    auto *panel = new QFrame(padre);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Sunken);
    auto *rejilla = new QGridLayout(panel);
    rejilla->setContentsMargins(10, 8, 10, 8);
    rejilla->setHorizontalSpacing(10);
    rejilla->setVerticalSpacing(6);
    int i = 0;
    for (const tCajaResultado &c : cajas) {
        auto *caja = new QLabel(panel);
        caja->setObjectName(c.nombre);
        caja->setFrameShape(QFrame::Panel);
        caja->setFrameShadow(QFrame::Sunken);
        caja->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        caja->setContentsMargins(4, 1, 4, 1);
        // Auto-fill is needed so the palette's Window colour actually paints the background.
        caja->setAutoFillBackground(true);
        QPalette p = caja->palette();
        p.setColor(QPalette::Window, kAmarilloClaro);
        p.setColor(QPalette::WindowText, kAzulMarino);
        caja->setPalette(p);
        QFont f = caja->font();
        f.setBold(true);
        caja->setFont(f);
        // The minimum width fits the sample twelve-digit amount with separators in the bold font.
        caja->setMinimumWidth(QFontMetrics(f).horizontalAdvance(QStringLiteral("000.000.000.000,00")) + 14);
        const QString pista = PistaCaja(c.nombre);
        FijarPista(caja, pista.isEmpty() ? c.etiqueta : pista);
        auto *etiqueta = new QLabel(c.etiqueta, panel);
        // Boxes fill rows from left to right; with 2 columns, box i=3 gets row 3/2=1 and grid
        // columns (3%2)*2=2 for its label and 3 for itself.
        const int fila = i / columnas;
        const int columna = (i % columnas) * 2;
        rejilla->addWidget(etiqueta, fila, columna);
        rejilla->addWidget(caja, fila, columna + 1);
        // Registered by name so MostrarCajas and the reset in AccInicializarExecute can reach it.
        m_cajas.insert(c.nombre, caja);
        ++i;
    }
    // Only the box columns, the odd grid columns, stretch.
    for (int c = 0; c < columnas; ++c)
        rejilla->setColumnStretch(c * 2 + 1, 1);
    return panel;
}

tBotonCalculadora *TFormCalculosFinancieros::ConCalculadora(QLineEdit *campo)
{
    auto *b = new tBotonCalculadora(campo->parentWidget());
    // The button is named "BtnCalc" plus the field name without its first four characters, so
    // "EditPresCuota" gives "BtnCalcPresCuota".
    b->setObjectName(QStringLiteral("BtnCalc") + campo->objectName().mid(4));
    b->FijarEditComp(campo);
    // Indexed by field name so AplicarCampoResuelto can enable or disable the calculator of each
    // field.
    m_calculadoras.insert(campo->objectName(), b);
    return b;
}

tBotonFecha *TFormCalculosFinancieros::ConBotonFecha(QLineEdit *campo)
{
    auto *b = new tBotonFecha(campo->parentWidget());
    // Built the same way, so "EditPresFecha" gives "BtnPresFecha".
    b->setObjectName(QStringLiteral("Btn") + campo->objectName().mid(4));
    b->fVacia = true;
    b->FijarEditComp(campo);
    return b;
}

QGridLayout *TFormCalculosFinancieros::CrearPanelDatos(QWidget *pagina, const char *nombre, QWidget **panel)
{
    auto *f = new QFrame(pagina);
    f->setObjectName(Nombre(nombre));
    f->setFrameShape(QFrame::StyledPanel);
    f->setFrameShadow(QFrame::Raised);
    auto *rejilla = new QGridLayout(f);
    rejilla->setContentsMargins(10, 10, 10, 10);
    rejilla->setHorizontalSpacing(10);
    rejilla->setVerticalSpacing(8);
    // Keeps a minimum gap between the first field pair and the second label column.
    rejilla->setColumnMinimumWidth(2, 90);
    *panel = f;
    return rejilla;
}

void TFormCalculosFinancieros::ArmarPagina(QWidget *pagina, QComboBox *selector, QWidget *panel, const char *boton,
                                           const char *rotulo, const QList<tCajaResultado> &cajas, int columnas)
{
    auto *lblCalculos = new QLabel(QStringLiteral("Cálculo a reali&zar"), pagina);
    lblCalculos->setBuddy(selector);
    auto *arriba = new QHBoxLayout;
    arriba->addWidget(lblCalculos);
    arriba->addWidget(selector, 1);
    arriba->addSpacing(20);
    arriba->addWidget(CrearBotonCalcular(pagina, boton));

    auto *v = new QVBoxLayout(pagina);
    v->setContentsMargins(8, 8, 8, 8);
    v->setSpacing(6);
    v->addLayout(arriba);
    v->addWidget(panel);
    v->addWidget(PanelRotulo(pagina, rotulo, QStringLiteral(" Resultados del último cálculo realizado")));
    v->addWidget(CrearResultados(pagina, cajas, columnas));
    v->addStretch(1);
}

QPushButton *TFormCalculosFinancieros::CrearBotonCalcular(QWidget *padre, const char *nombre)
{
    auto *b = new QPushButton(QStringLiteral("Calcular"), padre);
    b->setObjectName(Nombre(nombre));
    // Not auto-default, so Return is left to the window-wide Calcular shortcut.
    b->setAutoDefault(false);
    // Reuses the action's icon and triggers the action, so the page button, Return and the toolbar
    // share one path.
    b->setIcon(Accion(QStringLiteral("AccCalcular"))->icon());
    FijarPista(b, QStringLiteral("Realizar los cálculos"));
    connect(b, &QPushButton::clicked, Accion(QStringLiteral("AccCalcular")), &QAction::trigger);
    return b;
}

QWidget *TFormCalculosFinancieros::CrearPaginaPrestamos()
{
    auto *pagina = new QWidget;
    pagina->setObjectName(QStringLiteral("tsPres"));
    auto *cb = CrearLista(pagina, "CbPresCalculos",
                          QStringLiteral("Calcular la cuota;Calcular el interés;Calcular el número de cuotas;"
                                         "Calcular el capital"),
                          QStringLiteral("Cálculo a realizar"));
    // Each change of option recomputes which field is solved.
    connect(cb, &QComboBox::currentIndexChanged, this, &TFormCalculosFinancieros::CbPresCalculosClick);

    QGridLayout *rejilla = CrearPanelDatos(pagina, "PnlPresDatos", &m_panelPres);
    QLineEdit *cuota =
        CrearCampo(m_panelPres, "EditPresCuota", QStringLiteral("Cuota a pagar en cada período"), CampoDecimal);
    QLineEdit *interes =
        CrearCampo(m_panelPres, "EditPresInteres", QStringLiteral("Interés anual del préstamo"), CampoDecimal);
    QLineEdit *num = CrearCampo(m_panelPres, "EditPresNum", QStringLiteral("Número de cuotas mensuales"), CampoEntero);
    QLineEdit *capital =
        CrearCampo(m_panelPres, "EditPresCapital", QStringLiteral("Capital del préstamo solicitado"), CampoDecimal);
    QLineEdit *fecha =
        CrearCampo(m_panelPres, "EditPresFecha", QStringLiteral("Fecha del pago de la primera cuota"), CampoFecha);
    // Index 0 is end of period and 1 is start; the calculation maps index 1 to PagoInicio. Loans
    // start at index 0.
    auto *aportacion = CrearLista(m_panelPres, "cbPresAportacion", QStringLiteral("Final período; Inicio período"),
                                  QStringLiteral("Momento en el que se pagan las cuotas en cada período"));
    AnadirFila(rejilla, 0, 0, QStringLiteral("C&uota"), cuota, ConCalculadora(cuota));
    AnadirFila(rejilla, 0, 2, QStringLiteral("Int&erés"), interes, ConCalculadora(interes));
    AnadirFila(rejilla, 1, 0, QStringLiteral("&Nº Cuotas"), num, ConCalculadora(num));
    AnadirFila(rejilla, 1, 2, QStringLiteral("&Capital"), capital, ConCalculadora(capital));
    AnadirFila(rejilla, 2, 0, QStringLiteral("P&rimer pago"), fecha, ConBotonFecha(fecha));
    AnadirFila(rejilla, 2, 2, QStringLiteral("&Aportaciones"), aportacion, nullptr);
    ArmarPagina(pagina, cb, m_panelPres, "BtnPresCalcular", "PnlPresTituloRes", tCalculosFinancieros().CajasPrestamo(),
                2);
    OrdenTabulacion({cuota, interes, num, capital, fecha, aportacion});
    return pagina;
}

QWidget *TFormCalculosFinancieros::CrearPaginaInversiones()
{
    auto *pagina = new QWidget;
    pagina->setObjectName(QStringLiteral("tsInv"));
    auto *cb = CrearLista(pagina, "CbInvCalculos",
                          QStringLiteral("Calcular la cuota;Calcular el interés;Calcular el número de cuotas;"
                                         "Calcular el capital final"),
                          QStringLiteral("Cálculo a realizar"));
    connect(cb, &QComboBox::currentIndexChanged, this, &TFormCalculosFinancieros::CbInvCalculosClick);

    QGridLayout *rejilla = CrearPanelDatos(pagina, "PnlInvDatos", &m_panelInv);
    QLineEdit *cuota =
        CrearCampo(m_panelInv, "EditInvCuota", QStringLiteral("Cuota aportada en cada período"), CampoDecimal);
    QLineEdit *interes =
        CrearCampo(m_panelInv, "EditInvInteres", QStringLiteral("Interés anual de la inversión"), CampoDecimal);
    QLineEdit *num = CrearCampo(m_panelInv, "EditInvNum", QStringLiteral("Número de cuotas mensuales"), CampoEntero);
    QLineEdit *capital =
        CrearCampo(m_panelInv, "EditInvCapital", QStringLiteral("Capital final de la inversión"), CampoDecimal);
    QLineEdit *inicial =
        CrearCampo(m_panelInv, "EditInvCapInicial", QStringLiteral("Capital inicial de la inversión"), CampoDecimal);
    QLineEdit *fecha =
        CrearCampo(m_panelInv, "EditInvFecha", QStringLiteral("Fecha de aportación de la primera cuota"), CampoFecha);
    auto *aportacion = CrearLista(m_panelInv, "CbInvAportacion", QStringLiteral("Final período; Inicio período"),
                                  QStringLiteral("Momento en el que se realiza la aportación de las cuotas"));
    // Investments start on the PagoInicio entry of the list, the same default
    // AccInicializarExecute restores.
    aportacion->setCurrentIndex(PagoInicio);
    AnadirFila(rejilla, 0, 0, QStringLiteral("C&uota"), cuota, ConCalculadora(cuota));
    AnadirFila(rejilla, 0, 2, QStringLiteral("Int&erés"), interes, ConCalculadora(interes));
    AnadirFila(rejilla, 1, 0, QStringLiteral("&Nº Cuotas"), num, ConCalculadora(num));
    AnadirFila(rejilla, 1, 2, QStringLiteral("&Capital"), capital, ConCalculadora(capital));
    AnadirFila(rejilla, 2, 0, QStringLiteral("Capita&l Inicial"), inicial, ConCalculadora(inicial));
    AnadirFila(rejilla, 2, 2, QStringLiteral("P&rimera cuota"), fecha, ConBotonFecha(fecha));
    AnadirFila(rejilla, 3, 0, QStringLiteral("&Aportaciones"), aportacion, nullptr);
    // Loans and investments show their result boxes in two columns; depreciation uses one.
    ArmarPagina(pagina, cb, m_panelInv, "BtnInvCalcular", "PnlInvTituloRes", tCalculosFinancieros().CajasInversion(),
                2);
    OrdenTabulacion({cuota, interes, num, capital, inicial, fecha, aportacion});
    return pagina;
}

QWidget *TFormCalculosFinancieros::CrearPaginaDepreciaciones()
{
    auto *pagina = new QWidget;
    pagina->setObjectName(QStringLiteral("tsDep"));
    auto *cb = CrearLista(pagina, "CbDepCalculos",
                          QStringLiteral("Calcular la depreciación lineal;Calcular la depreciación acelerada;"
                                         "Calcular la depreciación doble"),
                          QStringLiteral("Cálculo a realizar"));
    connect(cb, &QComboBox::currentIndexChanged, this, &TFormCalculosFinancieros::CbDepCalculosClick);

    QGridLayout *rejilla = CrearPanelDatos(pagina, "PnlDepDatos", &m_panelDep);
    QLineEdit *inicial = CrearCampo(m_panelDep, "EditDepValorInicial", QStringLiteral("Valor inicial"), CampoDecimal);
    QLineEdit *final_ = CrearCampo(m_panelDep, "EditDepValorFinal", QStringLiteral("Valor final"), CampoDecimal);
    QLineEdit *util = CrearCampo(m_panelDep, "EditDepAniosUtil", QStringLiteral("Años de vida útil"), CampoEntero);
    QLineEdit *anios =
        CrearCampo(m_panelDep, "EditDepAniosCalculo", QStringLiteral("Años de cálculo de la depreciación"), CampoEntero);
    // Años de cuatro cifras como mucho: cada año de vida es una fila de la tabla.
    util->setMaxLength(4);
    anios->setMaxLength(4);
    QLineEdit *fecha = CrearCampo(m_panelDep, "EditDepFecha", QStringLiteral("Fecha inicial del cálculo"), CampoFecha);
    AnadirFila(rejilla, 0, 0, QStringLiteral("Valor i&nicial"), inicial, ConCalculadora(inicial));
    AnadirFila(rejilla, 0, 2, QStringLiteral("Valor &final"), final_, ConCalculadora(final_));
    AnadirFila(rejilla, 1, 0, QStringLiteral("Años de vida &útil"), util, ConCalculadora(util));
    AnadirFila(rejilla, 1, 2, QStringLiteral("Años a &calcular"), anios, ConCalculadora(anios));
    AnadirFila(rejilla, 2, 0, QStringLiteral("Fec&ha"), fecha, ConBotonFecha(fecha)); // la F es de "Valor final"
    ArmarPagina(pagina, cb, m_panelDep, "BtnDepCalcular", "PnlDepTituloRes",
                tCalculosFinancieros().CajasDepreciacion(), 1);
    OrdenTabulacion({inicial, final_, util, anios, fecha});
    return pagina;
}

// ------------------------------------------------------------ Páginas y selectores

void TFormCalculosFinancieros::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Spontaneous show events, such as restoring from minimized, are skipped, so the locks and the
    // focus are applied only when the program shows the dialog.
    if (e->spontaneous())
        return;
    // Applies the current tab's selector, since the constructor connected currentChanged only
    // after choosing the first tab.
    pcCalculosChange();
    // Lo primero es decidir qué se calcula.
    static const char *const selectores[] = {"CbPresCalculos", "CbInvCalculos", "CbDepCalculos"};
    // The tab index is clamped to 0..2 before it indexes the array.
    Lista(Nombre(selectores[qBound(0, m_pcCalculos->currentIndex(), 2)]))->setFocus(Qt::OtherFocusReason);
}

void TFormCalculosFinancieros::pcCalculosChange()
{
    // Any index other than 1 or 2 falls back to the loan page.
    switch (m_pcCalculos->currentIndex()) {
    case 1:
        m_pnlInfoCalculos->setText(QStringLiteral(" Cálculos financieros - Inversiones"));
        CbInvCalculosClick();
        setProperty("contextoAyuda", kAyudaInversiones);
        break;
    case 2:
        m_pnlInfoCalculos->setText(QStringLiteral(" Cálculos financieros - Depreciaciones"));
        CbDepCalculosClick();
        setProperty("contextoAyuda", kAyudaDepreciaciones);
        break;
    default:
        m_pnlInfoCalculos->setText(QStringLiteral(" Cálculos financieros - Préstamos"));
        CbPresCalculosClick();
        setProperty("contextoAyuda", kAyudaPrestamos);
        break;
    }
}

void TFormCalculosFinancieros::CbPresCalculosClick()
{
    // Clamped to 0..3 so kCamposPres[i] stays in range; m_calculoActual is the loan base code plus
    // the option, so option 2 gives CalcPresCuota + 2.
    const int i = qBound(0, Lista(QStringLiteral("CbPresCalculos"))->currentIndex(), 3);
    m_calculoActual = quint8(CalcPresCuota + i);
    AplicarCampoResuelto(m_panelPres, Campo(Nombre(kCamposPres[i])));
}

void TFormCalculosFinancieros::CbInvCalculosClick()
{
    const int i = qBound(0, Lista(QStringLiteral("CbInvCalculos"))->currentIndex(), 3);
    m_calculoActual = quint8(CalcInvCuota + i);
    AplicarCampoResuelto(m_panelInv, Campo(Nombre(kCamposInv[i])));
}

void TFormCalculosFinancieros::CbDepCalculosClick()
{
    const int i = qBound(0, Lista(QStringLiteral("CbDepCalculos"))->currentIndex(), 2);
    // Depreciation has no solved field, so nothing is locked.
    m_calculoActual = quint8(CalcDepLineal + i);
}

void TFormCalculosFinancieros::AplicarCampoResuelto(QWidget *panel, QLineEdit *resuelto)
{
    // Every field of the panel is first unlocked, recoloured and given its calculator back,
    // undoing the previous choice.
    for (QLineEdit *e : panel->findChildren<QLineEdit *>()) {
        e->setReadOnly(false);
        e->setEnabled(true);
        e->setFocusPolicy(Qt::StrongFocus);
        FijarColorFondo(e, Colores::Editable);
        if (tBotonCalculadora *b = m_calculadoras.value(e->objectName()))
            b->setEnabled(true);
    }
    // A null resuelto leaves every field editable.
    if (!resuelto)
        return;
    FijarColorFondo(resuelto, kAmarilloClaro);
    // Desactivado, pero el valor calculado se tiene que leer bien.
    QPalette p = resuelto->palette();
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(64, 64, 64));
    resuelto->setPalette(p);
    // Read-only, unfocusable and disabled, along with its calculator, so only the calculation
    // writes this field.
    resuelto->setReadOnly(true);
    resuelto->setFocusPolicy(Qt::NoFocus);
    resuelto->setEnabled(false);
    if (tBotonCalculadora *b = m_calculadoras.value(resuelto->objectName()))
        b->setEnabled(false);
}

// ------------------------------------------------------------ Cálculos

void TFormCalculosFinancieros::FechaVaciaAHoy(QLineEdit *fecha)
{
    // Los números vacíos valen 0 sin escribirlo en el campo: lo que se teclee
    // después no se pegaría a ese 0.
    if (FechaEnBlanco(fecha->text()))
        fecha->setText(FechaATexto(Hoy()));
}

// Maps the core's field enum to its edit; Ninguno gives null, which Aplicar treats as nothing to
// write or focus.
QLineEdit *TFormCalculosFinancieros::CampoDe(tCampoFinanciero campo) const
{
    switch (campo) {
    case tCampoFinanciero::PresCuota: return Campo(QStringLiteral("EditPresCuota"));
    case tCampoFinanciero::PresInteres: return Campo(QStringLiteral("EditPresInteres"));
    case tCampoFinanciero::PresNum: return Campo(QStringLiteral("EditPresNum"));
    case tCampoFinanciero::PresCapital: return Campo(QStringLiteral("EditPresCapital"));
    case tCampoFinanciero::InvCuota: return Campo(QStringLiteral("EditInvCuota"));
    case tCampoFinanciero::InvInteres: return Campo(QStringLiteral("EditInvInteres"));
    case tCampoFinanciero::InvNum: return Campo(QStringLiteral("EditInvNum"));
    case tCampoFinanciero::InvCapital: return Campo(QStringLiteral("EditInvCapital"));
    case tCampoFinanciero::Ninguno: break;
    }
    return nullptr;
}

void TFormCalculosFinancieros::MostrarCajas(const QList<tCajaResultado> &cajas)
{
    for (const tCajaResultado &c : cajas)
        if (QLabel *caja = m_cajas.value(c.nombre))
            caja->setText(c.texto);
}

void TFormCalculosFinancieros::Aplicar(const tResultadoCalculo &r, const QList<tCajaResultado> &cajas)
{
    // The solved value is written back into its field.
    if (QLineEdit *campo = CampoDe(r.campo))
        campo->setText(r.texto);
    if (r.refrescarCajas)
        MostrarCajas(cajas);
    // A warning can name a field that gets the focus after the message.
    if (r.aviso) {
        MostrarAviso(r.aviso->titulo, r.aviso->texto, AvisoAtencion);
        if (QLineEdit *foco = CampoDe(r.aviso->foco))
            foco->setFocus(Qt::OtherFocusReason);
    }
}

bool TFormCalculosFinancieros::CalcularPrestamo()
{
    // A blank date becomes today before anything is read, as in the other two calculations.
    FechaVaciaAHoy(Campo(QStringLiteral("EditPresFecha")));
    try {
        const double capital = LeerImporteCampo(Campo(QStringLiteral("EditPresCapital"))->text()).ADouble();
        const double interes = LeerRealCampo(Campo(QStringLiteral("EditPresInteres"))->text());
        const int cuotas = LeerEnteroCampo(Campo(QStringLiteral("EditPresNum"))->text());
        const double cuota = LeerImporteCampo(Campo(QStringLiteral("EditPresCuota"))->text()).ADouble();
        // Reading a field can throw ErrorVelquin on bad input; the error is reported, false is
        // returned and the calculation is not run.
        m_calculos.LeerPrestamo(capital, interes, cuotas, cuota,
                                Lista(QStringLiteral("cbPresAportacion"))->currentIndex() == 1 ? PagoInicio : PagoFinal);
    } catch (const ErrorVelquin &e) {
        ReportarError(e, QString());
        return false;
    }
    // The result depends on m_calculoActual, which the loan selector set.
    const tResultadoCalculo r = m_calculos.CalcularPrestamo(m_calculoActual);
    // The loan result boxes are refreshed only when the result asks for it.
    Aplicar(r, m_calculos.CajasPrestamo());
    return true;
}

bool TFormCalculosFinancieros::CalcularInversion()
{
    FechaVaciaAHoy(Campo(QStringLiteral("EditInvFecha")));
    try {
        const double cuota = LeerImporteCampo(Campo(QStringLiteral("EditInvCuota"))->text()).ADouble();
        const double interes = LeerRealCampo(Campo(QStringLiteral("EditInvInteres"))->text());
        const int cuotas = LeerEnteroCampo(Campo(QStringLiteral("EditInvNum"))->text());
        const double capital = LeerImporteCampo(Campo(QStringLiteral("EditInvCapital"))->text()).ADouble();
        const double inicial = LeerImporteCampo(Campo(QStringLiteral("EditInvCapInicial"))->text()).ADouble();
        m_calculos.LeerInversion(cuota, interes, cuotas, capital, inicial,
                                 Lista(QStringLiteral("CbInvAportacion"))->currentIndex() == 1 ? PagoInicio : PagoFinal);
    } catch (const ErrorVelquin &e) {
        ReportarError(e, QString());
        return false;
    }
    const tResultadoCalculo r = m_calculos.CalcularInversion(m_calculoActual);
    Aplicar(r, m_calculos.CajasInversion());
    return true;
}

bool TFormCalculosFinancieros::CalcularDepreciacion()
{
    FechaVaciaAHoy(Campo(QStringLiteral("EditDepFecha")));
    try {
        const double inicial = LeerImporteCampo(Campo(QStringLiteral("EditDepValorInicial"))->text()).ADouble();
        const double final_ = LeerImporteCampo(Campo(QStringLiteral("EditDepValorFinal"))->text()).ADouble();
        const int util = LeerEnteroCampo(Campo(QStringLiteral("EditDepAniosUtil"))->text());
        const int anios = LeerEnteroCampo(Campo(QStringLiteral("EditDepAniosCalculo"))->text());
        m_calculos.LeerDepreciacion(inicial, final_, util, anios);
    } catch (const ErrorVelquin &e) {
        ReportarError(e, QString());
        return false;
    }
    const tResultadoCalculo r = m_calculos.CalcularDepreciacion(m_calculoActual);
    Aplicar(r, m_calculos.CajasDepreciacion());
    return true;
}

void TFormCalculosFinancieros::AccCalcularExecute()
{
    // PaginaCalculo maps the current code to 0 for loans, 1 for investments, and any other value
    // to depreciation.
    switch (PaginaCalculo(m_calculoActual)) {
    case 0:
        CalcularPrestamo();
        break;
    case 1:
        CalcularInversion();
        break;
    default:
        CalcularDepreciacion();
        break;
    }
}

void TFormCalculosFinancieros::AccInicializarExecute()
{
    auto vaciar = [this](std::initializer_list<const char *> nombres) {
        for (const char *n : nombres)
            Campo(Nombre(n))->clear();
    };
    auto vaciarCajas = [this](const QList<tCajaResultado> &cajas) {
        for (const tCajaResultado &c : cajas)
            m_cajas.value(c.nombre)->clear();
    };
    // Only the current tab is reset: fields emptied, date set to today, payment list back to its
    // default and result boxes cleared, then the selector handler locks the solved field again.
    switch (m_pcCalculos->currentIndex()) {
    case 0:
        vaciar({"EditPresCuota", "EditPresInteres", "EditPresNum", "EditPresCapital"});
        Campo(QStringLiteral("EditPresFecha"))->setText(FechaATexto(Hoy()));
        Lista(QStringLiteral("cbPresAportacion"))->setCurrentIndex(PagoFinal);
        vaciarCajas(m_calculos.CajasPrestamo());
        CbPresCalculosClick();
        break;
    case 1:
        vaciar({"EditInvCuota", "EditInvInteres", "EditInvNum", "EditInvCapital", "EditInvCapInicial"});
        Campo(QStringLiteral("EditInvFecha"))->setText(FechaATexto(Hoy()));
        Lista(QStringLiteral("CbInvAportacion"))->setCurrentIndex(PagoInicio);
        vaciarCajas(m_calculos.CajasInversion());
        CbInvCalculosClick();
        break;
    default:
        vaciar({"EditDepValorInicial", "EditDepValorFinal", "EditDepAniosUtil", "EditDepAniosCalculo"});
        Campo(QStringLiteral("EditDepFecha"))->setText(FechaATexto(Hoy()));
        vaciarCajas(m_calculos.CajasDepreciacion());
        // Depreciation has no solved field to lock, so the focus goes to its first field.
        Campo(QStringLiteral("EditDepValorInicial"))->setFocus(Qt::OtherFocusReason);
        break;
    }
}

// ------------------------------------------------------------ Desarrollo

bool TFormCalculosFinancieros::PrepararDesarrollo(TFormDesarrolloCalculos &ventana, int pagina)
{
    // Indexed by page 0..2, as PaginaCalculo returns it.
    static const char *const fechas[] = {"EditPresFecha", "EditInvFecha", "EditDepFecha"};
    QLineEdit *campoFecha = Campo(Nombre(fechas[pagina]));
    if (FechaEnBlanco(campoFecha->text()))
        campoFecha->setText(FechaATexto(Hoy()));
    // The full calculation runs first so the stored values are current; a read error or a
    // rejection flagged in m_calculos.Rechazado stops here.
    const bool leido = pagina == 0 ? CalcularPrestamo() : (pagina == 1 ? CalcularInversion() : CalcularDepreciacion());
    if (!leido || m_calculos.Rechazado)
        return false;
    try {
        // An invalid date raises ErrorVelquin, caught by the handler below like the other errors.
        const QDate fecha = TextoAFecha(campoFecha->text());
        if (!fecha.isValid())
            throw ErrorVelquin(QStringLiteral("La fecha \"%1\" no es correcta").arg(campoFecha->text()));
        // The row count is the number of instalments for loans and investments and the years of
        // useful life for depreciation; any nonempty text from AvisoFilasDesarrollo cancels the
        // table.
        const long long filas = pagina == 0   ? m_calculos.prestamo.cuotas
                                : pagina == 1 ? m_calculos.inversion.cuotas
                                              : m_calculos.depreciacion.aniosUtil;
        if (const QString aviso = AvisoFilasDesarrollo(filas); !aviso.isEmpty()) {
            MostrarAviso(QStringLiteral("Cálculos financieros"), aviso, AvisoAtencion);
            return false;
        }
        CursorOcupado();
        // The local struct restores the cursor when the try block is left, whether normally or
        // through an exception.
        struct Restaurar {
            ~Restaurar() { RestaurarCursor(); }
        } restaurar;
        QList<QPair<QString, QString>> resumen;
        if (pagina == 0) {
            const tValoresPrestamo &p = m_calculos.prestamo;
            // Interest and number of instalments are shown as typed in their fields; amounts are
            // formatted from the stored values.
            resumen = {{QStringLiteral("Cuota"), TextoCajaFinanciera(p.cuota)},
                       {QStringLiteral("Interés"), Campo(QStringLiteral("EditPresInteres"))->text() + QStringLiteral(" %")},
                       {QStringLiteral("Nº Cuotas"), Campo(QStringLiteral("EditPresNum"))->text()},
                       {QStringLiteral("Capital"), TextoCajaFinanciera(p.capital)}};
            ventana.FijarTabla(m_calculoActual, tTablaDesarrollo::DePrestamo(FilasPrestamo(p, fecha)), resumen);
        } else if (pagina == 1) {
            const tValoresInversion &v = m_calculos.inversion;
            resumen = {{QStringLiteral("Cuota"), TextoCajaFinanciera(v.cuota)},
                       {QStringLiteral("Interés"), Campo(QStringLiteral("EditInvInteres"))->text() + QStringLiteral(" %")},
                       {QStringLiteral("Nº Cuotas"), Campo(QStringLiteral("EditInvNum"))->text()},
                       {QStringLiteral("Cap. Inicial"), TextoCajaFinanciera(v.capitalInicial)},
                       {QStringLiteral("Cap. Final"), TextoCajaFinanciera(v.capitalFinal)}};
            ventana.FijarTabla(m_calculoActual, tTablaDesarrollo::DeInversion(FilasInversion(v, fecha)), resumen);
        } else {
            const tValoresDepreciacion &d = m_calculos.depreciacion;
            resumen = {{QStringLiteral("Valor inicial"), TextoCajaFinanciera(d.valorInicial)},
                       {QStringLiteral("Valor final"), TextoCajaFinanciera(d.valorFinal)},
                       {QStringLiteral("Años vida útil"), QString::number(d.aniosUtil)},
                       {QStringLiteral("Años cálculo"), QString::number(d.aniosCalculo)}};
            // Depreciation rows also depend on the chosen method in m_calculoActual.
            ventana.FijarTabla(m_calculoActual,
                               tTablaDesarrollo::DeDepreciacion(FilasDepreciacion(d, m_calculoActual, fecha)), resumen);
        }
    } catch (const ErrorVelquin &e) {
        ReportarError(e, QString());
        return false;
    }
    return true;
}

void TFormCalculosFinancieros::AccDesarrollarExecute()
{
    TFormDesarrolloCalculos ventana(this);
    // The window is shown modally only if its table was prepared.
    if (PrepararDesarrollo(ventana, PaginaCalculo(m_calculoActual)))
        ventana.exec();
}

} // namespace velquin
