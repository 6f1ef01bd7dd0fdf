// Importación de extractos: estados, propuestas, grabación y vuelta atrás.
#include "core/importar/Importacion.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include "core/comun/Excepcion.h"
#include "core/comun/Reloj.h"
#include "core/bd/Conexion.h"
#include "core/datos/ModuloDatos.h"
#include "core/apuntes/ServicioApuntes.h"
#include "core/historial/Historial.h"
#include "core/conciliacion/Conciliacion.h"

namespace velquin {

namespace {

// Maximum length of the concept kept for each row. A longer bank concept is cut to this many
// characters after its whitespace is collapsed, then trimmed again so the cut never leaves a
// trailing blank.
constexpr int kLargoConcepto = 50;

// Lowercases the text, then decomposes it to Unicode NFD so each accented letter becomes a base
// letter plus a combining mark, and drops those non-spacing marks. For example, "Café" becomes
// "cafe". Rule texts and concepts both pass through here, so matching ignores case and accents.
QString SinAcentos(const QString &s)
{
    const QString d = s.toLower().normalized(QString::NormalizationForm_D);
    QString r;
    r.reserve(d.size());
    for (QChar c : d)
        if (c.category() != QChar::Mark_NonSpacing)
            r += c;
    return r;
}

// Creates the import log and the per-import list of entries with their bank reference. IF NOT
// EXISTS lets every import call this while existing tables stay untouched. The extra index on
// IdApunte serves lookups by entry, which the composite key cannot serve because its first column
// is pImportacion.
void CrearTablasApuntes(tConexion &db)
{
    db.Ejecutar(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS main.\"AuxImportaciones\" (\"IdImportacion\" INTEGER PRIMARY KEY AUTOINCREMENT, "
        "\"Fichero\" TEXT NOT NULL, \"Fecha\" TEXT NOT NULL, \"pConta\" INTEGER NOT NULL, \"IdCuenta\" INTEGER NOT NULL, "
        "\"Apuntes\" INTEGER NOT NULL, \"Deshecha\" INTEGER NOT NULL DEFAULT 0)"));
    db.Ejecutar(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS main.\"AuxImportados\" (\"pImportacion\" INTEGER NOT NULL, \"IdApunte\" INTEGER NOT "
        "NULL, \"Referencia\" TEXT NOT NULL DEFAULT '', PRIMARY KEY (\"pImportacion\", \"IdApunte\"))"));
    db.Ejecutar(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS main.\"AuxImportadosApunte\" ON \"AuxImportados\" (\"IdApunte\")"));
}

// Looks only at the main schema. Readers call this before touching an optional table, so a file
// with no recorded import gives empty results instead of an SQL error.
bool ExisteTabla(tConexion &db, const QString &tabla)
{
    return db.ValorUnico(QStringLiteral("SELECT count(*) FROM main.sqlite_master WHERE type = 'table' AND name = ?1"),
                         {tabla})
               .toLongLong() > 0;
}

// Maps the user-visible IndCuenta to the account's IdRegistro. Importar and GuardarDisposicionCsv
// treat a result of 0 as a missing account.
qint64 IdCuenta(tConexion &db, qint64 indCuenta)
{
    return db.ValorUnico(QStringLiteral("SELECT IdRegistro FROM BdCuentas WHERE IndCuenta = ?1"), {indCuenta})
        .toLongLong();
}

} // namespace

// Builds the history key from accent-free, lowercase words of two or more characters, and drops
// any word holding a digit or '*'. Trace for "Compra en Tienda Sol 05/01/2024 ***1234": the kept
// words are "compra", "en", "tienda" and "sol". The date stays one word because of its separators
// and is dropped, and "***1234" is dropped too.
QString ConceptoNormalizado(const QString &concepto)
{
    const QString s = SinAcentos(concepto);
    QStringList palabras;
    QString palabra;
    bool conCifras = false;
    // Ends the current word and keeps it only when it has at least two characters and no digits.
    // The digit flag is reset for the next word either way.
    auto cerrar = [&]() {
        if (palabra.size() >= 2 && !conCifras)
            palabras << palabra;
        palabra.clear();
        conCifras = false;
    };
    for (QChar c : s) {
        // QChar counts the ordinal indicators º and ª as letters, so they are excluded here and
        // end the word instead. "nº" therefore yields "n", which is dropped for being one
        // character.
        if (c.isLetter() && c != QChar(0x00BA) && c != QChar(0x00AA)) {
            palabra += c;
        } else if (c.isDigit() || c == QLatin1Char('*')) {
            palabra += c;
            conCifras = true; // tarjetas, fechas, referencias
        } else if (c == QLatin1Char('/') || c == QLatin1Char('-') || c == QLatin1Char('.')) {
            if (conCifras)
                palabra += c; // 05/01, 2024-01-05: sigue la misma palabra
            else
                cerrar();
        } else {
            cerrar();
        }
    }
    // The loop only closes a word at a separator, so the last word is closed here.
    cerrar();
    return palabras.join(QLatin1Char(' '));
}

