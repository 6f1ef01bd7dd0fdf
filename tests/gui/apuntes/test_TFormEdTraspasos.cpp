// Traspasos entre cuentas desde el diario: el par de apuntes con su clase y su
// grupo, fechas iguales o de recepción anterior, las tres comprobaciones, los
// valores de partida, las listas que se vacían con Supr y un fallo que deshace
// los dos apuntes.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/bd/Tabla.h"
#include "gui/apuntes/ApoyoDiario.h"
#include "gui/apuntes/TFormApuntes.h"
#include "gui/comun/UtilVentanas.h"
#include "gui/apuntes/TFormEdTraspasos.h"
#include "support/CasosImportes.h"

using namespace velquin;
using namespace velquin::pruebas;

namespace {

// Triggers the diary's AccRealizarTraspaso action and hands the modal TFormEdTraspasos that opens
// to paso; every caller wraps the returned bool in QVERIFY, so a false result fails the test.
bool ConTraspaso(TFormApuntes &v, const std::function<void(TFormEdTraspasos *)> &paso)
{
    return ConVentanaModal<TFormEdTraspasos>([&] { v.Accion(QStringLiteral("AccRealizarTraspaso"))->trigger(); },
                                             paso);
}

} // namespace

class PruebaTFormEdTraspasos : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { PrepararAplicacion(); }

    // Un traspaso de 100: el par en "Grupos Especiales"/"Traspasos", los saldos y dos apuntes más en la contabilidad.
    void traspasoConFechasIgualesOAnteriores()
    {
        // One row per date pair: the sending date, the receiving date, and whether Aceptar should
        // save the pair or refuse it.
        struct Caso {
            const char *envio, *recepcion;
            bool aceptado;
        };
        // Equal dates, and a receiving date two days later, are both saved; a receiving date one
        // day before the sending one (09/02 against 10/02) must be refused.
        const Caso casos[] = {{"10/02/2024", "10/02/2024", true},
                              {"10/02/2024", "12/02/2024", true},
                              {"10/02/2024", "09/02/2024", false}};
        for (const Caso &c : casos) {
            // Each case builds its own EntornoDiario, Respondedor and diary, so rows saved by one
            // case never reach the counts of the next.
            EntornoDiario e;
            Respondedor r;
            // With accounting filter 1 the dialog starts on accounting 1, which the LuConta check
            // below relies on.
            Opciones().FijarContaFiltroApuntes(1);
            TFormApuntes v;
            v.show();
            Elegir(v.LuCuenta(), e.banco);
            // Only the refused case shows a message, so only it queues an answer.
            if (!c.aceptado)
                r.Responder();
            qint64 envio = 0, recepcion = 0;
            QVERIFY(ConTraspaso(v, [&](TFormEdTraspasos *t) {
                QCOMPARE(t->windowTitle(), QStringLiteral("Realizar traspaso"));
                QCOMPARE(t->LuCuentaEnv()->Clave(), e.banco); // la del filtro del diario
                QCOMPARE(t->LuConta()->Clave(), 1);
                // The slashes are stripped because the date boxes supply their own separators, so
                // "10/02/2024" is typed as 10022024.
                Reescribir(t->EditFechaEnv(), QString::fromLatin1(c.envio).remove(QLatin1Char('/')));
                Reescribir(t->EditFechaRec(), QString::fromLatin1(c.recepcion).remove(QLatin1Char('/')));
                Elegir(t->LuCuentaRec(), e.caja);
                Teclear(t->EditImporte(), QStringLiteral("100"));
                Teclear(t->EditConcepto(), QStringLiteral("Al cajón"));
                t->BtnAceptar()->click();
                // Aceptar closes the dialog when the pair is saved and leaves it open on a
                // refusal.
                QCOMPARE(t->isVisible(), !c.aceptado);
                // Both ids are read inside the callback while the dialog still exists; after a
                // refusal they are not used.
                envio = t->IdEnvio();
                recepcion = t->IdRecepcion();
                if (!c.aceptado)
                    QVERIFY(t->EditFechaEnv()->hasFocus());
            }));
            if (!c.aceptado) {
                QCOMPARE(r.Ultimo().titulo, QStringLiteral("Realizar traspaso"));
                QCOMPARE(r.Ultimo().texto,
                         QStringLiteral("La fecha de envío debe ser menor o igual que la fecha de recepción."));
                // The refusal writes nothing, so BdApuntes stays empty.
                QCOMPARE(e.Contar(QStringLiteral("BdApuntes")), 0);
                QVERIFY2(r.Completo(), qPrintable(r.Informe()));
                // The checks that follow need a saved pair, so the refused case stops here.
                continue;
            }
            // The receiving record has the larger id, so it is written after the sending one.
            QVERIFY(envio > 0 && recepcion > envio);
            // The bank loses and the cash gains the same C(10000), so the pair moves money between
            // the accounts without creating any.
            QCOMPARE(e.SaldoCuenta(e.banco), C(100000 - 10000));
            QCOMPARE(e.SaldoCuenta(e.caja), C(5000 + 10000));
            // NumApuntes of accounting 1 counts both records of the pair.
            QCOMPARE(e.Valor(QStringLiteral("SELECT NumApuntes FROM BdContas WHERE IndConta = 1")).toLongLong(), 2);
            // Joins account, operation type, class, group, date, concept and conciliation flag of
            // every record, in id order, into one string that pins down the whole pair.
            const QString par = e.Valor(QStringLiteral("SELECT group_concat(pCuenta || ':' || pTipoOperacion || ':' || "
                                                       "pClase || ':' || pGrupo || ':' || Fecha || ':' || Concepto || "
                                                       "':' || fConciliado, ' | ') FROM (SELECT * FROM BdApuntes "
                                                       "ORDER BY IdRegistro)"))
                                    .toString();
            // Converts the case's receiving date to the ISO form held in the Fecha column; for
            // example, 12/02/2024 becomes 2024-02-12.
            const QString fechaRec = QDate::fromString(QString::fromLatin1(c.recepcion), QStringLiteral("dd/MM/yyyy"))
                                         .toString(Qt::ISODate);
            // The sending record is on the bank, with type 1 and the sending date; the receiving
            // record is on cash, with type 0 and the receiving date. Both carry the same class and
            // group, the typed concept and a conciliation flag of 0.
            QCOMPARE(par, QStringLiteral("%1:1:%3:%4:2024-02-10:Al cajón:0 | %2:0:%3:%4:%5:Al cajón:0")
                              .arg(e.banco)
                              .arg(e.caja)
                              .arg(e.especiales)
                              .arg(e.traspasos)
                              .arg(fechaRec));
            // El diario, filtrado por la cuenta de envío, no lista el apunte recibido: queda en el enviado.
            QCOMPARE(v.Tabla().IdActual(), envio);
            // Filtered by the bank, the diary lists only the sending record.
            QCOMPARE(v.PnlNumRegistros()->text(), QStringLiteral("1"));
            // Discrepancia must return an empty text for the database once the pair is written;
            // otherwise its text becomes the failure message.
            QVERIFY2(Discrepancia(e.d().DbVelquin).isEmpty(), qPrintable(Discrepancia(e.d().DbVelquin)));
            QVERIFY2(r.Completo(), qPrintable(r.Informe()));
        }
    }

    // Importe 0 y la misma cuenta a los dos lados, rechazados; Supr vacía una lista y desactiva Aceptar.
    void comprobacionesYListasQueSeVacian()
    {
        EntornoDiario e;
        Respondedor r;
        Opciones().FijarContaFiltroApuntes(1);
        TFormApuntes v;
        v.show();
        // Two answers, one for each refusal the dialog shows below.
        r.Responder().Responder();
        QVERIFY(ConTraspaso(v, [&](TFormEdTraspasos *t) {
            // Without an account filter in the diary, neither account starts filled, and Aceptar
            // stays disabled until both are.
            QVERIFY(!t->BtnAceptar()->isEnabled());
            QVERIFY(!t->LuCuentaEnv()->HayClave() && !t->LuCuentaRec()->HayClave());
            Elegir(t->LuCuentaEnv(), e.banco);
            Elegir(t->LuCuentaRec(), e.banco);
            Teclear(t->EditImporte(), QStringLiteral("0"));
            // Aceptar is enabled by the two accounts alone; the amount and the equal accounts are
            // judged only on click.
            QVERIFY(t->BtnAceptar()->isEnabled());
            t->BtnAceptar()->click();
            // The amount is checked before the accounts: with 0 and the same account on both
            // sides, only the amount message appears.
            QCOMPARE(r.Ultimo().texto, QStringLiteral("El importe debe ser mayor que cero."));
            QVERIFY(t->EditImporte()->hasFocus());
            Reescribir(t->EditImporte(), QStringLiteral("5"));
            t->BtnAceptar()->click();
            QCOMPARE(r.Ultimo().texto, QStringLiteral("La cuenta de envío y la cuenta de recepción deben ser distintas."));
            // The equal-accounts refusal moves focus to the sending account and keeps the dialog
            // open.
            QVERIFY(t->LuCuentaEnv()->hasFocus());
            QVERIFY(t->isVisible());
            // Delete and Backspace are tried in turn. Each clears the receiving account, which
            // disables Aceptar again, and choosing cash re-enables it before the next key.
            for (int tecla : {int(Qt::Key_Delete), int(Qt::Key_Backspace)}) {
                QTest::keyClick(t->LuCuentaRec(), Qt::Key(tecla));
                QVERIFY(!t->LuCuentaRec()->HayClave());
                QVERIFY(!t->BtnAceptar()->isEnabled());
                Elegir(t->LuCuentaRec(), e.caja);
                QVERIFY(t->BtnAceptar()->isEnabled());
            }
        }));
        // The first message carries the dialog's title.
        QCOMPARE(r.Avisos().value(0).titulo, QStringLiteral("Realizar traspaso"));
        // The dialog closes without any accepted click, so nothing is written.
        QCOMPARE(e.Contar(QStringLiteral("BdApuntes")), 0);
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Valores de partida de las opciones: días entre envío y recepción, cuentas, contabilidad y concepto.
    void valoresDeLasOpciones()
    {
        EntornoDiario e;
        Respondedor r;
        tOpciones &o = Opciones();
        o.FijarContaFiltroApuntes(1);
        // Three days between sending and receiving: with the starting sending date of 05/03/2024
        // seen below, receiving starts at 08/03/2024.
        o.FijarDiasTraspaso(3);
        o.FijarCuentaOrigenTraspasos(qint32(e.caja));
        o.FijarCuentaDestinoTraspasos(qint32(e.tarjeta));
        o.FijarContaTraspasos(2);
        o.FijarConceptoTraspasos(QStringLiteral("Pago de la tarjeta"));
        TFormApuntes v;
        v.show();
        // Removing the accounting filter lets the options' accounting 2 replace the diary's filter
        // 1 as the starting value.
        v.Accion(QStringLiteral("AccQuitarFiltroConta"))->trigger();
        QVERIFY(ConTraspaso(v, [&](TFormEdTraspasos *t) {
            QCOMPARE(t->EditFechaEnv()->text(), QStringLiteral("05/03/2024"));
            QCOMPARE(t->EditFechaRec()->text(), QStringLiteral("08/03/2024"));
            QCOMPARE(t->LuCuentaEnv()->Clave(), e.caja);
            QCOMPARE(t->LuCuentaRec()->Clave(), e.tarjeta);
            QCOMPARE(t->LuConta()->Clave(), 2);
            QCOMPARE(t->EditConcepto()->text(), QStringLiteral("Pago de la tarjeta"));
            // Focus starts on the sending date.
            QVERIFY(t->EditFechaEnv()->hasFocus());
        }));
        // Con el filtro de cuenta del diario, esa es la de envío; la de recepción, siempre la de las opciones.
        Elegir(v.LuCuenta(), e.banco);
        // With today's date turned off as the starting value, the sending date box opens blank.
        o.FijarFechaHoyTraspasos(false);
        QVERIFY(ConTraspaso(v, [&](TFormEdTraspasos *t) {
            QCOMPARE(t->LuCuentaEnv()->Clave(), e.banco);
            QCOMPARE(t->LuCuentaRec()->Clave(), e.tarjeta);
            // Strips separators and spaces so that a blank masked box reads as empty.
            QVERIFY(t->EditFechaEnv()->text().remove(QLatin1Char('/')).trimmed().isEmpty());
        }));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // La fecha de recepción sigue a la de envío (más los días de las opciones)
    // hasta que el usuario escribe otra; si la borra, vuelve a seguirla.
    void recepcionSigueAlEnvio()
    {
        EntornoDiario e;
        Respondedor r;
        tOpciones &o = Opciones();
        o.FijarContaFiltroApuntes(1);
        // Two days: the starting receiving date of 07/03/2024 is the sending date of 05/03/2024
        // plus 2.
        o.FijarDiasTraspaso(2);
        TFormApuntes v;
        v.show();
        QVERIFY(ConTraspaso(v, [&](TFormEdTraspasos *t) {
            QCOMPARE(t->EditFechaRec()->text(), QStringLiteral("07/03/2024"));
            // 10/02/2024 plus 2 days gives 12/02/2024.
            Reescribir(t->EditFechaEnv(), QStringLiteral("10022024"));
            QCOMPARE(t->EditFechaRec()->text(), QStringLiteral("12/02/2024"));
            // Once the user writes a receiving date, moving the sending date to 11/02 leaves 20/02
            // in place.
            Reescribir(t->EditFechaRec(), QStringLiteral("20022024"));
            Reescribir(t->EditFechaEnv(), QStringLiteral("11022024"));
            QCOMPARE(t->EditFechaRec()->text(), QStringLiteral("20/02/2024"));
            // Clearing the receiving date restores the link: 28/02/2024 plus 2 crosses the leap
            // day 29/02 and gives 01/03/2024.
            Reescribir(t->EditFechaRec(), QString());
            Reescribir(t->EditFechaEnv(), QStringLiteral("28022024"));
            QCOMPARE(t->EditFechaRec()->text(), QStringLiteral("01/03/2024"));
        }));
        // Sin la fecha de hoy de partida, la de recepción aparece al escribir la de envío.
        o.FijarFechaHoyTraspasos(false);
        QVERIFY(ConTraspaso(v, [&](TFormEdTraspasos *t) {
            // With the option off, the receiving date starts blank; typing a sending date of
            // 01/03/2024 fills it with 03/03/2024.
            QVERIFY(FechaEnBlanco(t->EditFechaRec()->text()));
            Teclear(t->EditFechaEnv(), QStringLiteral("01032024"));
            QCOMPARE(t->EditFechaRec()->text(), QStringLiteral("03/03/2024"));
        }));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Una fecha muy adelantada o anterior a 1950 se pregunta; "No" deja la ventana abierta en ella.
    void fechaPocoProbableSePregunta()
    {
        EntornoDiario e;
        Respondedor r;
        Opciones().FijarContaFiltroApuntes(1);
        // Zero days makes the receiving date follow the sending one exactly, so both become
        // 01/01/2100.
        Opciones().FijarDiasTraspaso(0);
        TFormApuntes v;
        v.show();
        Elegir(v.LuCuenta(), e.banco);
        QVERIFY(ConTraspaso(v, [&](TFormEdTraspasos *t) {
            Reescribir(t->EditFechaEnv(), QStringLiteral("01012100"));
            Elegir(t->LuCuentaRec(), e.caja);
            Teclear(t->EditImporte(), QStringLiteral("100"));
            // One "No" answer: the first question stops the save, so the receiving date is never
            // asked about.
            r.Responder(false);
            t->BtnAceptar()->click();
            QVERIFY(t->isVisible());
            QCOMPARE(r.Ultimo().texto, QStringLiteral("¿Es correcta la fecha 01/01/2100?"));
            QCOMPARE(r.Ultimo().titulo, QStringLiteral("Realizar traspaso"));
            // The second button is the default, so Return alone does not confirm an unlikely date.
            QVERIFY(r.Ultimo().segundoPorDefecto);
            QVERIFY(t->EditFechaEnv()->hasFocus());
            QCOMPARE(e.Contar(QStringLiteral("BdApuntes")), 0);
            // Recepción con otra fecha poco probable: dos preguntas, y con "Sí" se graba.
            Reescribir(t->EditFechaRec(), QStringLiteral("02012100"));
            r.Responder(true).Responder(true);
            t->BtnAceptar()->click();
            QVERIFY(!t->isVisible());
            QCOMPARE(r.Ultimo().texto, QStringLiteral("¿Es correcta la fecha 02/01/2100?"));
        }));
        QCOMPARE(e.Contar(QStringLiteral("BdApuntes")), 2);
        // Three questions in all: one refused, then one for each date.
        QCOMPARE(r.Avisos().size(), 3);
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Un fallo al grabar el segundo apunte deshace también el primero y la ventana sigue con lo escrito.
    void falloDeshaceElPar()
    {
        EntornoDiario e;
        Respondedor r;
        Opciones().FijarContaFiltroApuntes(1);
        TFormApuntes v;
        v.show();
        // The temporary trigger aborts only inserts of operation type 0, which is the receiving
        // record, so the sending record goes in first and the second insert fails.
        e.Ejecutar(QStringLiteral("CREATE TEMP TRIGGER Falla BEFORE INSERT ON BdApuntes WHEN NEW.pTipoOperacion = 0 "
                                  "BEGIN SELECT RAISE(ABORT, 'disco lleno'); END"),
                   {}, false);
        // One answer, for the error message of the failed save.
        r.Responder();
        QVERIFY(ConTraspaso(v, [&](TFormEdTraspasos *t) {
            Elegir(t->LuCuentaEnv(), e.banco);
            Elegir(t->LuCuentaRec(), e.caja);
            Elegir(t->LuConta(), 1);
            Teclear(t->EditImporte(), QStringLiteral("75,25"));
            t->BtnAceptar()->click();
            QVERIFY(t->isVisible());
            QVERIFY(r.Ultimo().texto.startsWith(QStringLiteral("Error al AÑADIR registro.")));
            // No record remains: the sending record already inserted is undone together with the
            // failed one, and the bank balance keeps its C(100000).
            QCOMPARE(e.Contar(QStringLiteral("BdApuntes")), 0);
            QCOMPARE(e.SaldoCuenta(e.banco), C(100000));
            // The typed amount stays and focus returns to the sending date, so the user can retry
            // without retyping.
            QCOMPARE(t->EditImporte()->text(), QStringLiteral("75,25"));
            QVERIFY(t->EditFechaEnv()->hasFocus());
            // Dropping the trigger lets the same click save the pair.
            e.Ejecutar(QStringLiteral("DROP TRIGGER temp.Falla"), {}, false);
            t->BtnAceptar()->click();
            QVERIFY(!t->isVisible());
        }));
        QCOMPARE(e.Contar(QStringLiteral("BdApuntes")), 2);
        // Sin filtro de cuenta, el diario queda en el apunte recibido.
        QCOMPARE(v.Tabla().IdActual(), e.Valor(QStringLiteral("SELECT IdRegistro FROM BdApuntes WHERE pTipoOperacion = 0")).toLongLong());
        QVERIFY2(Discrepancia(e.d().DbVelquin).isEmpty(), qPrintable(Discrepancia(e.d().DbVelquin)));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Importes con puntos de miles: los dos apuntes del par llevan lo que se lee en
    // España; lo mal escrito se niega diciendo cómo se ha leído.
    void importesConMiles()
    {
        EntornoDiario e;
        Respondedor r;
        Opciones().FijarContaFiltroApuntes(1);
        TFormApuntes v;
        v.show();
        // Each case from CasosImportes opens a fresh dialog on the same diary, so counts are taken
        // before each case and compared as differences.
        for (const tCasoImporte &c : CasosImportes()) {
            // Matches records whose stored Importe equals the case's expected value in
            // ten-thousandths.
            const QString mismoImporte = QStringLiteral("Importe = %1").arg(c.diezmilesimas);
            const qint64 antes = e.Contar(QStringLiteral("BdApuntes"));
            const qint64 iguales = e.Contar(QStringLiteral("BdApuntes"), mismoImporte);
            // Only cases with a warning text show a message and need an answer.
            if (c.aviso)
                r.Responder();
            QVERIFY(ConTraspaso(v, [&](TFormEdTraspasos *t) {
                Elegir(t->LuCuentaEnv(), e.banco);
                Elegir(t->LuCuentaRec(), e.caja);
                Elegir(t->LuConta(), 1);
                TeclearImporte(t->EditImporte(), QString::fromUtf8(c.teclas));
                t->BtnAceptar()->click();
                // A warning keeps the dialog open; a valid amount closes it.
                QCOMPARE(t->isVisible(), c.aviso != nullptr);
            }));
            if (c.aviso) {
                // A refused amount writes nothing, and the message starts with the case's warning
                // text.
                QCOMPARE(e.Contar(QStringLiteral("BdApuntes")), antes);
                QVERIFY2(r.Ultimo().texto.startsWith(QString::fromUtf8(c.aviso)), qPrintable(r.Ultimo().texto));
            } else {
                QCOMPARE(e.Contar(QStringLiteral("BdApuntes")), antes + 2);
                // Both records of the pair hold the same expected amount.
                QCOMPARE(e.Contar(QStringLiteral("BdApuntes"), mismoImporte), iguales + 2);
            }
        }
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }
};

QTEST_MAIN(PruebaTFormEdTraspasos)
#include "test_TFormEdTraspasos.moc"
