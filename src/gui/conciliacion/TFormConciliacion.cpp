/*
 * Manages the reconciliation of one account against a bank statement. tModeloConciliacion holds
 * the account's entries for a table view, ordered so that entries up to the statement's end date
 * come first and later ones come last. TFormConciliacion reads the open statement, or proposes a
 * new one, through tServicioConciliacion. It keeps the opening balance, the ticked total and the
 * final balance in members, and redraws the figures after every change. Every write goes through
 * Grabar, which runs one service call inside a transaction. Cancel compares the ticks at opening
 * with the current ones, so only this window's changes are undone.
 */
#include "gui/conciliacion/TFormConciliacion.h"

#include <QBrush>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/bd/Conexion.h"
#include "core/bd/Presentacion.h"
#include "core/comun/Avisos.h"
#include "core/comun/Excepcion.h"
#include "core/comun/FormatosPrograma.h"
#include "core/comun/Reloj.h"
#include "core/datos/ModuloDatos.h"
#include "core/opciones/Opciones.h"
#include "gui/ayuda/Ayuda.h"
#include "gui/comun/UtilVentanas.h"
#include "gui/conciliacion/TFormConciliaciones.h"

namespace velquin {

namespace {

const QString kTitulo = QStringLiteral("Conciliar cuenta");

// Importe para la caja de edición: sin símbolo, con los decimales de la moneda (o
// los cuatro si los tiene).
QString TextoEditable(Dinero d)
{
    // Diezmilesimas() counts ten-thousandths, so a value of 123400 leaves remainder 0 and gets two
    // decimals. A value of 123456 leaves remainder 56 and keeps all four.
    const int decimales = d.Diezmilesimas() % 100 == 0 ? 2 : 4;
    return FormatearImporte(d, QStringLiteral("#,##0.") + QString(decimales, QLatin1Char('0')));
}

} // namespace

// --- Modelo --------------------------------------------------------------------

tModeloConciliacion::tModeloConciliacion(QObject *padre) : QAbstractTableModel(padre) {}

// Resets the whole model. A row's position is its index in m_filas, so a view's current index does
// not survive this call; callers restore it by id afterwards.
void tModeloConciliacion::Fijar(const QList<tApunteConciliacion> &apuntes, const QDate &hasta)
{
    beginResetModel();
    m_hasta = hasta;
    m_filas.clear();
    m_filas.reserve(apuntes.size());
    // Los del período primero (en su orden de fecha); los posteriores, detrás.
    for (const tApunteConciliacion &a : apuntes)
        if (!hasta.isValid() || a.fecha <= hasta)
            m_filas << a;
    // A second pass keeps the input order inside each group. With an invalid date, every entry
    // went into the first pass and nothing counts as later.
    for (const tApunteConciliacion &a : apuntes)
        if (hasta.isValid() && a.fecha > hasta)
            m_filas << a;
    // Maps entry id to row for FilaDe. If two rows share an id, the later row's index is the one
    // kept.
    m_posicion.clear();
    m_posicion.reserve(m_filas.size());
    for (int i = 0; i < m_filas.size(); ++i)
        m_posicion.insert(m_filas[i].id, i);
    endResetModel();
}

void tModeloConciliacion::Puntear(int fila, bool punteado)
{
    m_filas[fila].punteado = punteado;
    Q_EMIT dataChanged(index(fila, 0), index(fila, NumColumnas - 1));
}

int tModeloConciliacion::FilaDe(qint64 id) const { return m_posicion.value(id, -1); }

// Counts later-dated rows backwards from the end and stops at the first one inside the period.
// This is only correct because Fijar puts every later row at the end.
int tModeloConciliacion::Posteriores() const
{
    int n = 0;
    for (int i = m_filas.size() - 1; i >= 0 && Posterior(i); --i)
        ++n;
    return n;
}

int tModeloConciliacion::rowCount(const QModelIndex &padre) const { return padre.isValid() ? 0 : int(m_filas.size()); }
int tModeloConciliacion::columnCount(const QModelIndex &padre) const { return padre.isValid() ? 0 : NumColumnas; }

QVariant tModeloConciliacion::data(const QModelIndex &i, int rol) const
{
    if (!i.isValid() || i.row() >= m_filas.size())
        return {};
    const tApunteConciliacion &a = m_filas.at(i.row());
    if (rol == Qt::DisplayRole) {
        switch (i.column()) {
        case ColPunteado: return a.punteado ? QStringLiteral("✔") : QString();
        case ColFecha: return FechaATexto(a.fecha);
        case ColConcepto: return a.ajuste ? QStringLiteral("%1 (ajuste)").arg(a.concepto) : a.concepto;
        case ColImporte: return TextoImporteCampo(a.importe, QStringLiteral("Importe"));
        default: break;
        }
    } else if (rol == Qt::TextAlignmentRole) {
        if (i.column() == ColImporte)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (i.column() == ColPunteado)
            return int(Qt::AlignCenter);
    } else if (rol == Qt::ForegroundRole) {
        // Gray for later-dated rows is checked first, so a negative amount after the end date
        // shows gray, not red.
        if (Posterior(i.row()))
            return QBrush(Qt::gray);
        if (i.column() == ColImporte && a.importe < Dinero())
            return QBrush(Qt::red);
    } else if (rol == Qt::FontRole && a.punteado) {
        QFont f;
        f.setBold(true);
        return f;
    } else if (rol == Qt::AccessibleTextRole && i.column() == ColPunteado) {
        return a.punteado ? QStringLiteral("Punteado") : QStringLiteral("Pendiente");
    }
    return {};
}

QVariant tModeloConciliacion::headerData(int seccion, Qt::Orientation o, int rol) const
{
    if (o != Qt::Horizontal || rol != Qt::DisplayRole)
        return QAbstractTableModel::headerData(seccion, o, rol);
    // The order of these titles must match the Columna enum.
    static const char *const titulos[] = {"Punteado", "Fecha", "Concepto", "Importe"};
    return QString::fromUtf8(titulos[seccion]);
}

// --- Ventana -------------------------------------------------------------------

TFormConciliacion::TFormConciliacion(qint64 cuenta, QWidget *padre, bool recienCreada)
    : tFormBase(padre), m_cuenta(cuenta), m_creada(recienCreada)
{
    setObjectName(QStringLiteral("TFormConciliacion"));
    TFormDatos &d = *FormDatos();
    {
        // The connection is held only for the lookup of the account name shown in the title.
        tUsoConexion uso(d.DbVelquin);
        m_nombreCuenta =
            d.DbVelquin.ValorUnico(QStringLiteral("SELECT Cuenta FROM BdCuentas WHERE IndCuenta = ?1"), {cuenta}).toString();
    }
    setWindowTitle(QStringLiteral("%1 - %2").arg(kTitulo, m_nombreCuenta));

    auto *principal = new QVBoxLayout(this);
    auto *cabecera = new QGridLayout;
    // Each label is the buddy of its edit box, so the label's & shortcut moves focus to that box.
    auto caja = [&](const char *nombre, const QString &etiqueta, int fila, int columna) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(nombre));
        auto *l = new QLabel(etiqueta, this);
        l->setBuddy(e);
        cabecera->addWidget(l, fila, columna);
        cabecera->addWidget(e, fila, columna + 1);
        return e;
    };
    m_editExtracto = caja("EditExtracto", QStringLiteral("&Extracto nº"), 0, 0);
    PrepararLongitudTexto(m_editExtracto, 20);
    m_editFechaFin = caja("EditFechaFin", QStringLiteral("&Fecha final"), 0, 2);
    PrepararEditFecha(m_editFechaFin);
    m_editSaldoFinal = caja("EditSaldoFinal", QStringLiteral("&Saldo final"), 1, 2);
    PrepararCampoNumerico(m_editSaldoFinal, true, true);
    m_editSaldoFinal->setMaxLength(kLargoCajaImporte + 1);
    m_editSaldoFinal->setAlignment(Qt::AlignRight);
    cabecera->addWidget(new QLabel(QStringLiteral("Saldo inicial"), this), 1, 0);
    m_lblSaldoInicial = new QLabel(this);
    m_lblSaldoInicial->setObjectName(QStringLiteral("LblSaldoInicial"));
    m_lblSaldoInicial->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cabecera->addWidget(m_lblSaldoInicial, 1, 1);
    principal->addLayout(cabecera);

    m_modelo = new tModeloConciliacion(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("GridApuntes"));
    m_grid->setModel(m_modelo);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->horizontalHeader()->setSectionResizeMode(tModeloConciliacion::ColConcepto, QHeaderView::Stretch);
    m_grid->setColumnWidth(tModeloConciliacion::ColPunteado, 70);
    m_grid->setColumnWidth(tModeloConciliacion::ColFecha, 90);
    m_grid->setColumnWidth(tModeloConciliacion::ColImporte, 120);
    // Lets eventFilter catch the space bar on the table before the view handles it.
    m_grid->installEventFilter(this);
    connect(m_grid, &QTableView::doubleClicked, this, &TFormConciliacion::PuntearActual);
    principal->addWidget(m_grid, 1);

    m_pnlPosteriores = new QLabel(this);
    m_pnlPosteriores->setObjectName(QStringLiteral("PnlPosteriores"));
    principal->addWidget(m_pnlPosteriores);
    m_pnlCifras = new QLabel(this);
    m_pnlCifras->setObjectName(QStringLiteral("PnlCifras"));
    principal->addWidget(m_pnlCifras);
    m_pnlDiferencia = new QLabel(this);
    m_pnlDiferencia->setObjectName(QStringLiteral("PnlDiferencia"));
    QFont negrita = m_pnlDiferencia->font();
    negrita.setBold(true);
    m_pnlDiferencia->setFont(negrita);
    principal->addWidget(m_pnlDiferencia);
    m_pnlBanco = new QLabel(this);
    m_pnlBanco->setObjectName(QStringLiteral("PnlBanco"));
    m_pnlBanco->setWordWrap(true);
    // Stays hidden until FijarTextoBanco gets a non-empty text.
    m_pnlBanco->hide();
    principal->addWidget(m_pnlBanco);

    auto *botones = new QHBoxLayout;
    auto boton = [&](const char *nombre, const QString &texto, void (TFormConciliacion::*ranura)()) {
        auto *b = new QPushButton(texto, this);
        b->setObjectName(QString::fromLatin1(nombre));
        // Without auto-default, Enter in the header boxes does not press whichever button last had
        // focus. Only the explicit default, which is Cerrar when the difference is zero, takes
        // Enter.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, ranura);
        botones->addWidget(b);
        return b;
    };
    m_btnAjuste = boton("BtnAjuste", QStringLiteral("Crear a&juste"), &TFormConciliacion::BtnAjusteClick);
    boton("BtnExtractos", QStringLiteral("E&xtractos..."), &TFormConciliacion::BtnExtractosClick);
    botones->addStretch(1);
    m_btnCerrar = boton("BtnCerrar", QStringLiteral("&Cerrar"), &TFormConciliacion::BtnCerrarClick);
    m_btnPosponer = boton("BtnPosponer", QStringLiteral("&Posponer"), &TFormConciliacion::BtnPosponerClick);
    m_btnCancelar = boton("BtnCancelar", QStringLiteral("Cancelar"), &TFormConciliacion::BtnCancelarClick);
    auto *ayuda = new QPushButton(QStringLiteral("Ay&uda"), this);
    ayuda->setAutoDefault(false);
    connect(ayuda, &QPushButton::clicked, this, [] { MostrarAyuda(kAyuda); });
    botones->addWidget(ayuda);
    principal->addLayout(botones);

    // Each header box is saved silently, with no warnings, when editing ends. This is skipped once
    // the window is closing, so a focus change during close cannot write the typed header again
    // after Cancel restored it or Cerrar closed the statement.
    for (QLineEdit *e : {m_editExtracto, m_editFechaFin, m_editSaldoFinal})
        connect(e, &QLineEdit::editingFinished, this, [this] {
            if (!m_cerrando)
                GuardarCabecera(false);
        });

    Cargar();
    resize(760, 520);
    AdaptarVentana();
    m_grid->setFocus();
}

