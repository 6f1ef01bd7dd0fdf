// Reordenación de catálogos, compactación y reparación de ficheros.
#include <gtest/gtest.h>
#include <QFile>

#include "ApoyoDatos.h"
#include "core/Excepcion.h"
#include "core/Reloj.h"
#include "core/datos/Mantenimiento.h"
#include "core/datos/ModuloDatos2.h"
#include "support/Respondedor.h"

using namespace velquin;
using namespace velquin::pruebas;

namespace {

// Fixture for the maintenance tests. SetUp fixes the clock at 2024-03-05 10:00, turns off
// exception logging and opens a fresh temporary data folder. It then empties BdContas, so each
// test controls every contabilidad row and its indices. TearDown undoes the clock and logging
// settings and fails the test if the Respondedor does not report itself complete, printing its
// report.
class MantenimientoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FijarAhora(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
        tExcepcion::Instancia().FijarRegistroActivo(false);
        d.FijarCarpetaDatos(datos.Carpeta());
        d.Iniciar();
        // A new folder already holds a contabilidad. Removing it keeps it from taking part in the
        // name order and the index arithmetic the tests trace.
        d.DbVelquin.Ejecutar(QStringLiteral("DELETE FROM BdContas"));
    }
    void TearDown() override
    {
        FijarAhora(QDateTime());
        tExcepcion::Instancia().FijarRegistroActivo(true);
        EXPECT_TRUE(r.Completo()) << qPrintable(r.Informe());
    }
    // Inserts a contabilidad whose abbreviation equals its name, with IndConta and IndContaAnt
    // both set to ind and no apuntes, so every row starts with its previous index equal to its
    // current one.
    void Conta(const QString &nombre, qint64 ind)
    {
        d.DbVelquin.Ejecutar(QStringLiteral("INSERT INTO BdContas (Conta, ContaAbrev, IndConta, IndContaAnt, "
                                            "NumApuntes) VALUES (?1, ?1, ?2, ?2, 0)"),
                             {nombre, ind});
    }
    // Lists every contabilidad sorted by name as "name=IndConta/IndContaAnt", for example "A=4/4
    // B=5/5 C=6/6", so one string comparison checks both index columns after a reorder.
    QString Contas()
    {
        QStringList l;
        tSentencia s(d.DbVelquin, QStringLiteral("SELECT Conta, IndConta, IndContaAnt FROM BdContas ORDER BY Conta"));
        while (s.Paso())
            l << QStringLiteral("%1=%2/%3").arg(s.Texto(0)).arg(s.Entero(1)).arg(s.Entero(2));
        return l.join(QLatin1Char(' '));
    }
    QVariant Valor(const QString &sql, const QVariantList &p = {}) { return d.DbVelquin.ValorUnico(sql, p); }
    // Looks up a catalogue descriptor by table name. An unknown name throws, which fails the test
    // instead of returning a reference to nothing.
    const tCatalogo &Catalogo(const QString &tabla)
    {
        for (const tCatalogo &c : CatalogosReordenables())
            if (c.tabla == tabla)
                return c;
        throw std::runtime_error("catálogo desconocido");
    }

    Respondedor r;
    DatosTemporales datos;
    TFormDatos d;
};

// Una carpeta de datos nueva, con los registros especiales que el programa
// garantiza al arrancar, no tiene ningún catálogo que reordenar.
TEST(CarpetaNueva, NingunCatalogoDesordenado)
{
    Respondedor r;
    DatosTemporales datos;
    TFormDatos d;
    d.FijarCarpetaDatos(datos.Carpeta());
    d.Iniciar();
    // A second module on the same folder gives access to DbAgenda, because catalogues flagged as
    // agenda live in that database and not in DbVelquin.
    TFormDatos2 d2;
    d2.FijarCarpetaDatos(datos.Carpeta());
    for (const tCatalogo &c : CatalogosReordenables())
        EXPECT_FALSE(CatalogoDesordenado(c.agenda ? d2.DbAgenda : d.DbVelquin, c)) << qPrintable(c.tabla);
    EXPECT_TRUE(r.Completo()) << qPrintable(r.Informe());
}

