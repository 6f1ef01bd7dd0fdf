// Diario de apuntes: arranque en la contabilidad guardada, cada filtro con su
// texto exacto y sus acciones de quitar, la regla del grupo, los traspasos
// ocultos, las fechas, las sumas, los saldos de una cuenta, los colores y las
// acciones con la lista vacía o una lista de filtro abierta, y la impresión
// con los filtros del diario.
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QTimer>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "core/comun/UtilSistema.h"
#include "core/informes/DocumentoInforme.h"
#include "core/bd/ModeloTabla.h"
#include "core/bd/Tabla.h"
#include "core/apuntes/ServicioApuntes.h"
#include "gui/comun/RejillaDatos.h"
#include "gui/comun/tComboUpDn.h"
#include "gui/apuntes/ApoyoDiario.h"
#include "gui/apuntes/TFormApuntes.h"
#include "gui/apuntes/TFormEdApuntes.h"
#include "gui/apuntes/TFormFiltroFecha.h"
#include "gui/informes/TFormQRepPreview.h"
#include "gui/periodicos/TFormPeriodicos.h"
#include "gui/informes/TFormSelInforme.h"

using namespace velquin;
using namespace velquin::pruebas;

namespace {

// Returns the background colour of a label's palette, used to tell the record-count panel's
// filtered look from its unfiltered one.
QColor Fondo(const QLabel *l)
{
    return l->palette().color(QPalette::Window);
}

// True when the grid column bound to the given field name is shown; the column is found by field
// name through the grid.
bool ColumnaVisible(TFormApuntes &v, const char *campo)
{
    return !v.DBGrid()->isColumnHidden(v.DBGrid()->ColumnaDeCampo(QString::fromLatin1(campo)));
}

// Collects the Concepto text of every row in the form's table, in table order, so tests can
// compare which entries pass the current filter.
QStringList Conceptos(TFormApuntes &v)
{
    QStringList l;
    tTabla &t = v.Tabla();
    for (int i = 0; i < t.RecordCount(); ++i)
        l << t.TextoEnFila(i, t.IndiceCampo(QStringLiteral("Concepto")));
    return l;
}

} // namespace

