#pragma once
// Servicio de catálogos: el único camino por el que se añade, cambia o borra una
// contabilidad, una cuenta, una clase o un grupo. Como el de apuntes, trabaja
// dentro de la transacción de quien llama (sin ella se niega) y lanza una
// excepción si algo falla: quien llama deshace e informa.
//
//   - Alta: el identificador del catálogo (IndConta, IndCuenta...) es el mayor + 1.
//   - Cuentas: el saldo y las estadísticas de la cuenta se calculan al darla de alta
//     y al cambiar su saldo inicial.
//   - Grupos: nunca de la clase reservada; si cambian de clase, sus apuntes y sus
//     periódicos cambian con ellos.
//   - Bajas en cascada: con la contabilidad, la cuenta, la clase o el grupo se van
//     sus apuntes (y con la clase, sus grupos); los saldos quedan al día. La última
//     contabilidad no se borra.
#include <QString>

#include "core/bd/EscrituraFilas.h"

namespace velquin {

class TFormDatos;
class tConexion;

// Clase reservada de los grupos especiales (el de los traspasos, entre ellos).
inline const QString kClaseGruposEspeciales = QStringLiteral("Grupos Especiales");

enum class tTipoCatalogo { Contabilidades, Cuentas, Clases, Grupos };

// Lo que depende de una fila de catálogo (para avisar antes de borrarla).
struct tDependientes {
    qint64 apuntes = 0;
    qint64 grupos = 0; // solo de una clase
    qint64 conciliados = 0; // de los apuntes, los conciliados con el banco
};

class tServicioCatalogos : public tServicioTabla {
public:
    tServicioCatalogos(TFormDatos &datos, tTipoCatalogo catalogo);

    // Alta con los valores dados (el identificador del catálogo lo pone el servicio).
    qint64 Anadir(const tValoresFila &valores) override;
    // Cambio de los campos dados de la fila `idRegistro`.
    void Cambiar(qint64 idRegistro, const tValoresFila &valores) override;
    // Baja de la fila `idRegistro` con su cascada.
    void Eliminar(qint64 idRegistro) override;

    tDependientes Dependientes(qint64 idRegistro) const;

    // Nombre de la tabla del catálogo ("BdContas"...).
    static QString Tabla(tTipoCatalogo catalogo);

private:
    // El identificador del catálogo (IndConta...) de la fila; lanza si no existe.
    qint64 Identificador(qint64 idRegistro) const;
    void ComprobarNombre(const tValoresFila &valores, qint64 idRegistro) const;
    void ComprobarClaseDeGrupo(const tValoresFila &valores, bool alta) const;

    TFormDatos &m_datos;
    tTipoCatalogo m_catalogo;
};

} // namespace velquin
