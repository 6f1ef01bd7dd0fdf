// Órdenes "copia" y "restaurar" con el programa de verdad: ida y vuelta,
// comprobación, destino por omisión y fecha anotada, clave de la copia,
// restauración rechazada con la carpeta de datos en uso, restauración en un
// ordenador nuevo, diarios pendientes, y la restauración muerta en cada cambio de nombre.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "ApoyoOrdenes.h"
#include "core/datos/BloqueoCarpeta.h"
#include "core/acceso/Cifrado.h"
#include "core/opciones/Opciones.h"
#include "core/comun/TextosFijos.h"
#include "core/bd/ApoyoBd.h"
#include "core/bd/Conexion.h"
#include "core/bd/CrearBaseDatos.h"
#include "core/datos/ModuloDatos.h"
#include "core/datos/ModuloDatos2.h"
#include "core/mantenimiento/Mantenimiento.h"
#include "gui/principal/InstanciaUnica.h"
#include "support/DiarioPendiente.h"
#include "support/HuellaCarpeta.h"
#include "support/Respondedor.h"

using namespace velquin;
using velquin::pruebas::HuellaCarpeta;
using velquin::pruebas::HuellaTablas;
using velquin::pruebas::DatosTemporales;
using velquin::pruebas::EjecutarVelquin;

namespace {

// Runs the real program's "copia" and "restaurar" commands against temporary data folders. The
// results are judged by exit code, by output text and by comparing fingerprints of a folder or of
// its tables. The helpers write test values straight into a table through tConexion, list every
// entry in a folder, copy a folder's plain files, and build a minimal child environment with HOME,
// XDG_CONFIG_HOME and, optionally, VELQUIN_CLAVE. Across the tests, 0 means success, 1 a usage
// error and 2 a refused or failed operation. One test uses strace to kill a restore at each rename
// in turn and then checks that the folder holds exactly the old data or the new data.
void Ejecutar(const QString &carpeta, const QString &tabla, const QString &sql, const QVariantList &p = {})
{
    tConexion c(QStringLiteral("Prueba"));
    c.FijarCarpeta(carpeta);
    c.FijarTablas({tabla});
    // The statement runs while the tUsoConexion guard is alive. Both objects go out of scope on
    // return, before the caller starts any child process.
    tUsoConexion uso(c);
    c.Ejecutar(sql, p);
}

QStringList Entradas(const QString &carpeta)
{
    // Hidden and system entries are listed too, so any file left behind counts against the exact
    // totals checked later.
    return QDir(carpeta).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

void CopiarCarpeta(const QString &de, const QString &a)
{
    // The target is emptied first, so each pass starts with only the source's files. Subfolders
    // are not copied.
    QDir(a).removeRecursively();
    QDir().mkpath(a);
    for (const QString &f : QDir(de).entryList(QDir::Files))
        QFile::copy(de + QLatin1Char('/') + f, a + QLatin1Char('/') + f);
}

QProcessEnvironment Entorno(const QString &home, const QString &clave = QString())
{
    // The environment starts empty, so only the variables inserted here are handed to
    // EjecutarVelquin.
    QProcessEnvironment e;
    e.insert(QStringLiteral("HOME"), home);
    e.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    // A null key leaves VELQUIN_CLAVE unset. An empty but non-null string would set it to an empty
    // value instead.
    if (!clave.isNull())
        e.insert(QStringLiteral("VELQUIN_CLAVE"), clave);
    return e;
}

} // namespace

TEST(OrdenCopia, IdaYVueltaYComprobacion)
{
    QTemporaryDir home;
    DatosTemporales origen, destino;
    // Changes the origin so that a successful restore visibly alters the fresh destination.
    Ejecutar(origen.Carpeta(), QStringLiteral("BdContas"),
             QStringLiteral("UPDATE BdContas SET Conta = 'Contabilidad guardada'"));
    {
        // Con sus registros especiales y sus catálogos en orden, como la deja el
        // programa (la restauración asegura las dos cosas).
        TFormDatos d;
        TFormDatos2 d2;
        d.FijarCarpetaDatos(origen.Carpeta());
        d2.FijarCarpetaDatos(origen.Carpeta());
        d.ComprobarRegistrosEspeciales();
        ASSERT_TRUE(ReordenarCatalogosDesordenados());
        // Closes the database before the child process copies the folder.
        d.CerrarBaseDatos();
    }
    // The name has no extension; the command appends ".bck", as the output check below expects.
    const QString archivo = home.filePath(QStringLiteral("semanal"));

    const auto copia = EjecutarVelquin({QStringLiteral("copia"), QStringLiteral("--carpeta"), origen.Carpeta(), archivo},
                                       home.path(), Entorno(home.path()));
    ASSERT_EQ(copia.codigo, 0) << copia.errores.toStdString();
    EXPECT_TRUE(copia.salida.contains(QStringLiteral("Copia de seguridad realizada: ") + archivo + QStringLiteral(".bck")));

    const auto comprobar = EjecutarVelquin({QStringLiteral("copia"), QStringLiteral("--comprobar"), archivo + QStringLiteral(".bck")},
                                           home.path(), Entorno(home.path()));
    ASSERT_EQ(comprobar.codigo, 0) << comprobar.errores.toStdString();
    // The verification prints one line ending in ".dat" per table, and the schema has 14 tables.
    EXPECT_EQ(comprobar.salida.count(QStringLiteral(".dat\n")), 14);
    EXPECT_TRUE(comprobar.salida.contains(QStringLiteral("Copia correcta: 14 tablas")));
    // El tamaño, con coma decimal en español.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Copia correcta: 14 tablas, [0-9.]+,[0-9] (KiB|MiB)\\."))
                    .match(comprobar.salida)
                    .hasMatch())
        << comprobar.salida.toStdString();

