/*
 * Builds the printed and CSV listings of the catalogue tables (contabilidades, cuentas, clases,
 * grupos, periodic entries and transfers, the agenda and its groups) from the rows of a tTabla
 * that is already loaded. The base tListadoTabla walks the rows by index through ValorEnFila,
 * draws the column headings from m_lineas, writes each row's values line by line and adds the
 * notes below them. Each subclass fills m_lineas in its constructor and writes its row in Detalle,
 * and some also group rows by a key field. DatosListadoCatalogo supplies the names and titles for
 * each type, NotasEnListado decides from the options whether notes are printed, and
 * CrearListadoCatalogo picks the subclass. Headings, CSV columns and Lineas all read m_lineas, so
 * a subclass must set it before any band is drawn.
 */
#include "core/informes/ListadosCatalogos.h"

#include "core/comun/FormatosPrograma.h"
#include "core/opciones/Opciones.h"
#include "core/bd/Tabla.h"

namespace velquin {

namespace {

// Columna de un listado: título, posición y ancho en mm, alineación.
struct tCol {
    QString titulo;
    double x;
    double ancho;
    // When an initializer gives only title, x and width, the column is left-aligned.
    tAlineacion alineacion = AlIzquierda;
};

// Recorre las filas de una tabla sin mover su cursor.
class tListadoTabla : public tInformePrograma {
public:
    // Both the report name and the title come from DatosListadoCatalogo. m_lineas stays empty here
    // and is filled by the subclass constructor.
    tListadoTabla(tListadoCatalogo tipo, tTabla &tabla, bool notas, const tFormatosImporte &formatos)
        : tInformePrograma(DatosListadoCatalogo(tipo).nombre), m_tabla(tabla), m_notas(notas),
          m_formatos(formatos), m_titulo(DatosListadoCatalogo(tipo).titulo)
    {
    }

    // m_fila starts at -1, so the first call moves to row 0. The call returns false once the index
    // reaches RecordCount, so an empty table ends on the first call. The table's own cursor is
    // never moved.
    bool Siguiente() override
    {
        ++m_fila;
        return m_fila < m_tabla.RecordCount();
    }

    void Titulo(tLienzoBanda &l) override
    {
        // Types whose title text is empty (Grupos and both agenda listings) draw nothing in this
        // band.
        if (!m_titulo.isEmpty())
            DibujarTitulo(l, m_titulo);
    }

    // Each heading line is drawn in bold at linea times the bold line height. The rule goes 0.6 mm
    // below the last line, and the band ends 1.2 mm below the rule. For example, two lines with a
    // height of 4 put the rule at 8.6 and make the band 9.8 high.
    void CabeceraColumnas(tLienzoBanda &l) override
    {
        const double alto = l.AltoLinea(EstiloNegrita);
        for (int linea = 0; linea < m_lineas.size(); ++linea)
            for (const tCol &c : m_lineas[linea])
                l.Texto(c.x, linea * alto, c.ancho, c.titulo, EstiloNegrita, c.alineacion);
        const double y = m_lineas.size() * alto + 0.6;
        l.Linea(0, y, l.AnchoUtil(), y);
        l.FijarAlto(y + 1.2);
    }

    // Headings are listed line by line, then column by column. This is the same order in which
    // Lineas numbers its CSV columns. "Notas" comes last only when notes were requested.
    QStringList ColumnasCsv() const override
    {
        QStringList r;
        for (const QList<tCol> &linea : m_lineas)
            for (const tCol &c : linea)
                r << c.titulo;
        if (m_notas)
            r << QStringLiteral("Notas");
        return r;
    }

protected:
    QVariant Valor(const QString &campo) const { return m_tabla.ValorEnFila(m_fila, campo); }
    QString Texto(const QString &campo) const { return Valor(campo).toString(); }
    QString Fecha(const QString &campo) const { return FechaATexto(Valor(campo).toDate()); }
    Dinero Importe(const QString &campo) const
    {
        const QVariant v = Valor(campo);
        // A value that already holds Dinero is used as it is, and any other value is converted
        // from a double.
        return v.metaType() == QMetaType::fromType<Dinero>() ? v.value<Dinero>() : Dinero::DesdeDouble(v.toDouble());
    }
    qint64 Entero(const QString &campo) const { return Valor(campo).toLongLong(); }

