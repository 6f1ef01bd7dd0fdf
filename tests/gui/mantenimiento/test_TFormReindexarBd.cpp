// Ventana de mantenimiento: reordenar con confirmación, no cerrar mientras
// trabaja y reparar un fichero dañado.
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "core/comun/Excepcion.h"
#include "core/comun/Reloj.h"
#include "core/datos/ModuloDatos.h"
#include "core/datos/ModuloDatos2.h"
#include "core/apuntes/ServicioApuntes.h"
#include "core/bd/ApoyoBd.h"
#include "core/datos/ApoyoDatos.h"
#include "gui/principal/Arranque.h"
#include "gui/mantenimiento/TFormReindexarBd.h"
#include "support/Respondedor.h"

using namespace velquin;
using velquin::pruebas::Respondedor;

namespace {

// Gasto de 1 en la cuenta 1 (clase 1, grupo 1), como lo graba el editor de apuntes.
tApunte Apunte(qint64 conta, const QString &concepto)
{
    // Only conta and concepto vary between calls, so each entry belongs to the conta given and can
    // be found later by its concept, as in the query `Concepto = 'A'`.
    tApunte a;
    a.conta = conta;
    a.cuenta = 1;
    a.clase = 1;
    a.grupo = 1;
    a.tipo = 1;
    a.fecha = QDate(2024, 1, 2);
    a.concepto = concepto;
    a.importe = Dinero::DesdeUnidades(1);
    return a;
}

} // namespace

class PruebaReindexar : public QObject {
    Q_OBJECT
private:
    // Temporary data folder shared by both modules; cleanup destroys it last, after the modules
    // that point at it.
    std::unique_ptr<pruebas::DatosTemporales> m_datos;
    std::unique_ptr<TFormDatos> m_modulo;
    std::unique_ptr<TFormDatos2> m_modulo2;

    QString Contas()
    {
        QStringList l;
        // Joins every conta as "name=IndConta" in name order, so one string compares the whole
        // catalogue; right after init it reads "A=3 B=1 C=2".
        tSentencia s(m_modulo->DbVelquin, QStringLiteral("SELECT Conta, IndConta FROM BdContas ORDER BY Conta"));
        while (s.Paso())
            l << QStringLiteral("%1=%2").arg(s.Texto(0)).arg(s.Entero(1));
        return l.join(QLatin1Char(' '));
    }

private Q_SLOTS:
    void initTestCase() { PrepararAplicacion(); }

