// Clases y grupos: la clase reservada "Grupos Especiales", bajas en cascada,
// el filtro por clase de la ventana de grupos y el paso de un grupo (con sus
// apuntes) a otra clase.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "gui/comun/ComboBusqueda.h"
#include "gui/comun/tComboUpDn.h"
#include "gui/catalogos/ApoyoCatalogos.h"
#include "gui/catalogos/TFormClases.h"
#include "gui/catalogos/TFormEdClases.h"
#include "gui/catalogos/TFormEdGrupos.h"
#include "gui/catalogos/TFormGrupos.h"

using namespace velquin;
using namespace velquin::pruebas;

namespace {

const qint64 kEspeciales = 1;
const qint64 kIngresosYGastos = 2;

// Inserts a class directly in SQL, outside any window, using the same text for name and
// abbreviation. It returns the index that it was given, so the caller picks IndClase and no
// maximum-plus-one rule is applied.
qint64 NuevaClase(EntornoCatalogos &e, const QString &nombre, qint64 ind)
{
    e.Ejecutar(QStringLiteral("INSERT INTO BdClases (Clase, ClaseAbrev, IndClase) VALUES (?1, ?1, ?2)"), {nombre, ind});
    return ind;
}

// Inserts a group under the given class directly in SQL, with the name repeated as the
// abbreviation. The caller chooses IndGrupo and gets it back unchanged, so later Locate calls and
// apuntes can refer to it.
qint64 NuevoGrupo(EntornoCatalogos &e, qint64 clase, const QString &nombre, qint64 ind)
{
    e.Ejecutar(QStringLiteral("INSERT INTO BdGrupos (pClase, Grupo, GrupoAbrev, IndGrupo) VALUES (?1, ?2, ?2, ?3)"),
               {clase, nombre, ind});
    return ind;
}

} // namespace

