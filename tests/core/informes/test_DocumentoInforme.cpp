// Informe preparado: elementos de las páginas, fichero ".qrp" (ida y vuelta,
// ficheros dañados, cortados o ajenos) y CSV de las filas de detalle.
#include <gtest/gtest.h>
#include <random>
#include <zlib.h>
#include <QFile>
#include <QTemporaryDir>

#include "core/comun/Excepcion.h"
#include "core/informes/DocumentoInforme.h"

using namespace velquin;

namespace {

// Builds a text element with a fixed box of 30 by 4.05 mm. Column and record default to -1, which
// the callers leave for texts outside the detail columns such as titles and summaries. The column
// is narrowed to qint16.
tElementoPagina Texto(double x, double y, const QString &t, tBanda banda = tBanda::Detalle, int columna = -1,
                      int registro = -1)
{
    tElementoPagina e;
    e.x = x;
    e.y = y;
    e.ancho = 30;
    e.alto = 4.05;
    e.texto = t;
    e.banda = banda;
    e.columna = qint16(columna);
    e.registro = registro;
    return e;
}

// Dos páginas: una línea, una caja y textos con acentos, de varias bandas.
tDocumentoInforme Documento()
{
    // Builds the two-page sample most tests share. It has three styles and three CSV column
    // headings. Page 1 holds a header title, a line and record 0 spread over columns 0 to 2. Page
    // 2 holds a box, record 1 with two texts in column 1, and a summary text with no column.
    tDocumentoInforme d;
    d.titulo = QStringLiteral("Velquin Casa 2.40");
    d.estilos = {{9, false, false}, {11, true, false}, {9, false, true}};
    d.columnas = {QStringLiteral("Fecha"), QStringLiteral("Concepto"), QStringLiteral("Importe (€)")};
    tPaginaInforme p1;
    tElementoPagina t = Texto(15, 20, QStringLiteral("Listado de Cuentas"), tBanda::CabeceraPagina);
    t.estilo = 1;
    p1.Anadir(t);
    tElementoPagina linea;
    linea.tipo = tElementoPagina::Linea;
    linea.banda = tBanda::CabeceraPagina;
    linea.x = 195;
    linea.y = 30;
    // A negative width keeps the line's direction: it runs from x 195 back to x 15, and the first
    // test checks that the sign survives.
    linea.ancho = -180;
    linea.alto = 0;
    p1.Anadir(linea);
    p1.Anadir(Texto(15, 40, QStringLiteral("05/03/2024"), tBanda::Detalle, 0, 0));
    tElementoPagina concepto = Texto(40, 40, QStringLiteral("Recibo; \"luz\" de…"), tBanda::Detalle, 1, 0);
    concepto.csv = tElementoPagina::CsvPropio; // recortado en la página, entero en el CSV
    concepto.valorCsv = QStringLiteral("Recibo; \"luz\" de marzo");
    p1.Anadir(concepto);
    // The page shows the formatted amount while the CSV gets the plain number from valorCsv. It is
    // marked CsvNumero, so no leading quote is ever added to it.
    tElementoPagina importe = Texto(160, 40, QStringLiteral("-1.025,00 €"), tBanda::Detalle, 2, 0);
    importe.alineacion = AlDerecha;
    importe.csv = tElementoPagina::CsvNumero;
    importe.valorCsv = QStringLiteral("-1025,00");
    p1.Anadir(importe);
    tPaginaInforme p2;
    tElementoPagina caja;
    caja.tipo = tElementoPagina::Caja;
    // These coordinates are off the hundredth grid. They are stored rounded, so 15.004 reads back
    // as 15.00 and 50.016 as 50.02.
    caja.x = 15.004;
    caja.y = 50.016;
    caja.ancho = 100;
    caja.alto = 12.5;
    p2.Anadir(caja);
    p2.Anadir(Texto(15, 60, QStringLiteral("06/03/2024"), tBanda::Detalle, 0, 1));
    p2.Anadir(Texto(40, 60, QStringLiteral("Año nuevo"), tBanda::Detalle, 1, 1));
    p2.Anadir(Texto(40, 64, QStringLiteral("con ñ"), tBanda::Detalle, 1, 1));
    p2.Anadir(Texto(15, 80, QStringLiteral("Suma Saldos"), tBanda::Resumen));
    d.AnadirPagina(p1);
    d.AnadirPagina(p2);
    return d;
}

// Compares the header fields, then each page's raw element data and element count. The page count
// is asserted first so the loop never indexes a page that b lacks.
void ExpectIguales(const tDocumentoInforme &a, const tDocumentoInforme &b)
{
    EXPECT_EQ(a.titulo, b.titulo);
    EXPECT_EQ(a.familia, b.familia);
    EXPECT_EQ(a.estilos, b.estilos);
    EXPECT_EQ(a.columnas, b.columnas);
    EXPECT_EQ(a.anchoPapel, b.anchoPapel);
    EXPECT_EQ(a.altoPapel, b.altoPapel);
    ASSERT_EQ(a.NumPaginas(), b.NumPaginas());
    for (int i = 0; i < a.NumPaginas(); ++i) {
        EXPECT_EQ(a.Pagina(i).Datos(), b.Pagina(i).Datos()) << "página " << i;
        EXPECT_EQ(a.Pagina(i).NumElementos(), b.Pagina(i).NumElementos());
    }
}

// Cambia los bytes del cuerpo y vuelve a calcular el CRC: un fichero "bien firmado" con datos absurdos.
QByteArray ConCrc(QByteArray datos)
{
    // Computes the CRC-32 of everything from byte 14 to the end and writes it low byte first into
    // bytes 10 to 13. An edited body then passes the checksum, and only the reader's structural
    // checks can reject it. The input needs at least 14 bytes.
    const quint32 crc =
        quint32(crc32(0, reinterpret_cast<const Bytef *>(datos.constData()) + 14, uInt(datos.size() - 14)));
    for (int i = 0; i < 4; ++i)
        datos[10 + i] = char((crc >> (8 * i)) & 0xff);
    return datos;
}

} // namespace

