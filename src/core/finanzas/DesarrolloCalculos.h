#pragma once
// Tablas de desarrollo de los cálculos financieros: el plan de pagos de un
// préstamo mes a mes, el crecimiento de una inversión mes a mes y la
// depreciación de un bien año a año, con sus columnas y textos de celda.
#include <vector>
#include <QDate>
#include <QString>
#include <QStringList>

#include "core/finanzas/CalculosFinancieros.h"

namespace velquin {

// Tipo de tabla: 0 préstamo, 1 inversión, 2 depreciación.
enum tTipoTablaDesarrollo : int { TablaPrestamo = 0, TablaInversion = 1, TablaDepreciacion = 2 };

// Filas más allá de las cuales no se desarrolla una tabla.
constexpr int kMaximoFilasDesarrollo = 100000;
// Aviso para una tabla que pasaría del máximo de filas (vacío si cabe).
QString AvisoFilasDesarrollo(long long filas);

struct tFilaPrestamo {
    int numero = 0;
    QDate fecha;
    double cuota = 0;
    double capital = 0;
    double interes = 0;
    double amortizado = 0;
    double pendiente = 0;
    double pagado = 0;
    double intereses = 0;
};

struct tFilaInversion {
    int numero = 0;
    QDate fecha;
    double cuota = 0;
    double acumulado = 0;
    double invertido = 0;
    double beneficio = 0;
};

struct tFilaDepreciacion {
    int anio = 0;
    QDate fecha;
    double valorInicial = 0;
    double depreciacion = 0;
    double acumulada = 0;
    double valorFinal = 0;
};

using taPrestamo = std::vector<tFilaPrestamo>;
using taInversion = std::vector<tFilaInversion>;
using taDepreciacion = std::vector<tFilaDepreciacion>;

// Filas de cada tabla a partir de los valores de trabajo del último cálculo.
// Las de préstamo e inversión lanzan ErrorVelquin si una función financiera
// no da resultado; en la de depreciación ese año queda a cero.
taPrestamo FilasPrestamo(const tValoresPrestamo &p, const QDate &primerPago);
taInversion FilasInversion(const tValoresInversion &v, const QDate &primeraCuota);
taDepreciacion FilasDepreciacion(const tValoresDepreciacion &d, int calculo, const QDate &inicio);

// Tabla tal como la presenta la rejilla: una fila por periodo con su número,
// su fecha y los importes en el orden de las columnas.
struct tFilaTabla {
    int numero = 0;
    QDate fecha;
    std::vector<double> importes;
};

class tTablaDesarrollo {
public:
    tTablaDesarrollo() = default;
    explicit tTablaDesarrollo(int tipo) : m_tipo(tipo) {}

    static tTablaDesarrollo DePrestamo(const taPrestamo &filas);
    static tTablaDesarrollo DeInversion(const taInversion &filas);
    static tTablaDesarrollo DeDepreciacion(const taDepreciacion &filas);

    int Tipo() const { return m_tipo; }
    static QStringList Cabeceras(int tipo);
    QStringList Cabeceras() const { return Cabeceras(m_tipo); }
    int Columnas() const { return int(Cabeceras().size()); }
    int Filas() const { return int(m_filas.size()); }
    const tFilaTabla &Fila(int i) const { return m_filas[size_t(i)]; }

    // Texto de una celda como se ve en la rejilla: el número, la fecha en el
    // formato del programa y los importes con miles y dos decimales.
    QString Texto(int fila, int columna) const;
    // Valor de una celda para un fichero de datos: el número, la fecha
    // "aaaa-mm-dd" y los importes en el tipo de los importes, con punto decimal.
    QString TextoDatos(int fila, int columna) const;
    // true cuando todos los importes caben en el tipo de los importes.
    bool ImportesCaben() const;

private:
    int m_tipo = TablaPrestamo;
    std::vector<tFilaTabla> m_filas;
};

// Texto de un número para un fichero de datos: punto decimal y "%.10g".
QString NumeroDatos(double valor);
// Texto de un importe calculado para un fichero de datos: redondeado a la
// diezmilésima en el tipo de los importes ("1250.5"); "%.10g" si no cabe en él.
QString ImporteDatos(double valor);

// Título de la tabla para el panel de la ventana de desarrollo.
QString TituloTablaDesarrollo(int calculo);

} // namespace velquin
