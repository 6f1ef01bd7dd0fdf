// `velquin calcular`: el mismo cálculo que la ventana de cálculos financieros
// (el objeto del núcleo que ella usa), con sus cajas de resultados como texto
// o como líneas "campo;valor", y si se pide la tabla de desarrollo.
#include "cli/OrdenCalcular.h"

#include <cmath>
#include <QLocale>

#include "core/FormatosPrograma.h"
#include "core/Reloj.h"
#include "core/finanzas/CalculosFinancieros.h"
#include "core/finanzas/DesarrolloCalculos.h"

namespace velquin::cli {

namespace {

struct tTipoCalculo {
    const char *tipo;
    const char *incognita;
    int calculo;
    const char *opcionResuelta; // la opción que da el valor que se calcula (ninguna en depreciación)
};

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
    switch (pagina) {
    case 0:
        return {"capital", "interes", "cuotas", "cuota", "aportaciones", "primer-pago"};
    case 1:
        return {"cuota", "interes", "cuotas", "capital-final", "capital-inicial", "aportaciones", "primera-cuota"};
    default:
        return {"valor-inicial", "valor-final", "vida", "anios", "fecha"};
    }
}

// Número con punto o coma decimal y sin separador de miles; sin la opción, 0
// (como un campo vacío de la ventana).
double Real(const tArgumentos &args, const QString &opcion)
{
    const QString texto = args.Valor(opcion).trimmed();
    if (texto.isEmpty())
        return 0;
    QString t = texto;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double v = c.toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        throw EErrorUso(QStringLiteral("El valor de --%1 no es un número válido: \"%2\" (escriba los decimales con "
                                       "punto o coma, sin separador de miles).")
                            .arg(opcion, texto));
    return v;
}

int Entero(const tArgumentos &args, const QString &opcion)
{
    const QString texto = args.Valor(opcion).trimmed();
    if (texto.isEmpty())
        return 0;
    bool ok = false;
    const int v = QLocale::c().toInt(texto, &ok);
    if (!ok)
        throw EErrorUso(QStringLiteral("El valor de --%1 no es un número entero válido: \"%2\".").arg(opcion, texto));
    return v;
}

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

// Texto del aviso de la ventana, con sus líneas.
QString Lineas(const QString &texto)
{
    QString t = texto;
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

void EscribirCajas(const QList<tCajaResultado> &cajas, bool csv)
{
    if (csv) {
        for (const tCajaResultado &c : cajas)
            Escribir(c.etiqueta + QLatin1Char(';') + NumeroDatos(c.valor));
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
    for (const QString &o : args.valores.keys())
        if (!propias.contains(o))
            throw EErrorUso(QStringLiteral("La opción --%1 no vale para un cálculo de %2.").arg(o, tipo));
    if (elegido->opcionResuelta && args.Tiene(QString::fromLatin1(elegido->opcionResuelta)))
        throw EErrorUso(QStringLiteral("--%1 es lo que se calcula: no lo indique.").arg(elegido->opcionResuelta));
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
        c.LeerPrestamo(Real(args, QStringLiteral("capital")), Real(args, QStringLiteral("interes")),
                       Entero(args, QStringLiteral("cuotas")), Real(args, QStringLiteral("cuota")),
                       Momento(args, PagoFinal));
        fecha = Fecha(args, QStringLiteral("primer-pago"));
        r = c.CalcularPrestamo(calculo);
        cajas = c.CajasPrestamo();
    } else if (pagina == 1) {
        c.LeerInversion(Real(args, QStringLiteral("cuota")), Real(args, QStringLiteral("interes")),
                        Entero(args, QStringLiteral("cuotas")), Real(args, QStringLiteral("capital-final")),
                        Real(args, QStringLiteral("capital-inicial")), Momento(args, PagoInicio));
        fecha = Fecha(args, QStringLiteral("primera-cuota"));
        r = c.CalcularInversion(calculo);
        cajas = c.CajasInversion();
    } else {
        c.LeerDepreciacion(Real(args, QStringLiteral("valor-inicial")), Real(args, QStringLiteral("valor-final")),
                           Entero(args, QStringLiteral("vida")), Entero(args, QStringLiteral("anios")));
        fecha = Fecha(args, QStringLiteral("fecha"));
        r = c.CalcularDepreciacion(calculo);
        cajas = c.CajasDepreciacion();
    }
    if (r.aviso && c.Rechazado) {
        EscribirError(Lineas(r.aviso->texto));
        return SalidaFallo;
    }
    if (!r.resuelto) {
        // La función financiera no dio resultado: la ventana deja las cajas a cero.
        EscribirError(QStringLiteral("El cálculo no tiene solución con estos datos."));
        return SalidaFallo;
    }

    // La tabla se prepara antes de escribir nada: si no se puede, solo sale el error.
    std::optional<tTablaDesarrollo> desarrollo;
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
    }
    EscribirCajas(cajas, csv);
    if (desarrollo)
        EscribirTabla(*desarrollo, TituloTablaDesarrollo(calculo), csv);
    return SalidaBien;
}

} // namespace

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
        "  cosa. Los números llevan punto o coma decimal y ningún separador de miles; las fechas\n"
        "  (hoy si no se indican), como %1.\n"
        "  Escribe los resultados como los muestra la ventana; --csv los escribe como líneas\n"
        "  \"campo;valor\" con punto decimal y toda la precisión. --tabla añade la tabla de\n"
        "  desarrollo (con --csv, fechas aaaa-mm-dd). Un cálculo rechazado escribe el aviso de la\n"
        "  ventana y sale con 2.")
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
