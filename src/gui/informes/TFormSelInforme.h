#pragma once
// Elección del listado de apuntes: resumido o detallado, el orden y las
// opciones de moneda alternativa, notas y saldos (extractos).
#include <QDialog>

#include "core/informes/ListadoApuntes.h"

class QCheckBox;
class QPushButton;
class QRadioButton;

namespace velquin {

class TFormSelInforme : public QDialog {
    Q_OBJECT
public:
    static constexpr int kAyuda = 3300;

    explicit TFormSelInforme(QWidget *padre = nullptr);

    // Estado inicial que da el diario: saldos solo con una cuenta elegida, moneda
    // alternativa según las opciones, notas si nunca se guardaron o si están puestas.
    void Preparar(bool hayCuenta, bool monedaAlternativa, bool notas);
    // Opciones elegidas al aceptar (cada casilla cuenta solo si está activa y marcada).
    const tOpcionesListadoApuntes &Opciones() const { return m_opciones; }

    QRadioButton *RbResumido() const { return m_rbResumido; }
    QRadioButton *RbDetallado() const { return m_rbDetallado; }
    QRadioButton *RbOrden(int orden) const { return m_rbOrden[orden]; }
    QCheckBox *CheckPresentarMonedaAlt() const { return m_checkMonedaAlt; }
    QCheckBox *CheckPresentarNotas() const { return m_checkNotas; }
    QCheckBox *CheckPresentarSaldos() const { return m_checkSaldos; }
    QPushButton *BtnAceptar() const { return m_btnAceptar; }
    QPushButton *BtnCancelar() const { return m_btnCancelar; }

public Q_SLOTS:
    void BtnAceptarClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    QRadioButton *m_rbResumido;
    QRadioButton *m_rbDetallado;
    QRadioButton *m_rbOrden[5];
    QCheckBox *m_checkMonedaAlt;
    QCheckBox *m_checkNotas;
    QCheckBox *m_checkSaldos;
    QPushButton *m_btnAceptar;
    QPushButton *m_btnCancelar;
    tOpcionesListadoApuntes m_opciones;
};

} // namespace velquin
