/*
 * Turns failures into user messages and log entries. System errno values become fixed codes with
 * texts from TextoErrorSistema, and LanzarErrorES throws them as EErrorES. TextoErrorBd gives
 * texts for database codes by error class. The tExcepcion singleton holds one pending error.
 * AnotarError records it, MostrarError shows TextoPendiente and can append LineasRegistro to the
 * log, and LimpiarError clears it; ReportarError calls them in that order.
 */
#include "core/comun/Excepcion.h"

#include <cerrno>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>
#include <unistd.h>
#include <pwd.h>

#include "core/comun/Avisos.h"
#include "core/comun/Entorno.h"
#include "core/comun/FormatosPrograma.h"
#include "core/comun/Reloj.h"
#include "core/comun/TextoEsp.h"
#include "core/comun/UtilSistema.h"

namespace velquin {

// The UTF-8 bytes are encoded once and kept in the object next to the message.
ErrorVelquin::ErrorVelquin(const QString &mensaje) : m_mensaje(mensaje), m_utf8(mensaje.toUtf8()) {}

// Several errno values share one code; for example EACCES and EPERM both give 5, whose
// TextoErrorSistema text is "Acceso denegado". 0 stays 0, which LineasRegistro treats as having no
// code.
int CodigoSistemaDesdeErrno(int e)
{
    switch (e) {
    case 0: return 0;
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EMFILE: case ENFILE: return 4;
    case EACCES: case EPERM: return 5;
    case ENOMEM: return 8;
    case ENXIO: case ENODEV: case EIO: return 21;
    case ETXTBSY: case EBUSY: return 32;
    case ENOLCK: case EWOULDBLOCK: return 33;
    case ENOSPC: case EDQUOT: case EFBIG: return 112;
    case EEXIST: return 80;
    case ENAMETOOLONG: return 161;
    case EISDIR: return 267;
    // Fuera de la tabla (también un disco de solo lectura, que no es un disquete
    // protegido): se muestra el mensaje, que dice la causa.
    default: return e + kBaseCodigosSinTabla;
    }
}

// Returns a short lowercase cause that ends the message built by LanzarErrorES. Values it does not
// list fall back to a numbered text.
QString TextoErrno(int e)
{
    switch (e) {
    case ENOENT: return QStringLiteral("no existe");
    case ENOTDIR: return QStringLiteral("una parte de la ruta no es una carpeta");
    case EACCES: case EPERM: return QStringLiteral("no tiene permiso");
    case ENOSPC: return QStringLiteral("el disco está lleno");
    case EDQUOT: return QStringLiteral("se ha agotado el espacio de disco permitido al usuario");
    case EFBIG: return QStringLiteral("el fichero es demasiado grande para el disco");
    case EROFS: return QStringLiteral("el disco es de solo lectura");
    case EIO: return QStringLiteral("error de lectura o escritura en el disco");
    case EISDIR: return QStringLiteral("es una carpeta");
    case EEXIST: return QStringLiteral("ya existe");
    case ENOTEMPTY: return QStringLiteral("la carpeta no está vacía");
    case ENAMETOOLONG: return QStringLiteral("el nombre es demasiado largo");
    case ELOOP: return QStringLiteral("demasiados enlaces simbólicos en la ruta");
    case EMFILE: case ENFILE: return QStringLiteral("demasiados ficheros abiertos");
    case ENOMEM: return QStringLiteral("no hay suficiente memoria");
    case EBUSY: case ETXTBSY: return QStringLiteral("está en uso por otro programa");
    case EWOULDBLOCK: return QStringLiteral("está bloqueado por otro programa");
    case ENOLCK: case EOPNOTSUPP: return QStringLiteral("el disco no admite esta operación");
    case EXDEV: return QStringLiteral("no se puede mover de un disco a otro");
    case ENXIO: case ENODEV: return QStringLiteral("el dispositivo no está preparado");
    case EPIPE: return QStringLiteral("quien recibía los datos ya no los lee");
    case EINVAL: return QStringLiteral("el nombre o la operación no son válidos");
    case EINTR: return QStringLiteral("la operación se ha interrumpido");
    default: return QStringLiteral("error del sistema número %1").arg(e);
    }
}

// For example, ENOENT with operation "Abrir" on "a.txt" throws code 2 with the message `Abrir
// "a.txt": no existe`.
void LanzarErrorES(int numeroError, const QString &operacion, const QString &fichero)
{
    throw EErrorES(CodigoSistemaDesdeErrno(numeroError),
                   QStringLiteral("%1 \"%2\": %3").arg(operacion, fichero, TextoErrno(numeroError)));
}

// An empty result tells TextoPendiente to show the error's own message instead.
QString TextoErrorSistema(int codigo)
{
    switch (codigo) {
    case 2: return QStringLiteral("Fichero no encontrado");
    case 3: return QStringLiteral("Camino no encontrado");
    case 4: return QStringLiteral("Demasiados ficheros abiertos");
    case 5: return QStringLiteral("Acceso denegado");
    case 8: return QStringLiteral("No hay suficiente memoria");
    case 14: return QStringLiteral("Se ha agotado la memoria");
    case 19: return QStringLiteral("Disquete protegido contra escritura");
    case 21: return QStringLiteral("Dispositivo no preparado");
    case 32: return QStringLiteral("Fichero usado por otro programa");
    case 33: return QStringLiteral("Fichero bloqueado por otro programa");
    case 39: case 112: return QStringLiteral("El disco está lleno");
    case 80: case 183: return QStringLiteral("El fichero ya existe");
    case 82: return QStringLiteral("El fichero no se puede crear");
    case 161: return QStringLiteral("Camino incorrecto");
    case 267: return QStringLiteral("Nombre de directorio incorrecto");
    default: return QString();
    }
}

// Codes in the first switch apply to every class, though some only for BdAntigua or Motor. The
// second switch, with the server texts, applies only to Motor. An empty result makes
// TextoPendiente append the raw message and the code instead.
QString TextoErrorBd(int clase, int codigo)
{
    const bool c2 = clase == tExcepcion::BdAntigua;
    const bool c3 = clase == tExcepcion::Motor;
    const QString bloqueado = QStringLiteral("Este registro está siendo modificado por otro usuario");
    switch (codigo) {
    case 8708: return QStringLiteral("El registro al que intenta acceder ha sido borrado");
    case 8709: return c2 ? QStringLiteral("Registro no encontrado") : QString();
    case 8710: return QStringLiteral("Registro no encontrado");
    case 9217: return QStringLiteral("Se ha producido un error de lectura");
    case 9218: return QStringLiteral("Se ha producido un error de escritura");
    case 9219: return c2 ? QStringLiteral("No tenemos acceso a un directorio") : QString();
    case 9220: return QStringLiteral("No se ha podido borrar el registro");
    case 9729: return QStringLiteral("La clave de este registro está duplicada");
    case 10241: return bloqueado;
    case 10258: return c3 ? bloqueado : QString();
    default: break;
    }
    if (!c3)
        return QString();
    switch (codigo) {
    case 11013:
        return QStringLiteral("No se ha podido abrir la base de datos al estar abierta por otro usuario.");
    case 11276: return QStringLiteral("Se ha perdido la conexión con el servidor.");
    case 11280:
        return QStringLiteral(
            "No se ha podido completar la conexión con el servidor debido a una de estas causas:\r\r"
            "El servidor no está funcionando.\rEl servidor está inactivo.\r"
            "El servidor no acepta nuevas conexiones.\rDirección IP o puerto de conexión incorrectos.\r"
            "Nombre de usuario o clave de acceso incorrectos.");
    case 11281:
        return QStringLiteral("El servidor no acepta actualmente nuevas conexiones.\r\r"
                              "Consulte con el administrador del sistema.");
    case 11282:
        return QStringLiteral("No se puede conectar con el servidor debido a que se ha alcanzado el "
                              "número máximo de conexiones simultáneas permitidas.");
    case 11283:
        return QStringLiteral("No está permitida la conexión al servidor desde este ordenador.");
    case 11287:
        return QStringLiteral("No se ha podido completar la conexión con el servidor debido a que el "
                              "nombre de usuario o la palabra de acceso son incorrectos.");
    case 11288:
        return QStringLiteral("No está autorizado a realizar la acción que ha intentado.\r\r"
                              "Póngase en contacto con el administrador del sistema si desea poder "
                              "realizar dicha acción en el futuro.");
    case 11289:
        return QStringLiteral("El usuario seleccionado no está autorizado a conectar con el servidor "
                              "por el puerto de administración.");
    case 11299: return QStringLiteral("Se ha realizado una petición inválida al servidor.");
    default: return QString();
    }
}

// This is a function-local static, so every caller in the program shares one pending error.
tExcepcion &tExcepcion::Instancia()
{
    static tExcepcion instancia;
    return instancia;
}

// Overwrites any earlier pending error. When the installed filter returns true for an exception,
// it is dropped.
void tExcepcion::AnotarError(const std::exception &e, const QString &mensajeUsuario)
{
    if (m_filtro && m_filtro(e))
        return;
    // The exception's dynamic type picks the class and code: EErrorMotor gives Motor, EErrorBde
    // gives BdAntigua and EErrorES gives Sistema.
    if (const auto *m = dynamic_cast<const EErrorMotor *>(&e)) {
        m_clase = Motor;
        m_codigo = m->Codigo();
    } else if (const auto *b = dynamic_cast<const EErrorBde *>(&e)) {
        m_clase = BdAntigua;
        m_codigo = b->Codigo();
    } else if (const auto *s = dynamic_cast<const EErrorES *>(&e)) {
        m_clase = Sistema;
        m_codigo = s->Codigo();
    } else {
        // Sin código propio: el último error del sistema no se sabe a qué se refiere.
        m_clase = Sistema;
        m_codigo = 0;
    }
    m_mensajeUsuario = mensajeUsuario;
    m_detalle.clear();
    // ErrorVelquin supplies both message and detail. Any other exception has its what() read as
    // UTF-8 and gets no detail.
    if (const auto *v = dynamic_cast<const ErrorVelquin *>(&e)) {
        m_mensajeError = v->Mensaje();
        m_detalle = v->Detalle();
    } else {
        m_mensajeError = QString::fromUtf8(e.what());
    }
}

// For Sistema, a known code gives only that code's text with no prefix, and an unknown code gives
// the prefix plus the raw message. Database classes give the prefix plus the table text. If the
// table has none, they give the prefix, the raw message and the code.
QString tExcepcion::TextoPendiente() const
{
    if (m_clase == Ninguno)
        return QString();
    const QString prefijo = m_mensajeUsuario.isEmpty()
                                ? QStringLiteral("Se ha producido el siguiente error:\r\r")
                                : m_mensajeUsuario + QStringLiteral("\r\r");
    if (m_clase == Sistema) {
        const QString t = TextoErrorSistema(m_codigo);
        // Un error cuyo texto ya es el mensaje para el usuario se muestra una sola vez.
        if (t.isEmpty() && m_mensajeError == m_mensajeUsuario)
            return m_mensajeUsuario;
        return t.isEmpty() ? prefijo + m_mensajeError : t;
    }
    const QString t = TextoErrorBd(m_clase, m_codigo);
    if (!t.isEmpty())
        return prefijo + t;
    return prefijo + m_mensajeError + QStringLiteral("\r\r con el código de error número ") +
           QString::number(m_codigo);
}

// Does not clear the error. Callers other than ReportarError must call LimpiarError, or the next
// MostrarError shows the same error again.
void tExcepcion::MostrarError()
{
    if (m_clase == Ninguno)
        return;
    MostrarAviso(QStringLiteral("Error"), TextoPendiente(), AvisoError);
    if (m_registroActivo)
        AnotarEnRegistro();
}

// The filter is also tested here because AnotarError's early return alone would leave an older
// pending error. That older error would then be shown and cleared by the next two calls.
void tExcepcion::ReportarError(const std::exception &e, const QString &mensajeUsuario)
{
    if (m_filtro && m_filtro(e))
        return;
    AnotarError(e, mensajeUsuario);
    MostrarError();
    LimpiarError();
}

// The name comes from m_nombreEjecutable, then the executable's base name, then "velquin".
// "_Errores.txt" is added before MinusculasEsp and PrimeraMayuscula run, so the suffix is cased
// together with the name.
QString tExcepcion::FicheroRegistro() const
{
    QString nombre = m_nombreEjecutable;
    if (nombre.isEmpty())
        nombre = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    if (nombre.isEmpty())
        nombre = QStringLiteral("velquin");
    nombre = PrimeraMayuscula(MinusculasEsp(nombre + QStringLiteral("_Errores.txt")));
    return CarpetaPrograma() + QLatin1Char('/') + nombre;
}

namespace {

// Uses USER first. If it is unset or empty, it uses the password-database name for the process's
// uid, and returns empty if both fail.
QString NombreUsuario()
{
    QString usuario = qEnvironmentVariable("USER");
    if (usuario.isEmpty()) {
        if (const passwd *pw = getpwuid(getuid()))
            usuario = QString::fromLocal8Bit(pw->pw_name);
    }
    return usuario;
}

} // namespace

// One entry holds a header with the time, host and user. Then come the user message if there is
// one, the error with its detail in brackets, and the code unless it is 0.
QStringList tExcepcion::LineasRegistro() const
{
    QStringList lineas;
    lineas << QStringLiteral("***** ") + FechaHoraATexto(Ahora()) + QStringLiteral("   Pc: ") +
                  QSysInfo::machineHostName() + QStringLiteral(", Usuario: ") + NombreUsuario();
    if (!m_mensajeUsuario.isEmpty())
        lineas << QStringLiteral("Mensaje de usuario: ") + m_mensajeUsuario;
    lineas << (m_detalle.isEmpty() ? m_mensajeError : m_mensajeError + QStringLiteral(" [") + m_detalle + QLatin1Char(']'));
    if (m_codigo != 0)
        lineas << QStringLiteral("Código de Error: ") + QString::number(m_codigo);
    return lineas;
}

void tExcepcion::AnotarEnRegistro()
{
    try {
        QString texto;
        for (const QString &l : LineasRegistro()) {
            QString linea = l;
            // Each log line must stay a single text line, so \r inside messages becomes a space.
            linea.replace(QLatin1Char('\r'), QLatin1Char(' '));
            texto += linea + QLatin1Char('\n');
        }
        const QByteArray bytes = texto.toUtf8();
        const QString ruta = FicheroRegistro();
        // The program folder may not exist yet.
        QDir().mkpath(QFileInfo(ruta).absolutePath());
        // The first attempt always runs. A second or third attempt follows a failure only if
        // m_preguntaReintento is set and returns true.
        for (int intento = 1; intento <= 3; ++intento) {
            try {
                // La entrada entera o nada (0600 al crearlo).
                AnadirAFichero(ruta, bytes);
                return;
            } catch (const ErrorVelquin &) {
            }
            if (intento == 3 || !m_preguntaReintento || !m_preguntaReintento())
                return;
        }
    } catch (...) {
        // Un fallo del registro nunca llega a quien informa del error.
    }
}

} // namespace velquin
