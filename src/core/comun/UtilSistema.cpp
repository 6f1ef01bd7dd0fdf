/*
 * Gathers date, file, program-launching and locale helpers. Date helpers work on QDate and
 * QDateTime and convert to and from a fractional day count measured from FechaBase. File helpers
 * match masks with * and ? through a regular expression built by ExpresionMascara. Copies and
 * whole-file writes go through tFicheroEntero, which writes a hidden temporary file beside the
 * target, flushes it and renames it over the target only in Confirmar; until then its destructor
 * deletes the temporary. Program helpers read .desktop entries and ask xdg-mime to find and start
 * associated programs.
 */
#include "core/comun/UtilSistema.h"

#include <cmath>
#include <QIODevice>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStorageInfo>

#include "core/comun/Avisos.h"
#include "core/comun/Entorno.h"
#include "core/comun/Excepcion.h"
#include "core/comun/FormatosPrograma.h"
#include "core/comun/Reloj.h"
#include "core/comun/TextoEsp.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velquin {

// ================================================================ Fechas

QString NombreMes(int mes)
{
    // Months outside 1–12 give an empty text instead of reaching the locale.
    if (mes < 1 || mes > 12)
        return QString();
    // PrimeraMayuscula capitalises only ASCII and Spanish accented first letters, so a month name
    // starting with any other letter keeps its case.
    return PrimeraMayuscula(LocalePrograma().standaloneMonthName(mes, QLocale::LongFormat));
}

QString NombreMes(const QDate &fecha)
{
    return fecha.isValid() ? NombreMes(fecha.month()) : QString();
}

QString NombreDia(const QDate &fecha)
{
    if (!fecha.isValid())
        return QString();
    return PrimeraMayuscula(LocalePrograma().dayName(fecha.dayOfWeek(), QLocale::LongFormat));
}

QString FechaLarga(const QDate &fecha)
{
    if (!fecha.isValid())
        return QString();
    const QString dia = QString::number(fecha.day());
    const QString anyo = QString::number(fecha.year());
    const QString mes = NombreMes(fecha.month());
    // MesPrimero() selects the "Mes día, año" order; otherwise the "día de mes de año" form is
    // built.
    if (MesPrimero())
        return mes + QLatin1Char(' ') + dia + QStringLiteral(", ") + anyo;
    return dia + QStringLiteral(" de ") + mes + QStringLiteral(" de ") + anyo;
}

QString FechaAbreviada(const QDate &fecha)
{
    if (!fecha.isValid())
        return QString();
    const QString dia = QString::number(fecha.day());
    const QString anyo = QString::number(fecha.year());
    // The abbreviation is the first three characters of the capitalised locale month name.
    const QString mes = NombreMes(fecha.month()).left(3);
    if (MesPrimero())
        return mes + QLatin1Char('-') + dia + QLatin1Char('-') + anyo;
    return dia + QLatin1Char('-') + mes + QLatin1Char('-') + anyo;
}

int AnyoActual()
{
    return Hoy().year();
}

int MesActual()
{
    return Hoy().month();
}

int DiasEntre(const QDate &a, const QDate &b)
{
    return int(a.daysTo(b));
}

int DiasEntre(const QDateTime &a, const QDateTime &b)
{
    // Only the calendar dates count, so 23:59 and 00:01 of the next day are one day apart.
    return DiasEntre(a.date(), b.date());
}

int DiasDelMes(const QDate &fecha)
{
    return fecha.isValid() ? fecha.daysInMonth() : 0;
}

QDate SumarDias(int dias, const QDate &fecha)
{
    return fecha.addDays(dias);
}

QDateTime SumarDias(int dias, const QDateTime &fecha)
{
    return fecha.addDays(dias);
}

namespace {

// Fecha del año, mes y día dados; el día se limita al último del mes.
QDate FechaAjustada(int anyo, int mes, int dia)
{
    const QDate primero(anyo, mes, 1);
    if (!primero.isValid())
        return QDate();
    // Clamping keeps month and year arithmetic in the target month: day 31 moved into a 30-day
    // month becomes day 30; a year or month that forms no valid date gives an invalid QDate.
    return QDate(anyo, mes, qMin(dia, primero.daysInMonth()));
}

QDateTime SinHora(const QDate &fecha)
{
    return fecha.isValid() ? QDateTime(fecha, QTime(0, 0)) : QDateTime();
}

} // namespace

