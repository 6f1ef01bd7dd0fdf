// Conciliar cuenta: la acción del diario con una cuenta filtrada, la cabecera tecleada
// ("1.250,00"), el punteo con la barra espaciadora y la diferencia exacta, Cerrar solo a
// cero, Posponer que conserva todo y Cancelar que quita solo lo de esta vez, el ajuste.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "core/conciliacion/Conciliacion.h"
#include "gui/apuntes/ApoyoDiario.h"
#include "gui/apuntes/TFormApuntes.h"
#include "gui/conciliacion/TFormConciliacion.h"

using namespace velquin;
using namespace velquin::pruebas;

namespace {

// Clears the box with Select-all plus Backspace and then types key by key, so the text goes
// through the box's normal key handling. editingFinished is then emitted by hand, because focus
// never leaves the box and Return is not pressed.
void Teclear(QLineEdit *caja, const QString &texto)
{
    caja->setFocus();
    caja->selectAll();
    QTest::keyClick(caja, Qt::Key_Backspace);
    QTest::keyClicks(caja, texto);
    Q_EMIT caja->editingFinished();
}

// Puntea con la barra espaciadora la fila dada.
void Puntear(TFormConciliacion &v, int fila)
{
    // Makes the row current, then sends Space to the grid. Pressing it again on a punteado row
    // takes the mark off, as the postpone test relies on.
    v.GridApuntes()->setCurrentIndex(v.Modelo()->index(fila, 0));
    QTest::keyClick(v.GridApuntes(), Qt::Key_Space);
}

} // namespace