tImportador::tImportador(TFormDatos &datos) : m_datos(datos) {}

// Runs in a fixed order. It classifies each movement, matches rows against stored entries for
// duplicates, asks Proponer for class and group, and finally marks rows. Rows out of the date
// range still go through duplicate detection, so they can end up as Duplicado.
QList<tFilaImportacion> tImportador::Preparar(const tCuentaExtracto &cuenta, const tOpcionesImportacion &o)
{
    QList<tFilaImportacion> filas;
    filas.reserve(cuenta.movimientos.size());
    QDate menor, mayor;
    for (const tMovimiento &m : cuenta.movimientos) {
        tFilaImportacion f;
        f.mov = m;
        // The value date is used only when the option asks for it and the movement has one.
        // Otherwise the operation date is used.
        f.fecha = o.fechaValor && m.fechaValor.isValid() ? m.fechaValor : m.fecha;
        f.concepto = m.concepto.simplified().left(kLargoConcepto).trimmed();
        // Lo que el servicio de apuntes no admitiría se rechaza ya aquí, con su motivo.
        if (m.importe.EsCero()) {
            f.estado = tEstadoFila::Rechazado;
            f.rechazo = QStringLiteral("El importe es 0,00 y un apunte necesita un importe mayor que cero.");
        } else if (!FechaAdmitida(f.fecha)) {
            f.estado = tEstadoFila::Rechazado;
            f.rechazo = QStringLiteral("El movimiento no tiene una fecha válida.");
        } else if ((o.desde.isValid() && f.fecha < o.desde) || (o.hasta.isValid() && f.fecha > o.hasta)) {
            // Reached only when the amount and the date pass. The range check uses the date chosen
            // above, and an invalid desde or hasta means no limit on that side.
            f.estado = tEstadoFila::FueraDeFechas;
        }
        // The span covers both dates of every movement, including rejected ones. The query below
        // therefore reaches whichever date an earlier import may have recorded.
        for (const QDate &fecha : {m.fecha, m.fechaValor}) {
            if (!fecha.isValid())
                continue;
            if (!menor.isValid() || fecha < menor)
                menor = fecha;
            if (!mayor.isValid() || fecha > mayor)
                mayor = fecha;
        }
        filas << f;
    }
    tConexion &db = m_datos.DbVelquin;
    tUsoConexion uso(db);

    // Duplicados: misma referencia del banco ya importada en la cuenta, o mismos fecha,
    // importe y concepto; la fecha, la de la operación o la valor (una importación
    // anterior pudo anotar la otra). Cada apunte de la cuenta cubre un solo movimiento:
    // el mismo movimiento dos veces en el fichero no es un duplicado.
    QSet<QString> referencias;
    // On a file where the table does not exist yet, reference matching is skipped. Only the date,
    // amount and concept match applies then.
    if (ExisteTabla(db, QStringLiteral("AuxImportados"))) {
        tSentencia s(db, QStringLiteral("SELECT i.Referencia FROM AuxImportados i JOIN BdApuntes a ON a.IdRegistro = "
                                        "i.IdApunte WHERE a.pCuenta = ?1 AND i.Referencia <> ''"));
        s.EnlazarEntero(1, o.cuenta);
        while (s.Paso())
            referencias.insert(s.Texto(0));
    }
    QHash<QString, int> existentes;
    // The key is the ISO date, the signed amount in ten-thousandths and the lowercased concept
    // with whitespace collapsed. A 12,50 expense on 5 January gives "2024-01-05|-125000|recibo
    // luz". The query below signs stored amounts the same way: type 0 is positive.
    auto clave = [](const QDate &fecha, qint64 diezmilesimas, const QString &concepto) -> QString {
        return fecha.toString(Qt::ISODate) + QLatin1Char('|') + QString::number(diezmilesimas) + QLatin1Char('|') +
               concepto.simplified().toLower();
    };
    // menor is invalid only when no movement has a valid date. No row could match then, so the
    // query is skipped.
    if (menor.isValid()) {
        tSentencia s(db, QStringLiteral("SELECT Fecha, CASE WHEN pTipoOperacion = 0 THEN Importe ELSE -Importe END, "
                                        "ifnull(Concepto, '') FROM BdApuntes WHERE pCuenta = ?1 AND Fecha >= ?2 AND "
                                        "Fecha <= ?3"));
        s.EnlazarEntero(1, o.cuenta);
        s.EnlazarTexto(2, menor.toString(Qt::ISODate));
        s.EnlazarTexto(3, mayor.toString(Qt::ISODate));
        // Entries are counted rather than stored in a set so that each stored entry can absorb one
        // movement only.
        while (s.Paso())
            existentes[clave(QDate::fromString(s.Texto(0), Qt::ISODate), s.Entero(1), s.Texto(2))]++;
    }
    for (tFilaImportacion &f : filas) {
        if (f.estado == tEstadoFila::Rechazado)
            continue;
        bool duplicado = !f.mov.referencia.isEmpty() && referencias.contains(f.mov.referencia);
        // otra is the date the row did not use. With the value date chosen, otra is the operation
        // date, and the reverse.
        const QDate otra = f.fecha == f.mov.fecha ? f.mov.fechaValor : f.mov.fecha;
        // The chosen date is tried first, then the other one. At most one counter is consumed
        // because duplicado stops further tries. With two identical movements in the file and one
        // stored entry, the first takes the count from 1 to 0 and becomes Duplicado, while the
        // second finds 0 and stays Nuevo.
        for (const QDate &fecha : {f.fecha, otra}) {
            if (duplicado || !fecha.isValid())
                continue;
            auto it = existentes.find(clave(fecha, f.mov.importe.Diezmilesimas(), f.concepto));
            if (it != existentes.end() && it.value() > 0) {
                --it.value();
                duplicado = true;
            }
        }
        if (duplicado)
            f.estado = tEstadoFila::Duplicado;
    }
    // Every row gets a proposal, including duplicates and rows out of range, so a row the user
    // marks by hand already has a group.
    Proponer(filas, o.cuenta);
    for (tFilaImportacion &f : filas)
        f.importar = f.estado == tEstadoFila::Nuevo && f.Importable();
    return filas;
}