    const QByteArray antes = HuellaCarpeta(destino.Carpeta());
    const auto restaurar = EjecutarVelquin({QStringLiteral("restaurar"), archivo + QStringLiteral(".bck"),
                                            QStringLiteral("--carpeta"), destino.Carpeta(), QStringLiteral("--si")},
                                           home.path(), Entorno(home.path()));
    ASSERT_EQ(restaurar.codigo, 0) << restaurar.errores.toStdString();
    // First checks that the destination changed at all. Then each table file is compared byte for
    // byte with the origin's.
    EXPECT_NE(HuellaCarpeta(destino.Carpeta()), antes);
    for (const DefTabla &t : EsquemaTablas()) {
        QFile a(origen.Ruta(t.nombre)), b(destino.Ruta(t.nombre));
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        EXPECT_TRUE(a.readAll() == b.readAll()) << t.nombre.toStdString();
    }

    // Un archivo dañado: la comprobación lo dice y sale con 2.
    QFile f(archivo + QStringLiteral(".bck"));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Removing the last 100 bytes leaves a truncated archive.
    f.resize(f.size() - 100);
    f.close();
    const auto mala = EjecutarVelquin({QStringLiteral("copia"), QStringLiteral("--comprobar"), archivo + QStringLiteral(".bck")},
                                      home.path(), Entorno(home.path()));
    EXPECT_EQ(mala.codigo, 2);
    // El mensaje, una sola vez.
    EXPECT_EQ(mala.errores.count(QStringLiteral("no está bien")), 1) << mala.errores.toStdString();

    // Usos incorrectos.
    for (const QStringList &uso : {QStringList{QStringLiteral("copia"), QStringLiteral("a"), QStringLiteral("b")},
                                   QStringList{QStringLiteral("copia"), QStringLiteral("--comprobar")},
                                   QStringList{QStringLiteral("restaurar")},
                                   QStringList{QStringLiteral("restaurar"), archivo + QStringLiteral(".bck"),
                                               QStringLiteral("--carpeta"), destino.Carpeta()}}) {
        const auto r = EjecutarVelquin(uso, home.path(), Entorno(home.path()));
        EXPECT_EQ(r.codigo, 1) << uso.join(' ').toStdString() << ": " << r.errores.toStdString();
    }
}

