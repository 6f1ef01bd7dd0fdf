/*
 * Wraps a calculator model, m_calc, in a dialog made of display labels and a grid of buttons, each
 * bound to one model call. Every button, and each key from keyPressEvent, runs through Accion.
 * Accion catches std::exception, reports it, and then refreshes every label from the model in
 * Actualizar, so the widgets never hold state of their own. In Emergente mode the dialog has a
 * fixed size and Enviar is enabled only after FijarEnvioPermitido(true); in Programa mode it can
 * be resized and Enviar depends only on the display. Currency settings are held program-wide by
 * FijarMonedasCalculadora and read by MonedasCalculadora, and are handed to the model at
 * construction.
 */
#include "gui/calculadora/TFmCalculadora.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/comun/Excepcion.h"
#include "gui/comun/UtilControles.h"
#include "gui/comun/IconosUtilidades.h"

namespace velquin {

namespace {

// A function-local static holds the program-wide currency settings. Button labels are set from the
// model's settings only in Construir, so a later change shows only in dialogs built after it.
tMonedasCalculadora &MonedasPrograma()
{
    static tMonedasCalculadora monedas;
    return monedas;
}

// Colores de los grupos de teclas.
const QColor kCifras(252, 252, 252);
const QColor kOperadores(222, 232, 248);
const QColor kFunciones(236, 236, 244);
const QColor kMemoria(224, 240, 224);
const QColor kConstante(250, 243, 212);
const QColor kBorrado(250, 224, 222);
const QColor kMonedas(232, 226, 246);
const QColor kFondoPantalla(226, 236, 220);
const QColor kTextoPantalla(20, 30, 20);
const QColor kFondoHistorial(244, 246, 242);
const QColor kTextoHistorial(0, 0, 128);

// Caja de texto de la calculadora: reserva sitio para un número de caracteres
// y, si el texto no cabe, lo dibuja más pequeño en lugar de cortarlo.
class tPanelCalc : public QLabel {
public:
    // caracteres is the width to reserve, counted in '0' characters of the label's font.
    tPanelCalc(const char *nombre, int caracteres, Qt::Alignment alineacion, QWidget *padre)
        : QLabel(padre), m_caracteres(caracteres)
    {
        setObjectName(QString::fromLatin1(nombre));
        setAlignment(alineacion | Qt::AlignVCenter);
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setMargin(0);
        setAutoFillBackground(true);
        setTextFormat(Qt::PlainText);
    }
    QSize sizeHint() const override
    {
        const QFontMetrics fm(font());
        // For example, with '0' 8 px wide and 13 characters, the width is 104 + 2*frameWidth + 8,
        // and the height is one text line plus the frame and 6 px.
        return QSize(fm.horizontalAdvance(QLatin1Char('0')) * m_caracteres + 2 * frameWidth() + 8,
                     fm.height() + 2 * frameWidth() + 6);
    }
    // Making the minimum equal to the hint stops layouts from squeezing the box below its reserved
    // width.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *e) override
    {
        // Calling QFrame instead of QLabel draws the frame and background but not the label text,
        // so the text is drawn only once below, with the reduced font.
        QFrame::paintEvent(e);
        if (text().isEmpty())
            return;
        QPainter p(this);
        const QRect r = contentsRect().adjusted(4, 0, -4, 0);
        QFont f = font();
        // Shrinks in 0.5 pt steps until the text fits the inset rectangle or the size reaches 5
        // pt; below that the text may overflow.
        while (QFontMetrics(f).horizontalAdvance(text()) > r.width() && f.pointSizeF() > 5)
            f.setPointSizeF(f.pointSizeF() - 0.5);
        p.setFont(f);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(r, int(alignment()), text());
    }

private:
    int m_caracteres;
};

// With autoFillBackground, Window fills the box, and paintEvent draws its text with WindowText.
void Colores(QWidget *w, const QColor &fondo, const QColor &texto)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, fondo);
    p.setColor(QPalette::WindowText, texto);
    w->setPalette(p);
}

} // namespace

void FijarMonedasCalculadora(const tMonedasCalculadora &monedas)
{
    MonedasPrograma() = monedas;
}

const tMonedasCalculadora &MonedasCalculadora()
{
    return MonedasPrograma();
}

// Delegates with Emergente, so this constructor builds the fixed-size pop-up variant.
TFmCalculadora::TFmCalculadora(QWidget *padre, const tMonedasCalculadora &monedas)
    : TFmCalculadora(Modo::Emergente, padre, monedas)
{
}

