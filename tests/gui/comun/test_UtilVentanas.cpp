// Reglas de entrada, resaltado, avisos habituales, errores no capturados y
// tamaño de las ventanas.
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QHeaderView>
#include <QMenu>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include "core/comun/Avisos.h"
#include "core/comun/Excepcion.h"
#include "core/opciones/Opciones.h"
#include "gui/principal/Aplicacion.h"
#include "gui/comun/UtilVentanas.h"
#include "gui/comun/tFormBase.h"
#include "support/Respondedor.h"

using namespace velquin;
using velquin::pruebas::Respondedor;

namespace {

// Raises an EErrorES from inside event handling, so a test can see what becomes of an exception
// that no handler around the call catches.
class Lanzador : public QObject {
public:
    // Only QEvent::User throws; every other event goes to the QObject default, so the object can
    // still be created and destroyed normally.
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw EErrorES(5, QStringLiteral("sin permiso"));
        return QObject::event(e);
    }
};

// Three edits stacked in one window; soloLectura is read-only so the highlighting test can check
// that read-only fields stay unhighlighted.
struct Ventana {
    QWidget w;
    QLineEdit *a = new QLineEdit(&w);
    QLineEdit *b = new QLineEdit(&w);
    QLineEdit *soloLectura = new QLineEdit(&w);
    // The window is shown and waited on until active before any test runs, because focus changes
    // and simulated keys only act on an active window.
    Ventana()
    {
        auto *l = new QVBoxLayout(&w);
        l->addWidget(a);
        l->addWidget(b);
        l->addWidget(soloLectura);
        soloLectura->setReadOnly(true);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
    }
};

} // namespace

