/*
 * Builds the pieces of filter bars. A filter list comes with its label, an up/down button and a
 * remove button. Sunken labels are made for amounts and dates, and palette helpers set a list's
 * background or a label's text colour. Every builder parents its widgets to padre; ListaFiltro
 * also places its four widgets in the given layout and returns the list.
 */
#include "gui/comun/PanelesFiltro.h"

#include <QAction>
#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QToolButton>

#include "gui/comun/ComboBusqueda.h"
#include "gui/comun/UtilVentanas.h"
#include "gui/comun/tComboUpDn.h"

namespace velquin {

// Fondo de una lista desplegable (la parte de botón y la de texto).
void ColorLista(QWidget *lista, const QColor &color)
{
    QPalette p = lista->palette();
    p.setColor(QPalette::Button, color);
    p.setColor(QPalette::Base, color);
    lista->setPalette(p);
}

tComboBusqueda *ListaFiltro(QWidget *padre, QBoxLayout *h, const char *nombre, const QString &etiqueta,
                            const QString &pista, int ancho, QAction *quitar)
{
    // The suffix drops the first two characters of the name; for example, "LuCuenta" gives
    // "Cuenta", which names the companion buttons.
    const QString sufijo = QString::fromLatin1(nombre).mid(2);
    auto *lista = new tComboBusqueda(padre);
    lista->setObjectName(QString::fromLatin1(nombre));
    lista->setToolTip(pista);
    lista->setMaxVisibleItems(15);
    lista->setMinimumWidth(ancho);
    lista->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ColorLista(lista, kColorLista);
    auto *lbl = new QLabel(etiqueta, padre);
    // The label's mnemonic moves focus to the list.
    lbl->setBuddy(lista);
    auto *upDn = new tComboUpDn(padre);
    upDn->setObjectName(QStringLiteral("UpDn") + sufijo);
    upDn->FijarAsociado(lista);
    tComboUpDn::MarcarComoBusqueda(lista);
    auto *btnQuitar = new QToolButton(padre);
    btnQuitar->setObjectName(QStringLiteral("BtnQuitarFiltro") + sufijo);
    btnQuitar->setDefaultAction(quitar);
    btnQuitar->setAutoRaise(true);
    // The remove button takes no focus, so Tab goes from the list straight past it.
    btnQuitar->setFocusPolicy(Qt::NoFocus);
    h->addWidget(lbl);
    // Stretch 1 lets the list take the spare width; the negative spacing pulls the up/down button
    // against it.
    h->addWidget(lista, 1);
    h->addSpacing(-3);
    h->addWidget(upDn);
    h->addWidget(btnQuitar);
    return lista;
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
    // Without autoFillBackground the label would not paint the Window colour set below.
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
    // Minimum width fits the sample text plus 8 pixels of margin.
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