// Rules come first, in LeerReglas order (Orden, then IdRegistro), and the first rule whose text
// the concept contains wins. Rows no rule matches fall back to the account's history.
void tImportador::Proponer(QList<tFilaImportacion> &filas, qint64 cuenta)
{
    tConexion &db = m_datos.DbVelquin;
    // Rules store the account by IdRegistro while cuenta is an IndCuenta, hence the conversion.
    // Rules for other accounts are skipped by comparing against it.
    const qint64 idCuenta = IdCuenta(db, cuenta);

    // Grupos por su IdRegistro: IndGrupo y su clase.
    QHash<qint64, QPair<qint64, qint64>> grupos;
    {
        // Maps each group's IdRegistro to its pClase and IndGrupo. Rules refer to groups by
        // IdRegistro, but rows carry the class and the group index.
        tSentencia s(db, QStringLiteral("SELECT IdRegistro, pClase, IndGrupo FROM BdGrupos"));
        while (s.Paso())
            grupos.insert(s.Entero(0), {s.Entero(1), s.Entero(2)});
    }
    struct tReglaActiva {
        QString texto;
        qint64 clase, grupo;
    };
    QList<tReglaActiva> reglas;
    // A rule stays active when it is global (idCuenta 0) or belongs to this account, its group
    // still exists and its text is not blank. The rule text is normalized with SinAcentos, as the
    // concept is further down.
    for (const tReglaImportacion &r : LeerReglas(m_datos.DbConfiguracion)) {
        if (r.idCuenta != 0 && r.idCuenta != idCuenta)
            continue;
        auto g = grupos.constFind(r.idGrupo);
        if (g == grupos.cend() || r.texto.trimmed().isEmpty())
            continue;
        reglas << tReglaActiva{SinAcentos(r.texto.simplified()), g->first, g->second};
    }

    // Historia de la cuenta: por concepto normalizado, el grupo más usado.
    struct tUso {
        qint64 clase, grupo, veces;
    };
    QHash<QString, QList<tUso>> historia;
    {
        // Grouping is by raw Concepto, so several raw concepts can reduce to the same normalized
        // key. The loop merges their counts per class and group. Entries without a group are left
        // out.
        tSentencia s(db, QStringLiteral("SELECT ifnull(Concepto, ''), pClase, pGrupo, count(*) FROM BdApuntes WHERE "
                                        "pCuenta = ?1 AND pGrupo <> 0 GROUP BY Concepto, pClase, pGrupo"));
        s.EnlazarEntero(1, cuenta);
        while (s.Paso()) {
            const QString n = ConceptoNormalizado(s.Texto(0));
            if (n.isEmpty())
                continue;
            QList<tUso> &usos = historia[n];
            bool visto = false;
            for (tUso &u : usos)
                if (u.clase == s.Entero(1) && u.grupo == s.Entero(2)) {
                    u.veces += s.Entero(3);
                    visto = true;
                }
            if (!visto)
                usos << tUso{s.Entero(1), s.Entero(2), s.Entero(3)};
        }
    }
    // Para los conceptos parecidos: palabra → conceptos de la historia que la llevan.
    QHash<QString, QList<QString>> porPalabra;
    // Inverted index from each word to every history key that contains it. The similarity search
    // uses it to count shared words without scanning the whole history.
    for (auto it = historia.cbegin(); it != historia.cend(); ++it)
        for (const QString &p : it.key().split(QLatin1Char(' ')))
            porPalabra[p] << it.key();
    // Returns the pair used most often. On a tie the earlier entry in the list stays, because the
    // comparison is strict.
    auto masUsado = [](const QList<tUso> &usos) {
        const tUso *mejor = nullptr;
        for (const tUso &u : usos)
            if (!mejor || u.veces > mejor->veces)
                mejor = &u;
        return mejor;
    };
    // Memoizes each normalized concept, including a null result, so repeated concepts in the
    // extract are looked up once.
    QHash<QString, const tUso *> cache;
    auto buscarHistoria = [&](const QString &n) -> const tUso * {
        auto c = cache.constFind(n);
        if (c != cache.cend())
            return c.value();
        const tUso *r = nullptr;
        auto h = historia.constFind(n);
        if (h != historia.cend()) {
            r = masUsado(h.value());
        } else if (!n.isEmpty()) {
            // Parecido: un concepto de la historia con todas sus palabras en este (el que más
            // palabras tenga) o, si no hay, el que comparte más (al menos la mitad de las dos).
            const QStringList palabras = n.split(QLatin1Char(' '));
            // The row's distinct words. comunes counts, for each history key, how many of them the
            // key shares.
            const QSet<QString> propias(palabras.cbegin(), palabras.cend());
            QHash<QString, int> comunes;
            for (const QString &p : propias) {
                auto l = porPalabra.constFind(p);
                if (l == porPalabra.cend() || l->size() > 500)
                    continue; // palabra demasiado corriente para decidir
                for (const QString &k : l.value())
                    comunes[k]++;
            }
            double mejor = 0.0;
            int contenido = 0;
            QString elegido, elegidoContenido;
            for (auto it = comunes.cbegin(); it != comunes.cend(); ++it) {
                // The word count of the history key, taken from its single-space separators.
                const int otras = int(it.key().count(QLatin1Char(' '))) + 1;
                // The key is contained when all of its words are shared. The longest contained key
                // wins, and a tie goes to the lexicographically smaller key, so the choice does
                // not depend on hash order.
                if (it.value() == otras && (otras > contenido || (otras == contenido && it.key() < elegidoContenido))) {
                    contenido = otras;
                    elegidoContenido = it.key();
                }
                // Shared words divided by the words of both phrases together. For example, "pago
                // recibo agua" against "recibo agua norte" shares 2 words, giving 2/(3+3−2) = 0.5,
                // which is just enough to accept.
                const double parecido = double(it.value()) / double(propias.size() + otras - it.value());
                if (parecido > mejor || (parecido == mejor && it.key() < elegido)) {
                    mejor = parecido;
                    elegido = it.key();
                }
            }
            // Containment takes precedence over similarity. Similarity is used only at 0.5 or
            // more, and otherwise the row gets no proposal.
            if (contenido > 0)
                r = masUsado(historia.value(elegidoContenido));
            else if (mejor >= 0.5)
                r = masUsado(historia.value(elegido));
        }
        cache.insert(n, r);
        return r;
    };

    for (tFilaImportacion &f : filas) {
        // Every row is reset first, so calling this again replaces earlier proposals.
        f.clase = f.grupo = 0;
        f.origen = tOrigenPropuesta::Ninguna;
        // Rules match against the full concept with its digits, not the cut or normalized one. A
        // rule can therefore name a reference or card number.
        const QString texto = SinAcentos(f.mov.concepto.simplified());
        for (const tReglaActiva &r : std::as_const(reglas))
            if (texto.contains(r.texto)) {
                f.clase = r.clase;
                f.grupo = r.grupo;
                f.origen = tOrigenPropuesta::Regla;
                break;
            }
        if (f.origen != tOrigenPropuesta::Ninguna)
            continue;
        if (const tUso *u = buscarHistoria(ConceptoNormalizado(f.mov.concepto))) {
            f.clase = u->clase;
            f.grupo = u->grupo;
            f.origen = tOrigenPropuesta::Historia;
        }
    }
}

