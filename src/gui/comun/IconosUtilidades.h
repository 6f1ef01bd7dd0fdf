#pragma once
// Iconos dibujados de las utilidades: calculadora, calendario, retroceso y flechas.
#include <QIcon>

namespace velquin {

QIcon IconoCalculadora();
QIcon IconoCalendario();
QIcon IconoRetroceso();
// Flecha a la izquierda o a la derecha, sencilla o doble.
QIcon IconoFlecha(bool derecha, bool doble);

} // namespace velquin
