/*
 * Shows a report in a modal or modeless preview while its pages are still being produced. A
 * single-shot, zero-interval timer runs ProducirTramo, which asks tProductorInforme for pages for
 * about 40 ms and then re-arms itself, so the window keeps responding. The first page sets up
 * navigation and zoom, and InformeCompleto enables printing and saving. tHojaInforme draws the
 * current page with PintarPagina inside a scroll area at m_zoom percent. Generation and the
 * m_imprimiendo flag, set while printing or saving, both block closing; keyboard navigation is
 * handled on the close button, where focus returns after each action.
 */
#include "gui/informes/TFormQRepPreview.h"

#include <cmath>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/comun/Avisos.h"
#include "core/comun/Dialogos.h"
#include "core/comun/Excepcion.h"
#include "core/comun/Entorno.h"
#include "core/informes/MotorInforme.h"
#include "gui/comun/Iconos.h"
#include "gui/comun/UtilVentanas.h"
#include "gui/informes/PintorInforme.h"

namespace velquin {

namespace {

constexpr int kMargenHoja = 10;     // píxeles alrededor de la página
constexpr int kPasoZoom = 20;
constexpr int kZoomMinimo = 50;
constexpr int kZoomMaximo = 300;
constexpr int kPasoTeclas = 30;     // píxeles por pulsación de las flechas
constexpr int kTramoMs = 40;        // tiempo de cada tramo de preparación

// The .qrp filter is used for loading. The three formats below are the save filters, and
// BtnSaveClick compares the chosen filter text against them.
const QString kFiltroQrp = QStringLiteral("QuickReport Files (*.qrp)");
const QString kFormatoQrp = QStringLiteral("Informe preparado (*.qrp)");
const QString kFormatoPdf = QStringLiteral("Documento PDF (*.pdf)");
const QString kFormatoCsv = QStringLiteral("Filas de detalle para una hoja de cálculo (*.csv)");

// Callback shared by every preview, kept in a function-local static and run by Previsualizar after
// its window is gone.
std::function<void()> &AvisoAlCerrar()
{
    static std::function<void()> aviso;
    return aviso;
}

} // namespace

// Página actual dibujada a la escala de la vista, sobre fondo gris.
class tHojaInforme : public QWidget {
public:
    explicit tHojaInforme(QWidget *padre) : QWidget(padre)
    {
        setObjectName(QStringLiteral("HojaInforme"));
        // Opaque painting: paintEvent fills the whole rectangle itself.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(false);
    }

    // Shares the document with the window, resizes to the page plus margins and repaints; pagina
    // counts from 0.
    void Fijar(std::shared_ptr<tDocumentoInforme> doc, int pagina, int zoom)
    {
        m_doc = std::move(doc);
        m_pagina = pagina;
        m_zoom = zoom;
        resize(TamanoHoja(zoom) + QSize(2 * kMargenHoja, 2 * kMargenHoja));
        update();
    }

    // Tamaño del papel en píxeles con el zoom dado (100: tamaño real en pantalla).
    QSize TamanoHoja(int zoom) const
    {
        // Without a document, the size is that of A4 paper.
        const double ancho = m_doc ? m_doc->anchoPapel : 210.0;
        const double alto = m_doc ? m_doc->altoPapel : 297.0;
        // Example: A4 at 96 dpi and zoom 100 is 794 × 1123 pixels; at zoom 50 it is 397 × 561.
        return QSize(int(std::lround(ancho * logicalDpiX() / 25.4 * zoom / 100.0)),
                     int(std::lround(alto * logicalDpiY() / 25.4 * zoom / 100.0)));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(128, 128, 128));
        // Only the grey background is drawn while there is no valid page, as before the first one
        // is ready.
        if (!m_doc || m_pagina < 0 || m_pagina >= m_doc->NumPaginas())
            return;
        const QSize hoja = TamanoHoja(m_zoom);
        // A darker rectangle offset by 3 pixels under the white page serves as its shadow.
        p.fillRect(QRect(QPoint(kMargenHoja + 3, kMargenHoja + 3), hoja), QColor(64, 64, 64));
        p.fillRect(QRect(QPoint(kMargenHoja, kMargenHoja), hoja), Qt::white);
        // After this translate and scale, PintarPagina's own scaling by the widget's dpi gives
        // real size at zoom 100.
        p.translate(kMargenHoja, kMargenHoja);
        p.scale(m_zoom / 100.0, m_zoom / 100.0);
        PintarPagina(p, *m_doc, m_pagina);
    }

private:
    std::shared_ptr<tDocumentoInforme> m_doc;
    int m_pagina = -1;
    int m_zoom = 100;
};

TFormQRepPreview::TFormQRepPreview(QWidget *padre) : tFormBase(padre)
{
    setObjectName(QStringLiteral("FormQRepPreview"));
    // Sin botones en la barra de título; ocupa la pantalla entera.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setProperty("contextoAyuda", 3310);
    CrearControles();
    // Single shot with interval 0: each slice of production runs from the event loop, after
    // pending events.
    m_temporizador = new QTimer(this);
    m_temporizador->setSingleShot(true);
    m_temporizador->setInterval(0);
    connect(m_temporizador, &QTimer::timeout, this, &TFormQRepPreview::ProducirTramo);
    // Before Preparar, every action button is off, since m_completo is false.
    HabilitarSegunEstado();
}

