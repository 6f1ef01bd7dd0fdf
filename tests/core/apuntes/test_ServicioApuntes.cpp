/*
 * Tests the entry service against a temporary data folder, a check of stored balances against an
 * independent calculation, and a snapshot of every table the service keeps up to date. The fixture
 * builds two bookkeepings, accounts A and B, and five entries with known running balances. Each
 * test changes data through tServicioApuntes, a batch or the diary cursor, then compares balances,
 * list positions or error texts with worked numbers. Most cases run inside a transaction that is
 * rolled back, so the next case starts from the same snapshot. The last two tests build a
 * version-3 entries file directly with sqlite3 and check how it is converted when the data module
 * starts.
 */
#include <gtest/gtest.h>
#include <functional>
#include <QDir>
#include <QFile>
#include <sqlite3.h>

#include "core/datos/ApoyoDatos.h"
#include "core/comun/Excepcion.h"
#include "core/comun/Reloj.h"
#include "core/datos/EstructuraApuntes.h"
#include "support/Respondedor.h"

using namespace velquin;
using namespace velquin::pruebas;

namespace {

// Dos contabilidades, la cuenta A (saldo inicial 0) con +100 el 1 de enero, +10 el
// 5, +1 y -30 el 20, y la cuenta B (saldo inicial 25) con +20 el 3 en la contabilidad 2.
class ServicioApuntesTest : public ::testing::Test {
protected:
    // Every test starts from the same data: a fresh folder, a second bookkeeping, two accounts and
    // five entries, all confirmed before the test body runs.
    void SetUp() override
    {
        // Switched off for each test and switched back on in TearDown, so the two calls always
        // come as a pair.
        tExcepcion::Instancia().FijarRegistroActivo(false);
        d.FijarCarpetaDatos(datos.Carpeta());
        d.Iniciar();
        {
            // Bookkeeping 2 is written directly so that entries with conta 2 (b1 and the "otra
            // contabilidad" cases) have a row to point at; its UltFecha comes from Hoy().
            tTransaccion t(d.DbVelquin);
            d.DbVelquin.Ejecutar(QStringLiteral("INSERT INTO BdContas (Conta, UltFecha, NumApuntes, IndConta) "
                                                "VALUES ('Negocio', ?1, 0, 2)"),
                                 {Hoy().toString(Qt::ISODate)});
            t.Confirmar();
        }
        // A starts at zero and B at 25 units. These starting balances are the base of every
        // expected saldo below.
        A = AnadirCuenta(d, QStringLiteral("A"), Dinero());
        B = AnadirCuenta(d, QStringLiteral("B"), Dinero::DesdeUnidades(25));
        // On A the running balance is 100 after a1, 110 after a2, 111 after a3 and 81 after a4. a3
        // sorts before a4 on the same day, as the moved-entry test confirms.
        a1 = Alta(A, 1, 0, 100);
        a2 = Alta(A, 5, 0, 10);
        a3 = Alta(A, 20, 0, 1);
        a4 = Alta(A, 20, 1, 30);
        // b1 is in bookkeeping 2 on 3 January, so B's balance becomes 25 + 20 = 45.
        b1 = Alta(B, 3, 0, 20, 2);
        // ASSERT stops the test here if the fixture's own balances already disagree, so later
        // failures always come from the code under test.
        ASSERT_EQ(Discrepancia(d.DbVelquin), QString());
    }
    void TearDown() override
    {
        tExcepcion::Instancia().FijarRegistroActivo(true);
        // Fails the test, printing the responder's report, when Completo() is false. Tests that
        // call resp.Responder() must therefore use up what they prepared.
        EXPECT_TRUE(resp.Completo()) << qPrintable(resp.Informe());
    }

    // Builds an entry that is not yet stored, always with clase 1 and grupo 1. The day is counted
    // from 1 January 2024, and conta defaults to bookkeeping 1.
    tApunte Nuevo(qint64 cuenta, int dia, qint64 tipo, qint64 unidades, qint64 conta = 1)
    {
        tApunte a;
        a.conta = conta;
        a.cuenta = cuenta;
        a.clase = 1;
        a.grupo = 1;
        a.tipo = tipo;
        // dia 1 gives 1 January 2024 and dia 40 gives 9 February. dia -30 steps back 31 days to 1
        // December 2023, before every fixture entry.
        a.fecha = QDate(2024, 1, 1).addDays(dia - 1);
        a.importe = Dinero::DesdeUnidades(unidades);
        a.concepto = QStringLiteral("Apunte");
        return a;
    }
    // Adds an entry through CambioAceptado and returns its id. A refused change records a test
    // failure and returns 0.
    qint64 Alta(qint64 cuenta, int dia, qint64 tipo, qint64 unidades, qint64 conta = 1)
    {
        qint64 id = 0;
        // id is captured by reference because the service's return value is only available inside
        // the lambda.
        EXPECT_TRUE(CambioAceptado(d, [&](tServicioApuntes &s) { id = s.Anadir(Nuevo(cuenta, dia, tipo, unidades, conta)); }));
        return id;
    }
    // Reads an entry back through a new service object, so callers always see what is stored and
    // not a cached copy; a failed read is flagged but still returns a default entry.
    tApunte Leido(qint64 id)
    {
        tApunte a;
        EXPECT_TRUE(tServicioApuntes(d).Leer(id, a));
        return a;
    }
    QVariant Valor(const QString &sql, const QVariantList &p = {})
    {
        // Keeps the connection in use for the single query; without it the query would run on a
        // connection that was not taken.
        tUsoConexion uso(d.DbVelquin);
        return d.DbVelquin.ValorUnico(sql, p);
    }
    qint64 Saldo(qint64 id)
    {
        // Integer division by Dinero::kEscala turns the stored value into whole units, so the
        // expected saldos in the tests are plain integers such as 150 or -19.
        return Valor(QStringLiteral("SELECT Saldo FROM BdApuntes WHERE IdRegistro = ?1"), {id}).toLongLong() /
               Dinero::kEscala;
    }
    // Foto de todo lo que el servicio mantiene, para comprobar que un fallo no deja nada.
    QString Foto()
    {
        // Joins every column of the three tables in key order into one string. Two equal snapshots
        // therefore mean no entry, account total or bookkeeping total changed.
        tUsoConexion uso(d.DbVelquin);
        QStringList l;
        for (const QString &sql :
             {QStringLiteral("SELECT IdRegistro, pCuenta, Fecha, Importe, Saldo FROM BdApuntes ORDER BY IdRegistro"),
              QStringLiteral("SELECT IndCuenta, Saldo, NumApuntes, UltFecha FROM BdCuentas ORDER BY IndCuenta"),
              QStringLiteral("SELECT IndConta, NumApuntes, UltFecha FROM BdContas ORDER BY IndConta")}) {
            tSentencia s(d.DbVelquin, sql);
            while (s.Paso())
                for (int i = 0; i < s.Columnas(); ++i)
                    l << s.Texto(i);
        }
        return l.join(QLatin1Char(','));
    }

