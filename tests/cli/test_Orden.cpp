// Base de la línea de órdenes: reparto de argumentos, ayuda, versión y códigos de salida.
#include <gtest/gtest.h>
#include <QFile>
#include <QLocalServer>
#include <QTemporaryDir>

#include "ApoyoOrdenes.h"
#include "cli/Orden.h"
#include "core/comun/TextosFijos.h"
#include "gui/principal/InstanciaUnica.h"

using namespace velquin;
using namespace velquin::cli;
using velquin::pruebas::EjecutarVelquin;

namespace {

// Tests the command-line layer at two levels. In-process, SepararArgumentos splits arguments for a
// small command that has one option taking a value and one flag, and rejects malformed input by
// throwing EErrorUso with an exact message. EsLineaOrdenes decides from the raw argv whether the
// program runs a command or opens the windows. End to end, EjecutarVelquin runs the real
// executable and checks the exit codes, standard output and error text. The last test holds the
// single-instance lock itself, to show that a command still runs while the windows are open.
tOrden OrdenDePrueba()
{
    tOrden o;
    o.nombre = QStringLiteral("prueba");
    // The boolean marks whether the option takes a value: "carpeta" needs one, while "csv" is a
    // bare flag, as the rejection cases below confirm.
    o.opciones = {{QStringLiteral("carpeta"), true}, {QStringLiteral("csv"), false}};
    return o;
}

} // namespace

TEST(Orden, SeparaPosicionalesOpcionesYBanderas)
{
    // Trace: "uno" is positional and --carpeta takes "/tmp/x y" whole, spaces included. --csv is a
    // flag, so "-12,5" is not consumed, and unlike "-x" it is kept as a positional. After "--",
    // everything is positional, so the second "--csv" raises no repetition error.
    const tArgumentos a = SepararArgumentos(
        OrdenDePrueba(), {QStringLiteral("uno"), QStringLiteral("--carpeta"), QStringLiteral("/tmp/x y"),
                          QStringLiteral("--csv"), QStringLiteral("-12,5"), QStringLiteral("--"),
                          QStringLiteral("--csv")});
    EXPECT_EQ(a.posicionales, (QStringList{QStringLiteral("uno"), QStringLiteral("-12,5"), QStringLiteral("--csv")}));
    EXPECT_EQ(a.Valor(QStringLiteral("carpeta")), QStringLiteral("/tmp/x y"));
    EXPECT_TRUE(a.Tiene(QStringLiteral("csv")));
    // Only the first '=' separates the name from the value, so "/a=b" survives intact.
    EXPECT_EQ(SepararArgumentos(OrdenDePrueba(), {QStringLiteral("--carpeta=/a=b")}).Valor(QStringLiteral("carpeta")),
              QStringLiteral("/a=b"));
}

TEST(Orden, RechazaLoQueNoEntiende)
{
    // Messages are compared exactly, so any change to their wording must be made here as well.
    const struct {
        QStringList argumentos;
        const char *mensaje;
    } casos[] = {
        {{QStringLiteral("--nada")}, "Opción desconocida: --nada"},
        {{QStringLiteral("-x")}, "Opción desconocida: -x"},
        {{QStringLiteral("--carpeta")}, "Falta el valor de la opción --carpeta."},
        {{QStringLiteral("--csv=si")}, "La opción --csv no lleva valor."},
        {{QStringLiteral("--csv"), QStringLiteral("--csv")}, "La opción --csv está repetida."},
    };
    for (const auto &c : casos) {
        try {
            SepararArgumentos(OrdenDePrueba(), c.argumentos);
            // Reached only when no exception was thrown, meaning the bad input was accepted.
            ADD_FAILURE() << "aceptado: " << c.argumentos.join(' ').toStdString();
        } catch (const EErrorUso &e) {
            EXPECT_EQ(e.Mensaje(), QString::fromUtf8(c.mensaje));
        }
    }
}

