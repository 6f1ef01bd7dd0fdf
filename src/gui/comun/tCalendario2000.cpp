/*
 * This widget paints a month as a 7x7 grid driven by one selected date. Celda describes each cell
 * from m_fecha, the locale's column layout and today's date. RectCelda and CeldaEn map between
 * cells and pixels, and paintEvent draws whatever Celda returns. Mouse and keys change the date
 * only through FijarFecha, which repaints and emits CambioFecha.
 */
#include "gui/comun/tCalendario2000.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "core/comun/Entorno.h"
#include "core/comun/Reloj.h"
#include "core/comun/TextoEsp.h"

namespace velquin {

namespace {
const QColor kGrisNombres(199, 199, 199);
const QColor kLineas(220, 220, 220);
} // namespace

tCalendario2000::tCalendario2000(QWidget *padre) : QWidget(padre)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    ColorFontFiesta = palette().color(QPalette::Text);
    AplicarLocale(LocalePrograma());
    m_fecha = Hoy();
}

// Qt numbers Monday 1 to Sunday 7, so d runs from 0 for Monday to 6 for Sunday, and m_primerDia
// restates it with Sunday as 0. Monday first gives m_primerDia 1, Saturday column 5 and Sunday
// column 6. Sunday first gives 0, 6 and 0.
void tCalendario2000::AplicarLocale(const QLocale &locale)
{
    m_locale = locale;
    // Cifra del primer día: 0 lunes ... 6 domingo; la cuadrícula cuenta desde el domingo.
    const int d = int(locale.firstDayOfWeek()) - 1;
    m_primerDia = (d + 1) % 7;
    m_colSabado = 6 - m_primerDia;
    m_colDomingo = (7 - m_primerDia) % 7;
    update();
}

void tCalendario2000::FijarFecha(const QDate &fecha)
{
    // Invalid or unchanged dates are ignored, so CambioFecha fires only on a real change.
    if (!fecha.isValid() || fecha == m_fecha)
        return;
    m_fecha = fecha;
    update();
    Q_EMIT CambioFecha(m_fecha);
}

// addMonths falls back to the month's last day when the day does not exist, so 31 January plus one
// month is the end of February.
void tCalendario2000::MesAnterior() { FijarFecha(m_fecha.addMonths(-1)); }
void tCalendario2000::MesSiguiente() { FijarFecha(m_fecha.addMonths(1)); }
void tCalendario2000::AnioAnterior() { FijarFecha(m_fecha.addYears(-1)); }
void tCalendario2000::AnioSiguiente() { FijarFecha(m_fecha.addYears(1)); }

// Example with Monday first: a month starting on Wednesday gives (3 - 1 + 7) % 7 = 2. One starting
// on Sunday gives (0 - 1 + 7) % 7 = 6, the last column.
int tCalendario2000::Desplazamiento() const
{
    const QDate primero(m_fecha.year(), m_fecha.month(), 1);
    const int diaSemana = primero.dayOfWeek() % 7; // 0 domingo
    return (diaSemana - m_primerDia + 7) % 7;
}

int tCalendario2000::DiaEnCelda(int columna, int fila) const
{
    if (fila < 1 || fila >= kFilas || columna < 0 || columna >= kColumnas)
        return 0;
    // With offset 2, row 1 column 2 gives 1, and column 0 gives -1, which returns 0. The 42 day
    // cells cover the worst case, an offset of 6 plus 31 days.
    const int dia = (fila - 1) * kColumnas + columna - Desplazamiento() + 1;
    return dia >= 1 && dia <= m_fecha.daysInMonth() ? dia : 0;
}

tCalendario2000::tCelda tCalendario2000::Celda(int columna, int fila) const
{
    tCelda c;
    c.fondo = palette().color(QPalette::Base);
    c.colorTexto = palette().color(QPalette::Text);
    if (fila == 0) {
        const int diaSemana = (m_primerDia + columna) % 7; // 0 domingo
        // dayName expects 1 for Monday to 7 for Sunday, so the Sunday-based 0 becomes 7.
        c.texto = PrimeraMayuscula(m_locale.dayName(diaSemana == 0 ? 7 : diaSemana, QLocale::ShortFormat));
        c.fondo = kGrisNombres;
        return c;
    }
    c.dia = DiaEnCelda(columna, fila);
    if (c.dia == 0)
        return c;
    c.texto = QString::number(c.dia);
    // Weekend colour follows the column, and the selection colours below override it.
    if (columna == m_colSabado || columna == m_colDomingo)
        c.colorTexto = ColorFontFiesta;
    if (c.dia == m_fecha.day() && fMarcarDiaSelec) {
        c.seleccionada = true;
        c.fondo = palette().color(QPalette::Highlight);
        c.colorTexto = palette().color(QPalette::HighlightedText);
    }
    // The today mark is set independently of selection, so a selected today is both highlighted
    // and circled.
    c.hoy = QDate(m_fecha.year(), m_fecha.month(), c.dia) == Hoy();
    return c;
}

