/*
 * Builds the table-filter text for ledger entries from a tFiltroApuntes. Each criterion that is
 * set becomes one parenthesised condition, and the conditions are joined with "and". The two
 * reconciliation states that separate pending entries from ticked ones turn a list of ids into
 * runs of consecutive ids, joined by a balanced tree of "or". The overload taking TFormDatos looks
 * up the transfer group and the ticked ids and hands them to the core builder, which checks the
 * text against the BdApuntes definition before returning it.
 */
#include "core/apuntes/FiltroApuntes.h"

#include <algorithm>

#include <QStringList>

#include "core/bd/Esquema.h"
#include "core/bd/Filtro.h"
#include "core/conciliacion/Conciliacion.h"
#include "core/datos/ModuloDatos.h"
#include "core/datos/RutinasTablas.h"

namespace velquin {

bool tFiltroApuntes::Activo() const
{
    // A field at -1 or a null date counts as unset, so hiding transfers on its own is enough to
    // make the filter active.
    return tipoOperacion >= 0 || conta >= 0 || cuenta >= 0 || clase >= 0 || grupo >= 0 || fechaInicio.isValid() ||
           fechaFin.isValid() || ocultarTraspasos || estado != Estado::Todos;
}

namespace {

// "IdRegistro está en la lista" con las piezas del filtro: tramos de ids seguidos y un
// árbol equilibrado de "or", para que miles de punteados no ahonden la expresión.
QString EnLista(QList<qint64> ids)
{
    // An empty list still gives a well-formed condition, one on id -1, so the callers' "and"/"not"
    // wrappers stay valid.
    if (ids.isEmpty())
        return QStringLiteral("(idregistro = -1)");
    // Sorting puts consecutive ids next to each other so runs can be found in one pass; the <=
    // below also folds duplicates into the run.
    std::sort(ids.begin(), ids.end());
    QStringList tramos;
    for (qsizetype i = 0; i < ids.size();) {
        qsizetype j = i;
        // The run grows while the next id is equal to the current one or one past it; for example
        // [9, 3, 4, 5] sorts to [3, 4, 5, 9] and gives the runs 3..5 and 9.
        while (j + 1 < ids.size() && ids[j + 1] <= ids[j] + 1)
            ++j;
        tramos << (ids[i] == ids[j] ? QStringLiteral("(idregistro = %1)").arg(ids[i])
                                    : QStringLiteral("((idregistro >= %1) and (idregistro <= %2))").arg(ids[i]).arg(ids[j]));
        i = j + 1;
    }
    // Each round joins neighbours in pairs and passes an odd one through unchanged, so five runs
    // go to 3, then 2, then 1, and depth grows only with log2 of the run count.
    while (tramos.size() > 1) {
        QStringList pares;
        for (qsizetype i = 0; i < tramos.size(); i += 2)
            pares << (i + 1 < tramos.size() ? QStringLiteral("(%1 or %2)").arg(tramos[i], tramos[i + 1]) : tramos[i]);
        tramos = pares;
    }
    return tramos.first();
}

} // namespace

// Conditions are appended only for the criteria that are set, so an inactive filter gives an empty
// string.
QString TextoFiltroApuntes(const tFiltroApuntes &f, qint64 grupoTraspasos, const QList<qint64> &punteados)
{
    QStringList partes;
    // Appends "(campo = clave)"; the estado cases also use it with 1 and 0.
    auto igual = [&](const char *campo, qint64 clave) {
        partes << QStringLiteral("(%1 = %2)").arg(QLatin1String(campo)).arg(clave);
    };
    if (f.tipoOperacion >= 0)
        igual("ptipooperacion", f.tipoOperacion);
    if (f.conta >= 0)
        igual("pconta", f.conta);
    if (f.cuenta >= 0)
        igual("pcuenta", f.cuenta);
    if (f.clase >= 0)
        igual("pclase", f.clase);
    // A group choice takes precedence over the hidden-transfers flag, which only narrows the
    // result when that group is the transfer group itself.
    if (f.grupo >= 0) {
        // El grupo de traspasos con los traspasos ocultos no deja pasar nada.
        if (f.ocultarTraspasos && f.grupo == grupoTraspasos)
            partes << QStringLiteral("(pgrupo = -1)");
        else
            igual("pgrupo", f.grupo);
    } else if (f.ocultarTraspasos) {
        // Without a group choice, hiding transfers excludes the transfer group; with
        // grupoTraspasos 0 this gives "(pgrupo <> 0)".
        partes << QStringLiteral("(pgrupo <> %1)").arg(grupoTraspasos);
    }
    if (f.fechaInicio.isValid())
        partes << QStringLiteral("(fecha >= '%1')").arg(FechaSql(f.fechaInicio));
    if (f.fechaFin.isValid())
        partes << QStringLiteral("(fecha <= '%1')").arg(FechaSql(f.fechaFin));
    using Estado = tFiltroApuntes::Estado;
    switch (f.estado) {
    case Estado::Todos: break;
    case Estado::Conciliados: igual("fconciliado", 1); break;
    case Estado::SinConciliar: igual("fconciliado", 0); break;
    // Ticked means not reconciled and in the list; Pendientes (line below) means not reconciled
    // and outside the list, so together they cover SinConciliar.
    case Estado::Punteados: partes << QStringLiteral("(fconciliado = 0) and %1").arg(EnLista(punteados)); break;
    case Estado::Pendientes: partes << QStringLiteral("(fconciliado = 0) and (not %1)").arg(EnLista(punteados)); break;
    }
    const QString texto = partes.join(QStringLiteral(" and "));
    // This call only validates the text against the BdApuntes definition; its result is not used,
    // and the joined text is returned as built.
    ConvertirFiltro(texto, *DefinicionTabla(QStringLiteral("BdApuntes")));
    return texto;
}

QString TextoFiltroApuntes(const tFiltroApuntes &filtro, TFormDatos &datos)
{
    // El grupo de traspasos solo hace falta con los traspasos ocultos; los punteados,
    // con los estados que los separan.
    using Estado = tFiltroApuntes::Estado;
    // The transfer group id is fetched only when transfers are hidden, and the ticked ids only for
    // the two states that use them, which keeps the other filters from querying the data module.
    const bool conPunteados = filtro.estado == Estado::Punteados || filtro.estado == Estado::Pendientes;
    return TextoFiltroApuntes(filtro, filtro.ocultarTraspasos ? datos.IdGrupoTraspasos() : 0,
                              conPunteados ? PunteadosAbiertos(datos, filtro.cuenta) : QList<qint64>());
}

} // namespace velquin
