/*
 * Exercises the system utilities: locale-dependent date, time and number formats, and calendar
 * arithmetic and conversion to and from serial days. It also covers path joining and masks,
 * listing, copying and deleting files, all-or-nothing writes, currency and country lookup, and
 * launching associated programs. The small free helpers build dates and inspect files without
 * going through the code under test. Three fixtures hold the shared state: FormatosTest puts the
 * es_ES formats back, CarpetaTest fills a temporary folder, and ProgramasTest points PATH and the
 * XDG variables at a fake desktop and restores them afterwards.
 */
#include <gtest/gtest.h>
#include <QIODevice>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include "core/comun/Excepcion.h"
#include "core/comun/FormatosPrograma.h"
#include "core/comun/Reloj.h"
#include "core/comun/UtilSistema.h"
#include "support/DiscoPequeno.h"
#include "support/Respondedor.h"

using namespace velquin;
using velquin::pruebas::CarpetaProgramaTemporal;
using velquin::pruebas::DiscoPequeno;
using velquin::pruebas::Respondedor;

// Textos legibles en los mensajes de fallo.
static void PrintTo(const QString &texto, std::ostream *os)
{
    *os << '"' << texto.toStdString() << '"';
}

namespace {

QDateTime FH(int a, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(a, m, d), QTime(h, min));
}

bool Escribir(const QString &ruta, const QByteArray &contenido)
{
    QFile f(ruta);
    // True only if the file opened and every byte was written, so a short write counts as a
    // failure.
    return f.open(QIODevice::WriteOnly) && f.write(contenido) == contenido.size();
}

