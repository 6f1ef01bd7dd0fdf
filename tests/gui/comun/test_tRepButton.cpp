// Botón que se repite: primera repetición, las siguientes, fuera del botón,
// suelta, pista oculta mientras se mantiene y errores durante la repetición.
#include <stdexcept>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "gui/comun/tRepButton.h"

using namespace velquin;

namespace {

void MoverConBoton(QWidget *w, const QPoint &p)
{
    QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::NoButton, Qt::LeftButton,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

struct Boton {
    QWidget w;
    tRepButton *b = new tRepButton(&w);
    Boton(bool repetir)
    {
        b->setGeometry(10, 10, 32, 28);
        b->setToolTip(QStringLiteral("Mes siguiente"));
        b->fRepeticion = repetir;
        b->RepeatPause = 100;
        w.resize(100, 60);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
    }
};

} // namespace

class PruebaRepButton : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void repeticionMientrasSeMantiene()
    {
        Boton x(true);
        QSignalSpy clics(x.b, &tRepButton::clicked);
        QVERIFY(!x.b->Temporizador());

        QTest::mousePress(x.b, Qt::LeftButton);
        QVERIFY(x.b->Temporizador());
        QVERIFY(x.b->Temporizador()->isActive());
        QCOMPARE(x.b->Temporizador()->interval(), 400);
        QVERIFY(x.b->toolTip().isEmpty()); // sin pista mientras se repite
        QCOMPARE(clics.count(), 0);

        // Cada vencimiento repite el clic; tras el primero el intervalo es el corto.
        x.b->TimerExpired();
        QCOMPARE(clics.count(), 1);
        QCOMPARE(x.b->Temporizador()->interval(), 100);
        x.b->TimerExpired();
        QCOMPARE(clics.count(), 2);

        // Fuera del botón deja de verse apretado y no se repite; al volver, sí.
        MoverConBoton(x.b, QPoint(80, 80));
        QVERIFY(!x.b->isDown());
        x.b->TimerExpired();
        QCOMPARE(clics.count(), 2);
        MoverConBoton(x.b, QPoint(5, 5));
        QVERIFY(x.b->isDown());
        x.b->TimerExpired();
        QCOMPARE(clics.count(), 3);

        // Soltar sobre el botón añade el clic corriente, para el temporizador y devuelve la pista.
        QTest::mouseRelease(x.b, Qt::LeftButton);
        QCOMPARE(clics.count(), 4);
        QVERIFY(!x.b->Temporizador()->isActive());
        QCOMPARE(x.b->toolTip(), QStringLiteral("Mes siguiente"));
    }

    void conElRelojDeVerdad()
    {
        Boton x(true);
        x.b->InitRepeatPause = 30;
        x.b->RepeatPause = 10;
        QSignalSpy clics(x.b, &tRepButton::clicked);
        QTest::mousePress(x.b, Qt::LeftButton);
        QTRY_VERIFY(clics.count() >= 3);
        QTest::mouseRelease(x.b, Qt::LeftButton);
        const int total = int(clics.count());
        QVERIFY(!x.b->Temporizador()->isActive());
        QCoreApplication::processEvents();
        QCOMPARE(clics.count(), total);
    }

    void sinRepeticionEsUnBotonCorriente()
    {
        Boton x(false);
        QSignalSpy clics(x.b, &tRepButton::clicked);
        QTest::mousePress(x.b, Qt::LeftButton);
        QVERIFY(!x.b->Temporizador());
        QCOMPARE(x.b->toolTip(), QStringLiteral("Mes siguiente"));
        QTest::mouseRelease(x.b, Qt::LeftButton);
        QCOMPARE(clics.count(), 1);
    }

    void unErrorParaLaRepeticion()
    {
        Boton x(true);
        connect(x.b, &tRepButton::clicked, [] { throw std::runtime_error("fallo"); });
        QTest::mousePress(x.b, Qt::LeftButton);
        bool lanzado = false;
        try {
            x.b->TimerExpired();
        } catch (const std::runtime_error &) {
            lanzado = true;
        }
        QVERIFY(lanzado);
        QVERIFY(!x.b->Temporizador()->isActive());
        disconnect(x.b, &tRepButton::clicked, nullptr, nullptr);
        QTest::mouseRelease(x.b, Qt::LeftButton);
    }
};

QTEST_MAIN(PruebaRepButton)
#include "test_tRepButton.moc"