QDate SumarMeses(int meses, const QDate &fecha)
{
    if (!fecha.isValid())
        return QDate();
    int anyo = fecha.year();
    int mes = fecha.month() + meses;
    // Normalises the month into 1–12 one year per step: month 11 plus 3 gives 14, which becomes
    // month 2 of the next year; month 2 minus 5 gives -3, which becomes month 9 of the previous
    // year.
    if (meses <= 0) {
        while (mes <= 0) {
            mes += 12;
            --anyo;
        }
    } else {
        while (mes > 12) {
            mes -= 12;
            ++anyo;
        }
    }
    return FechaAjustada(anyo, mes, fecha.day());
}

QDateTime SumarMeses(int meses, const QDateTime &fecha)
{
    // Unlike SumarDias, the QDateTime forms of SumarMeses and SumarAnyos drop the time and return
    // midnight.
    return SinHora(SumarMeses(meses, fecha.date()));
}

QDate SumarAnyos(int anyos, const QDate &fecha)
{
    if (!fecha.isValid())
        return QDate();
    return FechaAjustada(fecha.year() + anyos, fecha.month(), fecha.day());
}

QDateTime SumarAnyos(int anyos, const QDateTime &fecha)
{
    return SinHora(SumarAnyos(anyos, fecha.date()));
}

namespace {

const QDate &FechaBase()
{
    // Day 0 of the counts used by FechaHoraDesdeDias and DiasDesdeFechaHora.
    static const QDate base(1899, 12, 30);
    return base;
}

constexpr qint64 kMsDia = 86400000;
// 01/01/0001 y 31/12/9999 en días desde la fecha base.
constexpr double kDiasMin = -693593.0;
constexpr double kDiasMax = 2958466.0;

} // namespace

QDateTime FechaHoraDesdeDias(double dias)
{
    // NaN, infinite and out-of-range counts give an invalid QDateTime.
    if (!std::isfinite(dias) || dias < kDiasMin || dias >= kDiasMax)
        return QDateTime();
    // For negative counts the integer part still picks the day and the fraction's magnitude is the
    // time, so -1.25 gives the day before the base at 06:00.
    double entero = std::trunc(dias);
    qint64 ms = std::llround(std::fabs(dias - entero) * double(kMsDia));
    // Rounding can reach a whole day: 0.9999999999 gives 86400000 ms, which QTime cannot hold, so
    // it carries into the next day at 00:00.
    if (ms >= kMsDia) {
        ms = 0;
        entero += 1;
    }
    const QDate fecha = FechaBase().addDays(qint64(entero));
    return QDateTime(fecha, QTime::fromMSecsSinceStartOfDay(int(ms)));
}

double DiasDesdeFechaHora(const QDateTime &fecha)
{
    if (!fecha.isValid())
        return 0.0;
    const double dias = double(FechaBase().daysTo(fecha.date()));
    const double fraccion = double(fecha.time().msecsSinceStartOfDay()) / double(kMsDia);
    // Mirrors FechaHoraDesdeDias: before the base the time is subtracted, so the day before the
    // base at 06:00 gives -1.25 again.
    return dias >= 0 ? dias + fraccion : dias - fraccion;
}

QDate FechaDesdeDias(double dias)
{
    return FechaHoraDesdeDias(dias).date();
}

double DiasDesdeFecha(const QDate &fecha)
{
    // An invalid date gives 0.0, the same value as the base day.
    return fecha.isValid() ? double(FechaBase().daysTo(fecha)) : 0.0;
}

// ==================================================== Ficheros y carpetas