TEST(OrdenCopia, SinDestinoVaALaCarpetaDeCopiasYAnotaLaFecha)
{
    QTemporaryDir home;
    // CarpetaProgramaTemporal points VELQUIN_HOME at this test's program folder.
    pruebas::CarpetaProgramaTemporal programa; // VELQUIN_HOME de esta prueba
    // Creates the data folder at the default location from the options, so "copia" with no
    // --carpeta has something to back up.
    CrearCarpetaDatosNueva(tOpciones::CarpetaDatosPorDefecto());
    // The Documents folder must exist, because the default destination is placed inside it.
    QDir().mkpath(home.filePath(QStringLiteral("Documents")));

    const auto copia = EjecutarVelquin({QStringLiteral("copia")}, programa.Ruta(), Entorno(home.path()));
    ASSERT_EQ(copia.codigo, 0) << copia.errores.toStdString();
    // The default name is "<program name> Datos.bck" inside Documents under the child's HOME.
    const QString esperado = home.filePath(QStringLiteral("Documents/") + NombrePrograma() + QStringLiteral(" Datos.bck"));
    EXPECT_TRUE(QFileInfo::exists(esperado)) << copia.salida.toStdString();

    // Reloads the options from disk, because the child process wrote the date of the last backup.
    Opciones().Cargar();
    EXPECT_TRUE(Opciones().HayFechaUltimaCopia());
    EXPECT_EQ(Opciones().FechaUltimaCopia().date(), QDate::currentDate());

    // Dentro de la carpeta de datos, no.
    const auto dentro = EjecutarVelquin({QStringLiteral("copia"), tOpciones::CarpetaDatosPorDefecto()}, programa.Ruta(),
                                        Entorno(home.path()));
    // A destination inside the data folder is refused as a failed operation (2), not as a usage
    // error (1).
    EXPECT_EQ(dentro.codigo, 2);
    EXPECT_TRUE(dentro.errores.contains(QStringLiteral("dentro de la carpeta de datos"))) << dentro.errores.toStdString();
}

