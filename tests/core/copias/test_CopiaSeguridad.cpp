// Copia y restauración de la carpeta de datos: nombres, ida y vuelta, fichero
// temporal, restauración que nunca deja los datos a medias, clave de la copia,
// instantánea coherente mientras otro programa escribe, y copias ajenas (objetos,
// estructuras y ficheros que no son del programa).
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMap>

#include "../datos/ApoyoDatos.h"
#include "ApoyoArchivos.h"
#include "core/acceso/Cifrado.h"
#include "core/comun/Excepcion.h"
#include "core/opciones/Opciones.h"
#include "core/bd/Conexion.h"
#include "core/bd/Esquema.h"
#include "core/copias/CopiaSeguridad.h"
#include "core/copias/TBackupFileWriter.h"
#include "support/HuellaCarpeta.h"
#include "support/Respondedor.h"

using namespace velquin;
using namespace velquin::pruebas;

namespace {

// Maps the name of each regular file in the folder, hidden ones included and subfolders left out,
// to its bytes. Because a QMap orders its keys, two folders compare equal only when they hold the
// same set of names with identical contents, whatever order the listing came in.
QMap<QString, QByteArray> Contenidos(const QString &carpeta)
{
    QMap<QString, QByteArray> r;
    for (const QString &f : QDir(carpeta).entryList(QDir::Files | QDir::Hidden, QDir::Name))
        r.insert(f, LeerFichero(carpeta + QLatin1Char('/') + f));
    return r;
}

// Fixture for the copy tests. Each test starts with a filled source folder (`origen`), a
// destination data folder (`destino`) and a scratch folder (`tmp`) for archives. TearDown checks
// `r` and checks that no temporary folder is left behind.
class CopiaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Turns off the registry on the shared tExcepcion singleton for the whole test. TearDown
        // turns it back on so later tests see the usual state.
        tExcepcion::Instancia().FijarRegistroActivo(false);
        // Fixes the current time, so anything derived from "now" is the same on every run.
        // TearDown clears it again.
        FijarAhora(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
        // Unos datos propios en la carpeta de origen.
        TFormDatos d;
        d.FijarCarpetaDatos(origen.Carpeta());
        d.Iniciar();
        // Creates the account with an opening balance built from 1000000 ten-thousandths. Its id
        // links every entry below.
        const qint64 cuenta = AnadirCuenta(d, QStringLiteral("Banco"), Dinero::DesdeDiezmilesimas(1000000));
        // 300 entries dated from 1 Jan 2024 onwards; the last one, i = 299, falls on 26 Oct 2024
        // because 2024 is a leap year. Amounts run from 10000 to 10299 ten-thousandths, and the
        // type alternates between 0 and 1.
        for (int i = 0; i < 300; ++i) {
            DatosApunte a;
            a.cuenta = cuenta;
            a.fecha = QDate(2024, 1, 1).addDays(i);
            a.importe = Dinero::DesdeDiezmilesimas(10000 + i);
            a.tipo = i % 2;
            a.concepto = QStringLiteral("Apunte nº %1").arg(i);
            ASSERT_NE(AnadirApunte(d, a), 0);
        }
        // Un traspaso: la pareja de sus apuntes va y vuelve con ellos.
        const qint64 ahorro = AnadirCuenta(d, QStringLiteral("Ahorro"), Dinero());
        // Adds a transfer of 50 units between the two accounts on the same date. CambioAceptado
        // makes SetUp fail if the service rejects the change.
        ASSERT_TRUE(CambioAceptado(d, [&](tServicioApuntes &s) {
            s.Traspasar(1, cuenta, QDate(2024, 2, 1), ahorro, QDate(2024, 2, 1), Dinero::DesdeUnidades(50), {});
        }));
        // Stores the access key in the source data. Restorations later read it back through
        // TieneClave and ClaveCorrecta.
        d.FijarClaveAcceso(QStringLiteral("Secreta1"));
        d.GuardarClaveAcceso();
    }
    void TearDown() override
    {
        FijarAhora(QDateTime());
        tExcepcion::Instancia().FijarRegistroActivo(true);
        // Fails the test when the Respondedor does not report itself complete, and prints its
        // report.
        EXPECT_TRUE(r.Completo()) << qPrintable(r.Informe());
        // No operation in the test may leave its temporary folder behind, whether it succeeded or
        // failed.
        EXPECT_FALSE(QFileInfo::exists(CarpetaTemp()));
    }
    // Copia de los datos de origen en otra carpeta, cambiada por `cambiar`, con
    // ficheros de más, y archivada con el escritor del archivo.
    QString CopiaCambiada(const std::function<void(const QString &carpeta)> &cambiar,
                          const QMap<QString, QByteArray> &extra = {})
    {
        // A static counter gives each call its own folder (cambiada1, cambiada2, ...) for the
        // whole process, so two calls in one test never overwrite each other.
        static int n = 0;
        const QString carpeta = tmp.filePath(QStringLiteral("cambiada%1").arg(++n));
        QDir().mkpath(carpeta);
        // Copies only the table files named by TablasCopia, with `.dat` appended, so the archive
        // starts with exactly the program's tables plus whatever `extra` adds.
        for (const QString &t : TablasCopia())
            EXPECT_TRUE(QFile::copy(origen.Ruta(t), carpeta + QLatin1Char('/') + t + QStringLiteral(".dat")));
        // `cambiar` runs before the extra files are written, so its SQL only ever touches the
        // copied tables.
        if (cambiar)
            cambiar(carpeta);
        for (auto it = extra.cbegin(); it != extra.cend(); ++it)
            EXPECT_TRUE(EscribirFichero(carpeta + QLatin1Char('/') + it.key(), it.value()));
        const QString archivo = carpeta + QStringLiteral(".bck");
        TBackupFileWriter b;
        b.SaveFileID = true;
        EXPECT_TRUE(b.CreateArchive({carpeta + QStringLiteral("/*")}, archivo));
        return archivo;
    }
    // Makes the normal copy of `origen` once per test, at tmp/copia.bck. Later calls find the file
    // already there and return it without copying again.
    QString Copia()
    {
        const QString archivo = tmp.filePath(QStringLiteral("copia.bck"));
        if (!QFileInfo::exists(archivo)) {
            EXPECT_TRUE(RealizarCopia(origen.Carpeta(), archivo).bien);
        }
        return archivo;
    }

