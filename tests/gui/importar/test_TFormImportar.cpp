// Importación desde el diario: la acción en el menú y la barra, la ventana con un
// Norma 43 de dos cuentas, el grupo asignado a las filas elegidas, el diario
// colocado en la cuenta tras importar, el aviso del saldo del banco y la vuelta atrás;
// un OFX grande con su avance y Cancelar, el CSV de un segundo banco y los movimientos
// que no se pueden anotar.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include "core/bd/ModeloTabla.h"
#include "core/bd/Tabla.h"
#include "gui/importar/TFormImportar.h"
#include "gui/importar/TFormReglasImportacion.h"
#include "gui/apuntes/ApoyoDiario.h"
#include "gui/apuntes/TFormApuntes.h"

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

QString Guardar(const QTemporaryDir &dir, const QString &nombre, const QByteArray &contenido)
{
    QFile f(dir.filePath(nombre));
    if (!f.open(QIODevice::WriteOnly) || f.write(contenido) != contenido.size())
        return QString();
    return f.fileName();
}

// Todas las filas con el grupo elegido, como lo hace el usuario.
void AsignarATodas(TFormImportar *f, const QString &grupo)
{
    auto *rejilla = f->findChild<QTableView *>(QStringLiteral("Rejilla"));
    rejilla->selectAll();
    ElegirPorTexto(Combo(f, "CbClase"), QStringLiteral("Ingresos y Gastos"));
    ElegirPorTexto(Combo(f, "CbGrupo"), grupo);
    f->findChild<QPushButton *>(QStringLiteral("BtnAsignar"))->click();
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
            // Otra cuenta vuelve a proponer, pero lo elegido a mano se queda.
            ElegirPorTexto(Combo(f, "CbCuenta"), QStringLiteral("Caja"));
            ElegirPorTexto(Combo(f, "CbCuenta"), QStringLiteral("Banco"));
            QCOMPARE(f->Modelo()->index(3, tModeloImportacion::ColGrupo).data().toString(), QStringLiteral("Alimentación"));
            QCOMPARE(f->Modelo()->index(3, tModeloImportacion::ColImportar).data(Qt::CheckStateRole).toInt(),
                     int(Qt::Checked));
            // Espacio desmarca y vuelve a marcar las filas elegidas (la fila sin grupo no cambia).
            auto marcada = [&](int fila) {
                return f->Modelo()->index(fila, tModeloImportacion::ColImportar).data(Qt::CheckStateRole).toInt() ==
                       Qt::Checked;
            };
            rejilla->setCurrentIndex(f->Modelo()->index(0, tModeloImportacion::ColConcepto));
            rejilla->selectionModel()->select(f->Modelo()->index(2, 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
            QTest::keyClick(rejilla, Qt::Key_Space);
            QVERIFY(!marcada(0) && !marcada(2) && marcada(1));
            QTest::keyClick(rejilla, Qt::Key_Space);
            QVERIFY(marcada(0) && !marcada(2) && marcada(1));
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

    // La ruta del fichero se puede escribir: Intro la abre (y no pulsa otro botón); una
    // ruta que no existe se avisa y la ventana sigue como estaba.
    void rutaEscritaSeAbreConIntro()
    {
        EntornoDiario e;
        Respondedor r;
        TFormImportar f(1, e.banco);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        auto *caja = f.findChild<QLineEdit *>(QStringLiteral("EditFichero"));
        QVERIFY(!caja->isReadOnly());
        caja->setFocus();
        r.Responder();
        QTest::keyClicks(caja, QStringLiteral("/no/existe.qif"));
        QTest::keyClick(caja, Qt::Key_Return);
        QVERIFY2(r.Ultimo().texto.contains(QStringLiteral("No se puede leer el fichero")), qPrintable(r.Ultimo().texto));
        QCOMPARE(f.Modelo()->rowCount(), 0);
        QVERIFY(f.isVisible());
        caja->clear();
        QTest::keyClicks(caja, kN43);
        QTest::keyClick(caja, Qt::Key_Return);
        QCOMPARE(f.Modelo()->rowCount(), 4);
        QVERIFY(f.findChild<QLabel *>(QStringLiteral("LblFormato"))->text().contains(QStringLiteral("Norma 43")));
        QVERIFY(r.Completo());
    }

    // El catálogo de reglas: alta con el editor de los catálogos (sin texto no se
    // acepta), los nombres de cuenta, clase y grupo en la rejilla, el orden cambiado
    // con subir y bajar (que es el orden en que se aplican) y la propuesta en la importación.
    void reglasSeAnadenOrdenanYProponenElGrupo()
    {
        EntornoDiario e;
        Respondedor r;
        TFormReglasImportacion reglas;
        reglas.show();
        QAction *subir = reglas.Accion(QStringLiteral("AccSubirRegla"));
        QAction *bajar = reglas.Accion(QStringLiteral("AccBajarRegla"));
        QVERIFY(subir && bajar);
        QVERIFY(!subir->isEnabled() && !bajar->isEnabled());
        auto anadir = [&](const QString &texto, const QString &cuenta, const QString &grupo) {
            QVERIFY(ConVentanaModal<TFormEdReglaImportacion>(
                [&] { reglas.Accion(QStringLiteral("AccAnadir"))->trigger(); },
                [&](TFormEdReglaImportacion *ed) {
                    auto *aceptar = ed->BtnAceptar();
                    QVERIFY(!aceptar->isEnabled()); // sin texto ni grupo
                    QCOMPARE(ed->LuCuenta()->currentText(), QStringLiteral("(todas)"));
                    Teclear(ed->findChild<QLineEdit *>(QStringLiteral("EditTexto")), texto);
                    ElegirPorTexto(ed->LuCuenta(), cuenta);
                    ElegirPorTexto(ed->LuClase(), QStringLiteral("Ingresos y Gastos"));
                    QVERIFY(!aceptar->isEnabled()); // falta el grupo
                    ElegirPorTexto(ed->LuGrupo(), grupo);
                    QVERIFY(aceptar->isEnabled());
                    aceptar->click();
                }));
        };
        anadir(QStringLiteral("Recibo"), QStringLiteral("(todas)"), QStringLiteral("Alimentación"));
        anadir(QStringLiteral("Iberdrola"), QStringLiteral("Banco"), QStringLiteral("Luz, agua y gas"));
        tTabla &t = reglas.Tabla();
        QCOMPARE(t.RecordCount(), 2);
        auto fila = [&](int n) {
            QStringList c;
            for (int col = 0; col < 5; ++col)
                c << reglas.Modelo()->index(n, col).data().toString();
            return c.join(QLatin1Char('|'));
        };
        QCOMPARE(fila(0), QStringLiteral("1|Recibo|(todas)|Ingresos y Gastos|Alimentación"));
        QCOMPARE(fila(1), QStringLiteral("2|Iberdrola|Banco|Ingresos y Gastos|Luz, agua y gas"));
        // La nueva queda elegida, la última: solo se puede subir.
        QCOMPARE(t.Texto(QStringLiteral("Texto")), QStringLiteral("Iberdrola"));
        QVERIFY(subir->isEnabled() && !bajar->isEnabled());

        // Con "Recibo" delante, un recibo de Iberdrola se iría a alimentación: se sube la regla.
        TFormImportar antes(1, e.banco);
        QVERIFY(antes.AbrirFichero(kN43));
        QCOMPARE(antes.Modelo()->Filas()[0].grupo, e.comida); // "RECIBO LUZ IBERDROLA ..."
        subir->trigger();
        QCOMPARE(fila(0), QStringLiteral("1|Iberdrola|Banco|Ingresos y Gastos|Luz, agua y gas"));
        QCOMPARE(t.Texto(QStringLiteral("Texto")), QStringLiteral("Iberdrola"));
        QVERIFY(!subir->isEnabled() && bajar->isEnabled());
        QCOMPARE(LeerReglas(FormDatos()->DbConfiguracion).first().texto, QStringLiteral("Iberdrola"));

        TFormImportar f(1, e.banco);
        // Para asignar se propone la clase de ingresos y gastos, no la de los traspasos.
        QCOMPARE(Combo(&f, "CbClase")->currentText(), QStringLiteral("Ingresos y Gastos"));
        QVERIFY(f.AbrirFichero(kN43));
        QCOMPARE(f.Modelo()->Filas()[0].grupo, e.luz);
        QCOMPARE(f.Modelo()->Filas()[0].origen, tOrigenPropuesta::Regla);
        QVERIFY(f.Modelo()->Filas()[0].importar);

        // Al editar, la regla trae su cuenta, su clase y su grupo; un texto de solo espacios no se acepta.
        QVERIFY(ConVentanaModal<TFormEdReglaImportacion>(
            [&] { reglas.Accion(QStringLiteral("AccEditar"))->trigger(); },
            [&](TFormEdReglaImportacion *ed) {
                QCOMPARE(ed->LuCuenta()->currentText(), QStringLiteral("Banco"));
                QCOMPARE(ed->LuClase()->currentText(), QStringLiteral("Ingresos y Gastos"));
                QCOMPARE(ed->LuGrupo()->currentText(), QStringLiteral("Luz, agua y gas"));
                QVERIFY(ed->BtnAceptar()->isEnabled());
                Reescribir(ed->findChild<QLineEdit *>(QStringLiteral("EditTexto")), QStringLiteral("   "));
                QVERIFY(!ed->BtnAceptar()->isEnabled());
                ed->reject();
            }));
        // La baja pregunta y quita la regla.
        r.Responder(true);
        QVERIFY(ConVentanaModal<TFormEdReglaImportacion>(
            [&] { reglas.Accion(QStringLiteral("AccEliminar"))->trigger(); },
            [&](TFormEdReglaImportacion *ed) { ed->BtnAceptar()->click(); }));
        QCOMPARE(t.RecordCount(), 1);
        QCOMPARE(LeerReglas(FormDatos()->DbConfiguracion).first().texto, QStringLiteral("Recibo"));
        QVERIFY(r.Completo());
    }

    // Un OFX grande: la lectura muestra su avance y Cancelar la para; la ventana sigue con
    // el fichero que tenía. Sin cancelar se lee entero.
    void ofxGrandeConAvanceYCancelar()
    {
        EntornoDiario e;
        Respondedor r;
        QTemporaryDir dir;
        QByteArray ofx = "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\n\n<OFX>\n<BANKMSGSRSV1>\n<STMTTRNRS>\n<STMTRS>\n"
                         "<CURDEF>EUR\n<BANKACCTFROM>\n<BANKID>2100\n<ACCTID>ES76\n<ACCTTYPE>CHECKING\n"
                         "</BANKACCTFROM>\n<BANKTRANLIST>\n";
        for (int i = 0; i < 10000; ++i)
            ofx += "<STMTTRN>\n<TRNTYPE>DEBIT\n<DTPOSTED>20240201\n<TRNAMT>-1.00\n<FITID>G" + QByteArray::number(i) +
                   "\n<NAME>COMPRA " + QByteArray::number(i) + "\n</STMTTRN>\n";
        ofx += "</BANKTRANLIST>\n</STMTRS>\n</STMTTRNRS>\n</BANKMSGSRSV1>\n</OFX>\n";
        QVERIFY(ofx.size() > 512 * 1024); // el avance se ve desde el principio
        const QString grande = Guardar(dir, QStringLiteral("grande.ofx"), ofx);
        QVERIFY(!grande.isEmpty());

        TFormImportar f(1, e.banco);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QVERIFY(f.AbrirFichero(kN43));
        QCOMPARE(f.Modelo()->rowCount(), 4);
        // El usuario pulsa Cancelar en cuanto ve el avance.
        QProgressDialog *visto = nullptr;
        QTimer reloj;
        reloj.setInterval(0);
        connect(&reloj, &QTimer::timeout, [&] {
            auto *p = f.findChild<QProgressDialog *>(QStringLiteral("DlgLeyendo"));
            if (!p || !p->isVisible() || visto)
                return;
            visto = p;
            QVERIFY(p->labelText().contains(QStringLiteral("grande.ofx")));
            auto *cancelar = p->findChild<QPushButton *>();
            QVERIFY(cancelar);
            QCOMPARE(cancelar->text(), QStringLiteral("Cancelar"));
            QTest::mouseClick(cancelar, Qt::LeftButton);
        });
        // El usuario escribe la ruta y la abre (lo que hace Intro en la caja).
        auto *caja = f.findChild<QLineEdit *>(QStringLiteral("EditFichero"));
        caja->selectAll();
        QTest::keyClicks(caja, grande);
        reloj.start();
        QVERIFY(!f.AbrirFichero(caja->text()));
        reloj.stop();
        QVERIFY(visto);
        QCOMPARE(f.Modelo()->rowCount(), 4);
        QVERIFY(f.findChild<QLabel *>(QStringLiteral("LblFormato"))->text().contains(QStringLiteral("Norma 43")));
        QCOMPARE(caja->text(), QDir::toNativeSeparators(kN43)); // la caja dice el fichero que se ve
        QVERIFY(r.Completo()); // cancelar no es un error: nada que avisar

        QVERIFY(f.AbrirFichero(grande));
        QCOMPARE(f.Modelo()->rowCount(), 10000);
        QVERIFY(f.findChild<QLabel *>(QStringLiteral("LblFormato"))->text().contains(QStringLiteral("OFX")));
        QVERIFY(!f.findChild<QProgressDialog *>(QStringLiteral("DlgLeyendo")));
    }

    // El CSV de un segundo banco en la misma cuenta (otra cabecera, otro separador y la marca
    // de UTF-8) se adivina de nuevo: antes se leía con la disposición recordada del primero y
    // se rechazaban todas sus líneas. El primer banco sigue con lo que el usuario corrigió.
    void segundoBancoConOtraCabeceraYMarcaUtf8()
    {
        EntornoDiario e;
        Respondedor r;
        const QString bancoA = QStringLiteral(VELQUIN_MUESTRAS_IMPORTAR "/debe_haber_1252.csv");
        r.Responder(); // aviso final de la importación
        {
            TFormImportar f(1, e.banco);
            QVERIFY(f.AbrirFichero(bancoA));
            QCOMPARE(Combo(&f, "CbCodificacion")->currentText(), QStringLiteral("Windows-1252"));
            ElegirPorTexto(Combo(&f, "CbColFechaValor"), QStringLiteral("(ninguna)")); // corregida a mano
            AsignarATodas(&f, QStringLiteral("Alimentación"));
            f.findChild<QPushButton *>(QStringLiteral("BtnImportar"))->click();
            QVERIFY(f.Resultado().importado);
        }
        QTemporaryDir dir;
        const QString bancoB = Guardar(dir, QStringLiteral("otro_banco.csv"),
                                       "\xEF\xBB\xBF" + QStringLiteral("Fecha operación,Descripción,Importe,Saldo\r\n"
                                                                        "03/02/2024,Pensión Ñandú,-3.00,100.00\r\n"
                                                                        "04/02/2024,Farmacia,-12.50,87.50\r\n"
                                                                        "05/02/2024,Nómina,1850.00,1937.50\r\n")
                                                             .toUtf8());
        TFormImportar g(1, e.banco);
        QVERIFY(g.AbrirFichero(bancoB));
        QCOMPARE(g.Modelo()->rowCount(), 3);
        QVERIFY(g.findChild<QLabel *>(QStringLiteral("LblErrores"))->text().isEmpty());
        QCOMPARE(Combo(&g, "CbCodificacion")->currentText(), QStringLiteral("UTF-8"));
        QCOMPARE(Combo(&g, "CbSeparador")->currentText(), QStringLiteral("Coma"));
        QCOMPARE(g.Modelo()->index(0, tModeloImportacion::ColConcepto).data().toString(), QStringLiteral("Pensión Ñandú"));
        QCOMPARE(g.Modelo()->index(2, tModeloImportacion::ColTipo).data().toString(), QStringLiteral("Ingreso"));

        TFormImportar h(1, e.banco);
        QVERIFY(h.AbrirFichero(bancoA));
        QCOMPARE(Combo(&h, "CbColFechaValor")->currentText(), QStringLiteral("(ninguna)"));
        QCOMPARE(h.Modelo()->index(0, tModeloImportacion::ColEstado).data().toString(), QStringLiteral("Duplicado"));
        QVERIFY(r.Completo());
    }

    // Un movimiento de 0,00 se ve rechazado con su motivo y su línea, no se puede marcar y
    // no impide importar los demás.
    void movimientoSinImporteSeRechazaConSuMotivo()
    {
        EntornoDiario e;
        Respondedor r;
        QTemporaryDir dir;
        const QString csv = Guardar(dir, QStringLiteral("cero.csv"),
                                    "Fecha;Concepto;Importe\n01/02/2024;Uno;-1,00\n02/02/2024;Cero;0,00\n"
                                    "03/02/2024;Tres;-3,00\n");
        TFormImportar f(1, e.banco);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QVERIFY(f.AbrirFichero(csv));
        AsignarATodas(&f, QStringLiteral("Alimentación"));
        const QModelIndex estado = f.Modelo()->index(1, tModeloImportacion::ColEstado);
        QCOMPARE(estado.data().toString(), QStringLiteral("Rechazado"));
        QVERIFY(estado.data(Qt::ToolTipRole).toString().contains(QStringLiteral("0,00")));
        QVERIFY(!(f.Modelo()->flags(f.Modelo()->index(1, 0)) & Qt::ItemIsUserCheckable));
        QCOMPARE(f.Modelo()->index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        auto *errores = f.findChild<QLabel *>(QStringLiteral("LblErrores"));
        QVERIFY(errores->isVisible());
        QVERIFY2(errores->text().contains(QStringLiteral("Línea 3: El importe es 0,00")), qPrintable(errores->text()));
        QVERIFY(f.findChild<QLabel *>(QStringLiteral("LblResumen"))->text().contains(QStringLiteral("1 rechazados")));
        const qint64 antes = e.Contar(QStringLiteral("BdApuntes"));
        r.Responder();
        f.findChild<QPushButton *>(QStringLiteral("BtnImportar"))->click();
        QVERIFY2(r.Ultimo().texto.contains(QStringLiteral("Se han importado 2 movimientos")), qPrintable(r.Ultimo().texto));
        QCOMPARE(e.Contar(QStringLiteral("BdApuntes")), antes + 2);
        QVERIFY(r.Completo());
    }
};

QTEST_MAIN(PruebaTFormImportar)
#include "test_TFormImportar.moc"
