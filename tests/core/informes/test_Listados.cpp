// Listados de apuntes y extractos, y los de catálogos y operaciones periódicas,
// sobre una carpeta de datos pequeña: grupos, signos, sumas, moneda alternativa
// y textos de los filtros, tal como quedan en las páginas.
#include <gtest/gtest.h>
#include <algorithm>
#include <QLocale>
#include <QRegularExpression>

#include "../datos/ApoyoDatos.h"
#include "ApoyoInformes.h"
#include "core/comun/Excepcion.h"
#include "core/comun/FormatosPrograma.h"
#include "core/opciones/Opciones.h"
#include "core/comun/TextosFijos.h"
#include "core/apuntes/FiltroApuntes.h"
#include "core/informes/ListadoApuntes.h"
#include "core/informes/ListadosCatalogos.h"
#include "support/Respondedor.h"

using namespace velquin;
using namespace velquin::pruebas;

namespace {

// Formatos fijos: euros con dos decimales y la moneda alternativa "XYZ" con factor 2,5.
tFormatosImporte Formatos()
{
    // Amounts are in euros with two decimals. The alternative currency multiplies by 2.5, so 10,00
    // € shows as 25,00 XYZ.
    tFormatosImporte f(QStringLiteral("#,##0.00 €"), QStringLiteral("#,##0.00 XYZ"), 2.5);
    f.FijarSimbolos(QStringLiteral("€"), QStringLiteral("XYZ"));
    return f;
}

// Clases Casa (5) y Taller (6); grupos Comida (50, Casa), Luz (51, Casa), Ventas (60, Taller);
// cuentas Banco (saldo inicial 100) y Caja (-40).
class ListadosTest : public ::testing::Test {
protected:
    // Rebuilds a small catalogue over a fresh data folder. Groups are deleted before their classes
    // because the subquery finds them through BdClases, and only 'Grupos Especiales' is kept. The
    // cached tables are refreshed so they see rows written through raw SQL.
    void SetUp() override
    {
        // Exception logging stays off during the test and is turned back on in TearDown.
        tExcepcion::Instancia().FijarRegistroActivo(false);
        d.FijarCarpetaDatos(datos.Carpeta());
        d.Iniciar();
        Sql(QStringLiteral("DELETE FROM BdGrupos WHERE pClase IN (SELECT IndClase FROM BdClases "
                           "WHERE Clase <> 'Grupos Especiales')"));
        Sql(QStringLiteral("DELETE FROM BdClases WHERE Clase <> 'Grupos Especiales'"));
        Sql(QStringLiteral("INSERT INTO BdClases (Clase, ClaseAbrev, IndClase, mNotas) VALUES "
                           "('Casa', 'Casa', 5, 'Gastos de la casa'), ('Taller', 'Taller', 6, NULL)"));
        Sql(QStringLiteral("INSERT INTO BdGrupos (pClase, Grupo, GrupoAbrev, IndGrupo) VALUES "
                           "(5, 'Comida', 'Com', 50), (5, 'Luz', 'Luz', 51), (6, 'Ventas', 'Ven', 60)"));
        // Banco starts with 100,00 and Caja with -40,00; their ids are kept for the entries and
        // the filters.
        banco = AnadirCuenta(d, QStringLiteral("Banco"), Dinero::DesdeUnidades(100));
        caja = AnadirCuenta(d, QStringLiteral("Caja"), Dinero::DesdeUnidades(-40));
        for (tTabla *t : {&d.TblClases, &d.TblGrupos, &d.TblCuentas})
            t->Refresh();
    }
    void TearDown() override
    {
        tExcepcion::Instancia().FijarRegistroActivo(true);
        // resp must report itself complete, otherwise its Informe text is printed with the
        // failure.
        EXPECT_TRUE(resp.Completo()) << qPrintable(resp.Informe());
    }

    void Sql(const QString &sql)
    {
        // Each statement runs in its own transaction and is confirmed at once.
        tTransaccion t(d.DbVelquin);
        d.DbVelquin.Ejecutar(sql);
        t.Confirmar();
    }
    qint64 Apunte(const QDate &fecha, qint64 tipo, qint64 centimos, qint64 grupo = 50, qint64 cuenta = 0,
                  const QString &concepto = QStringLiteral("Apunte"))
    {
        // The class comes from the group divided by 10, so group 51 gives class 5, Casa. Account 0
        // stands for banco. The amount is in cents, so 2500 is 25,00.
        DatosApunte a;
        a.cuenta = cuenta ? cuenta : banco;
        a.clase = grupo / 10;
        a.grupo = grupo;
        a.tipo = tipo;
        a.fecha = fecha;
        a.importe = Dinero::DesdeCentimos(centimos);
        a.concepto = concepto;
        return AnadirApunte(d, a);
    }
    std::shared_ptr<tDocumentoInforme> Listado(const tOpcionesListadoApuntes &op, const QString &filtro = QString(),
                                               const tEtiquetasFiltro &etiquetas = tEtiquetasFiltro())
    {
        // The listing is opened before it is produced. The medidor sizes every text from its
        // length and point size alone.
        tListadoApuntes l(d, filtro, op, etiquetas, Formatos());
        l.Abrir();
        return Producir(l, medidor);
    }
    std::shared_ptr<tDocumentoInforme> Extracto(const tOpcionesListadoApuntes &op, const tFiltroApuntes &filtro)
    {
        // An extract takes its filter text from the same filter, and the period is set before
        // Abrir.
        tListadoApuntes l(d, TextoFiltroApuntes(filtro, d), op, tEtiquetasFiltro(), Formatos());
        l.FijarPeriodoExtracto({filtro.cuenta, filtro.fechaInicio, filtro.fechaFin});
        l.Abrir();
        return Producir(l, medidor);
    }
    std::shared_ptr<tDocumentoInforme> Catalogo(tListadoCatalogo tipo, tTabla &tabla, bool notas = false,
                                                bool alternativa = false)
    {
        // Builds the catalogue listing for the given table, with notes and the alternative
        // currency switched on or off.
        auto l = CrearListadoCatalogo(tipo, tabla, notas, alternativa, Formatos());
        return Producir(*l, medidor);
    }

