// Ventanas de presupuestos y previsión: importes tecleados en la rejilla (un mes, el
// año repartido, uno que no cabe), el modo que solo cambia cuando lo cambia el
// usuario, la vista de un mes con sus colores, ritmo y apuntes; la previsión con un
// supuesto y el colchón; el aviso de la ventana principal.
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "core/presupuestos/Presupuestos.h"
#include "core/prevision/Prevision.h"
#include "gui/apuntes/ApoyoDiario.h"
#include "gui/graficos/tGrafico.h"
#include "gui/presupuestos/TFormPresupuestos.h"
#include "gui/prevision/MenuPrevision.h"
#include "gui/prevision/TFormPrevision.h"

using namespace velquin;
using namespace velquin::pruebas;

namespace {

QTableWidget *Rejilla(QWidget *v, const char *nombre)
{
    return v->findChild<QTableWidget *>(QString::fromLatin1(nombre));
}

// Teclea en una celda de la rejilla por meses como el usuario: editor, texto, Intro.
void TeclearCelda(QTableWidget *g, int fila, int columna, const QString &texto)
{
    // El editor de la celda anterior ya se ha ido.
    QTRY_COMPARE(g->findChildren<QLineEdit *>(QStringLiteral("EditImporte")).size(), 0);
    g->setCurrentCell(fila, columna);
    g->editItem(g->item(fila, columna));
    auto *caja = g->findChild<QLineEdit *>(QStringLiteral("EditImporte"));
    QVERIFY(caja);
    caja->selectAll(); // lo que había se sustituye
    Teclear(caja, texto);
    QTest::keyClick(caja, Qt::Key_Return);
}

int FilaConTexto(QTableWidget *g, int columna, const QString &texto, int desde = 0)
{
    for (int f = desde; f < g->rowCount(); ++f)
        if (g->item(f, columna) && g->item(f, columna)->text() == texto)
            return f;
    return -1;
}

Dinero E(qint64 unidades)
{
    return Dinero::DesdeUnidades(unidades);
}

} // namespace

