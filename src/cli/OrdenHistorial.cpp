// `velquin historial` lista las acciones guardadas; `velquin deshacer` deshace las
// últimas con el programa cerrado.
#include <QFileInfo>

#include "cli/Orden.h"
#include "core/comun/Excepcion.h"
#include "core/comun/FormatosPrograma.h"
#include "core/datos/ModuloDatos.h"
#include "core/historial/Historial.h"
#include "core/historial/InformeHistorial.h"
#include "gui/informes/PintorInforme.h"

namespace velquin::cli {

namespace {

int EjecutarHistorial(const tArgumentos &args)
{
    // historial takes no positional arguments. The first extra one is named in the error.
    if (!args.posicionales.isEmpty())
        throw EErrorUso(QStringLiteral("Argumento de más: %1").arg(args.posicionales.first()));
    QDate desde;
    if (args.Tiene(QStringLiteral("desde"))) {
        // A date that TextoAFecha cannot read is a usage error showing the expected format.
        // Without --desde the date stays invalid and is passed as such.
        desde = TextoAFecha(args.Valor(QStringLiteral("desde")));
        if (!desde.isValid())
            throw EErrorUso(QStringLiteral("La fecha de --desde no es válida: %1 (escríbala como %2).")
                                .arg(args.Valor(QStringLiteral("desde")), FormatoFechaPrograma()));
    }
    // A --csv with a blank value is refused before the data folder is opened.
    if (args.Tiene(QStringLiteral("csv")) && args.Valor(QStringLiteral("csv")).trimmed().isEmpty())
        throw EErrorUso(QStringLiteral("Falta el fichero de --csv."));
    CargarOpcionesOrden();
    const QString carpeta = CarpetaDatosOrden(args);
    TFormDatos datos;
    AbrirDatosOrden(datos, carpeta);
    const QList<tAccionHistorial> acciones = AccionesHistorial(datos, desde);
    if (args.Tiene(QStringLiteral("csv"))) {
        const QString destino = QFileInfo(args.Valor(QStringLiteral("csv"))).absoluteFilePath();
        const auto listado =
            CrearListadoHistorial(acciones, desde.isValid() ? QStringLiteral("desde el %1").arg(FechaATexto(desde)) : QString());
        // The whole listing is produced before saving as CSV. This path returns early, so the
        // terminal listing and the CSV file are never both written.
        tProductorInforme productor(*listado, MedidorInforme());
        productor.ProducirTodo();
        productor.Documento()->GuardarCsv(destino);
        Escribir(QStringLiteral("%1: %2 acciones.").arg(destino).arg(acciones.size()));
        return SalidaBien;
    }
    if (acciones.isEmpty()) {
        Escribir(QStringLiteral("No hay cambios guardados en el historial."));
        return SalidaBien;
    }
    // Each line shows date, time, label, row count and the [deshecha] mark. For example, 1 row
    // prints "fila" and 3 print "filas".
    for (const tAccionHistorial &a : acciones)
        Escribir(QStringLiteral("%1 %2  %3 (%4 %5)%6")
                     .arg(FechaATexto(a.momento.date()), HoraATexto(a.momento.time()), a.etiqueta)
                     .arg(a.filas)
                     .arg(a.filas == 1 ? QStringLiteral("fila") : QStringLiteral("filas"))
                     .arg(a.deshecha ? QStringLiteral(" [deshecha]") : QString()));
    return SalidaBien;
}

int EjecutarDeshacer(const tArgumentos &args)
{
    if (!args.posicionales.isEmpty())
        throw EErrorUso(QStringLiteral("Argumento de más: %1").arg(args.posicionales.first()));
    // Without --ultimas only the last action is undone.
    int n = 1;
    if (args.Tiene(QStringLiteral("ultimas"))) {
        bool ok = false;
        n = args.Valor(QStringLiteral("ultimas")).toInt(&ok);
        // toInt fails on text such as "dos", and n < 1 refuses 0 and negative numbers.
        if (!ok || n < 1)
            throw EErrorUso(QStringLiteral("--ultimas necesita cuántas acciones deshacer (1, 2...)."));
    }
    const bool simular = args.Tiene(QStringLiteral("simular"));
    CargarOpcionesOrden();
    // The second argument is true only for a real undo. A simulation passes false.
    const QString carpeta = CarpetaDatosOrden(args, !simular);
    TFormDatos datos;
    AbrirDatosOrden(datos, carpeta);
    QList<tAccionHistorial> hechas;
    try {
        // An EErrorHistorial becomes an ordinary failure with SalidaFallo and no exception. Any
        // other exception propagates to the caller.
        hechas = DeshacerAcciones(datos, n, simular);
    } catch (const EErrorHistorial &e) {
        EscribirError(e.Mensaje());
        EscribirError(simular ? QStringLiteral("Simulación: no se podría deshacer; no se ha grabado nada.")
                              : QStringLiteral("No se ha deshecho nada."));
        return SalidaFallo;
    }
    for (const tAccionHistorial &a : std::as_const(hechas))
        Escribir(QStringLiteral("%1 %2 %3  %4")
                     .arg(simular ? QStringLiteral("Se desharía:") : QStringLiteral("Deshecho:"),
                          FechaATexto(a.momento.date()), HoraATexto(a.momento.time()), a.etiqueta));
    // The simulation note is printed after the list of actions that would be undone.
    if (simular)
        Escribir(QStringLiteral("Simulación: no se ha grabado nada."));
    return SalidaBien;
}

} // namespace

tOrden OrdenHistorial()
{
    tOrden o;
    o.nombre = QStringLiteral("historial");
    o.resumen = QStringLiteral("lista los cambios guardados que se pueden deshacer");
    o.uso = QStringLiteral(
        "velquin historial [--desde FECHA] [--csv FICHERO] [--carpeta DIR]\n"
        "  Lista las acciones guardadas, de la más reciente a la más antigua: cuándo, qué y\n"
        "  cuántas filas cambió; las ya deshechas (que se pueden rehacer desde las ventanas)\n"
        "  llevan [deshecha]. --desde solo las de ese día en adelante; --csv las escribe en un\n"
        "  fichero para una hoja de cálculo.");
    // All three options take a value.
    for (const char *c : {"carpeta", "desde", "csv"})
        o.opciones.append({QString::fromLatin1(c), true});
    o.pinta = true; // la hoja de cálculo sale del listado
    o.ejecutar = EjecutarHistorial;
    return o;
}

tOrden OrdenDeshacer()
{
    tOrden o;
    o.nombre = QStringLiteral("deshacer");
    o.resumen = QStringLiteral("deshace las últimas acciones con el programa cerrado");
    o.uso = QStringLiteral(
        "velquin deshacer [--ultimas N] [--simular] [--carpeta DIR]\n"
        "  Deshace la última acción (o las N últimas, de la más reciente hacia atrás) con el\n"
        "  programa cerrado, y recalcula saldos y estadísticas. Se deshacen todas o ninguna: si\n"
        "  alguna no se puede (sus datos cambiaron después), dice por qué y sale con 2 sin tocar\n"
        "  nada. --simular dice lo que se desharía y no graba nada.");
    // --carpeta and --ultimas take a value, while --simular is a flag.
    o.opciones.append({QStringLiteral("carpeta"), true});
    o.opciones.append({QStringLiteral("ultimas"), true});
    o.opciones.append({QStringLiteral("simular"), false});
    o.ejecutar = EjecutarDeshacer;
    return o;
}

} // namespace velquin::cli
