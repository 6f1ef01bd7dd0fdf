// Actualización de la estructura: tablas de las versiones 1 y 2 que pasan a la
// actual, la copia que se devuelve si una tabla falla y el paso de formato.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <QDir>
#include <QFile>

#include "ApoyoDatos.h"
#include "core/comun/Excepcion.h"
#include "core/opciones/Opciones.h"
#include "core/bd/Esquema.h"
#include "core/datos/EstructuraApuntes.h"
#include "core/datos/EstructuraBd.h"
#include "core/importar/Importacion.h"
#include "support/HuellaCarpeta.h"
#include "support/Respondedor.h"

using namespace velquin;
using namespace velquin::pruebas;

namespace {

// Sustituye el fichero de una tabla por uno hecho a mano con otra estructura.
void TablaAMano(const QString &carpeta, const QString &tabla, int version, const QStringList &ordenes)
{
    // The path is the table name plus ".dat" inside the folder; the old file is removed first so
    // that sqlite3_open creates an empty database and the orders below build the whole file from
    // scratch.
    const QString ruta = carpeta + QLatin1Char('/') + tabla + QStringLiteral(".dat");
    QFile::remove(ruta);
    sqlite3 *db = nullptr;
    // ASSERT_EQ in a void helper returns only from this helper, so the calling test keeps running,
    // but the failure is still recorded against it.
    ASSERT_EQ(sqlite3_open(QFile::encodeName(ruta).constData(), &db), SQLITE_OK);
    // The program's own SQL functions are registered on this raw handle so that orders taken from
    // the program's schema, such as the SqlCrearTabla output in
    // LasTablasPropiasPasanAlFicheroRehecho, can run here too.
    RegistrarFuncionesPrograma(db);
    QStringList todas = ordenes;
    // The version is written last, after every table and row exists; it is the number that
    // TablasConVersionDistinta and VersionFicheroTabla are then expected to report for this file.
    todas << QStringLiteral("PRAGMA user_version = %1").arg(version);
    for (const QString &o : todas) {
        char *error = nullptr;
        // Each order runs on its own, so a failure names the exact statement together with
        // SQLite's error text.
        ASSERT_EQ(sqlite3_exec(db, o.toUtf8().constData(), nullptr, nullptr, &error), SQLITE_OK)
            << o.toStdString() << ": " << (error ? error : "");
    }
    // Closing releases the file before the data module or ActualizarEstructura opens it.
    sqlite3_close(db);
}

// Version-2 entries have no pClase column and keep pTipoOperacion as the last column; the
// positional INSERTs below depend on this exact column order.
const QString kApuntesV2 = QStringLiteral(
    "CREATE TABLE BdApuntes (IdRegistro INTEGER PRIMARY KEY AUTOINCREMENT, pConta INTEGER, pCuenta INTEGER, "
    "pGrupo INTEGER, Fecha TEXT, Concepto TEXT, Importe INTEGER, Saldo INTEGER, fConciliado INTEGER, mNotas TEXT, "
    "pTipoOperacion INTEGER)");
// Version-1 entries keep the type as fTipoOperacion between pGrupo and Fecha;
// ApuntesDeLaVersionUno checks that its 0 and 1 values reach pTipoOperacion unchanged.
const QString kApuntesV1 = QStringLiteral(
    "CREATE TABLE BdApuntes (IdRegistro INTEGER PRIMARY KEY AUTOINCREMENT, pConta INTEGER, pCuenta INTEGER, "
    "pGrupo INTEGER, fTipoOperacion INTEGER, Fecha TEXT, Concepto TEXT, Importe INTEGER, Saldo INTEGER, "
    "fConciliado INTEGER, mNotas TEXT)");

// Carpeta antigua: apuntes v2 con tipos 2 y 3, grupos v2 con nombres repetidos,
// contabilidades v1, cuentas v2, configuración v1 con clave y tipos v1 con cuatro filas.
void CarpetaAntigua(const QString &c)
{
    // Four entries on account 1 with types 0 to 3 and running balances that fit each other:
    // 15000000 − 450000 = 14550000, + 10000 = 14560000, − 20000 = 14540000. Contabilidad 1 gets
    // three entries and contabilidad 2 gets one.
    TablaAMano(c, QStringLiteral("BdApuntes"), 2,
               {kApuntesV2, QStringLiteral("CREATE INDEX IndApuntesGrupos ON BdApuntes (pGrupo, Fecha)"),
                QStringLiteral("CREATE UNIQUE INDEX IndRegistro ON BdApuntes (IdRegistro)"),
                QStringLiteral("INSERT INTO BdApuntes VALUES (5, 1, 1, 2, '2001-02-03', 'Nómina', 15000000, 15000000, 1, "
                               "'nota', 0)"),
                QStringLiteral("INSERT INTO BdApuntes VALUES (6, 1, 1, 3, '2001-02-04', 'Luz', 450000, 14550000, 0, "
                               "NULL, 1)"),
                QStringLiteral("INSERT INTO BdApuntes VALUES (7, 1, 1, 2, '2001-02-05', 'Entrada', 10000, 14560000, 0, "
                               "NULL, 2)"),
                QStringLiteral("INSERT INTO BdApuntes VALUES (9, 2, 1, 3, '2001-03-01', 'Salida', 20000, 14540000, 0, "
                               "NULL, 3)")});
    // Groups 1 and 3 are both "Varios" but have different types, which the old unique index on
    // (pTipoOperacion, Grupo) allows. Once every group falls into one class the names collide, and
    // the test expects "1_Varios" and "2_Varios".
    TablaAMano(c, QStringLiteral("BdGrupos"), 2,
               {QStringLiteral("CREATE TABLE BdGrupos (IdRegistro INTEGER PRIMARY KEY AUTOINCREMENT, pTipoOperacion "
                               "INTEGER, Grupo TEXT, GrupoAbrev TEXT, mNotas TEXT, IndGrupo INTEGER, IndGrupoAnt INTEGER)"),
                QStringLiteral("CREATE UNIQUE INDEX IndGrupos ON BdGrupos (pTipoOperacion, Grupo)"),
                QStringLiteral("INSERT INTO BdGrupos VALUES (1, 1, 'Varios', 'Varios', NULL, 1, 1)"),
                QStringLiteral("INSERT INTO BdGrupos VALUES (2, 0, 'Sueldo', 'Sueldo', NULL, 2, 2)"),
                QStringLiteral("INSERT INTO BdGrupos VALUES (3, 0, 'Varios', 'Varios', 'de ingresos', 3, 3)")});
    // Contabilidad 3 has no entries, so after the update its statistics must come from the
    // fixture's fixed clock: zero entries and today's date.
    TablaAMano(c, QStringLiteral("BdContas"), 1,
               {QStringLiteral("CREATE TABLE BdContas (IdRegistro INTEGER PRIMARY KEY AUTOINCREMENT, Conta TEXT, "
                               "mNotas TEXT, IndConta INTEGER)"),
                QStringLiteral("INSERT INTO BdContas VALUES (1, 'Contabilidad de la casa', NULL, 1)"),
                QStringLiteral("INSERT INTO BdContas VALUES (2, 'Negocio', NULL, 2)"),
                QStringLiteral("INSERT INTO BdContas VALUES (3, 'Vacía', NULL, 3)")});
    // There is no SaldoInicial column; after the update it reads 0, and Saldo keeps 14540000, the
    // balance of the last entry.
    TablaAMano(c, QStringLiteral("BdCuentas"), 2,
               {QStringLiteral("CREATE TABLE BdCuentas (IdRegistro INTEGER PRIMARY KEY AUTOINCREMENT, Cuenta TEXT, "
                               "UltFecha TEXT, NumApuntes INTEGER, Saldo INTEGER, mNotas TEXT, IndCuenta INTEGER, "
                               "IndCuentaAnt INTEGER)"),
                QStringLiteral("INSERT INTO BdCuentas VALUES (1, 'Cuenta corriente del banco', '2001-03-01', 4, "
                               "14540000, NULL, 1, 1)")});
    // A version-1 configuration that holds an access key; after the update HayClaveAcceso must
    // return false.
    TablaAMano(c, QStringLiteral("BdInformes"), 1,
               {QStringLiteral("CREATE TABLE BdInformes (IdRegistro INTEGER PRIMARY KEY AUTOINCREMENT, ClaveAcceso TEXT)"),
                QStringLiteral("INSERT INTO BdInformes (ClaveAcceso) VALUES ('secreta')")});
    // Four operation types; after the update only 0 (Ingreso) and 1 (Gasto) may remain.
    TablaAMano(c, QStringLiteral("BdTiposOperacion"), 1,
               {QStringLiteral("CREATE TABLE BdTiposOperacion (IdRegistro INTEGER PRIMARY KEY AUTOINCREMENT, "
                               "TipoOperacion TEXT, IndTipoOperacion INTEGER)"),
                QStringLiteral("INSERT INTO BdTiposOperacion (TipoOperacion, IndTipoOperacion) VALUES ('Ingreso', 0), "
                               "('Gasto', 1), ('Traspaso ingreso', 2), ('Traspaso gasto', 3)")});
}

// Each row becomes its columns joined by '|', with NULL shown as "-", so a NULL and an empty text
// stay distinct. The row "4|1|…|0|" in ApuntesDeLaVersionUno, for example, shows an empty Fecha,
// not a NULL one.
QStringList Filas(tConexion &c, const QString &sql)
{
    QStringList r;
    tSentencia s(c, sql);
    // Paso advances to the next row and returns false once the rows run out.
    while (s.Paso()) {
        QStringList campos;
        for (int i = 0; i < s.Columnas(); ++i)
            campos << (s.EsNulo(i) ? QStringLiteral("-") : s.Texto(i));
        r << campos.join(QLatin1Char('|'));
    }
    return r;
}

// Lo que hace la ventana de progreso, anotado.
struct Ventana {
    // Every callback appends its own mark in call order, so a test can compare the whole sequence,
    // for example "empezar 6", "1" … "6", "esperar", "terminar".
    QStringList pasos;
    // The callbacks capture this, so the Ventana must outlive the ActualizarEstructura call that
    // uses them; every test keeps it in a local that lives past that call.
    tAvisosEstructura Avisos()
    {
        tAvisosEstructura a;
        a.hacerCopia = [this] { pasos << QStringLiteral("copia"); };
        a.empezar = [this](int m) { pasos << QStringLiteral("empezar %1").arg(m); };
        a.avanzar = [this](int v) { pasos << QStringLiteral("%1").arg(v); };
        a.esperar = [this] { pasos << QStringLiteral("esperar"); };
        a.terminar = [this] { pasos << QStringLiteral("terminar"); };
        return a;
    }
};

class EstructuraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The exception log is off so that the failures these tests provoke write nothing;
        // UnaTablaQueFallaDevuelveTodosLosFicheros turns it back on to check what is logged.
        tExcepcion::Instancia().FijarRegistroActivo(false);
        // A fixed clock makes the UltFecha given to contabilidades and accounts without entries a
        // known value.
        FijarAhora(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    }
    void TearDown() override
    {
        // An empty QDateTime resets the clock, so later tests are not left with the fixed time.
        FijarAhora(QDateTime());
        tExcepcion::Instancia().FijarRegistroActivo(true);
        // Every answer queued on the Respondedor must have been used; the report explains what is
        // left over.
        EXPECT_TRUE(r.Completo()) << qPrintable(r.Informe());
        // No test may leave the restore Temp folder behind; ConfiguracionEnLaCarpetaTemporal
        // deletes the one it creates.
        EXPECT_FALSE(QFileInfo::exists(CarpetaTemp()));
    }

