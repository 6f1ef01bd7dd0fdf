/*
 * Overrides the add and change operations of the generic table service for agenda groups. Both
 * require an open transaction and check that the group name is unique among groups before writing.
 * Adding assigns a fresh IndGrupo from IndiceNuevoGrupoAgenda; changing drops any IndGrupo from
 * the values, so a group's key never changes.
 */
#include "core/agenda/ServicioAgenda.h"

#include "core/agenda/Agenda.h"
#include "core/bd/Conexion.h"
#include "core/catalogos/NombresCatalogo.h"

namespace velquin {

qint64 tServicioGruposAgenda::Anadir(const tValoresFila &valores)
{
    ExigirTransaccion();
    tUsoConexion uso(m_db);
    ComprobarNombreUnico(m_db, tCatalogoNombres::GruposAgenda, ValorDe(valores, QStringLiteral("Grupo")).toString(), 0);
    tValoresFila fila = valores;
    FijarValorDe(fila, QStringLiteral("IndGrupo"), IndiceNuevoGrupoAgenda(m_db));
    return InsertarFila(m_db, m_tabla, fila);
}

void tServicioGruposAgenda::Cambiar(qint64 id, const tValoresFila &valores)
{
    ExigirTransaccion();
    tUsoConexion uso(m_db);
    const QVariant nombre = ValorDe(valores, QStringLiteral("Grupo"));
    // The uniqueness check runs only when the change includes a Grupo value.
    if (nombre.isValid())
        ComprobarNombreUnico(m_db, tCatalogoNombres::GruposAgenda, nombre.toString(), id);
    tValoresFila fila;
    for (const auto &p : valores)
        if (p.first.compare(QStringLiteral("IndGrupo"), Qt::CaseInsensitive) != 0) // la clave no cambia
            fila.append(p);
    CambiarFila(m_db, m_tabla, id, fila);
}

} // namespace velquin
