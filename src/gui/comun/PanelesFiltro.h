#pragma once
// Piezas de las barras de filtros que comparten el diario y los gráficos:
// el color de las listas de filtro, las listas de filtro con sus botones, los
// paneles de importes y de fechas y el color del texto de un panel.
#include <QColor>
#include <QString>

class QAction;
class QBoxLayout;
class QLabel;
class QWidget;

namespace velquin {

class tComboBusqueda;

inline const QColor kColorLista(248, 251, 217);
inline const QColor kColorListaDesactivada(192, 192, 192);

// Fondo de una lista desplegable (la parte de botón y la de texto).
void ColorLista(QWidget *lista, const QColor &color);
// Lista de filtro `nombre` ("LuXxx") con su etiqueta, su botón arriba/abajo
// ("UpDnXxx") y su botón de quitar ("BtnQuitarFiltroXxx", con la acción
// `quitar`), hijos de `padre` y añadidos a `h`.
tComboBusqueda *ListaFiltro(QWidget *padre, QBoxLayout *h, const char *nombre, const QString &etiqueta,
                            const QString &pista, int ancho, QAction *quitar);
// Panel hundido de un importe, alineado a la derecha.
QLabel *PanelImporte(QWidget *padre, const char *nombre, const QString &pista);
// Panel hundido de una fecha, centrado y con sitio para "00/00/0000".
QLabel *PanelFecha(QWidget *padre, const char *nombre, const QString &pista);
void PonerColorTexto(QLabel *l, const QColor &color);

} // namespace velquin