TFormQRepPreview::~TFormQRepPreview() = default;

void TFormQRepPreview::FijarAvisoAlCerrar(std::function<void()> aviso)
{
    AvisoAlCerrar() = std::move(aviso);
}

// All toolbar buttons share this look and take no focus, so focus stays on the close button for
// keyboard navigation.
QToolButton *TFormQRepPreview::Boton(const char *nombre, const QString &pista,
                                     std::initializer_list<const char *> iconos)
{
    auto *b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(nombre));
    b->setToolTip(pista);
    b->setStatusTip(pista);
    b->setIcon(IconoTema(iconos));
    b->setIconSize(QSize(22, 22));
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

void TFormQRepPreview::CrearControles()
{
    auto *barra = new QWidget(this);
    barra->setObjectName(QStringLiteral("PanelBotones"));
    auto *h = new QHBoxLayout(barra);
    h->setContentsMargins(6, 3, 6, 3);
    h->setSpacing(2);

    m_label1 = new QLabel(QStringLiteral("&Página"), barra);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_sePage = new QLineEdit(barra);
    m_sePage->setObjectName(QStringLiteral("sePage"));
    m_sePage->setMaxLength(5);
    // Accepts at most five digits; the range is checked in PaginaEscrita.
    m_sePage->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), m_sePage));
    m_sePage->setFixedWidth(m_sePage->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12);
    m_sePage->setAlignment(Qt::AlignRight);
    m_label1->setBuddy(m_sePage);
    // Label events are filtered so that clicking the label focuses the page field.
    m_label1->installEventFilter(this);
    connect(m_sePage, &QLineEdit::textEdited, this, &TFormQRepPreview::PaginaEscrita);
    // Leaving the field empty puts back the number of the page being shown.
    connect(m_sePage, &QLineEdit::editingFinished, this, [this] {
        if (m_sePage->text().isEmpty() && m_pagina > 0)
            m_sePage->setText(QString::number(m_pagina));
    });
    m_sePage->installEventFilter(this);
    h->addWidget(m_label1);
    h->addWidget(m_sePage);

    m_sbFirstPage = Boton("sbFirstPage", QStringLiteral("Primera página"), {"go-first", "go-first-view"});
    m_sbPreviousPage = Boton("sbPreviousPage", QStringLiteral("Página anterior"), {"go-previous", "go-previous-view"});
    m_sbNextPage = Boton("sbNextPage", QStringLiteral("Página siguiente"), {"go-next", "go-next-view"});
    m_sbLastPage = Boton("sbLastPage", QStringLiteral("Ultima página"), {"go-last", "go-last-view"});
    m_zoomToWidth = Boton("ZoomToWidth", QStringLiteral("Ajustar ancho de la página"), {"zoom-fit-width"});
    m_zoomTo100 = Boton("ZoomTo100", QStringLiteral("Ver a tamaño completo"), {"zoom-original"});
    m_zoomToFit = Boton("ZoomToFit", QStringLiteral("Ver hoja entera en pantalla"), {"zoom-fit-best", "zoom-fit-page"});
    m_btnZoomOut = Boton("BtnZoomOut", QStringLiteral("Disminuir el Zoom"), {"zoom-out"});
    m_btnZoomIn = Boton("BtnZoomIn", QStringLiteral("Aumentar el Zoom"), {"zoom-in"});
    m_btnPrintSetup = Boton("BtnPrintSetup", QStringLiteral("Configurar impresora"), {"document-print-preview", "printer"});
    m_btnPrint = Boton("BtnPrint", QStringLiteral("Imprimir"), {"document-print"});
    m_btnSave = Boton("BtnSave", QStringLiteral("Guardar el informe en un fichero"), {"document-save-as", "document-save"});
    m_btnLoad = Boton("BtnLoad", QStringLiteral("Cargar un informe desde un fichero"), {"document-open"});
    for (QToolButton *b : {m_zoomToWidth, m_zoomTo100, m_zoomToFit})
        b->setCheckable(true);

    connect(m_sbFirstPage, &QToolButton::clicked, this, &TFormQRepPreview::sbFirstPageClick);
    connect(m_sbPreviousPage, &QToolButton::clicked, this, &TFormQRepPreview::sbPreviousPageClick);
    connect(m_sbNextPage, &QToolButton::clicked, this, &TFormQRepPreview::sbNextPageClick);
    connect(m_sbLastPage, &QToolButton::clicked, this, &TFormQRepPreview::sbLastPageClick);
    connect(m_zoomToWidth, &QToolButton::clicked, this, &TFormQRepPreview::ZoomToWidthClick);
    connect(m_zoomTo100, &QToolButton::clicked, this, &TFormQRepPreview::ZoomTo100Click);
    connect(m_zoomToFit, &QToolButton::clicked, this, &TFormQRepPreview::ZoomToFitClick);
    connect(m_btnZoomOut, &QToolButton::clicked, this, &TFormQRepPreview::BtnZoomOutClick);
    connect(m_btnZoomIn, &QToolButton::clicked, this, &TFormQRepPreview::BtnZoomInClick);
    connect(m_btnPrintSetup, &QToolButton::clicked, this, &TFormQRepPreview::BtnPrintSetupClick);
    connect(m_btnPrint, &QToolButton::clicked, this, &TFormQRepPreview::BtnPrintClick);
    connect(m_btnSave, &QToolButton::clicked, this, &TFormQRepPreview::BtnSaveClick);
    connect(m_btnLoad, &QToolButton::clicked, this, &TFormQRepPreview::BtnLoadClick);

    auto separador = [&] {
        auto *s = new QFrame(barra);
        s->setFrameShape(QFrame::VLine);
        s->setFrameShadow(QFrame::Sunken);
        h->addSpacing(4);
        h->addWidget(s);
        h->addSpacing(4);
    };
    for (QToolButton *b : {m_sbFirstPage, m_sbPreviousPage, m_sbNextPage, m_sbLastPage})
        h->addWidget(b);
    separador();
    for (QToolButton *b : {m_zoomToWidth, m_zoomTo100, m_zoomToFit, m_btnZoomOut, m_btnZoomIn})
        h->addWidget(b);
    separador();
    for (QToolButton *b : {m_btnPrintSetup, m_btnPrint})
        h->addWidget(b);
    separador();
    for (QToolButton *b : {m_btnSave, m_btnLoad})
        h->addWidget(b);
    separador();
    // The sample text sizes the panel for four-digit counts; the panel stays hidden until the
    // report is complete.
    m_panelNumPag = new QLabel(QStringLiteral(" Página 9999 de 9999"), barra);
    m_panelNumPag->setObjectName(QStringLiteral("PanelNumPag"));
    m_panelNumPag->setFrameShape(QFrame::StyledPanel);
    m_panelNumPag->setFrameShadow(QFrame::Sunken);
    m_panelNumPag->setMinimumWidth(m_panelNumPag->sizeHint().width() + 8);
    m_panelNumPag->hide();
    h->addWidget(m_panelNumPag);
    h->addStretch(1);
    // El botón de cerrar, siempre al final de la barra.
    m_btnCerrar = new QPushButton(QStringLiteral("&Cerrar"), barra);
    m_btnCerrar->setObjectName(QStringLiteral("BtnCerrar"));
    m_btnCerrar->setToolTip(QStringLiteral("Cerrar la ventana"));
    m_btnCerrar->setIcon(IconoTema({"window-close", "application-exit"}));
    m_btnCerrar->setAutoDefault(false);
    m_btnCerrar->installEventFilter(this);
    // The button goes through close(), and so through closeEvent and PuedeCerrar.
    connect(m_btnCerrar, &QPushButton::clicked, this, &QWidget::close);
    h->addWidget(m_btnCerrar);

    m_vista = new QScrollArea(this);
    m_vista->setObjectName(QStringLiteral("QRPreview"));
    m_vista->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_vista->setBackgroundRole(QPalette::Dark);
    m_vista->setFocusPolicy(Qt::NoFocus);
    m_hoja = new tHojaInforme(m_vista);
    m_vista->setWidget(m_hoja);
    // The sheet keeps the size set in tHojaInforme::Fijar, and the scroll area shows bars when it
    // is larger than the viewport.
    m_vista->setWidgetResizable(false);
    // Filtered so the page can be dragged with the mouse.
    m_hoja->installEventFilter(this);
    m_hoja->setContextMenuPolicy(Qt::CustomContextMenu);

    // Menú emergente de la página: los textos son las pistas de los botones.
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("ppMenu"));
    // Each menu item copies the icon and tooltip of a toolbar button and triggers the same slot.
    auto item = [this](QToolButton *b, const char *nombre) {
        QAction *a = m_menu->addAction(b->icon(), b->toolTip());
        a->setObjectName(QString::fromLatin1(nombre));
        return a;
    };
    QAction *hoja = item(m_zoomToFit, "opZoomToFit");
    QAction *cien = item(m_zoomTo100, "opZoomTo100");
    QAction *ancho = item(m_zoomToWidth, "opZoomToWidth");
    m_menu->addSeparator();
    QAction *imprimir = item(m_btnPrint, "opImprimir");
    m_menu->addSeparator();
    QAction *cerrar = m_menu->addAction(m_btnCerrar->icon(), m_btnCerrar->toolTip());
    cerrar->setObjectName(QStringLiteral("opCerrar"));
    for (QAction *a : {hoja, cien, ancho})
        a->setCheckable(true);
    connect(hoja, &QAction::triggered, this, &TFormQRepPreview::ZoomToFitClick);
    connect(cien, &QAction::triggered, this, &TFormQRepPreview::ZoomTo100Click);
    connect(ancho, &QAction::triggered, this, &TFormQRepPreview::ZoomToWidthClick);
    connect(imprimir, &QAction::triggered, this, &TFormQRepPreview::BtnPrintClick);
    connect(cerrar, &QAction::triggered, this, &QWidget::close);
    // The menu copies its check and enabled states from the buttons each time it opens, so both
    // stay in step.
    connect(m_menu, &QMenu::aboutToShow, this, [=, this] {
        hoja->setChecked(m_zoomToFit->isChecked());
        cien->setChecked(m_zoomTo100->isChecked());
        ancho->setChecked(m_zoomToWidth->isChecked());
        imprimir->setEnabled(m_btnPrint->isEnabled());
    });
    connect(m_hoja, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { m_menu->popup(m_hoja->mapToGlobal(p)); });

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(barra);
    v->addWidget(m_vista, 1);
    // Fit to width is the starting mode; PrimeraPagina applies it.
    m_zoomToWidth->setChecked(true);
}

