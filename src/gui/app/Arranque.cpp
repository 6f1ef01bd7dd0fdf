#include "gui/app/Arranque.h"

#include <cstdio>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QScreen>
#include <QTranslator>
#include <QTimer>

#include "core/Avisos.h"
#include "core/BloqueoCarpeta.h"
#include "core/Entorno.h"
#include "core/Excepcion.h"
#include "core/FicherosDatos.h"
#include "core/FormatosPrograma.h"
#include "core/Opciones.h"
#include "core/TextosFijos.h"
#include "core/bd/CrearBaseDatos.h"
#include "core/copias/RecuperacionDatos.h"
#include "core/datos/ModuloDatos.h"
#include "core/datos/ModuloDatos2.h"
#include "gui/app/TFormPassword.h"
#include "gui/app/Aplicacion.h"
#include "gui/app/Ayuda.h"
#include "gui/app/DialogosVentanas.h"
#include "gui/app/Estilo.h"
#include "gui/app/Iconos.h"
#include "gui/app/InstanciaUnica.h"
#include "gui/app/TFormAvisos.h"
#include "gui/app/TFormEstructuraBd.h"
#include "gui/app/TFormPrincipal.h"
#include "gui/app/VentanasPrograma.h"

namespace velquin {

namespace {

bool HayPantalla()
{
    if (!qEnvironmentVariable("QT_QPA_PLATFORM").isEmpty())
        return true;
    return !qEnvironmentVariable("DISPLAY").isEmpty() || !qEnvironmentVariable("WAYLAND_DISPLAY").isEmpty();
}

// Carga las opciones; si el fichero no se puede leer, lo dice y devuelve false.
bool CargarOpciones()
{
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
    return !datos.TerminacionPedida();
}

} // namespace

void PrepararAplicacion()
{
    // Los diálogos y menús propios de Qt (carpetas, ficheros, menú de las cajas) en español.
    static QTranslator *traduccionQt = nullptr;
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
    QDir().mkpath(CarpetaPrograma());
    QDir::setCurrent(CarpetaPrograma());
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
    for (const QString &aviso : recuperacion.avisos)
        MostrarAviso(TituloPrograma(), aviso, AvisoInformacion);
    if (!recuperacion.error.isEmpty()) {
        MostrarAviso(TituloPrograma(), recuperacion.error, AvisoError);
        return false;
    }
    const QStringList faltan = FicherosDatosQueFaltan(carpetaDatos);
    if (!faltan.isEmpty()) {
        MostrarAviso(TituloPrograma(), TextoFicherosQueFaltan(carpetaDatos, faltan), AvisoError);
        MostrarAviso(TituloPrograma(), TextoCarpetaInutilizable(carpetaDatos), AvisoError);
        return false;
    }

    m_datos = std::make_unique<TFormDatos>();
    m_datos2 = std::make_unique<TFormDatos2>();
    if (!IniciarDatos(*m_datos, *m_datos2, carpetaDatos))
        return false;

    m_principal = std::make_unique<TFormPrincipal>();
    // Cerrar la ventana principal (Salir, el cierre de la ventana, la bandeja) termina el programa.
    QObject::connect(m_principal.get(), &TFormPrincipal::Terminado, qApp, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    auto *intro = new TFormIntro;
    intro->show();
    intro->repaint();
    m_principal->FijarIntro(intro);

    // Dos intentos para la clave de acceso; si no se da, se termina sin guardar nada.
    if (m_datos->HayClaveAcceso() &&
        !PedirClaveAcceso(QStringLiteral("Introducir clave de acceso"), m_datos->ClaveAcceso(),
                          ClaveCifradoPrograma(VersionPrograma()), 2, false)) {
        delete intro;
        m_codigo = 0;
        return false;
    }

    m_principal->MostrarAlArrancar();
    m_principal->TimerIntro()->start();
    m_codigo = 0;
    return true;
}

int Arrancar(int argc, char **argv)
{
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

    // "velquin --carpeta DIR": las ventanas sobre otra carpeta de datos solo esta vez.
    QString carpeta;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--carpeta") && i + 1 < args.size())
            carpeta = args.at(++i);
        else if (args.at(i).startsWith(QLatin1String("--carpeta=")))
            carpeta = args.at(i).mid(10);
        else if (args.at(i) == QLatin1String("--carpeta") || args.at(i).startsWith(QLatin1String("--"))) {
            std::fprintf(stderr, "Argumento desconocido o incompleto: %s\nUso: velquin [--carpeta DIR] (velquin --help: "
                                 "las órdenes)\n",
                         qUtf8Printable(args.at(i)));
            return 1;
        }
    }

    tInstanciaUnica instancia(NombrePrograma());
    if (instancia.YaEnMarcha())
        return 0; // la copia en marcha se muestra; esta termina sin tocar nada

    PrepararAplicacion();
    tArranque arranque;
    if (!carpeta.trimmed().isEmpty())
        arranque.FijarCarpetaDatos(QFileInfo(carpeta).absoluteFilePath());
    if (!arranque.Iniciar())
        return arranque.CodigoSalida();
    QObject::connect(&instancia, &tInstanciaUnica::MostrarPedido, arranque.Principal(),
                     &TFormPrincipal::AccRestaurarExecute);
    return app.exec();
}

} // namespace velquin
