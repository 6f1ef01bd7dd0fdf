// Nombres de catálogo que solo cambian en mayúsculas o acentos: las cuentas,
// contabilidades y grupos (de su clase) no los admiten; las clases, que pueden
// repetir nombre, preguntan antes.
#include <QAction>
#include <QLineEdit>
#include <QPushButton>

#include "gui/comun/ComboBusqueda.h"
#include "gui/catalogos/ApoyoCatalogos.h"
#include "gui/catalogos/TFormClases.h"
#include "gui/catalogos/TFormContas.h"
#include "gui/catalogos/TFormCuentas.h"
#include "gui/catalogos/TFormEdClases.h"
#include "gui/catalogos/TFormEdContas.h"
#include "gui/catalogos/TFormEdCuentas.h"
#include "gui/catalogos/TFormEdGrupos.h"
#include "gui/catalogos/TFormGrupos.h"

using namespace velquin;
using namespace velquin::pruebas;

class PruebaNombresRepetidos : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { PrepararAplicacion(); }

    // Every variant that differs only in case, accents or a trailing space is rejected with the
    // same error, and that error quotes the stored spelling of the name. Only a genuinely
    // different name is saved.
    void cuentas()
    {
        EntornoCatalogos e;
        Respondedor r;
        AnadirCuenta(e.d(), QStringLiteral("Cuenta nómina"), Dinero());
        TFormCuentas v;
        v.show();
        struct Caso {
            QString nombre;
            bool admitido;
        };
        const QList<Caso> casos = {{QStringLiteral("cuenta nómina"), false},
                                   {QStringLiteral("Cuenta nomina"), false},
                                   {QStringLiteral("CUENTA NÓMINA "), false},
                                   {QStringLiteral("Cuenta nómina"), false}, // antes, el error del motor
                                   {QStringLiteral("Cuenta nóminas"), true}};
        for (const Caso &c : casos) {
            // Each rejected case uses one queued answer, for the error box.
            if (!c.admitido)
                r.Responder();
            QVERIFY(ConVentanaModal<TFormEdCuentas>([&] { v.Accion(QStringLiteral("AccAnadir"))->trigger(); },
                                                    [&](TFormEdCuentas *ed) {
                                                        Teclear(ed->EditCuenta(), c.nombre);
                                                        Teclear(ed->EditCuentaAbrev(), QStringLiteral("Nómina"));
                                                        Teclear(ed->EditSaldoInicial(), QStringLiteral("0"));
                                                        ed->BtnAceptar()->click();
                                                        QCOMPARE(ed->isVisible(), !c.admitido);
                                                        if (!c.admitido)
                                                            QVERIFY(ed->EditCuenta()->hasFocus());
                                                    }));
            if (!c.admitido) {
                QCOMPARE(r.Ultimo().texto,
                         QStringLiteral("Ya existe una cuenta con ese nombre: \"Cuenta nómina\"."));
                QCOMPARE(r.Ultimo().titulo, QStringLiteral("Añadir Cuenta"));
                QCOMPARE(r.Ultimo().tipo, int(AvisoError));
            }
        }
        // Only the original account and the one accepted variant exist.
        QCOMPARE(e.Contar(QStringLiteral("BdCuentas")), 2);
        // La propia cuenta puede cambiar la forma de escribir su nombre; no tomar el de otra.
        QVERIFY(v.Tabla().Locate(QStringLiteral("Cuenta"), QStringLiteral("Cuenta nómina")));
        // An account may change the spelling of its own name, because the duplicate check does not
        // compare it with itself.
        QVERIFY(ConVentanaModal<TFormEdCuentas>([&] { v.Accion(QStringLiteral("AccEditar"))->trigger(); },
                                                [&](TFormEdCuentas *ed) {
                                                    Reescribir(ed->EditCuenta(), QStringLiteral("CUENTA NÓMINA"));
                                                    ed->BtnAceptar()->click();
                                                    QVERIFY(!ed->isVisible());
                                                }));
        r.Responder();
        // Renaming to a variant of the other account's name is refused. The editor stays open, and
        // the error is titled for editing rather than adding.
        QVERIFY(ConVentanaModal<TFormEdCuentas>([&] { v.Accion(QStringLiteral("AccEditar"))->trigger(); },
                                                [&](TFormEdCuentas *ed) {
                                                    Reescribir(ed->EditCuenta(), QStringLiteral("cuenta nominas"));
                                                    ed->BtnAceptar()->click();
                                                    QVERIFY(ed->isVisible());
                                                }));
        QCOMPARE(r.Ultimo().titulo, QStringLiteral("Editar Cuenta"));
        // Both names are listed in index order to show that the first rename was saved and the
        // second was not.
        QCOMPARE(e.Valor(QStringLiteral("SELECT group_concat(Cuenta, '|') FROM (SELECT Cuenta FROM BdCuentas "
                                        "ORDER BY IndCuenta)"))
                     .toString(),
                 QStringLiteral("CUENTA NÓMINA|Cuenta nóminas"));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    void contabilidadesYGruposDeSuClase()
    {
        EntornoCatalogos e;
        Respondedor r;
        {
            // The environment already holds an accounting whose stored spelling is quoted in the
            // message. An upper-case copy of that name is refused, and the count stays at one.
            TFormContas v;
            v.show();
            r.Responder();
            QVERIFY(ConVentanaModal<TFormEdContas>([&] { v.Accion(QStringLiteral("AccAnadir"))->trigger(); },
                                                   [&](TFormEdContas *ed) {
                                                       Teclear(ed->EditConta(), QStringLiteral("CONTABILIDAD FAMILIAR"));
                                                       Teclear(ed->EditContaAbrev(), QStringLiteral("Otra"));
                                                       ed->BtnAceptar()->click();
                                                       QVERIFY(ed->isVisible());
                                                   }));
            QCOMPARE(r.Ultimo().texto,
                     QStringLiteral("Ya existe una contabilidad con ese nombre: \"Contabilidad familiar\"."));
            QCOMPARE(e.Contar(QStringLiteral("BdContas")), 1);
        }
        // "Vivienda" es de "Ingresos y Gastos": ahí no se repite; en otra clase, sí.
        const qint64 ingresos =
            e.Valor(QStringLiteral("SELECT IndClase FROM BdClases WHERE Clase = 'Ingresos y Gastos'")).toLongLong();
        // A second class is inserted with a fixed index, so the group checks below can refer to it
        // directly.
        e.Ejecutar(QStringLiteral("INSERT INTO BdClases (Clase, ClaseAbrev, IndClase) VALUES ('Casa de campo', 'Campo', 9)"));
        TFormGrupos v;
        v.show();
        // The class is chosen by key in the lookup before the name is typed. Whether a group name
        // counts as a duplicate depends on that class.
        auto alta = [&](qint64 clase, const QString &nombre, bool admitido) {
            if (!admitido)
                r.Responder();
            QVERIFY(ConVentanaModal<TFormEdGrupos>([&] { v.Accion(QStringLiteral("AccAnadir"))->trigger(); },
                                                   [&](TFormEdGrupos *ed) {
                                                       ed->LuClase()->FijarClave(clase);
                                                       Teclear(ed->EditGrupo(), nombre);
                                                       Teclear(ed->EditGrupoAbrev(), nombre.left(5));
                                                       ed->BtnAceptar()->click();
                                                       QCOMPARE(ed->isVisible(), !admitido);
                                                   }));
        };
        alta(ingresos, QStringLiteral("VIVIENDA"), false);
        QCOMPARE(r.Ultimo().texto, QStringLiteral("Ya existe un grupo con ese nombre en esta clase: \"Vivienda\"."));
        // The same name is allowed in another class. Once saved there, it blocks case variants
        // inside that class as well.
        alta(9, QStringLiteral("Vivienda"), true);
        alta(9, QStringLiteral("vivienda"), false);
        // The two exact matches are the existing group and the one saved under the new class.
        QCOMPARE(e.Contar(QStringLiteral("BdGrupos"), QStringLiteral("Grupo = 'Vivienda'")), 2);
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Dos clases pueden llamarse igual, pero se pregunta ("No" por omisión).
    void clasesPreguntan()
    {
        EntornoCatalogos e;
        Respondedor r;
        TFormClases v;
        v.show();
        // The first pass answers "no", so the editor stays open and nothing is saved. The second
        // pass answers "yes", so the duplicate class is stored.
        for (bool si : {false, true}) {
            r.Responder(si);
            QVERIFY(ConVentanaModal<TFormEdClases>([&] { v.Accion(QStringLiteral("AccAnadir"))->trigger(); },
                                                   [&](TFormEdClases *ed) {
                                                       Teclear(ed->EditClase(), QStringLiteral("ingresos y gastos"));
                                                       Teclear(ed->EditClaseAbrev(), QStringLiteral("IyG"));
                                                       ed->BtnAceptar()->click();
                                                       QCOMPARE(ed->isVisible(), !si);
                                                   }));
            QCOMPARE(r.Ultimo().texto, QStringLiteral("Ya existe una clase con ese nombre: \"Ingresos y Gastos\".\r\r"
                                                      "¿Desea guardarlo de todos modos?"));
            QCOMPARE(r.Ultimo().tipo, int(AvisoConfirmacion));
            // The second button, "No", is the default. An unconsidered confirmation therefore does
            // not save the duplicate.
            QVERIFY(r.Ultimo().segundoPorDefecto);
        }
        // Only the "yes" pass adds a class, so three rows means two classes existed at the start.
        QCOMPARE(e.Contar(QStringLiteral("BdClases")), 3);
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }
};

QTEST_MAIN(PruebaNombresRepetidos)
#include "test_NombresRepetidos.moc"