void TFormQRepPreview::Previsualizar(tDefinicionInforme &definicion, bool imprimir, bool guardar, QWidget *padre)
{
    {
        // The window lives only in this block, so it is destroyed before the close callback runs.
        TFormQRepPreview ventana(padre);
        ventana.Preparar(definicion, imprimir, guardar);
        ventana.setWindowState(ventana.windowState() | Qt::WindowMaximized);
        ventana.exec();
    }
    // The callback runs after every modal preview and stays set for later ones.
    if (AvisoAlCerrar())
        AvisoAlCerrar()();
    // The current directory is set back to the program folder after each preview.
    QDir::setCurrent(CarpetaPrograma());
}

void TFormQRepPreview::Iniciar(tDefinicionInforme &definicion, bool imprimir, bool guardar)
{
    // Modeless variant: it returns at once while the timer produces pages.
    Preparar(definicion, imprimir, guardar);
    showMaximized();
}

void TFormQRepPreview::Preparar(tDefinicionInforme &definicion, bool imprimir, bool guardar)
{
    m_definicion = &definicion;
    m_imprimir = imprimir;
    m_guardar = guardar;
    // m_documento is taken once here, and pages produced later are read through it.
    m_productor = std::make_unique<tProductorInforme>(definicion, MedidorInforme());
    m_documento = m_productor->Documento();
    m_titulo = m_documento->titulo;
    // The state flags are reset, so each preparation starts with no pages shown.
    m_primeraHecha = false;
    m_completo = false;
    m_pagina = 0;
    setWindowTitle(QLatin1Char(' ') + (m_titulo.isEmpty() ? QStringLiteral(" Informe sin título") : m_titulo) +
                   QString(15, QLatin1Char(' ')) + QStringLiteral("(generando el informe; por favor, espere...)"));
    HabilitarSegunEstado();
    QScreen *pantalla = screen() ? screen() : QGuiApplication::primaryScreen();
    if (pantalla)
        setGeometry(pantalla->availableGeometry());
    AjustarBotonCerrar();
    // Starts the first slice of production.
    m_temporizador->start();
}

