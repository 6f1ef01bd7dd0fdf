/*
 * Adds the two menu actions that open the budgets and forecast dialogs, and keeps a forecast
 * warning label in the main window's status bar. Both actions do nothing when FormDatos() returns
 * null. After the forecast dialog closes, its action recomputes the warnings, so the status panel
 * reflects any cushion saved inside the dialog. AvisarPrevision gets the warnings from
 * AvisosPrevision, finds or creates the "PnlPrevision" label inside the "PnlBarraEstado" frame,
 * fills that label, and can also show the warnings in a message.
 */
#include "gui/prevision/MenuPrevision.h"

#include <QAction>
#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>

#include "core/comun/Avisos.h"
#include "core/comun/Excepcion.h"
#include "core/comun/Reloj.h"
#include "core/datos/ModuloDatos.h"
#include "core/prevision/Prevision.h"
#include "gui/comun/Iconos.h"
#include "gui/presupuestos/TFormPresupuestos.h"
#include "gui/prevision/TFormPrevision.h"

namespace velquin {

void AnadirMenuPresupuestos(QMainWindow *principal, QMenu *menu)
{
    auto *presupuestos = new QAction(IconoTema({"office-chart-bar", "x-office-spreadsheet"}),
                                     QStringLiteral("P&resupuestos"), principal);
    presupuestos->setObjectName(QStringLiteral("AccPresupuestos"));
    presupuestos->setStatusTip(QStringLiteral("Presupuesto de cada grupo por meses frente a lo real"));
    // The main window is the connection's context object, so the connection ends with it; the
    // dialog is modal and lives on the stack only while exec() runs.
    QObject::connect(presupuestos, &QAction::triggered, principal, [principal] {
        if (!FormDatos())
            return;
        TFormPresupuestos v(principal);
        v.exec();
    });
    auto *prevision = new QAction(IconoTema({"office-chart-line", "view-calendar"}), QStringLiteral("Pre&visión"),
                                  principal);
    prevision->setObjectName(QStringLiteral("AccPrevision"));
    prevision->setStatusTip(QStringLiteral("Hacia dónde va el saldo de las cuentas en los próximos meses"));
    QObject::connect(prevision, &QAction::triggered, principal, [principal] {
        if (!FormDatos())
            return;
        {
            TFormPrevision v(principal);
            v.exec();
        }
        // With false the warnings only refresh the status panel, and no message box appears.
        AvisarPrevision(principal, false); // el colchón puede haber cambiado
    });
    menu->addAction(presupuestos);
    menu->addAction(prevision);
}

QStringList AvisarPrevision(QMainWindow *principal, bool mostrar)
{
    QStringList avisos;
    TFormDatos *d = FormDatos();
    if (!d)
        return avisos;
    try {
        avisos = AvisosPrevision(*d, Hoy(), kMesesPrevision);
    } catch (const std::exception &e) {
        ReportarError(e, QStringLiteral("Error al calcular la previsión."));
        return avisos;
    }
    // The label is looked up by object name, so later calls reuse the one created on the first
    // call.
    auto *panel = principal->findChild<QLabel *>(QStringLiteral("PnlPrevision"));
    if (!panel) {
        auto *barra = principal->findChild<QFrame *>(QStringLiteral("PnlBarraEstado"));
        auto *h = barra ? qobject_cast<QHBoxLayout *>(barra->layout()) : nullptr;
        // If the status frame is missing or its layout is not a QHBoxLayout, no panel is created;
        // the list is still returned and the message can still be shown.
        if (h) {
            panel = new QLabel(barra);
            panel->setObjectName(QStringLiteral("PnlPrevision"));
            panel->setStyleSheet(QStringLiteral("color: rgb(160, 0, 0); font-weight: bold; padding: 0 4px;"));
            h->insertWidget(1, panel);
        }
    }
    if (panel) {
        // With three warnings "A", "B" and "C", the panel reads "A (y 2 más)" and the tooltip
        // holds all three, one per line.
        panel->setText(avisos.isEmpty() ? QString()
                                         : avisos.size() == 1 ? avisos.first()
                                                              : QStringLiteral("%1 (y %2 más)")
                                                                    .arg(avisos.first())
                                                                    .arg(avisos.size() - 1));
        panel->setToolTip(avisos.join(QLatin1Char('\n')));
        // The panel is hidden when there are no warnings, so an empty label takes no space in the
        // bar.
        panel->setVisible(!avisos.isEmpty());
    }
    if (mostrar && !avisos.isEmpty())
        MostrarAviso(QStringLiteral("Previsión"),
                     QStringLiteral("En los próximos %1 meses:\n\n%2").arg(kMesesPrevision).arg(avisos.join(QLatin1Char('\n'))),
                     AvisoAtencion);
    return avisos;
}

} // namespace velquin
