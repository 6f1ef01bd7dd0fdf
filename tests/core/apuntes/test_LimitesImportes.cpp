// Importes en el límite del tipo: un apunte que llevaría un saldo posterior fuera de
// los límites se niega por cualquier camino (sin dejar un saldo en coma flotante), y
// las sumas que no caben lo dicen en español; un importe en el límite se suma y se lista.
#include <gtest/gtest.h>
#include <functional>
#include <QRegularExpression>

#include "../informes/ApoyoInformes.h"
#include "core/datos/ApoyoDatos.h"
#include "core/comun/Excepcion.h"
#include "core/graficos/CalculoGraficos.h"
#include "core/informes/ListadoApuntes.h"
#include "core/periodicos/Periodicos.h"
#include "support/Respondedor.h"

using namespace velquin;
using namespace velquin::pruebas;

namespace {

// The exact Spanish message that every rejected operation and every overflowing sum must show or
// carry.
const QString kFueraDeLimites =
    QStringLiteral("El resultado de una operación con importes está fuera de los límites admitidos.");

// La cuenta A (saldo inicial 0) con +10 el 15 de enero y, el 1 de febrero, un ingreso
// que deja su saldo a 100 del máximo del tipo.
class LimitesImportesTest : public ::testing::Test {
protected:
    // The clase is looked up by name, and grupo is the lowest group key of that clase, so the
    // apuntes below get keys that exist.
    void SetUp() override
    {
        tExcepcion::Instancia().FijarRegistroActivo(false);
        d.FijarCarpetaDatos(datos.Carpeta());
        d.Iniciar();
        A = AnadirCuenta(d, QStringLiteral("A"), Dinero());
        B = AnadirCuenta(d, QStringLiteral("B"), Dinero());
        clase = Valor(QStringLiteral("SELECT IndClase FROM BdClases WHERE Clase = 'Ingresos y Gastos'")).toLongLong();
        grupo = Valor(QStringLiteral("SELECT min(IndGrupo) FROM BdGrupos WHERE pClase = ?1"), {clase}).toLongLong();
        pequeno = AnadirApunte(d, Datos(A, QDate(2024, 1, 15), Dinero::DesdeUnidades(10)));
        // Worked example: 10 plus (CercaDelMaximo − 10) puts A's balance after February 1 at
        // exactly CercaDelMaximo, 100 units below Dinero::Maximo. Any later-affecting rise of more
        // than 100 overflows.
        grande = AnadirApunte(d, Datos(A, QDate(2024, 2, 1), CercaDelMaximo() - Dinero::DesdeUnidades(10)));
        ASSERT_GT(grande, 0);
        // Discrepancia must report nothing before any test starts, so a later failure can only
        // come from the operation under test.
        ASSERT_EQ(Discrepancia(d.DbVelquin), QString());
    }
    void TearDown() override
    {
        tExcepcion::Instancia().FijarRegistroActivo(true);
        // Fails the test, with resp's own report, when resp says it is not complete.
        EXPECT_TRUE(resp.Completo()) << qPrintable(resp.Informe());
    }

    static Dinero CercaDelMaximo() { return Dinero::Maximo() - Dinero::DesdeUnidades(100); }
    // Builds an apunte for the fixture's clase and grupo; tipo defaults to 0.
    DatosApunte Datos(qint64 cuenta, const QDate &fecha, Dinero importe, qint64 tipo = 0)
    {
        DatosApunte a;
        a.cuenta = cuenta;
        a.clase = clase;
        a.grupo = grupo;
        a.tipo = tipo;
        a.fecha = fecha;
        a.importe = importe;
        return a;
    }
    QVariant Valor(const QString &sql, const QVariantList &p = {})
    {
        tUsoConexion uso(d.DbVelquin);
        return d.DbVelquin.ValorUnico(sql, p);
    }
    // The typeof column records SQLite's storage class for each balance. A comparison of values
    // alone would miss a balance that had been stored as a real, while the snapshot text does not.
    QString Foto()
    {
        tUsoConexion uso(d.DbVelquin);
        QStringList l;
        tSentencia s(d.DbVelquin, QStringLiteral("SELECT IdRegistro, Importe, Saldo, typeof(Saldo) FROM BdApuntes "
                                                 "UNION ALL SELECT IndCuenta, SaldoInicial, Saldo, typeof(Saldo) "
                                                 "FROM BdCuentas ORDER BY 1"));
        while (s.Paso())
            for (int i = 0; i < 4; ++i)
                l << s.Texto(i);
        return l.join(QLatin1Char(','));
    }