QString UnirRuta(const QString &carpeta, const QString &nombre)
{
    QString ruta;
    if (carpeta.isEmpty())
        ruta = nombre;
    else if (carpeta.endsWith(QLatin1Char('/')))
        ruta = carpeta + nombre;
    else
        ruta = carpeta + QLatin1Char('/') + nombre;
    // Trimming happens after joining, so only the outer spaces of the joined text are removed.
    ruta = ruta.trimmed();
    // Repeated slashes collapse: "/tmp/" and "a//b/" give "/tmp/a/b/".
    while (ruta.contains(QStringLiteral("//")))
        ruta.replace(QStringLiteral("//"), QStringLiteral("/"));
    // cleanPath drops a trailing slash, so it is remembered and restored; UnirRuta(carpeta,
    // QString()) thus gives the absolute folder ending in '/'. Relative paths resolve against the
    // current directory.
    const bool barraFinal = ruta.endsWith(QLatin1Char('/'));
    ruta = QDir::cleanPath(QDir::current().absoluteFilePath(ruta));
    if (barraFinal && !ruta.endsWith(QLatin1Char('/')))
        ruta += QLatin1Char('/');
    return ruta;
}

namespace {

QRegularExpression ExpresionMascara(QString mascara)
{
    bool extensionOpcional = false;
    // A final ".*" means any extension or none: "*.*" becomes ".*(\..*)?", which also matches
    // names without a dot.
    if (mascara.endsWith(QStringLiteral(".*"))) {
        extensionOpcional = true;
        mascara.chop(2);
    }
    QString patron;
    for (QChar c : mascara) {
        if (c == QLatin1Char('*'))
            patron += QStringLiteral(".*");
        else if (c == QLatin1Char('?'))
            patron += QLatin1Char('.');
        else
            patron += QRegularExpression::escape(QString(c));
    }
    if (extensionOpcional)
        patron += QStringLiteral("(\\..*)?");
    // Anchored so the whole name must match; case is ignored, and DotMatchesEverything lets '*'
    // and '?' cover newlines too.
    return QRegularExpression(QRegularExpression::anchoredPattern(patron),
                              QRegularExpression::CaseInsensitiveOption |
                                  QRegularExpression::DotMatchesEverythingOption);
}

bool TieneComodines(const QString &texto)
{
    return texto.contains(QLatin1Char('*')) || texto.contains(QLatin1Char('?'));
}

// Entradas de la carpeta cuyo nombre coincide con la máscara, en orden de nombre.
QFileInfoList Coincidencias(const QString &carpeta, const QString &mascara, QDir::Filters filtros)
{
    QFileInfoList resultado;
    const QDir dir(carpeta);
    if (!dir.exists())
        return resultado;
    const QRegularExpression re = ExpresionMascara(mascara);
    // Hidden entries are always added and "." and ".." always left out, whatever filtros asks; a
    // missing folder gives an empty list.
    const QFileInfoList entradas = dir.entryInfoList(filtros | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &fi : entradas)
        if (re.match(fi.fileName()).hasMatch())
            resultado.append(fi);
    return resultado;
}

// Copia un fichero con otro nombre en la carpeta de destino, lo vuelca al disco
// y lo renombra sobre el definitivo; conserva permisos y fecha de modificación.
bool CopiarUno(const QFileInfo &origen, const QString &destino)
{
    const QFileInfo infoDestino(destino);
    // A file copied onto itself, even through a link, succeeds untouched.
    if (infoDestino.exists() && infoDestino.canonicalFilePath() == origen.canonicalFilePath())
        return true;
    if (infoDestino.isDir())
        return false;
    // Un destino de solo lectura se sustituye igualmente, como en una copia sin confirmaciones.
    if (infoDestino.exists() && !infoDestino.isWritable())
        QFile::setPermissions(destino, QFile::permissions(destino) | QFileDevice::WriteOwner);

    // Data goes in 1 MiB blocks into the temporary file of tFicheroEntero; any early return lets
    // that object delete the temporary, leaving the old destination intact.
    QFile entrada(origen.absoluteFilePath());
    if (!entrada.open(QIODevice::ReadOnly))
        return false;
    try {
        tFicheroEntero salida(destino);
        for (;;) {
            const QByteArray bloque = entrada.read(1 << 20);
            if (bloque.isEmpty())
                break;
            salida.Escribir(bloque);
        }
        // A read error also ends the loop with an empty block, so the device error is checked
        // before confirming.
        if (entrada.error() != QFileDevice::NoError)
            return false;
        salida.Confirmar();
    } catch (const std::exception &) {
        return false;
    }
    // Permissions and modification time are set after the rename; failures here are ignored and
    // the copy still counts.
    QFile::setPermissions(destino, origen.permissions());
    QFile hecho(destino);
    if (hecho.open(QIODevice::ReadWrite))
        hecho.setFileTime(origen.lastModified(), QFileDevice::FileModificationTime);
    return true;
}

} // namespace

