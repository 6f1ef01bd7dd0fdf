// Catálogos desde la ventana principal: acciones, menú, botones y lo que se
// hace al cerrar cada ventana (filtro de grupos, reordenación si se pide).
#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "gui/ayuda/Ayuda.h"
#include "gui/comun/ComboBusqueda.h"
#include "gui/principal/TFormPrincipal.h"
#include "gui/mantenimiento/TFormReindexarBd.h"
#include "gui/catalogos/ApoyoCatalogos.h"
#include "gui/catalogos/TFormClases.h"
#include "gui/catalogos/TFormContas.h"
#include "gui/catalogos/TFormCuentas.h"
#include "gui/catalogos/TFormGrupos.h"

using namespace velquin;
using namespace velquin::pruebas;

namespace {

// La ventana de ayuda del programa, si está abierta o creada.
QWidget *VentanaAyuda()
{
    for (QWidget *w : QApplication::allWidgets())
        if (w->objectName() == QLatin1String("FormAyuda"))
            return w;
    return nullptr;
}

} // namespace

class PruebaPrincipalCatalogos : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { PrepararAplicacion(); }

    void accionesMenuYBotones()
    {
        EntornoCatalogos e;
        TFormPrincipal v;
        struct Caso {
            const char *accion, *texto, *pista, *boton;
        };
        const Caso casos[] = {
            {"AccContas", "&Contab.", "Contabilidades de trabajo", "BtnContas"},
            {"AccCuentas", "C&uentas", "Cuentas", "BtnCuentas"},
            {"AccClases", "C&lases", "Clases", "BtnBasesDatos"},
            {"AccGrupos", "&Grupos", "Grupos", "BtnGrupos"},
        };
        for (const Caso &c : casos) {
            QAction *a = v.Accion(QString::fromLatin1(c.accion));
            QVERIFY2(a, c.accion);
            QCOMPARE(a->text(), QString::fromUtf8(c.texto));
            QCOMPARE(a->toolTip(), QString::fromUtf8(c.pista));
            auto *b = v.findChild<QToolButton *>(QString::fromLatin1(c.boton));
            QVERIFY2(b && b->defaultAction() == a, c.boton);
        }
        QCOMPARE(v.Accion(QStringLiteral("AccGrupos"))->statusTip(),
                 QStringLiteral("Gestión de los grupos de ingresos y gastos"));
        // Barra: portada y apuntes, separador, los cuatro catálogos, separador, cálculos financieros,
        // agenda, separador, opciones, separador, salir.
        QStringList orden;
        for (QAction *a : v.ToolBarPrincipal()->actions()) {
            QWidget *w = v.ToolBarPrincipal()->widgetForAction(a);
            orden << (a->isSeparator() ? QStringLiteral("-") : (w ? w->objectName() : QString()));
        }
        QCOMPARE(orden.mid(0, 14), (QStringList{QStringLiteral("BtnPrograma"), QStringLiteral("BtnApuntes"),
                                                QStringLiteral("-"),
                                                QStringLiteral("BtnContas"), QStringLiteral("BtnCuentas"),
                                                QStringLiteral("BtnBasesDatos"), QStringLiteral("BtnGrupos"),
                                                QStringLiteral("-"), QStringLiteral("BtnFinancieros"),
                                                QStringLiteral("BtnAgenda"),
                                                QStringLiteral("-"), QStringLiteral("BtnOpciones"),
                                                QStringLiteral("-"), QStringLiteral("BtnSalir")}));
        // Menú Ficheros: las contabilidades con su propio texto y después cuentas, clases y grupos.
        auto *ficheros = v.findChild<QMenu *>(QStringLiteral("MenFicheros"));
        QStringList textos;
        for (QAction *a : ficheros->actions())
            textos << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(textos, (QStringList{QStringLiteral("&Portada"), QStringLiteral("-"), QStringLiteral("&Apuntes"),
                                      QStringLiteral("P&resupuestos"), QStringLiteral("Pre&visión"),
                                      QStringLiteral("-"), QStringLiteral("Conta&bilidades"), QStringLiteral("C&uentas"),
                                      QStringLiteral("C&lases"), QStringLiteral("&Grupos"), QStringLiteral("-"),
                                      QStringLiteral("&Salir del programa")}));
    }

    // Cada acción abre su ventana, con su listado; al cerrar la de grupos su filtro desaparece.
    void ventanasDesdeLaPrincipal()
    {
        EntornoCatalogos e;
        TFormPrincipal v;
        auto abrir = [&](const char *accion, auto *tipo) {
            using T = std::remove_pointer_t<decltype(tipo)>;
            return ConVentanaModal<T>([&] { v.Accion(QString::fromLatin1(accion))->trigger(); }, [&](T *w) {
                QVERIFY(w->Accion(QStringLiteral("AccImprimir")));
                QCOMPARE(w->windowTitle(), QStringLiteral("Velquin Casa 2.40"));
                if constexpr (std::is_same_v<T, TFormGrupos>)
                    w->LuClase()->FijarClave(1);
                w->Accion(QStringLiteral("AccSalir"))->trigger();
            });
        };
        QVERIFY(abrir("AccContas", static_cast<TFormContas *>(nullptr)));
        QVERIFY(abrir("AccCuentas", static_cast<TFormCuentas *>(nullptr)));
        QVERIFY(abrir("AccClases", static_cast<TFormClases *>(nullptr)));
        QVERIFY(abrir("AccGrupos", static_cast<TFormGrupos *>(nullptr)));
        QVERIFY(!e.d().TblGrupos.Filtrado());
    }

    // La ayuda abierta con F1 desde una ventana modal se puede usar mientras esta
    // sigue abierta (Esc la cierra) y no se pierde cuando la modal se cierra.
    void ayudaDesdeUnCatalogo()
    {
        EntornoCatalogos e;
        TFormPrincipal v;
        bool cerradaConEsc = false;
        QString pagina;
        QVERIFY(ConVentanaModal<TFormCuentas>([&] { v.Accion(QStringLiteral("AccCuentas"))->trigger(); },
                                              [&](TFormCuentas *w) {
                                                  QTest::keyClick(w->DBGrid(), Qt::Key_F1);
                                                  QWidget *ayuda = VentanaAyuda();
                                                  QVERIFY(ayuda && ayuda->isVisible());
                                                  pagina = ayuda->findChild<QTextBrowser *>()->source().fileName();
                                                  QVERIFY(QTest::qWaitForWindowExposed(ayuda));
                                                  // Teclas de verdad, por el sistema de ventanas: una ventana
                                                  // bloqueada por la modal no las recibiría.
                                                  QTest::keyClick(ayuda->windowHandle(), Qt::Key_Escape);
                                                  cerradaConEsc = !ayuda->isVisible();
                                                  QVERIFY(w->isVisible());
                                                  QTest::keyClick(w->DBGrid(), Qt::Key_F1);
                                                  w->Accion(QStringLiteral("AccSalir"))->trigger();
                                              }));
        QCOMPARE(pagina, QStringLiteral("tema_%1.html").arg(TFormCuentas::kAyuda));
        QVERIFY(cerradaConEsc);
        QWidget *ayuda = VentanaAyuda();
        QVERIFY(ayuda && ayuda->isVisible());
        QVERIFY(ayuda->isWindow());
        ayuda->close();
    }

    // Sin disposición guardada cada ventana se abre con sitio para sus columnas.
    void ventanasConSitioParaSusColumnas()
    {
        EntornoCatalogos e;
        TFormPrincipal v;
        auto comprobar = [&](const char *accion, auto *tipo) {
            using T = std::remove_pointer_t<decltype(tipo)>;
            int sobra = -1;
            QVERIFY(ConVentanaModal<T>([&] { v.Accion(QString::fromLatin1(accion))->trigger(); },
                                       [&](T *w) { sobra = w->DBGrid()->horizontalScrollBar()->maximum(); }));
            QVERIFY2(sobra == 0, accion);
        };
        comprobar("AccContas", static_cast<TFormContas *>(nullptr));
        comprobar("AccCuentas", static_cast<TFormCuentas *>(nullptr));
        comprobar("AccClases", static_cast<TFormClases *>(nullptr));
        comprobar("AccGrupos", static_cast<TFormGrupos *>(nullptr));
    }

    // Identificadores desordenados: se reordena solo si la opción lo pide.
    void reordenarSiLasOpcionesLoPiden()
    {
        EntornoCatalogos e;
        TFormPrincipal v;
        int reordenadas = 0;
        // La reordenación se ofrece con la ventana de mantenimiento; aquí se cancela.
        QTimer vigia;
        vigia.setInterval(5);
        QObject::connect(&vigia, &QTimer::timeout, [&] {
            if (auto *m = qobject_cast<TFormReindexarBd *>(QApplication::activeModalWidget())) {
                ++reordenadas;
                m->BtnCancelar()->click();
            }
        });
        vigia.start();
        auto abrirYCerrar = [&] {
            QVERIFY(ConVentanaModal<TFormContas>([&] { v.Accion(QStringLiteral("AccContas"))->trigger(); },
                                                 [](TFormContas *w) { w->reject(); }));
        };
        Opciones().FijarReordenarBasesDatos(true);
        abrirYCerrar();
        QCOMPARE(reordenadas, 0); // una sola contabilidad: en orden
        e.Ejecutar(QStringLiteral("INSERT INTO BdContas (Conta, ContaAbrev, UltFecha, NumApuntes, IndConta) "
                                  "VALUES ('Ahorro', 'Ahorro', '2024-03-05', 0, 2)"));
        abrirYCerrar();
        QCOMPARE(reordenadas, 1); // "Ahorro" (2) va antes que "Contabilidad familiar" (1)
        Opciones().FijarReordenarBasesDatos(false);
        abrirYCerrar();
        QCOMPARE(reordenadas, 1);
    }
};

QTEST_MAIN(PruebaPrincipalCatalogos)
#include "test_PrincipalCatalogos.moc"
