// `velquin calcular`: el mismo cálculo que la ventana de cálculos financieros
// (el objeto del núcleo que ella usa), con sus cajas de resultados como texto
// o como líneas "campo;valor", y si se pide la tabla de desarrollo.
#include "cli/OrdenCalcular.h"

#include <cmath>
#include <QLocale>

#include "core/comun/Excepcion.h"
#include "core/comun/FormatosPrograma.h"
#include "core/opciones/Opciones.h"
#include "core/comun/Reloj.h"
#include "core/finanzas/CalculosFinancieros.h"
#include "core/finanzas/DesarrolloCalculos.h"

namespace velquin::cli {

namespace {

// One row of the calculation table: the type and unknown written on the command line, the core
// calculation code they select, and the option that would give the value being calculated, which
// is rejected if the user passes it.
struct tTipoCalculo {
    const char *tipo;
    const char *incognita;
    int calculo;
    const char *opcionResuelta; // la opción que da el valor que se calcula (ninguna en depreciación)
};

// Rows are grouped by type, and EjecutarCalcular lists every unknown of a matching type in its
// error message. For depreciation the second word is the method, not an unknown, so opcionResuelta
// is null and no option is forbidden.
const tTipoCalculo kCalculos[] = {
    {"prestamo", "cuota", CalcPresCuota, "cuota"},
    {"prestamo", "interes", CalcPresInteres, "interes"},
    {"prestamo", "cuotas", CalcPresNum, "cuotas"},
    {"prestamo", "capital", CalcPresCapital, "capital"},
    {"inversion", "cuota", CalcInvCuota, "cuota"},
    {"inversion", "interes", CalcInvInteres, "interes"},
    {"inversion", "cuotas", CalcInvNum, "cuotas"},
    {"inversion", "capital-final", CalcInvCapital, "capital-final"},
    {"depreciacion", "lineal", CalcDepLineal, nullptr},
    {"depreciacion", "acelerada", CalcDepAcelerada, nullptr},
    {"depreciacion", "doble", CalcDepDoble, nullptr},
};

// Opciones propias de cada tipo de cálculo.
QStringList OpcionesDe(int pagina)
{
    // Page 0 is treated as loans, 1 as investments and any other value as depreciation, the same
    // split EjecutarCalcular uses. Only options in the chosen list may carry a value.
    switch (pagina) {
    case 0:
        return {"capital", "interes", "cuotas", "cuota", "aportaciones", "primer-pago"};
    case 1:
        return {"cuota", "interes", "cuotas", "capital-final", "capital-inicial", "aportaciones", "primera-cuota"};
    default:
        return {"valor-inicial", "valor-final", "vida", "anios", "fecha"};
    }
}

// Los números se escriben como en las ventanas, con los separadores de la
// configuración regional del programa (en español, "150.000" o "150000,50").
// Sin la opción, 0 (como un campo vacío de la ventana). Un texto que no vale es
// un error de uso, con el motivo.
QString Motivo(const QString &aviso)
{
    // Keeps what follows the first '\r' of a core warning, with every later '\r' turned into '\n',
    // as extra lines after a newline. For example "Texto\rA\rB" gives "\nA\nB". With no '\r' it
    // adds nothing.
    const int salto = int(aviso.indexOf(QLatin1Char('\r')));
    return salto < 0 ? QString() : QLatin1Char('\n') + aviso.mid(salto + 1).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

// Reads a plain real number. A missing option is read from an empty text, and any ErrorVelquin
// becomes a usage error that quotes the trimmed text.
double Real(const tArgumentos &args, const QString &opcion)
{
    const QString texto = args.Valor(opcion).trimmed();
    try {
        return LeerRealCampo(texto);
    } catch (const ErrorVelquin &e) {
        throw EErrorUso(QStringLiteral("El valor de --%1 no es un número válido: \"%2\".").arg(opcion, texto) +
                        Motivo(e.Mensaje()));
    }
}

// Importe: exacto, en el tipo de los importes; lo que no cabe en él (o tiene más
// cifras de las que el cálculo lleva exactas) se rechaza.
double Importe(const tArgumentos &args, const QString &opcion)
{
    // A text that does not parse with the program's separators is first passed to Real, only so
    // that its usage error with the reason is raised. Texts that parse but do not fit the amount
    // type reach the catch below.
    const QString texto = args.Valor(opcion).trimmed();
    if (!texto.isEmpty() && !AnalizarNumero(texto, SeparadoresNumero()).correcto)
        Real(args, opcion); // el error de un número mal escrito, con su motivo
    try {
        return LeerImporteCampo(texto).ADouble();
    } catch (const ErrorVelquin &e) {
        QString m = e.Mensaje();
        m.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        throw EErrorUso(QStringLiteral("El valor de --%1 no vale: %2").arg(opcion, m));
    }
}

// Works like Real for whole numbers such as the number of payments or years.
int Entero(const tArgumentos &args, const QString &opcion)
{
    const QString texto = args.Valor(opcion).trimmed();
    try {
        return LeerEnteroCampo(texto);
    } catch (const ErrorVelquin &e) {
        throw EErrorUso(QStringLiteral("El valor de --%1 no es un número entero válido: \"%2\".").arg(opcion, texto) +
                        Motivo(e.Mensaje()));
    }
}

// The default differs by caller: loans pass PagoFinal and investments pass PagoInicio. Only the
// exact words "final" and "inicio" are accepted.
int Momento(const tArgumentos &args, int porDefecto)
{
    if (!args.Tiene(QStringLiteral("aportaciones")))
        return porDefecto;
    const QString m = args.Valor(QStringLiteral("aportaciones"));
    if (m == QLatin1String("final"))
        return PagoFinal;
    if (m == QLatin1String("inicio"))
        return PagoInicio;
    throw EErrorUso(QStringLiteral("Valor desconocido de --aportaciones: %1 (final o inicio).").arg(m));
}

// A missing option means today's date. The text is trimmed for parsing, but the error quotes it as
// given, together with the program's date format.
QDate Fecha(const tArgumentos &args, const QString &opcion)
{
    if (!args.Tiene(opcion))
        return Hoy();
    const QString texto = args.Valor(opcion);
    const QDate fecha = TextoAFecha(texto.trimmed());
    if (!fecha.isValid())
        throw EErrorUso(QStringLiteral("La fecha de --%1 no es válida: %2 (escríbala como %3).")
                            .arg(opcion, texto, FormatoFechaPrograma()));
    return fecha;
}

// The limit is the largest Dinero value, formatted with two decimals and shown as a symmetric
// range.
QString ResultadoNoCabe()
{
    return QStringLiteral("El resultado del cálculo no cabe en un importe (de -%1 a %1).")
        .arg(FormatearImporte(Dinero::Maximo(), QStringLiteral("#,##0.00")));
}

// Texto del aviso de la ventana, con sus líneas.
QString Lineas(const QString &texto)
{
    QString t = texto;
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

// In CSV each box becomes "label;value" using TextoDatos. Otherwise "label:" is padded to the
// longest label plus three, and the display text is right-aligned to the longest value. For
// example, with labels "Cuota" and "Capital" the width is 10, so "Cuota:" gets four trailing
// spaces.
void EscribirCajas(const QList<tCajaResultado> &cajas, bool csv)
{
    if (csv) {
        for (const tCajaResultado &c : cajas)
            Escribir(c.etiqueta + QLatin1Char(';') + c.TextoDatos());
        return;
    }
    qsizetype etiqueta = 0, valor = 0;
    for (const tCajaResultado &c : cajas) {
        etiqueta = qMax(etiqueta, c.etiqueta.size());
        valor = qMax(valor, c.texto.size());
    }
    for (const tCajaResultado &c : cajas)
        Escribir(QString(c.etiqueta + QLatin1Char(':')).leftJustified(etiqueta + 3) + c.texto.rightJustified(valor));
}

// A blank line always separates the table from the boxes. The CSV form has no title and uses
// TextoDatos for cells. The text form sizes each column to its widest header or Texto cell and
// joins columns with two spaces.
void EscribirTabla(const tTablaDesarrollo &tabla, const QString &titulo, bool csv)
{
    Escribir(QString());
    const QStringList cabeceras = tabla.Cabeceras();
    if (csv) {
        Escribir(cabeceras.join(QLatin1Char(';')));
        for (int f = 0; f < tabla.Filas(); ++f) {
            QStringList celdas;
            for (int c = 0; c < tabla.Columnas(); ++c)
                celdas << tabla.TextoDatos(f, c);
            Escribir(celdas.join(QLatin1Char(';')));
        }
        return;
    }
    QList<qsizetype> anchos;
    for (int c = 0; c < tabla.Columnas(); ++c) {
        qsizetype a = cabeceras[c].size();
        for (int f = 0; f < tabla.Filas(); ++f)
            a = qMax(a, tabla.Texto(f, c).size());
        anchos << a;
    }
    Escribir(titulo.trimmed());
    QStringList linea;
    for (int c = 0; c < tabla.Columnas(); ++c)
        linea << cabeceras[c].rightJustified(anchos[c]);
    Escribir(linea.join(QStringLiteral("  ")));
    for (int f = 0; f < tabla.Filas(); ++f) {
        linea.clear();
        for (int c = 0; c < tabla.Columnas(); ++c)
            linea << tabla.Texto(f, c).rightJustified(anchos[c]);
        Escribir(linea.join(QStringLiteral("  ")));
    }
}

// Validation runs in this order: positionals, the type/unknown pair, allowed options, the
// forbidden solved option, and the required depreciation options. All usage errors are therefore
// raised before any calculation.
int EjecutarCalcular(const tArgumentos &args)
{
    if (args.posicionales.size() < 2)
        throw EErrorUso(QStringLiteral("Indique qué calcular: prestamo, inversion o depreciacion, y el valor que se "
                                       "busca."));
    if (args.posicionales.size() > 2)
        throw EErrorUso(QStringLiteral("Argumento de más: %1").arg(args.posicionales.at(2)));
    const QString tipo = args.posicionales.at(0);
    const QString incognita = args.posicionales.at(1);
    const tTipoCalculo *elegido = nullptr;
    QStringList validas;
    bool tipoConocido = false;
    // Checking whether the type is known separately from whether the unknown matched gives two
    // different messages: an unknown type, or a known type with the wrong unknown.
    for (const tTipoCalculo &c : kCalculos) {
        if (tipo != QLatin1String(c.tipo))
            continue;
        tipoConocido = true;
        validas << QString::fromLatin1(c.incognita);
        if (incognita == QLatin1String(c.incognita))
            elegido = &c;
    }
    if (!tipoConocido)
        throw EErrorUso(QStringLiteral("Cálculo desconocido: %1 (prestamo, inversion o depreciacion).").arg(tipo));
    if (!elegido)
        throw EErrorUso(QStringLiteral("Un cálculo de %1 busca %2, no \"%3\".")
                            .arg(tipo, validas.join(QStringLiteral(", ")), incognita));

    const int calculo = elegido->calculo;
    const int pagina = PaginaCalculo(calculo);
    const QStringList propias = OpcionesDe(pagina);
    // Only options with values are checked here. The flags tabla and csv live in banderas and are
    // allowed for every type.
    for (const QString &o : args.valores.keys())
        if (!propias.contains(o))
            throw EErrorUso(QStringLiteral("La opción --%1 no vale para un cálculo de %2.").arg(o, tipo));
    if (elegido->opcionResuelta && args.Tiene(QString::fromLatin1(elegido->opcionResuelta)))
        throw EErrorUso(QStringLiteral("--%1 es lo que se calcula: no lo indique.").arg(elegido->opcionResuelta));
    // Loans and investments treat a missing option as 0. Depreciation instead requires its four
    // amounts and periods, while fecha stays optional.
    if (pagina == 2)
        for (const char *o : {"valor-inicial", "valor-final", "vida", "anios"})
            if (!args.Tiene(QString::fromLatin1(o)))
                throw EErrorUso(QStringLiteral("Falta la opción --%1.").arg(o));
    const bool csv = args.Tiene(QStringLiteral("csv"));
    const bool tabla = args.Tiene(QStringLiteral("tabla"));

    tCalculosFinancieros c;
    tResultadoCalculo r;
    QList<tCajaResultado> cajas;
    QDate fecha;
    if (pagina == 0) {
        c.LeerPrestamo(Importe(args, QStringLiteral("capital")), Real(args, QStringLiteral("interes")),
                       Entero(args, QStringLiteral("cuotas")), Importe(args, QStringLiteral("cuota")),
                       Momento(args, PagoFinal));
        fecha = Fecha(args, QStringLiteral("primer-pago"));
        r = c.CalcularPrestamo(calculo);
        cajas = c.CajasPrestamo();
    } else if (pagina == 1) {
        c.LeerInversion(Importe(args, QStringLiteral("cuota")), Real(args, QStringLiteral("interes")),
                        Entero(args, QStringLiteral("cuotas")), Importe(args, QStringLiteral("capital-final")),
                        Importe(args, QStringLiteral("capital-inicial")), Momento(args, PagoInicio));
        fecha = Fecha(args, QStringLiteral("primera-cuota"));
        r = c.CalcularInversion(calculo);
        cajas = c.CajasInversion();
    } else {
        c.LeerDepreciacion(Importe(args, QStringLiteral("valor-inicial")), Importe(args, QStringLiteral("valor-final")),
                           Entero(args, QStringLiteral("vida")), Entero(args, QStringLiteral("anios")));
        fecha = Fecha(args, QStringLiteral("fecha"));
        r = c.CalcularDepreciacion(calculo);
        cajas = c.CajasDepreciacion();
    }
    // The run stops only when there is a warning and the core also marks the input as rejected. A
    // warning alone does not stop it.
    if (r.aviso && c.Rechazado) {
        EscribirError(Lineas(r.aviso->texto));
        return SalidaFallo;
    }
    if (!r.resuelto) {
        // La función financiera no dio resultado: la ventana deja las cajas a cero.
        EscribirError(QStringLiteral("El cálculo no tiene solución con estos datos."));
        return SalidaFallo;
    }

    // Los importes se escriben en su tipo: un resultado que no cabe no se da por bueno.
    for (const tCajaResultado &k : cajas)
        if (k.importe && !k.cabe) {
            EscribirError(ResultadoNoCabe());
            return SalidaFallo;
        }

    // La tabla se prepara antes de escribir nada: si no se puede, solo sale el error.
    std::optional<tTablaDesarrollo> desarrollo;
    // The row count is the number of payments for loans and investments and the years of useful
    // life for depreciation. AvisoFilasDesarrollo returns a non-empty message when that count
    // cannot be developed.
    if (tabla) {
        const long long filas = pagina == 0 ? c.prestamo.cuotas
                                : pagina == 1 ? c.inversion.cuotas
                                              : c.depreciacion.aniosUtil;
        if (const QString aviso = AvisoFilasDesarrollo(filas); !aviso.isEmpty()) {
            EscribirError(Lineas(aviso));
            return SalidaFallo;
        }
        desarrollo = pagina == 0   ? tTablaDesarrollo::DePrestamo(FilasPrestamo(c.prestamo, fecha))
                     : pagina == 1 ? tTablaDesarrollo::DeInversion(FilasInversion(c.inversion, fecha))
                                   : tTablaDesarrollo::DeDepreciacion(FilasDepreciacion(c.depreciacion, calculo, fecha));
        // The rows are built and checked before anything is written, so an overflow in any row
        // produces only the error on standard error.
        if (!desarrollo->ImportesCaben()) {
            EscribirError(ResultadoNoCabe());
            return SalidaFallo;
        }
    }
    EscribirCajas(cajas, csv);
    if (desarrollo)
        EscribirTabla(*desarrollo, TituloTablaDesarrollo(calculo), csv);
    return SalidaBien;
}

} // namespace

// All fourteen value options and both flags are registered for every type, so SepararArgumentos
// accepts them all. The per-type restriction happens later in EjecutarCalcular.
tOrden OrdenCalcular()
{
    tOrden o;
    o.nombre = QStringLiteral("calcular");
    o.resumen = QStringLiteral("cálculos de préstamos, inversiones y depreciaciones");
    o.uso = QStringLiteral(
        "velquin calcular prestamo cuota|interes|cuotas|capital [--capital C] [--interes I] [--cuotas N]\n"
        "                 [--cuota P] [--aportaciones final|inicio] [--primer-pago FECHA] [--tabla] [--csv]\n"
        "velquin calcular inversion cuota|interes|cuotas|capital-final [--cuota P] [--interes I] [--cuotas N]\n"
        "                 [--capital-final F] [--capital-inicial CI] [--aportaciones final|inicio]\n"
        "                 [--primera-cuota FECHA] [--tabla] [--csv]\n"
        "velquin calcular depreciacion lineal|acelerada|doble --valor-inicial V --valor-final F --vida N\n"
        "                 --anios Y [--fecha FECHA] [--tabla] [--csv]\n"
        "  Hace el cálculo de la ventana de cálculos financieros: el segundo argumento es el valor\n"
        "  que se busca (no se indica) o el método de depreciación. El interés es el porcentaje\n"
        "  anual; una opción que falta vale 0, como un campo vacío. Los préstamos se pagan al final\n"
        "  de cada mes y las inversiones se aportan al principio, salvo que --aportaciones diga otra\n"
        "  cosa. Los números se escriben como en las ventanas, con los separadores de la\n"
        "  configuración regional (VELQUIN_LOCALE o la del sistema; en español, coma decimal y\n"
        "  punto de miles: 150.000 o 150000,50); los importes, con cuatro decimales y quince\n"
        "  cifras como mucho. Las fechas (hoy si no se indican), como %1.\n"
        "  Escribe los resultados como los muestra la ventana; --csv los escribe como líneas\n"
        "  \"campo;valor\" con punto decimal: los importes, a la diezmilésima, y los demás\n"
        "  números con toda la precisión. --tabla añade la tabla de desarrollo (con --csv,\n"
        "  fechas aaaa-mm-dd). Un cálculo rechazado escribe el aviso de la ventana y sale con 2,\n"
        "  y también uno cuyo resultado no cabe en un importe.")
                .arg(FormatoFechaPrograma());
    for (const char *c : {"capital", "interes", "cuotas", "cuota", "aportaciones", "primer-pago", "capital-final",
                          "capital-inicial", "primera-cuota", "valor-inicial", "valor-final", "vida", "anios", "fecha"})
        o.opciones.append({QString::fromLatin1(c), true});
    for (const char *b : {"tabla", "csv"})
        o.opciones.append({QString::fromLatin1(b), false});
    o.ejecutar = EjecutarCalcular;
    return o;
}

} // namespace velquin::cli
