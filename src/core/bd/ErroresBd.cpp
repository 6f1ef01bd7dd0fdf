/*
 * Turns a failed SQLite call into one of the program's exceptions. LanzarErrorSqlite picks the
 * error class and code from the extended result code and builds a Spanish message that names the
 * affected data file. The raw SQLite text goes onto the error through FijarDetalle for the log.
 * ConFichero appends the file name and, when DetalleEnEspanol recognises the SQLite text, a
 * translated cause in parentheses. For write, open and read-only failures, CausaSoloLectura
 * inspects the file system (read-only mount, folder and file permissions) so the user sees a
 * concrete reason. FicheroDelError reads the file back from either file-carrying exception.
 */
#include "core/bd/ErroresBd.h"

#include <cerrno>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <sqlite3.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "core/comun/Dinero.h"

namespace velquin {

namespace {

// Textos de SQLite en español: el usuario nunca ve el inglés (va al registro).
QString DetalleEnEspanol(const QString &detalle)
{
    // Each entry pairs a regular expression with its Spanish text; a %1 in the text is replaced by
    // the first capture group of the match.
    struct tTraduccion {
        const char *patron; // expresión sobre el texto de SQLite
        const char *texto;  // %1 = primera captura
    };
    // Entries are tried in order and the first match wins. Every pattern is anchored with ^ and $,
    // so a SQLite text with extra words around the known phrase is not translated.
    static const tTraduccion traducciones[] = {
        {"^integer overflow$", "un número o una suma pasa del mayor valor que se puede guardar"},
        {"^database or disk is full$", "no queda espacio en el disco"},
        {"^disk I/O error$", "error de lectura o escritura en el disco"},
        {"^attempt to write a readonly database$", "los datos solo se pueden leer"},
        {"^database (?:table )?is locked$", "los datos están bloqueados por otro programa"},
        {"^unable to open database file$", "no se puede abrir el fichero"},
        {"^file is not a database$", "no es un fichero de datos"},
        {"^database disk image is malformed$", "el fichero está dañado"},
        {"^out of memory$", "no hay suficiente memoria"},
        {"^interrupted$", "la operación se ha interrumpido"},
        {"^string or blob too big$", "un texto o un dato es demasiado grande"},
        {"^no such table: (.+)$", "no existe la tabla %1"},
        {"^no such column: (.+)$", "no existe el campo %1"},
        {"^no such function: (.+)$", "no existe la función %1"},
        {"^table (.+) already exists$", "la tabla %1 ya existe"},
        {"^near \"(.*)\": syntax error$", "error de sintaxis cerca de \"%1\""},
        {"^UNIQUE constraint failed: (.+)$", "valor repetido en %1"},
        {"^NOT NULL constraint failed: (.+)$", "falta el valor de %1"},
        {"^CHECK constraint failed: (.+)$", "no se cumple la condición %1"},
        {"^FOREIGN KEY constraint failed$", "el registro se refiere a otro que no existe"},
        {"^datatype mismatch$", "un valor no es del tipo del campo"},
        {"^too many SQL variables$", "demasiados valores en una consulta"},
    };
    // Surrounding whitespace is dropped before matching, so a text ending in a newline still
    // matches its entry.
    const QString d = detalle.trimmed();
    for (const tTraduccion &t : traducciones) {
        const QRegularExpressionMatch m =
            QRegularExpression(QString::fromLatin1(t.patron)).match(d);
        // Example: "no such column: Saldo" matches with capture "Saldo" and yields "no existe el
        // campo Saldo". "integer overflow" has no group, so lastCapturedIndex is 0 and the text is
        // returned unchanged.
        if (m.hasMatch())
            return m.lastCapturedIndex() >= 1 ? QString::fromUtf8(t.texto).arg(m.captured(1))
                                              : QString::fromUtf8(t.texto);
    }
    // An unrecognised text gives an empty string, which ConFichero takes as "no cause to show".
    return QString();
}

// Example: "Clave duplicada.", file "/d/x.db" and detail "UNIQUE constraint failed:
// BdCuentas.Cuenta" give: Clave duplicada. Fichero "/d/x.db". (valor repetido en
// BdCuentas.Cuenta). An empty file or an untranslated detail simply drops that part.
QString ConFichero(const QString &texto, const QString &fichero, const QString &detalle)
{
    QString m = texto;
    if (!fichero.isEmpty())
        m += QStringLiteral(" Fichero \"%1\".").arg(fichero);
    const QString causa = DetalleEnEspanol(detalle);
    if (!causa.isEmpty())
        m += QStringLiteral(" (%1)").arg(causa);
    return m;
}

// El error lleva el texto de SQLite para el registro.
template <class E>
[[noreturn]] void Lanzar(E error, const QString &detalle)
{
    // The SQLite text is set on the copy taken by value, and that copy is what is thrown.
    error.FijarDetalle(detalle);
    throw error;
}

// Por qué no se puede escribir en un fichero de datos: disco de solo lectura,
// carpeta o fichero sin permiso de escritura. Vacío si no es nada de eso. El
// error lleva un código fuera de la tabla: se muestra este mensaje, no "Acceso denegado".
QString CausaSoloLectura(const QString &fichero, const QString &carpetaDatos, int *numeroError)
{
    // With neither a file nor a data folder there is nothing to inspect.
    if (fichero.isEmpty() && carpetaDatos.isEmpty())
        return QString();
    // The folder checked is the file's own folder when the file is known, otherwise the data
    // folder passed in.
    const QString carpeta = fichero.isEmpty() ? carpetaDatos : QFileInfo(fichero).absolutePath();
    const QByteArray c = QFile::encodeName(carpeta);
    // A path that is missing or is not a directory gives no named cause, and the caller keeps its
    // generic message.
    if (!QFileInfo(carpeta).isDir())
        return QString();
    struct statvfs vfs {};
    // The mount flag is checked first, so a read-only disk is reported as such even when the
    // permissions would also refuse the write.
    if (::statvfs(c.constData(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY)) {
        *numeroError = EROFS;
        return QStringLiteral("La carpeta de datos \"%1\" está en un disco de solo lectura: no se pueden guardar "
                              "cambios.")
            .arg(carpeta);
    }
    // SQLite necesita crear su diario junto a la tabla.
    if (::access(c.constData(), W_OK | X_OK) != 0) {
        *numeroError = EACCES;
        return QStringLiteral("No tiene permiso para escribir en la carpeta de datos \"%1\" (es de solo lectura "
                              "para su usuario).")
            .arg(carpeta);
    }
    // The file itself is checked last, and only if it exists. A missing file in a writable folder
    // gives no cause.
    if (!fichero.isEmpty() && QFileInfo::exists(fichero) && ::access(QFile::encodeName(fichero).constData(), W_OK) != 0) {
        *numeroError = EACCES;
        return QStringLiteral("El fichero de datos \"%1\" es de solo lectura.").arg(fichero);
    }
    // numeroError is written only together with a non-empty cause.
    return QString();
}

// Si el fichero no se puede escribir por una causa que se sabe nombrar, la lanza.
void LanzarSiSoloLectura(const QString &fichero, const QString &carpeta, const QString &detalle)
{
    int numero = 0;
    const QString causa = CausaSoloLectura(fichero, carpeta, &numero);
    // Example: a folder without write permission throws with code kBaseCodigosSinTabla + EACCES.
    // When no cause is found, this returns and the caller throws its own generic error.
    if (!causa.isEmpty())
        Lanzar(EErrorESFichero(kBaseCodigosSinTabla + numero, causa, fichero), detalle);
}

} // namespace

// Every case ends in a throw. Where a helper such as LanzarSiSoloLectura returns without throwing,
// control reaches the next Lanzar of the same case, which is why no case needs a break.
void LanzarErrorSqlite(int ext, const QString &detalle, const QString &fichero, OperacionBd op, const QString &carpeta)
{
    // The low byte of an extended code is its primary code. Example: SQLITE_CONSTRAINT_UNIQUE is
    // 2067, and 2067 & 0xff is 19, which is SQLITE_CONSTRAINT.
    const int primario = ext & 0xff;
    // Only Escritura counts as writing. Lectura and Apertura both make a plain SQLITE_IOERR a read
    // error.
    const bool escritura = op == OperacionBd::Escritura;
    switch (primario) {
    case SQLITE_CONSTRAINT:
        // Unique, primary-key and rowid collisions all become ClaveDuplicada. Other constraint
        // codes go on to the checks below.
        if (ext == SQLITE_CONSTRAINT_UNIQUE || ext == SQLITE_CONSTRAINT_PRIMARYKEY ||
            ext == SQLITE_CONSTRAINT_ROWID)
            Lanzar(EErrorMotorFichero(CodigoMotor::ClaveDuplicada,
                                      ConFichero(QStringLiteral("Clave duplicada."), fichero, detalle), fichero),
                   detalle);
        if (ext == SQLITE_CONSTRAINT_NOTNULL) {
            // "NOT NULL constraint failed: BdCuentas.Cuenta": el usuario ve el nombre del campo.
            const QString campo = detalle.section(QStringLiteral(": "), -1).section(QLatin1Char('.'), -1);
            // This message is built without ConFichero, so it shows the field name but not the
            // file path.
            Lanzar(EErrorMotorFichero(kCodigoCampoObligatorio,
                                      QStringLiteral("El campo \"%1\" debe tener un valor.").arg(campo), fichero),
                   detalle);
        }
        // Any remaining constraint code is reported as a write error, with the translated SQLite
        // cause appended when there is one.
        Lanzar(EErrorMotorFichero(CodigoMotor::ErrorEscritura,
                                  ConFichero(QStringLiteral("El registro no cumple las reglas de la tabla."),
                                             fichero, detalle),
                                  fichero),
               detalle);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        // Busy and locked are reported the same way. The SQLite text is not passed to ConFichero,
        // so the fixed text is not repeated by a translation.
        Lanzar(EErrorMotorFichero(CodigoMotor::BaseBloqueada,
                                  ConFichero(QStringLiteral("Los datos están bloqueados por otro programa."), fichero,
                                             QString()),
                                  fichero),
               detalle);
    case SQLITE_FULL:
        Lanzar(EErrorMotorFichero(CodigoMotor::ErrorEscritura,
                                  ConFichero(QStringLiteral("No queda espacio en el disco."), fichero, QString()),
                                  fichero),
               detalle);
    case SQLITE_IOERR: {
        // Example: SQLITE_IOERR_WRITE is never a read error and goes to the read-only check, while
        // the bare SQLITE_IOERR counts as a read error whenever the operation is not Escritura.
        const bool lectura = ext == SQLITE_IOERR_READ || ext == SQLITE_IOERR_SHORT_READ ||
                             (ext == SQLITE_IOERR && !escritura);
        if (lectura)
            Lanzar(EErrorMotorFichero(CodigoMotor::ErrorLectura,
                                      ConFichero(QStringLiteral("Error de lectura."), fichero, QString()), fichero),
                   detalle);
        // Un disco de solo lectura se dice con su nombre.
        LanzarSiSoloLectura(fichero, carpeta, detalle);
        Lanzar(EErrorMotorFichero(CodigoMotor::ErrorEscritura,
                                  ConFichero(QStringLiteral("Error de escritura."), fichero, QString()), fichero),
               detalle);
    }
    case SQLITE_NOTFOUND:
        Lanzar(EErrorMotorFichero(CodigoMotor::ClaveNoEncontrada,
                                  ConFichero(QStringLiteral("Registro no encontrado."), fichero, QString()), fichero),
               detalle);
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        // An empty file name gives the generic wording, so the message never shows empty quotes.
        Lanzar(EErrorMotorFichero(
                   CodigoMotor::ErrorLectura,
                   fichero.isEmpty()
                       ? QStringLiteral("Un fichero de datos está dañado.")
                       : QStringLiteral("El fichero de datos \"%1\" está dañado o no es un fichero de datos del programa.")
                             .arg(fichero),
                   fichero),
               detalle);
    case SQLITE_CANTOPEN: {
        // An empty name counts as not existing, so it takes the not-found branch with code 2.
        const bool existe = !fichero.isEmpty() && QFileInfo::exists(fichero);
        if (!existe)
            Lanzar(EErrorESFichero(2, QStringLiteral("No se encuentra el fichero de datos \"%1\".").arg(fichero),
                                   fichero),
                   detalle);
        // A read-only cause is named before the read-permission check; code 5 is the last resort
        // when neither explains the failure.
        LanzarSiSoloLectura(fichero, carpeta, detalle);
        if (::access(QFile::encodeName(fichero).constData(), R_OK) != 0)
            Lanzar(EErrorESFichero(kBaseCodigosSinTabla + EACCES,
                                   QStringLiteral("No tiene permiso para leer el fichero de datos \"%1\".").arg(fichero),
                                   fichero),
                   detalle);
        Lanzar(EErrorESFichero(5, QStringLiteral("No se puede abrir el fichero de datos \"%1\".").arg(fichero), fichero),
               detalle);
    }
    case SQLITE_READONLY:
        // El fichero abierto ha sido sustituido o borrado por otro programa.
        if (ext == SQLITE_READONLY_DBMOVED)
            Lanzar(EErrorESFichero(kBaseCodigosSinTabla + ESTALE,
                                   QStringLiteral("Otro programa ha sustituido o borrado el fichero de datos \"%1\" "
                                                  "mientras estaba abierto: cierre el programa y vuelva a abrirlo.")
                                       .arg(fichero),
                                   fichero),
                   detalle);
        // If no read-only cause is found, control falls into the permission message shared with
        // SQLITE_PERM and SQLITE_AUTH.
        LanzarSiSoloLectura(fichero, carpeta, detalle);
        [[fallthrough]];
    case SQLITE_PERM:
    case SQLITE_AUTH:
        Lanzar(EErrorESFichero(
                   5, ConFichero(QStringLiteral("No se tiene permiso para escribir en los datos."), fichero, QString()),
                   fichero),
               detalle);
    case SQLITE_NOMEM:
        Lanzar(EErrorES(8, ConFichero(QStringLiteral("No hay suficiente memoria."), fichero, QString())), detalle);
    // Codes not listed here, SQLITE_ERROR among them, continue to the checks below the switch.
    default:
        break;
    }
    // Una suma de importes que no cabe en el tipo (SUM o SUMAR_IMPORTES): el mensaje de
    // cualquier operación con importes fuera de los límites.
    if (detalle == QLatin1String("integer overflow")) {
        // The comparison above is exact, with no trimming. If DesbordamientoDinero throws an
        // ErrorVelquin, it is caught and thrown again carrying the SQLite text; otherwise control
        // reaches the generic error.
        try {
            DesbordamientoDinero();
        } catch (ErrorVelquin &e) {
            Lanzar(e, detalle);
        }
    }
    // Errores del programa (SQL mal formado, campo inexistente...): mensaje sin código.
    Lanzar(ErrorVelquin(ConFichero(QStringLiteral("Error de la base de datos."), fichero, detalle)), detalle);
}

// Each file-carrying class is tried with dynamic_cast in turn. An exception of any other type
// yields an empty string.
QString FicheroDelError(const std::exception &e)
{
    if (const auto *m = dynamic_cast<const EErrorMotorFichero *>(&e))
        return m->Fichero();
    if (const auto *s = dynamic_cast<const EErrorESFichero *>(&e))
        return s->Fichero();
    return QString();
}

} // namespace velquin
