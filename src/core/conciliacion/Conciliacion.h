#pragma once
// Conciliación de una cuenta con el extracto del banco.
//
// Cada extracto queda guardado (AuxConciliaciones, junto a los apuntes): cuenta por
// su IdRegistro, número, fechas, saldo inicial y final, abierto o cerrado. Los
// apuntes que cubre van en AuxConciliados (por su IdRegistro). El estado de un
// apunte sale de ahí:
//   pendiente  — no está en ningún extracto;
//   punteado   — está en el extracto abierto de su cuenta (a lo sumo hay uno);
//   conciliado — está en un extracto cerrado; su fConciliado vale true.
// Un apunte conciliado no cambia de importe, fecha ni cuenta ni se borra (lo impide
// el servicio de apuntes); para cambiarlo hay que reabrir su extracto, y solo se
// reabre el último de la cuenta.
//
// La aritmética es la del banco: saldo inicial (el final del último extracto cerrado,
// o el inicial de la cuenta en el primero) + punteado = saldo calculado; se cierra
// solo si el saldo final del extracto es exactamente el calculado.
//
// Todo se graba por los servicios (filas sueltas de EscrituraFilas y el servicio de
// apuntes), dentro de la transacción de quien llama.
#include <memory>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include "core/comun/Dinero.h"
#include "core/importar/Extracto.h"

namespace velquin {

class TFormDatos;
class tConexion;

enum class tEstadoConciliacion { Pendiente, Punteado, Conciliado };

struct tConciliacion {
    qint64 id = 0;
    qint64 idCuenta = 0; // IdRegistro de BdCuentas
    qint64 cuenta = 0;   // IndCuenta (0 si la cuenta ya no existe)
    QString nombreCuenta;
    QString extracto;
    QDate desde, hasta;
    Dinero saldoInicial, saldoFinal;
    bool cerrada = false;
    bool anterior = false; // la primera, creada para los apuntes ya conciliados de una carpeta vieja
    QDateTime cierre;
    QString fichero; // fichero del banco del que salió (vacío si se tecleó)
};

// Un apunte de la cuenta tal como lo ve la conciliación.
struct tApunteConciliacion {
    qint64 id = 0;
    QDate fecha;
    QString concepto;
    Dinero importe; // con su signo: ingreso suma, gasto resta
    bool punteado = false;
    bool ajuste = false;
};

// Cifras del extracto abierto (o de uno cerrado).
struct tCifrasConciliacion {
    Dinero saldoInicial;
    Dinero punteado;   // suma con signo de lo punteado
    Dinero calculado;  // saldoInicial + punteado
    Dinero diferencia; // saldoFinal del extracto - calculado
    qint64 apuntes = 0;
};

// Importe en la moneda del programa, con todos sus decimales si los tiene (una
// diferencia de 0,0001 no se muestra como 0,00).
QString TextoImporteExacto(Dinero d);
// Texto del estado ("Pendiente", "Punteado", "Conciliado").
QString TextoEstado(tEstadoConciliacion e);
// Letra del estado para la columna estrecha del diario ("", "P", "C").
QString LetraEstado(tEstadoConciliacion e);

// Crea las tablas de la conciliación si faltan. En una carpeta que no las tenía, los
// apuntes ya marcados como conciliados forman en cada cuenta un primer extracto
// cerrado, "anterior". En su propia transacción. Devuelve cuántos extractos creó.
int PrepararConciliaciones(TFormDatos &datos);
// Lo mismo para los apuntes conciliados sin extracto (el generador de datos de
// demostración): dentro de la transacción de quien llama.
int CrearConciliacionesAnteriores(TFormDatos &datos);
bool HayTablasConciliacion(tConexion &db);

// true si el apunte está en un extracto cerrado. Es la pregunta que hacen el
// servicio de apuntes, la papelera y la vuelta atrás de las importaciones.
bool EstaConciliado(TFormDatos &datos, qint64 idApunte);
tEstadoConciliacion EstadoApunte(TFormDatos &datos, qint64 idApunte);
// Mensaje del rechazo: "El apunte está conciliado en el extracto 2026-03 de Cuenta
// nómina; reabra esa conciliación para cambiarlo." (`accion`: "cambiarlo", "borrarlo").
QString MensajeConciliado(TFormDatos &datos, qint64 idApunte, const QString &accion);
// Cuántos de los apuntes dados (o con un campo de catálogo igual a un valor) están conciliados.
qint64 ConciliadosPorCatalogo(TFormDatos &datos, const QString &campo, qint64 valor);
qint64 ConciliadosEntre(TFormDatos &datos, const QList<qint64> &ids);
// IdRegistro de los apuntes punteados en los extractos abiertos (solo los de la cuenta,
// su IndCuenta, si se da una).
QList<qint64> PunteadosAbiertos(TFormDatos &datos, qint64 cuenta = -1);
// Saldo conciliado de la cuenta (IndCuenta): su saldo inicial más los apuntes
// conciliados, exacto. Una sola consulta.
Dinero SaldoConciliado(TFormDatos &datos, qint64 cuenta);

// El grupo reservado de los ajustes ("Ajuste de conciliación" en "Grupos Especiales").
extern const char *const kGrupoAjuste;

class tServicioConciliacion {
public:
    explicit tServicioConciliacion(TFormDatos &datos);

