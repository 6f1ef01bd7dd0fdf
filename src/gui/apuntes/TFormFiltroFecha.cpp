/*
 * Runs a fixed-size dialog for picking a start and an end date, either typed into two boxes or
 * filled from preset periods built from a year list, a month list and buttons. Pedir creates the
 * dialog on the stack, seeds it with FijarFechas, runs it modally and, only on acceptance, copies
 * FechaInicio and FechaFin back to the caller. Every period button goes through EscribirPeriodo,
 * which writes both boxes together or neither and then moves focus to Aceptar. The result fields
 * are written only by BtnAceptarClick, after it checks that each non-blank box parses and that the
 * start is not after the end. Reading FechaInicio or FechaFin before acceptance gives whatever the
 * fields held from construction.
 */
#include "gui/apuntes/TFormFiltroFecha.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/comun/Avisos.h"
#include "core/comun/FormatosPrograma.h"
#include "core/comun/Reloj.h"
#include "core/comun/UtilSistema.h"
#include "gui/comun/Iconos.h"
#include "gui/comun/UtilVentanas.h"
#include "gui/comun/tBotonFecha.h"

namespace velquin {

namespace {

// Used both as the window title and as the title of the reversed-range error message.
const QString kTitulo = QStringLiteral("Filtro fecha");

// Builds day 1 only to ask daysInMonth, which handles leap years. For example, 2024 and month 2
// give 29, so the result is 29 February 2024; callers pass months 1 to 12 only.
QDate UltimoDiaDelMes(int anio, int mes)
{
    const QDate primero(anio, mes, 1);
    return QDate(anio, mes, primero.daysInMonth());
}

// Fecha de una caja: no válida si está en blanco o mal escrita.
QDate FechaCaja(const QLineEdit *caja)
{
    return FechaEnBlanco(caja->text()) ? QDate() : TextoAFecha(caja->text());
}

} // namespace

// Builds the date panel, the preset-period panel and the Aceptar/Cancelar row, then fixes the
// size. The boxes start empty and the lists start on the current year and month until FijarFechas
// runs.
TFormFiltroFecha::TFormFiltroFecha(QWidget *padre) : QDialog(padre)
{
    setObjectName(QStringLiteral("FormFiltroFecha"));
    setWindowTitle(kTitulo);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The F1 filter in the help module walks up from the focused widget to the first positive
    // value of this property.
    setProperty("contextoAyuda", kContextoAyuda);

    // Fechas del filtro, cada una con su botón de calendario y su botón de borrar.
    auto *panelFechas = new QGroupBox(this);
    panelFechas->setObjectName(QStringLiteral("PanelFechas"));
    auto *rejillaFechas = new QGridLayout(panelFechas);
    rejillaFechas->setHorizontalSpacing(8);
    rejillaFechas->setVerticalSpacing(8);

    // Builds one grid row: label in column 0, and edit, calendar button, clear button and trailing
    // stretch in column 1. It returns the edit and hands back the two buttons through the
    // out-pointers, so the caller fills three members with one call.
    auto caja = [&](const char *nombre, const char *nombreBoton, const char *nombreBorrar, const QString &etiqueta,
                    const QString &pistaBorrar, int fila, tBotonFecha **boton, QToolButton **borrar) {
        auto *e = new QLineEdit(panelFechas);
        e->setObjectName(QString::fromLatin1(nombre));
        PrepararEditFecha(e);
        // Width is the advance of the sample text in the box's own font plus 16 px, so the box
        // fits a full date in any font size.
        e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 16);
        auto *l = new QLabel(etiqueta, panelFechas);
        // The buddy makes the label's & mnemonic move focus to this box.
        l->setBuddy(e);
        auto *b = new tBotonFecha(panelFechas);
        b->setObjectName(QString::fromLatin1(nombreBoton));
        b->fVacia = true;
        b->FijarEditComp(e);
        auto *x = new QToolButton(panelFechas);
        x->setObjectName(QString::fromLatin1(nombreBorrar));
        x->setIcon(IconoTema({"edit-clear-locationbar-rtl", "edit-clear"}));
        x->setToolTip(pistaBorrar);
        x->setStatusTip(pistaBorrar);
        x->setIconSize(QSize(16, 16));
        // Matching the calendar button's hint keeps both small buttons the same size on the row.
        x->setFixedSize(b->sizeHint());
        // NoFocus keeps the clear button out of the tab order and stops a click from stealing
        // focus; the handler below then gives focus back to the emptied box.
        x->setFocusPolicy(Qt::NoFocus);
        connect(x, &QToolButton::clicked, this, [e] {
            e->clear();
            e->setFocus(Qt::OtherFocusReason);
        });
        auto *fila2 = new QHBoxLayout;
        fila2->setSpacing(2);
        fila2->addWidget(e);
        fila2->addWidget(b);
        fila2->addSpacing(4);
        fila2->addWidget(x);
        fila2->addStretch(1);
        rejillaFechas->addWidget(l, fila, 0);
        rejillaFechas->addLayout(fila2, fila, 1);
        *boton = b;
        *borrar = x;
        return e;
    };
    m_editFechaIni = caja("EditFechaIni", "BtnFechaIni", "BtnBorrarIni", QStringLiteral("Fecha &inicio"),
                          QStringLiteral("Borrar fecha inicio"), 0, &m_btnFechaIni, &m_btnBorrarIni);
    m_editFechaFin = caja("EditFechaFin", "BtnFechaFin", "BtnBorrarFin", QStringLiteral("Fecha &fin"),
                          QStringLiteral("Borrar fecha fin"), 1, &m_btnFechaFin, &m_btnBorrarFin);
    // Only column 1 stretches, and each row ends in a stretch, so extra width goes to the right of
    // the buttons instead of widening the labels.
    rejillaFechas->setColumnStretch(1, 1);

