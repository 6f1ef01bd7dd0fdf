// `velquin importar`: importa un extracto del banco en una cuenta, sin ventanas.
// Solo los movimientos nuevos con grupo propuesto; los demás se listan y se omiten.
#include <QFile>
#include <QFileInfo>

#include "cli/Orden.h"
#include "core/Excepcion.h"
#include "core/FormatosPrograma.h"
#include "core/Opciones.h"
#include "core/TextoEsp.h"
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
    const QString ruta = args.posicionales.first();
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        throw ErrorVelquin(QStringLiteral("No se puede leer el fichero %1.").arg(ruta));
    const QByteArray contenido = f.readAll();
    if (formato == tFormatoExtracto::Desconocido)
        formato = DetectarFormato(contenido);
    if (formato == tFormatoExtracto::Desconocido)
        throw ErrorVelquin(QStringLiteral("No se reconoce el formato del fichero %1 (n43, ofx, qif o csv).").arg(ruta));

    CargarOpcionesOrden();
    const QString carpeta = CarpetaDatosOrden(args, !simular);
    TFormDatos datos;
    AbrirDatosOrden(datos, carpeta);
    tOpcionesImportacion o;
    QString nombreCuenta, nombreConta;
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
        else // la primera contabilidad
            o.conta = db.ValorUnico(QStringLiteral("SELECT IndConta FROM BdContas ORDER BY IndConta LIMIT 1")).toLongLong();
        if (o.conta <= 0)
            throw ErrorVelquin(QStringLiteral("No hay ninguna contabilidad en los datos."));
        tSentencia c(db, QStringLiteral("SELECT IndClase, Clase FROM BdClases"));
        while (c.Paso())
            clases.insert(c.Entero(0), c.Texto(1));
        tSentencia g(db, QStringLiteral("SELECT IndGrupo, Grupo FROM BdGrupos"));
        while (g.Paso())
            grupos.insert(g.Entero(0), g.Texto(1));
    }
    o.fechaValor = args.Tiene(QStringLiteral("fecha-valor"));

    tExtracto ex;
    tDisposicionCsv disposicion;
    if (formato == tFormatoExtracto::Csv) {
        if (!LeerDisposicionCsv(datos, o.cuenta, &disposicion))
            disposicion = AdivinarCsv(contenido);
        ex = LeerCsv(contenido, disposicion);
    } else {
        ex = LeerExtracto(contenido, formato);
    }
    for (const tErrorLectura &e : std::as_const(ex.errores))
        EscribirError(e.linea > 0 ? QStringLiteral("Línea %1: %2").arg(e.linea).arg(e.texto) : e.texto);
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
    if (ex.cuentas.isEmpty()) {
        Escribir(QStringLiteral("El fichero no trae movimientos."));
        return SalidaBien;
    }
    const tCuentaExtracto &cuentaFichero = ex.cuentas[elegida];
    tImportador imp(datos);
    const QList<tFilaImportacion> filas = imp.Preparar(cuentaFichero, o);
    const QString patron = FormatoImporte(false, false);
    qint64 importar = 0, duplicados = 0, sinGrupo = 0;
    QDate ultima;
    for (const tFilaImportacion &fila : filas) {
        QString estado;
        if (fila.estado == tEstadoFila::Duplicado) {
            estado = QStringLiteral("duplicado, se omite");
            ++duplicados;
        } else if (fila.estado == tEstadoFila::FueraDeFechas) {
            estado = QStringLiteral("fuera de fechas, se omite");
        } else if (fila.grupo == 0) {
            estado = QStringLiteral("sin grupo, se omite");
            ++sinGrupo;
        } else {
            estado = simular ? QStringLiteral("se importaría") : QStringLiteral("importado");
            ++importar;
        }
        const QString grupo = fila.grupo ? clases.value(fila.clase) + QStringLiteral(" / ") + grupos.value(fila.grupo)
                                         : QString();
        Escribir(QStringLiteral("%1;%2;%3;%4;%5")
                     .arg(FechaATexto(fila.fecha), FormatearImporte(fila.mov.importe, patron), fila.concepto, grupo, estado));
        if (fila.importar && (!ultima.isValid() || fila.fecha > ultima))
            ultima = fila.fecha;
    }
    if (simular) {
        Escribir(QStringLiteral("Simulación: se importarían %1 movimientos en la cuenta %2 (%3 duplicados y %4 sin grupo "
                                "se omitirían). No se ha grabado nada.")
                     .arg(importar)
                     .arg(nombreCuenta)
                     .arg(duplicados)
                     .arg(sinGrupo));
        return SalidaBien;
    }
    if (importar == 0) {
        Escribir(QStringLiteral("No hay movimientos nuevos con grupo que importar en la cuenta %1.").arg(nombreCuenta));
        return SalidaBien;
    }
    imp.Importar(filas, o, QFileInfo(ruta).fileName());
    if (formato == tFormatoExtracto::Csv)
        GuardarDisposicionCsv(datos, o.cuenta, disposicion);
    Escribir(QStringLiteral("Importados %1 movimientos en la cuenta %2 (%3 duplicados y %4 sin grupo omitidos).")
                 .arg(importar)
                 .arg(nombreCuenta)
                 .arg(duplicados)
                 .arg(sinGrupo));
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
        "                [--cuenta-fichero N] [--fecha-valor] [--carpeta DIR] [--simular]\n"
        "  Importa en la cuenta los movimientos nuevos del fichero que tienen grupo propuesto (por\n"
        "  las reglas o por los apuntes anteriores de la cuenta); los duplicados y los que no tienen\n"
        "  grupo se listan y se omiten. El formato se reconoce por el contenido si no se indica.\n"
        "  Con varias cuentas en el fichero, --cuenta-fichero elige cuál (1, 2...). --fecha-valor\n"
        "  anota la fecha valor en vez de la de la operación. --simular muestra lo que se\n"
        "  importaría, con los grupos propuestos y los duplicados, y no graba nada.");
    for (const char *c : {"carpeta", "cuenta", "contabilidad", "formato", "cuenta-fichero"})
        o.opciones.append({QString::fromLatin1(c), true});
    for (const char *b : {"simular", "fecha-valor"})
        o.opciones.append({QString::fromLatin1(b), false});
    o.ejecutar = EjecutarImportar;
    return o;
}

} // namespace velquin::cli
