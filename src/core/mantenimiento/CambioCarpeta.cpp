/*
 * Moves the open data files into another folder and reports how far the move got.
 * LlevarDatosACarpeta first backs up and clears pending journals in a destination that already
 * holds data, then copies the files with the tables closed and reopens the old folder. It then
 * switches to the new folder and finally deletes the old files. Any failure before the switch
 * leaves the old folder open, and removes the copied files only when the destination held no data
 * before. The helpers list data file names, count entries in a folder and choose a backup name
 * that does not overwrite an existing file.
 */
#include "core/mantenimiento/CambioCarpeta.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/bd/Conexion.h"
#include "core/comun/Excepcion.h"
#include "core/comun/Reloj.h"
#include "core/comun/UtilSistema.h"
#include "core/copias/CopiaSeguridad.h"
#include "core/datos/FicherosDatos.h"
#include "core/datos/ModuloDatos.h"
#include "core/opciones/Opciones.h"

namespace velquin {

namespace {

// Pattern shared by listing, copying and deleting, so the three act on the same set of files.
const QString kMascaraDatos = QStringLiteral("Bd*.*");

// Borra de la carpeta los ficheros de datos que no estaban antes de copiar.
void QuitarCopiasNuevas(const QString &carpeta, const QSet<QString> &previos)
{
    // Only names absent from the earlier snapshot are removed, so files the folder already had are
    // kept.
    for (const QString &nombre : FicherosDatosEn(carpeta))
        if (!previos.contains(nombre))
            QFile::remove(UnirRuta(carpeta, nombre));
    SincronizarCarpeta(carpeta);
}

tCambioCarpeta Fallo(const QString &mensaje)
{
    return {tCambioCarpeta::Resultado::Fallido, mensaje};
}

} // namespace

QSet<QString> FicherosDatosEn(const QString &carpeta)
{
    QStringList rutas;
    // Only file names are kept, not paths, so sets from different folders or moments can be
    // compared.
    ListarFicheros(UnirRuta(carpeta, kMascaraDatos), rutas);
    QSet<QString> nombres;
    for (const QString &r : rutas)
        nombres.insert(QFileInfo(r).fileName());
    return nombres;
}

qint64 ApuntesEnCarpeta(const QString &carpeta)
{
    // Any failure opening or reading the folder gives -1, distinct from 0 for a readable entries
    // table with no rows.
    try {
        tConexion c(QStringLiteral("CuentaApuntes"));
        c.FijarCarpeta(carpeta);
        c.FijarTablas({QStringLiteral("BdApuntes")});
        tUsoConexion uso(c);
        return c.ValorUnico(QStringLiteral("SELECT count(*) FROM BdApuntes")).toLongLong();
    } catch (const std::exception &) {
        return -1;
    }
}

QString NombreCopiaSustituidos(const QString &carpeta, const QString &carpetaCopias)
{
    QString copias = carpetaCopias.trimmed();
    // Fallback chain: the given copies folder, then the default one, then the data folder's parent
    // if the copies folder is missing or lies inside the data folder.
    if (copias.isEmpty() || !QFileInfo(copias).isDir())
        copias = tOpciones::CarpetaCopiasPorDefecto();
    // A sample file name is enough for DestinoDentroDeDatos to test whether a backup there would
    // land inside the data folder.
    if (!QFileInfo(copias).isDir() || DestinoDentroDeDatos(UnirRuta(copias, QStringLiteral("x.bck")), carpeta))
        copias = QFileInfo(QDir::cleanPath(carpeta)).absolutePath();
    // The default name loses ".bck", gains the data folder's name in brackets, and then " 2", " 3"
    // and so on until no file by that name exists.
    QString base = NombreCopiaPorDefecto(copias, true, Hoy());
    base.chop(4); // ".bck"
    base += QStringLiteral(" (%1)").arg(QFileInfo(QDir::cleanPath(carpeta)).fileName());
    QString nombre = base + QStringLiteral(".bck");
    for (int n = 2; QFileInfo::exists(nombre); ++n)
        nombre = base + QStringLiteral(" %1.bck").arg(n);
    return nombre;
}

tCambioCarpeta LlevarDatosACarpeta(TFormDatos &datos, const QString &nueva, const QString &copiaPrevia)
{
    const QString antigua = datos.CarpetaDatos();
    // A non-empty backup name is the signal that the destination already has data to replace.
    const bool tieneDatos = !copiaPrevia.isEmpty();
    if (tieneDatos) {
        // Copia de seguridad de los datos que se van a sustituir; sin ella no se sigue.
        const tResultadoCopia copia = RealizarCopia(nueva, copiaPrevia);
        if (!copia.bien)
            return Fallo(QStringLiteral("No se ha podido guardar la copia de seguridad de los datos de \"%1\" en \"%2\": "
                                        "no se ha sustituido nada.\r\r%3")
                             .arg(nueva, copiaPrevia, copia.error));
        // Un diario pendiente de la carpeta nueva no debe aplicarse a los ficheros que llegan.
        for (const QString &t : TablasDatos())
            QFile::remove(UnirRuta(nueva, t + kExtensionTablas + QStringLiteral("-journal")));
    }
    const QString sinDatosPrevios =
        tieneDatos ? QStringLiteral("\r\rLos datos que tenía esa carpeta están en la copia de seguridad \"%1\".").arg(copiaPrevia)
                   : QString();
    // Snapshot taken after the backup and journal removal, before copying, so cleanup can tell the
    // copied files from the destination's own.
    const QSet<QString> previos = FicherosDatosEn(nueva);
    const auto reabrirAntigua = [&] {
        try {
            datos.FijarCarpetaDatos(antigua);
            datos.AbrirTablas();
        } catch (const std::exception &e) {
            ReportarError(e, QStringLiteral("No se pueden abrir los datos del programa."));
        }
    };

    // 1. Copia de los ficheros, con las tablas cerradas.
    datos.CerrarBaseDatos();
    // The copy counts as failed if any expected data file is still missing in the destination
    // afterwards.
    const bool copiados = CopiarFicheros(antigua, kMascaraDatos, nueva) && FicherosDatosQueFaltan(nueva).isEmpty();
    // The old folder is reopened whatever the copy result, so the program keeps working on it
    // until the new one is proven.
    reabrirAntigua();
    if (!copiados) {
        // A destination that held data keeps its files as they are; the message points to the
        // backup instead.
        if (!tieneDatos)
            QuitarCopiasNuevas(nueva, previos);
        return Fallo(QStringLiteral("Error al copiar los datos en la nueva carpeta de datos.") + sinDatosPrevios);
    }

    // 2. Apertura en la carpeta nueva; si falla, se vuelve a la antigua.
    try {
        datos.CerrarBaseDatos();
        datos.FijarCarpetaDatos(nueva);
        datos.AbrirTablas();
    } catch (const std::exception &e) {
        // The technical error is logged; the user gets the shorter message below.
        AnotarFallo(e, QStringLiteral("Error al abrir los datos en la nueva carpeta de datos."));
        reabrirAntigua();
        if (!tieneDatos)
            QuitarCopiasNuevas(nueva, previos);
        return Fallo(QStringLiteral("Error al abrir los datos en la nueva carpeta de datos.") + sinDatosPrevios);
    }

    // 3. Borrado de los ficheros de la carpeta antigua.
    const bool borrados = BorrarFicheros(antigua, kMascaraDatos);
    SincronizarCarpeta(antigua);
    if (!borrados)
        return {tCambioCarpeta::Resultado::HechoSinBorrarAntigua,
                QStringLiteral("Error al borrar los datos en la antigua carpeta de datos.")};
    return {tCambioCarpeta::Resultado::Hecho, QString()};
}

} // namespace velquin
