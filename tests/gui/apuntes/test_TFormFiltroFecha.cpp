// Filtro de fechas: listas de año y mes, periodos predeterminados (trimestres,
// meses de 28 a 31 días, año), borrar, fechas escritas, rechazos al aceptar,
// cancelar sin cambios y formato con el mes primero.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "core/comun/FormatosPrograma.h"
#include "core/comun/Reloj.h"
#include "gui/principal/Arranque.h"
#include "gui/apuntes/TFormFiltroFecha.h"
#include "gui/comun/tBotonFecha.h"
#include "support/Respondedor.h"

using namespace velquin;
using velquin::pruebas::Respondedor;

namespace {

// Opens a filter dialog with the given dates and waits until it is the active window, so the focus
// checks in the tests see real focus changes.
struct Ventana {
    TFormFiltroFecha v;
    explicit Ventana(const QString &inicio = QString(), const QString &fin = QString())
    {
        // The dates are set before show, so the year and month lists are already placed on them.
        v.FijarFechas(inicio, fin);
        v.show();
        QVERIFY(QTest::qWaitForWindowActive(&v));
    }
    // Finds a button by object name and returns null if no button has it, which creacion checks
    // with QVERIFY2.
    QPushButton *Boton(const char *nombre) { return v.findChild<QPushButton *>(QLatin1String(nombre)); }
    // Ini and Fin return the raw box text, so a blank masked box reads "//", not an empty string.
    QString Ini() const { return v.EditFechaIni()->text(); }
    QString Fin() const { return v.EditFechaFin()->text(); }
};

// Escribe en una caja de fecha como lo haría el usuario.
void Escribir(QLineEdit *caja, const QString &texto)
{
    // Select-all and Delete empty the masked box, and moving the cursor to 0 makes the keystrokes
    // fill the mask from its first digit; an empty text leaves the box blank.
    caja->setFocus(Qt::OtherFocusReason);
    caja->selectAll();
    QTest::keyClick(caja, Qt::Key_Delete);
    caja->setCursorPosition(0);
    QTest::keyClicks(caja, texto);
}

// Actúa sobre la ventana del filtro en cuanto se abra.
template <typename F>
void AlAbrirse(bool *abierta, F accion)
{
    *abierta = false;
    // The zero-delay timer fires once the event loop runs, which happens inside the modal loop of
    // Pedir, so the active modal widget is the filter dialog.
    QTimer::singleShot(0, [abierta, accion] {
        auto *v = qobject_cast<TFormFiltroFecha *>(QApplication::activeModalWidget());
        // If some other window is modal, the action is skipped and the flag stays false, which the
        // caller's QVERIFY(abierta) catches.
        if (!v)
            return;
        *abierta = true;
        accion(v);
    });
}

} // namespace

