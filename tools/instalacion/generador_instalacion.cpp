// Ficheros que se instalan con el programa y salen de su propio código: la
// página de manual (del mismo texto que `velquin --help`), el completado de
// bash (de la tabla de órdenes), el icono en SVG y en PNG (del mismo dibujo
// que usa el programa) y las plantillas con la versión y su fecha.
#include <cstdio>
#include <cstdlib>
#include <zlib.h>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMap>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QSvgGenerator>

#include "cli/Orden.h"
#include "core/comun/FormatosPrograma.h"
#include "core/comun/TextosFijos.h"
#include "gui/comun/Iconos.h"

using namespace velquin;
using velquin::cli::tOrden;

namespace {

// Prints the message prefixed with the tool name and ends the process with status 1; callers rely
// on it never returning.
[[noreturn]] void Fallo(const QString &texto)
{
    std::fprintf(stderr, "generador_instalacion: %s\n", qUtf8Printable(texto));
    std::exit(1);
}

// Comprime como "gzip -9n": nivel máximo y sin fecha ni nombre en la cabecera.
QByteArray Gzip(const QByteArray &datos)
{
    z_stream z{};
    // windowBits 15 + 16 asks zlib for a gzip wrapper instead of a zlib one; level 9 is maximum
    // compression and memLevel 9 the largest memory setting. With no deflateSetHeader call, the
    // gzip header carries no name and a zero time.
    if (deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        Fallo(QStringLiteral("zlib no se prepara"));
    // deflateBound gives the worst-case compressed size for this input, so a single deflate call
    // with Z_FINISH fits and the buffer never has to grow.
    QByteArray salida(int(deflateBound(&z, uLong(datos.size()))), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(datos.constData()));
    z.avail_in = uInt(datos.size());
    z.next_out = reinterpret_cast<Bytef *>(salida.data());
    z.avail_out = uInt(salida.size());
    const int r = deflate(&z, Z_FINISH);
    // The stream is released before the result is checked, so it is freed on both paths; total_out
    // then trims the buffer to the real size.
    deflateEnd(&z);
    if (r != Z_STREAM_END)
        Fallo(QStringLiteral("zlib no comprime"));
    salida.resize(int(z.total_out));
    return salida;
}

// Escribe el fichero entero o nada; si acaba en ".gz", comprimido.
void Guardar(const QString &ruta, const QByteArray &contenido)
{
    // Compression is chosen only by the .gz suffix, so the same call writes the manual either
    // plain or compressed.
    const QByteArray datos = ruta.endsWith(QLatin1String(".gz")) ? Gzip(contenido) : contenido;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed or
    // short write leaves any previous file in place; any failure stops the tool.
    QSaveFile f(ruta);
    if (!f.open(QIODevice::WriteOnly) || f.write(datos) != datos.size() || !f.commit())
        Fallo(QStringLiteral("no se puede escribir %1").arg(ruta));
}

QDate FechaVersion()
{
    // The version date text must be in dd/MM/yyyy form; anything else stops the tool rather than
    // putting an invalid date in the outputs.
    const QDate d = QDate::fromString(FechaVersionTexto(), QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        Fallo(QStringLiteral("la fecha de la versión no se entiende: %1").arg(FechaVersionTexto()));
    return d;
}

// --- Página de manual ---

// Texto para troff: guiones de la línea de órdenes, barras y letras no ASCII escapados.
QString Roff(const QString &texto)
{
    // Works on code points, so characters outside the BMP escape as one unit. A backslash becomes
    // \e, every hyphen \- so options keep a plain hyphen, other ASCII is copied, and the rest
    // becomes \[uXXXX] with at least four uppercase hex digits: ó (U+00F3) gives \[u00F3].
    QString r;
    for (char32_t c : texto.toUcs4()) {
        if (c == U'\\')
            r += QStringLiteral("\\e");
        else if (c == U'-')
            r += QStringLiteral("\\-");
        else if (c < 128)
            r += QChar(char16_t(c));
        else
            r += QStringLiteral("\\[u%1]").arg(QString::number(uint(c), 16).toUpper().rightJustified(4, QLatin1Char('0')));
    }
    // troff would read a line starting with a dot or an apostrophe as a request, so \& is put in
    // front; this matters only for text that lands at the start of an output line.
    if (r.startsWith(QLatin1Char('.')) || r.startsWith(QLatin1Char('\'')))
        r.prepend(QStringLiteral("\\&"));
    return r;
}

// Convierte la ayuda general en secciones de manual sin perder ni cambiar una
// palabra: las líneas de uso van tal cual (sin rellenar), las entradas "nombre
// explicación" como lista y el resto como párrafos.
class tManual {
public:
    // Accumulated troff source; Manual returns it as UTF-8.
    QString texto;

    void Linea(const QString &l) { texto += l + QLatin1Char('\n'); }
    // Starting a section or subsection first returns to fill mode and closes any open list, so no
    // state carries across headings.
    void Seccion(const QString &titulo)
    {
        SinRelleno(false);
        FinLista();
        Linea(QStringLiteral(".SH ") + Roff(titulo));
    }
    void Subseccion(const QString &titulo)
    {
        SinRelleno(false);
        FinLista();
        Linea(QStringLiteral(".SS ") + Roff(titulo));
    }

    void Bloque(const QStringList &lineas)
    {
        // An entry has exactly two leading spaces, then a name optionally followed by one space
        // and an uppercase word, then at least two spaces and the text. For example, "  --x DIR
        // Carpeta" gives the tag "--x DIR" and the text "Carpeta".
        static const QRegularExpression entrada(QStringLiteral("^  (\\S+(?: [A-Z]+)?) {2,}(\\S.*)$"));
        // enParrafo and sangrado track the paragraph open within this block, so consecutive plain
        // lines with the same indentation join one paragraph.
        bool enParrafo = false;
        bool sangrado = false;
        for (const QString &l : lineas) {
            // Usage lines (starting with "velquin ", with "Uso: " or with three spaces) are tested
            // first and copied unfilled, one per output line. A .PP separates them from filled
            // text only when no-fill is not already on.
            const bool uso = l.startsWith(QLatin1String("velquin ")) || l.startsWith(QLatin1String("Uso: ")) ||
                             l.startsWith(QLatin1String("   "));
            if (uso) {
                if (!m_sinRelleno)
                    Linea(QStringLiteral(".PP"));
                SinRelleno(true);
                Linea(Roff(l));
                enParrafo = false;
                continue;
            }
            SinRelleno(false);
            // Entries become .TP items with a bold tag and an indent of 14.
            if (const auto m = entrada.match(l); m.hasMatch()) {
                // Las entradas seguidas, sin renglón en blanco entre ellas.
                if (!m_enLista)
                    Linea(QStringLiteral(".PD 0"));
                m_enLista = true;
                Linea(QStringLiteral(".TP 14"));
                Linea(QStringLiteral("\\fB") + Roff(m.captured(1)) + QStringLiteral("\\fR"));
                Linea(Roff(m.captured(2)));
                enParrafo = false;
                continue;
            }
            // Other lines open a new paragraph when none is open or when the indentation changes:
            // two leading spaces give an indented .IP, none a plain .PP. The text is trimmed and
            // left for troff to fill.
            const bool conSangria = l.startsWith(QLatin1String("  "));
            FinLista();
            if (!enParrafo || conSangria != sangrado) {
                Linea(conSangria ? QStringLiteral(".IP \"\" 4") : QStringLiteral(".PP"));
                enParrafo = true;
                sangrado = conSangria;
            }
            Linea(Roff(l.trimmed()));
        }
        // Ending with fill mode on and the list closed means the next block or section starts from
        // a known state.
        SinRelleno(false);
        FinLista();
    }

private:
    void FinLista()
    {
        // .PD with no argument restores the default paragraph spacing that .PD 0 removed at the
        // start of the list.
        if (m_enLista)
            Linea(QStringLiteral(".PD"));
        m_enLista = false;
    }
    void SinRelleno(bool si)
    {
        // Entering no-fill first closes any list. .nf or .fi is written only when the mode
        // actually changes, so repeated calls add nothing.
        if (si)
            FinLista();
        if (si != m_sinRelleno)
            Linea(si ? QStringLiteral(".nf") : QStringLiteral(".fi"));
        m_sinRelleno = si;
    }
    // m_sinRelleno tracks whether .nf is in effect, and m_enLista whether .PD 0 is.
    bool m_sinRelleno = false;
    bool m_enLista = false;
};

QByteArray Manual(const QString &resumen)
{
    tManual m;
    m.Linea(QStringLiteral(".\\\" Página generada con la ayuda del programa (velquin \\-\\-help): no se edita a mano."));
    // .TH takes the version date in ISO form. .nh turns hyphenation off and .ad l sets left
    // adjustment, so option names are never split or stretched.
    m.Linea(QStringLiteral(".TH VELQUIN 1 \"%1\" \"%2\" \"%3\"")
                .arg(FechaVersion().toString(Qt::ISODate), Roff(TituloPrograma()), Roff(QStringLiteral("Órdenes de usuario"))));
    m.Linea(QStringLiteral(".nh"));
    m.Linea(QStringLiteral(".ad l"));
    m.Seccion(QStringLiteral("NOMBRE"));
    m.Linea(QStringLiteral("velquin \\- ") + Roff(resumen));

    // The general help is cut at blank lines. Block 0 becomes the synopsis and block 1 opens the
    // description. Each block whose first line starts with "velquin " is one command's usage,
    // under a subsection named after its second word: "velquin exportar …" becomes exportar. The
    // per-command heading is added only before the first such block.
    const QStringList bloques = cli::TextoAyudaGeneral().split(QStringLiteral("\n\n"));
    bool enOrdenes = false;
    for (int i = 0; i < bloques.size(); ++i) {
        const QStringList lineas = bloques.at(i).split(QLatin1Char('\n'));
        if (i == 0)
            m.Seccion(QStringLiteral("SINOPSIS"));
        else if (i == 1)
            m.Seccion(QStringLiteral("DESCRIPCIÓN"));
        if (lineas.first().startsWith(QLatin1String("velquin "))) {
            if (!enOrdenes)
                m.Seccion(QStringLiteral("USO DE CADA ORDEN"));
            enOrdenes = true;
            m.Subseccion(lineas.first().section(QLatin1Char(' '), 1, 1));
        }
        m.Bloque(lineas);
    }

    m.Seccion(QStringLiteral("ENTORNO"));
    // These lines use the entry format on purpose, so Bloque renders each one as a tagged list
    // item.
    m.Bloque({QStringLiteral("  VELQUIN_HOME  carpeta del programa en lugar de ~/.local/share/Velquin (pruebas, uso portátil)"),
              QStringLiteral("  VELQUIN_LOCALE  configuración regional (por ejemplo es_ES); por omisión, la del sistema"),
              QStringLiteral("  VELQUIN_CLAVE  clave de acceso para las órdenes que se ejecutan sin terminal")});
    m.Seccion(QStringLiteral("FICHEROS"));
    m.Bloque({QStringLiteral("  ~/.local/share/Velquin/VelquinCasa.opc  opciones del programa"),
              QStringLiteral("  ~/.local/share/Velquin/Datos  carpeta de datos por omisión"),
              QStringLiteral("  ~/.local/share/Velquin/Velquin_errores.txt  registro de errores")});
    return m.texto.toUtf8();
}

// --- Completado de bash ---

struct tCompletadoOrden {
    QString nombre;
    QStringList opciones;                   // "--nombre"
    QStringList conValor;                   // opciones que llevan valor
    QMap<QString, QStringList> elecciones;  // opción → valores posibles
    QStringList ficheros, carpetas;         // opciones cuyo valor es un fichero o una carpeta
    QStringList primeras;                   // palabras del primer argumento
    QMap<QString, QStringList> segundas;    // primera palabra → palabras del segundo
    bool primerFichero = false;             // el primer argumento es un fichero
};

tCompletadoOrden AnalizarOrden(const tOrden &o)
{
    tCompletadoOrden c;
    c.nombre = o.nombre;
    for (const auto &op : o.opciones) {
        // Every declared option is offered with two dashes, and --help is added to every command.
        c.opciones << QStringLiteral("--") + op.nombre;
        if (op.conValor)
            c.conValor << QStringLiteral("--") + op.nombre;
    }
    c.opciones << QStringLiteral("--help");
    for (const QString &op : c.conValor) {
        // Value kinds come from the usage text, where each occurrence of the option followed by a
        // value word is examined. a|b|c becomes a list of choices, DIR a folder, and FICHERO or
        // ARCHIVO a file; other words give no completion. With several occurrences, a later list
        // of choices replaces an earlier one.
        const QRegularExpression re(QRegularExpression::escape(op) + QStringLiteral(" ([A-Za-z0-9|-]+)"));
        auto it = re.globalMatch(o.uso);
        while (it.hasNext()) {
            const QString valor = it.next().captured(1);
            if (valor.contains(QLatin1Char('|')))
                c.elecciones[op] = valor.split(QLatin1Char('|'));
            else if (valor == QLatin1String("DIR"))
                c.carpetas << op;
            else if (valor == QLatin1String("FICHERO") || valor == QLatin1String("ARCHIVO"))
                c.ficheros << op;
        }
    }
    // The same option may appear in several usage lines, hence the duplicate removal.
    c.ficheros.removeDuplicates();
    c.carpetas.removeDuplicates();
    // Argumentos sin opción de cada línea de uso "velquin ORDEN ...".
    static const QRegularExpression signos(QStringLiteral("[\\[\\]()]"));
    for (const QString &l : o.uso.split(QLatin1Char('\n'))) {
        // Only lines of the form "velquin <name> …" are examined. Brackets and parentheses are
        // turned into spaces and the first two words are dropped, leaving the arguments.
        if (!l.startsWith(QStringLiteral("velquin ") + o.nombre + QLatin1Char(' ')))
            continue;
        QStringList fichas = QString(l).replace(signos, QStringLiteral(" ")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        fichas = fichas.mid(2);
        QStringList posicionales;
        for (int i = 0; i < fichas.size(); ++i) {
            const QString &f = fichas.at(i);
            // An option that takes a value is skipped together with its value word, so "--x DIR a"
            // leaves only a as a positional; a lone | separating alternatives is dropped too.
            if (f.startsWith(QLatin1String("--"))) {
                if (c.conValor.contains(f))
                    ++i;
                continue;
            }
            if (f != QLatin1String("|"))
                posicionales << f;
        }
        if (posicionales.isEmpty())
            continue;
        const QString &p0 = posicionales.first();
        // An all-uppercase first argument is a placeholder and is taken as a file name; a
        // lowercase one is a literal word offered as it stands. A lowercase second argument gives
        // the words allowed after that first word, split at |, so "velquin x a b|c" yields
        // primeras a and segundas[a] = b, c.
        if (p0 == p0.toUpper())
            c.primerFichero = true;
        else {
            c.primeras << p0;
            if (posicionales.size() > 1 && posicionales.at(1) != posicionales.at(1).toUpper())
                c.segundas[p0] = posicionales.at(1).split(QLatin1Char('|'));
        }
    }
    return c;
}

// Quotes the words as a single argument for compgen -W.
QString Palabras(const QStringList &l) { return QLatin1Char('\'') + l.join(QLatin1Char(' ')) + QLatin1Char('\''); }

// Builds a case pattern list matching "command word": Casos("x", {"--a", "--b"}) gives 'x --a'|'x
// --b'. Every caller passes a non-empty list.
QString Casos(const QString &orden, const QStringList &valores)
{
    QStringList r;
    for (const QString &v : valores)
        r << QStringLiteral("'%1 %2'").arg(orden, v);
    return r.join(QLatin1Char('|'));
}

QByteArray Completado(const QStringList &opcionesVentanas)
{
    // Each command is analysed once, and the result drives every section of the script in the
    // order of the command table.
    QList<tCompletadoOrden> ordenes;
    QStringList nombres;
    for (const tOrden &o : cli::OrdenesPrograma()) {
        ordenes << AnalizarOrden(o);
        nombres << o.nombre;
    }
    QString s;
    // Fixed helper functions come first. _velquin then completes in stages: the first word, a
    // window option's file, an option's value, option names and finally positional arguments.
    s += QStringLiteral(
        "# Completado de velquin para bash: órdenes, sus opciones y sus valores.\n"
        "# Generado con la tabla de órdenes del programa: no se edita a mano.\n\n"
        "_velquin_ficheros()\n{\n    compopt -o filenames 2>/dev/null\n"
        "    COMPREPLY=($(compgen -f -- \"$1\"))\n}\n\n"
        "_velquin_carpetas()\n{\n    compopt -o filenames 2>/dev/null\n"
        "    COMPREPLY=($(compgen -d -- \"$1\"))\n}\n\n"
        "_velquin()\n{\n"
        "    local cur=${COMP_WORDS[COMP_CWORD]} prev=\n"
        "    (( COMP_CWORD > 0 )) && prev=${COMP_WORDS[COMP_CWORD-1]}\n"
        "    COMPREPLY=()\n"
        "    if (( COMP_CWORD == 1 )); then\n"
        "        case $cur in\n");
    // At position 1, a word starting with a dash gets the global options plus the window options;
    // anything else gets the command names.
    s += QStringLiteral("            -*) COMPREPLY=($(compgen -W %1 -- \"$cur\")) ;;\n")
             .arg(Palabras(QStringList{QStringLiteral("--help"), QStringLiteral("--version")} + opcionesVentanas));
    s += QStringLiteral("            *) COMPREPLY=($(compgen -W %1 -- \"$cur\")) ;;\n").arg(Palabras(nombres));
    s += QStringLiteral("        esac\n        return 0\n    fi\n"
                        "    local orden=${COMP_WORDS[1]}\n"
                        "    case $orden in\n");
    // A window option takes a file as its only argument; any other word starting with a dash ends
    // completion.
    for (const QString &v : opcionesVentanas)
        s += QStringLiteral("        %1) (( COMP_CWORD == 2 )) && _velquin_ficheros \"$cur\"; return 0 ;;\n").arg(v);
    s += QStringLiteral("        -*) return 0 ;;\n    esac\n\n    # Valor de la opción anterior.\n"
                        "    case \"$orden $prev\" in\n");
    for (const tCompletadoOrden &c : ordenes) {
        // sinNada starts with every value option and loses those that got choices, files or
        // folders. The rest still get a case, so completion stops instead of offering option names
        // as their value.
        QStringList sinNada = c.conValor;
        for (auto it = c.elecciones.cbegin(); it != c.elecciones.cend(); ++it) {
            s += QStringLiteral("        %1) COMPREPLY=($(compgen -W %2 -- \"$cur\")); return 0 ;;\n")
                     .arg(Casos(c.nombre, {it.key()}), Palabras(it.value()));
            sinNada.removeAll(it.key());
        }
        if (!c.ficheros.isEmpty())
            s += QStringLiteral("        %1) _velquin_ficheros \"$cur\"; return 0 ;;\n").arg(Casos(c.nombre, c.ficheros));
        if (!c.carpetas.isEmpty())
            s += QStringLiteral("        %1) _velquin_carpetas \"$cur\"; return 0 ;;\n").arg(Casos(c.nombre, c.carpetas));
        for (const QString &f : c.ficheros + c.carpetas)
            sinNada.removeAll(f);
        if (!sinNada.isEmpty())
            s += QStringLiteral("        %1) return 0 ;;\n").arg(Casos(c.nombre, sinNada));
    }
    // A dash at the cursor offers that command's option names, --help included.
    s += QStringLiteral("    esac\n\n    if [[ $cur == -* ]]; then\n        case $orden in\n");
    for (const tCompletadoOrden &c : ordenes)
        s += QStringLiteral("            %1) COMPREPLY=($(compgen -W %2 -- \"$cur\")) ;;\n").arg(c.nombre, Palabras(c.opciones));
    // Counting positionals: from word 2 up to the cursor, options are skipped, and a value option
    // also skips its value. n ends as the number of arguments before the cursor, and primero holds
    // the first of them.
    s += QStringLiteral("        esac\n        return 0\n    fi\n\n"
                        "    # Posición del argumento, sin contar las opciones ni sus valores.\n"
                        "    local i palabra n=0 primero=\n"
                        "    for (( i = 2; i < COMP_CWORD; i++ )); do\n"
                        "        palabra=${COMP_WORDS[i]}\n"
                        "        case \"$orden $palabra\" in\n");
    QStringList saltos;
    for (const tCompletadoOrden &c : ordenes)
        if (!c.conValor.isEmpty())
            saltos << Casos(c.nombre, c.conValor);
    // The value options of all commands share one pattern list; (( i++ )) skips the value word.
    s += QStringLiteral("            %1) (( i++ )); continue ;;\n").arg(saltos.join(QLatin1Char('|')));
    s += QStringLiteral("        esac\n"
                        "        [[ $palabra == -* ]] && continue\n"
                        "        (( n == 0 )) && primero=$palabra\n"
                        "        (( n++ ))\n"
                        "    done\n"
                        "    case \"$orden $n\" in\n");
    for (const tCompletadoOrden &c : ordenes) {
        // n == 0 completes the first argument, and n == 1 the second according to primero; later
        // positions get nothing.
        if (c.primerFichero)
            s += QStringLiteral("        '%1 0') _velquin_ficheros \"$cur\" ;;\n").arg(c.nombre);
        else if (!c.primeras.isEmpty())
            s += QStringLiteral("        '%1 0') COMPREPLY=($(compgen -W %2 -- \"$cur\")) ;;\n")
                     .arg(c.nombre, Palabras(c.primeras));
        if (!c.segundas.isEmpty()) {
            s += QStringLiteral("        '%1 1')\n            case $primero in\n").arg(c.nombre);
            for (auto it = c.segundas.cbegin(); it != c.segundas.cend(); ++it)
                s += QStringLiteral("                %1) COMPREPLY=($(compgen -W %2 -- \"$cur\")) ;;\n")
                         .arg(it.key(), Palabras(it.value()));
            s += QStringLiteral("            esac ;;\n");
        }
    }
    // The function is registered for the velquin command.
    s += QStringLiteral("    esac\n    return 0\n}\n\ncomplete -F _velquin velquin\n");
    return s.toUtf8();
}

// --- Iconos ---

void Iconos(const QString &carpeta)
{
    QDir().mkpath(carpeta);
    // PNG icons come in eight sizes, each drawn at its own side length and named after it, such as
    // 48.png.
    for (int lado : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString ruta = QStringLiteral("%1/%2.png").arg(carpeta).arg(lado);
        if (!DibujoIconoPrograma(lado).save(ruta, "PNG"))
            Fallo(QStringLiteral("no se puede escribir %1").arg(ruta));
    }
    const QString ruta = carpeta + QStringLiteral("/icono.svg");
    QSvgGenerator svg;
    // The SVG goes to a .tmp file first, because its text is patched before the final atomic
    // write.
    svg.setFileName(ruta + QStringLiteral(".tmp"));
    svg.setSize(QSize(64, 64));
    svg.setViewBox(QRect(0, 0, 64, 64));
    svg.setTitle(NombrePrograma());
    {
        // The painter is scoped, so it is destroyed and the SVG finished on disk before the file
        // is read back.
        QPainter p;
        if (!p.begin(&svg))
            Fallo(QStringLiteral("no se puede escribir %1").arg(ruta));
        p.setRenderHint(QPainter::Antialiasing);
        PintarIconoPrograma(p);
    }
    // El tamaño del dibujo en píxeles, no en milímetros de una resolución supuesta.
    QFile tmp(ruta + QStringLiteral(".tmp"));
    if (!tmp.open(QIODevice::ReadOnly))
        Fallo(QStringLiteral("no se puede leer %1").arg(tmp.fileName()));
    QString texto = QString::fromUtf8(tmp.readAll());
    tmp.close();
    tmp.remove();
    static const QRegularExpression medidas(QStringLiteral("<svg width=\"[^\"]*\" height=\"[^\"]*\""));
    // Width and height on the root element are forced to 64 without units, matching the view box;
    // the generic description is replaced too.
    texto.replace(medidas, QStringLiteral("<svg width=\"64\" height=\"64\""));
    texto.replace(QStringLiteral("<desc>Generated with Qt</desc>"), QStringLiteral("<desc>Icono del programa</desc>"));
    // Guardar writes the patched text atomically; the name has no .gz suffix, so it stays
    // uncompressed.
    Guardar(ruta, texto.toUtf8());
}

// --- Plantillas ---

QByteArray Plantilla(const QString &ruta, const QMap<QString, QString> &valores)
{
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        Fallo(QStringLiteral("no se puede leer %1").arg(ruta));
    QString t = QString::fromUtf8(f.readAll());
    // Every known key replaces its @KEY@ markers. Any marker left afterwards, in capitals and
    // underscores, stops the tool and names the first one found, so no template is written with a
    // placeholder still in it.
    for (auto it = valores.cbegin(); it != valores.cend(); ++it)
        t.replace(QLatin1Char('@') + it.key() + QLatin1Char('@'), it.value());
    static const QRegularExpression resto(QStringLiteral("@[A-Z_]+@"));
    if (const auto m = resto.match(t); m.hasMatch())
        Fallo(QStringLiteral("%1: falta el valor de %2").arg(ruta, m.captured(0)));
    return t.toUtf8();
}

} // namespace

int main(int argc, char **argv)
{
    // The platform is offscreen unless one is set, so the icons can be painted without a display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Las fechas de la ayuda, como en España.
    FijarFormatosPrograma(QLocale(QLocale::Spanish, QLocale::Spain));

    QStringList args = app.arguments().mid(1);
    QMap<QString, QString> valores;
    // These values are always available to templates; --valor may add more or replace them.
    valores.insert(QStringLiteral("VERSION"), VersionPrograma());
    valores.insert(QStringLiteral("FECHA_VERSION"), FechaVersion().toString(Qt::ISODate));
    // FECHA_CAMBIOS uses the C locale, so day and month names stay English abbreviations whatever
    // the system locale, in the shape ddd, dd MMM yyyy 00:00:00 +0000.
    valores.insert(QStringLiteral("FECHA_CAMBIOS"),
                   QLocale::c().toString(FechaVersion().startOfDay(Qt::UTC), QStringLiteral("ddd, dd MMM yyyy")) +
                       QStringLiteral(" 00:00:00 +0000"));
    // Returns the argument after position i and moves i past it; a missing value stops the tool
    // and names the option.
    auto siguiente = [&](int &i) {
        if (i + 1 >= args.size())
            Fallo(QStringLiteral("falta el valor de %1").arg(args.at(i)));
        return args.at(++i);
    };
    // Primero los valores: las demás opciones los usan, vengan en el orden que vengan.
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--valor")) {
            const QString v = siguiente(i);
            // KEY=VALUE is split at the first =, so --valor A=b=c stores key A with value b=c; a
            // later --valor for the same key wins.
            valores.insert(v.section(QLatin1Char('='), 0, 0), v.section(QLatin1Char('='), 1));
        } else if (args.at(i) == QLatin1String("--version-esperada")) {
            const QString esperada = siguiente(i);
            // Stops the tool when the expected version differs from the program's.
            if (esperada != VersionPrograma())
                Fallo(QStringLiteral("la versión del proyecto (%1) no es la del programa (%2)").arg(esperada, VersionPrograma()));
        }
    }
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        // Second pass: --valor and --version-esperada were handled already and are skipped with
        // their values. The other options run in the order given, so several outputs can be
        // produced in one call, and anything unknown stops the tool.
        if (a == QLatin1String("--valor") || a == QLatin1String("--version-esperada"))
            ++i;
        else if (a == QLatin1String("--manual"))
            Guardar(siguiente(i), Manual(valores.value(QStringLiteral("RESUMEN"))));
        else if (a == QLatin1String("--completado"))
            Guardar(siguiente(i), Completado({QStringLiteral("--restaurar")}));
        else if (a == QLatin1String("--iconos"))
            Iconos(siguiente(i));
        else if (a == QLatin1String("--plantilla")) {
            // --plantilla takes the template path first and the output path second.
            const QString entrada = siguiente(i);
            Guardar(siguiente(i), Plantilla(entrada, valores));
        } else
            Fallo(QStringLiteral("opción desconocida: %1").arg(a));
    }
    return 0;
}
