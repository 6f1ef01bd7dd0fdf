// Lectores de extractos: ficheros de muestra de cada formato y ficheros estropeados.
#include <gtest/gtest.h>

#include <algorithm>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QCoreApplication>

#include "core/comun/Entorno.h"
#include "core/comun/Excepcion.h"
#include "core/importar/Extracto.h"

using namespace velquin;

namespace {

// Reads a sample from the directory named by VELQUIN_MUESTRAS_IMPORTAR. The open check is a
// non-fatal EXPECT, so a missing sample logs its name and returns an empty array, and the test
// goes on with that.
QByteArray Muestra(const char *nombre)
{
    QFile f(QStringLiteral(VELQUIN_MUESTRAS_IMPORTAR "/") + QLatin1String(nombre));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nombre;
    return f.readAll();
}

// Parses the expected amounts in the tables with ',' as the decimal mark. Every amount in these
// tests is written that way, as in "-45,23" or "1850", even for files whose own decimal mark is
// '.'. If parsing fails, the failure names the text and a default Dinero is returned.
Dinero E(const char *texto)
{
    Dinero d;
    EXPECT_TRUE(LeerImporte(QString::fromUtf8(texto), QLatin1Char(','), &d)) << texto;
    return d;
}

// One expected movement: the date in ISO form, the amount as E() reads it, and the concept as
// UTF-8 text.
struct tEsperado {
    const char *fecha;
    const char *importe;
    const char *concepto;
};

// Compares an account's movements with the expected list, in order and position by position.
void Comprobar(const tCuentaExtracto &c, std::initializer_list<tEsperado> esperados)
{
    // Fatal on a count mismatch, so the loop below never indexes past the end of movimientos.
    ASSERT_EQ(c.movimientos.size(), qsizetype(esperados.size()));
    int i = 0;
    for (const tEsperado &e : esperados) {
        // i is incremented here, before the messages below, so failures report a 1-based position.
        const tMovimiento &m = c.movimientos[i++];
        EXPECT_EQ(m.fecha, QDate::fromString(QLatin1String(e.fecha), Qt::ISODate)) << i;
        EXPECT_EQ(m.importe, E(e.importe)) << i;
        EXPECT_EQ(m.concepto, QString::fromUtf8(e.concepto)) << i;
    }
}

// OFX 1.x de un banco con `movimientos` repartidos en `cuentas` extractos; en `lineas`,
// la línea donde empieza cada <STMTTRN>.
QByteArray OfxGenerado(int movimientos, int cuentas = 1, QList<int> *lineas = nullptr)
{
    QByteArray t = "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\nSECURITY:NONE\nENCODING:USASCII\nCHARSET:1252\n"
                   "COMPRESSION:NONE\nOLDFILEUID:NONE\nNEWFILEUID:NONE\n\n<OFX>\n<BANKMSGSRSV1>\n";
    int linea = 13;
    int hecho = 0;
    for (int c = 0; c < cuentas; ++c) {
        t += "<STMTTRNRS>\n<TRNUID>1\n<STMTRS>\n<CURDEF>EUR\n<BANKACCTFROM>\n<BANKID>2100\n<ACCTID>ES7600" +
             QByteArray::number(c) + "\n<ACCTTYPE>CHECKING\n</BANKACCTFROM>\n<BANKTRANLIST>\n";
        linea += 10;
        // Every account but the last gets movimientos / cuentas, and the last takes the remainder.
        // For example, 10 movements over 3 accounts gives 3, 3 and 4, and 2500 over 2 gives 1250
        // each.
        const int aqui = c + 1 == cuentas ? movimientos - hecho : movimientos / cuentas;
        for (int i = 0; i < aqui; ++i, ++hecho) {
            if (lineas)
                lineas->append(linea);
            // The values follow from the global counter hecho. The date is 2024-01-01 plus hecho %
            // 300 days, and the amount is -(1 + hecho/100).(hecho%100). So hecho = 1234 gives
            // -13.34, that is -(100 + hecho) cents. FITID is "F" plus hecho, so each movement has
            // a unique reference.
            t += "<STMTTRN>\n<TRNTYPE>DEBIT\n<DTPOSTED>" +
                 QDate(2024, 1, 1).addDays(hecho % 300).toString(QStringLiteral("yyyyMMdd")).toLatin1() +
                 "\n<TRNAMT>-" + QByteArray::number(1 + hecho / 100) + "." +
                 QByteArray::number(hecho % 100).rightJustified(2, '0') + "\n<FITID>F" + QByteArray::number(hecho) +
                 "\n<NAME>Movimiento " + QByteArray::number(hecho) + "\n</STMTTRN>\n";
            // Each <STMTTRN> block is 7 lines, matching the newlines in the text just appended.
            linea += 7;
        }
        t += "</BANKTRANLIST>\n<LEDGERBAL>\n<BALAMT>100.00\n<DTASOF>20241231\n</LEDGERBAL>\n</STMTRS>\n</STMTTRNRS>\n";
        // The closing of each account, from </BANKTRANLIST> to </STMTTRNRS>, is another 7 lines.
        // This keeps the recorded line numbers right for the next account.
        linea += 7;
    }
    return t + "</BANKMSGSRSV1>\n</OFX>\n";
}

QByteArray Repetir(const char *trozo, int veces)
{
    return QByteArray(trozo).repeated(veces);
}

} // namespace

