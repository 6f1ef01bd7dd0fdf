/*
 * Checks that the stored running balances of apuntes and accounts always agree with their amounts
 * and opening balances. The first test runs a seeded random mix of adds, edits, deletes and
 * opening-balance changes through the shared helpers, and calls Discrepancia after every step. The
 * second forks a child that keeps raising account 1's opening balance and recalculating the whole
 * account in one transaction after another. The parent kills the child with SIGKILL at a random
 * moment, reopens the files, and checks that each file passes integrity_check. It also checks that
 * the account and its apuntes reflect a whole number of committed transactions. The child reports
 * each begun and each committed transaction through a pipe, read by Anotaciones, so the parent
 * knows how many must have survived.
 */
#include <gtest/gtest.h>
#include <chrono>
#include <cstring>
#include <csignal>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

#include "core/datos/ApoyoDatos.h"
#include "core/comun/Excepcion.h"
#include "core/comun/Reloj.h"
#include "support/Respondedor.h"

using namespace velquin;
using namespace velquin::pruebas;

namespace {

class SaldosTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        d.FijarCarpetaDatos(datos.Carpeta());
        d.Iniciar();
    }
    void TearDown() override
    {
        EXPECT_TRUE(resp.Completo()) << qPrintable(resp.Informe());
    }

    RelojFijo reloj;
    Respondedor resp;
    DatosTemporales datos;
    TFormDatos d;
};

