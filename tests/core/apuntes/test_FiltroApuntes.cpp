// Texto del filtro de los apuntes: orden y forma de cada condición, el grupo
// de traspasos con los traspasos ocultos y las fechas a uno o a los dos lados.
#include <gtest/gtest.h>

#include "core/datos/ApoyoDatos.h"
#include "core/bd/Filtro.h"
#include "core/apuntes/FiltroApuntes.h"

using namespace velquin;
using namespace velquin::pruebas;

// Each case builds a filter and compares the exact text it produces. The text must also pass
// ConvertirFiltro against the BdApuntes definition.
TEST(FiltroApuntes, OrdenYFormaDeCadaCondicion)
{
    struct Caso {
        const char *nombre;
        tFiltroApuntes f;
        const char *esperado;
    };
    // The fold expression calls each setter on f from left to right. Each helper below returns
    // such a setter for one field.
    auto filtro = [](auto &&...cambios) {
        tFiltroApuntes f;
        (cambios(f), ...);
        return f;
    };
    auto tipo = [](qint64 v) { return [v](tFiltroApuntes &f) { f.tipoOperacion = v; }; };
    auto conta = [](qint64 v) { return [v](tFiltroApuntes &f) { f.conta = v; }; };
    auto cuenta = [](qint64 v) { return [v](tFiltroApuntes &f) { f.cuenta = v; }; };
    auto clase = [](qint64 v) { return [v](tFiltroApuntes &f) { f.clase = v; }; };
    auto grupo = [](qint64 v) { return [v](tFiltroApuntes &f) { f.grupo = v; }; };
    auto desde = [](QDate d) { return [d](tFiltroApuntes &f) { f.fechaInicio = d; }; };
    auto hasta = [](QDate d) { return [d](tFiltroApuntes &f) { f.fechaFin = d; }; };
    auto ocultos = [](tFiltroApuntes &f) { f.ocultarTraspasos = true; };
    const qint64 traspasos = 7;
    const Caso casos[] = {
        {"nada", filtro(), ""},
        {"contabilidad, cuenta y traspasos", filtro(conta(1), cuenta(3), ocultos),
         "(pconta = 1) and (pcuenta = 3) and (pgrupo <> 7)"},
        {"todo en su orden", filtro(hasta(QDate(2024, 12, 31)), grupo(4), desde(QDate(2024, 1, 1)), clase(2),
                                    cuenta(3), conta(1), tipo(0)),
         "(ptipooperacion = 0) and (pconta = 1) and (pcuenta = 3) and (pclase = 2) and (pgrupo = 4) and "
         "(fecha >= '2024-01-01') and (fecha <= '2024-12-31')"},
        {"grupo de traspasos con traspasos ocultos", filtro(clase(2), grupo(traspasos), ocultos),
         "(pclase = 2) and (pgrupo = -1)"},
        {"otro grupo con traspasos ocultos", filtro(clase(2), grupo(4), ocultos), "(pclase = 2) and (pgrupo = 4)"},
        {"grupo de traspasos a la vista", filtro(clase(2), grupo(traspasos)), "(pclase = 2) and (pgrupo = 7)"},
        {"solo desde", filtro(desde(QDate(2024, 2, 29))), "(fecha >= '2024-02-29')"},
        {"solo hasta", filtro(hasta(QDate(999, 1, 5))), "(fecha <= '0999-01-05')"},
        {"clave 0", filtro(tipo(0), grupo(0)), "(ptipooperacion = 0) and (pgrupo = 0)"},
    };
    const DefTabla &apuntes = *DefinicionTabla(QStringLiteral("BdApuntes"));
    for (const Caso &c : casos) {
        const QString texto = TextoFiltroApuntes(c.f, traspasos);
        EXPECT_EQ(texto.toStdString(), c.esperado) << c.nombre;
        // Activo must be true exactly when the text is non-empty, including the all-zero-key case.
        EXPECT_EQ(c.f.Activo(), !texto.isEmpty()) << c.nombre;
        EXPECT_NO_THROW(ConvertirFiltro(texto, apuntes)) << c.nombre;
    }
}

// This overload takes the data module and uses its traspasos group key instead of a number passed
// in.
TEST(FiltroApuntes, GrupoDeTraspasosDelModuloDeDatos)
{
    RelojFijo reloj;
    DatosTemporales carpeta;
    TFormDatos d;
    d.FijarCarpetaDatos(carpeta.Carpeta());
    d.Iniciar();
    tFiltroApuntes f;
    f.ocultarTraspasos = true;
    // A freshly started module must have a traspasos group with a positive key, or the first check
    // below would be meaningless.
    const qint64 traspasos = d.IdGrupoTraspasos();
    ASSERT_GT(traspasos, 0);
    EXPECT_EQ(TextoFiltroApuntes(f, d), QStringLiteral("(pgrupo <> %1)").arg(traspasos));
    // Sin grupo "Traspasos" la condición usa el 0.
    {
        tUsoConexion uso(d.DbVelquin);
        d.DbVelquin.Ejecutar(QStringLiteral("DELETE FROM BdGrupos WHERE Grupo = 'Traspasos'"));
    }
    EXPECT_EQ(TextoFiltroApuntes(f, d), QStringLiteral("(pgrupo <> 0)"));
}
