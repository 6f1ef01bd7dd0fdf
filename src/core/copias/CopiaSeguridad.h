#pragma once
// Copia de seguridad de la carpeta de datos y su restauración, comunes a la
// ventana de copias y a la línea de órdenes.
//
// La copia se escribe con otro nombre junto al destino y solo cuando está
// completa y volcada al disco sustituye al fichero de destino. La restauración
// lo extrae todo en la carpeta Temp, comprueba cada tabla y solo entonces
// sustituye los ficheros de la carpeta de datos: si algo falla, los datos
// quedan como estaban.
#include <functional>
#include <memory>
#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>

#include "core/copias/CifradoCopia.h"

namespace velquin {

// Las catorce tablas en el orden en que se guardan.
const QStringList &TablasCopia();
// Patrones de la copia: carpeta + "/" + tabla + ".*".
QStringList PatronesCopia(const QString &carpetaDatos);

// Nombre por omisión de la copia en una carpeta: "<carpeta>/<programa> Datos.bck"
// o, con la fecha, "<carpeta>/<programa> Datos 5-Mar-2024.bck".
QString NombreCopiaPorDefecto(const QString &carpeta, bool conFecha, const QDate &fecha);
// El nombre con ".bck" al final (se añade si no acaba exactamente así).
QString ConExtensionCopia(const QString &nombre);
// true cuando el fichero quedaría dentro de la carpeta de datos.
bool DestinoDentroDeDatos(const QString &fichero, const QString &carpetaDatos);
// Textos de los errores del archivo tal como los da la ventana de copias (al
// restaurar, el error de zlib es de descompresión).
QString TextoErrorCopia(int codigo, bool alRestaurar = false);

// Resultado de una copia o de un paso de la restauración.
struct tResultadoCopia {
    bool bien = false;
    bool cancelada = false;
    int codigo = 0;     // código del archivo (1, 4, 6, 7) o 0
    QString error;      // texto para añadir al mensaje general (vacío si no hay)
    QStringList omitidos; // ficheros de la copia que no son tablas del programa (no se recuperan)
    QStringList quitados; // objetos de las tablas que no son del programa (se quitan)
};

// Texto para el usuario con lo que no se recuperó y lo que se quitó (vacío si nada).
QString TextoOmitidosCopia(const tResultadoCopia &r);

// Progreso en porcentaje; la función puede atender la ventana y devuelve false
// para cancelar.
using ProgresoCopia = std::function<bool(int porcentaje)>;

// Lectura coherente de los ficheros de datos mientras el programa puede estar
// escribiendo en ellos: una transacción de lectura en cada fichero y los
// ficheros abiertos hasta el final (cerrar uno soltaría los bloqueos).
class tInstantanea {
public:
    explicit tInstantanea(const QString &carpetaDatos); // lanza un error si no se puede
    ~tInstantanea();
    tInstantanea(const tInstantanea &) = delete;
    tInstantanea &operator=(const tInstantanea &) = delete;

    int Abrir(const QString &ruta);

private:
    struct Conexiones;
    std::unique_ptr<Conexiones> m_conexiones;
    QMap<QString, int> m_ficheros;
};

// Escribe la copia de la carpeta de datos en el fichero de destino; con clave,
// cifrada.
tResultadoCopia RealizarCopia(const QString &carpetaDatos, const QString &destino, const ProgresoCopia &progreso = {},
                              tInstantanea *instantanea = nullptr, std::shared_ptr<tClaveCopia> clave = {});

// Lista de las entradas de un archivo y comprobación de cada trozo y de las tablas
// (en una carpeta temporal propia: lo mismo que comprueba una restauración), sin
// tocar los datos.
struct tFicheroCopia {
    QString nombre;     // de una tabla, su fichero ("BdApuntes.dat"); si no, el nombre guardado
    qint64 bytes = 0;
    qint32 fecha = 0;
    bool tabla = false; // se recupera
};
// Una copia cifrada necesita su clave (si falta o no es la suya, el error lo dice).
tResultadoCopia ComprobarCopia(const QString &archivo, QList<tFicheroCopia> *ficheros,
                               const ProgresoCopia &progreso = {}, std::shared_ptr<tClaveCopia> clave = {});

// Restauración de una copia en la carpeta de datos (con las tablas cerradas).
class tRestauracion {
public:
    tRestauracion(const QString &archivo, const QString &carpetaDatos);
    ~tRestauracion(); // vacía y quita la carpeta Temp
    tRestauracion(const tRestauracion &) = delete;
    tRestauracion &operator=(const tRestauracion &) = delete;

    ProgresoCopia Progreso;

    // Copia cifrada: hace falta su clave antes de leer nada de ella.
    bool Cifrada() const { return m_cifrada; }
    // Fija la clave de cifrado y dice si es la de la copia (solo lee la cabecera).
    // Lanza ErrorVelquin si la cabecera no vale.
    bool FijarClaveCifrado(std::shared_ptr<tClaveCopia> clave);

    // Paso silencioso: solo la configuración de la copia, puesta al día, para
    // saber si la copia tiene clave de acceso.
    tResultadoCopia LeerConfiguracionCopia();
    bool TieneClave() const { return !m_clave.isEmpty(); }
    // Resumen con el que se compara la clave tecleada (vacío si no hay clave).
    QString ResumenClave() const { return m_clave; }
    bool ClaveCorrecta(const QString &tecleada) const;
    // Clave en vigor ahora (su resumen; vacío: sin clave): se escribe en las tablas
    // de la copia antes de ponerlas en la carpeta. Sin llamarla, queda la de la copia.
    void FijarClaveEnVigor(const QString &resumen);
    // Pide el volumen siguiente (true: seguir). Sin ella, se sigue solo si el
    // fichero del volumen está junto al archivo.
    std::function<bool(int disco)> PedirDisco;

    // Extrae las tablas en la carpeta Temp, las comprueba y pone al día y
    // sustituye las de la carpeta de datos (que se crea si no existe). Si falla,
    // la carpeta de datos no cambia.
    tResultadoCopia Restaurar();

private:
    tResultadoCopia Extraer(bool soloConfiguracion, bool progreso);

    QString m_archivo;
    QString m_carpetaDatos;
    bool m_cifrada = false;
    std::shared_ptr<tClaveCopia> m_claveCifrado;
    QString m_clave;
    QString m_claveEnVigor;
    bool m_hayClaveEnVigor = false;
};

// La carpeta de documentos del usuario (la de las copias por omisión) puede no
// existir aún en una cuenta nueva: si el destino está justo en ella, se crea.
// Ninguna otra carpeta se crea. true si la creó.
bool CrearCarpetaCopiasPorDefecto(const QString &destino);

class tOpciones;
// Una copia hecha desde la línea de órdenes con el programa abierto anota su fecha
// en el fichero de opciones: antes de guardarlas, el programa se queda con la
// fecha más reciente de las dos. Un fichero que no se puede leer no cambia nada.
void TomarFechaCopiaDelFichero(tOpciones &opciones);

// Nombre con que se escribe en la carpeta de datos un fichero de la copia: las
// catorce tablas con su nombre propio (la copia guarda los nombres en minúsculas).
QString NombreFicheroRestaurado(const QString &nombre);
// El fichero de tabla ("BdApuntes.dat") de un nombre guardado en la copia (con
// carpetas "/" o "\\"); vacío si no es una de las catorce tablas.
QString TablaDeNombreGuardado(const QString &guardado);

} // namespace velquin
