// Botón de fecha: colocación y habilitado, el selector abierto en la fecha del
// campo (o en hoy, con aviso si no era válida), la fecha aceptada escrita en el
// campo, el botón derecho con su pregunta y el campo anterior que no deja salir.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "core/comun/Reloj.h"
#include "gui/comun/Estilo.h"
#include "gui/comun/UtilVentanas.h"
#include "gui/comun/tCalendario2000.h"
#include "gui/comun/TFmCalendario.h"
#include "gui/comun/tBotonFecha.h"
#include "support/Respondedor.h"

using namespace velquin;
using velquin::pruebas::Respondedor;

namespace {

// Actúa sobre el selector en cuanto se abra; *abierto dice si llegó a abrirse.
template <typename F>
void AlAbrirse(bool *abierto, F accion)
{
    *abierto = false;
    // The zero-delay timer only fires once an event loop runs, which happens inside the selector's
    // modal loop, so the action acts on the open selector; if no TFmCalendario is the active modal
    // widget, abierto stays false.
    QTimer::singleShot(0, [abierto, accion] {
        auto *v = qobject_cast<TFmCalendario *>(QApplication::activeModalWidget());
        if (!v)
            return;
        *abierto = true;
        accion(v);
    });
}

struct Ventana {
    QWidget w;
    // otro gives a second date field that can hold focus with a bad date when the button is
    // clicked.
    QLineEdit *otro = new QLineEdit(&w);
    QLineEdit *fecha = new QLineEdit(&w);
    tBotonFecha *boton = new tBotonFecha(&w);
    Ventana()
    {
        w.resize(260, 120);
        otro->setGeometry(20, 14, 96, 26);
        fecha->setGeometry(20, 50, 96, 26);
        PrepararEditFecha(otro);
        PrepararEditFecha(fecha);
        // The button is tied to fecha and placed 2 pixels to its right at the same height: 20 + 96
        // + 2 = 118, y 50, 26×26.
        boton->FijarEditComp(fecha);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
    }
};

} // namespace

