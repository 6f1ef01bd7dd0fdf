// `velquin importar`: simulación sin escribir, importación de lo nuevo con grupo,
// duplicados omitidos en la segunda pasada, errores de uso, las filas que no se
// pueden leer o anotar dichas con su línea, la contabilidad por omisión y una
// lectura cortada que no deja copias del extracto.
#include <gtest/gtest.h>
#include <csignal>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include "../core/datos/ApoyoDatos.h"
#include "ApoyoOrdenes.h"
#include "core/comun/Excepcion.h"
#include "core/opciones/Opciones.h"
#include "core/bd/CrearBaseDatos.h"
#include "core/importar/Importacion.h"
#include "support/Respondedor.h"

using namespace velquin;
using velquin::pruebas::EjecutarVelquin;
using velquin::pruebas::ResultadoOrden;

namespace {

// Folder of sample statements, fixed at build time by the VELQUIN_MUESTRAS_IMPORTAR macro.
const QString kMuestras = QStringLiteral(VELQUIN_MUESTRAS_IMPORTAR);

// Uses a fresh TFormDatos per call so it sees what the separate CLI process wrote, and returns the
// single value as an integer.
qint64 Valor(const QString &carpeta, const QString &sql)
{
    TFormDatos d;
    d.FijarCarpetaDatos(carpeta);
    d.Iniciar();
    tUsoConexion uso(d.DbVelquin);
    return d.DbVelquin.ValorUnico(sql).toLongLong();
}

qint64 Apuntes(const QString &carpeta)
{
    return Valor(carpeta, QStringLiteral("SELECT count(*) FROM BdApuntes"));
}

// Carpeta nueva con una cuenta y reglas que proponen un grupo a los conceptos que llevan sus textos.
void CarpetaConCuenta(const QString &carpeta, const QString &cuenta, const QStringList &reglas)
{
    CrearCarpetaDatosNueva(carpeta);
    tExcepcion::Instancia().FijarRegistroActivo(false);
    TFormDatos d;
    d.FijarCarpetaDatos(carpeta);
    d.Iniciar();
    // The account starts at 1500 units. Every rule below points at the same group, the first one
    // that is not 'Traspasos'.
    pruebas::AnadirCuenta(d, cuenta, Dinero::DesdeUnidades(1500));
    tUsoConexion uso(d.DbVelquin);
    const qint64 grupo =
        d.DbVelquin.ValorUnico(QStringLiteral("SELECT IdRegistro FROM BdGrupos WHERE Grupo <> 'Traspasos' LIMIT 1"))
            .toLongLong();
    // Each text becomes a rule carrying that group index. The other fields are left at zero.
    for (const QString &texto : reglas)
        GuardarRegla(d.DbConfiguracion, {0, texto, 0, grupo, 0});
    tExcepcion::Instancia().FijarRegistroActivo(true);
}

// The default fixture is the account "Banco" plus the single rule "compra". The "Compra ..." and
// "COMPRA ..." concepts of the later cases match it, so their rows get a group and can be
// imported.
void CarpetaConBanco(const QString &carpeta)
{
    CarpetaConCuenta(carpeta, QStringLiteral("Banco"), {QStringLiteral("compra")});
}

// Writes the bytes into dir and returns the file's path. The QFile is closed when it goes out of
// scope on return.
QString Escribir(const QTemporaryDir &dir, const QString &nombre, const QByteArray &contenido)
{
    const QString ruta = dir.filePath(nombre);
    QFile f(ruta);
    f.open(QIODevice::WriteOnly);
    f.write(contenido);
    return ruta;
}

QByteArray OfxDeMovimientos(const QList<QByteArray> &fechas)
{
    QByteArray t = "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\n\n<OFX>\n<BANKMSGSRSV1>\n<STMTTRNRS>\n<STMTRS>\n"
                   "<CURDEF>EUR\n<BANKACCTFROM>\n<BANKID>2100\n<ACCTID>ES76\n<ACCTTYPE>CHECKING\n</BANKACCTFROM>\n"
                   "<BANKTRANLIST>\n";
    for (int i = 0; i < fechas.size(); ++i)
        t += "<STMTTRN>\n<TRNTYPE>DEBIT\n<DTPOSTED>" + fechas[i] + "\n<TRNAMT>-" + QByteArray::number(i + 1) +
             ".00\n<FITID>F" + QByteArray::number(i) + "\n<NAME>COMPRA " + QByteArray::number(i) + "\n</STMTTRN>\n";
    return t + "</BANKTRANLIST>\n</STMTRS>\n</STMTTRNRS>\n</BANKMSGSRSV1>\n</OFX>\n";
}

} // namespace

