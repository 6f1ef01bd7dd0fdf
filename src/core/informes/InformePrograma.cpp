/*
 * Formats amounts and draws the parts every listing shares. tFormatosImporte keeps a main and an
 * alternative pattern plus a conversion factor, and produces screen text or plain CSV numbers,
 * with PatronLlano turning a display pattern into its CSV form. tInformePrograma draws the page
 * header (listing name on the left, program title on the right, a rule below) and a footer with
 * today's date and the page number. Derived listings call DibujarTitulo and DibujarNotas from
 * their own band methods. The default tFormatosImporte constructor reads the program options and
 * the system currency.
 */
#include "core/informes/InformePrograma.h"

#include "core/comun/FormatosPrograma.h"
#include "core/opciones/Opciones.h"
#include "core/comun/Reloj.h"
#include "core/comun/TextosFijos.h"

namespace velquin {

// Delegates to the pattern constructor, then sets the symbols that the column titles show in
// brackets.
tFormatosImporte::tFormatosImporte()
    : tFormatosImporte(FormatoImporte(false, true), FormatoImporte(true, true), Opciones().FactorMonedaAlternativa())
{
    FijarSimbolos(FormatoMonedaSistema().simbolo, Opciones().SimboloMonedaAlternativa());
}

tFormatosImporte::tFormatosImporte(const QString &patronPrincipal, const QString &patronAlternativo, double factor)
    : m_principal(patronPrincipal), m_alternativo(patronAlternativo), m_factor(factor)
{
}

QString tFormatosImporte::Principal(Dinero valor) const
{
    return FormatearImporte(valor, m_principal);
}

QString tFormatosImporte::Alternativo(Dinero valor) const
{
    return FormatearImporte(valor, m_alternativo);
}

QString tFormatosImporte::PrincipalCsv(Dinero valor) const
{
    return FormatearImporte(valor, PatronLlano(m_principal));
}

QString tFormatosImporte::ConvertidoCsv(Dinero valor) const
{
    // The value is multiplied by the factor before formatting, so the CSV number is in the
    // alternative currency, like Convertido.
    return FormatearImporte(valor.PorFactor(m_factor), PatronLlano(m_alternativo));
}

QString PatronLlano(const QString &patron)
{
    // Los decimales son los ceros que siguen al último punto del número.
    int decimales = 0;
    // Worked example: in "#,##0.00 €" the last "0." is followed by two zeros, giving "0.00".
    // "#,##0" has no "0." and gives "0", and so does "0.#".
    const qsizetype nucleo = patron.lastIndexOf(QStringLiteral("0."));
    if (nucleo >= 0)
        for (qsizetype i = nucleo + 2; i < patron.size() && patron.at(i) == QLatin1Char('0'); ++i)
            ++decimales;
    return decimales > 0 ? QStringLiteral("0.") + QString(decimales, QLatin1Char('0')) : QStringLiteral("0");
}

// Only types 0 and 1 have a letter; any other value gives an empty string.
QString LetraTipoOperacion(qint64 tipo)
{
    if (tipo == 0)
        return QStringLiteral("I");
    if (tipo == 1)
        return QStringLiteral("G");
    return QString();
}

tInformePrograma::tInformePrograma(const QString &nombre) : m_nombre(nombre), m_tituloDocumento(TituloPrograma()) {}

void tInformePrograma::CabeceraPagina(tLienzoBanda &l, int)
{
    // The header splits the usable width 60/40. The rule sits 0.8 mm under the bold line, and the
    // band ends 3 mm below it. The page number is not used here.
    const double ancho = l.AnchoUtil();
    l.Texto(0, 0, ancho * 0.6, m_nombre, EstiloCabeceraNegrita);
    l.Texto(ancho * 0.6, 0, ancho * 0.4, TituloPrograma(), EstiloCabecera, AlDerecha);
    const double y = l.AltoLinea(EstiloCabeceraNegrita) + 0.8;
    l.Linea(0, y, ancho, y);
    l.FijarAlto(y + 3.0);
}

void tInformePrograma::PiePagina(tLienzoBanda &l, int pagina)
{
    const double ancho = l.AnchoUtil();
    l.Linea(0, 1.0, ancho, 1.0);
    // The date is taken from Hoy() each time a footer is drawn.
    l.Texto(0, 1.8, ancho / 2, QStringLiteral("Fecha: ") + FechaATexto(Hoy()), EstiloCabecera);
    l.Texto(ancho / 2, 1.8, ancho / 2, QStringLiteral("Página: ") + QString::number(pagina), EstiloCabecera,
            AlDerecha);
}

void tInformePrograma::DibujarTitulo(tLienzoBanda &l, const QString &titulo)
{
    l.Texto(0, 0, l.AnchoUtil(), titulo, EstiloTitulo);
    l.FijarAlto(l.AltoLinea(EstiloTitulo) + 2.5);
}

void tInformePrograma::DibujarNotas(tLienzoBanda &l, double x, double y, double ancho, const QString &notas,
                                    int columna)
{
    // The "Notas:" label takes 12 mm, and the note lines start after it. This method does not set
    // the band height, so callers read l.Alto() afterwards.
    constexpr double kEtiqueta = 12.0;
    l.Texto(x, y, kEtiqueta, QStringLiteral("Notas:"), EstiloNormal);
    QString texto = notas;
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // CRLF and lone CR are first turned into LF, so every kind of line break splits the notes the
    // same way.
    QStringList lineas = texto.split(QLatin1Char('\n'));
    // Trailing blank lines are dropped. Notes that are all blank leave no lines, so only the label
    // is drawn and no CSV value is recorded.
    while (!lineas.isEmpty() && lineas.last().trimmed().isEmpty())
        lineas.removeLast();
    constexpr int kMaximoLineas = 40;
    if (lineas.size() > kMaximoLineas) {
        lineas = lineas.mid(0, kMaximoLineas);
        lineas.last() += QStringLiteral(" …");
    }
    const double alto = l.AltoLinea(EstiloCursiva);
    // El CSV lleva las notas enteras en la primera línea.
    for (int i = 0; i < lineas.size(); ++i) {
        // Only the first line carries a CSV value: the whole normalized, trimmed text, including
        // any lines past the 40 that are printed.
        if (i == 0)
            l.TextoConValor(x + kEtiqueta, y, ancho - kEtiqueta, lineas.at(i), texto.trimmed(), EstiloCursiva,
                            AlIzquierda, columna);
        else
            l.Texto(x + kEtiqueta, y + i * alto, ancho - kEtiqueta, lineas.at(i), EstiloCursiva);
    }
}

} // namespace velquin
