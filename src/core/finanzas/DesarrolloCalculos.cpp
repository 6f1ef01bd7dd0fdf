/*
 * Builds development tables that list a calculation period by period: loans and investments by
 * month, depreciation by year. The Filas* functions read one page's working values and return
 * typed rows, throwing ErrorVelquin when a financial function gives no value for a row. The
 * tTablaDesarrollo::De* factories then flatten those rows into a number, a date and a list of
 * amounts whose order matches Cabeceras from column 2. Texto and TextoDatos return the same cells,
 * one for display and one for data files.
 */
#include "core/finanzas/DesarrolloCalculos.h"

#include <cmath>

#include "core/comun/Excepcion.h"
#include "core/comun/FormatosPrograma.h"
#include "core/comun/UtilSistema.h"

namespace velquin {

namespace {

// Aborts the table build; the message names the 1-based row that failed.
[[noreturn]] void FalloFila(int k)
{
    throw ErrorVelquin(QStringLiteral("No se puede calcular la fila %1 de la tabla de desarrollo.").arg(k));
}

} // namespace

QString AvisoFilasDesarrollo(long long filas)
{
    // Returns an empty string while the row count is within kMaximoFilasDesarrollo; otherwise
    // returns a warning giving both counts.
    if (filas <= kMaximoFilasDesarrollo)
        return QString();
    return QStringLiteral("La tabla de desarrollo tendría %1 filas y no se puede presentar.\r"
                          "Como máximo se desarrollan %2 filas.")
        .arg(filas)
        .arg(kMaximoFilasDesarrollo);
}

taPrestamo FilasPrestamo(const tValoresPrestamo &p, const QDate &primerPago)
{
    taPrestamo filas;
    const int n = p.cuotas;
    // Zero or negative cuotas give an empty table.
    if (n <= 0)
        return filas;
    filas.reserve(size_t(n));
    const double r = p.Tipo();
    // Running totals are kept in long double, and each row stores their double value.
    long double amortizado = 0, pagado = 0, intereses = 0;
    for (int k = 1; k <= n; ++k) {
        // Splits cuota k of n into its capital and interest parts; both are negated when stored.
        const auto partes = PaymentParts(k, n, r, p.capital, 0, p.momento);
        if (!partes)
            FalloFila(k);
        tFilaPrestamo f;
        f.numero = k;
        // Row k falls k-1 months after the first payment, so row 1 is dated primerPago itself.
        f.fecha = SumarMeses(k - 1, primerPago);
        f.cuota = p.cuota;
        f.capital = -partes->capital;
        f.interes = -partes->interes;
        amortizado += f.capital;
        pagado += f.cuota;
        intereses += f.interes;
        f.amortizado = double(amortizado);
        // Outstanding capital is the capital minus everything amortized so far. The last row can
        // leave a tiny remainder, which NumeroDatos writes as 0.
        f.pendiente = double(p.capital - amortizado);
        f.pagado = double(pagado);
        f.intereses = double(intereses);
        filas.push_back(f);
    }
    return filas;
}

taInversion FilasInversion(const tValoresInversion &v, const QDate &primeraCuota)
{
    taInversion filas;
    const int n = v.cuotas;
    if (n <= 0)
        return filas;
    filas.reserve(size_t(n));
    const double r = v.Tipo();
    for (int k = 1; k <= n; ++k) {
        // Each row recomputes the future value for k periods instead of accumulating, so row k
        // matches the page's result for k cuotas.
        const auto fv = FutureValue(r, k, v.cuota, v.capitalInicial, v.momento);
        if (!fv)
            FalloFila(k);
        tFilaInversion f;
        f.numero = k;
        f.fecha = SumarMeses(k - 1, primeraCuota);
        f.cuota = v.cuota;
        f.acumulado = -*fv;
        f.invertido = double(k) * v.cuota + v.capitalInicial;
        f.beneficio = f.acumulado - f.invertido;
        filas.push_back(f);
    }
    return filas;
}

taDepreciacion FilasDepreciacion(const tValoresDepreciacion &d, int calculo, const QDate &inicio)
{
    taDepreciacion filas;
    const int L = d.aniosUtil;
    if (L <= 0)
        return filas;
    filas.reserve(size_t(L));
    const double total = d.valorInicial - d.valorFinal;
    long double acumulada = 0;
    for (int k = 1; k <= L; ++k) {
        tFilaDepreciacion f;
        f.anio = k;
        f.fecha = SumarAnyos(k - 1, inicio);
        // Value at the start of year k, before that year's depreciation.
        f.valorInicial = double(d.valorInicial - acumulada);
        switch (calculo) {
        case CalcDepAcelerada:
            f.depreciacion = YearsDigitsDepreciation(d.valorInicial, d.valorFinal, L, k);
            acumulada += f.depreciacion;
            break;
        case CalcDepDoble:
            f.depreciacion = DecliningBalanceDepreciation(d.valorInicial, d.valorFinal, L, k);
            acumulada += f.depreciacion;
            break;
        default:
            f.depreciacion = total / L;
            // Linear rows recompute the accumulated amount as yearly × k. A total of 1000 over 4
            // years gives 250 a year and 750 after year 3.
            acumulada = (long double)(total / L) * k;
            break;
        }
        f.acumulada = double(acumulada);
        f.valorFinal = double(d.valorInicial - acumulada);
        filas.push_back(f);
    }
    return filas;
}

tTablaDesarrollo tTablaDesarrollo::DePrestamo(const taPrestamo &filas)
{
    // Amounts are copied in the order of the loan headers, starting at column 2.
    tTablaDesarrollo t(TablaPrestamo);
    t.m_filas.reserve(filas.size());
    for (const tFilaPrestamo &f : filas)
        t.m_filas.push_back(
            {f.numero, f.fecha, {f.cuota, f.capital, f.interes, f.amortizado, f.pendiente, f.pagado, f.intereses}});
    return t;
}

tTablaDesarrollo tTablaDesarrollo::DeInversion(const taInversion &filas)
{
    tTablaDesarrollo t(TablaInversion);
    t.m_filas.reserve(filas.size());
    for (const tFilaInversion &f : filas)
        t.m_filas.push_back({f.numero, f.fecha, {f.cuota, f.invertido, f.acumulado, f.beneficio}});
    return t;
}

tTablaDesarrollo tTablaDesarrollo::DeDepreciacion(const taDepreciacion &filas)
{
    tTablaDesarrollo t(TablaDepreciacion);
    t.m_filas.reserve(filas.size());
    for (const tFilaDepreciacion &f : filas)
        t.m_filas.push_back({f.anio, f.fecha, {f.valorInicial, f.depreciacion, f.valorFinal, f.acumulada}});
    return t;
}

QStringList tTablaDesarrollo::Cabeceras(int tipo)
{
    switch (tipo) {
    case TablaInversion:
        return {QStringLiteral("Nº"), QStringLiteral("Fecha"), QStringLiteral("Cuota"), QStringLiteral("Invertido"),
                QStringLiteral("Acumulado"), QStringLiteral("Beneficio")};
    case TablaDepreciacion:
        return {QStringLiteral("Año"), QStringLiteral("Fecha"), QStringLiteral("Valor Inicial"),
                QStringLiteral("Dep. Periodo"), QStringLiteral("Valor Final"), QStringLiteral("Dep. Acumulada")};
    default:
        return {QStringLiteral("Nº"), QStringLiteral("Fecha"), QStringLiteral("Cuota"), QStringLiteral("Capital"),
                QStringLiteral("Interés"), QStringLiteral("Amortizado"), QStringLiteral("Pendiente"),
                QStringLiteral("Pagado"), QStringLiteral("Intereses")};
    }
}

QString tTablaDesarrollo::Texto(int fila, int columna) const
{
    const tFilaTabla &f = Fila(fila);
    if (columna == 0)
        return QString::number(f.numero);
    if (columna == 1)
        return FechaATexto(f.fecha);
    // Columns after the date index into importes; a column beyond the last amount gives an empty
    // string.
    const size_t i = size_t(columna - 2);
    return i < f.importes.size() ? TextoCajaFinanciera(f.importes[i]) : QString();
}

QString tTablaDesarrollo::TextoDatos(int fila, int columna) const
{
    const tFilaTabla &f = Fila(fila);
    if (columna == 0)
        return QString::number(f.numero);
    if (columna == 1)
        return f.fecha.toString(Qt::ISODate);
    const size_t i = size_t(columna - 2);
    // Data text uses ISO dates, and amounts are written exactly when they fit the amount type.
    return i < f.importes.size() ? ImporteDatos(f.importes[i]) : QString();
}

bool tTablaDesarrollo::ImportesCaben() const
{
    // Returns false at the first amount that does not fit the exact amount type.
    Dinero d;
    for (const tFilaTabla &f : m_filas)
        for (double v : f.importes)
            if (!Dinero::DesdeResultado(v, &d))
                return false;
    return true;
}

QString NumeroDatos(double valor)
{
    // Un resto de redondeo (un pendiente final de 1e-12) se escribe como 0.
    // asprintf no depende de la configuración regional: siempre punto.
    return QString::asprintf("%.10g", std::fabs(valor) < 1e-9 ? 0.0 : valor);
}

QString ImporteDatos(double valor)
{
    Dinero d;
    return Dinero::DesdeResultado(valor, &d) ? d.TextoDatos() : NumeroDatos(valor);
}

QString TituloTablaDesarrollo(int calculo)
{
    // Pages 0 and 1 have one title each. On the depreciation page, any value other than
    // accelerated or double gets the linear title.
    switch (PaginaCalculo(calculo)) {
    case 0:
        return QStringLiteral(" Préstamos, tabla de desarrollo");
    case 1:
        return QStringLiteral(" Inversiones, tabla de desarrollo");
    default:
        break;
    }
    if (calculo == CalcDepAcelerada)
        return QStringLiteral(" Depreciación acelerada, tabla de desarrollo");
    if (calculo == CalcDepDoble)
        return QStringLiteral(" Depreciación doble, tabla de desarrollo");
    return QStringLiteral(" Depreciación lineal, tabla de desarrollo");
}

} // namespace velquin