// Qt Test case; QTEST_MAIN runs initTestCase once, then each private slot as a separate test.
// Every test builds its own EntornoCatalogos and Respondedor, so no data or queued answers pass
// from one test to the next.
class PruebaClasesGrupos : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { PrepararAplicacion(); }

    // Every way of touching the reserved class is refused with its own message. This covers
    // editing or deleting the class, editing, deleting or adding groups in it, and moving a group
    // into it. The database is checked afterwards to show that nothing changed.
    void claseReservadaProtegida()
    {
        EntornoCatalogos e;
        Respondedor r;
        {
            // The inner scope destroys the class window before the group window opens and before
            // the final database checks.
            TFormClases v;
            v.show();
            // Puts the current row on the reserved class, so that the Editar and Eliminar actions
            // below act on it.
            QVERIFY(v.Tabla().Locate(QStringLiteral("Clase"), kClaseGruposEspeciales));
            // Two answers are queued, one for each refusal message raised by the two triggers
            // below.
            r.Responder().Responder();
            v.Accion(QStringLiteral("AccEditar"))->trigger();
            v.Accion(QStringLiteral("AccEliminar"))->trigger();
            QCOMPARE(r.Avisos().value(0).titulo, QStringLiteral("Editar Clase"));
            QCOMPARE(r.Avisos().value(0).texto, QStringLiteral("No se puede editar la clase Grupos Especiales."));
            QCOMPARE(r.Avisos().value(1).titulo, QStringLiteral("Eliminar Clase"));
            QCOMPARE(r.Avisos().value(1).texto, QStringLiteral("No se puede eliminar la clase Grupos Especiales."));
        }
        // Clears the recorded messages, so that indices 0 and 1 below refer only to the group
        // window's messages.
        r.Olvidar();
        {
            // Passing a class index opens the window filtered to that class. The reserved class
            // holds a single group, so the current row is Traspasos.
            TFormGrupos v(kEspeciales);
            v.show();
            QCOMPARE(v.Tabla().Texto(QStringLiteral("Grupo")), QStringLiteral("Traspasos"));
            r.Responder().Responder();
            v.Accion(QStringLiteral("AccEditar"))->trigger();
            v.Accion(QStringLiteral("AccEliminar"))->trigger();
            QCOMPARE(r.Avisos().value(0).titulo, QStringLiteral("Editar Grupo"));
            QCOMPARE(r.Avisos().value(0).texto, QStringLiteral("No se puede editar grupo de la clase Grupos Especiales."));
            QCOMPARE(r.Avisos().value(1).texto,
                     QStringLiteral("No se puede eliminar grupo de la clase Grupos Especiales."));
            // Añadir en la clase reservada (la del filtro) tampoco se puede.
            r.Responder();
            // The add dialog preselects the filter's class, which here is the reserved one.
            // Filling in the name and abbreviation is not enough: Aceptar must raise the refusal
            // and leave the dialog open.
            QVERIFY(ConVentanaModal<TFormEdGrupos>([&] { v.Accion(QStringLiteral("AccAnadir"))->trigger(); },
                                                   [&](TFormEdGrupos *ed) {
                                                       QCOMPARE(ed->LuClase()->currentText(), kClaseGruposEspeciales);
                                                       Teclear(ed->EditGrupo(), QStringLiteral("Comisiones"));
                                                       Teclear(ed->EditGrupoAbrev(), QStringLiteral("Comis."));
                                                       ed->BtnAceptar()->click();
                                                       QVERIFY(ed->isVisible());
                                                   }));
            QCOMPARE(r.Ultimo().titulo, QStringLiteral("Añadir Grupo"));
            QCOMPARE(r.Ultimo().texto, QStringLiteral("No se pueden añadir grupos de la clase Grupos Especiales."));
            // Ni pasar a ella un grupo de otra clase.
            v.AccQuitarFiltroClaseExecute();
            QVERIFY(v.Tabla().Locate(QStringLiteral("Grupo"), QStringLiteral("Salud")));
            r.Responder();
            QVERIFY(ConVentanaModal<TFormEdGrupos>([&] { v.Accion(QStringLiteral("AccEditar"))->trigger(); },
                                                   [&](TFormEdGrupos *ed) {
                                                       // Sets the class combo by key, as if the user had
                                                       // chosen the reserved class in the list.
                                                       ed->LuClase()->FijarClave(kEspeciales);
                                                       ed->BtnAceptar()->click();
                                                       QVERIFY(ed->isVisible());
                                                   }));
            QCOMPARE(r.Ultimo().titulo, QStringLiteral("Editar Grupo"));
            QCOMPARE(r.Ultimo().texto, QStringLiteral("No se pueden asignar grupos de la clase Grupos Especiales."));
        }
        // The refusals left the data untouched: the reserved class still has one group, and Salud
        // is still in class 2.
        QCOMPARE(e.Contar(QStringLiteral("BdGrupos"), QStringLiteral("pClase = %1").arg(kEspeciales)), 1);
        QCOMPARE(e.Valor(QStringLiteral("SELECT pClase FROM BdGrupos WHERE Grupo = 'Salud'")).toLongLong(),
                 kIngresosYGastos);
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // A class added through the dialog gets IndClase 3, after the starting 1 and 2. Deleting it
    // asks two questions. Answering no to the second keeps everything. Answering yes removes the
    // class with its groups and apuntes, and balances stay consistent.
    void altaYBajasDeClases()
    {
        EntornoCatalogos e;
        Respondedor r;
        const qint64 banco = AnadirCuenta(e.d(), QStringLiteral("Banco"), Dinero::DesdeUnidades(50));
        TFormClases v;
        v.show();
        QVERIFY(ConVentanaModal<TFormEdClases>([&] { v.Accion(QStringLiteral("AccAnadir"))->trigger(); },
                                               [&](TFormEdClases *ed) {
                                                   // Aceptar starts disabled and becomes usable only
                                                   // once the required fields are filled.
                                                   QVERIFY(!ed->BtnAceptar()->isEnabled());
                                                   Teclear(ed->EditClase(), QStringLiteral("Negocio"));
                                                   Teclear(ed->EditClaseAbrev(), QStringLiteral("Neg."));
                                                   ed->BtnAceptar()->click();
                                               }));
        QCOMPARE(e.Valor(QStringLiteral("SELECT IndClase FROM BdClases WHERE Clase = 'Negocio'")).toLongLong(), 3);

        // Con grupos y sin apuntes: la segunda pregunta dice 0 apuntes.
        NuevoGrupo(e, 3, QStringLiteral("Ventas"), 40);
        NuevoGrupo(e, 3, QStringLiteral("Compras"), 41);
        // Both groups were inserted through SQL under class 3. The class row is located again
        // before deleting.
        QVERIFY(v.Tabla().Locate(QStringLiteral("IndClase"), 3));
        // Yes to the first question and no to the second, the cascade warning. The dialog must
        // stay open and nothing may be deleted.
        r.Responder(true).Responder(false);
        QVERIFY(ConVentanaModal<TFormEdClases>([&] { v.Accion(QStringLiteral("AccEliminar"))->trigger(); },
                                               [&](TFormEdClases *ed) {
                                                   ed->BtnAceptar()->click();
                                                   QVERIFY(ed->isVisible());
                                               }));
        // The warning counts what would go: 0 apuntes and the 2 groups just added. The '\r' is the
        // line break used inside these message texts.
        QVERIFY(r.Ultimo().texto.startsWith(QStringLiteral("Esta Clase tiene 0 apuntes y 2 grupos asociados. Si elimina la\r"
                                                           "Clase, se eliminarán también los apuntes y grupos asociados.")));
        // Three classes remain: the two starting ones plus Negocio.
        QCOMPARE(e.Contar(QStringLiteral("BdClases")), 3);

        // Con apuntes y grupos: todo se va en una transacción y saldos y estadísticas siguen coherentes.
        e.Apunte(1, banco, 3, 40, QDate(2024, 1, 3), 0, 20000);
        e.Apunte(1, banco, 1, 1, QDate(2024, 1, 4), 1, 3000);
        e.Apunte(1, banco, 3, 41, QDate(2024, 2, 9), 1, 1000);
        QVERIFY(v.Tabla().Locate(QStringLiteral("IndClase"), 3));
        // Yes to both questions, so the deletion goes ahead and the dialog closes.
        r.Responder(true).Responder(true);
        QVERIFY(ConVentanaModal<TFormEdClases>([&] { v.Accion(QStringLiteral("AccEliminar"))->trigger(); },
                                               [&](TFormEdClases *ed) {
                                                   ed->BtnAceptar()->click();
                                                   QVERIFY(!ed->isVisible());
                                               }));
        QVERIFY(r.Ultimo().texto.startsWith(QStringLiteral("Esta Clase tiene 2 apuntes y 2 grupos asociados.")));
        // After the cascade, Negocio is gone and so are its two groups. Of the three apuntes, only
        // the class-1 one remains.
        QCOMPARE(e.Contar(QStringLiteral("BdClases")), 2);
        QCOMPARE(e.Contar(QStringLiteral("BdGrupos"), QStringLiteral("pClase = 3")), 0);
        QCOMPARE(e.Contar(QStringLiteral("BdApuntes")), 1);
        // Incoherencias returns a list of problems it finds in the stored data. An empty list
        // passes, and otherwise the joined list becomes the failure text.
        QVERIFY2(Incoherencias(e).isEmpty(), qPrintable(Incoherencias(e).join(QLatin1Char('\n'))));
        // The single account's stored balance must match what remains after the class-3 apuntes
        // were removed.
        QCOMPARE(e.Valor(QStringLiteral("SELECT Saldo FROM BdCuentas")).toLongLong(), 200000);
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // The class filter of the group window is tested here. It shows in the record panel, presets
    // the class of new groups and follows the class combo and its arrows. Removing it shows all
    // groups, and closing the window leaves the shared group table unfiltered.
    void filtroPorClase()
    {
        EntornoCatalogos e;
        Respondedor r;
        NuevaClase(e, QStringLiteral("Negocio"), 3);
        NuevoGrupo(e, 3, QStringLiteral("Ventas"), 40);
        // The total is taken after Ventas is added and before the window opens. It is the
        // reference for the unfiltered count later on.
        const qint64 total = e.Contar(QStringLiteral("BdGrupos"));
        {
            TFormGrupos v(3);
            v.show();
            // With the filter on class 3, only Ventas is listed. The tooltip and background colour
            // of the panel mark the filter as active.
            QCOMPARE(v.PnlNumRegistros()->text(), QStringLiteral("1"));
            QCOMPARE(v.PnlNumRegistros()->toolTip(), QStringLiteral("Número de registros (Filtro Activo)"));
            QCOMPARE(v.PnlNumRegistros()->palette().color(QPalette::Window), QColor(253, 192, 159));
            // Un grupo nuevo empieza en la clase del filtro.
            QVERIFY(ConVentanaModal<TFormEdGrupos>([&] { v.Accion(QStringLiteral("AccAnadir"))->trigger(); },
                                                   [&](TFormEdGrupos *ed) {
                                                       // A new group starts in the filter's class, and
                                                       // focus is on the class combo.
                                                       QCOMPARE(ed->LuClase()->Clave(), qint64(3));
                                                       QVERIFY(ed->LuClase()->hasFocus());
                                                       Teclear(ed->EditGrupo(), QStringLiteral("Compras"));
                                                       Teclear(ed->EditGrupoAbrev(), QStringLiteral("Compras"));
                                                       ed->BtnAceptar()->click();
                                                   }));
            // Compras gets IndGrupo 41, following Ventas's 40 in the same class.
            QCOMPARE(e.Valor(QStringLiteral("SELECT pClase || '/' || IndGrupo FROM BdGrupos WHERE Grupo = 'Compras'"))
                         .toString(),
                     QStringLiteral("3/41"));
            // The filtered count grows from 1 to 2 with Compras.
            QCOMPARE(v.PnlNumRegistros()->text(), QStringLiteral("2"));
            // Elegir otra clase en la lista cambia el filtro.
            v.LuClase()->FijarClave(kIngresosYGastos);
            QCOMPARE(v.PnlNumRegistros()->text(), QStringLiteral("16"));
            // Las flechas junto a la lista recorren las clases y el filtro las sigue.
            auto *flechas = v.findChild<tComboUpDn *>(QStringLiteral("UpDnClase"));
            QVERIFY(flechas);
            // From class 2, Pulsar(false) moves to class 3 and the count follows. Pulsar(true)
            // then returns to class 2.
            flechas->Pulsar(false);
            QCOMPARE(v.LuClase()->Clave(), qint64(3));
            QCOMPARE(v.PnlNumRegistros()->text(), QStringLiteral("2"));
            flechas->Pulsar(true);
            QCOMPARE(v.LuClase()->Clave(), kIngresosYGastos);
            QCOMPARE(v.PnlNumRegistros()->text(), QStringLiteral("16"));
            QAction *quitar = v.Accion(QStringLiteral("AccQuitarFiltroClase"));
            QVERIFY(quitar->isEnabled());
            // Removing the filter disables its own action and clears the combo to key -1. The
            // count becomes total + 1, counting Compras.
            quitar->trigger();
            QVERIFY(!quitar->isEnabled());
            QCOMPARE(v.LuClase()->Clave(), qint64(-1));
            QCOMPARE(v.PnlNumRegistros()->text(), QString::number(total + 1));
            QCOMPARE(v.PnlNumRegistros()->toolTip(), QStringLiteral("Número de registros"));
            // Un alta cancelada vuelve a la fila en que estaba la tabla.
            QVERIFY(v.Tabla().Locate(QStringLiteral("Grupo"), QStringLiteral("Salud")));
            // With no filter, a new group has no class preselected (key -1). Cancelling must
            // return the grid to Salud.
            QVERIFY(ConVentanaModal<TFormEdGrupos>([&] { v.Accion(QStringLiteral("AccAnadir"))->trigger(); },
                                                   [&](TFormEdGrupos *ed) {
                                                       QCOMPARE(ed->LuClase()->Clave(), qint64(-1));
                                                       ed->BtnCancelar()->click();
                                                   }));
            QCOMPARE(v.Tabla().Texto(QStringLiteral("Grupo")), QStringLiteral("Salud"));
            // The filter is set again just before closing, to check that closing clears it.
            v.LuClase()->FijarClave(3);
            v.close();
        }
        // The window filters the shared TblGrupos. After it closes, the table must be unfiltered
        // and hold every group again.
        QVERIFY(!e.d().TblGrupos.Filtrado());
        QCOMPARE(e.d().TblGrupos.RecordCount(), int(total + 1));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Un grupo que cambia de clase se lleva sus apuntes y sus apuntes periódicos;
    // guardarlo sin cambiar de clase no los toca.
    void grupoCambiaDeClaseConSusApuntes()
    {
        // A group moved to another class carries its apuntes and periodic entries with it. Saving
        // without a class change leaves them alone. If the apuntes cannot be updated, the group
        // keeps its class and the dialog stays open.
        EntornoCatalogos e;
        Respondedor r;
        const qint64 banco = AnadirCuenta(e.d(), QStringLiteral("Banco"), Dinero());
        NuevaClase(e, QStringLiteral("Negocio"), 3);
        // Salud's index is read from the database rather than assumed.
        const qint64 salud = e.Valor(QStringLiteral("SELECT IndGrupo FROM BdGrupos WHERE Grupo = 'Salud'")).toLongLong();
        e.Apunte(1, banco, kIngresosYGastos, salud, QDate(2024, 1, 3), 1, 2000);
        e.Apunte(1, banco, kIngresosYGastos, salud, QDate(2024, 1, 8), 1, 3000);
        // An apunte in group 5, same class, serves as a control that must never move with Salud.
        e.Apunte(1, banco, kIngresosYGastos, 5, QDate(2024, 1, 9), 1, 1000);
        e.Ejecutar(QStringLiteral("INSERT INTO BdPeriodicos (pTipoPeriodico, FechaInicio, FechaFin, fActivo, Frecuencia, "
                                  "Descripcion, pConta, pCuenta, pTipoOperacion, pClase, pGrupo, Importe) VALUES "
                                  "(30, '2024-01-01', '2024-12-01', 1, 1, 'Seguro médico', 1, ?1, 1, ?2, ?3, 500000)"),
                   {banco, kIngresosYGastos, salud});
        const QString deSalud = QStringLiteral("pGrupo = %1").arg(salud);
        const QString enIngresosYGastos = QStringLiteral(" AND pClase = %1").arg(kIngresosYGastos);
        TFormGrupos v;
        v.show();
        // Locates Salud, opens its edit dialog, sets the class and name, and expects Aceptar to
        // close the dialog.
        auto editar = [&](qint64 clase, const QString &nombre) {
            QVERIFY(v.Tabla().Locate(QStringLiteral("IndGrupo"), salud));
            QVERIFY(ConVentanaModal<TFormEdGrupos>([&] { v.Accion(QStringLiteral("AccEditar"))->trigger(); },
                                                   [&](TFormEdGrupos *ed) {
                                                       QCOMPARE(ed->windowTitle(), QStringLiteral("Editar Grupo"));
                                                       ed->LuClase()->FijarClave(clase);
                                                       Reescribir(ed->EditGrupo(), nombre);
                                                       ed->BtnAceptar()->click();
                                                       QVERIFY(!ed->isVisible());
                                                   }));
        };
        // Moving Salud to class 3 moves its two apuntes and its periodic entry. Class 2 is left
        // with only the group-5 apunte.
        editar(3, QStringLiteral("Salud"));
        QCOMPARE(e.Contar(QStringLiteral("BdApuntes"), deSalud + QStringLiteral(" AND pClase = 3")), 2);
        QCOMPARE(e.Contar(QStringLiteral("BdPeriodicos"), deSalud + QStringLiteral(" AND pClase = 3")), 1);
        QCOMPARE(e.Contar(QStringLiteral("BdApuntes"), QStringLiteral("pClase = %1").arg(kIngresosYGastos)), 1);
        // Moving back to class 2 brings both apuntes and the periodic entry back with it.
        editar(kIngresosYGastos, QStringLiteral("Salud"));
        QCOMPARE(e.Contar(QStringLiteral("BdApuntes"), deSalud + enIngresosYGastos), 2);
        QCOMPARE(e.Contar(QStringLiteral("BdPeriodicos"), deSalud + enIngresosYGastos), 1);
        // Sin cambio de clase los apuntes no se tocan (ni siquiera uno desparejado a propósito).
        e.Ejecutar(QStringLiteral("UPDATE BdApuntes SET pClase = 9 WHERE ") + deSalud);
        editar(kIngresosYGastos, QStringLiteral("Salud y farmacia"));
        QCOMPARE(e.Contar(QStringLiteral("BdApuntes"), deSalud + QStringLiteral(" AND pClase = 9")), 2);
        // Restores class 2 on Salud's apuntes before the failure case.
        e.Ejecutar(QStringLiteral("UPDATE BdApuntes SET pClase = %1 WHERE ").arg(kIngresosYGastos) + deSalud);

        // Si los apuntes no se pueden cambiar, nada cambia y la ventana sigue abierta.
        e.Ejecutar(QStringLiteral("CREATE TEMP TRIGGER FallaApuntes BEFORE UPDATE OF pClase ON BdApuntes "
                                  "BEGIN SELECT RAISE(ABORT, 'disco lleno'); END"));
        QVERIFY(v.Tabla().Locate(QStringLiteral("IndGrupo"), salud));
        // One answer is queued for the error message.
        r.Responder();
        QVERIFY(ConVentanaModal<TFormEdGrupos>([&] { v.Accion(QStringLiteral("AccEditar"))->trigger(); },
                                               [&](TFormEdGrupos *ed) {
                                                   // The dialog stays open, with focus back on the
                                                   // class combo, which still shows the chosen class 3.
                                                   ed->LuClase()->FijarClave(3);
                                                   ed->BtnAceptar()->click();
                                                   QVERIFY(ed->isVisible());
                                                   QVERIFY(ed->LuClase()->hasFocus());
                                                   QCOMPARE(ed->LuClase()->Clave(), qint64(3));
                                               }));
        QVERIFY(r.Ultimo().texto.startsWith(QStringLiteral("Error al actualizar apuntes.")));
        // The group is still in class 2 and its apuntes did not move. The failure undid the whole
        // change.
        QCOMPARE(e.Valor(QStringLiteral("SELECT pClase FROM BdGrupos WHERE IndGrupo = ?1"), {salud}).toLongLong(),
                 kIngresosYGastos);
        QCOMPARE(e.Contar(QStringLiteral("BdApuntes"), deSalud + enIngresosYGastos), 2);
        e.Ejecutar(QStringLiteral("DROP TRIGGER temp.FallaApuntes"));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Group 5 has two apuntes on different accounts. Deleting it after two confirmations removes
    // both, leaves group 6's apunte, and keeps the stored data consistent.
    void eliminarGrupoConApuntes()
    {
        EntornoCatalogos e;
        Respondedor r;
        const qint64 banco = AnadirCuenta(e.d(), QStringLiteral("Banco"), Dinero::DesdeUnidades(10));
        const qint64 caja = AnadirCuenta(e.d(), QStringLiteral("Caja"), Dinero());
        e.Apunte(1, banco, kIngresosYGastos, 5, QDate(2024, 1, 3), 1, 2000);
        e.Apunte(1, caja, kIngresosYGastos, 5, QDate(2024, 1, 8), 0, 3000);
        e.Apunte(1, banco, kIngresosYGastos, 6, QDate(2024, 1, 9), 1, 1000);
        TFormGrupos v;
        v.show();
        QVERIFY(v.Tabla().Locate(QStringLiteral("IndGrupo"), 5));
        // Yes to the deletion question and yes to the apuntes warning.
        r.Responder(true).Responder(true);
        QVERIFY(ConVentanaModal<TFormEdGrupos>([&] { v.Accion(QStringLiteral("AccEliminar"))->trigger(); },
                                               [&](TFormEdGrupos *ed) {
                                                   // The delete dialog shows the group's own class.
                                                   QCOMPARE(ed->LuClase()->Clave(), kIngresosYGastos);
                                                   ed->BtnAceptar()->click();
                                               }));
        // The warning counts only group 5's two apuntes, not the one in group 6.
        QVERIFY(r.Ultimo().texto.startsWith(QStringLiteral("Este Grupo tiene 2 apuntes asociados. Si elimina el\r")));
        QCOMPARE(e.Contar(QStringLiteral("BdGrupos"), QStringLiteral("IndGrupo = 5")), 0);
        QCOMPARE(e.Contar(QStringLiteral("BdApuntes")), 1);
        QVERIFY2(Incoherencias(e).isEmpty(), qPrintable(Incoherencias(e).join(QLatin1Char('\n'))));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }
};

QTEST_MAIN(PruebaClasesGrupos)
#include "test_ClasesGrupos.moc"
