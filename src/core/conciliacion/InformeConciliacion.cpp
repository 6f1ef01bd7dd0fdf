// Informe de un extracto conciliado (o abierto): para imprimir o guardar desde la
// vista previa.
#include "core/bd/Conexion.h"
#include "core/comun/Excepcion.h"
#include "core/comun/FormatosPrograma.h"
#include "core/conciliacion/Conciliacion.h"
#include "core/informes/InformePrograma.h"

namespace velquin {

namespace {

// One line of the report: the section it belongs to and the entry it shows. The section number is
// also the group key, so every line of section 0 must come before any line of section 1 in
// m_lineas for the report to form just two groups.
struct tLinea {
    int seccion = 0; // 0 conciliados, 1 pendientes
    tApunteConciliacion a;
};

class tInformeConciliacion : public tInformePrograma {
public:
    // Loads everything in the constructor, so the report never goes back to the database while it
    // is drawn; it throws if the statement no longer exists.
    tInformeConciliacion(TFormDatos &datos, qint64 id) : tInformePrograma(QStringLiteral("Conciliación de cuenta"))
    {
        tServicioConciliacion s(datos);
        if (!s.Leer(id, &m_c))
            throw ErrorVelquin(QStringLiteral("La conciliación ya no existe."));
        m_cifras = s.Cifras(id);
        // Only entries with punteado set go into the first section. The unmarked entries that
        // Apuntes may also return are left out here; Pendientes decides which of them are listed.
        for (const tApunteConciliacion &a : s.Apuntes(m_c.cuenta, id))
            if (a.punteado)
                m_lineas.append({0, a});
        for (const tApunteConciliacion &a : s.Pendientes(id))
            m_lineas.append({1, a});
        FijarTituloDocumento(QStringLiteral("Extracto %1 de %2").arg(m_c.extracto, m_c.nombreCuenta));
    }

    bool Siguiente() override { return ++m_i < m_lineas.size(); }
    bool ConGrupos() const override { return true; }
    // Changing from 0 to 1 starts the second group, which triggers CabeceraGrupo again with the
    // pending title.
    QVariant ClaveGrupo() override { return m_lineas[m_i].seccion; }

    void Titulo(tLienzoBanda &l) override
    {
        DibujarTitulo(l, QStringLiteral("Extracto %1 de %2").arg(m_c.extracto, m_c.nombreCuenta));
    }

    void Apertura(tLienzoBanda &l) override
    {
        const double h = l.AltoLinea();
        // An open statement has no closing time, so it shows a fixed text instead of an empty
        // date.
        const QString estado = m_c.cerrada ? QStringLiteral("Cerrada el %1").arg(FechaHoraATexto(m_c.cierre))
                                           : QStringLiteral("Abierta (pendiente de cerrar)");
        const QStringList filas{
            QStringLiteral("Periodo: %1 a %2").arg(m_c.desde.isValid() ? FechaATexto(m_c.desde) : QStringLiteral("…"),
                                                    FechaATexto(m_c.hasta)),
            QStringLiteral("Saldo inicial: %1").arg(TextoImporteExacto(m_c.saldoInicial)),
            QStringLiteral("Punteado: %1 (%2 apuntes)").arg(TextoImporteExacto(m_cifras.punteado)).arg(m_cifras.apuntes),
            QStringLiteral("Saldo calculado: %1").arg(TextoImporteExacto(m_cifras.calculado)),
            QStringLiteral("Saldo final del extracto: %1").arg(TextoImporteExacto(m_c.saldoFinal)),
            QStringLiteral("Diferencia: %1").arg(TextoImporteExacto(m_cifras.diferencia)),
            estado + (m_c.fichero.isEmpty() ? QString() : QStringLiteral(". Fichero del banco: %1").arg(m_c.fichero)),
        };
        for (int i = 0; i < filas.size(); ++i)
            l.Texto(0, i * h, l.AnchoUtil(), filas[i]);
        // Seven rows at one line height each, plus 2 units of space below the block.
        l.FijarAlto(filas.size() * h + 2);
    }

