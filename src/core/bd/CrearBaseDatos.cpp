/*
 * Creates the table files of a data folder, one SQLite file per table. Each file is created
 * exclusively with mode 0600. In one transaction it then gets its structure, its structure version
 * and the factory rows that FilasDeFabrica gives for that table name. CrearCarpetaDatosNueva
 * either fills an existing folder that has none of the files, deleting them again if anything
 * fails, or builds a new folder under a temporary name beside it and renames it into place. The
 * directory is fsynced after the files are created and after the rename, so the new entries reach
 * the disk.
 */
#include "core/bd/CrearBaseDatos.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "core/comun/Excepcion.h"
#include "core/comun/Reloj.h"
#include "core/bd/Conexion.h"

namespace velquin {

namespace {

// Full name and abbreviated name of one factory group.
struct GrupoFabrica {
    const char *nombre;
    const char *abreviado;
};

// Grupos de la clase "Ingresos y Gastos": primero los de ingresos, luego los de gastos.
const GrupoFabrica kGrupos[] = {
    {"Nómina", "Nómina"},
    {"Pensión", "Pensión"},
    {"Intereses y dividendos", "Intereses"},
    {"Otros ingresos", "Otros ing."},
    {"Alimentación", "Alimentac."},
    {"Vivienda", "Vivienda"},
    {"Luz, agua y gas", "Suministro"},
    {"Teléfono e Internet", "Teléfono"},
    {"Transporte", "Transporte"},
    {"Salud", "Salud"},
    {"Educación", "Educación"},
    {"Ropa y calzado", "Ropa"},
    {"Ocio y vacaciones", "Ocio"},
    {"Seguros", "Seguros"},
    {"Impuestos", "Impuestos"},
    {"Otros gastos", "Otros gas."},
};

// Literals with non-ASCII letters go through this helper so they are decoded as UTF-8.
QString U(const char *t)
{
    return QString::fromUtf8(t);
}

void FilasDeFabrica(tConexion &c, const QString &tabla)
{
    // Today's date as ISO text becomes UltFecha of the initial contabilidad.
    const QString hoy = Hoy().toString(Qt::ISODate);
    if (tabla == QStringLiteral("BdTiposOperacion")) {
        c.Ejecutar(QStringLiteral("INSERT INTO BdTiposOperacion (TipoOperacion, IndTipoOperacion) VALUES (?1, 0), (?2, 1)"),
                   {QStringLiteral("Ingreso"), QStringLiteral("Gasto")});
    } else if (tabla == QStringLiteral("BdTiposPeriodicos")) {
        c.Ejecutar(QStringLiteral("INSERT INTO BdTiposPeriodicos (IndTipoPeriodico, TipoPeriodico) VALUES "
                                  "(10, ?1), (20, ?2), (30, ?3), (40, ?4)"),
                   {U("Días"), QStringLiteral("Semanas"), QStringLiteral("Meses"), U("Años")});
    } else if (tabla == QStringLiteral("BdInformes")) {
        c.Ejecutar(QStringLiteral("INSERT INTO BdInformes (ClaveAcceso) VALUES ('')"));
    } else if (tabla == QStringLiteral("BdContas")) {
        c.Ejecutar(QStringLiteral("INSERT INTO BdContas (Conta, ContaAbrev, UltFecha, NumApuntes, IndConta, IndContaAnt) "
                                  "VALUES (?1, ?2, ?3, 0, 1, 1)"),
                   {QStringLiteral("Contabilidad familiar"), QStringLiteral("Familiar"), hoy});
    } else if (tabla == QStringLiteral("BdClases")) {
        // Con la clase reservada (la que el módulo de datos añadiría al arrancar), y
        // todas numeradas en el orden de su nombre: ningún catálogo nace desordenado.
        c.Ejecutar(QStringLiteral("INSERT INTO BdClases (Clase, ClaseAbrev, IndClase, IndClaseAnt) "
                                  "VALUES (?1, ?2, 1, 1), (?3, ?4, 2, 2)"),
                   {QStringLiteral("Grupos Especiales"), QStringLiteral("Grupos Esp"), QStringLiteral("Ingresos y Gastos"),
                    QStringLiteral("Ingr/Gtos")});
    } else if (tabla == QStringLiteral("BdGrupos")) {
        // El grupo reservado "Traspasos" (clase 1) y, después, los de "Ingresos y Gastos"
        // (clase 2) en el orden de su nombre, como los deja la reordenación.
        c.Ejecutar(QStringLiteral("INSERT INTO BdGrupos (pClase, Grupo, GrupoAbrev, IndGrupo, IndGrupoAnt) "
                                  "VALUES (1, ?1, ?1, 1, 1)"),
                   {QStringLiteral("Traspasos")});
        QStringList nombres;
        for (const GrupoFabrica &g : kGrupos)
            nombres << U(g.nombre);
        // The names are sorted with CompararTextoEsp so that IndGrupo follows name order while the
        // rows are inserted in kGrupos order.
        std::sort(nombres.begin(), nombres.end(),
                  [](const QString &a, const QString &b) { return CompararTextoEsp(a, b) < 0; });
        for (const GrupoFabrica &g : kGrupos) {
            // Index 1 belongs to "Traspasos", so the first name in sorted order gets 2 and the
            // sixteenth gets 17. IndGrupoAnt receives the same value through ?3.
            const qint64 ind = nombres.indexOf(U(g.nombre)) + 2;
            c.Ejecutar(QStringLiteral("INSERT INTO BdGrupos (pClase, Grupo, GrupoAbrev, IndGrupo, IndGrupoAnt) "
                                      "VALUES (2, ?1, ?2, ?3, ?3)"),
                       {U(g.nombre), U(g.abreviado), ind});
        }
    } else if (tabla == QStringLiteral("BdGruposAgenda")) {
        // Un contacto necesita un grupo: la agenda nace con uno.
        c.Ejecutar(QStringLiteral("INSERT INTO BdGruposAgenda (Grupo, IndGrupo, IndGrupoAnt) VALUES (?1, 1, 1)"),
                   {kGrupoAgendaInicial});
    }
}

} // namespace

void CrearFicheroTabla(const QString &ruta, const DefTabla &def, const std::function<void(tConexion &)> &filas)
{
    const QByteArray r = QFile::encodeName(ruta);
    // O_EXCL makes creation fail if the file exists, so an existing table is never overwritten.
    // The descriptor is closed at once, and SQLite opens the empty file itself.
    const int fd = ::open(r.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        LanzarErrorES(errno, QStringLiteral("No se puede crear el fichero de datos"), ruta);
    ::close(fd);
    // Un fichero vacío es una base SQLite vacía; SQLite le da al diario los mismos permisos.
    tConexion c(QStringLiteral("Creacion"));
    c.FijarCarpeta(QFileInfo(ruta).absolutePath());
    c.FijarTablas({def.nombre});
    // Table checking is switched off on this connection, whose only table is the one being
    // created.
    c.FijarComprobacionTablas(false);
    tUsoConexion uso(c);
    // SQLite applies a page size only to a database with no content yet, so this runs before any
    // table exists.
    if (def.tamanoPagina > 0)
        c.Ejecutar(QStringLiteral("PRAGMA page_size = %1").arg(def.tamanoPagina));
    // If a statement or `filas` throws before Confirmar, nothing is committed and the file stays
    // as an empty database.
    tTransaccion t(c);
    for (const QString &orden : SqlCrearTabla(def))
        c.Ejecutar(orden);
    c.FijarVersionEstructura(def.nombre, def.version);
    if (filas)
        filas(c);
    t.Confirmar();
}

namespace {

// A failure to open the folder is ignored, and fsync is then skipped.
void SincronizarCarpeta(const QString &carpeta)
{
    const int fd = ::open(QFile::encodeName(carpeta).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Tables are created in schema order. A throw stops at the failing table and leaves the earlier
// files in place.
void CrearTablasEn(const QString &carpeta)
{
    const QDir dir(carpeta);
    for (const DefTabla &def : EsquemaTablas())
        CrearFicheroTabla(dir.filePath(def.Fichero()), def,
                          [&def](tConexion &c) { FilasDeFabrica(c, def.nombre); });
    SincronizarCarpeta(carpeta);
}

// Every schema file name is removed; names that do not exist are ignored.
void BorrarTablasDe(const QString &carpeta)
{
    const QDir dir(carpeta);
    for (const DefTabla &def : EsquemaTablas())
        QFile::remove(dir.filePath(def.Fichero()));
}

} // namespace

void CrearCarpetaDatosNueva(const QString &carpeta)
{
    const QFileInfo info(carpeta);
    // An existing path must be a folder that holds none of the table files. Otherwise it throws
    // before anything is created.
    if (info.exists()) {
        if (!info.isDir())
            throw EErrorES(3, QStringLiteral("\"%1\" no es una carpeta.").arg(carpeta));
        const QDir dir(carpeta);
        for (const DefTabla &def : EsquemaTablas())
            if (QFileInfo::exists(dir.filePath(def.Fichero())))
                throw ErrorVelquin(QStringLiteral("La carpeta de datos \"%1\" ya contiene el fichero %2.")
                                       .arg(carpeta, def.Fichero()));
        try {
            CrearTablasEn(carpeta);
        } catch (...) {
            // No file existed before, so removing every schema name deletes only what this call
            // created.
            BorrarTablasDe(carpeta);
            throw;
        }
        return;
    }

    // Carpeta nueva: se prepara con otro nombre junto a ella y se renombra al final,
    // de modo que nunca queda a medias con el nombre definitivo.
    const QString padre = info.absolutePath();
    // If errno is 0, EACCES is reported instead.
    if (!QDir().mkpath(padre))
        LanzarErrorES(errno ? errno : EACCES, QStringLiteral("No se puede crear la carpeta"), padre);
    // The provisional name is a hidden entry beside the target: for /home/u/datos and process 1234
    // it is /home/u/.datos.creando-1234.
    const QString provisional =
        QStringLiteral("%1/.%2.creando-%3").arg(padre, info.fileName()).arg(QCoreApplication::applicationPid());
    // A leftover from an earlier attempt with the same process id is removed first.
    QDir(provisional).removeRecursively();
    if (::mkdir(QFile::encodeName(provisional).constData(), 0700) != 0)
        LanzarErrorES(errno, QStringLiteral("No se puede crear la carpeta de datos"), carpeta);
    try {
        CrearTablasEn(provisional);
        // The folder appears under its final name only once every table is complete.
        if (::rename(QFile::encodeName(provisional).constData(), QFile::encodeName(info.absoluteFilePath()).constData()) !=
            0)
            LanzarErrorES(errno, QStringLiteral("No se puede crear la carpeta de datos"), carpeta);
        // Syncing the parent makes the rename itself reach the disk.
        SincronizarCarpeta(padre);
    } catch (...) {
        // On failure the whole provisional folder is removed, and the target name is never
        // created.
        QDir(provisional).removeRecursively();
        throw;
    }
}

} // namespace velquin
