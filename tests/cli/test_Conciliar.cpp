// `velquin conciliar` e `importar --conciliar`: propuesta con la diferencia y salida 2 sin
// grabar nada, cierre solo a diferencia cero ("1.250,00" y saldos negativos), salida CSV,
// y la importación de un Norma 43 que cuadra con el banco y queda conciliada en un paso.
#include <gtest/gtest.h>
#include <QTemporaryDir>

#include "../core/datos/ApoyoDatos.h"
#include "ApoyoOrdenes.h"
#include "core/bd/CrearBaseDatos.h"
#include "core/comun/Excepcion.h"
#include "core/conciliacion/Conciliacion.h"
#include "core/importar/Importacion.h"

using namespace velquin;
using velquin::pruebas::EjecutarVelquin;
using velquin::pruebas::ResultadoOrden;

namespace {

// Carpeta con la cuenta "Visa" (saldo inicial -250,50) y dos gastos en marzo y uno en abril.
void CarpetaConVisa(const QString &carpeta)
{
    // Seeds the data folder with tExcepcion logging switched off, and switches it back on once the
    // last entry is stored.
    CrearCarpetaDatosNueva(carpeta);
    tExcepcion::Instancia().FijarRegistroActivo(false);
    TFormDatos d;
    d.FijarCarpetaDatos(carpeta);
    d.Iniciar();
    const qint64 visa = pruebas::AnadirCuenta(d, QStringLiteral("Visa"), Dinero::DesdeCentimos(-25050));
    // Each tuple is (day, month, cents): 1.000,00 on 3 March, 0,25 on 20 March and 7,00 on 2
    // April, all in 2026. The amounts are positive, yet the expected balances below count them as
    // charges that lower the Visa balance.
    for (const auto &[dia, mes, centimos] : {std::tuple{3, 3, 100000}, {20, 3, 25}, {2, 4, 700}}) {
        pruebas::DatosApunte a;
        a.cuenta = visa;
        a.fecha = QDate(2026, mes, dia);
        a.importe = Dinero::DesdeCentimos(centimos);
        a.concepto = QStringLiteral("Compra");
        pruebas::AnadirApunte(d, a);
    }
    tExcepcion::Instancia().FijarRegistroActivo(true);
}

// Opens the folder again in this test process after each command has finished. It returns how many
// rows of AuxConciliaciones have fCerrada = 1, which shows what the external command actually
// stored.
qint64 Cerradas(const QString &carpeta)
{
    TFormDatos d;
    d.FijarCarpetaDatos(carpeta);
    d.Iniciar();
    // The tUsoConexion guard on DbVelquin is held while the single-value query runs.
    tUsoConexion uso(d.DbVelquin);
    return d.DbVelquin.ValorUnico(QStringLiteral("SELECT count(*) FROM AuxConciliaciones WHERE fCerrada = 1")).toLongLong();
}

} // namespace