TEST(OrdenCopia, ClaveDeLaCopiaYCarpetaEnUso)
{
    QTemporaryDir home;
    DatosTemporales origen, destino;
    // Origin and destination get different access keys; "?1" binds the first value in the list.
    Ejecutar(origen.Carpeta(), QStringLiteral("BdInformes"), QStringLiteral("UPDATE BdInformes SET ClaveAcceso = ?1"),
             {ResumenClave(QStringLiteral("Copia2024"))});
    Ejecutar(destino.Carpeta(), QStringLiteral("BdInformes"), QStringLiteral("UPDATE BdInformes SET ClaveAcceso = ?1"),
             {ResumenClave(QStringLiteral("Actual99"))});
    const QString archivo = home.filePath(QStringLiteral("con clave.bck"));
    ASSERT_EQ(EjecutarVelquin({QStringLiteral("copia"), QStringLiteral("--carpeta"), origen.Carpeta(), archivo},
                              home.path(), Entorno(home.path()))
                  .codigo,
              0);
    const QStringList restaurar = {QStringLiteral("restaurar"), archivo, QStringLiteral("--carpeta"), destino.Carpeta(),
                                   QStringLiteral("--si")};
    const QByteArray antes = HuellaCarpeta(destino.Carpeta());

    // The key differs from the origin's only by its first letter's case. It is refused with 2 and
    // the destination stays byte-identical.
    const auto mala = EjecutarVelquin(restaurar, home.path(), Entorno(home.path(), QStringLiteral("copia2024")));
    EXPECT_EQ(mala.codigo, 2);
    EXPECT_TRUE(mala.errores.contains(QStringLiteral("La clave de acceso no es correcta."))) << mala.errores.toStdString();
    EXPECT_EQ(HuellaCarpeta(destino.Carpeta()), antes);

    // Con la carpeta de datos en uso por otro programa no se restaura (la copia sí se
    // puede hacer); las ventanas abiertas en la misma carpeta del programa sobre otros
    // datos no lo impiden.
    {
        tBloqueoCarpeta otroPrograma;
        // This process holds the folder lock, playing the part of another program using the data.
        ASSERT_EQ(otroPrograma.Tomar(destino.Carpeta()), tBloqueoCarpeta::Resultado::Tomado);
        const auto abierta = EjecutarVelquin(restaurar, home.path(), Entorno(home.path(), QStringLiteral("Copia2024")));
        EXPECT_EQ(abierta.codigo, 2);
        EXPECT_TRUE(abierta.errores.contains(QStringLiteral("está en uso por"))) << abierta.errores.toStdString();
        EXPECT_EQ(HuellaCarpeta(destino.Carpeta()), antes);
        // Backing up a locked folder is still allowed; only the restore is refused.
        const auto copia = EjecutarVelquin({QStringLiteral("copia"), QStringLiteral("--carpeta"), destino.Carpeta(),
                                            home.filePath(QStringLiteral("otra.bck"))},
                                           home.path(), Entorno(home.path()));
        EXPECT_EQ(copia.codigo, 0) << copia.errores.toStdString();
    }
    {
        const QByteArray anterior = qgetenv("VELQUIN_HOME");
        qputenv("VELQUIN_HOME", home.path().toUtf8());
        // Windows open in the same program folder. The wrong key is deliberate, so the only
        // requirement is that the restore gets as far as the key check.
        tInstanciaUnica ventanas(NombrePrograma());
        ASSERT_FALSE(ventanas.YaEnMarcha());
        const auto otraCarpeta =
            EjecutarVelquin(restaurar, home.path(), Entorno(home.path(), QStringLiteral("copia2024")));
        // Llega a comprobar la clave: no la detiene el programa abierto.
        EXPECT_TRUE(otraCarpeta.errores.contains(QStringLiteral("La clave de acceso no es correcta.")))
            << otraCarpeta.errores.toStdString();
        qputenv("VELQUIN_HOME", anterior);
    }

    // The correct key for the copy, with no lock and no windows in the way.
    const auto buena = EjecutarVelquin(restaurar, home.path(), Entorno(home.path(), QStringLiteral("Copia2024")));
    ASSERT_EQ(buena.codigo, 0) << buena.errores.toStdString();
    // Rige la clave de antes, no la de la copia.
    tConexion c(QStringLiteral("Prueba"));
    c.FijarCarpeta(destino.Carpeta());
    c.FijarTablas({QStringLiteral("BdInformes")});
    tUsoConexion uso(c);
    const QString guardada = c.ValorUnico(QStringLiteral("SELECT ClaveAcceso FROM BdInformes")).toString();
    // After the restore, the destination keeps its own earlier access key and not the copy's.
    EXPECT_TRUE(ClaveCoincide(QStringLiteral("Actual99"), guardada));
    EXPECT_FALSE(ClaveCoincide(QStringLiteral("Copia2024"), guardada));
}

