#include "core/apuntes/FiltroApuntes.h"

#include <QStringList>

#include "core/bd/Esquema.h"
#include "core/bd/Filtro.h"
#include "core/datos/ModuloDatos.h"
#include "core/datos/RutinasTablas.h"

namespace velquin {

bool tFiltroApuntes::Activo() const
{
    return tipoOperacion >= 0 || conta >= 0 || cuenta >= 0 || clase >= 0 || grupo >= 0 || fechaInicio.isValid() ||
           fechaFin.isValid() || ocultarTraspasos || conciliado >= 0;
}

QString TextoFiltroApuntes(const tFiltroApuntes &f, qint64 grupoTraspasos)
{
    QStringList partes;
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
    if (f.grupo >= 0) {
        // El grupo de traspasos con los traspasos ocultos no deja pasar nada.
        if (f.ocultarTraspasos && f.grupo == grupoTraspasos)
            partes << QStringLiteral("(pgrupo = -1)");
        else
            igual("pgrupo", f.grupo);
    } else if (f.ocultarTraspasos) {
        partes << QStringLiteral("(pgrupo <> %1)").arg(grupoTraspasos);
    }
    if (f.fechaInicio.isValid())
        partes << QStringLiteral("(fecha >= '%1')").arg(FechaSql(f.fechaInicio));
    if (f.fechaFin.isValid())
        partes << QStringLiteral("(fecha <= '%1')").arg(FechaSql(f.fechaFin));
    if (f.conciliado >= 0)
        igual("fconciliado", f.conciliado > 0 ? 1 : 0);
    const QString texto = partes.join(QStringLiteral(" and "));
    ConvertirFiltro(texto, *DefinicionTabla(QStringLiteral("BdApuntes")));
    return texto;
}

QString TextoFiltroApuntes(const tFiltroApuntes &filtro, TFormDatos &datos)
{
    // El grupo de traspasos solo hace falta con los traspasos ocultos.
    return TextoFiltroApuntes(filtro, filtro.ocultarTraspasos ? datos.IdGrupoTraspasos() : 0);
}

} // namespace velquin