// Elements come back in the order they were added, so indices 0 to 4 on page 1 are the title,
// line, date, concept and amount.
TEST(DocumentoInforme, LosElementosSeGuardanAlaCentesimaDeMilimetro)
{
    const tDocumentoInforme d = Documento();
    const QVector<tElementoPagina> e1 = d.Pagina(0).Elementos();
    ASSERT_EQ(e1.size(), 5);
    EXPECT_EQ(e1[0].texto, QStringLiteral("Listado de Cuentas"));
    EXPECT_EQ(e1[0].estilo, 1);
    EXPECT_EQ(e1[0].banda, tBanda::CabeceraPagina);
    EXPECT_EQ(e1[1].tipo, tElementoPagina::Linea);
    EXPECT_DOUBLE_EQ(e1[1].ancho, -180); // las líneas guardan su sentido
    EXPECT_EQ(e1[4].alineacion, AlDerecha);
    EXPECT_EQ(e1[4].csv, tElementoPagina::CsvNumero);
    EXPECT_EQ(e1[4].valorCsv, QStringLiteral("-1025,00"));
    // For CsvPropio the CSV text is valorCsv, not the truncated page text. The date at index 2
    // keeps the default CsvTexto and uses its page text.
    EXPECT_EQ(e1[3].TextoCsv(), QStringLiteral("Recibo; \"luz\" de marzo"));
    EXPECT_EQ(e1[2].csv, tElementoPagina::CsvTexto);
    EXPECT_EQ(e1[2].TextoCsv(), QStringLiteral("05/03/2024"));
    EXPECT_EQ(e1[4].columna, 2);
    EXPECT_EQ(e1[4].registro, 0);
    EXPECT_DOUBLE_EQ(e1[4].alto, 4.05);
    const QVector<tElementoPagina> e2 = d.Pagina(1).Elementos();
    EXPECT_EQ(e2[0].tipo, tElementoPagina::Caja);
    EXPECT_DOUBLE_EQ(e2[0].x, 15.0);
    EXPECT_DOUBLE_EQ(e2[0].y, 50.02);
    EXPECT_EQ(e2[2].texto, QStringLiteral("Año nuevo"));
    EXPECT_EQ(e2[3].registro, 1);
}

