#pragma once
// Apoyo de las pruebas de servicios: un módulo de datos sobre una carpeta
// nueva y las secuencias de llamadas que hacen los editores de apuntes y de
// cuentas (una transacción por cambio aceptado).
#include <QDate>

#include "../bd/ApoyoBd.h"
#include "core/datos/ModuloDatos.h"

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
// Alta, edición y borrado de un apunte como el editor de apuntes; devuelven
// false si se deshizo (FalloRecalculo) o, con `deshacer`, si se pidió deshacerlo.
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
    d.RecalcularSaldos(ind, -1);
    d.ActualizarCuenta(ind);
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
    d.FalloRecalculo = false;
    d.RecalcularSaldos(cuenta, -1);
    if (!d.FalloRecalculo)
        d.ActualizarCuenta(cuenta);
    if (d.FalloRecalculo)
        return false;
    t.Confirmar();
    return true;
}

inline qint64 AnadirApunte(TFormDatos &d, const DatosApunte &a, bool deshacer)
{
    d.FalloRecalculo = false;
    tTransaccion t(d.DbVelquin);
    d.TblEdApuntes.Append();
    EscribirApunte(d.TblEdApuntes, a);
    d.TblEdApuntes.FijarImporte(QStringLiteral("Saldo"), Dinero());
    d.TblEdApuntes.FijarLogico(QStringLiteral("fConciliado"), false);
    d.TblEdApuntes.Post();
    d.IdApunteActual = d.TblEdApuntes.IdActual();
    if (!d.FalloRecalculo)
        d.RecalcularSaldos(a.cuenta, d.IdApunteActual);
    if (!d.FalloRecalculo)
        d.ActualizarConta(a.conta);
    if (!d.FalloRecalculo)
        d.ActualizarCuenta(a.cuenta);
    if (d.FalloRecalculo || deshacer)
        return 0;
    t.Confirmar();
    return d.IdApunteActual;
}

// Apunte siguiente de la cuenta en el orden de fechas (el propio si es el último).
inline qint64 IdSiguienteCuenta(TFormDatos &d, qint64 cuenta, qint64 id)
{
    if (cuenta < 1)
        return 0;
    d.TblSaldos.AplicarFiltro(QStringLiteral("pcuenta = ") + QString::number(cuenta));
    if (!d.TblSaldos.IrAMarcador(id))
        return id;
    d.TblSaldos.Next();
    return d.TblSaldos.IdActual();
}

inline bool EditarApunte(TFormDatos &d, qint64 id, const DatosApunte &nuevo)
{
    if (!d.TblEdApuntes.IrAMarcador(id))
        return false;
    const QDate fechaAnt = d.TblEdApuntes.Fecha(QStringLiteral("Fecha"));
    const qint64 contaAnt = d.TblEdApuntes.Entero(QStringLiteral("pConta"));
    const qint64 cuentaAnt = d.TblEdApuntes.Entero(QStringLiteral("pCuenta"));
    const qint64 siguiente = IdSiguienteCuenta(d, cuentaAnt, id);
    d.FalloRecalculo = false;
    tTransaccion t(d.DbVelquin);
    d.TblEdApuntes.Edit();
    EscribirApunte(d.TblEdApuntes, nuevo);
    d.TblEdApuntes.Post();
    if (!d.FalloRecalculo) {
        if (nuevo.cuenta == cuentaAnt) {
            d.RecalcularSaldos(nuevo.cuenta, nuevo.fecha > fechaAnt ? siguiente : id);
        } else {
            d.RecalcularSaldos(nuevo.cuenta, id);
            if (!d.FalloRecalculo)
                d.RecalcularSaldos(cuentaAnt, siguiente);
        }
    }
    if (!d.FalloRecalculo) {
        d.ActualizarCuenta(nuevo.cuenta);
        if (!d.FalloRecalculo && cuentaAnt != nuevo.cuenta)
            d.ActualizarCuenta(cuentaAnt);
    }
    if (!d.FalloRecalculo) {
        d.ActualizarConta(nuevo.conta);
        if (!d.FalloRecalculo && contaAnt != nuevo.conta)
            d.ActualizarConta(contaAnt);
    }
    if (d.FalloRecalculo)
        return false;
    t.Confirmar();
    return true;
}

inline bool BorrarApunte(TFormDatos &d, qint64 id)
{
    if (!d.TblEdApuntes.IrAMarcador(id))
        return false;
    const qint64 contaAnt = d.TblEdApuntes.Entero(QStringLiteral("pConta"));
    const qint64 cuentaAnt = d.TblEdApuntes.Entero(QStringLiteral("pCuenta"));
    const qint64 siguiente = IdSiguienteCuenta(d, cuentaAnt, id);
    d.FalloRecalculo = false;
    tTransaccion t(d.DbVelquin);
    d.TblEdApuntes.Delete();
    if (cuentaAnt > 0 && !d.FalloRecalculo) {
        d.RecalcularSaldos(cuentaAnt, siguiente);
        if (!d.FalloRecalculo)
            d.ActualizarCuenta(cuentaAnt);
    }
    if (contaAnt > 0 && !d.FalloRecalculo)
        d.ActualizarConta(contaAnt);
    if (d.FalloRecalculo)
        return false;
    t.Confirmar();
    return true;
}

} // namespace velquin::pruebas
