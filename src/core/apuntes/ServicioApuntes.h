#pragma once
// Servicio de apuntes: el único camino por el que se añade, cambia o borra un
// apunte. Cada operación graba el apunte, mueve los saldos acumulados de las
// cuentas afectadas y pone al día las estadísticas de cuentas y contabilidades.
//
// Todas trabajan dentro de la transacción de quien llama (sin ella se niegan) y
// lanzan una excepción si algo falla: quien llama deshace la transacción e
// informa. Uso típico desde una ventana:
//
//   tTransaccion t(FormDatos()->DbVelquin);
//   try {
//       tServicioApuntes servicio(*FormDatos());
//       const qint64 id = servicio.Anadir(apunte);
//       t.Confirmar();
//   } catch (const std::exception &e) {
//       t.Deshacer();
//       tServicioApuntes::InformarError(e, QStringLiteral("Error al AÑADIR registro."));
//   }
//
// Las tablas abiertas sobre BdApuntes (el diario) reciben el aviso de cada alta,
// baja o cambio y colocan ese apunte en su lista sin volver a leerla entera: tras
// confirmar basta con IrAMarcador(id); no hace falta Refresh.
#include <exception>
#include <QDate>
#include <QList>
#include <QSet>
#include <QString>

#include "core/comun/Dinero.h"
#include "core/comun/Excepcion.h"

namespace velquin {

class TFormDatos;
class tConexion;

// Un apunte tal como lo escribe el programa (el saldo lo calcula el servicio).
struct tApunte {
    qint64 id = 0; // IdRegistro; 0 en un apunte nuevo
    QDate fecha;
    qint64 conta = 0;
    qint64 cuenta = 0;
    qint64 tipo = 0; // pTipoOperacion: 0 ingreso, 1 gasto (cualquier otro valor resta)
    qint64 clase = 0;
    qint64 grupo = 0;
    QString concepto;
    Dinero importe;
    bool conciliado = false;
    QString notas;

    // Importe con su signo: suma en los ingresos, resta en lo demás.
    Dinero ImporteConSigno() const { return tipo == 0 ? importe : -importe; }
};

// Identificadores de los dos apuntes de un traspaso.
struct tIdsTraspaso {
    qint64 envio = 0;
    qint64 recepcion = 0;
};

// Fallo de un recálculo (saldos o estadísticas): el error original y el mensaje
// para el usuario ("Error al actualizar saldos.", "... cuentas.", "... contabilidad.").
class EErrorRecalculo : public ErrorVelquin {
public:
    EErrorRecalculo(const QString &mensajeUsuario, std::exception_ptr original, const QString &detalle)
        : ErrorVelquin(detalle), m_mensajeUsuario(mensajeUsuario), m_original(std::move(original)) {}
    const QString &MensajeUsuario() const { return m_mensajeUsuario; }
    const std::exception_ptr &Original() const { return m_original; }

    // Ejecuta un paso de recálculo; un fallo sale como EErrorRecalculo con `mensaje`
    // (uno que ya lo es sale como está).
    template <class F>
    static void Ejecutar(const QString &mensaje, F &&paso)
    {
        try {
            paso();
        } catch (const EErrorRecalculo &) {
            throw;
        } catch (const std::exception &e) {
            throw EErrorRecalculo(mensaje, std::current_exception(), QString::fromUtf8(e.what()));
        }
    }

private:
    QString m_mensajeUsuario;
    std::exception_ptr m_original;
};

class tServicioApuntes {
public:
    explicit tServicioApuntes(TFormDatos &datos);

    // Alta de un apunte (se ignora a.id). Devuelve su IdRegistro. El saldo del
    // apunte y los de los apuntes posteriores de su cuenta quedan al día.
    qint64 Anadir(const tApunte &a);

    // Cambio del apunte `a.id` por los valores de `a` (fecha, cuenta, importe...
    // cualquier campo). Recalcula la cuenta anterior y la nueva, y las estadísticas
    // de las cuentas y contabilidades que cambien.
    // En un apunte de un traspaso con pareja, el otro apunte cambia con él: importe,
    // concepto, notas y contabilidad, y su fecha se mueve los mismos días. Su cuenta
    // es solo suya (no puede ser la del otro); tipo, clase y grupo no cambian sin
    // Separar antes la pareja.
    void Cambiar(const tApunte &a);

    // Borrado de un apunte (y del otro de su traspaso, si tiene pareja); sus
    // cuentas y contabilidades quedan al día.
    void Eliminar(qint64 id);

