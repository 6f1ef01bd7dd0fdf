// `velquin importar`: importa un extracto del banco en una cuenta, sin ventanas.
// Solo los movimientos nuevos con grupo propuesto; los demás se listan y se omiten.
#include <QFileInfo>

#include "cli/Orden.h"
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
    QList<QPair<qint64, QString>> filas;
    {
        tSentencia s(db, sql);
        while (s.Paso())
            filas.append({s.Entero(0), s.Texto(1)});
    }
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
    throw EErrorUso(QStringLiteral("No hay %1 que se llame \"%2\".").arg(que, texto));
}

// Contabilidad cuando no se indica: la que usan la mayoría de los apuntes de la cuenta;
// si la cuenta no tiene, la que guarda el diario; si tampoco, la primera por nombre.
qint64 ContaPorOmision(tConexion &db, qint64 cuenta, QString *nombre, QString *porque)
{
    {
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
        s.EnlazarEntero(1, Opciones().ContaFiltroApuntes());
        if (s.Paso()) {
            *nombre = s.Texto(1);
            *porque = QStringLiteral("la del diario: la cuenta aún no tiene apuntes");
            return s.Entero(0);
        }
    }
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
    return linea > 0 ? QStringLiteral("Línea %1: %2").arg(linea).arg(texto) : texto;
}

