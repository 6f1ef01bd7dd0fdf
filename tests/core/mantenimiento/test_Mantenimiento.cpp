// Reordenación de catálogos, compactación y reparación de ficheros.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <QFile>

#include "core/historial/Historial.h"
#include "core/datos/ApoyoDatos.h"
#include "core/comun/Excepcion.h"
#include "core/comun/Reloj.h"
#include "core/mantenimiento/Mantenimiento.h"
#include "core/datos/ModuloDatos2.h"
#include "core/apuntes/ServicioApuntes.h"
#include "core/importar/Importacion.h"
#include "support/Respondedor.h"

using namespace velquin;
using namespace velquin::pruebas;

namespace {

// Escribe basura sobre una página hoja de la tabla (la primera o la última en el
// orden de su clave): las filas de esa página se pierden y el resto se puede leer.
bool DanarHoja(const QString &ruta, const QString &tabla, bool ultima)
{
    sqlite3 *db = nullptr;
    qint64 pagina = 0, tamano = 0;
    if (sqlite3_open_v2(QFile::encodeName(ruta).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        const QByteArray sql = QStringLiteral("SELECT pageno, pgsize FROM dbstat WHERE name = ?1 AND pagetype = 'leaf' "
                                              "ORDER BY path %1 LIMIT 1")
                                   .arg(ultima ? QStringLiteral("DESC") : QStringLiteral("ASC"))
                                   .toUtf8();
        const QByteArray nombre = tabla.toUtf8();
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_bind_text(st, 1, nombre.constData(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW) {
            pagina = sqlite3_column_int64(st, 0);
            tamano = sqlite3_column_int64(st, 1);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    QFile f(ruta);
    if (pagina < 2 || !f.open(QIODevice::ReadWrite) || !f.seek((pagina - 1) * tamano))
        return false;
    return f.write(QByteArray(int(tamano), '\x5a')) == tamano;
}

class MantenimientoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FijarAhora(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
        tExcepcion::Instancia().FijarRegistroActivo(false);
        d.FijarCarpetaDatos(datos.Carpeta());
        d.Iniciar();
        d.DbVelquin.Ejecutar(QStringLiteral("DELETE FROM BdContas"));
    }
    void TearDown() override
    {
        FijarAhora(QDateTime());
        tExcepcion::Instancia().FijarRegistroActivo(true);
        EXPECT_TRUE(r.Completo()) << qPrintable(r.Informe());
    }
    void Conta(const QString &nombre, qint64 ind)
    {
        d.DbVelquin.Ejecutar(QStringLiteral("INSERT INTO BdContas (Conta, ContaAbrev, IndConta, IndContaAnt, "
                                            "NumApuntes) VALUES (?1, ?1, ?2, ?2, 0)"),
                             {nombre, ind});
    }
    QString Contas()
    {
        QStringList l;
        tSentencia s(d.DbVelquin, QStringLiteral("SELECT Conta, IndConta, IndContaAnt FROM BdContas ORDER BY Conta"));
        while (s.Paso())
            l << QStringLiteral("%1=%2/%3").arg(s.Texto(0)).arg(s.Entero(1)).arg(s.Entero(2));
        return l.join(QLatin1Char(' '));
    }
    QVariant Valor(const QString &sql, const QVariantList &p = {}) { return d.DbVelquin.ValorUnico(sql, p); }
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
    TFormDatos2 d2;
    d2.FijarCarpetaDatos(datos.Carpeta());
    for (const tCatalogo &c : CatalogosReordenables())
        EXPECT_FALSE(CatalogoDesordenado(c.agenda ? d2.DbAgenda : d.DbVelquin, c)) << qPrintable(c.tabla);
    EXPECT_TRUE(r.Completo()) << qPrintable(r.Informe());
}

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
    d.DbVelquin.Ejecutar(QStringLiteral("DELETE FROM BdContas WHERE Conta = 'B'"));
    ASSERT_TRUE(ReordenarCatalogo(d.DbVelquin, contas));
    EXPECT_EQ(Contas(), QStringLiteral("A=1/1 C=2/2 D=3/3"));
    // Los apuntes de B apuntan ahora a una contabilidad que no existe: 0.
    EXPECT_EQ(Valor(QStringLiteral("SELECT group_concat(pConta) FROM (SELECT pConta FROM BdApuntes ORDER BY IdRegistro)")).toString(),
              QStringLiteral("1,1,0,2"));
}

// Reordenar las cuentas no toca las parejas de los traspasos (van por IdRegistro):
// después, un cambio en un lado sigue llegando al otro.
TEST_F(MantenimientoTest, LaReordenacionConservaLasParejasDeLosTraspasos)
{
    Conta(QStringLiteral("Casa"), 1);
    const qint64 zeta = AnadirCuenta(d, QStringLiteral("Zeta"), Dinero());
    const qint64 alfa = AnadirCuenta(d, QStringLiteral("Alfa"), Dinero());
    tIdsTraspaso ids;
    ASSERT_TRUE(CambioAceptado(d, [&](tServicioApuntes &s) {
        ids = s.Traspasar(1, zeta, QDate(2024, 1, 2), alfa, QDate(2024, 1, 2), Dinero::DesdeUnidades(300), {});
    }));
    const tCatalogo &cuentas = Catalogo(QStringLiteral("BdCuentas"));
    ASSERT_TRUE(CatalogoDesordenado(d.DbVelquin, cuentas));
    ASSERT_TRUE(ReordenarCatalogo(d.DbVelquin, cuentas));
    tServicioApuntes s(d);
    EXPECT_EQ(s.Pareja(ids.envio), ids.recepcion);
    tApunte a;
    ASSERT_TRUE(s.Leer(ids.envio, a));
    a.importe = Dinero::DesdeUnidades(350);
    ASSERT_TRUE(CambioAceptado(d, [&](tServicioApuntes &x) { x.Cambiar(a); }));
    ASSERT_TRUE(s.Leer(ids.recepcion, a));
    EXPECT_EQ(a.importe, Dinero::DesdeUnidades(350));
    EXPECT_EQ(Discrepancia(d.DbVelquin), QString());
}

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
    const qint64 id = AnadirApunte(d, a);
    d.DbVelquin.Ejecutar(QStringLiteral("UPDATE BdApuntes SET pGrupo = 999 WHERE IdRegistro = ?1"), {id}); // grupo borrado
    d.DbVelquin.Ejecutar(QStringLiteral("UPDATE BdGrupos SET IndGrupo = IndGrupo + 40, IndGrupoAnt = IndGrupo + 40 "
                                        "WHERE Grupo = 'Traspasos'"));
    const tCatalogo &grupos = Catalogo(QStringLiteral("BdGrupos"));
    ASSERT_TRUE(CatalogoDesordenado(d.DbVelquin, grupos));
    ASSERT_TRUE(ReordenarCatalogo(d.DbVelquin, grupos));
    EXPECT_FALSE(CatalogoDesordenado(d.DbVelquin, grupos));
    EXPECT_EQ(Valor(QStringLiteral("SELECT pGrupo FROM BdApuntes WHERE IdRegistro = ?1"), {id}).toLongLong(), 0);
    EXPECT_EQ(Valor(QStringLiteral("SELECT count(*) FROM BdGrupos WHERE IndGrupoAnt <> IndGrupo")).toLongLong(), 0);
}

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

// Una reordenación que falla en su última referencia lo deshace todo: el
// catálogo, sus identificadores anteriores y todas las referencias ya escritas.
TEST_F(MantenimientoTest, ReordenacionQueFallaAMitadLoDejaTodoComoEstaba)
{
    struct Caso {
        const char *catalogo;
        const char *tablaFallo; // la última referencia que se reescribe
        const char *campoFallo;
    };
    const Caso casos[] = {
        {"BdCuentas", "BdTraspasosPer", "pCuentaRec"},
        {"BdClases", "BdPeriodicos", "pClase"},
        {"BdGruposAgenda", "BdAgenda", "pGrupo"},
    };
    TFormDatos2 d2;
    d2.FijarCarpetaDatos(datos.Carpeta());
    d2.TblGruposAgenda.Abrir(); // con una tabla abierta la conexión (y su disparador) sigue viva
    // Cuentas B (1) y A (2); clases con "Ahorro" (3) antes que las de fábrica; grupos de agenda Y (1) y X (2).
    Conta(QStringLiteral("Casa"), 1);
    const qint64 b = AnadirCuenta(d, QStringLiteral("B"), Dinero());
    const qint64 a = AnadirCuenta(d, QStringLiteral("A"), Dinero());
    d.DbVelquin.Ejecutar(QStringLiteral("INSERT INTO BdClases (Clase, ClaseAbrev, IndClase) VALUES ('Ahorro', 'Ahorro', 3)"));
    DatosApunte apunte;
    apunte.cuenta = b;
    apunte.clase = 2;
    apunte.grupo = 5;
    apunte.fecha = QDate(2024, 1, 2);
    apunte.importe = Dinero::DesdeUnidades(10);
    ASSERT_GT(AnadirApunte(d, apunte), 0);
    d.DbVelquin.Ejecutar(QStringLiteral("INSERT INTO BdPeriodicos (pCuenta, pClase, Concepto) VALUES (?1, 2, 'Luz')"), {a});
    d.DbVelquin.Ejecutar(QStringLiteral("INSERT INTO BdTraspasosPer (pCuentaEnv, pCuentaRec, Concepto) "
                                        "VALUES (?1, ?2, 'Ahorro')"),
                         {b, a});
    d2.DbAgenda.Ejecutar(QStringLiteral("DELETE FROM BdGruposAgenda"));
    d2.DbAgenda.Ejecutar(QStringLiteral("INSERT INTO BdGruposAgenda (Grupo, IndGrupo, IndGrupoAnt) VALUES ('Y', 1, 1), "
                                        "('X', 2, 2)"));
    d2.DbAgenda.Ejecutar(QStringLiteral("INSERT INTO BdAgenda (pGrupo, Nombre) VALUES (1, 'Ana'), (2, 'Luis')"));

    auto foto = [&](tConexion &c, const QStringList &tablas) {
        QStringList filas;
        for (const QString &t : tablas) {
            tSentencia s(c, QStringLiteral("SELECT * FROM %1 ORDER BY IdRegistro").arg(t));
            while (s.Paso()) {
                QStringList valores;
                for (int i = 0; i < s.Columnas(); ++i)
                    valores << s.Texto(i);
                filas << t + QLatin1Char(':') + valores.join(QLatin1Char('|'));
            }
        }
        return filas;
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.catalogo);
        const tCatalogo &cat = Catalogo(QString::fromLatin1(caso.catalogo));
        tConexion &c = cat.agenda ? d2.DbAgenda : d.DbVelquin;
        QStringList tablas{cat.tabla};
        for (const tReferencia &ref : cat.referencias)
            tablas << ref.tabla;
        ASSERT_EQ(cat.referencias.last().campo, QString::fromLatin1(caso.campoFallo));
        ASSERT_TRUE(CatalogoDesordenado(c, cat));
        const QStringList antes = foto(c, tablas);
        c.Ejecutar(QStringLiteral("CREATE TEMP TRIGGER Falla BEFORE UPDATE OF %1 ON %2 "
                                  "BEGIN SELECT RAISE(ABORT, 'disco lleno'); END")
                       .arg(QString::fromLatin1(caso.campoFallo), QString::fromLatin1(caso.tablaFallo)));
        r.Responder();
        EXPECT_FALSE(ReordenarCatalogo(c, cat));
        EXPECT_TRUE(r.Ultimo().texto.startsWith(QStringLiteral("Error al reindexar tabla auxiliar")))
            << qPrintable(r.Ultimo().texto);
        EXPECT_EQ(foto(c, tablas), antes);
        // Sin el fallo, la misma reordenación se completa.
        c.Ejecutar(QStringLiteral("DROP TRIGGER temp.Falla"));
        EXPECT_TRUE(ReordenarCatalogo(c, cat));
        EXPECT_FALSE(CatalogoDesordenado(c, cat));
    }
}

TEST_F(MantenimientoTest, CompactarYRepararUnFicheroDanado)
{
    const qint64 cuenta = AnadirCuenta(d, QStringLiteral("Banco"), Dinero());
    Conta(QStringLiteral("Casa"), 1);
    {
        // Datos preparados, no un paso del usuario: sin historial, el fichero es solo de apuntes
        // y la página estropeada cae entre ellos.
        tSinHistorial sinHistorial(d.DbVelquin);
        tTransaccion t(d.DbVelquin);
        tLoteApuntes lote(d);
        for (int i = 0; i < 3000; ++i) {
            tApunte a;
            a.conta = 1;
            a.cuenta = cuenta;
            a.clase = a.grupo = 1;
            a.tipo = 1;
            a.fecha = QDate(2024, 1, 2).addDays(i / 100);
            a.concepto = QStringLiteral("Apunte número %1 con un concepto largo").arg(i);
            a.importe = Dinero::DesdeUnidades(1);
            lote.Anadir(a);
        }
        lote.Terminar();
        t.Confirmar();
    }
    // Los diez últimos se borran: el mayor identificador dado queda por encima del mayor que existe.
    const qint64 mayorDado = Valor(QStringLiteral("SELECT max(IdRegistro) FROM BdApuntes")).toLongLong();
    d.DbVelquin.Ejecutar(QStringLiteral("DELETE FROM BdApuntes WHERE IdRegistro > ?1"), {mayorDado - 10});
    const qint64 quedan = Valor(QStringLiteral("SELECT count(*) FROM BdApuntes")).toLongLong();
    d.CerrarBaseDatos();
    const QString carpeta = datos.Carpeta();
    ASSERT_TRUE(Compactar_Tablas(carpeta, QStringLiteral("*.dat")));
    EXPECT_TRUE(ComprobarFicheroTabla(carpeta + QStringLiteral("/BdApuntes.dat")).isEmpty());

    // Se estropea una página del centro del fichero de apuntes.
    const QString ruta = carpeta + QStringLiteral("/BdApuntes.dat");
    ASSERT_TRUE(DanarPaginaCentral(ruta));
    ASSERT_FALSE(ComprobarFicheroTabla(ruta).isEmpty());

    QList<tFicheroReparado> reparados;
    ASSERT_TRUE(Reparar_Tablas(carpeta, QStringLiteral("*.dat"), {}, &reparados));
    ASSERT_EQ(reparados.size(), 1);
    EXPECT_EQ(reparados[0].tabla, QStringLiteral("BdApuntes"));
    EXPECT_TRUE(QFile::exists(reparados[0].copiaDanada));
    // Cada fila que había se ha recuperado o se cuenta como perdida.
    EXPECT_GT(reparados[0].recuperados, 2500);
    EXPECT_EQ(reparados[0].recuperados + reparados[0].perdidos, quedan);
    EXPECT_TRUE(ComprobarFicheroTabla(ruta).isEmpty());

    // El programa vuelve a abrir sus datos y sigue numerando después del mayor
    // identificador dado (no reutiliza los de filas perdidas o borradas).
    TFormDatos otro;
    otro.FijarCarpetaDatos(carpeta);
    ASSERT_NO_THROW(otro.Iniciar());
    EXPECT_EQ(otro.DbVelquin.ValorUnico(QStringLiteral("SELECT count(*) FROM BdApuntes")).toLongLong(),
              reparados[0].recuperados);
    DatosApunte nuevo;
    nuevo.cuenta = cuenta;
    nuevo.fecha = QDate(2024, 2, 1);
    nuevo.importe = Dinero::DesdeUnidades(1);
    EXPECT_EQ(AnadirApunte(otro, nuevo), mayorDado + 1);
    // Sin los apuntes perdidos, los saldos y estadísticas que quedan se calcularon de nuevo.
    EXPECT_EQ(Discrepancia(otro.DbVelquin), QString());
    // Una segunda reparación no encuentra nada que hacer.
    otro.CerrarBaseDatos();
    reparados.clear();
    ASSERT_TRUE(Reparar_Tablas(carpeta, QStringLiteral("*.dat"), {}, &reparados));
    EXPECT_TRUE(reparados.isEmpty());
}

// La reparación pasa al fichero rehecho las tablas propias que el dañado guarda junto a
// la suya (el registro de importaciones junto a los apuntes, las reglas junto a los
// informes), y ningún contador vuelve a dar un número ya dado: ni el de la tabla
// (cuentas cuyas últimas filas se perdieron) ni el de una tabla propia.
TEST_F(MantenimientoTest, LaReparacionConservaLasTablasPropiasYSusContadores)
{
    Conta(QStringLiteral("Casa"), 1);
    const qint64 banco = AnadirCuenta(d, QStringLiteral("Banco"), Dinero());
    const qint64 tarjeta = AnadirCuenta(d, QStringLiteral("Tarjeta"), Dinero());
    const qint64 grupo = Valor(QStringLiteral("SELECT IdRegistro FROM BdGrupos LIMIT 1")).toLongLong();
    const qint64 indGrupo = Valor(QStringLiteral("SELECT IndGrupo FROM BdGrupos LIMIT 1")).toLongLong();
    const qint64 clase = Valor(QStringLiteral("SELECT pClase FROM BdGrupos LIMIT 1")).toLongLong();
    {
        // Muchos apuntes en el banco y muchas cuentas: las dos tablas ocupan varias páginas.
        tTransaccion t(d.DbVelquin);
        tLoteApuntes lote(d);
        for (int i = 0; i < 1500; ++i) {
            tApunte a;
            a.conta = 1;
            a.cuenta = banco;
            a.tipo = 1;
            a.clase = clase;
            a.grupo = indGrupo;
            a.fecha = QDate(2023, 1, 2).addDays(i / 10);
            a.concepto = QStringLiteral("Apunte número %1 con un concepto largo").arg(i);
            a.importe = Dinero::DesdeUnidades(1);
            lote.Anadir(a);
        }
        lote.Terminar();
        for (int i = 0; i < 150; ++i)
            d.DbVelquin.Ejecutar(QStringLiteral("INSERT INTO BdCuentas (Cuenta, mNotas, IndCuenta, IndCuentaAnt) "
                                                "VALUES (?1, ?2, ?3, ?3)"),
                                 {QStringLiteral("Cuenta %1").arg(1000 + i), QString(300, QLatin1Char('n')), 1000 + i});
        t.Confirmar();
    }
    const qint64 mayorCuenta = Valor(QStringLiteral("SELECT max(IdRegistro) FROM BdCuentas")).toLongLong();
    // Una importación de dos movimientos en la tarjeta (tras los del banco en el fichero).
    tImportador importador(d);
    tOpcionesImportacion o;
    o.conta = 1;
    o.cuenta = tarjeta;
    QList<tFilaImportacion> filas(2);
    for (int i = 0; i < 2; ++i) {
        filas[i].fecha = QDate(2024, 2, 1 + i);
        filas[i].concepto = QStringLiteral("RECIBO %1").arg(i);
        filas[i].mov.importe = Dinero::DesdeUnidades(-10 - i);
        filas[i].mov.referencia = QStringLiteral("ref%1").arg(i);
        filas[i].clase = clase;
        filas[i].grupo = indGrupo;
        filas[i].importar = true;
    }
    importador.Importar(filas, o, QStringLiteral("/tmp/extracto.n43"));
    // Un traspaso de la tarjeta a la hucha: su pareja pasa al fichero rehecho.
    const qint64 hucha = AnadirCuenta(d, QStringLiteral("Hucha"), Dinero());
    tIdsTraspaso traspaso;
    ASSERT_TRUE(CambioAceptado(d, [&](tServicioApuntes &s) {
        traspaso = s.Traspasar(1, tarjeta, QDate(2024, 2, 5), hucha, QDate(2024, 2, 5), Dinero::DesdeUnidades(20), {});
    }));
    // Dos reglas, la segunda borrada: el contador de las reglas va por delante del mayor número.
    GuardarRegla(d.DbConfiguracion, {0, QStringLiteral("farmacia"), 0, grupo, 1});
    BorrarRegla(d.DbConfiguracion, GuardarRegla(d.DbConfiguracion, {0, QStringLiteral("gasolina"), 0, grupo, 2}));
    d.CerrarBaseDatos();

    const QString carpeta = datos.Carpeta();
    ASSERT_TRUE(DanarHoja(datos.Ruta(QStringLiteral("BdApuntes")), QStringLiteral("BdApuntes"), false));
    ASSERT_TRUE(DanarHoja(datos.Ruta(QStringLiteral("BdCuentas")), QStringLiteral("BdCuentas"), true));
    QList<tFicheroReparado> reparados;
    ASSERT_TRUE(Reparar_Tablas(carpeta, QStringLiteral("*.dat"), {}, &reparados));
    QStringList tablas;
    for (const tFicheroReparado &f : reparados)
        tablas << f.tabla;
    EXPECT_EQ(tablas, (QStringList{QStringLiteral("BdApuntes"), QStringLiteral("BdCuentas")}));

    TFormDatos otro;
    otro.FijarCarpetaDatos(carpeta);
    ASSERT_NO_THROW(otro.Iniciar());
    // La importación sigue anotada y se puede deshacer: sus dos apuntes estaban en páginas sanas.
    tRegistroImportacion imp;
    ASSERT_TRUE(UltimaImportacion(otro, &imp));
    EXPECT_EQ(imp.fichero, QStringLiteral("/tmp/extracto.n43"));
    EXPECT_EQ(imp.apuntes, 2);
    EXPECT_EQ(otro.DbVelquin.ValorUnico(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = "
                                                       "'AuxImportadosApunte'"))
                  .toLongLong(),
              1);
    EXPECT_EQ(DeshacerUltimaImportacion(otro), 2);
    EXPECT_EQ(tServicioApuntes(otro).Pareja(traspaso.envio), traspaso.recepcion);
    // Una cuenta nueva no recibe el número de una de las perdidas.
    EXPECT_GT(AnadirCuenta(otro, QStringLiteral("Nueva"), Dinero()), 0);
    EXPECT_GT(otro.DbVelquin.ValorUnico(QStringLiteral("SELECT IdRegistro FROM BdCuentas WHERE Cuenta = 'Nueva'"))
                  .toLongLong(),
              mayorCuenta);
    otro.CerrarBaseDatos();