    // Members are built in declaration order, so programa and r exist before datos is created and
    // are destroyed after it.
    CarpetaProgramaTemporal programa;
    Respondedor r;
    DatosTemporales datos;
};

} // namespace

TEST_F(EstructuraTest, CarpetaAlDiaNoHaceNada)
{
    Ventana v;
    // With an up-to-date folder nothing is asked, no progress callback fires and the call still
    // returns true.
    EXPECT_TRUE(ActualizarEstructura(datos.Carpeta(), true, true, v.Avisos()));
    EXPECT_TRUE(v.pasos.isEmpty());
    EXPECT_TRUE(TablasConVersionDistinta(datos.Carpeta()).isEmpty());
    EXPECT_TRUE(TablasConFormatoDistinto(datos.Carpeta()).isEmpty());
}

TEST_F(EstructuraTest, VersionesAntiguasPasanALaActual)
{
    const QString c = datos.Carpeta();
    CarpetaAntigua(c);
    {
        // Sin la clase "Ingresos y Gastos": se crea con el siguiente identificador.
        tConexion clases(QStringLiteral("Clases"));
        // This connection opens only BdClases; its block ends, and the connection with it, before
        // the update has to open the file.
        clases.FijarCarpeta(c);
        clases.FijarTablas({QStringLiteral("BdClases")});
        tUsoConexion uso(clases);
        // The class is removed and "Otra" takes IndClase 4, so the update must recreate "Ingresos
        // y Gastos" with the next number, 5.
        clases.Ejecutar(QStringLiteral("DELETE FROM BdClases WHERE Clase = 'Ingresos y Gastos'"));
        clases.Ejecutar(QStringLiteral("INSERT INTO BdClases (Clase, ClaseAbrev, IndClase, IndClaseAnt) VALUES ('Otra', "
                                       "'Otra', 4, 4)"));
    }
    // BdClases is missing from the list because it is already at its current version; the names
    // come back in alphabetical order.
    EXPECT_EQ(TablasConVersionDistinta(c),
              (QStringList{QStringLiteral("BdApuntes"), QStringLiteral("BdContas"), QStringLiteral("BdCuentas"),
                           QStringLiteral("BdGrupos"), QStringLiteral("BdInformes"), QStringLiteral("BdTiposOperacion")}));

    // The queued answer is used by the question about saving the data first, which only comes up
    // because the second argument is true.
    r.Responder(false); // "¿Desea guardar sus datos ahora?": No
    Ventana v;
    ASSERT_TRUE(ActualizarEstructura(c, true, true, v.Avisos()));
    EXPECT_TRUE(r.Ultimo().texto.startsWith(QStringLiteral("Atención: se va a cambiar la estructura")));
    // Six tables: one "empezar 6", an advance from 1 to 6, one more "6", then "esperar" and
    // "terminar".
    EXPECT_EQ(v.pasos, (QStringList{QStringLiteral("empezar 6"), QStringLiteral("1"), QStringLiteral("2"),
                                    QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"),
                                    QStringLiteral("6"), QStringLiteral("esperar"), QStringLiteral("terminar")}));
    EXPECT_TRUE(TablasConVersionDistinta(c).isEmpty());
    EXPECT_TRUE(TablasConFormatoDistinto(c).isEmpty());
    // The ".actualizando" marker file must be gone once the update has succeeded.
    EXPECT_FALSE(QFileInfo::exists(c + QStringLiteral("/.actualizando")));

    // La carpeta se abre como una de ahora y sin clave de acceso.
    TFormDatos d;
    d.FijarCarpetaDatos(c);
    d.Iniciar();
    EXPECT_FALSE(d.HayClaveAcceso());
    tUsoConexion uso(d.DbVelquin);
    const QString ig = d.DbVelquin
                           .ValorUnico(QStringLiteral("SELECT IndClase FROM BdClases WHERE Clase = 'Ingresos y Gastos'"))
                           .toString();
    // 5 is the maximum IndClase left in the table (4) plus one.
    EXPECT_EQ(ig, QStringLiteral("5"));
    // Tipos 2 y 3 pasan a ingreso y gasto; todos los apuntes en "Ingresos y Gastos".
    EXPECT_EQ(Filas(d.DbVelquin, QStringLiteral("SELECT IdRegistro, pConta, pClase, pGrupo, pTipoOperacion, Fecha, "
                                                "Concepto, Importe, fConciliado, mNotas FROM BdApuntes ORDER BY IdRegistro")),
              (QStringList{QStringLiteral("5|1|5|2|0|2001-02-03|Nómina|15000000|1|nota"),
                           QStringLiteral("6|1|5|3|1|2001-02-04|Luz|450000|0|-"),
                           QStringLiteral("7|1|5|2|0|2001-02-05|Entrada|10000|0|-"),
                           QStringLiteral("9|2|5|3|1|2001-03-01|Salida|20000|0|-")}));
    // Grupos del mismo nombre: "1_" y "2_" en el orden de la tabla.
    EXPECT_EQ(Filas(d.DbVelquin, QStringLiteral("SELECT IdRegistro, pClase, Grupo, mNotas, IndGrupo FROM BdGrupos "
                                                "WHERE IdRegistro <= 3 ORDER BY IdRegistro")),
              (QStringList{QStringLiteral("1|5|1_Varios|-|1"), QStringLiteral("2|5|Sueldo|-|2"),
                           QStringLiteral("3|5|2_Varios|de ingresos|3")}));
    // Contabilidades: abreviatura cortada y estadísticas sacadas de sus apuntes.
    EXPECT_EQ(Filas(d.DbVelquin, QStringLiteral("SELECT Conta, ContaAbrev, UltFecha, NumApuntes, IndConta FROM BdContas "
                                                "ORDER BY IdRegistro")),
              (QStringList{QStringLiteral("Contabilidad de la casa|Contabilid|2001-02-05|3|1"),
                           QStringLiteral("Negocio|Negocio|2001-03-01|1|2"), QStringLiteral("Vacía|Vacía|2024-03-05|0|3")}));
    // The abbreviation is cut to ten characters, and SaldoInicial is 0 for an account that never
    // had one.
    EXPECT_EQ(Filas(d.DbVelquin, QStringLiteral("SELECT Cuenta, CuentaAbrev, UltFecha, NumApuntes, SaldoInicial, Saldo "
                                                "FROM BdCuentas")),
              QStringList{QStringLiteral("Cuenta corriente del banco|Cuenta cor|2001-03-01|4|0|14540000")});
    EXPECT_EQ(Filas(d.DbVelquin, QStringLiteral("SELECT IndTipoOperacion, TipoOperacion FROM BdTiposOperacion ORDER BY 1")),
              (QStringList{QStringLiteral("0|Ingreso"), QStringLiteral("1|Gasto")}));
    // El índice único de grupos por clase y nombre existe y se cumple.
    EXPECT_THROW(d.DbVelquin.Ejecutar(QStringLiteral("INSERT INTO BdGrupos (pClase, Grupo) VALUES (5, 'Sueldo')")),
                 ErrorVelquin);
}