    // Members are built in declaration order, so the clock exists before the data module and the
    // entries that use Hoy(), and it is destroyed after them.
    RelojFijo reloj;
    Respondedor resp;
    DatosTemporales datos;
    TFormDatos d;
    // Ids of the two accounts and five entries made in SetUp. Many cases below refer to them by
    // name.
    qint64 A = 0, B = 0, a1 = 0, a2 = 0, a3 = 0, a4 = 0, b1 = 0;
};

// Each operation leaves the stored balances consistent with the independent calculation. Every
// case starts from the same data because the previous one was rolled back.
TEST_F(ServicioApuntesTest, CadaCasoDeRecalculoCuadraConElCalculoIndependiente)
{
    struct Caso {
        const char *nombre;
        std::function<void(tServicioApuntes &)> operacion;
    };
    // Builds an operation that re-reads the entry inside the case's transaction, applies the tweak
    // and calls Cambiar. id and f are copied into the returned lambda because it is kept in the
    // array after cambio returns.
    auto cambio = [&](qint64 id, const std::function<void(tApunte &)> &f) {
        return [this, id, f](tServicioApuntes &s) {
            tApunte a = Leido(id);
            f(a);
            s.Cambiar(a);
        };
    };
    // The cases cover additions at the start, middle and end of an account, every kind of edit,
    // deletions, a changed starting balance, a transfer and a cascade delete by group.
    const Caso casos[] = {
        {"alta al final", [&](tServicioApuntes &s) { s.Anadir(Nuevo(A, 40, 1, 7)); }},
        {"alta antes de todos", [&](tServicioApuntes &s) { s.Anadir(Nuevo(A, -30, 1, 7)); }},
        {"alta en un día con otros (va detrás)", [&](tServicioApuntes &s) { s.Anadir(Nuevo(A, 20, 0, 3)); }},
        {"alta en otra contabilidad", [&](tServicioApuntes &s) { s.Anadir(Nuevo(B, 2, 1, 3, 2)); }},
        {"tipo distinto de 0 y 1 resta", [&](tServicioApuntes &s) { s.Anadir(Nuevo(A, 2, 2, 5)); }},
        {"cambio a fecha posterior con otro importe",
         cambio(a2, [](tApunte &a) { a.fecha = QDate(2024, 1, 10); a.importe = Dinero::DesdeUnidades(50); })},
        {"cambio a fecha posterior a todos", cambio(a1, [](tApunte &a) { a.fecha = QDate(2024, 3, 1); })},
        {"cambio a fecha anterior", cambio(a3, [](tApunte &a) { a.fecha = QDate(2023, 12, 2); })},
        {"cambio de importe", cambio(a1, [](tApunte &a) { a.importe = Dinero::DesdeCentimos(1); })},
        {"cambio de tipo", cambio(a1, [](tApunte &a) { a.tipo = 1; })},
        {"cambio de cuenta", cambio(a2, [&](tApunte &a) { a.cuenta = B; })},
        {"cambio de cuenta y fecha", cambio(b1, [&](tApunte &a) { a.cuenta = A; a.fecha = QDate(2024, 1, 20); })},
        {"cambio de contabilidad", cambio(a2, [](tApunte &a) { a.conta = 2; })},
        {"cambio de concepto y conciliado", cambio(a3, [](tApunte &a) { a.concepto = QStringLiteral("Otro"); a.conciliado = true; })},
        {"baja en medio", [&](tServicioApuntes &s) { s.Eliminar(a2); }},
        {"baja del primero", [&](tServicioApuntes &s) { s.Eliminar(a1); }},
        {"baja del último apunte de la cuenta", [&](tServicioApuntes &s) { s.Eliminar(b1); }},
        {"saldo inicial cambiado",
         [&](tServicioApuntes &s) {
             // The starting balance is changed behind the service's back, so only RecalcularCuenta
             // can bring A's saldos back in line.
             d.DbVelquin.Ejecutar(QStringLiteral("UPDATE BdCuentas SET SaldoInicial = -123456 WHERE IndCuenta = ?1"), {A});
             s.RecalcularCuenta(A);
         }},
        {"traspaso el mismo día",
         [&](tServicioApuntes &s) { s.Traspasar(1, A, QDate(2024, 1, 5), B, QDate(2024, 1, 5), Dinero::DesdeUnidades(100), {}); }},
        {"borrado en cascada de un grupo", [&](tServicioApuntes &s) { s.EliminarPorCatalogo(QStringLiteral("pGrupo"), 1); }},
    };
    // Taken once before the loop; each case must restore exactly this snapshot.
    const QString inicial = Foto();
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // Cada caso sobre los mismos datos: se aplica, se comprueba y se deshace.
        tTransaccion t(d.DbVelquin);
        tServicioApuntes s(d);
        caso.operacion(s);
        // An empty string from Discrepancia is the expected result when every stored saldo and
        // total matches the recalculation.
        EXPECT_EQ(Discrepancia(d.DbVelquin), QString());
        t.Deshacer();
        // ASSERT stops the loop if the rollback did not restore the data, so later cases never run
        // on altered rows and report misleading failures.
        ASSERT_EQ(Foto(), inicial);
    }
}

// Moving a2 past a3's old neighbours must recalculate from a1, the earliest affected entry, and
// not from a2's new position.
TEST_F(ServicioApuntesTest, ApunteMovidoAFechaPosteriorConOtroImporteRecalculaDesdeLoQueVaPrimero)
{
    // +100 el 1, +10 el 5 y +1 el 20: el segundo pasa al 10 con 50.
    ASSERT_TRUE(CambioAceptado(d, [&](tServicioApuntes &s) {
        tApunte a = Leido(a2);
        a.fecha = QDate(2024, 1, 10);
        a.importe = Dinero::DesdeUnidades(50);
        s.Cambiar(a);
    }));
    // a1 stays 100. a2, now on the 10th with 50, gives 150. a3 on the 20th adds 1 for 151, and a4
    // subtracts 30 for 121.
    EXPECT_EQ(Saldo(a1), 100);
    EXPECT_EQ(Saldo(a2), 150);
    EXPECT_EQ(Saldo(a3), 151);
    EXPECT_EQ(Saldo(a4), 121);
    EXPECT_EQ(Discrepancia(d.DbVelquin), QString());
}

