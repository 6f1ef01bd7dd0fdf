// Ventana principal: pregunta de cierre, pistas, primer tic y geometría.
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStatusTipEvent>
#include <QTest>
#include <QTimer>

#include "core/opciones/Opciones.h"
#include "core/comun/Reloj.h"
#include "gui/principal/Arranque.h"
#include "gui/principal/TFormPrincipal.h"
#include "gui/principal/VentanasPrograma.h"
#include "support/Respondedor.h"

using namespace velquin;
using velquin::pruebas::CarpetaProgramaTemporal;
using velquin::pruebas::Respondedor;

// Test cases for the main window. Each test gets a new CarpetaProgramaTemporal from init and
// options reset through PorDefecto with a 1024x768 size. cleanup hands FijarAhora a null QDateTime
// before the folder is dropped, so a clock fixed by one test never reaches the next.
class PruebaPrincipal : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { PrepararAplicacion(); }

    void init()
    {
        m_carpeta = std::make_unique<CarpetaProgramaTemporal>();
        Opciones().PorDefecto(QSize(1024, 768));
    }
    void cleanup()
    {
        FijarAhora(QDateTime());
        m_carpeta.reset();
    }

    void cierrePreguntaConNoPorDefecto()
    {
        Respondedor r;
        TFormPrincipal v;
        v.show();
        // The Respondedor is primed with "no" before close, so the exit question is refused: close
        // returns false and the window stays shown.
        r.Responder(false);
        QVERIFY(!v.close());
        QVERIFY(v.isVisible());
        QCOMPARE(r.Ultimo().titulo, QStringLiteral("Salir del programa"));
        QCOMPARE(r.Ultimo().texto, QStringLiteral("¿Terminamos la ejecución del programa?"));
        // The second button, No, must be the default one.
        QVERIFY(r.Ultimo().segundoPorDefecto);
        QCOMPARE(r.Ultimo().botones, int(BotonesSiNo));
        // Refusing to exit must not write the options file.
        QVERIFY(!QFile::exists(Opciones().FicheroOpciones()));
        // "&Sí": se cierra y se guardan las opciones con la geometría.
        r.Responder(true);
        // The resize comes before the accepted close, so a separate tOpciones read back from the
        // file proves that the saved width is the window's current width.
        v.resize(700, 500);
        QVERIFY(v.close());
        QVERIFY(QFile::exists(Opciones().FicheroOpciones()));
        tOpciones leidas;
        leidas.Cargar();
        QCOMPARE(int(leidas.AnchoVentanaPrincipal()), v.width());
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    void pistasEnLaBarraDeEstado()
    {
        TFormPrincipal v;
        QAction *salir = v.Accion(QStringLiteral("AccSalir"));
        QVERIFY(salir);
        QCOMPARE(salir->toolTip(), QStringLiteral("Salir"));
        QCOMPARE(salir->statusTip(), QStringLiteral("Salir del programa"));
        // A status-tip event is sent straight to the window. The hint panel must show the tip with
        // one leading space, and an empty tip must clear it.
        QStatusTipEvent e(salir->statusTip());
        QCoreApplication::sendEvent(&v, &e);
        QCOMPARE(v.PnlHint()->text(), QStringLiteral(" Salir del programa"));
        QStatusTipEvent vacio{QString()};
        QCoreApplication::sendEvent(&v, &vacio);
        QVERIFY(v.PnlHint()->text().isEmpty());
    }

    void fechaYHoraEnLaBarraDeEstado()
    {
        // With the clock fixed at 08:04:59, the panels show day/month/year and hours:minutes only.
        // Seconds are dropped, not rounded, so the time reads 08:04 and not 08:05.
        FijarAhora(QDateTime(QDate(2024, 3, 5), QTime(8, 4, 59)));
        TFormPrincipal v;
        QCOMPARE(v.PnlFecha()->text(), QStringLiteral("05/03/2024"));
        QCOMPARE(v.PnlHora()->text(), QStringLiteral("08:04"));
    }

    void primerTicAnotaLaCopiaYMuestraElAvisoDeMoneda()
    {
        Respondedor r;
        FijarAhora(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
        QVERIFY(!Opciones().AvisoMonedaMostrado());
        TFormPrincipal v;
        v.show();
        bool visto = false;
        // The zero-delay timer runs inside the modal loop that TimerIntroTimer opens for the
        // currency notice. It ticks "don't show again" and presses Aceptar, so the tick can
        // return, and visto proves the notice actually appeared.
        QTimer::singleShot(0, [&] {
            auto *aviso = qobject_cast<TFormAvisoMoneda *>(QApplication::activeModalWidget());
            QVERIFY(aviso);
            visto = true;
            aviso->CheckNoVolver()->setChecked(true);
            aviso->findChild<QPushButton *>(QStringLiteral("BtnAceptar"))->click();
        });
        v.TimerIntroTimer();
        QVERIFY(visto);
        QVERIFY(Opciones().AvisoMonedaMostrado());
        QVERIFY(!Opciones().AvisoMonedaAlArrancar());
        // The first tick also records the fixed date as the last copy date.
        QVERIFY(Opciones().HayFechaUltimaCopia());
        QCOMPARE(Opciones().FechaUltimaCopia().date(), QDate(2024, 3, 5));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    void geometriaRecordadaMaximizada()
    {
        tOpciones &o = Opciones();
        o.FijarRecordarVentanas(true);
        // State 2 must make the window start maximized. With state 0, the remembered 640x480 size
        // is applied instead.
        o.FijarEstadoVentanaPrincipal(2);
        o.FijarAnchoVentanaPrincipal(640);
        o.FijarAltoVentanaPrincipal(480);
        o.FijarIzquierdaVentanaPrincipal(10);
        o.FijarArribaVentanaPrincipal(20);
        TFormPrincipal v;
        QVERIFY(v.property("arrancarMaximizada").toBool());
        o.FijarEstadoVentanaPrincipal(0);
        TFormPrincipal w;
        QVERIFY(!w.property("arrancarMaximizada").toBool());
        QCOMPARE(w.size(), QSize(640, 480));
    }

private:
    std::unique_ptr<CarpetaProgramaTemporal> m_carpeta;
};

QTEST_MAIN(PruebaPrincipal)
#include "test_TFormPrincipal.moc"
