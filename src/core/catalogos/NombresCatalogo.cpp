/*
 * Finds another row of a name catalog whose name has the same ClaveBaseEsp key as a given name
 * after trimming, and turns such a match into an ErrorVelquin. Definicion gives each catalog its
 * query and message, NombreCoincidente scans the rows, and ComprobarNombreUnico combines both.
 */
#include "core/catalogos/NombresCatalogo.h"

#include "core/comun/Excepcion.h"
#include "core/comun/TextoEsp.h"
#include "core/bd/Conexion.h"

namespace velquin {

namespace {

struct tDefNombres {
    const char *sql;   // IdRegistro y nombre de cada fila
    const char *texto; // mensaje para el usuario
};

tDefNombres Definicion(tCatalogoNombres catalogo)
{
    switch (catalogo) {
    case tCatalogoNombres::Contabilidades:
        return {"SELECT IdRegistro, Conta FROM BdContas", "Ya existe una contabilidad con ese nombre"};
    case tCatalogoNombres::Cuentas:
        return {"SELECT IdRegistro, Cuenta FROM BdCuentas", "Ya existe una cuenta con ese nombre"};
    case tCatalogoNombres::Clases:
        return {"SELECT IdRegistro, Clase FROM BdClases", "Ya existe una clase con ese nombre"};
    case tCatalogoNombres::Grupos:
        // Only the group query takes a parameter: the class bound as ?1 limits the search to that
        // class.
        return {"SELECT IdRegistro, Grupo FROM BdGrupos WHERE pClase = ?1", "Ya existe un grupo con ese nombre en esta clase"};
    case tCatalogoNombres::GruposAgenda:
        return {"SELECT IdRegistro, Grupo FROM BdGruposAgenda", "Ya existe un grupo de la agenda con ese nombre"};
    }
    return {"", ""};
}

} // namespace

QString NombreCoincidente(tConexion &conexion, tCatalogoNombres catalogo, const QString &nombre,
                          qint64 idRegistroPropio, qint64 clase)
{
    const QString clave = ClaveBaseEsp(nombre.trimmed());
    // A blank name has an empty key and never clashes.
    if (clave.isEmpty())
        return QString();
    const tDefNombres def = Definicion(catalogo);
    tUsoConexion uso(conexion);
    tSentencia s(conexion, QString::fromLatin1(def.sql));
    if (catalogo == tCatalogoNombres::Grupos)
        s.EnlazarEntero(1, clase);
    while (s.Paso()) {
        // Skips the row being edited and NULL names; the first other row with the same key is
        // returned with its stored spelling.
        if (s.Entero(0) == idRegistroPropio || s.EsNulo(1))
            continue;
        const QString otro = s.Texto(1);
        if (ClaveBaseEsp(otro.trimmed()) == clave)
            return otro;
    }
    return QString();
}

QString TextoNombreRepetido(tCatalogoNombres catalogo)
{
    return QString::fromUtf8(Definicion(catalogo).texto);
}

void ComprobarNombreUnico(tConexion &conexion, tCatalogoNombres catalogo, const QString &nombre,
                          qint64 idRegistroPropio, qint64 clase)
{
    const QString otro = NombreCoincidente(conexion, catalogo, nombre, idRegistroPropio, clase);
    if (!otro.isEmpty())
        throw ErrorVelquin(QStringLiteral("%1: \"%2\".").arg(TextoNombreRepetido(catalogo), otro));
}

} // namespace velquin
