/*
 * Keeps an Undo and a Redo action for a window and its optional menu in step with the data's
 * change history. The constructor builds both actions, gives them window-wide shortcuts and, when
 * the menu opens, refreshes their text. Actualizar asks the history for the text of each action,
 * and that text also decides whether the action is enabled. Ejecutar refreshes the actions, runs
 * the step under a wait cursor, reports any failure, refreshes again and emits Hecho.
 */
#include "gui/historial/AccionesDeshacer.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QWidget>

#include "core/comun/Avisos.h"
#include "core/comun/Excepcion.h"
#include "core/datos/ModuloDatos.h"
#include "core/historial/Historial.h"
#include "gui/comun/Iconos.h"

namespace velquin {

tAccionesDeshacer::tAccionesDeshacer(QWidget *ventana, QMenu *menu) : QObject(ventana)
{
    setObjectName(QStringLiteral("AccionesDeshacer"));
    m_deshacer = new QAction(QStringLiteral("&Deshacer"), ventana);
    m_deshacer->setObjectName(QStringLiteral("AccDeshacer"));
    m_deshacer->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    m_deshacer->setStatusTip(QStringLiteral("Deshacer el último cambio de los datos"));
    m_deshacer->setIcon(IconoTema({"edit-undo"}));
    m_rehacer = new QAction(QStringLiteral("&Rehacer"), ventana);
    m_rehacer->setObjectName(QStringLiteral("AccRehacer"));
    m_rehacer->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    m_rehacer->setStatusTip(QStringLiteral("Volver a hacer el último cambio deshecho"));
    m_rehacer->setIcon(IconoTema({"edit-redo"}));
    for (QAction *a : {m_deshacer, m_rehacer}) {
        // The actions are added to the window itself, so Ctrl+Z and Ctrl+Y work anywhere in it
        // even when the menu is never opened.
        a->setShortcutContext(Qt::WindowShortcut);
        ventana->addAction(a);
        if (menu)
            menu->addAction(a);
    }
    connect(m_deshacer, &QAction::triggered, this, &tAccionesDeshacer::AccDeshacerExecute);
    connect(m_rehacer, &QAction::triggered, this, &tAccionesDeshacer::AccRehacerExecute);
    if (menu)
        connect(menu, &QMenu::aboutToShow, this, [this] { Actualizar(true); });
    Actualizar();
}

void tAccionesDeshacer::Actualizar(bool comprobar)
{
    TFormDatos *datos = FormDatos();
    QString deshacer = QStringLiteral("Deshacer"), rehacer = QStringLiteral("Rehacer");
    if (datos) {
        try {
            // If either call throws, both keep their plain labels, which leaves both actions
            // disabled below.
            deshacer = TextoDeshacer(*datos, comprobar);
            rehacer = TextoRehacer(*datos, comprobar);
        } catch (const std::exception &) {
            // Sin datos abiertos (cambio de carpeta, restauración): las dos quedan sin nada que hacer.
        }
    }
    // "&" en lo que dice la acción no es un atajo.
    auto texto = [](QString t) -> QString {
        // Doubling "&" and prefixing one makes the first letter the mnemonic: "Borrar A&B" becomes
        // "&Borrar A&&B", which shows the ampersand literally.
        t.replace(QLatin1Char('&'), QStringLiteral("&&"));
        return QStringLiteral("&") + t;
    };
    m_deshacer->setText(texto(deshacer));
    m_rehacer->setText(texto(rehacer));
    // An action is enabled only when the history returned something other than its plain label.
    m_deshacer->setEnabled(deshacer != QStringLiteral("Deshacer"));
    m_rehacer->setEnabled(rehacer != QStringLiteral("Rehacer"));
}

void tAccionesDeshacer::AccDeshacerExecute()
{
    Ejecutar(true);
}

void tAccionesDeshacer::AccRehacerExecute()
{
    Ejecutar(false);
}

void tAccionesDeshacer::Ejecutar(bool deshacer)
{
    TFormDatos *datos = FormDatos();
    if (!datos)
        return;
    // Un atajo llega aunque el menú no se haya abierto: lo que se hace se mira ahora.
    Actualizar();
    // The refresh just above may have disabled this action, for example after the data closed, so
    // a stale shortcut does nothing.
    if (!(deshacer ? m_deshacer : m_rehacer)->isEnabled())
        return;
    const QString titulo = deshacer ? QStringLiteral("Deshacer") : QStringLiteral("Rehacer");
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (deshacer)
            DeshacerAccion(*datos);
        else
            RehacerAccion(*datos);
        QApplication::restoreOverrideCursor();
    } catch (const EErrorHistorial &e) {
        // The cursor is restored in each handler because the exception skips the restore in the
        // try block.
        QApplication::restoreOverrideCursor();
        MostrarAviso(titulo, e.Mensaje(), AvisoAtencion);
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        ReportarError(e, deshacer ? QStringLiteral("Error al deshacer el cambio.")
                                  : QStringLiteral("Error al rehacer el cambio."));
    }
    // Runs even after a failure, so the labels match the history's new state before Hecho is
    // emitted.
    Actualizar();
    Q_EMIT Hecho();
}

} // namespace velquin
