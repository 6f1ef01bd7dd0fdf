// Acción de imprimir de las ventanas de catálogo: aviso con la tabla vacía y
// vista previa del listado de las filas que muestra la ventana.
#include <QAction>
#include <QMenu>
#include <QToolBar>

#include "core/informes/DocumentoInforme.h"
#include "gui/catalogos/ApoyoCatalogos.h"
#include "gui/catalogos/TFormClases.h"
#include "gui/catalogos/TFormContas.h"
#include "gui/catalogos/TFormCuentas.h"
#include "gui/catalogos/TFormGrupos.h"
#include "gui/informes/ImprimirCatalogo.h"
#include "gui/informes/TFormQRepPreview.h"

using namespace velquin;
using namespace velquin::pruebas;

namespace {

// Textos de todas las páginas del informe que se ve en la vista previa.
QStringList Textos(const tDocumentoInforme &doc)
{
    // Walks the pages in order and keeps only elements of type Texto, so the tests can search for
    // a caption and read the value placed after it by its index in the list.
    QStringList r;
    for (int i = 0; i < doc.NumPaginas(); ++i)
        for (const tElementoPagina &e : doc.Pagina(i).Elementos())
            if (e.tipo == tElementoPagina::Texto)
                r << e.texto;
    return r;
}

// Lanza la impresión y devuelve los textos del informe que se previsualizó.
QStringList Imprimir(const std::function<void()> &lanzar, bool *abierta = nullptr)
{
    QStringList textos;
    // ConVentanaModal runs lanzar and hands any TFormQRepPreview it gets to the lambda; its
    // boolean result is what the tests read as whether a preview appeared at all.
    const bool vista = ConVentanaModal<TFormQRepPreview>(
        lanzar,
        [&](TFormQRepPreview *p) {
            // The preview can show up while the report is still being built; waiting up to 30 s
            // for Generando() to go false makes sure Documento() holds every page before its texts
            // are read.
            QTRY_VERIFY_WITH_TIMEOUT(!p->Generando(), 30000);
            textos = Textos(*p->Documento());
            // The preview is closed here once its texts are copied, because nothing else in the
            // tests closes it.
            p->close();
        });
    // abierta is optional; with a null pointer the caller gets only the texts.
    if (abierta)
        *abierta = vista;
    return textos;
}

QStringList Imprimir(tFormCatalogo &v, bool *abierta = nullptr)
{
    // Fires the window's own AccImprimir action, the same QAction that accionesDeImprimir finds on
    // the toolbar, the window menu and the popup menu.
    return Imprimir([&] { v.Accion(QStringLiteral("AccImprimir"))->trigger(); }, abierta);
}

} // namespace

