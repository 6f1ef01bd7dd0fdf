/*
 * Carries out loan, investment and depreciation calculations on the working values held in
 * tCalculosFinancieros, and converts field text to numbers and results back to text. A caller
 * first loads a page with LeerPrestamo, LeerInversion or LeerDepreciacion, which clear earlier
 * results and the Rechazado mark. It then calls the matching Calcular method with a
 * tCalculoFinanciero value, which checks the inputs, solves for one unknown, writes it back into
 * the same struct and fills the totals. The Cajas methods read those structs afterwards, so they
 * show only each page's last calculation.
 */
#include "core/finanzas/CalculosFinancieros.h"

#include <climits>
#include <cmath>

#include "core/comun/Entorno.h"
#include "core/comun/Excepcion.h"
#include "core/comun/FormatosPrograma.h"
#include "core/opciones/Opciones.h"
#include "core/finanzas/DesarrolloCalculos.h"

namespace velquin {

namespace {

// Titles of the warning dialogs, one for each calculation that can be rejected; all three
// depreciation methods share one title.
const QString kTituloCuotaPrestamo = QStringLiteral("Cálculo de la cuota de un préstamo");
const QString kTituloInteresPrestamo = QStringLiteral("Cálculo del interés de un préstamo");
const QString kTituloNumPrestamo = QStringLiteral("Cálculo de número de cuotas de un préstamo");
const QString kTituloCuotaInversion = QStringLiteral("Cálculo de la cuota de una inversión");
const QString kTituloInteresInversion = QStringLiteral("Cálculo del interés de una inversión");
const QString kTituloNumInversion = QStringLiteral("Cálculo del número de cuotas de una inversión");
const QString kTituloDepreciacion = QStringLiteral("Cálculo de la depreciación");

// Messages used by more than one check.
const QString kCuotasCero = QStringLiteral("El número de cuotas debe ser mayor que cero.");
const QString kCapitalFinalMayor = QStringLiteral("El capital final debe ser mayor que el capital inicial.");

// Builds a rejected result. It sets the caller's mark, which is always the Rechazado member here,
// leaves resuelto false and carries only the warning. foco names the field to select.
tResultadoCalculo Rechazo(bool &marca, const QString &titulo, const QString &texto,
                          tCampoFinanciero foco = tCampoFinanciero::Ninguno)
{
    marca = true;
    tResultadoCalculo r;
    r.aviso = tAvisoCalculo{titulo, texto, foco};
    return r;
}

// Número de cuotas redondeado hacia arriba; vacío si no cabe en un entero.
std::optional<int> CuotasEnteras(const std::optional<double> &periodos)
{
    // A missing period count from the financial function also gives an empty value, so callers
    // treat both cases the same way.
    if (!periodos)
        return std::nullopt;
    const long long n = PeriodosEnteros(*periodos);
    if (n < 0 || n > INT_MAX)
        return std::nullopt;
    return int(n);
}

// Base box: the text is formatted with thousands separators, and valor keeps the raw double.
tCajaResultado Caja(const char *nombre, const QString &etiqueta, double valor)
{
    tCajaResultado c;
    c.nombre = QString::fromLatin1(nombre);
    c.etiqueta = etiqueta;
    c.texto = TextoCajaFinanciera(valor);
    c.valor = valor;
    return c;
}

// Amount box: cabe records whether the double fits the exact amount type. When it does not,
// TextoDatos ignores dinero and writes the number instead.
tCajaResultado CajaImporte(const char *nombre, const QString &etiqueta, double valor)
{
    tCajaResultado c = Caja(nombre, etiqueta, valor);
    c.importe = true;
    c.cabe = Dinero::DesdeResultado(valor, &c.dinero);
    return c;
}

// Integer box: the text is replaced by the plain number, so 1200 cuotas shows as "1200", with no
// decimals and no thousands separator.
tCajaResultado CajaEntera(const char *nombre, const QString &etiqueta, int valor)
{
    tCajaResultado c = Caja(nombre, etiqueta, double(valor));
    c.texto = QString::number(valor);
    c.entero = true;
    return c;
}

} // namespace

// Relies on the enum order: 0–3 are loans, 4–7 investments and the rest depreciations. For
// example, CalcInvInteres (5) gives 1 and CalcDepAcelerada (9) gives 2.
int PaginaCalculo(int calculo)
{
    if (calculo <= CalcPresCapital)
        return 0;
    return calculo <= CalcInvCapital ? 1 : 2;
}

// ---------------------------------------------------------------- Lectura

void tCalculosFinancieros::LeerPrestamo(double capital, double interes, int cuotas, double cuota, int momento)
{
    // Resetting the whole struct zeroes the previous totals and percentage before the new inputs
    // are written, so a rejected calculation leaves them at 0.
    prestamo = tValoresPrestamo();
    prestamo.capital = capital;
    prestamo.interes = interes;
    prestamo.cuotas = cuotas;
    prestamo.cuota = cuota;
    prestamo.momento = momento;
    Rechazado = false;
}

void tCalculosFinancieros::LeerInversion(double cuota, double interes, int cuotas, double capitalFinal,
                                         double capitalInicial, int momento)
{
    // This also clears valorCapitalInicial, which only the cuota calculation fills in again.
    inversion = tValoresInversion();
    inversion.cuota = cuota;
    inversion.interes = interes;
    inversion.cuotas = cuotas;
    inversion.capitalFinal = capitalFinal;
    inversion.capitalInicial = capitalInicial;
    inversion.momento = momento;
    Rechazado = false;
}

void tCalculosFinancieros::LeerDepreciacion(double valorInicial, double valorFinal, int aniosUtil, int aniosCalculo)
{
    depreciacion = tValoresDepreciacion();
    depreciacion.valorInicial = valorInicial;
    depreciacion.valorFinal = valorFinal;
    depreciacion.aniosUtil = aniosUtil;
    depreciacion.aniosCalculo = aniosCalculo;
    Rechazado = false;
}

// ---------------------------------------------------------------- Préstamos

tResultadoCalculo tCalculosFinancieros::CalcularPrestamo(int calculo)
{
    tValoresPrestamo &p = prestamo;
    // Tipo() is the monthly rate: an annual 6 gives 0.005. The payment moment t is passed
    // unchanged to every financial function.
    const double r = p.Tipo();
    const int t = p.momento;
    tResultadoCalculo res;
    bool totales = false;
    switch (calculo) {
    case CalcPresCuota: {
        // Zero or negative cuotas are rejected before Payment is called; the focus stays at
        // Ninguno.
        if (p.cuotas <= 0)
            return Rechazo(Rechazado, kTituloCuotaPrestamo, kCuotasCero);
        const auto v = Payment(r, p.cuotas, p.capital, 0, t);
        // No value from the financial function returns an empty result: no field is rewritten, no
        // warning is given and resuelto stays false.
        if (!v)
            return res;
        p.cuota = -*v;
        res.campo = tCampoFinanciero::PresCuota;
        res.texto = TextoCampoFinanciero(p.cuota);
        totales = true;
        break;
    }
    case CalcPresInteres: {
        // Payments that add up to no more than the capital leave no positive rate. For example, 12
        // × 100 against a capital of 1200 is rejected. The negated comparison also rejects NaN.
        if (!(p.cuota * p.cuotas > p.capital))
            return Rechazo(Rechazado, kTituloInteresPrestamo,
                           QStringLiteral("El producto de la cuota por el número de cuotas\r"
                                          "debe ser mayor que el capital solicitado."));
        // The capital enters with the sign opposite to the cuota. The returned rate is per month,
        // so ×100×12 gives the annual percentage: 0.005 becomes 6.
        const auto v = InterestRate(p.cuotas, p.cuota, -p.capital, 0, t);
        if (!v)
            return res;
        p.interes = *v * 100 * 12;
        res.campo = tCampoFinanciero::PresInteres;
        res.texto = TextoCampoFinanciero(p.interes);
        totales = true;
        break;
    }
    case CalcPresNum: {
        const auto n = CuotasEnteras(NumberOfPeriods(r, p.cuota, -p.capital, 0, t));
        res.campo = tCampoFinanciero::PresNum;
        if (!n) {
            // La cuota no cubre los intereses: se queda el número leído.
            res.texto = QString::number(p.cuotas);
            // With a positive capital, no count means the cuota never pays the capital off. With a
            // capital of 0 or less, the loaded count is kept and the totals are still computed.
            if (p.capital > 0) {
                Rechazado = true;
                res.aviso = tAvisoCalculo{kTituloNumPrestamo,
                                          QStringLiteral("Debe aumentar el importe de la cuota para\r"
                                                         "poder amortizar el préstamo solicitado."),
                                          tCampoFinanciero::PresCuota};
                return res;
            }
        } else {
            p.cuotas = *n;
            res.texto = QString::number(p.cuotas);
        }
        totales = true;
        break;
    }
    case CalcPresCapital: {
        const auto v = PresentValue(r, p.cuotas, p.cuota, 0, t);
        if (!v)
            return res;
        p.capital = -*v;
        res.campo = tCampoFinanciero::PresCapital;
        res.texto = TextoCampoFinanciero(p.capital);
        totales = true;
        break;
    }
    default:
        return res;
    }
    // Totals are derived after any of the four unknowns is solved, using the possibly updated
    // cuotas and cuota. For example, 12 cuotas of 100 on a capital of 1100 give 1200 paid, 100
    // interest and 8.33 %, which is interest as a share of the total paid.
    if (totales) {
        p.totalPagado = double(p.cuotas) * p.cuota;
        p.totalIntereses = p.totalPagado - p.capital;
        p.porcentaje = p.totalPagado != 0 ? p.totalIntereses / p.totalPagado * 100 : 0;
        res.resuelto = true;
    }
    return res;
}

// ---------------------------------------------------------------- Inversiones

tResultadoCalculo tCalculosFinancieros::CalcularInversion(int calculo)
{
    tValoresInversion &v = inversion;
    const double r = v.Tipo();
    const int t = v.momento;
    // CI and CF are copies. The totals below read capitalFinal from the struct, so they see the
    // value CalcInvCapital rewrites.
    const double CI = v.capitalInicial;
    const double CF = v.capitalFinal;
    tResultadoCalculo res;
    switch (calculo) {
    case CalcInvCuota: {
        if (v.cuotas <= 0)
            return Rechazo(Rechazado, kTituloCuotaInversion, kCuotasCero);
        if (!(CI < CF))
            return Rechazo(Rechazado, kTituloCuotaInversion, kCapitalFinalMayor);
        // With a starting capital, first grows it alone over the same number of cuotas. If it
        // already reaches CF, no positive cuota exists and the calculation is rejected;
        // valorCapitalInicial keeps that grown figure.
        if (CI > 0) {
            const auto solo = FutureValue(r, v.cuotas, 0, CI, t);
            if (!solo)
                return res;
            v.valorCapitalInicial = -*solo;
            if (!(v.valorCapitalInicial < CF))
                return Rechazo(Rechazado, kTituloCuotaInversion,
                               QStringLiteral("El capital inicial produce por sí solo un capital\r"
                                              "mayor o igual que el capital final. Debe reducir\r"
                                              "el capital inicial o el número de cuotas."));
        }
        // Finds the cuota that, together with CI, reaches CF. CI enters negated and CF positive.
        const auto c = Payment(r, v.cuotas, -CI, CF, t);
        if (!c)
            return res;
        v.cuota = -*c;
        res.campo = tCampoFinanciero::InvCuota;
        res.texto = TextoCampoFinanciero(v.cuota);
        break;
    }
    case CalcInvInteres: {
        if (!(CI < CF))
            return Rechazo(Rechazado, kTituloInteresInversion, kCapitalFinalMayor);
        // Paying in more than CF would need a negative rate. For example, CI 1000 plus 10 × 100
        // against a CF of 1900 is rejected.
        if (!(CI + double(v.cuotas) * v.cuota <= CF))
            return Rechazo(Rechazado, kTituloInteresInversion,
                           QStringLiteral("El capital final debe ser mayor o igual que la\r"
                                          "suma total de las cuotas más el capital inicial."));
        const auto i = InterestRate(v.cuotas, v.cuota, CI, -CF, t);
        if (!i)
            return res;
        // Converts the monthly rate to an annual percentage, as in the loan case.
        v.interes = *i * 1200;
        res.campo = tCampoFinanciero::InvInteres;
        res.texto = TextoCampoFinanciero(v.interes);
        break;
    }
    case CalcInvNum: {
        if (!(CI < CF))
            return Rechazo(Rechazado, kTituloNumInversion, kCapitalFinalMayor);
        const auto n = CuotasEnteras(NumberOfPeriods(r, v.cuota, CI, -CF, t));
        res.campo = tCampoFinanciero::InvNum;
        // Unlike the loan page, having no count never counts as solved. The warning is raised only
        // when CF is positive; otherwise an empty, unresolved result is returned.
        if (!n) {
            res.texto = QString::number(v.cuotas);
            if (CF > 0) {
                Rechazado = true;
                res.aviso = tAvisoCalculo{kTituloNumInversion,
                                          QStringLiteral("Debe aumentar el importe de la cuota para\r"
                                                         "poder alcanzar el capital final indicado."),
                                          tCampoFinanciero::InvCuota};
            }
            return res;
        }
        v.cuotas = *n;
        res.texto = QString::number(v.cuotas);
        break;
    }
    case CalcInvCapital: {
        // Grows both the cuotas and CI over v.cuotas periods.
        const auto f = FutureValue(r, v.cuotas, v.cuota, CI, t);
        if (!f)
            return res;
        v.capitalFinal = -*f;
        res.campo = tCampoFinanciero::InvCapital;
        res.texto = TextoCampoFinanciero(v.capitalFinal);
        break;
    }
    default:
        return res;
    }
    // Totals shared by every investment case. invertido is all cuotas plus the starting capital,
    // and the percentage is profit as a share of the final capital: a CF of 2200 with 2000
    // invested gives 200 and 9.09 %.
    v.invertido = double(v.cuotas) * v.cuota + v.capitalInicial;
    v.beneficio = v.capitalFinal - v.invertido;
    v.porcentaje = (v.beneficio == 0 || v.capitalFinal == 0) ? 0 : v.beneficio / v.capitalFinal * 100;
    res.resuelto = true;
    return res;
}

// ---------------------------------------------------------------- Depreciaciones

double tCalculosFinancieros::DepreciacionAnios(int calculo, int anios) const
{
    const tValoresDepreciacion &d = depreciacion;
    const double total = d.valorInicial - d.valorFinal;
    const int L = d.aniosUtil;
    // Linear: the total is spread evenly and capped at the whole life. With a total of 1000 and L
    // of 5, three years give 600 and seven years give 1000.
    if (calculo == CalcDepLineal)
        return L >= anios ? total / L * anios : total;
    // Después de la vida útil la depreciación de cada año es 0.
    const int hasta = qMin(anios, L);
    // Yearly amounts from the chosen method are added in long double and converted to double once
    // at the end.
    long double suma = 0;
    for (int k = 1; k <= hasta; ++k)
        suma += calculo == CalcDepAcelerada ? YearsDigitsDepreciation(d.valorInicial, d.valorFinal, L, k)
                                            : DecliningBalanceDepreciation(d.valorInicial, d.valorFinal, L, k);
    return double(suma);
}

tResultadoCalculo tCalculosFinancieros::CalcularDepreciacion(int calculo)
{
    tValoresDepreciacion &d = depreciacion;
    // Depreciation rejections also set refrescarCajas to false, so the boxes keep their previous
    // figures.
    auto rechazo = [this](const QString &texto) {
        tResultadoCalculo r = Rechazo(Rechazado, kTituloDepreciacion, texto);
        r.refrescarCajas = false;
        return r;
    };
    // Checks run in this order and stop at the first failure.
    if (!(d.valorFinal <= d.valorInicial))
        return rechazo(QStringLiteral("El valor final debe ser menor o igual que el valor inicial."));
    if (d.aniosUtil == 0)
        return rechazo(QStringLiteral("El número de años de vida útil debe ser mayor que cero."));
    if (d.aniosCalculo == 0)
        return rechazo(QStringLiteral("El número de años a calcular debe ser mayor que cero."));
    // The useful-life total does not depend on the method; only the calculated-years figure does.
    d.depreciacionTotal = d.valorInicial - d.valorFinal;
    d.depreciacionCalculada = DepreciacionAnios(calculo, d.aniosCalculo);
    tResultadoCalculo res;
    res.resuelto = true;
    return res;
}

// ---------------------------------------------------------------- Cajas

QList<tCajaResultado> tCalculosFinancieros::CajasPrestamo() const
{
    const tValoresPrestamo &p = prestamo;
    // Names are the window's control names, and the list order is the order the boxes appear in.
    return {CajaImporte("PnlPresCuotaRes", QStringLiteral("Cuota"), p.cuota),
            Caja("PnlPresIntRes", QStringLiteral("Interés"), p.interes),
            CajaEntera("PnlPresNumRes", QStringLiteral("Nº Cuotas"), p.cuotas),
            CajaImporte("PnlPresCapitalRes", QStringLiteral("Capital"), p.capital),
            CajaImporte("PnlPresPagado", QStringLiteral("Total pagado"), p.totalPagado),
            CajaImporte("PnlPresIntereses", QStringLiteral("Total intereses"), p.totalIntereses),
            Caja("PnlPresPorcentaje", QStringLiteral("% Intereses"), p.porcentaje)};
}

QList<tCajaResultado> tCalculosFinancieros::CajasInversion() const
{
    const tValoresInversion &v = inversion;
    return {CajaImporte("PnlInvCuotaRes", QStringLiteral("Cuota"), v.cuota),
            Caja("PnlInvIntRes", QStringLiteral("Interés"), v.interes),
            CajaEntera("PnlInvNumRes", QStringLiteral("Nº Cuotas"), v.cuotas),
            CajaImporte("PnlInvCapInicialRes", QStringLiteral("Cap. Inicial"), v.capitalInicial),
            CajaImporte("PnlInvInvertido", QStringLiteral("Capital Invertido"), v.invertido),
            CajaImporte("PnlInvCapitalRes", QStringLiteral("Capital Final"), v.capitalFinal),
            CajaImporte("PnlInvRendimiento", QStringLiteral("Beneficio"), v.beneficio),
            Caja("PnlInvPorcentaje", QStringLiteral("% Beneficio"), v.porcentaje)};
}

QList<tCajaResultado> tCalculosFinancieros::CajasDepreciacion() const
{
    const tValoresDepreciacion &d = depreciacion;
    // Both final values are derived rather than stored: the initial value minus the life total,
    // and the initial value minus the calculated years' depreciation.
    return {CajaImporte("PnlDepDepreciacionVidaUtil",
                        QStringLiteral("Depreciación total durante los años de vida útil"), d.depreciacionTotal),
            CajaImporte("PnlDepValorFinalUtil", QStringLiteral("Valor al final de los años de vida útil"),
                        d.valorInicial - d.depreciacionTotal),
            CajaImporte("PnlDepDepreciacionCalculada", QStringLiteral("Depreciación total durante los años calculados"),
                        d.depreciacionCalculada),
            CajaImporte("PnlDepValorFinalCalculado", QStringLiteral("Valor al final de los años calculados"),
                        d.valorInicial - d.depreciacionCalculada)};
}

// ---------------------------------------------------------------- Textos

QString tCajaResultado::TextoDatos() const
{
    // An amount that does not fit the exact type falls back to NumeroDatos, as any other
    // non-integer box does.
    if (importe && cabe)
        return dinero.TextoDatos();
    if (entero)
        return QString::number(qint64(valor));
    return NumeroDatos(valor);
}

double LeerRealCampo(const QString &texto, const QLocale &locale)
{
    // A blank or whitespace-only field reads as 0 without being parsed.
    if (texto.trimmed().isEmpty())
        return 0;
    double v = 0;
    QString aviso;
    // Separators come from the given locale, and TextoAReal's explanation becomes the exception
    // message.
    if (!TextoAReal(texto, SeparadoresNumero(locale), &v, &aviso))
        throw ErrorVelquin(aviso);
    return v;
}

double LeerRealCampo(const QString &texto)
{
    return LeerRealCampo(texto, LocalePrograma());
}

int LeerEnteroCampo(const QString &texto, const QLocale &locale)
{
    if (texto.trimmed().isEmpty())
        return 0;
    qint64 v = 0;
    QString aviso;
    // The text is parsed into 64 bits first, so a value beyond 32 bits gets its own "too large"
    // message instead of a parse failure.
    if (!TextoAEntero(texto, SeparadoresNumero(locale), &v, &aviso))
        throw ErrorVelquin(aviso);
    if (v < INT_MIN || v > INT_MAX)
        throw ErrorVelquin(QStringLiteral("\"%1\" no es un valor entero válido.\rEs demasiado grande.").arg(texto));
    return int(v);
}

int LeerEnteroCampo(const QString &texto)
{
    return LeerEnteroCampo(texto, LocalePrograma());
}

Dinero LeerImporteCampo(const QString &texto, const QLocale &locale)
{
    if (texto.trimmed().isEmpty())
        return Dinero();
    const tSeparadoresNumero s = SeparadoresNumero(locale);
    Dinero v;
    // Each reading outcome gets its own message. The out-of-limits message shows Dinero::Maximo()
    // with four decimals.
    switch (Dinero::DesdeTexto(texto, s.decimal, s.miles, &v)) {
    case Dinero::Lectura::Correcta:
        break;
    case Dinero::Lectura::NoEsNumero:
        throw ErrorVelquin(
            QStringLiteral("\"%1\" no es un valor real válido.\r%2").arg(texto, AnalizarNumero(texto, s).motivo));
    case Dinero::Lectura::FueraDeLimites:
        throw ErrorVelquin(QStringLiteral("El importe \"%1\" está fuera de los límites admitidos (de -%2 a %2).")
                               .arg(texto, FormatearImporte(Dinero::Maximo(), QStringLiteral("#,##0.0000"), locale)));
    case Dinero::Lectura::DemasiadosDecimales:
        throw ErrorVelquin(
            QStringLiteral("El importe \"%1\" tiene más de %2 decimales.").arg(texto).arg(Dinero::kDecimales));
    }
    // Even a correctly read amount is refused beyond kCifrasCalculo significant digits, because
    // the double arithmetic of the calculation would not carry it exactly.
    if (v.CifrasSignificativas() > kCifrasCalculo)
        throw ErrorVelquin(QStringLiteral("El importe \"%1\" tiene más de %2 cifras significativas: el cálculo no "
                                          "lo puede llevar exacto.")
                               .arg(texto)
                               .arg(kCifrasCalculo));
    return v;
}

Dinero LeerImporteCampo(const QString &texto)
{
    return LeerImporteCampo(texto, LocalePrograma());
}

// Field text has two decimals and no thousands separator; box text adds the separators.
QString TextoCampoFinanciero(double valor)
{
    return FormatearImporte(valor, QStringLiteral("0.00"));
}

QString TextoCajaFinanciera(double valor)
{
    return FormatearImporte(valor, QStringLiteral("#,##0.00"));
}

} // namespace velquin
