#pragma once
// Lo que los presupuestos y la previsión añaden a la ventana principal: sus dos
// acciones en el menú y el aviso de las cuentas que bajarán de cero o de su colchón
// (al arrancar, y en la barra de estado mientras dure).
#include <QStringList>

class QMainWindow;
class QMenu;

namespace velquin {

// Crea AccPresupuestos y AccPrevision (hijas de la ventana) y las añade al menú.
void AnadirMenuPresupuestos(QMainWindow *principal, QMenu *menu);
// Calcula los avisos de la previsión, los pone en el panel "PnlPrevision" de la barra
// de estado (lo crea la primera vez) y, si `mostrar`, los enseña en un mensaje.
// Devuelve los avisos.
QStringList AvisarPrevision(QMainWindow *principal, bool mostrar);

} // namespace velquin