    // The clock is fixed at 10/03/2025 09:00. Page footers print this date, and the accounts
    // catalogue expects it in the last-entry column.
    RelojFijo reloj{QDateTime(QDate(2025, 3, 10), QTime(9, 0))};
    Respondedor resp;
    DatosTemporales datos;
    TFormDatos d;
    MedidorFijo medidor;
    qint64 banco = 0, caja = 0;
};

} // namespace

TEST_F(ListadosTest, AgrupaPorMesesConSusPropiosPiesYTotales)
{
    // Two entries in February 2024 and one in January 2025 make two month groups, each with its
    // own footer.
    Apunte(QDate(2024, 2, 10), 0, 10000, 50, 0, QStringLiteral("Nómina"));
    Apunte(QDate(2024, 2, 15), 1, 2500, 51, 0, QStringLiteral("Recibo de la luz"));
    Apunte(QDate(2025, 1, 5), 0, 1000);
    tOpcionesListadoApuntes op;
    op.detallado = true;
    const auto doc = Listado(op);
    ASSERT_EQ(doc->NumPaginas(), 1);

    EXPECT_EQ(TextosBanda(*doc, 0, tBanda::CabeceraPagina),
              (QStringList{QStringLiteral("Listado de Apuntes Detallado"), TituloPrograma()}));
    const QStringList cabeceras = TextosBanda(*doc, 0, tBanda::CabeceraGrupo);
    EXPECT_EQ(cabeceras.first(), QStringLiteral("Febrero de 2024"));
    EXPECT_EQ(cabeceras.filter(QStringLiteral(" de 20")),
              (QStringList{QStringLiteral("Febrero de 2024"), QStringLiteral("Enero de 2025")}));
    // Without the alternative currency, only the euro amount heading appears.
    EXPECT_TRUE(cabeceras.contains(QStringLiteral("Importe (€)")));
    EXPECT_FALSE(cabeceras.contains(QStringLiteral("Importe (XYZ)")));

    // El gasto sale en negativo en su línea y suma en "Gastos"; la diferencia es ingresos menos gastos.
    EXPECT_EQ(TextosBanda(*doc, 0, tBanda::Detalle),
              (QStringList{QStringLiteral("10/02/2024"), QStringLiteral("I"), QStringLiteral("Casa"),
                           QStringLiteral("Comida"), QStringLiteral("100,00 €"), QStringLiteral("Contabilidad familiar"),
                           QStringLiteral("Nómina"), QStringLiteral("Banco"), QStringLiteral("15/02/2024"),
                           QStringLiteral("G"), QStringLiteral("Casa"), QStringLiteral("Luz"), QStringLiteral("-25,00 €"),
                           QStringLiteral("Contabilidad familiar"), QStringLiteral("Recibo de la luz"),
                           QStringLiteral("Banco"), QStringLiteral("05/01/2025"), QStringLiteral("I"),
                           QStringLiteral("Casa"), QStringLiteral("Comida"), QStringLiteral("10,00 €"),
                           QStringLiteral("Contabilidad familiar"), QStringLiteral("Apunte"), QStringLiteral("Banco")}));
    // In February, income of 100,00 and expenses of 25,00 give 75,00. January has no expense, so
    // it shows 0,00 and a difference of 10,00.
    EXPECT_EQ(TextosBanda(*doc, 0, tBanda::PieGrupo),
              (QStringList{QStringLiteral("Ingresos"), QStringLiteral("100,00 €"), QStringLiteral("Gastos"),
                           QStringLiteral("25,00 €"), QStringLiteral("Diferencia"), QStringLiteral("75,00 €"),
                           QStringLiteral("Ingresos"), QStringLiteral("10,00 €"), QStringLiteral("Gastos"),
                           QStringLiteral("0,00 €"), QStringLiteral("Diferencia"), QStringLiteral("10,00 €")}));
    // Totals over both months: 100 + 10 = 110,00 income, 25,00 expenses, 85,00 difference.
    EXPECT_EQ(TextosBanda(*doc, 0, tBanda::Resumen),
              (QStringList{QStringLiteral("Totales Ingresos y Gastos"), QStringLiteral("Ingresos"),
                           QStringLiteral("110,00 €"), QStringLiteral("Gastos"), QStringLiteral("25,00 €"),
                           QStringLiteral("Diferencia"), QStringLiteral("85,00 €")}));
    // El pie de febrero va antes que la cabecera de enero.
    EXPECT_LT(BuscarTexto(*doc, 0, QStringLiteral("75,00 €"))->y, BuscarTexto(*doc, 0, QStringLiteral("Enero de 2025"))->y);
    // The footer date is the fixed clock's date, not the date of any entry.
    EXPECT_EQ(TextosBanda(*doc, 0, tBanda::PiePagina),
              (QStringList{QStringLiteral("Fecha: 10/03/2025"), QStringLiteral("Página: 1")}));
}

