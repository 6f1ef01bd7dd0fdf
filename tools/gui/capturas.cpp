// Dibuja cada ventana del programa fuera de pantalla y la guarda como PNG,
// un fichero por ventana (con un sufijo por modo o página).
#include <cstdio>
#include <functional>
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QLineEdit>
#include <QCheckBox>
#include <QWidget>

#include "core/Avisos.h"
#include "gui/app/TFormAvisos.h"
#include "gui/app/TFormEdClaveAcceso.h"
#include "gui/app/TFormPassword.h"
#include "core/Opciones.h"
#include "gui/app/Arranque.h"
#include "gui/app/TFormPrincipal.h"
#include "gui/app/VentanasPrograma.h"

using namespace velquin;

namespace {

// Output folder, set once in main before any capture; Guardar builds every file path from it.
QString g_carpeta;
// Count of PNG files saved successfully; main's exit code depends on it, so a run in which every
// save failed ends with 1.
int g_guardadas = 0;

// Shows the widget, lets pending events run, renders it into a pixmap and writes
// <folder>/<nombre>.png. It prints the path on success or an error on stderr, then hides the
// widget again so each capture starts from a hidden window.
void Guardar(QWidget *w, const QString &nombre)
{
    w->show();
    // Flushing events after show lets layout and resize work finish, so the grab sees the window
    // as it would appear on screen.
    QApplication::processEvents();
    const QString ruta = g_carpeta + QLatin1Char('/') + nombre + QStringLiteral(".png");
    // grab renders the widget without a real screen, and save takes the image format from the .png
    // suffix.
    if (w->grab().save(ruta)) {
        ++g_guardadas;
        std::printf("%s\n", qUtf8Printable(ruta));
    } else {
        std::fprintf(stderr, "No se pudo guardar %s\n", qUtf8Printable(ruta));
    }
    w->hide();
}

// Saves one notice window as TFormAvisos_<sufijo>. Only confirmation notices get a title; every
// other kind passes an empty one. segundo sets the request's segundoPorDefecto flag.
void Aviso(const QString &sufijo, int tipo, int botones, const QString &texto, bool segundo = false)
{
    TFormAvisos v;
    PeticionAviso p;
    p.titulo = tipo == AvisoConfirmacion ? QStringLiteral("Imprimir") : QString();
    p.texto = texto;
    p.tipo = tipo;
    p.botones = botones;
    p.segundoPorDefecto = segundo;
    v.Preparar(p);
    Guardar(&v, QStringLiteral("TFormAvisos_") + sufijo);
}

} // namespace

int main(int argc, char **argv)
{
    // Chooses the offscreen platform only when the caller has not set one, so the tool runs
    // without a display. It must happen before QApplication is built, because the platform is read
    // at construction.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The locale variable is also set only if missing, so the caller can still override it.
    if (!qEnvironmentVariableIsSet("VELQUIN_LOCALE"))
        qputenv("VELQUIN_LOCALE", "es_ES");
    QApplication app(argc, argv);
    PrepararAplicacion();
    Opciones().PorDefecto(QSize(1024, 768));
    // The first argument, decoded with the local 8-bit encoding, names the folder; without it a
    // relative "capturas" folder is used. mkpath creates missing parents and does nothing if the
    // folder already exists.
    g_carpeta = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("capturas");
    QDir().mkpath(g_carpeta);

    Aviso(QStringLiteral("error_corto"), AvisoError, BotonesAceptar, QStringLiteral("Fichero no encontrado"));
    // The notice texts use \r as their line separator.
    Aviso(QStringLiteral("informacion_dos_lineas"), AvisoInformacion, BotonesAceptar,
          QStringLiteral("Copia de seguridad terminada.\rSe han guardado 14 ficheros."));
    Aviso(QStringLiteral("atencion_largo"), AvisoAtencion, BotonesAceptar,
          QStringLiteral("Error, no se encuentran los siguientes ficheros de datos:\r\rCarpeta de datos: \r\r"
                         "/home/ana/.local/share/Velquin/Datos/\r\rFicheros de datos: \r\r  BdAgenda\r  "
                         "BdGruposAgenda"));
    Aviso(QStringLiteral("confirmacion_sino"), AvisoConfirmacion, BotonesSiNo,
          QStringLiteral("¿Desea imprimir el informe?"), true);
    Aviso(QStringLiteral("error_largo"), AvisoError, BotonesAceptar,
          QStringLiteral("Error al EDITAR registro.\r\rLa clave de este registro está duplicada. Compruebe "
                         "que no exista ya otra cuenta con el mismo nombre en la misma contabilidad de trabajo "
                         "y vuelva a intentarlo."));
    Aviso(QStringLiteral("confirmacion_aceptar_cancelar"), AvisoConfirmacion, BotonesAceptarCancelar,
          QStringLiteral("Han pasado 12 días desde la última copia de seguridad.\r\r"
                         "¿Desea hacer una copia de seguridad ahora?"));

    {
        TFormPassword v;
        v.setWindowTitle(QStringLiteral("Introducir clave de acceso"));
        v.EditPassword()->setText(QStringLiteral("secreta"));
        Guardar(&v, QStringLiteral("TFormPassword"));
    }
    {
        TFormEdClaveAcceso v;
        v.setWindowTitle(QStringLiteral("Editar clave de acceso"));
        // The two entries differ, so the capture shows the form with keys that do not match.
        v.EditClave1()->setText(QStringLiteral("Casa2026"));
        v.EditClave2()->setText(QStringLiteral("Casa20"));
        Guardar(&v, QStringLiteral("TFormEdClaveAcceso"));
        // The same window is saved a second time after unticking the hide option, so both states
        // are stored.
        v.CheckOcultarCaracteres()->setChecked(false);
        Guardar(&v, QStringLiteral("TFormEdClaveAcceso_visible"));
    }
    {
        TFormPrincipal v;
        v.resize(900, 620);
        Guardar(&v, QStringLiteral("TFormPrincipal_portada"));
    }
    {
        TFormAcercade v;
        Guardar(&v, QStringLiteral("TFormAcercade"));
    }
    {
        TFormAvisoMoneda v(QStringLiteral("€"), true);
        Guardar(&v, QStringLiteral("TFormAvisoMoneda"));
    }
    {
        TFormIntro v;
        Guardar(&v, QStringLiteral("TFormIntro"));
    }
    std::printf("%d capturas en %s\n", g_guardadas, qUtf8Printable(g_carpeta));
    // Returns 0 if at least one image was saved and 1 if none was.
    return g_guardadas > 0 ? 0 : 1;
}
