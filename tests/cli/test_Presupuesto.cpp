// `velquin presupuesto` y `velquin prevision` sobre una carpeta de demostración:
// lo real de cada grupo y mes es la suma de sus apuntes calculada aparte en SQL
// (sin traspasos, las devoluciones restando), "Sin presupuestar" lleva el resto, y
// la previsión sale en orden de fecha con su saldo corrido.
#include <gtest/gtest.h>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>

#include "../core/informes/ApoyoInformes.h"
#include "ApoyoOrdenes.h"
#include "core/bd/Conexion.h"
#include "core/bd/Esquema.h"
#include "core/comun/Dinero.h"
#include "core/datos/ModuloDatos.h"
#include "core/presupuestos/Presupuestos.h"

using namespace velquin;
using velquin::pruebas::EjecutarVelquin;
using velquin::pruebas::FilasCsv;
using velquin::pruebas::ResultadoOrden;

namespace {

// Shared fixture state, filled once by CarpetaDemo. dir owns the generated data folder, so it must
// live as long as the static Demo. indConta, anio, gasto and ingreso are keys read back from that
// data and are later bound as SQL parameters by the tests.
struct Demo {
    QTemporaryDir dir;
    QString carpeta;
    QString conta;
    qint64 indConta = 0;
    int anio = 0;
    qint64 gasto = 0, ingreso = 0; // grupos presupuestados
};

// Opens a connection on the given folder with the main connection's tables and returns only the
// first value of the query. The tUsoConexion guard is scoped to this call, so every helper query
// stands apart from the command-line process under test.
QVariant Sql(const QString &carpeta, const QString &sql, const QVariantList &p = {})
{
    tConexion db(QStringLiteral("PruebaPresupuesto"));
    db.FijarCarpeta(carpeta);
    db.FijarTablas(TablasConexionPrincipal());
    tUsoConexion uso(db);
    return db.ValorUnico(sql, p);
}

// Neto (ingresos menos gastos) de un grupo en un mes, sin el grupo de traspasos.
qint64 NetoIndependiente(const Demo &demo, const QString &donde)
{
    // The caller's condition is appended after a trailing AND, so donde must be a complete boolean
    // expression on alias a. Operation type 0 adds and any other type subtracts: an income of 50
    // and an expense of 20 in the same month give 30. The year is compared against the first four
    // characters of Fecha.
    return Sql(demo.carpeta,
               QStringLiteral("SELECT ifnull(sum(CASE WHEN a.pTipoOperacion = 0 THEN a.Importe ELSE -a.Importe END), 0) "
                              "FROM BdApuntes AS a WHERE a.pConta = ?1 AND substr(a.Fecha, 1, 4) = ?2 AND a.pGrupo NOT IN "
                              "(SELECT g.IndGrupo FROM BdGrupos AS g, BdClases AS c WHERE g.pClase = c.IndClase AND "
                              "g.Grupo = 'Traspasos' AND c.Clase = 'Grupos Especiales') AND ") +
                   donde,
               {demo.indConta, QString::number(demo.anio)})
        .toLongLong();
}

// Carpeta de 3000 apuntes con un grupo de gastos y uno de ingresos presupuestados.
Demo &CarpetaDemo()
{
    // Built once per test process by a static lambda, so every test shares the same folder and
    // budgets. EXPECT_EQ is used because ASSERT_* macros cannot appear in a lambda that returns a
    // value; a failed generator run is reported, but setup continues.
    static Demo demo = [] {
        Demo d;
        d.carpeta = d.dir.filePath(QStringLiteral("Datos"));
        EXPECT_EQ(QProcess::execute(QStringLiteral(VELQUIN_GENERADOR_DEMO),
                                    {QStringLiteral("--apuntes"), QStringLiteral("3000"), QStringLiteral("--carpeta"),
                                     d.carpeta}),
                  0);
        // Picks the account with the most entries, then the year in which that account has the
        // most entries, so the checked year surely has data.
        d.indConta = Sql(d.carpeta, QStringLiteral("SELECT pConta FROM BdApuntes GROUP BY pConta ORDER BY count(*) DESC "
                                                   "LIMIT 1"))
                         .toLongLong();
        d.conta = Sql(d.carpeta, QStringLiteral("SELECT Conta FROM BdContas WHERE IndConta = ?1"), {d.indConta}).toString();
        d.anio = Sql(d.carpeta, QStringLiteral("SELECT substr(Fecha, 1, 4) FROM BdApuntes WHERE pConta = ?1 GROUP BY 1 "
                                               "ORDER BY count(*) DESC LIMIT 1"),
                     {d.indConta})
                     .toInt();
        // For one operation type, returns the most-used group outside the special-groups class.
        // This keeps transfers out of both budgeted groups; the calls below pass 1 for the expense
        // group and 0 for the income group.
        const auto grupo = [&](int tipo) {
            return Sql(d.carpeta,
                       QStringLiteral("SELECT pGrupo FROM BdApuntes WHERE pConta = ?1 AND pTipoOperacion = ?2 AND pClase "
                                      "NOT IN (SELECT IndClase FROM BdClases WHERE Clase = 'Grupos Especiales') GROUP BY "
                                      "pGrupo ORDER BY count(*) DESC LIMIT 1"),
                       {d.indConta, tipo})
                .toLongLong();
        };
        d.gasto = grupo(1);
        d.ingreso = grupo(0);
        TFormDatos datos;
        datos.FijarCarpetaDatos(d.carpeta);
        datos.Iniciar();
        tTransaccion t(datos.DbVelquin);
        tServicioPresupuestos s(datos);
        // The expense group gets 1200 units spread over the year, which the test reads back as 100
        // per month. The income group gets 1250.00 in month 3 only. Both writes go through one
        // transaction that is confirmed before the lambda returns.
        s.FijarImportes(d.indConta, d.gasto, d.anio, RepartirAnual(Dinero::DesdeUnidades(1200)), false);
        s.FijarImporte(d.indConta, d.ingreso, d.anio, 3, Dinero::DesdeCentimos(125000), true);
        t.Confirmar();
        return d;
    }();
    return demo;
}

// Each run gets a fresh temporary home directory and always targets the shared demo folder, so
// nothing left in a home directory carries over between runs.
ResultadoOrden Orden(const QStringList &args)
{
    QTemporaryDir home;
    return EjecutarVelquin(args + QStringList{QStringLiteral("--carpeta"), CarpetaDemo().carpeta}, home.path());
}

// Parses a CSV number with '.' as the decimal separator and no grouping character. It returns
// ten-thousandths so amounts compare as exact integers. A parse failure is reported together with
// the offending text.
qint64 Diez(const QString &numero)
{
    Dinero d;
    EXPECT_EQ(Dinero::DesdeTexto(numero, QLatin1Char('.'), QChar(), &d), Dinero::Lectura::Correcta) << qPrintable(numero);
    return d.Diezmilesimas();
}

} // namespace

