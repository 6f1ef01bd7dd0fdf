#include "gui/app/Arranque.h"

#include <cstdio>
#include <QApplication>

#include "core/Avisos.h"
#include "core/TextosFijos.h"

namespace velquin {

namespace {

bool HayPantalla()
{
    if (!qEnvironmentVariable("QT_QPA_PLATFORM").isEmpty())
        return true;
    return !qEnvironmentVariable("DISPLAY").isEmpty() || !qEnvironmentVariable("WAYLAND_DISPLAY").isEmpty();
}

} // namespace

int Arrancar(int argc, char **argv)
{
    if (!HayPantalla()) {
        std::fprintf(stderr,
                     "%s necesita un escritorio gráfico: no hay pantalla disponible "
                     "(DISPLAY y WAYLAND_DISPLAY están vacías).\n",
                     qUtf8Printable(TituloPrograma()));
        return 1;
    }
    QApplication app(argc, argv);
    app.setApplicationName(NombrePrograma());
    MostrarAviso(TituloPrograma(),
                 QStringLiteral("Esta versión del programa aún no incluye la ventana principal."),
                 AvisoInformacion);
    return 0;
}

} // namespace velquin
