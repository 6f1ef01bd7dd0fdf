/*
 * Shows progress while the data structure is updated, and adapts ActualizarEstructura's callback
 * set to a window. ActualizarEstructuraConVentana creates the window only when the update calls
 * empezar. It forwards avanzar and esperar to that window while it exists, and destroys it on
 * terminar. From Empezar on, the window shows a busy cursor and refuses close and reject. It keeps
 * events flowing between steps but excludes user input.
 */
#include "gui/mantenimiento/TFormEstructuraBd.h"

#include <memory>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

#include "core/comun/TextosFijos.h"
#include "core/datos/EstructuraBd.h"
#include "gui/comun/UtilVentanas.h"

namespace velquin {

// Default pause of 2000 ms after a successful update; zero or less makes Esperar return at once.
int TFormEstructuraBd::EsperaFinal = 2000;

TFormEstructuraBd::TFormEstructuraBd(QWidget *padre) : tFormBase(padre)
{
    setObjectName(QStringLiteral("FormEstructuraBd"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("%1, cambiando la estructura de los datos").arg(NombrePrograma()));
    setWindowModality(Qt::ApplicationModal);

    m_panelInfo = new QLabel(this);
    m_panelInfo->setObjectName(QStringLiteral("PanelInfo"));
    m_panelInfo->setFrameShape(QFrame::StyledPanel);
    m_panelInfo->setFrameShadow(QFrame::Sunken);
    m_panelInfo->setWordWrap(true);
    m_panelInfo->setTextFormat(Qt::PlainText);
    m_panelInfo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_panelInfo->setMargin(10);
    m_panelInfo->setText(QStringLiteral("Este proceso está actualizando la estructura de sus datos para adaptarla al "
                                        "nuevo formato que utiliza esta versión del programa.\n\nEspere un momento, "
                                        "por favor..."));
    ColorearPanelInfo(m_panelInfo);

    m_barra = new QProgressBar(this);
    m_barra->setObjectName(QStringLiteral("BarraProgreso"));
    // A placeholder range of 0 to 1 until Empezar sets the real maximum.
    m_barra->setRange(0, 1);
    m_barra->setValue(0);

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(10, 10, 10, 10);
    v->setSpacing(8);
    v->addWidget(m_panelInfo, 1);
    v->addWidget(m_barra);
    setFixedSize(547, 166);
    AdaptarVentana();
}

// The cursor is restored only if Empezar set it, so busy and restore calls stay paired.
TFormEstructuraBd::~TFormEstructuraBd()
{
    if (m_trabajando)
        RestaurarCursor();
}

// qMax keeps the range at least 0 to 1, so a maximum of 0 or below still gives a valid bar. A
// second call resets the bar without pushing a second busy cursor. repaint and processEvents get
// the window painted before the caller goes back to its work.
void TFormEstructuraBd::Empezar(int maximo)
{
    m_barra->setRange(0, qMax(1, maximo));
    m_barra->setValue(0);
    if (!m_trabajando) {
        m_trabajando = true;
        CursorOcupado();
    }
    show();
    raise();
    repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFormEstructuraBd::Avanzar(int valor)
{
    // Clamped to the current range; with a maximum of 100, a value of 120 shows 100 and -5 shows
    // 0.
    m_barra->setValue(qBound(0, valor, m_barra->maximum()));
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFormEstructuraBd::Esperar()
{
    if (EsperaFinal <= 0)
        return;
    // A local event loop runs until the single-shot timer quits it. User input is excluded
    // meanwhile, so the pause runs its full length.
    QEventLoop bucle;
    QTimer::singleShot(EsperaFinal, &bucle, &QEventLoop::quit);
    bucle.exec(QEventLoop::ExcludeUserInputEvents);
}

void TFormEstructuraBd::closeEvent(QCloseEvent *e)
{
    // m_trabajando is only ever set to true here, so after Empezar the window never closes through
    // the user; it goes away when terminar destroys it.
    if (m_trabajando) {
        e->ignore();
        return;
    }
    tFormBase::closeEvent(e);
}

void TFormEstructuraBd::reject()
{
    if (!m_trabajando)
        tFormBase::reject();
}

bool ActualizarEstructuraConVentana(const QString &carpeta, bool ofrecerCopia, bool mostrarErrores,
                                    const std::function<void()> &hacerCopia)
{
    // Stays empty if the update never calls empezar; avanzar and esperar then do nothing.
    std::unique_ptr<TFormEstructuraBd> ventana;
    tAvisosEstructura avisos;
    avisos.hacerCopia = hacerCopia;
    // The lambdas capture ventana by reference, so they are only usable during the
    // ActualizarEstructura call below. The window's parent is whichever window is active at that
    // moment.
    avisos.empezar = [&](int maximo) {
        ventana = std::make_unique<TFormEstructuraBd>(QApplication::activeWindow());
        ventana->Empezar(maximo);
    };
    avisos.avanzar = [&](int valor) {
        if (ventana)
            ventana->Avanzar(valor);
    };
    avisos.esperar = [&] {
        if (ventana)
            ventana->Esperar();
    };
    // Destroying the window also restores the busy cursor through its destructor.
    avisos.terminar = [&] { ventana.reset(); };
    return ActualizarEstructura(carpeta, ofrecerCopia, mostrarErrores, avisos);
}

} // namespace velquin