TEST(OrdenConciliar, ProponeCierraSoloACeroYDiceLaDiferencia)
{
    QTemporaryDir home;
    const QString carpeta = home.filePath(QStringLiteral("Datos"));
    CarpetaConVisa(carpeta);
    const QStringList base{QStringLiteral("conciliar"), QStringLiteral("--carpeta"), carpeta, QStringLiteral("--cuenta"),
                           QStringLiteral("visa"), QStringLiteral("--fecha"), QStringLiteral("31/03/2026")};
    // -250,50 - 1.000,00 - 0,25 = -1.250,75
    struct Caso {
        // The balance as typed on the command line. The cases use both the "-1.250,00" style and
        // the plain "-1250.75" style.
        const char *saldo;
        QStringList extra;
        // Exit code expected from the command. The first case expects 2 and the others expect 0.
        int codigo;
        // Text searched for in the combined standard output and error.
        const char *texto;
        // Closed reconciliations expected after the run. The count is cumulative over the cases.
        qint64 cerradas;
    };
    // The order matters. First, closing at -1.250,00 is 0,75 away from -1.250,75, so the command
    // fails and stores nothing. Next, --csv only prints the proposal. Last, the exact balance
    // closes one reconciliation.
    const Caso casos[] = {
        {"-1.250,00", {QStringLiteral("--cerrar")}, 2, "diferencia de 0,75", 0},
        {"-1250.75", {QStringLiteral("--csv")}, 0, "Visa;2026-03;31/03/2026;-250,50;-1.000,25;-1.250,75;-1.250,75;0,00", 0},
        {"-1.250,75", {QStringLiteral("--cerrar")}, 0, "conciliado y cerrado", 1},
    };
    for (const Caso &c : casos) {
        const ResultadoOrden r =
            EjecutarVelquin(base + QStringList{QStringLiteral("--saldo"), QString::fromUtf8(c.saldo)} + c.extra,
                            home.path());
        SCOPED_TRACE(c.saldo);
        // Messages are checked on both streams joined, so a text passes whether it goes to
        // standard output or to standard error.
        const QString todo = r.salida + r.errores;
        EXPECT_EQ(r.codigo, c.codigo) << qPrintable(todo);
        EXPECT_TRUE(todo.contains(QString::fromUtf8(c.texto))) << qPrintable(todo);
        EXPECT_EQ(Cerradas(carpeta), c.cerradas);
    }
    // Lo de abril queda para el siguiente, que parte del saldo final del cerrado.
    const ResultadoOrden r = EjecutarVelquin({QStringLiteral("conciliar"), QStringLiteral("--carpeta"), carpeta,
                                              QStringLiteral("--cuenta"), QStringLiteral("Visa"), QStringLiteral("--fecha"),
                                              QStringLiteral("30/04/2026"), QStringLiteral("--saldo"),
                                              QStringLiteral("-1.257,75")},
                                             home.path());
    // The April statement starts from the closed March balance of -1.250,75. Subtracting the 7,00
    // April charge gives -1.257,75, which is the balance passed here.
    EXPECT_EQ(r.codigo, 0) << qPrintable(r.salida + r.errores);
    EXPECT_TRUE(r.salida.contains(QStringLiteral("Saldo inicial -1.250,75"))) << qPrintable(r.salida);
    // Sin fecha ni saldo: uso incorrecto.
    EXPECT_EQ(EjecutarVelquin(base, home.path()).codigo, 1);
}

TEST(OrdenConciliar, ImportarNorma43YConciliarEnUnPaso)
{
    QTemporaryDir home;
    const QString carpeta = home.filePath(QStringLiteral("Datos"));
    CrearCarpetaDatosNueva(carpeta);
    {
        tExcepcion::Instancia().FijarRegistroActivo(false);
        TFormDatos d;
        d.FijarCarpetaDatos(carpeta);
        d.Iniciar();
        // Caixa opens with a balance of 1.500,00 before the Norma 43 import.
        pruebas::AnadirCuenta(d, QStringLiteral("Caixa"), Dinero::DesdeUnidades(1500));
        tUsoConexion uso(d.DbVelquin);
        // Any group except 'Traspasos' is taken, with LIMIT 1, to be the target of the rules
        // below.
        const qint64 grupo =
            d.DbVelquin.ValorUnico(QStringLiteral("SELECT IdRegistro FROM BdGrupos WHERE Grupo <> 'Traspasos' LIMIT 1"))
                .toLongLong();
        // One rule per text stores that text with the chosen group.
        for (const char *texto : {"luz", "compra", "seguros", "comisiones"})
            GuardarRegla(d.DbConfiguracion, {0, QString::fromLatin1(texto), 0, grupo, 0});
        tExcepcion::Instancia().FijarRegistroActivo(true);
    }
    // --cuenta-fichero 1 picks the first account in dos_cuentas.n43 to import into Caixa.
    // --conciliar makes the same run reconcile as well. The checks below expect 4 entries, the
    // statement 2024-01 and one closed reconciliation.
    const ResultadoOrden r = EjecutarVelquin(
        {QStringLiteral("importar"), QStringLiteral(VELQUIN_MUESTRAS_IMPORTAR "/dos_cuentas.n43"),
         QStringLiteral("--carpeta"), carpeta, QStringLiteral("--cuenta"), QStringLiteral("Caixa"),
         QStringLiteral("--cuenta-fichero"), QStringLiteral("1"), QStringLiteral("--conciliar")},
        home.path());
    const QString todo = r.salida + r.errores;
    EXPECT_EQ(r.codigo, 0) << qPrintable(todo);
    EXPECT_TRUE(todo.contains(QStringLiteral("Importados 4"))) << qPrintable(todo);
    EXPECT_TRUE(todo.contains(QStringLiteral("Cuadra con el banco: extracto 2024-01 de Caixa"))) << qPrintable(todo);
    EXPECT_EQ(Cerradas(carpeta), 1);
}
