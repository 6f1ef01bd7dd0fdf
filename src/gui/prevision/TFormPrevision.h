#pragma once
// Ventana de la previsión: hacia dónde va el saldo de una cuenta (o de todas las de
// una contabilidad) en los próximos meses, con las fuentes que se eligen, el saldo
// diario en el gráfico, el punto más bajo y la tabla de movimientos previstos. Los
// supuestos "¿y si…?" solo viven en la ventana. No escribe apuntes.
#include <QDialog>

#include "core/prevision/Prevision.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTableWidget;

namespace velquin {

class tGrafico;

class TFormPrevision : public QDialog {
    Q_OBJECT
public:
    explicit TFormPrevision(QWidget *padre = nullptr);

    const tPrevision &Prevision() const { return m_prevision; }
    void Calcular();
    void BtnAnadirSupuestoClick();
    void BtnQuitarSupuestoClick();
    void BtnColchonClick();
    // Añade un supuesto sin preguntar (lo que hace el diálogo al aceptar).
    void AnadirSupuesto(const tSupuestoPrevision &s);

protected:
    void keyPressEvent(QKeyEvent *e) override; // F1: la ayuda

private:
    void CrearControles();
    void LlenarSupuestos();
    tOpcionesPrevision Opciones() const;

    QComboBox *m_luConta = nullptr;
    QComboBox *m_luCuenta = nullptr;
    QSpinBox *m_editMeses = nullptr;
    QCheckBox *m_checkAnotados = nullptr, *m_checkPeriodicos = nullptr, *m_checkTraspasos = nullptr;
    QComboBox *m_luVariable = nullptr;
    QLineEdit *m_editColchon = nullptr;
    QLabel *m_lblMinimo = nullptr;
    tGrafico *m_grafico = nullptr;
    QTableWidget *m_gridMovimientos = nullptr;
    QTableWidget *m_gridSupuestos = nullptr;
    QList<tSupuestoPrevision> m_supuestos;
    tPrevision m_prevision;
    bool m_llenando = false;
};

// Colores de cada fuente (tabla y leyenda).
QColor ColorOrigenPrevision(tOrigenPrevision origen);
QString NombreOrigenPrevision(tOrigenPrevision origen);

} // namespace velquin