    void CabeceraGrupo(tLienzoBanda &l) override
    {
        // Uses the bold line height, so the rule and the band height follow the heading font.
        const double h = l.AltoLinea(EstiloNegrita);
        l.Texto(0, 0, l.AnchoUtil(),
                m_lineas[m_i].seccion == 0 ? QStringLiteral("Apuntes conciliados")
                                           : QStringLiteral("Apuntes pendientes hasta la fecha final"),
                EstiloNegrita);
        l.Texto(0, h, 25, QStringLiteral("Fecha"), EstiloNegrita);
        l.Texto(27, h, 120, QStringLiteral("Concepto"), EstiloNegrita);
        l.Texto(150, h, l.AnchoUtil() - 150, QStringLiteral("Importe"), EstiloNegrita, AlDerecha);
        // The rule sits half a unit under the two text rows; the band ends one unit below it (2h +
        // 1.5).
        l.Linea(0, 2 * h + 0.5, l.AnchoUtil(), 2 * h + 0.5);
        l.FijarAlto(2 * h + 1.5);
    }

    void Detalle(tLienzoBanda &l) override
    {
        const tApunteConciliacion &a = m_lineas[m_i].a;
        // The trailing indices 0, 1 and 2 follow the order of the three headings returned by
        // ColumnasCsv.
        l.Texto(0, 0, 25, FechaATexto(a.fecha), EstiloNormal, AlIzquierda, 0);
        l.Texto(27, 0, 120, a.ajuste ? QStringLiteral("%1 (ajuste)").arg(a.concepto) : a.concepto, EstiloNormal,
                AlIzquierda, 1);
        // Takes both the exact display text and the plain data text of the amount.
        l.Numero(150, 0, l.AnchoUtil() - 150, TextoImporteExacto(a.importe), a.importe.TextoDatos(), EstiloNormal,
                 AlDerecha, 2);
    }

    QStringList ColumnasCsv() const override
    {
        return {QStringLiteral("Fecha"), QStringLiteral("Concepto"), QStringLiteral("Importe")};
    }

private:
    tConciliacion m_c;
    tCifrasConciliacion m_cifras;
    QList<tLinea> m_lineas;
    int m_i = -1;
};

} // namespace

// Lists the account's entries dated up to the statement's end date that are in neither this
// statement (open or closed) nor any closed statement ending on or before that date. Amounts are
// signed: pTipoOperacion 0 keeps Importe, any other type negates it. The list is ordered by date,
// then IdRegistro. It is empty if the statement cannot be read.
QList<tApunteConciliacion> tServicioConciliacion::Pendientes(qint64 id)
{
    QList<tApunteConciliacion> r;
    tConciliacion c;
    if (!Leer(id, &c))
        return r;
    tUsoConexion uso(m_db);
    tSentencia s(m_db, QStringLiteral(
                           "SELECT a.IdRegistro, a.Fecha, a.Concepto, CASE WHEN a.pTipoOperacion = 0 THEN a.Importe ELSE "
                           "-a.Importe END FROM BdApuntes a WHERE a.pCuenta = ?1 AND a.Fecha <= ?2 AND NOT EXISTS "
                           "(SELECT 1 FROM AuxConciliados k JOIN AuxConciliaciones c ON c.IdRegistro = k.pConciliacion "
                           "WHERE k.IdApunte = a.IdRegistro AND (c.IdRegistro = ?3 OR (c.fCerrada = 1 AND c.FechaFin "
                           "<= ?2))) ORDER BY a.Fecha, a.IdRegistro"));
    s.EnlazarEntero(1, c.cuenta);
    // The date is bound as ISO text, whose text order matches date order, so the <= comparisons
    // hold.
    s.EnlazarTexto(2, c.hasta.toString(Qt::ISODate));
    s.EnlazarEntero(3, id);
    while (s.Paso()) {
        tApunteConciliacion a;
        a.id = s.Entero(0);
        a.fecha = QDate::fromString(s.Texto(1), Qt::ISODate);
        a.concepto = s.Texto(2);
        // The amount column holds whole ten-thousandths, so 123400 becomes 12.34.
        a.importe = Dinero::DesdeDiezmilesimas(s.Entero(3));
        r << a;
    }
    return r;
}

std::unique_ptr<tDefinicionInforme> CrearInformeConciliacion(TFormDatos &datos, qint64 id)
{
    return std::make_unique<tInformeConciliacion>(datos, id);
}

} // namespace velquin