// Detection gets only the bytes, never a file name, so each sample must be recognised by its
// content.
TEST(Lectores, FormatoPorElContenido)
{
    const struct {
        const char *muestra;
        tFormatoExtracto formato;
    } casos[] = {
        {"dos_cuentas.n43", tFormatoExtracto::Norma43}, {"extracto_v1.ofx", tFormatoExtracto::Ofx},
        {"extracto_v2.ofx", tFormatoExtracto::Ofx},     {"dos_formas.qif", tFormatoExtracto::Qif},
        {"punto_y_coma.csv", tFormatoExtracto::Csv},    {"debe_haber_1252.csv", tFormatoExtracto::Csv},
    };
    for (const auto &c : casos)
        EXPECT_EQ(DetectarFormato(Muestra(c.muestra)), c.formato) << c.muestra;
    // Empty input has nothing to recognise and must give Desconocido rather than a default format.
    EXPECT_EQ(DetectarFormato(QByteArray()), tFormatoExtracto::Desconocido);
    // The explicit length of 5 is needed because the data begins with a NUL. The const char*
    // constructor alone would stop at it and produce an empty array.
    EXPECT_EQ(DetectarFormato(QByteArray("\x00\x01\x02PK", 5)), tFormatoExtracto::Desconocido);
}

TEST(Lectores, Norma43DosCuentasConConceptosComplementarios)
{
    // Two accounts in one file. Each account's concepts are expected as single strings, so
    // complementary concept records must be joined onto their movement.
    const tExtracto ex = LeerNorma43(Muestra("dos_cuentas.n43"));
    EXPECT_TRUE(ex.errores.isEmpty()) << ex.errores.value(0).texto.toStdString();
    ASSERT_EQ(ex.cuentas.size(), 2);
    const tCuentaExtracto &c = ex.cuentas[0];
    // Only the prefix is checked. The name begins with the account identification, and anything
    // after it is not pinned down here.
    EXPECT_TRUE(c.nombre.startsWith(QLatin1String("2100 0418 0200051332")));
    Comprobar(c, {{"2024-01-03", "-45,23", "RECIBO LUZ IBERDROLA CLIENTES SAU FACTURA 2401 0012345 CONTRATO 998877"},
                  {"2024-01-05", "-23,80", "COMPRA TARJ MERCADONA VALENCIA 4B1 TARJ. 4940********1234 05/01"},
                  {"2024-01-25", "1850", "Nóminas, seguros sociales"},
                  {"2024-01-30", "-3,50", "Intereses, comisiones, custodia, gastos e impuestos"}});
    // The value date is read separately from the operation date; here it is 5 January against 6
    // January.
    EXPECT_EQ(c.movimientos[1].fechaValor, QDate(2024, 1, 6));
    EXPECT_TRUE(c.movimientos[3].haySaldo);
    // The balance carried on the last movement equals the account's final balance.
    EXPECT_EQ(c.movimientos[3].saldo, E("3277,47"));
    EXPECT_TRUE(c.haySaldoFinal);
    EXPECT_EQ(c.saldoFinal, E("3277,47"));
    // Referencia del banco solo donde hay documento o referencia.
    EXPECT_FALSE(c.movimientos[0].referencia.isEmpty());
    EXPECT_TRUE(c.movimientos[3].referencia.isEmpty());
    Comprobar(ex.cuentas[1], {{"2024-01-10", "200", "INGRESO EFECTIVO"}});
    // The second account holds a single movement of 200, with a final balance of 190.
    EXPECT_EQ(ex.cuentas[1].saldoFinal, E("190"));
}

TEST(Lectores, OfxSgmlYXml)
{
    // The v1 sample is the SGML form and the v2 sample is the XML form (OfxSgmlYXml). Both go
    // through the same LeerOfx.
    const tExtracto v1 = LeerOfx(Muestra("extracto_v1.ofx"));
    EXPECT_TRUE(v1.errores.isEmpty()) << v1.errores.value(0).texto.toStdString();
    ASSERT_EQ(v1.cuentas.size(), 1);
    Comprobar(v1.cuentas[0], {{"2024-01-03", "-45,23", "RECIBO IBERDROLA - FACTURA 2401"},
                              {"2024-01-25", "1850", "NOMINA ENERO"},
                              {"2024-01-28", "-23,80", "MERCADONA"}});
    // The bank's own reference is carried into referencia.
    EXPECT_EQ(v1.cuentas[0].movimientos[1].referencia, QLatin1String("2024012500002"));
    EXPECT_TRUE(v1.cuentas[0].haySaldoFinal);
    EXPECT_EQ(v1.cuentas[0].saldoFinal, E("3280,97"));
    // La cuenta se nombra en español, con su número (libofx la llama "Bank account ...").
    EXPECT_EQ(v1.cuentas[0].nombre, QStringLiteral("Cuenta ES7621000418450200051332"));

    const tExtracto v2 = LeerOfx(Muestra("extracto_v2.ofx"));
    EXPECT_TRUE(v2.errores.isEmpty()) << v2.errores.value(0).texto.toStdString();
    ASSERT_EQ(v2.cuentas.size(), 1);
    Comprobar(v2.cuentas[0], {{"2024-01-10", "200", "Ingreso en efectivo"},
                              {"2024-01-15", "-12,50", "Comisión de mantenimiento"}});
    EXPECT_EQ(v2.cuentas[0].movimientos[0].referencia, QLatin1String("B-0001"));
    EXPECT_EQ(v2.cuentas[0].saldoFinal, E("187,50"));
}