TEST(OrdenCopia, RestaurarEnUnOrdenadorNuevoYComprobarConNombres)
{
    QTemporaryDir home, otro;
    DatosTemporales origen;
    Ejecutar(origen.Carpeta(), QStringLiteral("BdContas"), QStringLiteral("UPDATE BdContas SET Conta = 'Casa'"));
    Ejecutar(origen.Carpeta(), QStringLiteral("BdInformes"), QStringLiteral("UPDATE BdInformes SET ClaveAcceso = ?1"),
             {ResumenClave(QStringLiteral("Copia2024"))});
    const QString archivo = home.filePath(QStringLiteral("casa.bck"));
    ASSERT_EQ(EjecutarVelquin({QStringLiteral("copia"), QStringLiteral("--carpeta"), origen.Carpeta(), archivo},
                              home.path(), Entorno(home.path()))
                  .codigo,
              0);

    const auto comprobar =
        EjecutarVelquin({QStringLiteral("copia"), QStringLiteral("--comprobar"), archivo}, home.path(), Entorno(home.path()));
    ASSERT_EQ(comprobar.codigo, 0) << comprobar.errores.toStdString();
    // Each table's file name appears on its own line, indented by two spaces.
    for (const DefTabla &t : EsquemaTablas())
        EXPECT_TRUE(comprobar.salida.contains(QStringLiteral("  ") + t.Fichero() + QLatin1Char('\n'))) << t.nombre.toStdString();

    // Sin carpeta de datos (la de las opciones, o la de --carpeta que no existe o está vacía).
    QDir().mkpath(otro.filePath(QStringLiteral("vacia")));
    // Three targets: no --carpeta, so the default from a fresh program folder's options; a path
    // that does not exist; and an existing empty folder.
    for (const QStringList &donde : {QStringList{}, QStringList{QStringLiteral("--carpeta"), otro.filePath(QStringLiteral("nueva/Datos"))},
                                     QStringList{QStringLiteral("--carpeta"), otro.filePath(QStringLiteral("vacia"))}}) {
        SCOPED_TRACE(donde.join(' ').toStdString());
        // A new program folder on each pass means no options or data carry over. Without
        // --carpeta, the data lands in its "Datos" subfolder.
        QTemporaryDir programa;
        const auto r = EjecutarVelquin(QStringList{QStringLiteral("restaurar"), archivo, QStringLiteral("--si")} + donde,
                                       programa.path(), Entorno(programa.path(), QStringLiteral("Copia2024")));
        ASSERT_EQ(r.codigo, 0) << r.errores.toStdString();
        const QString carpeta = donde.isEmpty() ? programa.filePath(QStringLiteral("Datos")) : donde.last();
        EXPECT_EQ(HuellaTablas(carpeta), HuellaTablas(origen.Carpeta()));
        // Exactly 14 entries, meaning the table files and nothing left over from the restore.
        EXPECT_EQ(Entradas(carpeta).size(), 14);
        // Sin datos anteriores, queda la clave de la copia.
        tConexion c(QStringLiteral("Prueba"));
        c.FijarCarpeta(carpeta);
        c.FijarTablas({QStringLiteral("BdInformes")});
        tUsoConexion uso(c);
        // With no earlier data to keep a key from, the copy's key is the one stored.
        EXPECT_TRUE(ClaveCoincide(QStringLiteral("Copia2024"), c.ValorUnico(QStringLiteral("SELECT ClaveAcceso FROM BdInformes")).toString()));
    }
    // Una carpeta a la que le faltan algunas tablas sigue sin valer.
    QTemporaryDir programa;
    const QString rota = otro.filePath(QStringLiteral("rota"));
    CopiarCarpeta(origen.Carpeta(), rota);
    // The folder is neither complete nor empty, so it is refused with 2. It is left as it was,
    // with 13 entries.
    QFile::remove(rota + QStringLiteral("/BdAgenda.dat"));
    const auto r = EjecutarVelquin({QStringLiteral("restaurar"), archivo, QStringLiteral("--si"), QStringLiteral("--carpeta"), rota},
                                   programa.path(), Entorno(programa.path(), QStringLiteral("Copia2024")));
    EXPECT_EQ(r.codigo, 2);
    EXPECT_EQ(Entradas(rota).size(), 13);
}

TEST(OrdenCopia, LaCopiaDeshaceElDiarioQueDejoUnaCaida)
{
    QTemporaryDir home;
    DatosTemporales datos;
    const QString ruta = datos.Ruta(QStringLiteral("BdContas"));
    const QByteArray antes = HuellaTablas(datos.Carpeta());
    // Leaves BdContas with a pending "-journal" file, as if a transaction had been cut off. The
    // SQL creates a table and inserts 5000 rows of 300 random bytes each, so the journal has real
    // pages to undo.
    pruebas::DejarDiarioPendiente(ruta, "CREATE TABLE Relleno (x); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT "
                                        "i + 1 FROM n WHERE i < 5000) INSERT INTO Relleno SELECT randomblob(300) FROM n;");
    ASSERT_TRUE(QFileInfo::exists(ruta + QStringLiteral("-journal")));
    const auto copia = EjecutarVelquin({QStringLiteral("copia"), QStringLiteral("--carpeta"), datos.Carpeta(),
                                        home.filePath(QStringLiteral("tras la caida.bck"))},
                                       home.path(), Entorno(home.path()));
    ASSERT_EQ(copia.codigo, 0) << copia.errores.toStdString();
    // The recovery must happen silently, with nothing written to standard error.
    EXPECT_TRUE(copia.errores.isEmpty()) << copia.errores.toStdString();
    EXPECT_FALSE(QFileInfo::exists(ruta + QStringLiteral("-journal")));
    // The journal is rolled back and removed, and the tables match their state before the
    // interrupted transaction.
    EXPECT_EQ(HuellaTablas(datos.Carpeta()), antes);
}

