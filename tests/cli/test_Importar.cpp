// `velquin importar`: simulación sin escribir, importación de lo nuevo con grupo,
// duplicados omitidos en la segunda pasada y errores de uso.
#include <gtest/gtest.h>
#include <QTemporaryDir>

#include "../core/datos/ApoyoDatos.h"
#include "ApoyoOrdenes.h"
#include "core/Excepcion.h"
#include "core/bd/CrearBaseDatos.h"
#include "core/importar/Importacion.h"

using namespace velquin;
using velquin::pruebas::EjecutarVelquin;
using velquin::pruebas::ResultadoOrden;

namespace {

const QString kMuestras = QStringLiteral(VELQUIN_MUESTRAS_IMPORTAR);

qint64 Apuntes(const QString &carpeta)
{
    TFormDatos d;
    d.FijarCarpetaDatos(carpeta);
    d.Iniciar();
    tUsoConexion uso(d.DbVelquin);
    return d.DbVelquin.ValorUnico(QStringLiteral("SELECT count(*) FROM BdApuntes")).toLongLong();
}

} // namespace

TEST(OrdenImportar, SimulaImportaYOmiteDuplicadosYSinGrupo)
{
    QTemporaryDir home;
    const QString carpeta = home.filePath(QStringLiteral("Datos"));
    CrearCarpetaDatosNueva(carpeta);
    {
        tExcepcion::Instancia().FijarRegistroActivo(false);
        TFormDatos d;
        d.FijarCarpetaDatos(carpeta);
        d.Iniciar();
        pruebas::AnadirCuenta(d, QStringLiteral("Banco Sabadell"), Dinero::DesdeUnidades(1500));
        tUsoConexion uso(d.DbVelquin);
        const qint64 grupo =
            d.DbVelquin.ValorUnico(QStringLiteral("SELECT IdRegistro FROM BdGrupos WHERE Grupo <> 'Traspasos' LIMIT 1"))
                .toLongLong();
        GuardarRegla(d.DbConfiguracion, {0, QStringLiteral("iberdrola"), 0, grupo, 0});
        GuardarRegla(d.DbConfiguracion, {0, QStringLiteral("nomina"), 0, grupo, 0});
        tExcepcion::Instancia().FijarRegistroActivo(true);
    }
    const QStringList base = {QStringLiteral("importar"), kMuestras + QStringLiteral("/punto_y_coma.csv"),
                              QStringLiteral("--carpeta"), carpeta, QStringLiteral("--cuenta"), QStringLiteral("banco")};

    ResultadoOrden r = EjecutarVelquin(base + QStringList{QStringLiteral("--simular")}, home.path());
    ASSERT_EQ(r.codigo, 0) << qPrintable(r.errores);
    EXPECT_TRUE(r.salida.contains(QStringLiteral("RECIBO IBERDROLA"))) << qPrintable(r.salida);
    EXPECT_TRUE(r.salida.contains(QStringLiteral("sin grupo, se omite")));
    EXPECT_TRUE(r.salida.contains(QStringLiteral("se importarían 2 movimientos en la cuenta Banco Sabadell")));
    EXPECT_EQ(Apuntes(carpeta), 0);

    r = EjecutarVelquin(base, home.path());
    ASSERT_EQ(r.codigo, 0) << qPrintable(r.errores);
    EXPECT_TRUE(r.salida.contains(QStringLiteral("Importados 2 movimientos"))) << qPrintable(r.salida);
    EXPECT_EQ(Apuntes(carpeta), 2);

    r = EjecutarVelquin(base, home.path());
    ASSERT_EQ(r.codigo, 0) << qPrintable(r.errores);
    EXPECT_EQ(r.salida.count(QStringLiteral("duplicado, se omite")), 2) << qPrintable(r.salida);
    EXPECT_EQ(Apuntes(carpeta), 2);

    // Errores de uso (1) y fallos (2).
    const struct {
        QStringList argumentos;
        int codigo;
        const char *mensaje;
    } casos[] = {
        {{QStringLiteral("importar"), kMuestras + QStringLiteral("/comas.csv"), QStringLiteral("--carpeta"), carpeta},
         1, "--cuenta"},
        {base + QStringList{QStringLiteral("--formato"), QStringLiteral("xls")}, 1, "Formato desconocido"},
        {{QStringLiteral("importar"), kMuestras + QStringLiteral("/dos_cuentas.n43"), QStringLiteral("--carpeta"),
          carpeta, QStringLiteral("--cuenta"), QStringLiteral("Banco")},
         1, "--cuenta-fichero"},
        {{QStringLiteral("importar"), home.filePath(QStringLiteral("no_existe.csv")), QStringLiteral("--carpeta"),
          carpeta, QStringLiteral("--cuenta"), QStringLiteral("Banco")},
         2, "No se puede leer"},
        {base.mid(0, 5) + QStringList{QStringLiteral("Inexistente")}, 1, "ninguna cuenta"},
    };
    for (const auto &c : casos) {
        r = EjecutarVelquin(c.argumentos, home.path());
        EXPECT_EQ(r.codigo, c.codigo) << qPrintable(c.argumentos.join(QLatin1Char(' ')));
        const QString todo = r.salida + r.errores;
        EXPECT_TRUE(todo.contains(QString::fromUtf8(c.mensaje))) << qPrintable(todo);
    }
}