TEST(DocumentoInforme, UnFicheroGuardadoSeCargaConLasMismasPaginas)
{
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("informe.qrp"));
    const tDocumentoInforme d = Documento();
    d.Guardar(ruta);
    ExpectIguales(tDocumentoInforme::Cargar(ruta), d);
    // Guardar de nuevo sobre el mismo fichero lo sustituye entero.
    tDocumentoInforme otro = Documento();
    otro.titulo = QStringLiteral("Otro");
    otro.Guardar(ruta);
    EXPECT_EQ(tDocumentoInforme::Cargar(ruta).titulo, QStringLiteral("Otro"));
}

TEST(DocumentoInforme, RechazaFicherosDanadosCortadosOAjenos)
{
    const QByteArray bueno = Documento().Serializar();
    QByteArray versionNueva = bueno;
    // Byte 8 holds the format version; 3 is newer than the reader accepts, while
    // CargaLosInformesDeLaVersionAnterior writes 1 there.
    versionNueva[8] = 3;
    QByteArray byteCambiado = bueno;
    // Flipping bit 0x20 of a middle byte without re-signing leaves the stored CRC stale.
    byteCambiado[bueno.size() / 2] = char(byteCambiado[bueno.size() / 2] ^ 0x20);
    // Con el CRC bien puesto: longitudes y valores imposibles.
    QByteArray textoEnorme = bueno;
    // Bytes 14 to 17 become 0x7fffffff read low byte first, a title length near 2 GB. ConCrc
    // re-signs the bytes below, so only the length check can refuse them.
    textoEnorme[14] = '\xff';
    textoEnorme[15] = '\xff';
    textoEnorme[16] = '\xff';
    textoEnorme[17] = '\x7f';
    tDocumentoInforme sinPaginas = Documento();
    sinPaginas.QuitarPaginas();
    // Keeps the 14-byte header, replaces the body with 300 bytes of 0x7f, and re-signs it.
    const QByteArray basura = ConCrc(bueno.left(14) + QByteArray(300, '\x7f'));

    const struct {
        const char *caso;
        QByteArray datos;
    } casos[] = {
        {"vacío", QByteArray()},
        {"ajeno", QByteArray("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj")},
        {"solo la firma", bueno.left(8)},
        {"cortado en la cabecera", bueno.left(12)},
        {"cortado a la mitad", bueno.left(bueno.size() / 2)},
        {"sin el último byte", bueno.left(bueno.size() - 1)},
        {"con bytes de más", bueno + QByteArray("x")},
        {"un byte cambiado", byteCambiado},
        {"versión más reciente", versionNueva},
        {"título de 2 GB", ConCrc(textoEnorme)},
        {"sin páginas", sinPaginas.Serializar()},
        {"basura bien firmada", basura},
    };
    QTemporaryDir dir;
    // Every case overwrites the same x.qrp with Truncate, so each message must start with the
    // common prefix naming that file. Loading without an exception counts as a failure.
    for (const auto &c : casos) {
        const QString ruta = dir.filePath(QStringLiteral("x.qrp"));
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.datos);
        f.close();
        try {
            tDocumentoInforme::Cargar(ruta);
            ADD_FAILURE() << "aceptado: " << c.caso;
        } catch (const ErrorVelquin &e) {
            EXPECT_TRUE(e.Mensaje().startsWith(QStringLiteral("El fichero x.qrp no se puede cargar: ")))
                << c.caso << ": " << e.what();
        }
    }
    // A missing file must also fail with ErrorVelquin, with the file's name in the message.
    try {
        tDocumentoInforme::Cargar(dir.filePath(QStringLiteral("no-existe.qrp")));
        ADD_FAILURE() << "aceptado un fichero que no existe";
    } catch (const ErrorVelquin &e) {
        EXPECT_TRUE(e.Mensaje().contains(QStringLiteral("no-existe.qrp"))) << e.what();
    }
}

