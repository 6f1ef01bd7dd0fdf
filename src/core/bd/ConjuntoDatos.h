#pragma once
// Base de las tablas y consultas: campos (guardados, de búsqueda y calculados),
// cursor con principio y fin, valores con tipo y avisos para las rejillas.
#include <functional>
#include <QDate>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include "core/comun/Dinero.h"
#include "core/bd/Esquema.h"

namespace velquin {

class tConexion;
class tConjuntoDatos;

// Cambio hecho en una tabla, tal como se avisa a los conjuntos abiertos.
struct tCambio {
    enum Tipo { Valores, Alta, Baja, Todo };
    QString tabla;
    Tipo tipo = Todo;
    qint64 id = 0;        // registro afectado (0: varios o desconocido)
    QStringList campos;   // Valores: campos cambiados
};

using tFila = QVector<QVariant>;

// Vista de una fila: da los valores de todos los campos, también los de búsqueda
// y los calculados. Es lo que reciben los manejadores de campos calculados.
class tRegistro {
public:
    tRegistro(const tConjuntoDatos *conjunto, const tFila *fila) : m_conjunto(conjunto), m_fila(fila) {}
    QVariant Valor(const QString &campo) const;
    bool EsNulo(const QString &campo) const;
    qint64 Entero(const QString &campo) const;
    QString Texto(const QString &campo) const;
    QDate Fecha(const QString &campo) const;
    bool Logico(const QString &campo) const;
    Dinero Importe(const QString &campo) const;
    bool Valido() const { return m_fila != nullptr; }
    bool TieneCampo(const QString &campo) const;

private:
    const tConjuntoDatos *m_conjunto;
    const tFila *m_fila;
};

enum class ClaseCampo { Datos, Busqueda, Calculado };

struct tCampo {
    QString nombre;
    TipoCampo tipo = TipoCampo::Texto;
    ClaseCampo clase = ClaseCampo::Datos;
    QString etiqueta;
    int columna = -1;      // Datos: posición en la fila
    int longitud = 0;
    bool requerido = false;
    // Búsqueda: `resultado` de `tablaBusqueda` cuyo `claveBusqueda` = `campoClave` de esta fila.
    QString campoClave;
    QString tablaBusqueda;
    QString claveBusqueda;
    QString resultado;
    // Calculado.
    std::function<QVariant(const tRegistro &)> calcular;

    QString Etiqueta() const { return etiqueta.isEmpty() ? nombre : etiqueta; }
};

// Conversión de un valor guardado en SQLite al valor del campo (QDate, Dinero, bool...).
QVariant ValorDeCampo(TipoCampo tipo, const QVariant &guardado);
// Conversión de un valor dado por el programa al valor del campo. Un importe
// admite Dinero, un real o un texto ("12,50"); un entero suelto, un texto que no
// es un número o un valor fuera de intervalo se niegan (lanzan), nunca quedan en nulo.
QVariant NormalizarValor(TipoCampo tipo, const QVariant &valor);
// Real convertido a Dinero con comprobación de intervalo (lanza si no cabe).
Dinero DineroComprobado(double valor, const QString &texto);

class tConjuntoDatos : public QObject {
    Q_OBJECT
public:
    enum Estado { Inactivo, Navegacion, Edicion, Insercion };

    tConjuntoDatos(tConexion &conexion, const QString &nombreObjeto, QObject *parent = nullptr);
    ~tConjuntoDatos() override;

    tConexion &Conexion() const { return m_conexion; }
    QString Nombre() const { return objectName(); }

    // --- Campos ---
    const QList<tCampo> &Campos() const { return m_campos; }
    const tCampo *Campo(const QString &nombre) const;  // nullptr si no existe
    const tCampo &CampoExistente(const QString &nombre) const; // lanza si no existe
    int IndiceCampo(const QString &nombre) const;
    QStringList NombresCampos() const;
    void FijarEtiqueta(const QString &campo, const QString &etiqueta);
    // Campo de búsqueda: texto de `resultado` en `tabla` donde `claveTabla` = `campoClave`.
    void AnadirBusqueda(const QString &nombre, const QString &campoClave, const QString &tabla,
                        const QString &claveTabla, const QString &resultado, const QString &etiqueta = QString(),
                        TipoCampo tipo = TipoCampo::Texto);
    // Campo calculado en cada lectura de fila.
    void AnadirCalculado(const QString &nombre, TipoCampo tipo, std::function<QVariant(const tRegistro &)> calcular,
                         const QString &etiqueta = QString());

    // --- Estado y apertura ---
    bool Activa() const { return m_estado != Inactivo; }
    Estado EstadoActual() const { return m_estado; }
    virtual void Abrir() = 0;
    virtual void Cerrar() = 0;
    virtual void Refresh() = 0;

    // --- Navegación ---
    virtual int RecordCount() const = 0;
    bool EstaVacia() const { return RecordCount() == 0; }
    int RecNo() const; // posición 0..n-1; -1 sin registros
    void First();
    void Last();
    void Next();
    void Prior();
    bool Eof() const;
    bool Bof() const;
    bool IrAFila(int fila);

    // --- Valores del registro actual (del búfer mientras se edita) ---
    QVariant Valor(const QString &campo) const;
    bool EsNulo(const QString &campo) const;
    qint64 Entero(const QString &campo) const;
    QString Texto(const QString &campo) const;
    QDate Fecha(const QString &campo) const;
    bool Logico(const QString &campo) const;
    Dinero Importe(const QString &campo) const;
    // Texto de presentación del campo (el que muestran rejillas e informes).
    QString TextoCampo(const QString &campo) const;
    tRegistro RegistroActual() const;

    // --- Valores de cualquier fila sin mover el cursor (rejillas) ---
    QVariant ValorEnFila(int fila, int indiceCampo) const;
    QVariant ValorEnFila(int fila, const QString &campo) const;
    QString TextoEnFila(int fila, int indiceCampo) const;

    // Avisos de la conexión (no los usa el programa directamente).
    virtual void CerrarPorConexion() = 0;
    virtual void DatosRevertidos() = 0;
    virtual void CambioEnTabla(const tCambio &cambio) = 0;

Q_SIGNALS:
    void ListaCambiada();            // abierta, cerrada, filtro, orden, refresco: todo cambia
    void ValoresCambiados();         // mismos registros, valores distintos
    void FilaActualizada(int fila);  // una fila cambió de valores
    void CursorMovido();
    void EstadoCambiado();
    void CampoModificado(const QString &campo); // en el búfer de edición

protected:
    friend class tRegistro;
    // Fila guardada en la posición dada (nullptr si no la hay).
    virtual const tFila *FilaEn(int fila) const = 0;
    // Fila que se ve como actual (el búfer mientras se edita).
    virtual const tFila *FilaActual() const;
    virtual void AntesDeMover() {}
    void FijarEstado(Estado e);
    void DefinirCampos(const QList<tCampo> &campos);
    void MoverA(int fila, bool bof, bool eof);
    void ReiniciarCursor();
    QVariant ValorCampo(const tCampo &c, const tFila *fila) const;

    tConexion &m_conexion;
    QList<tCampo> m_campos;   // guardados y después los añadidos
    QList<tCampo> m_anadidos; // de búsqueda y calculados
    QHash<QString, int> m_indicePorNombre;
    QHash<QString, QString> m_etiquetas; // fijadas por el programa (también antes de abrir una consulta)
    Estado m_estado = Inactivo;
    mutable int m_pos = -1;
    mutable bool m_bof = true;
    mutable bool m_eof = true;
};

} // namespace velquin