// In name order A, B, C the indices are 3, 1, 2, which is not ascending, so the catalogue counts
// as disordered. Reordering gives A, B and C the indices 4, 5 and 6, after the current maximum of
// 3. References follow their row: the apuntes' pConta 3, 3, 1, 2 become 4, 4, 5, 6, and the
// periodic entry with 3 becomes 4. The callback only counts how often progress is reported.
TEST_F(MantenimientoTest, ReordenacionDeContabilidadesConSusApuntes)
{
    Conta(QStringLiteral("B"), 1);
    Conta(QStringLiteral("C"), 2);
    Conta(QStringLiteral("A"), 3);
    const qint64 cuenta = AnadirCuenta(d, QStringLiteral("Banco"), Dinero());
    DatosApunte a;
    a.cuenta = cuenta;
    a.fecha = QDate(2024, 1, 2);
    a.importe = Dinero::DesdeUnidades(10);
    for (qint64 conta : {3, 3, 1, 2}) {
        a.conta = conta;
        ASSERT_GT(AnadirApunte(d, a), 0);
    }
    d.DbVelquin.Ejecutar(QStringLiteral("INSERT INTO BdPeriodicos (pConta, Concepto) VALUES (3, 'Luz')"));
    const tCatalogo &contas = Catalogo(QStringLiteral("BdContas"));
    ASSERT_TRUE(CatalogoDesordenado(d.DbVelquin, contas));

    int pasos = 0;
    ASSERT_TRUE(ReordenarCatalogo(d.DbVelquin, contas, [&](int, int) { ++pasos; }));
    EXPECT_GT(pasos, 0);
    EXPECT_EQ(Contas(), QStringLiteral("A=4/4 B=5/5 C=6/6"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT group_concat(pConta) FROM (SELECT pConta FROM BdApuntes ORDER BY IdRegistro)")).toString(),
              QStringLiteral("4,4,5,6"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT pConta FROM BdPeriodicos")).toLongLong(), 4);
    EXPECT_FALSE(CatalogoDesordenado(d.DbVelquin, contas));

    // Se añade D (7) y se borra B: la numeración vuelve a empezar en 1.
    Conta(QStringLiteral("D"), 7);
    // The indices are now A=4, C=6 and D=7, and this pass starts again from 1, giving A=1, C=2 and
    // D=3. The apuntes that held 4 and 6 become 1 and 2, and the one that held 5 (the deleted B)
    // is set to 0.
    d.DbVelquin.Ejecutar(QStringLiteral("DELETE FROM BdContas WHERE Conta = 'B'"));
    ASSERT_TRUE(ReordenarCatalogo(d.DbVelquin, contas));
    EXPECT_EQ(Contas(), QStringLiteral("A=1/1 C=2/2 D=3/3"));
    // Los apuntes de B apuntan ahora a una contabilidad que no existe: 0.
    EXPECT_EQ(Valor(QStringLiteral("SELECT group_concat(pConta) FROM (SELECT pConta FROM BdApuntes ORDER BY IdRegistro)")).toString(),
              QStringLiteral("1,1,0,2"));
}

// A=5 and B=6 rise with the name order, so the catalogue is not disordered even though it does not
// start at 1.
TEST_F(MantenimientoTest, CatalogoConsecutivoNoSeTocaYGrupoInexistenteQuedaACero)
{
    Conta(QStringLiteral("A"), 5);
    Conta(QStringLiteral("B"), 6);
    EXPECT_FALSE(CatalogoDesordenado(d.DbVelquin, Catalogo(QStringLiteral("BdContas"))));

    // Un apunte con un grupo que no existe y grupos desordenados.
    const qint64 cuenta = AnadirCuenta(d, QStringLiteral("Banco"), Dinero());
    DatosApunte a;
    a.cuenta = cuenta;
    a.conta = 5;
    a.fecha = QDate(2024, 1, 2);
    a.importe = Dinero::DesdeUnidades(1);
    // Group 999 does not exist. After the groups are reordered this reference is expected to
    // become 0.
    a.grupo = 999;
    const qint64 id = AnadirApunte(d, a);
    // Shifting Traspasos by 40 breaks the ascending order of the group indices, so the group
    // catalogue now needs reordering.
    d.DbVelquin.Ejecutar(QStringLiteral("UPDATE BdGrupos SET IndGrupo = IndGrupo + 40, IndGrupoAnt = IndGrupo + 40 "
                                        "WHERE Grupo = 'Traspasos'"));
    const tCatalogo &grupos = Catalogo(QStringLiteral("BdGrupos"));
    ASSERT_TRUE(CatalogoDesordenado(d.DbVelquin, grupos));
    ASSERT_TRUE(ReordenarCatalogo(d.DbVelquin, grupos));
    EXPECT_FALSE(CatalogoDesordenado(d.DbVelquin, grupos));
    EXPECT_EQ(Valor(QStringLiteral("SELECT pGrupo FROM BdApuntes WHERE IdRegistro = ?1"), {id}).toLongLong(), 0);
    // After reordering, every group's previous index matches its new one.
    EXPECT_EQ(Valor(QStringLiteral("SELECT count(*) FROM BdGrupos WHERE IndGrupoAnt <> IndGrupo")).toLongLong(), 0);
}

// B=1 and A=2 are out of name order. Renumerar_Tabla gives A the index 3 and B the index 4, after
// the maximum of 2. The one reference column named, BdTraspasosPer.pConta, moves from 2 (A) to 3.
// The table object is left closed afterwards.
TEST_F(MantenimientoTest, RenumeracionPorPasosConUnaReferencia)
{
    Conta(QStringLiteral("B"), 1);
    Conta(QStringLiteral("A"), 2);
    d.DbVelquin.Ejecutar(QStringLiteral("INSERT INTO BdTraspasosPer (pConta, Concepto) VALUES (2, 'x')"));
    tTabla contas(d.DbVelquin, QStringLiteral("BdContas"), QStringLiteral("Prueba"));
    contas.FijarIndice(QStringLiteral("IndContas"));
    ASSERT_TRUE(Renumerar_Tabla(contas, QStringLiteral("IndConta"), QStringLiteral("IndContaAnt"), true, true, true,
                                QStringLiteral("BdTraspasosPer"), QStringLiteral("pConta")));
    EXPECT_EQ(Contas(), QStringLiteral("A=3/3 B=4/4"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT pConta FROM BdTraspasosPer")).toLongLong(), 3);
    EXPECT_FALSE(contas.Activa());
}

TEST_F(MantenimientoTest, CompactarYRepararUnFicheroDanado)
{
    const qint64 cuenta = AnadirCuenta(d, QStringLiteral("Banco"), Dinero());
    Conta(QStringLiteral("Casa"), 1);
    {
        tTransaccion t(d.DbVelquin);
        tLoteApuntes lote(d);
        // Three thousand apuntes, a hundred per day over thirty days, are written in one
        // transaction so that BdApuntes.dat spans many pages.
        for (int i = 0; i < 3000; ++i) {
            tApunte a;
            a.conta = 1;
            a.cuenta = cuenta;
            a.tipo = 1;
            a.fecha = QDate(2024, 1, 2).addDays(i / 100);
            a.concepto = QStringLiteral("Apunte número %1 con un concepto largo").arg(i);
            a.importe = Dinero::DesdeUnidades(1);
            lote.Anadir(a);
        }
        lote.Terminar();
        t.Confirmar();
    }
    // The database is closed before the folder-level routines work on the .dat files.
    d.CerrarBaseDatos();
    const QString carpeta = datos.Carpeta();
    // After compaction the apuntes file must pass the integrity check, giving a clean starting
    // point before the damage.
    ASSERT_TRUE(Compactar_Tablas(carpeta, QStringLiteral("*.dat")));
    EXPECT_TRUE(ComprobarFicheroTabla(carpeta + QStringLiteral("/BdApuntes.dat")).isEmpty());

    // Se estropea una página del centro del fichero de apuntes.
    const QString ruta = carpeta + QStringLiteral("/BdApuntes.dat");
    // The damaged file must fail the check, otherwise the repair below would have nothing to
    // prove.
    ASSERT_TRUE(DanarPaginaCentral(ruta));
    ASSERT_FALSE(ComprobarFicheroTabla(ruta).isEmpty());

    QList<tFicheroReparado> reparados;
    // Only BdApuntes is reported as repaired. A copy of the damaged file is kept, and the
    // recovered count is expected above 2500 but at most 3000, because the rows on the lost page
    // are gone.
    ASSERT_TRUE(Reparar_Tablas(carpeta, QStringLiteral("*.dat"), {}, &reparados));
    ASSERT_EQ(reparados.size(), 1);
    EXPECT_EQ(reparados[0].tabla, QStringLiteral("BdApuntes"));
    EXPECT_TRUE(QFile::exists(reparados[0].copiaDanada));
    EXPECT_GT(reparados[0].recuperados, 2500);
    EXPECT_LT(reparados[0].recuperados, 3000 + 1);
    EXPECT_TRUE(ComprobarFicheroTabla(ruta).isEmpty());

    // El programa vuelve a abrir sus datos y sigue numerando después del mayor.
    TFormDatos otro;
    otro.FijarCarpetaDatos(carpeta);
    ASSERT_NO_THROW(otro.Iniciar());
    EXPECT_EQ(otro.DbVelquin.ValorUnico(QStringLiteral("SELECT count(*) FROM BdApuntes")).toLongLong(),
              reparados[0].recuperados);
    // Sin los apuntes perdidos, los saldos y estadísticas que quedan se calcularon de nuevo.
    EXPECT_EQ(Discrepancia(otro.DbVelquin), QString());
    // Una segunda reparación no encuentra nada que hacer.
    otro.CerrarBaseDatos();
    // A second pass over the now sound folder repairs nothing and leaves the list empty.
    reparados.clear();
    ASSERT_TRUE(Reparar_Tablas(carpeta, QStringLiteral("*.dat"), {}, &reparados));
    EXPECT_TRUE(reparados.isEmpty());
}

// Compacting an empty folder returns false and shows an AvisoError message that begins with the
// no-files text, a carriage return and a quote. r is told to answer that message first.
TEST_F(MantenimientoTest, SinFicherosQueCoincidanSeAvisa)
{
    r.Responder();
    EXPECT_FALSE(Compactar_Tablas(datos.Temporal(QStringLiteral("vacia")), QStringLiteral("*.dat")));
    EXPECT_TRUE(r.Ultimo().texto.startsWith(QStringLiteral("No existen ficheros asociados con la máscara\r\"")));
    EXPECT_EQ(r.Ultimo().tipo, int(AvisoError));
}

} // namespace