TEST(Orden, SoloLasOrdenesDejanLasVentanas)
{
    // Builds a char* array shaped like main's argv, because EsLineaOrdenes takes an argc/argv pair
    // rather than a QStringList.
    const auto es = [](std::initializer_list<const char *> l) {
        std::vector<char *> v;
        for (const char *s : l)
            v.push_back(const_cast<char *>(s));
        return EsLineaOrdenes(int(v.size()), v.data());
    };
    EXPECT_FALSE(es({"velquin"}));
    // With no arguments, or with only Qt's own options, the program opens the windows.
    EXPECT_FALSE(es({"velquin", "-platform", "offscreen"}));
    EXPECT_TRUE(es({"velquin", "--version"}));
    EXPECT_TRUE(es({"velquin", "--help"}));
    EXPECT_TRUE(es({"velquin", "copia"}));
    // Una copia de seguridad abierta desde el gestor de ficheros va a las ventanas.
    EXPECT_FALSE(es({"velquin", "/home/ana/Velquin Casa Datos.bck"}));
    // The backup extension is recognised regardless of letter case.
    EXPECT_FALSE(es({"velquin", "COPIA.BCK"}));
    // A leading option other than --version or --help sends the call to the windows, even when a
    // command name follows it.
    EXPECT_FALSE(es({"velquin", "--restaurar", "copia"}));
    QTemporaryDir dir;
    const QByteArray sinExtension = dir.filePath(QStringLiteral("copia")).toLocal8Bit();
    QFile f(QString::fromLocal8Bit(sinExtension));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // An existing file named like the "copia" command still goes to the windows, so an existing
    // path takes precedence over the command name.
    EXPECT_FALSE(es({"velquin", sinExtension.constData()}));
    // A path that does not exist is not diverted to the windows.
    EXPECT_TRUE(es({"velquin", "./no-existe"}));
}

TEST(Orden, VersionAyudaYOrdenDesconocida)
{
    QTemporaryDir home;
    const auto version = EjecutarVelquin({QStringLiteral("--version")}, home.path());
    EXPECT_EQ(version.codigo, 0);
    EXPECT_EQ(version.salida.trimmed(), TituloPrograma());

    const auto ayuda = EjecutarVelquin({QStringLiteral("--help")}, home.path());
    EXPECT_EQ(ayuda.codigo, 0);
    EXPECT_TRUE(ayuda.salida.contains(QStringLiteral("Uso: velquin"))) << ayuda.salida.toStdString();
    EXPECT_TRUE(ayuda.salida.contains(QStringLiteral("Códigos de salida")));

    const auto mala = EjecutarVelquin({QStringLiteral("inventada")}, home.path());
    // An unknown command is a usage error and exits with 1, with the message written to standard
    // error.
    EXPECT_EQ(mala.codigo, 1);
    EXPECT_TRUE(mala.errores.contains(QStringLiteral("Orden desconocida: inventada"))) << mala.errores.toStdString();
}

// Con las ventanas abiertas, una orden sigue ejecutándose (no se la queda la copia en marcha).
TEST(Orden, LaCopiaEnMarchaNoSeQuedaLasOrdenes)
{
    QTemporaryDir home;
    // The previous value is saved so that it can be put back once the child process has run.
    const QByteArray antes = qgetenv("VELQUIN_HOME");
    qputenv("VELQUIN_HOME", home.path().toUtf8());
    tInstanciaUnica ventanas(NombrePrograma());
    // YaEnMarcha is false here, so this object took the lock first, just as open windows would.
    ASSERT_FALSE(ventanas.YaEnMarcha());
    // Confirms that another process would see an instance running, so the command below really
    // faces one.
    EXPECT_TRUE(tInstanciaUnica::HayOtraEnMarcha(NombrePrograma()));
    const auto version = EjecutarVelquin({QStringLiteral("--version")}, home.path());
    EXPECT_EQ(version.codigo, 0);
    EXPECT_EQ(version.salida.trimmed(), TituloPrograma());
    qputenv("VELQUIN_HOME", antes);
}