int EjecutarImportar(const tArgumentos &args)
{
    if (args.posicionales.size() != 1)
        throw EErrorUso(args.posicionales.isEmpty() ? QStringLiteral("Falta el fichero del banco.")
                                                    : QStringLiteral("Argumento de más: %1").arg(args.posicionales[1]));
    if (!args.Tiene(QStringLiteral("cuenta")))
        throw EErrorUso(QStringLiteral("Indique la cuenta de destino con --cuenta."));
    tFormatoExtracto formato = tFormatoExtracto::Desconocido;
    if (args.Tiene(QStringLiteral("formato"))) {
        formato = FormatoPorClave(args.Valor(QStringLiteral("formato")));
        if (formato == tFormatoExtracto::Desconocido)
            throw EErrorUso(QStringLiteral("Formato desconocido: %1 (n43, ofx, qif o csv).")
                                .arg(args.Valor(QStringLiteral("formato"))));
    }
    int elegida = 0;
    if (args.Tiene(QStringLiteral("cuenta-fichero"))) {
        bool ok = false;
        elegida = args.Valor(QStringLiteral("cuenta-fichero")).toInt(&ok) - 1;
        if (!ok || elegida < 0)
            throw EErrorUso(QStringLiteral("--cuenta-fichero necesita el número de la cuenta del fichero (1, 2...)."));
    }
    const bool simular = args.Tiene(QStringLiteral("simular"));
    const bool todoONada = args.Tiene(QStringLiteral("todo-o-nada"));
    const QString ruta = args.posicionales.first();
    const QByteArray contenido = LeerFicheroExtracto(ruta);
    if (formato == tFormatoExtracto::Desconocido)
        formato = DetectarFormato(contenido);
    if (formato == tFormatoExtracto::Desconocido)
        throw ErrorVelquin(QStringLiteral("No se reconoce el formato del fichero %1 (n43, ofx, qif o csv).").arg(ruta));

    CargarOpcionesOrden();
    const QString carpeta = CarpetaDatosOrden(args, !simular);
    TFormDatos datos;
    AbrirDatosOrden(datos, carpeta);
    tOpcionesImportacion o;
    o.todoONada = todoONada;
    QString nombreCuenta, nombreConta, porque;
    QHash<qint64, QString> clases, grupos;
    {
        tConexion &db = datos.DbVelquin;
        tUsoConexion uso(db);
        o.cuenta = BuscarNombre(db, QStringLiteral("SELECT IndCuenta, Cuenta FROM BdCuentas ORDER BY Cuenta COLLATE ESP"),
                                args.Valor(QStringLiteral("cuenta")), QStringLiteral("ninguna cuenta"), &nombreCuenta);
        if (args.Tiene(QStringLiteral("contabilidad")))
            o.conta = BuscarNombre(db, QStringLiteral("SELECT IndConta, Conta FROM BdContas ORDER BY Conta COLLATE ESP"),
                                   args.Valor(QStringLiteral("contabilidad")), QStringLiteral("ninguna contabilidad"),
                                   &nombreConta);
        else
            o.conta = ContaPorOmision(db, o.cuenta, &nombreConta, &porque);
        if (o.conta <= 0)
            throw ErrorVelquin(QStringLiteral("No hay ninguna contabilidad en los datos."));
        tSentencia c(db, QStringLiteral("SELECT IndClase, Clase FROM BdClases"));
        while (c.Paso())
            clases.insert(c.Entero(0), c.Texto(1));
        tSentencia g(db, QStringLiteral("SELECT IndGrupo, Grupo FROM BdGrupos"));
        while (g.Paso())
            grupos.insert(g.Entero(0), g.Texto(1));
    }
    if (!porque.isEmpty())
        Escribir(QStringLiteral("Contabilidad: %1 (%2).").arg(nombreConta, porque));
    o.fechaValor = args.Tiene(QStringLiteral("fecha-valor"));

    tExtracto ex;
    tDisposicionCsv disposicion;
    if (formato == tFormatoExtracto::Csv) {
        tDisposicionCsv recordada;
        disposicion = DisposicionCsvPara(contenido, LeerDisposicionCsv(datos, o.cuenta, &recordada) ? &recordada : nullptr);
        ex = LeerCsv(contenido, disposicion);
    } else {
        ex = LeerExtracto(contenido, formato);
    }
    // Cada línea que no se pudo leer, con su motivo.
    for (const tErrorLectura &e : std::as_const(ex.errores))
        EscribirError(TextoLinea(e.linea, e.texto));
    qint64 leidos = 0;
    for (const tCuentaExtracto &c : std::as_const(ex.cuentas))
        leidos += c.movimientos.size();
    if (leidos == 0) {
        if (!ex.errores.isEmpty())
            throw ErrorVelquin(QStringLiteral("No se ha podido leer ningún movimiento del fichero %1.").arg(ruta));
        Escribir(QStringLiteral("El fichero no trae movimientos."));
        return SalidaBien;
    }
    if (ex.cuentas.size() > 1 && !args.Tiene(QStringLiteral("cuenta-fichero"))) {
        QStringList l;
        for (int i = 0; i < ex.cuentas.size(); ++i)
            l << QStringLiteral("  %1: %2").arg(i + 1).arg(ex.cuentas[i].nombre);
        throw EErrorUso(QStringLiteral("El fichero trae %1 cuentas: elija una con --cuenta-fichero N.\n%2")
                            .arg(ex.cuentas.size())
                            .arg(l.join(QLatin1Char('\n'))));
    }
    if (elegida >= ex.cuentas.size())
        throw EErrorUso(QStringLiteral("El fichero no trae la cuenta %1.").arg(elegida + 1));
    const tCuentaExtracto &cuentaFichero = ex.cuentas[elegida];
    if (cuentaFichero.movimientos.isEmpty()) {
        Escribir(QStringLiteral("La cuenta %1 del fichero no trae movimientos.").arg(elegida + 1));
        return ex.errores.isEmpty() ? SalidaBien : SalidaFallo;
    }
    tImportador imp(datos);
    QList<tFilaImportacion> filas = imp.Preparar(cuentaFichero, o);
    const QString patron = FormatoImporte(false, false);
    // Estado de cada fila: lo que ya se sabe antes de grabar.
    QStringList estados;
    qint64 importar = 0, duplicados = 0, sinGrupo = 0, rechazados = 0;
    QDate ultima;
    for (const tFilaImportacion &fila : std::as_const(filas)) {
        QString estado;
        if (fila.estado == tEstadoFila::Duplicado) {
            estado = QStringLiteral("duplicado, se omite");
            ++duplicados;
        } else if (fila.estado == tEstadoFila::FueraDeFechas) {
            estado = QStringLiteral("fuera de fechas, se omite");
        } else if (fila.estado == tEstadoFila::Rechazado) {
            estado = QStringLiteral("rechazado: %1").arg(TextoLinea(fila.mov.linea, fila.rechazo));
            EscribirError(TextoLinea(fila.mov.linea, fila.rechazo));
            ++rechazados;
        } else if (fila.grupo == 0) {
            estado = QStringLiteral("sin grupo, se omite");
            ++sinGrupo;
        } else {
            estado = simular ? QStringLiteral("se importaría") : QStringLiteral("importado");
            ++importar;
        }
        estados << estado;
        if (fila.importar && (!ultima.isValid() || fila.fecha > ultima))
            ultima = fila.fecha;
    }
    auto escribirFilas = [&] {
        for (int i = 0; i < filas.size(); ++i) {
            const tFilaImportacion &fila = filas[i];
            const QString grupo = fila.grupo ? clases.value(fila.clase) + QStringLiteral(" / ") + grupos.value(fila.grupo)
                                             : QString();
            Escribir(QStringLiteral("%1;%2;%3;%4;%5")
                         .arg(FechaATexto(fila.fecha), FormatearImporte(fila.mov.importe, patron), fila.concepto, grupo,
                              estados[i]));
        }
    };
    const qint64 conErrores = ex.errores.size() + rechazados;
    const QString omitidos = QStringLiteral("%1 duplicados, %2 sin grupo y %3 rechazados").arg(duplicados).arg(sinGrupo).arg(rechazados);
    if (simular) {
        escribirFilas();
        if (todoONada && conErrores > 0) {
            Escribir(QStringLiteral("Simulación: con --todo-o-nada no se importaría ningún movimiento en la cuenta %1: "
                                    "%2. No se ha grabado nada.")
                         .arg(nombreCuenta, MotivoTodoONada(ex.errores.size(), rechazados)));
            return SalidaFallo;
        }
        Escribir(QStringLiteral("Simulación: se importarían %1 movimientos en la cuenta %2 (%3 se omitirían). No se ha "
                                "grabado nada.")
                     .arg(importar)
                     .arg(nombreCuenta, omitidos));
        return SalidaBien;
    }
    if (todoONada && conErrores > 0)
        throw ErrorVelquin(QStringLiteral("No se ha importado ningún movimiento (--todo-o-nada): %1.")
                               .arg(MotivoTodoONada(ex.errores.size(), rechazados)));
    if (importar == 0) {
        escribirFilas();
        if (rechazados > 0)
            throw ErrorVelquin(QStringLiteral("No se ha importado ningún movimiento en la cuenta %1: %2.")
                                   .arg(nombreCuenta, MotivoTodoONada(0, rechazados)));
        Escribir(QStringLiteral("No hay movimientos nuevos con grupo que importar en la cuenta %1.").arg(nombreCuenta));
        return SalidaBien;
    }
    tResultadoImportacion r;
    try {
        r = imp.Importar(filas, o, QFileInfo(ruta).fileName());
    } catch (const std::exception &e) {
        ReportarError(e, QStringLiteral("Error al importar los movimientos: no se ha grabado ninguno."));
        return SalidaFallo;
    }
    // Lo que el servicio de apuntes no admitió, con su línea y su motivo.
    for (const tRechazoFila &rf : std::as_const(r.rechazados)) {
        estados[rf.fila] = QStringLiteral("rechazado: %1").arg(TextoLinea(rf.linea, rf.motivo));
        EscribirError(TextoLinea(rf.linea, rf.motivo));
    }
    if (r.importacion == 0) {
        // Nada grabado: las filas que se iban a importar no se importaron.
        for (int i = 0; i < filas.size(); ++i)
            if (estados[i] == QLatin1String("importado"))
                estados[i] = QStringLiteral("no importado");
        escribirFilas();
        throw ErrorVelquin(QStringLiteral("No se ha importado ningún movimiento%1: %2.")
                               .arg(todoONada ? QStringLiteral(" (--todo-o-nada)") : QString(),
                                    MotivoTodoONada(0, r.rechazados.size())));
    }
    escribirFilas();
    if (formato == tFormatoExtracto::Csv) {
        FijarHuellaCsv(disposicion, contenido);
        GuardarDisposicionCsv(datos, o.cuenta, disposicion);
    }
    rechazados += r.rechazados.size();
    Escribir(QStringLiteral("Importados %1 movimientos en la cuenta %2 (%3 omitidos).")
                 .arg(r.importados)
                 .arg(nombreCuenta,
                      QStringLiteral("%1 duplicados, %2 sin grupo y %3 rechazados").arg(duplicados).arg(sinGrupo).arg(rechazados)));
    if (cuentaFichero.haySaldoFinal && ultima.isValid()) {
        const Dinero saldo = imp.SaldoAlDia(o.cuenta, ultima);
        if (saldo == cuentaFichero.saldoFinal)
            Escribir(QStringLiteral("El saldo de la cuenta al %1 (%2) coincide con el del banco.")
                         .arg(FechaATexto(ultima), FormatearImporte(saldo, patron)));
        else
            Escribir(QStringLiteral("El saldo de la cuenta al %1 es %2 y el del banco %3: diferencia de %4.")
                         .arg(FechaATexto(ultima), FormatearImporte(saldo, patron),
                              FormatearImporte(cuentaFichero.saldoFinal, patron),
                              FormatearImporte(saldo - cuentaFichero.saldoFinal, patron)));
    }
    return SalidaBien;
}

} // namespace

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
        "  grupos propuestos, los duplicados y los rechazados, y no graba nada.");
    for (const char *c : {"carpeta", "cuenta", "contabilidad", "formato", "cuenta-fichero"})
        o.opciones.append({QString::fromLatin1(c), true});
    for (const char *b : {"simular", "fecha-valor", "todo-o-nada"})
        o.opciones.append({QString::fromLatin1(b), false});
    o.ejecutar = EjecutarImportar;
    return o;
}

} // namespace velquin::cli
