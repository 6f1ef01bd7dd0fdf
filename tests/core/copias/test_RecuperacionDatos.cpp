// Recuperación de la carpeta de datos al empezar: una sustitución interrumpida
// que ya no se puede completar se deshace, una que sigue viva no se toca, una
// marca dañada no toca nada; restos de restauraciones y copias muertas; diarios
// pendientes que la lectura de versiones no puede deshacer sola.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "../bd/ApoyoBd.h"
#include "ApoyoArchivos.h"
#include "core/opciones/Opciones.h"
#include "core/bd/Esquema.h"
#include "core/copias/CopiaSeguridad.h"
#include "core/copias/RecuperacionDatos.h"
#include "core/datos/EstructuraBd.h"
#include "support/DiarioPendiente.h"
#include "support/HuellaCarpeta.h"
#include "support/Respondedor.h"

using namespace velquin;
using namespace velquin::pruebas;

namespace {

// Un proceso que ya ha terminado.
qint64 PidMuerto()
{
    const pid_t hijo = fork();
    if (hijo == 0)
        _exit(0);
    waitpid(hijo, nullptr, 0);
    return hijo;
}

QStringList Entradas(const QString &carpeta)
{
    return QDir(carpeta).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Los catorce ficheros, en el orden en que se guardan.
QStringList Ficheros()
{
    QStringList r;
    for (const QString &t : TablasCopia())
        r << t + QStringLiteral(".dat");
    return r;
}

QStringList Ordenada(QStringList l)
{
    l.sort();
    return l;
}

// Carpeta de datos a mitad de una sustitución: los anteriores de `apartados` ya
// están en la carpeta de anteriores y los nuevos que quedan, en la preparada.
struct SustitucionAMedias {
    QTemporaryDir tmp;
    QString datos = tmp.filePath(QStringLiteral("Datos"));
    QString preparada = datos + QStringLiteral("/.restaurando-77");
    QString anteriores = datos + QStringLiteral("/.anteriores-77");
    QString viejos = tmp.filePath(QStringLiteral("viejos"));
    QString nuevos = tmp.filePath(QStringLiteral("nuevos"));

    SustitucionAMedias(int apartados, int puestos, const QStringList &nuevosQueFaltan = {})
    {
        for (const QString &d : {datos, preparada, anteriores, viejos, nuevos})
            QDir().mkpath(d);
        const QStringList f = Ficheros();
        for (int i = 0; i < f.size(); ++i) {
            EscribirFichero(viejos + QLatin1Char('/') + f[i], "viejo " + f[i].toUtf8());
            EscribirFichero(nuevos + QLatin1Char('/') + f[i], "nuevo " + f[i].toUtf8());
            EscribirFichero((i < apartados ? anteriores : datos) + QLatin1Char('/') + f[i], "viejo " + f[i].toUtf8());
            if (!nuevosQueFaltan.contains(f[i]))
                EscribirFichero((i < puestos ? datos : preparada) + QLatin1Char('/') + f[i], "nuevo " + f[i].toUtf8());
        }
        QByteArray marca = "velquin-restauracion 1\n.restaurando-77\n.anteriores-77\n";
        for (const QString &n : f)
            marca += n.toUtf8() + '\n';
        EscribirFichero(datos + QStringLiteral("/.velquin-restauracion"), marca);
    }
};

} // namespace

TEST(RecuperacionDatos, SustitucionInterrumpidaSeCompletaOSeDeshace)
{
    CarpetaProgramaTemporal programa;
    const struct {
        const char *caso;
        int apartados, puestos;
        QStringList faltan; // nuevos que ya no están en ningún sitio
        bool nuevos;        // queda con los datos de la copia (si no, con los anteriores)
    } casos[] = {
        {"marca escrita, nada movido", 0, 0, {}, true},
        {"a mitad de apartar los anteriores", 5, 0, {}, true},
        {"todos apartados", 14, 0, {}, true},
        {"a mitad de poner los nuevos", 14, 9, {}, true},
        {"todo puesto, la marca sin quitar", 14, 14, {}, true},
        {"un nuevo perdido: se deshace", 6, 0, {QStringLiteral("BdGrupos.dat")}, false},
        {"un nuevo perdido con otros ya puestos", 14, 3, {QStringLiteral("BdAgenda.dat")}, false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        SustitucionAMedias s(c.apartados, c.puestos, c.faltan);
        const tRecuperacionDatos r = RecuperarCarpetaDatos(s.datos);
        EXPECT_TRUE(r.error.isEmpty()) << qPrintable(r.error);
        ASSERT_EQ(r.avisos.size(), 1);
        EXPECT_TRUE(r.avisos.first().contains(c.nuevos ? QStringLiteral("se ha completado") : QStringLiteral("se ha deshecho")))
            << qPrintable(r.avisos.first());
        EXPECT_EQ(Entradas(s.datos), Ordenada(Ficheros()));
        EXPECT_EQ(HuellaCarpeta(s.datos), HuellaCarpeta(c.nuevos ? s.nuevos : s.viejos));
        // Una segunda vez no hay nada que hacer.
        EXPECT_TRUE(RecuperarCarpetaDatos(s.datos).avisos.isEmpty());
    }
}

TEST(RecuperacionDatos, MarcaBloqueadaODanadaNoSeToca)
{
    CarpetaProgramaTemporal programa;
    {
        // Otro proceso sigue sustituyendo (tiene la marca bloqueada).
        SustitucionAMedias s(5, 0);
        const QByteArray antes = HuellaCarpeta(s.preparada) + HuellaCarpeta(s.anteriores) + HuellaCarpeta(s.datos);
        const int fd = ::open(QFile::encodeName(s.datos + QStringLiteral("/.velquin-restauracion")).constData(), O_RDONLY);
        ASSERT_EQ(::flock(fd, LOCK_EX), 0);
        const tRecuperacionDatos r = RecuperarCarpetaDatos(s.datos);
        ::close(fd);
        EXPECT_TRUE(r.error.startsWith(QStringLiteral("Se está recuperando una copia de seguridad"))) << qPrintable(r.error);
        EXPECT_EQ(HuellaCarpeta(s.preparada) + HuellaCarpeta(s.anteriores) + HuellaCarpeta(s.datos), antes);
    }
    {
        SustitucionAMedias s(5, 0);
        EscribirFichero(s.datos + QStringLiteral("/.velquin-restauracion"), "velquin-restauracion 1\n../../fuera\n");
        const QByteArray antes = HuellaCarpeta(s.preparada) + HuellaCarpeta(s.anteriores) + HuellaCarpeta(s.datos);
        const tRecuperacionDatos r = RecuperarCarpetaDatos(s.datos);
        EXPECT_TRUE(r.error.contains(QStringLiteral("está dañada"))) << qPrintable(r.error);
        EXPECT_EQ(HuellaCarpeta(s.preparada) + HuellaCarpeta(s.anteriores) + HuellaCarpeta(s.datos), antes);
    }
}

TEST(RecuperacionDatos, RestosDeProcesosMuertosSeQuitan)
{
    CarpetaProgramaTemporal programa;
    DatosTemporales datos;
    QTemporaryDir copias;
    const qint64 muerto = PidMuerto();
    const qint64 vivo = getppid();
    const QString d = datos.Carpeta();
    const QByteArray tablas = HuellaCarpeta(d);
    QDir().mkpath(d + QStringLiteral("/.restaurando-%1").arg(muerto));
    EscribirFichero(d + QStringLiteral("/.anteriores-%1/BdApuntes.dat").arg(muerto), "copia entera de los datos");
    EscribirFichero(d + QStringLiteral("/.velquin-restauracion.%1.tmp").arg(muerto), "marca a medias");
    QDir().mkpath(d + QStringLiteral("/.restaurando-%1").arg(vivo));
    EscribirFichero(CarpetaTemp() + QStringLiteral("/BdInformes.dat"), "tabla extraída con el resumen de la clave");
    EscribirFichero(CarpetaTemp() + QStringLiteral("/.velquin-restauracion-temp"), QByteArray::number(muerto));

    const tRecuperacionDatos r = RecuperarCarpetaDatos(d);
    EXPECT_TRUE(r.error.isEmpty());
    EXPECT_TRUE(r.avisos.isEmpty());
    // Queda el resto de una restauración cuyo proceso sigue vivo.
    EXPECT_EQ(Entradas(d), Ordenada(Ficheros() << QStringLiteral(".restaurando-%1").arg(vivo)));
    EXPECT_EQ(HuellaCarpeta(d), tablas);
    EXPECT_FALSE(QFileInfo::exists(CarpetaTemp()));

    // Temporales de copias muertas junto al destino: se quitan en la copia siguiente.
    const QString muerta = copias.filePath(QStringLiteral(".Velquin Datos.bck.%1.tmp").arg(muerto));
    const QString viva = copias.filePath(QStringLiteral(".Velquin Datos.bck.%1.tmp").arg(vivo));
    const QString ajeno = copias.filePath(QStringLiteral(".otro.%1.tmp").arg(muerto));
    for (const QString &f : {muerta, viva, ajeno})
        EscribirFichero(f, "a medias");
    ASSERT_TRUE(RealizarCopia(d, copias.filePath(QStringLiteral("nueva.bck"))).bien);
    EXPECT_FALSE(QFileInfo::exists(muerta));
    EXPECT_TRUE(QFileInfo::exists(viva));
    EXPECT_TRUE(QFileInfo::exists(ajeno));
}

TEST(RecuperacionDatos, DiarioPendienteSeDeshaceAntesDeLeerLaVersion)
{
    CarpetaProgramaTemporal programa;
    DatosTemporales datos;
    const QString ruta = datos.Ruta(QStringLiteral("BdApuntes"));
    const QByteArray antes = LeerFichero(ruta);
    // Un cambio de estructura que muere a medias: el fichero queda tocado y su diario, caliente.
    DejarDiarioPendiente(ruta, "PRAGMA user_version = 3; CREATE TABLE Relleno (x); WITH RECURSIVE n(i) AS (SELECT 1 "
                               "UNION ALL SELECT i + 1 FROM n WHERE i < 20000) INSERT INTO Relleno SELECT randomblob(200) "
                               "FROM n; DROP TABLE AuxContador;");
    ASSERT_TRUE(QFileInfo::exists(ruta + QStringLiteral("-journal")));
    ASSERT_NE(LeerFichero(ruta), antes);

    EXPECT_EQ(VersionFicheroTabla(ruta), DefinicionTabla(QStringLiteral("BdApuntes"))->version);
    EXPECT_FALSE(QFileInfo::exists(ruta + QStringLiteral("-journal")));
    EXPECT_EQ(LeerFichero(ruta), antes);
    EXPECT_TRUE(TablasConFormatoDistinto(datos.Carpeta()).isEmpty());
}
