// Órdenes "copia" y "restaurar" con el programa de verdad: ida y vuelta,
// comprobación, destino por omisión y fecha anotada, clave de la copia, y
// restauración rechazada con la carpeta de datos en uso.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "ApoyoOrdenes.h"
#include "core/BloqueoCarpeta.h"
#include "core/Cifrado.h"
#include "core/Opciones.h"
#include "core/TextosFijos.h"
#include "core/bd/ApoyoBd.h"
#include "core/bd/Conexion.h"
#include "core/bd/CrearBaseDatos.h"
#include "core/datos/ModuloDatos.h"
#include "core/datos/ModuloDatos2.h"
#include "gui/app/TFormReindexarBd.h"
#include "gui/app/InstanciaUnica.h"
#include "support/HuellaCarpeta.h"
#include "support/Respondedor.h"

using namespace velquin;
using velquin::pruebas::HuellaCarpeta;
using velquin::pruebas::DatosTemporales;
using velquin::pruebas::EjecutarVelquin;

namespace {

void Ejecutar(const QString &carpeta, const QString &tabla, const QString &sql, const QVariantList &p = {})
{
    tConexion c(QStringLiteral("Prueba"));
    c.FijarCarpeta(carpeta);
    c.FijarTablas({tabla});
    tUsoConexion uso(c);
    c.Ejecutar(sql, p);
}

QProcessEnvironment Entorno(const QString &home, const QString &clave = QString())
{
    QProcessEnvironment e;
    e.insert(QStringLiteral("HOME"), home);
    e.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    if (!clave.isNull())
        e.insert(QStringLiteral("VELQUIN_CLAVE"), clave);
    return e;
}

} // namespace

TEST(OrdenCopia, IdaYVueltaYComprobacion)
{
    QTemporaryDir home;
    DatosTemporales origen, destino;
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
        d.CerrarBaseDatos();
    }
    const QString archivo = home.filePath(QStringLiteral("semanal"));

    const auto copia = EjecutarVelquin({QStringLiteral("copia"), QStringLiteral("--carpeta"), origen.Carpeta(), archivo},
                                       home.path(), Entorno(home.path()));
    ASSERT_EQ(copia.codigo, 0) << copia.errores.toStdString();
    EXPECT_TRUE(copia.salida.contains(QStringLiteral("Copia de seguridad realizada: ") + archivo + QStringLiteral(".bck")));

    const auto comprobar = EjecutarVelquin({QStringLiteral("copia"), QStringLiteral("--comprobar"), archivo + QStringLiteral(".bck")},
                                           home.path(), Entorno(home.path()));
    ASSERT_EQ(comprobar.codigo, 0) << comprobar.errores.toStdString();
    EXPECT_EQ(comprobar.salida.count(QStringLiteral(".dat\n")), 14);
    EXPECT_TRUE(comprobar.salida.contains(QStringLiteral("Copia correcta: 14 ficheros")));

    const QByteArray antes = HuellaCarpeta(destino.Carpeta());
    const auto restaurar = EjecutarVelquin({QStringLiteral("restaurar"), archivo + QStringLiteral(".bck"),
                                            QStringLiteral("--carpeta"), destino.Carpeta(), QStringLiteral("--si")},
                                           home.path(), Entorno(home.path()));
    ASSERT_EQ(restaurar.codigo, 0) << restaurar.errores.toStdString();
    EXPECT_NE(HuellaCarpeta(destino.Carpeta()), antes);
    for (const DefTabla &t : EsquemaTablas()) {
        QFile a(origen.Ruta(t.nombre)), b(destino.Ruta(t.nombre));
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        EXPECT_TRUE(a.readAll() == b.readAll()) << t.nombre.toStdString();
    }

    // Un archivo dañado: la comprobación lo dice y sale con 2.
    QFile f(archivo + QStringLiteral(".bck"));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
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
    pruebas::CarpetaProgramaTemporal programa; // VELQUIN_HOME de esta prueba
    CrearCarpetaDatosNueva(tOpciones::CarpetaDatosPorDefecto());
    QDir().mkpath(home.filePath(QStringLiteral("Documents")));

    const auto copia = EjecutarVelquin({QStringLiteral("copia")}, programa.Ruta(), Entorno(home.path()));
    ASSERT_EQ(copia.codigo, 0) << copia.errores.toStdString();
    const QString esperado = home.filePath(QStringLiteral("Documents/") + NombrePrograma() + QStringLiteral(" Datos.bck"));
    EXPECT_TRUE(QFileInfo::exists(esperado)) << copia.salida.toStdString();

    Opciones().Cargar();
    EXPECT_TRUE(Opciones().HayFechaUltimaCopia());
    EXPECT_EQ(Opciones().FechaUltimaCopia().date(), QDate::currentDate());

    // Dentro de la carpeta de datos, no.
    const auto dentro = EjecutarVelquin({QStringLiteral("copia"), tOpciones::CarpetaDatosPorDefecto()}, programa.Ruta(),
                                        Entorno(home.path()));
    EXPECT_EQ(dentro.codigo, 2);
    EXPECT_TRUE(dentro.errores.contains(QStringLiteral("dentro de la carpeta de datos"))) << dentro.errores.toStdString();
}

