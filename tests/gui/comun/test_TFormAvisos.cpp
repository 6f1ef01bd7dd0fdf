// Ventana de avisos: medidas según el texto, botones y respuestas del teclado.
#include <cmath>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "core/comun/Avisos.h"
#include "gui/comun/Estilo.h"
#include "gui/comun/TFormAvisos.h"

using namespace velquin;

namespace {

// Defaults give an information notice with only Aceptar and the first button as default.
PeticionAviso Peticion(const QString &texto, int tipo = AvisoInformacion, int botones = BotonesAceptar,
                       bool segundo = false)
{
    PeticionAviso p;
    p.texto = texto;
    p.tipo = tipo;
    p.botones = botones;
    p.segundoPorDefecto = segundo;
    return p;
}

// Pulsa una tecla en la ventana modal en cuanto aparezca.
void PulsarEnModal(Qt::Key tecla)
{
    // PedirConfirmacion and PedirEleccion block in the modal's event loop, so a zero timer fires
    // inside that loop once the window is up; the key goes to the focused control to reach the
    // default and Escape handling.
    QTimer::singleShot(0, [tecla] {
        QWidget *w = QApplication::activeModalWidget();
        QVERIFY(w);
        QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, tecla);
    });
}

} // namespace

class PruebaAvisos : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        AplicarEstiloPrograma();
        // After this, PedirConfirmacion and PedirEleccion show a TFormAvisos, which
        // eleccionDeTresBotones checks with qobject_cast.
        InstalarVentanaAvisos();
    }

    void textoCortoCentrado()
    {
        TFormAvisos v;
        v.Preparar(Peticion(QStringLiteral("Fichero no encontrado")));
        QVERIFY(v.LblMensaje()->width() <= 199);
        // Short text gets a fixed width of icon plus 260 and the minimum height of 150.
        QCOMPARE(v.width(), TFormAvisos::kAnchoIcono + 260);
        QCOMPARE(v.height(), 150);
        QVERIFY(v.LblMensaje()->alignment() & Qt::AlignHCenter);
        QCOMPARE(v.windowTitle(), QStringLiteral("Información"));
        QVERIFY(v.BtnSegundo()->isHidden());
        QCOMPARE(v.BtnPrimero()->text(), QStringLiteral("&Aceptar"));
        // Botón centrado en su panel; icono a 10 píxeles de la etiqueta.
        QCOMPARE(v.BtnPrimero()->x(), int(std::nearbyint((v.width() - TFormAvisos::kAnchoBoton) / 2.0)));
        QCOMPARE(v.ImgAviso()->x(), v.LblMensaje()->x() - TFormAvisos::kAnchoIcono - 10);
    }

    void dosLineasAlineadasALaIzquierda()
    {
        TFormAvisos v;
        v.Preparar(Peticion(QStringLiteral("Primera línea\rSegunda")));
        QVERIFY(v.LblMensaje()->alignment() & Qt::AlignLeft);
        QVERIFY(!(v.LblMensaje()->alignment() & Qt::AlignHCenter));
        // \r in the request becomes \n in the label.
        QCOMPARE(v.LblMensaje()->text(), QStringLiteral("Primera línea\nSegunda"));
        // Más alta que una línea: el icono se alinea con la parte de arriba del texto.
        QCOMPARE(v.ImgAviso()->y(), v.LblMensaje()->y());
    }

    void textoLargoSeCortaA500()
    {
        TFormAvisos v;
        // Eighty copies of "palabra " are far wider than the cap, so the label is held at 500 and
        // wraps; the window is 500 + icon + 60 wide and at least 150 high.
        v.Preparar(Peticion(QString(QStringLiteral("palabra ")).repeated(80), AvisoError));
        QCOMPARE(v.LblMensaje()->width(), 500);
        QVERIFY(v.LblMensaje()->wordWrap());
        QCOMPARE(v.width(), 500 + TFormAvisos::kAnchoIcono + 60);
        QCOMPARE(v.height(), qMax(150, TFormAvisos::kAltoPanelBotones + v.LblMensaje()->height() + 80));
        QVERIFY(v.LblMensaje()->height() > 3 * QFontMetrics(v.LblMensaje()->font()).height());
        QCOMPARE(v.ImgAviso()->y(), v.LblMensaje()->y());
        QCOMPARE(v.windowTitle(), QStringLiteral("Error"));
    }

    void titulosDeCadaTipo()
    {
        // Types 0 to 4 in order; 0 and 4 both give "Error".
        const QStringList titulos{"Error", "Información", "Atención", "Confirmación", "Error"};
        for (int tipo = 0; tipo <= 4; ++tipo) {
            TFormAvisos v;
            v.Preparar(Peticion(QStringLiteral("x"), tipo));
            QCOMPARE(v.windowTitle(), titulos[tipo]);
        }
    }

    void botonesYRespuestas()
    {
        // Conjunto 0 con el segundo por defecto: Intro responde "&No".
        PulsarEnModal(Qt::Key_Return);
        // The boolean selects the second button as default, so Return answers No and gives false.
        QCOMPARE(PedirConfirmacion(QString(), QStringLiteral("¿Seguro?"), true, BotonesSiNo, AvisoConfirmacion), false);
        // Conjunto 0 con el primero por defecto: Intro responde "&Sí".
        PulsarEnModal(Qt::Key_Return);
        QCOMPARE(PedirConfirmacion(QString(), QStringLiteral("¿Seguro?"), false, BotonesSiNo, AvisoConfirmacion), true);
        // Escape en el conjunto 1 es "&Cancelar".
        PulsarEnModal(Qt::Key_Escape);
        // With two buttons, Escape presses the second; with Aceptar alone, it presses that one and
        // gives true.
        QCOMPARE(PedirConfirmacion(QString(), QStringLiteral("¿Seguir?"), false, BotonesAceptarCancelar,
                                   AvisoConfirmacion),
                 false);
        // Con "&Aceptar" solo, Escape lo pulsa.
        PulsarEnModal(Qt::Key_Escape);
        QCOMPARE(PedirConfirmacion(QString(), QStringLiteral("Hecho"), false, BotonesAceptar, AvisoInformacion), true);

        TFormAvisos v;
        v.Preparar(Peticion(QStringLiteral("¿?"), AvisoConfirmacion, BotonesAceptarCancelar));
        QCOMPARE(v.BtnPrimero()->text(), QStringLiteral("&Aceptar"));
        QCOMPARE(v.BtnSegundo()->text(), QStringLiteral("&Cancelar"));
        // The second button sits the width of a button plus 40 to the right of the first.
        QCOMPARE(v.BtnSegundo()->x(), v.BtnPrimero()->x() + TFormAvisos::kAnchoBoton + 40);
    }

    // Una elección de tres botones con texto propio: cada uno da su número; Intro,
    // el de por defecto; Escape, el último (cancelar). Los botones caben con su texto.
    void eleccionDeTresBotones()
    {
        const QStringList botones = {QStringLiteral("A&brir los datos de esa carpeta"),
                                     QStringLiteral("&Sustituirlos por los datos actuales"), QStringLiteral("&Cancelar")};
        PulsarEnModal(Qt::Key_Return);
        // Return gives the default index, 2; Escape gives the last index, 2, even when the default
        // is 0.
        QCOMPARE(PedirEleccion(QString(), QStringLiteral("¿Qué hacemos?"), botones, 2, AvisoConfirmacion), 2);
        PulsarEnModal(Qt::Key_Escape);
        QCOMPARE(PedirEleccion(QString(), QStringLiteral("¿Qué hacemos?"), botones, 0, AvisoConfirmacion), 2);
        PulsarEnModal(Qt::Key_Return);
        QCOMPARE(PedirEleccion(QString(), QStringLiteral("¿Qué hacemos?"), botones, 0, AvisoConfirmacion), 0);
        // A click on the second button gives 1 whatever the default.
        QTimer::singleShot(0, [] {
            auto *v = qobject_cast<TFormAvisos *>(QApplication::activeModalWidget());
            QVERIFY(v);
            v->BtnSegundo()->click();
        });
        QCOMPARE(PedirEleccion(QString(), QStringLiteral("¿Qué hacemos?"), botones, 2, AvisoConfirmacion), 1);

        TFormAvisos v;
        PeticionAviso p = Peticion(QStringLiteral("¿Qué hacemos?"), AvisoConfirmacion);
        // pregunta and eleccion are set by hand to build a three-button dialog directly with
        // Preparar.
        p.pregunta = true;
        p.eleccion = botones;
        v.Preparar(p);
        const QList<QPushButton *> b = {v.BtnPrimero(), v.BtnSegundo(), v.BtnTercero()};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(b[i]->text(), botones[i]);
            QVERIFY(!b[i]->isHidden());
            // Each button may be up to 10 pixels narrower than its size hint, stays inside the
            // window and starts right of the previous one.
            QVERIFY(b[i]->width() >= b[i]->sizeHint().width() - 10);
            QVERIFY(b[i]->geometry().right() < v.width());
            if (i > 0)
                QVERIFY(b[i]->x() > b[i - 1]->geometry().right());
        }
        // Un aviso corriente después vuelve a sus dos botones de siempre.
        v.Preparar(Peticion(QStringLiteral("¿?"), AvisoConfirmacion, BotonesSiNo));
        QVERIFY(v.BtnTercero()->isHidden());
        QCOMPARE(v.BtnPrimero()->width(), TFormAvisos::kAnchoBoton);
    }
};

QTEST_MAIN(PruebaAvisos)
#include "test_TFormAvisos.moc"
