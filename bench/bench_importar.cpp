// Medidas de la importación de extractos: leer y clasificar un Norma 43 de 10 000
// movimientos contra una cuenta de más de 100 000 apuntes, e importarlos (con la
// vuelta atrás fuera de la medida); leer un OFX de 10 000 y de 40 000 movimientos
// (por trozos: el tiempo crece con el tamaño). Carpeta de demostración generada una vez.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "CarpetaBench.h"
#include "core/datos/ModuloDatos.h"
#include "core/importar/Importacion.h"

using namespace velquin;

namespace {

// The demo copy opened below is chosen by this count, so a different value produces and uses a
// different working folder.
constexpr qint64 kApuntes = 345000; // la cuenta con más apuntes pasa de 100 000
constexpr int kMovimientos = 10000;

// The state shared by the import benchmarks, built once by Entorno(): the open data module, the
// account whose entry count is nearest to 100 000 together with that count, and the Norma 43
// bytes.
struct tEntorno {
    std::unique_ptr<TFormDatos> d;
    qint64 cuenta = 0;
    qint64 apuntes = 0;
    QByteArray fichero;
};

// OFX 1.x de `n` movimientos de una cuenta.
QByteArray Ofx(int n)
{
    // The header and the opening tags up to the transaction list are written once, whatever `n`
    // is.
    QByteArray t = "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\n\n<OFX>\n<BANKMSGSRSV1>\n<STMTTRNRS>\n<STMTRS>\n"
                   "<CURDEF>EUR\n<BANKACCTFROM>\n<BANKID>2100\n<ACCTID>ES76\n<ACCTTYPE>CHECKING\n</BANKACCTFROM>\n"
                   "<BANKTRANLIST>\n";
    // Each movement gets a date cycling over 360 days from 2031-01-01, an amount of -(1 + i %
    // 97).25 (i = 100 gives -4.25) and a FITID of "B" plus i, which differs for each movement.
    for (int i = 0; i < n; ++i)
        t += "<STMTTRN>\n<TRNTYPE>DEBIT\n<DTPOSTED>" +
             QDate(2031, 1, 1).addDays(i % 360).toString(QStringLiteral("yyyyMMdd")).toLatin1() + "\n<TRNAMT>-" +
             QByteArray::number(1 + i % 97) + ".25\n<FITID>B" + QByteArray::number(i) + "\n<NAME>COMPRA TARJ. 4940 " +
             QByteArray::number(i) + "\n<MEMO>SUPERMERCADO\n</STMTTRN>\n";
    return t + "</BANKTRANLIST>\n<LEDGERBAL>\n<BALAMT>0.00\n<DTASOF>20311231\n</LEDGERBAL>\n</STMTRS>\n</STMTTRNRS>\n"
               "</BANKMSGSRSV1>\n</OFX>\n";
}

tEntorno &Entorno()
{
    // The static local runs the lambda only on the first call, so copying the folder, finding the
    // account and building the file all happen once, before any timed loop.
    static tEntorno e = [] {
        const QString carpeta = bench::CopiaDeTrabajo(kApuntes, QStringLiteral("trabajo_importar_%1").arg(kApuntes));
        tEntorno r;
        r.d = std::make_unique<TFormDatos>();
        r.d->FijarCarpetaDatos(carpeta);
        r.d->Iniciar();
        tUsoConexion uso(r.d->DbVelquin);
        // Ordering by the distance to 100 000 keeps the nearest account: with counts of 98 000 and
        // 130 000, the first wins (2 000 against 30 000).
        tSentencia s(r.d->DbVelquin, QStringLiteral("SELECT pCuenta, count(*) FROM BdApuntes GROUP BY pCuenta ORDER BY "
                                                    "abs(count(*) - 100000) LIMIT 1"));
        s.Paso();
        r.cuenta = s.Entero(0);
        r.apuntes = s.Entero(1);
        // Norma 43 con conceptos de la demostración y otros nuevos, en 2031 (sin duplicados).
        const char *conceptos[] = {"COMPRA EN EL SUPERMERCADO", "RECIBO DE LA LUZ", "FARMACIA", "GASOLINA",
                                   "CINE", "FACTURA DEL MOVIL", "HIPOTECA", "TIENDA NUEVA"};
        QByteArray n43 = "11210004180200051332310101311231200000000000000978" "3" "BENCH                     " "   \r\n";
        for (int i = 0; i < kMovimientos; ++i) {
            const QDate f = QDate(2031, 1, 1).addDays(i % 360);
            const QByteArray fecha = f.toString(QStringLiteral("yyMMdd")).toLatin1();
            // The debit/credit digit is "2" when i is a multiple of ten and "1" otherwise; the
            // amount 100 + i is padded to 14 digits (i = 5 gives 00000000000105); concepts are cut
            // or padded to 16 characters.
            QByteArray r22 = "22    0418" + fecha + fecha + "12000" + (i % 10 ? "1" : "2") +
                             QByteArray::number(100 + i).rightJustified(14, '0') +
                             QByteArray::number(i).rightJustified(10, '0') + QByteArray(12, ' ') +
                             QByteArray(conceptos[i % 8]).leftJustified(16, ' ', true);
            n43 += r22 + "\r\n";
            // Each movement adds a second line: the card text cut or padded to 38 characters, then
            // 38 blanks.
            n43 += "2301" + QByteArray("TARJ. 4940****").append(QByteArray::number(i)).leftJustified(38, ' ', true) +
                   QByteArray(38, ' ') + "\r\n";
        }
        // The count here is 2 × 10 000 + 2 = 20002, padded to six digits as 020002.
        n43 += "88" + QByteArray(18, '9') + QByteArray::number(2 * kMovimientos + 2).rightJustified(6, '0') + "\r\n";
        r.fichero = n43;
        std::fprintf(stderr, "Cuenta %lld con %lld apuntes.\n", static_cast<long long>(r.cuenta),
                     static_cast<long long>(r.apuntes));
        return r;
    }();
    return e;
}

void BM_LeerYClasificar10000(benchmark::State &state)
{
    tEntorno &e = Entorno();
    tOpcionesImportacion o;
    o.conta = 1;
    o.cuenta = e.cuenta;
    for (auto _ : state) {
        const tExtracto ex = LeerNorma43(e.fichero);
        // Parsing and classifying are both inside the timing; first() assumes the file yields at
        // least one account.
        const QList<tFilaImportacion> filas = tImportador(*e.d).Preparar(ex.cuentas.first(), o);
        benchmark::DoNotOptimize(filas.size());
    }
    state.counters["apuntes_cuenta"] = double(e.apuntes);
}
BENCHMARK(BM_LeerYClasificar10000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Importar10000(benchmark::State &state)
{
    tEntorno &e = Entorno();
    tOpcionesImportacion o;
    o.conta = 1;
    o.cuenta = e.cuenta;
    const tExtracto ex = LeerNorma43(e.fichero);
    // Preparing the rows happens once, outside the timing, so only the import itself is measured.
    QList<tFilaImportacion> filas = tImportador(*e.d).Preparar(ex.cuentas.first(), o);
    qint64 grupo = 0, clase = 0;
    {
        tUsoConexion uso(e.d->DbVelquin);
        tSentencia s(e.d->DbVelquin, QStringLiteral("SELECT IndGrupo, pClase FROM BdGrupos WHERE IndGrupo > 1 LIMIT 1"));
        s.Paso();
        grupo = s.Entero(0);
        clase = s.Entero(1);
    }
    // Only rows that classification left without a group get the one read above; every row is
    // marked for import.
    for (tFilaImportacion &f : filas) {
        if (f.grupo == 0) {
            f.grupo = grupo;
            f.clase = clase;
        }
        f.importar = true;
    }
    for (auto _ : state) {
        // Undoing the import with the timing paused puts the account back, so each iteration
        // imports the same rows into the same data.
        tImportador(*e.d).Importar(filas, o, QStringLiteral("bench.n43"));
        state.PauseTiming();
        DeshacerUltimaImportacion(*e.d);
        state.ResumeTiming();
    }
    state.counters["apuntes_cuenta"] = double(e.apuntes);
}
BENCHMARK(BM_Importar10000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LeerOfx(benchmark::State &state)
{
    const QByteArray ofx = Ofx(int(state.range(0)));
    for (auto _ : state) {
        const tExtracto ex = LeerOfx(ofx);
        // The benchmark is skipped unless exactly one account comes back holding all `n`
        // movements.
        if (ex.cuentas.size() != 1 || ex.cuentas[0].movimientos.size() != state.range(0))
            state.SkipWithError("el OFX no se leyó entero");
        benchmark::DoNotOptimize(ex.cuentas.size());
    }
    state.counters["bytes"] = double(ofx.size());
}
BENCHMARK(BM_LeerOfx)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