// Runs one service step in its own transaction. Commit happens only if the step returns. A
// business error is shown as a warning with its own message; any other std::exception is reported
// with the given text. Either way the transaction is rolled back and the result is false.
template <class F>
bool TFormConciliacion::Grabar(const QString &error, F &&paso)
{
    TFormDatos &d = *FormDatos();
    tTransaccion t(d.DbVelquin);
    try {
        paso(tServicioConciliacion(d));
        t.Confirmar();
        return true;
    } catch (const ErrorVelquin &e) {
        t.Deshacer();
        MostrarAviso(kTitulo, e.Mensaje(), AvisoAtencion);
    } catch (const std::exception &e) {
        t.Deshacer();
        ReportarError(e, error);
    }
    return false;
}

// Fills the header, the rows and the figures. m_id is set only when an open statement exists, so
// with none it stays 0 and nothing is written until the user ticks an entry or edits the header.
void TFormConciliacion::Cargar()
{
    TFormDatos &d = *FormDatos();
    tServicioConciliacion s(d);
    tConciliacion c;
    QDate hasta;
    // With an open statement, m_inicio and m_punteadosInicio record its state at opening; reject
    // restores that state later.
    if (s.Abierta(m_cuenta, &c)) {
        m_id = c.id;
        m_inicio = c;
        m_saldoInicial = c.saldoInicial;
        m_saldoFinal = c.saldoFinal;
        hasta = c.hasta;
        m_editExtracto->setText(c.extracto);
        m_editFechaFin->setText(FechaATexto(c.hasta));
        m_editSaldoFinal->setText(TextoEditable(c.saldoFinal));
        m_punteadosInicio = s.Punteados(c.id);
    } else {
        // Nueva: número y fecha propuestos; el extracto se guarda al puntear o al escribir.
        hasta = Hoy();
        m_saldoInicial = s.SaldoInicialPropuesto(m_cuenta);
        m_saldoFinal = Dinero();
        m_editExtracto->setText(s.ExtractoPropuesto(m_cuenta, hasta));
        m_editFechaFin->setText(FechaATexto(hasta));
    }
    // With m_id still 0, entries are requested for a statement that does not exist yet.
    const QList<tApunteConciliacion> apuntes = s.Apuntes(m_cuenta, m_id);
    // The ticked total is rebuilt from the rows' flags, not kept from an earlier value.
    m_punteado = Dinero();
    for (const tApunteConciliacion &a : apuntes)
        if (a.punteado)
            m_punteado += a.importe;
    m_modelo->Fijar(apuntes, hasta);
    if (m_modelo->rowCount() > 0)
        m_grid->setCurrentIndex(m_modelo->index(0, tModeloConciliacion::ColPunteado));
    MostrarCifras();
}