// Produces the yearly budget CSV and checks each budgeted row against independent SQL sums. The
// unbudgeted rows are checked month by month against the net of every other group.
TEST(OrdenPresupuesto, LoRealCoincideConLasSumasDeLosApuntes)
{
    Demo &demo = CarpetaDemo();
    ASSERT_NE(demo.gasto, demo.ingreso);
    QTemporaryDir salida;
    const QString csv = salida.filePath(QStringLiteral("presupuesto.csv"));
    const ResultadoOrden r = Orden({QStringLiteral("presupuesto"), QStringLiteral("--contabilidad"), demo.conta,
                                    QStringLiteral("--anio"), QString::number(demo.anio), QStringLiteral("--csv"), csv});
    ASSERT_EQ(r.codigo, 0) << qPrintable(r.errores);
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QStringList> filas = FilasCsv(f.readAll());
    ASSERT_FALSE(filas.isEmpty());
    EXPECT_EQ(filas[0], QStringList({"Clase", "Grupo", "Mes", "Presupuestado", "Real", "Disponible"}));
    const QString gasto = Sql(demo.carpeta, QStringLiteral("SELECT Grupo FROM BdGrupos WHERE IndGrupo = ?1"), {demo.gasto})
                              .toString();
    const QString ingreso =
        Sql(demo.carpeta, QStringLiteral("SELECT Grupo FROM BdGrupos WHERE IndGrupo = ?1"), {demo.ingreso}).toString();
    // Sin presupuestar: los demás grupos, los de cada bloque por separado; juntos, el resto.
    QHash<int, qint64> sinNeto; // ingresos menos gastos de "Sin presupuestar"
    int vistos = 0;
    bool bloqueGastos = false; // primero los ingresos, después los gastos
    for (int i = 1; i < filas.size(); ++i) {
        const QStringList &c = filas[i];
        ASSERT_EQ(c.size(), 6);
        const int mes = c[2].toInt();
        ASSERT_TRUE(mes >= 1 && mes <= 12);
        // Picks the budgeted group id by row name and zero-pads the month. For example, month 3
        // becomes '03', which matches characters 6 and 7 of the stored date.
        const QString donde = QStringLiteral("a.pGrupo = %1 AND substr(a.Fecha, 6, 2) = '%2'").arg(c[1] == gasto ? demo.gasto : demo.ingreso).arg(mes, 2, 10, QLatin1Char('0'));
        if (c[1] == gasto) {
            bloqueGastos = true;
            EXPECT_EQ(Diez(c[3]), Dinero::DesdeUnidades(100).Diezmilesimas());
            // Real for the expense group is the negated net, so spending shows as positive. For
            // example, a net of −80 gives a Real of 80, and Disponible is then 100 − 80 = 20.
            EXPECT_EQ(Diez(c[4]), -NetoIndependiente(demo, donde)) << mes;
            EXPECT_EQ(Diez(c[5]), Diez(c[3]) - Diez(c[4]));
            ++vistos;
        } else if (c[1] == ingreso) {
            EXPECT_EQ(Diez(c[3]), mes == 3 ? Dinero::DesdeCentimos(125000).Diezmilesimas() : 0);
            // For income, the sign of the net is kept and Disponible is Real minus Presupuestado,
            // so earning more than planned gives a positive figure.
            EXPECT_EQ(Diez(c[4]), NetoIndependiente(demo, donde)) << mes;
            EXPECT_EQ(Diez(c[5]), Diez(c[4]) - Diez(c[3]));
            ++vistos;
        } else {
            ASSERT_EQ(c[1], kSinPresupuestar);
            EXPECT_EQ(Diez(c[3]), 0);
            // The unbudgeted bucket appears in both blocks. Rows in the expense block have their
            // Real sign flipped back to a net before being summed per month. This works only
            // because the expense group's own rows come before the expense block's unbudgeted rows
            // and set bloqueGastos.
            sinNeto[mes] += bloqueGastos ? -Diez(c[4]) : Diez(c[4]);
        }
    }
    // Two budgeted groups times twelve months.
    EXPECT_EQ(vistos, 24);
    for (int mes = 1; mes <= 12; ++mes) {
        const QString donde = QStringLiteral("a.pGrupo NOT IN (%1, %2) AND substr(a.Fecha, 6, 2) = '%3'")
                                  .arg(demo.gasto)
                                  .arg(demo.ingreso)
                                  .arg(mes, 2, 10, QLatin1Char('0'));
        // Compares each month's unbudgeted net with the net of every group other than the two
        // budgeted ones; transfers stay excluded inside NetoIndependiente.
        EXPECT_EQ(sinNeto.value(mes), NetoIndependiente(demo, donde)) << mes;
    }
}

