/*
 * Shows a modal message window that Preparar lays out from a PeticionAviso. Preparar normalises
 * line breaks, sizes the label to the text, and from that derives the window size, the icon
 * position and which of the three buttons show. The shared click handler reads m_botonesEleccion:
 * choices end the dialog with kPrimeraEleccion + index, and plain messages end with accept or
 * reject. Ejecutar and Elegir then decode exec() accordingly, so Preparar must run before either.
 * InstalarVentanaAvisos registers a presenter that builds one window per request. The panel colour
 * is shared program-wide through a function-local static.
 */
#include "gui/comun/TFormAvisos.h"

#include <cmath>
#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace velquin {

namespace {

QColor &ColorPanelPrograma()
{
    // A default QColor is invalid, so Preparar uses kColorDiseno until FijarColorPanel stores a
    // valid colour.
    static QColor color;
    return color;
}

const QColor kColorDiseno(211, 211, 211);

// Resultado de exec() para el primer botón de una elección (los demás, los siguientes).
constexpr int kPrimeraEleccion = 100;

// Redondeo al entero más próximo, mitades al par.
int RedondearPar(double v)
{
    // The half-to-even result relies on the default round-to-nearest floating-point mode that
    // nearbyint follows; 2.5 gives 2 and 3.5 gives 4.
    return int(std::nearbyint(v));
}

QFont FuenteMensaje()
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(9);
    f.setBold(true);
    return f;
}

QFont FuenteBotones()
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(8);
    return f;
}

void Fondo(QWidget *w, const QColor &color)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, color);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

} // namespace

void TFormAvisos::FijarColorPanel(const QColor &color)
{
    ColorPanelPrograma() = color;
}

