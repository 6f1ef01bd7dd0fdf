#pragma once
// Ventana de los presupuestos: la contabilidad, el año y el modo en la cabecera; la
// rejilla de grupos por meses donde se teclean los importes (siempre positivos) y
// las vistas de un mes o del año con lo presupuestado, lo real, lo disponible, el
// porcentaje y el ritmo. Todo lo calcula el núcleo; la ventana solo lo muestra.
#include <QDialog>

#include "core/presupuestos/Presupuestos.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTableWidgetItem;

namespace velquin {

class TFormPresupuestos : public QDialog {
    Q_OBJECT
public:
    explicit TFormPresupuestos(QWidget *padre = nullptr);

    // Vista 0: presupuesto por meses (se teclea); 1-12: un mes; 13: el año.
    static constexpr int kVistaMeses = 0, kVistaAnio = 13;
    const tPresupuesto &Presupuesto() const { return m_p; }
    qint64 Conta() const;
    int Anio() const;
    int Vista() const;
    // Fila de la rejilla de un grupo (-1 si no está).
    int FilaGrupo(qint64 grupo) const;

    void Actualizar();
    void LuModoChange();
    void BtnCopiarMesClick();
    void EstimarMedia(int meses);
    void BtnPeriodicosClick();
    void BtnAnualClick();
    void BtnReglasClick();
    void BtnGraficoClick();
    void BtnImprimirClick(); // vista previa: imprimir, PDF, CSV
    void GridCeldaDobleClick(int fila, int columna);

protected:
    void keyPressEvent(QKeyEvent *e) override; // F1: la ayuda

private:
    void CrearControles();
    void LlenarMeses();
    void LlenarVista(int mes);
    void CeldaCambiada(QTableWidgetItem *celda);
    qint64 GrupoFila(int fila) const;
    // Graba en una transacción; false (y el aviso) si falla.
    template <class F>
    bool Grabar(const QString &accion, F &&f);
    bool Confirmar(const QString &titulo, const QString &texto);

    QComboBox *m_luConta = nullptr;
    QSpinBox *m_editAnio = nullptr;
    QComboBox *m_luModo = nullptr;
    QComboBox *m_luVista = nullptr;
    QLabel *m_lblModo = nullptr;
    QLabel *m_lblPorAsignar = nullptr;
    QTableWidget *m_grid = nullptr;
    tPresupuesto m_p;
    QList<tGrupoPresupuesto> m_grupos;
    bool m_llenando = false;
};

// Lista de los apuntes que suma una celda del presupuesto.
class TFormApuntesPresupuesto : public QDialog {
    Q_OBJECT
public:
    TFormApuntesPresupuesto(const QString &titulo, const QList<tApuntePresupuesto> &apuntes, QWidget *padre = nullptr);
};

} // namespace velquin