TFmCalculadora::TFmCalculadora(Modo modo, QWidget *padre, const tMonedasCalculadora &monedas)
    : QDialog(padre), m_modo(modo)
{
    m_calc.FijarMonedas(monedas);
    setObjectName(QStringLiteral("FmCalculadora"));
    setWindowTitle(QStringLiteral("Calculadora"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The dialog takes the keyboard itself, and every button is NoFocus, so all keys reach
    // keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    Construir();
    Actualizar();
}

// A null pista leaves the button without a tooltip, and an empty accion leaves it unconnected. A
// connected button runs its action through Accion, so errors are reported and the labels are
// refreshed.
QToolButton *TFmCalculadora::Boton(const char *nombre, const QString &texto, const char *pista,
                                   const std::function<void()> &accion, const QColor &color)
{
    auto *b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(nombre));
    b->setText(texto);
    if (pista)
        FijarPista(b, QString::fromUtf8(pista));
    b->setFocusPolicy(Qt::NoFocus);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    b->setMinimumSize(44, 30);
    QPalette p = b->palette();
    p.setColor(QPalette::Button, color);
    b->setPalette(p);
    QFont f = b->font();
    f.setPointSize(10);
    b->setFont(f);
    // accion is captured by value, so the lambda keeps its own copy of the callable.
    if (accion)
        connect(b, &QToolButton::clicked, this, [this, accion] { Accion(accion); });
    return b;
}

void TFmCalculadora::Construir()
{
    // The key lambdas capture this reference to the member model, which lives as long as the
    // dialog that owns the buttons.
    tCalculadora &c = m_calc;

    // Cajas: historial arriba, memoria, constante y pantalla debajo.
    m_pnlOperando1 = new tPanelCalc("PnlOperando1", 13, Qt::AlignRight, this);
    m_pnlOperacion = new tPanelCalc("PnlOperacion", 3, Qt::AlignHCenter, this);
    m_pnlOperando2 = new tPanelCalc("PnlOperando2", 13, Qt::AlignRight, this);
    m_pnlOperacionNueva = new tPanelCalc("PnlOperacionNueva", 3, Qt::AlignHCenter, this);
    m_pnlMemoria = new tPanelCalc("PnlMemoria", 2, Qt::AlignHCenter, this);
    m_pnlConstante = new tPanelCalc("PnlConstante", 2, Qt::AlignHCenter, this);
    // The main display reserves room for the model's maximum display length.
    m_pnlDisplay = new tPanelCalc("PnlDisplay", tCalculadora::kMaxPantalla, Qt::AlignRight, this);
    for (QLabel *h : {m_pnlOperando1, m_pnlOperacion, m_pnlOperando2, m_pnlOperacionNueva})
        Colores(h, kFondoHistorial, kTextoHistorial);
    for (QLabel *h : {m_pnlMemoria, m_pnlConstante}) {
        Colores(h, kFondoPantalla, QColor(150, 0, 0));
        QFont f = h->font();
        f.setBold(true);
        h->setFont(f);
    }
    Colores(m_pnlDisplay, kFondoPantalla, kTextoPantalla);
    QFont fd = m_pnlDisplay->font();
    fd.setPointSize(15);
    fd.setBold(true);
    m_pnlDisplay->setFont(fd);

    auto *historial = new QHBoxLayout;
    historial->setSpacing(3);
    historial->addWidget(m_pnlOperando1, 1);
    historial->addWidget(m_pnlOperacion);
    historial->addWidget(m_pnlOperando2, 1);
    historial->addWidget(m_pnlOperacionNueva);
    auto *pantalla = new QHBoxLayout;
    pantalla->setSpacing(3);
    auto *marcas = new QVBoxLayout;
    marcas->setSpacing(3);
    marcas->addWidget(m_pnlMemoria);
    marcas->addWidget(m_pnlConstante);
    pantalla->addLayout(marcas);
    pantalla->addWidget(m_pnlDisplay, 1);

    // Teclado.
    auto *teclas = new QGridLayout;
    teclas->setSpacing(4);
    auto poner = [teclas](QWidget *w, int fila, int col, int filas = 1, int cols = 1) {
        teclas->addWidget(w, fila, col, filas, cols);
    };
    poner(Boton("BtnMC", QStringLiteral("MC"), "Borrar la memoria", [&c] { c.MemoriaBorrar(); }, kMemoria), 0, 0);
    poner(Boton("BtnMR", QStringLiteral("MR"), "Recuperar el valor de la memoria", [&c] { c.MemoriaRecuperar(); },
                kMemoria), 0, 1);
    poner(Boton("BtnMS", QStringLiteral("MS"), "Guardar el dato en memoria", [&c] { c.MemoriaGuardar(); }, kMemoria),
          0, 2);
    poner(Boton("BtnMSumar", QStringLiteral("M+"), "Sumar el dato a la memoria", [&c] { c.MemoriaSumar(); },
                kMemoria), 0, 3);
    poner(Boton("BtnMRestar", QStringLiteral("M\u2013"), "Restar el dato de la memoria", [&c] { c.MemoriaRestar(); },
                kMemoria), 0, 4);
    poner(Boton("BtnMMultiplicar", QStringLiteral("Mx"), "Multiplicar el dato por la memoria",
                [&c] { c.MemoriaMultiplicar(); }, kMemoria), 0, 5);
    poner(Boton("BtnMDividir", QStringLiteral("M/"), "Dividir el dato entre la memoria",
                [&c] { c.MemoriaDividir(); }, kMemoria), 0, 6);

    poner(Boton("BtnKC", QStringLiteral("KC"), "Borrar la constante", [&c] { c.ConstanteBorrar(); }, kConstante), 1, 0);
    poner(Boton("BtnKR", QStringLiteral("KR"), "Recuperar el valor de la constante",
                [&c] { c.ConstanteRecuperar(); }, kConstante), 1, 1);
    poner(Boton("BtnKS", QStringLiteral("KS"), "Guardar el dato como constante", [&c] { c.ConstanteGuardar(); },
                kConstante), 1, 2);
    poner(Boton("BtnKSumar", QStringLiteral("K+"), "Sumar la constante al dato", [&c] { c.ConstanteSumar(); },
                kConstante), 1, 3);
    poner(Boton("BtnKRestar", QStringLiteral("K\u2013"), "Restar la constante al dato",
                [&c] { c.ConstanteRestar(); }, kConstante), 1, 4);
    poner(Boton("BtnKMultiplicar", QStringLiteral("Kx"), "Multiplicar la constante por el dato",
                [&c] { c.ConstanteMultiplicar(); }, kConstante), 1, 5);
    poner(Boton("BtnKDividir", QStringLiteral("K/"), "Dividir el dato entre la constante",
                [&c] { c.ConstanteDividir(); }, kConstante), 1, 6);

    // Row and column for each digit 0 to 9. For example, 0 is at row 5 column 0, 1 to 3 are on row
    // 4, and 7 to 9 are on row 2, which gives the usual keypad layout.
    const int cifras[10][2] = {{5, 0}, {4, 0}, {4, 1}, {4, 2}, {3, 0}, {3, 1}, {3, 2}, {2, 0}, {2, 1}, {2, 2}};
    for (int n = 0; n <= 9; ++n) {
        const QChar cifra = QLatin1Char(char('0' + n));
        const QByteArray nombre = "BtnNum" + QByteArray::number(n);
        QToolButton *b = Boton(nombre.constData(), QString(cifra), nullptr, [&c, cifra] { c.Digito(cifra); }, kCifras);
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
        poner(b, cifras[n][0], cifras[n][1]);
    }
    poner(Boton("BtnPunto", QStringLiteral("·"), nullptr, [&c] { c.Punto(); }, kCifras), 5, 1);
    poner(Boton("BtnSigno", QStringLiteral("±"), nullptr, [&c] { c.CambiarSigno(); }, kCifras), 5, 2);

    poner(Boton("BtnDividir", QStringLiteral("/"), "Dividir", [&c] { c.Operador(tOperador::Dividir); }, kOperadores),
          2, 3);
    poner(Boton("BtnMultiplicar", QStringLiteral("x"), "Multiplicar",
                [&c] { c.Operador(tOperador::Multiplicar); }, kOperadores), 3, 3);
    poner(Boton("BtnRestar", QStringLiteral("\u2013"), "Restar", [&c] { c.Operador(tOperador::Restar); },
                kOperadores), 4, 3);
    poner(Boton("BtnSumar", QStringLiteral("+"), "Sumar", [&c] { c.Operador(tOperador::Sumar); }, kOperadores), 5, 3);
    poner(Boton("BtnPorcentaje", QStringLiteral("%"), "Porcentaje", [&c] { c.Operador(tOperador::Porcentaje); },
                kOperadores), 3, 4);
    QToolButton *igual = Boton("BtnIgual", QStringLiteral("="), "Calcular la operación", [&c] { c.Igual(); },
                               QColor(196, 216, 246));
    QFont fi = igual->font();
    fi.setBold(true);
    fi.setPointSize(13);
    igual->setFont(fi);
    // The equals key spans rows 4 and 5 in column 4.
    poner(igual, 4, 4, 2, 1);

    // No text is set because this key shows an icon instead.
    QToolButton *retroceso = Boton("BtnRetroceso", QString(), "Borrar el último dígito", [&c] { c.Retroceso(); },
                                   kBorrado);
    retroceso->setIcon(IconoRetroceso());
    poner(retroceso, 2, 4);
    QToolButton *cl = Boton("BtnBorrar", QStringLiteral("CL"), "Borrar el último dato", [&c] { c.Borrar(); }, kBorrado);
    QToolButton *ca = Boton("BtnBorrarTodo", QStringLiteral("CA"), "Borrar todos los datos", [&c] { c.BorrarTodo(); },
                            kBorrado);
    for (QToolButton *b : {cl, ca}) {
        QPalette p = b->palette();
        p.setColor(QPalette::ButtonText, QColor(150, 0, 0));
        b->setPalette(p);
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
    }
    poner(cl, 2, 5);
    poner(ca, 2, 6);
    poner(Boton("BtnInverso", QStringLiteral("1/x"), "Inverso", [&c] { c.Inverso(); }, kFunciones), 3, 5);
    poner(Boton("BtnRaizCuadrada", QStringLiteral("V¯"), "Raíz cuadrada", [&c] { c.RaizCuadrada(); }, kFunciones), 3,
          6);
    // Both currency keys start without text; the block below labels them, or disables them when no
    // currency is set.
    m_btnConvPropia = Boton("BtnConvMonedaPropia", QString(), nullptr, [&c] { c.ConvertirAMonedaPropia(); }, kMonedas);
    m_btnConvDivisa = Boton("BtnConvMonedaDivisa", QString(), nullptr, [&c] { c.ConvertirADivisa(); }, kMonedas);
    for (QToolButton *b : {m_btnConvPropia, m_btnConvDivisa}) {
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
    }
    poner(m_btnConvPropia, 4, 5, 1, 2);
    poner(m_btnConvDivisa, 5, 5, 1, 2);

    // Monedas: rótulos con los símbolos; sin divisa configurada, vacíos.
    const tMonedasCalculadora &m = c.Monedas();
    // With currencies available, simbolo3 and simbolo4 label the keys and simbolo1 and simbolo2 go
    // into the tooltips. Otherwise both keys stay disabled with generic tooltips.
    if (m.Disponible()) {
        m_btnConvPropia->setText(m.simbolo3);
        m_btnConvDivisa->setText(m.simbolo4);
        FijarPista(m_btnConvPropia, QStringLiteral("Convertir a ") + m.simbolo1);
        FijarPista(m_btnConvDivisa, QStringLiteral("Convertir a ") + m.simbolo2);
    } else {
        FijarPista(m_btnConvPropia, QStringLiteral("Convertir a moneda propia"));
        FijarPista(m_btnConvDivisa, QStringLiteral("Convertir a divisas"));
        m_btnConvPropia->setEnabled(false);
        m_btnConvDivisa->setEnabled(false);
    }

    // Enviar y cancelar.
    m_btnEnviar = new QPushButton(QStringLiteral("&Enviar"), this);
    m_btnEnviar->setObjectName(QStringLiteral("BtnEnviar"));
    FijarPista(m_btnEnviar, QStringLiteral("Enviar resultado al campo y salir|Cerrar la calculadora y enviar el dato "
                                           "al campo de edición"));
    m_btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    m_btnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    FijarPista(m_btnCancelar, QStringLiteral("Cancelar los cálculos y salir|Cerrar la calculadora sin enviar el dato "
                                             "al campo de edición"));
    for (QPushButton *b : {m_btnEnviar, m_btnCancelar}) {
        // NoFocus keeps Enter and Escape going to keyPressEvent instead of pressing whichever
        // button has focus.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        b->setMinimumWidth(96);
    }
    connect(m_btnEnviar, &QPushButton::clicked, this, [this] { BtnEnviarClick(); });
    connect(m_btnCancelar, &QPushButton::clicked, this, [this] { BtnCancelarClick(); });
    auto *abajo = new QHBoxLayout;
    abajo->addStretch(1);
    abajo->addWidget(m_btnEnviar);
    abajo->addWidget(m_btnCancelar);

    auto *todo = new QVBoxLayout(this);
    todo->setContentsMargins(10, 10, 10, 10);
    todo->setSpacing(6);
    todo->addLayout(historial);
    todo->addLayout(pantalla);
    todo->addSpacing(4);
    todo->addLayout(teclas, 1);
    todo->addSpacing(4);
    todo->addLayout(abajo);
    // The fixed-size constraint applies only to the pop-up; in Programa mode the key grid
    // stretches with the window.
    if (m_modo == Modo::Emergente)
        todo->setSizeConstraint(QLayout::SetFixedSize);
}

// Has a visible effect only in Emergente mode, because Programa mode enables Enviar whenever the
// display has text.
void TFmCalculadora::FijarEnvioPermitido(bool permitido)
{
    m_envioPermitido = permitido;
    Actualizar();
}

// Every label and tooltip is re-read from the model, so this can run after any action regardless
// of which parts changed.
void TFmCalculadora::Actualizar()
{
    m_pnlDisplay->setText(m_calc.Pantalla());
    m_pnlOperando1->setText(m_calc.Operando1());
    m_pnlOperando2->setText(m_calc.Operando2());
    m_pnlOperacion->setText(m_calc.Operacion());
    m_pnlOperacionNueva->setText(m_calc.OperacionNueva());
    m_pnlMemoria->setText(m_calc.Memoria());
    m_pnlConstante->setText(m_calc.Constante());
    FijarPista(m_pnlMemoria, m_calc.PistaMemoria());
    FijarPista(m_pnlConstante, m_calc.PistaConstante());
    const bool hayDato = !m_calc.Pantalla().isEmpty();
    // Enviar needs a non-empty display, and in Emergente mode also needs permission from
    // FijarEnvioPermitido.
    m_btnEnviar->setEnabled(hayDato && (m_modo == Modo::Programa || m_envioPermitido));
}

// On an exception, the labels are refreshed before the error is reported, so the message appears
// over the model's current state. Only std::exception is caught; anything else propagates.
void TFmCalculadora::Accion(const std::function<void()> &accion)
{
    try {
        accion();
    } catch (const std::exception &e) {
        Actualizar();
        ReportarError(e, QString());
    }
    Actualizar();
}

void TFmCalculadora::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Taking focus on show makes typing work at once without clicking the dialog first.
    setFocus();
}

