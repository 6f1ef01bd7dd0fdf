// Entorno común de los programas de pruebas de ventanas, también cuando se
// ejecutan a mano, fuera de CTest: pantalla fuera de la vista, configuración
// regional española y una carpeta del programa aparte (nunca la del usuario).
// Se enlaza en cada programa de pruebas de ventanas y actúa antes de main().
#include <QDir>
#include <QFile>
#include <QtGlobal>

namespace {

struct EntornoPruebasVentanas {
    EntornoPruebasVentanas()
    {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        if (!qEnvironmentVariableIsSet("VELQUIN_LOCALE"))
            qputenv("VELQUIN_LOCALE", "es_ES");
        if (!qEnvironmentVariableIsSet("VELQUIN_HOME"))
            qputenv("VELQUIN_HOME", QFile::encodeName(QDir::tempPath() + QStringLiteral("/velquin_pruebas_home")));
    }
};

const EntornoPruebasVentanas kEntorno;

} // namespace