    // Escribe los valores de las líneas de columnas: valores[i][j] va a la columna j de la línea i.
    double Lineas(tLienzoBanda &l, const QList<QStringList> &valores)
    {
        const double alto = l.AltoLinea(EstiloNormal);
        int columnaCsv = 0;
        // columnaCsv keeps counting across all the lines, so each value's CSV index matches the
        // position of its heading in ColumnasCsv.
        for (int linea = 0; linea < m_lineas.size(); ++linea) {
            for (int j = 0; j < m_lineas[linea].size(); ++j, ++columnaCsv) {
                const tCol &c = m_lineas[linea][j];
                // Lines or columns that valores does not supply are printed as empty text, so
                // callers may pass shorter lists.
                const QString v = linea < valores.size() ? valores[linea].value(j) : QString();
                l.Texto(c.x, linea * alto, c.ancho, v, EstiloNormal, c.alineacion, columnaCsv);
            }
        }
        // The returned height always covers every line in m_lineas, even when valores has fewer.
        return m_lineas.size() * alto;
    }

    // Notas del registro bajo sus líneas, si se piden y las hay; deja un hueco tras la fila.
    void Notas(tLienzoBanda &l, double y)
    {
        // The field name comes from m_campoNotas, which is "mNotas" by default and "Notas" in the
        // agenda listings.
        const QString notas = Texto(m_campoNotas);
        if (m_notas && !notas.trimmed().isEmpty()) {
            // Notes take the last CSV column, and that column is "Notas" whenever m_notas is set.
            // Any columns a subclass inserts go before it.
            DibujarNotas(l, 0, y, l.AnchoUtil(), notas, int(ColumnasCsv().size()) - 1);
            // Once notes are drawn, the band height becomes the new base for the gap below.
            y = l.Alto();
        }
        // Every row ends with a 1 mm gap, whether or not it has notes.
        l.FijarAlto(y + 1.0);
    }