TEST_F(ListadosTest, MonedaAlternativaConSuFactorYSusDecimales)
{
    // An income of 10,00 and an expense of 4,00 in May 2024.
    Apunte(QDate(2024, 5, 1), 0, 1000);
    Apunte(QDate(2024, 5, 2), 1, 400);
    tOpcionesListadoApuntes op;
    op.monedaAlternativa = true;
    // Both the summary and the detailed layout must show converted amounts; only the detailed one
    // adds an 'Importe (XYZ)' heading.
    for (bool detallado : {false, true}) {
        op.detallado = detallado;
        const auto doc = Listado(op);
        const QStringList detalle = TextosBanda(*doc, 0, tBanda::Detalle);
        EXPECT_TRUE(detalle.contains(QStringLiteral("25,00 XYZ"))) << detallado;
        EXPECT_TRUE(detalle.contains(QStringLiteral("-10,00 XYZ"))) << detallado;
        // En el pie, los tres totales convertidos: 10 − 4 = 6 → 15,00.
        const QStringList pie = TextosBanda(*doc, 0, tBanda::PieGrupo);
        EXPECT_TRUE(pie.contains(QStringLiteral("15,00 XYZ"))) << detallado;
        EXPECT_TRUE(pie.contains(QStringLiteral("10,00 XYZ"))) << detallado;
        // El importe convertido va justo debajo del importe principal.
        const auto principal = BuscarTexto(*doc, 0, QStringLiteral("10,00 €"));
        const auto convertido = BuscarTexto(*doc, 0, QStringLiteral("25,00 XYZ"));
        ASSERT_TRUE(principal && convertido);
        EXPECT_DOUBLE_EQ(convertido->x, principal->x);
        // The converted amount sits one line lower: 9 × 0.45 = 4.05 mm is MedidorFijo's line
        // height for a 9-point font.
        EXPECT_NEAR(convertido->y - principal->y, 9 * 0.45, 0.01);
        EXPECT_EQ(TextosBanda(*doc, 0, tBanda::CabeceraGrupo).contains(QStringLiteral("Importe (XYZ)")), detallado);
    }
}

TEST_F(ListadosTest, TextosDeLosFiltrosYTitulos)
{
    const struct {
        const char *inicio, *fin;
        const char *esperado;
    } fechas[] = {
        {"01/01/2025", "", "Desde 01/01/2025"},
        {"01/01/2025", "31/12/2025", "Desde 01/01/2025 hasta 31/12/2025"},
        {"", "31/12/2025", "Hasta 31/12/2025"},
        {"", "", "Todas las fechas"},
    };
    // Empty start and end dates read 'Todas las fechas'; with a single bound, only 'Desde' or
    // 'Hasta' appears.
    for (const auto &f : fechas)
        EXPECT_EQ(EtiquetasFiltro({}, {}, {}, {}, QString::fromUtf8(f.inicio), QString::fromUtf8(f.fin), {}, false).fecha,
                  QString::fromUtf8(f.esperado));
    // Empty arguments become the 'all' labels. The last flag decides whether transfers are
    // described as excluded or included.
    const tEtiquetasFiltro e =
        EtiquetasFiltro(QStringLiteral("Casa"), QString(), QString(), QStringLiteral("Luz"), QString(), QString(),
                        QStringLiteral("Gasto"), true);
    EXPECT_EQ(e.conta, QStringLiteral("Casa"));
    EXPECT_EQ(e.cuenta, QStringLiteral("Todas las cuentas"));
    EXPECT_EQ(e.clase, QStringLiteral("Todas las clases"));
    EXPECT_EQ(e.grupo, QStringLiteral("Luz"));
    EXPECT_EQ(e.tipoOperacion, QStringLiteral("Gasto (Traspasos no incluidos)"));
    EXPECT_EQ(EtiquetasFiltro({}, {}, {}, {}, {}, {}, {}, true).tipoOperacion,
              QStringLiteral("Todos (Traspasos no incluidos)"));
    EXPECT_EQ(EtiquetasFiltro({}, {}, {}, {}, {}, {}, {}, false).tipoOperacion,
              QStringLiteral("Todos (Traspasos incluidos)"));

    // A title combines extract or entries (saldos), detail or summary, and the order. The name
    // ignores the order, so two orders share 'Listado de Apuntes Resumido'.
    const struct {
        bool detallado, saldos;
        int orden;
        const char *titulo, *nombre;
    } titulos[] = {
        {false, false, OrdenMeses, "Apuntes (Resumen) - Ordenado por meses", "Listado de Apuntes Resumido"},
        {true, false, OrdenContas, "Apuntes (Detalle) - Ordenado por contabilidades", "Listado de Apuntes Detallado"},
        {true, true, OrdenCuentas, "Extractos (Detalle) - Ordenado por cuentas", "Listado de Extractos Detallado"},
        {false, true, OrdenGrupos, "Extractos (Resumen) - Ordenado por grupos", "Listado de Extractos Resumido"},
        {false, false, OrdenClases, "Apuntes (Resumen) - Ordenado por clases", "Listado de Apuntes Resumido"},
    };
    for (const auto &t : titulos) {
        tOpcionesListadoApuntes op;
        op.detallado = t.detallado;
        op.saldos = t.saldos;
        op.orden = t.orden;
        EXPECT_EQ(TituloListadoApuntes(op), QString::fromUtf8(t.titulo));
        EXPECT_EQ(NombreListadoApuntes(op), QString::fromUtf8(t.nombre));
    }

    // En el listado: el título y los filtros, con sus encabezados, en cada página.
    Apunte(QDate(2025, 1, 3), 1, 500);
    tOpcionesListadoApuntes op;
    op.orden = OrdenClases;
    // The filter text is raw SQL on fecha, while the labels are built separately. The Titulo band
    // lists each label heading followed by its value.
    const auto doc = Listado(op, QStringLiteral("(fecha >= '2025-01-01')"),
                             EtiquetasFiltro({}, {}, {}, {}, QStringLiteral("01/01/2025"), {}, {}, false));
    EXPECT_EQ(TextosBanda(*doc, 0, tBanda::Titulo),
              (QStringList{QStringLiteral("Apuntes (Resumen) - Ordenado por clases"), QStringLiteral("Contabilidad"),
                           QStringLiteral("Todas las contabilidades"), QStringLiteral("Clase"),
                           QStringLiteral("Todas las clases"), QStringLiteral("Fecha"), QStringLiteral("Desde 01/01/2025"),
                           QStringLiteral("Cuenta"), QStringLiteral("Todas las cuentas"), QStringLiteral("Grupo"),
                           QStringLiteral("Todos los grupos"), QStringLiteral("Tipo de Operación"),
                           QStringLiteral("Todos (Traspasos incluidos)")}));
}

