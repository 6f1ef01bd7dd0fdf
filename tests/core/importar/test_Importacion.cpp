// Importación de extractos: duplicados, propuestas de la historia y de las reglas,
// saldo tras importar, vuelta atrás exacta y fallo a mitad sin rastro.
#include <gtest/gtest.h>

#include <QFile>

#include "../datos/ApoyoDatos.h"
#include "core/comun/Excepcion.h"
#include "core/importar/Importacion.h"
#include "support/Respondedor.h"

using namespace velquin;
using namespace velquin::pruebas;

namespace {

QByteArray Muestra(const char *nombre)
{
    QFile f(QStringLiteral(VELQUIN_MUESTRAS_IMPORTAR "/") + QLatin1String(nombre));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nombre;
    return f.readAll();
}

tMovimiento Mov(int dia, qint64 centimos, const char *concepto, const char *referencia = "")
{
    tMovimiento m;
    m.fecha = QDate(2024, 1, dia);
    m.importe = Dinero::DesdeCentimos(centimos);
    m.concepto = QString::fromUtf8(concepto);
    m.referencia = QString::fromUtf8(referencia);
    return m;
}

class ImportacionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tExcepcion::Instancia().FijarRegistroActivo(false);
        d = std::make_unique<TFormDatos>();
        d->FijarCarpetaDatos(datos.Carpeta());
        d->Iniciar();
        cuenta = AnadirCuenta(*d, QStringLiteral("Banco"), Dinero::DesdeUnidades(1500));
        otra = AnadirCuenta(*d, QStringLiteral("Ahorro"), Dinero());
        tUsoConexion uso(d->DbVelquin);
        tSentencia s(d->DbVelquin, QStringLiteral("SELECT pClase, IndGrupo, IdRegistro FROM BdGrupos WHERE Grupo <> "
                                                  "'Traspasos' ORDER BY IndGrupo LIMIT 3"));
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(s.Paso());
            grupos[i] = {s.Entero(0), s.Entero(1), s.Entero(2)};
        }
        // Historia: el supermercado con tarjeta en el grupo 0 (dos veces) y una en el 1, sin
        // tarjeta en el 1; la luz en el 1.
        Historia(grupos[0], "MERCADONA VALENCIA 4B1 TARJ. 4940********1234 03/12");
        Historia(grupos[0], "MERCADONA VALENCIA 4B1 TARJ. 4940********1234 17/12");
        Historia(grupos[1], "MERCADONA VALENCIA 4B1 TARJ. 4940********5555 20/12");
        Historia(grupos[1], "MERCADONA VALENCIA");
        Historia(grupos[1], "IBERDROLA CLIENTES FACTURA 2312");
        Historia(grupos[1], "Hipoteca");
        opciones.conta = 1;
        opciones.cuenta = cuenta;
    }
    void TearDown() override
    {
        tExcepcion::Instancia().FijarRegistroActivo(true);
        EXPECT_TRUE(resp.Completo()) << qPrintable(resp.Informe());
    }

    struct tGrupo {
        qint64 clase = 0, grupo = 0, id = 0;
    };
    void Historia(const tGrupo &g, const char *concepto)
    {
        DatosApunte a;
        a.cuenta = cuenta;
        a.clase = g.clase;
        a.grupo = g.grupo;
        a.fecha = QDate(2023, 12, 1);
        a.importe = Dinero::DesdeUnidades(10);
        a.concepto = QString::fromUtf8(concepto);
        ASSERT_NE(AnadirApunte(*d, a), 0);
    }
    // Todo lo que la importación puede tocar: apuntes, cuentas y contabilidades.
    QString Foto()
    {
        tUsoConexion uso(d->DbVelquin);
        QString r;
        for (const char *sql : {"SELECT * FROM BdApuntes ORDER BY IdRegistro", "SELECT * FROM BdCuentas ORDER BY IdRegistro",
                                "SELECT * FROM BdContas ORDER BY IdRegistro"}) {
            tSentencia s(d->DbVelquin, QString::fromLatin1(sql));
            while (s.Paso()) {
                for (int c = 0; c < s.Columnas(); ++c)
                    r += s.Texto(c) + QLatin1Char('|');
                r += QLatin1Char('\n');
            }
        }
        return r;
    }
    // Con grupo para todas las filas nuevas que no lo tengan.
    static void CompletarGrupos(QList<tFilaImportacion> &filas, const tGrupo &g)
    {
        for (tFilaImportacion &f : filas)
            if (f.estado == tEstadoFila::Nuevo) {
                if (f.grupo == 0) {
                    f.clase = g.clase;
                    f.grupo = g.grupo;
                    f.origen = tOrigenPropuesta::Usuario;
                }
                f.importar = true;
            }
    }

    Respondedor resp;
    DatosTemporales datos;
    std::unique_ptr<TFormDatos> d;
    qint64 cuenta = 0, otra = 0;
    tGrupo grupos[3];
    tOpcionesImportacion opciones;
};

} // namespace

