// `velquin conciliar`: propone (y con --cerrar cierra) la conciliación de una cuenta
// con el extracto del banco, sin ventanas; la de `velquin importar --conciliar`.
#include "cli/OrdenConciliar.h"

#include <QFileInfo>

#include "cli/Orden.h"
#include "core/bd/Conexion.h"
#include "core/comun/Excepcion.h"
#include "core/comun/FormatosPrograma.h"
#include "core/conciliacion/Conciliacion.h"
#include "core/datos/ModuloDatos.h"
#include "core/importar/Extracto.h"
#include "core/opciones/Opciones.h"

namespace velquin::cli {

namespace {

// Uses two decimals when the amount has no fraction below the cent, and four otherwise. For
// example, 12.3456 is 123456 ten-thousandths, whose remainder 56 selects four decimals.
QString Importe(Dinero d)
{
    const int decimales = d.Diezmilesimas() % 100 == 0 ? 2 : 4;
    return FormatearImporte(d, QStringLiteral("#,##0.") + QString(decimales, QLatin1Char('0')));
}

// Tries the program's decimal and thousands separators first. The fallback with a dot decimal and
// no grouping is tried only when the text has no comma.
Dinero LeerSaldo(const QString &texto)
{
    Dinero d;
    const tSeparadoresNumero sep = SeparadoresNumero();
    if (Dinero::DesdeTexto(texto, sep.decimal, sep.miles, &d) == Dinero::Lectura::Correcta)
        return d;
    // También con punto decimal y sin miles ("1250.50"), como lo escriben los guiones.
    if (!texto.contains(QLatin1Char(',')) &&
        Dinero::DesdeTexto(texto, QLatin1Char('.'), QChar(), &d) == Dinero::Lectura::Correcta)
        return d;
    throw EErrorUso(QStringLiteral("--saldo no es un importe válido: %1").arg(texto));
}

// Accepts the program's date format first, then ISO dates.
QDate LeerFecha(const QString &texto)
{
    QDate f = TextoAFecha(texto);
    if (!f.isValid())
        f = QDate::fromString(texto, Qt::ISODate);
    if (!f.isValid())
        throw EErrorUso(QStringLiteral("--fecha no es una fecha válida: %1").arg(texto));
    return f;
}

// Lo que se enseña de una propuesta: cifras y apuntes punteados (o líneas CSV).
void Mostrar(TFormDatos &datos, const QString &cuenta, const tPropuestaConciliacion &p, Dinero punteado, bool csv)
{
    const Dinero calculado = p.saldoInicialPrograma + punteado;
    const Dinero diferencia = p.saldoFinal - calculado;
    tConexion &db = datos.DbVelquin;
    tUsoConexion uso(db);
    // A single prepared statement is reset and rebound for each id. Amounts are stored in
    // ten-thousandths and are positive when pTipoOperacion is 0 and negative otherwise.
    tSentencia s(db, QStringLiteral("SELECT Fecha, CASE WHEN pTipoOperacion = 0 THEN Importe ELSE -Importe END, Concepto "
                                    "FROM BdApuntes WHERE IdRegistro = ?1"));
    if (csv) {
        Escribir(QStringLiteral("cuenta;extracto;fecha;saldo_inicial;punteado;saldo_calculado;saldo_final;diferencia"));
        Escribir(QStringLiteral("%1;%2;%3;%4;%5;%6;%7;%8")
                     .arg(cuenta, p.extracto, FechaATexto(p.hasta), Importe(p.saldoInicialPrograma), Importe(punteado),
                          Importe(calculado), Importe(p.saldoFinal), Importe(diferencia)));
        Escribir(QStringLiteral("fecha;importe;concepto"));
    } else {
        Escribir(QStringLiteral("Cuenta %1, extracto %2 al %3.").arg(cuenta, p.extracto, FechaATexto(p.hasta)));
    }
    for (qint64 id : p.apuntes) {
        s.Reiniciar();
        s.EnlazarEntero(1, id);
        // An id that no longer matches a row is skipped. SumaPunteada also adds nothing for it, so
        // the listing and the totals agree.
        if (!s.Paso())
            continue;
        const QString linea = QStringLiteral("%1;%2;%3")
                                  .arg(FechaATexto(QDate::fromString(s.Texto(0), Qt::ISODate)),
                                       Importe(Dinero::DesdeDiezmilesimas(s.Entero(1))), s.Texto(2));
        Escribir(csv ? linea : QStringLiteral("  ") + linea);
    }
    if (!csv)
        Escribir(QStringLiteral("Saldo inicial %1 + punteado %2 = saldo calculado %3; saldo final %4; diferencia %5.")
                     .arg(Importe(p.saldoInicialPrograma), Importe(punteado), Importe(calculado), Importe(p.saldoFinal),
                          Importe(diferencia)));
}

// Uses the same signed-amount rule as Mostrar to total the matched entries.
Dinero SumaPunteada(TFormDatos &datos, const QList<qint64> &ids)
{
    tConexion &db = datos.DbVelquin;
    tUsoConexion uso(db);
    tSentencia s(db, QStringLiteral("SELECT CASE WHEN pTipoOperacion = 0 THEN Importe ELSE -Importe END FROM BdApuntes "
                                    "WHERE IdRegistro = ?1"));
    Dinero suma;
    for (qint64 id : ids) {
        s.Reiniciar();
        s.EnlazarEntero(1, id);
        if (s.Paso())
            suma += Dinero::DesdeDiezmilesimas(s.Entero(0));
    }
    return suma;
}

// The date and balance are parsed before the options are loaded or the data folder is touched, so
// usage errors leave the folder alone.
int EjecutarConciliar(const tArgumentos &args)
{
    if (!args.posicionales.isEmpty())
        throw EErrorUso(QStringLiteral("Argumento de más: %1").arg(args.posicionales.first()));
    if (!args.Tiene(QStringLiteral("cuenta")))
        throw EErrorUso(QStringLiteral("Indique la cuenta con --cuenta."));
    const bool conFichero = args.Tiene(QStringLiteral("extracto"));
    if (!conFichero && (!args.Tiene(QStringLiteral("fecha")) || !args.Tiene(QStringLiteral("saldo"))))
        throw EErrorUso(QStringLiteral("Indique la fecha final (--fecha) y el saldo final (--saldo) del extracto."));
    const bool cerrar = args.Tiene(QStringLiteral("cerrar"));
    const bool csv = args.Tiene(QStringLiteral("csv"));
    QDate fecha;
    Dinero saldo;
    if (args.Tiene(QStringLiteral("fecha")))
        fecha = LeerFecha(args.Valor(QStringLiteral("fecha")));
    if (args.Tiene(QStringLiteral("saldo")))
        saldo = LeerSaldo(args.Valor(QStringLiteral("saldo")));

    CargarOpcionesOrden();
    // The folder is taken for exclusive use only with --cerrar, because only closing writes data.
    const QString carpeta = CarpetaDatosOrden(args, cerrar);
    TFormDatos datos;
    AbrirDatosOrden(datos, carpeta);
    QString nombre;
    const qint64 cuenta = BuscarCuentaOrden(datos, args.Valor(QStringLiteral("cuenta")), &nombre);

    tPropuestaConciliacion p;
    if (conFichero) {
        const QString ruta = args.Valor(QStringLiteral("extracto"));
        const tExtracto ex = LeerExtracto(LeerFicheroExtracto(ruta));
        for (const tErrorLectura &e : ex.errores)
            EscribirError(e.linea > 0 ? QStringLiteral("Línea %1: %2").arg(e.linea).arg(e.texto) : e.texto);
        // --cuenta-fichero is one-based. A non-numeric value converts to 0, giving index -1, which
        // is rejected as "cuenta 0". A file with no accounts and no option is rejected as "cuenta
        // 1".
        int elegida = 0;
        if (args.Tiene(QStringLiteral("cuenta-fichero")))
            elegida = args.Valor(QStringLiteral("cuenta-fichero")).toInt() - 1;
        else if (ex.cuentas.size() > 1)
            throw EErrorUso(QStringLiteral("El fichero trae %1 cuentas: elija una con --cuenta-fichero N.")
                                .arg(ex.cuentas.size()));
        if (elegida < 0 || elegida >= ex.cuentas.size())
            throw EErrorUso(QStringLiteral("El fichero no trae la cuenta %1.").arg(elegida + 1));
        tCuentaExtracto c = ex.cuentas[elegida];
        // La fecha y el saldo dados mandan sobre los del fichero.
        if (fecha.isValid())
            c.hasta = fecha;
        if (args.Tiene(QStringLiteral("saldo"))) {
            c.haySaldoFinal = true;
            c.saldoFinal = saldo;
        }
        // The imported-entries list is empty here, unlike in ConciliarConFichero.
        p = ProponerConciliacion(datos, cuenta, c, {});
        if (!p.aviso.isEmpty())
            EscribirError(p.aviso);
    } else {
        // Sin fichero: se puntea todo lo pendiente de la cuenta hasta la fecha.
        tServicioConciliacion s(datos);
        p.hasta = fecha;
        p.saldoFinal = saldo;
        p.saldoInicialPrograma = s.SaldoInicialPropuesto(cuenta);
        p.extracto = s.ExtractoPropuesto(cuenta, fecha);
        // Every pending entry of the account dated on or before --fecha is matched.
        for (const tApunteConciliacion &a : s.Apuntes(cuenta))
            if (a.fecha <= fecha)
                p.apuntes << a.id;
    }
    if (args.Tiene(QStringLiteral("numero")))
        p.extracto = args.Valor(QStringLiteral("numero")).trimmed();
    // This can only fail on the file branch, because without a file --fecha is required.
    if (!p.hasta.isValid())
        throw EErrorUso(QStringLiteral("El fichero no da la fecha final: indíquela con --fecha."));
    const Dinero punteado = SumaPunteada(datos, p.apuntes);
    Mostrar(datos, nombre, p, punteado, csv);
    const Dinero diferencia = p.saldoFinal - p.saldoInicialPrograma - punteado;
    // A non-zero difference fails with or without --cerrar, and nothing is saved in that case.
    if (!diferencia.EsCero()) {
        EscribirError(QStringLiteral("La conciliación no cuadra: diferencia de %1.%2")
                          .arg(Importe(diferencia), cerrar ? QStringLiteral(" No se ha cerrado.") : QString()));
        return SalidaFallo;
    }
    if (!cerrar)
        return SalidaBien;
    try {
        // The statement file is recorded by its name without its directory.
        AplicarPropuesta(datos, cuenta, p, true,
                         conFichero ? QFileInfo(args.Valor(QStringLiteral("extracto"))).fileName() : QString());
    } catch (const std::exception &e) {
        ReportarError(e, QStringLiteral("Error al cerrar la conciliación."));
        return SalidaFallo;
    }
    Escribir(QStringLiteral("Extracto %1 de %2 conciliado y cerrado.").arg(p.extracto, nombre));
    return SalidaBien;
}

} // namespace

// The proposal is applied in every case, but it is closed only when it balances. When it does not
// balance, it stays pending and the function still returns SalidaFallo with the core's warning.
int ConciliarConFichero(TFormDatos &datos, qint64 cuenta, const QString &nombreCuenta, const tCuentaExtracto &fichero,
                        const QList<qint64> &importados, const QString &nombreFichero)
{
    const tPropuestaConciliacion p = ProponerConciliacion(datos, cuenta, fichero, importados);
    if (!p.hasta.isValid()) {
        EscribirError(QStringLiteral("El fichero no da el período del extracto: no se concilia."));
        return SalidaFallo;
    }
    try {
        AplicarPropuesta(datos, cuenta, p, p.cuadra, nombreFichero);
    } catch (const std::exception &e) {
        ReportarError(e, QStringLiteral("Error al conciliar la cuenta."));
        return SalidaFallo;
    }
    if (p.cuadra) {
        Escribir(QStringLiteral("Cuadra con el banco: extracto %1 de %2 conciliado y cerrado.").arg(p.extracto, nombreCuenta));
        return SalidaBien;
    }
    EscribirError(QStringLiteral("No cuadra con el banco: %1 El extracto %2 de %3 queda pendiente de conciliar.")
                      .arg(p.aviso, p.extracto, nombreCuenta));
    return SalidaFallo;
}

// Unlike calcular, this order accepts --carpeta, because it opens the data folder.
tOrden OrdenConciliar()
{
    tOrden o;
    o.nombre = QStringLiteral("conciliar");
    o.resumen = QStringLiteral("concilia una cuenta con el extracto del banco");
    o.uso = QStringLiteral(
        "velquin conciliar --cuenta NOMBRE --fecha FECHA --saldo IMPORTE [--extracto FICHERO]\n"
        "                 [--cuenta-fichero N] [--numero N] [--cerrar] [--csv] [--carpeta DIR]\n"
        "  Propone la conciliación de la cuenta con el extracto del banco que termina en FECHA con\n"
        "  el saldo IMPORTE (\"1.250,00\" o \"1250.00\"): el saldo inicial es el final de la última\n"
        "  conciliación cerrada (o el inicial de la cuenta) y se puntean los apuntes pendientes\n"
        "  hasta esa fecha. Con --extracto, los del fichero del banco (Norma 43, OFX...), con su\n"
        "  fecha y su saldo si no se dan. Muestra los apuntes punteados y las cifras (--csv, como\n"
        "  líneas separadas por \";\"). Con --cerrar, cierra la conciliación si la diferencia es\n"
        "  cero. Si no lo es, dice la diferencia, no graba nada y sale con 2.");
    for (const char *c : {"carpeta", "cuenta", "fecha", "saldo", "extracto", "cuenta-fichero", "numero"})
        o.opciones.append({QString::fromLatin1(c), true});
    for (const char *b : {"cerrar", "csv"})
        o.opciones.append({QString::fromLatin1(b), false});
    o.ejecutar = EjecutarConciliar;
    return o;
}

} // namespace velquin::cli