TEST(OrdenImportar, SimulaImportaYOmiteDuplicadosYSinGrupo)
{
    QTemporaryDir home;
    const QString carpeta = home.filePath(QStringLiteral("Datos"));
    // Two rules. A sample row matching neither has no group and is skipped, which is why two
    // movements are the importable ones.
    CarpetaConCuenta(carpeta, QStringLiteral("Banco Sabadell"), {QStringLiteral("iberdrola"), QStringLiteral("nomina")});
    // --cuenta is written in lower case and as part of the account's name. The outputs below name
    // the full account, so the lookup accepts that form.
    const QStringList base = {QStringLiteral("importar"), kMuestras + QStringLiteral("/punto_y_coma.csv"),
                              QStringLiteral("--carpeta"), carpeta, QStringLiteral("--cuenta"), QStringLiteral("banco")};

    // The simulation lists the movements and the count that would be imported, but writes nothing.
    ResultadoOrden r = EjecutarVelquin(base + QStringList{QStringLiteral("--simular")}, home.path());
    ASSERT_EQ(r.codigo, 0) << qPrintable(r.errores);
    EXPECT_TRUE(r.salida.contains(QStringLiteral("RECIBO IBERDROLA"))) << qPrintable(r.salida);
    EXPECT_TRUE(r.salida.contains(QStringLiteral("sin grupo, se omite")));
    EXPECT_TRUE(r.salida.contains(QStringLiteral("se importarían 2 movimientos en la cuenta Banco Sabadell")));
    EXPECT_EQ(Apuntes(carpeta), 0);

    r = EjecutarVelquin(base, home.path());
    ASSERT_EQ(r.codigo, 0) << qPrintable(r.errores);
    EXPECT_TRUE(r.salida.contains(QStringLiteral("Importados 2 movimientos"))) << qPrintable(r.salida);
    EXPECT_EQ(Apuntes(carpeta), 2);

    // The third run finds both movements already imported and reports each one as a duplicate,
    // adding none.
    r = EjecutarVelquin(base, home.path());
    ASSERT_EQ(r.codigo, 0) << qPrintable(r.errores);
    EXPECT_EQ(r.salida.count(QStringLiteral("duplicado, se omite")), 2) << qPrintable(r.salida);
    EXPECT_EQ(Apuntes(carpeta), 2);

    // Errores de uso (1) y fallos (2).
    const struct {
        QStringList argumentos;
        int codigo;
        const char *mensaje;
    } casos[] = {
        {{QStringLiteral("importar"), kMuestras + QStringLiteral("/comas.csv"), QStringLiteral("--carpeta"), carpeta},
         1, "--cuenta"},
        {base + QStringList{QStringLiteral("--formato"), QStringLiteral("xls")}, 1, "Formato desconocido"},
        {{QStringLiteral("importar"), kMuestras + QStringLiteral("/dos_cuentas.n43"), QStringLiteral("--carpeta"),
          carpeta, QStringLiteral("--cuenta"), QStringLiteral("Banco")},
         1, "--cuenta-fichero"},
        {{QStringLiteral("importar"), home.filePath(QStringLiteral("no_existe.csv")), QStringLiteral("--carpeta"),
          carpeta, QStringLiteral("--cuenta"), QStringLiteral("Banco")},
         2, "No se puede leer"},
        {base.mid(0, 5) + QStringList{QStringLiteral("Inexistente")}, 1, "ninguna cuenta"},
    };
    // base.mid(0, 5) keeps the arguments up to "--cuenta" and drops "banco", so "Inexistente"
    // takes its place. A two-account Norma 43 sample needs --cuenta-fichero to pick one.
    for (const auto &c : casos) {
        r = EjecutarVelquin(c.argumentos, home.path());
        EXPECT_EQ(r.codigo, c.codigo) << qPrintable(c.argumentos.join(QLatin1Char(' ')));
        // The message may go to either stream, so both are joined before searching.
        const QString todo = r.salida + r.errores;
        EXPECT_TRUE(todo.contains(QString::fromUtf8(c.mensaje))) << qPrintable(todo);
    }
}