TEST_F(ServicioApuntesTest, TraspasoGrabaElParConSuClaseGrupoYSaldos)
{
    // Holds the ids of the sending and receiving entries returned by Traspasar.
    tIdsTraspaso ids;
    ASSERT_TRUE(CambioAceptado(d, [&](tServicioApuntes &s) {
        ids = s.Traspasar(1, A, QDate(2024, 1, 21), B, QDate(2024, 1, 22), Dinero::DesdeUnidades(100),
                          QStringLiteral("Ahorro"));
    }));
    const tApunte envio = Leido(ids.envio), recepcion = Leido(ids.recepcion);
    // The sending entry gets the lower id, so it is stored before the receiving one.
    EXPECT_LT(ids.envio, ids.recepcion);
    // The class and group are found by name, so the test does not depend on which ids the data
    // module gave them.
    const qint64 clase = Valor(QStringLiteral("SELECT IndClase FROM BdClases WHERE Clase = 'Grupos Especiales'")).toLongLong();
    const qint64 grupo = Valor(QStringLiteral("SELECT IndGrupo FROM BdGrupos WHERE Grupo = 'Traspasos'")).toLongLong();
    for (const tApunte &a : {envio, recepcion}) {
        EXPECT_EQ(a.clase, clase);
        EXPECT_EQ(a.grupo, grupo);
        EXPECT_EQ(a.conta, 1);
        EXPECT_EQ(a.importe, Dinero::DesdeUnidades(100));
        EXPECT_EQ(a.concepto, QStringLiteral("Ahorro"));
        EXPECT_FALSE(a.conciliado);
    }
    // The sender carries tipo 1, which subtracts, and the receiver carries tipo 0, which adds.
    EXPECT_EQ(envio.tipo, 1);
    EXPECT_EQ(envio.cuenta, A);
    EXPECT_EQ(recepcion.tipo, 0);
    EXPECT_EQ(recepcion.cuenta, B);
    // A is 81 by 20 January, so the sending on the 21st leaves 81 - 100 = -19. B is 25 + 20 = 45,
    // so the receipt on the 22nd gives 145.
    EXPECT_EQ(Saldo(ids.envio), 81 - 100);
    EXPECT_EQ(Saldo(ids.recepcion), 45 + 100);
    // Bookkeeping 1 held a1 to a4. b1 is in bookkeeping 2, so the two transfer entries bring the
    // count to 6.
    EXPECT_EQ(Valor(QStringLiteral("SELECT NumApuntes FROM BdContas WHERE IndConta = 1")).toLongLong(), 6);
    EXPECT_EQ(Discrepancia(d.DbVelquin), QString());
}

// Every changing method refuses to run outside a transaction, and inside one it refuses invalid
// input. Neither case leaves any change in the snapshot.
TEST_F(ServicioApuntesTest, SinTransaccionODatosValidosSeNiegaSinTocarNada)
{
    const QString inicial = Foto();
    // No transaction is open here, so each call in the first list must throw before writing
    // anything.
    tServicioApuntes s(d);
    tApunte a = Leido(a2);
    a.importe = Dinero::DesdeUnidades(7);
    const std::function<void()> fuera[] = {
        [&] { s.Anadir(Nuevo(A, 2, 0, 5)); },
        [&] { s.Cambiar(a); },
        [&] { s.Eliminar(a2); },
        [&] { s.Traspasar(1, A, QDate(2024, 1, 2), B, QDate(2024, 1, 2), Dinero::DesdeUnidades(1), {}); },
        [&] { s.EliminarPorCatalogo(QStringLiteral("pCuenta"), A); },
        [&] { s.CambiarClaseDeGrupo(1, 2); },
        [&] { s.RecalcularCuenta(A); },
    };
    for (const auto &f : fuera)
        EXPECT_THROW(f(), ErrorVelquin);
    EXPECT_EQ(Foto(), inicial);

    // Dentro de una transacción, lo que el editor no dejaría pasar tampoco pasa.
    tTransaccion t(d.DbVelquin);
    // These are refused even inside a transaction: zero amount, missing date, negated amount,
    // unknown id, receipt dated before sending, transfer to the same account and an unknown
    // catalogue column.
    const std::function<void()> invalidos[] = {
        [&] { s.Anadir(Nuevo(A, 2, 0, 0)); },
        [&] { tApunte x = Nuevo(A, 2, 0, 5); x.fecha = QDate(); s.Anadir(x); },
        [&] { tApunte x = Leido(a1); x.importe = -x.importe; s.Cambiar(x); },
        [&] { tApunte x = Nuevo(A, 2, 0, 5); x.id = 999999; s.Cambiar(x); },
        [&] { s.Eliminar(999999); },
        [&] { s.Traspasar(1, A, QDate(2024, 1, 3), B, QDate(2024, 1, 2), Dinero::DesdeUnidades(1), {}); },
        [&] { s.Traspasar(1, A, QDate(2024, 1, 3), A, QDate(2024, 1, 3), Dinero::DesdeUnidades(1), {}); },
        [&] { s.EliminarPorCatalogo(QStringLiteral("Concepto"), 1); },
    };
    for (const auto &f : invalidos)
        EXPECT_THROW(f(), ErrorVelquin);
    // The rollback removes anything a refused call might have written, and the following snapshot
    // check shows nothing was kept.
    t.Deshacer();
    EXPECT_EQ(Foto(), inicial);
}

