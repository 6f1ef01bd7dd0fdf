// Lectores de extractos: ficheros de muestra de cada formato y ficheros estropeados.
#include <gtest/gtest.h>

#include <QFile>
#include <QRandomGenerator>

#include "core/importar/Extracto.h"

using namespace velquin;

namespace {

QByteArray Muestra(const char *nombre)
{
    QFile f(QStringLiteral(VELQUIN_MUESTRAS_IMPORTAR "/") + QLatin1String(nombre));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nombre;
    return f.readAll();
}

Dinero E(const char *texto)
{
    Dinero d;
    EXPECT_TRUE(LeerImporte(QString::fromUtf8(texto), QLatin1Char(','), &d)) << texto;
    return d;
}

struct tEsperado {
    const char *fecha;
    const char *importe;
    const char *concepto;
};

void Comprobar(const tCuentaExtracto &c, std::initializer_list<tEsperado> esperados)
{
    ASSERT_EQ(c.movimientos.size(), qsizetype(esperados.size()));
    int i = 0;
    for (const tEsperado &e : esperados) {
        const tMovimiento &m = c.movimientos[i++];
        EXPECT_EQ(m.fecha, QDate::fromString(QLatin1String(e.fecha), Qt::ISODate)) << i;
        EXPECT_EQ(m.importe, E(e.importe)) << i;
        EXPECT_EQ(m.concepto, QString::fromUtf8(e.concepto)) << i;
    }
}

} // namespace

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
    EXPECT_EQ(DetectarFormato(QByteArray()), tFormatoExtracto::Desconocido);
    EXPECT_EQ(DetectarFormato(QByteArray("\x00\x01\x02PK", 5)), tFormatoExtracto::Desconocido);
}

TEST(Lectores, Norma43DosCuentasConConceptosComplementarios)
{
    const tExtracto ex = LeerNorma43(Muestra("dos_cuentas.n43"));
    EXPECT_TRUE(ex.errores.isEmpty()) << ex.errores.value(0).texto.toStdString();
    ASSERT_EQ(ex.cuentas.size(), 2);
    const tCuentaExtracto &c = ex.cuentas[0];
    EXPECT_TRUE(c.nombre.startsWith(QLatin1String("2100 0418 0200051332")));
    Comprobar(c, {{"2024-01-03", "-45,23", "RECIBO LUZ IBERDROLA CLIENTES SAU FACTURA 2401 0012345 CONTRATO 998877"},
                  {"2024-01-05", "-23,80", "COMPRA TARJ MERCADONA VALENCIA 4B1 TARJ. 4940********1234 05/01"},
                  {"2024-01-25", "1850", "Nóminas, seguros sociales"},
                  {"2024-01-30", "-3,50", "Intereses, comisiones, custodia, gastos e impuestos"}});
    EXPECT_EQ(c.movimientos[1].fechaValor, QDate(2024, 1, 6));
    EXPECT_TRUE(c.movimientos[3].haySaldo);
    EXPECT_EQ(c.movimientos[3].saldo, E("3277,47"));
    EXPECT_TRUE(c.haySaldoFinal);
    EXPECT_EQ(c.saldoFinal, E("3277,47"));
    // Referencia del banco solo donde hay documento o referencia.
    EXPECT_FALSE(c.movimientos[0].referencia.isEmpty());
    EXPECT_TRUE(c.movimientos[3].referencia.isEmpty());
    Comprobar(ex.cuentas[1], {{"2024-01-10", "200", "INGRESO EFECTIVO"}});
    EXPECT_EQ(ex.cuentas[1].saldoFinal, E("190"));
}

TEST(Lectores, OfxSgmlYXml)
{
    const tExtracto v1 = LeerOfx(Muestra("extracto_v1.ofx"));
    EXPECT_TRUE(v1.errores.isEmpty()) << v1.errores.value(0).texto.toStdString();
    ASSERT_EQ(v1.cuentas.size(), 1);
    Comprobar(v1.cuentas[0], {{"2024-01-03", "-45,23", "RECIBO IBERDROLA - FACTURA 2401"},
                              {"2024-01-25", "1850", "NOMINA ENERO"},
                              {"2024-01-28", "-23,80", "MERCADONA"}});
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
    const tExtracto ex = LeerQif(Muestra("dos_formas.qif"));
    EXPECT_TRUE(ex.errores.isEmpty()) << ex.errores.value(0).texto.toStdString();
    ASSERT_EQ(ex.cuentas.size(), 1);
    Comprobar(ex.cuentas[0], {{"2024-01-15", "-1234,56", "Alquiler enero"},
                              {"2024-01-20", "2500", "Nomina - Empresa SA"},
                              {"2024-02-03", "-15", "Farmacia"}});
    EXPECT_EQ(ex.cuentas[0].movimientos[0].referencia, QLatin1String("1001"));

    const tExtracto eu = LeerQif(Muestra("europeo.qif"));
    EXPECT_TRUE(eu.errores.isEmpty());
    ASSERT_EQ(eu.cuentas.size(), 1);
    Comprobar(eu.cuentas[0], {{"2024-01-31", "-23,80", "Mercadona"}, {"2024-02-05", "1850", "Nómina"}});
}

