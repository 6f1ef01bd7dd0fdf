#pragma once
// Módulo de datos del programa: las conexiones, todas las tablas y consultas,
// la fila de configuración (clave de acceso) y los servicios que mantienen los
// saldos acumulados y las estadísticas de contabilidades y cuentas.
//
// Los recálculos trabajan dentro de la transacción de quien llama y lanzan la
// excepción si algo falla: quien llama deshace la transacción e informa. Los
// apuntes se graban por el servicio de apuntes, que los llama.
#include <functional>
#include <QObject>
#include <QString>

#include "core/comun/Dinero.h"
#include "core/bd/Conexion.h"
#include "core/bd/Consulta.h"
#include "core/bd/Tabla.h"

namespace velquin {

// Totales de ingresos y gastos de los apuntes que pasan un filtro.
struct SumasApuntes {
    Dinero ingresos; // tipo 0
    Dinero gastos;   // tipo 1 (los demás tipos no cuentan)
    qint64 apuntes = 0;
    Dinero Diferencia() const { return ingresos - gastos; }
};

class TFormDatos : public QObject {
    Q_OBJECT
public:
    explicit TFormDatos(QObject *parent = nullptr);
    ~TFormDatos() override; // CerrarBaseDatos y borrado de los ficheros auxiliares

    // --- Configuración (la da el arranque a partir de las opciones) ---
    void FijarCarpetaDatos(const QString &carpeta);
    QString CarpetaDatos() const { return m_carpeta; }
    void FijarFactorConversion(double factor);
    double FactorConversion() const { return m_factor; }
    // Comprobación de estructura que se ejecuta al iniciar (la da el arranque).
    std::function<void(const QString &carpeta)> ComprobacionEstructura;

    // Secuencia de creación: carpeta del programa como actual, comprobación de
    // estructura, registros especiales, configuración y apertura de tablas.
    void Iniciar();
    // true cuando la configuración no se pudo leer y se pidió terminar el programa.
    bool TerminacionPedida() const { return m_terminar; }

    // --- Conexiones ---
    tConexion DbVelquin;       // BdApuntes y las diez tablas adjuntas
    tConexion DbConfiguracion; // BdInformes

    // --- Tablas y consultas ---
    tTabla TblApuntes;
    tTabla TblEdApuntes;
    tTabla TblSaldos;
    tTabla TblContas;
    tTabla TblCuentas;
    tTabla TblClases;
    tTabla TblGrupos;
    tTabla TblTiposOperacion;
    tTabla TblTiposPeriodicos;
    tTabla TblPeriodicos;
    tTabla TblPeriodicosDet;
    tTabla TblTraspasosPer;
    tTabla TblTraspasosPerDet;
    tTabla TblPrograma;
    tConsulta QryListados;
    tConsulta QryConsultas;
    tConsulta QryPeriodicosInt;
    tConsulta QryTraspasosPerInt;

    // --- Servicios ---
    void AbrirTablas();
    void CerrarBaseDatos();
    void ComprobarRegistrosEspeciales();
    void LeerConfiguracion();
    void GuardarClaveAcceso();
    // Recálculos, dentro de una transacción: un fallo sale como EErrorRecalculo
    // con su mensaje ("Error al actualizar saldos.", "... contabilidad.", "... cuentas.").
    // Saldos acumulados de la cuenta desde el apunte dado (todos si no es de la cuenta).
    void RecalcularSaldos(qint64 cuenta, qint64 idRegistro);
    // Número de apuntes y última fecha de una contabilidad.
    void ActualizarConta(qint64 conta);
    // Saldo, número de apuntes y última fecha de una cuenta.
    void ActualizarCuenta(qint64 cuenta);
    qint64 IdGrupoTraspasos();
    bool CampoExcluidoBusqueda(const tConjuntoDatos &tabla, const QString &campo) const;
    // Totales de ingresos y gastos de los apuntes que pasan el filtro (una consulta).
    SumasApuntes SumarApuntes(const QString &filtro);

    // --- Clave de acceso (se guarda solo su resumen) ---
    QString ClaveAcceso() const { return m_claveAcceso; } // resumen; vacío = sin clave
    bool HayClaveAcceso() const { return !m_claveAcceso.isEmpty(); }
    // Nueva clave tecleada (vacía: sin clave); GuardarClaveAcceso la lleva a la tabla.
    void FijarClaveAcceso(const QString &tecleada);
    // Vuelve a un resumen dado antes por ClaveAcceso() (un texto que no es resumen no cambia nada).
    void RestaurarClaveAcceso(const QString &resumen);
    // Sin clave, solo el texto vacío es correcto.
    bool ClaveAccesoCorrecta(const QString &tecleada) const;

    // Texto de frecuencia de una operación periódica ("Cada 3 meses"; vacío si el tipo no se conoce).
    static QString TextoFrecuencia(qint64 frecuencia, qint64 tipoPeriodico);

private:
    friend class tServicioApuntes;
    friend class tLoteApuntes;
    // Núcleo de los tres recálculos, sin la comprobación de la transacción ni el mensaje.
    void CalcularSaldos(qint64 cuenta, qint64 idRegistro);
    void CalcularConta(qint64 conta);
    void CalcularCuenta(qint64 cuenta);
    void ExigirTransaccion();
    void DefinirCampos();
    void TablaActualizada(const QString &tabla, const QStringList &campos);
    qint64 ContarApuntes(int clase, qint64 clave); // 0 contabilidad, 1 cuenta

    QString m_carpeta;
    double m_factor = 0.0;
    QString m_claveAcceso;
    bool m_terminar = false;
};

// Módulo de datos en uso (el último creado); nullptr si no hay.
TFormDatos *FormDatos();

} // namespace velquin
