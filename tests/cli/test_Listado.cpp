// `velquin listado` sobre una carpeta de demostración: los totales del PDF son
// las sumas de los mismos apuntes calculadas aparte en SQL, el texto del PDF
// lleva títulos, filtros y cabeceras en español, sus páginas son las de la
// vista previa, el CSV tiene una fila por apunte y los errores de uso se explican.
#include <gtest/gtest.h>
#include <algorithm>
#include <QDir>
#include <QLocale>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "../core/informes/ApoyoInformes.h"
#include "ApoyoOrdenes.h"
#include "core/comun/FormatosPrograma.h"
#include "core/opciones/Opciones.h"
#include "core/bd/Conexion.h"
#include "core/apuntes/FiltroApuntes.h"
#include "core/mantenimiento/Mantenimiento.h"
#include "core/datos/ModuloDatos.h"
#include "core/informes/ListadoApuntes.h"
#include "gui/informes/PintorInforme.h"

using namespace velquin;
using velquin::pruebas::EjecutarVelquin;
using velquin::pruebas::ResultadoOrden;
using velquin::pruebas::FilasCsv;

namespace {

// Carpeta de demostración de 3000 apuntes, creada una vez para todas las pruebas.
const QString &CarpetaDemo()
{
    // The function-local statics build the folder on the first call only and keep the temporary
    // directory alive until the test program exits. EXPECT is used rather than ASSERT because the
    // lambda has to return a value.
    static QTemporaryDir dir;
    static const QString carpeta = [] {
        const QString c = dir.filePath(QStringLiteral("Datos"));
        // Runs the demo generator named by VELQUIN_GENERADOR_DEMO to fill Datos with 3000 entries.
        const int r = QProcess::execute(QStringLiteral(VELQUIN_GENERADOR_DEMO),
                                        {QStringLiteral("--apuntes"), QStringLiteral("3000"),
                                         QStringLiteral("--carpeta"), c});
        EXPECT_EQ(r, 0) << "no se pudo generar la carpeta de demostración";
        return c;
    }();
    return carpeta;
}

// Opens a connection named "PruebaListado" on the demo folder's main tables for one query, with
// optional positional parameters. The expected figures are computed here, apart from the listado
// code.
QVariant Sql(const QString &sql, const QVariantList &p = {})
{
    tConexion db(QStringLiteral("PruebaListado"));
    db.FijarCarpeta(CarpetaDemo());
    db.FijarTablas(TablasConexionPrincipal());
    tUsoConexion uso(db);
    return db.ValorUnico(sql, p);
}

// Extracts the PDF's text with pdftotext, in layout mode and UTF-8, written to standard output
// ("-"). With pagina > 0 only that 1-based page is extracted, by setting first and last to it. The
// wait lasts at most 60 seconds.
QString Texto(const QString &pdf, int pagina = 0)
{
    QProcess p;
    QStringList args{QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    if (pagina > 0)
        args << QStringLiteral("-f") << QString::number(pagina) << QStringLiteral("-l") << QString::number(pagina);
    p.start(QStringLiteral("pdftotext"), args << pdf << QStringLiteral("-"));
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Importes de cada línea que sigue a los títulos "Ingresos Gastos Diferencia".
QList<QStringList> Totales(const QString &texto)
{
    QList<QStringList> r;
    const QStringList lineas = texto.split(QLatin1Char('\n'));
    // Matches amounts such as "-1.234,56 €": an optional minus, digits and thousands dots, a
    // comma, two decimals and the euro sign.
    static const QRegularExpression importe(QStringLiteral("-?[0-9.]+,[0-9]{2} €"));
    // The i + 1 < size bound stops a heading on the very last line from reading past the end.
    for (int i = 0; i + 1 < lineas.size(); ++i) {
        if (!lineas[i].contains(QRegularExpression(QStringLiteral("Ingresos\\s+Gastos\\s+Diferencia"))))
            continue;
        // A following line "  1.200,00 €   345,67 €   854,33 €" gives {"1.200,00 €", "345,67 €",
        // "854,33 €"}. A heading with no amounts after it gives an empty row.
        QStringList fila;
        for (auto it = importe.globalMatch(lineas[i + 1]); it.hasNext();)
            fila << it.next().captured();
        r << fila;
    }
    return r;
}

// Formats an amount in ten-thousandths with the same "#,##0.00 €" pattern, so the SQL sums compare
// as strings with what Totales extracts from the PDF.
QString Euros(qint64 diezmilesimas)
{
    return FormatearImporte(Dinero::DesdeDiezmilesimas(diezmilesimas), QStringLiteral("#,##0.00 €"));
}

// Each test gets its own home and output folder. Ejecutar prepends "listado --carpeta <demo>" and
// runs with that home, and Fichero gives paths inside salida.
class Listado : public ::testing::Test {
protected:
    QTemporaryDir home;
    QTemporaryDir salida;
    ResultadoOrden Ejecutar(QStringList args)
    {
        return EjecutarVelquin(QStringList{QStringLiteral("listado"), QStringLiteral("--carpeta"), CarpetaDemo()} + args,
                               home.path());
    }
    QString Fichero(const QString &nombre) const { return salida.filePath(nombre); }
};

} // namespace

// Un año de la cuenta nómina sin traspasos, por meses: cada pie de mes y los totales
// son las sumas de SQL de los mismos apuntes.
TEST_F(Listado, LosTotalesDelPdfSonLasSumasDeLosApuntes)
{
    // The year tested is the one before the newest year present in the entries.
    const int anyo = Sql(QStringLiteral("SELECT max(substr(Fecha, 1, 4)) - 1 FROM BdApuntes")).toInt();
    const qint64 cuenta = Sql(QStringLiteral("SELECT IndCuenta FROM BdCuentas WHERE Cuenta = 'Cuenta nómina'")).toLongLong();
    const qint64 traspasos = Sql(QStringLiteral("SELECT IndGrupo FROM BdGrupos WHERE Grupo = 'Traspasos'")).toLongLong();
    const QString pdf = Fichero(QStringLiteral("nomina.pdf"));
    // The account is given as "cuenta NÓMINA", so the lookup is expected to ignore case, including
    // the accented capital.
    const ResultadoOrden r = Ejecutar({QStringLiteral("--cuenta"), QStringLiteral("cuenta NÓMINA"), QStringLiteral("--desde"),
                                       QStringLiteral("01/01/%1").arg(anyo), QStringLiteral("--hasta"),
                                       QStringLiteral("31/12/%1").arg(anyo), QStringLiteral("--sin-traspasos"),
                                       QStringLiteral("--pdf"), pdf});
    ASSERT_EQ(r.codigo, 0) << r.errores.toStdString();
    EXPECT_TRUE(r.salida.contains(QStringLiteral(" apuntes, "))) << r.salida.toStdString();

    const QString texto = Texto(pdf);
    for (const QString &t : {QStringLiteral("Listado de Apuntes Resumido"), QStringLiteral("Apuntes (Resumen) - Ordenado por meses"),
                             QStringLiteral("Todas las contabilidades"), QStringLiteral("Cuenta nómina"),
                             QStringLiteral("Desde 01/01/%1 hasta 31/12/%1").arg(anyo),
                             QStringLiteral("Todos (Traspasos no incluidos)"), QStringLiteral("Tipo de Operación"),
                             QStringLiteral("Enero de %1").arg(anyo), QStringLiteral("Diciembre de %1").arg(anyo),
                             QStringLiteral("Totales Ingresos y Gastos")})
        EXPECT_TRUE(texto.contains(t)) << t.toStdString();

    // Las sumas, calculadas aparte: mes a mes y del año.
    const QString donde = QStringLiteral("FROM BdApuntes WHERE pCuenta = %1 AND pGrupo <> %2 AND Fecha BETWEEN '%3-01-01' "
                                         "AND '%3-12-31'")
                              .arg(cuenta)
                              .arg(traspasos)
                              .arg(anyo);
    // Months with no entries get no footer in the PDF and are skipped here. Each kept month adds
    // income, expenses and their difference, and the year's total is appended last, which matches
    // the top-to-bottom order Totales reads.
    QList<QStringList> esperado;
    for (int mes = 1; mes <= 12; ++mes) {
        const QString delMes = donde + QStringLiteral(" AND substr(Fecha, 6, 2) = '%1'").arg(mes, 2, 10, QLatin1Char('0'));
        if (Sql(QStringLiteral("SELECT count(*) ") + delMes).toInt() == 0)
            continue;
        // pTipoOperacion 0 is income and 1 is an expense. Both sums come out as stored, so the
        // difference is ingresos − gastos.
        const qint64 ingresos = Sql(QStringLiteral("SELECT ifnull(sum(Importe), 0) ") + delMes + QStringLiteral(" AND pTipoOperacion = 0")).toLongLong();
        const qint64 gastos = Sql(QStringLiteral("SELECT ifnull(sum(Importe), 0) ") + delMes + QStringLiteral(" AND pTipoOperacion = 1")).toLongLong();
        esperado << QStringList{Euros(ingresos), Euros(gastos), Euros(ingresos - gastos)};
    }
    const qint64 ingresos = Sql(QStringLiteral("SELECT ifnull(sum(Importe), 0) ") + donde + QStringLiteral(" AND pTipoOperacion = 0")).toLongLong();
    const qint64 gastos = Sql(QStringLiteral("SELECT ifnull(sum(Importe), 0) ") + donde + QStringLiteral(" AND pTipoOperacion = 1")).toLongLong();
    esperado << QStringList{Euros(ingresos), Euros(gastos), Euros(ingresos - gastos)};
    // At least two monthly rows plus the year's total, so the comparison covers more than one
    // month.
    ASSERT_GE(esperado.size(), 3);
    EXPECT_EQ(Totales(texto), esperado);
}

// El PDF lleva exactamente las páginas que prepara la vista previa con las mismas elecciones.
TEST_F(Listado, ElPdfTieneLasPaginasDeLaVistaPrevia)
{
    const QString pdf = Fichero(QStringLiteral("extracto.pdf"));
    const ResultadoOrden r = Ejecutar({QStringLiteral("--detallado"), QStringLiteral("--extracto"), QStringLiteral("--cuenta"),
                                       QStringLiteral("Efectivo"), QStringLiteral("--orden"), QStringLiteral("grupos"),
                                       QStringLiteral("--notas"), QStringLiteral("--pdf"), pdf});
    ASSERT_EQ(r.codigo, 0) << r.errores.toStdString();

    TFormDatos datos;
    datos.FijarCarpetaDatos(CarpetaDemo());
    datos.Iniciar();
    tFiltroApuntes filtro;
    filtro.cuenta = Sql(QStringLiteral("SELECT IndCuenta FROM BdCuentas WHERE Cuenta = 'Efectivo'")).toLongLong();
    // The options mirror the command-line flags: --detallado as detallado, --extracto as saldos,
    // --orden grupos as OrdenGrupos, and --notas as notas.
    tOpcionesListadoApuntes op;
    op.detallado = true;
    op.saldos = true;
    op.orden = OrdenGrupos;
    op.notas = true;
    tListadoApuntes listado(datos, TextoFiltroApuntes(filtro, datos), op,
                            EtiquetasFiltro({}, QStringLiteral("Efectivo"), {}, {}, {}, {}, {}, false));
    listado.Abrir();
    // Produces every page with the report measurer, the same layout the preview prepares.
    tProductorInforme productor(listado, MedidorInforme());
    productor.ProducirTodo();
    const tDocumentoInforme &doc = *productor.Documento();
    // More than two pages, so pages 0, 1 and the last are three different ones.
    ASSERT_GT(doc.NumPaginas(), 2);

    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    info.waitForFinished(60000);
    const QString salidaInfo = QString::fromUtf8(info.readAllStandardOutput());
    // pdfinfo's "Pages:" line must equal the page count of the document built in this process.
    EXPECT_TRUE(salidaInfo.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(doc.NumPaginas()))))
        << salidaInfo.toStdString();
    // Cada texto de cada página está en esa página del PDF.
    for (int p : {0, 1, doc.NumPaginas() - 1}) {
        const QString texto = Texto(pdf, p + 1);
        for (const tElementoPagina &e : doc.Pagina(p).Elementos()) {
            // Only text elements are compared. Each must appear in pdftotext's output for page p +
            // 1, because PDF pages count from 1.
            if (e.tipo == tElementoPagina::Texto) {
                EXPECT_TRUE(texto.contains(e.texto)) << "página " << p + 1 << ": " << e.texto.toStdString();
            }
        }
    }
}

