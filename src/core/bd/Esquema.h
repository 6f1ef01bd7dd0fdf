#pragma once
// Estructura de las catorce tablas: campos en su orden, tipos, índices,
// versión de estructura y etiquetas de presentación.
#include <QList>
#include <QString>
#include <QStringList>

namespace velquin {

enum class TipoCampo { AutoInc, Entero, Texto, Fecha, Importe, Logico, Memo };

struct DefCampo {
    QString nombre;
    TipoCampo tipo = TipoCampo::Entero;
    int longitud = 0;        // Texto: longitud máxima (la imponen los editores)
    bool requerido = false;  // NOT NULL
    QString etiqueta;        // etiqueta de presentación (vacía: el nombre)
};

struct DefIndice {
    QString nombre;
    QStringList campos;
    bool unico = false;
};

struct DefTabla {
    QString nombre;               // "BdApuntes"
    int version = 1;              // versión de estructura (PRAGMA user_version)
    QList<DefCampo> campos;       // en el orden guardado
    QList<DefIndice> indices;     // índices con nombre de la tabla
    QList<DefIndice> auxiliares;  // índices internos del motor (rendimiento)
    int tamanoPagina = 0;         // bytes por página del fichero (0: el de SQLite)
    // Clave primaria agrupada (WITHOUT ROWID): las filas se guardan en ese orden e
    // IdRegistro, único por su índice, se toma de un contador ("AuxContador").
    // Vacía: IdRegistro es la clave (autoincremental).
    QStringList clavePrimaria = {};
    // Tabla propia guardada dentro del fichero de otra (vacío: la tabla tiene su fichero).
    QString anfitrion = {};

    int IndiceCampo(const QString &campo) const;  // -1 si no existe (sin distinguir mayúsculas)
    const DefCampo *Campo(const QString &campo) const;
    const DefIndice *Indice(const QString &indice) const;  // solo los de la tabla
    QString Fichero() const { return (anfitrion.isEmpty() ? nombre : anfitrion) + QStringLiteral(".dat"); }
};

// Las catorce tablas en el orden de tablas del programa (0 BdApuntes ... 13 BdGruposAgenda).
const QList<DefTabla> &EsquemaTablas();
// Tablas propias que viven dentro del fichero de una de las catorce (las reglas de la
// importación en BdInformes); se crean al primer uso y no cuentan como ficheros.
const QList<DefTabla> &TablasPropias();
// Definición por nombre, de las catorce o de las propias (sin distinguir mayúsculas);
// nullptr si no existe.
const DefTabla *DefinicionTabla(const QString &nombre);
// Nombre exacto de la tabla (vacío si no existe).
QString NombreTablaEsquema(const QString &nombre);

// Tabla principal y tablas adjuntas de cada conexión.
QStringList TablasConexionPrincipal();   // BdApuntes (principal) y las diez adjuntas
QStringList TablasConexionAgenda();      // BdAgenda (principal) y BdGruposAgenda
QStringList TablasConexionConfiguracion(); // BdInformes

// Tipo de una columna por su nombre en cualquier tabla (para resultados de consultas);
// admite el sufijo "_1", "_2"... de las columnas repetidas. false si no se conoce.
bool TipoCampoPorNombre(const QString &nombre, TipoCampo &tipo);

// Órdenes SQL que crean la tabla con sus índices (sin la versión).
QStringList SqlCrearTabla(const DefTabla &def, const QString &esquema = QString());
// Órdenes que crean los índices internos que falten.
QStringList SqlCrearAuxiliares(const DefTabla &def, const QString &esquema = QString());
QString SqlIndiceAuxiliar(const DefTabla &def, const DefIndice &indice, const QString &esquema = QString());
// Recuento de apuntes por contabilidad (Clase 0) y cuenta (Clase 1) en "AuxRecuentos"
// del fichero de apuntes, mantenido por disparadores; incluye el llenado inicial.
QStringList SqlCrearRecuentos(const QString &esquema = QString());
// Clave con que se cuentan los apuntes sin contabilidad o sin cuenta.
constexpr qint64 kClaveRecuentoNula = -9223372036854775807LL;

// Contador de IdRegistro de una tabla agrupada: tabla, llenado inicial con el mayor
// IdRegistro presente y disparador que lo sube con cada alta que lo supere.
QStringList SqlCrearContador(const DefTabla &def, const QString &esquema = QString());
// Siguiente IdRegistro de una tabla agrupada (orden con un parámetro: el nombre de la tabla).
QString SqlSiguienteId();

// Nombre entre comillas dobles para SQL.
QString Identificador(const QString &nombre);

} // namespace velquin