// The calculated balance is the opening balance plus the ticked total, and the difference is the
// final balance minus it. For example, 1,000.00 opening plus −250.00 ticked gives 750.00; a final
// balance of 700.00 leaves a difference of −50.00.
tCifrasConciliacion TFormConciliacion::Cifras() const
{
    tCifrasConciliacion c;
    c.saldoInicial = m_saldoInicial;
    c.punteado = m_punteado;
    c.calculado = m_saldoInicial + m_punteado;
    c.diferencia = m_saldoFinal - c.calculado;
    return c;
}

void TFormConciliacion::MostrarCifras()
{
    const tCifrasConciliacion c = Cifras();
    m_lblSaldoInicial->setText(TextoImporteExacto(c.saldoInicial));
    m_pnlCifras->setText(QStringLiteral("Saldo inicial %1 + punteado %2 = saldo calculado %3")
                             .arg(TextoImporteExacto(c.saldoInicial), TextoImporteExacto(c.punteado),
                                  TextoImporteExacto(c.calculado)));
    const bool cero = c.diferencia.EsCero();
    m_pnlDiferencia->setText(QStringLiteral("Diferencia: %1").arg(TextoImporteExacto(c.diferencia)));
    m_pnlDiferencia->setStyleSheet(cero ? QStringLiteral("color: darkgreen;") : QStringLiteral("color: darkred;"));
    const int posteriores = m_modelo->Posteriores();
    m_pnlPosteriores->setText(posteriores == 0 ? QString()
                                               : QStringLiteral("%1 apuntes posteriores a la fecha final, en gris.")
                                                     .arg(posteriores));
    m_pnlPosteriores->setVisible(posteriores > 0);
    // Cerrar is enabled and made the default only when the difference is zero; Crear ajuste is
    // enabled only when it is not zero.
    m_btnCerrar->setEnabled(cero);
    m_btnCerrar->setDefault(cero);
    m_btnAjuste->setEnabled(!cero);
}