int TFormQRepPreview::NumPaginas() const
{
    return m_documento ? m_documento->NumPaginas() : 0;
}

bool TFormQRepPreview::Generando() const
{
    // A producer that has been reset, after an error, a load or closing, counts as not generating.
    return m_productor && m_productor->EstadoActual() != tProductorInforme::Terminado;
}

void TFormQRepPreview::ProducirTramo()
{
    if (!m_productor)
        return;
    // Pages are produced until 40 ms have passed. A page already started still finishes, so a
    // slice can take longer than kTramoMs.
    QElapsedTimer reloj;
    reloj.start();
    try {
        while (m_productor->ProducirPagina()) {
            PaginaDisponible();
            if (reloj.elapsed() >= kTramoMs)
                break;
        }
    } catch (const std::exception &e) {
        // Lo preparado hasta el fallo se queda; el informe se da por acabado.
        m_productor.reset();
        ReportarError(e, QStringLiteral("Error al preparar el informe."));
    }
    // Another slice is scheduled while the producer is still working. Otherwise the report is
    // taken as finished, even after an error.
    if (Generando())
        m_temporizador->start();
    else
        InformeCompleto();
}

void TFormQRepPreview::PaginaDisponible()
{
    // Only the first page triggers the setup; later pages just update the title.
    if (!m_primeraHecha)
        PrimeraPagina();
    ActualizarTitulo();
}

void TFormQRepPreview::PrimeraPagina()
{
    // Shows page 1; FijarModo computes the zoom, and through CambiarZoom hands the page to the
    // sheet.
    m_primeraHecha = true;
    m_pagina = 1;
    m_sePage->setText(QStringLiteral("1"));
    m_sePage->setEnabled(true);
    m_btnCerrar->setEnabled(true);
    FijarModo(AjustarAncho);
    FocoEnCerrar();
}

void TFormQRepPreview::InformeCompleto()
{
    // Guards against finishing twice.
    if (m_completo)
        return;
    m_completo = true;
    if (!m_primeraHecha && NumPaginas() > 0)
        PrimeraPagina();
    // Un informe que falló antes de su primera página se puede cerrar igualmente.
    m_btnCerrar->setEnabled(true);
    ActualizarTitulo();
    ActualizarEtiquetaPagina();
    m_panelNumPag->show();
    HabilitarSegunEstado();
}

