/*
 * Adds, changes and deletes rows of the contabilidad, account, class and group catalogs, and keeps
 * the entries that refer to them consistent. Each catalog is described by its table, key field,
 * name field and the BdApuntes column that points at it. Rows are addressed by IdRegistro while
 * entries use the catalog key, which Identificador resolves. Writes call ExigirTransaccion and
 * check the name before writing. Afterwards account balances, group classes on entries and
 * periodicals, or dependent groups and entries are updated through tServicioApuntes and
 * tServicioPeriodicos.
 */
#include "core/catalogos/ServicioCatalogos.h"

#include "core/apuntes/ServicioApuntes.h"
#include "core/conciliacion/Conciliacion.h"
#include "core/bd/Conexion.h"
#include "core/bd/ConjuntoDatos.h"
#include "core/catalogos/NombresCatalogo.h"
#include "core/comun/Excepcion.h"
#include "core/datos/ModuloDatos.h"
#include "core/datos/RutinasTablas.h"
#include "core/periodicos/Periodicos.h"

namespace velquin {

namespace {

struct tDefCatalogo {
    const char *tabla;
    const char *clave;  // identificador del catálogo
    const char *nombre; // campo del nombre
    const char *campoApunte;
};

const tDefCatalogo &Def(tTipoCatalogo c)
{
    static const tDefCatalogo defs[] = {
        {"BdContas", "IndConta", "Conta", "pConta"},
        {"BdCuentas", "IndCuenta", "Cuenta", "pCuenta"},
        {"BdClases", "IndClase", "Clase", "pClase"},
        {"BdGrupos", "IndGrupo", "Grupo", "pGrupo"},
    };
    // Indexed by the enum value, so the rows must follow the declaration order of tTipoCatalogo.
    return defs[int(c)];
}

QString L(const char *texto)
{
    return QString::fromLatin1(texto);
}

} // namespace

tServicioCatalogos::tServicioCatalogos(TFormDatos &datos, tTipoCatalogo catalogo)
    : tServicioTabla(datos.DbVelquin, Tabla(catalogo)), m_datos(datos), m_catalogo(catalogo)
{
}

QString tServicioCatalogos::Tabla(tTipoCatalogo catalogo)
{
    return L(Def(catalogo).tabla);
}

qint64 tServicioCatalogos::Identificador(qint64 idRegistro) const
{
    const tDefCatalogo &d = Def(m_catalogo);
    const QVariant v = m_db.ValorUnico(
        QStringLiteral("SELECT %1 FROM %2 WHERE IdRegistro = ?1").arg(L(d.clave), L(d.tabla)), {idRegistro});
    // An IdRegistro with no row throws, naming the id and the table.
    if (!v.isValid())
        throw ErrorVelquin(QStringLiteral("El registro %1 de %2 ha sido borrado.").arg(idRegistro).arg(L(d.tabla)));
    return v.toLongLong();
}

void tServicioCatalogos::ComprobarNombre(const tValoresFila &valores, qint64 idRegistro) const
{
    const tTipoCatalogo catalogo = m_catalogo;
    // Dos clases pueden llamarse igual (la ventana avisa); los demás nombres son únicos.
    const QVariant nombre = ValorDe(valores, L(Def(catalogo).nombre));
    // A name absent from the values is not being changed, so it is not checked.
    if (catalogo == tTipoCatalogo::Clases || !nombre.isValid())
        return;
    switch (catalogo) {
    case tTipoCatalogo::Contabilidades:
        ComprobarNombreUnico(m_db, tCatalogoNombres::Contabilidades, nombre.toString(), idRegistro);
        break;
    case tTipoCatalogo::Cuentas:
        ComprobarNombreUnico(m_db, tCatalogoNombres::Cuentas, nombre.toString(), idRegistro);
        break;
    default: {
        qint64 clase = ValorDe(valores, QStringLiteral("pClase"), -1).toLongLong();
        // If the values carry no class and the row already exists, the stored pClase is used, so a
        // renamed group is checked within its own class.
        if (!ValorDe(valores, QStringLiteral("pClase")).isValid() && idRegistro != 0)
            clase = m_db.ValorUnico(QStringLiteral("SELECT pClase FROM BdGrupos WHERE IdRegistro = ?1"), {idRegistro})
                        .toLongLong();
        ComprobarNombreUnico(m_db, tCatalogoNombres::Grupos, nombre.toString(), idRegistro, clase);
        break;
    }
    }
}

void tServicioCatalogos::ComprobarClaseDeGrupo(const tValoresFila &valores, bool alta) const
{
    const QVariant clase = ValorDe(valores, QStringLiteral("pClase"));
    // A missing or NULL class imposes no restriction; otherwise the class name is looked up by
    // IndClase.
    if (!clase.isValid() || clase.isNull())
        return;
    const QString nombre =
        m_db.ValorUnico(QStringLiteral("SELECT Clase FROM BdClases WHERE IndClase = ?1"), {clase}).toString();
    if (nombre == kClaseGruposEspeciales)
        throw ErrorVelquin(alta ? QStringLiteral("No se pueden añadir grupos de la clase Grupos Especiales.")
                                : QStringLiteral("No se pueden asignar grupos de la clase Grupos Especiales."));
}

qint64 tServicioCatalogos::Anadir(const tValoresFila &valores)
{
    const tTipoCatalogo catalogo = m_catalogo;
    ExigirTransaccion();
    tUsoConexion uso(m_db);
    const tDefCatalogo &d = Def(catalogo);
    ComprobarNombre(valores, 0);
    if (catalogo == tTipoCatalogo::Grupos)
        ComprobarClaseDeGrupo(valores, true);
    // The new key is one past the current maximum (8 when the highest is 7) and overrides any key
    // in the values.
    const qint64 clave = Obtener_Valor_Maximo(m_db, L(d.tabla), L(d.clave)) + 1;
    tValoresFila fila = valores;
    FijarValorDe(fila, L(d.clave), clave);
    const qint64 id = InsertarFila(m_db, L(d.tabla), fila);
    // Saldo = saldo inicial, sin apuntes, con sus estadísticas.
    if (catalogo == tTipoCatalogo::Cuentas)
        tServicioApuntes(m_datos).RecalcularCuenta(clave);
    return id;
}

void tServicioCatalogos::Cambiar(qint64 idRegistro, const tValoresFila &valores)
{
    const tTipoCatalogo catalogo = m_catalogo;
    ExigirTransaccion();
    tUsoConexion uso(m_db);
    const tDefCatalogo &d = Def(catalogo);
    const qint64 clave = Identificador(idRegistro);
    tValoresFila fila;
    // The key column is dropped whatever its letter case, so a change never renumbers the row.
    for (const auto &p : valores)
        if (p.first.compare(L(d.clave), Qt::CaseInsensitive) != 0) // el identificador no cambia
            fila.append(p);
    ComprobarNombre(fila, idRegistro);

    if (catalogo == tTipoCatalogo::Cuentas) {
        const QVariant nuevo = ValorDe(fila, QStringLiteral("SaldoInicial"));
        // Se guarda en diezmilésimas.
        const qint64 anterior =
            m_db.ValorUnico(QStringLiteral("SELECT SaldoInicial FROM BdCuentas WHERE IdRegistro = ?1"), {idRegistro})
                .toLongLong();
        // The account is recalculated only when the new initial balance, normalised to
        // ten-thousandths, differs from the stored one, and only after the row is written.
        const bool otroInicial =
            nuevo.isValid() && NormalizarValor(TipoCampo::Importe, nuevo).value<Dinero>().Diezmilesimas() != anterior;
        CambiarFila(m_db, L(d.tabla), idRegistro, fila);
        if (otroInicial)
            tServicioApuntes(m_datos).RecalcularCuenta(clave);
        return;
    }
    if (catalogo == tTipoCatalogo::Grupos) {
        ComprobarClaseDeGrupo(fila, false);
        // coalesce gives -1 for a NULL class, so assigning a class to a group without one counts
        // as a change.
        const qint64 anterior =
            m_db.ValorUnico(QStringLiteral("SELECT coalesce(pClase, -1) FROM BdGrupos WHERE IdRegistro = ?1"), {idRegistro})
                .toLongLong();
        CambiarFila(m_db, L(d.tabla), idRegistro, fila);
        const QVariant clase = ValorDe(fila, QStringLiteral("pClase"));
        // Los apuntes (y los periódicos) del grupo guardan su clase: cambian con él.
        if (clase.isValid() && !clase.isNull() && clase.toLongLong() != anterior)
            EErrorRecalculo::Ejecutar(QStringLiteral("Error al actualizar apuntes."), [&] {
                tServicioApuntes(m_datos).CambiarClaseDeGrupo(clave, clase.toLongLong());
                tServicioPeriodicos::CambiarClaseDeGrupo(m_datos, clave, clase.toLongLong());
            });
        return;
    }
    CambiarFila(m_db, L(d.tabla), idRegistro, fila);
}

tDependientes tServicioCatalogos::Dependientes(qint64 idRegistro) const
{
    const tTipoCatalogo catalogo = m_catalogo;
    tUsoConexion uso(m_db);
    const qint64 clave = Identificador(idRegistro);
    tDependientes r;
    r.apuntes = m_db.ValorUnico(QStringLiteral("SELECT count(*) FROM BdApuntes WHERE %1 = ?1").arg(L(Def(catalogo).campoApunte)),
                                {clave})
                    .toLongLong();
    // Reconciled entries are counted only when there are entries at all.
    if (r.apuntes > 0)
        r.conciliados = ConciliadosPorCatalogo(m_datos, L(Def(catalogo).campoApunte), clave);
    if (catalogo == tTipoCatalogo::Clases)
        r.grupos = m_db.ValorUnico(QStringLiteral("SELECT count(*) FROM BdGrupos WHERE pClase = ?1"), {clave}).toLongLong();
    return r;
}

void tServicioCatalogos::Eliminar(qint64 idRegistro)
{
    const tTipoCatalogo catalogo = m_catalogo;
    ExigirTransaccion();
    tUsoConexion uso(m_db);
    const tDefCatalogo &d = Def(catalogo);
    // The last remaining contabilidad cannot be deleted.
    if (catalogo == tTipoCatalogo::Contabilidades && m_db.ValorUnico(QStringLiteral("SELECT count(*) FROM BdContas")).toLongLong() <= 1)
        throw ErrorVelquin(QStringLiteral("No se puede eliminar la Contabilidad seleccionada.\r"
                                          "Debe existir al menos una Contabilidad de trabajo."));
    const qint64 clave = Identificador(idRegistro);
    // Key and dependents are read before the row is deleted, because Identificador needs the row
    // to exist.
    const tDependientes dep = Dependientes(idRegistro);
    BorrarFila(m_db, L(d.tabla), idRegistro);
    // Deleting a class also deletes its groups and notifies the change to BdGrupos.
    if (dep.grupos > 0) {
        m_db.Ejecutar(QStringLiteral("DELETE FROM BdGrupos WHERE pClase = ?1"), {clave});
        m_db.NotificarCambio(QStringLiteral("BdGrupos"), {}, true);
    }
    // Los apuntes eran de esta fila: sus cuentas y contabilidades se recalculan.
    if (dep.apuntes > 0)
        tServicioApuntes(m_datos).EliminarPorCatalogo(L(d.campoApunte), clave);
}

} // namespace velquin
