#pragma once
// Cálculos financieros de la ventana y de la línea de órdenes: préstamos,
// inversiones y depreciaciones. Guarda los valores de trabajo de cada página,
// hace las comprobaciones con sus avisos, la cuenta y los totales, y da los
// textos de los campos y de las cajas de resultados tal como se muestran.
//
// Uso: tCalculosFinancieros c; c.LeerPrestamo(capital, interes, cuotas, cuota, PagoFinal);
//      const tResultadoCalculo r = c.CalcularPrestamo(CalcPresCuota);
//      if (r.aviso) MostrarAviso(...); for (const tCajaResultado &k : c.CajasPrestamo()) ...
#include <optional>
#include <QList>
#include <QLocale>
#include <QString>
#include <QtGlobal>

#include "core/comun/Dinero.h"
#include "core/finanzas/Financieras.h"

namespace velquin {

// Cálculo que hace "Calcular" (el valor de `CalculoActual`).
enum tCalculoFinanciero : quint8 {
    CalcPresCuota = 0,
    CalcPresInteres = 1,
    CalcPresNum = 2,
    CalcPresCapital = 3,
    CalcInvCuota = 4,
    CalcInvInteres = 5,
    CalcInvNum = 6,
    CalcInvCapital = 7,
    CalcDepLineal = 8,
    CalcDepAcelerada = 9,
    CalcDepDoble = 10,
};

// Campos de entrada que un cálculo reescribe o a los que lleva el foco.
enum class tCampoFinanciero {
    Ninguno,
    PresCuota,
    PresInteres,
    PresNum,
    PresCapital,
    InvCuota,
    InvInteres,
    InvNum,
    InvCapital,
};

struct tValoresPrestamo {
    double capital = 0;
    double interes = 0; // anual, en porcentaje
    int cuotas = 0;
    double cuota = 0;
    double totalPagado = 0;
    double totalIntereses = 0;
    double porcentaje = 0;
    int momento = PagoFinal;
    // Tipo mensual.
    double Tipo() const { return interes / 1200.0; }
};

struct tValoresInversion {
    double cuota = 0;
    double interes = 0; // anual, en porcentaje
    int cuotas = 0;
    double capitalFinal = 0;
    double capitalInicial = 0;
    double invertido = 0;
    double beneficio = 0;
    double porcentaje = 0;
    double valorCapitalInicial = 0; // lo que alcanza el capital inicial por sí solo
    int momento = PagoInicio;
    double Tipo() const { return interes / 1200.0; }
};

struct tValoresDepreciacion {
    double valorInicial = 0;
    double valorFinal = 0;
    int aniosUtil = 0;
    int aniosCalculo = 0;
    double depreciacionTotal = 0;
    double depreciacionCalculada = 0;
};

struct tAvisoCalculo {
    QString titulo;
    QString texto; // "\r" separa líneas
    tCampoFinanciero foco = tCampoFinanciero::Ninguno;
};

struct tResultadoCalculo {
    // La cuenta se hizo y dio su resultado (no rechazada ni por una comprobación
    // ni por la función financiera).
    bool resuelto = false;
    // Campo que se reescribe y su nuevo texto.
    tCampoFinanciero campo = tCampoFinanciero::Ninguno;
    QString texto;
    std::optional<tAvisoCalculo> aviso;
    // Las cajas de resultados se refrescan (no tras una depreciación rechazada).
    bool refrescarCajas = true;
};

// Caja de resultados: nombre del control, etiqueta, texto mostrado y valor.
struct tCajaResultado {
    QString nombre;
    QString etiqueta;
    QString texto;
    double valor = 0;
    bool entero = false;
    // Las cajas de importes llevan además el valor en el tipo de los importes;
    // `cabe` es false cuando el resultado no cabe en él.
    bool importe = false;
    bool cabe = true;
    Dinero dinero;
    // Valor para un fichero de datos: el importe exacto ("1250.5"), el entero o
    // el número con punto decimal.
    QString TextoDatos() const;
};

class tCalculosFinancieros {
public:
    tValoresPrestamo prestamo;
    tValoresInversion inversion;
    tValoresDepreciacion depreciacion;
    // El último cálculo fue rechazado por una de sus comprobaciones.
    bool Rechazado = false;

    // Lectura de los datos de una página al empezar cada cálculo: los
    // resultados vuelven a 0, se guardan los datos y se quita la marca.
    void LeerPrestamo(double capital, double interes, int cuotas, double cuota, int momento);
    void LeerInversion(double cuota, double interes, int cuotas, double capitalFinal, double capitalInicial,
                       int momento);
    void LeerDepreciacion(double valorInicial, double valorFinal, int aniosUtil, int aniosCalculo);

    tResultadoCalculo CalcularPrestamo(int calculo);
    tResultadoCalculo CalcularInversion(int calculo);
    tResultadoCalculo CalcularDepreciacion(int calculo);

    // Cajas de resultados de cada página, en el orden de la ventana.
    QList<tCajaResultado> CajasPrestamo() const;
    QList<tCajaResultado> CajasInversion() const;
    QList<tCajaResultado> CajasDepreciacion() const;

    // Depreciación de los años calculados con el método del cálculo.
    double DepreciacionAnios(int calculo, int anios) const;
};

// Página a la que pertenece un cálculo: 0 préstamos, 1 inversiones, 2 depreciaciones.
int PaginaCalculo(int calculo);

// Número de un campo numérico escrito con los separadores de la configuración
// regional (los miles, como miles; un campo vacío vale 0). Lanza ErrorVelquin
// con «"texto" no es un valor real válido» y cómo se ha leído si no lo es.
double LeerRealCampo(const QString &texto, const QLocale &locale);
double LeerRealCampo(const QString &texto);
// Número entero de 32 bits; lanza ErrorVelquin con «"texto" no es un valor entero válido».
int LeerEnteroCampo(const QString &texto, const QLocale &locale);
int LeerEnteroCampo(const QString &texto);
// Importe de un campo, exacto en el tipo de los importes (vacío, 0). Lanza
// ErrorVelquin si no es un número, si no cabe en el tipo, si lleva más de cuatro
// decimales o si tiene más cifras significativas de las que el cálculo, en coma
// flotante, lleva exactas (quince).
Dinero LeerImporteCampo(const QString &texto, const QLocale &locale);
Dinero LeerImporteCampo(const QString &texto);
constexpr int kCifrasCalculo = 15;

// Texto de un campo ("%.2f": dos decimales con el separador de la
// configuración regional, sin miles) y de una caja ("%.2n": con miles).
QString TextoCampoFinanciero(double valor);
QString TextoCajaFinanciera(double valor);

} // namespace velquin
