// `velquin historial` y `velquin deshacer`: la lista y su hoja de cálculo, deshacer las
// últimas (simulado y de verdad, todas o ninguna), el rechazo con su motivo y los usos
// incorrectos.
#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

#include "../core/datos/ApoyoDatos.h"
#include "ApoyoOrdenes.h"
#include "core/bd/CrearBaseDatos.h"
#include "core/comun/Excepcion.h"
#include "core/historial/Historial.h"

using namespace velquin;
using velquin::pruebas::EjecutarVelquin;
using velquin::pruebas::ResultadoOrden;

namespace {

// Opens a fresh TFormDatos on the folder for every query, so it reads what the separate velquin
// process committed. The connection is in use only while tUsoConexion lives, and the single value
// comes back as a QVariant.
QVariant Valor(const QString &carpeta, const QString &sql)
{
    TFormDatos d;
    d.FijarCarpetaDatos(carpeta);
    d.Iniciar();
    tUsoConexion uso(d.DbVelquin);
    return d.DbVelquin.ValorUnico(sql);
}

// Carpeta nueva con la cuenta "Banco" y tres apuntes, cada uno su acción.
void CarpetaConTresApuntes(const QString &carpeta)
{
    CrearCarpetaDatosNueva(carpeta);
    // The tExcepcion registry is switched off while the fixture's rows are added and switched back
    // on at the end, so only these setup calls run with it disabled.
    tExcepcion::Instancia().FijarRegistroActivo(false);
    TFormDatos d;
    d.FijarCarpetaDatos(carpeta);
    d.Iniciar();
    // The account starts at 100 units. Each 10-unit entry below changes its balance, which the
    // deshacer test later reads back in ten-thousandths.
    const qint64 banco = pruebas::AnadirCuenta(d, QStringLiteral("Banco"), Dinero::DesdeUnidades(100));
    qint64 clase = 0, grupo = 0;
    {
        tUsoConexion uso(d.DbVelquin);
        // Takes the class and group index of the first group that is not 'Traspasos', so the
        // entries are ordinary ones. The inner block ends the statement and its connection use
        // before the entries are added.
        tSentencia s(d.DbVelquin, QStringLiteral("SELECT pClase, IndGrupo FROM BdGrupos WHERE Grupo <> 'Traspasos' LIMIT 1"));
        s.Paso();
        clase = s.Entero(0);
        grupo = s.Entero(1);
    }
    // "Luz; agua" carries the CSV separator on purpose: the historial CSV check later expects it
    // quoted inside a single field.
    for (const char *concepto : {"Pan", "Luz; agua", "Gasolina"}) {
        pruebas::DatosApunte a;
        a.cuenta = banco;
        a.clase = clase;
        a.grupo = grupo;
        a.fecha = QDate(2024, 2, 1);
        a.importe = Dinero::DesdeUnidades(10);
        a.concepto = QString::fromUtf8(concepto);
        // A zero result counts as a failed addition. EXPECT keeps going, so the remaining entries
        // are still added.
        EXPECT_NE(pruebas::AnadirApunte(d, a), 0);
    }
    tExcepcion::Instancia().FijarRegistroActivo(true);
}

} // namespace

TEST(OrdenHistorial, ListaYHojaDeCalculo)
{
    QTemporaryDir home;
    const QString carpeta = home.filePath(QStringLiteral("Datos"));
    CarpetaConTresApuntes(carpeta);
    // home.path() is the run's home directory, so each test works inside its own temporary
    // directory.
    ResultadoOrden r = EjecutarVelquin({QStringLiteral("historial"), QStringLiteral("--carpeta"), carpeta}, home.path());
    ASSERT_EQ(r.codigo, 0) << qPrintable(r.errores);
    // La más reciente primero.
    const qint64 gasolina = r.salida.indexOf(QStringLiteral("alta del apunte «Gasolina» (1 fila)"));
    const qint64 pan = r.salida.indexOf(QStringLiteral("alta del apunte «Pan» (1 fila)"));
    EXPECT_GE(gasolina, 0) << qPrintable(r.salida);
    EXPECT_GT(pan, gasolina);
    EXPECT_TRUE(r.salida.contains(QStringLiteral("alta de la cuenta Banco")));

    const QString csv = home.filePath(QStringLiteral("historial.csv"));
    r = EjecutarVelquin({QStringLiteral("historial"), QStringLiteral("--carpeta"), carpeta, QStringLiteral("--csv"), csv,
                         QStringLiteral("--desde"), QStringLiteral("01/01/2020")},
                        home.path());
    ASSERT_EQ(r.codigo, 0) << qPrintable(r.errores);
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(texto.startsWith(QStringLiteral("Fecha;Hora;Acción;Tipo;Filas"))) << qPrintable(texto);
    // El punto y coma de un concepto no parte la fila.
    EXPECT_TRUE(texto.contains(QStringLiteral("\"alta del apunte «Luz; agua»\";Apuntes;1"))) << qPrintable(texto);
    // Five CRLF line ends: the header plus one row for each of the fixture's four actions (the
    // account and its three entries).
    EXPECT_EQ(texto.count(QStringLiteral("\r\n")), 5);
}

