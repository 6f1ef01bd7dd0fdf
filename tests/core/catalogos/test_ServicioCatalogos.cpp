/*
 * Checks the catalogue service against a real data folder built fresh for each test: adding,
 * changing and cascading deletes of accounting books, classes, groups and accounts, and that
 * refused operations change nothing. SetUp creates account A and three entries and checks the data
 * is consistent before any test runs. Grabar and Fallo both build the service only after opening a
 * tTransaccion. Grabar commits the result. Fallo rolls back on any std::exception and returns its
 * text. Valor, Cuenta and IdDe read single values under a tUsoConexion, so tests can look at the
 * tables directly. Most tests end by requiring Discrepancia to return an empty text.
 */
#include <gtest/gtest.h>
#include <functional>

#include "core/catalogos/ServicioCatalogos.h"
#include "core/comun/Excepcion.h"
#include "core/datos/ApoyoDatos.h"
#include "support/Respondedor.h"

using namespace velquin;
using namespace velquin::pruebas;

namespace {

// Carpeta nueva (contabilidad 1, clases 1 "Grupos Especiales" y 2, grupos 1
// "Traspasos" y los de la clase 2) con la cuenta A (saldo inicial 50) y tres apuntes.
class ServicioCatalogosTest : public ::testing::Test {
protected:
    // Order matters here. The error log is switched off before anything can fail (TearDown
    // switches it back on), and the data folder is set before Iniciar is called.
    void SetUp() override
    {
        tExcepcion::Instancia().FijarRegistroActivo(false);
        d.FijarCarpetaDatos(datos.Carpeta());
        d.Iniciar();
        // A keeps the IdRegistro returned by Anadir. Entries refer to the account by IndCuenta
        // instead, which is why indA is looked up separately.
        A = Grabar(tTipoCatalogo::Cuentas, [&](tServicioCatalogos &s) {
            return s.Anadir({{QStringLiteral("Cuenta"), QStringLiteral("Cuenta nómina")},
                                                     {QStringLiteral("SaldoInicial"),
                                                      QVariant::fromValue(Dinero::DesdeUnidades(50))}});
        });
        indA = Valor(QStringLiteral("SELECT IndCuenta FROM BdCuentas WHERE IdRegistro = ?1"), {A}).toLongLong();
        // The lowest group index in class 2 receives every entry created in SetUp, so the group
        // tests can move or count exactly those three.
        grupo = Valor(QStringLiteral("SELECT min(IndGrupo) FROM BdGrupos WHERE pClase = 2")).toLongLong();
        // The amounts are 10, 20 and 30 units on days 1 to 3, 60 in all. A zero return from
        // AnadirApunte stops SetUp.
        for (int dia : {1, 2, 3})
            ASSERT_NE(AnadirApunte(d, {1, indA, 2, grupo, 0, QDate(2024, 1, dia), Dinero::DesdeUnidades(dia * 10),
                                       QStringLiteral("Nómina")}),
                      0);
        // An empty text from Discrepancia means the stored balances agree with the entries. Every
        // test starts from that state.
        ASSERT_EQ(Discrepancia(d.DbVelquin), QString());
    }
    void TearDown() override
    {
        tExcepcion::Instancia().FijarRegistroActivo(true);
        // Every answer prepared in the Respondedor must have been used. Informe says which were
        // left over.
        EXPECT_TRUE(resp.Completo()) << qPrintable(resp.Informe());
    }

