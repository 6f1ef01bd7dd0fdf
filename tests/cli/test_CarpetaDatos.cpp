// La carpeta de datos y los ficheros del programa desde la línea de órdenes: una
// carpeta de datos la escribe un solo programa, sea cual sea su carpeta del
// programa; una salida o un fichero de opciones que no se pueden escribir hacen
// fallar la orden sin estropear nada.
#include <gtest/gtest.h>
#include <functional>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <unistd.h>

#include "ApoyoOrdenes.h"
#include "core/datos/BloqueoCarpeta.h"
#include "core/opciones/Opciones.h"
#include "core/bd/CrearBaseDatos.h"
#include "support/DiscoPequeno.h"
#include "support/HuellaCarpeta.h"

using namespace velquin;
using velquin::pruebas::DiscoPequeno;
using velquin::pruebas::EjecutarVelquin;
using velquin::pruebas::HuellaCarpeta;

namespace {

const QString kMuestras = QStringLiteral(VELQUIN_MUESTRAS_IMPORTAR);

QByteArray Leer(const QString &ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// El programa con la salida estándar en un fichero (por ejemplo /dev/full).
velquin::pruebas::ResultadoOrden EjecutarConSalida(const QStringList &argumentos, const QString &home,
                                                    const QString &salida)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELQUIN_HOME"), home);
    env.insert(QStringLiteral("VELQUIN_LOCALE"), QStringLiteral("es_ES"));
    p.setProcessEnvironment(env);
    p.setStandardOutputFile(salida);
    p.start(QStringLiteral(VELQUIN_EJECUTABLE), argumentos);
    p.waitForFinished(600000);
    velquin::pruebas::ResultadoOrden r;
    r.codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.errores = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Espera (sin plazo fijo de antemano, hasta 60 s) a que se cumpla la condición.
bool EsperarA(const std::function<bool()> &condicion)
{
    QDeadlineTimer limite(60000);
    while (!condicion()) {
        if (limite.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

} // namespace

// Una salida que no se puede escribir (el disco lleno) es un fallo: código 2 y el motivo.
TEST(CarpetaDatos, SalidaEstandarLlenaEsUnFallo)
{
    QTemporaryDir home;
    const QList<QStringList> ordenes = {
        {QStringLiteral("--version")},
        {QStringLiteral("calcular"), QStringLiteral("prestamo"), QStringLiteral("cuota"), QStringLiteral("--capital"),
         QStringLiteral("10000"), QStringLiteral("--interes"), QStringLiteral("12"), QStringLiteral("--cuotas"),
         QStringLiteral("12"), QStringLiteral("--tabla")},
    };
    for (const QStringList &orden : ordenes) {
        const auto r = EjecutarConSalida(orden, home.path(), QStringLiteral("/dev/full"));
        EXPECT_EQ(r.codigo, 2) << orden.join(' ').toStdString();
        EXPECT_TRUE(r.errores.contains(QStringLiteral("No se puede escribir la salida de la orden: el disco está lleno.")))
            << r.errores.toStdString();
        // La misma orden con una salida corriente va bien.
        EXPECT_EQ(EjecutarVelquin(orden, home.path()).codigo, 0);
    }
}

// "velquin copia" con el fichero de opciones en un disco lleno: la copia se hace,
// pero la orden falla diciéndolo y las opciones siguen enteras (antes se quedaban
// vacías y el siguiente arranque olvidaba dónde estaban los datos).
TEST(CarpetaDatos, CopiaConLasOpcionesEnUnDiscoLleno)
{
    DiscoPequeno disco;
    if (!disco.Montado())
        GTEST_SKIP() << "no se puede montar un disco pequeño (hace falta ser administrador)";
    QTemporaryDir otro;
    const QString datos = otro.filePath(QStringLiteral("Datos"));
    CrearCarpetaDatosNueva(datos);
    {
        const QByteArray anterior = qgetenv("VELQUIN_HOME");
        qputenv("VELQUIN_HOME", disco.Ruta().toLocal8Bit());
        tOpciones o;
        o.PorDefecto(QSize(1024, 768));
        o.FijarCarpetaDatos(datos);
        o.Guardar();
        qputenv("VELQUIN_HOME", anterior);
    }
    const QString opciones = disco.Fichero(QStringLiteral("VelquinCasa.opc"));
    const QByteArray antes = Leer(opciones);
    ASSERT_EQ(antes.size(), kTamanyoOpciones);
    disco.Llenar();

    const QString destino = otro.filePath(QStringLiteral("copia.bck"));
    const auto r = EjecutarVelquin({QStringLiteral("copia"), destino}, disco.Ruta());
    EXPECT_EQ(r.codigo, 2) << r.errores.toStdString();
    EXPECT_TRUE(r.salida.contains(QStringLiteral("Copia de seguridad realizada")));
    EXPECT_TRUE(r.errores.contains(QStringLiteral("no se ha podido anotar su fecha")));
    EXPECT_TRUE(r.errores.contains(QStringLiteral("el disco está lleno"))) << r.errores.toStdString();
    EXPECT_TRUE(QFileInfo(destino).size() > 0);
    EXPECT_EQ(Leer(opciones), antes);
}

// Dos programas con distintas carpetas del programa sobre una sola carpeta de
// datos: mientras las ventanas (u otro programa) la tienen, las órdenes que
// escriben no la tocan y dicen quién la tiene.
TEST(CarpetaDatos, UnaCarpetaDeDatosUnPrograma)
{
    QTemporaryDir homeVentanas, homeOrden, otro;
    const QString datos = otro.filePath(QStringLiteral("Datos"));
    CrearCarpetaDatosNueva(datos);
    const QString archivo = otro.filePath(QStringLiteral("copia.bck"));
    ASSERT_EQ(EjecutarVelquin({QStringLiteral("copia"), QStringLiteral("--carpeta"), datos, archivo}, homeOrden.path())
                  .codigo,
              0);
    const QStringList restaurar = {QStringLiteral("restaurar"), archivo, QStringLiteral("--carpeta"), datos,
                                   QStringLiteral("--si")};
    const QStringList importar = {QStringLiteral("importar"), kMuestras + QStringLiteral("/punto_y_coma.csv"),
                                  QStringLiteral("--cuenta"), QStringLiteral("Caja"), QStringLiteral("--carpeta"), datos};
    const QByteArray huella = HuellaCarpeta(datos);

    // Otro programa cualquiera (aquí, esta prueba) con la carpeta.
    {
        tBloqueoCarpeta bloqueo;
        ASSERT_EQ(bloqueo.Tomar(datos), tBloqueoCarpeta::Resultado::Tomado);
        const QString quien = QStringLiteral("el programa «%1» (proceso %2)")
                                  .arg(QFileInfo(QCoreApplication::applicationFilePath()).fileName())
                                  .arg(getpid());
        for (const QStringList &orden : {restaurar, importar}) {
            const auto r = EjecutarVelquin(orden, homeOrden.path());
            EXPECT_EQ(r.codigo, 2) << orden.first().toStdString();
            EXPECT_TRUE(r.errores.contains(QStringLiteral("La carpeta de datos \"%1\" está en uso por %2.").arg(datos, quien)))
                << r.errores.toStdString();
        }
        EXPECT_EQ(HuellaCarpeta(datos), huella);
        // Leer sí se puede (una copia con el programa abierto).
        EXPECT_EQ(EjecutarVelquin({QStringLiteral("copia"), QStringLiteral("--carpeta"), datos,
                                   otro.filePath(QStringLiteral("otra.bck"))},
                                  homeOrden.path())
                      .codigo,
                  0);
    }

    // Las ventanas del programa abiertas sobre esa carpeta desde otra carpeta del programa.
    QProcess ventanas;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELQUIN_HOME"), homeVentanas.path());
    env.insert(QStringLiteral("VELQUIN_LOCALE"), QStringLiteral("es_ES"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    ventanas.setProcessEnvironment(env);
    ventanas.start(QStringLiteral(VELQUIN_EJECUTABLE), {QStringLiteral("--carpeta"), datos});
    ASSERT_TRUE(ventanas.waitForStarted());
    const QString quien = QStringLiteral("las ventanas de Velquin Casa (proceso %1)").arg(ventanas.processId());
    ASSERT_TRUE(EsperarA([&] { return TitularBloqueo(datos) == quien; })) << TitularBloqueo(datos).toStdString();
    for (const QStringList &orden : {restaurar, importar}) {
        const auto r = EjecutarVelquin(orden, homeOrden.path());
        EXPECT_EQ(r.codigo, 2) << orden.first().toStdString();
        EXPECT_TRUE(r.errores.contains(QStringLiteral("está en uso por ") + quien)) << r.errores.toStdString();
    }
    ventanas.kill();
    ventanas.waitForFinished();

    // Cerradas las ventanas, la restauración se hace.
    const auto r = EjecutarVelquin(restaurar, homeOrden.path());
    EXPECT_EQ(r.codigo, 0) << r.errores.toStdString();
}