// When the account or bookkeeping totals cannot be written, the whole transfer is refused, the
// reported text starts with the matching message and nothing stays behind.
TEST_F(ServicioApuntesTest, FalloDeUnRecalculoSeInformaConSuTextoYSeDeshaceTodo)
{
    const QString inicial = Foto();
    struct Caso {
        const char *tabla;
        QString texto;
    };
    const Caso casos[] = {
        {"BdCuentas", QStringLiteral("Error al actualizar cuentas.")},
        {"BdContas", QStringLiteral("Error al actualizar contabilidad.")},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.tabla);
        {
            tUsoConexion uso(d.DbVelquin);
            // The temporary trigger aborts every update of the chosen table, which makes the
            // totals step of the recalculation fail.
            d.DbVelquin.Ejecutar(QStringLiteral("CREATE TEMP TRIGGER Falla BEFORE UPDATE ON %1 "
                                                "BEGIN SELECT RAISE(ABORT, 'disco lleno'); END")
                                     .arg(QString::fromLatin1(caso.tabla)));
            // Prepared before the change that is expected to be reported; resp.Ultimo() is read
            // afterwards to check the text.
            resp.Responder();
            EXPECT_FALSE(CambioAceptado(d, [&](tServicioApuntes &s) {
                s.Traspasar(1, A, QDate(2024, 1, 2), B, QDate(2024, 1, 2), Dinero::DesdeUnidades(1), {});
            }));
            // Dropped inside the same use of the connection, so the next case and TearDown see the
            // table without the trigger.
            d.DbVelquin.Ejecutar(QStringLiteral("DROP TRIGGER temp.Falla"));
        }
        // startsWith is used because only the leading message is fixed; the printed text shows the
        // full report when it does not match.
        EXPECT_TRUE(resp.Ultimo().texto.startsWith(caso.texto)) << qPrintable(resp.Ultimo().texto);
        EXPECT_EQ(Foto(), inicial);
    }
}

TEST_F(ServicioApuntesTest, SaldoAnteriorSinValorRecalculaLaCuentaEntera)
{
    // Un saldo perdido (NULL) no se toma como 0: la cuenta se rehace desde el inicial.
    {
        tTransaccion t(d.DbVelquin);
        // Written directly and confirmed, so the lost balances are really stored as NULL before
        // the service runs.
        d.DbVelquin.Ejecutar(QStringLiteral("UPDATE BdApuntes SET Saldo = NULL WHERE IdRegistro IN (?1, ?2)"), {a2, a3});
        t.Confirmar();
    }
    // Adding on day 6, after the entries with NULL saldo, must still leave every balance matching
    // the independent calculation.
    Alta(A, 6, 0, 5);
    EXPECT_EQ(Discrepancia(d.DbVelquin), QString());
    {
        tTransaccion t(d.DbVelquin);
        d.DbVelquin.Ejecutar(QStringLiteral("UPDATE BdApuntes SET Saldo = NULL WHERE IdRegistro = ?1"), {a1});
        // Recalculating from a2 would normally start from a1's saldo, but that is now NULL.
        d.RecalcularSaldos(A, a2);
        d.ActualizarCuenta(A);
        // 110 is 0 + 100 + 10, rebuilt from A's starting balance. Taking the missing saldo as 0
        // would have given 10.
        EXPECT_EQ(Saldo(a2), 110);
        t.Confirmar();
    }
}

// After a change, the filtered diary list moves, adds or drops the affected row itself, without
// reading its rows from the database again.
TEST_F(ServicioApuntesTest, ElDiarioColocaCadaCambioSinReleerSuLista)
{
    tTabla &diario = d.TblApuntes;
    diario.AplicarFiltro(QStringLiteral("pcuenta = ") + QString::number(A));
    // The filter keeps A's four entries, a1 to a4.
    ASSERT_EQ(diario.RecordCount(), 4);
    diario.Last();
    // Una lista leída ya no se vuelve a leer: se comprueba con una fila que el
    // servicio no avisa (escrita a mano) y que solo aparecería al releer.
    {
        tTransaccion t(d.DbVelquin);
        // Inserted by hand with the next counter value, without going through the service, so only
        // a full re-read could make this row appear in the list.
        d.DbVelquin.Ejecutar(QStringLiteral("INSERT INTO BdApuntes (IdRegistro, pConta, pCuenta, Fecha, Importe, "
                                            "pTipoOperacion) VALUES ((SELECT Ultimo + 1 FROM AuxContador), 1, ?1, "
                                            "'2024-01-02', 10000, 0)"),
                             {A});
        t.Confirmar();
    }
    qint64 nuevo = 0;
    ASSERT_TRUE(CambioAceptado(d, [&](tServicioApuntes &s) { nuevo = s.Anadir(Nuevo(A, 3, 0, 1)); }));
    // Four rows plus the new one make five; the hand-written row is still missing.
    EXPECT_EQ(diario.RecordCount(), 5);
    // The new entry on the 3rd sorts right after a1 on the 1st, at position 1 when counting from
    // 0.
    EXPECT_EQ(diario.PosicionDeId(nuevo), 1);
    ASSERT_TRUE(diario.IrAMarcador(nuevo));
    // The saldo is read from the diary's current row, which must already show the recalculated
    // value without a refresh.
    EXPECT_EQ(diario.Importe(QStringLiteral("Saldo")), Dinero::DesdeUnidades(102));
    ASSERT_TRUE(CambioAceptado(d, [&](tServicioApuntes &s) {
        tApunte a = Leido(nuevo);
        a.fecha = QDate(2024, 2, 1);
        s.Cambiar(a);
    }));
    // Moved to 1 February, after every other A entry, it becomes the last of five rows, at
    // position 4.
    EXPECT_EQ(diario.PosicionDeId(nuevo), 4);
    ASSERT_TRUE(CambioAceptado(d, [&](tServicioApuntes &s) { s.Eliminar(a1); }));
    EXPECT_EQ(diario.RecordCount(), 4);
    // -1 is what PosicionDeId reports for an entry that is no longer in the list.
    EXPECT_EQ(diario.PosicionDeId(a1), -1);
    // Un movimiento a otra cuenta lo saca de la lista filtrada.
    ASSERT_TRUE(CambioAceptado(d, [&](tServicioApuntes &s) {
        tApunte a = Leido(a2);
        a.cuenta = B;
        s.Cambiar(a);
    }));
    // a2 now belongs to B and no longer matches the filter, so the list drops from 4 rows to 3.
    EXPECT_EQ(diario.RecordCount(), 3);
    // Releída, la lista muestra también la fila escrita a mano.
    diario.Refresh();
    // Only after Refresh does the hand-written row appear, bringing the count back to 4.
    EXPECT_EQ(diario.RecordCount(), 4);
}

