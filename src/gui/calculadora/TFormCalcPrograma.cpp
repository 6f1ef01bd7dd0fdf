/*
 * Runs the calculator in a non-modal top-level window that deletes itself when closed, with one
 * instance tracked through a static QPointer. Abrir either brings the tracked visible window to
 * the front or builds a new one, applies the saved or centred geometry, records it and shows it.
 * CerrarInstancia closes it. Every close goes through closeEvent, which emits Cerrada with the
 * geometry so the caller can store it in the options.
 */
#include "gui/calculadora/TFormCalcPrograma.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

#include "core/comun/Avisos.h"
#include "gui/comun/UtilControles.h"

namespace velquin {

TFormCalcPrograma::TFormCalcPrograma(const tMonedasCalculadora &monedas, QWidget *padre)
    : TFmCalculadora(Modo::Programa, padre, monedas)
{
    setObjectName(QStringLiteral("FormCalcPrograma"));
    setWindowTitle(QStringLiteral("Calculadora del programa"));
    // These top-level window flags replace the dialog defaults, so the window gets a maximize
    // button and stays open beside the main window. WA_DeleteOnClose frees the window on close,
    // which also clears the QPointer held by Abierta.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setProperty("contextoAyuda", kContextoAyuda);

    BtnEnviar()->setText(QStringLiteral("&Copiar"));
    FijarPista(BtnEnviar(), QStringLiteral("Copiar el resultado al portapapeles"));
    BtnCancelar()->setText(QStringLiteral("&Salir"));
    FijarPista(BtnCancelar(), QStringLiteral("Cerrar la calculadora"));
    // Sin divisa configurada no hay botones de conversión.
    if (!Calculadora().Monedas().Disponible()) {
        // The conversion buttons are emptied, disabled and hidden but not deleted, so the base
        // window's accessors still return live widgets.
        for (QToolButton *b : {BtnConvMonedaPropia(), BtnConvMonedaDivisa()}) {
            b->setText(QString());
            b->setEnabled(false);
            b->hide();
        }
    }
    // The size is fitted after the buttons are hidden, so no room is left for them.
    adjustSize();
    Actualizar();
}

void TFormCalcPrograma::AplicarGeometria(const tGeometriaVentana &g)
{
    if (g.guardada && g.rect.isValid()) {
        setGeometry(g.rect);
        if (g.maximizada)
            setWindowState(windowState() | Qt::WindowMaximized);
        return;
    }
    QScreen *s = QGuiApplication::primaryScreen();
    if (!s)
        return;
    QRect r = geometry();
    // The current size is kept and the window is only moved, centring its rectangle on the primary
    // screen's available area.
    r.moveCenter(s->availableGeometry().center());
    move(r.topLeft());
}

tGeometriaVentana TFormCalcPrograma::Geometria() const
{
    tGeometriaVentana g;
    g.guardada = true;
    g.maximizada = isMaximized();
    // While the window is maximized, geometry() is the maximized area, so normalGeometry() is
    // stored instead; maximizada restores the maximized state later.
    g.rect = isMaximized() ? normalGeometry() : geometry();
    return g;
}

QPointer<TFormCalcPrograma> &TFormCalcPrograma::Abierta()
{
    static QPointer<TFormCalcPrograma> abierta;
    return abierta;
}

TFormCalcPrograma *TFormCalcPrograma::Instancia()
{
    return Abierta().data();
}

TFormCalcPrograma *TFormCalcPrograma::Abrir(const tMonedasCalculadora &monedas, const tGeometriaVentana &geometria,
                                            QWidget *padre)
{
    // A tracked window that still exists but is hidden does not count; a new window is created and
    // replaces it in Abierta.
    if (TFormCalcPrograma *v = Abierta().data(); v && v->isVisible()) {
        v->showNormal();
        v->raise();
        v->activateWindow();
        v->setFocus();
        return v;
    }
    try {
        auto *v = new TFormCalcPrograma(monedas, padre);
        // Geometry is applied before show() so the window first appears in its final place.
        v->AplicarGeometria(geometria);
        Abierta() = v;
        v->show();
        return v;
    } catch (const std::exception &) {
        MostrarAviso(QStringLiteral("Calculadora"), QStringLiteral("No se ha podido abrir la calculadora"), AvisoError);
        return nullptr;
    }
}

void TFormCalcPrograma::CerrarInstancia()
{
    if (TFormCalcPrograma *v = Abierta().data())
        v->close();
}

void TFormCalcPrograma::closeEvent(QCloseEvent *e)
{
    Q_EMIT Cerrada(Geometria());
    TFmCalculadora::closeEvent(e);
}

void TFormCalcPrograma::BtnEnviarClick()
{
    QGuiApplication::clipboard()->setText(Calculadora().Pantalla());
}

void TFormCalcPrograma::BtnCancelarClick()
{
    close();
}

} // namespace velquin