class PruebaListadosCatalogos : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { PrepararAplicacion(); }

    void accionesDeImprimir()
    {
        // The catalogue environment stays alive for the whole loop, while each window is built and
        // destroyed inside it.
        EntornoCatalogos e;
        const struct {
            std::function<tFormCatalogo *()> crear;
            const char *texto;
        } ventanas[] = {
            {[] { return new TFormContas; }, "Imprimir contabilidades"},
            {[] { return new TFormCuentas; }, "Imprimir cuentas"},
            {[] { return new TFormClases; }, "Imprimir clases"},
            {[] { return new TFormGrupos; }, "Imprimir grupos"},
        };
        for (const auto &c : ventanas) {
            // The unique_ptr deletes each window before the next one is built.
            std::unique_ptr<tFormCatalogo> v(c.crear());
            QAction *a = v->Accion(QStringLiteral("AccImprimir"));
            // QVERIFY2 names the failing window and stops here, before a->text() would be called
            // on a null action.
            QVERIFY2(a, c.texto);
            QCOMPARE(a->text(), QString::fromUtf8(c.texto));
            QCOMPARE(a->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
            // The same QAction object must sit on ToolBar2, the window menu and the popup menu, so
            // every route ends in a single trigger.
            QVERIFY(v->ToolBar2()->actions().contains(a));
            QVERIFY(v->MenuVentana()->actions().contains(a));
            QVERIFY(v->PopMenu()->actions().contains(a));
        }
    }

    void tablaVaciaYListadoDeCuentas()
    {
        EntornoCatalogos e;
        Respondedor r;
        TFormCuentas v;
        v.show();
        // Sin cuentas: el aviso y ninguna vista previa.
        r.Responder();
        // abierta starts true, so the check below proves that Imprimir really wrote false.
        bool abierta = true;
        Imprimir(v, &abierta);
        QVERIFY(!abierta);
        QCOMPARE(r.Ultimo().titulo, QStringLiteral("Imprimir Cuentas"));
        QCOMPARE(r.Ultimo().texto, QStringLiteral("No hay registros de datos disponibles."));
        // The empty-table notice is an error-type notice, titled after the window.
        QCOMPARE(r.Ultimo().tipo, int(AvisoError));

        AnadirCuenta(e.d(), QStringLiteral("Banco"), Dinero::DesdeUnidades(100));
        AnadirCuenta(e.d(), QStringLiteral("Tarjeta"), Dinero::DesdeUnidades(-40));
        // Refresh lets the window's table see the two rows added through AnadirCuenta.
        e.d().TblCuentas.Refresh();
        const QStringList textos = Imprimir(v, &abierta);
        QVERIFY(abierta);
        QVERIFY(textos.contains(QStringLiteral("Listado de Cuentas")));
        // The total is expected as the text right after the "Suma Saldos" caption: 100 + (-40) =
        // 60 gives "60,00 €"; suma > 0 also requires some text before the caption.
        const int suma = int(textos.indexOf(QStringLiteral("Suma Saldos")));
        QVERIFY(suma > 0);
        QCOMPARE(textos.value(suma + 1), QStringLiteral("60,00 €"));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Los periódicos (apuntes y traspasos) con la misma impresión que los catálogos.
    void periodicos()
    {
        EntornoCatalogos e;
        Respondedor r;
        // The periodic tables are opened by hand, because these listings are started through
        // ImprimirListadoCatalogo with no catalogue window.
        e.d().TblTiposPeriodicos.Abrir();
        e.d().TblPeriodicos.Abrir();
        e.d().TblTraspasosPer.Abrir();
        // Two answers, one for each empty-table notice that the two listings below should raise.
        r.Responder().Responder();
        bool abierta = true;
        Imprimir([&] { ImprimirListadoCatalogo(tListadoCatalogo::Periodicos, e.d().TblPeriodicos); }, &abierta);
        QVERIFY(!abierta);
        Imprimir([&] { ImprimirListadoCatalogo(tListadoCatalogo::TraspasosPer, e.d().TblTraspasosPer); }, &abierta);
        QVERIFY(!abierta);
        // Both notices share the same text, and only their titles tell the two listings apart.
        QCOMPARE(r.Textos(), (QStringList{QStringLiteral("No hay registros de datos disponibles."),
                                          QStringLiteral("No hay registros de datos disponibles.")}));
        QCOMPARE(r.Avisos().value(0).titulo, QStringLiteral("Listar apuntes periódicos"));
        QCOMPARE(r.Avisos().value(1).titulo, QStringLiteral("Listar traspasos periódicos"));

        // One active periodic row is inserted; the checks below expect it listed with "Periódico
        // Meses" and the amount "-30,00 €" for the stored Importe 300000.
        e.Ejecutar(QStringLiteral("INSERT INTO BdPeriodicos (pTipoPeriodico, FechaInicio, FechaFin, fActivo, Frecuencia, "
                                  "Descripcion, pConta, pCuenta, pTipoOperacion, pClase, pGrupo, Concepto, Importe) "
                                  "VALUES (30, '2024-01-01', '2024-12-01', 1, 1, 'Luz', 1, 1, 1, 1, 1, 'Recibo', 300000)"));
        e.d().TblPeriodicos.Refresh();
        const QStringList textos =
            Imprimir([&] { ImprimirListadoCatalogo(tListadoCatalogo::Periodicos, e.d().TblPeriodicos); }, &abierta);
        QVERIFY(abierta);
        QVERIFY(textos.contains(QStringLiteral("Listado de Apuntes Periódicos")));
        QVERIFY(textos.contains(QStringLiteral("Periódico Meses")));
        QVERIFY(textos.contains(QStringLiteral("-30,00 €")));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // El listado de grupos sigue el filtro por clase de la ventana.
    void gruposConElFiltroDeLaVentana()
    {
        EntornoCatalogos e;
        // A class with IndClase 9 and two groups whose pClase is 9, so that TFormGrupos(9) shows
        // exactly these two.
        e.Ejecutar(QStringLiteral("INSERT INTO BdClases (Clase, ClaseAbrev, IndClase) VALUES ('Taller', 'Taller', 9)"));
        e.Ejecutar(QStringLiteral("INSERT INTO BdGrupos (pClase, Grupo, GrupoAbrev, IndGrupo) VALUES "
                                  "(9, 'Hornos', 'Horno', 90), (9, 'Arcilla', 'Arcilla', 91)"));
        TFormGrupos v(9);
        v.show();
        const QStringList textos = Imprimir(v);
        // Exactly one heading may mention the groups of a class, and it must name Taller.
        QCOMPARE(textos.filter(QStringLiteral("Grupos de la clase")), QStringList{QStringLiteral("Grupos de la clase Taller")});
        QVERIFY(textos.contains(QStringLiteral("Hornos")));
        QVERIFY(textos.contains(QStringLiteral("Arcilla")));
        // "Traspasos" must not appear in this listing, which is filtered to class 9.
        QVERIFY(!textos.contains(QStringLiteral("Traspasos")));
        // Printing must leave the window's table filtered as before, still holding its two rows.
        QCOMPARE(e.d().TblGrupos.RecordCount(), 2); // la tabla sigue filtrada como estaba
    }
};

QTEST_MAIN(PruebaListadosCatalogos)
#include "test_ListadosCatalogos.moc"