TEST_F(Listado, ElCsvTieneUnaFilaPorApunte)
{
    const QString csv = Fichero(QStringLiteral("gastos.csv"));
    // --clase veh is only part of a name; the SQL count below uses the class 'Vehículo' with
    // expense type 1.
    const ResultadoOrden r = Ejecutar({QStringLiteral("--operacion"), QStringLiteral("gastos"), QStringLiteral("--clase"),
                                       QStringLiteral("veh"), QStringLiteral("--csv"), csv});
    ASSERT_EQ(r.codigo, 0) << r.errores.toStdString();
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The first three bytes, a UTF-8 byte order mark, are dropped before splitting on CRLF. Empty
    // pieces, such as the one after the final line end, are skipped.
    const QStringList lineas = QString::fromUtf8(f.readAll().mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    const qint64 apuntes = Sql(QStringLiteral("SELECT count(*) FROM BdApuntes a JOIN BdClases c ON c.IndClase = a.pClase "
                                              "WHERE c.Clase = 'Vehículo' AND a.pTipoOperacion = 1"))
                               .toLongLong();
    ASSERT_GT(apuntes, 0);
    // One line per matching entry plus the header.
    EXPECT_EQ(lineas.size(), apuntes + 1);
    EXPECT_EQ(lineas.first(), QStringLiteral("Fecha;Tipo;Grupo;Concepto;Importe (€)"));
    // The G in the Tipo column marks an expense.
    for (const QString &l : lineas.mid(1))
        EXPECT_TRUE(l.contains(QStringLiteral(";G;"))) << l.toStdString();
}

// Carpeta pequeña de demostración con un apunte escrito a propósito: un concepto que no
// cabe en su columna y empieza como una fórmula, y unas notas de varias líneas.
class ListadoCsv : public ::testing::Test {
protected:
    // Runs once for the suite and builds a 400-entry demo folder in a heap QTemporaryDir, which
    // TearDownTestSuite deletes. A failing ASSERT here only returns from this function.
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        carpeta = dir->filePath(QStringLiteral("Datos"));
        ASSERT_EQ(QProcess::execute(QStringLiteral(VELQUIN_GENERADOR_DEMO),
                                    {QStringLiteral("--apuntes"), QStringLiteral("400"), QStringLiteral("--carpeta"), carpeta}),
                  0);
        tConexion db(QStringLiteral("PruebaListadoCsv"));
        db.FijarCarpeta(carpeta);
        db.FijarTablas(TablasConexionPrincipal());
        tUsoConexion uso(db);
        // Un gasto más en el último apunte de la cuenta nómina, con su saldo seguido.
        db.Ejecutar(QStringLiteral(
            "INSERT INTO BdApuntes (IdRegistro, pConta, pCuenta, pClase, pGrupo, pTipoOperacion, Fecha, Concepto, Importe, "
            "Saldo, fConciliado, mNotas) SELECT (SELECT max(IdRegistro) + 1 FROM BdApuntes), pConta, pCuenta, pClase, "
            "pGrupo, 1, Fecha, ?1, 12345600, Saldo - 12345600, 0, ?2 "
            "FROM BdApuntes WHERE pCuenta = (SELECT IndCuenta FROM BdCuentas WHERE Cuenta = 'Cuenta nómina') "
            "ORDER BY Fecha DESC, IdRegistro DESC LIMIT 1"),
            {QStringLiteral("=HYPERLINK(\"http://x.es\";\"Devolución recibo\")"),
             QStringLiteral("Primera línea; con \"comillas\"\nSegunda línea")});
    }
    static void TearDownTestSuite() { delete dir; }
    // Opens the same named connection on the suite's folder for each single-value query.
    static QVariant Sql(const QString &sql, const QVariantList &p = {})
    {
        tConexion db(QStringLiteral("PruebaListadoCsv"));
        db.FijarCarpeta(carpeta);
        db.FijarTablas(TablasConexionPrincipal());
        tUsoConexion uso(db);
        return db.ValorUnico(sql, p);
    }
    // Runs listado with the given arguments plus --csv into salida, then parses the file with
    // FilasCsv so quoted fields with separators or line breaks come back whole.
    QList<QStringList> Csv(const QStringList &args)
    {
        const QString csv = salida.filePath(QStringLiteral("listado.csv"));
        const ResultadoOrden r = EjecutarVelquin(
            QStringList{QStringLiteral("listado"), QStringLiteral("--carpeta"), carpeta} + args + QStringList{QStringLiteral("--csv"), csv},
            home.path());
        EXPECT_EQ(r.codigo, 0) << r.errores.toStdString();
        QFile f(csv);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return FilasCsv(f.readAll());
    }
    // Formats ten-thousandths with "0.00": a decimal comma and no thousands separator, so
    // -12345600 gives "-1234,56".
    static QString Numero(qint64 diezmilesimas)
    {
        return FormatearImporte(Dinero::DesdeDiezmilesimas(diezmilesimas), QStringLiteral("0.00"));
    }

    static inline QTemporaryDir *dir = nullptr;
    static inline QString carpeta;
    QTemporaryDir home;
    QTemporaryDir salida;
};

