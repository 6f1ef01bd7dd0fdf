#pragma once
// Rejilla de consulta sobre una tabla o consulta y su navegador.
//
// La rejilla es de solo lectura y elige filas enteras; sigue al cursor de la
// tabla y el cursor la sigue a ella; sus columnas no cambian de sitio (así los
// anchos guardados son siempre de la misma columna) y el color del texto de una
// celda lo puede decidir la ventana (importes negativos en rojo...), salvo en la
// fila elegida, que va en blanco.
//
// El navegador son los cuatro botones de primero, anterior, siguiente y último.
// El panel de título lleva el rótulo de la ventana y el número de registros, con
// el color que avisa de un filtro activo.
#include <functional>
#include <QColor>
#include <QList>
#include <QTableView>
#include <QWidget>

class QFrame;
class QLabel;
class QSplitter;
class QToolButton;

namespace velquin {

class tConjuntoDatos;
class tModeloTabla;

class tRejillaDatos : public QTableView {
    Q_OBJECT
public:
    tRejillaDatos(tConjuntoDatos &datos, const QStringList &campos, QWidget *padre = nullptr);

    tConjuntoDatos &Datos() const { return m_datos; }
    tModeloTabla *Modelo() const { return m_modelo; }
    int ColumnaDeCampo(const QString &campo) const;

    // Color del texto de una celda (fila de la tabla, nombre del campo); inválido: el normal.
    std::function<QColor(int fila, const QString &campo)> ColorTexto;
    // Campos cuyas celdas van en negrita.
    QStringList CamposNegrita;

    // Selecciona la fila del registro actual de la tabla y la hace visible.
    void SeleccionarActual();
    // Con false la rejilla deja de pintarse y de seguir a la tabla (mientras se
    // reconstruye un filtro) hasta el true que le corresponde; se pueden anidar.
    void FijarActualizaciones(bool activas);

private:
    void ColumnaMovida(int logica, int anterior, int nueva);

    tConjuntoDatos &m_datos;
    tModeloTabla *m_modelo;
    bool m_sincronizando = false;
    bool m_restaurandoColumna = false;
    int m_suspensiones = 0;
};

class tNavegadorDatos : public QWidget {
    Q_OBJECT
public:
    tNavegadorDatos(tConjuntoDatos &datos, QWidget *padre = nullptr);

    // Activa los botones según la posición del cursor.
    void Actualizar();
    const QList<QToolButton *> &Botones() const { return m_botones; }

private:
    tConjuntoDatos &m_datos;
    QList<QToolButton *> m_botones;
};

// Panel de título ("PnlInfo" + sufijo) con el rótulo y, dentro, el panel
// "PnlNumRegistros" que se devuelve en `numRegistros`.
QFrame *CrearPanelTitulo(QWidget *padre, const QString &sufijo, const QString &rotulo, QLabel **numRegistros);
// El panel de abajo de un divisor vertical toma el alto dado; ni él ni el de arriba quedan por debajo del mínimo.
void FijarAltoPanelInferior(QSplitter *divisor, int alto, int minimo);
// Número de registros con el color y la pista de filtro activo o sin filtro.
void MostrarNumRegistros(QLabel *panel, qint64 registros, bool filtroActivo);

} // namespace velquin
