// Impresión de los apuntes del diario: ventana de selección (estado inicial,
// casillas que dependen del filtro y de las opciones, lo que se guarda al
// aceptar) y el listado que sale en la vista previa según lo elegido.
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

#include "core/informes/DocumentoInforme.h"
#include "gui/catalogos/ApoyoCatalogos.h"
#include "gui/informes/TFormQRepPreview.h"
#include "gui/informes/TFormRptApuntes.h"
#include "gui/informes/TFormSelInforme.h"

using namespace velquin;
using namespace velquin::pruebas;

namespace {

QStringList Textos(const tDocumentoInforme &doc)
{
    QStringList r;
    for (int i = 0; i < doc.NumPaginas(); ++i)
        for (const tElementoPagina &e : doc.Pagina(i).Elementos())
            if (e.tipo == tElementoPagina::Texto)
                r << e.texto;
    return r;
}

// Lanza la impresión, elige en la ventana de selección con `elegir` y devuelve
// los textos del listado de la vista previa (vacío si no llegó a abrirse).
QStringList Imprimir(TFormDatos &d, const tDatosDiario &diario, const std::function<void(TFormSelInforme *)> &elegir,
                     bool *seleccionAbierta = nullptr)
{
    QStringList textos;
    bool seleccion = false, vista = false;
    QTimer reloj;
    reloj.setInterval(5);
    QObject::connect(&reloj, &QTimer::timeout, [&] {
        QWidget *m = QApplication::activeModalWidget();
        if (auto *s = qobject_cast<TFormSelInforme *>(m); s && !seleccion && s->isVisible()) {
            seleccion = true;
            elegir(s);
            if (s->isVisible())
                s->reject();
        } else if (auto *p = qobject_cast<TFormQRepPreview *>(m); p && !vista && p->isVisible()) {
            vista = true;
            QTRY_VERIFY_WITH_TIMEOUT(!p->Generando(), 30000);
            textos = Textos(*p->Documento());
            p->close();
        }
    });
    reloj.start();
    ImprimirInformesApuntes(d, diario);
    reloj.stop();
    if (seleccionAbierta)
        *seleccionAbierta = seleccion;
    return textos;
}

} // namespace

