// Búsqueda de textos: campos ofrecidos, mayúsculas y acentos, coincidencia
// exacta, repetición, filtro de la tabla y cancelación de una búsqueda larga.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>

#include "gui/catalogos/ApoyoCatalogos.h"
#include "core/comun/UtilSistema.h"
#include "gui/catalogos/TFormContas.h"
#include "gui/catalogos/TFormCuentas.h"
#include "gui/apuntes/TFormBuscarTexto.h"

using namespace velquin;
using namespace velquin::pruebas;

namespace {

// Settings for one search, set on the dialog's controls by Buscar. Default-built options search
// all fields, ignore case, allow partial matches and start from the first row.
struct Opcion {
    QString campo; // "" = en todos los campos
    bool exacta = false;
    bool mayusculas = false;
    // Sets CheckPrimerRegistro; when false, the search goes on from the row after the current one.
    bool desdePrimero = true;
};

// Busca en la tabla con la ventana del programa, como lo haría el usuario.
void Buscar(tConjuntoDatos &tabla, const QString &texto, const Opcion &o)
{
    // ConVentanaModal runs the first lambda, which opens the dialog, and the second one acts on
    // the dialog while it is shown. The flag it returns is checked so the test fails if the dialog
    // never appeared.
    const bool vista = ConVentanaModal<TFormBuscarTexto>(
        [&] { FormBuscarTexto()->Buscar(tabla, false); },
        [&](TFormBuscarTexto *v) {
            const int campo = o.campo.isEmpty() ? 0 : v->CbCampoBusqueda()->findText(o.campo);
            QVERIFY(campo >= 0);
            v->CbCampoBusqueda()->setCurrentIndex(campo);
            v->CheckExacta()->setChecked(o.exacta);
            v->CheckMayusculas()->setChecked(o.mayusculas);
            v->CheckPrimerRegistro()->setChecked(o.desdePrimero);
            // The text is cleared first so the test can check that Aceptar is disabled while the
            // text is empty and enabled once something is typed.
            v->CbTextoBuscado()->lineEdit()->clear();
            QVERIFY(!v->BtnAceptar()->isEnabled());
            Teclear(v->CbTextoBuscado()->lineEdit(), texto);
            QVERIFY(v->BtnAceptar()->isEnabled());
            v->BtnAceptar()->click();
        });
    QVERIFY(vista);
}

} // namespace

