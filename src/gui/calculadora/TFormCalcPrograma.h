#pragma once
// Calculadora del programa: la misma calculadora en una ventana normal que
// queda abierta junto a la principal; "&Copiar" lleva el resultado al portapapeles.
#include <QPointer>
#include <QRect>

#include "gui/calculadora/TFmCalculadora.h"

namespace velquin {

// Estado y medidas de la ventana guardados en las opciones.
struct tGeometriaVentana {
    bool guardada = false;
    bool maximizada = false;
    QRect rect; // posición y tamaño en estado normal
};

class TFormCalcPrograma : public TFmCalculadora {
    Q_OBJECT
public:
    static constexpr int kContextoAyuda = 4240;

    explicit TFormCalcPrograma(const tMonedasCalculadora &monedas = MonedasCalculadora(),
                               QWidget *padre = nullptr);

    // Con una geometría guardada la toma; si no, se centra en la pantalla.
    void AplicarGeometria(const tGeometriaVentana &geometria);
    tGeometriaVentana Geometria() const;

    // Acción de la ventana principal: da el foco a la calculadora abierta o
    // crea una nueva y la muestra. Pasar la geometría solo cuando las opciones
    // piden recordar la de las ventanas. Nulo si no se pudo abrir (tras avisar).
    static TFormCalcPrograma *Abrir(const tMonedasCalculadora &monedas, const tGeometriaVentana &geometria = {},
                                    QWidget *padre = nullptr);
    // La calculadora abierta (nula si no hay).
    static TFormCalcPrograma *Instancia();
    // Cierra la calculadora abierta (al cerrar la ventana principal).
    static void CerrarInstancia();

Q_SIGNALS:
    // Al cerrarse: la geometría para guardarla en las opciones.
    void Cerrada(const tGeometriaVentana &geometria);

protected:
    void closeEvent(QCloseEvent *e) override;
    void BtnEnviarClick() override;
    void BtnCancelarClick() override;

private:
    static QPointer<TFormCalcPrograma> &Abierta();
};

} // namespace velquin
