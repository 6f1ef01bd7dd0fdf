#pragma once
// Conexión con los ficheros de datos: un fichero SQLite por tabla. El primero
// de la lista se abre como principal y los demás se adjuntan, de modo que una
// transacción abarca todos ellos (diario de reversión, escritura forzada).
#include <memory>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

namespace velquin {

class tConexion;
class tConjuntoDatos;
struct tCambio;

// Lo que acompaña a cada transacción de una conexión (el historial de cambios): al
// iniciarla, justo antes de confirmarla (dentro de ella; un fallo la deshace) y al
// terminar (confirmada o deshecha).
class tGanchoTransaccion {
public:
    virtual ~tGanchoTransaccion() = default;
    virtual void Iniciada(tConexion &conexion) = 0;
    virtual void AntesDeConfirmar(tConexion &conexion) = 0;
    virtual void Terminada(tConexion &conexion) = 0;
};

// Orden SQL preparada; vuelve a la caché de la conexión al destruirse.
class tSentencia {
public:
    tSentencia(tConexion &conexion, const QString &sql, const QString &fichero = QString());
    ~tSentencia();
    tSentencia(const tSentencia &) = delete;
    tSentencia &operator=(const tSentencia &) = delete;

    // Parámetros numerados desde 1, o por nombre (":nombre").
    void Enlazar(int indice, const QVariant &valor);
    void Enlazar(const QString &nombre, const QVariant &valor);
    void EnlazarEntero(int indice, qint64 valor);
    void EnlazarTexto(int indice, const QString &valor);
    void EnlazarNulo(int indice);
    void Enlazar(const QVariantList &valores); // 1, 2, 3...
    int NumeroParametros() const;
    QString NombreParametro(int indice) const;

    // Da un paso: true si hay fila, false al terminar. Lanza el error traducido.
    bool Paso();
    // Ejecuta hasta el final (órdenes sin resultado).
    void Ejecutar();
    void Reiniciar();

    int Columnas() const;
    QString NombreColumna(int columna) const;
    QString TipoDeclarado(int columna) const;
    bool EsNulo(int columna) const;
    int TipoAlmacenado(int columna) const; // SQLITE_INTEGER, SQLITE_TEXT...
    qint64 Entero(int columna) const;
    double Real(int columna) const;
    QString Texto(int columna) const;
    QVariant Valor(int columna) const; // según lo guardado
    bool SoloLectura() const;

    sqlite3_stmt *Manejador() const { return m_stmt; }

private:
    tConexion &m_conexion;
    QString m_sql;
    QString m_fichero;
    sqlite3_stmt *m_stmt = nullptr;
    bool m_escribe = false;
};

class tConexion : public QObject {
    Q_OBJECT
public:
    explicit tConexion(const QString &nombre, QObject *parent = nullptr);
    ~tConexion() override;

    QString Nombre() const { return objectName(); }

    // Carpeta de datos y tablas (la primera es la principal). Cierra si estaba abierta.
    void FijarCarpeta(const QString &carpeta);
    QString Carpeta() const { return m_carpeta; }
    void FijarTablas(const QStringList &tablas);
    const QStringList &Tablas() const { return m_tablas; }
    bool ContieneTabla(const QString &tabla) const;
    QString RutaTabla(const QString &tabla) const; // carpeta/Tabla.dat

    // Abre los ficheros: comprueba que existen, que se pueden leer y que contienen
    // su tabla antes de escribir nada. Lanza un error que nombra el fichero.
    void Abrir();
    void Cerrar();
    // Sin comprobación, un fichero sin su tabla también se abre (creación, cambios de estructura).
    void FijarComprobacionTablas(bool comprobar) { m_comprobarTablas = comprobar; }
    // Espera ante un fichero bloqueado por otro programa antes de dar el error 11013.
    void FijarEsperaBloqueo(int milisegundos);
    bool Abierta() const { return m_db != nullptr; }
    sqlite3 *Manejador();

    // Uso compartido: la conexión se abre al primer uso y se cierra al soltar el
    // último (tablas, consultas, transacciones).
    void Usar();
    void Soltar();

    // Órdenes sueltas con parámetros enlazados.
    void Ejecutar(const QString &sql, const QVariantList &parametros = {});
    QVariant ValorUnico(const QString &sql, const QVariantList &parametros = {});