class PruebaBotonFecha : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        AplicarEstiloPrograma();
        // Fixing the clock at 18/03/2026 10:00 makes "today" predictable; cleanupTestCase clears
        // it with a null QDateTime.
        FijarAhora(QDateTime(QDate(2026, 3, 18), QTime(10, 0)));
    }
    void cleanupTestCase() { FijarAhora(QDateTime()); }

    void colocacionYHabilitado()
    {
        Ventana v;
        QVERIFY(v.boton->Colocado());
        QCOMPARE(v.boton->geometry(), QRect(20 + 96 + 2, 50, 26, 26));
        QCOMPARE(v.boton->toolTip(), QStringLiteral("Seleccionar una fecha"));
        QCOMPARE(v.boton->statusTip(),
                 QStringLiteral("Seleccionar una fecha (pulse el botón derecho para obtener fecha de hoy)"));
        QVERIFY(v.boton->isEnabled());
        // The button's enabled state follows the field's read-only and enabled flags.
        v.fecha->setReadOnly(true);
        QVERIFY(!v.boton->isEnabled());
        v.fecha->setReadOnly(false);
        QVERIFY(v.boton->isEnabled());
        v.fecha->setEnabled(false);
        QVERIFY(!v.boton->isEnabled());
        v.fecha->setEnabled(true);
        // Se coloca una sola vez.
        v.fecha->move(30, 80);
        v.boton->hide();
        v.boton->show();
        QCOMPARE(v.boton->pos(), QPoint(118, 50));
        // Un campo bajo, botón de 24 de alto como mínimo.
        QWidget w;
        auto *bajo = new QLineEdit(&w);
        bajo->setGeometry(0, 0, 80, 20);
        auto *b = new tBotonFecha(&w);
        b->FijarEditComp(bajo);
        w.show();
        // A 20-high field gets a button 20 wide at x 80 + 2 = 82, but 24 high, the minimum.
        QCOMPARE(b->geometry(), QRect(82, 0, 20, 24));
        tBotonFecha sinCampo;
        // With no bound field the button stays disabled.
        QVERIFY(!sinCampo.isEnabled());
    }

    void campoEnBlancoAbreEnHoySinAviso()
    {
        Respondedor r;
        Ventana v;
        v.boton->Titulo = QStringLiteral("Fecha del apunte");
        QSignalSpy elegida(v.boton, &tBotonFecha::FechaElegida);
        QDate mostrada;
        QString titulo;
        bool abierto = false;
        // The button's Titulo must become the selector's window title; accepting without changes
        // writes today's date.
        AlAbrirse(&abierto, [&](TFmCalendario *s) {
            mostrada = s->Fecha();
            titulo = s->windowTitle();
            s->BtnAceptar()->click();
        });
        QTest::mouseClick(v.boton, Qt::LeftButton);
        QVERIFY(abierto);
        QCOMPARE(mostrada, QDate(2026, 3, 18));
        QCOMPARE(titulo, QStringLiteral("Fecha del apunte"));
        QCOMPARE(v.fecha->text(), QStringLiteral("18/03/2026"));
        // FechaElegida fires once, and focus then returns to the date field.
        QCOMPARE(elegida.count(), 1);
        QCOMPARE(v.w.focusWidget(), v.fecha);
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    void abreEnLaFechaDelCampoYEscribeLaElegida()
    {
        Respondedor r;
        Ventana v;
        v.fecha->setText(QStringLiteral("05/02/2024"));
        QDate mostrada;
        bool abierto = false;
        AlAbrirse(&abierto, [&](TFmCalendario *s) {
            mostrada = s->Fecha();
            // The date is changed in the calendar before accepting, so the written text must come
            // from the selection, not from the date shown on opening.
            s->Cal2000()->FijarFecha(QDate(2024, 2, 7));
            s->BtnAceptar()->click();
        });
        v.boton->click();
        QVERIFY(abierto);
        QCOMPARE(mostrada, QDate(2024, 2, 5));
        QCOMPARE(v.fecha->text(), QStringLiteral("07/02/2024"));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    void fechaNoValidaAvisaYAbreEnHoy_data()
    {
        QTest::addColumn<QString>("texto");
        // Dates before 1900 or after 2099 are treated as invalid just like impossible ones.
        QTest::newRow("antes de 1900") << "31/12/1899";
        QTest::newRow("después de 2099") << "01/01/2100";
        QTest::newRow("imposible") << "32/13/2024";
    }
    void fechaNoValidaAvisaYAbreEnHoy()
    {
        QFETCH(QString, texto);
        Respondedor r;
        r.Responder();
        Ventana v;
        v.fecha->setText(texto);
        QDate mostrada;
        bool abierto = false;
        AlAbrirse(&abierto, [&](TFmCalendario *s) {
            mostrada = s->Fecha();
            // Cancel is clicked, so the field's original text must stay.
            s->BtnCancelar()->click();
        });
        v.boton->click();
        QVERIFY(abierto);
        QCOMPARE(mostrada, QDate(2026, 3, 18));
        QCOMPARE(r.Ultimo().texto, QStringLiteral("La fecha \"%1\" no es correcta").arg(texto));
        QCOMPARE(r.Ultimo().tipo, int(AvisoAtencion));
        QCOMPARE(v.fecha->text(), texto); // cancelado: sin cambios
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    void botonDerechoPoneHoy()
    {
        Respondedor r;
        Ventana v;
        // En blanco: sin pregunta.
        QTest::mouseClick(v.boton, Qt::RightButton);
        QCOMPARE(v.fecha->text(), QStringLiteral("18/03/2026"));
        QVERIFY(r.Avisos().isEmpty());
        // Con fecha: pregunta; "&No" la deja.
        v.fecha->setText(QStringLiteral("05/02/2024"));
        // Answering false to the question keeps the existing date.
        r.Responder(false);
        QTest::mouseClick(v.boton, Qt::RightButton);
        QCOMPARE(v.fecha->text(), QStringLiteral("05/02/2024"));
        const PeticionAviso p = r.Ultimo();
        QCOMPARE(p.titulo, QStringLiteral("Atención"));
        QCOMPARE(p.texto, QStringLiteral("¿Desea obtener la fecha de hoy?"));
        QCOMPARE(p.tipo, int(AvisoConfirmacion));
        QCOMPARE(p.botones, int(BotonesSiNo));
        QVERIFY(p.segundoPorDefecto);
        r.Responder(true);
        QTest::mouseClick(v.boton, Qt::RightButton);
        QCOMPARE(v.fecha->text(), QStringLiteral("18/03/2026"));
        // Soltar fuera del botón no hace nada.
        v.fecha->setText(QStringLiteral("05/02/2024"));
        QTest::mousePress(v.boton, Qt::RightButton);
        // Releasing at (-20, -20), outside the button, does not count as a click.
        QTest::mouseRelease(v.boton, Qt::RightButton, {}, QPoint(-20, -20));
        QCOMPARE(v.fecha->text(), QStringLiteral("05/02/2024"));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    void campoAnteriorNoDejaSalir()
    {
        Respondedor r;
        Ventana v;
        v.otro->setFocus();
        QTRY_VERIFY(v.otro->hasFocus());
        // Clicking the button takes focus from otro, whose impossible date triggers its own
        // warning and takes focus back.
        v.otro->setText(QStringLiteral("31/02/2024"));
        r.Responder(); // aviso de la fecha del otro campo
        bool abierto = false;
        AlAbrirse(&abierto, [](TFmCalendario *s) { s->reject(); });
        v.boton->click();
        // processEvents lets the pending timer run; focus went back to otro and the selector never
        // opened, so abierto stays false.
        QCoreApplication::processEvents();
        QVERIFY(!abierto);
        // Exactly one warning, the one about otro, must have been shown.
        QCOMPARE(r.Textos(), QStringList{QStringLiteral("La fecha \"31/02/2024\" no es correcta")});
        QCOMPARE(v.w.focusWidget(), v.otro);
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }
};

QTEST_MAIN(PruebaBotonFecha)
#include "test_tBotonFecha.moc"