// El CSV leído como lo lee una hoja de cálculo: la cabecera, una fila por apunte con
// su concepto y sus notas enteros, el importe como número con su signo, y el concepto
// que empieza como una fórmula con una comilla delante.
TEST_F(ListadoCsv, SeLeeEnUnaHojaDeCalculoConTextosEnterosYNumeros)
{
    const QList<QStringList> filas = Csv({QStringLiteral("--detallado"), QStringLiteral("--notas")});
    ASSERT_FALSE(filas.isEmpty());
    const QStringList cabecera{QStringLiteral("Fecha"), QStringLiteral("Tipo"), QStringLiteral("Clase"),
                               QStringLiteral("Grupo"), QStringLiteral("Importe (€)"), QStringLiteral("Contabilidad"),
                               QStringLiteral("Concepto"), QStringLiteral("Cuenta"), QStringLiteral("Notas")};
    EXPECT_EQ(filas[0], cabecera);
    const qint64 apuntes = Sql(QStringLiteral("SELECT count(*) FROM BdApuntes")).toLongLong();
    // The header plus one row per entry in the whole table.
    ASSERT_EQ(filas.size(), apuntes + 1);
    // Las filas, en el orden del listado, contra los apuntes de la tabla.
    tConexion db(QStringLiteral("PruebaListadoCsvFilas"));
    db.FijarCarpeta(carpeta);
    db.FijarTablas(TablasConexionPrincipal());
    tUsoConexion uso(db);
    // The rows are expected in the same order as this query: by date, then by IdRegistro.
    tSentencia s(db, QStringLiteral("SELECT Fecha, pTipoOperacion, Concepto, Importe, ifnull(mNotas, '') FROM BdApuntes "
                                    "ORDER BY Fecha, IdRegistro"));
    int fila = 1;
    int formulas = 0;
    while (s.Paso()) {
        // value() gives an empty list past the end, which the size ASSERT on the next line then
        // catches.
        const QStringList &f = filas.value(fila++);
        ASSERT_EQ(f.size(), cabecera.size()) << fila;
        EXPECT_EQ(f[0], FechaATexto(QDate::fromString(s.Texto(0), Qt::ISODate)));
        EXPECT_EQ(f[1], s.Entero(1) == 0 ? QStringLiteral("I") : QStringLiteral("G"));
        const QString concepto = s.Texto(2);
        // A concept beginning with =, +, -, @, tab or carriage return must come out with an
        // apostrophe before it. Only '=' ones are counted, and exactly one, the inserted row, is
        // expected.
        const bool formula = !concepto.isEmpty() && QStringLiteral("=+-@\t\r").contains(concepto.front());
        formulas += concepto.startsWith(QLatin1Char('='));
        EXPECT_EQ(f[6], formula ? QLatin1Char('\'') + concepto : concepto);
        // Income appears positive and expenses negative.
        EXPECT_EQ(f[4], Numero(s.Entero(1) == 0 ? s.Entero(3) : -s.Entero(3)));
        // Notes are expected with CRLF turned into LF and surrounding whitespace trimmed.
        EXPECT_EQ(f[8], s.Texto(4).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).trimmed());
    }
    EXPECT_EQ(formulas, 1);
    // Finds the inserted row itself: escaped concept, signed amount and notes intact across their
    // line break.
    EXPECT_TRUE(std::any_of(filas.cbegin(), filas.cend(), [](const QStringList &f) {
        return f.value(6) == QStringLiteral("'=HYPERLINK(\"http://x.es\";\"Devolución recibo\")") &&
               f.value(4) == QStringLiteral("-1234,56") &&
               f.value(8) == QStringLiteral("Primera línea; con \"comillas\"\nSegunda línea");
    }));
}

