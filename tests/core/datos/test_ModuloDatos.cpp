/*
 * Tests for the main data module on a fresh temporary folder: the special records, running
 * balances and account and contabilidad statistics, the exceptions raised by the balance services,
 * storing the access key only as a digest, computed search fields and frequency texts, fields
 * excluded from search, table helper routines, and sums over the diario. Each test works on the
 * fixture's TFormDatos, with a fixed clock whose day is 2024-03-05, as the expected dates show.
 * Reads go through Valor, which holds a tUsoConexion on DbVelquin around the query. Messages are
 * captured by a Respondedor that TearDown checks.
 */
#include <gtest/gtest.h>
#include <QFile>
#include <sqlite3.h>

#include "ApoyoDatos.h"
#include "core/acceso/Cifrado.h"
#include "core/comun/Excepcion.h"
#include "core/comun/Reloj.h"
#include "core/comun/TextosFijos.h"
#include "core/datos/ModuloDatos2.h"
#include "core/datos/RutinasTablas.h"
#include "support/Respondedor.h"

using namespace velquin;
using namespace velquin::pruebas;

namespace {

// Fixture. Members are built in declaration order, so the fixed clock exists before the data
// module starts, and "today" in new rows is 2024-03-05.
class ModuloDatosTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tExcepcion::Instancia().FijarRegistroActivo(false);
        d.FijarCarpetaDatos(datos.Carpeta());
        d.Iniciar();
    }
    void TearDown() override
    {
        tExcepcion::Instancia().FijarRegistroActivo(true);
        EXPECT_TRUE(resp.Completo()) << qPrintable(resp.Informe());
    }

    QVariant Valor(const QString &sql, const QVariantList &p = {})
    {
        tUsoConexion uso(d.DbVelquin);
        return d.DbVelquin.ValorUnico(sql, p);
    }
    // Builds an apunte for an account with an amount in cents. The tests use tipo 0 for an income,
    // 1 for an expense, and 2 as a type that is neither.
    DatosApunte Apunte(qint64 cuenta, const QDate &fecha, qint64 tipo, qint64 centimos)
    {
        DatosApunte a;
        a.cuenta = cuenta;
        a.fecha = fecha;
        a.tipo = tipo;
        a.importe = Dinero::DesdeCentimos(centimos);
        a.concepto = QStringLiteral("Apunte");
        return a;
    }
    // Saldo is stored in ten-thousandths of a unit: 500000 means 50.00 and 1200000 means 120.00.
    Dinero SaldoApunte(qint64 id)
    {
        return Dinero::DesdeDiezmilesimas(
            Valor(QStringLiteral("SELECT Saldo FROM BdApuntes WHERE IdRegistro = ?1"), {id}).toLongLong());
    }

    RelojFijo reloj;
    Respondedor resp;
    DatosTemporales datos;
    TFormDatos d;
};

TEST_F(ModuloDatosTest, RegistrosEspecialesSeCreanUnaVezYVuelvenSiSeBorran)
{
    // Una carpeta nueva ya los trae, numerados en el orden de los nombres.
    EXPECT_EQ(Valor(QStringLiteral("SELECT ClaseAbrev || '/' || IndClase FROM BdClases WHERE Clase = "
                                   "'Grupos Especiales'")).toString(),
              QStringLiteral("Grupos Esp/1"));
    // Traspasos is created with group index 1 in a new folder. Calling
    // ComprobarRegistrosEspeciales again must not duplicate it.
    const qint64 traspasos = d.IdGrupoTraspasos();
    EXPECT_EQ(traspasos, 1);
    EXPECT_EQ(Valor(QStringLiteral("SELECT pClase FROM BdGrupos WHERE IndGrupo = ?1"), {traspasos}).toInt(), 1);
    d.ComprobarRegistrosEspeciales();
    EXPECT_EQ(Valor(QStringLiteral("SELECT count(*) FROM BdGrupos WHERE Grupo = 'Traspasos'")).toInt(), 1);

    // Borrado por otros medios: vuelve con un identificador nuevo (el mayor + 1).
    {
        tUsoConexion uso(d.DbVelquin);
        d.DbVelquin.Ejecutar(QStringLiteral("DELETE FROM BdGrupos WHERE Grupo = 'Traspasos'"));
    }
    // Once the row is deleted the cached identifier reads 0, and the check recreates the group
    // with the maximum IndGrupo plus one.
    EXPECT_EQ(d.IdGrupoTraspasos(), 0);
    const qint64 mayor = Obtener_Valor_Maximo(d.TblGrupos, QStringLiteral("IndGrupo"));
    d.ComprobarRegistrosEspeciales();
    EXPECT_EQ(d.IdGrupoTraspasos(), mayor + 1);
}