TEST_F(ServicioApuntesTest, ElCursorNoGrabaUnBuferModificadoAlMoverseORefrescar)
{
    // The editing cursor is tested without a filter, starting on a1 each time.
    tTabla &t = d.TblEdApuntes;
    t.AplicarFiltro(QString());
    ASSERT_TRUE(t.IrAMarcador(a1));
    const QString inicial = Foto();
    // Every way of leaving the current row, including Refresh and Append, must throw while the
    // buffer holds an unsaved change.
    const std::function<void()> movimientos[] = {
        [&] { t.Next(); }, [&] { t.Prior(); }, [&] { t.First(); }, [&] { t.Last(); },
        [&] { t.Refresh(); }, [&] { t.IrAMarcador(a2); }, [&] { t.Locate(QStringLiteral("IdRegistro"), a3); },
        [&] { t.Append(); },
    };
    for (const auto &mover : movimientos) {
        t.Edit();
        t.FijarImporte(QStringLiteral("Importe"), Dinero::DesdeUnidades(999));
        // After the throw the buffer is still marked as modified, so the change is neither saved
        // nor lost silently.
        EXPECT_THROW(mover(), ErrorVelquin);
        EXPECT_TRUE(t.Modificado());
        // The edit is cancelled and the cursor goes back to a1, so each movement starts from the
        // same row.
        t.Cancel();
        ASSERT_TRUE(t.IrAMarcador(a1));
    }
    // No movement wrote the 999 amount, since the snapshot is unchanged.
    EXPECT_EQ(Foto(), inicial);
    // Sin cambios, moverse cancela la edición como siempre.
    t.Edit();
    // With an unchanged buffer, moving away ends the edit instead of throwing.
    t.Next();
    EXPECT_FALSE(t.EnEdicion());
}

TEST_F(ServicioApuntesTest, TransaccionQueNoPuedeEmpezarNoDejaLaConexionEnUso)
{
    // A separate connection to the same folder, so the test does not touch the fixture's
    // connection.
    tConexion db(QStringLiteral("Aparte"));
    db.FijarCarpeta(datos.Carpeta());
    db.FijarTablas(TablasConexionPrincipal());
    {
        tTransaccion externa(db);
        // A second transaction cannot start while one is open on the same connection.
        EXPECT_THROW(tTransaccion otra(db), ErrorVelquin);
    }
    // Soltada la última transacción, la conexión se cierra: nadie se quedó con un uso de más.
    EXPECT_FALSE(db.Abierta());
}

// Un traspaso queda anotado como pareja: lo común cambia en los dos apuntes (la fecha
// se mueve los mismos días), la cuenta y la conciliación solo en el suyo.
TEST_F(ServicioApuntesTest, UnApunteDeUnTraspasoCambiaConSuPareja)
{
    // A third account, used only to move the receiving side away from B.
    const qint64 C = AnadirCuenta(d, QStringLiteral("C"), Dinero());
    tIdsTraspaso ids;
    ASSERT_TRUE(CambioAceptado(d, [&](tServicioApuntes &s) {
        // The two dates are two days apart. The date cases below keep that gap.
        ids = s.Traspasar(1, A, QDate(2024, 1, 21), B, QDate(2024, 1, 23), Dinero::DesdeUnidades(300),
                          QStringLiteral("Ahorro"));
    }));
    {
        tServicioApuntes s(d);
        // The pairing works both ways, and an entry that is not part of a transfer reports 0.
        EXPECT_EQ(s.Pareja(ids.envio), ids.recepcion);
        EXPECT_EQ(s.Pareja(ids.recepcion), ids.envio);
        EXPECT_EQ(s.Pareja(a1), 0);
    }
    struct Caso {
        const char *nombre;
        bool enElEnvio; // el apunte editado: el de envío o el de recepción
        std::function<void(tApunte &)> cambio;
        std::function<void(const tApunte &envio, const tApunte &recepcion)> comprobar;
    };
    // The changes that are shared go to both entries, while the account and the reconciled mark
    // stay with the edited one.
    const Caso casos[] = {
        {"importe en el envío", true, [](tApunte &a) { a.importe = Dinero::DesdeUnidades(350); },
         [](const tApunte &e, const tApunte &r) {
             EXPECT_EQ(e.importe, Dinero::DesdeUnidades(350));
             EXPECT_EQ(r.importe, Dinero::DesdeUnidades(350));
         }},
        {"concepto y notas en la recepción", false,
         [](tApunte &a) { a.concepto = QStringLiteral("Hucha"); a.notas = QStringLiteral("Para el verano"); },
         [](const tApunte &e, const tApunte &r) {
             EXPECT_EQ(e.concepto, QStringLiteral("Hucha"));
             EXPECT_EQ(r.concepto, QStringLiteral("Hucha"));
             EXPECT_EQ(e.notas, QStringLiteral("Para el verano"));
             EXPECT_EQ(r.notas, QStringLiteral("Para el verano"));
         }},
        {"fecha del envío tres días después", true, [](tApunte &a) { a.fecha = QDate(2024, 1, 24); },
         [](const tApunte &e, const tApunte &r) {
             EXPECT_EQ(e.fecha, QDate(2024, 1, 24));
             // Moving the sending entry three days to the 24th moves the receiving entry from the
             // 23rd to the 26th.
             EXPECT_EQ(r.fecha, QDate(2024, 1, 26));
         }},
        {"fecha de la recepción un mes antes", false, [](tApunte &a) { a.fecha = QDate(2023, 12, 23); },
         [](const tApunte &e, const tApunte &r) {
             // The receipt moves 31 days, from 23 January to 23 December, so the sending entry
             // moves from the 21st to 21 December.
             EXPECT_EQ(e.fecha, QDate(2023, 12, 21));
             EXPECT_EQ(r.fecha, QDate(2023, 12, 23));
         }},
        {"contabilidad", true, [](tApunte &a) { a.conta = 2; },
         [](const tApunte &e, const tApunte &r) {
             EXPECT_EQ(e.conta, 2);
             EXPECT_EQ(r.conta, 2);
         }},
        {"cuenta de la recepción", false, [&](tApunte &a) { a.cuenta = C; },
         [&](const tApunte &e, const tApunte &r) {
             EXPECT_EQ(e.cuenta, A);
             EXPECT_EQ(r.cuenta, C);
             // Changing one side's account keeps the two entries paired.
             EXPECT_EQ(tServicioApuntes(d).Pareja(e.id), r.id);
         }},
        // La marca la ponen solo la conciliación al cerrar un extracto (por lados).
        {"la marca de conciliado no cambia al editar", true, [](tApunte &a) { a.conciliado = true; },
         [](const tApunte &e, const tApunte &r) {
             EXPECT_FALSE(e.conciliado);
             EXPECT_FALSE(r.conciliado);
         }},
    };
    // Each case is applied to a transfer already stored, checked and rolled back against this
    // snapshot.
    const QString inicial = Foto();
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        tTransaccion t(d.DbVelquin);
        tServicioApuntes s(d);
        // enElEnvio chooses which side is edited, and comprobar then reads both sides fresh.
        tApunte a = Leido(caso.enElEnvio ? ids.envio : ids.recepcion);
        caso.cambio(a);
        s.Cambiar(a);
        caso.comprobar(Leido(ids.envio), Leido(ids.recepcion));
        EXPECT_EQ(Discrepancia(d.DbVelquin), QString());
        t.Deshacer();
        ASSERT_EQ(Foto(), inicial);
    }

    // Lo que no puede valer para los dos no se graba; separados, cada uno va por su lado.
    tTransaccion t(d.DbVelquin);
    tServicioApuntes s(d);
    // Each change would make the pair invalid: the same account as the receiving side, the same
    // tipo as the receiving side, or a class and group other than the transfer's.
    const std::function<void(tApunte &)> imposibles[] = {
        [&](tApunte &a) { a.cuenta = B; }, // la misma cuenta que el otro apunte
        [](tApunte &a) { a.tipo = 0; },
        [&](tApunte &a) { a.clase = 2; a.grupo = Valor(QStringLiteral("SELECT min(IndGrupo) FROM BdGrupos WHERE pClase = 2")).toLongLong(); },
    };
    for (const auto &cambio : imposibles) {
        tApunte a = Leido(ids.envio);
        cambio(a);
        // Throws for each change, and the snapshot check afterwards shows none of them was stored.
        EXPECT_THROW(s.Cambiar(a), ErrorVelquin);
    }
    EXPECT_EQ(Foto(), inicial);
    // Once separated, neither entry reports a partner, and edits no longer spread to the other
    // side.
    s.Separar(ids.envio);
    EXPECT_EQ(s.Pareja(ids.recepcion), 0);
    tApunte a = Leido(ids.envio);
    a.tipo = 0;
    a.importe = Dinero::DesdeUnidades(5);
    s.Cambiar(a);
    // The receiving entry keeps its 300 after the sending entry changes to tipo 0 and 5.
    EXPECT_EQ(Leido(ids.recepcion).importe, Dinero::DesdeUnidades(300));
    EXPECT_EQ(Discrepancia(d.DbVelquin), QString());
    t.Deshacer();
}

