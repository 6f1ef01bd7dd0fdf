// Importación desde el diario: la acción en el menú y la barra, la ventana con un
// Norma 43 de dos cuentas, el grupo asignado a las filas elegidas, el diario
// colocado en la cuenta tras importar, el aviso del saldo del banco y la vuelta atrás.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>

#include "core/bd/Tabla.h"
#include "gui/importar/TFormImportar.h"
#include "gui/importar/TFormReglasImportacion.h"
#include "gui/journal/ApoyoDiario.h"
#include "gui/journal/TFormApuntes.h"

using namespace velquin;
using namespace velquin::pruebas;

namespace {

const QString kN43 = QStringLiteral(VELQUIN_MUESTRAS_IMPORTAR "/dos_cuentas.n43");

QComboBox *Combo(QWidget *v, const char *nombre)
{
    return v->findChild<QComboBox *>(QString::fromLatin1(nombre));
}

void ElegirPorTexto(QComboBox *c, const QString &texto)
{
    const int i = c->findText(texto);
    QVERIFY2(i >= 0, qPrintable(texto));
    c->setCurrentIndex(i);
}

} // namespace

class PruebaTFormImportar : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { PrepararAplicacion(); }

    void importaNorma43DesdeElDiarioYLoDeshace()
    {
        EntornoDiario e;
        Respondedor r;
        Opciones().FijarContaFiltroApuntes(1);
        TFormApuntes v;
        v.show();
        QAction *acc = v.Accion(QStringLiteral("AccImportar"));
        QVERIFY(acc);
        QCOMPARE(acc->text(), QStringLiteral("Importar movimientos del banco"));
        QVERIFY(v.MenApuntes()->actions().contains(acc));
        Elegir(v.LuCuenta(), e.caja);
        const qint64 antes = e.Valor(QStringLiteral("SELECT count(*) FROM BdApuntes")).toLongLong();

        r.Responder(); // aviso final de la importación
        QVERIFY(ConVentanaModal<TFormImportar>([&] { acc->trigger(); }, [&](TFormImportar *f) {
            QCOMPARE(Combo(f, "CbCuenta")->currentData().toLongLong(), e.caja); // la del filtro del diario
            ElegirPorTexto(Combo(f, "CbCuenta"), QStringLiteral("Banco"));
            QVERIFY(f->AbrirFichero(kN43));
            QCOMPARE(Combo(f, "CbCuentaFichero")->count(), 2);
            QVERIFY(f->findChild<QLabel *>(QStringLiteral("LblFormato"))->text().contains(QStringLiteral("Norma 43")));
            QCOMPARE(f->Modelo()->rowCount(), 4);
            // Sin historia ni reglas: nada se puede importar hasta elegir el grupo.
            auto *importar = f->findChild<QPushButton *>(QStringLiteral("BtnImportar"));
            QVERIFY(!importar->isEnabled());
            QCOMPARE(f->Modelo()->index(0, tModeloImportacion::ColEstado).data().toString(),
                     QStringLiteral("Nuevo, sin grupo"));
            QCOMPARE(f->Modelo()->index(2, tModeloImportacion::ColTipo).data().toString(), QStringLiteral("Ingreso"));
            // La segunda cuenta del fichero: un movimiento.
            Combo(f, "CbCuentaFichero")->setCurrentIndex(1);
            QCOMPARE(f->Modelo()->rowCount(), 1);
            Combo(f, "CbCuentaFichero")->setCurrentIndex(0);
            // Grupo para las tres primeras filas elegidas.
            auto *rejilla = f->findChild<QTableView *>(QStringLiteral("Rejilla"));
            rejilla->selectRow(0);
            rejilla->selectionModel()->select(f->Modelo()->index(1, 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
            rejilla->selectionModel()->select(f->Modelo()->index(3, 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
            ElegirPorTexto(Combo(f, "CbClase"), QStringLiteral("Ingresos y Gastos"));
            ElegirPorTexto(Combo(f, "CbGrupo"), QStringLiteral("Alimentación"));
            f->findChild<QPushButton *>(QStringLiteral("BtnAsignar"))->click();
            QCOMPARE(f->Modelo()->index(0, tModeloImportacion::ColGrupo).data().toString(), QStringLiteral("Alimentación"));
            QCOMPARE(f->Modelo()->index(0, tModeloImportacion::ColImportar).data(Qt::CheckStateRole).toInt(),
                     int(Qt::Checked));
            QCOMPARE(f->Modelo()->index(2, tModeloImportacion::ColImportar).data(Qt::CheckStateRole).toInt(),
                     int(Qt::Unchecked));
            QVERIFY(importar->isEnabled());
            importar->click();
        }));
        QCOMPARE(e.Valor(QStringLiteral("SELECT count(*) FROM BdApuntes")).toLongLong(), antes + 3);
        // El saldo del banco no cuadra: la cuenta empezaba con otro saldo y falta la nómina.
        QVERIFY2(r.Ultimo().texto.contains(QStringLiteral("Se han importado 3 movimientos")), qPrintable(r.Ultimo().texto));
        QVERIFY2(r.Ultimo().texto.contains(QStringLiteral("diferencia")), qPrintable(r.Ultimo().texto));
        // El diario queda en la cuenta, sobre el último apunte importado.
        QCOMPARE(v.LuCuenta()->Clave(), e.banco);
        QCOMPARE(v.Tabla().Entero(QStringLiteral("pCuenta")), e.banco);
        QVERIFY(v.Tabla().Texto(QStringLiteral("Concepto")).contains(QStringLiteral("Intereses")));

        // Deshacer: pregunta, borra los tres y lo dice.
        r.Responder(true).Responder();
        QVERIFY(ConVentanaModal<TFormImportar>([&] { acc->trigger(); }, [&](TFormImportar *f) {
            auto *deshacer = f->findChild<QPushButton *>(QStringLiteral("BtnDeshacer"));
            QVERIFY(deshacer->isEnabled());
            deshacer->click();
            QVERIFY(!deshacer->isEnabled());
            f->reject();
        }));
        QVERIFY2(r.Ultimo().texto.contains(QStringLiteral("Se han borrado 3 apuntes")), qPrintable(r.Ultimo().texto));
        QCOMPARE(e.Valor(QStringLiteral("SELECT count(*) FROM BdApuntes")).toLongLong(), antes);
        QVERIFY(r.Completo());
    }

    void reglasSeAnadenYProponenElGrupo()
    {
        EntornoDiario e;
        Respondedor r;
        TFormReglasImportacion reglas;
        QVERIFY(ConVentanaModal<TFormEdReglaImportacion>(
            [&] { reglas.findChild<QPushButton *>(QStringLiteral("AccAnadir"))->click(); },
            [&](TFormEdReglaImportacion *ed) {
                // Sin texto no se acepta.
                r.Responder();
                ed->findChild<QPushButton *>(QStringLiteral("BtnAceptar"))->click();
                QVERIFY(ed->isVisible());
                ed->findChild<QLineEdit *>(QStringLiteral("EditTexto"))->setText(QStringLiteral("Iberdrola"));
                ElegirPorTexto(Combo(ed, "CbClase"), QStringLiteral("Ingresos y Gastos"));
                ElegirPorTexto(Combo(ed, "CbGrupo"), QStringLiteral("Luz, agua y gas"));
                ed->findChild<QPushButton *>(QStringLiteral("BtnAceptar"))->click();
            }));
        QCOMPARE(reglas.Rejilla()->rowCount(), 1);
        QCOMPARE(reglas.Rejilla()->item(0, 4)->text(), QStringLiteral("Luz, agua y gas"));

        TFormImportar f(1, e.banco);
        // Para asignar se propone la clase de ingresos y gastos, no la de los traspasos.
        QCOMPARE(Combo(&f, "CbClase")->currentText(), QStringLiteral("Ingresos y Gastos"));
        QVERIFY(f.AbrirFichero(kN43));
        QCOMPARE(f.Modelo()->Filas()[0].grupo, e.luz); // "RECIBO LUZ IBERDROLA ..."
        QCOMPARE(f.Modelo()->Filas()[0].origen, tOrigenPropuesta::Regla);
        QVERIFY(f.Modelo()->Filas()[0].importar);
        QVERIFY(r.Completo());
    }
};

QTEST_MAIN(PruebaTFormImportar)
#include "test_TFormImportar.moc"
