/*
 * Builds the budget report that the report engine steps through. The constructor flattens a
 * tPresupuesto into a list of rows: the income block comes first and the expense block second, and
 * each block ends with its "Sin presupuestar" row and a bold total row. Siguiente then moves
 * through that list and Detalle draws the current row in six fixed columns. The CSV export uses
 * the same column names. In envelope mode the summary prints the amount still to assign at the end
 * of the chosen month, or at the end of December for the whole year.
 */
#include "core/presupuestos/InformePresupuesto.h"

#include "core/comun/UtilSistema.h"

namespace velquin {

namespace {

struct tFilaInforme {
    QString clase, grupo;
    tMesPresupuesto v;
    bool ingreso = false;
    bool total = false;
};

class tInformePresupuesto : public tInformePrograma {
public:
    tInformePresupuesto(const tPresupuesto &p, const QString &conta, int mes, const tFormatosImporte &f)
        : tInformePrograma(QStringLiteral("Presupuesto")), m_f(f)
    {
        const bool sobres = p.modo == tModoPresupuesto::Sobres;
        // With mes 0 the middle part is just the year, e.g. "Presupuesto de X, 2024 (modo
        // Clásico)". Otherwise it is the month name followed by the year.
        m_titulo = QStringLiteral("Presupuesto de %1, %2 (%3)")
                       .arg(conta,
                            mes ? QStringLiteral("%1 de %2").arg(NombreMes(mes)).arg(p.anio) : QString::number(p.anio),
                            sobres ? QStringLiteral("modo Sobres") : QStringLiteral("modo Clásico"));
        FijarTituloDocumento(m_titulo);
        for (const bool ingreso : {true, false}) {
            for (const tFilaPresupuesto &f : ingreso ? p.ingresos : p.gastos)
                m_filas.append({f.nombreClase, f.nombreGrupo, f.Valor(mes, p.modo), ingreso, false});
            const tFilaPresupuesto &sin = ingreso ? p.sinIngresos : p.sinGastos;
            // The unbudgeted row leaves the class column empty. Its group column shows the name
            // that the calculation gave to that row.
            m_filas.append({QString(), sin.nombreGrupo, sin.Valor(mes, p.modo), ingreso, false});
            m_filas.append({QStringLiteral("Total"), ingreso ? QStringLiteral("Ingresos") : QStringLiteral("Gastos"),
                            p.Total(ingreso, mes), ingreso, true});
        }
        // When mes is 0, the year uses index 11, which is December's running amount. porAsignar is
        // cumulative, so the last month already holds the year-end figure.
        if (sobres)
            m_porAsignar = QStringLiteral("Por asignar a final de %1: %2")
                               .arg(NombreMes(mes ? mes : 12), m_f.Principal(p.porAsignar[(mes ? mes : 12) - 1]));
    }

    // m_actual starts at -1, so the first call selects row 0. The call returns false once it
    // passes the last row.
    bool Siguiente() override { return ++m_actual < m_filas.size(); }
    void Titulo(tLienzoBanda &l) override { DibujarTitulo(l, m_titulo); }
    QStringList ColumnasCsv() const override
    {
        return {QStringLiteral("Clase"), QStringLiteral("Grupo"), QStringLiteral("Presupuestado"), QStringLiteral("Real"),
                QStringLiteral("Disponible"), QStringLiteral("%")};
    }
    void CabeceraColumnas(tLienzoBanda &l) override
    {
        // The same list feeds the CSV header and the printed header. Columns from index 2 onward
        // hold amounts and are right-aligned.
        const QStringList t = ColumnasCsv();
        for (int c = 0; c < t.size(); ++c)
            l.Texto(kX[c], 0, kAncho[c], t[c], EstiloNegrita, c >= 2 ? AlDerecha : AlIzquierda);
        // The underline sits 0.6 below the bold line height, and the band leaves another 1.2 below
        // the underline.
        const double y = l.AltoLinea(EstiloNegrita) + 0.6;
        l.Linea(0, y, l.AnchoUtil(), y);
        l.FijarAlto(y + 1.2);
    }
    void Detalle(tLienzoBanda &l) override
    {
        const tFilaInforme &f = m_filas[m_actual];
        const int estilo = f.total ? EstiloNegrita : EstiloNormal;
        if (f.total)
            l.Linea(0, 0, l.AnchoUtil(), 0);
        l.Texto(kX[0], 0.4, kAncho[0], f.clase, estilo, AlIzquierda, 0);
        l.Texto(kX[1], 0.4, kAncho[1], f.grupo, estilo, AlIzquierda, 1);
        const Dinero v[] = {f.v.plan, f.v.real, f.v.disponible};
        for (int c = 0; c < 3; ++c)
            l.Numero(kX[c + 2], 0.4, kAncho[c + 2], m_f.Principal(v[c]), m_f.PrincipalCsv(v[c]), estilo, AlDerecha,
                     c + 2);
        // A negative value means the plan is not positive, and the cell is then left blank.
        // Otherwise the cell shows the rounded percentage, e.g. "75 %".
        const int pc = PorcentajePresupuesto(f.v.plan, f.v.real);
        l.Texto(kX[5], 0.4, kAncho[5], pc < 0 ? QString() : QStringLiteral("%1 %").arg(pc), estilo, AlDerecha, 5);
        // Total rows get a rule at the top of the band and 2.0 of extra space below, which
        // separates the income block from the expense block.
        l.FijarAlto(l.AltoLinea(estilo) + (f.total ? 2.0 : 0.4));
    }
    void Resumen(tLienzoBanda &l) override
    {
        if (!m_porAsignar.isEmpty())
            l.Texto(0, 1, l.AnchoUtil(), m_porAsignar, EstiloNegrita);
    }

private:
    // Left edges and widths of the six columns in band units. Each edge plus its width stops one
    // unit before the next edge, e.g. 34 + 41 = 75 before 76.
    static constexpr double kX[] = {0, 34, 76, 104, 132, 160};
    static constexpr double kAncho[] = {33, 41, 27, 27, 27, 18};
    tFormatosImporte m_f;
    QString m_titulo, m_porAsignar;
    QList<tFilaInforme> m_filas;
    qsizetype m_actual = -1;
};

} // namespace

// The report copies the rows, titles and formats when it is built, so p does not need to outlive
// it. The caller owns the returned report.
std::unique_ptr<tInformePrograma> CrearInformePresupuesto(const tPresupuesto &p, const QString &conta, int mes,
                                                          const tFormatosImporte &formatos)
{
    return std::make_unique<tInformePresupuesto>(p, conta, mes, formatos);
}

} // namespace velquin