// An empty text hides the bank panel. Focus jumps to Cerrar only when the bank agrees and Cerrar
// is already enabled.
void TFormConciliacion::FijarTextoBanco(const QString &texto, bool cuadra)
{
    m_pnlBanco->setText(texto);
    m_pnlBanco->setStyleSheet(cuadra ? QStringLiteral("color: darkgreen; font-weight: bold;")
                                     : QStringLiteral("color: darkred;"));
    m_pnlBanco->setVisible(!texto.isEmpty());
    if (cuadra && m_btnCerrar->isEnabled())
        m_btnCerrar->setFocus();
}

// Checks the statement number, then the end date, then the final balance, and stops at the first
// one that fails. The outputs are not all written when it returns false.
bool TFormConciliacion::LeerCabecera(QString *extracto, QDate *hasta, Dinero *saldo, bool avisar)
{
    *extracto = m_editExtracto->text().trimmed();
    if (extracto->isEmpty()) {
        if (avisar)
            MostrarAviso(kTitulo, QStringLiteral("Escriba el número del extracto."), AvisoAtencion);
        return false;
    }
    *hasta = TextoAFecha(m_editFechaFin->text());
    if (!hasta->isValid()) {
        if (avisar)
            MostrarAviso(kTitulo, QStringLiteral("Escriba la fecha final del extracto."), AvisoAtencion);
        return false;
    }
    bool vacio = false;
    Dinero leido;
    // The amount check runs whatever avisar is, because avisar is not passed to it.
    if (!tClaseAux::Instancia().ComprobarImporte(m_editSaldoFinal->text(), QStringLiteral("Saldo final"), &leido,
                                                 &vacio))
        return false;
    *saldo = vacio ? Dinero() : leido;
    return true;
}

