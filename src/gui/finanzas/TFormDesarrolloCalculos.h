#pragma once
// Tabla de desarrollo de un cálculo financiero: una fila por mes del préstamo
// o de la inversión, o por año de la depreciación, en una rejilla con colores
// por columna, con un resumen de los datos del cálculo encima.
//
// Uso (desde la ventana de cálculos): TFormDesarrolloCalculos v(this);
//      v.FijarTabla(calculo, tabla, resumen); v.exec();
// "Imp" la imprime con su listado (TFormRptPrestamos, TFormRptInversiones o
// TFormRptDepreciaciones) en la vista previa.
#include <QDialog>
#include <QList>
#include <QPair>

#include "core/finanzas/DesarrolloCalculos.h"

class QAbstractTableModel;
class QAction;
class QLabel;
class QTableView;
class QToolBar;

namespace velquin {

class tModeloDesarrollo;

class TFormDesarrolloCalculos : public QDialog {
    Q_OBJECT
public:
    // Contextos de ayuda de las tablas de préstamo, inversión y depreciación.
    static constexpr int kAyudaPrestamo = 6240;
    static constexpr int kAyudaInversion = 6260;
    static constexpr int kAyudaDepreciacion = 6280;

    explicit TFormDesarrolloCalculos(QWidget *padre = nullptr);
    ~TFormDesarrolloCalculos() override;

    // Tabla del cálculo (su tipo sale de la tabla) y el resumen: pares de
    // etiqueta y texto, hasta cinco; los que faltan se ocultan.
    void FijarTabla(int calculo, tTablaDesarrollo tabla, const QList<QPair<QString, QString>> &resumen);

    int TipoTabla() const { return m_tabla.Tipo(); }
    const tTablaDesarrollo &Tabla() const { return m_tabla; }
    QTableView *GridDesarrollo() const { return m_grid; }
    QLabel *PnlInfoDesarrollo() const { return m_pnlInfoDesarrollo; }
    QAction *Accion(const QString &nombre) const;
    // Filas de la rejilla contando la de cabecera.
    int FilasRejilla() const { return m_tabla.Filas() + 1; }
    // Fila elegida (0 la primera de datos; −1 ninguna).
    int FilaActual() const;

    // Colores de fondo y de texto de una columna de la tabla.
    static QColor ColorFondo(int tipo, int columna);
    static QColor ColorTexto(int tipo, int columna);

public Q_SLOTS:
    void AccRegPrimeroExecute();
    void AccRegAnteriorExecute();
    void AccRegSiguienteExecute();
    void AccRegUltimoExecute();
    // Vista previa del listado de la tabla.
    void AccImprimirExecute();

protected:
    void showEvent(QShowEvent *e) override;
    void done(int resultado) override;

private:
    QAction *CrearAccion(const char *nombre, const QString &texto, const QString &pista,
                         std::initializer_list<const char *> iconos);
    void IrAFila(int fila);
    void AjustarColumnas();
    // true si había un tamaño recordado.
    bool RestaurarGeometria();
    void Centrar();
    void GuardarGeometria();

    QToolBar *m_toolBar = nullptr;
    QLabel *m_pnlInfoDesarrollo = nullptr;
    QList<QLabel *> m_lblDatos;
    QList<QLabel *> m_pnlDatos;
    QTableView *m_grid = nullptr;
    tModeloDesarrollo *m_modelo = nullptr;
    tTablaDesarrollo m_tabla;
    bool m_maximizar = false;
    bool m_geometriaGuardada = false;
};

} // namespace velquin