TEST(ConceptoNormalizado, SinTarjetasFechasNiReferencias)
{
    const struct {
        const char *concepto, *normalizado;
    } casos[] = {
        {"COMPRA TARJ. 4940********1234 MERCADONA 05/01", "compra tarj mercadona"},
        {"Recibo Iberdrola Nº 2024-0012345 Factura", "recibo iberdrola factura"},
        {"Transferencia a Pérez REF:AB12CD", "transferencia perez ref"},
        {"  ", ""},
    };
    for (const auto &c : casos)
        EXPECT_EQ(ConceptoNormalizado(QString::fromUtf8(c.concepto)), QString::fromUtf8(c.normalizado)) << c.concepto;
}

TEST_F(ImportacionTest, PropuestasDeLasReglasAntesQueLasDeLaHistoria)
{
    // Una regla de todas las cuentas para la luz y una de otra cuenta que no se aplica.
    GuardarRegla(d->DbConfiguracion, {0, QStringLiteral("iberdrola"), 0, grupos[2].id, 0});
    const qint64 idOtra = [&] {
        tUsoConexion uso(d->DbVelquin);
        return d->DbVelquin.ValorUnico(QStringLiteral("SELECT IdRegistro FROM BdCuentas WHERE IndCuenta = ?1"), {otra})
            .toLongLong();
    }();
    GuardarRegla(d->DbConfiguracion, {0, QStringLiteral("NÓMINA"), idOtra, grupos[1].id, 0});
    tCuentaExtracto ex;
    ex.movimientos = {Mov(5, -2380, "MERCADONA VALENCIA 4B1 TARJ. 4940********9999 05/01"),
                      Mov(6, -1200, "Compra Mercadona Valencia tarj."), Mov(7, -4523, "RECIBO IBERDROLA CLIENTES"),
                      Mov(8, 185000, "NOMINA EMPRESA SA"), Mov(9, -72000, "HIPOTECA CUOTA PRESTAMO 0049 000123")};
    const QList<tFilaImportacion> f = tImportador(*d).Preparar(ex, opciones);
    ASSERT_EQ(f.size(), 5);
    const struct {
        tOrigenPropuesta origen;
        qint64 grupo;
        bool importar;
    } esperado[] = {
        {tOrigenPropuesta::Historia, grupos[0].grupo, true}, // el grupo más usado con ese concepto
        {tOrigenPropuesta::Historia, grupos[0].grupo, true}, // el concepto más parecido
        {tOrigenPropuesta::Regla, grupos[2].grupo, true},
        {tOrigenPropuesta::Ninguna, 0, false}, // sin propuesta: no se puede importar
        {tOrigenPropuesta::Historia, grupos[1].grupo, true}, // el concepto de la historia está entero en este
    };
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(f[i].origen, esperado[i].origen) << i;
        EXPECT_EQ(f[i].grupo, esperado[i].grupo) << i;
        EXPECT_EQ(f[i].importar, esperado[i].importar) << i;
        EXPECT_EQ(f[i].estado, tEstadoFila::Nuevo) << i;
    }
    EXPECT_EQ(f[2].clase, grupos[2].clase);
    EXPECT_EQ(f[0].Tipo(), 1);
    EXPECT_EQ(f[3].Tipo(), 0);

    // Un movimiento marcado sin grupo no se graba: se avisa y no se escribe nada.
    QList<tFilaImportacion> conHueco = f;
    conHueco[3].importar = true;
    const QString antes = Foto();
    EXPECT_THROW(tImportador(*d).Importar(conHueco, opciones, QStringLiteral("x.csv")), ErrorVelquin);
    EXPECT_EQ(Foto(), antes);
}