    // Periodos predeterminados.
    auto *panelPeriodos = new QGroupBox(QStringLiteral("Fechas predeterminadas"), this);
    panelPeriodos->setObjectName(QStringLiteral("PanelPredeterminadas"));
    m_cbAnio = new QComboBox(panelPeriodos);
    m_cbAnio->setObjectName(QStringLiteral("CbAnio"));
    m_cbAnio->setMaxVisibleItems(15);
    // Items are consecutive years, so item i holds kPrimerAnio + i. That is why anioActual -
    // kPrimerAnio selects the current year, and why AnioSeleccionado can simply read the item text
    // back.
    const int anioActual = Hoy().year();
    for (int a = kPrimerAnio; a <= anioActual + kAniosFuturos; ++a)
        m_cbAnio->addItem(QString::number(a));
    m_cbAnio->setCurrentIndex(anioActual - kPrimerAnio);
    m_cbMes = new QComboBox(panelPeriodos);
    m_cbMes->setObjectName(QStringLiteral("CbMes"));
    m_cbMes->setMaxVisibleItems(12);
    for (int m = 1; m <= 12; ++m)
        m_cbMes->addItem(NombreMes(m));
    // Month item i is month i + 1; MesSeleccionado reverses this mapping.
    m_cbMes->setCurrentIndex(Hoy().month() - 1);
    auto *lblAnio = new QLabel(QStringLiteral("Añ&o"), panelPeriodos);
    lblAnio->setBuddy(m_cbAnio);
    auto *lblMes = new QLabel(QStringLiteral("&Mes"), panelPeriodos);
    lblMes->setBuddy(m_cbMes);

    // Las listas Año y Mes tienen la O y la M, y Tercer Trimestre la T: estos tres
    // botones llevan otra letra.
    QPushButton *btnAnio = BotonPeriodo("BtnAnio", QStringLiteral("Año Selecciona&do"));
    QPushButton *btnMes = BotonPeriodo("BtnMes", QStringLiteral("Mes Seleccio&nado"));
    QPushButton *btn1T = BotonPeriodo("Btn1T", QStringLiteral("&Primer Trimestre"));
    QPushButton *btn2T = BotonPeriodo("Btn2T", QStringLiteral("&Segundo Trimestre"));
    QPushButton *btn3T = BotonPeriodo("Btn3T", QStringLiteral("&Tercer Trimestre"));
    QPushButton *btn4T = BotonPeriodo("Btn4T", QStringLiteral("C&uarto Trimestre"));
    QPushButton *btnAnioActual = BotonPeriodo("BtnAnioActual", QStringLiteral("Año Actua&l"));
    QPushButton *btnMesActual = BotonPeriodo("BtnMesActual", QStringLiteral("M&es Actual"));
    connect(btnAnio, &QPushButton::clicked, this, &TFormFiltroFecha::BtnAnioClick);
    connect(btnMes, &QPushButton::clicked, this, &TFormFiltroFecha::BtnMesClick);
    // All four quarter buttons share one handler, so the number passed here is the only thing that
    // tells them apart.
    connect(btn1T, &QPushButton::clicked, this, [this] { BtnTrimestreClick(1); });
    connect(btn2T, &QPushButton::clicked, this, [this] { BtnTrimestreClick(2); });
    connect(btn3T, &QPushButton::clicked, this, [this] { BtnTrimestreClick(3); });
    connect(btn4T, &QPushButton::clicked, this, [this] { BtnTrimestreClick(4); });
    connect(btnAnioActual, &QPushButton::clicked, this, &TFormFiltroFecha::BtnAnioActualClick);
    connect(btnMesActual, &QPushButton::clicked, this, &TFormFiltroFecha::BtnMesActualClick);