// When the typed header matches the stored one, it returns true without writing. In that case
// m_saldoFinal and the rows are not rebuilt either.
bool TFormConciliacion::GuardarCabecera(bool avisar)
{
    QString extracto;
    QDate hasta;
    Dinero saldo;
    if (!LeerCabecera(&extracto, &hasta, &saldo, avisar))
        return false;
    if (m_id != 0) {
        tConciliacion c;
        tServicioConciliacion(*FormDatos()).Leer(m_id, &c);
        if (c.extracto == extracto && c.hasta == hasta && c.saldoFinal == saldo)
            return true;
        if (!Grabar(QStringLiteral("Error al guardar la conciliación."),
                    [&](tServicioConciliacion s) { s.CambiarCabecera(m_id, extracto, hasta, saldo); }))
            return false;
    } else {
        if (!Grabar(QStringLiteral("Error al guardar la conciliación."),
                    [&](tServicioConciliacion s) { m_id = s.Abrir(m_cuenta, extracto, hasta, saldo); }))
            return false;
        // Marks the statement as created here, so Cancel discards it completely.
        m_creada = true;
    }
    m_saldoFinal = saldo;
    // Los posteriores a la fecha final pasan aparte (el punteo se conserva).
    QList<tApunteConciliacion> apuntes;
    for (int i = 0; i < m_modelo->rowCount(); ++i)
        apuntes << m_modelo->Apunte(i);
    // Rows are sorted back into date order, then id order, before Fijar splits them again. A
    // changed end date can then move entries in or out of the later group while their ticks stay
    // as they were.
    std::sort(apuntes.begin(), apuntes.end(), [](const tApunteConciliacion &a, const tApunteConciliacion &b) {
        return a.fecha != b.fecha ? a.fecha < b.fecha : a.id < b.id;
    });
    // The current row is remembered by entry id and found again after Fijar, because row numbers
    // change.
    const qint64 actual = m_grid->currentIndex().isValid() ? m_modelo->Apunte(m_grid->currentIndex().row()).id : 0;
    m_modelo->Fijar(apuntes, hasta);
    if (actual != 0)
        m_grid->setCurrentIndex(m_modelo->index(m_modelo->FilaDe(actual), tModeloConciliacion::ColPunteado));
    MostrarCifras();
    return true;
}

