#pragma once
// Botonera de los gráficos: barra vertical junto al gráfico que es también su
// menú emergente. Pasa páginas, cambia el tipo de serie y el estilo de las
// barras, la vista 3D, la leyenda, las marcas, los títulos y las escalas;
// imprime (o escribe un PDF si no hay impresora) y presenta el gráfico solo en
// una ventana maximizada (también con doble clic sobre el gráfico).
#include <QPointer>
#include <QString>
#include <QWidget>

class QAction;
class QActionGroup;
class QDialog;
class QMenu;
class QPainter;
class QRectF;
class QToolBar;

namespace velquin {

class tGrafico;

class TFormBotoneraChart : public QWidget {
    Q_OBJECT
public:
    TFormBotoneraChart(tGrafico *grafico, const QString &tituloPrograma, QWidget *padre = nullptr);

    QAction *Accion(const QString &nombre) const;
    QMenu *PopMenu() const { return m_popMenu; }
    QToolBar *Barra() const { return m_barra; }
    tGrafico *Grafico() const { return m_grafico; }
    // Ventana de la vista maximizada mientras está abierta.
    QDialog *VentanaMaximizada() const { return m_maximizada; }

    bool BotonesVisibles() const;
    void FijarBotonesVisibles(bool visibles);

public Q_SLOTS:
    // Habilita la paginación y pone las marcas según el estado del gráfico.
    void Actualizar();
    void AccPagAntExecute();
    void AccPagSigExecute();
    void Acc3DExecute();
    void AccEtiquetasExecute();
    void AccPrintExecute();
    void AccVisibleExecute();
    void AccMaximizarExecute();

private:
    QAction *NuevaAccion(const char *nombre, const QString &texto, std::initializer_list<const char *> iconos,
                         bool marcable = false);
    QAction *Opcion(QMenu *menu, const char *nombre, const QString &texto, QActionGroup *grupo = nullptr);
    void CrearMenus();
    template <class F>
    void CambiarAspecto(F &&cambio);

    tGrafico *m_grafico;
    QString m_tituloPrograma;
    QToolBar *m_barra = nullptr;
    QMenu *m_popMenu = nullptr;
    QPointer<QDialog> m_maximizada;
    bool m_actualizando = false;
};

// Imprime el gráfico apaisado con letras ampliadas y el pie del programa; sin
// impresora instalada pide un fichero PDF. Lanza ErrorVelquin si no se puede.
void ImprimirGrafico(const tGrafico &grafico, const QString &tituloPrograma, QWidget *padre);
// Escribe el gráfico impreso en un PDF apaisado.
void EscribirGraficoPdf(const tGrafico &grafico, const QString &tituloPrograma, const QString &ruta);
// Pinta la copia para imprimir (letras ampliadas, eje superior sin etiquetas, pie con fecha).
void PintarGraficoImpreso(QPainter &p, const QRectF &area, const tGrafico &grafico, const QString &tituloPrograma);

} // namespace velquin
