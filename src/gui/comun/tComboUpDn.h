#pragma once
// Botón arriba/abajo junto a una lista desplegable: cambia su elección un
// elemento sin abrir la lista.
//
// Sirve a cualquier QComboBox, cuyos elementos pueden llevar la clave del
// registro en sus datos. La lista de búsqueda de la capa de datos será una
// subclase de QComboBox y funciona con este botón sin cambios; si se marca con
// MarcarComoBusqueda, el botón la recorre como una lista de búsqueda (la flecha
// de arriba va hacia el principio).
#include <QPointer>
#include <QWidget>

class QComboBox;
class QToolButton;

namespace velquin {

class tComboUpDn : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAncho = 17;

    explicit tComboUpDn(QWidget *padre = nullptr);

    // Control al que sirve. Cualquier control que no sea un QComboBox deja el botón inerte.
    void FijarAsociado(QWidget *asociado);
    QWidget *Asociado() const { return m_asociado; }
    // Ya colocado junto a su asociado (una sola vez).
    bool Colocado() const { return m_colocado; }

    // Una pulsación: arriba = "siguiente", abajo = "anterior" en una lista corriente.
    // Tras cada cambio de elección se emite activated() de la lista, donde las
    // ventanas ponen su lógica de filtro.
    void Pulsar(bool arriba);

    static void MarcarComoBusqueda(QComboBox *lista, bool busqueda = true);
    static bool EsBusqueda(const QComboBox *lista);

    QToolButton *BotonArriba() const { return m_arriba; }
    QToolButton *BotonAbajo() const { return m_abajo; }

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void Colocar();
    void PasoLista(QComboBox *lista, bool arriba);
    void PasoBusqueda(QComboBox *lista, bool arriba);
    static void Avisar(QComboBox *lista);

    QPointer<QWidget> m_asociado;
    QToolButton *m_arriba;
    QToolButton *m_abajo;
    bool m_colocado = false;
};

} // namespace velquin