    // The if constexpr lets one helper take both lambdas that return a new id and void lambdas,
    // which give 0. Confirmar runs only if the operation returns normally.
    template <class F>
    qint64 Grabar(tTipoCatalogo c, F &&operacion)
    {
        tTransaccion t(d.DbVelquin);
        tServicioCatalogos servicio(d, c);
        qint64 r = 0;
        if constexpr (std::is_void_v<decltype(operacion(servicio))>)
            operacion(servicio);
        else
            r = operacion(servicio);
        t.Confirmar();
        return r;
    }
    // Mensaje del fallo de la operación (vacío si no falló); la transacción se deshace.
    template <class F>
    QString Fallo(tTipoCatalogo c, F &&operacion)
    {
        // The transaction is opened before the service is built, and the constructor sits inside
        // the try, so a failure while building the service is also returned as a message.
        tTransaccion t(d.DbVelquin);
        try {
            tServicioCatalogos servicio(d, c);
            operacion(servicio);
        } catch (const std::exception &e) {
            // Only std::exception is caught. Other exception types pass through Fallo without a
            // message being returned.
            t.Deshacer();
            return QString::fromUtf8(e.what());
        }
        t.Confirmar();
        return QString();
    }
    QVariant Valor(const QString &sql, const QVariantList &p = {})
    {
        tUsoConexion uso(d.DbVelquin);
        return d.DbVelquin.ValorUnico(sql, p);
    }
    qint64 Cuenta(const QString &sql, const QVariantList &p = {}) { return Valor(sql, p).toLongLong(); }
    // The table and column names are spliced into the SQL with arg, so callers pass fixed names.
    // Only the key value is bound as a parameter.
    qint64 IdDe(const QString &tabla, const QString &clave, qint64 valor)
    {
        return Cuenta(QStringLiteral("SELECT IdRegistro FROM %1 WHERE %2 = ?1").arg(tabla, clave), {valor});
    }