    auto *rejillaPeriodos = new QGridLayout(panelPeriodos);
    rejillaPeriodos->setHorizontalSpacing(10);
    rejillaPeriodos->setVerticalSpacing(6);
    rejillaPeriodos->addWidget(lblAnio, 0, 0);
    rejillaPeriodos->addWidget(m_cbAnio, 0, 1);
    rejillaPeriodos->addWidget(lblMes, 0, 2);
    rejillaPeriodos->addWidget(m_cbMes, 0, 3);
    rejillaPeriodos->addWidget(btnAnio, 1, 0, 1, 2);
    rejillaPeriodos->addWidget(btnMes, 1, 2, 1, 2);
    rejillaPeriodos->addWidget(btn1T, 2, 0, 1, 2);
    rejillaPeriodos->addWidget(btn2T, 2, 2, 1, 2);
    rejillaPeriodos->addWidget(btn3T, 3, 0, 1, 2);
    rejillaPeriodos->addWidget(btn4T, 3, 2, 1, 2);
    rejillaPeriodos->addWidget(btnAnioActual, 4, 0, 1, 2);
    rejillaPeriodos->addWidget(btnMesActual, 4, 2, 1, 2);
    rejillaPeriodos->setColumnStretch(1, 1);
    rejillaPeriodos->setColumnStretch(3, 1);

    m_btnAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    m_btnAceptar->setObjectName(QStringLiteral("BtnAceptar"));
    // As default button, Enter in a date box triggers BtnAceptarClick. Period buttons and Cancelar
    // have autoDefault off, so focusing them does not take Enter over.
    m_btnAceptar->setDefault(true);
    m_btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    m_btnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    m_btnCancelar->setAutoDefault(false);
    connect(m_btnAceptar, &QPushButton::clicked, this, &TFormFiltroFecha::BtnAceptarClick);
    // Cancel goes straight to reject, so the result fields stay untouched and Pedir returns false.
    connect(m_btnCancelar, &QPushButton::clicked, this, &QDialog::reject);

    auto *botones = new QHBoxLayout;
    botones->addStretch(1);
    botones->addWidget(m_btnAceptar);
    botones->addWidget(m_btnCancelar);
    auto *vertical = new QVBoxLayout(this);
    vertical->setContentsMargins(12, 10, 12, 12);
    vertical->setSpacing(10);
    vertical->addWidget(panelFechas);
    vertical->addWidget(panelPeriodos);
    vertical->addLayout(botones);

    // Tab goes start box, end box, year list; the clear buttons are skipped because of their
    // NoFocus policy.
    setTabOrder(m_editFechaIni, m_editFechaFin);
    setTabOrder(m_editFechaFin, m_cbAnio);
    ActivarResaltado(this);
    // Keeps the laid-out height and widens to at least 330 px; the fixed size matches the
    // MSWindowsFixedSizeDialogHint flag.
    setFixedSize(sizeHint().expandedTo(QSize(330, 0)));
}

// Period buttons have autoDefault off so that, when one has focus, Enter still reaches Aceptar.
QPushButton *TFormFiltroFecha::BotonPeriodo(const char *nombre, const QString &texto)
{
    auto *b = new QPushButton(texto, this);
    b->setObjectName(QString::fromLatin1(nombre));
    b->setAutoDefault(false);
    return b;
}

// The caller's strings are in/out: they seed the boxes and are overwritten only when the user
// accepts. On cancel or close both keep their values and false is returned.
bool TFormFiltroFecha::Pedir(QString &inicio, QString &fin, QWidget *padre)
{
    TFormFiltroFecha ventana(padre);
    ventana.FijarFechas(inicio, fin);
    if (ventana.exec() != QDialog::Accepted)
        return false;
    inicio = ventana.FechaInicio();
    fin = ventana.FechaFin();
    return true;
}

// The text is placed as given, without validation. A blank or unparsable start lets the lists
// follow the end date instead, and if neither parses the lists stay on the current year and month.
void TFormFiltroFecha::FijarFechas(const QString &inicio, const QString &fin)
{
    m_editFechaIni->setText(inicio);
    m_editFechaFin->setText(fin);
    const QDate ini = FechaCaja(m_editFechaIni);
    if (ini.isValid())
        ColocarListas(ini);
    else if (const QDate f = FechaCaja(m_editFechaFin); f.isValid())
        ColocarListas(f);
}

