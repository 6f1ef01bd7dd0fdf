/*
 * Two stacked arrow buttons step a QComboBox's selection without opening it. Every click,
 * auto-repeated ones included, goes through Pulsar. Pulsar picks ordinary or search stepping from
 * a dynamic property on the combo. Each change is announced through the combo's own activated
 * signals. The widget stays disabled until it has an associate, and it places itself beside the
 * associate once, unless a layout does that.
 */
#include "gui/comun/tComboUpDn.h"

#include <QComboBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariant>

#include "gui/comun/UtilControles.h"

namespace velquin {

namespace {
// This is the dynamic property read by EsBusqueda. A combo without it counts as an ordinary list.
constexpr const char *kBusqueda = "velquinListaBusqueda";
} // namespace

tComboUpDn::tComboUpDn(QWidget *padre) : QWidget(padre)
{
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);
    m_arriba = new QToolButton(this);
    m_arriba->setObjectName(QStringLiteral("BtnArriba"));
    m_arriba->setArrowType(Qt::UpArrow);
    m_abajo = new QToolButton(this);
    m_abajo->setObjectName(QStringLiteral("BtnAbajo"));
    m_abajo->setArrowType(Qt::DownArrow);
    for (QToolButton *b : {m_arriba, m_abajo}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true); // mantenido, sigue avanzando
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        b->setIconSize(QSize(7, 7));
        columna->addWidget(b);
    }
    connect(m_arriba, &QToolButton::clicked, this, [this] { Pulsar(true); });
    connect(m_abajo, &QToolButton::clicked, this, [this] { Pulsar(false); });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    resize(kAncho, 22);
    setEnabled(false);
}

void tComboUpDn::FijarAsociado(QWidget *asociado)
{
    // Every connection from the old associate to this widget is dropped, including the destroyed
    // handler.
    if (m_asociado)
        disconnect(m_asociado, nullptr, this, nullptr);
    m_asociado = asociado;
    if (asociado)
        connect(asociado, &QObject::destroyed, this, [this] { setEnabled(false); });
    // Any non-null widget enables the buttons, even one that Pulsar ignores.
    setEnabled(asociado != nullptr);
    updateGeometry();
    if (isVisible())
        Colocar();
}

void tComboUpDn::MarcarComoBusqueda(QComboBox *lista, bool busqueda)
{
    lista->setProperty(kBusqueda, busqueda);
}

bool tComboUpDn::EsBusqueda(const QComboBox *lista)
{
    return lista->property(kBusqueda).toBool();
}

QSize tComboUpDn::sizeHint() const
{
    const int alto = m_asociado ? m_asociado->sizeHint().height() : 22;
    return QSize(kAncho, alto);
}

void tComboUpDn::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    Colocar();
}

void tComboUpDn::Colocar()
{
    if (m_colocado || !m_asociado)
        return;
    // The flag is set before the layout check, so placement is tried only once.
    m_colocado = true;
    // Dentro de una disposición es ella quien lo pone junto a la lista.
    if (GestionadoPorDisposicion(this))
        return;
    setGeometry(QRect(PosicionJunto(this, m_asociado, 2), QSize(width(), m_asociado->height())));
}

void tComboUpDn::Pulsar(bool arriba)
{
    auto *lista = qobject_cast<QComboBox *>(m_asociado.data());
    if (!lista)
        return;
    // Search lists are stepped even when disabled or hidden. Ordinary lists are stepped only when
    // enabled and not hidden.
    if (EsBusqueda(lista))
        PasoBusqueda(lista, arriba);
    else if (lista->isEnabled() && !lista->isHidden())
        PasoLista(lista, arriba);
}

// setCurrentIndex does not emit activated, which Qt keeps for user choices, so both signals are
// emitted here by hand.
void tComboUpDn::Avisar(QComboBox *lista)
{
    const int i = lista->currentIndex();
    Q_EMIT lista->activated(i);
    Q_EMIT lista->textActivated(lista->currentText());
}

void tComboUpDn::PasoLista(QComboBox *lista, bool arriba)
{
    // Up moves to the next index and down to the previous, clamped to the list. With no selection,
    // up does nothing and down selects 0. Avisar still runs when the index did not move, as with
    // up on the last item.
    const int i = lista->currentIndex();
    const int ultimo = lista->count() - 1;
    if (ultimo < 0)
        return;
    if (arriba) {
        if (i < 0)
            return;
        lista->setCurrentIndex(qMin(i + 1, ultimo));
    } else {
        lista->setCurrentIndex(i > 0 ? qMin(i - 1, ultimo) : 0);
    }
    Avisar(lista);
}

void tComboUpDn::PasoBusqueda(QComboBox *lista, bool arriba)
{
    const int ultimo = lista->count() - 1;
    if (ultimo < 0)
        return;
    const QString texto = lista->currentText();
    // With empty text, down selects the first item and up is ignored.
    if (texto.isEmpty()) {
        if (!arriba) {
            lista->setCurrentIndex(0);
            Avisar(lista);
        }
        return;
    }
    // Si el texto ya no es el del elemento actual, se busca sin distinguir mayúsculas.
    int i = lista->currentIndex();
    if (i < 0 || lista->itemText(i) != texto) {
        const int encontrado = lista->findText(texto, Qt::MatchFixedString);
        if (encontrado >= 0)
            i = encontrado;
    }
    // Here up means the previous item. Text matching item 3 gives 2 on up and 4 on down. Unmatched
    // text with no selection keeps i at -1, so down picks 0 and up does nothing. At either end
    // nothing changes and nothing is emitted.
    const int nuevo = arriba ? i - 1 : i + 1;
    if (nuevo < 0 || nuevo > ultimo)
        return;
    lista->setCurrentIndex(nuevo);
    Avisar(lista);
}

} // namespace velquin