TEST(Lectores, QifConFormasDeFechaDeLosBancos)
{
    // The movements are compared in file order across both date forms. A mix-up of day and month
    // would show up as a wrong date, for example on 2024-02-03.
    const tExtracto ex = LeerQif(Muestra("dos_formas.qif"));
    EXPECT_TRUE(ex.errores.isEmpty()) << ex.errores.value(0).texto.toStdString();
    ASSERT_EQ(ex.cuentas.size(), 1);
    Comprobar(ex.cuentas[0], {{"2024-01-15", "-1234,56", "Alquiler enero"},
                              {"2024-01-20", "2500", "Nomina - Empresa SA"},
                              {"2024-02-03", "-15", "Farmacia"}});
    EXPECT_EQ(ex.cuentas[0].movimientos[0].referencia, QLatin1String("1001"));

    // The second QIF sample writes dates day first. Its error list is checked without a message,
    // since no text is needed to diagnose it.
    const tExtracto eu = LeerQif(Muestra("europeo.qif"));
    EXPECT_TRUE(eu.errores.isEmpty());
    ASSERT_EQ(eu.cuentas.size(), 1);
    Comprobar(eu.cuentas[0], {{"2024-01-31", "-23,80", "Mercadona"}, {"2024-02-05", "1850", "Nómina"}});
}

TEST(Lectores, CsvAdivinadoDeLasFormasDeLosBancos)
{
    // AdivinarCsv infers the whole layout from the content alone. In this file that is a ';'
    // separator, ',' decimals, day/month/year dates, one header row to skip, and columns for date,
    // concept, amount and balance.
    const tDisposicionCsv pc = AdivinarCsv(Muestra("punto_y_coma.csv"));
    EXPECT_EQ(pc.separador, QLatin1Char(';'));
    EXPECT_EQ(pc.decimal, QLatin1Char(','));
    EXPECT_EQ(pc.formatoFecha, QLatin1String("dd/MM/yyyy"));
    EXPECT_EQ(pc.filasSaltadas, 1);
    EXPECT_EQ(pc.colFecha, 0);
    EXPECT_EQ(pc.colConcepto, 1);
    EXPECT_EQ(pc.colImporte, 2);
    EXPECT_EQ(pc.colSaldo, 3);
    const tExtracto a = LeerCsv(Muestra("punto_y_coma.csv"), pc);
    EXPECT_TRUE(a.errores.isEmpty());
    // The second concept contains the separator itself and must still come back as one field.
    Comprobar(a.cuentas[0], {{"2024-01-03", "-45,23", "RECIBO IBERDROLA"},
                             {"2024-01-05", "-23,80", "COMPRA; MERCADONA"},
                             {"2024-01-25", "1850", "NOMINA ENERO"}});
    EXPECT_EQ(a.cuentas[0].saldoFinal, E("3280,97"));

    // A comma-separated file with '.' decimals and ISO dates. The expectations below still use ','
    // because E() always parses that way.
    const tDisposicionCsv co = AdivinarCsv(Muestra("comas.csv"));
    EXPECT_EQ(co.separador, QLatin1Char(','));
    EXPECT_EQ(co.decimal, QLatin1Char('.'));
    EXPECT_EQ(co.formatoFecha, QLatin1String("yyyy-MM-dd"));
    const tExtracto b = LeerCsv(Muestra("comas.csv"), co);
    Comprobar(b.cuentas[0], {{"2024-01-03", "-45,23", "Electricity bill"}, {"2024-01-05", "-23,80", "Supermarket, main st"}});

    // This file has separate debit and credit columns plus a value date column, and it is not read
    // as UTF-8.
    const tDisposicionCsv dh = AdivinarCsv(Muestra("debe_haber_1252.csv"));
    EXPECT_FALSE(dh.utf8);
    EXPECT_EQ(dh.colFecha, 0);
    EXPECT_EQ(dh.colFechaValor, 1);
    EXPECT_EQ(dh.colDebe, 3);
    EXPECT_EQ(dh.colHaber, 4);
    EXPECT_EQ(dh.colSaldo, 5);
    const tExtracto c = LeerCsv(Muestra("debe_haber_1252.csv"), dh);
    EXPECT_TRUE(c.errores.isEmpty());
    // The amounts come from the debit and credit columns, with debits coming out negative, and the
    // accented concept must decode correctly in the non-UTF-8 encoding.
    Comprobar(c.cuentas[0], {{"2024-01-03", "-45,23", "Recibo Año Nuevo Señor"}, {"2024-01-25", "1850", "Nómina"}});
    EXPECT_EQ(c.cuentas[0].movimientos[1].fechaValor, QDate(2024, 1, 26));

    // La disposición se guarda por cuenta como texto y vuelve igual.
    tDisposicionCsv leida;
    // ATexto and DesdeTexto must round-trip every field, since the saved text is what gets reused
    // for the account.
    ASSERT_TRUE(tDisposicionCsv::DesdeTexto(dh.ATexto(), &leida));
    EXPECT_EQ(leida, dh);
    // A malformed value is rejected with false rather than read as a partial layout.
    EXPECT_FALSE(tDisposicionCsv::DesdeTexto(QStringLiteral("cfecha=x"), &leida));
}

