/*
 * Starts the windowed program. Arrancar checks for a display, creates the application and parses
 * the command line, then exits at once if another instance already answers on the single-instance
 * channel, after passing that instance the request. Otherwise it prepares the Qt-wide settings and
 * runs tArranque::Iniciar. Each of its steps (options, first data folder, folder lock, interrupted
 * restore, required files, data modules, main window, intro and password) stops the program on
 * failure, with the code CodigoSalida reports. Once running, the single-instance signals are wired
 * to the main window, so later launches raise it or offer a backup.
 */
#include "gui/principal/Arranque.h"

#include <cstdio>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QScreen>
#include <QTranslator>
#include <QTimer>

#include "core/comun/Avisos.h"
#include "core/datos/BloqueoCarpeta.h"
#include "core/comun/Entorno.h"
#include "core/comun/Excepcion.h"
#include "core/datos/FicherosDatos.h"
#include "core/comun/FormatosPrograma.h"
#include "core/opciones/Opciones.h"
#include "core/comun/TextosFijos.h"
#include "core/bd/CrearBaseDatos.h"
#include "core/comun/ArgumentosPrograma.h"
#include "core/copias/RecuperacionDatos.h"
#include "core/datos/ModuloDatos.h"
#include "core/datos/ModuloDatos2.h"
#include "gui/acceso/TFormPassword.h"
#include "gui/principal/Aplicacion.h"
#include "gui/ayuda/Ayuda.h"
#include "gui/comun/DialogosVentanas.h"
#include "gui/comun/Estilo.h"
#include "gui/comun/Iconos.h"
#include "gui/principal/InstanciaUnica.h"
#include "gui/comun/TFormAvisos.h"
#include "gui/mantenimiento/TFormEstructuraBd.h"
#include "gui/principal/TFormPrincipal.h"
#include "gui/principal/VentanasPrograma.h"

