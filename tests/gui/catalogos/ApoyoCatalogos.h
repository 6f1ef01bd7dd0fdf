#pragma once
// Apoyo de las pruebas de ventanas de catálogo: módulo de datos sobre una
// carpeta nueva, ventanas modales atendidas desde un temporizador, tecleo de
// textos con acentos y la comprobación independiente de saldos y estadísticas.
#include <functional>
#include <memory>
#include <QApplication>
#include <QLineEdit>
#include <QMap>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include "core/comun/Excepcion.h"
#include "core/opciones/Opciones.h"
#include "core/comun/Reloj.h"
#include "core/bd/ApoyoBd.h"
#include "core/datos/ApoyoDatos.h"
#include "core/datos/ModuloDatos.h"
#include "gui/principal/Arranque.h"
#include "support/Respondedor.h"

namespace velquin::pruebas {

// Carpeta del programa y de datos nuevas, con el módulo de datos abierto y "hoy" fijo.
class EntornoCatalogos {
public:
    EntornoCatalogos()
    {
        FijarAhora(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
        tExcepcion::Instancia().FijarRegistroActivo(false);
        Opciones().PorDefecto(QSize(1024, 768));
        datos = std::make_unique<TFormDatos>();
        datos->FijarCarpetaDatos(carpeta.Carpeta());
        datos->Iniciar();
    }
    ~EntornoCatalogos()
    {
        datos.reset();
        FijarAhora(QDateTime());
        tExcepcion::Instancia().FijarRegistroActivo(true);
    }
    TFormDatos &d() { return *datos; }
    QVariant Valor(const QString &sql, const QVariantList &p = {})
    {
        tUsoConexion uso(datos->DbVelquin);
        return datos->DbVelquin.ValorUnico(sql, p);
    }
    // Orden directa sobre los ficheros; con `avisar`, las tablas abiertas vuelven a leerse.
    void Ejecutar(const QString &sql, const QVariantList &p = {}, bool avisar = true)
    {
        tUsoConexion uso(datos->DbVelquin);
        datos->DbVelquin.Ejecutar(sql, p);
        if (!avisar)
            return;
        for (tTabla *t : {&datos->TblContas, &datos->TblCuentas, &datos->TblClases, &datos->TblGrupos,
                          &datos->TblApuntes, &datos->TblEdApuntes})
            if (t->Activa() && !t->EnEdicion())
                t->Refresh();
    }
    qint64 Contar(const QString &tabla, const QString &condicion = QString())
    {
        return Valor(QStringLiteral("SELECT count(*) FROM ") + tabla +
                     (condicion.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condicion))
            .toLongLong();
    }
    // Apunte de `importe` céntimos (tipo 0 ingreso, 1 gasto) con el editor de apuntes simulado.
    qint64 Apunte(qint64 conta, qint64 cuenta, qint64 clase, qint64 grupo, const QDate &fecha, qint64 tipo,
                  qint64 centimos, const QString &concepto = QStringLiteral("Apunte"))
    {
        DatosApunte a;
        a.conta = conta;
        a.cuenta = cuenta;
        a.clase = clase;
        a.grupo = grupo;
        a.fecha = fecha;
        a.tipo = tipo;
        a.importe = Dinero::DesdeCentimos(centimos);
        a.concepto = concepto;
        return AnadirApunte(*datos, a);
    }

    CarpetaProgramaTemporal programa;
    DatosTemporales carpeta;
    std::unique_ptr<TFormDatos> datos;
};

// Lanza una acción que abre una ventana modal de tipo T y, cuando aparece,
// le aplica `paso`; si la ventana sigue abierta después, se cierra con Cancelar.
// Devuelve false si la ventana no llegó a aparecer.
template <typename T>
bool ConVentanaModal(const std::function<void()> &lanzar, const std::function<void(T *)> &paso)
{
    bool atendida = false;
    QTimer reloj;
    reloj.setInterval(5);
    QObject::connect(&reloj, &QTimer::timeout, [&] {
        auto *v = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!v || atendida || !v->isVisible())
            return;
        atendida = true;
        reloj.stop();
        if (!QTest::qWaitForWindowActive(v))
            qWarning("La ventana modal no llegó a activarse");
        paso(v);
        if (v->isVisible())
            v->reject();
    });
    reloj.start();
    lanzar();
    reloj.stop();
    return atendida;
}

// Escribe un texto (con acentos) en el control que tiene el foco, tecla a tecla.
inline void Teclear(QWidget *control, const QString &texto)
{
    control->setFocus(Qt::OtherFocusReason);
    for (const QChar c : texto) {
        QTest::sendKeyEvent(QTest::Press, control, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, control, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Borra y escribe de nuevo el texto de una caja como lo haría el usuario.
inline void Reescribir(QLineEdit *caja, const QString &texto)
{
    caja->setFocus(Qt::OtherFocusReason);
    caja->selectAll();
    QTest::keyClick(caja, Qt::Key_Delete);
    Teclear(caja, texto);
}

// Diferencias entre lo guardado en cuentas, contabilidades y saldos de los apuntes
// y lo que resulta de recorrer los apuntes que quedan (vacío: todo coherente).
inline QStringList Incoherencias(EntornoCatalogos &e)
{
    QStringList errores;
    TFormDatos &d = e.d();
    tUsoConexion uso(d.DbVelquin);
    const QString hoy = Hoy().toString(Qt::ISODate);
    struct Cuenta {
        qint64 inicial = 0, saldo = 0, num = 0;
        QString fecha;
    };
    QMap<qint64, Cuenta> cuentas;
    {
        tSentencia s(d.DbVelquin, QStringLiteral("SELECT IndCuenta, SaldoInicial, Saldo, NumApuntes, UltFecha FROM BdCuentas"),
                     d.DbVelquin.RutaTabla(QStringLiteral("BdCuentas")));
        while (s.Paso())
            cuentas.insert(s.Entero(0), {s.Entero(1), s.Entero(2), s.Entero(3), s.Texto(4)});
    }
    QMap<qint64, qint64> acumulado, cuenta;
    QMap<qint64, QString> ultima;
    QMap<qint64, qint64> numConta;
    QMap<qint64, QString> ultimaConta;
    {
        tSentencia s(d.DbVelquin,
                     QStringLiteral("SELECT IdRegistro, pCuenta, pConta, pTipoOperacion, Importe, Saldo, Fecha "
                                    "FROM BdApuntes ORDER BY Fecha, IdRegistro"),
                     d.DbVelquin.RutaTabla(QStringLiteral("BdApuntes")));
        while (s.Paso()) {
            const qint64 id = s.Entero(0), c = s.Entero(1), conta = s.Entero(2);
            const qint64 importe = s.Entero(4);
            if (!acumulado.contains(c))
                acumulado[c] = cuentas.value(c).inicial;
            acumulado[c] += s.Entero(3) == 0 ? importe : -importe;
            if (s.Entero(5) != acumulado[c])
                errores << QStringLiteral("apunte %1: saldo %2, debería ser %3").arg(id).arg(s.Entero(5)).arg(acumulado[c]);
            cuenta[c] += 1;
            ultima[c] = s.Texto(6);
            numConta[conta] += 1;
            ultimaConta[conta] = s.Texto(6);
        }
    }
    for (auto it = cuentas.cbegin(); it != cuentas.cend(); ++it) {
        const qint64 c = it.key();
        const qint64 saldo = acumulado.contains(c) ? acumulado[c] : it->inicial;
        const QString fecha = ultima.contains(c) ? ultima[c] : hoy;
        if (it->saldo != saldo || it->num != cuenta.value(c) || it->fecha != fecha)
            errores << QStringLiteral("cuenta %1: %2/%3/%4, debería ser %5/%6/%7")
                           .arg(c)
                           .arg(it->saldo)
                           .arg(it->num)
                           .arg(it->fecha)
                           .arg(saldo)
                           .arg(cuenta.value(c))
                           .arg(fecha);
    }
    tSentencia s(d.DbVelquin, QStringLiteral("SELECT IndConta, NumApuntes, UltFecha FROM BdContas"),
                 d.DbVelquin.RutaTabla(QStringLiteral("BdContas")));
    while (s.Paso()) {
        const qint64 conta = s.Entero(0);
        const QString fecha = ultimaConta.contains(conta) ? ultimaConta[conta] : hoy;
        if (s.Entero(1) != numConta.value(conta) || s.Texto(2) != fecha)
            errores << QStringLiteral("contabilidad %1: %2/%3, debería ser %4/%5")
                           .arg(conta)
                           .arg(s.Entero(1))
                           .arg(s.Texto(2))
                           .arg(numConta.value(conta))
                           .arg(fecha);
    }
    return errores;
}

} // namespace velquin::pruebas
