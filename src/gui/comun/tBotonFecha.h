#pragma once
// Botón de fecha junto a un campo con la máscara de fecha: el clic abre el
// selector en la fecha del campo y escribe la elegida; el botón derecho pone
// la fecha de hoy (preguntando si el campo ya tenía una).
//
// Uso: auto *b = new tBotonFecha(ventana); b->FijarEditComp(EditFecha);
// sin disposición se coloca solo a la derecha del campo al mostrarse; en una
// disposición basta con añadirlo justo después del campo.
#include <QDate>

#include "gui/comun/tBotonCampo.h"

namespace velquin {

class tBotonFecha : public tBotonCampo {
    Q_OBJECT
public:
    explicit tBotonFecha(QWidget *padre = nullptr);

    bool fVacia = false; // el campo puede quedar en blanco

public Q_SLOTS:
    // Clic: abre el selector y escribe en el campo la fecha aceptada.
    void AbrirSelector();
    // Botón derecho: la fecha de hoy en el campo.
    void PonerFechaHoy();

Q_SIGNALS:
    // Se ha escrito una fecha en el campo.
    void FechaElegida(const QDate &fecha);

protected:
    bool HabilitadoSinCampo() const override { return false; }
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    bool CampoConFoco();
};

} // namespace velquin