    // Transacciones: BEGIN IMMEDIATE ... COMMIT; ROLLBACK ante cualquier fallo.
    void IniciarTransaccion();
    void Confirmar();
    void Deshacer();
    bool EnTransaccion() const;
    // Gancho de las transacciones (uno por conexión; nullptr: ninguno).
    void FijarGancho(std::unique_ptr<tGanchoTransaccion> gancho) { m_gancho = std::move(gancho); }
    tGanchoTransaccion *Gancho() const { return m_gancho.get(); }

    // Versión de estructura de una tabla (PRAGMA user_version de su fichero).
    int VersionEstructura(const QString &tabla);
    void FijarVersionEstructura(const QString &tabla, int version);

    // Cambia con cada escritura y con cada reversión: invalida las cachés de filas.
    quint64 Generacion() const { return m_generacion; }
    void AnotarEscritura() { ++m_generacion; }

    // Valor de un campo de búsqueda: primer `resultado` de `tabla` con `clave` = valor.
    QVariant ValorBusqueda(const QString &tabla, const QString &clave, const QString &resultado,
                           const QVariant &valorClave);

    // Aviso a los conjuntos abiertos de un cambio hecho en una tabla: si afecta a
    // campos de su orden o filtro (o `estructural`), vuelven a leer su lista.
    void NotificarCambio(const QString &tabla, const QStringList &campos, bool estructural,
                         const tConjuntoDatos *origen = nullptr);
    // Aviso detallado (alta, baja o cambio de un registro concreto).
    void NotificarCambio(const tCambio &cambio, const tConjuntoDatos *origen = nullptr);

    // true cuando el fichero de apuntes (principal) lleva los recuentos por contabilidad y cuenta.
    bool TieneRecuentos() const { return m_db && m_tieneRecuentos; }

    // Fichero dañado de la conexión (vacío si todos se leen bien).
    QString LocalizarFicheroDanado();

    // Registro de conjuntos de datos (los hace el propio conjunto).
    void Registrar(tConjuntoDatos *c);
    void Quitar(tConjuntoDatos *c);
    const QList<tConjuntoDatos *> &Conjuntos() const { return m_conjuntos; }

    // Caché de sentencias preparadas.
    sqlite3_stmt *TomarSentencia(const QString &sql, const QString &fichero);
    void DevolverSentencia(const QString &sql, sqlite3_stmt *stmt);

    // Traduce el último error de la conexión y lo lanza.
    [[noreturn]] void LanzarUltimoError(int codigo, const QString &fichero, int operacion);

private:
    void AbrirFicheros();
    void PrepararAuxiliares(int indiceTabla);
    void FinalizarSentencias();

    QString m_carpeta;
    QStringList m_tablas;
    sqlite3 *m_db = nullptr;
    int m_usos = 0;
    bool m_comprobarTablas = true;
    bool m_tieneRecuentos = false;
    int m_esperaBloqueo = 2000;
    quint64 m_generacion = 1;
    QMultiHash<QString, sqlite3_stmt *> m_sentencias;
    QList<tConjuntoDatos *> m_conjuntos;
    QHash<QString, QHash<QString, QVariant>> m_busquedas;
    quint64 m_generacionBusquedas = 0;
    std::unique_ptr<tGanchoTransaccion> m_gancho;
};

// Uso de una conexión durante un ámbito (la abre si hace falta y la suelta al salir).
class tUsoConexion {
public:
    explicit tUsoConexion(tConexion &conexion) : m_conexion(conexion) { m_conexion.Usar(); }
    ~tUsoConexion() { m_conexion.Soltar(); }
    tUsoConexion(const tUsoConexion &) = delete;
    tUsoConexion &operator=(const tUsoConexion &) = delete;

private:
    tConexion &m_conexion;
};

// Transacción de una conexión: Iniciar, Confirmar o Deshacer; se deshace sola
// al destruirse si no se confirmó.
class tTransaccion {
public:
    explicit tTransaccion(tConexion &conexion, bool iniciar = true);
    ~tTransaccion();
    tTransaccion(const tTransaccion &) = delete;
    tTransaccion &operator=(const tTransaccion &) = delete;

    void Iniciar();
    void Confirmar();
    void Deshacer();
    bool Activa() const { return m_activa; }

private:
    tConexion &m_conexion;
    bool m_activa = false;
    bool m_usando = false;
};

// Comparación de textos en orden español (sin distinguir acentos ni mayúsculas
// en primer término; ñ tras n). Igual solo si son idénticos.
int CompararTextoEsp(const QString &a, const QString &b);

// Colación "ESP" y funciones del programa en una conexión SQLite abierta a mano
// (mantenimiento de ficheros): sin ellas no se pueden leer los índices.
void RegistrarFuncionesPrograma(sqlite3 *db);

} // namespace velquin