    RelojFijo reloj;
    Respondedor resp;
    DatosTemporales datos;
    TFormDatos d;
    qint64 A = 0, B = 0, clase = 0, grupo = 0, pequeno = 0, grande = 0;
};

TEST_F(LimitesImportesTest, UnApunteQueSacaraUnSaldoPosteriorDelTipoSeNiegaPorCualquierCamino)
{
    struct Caso {
        const char *nombre;
        std::function<void(tServicioApuntes &)> operacion;
    };
    // Worked examples: +200 on January 1 raises the February 1 balance to CercaDelMaximo + 200.
    // Raising the 10 to 500 adds 490. Moving B's 200 to A on January 1 adds 200. An opening
    // balance of 1000 adds 1000. Each of these passes Dinero::Maximo.
    const Caso casos[] = {
        {"alta anterior (saldos posteriores movidos)",
         [&](tServicioApuntes &s) { s.Anadir(ApunteDe(Datos(A, QDate(2024, 1, 1), Dinero::DesdeUnidades(200)))); }},
        {"cambio de importe de un apunte anterior",
         [&](tServicioApuntes &s) {
             tApunte a;
             ASSERT_TRUE(s.Leer(pequeno, a));
             a.importe = Dinero::DesdeUnidades(500);
             s.Cambiar(a);
         }},
        {"cambio desde otra cuenta a una fecha anterior",
         [&](tServicioApuntes &s) {
             tApunte a = ApunteDe(Datos(B, QDate(2024, 2, 20), Dinero::DesdeUnidades(200)));
             // The apunte is first added to B on February 20, which is accepted; only the change
             // to A on January 1 must be refused.
             a.id = s.Anadir(a);
             a.cuenta = A;
             a.fecha = QDate(2024, 1, 1);
             s.Cambiar(a);
         }},
        {"cuenta entera desde un saldo inicial nuevo",
         [&](tServicioApuntes &s) {
             // SaldoInicial is written in the same units that Dinero::Diezmilesimas returns, and
             // RecalcularCuenta then rebuilds every balance of A from it.
             d.DbVelquin.Ejecutar(QStringLiteral("UPDATE BdCuentas SET SaldoInicial = ?1 WHERE IndCuenta = ?2"),
                                  {qint64(Dinero::DesdeUnidades(1000).Diezmilesimas()), A});
             s.RecalcularCuenta(A);
         }},
        {"lote de una importación",
         [&](tServicioApuntes &) {
             tLoteApuntes lote(d);
             lote.Anadir(ApunteDe(Datos(A, QDate(2024, 1, 1), Dinero::DesdeUnidades(200))));
             lote.Terminar();
         }},
        {"traspaso hacia la cuenta",
         [&](tServicioApuntes &s) {
             s.Traspasar(1, B, QDate(2024, 1, 1), A, QDate(2024, 1, 1), Dinero::DesdeUnidades(200), {});
         }},
    };
    const QString inicial = Foto();
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // Each case runs inside its own transaction, which is undone afterwards, so the cases
        // start from the same data.
        tTransaccion t(d.DbVelquin);
        tServicioApuntes s(d);
        try {
            caso.operacion(s);
            // Reaching this line means the operation was accepted; the snapshot shows what it
            // wrote.
            ADD_FAILURE() << "se grabó: " << qPrintable(Foto());
        } catch (const std::exception &e) {
            // resp is armed before InformarError, and the message shown is then read from
            // resp.Ultimo().
            resp.Responder();
            tServicioApuntes::InformarError(e, QStringLiteral("Error al AÑADIR registro."));
            EXPECT_TRUE(resp.Ultimo().texto.contains(kFueraDeLimites)) << qPrintable(resp.Ultimo().texto);
        }
        t.Deshacer();
        // ASSERT stops at the first case whose rollback did not restore every amount, balance and
        // storage type.
        ASSERT_EQ(Foto(), inicial);
    }
}