QByteArray Leer(const QString &ruta)
{
    QFile f(ruta);
    // A file that cannot be opened reads as empty, just like an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Permisos de un fichero (0600, 0644...).
unsigned Modo(const QString &ruta)
{
    struct stat st {};
    // A failed stat gives 0. The mask 07777 keeps the setuid, setgid and sticky bits along with
    // the permissions, so a stray special bit makes an equality check fail.
    return ::stat(QFile::encodeName(ruta).constData(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0u;
}

QStringList Nombres(const QString &carpeta)
{
    // Includes hidden entries and folders but not . and .., sorted by name. Tests compare the
    // whole list, so any leftover temporary file shows up.
    return QDir(carpeta).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Espera a que se cumpla una condición (procesos arrancados aparte).
bool EsperarHasta(const std::function<bool()> &condicion, int ms = 10000)
{
    // The condition is polled every 10 ms. After the deadline (10 s by default) the result is
    // false, so a launched program that never acts fails the test instead of hanging.
    QDeadlineTimer limite(ms);
    while (!condicion()) {
        if (limite.hasExpired())
            return false;
        QThread::msleep(10);
    }
    return true;
}

// Restablece los formatos de es_ES al acabar.
class FormatosTest : public ::testing::Test {
protected:
    // The formats are shared program state, so they are reset after every test, whichever locale
    // it left set.
    void TearDown() override { FijarFormatosPrograma(QLocale(QStringLiteral("es_ES"))); }
};

// With es_ES the day comes first. With en_US MesPrimero is true and the month moves to the front,
// but the month names stay Spanish. A year below 1000 gets no padding, and an invalid date gives
// empty text.
TEST_F(FormatosTest, FechaLargaYAbreviadaSegunOrdenDelDia)
{
    FijarFormatosPrograma(QLocale(QStringLiteral("es_ES")));
    EXPECT_EQ(FechaLarga(QDate(2004, 3, 5)), QStringLiteral("5 de Marzo de 2004"));
    EXPECT_EQ(FechaAbreviada(QDate(2004, 3, 5)), QStringLiteral("5-Mar-2004"));
    EXPECT_EQ(FechaLarga(QDate(987, 12, 25)), QStringLiteral("25 de Diciembre de 987"));

    FijarFormatosPrograma(QLocale(QStringLiteral("en_US")));
    ASSERT_TRUE(MesPrimero());
    // Los nombres de los meses siguen siendo los de la configuración del programa.
    EXPECT_EQ(FechaLarga(QDate(2004, 3, 5)), QStringLiteral("Marzo 5, 2004"));
    EXPECT_EQ(FechaAbreviada(QDate(2004, 3, 5)), QStringLiteral("Mar-5-2004"));
    EXPECT_EQ(FechaLarga(QDate()), QString());
}

TEST(Fechas, NombresDeMesesYDias)
{
    const QStringList meses = {"Enero", "Febrero", "Marzo", "Abril", "Mayo", "Junio", "Julio",
                               "Agosto", "Septiembre", "Octubre", "Noviembre", "Diciembre"};
    for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(NombreMes(m), meses[m - 1]);
    // Month numbers outside 1 to 12 give empty text.
    EXPECT_EQ(NombreMes(0), QString());
    EXPECT_EQ(NombreMes(13), QString());
    EXPECT_EQ(NombreMes(QDate(2024, 8, 31)), QStringLiteral("Agosto"));
    EXPECT_EQ(NombreDia(QDate(2004, 3, 5)), QStringLiteral("Viernes"));
    EXPECT_EQ(NombreDia(QDate(2024, 1, 7)), QStringLiteral("Domingo"));

    // FijarAhora fixes the current time that AnyoActual and MesActual read. An invalid QDateTime
    // afterwards puts back the real clock.
    FijarAhora(FH(2023, 11, 30, 23, 59));
    EXPECT_EQ(AnyoActual(), 2023);
    EXPECT_EQ(MesActual(), 11);
    FijarAhora(QDateTime());
}

// The date format is always one of two patterns, chosen by whether the locale puts the month
// before the day. For example ko_KR counts as month first because M comes before d. The time
// format always has two-digit hours and ':' as separator, and it keeps the locale's AM/PM and its
// position.
TEST_F(FormatosTest, FormatosDeFechaYHoraSegunLaConfiguracion)
{
    struct Caso {
        const char *locale;
        bool mesPrimero;
        QString hora;
    };
    const Caso casos[] = {
        {"es_ES", false, "HH:mm"},    // H:mm
        {"en_US", true, "hh:mm AP"},  // h:mm AP
        {"de_DE", false, "HH:mm"},    // ya con dos letras
        {"fi_FI", false, "HH:mm"},    // H.mm: el separador pasa a ":"
        {"ko_KR", true, "AP hh:mm"},  // yy. M. d.: la M va antes que la d
        {"sv_SE", true, "HH:mm"},     // yyyy-MM-dd
    };
    for (const Caso &c : casos) {
        FijarFormatosPrograma(QLocale(QString::fromLatin1(c.locale)));
        EXPECT_EQ(MesPrimero(), c.mesPrimero) << c.locale;
        EXPECT_EQ(FormatoFechaPrograma(), c.mesPrimero ? "mm/dd/yyyy" : "dd/mm/yyyy") << c.locale;
        EXPECT_EQ(FormatoHoraQt(), c.hora) << c.locale;
    }
    FijarFormatosPrograma(QLocale(QStringLiteral("es_ES")));
    // Both hour and minute are padded to two digits.
    EXPECT_EQ(HoraATexto(QTime(7, 5)), QStringLiteral("07:05"));
}

// Adding months keeps the day when it exists and otherwise falls back to the last day of the
// target month, for example 31 plus one month becomes February 29 in a leap year and 28 otherwise.
// Thirteen months carries over the year as well.
TEST(Fechas, SumarMeses)
{
    struct Caso {
        int meses;
        QDate desde;
        QDate esperado;
    };
    const Caso casos[] = {
        {1, {2004, 1, 31}, {2004, 2, 29}},
        {1, {2003, 1, 31}, {2003, 2, 28}},
        {-1, {2003, 3, 31}, {2003, 2, 28}},
        {-1, {2004, 3, 31}, {2004, 2, 29}},
        {-12, {2004, 2, 29}, {2003, 2, 28}},
        {-12, {2010, 6, 15}, {2009, 6, 15}},
        {12, {2010, 6, 15}, {2011, 6, 15}},
        {13, {2003, 12, 31}, {2005, 1, 31}},
        {-13, {2004, 1, 15}, {2002, 12, 15}},
        {-1, {2004, 1, 10}, {2003, 12, 10}},
        {11, {2004, 1, 31}, {2004, 12, 31}},
        {1, {2004, 10, 31}, {2004, 11, 30}},
        {-24, {2000, 1, 1}, {1998, 1, 1}},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(SumarMeses(c.meses, c.desde), c.esperado) << c.meses << " " << qPrintable(c.desde.toString());

    // La hora se pierde; con cero meses queda la fecha sin hora.
    EXPECT_EQ(SumarMeses(0, FH(2004, 5, 17, 13, 45)), FH(2004, 5, 17));
    EXPECT_EQ(SumarMeses(1, FH(2004, 1, 31, 8, 0)), FH(2004, 2, 29));
}

// SumarAnyos moves February 29 to February 28 in years that are not leap years, including 1900,
// and drops the time. SumarDias counts whole days and keeps the time.
TEST(Fechas, SumarAnyosYDias)
{
    EXPECT_EQ(SumarAnyos(1, QDate(2004, 2, 29)), QDate(2005, 2, 28));
    EXPECT_EQ(SumarAnyos(4, QDate(2004, 2, 29)), QDate(2008, 2, 29));
    EXPECT_EQ(SumarAnyos(-4, QDate(2004, 2, 29)), QDate(2000, 2, 29));
    EXPECT_EQ(SumarAnyos(-104, QDate(2004, 2, 29)), QDate(1900, 2, 28));
    EXPECT_EQ(SumarAnyos(2, FH(2004, 7, 1, 10, 30)), FH(2006, 7, 1));

    // SumarDias conserva la hora.
    EXPECT_EQ(SumarDias(1, FH(2004, 2, 28, 10, 30)), FH(2004, 2, 29, 10, 30));
    EXPECT_EQ(SumarDias(-60, QDate(2004, 3, 1)), QDate(2004, 1, 1));
}

TEST(Fechas, DiasDelMesYDiasEntre)
{
    // Leap years follow the Gregorian rule: 2000 is one, 1900 and 2003 are not.
    EXPECT_EQ(DiasDelMes(QDate(2000, 2, 10)), 29);
    EXPECT_EQ(DiasDelMes(QDate(1900, 2, 1)), 28);
    EXPECT_EQ(DiasDelMes(QDate(2004, 2, 1)), 29);
    EXPECT_EQ(DiasDelMes(QDate(2003, 2, 28)), 28);
    EXPECT_EQ(DiasDelMes(QDate(2003, 4, 5)), 30);
    EXPECT_EQ(DiasDelMes(QDate(2003, 12, 5)), 31);

    // DiasEntre counts calendar days and ignores the time. 23:59 to 00:01 the next day is 1, the
    // reverse is -1, and two times on the same day give 0.
    EXPECT_EQ(DiasEntre(FH(2024, 3, 5, 23, 59), FH(2024, 3, 6, 0, 1)), 1);
    EXPECT_EQ(DiasEntre(FH(2024, 3, 6, 0, 1), FH(2024, 3, 5, 23, 59)), -1);
    EXPECT_EQ(DiasEntre(FH(2024, 3, 5, 0, 0), FH(2024, 3, 5, 23, 59)), 0);
    EXPECT_EQ(DiasEntre(QDate(2023, 12, 31), QDate(2024, 12, 31)), 366);
}

// Serial days count from the first case's date as day 0, and the fraction is the time of day, so
// 2.25 is 06:00 two days later. For negatives the fraction still counts forward within the day:
// -1.25 is 06:00 on day -1, not 18:00 on day -2.
TEST(Fechas, DiasDesdeLaFechaBase)
{
    struct Caso {
        double dias;
        QDateTime fecha;
    };
    const Caso casos[] = {
        {0.0, FH(1899, 12, 30)},
        {1.0, FH(1899, 12, 31)},
        {2.25, FH(1900, 1, 1, 6, 0)},
        {-1.25, FH(1899, 12, 29, 6, 0)},
        {45000.0, FH(2023, 3, 15)},
        {45356.5, FH(2024, 3, 5, 12, 0)},
    };
    for (const Caso &c : casos) {
        EXPECT_EQ(FechaHoraDesdeDias(c.dias), c.fecha) << c.dias;
        EXPECT_DOUBLE_EQ(DiasDesdeFechaHora(c.fecha), c.dias) << c.dias;
    }
    // FechaDesdeDias drops the fraction, so .99 stays on the same day.
    EXPECT_EQ(FechaDesdeDias(45356.99), QDate(2024, 3, 5));
    EXPECT_EQ(DiasDesdeFecha(QDate(2024, 3, 5)), 45356.0);
    // Valores imposibles (un fichero dañado) no dan una fecha.
    EXPECT_FALSE(FechaHoraDesdeDias(std::nan("")).isValid());
    EXPECT_FALSE(FechaHoraDesdeDias(1e300).isValid());
    // 23:59:59.9999 redondea al día siguiente.
    EXPECT_EQ(FechaHoraDesdeDias(1.9999999999), FH(1900, 1, 1));
}

// UnirRuta trims spaces from both parts and collapses doubled slashes. It resolves . and .. and
// keeps a leading slash in the name from restarting at the root. An empty or relative folder is
// taken from the current directory, and a trailing slash on the name is kept.
TEST(Ficheros, UnirRuta)
{
    const QString actual = QDir::currentPath();
    struct Caso {
        QString carpeta, nombre, esperado;
    };
    const Caso casos[] = {
        {"/a/b", "c.dat", "/a/b/c.dat"},
        {"/a/b/", "Bd*.*", "/a/b/Bd*.*"},
        {"/a//b", "c", "/a/b/c"},
        {"/a/b/", "/c", "/a/b/c"},
        {"  /a/b", "c  ", "/a/b/c"},
        {"/a/./b/../c", "d", "/a/c/d"},
        {"", "  x.txt ", actual + "/x.txt"},
        {"rel", "f", actual + "/rel/f"},
        {"/a", "sub/", "/a/sub/"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(UnirRuta(c.carpeta, c.nombre), c.esperado) << qPrintable(c.carpeta + "|" + c.nombre);
}

// The "*.*" mask also matches names with no dot and hidden names. Matching ignores case, ? stands
// for exactly one character, and + and brackets are taken literally.
TEST(Ficheros, Mascaras)
{
    struct Caso {
        QString nombre, mascara;
        bool coincide;
    };
    const Caso casos[] = {
        {"BdApuntes.dat", "*.*", true},  {"sinext", "*.*", true},       {".oculto", "*.*", true},
        {"BdApuntes.dat", "Bd*.*", true}, {"BDAPUNTES.DAT", "bd*.*", true}, {"Bdx", "Bd*.*", true},
        {"xBd.dat", "Bd*.*", false},     {"a.dat", "*.dat", true},        {"a.datos", "*.dat", false},
        {"a1.txt", "a?.txt", true},      {"a12.txt", "a?.txt", false},    {"a+b(1).txt", "a+b(1).txt", true},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(CoincideMascara(c.nombre, c.mascara), c.coincide) << qPrintable(c.nombre + " " + c.mascara);
}

class CarpetaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        raiz = carpeta.Ruta() + QStringLiteral("/origen");
        // A folder named like a data file checks that listing, copying and deleting by mask skip
        // folders.
        QDir().mkpath(raiz + QStringLiteral("/subcarpeta.dat"));
        for (const char *n : {"BdApuntes.dat", "BdCuentas.dat", "notas.txt", "sinext", ".oculto"})
            ASSERT_TRUE(Escribir(raiz + "/" + n, QByteArray("contenido de ") + n));
    }
    CarpetaProgramaTemporal carpeta;
    QString raiz;
};

TEST_F(CarpetaTest, ListarYExisteFichero)
{
    QStringList lista{QStringLiteral("previo")};
    // Results are appended after what the list already held. Folders are skipped, hidden files are
    // included, and a missing folder adds nothing.
    ListarFicheros(raiz + QStringLiteral("/*.*"), lista);
    // Se añade a la lista; sin carpetas y con los ocultos.
    EXPECT_EQ(lista, QStringList({"previo", raiz + "/.oculto", raiz + "/BdApuntes.dat", raiz + "/BdCuentas.dat",
                                  raiz + "/notas.txt", raiz + "/sinext"}));
    lista.clear();
    ListarFicheros(raiz + QStringLiteral("/*.dat"), lista);
    EXPECT_EQ(lista, QStringList({raiz + "/BdApuntes.dat", raiz + "/BdCuentas.dat"}));
    lista.clear();
    ListarFicheros(raiz + QStringLiteral("/no-existe/*.*"), lista);
    EXPECT_TRUE(lista.isEmpty());

    EXPECT_TRUE(ExisteFichero(raiz + QStringLiteral("/Bd*.*")));
    // Unlike ListarFicheros, ExisteFichero also matches folders, and it accepts a plain folder
    // path as well. Blank text gives false.
    EXPECT_TRUE(ExisteFichero(raiz + QStringLiteral("/subcarpeta.*"))); // también carpetas
    EXPECT_TRUE(ExisteFichero(raiz + QStringLiteral("/notas.txt")));
    EXPECT_TRUE(ExisteFichero(raiz));
    EXPECT_FALSE(ExisteFichero(raiz + QStringLiteral("/*.bck")));
    EXPECT_FALSE(ExisteFichero(raiz + QStringLiteral("/no-existe/*.*")));
    EXPECT_FALSE(ExisteFichero(QStringLiteral("  ")));
}

TEST_F(CarpetaTest, CopiarSustituyeSinDejarFicherosAMedias)
{
    const QString destino = carpeta.Ruta() + QStringLiteral("/destino/nueva");
    const QDateTime antigua = FH(2001, 2, 3, 4, 5);
    {
        // The source is given an old modification time so the copy can be checked to keep it.
        QFile f(raiz + QStringLiteral("/BdApuntes.dat"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(antigua, QFileDevice::FileModificationTime));
    }
    // La carpeta de destino se crea.
    EXPECT_TRUE(CopiarFicheros(raiz, QStringLiteral("Bd*.*"), destino));
    EXPECT_EQ(Nombres(destino), QStringList({"BdApuntes.dat", "BdCuentas.dat"}));
    EXPECT_EQ(Leer(destino + "/BdApuntes.dat"), QByteArray("contenido de BdApuntes.dat"));
    EXPECT_EQ(QFileInfo(destino + "/BdApuntes.dat").lastModified(), antigua);

    // Una segunda copia sustituye lo que había, también si era de solo lectura.
    ASSERT_TRUE(Escribir(destino + "/BdCuentas.dat", QByteArray(100000, 'x')));
    // The old destination is read-only and far longer than the new content. The copy must still
    // replace it, and leave exactly "nuevo" with no leftover bytes.
    QFile::setPermissions(destino + "/BdCuentas.dat", QFileDevice::ReadOwner);
    ASSERT_TRUE(Escribir(raiz + "/BdCuentas.dat", "nuevo"));
    EXPECT_TRUE(CopiarFicheros(raiz, QStringLiteral("*.*"), destino));
    EXPECT_EQ(Leer(destino + "/BdCuentas.dat"), QByteArray("nuevo"));
    EXPECT_EQ(Nombres(destino),
              QStringList({".oculto", "BdApuntes.dat", "BdCuentas.dat", "notas.txt", "sinext"}));

    // Nada que copiar no es un fallo; un destino ocupado por una carpeta sí.
    EXPECT_TRUE(CopiarFicheros(raiz, QStringLiteral("*.bck"), destino));
    ASSERT_TRUE(QFile::remove(destino + "/notas.txt"));
    // A folder now sits where notas.txt would be copied. The copy must fail and leave the folder
    // as it is.
    QDir().mkpath(destino + "/notas.txt");
    EXPECT_FALSE(CopiarFicheros(raiz, QStringLiteral("notas.txt"), destino));
    EXPECT_TRUE(QFileInfo(destino + "/notas.txt").isDir());
}

// Un fichero se escribe entero o no se escribe: el anterior se queda como estaba
// ante cualquier fallo, lo nuevo es solo del usuario y no quedan temporales.
TEST_F(CarpetaTest, FicheroEnteroONada)
{
    const QString f = raiz + QStringLiteral("/notas.txt");
    // The listing must match exactly, so any temporary file left behind by a write fails the
    // check.
    const auto sinTemporales = [&] { return Nombres(raiz) == QStringList({".oculto", "BdApuntes.dat", "BdCuentas.dat",
                                                                           "notas.txt", "sinext", "subcarpeta.dat"}); };
    // A newly written file gets mode 0600, readable and writable only by its owner.
    EscribirFicheroEntero(f, "nuevo");
    EXPECT_EQ(Leer(f), QByteArray("nuevo"));
    EXPECT_EQ(Modo(f), 0600u);
    EXPECT_TRUE(sinTemporales());

    // Sin confirmar, nada cambia.
    {
        // Destroying a tFicheroEntero without calling Confirmar keeps the previous contents.
        tFicheroEntero e(f);
        e.Escribir("a medias");
    }
    EXPECT_EQ(Leer(f), QByteArray("nuevo"));
    EXPECT_TRUE(sinTemporales());

    // Un enlace simbólico sigue siéndolo: se sustituye el fichero al que apunta.
    const QString enlace = carpeta.Ruta() + QStringLiteral("/enlace.txt");
    ASSERT_TRUE(QFile::link(f, enlace));
    EscribirFicheroEntero(enlace, "por el enlace");
    EXPECT_TRUE(QFileInfo(enlace).isSymLink());
    EXPECT_EQ(Leer(f), QByteArray("por el enlace"));

    // Lo que no se puede escribir lanza un error de E/S con su causa en español.
    struct Caso {
        QString ruta;
        QString causa;
    };
    // root ignores file permissions, so when running as root the read-only case is given an empty
    // path and skipped.
    QFile::setPermissions(raiz + QStringLiteral("/sinext"), QFileDevice::ReadOwner);
    const bool root = geteuid() == 0;
    const QList<Caso> casos = {
        {raiz + QStringLiteral("/subcarpeta.dat"), QStringLiteral("es una carpeta")},
        {raiz + QStringLiteral("/no-existe/x.txt"), QStringLiteral("la carpeta no existe")},
        {root ? QString() : raiz + QStringLiteral("/sinext"), QStringLiteral("no tiene permiso")},
    };
    for (const Caso &c : casos) {
        if (c.ruta.isEmpty())
            continue;
        // ADD_FAILURE catches a write that should have thrown but returned normally.
        try {
            EscribirFicheroEntero(c.ruta, "x");
            ADD_FAILURE() << c.ruta.toStdString();
        } catch (const EErrorES &e) {
            EXPECT_TRUE(e.Mensaje().endsWith(QStringLiteral(": ") + c.causa)) << e.Mensaje().toStdString();
        }
    }
    // The failed write to the read-only file left its old contents.
    EXPECT_EQ(Leer(raiz + QStringLiteral("/sinext")), QByteArray("contenido de sinext"));
}

// Needs a small disk that can be filled on purpose. Without it the test is skipped rather than
// failed.
TEST(FicheroEntero, DiscoLlenoConservaElAnterior)
{
    DiscoPequeno disco;
    if (!disco.Montado())
        GTEST_SKIP() << "no se puede montar un disco pequeño (hace falta ser administrador)";
    const QString f = disco.Fichero(QStringLiteral("informe.csv"));
    const QByteArray anterior(12704, 'a');
    EscribirFicheroEntero(f, anterior);
    // The disk is filled after the first contents are written, so each later write runs out of
    // space.
    disco.Llenar();

    // Escrito de una vez, por partes o a través de un QIODevice (el PDF).
    const QByteArray nuevo(12704, 'n');
    // Three ways to write: all at once, in four parts of 12704 bytes, and through Dispositivo
    // while ignoring what write returns. In the last case the lack of space must still be reported
    // at Confirmar.
    const QList<std::function<void()>> escrituras = {
        [&] { EscribirFicheroEntero(f, nuevo); },
        [&] {
            tFicheroEntero e(f);
            for (int i = 0; i < 4; ++i)
                e.Escribir(nuevo);
            e.Confirmar();
        },
        [&] {
            tFicheroEntero e(f);
            e.Dispositivo()->write(nuevo); // el que escribe no mira el resultado
            e.Confirmar();
        },
    };
    for (const auto &escribir : escrituras) {
        try {
            escribir();
            ADD_FAILURE() << "se esperaba EErrorES";
        } catch (const EErrorES &e) {
            EXPECT_EQ(TextoErrorSistema(e.Codigo()), QStringLiteral("El disco está lleno"));
            EXPECT_TRUE(e.Mensaje().endsWith(QStringLiteral(": el disco está lleno"))) << e.Mensaje().toStdString();
        }
        EXPECT_EQ(Leer(f), anterior);
        // Only the filler and the original file remain, so no temporary file survives a failed
        // write.
        EXPECT_EQ(QDir(disco.Ruta()).entryList(QDir::Files | QDir::Hidden), QStringList({".relleno", "informe.csv"}));
    }

    // Lo que se añade a un fichero (el registro de errores) va entero o no va.
    const QString registro = disco.Fichero(QStringLiteral("registro.txt"));
    // Space is freed first so the first append fits. That append creates the file with mode 0600.
    disco.Vaciar();
    AnadirAFichero(registro, "primera línea\n");
    EXPECT_EQ(Modo(registro), 0600u);
    disco.Llenar();
    // A 20000-byte append that does not fit throws, and the file keeps only its first line.
    EXPECT_THROW(AnadirAFichero(registro, QByteArray(20000, 'x')), EErrorES);
    EXPECT_EQ(Leer(registro), QByteArray("primera línea\n"));
}

TEST_F(CarpetaTest, BorrarSoloLosQueCoinciden)
{
    // Deleting by mask removes only matching files. The folder survives even "*.*", a trailing
    // slash on the folder is accepted, and a missing folder counts as success.
    EXPECT_TRUE(BorrarFicheros(raiz, QStringLiteral("Bd*.*")));
    EXPECT_EQ(Nombres(raiz), QStringList({".oculto", "notas.txt", "sinext", "subcarpeta.dat"}));
    EXPECT_TRUE(BorrarFicheros(raiz + "/", QStringLiteral("*.*")));
    EXPECT_EQ(Nombres(raiz), QStringList({"subcarpeta.dat"}));
    EXPECT_TRUE(BorrarFicheros(raiz + "/no-existe", QStringLiteral("*.*")));
}

TEST_F(CarpetaTest, NombreFicheroValidoYUnidad)
{
    // A name is valid when its folder exists and it is not a folder itself. An existing file and a
    // new name both qualify, and the check does not create the new file.
    EXPECT_FALSE(NombreFicheroValido(QStringLiteral("   ")));
    EXPECT_FALSE(NombreFicheroValido(raiz + QStringLiteral("/no-existe/copia.bck")));
    EXPECT_TRUE(NombreFicheroValido(raiz + QStringLiteral("/notas.txt")));
    EXPECT_FALSE(NombreFicheroValido(raiz + QStringLiteral("/subcarpeta.dat")));
    const QString nuevo = raiz + QStringLiteral("/nueva copia.bck");
    EXPECT_TRUE(NombreFicheroValido(nuevo));
    EXPECT_FALSE(QFileInfo::exists(nuevo));

    // A missing folder or an empty path is not ready.
    EXPECT_TRUE(UnidadPreparada(raiz));
    EXPECT_TRUE(UnidadPreparada(QStringLiteral("/")));
    EXPECT_FALSE(UnidadPreparada(QStringLiteral("/no/existe/unidad")));
    EXPECT_FALSE(UnidadPreparada(QString()));
}

TEST(Moneda, SimboloYPaisDelSistema)
{
    // The forms without arguments use the process's default locale, so these two checks expect a
    // Spanish one.
    EXPECT_EQ(MonedaSistema(), QStringLiteral("€"));
    EXPECT_EQ(PaisSistema(), QStringLiteral("España"));
    struct Caso {
        const char *locale;
        QString moneda, pais;
    };
    // "C" has no currency or country and gives empty text for both.
    const Caso casos[] = {
        {"ca_ES", "€", "España"},          {"en_US", "$", "Estados Unidos"}, {"fr_FR", "€", "France"},
        {"de_CH", "CHF", "Schweiz"},       {"es_MX", "$", "México"},         {"C", "", ""},
    };
    for (const Caso &c : casos) {
        const QLocale l(QString::fromLatin1(c.locale));
        EXPECT_EQ(MonedaSistema(l), c.moneda) << c.locale;
        EXPECT_EQ(PaisSistema(l), c.pais) << c.locale;
    }
    // A currency symbol of up to six characters is kept, and one of seven gives empty text.
    EXPECT_EQ(SimboloMonedaCorto(QStringLiteral("123456")), QStringLiteral("123456"));
    EXPECT_EQ(SimboloMonedaCorto(QStringLiteral("1234567")), QString());
}

// Números escritos: los miles se leen como miles, nunca como decimales; lo que
// no se puede leer sin dudas se rechaza diciendo cómo se ha leído.
TEST(Numeros, LecturaConLosSeparadoresDeLaConfiguracion)
{
    // valor is checked only when motivo is null. Otherwise the reading must fail with a notice
    // containing motivo.
    struct Caso {
        const char *locale;
        const char *texto;
        double valor;       // si se lee
        const char *motivo; // si se rechaza: parte del motivo
    };
    const Caso casos[] = {
        {"es_ES", "1.250,00", 1250, nullptr},
        {"es_ES", "1.250", 1250, nullptr},
        {"es_ES", "150.000", 150000, nullptr},
        {"es_ES", "1.250,75", 1250.75, nullptr},
        {"es_ES", "-12.345.678,5", -12345678.5, nullptr},
        {"es_ES", "1250,5", 1250.5, nullptr},
        {"es_ES", " 7 ", 7, nullptr},
        {"es_ES", ",5", 0.5, nullptr},
        {"es_ES", "1.25", 0, "Se ha leído el punto como separador de miles: detrás del punto van tres cifras, y "
                             "\"25\" tiene 2 cifras."},
        {"es_ES", "1.25.0", 0, "detrás del punto van tres cifras, y \"25\" tiene 2 cifras."},
        {"es_ES", "1.2345", 0, "\"2345\" tiene 4 cifras."},
        {"es_ES", "1234.567", 0, "delante del primero van de una a tres cifras, y \"1234\" tiene 4 cifras."},
        {"es_ES", "1..250", 0, "y \"\" tiene 0 cifras."},
        {"es_ES", ".5", 0, "Se ha leído el punto como separador de miles, y delante del punto no hay ninguna cifra."},
        {"es_ES", "1,2,3", 0, "La coma separa los decimales y solo puede aparecer una vez."},
        {"es_ES", "1,250.5", 0, "detrás de la coma solo van cifras, sin ningún punto."},
        {"es_ES", "12-5", 0, "El signo \"-\" solo puede ir al principio."},
        {"es_ES", "+5", 0, "El carácter \"+\" no puede formar parte de un número."},
        {"es_ES", "1e5", 0, "El carácter \"e\" no puede formar parte de un número."},
        {"es_ES", "-", 0, "No tiene ninguna cifra."},
        {"es_ES", "", 0, "No tiene ninguna cifra."},
        // En inglés, al revés.
        {"en_US", "1,250.75", 1250.75, nullptr},
        {"en_US", "150,000", 150000, nullptr},
        {"en_US", "1.5", 1.5, nullptr},
        {"en_US", "1,25", 0, "Se ha leído la coma como separador de miles: detrás de la coma van tres cifras"},
        {"en_US", "1.250,5", 0, "Se ha leído el punto como separador decimal, y detrás del punto solo van cifras, "
                                "sin ninguna coma."},
        // Con espacios de miles (fino en la configuración) vale cualquier espacio; el punto no es nada.
        {"fr_FR", "1 250,5", 1250.5, nullptr},
        {"fr_FR", "1\u202f250", 1250, nullptr},
        {"fr_FR", "1.250", 0, "El punto no separa nada en este formato: los decimales van detrás de la coma."},
    };
    for (const Caso &c : casos) {
        const QString texto = QString::fromUtf8(c.texto);
        SCOPED_TRACE(std::string(c.locale) + " «" + c.texto + "»");
        const tSeparadoresNumero sep = SeparadoresNumero(QLocale(QString::fromLatin1(c.locale)));
        // v starts at -1 so a refused reading can be shown to leave it unchanged.
        double v = -1;
        QString aviso;
        const bool leido = TextoAReal(texto, sep, &v, &aviso);
        EXPECT_EQ(leido, c.motivo == nullptr) << aviso.toStdString();
        if (!c.motivo) {
            EXPECT_EQ(v, c.valor);
            continue;
        }
        EXPECT_EQ(v, -1); // sin tocar
        // El aviso: el texto, cómo se ha leído y, si son los separadores, ejemplos.
        EXPECT_TRUE(aviso.startsWith(QStringLiteral("\"%1\" no es un valor real válido.\r").arg(texto)))
            << aviso.toStdString();
        EXPECT_TRUE(aviso.contains(QString::fromUtf8(c.motivo))) << aviso.toStdString();
    }
    // Ejemplos con los separadores de cada configuración.
    QString aviso;
    // The ending example uses the locale's own separators, so es_ES and en_US show the same
    // numbers with comma and point swapped.
    double v = 0;
    TextoAReal(QStringLiteral("1.25"), SeparadoresNumero(QLocale(QStringLiteral("es_ES"))), &v, &aviso);
    EXPECT_TRUE(aviso.endsWith(
        QStringLiteral("\rPor ejemplo, 1.250 es mil doscientos cincuenta y 1,25 es uno con veinticinco.")))
        << aviso.toStdString();
    TextoAReal(QStringLiteral("1,25"), SeparadoresNumero(QLocale(QStringLiteral("en_US"))), &v, &aviso);
    EXPECT_TRUE(aviso.endsWith(
        QStringLiteral("\rPor ejemplo, 1,250 es mil doscientos cincuenta y 1.25 es uno con veinticinco.")))
        << aviso.toStdString();
}

TEST(Numeros, EnterosConMilesYSinDecimales)
{
    // Integers accept thousands separators and decimals that are all zeros ("12,00" gives 12).
    // Non-zero decimals, a wrongly grouped thousands part and values past qint64 are refused with
    // a notice.
    const tSeparadoresNumero es = SeparadoresNumero(QLocale(QStringLiteral("es_ES")));
    const struct {
        const char *texto;
        qint64 valor;
        const char *motivo;
    } casos[] = {
        {"1.000", 1000, nullptr},
        {"360", 360, nullptr},
        {"12,00", 12, nullptr},
        {"-7", -7, nullptr},
        {"12,5", 0, "Lleva decimales detrás de la coma."},
        {"1.00", 0, "\"00\" tiene 2 cifras."},
        {"99999999999999999999", 0, "Es demasiado grande."},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.texto);
        qint64 v = -1;
        QString aviso;
        EXPECT_EQ(TextoAEntero(QString::fromUtf8(c.texto), es, &v, &aviso), c.motivo == nullptr);
        if (c.motivo) {
            EXPECT_EQ(v, -1);
            EXPECT_TRUE(aviso.startsWith(QStringLiteral("\"%1\" no es un valor entero válido.\r").arg(c.texto)))
                << aviso.toStdString();
            EXPECT_TRUE(aviso.contains(QString::fromUtf8(c.motivo))) << aviso.toStdString();
        } else {
            EXPECT_EQ(v, c.valor);
        }
    }
}

// Entorno de escritorio falso: xdg-mime, xdg-open y aplicaciones propias.
class ProgramasTest : public ::testing::Test {
protected:
    // PATH, XDG_DATA_HOME and XDG_DATA_DIRS are saved together with whether each was set. Then
    // PATH starts with the fake bin folder and XDG_DATA_HOME points at the test applications.
    void SetUp() override
    {
        raiz = carpeta.Ruta();
        bin = raiz + QStringLiteral("/bin");
        apps = raiz + QStringLiteral("/share/applications");
        QDir().mkpath(bin);
        QDir().mkpath(apps);
        for (const char *v : {"PATH", "XDG_DATA_HOME", "XDG_DATA_DIRS"})
            anteriores.append({v, qgetenv(v), qEnvironmentVariableIsSet(v)});
        qputenv("PATH", QFile::encodeName(bin) + ":/usr/bin:/bin");
        qputenv("XDG_DATA_HOME", QFile::encodeName(raiz + "/share"));
        // Los tipos MIME del sistema siguen a mano; las aplicaciones, las de la prueba.
        qputenv("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
    }
    void TearDown() override
    {
        // A variable that was not set before is removed again rather than left defined with an
        // empty value.
        for (const auto &a : anteriores) {
            if (a.definida)
                qputenv(a.nombre, a.valor);
            else
                qunsetenv(a.nombre);
        }
        EXPECT_TRUE(resp.Completo()) << qPrintable(resp.Informe());
    }
    void Guion(const QString &nombre, const QByteArray &cuerpo)
    {
        const QString ruta = bin + "/" + nombre;
        ASSERT_TRUE(Escribir(ruta, "#!/bin/sh\n" + cuerpo + "\n"));
        // The script is made executable by its owner so PATH lookup can run it.
        QFile::setPermissions(ruta, QFile::permissions(ruta) | QFileDevice::ExeOwner);
    }

    struct Variable {
        const char *nombre;
        QByteArray valor;
        bool definida;
    };
    QList<Variable> anteriores;
    CarpetaProgramaTemporal carpeta;
    Respondedor resp;
    QString raiz, bin, apps;
};

TEST_F(ProgramasTest, ProgramaAsociadoDesdeElEscritorio)
{
    const QString marca = raiz + QStringLiteral("/abierto");
    // The fake xdg-mime answers only the exact query for text/plain. Any other type gets no output
    // and a zero exit.
    Guion("xdg-mime", "[ \"$1 $2 $3\" = \"query default text/plain\" ] && echo editor-prueba.desktop; exit 0");
    // The main Exec touches a marker file and carries a %F field code. The action section's
    // Exec=/bin/false must not be the one used.
    ASSERT_TRUE(Escribir(apps + "/editor-prueba.desktop",
                         "[Desktop Entry]\nType=Application\nName=Editor\nExec=/usr/bin/touch \"" +
                             QFile::encodeName(marca) + "\" %F\n[Desktop Action Nueva]\nExec=/bin/false\n"));
    const QString programa = ProgramaAsociado(QStringLiteral(".txt"));
    EXPECT_EQ(programa, apps + "/editor-prueba.desktop");
    EXPECT_TRUE(resp.Avisos().isEmpty());

    // Ejecutarlo arranca su orden, sin intérprete y sin los códigos de campo.
    ASSERT_TRUE(EjecutarPrograma(programa));
    EXPECT_TRUE(EsperarHasta([&] { return QFileInfo::exists(marca); }));

    // Sin programa para la extensión: aviso de error y resultado vacío.
    resp.Responder();
    // xdg-mime prints nothing for html, so the result is empty and an error notice names the
    // extension.
    EXPECT_EQ(ProgramaAsociado(QStringLiteral(".html")), QString());
    EXPECT_EQ(resp.Ultimo().texto, QStringLiteral("No se encuentra programa asociado a la extensión .html"));
    EXPECT_EQ(resp.Ultimo().titulo, QStringLiteral("Ejecutar programa asociado"));
    EXPECT_EQ(resp.Ultimo().tipo, AvisoError);
}

TEST_F(ProgramasTest, SinXdgMimeNoHayProgramaAsociado)
{
    // PATH now holds only the empty fake bin folder, so there is no xdg-mime to ask.
    qputenv("PATH", QFile::encodeName(bin));
    resp.Responder();
    EXPECT_EQ(ProgramaAsociado(QStringLiteral(".eml")), QString());
    EXPECT_EQ(resp.Ultimo().texto, QStringLiteral("No se encuentra programa asociado a la extensión .eml"));
}

TEST_F(ProgramasTest, EjecutarDocumentoConXdgOpen)
{
    const QString anotado = raiz + QStringLiteral("/argumentos");
    // The fake xdg-open writes each argument it gets followed by '|', so the check sees how many
    // arguments arrived and what they were.
    Guion("xdg-open", "printf '%s|' \"$@\" > '" + QFile::encodeName(anotado) + "'");
    // Un nombre con caracteres que un intérprete de órdenes interpretaría.
    const QString documento = raiz + QStringLiteral("/informe; rm -rf x $(id).txt");
    ASSERT_TRUE(Escribir(documento, "hola"));
    ASSERT_TRUE(EjecutarPrograma(documento));
    ASSERT_TRUE(EsperarHasta([&] { return !Leer(anotado).isEmpty(); }));
    // The name with ; $( ) and spaces must arrive as one unchanged argument, which shows that no
    // shell interpreted it.
    EXPECT_EQ(QString::fromUtf8(Leer(anotado)), documento + "|");

    // A missing document and an empty path both give false.
    EXPECT_FALSE(EjecutarPrograma(raiz + QStringLiteral("/no-existe.txt")));
    EXPECT_FALSE(EjecutarPrograma(QString()));
}

} // namespace