void TFormQRepPreview::ActualizarTitulo()
{
    const QString base = QLatin1Char(' ') + (m_titulo.isEmpty() ? QStringLiteral(" Informe sin título") : m_titulo) +
                         QString(15, QLatin1Char(' '));
    if (!m_productor) {
        setWindowTitle(base);
        return;
    }
    switch (m_productor->EstadoActual()) {
    case tProductorInforme::Preparado: setWindowTitle(base + QStringLiteral("(preparado)")); break;
    case tProductorInforme::Procesando:
        // Pages ready plus one: with 4 pages done, the title says page 5 is being processed.
        setWindowTitle(base + QStringLiteral("(procesando la página %1)").arg(NumPaginas() + 1));
        break;
    case tProductorInforme::Terminado: setWindowTitle(base); break;
    }
}

void TFormQRepPreview::ActualizarEtiquetaPagina()
{
    m_panelNumPag->setText(QStringLiteral(" Página %1 de %2").arg(m_pagina).arg(NumPaginas()));
}

void TFormQRepPreview::HabilitarSegunEstado()
{
    // While printing or saving, the report counts as not complete, so all four buttons are off
    // meanwhile.
    const bool completo = m_completo && !m_imprimiendo;
    m_btnPrint->setEnabled(completo && m_imprimir && NumPaginas() > 0);
    m_btnPrintSetup->setEnabled(completo && m_imprimir && NumPaginas() > 0);
    m_btnSave->setEnabled(completo && m_guardar && NumPaginas() > 0);
    // Loading needs no pages, so a report that produced none can still be replaced.
    m_btnLoad->setEnabled(completo && m_guardar);
    // Before the first page the page field stays off, and Cerrar is enabled only once production
    // has ended.
    if (!m_primeraHecha) {
        m_sePage->setEnabled(false);
        m_btnCerrar->setEnabled(m_completo);
    }
}

void TFormQRepPreview::IrAPagina(int pagina)
{
    if (NumPaginas() == 0)
        return;
    // Clamped: with 12 pages, 15 shows page 12 and 0 shows page 1. The sheet counts from 0.
    m_pagina = qBound(1, pagina, NumPaginas());
    m_hoja->Fijar(m_documento, m_pagina - 1, m_zoom);
    // The counter panel is visible only once the report is complete.
    if (m_completo)
        ActualizarEtiquetaPagina();
}

void TFormQRepPreview::FocoEnCerrar()
{
    m_btnCerrar->setFocus(Qt::OtherFocusReason);
}

void TFormQRepPreview::sbFirstPageClick()
{
    if (NumPaginas() == 0)
        return;
    m_sePage->setText(QStringLiteral("1"));
    IrAPagina(1);
    FocoEnCerrar();
}

void TFormQRepPreview::sbPreviousPageClick()
{
    // The current page is read from the field's text, so these buttons follow what the field
    // shows.
    const int n = m_sePage->text().toInt();
    if (n > 1) {
        m_sePage->setText(QString::number(n - 1));
        IrAPagina(n - 1);
    }
    FocoEnCerrar();
}

void TFormQRepPreview::sbNextPageClick()
{
    const int n = m_sePage->text().toInt();
    if (n < NumPaginas()) {
        m_sePage->setText(QString::number(n + 1));
        IrAPagina(n + 1);
    }
    FocoEnCerrar();
}

void TFormQRepPreview::sbLastPageClick()
{
    if (NumPaginas() == 0)
        return;
    m_sePage->setText(QString::number(NumPaginas()));
    IrAPagina(NumPaginas());
    FocoEnCerrar();
}

void TFormQRepPreview::PaginaEscrita(const QString &texto)
{
    // Empty text is ignored here; editingFinished restores it later.
    if (texto.isEmpty() || NumPaginas() == 0)
        return;
    const int n = texto.toInt();
    // An out-of-range number is replaced by the current page and selected, so the next key
    // overwrites it.
    if (n <= 0 || n > NumPaginas()) {
        m_sePage->setText(QString::number(m_pagina));
        m_sePage->selectAll();
        IrAPagina(m_pagina);
        return;
    }
    IrAPagina(n);
}

void TFormQRepPreview::FijarModo(Modo modo)
{
    m_modo = modo;
    m_zoomToWidth->setChecked(modo == AjustarAncho);
    m_zoomTo100->setChecked(modo == Tamano100);
    m_zoomToFit->setChecked(modo == HojaEntera);
    AplicarModo();
}

// Computes the zoom of the chosen mode from the viewport size and the page size at zoom 100.
void TFormQRepPreview::AplicarModo()
{
    if (m_modo == SinModo)
        return;
    int zoom = 100;
    if (m_modo != Tamano100) {
        const QSize hoja = m_hoja->TamanoHoja(100);
        const int barra = m_vista->verticalScrollBar()->sizeHint().width();
        // Fit to width also reserves the vertical scroll bar's width, leaving room for it when the
        // fitted page is taller than the viewport.
        const double ancho = double(m_vista->viewport()->width() - 2 * kMargenHoja - (m_modo == AjustarAncho ? barra : 0));
        const double alto = double(m_vista->viewport()->height() - 2 * kMargenHoja);
        double z = ancho / hoja.width();
        // Example of a whole page in a viewport 700 pixels high: (700 − 20) / 1123 = 0.6055, which
        // is used when smaller than the width ratio.
        if (m_modo == HojaEntera)
            z = std::min(z, alto / hoja.height());
        // Example: viewport 1000 wide, A4 794 wide, bar 17: (1000 − 20 − 17) / 794 = 1.2128, so
        // zoom 121. The result is floored at 5 and not held within kZoomMinimo..kZoomMaximo.
        zoom = std::max(5, int(std::floor(z * 100)));
    }
    // The mode stays selected, so a resize applies it again.
    CambiarZoom(zoom, false);
}