// Rows after the end date cannot be ticked. When no statement exists yet, the header is saved with
// warnings first, so the statement is created by the first tick.
void TFormConciliacion::PuntearActual()
{
    const QModelIndex i = m_grid->currentIndex();
    if (!i.isValid())
        return;
    const int fila = i.row();
    if (m_modelo->Posterior(fila))
        return; // fuera del extracto
    if (m_id == 0 && !GuardarCabecera(true))
        return;
    const tApunteConciliacion a = m_modelo->Apunte(fila);
    const bool nuevo = !a.punteado;
    if (!Grabar(QStringLiteral("Error al puntear el apunte."),
                [&](tServicioConciliacion s) { s.Puntear(m_id, a.id, nuevo); }))
        return;
    m_modelo->Puntear(fila, nuevo);
    // Updates the total by the entry's own amount rather than summing all rows again. Ticking
    // −30.00 adds −30.00; unticking it adds 30.00.
    m_punteado += nuevo ? a.importe : -a.importe;
    MostrarCifras();
    // Moves to the next row only if it is inside the period, so pressing Space repeatedly walks
    // down the entries and stops before the gray ones.
    if (fila + 1 < m_modelo->rowCount() && !m_modelo->Posterior(fila + 1))
        m_grid->setCurrentIndex(m_modelo->index(fila + 1, i.column()));
}

// A plain Space on the table toggles the tick and is consumed. Space with any modifier, and all
// other events, go to the base class.
bool TFormConciliacion::eventFilter(QObject *objeto, QEvent *evento)
{
    if (objeto == m_grid && evento->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(evento);
        if (k->key() == Qt::Key_Space && k->modifiers() == Qt::NoModifier) {
            PuntearActual();
            return true;
        }
    }
    return tFormBase::eventFilter(objeto, evento);
}

void TFormConciliacion::BtnCerrarClick()
{
    if (!GuardarCabecera(true))
        return;
    // The difference is recalculated after the save, because the save may have changed the final
    // balance. A non-zero difference returns without any message.
    if (!Cifras().diferencia.EsCero())
        return;
    if (!Grabar(QStringLiteral("Error al cerrar la conciliación."), [&](tServicioConciliacion s) { s.Cerrar(m_id); }))
        return;
    m_cerrando = true;
    accept();
}

void TFormConciliacion::BtnPosponerClick()
{
    // Lo punteado ya está guardado; la cabecera, si vale, también.
    if (m_id != 0 && !GuardarCabecera(true))
        return;
    // With m_id 0 nothing was ever written, so postponing just closes without creating a
    // statement.
    m_cerrando = true;
    accept();
}

void TFormConciliacion::BtnCancelarClick() { reject(); }