// Borrar un apunte de un traspaso borra los dos; el borrado en cascada de una cuenta,
// y la baja de un lote, dejan al otro apunte sin pareja (no lo borran).
TEST_F(ServicioApuntesTest, BorrarUnLadoDeUnTraspaso)
{
    tIdsTraspaso ids;
    ASSERT_TRUE(CambioAceptado(d, [&](tServicioApuntes &s) {
        ids = s.Traspasar(1, A, QDate(2024, 1, 21), B, QDate(2024, 1, 21), Dinero::DesdeUnidades(300), {});
    }));
    // ASSERT makes sure exactly one pair row exists before the deletion cases run.
    const qint64 parejas = Valor(QStringLiteral("SELECT count(*) FROM AuxParejasTraspaso")).toLongLong();
    ASSERT_EQ(parejas, 1);
    struct Caso {
        const char *nombre;
        std::function<void(tServicioApuntes &)> borrar;
        qint64 quedan; // apuntes del traspaso que siguen
    };
    // Deleting either side through the service removes both entries. A cascade by account or a
    // batch removes only the named side. Every case removes the pair row.
    const Caso casos[] = {
        {"el de recepción, por el editor", [&](tServicioApuntes &s) { s.Eliminar(ids.recepcion); }, 0},
        {"el de envío, por el editor", [&](tServicioApuntes &s) { s.Eliminar(ids.envio); }, 0},
        {"la cuenta de recepción en cascada",
         [&](tServicioApuntes &s) { s.EliminarPorCatalogo(QStringLiteral("pCuenta"), B); }, 1},
        {"un lote (deshacer una importación)",
         [&](tServicioApuntes &) {
             // The batch is finished explicitly with Terminar inside the case's transaction, so
             // its work is rolled back with the rest.
             tLoteApuntes lote(d);
             lote.Eliminar(ids.recepcion);
             lote.Terminar();
         },
         1},
    };
    const QString inicial = Foto();
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        tTransaccion t(d.DbVelquin);
        tServicioApuntes s(d);
        caso.borrar(s);
        // quedan is 0 when both transfer entries went and 1 when only the named side was removed.
        EXPECT_EQ(Valor(QStringLiteral("SELECT count(*) FROM BdApuntes WHERE IdRegistro IN (?1, ?2)"),
                        {ids.envio, ids.recepcion})
                      .toLongLong(),
                  caso.quedan);
        EXPECT_EQ(Valor(QStringLiteral("SELECT count(*) FROM AuxParejasTraspaso")).toLongLong(), 0);
        // Even with one side still stored, it reports no partner.
        EXPECT_EQ(s.Pareja(ids.envio), 0);
        EXPECT_EQ(Discrepancia(d.DbVelquin), QString());
        t.Deshacer();
        ASSERT_EQ(Foto(), inicial);
    }
}

