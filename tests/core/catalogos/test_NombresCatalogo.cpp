// Nombres de los catálogos comparados como el orden español: sin mayúsculas ni
// acentos, con la ñ como letra propia.
#include <gtest/gtest.h>

#include "core/datos/ApoyoDatos.h"
#include "core/comun/Excepcion.h"
#include "core/comun/Reloj.h"
#include "core/comun/TextoEsp.h"
#include "core/agenda/Agenda.h"
#include "core/bd/CrearBaseDatos.h"
#include "core/datos/ModuloDatos2.h"
#include "core/catalogos/NombresCatalogo.h"
#include "support/Respondedor.h"

using namespace velquin;
using namespace velquin::pruebas;

TEST(TextoEsp, ClaveBaseComoElOrdenEspanol)
{
    struct Caso {
        const char *a, *b;
        bool iguales;
    };
    const Caso casos[] = {
        {"Cuenta nómina", "cuenta nomina", true},
        {"NATACIÓN", "natación", true},
        {"Àçüé", "acue", true},
        {"Peña", "pena", false}, // la ñ es otra letra
        {"PEÑA", "peña", true},
        {"Cuenta nómina", "Cuenta nóminas", false},
        {"a-b", "a b", false},
        {"", "", true},
    };
    for (const Caso &c : casos) {
        const QString a = QString::fromUtf8(c.a), b = QString::fromUtf8(c.b);
        EXPECT_EQ(MismasLetrasEsp(a, b), c.iguales) << c.a << " / " << c.b;
        // Las mismas letras son también iguales en el primer nivel del orden de la base de datos.
        if (c.iguales) {
            EXPECT_EQ(ClaveBaseEsp(a), ClaveBaseEsp(b));
        }
    }
    EXPECT_EQ(ClaveBaseEsp(QStringLiteral("Natación Niños")), QStringLiteral("natacion niños"));
}

namespace {

class NombresCatalogoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tExcepcion::Instancia().FijarRegistroActivo(false);
        d.FijarCarpetaDatos(datos.Carpeta());
        d.Iniciar();
        AnadirCuenta(d, QStringLiteral("Cuenta nómina"), Dinero());
        AnadirCuenta(d, QStringLiteral("Caja"), Dinero());
    }
    void TearDown() override { tExcepcion::Instancia().FijarRegistroActivo(true); }
    qint64 IdCuenta(const QString &nombre)
    {
        tUsoConexion uso(d.DbVelquin);
        return d.DbVelquin.ValorUnico(QStringLiteral("SELECT IdRegistro FROM BdCuentas WHERE Cuenta = ?1"), {nombre})
            .toLongLong();
    }

    RelojFijo reloj;
    Respondedor resp;
    DatosTemporales datos;
    TFormDatos d;
};

} // namespace

TEST_F(NombresCatalogoTest, NombreQueSoloCambiaEnMayusculasOAcentos)
{
    struct Caso {
        tCatalogoNombres catalogo;
        const char *nombre;
        qint64 clase;
        const char *coincide; // "" = libre
    };
    const Caso casos[] = {
        {tCatalogoNombres::Cuentas, "cuenta nómina", 0, "Cuenta nómina"},
        {tCatalogoNombres::Cuentas, "CUENTA NOMINA ", 0, "Cuenta nómina"},
        {tCatalogoNombres::Cuentas, "Cuenta nómina", 0, "Cuenta nómina"},
        {tCatalogoNombres::Cuentas, "Cuenta nóminas", 0, ""},
        {tCatalogoNombres::Cuentas, "   ", 0, ""},
        {tCatalogoNombres::Contabilidades, "CONTABILIDAD Familiar", 0, "Contabilidad familiar"},
        {tCatalogoNombres::Clases, "ingresos y gastos", 0, "Ingresos y Gastos"},
        // Los grupos, dentro de su clase: "Vivienda" es de la 2, no de la 1.
        {tCatalogoNombres::Grupos, "VIVIENDA", 2, "Vivienda"},
        {tCatalogoNombres::Grupos, "vivienda", 1, ""},
        {tCatalogoNombres::Grupos, "traspasos", 1, "Traspasos"},
        {tCatalogoNombres::Grupos, "Educacion", 2, "Educación"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(NombreCoincidente(d.DbVelquin, c.catalogo, QString::fromUtf8(c.nombre), 0, c.clase),
                  QString::fromUtf8(c.coincide))
            << c.nombre;

    // Una fila no choca consigo misma: se puede cambiar la forma de escribir su nombre.
    EXPECT_EQ(NombreCoincidente(d.DbVelquin, tCatalogoNombres::Cuentas, QStringLiteral("CUENTA NÓMINA"),
                                IdCuenta(QStringLiteral("Cuenta nómina"))),
              QString());
    EXPECT_EQ(NombreCoincidente(d.DbVelquin, tCatalogoNombres::Cuentas, QStringLiteral("caja"),
                                IdCuenta(QStringLiteral("Cuenta nómina"))),
              QStringLiteral("Caja"));

    // Para los servicios: lanza con el texto del catálogo y el nombre que ya existe.
    try {
        ComprobarNombreUnico(d.DbVelquin, tCatalogoNombres::Cuentas, QStringLiteral("cuenta nomina"), 0);
        ADD_FAILURE() << "no ha lanzado";
    } catch (const ErrorVelquin &e) {
        EXPECT_EQ(e.Mensaje(), QStringLiteral("Ya existe una cuenta con ese nombre: \"Cuenta nómina\"."));
    }
    EXPECT_NO_THROW(ComprobarNombreUnico(d.DbVelquin, tCatalogoNombres::Cuentas, QStringLiteral("Ahorro"), 0));
}

TEST_F(NombresCatalogoTest, LaAgendaNaceConUnGrupoYLoRecuperaSiNoTieneNinguno)
{
    TFormDatos2 d2;
    d2.FijarCarpetaDatos(datos.Carpeta());
    tConexion &c = d2.DbAgenda;
    auto grupos = [&] {
        tUsoConexion uso(c);
        return c.ValorUnico(QStringLiteral("SELECT group_concat(Grupo || '/' || IndGrupo) FROM BdGruposAgenda")).toString();
    };
    EXPECT_EQ(grupos(), QStringLiteral("General/1"));
    EXPECT_FALSE(AsegurarGrupoAgenda(c));
    EXPECT_EQ(grupos(), QStringLiteral("General/1"));
    EXPECT_EQ(NombreCoincidente(c, tCatalogoNombres::GruposAgenda, QStringLiteral("GENERAL"), 0),
              QStringLiteral("General"));

    // Sin grupos (y con contactos de un grupo borrado, que no lo adoptan) vuelve "General".
    {
        tUsoConexion uso(c);
        c.Ejecutar(QStringLiteral("DELETE FROM BdGruposAgenda"));
        c.Ejecutar(QStringLiteral("INSERT INTO BdAgenda (pGrupo, Nombre) VALUES (7, 'Ana')"));
    }
    EXPECT_TRUE(AsegurarGrupoAgenda(c));
    EXPECT_EQ(grupos(), QStringLiteral("General/8"));
}
