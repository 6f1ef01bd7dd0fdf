#pragma once
// Apoyo de las pruebas del diario: una carpeta con dos contabilidades, tres
// cuentas y unos apuntes de ejemplo, y atajos para elegir en las listas como
// lo hace el usuario (un clic que elige un elemento).
#include <QComboBox>

#include "gui/comun/ComboBusqueda.h"
#include "gui/catalogos/ApoyoCatalogos.h"

namespace velquin::pruebas {

class EntornoDiario : public EntornoCatalogos {
public:
    EntornoDiario()
    {
        // La carpeta de plantilla se creó con la fecha real: la contabilidad sin apuntes lleva la de hoy.
        Ejecutar(QStringLiteral("UPDATE BdContas SET UltFecha = '2024-03-05'"));
        Ejecutar(QStringLiteral("INSERT INTO BdContas (Conta, ContaAbrev, UltFecha, NumApuntes, IndConta) "
                                "VALUES ('Ahorro', 'Ahorro', '2024-03-05', 0, 2)"));
        banco = AnadirCuenta(d(), QStringLiteral("Banco"), Dinero::DesdeUnidades(1000));
        caja = AnadirCuenta(d(), QStringLiteral("Caja"), Dinero::DesdeUnidades(50));
        tarjeta = AnadirCuenta(d(), QStringLiteral("Tarjeta"), Dinero());
        general = Clase(QStringLiteral("Ingresos y Gastos"));
        especiales = Clase(QStringLiteral("Grupos Especiales"));
        nomina = Grupo(QStringLiteral("Nómina"));
        comida = Grupo(QStringLiteral("Alimentación"));
        luz = Grupo(QStringLiteral("Luz, agua y gas"));
        traspasos = Grupo(QStringLiteral("Traspasos"));
    }

    qint64 Clase(const QString &nombre)
    {
        return Valor(QStringLiteral("SELECT IndClase FROM BdClases WHERE Clase = ?1"), {nombre}).toLongLong();
    }
    qint64 Grupo(const QString &nombre)
    {
        return Valor(QStringLiteral("SELECT IndGrupo FROM BdGrupos WHERE Grupo = ?1"), {nombre}).toLongLong();
    }
    // Apunte de la clase general en la contabilidad 1.
    qint64 Mov(qint64 cuenta, qint64 grupo, const QDate &fecha, qint64 tipo, qint64 centimos,
               const QString &concepto = QStringLiteral("Apunte"), qint64 conta = 1)
    {
        return Apunte(conta, cuenta, grupo == traspasos ? especiales : general, grupo, fecha, tipo, centimos, concepto);
    }
    qint64 Saldo(qint64 id)
    {
        return Valor(QStringLiteral("SELECT Saldo FROM BdApuntes WHERE IdRegistro = ?1"), {id}).toLongLong();
    }
    qint64 SaldoCuenta(qint64 cuenta)
    {
        return Valor(QStringLiteral("SELECT Saldo FROM BdCuentas WHERE IndCuenta = ?1"), {cuenta}).toLongLong();
    }

    qint64 banco = 0, caja = 0, tarjeta = 0;
    qint64 general = 0, especiales = 0;
    qint64 nomina = 0, comida = 0, luz = 0, traspasos = 0;
};

// Elige en una lista el elemento de la clave dada como lo haría un clic.
inline void Elegir(QComboBox *lista, qint64 clave)
{
    const int i = lista->findData(QVariant(clave));
    QVERIFY2(i >= 0, qPrintable(lista->objectName()));
    lista->setCurrentIndex(i);
    Q_EMIT lista->activated(i);
}

// Importe en diezmilésimas de un número de céntimos (lo que guarda la tabla).
constexpr qint64 C(qint64 centimos)
{
    return centimos * 100;
}

} // namespace velquin::pruebas
