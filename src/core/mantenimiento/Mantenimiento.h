#pragma once
// Mantenimiento de la carpeta de datos: renumeración de los identificadores de
// los catálogos en el orden de sus nombres (con todas sus referencias),
// compactación y reparación de cada fichero de tabla.
#include <functional>
#include <QString>
#include <QStringList>

namespace velquin {

class tConexion;
class tTabla;

// Progreso: (valor, máximo). Las ventanas lo usan para su barra y para atender
// los mensajes pendientes.
using ProgresoMantenimiento = std::function<void(int valor, int maximo)>;

struct tReferencia {
    QString tabla;  // p. ej. "BdApuntes"
    QString campo;  // p. ej. "pConta"
    bool propia = false; // tabla propia que se crea al primer uso: si aún no existe, no hay nada que reescribir
};

struct tCatalogo {
    QString tabla;          // "BdContas"
    QString indice;         // índice del orden por nombre, "IndContas"
    QString identificador;  // "IndConta"
    QString anterior;       // "IndContaAnt"
    QList<tReferencia> referencias;
    bool agenda = false;    // está en la conexión de la agenda
};

// Los cinco catálogos en el orden en que se reordenan.
const QList<tCatalogo> &CatalogosReordenables();

// Renumera el catálogo y reescribe una tabla que lo referencia (pasos S1, S2 y S3
// según las marcas), en una transacción propia. Informa del error y devuelve false si falla.
bool Renumerar_Tabla(tTabla &catalogo, const QString &identificador, const QString &anterior, bool paso1,
                     bool paso2, bool paso3, const QString &tablaReferencia, const QString &campoReferencia,
                     const ProgresoMantenimiento &progreso = {});

// Reordena un catálogo completo: renumeración y todas sus referencias en una sola
// transacción (o todo o nada). Informa del error y devuelve false si falla.
bool ReordenarCatalogo(tConexion &conexion, const tCatalogo &catalogo, const ProgresoMantenimiento &progreso = {});

// true cuando los identificadores del catálogo no son consecutivos en el orden de sus nombres.
bool CatalogoDesordenado(tConexion &conexion, const tCatalogo &catalogo);

// Resultado de la reparación de un fichero.
struct tFicheroReparado {
    QString tabla;
    QString copiaDanada;   // ruta donde queda el fichero dañado
    qint64 recuperados = 0;
    qint64 perdidos = 0;
};

// Compacta (VACUUM) cada fichero de tabla que coincide con la máscara. Un fallo se
// informa ("Error al compactar el fichero ...") y detiene el recorrido.
bool Compactar_Tablas(const QString &carpeta, const QString &mascara, const ProgresoMantenimiento &progreso = {});
// Comprueba cada fichero y rehace los dañados con lo que se pueda leer, dejando
// el dañado al lado. Las tablas propias que el dañado guarda junto a la suya (el
// registro de importaciones, las reglas) pasan también al rehecho. Un fichero que no se puede rehacer se informa y detiene el recorrido.
bool Reparar_Tablas(const QString &carpeta, const QString &mascara, const ProgresoMantenimiento &progreso = {},
                    QList<tFicheroReparado> *reparados = nullptr);

// Comprobación de un fichero de tabla: vacío si está bien; si no, la descripción del daño.
QString ComprobarFicheroTabla(const QString &ruta);

// Reordena, en los catálogos desordenados de los módulos de datos abiertos,
// identificadores y referencias. false si alguno falla (ya informado).
bool ReordenarCatalogosDesordenados(const std::function<void(int, int)> &progreso = {});
// true cuando alguno de los cinco catálogos tiene sus identificadores desordenados.
bool HayCatalogosDesordenados();

} // namespace velquin