TEST(Lectores, CsvAdivinadoDeLasFormasDeLosBancos)
{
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
    Comprobar(a.cuentas[0], {{"2024-01-03", "-45,23", "RECIBO IBERDROLA"},
                             {"2024-01-05", "-23,80", "COMPRA; MERCADONA"},
                             {"2024-01-25", "1850", "NOMINA ENERO"}});
    EXPECT_EQ(a.cuentas[0].saldoFinal, E("3280,97"));

    const tDisposicionCsv co = AdivinarCsv(Muestra("comas.csv"));
    EXPECT_EQ(co.separador, QLatin1Char(','));
    EXPECT_EQ(co.decimal, QLatin1Char('.'));
    EXPECT_EQ(co.formatoFecha, QLatin1String("yyyy-MM-dd"));
    const tExtracto b = LeerCsv(Muestra("comas.csv"), co);
    Comprobar(b.cuentas[0], {{"2024-01-03", "-45,23", "Electricity bill"}, {"2024-01-05", "-23,80", "Supermarket, main st"}});

    const tDisposicionCsv dh = AdivinarCsv(Muestra("debe_haber_1252.csv"));
    EXPECT_FALSE(dh.utf8);
    EXPECT_EQ(dh.colFecha, 0);
    EXPECT_EQ(dh.colFechaValor, 1);
    EXPECT_EQ(dh.colDebe, 3);
    EXPECT_EQ(dh.colHaber, 4);
    EXPECT_EQ(dh.colSaldo, 5);
    const tExtracto c = LeerCsv(Muestra("debe_haber_1252.csv"), dh);
    EXPECT_TRUE(c.errores.isEmpty());
    Comprobar(c.cuentas[0], {{"2024-01-03", "-45,23", "Recibo Año Nuevo Señor"}, {"2024-01-25", "1850", "Nómina"}});
    EXPECT_EQ(c.cuentas[0].movimientos[1].fechaValor, QDate(2024, 1, 26));

    // La disposición se guarda por cuenta como texto y vuelve igual.
    tDisposicionCsv leida;
    ASSERT_TRUE(tDisposicionCsv::DesdeTexto(dh.ATexto(), &leida));
    EXPECT_EQ(leida, dh);
    EXPECT_FALSE(tDisposicionCsv::DesdeTexto(QStringLiteral("cfecha=x"), &leida));
}

TEST(Lectores, ErrorConSuLineaYElRestoSeOfrece)
{
    QByteArray n43 = Muestra("dos_cuentas.n43");
    // Importe con letras en el segundo movimiento (línea 5).
    QList<QByteArray> lineas = n43.split('\n');
    lineas[4].replace(30, 3, "X1Z");
    const tExtracto a = LeerNorma43(lineas.join('\n'));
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
    QRandomGenerator azar(20240131);
    for (const char *nombre : muestras) {
        const QByteArray original = Muestra(nombre);
        const bool ofx = DetectarFormato(original) == tFormatoExtracto::Ofx;
        const int paso = ofx ? 97 : 7; // libofx lee de un fichero: menos cortes
        for (int corte = 0; corte < original.size(); corte += paso) {
            const tExtracto ex = LeerExtracto(original.left(corte), DetectarFormato(original));
            for (const tCuentaExtracto &c : ex.cuentas)
                for (const tMovimiento &m : c.movimientos)
                    EXPECT_TRUE(m.fecha.isValid()) << nombre << " corte " << corte;
        }
        const int mutaciones = ofx ? 15 : 200;
        for (int i = 0; i < mutaciones; ++i) {
            QByteArray b = original;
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
    const tExtracto cortado = LeerNorma43(n43.left(n43.size() / 2));
    EXPECT_FALSE(cortado.errores.isEmpty());
    EXPECT_FALSE(cortado.cuentas.isEmpty());
}