TEST_F(EstructuraTest, ApuntesDeLaVersionUno)
{
    const QString c = datos.Carpeta();
    // The AUTOINCREMENT counter is raised to 9 so the test can check that the update keeps it, not
    // just the highest IdRegistro (4).
    TablaAMano(c, QStringLiteral("BdApuntes"), 1,
               {kApuntesV1,
                QStringLiteral("INSERT INTO BdApuntes VALUES (1, 1, 1, 2, 0, '1999-01-01', 'a', 100, 100, 0, NULL)"),
                QStringLiteral("INSERT INTO BdApuntes VALUES (2, 1, 1, 3, 1, '1999-01-02', 'b', 50, 50, 0, NULL)"),
                // Sin cuenta ni fecha; los números hasta el 9 se dieron y se borraron.
                QStringLiteral("INSERT INTO BdApuntes VALUES (4, 1, NULL, 3, 1, NULL, 'c', 5, 5, 0, NULL)"),
                QStringLiteral("UPDATE sqlite_sequence SET seq = 9 WHERE name = 'BdApuntes'")});
    // The copy question is not asked, so no answer is queued; the Respondedor stays complete
    // because no error is shown.
    ASSERT_TRUE(ActualizarEstructura(c, false, true));
    TFormDatos d;
    d.FijarCarpetaDatos(c);
    d.Iniciar();
    tUsoConexion uso(d.DbVelquin);
    const QString ig = d.DbVelquin
                           .ValorUnico(QStringLiteral("SELECT IndClase FROM BdClases WHERE Clase = 'Ingresos y Gastos'"))
                           .toString();
    // Entry 4, which had no account and no date, ends up with pCuenta 0 and an empty Fecha; types
    // 0 and 1 are kept.
    EXPECT_EQ(Filas(d.DbVelquin, QStringLiteral("SELECT IdRegistro, pTipoOperacion, pClase, pCuenta, Fecha FROM "
                                                "BdApuntes ORDER BY 1")),
              (QStringList{QStringLiteral("1|0|%1|1|1999-01-01").arg(ig), QStringLiteral("2|1|%1|1|1999-01-02").arg(ig),
                           QStringLiteral("4|1|%1|0|").arg(ig)}));
    // The next id is 10, after the raised counter of 9, not 5.
    EXPECT_EQ(d.DbVelquin.ValorUnico(SqlSiguienteId(), {QStringLiteral("BdApuntes")}).toLongLong(), 10);
}