    tTabla &m_tabla;
    int m_fila = -1;
    bool m_notas;
    tFormatosImporte m_formatos;
    QString m_titulo;
    QString m_campoNotas = QStringLiteral("mNotas");
    QList<QList<tCol>> m_lineas; // títulos y posiciones de las columnas, por línea
};

class tListadoContas : public tListadoTabla {
public:
    tListadoContas(tListadoCatalogo tipo, tTabla &tabla, bool notas, const tFormatosImporte &formatos)
        : tListadoTabla(tipo, tabla, notas, formatos)
    {
        // A single line with four columns, filled in this same order by Detalle.
        m_lineas = {{{QStringLiteral("Contabilidad"), 0, 88},
                     {QStringLiteral("Abrev."), 90, 30},
                     {QStringLiteral("Apuntes"), 122, 24, AlDerecha},
                     {QStringLiteral("Ult. Apunte"), 152, 28, AlDerecha}}};
    }
    void Detalle(tLienzoBanda &l) override
    {
        const double y = Lineas(l, {{Texto(QStringLiteral("Conta")), Texto(QStringLiteral("ContaAbrev")),
                                     QString::number(Entero(QStringLiteral("NumApuntes"))),
                                     Fecha(QStringLiteral("UltFecha"))}});
        Notas(l, y);
    }
};

class tListadoCuentas : public tListadoTabla {
public:
    tListadoCuentas(tListadoCatalogo tipo, tTabla &tabla, bool notas, const tFormatosImporte &formatos,
                    bool alternativa)
        : tListadoTabla(tipo, tabla, notas, formatos), m_alternativa(alternativa)
    {
        m_lineas = {{{QStringLiteral("Cuenta"), 0, 55},
                     {QStringLiteral("Abrev."), 56, 22},
                     {QStringLiteral("Apuntes"), 79, 15, AlDerecha},
                     {QStringLiteral("Ult. Apunte"), 96, 20, AlDerecha},
                     {QStringLiteral("Saldo Inicial"), 118, 30, AlDerecha},
                     {QStringLiteral("Saldo"), 150, 30, AlDerecha}}};
    }
    // The two alternate-currency headings are inserted before "Notas" if it is present, otherwise
    // at the end. Because both inserts use the same position, the order becomes "Saldo Inicial
    // (moneda alternativa)", then "Saldo (moneda alternativa)".
    QStringList ColumnasCsv() const override
    {
        QStringList r = tListadoTabla::ColumnasCsv();
        if (m_alternativa) {
            const int pos = m_notas ? int(r.size()) - 1 : int(r.size());
            r.insert(pos, QStringLiteral("Saldo (moneda alternativa)"));
            r.insert(pos, QStringLiteral("Saldo Inicial (moneda alternativa)"));
        }
        return r;
    }
    void Detalle(tLienzoBanda &l) override
    {
        const Dinero saldo = Importe(QStringLiteral("Saldo"));
        const Dinero inicial = Importe(QStringLiteral("SaldoInicial"));
        double y = Lineas(l, {{Texto(QStringLiteral("Cuenta")), Texto(QStringLiteral("CuentaAbrev")),
                               QString::number(Entero(QStringLiteral("NumApuntes"))), Fecha(QStringLiteral("UltFecha")),
                               m_formatos.Principal(inicial), m_formatos.Principal(saldo)}});
        // Each row's saldo is added to total 0, which Resumen reads back for the sum line.
        Sumas.Sumar(0, saldo);
        if (m_alternativa) {
            const int csv = int(m_lineas[0].size());
            // The converted amounts go on an extra line, under the Saldo Inicial and Saldo
            // columns, and the row then grows by one line.
            l.Texto(118, y, 30, m_formatos.Convertido(inicial), EstiloNormal, AlDerecha, csv);
            l.Texto(150, y, 30, m_formatos.Convertido(saldo), EstiloNormal, AlDerecha, csv + 1);
            y += l.AltoLinea();
        }
        Notas(l, y);
    }
    void Resumen(tLienzoBanda &l) override
    {
        const double ancho = l.AnchoUtil();
        // The rule under the sums starts at x = 90, across the right part of the page only.
        l.Linea(90, 0.8, ancho, 0.8);
        const double y = 1.6;
        l.Texto(90, y, 50, QStringLiteral("Suma Saldos"), EstiloNegrita);
        l.Texto(140, y, 40, m_formatos.Principal(Sumas.Total(0)), EstiloNegrita, AlDerecha);
        // The converted total goes on the next bold line, under the main total.
        if (m_alternativa)
            l.Texto(140, y + l.AltoLinea(EstiloNegrita), 40, m_formatos.Convertido(Sumas.Total(0)), EstiloNegrita,
                    AlDerecha);
    }

private:
    bool m_alternativa;
};

class tListadoClases : public tListadoTabla {
public:
    tListadoClases(tListadoCatalogo tipo, tTabla &tabla, bool notas, const tFormatosImporte &formatos)
        : tListadoTabla(tipo, tabla, notas, formatos)
    {
        m_lineas = {{{QStringLiteral("Clase"), 0, 110}, {QStringLiteral("Abrev."), 112, 40}}};
    }
    void Detalle(tLienzoBanda &l) override
    {
        Notas(l, Lineas(l, {{Texto(QStringLiteral("Clase")), Texto(QStringLiteral("ClaseAbrev"))}}));
    }
};

class tListadoGrupos : public tListadoTabla {
public:
    tListadoGrupos(tListadoCatalogo tipo, tTabla &tabla, bool notas, const tFormatosImporte &formatos)
        : tListadoTabla(tipo, tabla, notas, formatos)
    {
        m_lineas = {{{QStringLiteral("Clase"), 0, 66},
                     {QStringLiteral("Grupo"), 68, 72},
                     {QStringLiteral("Abrev."), 142, 38}}};
    }
    bool ConGrupos() const override { return true; }
    // Rows are grouped by the class key pClase, and the group heading shows its text sClase.
    QVariant ClaveGrupo() override { return Valor(QStringLiteral("pClase")); }
    void CabeceraGrupo(tLienzoBanda &l) override
    {
        l.Texto(0, 0.8, l.AnchoUtil(), QStringLiteral("Grupos de la clase ") + Texto(QStringLiteral("sClase")),
                EstiloNegrita);
        l.FijarAlto(l.AltoLinea(EstiloNegrita) + 2.0);
    }
    // The group footer only leaves a 2 mm gap.
    void PieGrupo(tLienzoBanda &l) override { l.FijarAlto(2.0); }
    void Detalle(tLienzoBanda &l) override
    {
        Notas(l, Lineas(l, {{Texto(QStringLiteral("sClase")), Texto(QStringLiteral("Grupo")),
                             Texto(QStringLiteral("GrupoAbrev"))}}));
    }
};

// Apuntes y traspasos periódicos: un grupo por tipo de periodo, tres líneas por fila.
class tListadoPeriodicos : public tListadoTabla {
public:
    tListadoPeriodicos(tListadoCatalogo tipo, tTabla &tabla, bool notas, const tFormatosImporte &formatos)
        : tListadoTabla(tipo, tabla, notas, formatos), m_traspasos(tipo == tListadoCatalogo::TraspasosPer)
    {
        // Both layouts use three lines per row. The transfer layout has no I/G column, prints the
        // literal "Traspasos" in the column at 104, and its third line shows the origin and
        // destination accounts instead of a single account.
        if (m_traspasos) {
            m_lineas = {{{QStringLiteral("Descripción"), 0, 56},
                         {QStringLiteral("Activo"), 58, 14},
                         {QStringLiteral("Grupo"), 104, 44},
                         {QStringLiteral("Importe"), 150, 30, AlDerecha}},
                        {{QStringLiteral("Fecha Inicio"), 0, 27},
                         {QStringLiteral("Fecha Fin"), 29, 27},
                         {QStringLiteral("Contabilidad"), 58, 44},
                         {QStringLiteral("Concepto"), 104, 76}},
                        {{QStringLiteral("Frecuencia"), 0, 56},
                         {QStringLiteral("Cuenta Origen"), 58, 44},
                         {QStringLiteral("Cuenta Destino"), 104, 44}}};
        } else {
            m_lineas = {{{QStringLiteral("Descripción"), 0, 56},
                         {QStringLiteral("Activo"), 58, 14},
                         {QStringLiteral("I/G"), 74, 10},
                         {QStringLiteral("Clase"), 104, 44},
                         {QStringLiteral("Importe"), 150, 30, AlDerecha}},
                        {{QStringLiteral("Fecha Inicio"), 0, 27},
                         {QStringLiteral("Fecha Fin"), 29, 27},
                         {QStringLiteral("Contabilidad"), 58, 44},
                         {QStringLiteral("Grupo"), 104, 44}},
                        {{QStringLiteral("Frecuencia"), 0, 56},
                         {QStringLiteral("Cuenta"), 58, 44},
                         {QStringLiteral("Concepto"), 104, 76}}};
        }
    }
    bool ConGrupos() const override { return true; }
    // Rows are grouped by pTipoPeriodico, and each group is headed by its text sTipoPeriodico.
    QVariant ClaveGrupo() override { return Valor(QStringLiteral("pTipoPeriodico")); }
    void CabeceraGrupo(tLienzoBanda &l) override
    {
        l.Texto(0, 0.8, l.AnchoUtil(), QStringLiteral("Periódico ") + Texto(QStringLiteral("sTipoPeriodico")),
                EstiloNegrita);
        l.FijarAlto(l.AltoLinea(EstiloNegrita) + 2.0);
    }
    void PieGrupo(tLienzoBanda &l) override { l.FijarAlto(2.0); }
    void Detalle(tLienzoBanda &l) override
    {
        // Rendered by TextoSiNo from the fActivo flag.
        const QString activo = TextoSiNo(Valor(QStringLiteral("fActivo")).toBool());
        const QString inicio = Fecha(QStringLiteral("FechaInicio"));
        const QString fin = Fecha(QStringLiteral("FechaFin"));
        const Dinero importe = Importe(QStringLiteral("Importe"));
        double y;
        if (m_traspasos) {
            y = Lineas(l, {{Texto(QStringLiteral("Descripcion")), activo, QStringLiteral("Traspasos"),
                            m_formatos.Principal(importe)},
                           {inicio, fin, Texto(QStringLiteral("sConta")), Texto(QStringLiteral("Concepto"))},
                           {Texto(QStringLiteral("sFrecuencia")), Texto(QStringLiteral("sCuentaEnv")),
                            Texto(QStringLiteral("sCuentaRec"))}});
        } else {
            const qint64 tipo = Entero(QStringLiteral("pTipoOperacion"));
            // When pTipoOperacion is 1, the amount is printed with its sign reversed, and the I/G
            // column shows the letter from LetraTipoOperacion.
            y = Lineas(l, {{Texto(QStringLiteral("Descripcion")), activo, LetraTipoOperacion(tipo),
                            Texto(QStringLiteral("sClase")), m_formatos.Principal(tipo == 1 ? -importe : importe)},
                           {inicio, fin, Texto(QStringLiteral("sConta")), Texto(QStringLiteral("sGrupo"))},
                           {Texto(QStringLiteral("sFrecuencia")), Texto(QStringLiteral("sCuenta")),
                            Texto(QStringLiteral("Concepto"))}});
        }
        // Una línea fina separa las filas de tres líneas.
        Notas(l, y);
        // Drawn 0.5 mm above the band's final height, which already includes the notes and the gap
        // added by Notas.
        l.Linea(0, l.Alto() - 0.5, l.AnchoUtil(), l.Alto() - 0.5);
    }

private:
    bool m_traspasos;
};

// Texto partido en renglones que caben en `ancho` mm (por palabras; una palabra
// que no cabe sola se corta).
QStringList Renglones(const tLienzoBanda &l, const QString &texto, double ancho)
{
    QStringList r;
    QString actual;
    // simplified() collapses runs of whitespace, so line breaks in the text become single spaces
    // between words.
    const QStringList palabras = texto.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &p : palabras) {
        const QString prueba = actual.isEmpty() ? p : actual + QLatin1Char(' ') + p;
        // A word is added to the current line if the trial text fits unclipped, or if the line is
        // still empty. This keeps a word too long for the width on a line of its own instead of
        // looping. For example, if "Calle Mayor" fits but "Calle Mayor 12" does not, the result is
        // {"Calle Mayor", "12"}.
        if (l.Recortar(prueba, ancho, EstiloNormal) == prueba || actual.isEmpty()) {
            actual = prueba;
            continue;
        }
        r << actual;
        actual = p;
    }
    // Empty text still yields one empty line, so the caller always reserves at least one line.
    if (!actual.isEmpty() || r.isEmpty())
        r << actual;
    return r;
}

// Agenda, resumida o detallada: un grupo por grupo de la agenda.
class tListadoAgenda : public tListadoTabla {
public:
    // Notes are only possible in the detailed Agenda. The summary type always passes false to the
    // base, whatever was requested.
    tListadoAgenda(tListadoCatalogo tipo, tTabla &tabla, bool notas, const tFormatosImporte &formatos)
        : tListadoTabla(tipo, tabla, notas && tipo == tListadoCatalogo::Agenda, formatos),
          m_detallado(tipo == tListadoCatalogo::Agenda)
    {
        // The agenda table keeps its notes in "Notas", not in the default "mNotas".
        m_campoNotas = QStringLiteral("Notas");
        // The detailed layout has four lines of three columns each. Detalle fills them from the
        // valores list in the same shape.
        if (m_detallado)
            m_lineas = {{{QStringLiteral("Nombre"), 0, 86}, {QStringLiteral("Teléfono 1"), 88, 44},
                         {QStringLiteral("Teléfono 2"), 134, 46}},
                        {{QStringLiteral("Dirección"), 0, 86}, {QStringLiteral("Móvil"), 88, 44},
                         {QStringLiteral("Fax"), 134, 46}},
                        {{QStringLiteral("Cód. Postal"), 0, 22}, {QStringLiteral("Localidad"), 24, 62},
                         {QStringLiteral("Email"), 88, 92}},
                        {{QStringLiteral("Provincia"), 0, 42}, {QStringLiteral("País"), 44, 42},
                         {QStringLiteral("Web"), 88, 92}}};
        else
            m_lineas = {{{QStringLiteral("Nombre"), 0, 72}, {QStringLiteral("Teléfono 1"), 74, 30},
                         {QStringLiteral("Móvil"), 106, 30}, {QStringLiteral("Email"), 138, 42}}};
    }
    bool ConGrupos() const override { return true; }
    QVariant ClaveGrupo() override { return Valor(QStringLiteral("pGrupo")); }
    void CabeceraGrupo(tLienzoBanda &l) override
    {
        l.Texto(0, 0.8, 20, QStringLiteral("Agenda"), EstiloNegrita);
        l.Texto(20, 0.8, l.AnchoUtil() - 20, Texto(QStringLiteral("sGrupo")), EstiloNegrita);
        l.FijarAlto(l.AltoLinea(EstiloNegrita) + 2.0);
    }
    void PieGrupo(tLienzoBanda &l) override { l.FijarAlto(2.0); }
    void Detalle(tLienzoBanda &l) override
    {
        // Shorthand for reading a field by its Latin-1 name as text.
        auto t = [&](const char *campo) { return Texto(QString::fromLatin1(campo)); };
        if (!m_detallado) {
            Notas(l, Lineas(l, {{t("Nombre"), t("Tfno1"), t("Movil"), t("Email")}}));
            return;
        }
        // Los campos de la dirección crecen con su texto: cada línea baja lo que haga falta.
        const QList<QStringList> valores{{t("Nombre"), t("Tfno1"), t("Tfno2")},
                                         {t("Direccion"), t("Movil"), t("Fax")},
                                         {t("CodPostal"), t("Localidad"), t("Email")},
                                         {t("Provincia"), t("Pais"), t("Web")}};
        const double alto = l.AltoLinea(EstiloNormal);
        double y = 0;
        int columnaCsv = 0;
        for (int linea = 0; linea < m_lineas.size(); ++linea) {
            int renglones = 1;
            for (int j = 0; j < m_lineas[linea].size(); ++j, ++columnaCsv) {
                const tCol &c = m_lineas[linea][j];
                const QString v = valores[linea].value(j);
                const bool crece = (linea == 1 && j == 0) || (linea == 2 && j == 1) || (linea == 3 && j < 2);
                const QStringList partes = crece ? Renglones(l, v, c.ancho) : QStringList{v};
                for (int k = 0; k < partes.size(); ++k)
                    l.Texto(c.x, y + k * alto, c.ancho, partes[k], EstiloNormal, c.alineacion, k == 0 ? columnaCsv : -1);
                renglones = qMax(renglones, int(partes.size()));
            }
            y += renglones * alto;
        }
        Notas(l, y);
        // A thin rule at the bottom separates the agenda entries, as in the periodic listings.
        l.Linea(0, l.Alto() - 0.5, l.AnchoUtil(), l.Alto() - 0.5);
    }

private:
    bool m_detallado;
};

class tListadoGruposAgenda : public tListadoTabla {
public:
    tListadoGruposAgenda(tListadoCatalogo tipo, tTabla &tabla, bool notas, const tFormatosImporte &formatos)
        : tListadoTabla(tipo, tabla, notas, formatos)
    {
        // The agenda groups table also stores its notes in "Notas".
        m_campoNotas = QStringLiteral("Notas");
        m_lineas = {{{QStringLiteral("Grupo"), 0, 120}}};
    }
    void Detalle(tLienzoBanda &l) override { Notas(l, Lineas(l, {{Texto(QStringLiteral("Grupo"))}})); }
};

} // namespace