TEST(OrdenCopia, ClaveDeLaCopiaYCarpetaEnUso)
{
    QTemporaryDir home;
    DatosTemporales origen, destino;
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

    const auto mala = EjecutarVelquin(restaurar, home.path(), Entorno(home.path(), QStringLiteral("copia2024")));
    EXPECT_EQ(mala.codigo, 2);
    EXPECT_TRUE(mala.errores.contains(QStringLiteral("La clave de acceso no es correcta."))) << mala.errores.toStdString();
    EXPECT_EQ(HuellaCarpeta(destino.Carpeta()), antes);

    // Con la carpeta de datos en uso por otro programa no se restaura (la copia sí se
    // puede hacer); las ventanas abiertas en la misma carpeta del programa sobre otros
    // datos no lo impiden.
    {
        tBloqueoCarpeta otroPrograma;
        ASSERT_EQ(otroPrograma.Tomar(destino.Carpeta()), tBloqueoCarpeta::Resultado::Tomado);
        const auto abierta = EjecutarVelquin(restaurar, home.path(), Entorno(home.path(), QStringLiteral("Copia2024")));
        EXPECT_EQ(abierta.codigo, 2);
        EXPECT_TRUE(abierta.errores.contains(QStringLiteral("está en uso por"))) << abierta.errores.toStdString();
        EXPECT_EQ(HuellaCarpeta(destino.Carpeta()), antes);
        const auto copia = EjecutarVelquin({QStringLiteral("copia"), QStringLiteral("--carpeta"), destino.Carpeta(),
                                            home.filePath(QStringLiteral("otra.bck"))},
                                           home.path(), Entorno(home.path()));
        EXPECT_EQ(copia.codigo, 0) << copia.errores.toStdString();
    }
    {
        const QByteArray anterior = qgetenv("VELQUIN_HOME");
        qputenv("VELQUIN_HOME", home.path().toUtf8());
        tInstanciaUnica ventanas(NombrePrograma());
        ASSERT_FALSE(ventanas.YaEnMarcha());
        const auto otraCarpeta =
            EjecutarVelquin(restaurar, home.path(), Entorno(home.path(), QStringLiteral("copia2024")));
        // Llega a comprobar la clave: no la detiene el programa abierto.
        EXPECT_TRUE(otraCarpeta.errores.contains(QStringLiteral("La clave de acceso no es correcta.")))
            << otraCarpeta.errores.toStdString();
        qputenv("VELQUIN_HOME", anterior);
    }

    const auto buena = EjecutarVelquin(restaurar, home.path(), Entorno(home.path(), QStringLiteral("Copia2024")));
    ASSERT_EQ(buena.codigo, 0) << buena.errores.toStdString();
    // Rige la clave de antes, no la de la copia.
    tConexion c(QStringLiteral("Prueba"));
    c.FijarCarpeta(destino.Carpeta());
    c.FijarTablas({QStringLiteral("BdInformes")});
    tUsoConexion uso(c);
    const QString guardada = c.ValorUnico(QStringLiteral("SELECT ClaveAcceso FROM BdInformes")).toString();
    EXPECT_TRUE(ClaveCoincide(QStringLiteral("Actual99"), guardada));
    EXPECT_FALSE(ClaveCoincide(QStringLiteral("Copia2024"), guardada));
}
