#pragma once
// Piezas de las barras de filtros que comparten el diario y los gráficos:
// el color de las listas de filtro, los paneles de importes y de fechas y el
// color del texto de un panel.
#include <QColor>
#include <QString>

class QLabel;
class QWidget;

namespace velquin {

inline const QColor kColorLista(248, 251, 217);
inline const QColor kColorListaDesactivada(192, 192, 192);

// Fondo de una lista desplegable (la parte de botón y la de texto).
void ColorLista(QWidget *lista, const QColor &color);
// Panel hundido de un importe, alineado a la derecha.
QLabel *PanelImporte(QWidget *padre, const char *nombre, const QString &pista);
// Panel hundido de una fecha, centrado y con sitio para "00/00/0000".
QLabel *PanelFecha(QWidget *padre, const char *nombre, const QString &pista);
void PonerColorTexto(QLabel *l, const QColor &color);

} // namespace velquin