TEST(OrdenDeshacer, SimulaDeshaceYRechazaSinTocarNada)
{
    QTemporaryDir home;
    const QString carpeta = home.filePath(QStringLiteral("Datos"));
    CarpetaConTresApuntes(carpeta);
    const QStringList base = {QStringLiteral("deshacer"), QStringLiteral("--carpeta"), carpeta};
    const QString apuntes = QStringLiteral("SELECT group_concat(Concepto, '/') FROM BdApuntes");

    // With --simular the command only announces what it would undo, and the table still holds all
    // three entries.
    ResultadoOrden r = EjecutarVelquin(base + QStringList{QStringLiteral("--ultimas"), QStringLiteral("2"),
                                                          QStringLiteral("--simular")},
                                       home.path());
    ASSERT_EQ(r.codigo, 0) << qPrintable(r.errores);
    EXPECT_TRUE(r.salida.contains(QStringLiteral("Se desharía:"))) << qPrintable(r.salida);
    EXPECT_EQ(Valor(carpeta, QStringLiteral("SELECT count(*) FROM BdApuntes")).toLongLong(), 3);

    // Undoing the last two removes Gasolina and "Luz; agua", which leaves only Pan.
    r = EjecutarVelquin(base + QStringList{QStringLiteral("--ultimas"), QStringLiteral("2")}, home.path());
    ASSERT_EQ(r.codigo, 0) << qPrintable(r.errores);
    EXPECT_TRUE(r.salida.contains(QStringLiteral("alta del apunte «Gasolina»"))) << qPrintable(r.salida);
    EXPECT_EQ(Valor(carpeta, apuntes).toString(), QStringLiteral("Pan"));
    // The balance is stored in ten-thousandths: the 100-unit start less the remaining 10-unit Pan
    // gives 90 × 10000 = 900000.
    EXPECT_EQ(Valor(carpeta, QStringLiteral("SELECT Saldo FROM BdCuentas")).toLongLong(), 90 * 10000);

    // Más de las que hay (quedan dos): no se deshace ninguna.
    r = EjecutarVelquin(base + QStringList{QStringLiteral("--ultimas"), QStringLiteral("40")}, home.path());
    EXPECT_EQ(r.codigo, 2);
    // The refusal is the "No hay nada que deshacer." message rather than a partial undo of the two
    // actions that do exist.
    EXPECT_TRUE(r.errores.contains(QStringLiteral("No hay nada que deshacer."))) << qPrintable(r.errores);
    EXPECT_EQ(Valor(carpeta, apuntes).toString(), QStringLiteral("Pan"));

    // "Pan" cambia por fuera del historial: deshacer su alta se rechaza con el motivo.
    {
        TFormDatos d;
        d.FijarCarpetaDatos(carpeta);
        d.Iniciar();
        tUsoConexion uso(d.DbVelquin);
        d.DbVelquin.Ejecutar(QStringLiteral("UPDATE BdApuntes SET Concepto = 'Pan duro'"));
    }
    // Without --ultimas, the newest remaining action is Pan's creation. The row no longer matches
    // what was recorded, so the command refuses, naming the entry by its current concept and date,
    // and the external edit survives.
    r = EjecutarVelquin(base, home.path());
    EXPECT_EQ(r.codigo, 2);
    EXPECT_TRUE(r.errores.contains(QStringLiteral("El apunte «Pan duro» del 01/02/2024 cambió después."))) << qPrintable(r.errores);
    EXPECT_EQ(Valor(carpeta, apuntes).toString(), QStringLiteral("Pan duro"));

}

TEST(OrdenDeshacer, UsosIncorrectos)
{
    QTemporaryDir home;
    // Each case pairs bad arguments with a fragment of the expected message: 0 and the non-numeric
    // "dos" both fail --ultimas, an extra positional word is rejected, and 31/02/2024 is an
    // impossible date.
    const struct {
        QStringList argumentos;
        const char *mensaje;
    } casos[] = {
        {{QStringLiteral("deshacer"), QStringLiteral("--ultimas"), QStringLiteral("0")}, "--ultimas necesita"},
        {{QStringLiteral("deshacer"), QStringLiteral("--ultimas"), QStringLiteral("dos")}, "--ultimas necesita"},
        {{QStringLiteral("deshacer"), QStringLiteral("otra")}, "Argumento de más: otra"},
        {{QStringLiteral("historial"), QStringLiteral("--desde"), QStringLiteral("31/02/2024")}, "no es válida"},
    };
    for (const auto &c : casos) {
        const ResultadoOrden r = EjecutarVelquin(c.argumentos, home.path());
        // None of these cases passes --carpeta, yet each is still expected to end with the
        // usage-error code 1.
        EXPECT_EQ(r.codigo, 1) << qPrintable(c.argumentos.join(' '));
        // The fragment may be printed on either stream, so both are searched.
        EXPECT_TRUE(r.errores.contains(QString::fromUtf8(c.mensaje)) || r.salida.contains(QString::fromUtf8(c.mensaje)))
            << qPrintable(r.errores);
    }
}
