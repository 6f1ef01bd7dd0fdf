#pragma once
// Apoyo de las pruebas de servicios: un módulo de datos sobre una carpeta
// nueva y las secuencias de llamadas que hacen los editores de apuntes y de
// cuentas (una transacción por cambio aceptado).
#include <QDate>

#include "../bd/ApoyoBd.h"
#include "core/comun/Reloj.h"
#include "core/datos/ModuloDatos.h"
#include "core/apuntes/ServicioApuntes.h"

namespace velquin::pruebas {

struct DatosApunte {
    qint64 conta = 1;
    qint64 cuenta = 1;
    qint64 clase = 1;
    qint64 grupo = 1;
    qint64 tipo = 1;
    QDate fecha;
    Dinero importe;
    QString concepto;
};

// Alta de una cuenta como la ventana de cuentas.
inline qint64 AnadirCuenta(TFormDatos &d, const QString &nombre, Dinero saldoInicial);
// Cambio del saldo inicial de una cuenta como la ventana de cuentas.
inline bool CambiarSaldoInicial(TFormDatos &d, qint64 cuenta, Dinero saldoInicial);
// Alta, edición y borrado de un apunte por el servicio de apuntes, como el editor;
// devuelven 0 o false si se deshizo (fallo) o, con `deshacer`, si se pidió deshacerlo.
inline qint64 AnadirApunte(TFormDatos &d, const DatosApunte &a, bool deshacer = false);
inline bool EditarApunte(TFormDatos &d, qint64 id, const DatosApunte &nuevo);
inline bool BorrarApunte(TFormDatos &d, qint64 id);

// --- Implementación --------------------------------------------------------

inline void EscribirApunte(tTabla &t, const DatosApunte &a)
{
    t.FijarEntero(QStringLiteral("pConta"), a.conta);
    t.FijarEntero(QStringLiteral("pCuenta"), a.cuenta);
    t.FijarEntero(QStringLiteral("pClase"), a.clase);
    t.FijarEntero(QStringLiteral("pGrupo"), a.grupo);
    t.FijarEntero(QStringLiteral("pTipoOperacion"), a.tipo);
    t.FijarFecha(QStringLiteral("Fecha"), a.fecha);
    t.FijarImporte(QStringLiteral("Importe"), a.importe);
    t.FijarTexto(QStringLiteral("Concepto"), a.concepto);
}

inline qint64 AnadirCuenta(TFormDatos &d, const QString &nombre, Dinero saldoInicial)
{
    tTransaccion t(d.DbVelquin);
    const qint64 ind = d.DbVelquin.ValorUnico(QStringLiteral("SELECT ifnull(max(IndCuenta), 0) + 1 FROM BdCuentas"))
                           .toLongLong();
    d.TblCuentas.Append();
    d.TblCuentas.FijarTexto(QStringLiteral("Cuenta"), nombre);
    d.TblCuentas.FijarTexto(QStringLiteral("CuentaAbrev"), nombre.left(10));
    d.TblCuentas.FijarImporte(QStringLiteral("SaldoInicial"), saldoInicial);
    d.TblCuentas.FijarImporte(QStringLiteral("Saldo"), Dinero());
    d.TblCuentas.FijarEntero(QStringLiteral("IndCuenta"), ind);
    d.TblCuentas.Post();
    tServicioApuntes(d).RecalcularCuenta(ind);
    t.Confirmar();
    return ind;
}

inline bool CambiarSaldoInicial(TFormDatos &d, qint64 cuenta, Dinero saldoInicial)
{
    tTransaccion t(d.DbVelquin);
    if (!d.TblCuentas.Locate(QStringLiteral("IndCuenta"), cuenta))
        return false;
    d.TblCuentas.Edit();
    d.TblCuentas.FijarImporte(QStringLiteral("SaldoInicial"), saldoInicial);
    d.TblCuentas.Post();
    try {
        tServicioApuntes(d).RecalcularCuenta(cuenta);
    } catch (const std::exception &e) {
        tServicioApuntes::InformarError(e, QStringLiteral("Error al EDITAR registro."));
        return false;
    }
    t.Confirmar();
    return true;
}

inline tApunte ApunteDe(const DatosApunte &a, qint64 id = 0)
{
    tApunte r;
    r.id = id;
    r.conta = a.conta;
    r.cuenta = a.cuenta;
    r.clase = a.clase;
    r.grupo = a.grupo;
    r.tipo = a.tipo;
    r.fecha = a.fecha;
    r.importe = a.importe;
    r.concepto = a.concepto;
    return r;
}

// Un cambio aceptado: una transacción con la operación del servicio. false si falló
// (se deshizo y se informó) o, con `deshacer`, si se pidió deshacerlo.
template <class F>
bool CambioAceptado(TFormDatos &d, F &&operacion, bool deshacer = false)
{
    tTransaccion t(d.DbVelquin);
    try {
        tServicioApuntes servicio(d);
        operacion(servicio);
    } catch (const std::exception &e) {
        t.Deshacer();
        tServicioApuntes::InformarError(e, QStringLiteral("Error al grabar el apunte."));
        return false;
    }
    if (deshacer)
        return false;
    t.Confirmar();
    return true;
}

inline qint64 AnadirApunte(TFormDatos &d, const DatosApunte &a, bool deshacer)
{
    qint64 id = 0;
    if (!CambioAceptado(d, [&](tServicioApuntes &s) { id = s.Anadir(ApunteDe(a)); }, deshacer))
        return 0;
    return id;
}

inline bool EditarApunte(TFormDatos &d, qint64 id, const DatosApunte &nuevo)
{
    return CambioAceptado(d, [&](tServicioApuntes &s) { s.Cambiar(ApunteDe(nuevo, id)); });
}

inline bool BorrarApunte(TFormDatos &d, qint64 id)
{
    return CambioAceptado(d, [&](tServicioApuntes &s) { s.Eliminar(id); });
}

// Comprueba con SQL independiente (subconsultas, sin funciones de ventana) que
// cada saldo acumulado, y las estadísticas de cuentas y contabilidades, son las
// que corresponden a los apuntes. Devuelve la primera discrepancia o "".
inline QString Discrepancia(tConexion &db)
{
    tUsoConexion uso(db);
    const QString hoy = Hoy().toString(Qt::ISODate);
    struct Regla {
        const char *descripcion;
        QString sql;
    };
    const Regla reglas[] = {
        {"saldo de apunte",
         QStringLiteral(
             "SELECT a.IdRegistro FROM BdApuntes a WHERE a.Saldo IS NOT "
             "(SELECT ifnull((SELECT SaldoInicial FROM BdCuentas WHERE IndCuenta = a.pCuenta), 0) + "
             " (SELECT sum(CASE WHEN b.pTipoOperacion = 0 THEN b.Importe ELSE -b.Importe END) FROM BdApuntes b "
             "  WHERE b.pCuenta = a.pCuenta AND (b.Fecha < a.Fecha OR (b.Fecha = a.Fecha AND b.IdRegistro <= "
             "a.IdRegistro))))")},
        {"estadísticas de cuenta",
         QStringLiteral("SELECT c.IndCuenta FROM BdCuentas c WHERE "
                        "c.NumApuntes IS NOT (SELECT count(*) FROM BdApuntes WHERE pCuenta = c.IndCuenta) OR "
                        "c.UltFecha IS NOT ifnull((SELECT max(Fecha) FROM BdApuntes WHERE pCuenta = c.IndCuenta), "
                        "'%1') OR "
                        "c.Saldo IS NOT ifnull((SELECT Saldo FROM BdApuntes WHERE pCuenta = c.IndCuenta "
                        "ORDER BY Fecha DESC, IdRegistro DESC LIMIT 1), c.SaldoInicial)")
             .arg(hoy)},
        {"estadísticas de contabilidad",
         QStringLiteral("SELECT c.IndConta FROM BdContas c WHERE "
                        "c.NumApuntes IS NOT (SELECT count(*) FROM BdApuntes WHERE pConta = c.IndConta) OR "
                        "c.UltFecha IS NOT ifnull((SELECT max(Fecha) FROM BdApuntes WHERE pConta = c.IndConta), "
                        "'%1')")
             .arg(hoy)},
    };
    for (const Regla &r : reglas) {
        const QVariant v = db.ValorUnico(r.sql);
        if (v.isValid())
            return QStringLiteral("%1: %2").arg(QString::fromUtf8(r.descripcion)).arg(v.toLongLong());
    }
    return QString();
}

} // namespace velquin::pruebas
