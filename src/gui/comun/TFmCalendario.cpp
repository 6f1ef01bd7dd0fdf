/*
 * Builds a fixed-size date picker around a tCalendario2000 grid, whose date every control changes
 * and whose CambioFecha signal rewrites the date-in-words label. Arrow buttons move the grid by
 * month or year. The checkable Mes and Año buttons, or the M and O keys, open hidden month and
 * year lists. A list is applied by a click, Enter, losing focus or Aceptar, all through
 * AplicarLista. The m_aplicando flag blocks re-entry, because hiding a focused list raises the
 * FocusOut that calls it again. The today button's text is refreshed on show and on activation, so
 * it follows Hoy() while the dialog stays in use.
 */
#include "gui/comun/TFmCalendario.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>

#include "core/comun/Entorno.h"
#include "core/comun/FormatosPrograma.h"
#include "core/comun/Reloj.h"
#include "core/comun/TextoEsp.h"
#include "gui/comun/UtilControles.h"
#include "gui/comun/tCalendario2000.h"
#include "gui/comun/tRepButton.h"
#include "gui/comun/IconosUtilidades.h"

namespace velquin {

namespace {

const QColor kAzulMarino(0, 0, 128);

const char *const kMeses[] = {"Enero", "Febrero", "Marzo",     "Abril",   "Mayo",      "Junio",
                              "Julio", "Agosto",  "Septiembre", "Octubre", "Noviembre", "Diciembre"};

// Builds the first of the month, which is always valid, to learn the month's length, then clamps
// the day to it. For example, day 31 moved to February 2024 gives 29 February 2024.
QDate ConDiaValido(int anio, int mes, int dia)
{
    const QDate primero(anio, mes, 1);
    return QDate(anio, mes, qMin(dia, primero.daysInMonth()));
}

} // namespace

// Takes the month name in the program locale's long standalone form and passes it through
// PrimeraMayuscula. The day is not padded; the year is zero-padded to at least four digits.
QString TFmCalendario::FechaEnPalabras(const QDate &fecha)
{
    const QString mes = PrimeraMayuscula(LocalePrograma().standaloneMonthName(fecha.month(), QLocale::LongFormat));
    return QStringLiteral("%1 de %2 de %3").arg(fecha.day()).arg(mes).arg(fecha.year(), 4, 10, QLatin1Char('0'));
}

TFmCalendario::TFmCalendario(QWidget *padre) : QDialog(padre)
{
    setObjectName(QStringLiteral("FmCalendario"));
    setWindowTitle(QStringLiteral("Seleccionar una fecha"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(kAnchoCliente, kAltoCliente);

    // Fecha elegida en palabras sobre un panel azul marino.
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("PnlFecha"));
    panel->setGeometry(0, 0, kAnchoCliente, 42);
    QPalette pp = panel->palette();
    pp.setColor(QPalette::Window, kAzulMarino);
    pp.setColor(QPalette::WindowText, Qt::white);
    panel->setPalette(pp);
    panel->setAutoFillBackground(true);
    m_lblFecha = new QLabel(panel);
    m_lblFecha->setObjectName(QStringLiteral("LblFecha"));
    m_lblFecha->setGeometry(0, 0, kAnchoCliente, 42);
    m_lblFecha->setAlignment(Qt::AlignCenter);
    QFont fl = m_lblFecha->font();
    fl.setPointSize(13);
    fl.setBold(true);
    m_lblFecha->setFont(fl);
    m_lblFecha->setToolTip(QStringLiteral("Fecha seleccionada"));

    // Flechas que se repiten.
    auto flecha = [this](const char *nombre, const char *pista, bool derecha, bool doble, int x) {
        auto *b = new tRepButton(this);
        b->setObjectName(QString::fromLatin1(nombre));
        b->setToolTip(QString::fromUtf8(pista));
        b->setIcon(IconoFlecha(derecha, doble));
        b->setGeometry(x, 52, 32, 28);
        b->fRepeticion = true;
        b->RepeatPause = 100;
        return b;
    };
    m_btnAnoAnt = flecha("BtnAnoAnt", "Año anterior", false, true, 10);
    m_btnMesAnt = flecha("BtnMesAnt", "Mes anterior", false, false, 44);
    // The right arrows mirror the left pair. 382 − 76 = 306 and 382 − 42 = 340, so the last arrow
    // ends at 372, leaving the same 10 px margin as the first at x = 10.
    m_btnMesSig = flecha("BtnMesSig", "Mes siguiente", true, false, kAnchoCliente - 76);
    m_btnAnoSig = flecha("BtnAnoSig", "Año siguiente", true, true, kAnchoCliente - 42);

    m_btnMes = new QPushButton(QStringLiteral("&Mes"), this);
    m_btnMes->setObjectName(QStringLiteral("BtnMes"));
    m_btnMes->setToolTip(QStringLiteral("Cambiar el mes"));
    m_btnAnio = new QPushButton(QStringLiteral("Añ&o"), this);
    m_btnAnio->setObjectName(QStringLiteral("BtnAnio"));
    m_btnAnio->setToolTip(QStringLiteral("Cambiar el año"));
    m_btnMes->setGeometry(98, 52, 88, 28);
    m_btnAnio->setGeometry(196, 52, 88, 28);
    // They have NoFocus so that clicking them does not pull focus out of an open list, which would
    // apply it through the FocusOut branch of eventFilter.
    for (QPushButton *b : {m_btnMes, m_btnAnio}) {
        b->setCheckable(true);
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
    }

    m_cal = new tCalendario2000(this);
    m_cal->setObjectName(QStringLiteral("Cal2000"));
    m_cal->setGeometry(10, 88, kAnchoCliente - 20, 194);
    m_cal->ColorFontFiesta = Qt::red;

    m_btnFechaHoy = new QPushButton(this);
    m_btnFechaHoy->setObjectName(QStringLiteral("BtnFechaHoy"));
    m_btnFechaHoy->setToolTip(QStringLiteral("Seleccionar la fecha de hoy"));
    m_btnFechaHoy->setGeometry(10, 292, 184, 28);
    m_btnFechaHoy->setAutoDefault(false);
    m_btnAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    m_btnAceptar->setObjectName(QStringLiteral("BtnAceptar"));
    m_btnAceptar->setGeometry(kAnchoCliente - 192, 292, 88, 28);
    m_btnAceptar->setDefault(true);
    m_btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    m_btnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    m_btnCancelar->setGeometry(kAnchoCliente - 98, 292, 88, 28);
    m_btnCancelar->setAutoDefault(false);

    // Listas de meses y años, ocultas hasta que se abren.
    m_lbMeses = new QListWidget(this);
    m_lbMeses->setObjectName(QStringLiteral("lbMeses"));
    m_lbMeses->setToolTip(QStringLiteral("Seleccionar un mes"));
    // kMeses is in calendar order, so list row = month − 1. The year list runs from kPrimerAnio to
    // kUltimoAnio, so year row = year − kPrimerAnio.
    for (const char *mes : kMeses)
        m_lbMeses->addItem(QString::fromUtf8(mes));
    m_lbAnios = new QListWidget(this);
    m_lbAnios->setObjectName(QStringLiteral("lbAnios"));
    m_lbAnios->setToolTip(QStringLiteral("Seleccionar un año"));
    for (int anio = kPrimerAnio; anio <= kUltimoAnio; ++anio)
        m_lbAnios->addItem(QString::number(anio));
    for (QListWidget *l : {m_lbMeses, m_lbAnios}) {
        l->hide();
        l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The filter lets Enter and FocusOut on the lists reach AplicarLista; itemClicked covers
        // the mouse.
        l->installEventFilter(this);
        connect(l, &QListWidget::itemClicked, this, [this, l] { AplicarLista(l); });
    }

    connect(m_cal, &tCalendario2000::CambioFecha, this,
            [this](const QDate &f) { m_lblFecha->setText(FechaEnPalabras(f)); });
    // A double-click goes through Aceptar's click rather than accept(), so an open list is still
    // applied first.
    connect(m_cal, &tCalendario2000::DobleClicDia, m_btnAceptar, &QPushButton::click);
    // Each arrow closes any open list before moving the date, so no list is left showing the
    // previous month or year.
    connect(m_btnMesAnt, &tRepButton::clicked, this, [this] { CerrarListas(); m_cal->MesAnterior(); });
    connect(m_btnMesSig, &tRepButton::clicked, this, [this] { CerrarListas(); m_cal->MesSiguiente(); });
    connect(m_btnAnoAnt, &tRepButton::clicked, this, [this] { CerrarListas(); m_cal->AnioAnterior(); });
    connect(m_btnAnoSig, &tRepButton::clicked, this, [this] { CerrarListas(); m_cal->AnioSiguiente(); });
    connect(m_btnFechaHoy, &QPushButton::clicked, this, [this] { CerrarListas(); m_cal->FijarFecha(Hoy()); });
    connect(m_btnMes, &QPushButton::clicked, this, &TFmCalendario::BtnMesClick);
    connect(m_btnAnio, &QPushButton::clicked, this, &TFmCalendario::BtnAnioClick);
    connect(m_btnAceptar, &QPushButton::clicked, this, &TFmCalendario::BtnAceptarClick);
    connect(m_btnCancelar, &QPushButton::clicked, this, &QDialog::reject);

    // Fills the label once for the grid's starting date, before any change signal arrives.
    m_lblFecha->setText(FechaEnPalabras(m_cal->Fecha()));
    ActualizarHoy();
    setTabOrder(m_cal, m_btnFechaHoy);
    setTabOrder(m_btnFechaHoy, m_btnAceptar);
    setTabOrder(m_btnAceptar, m_btnCancelar);
}

QDate TFmCalendario::Fecha() const
{
    return m_cal->Fecha();
}

void TFmCalendario::FijarFecha(const QDate &fecha)
{
    m_cal->FijarFecha(fecha);
    // The label is rebuilt from the grid's date, not from the argument, so it shows whatever date
    // the grid actually kept.
    m_lblFecha->setText(FechaEnPalabras(m_cal->Fecha()));
}

void TFmCalendario::ActualizarHoy()
{
    m_btnFechaHoy->setText(QStringLiteral("Fecha de hoy: %1").arg(FechaATexto(Hoy())));
}

void TFmCalendario::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    ActualizarHoy();
    m_cal->setFocus();
}

void TFmCalendario::changeEvent(QEvent *e)
{
    QDialog::changeEvent(e);
    // Refreshes the today button whenever the dialog becomes the active window again.
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        ActualizarHoy();
}

void TFmCalendario::CerrarListas()
{
    for (QPushButton *b : {m_btnMes, m_btnAnio})
        b->setChecked(false);
    m_lbMeses->hide();
    m_lbAnios->hide();
}

// Runs after the button's click has already toggled its checked state. Unchecked means this click
// closed the list, so the list is hidden and focus goes back to the grid.
void TFmCalendario::AbrirLista(QListWidget *lista, QPushButton *boton, int fila)
{
    if (!boton->isChecked()) {
        lista->hide();
        m_cal->setFocus();
        return;
    }
    lista->setCurrentRow(fila);
    // qMax keeps the row height at least 1 px even if the size hint is 0 or negative.
    const int altoFila = qMax(1, lista->sizeHintForRow(0));
    const int marco = 2 * lista->frameWidth();
    // Doce elementos y medio a la vista.
    lista->setGeometry(boton->x(), boton->y() + boton->height(), qMax(boton->width(), 110),
                       altoFila * 25 / 2 + marco);
    lista->scrollToItem(lista->item(fila), QAbstractItemView::PositionAtCenter);
    lista->show();
    lista->raise();
    // Raised above the grid and given focus, so keys and the later FocusOut reach eventFilter.
    lista->setFocus();
}

void TFmCalendario::BtnMesClick()
{
    // Closes the year list first, so at most one list is open at a time.
    m_btnAnio->setChecked(false);
    m_lbAnios->hide();
    AbrirLista(m_lbMeses, m_btnMes, m_cal->Fecha().month() - 1);
}

void TFmCalendario::BtnAnioClick()
{
    m_btnMes->setChecked(false);
    m_lbMeses->hide();
    AbrirLista(m_lbAnios, m_btnAnio, m_cal->Fecha().year() - kPrimerAnio);
}

// Lists that are hidden are ignored, so Aceptar's two calls only act on the open one. For example,
// on 31 March 2023, choosing row 1 ("Febrero") sets ConDiaValido(2023, 2, 31) = 28 February 2023.
void TFmCalendario::AplicarLista(QListWidget *lista)
{
    if (m_aplicando || lista->isHidden())
        return;
    // Set before hide() and setFocus(), since hiding the focused list sends FocusOut, which would
    // re-enter this method through eventFilter.
    m_aplicando = true;
    const int fila = lista->currentRow();
    const QDate f = m_cal->Fecha();
    if (fila >= 0) {
        // Mismo día (o el último del mes) en el mes o el año elegidos.
        if (lista == m_lbMeses)
            m_cal->FijarFecha(ConDiaValido(f.year(), fila + 1, f.day()));
        else
            m_cal->FijarFecha(ConDiaValido(kPrimerAnio + fila, f.month(), f.day()));
    }
    (lista == m_lbMeses ? m_btnMes : m_btnAnio)->setChecked(false);
    lista->hide();
    m_cal->setFocus();
    m_aplicando = false;
}

void TFmCalendario::BtnAceptarClick()
{
    // Una lista abierta se aplica antes de aceptar.
    m_btnAceptar->setFocus();
    AplicarLista(m_lbMeses);
    AplicarLista(m_lbAnios);
    accept();
}

void TFmCalendario::keyPressEvent(QKeyEvent *e)
{
    // M and O without Ctrl, Alt or Meta stand in for the &Mes and Añ&o mnemonics of the NoFocus
    // buttons. They act only while that list is hidden, so a second press does not close it.
    const bool sinModificador = !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (sinModificador && (e->key() == Qt::Key_M) && m_lbMeses->isHidden()) {
        m_btnMes->click();
        return;
    }
    if (sinModificador && (e->key() == Qt::Key_O) && m_lbAnios->isHidden()) {
        m_btnAnio->click();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool TFmCalendario::eventFilter(QObject *objeto, QEvent *evento)
{
    auto *lista = qobject_cast<QListWidget *>(objeto);
    if (lista && (lista == m_lbMeses || lista == m_lbAnios)) {
        if (evento->type() == QEvent::KeyPress) {
            // Intro en una lista abierta elige el elemento en lugar de aceptar.
            const int tecla = static_cast<QKeyEvent *>(evento)->key();
            // Enter is consumed here; otherwise it would reach the dialog and fire the default
            // Aceptar button without the list being applied first.
            if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
                AplicarLista(lista);
                return true;
            }
        } else if (evento->type() == QEvent::FocusOut) {
            // Salir de la lista (Tab, clic en otro sitio) aplica el elemento marcado.
            const auto razon = static_cast<QFocusEvent *>(evento)->reason();
            // Losing focus because the window was deactivated or a popup opened leaves the list
            // open and unapplied. Any other focus change applies it.
            if (razon != Qt::ActiveWindowFocusReason && razon != Qt::PopupFocusReason)
                AplicarLista(lista);
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

} // namespace velquin