// Extracto de la cuenta nómina en un año: la primera fila es el saldo anterior y la
// última el saldo final, los de la tabla, y anterior + ingresos − gastos = final.
TEST_F(ListadoCsv, ElExtractoEmpiezaConElSaldoAnteriorYAcabaConElFinal)
{
    const qint64 cuenta = Sql(QStringLiteral("SELECT IndCuenta FROM BdCuentas WHERE Cuenta = 'Cuenta nómina'")).toLongLong();
    // The year before the newest year of the nómina account's own entries.
    const int anyo = Sql(QStringLiteral("SELECT max(substr(Fecha, 1, 4)) - 1 FROM BdApuntes WHERE pCuenta = ?1"), {cuenta}).toInt();
    const QString desde = QStringLiteral("%1-01-01").arg(anyo), hasta = QStringLiteral("%1-12-31").arg(anyo);
    const QList<QStringList> filas = Csv({QStringLiteral("--extracto"), QStringLiteral("--cuenta"), QStringLiteral("Cuenta nómina"),
                                          QStringLiteral("--desde"), QStringLiteral("01/01/%1").arg(anyo), QStringLiteral("--hasta"),
                                          QStringLiteral("31/12/%1").arg(anyo)});
    // At least the header, the opening balance, one entry and the closing balance.
    ASSERT_GE(filas.size(), 4);
    EXPECT_EQ(filas[0], (QStringList{"Fecha", "Tipo", "Grupo", "Concepto", "Importe (€)", "Saldo (€)"}));
    // A mano, en SQL: el saldo inicial de la cuenta y las sumas de sus apuntes antes y dentro del año.
    const qint64 inicial = Sql(QStringLiteral("SELECT SaldoInicial FROM BdCuentas WHERE IndCuenta = ?1"), {cuenta}).toLongLong();
    auto neto = [&](const QString &donde, const QVariantList &fechas) {
        return Sql(QStringLiteral("SELECT ifnull(sum(CASE pTipoOperacion WHEN 0 THEN Importe ELSE -Importe END), 0) "
                                  "FROM BdApuntes WHERE pCuenta = ?1 AND ") + donde,
                   QVariantList{cuenta} + fechas)
            .toLongLong();
    };
    // anterior is the starting balance plus the net of every entry before 1 January. delAnyo is
    // the net inside the year. Income counts plus and expenses minus.
    const qint64 anterior = inicial + neto(QStringLiteral("Fecha < ?2"), {desde});
    const qint64 delAnyo = neto(QStringLiteral("Fecha >= ?2 AND Fecha <= ?3"), {desde, hasta});
    // The opening row is dated the first day and the closing row the last, both with empty type,
    // group and amount.
    EXPECT_EQ(filas[1], (QStringList{QStringLiteral("01/01/%1").arg(anyo), "", "", "Saldo anterior", "", Numero(anterior)}));
    EXPECT_EQ(filas.last(),
              (QStringList{QStringLiteral("31/12/%1").arg(anyo), "", "", "Saldo final", "", Numero(anterior + delAnyo)}));
    // El saldo de cada apunte es el anterior más los importes hasta él.
    qint64 saldo = anterior;
    // mid(2, size − 3) skips the header, the opening row and the closing row, leaving only the
    // entries.
    for (const QStringList &f : filas.mid(2, filas.size() - 3)) {
        // The amount text is read as a Spanish-locale number with a decimal comma, converted back
        // to ten-thousandths and added to the running balance.
        saldo += Dinero::DesdeDouble(QLocale(QLocale::Spanish).toDouble(f[4])).Diezmilesimas();
        EXPECT_EQ(f[5], Numero(saldo)) << f.join('|').toStdString();
    }
    EXPECT_EQ(saldo, anterior + delAnyo);
}