// Ninguna alta ni cambio con una contabilidad, cuenta, clase o grupo que no existen, o
// con un grupo de otra clase: ni por el servicio ni por un lote (importación, datos de
// demostración).
TEST_F(ServicioApuntesTest, ReferenciasQueNoExistenSeNieganEnCadaCamino)
{
    // Clase 1 "Grupos Especiales" con el grupo 1 "Traspasos"; clase 2 "Ingresos y Gastos".
    struct Caso {
        const char *nombre;
        std::function<void(tApunte &)> estropear;
        QString mensaje;
    };
    // Each case breaks one reference of an otherwise valid entry and gives the exact message
    // expected.
    const Caso casos[] = {
        {"contabilidad", [](tApunte &a) { a.conta = 99; }, QStringLiteral("La contabilidad del apunte no existe.")},
        {"sin contabilidad", [](tApunte &a) { a.conta = 0; }, QStringLiteral("La contabilidad del apunte no existe.")},
        {"cuenta", [](tApunte &a) { a.cuenta = 99; }, QStringLiteral("La cuenta del apunte no existe.")},
        {"clase", [](tApunte &a) { a.clase = 99; }, QStringLiteral("La clase del apunte no existe.")},
        {"grupo", [](tApunte &a) { a.grupo = 999; }, QStringLiteral("El grupo del apunte no existe.")},
        {"grupo de otra clase", [](tApunte &a) { a.clase = 2; }, QStringLiteral("El grupo del apunte no es de su clase.")},
    };
    struct Camino {
        const char *nombre;
        std::function<void(tServicioApuntes &, const tApunte &)> grabar;
    };
    // These are the four ways an entry can be stored. Each path must give the same message for
    // each broken reference.
    const Camino caminos[] = {
        {"alta", [](tServicioApuntes &s, const tApunte &a) { s.Anadir(a); }},
        {"cambio", [&](tServicioApuntes &s, const tApunte &a) { tApunte x = a; x.id = a2; s.Cambiar(x); }},
        {"lote", [&](tServicioApuntes &, const tApunte &a) { tLoteApuntes(d).Anadir(a); }},
        {"traspaso",
         [](tServicioApuntes &s, const tApunte &a) {
             // The receiving side is a copy with tipo 0, so both sides carry the same broken
             // reference.
             tApunte r = a;
             r.tipo = 0;
             s.AnadirTraspaso(a, r);
         }},
    };
    const QString inicial = Foto();
    for (const Camino &camino : caminos)
        for (const Caso &caso : casos) {
            SCOPED_TRACE(QStringLiteral("%1: %2").arg(QLatin1String(camino.nombre), QString::fromUtf8(caso.nombre)).toStdString());
            // A valid entry on 2 January for A, so only the one field changed by estropear can
            // cause the refusal.
            tApunte a = Nuevo(A, 2, 1, 5);
            caso.estropear(a);
            tTransaccion t(d.DbVelquin);
            tServicioApuntes s(d);
            try {
                camino.grabar(s, a);
                // Reached only when no exception was thrown, which marks the test as failed.
                ADD_FAILURE() << "se grabó";
            } catch (const ErrorVelquin &e) {
                // The exact message is compared, so a refusal for some other reason fails the case
                // too.
                EXPECT_EQ(e.Mensaje(), caso.mensaje);
            }
            t.Deshacer();
            ASSERT_EQ(Foto(), inicial);
        }
}

} // namespace