// m_cerrando is set first, so editingFinished fired during the restore cannot save the header
// again. If the undo fails, m_cerrando is cleared and the window stays open.
void TFormConciliacion::reject()
{
    m_cerrando = true;
    if (m_id != 0) {
        const QSet<qint64> ahora = tServicioConciliacion(*FormDatos()).Punteados(m_id);
        // A statement created in this window is removed entirely. Otherwise only the difference is
        // undone: with {1,2} ticked at opening and {2,3} now, entry 3 is unticked and entry 1 is
        // ticked again. The header then goes back to m_inicio.
        const bool ok = Grabar(QStringLiteral("Error al cancelar la conciliación."), [&](tServicioConciliacion s) {
            if (m_creada) {
                s.Descartar(m_id);
                return;
            }
            // Solo lo de esta ventana: los punteos nuevos se quitan, los quitados vuelven,
            // y la cabecera queda como estaba.
            for (qint64 id : ahora)
                if (!m_punteadosInicio.contains(id))
                    s.Puntear(m_id, id, false);
            for (qint64 id : m_punteadosInicio)
                if (!ahora.contains(id))
                    s.Puntear(m_id, id, true);
            s.CambiarCabecera(m_id, m_inicio.extracto, m_inicio.hasta, m_inicio.saldoFinal);
        });
        if (!ok) {
            m_cerrando = false;
            return;
        }
    }
    tFormBase::reject();
}

void TFormConciliacion::BtnExtractosClick()
{
    // Lo tecleado en la cabecera se guarda antes (si ya hay extracto abierto).
    if (m_id != 0 && !GuardarCabecera(true))
        return;
    {
        TFormConciliaciones v(m_cuenta, this);
        v.exec();
    }
    // Un extracto reabierto allí pasa a ser el abierto de esta ventana.
    if (m_id == 0) {
        // A statement reopened in the list dialog was not created here, so Cancel must revert it
        // rather than discard it. If none was reopened, Cargar proposes a new statement again.
        m_creada = false;
        Cargar();
    }
}

// Saves the header with warnings and recalculates the figures. After the user confirms, the
// service creates an adjusting entry for the difference, dated with the text in the end-date box.
void TFormConciliacion::BtnAjusteClick()
{
    if (!GuardarCabecera(true))
        return;
    const tCifrasConciliacion c = Cifras();
    if (c.diferencia.EsCero())
        return;
    if (!PedirConfirmacion(kTitulo,
                           QStringLiteral("Se anotará un apunte de ajuste de %1 con fecha %2 en el grupo \"%3\".\r\r"
                                          "¿Desea crear el ajuste?")
                               .arg(TextoImporteExacto(c.diferencia), m_editFechaFin->text(),
                                    QString::fromUtf8(kGrupoAjuste)),
                           true, BotonesSiNo, AvisoConfirmacion))
        return;
    // Receives the id that CrearAjuste returns, so the new row can be found and selected
    // afterwards.
    qint64 ajuste = 0;
    if (!Grabar(QStringLiteral("Error al crear el ajuste."),
                [&](tServicioConciliacion s) { ajuste = s.CrearAjuste(m_id); }))
        return;
    // El ajuste entra en la lista, punteado.
    const QList<tApunteConciliacion> apuntes = tServicioConciliacion(*FormDatos()).Apuntes(m_cuenta, m_id);
    // The ticked total is rebuilt from the reloaded rows, so it includes the new entry.
    m_punteado = Dinero();
    for (const tApunteConciliacion &a : apuntes)
        if (a.punteado)
            m_punteado += a.importe;
    m_modelo->Fijar(apuntes, TextoAFecha(m_editFechaFin->text()));
    const int fila = m_modelo->FilaDe(ajuste);
    if (fila >= 0)
        m_grid->setCurrentIndex(m_modelo->index(fila, 0));
    MostrarCifras();
}

// Zero or a negative count returns true without asking.
bool ConfirmarBorrarConciliados(qint64 conciliados)
{
    if (conciliados <= 0)
        return true;
    return PedirConfirmacion(QStringLiteral("Eliminar Registro"),
                             QStringLiteral("%1 de esos apuntes están conciliados con el banco: se borrarán también "
                                            "de sus extractos, que dejarán de cuadrar con los apuntes de la cuenta.\r\r"
                                            "¿Desea eliminarlos de todos modos?")
                                 .arg(conciliados),
                             true, BotonesSiNo, AvisoAtencion);
}

} // namespace velquin
