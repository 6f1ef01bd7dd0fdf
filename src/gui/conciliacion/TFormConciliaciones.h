#pragma once
// Extractos conciliados de una cuenta: número, fechas, saldos y apuntes de cada uno;
// se imprimen por la vista previa y el último cerrado se puede reabrir.
#include "gui/comun/tFormBase.h"

class QPushButton;
class QTableWidget;

namespace velquin {

class TFormConciliaciones : public tFormBase {
    Q_OBJECT
public:
    explicit TFormConciliaciones(qint64 cuenta, QWidget *padre = nullptr);
    QTableWidget *GridExtractos() const { return m_grid; }
    // Id del extracto de la fila elegida (0 si ninguna).
    qint64 Elegido() const;

public Q_SLOTS:
    void BtnImprimirClick();
    void BtnReabrirClick();

private:
    void Cargar();
    qint64 m_cuenta = 0;
    QTableWidget *m_grid = nullptr;
    QPushButton *m_btnImprimir = nullptr;
    QPushButton *m_btnReabrir = nullptr;
};

} // namespace velquin