TEST_F(ModuloDatosTest, SaldosAcumuladosYEstadisticas)
{
    // The initial balance of 50 becomes a Saldo of 500000, with no apuntes and today's date as
    // UltFecha.
    const qint64 c = AnadirCuenta(d, QStringLiteral("Banco"), Dinero::DesdeUnidades(50));
    // Cuenta nueva: saldo = inicial, sin apuntes, fecha de hoy.
    EXPECT_EQ(Valor(QStringLiteral("SELECT Saldo || '/' || NumApuntes || '/' || UltFecha FROM BdCuentas "
                                   "WHERE IndCuenta = ?1"), {c}).toString(),
              QStringLiteral("500000/0/2024-03-05"));

    // Ingreso de 100 y gasto de 30 sobre 50: 150 y 120.
    const qint64 ingreso = AnadirApunte(d, Apunte(c, QDate(2024, 1, 10), 0, 10000));
    const qint64 gasto = AnadirApunte(d, Apunte(c, QDate(2024, 1, 20), 1, 3000));
    EXPECT_EQ(SaldoApunte(ingreso), Dinero::DesdeUnidades(150));
    EXPECT_EQ(SaldoApunte(gasto), Dinero::DesdeUnidades(120));
    EXPECT_EQ(Valor(QStringLiteral("SELECT Saldo FROM BdCuentas WHERE IndCuenta = ?1"), {c}).toLongLong(), 1200000);

    // Mismo día: cuenta primero el de menor IdRegistro, aunque se añada después del otro.
    const qint64 a = AnadirApunte(d, Apunte(c, QDate(2024, 1, 15), 1, 1000));
    const qint64 b = AnadirApunte(d, Apunte(c, QDate(2024, 1, 15), 0, 500));
    EXPECT_EQ(SaldoApunte(a), Dinero::DesdeUnidades(140));
    EXPECT_EQ(SaldoApunte(b), Dinero::DesdeUnidades(145));
    EXPECT_EQ(SaldoApunte(gasto), Dinero::DesdeUnidades(115));
    // Un tipo distinto de 0 y 1 resta.
    const qint64 raro = AnadirApunte(d, Apunte(c, QDate(2024, 2, 1), 2, 500));
    EXPECT_EQ(SaldoApunte(raro), Dinero::DesdeUnidades(110));

    // Estadísticas de cuenta y contabilidad.
    EXPECT_EQ(Valor(QStringLiteral("SELECT Saldo || '/' || NumApuntes || '/' || UltFecha FROM BdCuentas "
                                   "WHERE IndCuenta = ?1"), {c}).toString(),
              QStringLiteral("1100000/5/2024-02-01"));
    // The contabilidad with IndConta 1 counts the same five apuntes and the same last date.
    EXPECT_EQ(Valor(QStringLiteral("SELECT NumApuntes || '/' || UltFecha FROM BdContas WHERE IndConta = 1"))
                  .toString(),
              QStringLiteral("5/2024-02-01"));

    // Desde un apunte que ya no es de la cuenta: se recalcula toda la cuenta.
    {
        // Balances are zeroed inside a transaction. Passing an id that is not in the account makes
        // RecalcularSaldos rebuild every apunte of it, so the same 150 and 110 come back.
        tTransaccion t(d.DbVelquin);
        d.DbVelquin.Ejecutar(QStringLiteral("UPDATE BdApuntes SET Saldo = 0 WHERE pCuenta = ?1"), {c});
        d.RecalcularSaldos(c, 999999);
        t.Confirmar();
    }
    EXPECT_EQ(SaldoApunte(ingreso), Dinero::DesdeUnidades(150));
    EXPECT_EQ(SaldoApunte(raro), Dinero::DesdeUnidades(110));
    // Desde el primero: parte del saldo inicial.
    {
        // Starting from the first apunte, the recalculation begins at the initial balance of 50
        // and again reaches 150 and 110.
        tTransaccion t(d.DbVelquin);
        d.DbVelquin.Ejecutar(QStringLiteral("UPDATE BdApuntes SET Saldo = 0 WHERE pCuenta = ?1"), {c});
        d.RecalcularSaldos(c, ingreso);
        t.Confirmar();
    }
    EXPECT_EQ(SaldoApunte(ingreso), Dinero::DesdeUnidades(150));
    EXPECT_EQ(SaldoApunte(raro), Dinero::DesdeUnidades(110));

    // Sin apuntes: la cuenta vuelve al saldo inicial y la contabilidad a hoy y 0.
    for (qint64 id : {ingreso, gasto, a, b, raro})
        ASSERT_TRUE(BorrarApunte(d, id));
    // With no apuntes left, the account returns to its initial balance and zero apuntes, and the
    // contabilidad's date falls back to today.
    EXPECT_EQ(Valor(QStringLiteral("SELECT Saldo || '/' || NumApuntes || '/' || UltFecha FROM BdCuentas "
                                   "WHERE IndCuenta = ?1"), {c}).toString(),
              QStringLiteral("500000/0/2024-03-05"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT NumApuntes || '/' || UltFecha FROM BdContas WHERE IndConta = 1"))
                  .toString(),
              QStringLiteral("0/2024-03-05"));
}

// Ten thousand one-cent incomes, about thirty per day, must add up to exactly 1000000
// ten-thousandths. This checks that the stored amounts are exact, and that the table field reads
// as 100 units and shows as "100,00".
TEST_F(ModuloDatosTest, DiezMilCentimosSumanCienExactos)
{
    const qint64 c = AnadirCuenta(d, QStringLiteral("Hucha"), Dinero());
    tTransaccion t(d.DbVelquin);
    tServicioApuntes servicio(d);
    for (int i = 0; i < 10000; ++i)
        servicio.Anadir(ApunteDe(Apunte(c, QDate(2024, 1, 1).addDays(i / 30), 0, 1)));
    t.Confirmar();
    EXPECT_EQ(Valor(QStringLiteral("SELECT Saldo FROM BdCuentas WHERE IndCuenta = ?1"), {c}).toLongLong(), 1000000);
    // The table is refreshed before Locate so it reads the balance the service just wrote.
    d.TblCuentas.Refresh();
    ASSERT_TRUE(d.TblCuentas.Locate(QStringLiteral("IndCuenta"), c));
    EXPECT_EQ(d.TblCuentas.Importe(QStringLiteral("Saldo")), Dinero::DesdeUnidades(100));
    EXPECT_EQ(d.TblCuentas.TextoCampo(QStringLiteral("Saldo")), QStringLiteral("100,00"));
}

// Each balance service throws, and tServicioApuntes::InformarError turns the exception into a
// message whose text is checked. Outside a transaction the text is the service's own sentence, two
// carriage returns and the transaction rule. The generic text passed to InformarError does not
// appear in the expected messages.
TEST_F(ModuloDatosTest, FallosDeLosServiciosSalenComoExcepcionConSuTexto)
{
    const qint64 c = AnadirCuenta(d, QStringLiteral("Banco"), Dinero());
    AnadirApunte(d, Apunte(c, QDate(2024, 1, 10), 0, 10000));
    struct Caso {
        std::function<void()> servicio;
        QString texto;
    };
    const std::vector<Caso> casos = {
        {[&] { d.RecalcularSaldos(c, -1); }, QStringLiteral("Error al actualizar saldos.")},
        {[&] { d.ActualizarConta(1); }, QStringLiteral("Error al actualizar contabilidad.")},
        {[&] { d.ActualizarCuenta(c); }, QStringLiteral("Error al actualizar cuentas.")},
    };
    // El fallo sale como excepción; quien la recoge informa con el texto del servicio.
    auto informado = [&](const Caso &caso) {
        resp.Responder();
        try {
            caso.servicio();
            ADD_FAILURE() << "sin excepción: " << qPrintable(caso.texto);
            return QString();
        } catch (const std::exception &e) {
            tServicioApuntes::InformarError(e, QStringLiteral("Error al AÑADIR registro."));
        }
        return resp.Ultimo().texto;
    };
    // Fuera de una transacción cada servicio se niega.
    const QString fuera = QStringLiteral("Los saldos y estadísticas solo se actualizan dentro de una transacción.");
    for (const Caso &caso : casos)
        EXPECT_EQ(informado(caso), caso.texto + QStringLiteral("\r\r") + fuera);
    // Dentro, un fallo de la escritura (un fichero que no admite cambios) también.
    tTransaccion t(d.DbVelquin);
    d.DbVelquin.Ejecutar(QStringLiteral("UPDATE BdApuntes SET Saldo = NULL")); // hay saldos que reescribir
    // TEMP triggers belong to this connection only. Each one aborts every UPDATE on its table, so
    // a write inside the transaction fails without the data files changing.
    for (const char *tabla : {"BdApuntes", "BdContas", "BdCuentas"})
        d.DbVelquin.Ejecutar(QStringLiteral("CREATE TEMP TRIGGER \"Falla%1\" BEFORE UPDATE ON %1 "
                                            "BEGIN SELECT RAISE(ABORT, 'solo lectura'); END")
                                 .arg(QString::fromLatin1(tabla)));
    for (const Caso &caso : casos) {
        const QString texto = informado(caso);
        // Only the start is checked, because the text after the two carriage returns comes from
        // the database error.
        EXPECT_TRUE(texto.startsWith(caso.texto + QStringLiteral("\r\r"))) << qPrintable(texto);
    }
}

TEST_F(ModuloDatosTest, ClaveDeAccesoSoloComoResumen)
{
    auto guardada = [&] {
        tUsoConexion uso(d.DbConfiguracion);
        return d.DbConfiguracion.ValorUnico(QStringLiteral("SELECT ClaveAcceso FROM BdInformes")).toString();
    };
    // With no key set, the empty key counts as correct.
    EXPECT_FALSE(d.HayClaveAcceso());
    EXPECT_TRUE(d.ClaveAccesoCorrecta(QString()));

    // Only a digest is stored, never the plain text. The check is case-sensitive, and once a key
    // exists the empty key is rejected.
    d.FijarClaveAcceso(QStringLiteral("Secreta ñ"));
    d.GuardarClaveAcceso();
    EXPECT_TRUE(EsResumenClave(guardada()));
    EXPECT_FALSE(guardada().contains(QStringLiteral("Secreta")));
    d.FijarClaveAcceso(QString());
    d.LeerConfiguracion();
    EXPECT_TRUE(d.ClaveAccesoCorrecta(QStringLiteral("Secreta ñ")));
    EXPECT_FALSE(d.ClaveAccesoCorrecta(QStringLiteral("secreta ñ")));
    EXPECT_FALSE(d.ClaveAccesoCorrecta(QString()));

    // Clave en claro de datos antiguos: se acepta una vez y se guarda su resumen.
    {
        tUsoConexion uso(d.DbConfiguracion);
        // A plain value in the key field is accepted once, then replaced by its digest, which is
        // also what ClaveAcceso returns.
        d.DbConfiguracion.Ejecutar(QStringLiteral("UPDATE BdInformes SET ClaveAcceso = 'antigua'"));
    }
    d.LeerConfiguracion();
    EXPECT_TRUE(d.ClaveAccesoCorrecta(QStringLiteral("antigua")));
    EXPECT_TRUE(EsResumenClave(guardada()));
    EXPECT_EQ(guardada(), d.ClaveAcceso());

    // Vaciarla quita la clave.
    d.FijarClaveAcceso(QString());
    d.GuardarClaveAcceso();
    EXPECT_EQ(guardada(), QString());
    d.LeerConfiguracion();
    EXPECT_FALSE(d.HayClaveAcceso());

    // Configuración ilegible: aviso con el título del programa y se pide terminar.
    d.CerrarBaseDatos();
    QFile::remove(datos.Ruta(QStringLiteral("BdInformes")));
    resp.Responder();
    d.LeerConfiguracion();
    EXPECT_EQ(resp.Ultimo().titulo, TituloPrograma());
    EXPECT_EQ(resp.Ultimo().texto, QStringLiteral("Error al leer la configuración del programa"));
    EXPECT_EQ(resp.Ultimo().tipo, AvisoError);
    EXPECT_TRUE(d.TerminacionPedida());
}

TEST_F(ModuloDatosTest, CamposDeBusquedaCalculadosYFrecuencias)
{
    const qint64 c = AnadirCuenta(d, QStringLiteral("Banco"), Dinero::DesdeUnidades(10));
    // Tipo 1 shows as "Gasto" and clase 2 as "Ingresos y Gastos". The apunte is an expense of
    // 12.50 on an initial balance of 10, so its Saldo is −2.50.
    DatosApunte a = Apunte(c, QDate(2024, 1, 10), 1, 1250);
    a.clase = 2;
    a.grupo = 3;
    const qint64 id = AnadirApunte(d, a);
    d.TblApuntes.Refresh();
    ASSERT_TRUE(d.TblApuntes.IrAMarcador(id));
    EXPECT_EQ(d.TblApuntes.Texto(QStringLiteral("sCuenta")), QStringLiteral("Banco"));
    EXPECT_EQ(d.TblApuntes.Texto(QStringLiteral("sTipoOperacion")), QStringLiteral("Gasto"));
    EXPECT_EQ(d.TblApuntes.Texto(QStringLiteral("sClase")), QStringLiteral("Ingresos y Gastos"));
    EXPECT_FALSE(d.TblApuntes.Texto(QStringLiteral("sGrupo")).isEmpty());
    // Sin moneda alternativa (factor 0) los importes alternativos son 0.
    EXPECT_EQ(d.TblApuntes.Importe(QStringLiteral("cImporte")), Dinero());
    // With factor 166.386, cImporte is 12.5 × 166.386 and cSaldo is −2.5 × 166.386.
    d.FijarFactorConversion(166.386);
    EXPECT_EQ(d.TblApuntes.Importe(QStringLiteral("cImporte")), Dinero::DesdeDouble(12.5 * 166.386));
    EXPECT_EQ(d.TblApuntes.Importe(QStringLiteral("cSaldo")), Dinero::DesdeDouble(-2.5 * 166.386));

    // Un grupo borrado deja vacío el texto del apunte.
    {
        tUsoConexion uso(d.DbVelquin);
        d.DbVelquin.Ejecutar(QStringLiteral("DELETE FROM BdGrupos WHERE IndGrupo = 3"));
        // The change notice for BdGrupos makes the apunte's group text be read again, so it comes
        // back empty.
        d.DbVelquin.NotificarCambio(QStringLiteral("BdGrupos"), {}, true);
    }
    EXPECT_EQ(d.TblApuntes.Texto(QStringLiteral("sGrupo")), QString());

    // Listados: mes y año.
    d.QryListados.Abrir();
    ASSERT_EQ(d.QryListados.RecordCount(), 1);
    EXPECT_EQ(d.QryListados.Entero(QStringLiteral("cMes")), 1);
    EXPECT_EQ(d.QryListados.Entero(QStringLiteral("cAnio")), 2024);
    EXPECT_EQ(d.QryListados.Texto(QStringLiteral("sConta")), QStringLiteral("Contabilidad familiar"));
    d.QryListados.Cerrar();

    struct Caso {
        qint64 frecuencia, tipo;
        const char *texto;
    };
    // Tipo 10, 20, 30 and 40 give days, weeks, months and years. "día" is plural only for more
    // than 1, "semana" stays singular for 1, and unknown type 99 gives an empty text.
    const Caso casos[] = {{1, 20, "Cada 1 semana"}, {3, 30, "Cada 3 meses"}, {1, 10, "Cada 1 día"},
                          {2, 40, "Cada 2 años"},   {5, 10, "Cada 5 días"},  {1, 99, ""}};
    for (const Caso &caso : casos)
        EXPECT_EQ(TFormDatos::TextoFrecuencia(caso.frecuencia, caso.tipo), QString::fromUtf8(caso.texto));
}

// One module can judge the fields of tables from both modules. Computed amount columns such as
// cImporte and cSaldo are excluded, but cSaldoInicial is not. Lookup texts such as sCuenta and
// sFrecuencia stay searchable, and the fields shown for TblEdApuntes and TblSaldos are excluded.
TEST_F(ModuloDatosTest, CamposExcluidosDeLaBusqueda)
{
    TFormDatos2 d2;
    struct Caso {
        const tConjuntoDatos &tabla;
        const char *campo;
        bool excluido;
    };
    const Caso casos[] = {
        {d.TblApuntes, "IDREGISTRO", true},  {d.TblApuntes, "cImporte", true},   {d.TblApuntes, "Concepto", false},
        {d.TblApuntes, "sCuenta", false},    {d.TblCuentas, "cSaldo", true},     {d.TblCuentas, "cSaldoInicial", false},
        {d.TblGrupos, "pTipoOperacion", true}, {d.TblGrupos, "Grupo", false},
        {d.TblPeriodicos, "Frecuencia", true}, {d.TblPeriodicos, "sFrecuencia", false},
        {d2.TblAgenda, "Nif", true},         {d2.TblAgenda, "Nombre", false},    {d2.TblGruposAgenda, "IndGrupo", true},
        {d.TblEdApuntes, "Concepto", true},  {d.TblSaldos, "Fecha", true},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(d.CampoExcluidoBusqueda(c.tabla, QString::fromUtf8(c.campo)), c.excluido)
            << qPrintable(c.tabla.Nombre()) << " " << c.campo;
}

TEST_F(ModuloDatosTest, RutinasDeTablas)
{
    TFormDatos2 d2;
    // A second module created without FijarCarpetaDatos reports the same folder as the fixture's
    // module.
    EXPECT_EQ(d2.CarpetaDatos(), datos.Carpeta());
    // Tabla vacía (sin el grupo con que nace la agenda): 0 y nunca desordenada.
    {
        tUsoConexion uso(d2.DbAgenda);
        d2.DbAgenda.Ejecutar(QStringLiteral("DELETE FROM BdGruposAgenda"));
    }
    // On an empty table the minimum and maximum are 0, even with an empty field name, and the
    // table is never disordered.
    EXPECT_EQ(Obtener_Valor_Minimo(d2.TblGruposAgenda, QStringLiteral("IndGrupo")), 0);
    EXPECT_EQ(Obtener_Valor_Maximo(d2.TblGruposAgenda, QStringLiteral("IndGrupo")), 0);
    EXPECT_EQ(Obtener_Valor_Maximo(d2.TblGruposAgenda, QString()), 0);
    EXPECT_FALSE(Indices_Desordenados(d2.TblGruposAgenda, QStringLiteral("IndGrupo")));

    // Identificadores en orden de nombre: 2, 3, 5 desordenados; 7, 8, 9 en orden.
    auto grupos = [&](std::initializer_list<std::pair<const char *, int>> filas) {
        tUsoConexion uso(d2.DbAgenda);
        d2.DbAgenda.Ejecutar(QStringLiteral("DELETE FROM BdGruposAgenda"));
        for (const auto &[nombre, ind] : filas)
            d2.DbAgenda.Ejecutar(QStringLiteral("INSERT INTO BdGruposAgenda (Grupo, IndGrupo) VALUES (?1, ?2)"),
                                 {QString::fromUtf8(nombre), ind});
    };
    grupos({{"Amigos", 2}, {"Banco", 3}, {"Colegio", 5}});
    EXPECT_TRUE(Indices_Desordenados(d2.TblGruposAgenda, QStringLiteral("IndGrupo")));
    EXPECT_EQ(Obtener_Valor_Minimo(d2.TblGruposAgenda, QStringLiteral("IndGrupo")), 2);
    EXPECT_EQ(Obtener_Valor_Maximo(d2.TblGruposAgenda, QStringLiteral("IndGrupo")), 5);
    // In name order Álvarez, Nube, Ñoño takes 7, 8, 9 and is in order, so the accented A sorts
    // with A and Ñ after N. Swapping 8 and 9 makes it disordered.
    grupos({{"Ñoño", 9}, {"Álvarez", 7}, {"Nube", 8}});
    EXPECT_FALSE(Indices_Desordenados(d2.TblGruposAgenda, QStringLiteral("IndGrupo")));
    grupos({{"Ñoño", 8}, {"Álvarez", 7}, {"Nube", 9}});
    EXPECT_TRUE(Indices_Desordenados(d2.TblGruposAgenda, QStringLiteral("IndGrupo")));

    EXPECT_EQ(FechaSql(QDate(2024, 3, 5)), QStringLiteral("2024-03-05"));
    // Years below 1000 are padded to four digits.
    EXPECT_EQ(FechaSql(QDate(987, 12, 31)), QStringLiteral("0987-12-31"));

    // Ficheros auxiliares: se borran las copias del motor, nunca tablas ni diarios.
    const QStringList borrar = {QStringLiteral("BdApuntes.DBK"), QStringLiteral("bdcuentas.xyk"),
                                QStringLiteral("BDGRUPOS.DUP")};
    const QStringList dejar = {QStringLiteral("BdApuntes.dat-journal"), QStringLiteral("BdApuntes.dat"),
                               QStringLiteral("Notas.bak"), QStringLiteral("BdX.dat-mj1234ABCK")};
    // Only missing files are created, so the real BdApuntes.dat already in the folder is not
    // overwritten.
    for (const QString &n : borrar + dejar)
        if (!QFile::exists(datos.Carpeta() + QLatin1Char('/') + n)) {
            QFile f(datos.Carpeta() + QLatin1Char('/') + n);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
    // DBK, xyk and DUP copies are deleted whatever their letter case. Tables, -journal files, .bak
    // files and the "-mj…K" name are kept.
    Borrar_Ficheros_Auxiliares(datos.Carpeta());
    for (const QString &n : borrar)
        EXPECT_FALSE(QFile::exists(datos.Carpeta() + QLatin1Char('/') + n)) << qPrintable(n);
    for (const QString &n : dejar)
        EXPECT_TRUE(QFile::exists(datos.Carpeta() + QLatin1Char('/') + n)) << qPrintable(n);
    QFile::remove(datos.Carpeta() + QStringLiteral("/BdApuntes.dat-journal"));
}

TEST_F(ModuloDatosTest, SumasDelDiarioConFiltro)
{
    const qint64 c = AnadirCuenta(d, QStringLiteral("Banco"), Dinero());
    AnadirApunte(d, Apunte(c, QDate(2024, 1, 10), 0, 10000));
    AnadirApunte(d, Apunte(c, QDate(2024, 2, 10), 1, 2550));
    AnadirApunte(d, Apunte(c, QDate(2024, 3, 10), 2, 999)); // ni ingreso ni gasto
    // The filter is SQL over BdApuntes. Tipo 2 counts as an apunte but goes into neither sum, so
    // the difference is 100 − 25.50 = 74.50.
    SumasApuntes s = d.SumarApuntes(QStringLiteral("(pcuenta = %1)").arg(c));
    EXPECT_EQ(s.ingresos, Dinero::DesdeUnidades(100));
    EXPECT_EQ(s.gastos, Dinero::DesdeCentimos(2550));
    EXPECT_EQ(s.Diferencia(), Dinero::DesdeCentimos(7450));
    EXPECT_EQ(s.apuntes, 3);
    // From February on only the expense and the type-2 apunte remain, so there are no incomes and
    // two apuntes.
    s = d.SumarApuntes(QStringLiteral("(pcuenta = %1) and (fecha >= '2024-02-01')").arg(c));
    EXPECT_EQ(s.ingresos, Dinero());
    EXPECT_EQ(s.apuntes, 2);
    // A filter on concepto makes SumarApuntes throw ErrorVelquin.
    EXPECT_THROW(d.SumarApuntes(QStringLiteral("concepto = 'x'")), ErrorVelquin);
}

} // namespace
