#pragma once
// Historial de cambios: deshacer, rehacer, papelera e historia de cada fila.
//
// Cada transacción de la conexión de los apuntes que cambia datos queda como una
// acción en "AuxAcciones" (dentro de BdApuntes.dat) con las imágenes de antes y
// de después de cada fila tocada en "AuxDiario", escritas por disparadores
// temporales de la propia conexión dentro de la misma transacción: o quedan el
// cambio y su anotación, o ninguno. Los valores derivados (saldos, número de
// apuntes, última fecha) no se anotan: se recalculan al deshacer o rehacer.
//
// Un ámbito (tAmbitoAccion) abierto por un servicio da nombre y tipo a la acción y
// junta en una sola varias transacciones; sin él, la acción se nombra por lo que
// cambió ("cambio de la cuenta Tarjeta VISA"). tSinHistorial suspende la anotación
// (mantenimiento, y el propio deshacer y rehacer).
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/comun/Dinero.h"
#include "core/comun/Excepcion.h"

namespace velquin {

class TFormDatos;
class tConexion;

enum class tTipoAccion { Apuntes = 0, Traspaso = 1, Catalogo = 2, Periodicos = 3, Importacion = 4, Restauracion = 5 };

// Nombre de un tipo de acción para los filtros ("Apuntes", "Catálogos"...).
QString NombreTipoAccion(tTipoAccion tipo);

struct tAccionHistorial {
    qint64 id = 0;
    QDateTime momento;
    QString etiqueta;
    tTipoAccion tipo = tTipoAccion::Apuntes;
    qint64 filas = 0;
    bool deshecha = false;
    bool borra = false; // borra filas (va a la papelera)
};

// Acción que no se puede deshacer o rehacer: el mensaje lo dice en español.
class EErrorHistorial : public ErrorVelquin {
public:
    using ErrorVelquin::ErrorVelquin;
};

// Anota los cambios de la conexión de los apuntes (se instala al crear el módulo de datos).
void InstalarHistorial(tConexion &conexion);

// Una acción del usuario con su etiqueta ("importación de nomina.n43 (42 apuntes)").
class tAmbitoAccion {
public:
    tAmbitoAccion(tConexion &conexion, const QString &etiqueta, tTipoAccion tipo);
    ~tAmbitoAccion();
    // Otro nombre (vale desde la próxima confirmación: "anotar 3 operaciones periódicas").
    void FijarEtiqueta(const QString &etiqueta);
    tAmbitoAccion(const tAmbitoAccion &) = delete;
    tAmbitoAccion &operator=(const tAmbitoAccion &) = delete;

private:
    tConexion &m_conexion;
};

// Sin anotación mientras dura (mantenimiento).
class tSinHistorial {
public:
    explicit tSinHistorial(tConexion &conexion);
    ~tSinHistorial();
    tSinHistorial(const tSinHistorial &) = delete;
    tSinHistorial &operator=(const tSinHistorial &) = delete;

private:
    tConexion &m_conexion;
};

// Límites del historial: acciones que se guardan, días que se guardan y días en la papelera.
struct tLimitesHistorial {
    int acciones = 500;
    int dias = 90;
    int diasPapelera = 30;
};
// Los límites que se aplican a cada acción nueva: los de las opciones, salvo que se
// fijen otros aquí (pruebas).
void FijarLimitesHistorial(const tLimitesHistorial &limites);
tLimitesHistorial LimitesHistorial();

// Acciones de la más reciente a la más antigua (deshechas incluidas); `desde` vacío: todas.
QList<tAccionHistorial> AccionesHistorial(TFormDatos &datos, const QDate &desde = QDate());
// Filtro de la ventana del historial: fechas (vacías: sin límite), cuenta (IndCuenta; 0
// todas: las acciones que tocan un apunte de la cuenta o la propia cuenta) y tipo (-1 todos).
struct tFiltroHistorial {
    QDate desde, hasta;
    qint64 cuenta = 0;
    int tipo = -1;
};
QList<tAccionHistorial> AccionesHistorial(TFormDatos &datos, const tFiltroHistorial &filtro);

// La acción que desharía Deshacer / rehará Rehacer; false si no hay ninguna.
bool AccionADeshacer(TFormDatos &datos, tAccionHistorial *accion);
bool AccionARehacer(TFormDatos &datos, tAccionHistorial *accion);
// Motivo por el que no se puede deshacer (o rehacer) la acción; vacío si se puede.
QString MotivoNoDeshacer(TFormDatos &datos, const tAccionHistorial &accion);
QString MotivoNoRehacer(TFormDatos &datos, const tAccionHistorial &accion);
// Textos de las órdenes: "Deshacer: eliminar 3 apuntes"; "Deshacer" si no hay nada.
// Con `comprobar`, dice de antemano si no se podrá.
QString TextoDeshacer(TFormDatos &datos, bool comprobar = false);
QString TextoRehacer(TFormDatos &datos, bool comprobar = false);

// Deshace (o rehace) la última acción en una transacción propia y recalcula saldos y
// estadísticas. Lanza EErrorHistorial (sin tocar nada) si alguna de sus filas cambió
// después. Con `simular` solo comprueba. Devuelve la acción.
tAccionHistorial DeshacerAccion(TFormDatos &datos, bool simular = false);
tAccionHistorial RehacerAccion(TFormDatos &datos);
// Las `n` últimas, de la más reciente hacia atrás, en una sola transacción: todas o
// ninguna (EErrorHistorial con el motivo de la que no se puede). Con `simular`, no graba nada.
QList<tAccionHistorial> DeshacerAcciones(TFormDatos &datos, int n, bool simular = false);

// Cambios de una fila: cuándo, qué acción, campo, antes y después (del más reciente al más antiguo).
struct tCambioCampo {
    QDateTime momento;
    QString accion;
    QString campo;
    QString antes;
    QString despues;
};
QList<tCambioCampo> CambiosDeFila(TFormDatos &datos, const QString &tabla, qint64 id);

// Papelera: lo que borraron las acciones no deshechas (un traspaso, con sus dos apuntes).
struct tElementoPapelera {
    qint64 accion = 0;
    QDateTime momento;
    QString que;     // "Apunte «Compra» del 03/01/2024", "Cuenta «Tarjeta» y 12 apuntes"
    Dinero importe;  // suma de los importes de los apuntes borrados
    qint64 filas = 0;
};
QList<tElementoPapelera> Papelera(TFormDatos &datos);
// Vuelve a poner lo borrado por la acción con sus mismos identificadores, como acción
// nueva; lanza EErrorHistorial si algún identificador ya está ocupado o falta su referencia.
void RestaurarDePapelera(TFormDatos &datos, qint64 accion);
// Olvida todo lo borrado (ya no se puede restaurar ni deshacer).
void VaciarPapelera(TFormDatos &datos);

// Renumeración de un catálogo (reordenar): las imágenes guardadas pasan a los números
// nuevos. Se llama dentro de la transacción, con el número anterior aún en `anterior`.
struct tReferenciaHistorial {
    QString tabla;
    QString campo;
};
void RenumerarEnHistorial(tConexion &conexion, const QString &catalogo, const QString &ident,
                          const QString &anterior, const QList<tReferenciaHistorial> &referencias);

} // namespace velquin
