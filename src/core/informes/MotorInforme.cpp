/*
 * Lays out banded reports page by page. A definition draws each band on a tLienzoBanda, which
 * records positioned elements, trims text to its width with an ellipsis and tracks the band's
 * height. tProductorInforme walks the definition's records with the state machine in Generar,
 * which yields opening, group header, detail, group footer and summary bands into a look-ahead
 * queue. ProducirPagina frames each page with page header, title and column header, takes queued
 * bands while they fit above the space kept for the page footer, and repeats the open group's
 * header on new pages. NumerarRegistro turns each band's local CSV row numbers into consecutive
 * record numbers across the whole document.
 */
#include "core/informes/MotorInforme.h"

#include <algorithm>

namespace velquin {

// Entries are read by position: entry i is the style for tEstiloInforme value i, so reordering
// them changes every report that uses these indices.
QVector<tEstiloTexto> EstilosInforme()
{
    return {
        {9.0, false, false}, // EstiloNormal
        {9.0, true, false},  // EstiloNegrita
        {9.0, false, true},  // EstiloCursiva
        {11.0, true, false}, // EstiloTitulo
        {8.0, false, false}, // EstiloCabecera
        {8.0, true, false},  // EstiloCabeceraNegrita
    };
}

// ------------------------------------------------------------------ Lienzo

tLienzoBanda::tLienzoBanda(tMedidorTexto &medidor, const QVector<tEstiloTexto> &estilos, double anchoUtil,
                           tBanda banda)
    : m_medidor(medidor), m_estilos(estilos), m_anchoUtil(anchoUtil), m_banda(banda)
{
    m_elementos.reserve(16);
}

double tLienzoBanda::AltoLinea(int estilo) const
{
    // QVector::value gives a default-constructed style for an index outside the list instead of
    // failing.
    return m_medidor.AltoLinea(m_estilos.value(estilo));
}

QString tLienzoBanda::Recortar(const QString &original, double ancho, int estilo) const
{
    // Line breaks and tabs become spaces so the text is measured and drawn as a single line.
    QString texto = original;
    for (QChar &c : texto)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t'))
            c = QLatin1Char(' ');
    const tEstiloTexto e = m_estilos.value(estilo);
    ancho += 1e-6; // las medidas suman décimas que no son exactas
    // Fast path: text that already fits is returned whole, with only its control characters
    // replaced.
    if (m_medidor.Ancho(texto, e) <= ancho)
        return texto;
    const QString puntos = QStringLiteral("…");
    // El prefijo más largo que cabe con los puntos suspensivos (búsqueda binaria).
    int bajo = 0;
    int alto = int(texto.size());
    while (bajo < alto) {
        const int medio = (bajo + alto + 1) / 2;
        // The prefix is trimmed before measuring so trailing spaces before the ellipsis take no
        // width.
        if (m_medidor.Ancho(texto.left(medio).trimmed() + puntos, e) <= ancho)
            bajo = medio;
        else
            alto = medio - 1;
    }
    // No se parte un par sustituto.
    if (bajo > 0 && bajo < texto.size() && texto.at(bajo).isLowSurrogate())
        --bajo;
    // When not even one character fits, the ellipsis alone is returned if it fits, otherwise an
    // empty string.
    if (bajo == 0)
        return m_medidor.Ancho(puntos, e) <= ancho ? puntos : QString();
    return texto.left(bajo).trimmed() + puntos;
}

void tLienzoBanda::Texto(double x, double y, double ancho, const QString &texto, int estilo,
                         tAlineacion alineacion, int columna)
{
    tElementoPagina e;
    e.tipo = tElementoPagina::Texto;
    e.estilo = quint8(estilo);
    e.alineacion = alineacion;
    e.banda = m_banda;
    e.columna = qint16(columna);
    e.x = x;
    e.y = y;
    e.ancho = ancho;
    e.alto = AltoLinea(estilo);
    // Trimming happens here, so e.texto is what the page shows.
    e.texto = Recortar(texto, ancho, estilo);
    // El CSV lleva el texto entero aunque en la página no quepa.
    if (columna >= 0 && e.texto != texto) {
        e.csv = tElementoPagina::CsvPropio;
        e.valorCsv = texto;
    }
    // m_filaCsv starts at 0 and grows with NuevaFilaCsv; NumerarRegistro later shifts it to a
    // document-wide record number.
    e.registro = m_filaCsv; // fila dentro de la banda: el productor la numera
    // The band grows down to the lowest bottom edge drawn so far.
    m_fondo = std::max(m_fondo, y + e.alto);
    m_elementos.append(std::move(e));
}

void tLienzoBanda::TextoConValor(double x, double y, double ancho, const QString &texto, const QString &valorCsv,
                                 int estilo, tAlineacion alineacion, int columna)
{
    Texto(x, y, ancho, texto, estilo, alineacion, columna);
    // Without a CSV column the alternative value is dropped and the element stays out of the CSV.
    if (columna >= 0) {
        m_elementos.last().csv = tElementoPagina::CsvPropio;
        m_elementos.last().valorCsv = valorCsv;
    }
}

void tLienzoBanda::Numero(double x, double y, double ancho, const QString &texto, const QString &numero, int estilo,
                          tAlineacion alineacion, int columna)
{
    Texto(x, y, ancho, texto, estilo, alineacion, columna);
    if (columna >= 0) {
        m_elementos.last().csv = tElementoPagina::CsvNumero;
        m_elementos.last().valorCsv = numero;
    }
}

void tLienzoBanda::Linea(double x1, double y1, double x2, double y2)
{
    tElementoPagina e;
    e.tipo = tElementoPagina::Linea;
    e.banda = m_banda;
    e.registro = m_filaCsv;
    e.x = x1;
    e.y = y1;
    // A line is stored as start point plus offsets; they are negative for lines drawn leftwards or
    // upwards, which is why the bottom edge takes the larger of y1 and y2.
    e.ancho = x2 - x1;
    e.alto = y2 - y1;
    m_fondo = std::max({m_fondo, y1, y2});
    m_elementos.append(e);
}

void tLienzoBanda::Caja(double x, double y, double ancho, double alto)
{
    tElementoPagina e;
    e.tipo = tElementoPagina::Caja;
    e.banda = m_banda;
    e.registro = m_filaCsv;
    e.x = x;
    e.y = y;
    e.ancho = ancho;
    e.alto = alto;
    m_fondo = std::max(m_fondo, y + alto);
    m_elementos.append(e);
}

void tLienzoBanda::FijarAlto(double alto)
{
    m_altoFijado = alto;
}

double tLienzoBanda::Alto() const
{
    // The fixed height only acts as a minimum; content drawn lower still makes the band taller.
    return std::max(m_altoFijado, m_fondo);
}

// ------------------------------------------------------------------- Sumas

void tSumasInforme::Sumar(int indice, Dinero valor)
{
    // Negative indices are ignored, so callers can pass -1 for amounts that are not summed.
    if (indice < 0)
        return;
    // Both vectors grow together, so they always have the same size; Grupo and Total return a
    // default-constructed Dinero for an index never summed.
    if (indice >= m_total.size()) {
        m_total.resize(indice + 1);
        m_grupo.resize(indice + 1);
    }
    m_grupo[indice] += valor;
    m_total[indice] += valor;
}

Dinero tSumasInforme::Grupo(int indice) const
{
    return m_grupo.value(indice);
}

Dinero tSumasInforme::Total(int indice) const
{
    return m_total.value(indice);
}

void tSumasInforme::ReiniciarGrupo()
{
    // fill keeps the vector's size, so only the group values are zeroed and the totals remain.
    m_grupo.fill(Dinero());
}

void tSumasInforme::Reiniciar()
{
    m_grupo.clear();
    m_total.clear();
}

// --------------------------------------------------------------- Productor

tProductorInforme::tProductorInforme(tDefinicionInforme &definicion, tMedidorTexto &medidor)
    : m_def(definicion), m_medidor(medidor), m_documento(std::make_shared<tDocumentoInforme>())
{
    m_documento->titulo = m_def.TituloDocumento();
    m_documento->estilos = m_def.Estilos();
    m_documento->columnas = m_def.ColumnasCsv();
    m_documento->anchoPapel = m_def.AnchoPapel();
    m_documento->altoPapel = m_def.AltoPapel();
    m_margenes = m_def.Margenes();
    // With the default 210 mm paper and 15 mm side margins this gives 180 mm.
    m_anchoUtil = m_documento->anchoPapel - m_margenes.izquierda - m_margenes.derecha;
}

tProductorInforme::tBandaHecha tProductorInforme::Dibujar(tBanda banda, int pagina)
{
    // A new canvas for each band; it holds a reference to the document's styles, which outlive it.
    tLienzoBanda lienzo(m_medidor, m_documento->estilos, m_anchoUtil, banda);
    switch (banda) {
    case tBanda::CabeceraPagina: m_def.CabeceraPagina(lienzo, pagina); break;
    case tBanda::Titulo: m_def.Titulo(lienzo); break;
    case tBanda::CabeceraColumnas: m_def.CabeceraColumnas(lienzo); break;
    case tBanda::CabeceraGrupo: m_def.CabeceraGrupo(lienzo); break;
    case tBanda::Detalle: m_def.Detalle(lienzo); break;
    case tBanda::PieGrupo: m_def.PieGrupo(lienzo); break;
    case tBanda::Resumen: m_def.Resumen(lienzo); break;
    case tBanda::PiePagina: m_def.PiePagina(lienzo, pagina); break;
    case tBanda::Apertura: m_def.Apertura(lienzo); break;
    }
    tBandaHecha b;
    b.banda = banda;
    b.alto = lienzo.Alto();
    b.elementos = lienzo.Elementos();
    NumerarRegistro(b);
    return b;
}

// Cada detalle es una fila del CSV; la apertura y el resumen dan las suyas si llevan
// columnas. Las filas de la banda pasan a números de registro seguidos.
void tProductorInforme::NumerarRegistro(tBandaHecha &b)
{
    // Detail bands always make CSV rows; opening and summary bands only when some element carries
    // a column.
    const bool filas = b.banda == tBanda::Detalle ||
                       ((b.banda == tBanda::Apertura || b.banda == tBanda::Resumen) &&
                        std::any_of(b.elementos.cbegin(), b.elementos.cend(),
                                    [](const tElementoPagina &e) { return e.columna >= 0; }));
    if (!filas) {
        for (tElementoPagina &e : b.elementos)
            e.registro = -1;
        return;
    }
    // Example: with m_registro at 10 and a band whose elements use local rows 0 to 2, they become
    // 10 to 12 and m_registro becomes 13. A detail with no elements still consumes one number.
    qint32 ultima = 0;
    for (tElementoPagina &e : b.elementos) {
        ultima = std::max(ultima, e.registro);
        e.registro += m_registro;
    }
    m_registro += ultima + 1;
}

std::optional<tProductorInforme::tBandaHecha> tProductorInforme::Generar()
{
    // Read once per call; the step machine below relies on it not changing between records.
    const bool grupos = m_def.ConGrupos();
    for (;;) {
        switch (m_paso) {
        case LeerPrimero:
            // The first Siguiente runs before the opening band is drawn, so Apertura already sees
            // the first record if there is one.
            m_hayRegistro = m_def.Siguiente();
            m_paso = EmitirApertura;
            continue;
        case EmitirApertura: {
            // The next step is chosen before drawing, so an empty opening can simply continue into
            // it.
            m_paso = !m_hayRegistro ? EmitirResumen : grupos ? EmitirCabeceraGrupo : EmitirDetalle;
            tBandaHecha apertura = Dibujar(tBanda::Apertura);
            // An opening with no elements and no fixed height is not queued.
            if (apertura.elementos.isEmpty() && apertura.alto <= 0)
                continue;
            return apertura;
        }
        case EmitirCabeceraGrupo:
            // The key of the group's first record is saved to detect where the group ends.
            m_clave = m_def.ClaveGrupo();
            m_paso = EmitirDetalle;
            return Dibujar(tBanda::CabeceraGrupo);
        case EmitirDetalle:
            m_paso = Avanzar;
            return Dibujar(tBanda::Detalle);
        case Avanzar:
            m_hayRegistro = m_def.Siguiente();
            // A group closes when records run out or the key changes; its footer is drawn with the
            // next record already current.
            if (grupos && (!m_hayRegistro || m_def.ClaveGrupo() != m_clave))
                m_paso = EmitirPieGrupo;
            else
                m_paso = m_hayRegistro ? EmitirDetalle : EmitirResumen;
            continue;
        case EmitirPieGrupo: {
            tBandaHecha pie = Dibujar(tBanda::PieGrupo);
            // Group sums are cleared only after the footer has been drawn, so the footer reads the
            // finished group.
            m_def.Sumas.ReiniciarGrupo();
            m_paso = m_hayRegistro ? EmitirCabeceraGrupo : EmitirResumen;
            return pie;
        }
        case EmitirResumen:
            m_paso = Fin;
            return Dibujar(tBanda::Resumen);
        case Fin:
            // Once finished, every later call also returns nullopt.
            return std::nullopt;
        }
    }
}

const tProductorInforme::tBandaHecha *tProductorInforme::Mirar(size_t cual)
{
    // Bands are generated lazily until the queue holds index cual; nullptr means the report ends
    // before that many bands.
    while (m_cola.size() <= cual) {
        std::optional<tBandaHecha> b = Generar();
        if (!b)
            return nullptr;
        m_cola.push_back(std::move(*b));
    }
    return &m_cola[cual];
}

void tProductorInforme::Colocar(tPaginaInforme &pagina, const tBandaHecha &b, double &y)
{
    // Elements keep band-relative positions; the page adds the left margin and the current y.
    for (const tElementoPagina &e : b.elementos)
        pagina.Anadir(e, m_margenes.izquierda, y);
    y += b.alto;
}

bool tProductorInforme::ProducirPagina()
{
    if (m_estado == Terminado)
        return false;
    // First call only: sums start at zero and the footer is measured once, with page 1, to reserve
    // its height on every page.
    if (m_estado == Preparado) {
        m_estado = Procesando;
        m_def.Sumas.Reiniciar();
        m_altoPie = Dibujar(tBanda::PiePagina, 1).alto;
    }
    ++m_pagina;
    tPaginaInforme pagina;
    // The page is filled from the top margin down, in the order page header, title, column header.
    double y = m_margenes.arriba;
    Colocar(pagina, Dibujar(tBanda::CabeceraPagina, m_pagina), y);
    if (m_pagina == 1 || m_def.TituloEnCadaPagina())
        Colocar(pagina, Dibujar(tBanda::Titulo), y);
    Colocar(pagina, Dibujar(tBanda::CabeceraColumnas), y);
    // Lowest y that bands may reach. Example: 297 - 20 - a 5 mm footer = 272 mm.
    const double limite = m_documento->altoPapel - m_margenes.abajo - m_altoPie;

    // El grupo que sigue abierto repite su cabecera, salvo que la página empiece con otro grupo.
    const tBandaHecha *primera = Mirar(0);
    // When the first pending band is a new group header, the stored header would be a duplicate of
    // an ended group, so it is not repeated.
    if (m_cabeceraGrupo && primera && primera->banda != tBanda::CabeceraGrupo)
        Colocar(pagina, *m_cabeceraGrupo, y);

    bool conDatos = false;
    bool acabado = false;
    for (;;) {
        const tBandaHecha *b = Mirar(0);
        if (!b) {
            acabado = true;
            break;
        }
        // The 1e-6 tolerance matches the one used when trimming text, for sums of inexact
        // decimals.
        double necesita = b->alto;
        // Una cabecera de grupo no se queda sola al pie de la página.
        if (b->banda == tBanda::CabeceraGrupo)
            if (const tBandaHecha *siguiente = Mirar(1))
                necesita += siguiente->alto;
        b = &m_cola.front(); // Mirar(1) puede haber movido la cola
        // conDatos lets the first band go on the page even if it is too tall, so an oversized band
        // cannot cause endless empty pages.
        if (conDatos && y + necesita > limite + 1e-6)
            break;
        // The open group's header is kept to repeat it at the top of following pages; its footer
        // clears it.
        if (b->banda == tBanda::CabeceraGrupo)
            m_cabeceraGrupo = *b;
        else if (b->banda == tBanda::PieGrupo)
            m_cabeceraGrupo.reset();
        Colocar(pagina, *b, y);
        m_cola.pop_front();
        conDatos = true;
    }
    // The footer is placed at the limit, not under the last band, so it sits at the same height on
    // every page.
    double yPie = limite;
    Colocar(pagina, Dibujar(tBanda::PiePagina, m_pagina), yPie);
    m_documento->AnadirPagina(std::move(pagina));
    // The report ends only when the generator ran dry during this page, so no empty trailing page
    // is produced.
    if (acabado)
        m_estado = Terminado;
    return true;
}

void tProductorInforme::ProducirTodo()
{
    // Each pass builds one page; the loop stops when ProducirPagina reports nothing left.
    while (ProducirPagina()) {
    }
}

} // namespace velquin