TEST_F(ImportacionTest, DuplicadosPorReferenciaYPorFechaImporteYConcepto)
{
    tCuentaExtracto ex;
    ex.movimientos = {Mov(3, -4523, "RECIBO LUZ", "R-1"), Mov(5, -2380, "MERCADONA"), Mov(9, -500, "PARKING")};
    tImportador imp(*d);
    QList<tFilaImportacion> f = imp.Preparar(ex, opciones);
    CompletarGrupos(f, grupos[1]);
    imp.Importar(f, opciones, QStringLiteral("enero.n43"));

    // El mismo extracto otra vez, con el concepto de la referencia cambiado por el banco,
    // el parking dos veces (una ya está) y uno nuevo; y fuera de las fechas elegidas.
    tCuentaExtracto otraVez;
    otraVez.movimientos = {Mov(3, -4523, "RECIBO LUZ IBERDROLA", "R-1"), Mov(5, -2380, "mercadona"),
                           Mov(9, -500, "PARKING"), Mov(9, -500, "PARKING"), Mov(10, -500, "PARKING"),
                           Mov(31, -100, "COMISION")};
    opciones.hasta = QDate(2024, 1, 30);
    const QList<tFilaImportacion> g = imp.Preparar(otraVez, opciones);
    const tEstadoFila esperado[] = {tEstadoFila::Duplicado, tEstadoFila::Duplicado, tEstadoFila::Duplicado,
                                    tEstadoFila::Nuevo,     tEstadoFila::Nuevo,     tEstadoFila::FueraDeFechas};
    ASSERT_EQ(g.size(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(g[i].estado, esperado[i]) << i;
        if (g[i].estado != tEstadoFila::Nuevo) {
            EXPECT_FALSE(g[i].importar) << i;
        }
    }
    // En otra cuenta nada es duplicado.
    opciones.cuenta = otra;
    for (const tFilaImportacion &h : imp.Preparar(otraVez, opciones))
        EXPECT_NE(h.estado, tEstadoFila::Duplicado);

    // Un movimiento con fecha valor anotado por ella es duplicado al volver a leerlo por la
    // de la operación, y al revés; otro del mismo importe y concepto en otra fecha, no.
    tCuentaExtracto conValor;
    conValor.movimientos = {Mov(12, -18050, "FONTANERO"), Mov(14, -9500, "COMUNIDAD")};
    conValor.movimientos[0].fechaValor = QDate(2024, 1, 13);
    conValor.movimientos[1].fechaValor = QDate(2024, 1, 15);
    opciones.hasta = QDate();
    opciones.fechaValor = true;
    QList<tFilaImportacion> v = imp.Preparar(conValor, opciones);
    CompletarGrupos(v, grupos[1]);
    v[1].importar = false;
    imp.Importar(v, opciones, QStringLiteral("valor.csv"));
    opciones.fechaValor = false;
    conValor.movimientos << Mov(20, -18050, "FONTANERO");
    v = imp.Preparar(conValor, opciones);
    ASSERT_EQ(v.size(), 3);
    EXPECT_EQ(v[0].estado, tEstadoFila::Duplicado);
    EXPECT_EQ(v[1].estado, tEstadoFila::Nuevo);
    EXPECT_EQ(v[2].estado, tEstadoFila::Nuevo);
}

TEST_F(ImportacionTest, SaldoTrasImportarIgualAlDelBancoYDeshacerDejaLaCuentaExacta)
{
    const tExtracto ex = LeerNorma43(Muestra("dos_cuentas.n43"));
    ASSERT_EQ(ex.cuentas.size(), 2);
    // Cuenta nueva con el saldo inicial del extracto (1.500,00).
    const qint64 nueva = AnadirCuenta(*d, QStringLiteral("Caixa"), Dinero::DesdeUnidades(1500));
    opciones.cuenta = nueva;
    const QString antes = Foto();
    tImportador imp(*d);
    QList<tFilaImportacion> f = imp.Preparar(ex.cuentas[0], opciones);
    CompletarGrupos(f, grupos[0]);
    const qint64 n = imp.Importar(f, opciones, QStringLiteral("dos_cuentas.n43")).importacion;
    EXPECT_GT(n, 0);
    EXPECT_EQ(Discrepancia(d->DbVelquin), QString());
    EXPECT_EQ(imp.SaldoAlDia(nueva, QDate(2024, 1, 30)), ex.cuentas[0].saldoFinal);

    tRegistroImportacion r;
    ASSERT_TRUE(UltimaImportacion(*d, &r));
    EXPECT_EQ(r.apuntes, 4);
    EXPECT_EQ(r.cuenta, nueva);
    EXPECT_EQ(r.fichero, QLatin1String("dos_cuentas.n43"));

    // El programa se cierra y se vuelve a abrir: la importación se deshace igual.
    d.reset();
    d = std::make_unique<TFormDatos>();
    d->FijarCarpetaDatos(datos.Carpeta());
    d->Iniciar();
    EXPECT_EQ(DeshacerUltimaImportacion(*d), 4);
    EXPECT_EQ(Foto(), antes);
    EXPECT_EQ(Discrepancia(d->DbVelquin), QString());
    EXPECT_FALSE(UltimaImportacion(*d, &r));
    EXPECT_THROW(DeshacerUltimaImportacion(*d), ErrorVelquin);
}

TEST_F(ImportacionTest, DeshacerNoTocaLoQueElUsuarioYaBorroNiLoDeOtrasImportaciones)
{
    tImportador imp(*d);
    tCuentaExtracto a, b;
    a.movimientos = {Mov(3, -100, "UNO"), Mov(4, -200, "DOS")};
    b.movimientos = {Mov(5, -300, "TRES"), Mov(6, -400, "CUATRO")};
    QList<tFilaImportacion> fa = imp.Preparar(a, opciones);
    CompletarGrupos(fa, grupos[0]);
    imp.Importar(fa, opciones, QStringLiteral("a.qif"));
    const QString trasA = Foto();
    QList<tFilaImportacion> fb = imp.Preparar(b, opciones);
    CompletarGrupos(fb, grupos[0]);
    imp.Importar(fb, opciones, QStringLiteral("b.qif"));
    // El usuario borra uno de la segunda importación.
    const qint64 tres = [&] {
        tUsoConexion uso(d->DbVelquin);
        return d->DbVelquin.ValorUnico(QStringLiteral("SELECT IdRegistro FROM BdApuntes WHERE Concepto = 'TRES'")).toLongLong();
    }();
    ASSERT_TRUE(BorrarApunte(*d, tres));
    EXPECT_EQ(DeshacerUltimaImportacion(*d), 1);
    EXPECT_EQ(Foto(), trasA);
    tRegistroImportacion r;
    ASSERT_TRUE(UltimaImportacion(*d, &r));
    EXPECT_EQ(r.fichero, QLatin1String("a.qif"));
}

TEST_F(ImportacionTest, FalloAMitadNoEscribeNada)
{
    {
        tUsoConexion uso(d->DbVelquin);
        d->DbVelquin.Ejecutar(QStringLiteral("CREATE TEMP TRIGGER falla BEFORE INSERT ON BdApuntes WHEN NEW.Concepto = "
                                             "'FALLA' BEGIN SELECT RAISE(ABORT, 'disco lleno'); END"));
    }
    tCuentaExtracto ex;
    ex.movimientos = {Mov(3, -100, "UNO", "X1"), Mov(4, -200, "FALLA"), Mov(5, -300, "TRES")};
    tImportador imp(*d);
    QList<tFilaImportacion> f = imp.Preparar(ex, opciones);
    CompletarGrupos(f, grupos[0]);
    const QString antes = Foto();
    EXPECT_ANY_THROW(imp.Importar(f, opciones, QStringLiteral("roto.csv")));
    EXPECT_EQ(Foto(), antes);
    tRegistroImportacion r;
    EXPECT_FALSE(UltimaImportacion(*d, &r));
    // Sin referencia anotada: el mismo fichero sigue siendo nuevo.
    EXPECT_EQ(imp.Preparar(ex, opciones)[0].estado, tEstadoFila::Nuevo);
}

TEST_F(ImportacionTest, ReglasYDisposicionCsvPorCuenta)
{
    const qint64 id = GuardarRegla(d->DbConfiguracion, {0, QStringLiteral(" farmacia "), 0, grupos[1].id, 2});
    GuardarRegla(d->DbConfiguracion, {0, QStringLiteral("gasolinera"), 0, grupos[0].id, 1});
    EXPECT_THROW(GuardarRegla(d->DbConfiguracion, {0, QStringLiteral("  "), 0, grupos[0].id, 0}), ErrorVelquin);
    EXPECT_THROW(GuardarRegla(d->DbConfiguracion, {0, QStringLiteral("x"), 0, 0, 0}), ErrorVelquin);
    QList<tReglaImportacion> r = LeerReglas(d->DbConfiguracion);
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0].texto, QLatin1String("gasolinera")); // por su orden
    EXPECT_EQ(r[1].texto, QLatin1String("farmacia"));
    GuardarRegla(d->DbConfiguracion, {id, QStringLiteral("farmacia"), 0, grupos[2].id, 0});
    BorrarRegla(d->DbConfiguracion, r[0].id);
    r = LeerReglas(d->DbConfiguracion);
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].idGrupo, grupos[2].id);

    tDisposicionCsv leida;
    EXPECT_FALSE(LeerDisposicionCsv(*d, cuenta, &leida));
    tDisposicionCsv disp = AdivinarCsv(Muestra("debe_haber_1252.csv"));
    GuardarDisposicionCsv(*d, cuenta, disp);
    ASSERT_TRUE(LeerDisposicionCsv(*d, cuenta, &leida));
    EXPECT_EQ(leida, disp);
    EXPECT_FALSE(LeerDisposicionCsv(*d, otra, &leida));
}

