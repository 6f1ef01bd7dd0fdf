/*
 * Builds income and expense chart data, grouped either by the months of one year or by
 * contabilidad, cuenta, clase or grupo. Each calculation first creates one zero-valued point per
 * key. It then gets every key's sums from a single SUMAS_POR_CLAVE query and adds them in through
 * tAcumulador. tAcumulador converts each point to the chart currency and keeps the totals in the
 * main currency until Cerrar converts them once. CategoriasGrafico provides the key list that
 * CalcularGraficoTotales expects. Rows whose key is not in that list are only counted as omitted.
 */
#include "core/graficos/CalculoGraficos.h"

#include <cstring>
#include <QDate>
#include <QHash>
#include <QSet>

#include "core/bd/Esquema.h"
#include "core/bd/Filtro.h"
#include "core/datos/ModuloDatos.h"

namespace velquin {

namespace {

// Condición SQL de los apuntes de ingreso o gasto que pasan el filtro.
QString CondicionApuntes(TFormDatos &datos, const tFiltroApuntes &filtro)
{
    // The filter's operation type is cleared on a copy. The condition below then admits only
    // operation types 0 and 1, which are summed as income and expense.
    tFiltroApuntes f = filtro;
    f.tipoOperacion = -1;
    const tFiltroSql sql = ConvertirFiltro(TextoFiltroApuntes(f, datos), *DefinicionTabla(QStringLiteral("BdApuntes")));
    QString condicion = QStringLiteral("\"pTipoOperacion\" IN (0, 1)");
    // An empty filter leaves only the operation-type condition.
    if (!sql.sql.isEmpty())
        condicion += QStringLiteral(" AND (") + sql.sql + QLatin1Char(')');
    return condicion;
}

Dinero EnMoneda(Dinero valor, const tMonedaGrafico &moneda)
{
    return moneda.alternativa ? valor.PorFactor(moneda.factor) : valor;
}

// Suma de una fila agrupada (tipo, clave, suma) a su punto y a su total.
struct tAcumulador {
    tResultadoGrafico &r;
    QHash<qint64, int> posicion; // clave → índice del punto
    Dinero ingresos, gastos;     // en moneda principal

    void Sumar(qint64 tipo, qint64 clave, Dinero suma, const tMonedaGrafico &moneda)
    {
        // Precondition: the key must be in posicion. Both callers check this before calling Sumar.
        const int i = posicion.value(clave, -1);
        QList<tPuntoGrafico> &serie = tipo == 0 ? r.ingresos : r.gastos;
        serie[i].valor += EnMoneda(suma, moneda);
        (tipo == 0 ? ingresos : gastos) += suma;
    }
    void Cerrar(const tMonedaGrafico &moneda)
    {
        r.totalIngresos = EnMoneda(ingresos, moneda);
        r.totalGastos = EnMoneda(gastos, moneda);
    }
};

struct tSumasClave {
    qint64 clave; // nula: el mínimo del tipo
    Dinero ingresos, gastos;
    qint64 filas;
};

// Una consulta con SUMAS_POR_CLAVE: las sumas de cada clave en una pasada y sin ordenar.
QList<tSumasClave> SumasPorClave(TFormDatos &datos, const QString &clave, const QString &condicion)
{
    // The aggregate returns a single blob for the whole query.
    const QString sql = QStringLiteral("SELECT SUMAS_POR_CLAVE(%1, \"pTipoOperacion\", \"Importe\") "
                                       "FROM \"BdApuntes\" WHERE %2")
                            .arg(clave, condicion);
    QByteArray blob;
    {
        tUsoConexion uso(datos.DbVelquin);
        tSentencia s(datos.DbVelquin, sql, datos.DbVelquin.RutaTabla(QStringLiteral("BdApuntes")));
        if (s.Paso())
            blob = s.Valor(0).toByteArray();
    }
    QList<tSumasClave> r;
    // Each record is four qint64 values: key, income, expense (both in ten-thousandths) and row
    // count. A 96-byte blob holds three records. Bytes left over after the last full record are
    // ignored. No result row gives an empty list.
    const qsizetype n = blob.size() / qsizetype(4 * sizeof(qint64));
    r.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        qint64 v[4];
        std::memcpy(v, blob.constData() + i * sizeof(v), sizeof(v));
        r.append({v[0], Dinero::DesdeDiezmilesimas(v[1]), Dinero::DesdeDiezmilesimas(v[2]), v[3]});
    }
    return r;
}

} // namespace