    // Members are destroyed in reverse order, so `programa` outlives the data folders and `tmp`.
    // All of them are still alive while TearDown runs its checks.
    CarpetaProgramaTemporal programa;
    Respondedor r;
    DatosTemporales origen;
    DatosTemporales destino;
    QTemporaryDir tmp;
};

} // namespace

TEST(NombresCopia, NombrePorOmisionExtensionYDestino)
{
    const QDate fecha(2024, 3, 5);
    // A trailing slash on the folder does not produce a double separator.
    EXPECT_EQ(NombreCopiaPorDefecto(QStringLiteral("/copias"), false, fecha), QStringLiteral("/copias/Velquin Casa Datos.bck"));
    EXPECT_EQ(NombreCopiaPorDefecto(QStringLiteral("/copias/"), false, fecha), QStringLiteral("/copias/Velquin Casa Datos.bck"));
    // When the date is asked for, it is added before the extension as day-month-year, with no
    // leading zero on the day: 5 March gives "5-Mar-2024".
    EXPECT_EQ(NombreCopiaPorDefecto(QStringLiteral("/copias/"), true, fecha),
              QStringLiteral("/copias/Velquin Casa Datos 5-Mar-2024.bck"));
    const struct {
        const char *nombre;
        const char *queda;
    } extensiones[] = {{"/c/copia", "/c/copia.bck"}, {"/c/copia.bck", "/c/copia.bck"}, {"/c/copia.BCK", "/c/copia.BCK.bck"}};
    for (const auto &e : extensiones)
        EXPECT_EQ(ConExtensionCopia(QString::fromUtf8(e.nombre)), QString::fromUtf8(e.queda));

    QTemporaryDir tmp;
    const QString datos = tmp.filePath(QStringLiteral("Datos"));
    QDir().mkpath(datos + QStringLiteral("/sub"));
    QDir().mkpath(tmp.filePath(QStringLiteral("Datos2")));
    // A symbolic link to the data folder. A destination reached through it must still count as
    // inside, so the check has to resolve links and not just compare path text.
    QFile::link(datos, tmp.filePath(QStringLiteral("enlace")));
    const struct {
        QString fichero;
        bool dentro;
    } destinos[] = {
        {datos + QStringLiteral("/copia.bck"), true},
        {datos + QStringLiteral("/sub/copia.bck"), true},
        {tmp.filePath(QStringLiteral("enlace/copia.bck")), true},
        {datos + QStringLiteral("/../copia.bck"), false},
        {tmp.filePath(QStringLiteral("Datos2/copia.bck")), false},
    };
    for (const auto &d : destinos)
        EXPECT_EQ(DestinoDentroDeDatos(d.fichero, datos), d.dentro) << qPrintable(d.fichero);
    EXPECT_EQ(TablasCopia().size(), 14);
    // Restored table names get the program's capitalisation whatever case the archive stored them
    // in. Names of files that are not `.dat` tables are returned unchanged.
    EXPECT_EQ(NombreFicheroRestaurado(QStringLiteral("bdapuntes.dat")), QStringLiteral("BdApuntes.dat"));
    EXPECT_EQ(NombreFicheroRestaurado(QStringLiteral("BDTRASPASOSPERDET.DAT")), QStringLiteral("BdTraspasosPerDet.dat"));
    EXPECT_EQ(NombreFicheroRestaurado(QStringLiteral("bdapuntes.idx")), QStringLiteral("bdapuntes.idx"));
}

TEST(FechaCopia, SeQuedaLaMasRecienteDelFichero)
{
    pruebas::CarpetaProgramaTemporal programa;
    const QDateTime antes(QDate(2024, 3, 1), QTime(0, 0)), despues(QDate(2024, 3, 5), QTime(0, 0));
    const struct {
        bool hayEnMemoria;
        QDateTime enMemoria;
        QDateTime enFichero;
        QDateTime queda;
    } casos[] = {
        {true, antes, despues, despues}, // la orden "copia" anotó una posterior
        {true, despues, antes, despues},
        {false, antes, antes, antes},
    };
    for (const auto &c : casos) {
        tOpciones fichero;
        fichero.PorDefecto(QSize(1024, 768));
        // The file side is written and saved first, so that TomarFechaCopiaDelFichero has
        // something to read from.
        fichero.FijarFechaUltimaCopia(c.enFichero);
        fichero.FijarHayFechaUltimaCopia(true);
        fichero.Guardar();
        tOpciones memoria;
        memoria.PorDefecto(QSize(1024, 768));
        memoria.FijarFechaUltimaCopia(c.enMemoria);
        memoria.FijarHayFechaUltimaCopia(c.hayEnMemoria);
        TomarFechaCopiaDelFichero(memoria);
        EXPECT_TRUE(memoria.HayFechaUltimaCopia());
        EXPECT_EQ(memoria.FechaUltimaCopia(), c.queda);
    }
}

