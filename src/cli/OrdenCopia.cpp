// Órdenes "copia" y "restaurar": copias de seguridad programadas desde la línea
// de órdenes, con el mismo archivo que la ventana de copias.
#include <cstdio>
#include <unistd.h>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include "cli/Orden.h"
#include "core/comun/Entorno.h"
#include "core/comun/Excepcion.h"
#include "core/datos/FicherosDatos.h"
#include "core/opciones/Opciones.h"
#include "core/comun/Reloj.h"
#include "core/comun/UtilSistema.h"
#include "core/copias/CifradoCopia.h"
#include "core/copias/CopiaSeguridad.h"
#include "core/copias/TBackupFile.h"
#include "core/datos/EstructuraBd.h"
#include "core/datos/ModuloDatos.h"
#include "core/datos/ModuloDatos2.h"
#include "core/mantenimiento/Mantenimiento.h"

namespace velquin::cli {

namespace {

// Every carriage return becomes a newline: callers join their own text and the result's error with
// '\r', so the whole message prints as separate lines.
QString Lineas(QString texto)
{
    texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return texto;
}

// Con la coma decimal y los puntos de millares de la configuración del programa.
QString TamanoLegible(qint64 bytes)
{
    // Uses the program's locale for both the decimal point and the digit grouping. For example,
    // 1536 bytes passes the 1024 test but not the 1024*1024 test, so it prints as 1.5 KiB with one
    // decimal in that locale, and 500 prints as "500 bytes".
    const QLocale local = LocalePrograma();
    if (bytes >= 1024 * 1024)
        return QStringLiteral("%1 MiB").arg(local.toString(double(bytes) / (1024.0 * 1024.0), 'f', 1));
    if (bytes >= 1024)
        return QStringLiteral("%1 KiB").arg(local.toString(double(bytes) / 1024.0, 'f', 1));
    return QStringLiteral("%1 bytes").arg(local.toString(bytes));
}

// Compares two folder paths by where they really point, so different spellings or links to the
// same folder count as equal.
bool MismaCarpeta(const QString &a, const QString &b)
{
    const auto real = [](const QString &c) {
        // canonicalFilePath resolves links but gives an empty string when the path does not exist.
        // The fallback to the cleaned absolute path still lets two spellings of a missing folder
        // compare equal.
        const QString r = QFileInfo(c).canonicalFilePath();
        return r.isEmpty() ? QDir::cleanPath(QDir(c).absolutePath()) : r;
    };
    return real(a) == real(b);
}

// The same name is spelled out again in the FaltaClave message and the usage text, so a rename
// must change all of them.
const char *const kVariableClave = "VELQUIN_CLAVE_COPIA";

void Olvidar(QString &clave)
{
    // Overwrites the characters with spaces before clearing, so this string's buffer no longer
    // holds the key text. Every path that reads a key calls this as soon as the text has been
    // turned into a tClaveCopia or rejected.
    clave.fill(QLatin1Char(' '));
    clave.clear();
}

// Clave de cifrado de una copia: la variable VELQUIN_CLAVE_COPIA (copias
// programadas) o, en un terminal, tecleada sin eco. Nunca en la línea de órdenes.
bool HayClaveEnVariable()
{
    // Only the presence of the variable is tested. When it is set, its value is used as the key
    // and no terminal prompt is made.
    return qEnvironmentVariableIsSet(kVariableClave);
}

[[noreturn]] void FaltaClave(bool nueva)
{
    // The nueva flag only chooses the first half of the message: a key for a new encrypted copy,
    // or the key of an existing one.
    throw ErrorVelquin((nueva ? QStringLiteral("Para cifrar la copia hace falta una clave de cifrado")
                              : QStringLiteral("La copia está cifrada y hace falta su clave de cifrado")) +
                       QStringLiteral(": escríbala en el terminal o póngala en la variable VELQUIN_CLAVE_COPIA."));
}

// Clave nueva para cifrar una copia: dos veces en el terminal, con su fuerza.
std::shared_ptr<tClaveCopia> ClaveNuevaCopia()
{
    QString clave;
    // A key from the variable is taken once, with no repeat and no strength shown. The strength
    // check below still applies to it.
    if (HayClaveEnVariable()) {
        clave = qEnvironmentVariable(kVariableClave);
    } else {
        // Without the variable and without a terminal on stdin there is nowhere to ask, so it
        // throws instead of blocking on input.
        if (!isatty(STDIN_FILENO))
            FaltaClave(true);
        clave = LeerSinEco(QStringLiteral("Clave de cifrado de la copia"));
        EscribirError(QStringLiteral("Fuerza de la clave: ") + TextoFuerzaClaveCopia(FuerzaClaveCopia(clave)));
        QString repetida = LeerSinEco(QStringLiteral("Repita la clave de cifrado"));
        // The two entries are compared before the repetition is wiped. On a mismatch both copies
        // are wiped before throwing, so no key text outlives the call.
        const bool iguales = repetida == clave;
        Olvidar(repetida);
        if (!iguales) {
            Olvidar(clave);
            throw ErrorVelquin(QStringLiteral("Las dos claves no coinciden: no se ha hecho la copia."));
        }
    }
    // A key whose strength is 0 is refused on both paths, terminal or variable, and nothing is
    // copied.
    if (FuerzaClaveCopia(clave) == 0) {
        Olvidar(clave);
        throw ErrorVelquin(TextoFuerzaClaveCopia(0) + QStringLiteral(" No se ha hecho la copia."));
    }
    // The tClaveCopia is built from the text first, and then the text is wiped. The caller
    // receives the only pointer.
    auto r = std::make_shared<tClaveCopia>(clave);
    Olvidar(clave);
    return r;
}

// Clave de una copia cifrada que se lee: se prueba con su cabecera (dos intentos
// en el terminal, uno con la variable). Lanza ErrorVelquin si no es la buena.
std::shared_ptr<tClaveCopia> ClaveDeCopia(const QString &archivo)
{
    const bool variable = HayClaveEnVariable();
    // Same rule as for a new key: with neither the variable nor a terminal it fails at once,
    // naming what is missing.
    if (!variable && !isatty(STDIN_FILENO))
        FaltaClave(false);
    // The variable would give the same value again, so a retry only makes sense for typed keys.
    const int intentos = variable ? 1 : 2;
    for (int i = 0; i < intentos; ++i) {
        QString texto = variable ? qEnvironmentVariable(kVariableClave)
                                 : LeerSinEco(QStringLiteral("Clave de cifrado de la copia"));
        auto clave = std::make_shared<tClaveCopia>(texto);
        Olvidar(texto);
        // ProbarClaveCopia checks the key against the archive's header, so a wrong key is found
        // before any table is read.
        if (ProbarClaveCopia(archivo, *clave))
            return clave;
        // The "wrong key" notice is printed only between attempts. After the last attempt the same
        // text goes into the exception instead.
        if (i + 1 < intentos)
            EscribirError(TextoClaveCopiaIncorrecta());
    }
    throw ErrorVelquin(TextoClaveCopiaIncorrecta() + QStringLiteral("\nNo se ha leído nada de la copia."));
}

// Only reads the archive, so --carpeta and --cifrar are refused as usage errors. Exactly one
// positional argument, the archive, is required.
int Comprobar(const tArgumentos &args)
{
    if (args.Tiene(QStringLiteral("carpeta")))
        throw EErrorUso(QStringLiteral("--comprobar no lleva --carpeta: solo lee el archivo."));
    if (args.posicionales.size() != 1)
        throw EErrorUso(QStringLiteral("Indique el archivo que hay que comprobar."));
    const QString archivo = args.posicionales.first();
    if (args.Tiene(QStringLiteral("cifrar")))
        throw EErrorUso(QStringLiteral("--comprobar no lleva --cifrar: una copia cifrada se reconoce sola."));
    std::shared_ptr<tClaveCopia> clave;
    // Only an encrypted archive asks for a key. For a plain one, a null key is passed on.
    if (EsCopiaCifrada(archivo))
        clave = ClaveDeCopia(archivo);
    QList<tFicheroCopia> ficheros;
    // ComprobarCopia fills the file list even when the check fails, so the listing below is
    // printed before any error is raised.
    const tResultadoCopia r = ComprobarCopia(archivo, &ficheros, {}, clave);
    qint64 total = 0;
    int tablas = 0;
    // Every file is listed, but only program tables count toward the totals. For example, three
    // tables of 1000 bytes plus one extra file give "3 tablas, 2.9 KiB" in the program's number
    // format.
    for (const tFicheroCopia &f : std::as_const(ficheros)) {
        // A stored date that does not convert to a valid date and time prints as dashes of the
        // same width, so the columns stay aligned.
        const QDateTime fecha = TBackupFile::DesdeFechaDos(f.fecha);
        Escribir(QStringLiteral("%1  %2  %3%4")
                     .arg(fecha.isValid() ? fecha.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QStringLiteral("----------------"),
                          QString::number(f.bytes).rightJustified(12), f.nombre,
                          f.tabla ? QString() : QStringLiteral("  (no es una tabla del programa: no se recupera)")));
        if (f.tabla) {
            total += f.bytes;
            ++tablas;
        }
    }
    if (!r.bien)
        throw ErrorVelquin(QStringLiteral("La copia de seguridad \"%1\" no está bien:\n%2").arg(archivo, Lineas(r.error)));
    if (!r.quitados.isEmpty())
        Escribir(QStringLiteral("Al recuperarla se quitaría de sus tablas lo que no es del programa:\n  ") +
                 r.quitados.join(QStringLiteral("\n  ")));
    // The chained arg calls fill %1 with the encryption note, %2 with the table count and %3 with
    // the readable size, in that order.
    Escribir(QStringLiteral("Copia correcta%1: %2 tablas, %3.")
                 .arg(clave ? QStringLiteral(" y cifrada") : QString())
                 .arg(tablas)
                 .arg(TamanoLegible(total)));
    return SalidaBien;
}

int EjecutarCopia(const tArgumentos &args)
{
    // --comprobar is handled before options or the data folder are loaded, so checking an archive
    // needs no data folder.
    if (args.Tiene(QStringLiteral("comprobar")))
        return Comprobar(args);
    if (args.posicionales.size() > 1)
        throw EErrorUso(QStringLiteral("Sobra \"%1\": solo se admite un destino.").arg(args.posicionales.at(1)));
    CargarOpcionesOrden();
    const QString carpeta = CarpetaDatosOrden(args);
    ComprobarCarpetaDatos(carpeta);

    const tOpciones &o = Opciones();
    QString destino;
    if (args.posicionales.isEmpty()) {
        // A blank or whitespace-only copies folder in the options falls back to the default
        // folder. The file name comes from NombreCopiaPorDefecto, with or without the date as the
        // options say.
        const QString copias = o.CarpetaCopias().trimmed().isEmpty() ? tOpciones::CarpetaCopiasPorDefecto() : o.CarpetaCopias();
        destino = NombreCopiaPorDefecto(copias, o.FechaEnNombreCopia(), Hoy());
    } else if (QFileInfo(args.posicionales.first()).isDir()) {
        // An existing directory given as the destination receives the default name. Anything else
        // is treated as a file name, and ConExtensionCopia adjusts it.
        destino = NombreCopiaPorDefecto(args.posicionales.first(), o.FechaEnNombreCopia(), Hoy());
    } else {
        destino = ConExtensionCopia(args.posicionales.first());
    }
    // Relative destinations are resolved against the current directory before the parent folder is
    // checked.
    destino = QDir::current().absoluteFilePath(destino);
    CrearCarpetaCopiasPorDefecto(destino);
    // Checked after CrearCarpetaCopiasPorDefecto, so only a parent folder that still does not
    // exist makes the command fail.
    if (!QFileInfo(QFileInfo(destino).absolutePath()).isDir())
        throw ErrorVelquin(QStringLiteral("El nombre del fichero destino es incorrecto: no existe la carpeta \"%1\".")
                               .arg(QFileInfo(destino).absolutePath()));

    // Cifrada si se pide o si las opciones lo dicen; la clave antes de leer nada.
    std::shared_ptr<tClaveCopia> clave;
    // The key is obtained before the snapshot is taken. A missing or refused key therefore stops
    // the command before any table is read.
    if (args.Tiene(QStringLiteral("cifrar")) || o.CifrarCopias())
        clave = ClaveNuevaCopia();

    // Las tablas se leen bajo una transacción de lectura: el programa puede estar abierto.
    tResultadoCopia r;
    {
        // The snapshot lives only inside this block, so it is released as soon as RealizarCopia
        // returns, before any reporting.
        tInstantanea instantanea(carpeta);
        r = RealizarCopia(carpeta, destino, {}, &instantanea, clave);
    }
    // The key object is dropped right after the copy. The message below tests the condition again
    // instead of using the pointer.
    clave.reset();
    if (!r.bien)
        throw ErrorVelquin(Lineas(QStringLiteral("Error al realizar la copia de seguridad.\r") + r.error));
    Escribir(QStringLiteral("Copia de seguridad %1: %2")
                 .arg(args.Tiene(QStringLiteral("cifrar")) || o.CifrarCopias() ? QStringLiteral("cifrada realizada")
                                                                               : QStringLiteral("realizada"),
                      destino));

    // La fecha de la última copia, como la ventana, si es la carpeta de datos del programa.
    if (MismaCarpeta(carpeta, o.CarpetaDatos())) {
        // The date is recorded at midnight of Hoy(), without the time the copy was made.
        Opciones().FijarFechaUltimaCopia(QDateTime(Hoy(), QTime(0, 0)));
        Opciones().FijarHayFechaUltimaCopia(true);
        // Si no se puede anotar, la copia está hecha pero la orden falla: el fichero de
        // opciones se queda como estaba.
        try {
            Opciones().Guardar();
        } catch (const ErrorVelquin &e) {
            throw ErrorVelquin(QStringLiteral("La copia está hecha, pero no se ha podido anotar su fecha en las "
                                              "opciones (siguen como estaban).\n%1")
                                   .arg(e.Mensaje()));
        }
    }
    return SalidaBien;
}

// Respuesta a la pregunta de sobreescribir los datos (s/N) en el terminal.
bool ConfirmarEnTerminal(const QString &pregunta)
{
    // The question goes to stderr and is flushed, so it shows before the read even when stdout is
    // redirected.
    std::fputs((pregunta + QStringLiteral(" (s/N): ")).toUtf8().constData(), stderr);
    std::fflush(stderr);
    QTextStream entrada(stdin);
    // The answer is trimmed and lowercased before comparing. For example, "  SÍ " becomes "sí" and
    // counts as yes, while just pressing Enter or typing anything else counts as no.
    const QString r = entrada.readLine().trimmed().toLower();
    return r == QStringLiteral("s") || r == QStringLiteral("si") || r == QStringLiteral("sí");
}

int EjecutarRestaurar(const tArgumentos &args)
{
    if (args.posicionales.size() != 1)
        throw EErrorUso(QStringLiteral("Indique el archivo de la copia de seguridad que hay que recuperar."));
    // The archive path is made absolute while the current directory is still the one the user
    // typed it in.
    const QString archivo = QDir::current().absoluteFilePath(args.posicionales.first());
    CargarOpcionesOrden();
    const QString carpeta = CarpetaDatosOrden(args, true);
    // En un ordenador nuevo (o en una carpeta vacía) no hay datos: la copia crea la carpeta.
    const bool sinDatos = FicherosDatosQueFaltan(carpeta).size() == TablasCopia().size();
    if (!sinDatos)
        ComprobarCarpetaDatos(carpeta);
    if (!QFileInfo(archivo).isFile())
        throw ErrorVelquin(QStringLiteral("El nombre del fichero origen es incorrecto: no existe \"%1\".").arg(archivo));
    const bool preguntar = !args.Tiene(QStringLiteral("si"));
    // Needing an answer without a terminal fails here, before anything is read or written.
    if (preguntar && !sinDatos && !isatty(STDIN_FILENO))
        throw EErrorUso(QStringLiteral("Sin terminal no se puede preguntar si se sobreescriben los datos: añada --si."));

    // Clave que rige ahora: se conserva tras la restauración (sin datos, queda la de la copia).
    QString claveEnVigor;
    // The current access key is read from the existing configuration before restoring, so it can
    // be put back afterwards. With no data, the copy's own key stays.
    if (!sinDatos) {
        TFormDatos datos;
        datos.FijarCarpetaDatos(carpeta);
        datos.LeerConfiguracion();
        if (datos.TerminacionPedida())
            throw ErrorVelquin(QStringLiteral("No se puede leer la configuración de los datos actuales."));
        claveEnVigor = datos.ClaveAcceso();
    }

    tRestauracion restauracion(archivo, carpeta);
    if (!sinDatos)
        restauracion.FijarClaveEnVigor(claveEnVigor);
    // Copia cifrada: su clave, probada con la cabecera antes de leer nada más.
    if (restauracion.Cifrada() && !restauracion.FijarClaveCifrado(ClaveDeCopia(archivo)))
        throw ErrorVelquin(TextoClaveCopiaIncorrecta());
    // The copy's configuration is read first, because TieneClave below depends on it.
    tResultadoCopia r = restauracion.LeerConfiguracionCopia();
    if (!r.bien)
        throw ErrorVelquin(Lineas(QStringLiteral("Error al recuperar copia de seguridad.\r") + r.error));
    if (restauracion.TieneClave()) {
        // Dos intentos en el terminal; con VELQUIN_CLAVE, uno.
        const int intentos = qEnvironmentVariableIsSet("VELQUIN_CLAVE") ? 1 : 2;
        bool correcta = false;
        // Stops at the first correct key. A wrong entry prints a notice and, if attempts remain,
        // asks again.
        for (int i = 0; i < intentos && !correcta; ++i) {
            correcta = restauracion.ClaveCorrecta(PedirClaveTerminal(QStringLiteral("Clave de acceso de la copia")));
            if (!correcta)
                EscribirError(QStringLiteral("La clave de acceso no es correcta."));
        }
        if (!correcta)
            throw ErrorVelquin(QStringLiteral("Copia de seguridad con clave de acceso: no se ha recuperado nada."));
    }
    // The overwrite question comes only after every key check has passed, so the user is not asked
    // and then turned away.
    if (preguntar && !sinDatos &&
        !ConfirmarEnTerminal(QStringLiteral("Se sobreescribirán los datos anteriores. ¿Desea continuar?"))) {
        EscribirError(QStringLiteral("No se ha recuperado nada."));
        // Refusing is a normal failure, with no exception. Nothing has been written at this point.
        return SalidaFallo;
    }
    r = restauracion.Restaurar();
    if (!r.bien)
        throw ErrorVelquin(Lineas(QStringLiteral("Error al recuperar copia de seguridad.\r") + r.error +
                                  (sinDatos ? QString() : QStringLiteral("\rLos datos anteriores siguen como estaban."))));
    if (const QString omitidos = TextoOmitidosCopia(r); !omitidos.isEmpty())
        EscribirError(QStringLiteral("Aviso: ") + Lineas(omitidos));

    // Lo que sigue a una restauración: estructura al día, la clave en vigor,
    // registros especiales y catálogos en orden.
    bool bien = ActualizarEstructura(carpeta, false, true);
    TFormDatos datos;
    TFormDatos2 agenda;
    datos.FijarCarpetaDatos(carpeta);
    agenda.FijarCarpetaDatos(carpeta);
    if (!sinDatos) {
        // Puts back the key read before the restore. Its save failing is reported but does not
        // stop the catalog steps.
        datos.RestaurarClaveAcceso(claveEnVigor);
        try {
            datos.GuardarClaveAcceso();
        } catch (const std::exception &e) {
            ReportarError(e, QStringLiteral("Error al guardar la clave de acceso."));
            bien = false;
        }
    }
    datos.ComprobarRegistrosEspeciales();
    if (!ReordenarCatalogosDesordenados())
        bien = false;
    // The database is closed explicitly before the final message and the exit status.
    datos.CerrarBaseDatos();
    Escribir(QStringLiteral("Copia de seguridad recuperada en %1").arg(carpeta));
    return bien ? SalidaBien : SalidaFallo;
}

} // namespace

tOrden OrdenCopia()
{
    tOrden o;
    o.nombre = QStringLiteral("copia");
    o.resumen = QStringLiteral("guarda una copia de seguridad de los datos (o comprueba una)");
    o.uso = QStringLiteral(
        "velquin copia [--carpeta DIR] [--cifrar] [DESTINO]\n"
        "  Guarda una copia de seguridad de la carpeta de datos en DESTINO, un fichero (se le\n"
        "  añade \".bck\") o una carpeta. Sin DESTINO, en la carpeta de copias de las opciones con\n"
        "  el nombre de siempre. Anota la fecha de la última copia. Se puede hacer con el programa\n"
        "  abierto: los datos se leen tal como están en ese momento.\n"
        "  Con --cifrar (o con \"Cifrar las copias de seguridad\" en las opciones) la copia se\n"
        "  cifra con AES-256 y una clave que se toma de la variable VELQUIN_CLAVE_COPIA (copias\n"
        "  programadas) o se teclea dos veces en el terminal; sin ninguna de las dos, falla.\n"
        "velquin copia --comprobar ARCHIVO\n"
        "  Lista los ficheros de una copia y comprueba cada trozo y cada tabla (lo mismo que al\n"
        "  recuperarla), sin tocar los datos. Una copia cifrada pide su clave (o VELQUIN_CLAVE_COPIA).");
    // Each pair is the option name and whether it takes a value: --carpeta takes DIR, while
    // --comprobar and --cifrar are flags.
    o.opciones = {{QStringLiteral("carpeta"), true},
                  {QStringLiteral("comprobar"), false},
                  {QStringLiteral("cifrar"), false}};
    o.ejecutar = EjecutarCopia;
    return o;
}

tOrden OrdenRestaurar()
{
    tOrden o;
    o.nombre = QStringLiteral("restaurar");
    o.resumen = QStringLiteral("recupera una copia de seguridad en la carpeta de datos");
    o.uso = QStringLiteral(
        "velquin restaurar ARCHIVO [--carpeta DIR] [--si]\n"
        "  Recupera la copia de seguridad ARCHIVO en la carpeta de datos: sustituye sus datos, pone\n"
        "  al día la estructura y conserva la clave de acceso que rige ahora. Si la copia tiene\n"
        "  clave, se pide en el terminal o se toma de la variable VELQUIN_CLAVE. --si contesta que\n"
        "  sí a \"Se sobreescribirán los datos anteriores\" (sin terminal es obligatorio). No se\n"
        "  puede mientras otro programa (unas ventanas u otra orden) usa esa carpeta de datos.\n"
        "  Una copia cifrada pide su clave de cifrado en el terminal o la toma de la variable\n"
        "  VELQUIN_CLAVE_COPIA; si no es la suya, o la copia está alterada, no se toca nada.\n"
        "  Si algo falla, los datos quedan como estaban. Si la carpeta de datos no existe o no\n"
        "  tiene ninguna tabla, se crea con la copia (y su clave).");
    // --si is a flag, while --carpeta takes a value, as in the copy command.
    o.opciones = {{QStringLiteral("carpeta"), true}, {QStringLiteral("si"), false}};
    o.ejecutar = EjecutarRestaurar;
    return o;
}

} // namespace velquin::cli