// Apuntes de la estructura anterior (sin agrupar por cuenta), como los deja el programa.
const QString kApuntesV3 = QStringLiteral(
    "CREATE TABLE BdApuntes (IdRegistro INTEGER PRIMARY KEY AUTOINCREMENT, pConta INTEGER, pCuenta INTEGER, "
    "pClase INTEGER, pGrupo INTEGER, pTipoOperacion INTEGER, Fecha TEXT, Concepto TEXT, Importe INTEGER, "
    "Saldo INTEGER, fConciliado INTEGER, mNotas TEXT)");

TEST_F(EstructuraTest, ApuntesSinAgruparPasanPorLaActualizacion)
{
    const QString c = datos.Carpeta();
    // Entries 3 (account 2) and 8 (account 1) are written in id order, so the layout is not
    // grouped by account.
    const QStringList v3 = {kApuntesV3, QStringLiteral("CREATE UNIQUE INDEX IndRegistro ON BdApuntes (IdRegistro)"),
                            QStringLiteral("INSERT INTO BdApuntes VALUES (3, 1, 2, 1, 1, 1, '2024-01-05', 'Luz', 450000, "
                                           "-450000, 1, 'Nota')"),
                            QStringLiteral("INSERT INTO BdApuntes VALUES (8, 1, 1, 1, 1, 0, '2024-01-01', 'Nómina', "
                                           "15000000, 15000000, 0, NULL)")};

    // Un fallo a medias (una tabla que estorba a la conversión) devuelve todos los ficheros.
    CarpetaAntigua(c);
    // With BdApuntesAnterior already in the file, the conversion of BdApuntes fails partway
    // through; the test's own comment calls it a table that gets in the way.
    TablaAMano(c, QStringLiteral("BdApuntes"), 3, QStringList(v3) << QStringLiteral("CREATE TABLE BdApuntesAnterior (x)"));
    // A fingerprint of every file, compared after the failure to show that all of them were
    // returned unchanged.
    const QByteArray antes = HuellaCarpeta(c);
    // The queued answer is used by the error message that lists BdApuntes.
    r.Responder();
    EXPECT_FALSE(ActualizarEstructura(c, false, true));
    EXPECT_EQ(r.Ultimo().texto,
              QStringLiteral("Se ha producido un error al reestructurar las siguientes bases de datos:\r\rBdApuntes\r"));
    EXPECT_EQ(HuellaCarpeta(c), antes);

    // Sin estorbo, al iniciar el módulo de datos (como la línea de órdenes) queda agrupada.
    TablaAMano(c, QStringLiteral("BdApuntes"), 3, v3);
    // The table is at version 3, not at the grouped version, so the folder still needs updating.
    ASSERT_TRUE(EstructuraPorActualizar(c));
    TFormDatos d;
    d.FijarCarpetaDatos(c);
    // Iniciar runs the pending update itself, with no explicit ActualizarEstructura call.
    d.Iniciar();
    EXPECT_FALSE(EstructuraPorActualizar(c));
    EXPECT_EQ(VersionFicheroTabla(datos.Ruta(QStringLiteral("BdApuntes"))), kVersionApuntesAgrupados);
    EXPECT_EQ(VersionFicheroTabla(datos.Ruta(QStringLiteral("BdGrupos"))), DefinicionTabla(QStringLiteral("BdGrupos"))->version);
    tUsoConexion uso(d.DbVelquin);
    // With no ORDER BY, the rows come back as stored: entry 8 (account 1) before entry 3 (account
    // 2), which shows the grouping by account.
    EXPECT_EQ(Filas(d.DbVelquin, QStringLiteral("SELECT IdRegistro, pCuenta, Concepto FROM BdApuntes")),
              (QStringList{QStringLiteral("8|1|Nómina"), QStringLiteral("3|2|Luz")}));
}

