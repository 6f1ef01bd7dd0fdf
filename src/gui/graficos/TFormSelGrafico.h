#pragma once
// Elección del gráfico de los apuntes: por meses o de totales por
// contabilidades, cuentas, clases o grupos.
#include <QDialog>

#include "core/apuntes/FiltroApuntes.h"

class QPushButton;
class QRadioButton;

namespace velquin {

class TFormSelGrafico : public QDialog {
    Q_OBJECT
public:
    static constexpr int kAyuda = 3320;

    explicit TFormSelGrafico(QWidget *padre = nullptr);

    // 0 meses, 1 contabilidades, 2 cuentas, 3 clases, 4 grupos.
    int Eleccion() const { return m_eleccion; }
    QRadioButton *Opcion(int i) const { return m_opciones[i]; }
    QPushButton *BtnAceptar() const { return m_btnAceptar; }
    QPushButton *BtnCancelar() const { return m_btnCancelar; }

public Q_SLOTS:
    void BtnAceptarClick();

private:
    QRadioButton *m_opciones[5] = {};
    QPushButton *m_btnAceptar = nullptr;
    QPushButton *m_btnCancelar = nullptr;
    int m_eleccion = -1;
};

// Lo que el diario pasa a los gráficos: sus filtros y los textos de sus fechas.
struct tDatosGrafico {
    tFiltroApuntes filtro; // sin tipo de operación
    QString fechaInicio;
    QString fechaFin;
    qint64 registros = 0; // apuntes listados en el diario
};

// Acción de gráficos del diario: sin apuntes avisa; si no, elige el gráfico y lo presenta.
void PresentarGraficosApuntes(const tDatosGrafico &datos, QWidget *padre);

} // namespace velquin