class PruebaBuscarTexto : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { PrepararAplicacion(); }
    // The dialog from FormBuscarTexto() is shared by every test and keeps the chosen field and the
    // searched texts between calls, so it is released only once all tests have run.
    void cleanupTestCase() { LiberarFormBuscarTexto(); }

    void camposYTitulo()
    {
        EntornoCatalogos e;
        const qint64 cuenta = AnadirCuenta(e.d(), QStringLiteral("Banco"), Dinero());
        Respondedor r;
        e.Apunte(1, cuenta, 1, 1, QDate(2024, 1, 2), 1, 100, QStringLiteral("Pan"));
        QStringList campos;
        QString titulo;
        ConVentanaModal<TFormBuscarTexto>([&] { FormBuscarTexto()->Buscar(e.d().TblApuntes, false); },
                                          [&](TFormBuscarTexto *v) {
                                              titulo = v->windowTitle();
                                              for (int i = 0; i < v->CbCampoBusqueda()->count(); ++i)
                                                  campos << v->CbCampoBusqueda()->itemText(i);
                                              // Index 2 is picked so that the next opening on the
                                              // same table can show whether it was kept.
                                              v->CbCampoBusqueda()->setCurrentIndex(2);
                                          });
        // The title is built from the name of the table being searched.
        QCOMPARE(titulo, QStringLiteral("Buscar en Apuntes"));
        QCOMPARE(campos.value(0), QStringLiteral("En todos los campos"));
        // Los identificadores y los importes en moneda alternativa no se ofrecen; las búsquedas sí.
        QVERIFY(campos.contains(QStringLiteral("Concepto")));
        QVERIFY(campos.contains(QStringLiteral("Cuenta")));
        QVERIFY(!campos.contains(QStringLiteral("IdRegistro")));
        QVERIFY(!campos.contains(QStringLiteral("pCuenta")));
        QVERIFY(!campos.contains(QStringLiteral("cImporte")));
        // La misma tabla conserva el campo elegido; otra tabla rehace la lista.
        int elegido = -1;
        ConVentanaModal<TFormBuscarTexto>([&] { FormBuscarTexto()->Buscar(e.d().TblApuntes, false); },
                                          [&](TFormBuscarTexto *v) { elegido = v->CbCampoBusqueda()->currentIndex(); });
        QCOMPARE(elegido, 2);
        // Opening on a different table rebuilds the field list, so the choice goes back to index 0
        // and the title changes.
        ConVentanaModal<TFormBuscarTexto>([&] { FormBuscarTexto()->Buscar(e.d().TblCuentas, false); },
                                          [&](TFormBuscarTexto *v) {
                                              elegido = v->CbCampoBusqueda()->currentIndex();
                                              titulo = v->windowTitle();
                                          });
        QCOMPARE(elegido, 0);
        QCOMPARE(titulo, QStringLiteral("Buscar en Cuentas"));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    void penaYAgua()
    {
        EntornoCatalogos e;
        const qint64 cuenta = AnadirCuenta(e.d(), QStringLiteral("Banco"), Dinero());
        Respondedor r;
        tTabla &t = e.d().TblApuntes;
        const QStringList conceptos = {QStringLiteral("Cuota PEÑA"), QStringLiteral("Agua mineral"),
                                       QStringLiteral("Cena Peña"), QStringLiteral("AGUA")};
        // The four records are dated 1 to 4 January in the order of the list.
        for (int i = 0; i < conceptos.size(); ++i)
            e.Apunte(1, cuenta, 1, 1, QDate(2024, 1, 1 + i), 1, 100, conceptos[i]);
        auto concepto = [&] { return t.Texto(QStringLiteral("Concepto")); };
        const Opcion enConcepto{QStringLiteral("Concepto")};

        // "peña" sin distinguir mayúsculas encuentra PEÑA y, al repetir, Peña.
        t.Last();
        Buscar(t, QStringLiteral("peña"), enConcepto);
        QCOMPARE(concepto(), QStringLiteral("Cuota PEÑA"));
        // Passing true repeats the last search with its stored text and options without showing
        // the dialog. It moves on to the next match, "Cena Peña".
        FormBuscarTexto()->Buscar(t, true);
        QCOMPARE(concepto(), QStringLiteral("Cena Peña"));
        // Repetir tras la última: aviso y la fila no cambia.
        r.Responder();
        // The repeat finds nothing after "Cena Peña": a warning is shown and the row stays where
        // it is. The wording "no se encuentra más veces" is used when the search went on from a
        // row, not from the first one.
        FormBuscarTexto()->Buscar(t, true);
        QCOMPARE(r.Ultimo().texto, QStringLiteral("El texto \"peña\"\rno se encuentra más veces en el campo \"Concepto\""));
        QCOMPARE(r.Ultimo().tipo, int(AvisoAtencion));
        QCOMPARE(concepto(), QStringLiteral("Cena Peña"));
        // Teniendo en cuenta mayúsculas, "peña" no está en ninguna.
        r.Responder();
        Opcion mayus = enConcepto;
        mayus.mayusculas = true;
        // With case taken into account, lowercase "peña" matches neither "PEÑA" nor "Peña". A
        // search from the first row that finds nothing says "no ha sido encontrado" instead.
        Buscar(t, QStringLiteral("peña"), mayus);
        QCOMPARE(r.Ultimo().texto, QStringLiteral("El texto \"peña\"\rno ha sido encontrado en el campo \"Concepto\""));
        QCOMPARE(concepto(), QStringLiteral("Cena Peña"));

        // "agua" exacta (sin mayúsculas) no se para en "Agua mineral"; sin exacta sí.
        Opcion exacta = enConcepto;
        exacta.exacta = true;
        // An exact search compares the whole field while still ignoring case, so it skips "Agua
        // mineral" (2 January) and stops at "AGUA" (4 January).
        Buscar(t, QStringLiteral("agua"), exacta);
        QCOMPARE(concepto(), QStringLiteral("AGUA"));
        // Without the exact option, the first row that contains "agua" is "Agua mineral".
        Buscar(t, QStringLiteral("agua"), enConcepto);
        QCOMPARE(concepto(), QStringLiteral("Agua mineral"));
        // En todos los campos y desde la fila actual, no desde la primera.
        Opcion todos;
        todos.desdePrimero = false;
        // The search starts after the current row, "Agua mineral", and goes through all fields, so
        // the next match is "AGUA".
        Buscar(t, QStringLiteral("agua"), todos);
        QCOMPARE(concepto(), QStringLiteral("AGUA"));
        r.Responder();
        // Starting after "AGUA", the last row, there is nothing left. With no field chosen, the
        // message says "ningún campo".
        Buscar(t, QStringLiteral("agua"), todos);
        QCOMPARE(r.Ultimo().texto, QStringLiteral("El texto \"agua\"\rno se encuentra más veces en ningún campo"));

        // Solo se recorren las filas que pasan el filtro de la tabla.
        t.AplicarFiltro(QStringLiteral("fecha >= '2024-01-03'"));
        r.Responder();
        Buscar(t, QStringLiteral("mineral"), Opcion{});
        QCOMPARE(r.Ultimo().texto, QStringLiteral("El texto \"mineral\"\rno ha sido encontrado en ningún campo"));
        // Los textos buscados quedan en la lista.
        QVERIFY(FormBuscarTexto()->CbTextoBuscado()->findText(QStringLiteral("peña")) >= 0);
        QVERIFY(FormBuscarTexto()->CbTextoBuscado()->findText(QStringLiteral("agua")) >= 0);
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Sin tener en cuenta mayúsculas tampoco cuentan los acentos, como en el orden
    // español; la ñ sigue siendo otra letra que la n.
    void acentosComoElOrdenEspanol()
    {
        EntornoCatalogos e;
        const qint64 cuenta = AnadirCuenta(e.d(), QStringLiteral("Banco"), Dinero());
        Respondedor r;
        tTabla &t = e.d().TblApuntes;
        const QStringList conceptos = {QStringLiteral("Cuota gimnasio"), QStringLiteral("Natación niños"),
                                       QStringLiteral("Pena de tráfico"), QStringLiteral("CAFÉ Y PEÑA")};
        for (int i = 0; i < conceptos.size(); ++i)
            e.Apunte(1, cuenta, 1, 1, QDate(2024, 1, 1 + i), 1, 100, conceptos[i]);
        const Opcion enConcepto{QStringLiteral("Concepto")};
        Opcion exacta = enConcepto;
        exacta.exacta = true;
        struct Caso {
            QString buscado;
            Opcion opcion;
            QString encontrado; // "" = no se encuentra
        };
        // Worked cases with accents ignored: "natacion" matches "Natación niños". "NATACIÓN NINOS"
        // fails because ñ is not n. "peña" skips "Pena de tráfico" and stops at "CAFÉ Y PEÑA",
        // while "pena" stops at "Pena de tráfico".
        const QList<Caso> casos = {
            {QStringLiteral("natacion"), enConcepto, QStringLiteral("Natación niños")},
            {QStringLiteral("NATACIÓN NINOS"), enConcepto, QString()},
            {QStringLiteral("natación niños"), exacta, QStringLiteral("Natación niños")},
            {QStringLiteral("cafe"), enConcepto, QStringLiteral("CAFÉ Y PEÑA")},
            {QStringLiteral("trafico"), enConcepto, QStringLiteral("Pena de tráfico")},
            {QStringLiteral("peña"), enConcepto, QStringLiteral("CAFÉ Y PEÑA")},
            {QStringLiteral("pena"), enConcepto, QStringLiteral("Pena de tráfico")},
            {QStringLiteral("café y pena"), enConcepto, QString()},
        };
        // Sin los textos ya buscados, que la lista completaría al teclear.
        auto olvidarTextos = [] { FormBuscarTexto()->CbTextoBuscado()->clear(); };
        for (const Caso &c : casos) {
            // Each case starts from the first row. A case that finds nothing leaves the row there,
            // so RecNo stays 0.
            t.First();
            olvidarTextos();
            // The notice is expected only for the cases that find nothing.
            if (c.encontrado.isEmpty())
                r.Responder();
            Buscar(t, c.buscado, c.opcion);
            if (c.encontrado.isEmpty()) {
                QVERIFY2(r.Ultimo().texto.startsWith(QStringLiteral("El texto \"%1\"\rno ha sido encontrado").arg(c.buscado)),
                         qPrintable(c.buscado));
                QCOMPARE(t.RecNo(), 0);
            } else {
                QCOMPARE(t.Texto(QStringLiteral("Concepto")), c.encontrado);
            }
        }
        // Teniendo en cuenta mayúsculas se compara el texto tal cual, acentos incluidos.
        Opcion mayus = enConcepto;
        mayus.mayusculas = true;
        r.Responder();
        olvidarTextos();
        // With case taken into account, accents count as well: "Natacion" without the accent is
        // not found.
        Buscar(t, QStringLiteral("Natacion"), mayus);
        QVERIFY(r.Ultimo().texto.contains(QStringLiteral("no ha sido encontrado")));
        olvidarTextos();
        Buscar(t, QStringLiteral("Natación"), mayus);
        QCOMPARE(t.Texto(QStringLiteral("Concepto")), QStringLiteral("Natación niños"));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Una búsqueda larga atiende la ventana mientras avanza y se puede cancelar.
    void busquedaLargaCancelable()
    {
        EntornoCatalogos e;
        Respondedor r;
        // Adds 5000 records, 20 per day, numbered after the last counter value. Their concepts are
        // "Compra 1" to "Compra 5000", so a search for a missing text has to go through every row.
        e.Ejecutar(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
            "INSERT INTO BdApuntes (IdRegistro, pConta, pCuenta, pClase, pGrupo, pTipoOperacion, Fecha, Importe, "
            "Saldo, Concepto) SELECT (SELECT Ultimo FROM AuxContador) + i, 1, 1, 1, 1, 1, "
            "date('2000-01-01', '+' || (i / 20) || ' days'), i * 100, 0, 'Compra ' || i FROM n"));
        tTabla &t = e.d().TblApuntes;
        t.First();
        const int antes = t.RecNo();
        int avance = -1;
        const bool vista = ConVentanaModal<TFormBuscarTexto>(
            [&] { FormBuscarTexto()->Buscar(t, false); },
            [&](TFormBuscarTexto *v) {
                v->CbCampoBusqueda()->setCurrentIndex(0);
                // This text is in no row, so the search keeps going until it is cancelled.
                v->CbTextoBuscado()->setEditText(QStringLiteral("no existe"));
                // Se cancela en cuanto la búsqueda atiende los eventos por primera vez.
                QTimer::singleShot(0, v, [&, v] {
                    QVERIFY(v->Buscando());
                    avance = v->BarraProgreso()->value();
                    v->BtnCancelar()->click();
                });
                v->BtnAceptar()->click();
                QVERIFY(!v->isVisible());
            });
        QVERIFY(vista);
        // A value strictly between 0 and 5000 shows that the search stopped part way.
        QVERIFY(avance > 0 && avance < 5000);
        // Cancelling leaves the cursor on the row it was on before the search.
        QCOMPARE(t.RecNo(), antes);
        QVERIFY2(r.Completo(), qPrintable(r.Informe())); // cancelada: sin aviso de "no encontrado"
    }

    // Desde una ventana de catálogo: Buscar coloca la rejilla y habilita Repetir búsqueda.
    void desdeUnCatalogo()
    {
        EntornoCatalogos e;
        Respondedor r;
        AnadirCuenta(e.d(), QStringLiteral("Banco Norte"), Dinero());
        AnadirCuenta(e.d(), QStringLiteral("Caja"), Dinero());
        AnadirCuenta(e.d(), QStringLiteral("Banco Sur"), Dinero());
        TFormCuentas v;
        v.show();
        v.Tabla().First();
        QAction *repetir = v.Accion(QStringLiteral("AccRepBuscar"));
        // Repeating is disabled until a search has been made from this window.
        QVERIFY(!repetir->isEnabled());
        int ayuda = 0;
        QVERIFY(ConVentanaModal<TFormBuscarTexto>([&] { v.Accion(QStringLiteral("AccBuscar"))->trigger(); },
                                                  [&](TFormBuscarTexto *b) {
                                                      ayuda = b->property("contextoAyuda").toInt();
                                                      b->CheckExacta()->setChecked(false);
                                                      b->CheckMayusculas()->setChecked(false);
                                                      b->CheckPrimerRegistro()->setChecked(true);
                                                      // The search ignores case and starts from the first
                                                      // row, so "caja" skips "Banco Norte" and stops at
                                                      // the second account, "Caja".
                                                      b->CbTextoBuscado()->setEditText(QStringLiteral("caja"));
                                                      b->BtnAceptar()->click();
                                                  }));
        QCOMPARE(ayuda, 3125);
        QCOMPARE(v.Tabla().Texto(QStringLiteral("Cuenta")), QStringLiteral("Caja"));
        QVERIFY(repetir->isEnabled());
        // The grid's current row follows the table's new position.
        QCOMPARE(v.DBGrid()->currentIndex().row(), v.Tabla().RecNo());
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Los campos se ofrecen con los títulos que muestra la rejilla, nunca con sus
    // nombres internos; los de columnas ocultas no se ofrecen.
    void camposConLosTitulosDeLaRejilla()
    {
        EntornoCatalogos e;
        Respondedor r;
        // A generic lambda, so the same code opens the search from either catalogue window through
        // its "AccBuscar" action.
        auto campos = [](auto &ventana) {
            QStringList l;
            ConVentanaModal<TFormBuscarTexto>([&] { ventana.Accion(QStringLiteral("AccBuscar"))->trigger(); },
                                              [&](TFormBuscarTexto *b) {
                                                  for (int i = 0; i < b->CbCampoBusqueda()->count(); ++i)
                                                      l << b->CbCampoBusqueda()->itemText(i);
                                              });
            return l;
        };
        TFormContas contas;
        contas.show();
        QCOMPARE(campos(contas), (QStringList{QStringLiteral("En todos los campos"), QStringLiteral("Contabilidad"),
                                              QStringLiteral("Contab. Abrev."), QStringLiteral("Último Apunte"),
                                              QStringLiteral("Apuntes"), QStringLiteral("Notas")}));
        // The titles of amount columns include the system currency, so the expected titles are
        // built with it.
        const QString moneda = MonedaSistema();
        AnadirCuenta(e.d(), QStringLiteral("Banco"), Dinero());
        TFormCuentas cuentas;
        cuentas.show();
        QCOMPARE(campos(cuentas),
                 (QStringList{QStringLiteral("En todos los campos"), QStringLiteral("Cuenta"),
                              QStringLiteral("Cuenta Abrev."), QStringLiteral("Último Apunte"),
                              QStringLiteral("Apuntes"), QStringLiteral("Saldo Inicial (%1)").arg(moneda),
                              QStringLiteral("Saldo (%1)").arg(moneda), QStringLiteral("Notas")}));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }
};

// QTEST_MAIN supplies main() for this test class.
QTEST_MAIN(PruebaBuscarTexto)
#include "test_BuscarTexto.moc"