    // Las reglas pasan al fichero de informes rehecho, y la siguiente no reutiliza el número de la borrada.
    // Su única página de datos es la raíz de la tabla.
    ASSERT_TRUE(DanarHoja(datos.Ruta(QStringLiteral("BdInformes")), QStringLiteral("BdInformes"), true));
    reparados.clear();
    ASSERT_TRUE(Reparar_Tablas(carpeta, QStringLiteral("*.dat"), {}, &reparados));
    ASSERT_EQ(reparados.size(), 1);
    EXPECT_EQ(reparados[0].tabla, QStringLiteral("BdInformes"));
    otro.FijarCarpetaDatos(carpeta);
    ASSERT_NO_THROW(otro.Iniciar());
    const QList<tReglaImportacion> reglas = LeerReglas(otro.DbConfiguracion);
    ASSERT_EQ(reglas.size(), 1);
    EXPECT_EQ(reglas[0].texto, QStringLiteral("farmacia"));
    EXPECT_EQ(GuardarRegla(otro.DbConfiguracion, {0, QStringLiteral("luz"), 0, grupo, 3}), 3);
}

// Las importaciones anotan su contabilidad por su número, que la reordenación cambia:
// el registro sigue a su contabilidad. Sin importaciones (la tabla no existe) nada cambia.
TEST_F(MantenimientoTest, LaReordenacionReescribeLaContabilidadDeLasImportaciones)
{
    Conta(QStringLiteral("Zoo"), 1);
    Conta(QStringLiteral("Casa"), 2);
    const qint64 banco = AnadirCuenta(d, QStringLiteral("Banco"), Dinero());
    // Sin importaciones, la reordenación no encuentra la tabla y sigue.
    ASSERT_TRUE(ReordenarCatalogo(d.DbVelquin, Catalogo(QStringLiteral("BdContas"))));
    d.DbVelquin.Ejecutar(QStringLiteral("UPDATE BdContas SET Conta = 'Alce' WHERE Conta = 'Zoo'"));
    const qint64 alce = Valor(QStringLiteral("SELECT IndConta FROM BdContas WHERE Conta = 'Alce'")).toLongLong();
    tImportador importador(d);
    tOpcionesImportacion o;
    o.conta = alce;
    o.cuenta = banco;
    QList<tFilaImportacion> filas(1);
    filas[0].fecha = QDate(2024, 2, 1);
    filas[0].concepto = QStringLiteral("RECIBO");
    filas[0].mov.importe = Dinero::DesdeUnidades(-10);
    filas[0].clase = Valor(QStringLiteral("SELECT pClase FROM BdGrupos LIMIT 1")).toLongLong();
    filas[0].grupo = Valor(QStringLiteral("SELECT IndGrupo FROM BdGrupos LIMIT 1")).toLongLong();
    filas[0].importar = true;
    importador.Importar(filas, o, QStringLiteral("extracto.qif"));
    ASSERT_TRUE(ReordenarCatalogo(d.DbVelquin, Catalogo(QStringLiteral("BdContas"))));
    const qint64 nuevo = Valor(QStringLiteral("SELECT IndConta FROM BdContas WHERE Conta = 'Alce'")).toLongLong();
    ASSERT_NE(nuevo, alce);
    tRegistroImportacion imp;
    ASSERT_TRUE(UltimaImportacion(d, &imp));
    EXPECT_EQ(imp.conta, nuevo);
    EXPECT_EQ(Valor(QStringLiteral("SELECT pConta FROM BdApuntes")).toLongLong(), nuevo);
}

