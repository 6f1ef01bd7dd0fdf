/*
 * Computes and stores monthly budgets per group for one accounting. Plans live in three auxiliary
 * tables that are created on demand: monthly amounts, per-group rules (block, carry-over,
 * overspend handling) and the mode of each accounting. Readers treat a missing table as empty.
 * CalcularPresupuesto combines the sorted group catalogue, the stored plans and the actual sums
 * from the journal (transfers excluded) into rows of plan, real and available for each month. In
 * envelope mode it walks every year from the first budgeted one, carrying balances forward and
 * accumulating the amount left to assign. Other functions build proposals from periodic operations
 * or past averages, and tServicioPresupuestos writes amounts, modes and rules after
 * ExigirTransaccion.
 */
#include "core/presupuestos/Presupuestos.h"

#include <algorithm>
#include <cstring>
#include <QMap>
#include <QSet>

#include "core/bd/Conexion.h"
#include "core/bd/ConjuntoDatos.h"
#include "core/bd/Esquema.h"
#include "core/comun/Excepcion.h"
#include "core/comun/TextoEsp.h"
#include "core/datos/ModuloDatos.h"
#include "core/datos/RutinasTablas.h"

namespace velquin {

// Name shared by the two catch-all rows, one for income groups and one for expense groups, that
// have no plan in the year.
const QString kSinPresupuestar = QStringLiteral("Sin presupuestar");

namespace {

// Table names for the monthly amounts, the per-group rules and the mode of each accounting. Each
// table is looked up through its DefTabla.
const QString kImportes = QStringLiteral("AuxPresupuestos");
const QString kReglas = QStringLiteral("AuxPresupuestoGrupos");
const QString kModos = QStringLiteral("AuxPresupuestoContas");

// Años que admite un presupuesto (los de las fechas del almacén).
constexpr int kPrimerAnio = 1900, kUltimoAnio = 9999;
// Tope de un importe presupuestado: las sumas del año y los arrastres de todos los
// años caben en el tipo.
constexpr Dinero kMaxImporte = Dinero::DesdeCentimos(99999999999LL);

// The accepted range is 0 to kMaxImporte inclusive, and zero is allowed. For example, -0.01 throws
// and 999,999,999.99 passes.
void ComprobarImporte(Dinero importe)
{
    if (importe < Dinero())
        throw ErrorVelquin(QStringLiteral("El importe presupuestado no puede ser negativo."));
    if (importe > kMaxImporte)
        throw ErrorVelquin(QStringLiteral("El importe presupuestado no puede pasar de 999.999.999,99."));
}

// Checks sqlite_master of the schema named by the table definition's anfitrion. This finds the
// table in the same database where PrepararTablasPresupuesto creates it.
bool ExisteTablaPropia(tConexion &db, const QString &tabla)
{
    const DefTabla *def = DefinicionTabla(tabla);
    return db
        .ValorUnico(QStringLiteral("SELECT 1 FROM %1.sqlite_master WHERE type = 'table' AND name = ?1")
                        .arg(Identificador(def->anfitrion)),
                    {tabla})
        .isValid();
}

// Maps a key column value to the row's IdRegistro. It returns 0 when no row matches, and callers
// treat 0 as "does not exist".
qint64 IdPorInd(tConexion &db, const char *tabla, const char *clave, qint64 ind)
{
    const QVariant v = db.ValorUnico(
        QStringLiteral("SELECT IdRegistro FROM %1 WHERE %2 = ?1").arg(QLatin1String(tabla), QLatin1String(clave)), {ind});
    return v.isValid() ? v.toLongLong() : 0;
}

struct tGrupoCat {
    qint64 id = 0, ind = 0, clase = 0;
    QString nombre, nombreClase;
};

// Grupos por IndGrupo con su clase, y su orden (clase, grupo).
struct tCatalogoGrupos {
    QHash<qint64, tGrupoCat> porInd;
    QHash<qint64, qint64> indPorId;
    QList<qint64> orden;
};

// Reads every group with its class name, which is empty when the class row is missing because of
// the LEFT JOIN. The list is sorted by class name and then group name using Spanish comparison.
// orden fixes the row order of every result built from the catalogue, and indPorId translates
// stored IdGrupo values back to IndGrupo.
tCatalogoGrupos LeerGrupos(tConexion &db)
{
    tCatalogoGrupos c;
    QList<tGrupoCat> lista;
    tSentencia s(db, QStringLiteral("SELECT g.IdRegistro, g.IndGrupo, g.pClase, g.Grupo, ifnull(c.Clase, '') FROM "
                                    "BdGrupos AS g LEFT JOIN BdClases AS c ON c.IndClase = g.pClase"));
    while (s.Paso())
        lista.append({s.Entero(0), s.Entero(1), s.Entero(2), s.Texto(3), s.Texto(4)});
    std::sort(lista.begin(), lista.end(), [](const tGrupoCat &a, const tGrupoCat &b) {
        const int k = CompararTextoEsp(a.nombreClase, b.nombreClase);
        if (k != 0)
            return k < 0;
        return CompararTextoEsp(a.nombre, b.nombre) < 0;
    });
    for (const tGrupoCat &g : std::as_const(lista)) {
        c.porInd.insert(g.ind, g);
        c.indPorId.insert(g.id, g.ind);
        c.orden << g.ind;
    }
    return c;
}

struct tSumas {
    Dinero ingresos, gastos;
};

// Clave de la consulta agrupada: grupo, año y mes.
constexpr qint64 kFactorGrupo = 1000000;

// Sumas de ingresos y gastos por (grupo, año, mes) de los apuntes de la contabilidad
// entre dos fechas: una consulta con SUMAS_POR_CLAVE sobre el índice de contabilidades.
QHash<qint64, tSumas> SumasGrupoMes(TFormDatos &datos, qint64 conta, const QDate &desde, const QDate &hasta)
{
    // Each sum is keyed by group * 1,000,000 + year * 100 + month. For example, group 7 in March
    // 2024 gives 7,202,403. pTipoOperacion 0 falls in the first column (income) and any other
    // value falls in the second (expenses). Only entries with a group are counted, and the
    // transfer condition removes transfers.
    tConexion &db = datos.DbVelquin;
    const QString sql =
        QStringLiteral("SELECT SUMAS_POR_CLAVE(\"pGrupo\" * %1 + CAST(substr(\"Fecha\", 1, 4) AS INTEGER) * 100 + "
                       "CAST(substr(\"Fecha\", 6, 2) AS INTEGER), CASE WHEN \"pTipoOperacion\" = 0 THEN 0 ELSE 1 END, "
                       "\"Importe\") FROM \"BdApuntes\" WHERE \"pConta\" = ?1 AND \"Fecha\" >= ?2 AND \"Fecha\" <= ?3 "
                       "AND \"pGrupo\" > 0 AND %2")
            .arg(kFactorGrupo)
            .arg(CondicionSinTraspasos(datos));
    // The aggregate comes back as one blob of packed qint64 values. The scope closes the statement
    // and the connection use before decoding.
    QByteArray blob;
    {
        tUsoConexion uso(db);
        tSentencia s(db, sql, db.RutaTabla(QStringLiteral("BdApuntes")));
        s.EnlazarEntero(1, conta);
        s.EnlazarTexto(2, FechaSql(desde));
        s.EnlazarTexto(3, FechaSql(hasta));
        if (s.Paso())
            blob = s.Valor(0).toByteArray();
    }
    QHash<qint64, tSumas> r;
    // Each entry is four qint64 values. v[0] is the key, and v[1] and v[2] are the income and
    // expense sums in ten-thousandths. Integer division ignores a trailing partial entry, and an
    // empty blob gives an empty map.
    const qsizetype n = blob.size() / qsizetype(4 * sizeof(qint64));
    for (qsizetype i = 0; i < n; ++i) {
        qint64 v[4];
        std::memcpy(v, blob.constData() + i * sizeof(v), sizeof(v));
        r.insert(v[0], {Dinero::DesdeDiezmilesimas(v[1]), Dinero::DesdeDiezmilesimas(v[2])});
    }
    return r;
}

// This must match the key built in the SQL of SumasGrupoMes. A four-digit year plus a two-digit
// month stays below 1,000,000, so dividing the key by kFactorGrupo recovers the group.
qint64 Clave(qint64 grupo, int anio, int mes)
{
    return grupo * kFactorGrupo + anio * 100 + mes;
}

// The net amount is signed relative to the block. For an expense group it is expenses minus
// income, so a refund lowers the spending. For an income group the subtraction is reversed.
Dinero Neto(const tSumas &s, bool ingreso)
{
    return ingreso ? s.ingresos - s.gastos : s.gastos - s.ingresos;
}

// Importes grabados por (IndGrupo, año) entre dos años.
QHash<qint64, QHash<int, std::array<Dinero, 12>>> LeerImportes(TFormDatos &datos, const tCatalogoGrupos &cat,
                                                                qint64 idConta, int desde, int hasta)
{
    // The result is keyed by IndGrupo and then by year, with twelve monthly amounts. Rows for
    // deleted groups or out-of-range months are skipped, and months with no stored row stay at
    // zero.
    QHash<qint64, QHash<int, std::array<Dinero, 12>>> r;
    tConexion &db = datos.DbVelquin;
    if (!ExisteTablaPropia(db, kImportes))
        return r;
    tSentencia s(db, QStringLiteral("SELECT IdGrupo, Anio, Mes, Importe FROM AuxPresupuestos WHERE IdConta = ?1 AND "
                                    "Anio >= ?2 AND Anio <= ?3"));
    s.Enlazar({idConta, desde, hasta});
    while (s.Paso()) {
        const qint64 ind = cat.indPorId.value(s.Entero(0), 0);
        const int mes = int(s.Entero(2));
        if (ind == 0 || mes < 1 || mes > 12)
            continue; // grupo borrado
        auto &anio = r[ind][int(s.Entero(1))];
        anio[mes - 1] = Dinero::DesdeDiezmilesimas(s.Entero(3));
    }
    return r;
}

// Exceso 1 maps to PorAsignar, and any other value maps to Negativo. guardada marks rules read
// from the table, as opposed to the default tReglaGrupo that value() returns for groups with no
// row.
QHash<qint64, tReglaGrupo> LeerReglas(TFormDatos &datos, const tCatalogoGrupos &cat, qint64 idConta)
{
    QHash<qint64, tReglaGrupo> r;
    tConexion &db = datos.DbVelquin;
    if (!ExisteTablaPropia(db, kReglas))
        return r;
    tSentencia s(db, QStringLiteral("SELECT IdGrupo, fIngreso, fArrastre, Exceso FROM AuxPresupuestoGrupos WHERE "
                                    "IdConta = ?1"));
    s.EnlazarEntero(1, idConta);
    while (s.Paso()) {
        const qint64 ind = cat.indPorId.value(s.Entero(0), 0);
        if (ind == 0)
            continue;
        tReglaGrupo g;
        g.ingreso = s.Entero(1) != 0;
        g.arrastre = s.Entero(2) != 0;
        g.exceso = s.Entero(3) == 1 ? tExcesoSobre::PorAsignar : tExcesoSobre::Negativo;
        g.guardada = true;
        r.insert(ind, g);
    }
    return r;
}

// A missing table or a missing row gives an invalid variant, which converts to 0 and means
// Clásico. Only a stored 1 selects Sobres.
tModoPresupuesto LeerModo(tConexion &db, qint64 idConta)
{
    if (!ExisteTablaPropia(db, kModos))
        return tModoPresupuesto::Clasico;
    const QVariant v = db.ValorUnico(QStringLiteral("SELECT Modo FROM AuxPresupuestoContas WHERE IdConta = ?1"), {idConta});
    return v.toLongLong() == 1 ? tModoPresupuesto::Sobres : tModoPresupuesto::Clasico;
}

// Throws when the accounting has no row; otherwise returns its IdRegistro, which is the key the
// auxiliary tables store.
qint64 IdContaExistente(tConexion &db, qint64 conta)
{
    const qint64 id = IdPorInd(db, "BdContas", "IndConta", conta);
    if (id == 0)
        throw ErrorVelquin(QStringLiteral("La contabilidad elegida no existe."));
    return id;
}

bool AnioValido(int anio)
{
    return anio >= kPrimerAnio && anio <= kUltimoAnio;
}

} // namespace

// --- Filas y totales ---------------------------------------------------------

Dinero tFilaPresupuesto::PlanAnio() const
{
    Dinero s;
    for (const tMesPresupuesto &m : meses)
        s += m.plan;
    return s;
}

Dinero tFilaPresupuesto::RealAnio() const
{
    Dinero s;
    for (const tMesPresupuesto &m : meses)
        s += m.real;
    return s;
}

// In envelope mode each expense month already includes the carried balance, so December alone
// gives the year-end figure. grupo != 0 keeps rows without a group on the plain sum.
Dinero tFilaPresupuesto::DisponibleAnio(tModoPresupuesto modo) const
{
    if (modo == tModoPresupuesto::Sobres && !regla.ingreso && grupo != 0)
        return meses[11].disponible;
    Dinero s;
    for (const tMesPresupuesto &m : meses)
        s += m.disponible;
    return s;
}

// mes 1-12 returns that month unchanged. Any other value, such as 0, builds year totals, and
// arrastre stays at its default in that case.
tMesPresupuesto tFilaPresupuesto::Valor(int mes, tModoPresupuesto modo) const
{
    if (mes >= 1 && mes <= 12)
        return meses[mes - 1];
    tMesPresupuesto v;
    v.plan = PlanAnio();
    v.real = RealAnio();
    v.disponible = DisponibleAnio(modo);
    return v;
}

// Adds the block's rows and then its unbudgeted row. The year total leaves arrastre unsummed, as
// Valor does.
tMesPresupuesto tPresupuesto::Total(bool ingreso, int mes) const
{
    tMesPresupuesto t;
    auto sumar = [&](const tFilaPresupuesto &f) {
        if (mes >= 1 && mes <= 12) {
            t.plan += f.meses[mes - 1].plan;
            t.real += f.meses[mes - 1].real;
            t.arrastre += f.meses[mes - 1].arrastre;
            t.disponible += f.meses[mes - 1].disponible;
        } else {
            t.plan += f.PlanAnio();
            t.real += f.RealAnio();
            t.disponible += f.DisponibleAnio(modo);
        }
    };
    for (const tFilaPresupuesto &f : ingreso ? ingresos : gastos)
        sumar(f);
    sumar(ingreso ? sinIngresos : sinGastos);
    return t;
}

// Returns -1 when the plan is zero or negative, so callers can leave the cell blank. Otherwise it
// rounds half away from zero. For example, plan 300 and real 100 gives 33.33, which becomes 33.
int PorcentajePresupuesto(Dinero plan, Dinero real)
{
    if (plan <= Dinero())
        return -1;
    const long double p = (long double)real.Diezmilesimas() * 100.0L / (long double)plan.Diezmilesimas();
    return int(std::llround(double(p)));
}

// Below 80, including -1 for no plan, gives level 0. From 80 to 100 gives 1, and above 100 gives
// 2.
int NivelPorcentaje(int porcentaje)
{
    if (porcentaje > 100)
        return 2;
    if (porcentaje >= 80)
        return 1;
    return 0;
}

// Projects a month's actual figure. A month after today gives zero, and a finished month returns
// real unchanged. The current month is scaled by its days: real 100 on day 10 of a 30-day month
// gives 300. An invalid year or month gives zero.
Dinero RitmoMes(Dinero real, int anio, int mes, const QDate &hoy)
{
    const QDate inicio(anio, mes, 1);
    if (!inicio.isValid() || hoy < inicio)
        return Dinero();
    if (hoy.year() != anio || hoy.month() != mes)
        return real;
    const long double v = (long double)real.Diezmilesimas() * inicio.daysInMonth() / hoy.day();
    return Dinero::DesdeDiezmilesimas(std::llround(double(v)));
}

// Splits the year into whole cents. For example, 100.00 is 10,000 cents, so the base is 833 and 4
// cents are left over. The first four months get 8.34 and the other eight get 8.33, which adds up
// to 100.00. Ten-thousandths below one cent go to December.
std::array<Dinero, 12> RepartirAnual(Dinero anual)
{
    std::array<Dinero, 12> r{};
    const qint64 centimos = anual.Diezmilesimas() / 100;
    const qint64 resto4 = anual.Diezmilesimas() % 100; // diezmilésimas sueltas: al último mes
    const qint64 base = centimos / 12, sobra = centimos % 12;
    for (int i = 0; i < 12; ++i)
        r[i] = Dinero::DesdeCentimos(base + (i < sobra ? 1 : 0));
    r[11] += Dinero::DesdeDiezmilesimas(resto4);
    return r;
}

// Excludes the transfers group, with a null group treated as 0. When AuxParejasTraspaso exists in
// main, it also excludes every entry listed as either side of a transfer pair. The column names
// are unqualified, and ApuntesPresupuesto rewrites them with its alias.
QString CondicionSinTraspasos(TFormDatos &datos)
{
    const qint64 traspasos = datos.IdGrupoTraspasos();
    QString c = QStringLiteral("ifnull(\"pGrupo\", 0) <> %1").arg(traspasos);
    tConexion &db = datos.DbVelquin;
    tUsoConexion uso(db);
    if (db.ValorUnico(QStringLiteral("SELECT 1 FROM main.sqlite_master WHERE type = 'table' AND name = "
                                     "'AuxParejasTraspaso'"))
            .isValid())
        c += QStringLiteral(" AND \"IdRegistro\" NOT IN (SELECT IdEnvio FROM main.AuxParejasTraspaso UNION ALL SELECT "
                            "IdRecepcion FROM main.AuxParejasTraspaso)");
    return c;
}

// Creates only the missing tables, each in its definition's host database, and records one write
// per creation. Calling it again leaves existing tables untouched.
void PrepararTablasPresupuesto(tConexion &db)
{
    tUsoConexion uso(db);
    for (const QString &nombre : {kImportes, kReglas, kModos})
        if (!ExisteTablaPropia(db, nombre)) {
            const DefTabla &def = *DefinicionTabla(nombre);
            for (const QString &orden : SqlCrearTabla(def, def.anfitrion))
                db.Ejecutar(orden);
            db.AnotarEscritura();
        }
}

// --- Cálculo -------------------------------------------------------------------

tPresupuesto CalcularPresupuesto(TFormDatos &datos, qint64 conta, int anio)
{
    // The year must fall within 1900-9999, and the accounting must exist. Both checks throw before
    // anything is read.
    if (!AnioValido(anio))
        throw ErrorVelquin(QStringLiteral("El año %1 no es válido.").arg(anio));
    tConexion &db = datos.DbVelquin;
    tUsoConexion uso(db);
    const qint64 idConta = IdContaExistente(db, conta);
    const tCatalogoGrupos cat = LeerGrupos(db);
    tPresupuesto p;
    p.conta = conta;
    p.anio = anio;
    p.modo = LeerModo(db, idConta);
    const bool sobres = p.modo == tModoPresupuesto::Sobres;
    const QHash<qint64, tReglaGrupo> reglas = LeerReglas(datos, cat, idConta);

    // En sobres el arrastre viene del primer año presupuestado.
    int primero = anio;
    // In envelope mode the walk starts at the earliest year with a positive amount. The value is
    // clamped to at most anio, so stored later years never move the start. Classic mode starts at
    // anio.
    if (sobres && ExisteTablaPropia(db, kImportes)) {
        const QVariant v = db.ValorUnico(QStringLiteral("SELECT min(Anio) FROM AuxPresupuestos WHERE IdConta = ?1 AND "
                                                        "Importe > 0"),
                                         {idConta});
        if (v.isValid() && !v.isNull())
            primero = std::clamp(int(v.toLongLong()), kPrimerAnio, anio);
    }
    const auto importes = LeerImportes(datos, cat, idConta, primero, anio);
    // One query covers every year from primero to anio, because carried balances need the earlier
    // months' actual amounts.
    const QHash<qint64, tSumas> sumas = SumasGrupoMes(datos, conta, QDate(primero, 1, 1), QDate(anio, 12, 31));

    // Groups with any movement in the range. The key divided by kFactorGrupo drops the year and
    // month.
    QSet<qint64> conReal;
    for (auto it = sumas.cbegin(); it != sumas.cend(); ++it)
        conReal.insert(it.key() / kFactorGrupo);
    const auto real = [&](qint64 g, int a, int m, bool ingreso) {
        const auto it = sumas.constFind(Clave(g, a, m));
        return it == sumas.cend() ? Dinero() : Neto(*it, ingreso);
    };
    // Bloque de un grupo: el de su regla o, sin regla, el de lo real del año.
    const auto esIngreso = [&](qint64 g) {
        const auto r = reglas.constFind(g);
        if (r != reglas.cend())
            return r->ingreso;
        tSumas t;
        for (int m = 1; m <= 12; ++m) {
            const auto it = sumas.constFind(Clave(g, anio, m));
            if (it != sumas.cend()) {
                t.ingresos += it->ingresos;
                t.gastos += it->gastos;
            }
        }
        // A group with no rule is income only when its income in anio is strictly greater than its
        // expenses. A tie, including no movement, puts it among expenses.
        return t.ingresos > t.gastos;
    };
    const auto planAnio = [&](qint64 g, int a) -> const std::array<Dinero, 12> * {
        const auto it = importes.constFind(g);
        if (it == importes.cend())
            return nullptr;
        const auto ia = it->constFind(a);
        return ia == it->cend() ? nullptr : &*ia;
    };
    // A group counts as budgeted in a year only when some month is above zero, so a year of stored
    // zeros counts as unbudgeted.
    const auto presupuestado = [&](qint64 g, int a) {
        const auto *pl = planAnio(g, a);
        return pl && std::any_of(pl->begin(), pl->end(), [](Dinero d) { return d > Dinero(); });
    };

    // Both catch-all rows share the same name. Only the income row is flagged as income, which
    // keeps it out of the December-only rule in DisponibleAnio.
    p.sinIngresos.nombreGrupo = p.sinGastos.nombreGrupo = kSinPresupuestar;
    p.sinIngresos.regla.ingreso = true;
    // Por asignar (sobres): se acumula desde el primer año.
    Dinero porAsignar;
    // A group enters this map on its first budgeted expense month in envelope mode. From then on
    // it is processed in every later year, even when that year has no plan or movement.
    QHash<qint64, Dinero> arrastre; // sobre de cada grupo al final del mes anterior
    // Earlier years only advance the carried balances and porAsignar. Rows are kept only for anio.
    for (int a = primero; a <= anio; ++a) {
        std::array<Dinero, 12> asignado{}, ingresosMes{}, cubierto{};
        for (qint64 g : cat.orden) {
            const tGrupoCat &gc = cat.porInd[g];
            const bool tiene = presupuestado(g, a);
            // Groups with no plan, no movement in the range and no carried balance produce no row,
            // so they never reach either block.
            if (!tiene && !conReal.contains(g) && !arrastre.contains(g))
                continue;
            const bool ingreso = esIngreso(g);
            tFilaPresupuesto f;
            f.grupo = g;
            f.clase = gc.clase;
            f.nombreClase = gc.nombreClase;
            f.nombreGrupo = gc.nombre;
            f.regla = reglas.value(g);
            f.regla.ingreso = ingreso;
            f.grupos = {g};
            const auto *pl = planAnio(g, a);
            for (int m = 1; m <= 12; ++m) {
                tMesPresupuesto &mm = f.meses[m - 1];
                mm.plan = pl ? (*pl)[m - 1] : Dinero();
                mm.real = real(g, a, m, ingreso);
                // For income, available is real minus plan, so a surplus is positive. Real income
                // also feeds the month's income for porAsignar.
                if (ingreso) {
                    ingresosMes[m - 1] += mm.real;
                    mm.disponible = mm.real - mm.plan;
                    continue;
                }
                asignado[m - 1] += mm.plan;
                // In classic mode, or in a year with no plan, available is plan minus real. In
                // that case the carried balance is neither used nor changed.
                if (!sobres || !tiene) {
                    mm.disponible = mm.plan - mm.real;
                    continue;
                }
                mm.arrastre = arrastre.value(g);
                mm.disponible = mm.arrastre + mm.plan - mm.real;
                // For example, with carry 20, plan 100 and real 150, available is -30. Under
                // PorAsignar, cubierto gains 30 and nothing carries. Under Negativo, -30 carries
                // into the next month. A positive balance carries only when the rule's arrastre is
                // set; otherwise it resets to zero.
                Dinero sale;
                if (mm.disponible >= Dinero())
                    sale = f.regla.arrastre ? mm.disponible : Dinero();
                else if (f.regla.exceso == tExcesoSobre::PorAsignar)
                    cubierto[m - 1] -= mm.disponible; // sale de "Por asignar"
                else
                    sale = mm.disponible;
                arrastre.insert(g, sale);
            }
            // Rows from earlier years are discarded once their balances have been carried forward.
            if (a != anio)
                continue;
            // Unbudgeted groups are folded into the block's catch-all row. A group is listed in
            // that row's grupos only when some month has a nonzero actual amount.
            if (!tiene) {
                tFilaPresupuesto &sin = ingreso ? p.sinIngresos : p.sinGastos;
                bool algo = false;
                for (int m = 0; m < 12; ++m) {
                    sin.meses[m].real += f.meses[m].real;
                    sin.meses[m].disponible += f.meses[m].disponible;
                    algo = algo || !f.meses[m].real.EsCero();
                }
                if (algo)
                    sin.grupos << g;
                continue;
            }
            (ingreso ? p.ingresos : p.gastos) << f;
        }
        // The running total over every month of every year walked is income, minus the plans of
        // expense groups, minus overspending that PorAsignar covered. For example, January income
        // 1000, plans 800 and 30 covered adds 170. Only anio's months are stored.
        if (sobres)
            for (int m = 0; m < 12; ++m) {
                porAsignar += ingresosMes[m] - asignado[m] - cubierto[m];
                if (a == anio)
                    p.porAsignar[m] = porAsignar;
            }
    }
    return p;
}

// Lists every group except transfers, in catalogue order. The block comes from the computed budget
// when the group appears there; otherwise it comes from the stored rule, or from a default rule
// when none is stored.
QList<tGrupoPresupuesto> GruposPresupuesto(TFormDatos &datos, const tPresupuesto &p)
{
    tConexion &db = datos.DbVelquin;
    tUsoConexion uso(db);
    const tCatalogoGrupos cat = LeerGrupos(db);
    const QHash<qint64, tReglaGrupo> reglas = ReglasPresupuesto(datos, p.conta);
    const qint64 traspasos = datos.IdGrupoTraspasos();
    QHash<qint64, bool> bloque;
    for (const tFilaPresupuesto &f : p.ingresos)
        bloque.insert(f.grupo, true);
    for (const tFilaPresupuesto &f : p.gastos)
        bloque.insert(f.grupo, false);
    for (qint64 g : p.sinIngresos.grupos)
        bloque.insert(g, true);
    for (qint64 g : p.sinGastos.grupos)
        bloque.insert(g, false);
    QList<tGrupoPresupuesto> r;
    for (qint64 g : cat.orden) {
        if (g == traspasos)
            continue;
        const tGrupoCat &c = cat.porInd[g];
        // A group placed in a block by p takes precedence over its stored rule, so the list
        // matches how the budget shows it.
        const bool ingreso = bloque.contains(g) ? bloque.value(g) : reglas.value(g).ingreso;
        r.append({g, c.clase, c.nombreClase, c.nombre, ingreso});
    }
    return r;
}

// Returns nothing when no groups are given. Entries are ordered by date and then IdRegistro.
// Operation type 0 keeps its amount positive and every other type is negated.
QList<tApuntePresupuesto> ApuntesPresupuesto(TFormDatos &datos, qint64 conta, const QList<qint64> &grupos,
                                             const QDate &desde, const QDate &hasta)
{
    QList<tApuntePresupuesto> r;
    if (grupos.isEmpty())
        return r;
    // The group ids are numbers formatted into the IN list; only the accounting and dates are
    // bound.
    QStringList ids;
    for (qint64 g : grupos)
        ids << QString::number(g);
    tConexion &db = datos.DbVelquin;
    tUsoConexion uso(db);
    tSentencia s(db, QStringLiteral("SELECT a.IdRegistro, a.Fecha, ifnull(c.Cuenta, ''), ifnull(g.Grupo, ''), "
                                    "a.Concepto, a.pTipoOperacion, a.Importe FROM BdApuntes AS a LEFT JOIN BdCuentas AS c "
                                    "ON c.IndCuenta = a.pCuenta LEFT JOIN BdGrupos AS g ON g.IndGrupo = a.pGrupo WHERE "
                                    "a.pConta = ?1 AND a.Fecha >= ?2 AND a.Fecha <= ?3 AND a.pGrupo IN (%1) AND %2 ORDER BY "
                                    "a.Fecha, a.IdRegistro")
                         .arg(ids.join(QLatin1Char(',')), CondicionSinTraspasos(datos).replace(
                                                               QStringLiteral("\"IdRegistro\""), QStringLiteral("a.IdRegistro"))
                                                              .replace(QStringLiteral("\"pGrupo\""), QStringLiteral("a.pGrupo"))));
    s.Enlazar({conta, FechaSql(desde), FechaSql(hasta)});
    while (s.Paso()) {
        const Dinero i = Dinero::DesdeDiezmilesimas(s.Entero(6));
        r.append({s.Entero(0), QDate::fromString(s.Texto(1), Qt::ISODate), s.Texto(2), s.Texto(3), s.Texto(4),
                  s.Entero(5) == 0 ? i : -i});
    }
    return r;
}

// --- Propuestas ----------------------------------------------------------------

tPropuestaPresupuesto PropuestaPeriodicos(TFormDatos &datos, qint64 conta, int anio)
{
    if (!AnioValido(anio))
        throw ErrorVelquin(QStringLiteral("El año %1 no es válido.").arg(anio));
    tConexion &db = datos.DbVelquin;
    tUsoConexion uso(db);
    // The transfers group is excluded here by its id, since periodic rows have no pair table.
    const qint64 traspasos = datos.IdGrupoTraspasos();
    QHash<qint64, std::array<tSumas, 12>> sumas;
    {
        // Adds the scheduled calendar dates of periodic entries within the year by group, month
        // and operation type. Rows without a group are left out.
        tSentencia s(db, QStringLiteral("SELECT p.pGrupo, CAST(substr(d.Fecha, 6, 2) AS INTEGER), p.pTipoOperacion, "
                                        "sum(p.Importe) FROM BdPeriodicosDet AS d, BdPeriodicos AS p WHERE "
                                        "d.pPeriodico = p.IdRegistro AND p.pConta = ?1 AND d.Fecha >= ?2 AND d.Fecha <= "
                                        "?3 AND p.pGrupo > 0 AND p.pGrupo <> ?4 GROUP BY 1, 2, 3"));
        s.Enlazar({conta, FechaSql(QDate(anio, 1, 1)), FechaSql(QDate(anio, 12, 31)), traspasos});
        while (s.Paso()) {
            const int mes = int(s.Entero(1));
            if (mes < 1 || mes > 12)
                continue;
            tSumas &t = sumas[s.Entero(0)][mes - 1];
            (s.Entero(2) == 0 ? t.ingresos : t.gastos) += Dinero::DesdeDiezmilesimas(s.Entero(3));
        }
    }
    tPropuestaPresupuesto r;
    for (auto it = sumas.cbegin(); it != sumas.cend(); ++it) {
        tSumas total;
        for (const tSumas &m : *it) {
            total.ingresos += m.ingresos;
            total.gastos += m.gastos;
        }
        tPropuestaGrupo g;
        // The block is chosen by the larger yearly total, and a tie goes to expenses. A negative
        // monthly net becomes zero.
        g.ingreso = total.ingresos > total.gastos;
        for (int m = 0; m < 12; ++m)
            g.meses[m] = std::max(Dinero(), Neto((*it)[m], g.ingreso));
        r.insert(it.key(), g);
    }
    return r;
}

tPropuestaPresupuesto PropuestaMedias(TFormDatos &datos, qint64 conta, int anio, int meses, const QDate &antesDe)
{
    // A value outside 1-120 months throws before any read; anio does not affect the result.
    if (meses < 1 || meses > 120)
        throw ErrorVelquin(QStringLiteral("La media se toma de 1 a 120 meses."));
    // The window ends on the day before the first of antesDe's month and covers whole months. For
    // example, antesDe 15 March 2024 with meses 3 gives 1 December 2023 to 29 February 2024.
    const QDate fin = QDate(antesDe.year(), antesDe.month(), 1).addDays(-1);
    const QDate inicio = QDate(fin.year(), fin.month(), 1).addMonths(-(meses - 1));
    tConexion &db = datos.DbVelquin;
    tUsoConexion uso(db);
    IdContaExistente(db, conta);
    const QHash<qint64, tReglaGrupo> reglas = LeerReglas(datos, LeerGrupos(db), IdPorInd(db, "BdContas", "IndConta", conta));
    QHash<qint64, tSumas> total;
    const QHash<qint64, tSumas> sumas = SumasGrupoMes(datos, conta, inicio, fin);
    for (auto it = sumas.cbegin(); it != sumas.cend(); ++it) {
        tSumas &t = total[it.key() / kFactorGrupo];
        t.ingresos += it->ingresos;
        t.gastos += it->gastos;
    }
    Q_UNUSED(anio);
    tPropuestaPresupuesto r;
    for (auto it = total.cbegin(); it != total.cend(); ++it) {
        tPropuestaGrupo g;
        const auto regla = reglas.constFind(it.key());
        g.ingreso = regla != reglas.cend() ? regla->ingreso : it->ingresos > it->gastos;
        const Dinero neto = Neto(*it, g.ingreso);
        // Media al céntimo, mitades lejos de cero.
        const qint64 centimos = neto.Diezmilesimas() / 100;
        // The average is rounded to the cent with halves away from zero. For example, 1000 cents
        // over 3 months gives (2000 + 3) / 6 = 333, and 5 cents over 2 gives 3. A negative average
        // becomes zero.
        const qint64 media = (2 * centimos + (centimos >= 0 ? meses : -meses)) / (2 * meses);
        const Dinero m = std::max(Dinero(), Dinero::DesdeCentimos(media));
        g.meses.fill(m);
        r.insert(it.key(), g);
    }
    return r;
}

// --- Lectura de lo grabado -----------------------------------------------------

tModoPresupuesto ModoPresupuesto(TFormDatos &datos, qint64 conta)
{
    // Throws when the accounting is missing; otherwise returns Clásico unless Sobres is stored.
    tUsoConexion uso(datos.DbVelquin);
    return LeerModo(datos.DbVelquin, IdContaExistente(datos.DbVelquin, conta));
}

QHash<qint64, tReglaGrupo> ReglasPresupuesto(TFormDatos &datos, qint64 conta)
{
    tUsoConexion uso(datos.DbVelquin);
    const qint64 id = IdContaExistente(datos.DbVelquin, conta);
    return LeerReglas(datos, LeerGrupos(datos.DbVelquin), id);
}

// Reads a single year; groups with nothing stored for it are absent from the result.
QHash<qint64, std::array<Dinero, 12>> ImportesPresupuesto(TFormDatos &datos, qint64 conta, int anio)
{
    tUsoConexion uso(datos.DbVelquin);
    const qint64 id = IdContaExistente(datos.DbVelquin, conta);
    QHash<qint64, std::array<Dinero, 12>> r;
    const auto importes = LeerImportes(datos, LeerGrupos(datos.DbVelquin), id, anio, anio);
    for (auto it = importes.cbegin(); it != importes.cend(); ++it)
        r.insert(it.key(), it->value(anio));
    return r;
}

// --- Servicio ------------------------------------------------------------------

tServicioPresupuestos::tServicioPresupuestos(TFormDatos &datos)
    : tServicioTabla(datos.DbVelquin, kImportes), m_datos(datos)
{
}

void tServicioPresupuestos::Comprobar(const tValoresFila &valores, bool alta) const
{
    // On add all three fields are checked, so a missing month or year fails as 0. On change only
    // the fields present are checked.
    const QVariant importe = ValorDe(valores, QStringLiteral("Importe"));
    if (alta || importe.isValid())
        ComprobarImporte(NormalizarValor(TipoCampo::Importe, importe).value<Dinero>());
    const QVariant mes = ValorDe(valores, QStringLiteral("Mes"));
    if ((alta || mes.isValid()) && (mes.toLongLong() < 1 || mes.toLongLong() > 12))
        throw ErrorVelquin(QStringLiteral("El mes del presupuesto debe estar entre 1 y 12."));
    const QVariant anio = ValorDe(valores, QStringLiteral("Anio"));
    if ((alta || anio.isValid()) && !AnioValido(int(anio.toLongLong())))
        throw ErrorVelquin(QStringLiteral("El año del presupuesto no es válido."));
}

qint64 tServicioPresupuestos::Anadir(const tValoresFila &valores)
{
    Comprobar(valores, true);
    return tServicioTabla::Anadir(valores);
}

void tServicioPresupuestos::Cambiar(qint64 id, const tValoresFila &valores)
{
    Comprobar(valores, false);
    tServicioTabla::Cambiar(id, valores);
}

// Amounts go through Anadir and Cambiar, so Comprobar validates the month and year. The grupo
// argument is an IndGrupo and is translated to IdRegistro.
void tServicioPresupuestos::FijarImporte(qint64 conta, qint64 grupo, int anio, int mes, Dinero importe, bool ingreso)
{
    ExigirTransaccion();
    tUsoConexion uso(m_db);
    PrepararTablasPresupuesto(m_db);
    const qint64 idConta = IdContaExistente(m_db, conta);
    const qint64 idGrupo = IdPorInd(m_db, "BdGrupos", "IndGrupo", grupo);
    if (idGrupo == 0)
        throw ErrorVelquin(QStringLiteral("El grupo elegido no existe."));
    ComprobarImporte(importe);
    // The first amount for a group creates its rule with the given block, no carry and Exceso 0.
    // An existing rule is left as it is, and ingreso is then ignored.
    if (!m_db.ValorUnico(QStringLiteral("SELECT 1 FROM AuxPresupuestoGrupos WHERE IdConta = ?1 AND IdGrupo = ?2"),
                         {idConta, idGrupo})
             .isValid())
        InsertarFila(m_db, kReglas,
                     {{QStringLiteral("IdConta"), idConta},
                      {QStringLiteral("IdGrupo"), idGrupo},
                      {QStringLiteral("fIngreso"), ingreso},
                      {QStringLiteral("fArrastre"), false},
                      {QStringLiteral("Exceso"), 0}});
    const QVariant id = m_db.ValorUnico(QStringLiteral("SELECT IdRegistro FROM AuxPresupuestos WHERE IdConta = ?1 AND "
                                                       "Anio = ?2 AND IdGrupo = ?3 AND Mes = ?4"),
                                        {idConta, anio, idGrupo, mes});
    // A zero amount deletes the stored month, so zeros are never kept as rows.
    if (importe.EsCero()) {
        if (id.isValid())
            Eliminar(id.toLongLong());
        return;
    }
    const QVariant valor = QVariant::fromValue(importe);
    if (id.isValid())
        Cambiar(id.toLongLong(), {{QStringLiteral("Importe"), valor}});
    else
        Anadir({{QStringLiteral("IdConta"), idConta},
                {QStringLiteral("IdGrupo"), idGrupo},
                {QStringLiteral("Anio"), anio},
                {QStringLiteral("Mes"), mes},
                {QStringLiteral("Importe"), valor}});
}

// Runs twelve separate calls, one per month; a zero month deletes that month's row.
void tServicioPresupuestos::FijarImportes(qint64 conta, qint64 grupo, int anio, const std::array<Dinero, 12> &meses,
                                          bool ingreso)
{
    for (int m = 1; m <= 12; ++m)
        FijarImporte(conta, grupo, anio, m, meses[m - 1], ingreso);
}

// For January the amounts are copied from December of the previous year.
void tServicioPresupuestos::CopiarMesAnterior(qint64 conta, int anio, int mes)
{
    if (mes < 1 || mes > 12)
        throw ErrorVelquin(QStringLiteral("El mes del presupuesto debe estar entre 1 y 12."));
    const int anioAnt = mes == 1 ? anio - 1 : anio;
    const int mesAnt = mes == 1 ? 12 : mes - 1;
    const auto anteriores = ImportesPresupuesto(m_datos, conta, anioAnt);
    const auto actuales = ImportesPresupuesto(m_datos, conta, anio);
    const auto reglas = ReglasPresupuesto(m_datos, conta);
    // The group list includes groups that only have a plan this year. Those groups receive zero,
    // which deletes their month.
    QSet<qint64> grupos;
    for (auto it = anteriores.cbegin(); it != anteriores.cend(); ++it)
        grupos.insert(it.key());
    for (auto it = actuales.cbegin(); it != actuales.cend(); ++it)
        grupos.insert(it.key());
    for (qint64 g : std::as_const(grupos)) {
        const auto a = anteriores.constFind(g);
        FijarImporte(conta, g, anio, mes, a == anteriores.cend() ? Dinero() : (*a)[mesAnt - 1],
                     reglas.value(g).ingreso);
    }
}

// Only groups in the proposal are touched. A stored rule's block takes precedence over the
// proposal's, and the month range is clamped to 1-12.
void tServicioPresupuestos::AplicarPropuesta(qint64 conta, int anio, const tPropuestaPresupuesto &p, int desde,
                                             int hasta)
{
    const auto reglas = ReglasPresupuesto(m_datos, conta);
    for (auto it = p.cbegin(); it != p.cend(); ++it) {
        const auto r = reglas.constFind(it.key());
        const bool ingreso = r != reglas.cend() ? r->ingreso : it->ingreso;
        for (int m = std::max(1, desde); m <= std::min(12, hasta); ++m)
            FijarImporte(conta, it.key(), anio, m, it->meses[m - 1], ingreso);
    }
}

void tServicioPresupuestos::FijarModo(qint64 conta, tModoPresupuesto modo)
{
    ExigirTransaccion();
    tUsoConexion uso(m_db);
    PrepararTablasPresupuesto(m_db);
    const qint64 idConta = IdContaExistente(m_db, conta);
    const QVariant id = m_db.ValorUnico(QStringLiteral("SELECT IdRegistro FROM AuxPresupuestoContas WHERE IdConta = ?1"),
                                        {idConta});
    // One row per accounting; the enum is stored as an integer, and LeerModo reads 1 as Sobres.
    const tValoresFila v{{QStringLiteral("IdConta"), idConta}, {QStringLiteral("Modo"), int(modo)}};
    if (id.isValid())
        CambiarFila(m_db, kModos, id.toLongLong(), v);
    else
        InsertarFila(m_db, kModos, v);
}

// Inserts or updates the single rule row for the group. The exceso enum is stored as an integer,
// and LeerRegla maps 1 to PorAsignar.
void tServicioPresupuestos::FijarRegla(qint64 conta, qint64 grupo, const tReglaGrupo &regla)
{
    ExigirTransaccion();
    tUsoConexion uso(m_db);
    PrepararTablasPresupuesto(m_db);
    const qint64 idConta = IdContaExistente(m_db, conta);
    const qint64 idGrupo = IdPorInd(m_db, "BdGrupos", "IndGrupo", grupo);
    if (idGrupo == 0)
        throw ErrorVelquin(QStringLiteral("El grupo elegido no existe."));
    const tValoresFila v{{QStringLiteral("IdConta"), idConta},
                         {QStringLiteral("IdGrupo"), idGrupo},
                         {QStringLiteral("fIngreso"), regla.ingreso},
                         {QStringLiteral("fArrastre"), regla.arrastre},
                         {QStringLiteral("Exceso"), int(regla.exceso)}};
    const QVariant id = m_db.ValorUnico(
        QStringLiteral("SELECT IdRegistro FROM AuxPresupuestoGrupos WHERE IdConta = ?1 AND IdGrupo = ?2"), {idConta, idGrupo});
    if (id.isValid())
        CambiarFila(m_db, kReglas, id.toLongLong(), v);
    else
        InsertarFila(m_db, kReglas, v);
}

} // namespace velquin
