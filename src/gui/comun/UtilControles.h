#pragma once
// Apoyo de los controles propios: pistas "corta|larga" y colocación junto a otro control.
#include <QPoint>
#include <QString>

class QWidget;

namespace velquin {

// Pista "corta|larga": la corta como globo, la larga en la barra de estado.
// Sin "|" el mismo texto sirve para las dos.
void FijarPista(QWidget *control, const QString &pista);

// true cuando una disposición (layout) de su padre coloca el control.
bool GestionadoPorDisposicion(const QWidget *control);

// Punto, en coordenadas del padre de `control`, a la derecha de `campo`
// con la separación dada y a su misma altura.
QPoint PosicionJunto(const QWidget *control, const QWidget *campo, int separacion);

} // namespace velquin