// Un movimiento que no se puede anotar (importe 0,00) ya no tumba la importación entera:
// se rechaza con su línea y su motivo y se graba lo demás; con «todo o nada», nada.
TEST_F(ImportacionTest, UnMovimientoQueNoSePuedeAnotarNoTumbaLosDemas)
{
    tCuentaExtracto ex;
    ex.movimientos = {Mov(3, -100, "UNO"), Mov(4, 0, "CERO"), Mov(5, -300, "TRES")};
    for (int i = 0; i < 3; ++i)
        ex.movimientos[i].linea = 10 + i;
    tImportador imp(*d);
    QList<tFilaImportacion> f = imp.Preparar(ex, opciones);
    // Lo que se sabe antes de grabar se rechaza ya al preparar, y no se puede marcar.
    ASSERT_EQ(f.size(), 3);
    EXPECT_EQ(f[1].estado, tEstadoFila::Rechazado);
    EXPECT_TRUE(f[1].rechazo.contains(QStringLiteral("0,00"))) << f[1].rechazo.toStdString();
    CompletarGrupos(f, grupos[0]);
    f[1].clase = grupos[0].clase;
    f[1].grupo = grupos[0].grupo;
    EXPECT_FALSE(f[1].Importable());
    EXPECT_FALSE(f[1].importar);

    // El servicio de apuntes lo rechaza al grabar (como si el lector lo hubiera dejado pasar).
    QList<tFilaImportacion> forzadas = f;
    forzadas[1].estado = tEstadoFila::Nuevo;
    forzadas[1].importar = true;
    const QString antes = Foto();
    opciones.todoONada = true;
    tResultadoImportacion r = imp.Importar(forzadas, opciones, QStringLiteral("todo.csv"));
    EXPECT_EQ(r.importacion, 0);
    EXPECT_EQ(r.importados, 0);
    ASSERT_EQ(r.rechazados.size(), 1);
    EXPECT_EQ(Foto(), antes);
    tRegistroImportacion registro;
    EXPECT_FALSE(UltimaImportacion(*d, &registro));

    opciones.todoONada = false;
    r = imp.Importar(forzadas, opciones, QStringLiteral("parte.csv"));
    EXPECT_NE(r.importacion, 0);
    EXPECT_EQ(r.importados, 2);
    ASSERT_EQ(r.rechazados.size(), 1);
    EXPECT_EQ(r.rechazados[0].fila, 1);
    EXPECT_EQ(r.rechazados[0].linea, 11);
    EXPECT_TRUE(r.rechazados[0].motivo.contains(QStringLiteral("mayor que cero"))) << r.rechazados[0].motivo.toStdString();
    EXPECT_EQ(Discrepancia(d->DbVelquin), QString());
    {
        tUsoConexion uso(d->DbVelquin);
        EXPECT_EQ(d->DbVelquin.ValorUnico(QStringLiteral("SELECT count(*) FROM BdApuntes WHERE Concepto IN ('UNO', 'TRES', "
                                                         "'CERO')"))
                      .toLongLong(),
                  2);
        EXPECT_EQ(r.ultimoApunte,
                  d->DbVelquin.ValorUnico(QStringLiteral("SELECT max(IdRegistro) FROM BdApuntes")).toLongLong());
    }
    ASSERT_TRUE(UltimaImportacion(*d, &registro));
    EXPECT_EQ(registro.apuntes, 2);
    EXPECT_EQ(DeshacerUltimaImportacion(*d), 2);
    EXPECT_EQ(Foto(), antes);

    // Si no queda ninguno que grabar, no se anota ninguna importación.
    QList<tFilaImportacion> soloCero = forzadas;
    soloCero[0].importar = soloCero[2].importar = false;
    r = imp.Importar(soloCero, opciones, QStringLiteral("cero.csv"));
    EXPECT_EQ(r.importacion, 0);
    EXPECT_EQ(r.rechazados.size(), 1);
    EXPECT_FALSE(UltimaImportacion(*d, &registro));
    EXPECT_EQ(Foto(), antes);
}