void TFormFiltroFecha::ColocarListas(const QDate &fecha)
{
    // Un año fuera de la lista la deja sin selección.
    m_cbAnio->setCurrentIndex(m_cbAnio->findText(QString::number(fecha.year())));
    // The month comes from a valid QDate, so it is 1 to 12 and the index is always in range.
    m_cbMes->setCurrentIndex(fecha.month() - 1);
}

int TFormFiltroFecha::AnioSeleccionado() const
{
    // An index below zero means no selection, which ColocarListas leaves after a year outside the
    // list; 0 then tells the period handlers to write nothing.
    return m_cbAnio->currentIndex() < 0 ? 0 : m_cbAnio->currentText().toInt();
}

int TFormFiltroFecha::MesSeleccionado() const
{
    return m_cbMes->currentIndex() < 0 ? 0 : m_cbMes->currentIndex() + 1;
}

// Writing nothing unless both dates are valid keeps the two boxes from holding dates from
// different periods. Focus still moves to Aceptar in either case, so Enter confirms straight after
// a preset.
void TFormFiltroFecha::EscribirPeriodo(const QDate &inicio, const QDate &fin)
{
    if (inicio.isValid() && fin.isValid()) {
        m_editFechaIni->setText(FechaATexto(inicio));
        m_editFechaFin->setText(FechaATexto(fin));
    }
    m_btnAceptar->setFocus(Qt::OtherFocusReason);
}

void TFormFiltroFecha::BtnAnioClick()
{
    const int a = AnioSeleccionado();
    // With no year selected, both dates are invalid and EscribirPeriodo leaves the boxes as they
    // are.
    EscribirPeriodo(a ? QDate(a, 1, 1) : QDate(), a ? QDate(a, 12, 31) : QDate());
}

void TFormFiltroFecha::BtnMesClick()
{
    const int a = AnioSeleccionado();
    const int m = MesSeleccionado();
    if (!a || !m)
        return EscribirPeriodo(QDate(), QDate());
    EscribirPeriodo(QDate(a, m, 1), UltimoDiaDelMes(a, m));
}

void TFormFiltroFecha::BtnTrimestreClick(int trimestre)
{
    const int a = AnioSeleccionado();
    if (!a || trimestre < 1 || trimestre > 4)
        return EscribirPeriodo(QDate(), QDate());
    // Maps quarters to months 1, 4, 7, 10. For example, quarter 3 gives 3*2+1 = 7, and the end is
    // the last day of month 9, so July 1 to September 30.
    const int primerMes = 3 * (trimestre - 1) + 1;
    EscribirPeriodo(QDate(a, primerMes, 1), UltimoDiaDelMes(a, primerMes + 2));
}

void TFormFiltroFecha::BtnAnioActualClick()
{
    // Uses today's date, not the lists, so the current-year and current-month buttons work even
    // when the lists have no selection.
    const int a = Hoy().year();
    EscribirPeriodo(QDate(a, 1, 1), QDate(a, 12, 31));
}

void TFormFiltroFecha::BtnMesActualClick()
{
    const QDate hoy = Hoy();
    EscribirPeriodo(QDate(hoy.year(), hoy.month(), 1), UltimoDiaDelMes(hoy.year(), hoy.month()));
}

void TFormFiltroFecha::BtnAceptarClick()
{
    // El foco pasa al botón: la caja que se deja comprueba su fecha y, si no
    // es correcta, se queda con el foco.
    m_btnAceptar->setFocus(Qt::OtherFocusReason);
    // If a box kept the focus, the dialog simply stays open: nothing is stored and no message is
    // added here.
    if (focusWidget() != m_btnAceptar)
        return;
    // Una fecha mal escrita no llega al filtro (también con la ventana sin foco).
    for (QLineEdit *e : {m_editFechaIni, m_editFechaFin}) {
        // A blank box is allowed and means no limit on that side; only text that is present but
        // unparsable is rejected.
        if (!FechaEnBlanco(e->text()) && !TextoAFecha(e->text()).isValid()) {
            MostrarAviso(QString(), QStringLiteral("La fecha \"%1\" no es correcta").arg(e->text()), AvisoAtencion);
            e->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    const QDate ini = FechaCaja(m_editFechaIni);
    const QDate fin = FechaCaja(m_editFechaFin);
    // Equal dates pass, and if either side is blank the order check is skipped.
    if (ini.isValid() && fin.isValid() && fin < ini) {
        MostrarAviso(kTitulo, QStringLiteral("La fecha inicial debe ser menor o igual que la fecha final."), AvisoError);
        m_editFechaIni->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Results are rebuilt from the parsed dates, so what is stored is FechaATexto's formatting of
    // the date, not the text as typed.
    m_fechaInicio = FechaATexto(ini);
    m_fechaFin = FechaATexto(fin);
    accept();
}

} // namespace velquin