TEST_F(EstructuraTest, UnaTablaQueFallaDevuelveTodosLosFicheros)
{
    const QString c = datos.Carpeta();
    CarpetaAntigua(c);
    // Dos cuentas con el mismo nombre: el índice único de ahora no las admite.
    TablaAMano(c, QStringLiteral("BdCuentas"), 2,
               {QStringLiteral("CREATE TABLE BdCuentas (IdRegistro INTEGER PRIMARY KEY AUTOINCREMENT, Cuenta TEXT, "
                               "UltFecha TEXT, NumApuntes INTEGER, Saldo INTEGER, mNotas TEXT, IndCuenta INTEGER, "
                               "IndCuentaAnt INTEGER)"),
                QStringLiteral("INSERT INTO BdCuentas (Cuenta, IndCuenta) VALUES ('Banco', 1), ('Banco', 2)")});
    const QByteArray antes = HuellaCarpeta(c);
    // The log file name is read and logging turned on so the test can check below that the failing
    // table was written to it.
    const QString registro = tExcepcion::Instancia().FicheroRegistro();
    tExcepcion::Instancia().FijarRegistroActivo(true);

    r.Responder();
    Ventana v;
    EXPECT_FALSE(ActualizarEstructura(c, false, true, v.Avisos()));
    EXPECT_EQ(r.Ultimo().texto,
              QStringLiteral("Se ha producido un error al reestructurar las siguientes bases de datos:\r\rBdCuentas\r"));
    EXPECT_EQ(r.Ultimo().tipo, int(AvisoError));
    // "terminar" still closes the progress sequence on failure, but "esperar" is never reached.
    EXPECT_EQ(v.pasos.last(), QStringLiteral("terminar"));
    EXPECT_FALSE(v.pasos.contains(QStringLiteral("esperar")));
    // Todo como estaba, también las tablas que sí se actualizaron y la clase creada.
    EXPECT_EQ(HuellaCarpeta(c), antes);
    // BdApuntes, which had converted without error, is back at version 2 as well.
    EXPECT_EQ(VersionFicheroTabla(datos.Ruta(QStringLiteral("BdApuntes"))), 2);
    QFile log(registro);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("BdCuentas")));

    // Sin mostrar errores, solo se devuelve y se anota.
    EXPECT_FALSE(ActualizarEstructura(c, false, false));
    EXPECT_EQ(HuellaCarpeta(c), antes);
}