void TFormQRepPreview::CambiarZoom(int zoom, bool soltarModos)
{
    QScrollBar *h = m_vista->horizontalScrollBar();
    QScrollBar *v = m_vista->verticalScrollBar();
    // Maximums and positions are read before the sheet is resized, since they change with it.
    const int maxH = h->maximum();
    const int maxV = v->maximum();
    const int posH = h->value();
    const int posV = v->value();
    m_zoom = zoom;
    // A manual zoom clears the mode, so resizing the window no longer changes the zoom.
    if (soltarModos) {
        m_modo = SinModo;
        for (QToolButton *b : {m_zoomToWidth, m_zoomTo100, m_zoomToFit})
            b->setChecked(false);
    }
    m_hoja->Fijar(m_documento, m_pagina - 1, m_zoom);
    // Cada barra conserva su posición relativa.
    if (maxH > 0)
        h->setValue(std::min(h->maximum(), int(std::lround(double(posH) * h->maximum() / maxH))));
    if (maxV > 0)
        v->setValue(std::min(v->maximum(), int(std::lround(double(posV) * v->maximum() / maxV))));
}

void TFormQRepPreview::ZoomToWidthClick()
{
    FijarModo(AjustarAncho);
}

void TFormQRepPreview::ZoomTo100Click()
{
    FijarModo(Tamano100);
}

void TFormQRepPreview::ZoomToFitClick()
{
    FijarModo(HojaEntera);
}

void TFormQRepPreview::BtnZoomOutClick()
{
    // Steps of 20 down to 50: a fitted zoom of 121 goes to 101, and 60 goes to 50.
    const int nuevo = std::max(kZoomMinimo, m_zoom - kPasoZoom);
    if (nuevo != m_zoom)
        CambiarZoom(nuevo, true);
    FocoEnCerrar();
}

void TFormQRepPreview::BtnZoomInClick()
{
    // Steps of 20 up to 300.
    const int nuevo = std::min(kZoomMaximo, m_zoom + kPasoZoom);
    if (nuevo != m_zoom)
        CambiarZoom(nuevo, true);
    FocoEnCerrar();
}

void TFormQRepPreview::Desplazar(int dx, int dy)
{
    QScrollBar *h = m_vista->horizontalScrollBar();
    QScrollBar *v = m_vista->verticalScrollBar();
    h->setValue(qBound(0, h->value() + dx, h->maximum()));
    v->setValue(qBound(0, v->value() + dy, v->maximum()));
}

void TFormQRepPreview::Imprimir(bool conDialogo)
{
    if (!m_documento || NumPaginas() == 0)
        return;
    // m_imprimiendo turns the buttons off and makes PuedeCerrar false until this method ends.
    m_imprimiendo = true;
    HabilitarSegunEstado();
    CursorOcupado();
    // Mientras se imprime la ventana sigue respondiendo, pero no se cierra.
    const tAvancePaginas avance = [](int) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return true;
    };
    try {
        if (conDialogo) {
            QPrinter impresora(QPrinter::HighResolution);
            impresora.setDocName(m_titulo);
            QPrintDialog dialogo(&impresora, this);
            dialogo.setObjectName(QStringLiteral("DialogoImpresion"));
            // The dialog offers only pages 1..NumPaginas; ImprimirDocumento then applies the
            // chosen range.
            dialogo.setMinMax(1, NumPaginas());
            // The busy cursor is removed while the dialog waits for the user.
            RestaurarCursor();
            const bool aceptado = dialogo.exec() == QDialog::Accepted;
            CursorOcupado();
            if (aceptado)
                ImprimirDocumento(*m_documento, impresora, avance);
        } else if (!QPrinterInfo::availablePrinters().isEmpty()) {
            QPrinter impresora(QPrinter::HighResolution);
            impresora.setDocName(m_titulo);
            ImprimirDocumento(*m_documento, impresora, avance);
        } else {
            // Sin impresora instalada, el informe se imprime en un fichero PDF.
            RestaurarCursor();
            QString ruta = ElegirFicheroGuardar(QStringLiteral("Imprimir en un fichero PDF"),
                                                QDir::homePath() + QStringLiteral("/informe.pdf"), kFormatoPdf);
            CursorOcupado();
            if (!ruta.isEmpty()) {
                // A name without a dot gets ".pdf"; a name with any dot is kept as typed.
                if (!QFileInfo(ruta).fileName().contains(QLatin1Char('.')))
                    ruta += QStringLiteral(".pdf");
                EscribirPdf(*m_documento, ruta, avance);
            }
        }
    } catch (const std::exception &e) {
        ReportarError(e, QStringLiteral("Error al imprimir el informe."));
    }
    // Reached after success, cancellation or a reported error, so the window is always unlocked
    // again.
    RestaurarCursor();
    m_imprimiendo = false;
    HabilitarSegunEstado();
    FocoEnCerrar();
}