bool CoincideMascara(const QString &nombre, const QString &mascara)
{
    return ExpresionMascara(mascara).match(nombre).hasMatch();
}

bool ExisteFichero(const QString &ruta)
{
    if (ruta.trimmed().isEmpty())
        return false;
    const QFileInfo fi(ruta);
    // Wildcards count only in the last path component; the folder part is taken literally. System
    // adds sockets, devices and similar entries.
    if (!TieneComodines(fi.fileName()))
        return fi.exists();
    return !Coincidencias(fi.absolutePath(), fi.fileName(), QDir::AllEntries | QDir::System).isEmpty();
}

bool UnidadPreparada(const QString &ruta)
{
    if (ruta.trimmed().isEmpty())
        return false;
    const QStorageInfo volumen(ruta);
    // The volume must be valid and ready and its root readable; a blank path never is.
    return volumen.isValid() && volumen.isReady() && QFileInfo(volumen.rootPath()).isReadable();
}

bool NombreFicheroValido(const QString &nombre)
{
    if (nombre.trimmed().isEmpty())
        return false;
    const QFileInfo fi(nombre);
    // An existing regular file is valid and any other existing entry is not; a missing name is
    // valid only if the file can be created with NewOnly, and that test file is removed again.
    if (fi.isFile())
        return true;
    if (fi.exists())
        return false;
    QFile f(nombre);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    f.close();
    f.remove();
    return true;
}

void ListarFicheros(const QString &patron, QStringList &lista)
{
    // Matches are appended as absolute paths without clearing lista; only files are listed.
    const QFileInfo fi(QDir::current().absoluteFilePath(patron));
    for (const QFileInfo &f : Coincidencias(fi.absolutePath(), fi.fileName(), QDir::Files))
        lista.append(f.absoluteFilePath());
}

bool CopiarFicheros(const QString &carpeta, const QString &mascara, const QString &destino)
{
    QStringList ficheros;
    ListarFicheros(UnirRuta(carpeta, mascara), ficheros);
    // No match counts as success, and the destination folder is then not created.
    if (ficheros.isEmpty())
        return true;
    const QString carpetaDestino = UnirRuta(destino, QString());
    if (!QDir().mkpath(carpetaDestino))
        return false;
    bool correcto = true;
    // Copying stops at the first failure; files already copied stay in the destination.
    for (const QString &f : ficheros) {
        const QFileInfo origen(f);
        if (!CopiarUno(origen, UnirRuta(carpetaDestino, origen.fileName()))) {
            correcto = false;
            break;
        }
    }
    // The folder is synced even after a failure, so renames already done persist.
    SincronizarCarpeta(carpetaDestino);
    return correcto;
}

bool BorrarFicheros(const QString &carpeta, const QString &mascara)
{
    QStringList ficheros;
    ListarFicheros(UnirRuta(carpeta, mascara), ficheros);
    bool correcto = true;
    // Every match is tried; the result is false if any removal failed and true when nothing
    // matched.
    for (const QString &f : ficheros)
        if (!QFile::remove(f))
            correcto = false;
    return correcto;
}

