// Capturas de las ventanas de la aplicación: avisos, clave de acceso, principal.
#include <QCheckBox>
#include <QApplication>
#include <QLineEdit>

#include "Capturas.h"
#include "core/comun/Avisos.h"
#include "gui/comun/TFormAvisos.h"
#include "gui/acceso/TFormEdClaveAcceso.h"
#include "gui/acceso/TFormPassword.h"
#include "gui/ayuda/Ayuda.h"
#include "gui/principal/TFormPrincipal.h"
#include "gui/mantenimiento/TFormReindexarBd.h"
#include "gui/principal/VentanasPrograma.h"

using namespace velquin;
using velquin::capturas::Guardar;

namespace {

// Saves one notice window as TFormAvisos_<sufijo>. Only confirmation notices get a title, and
// segundo is passed on as the request's segundoPorDefecto.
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

// Capture group registered by the macro as App. It saves the notices first, then the access-key
// forms, the main and informational windows, the maintenance window and the help window.
VELQUIN_CAPTURAS(App)
{
    Aviso(QStringLiteral("error_corto"), AvisoError, BotonesAceptar, QStringLiteral("Fichero no encontrado"));
    Aviso(QStringLiteral("informacion_dos_lineas"), AvisoInformacion, BotonesAceptar,
          QStringLiteral("Copia de seguridad terminada.\rSe han guardado 14 ficheros."));
    Aviso(QStringLiteral("atencion_largo"), AvisoAtencion, BotonesAceptar,
          QStringLiteral("Error, no se encuentran los siguientes ficheros de datos:\r\rCarpeta de datos: \r\r"
                         "/home/ana/.local/share/Velquin/Datos/\r\rFicheros de datos: \r\r  BdAgenda  "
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
        // Elección de tres botones: la carpeta de datos nueva ya tiene datos.
        TFormAvisos v;
        // Unlike the notices above, this request uses pregunta and a list of three choice labels
        // instead of a fixed button set, with porDefecto pointing into that list.
        PeticionAviso p;
        p.titulo = QStringLiteral("Aviso Opciones");
        p.texto = QStringLiteral(
            "La carpeta \"/media/ana/USB/Velquin\" ya contiene datos del programa (5.000 apuntes).\r\r"
            "Abrir los datos de esa carpeta: el programa pasa a usar esos datos; los actuales se quedan como están "
            "en \"/home/ana/.local/share/Velquin/Datos\".\r\r"
            "Sustituirlos por los datos actuales: antes se guarda una copia de seguridad de los datos de esa carpeta "
            "en \"/home/ana/Documentos/Velquin Casa Datos 5-Mar-2024 (Velquin).bck\" y después se llevan allí los "
            "datos actuales.\r\rCancelar: no se cambia nada.");
        p.tipo = AvisoConfirmacion;
        p.pregunta = true;
        p.eleccion = {QStringLiteral("A&brir los datos de esa carpeta"), QStringLiteral("&Sustituirlos por los datos actuales"),
                      QStringLiteral("&Cancelar")};
        p.porDefecto = 2;
        v.Preparar(p);
        Guardar(&v, QStringLiteral("TFormAvisos_eleccion"));
    }

    {
        TFormPassword v;
        v.setWindowTitle(QStringLiteral("Introducir clave de acceso"));
        v.EditPassword()->setText(QStringLiteral("secreta"));
        Guardar(&v, QStringLiteral("TFormPassword"));
    }
    {
        TFormEdClaveAcceso v;
        v.setWindowTitle(QStringLiteral("Editar clave de acceso"));
        v.EditClave1()->setText(QStringLiteral("Casa2026"));
        v.EditClave2()->setText(QStringLiteral("Casa20"));
        // Saved once with both key fields filled in and different, then again below with the hide
        // option cleared, giving two images of one window.
        Guardar(&v, QStringLiteral("TFormEdClaveAcceso"));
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
    {
        // One window is captured three times. Each Preparar call reconfigures it for a different
        // task just before its capture.
        TFormReindexarBd v;
        v.PrepararReordenar();
        Guardar(&v, QStringLiteral("TFormReindexarBd_reordenar"));
        v.PrepararCompactar();
        Guardar(&v, QStringLiteral("TFormReindexarBd_compactar"));
        v.PrepararReparar();
        Guardar(&v, QStringLiteral("TFormReindexarBd_reparar"));
    }
    {
        // The help window opened here is found by its object name among the top-level widgets,
        // saved and then closed. If no widget has that name, nothing is saved.
        MostrarAyuda(1020);
        // topLevelWidgets returns a list by value, so closing a widget inside the loop does not
        // disturb the iteration.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("FormAyuda")) {
                Guardar(w, QStringLiteral("TFormAyuda"));
                w->close();
            }
    }
}