TEST_F(EstructuraTest, FormatoDistintoDelEsquemaSeRehace)
{
    const QString c = datos.Carpeta();
    // BdClases en la versión actual pero guardada de otra forma (sin orden español ni índice).
    TablaAMano(c, QStringLiteral("BdClases"), 1,
               {QStringLiteral("CREATE TABLE BdClases (IdRegistro INTEGER PRIMARY KEY AUTOINCREMENT, Clase TEXT, "
                               "ClaseAbrev TEXT, mNotas TEXT, IndClase INTEGER, IndClaseAnt INTEGER)"),
                QStringLiteral("INSERT INTO BdClases VALUES (1, 'Ingresos y Gastos', 'Ingr/Gtos', NULL, 1, 1)"),
                QStringLiteral("INSERT INTO BdClases VALUES (2, 'Ahorro', 'Ahorro', 'nota', 2, 2)")});
    EXPECT_EQ(TablasConFormatoDistinto(c), QStringList{QStringLiteral("BdClases")});
    EXPECT_TRUE(TablasConVersionDistinta(c).isEmpty());
    Ventana v;
    ASSERT_TRUE(ActualizarEstructura(c, false, true, v.Avisos()));
    // Only one table is rebuilt, so the progress starts at 1.
    EXPECT_EQ(v.pasos.first(), QStringLiteral("empezar 1"));
    EXPECT_TRUE(TablasConFormatoDistinto(c).isEmpty());
    TFormDatos d;
    d.FijarCarpetaDatos(c);
    d.Iniciar();
    tUsoConexion uso(d.DbVelquin);
    // The rebuild also adds "Grupos Especiales" with IndClase 3, the next number after the
    // existing 2.
    EXPECT_EQ(Filas(d.DbVelquin, QStringLiteral("SELECT Clase, mNotas, IndClase FROM BdClases ORDER BY Clase")),
              (QStringList{QStringLiteral("Ahorro|nota|2"), QStringLiteral("Grupos Especiales|-|3"),
                           QStringLiteral("Ingresos y Gastos|-|1")}));
}

