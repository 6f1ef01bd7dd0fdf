/*
 * Builds the shared pieces of the filter bars: list colouring and read-only labels for amounts and
 * dates. Each panel factory returns a new QLabel owned by its parent and gives it the editable
 * background colour.
 */
#include "gui/app/PanelesFiltro.h"

#include <QFrame>
#include <QLabel>
#include <QPalette>

#include "gui/app/UtilVentanas.h"

namespace velquin {

// Fondo de una lista desplegable (la parte de botón y la de texto).
void ColorLista(QWidget *lista, const QColor &color)
{
    QPalette p = lista->palette();
    p.setColor(QPalette::Button, color);
    p.setColor(QPalette::Base, color);
    lista->setPalette(p);
}

QLabel *PanelImporte(QWidget *padre, const char *nombre, const QString &pista)
{
    auto *l = new QLabel(padre);
    l->setObjectName(QString::fromLatin1(nombre));
    l->setToolTip(pista);
    l->setFrameShape(QFrame::StyledPanel);
    l->setFrameShadow(QFrame::Sunken);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(150);
    // Without auto-fill a QLabel paints no background, and the Window colour set below would not
    // show.
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, Colores::Editable);
    l->setPalette(p);
    return l;
}

QLabel *PanelFecha(QWidget *padre, const char *nombre, const QString &pista)
{
    auto *l = new QLabel(padre);
    l->setObjectName(QString::fromLatin1(nombre));
    l->setToolTip(pista);
    l->setFrameShape(QFrame::StyledPanel);
    l->setFrameShadow(QFrame::Sunken);
    l->setAlignment(Qt::AlignCenter);
    // The width is measured on a sample date string in the label's own font, plus 8 pixels so the
    // sunken frame does not clip it.
    l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 8);
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, Colores::Editable);
    l->setPalette(p);
    return l;
}

void PonerColorTexto(QLabel *l, const QColor &color)
{
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
}

} // namespace velquin