TEST_F(ListadosTest, ElFiltroDejaSoloSusApuntesYUnFiltroMaloNoSeLanza)
{
    Apunte(QDate(2024, 12, 31), 0, 700);
    Apunte(QDate(2025, 1, 1), 1, 300);
    Apunte(QDate(2025, 2, 1), 0, 200, 60, caja);
    tOpcionesListadoApuntes op;
    // Of the three entries, only the 2025 banco one passes. Filtering the detail texts on '/'
    // keeps just the dates, leaving 01/01/2025.
    const auto doc = Listado(op, QStringLiteral("(pcuenta = %1) and (fecha >= '2025-01-01')").arg(banco));
    EXPECT_EQ(TextosBanda(*doc, 0, tBanda::Detalle).filter(QStringLiteral("/")),
              QStringList{QStringLiteral("01/01/2025")});

    try {
        // A filter with a second statement after ';' must be refused with ErrorVelquin.
        SqlListadoApuntes(QStringLiteral("pcuenta = 1; drop table bdapuntes"), OrdenMeses);
        ADD_FAILURE() << "filtro aceptado";
    } catch (const ErrorVelquin &) {
    }
    // Ordering by groups sorts by class, group, date and then record id.
    EXPECT_EQ(SqlListadoApuntes(QString(), OrdenGrupos).last(), QStringLiteral("order by pclase, pgrupo, fecha, idregistro"));
}

TEST_F(ListadosTest, ExtractoPorCuentasConLosSaldosDeCadaApunte)
{
    // Two Banco entries around one Caja entry, dated 2, 3 and 4 January 2024.
    Apunte(QDate(2024, 1, 2), 1, 3000, 50, banco);
    Apunte(QDate(2024, 1, 3), 0, 1000, 60, caja);
    Apunte(QDate(2024, 1, 4), 0, 500, 50, banco);
    tOpcionesListadoApuntes op;
    op.saldos = true;
    op.orden = OrdenCuentas;
    op.monedaAlternativa = true;
    const auto doc = Listado(op);
    // Grouped by account, each account name opens its own header; the regex keeps only those exact
    // names.
    EXPECT_EQ(TextosBanda(*doc, 0, tBanda::CabeceraGrupo).filter(QRegularExpression(QStringLiteral("^(Banco|Caja)$"))),
              (QStringList{QStringLiteral("Banco"), QStringLiteral("Caja")}));
    // Banco goes 100 - 30 = 70, then + 5 = 75, and Caja goes -40 + 10 = -30. Each row gives amount
    // and balance, then both × 2.5, so -30,00 becomes -75,00 XYZ. Banco's rows come first although
    // Caja's entry falls between them by date.
    EXPECT_EQ(TextosBanda(*doc, 0, tBanda::Detalle),
              (QStringList{QStringLiteral("02/01/2024"), QStringLiteral("G"), QStringLiteral("Comida"),
                           QStringLiteral("Apunte"), QStringLiteral("-30,00 €"), QStringLiteral("70,00 €"),
                           QStringLiteral("-75,00 XYZ"), QStringLiteral("175,00 XYZ"),
                           QStringLiteral("04/01/2024"), QStringLiteral("I"), QStringLiteral("Comida"),
                           QStringLiteral("Apunte"), QStringLiteral("5,00 €"), QStringLiteral("75,00 €"),
                           QStringLiteral("12,50 XYZ"), QStringLiteral("187,50 XYZ"),
                           QStringLiteral("03/01/2024"), QStringLiteral("I"), QStringLiteral("Ventas"),
                           QStringLiteral("Apunte"), QStringLiteral("10,00 €"), QStringLiteral("-30,00 €"),
                           QStringLiteral("25,00 XYZ"), QStringLiteral("-75,00 XYZ")}));
}