// Un fichero que se rehace (aquí, el de informes guardado de otra forma) conserva las
// tablas propias que guarda junto a la suya: las reglas de la importación, con su
// índice y su contador (la siguiente regla no recibe el número de una borrada).
TEST_F(EstructuraTest, LasTablasPropiasPasanAlFicheroRehecho)
{
    const QString c = datos.Carpeta();
    QStringList ordenes{QStringLiteral("CREATE TABLE BdInformes (IdRegistro INTEGER PRIMARY KEY AUTOINCREMENT, "
                                       "ClaveAcceso TEXT)"),
                        QStringLiteral("INSERT INTO BdInformes (ClaveAcceso) VALUES (NULL)")};
    // The rule table is created from the program's own definition inside the BdInformes file, next
    // to the table that belongs there.
    ordenes << SqlCrearTabla(*DefinicionTabla(QStringLiteral("AuxReglasImportacion")));
    ordenes << QStringLiteral("INSERT INTO AuxReglasImportacion (Texto, IdCuenta, IdGrupo, Orden, mNotas) VALUES "
                              "('farmacia', 0, 7, 1, 'nota'), ('gasolina', 0, 8, 2, NULL)")
            << QStringLiteral("DELETE FROM AuxReglasImportacion WHERE Texto = 'gasolina'");
    TablaAMano(c, QStringLiteral("BdInformes"), 2, ordenes);
    EXPECT_EQ(TablasConFormatoDistinto(c), QStringList{QStringLiteral("BdInformes")});
    Ventana v;
    ASSERT_TRUE(ActualizarEstructura(c, false, true, v.Avisos()));
    EXPECT_TRUE(TablasConFormatoDistinto(c).isEmpty());
    TFormDatos d;
    d.FijarCarpetaDatos(c);
    d.Iniciar();
    // The rules live in the file that DbConfiguracion opens, which is where BdInformes is kept.
    tUsoConexion uso(d.DbConfiguracion);
    EXPECT_EQ(Filas(d.DbConfiguracion,
                    QStringLiteral("SELECT IdRegistro, Texto, IdCuenta, IdGrupo, Orden, mNotas FROM AuxReglasImportacion")),
              QStringList{QStringLiteral("1|farmacia|0|7|1|nota")});
    EXPECT_EQ(Filas(d.DbConfiguracion, QStringLiteral("SELECT name FROM sqlite_master WHERE name = 'IndReglasOrden'")),
              QStringList{QStringLiteral("IndReglasOrden")});
    // The new rule gets 3, not 2, because the rebuilt file kept the counter of the deleted rule.
    EXPECT_EQ(GuardarRegla(d.DbConfiguracion, {0, QStringLiteral("luz"), 0, 9, 2}), 3);
}