// Cada fila que no se puede leer o anotar se dice con su línea y su motivo y se importa lo
// demás (o nada, con --todo-o-nada); sin nada que leer, o si falla la grabación, se sale
// con 2 y no se dice «importado» de nada.
TEST(OrdenImportar, FilasMalasSeDicenConSuLineaYSeImportaLoDemas)
{
    QTemporaryDir home;
    const QByteArray fechasMalas = "Fecha;Concepto;Importe\n32/01/2024;Compra uno;-1,00\n00/00/0000;Compra dos;-2,00\n"
                                   "03/02/2024;Compra tres;-3,00\n";
    const QByteArray conCero = "Fecha;Concepto;Importe\n01/02/2024;Compra uno;-1,00\n02/02/2024;Compra cero;0,00\n"
                               "03/02/2024;Compra tres;-3,00\n";
    // The second row's concept contains FALLA, which makes the trigger installed below abort its
    // insert.
    const QByteArray conFalla = "Fecha;Concepto;Importe\n01/02/2024;Compra uno;-1,00\n02/02/2024;Compra FALLA;-2,00\n";
    const struct {
        const char *caso;
        const char *fichero;
        QByteArray contenido;
        QStringList opciones;
        int codigo;
        qint64 apuntes;                // los que quedan grabados
        QStringList errores, salida;   // lo que debe decir
        bool disparador = false;       // la grabación falla
    } casos[] = {
        {"fechas malas arriba", "fechas.csv", fechasMalas, {}, 0, 1,
         {QStringLiteral("Línea 2: Fecha no válida «32/01/2024»"), QStringLiteral("Línea 3: Fecha no válida «00/00/0000»")},
         {QStringLiteral("Importados 1 movimientos")}},
        {"importe cero", "cero.csv", conCero, {}, 0, 2, {QStringLiteral("Línea 3: El importe es 0,00")},
         {QStringLiteral("rechazado: Línea 3"), QStringLiteral("Importados 2 movimientos")}},
        {"importe cero, todo o nada", "cero.csv", conCero, {QStringLiteral("--todo-o-nada")}, 2, 0,
         {QStringLiteral("Línea 3: El importe es 0,00"), QStringLiteral("No se ha importado ningún movimiento")}, {}},
        {"simulado, todo o nada", "cero.csv", conCero, {QStringLiteral("--todo-o-nada"), QStringLiteral("--simular")}, 2, 0,
         {QStringLiteral("Línea 3")}, {QStringLiteral("no se importaría ningún movimiento")}},
        {"fechas de OFX imposibles", "fechas.ofx", OfxDeMovimientos({"20240201", "99999999", "20240203"}), {}, 0, 2,
         {QStringLiteral("Línea 23: Movimiento con una fecha no válida «99999999»")},
         {QStringLiteral("Importados 2 movimientos")}},
        {"CSV sin nada legible", "nada.csv", "Fecha;Concepto;Importe\nxx;yy;zz\n", {}, 2, 0,
         {QStringLiteral("No se ha podido leer ningún movimiento")}, {}},
        {"OFX sin nada legible", "nada.ofx", "OFXHEADER:100\n\n<OFX><BANKMSGSRSV1>basura\n", {}, 2, 0,
         {QStringLiteral("No se ha podido leer ningún movimiento")}, {}},
        {"la grabación falla", "falla.csv", conFalla, {}, 2, 0,
         {QStringLiteral("no se ha grabado ninguno")}, {}, true},
    };
    // n numbers the folders Datos1, Datos2, ... so every case starts from its own fresh data
    // folder.
    int n = 0;
    for (const auto &c : casos) {
        const QString carpeta = home.filePath(QStringLiteral("Datos%1").arg(++n));
        CarpetaConBanco(carpeta);
        if (c.disparador) {
            TFormDatos d;
            d.FijarCarpetaDatos(carpeta);
            d.Iniciar();
            tUsoConexion uso(d.DbVelquin);
            // The trigger aborts any insert whose concept contains FALLA, so the write fails
            // partway. The case expects 0 stored entries, so the row before it must not be kept
            // either.
            d.DbVelquin.Ejecutar(QStringLiteral("CREATE TRIGGER falla BEFORE INSERT ON BdApuntes WHEN NEW.Concepto LIKE "
                                                "'%FALLA%' BEGIN SELECT RAISE(ABORT, 'disco lleno'); END"));
        }
        const QString fichero = Escribir(home, QString::fromLatin1(c.fichero), c.contenido);
        const ResultadoOrden r = EjecutarVelquin(QStringList{QStringLiteral("importar"), fichero, QStringLiteral("--carpeta"),
                                                             carpeta, QStringLiteral("--cuenta"), QStringLiteral("Banco")} +
                                                     c.opciones,
                                                 home.path());
        EXPECT_EQ(r.codigo, c.codigo) << c.caso << "\n" << qPrintable(r.salida) << qPrintable(r.errores);
        EXPECT_EQ(Apuntes(carpeta), c.apuntes) << c.caso;
        for (const QString &e : c.errores)
            EXPECT_TRUE(r.errores.contains(e)) << c.caso << ": falta «" << qPrintable(e) << "» en\n" << qPrintable(r.errores);
        for (const QString &s : c.salida)
            EXPECT_TRUE(r.salida.contains(s)) << c.caso << ": falta «" << qPrintable(s) << "» en\n" << qPrintable(r.salida);
        // When nothing stays stored, the output must not report any row as ";importado".
        if (c.apuntes == 0) {
            EXPECT_FALSE(r.salida.contains(QStringLiteral(";importado"))) << c.caso << "\n" << qPrintable(r.salida);
        }
        // No stored entry may carry a date past 2100, so an impossible date such as 99999999
        // cannot have been saved as some far-future one.
        EXPECT_EQ(Valor(carpeta, QStringLiteral("SELECT count(*) FROM BdApuntes WHERE Fecha > '2100'")), 0) << c.caso;
    }
}