    // Traspaso: un gasto en la cuenta de envío y un ingreso en la de recepción,
    // clase "Grupos Especiales" y grupo "Traspasos" (0 si faltan), sin conciliar.
    // El de envío se graba primero; los dos quedan anotados como pareja.
    tIdsTraspaso Traspasar(qint64 conta, qint64 cuentaEnvio, const QDate &fechaEnvio, qint64 cuentaRecepcion,
                           const QDate &fechaRecepcion, Dinero importe, const QString &concepto);
    // Traspaso con sus dos apuntes ya formados (los periódicos): graba el de envío,
    // luego el de recepción, y anota la pareja.
    tIdsTraspaso AnadirTraspaso(const tApunte &envio, const tApunte &recepcion);

    // El otro apunte del traspaso de `id`; 0 si no tiene pareja anotada.
    qint64 Pareja(qint64 id) const;
    // Los dos apuntes del traspaso de `id` dejan de ser pareja: se cambian por separado.
    void Separar(qint64 id);
    // true si el apunte es de la clase "Grupos Especiales" y su grupo "Traspasos".
    bool EsDeTraspaso(const tApunte &a) const;

    // Borrado de todos los apuntes cuyo campo (pConta, pCuenta, pClase o pGrupo)
    // vale `valor`: el borrado en cascada de los catálogos. Recalcula las cuentas
    // y contabilidades afectadas. Devuelve cuántos se borraron. También los conciliados
    // (la ventana lo pregunta antes, con ConciliadosPorCatalogo), que salen de su extracto.
    qint64 EliminarPorCatalogo(const QString &campo, qint64 valor);

    // Los apuntes del grupo pasan a la clase dada (al cambiar de clase un grupo).
    void CambiarClaseDeGrupo(qint64 grupo, qint64 clase);

    // Recalcula toda la cuenta desde su saldo inicial y sus estadísticas (tras
    // cambiar el saldo inicial, o al dar de alta la cuenta).
    void RecalcularCuenta(qint64 cuenta);

    // Marca (o desmarca) el apunte como conciliado: solo lo hace la conciliación al
    // cerrar o reabrir un extracto. El editor no cambia esta marca.
    void FijarConciliado(qint64 id, bool conciliado);

    // Lee un apunte; false si no existe.
    bool Leer(qint64 id, tApunte &a) const;

    // Informa de un fallo con el informador de errores: el de un recálculo con su propio
    // mensaje y su error original; cualquier otro con el mensaje dado
    // ("Error al AÑADIR registro.", "Error al EDITAR registro."...).
    static void InformarError(const std::exception &e, const QString &mensajeUsuario);

private:
    friend class tLoteApuntes;
    void ExigirTransaccion() const;
    // Fecha, importe y referencias: la contabilidad, la cuenta, la clase y el grupo
    // existen y el grupo es de la clase. Lanza ErrorVelquin con el motivo.
    void Comprobar(const tApunte &a) const;
    void ComprobarValores(const tApunte &a) const;
    void ComprobarReferencias(const tApunte &a) const;
    qint64 Insertar(const tApunte &a);
    void CambiarUno(const tApunte &antes, const tApunte &nuevo);
    void EliminarUno(const tApunte &antes);
    bool HayParejas() const;
    void AnotarPareja(const tIdsTraspaso &ids);
    void Estadisticas(const QList<qint64> &cuentas, const QList<qint64> &contas);
    // Un apunte conciliado no cambia de importe, fecha ni cuenta ni se borra: lanza con
    // el extracto que lo tiene. Uno punteado pierde su punteo si se borra o cambia de cuenta.
    void ExigirNoConciliado(const tApunte &antes, const QString &accion) const;
    void ExigirNoConciliado(const tApunte &antes, const tApunte &nuevo);
    void QuitarPunteo(qint64 id);

    TFormDatos &m_datos;
    tConexion &m_db;
};

// Muchas altas o bajas seguidas (el generador de datos de demostración, la importación): se graban sin
// mover saldos y Terminar recalcula una vez cada cuenta afectada, con las
// estadísticas. Dentro de una transacción, como el servicio.
class tLoteApuntes {
public:
    explicit tLoteApuntes(TFormDatos &datos);
    qint64 Anadir(const tApunte &a);
    // Los dos apuntes de un traspaso, anotados como pareja.
    tIdsTraspaso AnadirTraspaso(const tApunte &envio, const tApunte &recepcion);
    // Baja sin mover saldos hasta Terminar; false si el apunte ya no existe. Si era de
    // un traspaso con pareja, el otro queda sin ella. Un apunte conciliado no se borra (lanza).
    bool Eliminar(qint64 id);
    void Terminar();

private:
    tServicioApuntes m_servicio;
    QList<qint64> m_cuentas;
    QList<qint64> m_contas;
    // Referencias (contabilidad, cuenta, clase, grupo) ya comprobadas en este lote.
    QSet<QString> m_referencias;
};

} // namespace velquin
