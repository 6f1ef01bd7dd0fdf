/*
 * Prints a development table by reading the grid's text through the tCeldaRejilla callback.
 * Siguiente advances m_fila, which Celda and FilaActual then read. Detalle draws the current row,
 * and CabeceraColumnas draws the header with the same Anchos, so the columns line up. Titulo adds
 * a box that summarises the calculation's data. Each subclass supplies only its summary pairs and
 * the rule for a line under a row.
 */
#include "core/finanzas/ListadosFinancieros.h"

#include "core/finanzas/DesarrolloCalculos.h"

namespace velquin {

namespace {

constexpr double kHolgura = 1.0; // margen dentro de cada celda, en mm

} // namespace

tListadoDesarrollo::tListadoDesarrollo(const QStringList &columnas, tCeldaRejilla celda)
    : tInformePrograma(QStringLiteral("Cálculos financieros")), m_columnas(columnas), m_celda(std::move(celda))
{
}

// m_fila starts at 0, the header row. With NumFilas = 13, the data rows are 1 to 12, and the
// thirteenth call returns false.
bool tListadoDesarrollo::Siguiente()
{
    // La primera llamada se coloca en la fila 1 de la rejilla, la primera de datos.
    ++m_fila;
    return m_fila < NumFilas;
}

QList<double> tListadoDesarrollo::Anchos(double anchoUtil) const
{
    const int n = int(m_columnas.size());
    // Tables with more than six columns get narrower number and date columns. Example: a useful
    // width of 190 mm with nine columns gives 10 + 20 mm and seven columns of 160/7 ≈ 22.86 mm.
    const bool estrecho = n > 6; // la de préstamos tiene nueve columnas
    const double numero = estrecho ? 10.0 : 12.0;
    const double fecha = estrecho ? 20.0 : 22.0;
    QList<double> anchos{numero, fecha};
    const double resto = (anchoUtil - numero - fecha) / qMax(1, n - 2);
    for (int i = 2; i < n; ++i)
        anchos << resto;
    return anchos;
}

void tListadoDesarrollo::Titulo(tLienzoBanda &l)
{
    DibujarTitulo(l, LblTitulo.trimmed());
    // Resumen de los datos del cálculo: una casilla por dato, con la etiqueta
    // encima del valor, separadas por rayas.
    const QList<QPair<QString, QString>> pares = Resumen();
    const double ancho = l.AnchoUtil();
    // The summary box starts 1 mm below what DibujarTitulo left in the band.
    const double y = l.Alto() + 1.0;
    const double linea = l.AltoLinea(EstiloNormal);
    // The height fits a bold label line and a value line, plus 3 mm of padding.
    const double alto = 2 * linea + 3.0;
    // The width is shared equally among the pairs. qMax keeps an empty summary from dividing by
    // zero.
    const double parte = ancho / qMax(1, int(pares.size()));
    l.Caja(0, y, ancho, alto);
    for (int i = 0; i < pares.size(); ++i) {
        const double x = parte * i;
        l.Texto(x + kHolgura, y + 1.0, parte - 2 * kHolgura, pares[i].first, EstiloNegrita, AlCentro);
        l.Texto(x + kHolgura, y + 2.0 + linea, parte - 2 * kHolgura, pares[i].second, EstiloNormal, AlCentro);
        if (i > 0)
            l.Linea(x, y, x, y + alto);
    }
    // The band grows to hold the box plus a 4 mm gap before the header.
    l.FijarAlto(y + alto + 4.0);
}

void tListadoDesarrollo::CabeceraColumnas(tLienzoBanda &l)
{
    const QList<double> anchos = Anchos(l.AnchoUtil());
    // The header has rules above and below it. The vertical separators sit only between columns,
    // not before the first one.
    const double alto = l.AltoLinea(EstiloNegrita) + 2.0;
    l.Linea(0, 0, l.AnchoUtil(), 0);
    double x = 0;
    for (int c = 0; c < m_columnas.size(); ++c) {
        l.Texto(x + kHolgura, 1.0, anchos[c] - 2 * kHolgura, m_columnas[c], EstiloNegrita, AlCentro);
        if (c > 0)
            l.Linea(x, 0, x, alto);
        x += anchos[c];
    }
    l.Linea(0, alto, l.AnchoUtil(), alto);
    l.FijarAlto(alto + 0.8);
}

void tListadoDesarrollo::Detalle(tLienzoBanda &l)
{
    const QList<double> anchos = Anchos(l.AnchoUtil());
    const double alto = l.AltoLinea(EstiloNormal) + 0.8;
    double x = 0;
    for (int c = 0; c < m_columnas.size(); ++c) {
        // Column 1, the date, is centred. The number and all amounts are right-aligned.
        l.Texto(x + kHolgura, 0.4, anchos[c] - 2 * kHolgura, Celda(c), EstiloNormal, c == 1 ? AlCentro : AlDerecha,
                c);
        x += anchos[c];
    }
    // Whether a rule goes under the row is left to the subclass.
    if (RayaDebajo())
        l.Linea(0, alto, l.AnchoUtil(), alto);
    l.FijarAlto(alto + 0.4);
}

// ------------------------------------------------------------ Préstamos

TFormRptPrestamos::TFormRptPrestamos(tCeldaRejilla celda)
    : tListadoDesarrollo(tTablaDesarrollo::Cabeceras(TablaPrestamo), std::move(celda))
{
}

QList<QPair<QString, QString>> TFormRptPrestamos::Resumen() const
{
    return {{QStringLiteral("Cuota:"), LblCuotaSol},
            {QStringLiteral("Interés:"), LblIntSol},
            {QStringLiteral("Nª Cuotas:"), LblAniosSol},
            {QStringLiteral("Capital:"), LblCapSol}};
}

bool TFormRptPrestamos::RayaDebajo() const
{
    // A rule goes after every 12th row (rows 12, 24 and so on), grouping the monthly rows by
    // twelves.
    return FilaActual() % 12 == 0;
}

// ------------------------------------------------------------ Inversiones

TFormRptInversiones::TFormRptInversiones(tCeldaRejilla celda)
    : tListadoDesarrollo(tTablaDesarrollo::Cabeceras(TablaInversion), std::move(celda))
{
}

QList<QPair<QString, QString>> TFormRptInversiones::Resumen() const
{
    return {{QStringLiteral("Cuota:"), LblCuotaTitulo},
            {QStringLiteral("Interés:"), LblInteres},
            {QStringLiteral("Nº Cuotas:"), LblAnios},
            {QStringLiteral("Capital Inicial:"), LblCapInicial},
            {QStringLiteral("Capital Final:"), LblCapFinal}};
}

bool TFormRptInversiones::RayaDebajo() const
{
    return FilaActual() % 12 == 0;
}

// ------------------------------------------------------------ Depreciaciones

TFormRptDepreciaciones::TFormRptDepreciaciones(tCeldaRejilla celda)
    : tListadoDesarrollo(tTablaDesarrollo::Cabeceras(TablaDepreciacion), std::move(celda))
{
}

QList<QPair<QString, QString>> TFormRptDepreciaciones::Resumen() const
{
    return {{QStringLiteral("Valor Inicial:"), LblValorInicialTitulo},
            {QStringLiteral("Valor Final:"), LblValorFinalTitulo},
            {QStringLiteral("Años vida útil:"), LblAniosUtil},
            {QStringLiteral("Años cálculo:"), LblAniosCalculados}};
}

bool TFormRptDepreciaciones::RayaDebajo() const
{
    // Debajo del último año calculado.
    bool ok = false;
    // The rule goes under the row whose year cell matches LblAniosCalculados. A cell that is not a
    // number gives no rule.
    const int anio = Celda(0).trimmed().toInt(&ok);
    return ok && anio == LblAniosCalculados.trimmed().toInt();
}

} // namespace velquin
