/*
 * Parses and runs the program's command-line orders. EjecutarLineaOrdenes answers the general help
 * and version, looks the order up in OrdenesPrograma, and creates an offscreen QGuiApplication for
 * orders that paint or a QCoreApplication otherwise; Ejecutar then sends notices to the console,
 * splits the arguments with SepararArgumentos and turns the outcome into the codes SalidaBien,
 * SalidaUso or SalidaFallo. Usage errors print the message and the order's usage, while every
 * other exception goes through InformarFallo. Orders use CarpetaDatosOrden to resolve, optionally
 * lock and recover the data folder, then AbrirDatosOrden to check its files, open it and ask for
 * the access key.
 */
#include "cli/Orden.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>

#include "core/comun/ArgumentosPrograma.h"
#include "core/comun/Avisos.h"
#include "core/datos/BloqueoCarpeta.h"
#include "core/comun/Entorno.h"
#include "core/comun/Excepcion.h"
#include "core/datos/FicherosDatos.h"
#include "core/comun/FormatosPrograma.h"
#include "core/opciones/Opciones.h"
#include "core/comun/TextosFijos.h"
#include "core/copias/RecuperacionDatos.h"
#include "core/datos/ModuloDatos.h"

namespace velquin::cli {

// The message is kept twice: as UTF-8 text for what() and as the original QString in m_mensaje.
EErrorUso::EErrorUso(const QString &mensaje) : std::runtime_error(mensaje.toStdString()), m_mensaje(mensaje) {}

namespace {

// CRLF is replaced before lone CR; the other order would turn each CRLF into two line breaks.
// "a\r\nb\rc" becomes "a\nb\nc".
QString Lineas(QString texto)
{
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return texto;
}

// En la consola los avisos se escriben en la salida de errores; las preguntas
// se contestan con la respuesta segura (el segundo botón), salvo que la orden
// haya dicho otra cosa con su propia lógica antes de llegar a preguntar.
int PresentadorConsola(const PeticionAviso &p)
{
    EscribirError(Lineas(p.texto));
    // The last index is returned: two choices give 1, three give 2, and no choices give 0.
    return p.eleccion.isEmpty() ? 0 : int(p.eleccion.size()) - 1;
}

// El fallo de una orden: en la salida de errores y en el registro. Un error de E/S
// se escribe con su mensaje, que nombra el fichero, y con la causa de la tabla.
void InformarFallo(const std::exception &e, const QString &porDefecto)
{
    // The text comes from ErrorVelquin when there is one, otherwise from the default; anything
    // that is not an EErrorES goes to ReportarError unchanged.
    const auto *ev = dynamic_cast<const ErrorVelquin *>(&e);
    const QString mensaje = ev ? ev->Mensaje() : porDefecto;
    const auto *es = dynamic_cast<const EErrorES *>(&e);
    if (!es) {
        ReportarError(e, mensaje);
        return;
    }
    tExcepcion &ex = tExcepcion::Instancia();
    ex.AnotarError(e, mensaje);
    const QString causa = TextoErrorSistema(es->Codigo());
    // The system cause is added on its own line only when it is not empty and the message does not
    // already contain it, ignoring case.
    EscribirError(Lineas(causa.isEmpty() || mensaje.contains(causa, Qt::CaseInsensitive)
                             ? mensaje
                             : mensaje + QLatin1Char('\n') + causa));
    ex.AnotarEnRegistro();
    ex.LimpiarError();
}

const tOrden *BuscarOrden(const QString &nombre)
{
    for (const tOrden &o : OrdenesPrograma())
        if (o.nombre == nombre)
            return &o;
    // Null when no order has that name; the first match wins.
    return nullptr;
}

int Ejecutar(const tOrden &orden, const QStringList &resto)
{
    // Installed before the arguments are parsed, so any notice raised by the order is written to
    // the error output.
    InstalarPresentadorAvisos(PresentadorConsola);
    FijarFormatosPrograma(LocalePrograma());
    try {
        const tArgumentos args = SepararArgumentos(orden, resto);
        // Help is checked after parsing, so an unknown or repeated option is still reported even
        // when --help is present.
        if (args.Tiene(QStringLiteral("help"))) {
            Escribir(orden.uso);
            return SalidaBien;
        }
        return orden.ejecutar(args);
    } catch (const EErrorUso &e) {
        EscribirError(e.Mensaje());
        EscribirError(QString());
        EscribirError(orden.uso);
        return SalidaUso;
    } catch (const std::exception &e) {
        InformarFallo(e, QStringLiteral("Error al ejecutar la orden %1.").arg(orden.nombre));
        return SalidaFallo;
    }
}

} // namespace

tArgumentos SepararArgumentos(const tOrden &orden, const QStringList &argumentos)
{
    tArgumentos args;
    bool soloPosicionales = false;
    for (int i = 0; i < argumentos.size(); ++i) {
        const QString &a = argumentos.at(i);
        // Everything after "--", anything not starting with "--", and "-" alone are positional.
        if (soloPosicionales || !a.startsWith(QLatin1String("--")) || a == QLatin1String("-")) {
            // A single dash followed by a digit stays positional, so "-12.5" is accepted while
            // "-v" is rejected.
            if (!soloPosicionales && a.startsWith(QLatin1Char('-')) && a != QLatin1String("-") && a.size() > 1 &&
                !a.at(1).isDigit())
                throw EErrorUso(QStringLiteral("Opción desconocida: %1").arg(a));
            args.posicionales << a;
            continue;
        }
        if (a == QLatin1String("--")) {
            soloPosicionales = true;
            continue;
        }
        QString nombre = a.mid(2);
        QString valor;
        bool valorEnLinea = false;
        // "--carpeta=/tmp" yields the name "carpeta" and the value "/tmp"; "--carpeta=" yields an
        // empty inline value.
        if (const int igual = nombre.indexOf(QLatin1Char('=')); igual >= 0) {
            valor = nombre.mid(igual + 1);
            nombre = nombre.left(igual);
            valorEnLinea = true;
        }
        // --help is accepted by every order without being declared, and any inline value it
        // carries is dropped.
        if (nombre == QLatin1String("help")) {
            args.banderas << nombre;
            continue;
        }
        const tOpcionOrden *opcion = nullptr;
        for (const tOpcionOrden &o : orden.opciones)
            if (o.nombre == nombre)
                opcion = &o;
        if (!opcion)
            throw EErrorUso(QStringLiteral("Opción desconocida: --%1").arg(nombre));
        // A name that is already recorded is rejected, whether it was given as a flag or with a
        // value.
        if (args.Tiene(nombre))
            throw EErrorUso(QStringLiteral("La opción --%1 está repetida.").arg(nombre));
        if (opcion->conValor) {
            if (!valorEnLinea) {
                if (i + 1 >= argumentos.size())
                    throw EErrorUso(QStringLiteral("Falta el valor de la opción --%1.").arg(nombre));
                // The next argument is taken as the value even if it starts with dashes:
                // "--carpeta --x" gives "--x".
                valor = argumentos.at(++i);
            }
            args.valores.insert(nombre, valor);
        } else {
            if (valorEnLinea)
                throw EErrorUso(QStringLiteral("La opción --%1 no lleva valor.").arg(nombre));
            args.banderas << nombre;
        }
    }
    return args;
}

bool EsLineaOrdenes(int argc, char **argv)
{
    if (argc < 2)
        return false;
    const QString primero = QString::fromLocal8Bit(argv[1]);
    // Las opciones propias de Qt (-platform, -style, ...) y una copia de seguridad
    // que abrir siguen yendo a las ventanas.
    if (velquin::EsArchivoCopiaVentanas(primero))
        return false;
    // Any first argument without a dash counts as an order (unknown ones are rejected later), as
    // do --help, -h and --version; other dashed arguments, such as --carpeta, go to the windows.
    return !primero.startsWith(QLatin1Char('-')) || primero == QLatin1String("--help") ||
           primero == QLatin1String("-h") || primero == QLatin1String("--version");
}

QString TextoAyudaGeneral()
{
    QString t = QStringLiteral("Uso: velquin [--carpeta DIR] [[--restaurar] ARCHIVO.bck]\n"
                               "     velquin ORDEN [opciones]\n\n"
                               "Sin orden, se abren las ventanas del programa; con --carpeta DIR, sobre esa carpeta\n"
                               "de datos, solo esta vez (las opciones no cambian). Con una copia de seguridad (con\n"
                               "--restaurar, o su ruta sola), se abren en su recuperación con ese archivo elegido,\n"
                               "tras la clave de acceso si la hay; no se recupera nada sin confirmarlo.\n\n"
                               "Órdenes:\n");
    for (const tOrden &o : OrdenesPrograma())
        t += QStringLiteral("  %1  %2\n").arg(o.nombre.leftJustified(10), o.resumen);
    t += QStringLiteral("\n  --help     esta ayuda (y \"velquin ORDEN --help\", la de cada orden)\n"
                        "  --version  versión del programa\n\n"
                        "Todas las órdenes usan el fichero de opciones y la carpeta de datos del programa;\n"
                        "--carpeta DIR indica otra carpeta de datos. Si hay clave de acceso, se pide en el\n"
                        "terminal o se toma de la variable VELQUIN_CLAVE.\n"
                        "Códigos de salida: 0 bien, 1 uso incorrecto, 2 fallo.");
    for (const tOrden &o : OrdenesPrograma())
        t += QStringLiteral("\n\n") + o.uso;
    return t;
}

int EjecutarLineaOrdenes(int argc, char **argv)
{
    // argv[1] is read without checking argc, so callers must supply at least two arguments.
    const QString primero = QString::fromLocal8Bit(argv[1]);
    QStringList resto;
    for (int i = 2; i < argc; ++i)
        resto << QString::fromLocal8Bit(argv[i]);

    const bool version = primero == QLatin1String("--version");
    if (version || primero == QLatin1String("--help") || primero == QLatin1String("-h") ||
        primero == QLatin1String("ayuda")) {
        try {
            Escribir(version ? TituloPrograma() : TextoAyudaGeneral());
            return SalidaBien;
        } catch (const EErrorES &e) {
            EscribirError(e.Mensaje());
            return SalidaFallo;
        }
    }
    const tOrden *orden = BuscarOrden(primero);
    if (!orden) {
        EscribirError(QStringLiteral("Orden desconocida: %1\n").arg(primero));
        EscribirError(TextoAyudaGeneral());
        return SalidaUso;
    }
    // The GUI application must exist before the order runs; a platform chosen by the user is kept.
    if (orden->pinta) {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        app.setApplicationName(NombrePrograma());
        return Ejecutar(*orden, resto);
    }
    QCoreApplication app(argc, argv);
    app.setApplicationName(NombrePrograma());
    return Ejecutar(*orden, resto);
}

void Escribir(const QString &texto)
{
    const QByteArray linea = texto.toUtf8() + '\n';
    // Una salida que no se puede escribir (disco lleno, tubería cerrada) es un fallo de la orden.
    errno = 0;
    if (std::fwrite(linea.constData(), 1, size_t(linea.size()), stdout) != size_t(linea.size()) ||
        std::fflush(stdout) != 0) {
        const int e = errno != 0 ? errno : EIO;
        // The error flag is reset so that later writes to stdout are not left failing.
        std::clearerr(stdout);
        throw EErrorES(CodigoSistemaDesdeErrno(e),
                       QStringLiteral("No se puede escribir la salida de la orden: %1.").arg(TextoErrno(e)));
    }
}

void EscribirError(const QString &texto)
{
    // Errors are not checked here: writing to the error output never makes the order fail.
    std::fputs(texto.toUtf8().constData(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

void CargarOpcionesOrden()
{
    Opciones().Cargar();
}

namespace {

QString CarpetaDatosPedida(const tArgumentos &args)
{
    if (args.Tiene(QStringLiteral("carpeta"))) {
        const QString c = args.Valor(QStringLiteral("carpeta"));
        // A folder made only of blanks is rejected as missing.
        if (c.trimmed().isEmpty())
            throw EErrorUso(QStringLiteral("La opción --carpeta necesita una carpeta."));
        // Abrir los datos cambia la carpeta actual: una ruta relativa se fija antes.
        return QFileInfo(c).absoluteFilePath();
    }
    return Opciones().CarpetaDatos();
}

} // namespace

QString CarpetaDatosOrden(const tArgumentos &args, bool tomar)
{
    const QString carpeta = CarpetaDatosPedida(args);
    // The folder is locked before recovery runs, so recovery works on a folder held by this
    // process.
    if (tomar)
        TomarCarpetaDatos(carpeta);
    // Una restauración interrumpida, sus restos y los diarios pendientes se
    // resuelven antes de que la orden abra nada.
    const tRecuperacionDatos r = RecuperarCarpetaDatos(carpeta);
    for (const QString &aviso : r.avisos)
        EscribirError(QStringLiteral("Aviso: ") + Lineas(aviso));
    // A recovery error stops the order as an ErrorVelquin, which Ejecutar reports as a failure.
    if (!r.error.isEmpty())
        throw ErrorVelquin(Lineas(r.error));
    return carpeta;
}

void ComprobarCarpetaDatos(const QString &carpeta)
{
    const QStringList faltan = FicherosDatosQueFaltan(carpeta);
    if (!faltan.isEmpty())
        throw ErrorVelquin(Lineas(TextoFicherosQueFaltan(carpeta, faltan)));
}

QString LeerSinEco(const QString &pregunta)
{
    // The prompt goes to the error output, so stdout carries only the order's own output.
    std::fputs((pregunta + QStringLiteral(": ")).toUtf8().constData(), stderr);
    std::fflush(stderr);
    termios antes{};
    // Echo is turned off only when stdin is a terminal and is restored once reading ends.
    const bool hayTerminal = tcgetattr(STDIN_FILENO, &antes) == 0;
    if (hayTerminal) {
        termios sinEco = antes;
        sinEco.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &sinEco);
    }
    // Byte a byte hasta el fin de línea: nada queda leído de más, y el búfer se borra.
    std::string linea;
    char c = 0;
    // Reading stops at a newline or at end of input; the newline is not kept.
    while (::read(STDIN_FILENO, &c, 1) == 1 && c != '\n')
        linea.push_back(c);
    if (hayTerminal)
        tcsetattr(STDIN_FILENO, TCSANOW, &antes);
    std::fputc('\n', stderr);
    const QString texto = QString::fromUtf8(linea.data(), qsizetype(linea.size()));
    explicit_bzero(linea.data(), linea.size());
    return texto;
}

QString PedirClaveTerminal(const QString &pregunta)
{
    // The variable takes priority over the terminal.
    if (qEnvironmentVariableIsSet("VELQUIN_CLAVE"))
        return qEnvironmentVariable("VELQUIN_CLAVE");
    // Without a terminal and without the variable, this throws instead of waiting on input that
    // will never come.
    if (!isatty(STDIN_FILENO))
        throw ErrorVelquin(QStringLiteral("Hace falta la clave de acceso: escríbala en el terminal o "
                                          "póngala en la variable VELQUIN_CLAVE."));
    return LeerSinEco(pregunta);
}

void AbrirDatosOrden(TFormDatos &datos, const QString &carpeta)
{
    // Missing files are reported before anything is opened; the conversion factor is set before
    // Iniciar, and the key is asked only when the data have one.
    ComprobarCarpetaDatos(carpeta);
    datos.FijarCarpetaDatos(carpeta);
    datos.FijarFactorConversion(Opciones().FactorMonedaAlternativa());
    datos.Iniciar();
    if (datos.TerminacionPedida())
        throw ErrorVelquin(QStringLiteral("No se pueden abrir los datos del programa."));
    if (datos.HayClaveAcceso() &&
        !datos.ClaveAccesoCorrecta(PedirClaveTerminal(QStringLiteral("Clave de acceso"))))
        throw ErrorVelquin(QStringLiteral("La clave de acceso no es correcta."));
}

void TomarCarpetaDatos(const QString &carpeta)
{
    // The message passed here tells the user how to free the folder when another program holds it.
    BloquearCarpetaDatos(carpeta, QStringLiteral("Cierre ese programa, o espere a que termine, y vuelva a ejecutar "
                                                 "esta orden."));
}

} // namespace velquin::cli
