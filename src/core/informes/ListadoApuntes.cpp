/*
 * Builds the apuntes and extractos listings for the band engine. The constructor normalizes the
 * options and picks a column layout. Abrir loads id-to-name maps, computes the extract balances
 * when needed and opens the query; Siguiente then reads one row at a time into m_fila. The band
 * methods draw from m_fila, and Detalle adds each row to Sumas: slot 0 for income, slot 1 for
 * expense. ClaveGrupo must group by the same key that SqlListadoApuntes sorts on, and Resumen
 * reconciles the listed totals with the opening and closing balances.
 */
#include "core/informes/ListadoApuntes.h"

#include "core/comun/FormatosPrograma.h"
#include "core/comun/UtilSistema.h"
#include "core/bd/Conexion.h"
#include "core/bd/Esquema.h"
#include "core/bd/Filtro.h"
#include "core/datos/ModuloDatos.h"

namespace velquin {

namespace {

// Indexed by op.orden clamped to 0..4, so an out-of-range order still gets a suffix.
const char *const kSufijos[] = {"Ordenado por meses", "Ordenado por contabilidades", "Ordenado por cuentas",
                                "Ordenado por clases", "Ordenado por grupos"};

using tCol = tListadoApuntes::tColumna;

// Columnas de cada listado. Los importes van a la derecha; la línea 1 de los
// resumidos es la de la moneda alternativa.
QList<tCol> ColumnasListado(const tOpcionesListadoApuntes &op, const tFormatosImporte &f)
{
    const QString imp = QStringLiteral("Importe (%1)").arg(f.SimboloPrincipal());
    const QString impAlt = QStringLiteral("Importe (%1)").arg(f.SimboloAlternativo());
    const QString sal = QStringLiteral("Saldo (%1)").arg(f.SimboloPrincipal());
    const QString salAlt = QStringLiteral("Saldo (%1)").arg(f.SimboloAlternativo());
    const QString fecha = QStringLiteral("Fecha");
    const QString o = QStringLiteral("O");
    QList<tCol> c;
    if (op.detallado && !op.saldos) {
        c = {{tListadoApuntes::Fecha, 0, 0, 19, AlIzquierda, fecha, fecha},
             {tListadoApuntes::Letra, 0, 20, 5, AlIzquierda, o, QStringLiteral("Tipo")},
             {tListadoApuntes::Clase, 0, 26, 52, AlIzquierda, QStringLiteral("Clase"), QStringLiteral("Clase")},
             {tListadoApuntes::Grupo, 0, 79, 62, AlIzquierda, QStringLiteral("Grupo"), QStringLiteral("Grupo")},
             {tListadoApuntes::Importe, 0, 142, 38, AlDerecha, imp, imp},
             {tListadoApuntes::Conta, 1, 26, 52, AlIzquierda, QStringLiteral("Contabilidad"),
              QStringLiteral("Contabilidad")},
             {tListadoApuntes::Concepto, 1, 79, 62, AlIzquierda, QStringLiteral("Concepto"),
              QStringLiteral("Concepto")},
             {tListadoApuntes::ImporteAlt, 1, 142, 38, AlDerecha, impAlt, impAlt},
             {tListadoApuntes::Cuenta, 2, 26, 52, AlIzquierda, QStringLiteral("Cuenta"), QStringLiteral("Cuenta")}};
    } else if (op.detallado) {
        c = {{tListadoApuntes::Fecha, 0, 0, 19, AlIzquierda, fecha, fecha},
             {tListadoApuntes::Letra, 0, 20, 5, AlIzquierda, o, QStringLiteral("Tipo")},
             {tListadoApuntes::Clase, 0, 26, 44, AlIzquierda, QStringLiteral("Clase"), QStringLiteral("Clase")},
             {tListadoApuntes::Grupo, 0, 71, 48, AlIzquierda, QStringLiteral("Grupo"), QStringLiteral("Grupo")},
             {tListadoApuntes::Importe, 0, 120, 29, AlDerecha, imp, imp},
             {tListadoApuntes::Saldo, 0, 151, 29, AlDerecha, sal, sal},
             {tListadoApuntes::Conta, 1, 26, 44, AlIzquierda, QStringLiteral("Contabilidad"),
              QStringLiteral("Contabilidad")},
             {tListadoApuntes::Concepto, 1, 71, 48, AlIzquierda, QStringLiteral("Concepto"),
              QStringLiteral("Concepto")},
             {tListadoApuntes::ImporteAlt, 1, 120, 29, AlDerecha, impAlt, impAlt},
             {tListadoApuntes::SaldoAlt, 1, 151, 29, AlDerecha, salAlt, salAlt},
             {tListadoApuntes::Cuenta, 2, 26, 44, AlIzquierda, QStringLiteral("Cuenta"), QStringLiteral("Cuenta")}};
    } else if (!op.saldos) {
        c = {{tListadoApuntes::Fecha, 0, 0, 19, AlIzquierda, fecha, fecha},
             {tListadoApuntes::Letra, 0, 20, 5, AlIzquierda, o, QStringLiteral("Tipo")},
             {tListadoApuntes::Grupo, 0, 26, 48, AlIzquierda, QStringLiteral("Grupo"), QStringLiteral("Grupo")},
             {tListadoApuntes::Concepto, 0, 75, 66, AlIzquierda, QStringLiteral("Concepto"),
              QStringLiteral("Concepto")},
             {tListadoApuntes::Importe, 0, 142, 38, AlDerecha, QStringLiteral("Importe"), imp},
             {tListadoApuntes::ImporteAlt, 1, 142, 38, AlDerecha, QString(), impAlt}};
    } else {
        c = {{tListadoApuntes::Fecha, 0, 0, 19, AlIzquierda, fecha, fecha},
             {tListadoApuntes::Letra, 0, 20, 5, AlIzquierda, o, QStringLiteral("Tipo")},
             {tListadoApuntes::Grupo, 0, 26, 40, AlIzquierda, QStringLiteral("Grupo"), QStringLiteral("Grupo")},
             {tListadoApuntes::Concepto, 0, 67, 52, AlIzquierda, QStringLiteral("Concepto"),
              QStringLiteral("Concepto")},
             {tListadoApuntes::Importe, 0, 120, 29, AlDerecha, QStringLiteral("Importe"), imp},
             {tListadoApuntes::Saldo, 0, 151, 29, AlDerecha, QStringLiteral("Saldo"), sal},
             {tListadoApuntes::ImporteAlt, 1, 120, 29, AlDerecha, QString(), impAlt},
             {tListadoApuntes::SaldoAlt, 1, 151, 29, AlDerecha, QString(), salAlt}};
    }
    // Sin moneda alternativa no se imprimen sus columnas (ni, en los resumidos, su línea).
    if (!op.monedaAlternativa)
        c.erase(std::remove_if(c.begin(), c.end(),
                               [](const tCol &x) {
                                   return x.campo == tListadoApuntes::ImporteAlt ||
                                          x.campo == tListadoApuntes::SaldoAlt;
                               }),
                c.end());
    return c;
}

// Runs a two-column query into an id → text map. A repeated id keeps the last text read.
QHash<qint64, QString> Nombres(tConexion &db, const QString &sql)
{
    QHash<qint64, QString> r;
    tSentencia s(db, sql);
    while (s.Paso())
        r.insert(s.Entero(0), s.Texto(1));
    return r;
}

} // namespace

tSaldosExtracto SaldosExtracto(TFormDatos &datos, const tPeriodoExtracto &periodo)
{
    tConexion &db = datos.DbVelquin;
    tUsoConexion uso(db);
    // The opening balance is the account's SaldoInicial, stored in ten-thousandths, like every
    // amount this file reads.
    const Dinero inicial = Dinero::DesdeDiezmilesimas(
        db.ValorUnico(QStringLiteral("SELECT SaldoInicial FROM BdCuentas WHERE IndCuenta = ?1 "
                                     "ORDER BY Cuenta, IdRegistro LIMIT 1"),
                      {periodo.cuenta})
            .toLongLong());
    // El saldo que deja el último apunte de la cuenta antes de un día (o hasta ese día),
    // en el orden en que se acumulan: fecha (los que no tienen, primero) e IdRegistro.
    auto ultimo = [&](const QDate &dia, bool incluido, QDate *fecha) {
        // Returns the Saldo stored on the newest matching apunte. Undated apuntes always pass the
        // date filter.
        QString sql = QStringLiteral("SELECT Saldo, Fecha FROM BdApuntes WHERE pCuenta = ?1");
        QVariantList parametros{periodo.cuenta};
        if (dia.isValid()) {
            sql += incluido ? QStringLiteral(" AND (Fecha IS NULL OR Fecha <= ?2)")
                            : QStringLiteral(" AND (Fecha IS NULL OR Fecha < ?2)");
            parametros << dia.toString(Qt::ISODate);
        }
        sql += QStringLiteral(" ORDER BY Fecha DESC, IdRegistro DESC LIMIT 1");
        tSentencia s(db, sql);
        s.Enlazar(parametros);
        // With no matching apunte, the opening balance is returned and *fecha is left untouched.
        if (!s.Paso())
            return inicial;
        if (fecha)
            *fecha = QDate::fromString(s.Texto(1), Qt::ISODate);
        return Dinero::DesdeDiezmilesimas(s.Entero(0));
    };
    tSaldosExtracto r;
    // Without a start date, the previous balance is the opening one. Without an end date there is
    // no date filter, so the final balance is that of the account's last apunte.
    r.anterior = periodo.desde.isValid() ? ultimo(periodo.desde, false, nullptr) : inicial;
    r.final = ultimo(periodo.hasta, true, &r.fechaFinal);
    return r;
}

tEtiquetasFiltro EtiquetasFiltro(const QString &conta, const QString &cuenta, const QString &clase,
                                 const QString &grupo, const QString &fechaInicio, const QString &fechaFin,
                                 const QString &tipoOperacion, bool ocultarTraspasos)
{
    tEtiquetasFiltro e;
    if (!conta.isEmpty())
        e.conta = conta;
    if (!cuenta.isEmpty())
        e.cuenta = cuenta;
    if (!clase.isEmpty())
        e.clase = clase;
    if (!grupo.isEmpty())
        e.grupo = grupo;
    // Dates are trimmed. Only a start gives "Desde ini", both give "Desde ini hasta fin", only an
    // end gives "Hasta fin", and neither leaves the default.
    const QString ini = fechaInicio.trimmed();
    const QString fin = fechaFin.trimmed();
    if (!ini.isEmpty())
        e.fecha = QStringLiteral("Desde ") + ini + (fin.isEmpty() ? QString() : QStringLiteral(" hasta ") + fin);
    else if (!fin.isEmpty())
        e.fecha = QStringLiteral("Hasta ") + fin;
    e.tipoOperacion = (tipoOperacion.isEmpty() ? QStringLiteral("Todos") : tipoOperacion) +
                      (ocultarTraspasos ? QStringLiteral(" (Traspasos no incluidos)")
                                        : QStringLiteral(" (Traspasos incluidos)"));
    return e;
}

QString TituloListadoApuntes(const tOpcionesListadoApuntes &op)
{
    // Example: saldos without detallado and order 2 gives "Extractos (Resumen) - Ordenado por
    // cuentas".
    QString t = op.saldos ? (op.detallado ? QStringLiteral("Extractos (Detalle) - ")
                                          : QStringLiteral("Extractos (Resumen) - "))
                          : (op.detallado ? QStringLiteral("Apuntes (Detalle) - ")
                                          : QStringLiteral("Apuntes (Resumen) - "));
    return t + QString::fromUtf8(kSufijos[qBound(0, op.orden, 4)]);
}

QString NombreListadoApuntes(const tOpcionesListadoApuntes &op)
{
    if (op.saldos)
        return op.detallado ? QStringLiteral("Listado de Extractos Detallado")
                            : QStringLiteral("Listado de Extractos Resumido");
    return op.detallado ? QStringLiteral("Listado de Apuntes Detallado") : QStringLiteral("Listado de Apuntes Resumido");
}

QStringList SqlListadoApuntes(const QString &filtro, int orden)
{
    // Returns the query as separate lines, which Abrir joins with newlines. The column order here
    // is the one Siguiente reads by index.
    QStringList l{QStringLiteral("select IdRegistro, pConta, pCuenta, pClase, pGrupo, pTipoOperacion, Fecha, "
                                 "Concepto, Importe, Saldo, mNotas from bdapuntes")};
    const tFiltroSql f = ConvertirFiltro(filtro, *DefinicionTabla(QStringLiteral("BdApuntes")));
    // The filter is converted against the BdApuntes definition. An empty result adds no WHERE, so
    // every apunte is listed.
    if (!f.sql.isEmpty())
        l << QStringLiteral("where ") + f.sql;
    // Dentro de una fecha, el orden en que se acumulan los saldos.
    switch (orden) {
    case OrdenContas: l << QStringLiteral("order by pconta, fecha, idregistro"); break;
    case OrdenCuentas: l << QStringLiteral("order by pcuenta, fecha, idregistro"); break;
    case OrdenClases: l << QStringLiteral("order by pclase, fecha, idregistro"); break;
    // Groups are sorted by class first, which matches the "clase - grupo" group headers.
    case OrdenGrupos: l << QStringLiteral("order by pclase, pgrupo, fecha, idregistro"); break;
    default: l << QStringLiteral("order by fecha, idregistro"); break;
    }
    return l;
}

tListadoApuntes::tListadoApuntes(TFormDatos &datos, const QString &filtro, const tOpcionesListadoApuntes &opciones,
                                 const tEtiquetasFiltro &etiquetas, const tFormatosImporte &formatos)
    : tInformePrograma(NombreListadoApuntes(opciones)), m_datos(datos), m_filtro(filtro), m_op(opciones),
      m_etiquetas(etiquetas), m_formatos(formatos)
{
    // Notes are only printed in the detailed listings, so the summary CSV never gets a Notas
    // column.
    m_op.orden = qBound(0, m_op.orden, 4);
    if (!m_op.detallado)
        m_op.notas = false;
    m_lblTitulo = TituloListadoApuntes(m_op);
    m_columnas = ColumnasListado(m_op, m_formatos);
    for (const tColumna &c : std::as_const(m_columnas))
        m_lineas = std::max(m_lineas, c.linea + 1);
}

tListadoApuntes::~tListadoApuntes()
{
    // La sentencia se suelta antes que la conexión.
    m_consulta.reset();
    m_uso.reset();
}

void tListadoApuntes::Abrir()
{
    // The old statement is freed before m_uso is replaced, so a reopened listing never holds a
    // statement from the previous use.
    m_consulta.reset();
    const QString sql = SqlListadoApuntes(m_filtro, m_op.orden).join(QLatin1Char('\n'));
    tConexion &db = m_datos.DbVelquin;
    m_uso = std::make_unique<tUsoConexion>(db);
    m_contas = Nombres(db, QStringLiteral("select IndConta, Conta from BdContas"));
    m_cuentas = Nombres(db, QStringLiteral("select IndCuenta, Cuenta from BdCuentas"));
    m_clases = Nombres(db, QStringLiteral("select IndClase, Clase from BdClases"));
    m_grupos = Nombres(db, QStringLiteral("select IndGrupo, Grupo from BdGrupos"));
    // The balances are computed before the main query is opened, over the same connection use.
    if (ConSaldosExtracto())
        m_saldos = SaldosExtracto(m_datos, m_periodo);
    m_consulta = std::make_unique<tSentencia>(db, sql);
}

bool tListadoApuntes::Siguiente()
{
    // Returns false until Abrir has run. Column 0 (IdRegistro) is selected only for ordering and
    // is not read.
    if (!m_consulta || !m_consulta->Paso())
        return false;
    const tSentencia &s = *m_consulta;
    m_fila.conta = s.Entero(1);
    m_fila.cuenta = s.Entero(2);
    m_fila.clase = s.Entero(3);
    m_fila.grupo = s.Entero(4);
    m_fila.tipo = s.Entero(5);
    m_fila.fecha = QDate::fromString(s.Texto(6), Qt::ISODate);
    m_fila.concepto = s.Texto(7);
    m_fila.importe = Dinero::DesdeDiezmilesimas(s.Entero(8));
    m_fila.saldo = Dinero::DesdeDiezmilesimas(s.Entero(9));
    m_fila.notas = s.Texto(10);
    return true;
}

QVariant tListadoApuntes::ClaveGrupo()
{
    switch (m_op.orden) {
    case OrdenContas: return m_fila.conta;
    case OrdenCuentas: return m_fila.cuenta;
    case OrdenClases: return m_fila.clase;
    case OrdenGrupos: return m_fila.grupo;
    // Month key: month 3 of year Y gives Y*100+3. Undated rows give 0, so they form one group.
    default: return m_fila.fecha.year() * 100 + m_fila.fecha.month();
    }
}

std::optional<Dinero> tListadoApuntes::ImporteCampo(tCampo campo) const
{
    // Types other than 0 are shown negated, so expenses print negative; balances are shown as
    // stored. Fields that are not amounts give nullopt, which Detalle uses to choose between text
    // and number.
    const Dinero importe = m_fila.tipo != 0 ? -m_fila.importe : m_fila.importe;
    switch (campo) {
    case Importe:
    case ImporteAlt: return importe;
    case Saldo:
    case SaldoAlt: return m_fila.saldo;
    default: return std::nullopt;
    }
}

QString tListadoApuntes::TextoCampo(tCampo campo) const
{
    const bool gasto = m_fila.tipo != 0;
    const Dinero importe = gasto ? -m_fila.importe : m_fila.importe;
    switch (campo) {
    case Fecha: return FechaATexto(m_fila.fecha);
    case Letra: return LetraTipoOperacion(m_fila.tipo);
    // An id missing from the maps gives an empty string, not an error.
    case Clase: return m_clases.value(m_fila.clase);
    case Grupo: return m_grupos.value(m_fila.grupo);
    case Conta: return m_contas.value(m_fila.conta);
    case Cuenta: return m_cuentas.value(m_fila.cuenta);
    case Concepto: return m_fila.concepto;
    case Importe: return m_formatos.Principal(importe);
    case ImporteAlt: return m_formatos.Convertido(importe);
    case Saldo: return m_formatos.Principal(m_fila.saldo);
    case SaldoAlt: return m_formatos.Convertido(m_fila.saldo);
    }
    return QString();
}

void tListadoApuntes::Titulo(tLienzoBanda &l)
{
    l.Texto(0, 0, l.AnchoUtil(), m_lblTitulo, EstiloTitulo);
    const double hn = l.AltoLinea(EstiloNegrita);
    const double h = l.AltoLinea(EstiloNormal);
    double y = l.AltoLinea(EstiloTitulo) + 1.5;
    // Two rows of three label/value pairs, 58 mm wide with a 3 mm gap, so they start at 0, 61 and
    // 122 mm.
    const double anchoCol = 58.0;
    const struct {
        const char *titulo;
        const QString *texto;
    } filas[2][3] = {{{"Contabilidad", &m_etiquetas.conta}, {"Clase", &m_etiquetas.clase}, {"Fecha", &m_etiquetas.fecha}},
                     {{"Cuenta", &m_etiquetas.cuenta},
                      {"Grupo", &m_etiquetas.grupo},
                      {"Tipo de Operación", &m_etiquetas.tipoOperacion}}};
    for (const auto &fila : filas) {
        for (int i = 0; i < 3; ++i) {
            const double x = i * (anchoCol + 3.0);
            l.Texto(x, y, anchoCol, QString::fromUtf8(fila[i].titulo), EstiloNegrita);
            l.Texto(x, y + hn, anchoCol, *fila[i].texto, EstiloNormal);
        }
        y += hn + h + 1.0;
    }
    l.Linea(0, y, l.AnchoUtil(), y);
    l.FijarAlto(y + 1.0);
}

void tListadoApuntes::CabeceraGrupo(tLienzoBanda &l)
{
    QString texto;
    switch (m_op.orden) {
    case OrdenContas: texto = m_contas.value(m_fila.conta); break;
    case OrdenCuentas: texto = m_cuentas.value(m_fila.cuenta); break;
    case OrdenClases: texto = m_clases.value(m_fila.clase); break;
    case OrdenGrupos:
        // Only the apuntes listing prefixes the class, because in extractos each group is shown
        // alone.
        texto = m_op.saldos ? m_grupos.value(m_fila.grupo)
                            : m_clases.value(m_fila.clase) + QStringLiteral(" - ") + m_grupos.value(m_fila.grupo);
        break;
    default: texto = NombreMes(m_fila.fecha.month()) + QStringLiteral(" de ") + QString::number(m_fila.fecha.year());
    }
    double y = 1.5;
    l.Texto(0, y, l.AnchoUtil(), texto, EstiloNegrita);
    y += l.AltoLinea(EstiloNegrita) + 0.8;
    const double h = l.AltoLinea(EstiloNegrita);
    int filas = 0;
    for (const tColumna &c : std::as_const(m_columnas)) {
        // Empty titles, the summary alternative columns, are skipped and do not count toward the
        // header rows.
        if (c.titulo.isEmpty())
            continue;
        l.Texto(c.x, y + c.linea * h, c.ancho, c.titulo, EstiloNegrita, c.alineacion);
        filas = std::max(filas, c.linea + 1);
    }
    y += filas * h + 0.5;
    l.Linea(0, y, l.AnchoUtil(), y);
    l.FijarAlto(y + 1.0);
}

void tListadoApuntes::Detalle(tLienzoBanda &l)
{
    const double h = l.AltoLinea(EstiloNormal);
    for (int i = 0; i < m_columnas.size(); ++i) {
        const tColumna &c = m_columnas.at(i);
        const std::optional<Dinero> importe = ImporteCampo(c.campo);
        if (!importe) {
            // Each column's CSV index is its position in m_columnas, which matches the order of
            // ColumnasCsv.
            l.Texto(c.x, c.linea * h, c.ancho, TextoCampo(c.campo), EstiloNormal, c.alineacion, i);
            continue;
        }
        const bool alternativo = c.campo == ImporteAlt || c.campo == SaldoAlt;
        // Amounts are recorded as the shown text plus a plain CSV number, converted for the
        // alternative columns.
        l.Numero(c.x, c.linea * h, c.ancho, TextoCampo(c.campo),
                 alternativo ? m_formatos.ConvertidoCsv(*importe) : m_formatos.PrincipalCsv(*importe), EstiloNormal,
                 c.alineacion, i);
    }
    double y = m_lineas * h;
    if (m_op.notas && !m_fila.notas.trimmed().isEmpty()) {
        // Notes start under the Clase column at 26 mm and go to column m_columnas.size(), the
        // extra Notas header. The band height then comes from what the notes drew.
        DibujarNotas(l, 26, y, l.AnchoUtil() - 26, m_fila.notas, int(m_columnas.size()));
        y = l.Alto();
    }
    l.FijarAlto(y + (m_op.detallado ? 1.5 : 0.6));
    // The stored, un-negated amount is added to slot 0 for type 0 and slot 1 for type 1. Other
    // types are shown but not summed.
    if (m_fila.tipo == 0)
        Sumas.Sumar(0, m_fila.importe);
    else if (m_fila.tipo == 1)
        Sumas.Sumar(1, m_fila.importe);
}

void tListadoApuntes::Totales(tLienzoBanda &l, double y, Dinero ingresos, Dinero gastos)
{
    const struct {
        const char *titulo;
        Dinero valor;
        double x;
    } totales[] = {{"Ingresos", ingresos, 62}, {"Gastos", gastos, 102}, {"Diferencia", ingresos - gastos, 142}};
    const double hn = l.AltoLinea(EstiloNegrita);
    const double h = l.AltoLinea(EstiloNormal);
    for (const auto &t : totales) {
        l.Texto(t.x, y, 38, QString::fromUtf8(t.titulo), EstiloNegrita, AlDerecha);
        l.Texto(t.x, y + hn, 38, m_formatos.Principal(t.valor), EstiloNormal, AlDerecha);
        if (m_op.monedaAlternativa)
            l.Texto(t.x, y + hn + h, 38, m_formatos.Convertido(t.valor), EstiloNormal, AlDerecha);
    }
}

void tListadoApuntes::PieGrupo(tLienzoBanda &l)
{
    l.Linea(62, 0.5, l.AnchoUtil(), 0.5);
    Totales(l, 1.0, Sumas.Grupo(0), Sumas.Grupo(1));
    // Totales sets no height, so the band takes the drawn height plus 3 mm.
    l.FijarAlto(l.Alto() + 3.0);
}

void tListadoApuntes::Resumen(tLienzoBanda &l)
{
    l.Linea(0, 0.5, l.AnchoUtil(), 0.5);
    l.Linea(0, 1.1, l.AnchoUtil(), 1.1);
    l.Texto(0, 2.0, 100, QStringLiteral("Totales Ingresos y Gastos"), EstiloNegrita);
    Totales(l, 2.0 + l.AltoLinea(EstiloNegrita) + 0.5, Sumas.Total(0), Sumas.Total(1));
    if (!ConSaldosExtracto())
        return;
    // Saldo anterior + ingresos - gastos (+ lo que los filtros dejan fuera) = saldo final.
    double y = l.Alto() + 2.0;
    l.Linea(0, y - 0.8, l.AnchoUtil(), y - 0.8);
    // Worked example: previous 100, final 180, income 120, expense 30. The listed net is 90, so
    // fuera = 180 − 100 − 90 = −10 and a −10 "not listed" line is printed.
    const Dinero fuera = m_saldos.final - m_saldos.anterior - (Sumas.Total(0) - Sumas.Total(1));
    if (!fuera.EsCero()) {
        y += LineaSaldo(l, y, QDate(), QStringLiteral("Movimientos de la cuenta no listados"), fuera, true);
        // Starts a new CSV row so the unlisted amount and the final balance are separate records.
        l.NuevaFilaCsv();
    }
    // The final line is dated with the period end when there is one, otherwise with the date of
    // the last apunte.
    LineaSaldo(l, y, m_periodo.hasta.isValid() ? m_periodo.hasta : m_saldos.fechaFinal,
               QStringLiteral("Saldo final"), m_saldos.final);
}

// Returns -1 when the field is not in the current layout.
int tListadoApuntes::IndiceColumna(tCampo campo) const
{
    for (int i = 0; i < m_columnas.size(); ++i)
        if (m_columnas.at(i).campo == campo)
            return i;
    return -1;
}

double tListadoApuntes::LineaSaldo(tLienzoBanda &l, double y, const QDate &fecha, const QString &rotulo,
                                   Dinero saldo, bool enImporte)
{
    const double h = l.AltoLinea(EstiloNegrita);
    // The Fecha, Letra and value columns are read with at(), so the layout must contain them. The
    // alternative column is optional.
    const int fechaCol = IndiceColumna(Fecha);
    const int valorCol = IndiceColumna(enImporte ? Importe : Saldo);
    const int altCol = IndiceColumna(enImporte ? ImporteAlt : SaldoAlt);
    const tColumna &f = m_columnas.at(fechaCol);
    const tColumna &v = m_columnas.at(valorCol);
    if (fecha.isValid())
        l.Texto(f.x, y, f.ancho, FechaATexto(fecha), EstiloNegrita, AlIzquierda, fechaCol);
    const double x = m_columnas.at(IndiceColumna(Letra)).x;
    // The label spans from the Letra column to 1 mm before the value and goes in the Concepto CSV
    // column. The method returns one bold line height, or two when there is an alternative line.
    l.Texto(x, y, v.x - x - 1.0, rotulo, EstiloNegrita, AlIzquierda, IndiceColumna(Concepto));
    l.Numero(v.x, y, v.ancho, m_formatos.Principal(saldo), m_formatos.PrincipalCsv(saldo), EstiloNegrita, AlDerecha,
             valorCol);
    if (altCol < 0)
        return h;
    const tColumna &a = m_columnas.at(altCol);
    l.Numero(a.x, y + h, a.ancho, m_formatos.Convertido(saldo), m_formatos.ConvertidoCsv(saldo), EstiloNegrita,
             AlDerecha, altCol);
    return 2 * h;
}

void tListadoApuntes::Apertura(tLienzoBanda &l)
{
    // Without extract balances this band draws nothing and sets no height.
    if (!ConSaldosExtracto())
        return;
    const double alto = LineaSaldo(l, 1.0, m_periodo.desde, QStringLiteral("Saldo anterior"), m_saldos.anterior);
    l.FijarAlto(alto + 2.5);
}

QStringList tListadoApuntes::ColumnasCsv() const
{
    QStringList r;
    for (const tColumna &c : m_columnas)
        r << c.csv;
    // Notas comes last, matching the index m_columnas.size() that Detalle uses for notes.
    if (m_op.notas)
        r << QStringLiteral("Notas");
    return r;
}

} // namespace velquin
