#pragma once
// Altas, cambios y bajas de filas sueltas de cualquier tabla, con el aviso a las
// tablas abiertas sobre ella. Es lo que usan el objeto tabla al grabar su búfer y
// los servicios del núcleo que graban catálogos, agenda, periódicos y reglas.
// No abren transacción: trabajan dentro de la de quien llama.
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace velquin {

class tConexion;
class tConjuntoDatos;

// Valores de una fila por nombre de campo, en el orden en que se dan.
using tValoresFila = QList<QPair<QString, QVariant>>;

// Lo que graba las filas de una tabla a partir de sus valores (lo que escribe una
// ventana de edición): alta, cambio y baja con las reglas de esa tabla, dentro de la
// transacción de quien llama; un fallo sale como excepción.
class tServicioFilas {
public:
    virtual ~tServicioFilas() = default;
    // Devuelve el IdRegistro de la fila nueva.
    virtual qint64 Anadir(const tValoresFila &valores) = 0;
    virtual void Cambiar(qint64 id, const tValoresFila &valores) = 0;
    virtual void Eliminar(qint64 id) = 0;
};

// Servicio de una tabla sin más reglas que las de sus campos (los contactos de la
// agenda, por ejemplo); las tablas con reglas lo derivan y añaden las suyas.
class tServicioTabla : public tServicioFilas {
public:
    tServicioTabla(tConexion &conexion, const QString &tabla) : m_db(conexion), m_tabla(tabla) {}
    qint64 Anadir(const tValoresFila &valores) override;
    void Cambiar(qint64 id, const tValoresFila &valores) override;
    void Eliminar(qint64 id) override;

protected:
    // Sin transacción de quien llama no se graba nada.
    void ExigirTransaccion() const;

    tConexion &m_db;
    QString m_tabla;
};

// Valor de `campo` en `valores` (el último si se repite); `porDefecto` si no está.
QVariant ValorDe(const tValoresFila &valores, const QString &campo, const QVariant &porDefecto = QVariant());
// Pone (o cambia) el valor de `campo`.
void FijarValorDe(tValoresFila &valores, const QString &campo, const QVariant &valor);

// Alta de una fila con los campos dados (los demás quedan vacíos; un autoincremental
// vacío lo pone la tabla y, en una tabla agrupada, IdRegistro sale de su contador).
// Devuelve el IdRegistro de la fila nueva. `origen`: la tabla que graba, que no se
// avisa a sí misma.
qint64 InsertarFila(tConexion &conexion, const QString &tabla, const tValoresFila &valores,
                    const tConjuntoDatos *origen = nullptr);
// Cambio de los campos dados de la fila `id`; lanza si la fila ya no existe.
void CambiarFila(tConexion &conexion, const QString &tabla, qint64 id, const tValoresFila &valores,
                 const tConjuntoDatos *origen = nullptr);
// Baja de la fila `id`; lanza si ya no existe.
void BorrarFila(tConexion &conexion, const QString &tabla, qint64 id, const tConjuntoDatos *origen = nullptr);

} // namespace velquin