class PruebaFiltroFecha : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        PrepararAplicacion();
        // Fixes the clock at 18/03/2026, so the current year is 2026 and the current month March,
        // and the year list ends at 2026 + 100 = 2126.
        FijarAhora(QDateTime(QDate(2026, 3, 18), QTime(10, 0)));
    }
    // An invalid date releases the fixed clock.
    void cleanupTestCase() { FijarAhora(QDateTime()); }
    // Restores the day-first Spanish formats after each test, since mesPrimero switches to en_US.
    void cleanup() { FijarFormatosPrograma(QLocale(QStringLiteral("es_ES"))); }

    void creacion()
    {
        Ventana w;
        TFormFiltroFecha &v = w.v;
        QCOMPARE(v.windowTitle(), QStringLiteral("Filtro fecha"));
        QCOMPARE(v.property("contextoAyuda").toInt(), 3280);
        // Años de 1899 al actual más cien, con el actual elegido.
        QCOMPARE(v.CbAnio()->count(), 2126 - 1899 + 1);
        QCOMPARE(v.CbAnio()->itemText(0), QStringLiteral("1899"));
        QCOMPARE(v.CbAnio()->itemText(v.CbAnio()->count() - 1), QStringLiteral("2126"));
        QCOMPARE(v.CbAnio()->currentText(), QStringLiteral("2026"));
        QCOMPARE(v.CbMes()->count(), 12);
        QCOMPARE(v.CbMes()->itemText(0), QStringLiteral("Enero"));
        QCOMPARE(v.CbMes()->itemText(11), QStringLiteral("Diciembre"));
        QCOMPARE(v.CbMes()->currentText(), QStringLiteral("Marzo"));
        // Cajas en blanco con la máscara, cada una con su botón de fecha.
        QCOMPARE(v.EditFechaIni()->inputMask(), QStringLiteral("99/99/9999;_"));
        QVERIFY(v.FechaInicio().isEmpty() && v.FechaFin().isEmpty());
        QCOMPARE(v.BtnFechaIni()->EditComp(), v.EditFechaIni());
        QCOMPARE(v.BtnFechaFin()->EditComp(), v.EditFechaFin());
        // Both date buttons start flagged as empty while the boxes are blank.
        QVERIFY(v.BtnFechaIni()->fVacia && v.BtnFechaFin()->fVacia);
        QCOMPARE(v.BtnBorrarIni()->toolTip(), QStringLiteral("Borrar fecha inicio"));
        QCOMPARE(v.BtnBorrarFin()->toolTip(), QStringLiteral("Borrar fecha fin"));
        QVERIFY(v.BtnAceptar()->isDefault());
        const QList<QPair<const char *, QString>> textos{
            {"BtnAnio", "Año Selecciona&do"},    {"BtnMes", "Mes Seleccio&nado"},
            {"Btn1T", "&Primer Trimestre"},      {"Btn2T", "&Segundo Trimestre"},
            {"Btn3T", "&Tercer Trimestre"},      {"Btn4T", "C&uarto Trimestre"},
            {"BtnAnioActual", "Año Actua&l"},    {"BtnMesActual", "M&es Actual"},
            {"BtnAceptar", "&Aceptar"},          {"BtnCancelar", "&Cancelar"}};
        // Every button must exist under its object name and show its mnemonic text exactly.
        for (const auto &[nombre, texto] : textos) {
            QPushButton *b = w.Boton(nombre);
            QVERIFY2(b, nombre);
            QCOMPARE(b->text(), texto);
        }
        // Teclas: Alt+F lleva a la fecha fin; Alt+P escribe el primer trimestre.
        QTest::keyClick(&v, Qt::Key_F, Qt::AltModifier);
        QCOMPARE(v.focusWidget(), v.EditFechaFin());
        QTest::keyClick(&v, Qt::Key_P, Qt::AltModifier);
        // The shortcut presses the button after a delay, so the value is polled; the first quarter
        // of 2026 runs from 01/01 to 31/03.
        QTRY_COMPARE(w.Ini(), QStringLiteral("01/01/2026")); // el atajo pulsa el botón con retardo
        QCOMPARE(w.Fin(), QStringLiteral("31/03/2026"));
    }

    void periodos_data()
    {
        QTest::addColumn<QString>("boton");
        QTest::addColumn<int>("anio");
        QTest::addColumn<int>("mes");
        QTest::addColumn<QString>("inicio");
        QTest::addColumn<QString>("fin");
        // The quarter and year buttons ignore the month list, so these rows keep month 7; the
        // month rows vary both year and month.
        QTest::newRow("primer trimestre") << "Btn1T" << 2024 << 7 << "01/01/2024" << "31/03/2024";
        QTest::newRow("segundo trimestre") << "Btn2T" << 2024 << 7 << "01/04/2024" << "30/06/2024";
        QTest::newRow("tercer trimestre") << "Btn3T" << 2024 << 7 << "01/07/2024" << "30/09/2024";
        QTest::newRow("cuarto trimestre") << "Btn4T" << 2024 << 7 << "01/10/2024" << "31/12/2024";
        QTest::newRow("febrero bisiesto") << "BtnMes" << 2024 << 2 << "01/02/2024" << "29/02/2024";
        QTest::newRow("febrero común") << "BtnMes" << 2023 << 2 << "01/02/2023" << "28/02/2023";
        // 1900 is divisible by 100 but not by 400, so it is not a leap year and February ends on
        // the 28th.
        QTest::newRow("febrero 1900") << "BtnMes" << 1900 << 2 << "01/02/1900" << "28/02/1900";
        QTest::newRow("abril") << "BtnMes" << 2025 << 4 << "01/04/2025" << "30/04/2025";
        QTest::newRow("diciembre") << "BtnMes" << 2025 << 12 << "01/12/2025" << "31/12/2025";
        QTest::newRow("año") << "BtnAnio" << 1999 << 5 << "01/01/1999" << "31/12/1999";
        // The current-period buttons ignore both lists and use the fixed clock, giving year 2026
        // and March 2026.
        QTest::newRow("año actual") << "BtnAnioActual" << 2024 << 7 << "01/01/2026" << "31/12/2026";
        QTest::newRow("mes actual") << "BtnMesActual" << 2024 << 7 << "01/03/2026" << "31/03/2026";
    }
    void periodos()
    {
        QFETCH(QString, boton);
        QFETCH(int, anio);
        QFETCH(int, mes);
        QFETCH(QString, inicio);
        QFETCH(QString, fin);
        Respondedor r;
        // Starting dates that match no row show that each button overwrites both boxes.
        Ventana w(QStringLiteral("05/05/2005"), QStringLiteral("06/06/2006"));
        w.v.CbAnio()->setCurrentText(QString::number(anio));
        w.v.CbMes()->setCurrentIndex(mes - 1);
        // Focus is put on the end box so that the move to Aceptar after the click can be seen.
        w.v.EditFechaFin()->setFocus();
        QTest::mouseClick(w.Boton(qPrintable(boton)), Qt::LeftButton);
        QCOMPARE(w.Ini(), inicio);
        QCOMPARE(w.Fin(), fin);
        QCOMPARE(w.v.focusWidget(), w.v.BtnAceptar());
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Sin año (o sin mes) elegido, los botones que lo usan solo mueven el foco.
    void sinAnioNiMes()
    {
        Respondedor r;
        // Un año fuera de la lista la deja sin selección.
        Ventana w(QStringLiteral("10/01/1500"));
        QCOMPARE(w.v.CbAnio()->currentIndex(), -1);
        QCOMPARE(w.v.CbMes()->currentText(), QStringLiteral("Enero"));
        // With no year selected, each of these buttons leaves the dates as they were and only
        // moves focus to Aceptar.
        for (const char *nombre : {"BtnAnio", "BtnMes", "Btn1T", "Btn4T"}) {
            w.v.EditFechaFin()->setFocus();
            w.Boton(nombre)->click();
            QCOMPARE(w.Ini(), QStringLiteral("10/01/1500"));
            QCOMPARE(w.Fin(), QStringLiteral("//"));
            QCOMPARE(w.v.focusWidget(), w.v.BtnAceptar());
        }
        w.v.CbAnio()->setCurrentText(QStringLiteral("2024"));
        // With a year but no month, BtnMes still does nothing, while Btn2T, which needs only the
        // year, writes 01/04/2024.
        w.v.CbMes()->setCurrentIndex(-1);
        w.Boton("BtnMes")->click();
        QCOMPARE(w.Ini(), QStringLiteral("10/01/1500"));
        w.Boton("Btn2T")->click();
        QCOMPARE(w.Ini(), QStringLiteral("01/04/2024"));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Las listas siguen a la fecha de inicio o, si no vale, a la de fin.
    void listasSiguenLasFechas_data()
    {
        QTest::addColumn<QString>("inicio");
        QTest::addColumn<QString>("fin");
        QTest::addColumn<QString>("anio");
        QTest::addColumn<QString>("mes");
        QTest::newRow("inicio") << "15/08/2019" << "10/11/2030" << "2019" << "Agosto";
        QTest::newRow("solo fin") << "" << "10/11/2030" << "2030" << "Noviembre";
        // 31/02/2019 is not a real date, so the lists follow the end date instead.
        QTest::newRow("inicio no válido") << "31/02/2019" << "10/11/2030" << "2030" << "Noviembre";
        // With no valid date, the lists fall back to the fixed clock: 2026 and March.
        QTest::newRow("ninguna") << "" << "" << "2026" << "Marzo";
        QTest::newRow("ninguna válida") << "99/99/2019" << "xx" << "2026" << "Marzo";
    }
    void listasSiguenLasFechas()
    {
        QFETCH(QString, inicio);
        QFETCH(QString, fin);
        QFETCH(QString, anio);
        QFETCH(QString, mes);
        // The dialog is never shown; FijarFechas alone places the lists.
        TFormFiltroFecha v;
        v.FijarFechas(inicio, fin);
        QCOMPARE(v.CbAnio()->currentText(), anio);
        QCOMPARE(v.CbMes()->currentText(), mes);
    }

    void borrar()
    {
        Respondedor r;
        Ventana w(QStringLiteral("01/02/2024"), QStringLiteral("29/02/2024"));
        // Clearing a box leaves just "//" in it and puts focus there, ready for typing.
        QTest::mouseClick(w.v.BtnBorrarFin(), Qt::LeftButton);
        QCOMPARE(w.Ini(), QStringLiteral("01/02/2024"));
        QCOMPARE(w.Fin(), QStringLiteral("//"));
        QCOMPARE(w.v.focusWidget(), w.v.EditFechaFin());
        QTest::mouseClick(w.v.BtnBorrarIni(), Qt::LeftButton);
        QCOMPARE(w.Ini(), QStringLiteral("//"));
        QCOMPARE(w.v.focusWidget(), w.v.EditFechaIni());
        // Las dos en blanco: se acepta y el filtro queda sin fechas.
        w.v.BtnAceptar()->click();
        // With both boxes blank the dialog accepts, and FechaInicio and FechaFin are empty strings
        // rather than "//".
        QCOMPARE(w.v.result(), int(QDialog::Accepted));
        QVERIFY(w.v.FechaInicio().isEmpty());
        QVERIFY(w.v.FechaFin().isEmpty());
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // En una fecha en blanco se escribe sin pulsar Inicio: tras borrarla, o con un
    // clic a la derecha de la caja vacía.
    void escribirEnUnaFechaEnBlanco()
    {
        Respondedor r;
        Ventana w(QStringLiteral("01/02/2024"));
        QTest::mouseClick(w.v.BtnBorrarIni(), Qt::LeftButton);
        // After clearing, typed digits fill the mask from the start without pressing Home.
        QTest::keyClicks(w.v.EditFechaIni(), "15022024");
        QCOMPARE(w.Ini(), QStringLiteral("15/02/2024"));
        QLineEdit *fin = w.v.EditFechaFin();
        // Clicks 4 pixels from the right edge of the blank end box; the result shows the digits
        // still land from the first position.
        QTest::mouseClick(fin, Qt::LeftButton, Qt::NoModifier, QPoint(fin->width() - 4, fin->height() / 2));
        QVERIFY(fin->hasFocus());
        QTest::keyClicks(fin, "29022024");
        QCOMPARE(w.Fin(), QStringLiteral("29/02/2024"));
        w.v.BtnAceptar()->click();
        QCOMPARE(w.v.result(), int(QDialog::Accepted));
        QCOMPARE(w.v.FechaInicio(), QStringLiteral("15/02/2024"));
        QCOMPARE(w.v.FechaFin(), QStringLiteral("29/02/2024"));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    void fechasEscritas_data()
    {
        QTest::addColumn<QString>("inicio");
        QTest::addColumn<QString>("fin");
        QTest::addColumn<QString>("resultadoInicio");
        QTest::addColumn<QString>("resultadoFin");
        QTest::newRow("las dos") << "01/02/2024" << "15/03/2024" << "01/02/2024" << "15/03/2024";
        QTest::newRow("iguales") << "15/03/2024" << "15/03/2024" << "15/03/2024" << "15/03/2024";
        QTest::newRow("solo inicio") << "01/02/2024" << "" << "01/02/2024" << "";
        QTest::newRow("solo fin") << "" << "31/12/2025" << "" << "31/12/2025";
        QTest::newRow("ninguna") << "" << "" << "" << "";
        // Single digits followed by spaces are padded, so "1 /2 /2024" becomes 01/02/2024.
        QTest::newRow("cifras sueltas") << "1 /2 /2024" << "" << "01/02/2024" << "";
    }
    void fechasEscritas()
    {
        QFETCH(QString, inicio);
        QFETCH(QString, fin);
        QFETCH(QString, resultadoInicio);
        QFETCH(QString, resultadoFin);
        Respondedor r;
        Ventana w(QStringLiteral("01/01/2000"), QStringLiteral("31/12/2000"));
        // The constructor's dates are replaced, and an empty row text leaves its box blank.
        Escribir(w.v.EditFechaIni(), inicio);
        Escribir(w.v.EditFechaFin(), fin);
        // Intro en la caja pulsa el botón por defecto.
        QTest::keyClick(w.v.EditFechaFin(), Qt::Key_Return);
        QCOMPARE(w.v.result(), int(QDialog::Accepted));
        QVERIFY(!w.v.isVisible());
        QCOMPARE(w.v.FechaInicio(), resultadoInicio);
        QCOMPARE(w.v.FechaFin(), resultadoFin);
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    void finAnteriorAlInicio()
    {
        Respondedor r;
        r.Responder();
        // The start date, 02/03/2024, is a day after the end date, 01/03/2024, so Aceptar must
        // refuse.
        Ventana w(QStringLiteral("02/03/2024"), QStringLiteral("01/03/2024"));
        w.v.EditFechaFin()->setFocus();
        QTest::mouseClick(w.v.BtnAceptar(), Qt::LeftButton);
        QVERIFY(w.v.isVisible());
        QCOMPARE(r.Avisos().size(), 1);
        QCOMPARE(r.Ultimo().titulo, QStringLiteral("Filtro fecha"));
        QCOMPARE(r.Ultimo().texto, QStringLiteral("La fecha inicial debe ser menor o igual que la fecha final."));
        QCOMPARE(r.Ultimo().tipo, int(AvisoError));
        // The warning sends focus to the start box, and FechaInicio stays empty because nothing
        // was accepted.
        QCOMPARE(w.v.focusWidget(), w.v.EditFechaIni());
        QVERIFY(w.v.FechaInicio().isEmpty());
        // Corregida, se acepta.
        Escribir(w.v.EditFechaIni(), QStringLiteral("01/03/2024"));
        QTest::mouseClick(w.v.BtnAceptar(), Qt::LeftButton);
        QCOMPARE(w.v.result(), int(QDialog::Accepted));
        QCOMPARE(w.v.FechaInicio(), QStringLiteral("01/03/2024"));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Una fecha imposible o a medias no se acepta: aviso y el foco en su caja.
    void fechaNoValida_data()
    {
        QTest::addColumn<bool>("enInicio");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("mostrado");
        QTest::newRow("31 de febrero") << false << "31/02/2024" << "31/02/2024";
        QTest::newRow("mes 13") << true << "01/13/2024" << "01/13/2024";
        // A half-written date is shown with the mask's trailing slash and a blank year, so "12/05"
        // appears as "12/05/".
        QTest::newRow("a medias") << true << "12/05" << "12/05/";
    }
    void fechaNoValida()
    {
        QFETCH(bool, enInicio);
        QFETCH(QString, texto);
        QFETCH(QString, mostrado);
        Respondedor r;
        r.Responder();
        Ventana w;
        QLineEdit *caja = enInicio ? w.v.EditFechaIni() : w.v.EditFechaFin();
        Escribir(caja, texto);
        QTest::keyClick(caja, Qt::Key_Return);
        QVERIFY(w.v.isVisible());
        QCOMPARE(r.Textos(), QStringList{QStringLiteral("La fecha \"%1\" no es correcta").arg(mostrado)});
        QCOMPARE(w.v.focusWidget(), caja);
        // Con la ventana sin activar no hay cambio de foco que lo compruebe: también se rechaza.
        TFormFiltroFecha oculta;
        oculta.FijarFechas(enInicio ? texto : QString(), enInicio ? QString() : texto);
        r.Responder();
        oculta.BtnAceptar()->click();
        QVERIFY(oculta.result() != QDialog::Accepted);
        // Two warnings: one from the shown dialog and one from the hidden one.
        QCOMPARE(r.Avisos().size(), 2);
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    void pedirAceptarYCancelar()
    {
        Respondedor r;
        QString ini = QStringLiteral("01/01/2024");
        QString fin = QStringLiteral("31/01/2024");
        bool abierta = false;
        // Cancelar: los textos del llamador no cambian.
        AlAbrirse(&abierta, [](TFormFiltroFecha *v) {
            QCOMPARE(v->EditFechaIni()->text(), QStringLiteral("01/01/2024"));
            QCOMPARE(v->CbMes()->currentText(), QStringLiteral("Enero"));
            // Btn3T changes the boxes before Cancel, yet the caller's strings must come back
            // unchanged, so Pedir writes them only on acceptance.
            v->findChild<QPushButton *>(QStringLiteral("Btn3T"))->click();
            v->BtnCancelar()->click();
        });
        QVERIFY(!TFormFiltroFecha::Pedir(ini, fin));
        QVERIFY(abierta);
        QCOMPARE(ini, QStringLiteral("01/01/2024"));
        QCOMPARE(fin, QStringLiteral("31/01/2024"));
        // Escape también cancela.
        AlAbrirse(&abierta, [](TFormFiltroFecha *v) {
            v->BtnBorrarIni()->click();
            QTest::keyClick(v, Qt::Key_Escape);
        });
        // Escape cancels too, even after the start box is cleared, and ini keeps its value.
        QVERIFY(!TFormFiltroFecha::Pedir(ini, fin));
        QVERIFY(abierta);
        QCOMPARE(ini, QStringLiteral("01/01/2024"));
        // Aceptar: se llevan las fechas nuevas.
        AlAbrirse(&abierta, [](TFormFiltroFecha *v) {
            // With the year list on 2024 from ini, the third quarter gives 01/07/2024; clearing
            // the end box afterwards makes fin come back empty.
            v->findChild<QPushButton *>(QStringLiteral("Btn3T"))->click();
            v->BtnBorrarFin()->click();
            v->BtnAceptar()->click();
        });
        QVERIFY(TFormFiltroFecha::Pedir(ini, fin));
        QVERIFY(abierta);
        QCOMPARE(ini, QStringLiteral("01/07/2024"));
        QCOMPARE(fin, QString());
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Con el mes primero, los botones escriben y las cajas se leen como mm/dd/yyyy.
    void mesPrimero()
    {
        // en_US puts the month first in the program's formats.
        FijarFormatosPrograma(QLocale(QStringLiteral("en_US")));
        QVERIFY(MesPrimero());
        Respondedor r;
        r.Responder();
        Ventana w;
        w.v.CbAnio()->setCurrentText(QStringLiteral("2024"));
        w.Boton("Btn1T")->click();
        QCOMPARE(w.Ini(), QStringLiteral("01/01/2024"));
        // The first quarter of 2024 ends on 31 March, written month first as 03/31/2024.
        QCOMPARE(w.Fin(), QStringLiteral("03/31/2024"));
        // Index 1 is February, which ends on the 29th in 2024.
        w.v.CbMes()->setCurrentIndex(1);
        w.Boton("BtnMes")->click();
        QCOMPARE(w.Fin(), QStringLiteral("02/29/2024"));
        // 10 de febrero a 5 de marzo: en orden (con el día primero no lo estaría).
        Escribir(w.v.EditFechaIni(), QStringLiteral("02/10/2024"));
        Escribir(w.v.EditFechaFin(), QStringLiteral("03/05/2024"));
        w.v.EditFechaIni()->setFocus();
        QTest::keyClick(w.v.EditFechaIni(), Qt::Key_Return);
        QCOMPARE(w.v.result(), int(QDialog::Accepted));
        QCOMPARE(w.v.FechaInicio(), QStringLiteral("02/10/2024"));
        QCOMPARE(w.v.FechaFin(), QStringLiteral("03/05/2024"));
        // Las listas se colocan leyendo la fecha con el mes primero.
        TFormFiltroFecha otra;
        // 11/02/2019 read month first is in November.
        otra.FijarFechas(QStringLiteral("11/02/2019"), QString());
        QCOMPARE(otra.CbMes()->currentText(), QStringLiteral("Noviembre"));
        // El orden se comprueba con las fechas leídas así.
        otra.FijarFechas(QStringLiteral("03/05/2024"), QStringLiteral("02/10/2024"));
        otra.BtnAceptar()->click();
        QVERIFY(otra.result() != QDialog::Accepted);
        QCOMPARE(r.Textos(), QStringList{QStringLiteral("La fecha inicial debe ser menor o igual que la fecha final.")});
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }
};

QTEST_MAIN(PruebaFiltroFecha)
#include "test_TFormFiltroFecha.moc"