void SincronizarCarpeta(const QString &carpeta)
{
#ifdef Q_OS_UNIX
    // fsync on the directory makes new names and renames in it durable; errors are ignored, and
    // elsewhere than Unix nothing happens.
    const QByteArray ruta = QFile::encodeName(carpeta);
    const int fd = ::open(ruta.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(carpeta);
#endif
}

// ================================================== Ficheros enteros

namespace {

// write() hasta el final; devuelve el errno del primer fallo (0 si todo fue bien).
int EscribirTodo(int fd, const char *datos, qint64 n)
{
    while (n > 0) {
        // Each write is capped at 1 GiB; short writes advance and loop, EINTR retries, and a
        // zero-byte write becomes EIO so the loop cannot spin.
        const ssize_t w = ::write(fd, datos, size_t(qMin<qint64>(n, qint64(1) << 30)));
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (w == 0)
            return EIO;
        datos += w;
        n -= w;
    }
    return 0;
}

// Un enlace simbólico se sigue: se sustituye el fichero al que apunta.
QString FicheroReal(const QString &ruta)
{
    QString r = QDir::cleanPath(QFileInfo(ruta).absoluteFilePath());
    // At most 32 links are followed so a cycle ends; the last path reached is replaced and the
    // links stay.
    for (int i = 0; i < 32 && QFileInfo(r).isSymLink(); ++i)
        r = QDir::cleanPath(QFileInfo(r).symLinkTarget());
    return r;
}

} // namespace

// QIODevice front for tFicheroEntero, so code writing to a device fills the same temporary file;
// Unbuffered keeps no bytes held back in Qt's buffer.
class tFicheroEntero::tDispositivo : public QIODevice {
public:
    explicit tDispositivo(tFicheroEntero &f) : m_f(f) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    // Once an error is stored nothing more is written and each call returns -1; Escribir or
    // Confirmar throws that error later.
    qint64 writeData(const char *datos, qint64 n) override
    {
        if (m_f.m_error == 0 && m_f.m_fd >= 0)
            m_f.m_error = EscribirTodo(m_f.m_fd, datos, n);
        return m_f.m_error == 0 && m_f.m_fd >= 0 ? n : -1;
    }

private:
    tFicheroEntero &m_f;
};

tFicheroEntero::tFicheroEntero(const QString &ruta, const QString &nombre) : m_ruta(FicheroReal(ruta)), m_nombre(nombre)
{
    const QFileInfo fi(m_ruta);
    // Fallo throws, so a folder target or an unwritable existing file stops construction before
    // any temporary file exists.
    if (fi.isDir())
        Fallo(EISDIR);
    // Un fichero de solo lectura no se sustituye.
    if (fi.exists() && ::access(QFile::encodeName(m_ruta).constData(), W_OK) != 0)
        Fallo(errno);
    // The hidden temporary sits in the target's folder so the final rename stays on one file
    // system; for "datos.db" it is ".datos.db.XXXXXX".
    QByteArray plantilla =
        QFile::encodeName(fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + QStringLiteral(".XXXXXX"));
    // mkostemp overwrites the six X in plantilla, which is why the real name is read back from it.
    m_fd = ::mkostemp(plantilla.data(), O_CLOEXEC); // lo crea 0600
    if (m_fd < 0) {
        const int e = errno;
        // Lo que falta es la carpeta, no el fichero que se quiere crear.
        if (e == ENOENT)
            throw EErrorES(CodigoSistemaDesdeErrno(e), QStringLiteral("No se puede crear %1 \"%2\": la carpeta no existe")
                                                           .arg(m_nombre, m_ruta));
        LanzarErrorES(e, QStringLiteral("No se puede crear ") + m_nombre, m_ruta);
    }
    // A non-empty m_aparte means a temporary file still exists and must be renamed or removed.
    m_aparte = QFile::decodeName(plantilla);
}

tFicheroEntero::~tFicheroEntero()
{
    // Without a successful Confirmar the temporary file is deleted here; the device from
    // Dispositivo is freed too, so its pointer must not outlive this object.
    Descartar();
    delete m_dispositivo;
}

void tFicheroEntero::Descartar()
{
    // Descriptor and name are reset, so later calls do nothing more.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_aparte.isEmpty())
        ::unlink(QFile::encodeName(m_aparte).constData());
    m_aparte.clear();
}

void tFicheroEntero::Fallo(int numeroError)
{
    // Every failure removes the temporary before throwing, so the target keeps its previous
    // content.
    Descartar();
    LanzarErrorES(numeroError, QStringLiteral("No se puede escribir ") + m_nombre, m_ruta);
}

void tFicheroEntero::Escribir(const QByteArray &datos)
{
    // After Confirmar or a failure the descriptor is closed, so further writes throw EBADF.
    if (m_fd < 0)
        Fallo(EBADF);
    // The first error is kept, so a failure through Dispositivo is also thrown here.
    if (m_error == 0)
        m_error = EscribirTodo(m_fd, datos.constData(), datos.size());
    if (m_error != 0)
        Fallo(m_error);
}

QIODevice *tFicheroEntero::Dispositivo()
{
    if (!m_dispositivo)
        m_dispositivo = new tDispositivo(*this);
    return m_dispositivo;
}

void tFicheroEntero::Confirmar()
{
    if (m_fd < 0)
        Fallo(EBADF);
    if (m_error != 0)
        Fallo(m_error);
    // Lo escrito tiene que estar en el disco antes de sustituir al anterior.
    if (::fsync(m_fd) != 0 && errno != EINVAL)
        Fallo(errno);
    // m_fd is cleared before close so Fallo, through Descartar, never closes it twice.
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        Fallo(errno);
    // rename replaces the target in one step, so readers see either the old or the new content.
    if (::rename(QFile::encodeName(m_aparte).constData(), QFile::encodeName(m_ruta).constData()) != 0)
        Fallo(errno);
    // Clearing m_aparte keeps the destructor from unlinking a name that no longer exists; syncing
    // the folder makes the rename durable.
    m_aparte.clear();
    SincronizarCarpeta(QFileInfo(m_ruta).absolutePath());
}

void EscribirFicheroEntero(const QString &ruta, const QByteArray &datos, const QString &nombre)
{
    // Any failure throws and f's destructor removes the temporary file.
    tFicheroEntero f(ruta, nombre);
    f.Escribir(datos);
    f.Confirmar();
}

void AnadirAFichero(const QString &ruta, const QByteArray &datos)
{
    // A missing file is created with mode 0600; O_APPEND puts every write at the end.
    const int fd = ::open(QFile::encodeName(ruta).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        LanzarErrorES(errno, QStringLiteral("No se puede abrir el fichero"), ruta);
    struct stat st {};
    // The prior size lets a failed append be cut back; if fstat fails, nothing is truncated.
    const off_t antes = ::fstat(fd, &st) == 0 ? st.st_size : -1;
    int e = EscribirTodo(fd, datos.constData(), datos.size());
    if (e == 0 && ::fsync(fd) != 0 && errno != EINVAL)
        e = errno;
    // Nada a medias: lo que no cupo entero se quita.
    if (e != 0 && antes >= 0) {
        [[maybe_unused]] const int r = ::ftruncate(fd, antes);
    }
    // A close failure is reported only when nothing earlier failed.
    if (::close(fd) != 0 && e == 0)
        e = errno;
    if (e != 0)
        LanzarErrorES(e, QStringLiteral("No se puede escribir el fichero"), ruta);
}

// ============================================================ Programas

namespace {

// Valor de una clave del grupo [Desktop Entry] de un fichero .desktop.
QString ValorEntradaEscritorio(const QString &fichero, const QString &clave)
{
    QFile f(fichero);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    // Only keys in the [Desktop Entry] group count; the first match wins, and localised keys such
    // as "Exec[es]" never match because the whole key is compared.
    bool enGrupo = false;
    while (!f.atEnd()) {
        const QString linea = QString::fromUtf8(f.readLine()).trimmed();
        if (linea.startsWith(QLatin1Char('['))) {
            enGrupo = linea == QStringLiteral("[Desktop Entry]");
            continue;
        }
        if (!enGrupo)
            continue;
        const int igual = linea.indexOf(QLatin1Char('='));
        if (igual > 0 && linea.left(igual).trimmed() == clave)
            return linea.mid(igual + 1).trimmed();
    }
    return QString();
}

// Parte la orden Exec de un .desktop en argumentos y quita los códigos de campo.
QStringList ArgumentosExec(const QString &exec)
{
    // Secuencias de escape del valor.
    QString valor;
    for (int i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (c == QLatin1Char('\\') && i + 1 < exec.size()) {
            const QChar s = exec[++i];
            // Unknown escapes keep both the backslash and the character.
            if (s == QLatin1Char('s')) valor += QLatin1Char(' ');
            else if (s == QLatin1Char('n')) valor += QLatin1Char('\n');
            else if (s == QLatin1Char('t')) valor += QLatin1Char('\t');
            else if (s == QLatin1Char('r')) valor += QLatin1Char('\r');
            else if (s == QLatin1Char('\\')) valor += QLatin1Char('\\');
            else { valor += c; valor += s; }
        } else {
            valor += c;
        }
    }
    QStringList argumentos;
    QString actual;
    bool hayActual = false;
    bool comillas = false;
    // Splits on unquoted whitespace; inside double quotes a backslash takes the next character
    // literally, and an empty pair of quotes still gives an empty argument.
    for (int i = 0; i < valor.size(); ++i) {
        const QChar c = valor[i];
        if (comillas) {
            if (c == QLatin1Char('"')) {
                comillas = false;
            } else if (c == QLatin1Char('\\') && i + 1 < valor.size()) {
                actual += valor[++i];
            } else {
                actual += c;
            }
        } else if (c == QLatin1Char('"')) {
            comillas = true;
            hayActual = true;
        } else if (c.isSpace()) {
            if (hayActual)
                argumentos << actual;
            actual.clear();
            hayActual = false;
        } else {
            actual += c;
            hayActual = true;
        }
    }
    if (hayActual)
        argumentos << actual;

    QStringList resultado;
    for (const QString &a : std::as_const(argumentos)) {
        // Arguments that are only a field code are dropped; in longer ones a code is removed and
        // "%%" becomes '%'. For 'sh -c "echo 100%%" %U' the result is sh, -c and "echo 100%".
        if (a.size() == 2 && a[0] == QLatin1Char('%') && a[1] != QLatin1Char('%'))
            continue; // %f, %U, %i...
        QString limpio;
        for (int i = 0; i < a.size(); ++i) {
            // A '%' in last position has nothing after it and is kept.
            if (a[i] == QLatin1Char('%') && i + 1 < a.size()) {
                if (a[i + 1] == QLatin1Char('%'))
                    limpio += QLatin1Char('%');
                ++i;
            } else {
                limpio += a[i];
            }
        }
        resultado << limpio;
    }
    return resultado;
}

// Fichero .desktop de un identificador ("org.gnome.gedit.desktop", "kde4-kate.desktop").
QString LocalizarEntradaEscritorio(const QString &id)
{
    // The id is tried as given, then with one '-' at a time turned into a folder separator:
    // "a-b-c.desktop" tries "a/b-c.desktop", then "a-b/c.desktop".
    QString ruta = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, id);
    for (int i = id.indexOf(QLatin1Char('-')); ruta.isEmpty() && i > 0; i = id.indexOf(QLatin1Char('-'), i + 1)) {
        QString conCarpeta = id;
        conCarpeta[i] = QLatin1Char('/');
        ruta = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, conCarpeta);
    }
    return ruta.isEmpty() ? QString() : QFileInfo(ruta).absoluteFilePath();
}

QString ConsultarXdgMime(const QString &tipo)
{
    QProcess proceso;
    proceso.setProcessChannelMode(QProcess::SeparateChannels);
    // Start may take up to 5 s and the query up to 10 s before the process is killed; a failed or
    // non-zero exit gives an empty text, and only the first output line is used.
    proceso.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), tipo});
    if (!proceso.waitForStarted(5000))
        return QString();
    if (!proceso.waitForFinished(10000)) {
        proceso.kill();
        proceso.waitForFinished(1000);
        return QString();
    }
    if (proceso.exitStatus() != QProcess::NormalExit || proceso.exitCode() != 0)
        return QString();
    const QString salida = QString::fromUtf8(proceso.readAllStandardOutput()).trimmed();
    return salida.section(QLatin1Char('\n'), 0, 0).trimmed();
}

