/*
 * Helpers for custom controls. They split a "short|long" hint between the tooltip and the status
 * tip, tell whether the parent's layout places a control by searching its nested layouts, and
 * compute the point just right of another widget in the control's parent coordinates.
 */
#include "gui/comun/UtilControles.h"

#include <QLayout>
#include <QWidget>

namespace velquin {

void FijarPista(QWidget *control, const QString &pista)
{
    // Only the first "|" splits, so "Save|Saves|now" gives tooltip "Save" and status tip
    // "Saves|now".
    const int barra = int(pista.indexOf(QLatin1Char('|')));
    if (barra < 0) {
        control->setToolTip(pista);
        control->setStatusTip(pista);
    } else {
        control->setToolTip(pista.left(barra));
        control->setStatusTip(pista.mid(barra + 1));
    }
}

namespace {

bool Contiene(const QLayout *disposicion, const QWidget *control)
{
    for (int i = 0; i < disposicion->count(); ++i) {
        QLayoutItem *elemento = disposicion->itemAt(i);
        if (elemento->widget() == control)
            return true;
        // Recurses into sub-layouts, so a control inside a nested layout still counts as placed.
        if (elemento->layout() && Contiene(elemento->layout(), control))
            return true;
    }
    return false;
}

} // namespace

bool GestionadoPorDisposicion(const QWidget *control)
{
    const QWidget *padre = control->parentWidget();
    return padre && padre->layout() && Contiene(padre->layout(), control);
}

QPoint PosicionJunto(const QWidget *control, const QWidget *campo, int separacion)
{
    const QWidget *padre = control->parentWidget();
    // A shared parent lets the field's own geometry be used; otherwise the point goes through
    // global coordinates, and it stays global when the control has no parent.
    if (padre && campo->parentWidget() == padre)
        return QPoint(campo->x() + campo->width() + separacion, campo->y());
    const QPoint global = campo->mapToGlobal(QPoint(campo->width() + separacion, 0));
    return padre ? padre->mapFromGlobal(global) : global;
}

} // namespace velquin