// Un fichero con la cabecera estropeada (ilegible entero) o sin su tabla se rehace
// vacío con su estructura, el dañado queda al lado tal cual y el programa vuelve a abrir.
TEST_F(MantenimientoTest, RepararCabeceraEstropeadaYTablaQueFalta)
{
    AnadirCuenta(d, QStringLiteral("Banco"), Dinero());
    d.CerrarBaseDatos();
    const QString carpeta = datos.Carpeta();
    const QString cuentas = datos.Ruta(QStringLiteral("BdCuentas"));
    {
        QFile f(cuentas);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.write(QByteArray(100, '\x5a'));
    }
    const QByteArray danado = [&] {
        QFile f(cuentas);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    {
        tConexion c(QStringLiteral("Otra"));
        c.FijarCarpeta(carpeta);
        c.FijarTablas({QStringLiteral("BdClases")});
        c.FijarComprobacionTablas(false);
        tUsoConexion uso(c);
        c.Ejecutar(QStringLiteral("DROP TABLE BdClases"));
    }
    ASSERT_FALSE(ComprobarFicheroTabla(cuentas).isEmpty());
    ASSERT_FALSE(ComprobarFicheroTabla(datos.Ruta(QStringLiteral("BdClases"))).isEmpty());

    QList<tFicheroReparado> reparados;
    ASSERT_TRUE(Reparar_Tablas(carpeta, QStringLiteral("*.dat"), {}, &reparados));
    QStringList tablas;
    for (const tFicheroReparado &f : reparados) {
        tablas << f.tabla;
        EXPECT_EQ(f.recuperados, 0) << qPrintable(f.tabla);
        EXPECT_TRUE(QFile::exists(f.copiaDanada)) << qPrintable(f.tabla);
        EXPECT_TRUE(ComprobarFicheroTabla(datos.Ruta(f.tabla)).isEmpty()) << qPrintable(f.tabla);
    }
    EXPECT_EQ(tablas, (QStringList{QStringLiteral("BdClases"), QStringLiteral("BdCuentas")}));
    for (const tFicheroReparado &f : reparados)
        if (f.tabla == QLatin1String("BdCuentas")) {
            QFile copia(f.copiaDanada);
            ASSERT_TRUE(copia.open(QIODevice::ReadOnly));
            EXPECT_EQ(copia.readAll(), danado);
        }
    TFormDatos otro;
    otro.FijarCarpetaDatos(carpeta);
    ASSERT_NO_THROW(otro.Iniciar());
    EXPECT_TRUE(otro.TblCuentas.Activa());
    // La clase reservada vuelve al arrancar.
    EXPECT_EQ(otro.DbVelquin.ValorUnico(QStringLiteral("SELECT count(*) FROM BdClases")).toLongLong(), 1);
}

// Una compactación que falla lo dice, se detiene en ese fichero y no toca los datos.
TEST_F(MantenimientoTest, CompactacionQueFallaSeDetieneSinTocarNada)
{
    d.CerrarBaseDatos();
    const QString carpeta = datos.Carpeta();
    // BdContas no es una base de datos: la compactación falla en ella.
    const QString contas = datos.Ruta(QStringLiteral("BdContas"));
    ASSERT_TRUE(QFile::remove(contas));
    {
        QFile f(contas);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    auto leer = [](const QString &ruta) {
        QFile f(ruta);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray cuentas = leer(datos.Ruta(QStringLiteral("BdCuentas")));
    r.Responder();
    QList<int> avance;
    EXPECT_FALSE(Compactar_Tablas(carpeta, QStringLiteral("*.dat"), [&](int v, int) { avance << v; }));
    EXPECT_EQ(r.Ultimo().texto.section(QLatin1Char('\r'), 0, 0), QStringLiteral("Error al compactar el fichero \"BdContas\""));
    EXPECT_EQ(leer(contas), QByteArray(4096, 'x'));
    // Los que van detrás no se han tocado.
    EXPECT_EQ(leer(datos.Ruta(QStringLiteral("BdCuentas"))), cuentas);
    EXPECT_FALSE(avance.contains(14));
}

TEST_F(MantenimientoTest, SinFicherosQueCoincidanSeAvisa)
{
    r.Responder();
    EXPECT_FALSE(Compactar_Tablas(datos.Temporal(QStringLiteral("vacia")), QStringLiteral("*.dat")));
    EXPECT_TRUE(r.Ultimo().texto.startsWith(QStringLiteral("No existen ficheros asociados con la máscara\r\"")));
    EXPECT_EQ(r.Ultimo().tipo, int(AvisoError));
}

} // namespace