    void init()
    {
        // A fixed clock keeps the dates written during the test independent of when it runs;
        // cleanup passes an empty QDateTime to undo it.
        FijarAhora(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
        // Exception logging is off for the whole test and switched back on in cleanup.
        tExcepcion::Instancia().FijarRegistroActivo(false);
        m_datos = std::make_unique<pruebas::DatosTemporales>();
        m_modulo = std::make_unique<TFormDatos>();
        m_modulo->FijarCarpetaDatos(m_datos->Carpeta());
        m_modulo->Iniciar();
        m_modulo2 = std::make_unique<TFormDatos2>();
        m_modulo2->FijarCarpetaDatos(m_datos->Carpeta());
        QCOMPARE(pruebas::AnadirCuenta(*m_modulo, QStringLiteral("Banco"), Dinero()), 1);
        tConexion &db = m_modulo->DbVelquin;
        // Leaves only the three contas inserted below; B gets IndConta 1, C gets 2 and A gets 3,
        // so index order differs from name order, which is what reordering has to change.
        db.Ejecutar(QStringLiteral("DELETE FROM BdContas"));
        int ind = 1;
        for (const char *n : {"B", "C", "A"}) {
            db.Ejecutar(QStringLiteral("INSERT INTO BdContas (Conta, ContaAbrev, IndConta, IndContaAnt, NumApuntes) "
                                       "VALUES (?1, ?1, ?2, ?2, 0)"),
                        {QString::fromLatin1(n), ind});
            {
                // Each entry is written and committed in its own transaction before the next conta
                // is inserted.
                tTransaccion t(db);
                tServicioApuntes(*m_modulo).Anadir(Apunte(ind, QString::fromLatin1(n)));
                t.Confirmar();
            }
            ++ind;
        }
        // The module's table is refreshed so it sees rows written straight through the connection.
        m_modulo->TblContas.Refresh();
    }
    void cleanup()
    {
        // Released in reverse order of creation: both modules go before the folder they use.
        m_modulo2.reset();
        m_modulo.reset();
        m_datos.reset();
        tExcepcion::Instancia().FijarRegistroActivo(true);
        FijarAhora(QDateTime());
    }

    void reordenarConfirmadoSinCerrarMientrasTrabaja()
    {
        Respondedor r;
        r.Responder(true);
        TFormReindexarBd v;
        v.PrepararReordenar();
        v.show();
        QCOMPARE(v.windowTitle(), QStringLiteral("Reordenar las bases de datos"));
        QCOMPARE(v.BtnAceptar()->text(), QStringLiteral("&Reordenar"));
        QVERIFY(v.BtnCancelar()->isDefault());
        QTRY_VERIFY(v.BtnCancelar()->hasFocus());
        // Un intento de cerrar mientras trabaja no hace nada.
        bool seguiaAbierta = false;
        // The zero-delay timer fires once the event loop spins during the work started by the
        // click below; close and reject issued there must leave the window visible while
        // Trabajando() is still true.
        QTimer::singleShot(0, &v, [&] {
            v.close();
            v.reject();
            seguiaAbierta = v.isVisible() && v.Trabajando();
        });
        // The click asks for confirmation first; Respondedor answers yes, so the reordering runs
        // inside this call.
        v.BtnAceptar()->click();
        QCOMPARE(r.Ultimo().texto, QStringLiteral("¿Desea comenzar la reordenación de los datos ahora?"));
        QVERIFY(r.Ultimo().segundoPorDefecto);
        QVERIFY(seguiaAbierta);
        QCOMPARE(v.result(), int(QDialog::Accepted));
        // Indices now follow name order, A=4 B=5 C=6, and the entry with concept A has its pConta
        // moved to 4, so entries stay tied to their conta.
        QCOMPARE(Contas(), QStringLiteral("A=4 B=5 C=6"));
        QCOMPARE(m_modulo->DbVelquin.ValorUnico(QStringLiteral("SELECT pConta FROM BdApuntes WHERE Concepto = 'A'")).toInt(), 4);
        // Las tablas del módulo vuelven a estar abiertas.
        QVERIFY(m_modulo->TblContas.Activa());
        QCOMPARE(m_modulo->TblContas.RecordCount(), 3);
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    void cancelarLaConfirmacionNoTocaNada()
    {
        Respondedor r;
        r.Responder(false);
        TFormReindexarBd v;
        v.PrepararReordenar();
        v.show();
        v.BtnAceptar()->click();
        // Answering no closes the window without touching the catalogue, which keeps the values
        // set in init.
        QVERIFY(!v.isVisible());
        QCOMPARE(Contas(), QStringLiteral("A=3 B=1 C=2"));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    void repararUnFicheroDanado()
    {
        tConexion &db = m_modulo->DbVelquin;
        {
            tTransaccion t(db);
            tLoteApuntes lote(*m_modulo);
            // 3000 long entries make the file span many pages, so damaging one in the middle
            // leaves data on both sides of it.
            for (int i = 0; i < 3000; ++i)
                lote.Anadir(Apunte(1, QStringLiteral("Apunte número %1 con un texto largo de relleno").arg(i)));
            lote.Terminar();
            t.Confirmar();
        }
        // The database is closed before the file is damaged on disk.
        m_modulo->CerrarBaseDatos();
        QVERIFY(pruebas::DanarPaginaCentral(m_datos->Ruta(QStringLiteral("BdApuntes"))));
        Respondedor r;
        // Three answers: yes to the confirmation, then the two messages shown after the repair,
        // checked below by position.
        r.Responder(true).Responder().Responder();
        TFormReindexarBd v;
        v.PrepararReparar();
        v.show();
        v.BtnAceptar()->click();
        QCOMPARE(v.result(), int(QDialog::Accepted));
        QCOMPARE(r.Textos().size(), 3);
        QCOMPARE(r.Textos().at(1), QStringLiteral("La reparación ha terminado satisfactoriamente"));
        QVERIFY(r.Textos().at(2).contains(QStringLiteral("BdApuntes")));
        QCOMPARE(v.ProgressBar()->value(), v.ProgressBar()->maximum());
        // El programa vuelve a abrir sus datos.
        QVERIFY(m_modulo->TblApuntes.Activa());
        // Some rows may be missing after the repair; the test only requires more than 2000 of the
        // 3003 written.
        QVERIFY(m_modulo->TblApuntes.RecordCount() > 2000);
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }
};

QTEST_MAIN(PruebaReindexar)
#include "test_TFormReindexarBd.moc"
