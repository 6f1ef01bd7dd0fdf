// Petición y edición de la clave de acceso.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/acceso/Cifrado.h"
#include "core/comun/TextosFijos.h"
#include "gui/acceso/TFormEdClaveAcceso.h"
#include "gui/acceso/TFormPassword.h"
#include "support/Respondedor.h"

using namespace velquin;
using velquin::pruebas::Respondedor;

// Each test drives a dialog with simulated keys and clicks. A Respondedor records the message
// boxes and gets one queued answer per expected warning. Every test ends by checking r.Completo()
// and prints r.Informe() when that check fails.
class PruebaClaveAcceso : public QObject {
    Q_OBJECT
private:
    // Teclea y acepta; devuelve el resultado de la ventana (0 si sigue abierta).
    static void Teclear(TFormPassword &v, const QString &texto)
    {
        // The field is cleared first so that a second attempt does not append to the text of the
        // first.
        v.EditPassword()->clear();
        QTest::keyClicks(v.EditPassword(), texto);
        QTest::mouseClick(v.BtnAceptar(), Qt::LeftButton);
    }

private Q_SLOTS:
    // With no Esperado set, any non-empty text is accepted. Aceptar stays disabled until something
    // is typed.
    void sinClaveEsperadaAceptaCualquierTexto()
    {
        Respondedor r;
        TFormPassword v;
        v.show();
        QVERIFY(!v.BtnAceptar()->isEnabled());
        Teclear(v, QStringLiteral("x"));
        QCOMPARE(v.result(), int(QDialog::Accepted));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    void resumenGuardado_data()
    {
        QTest::addColumn<QStringList>("intentos");
        QTest::addColumn<int>("resultado");
        QTest::addColumn<int>("avisos");
        // The comparison is case-sensitive, so "CASA2026" and "casa2026" both fail. With
        // MaxIntentos 2, one failure warns and allows another try. Two failures warn twice and
        // reject the dialog.
        QTest::newRow("correcta") << QStringList{"Casa2026"} << int(QDialog::Accepted) << 0;
        QTest::newRow("mayusculas distintas, luego correcta")
            << QStringList{"CASA2026", "Casa2026"} << int(QDialog::Accepted) << 1;
        QTest::newRow("dos fallos cierran") << QStringList{"casa2026", "otra"} << int(QDialog::Rejected) << 2;
    }
    void resumenGuardado()
    {
        QFETCH(QStringList, intentos);
        QFETCH(int, resultado);
        QFETCH(int, avisos);
        Respondedor r;
        // One answer is queued per expected warning before the dialog opens.
        for (int i = 0; i < avisos; ++i)
            r.Responder();
        TFormPassword v;
        // Esperado holds ResumenClave of the key rather than the key itself.
        v.Esperado = ResumenClave(QStringLiteral("Casa2026"));
        v.MaxIntentos = 2;
        v.show();
        for (const QString &t : intentos)
            Teclear(v, t);
        QCOMPARE(v.result(), resultado);
        QCOMPARE(r.Avisos().size(), avisos);
        for (const auto &a : r.Avisos()) {
            QCOMPARE(a.texto, QStringLiteral("La clave de acceso no es correcta."));
            QCOMPARE(a.titulo, QStringLiteral("Atención"));
        }
        // After a rejection, the typed text has been cleared from the field.
        if (resultado == QDialog::Rejected)
            QVERIFY(v.EditPassword()->text().isEmpty());
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    void textoCifradoConLaClaveDelPrograma()
    {
        Respondedor r;
        // Here Esperado is the word encrypted with the key derived from VersionPrograma(), and
        // ClaveCifrado is set to that same key. Typing the plain word is then accepted.
        const QString clave = ClaveCifradoPrograma(VersionPrograma());
        TFormPassword v;
        v.Esperado = CifrarTexto(QStringLiteral("Antigua"), clave);
        v.ClaveCifrado = clave;
        v.MaxIntentos = 2;
        v.show();
        Teclear(v, QStringLiteral("Antigua"));
        QCOMPARE(v.result(), int(QDialog::Accepted));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    void editorDeClave_data()
    {
        QTest::addColumn<QString>("clave1");
        QTest::addColumn<QString>("clave2");
        QTest::addColumn<QString>("aviso");
        // The rows cover a mismatch and a 3-character key below the minimum of 4. They also cover
        // the 4- and 15-character limits, and a 16-character key whose expected ClaveNueva keeps
        // only the first 15 (clave1.left(15)).
        QTest::newRow("distintas") << "abcde" << "abcdf" << "Error al repetir la clave de acceso.";
        QTest::newRow("tres caracteres") << "abc" << "abc" << "La clave de acceso debe tener 4 caracteres como mínimo.";
        QTest::newRow("cuatro") << "abcd" << "abcd" << "";
        QTest::newRow("quince") << "abcdefghijklmno" << "abcdefghijklmno" << "";
        QTest::newRow("dieciseis se corta") << "abcdefghijklmnop" << "abcdefghijklmnop" << "";
    }
    void editorDeClave()
    {
        QFETCH(QString, clave1);
        QFETCH(QString, clave2);
        QFETCH(QString, aviso);
        Respondedor r;
        // An answer is queued only for rows that expect a warning.
        if (!aviso.isEmpty())
            r.Responder();
        TFormEdClaveAcceso v;
        // The title is set so the test can check that the warning reuses it as its own title.
        v.setWindowTitle(QStringLiteral("Editar clave de acceso"));
        v.show();
        // The window has to be active for the focus check at the end.
        QVERIFY(QTest::qWaitForWindowActive(&v));
        // Aceptar is enabled only once both fields hold text.
        QVERIFY(!v.BtnAceptar()->isEnabled());
        QTest::keyClicks(v.EditClave1(), clave1);
        QVERIFY(!v.BtnAceptar()->isEnabled());
        QTest::keyClicks(v.EditClave2(), clave2);
        QVERIFY(v.BtnAceptar()->isEnabled());
        QTest::mouseClick(v.BtnAceptar(), Qt::LeftButton);
        if (aviso.isEmpty()) {
            QCOMPARE(v.result(), int(QDialog::Accepted));
            QCOMPARE(v.ClaveNueva(), clave1.left(15));
        } else {
            // On a warning the dialog stays open, the message has type AvisoError, and focus
            // returns to the first field. QTRY_VERIFY waits because focus may move only after
            // pending events are processed.
            QVERIFY(v.isVisible());
            QCOMPARE(r.Ultimo().texto, aviso);
            QCOMPARE(r.Ultimo().titulo, QStringLiteral("Editar clave de acceso"));
            QCOMPARE(r.Ultimo().tipo, int(AvisoError));
            QTRY_VERIFY(v.EditClave1()->hasFocus());
        }
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    void ocultarCaracteres()
    {
        TFormEdClaveAcceso v;
        // The hide option is checked by default. Unchecking it switches both fields to normal
        // echo.
        QVERIFY(v.CheckOcultarCaracteres()->isChecked());
        QCOMPARE(v.EditClave1()->echoMode(), QLineEdit::Password);
        v.CheckOcultarCaracteres()->setChecked(false);
        QCOMPARE(v.EditClave1()->echoMode(), QLineEdit::Normal);
        QCOMPARE(v.EditClave2()->echoMode(), QLineEdit::Normal);
    }
};

QTEST_MAIN(PruebaClaveAcceso)
#include "test_ClaveAcceso.moc"