    // --- Lecturas --------------------------------------------------------------
    bool Abierta(qint64 cuenta, tConciliacion *c);
    bool UltimaCerrada(qint64 cuenta, tConciliacion *c);
    bool Leer(qint64 id, tConciliacion *c);
    // Los extractos de la cuenta, del más reciente al más antiguo (el abierto primero).
    QList<tConciliacion> Extractos(qint64 cuenta);
    // Saldo inicial del próximo extracto: el final del último cerrado o el inicial de la cuenta.
    Dinero SaldoInicialPropuesto(qint64 cuenta);
    // Número propuesto: el año y mes de la fecha final ("2026-03"); si ya lo tiene otro
    // extracto de la cuenta, con un sufijo ("2026-03 (2)").
    QString ExtractoPropuesto(qint64 cuenta, const QDate &hasta);
    // Apuntes de la cuenta sin conciliar (punteados o no), por fecha; los del extracto
    // cerrado `id` si se da uno cerrado.
    QList<tApunteConciliacion> Apuntes(qint64 cuenta, qint64 id = 0);
    tCifrasConciliacion Cifras(qint64 id);
    // Apuntes de la cuenta hasta la fecha final que el extracto deja pendientes (ni en él
    // ni en uno cerrado anterior).
    QList<tApunteConciliacion> Pendientes(qint64 id);
    QSet<qint64> Punteados(qint64 id);

    // --- Escrituras (en la transacción de quien llama) --------------------------
    // Abre el extracto de la cuenta (falla si ya hay uno abierto o la fecha final no es
    // posterior a la del último cerrado).
    qint64 Abrir(qint64 cuenta, const QString &extracto, const QDate &hasta, Dinero saldoFinal,
                 const QString &fichero = QString());
    void CambiarCabecera(qint64 id, const QString &extracto, const QDate &hasta, Dinero saldoFinal);
    // Puntea o quita el punteo de un apunte de la cuenta del extracto abierto.
    void Puntear(qint64 id, qint64 idApunte, bool punteado);
    // Apunte de ajuste por la diferencia (punteado, en el grupo reservado), fechado el
    // último día del extracto. Falla si la diferencia es cero. Devuelve su IdRegistro.
    qint64 CrearAjuste(qint64 id);
    // Cierra el extracto: solo con diferencia exactamente cero.
    void Cerrar(qint64 id);
    // Vuelve a abrir el último extracto cerrado de su cuenta (si no hay otro abierto).
    void Reabrir(qint64 id);
    // Borra el extracto abierto y sus punteos (los apuntes no cambian).
    void Descartar(qint64 id);

private:
    void ExigirTransaccion() const;
    tConciliacion Exigir(qint64 id, bool abierta);
    qint64 IdCuenta(qint64 cuenta);
    qint64 GrupoAjuste(qint64 *clase);
    TFormDatos &m_datos;
    tConexion &m_db;
};

// --- Propuesta desde un fichero del banco ----------------------------------------

struct tPropuestaConciliacion {
    QString extracto;
    QDate desde, hasta;
    bool haySaldoInicial = false;
    Dinero saldoInicialBanco; // el del fichero (registro 11 de la Norma 43)
    Dinero saldoInicialPrograma; // el del último extracto cerrado (o el de la cuenta)
    Dinero saldoFinal;
    QList<qint64> apuntes; // los que se puntean (importados o duplicados hallados)
    // Lo que el fichero dice de sí mismo (registro 33): cuántos cargos y abonos y por cuánto.
    bool hayTotales = false;
    bool totalesCuadran = false; // recuentos y totales del fichero = los de sus movimientos
    bool saldoCuadra = false;    // inicial + movimientos = final del fichero
    bool inicialCuadra = true;   // el inicial del fichero = el del programa
    // Cuadra con el banco: todo lo anterior cierto y la diferencia del extracto es cero.
    bool cuadra = false;
    QString aviso; // por qué no cuadra (vacío si cuadra)
};

// Propone el extracto de `cuenta` para la cuenta del fichero: período y saldos del
// fichero y los apuntes de la cuenta que corresponden a sus movimientos (los dados,
// de una importación, y los que hallen por fecha e importe).
tPropuestaConciliacion ProponerConciliacion(TFormDatos &datos, qint64 cuenta, const tCuentaExtracto &fichero,
                                            const QList<qint64> &apuntesImportados);
// Graba la propuesta como el extracto abierto de la cuenta (el abierto que hubiera se
// sustituye) con sus punteos y, si `cerrar` y cuadra (diferencia 0), lo cierra. En su
// propia transacción. Devuelve el id del extracto.
qint64 AplicarPropuesta(TFormDatos &datos, qint64 cuenta, const tPropuestaConciliacion &p, bool cerrar,
                        const QString &fichero = QString());

class tDefinicionInforme;
// Informe de un extracto: datos del extracto y cifras, apuntes conciliados (los
// ajustes señalados), y apuntes pendientes hasta su fecha final.
std::unique_ptr<tDefinicionInforme> CrearInformeConciliacion(TFormDatos &datos, qint64 id);

} // namespace velquin