    RelojFijo reloj;
    Respondedor resp;
    // datos is declared before d, so it is constructed first and destroyed last.
    DatosTemporales datos;
    TFormDatos d;
    qint64 A = 0, indA = 0, grupo = 0;
};

// The service ignores the IndGrupo it is given and uses the next free one. Changing an account's
// opening balance changes its balance by the same amount.
TEST_F(ServicioCatalogosTest, AltaConElSiguienteIdentificadorYSaldoInicialQueMueveLosSaldos)
{
    const qint64 maxGrupo = Cuenta(QStringLiteral("SELECT max(IndGrupo) FROM BdGrupos"));
    const qint64 g = Grabar(tTipoCatalogo::Grupos, [](tServicioCatalogos &s) {
            return s.Anadir({{QStringLiteral("Grupo"), QStringLiteral("Colegio")},
                                                {QStringLiteral("pClase"), 2},
                                                {QStringLiteral("IndGrupo"), 1}}); // el identificador lo pone el servicio
    });
    // The caller passed IndGrupo 1, but the stored value is one above the previous maximum.
    EXPECT_EQ(Cuenta(QStringLiteral("SELECT IndGrupo FROM BdGrupos WHERE IdRegistro = ?1"), {g}), maxGrupo + 1);
    // La cuenta nueva nace con su saldo inicial como saldo.
    EXPECT_EQ(Cuenta(QStringLiteral("SELECT count(*) FROM BdCuentas WHERE IndCuenta = ?1"), {indA}), 1);
    // The opening balance goes from 50 to -5. The balance must become -5 + 10 + 20 + 30 = 55
    // units, compared in ten-thousandths.
    Grabar(tTipoCatalogo::Cuentas, [&](tServicioCatalogos &s) {
        s.Cambiar(A, {{QStringLiteral("SaldoInicial"), QVariant::fromValue(Dinero::DesdeUnidades(-5))}});
    });
    EXPECT_EQ(Valor(QStringLiteral("SELECT Saldo FROM BdCuentas WHERE IdRegistro = ?1"), {A}).toLongLong(),
              Dinero::DesdeUnidades(-5 + 60).Diezmilesimas());
    EXPECT_EQ(Discrepancia(d.DbVelquin), QString());
}

// When a group moves to another class, its entries and its recurring items must follow it into
// that class.
TEST_F(ServicioCatalogosTest, GrupoQueCambiaDeClaseSeLlevaSusApuntesYPeriodicos)
{
    const qint64 clase = Grabar(tTipoCatalogo::Clases, [](tServicioCatalogos &s) {
            return s.Anadir({{QStringLiteral("Clase"), QStringLiteral("Casa")}});
    });
    const qint64 indClase = Cuenta(QStringLiteral("SELECT IndClase FROM BdClases WHERE IdRegistro = ?1"), {clase});
    {
        tTransaccion t(d.DbVelquin);
        // The recurring item is written straight to the table, in class 2 and the SetUp group, so
        // the service has something besides entries to move.
        d.DbVelquin.Ejecutar(QStringLiteral("INSERT INTO BdPeriodicos (pCuenta, pClase, pGrupo, Concepto) "
                                            "VALUES (?1, 2, ?2, 'Luz')"),
                             {indA, grupo});
        t.Confirmar();
    }
    Grabar(tTipoCatalogo::Grupos, [&](tServicioCatalogos &s) {
        s.Cambiar(IdDe(QStringLiteral("BdGrupos"), QStringLiteral("IndGrupo"), grupo),
                  {{QStringLiteral("pClase"), indClase}});
    });
    // All three SetUp entries must now carry the new class index.
    EXPECT_EQ(Cuenta(QStringLiteral("SELECT count(*) FROM BdApuntes WHERE pGrupo = ?1 AND pClase = ?2"), {grupo, indClase}), 3);
    EXPECT_EQ(Cuenta(QStringLiteral("SELECT count(*) FROM BdPeriodicos WHERE pGrupo = ?1 AND pClase = ?2"), {grupo, indClase}),
              1);
}

TEST_F(ServicioCatalogosTest, BajaEnCascadaDejaLosSaldosAlDia)
{
    // Cada caso da de alta lo suyo (una contabilidad, una clase con un grupo, una
    // cuenta) con tres apuntes en la cuenta A y lo borra: se van sus apuntes y nada más.
    const auto alta = [&](tTipoCatalogo c, const char *campo, const QString &nombre, const tValoresFila &mas = {}) {
        tValoresFila v{{QString::fromLatin1(campo), nombre}};
        v += mas;
        const qint64 id = Grabar(c, [&](tServicioCatalogos &s) { return s.Anadir(v); });
        const char *clave[] = {"IndConta", "IndCuenta", "IndClase", "IndGrupo"};
        return std::pair{id, Cuenta(QStringLiteral("SELECT %1 FROM %2 WHERE IdRegistro = ?1")
                                        .arg(QString::fromLatin1(clave[int(c)]), tServicioCatalogos::Tabla(c)),
                                    {id})};
    };
    for (tTipoCatalogo c : {tTipoCatalogo::Contabilidades, tTipoCatalogo::Clases, tTipoCatalogo::Grupos,
                            tTipoCatalogo::Cuentas}) {
        const QString nombre = QStringLiteral("Caso %1").arg(int(c));
        SCOPED_TRACE(qPrintable(nombre));
        // Catalogues other than the one under test fall back to what SetUp left: book index 1,
        // class 2 and account A. Only the catalogue being deleted gets a new row.
        const auto conta = c == tTipoCatalogo::Contabilidades ? alta(c, "Conta", nombre) : std::pair<qint64, qint64>{0, 1};
        const auto clase = c == tTipoCatalogo::Clases ? alta(c, "Clase", nombre) : std::pair<qint64, qint64>{0, 2};
        // A new group is added in every case, inside the class chosen above, so deleting a class
        // has a group to take with it.
        const auto grupoNuevo = alta(tTipoCatalogo::Grupos, "Grupo", nombre, {{QStringLiteral("pClase"), clase.second}});
        const auto cuenta = c == tTipoCatalogo::Cuentas ? alta(c, "Cuenta", nombre) : std::pair{A, indA};
        // The entry count is taken before the three new entries, so after the delete it must come
        // back to exactly this number.
        const qint64 antes = Cuenta(QStringLiteral("SELECT count(*) FROM BdApuntes"));
        for (int dia : {4, 5, 6})
            ASSERT_NE(AnadirApunte(d, {conta.second, cuenta.second, clase.second, grupoNuevo.second, 1,
                                       QDate(2024, 1, dia), Dinero::DesdeUnidades(dia), QStringLiteral("Gasto")}),
                      0);
        const qint64 id = c == tTipoCatalogo::Contabilidades ? conta.first
                          : c == tTipoCatalogo::Clases       ? clase.first
                          : c == tTipoCatalogo::Grupos       ? grupoNuevo.first
                                                             : cuenta.first;
        // Dependientes must count exactly the three entries added in this case. For the Cuentas
        // case that is because the account is new.
        EXPECT_EQ(tServicioCatalogos(d, c).Dependientes(id).apuntes, 3);
        Grabar(c, [&](tServicioCatalogos &s) { s.Eliminar(id); });
        // Only this case's entries disappear. The three from SetUp and those from earlier cases
        // stay.
        EXPECT_EQ(Cuenta(QStringLiteral("SELECT count(*) FROM BdApuntes")), antes);
        // Con la clase se va su grupo.
        EXPECT_EQ(Cuenta(QStringLiteral("SELECT count(*) FROM BdGrupos WHERE IdRegistro = ?1"), {grupoNuevo.first}),
                  c == tTipoCatalogo::Clases || c == tTipoCatalogo::Grupos ? 0 : 1);
        EXPECT_EQ(Discrepancia(d.DbVelquin), QString());
    }
}

// Each refusal must throw with a message naming the reason. The two checks at the end prove that
// none of them, nor a write without a transaction, left any change.
TEST_F(ServicioCatalogosTest, LoQueNoSePuedeGrabarSeNiegaSinTocarNada)
{
    const qint64 conta = IdDe(QStringLiteral("BdContas"), QStringLiteral("IndConta"), 1);
    const qint64 apuntes = Cuenta(QStringLiteral("SELECT count(*) FROM BdApuntes"));
    struct Caso {
        const char *nombre;
        tTipoCatalogo catalogo;
        std::function<void(tServicioCatalogos &)> operacion;
        const char *mensaje;
    };
    const Caso casos[] = {
        {"nombre repetido sin acentos ni mayúsculas", tTipoCatalogo::Cuentas,
         [](tServicioCatalogos &s) { s.Anadir({{QStringLiteral("Cuenta"), QStringLiteral("CUENTA NOMINA")}}); },
         "Cuenta nómina"},
        {"grupo nuevo en la clase reservada", tTipoCatalogo::Grupos,
         [](tServicioCatalogos &s) { s.Anadir({{QStringLiteral("Grupo"), QStringLiteral("X")}, {QStringLiteral("pClase"), 1}}); },
         "Grupos Especiales"},
        {"grupo llevado a la clase reservada", tTipoCatalogo::Grupos,
         [&](tServicioCatalogos &s) {
             // Moving the SetUp group into class 1 is refused just like adding a new group there.
             s.Cambiar(IdDe(QStringLiteral("BdGrupos"), QStringLiteral("IndGrupo"), grupo), {{QStringLiteral("pClase"), 1}});
         },
         "Grupos Especiales"},
        {"la última contabilidad", tTipoCatalogo::Contabilidades, [&](tServicioCatalogos &s) { s.Eliminar(conta); },
         "al menos una Contabilidad"},
        {"fila que ya no existe", tTipoCatalogo::Cuentas, [](tServicioCatalogos &s) { s.Eliminar(999); }, "borrado"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        // A QString that is empty because nothing was thrown cannot contain a non-empty expected
        // text, so an operation that wrongly succeeds fails the check.
        const QString fallo = Fallo(c.catalogo, c.operacion);
        EXPECT_TRUE(fallo.contains(QString::fromUtf8(c.mensaje))) << qPrintable(fallo);
    }
    // Sin transacción no se graba nada.
    EXPECT_THROW(tServicioCatalogos(d, tTipoCatalogo::Cuentas).Eliminar(A), ErrorVelquin);
    // After all the refusals and the attempt without a transaction, no entry has gone and class 1
    // still holds its single group.
    EXPECT_EQ(Cuenta(QStringLiteral("SELECT count(*) FROM BdApuntes")), apuntes);
    EXPECT_EQ(Cuenta(QStringLiteral("SELECT count(*) FROM BdGrupos WHERE pClase = 1")), 1);
}

} // namespace