// Una restauración muerta en cada cambio de nombre (el programa de verdad bajo
// strace): al volver a empezar, la carpeta tiene exactamente los datos anteriores
// o los de la copia, y nada más.
TEST(OrdenCopia, RestauracionMuertaEnCadaCambioDeNombre)
{
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    // strace is needed to inject SIGKILL at a chosen rename call; without it the test is skipped
    // rather than failed.
    if (strace.isEmpty())
        GTEST_SKIP() << "Falta strace (apt-get install strace): no se puede matar la restauración en cada cambio de nombre.";
    QTemporaryDir home, trabajo;
    DatosTemporales anteriores, copiados;
    Ejecutar(anteriores.Carpeta(), QStringLiteral("BdContas"), QStringLiteral("UPDATE BdContas SET Conta = 'Anterior'"));
    Ejecutar(copiados.Carpeta(), QStringLiteral("BdContas"), QStringLiteral("UPDATE BdContas SET Conta = 'De la copia'"));
    // Two clearly different data sets, so their fingerprints cannot coincide.
    Ejecutar(copiados.Carpeta(), QStringLiteral("BdGrupos"), QStringLiteral("UPDATE BdGrupos SET Grupo = Grupo || ' (copia)'"));
    {
        TFormDatos d;
        TFormDatos2 d2;
        // Both folders are brought into the state the program leaves them in, so the fingerprints
        // depend only on the data.
        for (const QString &c : {anteriores.Carpeta(), copiados.Carpeta()}) {
            d.FijarCarpetaDatos(c);
            d2.FijarCarpetaDatos(c);
            d.ComprobarRegistrosEspeciales();
            ASSERT_TRUE(ReordenarCatalogosDesordenados());
            d.CerrarBaseDatos();
        }
    }
    const QString archivo = trabajo.filePath(QStringLiteral("copia.bck"));
    ASSERT_EQ(EjecutarVelquin({QStringLiteral("copia"), QStringLiteral("--carpeta"), copiados.Carpeta(), archivo},
                              home.path(), Entorno(home.path()))
                  .codigo,
              0);
    // The folder being restored; each pass resets it to the old data.
    const QString datos = trabajo.filePath(QStringLiteral("Datos"));
    // Arranque de una orden sobre la carpeta: recupera lo que haga falta y copia.
    const auto empezar = [&] {
        return EjecutarVelquin({QStringLiteral("copia"), QStringLiteral("--carpeta"), datos,
                                trabajo.filePath(QStringLiteral("despues.bck"))},
                               home.path(), Entorno(home.path()));
    };
    // An optional wrapper command goes in front. With {strace, args...}, the command line becomes
    // "strace args... <executable> restaurar <archivo> --carpeta <datos> --si". VELQUIN_CLAVE is
    // removed from the inherited environment. A killed process is reported as -1.
    const auto restaurar = [&](const QStringList &delante) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELQUIN_HOME"), home.path());
        env.insert(QStringLiteral("VELQUIN_LOCALE"), QStringLiteral("es_ES"));
        env.insert(QStringLiteral("HOME"), home.path());
        env.remove(QStringLiteral("VELQUIN_CLAVE"));
        p.setProcessEnvironment(env);
        p.start(delante.isEmpty() ? QStringLiteral(VELQUIN_EJECUTABLE) : delante.first(),
                delante.mid(1) + (delante.isEmpty() ? QStringList() : QStringList{QStringLiteral(VELQUIN_EJECUTABLE)}) +
                    QStringList{QStringLiteral("restaurar"), archivo, QStringLiteral("--carpeta"), datos,
                                QStringLiteral("--si")});
        // Allows up to two minutes, since running under strace is slow.
        p.waitForFinished(120000);
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    };
    // Lo que queda sin interrupciones, tras arrancar otra vez.
    CopiarCarpeta(anteriores.Carpeta(), datos);
    ASSERT_EQ(empezar().codigo, 0);
    const QByteArray viejos = HuellaTablas(datos);
    // Reference fingerprints: the old data after a startup, and the result of a full,
    // uninterrupted restore.
    ASSERT_EQ(restaurar({}), 0);
    ASSERT_EQ(empezar().codigo, 0);
    const QByteArray nuevos = HuellaTablas(datos);
    // If the two were equal, no outcome could be told apart and the loop would prove nothing.
    ASSERT_NE(viejos, nuevos);

    int conViejos = 0, conNuevos = 0, n = 1;
    // On pass n, strace sends SIGKILL at the n-th rename, renameat or renameat2 call made by any
    // traced process (-f). Its trace output is discarded.
    for (;; ++n) {
        SCOPED_TRACE(QStringLiteral("muerte en el cambio de nombre %1").arg(n).toStdString());
        // Guards against a loop that never reaches a restore that completes.
        ASSERT_LT(n, 200) << "la restauración no termina";
        CopiarCarpeta(anteriores.Carpeta(), datos);
        const int codigo = restaurar({strace, QStringLiteral("-f"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                                      QStringLiteral("-e"), QStringLiteral("trace=rename,renameat,renameat2"),
                                      QStringLiteral("-e"),
                                      QStringLiteral("inject=rename,renameat,renameat2:signal=KILL:when=%1").arg(n)});
        const auto arranque = empezar();
        ASSERT_EQ(arranque.codigo, 0) << arranque.errores.toStdString();
        // A killed restore must leave no extra files once the next startup has finished.
        EXPECT_EQ(Entradas(datos).size(), 14) << Entradas(datos).join(' ').toStdString();
        // No temporary working folder may remain in the program folder either.
        EXPECT_FALSE(QFileInfo::exists(home.filePath(QStringLiteral("Temp"))));
        const QByteArray huella = HuellaTablas(datos);
        EXPECT_TRUE(huella == viejos || huella == nuevos);
        conViejos += huella == viejos;
        // Each comparison adds 1 when true and 0 when false.
        conNuevos += huella == nuevos;
        // Exit code 0 means there were fewer than n renames, so this pass was a completed restore.
        if (codigo == 0)
            break; // ya no hubo un cambio de nombre número n: la restauración terminó
    }
    // The last pass was not a kill, so there were n - 1 kills. Its completed restore was counted
    // among the new results, hence the "- 1".
    std::printf("Restauración muerta en %d cambios de nombre: %d con los datos anteriores, %d con los de la copia.\n",
                n - 1, conViejos, conNuevos - 1);
    // Both outcomes must each occur more than 10 times, which spreads the kill points on both
    // sides of the switch.
    EXPECT_GT(conViejos, 10);
    EXPECT_GT(conNuevos, 10);
}