TEST_F(ListadosTest, CabecerasDeGrupoSegunElOrdenYNotasSoloEnLosDetallados)
{
    // One expense of 12,00 in Luz, class Casa, with a note written straight into BdApuntes.
    const qint64 id = Apunte(QDate(2024, 6, 1), 1, 1200, 51);
    Sql(QStringLiteral("UPDATE BdApuntes SET mNotas = 'Lectura de junio' WHERE IdRegistro = %1").arg(id));
    tOpcionesListadoApuntes op;
    op.orden = OrdenGrupos;
    op.notas = true;
    // Resumido: sin notas aunque se pidan; listado: "Clase - Grupo".
    auto doc = Listado(op);
    EXPECT_EQ(TextosBanda(*doc, 0, tBanda::CabeceraGrupo).first(), QStringLiteral("Casa - Luz"));
    EXPECT_FALSE(TextosDocumento(*doc).contains(QStringLiteral("Notas:")));
    // Detallado: la línea de notas en cursiva; extracto por grupos: solo el grupo.
    op.detallado = true;
    op.saldos = true;
    doc = Listado(op);
    EXPECT_EQ(TextosBanda(*doc, 0, tBanda::CabeceraGrupo).first(), QStringLiteral("Luz"));
    const auto notas = BuscarTexto(*doc, 0, QStringLiteral("Lectura de junio"));
    ASSERT_TRUE(notas);
    EXPECT_EQ(notas->estilo, EstiloCursiva);
    EXPECT_TRUE(BuscarTexto(*doc, 0, QStringLiteral("Notas:")));
    EXPECT_EQ(doc->columnas.last(), QStringLiteral("Notas"));
    const QStringList csv = QString::fromUtf8(doc->Csv().mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(csv.size(), 2);
    // The CSV row holds the amount as a plain signed number, -12,00, and ends with the note text.
    EXPECT_TRUE(csv[1].startsWith(QStringLiteral("01/06/2024;G;Casa;Luz;-12,00;"))) << csv[1].toStdString();
    EXPECT_TRUE(csv[1].endsWith(QStringLiteral(";Lectura de junio"))) << csv[1].toStdString();
}

TEST_F(ListadosTest, LaCabeceraDelMesSeRepiteEnLaPaginaSiguiente)
{
    // Forty expenses all in March 2024 (day 1 + i % 28) overflow one page, so one month group
    // spans every page.
    for (int i = 0; i < 40; ++i)
        Apunte(QDate(2024, 3, 1 + i % 28), 1, 100 + i);
    tOpcionesListadoApuntes op;
    op.detallado = true;
    const auto doc = Listado(op);
    ASSERT_GE(doc->NumPaginas(), 2);
    for (int p = 0; p < doc->NumPaginas(); ++p) {
        // Each page repeats the month header and the title, and numbers itself in the footer.
        EXPECT_EQ(TextosBanda(*doc, p, tBanda::CabeceraGrupo).first(), QStringLiteral("Marzo de 2024")) << p;
        EXPECT_EQ(TextosBanda(*doc, p, tBanda::Titulo).first(), QStringLiteral("Apuntes (Detalle) - Ordenado por meses"));
        EXPECT_EQ(TextosBanda(*doc, p, tBanda::PiePagina).last(), QStringLiteral("Página: %1").arg(p + 1));
    }
    // The month footer is printed once, on the last page only.
    EXPECT_EQ(TextosBanda(*doc, doc->NumPaginas() - 1, tBanda::PieGrupo).count(QStringLiteral("Gastos")), 1);
}

// El CSV, leído como lo lee una hoja de cálculo: una columna por campo con su
// cabecera, los textos enteros (aunque en la página no quepan), los importes como
// números y los textos que empiezan como una fórmula con una comilla delante.
TEST_F(ListadosTest, ElCsvSeLeeEnUnaHojaDeCalculoConTextosEnterosYNumeros)
{
    // A 50-character concept that does not fit its column on the page.
    const QString largo = QStringLiteral("Cuota anual de la asociación de vecinos del barrio");
    ASSERT_EQ(largo.size(), 50);
    // The notes mix CRLF, LF, ';' and quotes, plus 45 extra lines. Single quotes are doubled for
    // the SQL literal.
    const QString notas = QStringLiteral("Primera línea\r\nSegunda; con \"comillas\"\n") + QStringLiteral("más\n").repeated(45);
    const qint64 id = Apunte(QDate(2024, 4, 1), 0, 125000, 60, 0, largo);
    Sql(QStringLiteral("UPDATE BdApuntes SET mNotas = '%1' WHERE IdRegistro = %2").arg(QString(notas).replace("'", "''")).arg(id));
    // Each text starts with a character a spreadsheet reads as a formula: =, +, @, - or tab. All
    // are saved as 25,00 expenses in Luz.
    const QStringList hostiles = {QStringLiteral("=HYPERLINK(\"http://x.example\";\"Ver\")"),
                                  QStringLiteral("+cmd|' /C calc'!A0"), QStringLiteral("@SUM(A1:A9)"),
                                  QStringLiteral("-1+1"), QStringLiteral("\t=1")};
    for (const QString &h : hostiles)
        Apunte(QDate(2024, 4, 2), 1, 2500, 51, 0, h);

    tOpcionesListadoApuntes op;
    op.detallado = true;
    op.notas = true;
    op.monedaAlternativa = true;
    const auto doc = Listado(op);
    // En la página el concepto no cabe y se recorta.
    const QStringList textos = TextosDocumento(*doc);
    // On the page the concept is cut and ends with an ellipsis.
    EXPECT_FALSE(textos.contains(largo));
    EXPECT_TRUE(std::any_of(textos.cbegin(), textos.cend(), [](const QString &t) {
        return t.startsWith(QStringLiteral("Cuota anual")) && t.endsWith(QStringLiteral("…"));
    }));

    // The parsed CSV has the header, the long-concept row and one row per hostile text. Each row
    // has as many cells as there are headings, embedded ';' and line breaks included.
    const QList<QStringList> filas = FilasCsv(doc->Csv());
    ASSERT_EQ(filas.size(), 1 + 1 + hostiles.size());
    const QStringList cabecera{QStringLiteral("Fecha"), QStringLiteral("Tipo"), QStringLiteral("Clase"),
                               QStringLiteral("Grupo"), QStringLiteral("Importe (€)"), QStringLiteral("Contabilidad"),
                               QStringLiteral("Concepto"), QStringLiteral("Importe (XYZ)"), QStringLiteral("Cuenta"),
                               QStringLiteral("Notas")};
    EXPECT_EQ(filas[0], cabecera);
    for (const QStringList &f : filas)
        EXPECT_EQ(f.size(), cabecera.size()) << f.join('|').toStdString();
    auto celda = [&](int fila, const char *columna) { return filas[fila].value(cabecera.indexOf(QString::fromUtf8(columna))); };
    EXPECT_EQ(celda(1, "Concepto"), largo);
    // 125000 cents are 1250,00 with no thousands separator, and × 2.5 gives 3125,00.
    EXPECT_EQ(celda(1, "Importe (€)"), QStringLiteral("1250,00"));
    EXPECT_EQ(celda(1, "Importe (XYZ)"), QStringLiteral("3125,00"));
    EXPECT_EQ(celda(1, "Fecha"), QStringLiteral("01/04/2024"));
    EXPECT_EQ(celda(1, "Tipo"), QStringLiteral("I"));
    // Inside the cell, CRLF becomes LF and the trailing newline is gone.
    EXPECT_EQ(celda(1, "Notas"), QString(notas).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).trimmed());
    for (int i = 0; i < hostiles.size(); ++i) {
        // Concepts get a leading quote. The amounts start with '-' yet stay numbers: -25,00, and
        // -25 × 2.5 = -62,50.
        EXPECT_EQ(celda(2 + i, "Concepto"), QLatin1Char('\'') + hostiles[i]) << i;
        EXPECT_EQ(celda(2 + i, "Importe (€)"), QStringLiteral("-25,00")) << i; // un número negativo no se toca
        EXPECT_EQ(celda(2 + i, "Importe (XYZ)"), QStringLiteral("-62,50")) << i;
    }
}

