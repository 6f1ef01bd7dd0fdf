#pragma once
// Importación de un extracto del banco en una cuenta: estado de cada movimiento
// (nuevo, duplicado, fuera de fechas), clase y grupo propuestos por las reglas del
// usuario y por su historia, grabación en una transacción por el servicio de
// apuntes y vuelta atrás de la última importación.
//
// Tablas propias dentro de los ficheros de siempre (se crean al primer uso):
// en BdApuntes.dat el registro de importaciones ("AuxImportaciones") y los
// apuntes de cada una con su referencia del banco ("AuxImportados"); en
// BdInformes.dat las reglas ("AuxReglasImportacion") y la disposición CSV de
// cada cuenta ("AuxDisposicionesCsv"). Las cuentas y los grupos se guardan por
// su IdRegistro, que la reordenación de los catálogos no cambia; la contabilidad
// de cada importación, por su número, que la reordenación reescribe. La reparación
// de un fichero y la actualización de su estructura pasan estas tablas al rehecho.
#include <QDateTime>
#include <QList>

#include <QString>

#include "core/bd/EscrituraFilas.h"
#include "core/importar/Extracto.h"

namespace velquin {

class TFormDatos;
class tConexion;

// Rechazado: no se puede anotar (importe 0,00, fecha imposible); lleva su motivo.
enum class tEstadoFila { Nuevo, Duplicado, FueraDeFechas, Rechazado };
enum class tOrigenPropuesta { Ninguna, Regla, Historia, Usuario };

struct tFilaImportacion {
    tMovimiento mov;
    QDate fecha;      // la que se anota (operación o valor)
    QString concepto; // el que se anota (cabe en el campo)
    tEstadoFila estado = tEstadoFila::Nuevo;
    qint64 clase = 0; // IndClase y IndGrupo; 0 sin propuesta
    qint64 grupo = 0;
    tOrigenPropuesta origen = tOrigenPropuesta::Ninguna;
    bool importar = false;
    QString rechazo; // motivo, si estado es Rechazado

    qint64 Tipo() const { return mov.importe < Dinero() ? 1 : 0; } // 0 ingreso, 1 gasto
    bool Importable() const { return grupo != 0 && fecha.isValid() && estado != tEstadoFila::Rechazado; }
};

struct tOpcionesImportacion {
    qint64 conta = 0;  // IndConta
    qint64 cuenta = 0; // IndCuenta
    bool fechaValor = false;
    QDate desde, hasta; // vacías: sin límite
    bool todoONada = false; // si se rechaza alguna fila, no se graba ninguna
};

// Fila que el servicio de apuntes no admitió al grabarla.
struct tRechazoFila {
    int fila = -1;  // posición en la lista de filas
    int linea = 0;  // línea del fichero (0 si no se sabe)
    QString motivo;
};

struct tResultadoImportacion {
    qint64 importacion = 0; // número de la importación; 0 si no se grabó nada
    qint64 importados = 0;
    qint64 ultimoApunte = 0; // el mayor IdRegistro grabado
    QList<tRechazoFila> rechazados;
};

// Concepto sin números de tarjeta, fechas ni códigos de referencia, en minúsculas y
// sin acentos: la clave con que se busca en la historia.
QString ConceptoNormalizado(const QString &concepto);

class tImportador {
public:
    explicit tImportador(TFormDatos &datos);

    // Filas del extracto con su estado y su propuesta; marcadas las nuevas con grupo.
    QList<tFilaImportacion> Preparar(const tCuentaExtracto &cuenta, const tOpcionesImportacion &o);

    // Graba las filas marcadas (todas con grupo) en una transacción y anota la
    // importación. Una fila que el servicio de apuntes no admite se deja fuera con su
    // motivo y se graban las demás (con todoONada, ninguna). Si no queda ninguna que
    // grabar no se anota nada (importacion 0). Lanza si falla lo demás (el motor, los
    // saldos): no queda nada escrito.
    tResultadoImportacion Importar(const QList<tFilaImportacion> &filas, const tOpcionesImportacion &o,
                                   const QString &fichero);

