/*
 * Non-editable combo box holding display texts, each with a 64-bit key in its item data; -1 stands
 * for no selection. It emits ClaveCambiada only when the selected key actually differs from the
 * last one announced, tracked in m_ultima, and reloading keeps the previous key selected when it
 * is still listed.
 */
#include "gui/comun/ComboBusqueda.h"

#include <QAbstractItemView>

#include "core/bd/ConjuntoDatos.h"

namespace velquin {

tComboBusqueda::tComboBusqueda(QWidget *padre) : QComboBox(padre)
{
    setEditable(false);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(16);
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        const qint64 c = Clave();
        if (c != m_ultima) {
            m_ultima = c;
            Q_EMIT ClaveCambiada(c);
        }
    });
}

void tComboBusqueda::Cargar(tConjuntoDatos &origen, const QString &campoLista, const QString &campoClave)
{
    QList<QPair<QString, qint64>> elementos;
    const int n = origen.RecordCount();
    const int iLista = origen.IndiceCampo(campoLista);
    const int iClave = origen.IndiceCampo(campoClave);
    elementos.reserve(n);
    for (int fila = 0; fila < n; ++fila)
        elementos.append({origen.TextoEnFila(fila, iLista), origen.ValorEnFila(fila, iClave).toLongLong()});
    CargarElementos(elementos);
}

void tComboBusqueda::CargarElementos(const QList<QPair<QString, qint64>> &elementos)
{
    // Los mismos elementos: nada cambia (ni se cierra la lista si está abierta).
    bool iguales = count() == elementos.size();
    // Compares count, texts and keys pair by pair; identical content returns without touching the
    // list.
    for (int i = 0; iguales && i < elementos.size(); ++i)
        iguales = itemText(i) == elementos[i].first && itemData(i).toLongLong() == elementos[i].second;
    if (iguales)
        return;
    const qint64 anterior = Clave();
    {
        // Signals are blocked while the list is rebuilt, so the temporary clear emits no key
        // change.
        const QSignalBlocker bloqueo(this);
        clear();
        for (const auto &e : elementos)
            addItem(e.first, QVariant(e.second));
        setCurrentIndex(-1);
    }
    // Resetting m_ultima makes FijarClave announce the previous key again if it is found in the
    // new list.
    m_ultima = -1;
    FijarClave(anterior);
}

qint64 tComboBusqueda::Clave() const
{
    const int i = currentIndex();
    // No current item gives -1.
    return i < 0 ? -1 : itemData(i).toLongLong();
}

void tComboBusqueda::FijarClave(qint64 clave)
{
    // A negative key, or one not in the list, leaves the combo with no selection.
    const int i = clave < 0 ? -1 : findData(QVariant(clave));
    setCurrentIndex(i);
}

bool tComboBusqueda::ElegirSiAbierta()
{
    if (!view() || !view()->isVisible())
        return false;
    // Takes the row highlighted in the open popup, falling back to the current index, and hides
    // the popup.
    const int fila = view()->currentIndex().isValid() ? view()->currentIndex().row() : currentIndex();
    hidePopup();
    if (fila >= 0) {
        setCurrentIndex(fila);
        // Emits the same signals as a user choice; returns true whenever the popup was open, even
        // with no row to pick.
        Q_EMIT activated(fila);
        Q_EMIT textActivated(itemText(fila));
    }
    return true;
}

} // namespace velquin
