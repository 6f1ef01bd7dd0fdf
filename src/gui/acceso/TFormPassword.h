#pragma once
// Petición de la clave de acceso.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace velquin {

class TFormPassword : public QDialog {
    Q_OBJECT
public:
    explicit TFormPassword(QWidget *padre = nullptr);

    // Texto esperado: un resumen de clave, o un texto cifrado con la clave de cifrado dada.
    QString Esperado;
    QString ClaveCifrado;
    int MaxIntentos = 0;
    int Intentos = 0;
    bool ForzarMayusculas = false;

    QLineEdit *EditPassword() const { return m_editPassword; }
    QPushButton *BtnAceptar() const { return m_btnAceptar; }
    QPushButton *BtnCancelar() const { return m_btnCancelar; }

public Q_SLOTS:
    void BtnAceptarClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    bool Coincide(const QString &tecleada) const;

    QWidget *m_panelDatos;
    QLineEdit *m_editPassword;
    QPushButton *m_btnAceptar;
    QPushButton *m_btnCancelar;
};

// Muestra la petición y devuelve true cuando se aceptó la clave.
bool PedirClaveAcceso(const QString &titulo, const QString &esperado, const QString &claveCifrado,
                      int maxIntentos, bool forzarMayusculas);

} // namespace velquin
