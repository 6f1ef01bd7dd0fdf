// Cuentas: alta con saldo inicial, cambio del saldo inicial (recalcula) y de
// otros datos (no recalcula), baja con apuntes y saldos negativos en rojo.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "core/bd/ModeloTabla.h"
#include "gui/catalogos/ApoyoCatalogos.h"
#include "gui/catalogos/TFormCuentas.h"
#include "gui/catalogos/TFormEdCuentas.h"
#include "support/CasosImportes.h"

using namespace velquin;
using namespace velquin::pruebas;

class PruebaCuentas : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { PrepararAplicacion(); }

    // Each answer queued on the responder is used by the next message box in order. This test
    // queues three, one for each action tried on the empty table, and then reads them back by
    // position.
    void tablaVaciaYAltas()
    {
        EntornoCatalogos e;
        Respondedor r;
        TFormCuentas v;
        v.show();
        QCOMPARE(v.PnlNumRegistros()->text(), QStringLiteral("0"));
        // Sin cuentas: editar, eliminar y buscar avisan.
        r.Responder().Responder().Responder();
        v.Accion(QStringLiteral("AccEditar"))->trigger();
        v.Accion(QStringLiteral("AccEliminar"))->trigger();
        v.Accion(QStringLiteral("AccBuscar"))->trigger();
        QCOMPARE(r.Avisos().value(0).titulo, QStringLiteral("Editar Cuenta"));
        QCOMPARE(r.Avisos().value(0).texto, QStringLiteral("No hay registro de datos seleccionado."));
        QCOMPARE(r.Avisos().value(1).titulo, QStringLiteral("Eliminar Cuenta"));
        QCOMPARE(r.Avisos().value(2).texto, QStringLiteral("No hay registros disponibles en esta base de datos"));

        // Opens the editor through the add action, fills in the name and an abbreviation of at
        // most five characters, and checks that Aceptar stays disabled until the initial balance
        // is typed. Aceptar should then close the editor.
        auto alta = [&](const QString &nombre, const char *saldo) {
            return ConVentanaModal<TFormEdCuentas>([&] { v.Accion(QStringLiteral("AccAnadir"))->trigger(); },
                                                   [&](TFormEdCuentas *ed) {
                                                       Teclear(ed->EditCuenta(), nombre);
                                                       Teclear(ed->EditCuentaAbrev(), nombre.left(5));
                                                       QVERIFY(!ed->BtnAceptar()->isEnabled());
                                                       Teclear(ed->EditSaldoInicial(), QString::fromLatin1(saldo));
                                                       QVERIFY(ed->BtnAceptar()->isEnabled());
                                                       ed->BtnAceptar()->click();
                                                       QVERIFY(!ed->isVisible());
                                                   });
        };
        // La primera cuenta recibe el 1; saldo = inicial, sin apuntes, fecha de hoy.
        QVERIFY(alta(QStringLiteral("Cuenta nómina"), "1.234,5"));
        // Amounts are stored in ten-thousandths. "1.234,5" becomes 1234.5 × 10000 = 12345000, and
        // "-20" becomes -200000, as the two queries below expect.
        QVERIFY(alta(QStringLiteral("Caja"), "-20"));
        // The new account starts with its current balance equal to its initial balance and with
        // zero entries.
        QCOMPARE(e.Valor(QStringLiteral("SELECT IndCuenta || '/' || Saldo || '/' || SaldoInicial || '/' || NumApuntes "
                                        "|| '/' || UltFecha FROM BdCuentas WHERE Cuenta = 'Cuenta nómina'"))
                     .toString(),
                 QStringLiteral("1/12345000/12345000/0/2024-03-05"));
        QCOMPARE(e.Valor(QStringLiteral("SELECT IndCuenta || '/' || Saldo FROM BdCuentas WHERE Cuenta = 'Caja'"))
                     .toString(),
                 QStringLiteral("2/-200000"));
        QCOMPARE(v.PnlNumRegistros()->text(), QStringLiteral("2"));
        // La última cuenta sí se puede eliminar.
        QVERIFY(v.Tabla().Locate(QStringLiteral("IndCuenta"), 2));
        // Each deletion queues one "yes" for the confirmation and then accepts the editor, which
        // opens in delete mode. Deleting account 2 first, and then whatever row stays selected,
        // empties the table.
        r.Responder(true);
        QVERIFY(ConVentanaModal<TFormEdCuentas>([&] { v.Accion(QStringLiteral("AccEliminar"))->trigger(); },
                                                [&](TFormEdCuentas *ed) { ed->BtnAceptar()->click(); }));
        r.Responder(true);
        QVERIFY(ConVentanaModal<TFormEdCuentas>([&] { v.Accion(QStringLiteral("AccEliminar"))->trigger(); },
                                                [&](TFormEdCuentas *ed) { ed->BtnAceptar()->click(); }));
        QCOMPARE(e.Contar(QStringLiteral("BdCuentas")), 0);
        // Completo fails the test if any queued answer was never used, and Informe explains which.
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    void cambiarSaldoInicialRecalculaYOtrosCambiosNo()
    {
        EntornoCatalogos e;
        Respondedor r;
        const qint64 banco = AnadirCuenta(e.d(), QStringLiteral("Banco"), Dinero::DesdeUnidades(100));
        // One entry of each kind. The expected 130,00 below fits 100 + 50 − 20 if the amounts 5000
        // and 2000 are read as 50 and 20.
        const qint64 a = e.Apunte(1, banco, 1, 1, QDate(2024, 1, 5), 0, 5000);
        e.Apunte(1, banco, 1, 1, QDate(2024, 1, 9), 1, 2000);
        // Saldo estropeado a propósito: cambiar solo el nombre no lo toca.
        e.Ejecutar(QStringLiteral("UPDATE BdApuntes SET Saldo = 1 WHERE IdRegistro = ?1"), {a});
        TFormCuentas v;
        v.show();
        QVERIFY(ConVentanaModal<TFormEdCuentas>([&] { v.Accion(QStringLiteral("AccEditar"))->trigger(); },
                                                [&](TFormEdCuentas *ed) {
                                                    QCOMPARE(ed->EditSaldoInicial()->text(), QStringLiteral("100,00"));
                                                    QCOMPARE(ed->EditSaldo()->text(), QStringLiteral("130,00"));
                                                    Reescribir(ed->EditCuenta(), QStringLiteral("Banco Uno"));
                                                    ed->BtnAceptar()->click();
                                                }));
        QCOMPARE(e.Valor(QStringLiteral("SELECT Saldo FROM BdApuntes WHERE IdRegistro = ?1"), {a}).toLongLong(), 1);
        QCOMPARE(e.Valor(QStringLiteral("SELECT Cuenta FROM BdCuentas")).toString(), QStringLiteral("Banco Uno"));
        // Otro saldo inicial: todos los saldos de la cuenta desde el principio.
        QVERIFY(ConVentanaModal<TFormEdCuentas>([&] { v.Accion(QStringLiteral("AccEditar"))->trigger(); },
                                                [&](TFormEdCuentas *ed) {
                                                    Reescribir(ed->EditSaldoInicial(), QStringLiteral("-10"));
                                                    ed->BtnAceptar()->click();
                                                    QVERIFY(!ed->isVisible());
                                                }));
        // An empty result means the deliberately wrong balance was also recalculated. The expected
        // 200000 fits −10 + 50 − 20 = 20 in ten-thousandths.
        QVERIFY2(Incoherencias(e).isEmpty(), qPrintable(Incoherencias(e).join(QLatin1Char('\n'))));
        QCOMPARE(e.Valor(QStringLiteral("SELECT Saldo FROM BdCuentas")).toLongLong(), 200000);

        // Saldos negativos en rojo: el inicial (-10) y, con un gasto grande, el actual.
        e.Apunte(1, banco, 1, 1, QDate(2024, 2, 1), 1, 10000);
        v.Tabla().Refresh();
        QVERIFY(v.CeldaNegativa(0, QStringLiteral("SaldoInicial")));
        QVERIFY(v.CeldaNegativa(0, QStringLiteral("cSaldoInicial")));
        QVERIFY(v.CeldaNegativa(0, QStringLiteral("Saldo")));
        // A text column is never painted as negative.
        QVERIFY(!v.CeldaNegativa(0, QStringLiteral("Cuenta")));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    void eliminarConApuntesMantieneLasContabilidades()
    {
        EntornoCatalogos e;
        Respondedor r;
        const qint64 banco = AnadirCuenta(e.d(), QStringLiteral("Banco"), Dinero::DesdeUnidades(100));
        const qint64 caja = AnadirCuenta(e.d(), QStringLiteral("Caja"), Dinero());
        e.Apunte(1, caja, 1, 1, QDate(2024, 1, 5), 0, 5000);
        e.Apunte(1, banco, 1, 1, QDate(2024, 1, 9), 1, 2000);
        e.Apunte(1, banco, 1, 1, QDate(2024, 2, 20), 1, 2000); // la última fecha de la contabilidad
        TFormCuentas v;
        v.show();
        QVERIFY(v.Tabla().Locate(QStringLiteral("IndCuenta"), banco));
        // Two "yes" answers are queued. The later one, read through Ultimo, is the warning that
        // the account still has entries.
        r.Responder(true).Responder(true);
        QVERIFY(ConVentanaModal<TFormEdCuentas>([&] { v.Accion(QStringLiteral("AccEliminar"))->trigger(); },
                                                [&](TFormEdCuentas *ed) {
                                                    // In delete mode the second data panel is disabled,
                                                    // so only the confirmation can be used.
                                                    QVERIFY(!ed->PnlDatos2()->isEnabled());
                                                    ed->BtnAceptar()->click();
                                                    QVERIFY(!ed->isVisible());
                                                }));
        QVERIFY(r.Ultimo().texto.startsWith(QStringLiteral("Esta Cuenta tiene 2 apuntes asociados.")));
        // Only the Caja entry survives, because both Banco entries go with their account.
        QCOMPARE(e.Contar(QStringLiteral("BdApuntes")), 1);
        // La contabilidad ya no cuenta los apuntes borrados ni su fecha.
        QCOMPARE(e.Valor(QStringLiteral("SELECT NumApuntes || '/' || UltFecha FROM BdContas")).toString(),
                 QStringLiteral("1/2024-01-05"));
        QVERIFY2(Incoherencias(e).isEmpty(), qPrintable(Incoherencias(e).join(QLatin1Char('\n'))));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    void columnasDeMonedaAlternativa()
    {
        EntornoCatalogos e;
        Opciones().FijarMonedaIniciada(true);
        Opciones().FijarSimboloMonedaAlternativa(QStringLiteral("Pts"));
        // The options persist across iterations. A new form is built each time so that it reads
        // the current display setting.
        for (bool presentar : {false, true}) {
            Opciones().FijarPresentarMonedaAlternativa(presentar);
            TFormCuentas v;
            const int columna = v.Modelo()->ColumnaDeCampo(QStringLiteral("cSaldo"));
            // The alternative-currency column is labelled with the configured symbol whether it is
            // shown or not. Only its visibility follows the option.
            QCOMPARE(v.Modelo()->headerData(columna, Qt::Horizontal).toString(), QStringLiteral("Saldo (Pts)"));
            QCOMPARE(v.DBGrid()->isColumnHidden(columna), !presentar);
            // Column 4 keeps the main currency symbol in its header.
            QCOMPARE(v.Modelo()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Saldo Inicial (€)"));
        }
    }

    // El saldo inicial tecleado con puntos de miles: se guarda como se lee en
    // España (también en negativo); lo mal escrito se niega diciendo cómo se ha leído.
    void saldoInicialConMiles()
    {
        EntornoCatalogos e;
        Respondedor r;
        TFormCuentas v;
        v.show();
        QList<tCasoImporte> casos = CasosImportes();
        // A negative amount with thousands separators is added to the shared cases: "-1.250,5"
        // gives −1250.5 × 10000 = −12505000.
        casos.append({"-1.250,5", -12505000, nullptr});
        // The counter gives each case its own name and abbreviation, so no case clashes with an
        // account saved by an earlier one.
        int n = 0;
        for (const tCasoImporte &c : casos) {
            const QString nombre = QStringLiteral("Cuenta %1").arg(++n);
            // A case that should be rejected uses exactly one queued answer, for its error
            // message. Accepted cases use none.
            if (c.aviso)
                r.Responder();
            QVERIFY(ConVentanaModal<TFormEdCuentas>([&] { v.Accion(QStringLiteral("AccAnadir"))->trigger(); },
                                                    [&](TFormEdCuentas *ed) {
                                                        Teclear(ed->EditCuenta(), nombre);
                                                        Teclear(ed->EditCuentaAbrev(), QStringLiteral("C%1").arg(n));
                                                        TeclearImporte(ed->EditSaldoInicial(),
                                                                       QString::fromUtf8(c.teclas));
                                                        ed->BtnAceptar()->click();
                                                        QCOMPARE(ed->isVisible(), c.aviso != nullptr);
                                                    }));
            const QVariant saldo = e.Valor(QStringLiteral("SELECT SaldoInicial FROM BdCuentas WHERE Cuenta = ?1"), {nombre});
            // A rejected amount leaves the editor open and saves no row, so the query returns
            // nothing or null. The message has to start with the expected explanation of how the
            // text was read.
            if (c.aviso) {
                QVERIFY(!saldo.isValid() || saldo.isNull());
                QVERIFY2(r.Ultimo().texto.startsWith(QString::fromUtf8(c.aviso)), qPrintable(r.Ultimo().texto));
            } else {
                QCOMPARE(saldo.toLongLong(), c.diezmilesimas);
            }
        }
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }
};

QTEST_MAIN(PruebaCuentas)
#include "test_Cuentas.moc"