TEST(OrdenPresupuesto, UnMesYErroresDeUso)
{
    Demo &demo = CarpetaDemo();
    QTemporaryDir salida;
    const QString csv = salida.filePath(QStringLiteral("marzo.csv"));
    const ResultadoOrden r = Orden({QStringLiteral("presupuesto"), QStringLiteral("--contabilidad"), demo.conta,
                                    QStringLiteral("--anio"), QString::number(demo.anio), QStringLiteral("--mes"),
                                    QStringLiteral("3"), QStringLiteral("--csv"), csv});
    ASSERT_EQ(r.codigo, 0) << qPrintable(r.errores);
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QStringList> filas = FilasCsv(f.readAll());
    // Only the rows for the requested month may appear.
    EXPECT_EQ(filas.size(), 1 + 4); // dos grupos y dos "Sin presupuestar"
    for (int i = 1; i < filas.size(); ++i)
        EXPECT_EQ(filas[i][2], QStringLiteral("3"));

    const QString anio = QString::number(demo.anio);
    // Each case either omits a required option, gives a non-numeric or out-of-range value, or
    // names something that does not exist. Every case must exit with code 1 and print an error
    // that names the subcommand.
    const QList<QStringList> malos = {
        {"presupuesto", "--contabilidad", demo.conta, "--csv", csv},
        {"presupuesto", "--anio", anio, "--csv", csv},
        {"presupuesto", "--contabilidad", demo.conta, "--anio", anio},
        {"presupuesto", "--contabilidad", demo.conta, "--anio", "dos mil", "--csv", csv},
        {"presupuesto", "--contabilidad", demo.conta, "--anio", anio, "--mes", "13", "--csv", csv},
        {"presupuesto", "--contabilidad", "No existe", "--anio", anio, "--csv", csv},
        {"prevision", "--cuenta", "No existe", "--csv", csv},
        {"prevision", "--csv", csv},
        {"prevision", "--cuenta", "a", "--meses", "25", "--csv", csv},
        {"prevision", "--cuenta", "a", "--meses", "0", "--csv", csv},
    };
    for (const QStringList &args : malos) {
        const ResultadoOrden m = Orden(args);
        EXPECT_EQ(m.codigo, 1) << qPrintable(args.join(' ')) << qPrintable(m.errores);
        EXPECT_TRUE(m.errores.contains(QStringLiteral("velquin ") + args[0])) << qPrintable(m.errores);
    }
}

