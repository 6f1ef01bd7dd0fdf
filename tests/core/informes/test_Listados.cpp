// Listados de apuntes y extractos, y los de catálogos y operaciones periódicas,
// sobre una carpeta de datos pequeña: grupos, signos, sumas, moneda alternativa
// y textos de los filtros, tal como quedan en las páginas.
#include <gtest/gtest.h>
#include <QRegularExpression>

#include "../datos/ApoyoDatos.h"
#include "ApoyoInformes.h"
#include "core/Excepcion.h"
#include "core/Opciones.h"
#include "core/TextosFijos.h"
#include "core/informes/ListadoApuntes.h"
#include "core/informes/ListadosCatalogos.h"
#include "support/Respondedor.h"

using namespace velquin;
using namespace velquin::pruebas;

namespace {

// Formatos fijos: euros con dos decimales y la moneda alternativa "XYZ" con factor 2,5.
tFormatosImporte Formatos()
{
    tFormatosImporte f(QStringLiteral("#,##0.00 €"), QStringLiteral("#,##0.00 XYZ"), 2.5);
    f.FijarSimbolos(QStringLiteral("€"), QStringLiteral("XYZ"));
    return f;
}

// Clases Casa (5) y Taller (6); grupos Comida (50, Casa), Luz (51, Casa), Ventas (60, Taller);
// cuentas Banco (saldo inicial 100) y Caja (-40).
class ListadosTest : public ::testing::Test {
protected:
    void SetUp() override
    {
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
        banco = AnadirCuenta(d, QStringLiteral("Banco"), Dinero::DesdeUnidades(100));
        caja = AnadirCuenta(d, QStringLiteral("Caja"), Dinero::DesdeUnidades(-40));
        for (tTabla *t : {&d.TblClases, &d.TblGrupos, &d.TblCuentas})
            t->Refresh();
    }
    void TearDown() override
    {
        tExcepcion::Instancia().FijarRegistroActivo(true);
        EXPECT_TRUE(resp.Completo()) << qPrintable(resp.Informe());
    }