// Ficheros bien firmados con bytes cambiados al azar: se cargan o se rechazan, nunca otra cosa.
TEST(DocumentoInforme, LosBytesCambiadosNuncaRompenLaCarga)
{
    const QByteArray bueno = Documento().Serializar();
    // The fixed seed 7 makes the 3000 mutations repeatable. Each one changes 1 to 4 random bytes
    // at offset 14 or later and then re-signs, so the header stays valid.
    std::mt19937 azar(7);
    int rechazados = 0;
    for (int i = 0; i < 3000; ++i) {
        QByteArray d = bueno;
        const int cambios = 1 + int(azar() % 4);
        for (int k = 0; k < cambios; ++k)
            d[14 + int(azar() % uint32_t(d.size() - 14))] = char(azar() & 0xff);
        try {
            const tDocumentoInforme cargado = tDocumentoInforme::Deserializar(ConCrc(d));
            // A file that loads must be usable. Text elements need a style index below
            // estilos.size(), other elements get 256 of slack, and Csv() may throw only
            // ErrorVelquin.
            for (int p = 0; p < cargado.NumPaginas(); ++p)
                for (const tElementoPagina &e : cargado.Pagina(p).Elementos())
                    ASSERT_LT(e.estilo, cargado.estilos.size() + (e.tipo == tElementoPagina::Texto ? 0 : 256));
            (void)cargado.Csv();
        } catch (const ErrorVelquin &) {
            ++rechazados;
        }
    }
    // At least one mutation must be rejected, so the loop cannot pass by accepting everything.
    EXPECT_GT(rechazados, 0);
}