TEST(Lectores, ErrorConSuLineaYElRestoSeOfrece)
{
    QByteArray n43 = Muestra("dos_cuentas.n43");
    // Importe con letras en el segundo movimiento (línea 5).
    QList<QByteArray> lineas = n43.split('\n');
    // Overwrites three characters at offset 30 of the fifth line (index 4) with letters, breaking
    // the amount of the second movement.
    lineas[4].replace(30, 3, "X1Z");
    const tExtracto a = LeerNorma43(lineas.join('\n'));
    // The broken movement is reported and dropped. The final balance then no longer matches the
    // remaining movements, so two errors are expected and three of the four movements survive.
    ASSERT_EQ(a.errores.size(), 2); // el movimiento y el saldo final que ya no cuadra
    EXPECT_EQ(a.errores[0].linea, 5);
    EXPECT_EQ(a.cuentas[0].movimientos.size(), 3);

    const QByteArray qif = "!Type:Bank\nD13/45/2024\nT-10.00\nPMalo\n^\nD01/02/2024\nT-5.00\nPBueno\n^\n";
    const tExtracto b = LeerQif(qif);
    ASSERT_EQ(b.errores.size(), 1);
    EXPECT_EQ(b.errores[0].linea, 2);
    ASSERT_EQ(b.cuentas.size(), 1);
    EXPECT_EQ(b.cuentas[0].movimientos.size(), 1);

    const QByteArray csv = "Fecha;Concepto;Importe\n01/02/2024;Uno;-1,00\n32/02/2024;Dos;-2,00\n03/02/2024;Tres;abc\n"
                           "04/02/2024;Cuatro;4,00\n";
    const tExtracto c = LeerCsv(csv, AdivinarCsv(csv));
    ASSERT_EQ(c.errores.size(), 2);
    EXPECT_EQ(c.errores[0].linea, 3);
    EXPECT_EQ(c.errores[1].linea, 4);
    EXPECT_EQ(c.cuentas[0].movimientos.size(), 2);
}

// Ficheros cortados en cualquier punto y con bytes cambiados al azar: ningún lector se cae.
TEST(Lectores, FicherosCortadosYEstropeadosNoTumbanNingunLector)
{
    const char *muestras[] = {"dos_cuentas.n43", "extracto_v1.ofx", "extracto_v2.ofx", "dos_formas.qif",
                              "punto_y_coma.csv", "debe_haber_1252.csv"};
    // A fixed seed makes the same mutations on every run, so a failure can be reproduced.
    QRandomGenerator azar(20240131);
    for (const char *nombre : muestras) {
        const QByteArray original = Muestra(nombre);
        const bool ofx = DetectarFormato(original) == tFormatoExtracto::Ofx;
        // Every 97th cut for OFX and every 7th for the rest. Each cut is read with the format of
        // the whole sample, so the reader gets inputs that detection alone might not send it.
        const int paso = ofx ? 97 : 7; // libofx lee de un fichero: menos cortes
        for (int corte = 0; corte < original.size(); corte += paso) {
            const tExtracto ex = LeerExtracto(original.left(corte), DetectarFormato(original));
            // The only check is that nothing crashes and every movement returned has a valid date.
            // Errors are allowed.
            for (const tCuentaExtracto &c : ex.cuentas)
                for (const tMovimiento &m : c.movimientos)
                    EXPECT_TRUE(m.fecha.isValid()) << nombre << " corte " << corte;
        }
        const int mutaciones = ofx ? 15 : 200;
        for (int i = 0; i < mutaciones; ++i) {
            QByteArray b = original;
            // Four random bytes are replaced per copy. Unlike the cutting loop, no format is
            // passed here.
            for (int j = 0; j < 4; ++j)
                b[azar.bounded(int(b.size()))] = char(azar.bounded(256));
            const tExtracto ex = LeerExtracto(b);
            for (const tCuentaExtracto &c : ex.cuentas)
                for (const tMovimiento &m : c.movimientos)
                    EXPECT_TRUE(m.fecha.isValid()) << nombre;
        }
    }
    // Un Norma 43 cortado avisa de que le falta el final.
    const QByteArray n43 = Muestra("dos_cuentas.n43");
    // Half a Norma 43 file must still give the accounts read so far, together with an error for
    // the missing end.
    const tExtracto cortado = LeerNorma43(n43.left(n43.size() / 2));
    EXPECT_FALSE(cortado.errores.isEmpty());
    EXPECT_FALSE(cortado.cuentas.isEmpty());
}