TEST_F(SaldosTest, InvarianteTrasAltasCambiosBajasYSaldosIniciales)
{
    // The fixed seed makes the 400 steps repeatable, so the step number and action in a failure
    // message point to the same operation on every run.
    std::mt19937 azar(20240305);
    auto entre = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(azar); };

    // Dos contabilidades y cuatro cuentas con saldos iniciales distintos.
    {
        // Adds a second contabilidad with key 2, so aleatorio can pick either 1 or 2.
        tTransaccion t(d.DbVelquin);
        d.TblContas.Append();
        d.TblContas.FijarTexto(QStringLiteral("Conta"), QStringLiteral("Negocio"));
        d.TblContas.FijarEntero(QStringLiteral("IndConta"), 2);
        d.TblContas.FijarFecha(QStringLiteral("UltFecha"), Hoy()); // como la ventana de contabilidades
        d.TblContas.FijarEntero(QStringLiteral("NumApuntes"), 0);
        d.TblContas.Post();
        t.Confirmar();
    }
    QList<qint64> cuentas;
    for (int i = 0; i < 4; ++i)
        cuentas << AnadirCuenta(d, QStringLiteral("Cuenta %1").arg(i), Dinero::DesdeCentimos(entre(-50000, 50000)));

    auto aleatorio = [&] {
        DatosApunte a;
        a.conta = entre(1, 2);
        a.cuenta = cuentas[entre(0, 3)];
        // Only 41 dates are available for about 400 steps, so many apuntes share a day and ties in
        // the order by date are exercised.
        a.fecha = QDate(2024, 1, 1).addDays(entre(0, 40)); // muchos en el mismo día
        // Tipo 2 comes up roughly one time in ten; otherwise it is 0 or 1 with equal chance.
        a.tipo = entre(0, 9) == 0 ? 2 : entre(0, 1);
        a.importe = Dinero::DesdeCentimos(entre(1, 250000));
        a.concepto = QStringLiteral("Op");
        return a;
    };
    // Reads the apunte as stored by moving to its bookmark, so every edit starts from the current
    // values rather than from what was last generated.
    auto leer = [&](qint64 id) {
        DatosApunte a;
        EXPECT_TRUE(d.TblEdApuntes.IrAMarcador(id));
        a.conta = d.TblEdApuntes.Entero(QStringLiteral("pConta"));
        a.cuenta = d.TblEdApuntes.Entero(QStringLiteral("pCuenta"));
        a.clase = d.TblEdApuntes.Entero(QStringLiteral("pClase"));
        a.grupo = d.TblEdApuntes.Entero(QStringLiteral("pGrupo"));
        a.tipo = d.TblEdApuntes.Entero(QStringLiteral("pTipoOperacion"));
        a.fecha = d.TblEdApuntes.Fecha(QStringLiteral("Fecha"));
        a.importe = d.TblEdApuntes.Importe(QStringLiteral("Importe"));
        a.concepto = d.TblEdApuntes.Texto(QStringLiteral("Concepto"));
        return a;
    };

    QList<qint64> vivos;
    int altas = 0, cambios = 0, bajas = 0, iniciales = 0, deshechas = 0;
    // op below 45 adds, 45–79 edits, 80–92 deletes, and 93–99 changes an opening balance. With no
    // live apuntes, the step always adds.
    for (int paso = 0; paso < 400; ++paso) {
        const int op = entre(0, 99);
        QString hecho;
        if (op < 45 || vivos.isEmpty()) {
            // When deshacer is true, the add is not confirmed. The apunte is then not tracked, and
            // the count at the end shows whether it left a row behind.
            const bool deshacer = entre(0, 9) == 0; // a veces el cambio no se confirma
            const qint64 id = AnadirApunte(d, aleatorio(), deshacer);
            if (deshacer) {
                ++deshechas;
                hecho = QStringLiteral("alta deshecha");
            } else {
                ASSERT_GT(id, 0);
                vivos << id;
                ++altas;
                hecho = QStringLiteral("alta %1").arg(id);
            }
        } else if (op < 80) {
            const qint64 id = vivos[entre(0, int(vivos.size()) - 1)];
            DatosApunte a = leer(id);
            switch (entre(0, 4)) {
            case 0: a.fecha = a.fecha.addDays(entre(-15, 15)); break;
            case 1: a.cuenta = cuentas[entre(0, 3)]; break;
            case 2: a.importe = Dinero::DesdeCentimos(entre(1, 250000)); break;
            // 0 becomes 1, while 1 or 2 becomes 0.
            case 3: a.tipo = 1 - (a.tipo == 0 ? 0 : 1); break;
            default: a = aleatorio(); break;
            }
            ASSERT_TRUE(EditarApunte(d, id, a));
            ++cambios;
            hecho = QStringLiteral("cambio %1").arg(id);
        } else if (op < 93) {
            const int i = entre(0, int(vivos.size()) - 1);
            ASSERT_TRUE(BorrarApunte(d, vivos[i]));
            // The id is read before removeAt, so the message names the apunte that was deleted.
            hecho = QStringLiteral("baja %1").arg(vivos[i]);
            vivos.removeAt(i);
            ++bajas;
        } else {
            const qint64 c = cuentas[entre(0, 3)];
            ASSERT_TRUE(CambiarSaldoInicial(d, c, Dinero::DesdeCentimos(entre(-90000, 90000))));
            ++iniciales;
            hecho = QStringLiteral("saldo inicial de %1").arg(c);
        }
        // No helper may leave a transaction open between steps, or the next step's work would join
        // it.
        ASSERT_FALSE(d.DbVelquin.EnTransaccion());
        const QString error = Discrepancia(d.DbVelquin);
        ASSERT_TRUE(error.isEmpty()) << "paso " << paso << " (" << qPrintable(hecho) << "): " << qPrintable(error);
    }
    // These lower bounds confirm that the seed exercised every kind of step a fair number of
    // times.
    EXPECT_GT(altas, 100);
    EXPECT_GT(cambios, 80);
    EXPECT_GT(bajas, 20);
    EXPECT_GT(iniciales, 10);
    EXPECT_GT(deshechas, 5);
    tUsoConexion uso(d.DbVelquin);
    // The row count matches the live list only if no undone add left a row and no delete missed
    // one.
    EXPECT_EQ(d.DbVelquin.ValorUnico(QStringLiteral("SELECT count(*) FROM BdApuntes")).toLongLong(), vivos.size());
}

// --- Caída a mitad de un recálculo grande ------------------------------------

struct Estado {
    // A snapshot of account 1, read as raw stored integers: its opening balance, its balance, and
    // the sum of its apuntes' balances.
    qint64 saldoInicial = 0;
    qint64 saldoCuenta = 0;
    qint64 sumaSaldos = 0;
};

Estado LeerEstado(tConexion &db)
{
    tUsoConexion uso(db);
    Estado e;
    e.saldoInicial = db.ValorUnico(QStringLiteral("SELECT SaldoInicial FROM BdCuentas WHERE IndCuenta = 1")).toLongLong();
    e.saldoCuenta = db.ValorUnico(QStringLiteral("SELECT Saldo FROM BdCuentas WHERE IndCuenta = 1")).toLongLong();
    e.sumaSaldos = db.ValorUnico(QStringLiteral("SELECT sum(Saldo) FROM BdApuntes WHERE pCuenta = 1")).toLongLong();
    return e;
}

