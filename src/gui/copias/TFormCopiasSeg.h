#pragma once
// Ventana de copias de seguridad: realizar una copia de la carpeta de datos o
// recuperar una, con el nombre del fichero, su elección y el progreso.
#include "gui/comun/tFormBase.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace velquin {

class tRestauracion;

class TFormCopiasSeg : public tFormBase {
    Q_OBJECT
public:
    enum Modo { ModoCopia = 0, ModoRecuperar = 1 };

    explicit TFormCopiasSeg(int modo, QWidget *padre = nullptr);

    int ModoVentana() const { return m_modo; }
    bool Trabajando() const { return m_trabajando; }
    // true mientras se lee la configuración de la copia (la barra no se mueve).
    bool PasoSilencioso() const { return m_pasoSilencioso; }

    QGroupBox *GbFichero() const { return m_gbFichero; }
    QLineEdit *EditFichero() const { return m_editFichero; }
    QToolButton *BtnSelFichero() const { return m_btnSelFichero; }
    QProgressBar *BarraProgreso() const { return m_barra; }
    QPushButton *BtnAceptar() const { return m_btnAceptar; }
    QPushButton *BtnCancelar() const { return m_btnCancelar; }

Q_SIGNALS:
    // La ventana principal debe mostrar su portada antes de que se cierren las tablas.
    void PortadaPedida();

public Q_SLOTS:
    void BtnSelFicheroClick();
    void BtnAceptarClick();
    void Actualizar_Boton_Aceptar();
    void reject() override;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void RealizarCopia();
    void RecuperarCopia();
    bool PedirClaveCifrado(tRestauracion &restauracion, const QString &archivo);
    bool Progreso(int porcentaje);
    void Empezar();
    void Terminar();
    void ReabrirTablas();
    QString TituloOperacion() const;

    int m_modo;
    bool m_trabajando = false;
    bool m_pasoSilencioso = false;
    QGroupBox *m_gbFichero;
    QLabel *m_lblCifrado = nullptr;
    QLineEdit *m_editFichero;
    QToolButton *m_btnSelFichero;
    QProgressBar *m_barra;
    QPushButton *m_btnAceptar;
    QPushButton *m_btnCancelar;
};

// Nombre por omisión de la copia en la carpeta de las opciones (o en la dada).
QString NombreCopiaOpciones(const QString &carpeta = QString());

} // namespace velquin