QRect tCalendario2000::RectCelda(int columna, int fila) const
{
    // Integer division spreads the leftover pixels so cells touch without gaps. At width 100 the
    // edges fall at 0, 14, 28 and so on up to 85 and 100.
    const int x0 = columna * width() / kColumnas;
    const int x1 = (columna + 1) * width() / kColumnas;
    const int y0 = fila * height() / kFilas;
    const int y1 = (fila + 1) * height() / kFilas;
    return QRect(x0, y0, x1 - x0, y1 - y0);
}

QPoint tCalendario2000::CeldaEn(const QPoint &p) const
{
    if (!rect().contains(p))
        return QPoint(-1, -1);
    return QPoint(qMin(kColumnas - 1, p.x() * kColumnas / qMax(1, width())),
                  qMin(kFilas - 1, p.y() * kFilas / qMax(1, height())));
}

QSize tCalendario2000::sizeHint() const
{
    const int alto = fontMetrics().height() + 10;
    // A row is the font height plus 10. A column is the wider of 1.5 rows or "Mié" plus 12.
    return QSize(kColumnas * qMax(alto * 3 / 2, fontMetrics().horizontalAdvance(QStringLiteral("Mié")) + 12),
                 kFilas * alto);
}

QSize tCalendario2000::minimumSizeHint() const
{
    return QSize(kColumnas * (fontMetrics().horizontalAdvance(QStringLiteral("00")) + 6),
                 kFilas * (fontMetrics().height() + 2));
}

void tCalendario2000::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Base));
    QFont normal = font();
    normal.setBold(false);
    for (int fila = 0; fila < kFilas; ++fila) {
        for (int col = 0; col < kColumnas; ++col) {
            const tCelda c = Celda(col, fila);
            const QRect r = RectCelda(col, fila);
            p.fillRect(r, c.fondo);
            p.setPen(kLineas);
            p.drawRect(r.adjusted(0, 0, -1, -1));
            if (c.texto.isEmpty())
                continue;
            QFont f = normal;
            f.setBold(c.negrita);
            p.setFont(f);
            p.setPen(c.colorTexto);
            p.drawText(r, Qt::AlignCenter, c.texto);
            if (c.seleccionada && hasFocus()) {
                p.setPen(QPen(palette().color(QPalette::HighlightedText), 1, Qt::DotLine));
                p.drawRect(r.adjusted(2, 2, -3, -3));
            }
            if (c.hoy) {
                // save/restore keeps the antialiasing and red pen from carrying into later cells.
                p.save();
                p.setRenderHint(QPainter::Antialiasing);
                p.setPen(QPen(Qt::red, 2));
                p.setBrush(Qt::NoBrush);
                p.drawEllipse(QRectF(r).adjusted(1.5, 1.5, -1.5, -1.5));
                p.restore();
            }
        }
    }
}

void tCalendario2000::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(e);
    const QPoint celda = CeldaEn(e->position().toPoint());
    const int dia = DiaEnCelda(celda.x(), celda.y());
    // The name row, empty cells and points outside the grid all give day 0 and are ignored.
    if (dia > 0)
        FijarFecha(QDate(m_fecha.year(), m_fecha.month(), dia));
}

void tCalendario2000::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return QWidget::mouseDoubleClickEvent(e);
    const QPoint celda = CeldaEn(e->position().toPoint());
    const int dia = DiaEnCelda(celda.x(), celda.y());
    if (dia > 0) {
        FijarFecha(QDate(m_fecha.year(), m_fecha.month(), dia));
        // This is emitted even when the day was already selected and FijarFecha did nothing.
        Q_EMIT DobleClicDia();
    }
}

void tCalendario2000::keyPressEvent(QKeyEvent *e)
{
    // Las flechas mueven el día dentro del mes.
    int paso = 0;
    switch (e->key()) {
    case Qt::Key_Left: paso = -1; break;
    case Qt::Key_Right: paso = 1; break;
    case Qt::Key_Up: paso = -7; break;
    case Qt::Key_Down: paso = 7; break;
    default: return QWidget::keyPressEvent(e);
    }
    const QDate nueva = m_fecha.addDays(paso);
    // A move that would leave the month is dropped, so on day 3, Up does nothing.
    if (nueva.month() == m_fecha.month() && nueva.year() == m_fecha.year())
        FijarFecha(nueva);
}

} // namespace velquin