TEST_F(CopiaTest, IdaYVueltaDejaCadaTablaIgual)
{
    QList<int> porcentajes;
    const QString archivo = tmp.filePath(QStringLiteral("copia.bck"));
    // The progress callback records every percentage it receives and returns true to go on. The
    // last value recorded must be 100.
    const tResultadoCopia c = RealizarCopia(origen.Carpeta(), archivo, [&](int p) {
        porcentajes << p;
        return true;
    });
    ASSERT_TRUE(c.bien) << qPrintable(c.error);
    EXPECT_EQ(porcentajes.last(), 100);
    // Ningún resto del fichero temporal junto al destino.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("copia.bck")});

    QList<tFicheroCopia> ficheros;
    ASSERT_TRUE(ComprobarCopia(archivo, &ficheros).bien);
    ASSERT_EQ(ficheros.size(), 14);
    // Entries keep the order they have in the archive: index 0 is BdContas and index 2 is
    // BdApuntes. Each entry carries the byte size of the source file.
    EXPECT_EQ(ficheros[0].nombre, QStringLiteral("BdContas.dat")); // el nombre de la tabla, no la ruta guardada
    EXPECT_TRUE(ficheros[0].tabla);
    EXPECT_EQ(ficheros[2].bytes, QFileInfo(origen.Ruta(QStringLiteral("BdApuntes"))).size());

    tRestauracion rest(archivo, destino.Carpeta());
    ASSERT_TRUE(rest.LeerConfiguracionCopia().bien);
    EXPECT_TRUE(rest.TieneClave());
    EXPECT_TRUE(rest.ClaveCorrecta(QStringLiteral("Secreta1")));
    // The access key is checked with case: the same word with a lowercase first letter is
    // rejected.
    EXPECT_FALSE(rest.ClaveCorrecta(QStringLiteral("secreta1")));
    const tResultadoCopia res = rest.Restaurar();
    ASSERT_TRUE(res.bien) << qPrintable(res.error);
    // Cada tabla idéntica y con su nombre de siempre.
    const auto antes = Contenidos(origen.Carpeta());
    // The restored folder must match the source byte for byte, under the same 14 names.
    EXPECT_EQ(Contenidos(destino.Carpeta()), antes);
    EXPECT_EQ(antes.size(), 14);
}

TEST_F(CopiaTest, CopiaCanceladaNoTocaElDestinoAnterior)
{
    const QString archivo = tmp.filePath(QStringLiteral("copia.bck"));
    ASSERT_TRUE(EscribirFichero(archivo, QByteArray("copia buena anterior")));
    // The callback returns true only for a report of 0. It asks to cancel at the first report of 1
    // or more, which happens before the copy can finish.
    const tResultadoCopia c = RealizarCopia(origen.Carpeta(), archivo, [](int p) { return p < 1; });
    EXPECT_FALSE(c.bien);
    EXPECT_TRUE(c.cancelada);
    // A cancelled copy leaves the earlier file at the destination exactly as it was, and leaves no
    // temporary file beside it.
    EXPECT_EQ(LeerFichero(archivo), QByteArray("copia buena anterior"));
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("copia.bck")});

    // Dentro de la carpeta de datos no se guarda nada.
    const tResultadoCopia dentro = RealizarCopia(origen.Carpeta(), origen.Carpeta() + QStringLiteral("/copia.bck"));
    EXPECT_FALSE(dentro.bien);
    EXPECT_TRUE(dentro.error.contains(QStringLiteral("dentro de la carpeta de datos")));
    EXPECT_FALSE(QFileInfo::exists(origen.Carpeta() + QStringLiteral("/copia.bck")));
}

TEST_F(CopiaTest, RestauracionQueFallaDejaLosDatosComoEstaban)
{
    const QString buena = Copia();
    const QByteArray bytes = LeerFichero(buena);
    // Parses the good archive into entries, each with its name, date and blocks. The bad archives
    // below are rebuilt from these.
    const ArchivoLeido a = LeerArchivoCrudo(bytes);
    ASSERT_TRUE(a.bien);

    // Archivos malos: cortado por la mitad, una tabla dañada, una tabla que falta,
    // y uno con un nombre que saldría de la carpeta.
    QByteArray danada;
    {
        // ArchivoAMano writes an archive by hand. Each entry's blocks are joined into its full
        // content and split again with Trozos.
        ArchivoAMano m;
        for (const EntradaLeida &e : a.entradas) {
            QByteArray contenido;
            for (const BloqueLeido &b : e.bloques)
                contenido += b.Trozo();
            if (e.nombre.endsWith("bdcuentas.dat"))
                contenido.replace(100, 4000, QByteArray(4000, 'X')); // páginas de SQLite pisadas
            m.Nombre(e.nombre, e.fecha).Ec2(Trozos(contenido));
        }
        danada = m.Fin().Datos();
    }
    QByteArray sinTabla;
    {
        ArchivoAMano m;
        for (const EntradaLeida &e : a.entradas) {
            if (e.nombre.endsWith("bdagenda.dat"))
                continue;
            QByteArray contenido;
            for (const BloqueLeido &b : e.bloques)
                contenido += b.Trozo();
            m.Nombre(e.nombre, e.fecha).Ec2(Trozos(contenido));
        }
        sinTabla = m.Fin().Datos();
    }
    QByteArray fuera;
    {
        ArchivoAMano m;
        m.Nombre("c:\\datos\\bdcontas.dat").Ec2({QByteArray("x")});
        // The second name climbs out of the folder with "..". The whole archive must be refused,
        // and the first, harmless entry must not be written either.
        m.Nombre("c:\\datos\\..\\..\\.bashrc").Ec2({QByteArray("x")});
        fuera = m.Fin().Datos();
    }
    const struct {
        const char *caso;
        QByteArray archivo;
        const char *mensaje;
    } casos[] = {
        {"cortado", bytes.left(bytes.size() / 2), "No se puede leer el fichero copia de seguridad."},
        {"tabla dañada", danada, "El fichero BdCuentas.dat de la copia de seguridad está dañado"},
        {"falta una tabla", sinTabla, "La copia de seguridad no contiene el fichero BdAgenda.dat."},
        {"nombre que sale de la carpeta", fuera, "No se puede leer el fichero copia de seguridad.\rEl nombre"},
    };
    // Every failing case must leave the destination with the same files and contents, and with its
    // 14 entries, as before the loop.
    const auto antes = Contenidos(destino.Carpeta());
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // Each case overwrites the same archive file, so no case reads the bytes of an earlier
        // one.
        const QString archivo = tmp.filePath(QStringLiteral("mala.bck"));
        ASSERT_TRUE(EscribirFichero(archivo, c.archivo));
        tRestauracion rest(archivo, destino.Carpeta());
        const tResultadoCopia res = rest.Restaurar();
        EXPECT_FALSE(res.bien);
        EXPECT_TRUE(res.error.startsWith(QString::fromUtf8(c.mensaje))) << qPrintable(res.error);
        EXPECT_EQ(Contenidos(destino.Carpeta()), antes);
        EXPECT_EQ(QDir(destino.Carpeta()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 14);
    }
}

