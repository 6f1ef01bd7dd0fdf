/*
 * Builds the history listing as a report with one row per action: date, time, label (with "
 * (deshecha)" appended when undone), type name and row count. tListadoHistorial keeps its own copy
 * of the actions and a row cursor. Siguiente advances the cursor and Detalle draws the current
 * row, so Siguiente must run before each Detalle. The title shows the filter text in parentheses
 * only when it is not empty.
 */
#include "core/historial/InformeHistorial.h"

#include "core/comun/FormatosPrograma.h"

namespace velquin {

namespace {

struct tColumna {
    const char *titulo;
    double x, ancho;
    tAlineacion alineacion;
};

// The x and ancho values go straight to l.Texto, so they are in the canvas's units. Only Filas is
// right-aligned.
const tColumna kColumnas[] = {{"Fecha", 0, 22, AlIzquierda},   {"Hora", 23, 14, AlIzquierda},
                              {"Acción", 39, 100, AlIzquierda}, {"Tipo", 141, 24, AlIzquierda},
                              {"Filas", 166, 14, AlDerecha}};

class tListadoHistorial : public tInformePrograma {
public:
    tListadoHistorial(const QList<tAccionHistorial> &acciones, const QString &filtro)
        : tInformePrograma(QStringLiteral("Historial de cambios")), m_acciones(acciones), m_filtro(filtro)
    {
    }
    // m_fila starts at -1, so the first call moves to row 0. With an empty list it returns false
    // at once.
    bool Siguiente() override { return ++m_fila < m_acciones.size(); }
    void Titulo(tLienzoBanda &l) override
    {
        DibujarTitulo(l, m_filtro.isEmpty() ? QStringLiteral("Historial de cambios")
                                            : QStringLiteral("Historial de cambios (%1)").arg(m_filtro));
    }
    void CabeceraColumnas(tLienzoBanda &l) override
    {
        for (const tColumna &c : kColumnas)
            l.Texto(c.x, 0, c.ancho, QString::fromUtf8(c.titulo), EstiloNegrita, c.alineacion);
        // The rule sits 0.6 below the bold header line, and the band ends 1.2 below the rule.
        const double y = l.AltoLinea(EstiloNegrita) + 0.6;
        l.Linea(0, y, l.AnchoUtil(), y);
        l.FijarAlto(y + 1.2);
    }
    QStringList ColumnasCsv() const override
    {
        QStringList r;
        for (const tColumna &c : kColumnas)
            r << QString::fromUtf8(c.titulo);
        return r;
    }
    void Detalle(tLienzoBanda &l) override
    {
        const tAccionHistorial &a = m_acciones[m_fila];
        const QString valores[] = {FechaATexto(a.momento.date()), HoraATexto(a.momento.time()),
                                   a.deshecha ? QString(a.etiqueta + QStringLiteral(" (deshecha)")) : a.etiqueta,
                                   NombreTipoAccion(a.tipo), QString::number(a.filas)};
        // The bound 5 must match the sizes of both kColumnas and valores. Each text is drawn with
        // its column index i.
        for (int i = 0; i < 5; ++i)
            l.Texto(kColumnas[i].x, 0, kColumnas[i].ancho, valores[i], EstiloNormal, kColumnas[i].alineacion, i);
        l.FijarAlto(l.AltoLinea(EstiloNormal) + 0.4);
    }

private:
    QList<tAccionHistorial> m_acciones;
    QString m_filtro;
    int m_fila = -1;
};

} // namespace

std::unique_ptr<tInformePrograma> CrearListadoHistorial(const QList<tAccionHistorial> &acciones, const QString &filtro)
{
    return std::make_unique<tListadoHistorial>(acciones, filtro);
}

} // namespace velquin