TEST(DocumentoInforme, ElCsvLlevaUnaFilaPorRegistroDeDetalle)
{
    const QByteArray csv = Documento().Csv();
    ASSERT_TRUE(csv.startsWith("\xEF\xBB\xBF"));
    // After the 3-byte BOM, rows end in CRLF. The header comes from columnas. The concept cell is
    // quoted because it holds ';' and doubled quotes, and the amount comes from valorCsv. Record 1
    // joins its two column-1 texts with a space and leaves the amount empty. The summary text has
    // no record and gives no row.
    const QStringList lineas = QString::fromUtf8(csv.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    EXPECT_EQ(lineas, (QStringList{QStringLiteral("Fecha;Concepto;Importe (€)"),
                                   QStringLiteral("05/03/2024;\"Recibo; \"\"luz\"\" de marzo\";-1025,00"),
                                   QStringLiteral("06/03/2024;Año nuevo con ñ;")}));
}

// Un texto que una hoja de cálculo tomaría por fórmula lleva una comilla delante; un
// número, nunca. Los saltos de línea quedan dentro de la celda entre comillas.
TEST(DocumentoInforme, ElCsvNeutralizaLasFormulasEnLosTextos)
{
    // A leading =, +, -, @ or tab gets a quote in front, and a CR becomes LF and forces quoting.
    // An '=' further in is left alone, and CsvNumero values keep their sign.
    const struct {
        const char *texto;
        tElementoPagina::Csv clase;
        const char *celda;
    } casos[] = {
        {"=HYPERLINK(\"http://x.example\")", tElementoPagina::CsvPropio, "\"'=HYPERLINK(\"\"http://x.example\"\")\""},
        {"+cmd|' /C calc'!A0", tElementoPagina::CsvTexto, "'+cmd|' /C calc'!A0"},
        {"-2+3+cmd|' /C calc'!A0", tElementoPagina::CsvTexto, "'-2+3+cmd|' /C calc'!A0"},
        {"@SUM(1+1)*cmd|' /C calc'!A0", tElementoPagina::CsvTexto, "'@SUM(1+1)*cmd|' /C calc'!A0"},
        {"\t=1+1", tElementoPagina::CsvPropio, "'\t=1+1"},
        {"\r=1+1", tElementoPagina::CsvPropio, "\"'\n=1+1\""},
        {"Notas\r\nde dos líneas", tElementoPagina::CsvPropio, "\"Notas\nde dos líneas\""},
        {"Compra = 3 cosas", tElementoPagina::CsvTexto, "Compra = 3 cosas"},
        {"-25,00", tElementoPagina::CsvNumero, "-25,00"},
        {"+7", tElementoPagina::CsvNumero, "+7"},
    };
    // Each case builds a one-column document. For classes other than CsvTexto the page shows a
    // different text, so the cell can only come from valorCsv.
    for (const auto &c : casos) {
        tDocumentoInforme d;
        d.estilos = {{9, false, false}};
        d.columnas = {QStringLiteral("Celda")};
        tPaginaInforme p;
        tElementoPagina e = Texto(15, 40, QString::fromUtf8(c.texto), tBanda::Detalle, 0, 0);
        e.csv = c.clase;
        if (c.clase != tElementoPagina::CsvTexto) {
            e.texto = QStringLiteral("(en la página)");
            e.valorCsv = QString::fromUtf8(c.texto);
        }
        p.Anadir(e);
        d.AnadirPagina(p);
        // mid(3) drops the BOM; what remains must be the header row and one cell row, each ending
        // in CRLF.
        EXPECT_EQ(QString::fromUtf8(d.Csv().mid(3)), QStringLiteral("Celda\r\n") + QString::fromUtf8(c.celda) + QStringLiteral("\r\n"))
            << c.texto;
    }
}

// Un informe guardado con la primera versión del formato (sin valores del CSV) se sigue cargando.
TEST(DocumentoInforme, CargaLosInformesDeLaVersionAnterior)
{
    tDocumentoInforme d;
    d.estilos = {{9, false, false}};
    d.columnas = {QStringLiteral("Concepto")};
    tPaginaInforme p;
    p.Anadir(Texto(15, 40, QStringLiteral("Recibo"), tBanda::Detalle, 0, 0));
    d.AnadirPagina(p);
    QByteArray v1 = d.Serializar();
    // Marks the bytes as version 1 and re-signs them; a document with no CSV values must still
    // load equal to the original.
    v1[8] = 1;
    const tDocumentoInforme cargado = tDocumentoInforme::Deserializar(ConCrc(v1));
    ExpectIguales(cargado, d);
    // En la versión 1 ningún texto lleva valor propio: un byte de tipo con él está dañado.
    tPaginaInforme conValor;
    tElementoPagina e = Texto(15, 40, QStringLiteral("Rec…"), tBanda::Detalle, 0, 0);
    e.csv = tElementoPagina::CsvPropio;
    e.valorCsv = QStringLiteral("Recibo");
    conValor.Anadir(e);
    d.QuitarPaginas();
    d.AnadirPagina(conValor);
    QByteArray malo = d.Serializar();
    // In the current version the CsvPropio value survives; relabelled as version 1, the same bytes
    // must be rejected.
    EXPECT_EQ(tDocumentoInforme::Deserializar(malo).Pagina(0).Elementos().first().valorCsv, QStringLiteral("Recibo"));
    malo[8] = 1;
    EXPECT_THROW(tDocumentoInforme::Deserializar(ConCrc(malo)), ErrorVelquin);
}

TEST(DocumentoInforme, GuardarEnUnaCarpetaQueNoExisteFallaConUnMensaje)
{
    QTemporaryDir dir;
    try {
        // The missing folder must surface as EErrorES with the exact message naming the full path.
        Documento().Guardar(dir.filePath(QStringLiteral("no/existe/informe.qrp")));
        ADD_FAILURE() << "guardado";
    } catch (const EErrorES &e) {
        EXPECT_EQ(e.Mensaje(), QStringLiteral("No se puede crear el fichero \"%1\": la carpeta no existe")
                                   .arg(dir.filePath(QStringLiteral("no/existe/informe.qrp"))));
    }
}
