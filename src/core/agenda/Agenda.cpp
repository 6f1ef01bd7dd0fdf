/*
 * Database and file operations for the contact book, each holding its tConexion through
 * tUsoConexion for the whole call. Writes run inside a tTransaccion; Confirmar is reached only
 * when no statement threw, and NotificarCambio then announces the changed table. Import reads the
 * whole file, parses it with LeerVCard and inserts every accepted card into one group. Export
 * turns table rows into tContactoVCard values and passes the text from EscribirVCard to
 * EscribirFicheroEntero.
 */
#include "core/agenda/Agenda.h"

#include <cerrno>
#include <QFile>

#include "core/comun/Excepcion.h"
#include "core/comun/UtilSistema.h"
#include "core/bd/Conexion.h"
#include "core/bd/CrearBaseDatos.h"
#include "core/bd/Tabla.h"

namespace velquin {

qint64 IndiceNuevoGrupoAgenda(tConexion &conexion)
{
    tUsoConexion uso(conexion);
    // Takes the larger of the highest group key and the highest key still stored on any contact,
    // each counting as 0 when absent. With groups up to 4 and orphaned contacts in group 7, the
    // new key is 8.
    const QVariant mayor = conexion.ValorUnico(
        QStringLiteral("SELECT max(ifnull((SELECT max(IndGrupo) FROM BdGruposAgenda), 0), "
                       "ifnull((SELECT max(pGrupo) FROM BdAgenda), 0))"));
    return mayor.toLongLong() + 1;
}

bool AsegurarGrupoAgenda(tConexion &conexion)
{
    tUsoConexion uso(conexion);
    // Any existing group, including one the user created, means nothing is inserted.
    if (conexion.ValorUnico(QStringLiteral("SELECT count(*) FROM BdGruposAgenda")).toLongLong() > 0)
        return false;
    tTransaccion t(conexion);
    // ?2 is bound twice, so IndGrupo and IndGrupoAnt both get the new key; with no groups and no
    // contact keys that key is 1.
    conexion.Ejecutar(QStringLiteral("INSERT INTO BdGruposAgenda (Grupo, IndGrupo, IndGrupoAnt) VALUES (?1, ?2, ?2)"),
                      {kGrupoAgendaInicial, IndiceNuevoGrupoAgenda(conexion)});
    t.Confirmar();
    conexion.NotificarCambio(QStringLiteral("BdGruposAgenda"), {}, true);
    return true;
}

QList<tContactoVCard> ContactosDeTabla(tTabla &agenda)
{
    QList<tContactoVCard> r;
    // An inactive table gives an empty list.
    const int n = agenda.Activa() ? agenda.RecordCount() : 0;
    r.reserve(n);
    for (int fila = 0; fila < n; ++fila) {
        auto texto = [&](const char *campo) { return agenda.ValorEnFila(fila, QString::fromLatin1(campo)).toString(); };
        tContactoVCard c;
        c.nombre = texto("Nombre");
        c.direccion = texto("Direccion");
        c.codPostal = texto("CodPostal");
        c.localidad = texto("Localidad");
        c.provincia = texto("Provincia");
        c.pais = texto("Pais");
        c.tfno1 = texto("Tfno1");
        c.tfno2 = texto("Tfno2");
        c.movil = texto("Movil");
        c.fax = texto("Fax");
        c.email = texto("Email");
        c.web = texto("Web");
        c.notas = texto("Notas");
        // The group name comes from the sGrupo column, and export writes it as CATEGORIES.
        c.grupo = texto("sGrupo");
        r.append(c);
    }
    return r;
}

void ExportarVCard(const QList<tContactoVCard> &contactos, const QString &ruta)
{
    EscribirFicheroEntero(ruta, EscribirVCard(contactos));
}

tResultadoImportacion ImportarVCard(tConexion &conexion, const QString &ruta, qint64 grupo)
{
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        LanzarErrorES(f.error() == QFileDevice::OpenError && !f.exists() ? ENOENT : EACCES,
                      QStringLiteral("No se puede leer el fichero"), ruta);
    const tLecturaVCard lectura = LeerVCard(f.readAll());
    tResultadoImportacion r;
    r.rechazadas = lectura.rechazadas;
    // With no accepted cards the database is never touched, but the rejected cards are still
    // returned for the report.
    if (lectura.contactos.isEmpty())
        return r;
    tUsoConexion uso(conexion);
    tTransaccion t(conexion);
    for (const tContactoVCard &c : lectura.contactos)
        conexion.Ejecutar(QStringLiteral("INSERT INTO BdAgenda (pGrupo, Nombre, Direccion, CodPostal, Localidad, "
                                         "Provincia, Pais, Tfno1, Tfno2, Movil, Fax, Email, Web, Notas) "
                                         "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)"),
                          {grupo, c.nombre, c.direccion, c.codPostal, c.localidad, c.provincia, c.pais, c.tfno1,
                           c.tfno2, c.movil, c.fax, c.email, c.web, c.notas});
    t.Confirmar();
    conexion.NotificarCambio(QStringLiteral("BdAgenda"), {}, true);
    // The count is set after Confirmar; if any insert throws, the function leaves through the
    // exception and no result is returned.
    r.anadidos = int(lectura.contactos.size());
    return r;
}

QString TextoResultadoImportacion(const tResultadoImportacion &r)
{
    QString texto = r.anadidos == 1 ? QStringLiteral("Se ha añadido 1 contacto a la agenda.")
                                    : QStringLiteral("Se han añadido %1 contactos a la agenda.").arg(r.anadidos);
    if (r.rechazadas.isEmpty())
        return texto;
    // "\r" separates lines in notice text, so two of them leave a blank line.
    texto += r.rechazadas.size() == 1 ? QStringLiteral("\r\rSe ha saltado 1 tarjeta:")
                                      : QStringLiteral("\r\rSe han saltado %1 tarjetas:").arg(r.rechazadas.size());
    // Only the first 15 rejected cards are listed: 20 rejections list 15 and end with "... y 5
    // más.".
    const int maximo = 15;
    for (int i = 0; i < r.rechazadas.size() && i < maximo; ++i) {
        const tTarjetaRechazada &t = r.rechazadas[i];
        texto += QStringLiteral("\r  Tarjeta %1 (línea %2)").arg(t.numero).arg(t.linea);
        if (!t.nombre.isEmpty())
            texto += QStringLiteral(", %1").arg(t.nombre);
        texto += QStringLiteral(": ") + t.motivo + QLatin1Char('.');
    }
    if (r.rechazadas.size() > maximo)
        texto += QStringLiteral("\r  ... y %1 más.").arg(r.rechazadas.size() - maximo);
    return texto;
}

} // namespace velquin