tDatosListadoCatalogo DatosListadoCatalogo(tListadoCatalogo tipo)
{
    // Each entry has three texts. The constructor of tListadoTabla reads the report name from
    // nombre and the printed title from titulo.
    switch (tipo) {
    case tListadoCatalogo::Contas:
        return {QStringLiteral("Imprimir Contabilidades"), QStringLiteral("Listado de Contabilidades"),
                QStringLiteral("Contabilidades")};
    case tListadoCatalogo::Cuentas:
        return {QStringLiteral("Imprimir Cuentas"), QStringLiteral("Listado de Cuentas"), QStringLiteral("Cuentas")};
    case tListadoCatalogo::Clases:
        return {QStringLiteral("Imprimir Clases"), QStringLiteral("Listado de Clases"), QStringLiteral("Clases")};
    case tListadoCatalogo::Grupos:
        // Grupos, AgendaResumido and Agenda get an empty QString in their last field.
        return {QStringLiteral("Imprimir Grupos"), QStringLiteral("Listado de Grupos"), QString()};
    case tListadoCatalogo::Periodicos:
        return {QStringLiteral("Listar apuntes periódicos"), QStringLiteral("Listado de Apuntes Periódicos"),
                QStringLiteral("Apuntes Periódicos")};
    case tListadoCatalogo::TraspasosPer:
        // Transfers share the page heading text of the periodic entries, and only their first and
        // last texts differ.
        return {QStringLiteral("Listar traspasos periódicos"), QStringLiteral("Listado de Apuntes Periódicos"),
                QStringLiteral("Traspasos Periódicos")};
    case tListadoCatalogo::AgendaResumido:
        return {QStringLiteral("Imprimir Agenda"), QStringLiteral("Listado de Agenda Resumido"), QString()};
    case tListadoCatalogo::Agenda:
        return {QStringLiteral("Imprimir Agenda"), QStringLiteral("Listado de Agenda"), QString()};
    case tListadoCatalogo::GruposAgenda:
        return {QStringLiteral("Imprimir grupos de la agenda"), QStringLiteral("Listado de grupos de la agenda"),
                QStringLiteral("Grupos Agenda")};
    }
    // A value outside the enum returns a default-constructed entry.
    return {};
}