QString EtiquetaMesGrafico(int anio, int mes)
{
    static const char *const kMeses[] = {"Ene", "Feb", "Mar", "Abr", "May", "Jun",
                                         "Jul", "Ago", "Sep", "Oct", "Nov", "Dic"};
    if (mes < 1 || mes > 12)
        return QString();
    // Keeps the last two digits and stays non-negative, so 2005 with month 1 gives "Ene-05".
    const int dos = ((anio % 100) + 100) % 100;
    return QStringLiteral("%1-%2").arg(QLatin1String(kMeses[mes - 1])).arg(dos, 2, 10, QLatin1Char('0'));
}

QString TituloGrafico(tTipoGrafico tipo)
{
    switch (tipo) {
    case tTipoGrafico::Meses: return QStringLiteral("Ingresos y gastos por meses");
    case tTipoGrafico::Contas: return QStringLiteral("Ingresos y gastos por contabilidades");
    case tTipoGrafico::Cuentas: return QStringLiteral("Ingresos y gastos por cuentas");
    case tTipoGrafico::Clases: return QStringLiteral("Ingresos y gastos por clases");
    case tTipoGrafico::Grupos: return QStringLiteral("Ingresos y gastos por grupos");
    }
    return QString();
}

tResultadoGrafico CalcularGraficoMeses(TFormDatos &datos, const tFiltroApuntes &filtro, int anio,
                                       const tMonedaGrafico &moneda)
{
    tFiltroApuntes f = filtro;
    // The chosen year replaces any date range in the filter.
    f.fechaInicio = QDate(anio, 1, 1);
    f.fechaFin = QDate(anio, 12, 31);
    tResultadoGrafico r;
    r.titulo = TituloGrafico(tTipoGrafico::Meses);
    tAcumulador acc{r, {}, {}, {}};
    for (int mes = 1; mes <= 12; ++mes) {
        const tPuntoGrafico p{mes, EtiquetaMesGrafico(anio, mes), Dinero()};
        r.ingresos << p;
        r.gastos << p;
        // Month m is stored at index m − 1.
        acc.posicion.insert(mes, mes - 1);
    }
    // The month is read from characters 6–7 of the Fecha text, so "2024-03-15" gives 3.
    const QString mes = QStringLiteral("CAST(substr(\"Fecha\", 6, 2) AS INTEGER)");
    for (const tSumasClave &c : SumasPorClave(datos, mes, CondicionApuntes(datos, f))) {
        // Keys outside 1–12, such as those from an empty or malformed date, are skipped.
        if (c.clave < 1 || c.clave > 12)
            continue;
        acc.Sumar(0, c.clave, c.ingresos, moneda);
        acc.Sumar(1, c.clave, c.gastos, moneda);
    }
    acc.Cerrar(moneda);
    return r;
}

