// `velquin presupuesto` y `velquin prevision`: la tabla del presupuesto de un año
// (presupuestado, real y disponible por grupo y mes) y los movimientos previstos de
// una cuenta con su saldo, en CSV. Solo leen.
#include <QFileInfo>

#include "cli/Orden.h"
#include "core/bd/Conexion.h"
#include "core/comun/Excepcion.h"
#include "core/comun/FormatosPrograma.h"
#include "core/comun/Reloj.h"
#include "core/comun/TextoEsp.h"
#include "core/comun/UtilSistema.h"
#include "core/datos/ModuloDatos.h"
#include "core/opciones/Opciones.h"
#include "core/prevision/Prevision.h"
#include "core/presupuestos/Presupuestos.h"

namespace velquin::cli {

namespace {

// Celda de texto: entre comillas si lleva el separador, comillas o saltos; lo que
// empieza como una fórmula, con una comilla simple delante.
QString Celda(QString t)
{
    // A cell starting with =, +, -, @, tab or CR gets a leading apostrophe so a spreadsheet reads
    // it as text. This happens before quoting, so "=a;b" ends up as "'=a;b" wrapped in quotes.
    if (!t.isEmpty() && QStringLiteral("=+-@\t\r").contains(t.front()))
        t.prepend(QLatin1Char('\''));
    // A semicolon (the column separator), a quote or a line break forces quoting, with inner
    // quotes doubled: a"b becomes "a""b".
    if (t.contains(QLatin1Char(';')) || t.contains(QLatin1Char('"')) || t.contains(QLatin1Char('\n')) ||
        t.contains(QLatin1Char('\r'))) {
        t.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        return QLatin1Char('"') + t + QLatin1Char('"');
    }
    return t;
}

// Número sin miles ni símbolo, punto decimal y al menos dos decimales ("-1250.50").
QString Numero(Dinero d)
{
    // The integer part is the value divided by 10000, so the amount is held in units of one
    // ten-thousandth.
    const qint64 v = d.Diezmilesimas();
    // Takes the absolute value without overflow: -(v+1)+1 also works for the most negative qint64,
    // where plain negation would not.
    const quint64 a = v < 0 ? quint64(-(v + 1)) + 1 : quint64(v);
    QString t = QString::number(a / 10000) + QLatin1Char('.');
    QString dec = QStringLiteral("%1").arg(a % 10000, 4, 10, QLatin1Char('0'));
    // Trailing zeros are trimmed down to two decimals. -12505000 gives "1250." plus "5000",
    // trimmed to "-1250.50", while 30001 keeps "3.0001".
    while (dec.size() > 2 && dec.endsWith(QLatin1Char('0')))
        dec.chop(1);
    t += dec;
    return v < 0 ? QLatin1Char('-') + t : t;
}

// Nombre de un catálogo: el igual (sin distinguir mayúsculas) o el primero que empieza así.
qint64 BuscarNombre(tConexion &db, const QString &sql, const QString &texto, const QString &que)
{
    // Rows are streamed. An exact match returns at once, even after a prefix match has already
    // been noted. Unlike the listing's lookup there is no ambiguity check: the first of several
    // equal names wins.
    const QString buscado = MayusculasEsp(texto.trimmed());
    qint64 empieza = -1;
    tSentencia s(db, sql);
    while (s.Paso()) {
        const QString nombre = MayusculasEsp(s.Texto(1));
        if (nombre == buscado)
            return s.Entero(0);
        if (empieza < 0 && !buscado.isEmpty() && nombre.startsWith(buscado))
            empieza = s.Entero(0);
    }
    if (empieza < 0)
        throw EErrorUso(QStringLiteral("No hay %1 que se llame \"%2\".").arg(que, texto));
    return empieza;
}

// Both bounds are inclusive. Non-numeric text and out-of-range values give the same error.
int Entero(const tArgumentos &args, const QString &opcion, int minimo, int maximo)
{
    bool ok = false;
    const int v = args.Valor(opcion).trimmed().toInt(&ok);
    if (!ok || v < minimo || v > maximo)
        throw EErrorUso(QStringLiteral("--%1 debe ser un número de %2 a %3.").arg(opcion).arg(minimo).arg(maximo));
    return v;
}

// Shared by both commands. It rejects stray arguments, requires --csv, and fixes the absolute path
// before opening the data changes the current folder.
QString Destino(const tArgumentos &args)
{
    if (!args.posicionales.isEmpty())
        throw EErrorUso(QStringLiteral("Argumento de más: %1").arg(args.posicionales.first()));
    if (args.Valor(QStringLiteral("csv")).trimmed().isEmpty())
        throw EErrorUso(QStringLiteral("Indique dónde escribir la tabla: --csv FICHERO."));
    // Abrir los datos cambia la carpeta actual: la ruta se fija antes.
    return QFileInfo(args.Valor(QStringLiteral("csv"))).absoluteFilePath();
}

// A year from 1900 to 9999 is required. mes stays 0 when --mes is absent, which means all twelve
// months.
int EjecutarPresupuesto(const tArgumentos &args)
{
    const QString destino = Destino(args);
    if (!args.Tiene(QStringLiteral("contabilidad")))
        throw EErrorUso(QStringLiteral("Indique la contabilidad con --contabilidad NOMBRE."));
    if (!args.Tiene(QStringLiteral("anio")))
        throw EErrorUso(QStringLiteral("Indique el año con --anio AAAA."));
    const int anio = Entero(args, QStringLiteral("anio"), 1900, 9999);
    const int mes = args.Tiene(QStringLiteral("mes")) ? Entero(args, QStringLiteral("mes"), 1, 12) : 0;

    CargarOpcionesOrden();
    TFormDatos datos;
    AbrirDatosOrden(datos, CarpetaDatosOrden(args));
    // The connection guard is limited to the name lookup and ends before CalcularPresupuesto runs.
    qint64 conta = 0;
    {
        tUsoConexion uso(datos.DbVelquin);
        conta = BuscarNombre(datos.DbVelquin, QStringLiteral("SELECT IndConta, Conta FROM BdContas ORDER BY Conta"),
                             args.Valor(QStringLiteral("contabilidad")), QStringLiteral("ninguna contabilidad"));
    }
    const tPresupuesto p = CalcularPresupuesto(datos, conta, anio);
    QString t = QStringLiteral("Clase;Grupo;Mes;Presupuestado;Real;Disponible\r\n");
    qint64 filas = 0;
    // Writes one row per month, or only the chosen month. With 3 income and 4 expense groups and
    // no --mes, that gives (3+1+4+1)×12 = 108 rows.
    auto volcar = [&](const tFilaPresupuesto &f) {
        for (int m = 1; m <= 12; ++m) {
            if (mes != 0 && m != mes)
                continue;
            // The months are stored 0-based, so month m is at index m-1.
            const tMesPresupuesto &mm = f.meses[m - 1];
            t += QStringLiteral("%1;%2;%3;%4;%5;%6\r\n")
                     .arg(Celda(f.nombreClase), Celda(f.nombreGrupo))
                     .arg(m)
                     .arg(Numero(mm.plan), Numero(mm.real), Numero(mm.disponible));
            ++filas;
        }
    };
    // The order is income groups, then the income "Sin presupuestar" row, then expense groups,
    // then the expense one, matching the usage text.
    for (const tFilaPresupuesto &f : p.ingresos)
        volcar(f);
    volcar(p.sinIngresos);
    for (const tFilaPresupuesto &f : p.gastos)
        volcar(f);
    volcar(p.sinGastos);
    // The whole table is built in memory and written at once as UTF-8 with CRLF line ends.
    EscribirFicheroEntero(destino, t.toUtf8());
    Escribir(QStringLiteral("%1: %2 filas (%3).")
                 .arg(destino)
                 .arg(filas)
                 .arg(p.modo == tModoPresupuesto::Sobres ? QStringLiteral("sobres") : QStringLiteral("clásico")));
    return SalidaBien;
}

// --meses from 1 to 24 overrides kMesesPrevision, and --sin-medias drops the variable spending
// estimate.
int EjecutarPrevision(const tArgumentos &args)
{
    const QString destino = Destino(args);
    if (!args.Tiene(QStringLiteral("cuenta")))
        throw EErrorUso(QStringLiteral("Indique la cuenta con --cuenta NOMBRE."));
    tOpcionesPrevision op;
    op.meses = args.Tiene(QStringLiteral("meses")) ? Entero(args, QStringLiteral("meses"), 1, 24) : kMesesPrevision;
    if (args.Tiene(QStringLiteral("sin-medias")))
        op.variable = tVariablePrevision::Ninguno;

    CargarOpcionesOrden();
    // Read after CargarOpcionesOrden, because it comes from the program options.
    op.diasRecepcion = Opciones().DiasTraspasoPeriodico();
    TFormDatos datos;
    AbrirDatosOrden(datos, CarpetaDatosOrden(args));
    {
        tUsoConexion uso(datos.DbVelquin);
        // Only the one requested account goes into op.cuentas. The summary below reads
        // p.cuentas.first() for its lowest balance.
        op.cuentas << BuscarNombre(datos.DbVelquin,
                                   QStringLiteral("SELECT IndCuenta, Cuenta FROM BdCuentas ORDER BY Cuenta"),
                                   args.Valor(QStringLiteral("cuenta")), QStringLiteral("ninguna cuenta"));
    }
    // Hoy() is the start of the forecast. Nothing is written to the data.
    const tPrevision p = CalcularPrevision(datos, op, Hoy());
    QString t = QStringLiteral("Fecha;Concepto;Importe;Saldo\r\n");
    // Dates are ISO, concepts are escaped with Celda, and amounts are plain numbers, so the file
    // parses the same whatever the display format.
    for (const tMovimientoPrevisto &m : p.movimientos)
        t += QStringLiteral("%1;%2;%3;%4\r\n")
                 .arg(m.fecha.toString(Qt::ISODate), Celda(m.concepto), Numero(m.importe), Numero(m.saldo));
    EscribirFicheroEntero(destino, t.toUtf8());
    const tCuentaPrevista &c = p.cuentas.first();
    // Unlike the CSV, the console message uses the program's display format for the lowest balance
    // and dates.
    Escribir(QStringLiteral("%1: %2 movimientos hasta el %3; saldo más bajo %4 el %5.")
                 .arg(destino)
                 .arg(p.movimientos.size())
                 .arg(FechaATexto(p.hasta), FormatearImporte(c.minimo, FormatoImporte(false, true)),
                      FechaATexto(c.fechaMinimo)));
    return SalidaBien;
}

} // namespace

// Registers the command. Every option here takes a value; there are no switches.
tOrden OrdenPresupuesto()
{
    tOrden o;
    o.nombre = QStringLiteral("presupuesto");
    o.resumen = QStringLiteral("presupuesto de un año frente a lo real, por grupo y mes, en CSV");
    o.uso = QStringLiteral(
        "velquin presupuesto [--carpeta DIR] --contabilidad NOMBRE --anio AAAA [--mes M] --csv FICHERO\n"
        "  Escribe el presupuesto del año de la contabilidad: una fila por grupo y mes con la\n"
        "  cabecera Clase;Grupo;Mes;Presupuestado;Real;Disponible, primero los ingresos y después\n"
        "  los gastos, cada bloque con su fila \"Sin presupuestar\". Los importes, como números con\n"
        "  punto decimal y sin miles. Con --mes, solo ese mes (1 a 12). Los traspasos entre\n"
        "  cuentas no cuentan.");
    for (const char *c : {"carpeta", "contabilidad", "anio", "mes", "csv"})
        o.opciones.append({QString::fromLatin1(c), true});
    o.ejecutar = EjecutarPresupuesto;
    return o;
}

tOrden OrdenPrevision()
{
    tOrden o;
    o.nombre = QStringLiteral("prevision");
    o.resumen = QStringLiteral("movimientos previstos de una cuenta y su saldo, en CSV");
    o.uso = QStringLiteral(
        "velquin prevision [--carpeta DIR] --cuenta NOMBRE [--meses N] [--sin-medias] --csv FICHERO\n"
        "  Escribe los movimientos previstos de la cuenta desde hoy hasta N meses (1 a 24; 3 si\n"
        "  no se indica), en orden de fecha, con la cabecera Fecha;Concepto;Importe;Saldo: los\n"
        "  apuntes ya anotados con fecha futura, los apuntes y traspasos periódicos sin anotar\n"
        "  (los vencidos, con fecha de hoy) y el gasto variable de cada grupo, la media de los\n"
        "  últimos 3 meses (--sin-medias lo quita). Fechas como AAAA-MM-DD; importes con signo,\n"
        "  punto decimal y sin miles. No escribe nada en los datos.");
    for (const char *c : {"carpeta", "cuenta", "meses", "csv"})
        o.opciones.append({QString::fromLatin1(c), true});
    // The command's only switch, added with false to mark it as taking no value.
    o.opciones.append({QStringLiteral("sin-medias"), false});
    o.ejecutar = EjecutarPrevision;
    return o;
}

} // namespace velquin::cli