TEST_F(CopiaTest, NombresDeLaCopiaEnMinusculasYDiariosSeRestauranBien)
{
    // Copia escrita por otro sistema: nombres en minúsculas con "\" y un diario que no debe llegar.
    const ArchivoLeido a = LeerArchivoCrudo(LeerFichero(Copia()));
    ArchivoAMano m;
    for (const EntradaLeida &e : a.entradas) {
        // The list entry is dropped, so the rebuilt archive holds only the files themselves, as an
        // archive made elsewhere would.
        if (e.nombre == "FILE:LIST")
            continue;
        QByteArray contenido;
        for (const BloqueLeido &b : e.bloques)
            contenido += b.Trozo();
        // Keeps only the last part of each stored name and puts it under a lowercase path with
        // backslash separators.
        m.Nombre("c:\\archivos de programa\\velquin\\datos\\" + QFileInfo(QString::fromLatin1(e.nombre)).fileName().toLatin1(),
                 e.fecha)
            .Ec2(Trozos(contenido));
    }
    // A journal entry is added. The comparison on the last line shows that it never reaches the
    // destination.
    m.Nombre("c:\\archivos de programa\\velquin\\datos\\bdapuntes.dat-journal").Ec2({QByteArray(512, 'J')});
    const QString archivo = tmp.filePath(QStringLiteral("windows.bck"));
    ASSERT_TRUE(EscribirFichero(archivo, m.Fin().Datos()));
    tRestauracion rest(archivo, destino.Carpeta());
    ASSERT_TRUE(rest.Restaurar().bien);
    EXPECT_EQ(Contenidos(destino.Carpeta()), Contenidos(origen.Carpeta()));
}

TEST_F(CopiaTest, ClaveDeLaCopia)
{
    const struct {
        const char *caso;
        QString guardada;  // ClaveAcceso de la copia
        int version;       // versión de BdInformes
        bool pide;
        const char *buena;
    } casos[] = {
        {"sin clave", QString(), 2, false, ""},
        {"resumen", ResumenClave(QStringLiteral("Casa2024")), 2, true, "Casa2024"},
        {"en claro (datos antiguos)", QStringLiteral("Vieja99"), 2, true, "Vieja99"},
        {"versión 1: la clave se quita", QStringLiteral("Vieja99"), 1, false, ""},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        {
            // Writes the key and the structure version straight into BdInformes of the source. The
            // scope closes the connection before the copy is made. Every case overwrites both
            // values, so no case depends on the one before.
            tConexion con(QStringLiteral("Config"));
            con.FijarCarpeta(origen.Carpeta());
            con.FijarTablas({QStringLiteral("BdInformes")});
            tUsoConexion uso(con);
            con.Ejecutar(QStringLiteral("UPDATE BdInformes SET ClaveAcceso = ?1"), {c.guardada});
            con.FijarVersionEstructura(QStringLiteral("BdInformes"), c.version);
        }
        const QString archivo = tmp.filePath(QStringLiteral("clave.bck"));
        ASSERT_TRUE(RealizarCopia(origen.Carpeta(), archivo).bien);
        tRestauracion rest(archivo, destino.Carpeta());
        ASSERT_TRUE(rest.LeerConfiguracionCopia().bien);
        EXPECT_EQ(rest.TieneClave(), c.pide);
        EXPECT_TRUE(rest.ClaveCorrecta(QString::fromUtf8(c.buena)));
        if (c.pide) {
            EXPECT_FALSE(rest.ClaveCorrecta(QStringLiteral("otra")));
            // Even a key stored in plain text comes back from the restore in hashed form.
            EXPECT_TRUE(EsResumenClave(rest.ResumenClave()));
        }
    }
}

TEST_F(CopiaTest, InstantaneaCoherenteMientrasOtroEscribe)
{
    // Otro programa con un cambio a medias (su diario existe) mientras se copia.
    TFormDatos otro;
    otro.FijarCarpetaDatos(origen.Carpeta());
    otro.Iniciar();
    // With a lock wait of zero, this connection's commit fails at once when it meets a lock,
    // instead of waiting.
    otro.DbVelquin.FijarEsperaBloqueo(0);
    const qint64 antes = otro.DbVelquin.ValorUnico(QStringLiteral("SELECT count(*) FROM BdApuntes")).toLongLong();
    // The open transaction is held through a pointer so it can be destroyed explicitly once the
    // snapshot scope has ended, before the other database is closed.
    auto t = std::make_unique<tTransaccion>(otro.DbVelquin);
    // The new row stays uncommitted. The journal check on the next line shows that the change is
    // still pending while the copy runs.
    otro.DbVelquin.Ejecutar(QStringLiteral("INSERT INTO BdApuntes (IdRegistro, pCuenta, Fecha, Importe) VALUES ((%1), 1, "
                                           "'2030-01-01', 5)")
                                .arg(SqlSiguienteId()),
                            {QStringLiteral("BdApuntes")});
    ASSERT_TRUE(QFileInfo::exists(origen.Ruta(QStringLiteral("BdApuntes")) + QStringLiteral("-journal")));

    const QString archivo = tmp.filePath(QStringLiteral("viva.bck"));
    {
        // While this object is in scope, it holds the locks that RealizarCopia relies on for a
        // consistent view of every table.
        tInstantanea instantanea(origen.Carpeta());
        ASSERT_TRUE(RealizarCopia(origen.Carpeta(), archivo, {}, &instantanea).bien);
        // Los bloqueos siguen después de leer los ficheros (cerrar uno de ellos los
        // soltaría todos): otro proceso ve la lectura en cada fichero...
        const pid_t hijo = fork();
        if (hijo == 0) {
            int libres = 0;
            for (const QString &tabla : TablasCopia()) {
                const int fd = ::open(QFile::encodeName(origen.Ruta(tabla)).constData(), O_RDONLY);
                struct flock l {};
                l.l_type = F_WRLCK;
                l.l_whence = SEEK_SET;
                l.l_start = 0x40000002; // bytes de lectura de SQLite
                l.l_len = 510;
                // For each table, asks whether a write lock over the read bytes would be blocked.
                // An answer of F_UNLCK, a failed open or a failed fcntl counts the file as free.
                if (fd < 0 || ::fcntl(fd, F_GETLK, &l) != 0 || l.l_type == F_UNLCK)
                    ++libres;
            }
            // The exit code is the number of free files, which fits in the 8 bits of a status for
            // 14 tables. `_exit` leaves the child without running the parent's gtest cleanup.
            _exit(libres);
        }
        int estado = -1;
        ASSERT_EQ(waitpid(hijo, &estado, 0), hijo);
        EXPECT_TRUE(WIFEXITED(estado));
        EXPECT_EQ(WEXITSTATUS(estado), 0) << "ficheros sin bloqueo de lectura";
        // ... y el otro programa no puede confirmar su cambio.
        EXPECT_THROW(t->Confirmar(), ErrorVelquin);
    }
    t.reset();
    otro.CerrarBaseDatos();

    QList<tFicheroCopia> ficheros;
    ASSERT_TRUE(ComprobarCopia(archivo, &ficheros).bien);
    for (const tFicheroCopia &f : ficheros)
        EXPECT_FALSE(f.nombre.contains(QStringLiteral("journal"))) << qPrintable(f.nombre);
    tRestauracion rest(archivo, destino.Carpeta());
    ASSERT_TRUE(rest.Restaurar().bien);
    TFormDatos d;
    d.FijarCarpetaDatos(destino.Carpeta());
    d.Iniciar();
    tUsoConexion uso(d.DbVelquin);
    // The restored table has exactly the rows counted before the pending insert, so the
    // uncommitted row is not part of the copy.
    EXPECT_EQ(d.DbVelquin.ValorUnico(QStringLiteral("SELECT count(*) FROM BdApuntes")).toLongLong(), antes);
}