// Sin --contabilidad, la de la mayoría de los apuntes de la cuenta; si la cuenta no tiene,
// la que guarda el diario; si tampoco, la primera por nombre. Y se dice cuál.
TEST(OrdenImportar, SinContabilidadLaDeLaMayoriaDeLosApuntesDeLaCuenta)
{
    QTemporaryDir home;
    // Temporary program folder. The imports below run with its path as home, and the third one
    // runs after options are saved through Opciones in this process.
    pruebas::CarpetaProgramaTemporal programa;
    const QString carpeta = home.filePath(QStringLiteral("Datos"));
    CarpetaConBanco(carpeta);
    qint64 casa = 0;
    {
        tExcepcion::Instancia().FijarRegistroActivo(false);
        TFormDatos d;
        d.FijarCarpetaDatos(carpeta);
        d.Iniciar();
        {
            tUsoConexion uso(d.DbVelquin);
            tTransaccion t(d.DbVelquin);
            // Two bookkeepings with IndConta 2 and 3. 'Apartamento de la playa' sorts before
            // 'Casa' by name.
            d.DbVelquin.Ejecutar(QStringLiteral("INSERT INTO BdContas (Conta, ContaAbrev, NumApuntes, IndConta) VALUES "
                                                "('Apartamento de la playa', 'Playa', 0, 2), ('Casa', 'Casa', 0, 3)"));
            t.Confirmar();
        }
        // The IndConta just inserted for 'Casa'.
        casa = 3;
        // Only Tarjeta receives earlier entries. Banco and Nueva stay empty, which drives the
        // fallbacks tested later.
        const qint64 tarjeta = pruebas::AnadirCuenta(d, QStringLiteral("Tarjeta"), Dinero());
        pruebas::AnadirCuenta(d, QStringLiteral("Nueva"), Dinero());
        tUsoConexion uso(d.DbVelquin);
        tSentencia s(d.DbVelquin, QStringLiteral("SELECT pClase, IndGrupo FROM BdGrupos WHERE Grupo <> 'Traspasos' LIMIT 1"));
        ASSERT_TRUE(s.Paso());
        // Two entries in Casa and one in bookkeeping 2 make Casa the majority for Tarjeta.
        for (qint64 conta : {casa, casa, qint64(2)}) {
            pruebas::DatosApunte a;
            a.conta = conta;
            a.cuenta = tarjeta;
            a.clase = s.Entero(0);
            a.grupo = s.Entero(1);
            a.fecha = QDate(2024, 1, 10);
            a.importe = Dinero::DesdeUnidades(5);
            a.concepto = QStringLiteral("Anterior");
            ASSERT_NE(pruebas::AnadirApunte(d, a), 0);
        }
        tExcepcion::Instancia().FijarRegistroActivo(true);
    }
    const QString csv = Escribir(home, QStringLiteral("tarjeta.csv"), "Fecha;Concepto;Importe\n01/02/2024;Compra;-1,00\n");
    auto importar = [&](const QString &cuenta) {
        return EjecutarVelquin({QStringLiteral("importar"), csv, QStringLiteral("--carpeta"), carpeta,
                                QStringLiteral("--cuenta"), cuenta},
                               programa.Ruta());
    };
    // Returns the pConta of the 'Compra' row in the named account. The name is pasted straight
    // into the SQL text.
    auto contaDeLaCompra = [&](const QString &cuenta) {
        return Valor(carpeta, QStringLiteral("SELECT a.pConta FROM BdApuntes a JOIN BdCuentas c ON c.IndCuenta = a.pCuenta "
                                             "WHERE a.Concepto = 'Compra' AND c.Cuenta = '%1'")
                                  .arg(cuenta));
    };
    ResultadoOrden r = importar(QStringLiteral("Tarjeta"));
    ASSERT_EQ(r.codigo, 0) << qPrintable(r.errores);
    EXPECT_TRUE(r.salida.contains(QStringLiteral("Contabilidad: Casa (la de la mayoría de los apuntes de la cuenta)."))) << qPrintable(r.salida);
    EXPECT_EQ(contaDeLaCompra(QStringLiteral("Tarjeta")), casa);

    // Cuenta sin apuntes: sin contabilidad guardada en el diario, la primera por nombre.
    r = importar(QStringLiteral("Banco"));
    ASSERT_EQ(r.codigo, 0) << qPrintable(r.errores);
    EXPECT_TRUE(r.salida.contains(QStringLiteral("Contabilidad: Apartamento de la playa (la primera por nombre")))
        << qPrintable(r.salida);
    // 2 is the IndConta of 'Apartamento de la playa'.
    EXPECT_EQ(contaDeLaCompra(QStringLiteral("Banco")), 2);

    // Con la del diario guardada, esa.
    Opciones().Cargar();
    Opciones().FijarContaFiltroApuntes(qint32(casa));
    Opciones().Guardar();
    r = importar(QStringLiteral("Nueva"));
    ASSERT_EQ(r.codigo, 0) << qPrintable(r.errores);
    EXPECT_TRUE(r.salida.contains(QStringLiteral("Contabilidad: Casa (la del diario"))) << qPrintable(r.salida);
    EXPECT_EQ(contaDeLaCompra(QStringLiteral("Nueva")), casa);
}

