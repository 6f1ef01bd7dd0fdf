// Botón arriba/abajo de las listas: pasos en una lista corriente y en una de
// búsqueda, aviso a la ventana tras cada paso, colocación junto a la lista.
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "gui/comun/Estilo.h"
#include "gui/comun/tComboUpDn.h"

using namespace velquin;

namespace {

struct Ventana {
    QWidget w;
    QComboBox *lista = new QComboBox(&w);
    tComboUpDn *updn = new tComboUpDn(&w);
    Ventana()
    {
        lista->addItems({QStringLiteral("Caja"), QStringLiteral("Cuenta corriente"), QStringLiteral("Ahorro")});
        lista->setGeometry(20, 16, 160, 26);
        updn->FijarAsociado(lista);
        w.resize(300, 120);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
    }
};

} // namespace

class PruebaComboUpDn : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { AplicarEstiloPrograma(); }

    // Sin lista asociada (ninguna, otro tipo de control o una lista ya destruida)
    // las flechas no cambian nada; al cambiar de lista solo se mueve la nueva.
    void sinListaNoHaceNadaYSigueALaUltima()
    {
        Ventana v;
        tComboUpDn updn(&v.w);
        QVERIFY(!updn.isEnabled());
        updn.Pulsar(true); // sin efecto ni fallo

        auto *caja = new QLineEdit(QStringLiteral("12"), &v.w);
        QSignalSpy editada(caja, &QLineEdit::textChanged);
        updn.FijarAsociado(caja);
        QVERIFY(updn.isEnabled());
        updn.Pulsar(false);
        updn.Pulsar(true);
        QCOMPARE(caja->text(), QStringLiteral("12"));
        QCOMPARE(editada.count(), 0);

        // La lista anterior queda suelta: ni se mueve ni, al destruirse, desactiva las flechas.
        v.lista->setCurrentIndex(0);
        auto *otra = new QComboBox(&v.w);
        otra->addItems({QStringLiteral("Enero"), QStringLiteral("Febrero")});
        otra->show();
        updn.FijarAsociado(v.lista);
        updn.FijarAsociado(otra);
        updn.Pulsar(true);
        QCOMPARE(v.lista->currentIndex(), 0);
        QCOMPARE(otra->currentIndex(), 1);
        delete v.lista;
        v.lista = nullptr;
        QVERIFY(updn.isEnabled());

        // La asociada destruida desactiva las flechas, que ya no la tocan.
        delete otra;
        QVERIFY(!updn.isEnabled());
        updn.Pulsar(false);
    }

    void pasosEnListaCorriente_data()
    {
        QTest::addColumn<int>("inicial");
        QTest::addColumn<bool>("arriba");
        QTest::addColumn<int>("final");
        QTest::addColumn<int>("avisos");
        QTest::newRow("abajo desde el último") << 2 << false << 1 << 1;
        QTest::newRow("abajo en el primero lo vuelve a elegir") << 0 << false << 0 << 1;
        QTest::newRow("abajo sin elección elige el primero") << -1 << false << 0 << 1;
        QTest::newRow("arriba sin elección no hace nada") << -1 << true << -1 << 0;
        QTest::newRow("arriba avanza") << 0 << true << 1 << 1;
        QTest::newRow("arriba en el último se queda") << 2 << true << 2 << 1;
    }
    void pasosEnListaCorriente()
    {
        QFETCH(int, inicial);
        QFETCH(bool, arriba);
        QFETCH(int, final);
        QFETCH(int, avisos);
        Ventana v;
        v.lista->setCurrentIndex(inicial);
        QSignalSpy activada(v.lista, &QComboBox::activated);
        // Con el ratón, sobre la flecha correspondiente.
        QTest::mouseClick(arriba ? v.updn->BotonArriba() : v.updn->BotonAbajo(), Qt::LeftButton);
        QCOMPARE(v.lista->currentIndex(), final);
        QCOMPARE(activada.count(), avisos);
        if (avisos)
            QCOMPARE(activada.last().at(0).toInt(), final);
    }

    void listaDesactivadaUOcultaNoCambia()
    {
        Ventana v;
        v.lista->setCurrentIndex(1);
        QSignalSpy activada(v.lista, &QComboBox::activated);
        v.lista->setEnabled(false);
        v.updn->Pulsar(true);
        v.lista->setEnabled(true);
        v.lista->hide();
        v.updn->Pulsar(false);
        QCOMPARE(v.lista->currentIndex(), 1);
        QCOMPARE(activada.count(), 0);
    }

    void pasosEnListaDeBusqueda()
    {
        Ventana v;
        tComboUpDn::MarcarComoBusqueda(v.lista);
        v.lista->setEditable(true);
        QSignalSpy activada(v.lista, &QComboBox::activated);

        // Sin texto: abajo va al primero; arriba no hace nada.
        v.lista->setCurrentIndex(-1);
        v.lista->setEditText(QString());
        v.updn->Pulsar(true);
        QCOMPARE(activada.count(), 0);
        v.updn->Pulsar(false);
        QCOMPARE(v.lista->currentIndex(), 0);
        QCOMPARE(activada.count(), 1);

        // Arriba va hacia el principio; en el primero no cambia nada.
        v.updn->Pulsar(true);
        QCOMPARE(v.lista->currentIndex(), 0);
        QCOMPARE(activada.count(), 1);

        // El texto ya no es el del elemento actual: se busca sin mayúsculas y luego se avanza.
        v.lista->setCurrentIndex(0);
        v.lista->setEditText(QStringLiteral("cuenta CORRIENTE"));
        v.updn->Pulsar(false);
        QCOMPARE(v.lista->currentIndex(), 2);
        QCOMPARE(activada.count(), 2);
        // En el último, abajo no cambia nada.
        v.updn->Pulsar(false);
        QCOMPARE(v.lista->currentIndex(), 2);
        QCOMPARE(activada.count(), 2);
        v.updn->Pulsar(true);
        QCOMPARE(v.lista->currentIndex(), 1);
        QCOMPARE(activada.count(), 3);

        // Desactivada también se recorre.
        v.lista->setEnabled(false);
        v.updn->Pulsar(true);
        QCOMPARE(v.lista->currentIndex(), 0);
    }

    void seColocaUnaSolaVez()
    {
        Ventana v;
        QVERIFY(v.updn->Colocado());
        QCOMPARE(v.updn->pos(), QPoint(20 + 160 + 2, 16));
        QCOMPARE(v.updn->height(), 26);
        QCOMPARE(v.updn->width(), tComboUpDn::kAncho);
        v.lista->move(40, 60);
        v.updn->hide();
        v.updn->show();
        QCOMPARE(v.updn->pos(), QPoint(182, 16));
    }

    void enUnaDisposicionLaColocaElla()
    {
        QWidget w;
        auto *fila = new QHBoxLayout(&w);
        fila->setSpacing(2);
        auto *lista = new QComboBox(&w);
        lista->addItem(QStringLiteral("Enero"));
        auto *updn = new tComboUpDn(&w);
        updn->FijarAsociado(lista);
        fila->addWidget(lista);
        fila->addWidget(updn);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(updn->x(), lista->geometry().right() + 1 + 2);
        QCOMPARE(updn->width(), tComboUpDn::kAncho);
    }
};

QTEST_MAIN(PruebaComboUpDn)
#include "test_tComboUpDn.moc"
