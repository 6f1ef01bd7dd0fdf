#pragma once
// Presupuestos por contabilidad y año: importes previstos por grupo y mes (siempre
// positivos; el bloque de ingresos o de gastos da el sentido), lo real de cada grupo
// y mes en una consulta agrupada sobre los apuntes, lo disponible según el modo
// (clásico o sobres, con sus reglas de arrastre) y las propuestas para rellenarlo
// (mes anterior, media de los últimos meses, operaciones periódicas).
//
// Tablas propias dentro de BdGrupos.dat (se crean al primer uso): los importes
// ("AuxPresupuestos"), las reglas de cada grupo ("AuxPresupuestoGrupos") y el modo
// de cada contabilidad ("AuxPresupuestoContas"). Contabilidades y grupos se guardan
// por su IdRegistro, que la reordenación de los catálogos no cambia.
//
// Los traspasos entre cuentas propias no cuentan nunca; un ingreso en un grupo de
// gastos (una devolución) resta del gasto, y un gasto en uno de ingresos, del ingreso.
#include <array>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include "core/bd/EscrituraFilas.h"
#include "core/comun/Dinero.h"

namespace velquin {

class TFormDatos;
class tConexion;

enum class tModoPresupuesto { Clasico = 0, Sobres = 1 };
// Qué pasa con lo gastado de más en un sobre: pasa al mes siguiente en negativo o
// sale de "Por asignar" (el sobre empieza el mes siguiente sin deuda).
enum class tExcesoSobre { Negativo = 0, PorAsignar = 1 };

struct tReglaGrupo {
    bool ingreso = false;  // bloque de ingresos
    bool arrastre = false; // lo no gastado pasa al mes siguiente (sobres)
    tExcesoSobre exceso = tExcesoSobre::Negativo;
    bool guardada = false; // la regla está grabada (si no, el bloque sale de lo real)
};

struct tMesPresupuesto {
    Dinero plan;       // presupuestado
    Dinero real;       // neto en el sentido del bloque
    Dinero arrastre;   // lo que entra del mes anterior (sobres)
    Dinero disponible; // gastos: arrastre + plan - real; ingresos: real - plan
};

struct tFilaPresupuesto {
    qint64 grupo = 0; // IndGrupo; 0 en las filas "Sin presupuestar"
    qint64 clase = 0; // IndClase
    QString nombreClase, nombreGrupo;
    tReglaGrupo regla;
    std::array<tMesPresupuesto, 12> meses{};
    QList<qint64> grupos; // grupos que suma la fila (uno, o los de "Sin presupuestar")

    Dinero PlanAnio() const;
    Dinero RealAnio() const;
    // Año: en sobres, lo disponible al cierre de diciembre; si no, la suma del año.
    Dinero DisponibleAnio(tModoPresupuesto modo) const;
    // Un mes (1-12) o, con 0, el año (sin arrastre).
    tMesPresupuesto Valor(int mes, tModoPresupuesto modo) const;
};

struct tPresupuesto {
    qint64 conta = 0; // IndConta
    int anio = 0;
    tModoPresupuesto modo = tModoPresupuesto::Clasico;
    QList<tFilaPresupuesto> ingresos, gastos; // en orden de clase y grupo
    tFilaPresupuesto sinIngresos, sinGastos;  // "Sin presupuestar"
    // Sobres: ingresos reales acumulados menos lo asignado a los sobres y los
    // excesos que salen de aquí, mes a mes.
    std::array<Dinero, 12> porAsignar{};

