#pragma once
// Lo que la línea de órdenes y el arranque de las ventanas deciden igual sobre los argumentos.
#include <QString>

namespace velquin {

// true cuando el argumento es una copia de seguridad que las ventanas abren para
// recuperarla: acaba en ".bck", o es la ruta de un fichero (ninguna orden es así).
bool EsArchivoCopiaVentanas(const QString &argumento);

} // namespace velquin
