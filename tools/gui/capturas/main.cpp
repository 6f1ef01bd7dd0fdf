// Dibuja cada ventana del programa fuera de pantalla y la guarda como PNG,
// un fichero por ventana (con un sufijo por modo o página).
#include <cstdio>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QPixmap>

#include "Capturas.h"
#include "core/opciones/Opciones.h"
#include "core/bd/CrearBaseDatos.h"
#include "gui/principal/Arranque.h"

namespace velquin::capturas {

namespace {

// Output folder, set by main before any capture runs.
QString g_carpeta;
// Counts the PNGs written by either Guardar or GuardarImagen; main's exit status depends on it.
int g_guardadas = 0;

// The list is a function-local static, so it exists before the first Registro constructor runs,
// whatever the initialisation order of the other files' globals.
QList<QPair<QString, std::function<void()>>> &Registros()
{
    static QList<QPair<QString, std::function<void()>>> r;
    return r;
}

} // namespace

Registro::Registro(const char *grupo, std::function<void()> capturar)
{
    // Captures are kept in registration order, and main runs them in that order.
    Registros().append({QString::fromLatin1(grupo), std::move(capturar)});
}

void Guardar(QWidget *w, const QString &nombre)
{
    // The widget is shown and events are processed so it is laid out and painted before grab. It
    // is hidden again afterwards, so a caller that needs it visible must show it again.
    w->show();
    QApplication::processEvents();
    const QString ruta = g_carpeta + QLatin1Char('/') + nombre + QStringLiteral(".png");
    // A failed save goes to stderr and is not counted.
    if (w->grab().save(ruta)) {
        ++g_guardadas;
        std::printf("%s\n", qUtf8Printable(ruta));
    } else {
        std::fprintf(stderr, "No se pudo guardar %s\n", qUtf8Printable(ruta));
    }
    w->hide();
}

void GuardarImagen(const QImage &imagen, const QString &nombre)
{
    const QString ruta = g_carpeta + QLatin1Char('/') + nombre + QStringLiteral(".png");
    if (imagen.save(ruta)) {
        ++g_guardadas;
        std::printf("%s\n", qUtf8Printable(ruta));
    } else {
        std::fprintf(stderr, "No se pudo guardar %s\n", qUtf8Printable(ruta));
    }
}

QString CarpetaDatosDemo()
{
    // The folder is resolved once and cached; a new data folder is created only when BdApuntes.dat
    // is missing.
    static QString carpeta;
    if (carpeta.isEmpty()) {
        carpeta = Opciones().CarpetaDatos();
        if (!QFileInfo::exists(carpeta + QStringLiteral("/BdApuntes.dat")))
            CrearCarpetaDatosNueva(carpeta);
    }
    return carpeta;
}

} // namespace velquin::capturas

using namespace velquin;

int main(int argc, char **argv)
{
    // Rendering is offscreen unless the caller chose a platform, so no display is needed; the
    // locale gets the same default-if-unset treatment.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("VELQUIN_LOCALE"))
        qputenv("VELQUIN_LOCALE", "es_ES");
    QApplication app(argc, argv);
    PrepararAplicacion();
    // Options are reset to their defaults for a 1024×768 size.
    Opciones().PorDefecto(QSize(1024, 768));
    // The first argument is the output folder; otherwise capturas in the current directory is
    // used.
    capturas::g_carpeta = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("capturas");
    QDir().mkpath(capturas::g_carpeta);
    for (const auto &r : capturas::Registros())
        r.second();
    std::printf("%d capturas en %s\n", capturas::g_guardadas, qUtf8Printable(capturas::g_carpeta));
    // The exit status is 1 when no capture was saved.
    return capturas::g_guardadas > 0 ? 0 : 1;
}
