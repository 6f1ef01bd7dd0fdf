#include "gui/comun/Estilo.h"

#include <QApplication>
#include <QFont>
#include <QStyleFactory>

namespace velquin {

void AplicarEstiloPrograma()
{
    // Fusion respeta los colores de fondo que el programa da a sus controles.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPointSize(9);
    QApplication::setFont(f);
}

} // namespace velquin
