/*
 * Builds the small windows shown around the main window: a frameless splash panel, the About
 * dialog, the main-currency notice, and a cover widget that paints its own background. The splash
 * and About windows share the anonymous-namespace helpers, so their name, version and long-date
 * labels are built the same way at different sizes. The splash keeps no per-instance state; its
 * close callback lives in one function-local static that FijarAvisoAlCerrar replaces and every
 * TFormIntro destructor reads. The currency notice keeps the caller's option value until its
 * Aceptar button overwrites it from the checkbox, and the caller reads the result afterwards
 * through PresentarAlArrancar.
 */
#include "gui/principal/VentanasPrograma.h"

#include <functional>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/comun/FormatosPrograma.h"
#include "core/comun/TextosFijos.h"
#include "core/comun/UtilSistema.h"
#include "gui/comun/Iconos.h"

namespace velquin {

namespace {

// A function-local static is built on first use, so the callback slot exists before any splash
// window is destroyed; there is one slot shared by all TFormIntro instances, not one per window.
std::function<void()> &AvisoCierreIntro()
{
    static std::function<void()> aviso;
    return aviso;
}

QString FechaVersionLarga()
{
    // The version date text is parsed with a two-digit day, a two-digit month and a four-digit
    // year, in that order; text in any other layout yields an invalid QDate.
    const QDate fecha = QDate::fromString(FechaVersionTexto(), QStringLiteral("dd/MM/yyyy"));
    return FechaLarga(fecha);
}

// Creates a label owned by padre and gives it an object name so it can be looked up by name. Size
// and weight are applied to a copy of the label's own font, so the family and other attributes are
// kept.
QLabel *Etiqueta(const QString &texto, QWidget *padre, int puntos, bool negrita, const char *nombre)
{
    auto *l = new QLabel(texto, padre);
    l->setObjectName(QString::fromLatin1(nombre));
    QFont f = l->font();
    f.setPointSize(puntos);
    f.setBold(negrita);
    l->setFont(f);
    return l;
}

} // namespace

TFormIntro::TFormIntro(QWidget *padre)
    : QWidget(padre, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FormIntro"));
    setWindowTitle(TituloPrograma());
    // The size is fixed before the panel is placed, because setGeometry(rect()) reads the window's
    // rectangle once and the panel does not follow later resizes.
    setFixedSize(371, 316);
    auto *pnl = new QFrame(this);
    pnl->setObjectName(QStringLiteral("PnlDatos"));
    pnl->setFrameShape(QFrame::Panel);
    pnl->setFrameShadow(QFrame::Raised);
    pnl->setLineWidth(2);
    pnl->setGeometry(rect());
    // The colour goes into the panel's palette and only shows because setAutoFillBackground makes
    // the frame paint its Window role.
    QPalette p = pnl->palette();
    p.setColor(QPalette::Window, QColor(193, 208, 213));
    pnl->setPalette(p);
    pnl->setAutoFillBackground(true);

    auto *icono = new QLabel(pnl);
    icono->setObjectName(QStringLiteral("ImgPrograma"));
    icono->setPixmap(DibujoIconoPrograma(96));
    icono->setAlignment(Qt::AlignCenter);
    auto *nombre = Etiqueta(NombrePrograma(), pnl, 22, true, "LblNombreProg");
    nombre->setStyleSheet(QStringLiteral("color: #12543A;"));
    auto *version = Etiqueta(QStringLiteral("Versión ") + VersionPrograma(), pnl, 11, true, "LblVersion");
    auto *fecha = Etiqueta(FechaVersionLarga(), pnl, 10, false, "LblFechaVersion");
    auto *carga = Etiqueta(QStringLiteral(" Cargando el programa..."), pnl, 9, false, "LblCarga");
    // Only the three heading labels are centred; the loading line stays left-aligned inside its
    // sunken frame.
    for (QLabel *l : {nombre, version, fecha})
        l->setAlignment(Qt::AlignCenter);
    carga->setFrameShape(QFrame::StyledPanel);
    carga->setFrameShadow(QFrame::Sunken);

    auto *v = new QVBoxLayout(pnl);
    v->setContentsMargins(18, 22, 18, 14);
    v->addWidget(icono);
    v->addSpacing(6);
    v->addWidget(nombre);
    v->addWidget(version);
    v->addWidget(fecha);
    v->addStretch(1);
    v->addWidget(carga);
}

TFormIntro::~TFormIntro()
{
    // The callback runs only when one has been set. It is not cleared afterwards, so a later
    // splash window calls the same callback again when it is destroyed.
    if (AvisoCierreIntro())
        AvisoCierreIntro()();
}

void TFormIntro::FijarAvisoAlCerrar(std::function<void()> aviso)
{
    // Replaces whatever callback was set before; passing an empty function turns the notice off.
    AvisoCierreIntro() = std::move(aviso);
}

TFormAcercade::TFormAcercade(QWidget *padre) : QDialog(padre)
{
    setObjectName(QStringLiteral("FormAcercade"));
    setWindowTitle(TituloPrograma());
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setProperty("contextoAyuda", 1020);

    auto *icono = new QLabel(this);
    icono->setObjectName(QStringLiteral("ImgPrograma"));
    icono->setPixmap(DibujoIconoPrograma(64));
    auto *nombre = Etiqueta(NombrePrograma(), this, 16, true, "LblNombreProg");
    nombre->setStyleSheet(QStringLiteral("color: #12543A;"));
    auto *version = Etiqueta(QStringLiteral("Versión ") + VersionPrograma(), this, 10, true, "LblVersion");
    auto *fecha = Etiqueta(FechaVersionLarga(), this, 9, false, "LblFechaVersion");
    auto *texto = Etiqueta(QStringLiteral("Contabilidad doméstica: cuentas, apuntes, traspasos,\n"
                                          "operaciones periódicas, listados y copias de seguridad."),
                           this, 9, false, "LblDescripcion");
    auto *linea = new QFrame(this);
    linea->setFrameShape(QFrame::HLine);
    linea->setFrameShadow(QFrame::Sunken);
    auto *aceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    aceptar->setObjectName(QStringLiteral("BtnAceptar"));
    aceptar->setDefault(true);
    connect(aceptar, &QPushButton::clicked, this, &QDialog::accept);

    auto *datos = new QVBoxLayout;
    datos->addWidget(nombre);
    datos->addWidget(version);
    datos->addWidget(fecha);
    auto *arriba = new QHBoxLayout;
    arriba->addWidget(icono, 0, Qt::AlignTop);
    arriba->addSpacing(12);
    arriba->addLayout(datos, 1);
    auto *abajo = new QHBoxLayout;
    abajo->addStretch(1);
    abajo->addWidget(aceptar);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(18, 18, 18, 14);
    v->addLayout(arriba);
    v->addSpacing(8);
    v->addWidget(texto);
    v->addWidget(linea);
    v->addLayout(abajo);
    // The height comes from the layout's size hint and the width is at least 380 pixels: a hint of
    // 320 by 200 gives a fixed 380 by 200, while a hint 420 wide keeps 420.
    setFixedSize(sizeHint().expandedTo(QSize(380, 0)));
}

// m_presentar starts as the caller's value and changes only through the Aceptar button; closing
// the window from its title bar leaves it unchanged.
TFormAvisoMoneda::TFormAvisoMoneda(const QString &simbolo, bool presentar, QWidget *padre)
    : QDialog(padre), m_presentar(presentar)
{
    setObjectName(QStringLiteral("FormAvisoMoneda"));
    setWindowTitle(QStringLiteral("Información sobre la moneda principal"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *texto1 = new QLabel(QStringLiteral("Velquin ha detectado que su sistema operativo está configurado con la "
                                             "siguiente moneda de trabajo, la cual será utilizada como moneda "
                                             "principal:"),
                              this);
    texto1->setWordWrap(true);
    auto *lblMoneda = new QLabel(QStringLiteral("Moneda principal:"), this);
    QFont negrita = lblMoneda->font();
    negrita.setBold(true);
    lblMoneda->setFont(negrita);
    auto *pnlMoneda = new QLabel(simbolo, this);
    pnlMoneda->setObjectName(QStringLiteral("PnlMoneda"));
    pnlMoneda->setFrameShape(QFrame::Panel);
    pnlMoneda->setFrameShadow(QFrame::Sunken);
    pnlMoneda->setAlignment(Qt::AlignCenter);
    pnlMoneda->setMinimumWidth(70);
    QFont grande = pnlMoneda->font();
    grande.setPointSize(12);
    grande.setBold(true);
    pnlMoneda->setFont(grande);
    auto *texto2 = new QLabel(QStringLiteral("Si desea utilizar otra moneda como moneda principal, debe configurar su "
                                             "sistema operativo accediendo a las opciones de configuración en:"),
                              this);
    texto2->setWordWrap(true);
    auto *texto3 = new QLabel(QStringLiteral("Configuración del escritorio, Región e idioma, Formatos."), this);
    texto3->setFont(negrita);
    m_checkNoVolver = new QCheckBox(QStringLiteral("No volver a presentar este aviso"), this);
    m_checkNoVolver->setObjectName(QStringLiteral("CheckNoVolver"));
    // The checkbox shows the inverse of the option, so presentar false opens the dialog with the
    // box already ticked.
    m_checkNoVolver->setChecked(!presentar);
    auto *aceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    aceptar->setObjectName(QStringLiteral("BtnAceptar"));
    aceptar->setDefault(true);
    connect(aceptar, &QPushButton::clicked, this, [this] {
        // The value is read from the checkbox before accept(), so PresentarAlArrancar already
        // holds it when exec() returns.
        m_presentar = !m_checkNoVolver->isChecked();
        accept();
    });

    auto *icono = new QLabel(this);
    icono->setPixmap(DibujoIconoPrograma(48));
    auto *filaMoneda = new QHBoxLayout;
    filaMoneda->addWidget(lblMoneda);
    filaMoneda->addWidget(pnlMoneda);
    filaMoneda->addStretch(1);
    auto *textos = new QVBoxLayout;
    textos->addWidget(texto1);
    textos->addLayout(filaMoneda);
    textos->addSpacing(6);
    textos->addWidget(texto2);
    textos->addWidget(texto3);
    auto *arriba = new QHBoxLayout;
    arriba->addWidget(icono, 0, Qt::AlignTop);
    arriba->addSpacing(10);
    arriba->addLayout(textos, 1);
    auto *abajo = new QHBoxLayout;
    abajo->addWidget(m_checkNoVolver);
    abajo->addStretch(1);
    abajo->addWidget(aceptar);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(16, 16, 16, 12);
    v->addLayout(arriba);
    v->addSpacing(10);
    v->addLayout(abajo);
    setFixedWidth(470);
    // With word-wrapped labels the height depends on the width, so it is taken from
    // heightForWidth(470) when the layout reports one, and otherwise from the size hint.
    setFixedHeight(heightForWidth(470) > 0 ? heightForWidth(470) : sizeHint().height());
}

tPortada::tPortada(QWidget *padre) : QWidget(padre)
{
    setObjectName(QStringLiteral("PnlPortada"));
}

// Paints a diagonal three-stop gradient, then faint horizontal rules, a vertical margin line at
// 12% of the width, and finally the program icon with the name and version centred below it.
void tPortada::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    QLinearGradient fondo(r.topLeft(), r.bottomRight());
    fondo.setColorAt(0, QColor(236, 242, 238));
    fondo.setColorAt(0.55, QColor(205, 224, 212));
    fondo.setColorAt(1, QColor(150, 190, 168));
    p.fillRect(r, fondo);

    // Renglones de libro de cuentas al fondo.
    p.setPen(QPen(QColor(255, 255, 255, 110), 1));
    // Rules start 40 pixels down and repeat every 28 pixels until the bottom edge.
    for (qreal y = 40; y < r.height(); y += 28)
        p.drawLine(QPointF(0, y), QPointF(r.width(), y));
    p.setPen(QPen(QColor(180, 70, 70, 70), 2));
    p.drawLine(QPointF(r.width() * 0.12, 0), QPointF(r.width() * 0.12, r.height()));

    // The icon side is 28% of the height, clamped to 96..220 pixels: a 500-pixel-high cover gives
    // 140, a 200-pixel one rises to 96, and a 1000-pixel one stops at 220.
    const int lado = int(qBound(96.0, r.height() * 0.28, 220.0));
    const QPointF centro = r.center();
    const QPixmap icono = DibujoIconoPrograma(lado);
    // The icon's top sits 0.95 sides above the centre, so its bottom ends 0.05 sides below it; the
    // title starts 0.15 sides below the centre, leaving a gap of a tenth of a side.
    p.drawPixmap(QPointF(centro.x() - lado / 2.0, centro.y() - lado * 0.95), icono);

    QFont f(QStringLiteral("Liberation Sans"));
    f.setBold(true);
    // Font sizes follow the icon side with a floor, using integer division: side 140 gives a
    // 46-pixel title and a 17-pixel subtitle, while side 96 gives 32 and 13.
    f.setPixelSize(qMax(24, lado / 3));
    p.setFont(f);
    p.setPen(QColor(18, 84, 58));
    // The title box is side/2.2 high and the subtitle box starts at its bottom edge, so both lines
    // move together when the cover is resized.
    const QRectF titulo(0, centro.y() + lado * 0.15, r.width(), lado / 2.2);
    p.drawText(titulo, Qt::AlignHCenter | Qt::AlignTop, NombrePrograma());
    f.setBold(false);
    f.setPixelSize(qMax(13, lado / 8));
    p.setFont(f);
    p.setPen(QColor(40, 70, 55));
    p.drawText(QRectF(0, titulo.bottom(), r.width(), lado / 4.0), Qt::AlignHCenter | Qt::AlignTop,
               QStringLiteral("Contabilidad doméstica · Versión ") + VersionPrograma());
}

} // namespace velquin
