// `velquin listado`: los listados de apuntes y extractos del diario, sin
// ventanas, a un PDF (las mismas páginas que la vista previa) o a un CSV.
#include "cli/OrdenListado.h"

#include <QFileInfo>

#include "core/comun/Excepcion.h"
#include "core/comun/FormatosPrograma.h"
#include "core/opciones/Opciones.h"
#include "core/comun/TextoEsp.h"
#include "core/bd/Esquema.h"
#include "core/bd/Filtro.h"
#include "core/apuntes/FiltroApuntes.h"
#include "core/datos/ModuloDatos.h"
#include "core/informes/ListadoApuntes.h"
#include "gui/informes/PintorInforme.h"

namespace velquin::cli {

namespace {

struct tElegido {
    qint64 clave = -1;
    QString nombre;
};

// Busca un nombre como lo buscan las listas de filtros del diario: el que es igual
// (sin distinguir mayúsculas) o, si no, el primero, en orden de nombre, que empieza así.
// Las filas vienen como (clave, nombre, clave de la clase) en orden de nombre.
tElegido Buscar(tConexion &db, const QString &sql, const QString &texto, const QString &que)
{
    // clase is 0 when the query returns only two columns. Because of that, catalogs other than
    // groups can never trip the same-name-in-two-classes check.
    struct tFila {
        qint64 clave;
        QString nombre;
        qint64 clase;
    };
    QList<tFila> filas;
    {
        // All rows are read into the list, and the statement is closed at the end of this block,
        // before any matching. Reading everything first is needed because an exact match anywhere
        // must win over a prefix match earlier in name order.
        tSentencia s(db, sql);
        while (s.Paso())
            filas.append({s.Entero(0), s.Texto(1), s.Columnas() > 2 ? s.Entero(2) : 0});
    }
    // Both sides go through MayusculasEsp, so matching ignores case. Only the typed text is
    // trimmed.
    const QString buscado = MayusculasEsp(texto.trimmed());
    // This can hold several exact matches, such as one group name in two classes. The prefix
    // fallback adds at most one row.
    QList<tFila> encontradas;
    for (const tFila &f : filas)
        if (MayusculasEsp(f.nombre) == buscado)
            encontradas << f;
    // The prefix fallback runs only when nothing matched exactly. Because the rows come in name
    // order, it takes the alphabetically first one. With "Banco" and "Banco Norte", "ban" picks
    // "Banco". Empty text skips the fallback, so it can only match an empty name exactly.
    if (encontradas.isEmpty())
        for (const tFila &f : filas)
            if (!buscado.isEmpty() && MayusculasEsp(f.nombre).startsWith(buscado)) {
                encontradas << f;
                break;
            }
    if (encontradas.isEmpty())
        throw EErrorUso(QStringLiteral("No hay %1 que se llame \"%2\".").arg(que, texto));
    // Un grupo con el mismo nombre en dos clases necesita la clase.
    for (const tFila &f : encontradas)
        if (f.clase != encontradas.first().clase)
            throw EErrorUso(QStringLiteral("Hay más de un grupo \"%1\": indique también la clase con --clase.").arg(texto));
    // By this point every match shares one class. For a duplicated name within a single catalog,
    // the first row in name order is returned.
    return {encontradas.first().clave, encontradas.first().nombre};
}

// Returns a null QDate when the option is absent, which leaves that end of the period open. Text
// that TextoAFecha cannot parse is a usage error that shows the expected format.
QDate Fecha(const tArgumentos &args, const QString &opcion)
{
    if (!args.Tiene(opcion))
        return QDate();
    const QString texto = args.Valor(opcion);
    const QDate fecha = TextoAFecha(texto);
    if (!fecha.isValid())
        throw EErrorUso(QStringLiteral("La fecha de --%1 no es válida: %2 (escríbala como %3).")
                            .arg(opcion, texto, FormatoFechaPrograma()));
    return fecha;
}

// Everything that needs no data is checked first: arguments, options, dates and operation. Only
// then are the program options loaded, the data opened and the names resolved. The function then
// counts the matching entries, produces the pages and writes the PDF or CSV.
int EjecutarListado(const tArgumentos &args)
{
    if (!args.posicionales.isEmpty())
        throw EErrorUso(QStringLiteral("Argumento de más: %1").arg(args.posicionales.first()));
    const bool pdf = args.Tiene(QStringLiteral("pdf"));
    const bool csv = args.Tiene(QStringLiteral("csv"));
    // Equal flags cover both mistakes at once: neither --pdf nor --csv, or both.
    if (pdf == csv)
        throw EErrorUso(QStringLiteral("Indique dónde escribir el listado: --pdf FICHERO o --csv FICHERO (solo uno)."));
    if (args.Valor(pdf ? QStringLiteral("pdf") : QStringLiteral("csv")).trimmed().isEmpty())
        throw EErrorUso(QStringLiteral("Falta el nombre del fichero del listado."));
    // Abrir los datos cambia la carpeta actual: la ruta del fichero se fija antes.
    const QString destino = QFileInfo(args.Valor(pdf ? QStringLiteral("pdf") : QStringLiteral("csv"))).absoluteFilePath();

    // The flags map directly onto the report options. --extracto turns on running balances, which
    // is why it needs a single account.
    tOpcionesListadoApuntes op;
    op.detallado = args.Tiene(QStringLiteral("detallado"));
    op.saldos = args.Tiene(QStringLiteral("extracto"));
    op.monedaAlternativa = args.Tiene(QStringLiteral("moneda-alternativa"));
    op.notas = args.Tiene(QStringLiteral("notas"));
    // The position in this list is the value of op.orden: meses 0, contabilidades 1, cuentas 2,
    // clases 3, grupos 4. Without --orden the value is 0, and an unknown word gives indexOf -1,
    // which throws.
    const QStringList ordenes = {QStringLiteral("meses"), QStringLiteral("contabilidades"), QStringLiteral("cuentas"),
                                 QStringLiteral("clases"), QStringLiteral("grupos")};
    op.orden = args.Tiene(QStringLiteral("orden")) ? int(ordenes.indexOf(args.Valor(QStringLiteral("orden")))) : 0;
    if (op.orden < 0)
        throw EErrorUso(QStringLiteral("Orden desconocido: %1 (meses, contabilidades, cuentas, clases o grupos).")
                            .arg(args.Valor(QStringLiteral("orden"))));
    // Checked before opening the data, so a bad combination fails without touching any files.
    if (op.saldos && !args.Tiene(QStringLiteral("cuenta")))
        throw EErrorUso(QStringLiteral("--extracto necesita una cuenta: indíquela con --cuenta."));
    if (op.notas && !op.detallado)
        throw EErrorUso(QStringLiteral("--notas solo vale con --detallado."));

    tFiltroApuntes filtro;
    QString tipo;
    // ingresos maps to 0 and gastos to 1. The same number is later used as IndTipoOperacion to
    // fetch the label for the report header.
    if (args.Tiene(QStringLiteral("operacion"))) {
        const QString o = args.Valor(QStringLiteral("operacion"));
        if (o == QStringLiteral("ingresos"))
            filtro.tipoOperacion = 0;
        else if (o == QStringLiteral("gastos"))
            filtro.tipoOperacion = 1;
        else
            throw EErrorUso(QStringLiteral("Operación desconocida: %1 (ingresos o gastos).").arg(o));
    }
    filtro.fechaInicio = Fecha(args, QStringLiteral("desde"));
    filtro.fechaFin = Fecha(args, QStringLiteral("hasta"));
    // Compared only when both ends are given. One open end is always accepted, and equal dates
    // select a single day.
    if (filtro.fechaInicio.isValid() && filtro.fechaFin.isValid() && filtro.fechaInicio > filtro.fechaFin)
        throw EErrorUso(QStringLiteral("La fecha inicial debe ser menor o igual que la fecha final."));
    filtro.ocultarTraspasos = args.Tiene(QStringLiteral("sin-traspasos"));

    // The moneda-alternativa check just below reads Opciones(), so the options are loaded first.
    CargarOpcionesOrden();
    if (op.monedaAlternativa && !Opciones().PresentarMonedaAlternativa())
        throw EErrorUso(QStringLiteral("La moneda alternativa no está activada en las opciones del programa."));
    TFormDatos datos;
    AbrirDatosOrden(datos, CarpetaDatosOrden(args));
    tConexion &db = datos.DbVelquin;
    // The guard lives until the function returns, covering every query below, including the count
    // and the listing.
    tUsoConexion uso(db);

    // Los nombres se buscan como en las listas de filtros del diario.
    tElegido conta, cuenta, clase, grupo;
    if (args.Tiene(QStringLiteral("contabilidad")))
        conta = Buscar(db, QStringLiteral("select IndConta, Conta from BdContas order by Conta"),
                       args.Valor(QStringLiteral("contabilidad")), QStringLiteral("ninguna contabilidad"));
    if (args.Tiene(QStringLiteral("cuenta")))
        cuenta = Buscar(db, QStringLiteral("select IndCuenta, Cuenta from BdCuentas order by Cuenta"),
                        args.Valor(QStringLiteral("cuenta")), QStringLiteral("ninguna cuenta"));
    if (args.Tiene(QStringLiteral("clase")))
        clase = Buscar(db, QStringLiteral("select IndClase, Clase from BdClases order by Clase"),
                       args.Valor(QStringLiteral("clase")), QStringLiteral("ninguna clase"));
    // The class is resolved first so that, when given, it narrows the group search to that class.
    // Without --clase, a group name shared by two classes raises the ambiguity error.
    if (args.Tiene(QStringLiteral("grupo"))) {
        const QString donde = clase.clave >= 0 ? QStringLiteral(" where pClase = %1").arg(clase.clave) : QString();
        grupo = Buscar(db, QStringLiteral("select IndGrupo, Grupo, pClase from BdGrupos%1 order by Grupo").arg(donde),
                       args.Valor(QStringLiteral("grupo")), QStringLiteral("ningún grupo"));
    }
    // Only looked up when an operation was chosen. The text is used only in the report labels.
    if (filtro.tipoOperacion >= 0)
        tipo = db.ValorUnico(QStringLiteral("select TipoOperacion from BdTiposOperacion where IndTipoOperacion = ?1"),
                             {filtro.tipoOperacion})
                   .toString();
    filtro.conta = conta.clave;
    filtro.cuenta = cuenta.clave;
    filtro.clase = clase.clave;
    filtro.grupo = grupo.clave;

    // El mismo filtro que el diario construye en Aplicar_Filtros.
    const QString texto = TextoFiltroApuntes(filtro, datos);
    const tFiltroSql sql = ConvertirFiltro(texto, *DefinicionTabla(QStringLiteral("BdApuntes")));
    // An empty converted filter counts every entry in BdApuntes.
    const qint64 apuntes =
        db.ValorUnico(QStringLiteral("select count(*) from BdApuntes") +
                      (sql.sql.isEmpty() ? QString() : QStringLiteral(" where ") + sql.sql))
            .toLongLong();
    // An empty result is a data error, not a usage error, and it stops before any file is written.
    if (apuntes == 0)
        throw ErrorVelquin(QStringLiteral("No hay registros de datos disponibles."));

    // The labels use the matched catalog names, not the typed text, so "ban" appears as "Banco".
    const tEtiquetasFiltro etiquetas =
        EtiquetasFiltro(conta.nombre, cuenta.nombre, clase.nombre, grupo.nombre, FechaATexto(filtro.fechaInicio),
                        FechaATexto(filtro.fechaFin), tipo, filtro.ocultarTraspasos);
    tListadoApuntes listado(datos, texto, op, etiquetas);
    // Uses the chosen account and period. With --extracto these set the balance before the period
    // and the final balance.
    listado.FijarPeriodoExtracto({filtro.cuenta, filtro.fechaInicio, filtro.fechaFin});
    // Any std::exception from Abrir is replaced by a fixed message, and the original text is
    // dropped.
    try {
        listado.Abrir();
    } catch (const std::exception &) {
        throw ErrorVelquin(QStringLiteral("Error al abrir el query Listados."));
    }
    // All pages are produced before writing. The CSV is written from the same document as the PDF.
    tProductorInforme productor(listado, MedidorInforme());
    productor.ProducirTodo();
    const tDocumentoInforme &doc = *productor.Documento();
    if (pdf)
        EscribirPdf(doc, destino);
    else
        doc.GuardarCsv(destino);
    // The page count is reported for CSV output too. Exactly 1 takes the singular "página".
    Escribir(QStringLiteral("%1: %2 apuntes, %3 %4.")
                 .arg(destino)
                 .arg(apuntes)
                 .arg(doc.NumPaginas())
                 .arg(doc.NumPaginas() == 1 ? QStringLiteral("página") : QStringLiteral("páginas")));
    return SalidaBien;
}

} // namespace

// Registers the command. Entries added with true are the options that take a value in the usage
// text; those added with false are plain switches.
tOrden OrdenListado()
{
    tOrden o;
    o.nombre = QStringLiteral("listado");
    o.resumen = QStringLiteral("listado de apuntes o extracto de una cuenta en PDF o CSV");
    o.uso = QStringLiteral(
        "velquin listado [--carpeta DIR] [--detallado] [--orden meses|contabilidades|cuentas|clases|grupos]\n"
        "                [--contabilidad NOMBRE] [--cuenta NOMBRE] [--clase NOMBRE] [--grupo NOMBRE]\n"
        "                [--operacion ingresos|gastos] [--desde FECHA] [--hasta FECHA] [--sin-traspasos]\n"
        "                [--extracto] [--moneda-alternativa] [--notas] (--pdf FICHERO | --csv FICHERO)\n"
        "  Escribe el listado de los apuntes que pasan el filtro, como el que se imprime desde el\n"
        "  diario: resumido, o detallado con --detallado; agrupado por meses si no se indica otro\n"
        "  orden. Los nombres se buscan como en las listas de filtros del diario (el nombre entero\n"
        "  o su principio, sin distinguir mayúsculas). Las fechas, como %1; ambas entran.\n"
        "  --extracto añade el saldo de cada apunte, el saldo anterior al periodo y el saldo final,\n"
        "  y necesita --cuenta. --notas, solo con --detallado. --moneda-alternativa, si está\n"
        "  activada en las opciones del programa. --pdf escribe las mismas páginas que la vista\n"
        "  previa; --csv, para una hoja de cálculo, una fila por apunte (y las de los saldos del\n"
        "  extracto) con los textos enteros y los importes como números.")
                .arg(FormatoFechaPrograma());
    for (const char *c : {"carpeta", "orden", "contabilidad", "cuenta", "clase", "grupo", "operacion", "desde", "hasta",
                          "pdf", "csv"})
        o.opciones.append({QString::fromLatin1(c), true});
    for (const char *b : {"detallado", "sin-traspasos", "extracto", "moneda-alternativa", "notas"})
        o.opciones.append({QString::fromLatin1(b), false});
    o.pinta = true;
    o.ejecutar = EjecutarListado;
    return o;
}

} // namespace velquin::cli
