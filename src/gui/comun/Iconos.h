#pragma once
// Iconos del programa: los del tema del escritorio por sus nombres estándar,
// con un tema libre de reserva, y los dibujos propios (icono y portada).
#include <initializer_list>
#include <QIcon>
#include <QPixmap>

class QPainter;

namespace velquin {

// Usa el tema del escritorio y, si no tiene los iconos que el programa necesita, el de reserva.
void PrepararTemaIconos();
// El primer icono del tema que exista de la lista de nombres (vacío si ninguno).
QIcon IconoTema(std::initializer_list<const char *> nombres);

// Icono del programa, dibujado a cualquier tamaño; PintarIconoPrograma lo pinta
// en un cuadro de 64 × 64 unidades (imagen, SVG).
void PintarIconoPrograma(QPainter &p);
QPixmap DibujoIconoPrograma(int lado);
QIcon IconoPrograma();

} // namespace velquin