// Ficheros hechos para que libofx tarde con el cuadrado de su tamaño (560 KB de niveles
// anidados tardaban minutos): se miden antes y se rechazan sin llegar a leerlos.
TEST(LectoresOfx, EstructuraQueNoEsDeUnExtractoSeRechaza)
{
    const QByteArray cabecera = "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\n\n";
    // The opening tags of a statement up to one movement's date and amount, used so the inflated
    // parts below sit inside a movement.
    const QByteArray movimiento = "<BANKMSGSRSV1><STMTTRNRS><STMTRS><BANKACCTFROM><ACCTID>1</BANKACCTFROM><BANKTRANLIST>"
                                  "<STMTTRN><DTPOSTED>20240103<TRNAMT>-1.00";
    const struct {
        const char *caso;
        QByteArray fichero;
        const char *motivo;
    } casos[] = {
        {"niveles", cabecera + "<OFX>" + Repetir("<BANKMSGSRSV1>", 3000) + "</OFX>", "niveles"},
        {"campos de un movimiento", cabecera + "<OFX>" + movimiento + Repetir("<MEMO>x\n", 4000) + "</STMTTRN></OFX>",
         "elementos dentro"},
        {"lista larga", cabecera + "<OFX><SECLIST>" + Repetir("<X>1\n", 3000) + "</SECLIST></OFX>", "elementos dentro"},
        {"fuera de los movimientos",
         cabecera + "<OFX>" + QByteArray("<BANKMSGSRSV1>" + Repetir("<X>1\n", 400) + "</BANKMSGSRSV1>").repeated(60) +
             "</OFX>",
         "fuera de los movimientos"},
    };
    for (const auto &c : casos) {
        // A rejected structure yields no accounts and exactly one error, whose text contains the
        // case's reason.
        const tExtracto ex = LeerOfx(c.fichero);
        EXPECT_TRUE(ex.cuentas.isEmpty()) << c.caso;
        ASSERT_EQ(ex.errores.size(), 1) << c.caso;
        EXPECT_TRUE(ex.errores[0].texto.contains(QString::fromUtf8(c.motivo))) << c.caso << ": "
                                                                              << ex.errores[0].texto.toStdString();
    }
}

// Un extracto grande se lee por trozos: cada movimiento con su cuenta, su línea, su fecha
// y su importe, y el avance llega al final.
TEST(LectoresOfx, FicheroGrandeSeLeePorTrozosConSuLineaYElAvance)
{
    QList<int> lineas;
    // 2500 movements over two accounts, 1250 each, with the expected start line of every <STMTTRN>
    // recorded.
    const QByteArray ofx = OfxGenerado(2500, 2, &lineas);
    QList<qint64> avances;
    tControlLectura control;
    // The progress callback must always get the full input size as its total. Returning true lets
    // the reading continue.
    control.avance = [&](qint64 hecho, qint64 total) {
        EXPECT_EQ(total, ofx.size());
        avances << hecho;
        return true;
    };
    const tExtracto ex = LeerOfx(ofx, control);
    EXPECT_TRUE(ex.errores.isEmpty()) << ex.errores.value(0).texto.toStdString();
    ASSERT_EQ(ex.cuentas.size(), 2);
    EXPECT_EQ(ex.cuentas[0].nombre, QStringLiteral("Cuenta ES76000"));
    EXPECT_EQ(ex.cuentas[1].nombre, QStringLiteral("Cuenta ES76001"));
    ASSERT_EQ(ex.cuentas[0].movimientos.size(), 1250);
    ASSERT_EQ(ex.cuentas[1].movimientos.size(), 1250);
    for (int k = 0; k < 2500; ++k) {
        // Movement k is in account k / 1250 at position k % 1250. Its reference, line, date and
        // amount all follow from k, exactly as OfxGenerado built them.
        const tMovimiento &m = ex.cuentas[k / 1250].movimientos[k % 1250];
        ASSERT_EQ(m.referencia, QStringLiteral("F%1").arg(k)) << k;
        EXPECT_EQ(m.linea, lineas[k]) << k;
        EXPECT_EQ(m.fecha, QDate(2024, 1, 1).addDays(k % 300)) << k;
        EXPECT_EQ(m.importe, -Dinero::DesdeCentimos(100 + k)) << k;
    }
    EXPECT_TRUE(ex.cuentas[1].haySaldoFinal);
    // At least three progress reports, never decreasing, with the last one equal to the whole
    // size. A single final report would not pass.
    ASSERT_GE(avances.size(), 3);
    EXPECT_TRUE(std::is_sorted(avances.cbegin(), avances.cend()));
    EXPECT_EQ(avances.last(), ofx.size());
}