// Validates the marks and opens the action scope and the transaction. It then logs the import and
// writes each marked row under its own savepoint, linking it to the import, before choosing
// between commit and undo.
tResultadoImportacion tImportador::Importar(const QList<tFilaImportacion> &filas, const tOpcionesImportacion &o,
                                            const QString &fichero)
{
    qint64 marcadas = 0;
    // These checks run before anything touches the database. A marked row that is rejected or has
    // no group aborts the whole call with nothing written.
    for (const tFilaImportacion &f : filas)
        if (f.importar) {
            if (f.estado == tEstadoFila::Rechazado)
                throw ErrorVelquin(QStringLiteral("Hay movimientos marcados que no se pueden anotar: desmárquelos."));
            if (!f.Importable())
                throw ErrorVelquin(QStringLiteral("Hay movimientos marcados sin grupo: elija su grupo o desmárquelos."));
            ++marcadas;
        }
    if (marcadas == 0)
        throw ErrorVelquin(QStringLiteral("No hay movimientos marcados para importar."));
    tConexion &db = m_datos.DbVelquin;
    tUsoConexion uso(db);
    // The label uses only the file name, while AuxImportaciones stores the full path given.
    const QString nombreFichero = QFileInfo(fichero).fileName();
    tAmbitoAccion accion(db, QStringLiteral("importación de %1").arg(nombreFichero), tTipoAccion::Importacion);
    tTransaccion t(db);
    tResultadoImportacion r;
    try {
        CrearTablasApuntes(db);
        const qint64 idCuenta = IdCuenta(db, o.cuenta);
        if (idCuenta == 0)
            throw ErrorVelquin(QStringLiteral("La cuenta elegida no existe."));
        // Apuntes starts as the number of marked rows and is corrected further down if some rows
        // are refused.
        db.Ejecutar(QStringLiteral("INSERT INTO AuxImportaciones (Fichero, Fecha, pConta, IdCuenta, Apuntes) VALUES "
                                   "(?1, ?2, ?3, ?4, ?5)"),
                    {fichero, Ahora().toString(Qt::ISODate), o.conta, idCuenta, marcadas});
        // last_insert_rowid is per connection, so it is read straight after the insert on the same
        // connection.
        const qint64 importacion = db.ValorUnico(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
        tLoteApuntes lote(m_datos);
        tSentencia anotar(db, QStringLiteral("INSERT INTO AuxImportados (pImportacion, IdApunte, Referencia) VALUES "
                                             "(?1, ?2, ?3)"));
        for (int i = 0; i < filas.size(); ++i) {
            const tFilaImportacion &f = filas[i];
            if (!f.importar)
                continue;
            tApunte a;
            a.fecha = f.fecha;
            a.conta = o.conta;
            a.cuenta = o.cuenta;
            a.tipo = f.Tipo();
            a.clase = f.clase;
            a.grupo = f.grupo;
            a.concepto = f.concepto;
            // The amount is stored positive, and the sign travels in tipo. A movement of −12,50
            // gets tipo 1 and importe 12,50.
            a.importe = f.mov.importe < Dinero() ? -f.mov.importe : f.mov.importe;
            // Cada fila en su punto de guardado: la que el servicio no admite se quita
            // entera y las demás siguen. Un fallo del motor (disco, fichero) no es de la
            // fila: se deshace todo.
            db.Ejecutar(QStringLiteral("SAVEPOINT fila_importada"));
            // Engine and I/O errors are caught first and rethrown, so the outer handler undoes the
            // whole transaction. Only ErrorVelquin from writing the row becomes a per-row refusal.
            try {
                const qint64 id = lote.Anadir(a);
                anotar.Reiniciar();
                anotar.EnlazarEntero(1, importacion);
                anotar.EnlazarEntero(2, id);
                anotar.EnlazarTexto(3, f.mov.referencia);
                anotar.Ejecutar();
                db.Ejecutar(QStringLiteral("RELEASE fila_importada"));
                ++r.importados;
                r.ultimoApunte = qMax(r.ultimoApunte, id);
            } catch (const EErrorMotor &) {
                throw;
            } catch (const EErrorES &) {
                throw;
            } catch (const ErrorVelquin &e) {
                // ROLLBACK TO keeps the savepoint open, so RELEASE is still needed to drop it
                // before the next row reuses the name.
                db.Ejecutar(QStringLiteral("ROLLBACK TO fila_importada"));
                db.Ejecutar(QStringLiteral("RELEASE fila_importada"));
                // Records the position in filas, the file line and the message, which lets the
                // caller point at the row.
                r.rechazados.append({i, f.mov.linea, e.Mensaje()});
            }
        }
        // When no row was written, or all-or-nothing is set and a row was refused, everything is
        // undone, including the log row. The refusals are still returned, with importacion left at
        // 0.
        if (r.importados == 0 || (o.todoONada && !r.rechazados.isEmpty())) {
            t.Deshacer();
            r.importados = 0;
            r.ultimoApunte = 0;
            return r;
        }
        // Corrects the logged count only when some marked rows were refused.
        if (r.importados != marcadas)
            db.Ejecutar(QStringLiteral("UPDATE AuxImportaciones SET Apuntes = ?1 WHERE IdImportacion = ?2"),
                        {r.importados, importacion});
        lote.Terminar();
        accion.FijarEtiqueta(r.importados == 1 ? QStringLiteral("importación de %1 (un apunte)").arg(nombreFichero)
                                               : QStringLiteral("importación de %1 (%2 apuntes)")
                                                     .arg(nombreFichero)
                                                     .arg(r.importados));
        // importacion is set only after the commit, so a nonzero value means entries were written.
        t.Confirmar();
        r.importacion = importacion;
        return r;
    } catch (...) {
        t.Deshacer();
        throw;
    }
}

// Adds the initial balance to the signed sum of the entries up to and including the day, both in
// ten-thousandths. ISO date text sorts chronologically, so the <= on Fecha works. An initial
// 1000,00, an income of 500,00 and an expense of 200,00 give 1300,00.
Dinero tImportador::SaldoAlDia(qint64 cuenta, const QDate &dia)
{
    tConexion &db = m_datos.DbVelquin;
    tUsoConexion uso(db);
    const qint64 inicial =
        db.ValorUnico(QStringLiteral("SELECT ifnull(SaldoInicial, 0) FROM BdCuentas WHERE IndCuenta = ?1"), {cuenta})
            .toLongLong();
    const qint64 suma =
        db.ValorUnico(QStringLiteral("SELECT ifnull(sum(CASE WHEN pTipoOperacion = 0 THEN Importe ELSE -Importe END), 0) "
                                     "FROM BdApuntes WHERE pCuenta = ?1 AND Fecha <= ?2"),
                      {cuenta, dia.toString(Qt::ISODate)})
            .toLongLong();
    return Dinero::DesdeDiezmilesimas(inicial) + Dinero::DesdeDiezmilesimas(suma);
}

// Picks the import with the highest IdImportacion that has not been undone. The LEFT JOIN keeps it
// when its account was deleted, leaving IndCuenta 0 and an empty name.
bool UltimaImportacion(TFormDatos &datos, tRegistroImportacion *r)
{
    tConexion &db = datos.DbVelquin;
    tUsoConexion uso(db);
    if (!ExisteTabla(db, QStringLiteral("AuxImportaciones")))
        return false;
    tSentencia s(db, QStringLiteral("SELECT i.IdImportacion, i.Fichero, i.Fecha, i.pConta, ifnull(c.IndCuenta, 0), "
                                    "ifnull(c.Cuenta, ''), i.Apuntes FROM AuxImportaciones i LEFT JOIN BdCuentas c ON "
                                    "c.IdRegistro = i.IdCuenta WHERE i.Deshecha = 0 ORDER BY i.IdImportacion DESC "
                                    "LIMIT 1"));
    if (!s.Paso())
        return false;
    r->id = s.Entero(0);
    r->fichero = s.Texto(1);
    r->fecha = QDateTime::fromString(s.Texto(2), Qt::ISODate);
    r->conta = s.Entero(3);
    r->cuenta = s.Entero(4);
    r->nombreCuenta = s.Texto(5);
    r->apuntes = s.Entero(6);
    return true;
}

// The join with BdApuntes drops links whose entry has since been deleted, so only surviving
// entries are listed.
QList<qint64> ApuntesDeImportacion(TFormDatos &datos, qint64 importacion)
{
    QList<qint64> r;
    tConexion &db = datos.DbVelquin;
    tUsoConexion uso(db);
    if (!ExisteTabla(db, QStringLiteral("AuxImportados")))
        return r;
    tSentencia s(db, QStringLiteral("SELECT i.IdApunte FROM AuxImportados i JOIN BdApuntes a ON a.IdRegistro = "
                                    "i.IdApunte WHERE i.pImportacion = ?1 ORDER BY i.IdApunte"));
    s.EnlazarEntero(1, importacion);
    while (s.Paso())
        r << s.Entero(0);
    return r;
}

// Reads the linked ids without checking that the entries still exist, and counts only those that
// Eliminar reports as deleted. Once the links are gone and the import is marked Deshecha,
// UltimaImportacion returns the import before it, so repeated calls walk back one import at a
// time.
qint64 DeshacerUltimaImportacion(TFormDatos &datos)
{
    tRegistroImportacion r;
    if (!UltimaImportacion(datos, &r))
        throw ErrorVelquin(QStringLiteral("No hay ninguna importación que deshacer."));
    tConexion &db = datos.DbVelquin;
    tUsoConexion uso(db);
    QList<qint64> ids;
    {
        tSentencia s(db, QStringLiteral("SELECT IdApunte FROM AuxImportados WHERE pImportacion = ?1"));
        s.EnlazarEntero(1, r.id);
        while (s.Paso())
            ids << s.Entero(0);
    }
    tAmbitoAccion accion(db, QStringLiteral("deshacer la importación de %1").arg(QFileInfo(r.fichero).fileName()),
                         tTipoAccion::Importacion);
    // Un apunte conciliado con el banco no se borra: primero hay que reabrir su extracto.
    if (const qint64 conciliados = ConciliadosEntre(datos, ids))
        throw ErrorVelquin(QStringLiteral("No se puede deshacer la importación: %1 de sus apuntes están conciliados con "
                                          "el banco. Reabra esa conciliación para deshacerla.")
                               .arg(conciliados));
    // The transaction opens only after the conciliation check, so a refusal leaves nothing
    // changed.
    tTransaccion t(db);
    try {
        tLoteApuntes lote(datos);
        qint64 borrados = 0;
        for (qint64 id : std::as_const(ids))
            borrados += lote.Eliminar(id) ? 1 : 0;
        lote.Terminar();
        db.Ejecutar(QStringLiteral("DELETE FROM AuxImportados WHERE pImportacion = ?1"), {r.id});
        db.Ejecutar(QStringLiteral("UPDATE AuxImportaciones SET Deshecha = 1 WHERE IdImportacion = ?1"), {r.id});
        t.Confirmar();
        return borrados;
    } catch (...) {
        t.Deshacer();
        throw;
    }
}

// --- Reglas y disposiciones (BdInformes) ---------------------------------------

void PrepararTablasImportacion(tConexion &c)
{
    tUsoConexion uso(c);
    // The definition drives both the full creation of a new table and the indexes added to an
    // existing one.
    const DefTabla &reglas = *DefinicionTabla(QStringLiteral("AuxReglasImportacion"));
    if (!ExisteTabla(c, reglas.nombre)) {
        for (const QString &orden : SqlCrearTabla(reglas))
            c.Ejecutar(orden);
    } else {
        // Las primeras reglas se guardaron sin notas ni índice del orden.
        if (c.ValorUnico(QStringLiteral("SELECT count(*) FROM pragma_table_info('AuxReglasImportacion') WHERE name = "
                                        "'mNotas'"))
                .toLongLong() == 0)
            c.Ejecutar(QStringLiteral("ALTER TABLE main.\"AuxReglasImportacion\" ADD COLUMN \"mNotas\" TEXT"));
        // IF NOT EXISTS makes running this on every preparation harmless for indexes already
        // present.
        for (const DefIndice &i : reglas.indices)
            c.Ejecutar(QStringLiteral("CREATE INDEX IF NOT EXISTS main.%1 ON %2 (%3)")
                           .arg(Identificador(i.nombre), Identificador(reglas.nombre),
                                i.campos.join(QStringLiteral(", "))));
    }
    // One layout per account, keyed by its IdRegistro. GuardarDisposicionCsv relies on this key
    // for INSERT OR REPLACE.
    c.Ejecutar(QStringLiteral("CREATE TABLE IF NOT EXISTS main.\"AuxDisposicionesCsv\" (\"IdCuenta\" INTEGER PRIMARY "
                              "KEY, \"Disposicion\" TEXT NOT NULL)"));
}

void PrepararTablasImportacionApuntes(tConexion &c)
{
    tUsoConexion uso(c);
    CrearTablasApuntes(c);
}

// The tie-break on IdRegistro gives rules with equal Orden a stable order. This is the priority
// order Proponer applies.
QList<tReglaImportacion> LeerReglas(tConexion &c)
{
    QList<tReglaImportacion> r;
    tUsoConexion uso(c);
    if (!ExisteTabla(c, QStringLiteral("AuxReglasImportacion")))
        return r;
    tSentencia s(c, QStringLiteral("SELECT IdRegistro, Texto, IdCuenta, IdGrupo, Orden FROM AuxReglasImportacion "
                                   "ORDER BY Orden, IdRegistro"));
    while (s.Paso())
        r << tReglaImportacion{s.Entero(0), s.Texto(1), s.Entero(2), s.Entero(3), int(s.Entero(4))};
    return r;
}

// A new rule needs both a text and a group. On a change, only the fields present in valores are
// checked, so a change that carries only Orden passes. The text is stored trimmed.
tValoresFila tServicioReglasImportacion::Comprobada(const tValoresFila &valores, bool alta) const
{
    tValoresFila fila = valores;
    const QVariant texto = ValorDe(valores, QStringLiteral("Texto"));
    if (alta || texto.isValid()) {
        if (texto.toString().trimmed().isEmpty())
            throw ErrorVelquin(QStringLiteral("Escriba el texto que debe contener el concepto."));
        FijarValorDe(fila, QStringLiteral("Texto"), texto.toString().trimmed());
    }
    const QVariant grupo = ValorDe(valores, QStringLiteral("IdGrupo"));
    if ((alta || grupo.isValid()) && grupo.toLongLong() <= 0)
        throw ErrorVelquin(QStringLiteral("Elija el grupo que se propone."));
    return fila;
}

qint64 tServicioReglasImportacion::Anadir(const tValoresFila &valores)
{
    ExigirTransaccion();
    tUsoConexion uso(m_db);
    PrepararTablasImportacion(m_db);
    tValoresFila fila = Comprobada(valores, true);
    // A missing or non-positive Orden puts the new rule after all the others.
    if (ValorDe(fila, QStringLiteral("Orden")).toLongLong() <= 0)
        FijarValorDe(fila, QStringLiteral("Orden"), SiguienteOrdenRegla(m_db));
    return InsertarFila(m_db, m_tabla, fila);
}

void tServicioReglasImportacion::Cambiar(qint64 id, const tValoresFila &valores)
{
    ExigirTransaccion();
    tUsoConexion uso(m_db);
    CambiarFila(m_db, m_tabla, id, Comprobada(valores, false));
}

// Wraps the service in its own transaction because the service requires one. An id of 0 inserts
// the rule and returns the new id.
qint64 GuardarRegla(tConexion &c, const tReglaImportacion &r)
{
    tUsoConexion uso(c);
    PrepararTablasImportacion(c);
    tTransaccion t(c);
    tServicioReglasImportacion servicio(c);
    const tValoresFila valores{{QStringLiteral("Texto"), r.texto},
                               {QStringLiteral("IdCuenta"), r.idCuenta},
                               {QStringLiteral("IdGrupo"), r.idGrupo},
                               {QStringLiteral("Orden"), r.orden}};
    qint64 id = r.id;
    if (id == 0)
        id = servicio.Anadir(valores);
    else
        servicio.Cambiar(id, valores);
    t.Confirmar();
    return id;
}

// Without the table there is nothing to delete, and the call returns without error.
void BorrarRegla(tConexion &c, qint64 id)
{
    tUsoConexion uso(c);
    if (!ExisteTabla(c, QStringLiteral("AuxReglasImportacion")))
        return;
    tTransaccion t(c);
    tServicioReglasImportacion(c).Eliminar(id);
    t.Confirmar();
}

// Returns 1 both for a missing table and for an empty one, since max(Orden) is null there and
// becomes 0 + 1.
int SiguienteOrdenRegla(tConexion &c)
{
    tUsoConexion uso(c);
    if (!ExisteTabla(c, QStringLiteral("AuxReglasImportacion")))
        return 1;
    return int(c.ValorUnico(QStringLiteral("SELECT ifnull(max(Orden), 0) + 1 FROM AuxReglasImportacion")).toLongLong());
}

// Swaps the rule with its neighbour in the ordered list, then renumbers every rule from 1. The IS
// NOT guard skips rows whose Orden is already right. With orders 1, 5, 9, moving the third up
// gives the list a, c, b numbered 1, 2, 3. An unknown id or a target outside the list returns
// false.
bool MoverRegla(tConexion &c, qint64 id, int desplazamiento)
{
    tUsoConexion uso(c);
    QList<tReglaImportacion> reglas = LeerReglas(c);
    int i = 0;
    while (i < reglas.size() && reglas[i].id != id)
        ++i;
    const int j = i + desplazamiento;
    if (i == reglas.size() || j < 0 || j >= reglas.size())
        return false;
    reglas.swapItemsAt(i, j);
    tTransaccion t(c);
    tSentencia s(c, QStringLiteral("UPDATE AuxReglasImportacion SET Orden = ?2 WHERE IdRegistro = ?1 AND Orden IS NOT ?2"));
    for (int k = 0; k < reglas.size(); ++k) {
        s.Reiniciar();
        s.EnlazarEntero(1, reglas[k].id);
        s.EnlazarEntero(2, k + 1);
        s.Ejecutar();
    }
    t.Confirmar();
    c.NotificarCambio(QStringLiteral("AuxReglasImportacion"), {QStringLiteral("Orden")}, true);
    return true;
}

// The account id comes from DbVelquin and the layout text from DbConfiguracion. The result is
// false when the table or the row is missing, or when the text does not parse.
bool LeerDisposicionCsv(TFormDatos &datos, qint64 cuenta, tDisposicionCsv *d)
{
    tConexion &c = datos.DbConfiguracion;
    tUsoConexion uso(c);
    if (!ExisteTabla(c, QStringLiteral("AuxDisposicionesCsv")))
        return false;
    qint64 idCuenta;
    {
        tUsoConexion usoDatos(datos.DbVelquin);
        idCuenta = IdCuenta(datos.DbVelquin, cuenta);
    }
    const QString texto =
        c.ValorUnico(QStringLiteral("SELECT Disposicion FROM AuxDisposicionesCsv WHERE IdCuenta = ?1"), {idCuenta})
            .toString();
    return !texto.isEmpty() && tDisposicionCsv::DesdeTexto(texto, d);
}

// An account that is not found saves nothing and raises no error.
void GuardarDisposicionCsv(TFormDatos &datos, qint64 cuenta, const tDisposicionCsv &d)
{
    qint64 idCuenta;
    {
        tUsoConexion usoDatos(datos.DbVelquin);
        idCuenta = IdCuenta(datos.DbVelquin, cuenta);
    }
    if (idCuenta == 0)
        return;
    tConexion &c = datos.DbConfiguracion;
    tUsoConexion uso(c);
    PrepararTablasImportacion(c);
    tTransaccion t(c);
    c.Ejecutar(QStringLiteral("INSERT OR REPLACE INTO AuxDisposicionesCsv (IdCuenta, Disposicion) VALUES (?1, ?2)"),
               {idCuenta, d.ATexto()});
    t.Confirmar();
}

} // namespace velquin
