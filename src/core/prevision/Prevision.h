#pragma once
// Previsión del saldo de las cuentas: desde el saldo de hoy, los apuntes ya anotados
// con fecha futura, las filas sin anotar del calendario de los apuntes y traspasos
// periódicos (las mismas fechas que anotará la anotación; las vencidas, hoy), el gasto
// variable por grupo (del presupuesto o de la media de los últimos meses, sin lo que
// ya ponen los periódicos) y los supuestos del usuario, que solo viven en la previsión.
// No escribe nada.
#include <QDate>
#include <QList>
#include <QString>

#include "core/comun/Dinero.h"

namespace velquin {

class TFormDatos;

enum class tOrigenPrevision { Anotado, Periodico, Traspaso, Variable, Supuesto };
enum class tVariablePrevision { Ninguno, Presupuesto, Media3, Media6, Media12 };

// Movimiento "¿y si…?": una vez o cada `repetirMeses` meses hasta el horizonte.
struct tSupuestoPrevision {
    qint64 cuenta = 0; // IndCuenta
    QDate fecha;
    QString concepto;
    Dinero importe; // con signo: negativo sale de la cuenta
    int repetirMeses = 0;
};

struct tOpcionesPrevision {
    qint64 conta = 0;          // IndConta: sus cuentas (0: todas las contabilidades)
    QList<qint64> cuentas;     // IndCuenta; vacío: todas las de la contabilidad
    int meses = 3;             // horizonte, de 1 a 24
    bool anotados = true;      // apuntes ya anotados con fecha futura
    bool periodicos = true;
    bool traspasos = true;
    tVariablePrevision variable = tVariablePrevision::Media3;
    QList<tSupuestoPrevision> supuestos;
    int diasRecepcion = 0;     // días hasta la recepción de un traspaso periódico
};

struct tMovimientoPrevisto {
    QDate fecha;
    qint64 cuenta = 0;
    QString concepto;
    Dinero importe; // con signo
    Dinero saldo;   // de la cuenta tras el movimiento
    Dinero saldoTotal; // de todas las cuentas de la previsión
    tOrigenPrevision origen = tOrigenPrevision::Anotado;
    bool vencido = false; // fila periódica vencida sin anotar, puesta hoy
};

struct tCuentaPrevista {
    qint64 cuenta = 0;
    QString nombre;
    Dinero saldoInicial; // el de hoy
    Dinero colchon;
    Dinero minimo;       // saldo más bajo del horizonte (el de hoy si nada baja)
    QDate fechaMinimo;
    // Primer día en que baja de cero / del colchón estando por encima (nulas si no).
    QDate bajoCero, bajoColchon;
    Dinero saldoBajoCero, saldoBajoColchon;
};

struct tPrevision {
    QDate desde, hasta;
    QList<tCuentaPrevista> cuentas;
    QList<tMovimientoPrevisto> movimientos; // en orden de fecha
    Dinero saldoInicial; // suma de las cuentas
    Dinero minimo;       // de la suma
    QDate fechaMinimo;

    // Saldo total al final de cada día, de `desde` a `hasta`.
    QList<Dinero> SaldoDiario() const;
};

tPrevision CalcularPrevision(TFormDatos &datos, const tOpcionesPrevision &op, const QDate &hoy);

// Avisos de las cuentas que bajarán de cero o de su colchón en los próximos `meses`
// (todas las cuentas, sin gasto variable estimado salvo que se pida):
// "Cuenta nómina quedará en −123,45 € el 14/05/2027".
QStringList AvisosPrevision(TFormDatos &datos, const QDate &hoy, int meses,
                            tVariablePrevision variable = tVariablePrevision::Ninguno);

// Colchón de una cuenta (IndCuenta) para los avisos; cero si no tiene.
Dinero ColchonCuenta(TFormDatos &datos, qint64 cuenta);
// Graba el colchón (en su propia transacción).
void FijarColchonCuenta(TFormDatos &datos, qint64 cuenta, Dinero colchon);

// Meses de la previsión por omisión (y de los avisos al arrancar).
constexpr int kMesesPrevision = 3;

} // namespace velquin
