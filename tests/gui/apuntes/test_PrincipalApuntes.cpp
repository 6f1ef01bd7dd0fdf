// El diario en la ventana principal: página y menú mezclado, el primer tic,
// los filtros buscados de nuevo por nombre tras cada catálogo y lo que se
// guarda al salir (contabilidad del filtro y disposición).
#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QStackedWidget>
#include <QToolButton>

#include "core/bd/Tabla.h"
#include "gui/comun/RejillaDatos.h"
#include "gui/principal/TFormPrincipal.h"
#include "gui/mantenimiento/TFormReindexarBd.h"
#include "gui/catalogos/TFormClases.h"
#include "gui/catalogos/TFormContas.h"
#include "gui/catalogos/TFormCuentas.h"
#include "gui/catalogos/TFormGrupos.h"
#include "gui/apuntes/ApoyoDiario.h"
#include "gui/apuntes/TFormApuntes.h"

using namespace velquin;
using namespace velquin::pruebas;

namespace {

QStringList MenusPrincipales(TFormPrincipal &v)
{
    QStringList l;
    for (QAction *a : v.menuBar()->actions())
        l << a->text();
    return l;
}

} // namespace

class PruebaPrincipalApuntes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { PrepararAplicacion(); }

    void paginaMenuYPrimerTic()
    {
        EntornoDiario e;
        Respondedor r;
        Opciones().FijarAvisoMonedaMostrado(true);
        Opciones().FijarAvisoMonedaAlArrancar(false);
        TFormPrincipal v;
        QVERIFY(!v.FormApuntes());
        QCOMPARE(MenusPrincipales(v), (QStringList{QStringLiteral("&Ficheros"), QStringLiteral("&Edición"),
                                                   QStringLiteral("&Mantenimiento"),
                                                   QStringLiteral("&Utilidades"), QStringLiteral("A&yuda")}));
        QAction *apuntes = v.Accion(QStringLiteral("AccApuntes"));
        QCOMPARE(apuntes->text(), QStringLiteral("&Apuntes"));
        QCOMPARE(apuntes->statusTip(), QStringLiteral("Gestión de los apuntes contables"));
        QCOMPARE(v.findChild<QToolButton *>(QStringLiteral("BtnApuntes"))->defaultAction(), apuntes);
        // El primer tic termina en la página de apuntes, con su menú entre Edición y Mantenimiento.
        v.TimerIntroTimer();
        TFormApuntes *diario = v.FormApuntes();
        QVERIFY(diario);
        QCOMPARE(diario->parentWidget(), v.TsApuntes());
        QCOMPARE(v.PcPrincipal()->currentWidget(), v.TsApuntes());
        QVERIFY(apuntes->isChecked() && !v.Accion(QStringLiteral("AccPrograma"))->isChecked());
        const QStringList conApuntes{QStringLiteral("&Ficheros"), QStringLiteral("&Edición"), QStringLiteral("Apu&ntes"),
                                     QStringLiteral("&Mantenimiento"), QStringLiteral("&Utilidades"),
                                     QStringLiteral("A&yuda")};
        QCOMPARE(MenusPrincipales(v), conApuntes);
        v.MezclarMenuApuntes();
        QCOMPARE(MenusPrincipales(v), conApuntes);
        // La portada quita el menú; volver a los apuntes usa la misma ventana.
        v.Accion(QStringLiteral("AccPrograma"))->trigger();
        QCOMPARE(v.PcPrincipal()->currentWidget(), v.TsPrograma());
        QVERIFY(!MenusPrincipales(v).contains(QStringLiteral("Apu&ntes")));
        v.MezclarMenuApuntes();
        QVERIFY(!MenusPrincipales(v).contains(QStringLiteral("Apu&ntes")));
        apuntes->trigger();
        QCOMPARE(v.FormApuntes(), diario);
        QCOMPARE(MenusPrincipales(v), conApuntes);
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Tras un catálogo, cada filtro se busca por el nombre que tenía: si se renombró, se quita;
    // si solo cambió su identificador, lo sigue.
    void filtrosBuscadosPorNombreTrasLosCatalogos()
    {
        EntornoDiario e;
        Respondedor r;
        e.Mov(e.caja, e.comida, QDate(2024, 1, 5), 1, 100, QStringLiteral("Pan"), 2);
        Opciones().FijarContaFiltroApuntes(2);
        TFormPrincipal v;
        v.AccApuntesExecute();
        TFormApuntes &d = *v.FormApuntes();
        Elegir(d.LuCuenta(), e.caja);
        Elegir(d.LuClase(), e.general);
        Elegir(d.LuGrupo(), e.comida);
        auto catalogo = [&](const char *accion, const QStringList &sql) {
            bool abierta = false;
            QTimer vigia;
            QObject::connect(&vigia, &QTimer::timeout, [&] {
                if (auto *w = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                    abierta = true;
                    for (const QString &orden : sql)
                        e.Ejecutar(orden);
                    w->reject();
                }
            });
            vigia.start(5);
            v.Accion(QString::fromLatin1(accion))->trigger();
            vigia.stop();
            QVERIFY2(abierta, accion);
        };
        // La cuenta cambia de identificador (como al reordenar): el filtro la sigue.
        catalogo("AccCuentas", {QStringLiteral("UPDATE BdCuentas SET IndCuenta = 9 WHERE IndCuenta = %1").arg(e.caja),
                                QStringLiteral("UPDATE BdApuntes SET pCuenta = 9 WHERE pCuenta = %1").arg(e.caja)});
        QCOMPARE(d.LuCuenta()->Clave(), 9);
        QCOMPARE(d.LuCuenta()->currentText(), QStringLiteral("Caja"));
        QCOMPARE(d.PnlNumRegistros()->text(), QStringLiteral("1"));
        // La clase, igual; su lista de grupos la sigue y el grupo elegido sigue.
        catalogo("AccClases", {QStringLiteral("UPDATE BdClases SET IndClase = 8 WHERE IndClase = %1").arg(e.general),
                               QStringLiteral("UPDATE BdGrupos SET pClase = 8 WHERE pClase = %1").arg(e.general),
                               QStringLiteral("UPDATE BdApuntes SET pClase = 8 WHERE pClase = %1").arg(e.general)});
        QCOMPARE(d.LuClase()->Clave(), 8);
        QCOMPARE(d.LuGrupo()->Clave(), e.comida);
        QCOMPARE(d.Tabla().Filtro(),
                 QStringLiteral("(pconta = 2) and (pcuenta = 9) and (pclase = 8) and (pgrupo = %1)").arg(e.comida));
        // El grupo renombrado ya no se encuentra: su filtro se quita.
        catalogo("AccGrupos", {QStringLiteral("UPDATE BdGrupos SET Grupo = 'Comida' WHERE IndGrupo = %1").arg(e.comida)});
        QVERIFY(!d.LuGrupo()->HayClave());
        QVERIFY(!d.Accion(QStringLiteral("AccQuitarFiltroGrupo"))->isEnabled());
        // La contabilidad renombrada, también.
        catalogo("AccContas", {QStringLiteral("UPDATE BdContas SET Conta = 'Ahorros' WHERE IndConta = 2")});
        QVERIFY(!d.LuConta()->HayClave());
        QVERIFY(!d.Accion(QStringLiteral("AccQuitarFiltroConta"))->isEnabled());
        QCOMPARE(d.Tabla().Filtro(), QStringLiteral("(pcuenta = 9) and (pclase = 8)"));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // La ventana de grupos abierta desde la principal empieza en la clase del apunte actual del diario.
    void gruposEmpiezanEnLaClaseDelApunteActual()
    {
        EntornoDiario e;
        Respondedor r;
        e.Mov(e.banco, e.traspasos, QDate(2024, 1, 5), 1, 100);
        Opciones().FijarContaFiltroApuntes(1);
        TFormPrincipal v;
        v.AccApuntesExecute();
        QVERIFY(ConVentanaModal<TFormGrupos>([&] { v.Accion(QStringLiteral("AccGrupos"))->trigger(); },
                                             [&](TFormGrupos *g) { QCOMPARE(g->ClaseFiltro(), e.especiales); }));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Al salir se guardan la contabilidad del filtro y los anchos de las columnas; al volver se recuperan.
    void alSalirGuardaContabilidadYDisposicion()
    {
        EntornoDiario e;
        Respondedor r;
        Opciones().FijarRecordarVentanas(true);
        Opciones().FijarContaFiltroApuntes(1);
        {
            TFormPrincipal v;
            v.show();
            v.AccApuntesExecute();
            Elegir(v.FormApuntes()->LuConta(), 2);
            v.FormApuntes()->DBGrid()->horizontalHeader()->resizeSection(4, 321);
            // Los catálogos desordenados se ofrecen a reordenar antes de salir: aquí se cancela.
            QTimer vigia;
            QObject::connect(&vigia, &QTimer::timeout, [&] {
                if (auto *m = qobject_cast<TFormReindexarBd *>(QApplication::activeModalWidget()))
                    m->reject();
            });
            vigia.start(5);
            r.Responder(true);
            QVERIFY(v.close());
        }
        QCOMPARE(Opciones().ContaFiltroApuntes(), 2);
        QVERIFY(Opciones().BloqueApuntes().Guardado());
        TFormApuntes d;
        QCOMPARE(d.LuConta()->Clave(), 2);
        QCOMPARE(d.DBGrid()->horizontalHeader()->sectionSize(4), 321);
        Opciones().FijarRecordarVentanas(false);
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }
};

QTEST_MAIN(PruebaPrincipalApuntes)
#include "test_PrincipalApuntes.moc"