    // Saldo de la cuenta al final de un día (saldo inicial y apuntes hasta esa fecha).
    Dinero SaldoAlDia(qint64 cuenta, const QDate &dia);

private:
    void Proponer(QList<tFilaImportacion> &filas, qint64 cuenta);
    TFormDatos &m_datos;
};

struct tRegistroImportacion {
    qint64 id = 0;
    QString fichero;
    QDateTime fecha;
    qint64 conta = 0;
    qint64 cuenta = 0; // IndCuenta (0 si la cuenta ya no existe)
    QString nombreCuenta;
    qint64 apuntes = 0;
};

// La última importación sin deshacer; false si no hay.
bool UltimaImportacion(TFormDatos &datos, tRegistroImportacion *r);
// Los apuntes (IdRegistro) que grabó una importación y siguen existiendo.
QList<qint64> ApuntesDeImportacion(TFormDatos &datos, qint64 importacion);
// Borra los apuntes de la última importación que sigan existiendo, en una transacción,
// y la marca como deshecha. Devuelve cuántos borró. Lanza si falla o si alguno está
// conciliado con el banco (nada cambia).
qint64 DeshacerUltimaImportacion(TFormDatos &datos);

// --- Reglas del usuario (BdInformes) ----------------------------------------
// Tabla "AuxReglasImportacion" (su estructura está con las tablas propias del
// esquema), en el orden de su campo Orden.
struct tReglaImportacion {
    qint64 id = 0;
    QString texto;     // "si el concepto contiene ..."
    qint64 idCuenta = 0; // IdRegistro de BdCuentas; 0 en todas
    qint64 idGrupo = 0;  // IdRegistro de BdGrupos
    int orden = 0;
};

// Crea las tablas propias de BdInformes si faltan, o les añade lo que les falte de
// una versión anterior (dentro o fuera de una transacción).
void PrepararTablasImportacion(tConexion &configuracion);
// Crea las tablas propias de BdApuntes si faltan (registro de importaciones).
void PrepararTablasImportacionApuntes(tConexion &apuntes);
QList<tReglaImportacion> LeerReglas(tConexion &configuracion);
// Las reglas se graban solo por aquí (dentro de la transacción de quien llama): el
// texto sin blancos en los extremos y no vacío, con grupo, y una regla nueva sin
// orden va después de todas.
class tServicioReglasImportacion : public tServicioTabla {
public:
    explicit tServicioReglasImportacion(tConexion &configuracion)
        : tServicioTabla(configuracion, QStringLiteral("AuxReglasImportacion"))
    {
    }
    qint64 Anadir(const tValoresFila &valores) override;
    void Cambiar(qint64 id, const tValoresFila &valores) override;

private:
    tValoresFila Comprobada(const tValoresFila &valores, bool alta) const;
};
// Alta (id 0) o cambio; devuelve el id. Texto vacío o sin grupo: lanza ErrorVelquin.
qint64 GuardarRegla(tConexion &configuracion, const tReglaImportacion &r);
void BorrarRegla(tConexion &configuracion, qint64 id);
// Orden que toca a una regla nueva: después de todas.
int SiguienteOrdenRegla(tConexion &configuracion);
// Sube (-1) o baja (+1) una regla un puesto; las reglas quedan numeradas 1, 2, 3...
// en una transacción. false si ya estaba en el extremo (nada cambia).
bool MoverRegla(tConexion &configuracion, qint64 id, int desplazamiento);

// Disposición CSV recordada para una cuenta (por su IndCuenta).
bool LeerDisposicionCsv(TFormDatos &datos, qint64 cuenta, tDisposicionCsv *d);
void GuardarDisposicionCsv(TFormDatos &datos, qint64 cuenta, const tDisposicionCsv &d);

} // namespace velquin
