// Una carpeta de datos, un programa: el bloqueo sobre la propia carpeta.
#include <gtest/gtest.h>
#include <QFileInfo>
#include <cerrno>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <unistd.h>

#include "core/datos/BloqueoCarpeta.h"
#include "core/comun/Excepcion.h"

using namespace velquin;

namespace {

QString EsteProceso()
{
    return QStringLiteral("el programa «%1» (proceso %2)")
        .arg(QFileInfo(QCoreApplication::applicationFilePath()).fileName())
        .arg(::getpid());
}

TEST(BloqueoCarpeta, UnaCarpetaUnTitularQueSeNombra)
{
    QTemporaryDir tmp;
    const QString datos = tmp.filePath(QStringLiteral("Datos"));
    const QString otra = tmp.filePath(QStringLiteral("Otra"));
    ASSERT_TRUE(QDir().mkpath(datos) && QDir().mkpath(otra));
    // Con otro nombre (un enlace) es la misma carpeta.
    const QString enlace = tmp.filePath(QStringLiteral("Enlace"));
    ASSERT_TRUE(QFile::link(datos, enlace));

    tBloqueoCarpeta ventanas;
    EXPECT_EQ(ventanas.Tomar(datos), tBloqueoCarpeta::Resultado::Tomado);
    EXPECT_TRUE(ventanas.Tiene());

    tBloqueoCarpeta orden;
    for (const QString &c : {datos, enlace}) {
        EXPECT_EQ(orden.Tomar(c), tBloqueoCarpeta::Resultado::Ocupada);
        EXPECT_EQ(orden.Titular(), EsteProceso());
        EXPECT_FALSE(orden.Tiene());
    }
    EXPECT_EQ(TitularBloqueo(datos), EsteProceso());

    // Los ficheros de la carpeta se sustituyen (una restauración): el bloqueo sigue.
    QFile f(datos + QStringLiteral("/BdApuntes.dat"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    ASSERT_TRUE(QFile::rename(datos + QStringLiteral("/BdApuntes.dat"), datos + QStringLiteral("/BdCuentas.dat")));
    EXPECT_EQ(orden.Tomar(datos), tBloqueoCarpeta::Resultado::Ocupada);

    // Quien pasa a otra carpeta suelta la anterior solo cuando tiene la nueva.
    EXPECT_EQ(orden.Tomar(otra), tBloqueoCarpeta::Resultado::Tomado);
    EXPECT_EQ(ventanas.Tomar(otra), tBloqueoCarpeta::Resultado::Ocupada);
    EXPECT_EQ(ventanas.Carpeta(), datos);
    EXPECT_EQ(orden.Tomar(datos), tBloqueoCarpeta::Resultado::Ocupada);
    EXPECT_EQ(orden.Carpeta(), otra);

    // Intercambiar: el bloqueo nuevo pasa a ser el del programa y el viejo se suelta al irse.
    {
        tBloqueoCarpeta nuevo;
        EXPECT_EQ(nuevo.Tomar(enlace), tBloqueoCarpeta::Resultado::Ocupada);
        ventanas.Soltar();
        EXPECT_EQ(nuevo.Tomar(enlace), tBloqueoCarpeta::Resultado::Tomado);
        orden.Intercambiar(nuevo);
        EXPECT_EQ(nuevo.Carpeta(), otra);
    }
    EXPECT_EQ(ventanas.Tomar(otra), tBloqueoCarpeta::Resultado::Tomado);
    EXPECT_EQ(TitularBloqueo(tmp.path()), QStringLiteral("otro programa"));

    // La orden que escribe no sigue si la carpeta es de otro, y dice de quién.
    try {
        BloquearCarpetaDatos(datos, QStringLiteral("Vuelva a intentarlo."));
        FAIL() << "se esperaba ErrorVelquin";
    } catch (const ErrorVelquin &e) {
        EXPECT_EQ(e.Mensaje(), QStringLiteral("La carpeta de datos \"%1\" está en uso por %2.\r\rDos programas no pueden "
                                              "trabajar a la vez con la misma carpeta de datos.\r\rVuelva a intentarlo.")
                                   .arg(datos, EsteProceso()));
    }
}

// Un disco que no admite bloqueos (o una carpeta que no se puede abrir) no deja
// el programa inservible: se sigue sin bloqueo.
TEST(BloqueoCarpeta, SinBloqueosSeSigue)
{
    QTemporaryDir tmp;
    const auto anterior = tBloqueoCarpeta::FijarFuncionFlock([](int, int) {
        errno = ENOLCK;
        return -1;
    });
    tBloqueoCarpeta b;
    EXPECT_EQ(b.Tomar(tmp.path()), tBloqueoCarpeta::Resultado::SinBloqueo);
    EXPECT_NO_THROW(BloquearCarpetaDatos(tmp.path(), QString()));
    tBloqueoCarpeta::FijarFuncionFlock(anterior);
    EXPECT_EQ(b.Tomar(tmp.filePath(QStringLiteral("no-existe"))), tBloqueoCarpeta::Resultado::SinBloqueo);
    BloqueoDatos().Soltar();
}

} // namespace