// Saldos recorridos en orden en C++ (sin SQL de ventana): true si cuadran con el inicial.
bool SaldosCuadran(tConexion &db, qint64 saldoInicial)
{
    tUsoConexion uso(db);
    // Balances accumulate in date order and then in IdRegistro order, the same order used for the
    // running balance of each row.
    tSentencia s(db, QStringLiteral("SELECT pTipoOperacion, Importe, Saldo FROM BdApuntes WHERE pCuenta = 1 "
                                    "ORDER BY Fecha, IdRegistro"));
    qint64 saldo = saldoInicial;
    while (s.Paso()) {
        // Tipo 0 adds and every other tipo subtracts. For example, an opening balance of 1000 with
        // a tipo 0 amount of 5 must give a stored balance of 1005.
        saldo += s.Entero(0) == 0 ? s.Entero(1) : -s.Entero(1);
        if (s.Entero(2) != saldo)
            return false;
    }
    return true;
}

// Lee del tubo lo que el hijo anotó: 'B' k al empezar la transacción k y 'C' k al confirmarla.
struct Anotaciones {
    // Highest transaction number seen begun and seen committed.
    qint64 empezada = 0;
    qint64 confirmada = 0;
    // Each note is one mark byte followed by the 8 bytes of k. A short read or end of file returns
    // false; 'C' updates confirmada and any other mark updates empezada.
    bool Leer(int fd)
    {
        char marca;
        qint64 k;
        if (::read(fd, &marca, 1) != 1 || ::read(fd, &k, sizeof k) != qint64(sizeof k))
            return false;
        (marca == 'C' ? confirmada : empezada) = k;
        return true;
    }
};

