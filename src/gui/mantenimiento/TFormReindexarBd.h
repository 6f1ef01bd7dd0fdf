#pragma once
// Ventana de mantenimiento: reordenar, compactar o reparar las bases de datos,
// con confirmación y barra de progreso. No se puede cerrar mientras trabaja.
#include "gui/comun/tFormBase.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace velquin {

class TFormReindexarBd : public tFormBase {
    Q_OBJECT
public:
    enum Operacion { Reordenar = 0, Compactar = 2, Reparar = 3 };

    explicit TFormReindexarBd(QWidget *padre = nullptr);

    // Preparan la ventana para su operación (sin mostrarla).
    void PrepararReordenar();
    void PrepararCompactar();
    void PrepararReparar();
    // Preparan y muestran la ventana modal; devuelven el resultado del diálogo.
    int EjecutarReordenar();
    int EjecutarCompactar();
    int EjecutarReparar();

    int OperacionActual() const { return m_operacion; }
    bool Trabajando() const { return m_trabajando; }
    bool Confirmar = true;

    QLabel *LblInfo() const { return m_lblInfo; }
    QProgressBar *ProgressBar() const { return m_barra; }
    QPushButton *BtnAceptar() const { return m_btnAceptar; }
    QPushButton *BtnCancelar() const { return m_btnCancelar; }

public Q_SLOTS:
    void BtnAceptarClick();
    void reject() override;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void Preparar(int operacion, const QString &titulo, const QString &boton, int ayuda, const QString &nombre,
                  const QString &primerParrafo);
    void Ejecutar();
    void Progreso(int valor, int maximo);

    int m_operacion = Reordenar;
    QString m_nombreOperacion;
    bool m_trabajando = false;
    QLabel *m_lblInfo;
    QProgressBar *m_barra;
    QPushButton *m_btnAceptar;
    QPushButton *m_btnCancelar;
};

} // namespace velquin
