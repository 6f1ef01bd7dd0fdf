// Operaciones periódicas: la regla de las fechas contra un cálculo independiente,
// la generación y regeneración del calendario, las comprobaciones al guardar y la
// anotación de las filas vencidas (saldos y estadísticas como un apunte a mano).
#include <gtest/gtest.h>

#include "../datos/ApoyoDatos.h"
#include "core/comun/Excepcion.h"
#include "core/datos/RutinasTablas.h"
#include "core/periodicos/Periodicos.h"
#include "support/Respondedor.h"

using namespace velquin;
using namespace velquin::pruebas;

namespace {

// --- Cálculo independiente: la fecha k-ésima sin pasar por QDate::addMonths ---

bool Bisiesto(qint64 a)
{
    // Gregorian leap-year rule: a year divisible by 4 is leap unless it is a century, and
    // centuries divisible by 400 are leap again, so 2024 and 2000 are leap but 2100 is not.
    return (a % 4 == 0 && a % 100 != 0) || a % 400 == 0;
}

// Number of days in month m of year a; m must be 1 to 12 because it indexes the table as m - 1.
int DiasMes(qint64 a, int m)
{
    static const int dias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Only February depends on the year: 29 days in a leap year, otherwise the table's 28.
    return m == 2 && Bisiesto(a) ? 29 : dias[m - 1];
}

// La k-ésima fecha (k = 0 es el inicio). En meses y años el día es el menor de
// los días que tuvieron los meses recorridos hasta entonces (un día recortado no
// vuelve a crecer).
QDate FechaK(const QDate &inicio, qint64 tipo, qint64 f, qint64 k)
{
    // The types match the library's period constants, and the default branch handles years.
    switch (tipo) {
    case PeriodoDias:
        // Days and weeks work on Julian day numbers, so the expected date is a plain day offset
        // with no calendar rules involved.
        return QDate::fromJulianDay(inicio.toJulianDay() + k * f);
    case PeriodoSemanas:
        return QDate::fromJulianDay(inicio.toJulianDay() + 7 * k * f);
    case PeriodoMeses: {
        // Months: the day starts as the start date's day and can only shrink as the loop walks
        // each step from 0 to k.
        int dia = inicio.day();
        qint64 indice = 0;
        for (qint64 j = 0; j <= k; ++j) {
            // Absolute month index, year * 12 + (month - 1), advanced by j * f months; dividing by
            // 12 gives the year and the remainder plus one gives the month.
            indice = inicio.year() * 12 + (inicio.month() - 1) + j * f;
            // Taking the minimum over every month visited makes a clipped day stay clipped. For
            // example, 2025-01-31 monthly: at j = 1 February 2025 has 28 days, so the day becomes
            // 28 and March also gets the 28th.
            dia = std::min(dia, DiasMes(indice / 12, int(indice % 12) + 1));
        }
        // The year and month come from the index of the last step (j = k), and the day is the
        // smallest one met along the way.
        return QDate(int(indice / 12), int(indice % 12) + 1, dia);
    }
    // Years: the month stays fixed and only the year moves. 2024-02-29 yearly drops to the 28th in
    // 2025 and keeps it, even in the leap year 2028.
    default: {
        int dia = inicio.day();
        for (qint64 j = 0; j <= k; ++j)
            dia = std::min(dia, DiasMes(inicio.year() + j * f, inicio.month()));
        return QDate(int(inicio.year() + k * f), inicio.month(), dia);
    }
    }
}

// Builds the reference series by asking for k = 0, 1, 2, … and stopping at the first date past
// fin. If inicio is already after fin, the result is empty.
QList<QDate> Independiente(const QDate &inicio, const QDate &fin, qint64 tipo, qint64 f)
{
    QList<QDate> r;
    for (qint64 k = 0;; ++k) {
        const QDate d = FechaK(inicio, tipo, f, k);
        if (d > fin)
            return r;
        r.append(d);
    }
}

// Compares the library's calendar with the independent calculation for many start dates, every
// period type and several frequencies.
TEST(CalendarioPeriodico, CoincideConUnCalculoIndependiente)
{
    const qint64 tipos[] = {PeriodoDias, PeriodoSemanas, PeriodoMeses, PeriodoAnos};
    const qint64 frecuencias[] = {1, 2, 3, 5, 7, 12, 13};
    qint64 comprobadas = 0;
    // Cada dos días de 2023 a 2025 (incluye todos los fines de mes y el 29 de febrero de 2024).
    for (QDate inicio(2023, 1, 1); inicio <= QDate(2025, 12, 31); inicio = inicio.addDays(2)) {
        for (const qint64 tipo : tipos)
            for (const qint64 f : frecuencias) {
                // The window is four years, or thirty years for yearly series so that frequencies
                // up to 13 still give several dates. Starting on 2023-01-01 with a non-yearly
                // type, fin is 2026-12-31.
                const QDate fin = inicio.addYears(tipo == PeriodoAnos ? 30 : 4).addDays(-1);
                const QList<QDate> r = FechasCalendario(inicio, fin, tipo, f);
                // ASSERT stops at the first mismatch, and the message gives the start date, type
                // and frequency that failed.
                ASSERT_EQ(r, Independiente(inicio, fin, tipo, f))
                    << qPrintable(inicio.toString(Qt::ISODate)) << " tipo " << tipo << " cada " << f;
                comprobadas += r.size();
            }
    }
    // Starts on 29 February and on 31st month-ends, run up to 2100-03-01, so the series crosses
    // February 2100, which is not a leap year.
    for (const QDate inicio : {QDate(2024, 2, 29), QDate(2024, 1, 31), QDate(2023, 8, 31), QDate(2024, 3, 31)})
        for (const qint64 f : frecuencias) {
            const QDate fin(2100, 3, 1);
            ASSERT_EQ(FechasCalendario(inicio, fin, PeriodoAnos, f), Independiente(inicio, fin, PeriodoAnos, f));
            ASSERT_EQ(FechasCalendario(inicio, fin, PeriodoMeses, f), Independiente(inicio, fin, PeriodoMeses, f));
        }
    // Guards against the loops checking almost nothing: well over a hundred thousand generated
    // dates must have been compared.
    EXPECT_GT(comprobadas, 100000);
}

// Hand-written expectations for clipping at month-end, leap days, weeks, day steps across a year
// end, and empty or truncated series.
TEST(CalendarioPeriodico, CasosConocidos)
{
    struct Caso {
        QDate inicio, fin;
        qint64 tipo, f;
        QList<QDate> fechas;
    };
    // Each case gives the start, end, type, frequency and the full expected list; a start after
    // the end expects an empty list.
    const Caso casos[] = {
        {{2025, 1, 31}, {2025, 6, 30}, PeriodoMeses, 1,
         {{2025, 1, 31}, {2025, 2, 28}, {2025, 3, 28}, {2025, 4, 28}, {2025, 5, 28}, {2025, 6, 28}}},
        {{2024, 11, 30}, {2025, 3, 31}, PeriodoMeses, 2, {{2024, 11, 30}, {2025, 1, 30}, {2025, 3, 30}}},
        {{2024, 2, 29}, {2028, 3, 1}, PeriodoAnos, 1,
         {{2024, 2, 29}, {2025, 2, 28}, {2026, 2, 28}, {2027, 2, 28}, {2028, 2, 28}}},
        {{2025, 3, 1}, {2025, 3, 29}, PeriodoSemanas, 2, {{2025, 3, 1}, {2025, 3, 15}, {2025, 3, 29}}},
        {{2025, 8, 31}, {2025, 12, 31}, PeriodoMeses, 1,
         {{2025, 8, 31}, {2025, 9, 30}, {2025, 10, 30}, {2025, 11, 30}, {2025, 12, 30}}},
        {{2025, 12, 30}, {2026, 1, 3}, PeriodoDias, 2, {{2025, 12, 30}, {2026, 1, 1}, {2026, 1, 3}}},
        {{2025, 3, 2}, {2025, 3, 1}, PeriodoDias, 1, {}},
        // Un tipo desconocido da solo el inicio y termina.
        {{2025, 3, 1}, {2025, 12, 31}, 50, 1, {{2025, 3, 1}}},
        // Cerca del último año que cabe en el almacén, la serie termina.
        {{9999, 6, 15}, {9999, 12, 31}, PeriodoMeses, 12, {{9999, 6, 15}}},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(FechasCalendario(c.inicio, c.fin, c.tipo, c.f), c.fechas) << qPrintable(c.inicio.toString(Qt::ISODate));
}

// --- Servicio sobre una carpeta de datos -----------------------------------

class PeriodicosTest : public ::testing::Test {
protected:
    // Turns off the exception register, points the data object at a temporary folder before
    // starting it, then creates two accounts (Banco with 1000 units, Caja with nothing). It then
    // looks up the class 'Ingresos y Gastos' and its lowest-numbered group, which every test entry
    // uses.
    void SetUp() override
    {
        tExcepcion::Instancia().FijarRegistroActivo(false);
        d.FijarCarpetaDatos(datos.Carpeta());
        d.Iniciar();
        banco = AnadirCuenta(d, QStringLiteral("Banco"), Dinero::DesdeUnidades(1000));
        caja = AnadirCuenta(d, QStringLiteral("Caja"), Dinero());
        clase = Valor(QStringLiteral("SELECT IndClase FROM BdClases WHERE Clase = 'Ingresos y Gastos'")).toLongLong();
        grupo = Valor(QStringLiteral("SELECT IndGrupo FROM BdGrupos WHERE pClase = ?1 ORDER BY IndGrupo LIMIT 1"), {clase})
                    .toLongLong();
    }
    // Turns the exception register back on and expects the responder to report completo; if it
    // does not, its Informe is printed.
    void TearDown() override
    {
        tExcepcion::Instancia().FijarRegistroActivo(true);
        EXPECT_TRUE(resp.Completo()) << qPrintable(resp.Informe());
    }
    // Holds a connection-use guard while running a query that returns a single value.
    QVariant Valor(const QString &sql, const QVariantList &p = {})
    {
        tUsoConexion uso(d.DbVelquin);
        return d.DbVelquin.ValorUnico(sql, p);
    }
    void Ejecutar(const QString &sql, const QVariantList &p = {})
    {
        tUsoConexion uso(d.DbVelquin);
        d.DbVelquin.Ejecutar(sql, p);
    }
    // The table and condition are pasted straight into the SQL text; the default condition "1"
    // counts every row.
    qint64 Contar(const QString &tabla, const QString &donde = QStringLiteral("1"))
    {
        return Valor(QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(tabla, donde)).toLongLong();
    }
    // A valid periodic entry, monthly by default: contabilidad 1, the bank account, operation type
    // 0, and the class and group from SetUp. The amount is 150050 cents, that is 1500.50.
    tPeriodico Apunte(const QDate &inicio, const QDate &fin, qint64 tipo = PeriodoMeses, qint64 f = 1)
    {
        tPeriodico p;
        p.tipoPeriodo = tipo;
        p.inicio = inicio;
        p.fin = fin;
        p.frecuencia = f;
        p.descripcion = QStringLiteral("Nómina");
        p.conta = 1;
        p.cuenta = banco;
        p.tipoOperacion = 0;
        p.clase = clase;
        p.grupo = grupo;
        p.concepto = QStringLiteral("Nómina de la empresa");
        p.importe = Dinero::DesdeCentimos(150050);
        p.notas = QStringLiteral("Ingreso mensual");
        return p;
    }
    // Reuses the entry fields and adds the sending and receiving accounts (bank to cash) and an
    // amount of 200 units. The concept is left as Apunte set it.
    tPeriodico Traspaso(const QDate &inicio, const QDate &fin)
    {
        tPeriodico p = Apunte(inicio, fin);
        p.descripcion = QStringLiteral("Ahorro");
        p.cuentaEnvio = banco;
        p.cuentaRecepcion = caja;
        p.importe = Dinero::DesdeUnidades(200);
        return p;
    }
    // Alta como el editor: la cabecera por su tabla y el calendario por el servicio.
    qint64 Alta(tClasePeriodica clase, const tPeriodico &p)
    {
        // First expects the service to accept the entry (empty message), as the editor would
        // before saving.
        tServicioPeriodicos s(d, clase);
        EXPECT_EQ(s.Comprobar(p), QString());
        tTabla &t = clase == tClasePeriodica::Apuntes ? d.TblPeriodicos : d.TblTraspasosPer;
        // The header row and its calendar are written inside one transaction, so both are
        // committed together by Confirmar.
        tTransaccion tr(d.DbVelquin);
        t.Abrir();
        t.Append();
        t.FijarEntero(QStringLiteral("pTipoPeriodico"), p.tipoPeriodo);
        t.FijarFecha(QStringLiteral("FechaInicio"), p.inicio);
        t.FijarFecha(QStringLiteral("FechaFin"), p.fin);
        t.FijarEntero(QStringLiteral("Frecuencia"), p.frecuencia);
        t.FijarLogico(QStringLiteral("fActivo"), true);
        t.FijarTexto(QStringLiteral("Descripcion"), p.descripcion);
        t.FijarEntero(QStringLiteral("pConta"), p.conta);
        // Single entries store account, operation type, class and group; transfers store the
        // sending and receiving accounts instead.
        if (clase == tClasePeriodica::Apuntes) {
            t.FijarEntero(QStringLiteral("pCuenta"), p.cuenta);
            t.FijarEntero(QStringLiteral("pTipoOperacion"), p.tipoOperacion);
            t.FijarEntero(QStringLiteral("pClase"), p.clase);
            t.FijarEntero(QStringLiteral("pGrupo"), p.grupo);
        } else {
            t.FijarEntero(QStringLiteral("pCuentaEnv"), p.cuentaEnvio);
            t.FijarEntero(QStringLiteral("pCuentaRec"), p.cuentaRecepcion);
        }
        t.FijarTexto(QStringLiteral("Concepto"), p.concepto);
        t.FijarImporte(QStringLiteral("Importe"), p.importe);
        t.FijarTexto(QStringLiteral("mNotas"), p.notas);
        t.Post();
        const qint64 id = t.IdActual();
        // Needs the id from the header just posted, and an open transaction, because the test at
        // 285 shows that generating without one throws.
        s.GenerarCalendario(id, p.inicio, p.fin, p.tipoPeriodo, p.frecuencia);
        tr.Confirmar();
        t.Cerrar();
        return id;
    }
    // Returns the calendar dates of one periodic entry as ISO text in date order. The service's
    // TablaCalendario picks the detail table for either class, and donde adds a filter such as
    // "fAnotado <> 0".
    QStringList Fechas(tClasePeriodica clase, qint64 id, const QString &donde = QStringLiteral("1"))
    {
        tServicioPeriodicos s(d, clase);
        tUsoConexion uso(d.DbVelquin);
        tSentencia q(d.DbVelquin, QStringLiteral("SELECT Fecha FROM %1 WHERE pPeriodico = ?1 AND %2 ORDER BY Fecha")
                                      .arg(s.TablaCalendario(), donde));
        q.EnlazarEntero(1, id);
        QStringList r;
        while (q.Paso())
            r << q.Texto(0);
        return r;
    }

    // Fixed clock at 2025-03-01 09:00. The tests that use Hoy() count a 2025-03-01 row as due and
    // a 2025-03-02 row as not due.
    RelojFijo reloj{QDateTime(QDate(2025, 3, 1), QTime(9, 0))};
    Respondedor resp;
    DatosTemporales datos;
    TFormDatos d;
    // Account, class and group ids are filled in by SetUp.
    qint64 banco = 0, caja = 0, clase = 0, grupo = 0;
};

// Each case changes one field of a valid entry and expects exactly the message that names that
// field. Transfer cases are checked by the transfer service.
TEST_F(PeriodicosTest, ComprobarNombraElCampoErroneo)
{
    tServicioPeriodicos s(d, tClasePeriodica::Apuntes);
    tServicioPeriodicos st(d, tClasePeriodica::Traspasos);
    const tPeriodico bueno = Apunte(QDate(2025, 1, 1), QDate(2025, 12, 31));
    struct Caso {
        std::function<void(tPeriodico &)> cambio;
        bool traspaso;
        QString mensaje;
    };
    const Caso casos[] = {
        {[](tPeriodico &p) { p.descripcion = QStringLiteral("  "); }, false, QStringLiteral("Falta la descripción.")},
        {[](tPeriodico &p) { p.frecuencia = 0; }, false, QStringLiteral("La frecuencia del apunte debe ser mayor que cero.")},
        {[](tPeriodico &p) { p.importe = Dinero(); }, false, QStringLiteral("El importe del apunte debe ser mayor que cero.")},
        {[](tPeriodico &p) { p.fin = QDate(2024, 12, 31); }, false,
         QStringLiteral("La fecha de inicio debe ser menor o igual que la fecha de fin.")},
        {[](tPeriodico &p) { p.fin = QDate(); }, false, QStringLiteral("La fecha de fin no es correcta.")},
        {[](tPeriodico &p) { p.tipoPeriodo = 50; }, false, QStringLiteral("El tipo de período elegido no existe.")},
        {[](tPeriodico &p) {
             // A daily series from the year 1000 to 9999 would have roughly 3.3 million dates,
             // which is over the 1,000,000-date limit in the message.
             p.tipoPeriodo = PeriodoDias;
             p.inicio = QDate(1000, 1, 1);
             p.fin = QDate(9999, 12, 31);
         },
         false, QStringLiteral("La frecuencia es demasiado pequeña para esas fechas: el calendario tendría más de "
                               "1.000.000 de fechas.")},
        {[](tPeriodico &p) { p.cuenta = 99; }, false, QStringLiteral("La cuenta elegida no existe.")},
        {[](tPeriodico &p) { p.conta = 99; }, false, QStringLiteral("La contabilidad elegida no existe.")},
        {[](tPeriodico &p) { p.clase = 99; }, false, QStringLiteral("La clase elegida no existe.")},
        {[](tPeriodico &p) { p.grupo = 999; }, false, QStringLiteral("El grupo elegido no existe en la clase elegida.")},
        {[](tPeriodico &p) { p.tipoOperacion = 7; }, false, QStringLiteral("El tipo de operación elegido no existe.")},
        {[](tPeriodico &) {}, false, QString()},
        {[&](tPeriodico &p) { p.cuentaEnvio = banco; p.cuentaRecepcion = banco; }, true,
         QStringLiteral("La cuenta de envío y la cuenta de recepción deben ser distintas.")},
        {[&](tPeriodico &p) { p.cuentaEnvio = banco; p.cuentaRecepcion = 99; }, true,
         QStringLiteral("La cuenta de recepción elegida no existe.")},
        {[&](tPeriodico &p) { p.cuentaEnvio = banco; p.cuentaRecepcion = caja; }, true, QString()},
    };
    // Each case starts from a fresh copy of the valid entry, so the changes never add up.
    for (const Caso &c : casos) {
        tPeriodico p = bueno;
        c.cambio(p);
        EXPECT_EQ((c.traspaso ? st : s).Comprobar(p), c.mensaje);
    }
}

TEST_F(PeriodicosTest, GenerarSoloDentroDeUnaTransaccionYBorrarCalendario)
{
    tServicioPeriodicos s(d, tClasePeriodica::Apuntes);
    // Without an open transaction generation throws ErrorVelquin, and no detail row is left
    // behind.
    EXPECT_THROW(s.GenerarCalendario(1, QDate(2025, 1, 1), QDate(2025, 2, 1), PeriodoDias, 1), ErrorVelquin);
    EXPECT_EQ(Contar(QStringLiteral("BdPeriodicosDet")), 0);
    // Two entries: a monthly one clipped to the 28th (six dates) and a daily one with three dates.
    const qint64 a = Alta(tClasePeriodica::Apuntes, Apunte(QDate(2025, 1, 31), QDate(2025, 6, 30)));
    const qint64 b = Alta(tClasePeriodica::Apuntes, Apunte(QDate(2025, 1, 1), QDate(2025, 1, 3), PeriodoDias));
    EXPECT_EQ(Fechas(tClasePeriodica::Apuntes, a),
              QStringList({"2025-01-31", "2025-02-28", "2025-03-28", "2025-04-28", "2025-05-28", "2025-06-28"}));
    // Freshly generated rows all start unmarked.
    EXPECT_EQ(Contar(QStringLiteral("BdPeriodicosDet"), QStringLiteral("fAnotado <> 0")), 0);
    {
        tTransaccion t(d.DbVelquin);
        // Deleting one entry's calendar must leave the other entry's three rows untouched, as
        // checked below.
        s.EliminarCalendario(a);
        t.Confirmar();
    }
    EXPECT_EQ(Fechas(tClasePeriodica::Apuntes, a), QStringList());
    EXPECT_EQ(Fechas(tClasePeriodica::Apuntes, b).size(), 3);
}

// Ampliar la fecha de fin de un apunte mensual con seis filas anotadas: esas seis
// siguen procesadas y solo las fechas nuevas ya pasadas quedan vencidas.
TEST_F(PeriodicosTest, RegenerarConservaLasFechasProcesadas)
{
    tServicioPeriodicos s(d, tClasePeriodica::Apuntes);
    // 5 January to 5 June monthly gives six dates; posting everything as of 20 June processes all
    // six and turns the entry inactive.
    const qint64 id = Alta(tClasePeriodica::Apuntes, Apunte(QDate(2025, 1, 5), QDate(2025, 6, 5)));
    EXPECT_EQ(s.AnotarTodas(QDate(2025, 6, 20)), 6);
    EXPECT_EQ(Contar(QStringLiteral("BdApuntes")), 6);
    EXPECT_EQ(Valor(QStringLiteral("SELECT fActivo FROM BdPeriodicos WHERE IdRegistro = ?1"), {id}).toLongLong(), 0);

    const QDate septiembre(2025, 9, 10);
    {
        tTransaccion t(d.DbVelquin);
        // Regenerating up to December returns 12, the new date count; the six rows already
        // processed keep their mark.
        EXPECT_EQ(s.RegenerarCalendario(id, QDate(2025, 1, 5), QDate(2025, 12, 5), PeriodoMeses, 1), 12);
        t.Confirmar();
    }
    EXPECT_EQ(Fechas(tClasePeriodica::Apuntes, id, QStringLiteral("fAnotado <> 0")),
              QStringList({"2025-01-05", "2025-02-05", "2025-03-05", "2025-04-05", "2025-05-05", "2025-06-05"}));
    QStringList vencidas;
    // Vencidas returns detail row ids. As of 10 September the due rows are 5 July, 5 August and 5
    // September; October onward is still in the future.
    for (const qint64 fila : s.Vencidas(septiembre))
        vencidas << Valor(QStringLiteral("SELECT Fecha FROM BdPeriodicosDet WHERE IdRegistro = ?1"), {fila}).toString();
    EXPECT_EQ(vencidas, QStringList({"2025-07-05", "2025-08-05", "2025-09-05"}));
    EXPECT_EQ(s.AnotarTodas(septiembre), 3);
    EXPECT_EQ(Contar(QStringLiteral("BdApuntes")), 9);

    // Con otra fecha de inicio las fechas ya no coinciden: quedan sin procesar.
    {
        tTransaccion t(d.DbVelquin);
        // Moving the start to the 6th gives 6 January, 6 February and 6 March, none of which match
        // the processed 5th-of-month rows, so all three are unmarked.
        s.RegenerarCalendario(id, QDate(2025, 1, 6), QDate(2025, 3, 6), PeriodoMeses, 1);
        t.Confirmar();
    }
    EXPECT_EQ(Fechas(tClasePeriodica::Apuntes, id, QStringLiteral("fAnotado = 0")).size(), 3);
    EXPECT_EQ(Discrepancia(d.DbVelquin), QString());
}

TEST_F(PeriodicosTest, AnotarApuntesVencidos)
{
    tServicioPeriodicos s(d, tClasePeriodica::Apuntes);
    // Tres meses sin abrir el programa: tres filas vencidas (la de hoy incluida) y la de mañana no.
    const qint64 id = Alta(tClasePeriodica::Apuntes, Apunte(QDate(2025, 1, 1), QDate(2025, 3, 1)));
    // A one-day entry for tomorrow, which must not be due yet.
    const qint64 manana = Alta(tClasePeriodica::Apuntes, Apunte(QDate(2025, 3, 2), QDate(2025, 3, 2)));
    ASSERT_EQ(s.Vencidas(Hoy()).size(), 3);
    EXPECT_EQ(s.AnotarTodas(Hoy()), 3);
    EXPECT_EQ(Discrepancia(d.DbVelquin), QString());
    tSentencia q(d.DbVelquin, QStringLiteral("SELECT Fecha, pConta, pCuenta, pClase, pGrupo, pTipoOperacion, Importe, "
                                             "Concepto, mNotas, fConciliado FROM BdApuntes ORDER BY IdRegistro"));
    tUsoConexion uso(d.DbVelquin);
    QStringList fechas;
    while (q.Paso()) {
        fechas << q.Texto(0);
        EXPECT_EQ(q.Entero(1), 1);
        EXPECT_EQ(q.Entero(2), banco);
        EXPECT_EQ(q.Entero(3), clase);
        EXPECT_EQ(q.Entero(4), grupo);
        EXPECT_EQ(q.Entero(5), 0);
        // The stored amount 15005000 for 1500.50 shows money kept in ten-thousandths of a unit
        // (1500.50 × 10000).
        EXPECT_EQ(q.Entero(6), 15005000);
        EXPECT_EQ(q.Texto(7), QStringLiteral("Nómina de la empresa"));
        EXPECT_EQ(q.Texto(8), QStringLiteral("Ingreso mensual"));
        EXPECT_EQ(q.Entero(9), 0);
    }
    EXPECT_EQ(fechas, QStringList({"2025-01-01", "2025-02-01", "2025-03-01"}));
    EXPECT_EQ(Valor(QStringLiteral("SELECT Saldo FROM BdCuentas WHERE IndCuenta = ?1"), {banco}).toLongLong(),
              (1000 * 10000) + 3 * 15005000);
    // The fully processed entry turns inactive; tomorrow's entry still has a pending row and stays
    // active.
    EXPECT_EQ(Valor(QStringLiteral("SELECT fActivo FROM BdPeriodicos WHERE IdRegistro = ?1"), {id}).toLongLong(), 0);
    EXPECT_EQ(Valor(QStringLiteral("SELECT fActivo FROM BdPeriodicos WHERE IdRegistro = ?1"), {manana}).toLongLong(), 1);
    EXPECT_TRUE(s.Vencidas(Hoy()).isEmpty());
    // Una fila ya procesada no se vuelve a anotar.
    const qint64 hecha = Valor(QStringLiteral("SELECT IdRegistro FROM BdPeriodicosDet WHERE fAnotado = 1 LIMIT 1")).toLongLong();
    // Prepares the responder for the error dialog that posting an already-processed row produces;
    // the call returns false and adds no entry.
    resp.Responder();
    EXPECT_FALSE(s.AnotarVencida(hecha));
    EXPECT_TRUE(resp.Ultimo().texto.startsWith(QStringLiteral("Error al AÑADIR registro.")));
    EXPECT_EQ(Contar(QStringLiteral("BdApuntes")), 3);

    // Marcar a mano una fila pasada la quita de las vencidas; desmarcarla la devuelve.
    const qint64 fila = Valor(QStringLiteral("SELECT IdRegistro FROM BdPeriodicosDet WHERE pPeriodico = ?1"), {manana}).toLongLong();
    // Marking the pending row by hand leaves the entry with nothing pending, so RecontarActividad
    // returns false and sets fActivo to 0. Unmarking restores both.
    s.InvertirMarca(fila);
    EXPECT_FALSE(s.RecontarActividad(manana));
    EXPECT_EQ(Valor(QStringLiteral("SELECT fActivo FROM BdPeriodicos WHERE IdRegistro = ?1"), {manana}).toLongLong(), 0);
    s.InvertirMarca(fila);
    EXPECT_TRUE(s.RecontarActividad(manana));
    EXPECT_EQ(Valor(QStringLiteral("SELECT fActivo FROM BdPeriodicos WHERE IdRegistro = ?1"), {manana}).toLongLong(), 1);
}

// Un fallo a mitad de "todos" se para en esa fila: las anteriores quedan anotadas
// con su apunte y esa y las siguientes siguen vencidas, sin apunte.
TEST_F(PeriodicosTest, UnFalloParaLaAnotacionDeTodas)
{
    tServicioPeriodicos s(d, tClasePeriodica::Apuntes);
    // 1 November 2024 to 1 March 2025: five due rows.
    const qint64 id = Alta(tClasePeriodica::Apuntes, Apunte(QDate(2024, 11, 1), QDate(2025, 3, 1)));
    // A temporary trigger aborts any insert dated 2025-01-01, which makes the third posting fail.
    Ejecutar(QStringLiteral("CREATE TEMP TRIGGER FallaEnero BEFORE INSERT ON BdApuntes WHEN NEW.Fecha = '2025-01-01' "
                            "BEGIN SELECT RAISE(ABORT, 'disco lleno'); END"));
    resp.Responder();
    // November and December are posted, then the run stops at January and returns 2.
    EXPECT_EQ(s.AnotarTodas(Hoy()), 2);
    EXPECT_TRUE(resp.Ultimo().texto.startsWith(QStringLiteral("Error al AÑADIR registro.")));
    EXPECT_EQ(Fechas(tClasePeriodica::Apuntes, id, QStringLiteral("fAnotado = 0")),
              QStringList({"2025-01-01", "2025-02-01", "2025-03-01"}));
    EXPECT_EQ(Contar(QStringLiteral("BdApuntes")), 2);
    EXPECT_EQ(Contar(QStringLiteral("BdApuntes"), QStringLiteral("Fecha >= '2025-01-01'")), 0);
    EXPECT_EQ(Discrepancia(d.DbVelquin), QString());
    // Once the trigger is dropped, the three remaining rows are posted, for five entries in all.
    Ejecutar(QStringLiteral("DROP TRIGGER temp.FallaEnero"));
    EXPECT_EQ(s.AnotarTodas(Hoy()), 3);
    EXPECT_EQ(Contar(QStringLiteral("BdApuntes")), 5);
    EXPECT_EQ(Discrepancia(d.DbVelquin), QString());
}

TEST_F(PeriodicosTest, AnotarTraspasoConDiasHastaLaRecepcion)
{
    tServicioPeriodicos s(d, tClasePeriodica::Traspasos);
    // One transfer on 30 January, already due on the fixed date.
    Alta(tClasePeriodica::Traspasos, Traspaso(QDate(2025, 1, 30), QDate(2025, 1, 30)));
    qint64 clase = 0, grupoT = 0;
    QString mensaje;
    // Transfer postings use the 'Traspasos' group of the 'Grupos Especiales' class, which the
    // service must find first.
    ASSERT_TRUE(s.BuscarClaseGrupoTraspasos(clase, grupoT, mensaje));
    EXPECT_EQ(clase, Valor(QStringLiteral("SELECT IndClase FROM BdClases WHERE Clase = 'Grupos Especiales'")).toLongLong());
    const QList<qint64> vencidas = s.Vencidas(Hoy());
    ASSERT_EQ(vencidas.size(), 1);
    qint64 anotado = 0;
    {
        tTransaccion t(d.DbVelquin);
        // Anotar is called directly, so the test opens its own transaction. The argument 2 is the
        // number of days until the receipt.
        anotado = s.Anotar(vencidas.first(), clase, grupoT, 2);
        t.Confirmar();
    }
    EXPECT_TRUE(s.Vencidas(Hoy()).isEmpty());
    tUsoConexion uso(d.DbVelquin);
    tSentencia q(d.DbVelquin, QStringLiteral("SELECT Fecha, pCuenta, pTipoOperacion, pClase, pGrupo, Importe, Concepto "
                                             "FROM BdApuntes ORDER BY IdRegistro"));
    QStringList filas;
    while (q.Paso())
        filas << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                     .arg(q.Texto(0))
                     .arg(q.Entero(1))
                     .arg(q.Entero(2))
                     .arg(q.Entero(3) == clase)
                     .arg(q.Entero(4) == grupoT)
                     .arg(q.Entero(5))
                     .arg(q.Texto(6));
    // Sending entry on 30 January from the bank with operation type 1; receiving entry two days
    // later, on 1 February, into the cash account with type 0. Both are for 200 units (2000000)
    // and carry the concept copied from Apunte.
    EXPECT_EQ(filas, QStringList({QStringLiteral("2025-01-30 %1 1 1 1 2000000 Nómina de la empresa").arg(banco),
                                  QStringLiteral("2025-02-01 %1 0 1 1 2000000 Nómina de la empresa").arg(caja)}));
    // Los dos apuntes quedan anotados como pareja: cambian y se borran juntos.
    const qint64 envio = Valor(QStringLiteral("SELECT min(IdRegistro) FROM BdApuntes")).toLongLong();
    const qint64 recepcion = Valor(QStringLiteral("SELECT max(IdRegistro) FROM BdApuntes")).toLongLong();
    EXPECT_EQ(tServicioApuntes(d).Pareja(envio), recepcion);
    EXPECT_EQ(anotado, recepcion); // Anotar devuelve el apunte de recepción
    EXPECT_EQ(Discrepancia(d.DbVelquin), QString());
    // The only transfer has no pending rows left, so it turns inactive.
    EXPECT_EQ(Valor(QStringLiteral("SELECT fActivo FROM BdTraspasosPer")).toLongLong(), 0);
}

// Un periódico cuyo grupo ya no existe (o no es de su clase) no se anota: se dice
// por qué y la fecha sigue pendiente.
TEST_F(PeriodicosTest, ReferenciaQueYaNoExisteNoSeAnota)
{
    tServicioPeriodicos s(d, tClasePeriodica::Apuntes);
    const qint64 id = Alta(tClasePeriodica::Apuntes, Apunte(QDate(2025, 2, 1), QDate(2025, 2, 1)));
    const qint64 otraClase = Valor(QStringLiteral("SELECT IndClase FROM BdClases WHERE Clase = 'Grupos Especiales'")).toLongLong();
    struct Caso {
        QString cambio, mensaje;
    };
    const Caso casos[] = {
        {QStringLiteral("UPDATE BdPeriodicos SET pGrupo = 9999 WHERE IdRegistro = %1"),
         QStringLiteral("El grupo del apunte no existe.")},
        {QStringLiteral("UPDATE BdPeriodicos SET pClase = %2 WHERE IdRegistro = %1"),
         QStringLiteral("El grupo del apunte no es de su clase.")},
    };
    // Each case first puts every entry back on the valid class and group, then breaks one
    // reference: a group that does not exist, or a class the group does not belong to.
    for (const Caso &caso : casos) {
        Ejecutar(QStringLiteral("UPDATE BdPeriodicos SET pClase = ?1, pGrupo = ?2"), {clase, grupo});
        Ejecutar(caso.cambio.arg(id).arg(otraClase));
        resp.Responder();
        // The posting must fail and its message must end with the reason; no entry is created and
        // the date stays due.
        EXPECT_FALSE(s.AnotarVencida(s.Vencidas(Hoy()).value(0)));
        EXPECT_TRUE(resp.Ultimo().texto.endsWith(caso.mensaje)) << qPrintable(resp.Ultimo().texto);
        EXPECT_EQ(Contar(QStringLiteral("BdApuntes")), 0);
        EXPECT_EQ(s.Vencidas(Hoy()).size(), 1);
    }
}

TEST_F(PeriodicosTest, SinGrupoTraspasosNoSeAnotaNada)
{
    tServicioPeriodicos s(d, tClasePeriodica::Traspasos);
    Alta(tClasePeriodica::Traspasos, Traspaso(QDate(2025, 1, 30), QDate(2025, 1, 30)));
    qint64 clase = 0, grupoT = 0;
    QString mensaje;
    // Renaming the 'Traspasos' group makes the lookup fail with the group message.
    Ejecutar(QStringLiteral("UPDATE BdGrupos SET Grupo = 'Movimientos' WHERE Grupo = 'Traspasos'"));
    EXPECT_FALSE(s.BuscarClaseGrupoTraspasos(clase, grupoT, mensaje));
    EXPECT_EQ(mensaje, QStringLiteral("No se encuentra grupo Traspasos"));
    // With the class renamed as well, the class message is the one reported (note its trailing
    // space).
    Ejecutar(QStringLiteral("UPDATE BdClases SET Clase = 'Otros' WHERE Clase = 'Grupos Especiales'"));
    EXPECT_FALSE(s.BuscarClaseGrupoTraspasos(clase, grupoT, mensaje));
    EXPECT_EQ(mensaje, QStringLiteral("No se encuentra clase Grupos Especiales "));
    // Without the special group nothing is posted, and the transfer stays due.
    EXPECT_EQ(s.Vencidas(Hoy()).size(), 1);
    EXPECT_EQ(Contar(QStringLiteral("BdApuntes")), 0);
}

TEST_F(PeriodicosTest, GrupoQueCambiaDeClaseSeLlevaSusPeriodicos)
{
    const qint64 id = Alta(tClasePeriodica::Apuntes, Apunte(QDate(2025, 3, 1), QDate(2025, 3, 1)));
    Ejecutar(QStringLiteral("INSERT INTO BdClases (Clase, IndClase) VALUES ('Negocio', 7)"));
    // Outside a transaction the move throws ErrorVelquin.
    EXPECT_THROW(tServicioPeriodicos::CambiarClaseDeGrupo(d, grupo, 7), ErrorVelquin);
    {
        // Inside one transaction the group is moved to class 7 and both the entries and the
        // periodic entries follow it. Afterwards the periodic entry's pClase is 7, and a new
        // posting carries class 7.
        tTransaccion t(d.DbVelquin);
        Ejecutar(QStringLiteral("UPDATE BdGrupos SET pClase = 7 WHERE IndGrupo = ?1"), {grupo});
        tServicioApuntes(d).CambiarClaseDeGrupo(grupo, 7);
        tServicioPeriodicos::CambiarClaseDeGrupo(d, grupo, 7);
        t.Confirmar();
    }
    EXPECT_EQ(Valor(QStringLiteral("SELECT pClase FROM BdPeriodicos WHERE IdRegistro = ?1"), {id}).toLongLong(), 7);
    tServicioPeriodicos s(d, tClasePeriodica::Apuntes);
    EXPECT_EQ(s.AnotarTodas(Hoy()), 1);
    EXPECT_EQ(Valor(QStringLiteral("SELECT pClase FROM BdApuntes")).toLongLong(), 7);
}

} // namespace