void TFormQRepPreview::BtnPrintClick()
{
    // The slot is reached from the popup menu as well as from the button, so the enabled state is
    // checked here.
    if (!m_btnPrint->isEnabled())
        return;
    // Prints without a dialog only after the confirmation is accepted.
    if (ConfirmarImpresion(QString()))
        Imprimir(false);
    FocoEnCerrar();
}

void TFormQRepPreview::BtnPrintSetupClick()
{
    // Opens the print dialog first, so the printer and range can be chosen.
    if (m_btnPrintSetup->isEnabled())
        Imprimir(true);
}

void TFormQRepPreview::BtnSaveClick()
{
    if (!m_btnSave->isEnabled() || !m_documento)
        return;
    QString elegido;
    QString ruta = ElegirFicheroGuardar(QStringLiteral("Guardar el informe en un fichero"), QDir::homePath(),
                                        QStringList{kFormatoQrp, kFormatoPdf, kFormatoCsv}.join(QStringLiteral(";;")),
                                        &elegido);
    FocoEnCerrar();
    if (ruta.isEmpty())
        return;
    // El formato es el del filtro elegido; si el diálogo no lo dice, el de la extensión.
    const QString extension = QFileInfo(ruta).suffix().toLower();
    int formato = 0;
    // formato is 0 for qrp, 1 for PDF and 2 for CSV. With no filter reported, "datos.csv" is saved
    // as CSV; with the PDF filter, "informe" becomes "informe.pdf". A name with a dot keeps its
    // extension even if the filter differs.
    if (elegido == kFormatoPdf || (elegido.isEmpty() && extension == QStringLiteral("pdf")))
        formato = 1;
    else if (elegido == kFormatoCsv || (elegido.isEmpty() && extension == QStringLiteral("csv")))
        formato = 2;
    if (!QFileInfo(ruta).fileName().contains(QLatin1Char('.')))
        ruta += formato == 0 ? QStringLiteral(".qrp") : formato == 1 ? QStringLiteral(".pdf") : QStringLiteral(".csv");
    // Saving uses m_imprimiendo too, locking the buttons and closing.
    m_imprimiendo = true;
    HabilitarSegunEstado();
    CursorOcupado();
    try {
        if (formato == 0)
            m_documento->Guardar(ruta);
        else if (formato == 1)
            EscribirPdf(*m_documento, ruta, [](int) {
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                return true;
            });
        else
            m_documento->GuardarCsv(ruta);
    } catch (const std::exception &e) {
        ReportarError(e, QStringLiteral("Error al guardar el informe."));
    }
    RestaurarCursor();
    m_imprimiendo = false;
    HabilitarSegunEstado();
}

void TFormQRepPreview::BtnLoadClick()
{
    if (!m_btnLoad->isEnabled())
        return;
    const QString ruta =
        ElegirFicheroAbrir(QStringLiteral("Cargar un informe desde un fichero"), QDir::homePath(), kFiltroQrp);
    FocoEnCerrar();
    if (!ruta.isEmpty())
        CargarFichero(ruta);
}

void TFormQRepPreview::CargarFichero(const QString &ruta)
{
    const QString titulo = QStringLiteral("Error al cargar fichero de informe");
    // The path must name an existing file before any read is attempted.
    if (!QFileInfo(ruta).isFile()) {
        MostrarAviso(titulo, QStringLiteral("No se puede cargar fichero seleccionado: ") + ruta, AvisoError);
        return;
    }
    std::shared_ptr<tDocumentoInforme> cargado;
    CursorOcupado();
    try {
        // On an ErrorVelquin the message is shown, and the report being viewed stays as it was.
        cargado = std::make_shared<tDocumentoInforme>(tDocumentoInforme::Cargar(ruta));
    } catch (const ErrorVelquin &e) {
        RestaurarCursor();
        MostrarAviso(titulo, e.Mensaje(), AvisoError);
        return;
    }
    RestaurarCursor();
    // El informe cargado sustituye al que se estaba viendo.
    m_temporizador->stop();
    m_productor.reset();
    m_documento = cargado;
    // A report without a title is named after its file.
    m_titulo = m_documento->titulo.isEmpty() ? QFileInfo(ruta).fileName() : m_documento->titulo;
    const int n = NumPaginas();
    // With 5 pages the title ends in " - 5 páginas"; with one, in " - 1 página".
    setWindowTitle(m_titulo + QStringLiteral(" - ") + QString::number(n) +
                   (n == 1 ? QStringLiteral(" página") : QStringLiteral(" páginas")));
    m_completo = true;
    // PrimeraPagina applies fit to width, and IrAPagina(1) draws the loaded report's first page.
    PrimeraPagina();
    IrAPagina(1);
    ActualizarEtiquetaPagina();
    m_panelNumPag->show();
    HabilitarSegunEstado();
}

bool TFormQRepPreview::PuedeCerrar() const
{
    // Closing waits until production and printing are over and Cerrar is enabled.
    return !Generando() && !m_imprimiendo && m_btnCerrar->isEnabled();
}

void TFormQRepPreview::closeEvent(QCloseEvent *e)
{
    if (!PuedeCerrar()) {
        e->ignore();
        return;
    }
    // The timer is stopped and the producer released before the base class closes the window.
    m_temporizador->stop();
    m_productor.reset();
    tFormBase::closeEvent(e);
}

