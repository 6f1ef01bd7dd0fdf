#pragma once
// Clave de cifrado de una copia de seguridad: la de una copia que se recupera o
// se comprueba, o una nueva, tecleada dos veces y con su fuerza a la vista.
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velquin {

class TFormClaveCopia : public QDialog {
    Q_OBJECT
public:
    static constexpr int kLongitudMaxima = 256;

    TFormClaveCopia(bool nueva, const QString &archivo, QWidget *padre = nullptr);
    ~TFormClaveCopia() override;

    bool Nueva() const { return m_nueva; }
    // La clave aceptada; vacía mientras no se acepte.
    QString Clave() const { return m_clave; }

    QLineEdit *EditClave1() const { return m_editClave1; }
    QLineEdit *EditClave2() const { return m_editClave2; }
    QCheckBox *CheckOcultarCaracteres() const { return m_checkOcultar; }
    QLabel *LblFuerza() const { return m_lblFuerza; }
    QPushButton *BtnAceptar() const { return m_btnAceptar; }
    QPushButton *BtnCancelar() const { return m_btnCancelar; }

public Q_SLOTS:
    void BtnAceptarClick();

private:
    void Actualizar();
    void Olvidar();

    bool m_nueva;
    QLineEdit *m_editClave1;
    QLineEdit *m_editClave2 = nullptr;
    QCheckBox *m_checkOcultar = nullptr;
    QLabel *m_lblFuerza = nullptr;
    QPushButton *m_btnAceptar;
    QPushButton *m_btnCancelar;
    QString m_clave;
};

// La ventana como diálogo del servicio de diálogos (vacía: cancelada).
QString PedirClaveCopiaVentana(QWidget *padre, const QString &titulo, const QString &archivo, bool nueva);

} // namespace velquin