// Qt Test suite for the entries journal form; each private slot is one test, and each builds its
// own EntornoDiario and Respondedor, so its data and queued message-box answers stay its own.
class PruebaTFormApuntes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before all tests to prepare the application.
    void initTestCase() { PrepararAplicacion(); }

    // Al crearse: la contabilidad de la última vez (o la primera por nombre) y, si se pide, el año actual.
    void arranqueConLaContabilidadGuardada()
    {
        // One start-up scenario: the saved accounting id, whether the current-year option is on,
        // and the accounting name and filter text the form must show.
        struct Caso {
            const char *nombre;
            qint32 guardada;
            bool anioActual;
            const char *conta;
            const char *filtro;
        };
        // The second case saves id 7, which no accounting has, so the form falls back to the first
        // accounting by name, "Ahorro", whose filter is pconta = 2.
        const Caso casos[] = {
            {"guardada", 1, false, "Contabilidad familiar", "(pconta = 1)"},
            {"borrada: la primera por nombre", 7, false, "Ahorro", "(pconta = 2)"},
            {"con el año actual", 2, true, "Ahorro",
             "(pconta = 2) and (fecha >= '2024-01-01') and (fecha <= '2024-12-31')"},
        };
        // Each case gets its own environment and answerer, and the options are set before the form
        // is built because the form reads them when it is created.
        for (const Caso &c : casos) {
            EntornoDiario e;
            Respondedor r;
            Opciones().FijarContaFiltroApuntes(c.guardada);
            Opciones().FijarFiltrarAnyoActual(c.anioActual);
            TFormApuntes v;
            v.show();
            QCOMPARE(v.LuConta()->currentText(), QString::fromUtf8(c.conta));
            QCOMPARE(v.Tabla().Filtro(), QString::fromLatin1(c.filtro));
            // The accounting filter is set at start-up in every case, so its remove action is
            // enabled; the date one is enabled only when the year filter was applied.
            QVERIFY(v.Accion(QStringLiteral("AccQuitarFiltroConta"))->isEnabled());
            QCOMPARE(v.Accion(QStringLiteral("AccQuitarFiltroFecha"))->isEnabled(), c.anioActual);
            QCOMPARE(v.PnlFechaIni()->text(), c.anioActual ? QStringLiteral("01/01/2024") : QString());
            QCOMPARE(v.PnlFechaFin()->text(), c.anioActual ? QStringLiteral("31/12/2024") : QString());
            // With no type, account, class or group chosen, their remove actions and the balances
            // action must all be off.
            for (const char *a : {"AccQuitarFiltroTipoOperacion", "AccQuitarFiltroCuenta", "AccQuitarFiltroClase",
                                  "AccQuitarFiltroGrupo", "AccPresentarSaldos"})
                QVERIFY2(!v.Accion(QString::fromLatin1(a))->isEnabled(), a);
            // The group list stays disabled until a class is chosen.
            QVERIFY(!v.LuGrupo()->isEnabled());
            // Títulos con la moneda; sin cuenta no hay saldos y sin moneda alternativa no hay columnas de ella.
            const QString moneda = MonedaSistema().left(6);
            QCOMPARE(v.Modelo()->headerData(v.DBGrid()->ColumnaDeCampo(QStringLiteral("Importe")), Qt::Horizontal)
                         .toString(),
                     QStringLiteral("Importe (%1)").arg(moneda));
            // Balance columns need an account filter and alternative-currency columns need that
            // option, so neither appears at start-up.
            QVERIFY(!ColumnaVisible(v, "Saldo") && !ColumnaVisible(v, "cImporte") && !ColumnaVisible(v, "cSaldo"));
            QVERIFY(!v.PnlEntradasAlt()->isVisible());
            // Checks the answerer's state at the end of each case, printing its report if the
            // check fails.
            QVERIFY2(r.Completo(), qPrintable(r.Informe()));
        }
        // Resets the current-year option so later tests start without the date filter.
        Opciones().FijarFiltrarAnyoActual(false);
    }

    // Cada filtro entra en el texto en su orden; la clase manda sobre el grupo.
    void filtrosEnSuOrdenYReglaDelGrupo()
    {
        EntornoDiario e;
        Respondedor r;
        // Three entries: two type 1 expenses on different accounts and one type 0 income, so the
        // type and the account filter each drop a different row.
        e.Mov(e.banco, e.comida, QDate(2024, 1, 5), 1, 4500, QStringLiteral("Mercado"));
        e.Mov(e.caja, e.comida, QDate(2024, 1, 6), 1, 1200, QStringLiteral("Pan"));
        e.Mov(e.banco, e.nomina, QDate(2024, 1, 28), 0, 200000, QStringLiteral("Nómina"));
        Opciones().FijarContaFiltroApuntes(1);
        TFormApuntes v;
        v.show();
        QCOMPARE(v.Tabla().Filtro(), QStringLiteral("(pconta = 1)"));

        // Each choice in a list applies the filter at once; the text orders conditions type,
        // accounting, account, whatever order they were picked in.
        Elegir(v.LuCuenta(), e.banco);
        Elegir(v.LuTipoOperacion(), 1);
        QCOMPARE(v.Tabla().Filtro(), QStringLiteral("(ptipooperacion = 1) and (pconta = 1) and (pcuenta = %1)").arg(e.banco));
        // Only Mercado is both on the bank account and of type 1.
        QCOMPARE(Conceptos(v), QStringList{QStringLiteral("Mercado")});
        // Un grupo sin clase no se puede elegir; con la clase, la lista es la de esa clase.
        QVERIFY(!v.LuGrupo()->isEnabled() && !v.UpDn(QStringLiteral("UpDnGrupo"))->isEnabled());
        Elegir(v.LuClase(), e.general);
        QVERIFY(v.LuGrupo()->isEnabled());
        // The transfers group is not offered under the general class.
        QCOMPARE(v.LuGrupo()->findData(QVariant(e.traspasos)), -1);
        Elegir(v.LuGrupo(), e.comida);
        QCOMPARE(v.Tabla().Filtro(),
                 QStringLiteral("(ptipooperacion = 1) and (pconta = 1) and (pcuenta = %1) and (pclase = %2) and "
                                "(pgrupo = %3)")
                     .arg(e.banco)
                     .arg(e.general)
                     .arg(e.comida));
        for (const char *a : {"AccQuitarFiltroTipoOperacion", "AccQuitarFiltroCuenta", "AccQuitarFiltroClase",
                              "AccQuitarFiltroGrupo", "AccQuitarFiltroTodos"})
            QVERIFY2(v.Accion(QString::fromLatin1(a))->isEnabled(), a);
        // With filters on, the record-count panel takes the active-filter background and tooltip.
        QCOMPARE(Fondo(v.PnlNumRegistros()), QColor(253, 192, 159));
        QCOMPARE(v.PnlNumRegistros()->toolTip(), QStringLiteral("Número de registros (Filtro Activo)"));
        // Otra clase deja el grupo sin elegir (no es de ella).
        Elegir(v.LuClase(), e.especiales);
        QVERIFY(!v.LuGrupo()->HayClave());
        QVERIFY(!v.Accion(QStringLiteral("AccQuitarFiltroGrupo"))->isEnabled());
        // El botón arriba/abajo del grupo elige y aplica como un clic.
        v.UpDn(QStringLiteral("UpDnGrupo"))->Pulsar(false);
        QCOMPARE(v.LuGrupo()->Clave(), e.traspasos);
        QVERIFY(v.Tabla().Filtro().endsWith(QStringLiteral("(pgrupo = %1)").arg(e.traspasos)));
        // Quitar la clase vacía y desactiva el grupo.
        v.Accion(QStringLiteral("AccQuitarFiltroClase"))->trigger();
        QVERIFY(!v.LuGrupo()->isEnabled() && !v.LuGrupo()->HayClave());
        QCOMPARE(v.Tabla().Filtro(), QStringLiteral("(ptipooperacion = 1) and (pconta = 1) and (pcuenta = %1)").arg(e.banco));
        v.Accion(QStringLiteral("AccQuitarFiltroTipoOperacion"))->trigger();
        QCOMPARE(v.Tabla().Filtro(), QStringLiteral("(pconta = 1) and (pcuenta = %1)").arg(e.banco));
        // Without the type filter both bank entries, Mercado and Nómina, are listed.
        QCOMPARE(v.PnlNumRegistros()->text(), QStringLiteral("2"));

        // Quitar todos deja los traspasos como estaban.
        v.BtnFiltroTraspasos()->click();
        v.Accion(QStringLiteral("AccQuitarFiltroTodos"))->trigger();
        QVERIFY(v.BtnFiltroTraspasos()->isChecked());
        // Only the hidden-transfers condition remains, written as an inequality on the group.
        QCOMPARE(v.Tabla().Filtro(), QStringLiteral("(pgrupo <> %1)").arg(e.traspasos));
        QVERIFY(!v.LuConta()->HayClave() && !v.LuCuenta()->HayClave() && !v.LuGrupo()->isEnabled());
        QVERIFY(!v.Accion(QStringLiteral("AccPresentarSaldos"))->isEnabled());
        QVERIFY(v.Accion(QStringLiteral("AccQuitarFiltroTodos"))->isEnabled()); // los traspasos siguen ocultos
        // Showing transfers again leaves no filter at all: the plain background and tooltip
        // return, remove-all is disabled and all three entries are listed.
        v.BtnFiltroTraspasos()->click();
        QCOMPARE(v.Tabla().Filtro(), QString());
        QCOMPARE(Fondo(v.PnlNumRegistros()), QColor(248, 251, 217));
        QCOMPARE(v.PnlNumRegistros()->toolTip(), QStringLiteral("Número de registros"));
        QVERIFY(!v.Accion(QStringLiteral("AccQuitarFiltroTodos"))->isEnabled());
        QCOMPARE(v.PnlNumRegistros()->text(), QStringLiteral("3"));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Con todos los filtros puestos, cada acción de quitar quita solo su parte (la
    // clase, también el grupo) y las acciones activas son las de lo que queda.
    void cadaQuitarQuitaSoloSuParte()
    {
        EntornoDiario e;
        Respondedor r;
        e.Mov(e.banco, e.comida, QDate(2024, 1, 5), 1, 4500, QStringLiteral("Mercado"));
        // The current-year option is switched off so the date filter comes only from the action
        // triggered in each loop.
        Opciones().FijarContaFiltroApuntes(1);
        Opciones().FijarFiltrarAnyoActual(false);
        TFormApuntes v;
        v.show();
        // Partes en el orden del texto del filtro, con su acción y su condición.
        const struct {
            const char *accion;
            QString condicion;
        } partes[] = {
            {"AccQuitarFiltroTipoOperacion", QStringLiteral("(ptipooperacion = 1)")},
            {"AccQuitarFiltroConta", QStringLiteral("(pconta = 1)")},
            {"AccQuitarFiltroCuenta", QStringLiteral("(pcuenta = %1)").arg(e.banco)},
            {"AccQuitarFiltroClase", QStringLiteral("(pclase = %1)").arg(e.general)},
            {"AccQuitarFiltroGrupo", QStringLiteral("(pgrupo = %1)").arg(e.comida)},
            {"AccQuitarFiltroFecha", QStringLiteral("(fecha >= '2024-01-01') and (fecha <= '2024-12-31')")},
        };
        // Each case names the action to trigger and every remove action it must disable; removing
        // the class also takes the group.
        struct Caso {
            const char *accion;
            QStringList quitadas;
        };
        const Caso casos[] = {
            {"AccQuitarFiltroTipoOperacion", {"AccQuitarFiltroTipoOperacion"}},
            {"AccQuitarFiltroConta", {"AccQuitarFiltroConta"}},
            {"AccQuitarFiltroCuenta", {"AccQuitarFiltroCuenta"}},
            {"AccQuitarFiltroClase", {"AccQuitarFiltroClase", "AccQuitarFiltroGrupo"}},
            {"AccQuitarFiltroGrupo", {"AccQuitarFiltroGrupo"}},
            {"AccQuitarFiltroFecha", {"AccQuitarFiltroFecha"}},
        };
        // Every filter is set again at the start of each case, so each case starts from the full
        // set whatever the previous one removed.
        for (const Caso &c : casos) {
            Elegir(v.LuTipoOperacion(), 1);
            Elegir(v.LuConta(), 1);
            Elegir(v.LuCuenta(), e.banco);
            Elegir(v.LuClase(), e.general);
            Elegir(v.LuGrupo(), e.comida);
            v.Accion(QStringLiteral("AccFiltrarAnioActual"))->trigger();
            QVERIFY2(v.Accion(QString::fromLatin1(c.accion))->isEnabled(), c.accion);
            v.Accion(QString::fromLatin1(c.accion))->trigger();

            QStringList quedan;
            // Each part's condition is kept, and its remove action must stay enabled, exactly when
            // the case did not remove it.
            for (const auto &p : partes) {
                const bool sigue = !c.quitadas.contains(QString::fromLatin1(p.accion));
                if (sigue)
                    quedan << p.condicion;
                QVERIFY2(v.Accion(QString::fromLatin1(p.accion))->isEnabled() == sigue,
                         qPrintable(QStringLiteral("%1 tras %2").arg(QLatin1String(p.accion), QLatin1String(c.accion))));
            }
            QCOMPARE(v.Tabla().Filtro(), quedan.join(QStringLiteral(" and ")));
            // Las listas y las fechas enseñan lo mismo que filtra.
            const tFiltroApuntes &f = v.Filtro();
            QCOMPARE(v.LuTipoOperacion()->Clave(), f.tipoOperacion);
            QCOMPARE(v.LuConta()->Clave(), f.conta);
            QCOMPARE(v.LuCuenta()->Clave(), f.cuenta);
            QCOMPARE(v.LuClase()->Clave(), f.clase);
            QCOMPARE(v.LuGrupo()->Clave(), f.grupo);
            QCOMPARE(v.LuGrupo()->isEnabled(), f.clase >= 0);
            QCOMPARE(v.PnlFechaIni()->text(), f.fechaInicio.isValid() ? QStringLiteral("01/01/2024") : QString());
            QCOMPARE(v.PnlFechaFin()->text(), f.fechaFin.isValid() ? QStringLiteral("31/12/2024") : QString());
            // Quedan filtros: quitar todos sigue activo; los saldos, solo con la cuenta.
            QVERIFY(v.Accion(QStringLiteral("AccQuitarFiltroTodos"))->isEnabled());
            QCOMPARE(v.Accion(QStringLiteral("AccPresentarSaldos"))->isEnabled(), f.cuenta >= 0);
            QCOMPARE(v.BtnPresentarSaldos()->isChecked(), f.cuenta >= 0);
        }
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Los traspasos ocultos no se listan ni suman; con el grupo "Traspasos" elegido, la lista queda vacía.
    void traspasosOcultos()
    {
        EntornoDiario e;
        Respondedor r;
        e.Mov(e.banco, e.comida, QDate(2024, 1, 5), 1, 4500, QStringLiteral("Mercado"));
        {
            // The transfer is written inside a transaction confirmed at the end of the block,
            // before the form loads.
            tTransaccion t(e.d().DbVelquin);
            // A transfer of 100 units from bank to cash gives two entries, both with the concept
            // "Al cajón", listed below as a pair.
            tServicioApuntes(e.d()).Traspasar(1, e.banco, QDate(2024, 1, 7), e.caja, QDate(2024, 1, 7),
                                              Dinero::DesdeUnidades(100), QStringLiteral("Al cajón"));
            t.Confirmar();
        }
        Opciones().FijarContaFiltroApuntes(1);
        TFormApuntes v;
        v.show();
        // Visible transfers are listed and summed: three entries, and the 45,00 expense plus the
        // 100,00 transfer give 145,00 out.
        QCOMPARE(v.PnlNumRegistros()->text(), QStringLiteral("3"));
        QCOMPARE(v.PnlSalidas()->text().left(6), QStringLiteral("145,00"));
        // Hiding transfers leaves only Mercado, with no income and 45,00 out.
        v.BtnFiltroTraspasos()->click();
        QCOMPARE(Conceptos(v), QStringList{QStringLiteral("Mercado")});
        QCOMPARE(v.PnlEntradas()->text().left(4), QStringLiteral("0,00"));
        QCOMPARE(v.PnlSalidas()->text().left(5), QStringLiteral("45,00"));
        Elegir(v.LuClase(), e.especiales);
        Elegir(v.LuGrupo(), e.traspasos);
        // With transfers hidden and the transfers group chosen, the group condition becomes pgrupo
        // = -1, which matches nothing, so no records are listed.
        QCOMPARE(v.Tabla().Filtro(), QStringLiteral("(pconta = 1) and (pclase = %1) and (pgrupo = -1)").arg(e.especiales));
        QCOMPARE(v.PnlNumRegistros()->text(), QStringLiteral("0"));
        // A la vista de nuevo, el grupo "Traspasos" lista el par.
        v.BtnFiltroTraspasos()->click();
        QCOMPARE(Conceptos(v), (QStringList{QStringLiteral("Al cajón"), QStringLiteral("Al cajón")}));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Las fechas del filtro cuentan los dos extremos; vale una sola.
    void fechasInclusivasAUnLadoOALosDos()
    {
        EntornoDiario e;
        Respondedor r;
        // Six February entries; the concept is the day number, so the listed concepts show which
        // days pass each date range.
        for (int dia : {9, 10, 11, 19, 20, 21})
            e.Mov(e.banco, e.comida, QDate(2024, 2, dia), 1, 100 * dia, QString::number(dia));
        Opciones().FijarContaFiltroApuntes(1);
        TFormApuntes v;
        v.show();
        struct Caso {
            const char *desde, *hasta;
            QStringList dias;
        };
        // Both bounds are inclusive: 10 to 20 keeps 10, 11, 19 and 20; only a start keeps 20 and
        // 21; only an end keeps 9 and 10; no dates list all six.
        const Caso casos[] = {
            {"10/02/2024", "20/02/2024", {"10", "11", "19", "20"}},
            {"20/02/2024", "", {"20", "21"}},
            {"", "10/02/2024", {"9", "10"}},
            {"", "", {"9", "10", "11", "19", "20", "21"}},
        };
        for (const Caso &c : casos) {
            // ConVentanaModal triggers the action and runs the second lambda on the date dialog it
            // opens; the test requires it to return true.
            QVERIFY(ConVentanaModal<TFormFiltroFecha>([&] { v.Accion(QStringLiteral("AccFiltrarFecha"))->trigger(); },
                                                      [&](TFormFiltroFecha *f) {
                                                          f->EditFechaIni()->setText(QString::fromLatin1(c.desde));
                                                          f->EditFechaFin()->setText(QString::fromLatin1(c.hasta));
                                                          f->BtnAceptar()->click();
                                                      }));
            QCOMPARE(Conceptos(v), c.dias);
            // The date remove action is enabled only while some bound is set, which here is every
            // case that lists fewer than all six days.
            QCOMPARE(v.Accion(QStringLiteral("AccQuitarFiltroFecha"))->isEnabled(), c.dias.size() < 6);
        }
        // Cancelar no cambia nada; el año actual pone 2024 entero.
        QVERIFY(ConVentanaModal<TFormFiltroFecha>([&] { v.Accion(QStringLiteral("AccFiltrarFecha"))->trigger(); },
                                                  [&](TFormFiltroFecha *f) {
                                                      f->EditFechaIni()->setText(QStringLiteral("21/02/2024"));
                                                      f->BtnCancelar()->click();
                                                  }));
        QCOMPARE(v.PnlFechaIni()->text(), QString());
        // The current-year action sets the whole of 2024, and removing the date filter afterwards
        // leaves only the accounting condition.
        v.Accion(QStringLiteral("AccFiltrarAnioActual"))->trigger();
        QCOMPARE(v.Tabla().Filtro(), QStringLiteral("(pconta = 1) and (fecha >= '2024-01-01') and (fecha <= '2024-12-31')"));
        v.Accion(QStringLiteral("AccQuitarFiltroFecha"))->trigger();
        QCOMPARE(v.Tabla().Filtro(), QStringLiteral("(pconta = 1)"));
        QVERIFY(!v.Accion(QStringLiteral("AccQuitarFiltroFecha"))->isEnabled());
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Sumas: un tipo que no es ingreso ni gasto se lista pero no suma; la diferencia negativa, en rojo.
    void sumasYTiposQueNoCuentan()
    {
        EntornoDiario e;
        Respondedor r;
        // Adds a type "Ajuste" with indicator 2, used below as operation type 2.
        e.Ejecutar(QStringLiteral("INSERT INTO BdTiposOperacion (TipoOperacion, IndTipoOperacion) VALUES ('Ajuste', 2)"));
        // Amounts are in cents: 150000 is 1.500,00 income, 25050 is 250,50 expense, and the type 2
        // entry of 999999 is listed but must stay out of every sum.
        e.Mov(e.banco, e.nomina, QDate(2024, 1, 28), 0, 150000);
        e.Mov(e.banco, e.comida, QDate(2024, 1, 29), 1, 25050);
        e.Mov(e.banco, e.comida, QDate(2024, 1, 30), 2, 999999);
        Opciones().FijarContaFiltroApuntes(1);
        TFormApuntes v;
        v.show();
        QCOMPARE(v.PnlNumRegistros()->text(), QStringLiteral("3"));
        QCOMPARE(v.PnlEntradas()->text().left(8), QStringLiteral("1.500,00"));
        QCOMPARE(v.PnlSalidas()->text().left(6), QStringLiteral("250,50"));
        // The difference is 1.500,00 minus 250,50, which is 1.249,50, drawn in the colour used for
        // a difference that is not negative.
        QCOMPARE(v.PnlDiferencia()->text().left(8), QStringLiteral("1.249,50"));
        QCOMPARE(v.PnlDiferencia()->palette().color(QPalette::WindowText), QColor(0, 0, 128));
        // Filtering on type 2 leaves one row with zero income and zero expenses, because that type
        // counts as neither.
        Elegir(v.LuTipoOperacion(), 2);
        QCOMPARE(v.PnlNumRegistros()->text(), QStringLiteral("1"));
        QCOMPARE(v.PnlEntradas()->text().left(4), QStringLiteral("0,00"));
        QCOMPARE(v.PnlSalidas()->text().left(4), QStringLiteral("0,00"));
        // With only type 1 listed, the difference is 0 minus 250,50, negative, so it turns red.
        Elegir(v.LuTipoOperacion(), 1);
        QCOMPARE(v.PnlDiferencia()->text().left(7), QStringLiteral("-250,50"));
        QCOMPARE(v.PnlDiferencia()->palette().color(QPalette::WindowText), QColor(Qt::red));

        // Con la moneda alternativa: su fila de sumas, al factor de conversión.
        Opciones().FijarMonedaIniciada(true);
        Opciones().FijarSimboloMonedaAlternativa(QStringLiteral("Pta"));
        Opciones().FijarDecimalesMonedaAlternativa(0);
        Opciones().FijarFactorMonedaAlternativa(kFactorEuroAPeseta);
        Opciones().FijarPresentarMonedaAlternativa(true);
        e.d().FijarFactorConversion(kFactorEuroAPeseta);
        v.AplicarOpciones();
        // The alternative sums row and the converted amount column appear; the converted balance
        // column stays hidden because there is no account filter.
        QVERIFY(v.PnlSalidasAlt()->isVisible() && ColumnaVisible(v, "cImporte") && !ColumnaVisible(v, "cSaldo"));
        // The 250,50 expense of the type 1 filter, converted and shown with zero decimals and the
        // "Pta" symbol.
        QCOMPARE(v.PnlSalidasAlt()->text(), QStringLiteral("41.680 Pta"));
        QCOMPARE(v.PnlDiferenciaAlt()->palette().color(QPalette::WindowText), QColor(Qt::red));
        QCOMPARE(v.Modelo()->headerData(v.DBGrid()->ColumnaDeCampo(QStringLiteral("cImporte")), Qt::Horizontal)
                     .toString(),
                 QStringLiteral("Importe (Pta)"));
        // Turning the options back off and reapplying hides the alternative panels and column
        // again.
        Opciones().FijarPresentarMonedaAlternativa(false);
        Opciones().FijarMonedaIniciada(false);
        v.AplicarOpciones();
        QVERIFY(!v.PnlSalidasAlt()->isVisible() && !ColumnaVisible(v, "cImporte"));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Ingresos que juntos no caben en el tipo: el motivo en español y ningún total
    // (nunca un 0,00 que parezca una suma).
    void sumasQueNoCabenEnElTipo()
    {
        EntornoDiario e;
        Respondedor r;
        // 9e18 divided by 100 gives 9e16 cents per entry, that is 900.000.000.000.000,00 units,
        // whose first 15 characters are checked below.
        const qint64 enorme = Q_INT64_C(9000000000000000000) / 100; // céntimos
        e.Mov(e.banco, e.nomina, QDate(2024, 1, 28), 0, enorme);
        // The second entry takes an extra argument 2 and is left out while the accounting 1 filter
        // is on, so the first total holds a single entry.
        e.Mov(e.caja, e.nomina, QDate(2024, 1, 28), 0, enorme, QStringLiteral("Otra"), 2);
        Opciones().FijarContaFiltroApuntes(1);
        TFormApuntes v;
        v.show();
        QCOMPARE(v.PnlEntradas()->text().left(15), QStringLiteral("900.000.000.000"));
        // Queues one answer for the message box expected when the totals are recomputed.
        r.Responder();
        // Removing the accounting filter lists both entries, and the form must report their
        // combined income instead of showing a total.
        v.Accion(QStringLiteral("AccQuitarFiltroConta"))->trigger();
        QCOMPARE(v.PnlNumRegistros()->text(), QStringLiteral("2"));
        // The message must give the reason in Spanish and not the word "overflow".
        QVERIFY2(r.Ultimo().texto.contains(QStringLiteral("fuera de los límites admitidos")), qPrintable(r.Ultimo().texto));
        QVERIFY(!r.Ultimo().texto.contains(QStringLiteral("overflow")));
        // All three total panels are left empty rather than showing a figure.
        for (QLabel *p : {v.PnlEntradas(), v.PnlSalidas(), v.PnlDiferencia()})
            QCOMPARE(p->text(), QString());
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // El apunte actual que deja de pasar el filtro: el cursor va al último listado.
    void actualQueDejaDePasarVaAlUltimo()
    {
        EntornoDiario e;
        Respondedor r;
        // Two bank and two cash entries on consecutive days; their ids are kept to follow the
        // table cursor.
        const qint64 a1 = e.Mov(e.banco, e.comida, QDate(2024, 1, 5), 1, 100);
        const qint64 c1 = e.Mov(e.caja, e.comida, QDate(2024, 1, 6), 1, 200);
        const qint64 c2 = e.Mov(e.caja, e.comida, QDate(2024, 1, 7), 1, 300);
        const qint64 b2 = e.Mov(e.banco, e.comida, QDate(2024, 1, 8), 1, 400);
        Opciones().FijarContaFiltroApuntes(1);
        TFormApuntes v;
        v.show();
        // Puts the cursor on a1, a bank entry, which the cash filter then drops.
        QVERIFY(v.Tabla().IrAMarcador(a1));
        Elegir(v.LuCuenta(), e.caja);
        // The cursor moves to c2, the last cash entry listed, and the grid's current row follows
        // the table's record number.
        QCOMPARE(v.Tabla().IdActual(), c2);
        QCOMPARE(v.DBGrid()->currentIndex().row(), v.Tabla().RecNo());
        // Uno que sigue pasando se queda.
        QVERIFY(v.Tabla().IrAMarcador(c1));
        v.Accion(QStringLiteral("AccQuitarFiltroCuenta"))->trigger();
        QCOMPARE(v.Tabla().IdActual(), c1);
        QCOMPARE(v.Tabla().RecordCount(), 4);
        QVERIFY(b2 > 0);
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Columnas de saldo: con una cuenta y el botón pulsado; son los saldos de la cuenta aunque otros filtros oculten apuntes.
    void columnasDeSaldo()
    {
        EntornoDiario e;
        Respondedor r;
        // Bank income, then a large bank expense, plus a cash entry that the bank filter leaves
        // out.
        e.Mov(e.banco, e.nomina, QDate(2024, 1, 2), 0, 10000);
        const qint64 gasto = e.Mov(e.banco, e.comida, QDate(2024, 1, 3), 1, 150000);
        e.Mov(e.caja, e.comida, QDate(2024, 1, 4), 1, 100);
        Opciones().FijarContaFiltroApuntes(1);
        TFormApuntes v;
        v.show();
        QVERIFY(!ColumnaVisible(v, "Saldo"));
        // Choosing an account checks and enables the balances button, which shows the Saldo
        // column.
        Elegir(v.LuCuenta(), e.banco);
        QVERIFY(v.BtnPresentarSaldos()->isChecked() && v.BtnPresentarSaldos()->isEnabled());
        QVERIFY(ColumnaVisible(v, "Saldo"));
        // The type filter hides the income, yet the remaining row shows the account's running
        // balance, the same balance the environment computes for that entry.
        Elegir(v.LuTipoOperacion(), 1);
        QCOMPARE(v.Tabla().RecordCount(), 1);
        QCOMPARE(v.Tabla().TextoEnFila(0, v.Tabla().IndiceCampo(QStringLiteral("Saldo"))), QStringLiteral("-400,00"));
        QCOMPARE(e.Saldo(gasto), C(-40000));
        // Colores: gasto en rojo en tipo e importe; saldo negativo en rojo; la fecha no.
        auto color = [&](const char *campo) { return v.DBGrid()->ColorTexto(0, QString::fromLatin1(campo)); };
        QCOMPARE(color("sTipoOperacion"), QColor(Qt::red));
        QCOMPARE(color("Importe"), QColor(Qt::red));
        QCOMPARE(color("Saldo"), QColor(Qt::red));
        QVERIFY(!color("Fecha").isValid());
        // Without the type filter the first row is the income, with the default colour in amount
        // and balance.
        v.Accion(QStringLiteral("AccQuitarFiltroTipoOperacion"))->trigger();
        QVERIFY(!v.DBGrid()->ColorTexto(0, QStringLiteral("Importe")).isValid()); // el ingreso
        QVERIFY(!v.DBGrid()->ColorTexto(0, QStringLiteral("Saldo")).isValid());
        // A mano se ocultan; al quitar la cuenta, el botón se suelta y se desactiva.
        v.BtnPresentarSaldos()->click();
        QVERIFY(!ColumnaVisible(v, "Saldo"));
        v.BtnPresentarSaldos()->click();
        QVERIFY(ColumnaVisible(v, "Saldo"));
        // Removing the account hides the column, and the button is unchecked and disabled.
        v.Accion(QStringLiteral("AccQuitarFiltroCuenta"))->trigger();
        QVERIFY(!ColumnaVisible(v, "Saldo"));
        QVERIFY(!v.BtnPresentarSaldos()->isChecked() && !v.BtnPresentarSaldos()->isEnabled());
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Acciones: textos y atajos, avisos con la lista vacía, e Intro en una lista abierta elige.
    void accionesYListaAbierta()
    {
        EntornoDiario e;
        Respondedor r;
        Opciones().FijarContaFiltroApuntes(1);
        TFormApuntes v;
        v.show();
        // One action's object name, its expected text and its shortcut; an empty sequence means no
        // shortcut.
        struct Caso {
            const char *accion, *texto;
            QKeySequence atajo;
        };
        const Caso casos[] = {
            {"AccAnadir", "Añadir apunte", QKeySequence(Qt::Key_Insert)},
            {"AccEliminar", "Eliminar apunte", QKeySequence(Qt::Key_Delete)},
            {"AccEditar", "Editar apunte", QKeySequence(Qt::Key_Return)},
            {"AccCopiar", "Copiar apunte", QKeySequence(Qt::CTRL | Qt::Key_C)},
            {"AccRealizarTraspaso", "Realizar traspaso", QKeySequence(Qt::CTRL | Qt::Key_T)},
            {"AccImprimir", "Imprimir informes de apuntes", QKeySequence(Qt::CTRL | Qt::Key_P)},
            {"AccBuscar", "Buscar apunte", QKeySequence(Qt::CTRL | Qt::Key_F)},
            {"AccRepBuscar", "Repetir búsqueda", QKeySequence(Qt::CTRL | Qt::Key_R)},
            {"AccPeriodicos", "Apuntes y traspasos periódicos", QKeySequence(Qt::CTRL | Qt::Key_Q)},
            {"AccImportar", "Importar movimientos del banco", QKeySequence()},
            {"AccGraficos", "Presentar gráficos de los apuntes", QKeySequence(Qt::CTRL | Qt::Key_G)},
            {"AccQuitarFiltroTodos", "Quitar todos los filtros", QKeySequence()},
            {"AccPresentarSaldos", "Mostrar/Ocultar saldos (sólo cuando hay un filtro por cuenta)", QKeySequence()},
        };
        // Each action must exist before its text and shortcut are compared.
        for (const Caso &c : casos) {
            QAction *a = v.Accion(QString::fromLatin1(c.accion));
            QVERIFY2(a, c.accion);
            QCOMPARE(a->text(), QString::fromUtf8(c.texto));
            QCOMPARE(a->shortcut(), c.atajo);
        }
        // Repeat search is disabled at start.
        QVERIFY(!v.Accion(QStringLiteral("AccRepBuscar"))->isEnabled());
        // Periódicos abre su ventana modal con las tablas abiertas y las cierra al
        // volver; sus editores toman los filtros del diario.
        QVERIFY(ConVentanaModal<TFormPeriodicos>([&] { v.Accion(QStringLiteral("AccPeriodicos"))->trigger(); },
                                                 [&](TFormPeriodicos *p) {
                                                     QVERIFY(e.d().TblPeriodicos.Activa());
                                                     QCOMPARE(p->FiltroDiario().conta, 1);
                                                     p->close();
                                                 }));
        QVERIFY(!e.d().TblPeriodicos.Activa());
        // Lists the Apuntes menu by object name, with "-" for separators, so both order and
        // grouping are checked.
        QStringList menu;
        for (QAction *a : v.MenApuntes()->actions())
            menu << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
        QCOMPARE(menu, (QStringList{QStringLiteral("AccAnadir"), QStringLiteral("AccEliminar"),
                                    QStringLiteral("AccEditar"), QStringLiteral("AccCopiar"),
                                    QStringLiteral("AccRealizarTraspaso"), QStringLiteral("AccPeriodicos"),
                                    QStringLiteral("AccImportar"), QStringLiteral("AccConciliar"), QStringLiteral("AccImprimir"),
                                    QStringLiteral("AccGraficos"),
                                    QStringLiteral("-"),
                                    QStringLiteral("AccBuscar"), QStringLiteral("AccRepBuscar")}));

        // Sin apuntes: editar, eliminar, copiar, imprimir y buscar avisan.
        r.Responder().Responder().Responder().Responder().Responder();
        for (const char *a : {"AccEditar", "AccEliminar", "AccCopiar", "AccImprimir", "AccBuscar"})
            v.Accion(QString::fromLatin1(a))->trigger();
        // Edit, delete and copy report no selected record, print reports no records available and
        // search reports none in the database; three of the warning titles are checked too.
        QCOMPARE(r.Textos(), (QStringList{QStringLiteral("No hay registro de datos seleccionado."),
                                          QStringLiteral("No hay registro de datos seleccionado."),
                                          QStringLiteral("No hay registro de datos seleccionado."),
                                          QStringLiteral("No hay registros de datos disponibles."),
                                          QStringLiteral("No hay registros disponibles en esta base de datos")}));
        QCOMPARE(r.Avisos().value(0).titulo, QStringLiteral("Editar apunte"));
        QCOMPARE(r.Avisos().value(1).titulo, QStringLiteral("Eliminar apunte"));
        QCOMPARE(r.Avisos().value(3).titulo, QStringLiteral("Listar apuntes"));

        // Con una lista de filtro abierta, Editar elige el elemento resaltado y no abre el editor.
        e.Mov(e.banco, e.comida, QDate(2024, 1, 5), 1, 100);
        e.Mov(e.caja, e.comida, QDate(2024, 1, 6), 1, 200);
        v.Aplicar_Filtros();
        // Opens the account list, waits for its popup to show, and highlights the cash account
        // without confirming it.
        v.LuCuenta()->showPopup();
        QTRY_VERIFY(v.LuCuenta()->view()->isVisible());
        v.LuCuenta()->view()->setCurrentIndex(v.LuCuenta()->model()->index(v.LuCuenta()->findData(e.caja), 0));
        bool editor = false;
        // Polls every 5 ms while Edit runs for an entry editor dialog; if one appears it is noted
        // and rejected so the test does not block.
        QTimer vigia;
        connect(&vigia, &QTimer::timeout, this, [&] {
            if (auto *ed = qobject_cast<TFormEdApuntes *>(QApplication::activeModalWidget())) {
                editor = true;
                ed->reject();
            }
        });
        vigia.start(5);
        // With the popup open, Edit picks the highlighted item and closes the list instead of
        // opening the editor, so the cash filter is applied.
        v.Accion(QStringLiteral("AccEditar"))->trigger();
        vigia.stop();
        QVERIFY(!editor);
        QVERIFY(!v.LuCuenta()->view()->isVisible());
        QCOMPARE(v.LuCuenta()->Clave(), e.caja);
        QCOMPARE(v.Tabla().Filtro(), QStringLiteral("(pconta = 1) and (pcuenta = %1)").arg(e.caja));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Imprimir lista lo que se ve: el filtro del diario y los textos de sus listas y fechas.
    void imprimirConLosFiltrosDelDiario()
    {
        EntornoDiario e;
        Respondedor r;
        Opciones().FijarContaFiltroApuntes(1);
        Opciones().FijarFiltrarAnyoActual(false);
        // Four entries, and only Mercado is on the bank account, in the comida group and in 2024;
        // each of the others fails one of the filters set below.
        e.Mov(e.banco, e.comida, QDate(2024, 1, 5), 1, 1250, QStringLiteral("Mercado"));
        e.Mov(e.banco, e.luz, QDate(2024, 1, 9), 1, 4000, QStringLiteral("Recibo de la luz"));
        e.Mov(e.caja, e.comida, QDate(2024, 1, 6), 1, 300, QStringLiteral("Pan"));
        e.Mov(e.banco, e.comida, QDate(2023, 12, 30), 1, 700, QStringLiteral("Del año pasado"));
        TFormApuntes v;
        v.show();
        // Bank account, general class, comida group, current year and hidden transfers leave one
        // record.
        Elegir(v.LuCuenta(), e.banco);
        Elegir(v.LuClase(), e.general);
        Elegir(v.LuGrupo(), e.comida);
        v.Accion(QStringLiteral("AccFiltrarAnioActual"))->trigger();
        v.Accion(QStringLiteral("AccFiltroTraspasos"))->trigger();
        QCOMPARE(v.Tabla().RecordCount(), 1);

        // While printing, the timer handles each modal window that opens: first the report
        // selector, then the preview.
        bool saldosActivos = false, vista = false;
        QStringList textos;
        QTimer vigia;
        connect(&vigia, &QTimer::timeout, this, [&] {
            QWidget *m = QApplication::activeModalWidget();
            // In the selector the balances check box must be enabled, since an account filter is
            // set; the detailed option with balances is chosen and accepted.
            if (auto *s = qobject_cast<TFormSelInforme *>(m); s && s->isVisible()) {
                saldosActivos = s->CheckPresentarSaldos()->isEnabled();
                s->RbDetallado()->click();
                s->CheckPresentarSaldos()->setChecked(true);
                s->BtnAceptar()->click();
            } else if (auto *p = qobject_cast<TFormQRepPreview *>(m); p && !vista && p->isVisible()) {
                vista = true;
                QTRY_VERIFY_WITH_TIMEOUT(!p->Generando(), 30000);
                for (int i = 0; i < p->Documento()->NumPaginas(); ++i)
                    for (const tElementoPagina &el : p->Documento()->Pagina(i).Elementos())
                        if (el.tipo == tElementoPagina::Texto)
                            textos << el.texto;
                p->close();
            }
        });
        vigia.start(5);
        v.Accion(QStringLiteral("AccImprimir"))->trigger();
        vigia.stop();
        QVERIFY(saldosActivos);
        QVERIFY(vista);
        // The report must carry the title, the names chosen in the journal's lists, the date
        // range, the transfers note and the one listed entry.
        for (const char *t : {"Extractos (Detalle) - Ordenado por meses", "Contabilidad familiar", "Banco",
                              "Ingresos y Gastos", "Alimentación", "Desde 01/01/2024 hasta 31/12/2024",
                              "Todos (Traspasos no incluidos)", "Mercado"})
            QVERIFY2(textos.contains(QString::fromUtf8(t)), t);
        // Entries left out by the journal filters must not appear in the report.
        for (const char *t : {"Recibo de la luz", "Pan", "Del año pasado"})
            QVERIFY2(!textos.contains(QString::fromUtf8(t)), t);
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }
};

// Generates main, which creates the application and runs every test slot.
QTEST_MAIN(PruebaTFormApuntes)
#include "test_TFormApuntes.moc"