bool NotasEnListado(tListadoCatalogo tipo, const tOpciones &o)
{
    // Until the notes options have been initialised, every listing prints notes.
    if (!o.NotasIniciadas())
        return true;
    switch (tipo) {
    case tListadoCatalogo::Contas: return o.NotasContas();
    case tListadoCatalogo::Cuentas: return o.NotasCuentas();
    case tListadoCatalogo::Clases: return o.NotasClases();
    case tListadoCatalogo::Grupos: return o.NotasGrupos();
    case tListadoCatalogo::Periodicos: return o.NotasPeriodicos();
    case tListadoCatalogo::TraspasosPer: return o.NotasTraspasosPeriodicos();
    case tListadoCatalogo::AgendaResumido:
    // Both agenda listings follow the same notes option.
    case tListadoCatalogo::Agenda: return o.NotasAgenda();
    case tListadoCatalogo::GruposAgenda: return o.NotasGruposAgenda();
    }
    return false;
}

// monedaAlternativa is only passed to the Cuentas listing. All other types ignore it.
std::unique_ptr<tInformePrograma> CrearListadoCatalogo(tListadoCatalogo tipo, tTabla &tabla, bool notas,
                                                       bool monedaAlternativa, const tFormatosImporte &formatos)
{
    switch (tipo) {
    case tListadoCatalogo::Contas:
        return std::make_unique<tListadoContas>(tipo, tabla, notas, formatos);
    case tListadoCatalogo::Cuentas:
        return std::make_unique<tListadoCuentas>(tipo, tabla, notas, formatos, monedaAlternativa);
    case tListadoCatalogo::Clases:
        return std::make_unique<tListadoClases>(tipo, tabla, notas, formatos);
    case tListadoCatalogo::Grupos:
        return std::make_unique<tListadoGrupos>(tipo, tabla, notas, formatos);
    case tListadoCatalogo::Periodicos:
    // Periodic entries and transfers share one class, which picks its layout from tipo.
    case tListadoCatalogo::TraspasosPer:
        return std::make_unique<tListadoPeriodicos>(tipo, tabla, notas, formatos);
    case tListadoCatalogo::AgendaResumido:
    // Both agenda types share one class, which chooses the detailed layout only for Agenda.
    case tListadoCatalogo::Agenda:
        return std::make_unique<tListadoAgenda>(tipo, tabla, notas, formatos);
    case tListadoCatalogo::GruposAgenda:
        return std::make_unique<tListadoGruposAgenda>(tipo, tabla, notas, formatos);
    }
    // A value outside the enum returns nullptr, so callers get no report to draw.
    return nullptr;
}

} // namespace velquin
