/*
 * Keeps an undo history of database changes. A transaction hook installs temporary SQLite triggers
 * that write a JSON image of every inserted, deleted or updated row into AuxDiario, tagged with
 * the number of the action in progress. At commit the hook files one AuxAcciones row for that
 * number, with an automatic or scoped label. Undo and redo replay those images inside a
 * transaction, once no row has changed since. The trash lists deleting actions whose rows are
 * still absent and restores them as a new action. tAmbitoAccion merges several transactions into
 * one action; tSinHistorial pauses logging; InstalarHistorial must run before any of this records
 * anything.
 */
#include "core/historial/Historial.h"

#include <sqlite3.h>
#include <optional>
#include <QHash>
#include <QSet>

#include "core/bd/Conexion.h"
#include "core/bd/Esquema.h"
#include "core/comun/FormatosPrograma.h"
#include "core/comun/Reloj.h"
#include "core/datos/ModuloDatos.h"
#include "core/importar/Importacion.h"
#include "core/mantenimiento/Mantenimiento.h"
#include "core/opciones/Opciones.h"

namespace velquin {

namespace {

// Table names compared with DefDiario entries and pasted into SQL text; AuxAcciones holds one row
// per action, AuxDiario one row per changed table row.
const QString kAcciones = QStringLiteral("AuxAcciones");
const QString kDiario = QStringLiteral("AuxDiario");
const QString kApuntes = QStringLiteral("BdApuntes");

// Una tabla que se anota: su clave, las columnas de sus imágenes (sin los valores
// derivados) y cómo se nombra una fila suya en los textos.
struct tDefDiario {
    QString tabla;
    QString clave;       // columna que identifica la fila ("rowid" si no tiene otra)
    // The order here is the order of every stored JSON image: element i of an image is
    // columnas[i]. ValorImagen, PonerFila, RenumerarEnHistorial and the account filter all index
    // images by this position.
    QStringList columnas;
    QString campoNombre; // columna con el nombre de la fila (vacío: ninguna)
    QString singular, plural;
    bool femenino = false;
    bool papelera = false; // lo borrado de ella va a la papelera
    int prioridad = 99;    // la de menor valor da nombre a la acción