void TFormQRepPreview::reject()
{
    // Esc goes through reject and follows the same rule.
    if (PuedeCerrar())
        tFormBase::reject();
}

void TFormQRepPreview::keyPressEvent(QKeyEvent *e)
{
    // Las combinaciones con Alt no llegan a ningún menú mientras se ve el informe.
    if (e->modifiers() & Qt::AltModifier) {
        // Accepting the event keeps the base class from handling it.
        e->accept();
        return;
    }
    tFormBase::keyPressEvent(e);
}

void TFormQRepPreview::resizeEvent(QResizeEvent *e)
{
    tFormBase::resizeEvent(e);
    AjustarBotonCerrar();
    // Once there is a page, a resize applies the zoom mode again; with no mode set, nothing
    // changes.
    if (m_primeraHecha)
        AplicarModo();
}

void TFormQRepPreview::AjustarBotonCerrar()
{
    // En pantallas estrechas el botón pierde su texto y queda del ancho de un botón de zoom.
    QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    // Screens under 700 pixels wide count as narrow.
    const bool estrecha = s && s->geometry().width() < 700;
    m_btnCerrar->setText(estrecha ? QString() : QStringLiteral("&Cerrar"));
    if (estrecha) {
        // On a narrow screen the width is fixed to that of a zoom button; otherwise the limits are
        // released.
        m_btnCerrar->setFixedWidth(m_zoomToWidth->sizeHint().width());
    } else {
        m_btnCerrar->setMinimumWidth(0);
        m_btnCerrar->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

bool TFormQRepPreview::eventFilter(QObject *objeto, QEvent *evento)
{
    // Focus returns to the close button after most actions, so these keys act on the report from
    // there.
    if (objeto == m_btnCerrar && evento->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(evento);
        // Plus and minus zoom only from the numeric keypad; elsewhere they are left to the button.
        const bool teclado = k->modifiers() & Qt::KeypadModifier;
        switch (k->key()) {
        case Qt::Key_PageDown: sbNextPageClick(); return true;
        case Qt::Key_PageUp: sbPreviousPageClick(); return true;
        case Qt::Key_End: sbLastPageClick(); return true;
        case Qt::Key_Home: sbFirstPageClick(); return true;
        case Qt::Key_Minus:
            if (teclado) {
                BtnZoomOutClick();
                return true;
            }
            break;
        case Qt::Key_Plus:
            if (teclado) {
                BtnZoomInClick();
                return true;
            }
            break;
        case Qt::Key_Up: Desplazar(0, -kPasoTeclas); return true;
        case Qt::Key_Down: Desplazar(0, kPasoTeclas); return true;
        case Qt::Key_Left: Desplazar(-kPasoTeclas, 0); return true;
        case Qt::Key_Right: Desplazar(kPasoTeclas, 0); return true;
        case Qt::Key_P:
            // P without Ctrl or Alt jumps to the page field.
            if (!(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && m_sePage->isEnabled()) {
                m_sePage->setFocus(Qt::ShortcutFocusReason);
                m_sePage->selectAll();
                return true;
            }
            break;
        default: break;
        }
    }
    // Clicking the label focuses the page field and selects its text.
    if (objeto == m_label1 && evento->type() == QEvent::MouseButtonRelease && m_sePage->isEnabled()) {
        m_sePage->setFocus(Qt::MouseFocusReason);
        m_sePage->selectAll();
        return true;
    }
    if (objeto == m_sePage && evento->type() == QEvent::FocusIn)
        QTimer::singleShot(0, m_sePage, [this] { m_sePage->selectAll(); });
    if (objeto == m_hoja) {
        switch (evento->type()) {
        case QEvent::MouseButtonPress: {
            auto *m = static_cast<QMouseEvent *>(evento);
            // The right button is left for the context menu.
            if (m->button() == Qt::RightButton)
                break;
            m_arrastrando = true;
            // The drag starts from the global mouse point and the scroll positions at the time of
            // the press.
            m_puntoArrastre = m->globalPosition().toPoint();
            m_posicionArrastre = QPoint(m_vista->horizontalScrollBar()->value(), m_vista->verticalScrollBar()->value());
            m_hoja->setCursor(Qt::SizeAllCursor);
            return true;
        }
        case QEvent::MouseMove:
            if (m_arrastrando) {
                // The offset from the start is subtracted, so moving the mouse right scrolls left
                // and the page follows the pointer.
                const QPoint d = m_puntoArrastre - static_cast<QMouseEvent *>(evento)->globalPosition().toPoint();
                QScrollBar *h = m_vista->horizontalScrollBar();
                QScrollBar *v = m_vista->verticalScrollBar();
                h->setValue(qBound(0, m_posicionArrastre.x() + d.x(), h->maximum()));
                v->setValue(qBound(0, m_posicionArrastre.y() + d.y(), v->maximum()));
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            if (m_arrastrando) {
                m_arrastrando = false;
                m_hoja->unsetCursor();
                // Focus returns to the close button, so the keyboard keeps working after a drag.
                FocoEnCerrar();
                return true;
            }
            break;
        default: break;
        }
    }
    return tFormBase::eventFilter(objeto, evento);
}

} // namespace velquin
