#pragma once
// Lista desplegable de búsqueda: muestra un campo de una tabla o consulta y
// guarda la clave (entera) de la fila elegida; -1 cuando no hay ninguna.
#include <QComboBox>

namespace velquin {

class tConjuntoDatos;

class tComboBusqueda : public QComboBox {
    Q_OBJECT
public:
    explicit tComboBusqueda(QWidget *padre = nullptr);

    // Rellena la lista con las filas del conjunto (en su orden): texto y clave.
    // Conserva la clave elegida si sigue existiendo.
    void Cargar(tConjuntoDatos &origen, const QString &campoLista, const QString &campoClave);
    // Rellena la lista con pares texto/clave dados.
    void CargarElementos(const QList<QPair<QString, qint64>> &elementos);

    qint64 Clave() const;
    // -1 (o una clave que no está): sin elección, texto vacío.
    void FijarClave(qint64 clave);
    bool HayClave() const { return Clave() >= 0; }

    // Con la lista desplegada, la cierra eligiendo el elemento resaltado (como
    // un clic del usuario) y da true; plegada, no hace nada y da false. Así
    // Intro en una lista abierta elige en vez de aceptar la ventana.
    bool ElegirSiAbierta();

Q_SIGNALS:
    void ClaveCambiada(qint64 clave);

private:
    qint64 m_ultima = -1;
};

} // namespace velquin