bool EsProgramaEjecutable(const QFileInfo &fi)
{
    if (!fi.isFile() || !fi.isExecutable())
        return false;
    // The execute bit is not enough: the content must be an executable, a shared library or a
    // shell script, and inherits also accepts their subtypes.
    const QMimeType tipo = QMimeDatabase().mimeTypeForFile(fi, QMimeDatabase::MatchContent);
    for (const char *nombre : {"application/x-executable", "application/x-pie-executable",
                               "application/x-sharedlib", "application/x-shellscript"})
        if (tipo.inherits(QString::fromLatin1(nombre)))
            return true;
    return false;
}

} // namespace

QString ProgramaAsociado(const QString &extension)
{
    QString ext = extension.trimmed();
    // A missing leading dot is added; an extension that is only "." skips the lookup.
    if (!ext.isEmpty() && !ext.startsWith(QLatin1Char('.')))
        ext.prepend(QLatin1Char('.'));
    QString programa;
    if (ext.size() > 1) {
        // The MIME type comes from the made-up name "fichero" plus the extension, by extension
        // only; the generic default type is rejected.
        const QMimeType tipo =
            QMimeDatabase().mimeTypeForFile(QStringLiteral("fichero") + ext, QMimeDatabase::MatchExtension);
        if (tipo.isValid() && !tipo.isDefault()) {
            const QString id = ConsultarXdgMime(tipo.name());
            // An id containing '/' is not looked up, and the entry's Exec line must yield at least
            // one argument; the result is the .desktop path, not the program's.
            if (!id.isEmpty() && !id.contains(QLatin1Char('/'))) {
                const QString ruta = LocalizarEntradaEscritorio(id);
                if (!ruta.isEmpty() && !ArgumentosExec(ValorEntradaEscritorio(ruta, QStringLiteral("Exec"))).isEmpty())
                    programa = ruta;
            }
        }
    }
    // When nothing is found an error notice names the extension as given and an empty text is
    // returned.
    if (programa.isEmpty())
        MostrarAviso(QStringLiteral("Ejecutar programa asociado"),
                     QStringLiteral("No se encuentra programa asociado a la extensión ") + extension, AvisoError);
    return programa;
}