// A periodic entry of 200 for January 1 alone has one due occurrence. Recording it would push A's
// later balances over the limit, so it must be refused with the message and stay due.
TEST_F(LimitesImportesTest, LaAnotacionDeUnPeriodicoQueDesbordaraSeNiegaYQuedaPendiente)
{
    tPeriodico p;
    p.tipoPeriodo = PeriodoMeses;
    p.inicio = p.fin = QDate(2024, 1, 1);
    p.frecuencia = 1;
    p.descripcion = QStringLiteral("Premio");
    p.conta = 1;
    p.cuenta = A;
    p.tipoOperacion = 0;
    p.clase = clase;
    p.grupo = grupo;
    p.importe = Dinero::DesdeUnidades(200);
    tServicioPeriodicos s(d, tClasePeriodica::Apuntes);
    {
        tTransaccion t(d.DbVelquin);
        d.DbVelquin.Ejecutar(QStringLiteral("INSERT INTO BdPeriodicos (pTipoPeriodico, FechaInicio, FechaFin, fActivo, "
                                            "Frecuencia, Descripcion, pConta, pCuenta, pTipoOperacion, pClase, pGrupo, "
                                            "Importe) VALUES (30, '2024-01-01', '2024-01-01', 1, 1, 'Premio', 1, ?1, 0, "
                                            "?2, ?3, ?4)"),
                             {A, clase, grupo, qint64(p.importe.Diezmilesimas())});
        // The largest IdRegistro is the row just inserted inside this same transaction.
        const qint64 id = d.DbVelquin.ValorUnico(QStringLiteral("SELECT max(IdRegistro) FROM BdPeriodicos")).toLongLong();
        s.GenerarCalendario(id, p.inicio, p.fin, p.tipoPeriodo, p.frecuencia);
        t.Confirmar();
    }
    const QString inicial = Foto();
    const QList<qint64> vencidas = s.Vencidas(Hoy());
    ASSERT_EQ(vencidas.size(), 1);
    resp.Responder();
    // The refusal shows up as a false return with the message shown through resp, not as an
    // exception.
    EXPECT_FALSE(s.AnotarVencida(vencidas.first()));
    EXPECT_TRUE(resp.Ultimo().texto.contains(kFueraDeLimites)) << qPrintable(resp.Ultimo().texto);
    EXPECT_EQ(Foto(), inicial);
    EXPECT_EQ(s.Vencidas(Hoy()).size(), 1);
}

// Las sumas que no caben en el tipo se niegan con el mensaje en español (no el
// "integer overflow" de SQLite); un importe en el límite se suma como cualquiera.
TEST_F(LimitesImportesTest, SumasQueNoCabenSeNieganEnEspanol)
{
    // Worked example: A's income is 10 + (CercaDelMaximo − 10) = CercaDelMaximo, which is still
    // within the type.
    EXPECT_EQ(d.SumarApuntes(QStringLiteral("(pcuenta = %1)").arg(A)).ingresos, CercaDelMaximo());
    // Otro tanto en B: los ingresos de las dos cuentas juntas no caben.
    ASSERT_GT(AnadirApunte(d, Datos(B, QDate(2024, 2, 1), CercaDelMaximo())), 0);
    const tFiltroApuntes todos;
    // Each path must throw ErrorVelquin with the Spanish message. An exception of another type
    // escapes the catch and fails the test.
    const std::function<void()> sumas[] = {
        [&] { d.SumarApuntes(QString()); },
        [&] { CalcularGraficoMeses(d, todos, 2024, tMonedaGrafico()); },
        [&] {
            CalcularGraficoTotales(d, tTipoGrafico::Clases, todos, CategoriasGrafico(d, tTipoGrafico::Clases, todos),
                                   tMonedaGrafico());
        },
    };
    for (const auto &sumar : sumas) {
        try {
            sumar();
            ADD_FAILURE() << "sumó";
        } catch (const ErrorVelquin &e) {
            EXPECT_EQ(e.Mensaje(), kFueraDeLimites);
        }
    }
}

TEST_F(LimitesImportesTest, UnaCuentaConUnImporteEnElLimiteSeLista)
{
    // An amount of exactly Dinero::Maximo must be accepted and summed like any other.
    ASSERT_GT(AnadirApunte(d, Datos(B, QDate(2024, 2, 1), Dinero::Maximo())), 0);
    EXPECT_EQ(d.SumarApuntes(QStringLiteral("(pcuenta = %1)").arg(B)).ingresos, Dinero::Maximo());
    tFormatosImporte formatos(QStringLiteral("#,##0.00 €"), QStringLiteral("#,##0.00 XYZ"), 0);
    tOpcionesListadoApuntes op;
    op.saldos = true;
    op.orden = OrdenCuentas;
    tListadoApuntes l(d, QStringLiteral("(pcuenta = %1)").arg(B), op, tEtiquetasFiltro(), formatos);
    l.Abrir();
    MedidorFijo medidor;
    const auto doc = Producir(l, medidor);
    // El importe y el saldo del apunte, y los ingresos y la diferencia del grupo y del total.
    const QStringList textos = TextosDocumento(*doc);
    // The pattern is anchored at the start of each text piece, so only pieces beginning with that
    // grouped number count. Exactly six are expected, one for each amount the comment above lists.
    EXPECT_EQ(textos.filter(QRegularExpression(QStringLiteral("^922\\.337\\.203\\.685"))).size(), 6)
        << qPrintable(textos.join(u'|'));
}

} // namespace