class PruebaTFormConciliacion : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { PrepararAplicacion(); }

    void punteaConEspacioYCierraSoloConDiferenciaCero()
    {
        EntornoDiario e;
        Respondedor r;
        // Banco: 1.000,00 inicial; marzo: -45,23, +1.850,00, -23,80; abril: -10,00.
        const qint64 luz = e.Mov(e.banco, e.luz, QDate(2024, 3, 3), 1, 4523, QStringLiteral("Luz"));
        const qint64 nomina = e.Mov(e.banco, e.nomina, QDate(2024, 3, 25), 0, 185000, QStringLiteral("Nómina"));
        const qint64 super = e.Mov(e.banco, e.comida, QDate(2024, 3, 5), 1, 2380, QStringLiteral("Súper"));
        const qint64 abril = e.Mov(e.banco, e.comida, QDate(2024, 4, 2), 1, 1000, QStringLiteral("Pan"));
        Opciones().FijarContaFiltroApuntes(1);
        TFormApuntes diario;
        diario.show();
        QAction *acc = diario.Accion(QStringLiteral("AccConciliar"));
        QVERIFY(acc);
        QVERIFY(diario.MenApuntes()->actions().contains(acc));
        // The conciliation action stays disabled until a single account is filtered in the diary.
        QVERIFY(!acc->isEnabled()); // sin cuenta filtrada
        Elegir(diario.LuCuenta(), e.banco);
        QVERIFY(acc->isEnabled());

        QVERIFY(ConVentanaModal<TFormConciliacion>([&] { acc->trigger(); }, [&](TFormConciliacion *v) {
            QVERIFY(v->windowTitle().contains(QStringLiteral("Banco")));
            Teclear(v->EditFechaFin(), QStringLiteral("31032024"));
            // Read with Spanish separators, "2.781,0" is 2,781.00, i.e. 278100 cents.
            Teclear(v->EditSaldoFinal(), QStringLiteral("2.781,0"));
            // The statement name comes from the end date typed in: 31/03/2024 gives "2024-03".
            QVERIFY(v->EditExtracto()->text() == QStringLiteral("2024-03"));
            // Los de marzo primero; el de abril aparte, en gris, y no se puntea.
            QCOMPARE(v->Modelo()->rowCount(), 4);
            QCOMPARE(v->Modelo()->Apunte(3).id, abril);
            QVERIFY(v->Modelo()->Posterior(3));
            Puntear(*v, 3);
            QVERIFY(!v->Modelo()->Apunte(3).punteado);
            Puntear(*v, 0); // luz
            Puntear(*v, 1); // súper
            // The difference is final balance − (opening + punteado): 278100 − (100000 − 4523 −
            // 2380) = 185003 cents. It is not zero, so Cerrar stays disabled.
            QCOMPARE(v->Cifras().diferencia, Dinero::DesdeCentimos(278100 - 100000 + 4523 + 2380));
            QVERIFY(!v->BtnCerrar()->isEnabled());
            Puntear(*v, 2); // nómina: 1.000 - 45,23 - 23,80 + 1.850 = 2.780,97
            // With all three March entries punteado, the computed balance is 278097 cents; 278100
            // − 278097 = 3 cents, shown as "0,03".
            QCOMPARE(v->PnlDiferencia()->text(), QStringLiteral("Diferencia: 0,03"));
            // El saldo final bien escrito: cuadra y se cierra.
            Teclear(v->EditSaldoFinal(), QStringLiteral("2.780,97"));
            QVERIFY2(v->Cifras().diferencia.EsCero(), qPrintable(v->PnlDiferencia()->text()));
            QVERIFY(v->PnlCifras()->text().contains(QStringLiteral("saldo calculado 2.780,97")));
            QVERIFY(v->BtnCerrar()->isEnabled());
            v->BtnCerrar()->click();
        }));
        // Closing conciliates only the punteado entries. April's stays Pendiente, and the closed
        // record keeps the statement name and 2,780.97.
        for (qint64 id : {luz, nomina, super})
            QVERIFY(EstaConciliado(e.d(), id));
        QCOMPARE(EstadoApunte(e.d(), abril), tEstadoConciliacion::Pendiente);
        tConciliacion c;
        QVERIFY(tServicioConciliacion(e.d()).UltimaCerrada(e.banco, &c));
        QCOMPARE(c.extracto, QStringLiteral("2024-03"));
        QCOMPARE(c.saldoFinal, Dinero::DesdeCentimos(278097));
        // Completo is checked last in each test, with Informe as the failure text.
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    void diarioFiltraPorEstadoYMuestraElSaldoConciliado()
    {
        EntornoDiario e;
        Respondedor r;
        const qint64 luz = e.Mov(e.banco, e.luz, QDate(2024, 3, 3), 1, 4523);
        e.Mov(e.banco, e.comida, QDate(2024, 3, 5), 1, 2380);
        e.Mov(e.banco, e.comida, QDate(2024, 3, 6), 1, 100);
        Opciones().FijarContaFiltroApuntes(1);
        TFormApuntes diario;
        diario.show();
        QLabel *saldo = diario.PnlSaldoConciliado();
        QVERIFY(saldo && !saldo->isVisible()); // sin cuenta filtrada
        Elegir(diario.LuCuenta(), e.banco);
        QTRY_VERIFY(saldo->isVisible());
        // The conciliated balance starts at the opening 1,000.00, since nothing is conciliated
        // yet.
        QCOMPARE(saldo->text(), QStringLiteral("1.000,00 €"));
        auto *cb = diario.findChild<QComboBox *>(QStringLiteral("CbEstado"));
        QVERIFY(cb);
        auto filtrar = [&](const QString &texto) {
            const int i = cb->findText(texto);
            cb->setCurrentIndex(i);
            Q_EMIT cb->activated(i);
            // setCurrentIndex does not emit activated, so it is emitted by hand to make the diary
            // filter. A text that is not found returns −1, so a missing entry fails the
            // comparison.
            return i < 0 ? -1 : diario.Tabla().RecordCount();
        };
        // Se puntea la luz y se pospone: punteada, no conciliada.
        QVERIFY(ConVentanaModal<TFormConciliacion>(
            [&] { diario.Accion(QStringLiteral("AccConciliar"))->trigger(); },
            [&](TFormConciliacion *v) {
                Teclear(v->EditFechaFin(), QStringLiteral("31032024"));
                Teclear(v->EditSaldoFinal(), QStringLiteral("954,77"));
                Puntear(*v, 0);
                v->findChild<QPushButton *>(QStringLiteral("BtnPosponer"))->click();
            }));
        // After postponing, luz is punteado but not conciliated. Pendientes counts the other two,
        // and Sin conciliar counts both kinds: 1 + 2 = 3.
        QCOMPARE(filtrar(QStringLiteral("Punteados")), 1);
        QCOMPARE(diario.Tabla().IdActual(), luz);
        QCOMPARE(filtrar(QStringLiteral("Pendientes")), 2);
        QCOMPARE(filtrar(QStringLiteral("Sin conciliar")), 3);
        QCOMPARE(filtrar(QStringLiteral("Conciliados")), 0);
        QCOMPARE(saldo->text(), QStringLiteral("1.000,00 €")); // lo punteado no cuenta
        // Al cerrar el extracto el diario se pone al día: filtro y saldo conciliado.
        QVERIFY(ConVentanaModal<TFormConciliacion>([&] { diario.Accion(QStringLiteral("AccConciliar"))->trigger(); },
                                                   [&](TFormConciliacion *v) { v->BtnCerrar()->click(); }));
        // The combo is still on "Conciliados" from the last filtrar call, so the refreshed diary
        // now shows exactly luz.
        QCOMPARE(diario.Tabla().RecordCount(), 1);
        QCOMPARE(saldo->text(), QStringLiteral("954,77 €"));
        QCOMPARE(filtrar(QStringLiteral("Punteados")), 0);
        QCOMPARE(filtrar(QStringLiteral("Todos los estados")), 3);
        diario.Accion(QStringLiteral("AccQuitarFiltroCuenta"))->trigger();
        QTRY_VERIFY(!saldo->isVisible());
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    void posponerConservaYCancelarQuitaSoloLoDeEstaVez()
    {
        EntornoDiario e;
        Respondedor r;
        e.Mov(e.banco, e.luz, QDate(2024, 3, 3), 1, 4523);
        e.Mov(e.banco, e.comida, QDate(2024, 3, 5), 1, 2380);
        e.Mov(e.banco, e.comida, QDate(2024, 3, 6), 1, 100);
        {
            // Each form lives in its own block, so the next one reads the state back from the
            // database rather than from a live window.
            TFormConciliacion v(e.banco);
            Teclear(v.EditFechaFin(), QStringLiteral("31032024"));
            Teclear(v.EditSaldoFinal(), QStringLiteral("900"));
            Puntear(v, 0);
            v.findChild<QPushButton *>(QStringLiteral("BtnPosponer"))->click();
        }
        qint64 id = 0;
        {
            TFormConciliacion v(e.banco);
            id = v.IdConciliacion();
            QVERIFY(id != 0);
            QCOMPARE(v.EditSaldoFinal()->text(), QStringLiteral("900,00"));
            QVERIFY(v.Modelo()->Apunte(0).punteado);
            // The postponed state comes back: one punteado entry worth −45.23 and the saved 900
            // shown as "900,00".
            QCOMPARE(v.Cifras().punteado, Dinero::DesdeCentimos(-4523));
            // Esta vez: se quita el de la luz y se puntean los otros dos; Cancelar lo deshace.
            Puntear(v, 0);
            Puntear(v, 1);
            Puntear(v, 2);
            Teclear(v.EditSaldoFinal(), QStringLiteral("1"));
            v.findChild<QPushButton *>(QStringLiteral("BtnCancelar"))->click();
        }
        tServicioConciliacion s(e.d());
        tConciliacion c;
        QVERIFY(s.Abierta(e.banco, &c));
        QCOMPARE(c.id, id);
        QCOMPARE(c.saldoFinal, Dinero::DesdeUnidades(900));
        // Cancelar undid only this session's changes: the postponed id, balance and single
        // punteado entry survive.
        QCOMPARE(s.Punteados(id).size(), 1);
        QCOMPARE(s.Cifras(id).punteado, Dinero::DesdeCentimos(-4523));
        // Una conciliación nueva que se cancela no deja nada.
        {
            TFormConciliacion v(e.caja);
            Puntear(v, 0);
            v.findChild<QPushButton *>(QStringLiteral("BtnCancelar"))->click();
        }
        // A conciliation opened for the first time and cancelled leaves no open record for the
        // account.
        QVERIFY(!s.Abierta(e.caja, nullptr));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    void ajusteExplicitoPorLaDiferencia()
    {
        EntornoDiario e;
        Respondedor r;
        e.Mov(e.tarjeta, e.comida, QDate(2024, 3, 3), 1, 5000);
        TFormConciliacion v(e.tarjeta);
        Teclear(v.EditFechaFin(), QStringLiteral("31032024"));
        Teclear(v.EditSaldoFinal(), QStringLiteral("-51,5"));
        Puntear(v, 0);
        // The card's opening is 0, so the difference is −5150 − (0 − 5000) = −150 cents, i.e.
        // −1.50.
        QCOMPARE(v.Cifras().diferencia, Dinero::DesdeCentimos(-150));
        // The yes is queued before the click because the confirmation blocks inside the click.
        r.Responder(true); // ¿Desea crear el ajuste?
        v.findChild<QPushButton *>(QStringLiteral("BtnAjuste"))->click();
        QVERIFY(r.Ultimo().texto.contains(QStringLiteral("-1,50")));
        QVERIFY(v.Cifras().diferencia.EsCero());
        // The adjustment is added as a second row marked "(ajuste)" and punteado at once, which
        // makes the difference zero.
        QCOMPARE(v.Modelo()->rowCount(), 2);
        QVERIFY(v.Modelo()->index(1, tModeloConciliacion::ColConcepto).data().toString().contains(QStringLiteral("(ajuste)")));
        v.BtnCerrar()->click();
        // The account balance now includes both the −50.00 movement and the −1.50 adjustment.
        QCOMPARE(e.SaldoCuenta(e.tarjeta), -5150 * 100);
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }
};

QTEST_MAIN(PruebaTFormConciliacion)
#include "test_TFormConciliacion.moc"