namespace velquin {

namespace {

// A platform chosen explicitly through QT_QPA_PLATFORM (offscreen, for instance) counts as a
// display even when neither DISPLAY nor WAYLAND_DISPLAY is set.
bool HayPantalla()
{
    if (!qEnvironmentVariable("QT_QPA_PLATFORM").isEmpty())
        return true;
    return !qEnvironmentVariable("DISPLAY").isEmpty() || !qEnvironmentVariable("WAYLAND_DISPLAY").isEmpty();
}

// Carga las opciones; si el fichero no se puede leer, lo dice y devuelve false.
bool CargarOpciones()
{
    // Only EErrorES is caught here. The error is logged and cleared before the message is shown,
    // and the system reason is appended after a blank line when TextoErrorSistema returns one.
    try {
        Opciones().Cargar();
        return true;
    } catch (const EErrorES &e) {
        tExcepcion::Instancia().AnotarError(e, QStringLiteral("Error al leer las opciones del programa."));
        tExcepcion::Instancia().AnotarEnRegistro();
        tExcepcion::Instancia().LimpiarError();
        const QString razon = TextoErrorSistema(e.Codigo());
        MostrarAviso(TituloPrograma(),
                     e.Mensaje() + (razon.isEmpty() ? QString() : QStringLiteral(":\r\r") + razon) +
                         QStringLiteral("\r\rSe cerrará el programa."),
                     AvisoError);
        return false;
    }
}

// Primera vez: la carpeta de datos por omisión se crea con sus tablas, como haría un instalador.
bool CrearCarpetaDatosInicial(const QString &carpeta)
{
    // Nothing happens unless the folder is the default one and does not exist yet; any other
    // missing folder is left for the required-files check in Iniciar to report.
    if (QDir::cleanPath(carpeta) != QDir::cleanPath(tOpciones::CarpetaDatosPorDefecto()) || QFileInfo::exists(carpeta))
        return true;
    try {
        CrearCarpetaDatosNueva(carpeta);
        return true;
    } catch (const std::exception &e) {
        ReportarError(e, QStringLiteral("No se ha podido crear la carpeta de datos:\r") + carpeta);
        return false;
    }
}

// Crea los módulos de datos y abre las tablas; false si no se puede seguir.
bool IniciarDatos(TFormDatos &datos, TFormDatos2 &datos2, const QString &carpeta)
{
    // Folder, conversion factor and structure hook are all given to the module before Iniciar
    // opens the tables.
    datos.FijarCarpetaDatos(carpeta);
    datos.FijarFactorConversion(Opciones().FactorMonedaAlternativa());
    // Tablas de versiones anteriores: se ponen al día antes de abrirlas.
    datos.ComprobacionEstructura = [](const QString &c) { ActualizarEstructuraConVentana(c, false, true); };
    try {
        datos.Iniciar();
        datos2.FijarCarpetaDatos(carpeta);
    } catch (const ErrorVelquin &e) {
        ReportarError(e, QStringLiteral("No se pueden abrir los datos del programa:\r") + e.Mensaje());
        return false;
    } catch (const std::exception &e) {
        ReportarError(e, QStringLiteral("No se pueden abrir los datos del programa."));
        return false;
    }
    // Even when Iniciar returns normally it may have asked to end the program through
    // TerminacionPedida, which also counts as failure.
    return !datos.TerminacionPedida();
}

} // namespace

void PrepararAplicacion()
{
    // Los diálogos y menús propios de Qt (carpetas, ficheros, menú de las cajas) en español.
    static QTranslator *traduccionQt = nullptr;
    // The static pointer means the translator is created once, however many times this runs. It is
    // parented to qApp and installed only when the Spanish qtbase catalogue loads.
    if (!traduccionQt) {
        traduccionQt = new QTranslator(qApp);
        if (traduccionQt->load(QLocale(QLocale::Spanish, QLocale::Spain), QStringLiteral("qtbase"),
                               QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(traduccionQt);
    }
    AplicarEstiloPrograma();
    PrepararTemaIconos();
    InstalarVentanaAvisos();
    InstalarDialogosVentanas();
    InstalarTeclaAyuda();
    FijarFormatosPrograma(LocalePrograma());
    QApplication::setWindowIcon(IconoPrograma());
    if (QScreen *s = QGuiApplication::primaryScreen())
        FijarTamanyoPantalla(s->size());
}

tArranque::tArranque() = default;
tArranque::~tArranque() = default;

bool tArranque::Iniciar()
{
    // The program folder is created if needed and made the working directory before the options
    // are read.
    QDir().mkpath(CarpetaPrograma());
    QDir::setCurrent(CarpetaPrograma());
    // Every early return below leaves exit code 1; only a refused password and full success set 0.
    m_codigo = 1;

    if (!CargarOpciones())
        return false;

    const QString carpetaDatos = m_carpetaDatos.isEmpty() ? Opciones().CarpetaDatos() : m_carpetaDatos;
    if (!CrearCarpetaDatosInicial(carpetaDatos))
        return false;
    // Antes de abrir nada: la carpeta de datos es de este programa mientras dure.
    if (BloqueoDatos().Tomar(carpetaDatos) == tBloqueoCarpeta::Resultado::Ocupada) {
        MostrarAviso(TituloPrograma(),
                     TextoCarpetaOcupada(carpetaDatos, BloqueoDatos().Titular()) +
                         QStringLiteral("\r\rSe cerrará el programa."),
                     AvisoError);
        return false;
    }
    // Una restauración interrumpida se completa o se deshace antes de abrir nada.
    const tRecuperacionDatos recuperacion = RecuperarCarpetaDatos(carpetaDatos);
    // Each informational notice from the recovery is shown first; an error, if there is one, then
    // ends the start.
    for (const QString &aviso : recuperacion.avisos)
        MostrarAviso(TituloPrograma(), aviso, AvisoInformacion);
    if (!recuperacion.error.isEmpty()) {
        MostrarAviso(TituloPrograma(), recuperacion.error, AvisoError);
        return false;
    }
    const QStringList faltan = FicherosDatosQueFaltan(carpetaDatos);
    // Missing files produce two messages: the list of absent files, then the notice that the
    // folder cannot be used.
    if (!faltan.isEmpty()) {
        MostrarAviso(TituloPrograma(), TextoFicherosQueFaltan(carpetaDatos, faltan), AvisoError);
        MostrarAviso(TituloPrograma(), TextoCarpetaInutilizable(carpetaDatos), AvisoError);
        return false;
    }

    // The modules are owned by tArranque and outlive Iniciar; the main window is created only
    // after they have opened.
    m_datos = std::make_unique<TFormDatos>();
    m_datos2 = std::make_unique<TFormDatos2>();
    if (!IniciarDatos(*m_datos, *m_datos2, carpetaDatos))
        return false;

    m_principal = std::make_unique<TFormPrincipal>();
    // Cerrar la ventana principal (Salir, el cierre de la ventana, la bandeja) termina el programa.
    QObject::connect(m_principal.get(), &TFormPrincipal::Terminado, qApp, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    // The event loop is not running yet, so the intro is repainted by hand to appear at once. The
    // main window takes it and removes it on the first intro tick.
    auto *intro = new TFormIntro;
    intro->show();
    intro->repaint();
    m_principal->FijarIntro(intro);

    // Dos intentos para la clave de acceso; si no se da, se termina sin guardar nada.
    if (m_datos->HayClaveAcceso() &&
        !PedirClaveAcceso(QStringLiteral("Introducir clave de acceso"), m_datos->ClaveAcceso(),
                          ClaveCifradoPrograma(VersionPrograma()), 2, false)) {
        // When the password is refused the main window never shows, so the intro is deleted here;
        // code 0 makes this a normal exit.
        delete intro;
        m_codigo = 0;
        return false;
    }

    m_principal->MostrarAlArrancar();
    // SingleShotConnection drops the link after its first call, so the backup is offered only once
    // even if the timer is started again.
    if (!m_copiaARecuperar.isEmpty()) {
        // Después del primer tic (moneda, recordatorio de copia, periódicos): se conecta
        // después que él, así que corre cuando ha terminado.
        QObject::connect(
            m_principal->TimerIntro(), &QTimer::timeout, m_principal.get(),
            [p = m_principal.get(), archivo = m_copiaARecuperar] { p->RecuperarCopiaDe(archivo); },
            static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::SingleShotConnection));
    }
    // The intro timer is single-shot; its tick closes the intro and runs the startup checks.
    m_principal->TimerIntro()->start();
    m_codigo = 0;
    return true;
}

// Each argument is examined in turn. --carpeta and --restaurar take a value, any other "--" option
// is an error, and a plain argument counts as a backup only when EsArchivoCopiaVentanas accepts
// it; everything else is ignored. For example, a final "--restaurar" with nothing after it returns
// the error "Falta el archivo de la opción --restaurar." and no copy.
tArgumentosVentanas LeerArgumentosVentanas(const QStringList &argumentos)
{
    tArgumentosVentanas r;
    // "--opcion VALOR" o "--opcion=VALOR"; false (con r.error) si falta el valor.
    auto valor = [&](int &i, const QString &opcion, QString &destino) {
        const QString &a = argumentos.at(i);
        if (a == opcion) {
            if (i + 1 < argumentos.size() && !argumentos.at(i + 1).isEmpty())
                destino = argumentos.at(++i);
        } else {
            destino = a.mid(opcion.size() + 1);
        }
        if (destino.isEmpty())
            r.error = QStringLiteral("Falta %1 de la opción %2.")
                          .arg(opcion == QLatin1String("--carpeta") ? QStringLiteral("la carpeta")
                                                                    : QStringLiteral("el archivo"),
                               opcion);
        return r.error.isEmpty();
    };
    // Matches the option exactly or followed by '=', so "--carpetas" is not taken for --carpeta
    // and ends up as an unknown option.
    auto es = [](const QString &a, const QString &opcion) {
        return a == opcion || a.startsWith(opcion + QLatin1Char('='));
    };
    for (int i = 0; i < argumentos.size(); ++i) {
        const QString &a = argumentos.at(i);
        QString copia;
        if (es(a, QStringLiteral("--carpeta"))) {
            QString carpeta;
            if (!valor(i, QStringLiteral("--carpeta"), carpeta))
                return r;
            // El arranque cambia la carpeta actual: la ruta se fija antes.
            r.carpeta = QFileInfo(carpeta).absoluteFilePath();
            continue;
        }
        if (es(a, QStringLiteral("--restaurar"))) {
            if (!valor(i, QStringLiteral("--restaurar"), copia))
                return r;
        } else if (a.startsWith(QLatin1String("--"))) {
            r.error = QStringLiteral("Argumento desconocido: %1").arg(a);
            return r;
        } else if (!a.startsWith(QLatin1Char('-')) && EsArchivoCopiaVentanas(a)) {
            copia = a;
        } else {
            continue;
        }
        // A second backup given in either form is an error, even if it names the same file.
        if (!r.copia.isEmpty()) {
            r.error = QStringLiteral("Solo se puede recuperar una copia de seguridad cada vez.");
            return r;
        }
        r.copia = QFileInfo(copia).absoluteFilePath();
    }
    return r;
}

// An open modal dialog, or an intro timer still pending, means the program is in the middle of
// something. In that case the dialog is brought forward (or, without one, the main window is
// restored) and the user is told to reopen the backup. Otherwise the window is restored and the
// restore dialog opens with the file already filled in.
void OfrecerRecuperacion(TFormPrincipal *principal, const QString &archivo)
{
    QWidget *abierta = QApplication::activeModalWidget();
    if (abierta || principal->TimerIntro()->isActive()) {
        // Delante, la ventana a medias (no la principal, que la taparía).
        if (abierta) {
            abierta->raise();
            abierta->activateWindow();
        } else {
            principal->AccRestaurarExecute();
        }
        MostrarAviso(QStringLiteral("Recuperar copia de seguridad"),
                     QStringLiteral("Para recuperar la copia de seguridad\r\r") + archivo +
                         QStringLiteral("\r\rtermine antes lo que está haciendo en el programa y vuelva a abrirla."),
                     AvisoInformacion);
        return;
    }
    principal->AccRestaurarExecute();
    principal->RecuperarCopiaDe(archivo);
}

int Arrancar(int argc, char **argv)
{
    // Exits with code 1 when there is no display; the message goes to stderr because no window can
    // open.
    if (!HayPantalla()) {
        std::fprintf(stderr,
                     "%s necesita un escritorio gráfico: no hay pantalla disponible "
                     "(las variables DISPLAY y WAYLAND_DISPLAY están vacías).\n",
                     qUtf8Printable(TituloPrograma()));
        return 1;
    }
    tAplicacion app(argc, argv);
    app.setApplicationName(NombrePrograma());
    app.setApplicationDisplayName(QString());
    // La entrada del menú instalada: el escritorio asocia las ventanas a su icono.
    QGuiApplication::setDesktopFileName(QStringLiteral("es.velquin.Velquin"));

    // mid(1) drops the program path. A parse error prints the message and exits with code 1 before
    // anything else is set up.
    const tArgumentosVentanas argumentos = LeerArgumentosVentanas(app.arguments().mid(1));
    if (!argumentos.error.isEmpty()) {
        std::fprintf(stderr, "%s\n(velquin --help explica el uso)\n", qUtf8Printable(argumentos.error));
        return 1;
    }

    // The instance check comes before any window or data is touched; a second instance hands its
    // backup to the first and exits with 0.
    tInstanciaUnica instancia(NombrePrograma(), argumentos.copia);
    if (instancia.YaEnMarcha())
        return 0; // la copia en marcha se muestra (y ofrece la copia); esta termina sin tocar nada

    PrepararAplicacion();
    tArranque arranque;
    if (!argumentos.carpeta.isEmpty())
        arranque.FijarCarpetaDatos(argumentos.carpeta);
    arranque.FijarCopiaARecuperar(argumentos.copia);
    if (!arranque.Iniciar())
        return arranque.CodigoSalida();
    // For later launches, a plain one restores the window. One with a backup goes through
    // OfrecerRecuperacion, queued so it runs after the socket handler that emitted the signal.
    QObject::connect(&instancia, &tInstanciaUnica::MostrarPedido, arranque.Principal(),
                     &TFormPrincipal::AccRestaurarExecute);
    QObject::connect(
        &instancia, &tInstanciaUnica::RecuperarPedido, arranque.Principal(),
        [p = arranque.Principal()](const QString &archivo) { OfrecerRecuperacion(p, archivo); }, Qt::QueuedConnection);
    return app.exec();
}

} // namespace velquin