    // Totales de un bloque (con su fila "Sin presupuestar") en un mes (1-12) o el año (0).
    tMesPresupuesto Total(bool ingreso, int mes) const;
};

extern const QString kSinPresupuestar; // "Sin presupuestar"

// Porcentaje gastado (o cobrado) de lo presupuestado, redondeado; -1 sin presupuesto.
int PorcentajePresupuesto(Dinero plan, Dinero real);
// Color de un porcentaje: 0 normal (< 80 %), 1 aviso (80-100 %), 2 superado (> 100 %).
int NivelPorcentaje(int porcentaje);
// Ritmo del mes: lo real llevado al final del mes al paso de los días ya pasados
// (el mes en curso); un mes ya cerrado da lo real y uno futuro, cero.
Dinero RitmoMes(Dinero real, int anio, int mes, const QDate &hoy);
// Reparte un importe anual en doce meses redondeados al céntimo que suman lo mismo.
std::array<Dinero, 12> RepartirAnual(Dinero anual);

// Crea las tablas propias si faltan (en BdGrupos.dat).
void PrepararTablasPresupuesto(tConexion &principal);

// Presupuesto del año con lo real: una consulta agrupada sobre los apuntes (en sobres,
// desde el primer año presupuestado, para que el arrastre llegue de atrás).
tPresupuesto CalcularPresupuesto(TFormDatos &datos, qint64 conta, int anio);

// Propuesta de importes por grupo (IndGrupo) para un año.
struct tPropuestaGrupo {
    bool ingreso = false;
    std::array<Dinero, 12> meses{};
};
using tPropuestaPresupuesto = QHash<qint64, tPropuestaGrupo>;

// Lo que anotarán las operaciones periódicas de la contabilidad en cada mes del año
// (las fechas de su calendario, anotadas o no), neto por grupo.
tPropuestaPresupuesto PropuestaPeriodicos(TFormDatos &datos, qint64 conta, int anio);
// Media mensual de lo real de cada grupo en los `meses` meses enteros anteriores a
// `antesDe` (su mes no cuenta), igual en los doce meses; una media negativa da cero.
tPropuestaPresupuesto PropuestaMedias(TFormDatos &datos, qint64 conta, int anio, int meses, const QDate &antesDe);

// Servicio de los importes del presupuesto (tabla AuxPresupuestos): comprueba que el
// importe no es negativo y que el mes y el año valen. Dentro de la transacción de
// quien llama.
class tServicioPresupuestos : public tServicioTabla {
public:
    explicit tServicioPresupuestos(TFormDatos &datos);
    qint64 Anadir(const tValoresFila &valores) override;
    void Cambiar(qint64 id, const tValoresFila &valores) override;

    // Fija el importe de un grupo en un mes (0: sin fila). Crea la regla del grupo con
    // su bloque si aún no la tiene.
    void FijarImporte(qint64 conta, qint64 grupo, int anio, int mes, Dinero importe, bool ingreso);
    void FijarImportes(qint64 conta, qint64 grupo, int anio, const std::array<Dinero, 12> &meses, bool ingreso);
    // El mes copia los importes del anterior (enero, los de diciembre del año anterior).
    void CopiarMesAnterior(qint64 conta, int anio, int mes);
    // Aplica una propuesta: los meses de `desde` a `hasta` de cada grupo de la propuesta.
    void AplicarPropuesta(qint64 conta, int anio, const tPropuestaPresupuesto &p, int desde = 1, int hasta = 12);

    void FijarModo(qint64 conta, tModoPresupuesto modo);
    void FijarRegla(qint64 conta, qint64 grupo, const tReglaGrupo &regla);

private:
    void Comprobar(const tValoresFila &valores, bool alta) const;
    TFormDatos &m_datos;
};

tModoPresupuesto ModoPresupuesto(TFormDatos &datos, qint64 conta);
// Reglas grabadas de la contabilidad por IndGrupo.
QHash<qint64, tReglaGrupo> ReglasPresupuesto(TFormDatos &datos, qint64 conta);
// Importes grabados de un año por IndGrupo.
QHash<qint64, std::array<Dinero, 12>> ImportesPresupuesto(TFormDatos &datos, qint64 conta, int anio);

// Grupos que se pueden presupuestar (todos menos el de traspasos), en orden de clase
// y grupo, con el bloque que les toca: el de su regla, el de lo real del año o, sin
// nada, gastos.
struct tGrupoPresupuesto {
    qint64 grupo = 0, clase = 0;
    QString nombreClase, nombreGrupo;
    bool ingreso = false;
};
QList<tGrupoPresupuesto> GruposPresupuesto(TFormDatos &datos, const tPresupuesto &p);

// Apuntes que suma una celda: los de los grupos entre dos fechas, sin traspasos.
struct tApuntePresupuesto {
    qint64 id = 0;
    QDate fecha;
    QString cuenta, grupo, concepto;
    Dinero importe; // con signo: ingresos en positivo
};
QList<tApuntePresupuesto> ApuntesPresupuesto(TFormDatos &datos, qint64 conta, const QList<qint64> &grupos,
                                             const QDate &desde, const QDate &hasta);

// Condición SQL (sobre BdApuntes) de los apuntes que cuentan en un presupuesto: ni los
// del grupo de traspasos ni los que forman pareja de traspaso.
QString CondicionSinTraspasos(TFormDatos &datos);

} // namespace velquin