    // Position is matched case-insensitively and doubles as the JSON array index; -1 means the
    // column is not imaged, and ValorImagen then returns null.
    int Columna(const QString &campo) const
    {
        for (int i = 0; i < columnas.size(); ++i)
            if (columnas[i].compare(campo, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    QString Articulo() const { return femenino ? QStringLiteral("la") : QStringLiteral("el"); }
    QString De() const { return femenino ? QStringLiteral("de la") : QStringLiteral("del"); }
};

// Balances, counts and last dates are recomputed from other rows, and any Ind...Ant column is
// skipped too. Triggers therefore neither record them nor compare them, and undo never writes them
// back; Recalcular refreshes balances and statistics instead.
bool Derivado(const QString &tabla, const QString &campo)
{
    static const QSet<QString> derivados{QStringLiteral("BdApuntes.Saldo"),     QStringLiteral("BdCuentas.Saldo"),
                                         QStringLiteral("BdCuentas.NumApuntes"), QStringLiteral("BdCuentas.UltFecha"),
                                         QStringLiteral("BdContas.NumApuntes"),  QStringLiteral("BdContas.UltFecha")};
    // El número anterior de los catálogos solo lo usa la reordenación.
    return derivados.contains(tabla + QLatin1Char('.') + campo) ||
           (campo.startsWith(QLatin1String("Ind")) && campo.endsWith(QLatin1String("Ant")));
}

// Built once, on first use. Each schema table takes IdRegistro as key and all its non-derived
// columns; the two import tables are listed by hand. The lowest prioridad names the action in
// EtiquetaAutomatica and the trash entry in DescribirBorrado; papelera marks tables whose
// deletions show in the trash.
const QList<tDefDiario> &TablasDiario()
{
    static const QList<tDefDiario> tablas = [] {
        QList<tDefDiario> r;
        auto deEsquema = [&](const QString &tabla, const char *nombre, const char *singular, const char *plural,
                             bool femenino, bool papelera, int prioridad) {
            // The result is dereferenced directly, so every name passed to deEsquema must be a
            // table known to DefinicionTabla.
            const DefTabla *def = DefinicionTabla(tabla);
            tDefDiario d;
            d.tabla = def->nombre;
            d.clave = QStringLiteral("IdRegistro");
            for (const DefCampo &c : def->campos)
                if (!Derivado(d.tabla, c.nombre))
                    d.columnas << c.nombre;
            // An empty name, as for the detail and pair tables, leaves campoNombre empty, so
            // DescribirFila falls back to the row id.
            d.campoNombre = QString::fromUtf8(nombre);
            d.singular = QString::fromUtf8(singular);
            d.plural = QString::fromUtf8(plural);
            d.femenino = femenino;
            d.papelera = papelera;
            d.prioridad = prioridad;
            r.append(d);
        };
        deEsquema(QStringLiteral("BdContas"), "Conta", "contabilidad", "contabilidades", true, true, 0);
        deEsquema(QStringLiteral("BdCuentas"), "Cuenta", "cuenta", "cuentas", true, true, 1);
        deEsquema(QStringLiteral("BdClases"), "Clase", "clase", "clases", true, true, 2);
        deEsquema(QStringLiteral("BdGrupos"), "Grupo", "grupo", "grupos", false, true, 3);
        deEsquema(QStringLiteral("BdPeriodicos"), "Descripcion", "operación periódica", "operaciones periódicas", true,
                  true, 4);
        deEsquema(QStringLiteral("BdTraspasosPer"), "Descripcion", "traspaso periódico", "traspasos periódicos", false,
                  true, 5);
        deEsquema(kApuntes, "Concepto", "apunte", "apuntes", false, true, 6);
        deEsquema(QStringLiteral("BdPeriodicosDet"), "", "fecha de una operación periódica",
                  "fechas de operaciones periódicas", true, false, 7);
        deEsquema(QStringLiteral("BdTraspasosPerDet"), "", "fecha de un traspaso periódico",
                  "fechas de traspasos periódicos", true, false, 8);
        deEsquema(QStringLiteral("AuxParejasTraspaso"), "", "pareja de traspaso", "parejas de traspaso", true, false, 9);
        // Extractos del banco con sus punteos (deshacer un extracto sin sus punteos dejaría
        // apuntes punteados en uno que ya no existe), presupuestos y colchones de la previsión.
        deEsquema(QStringLiteral("AuxConciliaciones"), "Extracto", "extracto", "extractos", false, false, 12);
        deEsquema(QStringLiteral("AuxConciliados"), "", "punteo", "punteos", false, false, 17);
        deEsquema(QStringLiteral("AuxPresupuestos"), "", "importe del presupuesto", "importes del presupuesto", false,
                  false, 13);
        deEsquema(QStringLiteral("AuxPresupuestoGrupos"), "", "regla del presupuesto", "reglas del presupuesto", true,
                  false, 14);
        deEsquema(QStringLiteral("AuxPresupuestoContas"), "", "modo del presupuesto", "modos del presupuesto", false,
                  false, 15);
        deEsquema(QStringLiteral("AuxPrevisionCuentas"), "", "colchón de una cuenta", "colchones de las cuentas", false,
                  false, 16);
        // The import log has IdImportacion as both key and imaged column, so PonerFila recreates a
        // row with the plain column list; its papelera stays false.
        tDefDiario imp;
        imp.tabla = QStringLiteral("AuxImportaciones");
        imp.clave = QStringLiteral("IdImportacion");
        imp.columnas = {QStringLiteral("IdImportacion"), QStringLiteral("Fichero"), QStringLiteral("Fecha"),
                        QStringLiteral("pConta"),        QStringLiteral("IdCuenta"), QStringLiteral("Apuntes"),
                        QStringLiteral("Deshecha")};
        imp.campoNombre = QStringLiteral("Fichero");
        imp.singular = QStringLiteral("importación");
        imp.plural = QStringLiteral("importaciones");
        imp.femenino = true;
        imp.prioridad = 10;
        r.append(imp);
        // Imported movements have no key column and use rowid. Since rowid is not among the
        // columns, PonerFila passes it as an extra value when it recreates a row.
        tDefDiario importados;
        importados.tabla = QStringLiteral("AuxImportados");
        importados.clave = QStringLiteral("rowid");
        importados.columnas = {QStringLiteral("pImportacion"), QStringLiteral("IdApunte"), QStringLiteral("Referencia")};
        importados.singular = QStringLiteral("movimiento importado");
        importados.plural = QStringLiteral("movimientos importados");
        importados.prioridad = 11;
        r.append(importados);
        return r;
    }();
    return tablas;
}

// Case-insensitive; the pointer refers into the static list and so stays valid. nullptr means the
// table is not logged, which Conflicto reports as an error and Recalcular skips.
const tDefDiario *DefDiario(const QString &tabla)
{
    for (const tDefDiario &d : TablasDiario())
        if (d.tabla.compare(tabla, Qt::CaseInsensitive) == 0)
            return &d;
    return nullptr;
}

// Each column is passed through Identificador and gets the prefix, e.g. "NEW." for triggers or
// empty for plain selects. Triggers and ImagenActual use the same order, so a stored image and the
// current one compare equal as text when nothing changed.
QString ListaColumnas(const tDefDiario &d, const QString &prefijo)
{
    QStringList r;
    for (const QString &c : d.columnas)
        r << prefijo + Identificador(c);
    return r.join(QStringLiteral(", "));
}

// rowid goes in bare and any other key through Identificador, with the prefix (NEW., OLD. or none)
// in front.
QString ClaveSql(const tDefDiario &d, const QString &prefijo = QString())
{
    return prefijo + (d.clave == QStringLiteral("rowid") ? d.clave : Identificador(d.clave));
}

bool ExisteTabla(tConexion &c, const QString &esquema, const QString &tabla)
{
    // Looks up the table in the sqlite_master of the given schema, so attached files are checked
    // on their own.
    return c.ValorUnico(QStringLiteral("SELECT count(*) FROM %1.sqlite_master WHERE type = 'table' AND name = ?1")
                            .arg(Identificador(esquema)),
                        {tabla})
               .toLongLong() > 0;
}

// El esquema de la conexión donde está la tabla: el de su fichero o, si es una tabla
// propia, el del fichero que la aloja.
QString EsquemaDe(tConexion &c, const QString &tabla)
{
    // A table with an anfitrion lives in its host's file. If that file is absent from c.Tablas()
    // or first in it (index 0), the table is in main; at any later position the schema is named
    // like the file.
    const DefTabla *def = DefinicionTabla(tabla);
    const QString fichero = def && !def->anfitrion.isEmpty() ? def->anfitrion : tabla;
    const int i = c.Tablas().indexOf(fichero);
    return i <= 0 ? QStringLiteral("main") : fichero;
}

bool ExisteAccionesEn(tConexion &c)
{
    // Both tables must be in main. The public readers return empty results, and ExigirGancho is
    // the only thing that throws, when history is off.
    return ExisteTabla(c, QStringLiteral("main"), kAcciones) && ExisteTabla(c, QStringLiteral("main"), kDiario);
}

// ---------------------------------------------------------------------------
// El gancho de la conexión: número de la acción en curso y disparadores temporales.

class tGanchoHistorial : public tGanchoTransaccion {
public:
    void Iniciada(tConexion &c) override;
    void AntesDeConfirmar(tConexion &c) override;
    // Only the running number is cleared. accionAmbito survives, so a later transaction inside the
    // same tAmbitoAccion gets the same number back in Iniciada.
    void Terminada(tConexion &) override
    {
        activa = false;
        accion = 0;
    }

    // Zero outside a transaction, while any tSinHistorial is alive, or before a number is set.
    // velquin_accion() then gives NULL, and every trigger's WHEN clause skips the write.
    qint64 AccionActual() const { return activa && suspendido == 0 && accion > 0 ? accion : 0; }

    // Set by Iniciada and cleared by Terminada.
    bool activa = false;
    qint64 accion = 0;
    // Count of live tSinHistorial objects, so they can nest.
    int suspendido = 0;
    // Depth of nested tAmbitoAccion objects. Only the outermost one sets etiqueta, tipo and
    // accionAmbito, and only its end clears them.
    int ambitos = 0;
    // Number taken by the first transaction of a scope, or by the one already running when the
    // scope opened; the scope's later transactions reuse it, so they file as one action.
    qint64 accionAmbito = 0;
    QString etiqueta;
    tTipoAccion tipo = tTipoAccion::Apuntes;

private:
    void Instalar(tConexion &c);
    // Handle the triggers and velquin_accion were created for; a different handle in Iniciada
    // forces a reinstall.
    sqlite3 *m_manejador = nullptr;
    // -1 can never equal a trigger count, so the first transaction always runs Instalar.
    qint64 m_disparadores = -1;
};

tGanchoHistorial *GanchoDe(tConexion &c)
{
    // nullptr when the connection has no hook or a hook of another type; every scope and
    // suspension helper then does nothing.
    return dynamic_cast<tGanchoHistorial *>(c.Gancho());
}

// Body of the SQL function velquin_accion(). Its user data is the hook passed as `this` in
// Instalar, and it returns the current action number, or NULL when AccionActual is 0.
void FuncionAccion(sqlite3_context *ctx, int, sqlite3_value **)
{
    const auto *g = static_cast<const tGanchoHistorial *>(sqlite3_user_data(ctx));
    const qint64 a = g->AccionActual();
    if (a > 0)
        sqlite3_result_int64(ctx, a);
    else
        sqlite3_result_null(ctx);
}

qint64 ContarDisparadores(tConexion &c)
{
    // Counts this connection's temporary triggers whose names start with AuxHist, the prefix
    // Instalar uses.
    return c.ValorUnico(QStringLiteral("SELECT count(*) FROM temp.sqlite_master WHERE type = 'trigger' AND name LIKE "
                                       "'AuxHist%'"))
        .toLongLong();
}

// Las tablas propias de los ficheros de esta conexión, para que sus cambios se anoten
// desde el primero (las de presupuestos, por ejemplo, se crearían al primer uso).
void CrearTablasPropias(tConexion &c)
{
    // Own tables hosted in files the connection does not contain are skipped, except those hosted
    // in BdApuntes.
    for (const DefTabla &def : TablasPropias()) {
        if (def.anfitrion != kApuntes && !c.ContieneTabla(def.anfitrion))
            continue;
        const QString esquema = EsquemaDe(c, def.nombre);
        // A missing table is created in its host's schema; main gets an empty prefix.
        if (!ExisteTabla(c, esquema, def.nombre))
            for (const QString &orden : SqlCrearTabla(def, esquema == QStringLiteral("main") ? QString() : esquema))
                c.Ejecutar(orden);
    }
    // Creates the tables that import logging needs.
    PrepararTablasImportacionApuntes(c);
}

void tGanchoHistorial::Instalar(tConexion &c)
{
    sqlite3 *db = c.Manejador();
    // The hook itself is the function's user data; a failed registration raises the connection's
    // last SQLite error.
    if (sqlite3_create_function_v2(db, "velquin_accion", 0, SQLITE_UTF8, this, &FuncionAccion, nullptr, nullptr,
                                   nullptr) != SQLITE_OK)
        c.LanzarUltimoError(sqlite3_errcode(db), c.RutaTabla(kApuntes), 0);
    CrearTablasPropias(c);
    // Names are gathered first and dropped only after the statement closes, so sqlite_master is
    // not changed while it is being read. This also removes every trigger of an earlier install.
    QStringList viejos;
    {
        tSentencia s(c, QStringLiteral("SELECT name FROM temp.sqlite_master WHERE type = 'trigger' AND name LIKE "
                                       "'AuxHist%'"));
        while (s.Paso())
            viejos << s.Texto(0);
    }
    for (const QString &v : viejos)
        c.Ejecutar(QStringLiteral("DROP TRIGGER temp.%1").arg(Identificador(v)));
    qint64 creados = 0;
    for (const tDefDiario &d : TablasDiario()) {
        const QString esquema = EsquemaDe(c, d.tabla);
        // Tables whose attached schema is not in this connection, or which do not exist yet, get
        // no triggers.
        if ((esquema != QStringLiteral("main") && !c.ContieneTabla(esquema)) || !ExisteTabla(c, esquema, d.tabla))
            continue;
        const QString sobre = Identificador(esquema) + QLatin1Char('.') + Identificador(d.tabla);
        const QString nombre = QStringLiteral("'") + d.tabla + QStringLiteral("'");
        const QString nuevo = QStringLiteral("json_array(%1)").arg(ListaColumnas(d, QStringLiteral("NEW.")));
        const QString viejo = QStringLiteral("json_array(%1)").arg(ListaColumnas(d, QStringLiteral("OLD.")));
        // Placeholders: %1 the table name as an SQL literal, %2 the key, %3 Antes, %4 Despues. An
        // insert stores a null Antes and a delete a null Despues; readers tell new, deleted and
        // changed rows apart by those nulls.
        const QString insertar = QStringLiteral("INSERT INTO \"AuxDiario\" (\"pAccion\", \"Tabla\", \"IdFila\", "
                                                "\"Antes\", \"Despues\") VALUES (velquin_accion(), %1, %2, %3, %4);");
        // Names follow the pattern AuxHist<table><kind>, e.g. "AuxHistBdApuntesAlta", which the
        // LIKE 'AuxHist%' queries rely on.
        c.Ejecutar(QStringLiteral("CREATE TEMP TRIGGER \"AuxHist%1Alta\" AFTER INSERT ON %2 WHEN velquin_accion() IS "
                                  "NOT NULL BEGIN %3 END")
                       .arg(d.tabla, sobre,
                            insertar.arg(nombre, ClaveSql(d, QStringLiteral("NEW.")), QStringLiteral("NULL"), nuevo)));
        c.Ejecutar(QStringLiteral("CREATE TEMP TRIGGER \"AuxHist%1Baja\" AFTER DELETE ON %2 WHEN velquin_accion() IS "
                                  "NOT NULL BEGIN %3 END")
                       .arg(d.tabla, sobre,
                            insertar.arg(nombre, ClaveSql(d, QStringLiteral("OLD.")), viejo, QStringLiteral("NULL"))));
        // Solo los cambios de columnas anotadas (no los de saldos) y que cambian algo.
        c.Ejecutar(QStringLiteral("CREATE TEMP TRIGGER \"AuxHist%1Cambio\" AFTER UPDATE OF %2 ON %3 WHEN "
                                  "velquin_accion() IS NOT NULL AND %4 IS NOT %5 BEGIN %6 END")
                       .arg(d.tabla, ListaColumnas(d, QString()), sobre, viejo, nuevo,
                            insertar.arg(nombre, ClaveSql(d, QStringLiteral("NEW.")), viejo, nuevo)));
        // Three triggers per table, so m_disparadores equals ContarDisparadores as long as no
        // other code creates or drops AuxHist triggers.
        creados += 3;
    }
    m_manejador = db;
    m_disparadores = creados;
}

void tGanchoHistorial::Iniciada(tConexion &c)
{
    activa = true;
    // Rebuilds the triggers when the handle changed (e.g. the database was reopened) or the
    // temporary trigger count differs from what was built.
    if (m_manejador != c.Manejador() || ContarDisparadores(c) != m_disparadores)
        Instalar(c);
    // Inside a scope that already has a number, the transaction rejoins it instead of starting a
    // new action.
    if (ambitos > 0 && accionAmbito > 0) {
        accion = accionAmbito;
        return;
    }
    // A new number is the highest action id plus one, e.g. 42 after 41. It reaches AuxAcciones
    // only in AntesDeConfirmar, and only if some diary row was written under it; otherwise the
    // next transaction gets the same number again.
    accion = c.ValorUnico(QStringLiteral("SELECT ifnull(max(\"IdRegistro\"), 0) + 1 FROM main.\"AuxAcciones\""))
                 .toLongLong();
    // First transaction of a scope: its number becomes the scope's number.
    if (ambitos > 0)
        accionAmbito = accion;
}

// ---------------------------------------------------------------------------
// Filas anotadas de una acción.

struct tFilaDiario {
    // AuxDiario's IdRegistro, which preserves the order the triggers wrote the rows.
    qint64 orden = 0;
    QString tabla;
    qint64 id = 0;
    QVariant antes, despues; // texto JSON, o nulo (la fila no existía / ya no existe)
};

// Rows come back in the order they were written; AplicarUna replays them backwards to undo and
// forwards to redo.
QList<tFilaDiario> FilasDe(tConexion &c, qint64 accion)
{
    QList<tFilaDiario> r;
    tSentencia s(c, QStringLiteral("SELECT \"IdRegistro\", \"Tabla\", \"IdFila\", \"Antes\", \"Despues\" FROM "
                                   "main.\"AuxDiario\" WHERE \"pAccion\" = ?1 ORDER BY \"IdRegistro\""));
    s.EnlazarEntero(1, accion);
    while (s.Paso())
        r.append({s.Entero(0), s.Texto(1), s.Entero(2), s.EsNulo(3) ? QVariant() : QVariant(s.Texto(3)),
                  s.EsNulo(4) ? QVariant() : QVariant(s.Texto(4))});
    return r;
}

// Un valor de una imagen (la columna `campo`), leído por SQLite para no perder enteros grandes.
QVariant ValorImagen(tConexion &c, const tDefDiario &d, const QVariant &imagen, const QString &campo)
{
    const int i = d.Columna(campo);
    // An unknown column or a null image (a row that did not exist) gives a null value.
    if (i < 0 || imagen.isNull())
        return QVariant();
    // The element is extracted by SQLite, so 64-bit integers stay exact; an index past the array's
    // end gives NULL.
    return c.ValorUnico(QStringLiteral("SELECT json_extract(?1, '$[%1]')").arg(i), {imagen});
}

// Builds the same json_array over the same columns as the triggers, so an unchanged row yields
// exactly the stored text. A null result means no row has that key. The table name is not
// schema-qualified.
QVariant ImagenActual(tConexion &c, const tDefDiario &d, qint64 id)
{
    tSentencia s(c, QStringLiteral("SELECT json_array(%1) FROM %2 WHERE %3 = ?1")
                        .arg(ListaColumnas(d, QString()), Identificador(d.tabla), ClaveSql(d)));
    s.EnlazarEntero(1, id);
    if (!s.Paso())
        return QVariant();
    return s.Texto(0);
}

// "el apunte «Compra» del 03/01/2024", "la cuenta «Tarjeta VISA»".
QString DescribirFila(tConexion &c, const tDefDiario &d, const QVariant &imagen, qint64 id)
{
    // Trace: the cuenta definition (femenino) with Cuenta "Tarjeta" gives "la cuenta «Tarjeta»".
    // With no name the id follows, e.g. "el punteo 17". Apuntes also add " del " plus the
    // formatted Fecha when it parses as an ISO date.
    QString r = d.Articulo() + QLatin1Char(' ') + d.singular;
    const QString nombre = d.campoNombre.isEmpty() ? QString() : ValorImagen(c, d, imagen, d.campoNombre).toString();
    if (!nombre.isEmpty())
        r += QStringLiteral(" «%1»").arg(nombre);
    else
        r += QStringLiteral(" %1").arg(id);
    if (d.tabla == kApuntes) {
        const QDate f = QDate::fromString(ValorImagen(c, d, imagen, QStringLiteral("Fecha")).toString(), Qt::ISODate);
        if (f.isValid())
            r += QStringLiteral(" del %1").arg(FechaATexto(f));
    }
    return r;
}

QString Mayuscula(QString texto)
{
    // An empty string comes back unchanged.
    if (!texto.isEmpty())
        texto[0] = texto[0].toUpper();
    return texto;
}

// Identifies a logged row across the diary by table name and key.
struct tClaveFila {
    QString tabla;
    qint64 id;
    bool operator==(const tClaveFila &o) const { return id == o.id && tabla == o.tabla; }
};
size_t qHash(const tClaveFila &k, size_t semilla = 0)
{
    // Combines the two hashes with XOR, consistent with operator==, which compares both members.
    return ::qHash(k.tabla, semilla) ^ ::qHash(k.id, semilla);
}

// Estado que cada fila debe tener ahora para deshacer (la última imagen de después)
// o para rehacer (la primera de antes). Vacío si todas lo tienen; si no, qué cambió.
QString Conflicto(tConexion &c, const QList<tFilaDiario> &filas, bool deshacer)
{
    // Expected current image per row, plus the order in which each row first appears.
    QHash<tClaveFila, QVariant> esperado;
    QList<tClaveFila> orden;
    // Trace: one row updated twice in the action, (v0→v1) then (v1→v2). Undo expects v2, the last
    // Despues; redo expects v0, the first Antes. A row created and then deleted inside the action
    // expects null both ways.
    for (const tFilaDiario &f : filas) {
        const tClaveFila k{f.tabla, f.id};
        if (!esperado.contains(k))
            orden << k;
        if (deshacer)
            esperado.insert(k, f.despues);
        else if (!esperado.contains(k))
            esperado.insert(k, f.antes);
    }
    // Rows are checked in first-appearance order, and the first mismatch decides the message.
    for (const tClaveFila &k : std::as_const(orden)) {
        const tDefDiario *d = DefDiario(k.tabla);
        if (!d)
            return QStringLiteral("la tabla %1 ya no se anota").arg(k.tabla);
        const QVariant actual = ImagenActual(c, *d, k.id);
        const QVariant &e = esperado.value(k);
        // Two nulls match, and two images match when their texts are equal; anything else is a
        // conflict.
        if (actual.isNull() == e.isNull() && (actual.isNull() || actual.toString() == e.toString()))
            continue;
        // Absent now but expected: it was deleted later, so the description uses the expected
        // image.
        if (actual.isNull())
            return QStringLiteral("%1 se borró después.").arg(DescribirFila(c, *d, e, k.id));
        // Present now but expected absent, so the description uses the current image.
        if (e.isNull())
            return QStringLiteral("%1 se volvió a crear después.").arg(DescribirFila(c, *d, actual, k.id));
        return QStringLiteral("%1 cambió después.").arg(DescribirFila(c, *d, actual, k.id));
    }
    return QString();
}

// Pone la fila en `imagen` (nula: la quita).
void PonerFila(tConexion &c, const tDefDiario &d, qint64 id, const QVariant &imagen)
{
    // Brings one row to `imagen`: delete, update or insert, depending on whether the row exists
    // now.
    const QString tabla = Identificador(d.tabla);
    const bool existe = !ImagenActual(c, d, id).isNull();
    if (imagen.isNull()) {
        // A delete on a row that is already absent is skipped, so deleting twice does no harm.
        if (existe)
            c.Ejecutar(QStringLiteral("DELETE FROM %1 WHERE %2 = ?1").arg(tabla, ClaveSql(d)), {id});
        return;
    }
    QStringList valores, asignaciones;
    // Each column reads its slot of the image bound as ?1, e.g. json_extract(?1, '$[2]') for the
    // third column.
    for (int i = 0; i < d.columnas.size(); ++i) {
        valores << QStringLiteral("json_extract(?1, '$[%1]')").arg(i);
        asignaciones << QStringLiteral("%1 = json_extract(?1, '$[%2]')").arg(Identificador(d.columnas[i])).arg(i);
    }
    // Existing row: every imaged column is overwritten from the image and the key is bound as ?2.
    // Derived columns keep their values until Recalcular.
    if (existe) {
        c.Ejecutar(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?2")
                       .arg(tabla, asignaciones.join(QStringLiteral(", ")), ClaveSql(d)),
                   {imagen, id});
    } else if (d.columnas.contains(d.clave)) {
        // The key is itself an imaged column (IdRegistro, IdImportacion), so the column list
        // already restores the original key.
        c.Ejecutar(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(tabla, ListaColumnas(d, QString()), valores.join(QStringLiteral(", "))),
                   {imagen});
    } else {
        // The key (rowid) is not imaged, so it is appended to the column list and bound as ?2 to
        // keep the original id.
        c.Ejecutar(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (%4, ?2)")
                       .arg(tabla, ListaColumnas(d, QString()), ClaveSql(d), valores.join(QStringLiteral(", "))),
                   {imagen, id});
    }
}

// Saldos y estadísticas de las cuentas y contabilidades que tocan las filas; aviso a las tablas abiertas.
void Recalcular(TFormDatos &datos, const QList<tFilaDiario> &filas)
{
    // Gathers the accounts and ledgers touched by the replayed rows, refreshes those that still
    // exist, and tells open views which tables changed.
    tConexion &c = datos.DbVelquin;
    QSet<qint64> cuentas, contas;
    QSet<QString> tablas;
    for (const tFilaDiario &f : filas) {
        tablas.insert(f.tabla);
        const tDefDiario *d = DefDiario(f.tabla);
        if (!d)
            continue;
        // Both images are read, so an apunte moved between accounts refreshes the old account and
        // the new one.
        for (const QVariant &imagen : {f.antes, f.despues}) {
            if (imagen.isNull())
                continue;
            if (f.tabla == kApuntes) {
                cuentas.insert(ValorImagen(c, *d, imagen, QStringLiteral("pCuenta")).toLongLong());
                contas.insert(ValorImagen(c, *d, imagen, QStringLiteral("pConta")).toLongLong());
            } else if (f.tabla == QStringLiteral("BdCuentas")) {
                cuentas.insert(ValorImagen(c, *d, imagen, QStringLiteral("IndCuenta")).toLongLong());
            } else if (f.tabla == QStringLiteral("BdContas")) {
                contas.insert(ValorImagen(c, *d, imagen, QStringLiteral("IndConta")).toLongLong());
            }
        }
    }
    // Accounts or ledgers that no longer exist, e.g. a cuenta removed by this undo, are not
    // recalculated.
    for (qint64 cuenta : std::as_const(cuentas))
        if (c.ValorUnico(QStringLiteral("SELECT count(*) FROM BdCuentas WHERE IndCuenta = ?1"), {cuenta}).toLongLong() > 0) {
            datos.RecalcularSaldos(cuenta, -1);
            datos.ActualizarCuenta(cuenta);
        }
    for (qint64 conta : std::as_const(contas))
        if (c.ValorUnico(QStringLiteral("SELECT count(*) FROM BdContas WHERE IndConta = ?1"), {conta}).toLongLong() > 0)
            datos.ActualizarConta(conta);
    // Every touched table is notified, plus BdCuentas and BdContas whenever their balances or
    // statistics may have moved.
    for (const QString &t : std::as_const(tablas))
        c.NotificarCambio(t, {}, true);
    if (!cuentas.isEmpty())
        c.NotificarCambio(QStringLiteral("BdCuentas"), {}, true);
    if (!contas.isEmpty())
        c.NotificarCambio(QStringLiteral("BdContas"), {}, true);
}

// ---------------------------------------------------------------------------
// Nombre de una acción por lo que cambió.

struct tResumenTabla {
    // Counts per table of new, deleted and changed rows, plus the image and key of the table's
    // first row, used to name a single row.
    qint64 altas = 0, bajas = 0, cambios = 0;
    QVariant imagen; // la de la primera fila
    qint64 id = 0;
    qint64 Total() const { return altas + bajas + cambios; }
};

QString Cantidad(qint64 n, const tDefDiario &d)
{
    // One gives "un " plus the singular; any other number gives the count and the plural, e.g. 3 →
    // "3 apuntes".
    return n == 1 ? QStringLiteral("un %1").arg(d.singular) : QStringLiteral("%1 %2").arg(n).arg(d.plural);
}

// Names an action from its diary rows. The table with the lowest prioridad leads, and special
// cases handle bank reconciliations, transfers and single apuntes. *tipo is always written:
// Apuntes by default, or a more specific type chosen from the lead table.
QString EtiquetaAutomatica(tConexion &c, qint64 accion, tTipoAccion *tipo)
{
    QHash<QString, tResumenTabla> resumen;
    for (const tFilaDiario &f : FilasDe(c, accion)) {
        tResumenTabla &r = resumen[f.tabla];
        // The first row of each table supplies the image: its Despues, or its Antes when it was a
        // deletion.
        if (r.Total() == 0) {
            r.imagen = f.despues.isNull() ? f.antes : f.despues;
            r.id = f.id;
        }
        // Null Antes means the row was created, null Despues that it was deleted; otherwise it
        // changed.
        if (f.antes.isNull())
            ++r.altas;
        else if (f.despues.isNull())
            ++r.bajas;
        else
            ++r.cambios;
    }
    // Tables without a DefDiario entry cannot lead; if no table qualifies, the label is just
    // "cambio".
    const tDefDiario *principal = nullptr;
    for (auto it = resumen.cbegin(); it != resumen.cend(); ++it) {
        const tDefDiario *d = DefDiario(it.key());
        if (d && (!principal || d->prioridad < principal->prioridad))
            principal = d;
    }
    *tipo = tTipoAccion::Apuntes;
    if (!principal)
        return QStringLiteral("cambio");
    const tResumenTabla &r = resumen.value(principal->tabla);
    const tResumenTabla apuntes = resumen.value(kApuntes);
    const tResumenTabla parejas = resumen.value(QStringLiteral("AuxParejasTraspaso"));
    // Cerrar o reabrir un extracto del banco cambia la marca de sus apuntes.
    const tResumenTabla extractos = resumen.value(QStringLiteral("AuxConciliaciones"));
    // Closing or reopening a statement touches AuxConciliaciones and only changes apuntes, with no
    // new or deleted ones. That pattern is named by the statement's Extracto value.
    if (extractos.Total() > 0 && apuntes.altas == 0 && apuntes.bajas == 0 && apuntes.cambios > 0) {
        const QString extracto =
            ValorImagen(c, *DefDiario(QStringLiteral("AuxConciliaciones")), extractos.imagen, QStringLiteral("Extracto"))
                .toString();
        return QStringLiteral("conciliación del extracto %1 (%2)").arg(extracto, Cantidad(apuntes.cambios, *principal));
    }
    if (principal->tabla == kApuntes) {
        const QString concepto = ValorImagen(c, *principal, r.imagen, QStringLiteral("Concepto")).toString();
        // Each transfer pair has two apuntes, so the apuntes total must be twice the pair total.
        // Trace: one pair and two new apuntes gives "traspaso «Hucha»"; two pairs with four
        // deleted apuntes give "eliminar 2 traspasos".
        if (parejas.Total() > 0 && parejas.Total() * 2 == apuntes.Total()) {
            *tipo = tTipoAccion::Traspaso;
            const QString que = parejas.Total() == 1 ? QStringLiteral("el traspaso «%1»").arg(concepto)
                                                     : QStringLiteral("%1 traspasos").arg(parejas.Total());
            if (apuntes.bajas > 0)
                return QStringLiteral("eliminar ") + que;
            if (apuntes.altas > 0)
                return parejas.Total() == 1 ? QStringLiteral("traspaso «%1»").arg(concepto) : QString(QStringLiteral("alta de ") + que);
            return QStringLiteral("cambio de ") + que;
        }
        // The lead table's count decides. Any deletion wins over a new row, which wins over a
        // change: "eliminar el apunte «Compra»", "alta del apunte «Compra»", "cambio del apunte
        // «Compra»".
        if (r.Total() == 1) {
            const QString que = QStringLiteral("apunte «%1»").arg(concepto);
            if (r.bajas)
                return QStringLiteral("eliminar el ") + que;
            if (r.altas)
                return QStringLiteral("alta del ") + que;
            return QStringLiteral("cambio del ") + que;
        }
        // Several apuntes all deleted or all new get a count; a mix is labelled as a change of the
        // total.
        if (r.bajas == r.Total())
            return QStringLiteral("eliminar ") + Cantidad(r.bajas, *principal);
        if (r.altas == r.Total())
            return QStringLiteral("alta de ") + Cantidad(r.altas, *principal);
        return QStringLiteral("cambio de ") + Cantidad(r.Total(), *principal);
    }
    // Ledgers, accounts, classes and groups (prioridad 0 to 3) are catalogues. Priorities 4 and 5
    // and any ...Det table are periodic operations. Both import tables start with AuxImport.
    // Anything else keeps the Apuntes type.
    if (principal->prioridad <= 3)
        *tipo = tTipoAccion::Catalogo;
    else if (principal->prioridad <= 5 || principal->tabla.endsWith(QLatin1String("Det")))
        *tipo = tTipoAccion::Periodicos;
    else if (principal->tabla.startsWith(QLatin1String("AuxImport")))
        *tipo = tTipoAccion::Importacion;
    const QString nombre =
        principal->campoNombre.isEmpty() ? QString() : ValorImagen(c, *principal, r.imagen, principal->campoNombre).toString();
    // A single row is named by its singular plus its name field, e.g. "cuenta Tarjeta"; several
    // rows by count and plural.
    const bool una = r.Total() == 1;
    const QString que = una ? QString(principal->singular + (nombre.isEmpty() ? QString() : QString(QLatin1Char(' ') + nombre)))
                            : Cantidad(r.Total(), *principal);
    QString texto;
    // Single-row forms get an article or "de la"/"del", e.g. "eliminar la cuenta Tarjeta" or
    // "cambio del grupo Ocio". Several rows give e.g. "alta de 3 clases".
    if (r.bajas > 0)
        texto = QStringLiteral("eliminar ") + (una ? QString(principal->Articulo() + QLatin1Char(' ') + que) : que);
    else if (r.altas > 0)
        texto = QStringLiteral("alta ") + (una ? QString(principal->De() + QLatin1Char(' ') + que)
                                               : QString(QStringLiteral("de ") + que));
    else
        texto = QStringLiteral("cambio ") + (una ? QString(principal->De() + QLatin1Char(' ') + que)
                                                 : QString(QStringLiteral("de ") + que));
    // Apuntes swept along by a catalogue change are appended, e.g. "eliminar la cuenta Tarjeta (y
    // 12 apuntes)".
    if (principal->tabla != kApuntes && apuntes.Total() > 0)
        texto += QStringLiteral(" (y %1)").arg(Cantidad(apuntes.Total(), *DefDiario(kApuntes)));
    return texto;
}

// ---------------------------------------------------------------------------

std::optional<tLimitesHistorial> &LimitesFijados()
{
    // Limits set through FijarLimitesHistorial; while set, they replace the values from the
    // program options.
    static std::optional<tLimitesHistorial> limites;
    return limites;
}

tLimitesHistorial Limites()
{
    if (LimitesFijados())
        return *LimitesFijados();
    const tOpciones &o = Opciones();
    // Keeps of actions, days of history and days in the trash, in that order.
    return {o.HistorialAcciones(), o.HistorialDias(), o.PapeleraDias()};
}

// Quita las acciones que pasan de los límites, siempre desde la más antigua: lo que
// queda se puede deshacer en orden.
void AplicarRetencion(tConexion &c)
{
    const tLimitesHistorial l = Limites();
    const QDateTime ahora = Ahora();
    const qint64 ultima = c.ValorUnico(QStringLiteral("SELECT ifnull(max(IdRegistro), 0) FROM main.AuxAcciones")).toLongLong();
    // Trace: last id 120 with a limit of 100 actions gives 20, so ids 1 to 20 go. A limit below 1
    // counts as 1.
    const qint64 porNumero = ultima - qMax(1, l.acciones);
    // The highest id that is older than the days limit, or that deleted something and is older
    // than the trash limit. Momento is compared as ISO text.
    const qint64 porFecha =
        c.ValorUnico(QStringLiteral("SELECT ifnull(max(IdRegistro), 0) FROM main.AuxAcciones WHERE Momento < ?1 OR "
                                    "(Borra <> 0 AND Momento < ?2)"),
                     {ahora.addDays(-qMax(1, l.dias)).toString(Qt::ISODate),
                      ahora.addDays(-qMax(1, l.diasPapelera)).toString(Qt::ISODate)})
            .toLongLong();
    // Everything up to the larger cut goes, even newer actions below an old one, so the kept
    // actions are always the most recent ones in a row.
    const qint64 hasta = qMax(porNumero, porFecha);
    if (hasta <= 0)
        return;
    // Diary rows go before their actions, so no diary row is left without an action.
    c.Ejecutar(QStringLiteral("DELETE FROM main.AuxDiario WHERE pAccion <= ?1"), {hasta});
    c.Ejecutar(QStringLiteral("DELETE FROM main.AuxAcciones WHERE IdRegistro <= ?1"), {hasta});
}

bool BorraAlgo(tConexion &c, qint64 accion)
{
    QStringList tablas;
    for (const tDefDiario &d : TablasDiario())
        if (d.papelera)
            tablas << QStringLiteral("'") + d.tabla + QStringLiteral("'");
    // The action deleted something only if some row of a trash table lost its image: Antes present
    // and Despues null.
    return c.ValorUnico(QStringLiteral("SELECT count(*) FROM main.AuxDiario WHERE pAccion = ?1 AND Despues IS NULL AND "
                                       "Antes IS NOT NULL AND Tabla IN (%1)")
                            .arg(tablas.join(QStringLiteral(", "))),
                        {accion})
               .toLongLong() > 0;
}

void tGanchoHistorial::AntesDeConfirmar(tConexion &c)
{
    // No number means logging was off for this transaction, so there is nothing to file.
    const qint64 a = AccionActual();
    if (a <= 0)
        return;
    const qint64 filas =
        c.ValorUnico(QStringLiteral("SELECT count(*) FROM main.AuxDiario WHERE pAccion = ?1"), {a}).toLongLong();
    // A transaction whose triggers wrote nothing leaves no action; its number is not used up.
    if (filas == 0)
        return;
    const bool borra = BorraAlgo(c, a);
    // The row already exists when a later transaction of the same scope commits. Its counts and
    // deletion mark are refreshed, and the label is replaced only when the scope has a non-empty
    // one.
    if (c.ValorUnico(QStringLiteral("SELECT count(*) FROM main.AuxAcciones WHERE IdRegistro = ?1"), {a}).toLongLong() > 0) {
        c.Ejecutar(QStringLiteral("UPDATE main.AuxAcciones SET Filas = ?2, Borra = ?3, Etiqueta = "
                                  "coalesce(?4, Etiqueta) WHERE IdRegistro = ?1"),
                   {a, filas, borra ? 1 : 0, ambitos > 0 && !etiqueta.isEmpty() ? QVariant(etiqueta) : QVariant()});
        return;
    }
    // Una acción nueva deja sin efecto lo deshecho (ya no se puede rehacer).
    c.Ejecutar(QStringLiteral("DELETE FROM main.AuxDiario WHERE pAccion IN (SELECT IdRegistro FROM main.AuxAcciones "
                              "WHERE Deshecha <> 0)"));
    // Together with the diary delete above, this drops every undone action, so AccionARehacer
    // finds nothing after a new change.
    c.Ejecutar(QStringLiteral("DELETE FROM main.AuxAcciones WHERE Deshecha <> 0"));
    tTipoAccion t = tipo;
    QString texto = etiqueta;
    // Outside a scope, or with an empty scope label, the label and type come from
    // EtiquetaAutomatica; otherwise the scope's label and type are kept.
    if (ambitos == 0 || texto.isEmpty())
        texto = EtiquetaAutomatica(c, a, &t);
    c.Ejecutar(QStringLiteral("INSERT INTO main.AuxAcciones (IdRegistro, Momento, Etiqueta, Tipo, Filas, Deshecha, "
                              "Borra) VALUES (?1, ?2, ?3, ?4, ?5, 0, ?6)"),
               {a, Ahora().toString(Qt::ISODate), texto, int(t), filas, borra ? 1 : 0});
    // Runs after the insert, so the new action counts towards the limits.
    AplicarRetencion(c);
}

// Reads columns in the order of kColumnasAccion, which every query using this function selects.
tAccionHistorial LeerAccion(const tSentencia &s)
{
    tAccionHistorial a;
    a.id = s.Entero(0);
    a.momento = QDateTime::fromString(s.Texto(1), Qt::ISODate);
    a.etiqueta = s.Texto(2);
    a.tipo = tTipoAccion(s.Entero(3));
    a.filas = s.Entero(4);
    a.deshecha = s.Entero(5) != 0;
    a.borra = s.Entero(6) != 0;
    return a;
}

// Column list shared by every action query; its order must match LeerAccion.
const QString kColumnasAccion = QStringLiteral("IdRegistro, Momento, Etiqueta, Tipo, Filas, Deshecha, Borra");

// `donde` is pasted after the table name as is. The function returns false when history tables are
// missing or no row matches; `accion` may be null when only existence matters.
bool UnaAccion(tConexion &c, const QString &donde, tAccionHistorial *accion)
{
    tUsoConexion uso(c);
    if (!ExisteAccionesEn(c))
        return false;
    tSentencia s(c, QStringLiteral("SELECT %1 FROM main.AuxAcciones %2").arg(kColumnasAccion, donde));
    if (!s.Paso())
        return false;
    if (accion)
        *accion = LeerAccion(s);
    return true;
}

tGanchoHistorial &ExigirGancho(tConexion &c)
{
    // Throws when the connection has no history hook, before any undo or redo starts a
    // transaction.
    tGanchoHistorial *g = GanchoDe(c);
    if (!g)
        throw EErrorHistorial(QStringLiteral("Esta conexión no guarda historial de cambios."));
    return *g;
}

} // namespace

// ---------------------------------------------------------------------------

QString NombreTipoAccion(tTipoAccion tipo)
{
    // Display names for each action type; an out-of-range value gives an empty string.
    switch (tipo) {
    case tTipoAccion::Apuntes: return QStringLiteral("Apuntes");
    case tTipoAccion::Traspaso: return QStringLiteral("Traspasos");
    case tTipoAccion::Catalogo: return QStringLiteral("Catálogos");
    case tTipoAccion::Periodicos: return QStringLiteral("Periódicos");
    case tTipoAccion::Importacion: return QStringLiteral("Importaciones");
    case tTipoAccion::Restauracion: return QStringLiteral("Restauraciones");
    }
    return QString();
}

void InstalarHistorial(tConexion &conexion)
{
    // Only sets the hook; triggers and own tables are created when the first transaction starts,
    // in Iniciada.
    conexion.FijarGancho(std::make_unique<tGanchoHistorial>());
}

tAmbitoAccion::tAmbitoAccion(tConexion &conexion, const QString &etiqueta, tTipoAccion tipo) : m_conexion(conexion)
{
    if (tGanchoHistorial *g = GanchoDe(m_conexion)) {
        // Only the outermost scope sets the label and type. When a transaction is already running,
        // its number becomes the scope's number, so the changes already made join the same action.
        if (g->ambitos++ == 0) {
            g->etiqueta = etiqueta;
            g->tipo = tipo;
            g->accionAmbito = g->activa ? g->accion : 0;
        }
    }
}

void tAmbitoAccion::FijarEtiqueta(const QString &etiqueta)
{
    // Takes effect at the next commit inside the scope, through AntesDeConfirmar.
    if (tGanchoHistorial *g = GanchoDe(m_conexion))
        g->etiqueta = etiqueta;
}

tAmbitoAccion::~tAmbitoAccion()
{
    if (tGanchoHistorial *g = GanchoDe(m_conexion))
        if (--g->ambitos == 0) {
            g->etiqueta.clear();
            g->accionAmbito = 0;
        }
}

tSinHistorial::tSinHistorial(tConexion &conexion) : m_conexion(conexion)
{
    // Stops logging on this connection until the matching destructor runs; the counter lets pauses
    // nest.
    if (tGanchoHistorial *g = GanchoDe(m_conexion))
        ++g->suspendido;
}

tSinHistorial::~tSinHistorial()
{
    if (tGanchoHistorial *g = GanchoDe(m_conexion))
        --g->suspendido;
}

void FijarLimitesHistorial(const tLimitesHistorial &limites)
{
    // Affects every later AplicarRetencion, because Limites prefers these values to the options.
    LimitesFijados() = limites;
}

tLimitesHistorial LimitesHistorial()
{
    // The limits in force: the fixed ones when set, otherwise those from the options.
    return Limites();
}

QList<tAccionHistorial> AccionesHistorial(TFormDatos &datos, const QDate &desde)
{
    tFiltroHistorial f;
    // Only a lower date bound; no type, account or upper bound.
    f.desde = desde;
    return AccionesHistorial(datos, f);
}

QList<tAccionHistorial> AccionesHistorial(TFormDatos &datos, const tFiltroHistorial &filtro)
{
    QList<tAccionHistorial> r;
    tConexion &c = datos.DbVelquin;
    tUsoConexion uso(c);
    if (!ExisteAccionesEn(c))
        return r;
    // Momento is stored as ISO text, so dates compare as strings.
    QStringList donde{QStringLiteral("Momento >= ?1"), QStringLiteral("Momento < ?2")};
    if (filtro.tipo >= 0)
        donde << QStringLiteral("Tipo = ?3");
    // Keeps actions that touched the account: an apunte whose pCuenta, before or after, equals it,
    // or the BdCuentas row itself. JSON positions come from the column lists.
    if (filtro.cuenta != 0) {
        const int enApunte = DefDiario(kApuntes)->Columna(QStringLiteral("pCuenta"));
        const int enCuenta = DefDiario(QStringLiteral("BdCuentas"))->Columna(QStringLiteral("IndCuenta"));
        donde << QStringLiteral("EXISTS (SELECT 1 FROM main.AuxDiario f WHERE f.pAccion = a.IdRegistro AND ((f.Tabla = "
                                "'BdApuntes' AND (json_extract(f.Antes, '$[%1]') = ?4 OR json_extract(f.Despues, "
                                "'$[%1]') = ?4)) OR (f.Tabla = 'BdCuentas' AND json_extract(coalesce(f.Despues, "
                                "f.Antes), '$[%2]') = ?4)))")
                     .arg(enApunte)
                     .arg(enCuenta);
    }
    tSentencia s(c, QStringLiteral("SELECT %1 FROM main.AuxAcciones a WHERE %2 ORDER BY IdRegistro DESC")
                        .arg(kColumnasAccion, donde.join(QStringLiteral(" AND "))));
    // No start date binds an empty string, which sorts before every Momento.
    s.EnlazarTexto(1, filtro.desde.isValid() ? filtro.desde.toString(Qt::ISODate) : QString());
    // The end date is made exclusive by adding a day, e.g. up to 31/01 becomes before 01/02. No
    // end date binds "9", which sorts after ISO dates that start with a digit below 9.
    s.EnlazarTexto(2, filtro.hasta.isValid() ? filtro.hasta.addDays(1).toString(Qt::ISODate) : QStringLiteral("9"));
    if (filtro.tipo >= 0)
        s.EnlazarEntero(3, filtro.tipo);
    if (filtro.cuenta != 0)
        s.EnlazarEntero(4, filtro.cuenta);
    // Newest first.
    while (s.Paso())
        r.append(LeerAccion(s));
    return r;
}

bool AccionADeshacer(TFormDatos &datos, tAccionHistorial *accion)
{
    // The newest action not undone is the next to undo.
    return UnaAccion(datos.DbVelquin, QStringLiteral("WHERE Deshecha = 0 ORDER BY IdRegistro DESC LIMIT 1"), accion);
}

bool AccionARehacer(TFormDatos &datos, tAccionHistorial *accion)
{
    // Undo walks back from the newest action, so the oldest undone action is the one undone last
    // and the next to redo.
    return UnaAccion(datos.DbVelquin, QStringLiteral("WHERE Deshecha <> 0 ORDER BY IdRegistro LIMIT 1"), accion);
}

QString MotivoNoDeshacer(TFormDatos &datos, const tAccionHistorial &accion)
{
    tUsoConexion uso(datos.DbVelquin);
    // An empty string means every row is still as the action left it.
    return Conflicto(datos.DbVelquin, FilasDe(datos.DbVelquin, accion.id), true);
}

QString MotivoNoRehacer(TFormDatos &datos, const tAccionHistorial &accion)
{
    tUsoConexion uso(datos.DbVelquin);
    // An empty string means every row is still as it was before the action.
    return Conflicto(datos.DbVelquin, FilasDe(datos.DbVelquin, accion.id), false);
}

QString TextoDeshacer(TFormDatos &datos, bool comprobar)
{
    // Label for an undo command: plain "Deshacer" with nothing to undo, otherwise the action's
    // label. With `comprobar`, a note says when the rows changed after it.
    tAccionHistorial a;
    if (!AccionADeshacer(datos, &a))
        return QStringLiteral("Deshacer");
    QString t = QStringLiteral("Deshacer: ") + a.etiqueta;
    if (comprobar && !MotivoNoDeshacer(datos, a).isEmpty())
        t += QStringLiteral(" (no se puede: sus datos cambiaron después)");
    return t;
}

QString TextoRehacer(TFormDatos &datos, bool comprobar)
{
    // Same as TextoDeshacer, for the action AccionARehacer would pick.
    tAccionHistorial a;
    if (!AccionARehacer(datos, &a))
        return QStringLiteral("Rehacer");
    QString t = QStringLiteral("Rehacer: ") + a.etiqueta;
    if (comprobar && !MotivoNoRehacer(datos, a).isEmpty())
        t += QStringLiteral(" (no se puede: sus datos cambiaron después)");
    return t;
}

namespace {

// Deshace o rehace la acción siguiente dentro de la transacción en curso; lanza si no hay
// ninguna o si alguna de sus filas cambió después.
tAccionHistorial AplicarUna(TFormDatos &datos, bool deshacer)
{
    // Runs inside the caller's transaction; the Deshecha mark written at the end lets the next
    // call in Aplicar move on to the following action.
    tConexion &c = datos.DbVelquin;
    tAccionHistorial a;
    if (!(deshacer ? AccionADeshacer(datos, &a) : AccionARehacer(datos, &a)))
        throw EErrorHistorial(deshacer ? QStringLiteral("No hay nada que deshacer.")
                                       : QStringLiteral("No hay nada que rehacer."));
    // While this lives, the rows rewritten below are not logged. At commit the transaction's own
    // number has no diary rows, so no new action is filed and the redo chain survives.
    tSinHistorial sin(c);
    const QList<tFilaDiario> filas = FilasDe(c, a.id);
    const QString motivo = Conflicto(c, filas, deshacer);
    if (!motivo.isEmpty())
        throw EErrorHistorial(QStringLiteral("No se puede %1: %2. %3")
                                  .arg(deshacer ? QStringLiteral("deshacer") : QStringLiteral("rehacer"), a.etiqueta,
                                       Mayuscula(motivo)));
    // Undo puts each row's Antes back from the last diary row to the first, so a row changed twice
    // ends at its oldest image. Redo applies Despues from first to last.
    if (deshacer) {
        for (auto i = filas.size() - 1; i >= 0; --i)
            PonerFila(c, *DefDiario(filas[i].tabla), filas[i].id, filas[i].antes);
    } else {
        for (const tFilaDiario &f : filas)
            PonerFila(c, *DefDiario(f.tabla), f.id, f.despues);
    }
    // Balances and statistics are rebuilt only after all rows are in place.
    Recalcular(datos, filas);
    c.Ejecutar(QStringLiteral("UPDATE main.AuxAcciones SET Deshecha = ?2 WHERE IdRegistro = ?1"),
               {a.id, deshacer ? 1 : 0});
    a.deshecha = deshacer;
    return a;
}

// `n` acciones en una sola transacción: todas o ninguna. Con `simular`, no queda nada.
QList<tAccionHistorial> Aplicar(TFormDatos &datos, bool deshacer, int n, bool simular)
{
    // Every action runs in one transaction: any exception rolls all of them back and is thrown
    // again.
    tConexion &c = datos.DbVelquin;
    tUsoConexion uso(c);
    ExigirGancho(c);
    QList<tAccionHistorial> r;
    // The transaction is opened after ExigirGancho, so a connection without history fails before
    // anything is written.
    tTransaccion t(c);
    try {
        for (int i = 0; i < n; ++i)
            r << AplicarUna(datos, deshacer);
        // With `simular`, the replay is rolled back after every check passed, so the caller learns
        // it would work and nothing changes.
        if (simular)
            t.Deshacer();
        else
            t.Confirmar();
    } catch (...) {
        t.Deshacer();
        throw;
    }
    return r;
}

} // namespace

tAccionHistorial DeshacerAccion(TFormDatos &datos, bool simular)
{
    // n is 1, so on success the list holds exactly one action.
    return Aplicar(datos, true, 1, simular).first();
}

tAccionHistorial RehacerAccion(TFormDatos &datos)
{
    // Redo has no simulation and always commits.
    return Aplicar(datos, false, 1, false).first();
}

// Undoes the newest `n` actions all together, or none of them if any one conflicts.
QList<tAccionHistorial> DeshacerAcciones(TFormDatos &datos, int n, bool simular)
{
    return Aplicar(datos, true, n, simular);
}

// ---------------------------------------------------------------------------
// Historia de una fila.

namespace {

QString TextoValor(const DefCampo *campo, const QVariant &v)
{
    // Null or invalid values show as empty text.
    if (v.isNull() || !v.isValid())
        return QString();
    if (!campo)
        return v.toString();
    switch (campo->tipo) {
    // Amounts are stored as ten-thousandths and shown in the program's amount format.
    case TipoCampo::Importe: return FormatearImporte(Dinero::DesdeDiezmilesimas(v.toLongLong()), FormatoImporte(false, false));
    case TipoCampo::Fecha: {
        const QDate f = QDate::fromString(v.toString(), Qt::ISODate);
        // ISO dates are shown in the program's date format; text that does not parse is shown as
        // stored.
        return f.isValid() ? FechaATexto(f) : v.toString();
    }
    // Any non-zero value shows as "Sí".
    case TipoCampo::Logico: return v.toLongLong() != 0 ? QStringLiteral("Sí") : QStringLiteral("No");
    default: return v.toString();
    }
}

// Splits an image into values through SQLite's json_each, ordered by array index, so each value
// lines up with d.columnas.
QVariantList ValoresImagen(tConexion &c, const tDefDiario &d, const QVariant &imagen)
{
    QVariantList r;
    if (imagen.isNull())
        return r;
    tSentencia s(c, QStringLiteral("SELECT value FROM json_each(?1) ORDER BY key"));
    s.EnlazarTexto(1, imagen.toString());
    while (s.Paso())
        r << s.Valor(0);
    // Pads with nulls up to the column count, so every index used by CambiosDeFila exists.
    while (r.size() < d.columnas.size())
        r << QVariant();
    return r;
}

} // namespace

// History of one row, newest change first. Undone actions are left out; a new or deleted row gives
// a single entry; a change gives one entry per field whose shown text differs.
QList<tCambioCampo> CambiosDeFila(TFormDatos &datos, const QString &tabla, qint64 id)
{
    QList<tCambioCampo> r;
    tConexion &c = datos.DbVelquin;
    tUsoConexion uso(c);
    const tDefDiario *d = DefDiario(tabla);
    if (!d || !ExisteAccionesEn(c))
        return r;
    const DefTabla *def = DefinicionTabla(d->tabla);
    // Joins each diary row to its action for the time and label; the order by diary id puts the
    // newest change first.
    tSentencia s(c, QStringLiteral("SELECT a.Momento, a.Etiqueta, f.Antes, f.Despues FROM main.AuxDiario f JOIN "
                                   "main.AuxAcciones a ON a.IdRegistro = f.pAccion WHERE f.Tabla = ?1 AND f.IdFila = ?2 "
                                   "AND a.Deshecha = 0 ORDER BY f.IdRegistro DESC"));
    s.EnlazarTexto(1, d->tabla);
    s.EnlazarEntero(2, id);
    struct tLeida {
        QDateTime momento;
        QString accion;
        QVariant antes, despues;
    };
    QList<tLeida> leidas;
    while (s.Paso())
        leidas.append({QDateTime::fromString(s.Texto(0), Qt::ISODate), s.Texto(1),
                       s.EsNulo(2) ? QVariant() : QVariant(s.Texto(2)), s.EsNulo(3) ? QVariant() : QVariant(s.Texto(3))});
    for (const tLeida &l : std::as_const(leidas)) {
        // A new row gets one entry with "(alta)" in the field position and no values.
        if (l.antes.isNull()) {
            r.append({l.momento, l.accion, QStringLiteral("(alta)"), QString(), QString()});
            continue;
        }
        if (l.despues.isNull()) {
            r.append({l.momento, l.accion, QStringLiteral("(eliminado)"), QString(), QString()});
            continue;
        }
        const QVariantList antes = ValoresImagen(c, *d, l.antes), despues = ValoresImagen(c, *d, l.despues);
        // Raw values are compared first to skip untouched columns. The field is named by its
        // schema label when it has one, otherwise by the column name.
        for (int i = 0; i < d->columnas.size(); ++i) {
            if (antes.value(i) == despues.value(i))
                continue;
            const DefCampo *campo = def ? def->Campo(d->columnas[i]) : nullptr;
            const QString nombre = campo && !campo->etiqueta.isEmpty() ? campo->etiqueta : d->columnas[i];
            const QString de = TextoValor(campo, antes.value(i)), a = TextoValor(campo, despues.value(i));
            if (de != a) // unas notas vacías que pasan a "" no son un cambio que se vea
                r.append({l.momento, l.accion, nombre, de, a});
        }
    }
    return r;
}

// ---------------------------------------------------------------------------
// Papelera.

namespace {

// Filas que borró la acción (su última imagen de antes) y que hoy no están. Con `vistas`,
// no las que ya están ahí (las volvió a borrar una acción más reciente) y se añaden.
QList<tFilaDiario> BorradasAusentes(tConexion &c, qint64 accion, QSet<tClaveFila> *vistas = nullptr)
{
    // Walks the action's diary rows. A row counts when the action deleted it and no row with that
    // key exists now. Callers go from the newest action to the oldest, so `vistas` hands each row
    // to its most recent deletion.
    QList<tFilaDiario> r;
    for (const tFilaDiario &f : FilasDe(c, accion)) {
        if (!f.despues.isNull() || f.antes.isNull())
            continue;
        const tClaveFila k{f.tabla, f.id};
        if (vistas && vistas->contains(k))
            continue;
        const tDefDiario *d = DefDiario(f.tabla);
        if (d && ImagenActual(c, *d, f.id).isNull()) {
            r.append(f);
            if (vistas)
                vistas->insert(k);
        }
    }
    return r;
}

// Lo que borró la acción y aún no ha vuelto: "Traspaso «Hucha»", "Cuenta «Tarjeta» y 12 apuntes".
// false si no queda nada suyo en la papelera.
bool DescribirBorrado(tConexion &c, const tAccionHistorial &a, const QList<tFilaDiario> &filas, tElementoPapelera *e)
{
    // Describes the rows that are still gone. Only trash tables count towards `filas` and the
    // description, and apunte amounts are summed into `importe`.
    e->accion = a.id;
    e->momento = a.momento;
    QHash<QString, qint64> porTabla;
    const tDefDiario *principal = nullptr;
    QVariant imagen;
    qint64 idPrincipal = 0;
    bool pareja = false;
    for (const tFilaDiario &f : filas) {
        const tDefDiario *d = DefDiario(f.tabla);
        // Any transfer pair among the rows marks the deletion as a transfer, even though pairs are
        // not trash rows.
        pareja = pareja || f.tabla == QStringLiteral("AuxParejasTraspaso");
        if (!d->papelera)
            continue;
        ++e->filas;
        ++porTabla[d->tabla];
        if (!principal || d->prioridad < principal->prioridad) {
            principal = d;
            imagen = f.antes;
            idPrincipal = f.id;
        }
        if (d->tabla == kApuntes) {
            const qint64 tipo = ValorImagen(c, *d, f.antes, QStringLiteral("pTipoOperacion")).toLongLong();
            const Dinero imp =
                Dinero::DesdeDiezmilesimas(ValorImagen(c, *d, f.antes, QStringLiteral("Importe")).toLongLong());
            // The sign comes from pTipoOperacion: 0 adds the amount and any other value subtracts
            // it.
            e->importe = e->importe + (tipo == 0 ? imp : -imp);
        }
    }
    if (!principal)
        return false;
    const qint64 mismas = porTabla.value(principal->tabla);
    QString que;
    // Exactly two apuntes plus a pair row read as one transfer. Several rows of the lead table
    // give a count, e.g. "3 clases". One row reuses DescribirFila without its article: "la cuenta
    // «Tarjeta»" → "cuenta «Tarjeta»".
    if (principal->tabla == kApuntes && mismas == 2 && pareja)
        que = QStringLiteral("traspaso «%1»").arg(ValorImagen(c, *principal, imagen, QStringLiteral("Concepto")).toString());
    else if (mismas > 1)
        que = QStringLiteral("%1 %2").arg(mismas).arg(principal->plural);
    else
        que = DescribirFila(c, *principal, imagen, idPrincipal).section(QLatin1Char(' '), 1);
    // Apuntes that went with a catalogue row are added, e.g. "Cuenta «Tarjeta» y 12 apuntes".
    if (principal->tabla != kApuntes && porTabla.value(kApuntes) > 0)
        que += QStringLiteral(" y %1").arg(Cantidad(porTabla.value(kApuntes), *DefDiario(kApuntes)));
    e->que = Mayuscula(que);
    return true;
}

// Una fila de catálogo que vuelve de la papelera cuyo número (IndCuenta...) ya tiene otra
// fila (la que se dio de alta después) recibe el siguiente libre, y lo que vuelve con ella
// y la usaba (sus apuntes, sus grupos...) pasa a ese número.
void NumerarCatalogosRestaurados(tConexion &c, QList<tFilaDiario> &filas)
{
    // Writes `valor` at position `columna` of an image, using SQLite's json_set.
    auto fijar = [&](QVariant &imagen, int columna, qint64 valor) {
        imagen = c.ValorUnico(QStringLiteral("SELECT json_set(?1, '$[%1]', ?2)").arg(columna), {imagen, valor});
    };
    for (const tCatalogo &cat : CatalogosReordenables()) {
        const tDefDiario *dc = DefDiario(cat.tabla);
        // Agenda catalogues and catalogues that are not logged are left alone.
        if (cat.agenda || !dc)
            continue;
        const int columna = dc->Columna(cat.identificador);
        // New numbers start above both the table's highest number and the highest number among the
        // rows being restored, so they clash with neither.
        qint64 siguiente = c.ValorUnico(QStringLiteral("SELECT ifnull(max(%1), 0) FROM %2")
                                            .arg(Identificador(cat.identificador), Identificador(cat.tabla)))
                               .toLongLong();
        for (const tFilaDiario &f : std::as_const(filas))
            if (f.tabla == cat.tabla)
                siguiente = qMax(siguiente, ValorImagen(c, *dc, f.antes, cat.identificador).toLongLong());
        for (tFilaDiario &f : filas) {
            if (f.tabla != cat.tabla)
                continue;
            const qint64 viejo = ValorImagen(c, *dc, f.antes, cat.identificador).toLongLong();
            // A restored row whose number is free keeps it.
            if (c.ValorUnico(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?1")
                                 .arg(Identificador(cat.tabla), Identificador(cat.identificador)),
                             {viejo})
                    .toLongLong() == 0)
                continue;
            // Trace: the table's highest number is 7 and cuenta 5 comes back while 5 is taken, so
            // it becomes 8.
            const qint64 nuevo = ++siguiente;
            fijar(f.antes, columna, nuevo);
            // Rows restored with it that point at the old number follow it, e.g. its apuntes with
            // pCuenta 5 are set to 8. Only images in `filas` change, never rows already in the
            // table.
            for (const tReferencia &r : cat.referencias) {
                const tDefDiario *dr = DefDiario(r.tabla);
                const int cr = dr ? dr->Columna(r.campo) : -1;
                if (cr < 0)
                    continue;
                for (tFilaDiario &g : filas)
                    if (g.tabla == r.tabla && ValorImagen(c, *dr, g.antes, r.campo).toLongLong() == viejo)
                        fijar(g.antes, cr, nuevo);
            }
        }
    }
}

} // namespace

// One entry per deleting action that is not undone and still has rows in the trash, newest first.
QList<tElementoPapelera> Papelera(TFormDatos &datos)
{
    QList<tElementoPapelera> r;
    tConexion &c = datos.DbVelquin;
    tUsoConexion uso(c);
    if (!ExisteAccionesEn(c))
        return r;
    QList<tAccionHistorial> acciones;
    {
        tSentencia s(c, QStringLiteral("SELECT %1 FROM main.AuxAcciones WHERE Borra <> 0 AND Deshecha = 0 ORDER BY "
                                       "IdRegistro DESC")
                            .arg(kColumnasAccion));
        while (s.Paso())
            acciones.append(LeerAccion(s));
    }
    // Una fila borrada, devuelta y borrada otra vez está en la papelera una sola vez: con la última baja.
    QSet<tClaveFila> vistas;
    // `vistas` is shared across actions, newest first, so an older action loses the rows a newer
    // one deleted again.
    for (const tAccionHistorial &a : std::as_const(acciones)) {
        tElementoPapelera e;
        if (!DescribirBorrado(c, a, BorradasAusentes(c, a.id, &vistas), &e))
            continue;
        r.append(e);
    }
    return r;
}

void RestaurarDePapelera(TFormDatos &datos, qint64 accion)
{
    tConexion &c = datos.DbVelquin;
    tUsoConexion uso(c);
    tAccionHistorial a;
    // The action may be found whether or not it was undone; the next check decides whether
    // anything is left to restore.
    if (!UnaAccion(c, QStringLiteral("WHERE IdRegistro = %1").arg(accion), &a))
        throw EErrorHistorial(QStringLiteral("Ya no está en la papelera."));
    // Without `vistas`: every row this action deleted that is absent now.
    QList<tFilaDiario> filas = BorradasAusentes(c, accion);
    tElementoPapelera e;
    if (filas.isEmpty() || !DescribirBorrado(c, a, filas, &e))
        throw EErrorHistorial(QStringLiteral("Ya no está en la papelera."));
    // Lowercases the first letter so the description reads inside the label, e.g. "restaurar de la
    // papelera: cuenta «Tarjeta»".
    const QString que = e.que.left(1).toLower() + e.que.mid(1);
    // The scope opens before the transaction and history stays on, so the restore is filed as one
    // Restauracion action and can itself be undone.
    tAmbitoAccion ambito(c, QStringLiteral("restaurar de la papelera: %1").arg(que), tTipoAccion::Restauracion);
    tTransaccion t(c);
    try {
        // Renumbering runs before any row is written, so clashing catalogue numbers and their
        // references already hold the new numbers.
        NumerarCatalogosRestaurados(c, filas);
        for (const tFilaDiario &f : filas)
            PonerFila(c, *DefDiario(f.tabla), f.id, f.antes);
        // Los apuntes vuelven solo si su contabilidad, cuenta, clase y grupo siguen ahí.
        const tDefDiario &ap = *DefDiario(kApuntes);
        // The check runs after every row is back, so a cuenta or clase restored in the same step
        // counts as present. A null reference is not checked.
        for (const tFilaDiario &f : filas) {
            if (f.tabla != kApuntes)
                continue;
            const QStringList faltan = [&] {
                QStringList r;
                const struct {
                    const char *campo, *tabla, *clave, *nombre;
                } refs[] = {{"pConta", "BdContas", "IndConta", "su contabilidad"},
                            {"pCuenta", "BdCuentas", "IndCuenta", "su cuenta"},
                            {"pClase", "BdClases", "IndClase", "su clase"},
                            {"pGrupo", "BdGrupos", "IndGrupo", "su grupo"}};
                for (const auto &ref : refs) {
                    const QVariant v = ValorImagen(c, ap, f.antes, QString::fromUtf8(ref.campo));
                    if (v.isNull())
                        continue;
                    if (c.ValorUnico(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?1")
                                         .arg(QString::fromUtf8(ref.tabla), QString::fromUtf8(ref.clave)),
                                     {v})
                            .toLongLong() == 0)
                        r << QString::fromUtf8(ref.nombre);
                }
                return r;
            }();
            // A missing reference aborts the whole restore and names the apunte and what it lacks.
            if (!faltan.isEmpty())
                throw EErrorHistorial(QStringLiteral("No se puede restaurar %1: ya no existe %2.")
                                          .arg(DescribirFila(c, ap, f.antes, f.id), faltan.join(QStringLiteral(", "))));
        }
        // Balances and open views are updated only once every check has passed.
        Recalcular(datos, filas);
        t.Confirmar();
    } catch (const EErrorHistorial &) {
        t.Deshacer();
        throw;
    } catch (const std::exception &error) {
        t.Deshacer();
        throw EErrorHistorial(QStringLiteral("No se puede restaurar %1: %2").arg(que, QString::fromUtf8(error.what())));
    }
}

// Empties the trash by forgetting every action up to the newest one that deleted something and is
// not undone. Older actions without deletions go too, so the history left can still be undone in
// order.
void VaciarPapelera(TFormDatos &datos)
{
    tConexion &c = datos.DbVelquin;
    tUsoConexion uso(c);
    if (!ExisteAccionesEn(c))
        return;
    tTransaccion t(c);
    // Lo anterior a la última acción que borró también se olvida: lo que queda se deshace en orden.
    const qint64 hasta =
        c.ValorUnico(QStringLiteral("SELECT ifnull(max(IdRegistro), 0) FROM main.AuxAcciones WHERE Borra <> 0 AND "
                                    "Deshecha = 0"))
            .toLongLong();
    // With no such action the bound is 0 and no row matches.
    c.Ejecutar(QStringLiteral("DELETE FROM main.AuxDiario WHERE pAccion <= ?1"), {hasta});
    c.Ejecutar(QStringLiteral("DELETE FROM main.AuxAcciones WHERE IdRegistro <= ?1"), {hasta});
    t.Confirmar();
}

// After a catalogue is renumbered, stored images still hold the old numbers. This rewrites them in
// the catalogue's own column first and then in each referring column, using the catalogue's
// `anterior` column to map old numbers to new ones.
void RenumerarEnHistorial(tConexion &conexion, const QString &catalogo, const QString &ident, const QString &anterior,
                          const QList<tReferenciaHistorial> &referencias)
{
    if (!ExisteAccionesEn(conexion))
        return;
    QList<tReferenciaHistorial> todas = referencias;
    // The catalogue's own number column goes first in the list, so its images are renumbered along
    // with the references.
    todas.prepend({catalogo, ident});
    for (const tReferenciaHistorial &r : std::as_const(todas)) {
        const tDefDiario *d = DefDiario(r.tabla);
        // Tables or columns that are not imaged are skipped.
        const int i = d ? d->Columna(r.campo) : -1;
        if (i < 0)
            continue;
        const QString ruta = QStringLiteral("'$[%1]'").arg(i);
        // Builds an SQL expression over one image column. Null stays null; otherwise the value at
        // the column's position becomes the `ident` of the catalogue row whose `anterior` equals
        // it. A value with no such row is kept.
        const auto nuevo = [&](const QString &imagen) {
            return QStringLiteral("CASE WHEN %1 IS NULL THEN NULL ELSE json_set(%1, %2, coalesce((SELECT k.%3 FROM %4 "
                                  "AS k WHERE k.%5 = json_extract(%1, %2) LIMIT 1), json_extract(%1, %2))) END")
                .arg(imagen, ruta, Identificador(ident), Identificador(catalogo), Identificador(anterior));
        };
        // Every diary row of the table is rewritten, Antes and Despues alike, with the table name
        // bound as ?1.
        conexion.Ejecutar(QStringLiteral("UPDATE main.AuxDiario SET Antes = %1, Despues = %2 WHERE Tabla = ?1")
                              .arg(nuevo(QStringLiteral("Antes")), nuevo(QStringLiteral("Despues"))),
                          {d->tabla});
    }
}

} // namespace velquin
