#pragma once
// Ventana de progreso de la actualización de la estructura de los datos. No se
// puede cerrar mientras trabaja.
#include <functional>

#include "gui/comun/tFormBase.h"

class QLabel;
class QProgressBar;

namespace velquin {

class TFormEstructuraBd : public tFormBase {
    Q_OBJECT
public:
    explicit TFormEstructuraBd(QWidget *padre = nullptr);
    ~TFormEstructuraBd() override;

    // Milisegundos que la ventana sigue a la vista cuando todo fue bien.
    static int EsperaFinal;

    QLabel *PanelInfo() const { return m_panelInfo; }
    QProgressBar *BarraProgreso() const { return m_barra; }
    bool Trabajando() const { return m_trabajando; }

    void Empezar(int maximo);
    void Avanzar(int valor);
    void Esperar();

protected:
    void closeEvent(QCloseEvent *e) override;
    void reject() override;

private:
    QLabel *m_panelInfo;
    QProgressBar *m_barra;
    bool m_trabajando = false;
};

// Comprueba y actualiza la estructura de la carpeta con la ventana de progreso;
// `hacerCopia` es la copia de seguridad que se ofrece antes (si se ofrece).
bool ActualizarEstructuraConVentana(const QString &carpeta, bool ofrecerCopia, bool mostrarErrores,
                                    const std::function<void()> &hacerCopia = {});

} // namespace velquin