TEST_F(EstructuraTest, ConfiguracionEnLaCarpetaTemporal)
{
    // Solo BdInformes, en la carpeta Temp de una restauración: la clave antigua se quita.
    ASSERT_TRUE(PrepararCarpetaTemp());
    const QString t = CarpetaTemp();
    TablaAMano(t, QStringLiteral("BdInformes"), 1,
               {QStringLiteral("CREATE TABLE BdInformes (IdRegistro INTEGER PRIMARY KEY AUTOINCREMENT, ClaveAcceso TEXT)"),
                QStringLiteral("INSERT INTO BdInformes (ClaveAcceso) VALUES ('secreta')")});
    // Only the configuration table is updated, from version 1 to 2, directly in the Temp folder.
    ActualizarConfiguracion(t);
    EXPECT_EQ(VersionFicheroTabla(t + QStringLiteral("/BdInformes.dat")), 2);
    tConexion c(QStringLiteral("Temp"));
    c.FijarCarpeta(t);
    c.FijarTablas({QStringLiteral("BdInformes")});
    {
        tUsoConexion uso(c);
        EXPECT_EQ(c.ValorUnico(QStringLiteral("SELECT ClaveAcceso FROM BdInformes")).toString(), QString());
    }
    // The connection is closed first so that its file is no longer held open when the folder is
    // deleted.
    c.Cerrar();
    ASSERT_TRUE(EliminarCarpetaTemp());
}

TEST_F(EstructuraTest, CopiaOfrecidaAntesDeEmpezar)
{
    const QString c = datos.Carpeta();
    TablaAMano(c, QStringLiteral("BdInformes"), 1,
               {QStringLiteral("CREATE TABLE BdInformes (IdRegistro INTEGER PRIMARY KEY AUTOINCREMENT, ClaveAcceso TEXT)"),
                QStringLiteral("INSERT INTO BdInformes (ClaveAcceso) VALUES ('')")});
    // Accepting the copy offer is what makes "copia" the first recorded step.
    r.Responder(true);
    Ventana v;
    ASSERT_TRUE(ActualizarEstructura(c, true, true, v.Avisos()));
    EXPECT_EQ(r.Ultimo().tipo, int(AvisoConfirmacion));
    // In this confirmation the default button is the first one, not the second.
    EXPECT_FALSE(r.Ultimo().segundoPorDefecto);
    EXPECT_EQ(v.pasos.first(), QStringLiteral("copia"));
}