namespace {

// Opens one table file in `carpeta` with the table check turned off, so schemas that were altered
// on purpose can still be opened. It then runs the statements in the given order.
void EjecutarEn(const QString &carpeta, const QString &tabla, const QStringList &ordenes)
{
    tConexion c(QStringLiteral("Cambio"));
    c.FijarCarpeta(carpeta);
    c.FijarTablas({tabla});
    c.FijarComprobacionTablas(false);
    tUsoConexion uso(c);
    for (const QString &o : ordenes)
        c.Ejecutar(o);
}

// Returns the name of every object in the schema of one table file, sorted, so the tests can see
// whether a given object survived.
QStringList NombresEsquema(const QString &carpeta, const QString &tabla)
{
    tConexion c(QStringLiteral("Esquema"));
    c.FijarCarpeta(carpeta);
    c.FijarTablas({tabla});
    c.FijarComprobacionTablas(false);
    tUsoConexion uso(c);
    QStringList r;
    tSentencia s(c, QStringLiteral("SELECT name FROM sqlite_master ORDER BY name"));
    while (s.Paso())
        r << s.Texto(0);
    return r;
}

} // namespace

TEST_F(CopiaTest, ObjetosAjenosSeQuitanYSeDice)
{
    const struct {
        const char *caso;
        const char *tabla;
        QStringList ordenes;
        const char *nombre;   // objeto que no debe llegar a los datos
        const char *aviso;    // lo que se dice
    } casos[] = {
        {"disparador que multiplica los importes", "BdApuntes",
         {QStringLiteral("CREATE TRIGGER Por10 AFTER INSERT ON BdApuntes BEGIN UPDATE BdApuntes SET Importe = "
                         "NEW.Importe * 10 WHERE IdRegistro = NEW.IdRegistro; END")},
         "Por10", "el disparador \"Por10\" de BdApuntes.dat"},
        {"vista", "BdContas", {QStringLiteral("CREATE VIEW Espia AS SELECT * FROM BdContas")}, "Espia",
         "la vista \"Espia\" de BdContas.dat"},
        {"tabla de otro programa", "BdGrupos",
         {QStringLiteral("CREATE TABLE Intrusa (x)"), QStringLiteral("INSERT INTO Intrusa VALUES (1)")}, "Intrusa",
         "la tabla \"Intrusa\" de BdGrupos.dat"},
        {"índice ajeno", "BdCuentas", {QStringLiteral("CREATE INDEX Ajeno ON BdCuentas (Cuenta, IndCuenta)")}, "Ajeno",
         "el índice \"Ajeno\" de BdCuentas.dat"},
        {"estadísticas del planificador", "BdClases", {QStringLiteral("ANALYZE")}, "sqlite_stat1",
         "la tabla \"sqlite_stat1\" de BdClases.dat"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        const QString tabla = QString::fromLatin1(c.tabla);
        // Each case builds a fresh altered archive and restores it over the same destination as
        // the previous cases.
        const QString archivo = CopiaCambiada([&](const QString &carpeta) { EjecutarEn(carpeta, tabla, c.ordenes); });
        QList<tFicheroCopia> ficheros;
        const tResultadoCopia comprobada = ComprobarCopia(archivo, &ficheros);
        ASSERT_TRUE(comprobada.bien) << qPrintable(comprobada.error);
        // The check alone already reports the object that would be removed, before anything is
        // restored.
        EXPECT_EQ(comprobada.quitados, QStringList{QString::fromUtf8(c.aviso)});

        tRestauracion rest(archivo, destino.Carpeta());
        ASSERT_TRUE(rest.LeerConfiguracionCopia().bien);
        const tResultadoCopia res = rest.Restaurar();
        ASSERT_TRUE(res.bien) << qPrintable(res.error);
        EXPECT_EQ(res.quitados, QStringList{QString::fromUtf8(c.aviso)});
        EXPECT_TRUE(TextoOmitidosCopia(res).contains(QString::fromUtf8(c.aviso)));
        // The object must be gone from the restored file's schema, not just reported as removed.
        EXPECT_FALSE(NombresEsquema(destino.Carpeta(), tabla).contains(QString::fromLatin1(c.nombre)));
    }
    // Un importe nuevo se guarda tal cual.
    TFormDatos d;
    d.FijarCarpetaDatos(destino.Carpeta());
    d.Iniciar();
    DatosApunte a;
    a.cuenta = AnadirCuenta(d, QStringLiteral("Caja"), Dinero());
    a.fecha = QDate(2024, 6, 1);
    // If the multiplying trigger had survived, the stored Importe would be 1234000 instead of
    // 123400. The final check catches this.
    a.importe = Dinero::DesdeDiezmilesimas(123400);
    const qint64 id = AnadirApunte(d, a);
    ASSERT_NE(id, 0);
    tUsoConexion uso(d.DbVelquin);
    EXPECT_EQ(d.DbVelquin.ValorUnico(QStringLiteral("SELECT Importe FROM BdApuntes WHERE IdRegistro = ?1"), {id}).toLongLong(),
              123400);
}

TEST_F(CopiaTest, DisparadorDelProgramaCambiadoVuelveASerElSuyo)
{
    // Replaces the program's own trigger with one that has the same name but a different body. A
    // check on names alone would miss this change.
    const QString archivo = CopiaCambiada([](const QString &carpeta) {
        EjecutarEn(carpeta, QStringLiteral("BdApuntes"),
                   {QStringLiteral("DROP TRIGGER AuxApuntesAlta"),
                    QStringLiteral("CREATE TRIGGER AuxApuntesAlta AFTER INSERT ON BdApuntes BEGIN UPDATE BdApuntes SET "
                                   "Importe = NEW.Importe * 10 WHERE IdRegistro = NEW.IdRegistro; END")});
    });
    tRestauracion rest(archivo, destino.Carpeta());
    const tResultadoCopia res = rest.Restaurar();
    ASSERT_TRUE(res.bien) << qPrintable(res.error);
    EXPECT_EQ(res.quitados,
              QStringList{QStringLiteral("el disparador \"AuxApuntesAlta\" de BdApuntes.dat (queda el del programa)")});
    // Los mismos objetos, con el mismo texto, que los de unos datos del programa.
    const auto esquema = [](const QString &carpeta) {
        tConexion c(QStringLiteral("Esquema"));
        c.FijarCarpeta(carpeta);
        c.FijarTablas({QStringLiteral("BdApuntes")});
        c.FijarComprobacionTablas(false);
        tUsoConexion uso(c);
        QStringList r;
        // Compares type, name and full SQL text of every object. The restored BdApuntes.dat must
        // therefore match the source's schema character for character.
        tSentencia s(c, QStringLiteral("SELECT type || ' ' || name || ' ' || ifnull(sql, '') FROM sqlite_master ORDER BY name"));
        while (s.Paso())
            r << s.Texto(0);
        return r;
    };
    EXPECT_EQ(esquema(destino.Carpeta()), esquema(origen.Carpeta()));
}

TEST_F(CopiaTest, TablaConOtraEstructuraSeRechazaSinTocarLosDatos)
{
    const struct {
        const char *caso;
        const char *tabla;
        QStringList ordenes;
        const char *mensaje;
    } casos[] = {
        {"tabla de otro programa con el nombre de una del programa", "BdCuentas",
         {QStringLiteral("DROP TABLE BdCuentas"), QStringLiteral("CREATE TABLE BdCuentas (Nombre TEXT, Saldo REAL)"),
          QStringLiteral("INSERT INTO BdCuentas VALUES ('Otra', 1.5)")},
         "La tabla BdCuentas de la copia de seguridad no es del programa."},
        {"columnas cambiadas con la versión de ahora", "BdClases",
         {QStringLiteral("ALTER TABLE BdClases RENAME COLUMN Clase TO Nombre")},
         "La tabla BdClases de la copia de seguridad no tiene la estructura del programa."},
        {"versión más moderna", "BdAgenda", {QStringLiteral("PRAGMA user_version = 99")},
         "La tabla BdAgenda de la copia de seguridad es de una versión más moderna del programa."},
        {"tabla propia con otras columnas", "BdApuntes",
         {QStringLiteral("DROP TABLE AuxContador"), QStringLiteral("CREATE TABLE AuxContador (a, b, c)")},
         "La tabla AuxContador del fichero BdApuntes.dat de la copia de seguridad no tiene la estructura del programa."},
    };
    // A fingerprint of the destination before the loop. Every rejected case must leave it
    // unchanged.
    const QByteArray antes = HuellaCarpeta(destino.Carpeta());
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        const QString tabla = QString::fromLatin1(c.tabla);
        const QString archivo = CopiaCambiada([&](const QString &carpeta) { EjecutarEn(carpeta, tabla, c.ordenes); });
        // The file list is optional; passing nullptr is accepted.
        const tResultadoCopia comprobada = ComprobarCopia(archivo, nullptr);
        EXPECT_FALSE(comprobada.bien);
        // The check and the restore must both refuse the archive with the same leading message.
        EXPECT_TRUE(comprobada.error.startsWith(QString::fromUtf8(c.mensaje))) << qPrintable(comprobada.error);
        tRestauracion rest(archivo, destino.Carpeta());
        const tResultadoCopia res = rest.Restaurar();
        EXPECT_FALSE(res.bien);
        EXPECT_TRUE(res.error.startsWith(QString::fromUtf8(c.mensaje))) << qPrintable(res.error);
        EXPECT_EQ(HuellaCarpeta(destino.Carpeta()), antes);
    }
}