class PruebaUtilVentanas : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // "⌨" delante de la tecla: la tecla decimal del teclado numérico.
    void filtroDeTeclas_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("config");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<int>("seleccion");
        QTest::addColumn<QString>("tecla");
        QTest::addColumn<QString>("resultado"); // "" = rechazada
        const QString es = QStringLiteral("es_ES");
        QTest::newRow("signo al principio") << es << 11 << "123" << 0 << 0 << "-" << "-";
        QTest::newRow("cifra delante del signo") << es << 11 << "-123" << 0 << 0 << "5" << "";
        QTest::newRow("cifra tras el signo") << es << 11 << "-123" << 1 << 0 << "5" << "5";
        // Un segundo separador entra: el aviso al salir dice cómo se ha leído.
        QTest::newRow("segundo separador") << es << 11 << "1,5" << 3 << 0 << "," << ",";
        QTest::newRow("separador delante del signo") << es << 11 << "-15" << 0 << 0 << "," << "";
        QTest::newRow("más siempre rechazado") << es << 11 << "" << 0 << 0 << "+" << "";
        QTest::newRow("letra rechazada") << es << 11 << "" << 0 << 0 << "a" << "";
        QTest::newRow("retroceso pasa") << es << 0 << "1" << 1 << 0 << "\b" << "\b";
        QTest::newRow("supr pasa") << es << 11 << "-350,50" << 0 << 7 << "\x7f" << "\x7f";
        QTest::newRow("sin decimales: coma") << es << 10 << "1" << 1 << 0 << "," << "";
        QTest::newRow("sin decimales: punto") << es << 10 << "1" << 1 << 0 << "." << "";
        QTest::newRow("sin decimales: tecla decimal") << es << 10 << "1" << 1 << 0 << "⌨." << "";
        QTest::newRow("sin signo: menos") << es << 1 << "" << 0 << 0 << "-" << "";
        QTest::newRow("segundo signo") << es << 11 << "-1" << 0 << 0 << "-" << "";
        QTest::newRow("signo no al principio") << es << 11 << "1" << 1 << 0 << "-" << "";
        // El punto separa los miles: solo en la parte entera y detrás de una cifra.
        QTest::newRow("punto de miles") << es << 11 << "1" << 1 << 0 << "." << ".";
        QTest::newRow("punto de miles en medio") << es << 1 << "1250" << 1 << 0 << "." << ".";
        QTest::newRow("punto al principio") << es << 11 << "" << 0 << 0 << "." << "";
        QTest::newRow("punto tras el signo") << es << 11 << "-" << 1 << 0 << "." << "";
        QTest::newRow("punto en los decimales") << es << 11 << "1,5" << 3 << 0 << "." << "";
        // La tecla decimal del teclado numérico escribe la coma, mande el carácter que mande.
        QTest::newRow("tecla decimal con punto") << es << 11 << "15" << 2 << 0 << "⌨." << ",";
        QTest::newRow("tecla decimal con coma") << es << 11 << "15" << 2 << 0 << "⌨," << ",";
        QTest::newRow("tecla decimal con coma puesta") << es << 11 << "1,5" << 3 << 0 << "⌨." << ",";
        QTest::newRow("tecla decimal sobre la coma elegida") << es << 11 << "350,50" << 3 << 1 << "⌨." << ",";
        // En inglés, al revés; donde el punto no separa nada, es el decimal.
        QTest::newRow("inglés: punto decimal") << "en_US" << 11 << "15" << 2 << 0 << "." << ".";
        QTest::newRow("inglés: coma de miles") << "en_US" << 11 << "15" << 2 << 0 << "," << ",";
        QTest::newRow("inglés: tecla decimal") << "en_US" << 11 << "15" << 2 << 0 << "⌨," << ".";
        QTest::newRow("francés: punto decimal") << "fr_FR" << 11 << "15" << 2 << 0 << "." << ",";
        // Lo elegido se sustituye: se juzga el texto que queda.
        QTest::newRow("cifra sobre todo, signo incluido") << es << 11 << "-350,50" << 0 << 7 << "2" << "2";
        QTest::newRow("cifra sobre el signo elegido") << es << 11 << "-350,50" << 0 << 1 << "2" << "2";
        QTest::newRow("signo sobre otro signo") << es << 11 << "-350,50" << 0 << 1 << "-" << "-";
        QTest::newRow("separador sobre el separador") << es << 11 << "350,50" << 3 << 1 << "," << ",";
        QTest::newRow("separador sobre parte sin él") << es << 11 << "350,50" << 0 << 2 << "," << ",";
        QTest::newRow("cifra ante el signo que queda") << es << 11 << "-350,50" << 0 << 0 << "2" << "";
    }
    // Each row calls FiltrarTecla directly with the text, cursor and selection length it
    // describes, so the rule is judged without a widget. A leading "⌨" is stripped and turned into
    // the numeric-keypad flag. When a key is accepted, the character to write is compared too,
    // because it can differ from the key pressed: the keypad decimal gives "," in es_ES whether it
    // sends "." or ",", and "," gives "." in en_US.
    void filtroDeTeclas()
    {
        QFETCH(QString, locale);
        QFETCH(int, config);
        QFETCH(QString, texto);
        QFETCH(int, cursor);
        QFETCH(int, seleccion);
        QFETCH(QString, tecla);
        QFETCH(QString, resultado);
        const bool numerico = tecla.startsWith(QStringLiteral("⌨"));
        if (numerico)
            tecla.remove(0, 1);
        QChar escribir;
        // The separators come from the row's locale, so the same key can be accepted in es_ES and
        // rejected in en_US, or written as a different character.
        const bool acepta = tClaseAux::FiltrarTecla(tecla.at(0), numerico, texto, cursor, seleccion, config,
                                                    SeparadoresNumero(QLocale(locale)), &escribir);
        QCOMPARE(acepta, !resultado.isEmpty());
        if (acepta)
            QCOMPARE(QString(escribir), resultado);
    }

    // Con teclas de verdad sobre la caja, también sobre un texto elegido.
    void campoNumericoAlTeclear_data()
    {
        QTest::addColumn<QString>("inicial");
        QTest::addColumn<int>("desde");
        QTest::addColumn<int>("largo");
        QTest::addColumn<QString>("teclas"); // "⌦" = Supr
        QTest::addColumn<QString>("final");
        // Trace of "tecleo libre": "-1.250,5" all enter, "+" is always rejected and "x" is no
        // digit, so only the final "3" is added, giving "-1.250,53".
        QTest::newRow("tecleo libre") << "" << 0 << 0 << "-1.250,5+x3" << "-1.250,53";
        QTest::newRow("punto de miles y coma decimal") << "" << 0 << 0 << "1.250,00" << "1.250,00";
        // Trace: the first "." is rejected at the start, "-" enters at the start, the next "."
        // follows the sign and is rejected, "1" enters, "." after a digit is a thousands point,
        // "," enters as decimal, and the last "." falls among the decimals and is rejected,
        // leaving "-1.,".
        QTest::newRow("puntos fuera de sitio") << "" << 0 << 0 << ".-.1.,." << "-1.,";
        QTest::newRow("todo elegido, con signo") << "-350,50" << 0 << 7 << "200" << "200";
        QTest::newRow("todo elegido y Supr") << "-350,50" << 0 << 7 << "⌦" << "";
        // Only the selected sign is replaced, so "4" lands at position 0 and the rest stays:
        // "4350,50".
        QTest::newRow("el signo elegido") << "-350,50" << 0 << 1 << "4" << "4350,50";
        QTest::newRow("signo nuevo sobre el número") << "350,50" << 0 << 6 << "-7" << "-7";
    }
    void campoNumericoAlTeclear()
    {
        QFETCH(QString, inicial);
        QFETCH(int, desde);
        QFETCH(int, largo);
        QFETCH(QString, teclas);
        QFETCH(QString, final);
        Ventana v;
        PrepararCampoNumerico(v.a, true, true);
        v.a->setFocus();
        v.a->setText(inicial);
        v.a->setSelection(desde, largo);
        // U+2326 in the keys column stands for Delete; every other character is sent as a plain
        // key click.
        for (QChar c : teclas) {
            if (c == QChar(0x2326)) {
                // Supr llega del sistema de ventanas con el carácter de borrado (127).
                QTest::sendKeyEvent(QTest::Press, v.a, Qt::Key_Delete, QString(QChar(0x7f)), Qt::NoModifier);
                QTest::sendKeyEvent(QTest::Release, v.a, Qt::Key_Delete, QString(QChar(0x7f)), Qt::NoModifier);
            } else {
                QTest::keyClick(v.a, c.toLatin1());
            }
        }
        QCOMPARE(v.a->text(), final);
        // Una letra con Alt que no es atajo tampoco entra.
        QTest::keyClick(v.a, Qt::Key_U, Qt::AltModifier);
        QCOMPARE(v.a->text(), final);
    }

    // La tecla decimal del teclado numérico escribe la coma; el punto, los miles.
    void teclaDecimalDelTecladoNumerico()
    {
        Ventana v;
        PrepararCampoNumerico(v.a, true, false);
        v.a->setFocus();
        // Both keypad characters must produce the comma: "1.250", the keypad decimal and "7" give
        // "1.250,7" on each pass; clear() resets between passes.
        for (Qt::Key k : {Qt::Key_Period, Qt::Key_Comma}) {
            v.a->clear();
            QTest::keyClicks(v.a, "1.250");
            QTest::keyClick(v.a, k, Qt::KeypadModifier);
            QTest::keyClick(v.a, Qt::Key_7);
            QCOMPARE(v.a->text(), QStringLiteral("1.250,7"));
        }
        // En un campo sin decimales no entra.
        PrepararCampoNumerico(v.b, false, false);
        v.b->setFocus();
        QTest::keyClicks(v.b, "12");
        QTest::keyClick(v.b, Qt::Key_Period, Qt::KeypadModifier);
        QCOMPARE(v.b->text(), QStringLiteral("12"));
    }

    // Un importe se lee exacto; el que no cabe o tiene más decimales que la moneda
    // se rechaza con un aviso que nombra el campo, sin redondear en silencio.
    void comprobacionDeImportes_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<qint64>("diezmilesimas");
        QTest::addColumn<QString>("aviso");
        // Amounts are compared in ten-thousandths of a unit: -1250,75 × 10000 = -12507500.
        QTest::newRow("con decimales") << "-1250,75" << qint64(-12507500) << "";
        QTest::newRow("miles bien puestos") << "1.250,75" << qint64(12507500) << "";
        QTest::newRow("ceros de más") << "3,5000" << qint64(35000) << "";
        // 922337203685477,58 is 9223372036854775800 ten-thousandths, the largest whole-cent value
        // not above the qint64 maximum 9223372036854775807.
        QTest::newRow("el mayor") << "922337203685477,58" << qint64(9223372036854775800LL) << "";
        QTest::newRow("demasiado grande")
            << "999999999999999999999999" << qint64(0)
            << "El importe \"999999999999999999999999\" del campo \"Saldo Inicial\" está fuera de los límites "
               "admitidos (de -922.337.203.685.477,58 a 922.337.203.685.477,58).";
        // One cent further, -922337203685477,59 would be -9223372036854775900, below the qint64
        // minimum -9223372036854775808, so it gets the range warning.
        QTest::newRow("un céntimo de más")
            << "-922337203685477,59" << qint64(0)
            << "El importe \"-922337203685477,59\" del campo \"Saldo Inicial\" está fuera de los límites "
               "admitidos (de -922.337.203.685.477,58 a 922.337.203.685.477,58).";
        QTest::newRow("más decimales que la moneda")
            << "1,25075" << qint64(0) << "El importe \"1,25075\" del campo \"Saldo Inicial\" tiene más de 2 decimales.";
        QTest::newRow("tres decimales") << "0,125" << qint64(0)
                                        << "El importe \"0,125\" del campo \"Saldo Inicial\" tiene más de 2 decimales.";
        QTest::newRow("miles con decimales a cero") << "1.250,00" << qint64(12500000) << "";
        QTest::newRow("miles sin decimales") << "1.250" << qint64(12500000) << "";
        QTest::newRow("ciento cincuenta mil") << "150.000" << qint64(1500000000) << "";
        QTest::newRow("miles de más de un grupo") << "-1.234.567,8" << qint64(-12345678000) << "";
        // A thousands point needs exactly three digits after it; "1.5" has a one-digit group, so
        // the warning explains how the point was read.
        QTest::newRow("grupo corto")
            << "1.5" << qint64(0)
            << "\"1.5\" no es un valor real válido.\rSe ha leído el punto como separador de miles: detrás del "
               "punto van tres cifras, y \"5\" tiene 1 cifra.\rPor ejemplo, 1.250 es mil doscientos cincuenta y "
               "1,25 es uno con veinticinco.";
        QTest::newRow("grupos mal puestos")
            << "1.25.0" << qint64(0)
            << "\"1.25.0\" no es un valor real válido.\rSe ha leído el punto como separador de miles: detrás del "
               "punto van tres cifras, y \"25\" tiene 2 cifras.\rPor ejemplo, 1.250 es mil doscientos cincuenta y "
               "1,25 es uno con veinticinco.";
        QTest::newRow("dos comas")
            << "1,2,3" << qint64(0)
            << "\"1,2,3\" no es un valor real válido.\rLa coma separa los decimales y solo puede aparecer una "
               "vez.\rPor ejemplo, 1.250 es mil doscientos cincuenta y 1,25 es uno con veinticinco.";
        QTest::newRow("letras") << "12a" << qint64(0)
                                << "\"12a\" no es un valor real válido.\rEl carácter \"a\" no puede formar parte "
                                   "de un número.";
    }
    void comprobacionDeImportes()
    {
        QFETCH(QString, texto);
        QFETCH(qint64, diezmilesimas);
        QFETCH(QString, aviso);
        // A warning response is queued on r only for rows that expect a warning.
        Respondedor r;
        if (!aviso.isEmpty())
            r.Responder();
        tClaseAux &aux = tClaseAux::Instancia();
        // v starts at 7 units so a rejected amount can be shown to leave the output untouched
        // rather than rounded or zeroed.
        Dinero v = Dinero::DesdeUnidades(7);
        bool vacio = true;
        const bool bien = aux.ComprobarImporte(texto, QStringLiteral("Saldo Inicial"), &v, &vacio);
        QCOMPARE(bien, aviso.isEmpty());
        QCOMPARE(aux.LeerValidez(), aviso.isEmpty());
        // vacio is expected false for every row, rejected ones included, since no text is blank.
        QVERIFY(!vacio);
        if (bien) {
            QCOMPARE(v.Diezmilesimas(), diezmilesimas);
        } else {
            QCOMPARE(v, Dinero::DesdeUnidades(7));
            QCOMPARE(r.Ultimo().texto, aviso);
            QCOMPARE(r.Ultimo().titulo, QStringLiteral("Error"));
            QCOMPARE(r.Ultimo().tipo, int(AvisoAtencion));
        }
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    void fechaEnCajaConMascara()
    {
        Respondedor r;
        Ventana v;
        PrepararEditFecha(v.a);
        ActivarResaltado(&v.w);
        // En blanco se admite sin aviso.
        v.a->setFocus();
        // Tabbing out of a blank date box must move focus on without any warning.
        QTest::keyClick(v.a, Qt::Key_Tab);
        QTRY_VERIFY(v.b->hasFocus());
        QVERIFY(r.Avisos().isEmpty());
        // Una fecha imposible avisa y devuelve el foco una vez.
        v.a->setFocus();
        // The mask adds the slashes, so "31022024" reads "31/02/2024", which is not a real date.
        QTest::keyClicks(v.a, "31022024");
        r.Responder();
        // Focus is moved with TabFocusReason so the box sees a real leave; it must warn once and
        // take focus back.
        v.b->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(v.a->hasFocus());
        QCOMPARE(r.Ultimo().texto, QStringLiteral("La fecha \"31/02/2024\" no es correcta"));
        QCOMPARE(r.Ultimo().tipo, int(AvisoAtencion));
        // Corregida, se sale con normalidad.
        v.a->selectAll();
        // 2024 is a leap year, so 29/02/2024 is valid and leaving works with no new warning,
        // keeping the count at 1.
        QTest::keyClicks(v.a, "29022024");
        v.b->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(v.b->hasFocus());
        QCOMPARE(r.Avisos().size(), 1);
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // En una fecha en blanco se escribe desde la primera posición, esté donde esté
    // el cursor (tras borrarla, tras un clic a la derecha...), en las cajas con
    // máscara sueltas y en las enlazadas con un campo.
    void fechaEnBlancoSeEscribeDesdeElPrincipio_data()
    {
        QTest::addColumn<bool>("enlazada");
        QTest::addColumn<int>("cursor"); // -1: borrada con clear()
        for (bool enlazada : {false, true}) {
            const char *tipo = enlazada ? "enlazada" : "suelta";
            QTest::addRow("%s, borrada", tipo) << enlazada << -1;
            QTest::addRow("%s, cursor al final", tipo) << enlazada << 10;
            QTest::addRow("%s, cursor en medio", tipo) << enlazada << 4;
            QTest::addRow("%s, cursor al principio", tipo) << enlazada << 0;
        }
    }
    void fechaEnBlancoSeEscribeDesdeElPrincipio()
    {
        QFETCH(bool, enlazada);
        QFETCH(int, cursor);
        Ventana v;
        if (enlazada)
            PrepararMascaraFecha(v.a);
        else
            PrepararEditFecha(v.a);
        // Setting a date and then clearing it reproduces a box emptied after use rather than one
        // never filled.
        v.a->setText(QStringLiteral("05/03/2024"));
        v.a->clear();
        if (cursor >= 0)
            v.a->setCursorPosition(cursor);
        v.a->setFocus();
        // Wherever the cursor was, the eight digits must fill the mask from its first position to
        // give "01/02/2024".
        QTest::keyClicks(v.a, "01022024");
        QCOMPARE(v.a->text(), QStringLiteral("01/02/2024"));
        // Con fecha, lo tecleado va donde está el cursor (se corrige una cifra).
        v.a->setCursorPosition(1);
        QTest::keyClicks(v.a, "5");
        QCOMPARE(v.a->text(), QStringLiteral("05/02/2024"));
    }

    // Lo pegado que no cabe en la caja se corta como siempre, pero se avisa.
    void textoPegadoQueNoCabe()
    {
        Respondedor r;
        Ventana v;
        // Limit of 10 characters: after "Mi " only 7 of the 16 pasted characters fit, giving "Mi
        // Cuota d" with 9 left out, as the warning reports.
        PrepararLongitudTexto(v.a, 10);
        QGuiApplication::clipboard()->setText(QStringLiteral("Cuota de la peña"));
        v.a->setFocus();
        QTest::keyClicks(v.a, "Mi ");
        r.Responder();
        QTest::keySequence(v.a, QKeySequence::Paste);
        QCOMPARE(v.a->text(), QStringLiteral("Mi Cuota d"));
        QCOMPARE(r.Avisos().size(), 1);
        QCOMPARE(r.Ultimo().texto, QStringLiteral("El texto pegado no cabe entero: el campo admite 10 caracteres y se han "
                                                  "quedado fuera los 9 últimos del texto pegado."));
        QCOMPARE(r.Ultimo().tipo, int(AvisoAtencion));
        // Lo que cabe (también sustituyendo lo elegido) se pega sin aviso.
        v.a->setSelection(3, 7);
        QGuiApplication::clipboard()->setText(QStringLiteral("Peña"));
        QTest::keySequence(v.a, QKeySequence::Paste);
        QCOMPARE(v.a->text(), QStringLiteral("Mi Peña"));
        QCOMPARE(r.Avisos().size(), 1);
        // Teclear al llegar al límite no avisa: la tecla no entra, como siempre.
        QTest::keyClicks(v.a, "abcdef");
        QCOMPARE(v.a->text(), QStringLiteral("Mi Peñaabc"));
        QCOMPARE(r.Avisos().size(), 1);
        // CaracteresSobrantes gives how many characters of an insertion would not fit: with the
        // box full, one "x" overflows by 1; with everything selected, ten characters replace ten
        // and none overflow.
        QCOMPARE(CaracteresSobrantes(v.a, QStringLiteral("x")), 1);
        v.a->selectAll();
        QCOMPARE(CaracteresSobrantes(v.a, QStringLiteral("0123456789")), 0);
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    void resaltadoDelFoco()
    {
        Ventana v;
        ColorearControles(&v.w, 1);
        ActivarResaltado(&v.w);
        // Focus starts on b so that moving to a is a real focus change that triggers the
        // highlight.
        v.b->setFocus();
        QTRY_VERIFY(v.b->hasFocus());
        v.a->setFocus();
        QTRY_COMPARE(ColorFondo(v.a), Colores::Resaltado);
        v.soloLectura->setFocus();
        // Leaving a must restore its editable background; QTRY waits because the colour changes on
        // focus events.
        QTRY_COMPARE(ColorFondo(v.a), Colores::Editable);
        QCOMPARE(ColorFondo(v.soloLectura), Colores::Editable); // solo lectura: sin resaltar
        // Modes 0 and 2 must give the read-only and disabled backgrounds regardless of focus.
        ColorearControles(&v.w, 0);
        QCOMPARE(ColorFondo(v.b), Colores::SoloLectura);
        ColorearControles(&v.w, 2);
        QCOMPARE(ColorFondo(v.b), Colores::Desactivado);
    }

    void avisosHabituales()
    {
        Respondedor r;
        // Two responses are queued in order: true answers the print question and the second
        // answers the "no records" warning from HayRegistros(0).
        r.Responder(true).Responder();
        QVERIFY(ConfirmarImpresion(QString()));
        QCOMPARE(r.Ultimo().texto, QStringLiteral("¿Desea imprimir el informe?"));
        QCOMPARE(r.Ultimo().titulo, QStringLiteral("Imprimir"));
        QVERIFY(r.Ultimo().segundoPorDefecto);
        QCOMPARE(r.Ultimo().botones, int(BotonesSiNo));
        QVERIFY(!HayRegistros(0));
        QCOMPARE(r.Ultimo().texto, QStringLiteral("No hay registros disponibles en esta base de datos"));
        // A positive count returns true without showing anything, so no third response is queued.
        QVERIFY(HayRegistros(3));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    void errorNoCapturadoSeInforma()
    {
        velquin::pruebas::CarpetaProgramaTemporal carpeta;
        Respondedor r;
        r.Responder();
        Lanzador l;
        QEvent e(QEvent::User);
        // sendEvent delivers the event at once to Lanzador, which throws; the test expects this to
        // end as a warning whose text, "Acceso denegado", is not the text passed to the exception.
        QCoreApplication::sendEvent(&l, &e);
        QCOMPARE(r.Ultimo().texto, QStringLiteral("Acceso denegado"));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    void ajusteAlMonitor()
    {
        const QRect monitor(0, 0, 1024, 768);
        // At 90% the 1024×768 monitor gives 921×691 (fractions dropped), centred at ((1024-921)/2,
        // (768-691)/2) = (51, 38); at 100% the window fills the monitor.
        QCOMPARE(CalcularAjusteMonitor(QRect(5, 5, 300, 200), monitor, 90), QRect(51, 38, 921, 691));
        QCOMPARE(CalcularAjusteMonitor(QRect(5, 5, 300, 200), monitor, 100), monitor);
        // At 0% the size is kept and the window centred: ((1024-300)/2, (768-200)/2) = (362, 284);
        // a width of 1300, wider than the monitor, gives the whole monitor.
        QCOMPARE(CalcularAjusteMonitor(QRect(5, 5, 300, 200), monitor, 0), QRect(362, 284, 300, 200));
        QCOMPARE(CalcularAjusteMonitor(QRect(5, 5, 1300, 200), monitor, 0), monitor);
        // Dentro del monitor: se mueve sin cambiar de tamaño.
        QCOMPARE(CalcularDentroDeMonitor(QRect(-40, 10, 300, 200), monitor), QRect(0, 10, 300, 200));
        // Overhanging edges are pulled in: 1024-300 = 724 and 768-200 = 568, just as x -40 becomes
        // 0.
        QCOMPARE(CalcularDentroDeMonitor(QRect(900, 700, 300, 200), monitor), QRect(724, 568, 300, 200));
        // A rectangle as wide as the monitor comes back vertically centred at (768-200)/2 = 284.
        QCOMPARE(CalcularDentroDeMonitor(QRect(0, 0, 1024, 200), monitor), QRect(0, 284, 1024, 200));
    }

    void ventanasEnPantallasPequenas()
    {
        const QSize pantalla(640, 480);
        // Sizes that fit the 640×480 screen give 0; larger ones give the listed percentages, and a
        // width of 639, one pixel short of the edge, still gives 1.
        QCOMPARE(tFormBase::PorcentajeReduccion(QSize(700, 500), pantalla), 10);
        QCOMPARE(tFormBase::PorcentajeReduccion(QSize(600, 560), pantalla), 18);
        QCOMPARE(tFormBase::PorcentajeReduccion(QSize(639, 300), pantalla), 1); // a un píxel del borde
        QCOMPARE(tFormBase::PorcentajeReduccion(QSize(300, 200), pantalla), 0);
    }

    void copiaDeMenus()
    {
        QMenu origen, destino;
        QAction *a = origen.addAction(QStringLiteral("&Uno"));
        QMenu *sub = origen.addMenu(QStringLiteral("&Más"));
        QAction *b = sub->addAction(QStringLiteral("&Dos"));
        // The destination must hold the very same QAction objects as the source, and the submenu
        // must arrive as an action with its own menu whose first action is b.
        CopiarMenu(&origen, &destino);
        QCOMPARE(destino.actions().size(), 2);
        QCOMPARE(destino.actions().at(0), a);
        QVERIFY(destino.actions().at(1)->menu());
        QCOMPARE(destino.actions().at(1)->menu()->actions().at(0), b);
    }

    void columnasDeLaRejilla()
    {
        QStandardItemModel modelo(2, 3);
        QTableView rejilla;
        rejilla.setModel(&modelo);
        QHeaderView *c = rejilla.horizontalHeader();
        c->resizeSection(0, 80);
        c->resizeSection(1, 120);
        c->resizeSection(2, 60);
        c->hideSection(2);
        // A zero-filled options image is a block with no saved widths, so the first
        // RestaurarColumnas must leave the header as it is.
        QByteArray imagen(kTamanyoOpciones, '\0');
        tBloqueVentana bloque(imagen, PosOpc::BloqueContas);
        // Nunca guardado: no se cambia nada.
        RestaurarColumnas(bloque, c);
        QCOMPARE(c->sectionSize(0), 80);
        GuardarColumnas(c, bloque);
        QVERIFY(bloque.ColumnasGuardadas());
        QCOMPARE(bloque.AnchoColumna(1), quint16(120));
        // The hidden column stores its 60-pixel width, and saving does not show it.
        QCOMPARE(bloque.AnchoColumna(2), quint16(60)); // oculta: su ancho al mostrarse
        QVERIFY(c->isSectionHidden(2));
        // Width 0 for column 1 is skipped on restore: column 0 returns to 80, column 1 keeps the
        // 40 set just before, and column 2 stays hidden.
        bloque.FijarAnchoColumna(1, 0);
        c->resizeSection(0, 40);
        c->resizeSection(1, 40);
        RestaurarColumnas(bloque, c);
        QCOMPARE(c->sectionSize(0), 80);
        QCOMPARE(c->sectionSize(1), 40); // ancho 0: se salta
        QVERIFY(c->isSectionHidden(2));
    }

    void notaDentroDelPanel()
    {
        QWidget panel;
        panel.resize(300, 120);
        QTextEdit memo(&panel);
        memo.setGeometry(10, 10, 50, 50);
        AjustarAnchoMemo(&panel, &memo);
        // With no tag the width runs from the memo's x of 10 to 7 pixels short of the panel's 300:
        // 300 - 10 - 7 = 283.
        QCOMPARE(memo.width(), 300 - 10 - 7);
        // A "tag" property of 100 is used as the width instead of the panel-based one.
        memo.setProperty("tag", 100);
        AjustarAnchoMemo(&panel, &memo);
        QCOMPARE(memo.width(), 100);
        AjustarAltoMemo(&panel, &memo);
        // Expected height: the panel's 120 minus 17, that is 103.
        QCOMPARE(memo.height(), 120 - 17);
    }
};

int main(int argc, char **argv)
{
    // tAplicacion is built before any widget, since every test creates widgets or warnings through
    // it.
    tAplicacion app(argc, argv);
    PruebaUtilVentanas prueba;
    return QTest::qExec(&prueba, argc, argv);
}
#include "test_UtilVentanas.moc"