TEST(CaidaDuranteRecalculo, TrasMatarElProcesoCadaFicheroEstaIntactoYEnUnEstadoCompleto)
{
    RelojFijo reloj;
    DatosTemporales datos;
    // 20000 apuntes at 5 per day make the recalculation large enough to be interrupted in the
    // middle.
    constexpr int kApuntes = 20000;
    std::chrono::microseconds duracion{};
    {
        TFormDatos d;
        d.FijarCarpetaDatos(datos.Carpeta());
        d.Iniciar();
        AnadirCuenta(d, QStringLiteral("Banco"), Dinero::DesdeUnidades(1000));
        tTransaccion t(d.DbVelquin);
        tLoteApuntes lote(d);
        for (int i = 0; i < kApuntes; ++i) {
            tApunte a;
            a.conta = a.cuenta = a.clase = a.grupo = 1;
            a.tipo = i % 3 == 0 ? 0 : 1;
            a.fecha = QDate(2000, 1, 1).addDays(i / 5);
            a.concepto = QStringLiteral("Apunte");
            // Amounts cycle through 10000 to 909999 ten-thousandths, a different value for each
            // apunte.
            a.importe = Dinero::DesdeDiezmilesimas(10000 + (i * 7919) % 900000);
            lote.Anadir(a);
        }
        lote.Terminar();
        t.Confirmar();
        // Duración de un recálculo completo con su confirmación en esta máquina.
        const auto inicio = std::chrono::steady_clock::now();
        tTransaccion r(d.DbVelquin);
        tServicioApuntes(d).RecalcularCuenta(1);
        r.Confirmar();
        // The measured time bounds the random delay before each kill, at 0 to 2 × duracion.
        duracion = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - inicio);
    }

    std::mt19937 azar(77);
    int enMedio = 0; // vueltas que mataron al hijo tras alguna confirmación y dentro de otra transacción
    // At least 8 rounds run, and up to 30 while no round has killed the child mid-transaction.
    for (int vuelta = 0; vuelta < 8 || (enMedio == 0 && vuelta < 30); ++vuelta) {
        // A separate connection reads the state before the round and is closed again, so only the
        // child uses the files while it runs.
        tConexion db(QStringLiteral("Comprobacion"));
        db.FijarCarpeta(datos.Carpeta());
        db.FijarTablas(TablasConexionPrincipal());
        const Estado antes = LeerEstado(db);
        db.Cerrar();

        int tubo[2];
        ASSERT_EQ(::pipe(tubo), 0);
        const pid_t hijo = ::fork();
        ASSERT_GE(hijo, 0);
        if (hijo == 0) {
            // Hijo: sube el saldo inicial en k y recalcula toda la cuenta, una transacción
            // tras otra; anota en el tubo cada transacción empezada y cada confirmada.
            ::close(tubo[0]);
            TFormDatos d;
            d.FijarCarpetaDatos(datos.Carpeta());
            // Each note goes out in a single 9-byte write, so the parent never reads half a note.
            // A failed write ends the child with code 4.
            auto anotar = [&](char marca, qint64 k) {
                char buf[1 + sizeof k];
                buf[0] = marca;
                std::memcpy(buf + 1, &k, sizeof k);
                if (::write(tubo[1], buf, sizeof buf) != qint64(sizeof buf))
                    ::_exit(4);
            };
            // The loop never ends by itself; the child stops only when killed or through _exit.
            for (qint64 k = 1;; ++k) {
                tTransaccion t(d.DbVelquin);
                // 'B' is written after the transaction object exists and before anything is
                // changed. Being killed after it means that transaction may be incomplete.
                anotar('B', k);
                d.DbVelquin.Ejecutar(QStringLiteral("UPDATE BdCuentas SET SaldoInicial = SaldoInicial + ?1 "
                                                    "WHERE IndCuenta = 1"),
                                     {k});
                try {
                    tServicioApuntes(d).RecalcularCuenta(1);
                } catch (...) {
                    ::_exit(3);
                }
                t.Confirmar();
                anotar('C', k);
            }
        }
        ::close(tubo[1]);
        // Se espera a que el hijo confirme 1, 2 o 3 transacciones y se le mata en algún punto
        // de la siguiente o de la otra.
        const qint64 esperar = 1 + vuelta % 3;
        Anotaciones notas;
        // Blocks on the pipe until the child has reported the required commits; end of file before
        // then means the child died early.
        while (notas.confirmada < esperar)
            ASSERT_TRUE(notas.Leer(tubo[0])) << "el hijo terminó antes de tiempo";
        ::usleep(useconds_t(std::uniform_int_distribution<qint64>(0, 2 * duracion.count())(azar)));
        ::kill(hijo, SIGKILL);
        int estado = 0;
        ::waitpid(hijo, &estado, 0);
        // An exit without a signal means the child ended by itself, with code 3 or 4, so the round
        // is void.
        ASSERT_TRUE(WIFSIGNALED(estado)) << "el hijo terminó solo: " << WEXITSTATUS(estado);
        // Drains the notes written before the kill. The loop ends at end of file, because both
        // write ends of the pipe are now closed.
        while (notas.Leer(tubo[0])) {
        }
        ::close(tubo[0]);

        // Al abrir de nuevo, SQLite deshace con los diarios lo que quedó a medias.
        db.FijarCarpeta(datos.Carpeta());
        db.FijarTablas(TablasConexionPrincipal());
        {
            tUsoConexion uso(db);
            for (const QString &t : db.Tablas()) {
                // BdApuntes is checked through the main schema, and every other table name is used
                // as a schema name, so each file is checked on its own.
                const QString esquema = t == QStringLiteral("BdApuntes") ? QStringLiteral("main") : t;
                EXPECT_EQ(db.ValorUnico(QStringLiteral("PRAGMA %1.integrity_check").arg(esquema)).toString(),
                          QStringLiteral("ok"))
                    << qPrintable(t);
            }
        }
        const Estado despues = LeerEstado(db);
        // El saldo inicial es el de antes más 1 + 2 + ... + k: k transacciones confirmadas.
        qint64 k = 0, suma = 0;
        while (suma < despues.saldoInicial - antes.saldoInicial)
            suma += ++k;
        ASSERT_EQ(suma, despues.saldoInicial - antes.saldoInicial) << "vuelta " << vuelta;
        // Todo lo confirmado y anotado sigue ahí; como mucho, una más que no llegó a anotarse.
        EXPECT_GE(k, notas.confirmada) << "vuelta " << vuelta;
        EXPECT_LE(k, notas.confirmada + 1) << "vuelta " << vuelta;
        // Cuenta y apuntes en el estado de esa transacción, nunca mezclados.
        EXPECT_TRUE(SaldosCuadran(db, despues.saldoInicial)) << "vuelta " << vuelta;
        // Recalculating shifts the account balance exactly as much as the opening balance, so
        // their difference must not change.
        EXPECT_EQ(despues.saldoCuenta - despues.saldoInicial, antes.saldoCuenta - antes.saldoInicial);
        // Every one of the kApuntes balances shifts by the same rise. A rise of 6 therefore grows
        // the sum by 6 × 20000 = 120000.
        EXPECT_EQ(despues.sumaSaldos - antes.sumaSaldos, (despues.saldoInicial - antes.saldoInicial) * kApuntes);
        // Muerto dentro de una transacción empezada tras alguna confirmada, que no llegó a quedar.
        if (notas.confirmada >= 1 && notas.empezada == notas.confirmada + 1 && k == notas.confirmada)
            ++enMedio;
        db.Cerrar();
    }
    EXPECT_GT(enMedio, 0) << "ninguna vuelta mató al hijo a mitad de una transacción";
}

} // namespace