TEST_F(CopiaTest, SoloSeRecuperanLasTablasYSeDiceLoQueQuedaFuera)
{
    // Four files that are not tables, among them a hidden file and a journal, are archived next to
    // the 14 tables.
    const QString archivo = CopiaCambiada({}, {{QStringLiteral("pwned.sh"), QByteArray("#!/bin/sh\nrm -rf ~\n")},
                                               {QStringLiteral("velquincasa.opc"), QByteArray(12704, 'o')},
                                               {QStringLiteral(".oculto"), QByteArray("x")},
                                               {QStringLiteral("BdApuntes.dat-journal"), QByteArray(512, 'J')}});
    QList<tFicheroCopia> ficheros;
    const tResultadoCopia comprobada = ComprobarCopia(archivo, &ficheros);
    ASSERT_TRUE(comprobada.bien) << qPrintable(comprobada.error);
    QStringList tablas;
    int otros = 0;
    for (const tFicheroCopia &f : ficheros)
        f.tabla ? void(tablas << f.nombre) : void(++otros);
    QStringList esperadas;
    for (const QString &t : TablasCopia())
        esperadas << t + QStringLiteral(".dat");
    tablas.sort();
    esperadas.sort();
    EXPECT_EQ(tablas, esperadas); // los nombres de las tablas, no las rutas guardadas
    EXPECT_EQ(otros, 4);

    tRestauracion rest(archivo, destino.Carpeta());
    const tResultadoCopia res = rest.Restaurar();
    ASSERT_TRUE(res.bien) << qPrintable(res.error);
    // Skipped files are reported under the name stored in the archive, which explains the
    // lowercase journal name.
    QStringList omitidos = res.omitidos;
    omitidos.sort();
    // Con el nombre guardado (la copia los guarda en minúsculas).
    EXPECT_EQ(omitidos, (QStringList{QStringLiteral(".oculto"), QStringLiteral("bdapuntes.dat-journal"),
                                     QStringLiteral("pwned.sh"), QStringLiteral("velquincasa.opc")}));
    // Only the 14 tables end up in the destination. None of the extra files is written there.
    EXPECT_EQ(QDir(destino.Carpeta()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 14);
    EXPECT_EQ(Contenidos(destino.Carpeta()), Contenidos(origen.Carpeta()));
}

TEST_F(CopiaTest, LaClaveEnVigorYLaEstructuraEstanAntesDeSustituir)
{
    // Copia con la configuración de una versión anterior y otra clave.
    const QString archivo = CopiaCambiada([](const QString &carpeta) {
        // Sets version 1 on BdInformes, so the archive carries the configuration table at an older
        // structure.
        EjecutarEn(carpeta, QStringLiteral("BdInformes"), {QStringLiteral("PRAGMA user_version = 1")});
    });
    const QString enVigor = ResumenClave(QStringLiteral("DeAhora7"));
    tRestauracion rest(archivo, destino.Carpeta());
    // Gives the restore the key that is currently in force. It must end up in the restored
    // BdInformes in place of the archive's own key.
    rest.FijarClaveEnVigor(enVigor);
    ASSERT_TRUE(rest.Restaurar().bien);
    // Sin ningún paso posterior: lo que hay en la carpeta ya es la estructura de
    // ahora con la clave que rige.
    tConexion c(QStringLiteral("Config"));
    c.FijarCarpeta(destino.Carpeta());
    c.FijarTablas({QStringLiteral("BdInformes")});
    c.FijarComprobacionTablas(false);
    tUsoConexion uso(c);
    // The restored BdInformes already has the version the program currently defines, with no
    // separate upgrade step after the restore.
    EXPECT_EQ(c.ValorUnico(QStringLiteral("PRAGMA user_version")).toInt(), DefinicionTabla(QStringLiteral("BdInformes"))->version);
    EXPECT_EQ(c.ValorUnico(QStringLiteral("SELECT ClaveAcceso FROM BdInformes")).toString(), enVigor);
}

TEST_F(CopiaTest, MensajesConLaCausaVerdadera)
{
    // Copia que no cabe: se nombra el destino y la causa, no el fichero temporal.
    const QString destinoCopia = tmp.filePath(QStringLiteral("llena.bck"));
    tResultadoCopia llena;
    {
        // While this object is in scope, files can grow only to 16384 bytes, so writing the copy
        // fails partway through.
        const LimiteTamanoFicheros poco(16384);
        llena = RealizarCopia(origen.Carpeta(), destinoCopia);
    }
    EXPECT_FALSE(llena.bien);
    // The message names the final destination and gives the disk-full cause.
    EXPECT_TRUE(llena.error.contains(QStringLiteral("No se puede escribir \"%1\": El disco está lleno.").arg(destinoCopia)))
        << qPrintable(llena.error);
    EXPECT_FALSE(llena.error.contains(QStringLiteral(".tmp"))) << qPrintable(llena.error);
    // No file with the destination's name, temporary or final, is left in tmp.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("llena")), QStringList());

    // Un bloque que no se descomprime es un error de descompresión.
    QByteArray malo("EC2\0", 4);
    const QByteArray basura("\x78\x9c\xff\xff\xff\xff\x00\x00", 8);
    ArchivoAMano d;
    // Writes by hand a single entry whose one block of data cannot be decompressed.
    d.Nombre("c:\\datos\\bdcontas.dat").Bytes(malo).Entero(qint32(basura.size())).Bytes(basura).Entero(0).Fin();
    const QString archivo = tmp.filePath(QStringLiteral("zlib.bck"));
    ASSERT_TRUE(EscribirFichero(archivo, d.Datos()));
    tRestauracion rest(archivo, destino.Carpeta());
    const tResultadoCopia res = rest.Restaurar();
    EXPECT_FALSE(res.bien);
    EXPECT_TRUE(res.error.startsWith(QStringLiteral("Error al descomprimir la copia de seguridad"))) << qPrintable(res.error);

    // Un volumen que falta se nombra (nada de "inserte el disco").
    ArchivoAMano v;
    // A single entry that points to a further volume. That volume should be `partido.002`, next to
    // the archive, and it does not exist.
    v.Nombre("c:\\datos\\bdcontas.dat").Bytes(malo).Entero(0).Entero(12).Bytes("NEXT:DISK002");
    const QString partido = tmp.filePath(QStringLiteral("partido.bck"));
    ASSERT_TRUE(EscribirFichero(partido, v.Datos()));
    tRestauracion otra(partido, destino.Carpeta());
    const tResultadoCopia sinVolumen = otra.Restaurar();
    EXPECT_FALSE(sinVolumen.bien);
    EXPECT_EQ(sinVolumen.error, QStringLiteral("La copia de seguridad sigue en otro volumen que no se encuentra: \"%1\".")
                                    .arg(tmp.filePath(QStringLiteral("partido.002"))));
    // These failures come back only in the result: the Respondedor collected no warnings.
    EXPECT_TRUE(r.Avisos().isEmpty());
}

TEST_F(CopiaTest, CopiaCifradaIdaYVueltaYClaveEquivocada)
{
    // Con la derivación de verdad (Argon2id, 64 MiB): la clave se deriva una vez por restauración.
    const QString archivo = tmp.filePath(QStringLiteral("cifrada.bck"));
    // The same shared key object is used for the copy, the check and the restore.
    auto clave = std::make_shared<tClaveCopia>(QStringLiteral("Río Tajo, 2 de mayo"));
    const tResultadoCopia c = RealizarCopia(origen.Carpeta(), archivo, {}, nullptr, clave);
    ASSERT_TRUE(c.bien) << qPrintable(c.error);
    EXPECT_TRUE(EsCopiaCifrada(archivo));

    QList<tFicheroCopia> ficheros;
    const tResultadoCopia sinClave = ComprobarCopia(archivo, &ficheros);
    EXPECT_FALSE(sinClave.bien);
    EXPECT_EQ(sinClave.error, QStringLiteral("La copia de seguridad está cifrada: hace falta su clave de cifrado."));
    // A passphrase that differs by one character is told apart from a missing key by its own
    // message.
    const tResultadoCopia conOtra =
        ComprobarCopia(archivo, &ficheros, {}, std::make_shared<tClaveCopia>(QStringLiteral("Río Tajo, 3 de mayo")));
    EXPECT_FALSE(conOtra.bien);
    EXPECT_EQ(conOtra.error, TextoClaveCopiaIncorrecta());
    const tResultadoCopia comprobada = ComprobarCopia(archivo, &ficheros, {}, clave);
    ASSERT_TRUE(comprobada.bien) << qPrintable(comprobada.error);
    EXPECT_EQ(ficheros.size(), 14);

    const auto antes = Contenidos(destino.Carpeta());
    tRestauracion rest(archivo, destino.Carpeta());
    // Encryption is detected from the archive alone, before any key is given.
    EXPECT_TRUE(rest.Cifrada());
    // Sin la clave buena no se lee nada.
    const tResultadoCopia sinLeer = rest.LeerConfiguracionCopia();
    EXPECT_FALSE(sinLeer.bien);
    // The passphrase is checked with case. After a rejected key, a restore still fails and leaves
    // the destination untouched.
    EXPECT_FALSE(rest.FijarClaveCifrado(std::make_shared<tClaveCopia>(QStringLiteral("río tajo, 2 de mayo"))));
    EXPECT_FALSE(rest.Restaurar().bien);
    EXPECT_EQ(Contenidos(destino.Carpeta()), antes);
    ASSERT_TRUE(rest.FijarClaveCifrado(clave));
    ASSERT_TRUE(rest.LeerConfiguracionCopia().bien);
    // The archive's own access key is separate from the encryption key and is still checked in the
    // usual way.
    EXPECT_TRUE(rest.ClaveCorrecta(QStringLiteral("Secreta1"))); // la clave de acceso de la copia, como siempre
    const tResultadoCopia res = rest.Restaurar();
    ASSERT_TRUE(res.bien) << qPrintable(res.error);
    EXPECT_EQ(Contenidos(destino.Carpeta()), Contenidos(origen.Carpeta()));
}

TEST_F(CopiaTest, CopiaCifradaAlteradaOCortadaNoTocaLosDatos)
{
    const QString buena = tmp.filePath(QStringLiteral("cifrada.bck"));
    auto clave = std::make_shared<tClaveCopia>(QStringLiteral("Río Tajo, 2 de mayo"));
    ASSERT_TRUE(RealizarCopia(origen.Carpeta(), buena, {}, nullptr, clave).bien);
    const QByteArray bytes = LeerFichero(buena);
    // Returns a copy of the good archive with the lowest bit of byte `i` flipped.
    const auto Cambiado = [&](qsizetype i) {
        QByteArray b = bytes;
        b[i] = char(b[i] ^ 1);
        return b;
    };
    const struct {
        const char *caso;
        QByteArray archivo;
        QString mensaje;
    } casos[] = {
        {"un byte de en medio", Cambiado(bytes.size() / 2),
         QStringLiteral("No se puede leer el fichero copia de seguridad.\rEl archivo está dañado o ha sido modificado")},
        {"el último byte", Cambiado(bytes.size() - 1),
         QStringLiteral("No se puede leer el fichero copia de seguridad.\rEl archivo está dañado o ha sido modificado")},
        {"la sal", Cambiado(40), TextoClaveCopiaIncorrecta()},
        {"cortada", bytes.left(bytes.size() - 100),
         QStringLiteral("No se puede leer el fichero copia de seguridad.\rEl archivo cifrado está incompleto")},
    };
    const auto antes = Contenidos(destino.Carpeta());
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        const QString archivo = tmp.filePath(QStringLiteral("alterada.bck"));
        ASSERT_TRUE(EscribirFichero(archivo, c.archivo));
        tRestauracion rest(archivo, destino.Carpeta());
        bool buenaClave = false;
        // Setting the key may throw on a damaged archive. The exception is caught so that
        // Restaurar still runs and reports its own error.
        try {
            buenaClave = rest.FijarClaveCifrado(clave);
        } catch (const ErrorVelquin &) {
        }
        const tResultadoCopia res = rest.Restaurar();
        EXPECT_FALSE(res.bien);
        EXPECT_TRUE(res.error.startsWith(c.mensaje)) << qPrintable(res.error);
        // The key is accepted in every case except the one whose expected message is the wrong-key
        // text. In the other cases the damage is found only while reading the contents.
        EXPECT_EQ(buenaClave, c.mensaje != TextoClaveCopiaIncorrecta());
        // No failure of any kind may change the destination's files.
        EXPECT_EQ(Contenidos(destino.Carpeta()), antes);
    }
}
