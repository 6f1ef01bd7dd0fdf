#pragma once
// Cálculo de los gráficos de ingresos y gastos: por meses de un año o por
// totales de contabilidades, cuentas, clases o grupos en un periodo. Cada
// cálculo es una sola consulta agrupada; los importes siguen en punto fijo
// hasta que se dibujan. En la moneda alternativa, valores y totales salen
// multiplicados por el factor de conversión.
#include <QList>
#include <QString>

#include "core/comun/Dinero.h"
#include "core/apuntes/FiltroApuntes.h"

namespace velquin {

class TFormDatos;

// Gráfico elegido en la ventana de selección: 0 meses, 1 contabilidades,
// 2 cuentas, 3 clases, 4 grupos.
enum class tTipoGrafico { Meses = 0, Contas = 1, Cuentas = 2, Clases = 3, Grupos = 4 };

struct tPuntoGrafico {
    qint64 clave = 0;  // mes (1 a 12) o clave del catálogo
    QString etiqueta;  // "Ene-25" o la abreviatura
    Dinero valor;
};

struct tCategoriaGrafico {
    qint64 clave = 0;
    QString abreviatura;
    bool operator==(const tCategoriaGrafico &) const = default;
};

struct tMonedaGrafico {
    bool alternativa = false;
    double factor = 1.0; // solo cuenta con la moneda alternativa
};

struct tResultadoGrafico {
    QList<tPuntoGrafico> ingresos;
    QList<tPuntoGrafico> gastos;
    Dinero totalIngresos; // ya en la moneda elegida
    Dinero totalGastos;
    // Apuntes que no caen en ninguna categoría (catálogo borrado o sin clave).
    qint64 omitidos = 0;
    QString titulo;
    Dinero Diferencia() const { return totalIngresos - totalGastos; }
};

// "Ene-25": tres letras del mes en español y las dos últimas cifras del año.
QString EtiquetaMesGrafico(int anio, int mes);
// "Ingresos y gastos por meses", "... por contabilidades", etc.
QString TituloGrafico(tTipoGrafico tipo);

// Doce meses del año con los apuntes que pasan el filtro (sus fechas no
// cuentan: manda el año). Lanza el error del almacén si la consulta falla.
tResultadoGrafico CalcularGraficoMeses(TFormDatos &datos, const tFiltroApuntes &filtro, int anio,
                                       const tMonedaGrafico &moneda);

// Categorías de un gráfico de totales: con el filtro de su catálogo puesto,
// solo esa; si no, todo el catálogo en el orden de su nombre (los grupos, de la
// clase elegida si la hay).
QList<tCategoriaGrafico> CategoriasGrafico(TFormDatos &datos, tTipoGrafico tipo, const tFiltroApuntes &filtro);

// Totales por categoría en el periodo del filtro. Los apuntes cuya clave no
// está entre las categorías no suman ni en barras ni en totales: se cuentan en
// `omitidos`. Con `soloConMovimientos`, las categorías sin ningún apunte en el
// periodo no salen en las series.
tResultadoGrafico CalcularGraficoTotales(TFormDatos &datos, tTipoGrafico tipo, const tFiltroApuntes &filtro,
                                         const QList<tCategoriaGrafico> &categorias, const tMonedaGrafico &moneda,
                                         bool soloConMovimientos = false);

} // namespace velquin
