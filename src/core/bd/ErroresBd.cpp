#include "core/bd/ErroresBd.h"

#include <QFileInfo>
#include <sqlite3.h>

#include "core/Dinero.h"

namespace velquin {

namespace {

QString ConFichero(const QString &texto, const QString &fichero, const QString &detalle)
{
    QString m = texto;
    if (!fichero.isEmpty())
        m += QStringLiteral(" Fichero \"%1\".").arg(fichero);
    if (!detalle.isEmpty())
        m += QStringLiteral(" (%1)").arg(detalle);
    return m;
}

} // namespace

void LanzarErrorSqlite(int ext, const QString &detalle, const QString &fichero, OperacionBd op)
{
    const int primario = ext & 0xff;
    const bool escritura = op == OperacionBd::Escritura;
    switch (primario) {
    case SQLITE_CONSTRAINT:
        if (ext == SQLITE_CONSTRAINT_UNIQUE || ext == SQLITE_CONSTRAINT_PRIMARYKEY ||
            ext == SQLITE_CONSTRAINT_ROWID)
            throw EErrorMotorFichero(CodigoMotor::ClaveDuplicada,
                                     ConFichero(QStringLiteral("Clave duplicada."), fichero, detalle), fichero);
        if (ext == SQLITE_CONSTRAINT_NOTNULL) {
            // "NOT NULL constraint failed: BdCuentas.Cuenta": el usuario ve el nombre del campo.
            const QString campo = detalle.section(QStringLiteral(": "), -1).section(QLatin1Char('.'), -1);
            throw EErrorMotorFichero(kCodigoCampoObligatorio,
                                     QStringLiteral("El campo \"%1\" debe tener un valor.").arg(campo), fichero);
        }
        throw EErrorMotorFichero(CodigoMotor::ErrorEscritura,
                                 ConFichero(QStringLiteral("El registro no cumple las reglas de la tabla."),
                                            fichero, detalle),
                                 fichero);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        throw EErrorMotorFichero(
            CodigoMotor::BaseBloqueada,
            ConFichero(QStringLiteral("Los datos están bloqueados por otro programa."), fichero, detalle), fichero);
    case SQLITE_FULL:
        throw EErrorMotorFichero(CodigoMotor::ErrorEscritura,
                                 ConFichero(QStringLiteral("No queda espacio en el disco."), fichero, detalle),
                                 fichero);
    case SQLITE_IOERR: {
        const bool lectura = ext == SQLITE_IOERR_READ || ext == SQLITE_IOERR_SHORT_READ ||
                             (ext == SQLITE_IOERR && !escritura);
        if (lectura)
            throw EErrorMotorFichero(CodigoMotor::ErrorLectura,
                                     ConFichero(QStringLiteral("Error de lectura."), fichero, detalle), fichero);
        throw EErrorMotorFichero(CodigoMotor::ErrorEscritura,
                                 ConFichero(QStringLiteral("Error de escritura."), fichero, detalle), fichero);
    }
    case SQLITE_NOTFOUND:
        throw EErrorMotorFichero(CodigoMotor::ClaveNoEncontrada,
                                 ConFichero(QStringLiteral("Registro no encontrado."), fichero, detalle), fichero);
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        throw EErrorMotorFichero(
            CodigoMotor::ErrorLectura,
            fichero.isEmpty()
                ? ConFichero(QStringLiteral("Un fichero de datos está dañado."), QString(), detalle)
                : QStringLiteral("El fichero de datos \"%1\" está dañado o no es un fichero de datos del programa.")
                      .arg(fichero),
            fichero);
    case SQLITE_CANTOPEN: {
        const bool existe = !fichero.isEmpty() && QFileInfo::exists(fichero);
        if (existe)
            throw EErrorESFichero(5, QStringLiteral("No se puede abrir el fichero de datos \"%1\".").arg(fichero),
                                  fichero);
        throw EErrorESFichero(2, QStringLiteral("No se encuentra el fichero de datos \"%1\".").arg(fichero), fichero);
    }
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        throw EErrorESFichero(
            5, ConFichero(QStringLiteral("No se tiene permiso para escribir en los datos."), fichero, detalle),
            fichero);
    case SQLITE_NOMEM:
        throw EErrorES(8, ConFichero(QStringLiteral("No hay suficiente memoria."), fichero, detalle));
    default:
        break;
    }
    // Una suma de importes que no cabe en el tipo (SUM o SUMAR_IMPORTES): el mensaje de
    // cualquier operación con importes fuera de los límites.
    if (detalle == QLatin1String("integer overflow"))
        DesbordamientoDinero();
    // Errores del programa (SQL mal formado, campo inexistente...): mensaje sin código.
    throw ErrorVelquin(ConFichero(QStringLiteral("Error de la base de datos."), fichero, detalle));
}

QString FicheroDelError(const std::exception &e)
{
    if (const auto *m = dynamic_cast<const EErrorMotorFichero *>(&e))
        return m->Fichero();
    if (const auto *s = dynamic_cast<const EErrorESFichero *>(&e))
        return s->Fichero();
    return QString();
}

} // namespace velquin
