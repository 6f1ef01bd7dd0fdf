#pragma once
// Errores del programa y el informador de errores `tExcepcion`: convierte los
// códigos del sistema y del motor de datos en textos en español, los muestra
// en la ventana de avisos y los anota en el registro de errores.
#include <exception>
#include <functional>
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace velquin {

// Error con un mensaje propio (clase 1 sin código de E/S).
class ErrorVelquin : public std::exception {
public:
    explicit ErrorVelquin(const QString &mensaje);
    const QString &Mensaje() const { return m_mensaje; }
    const char *what() const noexcept override { return m_utf8.constData(); }
    // Texto técnico (el de SQLite, por ejemplo): va al registro, no al usuario.
    const QString &Detalle() const { return m_detalle; }
    void FijarDetalle(const QString &detalle) { m_detalle = detalle; }

private:
    QString m_mensaje;
    QByteArray m_utf8;
    QString m_detalle;
};

// Error de entrada/salida con un código de la tabla del sistema (2, 5, 39, 112, ...).
class EErrorES : public ErrorVelquin {
public:
    EErrorES(int codigo, const QString &mensaje) : ErrorVelquin(mensaje), m_codigo(codigo) {}
    int Codigo() const { return m_codigo; }

private:
    int m_codigo;
};

// Error del motor de datos con un código de la tabla del motor (9729, 9217, ...).
class EErrorMotor : public ErrorVelquin {
public:
    EErrorMotor(int codigo, const QString &mensaje) : ErrorVelquin(mensaje), m_codigo(codigo) {}
    int Codigo() const { return m_codigo; }

private:
    int m_codigo;
};

// Error de la interfaz antigua de datos (clase 2): código de su primera entrada.
class EErrorBde : public ErrorVelquin {
public:
    EErrorBde(int codigo, const QString &mensaje) : ErrorVelquin(mensaje), m_codigo(codigo) {}
    int Codigo() const { return m_codigo; }

private:
    int m_codigo;
};

// Códigos del motor de datos.
namespace CodigoMotor {
constexpr int RegistroBorrado = 8708;
constexpr int RegistroNoEncontrado = 8709;
constexpr int ClaveNoEncontrada = 8710;
constexpr int ErrorLectura = 9217;
constexpr int ErrorEscritura = 9218;
constexpr int SinAccesoDirectorio = 9219;
constexpr int BorradoRechazado = 9220;
constexpr int ClaveDuplicada = 9729;
constexpr int RegistroBloqueadoBde = 10241;
constexpr int RegistroBloqueado = 10258;
constexpr int BaseBloqueada = 11013;
} // namespace CodigoMotor

// Códigos de E/S que no están en la tabla del sistema: errno + esta base. Con
// ellos se muestra el mensaje del error, que ya dice la causa en español.
constexpr int kBaseCodigosSinTabla = 100000;

// Código de la tabla del sistema que corresponde a un valor de errno (0 si no hay).
int CodigoSistemaDesdeErrno(int numeroError);
// Causa de un errno en español ("el disco está lleno"); nunca el texto del sistema.
QString TextoErrno(int numeroError);
// Lanza EErrorES con el código de errno y un mensaje que nombra la operación, el
// fichero y la causa: "No se puede escribir el fichero "x": el disco está lleno".
[[noreturn]] void LanzarErrorES(int numeroError, const QString &operacion, const QString &fichero);

// Textos fijos de las tablas (vacío cuando el código no está).
QString TextoErrorSistema(int codigo);
QString TextoErrorBd(int clase, int codigo);

class tExcepcion {
public:
    enum Clase : int { Ninguno = 0, Sistema = 1, BdAntigua = 2, Motor = 3 };

    // Pregunta de reintento al fallar la escritura del registro (caja de mensajes
    // del sistema, no la ventana de avisos). Devuelve true para reintentar.
    using PreguntaReintento = std::function<bool()>;
    // Filtro opcional: recibe el error primero y devuelve true si lo ha tratado.
    using Filtro = std::function<bool(const std::exception &)>;

    static tExcepcion &Instancia();

    void AnotarError(const std::exception &e, const QString &mensajeUsuario);
    bool HayErrorPendiente() const { return m_clase != Ninguno; }
    void MostrarError();
    void LimpiarError() { m_clase = Ninguno; }
    void ReportarError(const std::exception &e, const QString &mensajeUsuario);

    // Texto que verá el usuario para el error pendiente (vacío si no hay).
    QString TextoPendiente() const;
    int ClasePendiente() const { return m_clase; }
    int CodigoPendiente() const { return m_codigo; }

    // Registro de errores: "<Programa>_errores.txt" en la carpeta del programa.
    QString FicheroRegistro() const;
    // Líneas de una entrada del registro para el error pendiente.
    QStringList LineasRegistro() const;
    // Añade la entrada al registro con hasta tres intentos; nunca lanza.
    void AnotarEnRegistro();

    void FijarPreguntaReintento(PreguntaReintento pregunta) { m_preguntaReintento = std::move(pregunta); }
    PreguntaReintento PreguntaReintentoActual() const { return m_preguntaReintento; }
    void FijarFiltro(Filtro filtro) { m_filtro = std::move(filtro); }
    Filtro FiltroActual() const { return m_filtro; }
    void FijarRegistroActivo(bool activo) { m_registroActivo = activo; }
    // Nombre del ejecutable del que se forma el del registro (por omisión, el del proceso).
    void FijarNombreEjecutable(const QString &nombre) { m_nombreEjecutable = nombre; }

private:
    tExcepcion() = default;

    int m_clase = Ninguno;
    int m_codigo = 0;
    QString m_mensajeUsuario;
    QString m_mensajeError;
    QString m_detalle;
    bool m_registroActivo = true;
    QString m_nombreEjecutable;
    PreguntaReintento m_preguntaReintento;
    Filtro m_filtro;
};

// Atajos sobre la instancia única.
inline void ReportarError(const std::exception &e, const QString &mensajeUsuario)
{
    tExcepcion::Instancia().ReportarError(e, mensajeUsuario);
}

// Deja el fallo en el registro de errores sin mostrarlo: quien llama da su propio aviso.
inline void AnotarFallo(const std::exception &e, const QString &mensajeUsuario)
{
    tExcepcion &ex = tExcepcion::Instancia();
    ex.AnotarError(e, mensajeUsuario);
    ex.AnotarEnRegistro();
    ex.LimpiarError();
}

} // namespace velquin