// Extracto de Banco (saldo inicial 100) en enero de 2025 con apuntes antes, dentro y
// después del periodo: el saldo anterior y el final salen en la página y en el CSV, y
// saldo anterior + ingresos − gastos (+ lo que el filtro deja fuera) = saldo final,
// contra las cuentas hechas a mano.
TEST_F(ListadosTest, ExtractoConSaldoAnteriorYSaldoFinal)
{
    Apunte(QDate(2024, 12, 20), 0, 5000);                 // antes: +50,00
    Apunte(QDate(2024, 12, 31), 1, 3000);                 // antes: -30,00
    Apunte(QDate(2025, 1, 1), 1, 1234);                   // dentro: -12,34
    Apunte(QDate(2025, 1, 15), 0, 100000, 60);            // dentro: +1.000,00
    Apunte(QDate(2025, 1, 31), 1, 66, 51);                // dentro: -0,66
    Apunte(QDate(2025, 2, 1), 0, 9999);                   // después: +99,99
    Apunte(QDate(2025, 1, 10), 0, 70000, 50, caja);       // otra cuenta
    // A mano: anterior 100 + 50 - 30 = 120,00; enero +1.000,00 -13,00; final 1.107,00; febrero +99,99.
    const struct {
        const char *caso;
        QDate desde, hasta;
        qint64 tipo;
        const char *anterior, *ingresos, *gastos, *fuera, *final, *fechaFinal;
    } casos[] = {
        {"enero", {2025, 1, 1}, {2025, 1, 31}, -1, "120,00", "1.000,00", "13,00", nullptr, "1.107,00", "31/01/2025"},
        {"enero, solo gastos", {2025, 1, 1}, {2025, 1, 31}, 1, "120,00", "0,00", "13,00", "1.000,00", "1.107,00", "31/01/2025"},
        {"desde enero", {2025, 1, 1}, {}, -1, "120,00", "1.099,99", "13,00", nullptr, "1.206,99", "01/02/2025"},
        {"sin fechas", {}, {}, -1, "100,00", "1.149,99", "43,00", nullptr, "1.206,99", "01/02/2025"},
        {"hasta el 31/12", {}, {2024, 12, 31}, -1, "100,00", "50,00", "30,00", nullptr, "120,00", "31/12/2024"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        tFiltroApuntes f;
        f.cuenta = banco;
        f.fechaInicio = c.desde;
        f.fechaFin = c.hasta;
        // A type of -1 lists every type. Type 1 keeps only expenses, so January's 1.000,00 income
        // ends up as unlisted movements.
        f.tipoOperacion = c.tipo;
        tOpcionesListadoApuntes op;
        op.saldos = true;
        const auto doc = Extracto(op, f);
        const QString euros = QStringLiteral(" €");
        // Without a start date the opening band has no date, and the previous balance is the
        // initial 100,00.
        QStringList apertura{QStringLiteral("Saldo anterior"), QString::fromUtf8(c.anterior) + euros};
        if (c.desde.isValid())
            apertura.prepend(FechaATexto(c.desde));
        EXPECT_EQ(TextosBanda(*doc, 0, tBanda::Apertura), apertura);
        QStringList resumen{QStringLiteral("Totales Ingresos y Gastos"), QStringLiteral("Ingresos"),
                            QString::fromUtf8(c.ingresos) + euros, QStringLiteral("Gastos"), QString::fromUtf8(c.gastos) + euros,
                            QStringLiteral("Diferencia")};
        // The summary sits on the last page. The text after 'Diferencia' is its amount, skipped by
        // starting at resumen.size() + 1.
        const QStringList enPagina = TextosBanda(*doc, doc->NumPaginas() - 1, tBanda::Resumen);
        ASSERT_GE(enPagina.size(), resumen.size() + 3);
        EXPECT_EQ(enPagina.mid(0, resumen.size()), resumen);
        QStringList cierre;
        if (c.fuera)
            cierre << QStringLiteral("Movimientos de la cuenta no listados") << QString::fromUtf8(c.fuera) + euros;
        // The closing date is the end date when one is given. Otherwise, in these cases, it is the
        // last listed entry's date, 01/02/2025 for 'desde enero'.
        cierre << QString::fromUtf8(c.fechaFinal) << QStringLiteral("Saldo final") << QString::fromUtf8(c.final) + euros;
        EXPECT_EQ(enPagina.mid(resumen.size() + 1), cierre);

        // CSV: la primera fila es el saldo anterior y la última el saldo final; la suma de la
        // columna de importes es la diferencia entre los dos.
        const QList<QStringList> filas = FilasCsv(doc->Csv());
        ASSERT_GE(filas.size(), 3);
        const QStringList cab = filas[0];
        EXPECT_EQ(cab, (QStringList{"Fecha", "Tipo", "Grupo", "Concepto", "Importe (€)", "Saldo (€)"}));
        // Numbers are read the Spanish way, so '1107,00' is 1107 and an empty cell reads as 0.
        auto numero = [](QString t) { return QLocale(QLocale::Spanish).toDouble(t); };
        EXPECT_EQ(filas[1], (QStringList{c.desde.isValid() ? FechaATexto(c.desde) : QString(), QString(),
                                         QString(), QStringLiteral("Saldo anterior"), QString(),
                                         QString::fromUtf8(c.anterior).remove('.')}));
        EXPECT_EQ(filas.last(), (QStringList{QString::fromUtf8(c.fechaFinal), QString(), QString(), QStringLiteral("Saldo final"),
                                             QString(), QString::fromUtf8(c.final).remove('.')}));
        double suma = 0;
        for (const QStringList &fila : filas.mid(1))
            suma += numero(fila.value(4));
        // The amount column summed over all rows must equal final minus previous balance. For
        // 'enero': -12,34 + 1000 - 0,66 = 987 = 1107 - 120. In 'solo gastos' this holds only if
        // the 1.000,00 left out also appears in that column.
        EXPECT_NEAR(suma, numero(filas.last()[5]) - numero(filas[1][5]), 1e-9);
        // Sin filtros de más, el saldo del último apunte listado es el saldo final.
        if (!c.fuera) {
            // With no type filter, the last entry row has the same balance as the final row.
            EXPECT_EQ(filas[filas.size() - 2][5], filas.last()[5]);
        }
    }
}

// --------------------------------------------------------------- Catálogos

TEST_F(ListadosTest, CuentasConLaSumaDeSusSaldos)
{
    // Accounts with the alternative currency: each row shows the initial balance and the balance
    // in euros, then both × 2.5.
    const auto doc = Catalogo(tListadoCatalogo::Cuentas, d.TblCuentas, false, true);
    EXPECT_EQ(TextosBanda(*doc, 0, tBanda::CabeceraPagina).first(), QStringLiteral("Listado de Cuentas"));
    EXPECT_EQ(TextosBanda(*doc, 0, tBanda::Titulo), QStringList{QStringLiteral("Cuentas")});
    EXPECT_EQ(TextosBanda(*doc, 0, tBanda::CabeceraColumnas),
              (QStringList{QStringLiteral("Cuenta"), QStringLiteral("Abrev."), QStringLiteral("Apuntes"),
                           QStringLiteral("Ult. Apunte"), QStringLiteral("Saldo Inicial"), QStringLiteral("Saldo")}));
    EXPECT_EQ(TextosBanda(*doc, 0, tBanda::Detalle),
              (QStringList{QStringLiteral("Banco"), QStringLiteral("Banco"), QStringLiteral("0"),
                           QStringLiteral("10/03/2025"), QStringLiteral("100,00 €"), QStringLiteral("100,00 €"),
                           QStringLiteral("250,00 XYZ"), QStringLiteral("250,00 XYZ"), QStringLiteral("Caja"),
                           QStringLiteral("Caja"), QStringLiteral("0"), QStringLiteral("10/03/2025"),
                           QStringLiteral("-40,00 €"), QStringLiteral("-40,00 €"), QStringLiteral("-100,00 XYZ"),
                           QStringLiteral("-100,00 XYZ")}));
    // The sum of balances is 100 - 40 = 60,00, or 150,00 XYZ.
    EXPECT_EQ(TextosBanda(*doc, 0, tBanda::Resumen),
              (QStringList{QStringLiteral("Suma Saldos"), QStringLiteral("60,00 €"), QStringLiteral("150,00 XYZ")}));
}

TEST_F(ListadosTest, GruposConLaCabeceraDeClaseCadaVezQueCambia)
{
    // Por nombre de grupo: Comida (Casa), Luz (Casa), Traspasos (Grupos Especiales), Ventas (Taller).
    Sql(QStringLiteral("INSERT INTO BdGrupos (pClase, Grupo, GrupoAbrev, IndGrupo) VALUES (5, 'Viajes', 'Via', 52)"));
    d.TblGrupos.FijarIndice(QStringLiteral("IndGrupos2"));
    const auto doc = Catalogo(tListadoCatalogo::Grupos, d.TblGrupos);
    // The groups listing has no title band. A class header is printed each time the class changes
    // from one row to the next.
    EXPECT_TRUE(TextosBanda(*doc, 0, tBanda::Titulo).isEmpty());
    EXPECT_EQ(TextosBanda(*doc, 0, tBanda::CabeceraGrupo),
              (QStringList{QStringLiteral("Grupos de la clase Casa"), QStringLiteral("Grupos de la clase Grupos Especiales"),
                           QStringLiteral("Grupos de la clase Taller"), QStringLiteral("Grupos de la clase Casa")}));
    EXPECT_EQ(TextosBanda(*doc, 0, tBanda::Detalle).mid(0, 3),
              (QStringList{QStringLiteral("Casa"), QStringLiteral("Comida"), QStringLiteral("Com")}));
}

TEST_F(ListadosTest, ContabilidadesYClasesConSusNotas)
{
    // Notes with CRLF print as separate lines after a 'Notas:' label, from the fifth detail text
    // on.
    Sql(QStringLiteral("UPDATE BdContas SET mNotas = 'Primera línea\r\nSegunda línea' WHERE IndConta = 1"));
    d.TblContas.Refresh();
    auto doc = Catalogo(tListadoCatalogo::Contas, d.TblContas, true);
    EXPECT_EQ(TextosBanda(*doc, 0, tBanda::Titulo), QStringList{QStringLiteral("Contabilidades")});
    QStringList detalle = TextosBanda(*doc, 0, tBanda::Detalle);
    EXPECT_EQ(detalle.mid(4), (QStringList{QStringLiteral("Notas:"), QStringLiteral("Primera línea"),
                                           QStringLiteral("Segunda línea")}));
    // With notes off, the label disappears altogether.
    doc = Catalogo(tListadoCatalogo::Contas, d.TblContas, false);
    EXPECT_FALSE(TextosDocumento(*doc).contains(QStringLiteral("Notas:")));

    doc = Catalogo(tListadoCatalogo::Clases, d.TblClases, true);
    detalle = TextosBanda(*doc, 0, tBanda::Detalle);
    EXPECT_EQ(detalle.mid(0, 5), (QStringList{QStringLiteral("Casa"), QStringLiteral("Casa"), QStringLiteral("Notas:"),
                                              QStringLiteral("Gastos de la casa"), QStringLiteral("Grupos Especiales")}));
    // Only Casa has notes; Taller and Grupos Especiales print no notes line.
    EXPECT_EQ(detalle.count(QStringLiteral("Notas:")), 1); // las clases sin notas no llevan la línea
}

TEST_F(ListadosTest, PeriodicosConLaLetraYElSignoDelImporte)
{
    // Two periodic entries, of types 10 and 30, and one periodic transfer. As the expected texts
    // show, stored amounts print at 1/10000 of their value, so 300000 prints as 30,00 €.
    Sql(QStringLiteral(
        "INSERT INTO BdPeriodicos (pTipoPeriodico, FechaInicio, FechaFin, fActivo, Frecuencia, Descripcion, pConta, "
        "pCuenta, pTipoOperacion, pClase, pGrupo, Concepto, Importe) VALUES "
        "(30, '2025-01-31', '2025-06-30', 1, 1, 'Alquiler', 1, %1, 1, 5, 50, 'Piso', 300000), "
        "(10, '2025-01-01', '2025-12-31', 0, 15, 'Paga', 1, %1, 0, 6, 60, 'Extra', 10000000)")
            .arg(banco));
    Sql(QStringLiteral("INSERT INTO BdTraspasosPer (pTipoPeriodico, FechaInicio, FechaFin, fActivo, Frecuencia, "
                       "Descripcion, pConta, pCuentaEnv, pCuentaRec, Concepto, Importe) VALUES "
                       "(30, '2025-08-31', '2025-12-31', 1, 2, 'Ahorro', 1, %1, %2, 'A la caja', 500000)")
            .arg(banco)
            .arg(caja));
    // The tables are opened after the raw inserts so they load the new rows.
    d.TblTiposPeriodicos.Abrir();
    d.TblPeriodicos.Abrir();
    d.TblTraspasosPer.Abrir();

    auto doc = Catalogo(tListadoCatalogo::Periodicos, d.TblPeriodicos);
    EXPECT_EQ(TextosBanda(*doc, 0, tBanda::CabeceraPagina).first(), QStringLiteral("Listado de Apuntes Periódicos"));
    EXPECT_EQ(TextosBanda(*doc, 0, tBanda::Titulo), QStringList{QStringLiteral("Apuntes Periódicos")});
    // Rows are grouped by periodic type: Paga under 'Periódico Días', Alquiler under 'Periódico
    // Meses'.
    EXPECT_EQ(TextosBanda(*doc, 0, tBanda::CabeceraGrupo),
              (QStringList{QStringLiteral("Periódico Días"), QStringLiteral("Periódico Meses")}));
    // Operation type 0 prints 'I' with a positive amount; type 1 prints 'G' with a negative one.
    // fActivo 1 and 0 print 'Sí' and 'No'. The frequency is spelled out with its type's unit, as
    // in 'Cada 15 días' or 'Cada 1 mes'.
    EXPECT_EQ(TextosBanda(*doc, 0, tBanda::Detalle),
              (QStringList{QStringLiteral("Paga"), QStringLiteral("No"), QStringLiteral("I"), QStringLiteral("Taller"),
                           QStringLiteral("1.000,00 €"), QStringLiteral("01/01/2025"), QStringLiteral("31/12/2025"),
                           QStringLiteral("Contabilidad familiar"), QStringLiteral("Ventas"), QStringLiteral("Cada 15 días"),
                           QStringLiteral("Banco"), QStringLiteral("Extra"), QStringLiteral("Alquiler"),
                           QStringLiteral("Sí"), QStringLiteral("G"), QStringLiteral("Casa"), QStringLiteral("-30,00 €"),
                           QStringLiteral("31/01/2025"), QStringLiteral("30/06/2025"), QStringLiteral("Contabilidad familiar"),
                           QStringLiteral("Comida"), QStringLiteral("Cada 1 mes"), QStringLiteral("Banco"),
                           QStringLiteral("Piso")}));

    doc = Catalogo(tListadoCatalogo::TraspasosPer, d.TblTraspasosPer);
    EXPECT_EQ(TextosBanda(*doc, 0, tBanda::Titulo), QStringList{QStringLiteral("Traspasos Periódicos")});
    EXPECT_EQ(TextosBanda(*doc, 0, tBanda::CabeceraColumnas).mid(0, 4),
              (QStringList{QStringLiteral("Descripción"), QStringLiteral("Activo"), QStringLiteral("Grupo"),
                           QStringLiteral("Importe")}));
    // The transfer shows 'Traspasos' as its group and lists the sending and receiving accounts
    // last, Banco then Caja.
    EXPECT_EQ(TextosBanda(*doc, 0, tBanda::Detalle),
              (QStringList{QStringLiteral("Ahorro"), QStringLiteral("Sí"), QStringLiteral("Traspasos"),
                           QStringLiteral("50,00 €"), QStringLiteral("31/08/2025"), QStringLiteral("31/12/2025"),
                           QStringLiteral("Contabilidad familiar"), QStringLiteral("A la caja"), QStringLiteral("Cada 2 meses"),
                           QStringLiteral("Banco"), QStringLiteral("Caja")}));
}

TEST(NotasEnListado, SeImprimenSiNuncaSeGuardaronOSiLaOpcionEstaPuesta)
{
    // After Limpiar, notes print because none has ever been saved, as checked here for Cuentas.
    tOpciones o;
    o.Limpiar();
    EXPECT_TRUE(NotasEnListado(tListadoCatalogo::Cuentas, o));
    // Once notes are saved, each listing prints them only while its own option is on. Each option
    // is reset after its check so the cases stay independent.
    o.FijarNotasIniciadas(true);
    const struct {
        tListadoCatalogo tipo;
        void (tOpciones::*fijar)(bool);
    } casos[] = {
        {tListadoCatalogo::Contas, &tOpciones::FijarNotasContas},
        {tListadoCatalogo::Cuentas, &tOpciones::FijarNotasCuentas},
        {tListadoCatalogo::Clases, &tOpciones::FijarNotasClases},
        {tListadoCatalogo::Grupos, &tOpciones::FijarNotasGrupos},
        {tListadoCatalogo::Periodicos, &tOpciones::FijarNotasPeriodicos},
        {tListadoCatalogo::TraspasosPer, &tOpciones::FijarNotasTraspasosPeriodicos},
    };
    for (const auto &c : casos) {
        EXPECT_FALSE(NotasEnListado(c.tipo, o));
        (o.*c.fijar)(true);
        EXPECT_TRUE(NotasEnListado(c.tipo, o));
        (o.*c.fijar)(false);
    }
}