    void Sql(const QString &sql)
    {
        tTransaccion t(d.DbVelquin);
        d.DbVelquin.Ejecutar(sql);
        t.Confirmar();
    }
    qint64 Apunte(const QDate &fecha, qint64 tipo, qint64 centimos, qint64 grupo = 50, qint64 cuenta = 0,
                  const QString &concepto = QStringLiteral("Apunte"))
    {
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
        tListadoApuntes l(d, filtro, op, etiquetas, Formatos());
        l.Abrir();
        return Producir(l, medidor);
    }
    std::shared_ptr<tDocumentoInforme> Catalogo(tListadoCatalogo tipo, tTabla &tabla, bool notas = false,
                                                bool alternativa = false)
    {
        auto l = CrearListadoCatalogo(tipo, tabla, notas, alternativa, Formatos());
        return Producir(*l, medidor);
    }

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
    EXPECT_EQ(TextosBanda(*doc, 0, tBanda::PieGrupo),
              (QStringList{QStringLiteral("Ingresos"), QStringLiteral("100,00 €"), QStringLiteral("Gastos"),
                           QStringLiteral("25,00 €"), QStringLiteral("Diferencia"), QStringLiteral("75,00 €"),
                           QStringLiteral("Ingresos"), QStringLiteral("10,00 €"), QStringLiteral("Gastos"),
                           QStringLiteral("0,00 €"), QStringLiteral("Diferencia"), QStringLiteral("10,00 €")}));
    EXPECT_EQ(TextosBanda(*doc, 0, tBanda::Resumen),
              (QStringList{QStringLiteral("Totales Ingresos y Gastos"), QStringLiteral("Ingresos"),
                           QStringLiteral("110,00 €"), QStringLiteral("Gastos"), QStringLiteral("25,00 €"),
                           QStringLiteral("Diferencia"), QStringLiteral("85,00 €")}));
    // El pie de febrero va antes que la cabecera de enero.
    EXPECT_LT(BuscarTexto(*doc, 0, QStringLiteral("75,00 €"))->y, BuscarTexto(*doc, 0, QStringLiteral("Enero de 2025"))->y);
    EXPECT_EQ(TextosBanda(*doc, 0, tBanda::PiePagina),
              (QStringList{QStringLiteral("Fecha: 10/03/2025"), QStringLiteral("Página: 1")}));
}

TEST_F(ListadosTest, MonedaAlternativaConSuFactorYSusDecimales)
{
    Apunte(QDate(2024, 5, 1), 0, 1000);
    Apunte(QDate(2024, 5, 2), 1, 400);
    tOpcionesListadoApuntes op;
    op.monedaAlternativa = true;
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
    for (const auto &f : fechas)
        EXPECT_EQ(EtiquetasFiltro({}, {}, {}, {}, QString::fromUtf8(f.inicio), QString::fromUtf8(f.fin), {}, false).fecha,
                  QString::fromUtf8(f.esperado));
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
    const auto doc = Listado(op, QStringLiteral("(pcuenta = %1) and (fecha >= '2025-01-01')").arg(banco));
    EXPECT_EQ(TextosBanda(*doc, 0, tBanda::Detalle).filter(QStringLiteral("/")),
              QStringList{QStringLiteral("01/01/2025")});

    try {
        SqlListadoApuntes(QStringLiteral("pcuenta = 1; drop table bdapuntes"), OrdenMeses);
        ADD_FAILURE() << "filtro aceptado";
    } catch (const ErrorVelquin &) {
    }
    EXPECT_EQ(SqlListadoApuntes(QString(), OrdenGrupos).last(), QStringLiteral("order by pclase, pgrupo, fecha, idregistro"));
}

TEST_F(ListadosTest, ExtractoPorCuentasConLosSaldosDeCadaApunte)
{
    Apunte(QDate(2024, 1, 2), 1, 3000, 50, banco);
    Apunte(QDate(2024, 1, 3), 0, 1000, 60, caja);
    Apunte(QDate(2024, 1, 4), 0, 500, 50, banco);
    tOpcionesListadoApuntes op;
    op.saldos = true;
    op.orden = OrdenCuentas;
    op.monedaAlternativa = true;
    const auto doc = Listado(op);
    EXPECT_EQ(TextosBanda(*doc, 0, tBanda::CabeceraGrupo).filter(QRegularExpression(QStringLiteral("^(Banco|Caja)$"))),
              (QStringList{QStringLiteral("Banco"), QStringLiteral("Caja")}));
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
    EXPECT_TRUE(csv[1].startsWith(QStringLiteral("01/06/2024;G;Casa;Luz;-12,00 €;"))) << csv[1].toStdString();
    EXPECT_TRUE(csv[1].endsWith(QStringLiteral(";Lectura de junio"))) << csv[1].toStdString();
}

TEST_F(ListadosTest, LaCabeceraDelMesSeRepiteEnLaPaginaSiguiente)
{
    for (int i = 0; i < 40; ++i)
        Apunte(QDate(2024, 3, 1 + i % 28), 1, 100 + i);
    tOpcionesListadoApuntes op;
    op.detallado = true;
    const auto doc = Listado(op);
    ASSERT_GE(doc->NumPaginas(), 2);
    for (int p = 0; p < doc->NumPaginas(); ++p) {
        EXPECT_EQ(TextosBanda(*doc, p, tBanda::CabeceraGrupo).first(), QStringLiteral("Marzo de 2024")) << p;
        EXPECT_EQ(TextosBanda(*doc, p, tBanda::Titulo).first(), QStringLiteral("Apuntes (Detalle) - Ordenado por meses"));
        EXPECT_EQ(TextosBanda(*doc, p, tBanda::PiePagina).last(), QStringLiteral("Página: %1").arg(p + 1));
    }
    EXPECT_EQ(TextosBanda(*doc, doc->NumPaginas() - 1, tBanda::PieGrupo).count(QStringLiteral("Gastos")), 1);
}

// --------------------------------------------------------------- Catálogos

TEST_F(ListadosTest, CuentasConLaSumaDeSusSaldos)
{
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
    EXPECT_EQ(TextosBanda(*doc, 0, tBanda::Resumen),
              (QStringList{QStringLiteral("Suma Saldos"), QStringLiteral("60,00 €"), QStringLiteral("150,00 XYZ")}));
}

TEST_F(ListadosTest, GruposConLaCabeceraDeClaseCadaVezQueCambia)
{
    // Por nombre de grupo: Comida (Casa), Luz (Casa), Traspasos (Grupos Especiales), Ventas (Taller).
    Sql(QStringLiteral("INSERT INTO BdGrupos (pClase, Grupo, GrupoAbrev, IndGrupo) VALUES (5, 'Viajes', 'Via', 52)"));
    d.TblGrupos.FijarIndice(QStringLiteral("IndGrupos2"));
    const auto doc = Catalogo(tListadoCatalogo::Grupos, d.TblGrupos);
    EXPECT_TRUE(TextosBanda(*doc, 0, tBanda::Titulo).isEmpty());
    EXPECT_EQ(TextosBanda(*doc, 0, tBanda::CabeceraGrupo),
              (QStringList{QStringLiteral("Grupos de la clase Casa"), QStringLiteral("Grupos de la clase Grupos Especiales"),
                           QStringLiteral("Grupos de la clase Taller"), QStringLiteral("Grupos de la clase Casa")}));
    EXPECT_EQ(TextosBanda(*doc, 0, tBanda::Detalle).mid(0, 3),
              (QStringList{QStringLiteral("Casa"), QStringLiteral("Comida"), QStringLiteral("Com")}));
}

TEST_F(ListadosTest, ContabilidadesYClasesConSusNotas)
{
    Sql(QStringLiteral("UPDATE BdContas SET mNotas = 'Primera línea\r\nSegunda línea' WHERE IndConta = 1"));
    d.TblContas.Refresh();
    auto doc = Catalogo(tListadoCatalogo::Contas, d.TblContas, true);
    EXPECT_EQ(TextosBanda(*doc, 0, tBanda::Titulo), QStringList{QStringLiteral("Contabilidades")});
    QStringList detalle = TextosBanda(*doc, 0, tBanda::Detalle);
    EXPECT_EQ(detalle.mid(4), (QStringList{QStringLiteral("Notas:"), QStringLiteral("Primera línea"),
                                           QStringLiteral("Segunda línea")}));
    doc = Catalogo(tListadoCatalogo::Contas, d.TblContas, false);
    EXPECT_FALSE(TextosDocumento(*doc).contains(QStringLiteral("Notas:")));

    doc = Catalogo(tListadoCatalogo::Clases, d.TblClases, true);
    detalle = TextosBanda(*doc, 0, tBanda::Detalle);
    EXPECT_EQ(detalle.mid(0, 5), (QStringList{QStringLiteral("Casa"), QStringLiteral("Casa"), QStringLiteral("Notas:"),
                                              QStringLiteral("Gastos de la casa"), QStringLiteral("Grupos Especiales")}));
    EXPECT_EQ(detalle.count(QStringLiteral("Notas:")), 1); // las clases sin notas no llevan la línea
}

TEST_F(ListadosTest, PeriodicosConLaLetraYElSignoDelImporte)
{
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
    d.TblTiposPeriodicos.Abrir();
    d.TblPeriodicos.Abrir();
    d.TblTraspasosPer.Abrir();

    auto doc = Catalogo(tListadoCatalogo::Periodicos, d.TblPeriodicos);
    EXPECT_EQ(TextosBanda(*doc, 0, tBanda::CabeceraPagina).first(), QStringLiteral("Listado de Apuntes Periódicos"));
    EXPECT_EQ(TextosBanda(*doc, 0, tBanda::Titulo), QStringList{QStringLiteral("Apuntes Periódicos")});
    EXPECT_EQ(TextosBanda(*doc, 0, tBanda::CabeceraGrupo),
              (QStringList{QStringLiteral("Periódico Días"), QStringLiteral("Periódico Meses")}));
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
    EXPECT_EQ(TextosBanda(*doc, 0, tBanda::Detalle),
              (QStringList{QStringLiteral("Ahorro"), QStringLiteral("Sí"), QStringLiteral("Traspasos"),
                           QStringLiteral("50,00 €"), QStringLiteral("31/08/2025"), QStringLiteral("31/12/2025"),
                           QStringLiteral("Contabilidad familiar"), QStringLiteral("A la caja"), QStringLiteral("Cada 2 meses"),
                           QStringLiteral("Banco"), QStringLiteral("Caja")}));
}

TEST(NotasEnListado, SeImprimenSiNuncaSeGuardaronOSiLaOpcionEstaPuesta)
{
    tOpciones o;
    o.Limpiar();
    EXPECT_TRUE(NotasEnListado(tListadoCatalogo::Cuentas, o));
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