class PruebaListadosApuntes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { PrepararAplicacion(); }

    void ventanaDeSeleccion()
    {
        TFormSelInforme v;
        v.show();
        QVERIFY(QTest::qWaitForWindowActive(&v));
        QCOMPARE(v.windowTitle(), QStringLiteral("Seleccionar informe"));
        QVERIFY(v.RbResumido()->isChecked());
        QVERIFY(v.RbOrden(0)->isChecked());
        QCOMPARE(v.RbOrden(0)->text(), QStringLiteral("&Meses"));
        QCOMPARE(v.RbOrden(1)->text(), QStringLiteral("Co&ntabilidades"));
        QVERIFY(!v.CheckPresentarNotas()->isEnabled());
        QCOMPARE(QApplication::focusWidget(), v.BtnCancelar());

        // Preparación según el diario y las opciones: (hay cuenta, moneda alternativa, notas).
        const struct {
            bool cuenta, moneda, notas;
        } casos[] = {{false, false, false}, {true, true, true}, {true, false, true}};
        for (const auto &c : casos) {
            v.Preparar(c.cuenta, c.moneda, c.notas);
            QCOMPARE(v.CheckPresentarSaldos()->isEnabled(), c.cuenta);
            QCOMPARE(v.CheckPresentarMonedaAlt()->isEnabled(), c.moneda);
            QCOMPARE(v.CheckPresentarMonedaAlt()->isChecked(), c.moneda);
            QCOMPARE(v.CheckPresentarNotas()->isChecked(), c.notas);
        }
        // Detallado activa las notas y resumido las desactiva: unas notas marcadas antes de
        // volver a resumido no cuentan; los saldos desactivados tampoco.
        v.Preparar(false, true, true);
        v.RbDetallado()->click();
        QVERIFY(v.CheckPresentarNotas()->isEnabled());
        v.CheckPresentarSaldos()->setChecked(true);
        v.RbOrden(4)->click();
        v.RbResumido()->click();
        QVERIFY(!v.CheckPresentarNotas()->isEnabled());
        v.BtnAceptar()->click();
        QCOMPARE(v.result(), int(QDialog::Accepted));
        QVERIFY(!v.Opciones().detallado);
        QCOMPARE(v.Opciones().orden, int(OrdenGrupos));
        QVERIFY(v.Opciones().monedaAlternativa);
        QVERIFY(!v.Opciones().notas);
        QVERIFY(!v.Opciones().saldos);
    }

    void elListadoSegunLoElegido()
    {
        EntornoCatalogos e;
        Respondedor r;
        const qint64 cuenta = AnadirCuenta(e.d(), QStringLiteral("Banco"), Dinero::DesdeUnidades(100));
        e.Apunte(1, cuenta, 1, 1, QDate(2024, 2, 10), 1, 2500, QStringLiteral("Recibo"));
        e.Apunte(1, cuenta, 1, 1, QDate(2025, 1, 5), 0, 1000, QStringLiteral("Devolución"));

        // Sin apuntes en el diario: el aviso, sin ventana de selección.
        tDatosDiario diario;
        r.Responder();
        bool seleccion = true;
        Imprimir(e.d(), diario, [](TFormSelInforme *) {}, &seleccion);
        QVERIFY(!seleccion);
        QCOMPARE(r.Ultimo().titulo, QStringLiteral("Listar apuntes"));
        QCOMPARE(r.Ultimo().texto, QStringLiteral("No hay registros de datos disponibles."));

        // Cancelar no imprime nada.
        diario.registros = 2;
        QVERIFY(Imprimir(e.d(), diario, [](TFormSelInforme *s) { s->BtnCancelar()->click(); }, &seleccion).isEmpty());
        QVERIFY(seleccion);

        // Extracto detallado de la cuenta filtrada, con los textos de los filtros del diario.
        diario.filtro = QStringLiteral("(pcuenta = %1)").arg(cuenta);
        diario.hayCuenta = true;
        diario.idCuenta = cuenta;
        diario.cuenta = QStringLiteral("Banco");
        diario.fechaInicio = QStringLiteral("01/01/2024");
        diario.ocultarTraspasos = true;
        QStringList t = Imprimir(e.d(), diario, [](TFormSelInforme *s) {
            s->RbDetallado()->click();
            s->CheckPresentarSaldos()->setChecked(true);
            s->BtnAceptar()->click();
        });
        QVERIFY(t.contains(QStringLiteral("Listado de Extractos Detallado")));
        QVERIFY(t.contains(QStringLiteral("Extractos (Detalle) - Ordenado por meses")));
        QVERIFY(t.contains(QStringLiteral("Desde 01/01/2024")));
        QVERIFY(t.contains(QStringLiteral("Todos (Traspasos no incluidos)")));
        QVERIFY(t.contains(QStringLiteral("Febrero de 2024")));
        QVERIFY(t.contains(QStringLiteral("Enero de 2025")));
        QVERIFY(t.contains(QStringLiteral("-25,00 €")));
        QVERIFY(t.contains(QStringLiteral("75,00 €"))); // saldo tras el recibo
        // El extracto empieza con el saldo anterior (el inicial, 100) y acaba con el final: 100 - 25 + 10.
        const qsizetype anterior = t.indexOf(QStringLiteral("Saldo anterior"));
        QVERIFY(anterior > 0 && t.value(anterior - 1) == QStringLiteral("01/01/2024") &&
                t.value(anterior + 1) == QStringLiteral("100,00 €"));
        const qsizetype final = t.lastIndexOf(QStringLiteral("Saldo final"));
        QVERIFY(final > anterior && t.value(final + 1) == QStringLiteral("85,00 €"));
        QVERIFY(t.indexOf(QStringLiteral("Febrero de 2024")) > anterior);

        // Sin filtro por cuenta la casilla de saldos no cuenta: sale un listado.
        diario.hayCuenta = false;
        t = Imprimir(e.d(), diario, [](TFormSelInforme *s) {
            QVERIFY(!s->CheckPresentarSaldos()->isEnabled());
            s->CheckPresentarSaldos()->setChecked(true);
            s->BtnAceptar()->click();
        });
        QVERIFY(t.contains(QStringLiteral("Listado de Apuntes Resumido")));

        // Un filtro que la tabla no admite: el error y ninguna vista previa.
        diario.filtro = QStringLiteral("(pcuenta = 'x')");
        r.Responder();
        t = Imprimir(e.d(), diario, [](TFormSelInforme *s) { s->BtnAceptar()->click(); });
        QVERIFY(t.isEmpty());
        QVERIFY2(r.Ultimo().texto.startsWith(QStringLiteral("Error al abrir el query Listados.")),
                 qPrintable(r.Ultimo().texto));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    void ventanaDeCadaListado()
    {
        EntornoCatalogos e;
        const struct {
            bool detallado, saldos;
            const char *clase, *caption, *informe;
        } casos[] = {
            {true, false, "velquin::TFormRptApuntes", "Listado apuntes detallado", "QRApuntes"},
            {false, false, "velquin::TFormRptApuntesRes", "Listado de apuntes resumido", "QRApuntesRes"},
            {true, true, "velquin::TFormRptExtractos", "Listado de extractos detallado", "QRExtractos"},
            {false, true, "velquin::TFormRptExtractosRes", "Listado de extractos resumido", "QRExtractosRes"},
        };
        for (const auto &c : casos) {
            tOpcionesListadoApuntes op;
            op.detallado = c.detallado;
            op.saldos = c.saldos;
            op.orden = OrdenCuentas;
            const auto v = CrearListadoApuntes(e.d(), QString(), op, tEtiquetasFiltro());
            QCOMPARE(QString::fromLatin1(v->metaObject()->className()), QString::fromLatin1(c.clase));
            QCOMPARE(v->Caption(), QString::fromUtf8(c.caption));
            QCOMPARE(v->property("informe").toString(), QString::fromLatin1(c.informe));
            QVERIFY(v->LblTitulo().endsWith(QStringLiteral(" - Ordenado por cuentas")));
        }
    }
};

QTEST_MAIN(PruebaListadosApuntes)
#include "test_ListadosApuntes.moc"
