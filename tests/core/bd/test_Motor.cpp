/*
 * Tests for the data engine over SQLite files. Each MotorTest gets a fixed clock, a fresh copy of
 * the data folder and a tConexion aimed at it. The tests then drive tTabla cursors, tConsulta,
 * tTransaccion and tModeloTabla against the real files and check the rows, order and errors that
 * come back. Cursor changes follow Append or Edit, then setters, then Post or Cancel; a setter
 * outside that sequence throws. Other tests rename, overwrite, lock or remount the files read-only
 * to check that each error carries the right engine or system code and the file path.
 * Free-standing tests cover translating raw SQLite codes and normalising amounts without a
 * connection.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <random>
#include <string_view>
#include <sqlite3.h>

#include "core/comun/Excepcion.h"
#include "core/comun/Reloj.h"
#include "core/bd/Conexion.h"
#include "core/bd/Consulta.h"
#include "core/bd/CrearBaseDatos.h"
#include "core/bd/ErroresBd.h"
#include "core/bd/Filtro.h"
#include "core/bd/ModeloTabla.h"
#include "core/bd/Tabla.h"
#include "ApoyoBd.h"
#include "support/DiscoPequeno.h"
#include "support/Respondedor.h"

using namespace velquin;
using velquin::pruebas::Respondedor;

namespace {

// Fixture shared by most tests. Member order matters: reloj is built before datos, so the copied
// data folder comes from the template made for the fixed day 2024-03-05. The first test checks
// that date as UltFecha.
class MotorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The connection only gets its folder and table list here. Each test opens it implicitly
        // through a tTabla, tUsoConexion or tTransaccion.
        carpeta = datos.Carpeta();
        db.FijarCarpeta(carpeta);
        db.FijarTablas(TablasConexionPrincipal());
    }

    // Builds the path from the fixture's own carpeta rather than from datos.Ruta. When a test
    // reassigns carpeta, as the first one does, the paths follow the new folder.
    QString Ruta(const QString &tabla) const { return carpeta + QLatin1Char('/') + tabla + QStringLiteral(".dat"); }

    // Añade un apunte con los campos dados y devuelve su IdRegistro.
    qint64 Apunte(tTabla &t, qint64 cuenta, const QDate &fecha, const QString &concepto, qint64 centimos)
    {
        // Every field that the later tests read back or filter on is set before Post. Post leaves
        // the cursor on the new row, so IdActual returns that row's id.
        t.Append();
        t.FijarEntero(QStringLiteral("pConta"), 1);
        t.FijarEntero(QStringLiteral("pCuenta"), cuenta);
        t.FijarEntero(QStringLiteral("pTipoOperacion"), 1);
        t.FijarFecha(QStringLiteral("Fecha"), fecha);
        t.FijarTexto(QStringLiteral("Concepto"), concepto);
        t.FijarImporte(QStringLiteral("Importe"), Dinero::DesdeCentimos(centimos));
        t.FijarLogico(QStringLiteral("fConciliado"), false);
        t.Post();
        return t.IdActual();
    }

    pruebas::RelojFijo reloj;
    pruebas::DatosTemporales datos;
    QString carpeta;
    tConexion db{QStringLiteral("DbVelquin")};
};

// Builds a folder from scratch and checks its structure against EsquemaTablas. It then checks the
// permissions, the factory rows and that a second creation is refused.
TEST_F(MotorTest, CarpetaNuevaConEstructuraVersionesYFilasDeFabrica)
{
    // Creada de verdad (no copiada) en una carpeta que aún no existe.
    carpeta = datos.Temporal(QStringLiteral("Nueva/Datos"));
    CrearCarpetaDatosNueva(carpeta);
    // The parent must hold only "Datos". A leftover hidden or temporary file from the creation
    // would make this list longer and fail the check.
    EXPECT_EQ(QDir(datos.Temporal(QStringLiteral("Nueva"))).entryList(QDir::AllEntries | QDir::Hidden |
                                                                         QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Datos")});
    // Repoints the fixture connection at the newly created folder, so the queries at the end read
    // its factory rows rather than the copy's.
    db.FijarCarpeta(carpeta);
    for (const DefTabla &def : EsquemaTablas()) {
        const QString ruta = Ruta(def.nombre);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(ruta).constData(), &st), 0) << qPrintable(ruta);
        // Each file must be readable and writable by its owner only: 0600, with no group or other
        // bits.
        EXPECT_EQ(st.st_mode & 0777, 0600u) << qPrintable(ruta);

        tConexion c(QStringLiteral("Una"));
        c.FijarCarpeta(carpeta);
        c.FijarTablas({def.nombre});
        tUsoConexion uso(c);
        EXPECT_EQ(c.VersionEstructura(def.nombre), def.version) << qPrintable(def.nombre);
        // Campos en el orden guardado.
        QStringList columnas;
        {
            tSentencia s(c, QStringLiteral("SELECT name, \"notnull\", pk FROM pragma_table_info(?1)"));
            s.EnlazarTexto(1, def.nombre);
            while (s.Paso())
                columnas << s.Texto(0);
        }
        QStringList esperadas;
        for (const DefCampo &campo : def.campos)
            esperadas << campo.nombre;
        EXPECT_EQ(columnas, esperadas);
        // Índices con su nombre, sus campos y su unicidad.
        for (const DefIndice &i : def.indices) {
            tSentencia s(c, QStringLiteral("SELECT \"unique\" FROM pragma_index_list(?1) WHERE name = ?2"));
            s.EnlazarTexto(1, def.nombre);
            s.EnlazarTexto(2, i.nombre);
            ASSERT_TRUE(s.Paso()) << qPrintable(def.nombre + QLatin1Char('.') + i.nombre);
            EXPECT_EQ(s.Entero(0) != 0, i.unico) << qPrintable(i.nombre);
            QStringList campos;
            // Ordering by seqno gives the index's key columns in key order, so a swapped pair of
            // fields fails the comparison.
            tSentencia t(c, QStringLiteral("SELECT name FROM pragma_index_info(?1) ORDER BY seqno"));
            t.EnlazarTexto(1, i.nombre);
            while (t.Paso())
                campos << t.Texto(0);
            EXPECT_EQ(campos, i.campos) << qPrintable(i.nombre);
        }
    }

    tUsoConexion uso(db);
    EXPECT_EQ(db.ValorUnico(QStringLiteral("SELECT group_concat(IndTipoOperacion || '=' || TipoOperacion, ',') "
                                           "FROM BdTiposOperacion")).toString(),
              QStringLiteral("0=Ingreso,1=Gasto"));
    EXPECT_EQ(db.ValorUnico(QStringLiteral("SELECT group_concat(IndTipoPeriodico || '=' || TipoPeriodico, ',') "
                                           "FROM BdTiposPeriodicos")).toString(),
              QStringLiteral("10=Días,20=Semanas,30=Meses,40=Años"));
    // Exactly one contabilidad exists. Its UltFecha equals the fixed "today" from RelojFijo
    // because the folder template was made under that clock.
    EXPECT_EQ(db.ValorUnico(QStringLiteral("SELECT count(*) FROM BdContas")).toInt(), 1);
    EXPECT_EQ(db.ValorUnico(QStringLiteral("SELECT UltFecha FROM BdContas")).toString(), QStringLiteral("2024-03-05"));
    // La clase y el grupo reservados vienen ya, y todo numerado en el orden de los nombres.
    EXPECT_EQ(db.ValorUnico(QStringLiteral("SELECT group_concat(IndClase || '=' || Clase, ',') FROM "
                                           "(SELECT * FROM BdClases ORDER BY IndClase)")).toString(),
              QStringLiteral("1=Grupos Especiales,2=Ingresos y Gastos"));
    EXPECT_EQ(db.ValorUnico(QStringLiteral("SELECT pClase || '/' || Grupo FROM BdGrupos WHERE IndGrupo = 1")).toString(),
              QStringLiteral("1/Traspasos"));
    // Only a lower bound is asserted for the ordinary groups under class 2, so the exact factory
    // count can grow without breaking the test.
    EXPECT_GE(db.ValorUnico(QStringLiteral("SELECT count(*) FROM BdGrupos WHERE pClase = 2")).toInt(), 8);

    // Crear otra vez sobre la misma carpeta se rechaza sin tocar nada.
    EXPECT_THROW(CrearCarpetaDatosNueva(carpeta), ErrorVelquin);
}

// Each filter string is either translated to the expected SQL or must throw. nullptr in the table
// marks the rejected cases.
TEST_F(MotorTest, FiltrosSoloConCamposEnterosYFechas)
{
    const DefTabla &apuntes = *DefinicionTabla(QStringLiteral("BdApuntes"));
    struct Caso {
        const char *filtro;
        const char *sql; // nullptr: se rechaza
    };
    // The accepted cases show what the translation does: lowercase field names become quoted names
    // in their stored case, keywords are uppercased, != becomes <> and true becomes 1. The
    // rejected cases cover text fields, bad dates, constant comparisons, decimals, arithmetic,
    // comments, statement separators, subqueries, malformed brackets and an integer too large to
    // hold.
    const Caso casos[] = {
        {"", ""},
        {"(pconta = 1) and (pcuenta = 3) and (pgrupo <> 7)",
         "(\"pConta\" = 1) AND (\"pCuenta\" = 3) AND (\"pGrupo\" <> 7)"},
        {"pgrupo = -1", "\"pGrupo\" = -1"},
        {"(fecha >= '2024-01-01') and (fecha <= '2024-12-31')",
         "(\"Fecha\" >= '2024-01-01') AND (\"Fecha\" <= '2024-12-31')"},
        {"fconciliado = true or not (pclase != 2)", "\"fConciliado\" = 1 OR NOT (\"pClase\" <> 2)"},
        {"pgrupo is not null", "\"pGrupo\" IS NOT NULL"},
        {"pcuenta = 3; delete from bdapuntes", nullptr},
        {"concepto = 'x'", nullptr},
        {"fecha >= '2024-13-01'", nullptr},
        {"fecha >= '2024-01-01' or 'a'='a'", nullptr},
        {"importe > 1.5", nullptr},
        {"pcuenta = 3 -- comentario", nullptr},
        {"pcuenta + 1 = 3", nullptr},
        {"pcuenta = 3 and", nullptr},
        {"((pcuenta = 3)", nullptr},
        {"saldoinicial = 0", nullptr},
        {"pcuenta = (select 1)", nullptr},
        {"pcuenta = 99999999999999999999", nullptr},
    };
    for (const Caso &c : casos) {
        const QString f = QString::fromUtf8(c.filtro);
        if (c.sql) {
            EXPECT_EQ(ConvertirFiltro(f, apuntes).sql, QString::fromUtf8(c.sql)) << c.filtro;
        } else {
            EXPECT_THROW(ConvertirFiltro(f, apuntes), ErrorVelquin) << c.filtro;
        }
    }
}

TEST_F(MotorTest, CursorOrdenFiltroBusquedaMarcadoresYEdicion)
{
    // The cursor is ordered by IndApuntesFechas. It gets a lookup field, sConta, resolved through
    // BdContas, and a calculated field, cImporte. Both must be declared before Abrir.
    tTabla t(db, QStringLiteral("BdApuntes"), QStringLiteral("TblApuntes"));
    t.FijarIndice(QStringLiteral("IndApuntesFechas"));
    t.AnadirBusqueda(QStringLiteral("sConta"), QStringLiteral("pConta"), QStringLiteral("BdContas"),
                     QStringLiteral("IndConta"), QStringLiteral("Conta"), QStringLiteral("Contabilidad"));
    // Worked example: the last row's Importe is 3000 cents, which is 30.00; times 166.386 gives
    // the value expected at the later check.
    t.AnadirCalculado(QStringLiteral("cImporte"), TipoCampo::Importe, [](const tRegistro &r) {
        return QVariant::fromValue(r.Importe(QStringLiteral("Importe")).PorFactor(166.386));
    });
    t.Abrir();
    // An empty table is at both Eof and Bof, with RecNo -1 meaning no current row.
    EXPECT_TRUE(t.Eof());
    EXPECT_TRUE(t.Bof());
    EXPECT_EQ(t.RecNo(), -1);

    // Fechas desordenadas; dos en el mismo día: manda el IdRegistro.
    const qint64 a = Apunte(t, 1, QDate(2024, 2, 1), QStringLiteral("Febrero"), 1000);
    const qint64 b = Apunte(t, 2, QDate(2024, 1, 1), QStringLiteral("Enero"), 2000);
    const qint64 c = Apunte(t, 1, QDate(2024, 2, 1), QStringLiteral("Febrero bis"), 3000);
    const qint64 d = Apunte(t, 1, QDate(2023, 12, 31), QStringLiteral("Nochevieja"), 4000);
    EXPECT_EQ(t.IdActual(), d); // tras Post queda en el registro nuevo
    QList<qint64> orden;
    for (t.First(); !t.Eof(); t.Next())
        orden << t.IdActual();
    // Order is by date, then by IdRegistro: d on 2023-12-31, b on 2024-01-01, then a and c, which
    // share 2024-02-01 and are ordered by id.
    EXPECT_EQ(orden, (QList<qint64>{d, b, a, c}));
    EXPECT_TRUE(t.Eof());
    EXPECT_EQ(t.IdActual(), c); // Next en el último no se mueve
    t.Prior();
    EXPECT_EQ(t.IdActual(), a);
    t.First();
    // Prior on the first row sets Bof but keeps the cursor on that row, matching how Next behaves
    // on the last row.
    t.Prior();
    EXPECT_TRUE(t.Bof());
    EXPECT_EQ(t.IdActual(), d);

    // Valores con tipo, búsqueda y calculado.
    t.Last();
    EXPECT_EQ(t.Fecha(QStringLiteral("fecha")), QDate(2024, 2, 1));
    EXPECT_EQ(t.Importe(QStringLiteral("Importe")), Dinero::DesdeCentimos(3000));
    EXPECT_EQ(t.Texto(QStringLiteral("sConta")), QStringLiteral("Contabilidad familiar"));
    EXPECT_EQ(t.Importe(QStringLiteral("cImporte")), Dinero::DesdeDouble(30.0 * 166.386));
    EXPECT_FALSE(t.Logico(QStringLiteral("fConciliado")));
    EXPECT_TRUE(t.EsNulo(QStringLiteral("mNotas")));

    // Filtro: solo la cuenta 1, en orden; el registro actual se busca de nuevo.
    t.AplicarFiltro(QStringLiteral("(pcuenta = 1) and (fecha >= '2024-01-01')"));
    // Only a and c have cuenta 1 and a date from 2024 onward; d is from 2023 and b belongs to
    // cuenta 2.
    EXPECT_EQ(t.RecordCount(), 2);
    // The test relies on the first option letting letter case differ ("FEBRERO BIS" finds "Febrero
    // bis") and, at the later call, on the second option letting a prefix match ("Feb" finds
    // "Febrero").
    EXPECT_TRUE(t.Locate(QStringLiteral("Concepto"), QStringLiteral("FEBRERO BIS"), {true, false}));
    EXPECT_EQ(t.IdActual(), c);
    // b ("Enero") is outside the filter, so the search fails and the cursor stays on c.
    EXPECT_FALSE(t.Locate(QStringLiteral("Concepto"), QStringLiteral("Enero")));
    EXPECT_EQ(t.IdActual(), c);
    // A multi-field search stops at the first match in index order. a and c share cuenta and date,
    // and a has the lower id, so a is found.
    EXPECT_TRUE(t.Locate({QStringLiteral("pCuenta"), QStringLiteral("Fecha")}, {1, QDate(2024, 2, 1)}));
    EXPECT_EQ(t.IdActual(), a);
    EXPECT_TRUE(t.Locate(QStringLiteral("Concepto"), QStringLiteral("Feb"), {false, true}));
    EXPECT_EQ(t.IdActual(), a);

    // Marcadores.
    const qint64 marca = t.Marcador();
    t.First();
    EXPECT_TRUE(t.IrAMarcador(marca));
    EXPECT_EQ(t.IdActual(), a);
    // b's id is a valid record id, but b does not pass the current filter, so the jump is refused.
    EXPECT_FALSE(t.IrAMarcador(b)); // no pasa el filtro

    // Editar una fecha saca el registro del filtro y el cursor lo sigue si sigue dentro.
    t.Edit();
    t.FijarFecha(QStringLiteral("Fecha"), QDate(2024, 3, 1));
    EXPECT_EQ(t.Fecha(QStringLiteral("Fecha")), QDate(2024, 3, 1)); // el búfer
    t.Post();
    EXPECT_EQ(t.IdActual(), a);
    // Moving a to 2024-03-01 keeps it inside the filter but puts it after c (2024-02-01), so its
    // position becomes 1.
    EXPECT_EQ(t.RecNo(), 1);
    t.Edit();
    t.FijarFecha(QStringLiteral("Fecha"), QDate(2020, 1, 1));
    // Cancel throws away the buffered 2020 date. The row keeps the value saved by the last Post.
    t.Cancel();
    EXPECT_EQ(t.Fecha(QStringLiteral("Fecha")), QDate(2024, 3, 1));

    // Borrar deja el cursor en el siguiente (o en el último).
    t.First();
    // First is c, so deleting it leaves a as the only row in the filter and the cursor moves onto
    // it.
    t.Delete();
    EXPECT_EQ(t.RecordCount(), 1);
    EXPECT_EQ(t.IdActual(), a);

    // Otro cursor sobre la misma tabla ve los cambios.
    tTabla otra(db, QStringLiteral("BdApuntes"), QStringLiteral("TblEdApuntes"));
    otra.Abrir();
    // The second cursor has no filter, so it sees every remaining row: d, b and a.
    EXPECT_EQ(otra.RecordCount(), 3);
    Apunte(otra, 1, QDate(2024, 6, 1), QStringLiteral("Junio"), 500);
    // The new June row belongs to cuenta 1 and falls after the filter date, so the first cursor's
    // count rises to 2 without reopening, and its current row stays a.
    EXPECT_EQ(t.RecordCount(), 2);
    EXPECT_EQ(t.IdActual(), a);

    // Campo obligatorio y campo inexistente.
    EXPECT_THROW(t.FijarEntero(QStringLiteral("pCuenta"), 1), ErrorVelquin); // sin Edit
    EXPECT_THROW(t.Valor(QStringLiteral("NoExiste")), ErrorVelquin);
    EXPECT_THROW(t.FijarIndice(QStringLiteral("IndInventado")), ErrorVelquin);
    EXPECT_THROW(t.AplicarFiltro(QStringLiteral("concepto = 'x'")), ErrorVelquin);
    // The rejected filter leaves the earlier one in force.
    EXPECT_EQ(t.RecordCount(), 2); // el filtro anterior sigue
}

// A randomised stress test. After every change made through the editing cursors, each watching
// cursor's row list must equal what a freshly opened cursor with the same index and filter would
// read.
TEST_F(MotorTest, ListasAlDiaSinReleerTrasCambiosDeOtroCursor)
{
    // Un cursor filtrado y ordenado por clase y fecha, y otro que cambia la tabla:
    // la lista del primero (mantenida registro a registro) es la que daría una lectura nueva.
    tTabla diario(db, QStringLiteral("BdApuntes"), QStringLiteral("TblApuntes"));
    diario.FijarIndice(QStringLiteral("IndApuntesClases"));
    diario.AplicarFiltro(QStringLiteral("(pconta = 1) and (fecha >= '2024-01-05')"));
    diario.Abrir();
    tTabla editor(db, QStringLiteral("BdApuntes"), QStringLiteral("TblEdApuntes"));
    editor.Abrir();
    tTabla cuentas(db, QStringLiteral("BdCuentas"));
    cuentas.FijarIndice(QStringLiteral("IndCuentas"));
    cuentas.Abrir();
    tTabla editorCuentas(db, QStringLiteral("BdCuentas"));
    editorCuentas.Abrir();

    // Reads the cursor's in-memory row list by position, without moving it, through IdEnFila.
    auto lista = [](tTabla &t) {
        QList<qint64> l;
        for (int i = 0; i < t.RecordCount(); ++i)
            l << t.IdEnFila(i);
        return l;
    };
    // Builds a new cursor from the model's table, index and filter, so its list comes from a full
    // read of the file.
    auto releida = [&](const tTabla &modelo) {
        tTabla nueva(db, modelo.NombreTabla());
        nueva.FijarIndice(modelo.Indice());
        nueva.AplicarFiltro(modelo.Filtro());
        nueva.Abrir();
        return lista(nueva);
    };
    const QStringList nombres = {QStringLiteral("Ñu"), QStringLiteral("nube"), QStringLiteral("Ábaco"),
                                 QStringLiteral("abeto"), QStringLiteral("Zeta"), QStringLiteral("caja"),
                                 QStringLiteral("Caja"), QStringLiteral("Óscar")};
    // A fixed seed makes the 250 steps repeatable, so a failing step number reproduces on every
    // run.
    std::mt19937 azar(7);
    auto entre = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(azar); };
    QList<qint64> vivos;
    for (int paso = 0; paso < 250; ++paso) {
        const qint64 actual = diario.RecordCount() > 0 ? diario.IdActual() : 0;
        // op 0 to 3 inserts, 4 to 6 edits, 7 deletes, and 8 or 9 touch the accounts. Inserting is
        // forced while no apunte is alive, because the edit and delete branches need one.
        const int op = entre(0, 9);
        if (op < 4 || vivos.isEmpty()) {
            editor.Append();
            editor.FijarEntero(QStringLiteral("pConta"), entre(1, 2));
            // pClase is 0 in about a quarter of inserts and otherwise 1 to 3, so rows with and
            // without a class get mixed into the IndApuntesClases order.
            editor.FijarEntero(QStringLiteral("pClase"), entre(0, 3) == 0 ? 0 : entre(1, 3));
            // Cuenta y fecha forman la clave de los apuntes: siempre tienen valor.
            editor.FijarEntero(QStringLiteral("pCuenta"), entre(1, 3));
            // Dates range over 2024-01-01 to 2024-01-11. The watching filter starts at 01-05, so
            // edits move rows into and out of it.
            editor.FijarFecha(QStringLiteral("Fecha"), QDate(2024, 1, 1).addDays(entre(0, 10)));
            editor.Post();
            vivos << editor.IdActual();
        } else if (op < 7) {
            ASSERT_TRUE(editor.IrAMarcador(vivos[entre(0, int(vivos.size()) - 1)]));
            editor.Edit();
            if (entre(0, 1))
                editor.FijarEntero(QStringLiteral("pConta"), entre(1, 2));
            else
                editor.FijarFecha(QStringLiteral("Fecha"), QDate(2024, 1, 1).addDays(entre(0, 10)));
            editor.FijarEntero(QStringLiteral("pClase"), entre(1, 3));
            editor.Post();
        } else if (op < 8) {
            const int i = entre(0, int(vivos.size()) - 1);
            ASSERT_TRUE(editor.IrAMarcador(vivos[i]));
            editor.Delete();
            vivos.removeAt(i);
        } else {
            // Cuentas: altas y cambios de nombre (orden español).
            if (editorCuentas.RecordCount() < 6) {
                editorCuentas.Append();
                // Appending the step number keeps every account name unique, so the unique
                // IndCuentas key never rejects a Post. Only the Spanish order of the base names
                // varies.
                editorCuentas.FijarTexto(QStringLiteral("Cuenta"), nombres[entre(0, 7)] + QString::number(paso));
                editorCuentas.Post();
            } else {
                editorCuentas.IrAFila(entre(0, editorCuentas.RecordCount() - 1));
                editorCuentas.Edit();
                editorCuentas.FijarTexto(QStringLiteral("Cuenta"), nombres[entre(0, 7)] + QString::number(paso));
                editorCuentas.Post();
            }
        }
        // ASSERT stops at the first mismatch, so the reported step is the first one where the
        // incrementally kept list drifted from a fresh read.
        ASSERT_EQ(lista(diario), releida(diario)) << "paso " << paso;
        ASSERT_EQ(lista(cuentas), releida(cuentas)) << "paso " << paso;
        // actual was taken before the change. If that record is still in the list, the cursor must
        // not have jumped to another row.
        if (actual != 0 && diario.PosicionDeId(actual) >= 0) {
            EXPECT_EQ(diario.IdActual(), actual) << "paso " << paso; // el cursor sigue en su registro
        }
        // Moves the watching cursor to a random row so that later steps start from different
        // positions.
        if (diario.RecordCount() > 0)
            diario.IrAFila(entre(0, diario.RecordCount() - 1));
    }
}

// Checks that the auxiliary counts, triggers and index are left alone when present and rebuilt
// when missing. schema_version changes on any schema change, so an unchanged value means nothing
// was rebuilt.
TEST_F(MotorTest, RecuentosInternosSeRehacenSoloCuandoFaltan)
{
    tTabla t(db, QStringLiteral("BdApuntes"));
    t.Abrir();
    for (int i = 0; i < 5; ++i)
        Apunte(t, i % 2 ? 1 : 2, QDate(2024, 1, 1 + i), QStringLiteral("x"), 100);
    // Cursor and connection are closed so that each tUsoConexion in the lambda opens the
    // connection again.
    t.Cerrar();
    db.Cerrar();
    auto version = [&] {
        tUsoConexion uso(db);
        return db.ValorUnico(QStringLiteral("PRAGMA main.schema_version")).toLongLong();
    };
    const qint64 antes = version();
    EXPECT_EQ(version(), antes); // abrir de nuevo no rehace nada
    {
        // Un fichero de otra versión sin recuentos ni índices internos.
        tUsoConexion uso(db);
        // The drops run in their own block, so the use at the next line is a separate opening of
        // the connection over the stripped file.
        for (const char *o : {"DROP TRIGGER AuxApuntesAlta", "DROP TRIGGER AuxApuntesBaja",
                              "DROP TRIGGER AuxApuntesCambio", "DROP TABLE AuxRecuentos",
                              "DROP INDEX AuxApuntesContas"})
            db.Ejecutar(QString::fromLatin1(o));
    }
    tUsoConexion uso(db);
    EXPECT_TRUE(db.TieneRecuentos());
    EXPECT_EQ(db.ValorUnico(QStringLiteral("SELECT group_concat(Clase || ':' || Clave || '=' || Apuntes) FROM "
                                           "AuxRecuentos")).toString(),
              QStringLiteral("0:1=5,1:1=2,1:2=3"));
    // The rebuilt index must cover 8 columns again.
    EXPECT_EQ(db.ValorUnico(QStringLiteral("SELECT count(*) FROM pragma_index_info('AuxApuntesContas')")).toInt(), 8);
}

TEST_F(MotorTest, OrdenEspanolDeLosNombres)
{
    // The expected order ignores accents (ábaco before Abeto) and puts lowercase before uppercase
    // for otherwise equal words (caja before Caja). Ñ comes between N and O.
    const QStringList esperado = {QStringLiteral("ábaco"), QStringLiteral("Abeto"), QStringLiteral("Banco"),
                                  QStringLiteral("caja"), QStringLiteral("Caja"), QStringLiteral("Nube"),
                                  QStringLiteral("Ñandú"), QStringLiteral("Oro"), QStringLiteral("zapato")};
    for (int i = 0; i + 1 < esperado.size(); ++i)
        EXPECT_LT(CompararTextoEsp(esperado[i], esperado[i + 1]), 0) << qPrintable(esperado[i]);
    EXPECT_EQ(CompararTextoEsp(QStringLiteral("Caja"), QStringLiteral("Caja")), 0);

    tTabla cuentas(db, QStringLiteral("BdCuentas"));
    cuentas.FijarIndice(QStringLiteral("IndCuentas"));
    cuentas.Abrir();
    // Inserting in reverse order means the order read back comes from IndCuentas, not from
    // insertion order.
    for (int i = esperado.size() - 1; i >= 0; --i) {
        cuentas.Append();
        cuentas.FijarTexto(QStringLiteral("Cuenta"), esperado[i]);
        cuentas.Post();
    }
    QStringList leido;
    for (cuentas.First(); !cuentas.Eof(); cuentas.Next())
        leido << cuentas.Texto(QStringLiteral("Cuenta"));
    EXPECT_EQ(leido, esperado);
    // "caja" y "Caja" son distintas; la misma dos veces no.
    cuentas.Append();
    cuentas.FijarTexto(QStringLiteral("Cuenta"), QStringLiteral("Caja"));
    try {
        cuentas.Post();
        ADD_FAILURE() << "se esperaba clave duplicada";
    } catch (const EErrorMotor &e) {
        EXPECT_EQ(e.Codigo(), CodigoMotor::ClaveDuplicada);
    }
    // A failed Post keeps the insert buffer, so Cancel is needed before the cursor can be used
    // again.
    EXPECT_EQ(cuentas.EstadoActual(), tConjuntoDatos::Insercion); // el búfer sigue para corregirlo
    cuentas.Cancel();
}

TEST_F(MotorTest, TransaccionSeDeshaceAlFallarOAlDestruirse)
{
    tTabla t(db, QStringLiteral("BdContas"));
    t.FijarIndice(QStringLiteral("IndContas"));
    t.Abrir();
    {
        // The transaction is dropped at the end of the block without Confirmar, so its insert is
        // undone and the cursor's count returns to the single factory conta.
        tTransaccion tr(db);
        t.Append();
        t.FijarTexto(QStringLiteral("Conta"), QStringLiteral("Segunda"));
        t.Post();
        EXPECT_EQ(t.RecordCount(), 2);
    } // sin confirmar
    EXPECT_EQ(t.RecordCount(), 1);
    EXPECT_FALSE(db.EnTransaccion());

    {
        tTransaccion tr(db);
        t.Append();
        t.FijarTexto(QStringLiteral("Conta"), QStringLiteral("Segunda"));
        t.Post();
        tr.Confirmar();
    }
    EXPECT_EQ(t.RecordCount(), 2);
    // A second transaction on the same connection throws. After the throw, neither transaction may
    // be left open.
    EXPECT_THROW({
        tTransaccion a(db);
        tTransaccion b(db); // no se anidan
    }, ErrorVelquin);
    EXPECT_FALSE(db.EnTransaccion());
}

TEST_F(MotorTest, ConsultaConParametrosColumnasRepetidasYTipos)
{
    tTabla t(db, QStringLiteral("BdApuntes"));
    t.Abrir();
    Apunte(t, 1, QDate(2024, 5, 6), QStringLiteral("Luz"), 4550);
    tConsulta q(db, QStringLiteral("QryPrueba"));
    // The query lists IdRegistro twice, once through a.* and once through c.IdRegistro. The second
    // copy gets the suffix _1, as the check below reads it.
    q.FijarSql(QStringList{QStringLiteral("select a.*, c.IdRegistro, c.Conta from bdapuntes as a, bdcontas as c"),
                           QStringLiteral("where a.pconta = c.indconta and a.concepto = :texto")});
    // The parameter is bound as a value. The injection text simply matches no concepto, and the
    // table survives, as the next query shows by finding the row.
    q.FijarParametro(QStringLiteral("texto"), QStringLiteral("Luz'; drop table bdapuntes; --"));
    q.Abrir();
    EXPECT_EQ(q.RecordCount(), 0);
    q.Cerrar();
    q.FijarParametro(QStringLiteral("texto"), QStringLiteral("Luz"));
    q.Abrir();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.Fecha(QStringLiteral("Fecha")), QDate(2024, 5, 6));
    EXPECT_EQ(q.Importe(QStringLiteral("importe")), Dinero::DesdeCentimos(4550));
    // c.IdRegistro is 1, the only conta in the copied folder.
    EXPECT_EQ(q.Entero(QStringLiteral("IdRegistro_1")), 1);
    EXPECT_EQ(q.Texto(QStringLiteral("Conta")), QStringLiteral("Contabilidad familiar"));
}

TEST_F(MotorTest, ModeloDeRejillaConEtiquetasYTextos)
{
    tTabla t(db, QStringLiteral("BdApuntes"));
    t.FijarIndice(QStringLiteral("IndApuntesFechas"));
    t.Abrir();
    {
        tTransaccion tr(db);
        for (int i = 0; i < 300; ++i)
            Apunte(t, 1, QDate(2024, 1, 1).addDays(i), QStringLiteral("Apunte %1").arg(i), 100000 + i);
        tr.Confirmar();
    }
    tModeloTabla m(&t);
    m.FijarColumnas({QStringLiteral("Fecha"), QStringLiteral("Concepto"), QStringLiteral("Importe"),
                     QStringLiteral("fConciliado"), QStringLiteral("mNotas")});
    EXPECT_EQ(m.rowCount(), 300);
    EXPECT_EQ(m.headerData(3, Qt::Horizontal).toString(), QStringLiteral("Conciliado"));
    EXPECT_EQ(m.headerData(4, Qt::Horizontal).toString(), QStringLiteral("Notas"));
    m.FijarTitulo(QStringLiteral("Importe"), QStringLiteral("Importe (€)"));
    EXPECT_EQ(m.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Importe (€)"));
    // Row 299 is 2024-01-01 plus 299 days in a leap year, which is 26/10/2024. Its importe is
    // 100299 cents, shown with a thousands point and a decimal comma as "1.002,99".
    EXPECT_EQ(m.data(m.index(299, 0)).toString(), QStringLiteral("26/10/2024"));
    EXPECT_EQ(m.data(m.index(299, 2)).toString(), QStringLiteral("1.002,99"));
    EXPECT_EQ(m.data(m.index(299, 3)).toString(), QStringLiteral("No"));
    // RolValor returns the typed Dinero instead of the display text. Row 5 holds 100005 cents.
    EXPECT_EQ(m.data(m.index(5, 2), tModeloTabla::RolValor).value<Dinero>(), Dinero::DesdeCentimos(100005));
    EXPECT_EQ(m.data(m.index(0, 2), Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));

    // Un filtro nuevo reinicia el modelo.
    int reinicios = 0;
    QObject::connect(&m, &QAbstractItemModel::modelReset, [&] { ++reinicios; });
    t.AplicarFiltro(QStringLiteral("fecha >= '2024-10-01'"));
    EXPECT_GE(reinicios, 1);
    // Days from 2024-10-01, index 274, to index 299 make 26 rows.
    EXPECT_EQ(m.rowCount(), 26);
}

TEST_F(MotorTest, ErroresNombranElFicheroYLlegancomoTextosDelInformador)
{
    // resp answers the error dialogs that ReportarError raises and records their texts. Completo
    // at the end checks that no prepared answer was left unused.
    Respondedor resp;
    tExcepcion::Instancia().FijarRegistroActivo(false);

    // Clave duplicada: 9729 con el texto del informador.
    tTabla contas(db, QStringLiteral("BdContas"));
    contas.Abrir();
    contas.Append();
    contas.FijarTexto(QStringLiteral("Conta"), QStringLiteral("Contabilidad familiar"));
    resp.Responder();
    try {
        contas.Post();
        ADD_FAILURE();
    } catch (const std::exception &e) {
        // ReportarError joins the context and the cause with "\r\r", as the expected text shows.
        ReportarError(e, QStringLiteral("Error al AÑADIR registro."));
    }
    EXPECT_EQ(resp.Ultimo().texto,
              QStringLiteral("Error al AÑADIR registro.\r\rLa clave de este registro está duplicada"));
    contas.Cancel();
    contas.Cerrar();

    // Campo obligatorio vacío: el mensaje nombra el campo.
    tTabla cuentasSinNombre(db, QStringLiteral("BdCuentas"));
    cuentasSinNombre.Abrir();
    cuentasSinNombre.Append();
    cuentasSinNombre.FijarTexto(QStringLiteral("CuentaAbrev"), QStringLiteral("Caja"));
    try {
        cuentasSinNombre.Post();
        ADD_FAILURE();
    } catch (const EErrorMotor &e) {
        // A missing value in a required field is reported through the field's name, here Cuenta,
        // which the insert left empty.
        EXPECT_EQ(e.Codigo(), kCodigoCampoObligatorio);
        EXPECT_EQ(e.Mensaje(), QStringLiteral("El campo \"Cuenta\" debe tener un valor."));
    }
    cuentasSinNombre.Cancel();
    cuentasSinNombre.Cerrar();
    // The connection is closed so the next Abrir opens every table file again and meets the
    // renamed one.
    db.Cerrar();

    // Fichero que falta: error de E/S que lo nombra.
    const QString cuentas = Ruta(QStringLiteral("BdCuentas"));
    // With BdCuentas moved aside, opening fails with a system error of code 2 that names the
    // missing path. The file is put back so the next step starts from a full set.
    QFile::rename(cuentas, cuentas + QStringLiteral(".aparte"));
    try {
        db.Abrir();
        ADD_FAILURE();
    } catch (const EErrorES &e) {
        EXPECT_EQ(e.Codigo(), 2);
        EXPECT_TRUE(e.Mensaje().contains(cuentas)) << qPrintable(e.Mensaje());
    }
    QFile::rename(cuentas + QStringLiteral(".aparte"), cuentas);

    // Fichero dañado (basura): error de lectura que lo nombra; los demás no se tocan.
    QHash<QString, QByteArray> antes;
    // SHA-256 of every file before the damage, used to prove that a failed open does not rewrite
    // the other tables.
    for (const DefTabla &def : EsquemaTablas()) {
        QFile f(Ruta(def.nombre));
        f.open(QIODevice::ReadOnly);
        antes.insert(def.nombre, QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256));
    }
    const QString grupos = Ruta(QStringLiteral("BdGrupos"));
    {
        QFile f(grupos);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // 8192 bytes of 'x' replace BdGrupos entirely, so it no longer has a valid SQLite header.
        f.write(QByteArray(8192, 'x'));
    }
    try {
        db.Abrir();
        ADD_FAILURE();
    } catch (const EErrorMotor &e) {
        EXPECT_EQ(e.Codigo(), CodigoMotor::ErrorLectura);
        EXPECT_TRUE(e.Mensaje().contains(grupos)) << qPrintable(e.Mensaje());
        EXPECT_EQ(FicheroDelError(e), grupos);
    }
    // A failed open must not leave the connection half open.
    EXPECT_FALSE(db.Abierta());
    for (const DefTabla &def : EsquemaTablas()) {
        if (def.nombre == QStringLiteral("BdGrupos"))
            continue;
        QFile f(Ruta(def.nombre));
        f.open(QIODevice::ReadOnly);
        EXPECT_EQ(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256), antes.value(def.nombre))
            << qPrintable(def.nombre);
    }
    tExcepcion::Instancia().FijarRegistroActivo(true);
    EXPECT_TRUE(resp.Completo()) << qPrintable(resp.Informe());
}

// Feeds raw SQLite codes through LanzarErrorSqlite and checks which exception type comes out
// (engine, system, or plain ErrorVelquin), its code, and that the file path is kept. The more
// specific catch clauses come before ErrorVelquin so that each exception lands in its own class's
// branch.
TEST(ErroresSqlite, TraduccionACodigosDelMotorYDelSistema)
{
    struct Caso {
        int sqlite;
        OperacionBd op;
        int clase; // 1 sistema, 3 motor, 0 sin código
        int codigo;
    };
    const Caso casos[] = {
        {SQLITE_CONSTRAINT_UNIQUE, OperacionBd::Escritura, 3, 9729},
        {SQLITE_CONSTRAINT_PRIMARYKEY, OperacionBd::Escritura, 3, 9729},
        {SQLITE_CONSTRAINT_NOTNULL, OperacionBd::Escritura, 3, kCodigoCampoObligatorio},
        {SQLITE_BUSY, OperacionBd::Lectura, 3, 11013},
        {SQLITE_LOCKED, OperacionBd::Escritura, 3, 11013},
        {SQLITE_IOERR_READ, OperacionBd::Escritura, 3, 9217},
        {SQLITE_IOERR_SHORT_READ, OperacionBd::Lectura, 3, 9217},
        {SQLITE_IOERR_WRITE, OperacionBd::Lectura, 3, 9218},
        {SQLITE_IOERR_FSYNC, OperacionBd::Escritura, 3, 9218},
        {SQLITE_FULL, OperacionBd::Escritura, 3, 9218},
        {SQLITE_NOTFOUND, OperacionBd::Lectura, 3, 8710},
        {SQLITE_CORRUPT, OperacionBd::Lectura, 3, 9217},
        {SQLITE_NOTADB, OperacionBd::Apertura, 3, 9217},
        {SQLITE_CANTOPEN, OperacionBd::Apertura, 1, 2},
        {SQLITE_READONLY, OperacionBd::Escritura, 1, 5},
        {SQLITE_ERROR, OperacionBd::Lectura, 0, 0},
    };
    const QString fichero = QStringLiteral("/no/existe/BdCuentas.dat");
    for (const Caso &c : casos) {
        try {
            LanzarErrorSqlite(c.sqlite, QStringLiteral("detalle"), fichero, c.op);
        } catch (const EErrorMotor &e) {
            EXPECT_EQ(c.clase, 3) << c.sqlite;
            EXPECT_EQ(e.Codigo(), c.codigo) << c.sqlite;
            EXPECT_EQ(FicheroDelError(e), fichero) << c.sqlite;
        } catch (const EErrorES &e) {
            EXPECT_EQ(c.clase, 1) << c.sqlite;
            EXPECT_EQ(e.Codigo(), c.codigo) << c.sqlite;
            EXPECT_TRUE(e.Mensaje().contains(fichero)) << c.sqlite;
        } catch (const ErrorVelquin &) {
            EXPECT_EQ(c.clase, 0) << c.sqlite;
        }
    }
}

// El usuario ve la causa en español; el texto de SQLite solo va al registro.
TEST(ErroresSqlite, CausasEnEspanolYTextoTecnicoAparte)
{
    // Each case checks that the user message never contains SQLite's English text. When a known
    // pattern is recognised, the message ends with its Spanish cause in brackets, and the raw text
    // is still kept in Detalle.
    const struct {
        int sqlite;
        const char *detalle;
        const char *causa; // nullptr: no se muestra causa
    } casos[] = {
        {SQLITE_ERROR, "integer overflow", nullptr},
        {SQLITE_ERROR, "no such table: AuxContador", "no existe la tabla AuxContador"},
        {SQLITE_ERROR, "near \"SELEC\": syntax error", "error de sintaxis cerca de \"SELEC\""},
        {SQLITE_CONSTRAINT_CHECK, "CHECK constraint failed: Importe >= 0", "no se cumple la condición Importe >= 0"},
        {SQLITE_FULL, "database or disk is full", nullptr},
        {SQLITE_IOERR_WRITE, "disk I/O error", nullptr},
        {SQLITE_ERROR, "something new in a later SQLite", nullptr},
    };
    for (const auto &c : casos) {
        const QString detalle = QString::fromUtf8(c.detalle);
        try {
            LanzarErrorSqlite(c.sqlite, detalle, QStringLiteral("/datos/BdApuntes.dat"), OperacionBd::Escritura);
        } catch (const ErrorVelquin &e) {
            EXPECT_FALSE(e.Mensaje().contains(detalle)) << e.Mensaje().toStdString();
            if (c.causa) {
                EXPECT_TRUE(e.Mensaje().endsWith(QStringLiteral("(%1)").arg(QString::fromUtf8(c.causa))))
                    << e.Mensaje().toStdString();
            }
            EXPECT_EQ(e.Detalle(), detalle);
            if (c.detalle == std::string_view("integer overflow")) {
                EXPECT_EQ(e.Mensaje(), QStringLiteral("El resultado de una operación con importes está fuera de los "
                                                      "límites admitidos."));
            }
        }
    }
}

// Un disco de solo lectura se dice con su nombre (no "Acceso denegado" ni "Fichero no encontrado").
TEST(ErroresSqlite, DiscoDeSoloLectura)
{
    // Mounting the small disk needs administrator rights; without them the test is skipped rather
    // than failed.
    pruebas::DiscoPequeno disco(4096);
    if (!disco.Montado())
        GTEST_SKIP() << "no se puede montar un disco pequeño (hace falta ser administrador)";
    const QString carpeta = disco.Fichero(QStringLiteral("Datos"));
    // The folder is created before the disk is made read-only, so only the later write fails.
    CrearCarpetaDatosNueva(carpeta);
    ASSERT_TRUE(disco.SoloLectura(true));
    tConexion db(QStringLiteral("SoloLectura"));
    db.FijarCarpeta(carpeta);
    db.FijarTablas(TablasConexionPrincipal());
    Respondedor resp;
    resp.Responder();
    try {
        tUsoConexion uso(db);
        tTransaccion t(db);
        db.Ejecutar(QStringLiteral("UPDATE BdContas SET Conta = 'otra'"));
        t.Confirmar();
        ADD_FAILURE() << "se esperaba un error";
    } catch (const std::exception &e) {
        ReportarError(e, QStringLiteral("Error al EDITAR registro."));
    }
    EXPECT_EQ(resp.Ultimo().texto, QStringLiteral("Error al EDITAR registro.\r\rLa carpeta de datos \"%1\" está en un "
                                                  "disco de solo lectura: no se pueden guardar cambios.")
                                       .arg(carpeta));
    db.Cerrar();
    EXPECT_TRUE(resp.Completo()) << qPrintable(resp.Informe());
    // Makes the disk writable again so it can be cleaned up when disco is destroyed.
    disco.SoloLectura(false);
}

TEST_F(MotorTest, FicheroBloqueadoPorOtroProgramaDa11013)
{
    // A short lock wait, so the blocked calls fail quickly instead of stalling the test.
    db.FijarEsperaBloqueo(50);
    tTabla t(db, QStringLiteral("BdApuntes"));
    t.Abrir();
    // Otro programa escribe en la tabla de cuentas.
    sqlite3 *otro = nullptr;
    // A plain SQLite connection from outside the engine takes an exclusive lock on the BdCuentas
    // file, as another program would.
    ASSERT_EQ(sqlite3_open(QFile::encodeName(Ruta(QStringLiteral("BdCuentas"))).constData(), &otro), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(otro, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    try {
        tTransaccion tr(db);
        ADD_FAILURE();
    } catch (const EErrorMotor &e) {
        EXPECT_EQ(e.Codigo(), CodigoMotor::BaseBloqueada);
    }
    // The failed start of a transaction leaves no transaction open on db.
    EXPECT_FALSE(db.EnTransaccion());
    // Abrir otra conexión mientras dura el bloqueo: el error nombra el fichero.
    tConexion segunda(QStringLiteral("Segunda"));
    segunda.FijarEsperaBloqueo(50);
    segunda.FijarCarpeta(carpeta);
    segunda.FijarTablas(TablasConexionPrincipal());
    try {
        segunda.Abrir();
        ADD_FAILURE();
    } catch (const EErrorMotor &e) {
        EXPECT_EQ(e.Codigo(), CodigoMotor::BaseBloqueada);
        // The lock error names the locked file, BdCuentas, not just the folder.
        EXPECT_EQ(FicheroDelError(e), Ruta(QStringLiteral("BdCuentas")));
    }
    sqlite3_exec(otro, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(otro);
    // Once the outside lock is released, a transaction on the same connection starts and commits,
    // showing that the connection recovered.
    tTransaccion tr(db);
    tr.Confirmar();
}

} // namespace

namespace {

// NormalizarValor for Importe must return a Dinero in ten-thousandths or throw. For example,
// "12,50" and "12.50" both give 125000, "12.500,75" gives 125007500 and "-0,0001" gives -1. Bare
// integers are refused in both widths, along with doubles and strings too large to hold.
TEST(ValoresDeImporte, TodoImporteLlegaComoDineroONoLlega)
{
    // Lo que antes quedaba en nulo ("12,50"), se leía como unidades (un entero) o
    // desbordaba el entero de diezmilésimas ahora es Dinero exacto o un error.
    struct Caso {
        QVariant dado;
        bool valido;
        qint64 diezmilesimas;
    };
    const Caso casos[] = {
        {QVariant::fromValue(Dinero::DesdeCentimos(1250)), true, 125000},
        {QVariant(12.5), true, 125000},
        {QVariant(QStringLiteral("12,50")), true, 125000},
        {QVariant(QStringLiteral("12.500,75")), true, 125007500},
        {QVariant(QStringLiteral("12.50")), true, 125000},
        {QVariant(QStringLiteral("-0,0001")), true, -1},
        {QVariant(QStringLiteral("doce")), false, 0},
        {QVariant(qint64(1250)), false, 0},
        {QVariant(1250), false, 0},
        {QVariant(1e16), false, 0},
        {QVariant(-1e300), false, 0},
        {QVariant(QStringLiteral("999999999999999999999999")), false, 0},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(qPrintable(c.dado.toString()));
        if (!c.valido) {
            EXPECT_THROW(NormalizarValor(TipoCampo::Importe, c.dado), ErrorVelquin);
            continue;
        }
        const QVariant v = NormalizarValor(TipoCampo::Importe, c.dado);
        // The type is checked before the value, so a result that is not a Dinero stops the case
        // instead of reading a wrong value.
        ASSERT_EQ(v.metaType(), QMetaType::fromType<Dinero>());
        EXPECT_EQ(v.value<Dinero>().Diezmilesimas(), c.diezmilesimas);
    }
    // Vacío o nulo sigue siendo "sin valor".
    EXPECT_FALSE(NormalizarValor(TipoCampo::Importe, QVariant(QString())).isValid());
    EXPECT_FALSE(NormalizarValor(TipoCampo::Importe, QVariant()).isValid());
}

TEST_F(MotorTest, ImporteDeTextoSeGrabaYUnEnteroSueltoSeNiega)
{
    tTabla t(db, QStringLiteral("BdCuentas"));
    t.Abrir();
    tTransaccion tr(db);
    t.Append();
    t.FijarTexto(QStringLiteral("Cuenta"), QStringLiteral("Caja"));
    // Text is accepted and normalised before storing. The check at the end finds 12,50 kept as the
    // integer 125000 ten-thousandths.
    t.FijarValor(QStringLiteral("SaldoInicial"), QStringLiteral("12,50"));
    // A bare integer for an amount throws at the setter, and the insert buffer stays usable, so
    // the Post that follows still succeeds.
    EXPECT_THROW(t.FijarValor(QStringLiteral("Saldo"), qint64(5)), ErrorVelquin);
    t.Post();
    tr.Confirmar();
    EXPECT_EQ(db.ValorUnico(QStringLiteral("SELECT SaldoInicial FROM BdCuentas WHERE Cuenta = 'Caja'")).toLongLong(),
              125000);
}

} // namespace