bool EjecutarPrograma(const QString &fichero)
{
    if (fichero.trimmed().isEmpty())
        return false;
    QFileInfo fi(fichero);
    // A bare name that is not an existing path is searched in PATH.
    if (!fi.exists() && !fichero.contains(QLatin1Char('/'))) {
        const QString encontrado = QStandardPaths::findExecutable(fichero);
        if (encontrado.isEmpty())
            return false;
        fi = QFileInfo(encontrado);
    }
    if (!fi.exists())
        return false;
    const QString ruta = fi.absoluteFilePath();
    // A .desktop entry starts its Exec line detached, first argument as the program.
    if (fi.isFile() && fi.suffix() == QStringLiteral("desktop")) {
        QStringList argumentos = ArgumentosExec(ValorEntradaEscritorio(ruta, QStringLiteral("Exec")));
        if (argumentos.isEmpty())
            return false;
        const QString programa = argumentos.takeFirst();
        return QProcess::startDetached(programa, argumentos);
    }
    // Other files start directly only when they look like programs; otherwise, or if that start
    // fails, xdg-open gets the path, and the result only says whether xdg-open started.
    if (EsProgramaEjecutable(fi) && QProcess::startDetached(ruta, {}))
        return true;
    return QProcess::startDetached(QStringLiteral("xdg-open"), {ruta});
}