QList<tCategoriaGrafico> CategoriasGrafico(TFormDatos &datos, tTipoGrafico tipo, const tFiltroApuntes &filtro)
{
    struct Catalogo {
        const char *tabla, *clave, *abreviatura, *nombre;
        qint64 filtro;
    };
    Catalogo c{};
    switch (tipo) {
    case tTipoGrafico::Contas: c = {"BdContas", "IndConta", "ContaAbrev", "Conta", filtro.conta}; break;
    case tTipoGrafico::Cuentas: c = {"BdCuentas", "IndCuenta", "CuentaAbrev", "Cuenta", filtro.cuenta}; break;
    case tTipoGrafico::Clases: c = {"BdClases", "IndClase", "ClaseAbrev", "Clase", filtro.clase}; break;
    case tTipoGrafico::Grupos: c = {"BdGrupos", "IndGrupo", "GrupoAbrev", "Grupo", filtro.grupo}; break;
    case tTipoGrafico::Meses: return {};
    }
    QString donde;
    // A non-negative filter key restricts the list to that one record. For grupos with no grupo
    // filter, a clase filter keeps only the groups of that class.
    if (c.filtro >= 0)
        donde = QStringLiteral(" WHERE \"%1\" = %2").arg(QLatin1String(c.clave)).arg(c.filtro);
    else if (tipo == tTipoGrafico::Grupos && filtro.clase >= 0)
        donde = QStringLiteral(" WHERE \"pClase\" = %1").arg(filtro.clase);
    // Sorting by name and then IdRegistro gives a fixed order even when names repeat.
    const QString sql = QStringLiteral("SELECT \"%1\", \"%2\" FROM \"%3\"%4 ORDER BY \"%5\", \"IdRegistro\"")
                            .arg(QLatin1String(c.clave), QLatin1String(c.abreviatura), QLatin1String(c.tabla), donde,
                                 QLatin1String(c.nombre));
    QList<tCategoriaGrafico> r;
    tUsoConexion uso(datos.DbVelquin);
    tSentencia s(datos.DbVelquin, sql);
    while (s.Paso())
        r.append({s.Entero(0), s.Texto(1)});
    return r;
}

tResultadoGrafico CalcularGraficoTotales(TFormDatos &datos, tTipoGrafico tipo, const tFiltroApuntes &filtro,
                                         const QList<tCategoriaGrafico> &categorias, const tMonedaGrafico &moneda,
                                         bool soloConMovimientos)
{
    // Contas and any other type fall back to pConta.
    const char *columna = "pConta";
    switch (tipo) {
    case tTipoGrafico::Cuentas: columna = "pCuenta"; break;
    case tTipoGrafico::Clases: columna = "pClase"; break;
    case tTipoGrafico::Grupos: columna = "pGrupo"; break;
    default: break;
    }
    tResultadoGrafico r;
    r.titulo = TituloGrafico(tipo);
    tAcumulador acc{r, {}, {}, {}};
    QSet<qint64> conMovimientos;
    for (const tCategoriaGrafico &c : categorias) {
        const tPuntoGrafico p{c.clave, c.abreviatura, Dinero()};
        // With a duplicated key, only the first point receives sums. Later copies stay at zero.
        if (!acc.posicion.contains(c.clave))
            acc.posicion.insert(c.clave, int(r.ingresos.size()));
        r.ingresos << p;
        r.gastos << p;
    }
    for (const tSumasClave &c :
         SumasPorClave(datos, QLatin1Char('"') + QLatin1String(columna) + QLatin1Char('"'), CondicionApuntes(datos, filtro))) {
        // Keys that are zero or negative, or not in the list, add their row counts to omitidos.
        if (c.clave <= 0 || !acc.posicion.contains(c.clave)) {
            r.omitidos += c.filas;
            continue;
        }
        acc.Sumar(0, c.clave, c.ingresos, moneda);
        acc.Sumar(1, c.clave, c.gastos, moneda);
        if (c.filas > 0)
            conMovimientos.insert(c.clave);
    }
    acc.Cerrar(moneda);
    if (soloConMovimientos) {
        // Removes points in reverse so that removeAt does not shift indices still to be visited.
        // Both lists are cut at the same index to keep them parallel. The totals still include the
        // removed points.
        for (qsizetype i = r.ingresos.size() - 1; i >= 0; --i)
            if (!conMovimientos.contains(r.ingresos.at(i).clave)) {
                r.ingresos.removeAt(i);
                r.gastos.removeAt(i);
            }
    }
    return r;
}

} // namespace velquin
