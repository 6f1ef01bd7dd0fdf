#pragma once
// Órdenes de la línea de órdenes: `velquin ORDEN [opciones]` hace un trabajo sin
// ventanas sobre el núcleo y termina con 0 (bien), 1 (uso incorrecto, con el
// texto de uso) o 2 (fallo, con el mensaje del informador de errores).
#include <stdexcept>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace velquin {

class TFormDatos;

namespace cli {

enum CodigoSalidaOrden : int { SalidaBien = 0, SalidaUso = 1, SalidaFallo = 2 };

// Opción que admite una orden: "--nombre" sola o "--nombre VALOR".
struct tOpcionOrden {
    QString nombre; // sin los guiones
    bool conValor = false;
};

// Argumentos de una orden ya separados: posicionales, opciones con valor y banderas.
class tArgumentos {
public:
    QStringList posicionales;
    QMap<QString, QString> valores;
    QStringList banderas;

    bool Tiene(const QString &opcion) const { return valores.contains(opcion) || banderas.contains(opcion); }
    QString Valor(const QString &opcion, const QString &porDefecto = QString()) const
    {
        return valores.value(opcion, porDefecto);
    }
};

// Uso incorrecto: se muestra el mensaje y el uso de la orden, y se sale con 1.
class EErrorUso : public std::runtime_error {
public:
    explicit EErrorUso(const QString &mensaje);
    const QString &Mensaje() const { return m_mensaje; }

private:
    QString m_mensaje;
};

struct tOrden {
    QString nombre;      // "copia", "calcular", ...
    QString resumen;     // una línea para la ayuda general
    QString uso;         // líneas "velquin copia [--carpeta DIR] [DESTINO]" y explicación
    QList<tOpcionOrden> opciones;
    bool pinta = false;  // necesita QGuiApplication (plataforma offscreen), p. ej. para PDF
    int (*ejecutar)(const tArgumentos &) = nullptr;
};

// Órdenes que conoce el programa (tabla en Ordenes.cpp).
const QList<tOrden> &OrdenesPrograma();

// Separa los argumentos según las opciones de la orden; lanza EErrorUso si algo no vale.
tArgumentos SepararArgumentos(const tOrden &orden, const QStringList &argumentos);

// true cuando los argumentos piden una orden y no las ventanas.
bool EsLineaOrdenes(int argc, char **argv);

// Ejecuta la orden de la línea y devuelve el código de salida.
int EjecutarLineaOrdenes(int argc, char **argv);

// Texto de uso de todas las órdenes (--help).
QString TextoAyudaGeneral();

// --- Apoyo para las órdenes ---

// Salida en la consola (UTF-8, fin de línea añadido).
void Escribir(const QString &texto);
void EscribirError(const QString &texto);

// Carga las opciones del programa; lanza ErrorVelquin si no se pueden leer.
void CargarOpcionesOrden();
// Carpeta de datos de la orden: la de --carpeta o la de las opciones. Una orden
// que escribe (`tomar`) la toma antes que nada (ver TomarCarpetaDatos); después se
// resuelve una restauración interrumpida y sus restos.
QString CarpetaDatosOrden(const tArgumentos &args, bool tomar = false);
// Comprueba que la carpeta tiene los catorce ficheros; lanza ErrorVelquin si no.
void ComprobarCarpetaDatos(const QString &carpeta);
// Abre los datos de la carpeta y, si hay clave de acceso, la pide (terminal o
// VELQUIN_CLAVE); lanza ErrorVelquin si no se pueden abrir o la clave no es la buena.
void AbrirDatosOrden(TFormDatos &datos, const QString &carpeta);
// Lee una línea del terminal sin eco, tras la pregunta (en la salida de errores).
QString LeerSinEco(const QString &pregunta);
// Pide una clave en el terminal sin eco (o la toma de VELQUIN_CLAVE).
QString PedirClaveTerminal(const QString &pregunta);
// Órdenes que escriben datos: toman la carpeta de datos antes de abrirla (ningún
// otro programa la usa mientras tanto, tenga la carpeta del programa que tenga);
// lanza ErrorVelquin, diciendo quién la tiene, si está en uso.
void TomarCarpetaDatos(const QString &carpeta);

} // namespace cli
} // namespace velquin