// ===================================================== Moneda y país

QString SimboloMonedaCorto(const QString &simbolo)
{
    // Symbols longer than six characters give an empty text.
    return simbolo.size() > 6 ? QString() : simbolo;
}

QString MonedaSistema(const QLocale &locale)
{
    return SimboloMonedaCorto(locale.currencySymbol(QLocale::CurrencySymbol));
}

QString MonedaSistema()
{
    return MonedaSistema(LocalePrograma());
}

QString PaisSistema(const QLocale &locale)
{
    const QLocale::Territory territorio = locale.territory();
    // The C locale and locales without a territory have no country.
    if (territorio == QLocale::AnyTerritory || locale.language() == QLocale::C)
        return QString();
    // El nombre en español cuando existe una configuración española de ese país.
    const QLocale espanyol(QLocale::Spanish, territorio);
    // QLocale falls back to another locale when the Spanish one for that territory does not exist,
    // so both language and territory are checked.
    if (espanyol.language() == QLocale::Spanish && espanyol.territory() == territorio) {
        const QString nombre = espanyol.nativeTerritoryName();
        if (!nombre.isEmpty())
            return nombre;
    }
    const QString propio = locale.nativeTerritoryName();
    // Otherwise the locale's own name, and as a last resort Qt's English territory name.
    return propio.isEmpty() ? QLocale::territoryToString(territorio) : propio;
}

QString PaisSistema()
{
    return PaisSistema(LocalePrograma());
}

} // namespace velquin