TEST(OrdenPrevision, MovimientosEnOrdenConSuSaldo)
{
    Demo &demo = CarpetaDemo();
    // Uses the account with the most entries across the whole folder, since the test expects it to
    // have forecast movements.
    const QString cuenta = Sql(demo.carpeta, QStringLiteral("SELECT c.Cuenta FROM BdCuentas AS c ORDER BY (SELECT "
                                                            "count(*) FROM BdApuntes AS a WHERE a.pCuenta = c.IndCuenta) "
                                                            "DESC LIMIT 1"))
                               .toString();
    QTemporaryDir salida;
    for (const bool medias : {false, true}) {
        const QString csv = salida.filePath(QStringLiteral("prevision.csv"));
        QStringList args{QStringLiteral("prevision"), QStringLiteral("--cuenta"), cuenta, QStringLiteral("--meses"),
                         QStringLiteral("12"), QStringLiteral("--csv"), csv};
        // With --sin-medias, no row may start with "Gasto variable"; without it, at least one
        // must.
        if (!medias)
            args << QStringLiteral("--sin-medias");
        const ResultadoOrden r = Orden(args);
        ASSERT_EQ(r.codigo, 0) << qPrintable(r.errores);
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QList<QStringList> filas = FilasCsv(f.readAll());
        ASSERT_GE(filas.size(), 2) << "la cuenta más usada tiene movimientos previstos";
        EXPECT_EQ(filas[0], QStringList({"Fecha", "Concepto", "Importe", "Saldo"}));
        bool variable = false;
        // The loop starts at the second data row. Dates are compared as strings, so they must sort
        // chronologically. Each balance must equal the previous balance plus this row's amount, so
        // 100.00 followed by an amount of −30.00 must give 70.00.
        for (int i = 2; i < filas.size(); ++i) {
            EXPECT_LE(filas[i - 1][0], filas[i][0]);
            EXPECT_EQ(Diez(filas[i - 1][3]) + Diez(filas[i][2]), Diez(filas[i][3])) << i;
            variable = variable || filas[i][1].startsWith(QStringLiteral("Gasto variable"));
        }
        EXPECT_EQ(variable, medias);
    }
}