// Cancelar o pasar del plazo para la lectura y no ofrece nada. Ni nuestra copia del
// extracto ni la de libofx van a la carpeta temporal compartida: la nuestra no tiene
// nombre y la de libofx va a una carpeta privada que se borra al terminar, como las
// que dejó un programa cortado.
TEST(LectoresOfx, CancelarYElPlazoParanLaLecturaSinDejarCopias)
{
    QTemporaryDir compartida;
    const QByteArray tmpdirAntes = qgetenv("TMPDIR");
    // TMPDIR points at a fresh empty directory, so any copy left in the shared temporary folder
    // during or after reading becomes visible.
    qputenv("TMPDIR", QFile::encodeName(compartida.path()));
    const QString privadas = CarpetaPrograma() + QStringLiteral("/TempExtractos");
    const QString propia = privadas + QLatin1Char('/') + QString::number(QCoreApplication::applicationPid());
    // Stands for a private folder left by another process, here with a made-up pid, holding a
    // libofx-style file. The read is expected to remove it.
    const QString abandonada = privadas + QStringLiteral("/99999999");
    ASSERT_TRUE(QDir().mkpath(abandonada));
    {
        QFile f(abandonada + QStringLiteral("/libofxtmpAbCdEf"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(OfxGenerado(10));
    }
    // Counts hidden entries too, so a dot-file copy also makes the folder count as not empty.
    auto vacia = [](const QString &carpeta) {
        return QDir(carpeta).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty();
    };

    const QByteArray ofx = OfxGenerado(3000);
    int llamadas = 0;
    tControlLectura cancelar;
    // Returns true on the first call and false on the second, which cancels the read. llamadas ==
    // 2 afterwards shows no further calls once false was returned.
    cancelar.avance = [&](qint64, qint64) {
        // Mientras lee: nada en la carpeta compartida; la privada, solo para el usuario.
        EXPECT_TRUE(vacia(compartida.path()));
        EXPECT_TRUE(QFileInfo(propia).isDir());
        // The process's private folder must not be readable by the group or by others while the
        // read is running.
        EXPECT_FALSE(QFileInfo(propia).permissions().testAnyFlags(QFileDevice::ReadGroup | QFileDevice::ReadOther));
        return ++llamadas < 2;
    };
    const tExtracto cancelada = LeerOfx(ofx, cancelar);
    // A cancelled read is flagged as cancelled, with neither accounts nor errors. This tells
    // cancellation apart from failure.
    EXPECT_TRUE(cancelada.cancelada);
    EXPECT_TRUE(cancelada.cuentas.isEmpty());
    EXPECT_TRUE(cancelada.errores.isEmpty());
    EXPECT_EQ(llamadas, 2);
    // After the read, both the abandoned folder and this process's own folder are gone, and the
    // shared folder is still empty.
    EXPECT_FALSE(QFileInfo::exists(abandonada));
    EXPECT_FALSE(QFileInfo::exists(propia));
    EXPECT_TRUE(vacia(compartida.path()));

    // El plazo de cada lector: vencido, no se ofrece nada y se dice por qué.
    const QByteArray csv = "Fecha;Concepto;Importe\n01/02/2024;Uno;-1,00\n";
    const QByteArray qif = "!Type:Bank\nD01/02/2024\nT-5.00\nPUno\n^\n";
    const struct {
        const char *caso;
        std::function<tExtracto(const tControlLectura &)> leer;
    } lectores[] = {
        {"ofx", [&](const tControlLectura &c) { return LeerOfx(ofx, c); }},
        {"n43", [&](const tControlLectura &c) { return LeerNorma43(Muestra("dos_cuentas.n43"), c); }},
        {"qif", [&](const tControlLectura &c) { return LeerQif(qif, c); }},
        {"csv", [&](const tControlLectura &c) { return LeerCsv(csv, AdivinarCsv(csv), c); }},
    };
    for (const auto &l : lectores) {
        tControlLectura vencido;
        // A deadline of 0 has already expired when reading starts, so every reader must stop
        // before producing any account.
        vencido.plazo = QDeadlineTimer(0);
        const tExtracto ex = l.leer(vencido);
        EXPECT_TRUE(ex.cuentas.isEmpty()) << l.caso;
        EXPECT_FALSE(ex.cancelada) << l.caso;
        ASSERT_EQ(ex.errores.size(), 1) << l.caso;
        // A timeout is not a cancellation. It gives exactly one error whose text mentions minutes.
        EXPECT_TRUE(ex.errores[0].texto.contains(QStringLiteral("minutos"))) << l.caso;
        // Con tiempo, el mismo fichero se lee.
        EXPECT_FALSE(l.leer(tControlLectura()).cuentas.isEmpty()) << l.caso;
    }
    EXPECT_FALSE(QFileInfo::exists(propia));
    EXPECT_TRUE(vacia(compartida.path()));
    // Restores the TMPDIR value saved at the start of the test.
    qputenv("TMPDIR", tmpdirAntes);
}

// Fechas imposibles (libofx las convertía: 99999999 pasaba a ser el año 10007): el
// movimiento se rechaza con su línea y los demás se leen con la fecha que escribió el banco.
TEST(LectoresOfx, FechasImposiblesSeRechazanConSuLinea)
{
    QByteArray ofx = Muestra("extracto_v1.ofx");
    // Day and month out of range, month 13, a date with time and zone, and hour 25 in the added
    // movement. Only the date with time and zone is valid.
    ofx.replace("<DTPOSTED>20240103", "<DTPOSTED>99999999");
    ofx.replace("<DTPOSTED>20240125", "<DTPOSTED>20241345");
    ofx.replace("<DTPOSTED>20240128", "<DTPOSTED>20240128235959.000[-5:EST]");
    ofx.replace("</BANKTRANLIST>", "<STMTTRN>\n<TRNTYPE>DEBIT\n<DTPOSTED>20240130250000\n<TRNAMT>-1.00\n<FITID>X4\n"
                                   "<NAME>HORA MALA\n</STMTTRN>\n</BANKTRANLIST>");
    const tExtracto ex = LeerOfx(ofx);
    ASSERT_EQ(ex.cuentas.size(), 1);
    ASSERT_EQ(ex.cuentas[0].movimientos.size(), 1);
    const tMovimiento &m = ex.cuentas[0].movimientos[0];
    EXPECT_EQ(m.concepto, QStringLiteral("MERCADONA"));
    // The date is taken as the bank wrote it. The -5 zone on 23:59:59 does not move it to the next
    // day.
    EXPECT_EQ(m.fecha, QDate(2024, 1, 28)); // la del banco, no la de otro huso
    EXPECT_EQ(m.linea, 55);
    ASSERT_EQ(ex.errores.size(), 3);
    const int lineas[] = {40, 48, 62};
    // Each error quotes the offending date between « » as it appeared in the file.
    const char *textos[] = {"«99999999»", "«20241345»", "«20240130250000»"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ex.errores[i].linea, lineas[i]) << i;
        EXPECT_TRUE(ex.errores[i].texto.contains(QString::fromUtf8(textos[i]))) << ex.errores[i].texto.toStdString();
    }
}

// Un fichero que pasa del tamaño máximo no se lee (ni desde el disco ni ya leído).
TEST(Lectores, FicheroDemasiadoGrandeSeRechaza)
{
    QTemporaryDir dir;
    const QString grande = dir.filePath(QStringLiteral("extracto.csv"));
    {
        QFile f(grande);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // resize extends the file without writing data, so the oversize check needs no real disk
        // space. One byte over the maximum is enough to be rejected.
        ASSERT_TRUE(f.resize(kTamanoMaximoExtracto + 1)); // disperso: no ocupa disco
    }
    try {
        LeerFicheroExtracto(grande);
        ADD_FAILURE() << "se leyó un fichero de más del máximo";
    } catch (const ErrorVelquin &e) {
        // The message names the file by its base name only, and gives both sizes in MB with a
        // decimal comma.
        EXPECT_TRUE(e.Mensaje().contains(QStringLiteral("El fichero extracto.csv ocupa 32,1 MB y el máximo que se lee es 32 MB")))
            << e.Mensaje().toStdString();
    }
    // A missing path and a directory both throw ErrorVelquin, just like an oversized file.
    EXPECT_THROW(LeerFicheroExtracto(dir.filePath(QStringLiteral("no_existe.csv"))), ErrorVelquin);
    EXPECT_THROW(LeerFicheroExtracto(dir.path()), ErrorVelquin);
    // A normal sample comes back byte for byte the same as reading it directly.
    EXPECT_EQ(LeerFicheroExtracto(QStringLiteral(VELQUIN_MUESTRAS_IMPORTAR "/comas.csv")), Muestra("comas.csv"));

    // The same limit applies to data already in memory. Each of the four readers returns one size
    // error and no accounts, rather than throwing.
    const QByteArray contenido(kTamanoMaximoExtracto + 1, ' ');
    for (tFormatoExtracto f : {tFormatoExtracto::Norma43, tFormatoExtracto::Ofx, tFormatoExtracto::Qif, tFormatoExtracto::Csv}) {
        const tExtracto ex = LeerExtracto(contenido, f);
        EXPECT_TRUE(ex.cuentas.isEmpty()) << NombreFormato(f).toStdString();
        ASSERT_EQ(ex.errores.size(), 1) << NombreFormato(f).toStdString();
        EXPECT_TRUE(ex.errores[0].texto.contains(QStringLiteral("MB"))) << NombreFormato(f).toStdString();
    }
}

// Las filas con la fecha mal escrita al principio son datos (cada una se avisa con su
// línea), no la cabecera: antes desaparecían sin decir nada.
TEST(Lectores, CsvConFechasMalasEnLasPrimerasFilas)
{
    const QByteArray csv = "Fecha;Concepto;Importe\n32/01/2024;Uno;-1,00\n00/00/0000;Dos;-2,00\n"
                           "03/02/2024;Tres;-3,00\n04/02/2024;Cuatro;4,00\n";
    const tDisposicionCsv d = AdivinarCsv(csv);
    // The rows with impossible dates right after the header still count as data. Only the real
    // header is skipped.
    EXPECT_EQ(d.filasSaltadas, 1);
    EXPECT_EQ(d.colFecha, 0);
    EXPECT_EQ(d.colConcepto, 1);
    EXPECT_EQ(d.colImporte, 2);
    const tExtracto ex = LeerCsv(csv, d);
    ASSERT_EQ(ex.errores.size(), 2);
    EXPECT_EQ(ex.errores[0].linea, 2);
    EXPECT_TRUE(ex.errores[0].texto.contains(QStringLiteral("32/01/2024")));
    EXPECT_EQ(ex.errores[1].linea, 3);
    Comprobar(ex.cuentas[0], {{"2024-02-03", "-3", "Tres"}, {"2024-02-04", "4", "Cuatro"}});

    // Los datos que preceden a la cabecera de otros bancos siguen sin ser filas.
    const QByteArray conPreambulo = "Cuenta;ES76 2100 0418\nSaldo;1.234,56\n\nFecha;Concepto;Importe;Saldo\n"
                                    "03/02/2024;Tres;-3,00;1.231,56\n";
    const tDisposicionCsv p = AdivinarCsv(conPreambulo);
    EXPECT_EQ(p.filasSaltadas, 3);
    EXPECT_TRUE(LeerCsv(conPreambulo, p).errores.isEmpty());
}

// La disposición recordada de una cuenta vale para los ficheros de su mismo banco (la
// misma cabecera), con lo que el usuario corrigió; un fichero de otro banco, con otra
// cabecera o con la marca de UTF-8, se vuelve a adivinar.
TEST(Lectores, DisposicionRecordadaSoloParaUnFicheroConLaMismaForma)
{
    const QByteArray bancoA = Muestra("debe_haber_1252.csv");
    tDisposicionCsv recordada = AdivinarCsv(bancoA);
    // Simulates a user correction so the test can tell whether the remembered layout or a fresh
    // guess was used.
    recordada.colFechaValor = -1; // corregida a mano
    // For the same file, the remembered layout is returned unchanged, including the correction.
    EXPECT_EQ(DisposicionCsvPara(bancoA, &recordada), recordada);

    // A different header and a leading UTF-8 byte order mark. The remembered layout must not
    // apply, and the result must be guessed with ',' as separator and UTF-8 decoding.
    const QByteArray bancoB = "\xEF\xBB\xBF" + QStringLiteral("Fecha operación,Descripción,Importe,Saldo\r\n"
                                                             "03/02/2024,Pensión Ñandú,-3.00,100.00\r\n"
                                                             "04/02/2024,Nómina,1850.00,1950.00\r\n")
                                                  .toUtf8();
    const tDisposicionCsv b = DisposicionCsvPara(bancoB, &recordada);
    EXPECT_EQ(b.separador, QLatin1Char(','));
    EXPECT_TRUE(b.utf8);
    const tExtracto leido = LeerCsv(bancoB, b);
    EXPECT_TRUE(leido.errores.isEmpty()) << leido.errores.value(0).texto.toStdString();
    Comprobar(leido.cuentas[0], {{"2024-02-03", "-3", "Pensión Ñandú"}, {"2024-02-04", "1850", "Nómina"}});

    // El mismo banco con la marca de UTF-8: la misma disposición, leída en UTF-8.
    const QByteArray conMarca = "\xEF\xBB\xBF" + QString::fromLatin1(bancoA).toUtf8();
    const tDisposicionCsv m = DisposicionCsvPara(conMarca, &recordada);
    EXPECT_TRUE(m.utf8);
    EXPECT_EQ(m.colFechaValor, -1);
    const tExtracto conM = LeerCsv(conMarca, m);
    EXPECT_TRUE(conM.errores.isEmpty());
    Comprobar(conM.cuentas[0], {{"2024-01-03", "-45,23", "Recibo Año Nuevo Señor"}, {"2024-01-25", "1850", "Nómina"}});

    // Guardada como texto con su huella (que puede llevar cualquier carácter) vuelve igual;
    // una guardada antes sin huella vale si lee el fichero tan bien como la adivinada.
    tDisposicionCsv rara = recordada;
    // A fingerprint holding the characters '|', '=' and ';' checks that ATexto escapes them so
    // DesdeTexto can split the fields back exactly.
    rara.cabecera = QStringLiteral("fecha|importe=x;año");
    tDisposicionCsv leida;
    ASSERT_TRUE(tDisposicionCsv::DesdeTexto(rara.ATexto(), &leida));
    EXPECT_EQ(leida, rara);
    QString antigua = recordada.ATexto();
    // Everything from the fingerprint field onward is cut off, imitating a layout saved without a
    // fingerprint.
    antigua.truncate(antigua.indexOf(QStringLiteral("|cabecera=")));
    ASSERT_TRUE(tDisposicionCsv::DesdeTexto(antigua, &leida));
    EXPECT_TRUE(leida.cabecera.isEmpty());
    // Without a fingerprint, the saved layout still applies to bank A and keeps the correction.
    // For bank B a fresh guess wins, with ',' as separator.
    EXPECT_EQ(DisposicionCsvPara(bancoA, &leida).colFechaValor, -1);
    EXPECT_EQ(DisposicionCsvPara(bancoB, &leida).separador, QLatin1Char(','));
}