// Un `velquin importar` cortado a mitad de la lectura de un OFX grande (kill -9) no deja
// copias del extracto en la carpeta temporal compartida; la carpeta privada que deja se
// borra en la lectura siguiente.
TEST(OrdenImportar, UnaLecturaCortadaNoDejaCopiasDelExtracto)
{
    // compartida is passed as TMPDIR, so any copy placed in the system temporary folder lands
    // there and can be detected.
    QTemporaryDir home, compartida;
    const QString carpeta = home.filePath(QStringLiteral("Datos"));
    CarpetaConBanco(carpeta);
    QByteArray movimientos;
    for (int i = 0; i < 40000; ++i) // unos segundos de lectura: da tiempo a cortarla
        movimientos += "<STMTTRN>\n<TRNTYPE>DEBIT\n<DTPOSTED>20240201\n<TRNAMT>-1.00\n<FITID>G" + QByteArray::number(i) +
                       "\n<NAME>COMPRA " + QByteArray::number(i) + "\n</STMTTRN>\n";
    // An empty movement list gives just the header and footer. The 40000 movements are spliced in
    // right after the <BANKTRANLIST> tag.
    QByteArray grande = OfxDeMovimientos({});
    grande.replace("<BANKTRANLIST>\n", QByteArray("<BANKTRANLIST>\n" + movimientos));
    const QString fichero = Escribir(home, QStringLiteral("grande.ofx"), grande);

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // VELQUIN_HOME points the child at home, where its private folder TempExtractos/<pid> is
    // expected.
    env.insert(QStringLiteral("VELQUIN_HOME"), home.path());
    env.insert(QStringLiteral("TMPDIR"), compartida.path());
    p.setProcessEnvironment(env);
    // --simular leaves the data folder untouched, so only the reading is exercised.
    p.start(QStringLiteral(VELQUIN_EJECUTABLE), {QStringLiteral("importar"), fichero, QStringLiteral("--carpeta"), carpeta,
                                                  QStringLiteral("--cuenta"), QStringLiteral("Banco"),
                                                  QStringLiteral("--simular")});
    ASSERT_TRUE(p.waitForStarted());
    const QString privada = home.filePath(QStringLiteral("TempExtractos/%1").arg(p.processId()));
    // En cuanto empieza a leer (existe su carpeta privada), se corta.
    QElapsedTimer reloj;
    reloj.start();
    // Polls every 5 ms until the private folder appears, the process stops, or 60 seconds pass.
    while (!QFileInfo::exists(privada) && p.state() == QProcess::Running && reloj.elapsed() < 60000)
        p.waitForFinished(5);
    ASSERT_TRUE(QFileInfo::exists(privada)) << "la lectura no llegó a empezar";
    // Together with the previous assert, this makes sure the kill lands during the read, not
    // before it starts or after it ends.
    ASSERT_EQ(p.state(), QProcess::Running) << "la lectura terminó antes de cortarla";
    ::kill(pid_t(p.processId()), SIGKILL);
    p.waitForFinished();
    // Hidden entries are listed too, so a dot-file copy would also fail the check. The names are
    // printed on failure.
    EXPECT_TRUE(QDir(compartida.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
        << qPrintable(QDir(compartida.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).join(' '));
    // Leftover files in the private folder are allowed only while each stays under a quarter of
    // the statement's size.
    for (const QFileInfo &f : QDir(privada).entryInfoList(QDir::Files | QDir::Hidden))
        EXPECT_LT(f.size(), grande.size() / 4) << qPrintable(f.fileName()); // a lo sumo un trozo, no el extracto

    // La lectura siguiente borra lo que quedó de la cortada.
    const ResultadoOrden r = EjecutarVelquin({QStringLiteral("importar"), kMuestras + QStringLiteral("/extracto_v1.ofx"),
                                              QStringLiteral("--carpeta"), carpeta, QStringLiteral("--cuenta"),
                                              QStringLiteral("Banco"), QStringLiteral("--simular")},
                                             home.path());
    EXPECT_EQ(r.codigo, 0) << qPrintable(r.errores);
    EXPECT_FALSE(QFileInfo::exists(privada));
}