class PruebaTFormPresupuestos : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { PrepararAplicacion(); }

    void tecleaImportesYElModo()
    {
        EntornoDiario e;
        Respondedor r;
        TFormPresupuestos v;
        v.show();
        QCOMPARE(v.Anio(), 2024);
        auto *conta = v.findChild<QComboBox *>(QStringLiteral("LuConta"));
        conta->setCurrentIndex(conta->findData(1));
        QTableWidget *g = Rejilla(&v, "GridPresupuesto");
        const int fila = v.FilaGrupo(e.comida);
        QVERIFY(fila >= 0);

        TeclearCelda(g, fila, 2, QStringLiteral("1.250,00"));
        QTRY_COMPARE(ImportesPresupuesto(e.d(), 1, 2024).value(e.comida)[0], Dinero::DesdeCentimos(125000));
        // La rejilla se rehace: el total del año ya lo cuenta.
        QTRY_COMPARE(g->item(v.FilaGrupo(e.comida), 14)->text(), QStringLiteral("1.250,00"));
        QCOMPARE(g->item(v.FilaGrupo(e.comida), 2)->text(), QStringLiteral("1.250,00"));

        // El año se reparte en los doce meses.
        TeclearCelda(g, v.FilaGrupo(e.comida), 14, QStringLiteral("1200"));
        QTRY_COMPARE(ImportesPresupuesto(e.d(), 1, 2024).value(e.comida)[0], E(100));
        QTRY_COMPARE(g->item(v.FilaGrupo(e.comida), 2)->text(), QStringLiteral("100,00"));
        QCOMPARE(g->item(v.FilaGrupo(e.comida), 14)->text(), QStringLiteral("1.200,00"));

        // Un importe fuera del tope se rechaza con su aviso y no se graba.
        r.Responder();
        TeclearCelda(g, v.FilaGrupo(e.comida), 3, QStringLiteral("5000000000"));
        QTRY_COMPARE(r.Avisos().size(), 1);
        QVERIFY(r.Ultimo().texto.contains(QStringLiteral("no puede pasar de")));
        QCOMPARE(ImportesPresupuesto(e.d(), 1, 2024).value(e.comida)[1], E(100));

        // El modo queda grabado y se ve en la cabecera.
        auto *modo = v.findChild<QComboBox *>(QStringLiteral("LuModo"));
        QCOMPARE(modo->currentText(), QStringLiteral("Clásico"));
        modo->setCurrentIndex(1);
        v.LuModoChange();
        QCOMPARE(ModoPresupuesto(e.d(), 1), tModoPresupuesto::Sobres);
        QVERIFY(v.findChild<QLabel *>(QStringLiteral("LblModo"))->text().startsWith(QStringLiteral("Modo Sobres")));
        QVERIFY(!v.findChild<QLabel *>(QStringLiteral("LblPorAsignar"))->text().isEmpty());
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    void vistaDeUnMesConColoresRitmoYApuntes()
    {
        EntornoDiario e;
        Respondedor r;
        e.Mov(e.banco, e.comida, QDate(2024, 3, 1), 1, 30000, QStringLiteral("Compra"));
        e.Mov(e.banco, e.comida, QDate(2024, 3, 2), 0, 2000, QStringLiteral("Devolución"));
        e.Mov(e.banco, e.luz, QDate(2024, 3, 3), 1, 4500, QStringLiteral("Luz"));
        {
            tTransaccion t(e.d().DbVelquin);
            tServicioPresupuestos(e.d()).FijarImporte(1, e.comida, 2024, 3, E(250), false);
            t.Confirmar();
        }
        TFormPresupuestos v;
        v.show();
        auto *conta = v.findChild<QComboBox *>(QStringLiteral("LuConta"));
        conta->setCurrentIndex(conta->findData(1));
        v.findChild<QComboBox *>(QStringLiteral("LuVista"))->setCurrentIndex(3);
        QTableWidget *g = Rejilla(&v, "GridPresupuesto");
        const int fila = FilaConTexto(g, 1, QStringLiteral("Alimentación"));
        QVERIFY(fila >= 0);
        QStringList cabecera;
        for (int c = 0; c < g->columnCount(); ++c)
            cabecera << g->horizontalHeaderItem(c)->text();
        QCOMPARE(cabecera, QStringList({"Clase", "Grupo", "Presupuestado", "Real", "Disponible", "%",
                                        "Ritmo (fin de mes)"}));
        QCOMPARE(g->item(fila, 2)->text(), QStringLiteral("250,00"));
        QCOMPARE(g->item(fila, 3)->text(), QStringLiteral("280,00"));
        QCOMPARE(g->item(fila, 4)->text(), QStringLiteral("-30,00"));
        QCOMPARE(g->item(fila, 4)->foreground().color(), QColor(192, 0, 0));
        QCOMPARE(g->item(fila, 5)->text(), QStringLiteral("112 %"));
        QCOMPARE(NivelPorcentaje(112), 2);
        QVERIFY(g->item(fila, 5)->background().style() != Qt::NoBrush);
        QCOMPARE(g->item(fila, 6)->text(), QStringLiteral("1.736,00")); // 280 en 5 de 31 días
        // La luz, sin presupuesto, va en "Sin presupuestar".
        const int sin = FilaConTexto(g, 1, kSinPresupuestar, fila);
        QVERIFY(sin > fila);
        QCOMPARE(g->item(sin, 3)->text(), QStringLiteral("45,00"));

        QVERIFY(ConVentanaModal<TFormApuntesPresupuesto>([&] { v.GridCeldaDobleClick(fila, 3); },
                                                         [&](TFormApuntesPresupuesto *l) {
                                                             QCOMPARE(Rejilla(l, "GridApuntes")->rowCount(), 2);
                                                             QVERIFY(l->findChild<QLabel *>(QStringLiteral("LblTotal"))
                                                                         ->text()
                                                                         .endsWith(QStringLiteral("-280,00")));
                                                         }));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    void previsionConSupuestoColchonYAviso()
    {
        EntornoDiario e;
        Respondedor r;
        // Un gasto ya anotado con fecha futura deja el banco en negativo.
        e.Mov(e.banco, e.comida, QDate(2024, 4, 10), 1, 150000, QStringLiteral("Reforma"));
        {
            TFormPrevision v;
            v.show();
            auto *cuenta = v.findChild<QComboBox *>(QStringLiteral("LuCuenta"));
            cuenta->setCurrentIndex(cuenta->findData(e.banco));
            v.findChild<QComboBox *>(QStringLiteral("LuVariable"))->setCurrentIndex(0);
            QTableWidget *g = Rejilla(&v, "GridMovimientos");
            QCOMPARE(g->rowCount(), 1);
            QCOMPARE(g->item(0, 5)->text(), QStringLiteral("-500,00"));
            QVERIFY(v.findChild<QLabel *>(QStringLiteral("LblMinimo"))
                        ->text()
                        .contains(QStringLiteral("Banco quedará en -500,00 el 10/04/2024")));
            // Un supuesto solo vive en la ventana.
            v.AnadirSupuesto({e.banco, QDate(2024, 3, 20), QStringLiteral("Lavadora"), E(-200), 0});
            QCOMPARE(g->rowCount(), 2);
            QCOMPARE(g->item(0, 3)->text(), NombreOrigenPrevision(tOrigenPrevision::Supuesto));
            QCOMPARE(g->item(1, 5)->text(), QStringLiteral("-700,00"));
            // El colchón se graba para la cuenta.
            auto *colchon = v.findChild<QLineEdit *>(QStringLiteral("EditColchon"));
            colchon->setText(QStringLiteral("1.250,00"));
            v.findChild<QPushButton *>(QStringLiteral("BtnColchon"))->click();
            QCOMPARE(ColchonCuenta(e.d(), e.banco), Dinero::DesdeCentimos(125000));
            // El gráfico sombrea bajo el colchón y bajo cero y señala el punto más bajo.
            auto *grafico = v.findChild<tGrafico *>(QStringLiteral("GraficoPrevision"));
            QVERIFY(grafico);
            QCOMPARE(grafico->Series().size(), 1);
            QCOMPARE(grafico->Franjas().size(), 2);
            QCOMPARE(grafico->Franjas()[0].umbral, Dinero::DesdeCentimos(125000));
            QCOMPARE(grafico->Franjas()[1].umbral, Dinero());
            QCOMPARE(grafico->PuntoSenalado().punto, int(v.Prevision().desde.daysTo(QDate(2024, 4, 10))));
            QCOMPARE(grafico->Series()[0].valores[grafico->PuntoSenalado().punto], E(-700));
            grafico->grab();
            QCOMPARE(grafico->RotuloPintado().texto, QStringLiteral("10/04/2024: -700,00"));
            QVERIFY(grafico->rect().contains(grafico->RotuloPintado().caja.toRect()));
        }
        QCOMPARE(e.Contar(QStringLiteral("BdApuntes")), 1); // la previsión no anota nada

        // Aviso al arrancar y en la barra de estado de la ventana principal.
        QMainWindow principal;
        auto *barra = new QFrame(&principal);
        barra->setObjectName(QStringLiteral("PnlBarraEstado"));
        auto *h = new QHBoxLayout(barra);
        h->addWidget(new QLabel(QStringLiteral("Pista"), barra));
        principal.setCentralWidget(barra);
        r.Responder();
        const QStringList avisos = AvisarPrevision(&principal, true);
        // Ya por debajo de su colchón hoy: avisa al bajar de cero.
        QCOMPARE(avisos, QStringList{QStringLiteral("Banco quedará en −500,00 € el 10/04/2024")});
        auto *panel = principal.findChild<QLabel *>(QStringLiteral("PnlPrevision"));
        QVERIFY(panel);
        QCOMPARE(panel->text(), avisos.first());
        QVERIFY(r.Ultimo().texto.contains(avisos.first()));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }
};

QTEST_MAIN(PruebaTFormPresupuestos)
#include "test_TFormPresupuestos.moc"