namespace {

// Tabla de apuntes tal como la escribía la estructura 3 (filas por IdRegistro).
void EscribirApuntesEstructura3(const QString &ruta, qint64 secuencia)
{
    // Removes any earlier file, so the table is always created fresh in the old layout.
    QFile::remove(ruta);
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(ruta).constData(), &db), SQLITE_OK);
    // The old layout keeps rows by IdRegistro, with ids out of date order, two entries on the same
    // day and one entry with no account, date or saldo. The file also holds a stored transfer pair
    // (3, 9) and user_version 3.
    const char *sql =
        "PRAGMA page_size = 16384;"
        "CREATE TABLE \"BdApuntes\" (\"IdRegistro\" INTEGER PRIMARY KEY AUTOINCREMENT, \"pConta\" INTEGER, "
        "\"pCuenta\" INTEGER, \"pClase\" INTEGER, \"pGrupo\" INTEGER, \"pTipoOperacion\" INTEGER, \"Fecha\" TEXT, "
        "\"Concepto\" TEXT, \"Importe\" INTEGER, \"Saldo\" INTEGER, \"fConciliado\" INTEGER, \"mNotas\" TEXT);"
        "CREATE UNIQUE INDEX \"IndRegistro\" ON \"BdApuntes\"(\"IdRegistro\");"
        "CREATE INDEX \"IndApuntesFechas\" ON \"BdApuntes\"(\"Fecha\");"
        "CREATE INDEX \"IndApuntesClases\" ON \"BdApuntes\"(\"pClase\", \"Fecha\");"
        "CREATE INDEX \"IndApuntesGrupos\" ON \"BdApuntes\"(\"pClase\", \"pGrupo\", \"Fecha\");"
        "CREATE INDEX \"AuxApuntesCuentas\" ON \"BdApuntes\"(\"pCuenta\", \"Fecha\", \"IdRegistro\", "
        "\"pTipoOperacion\", \"Importe\", \"pConta\", \"pClase\", \"pGrupo\");"
        "CREATE TABLE \"AuxRecuentos\" (\"Clase\" INTEGER NOT NULL, \"Clave\" INTEGER NOT NULL, "
        "\"Apuntes\" INTEGER NOT NULL, PRIMARY KEY (\"Clase\", \"Clave\")) WITHOUT ROWID;"
        "CREATE TRIGGER \"AuxApuntesAlta\" AFTER INSERT ON \"BdApuntes\" BEGIN SELECT 1; END;"
        "INSERT INTO BdApuntes VALUES (3, 1, 2, 1, 1, 1, '2024-01-05', 'Luz', 450000, -450000, 1, 'Nota');"
        "INSERT INTO BdApuntes VALUES (5, 1, 1, 1, 1, 0, '2024-01-01', 'Nómina', 15000000, 15000000, 0, NULL);"
        "INSERT INTO BdApuntes VALUES (9, 2, 2, 1, 2, 0, '2024-01-03', 'Regalo', 100000, 100000, 0, NULL);"
        "INSERT INTO BdApuntes VALUES (12, 1, 1, 1, 1, 1, '2024-01-01', 'Pan', 12345, 14987655, 0, NULL);"
        "INSERT INTO BdApuntes VALUES (13, 1, NULL, 1, 1, 1, NULL, 'Sin cuenta', 100, NULL, 0, NULL);"
        "CREATE TABLE \"AuxParejasTraspaso\" (\"IdRegistro\" INTEGER PRIMARY KEY AUTOINCREMENT, "
        "\"IdEnvio\" INTEGER NOT NULL, \"IdRecepcion\" INTEGER NOT NULL);"
        "INSERT INTO AuxParejasTraspaso (IdEnvio, IdRecepcion) VALUES (3, 9);"
        "PRAGMA user_version = 3;";
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    // Setting the AUTOINCREMENT counter above the highest stored id makes ids up to secuencia
    // count as already given.
    const QByteArray seq = QStringLiteral("UPDATE sqlite_sequence SET seq = %1 WHERE name = 'BdApuntes'")
                               .arg(secuencia)
                               .toUtf8();
    ASSERT_EQ(sqlite3_exec(db, seq.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    // Closed before the test opens the folder, so the data module sees the finished file.
    sqlite3_close(db);
}

// Starting the data module on an old-layout folder converts the table and keeps every typed value,
// the transfer pairs and the id counter.
TEST(ConversionApuntes, CarpetaDeLaEstructuraAnteriorSeConvierteSinPerderNada)
{
    RelojFijo reloj;
    Respondedor resp;
    DatosTemporales datos;
    const QString ruta = datos.Ruta(QStringLiteral("BdApuntes"));
    EscribirApuntesEstructura3(ruta, 20); // el 14..20 se dieron y se borraron
    // Renders each row as text joined by '|', with NULLs as "-", so the rows before and after
    // conversion can be compared as lists.
    auto filas = [&](tConexion &db) {
        tUsoConexion uso(db);
        QStringList l;
        tSentencia s(db, QStringLiteral("SELECT IdRegistro, pConta, pCuenta, pClase, pGrupo, pTipoOperacion, "
                                        "ifnull(Fecha, ''), Concepto, Importe, Saldo, fConciliado, mNotas "
                                        "FROM BdApuntes ORDER BY IdRegistro"));
        while (s.Paso()) {
            QStringList f;
            for (int i = 0; i < s.Columnas(); ++i)
                f << (s.EsNulo(i) ? QStringLiteral("-") : s.Texto(i));
            l << f.join(QLatin1Char('|'));
        }
        return l;
    };
    tConexion vieja(QStringLiteral("Vieja"));
    vieja.FijarCarpeta(datos.Carpeta());
    vieja.FijarTablas({QStringLiteral("BdApuntes")});
    // Table checks are turned off so the old layout can be read without first being converted.
    vieja.FijarComprobacionTablas(false);
    QStringList antes = filas(vieja);
    // Closed before the data module opens the same file to convert it.
    vieja.Cerrar();
    // The row with no account is expected to come back with account 0 instead of NULL.
    antes.replaceInStrings(QStringLiteral("13|1|-|"), QStringLiteral("13|1|0|")); // sin cuenta: la cuenta 0

    // Al iniciar el módulo de datos la tabla queda en la estructura nueva con todo lo tecleado.
    TFormDatos d;
    d.FijarCarpetaDatos(datos.Carpeta());
    d.Iniciar();
    // The table must report the grouped-by-account layout version after Iniciar.
    EXPECT_EQ(d.DbVelquin.VersionEstructura(QStringLiteral("BdApuntes")), kVersionApuntesAgrupados);
    EXPECT_EQ(filas(d.DbVelquin), antes);
    // The stored pair (3, 9) still links the two entries after conversion.
    EXPECT_EQ(tServicioApuntes(d).Pareja(3), 9); // las parejas de los traspasos siguen junto a los apuntes
    // No leftover backup folder is expected after a successful conversion.
    EXPECT_FALSE(QDir(datos.Carpeta() + QStringLiteral("/.copia-conversion")).exists());
    {
        tUsoConexion uso(d.DbVelquin);
        // The converted table's stored definition must use WITHOUT ROWID.
        EXPECT_EQ(d.DbVelquin.ValorUnico(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'BdApuntes'"))
                      .toString()
                      .contains(QStringLiteral("WITHOUT ROWID")),
                  true);
        // Recuentos de nuevo al día.
        EXPECT_EQ(d.DbVelquin.ValorUnico(QStringLiteral("SELECT Apuntes FROM AuxRecuentos WHERE Clase = 1 AND Clave = 2"))
                      .toLongLong(),
                  2);
    }
    // El diario lee los apuntes en su orden y el servicio sigue numerando tras el mayor dado.
    d.TblApuntes.AplicarFiltro(QString());
    // All five rows are listed, including the one with no account.
    EXPECT_EQ(d.TblApuntes.RecordCount(), 5);
    d.TblApuntes.First();
    // Row 13 has no date and comes first. Rows 5 and 12 are both on 1 January, and 5 comes before
    // 12.
    EXPECT_EQ(d.TblApuntes.IdActual(), 13);
    d.TblApuntes.Next();
    EXPECT_EQ(d.TblApuntes.IdActual(), 5);
    qint64 id = 0;
    {
        tTransaccion t(d.DbVelquin);
        // Account 1 is created here, so the new entry has an existing account to refer to.
        d.DbVelquin.Ejecutar(QStringLiteral("INSERT INTO BdCuentas (Cuenta, IndCuenta) VALUES ('Banco', 1)"));
        tApunte a;
        a.conta = a.cuenta = a.clase = a.grupo = 1;
        a.fecha = QDate(2024, 1, 2);
        a.importe = Dinero::DesdeUnidades(1);
        id = tServicioApuntes(d).Anadir(a);
        t.Confirmar();
    }
    // The counter was 20, so the next id given is 21, not 14.
    EXPECT_EQ(id, 21);
    // Un número dado no vuelve a darse aunque se borre el último apunte.
    {
        tTransaccion t(d.DbVelquin);
        tServicioApuntes s(d);
        s.Eliminar(id);
        tApunte a;
        a.conta = a.cuenta = a.clase = a.grupo = 1;
        a.fecha = QDate(2024, 1, 3);
        a.importe = Dinero::DesdeUnidades(2);
        // 21 was deleted in the same transaction, yet the next id is 22, so a given id is never
        // reused.
        EXPECT_EQ(s.Anadir(a), 22);
        t.Confirmar();
    }
    // Una segunda vez no hay nada que convertir.
    EXPECT_FALSE(ConvertirApuntesAgrupadosPorCuenta(datos.Carpeta()));
}

// A conversion that fails part-way must leave the file byte for byte as before and no backup
// folder behind.
TEST(ConversionApuntes, UnFalloDejaElFicheroComoEstaba)
{
    DatosTemporales datos;
    const QString ruta = datos.Ruta(QStringLiteral("BdApuntes"));
    EscribirApuntesEstructura3(ruta, 13);
    // Una tabla que estorba al paso intermedio: la conversión falla a medias y se deshace.
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(ruta).constData(), &db), SQLITE_OK);
        // A table with the name used by the intermediate step already exists in the file, which
        // makes the conversion fail.
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE BdApuntesAnterior (x)", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The whole file is kept in memory so it can be compared byte for byte after the failed
    // conversion.
    const QByteArray antes = f.readAll();
    f.close();
    // Any std::exception is accepted as the failure.
    EXPECT_THROW(ConvertirApuntesAgrupadosPorCuenta(datos.Carpeta()), std::exception);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Identical bytes show the failed conversion's rollback left nothing in the file.
    EXPECT_EQ(f.readAll(), antes);
    // Sin copias sueltas en la carpeta de datos: la vuelta atrás es de la transacción.
    EXPECT_FALSE(QDir(datos.Carpeta() + QStringLiteral("/.copia-conversion")).exists());
}

} // namespace
