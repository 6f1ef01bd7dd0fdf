// `velquin importar`: importa un extracto del banco en una cuenta, sin ventanas.
// Solo los movimientos nuevos con grupo propuesto; los demás se listan y se omiten.
#include <QFileInfo>

#include "cli/Orden.h"
#include "cli/OrdenConciliar.h"
#include "core/comun/Excepcion.h"
#include "core/comun/FormatosPrograma.h"
#include "core/opciones/Opciones.h"
#include "core/comun/TextoEsp.h"
#include "core/datos/ModuloDatos.h"
#include "core/importar/Importacion.h"

namespace velquin::cli {

namespace {

// El nombre igual (sin distinguir mayúsculas) o, si no, el primero que empieza así.
qint64 BuscarNombre(tConexion &db, const QString &sql, const QString &texto, const QString &que, QString *nombre)
{
    // All rows are read first, and the statement is closed when the block ends, before any
    // comparison.
    QList<QPair<qint64, QString>> filas;
    {
        tSentencia s(db, sql);
        while (s.Paso())
            filas.append({s.Entero(0), s.Texto(1)});
    }
    // Two passes over the same rows, so an exact match (ignoring case) wins over a prefix match
    // that comes earlier in the SQL order. For example, with "Caja" and "Caja chica", "caja" picks
    // "Caja" and "caja c" picks "Caja chica".
    const QString buscado = MayusculasEsp(texto.trimmed());
    for (const auto &f : filas)
        if (MayusculasEsp(f.second) == buscado) {
            *nombre = f.second;
            return f.first;
        }
    for (const auto &f : filas)
        if (!buscado.isEmpty() && MayusculasEsp(f.second).startsWith(buscado)) {
            *nombre = f.second;
            return f.first;
        }
    // que supplies the noun phrase, for example "ninguna cuenta", so the message reads "No hay
    // ninguna cuenta que se llame ...".
    throw EErrorUso(QStringLiteral("No hay %1 que se llame \"%2\".").arg(que, texto));
}

// Contabilidad cuando no se indica: la que usan la mayoría de los apuntes de la cuenta;
// si la cuenta no tiene, la que guarda el diario; si tampoco, la primera por nombre.
qint64 ContaPorOmision(tConexion &db, qint64 cuenta, QString *nombre, QString *porque)
{
    {
        // Counts the account's entries by contabilidad and keeps the one with the most. A tie goes
        // to the first name in ESP collation.
        tSentencia s(db, QStringLiteral("SELECT c.IndConta, c.Conta FROM BdApuntes a JOIN BdContas c ON c.IndConta = "
                                        "a.pConta WHERE a.pCuenta = ?1 GROUP BY c.IndConta, c.Conta ORDER BY count(*) "
                                        "DESC, c.Conta COLLATE ESP LIMIT 1"));
        s.EnlazarEntero(1, cuenta);
        if (s.Paso()) {
            *nombre = s.Texto(1);
            *porque = QStringLiteral("la de la mayoría de los apuntes de la cuenta");
            return s.Entero(0);
        }
    }
    {
        tSentencia s(db, QStringLiteral("SELECT IndConta, Conta FROM BdContas WHERE IndConta = ?1"));
        // Second choice: the contabilidad the options keep for the diary filter, if it still
        // exists.
        s.EnlazarEntero(1, Opciones().ContaFiltroApuntes());
        if (s.Paso()) {
            *nombre = s.Texto(1);
            *porque = QStringLiteral("la del diario: la cuenta aún no tiene apuntes");
            return s.Entero(0);
        }
    }
    // Last choice: the first by name, then by IdRegistro. With no contabilidad at all it returns
    // 0, and BuscarDestino turns that into an error.
    tSentencia s(db, QStringLiteral("SELECT IndConta, Conta FROM BdContas ORDER BY Conta COLLATE ESP, IdRegistro LIMIT 1"));
    if (!s.Paso())
        return 0;
    *nombre = s.Texto(1);
    *porque = QStringLiteral("la primera por nombre: la cuenta aún no tiene apuntes");
    return s.Entero(0);
}

// Por qué no se importa nada con --todo-o-nada.
QString MotivoTodoONada(qint64 lineasMalas, qint64 rechazados)
{
    // Joins the non-zero counts with " y ". For example, 1 and 3 give "1 línea del fichero no se
    // puede leer y se rechazan 3 movimientos".
    QStringList partes;
    if (lineasMalas > 0)
        partes << (lineasMalas == 1 ? QStringLiteral("1 línea del fichero no se puede leer")
                                    : QStringLiteral("%1 líneas del fichero no se pueden leer").arg(lineasMalas));
    if (rechazados > 0)
        partes << (rechazados == 1 ? QStringLiteral("se rechaza 1 movimiento")
                                   : QStringLiteral("se rechazan %1 movimientos").arg(rechazados));
    return partes.join(QStringLiteral(" y "));
}

QString TextoLinea(int linea, const QString &texto)
{
    // A line number of 0 or less means the position is unknown, so only the text is shown.
    return linea > 0 ? QStringLiteral("Línea %1: %2").arg(linea).arg(texto) : texto;
}

// Lo que pide la orden: el fichero, su formato, la cuenta del fichero y los modos.
struct tPeticion {
    QString ruta;
    tFormatoExtracto formato = tFormatoExtracto::Desconocido;
    // Zero-based. LeerPeticion subtracts 1 from the number the user types, so "--cuenta-fichero 2"
    // stores 1.
    int elegida = 0; // cuenta del fichero, desde 0
    bool simular = false;
    bool todoONada = false;
};

tPeticion LeerPeticion(const tArgumentos &args)
{
    // Exactly one positional argument, the bank file. Both a missing one and an extra one are
    // usage errors.
    if (args.posicionales.size() != 1)
        throw EErrorUso(args.posicionales.isEmpty() ? QStringLiteral("Falta el fichero del banco.")
                                                    : QStringLiteral("Argumento de más: %1").arg(args.posicionales[1]));
    if (!args.Tiene(QStringLiteral("cuenta")))
        throw EErrorUso(QStringLiteral("Indique la cuenta de destino con --cuenta."));
    tPeticion p;
    if (args.Tiene(QStringLiteral("formato"))) {
        p.formato = FormatoPorClave(args.Valor(QStringLiteral("formato")));
        if (p.formato == tFormatoExtracto::Desconocido)
            throw EErrorUso(QStringLiteral("Formato desconocido: %1 (n43, ofx, qif o csv).")
                                .arg(args.Valor(QStringLiteral("formato"))));
    }
    if (args.Tiene(QStringLiteral("cuenta-fichero"))) {
        bool ok = false;
        // "0" becomes -1 and is refused together with non-numbers.
        p.elegida = args.Valor(QStringLiteral("cuenta-fichero")).toInt(&ok) - 1;
        if (!ok || p.elegida < 0)
            throw EErrorUso(QStringLiteral("--cuenta-fichero necesita el número de la cuenta del fichero (1, 2...)."));
    }
    p.simular = args.Tiene(QStringLiteral("simular"));
    p.todoONada = args.Tiene(QStringLiteral("todo-o-nada"));
    // Only the arguments are read here. The file itself is read later in EjecutarImportar.
    p.ruta = args.posicionales.first();
    return p;
}

// La cuenta y la contabilidad de destino por su nombre, y los nombres de clases y grupos.
struct tDestino {
    // porque is filled only when the contabilidad was chosen by default. EjecutarImportar uses it
    // to decide whether to announce the choice.
    QString cuenta, conta, porque;
    QHash<qint64, QString> clases, grupos;
};

tDestino BuscarDestino(TFormDatos &datos, const tArgumentos &args, tOpcionesImportacion &o)
{
    tDestino d;
    tConexion &db = datos.DbVelquin;
    // The tUsoConexion is held until return, so all the lookups and the class and group reads run
    // under it.
    tUsoConexion uso(db);
    o.cuenta = BuscarNombre(db, QStringLiteral("SELECT IndCuenta, Cuenta FROM BdCuentas ORDER BY Cuenta COLLATE ESP"),
                            args.Valor(QStringLiteral("cuenta")), QStringLiteral("ninguna cuenta"), &d.cuenta);
    if (args.Tiene(QStringLiteral("contabilidad")))
        o.conta = BuscarNombre(db, QStringLiteral("SELECT IndConta, Conta FROM BdContas ORDER BY Conta COLLATE ESP"),
                               args.Valor(QStringLiteral("contabilidad")), QStringLiteral("ninguna contabilidad"), &d.conta);
    else
        o.conta = ContaPorOmision(db, o.cuenta, &d.conta, &d.porque);
    // Only the default path can give 0 here, because BuscarNombre throws instead of returning
    // nothing.
    if (o.conta <= 0)
        throw ErrorVelquin(QStringLiteral("No hay ninguna contabilidad en los datos."));
    // Every class and group name is loaded, so the printed rows can show "class / group" by index
    // without further queries.
    tSentencia c(db, QStringLiteral("SELECT IndClase, Clase FROM BdClases"));
    while (c.Paso())
        d.clases.insert(c.Entero(0), c.Texto(1));
    tSentencia g(db, QStringLiteral("SELECT IndGrupo, Grupo FROM BdGrupos"));
    while (g.Paso())
        d.grupos.insert(g.Entero(0), g.Texto(1));
    return d;
}

// Estado de cada fila antes de grabar, con los recuentos.
struct tResumen {
    // estados is parallel to the rows by index. escribirFilas and the rejected rows' fila field
    // both rely on this.
    QStringList estados;
    qint64 importar = 0, duplicados = 0, sinGrupo = 0, rechazados = 0;
    QDate ultima; // fecha del último movimiento que se importa
};

// Order of the tests: duplicate, out of dates, rejected, no group, and only then import.
// Out-of-dates rows add to no count, so they are missing from the omitted summary.
tResumen Resumir(const QList<tFilaImportacion> &filas, bool simular)
{
    tResumen r;
    for (const tFilaImportacion &fila : filas) {
        QString estado;
        if (fila.estado == tEstadoFila::Duplicado) {
            estado = QStringLiteral("duplicado, se omite");
            ++r.duplicados;
        } else if (fila.estado == tEstadoFila::FueraDeFechas) {
            estado = QStringLiteral("fuera de fechas, se omite");
        } else if (fila.estado == tEstadoFila::Rechazado) {
            estado = QStringLiteral("rechazado: %1").arg(TextoLinea(fila.mov.linea, fila.rechazo));
            // Rejections are printed to the error output as soon as they are found, and also kept
            // as the row's status.
            EscribirError(TextoLinea(fila.mov.linea, fila.rechazo));
            ++r.rechazados;
        } else if (fila.grupo == 0) {
            estado = QStringLiteral("sin grupo, se omite");
            ++r.sinGrupo;
        } else {
            estado = simular ? QStringLiteral("se importaría") : QStringLiteral("importado");
            ++r.importar;
        }
        r.estados << estado;
        // The last date follows the row's own importar flag, not the status text chosen above.
        if (fila.importar && (!r.ultima.isValid() || fila.fecha > r.ultima))
            r.ultima = fila.fecha;
    }
    return r;
}

QString Omitidos(const tResumen &r)
{
    return QStringLiteral("%1 duplicados, %2 sin grupo y %3 rechazados").arg(r.duplicados).arg(r.sinGrupo).arg(r.rechazados);
}

// El saldo de la cuenta al día del último movimiento, frente al del banco.
void CompararSaldo(tImportador &imp, qint64 cuenta, const tCuentaExtracto &cuentaFichero, const QDate &ultima)
{
    // Without a final balance from the bank, or without any imported date, there is nothing to
    // compare.
    if (!cuentaFichero.haySaldoFinal || !ultima.isValid())
        return;
    const QString patron = FormatoImporte(false, false);
    // The account's balance on the day of the last imported movement. The difference printed is
    // account minus bank: for example, 1,200.00 against 1,150.00 shows 50.00.
    const Dinero saldo = imp.SaldoAlDia(cuenta, ultima);
    if (saldo == cuentaFichero.saldoFinal)
        Escribir(QStringLiteral("El saldo de la cuenta al %1 (%2) coincide con el del banco.")
                     .arg(FechaATexto(ultima), FormatearImporte(saldo, patron)));
    else
        Escribir(QStringLiteral("El saldo de la cuenta al %1 es %2 y el del banco %3: diferencia de %4.")
                     .arg(FechaATexto(ultima), FormatearImporte(saldo, patron),
                          FormatearImporte(cuentaFichero.saldoFinal, patron),
                          FormatearImporte(saldo - cuentaFichero.saldoFinal, patron)));
}

// La cuenta del fichero que se importa; nulo (y lo dice) si no trae movimientos.
const tCuentaExtracto *CuentaDelFichero(const tExtracto &ex, const tPeticion &p, const tArgumentos &args)
{
    // Movements are counted over every account in the file. Zero movements with read errors is a
    // failure, while zero without errors is only a notice, with a null return.
    qint64 leidos = 0;
    for (const tCuentaExtracto &c : ex.cuentas)
        leidos += c.movimientos.size();
    if (leidos == 0) {
        if (!ex.errores.isEmpty())
            throw ErrorVelquin(QStringLiteral("No se ha podido leer ningún movimiento del fichero %1.").arg(p.ruta));
        Escribir(QStringLiteral("El fichero no trae movimientos."));
        return nullptr;
    }
    // With several accounts in the file, the user must choose one even though elegida already
    // defaults to the first.
    if (ex.cuentas.size() > 1 && !args.Tiene(QStringLiteral("cuenta-fichero"))) {
        QStringList l;
        for (int i = 0; i < ex.cuentas.size(); ++i)
            l << QStringLiteral("  %1: %2").arg(i + 1).arg(ex.cuentas[i].nombre);
        throw EErrorUso(QStringLiteral("El fichero trae %1 cuentas: elija una con --cuenta-fichero N.\n%2")
                            .arg(ex.cuentas.size())
                            .arg(l.join(QLatin1Char('\n'))));
    }
    // The chosen number is checked against the file, and the error shows it in the user's 1-based
    // form.
    if (p.elegida >= ex.cuentas.size())
        throw EErrorUso(QStringLiteral("El fichero no trae la cuenta %1.").arg(p.elegida + 1));
    const tCuentaExtracto &cuenta = ex.cuentas[p.elegida];
    // An empty chosen account is announced but still returned. EjecutarImportar then ends there.
    if (cuenta.movimientos.isEmpty())
        Escribir(QStringLiteral("La cuenta %1 del fichero no trae movimientos.").arg(p.elegida + 1));
    return &cuenta;
}

int EjecutarImportar(const tArgumentos &args)
{
    tPeticion p = LeerPeticion(args);
    const QByteArray contenido = LeerFicheroExtracto(p.ruta);
    // Without --formato, the format is detected from the file's contents. Failing both is an error
    // before the data folder is opened.
    if (p.formato == tFormatoExtracto::Desconocido)
        p.formato = DetectarFormato(contenido);
    if (p.formato == tFormatoExtracto::Desconocido)
        throw ErrorVelquin(QStringLiteral("No se reconoce el formato del fichero %1 (n43, ofx, qif o csv).").arg(p.ruta));

    CargarOpcionesOrden();
    // A real import passes true for the data folder, and a simulation passes false.
    const QString carpeta = CarpetaDatosOrden(args, !p.simular);
    TFormDatos datos;
    AbrirDatosOrden(datos, carpeta);
    tOpcionesImportacion o;
    o.todoONada = p.todoONada;
    const tDestino destino = BuscarDestino(datos, args, o);
    if (!destino.porque.isEmpty())
        Escribir(QStringLiteral("Contabilidad: %1 (%2).").arg(destino.conta, destino.porque));
    o.fechaValor = args.Tiene(QStringLiteral("fecha-valor"));

    tExtracto ex;
    tDisposicionCsv disposicion;
    if (p.formato == tFormatoExtracto::Csv) {
        tDisposicionCsv recordada;
        // A CSV layout remembered for this account is passed as a hint when one was stored.
        // Otherwise DisposicionCsvPara works from the contents alone.
        disposicion = DisposicionCsvPara(contenido, LeerDisposicionCsv(datos, o.cuenta, &recordada) ? &recordada : nullptr);
        ex = LeerCsv(contenido, disposicion);
    } else {
        ex = LeerExtracto(contenido, p.formato);
    }
    // Cada línea que no se pudo leer, con su motivo.
    for (const tErrorLectura &e : std::as_const(ex.errores))
        EscribirError(TextoLinea(e.linea, e.texto));
    const tCuentaExtracto *cuentaFichero = CuentaDelFichero(ex, p, args);
    if (!cuentaFichero)
        return SalidaBien;
    // The chosen account has no movements. The command fails only if some line could not be read.
    if (cuentaFichero->movimientos.isEmpty())
        return ex.errores.isEmpty() ? SalidaBien : SalidaFallo;
    tImportador imp(datos);
    QList<tFilaImportacion> filas = imp.Preparar(*cuentaFichero, o);
    tResumen resumen = Resumir(filas, p.simular);
    const QString patron = FormatoImporte(false, false);
    // The lambda reads resumen.estados by reference, so status changes made after an import
    // attempt show up when it runs.
    auto escribirFilas = [&] {
        for (int i = 0; i < filas.size(); ++i) {
            const tFilaImportacion &fila = filas[i];
            const QString grupo =
                fila.grupo ? destino.clases.value(fila.clase) + QStringLiteral(" / ") + destino.grupos.value(fila.grupo)
                           : QString();
            Escribir(QStringLiteral("%1;%2;%3;%4;%5")
                         .arg(FechaATexto(fila.fecha), FormatearImporte(fila.mov.importe, patron), fila.concepto, grupo,
                              resumen.estados[i]));
        }
    };
    const qint64 conErrores = ex.errores.size() + resumen.rechazados;
    if (p.simular) {
        escribirFilas();
        if (p.todoONada && conErrores > 0) {
            Escribir(QStringLiteral("Simulación: con --todo-o-nada no se importaría ningún movimiento en la cuenta %1: "
                                    "%2. No se ha grabado nada.")
                         .arg(destino.cuenta, MotivoTodoONada(ex.errores.size(), resumen.rechazados)));
            return SalidaFallo;
        }
        Escribir(QStringLiteral("Simulación: se importarían %1 movimientos en la cuenta %2 (%3 se omitirían). No se ha "
                                "grabado nada.")
                     .arg(resumen.importar)
                     .arg(destino.cuenta, Omitidos(resumen)));
        return SalidaBien;
    }
    if (p.todoONada && conErrores > 0)
        throw ErrorVelquin(QStringLiteral("No se ha importado ningún movimiento (--todo-o-nada): %1.")
                               .arg(MotivoTodoONada(ex.errores.size(), resumen.rechazados)));
    // With nothing to import, rejections make it an error. Otherwise --conciliar can still
    // reconcile, with an empty list of imported entries, so the duplicates alone are matched.
    if (resumen.importar == 0) {
        escribirFilas();
        if (resumen.rechazados > 0)
            throw ErrorVelquin(QStringLiteral("No se ha importado ningún movimiento en la cuenta %1: %2.")
                                   .arg(destino.cuenta, MotivoTodoONada(0, resumen.rechazados)));
        Escribir(QStringLiteral("No hay movimientos nuevos con grupo que importar en la cuenta %1.").arg(destino.cuenta));
        if (args.Tiene(QStringLiteral("conciliar")))
            return ConciliarConFichero(datos, o.cuenta, destino.cuenta, *cuentaFichero, {}, QFileInfo(p.ruta).fileName());
        return SalidaBien;
    }
    tResultadoImportacion r;
    try {
        // Any exception from Importar is reported as nothing saved and returns SalidaFallo.
        r = imp.Importar(filas, o, QFileInfo(p.ruta).fileName());
    } catch (const std::exception &e) {
        ReportarError(e, QStringLiteral("Error al importar los movimientos: no se ha grabado ninguno."));
        return SalidaFallo;
    }
    // Lo que el servicio de apuntes no admitió, con su línea y su motivo.
    for (const tRechazoFila &rf : std::as_const(r.rechazados)) {
        // rf.fila indexes the same rows as estados, so the rejected row's status is replaced in
        // place.
        resumen.estados[rf.fila] = QStringLiteral("rechazado: %1").arg(TextoLinea(rf.linea, rf.motivo));
        EscribirError(TextoLinea(rf.linea, rf.motivo));
    }
    // No import was recorded, so every row marked "importado" is relabeled "no importado" before
    // printing.
    if (r.importacion == 0) {
        // Nada grabado: las filas que se iban a importar no se importaron.
        for (QString &estado : resumen.estados)
            if (estado == QLatin1String("importado"))
                estado = QStringLiteral("no importado");
        escribirFilas();
        throw ErrorVelquin(QStringLiteral("No se ha importado ningún movimiento%1: %2.")
                               .arg(p.todoONada ? QStringLiteral(" (--todo-o-nada)") : QString(),
                                    MotivoTodoONada(0, r.rechazados.size())));
    }
    escribirFilas();
    // The CSV layout and its fingerprint are saved for this account only after a successful
    // import.
    if (p.formato == tFormatoExtracto::Csv) {
        FijarHuellaCsv(disposicion, contenido);
        GuardarDisposicionCsv(datos, o.cuenta, disposicion);
    }
    // Rejections made while saving are added to the count, so the summary's omitted total includes
    // them.
    resumen.rechazados += r.rechazados.size();
    Escribir(QStringLiteral("Importados %1 movimientos en la cuenta %2 (%3 omitidos).")
                 .arg(r.importados)
                 .arg(destino.cuenta, Omitidos(resumen)));
    CompararSaldo(imp, o.cuenta, *cuentaFichero, resumen.ultima);
    if (args.Tiene(QStringLiteral("conciliar")))
        return ConciliarConFichero(datos, o.cuenta, destino.cuenta, *cuentaFichero,
                                   ApuntesDeImportacion(datos, r.importacion), QFileInfo(p.ruta).fileName());
    return SalidaBien;
}

} // namespace

// Uses the same matching rules as the --cuenta option of importar: exact name first, then the
// first name that starts with the text.
qint64 BuscarCuentaOrden(TFormDatos &datos, const QString &texto, QString *nombre)
{
    tConexion &db = datos.DbVelquin;
    tUsoConexion uso(db);
    return BuscarNombre(db, QStringLiteral("SELECT IndCuenta, Cuenta FROM BdCuentas ORDER BY Cuenta COLLATE ESP"), texto,
                        QStringLiteral("ninguna cuenta"), nombre);
}

tOrden OrdenImportar()
{
    tOrden o;
    o.nombre = QStringLiteral("importar");
    o.resumen = QStringLiteral("importa un extracto del banco (Norma 43, OFX, QIF o CSV) en una cuenta");
    o.uso = QStringLiteral(
        "velquin importar FICHERO --cuenta NOMBRE [--contabilidad NOMBRE] [--formato n43|ofx|qif|csv]\n"
        "                [--cuenta-fichero N] [--fecha-valor] [--carpeta DIR] [--simular] [--todo-o-nada]\n"
        "  Importa en la cuenta los movimientos nuevos del fichero que tienen grupo propuesto (por\n"
        "  las reglas o por los apuntes anteriores de la cuenta); los duplicados y los que no tienen\n"
        "  grupo se listan y se omiten. El formato se reconoce por el contenido si no se indica.\n"
        "  Sin --contabilidad, los apuntes van a la contabilidad de la mayoría de los apuntes de la\n"
        "  cuenta (la del diario si aún no tiene) y se dice cuál. Con varias cuentas en el fichero,\n"
        "  --cuenta-fichero elige cuál (1, 2...). --fecha-valor anota la fecha valor en vez de la\n"
        "  de la operación. Cada línea que no se puede leer y cada movimiento que se rechaza\n"
        "  (importe 0,00...) se dice con su línea y su motivo, y se importa lo demás; con\n"
        "  --todo-o-nada, si hay alguno no se importa nada y se sale con 2. Sale con 2 también si\n"
        "  no se puede leer ningún movimiento. --simular muestra lo que se importaría, con los\n"
        "  grupos propuestos, los duplicados y los rechazados, y no graba nada. --conciliar, tras\n"
        "  importar, concilia la cuenta con el extracto del fichero (lo importado y los duplicados,\n"
        "  punteados): si cuadra con el banco lo cierra; si no, lo deja pendiente y sale con 2.");
    // These options take a value.
    for (const char *c : {"carpeta", "cuenta", "contabilidad", "formato", "cuenta-fichero"})
        o.opciones.append({QString::fromLatin1(c), true});
    // These options are flags and take no value.
    for (const char *b : {"simular", "fecha-valor", "todo-o-nada", "conciliar"})
        o.opciones.append({QString::fromLatin1(b), false});
    o.ejecutar = EjecutarImportar;
    return o;
}

} // namespace velquin::cli
