/*
 * Shows the program's help pages from the Qt resource folder :/ayuda in a single top-level window
 * that is created on demand and deleted when closed. MostrarAyuda turns a topic number into
 * tema_N.html and falls back to contenido.html when no such page exists. The F1 filter, installed
 * on the whole application, walks from the event's target up through its parent widgets to the
 * first positive contextoAyuda property. While a modal dialog is active, the help window makes
 * itself a child window of that dialog so it can still be used. An event filter moves it to the
 * next modal, or back to top level, when that dialog is hidden.
 */
#include "gui/ayuda/Ayuda.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QPointer>
#include <QTextBrowser>
#include <QToolBar>
#include <QAction>
#include <QVBoxLayout>

#include "core/comun/TextosFijos.h"
#include "gui/comun/Iconos.h"

// Los recursos de una biblioteca estática se registran a mano.
static void IniciarRecursosAyuda()
{
    // Needs to run once before any :/ayuda path is read; each entry point guards it with a
    // function-local static.
    Q_INIT_RESOURCE(ayuda);
}

namespace velquin {

namespace {

class TFormAyuda : public QWidget {
public:
    TFormAyuda() : QWidget(nullptr, Qt::Window)
    {
        setObjectName(QStringLiteral("FormAyuda"));
        setWindowTitle(QStringLiteral("Ayuda de ") + TituloPrograma());
        setWindowIcon(IconoPrograma());
        // Closing deletes the window; the QPointer in Ventana() then reads null, and the next
        // Abrir builds a fresh one.
        setAttribute(Qt::WA_DeleteOnClose);
        m_visor = new QTextBrowser(this);
        m_visor->setObjectName(QStringLiteral("VisorAyuda"));
        m_visor->setOpenExternalLinks(false);
        // Relative links inside a page resolve against the resource folder.
        m_visor->setSearchPaths({QStringLiteral(":/ayuda")});
        m_visor->document()->setDocumentMargin(14);
        auto *barra = new QToolBar(this);
        barra->setObjectName(QStringLiteral("ToolBarAyuda"));
        barra->setIconSize(QSize(22, 22));
        barra->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        QAction *atras = barra->addAction(IconoTema({"go-previous"}), QStringLiteral("&Atrás"), m_visor,
                                          &QTextBrowser::backward);
        QAction *adelante = barra->addAction(IconoTema({"go-next"}), QStringLiteral("A&delante"), m_visor,
                                             &QTextBrowser::forward);
        // Both start disabled and afterwards follow the browser's history signals.
        atras->setEnabled(false);
        adelante->setEnabled(false);
        connect(m_visor, &QTextBrowser::backwardAvailable, atras, &QAction::setEnabled);
        connect(m_visor, &QTextBrowser::forwardAvailable, adelante, &QAction::setEnabled);
        barra->addSeparator();
        barra->addAction(IconoTema({"help-contents"}), QStringLiteral("&Contenido"), this,
                         [this] { Abrir(QStringLiteral("contenido.html")); });
        barra->addAction(IconoTema({"view-list-text", "format-list-unordered"}), QStringLiteral("Í&ndice"), this,
                         [this] { Abrir(QStringLiteral("indice.html")); });
        auto *v = new QVBoxLayout(this);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        v->addWidget(barra);
        v->addWidget(m_visor);
        resize(720, 560);
    }
    void Abrir(const QString &pagina)
    {
        // Una ventana modal abierta bloquea las demás: la ayuda pasa a depender de
        // ella para poder usarse mientras siga abierta.
        Colgar(QApplication::activeModalWidget());
        // Reparenting comes before setSource and show, so the window appears already attached to
        // the current modal.
        m_visor->setSource(QUrl(QStringLiteral("qrc:/ayuda/") + pagina));
        show();
        raise();
        activateWindow();
    }

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        // Only a bare Escape closes, and closing also deletes the window; keys with modifiers go
        // on to QWidget.
        if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
            close();
            return;
        }
        QWidget::keyPressEvent(e);
    }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // La ventana modal de la que depende se cierra: la ayuda sigue abierta sin ella.
        if (o == m_modal && e->type() == QEvent::Hide && !e->spontaneous()) {
            // Visibility is read before Colgar because setParent hides the widget; show() below
            // restores it. Non-spontaneous hides are the ones done by the program, such as a
            // dialog closing.
            const bool visible = isVisible();
            QWidget *siguiente = QApplication::activeModalWidget();
            // While it is hiding, the old modal can still be reported as active; in that case the
            // window detaches to top level, otherwise it attaches to the modal underneath.
            Colgar(siguiente == m_modal ? nullptr : siguiente);
            if (visible)
                show();
        }
        return QWidget::eventFilter(o, e);
    }

private:
    void Colgar(QWidget *modal)
    {
        // Attaching to itself or to the modal it already depends on would be a no-op, so it
        // returns early.
        if (modal == this || modal == m_modal)
            return;
        if (m_modal)
            m_modal->removeEventFilter(this);
        m_modal = modal;
        if (m_modal)
            m_modal->installEventFilter(this);
        const QRect geometria = geometry();
        // setParent resets a window's position. If the user had placed it (WA_Moved), the old
        // geometry is put back; otherwise the window system positions it.
        const bool colocada = testAttribute(Qt::WA_Moved);
        setParent(modal, Qt::Window);
        if (colocada)
            setGeometry(geometria);
    }

    QTextBrowser *m_visor;
    // A QPointer reads null once the modal is destroyed, so the later removeEventFilter call is
    // skipped for a dialog that no longer exists.
    QPointer<QWidget> m_modal;
};

QPointer<TFormAyuda> &Ventana()
{
    static QPointer<TFormAyuda> v;
    return v;
}

void Abrir(const QString &pagina)
{
    // The comma expression runs the registration once, on the first call only.
    static const bool iniciados = (IniciarRecursosAyuda(), true);
    Q_UNUSED(iniciados);
    if (!Ventana())
        Ventana() = new TFormAyuda;
    Ventana()->Abrir(pagina);
}

class FiltroF1 : public QObject {
protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // F1 is matched with any modifiers. Returning true consumes the key only when a topic was
        // found; otherwise the key passes on unchanged.
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_F1) {
            for (QWidget *w = qobject_cast<QWidget *>(o); w; w = w->parentWidget()) {
                const int tema = w->property("contextoAyuda").toInt();
                if (tema > 0) {
                    MostrarAyuda(tema);
                    return true;
                }
            }
        }
        return false;
    }
};

} // namespace

void MostrarAyuda(int tema)
{
    static const bool iniciados = (IniciarRecursosAyuda(), true);
    Q_UNUSED(iniciados);
    const QString pagina = QStringLiteral("tema_%1.html").arg(tema);
    // Any topic without its own page opens the contents page instead.
    Abrir(QFile::exists(QStringLiteral(":/ayuda/") + pagina) ? pagina : QStringLiteral("contenido.html"));
}

void MostrarContenidoAyuda()
{
    Abrir(QStringLiteral("contenido.html"));
}

void MostrarIndiceAyuda()
{
    Abrir(QStringLiteral("indice.html"));
}

void InstalarTeclaAyuda()
{
    // The filter has no parent and is created on the first call only; it lives for the rest of the
    // program.
    static FiltroF1 *filtro = new FiltroF1;
    qApp->installEventFilter(filtro);
}

} // namespace velquin
