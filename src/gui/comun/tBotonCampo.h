#pragma once
// Base de los botones que acompañan a un campo de edición (fecha, calculadora):
// se colocan a su derecha la primera vez que se muestran y se habilitan cuando
// el campo admite escritura.
#include <QPointer>
#include <QToolButton>

#include <QLineEdit>

namespace velquin {

class tBotonCampo : public QToolButton {
    Q_OBJECT
public:
    static constexpr int kAltoMinimo = 24;

    // Campo al que sirve (nulo: ninguno).
    void FijarEditComp(QLineEdit *campo);
    QLineEdit *EditComp() const { return m_campo; }
    bool Colocado() const { return m_colocado; }

    // Título de la ventana que abre; vacío: el título por omisión.
    QString Titulo;

    QSize sizeHint() const override;

protected:
    explicit tBotonCampo(QWidget *padre);
    // Habilitado cuando no tiene campo.
    virtual bool HabilitadoSinCampo() const = 0;
    void ActualizarHabilitado();
    // Rectángulo del botón en la pantalla.
    QRect RectGlobal() const;

    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void Colocar();

    QPointer<QLineEdit> m_campo;
    bool m_colocado = false;
};

// Esquina superior izquierda de una ventana emergente abierta desde un botón:
// sobre la esquina del botón; si se sale por la derecha se lleva al borde y se
// pone encima o debajo del botón; si solo se sale por abajo, su borde inferior
// queda al nivel del del botón. Nunca por encima del borde superior de la pantalla.
QPoint PosicionVentanaEmergente(const QRect &boton, const QSize &ventana, const QRect &pantalla);
// Coloca la ventana según lo anterior en la pantalla del botón.
void ColocarJuntoAlBoton(QWidget *ventana, const QWidget *boton);

} // namespace velquin
