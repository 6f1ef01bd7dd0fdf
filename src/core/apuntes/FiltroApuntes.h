#pragma once
// Filtro de los apuntes a partir de las elecciones de sus controles: tipo de
// operación, contabilidad, cuenta, clase, grupo, fechas y traspasos ocultos.
// Lo usan el diario, los listados y los gráficos, de modo que todos filtran
// igual. El texto sale en la sintaxis de filtros de las tablas, por ejemplo
//   (pconta = 1) and (pcuenta = 3) and (pgrupo <> 7)
#include <QDate>
#include <QList>
#include <QString>

namespace velquin {

class TFormDatos;

struct tFiltroApuntes {
    // -1: sin filtro por ese campo.
    qint64 tipoOperacion = -1;
    qint64 conta = -1;
    qint64 cuenta = -1;
    qint64 clase = -1;
    qint64 grupo = -1;
    // Fechas inclusivas; una fecha nula no limita.
    QDate fechaInicio;
    QDate fechaFin;
    bool ocultarTraspasos = false;
    // Frente al banco: pendientes (en ningún extracto), punteados (en el extracto
    // abierto de su cuenta), conciliados, o sin conciliar (pendientes y punteados).
    enum class Estado { Todos, Pendientes, Punteados, Conciliados, SinConciliar };
    Estado estado = Estado::Todos;

    // true cuando algún filtro está puesto (también los traspasos ocultos).
    bool Activo() const;
};

// Texto del filtro en este orden: tipo, contabilidad, cuenta, clase, grupo (o
// traspasos ocultos) y fechas; vacío si no hay nada. `grupoTraspasos` es el
// IndGrupo del grupo "Traspasos" (0 si no existe). Lanza si el texto que resulta
// no lo admite la tabla de apuntes. `punteados`: IdRegistro de los apuntes punteados
// en los extractos abiertos (solo cuentan con el estado pendientes o punteados).
QString TextoFiltroApuntes(const tFiltroApuntes &filtro, qint64 grupoTraspasos,
                           const QList<qint64> &punteados = {});
// El mismo, buscando el grupo de traspasos y los punteados en el módulo de datos.
QString TextoFiltroApuntes(const tFiltroApuntes &filtro, TFormDatos &datos);

} // namespace velquin