// Copia cifrada programada: la clave viene de VELQUIN_CLAVE_COPIA (nunca de los
// argumentos); sin ella, o con otra, se sale con 2 sin tocar nada.
TEST(OrdenCopia, CopiaCifradaConLaClaveDeLaVariable)
{
    QTemporaryDir home;
    DatosTemporales origen, destino;
    Ejecutar(origen.Carpeta(), QStringLiteral("BdContas"), QStringLiteral("UPDATE BdContas SET Conta = 'Cifrada'"));
    const QString archivo = home.filePath(QStringLiteral("cifrada.bck"));
    // A null key leaves VELQUIN_CLAVE_COPIA unset, which is different from setting it to an empty
    // value.
    const auto ConClave = [&](const QString &clave) {
        QProcessEnvironment e = Entorno(home.path());
        if (!clave.isNull())
            e.insert(QStringLiteral("VELQUIN_CLAVE_COPIA"), clave);
        return e;
    };

    // Sin clave (y sin terminal): no se escribe nada.
    const auto sinClave = EjecutarVelquin({QStringLiteral("copia"), QStringLiteral("--cifrar"), QStringLiteral("--carpeta"),
                                           origen.Carpeta(), archivo},
                                          home.path(), ConClave(QString()));
    // Refused with 2, and the archive file is never created.
    EXPECT_EQ(sinClave.codigo, 2);
    EXPECT_TRUE(sinClave.errores.contains(QStringLiteral("VELQUIN_CLAVE_COPIA"))) << sinClave.errores.toStdString();
    EXPECT_FALSE(QFileInfo::exists(archivo));
    // Corta: tampoco.
    const auto corta = EjecutarVelquin({QStringLiteral("copia"), QStringLiteral("--cifrar"), QStringLiteral("--carpeta"),
                                        origen.Carpeta(), archivo},
                                       home.path(), ConClave(QStringLiteral("1234")));
    // "1234" is below the 8-character minimum, so it is also refused before anything is written.
    EXPECT_EQ(corta.codigo, 2);
    EXPECT_TRUE(corta.errores.contains(QStringLiteral("8 caracteres como mínimo"))) << corta.errores.toStdString();
    EXPECT_FALSE(QFileInfo::exists(archivo));

    const auto copia = EjecutarVelquin({QStringLiteral("copia"), QStringLiteral("--cifrar"), QStringLiteral("--carpeta"),
                                        origen.Carpeta(), archivo},
                                       home.path(), ConClave(QStringLiteral("Caracol azul 77")));
    ASSERT_EQ(copia.codigo, 0) << copia.errores.toStdString();
    EXPECT_TRUE(copia.salida.contains(QStringLiteral("Copia de seguridad cifrada realizada: ") + archivo));
    QFile f(archivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();
    // The encrypted archive starts with this marker, and the table's file name does not appear in
    // readable form.
    EXPECT_TRUE(bytes.startsWith("VQCIFRAD"));
    EXPECT_FALSE(bytes.contains("bdcontas.dat"));

    const auto comprobar = EjecutarVelquin({QStringLiteral("copia"), QStringLiteral("--comprobar"), archivo}, home.path(),
                                           ConClave(QStringLiteral("Caracol azul 77")));
    ASSERT_EQ(comprobar.codigo, 0) << comprobar.errores.toStdString();
    EXPECT_TRUE(comprobar.salida.contains(QStringLiteral("Copia correcta y cifrada: 14 tablas")));
    // A missing key and a wrong key must give different messages: the first names the variable.
    for (const QString &clave : {QString(), QStringLiteral("Caracol azul 78")}) {
        const auto mal = EjecutarVelquin({QStringLiteral("copia"), QStringLiteral("--comprobar"), archivo}, home.path(),
                                         ConClave(clave));
        EXPECT_EQ(mal.codigo, 2);
        EXPECT_TRUE(mal.errores.contains(clave.isNull() ? QStringLiteral("VELQUIN_CLAVE_COPIA")
                                                        : QStringLiteral("La clave de cifrado no es correcta")))
            << mal.errores.toStdString();
    }

    // Restaurar con otra clave no toca nada; con la buena, los datos de la copia.
    const QByteArray antes = HuellaCarpeta(destino.Carpeta());
    const QStringList restaurar{QStringLiteral("restaurar"), archivo, QStringLiteral("--carpeta"), destino.Carpeta(),
                                QStringLiteral("--si")};
    // Differs from the right key only by the case of its first letter, so the key is compared
    // case-sensitively.
    const auto otra = EjecutarVelquin(restaurar, home.path(), ConClave(QStringLiteral("caracol azul 77")));
    EXPECT_EQ(otra.codigo, 2);
    EXPECT_TRUE(otra.errores.contains(QStringLiteral("La clave de cifrado no es correcta"))) << otra.errores.toStdString();
    EXPECT_EQ(HuellaCarpeta(destino.Carpeta()), antes);
    const auto bien = EjecutarVelquin(restaurar, home.path(), ConClave(QStringLiteral("Caracol azul 77")));
    ASSERT_EQ(bien.codigo, 0) << bien.errores.toStdString();
    tConexion c(QStringLiteral("Prueba"));
    c.FijarCarpeta(destino.Carpeta());
    c.FijarTablas({QStringLiteral("BdContas")});
    tUsoConexion uso(c);
    // The restored table holds the value written to the origin before the encrypted copy.
    EXPECT_EQ(c.ValorUnico(QStringLiteral("SELECT Conta FROM BdContas LIMIT 1")).toString(), QStringLiteral("Cifrada"));
}