void TFmCalculadora::keyPressEvent(QKeyEvent *e)
{
    // Keys with Ctrl, Alt or Meta go to QDialog, so mnemonics such as Alt+E still press the
    // buttons; Shift is let through for typed symbols.
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return QDialog::keyPressEvent(e);
    switch (e->key()) {
    case Qt::Key_Escape:
        // Going through click() reaches BtnCancelarClick, which is the same path as pressing the
        // button.
        m_btnCancelar->click();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter calculates the result; it does not send it, which only Enviar does.
        Accion([this] { m_calc.Igual(); });
        return;
    case Qt::Key_Backspace:
        Accion([this] { m_calc.Retroceso(); });
        return;
    default:
        break;
    }
    const QString texto = e->text();
    // Keys with no text, such as arrows or function keys, go to QDialog.
    if (texto.isEmpty())
        return QDialog::keyPressEvent(e);
    // La tecla decimal del teclado numérico escribe el separador, sea cual sea su carácter.
    const bool decimalNumerico = (e->modifiers() & Qt::KeypadModifier) &&
                                 (e->key() == Qt::Key_Comma || e->key() == Qt::Key_Period);
    // Only the first character of the key's text reaches the model's Tecla.
    const QChar tecla = decimalNumerico ? m_calc.Separador() : texto.at(0);
    Accion([this, tecla] { m_calc.Tecla(tecla); });
    // Cualquier otro carácter se ignora.
}

void TFmCalculadora::BtnEnviarClick()
{
    // Una pantalla que no se puede leer ("1.25.0") se avisa aquí y la calculadora
    // sigue abierta con lo escrito.
    try {
        (void)m_calc.ValorPantalla();
    } catch (const std::exception &e) {
        ReportarError(e, QString());
        return;
    }
    accept();
}

void TFmCalculadora::BtnCancelarClick()
{
    // Rejecting leaves the dialog result as Rejected, so callers that check exec() get no value.
    reject();
}

} // namespace velquin
