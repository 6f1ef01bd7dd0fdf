#pragma once
// Edición de una clave de acceso nueva: se teclea dos veces.
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace velquin {

class TFormEdClaveAcceso : public QDialog {
    Q_OBJECT
public:
    static constexpr int kContextoAyuda = 5040;
    static constexpr int kLongitudMinima = 4;

    explicit TFormEdClaveAcceso(QWidget *padre = nullptr);

    // La clave aceptada (hasta 50 caracteres); vacía mientras no se acepte.
    QString ClaveNueva() const { return m_claveNueva; }

    QLineEdit *EditClave1() const { return m_editClave1; }
    QLineEdit *EditClave2() const { return m_editClave2; }
    QCheckBox *CheckOcultarCaracteres() const { return m_checkOcultar; }
    QPushButton *BtnAceptar() const { return m_btnAceptar; }
    QPushButton *BtnCancelar() const { return m_btnCancelar; }

public Q_SLOTS:
    void BtnAceptarClick();

private:
    void ActualizarBotonAceptar();

    QLineEdit *m_editClave1;
    QLineEdit *m_editClave2;
    QCheckBox *m_checkOcultar;
    QPushButton *m_btnAceptar;
    QPushButton *m_btnCancelar;
    QString m_claveNueva;
};

// Lo que protege la clave de acceso y lo que no (la ventana y las opciones lo dicen).
QString TextoAlcanceClaveAcceso();

} // namespace velquin