// Las rutas relativas son las de la carpeta desde la que se llama.
TEST_F(Listado, LasRutasRelativasSonDeLaCarpetaActual)
{
    const QString antes = QDir::currentPath();
    QDir().mkpath(salida.filePath(QStringLiteral("trabajo")));
    // A symbolic link trabajo/Datos to the demo folder lets the relative "Datos" resolve from the
    // new current folder.
    QFile::link(CarpetaDemo(), salida.filePath(QStringLiteral("trabajo/Datos")));
    QDir::setCurrent(salida.filePath(QStringLiteral("trabajo")));
    const ResultadoOrden r = EjecutarVelquin({QStringLiteral("listado"), QStringLiteral("--carpeta"), QStringLiteral("Datos"),
                                              QStringLiteral("--csv"), QStringLiteral("todo.csv")},
                                             home.path());
    // Restored before any assertion, so the tests that follow run from the original folder.
    QDir::setCurrent(antes);
    EXPECT_EQ(r.codigo, 0) << r.errores.toStdString();
    EXPECT_TRUE(QFile::exists(salida.filePath(QStringLiteral("trabajo/todo.csv"))));
    // The output must not land in the run's home folder.
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("todo.csv"))));
}

TEST_F(Listado, LosErroresSeExplican)
{
    const QString pdf = Fichero(QStringLiteral("x.pdf"));
    const struct {
        QStringList args;
        int codigo;
        const char *mensaje;
    } casos[] = {
        {{}, 1, "Indique dónde escribir el listado: --pdf FICHERO o --csv FICHERO (solo uno)."},
        {{QStringLiteral("--pdf"), pdf, QStringLiteral("--csv"), pdf}, 1, "(solo uno)"},
        {{QStringLiteral("--extracto"), QStringLiteral("--pdf"), pdf}, 1, "--extracto necesita una cuenta: indíquela con --cuenta."},
        {{QStringLiteral("--cuenta"), QStringLiteral("Banco suizo"), QStringLiteral("--pdf"), pdf}, 1,
         "No hay ninguna cuenta que se llame \"Banco suizo\"."},
        {{QStringLiteral("--grupo"), QStringLiteral("Viajes a Marte"), QStringLiteral("--pdf"), pdf}, 1,
         "No hay ningún grupo que se llame \"Viajes a Marte\"."},
        {{QStringLiteral("--desde"), QStringLiteral("31/02/2024"), QStringLiteral("--pdf"), pdf}, 1,
         "La fecha de --desde no es válida: 31/02/2024 (escríbala como dd/mm/yyyy)."},
        {{QStringLiteral("--desde"), QStringLiteral("02/01/2024"), QStringLiteral("--hasta"), QStringLiteral("01/01/2024"),
          QStringLiteral("--pdf"), pdf},
         1, "La fecha inicial debe ser menor o igual que la fecha final."},
        {{QStringLiteral("--orden"), QStringLiteral("semanas"), QStringLiteral("--pdf"), pdf}, 1, "Orden desconocido: semanas"},
        {{QStringLiteral("--operacion"), QStringLiteral("todas"), QStringLiteral("--pdf"), pdf}, 1, "Operación desconocida: todas"},
        {{QStringLiteral("--notas"), QStringLiteral("--pdf"), pdf}, 1, "--notas solo vale con --detallado."},
        {{QStringLiteral("--moneda-alternativa"), QStringLiteral("--pdf"), pdf}, 1,
         "La moneda alternativa no está activada en las opciones del programa."},
        {{QStringLiteral("--desde"), QStringLiteral("01/01/1900"), QStringLiteral("--hasta"), QStringLiteral("31/12/1900"),
          QStringLiteral("--pdf"), pdf},
         2, "No hay registros de datos disponibles."},
    };
    for (const auto &c : casos) {
        const ResultadoOrden r = Ejecutar(c.args);
        EXPECT_EQ(r.codigo, c.codigo) << c.args.join(' ').toStdString() << "\n" << r.errores.toStdString();
        EXPECT_TRUE(r.errores.contains(QString::fromUtf8(c.mensaje))) << r.errores.toStdString();
        // Usage errors (code 1) must also print the usage line. The 1900 range reaches the data,
        // finds nothing and ends with 2 instead.
        if (c.codigo == 1) {
            EXPECT_TRUE(r.errores.contains(QStringLiteral("velquin listado [--carpeta DIR]"))) << r.errores.toStdString();
        }
    }
    // No case may create the PDF, not even the one that gets as far as reading the data.
    EXPECT_FALSE(QFile::exists(pdf));

    // A data folder that does not exist is a failure (2), not a usage error.
    const ResultadoOrden sinCarpeta = EjecutarVelquin(
        {QStringLiteral("listado"), QStringLiteral("--carpeta"), salida.filePath(QStringLiteral("nada")), QStringLiteral("--pdf"), pdf},
        home.path());
    EXPECT_EQ(sinCarpeta.codigo, 2) << sinCarpeta.errores.toStdString();
}

// La carpeta de demostración sale con los catálogos en orden: el programa no pide
// reordenar al salir la primera vez.
TEST(CarpetaDemo, LosCatalogosSalenEnOrden)
{
    // Each reorderable catalogue is opened with the agenda tables when flagged, otherwise with the
    // main ones, and none may be out of order.
    for (const tCatalogo &c : CatalogosReordenables()) {
        tConexion db(QStringLiteral("PruebaOrdenDemo"));
        db.FijarCarpeta(CarpetaDemo());
        db.FijarTablas(c.agenda ? TablasConexionAgenda() : TablasConexionPrincipal());
        tUsoConexion uso(db);
        EXPECT_FALSE(CatalogoDesordenado(db, c)) << qPrintable(c.tabla);
    }
}
