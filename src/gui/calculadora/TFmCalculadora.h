#pragma once
// Calculadora de escritorio en ventana: la emergente de tBotonCalculadora
// ("&Enviar" devuelve el resultado al campo) y la base de la calculadora del
// programa. La aritmética es la de tCalculadora; la ventana la presenta.
#include <functional>
#include <QDialog>

#include "core/calculadora/Calculadora.h"

class QLabel;
class QPushButton;
class QToolButton;

namespace velquin {

// Monedas de la conversión para todo el programa; se rehacen al arrancar y al
// aceptar las opciones.
void FijarMonedasCalculadora(const tMonedasCalculadora &monedas);
const tMonedasCalculadora &MonedasCalculadora();

class TFmCalculadora : public QDialog {
    Q_OBJECT
public:
    explicit TFmCalculadora(QWidget *padre = nullptr, const tMonedasCalculadora &monedas = MonedasCalculadora());

    tCalculadora &Calculadora() { return m_calc; }
    const tCalculadora &Calculadora() const { return m_calc; }

    // Envío al campo permitido (lo fija quien abre la ventana).
    void FijarEnvioPermitido(bool permitido);
    bool EnvioPermitido() const { return m_envioPermitido; }

    // Vuelve a mostrar el estado de la calculadora en cajas y botones.
    void Actualizar();

    QLabel *PnlDisplay() const { return m_pnlDisplay; }
    QPushButton *BtnEnviar() const { return m_btnEnviar; }
    QPushButton *BtnCancelar() const { return m_btnCancelar; }
    QToolButton *BtnConvMonedaPropia() const { return m_btnConvPropia; }
    QToolButton *BtnConvMonedaDivisa() const { return m_btnConvDivisa; }

protected:
    enum class Modo { Emergente, Programa };
    TFmCalculadora(Modo modo, QWidget *padre, const tMonedasCalculadora &monedas);

    void keyPressEvent(QKeyEvent *e) override;
    void showEvent(QShowEvent *e) override;
    virtual void BtnEnviarClick();
    virtual void BtnCancelarClick();

private:
    void Construir();
    // Ejecuta una acción; sus errores van al informador de errores.
    void Accion(const std::function<void()> &accion);
    QToolButton *Boton(const char *nombre, const QString &texto, const char *pista,
                       const std::function<void()> &accion, const QColor &color);

    Modo m_modo;
    tCalculadora m_calc;
    bool m_envioPermitido = false;
    QLabel *m_pnlDisplay = nullptr;
    QLabel *m_pnlOperando1 = nullptr;
    QLabel *m_pnlOperando2 = nullptr;
    QLabel *m_pnlOperacion = nullptr;
    QLabel *m_pnlOperacionNueva = nullptr;
    QLabel *m_pnlMemoria = nullptr;
    QLabel *m_pnlConstante = nullptr;
    QToolButton *m_btnConvPropia = nullptr;
    QToolButton *m_btnConvDivisa = nullptr;
    QPushButton *m_btnEnviar = nullptr;
    QPushButton *m_btnCancelar = nullptr;
};

} // namespace velquin