QPixmap TFormAvisos::IconoTipo(int tipo)
{
    // Drawn at the device pixel ratio so the 38 logical pixels stay sharp on scaled screens; the
    // ratio is 1.0 when there is no application object.
    const qreal escala = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap px(QSize(kAnchoIcono, kAnchoIcono) * escala);
    px.setDevicePixelRatio(escala);
    px.fill(Qt::transparent);
    QPainter p(&px);
    p.setRenderHint(QPainter::Antialiasing);
    // Shapes are drawn inset 2 px, a 34 × 34 area. The circle gradient's centre sits 6 px up and
    // left of the middle, with radius 0.75 × 34 = 25.5.
    const QRectF r(2, 2, kAnchoIcono - 4, kAnchoIcono - 4);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(24);
    p.setFont(f);
    auto circulo = [&](QColor claro, QColor oscuro, const QString &signo) {
        QRadialGradient g(r.center() - QPointF(6, 6), r.width() * 0.75);
        g.setColorAt(0, claro);
        g.setColorAt(1, oscuro);
        p.setPen(QPen(oscuro.darker(130), 1.2));
        p.setBrush(g);
        p.drawEllipse(r);
        p.setPen(Qt::white);
        p.drawText(r, Qt::AlignCenter, signo);
    };
    switch (tipo) {
    case AvisoInformacion:
        circulo(QColor(120, 170, 240), QColor(25, 85, 180), QStringLiteral("i"));
        break;
    case AvisoAtencion: {
        QPainterPath t;
        t.moveTo(kAnchoIcono / 2.0, 3);
        t.lineTo(kAnchoIcono - 2, kAnchoIcono - 4);
        t.lineTo(2, kAnchoIcono - 4);
        t.closeSubpath();
        QLinearGradient g(0, 0, 0, kAnchoIcono);
        g.setColorAt(0, QColor(255, 225, 90));
        g.setColorAt(1, QColor(235, 165, 0));
        p.setPen(QPen(QColor(150, 100, 0), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(g);
        p.drawPath(t);
        p.setPen(QColor(60, 40, 0));
        p.drawText(QRectF(0, 9, kAnchoIcono, kAnchoIcono - 12), Qt::AlignCenter, QStringLiteral("!"));
        break;
    }
    case AvisoConfirmacion:
        circulo(QColor(130, 200, 140), QColor(30, 120, 60), QStringLiteral("?"));
        break;
    // Error and any unknown type share the red circle. A white cross is drawn from 12.5 to 25.5 on
    // both axes instead of a character.
    default: {
        circulo(QColor(245, 110, 100), QColor(180, 20, 20), QString());
        p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
        const qreal a = 12.5, b = kAnchoIcono - 12.5;
        p.drawLine(QPointF(a, a), QPointF(b, b));
        p.drawLine(QPointF(b, a), QPointF(a, b));
        break;
    }
    }
    return px;
}

TFormAvisos::TFormAvisos(QWidget *padre) : QDialog(padre)
{
    setObjectName(QStringLiteral("FormAvisos"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    m_pnlMensaje = new QWidget(this);
    m_pnlMensaje->setObjectName(QStringLiteral("PnlMensaje"));
    m_pnlMensaje->setFocusPolicy(Qt::StrongFocus);
    Fondo(m_pnlMensaje, kColorDiseno);
    m_pnlBotones = new QWidget(this);
    m_pnlBotones->setObjectName(QStringLiteral("PnlBotones"));
    Fondo(m_pnlBotones, kColorDiseno);

    m_imgAviso = new QLabel(m_pnlMensaje);
    m_imgAviso->setObjectName(QStringLiteral("ImgAviso"));
    m_imgAviso->resize(kAnchoIcono, kAnchoIcono);

    m_lblMensaje = new QLabel(m_pnlMensaje);
    m_lblMensaje->setObjectName(QStringLiteral("LblMensaje"));
    m_lblMensaje->setFont(FuenteMensaje());
    m_lblMensaje->setTextFormat(Qt::PlainText);
    QPalette pl = m_lblMensaje->palette();
    pl.setColor(QPalette::WindowText, QColor(0, 0, 128));
    m_lblMensaje->setPalette(pl);
    m_altoDiseno = QFontMetrics(m_lblMensaje->font()).height();

    m_btnPrimero = new QPushButton(m_pnlBotones);
    m_btnPrimero->setObjectName(QStringLiteral("BtnPrimero"));
    m_btnSegundo = new QPushButton(m_pnlBotones);
    m_btnSegundo->setObjectName(QStringLiteral("BtnSegundo"));
    m_btnTercero = new QPushButton(m_pnlBotones);
    m_btnTercero->setObjectName(QStringLiteral("BtnTercero"));
    m_btnTercero->hide();
    // i is captured by value, so the three handlers see 0, 1 and 2.
    int i = 0;
    for (QPushButton *b : {m_btnPrimero, m_btnSegundo, m_btnTercero}) {
        b->setFont(FuenteBotones());
        b->resize(kAnchoBoton, kAltoBoton);
        // En una elección cada botón da su número; si no, el primero acepta y el segundo no.
        connect(b, &QPushButton::clicked, this, [this, i] {
            if (m_botonesEleccion > 0)
                done(kPrimeraEleccion + i);
            else if (i == 0)
                accept();
            else
                reject();
        });
        ++i;
    }
}

void TFormAvisos::Preparar(const PeticionAviso &pet)
{
    m_tipo = pet.tipo;
    m_segundoPorDefecto = pet.segundoPorDefecto;
    // An empty title falls back to the one TituloTipoAviso gives for the type.
    setWindowTitle(pet.titulo.isEmpty() ? TituloTipoAviso(pet.tipo) : pet.titulo);

    QString texto = pet.texto;
    // "\r\n" is replaced before lone "\r", so a Windows line end becomes one break, not two.
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    m_lblMensaje->setText(texto);

    // Etiqueta a la medida de su texto, sin cortar líneas.
    const QFontMetrics fm(m_lblMensaje->font());
    const QStringList lineas = texto.split(QLatin1Char('\n'));
    int ancho = 0;
    for (const QString &l : lineas)
        ancho = qMax(ancho, fm.horizontalAdvance(l));
    // Height is lines × line height, for example three lines of 15 px give 45. Width is the widest
    // line measured unwrapped.
    int alto = int(lineas.size()) * fm.height();
    // Checked on the original text, since every break is "\n" after the replacement.
    const bool hayRetorno = pet.texto.contains(QLatin1Char('\r')) || pet.texto.contains(QLatin1Char('\n'));
    // Up to 199 px the text stays unwrapped, centred only when it has no line break. At exactly
    // 200 it is left-aligned. Wider text is wrapped at a fixed 500 px and its height measured
    // inside an effectively unlimited 100000 px box.
    if (ancho <= 199) {
        m_lblMensaje->setWordWrap(false);
        m_lblMensaje->setAlignment((hayRetorno ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignTop);
    } else if (ancho == 200) {
        m_lblMensaje->setWordWrap(false);
        m_lblMensaje->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    } else {
        ancho = 500;
        m_lblMensaje->setWordWrap(true);
        m_lblMensaje->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        alto = fm.boundingRect(QRect(0, 0, ancho, 100000), Qt::TextWordWrap | Qt::AlignLeft, texto).height();
    }
    m_lblMensaje->resize(ancho, alto);

    // Una elección lleva botones con su propio texto, a su medida.
    m_botonesEleccion = int(qMin(pet.eleccion.size(), qsizetype(3)));
    const QList<QPushButton *> botones{m_btnPrimero, m_btnSegundo, m_btnTercero};
    int anchoBotones = 0;
    for (int b = 0; b < m_botonesEleccion; ++b) {
        botones[b]->setText(pet.eleccion.at(b));
        // Each choice button is its text width without the '&' mnemonic markers plus 24 px, but
        // never under kAnchoBoton; anchoBotones adds 20 px between buttons.
        botones[b]->resize(qMax(kAnchoBoton, QFontMetrics(FuenteBotones()).horizontalAdvance(
                                                  QString(pet.eleccion.at(b)).remove(QLatin1Char('&'))) + 24),
                           kAltoBoton);
        anchoBotones += botones[b]->width() + (b > 0 ? 20 : 0);
    }

    // For example, one 15 px line gives 41 + 15 + 80 = 136, raised to 150. Narrow text gives width
    // 38 + 260 = 298, and wrapped text gives 500 + 38 + 60 = 598; the button row plus 40 can widen
    // either.
    const int altoVentana = qMax(150, kAltoPanelBotones + alto + 80);
    const int anchoVentana = qMax(ancho > 199 ? ancho + kAnchoIcono + 60 : kAnchoIcono + 260, anchoBotones + 40);
    setFixedSize(anchoVentana, altoVentana);
    const int altoPanel = altoVentana - kAltoPanelBotones;
    m_pnlMensaje->setGeometry(0, 0, anchoVentana, altoPanel);
    m_pnlBotones->setGeometry(0, altoPanel, anchoVentana, kAltoPanelBotones);

    const int arriba = RedondearPar((altoPanel - alto) / 2.0);
    // Centred in the message panel and pushed 20 px right to make room for the icon, which sits 10
    // px further left than the label's own width from its left edge.
    const int izquierda = RedondearPar((anchoVentana - ancho) / 2.0) + 20;
    m_lblMensaje->move(izquierda, arriba);
    // With more than one design-height line the icon aligns with the label's top; with one line it
    // is centred in the panel.
    const int arribaIcono = alto > m_altoDiseno ? arriba : RedondearPar((altoPanel - kAnchoIcono) / 2.0);
    m_imgAviso->move(izquierda - kAnchoIcono - 10, arribaIcono);
    m_imgAviso->setPixmap(IconoTipo(pet.tipo));

    // (41 − 25) / 2 = 8 px from the top of the button panel.
    const int arribaBoton = (kAltoPanelBotones - kAltoBoton) / 2;
    m_btnTercero->hide();
    if (m_botonesEleccion > 0) {
        int x = RedondearPar((anchoVentana - anchoBotones) / 2.0);
        for (int b = 0; b < 3; ++b) {
            botones[b]->setVisible(b < m_botonesEleccion);
            if (b < m_botonesEleccion) {
                botones[b]->move(x, arribaBoton);
                x += botones[b]->width() + 20;
            }
        }
        // In a choice Escape never presses a button, and any request for the second button as
        // default is dropped.
        m_escapeAcepta = false;
        m_segundoPorDefecto = false;
    } else if (pet.botones == BotonesSiNo || pet.botones == BotonesAceptarCancelar) {
        for (QPushButton *b : {m_btnPrimero, m_btnSegundo})
            b->resize(kAnchoBoton, kAltoBoton);
        const bool siNo = pet.botones == BotonesSiNo;
        m_btnPrimero->setText(siNo ? QStringLiteral("&Sí") : QStringLiteral("&Aceptar"));
        m_btnSegundo->setText(siNo ? QStringLiteral("&No") : QStringLiteral("&Cancelar"));
        // Two 75 px buttons 40 px apart, centred. With a 298 px window, x = (298 − 190) / 2 = 54,
        // and the second button sits at 169.
        const int x = RedondearPar((anchoVentana - 2 * kAnchoBoton - 40) / 2.0);
        m_btnPrimero->move(x, arribaBoton);
        m_btnSegundo->move(x + kAnchoBoton + 40, arribaBoton);
        m_btnSegundo->show();
        m_escapeAcepta = false;
    } else {
        // With only "&Aceptar", Escape presses it (see keyPressEvent), and the second button
        // cannot be the default.
        m_escapeAcepta = true;
        m_btnPrimero->resize(kAnchoBoton, kAltoBoton);
        m_btnPrimero->setText(QStringLiteral("&Aceptar"));
        m_btnSegundo->hide();
        m_segundoPorDefecto = false;
        m_btnPrimero->move(RedondearPar((anchoVentana - kAnchoBoton) / 2.0), arribaBoton);
    }
    // The second button is default only when requested and visible. For a choice, pet.porDefecto
    // is clamped into 0 … m_botonesEleccion − 1.
    QPushButton *porDefecto = m_segundoPorDefecto && m_btnSegundo->isVisibleTo(this) ? m_btnSegundo : m_btnPrimero;
    if (m_botonesEleccion > 0)
        porDefecto = botones[qBound(0, pet.porDefecto, m_botonesEleccion - 1)];
    for (QPushButton *b : botones) {
        b->setDefault(b == porDefecto);
        b->setAutoDefault(true);
    }

    // Applied last, replacing the design colour the constructor gave the message panel.
    const QColor panel = ColorPanelPrograma().isValid() ? ColorPanelPrograma() : kColorDiseno;
    Fondo(m_pnlMensaje, panel);
}

void TFormAvisos::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Focus goes to the default button where it can be found; with nothing else suitable it goes
    // to the message panel, which takes strong focus.
    if (m_btnPrimero->isDefault())
        m_btnPrimero->setFocus();
    else if (m_btnTercero->isDefault() && m_btnTercero->isVisibleTo(this))
        m_btnTercero->setFocus();
    else if (m_btnSegundo->isVisibleTo(this))
        m_btnSegundo->setFocus();
    else
        m_pnlMensaje->setFocus();
}

void TFormAvisos::keyPressEvent(QKeyEvent *e)
{
    // Con el botón "&Aceptar" solo, Escape equivale a pulsarlo.
    if (m_escapeAcepta && e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        m_btnPrimero->click();
        return;
    }
    // Any other key, including Escape when two buttons show, goes to QDialog, whose Escape
    // rejects.
    QDialog::keyPressEvent(e);
}

bool TFormAvisos::Ejecutar()
{
    // Beeps for errors, warnings and any type outside 0…3; information and confirmation stay
    // silent.
    if (m_tipo == AvisoError || m_tipo == AvisoAtencion || m_tipo < 0 || m_tipo > 3)
        QApplication::beep();
    return exec() == QDialog::Accepted;
}

int TFormAvisos::Elegir()
{
    if (m_tipo == AvisoError || m_tipo == AvisoAtencion || m_tipo < 0 || m_tipo > 3)
        QApplication::beep();
    // Any result that is not a choice code maps to the last button. For example, Escape gives
    // Rejected (0), so r = −100, and with three buttons the answer is 2.
    const int r = exec() - kPrimeraEleccion;
    return r >= 0 && r < m_botonesEleccion ? r : m_botonesEleccion - 1;
}

void InstalarVentanaAvisos()
{
    InstalarPresentadorAvisos([](const PeticionAviso &p) {
        // A fresh window per request, parented to whichever window is active. It returns 1 or 0
        // for a plain message, or the chosen button's index.
        TFormAvisos ventana(QApplication::activeWindow());
        ventana.Preparar(p);
        return p.eleccion.isEmpty() ? int(ventana.Ejecutar()) : ventana.Elegir();
    });
}

} // namespace velquin
