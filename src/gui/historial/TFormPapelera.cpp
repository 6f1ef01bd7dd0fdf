/*
 * Shows the recycle bin: items that were deleted, with when they were deleted, what they were,
 * their amount and their row count, and lets the user restore one item or empty the whole bin.
 * Cargar reads everything from the data module into m_elementos and rebuilds the grid, so grid row
 * i always describes m_elementos[i]. Both buttons act on the database and then call Cargar again,
 * so the grid always shows the state after the operation, whether it succeeded or failed. The
 * enabled state of the buttons follows the selection and whether the list is empty.
 */
#include "gui/historial/TFormPapelera.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/comun/Avisos.h"
#include "core/comun/Excepcion.h"
#include "core/comun/FormatosPrograma.h"
#include "core/datos/ModuloDatos.h"
#include "core/opciones/Opciones.h"

namespace velquin {

TFormPapelera::TFormPapelera(QWidget *padre) : tFormBase(padre)
{
    setObjectName(QStringLiteral("FormPapelera"));
    setWindowTitle(QStringLiteral("Papelera"));
    auto *capa = new QVBoxLayout(this);
    m_pnlInfo = new QLabel(this);
    m_pnlInfo->setObjectName(QStringLiteral("PnlInfo"));
    m_pnlInfo->setWordWrap(true);
    capa->addWidget(m_pnlInfo);
    m_grid = new QTableWidget(0, 4, this);
    m_grid->setObjectName(QStringLiteral("GridPapelera"));
    m_grid->setHorizontalHeaderLabels(
        {QStringLiteral("Borrado"), QStringLiteral("Qué"), QStringLiteral("Importe"), QStringLiteral("Filas")});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Single selection, because Restaurar acts on one item: the current row.
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_grid->setColumnWidth(0, 130);
    m_grid->setColumnWidth(2, 100);
    m_grid->setColumnWidth(3, 50);
    capa->addWidget(m_grid, 1);
    auto *botones = new QHBoxLayout;
    m_restaurar = new QPushButton(QStringLiteral("&Restaurar"), this);
    m_restaurar->setObjectName(QStringLiteral("BtnRestaurar"));
    m_restaurar->setStatusTip(QStringLiteral("Devolver lo elegido a su sitio, con sus saldos"));
    m_vaciar = new QPushButton(QStringLiteral("&Vaciar la papelera"), this);
    m_vaciar->setObjectName(QStringLiteral("BtnVaciar"));
    auto *cerrar = new QPushButton(QStringLiteral("&Cerrar"), this);
    cerrar->setObjectName(QStringLiteral("BtnCerrar"));
    botones->addWidget(m_restaurar);
    botones->addWidget(m_vaciar);
    botones->addStretch(1);
    botones->addWidget(cerrar);
    capa->addLayout(botones);
    connect(m_restaurar, &QPushButton::clicked, this, &TFormPapelera::BtnRestaurarClick);
    connect(m_vaciar, &QPushButton::clicked, this, &TFormPapelera::BtnVaciarClick);
    connect(cerrar, &QPushButton::clicked, this, &QDialog::accept);
    // Restore needs a current row and a non-empty list. Cargar's selectRow(0) fires this handler
    // too, so after a reload the button is enabled as soon as row 0 is selected.
    connect(m_grid, &QTableWidget::itemSelectionChanged, this,
            [this] { m_restaurar->setEnabled(m_grid->currentRow() >= 0 && !m_elementos.isEmpty()); });
    resize(640, 380);
    Cargar();
    AdaptarVentana();
}

void TFormPapelera::Cargar()
{
    // The notice shows the number of days the bin keeps items, read from the history limits, so
    // the text follows that option.
    const int dias = LimitesHistorial().diasPapelera;
    m_pnlInfo->setText(QStringLiteral("Lo borrado no cuenta en saldos, listados ni gráficos. Se guarda %1 días; "
                                      "después se olvida.")
                           .arg(dias));
    // The list is cleared before reading. A failed read or a missing data module then leaves an
    // empty grid with both buttons disabled, not stale rows.
    m_elementos.clear();
    if (TFormDatos *datos = FormDatos()) {
        try {
            m_elementos = Papelera(*datos);
        } catch (const std::exception &e) {
            ReportarError(e, QStringLiteral("Error al leer la papelera."));
        }
    }
    m_grid->setRowCount(int(m_elementos.size()));
    const QString patron = FormatoImporte(false, false);
    for (int i = 0; i < m_elementos.size(); ++i) {
        const tElementoPapelera &e = m_elementos[i];
        auto *importe = new QTableWidgetItem(FormatearImporte(e.importe, patron));
        importe->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Negative amounts are shown in red. The comparison is against a default-constructed
        // Dinero.
        if (e.importe < Dinero())
            importe->setForeground(Qt::red);
        auto *filas = new QTableWidgetItem(QString::number(e.filas));
        filas->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_grid->setItem(i, 0, new QTableWidgetItem(FechaHoraATexto(e.momento)));
        m_grid->setItem(i, 1, new QTableWidgetItem(e.que));
        m_grid->setItem(i, 2, importe);
        m_grid->setItem(i, 3, filas);
    }
    // Selecting row 0 makes Restaurar usable without a click. An empty list leaves nothing
    // selected.
    if (!m_elementos.isEmpty())
        m_grid->selectRow(0);
    m_restaurar->setEnabled(!m_elementos.isEmpty());
    m_vaciar->setEnabled(!m_elementos.isEmpty());
}

// Restores the item on the current row through its accion, then reloads.
void TFormPapelera::BtnRestaurarClick()
{
    const int fila = m_grid->currentRow();
    TFormDatos *datos = FormDatos();
    // The index is checked against m_elementos, not only against the grid, so a grid out of step
    // with the list cannot index past its end.
    if (fila < 0 || fila >= m_elementos.size() || !datos)
        return;
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        RestaurarDePapelera(*datos, m_elementos[fila].accion);
        QApplication::restoreOverrideCursor();
    } catch (const EErrorHistorial &e) {
        QApplication::restoreOverrideCursor();
        MostrarAviso(QStringLiteral("Restaurar"), e.Mensaje(), AvisoAtencion);
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        ReportarError(e, QStringLiteral("Error al restaurar."));
    }
    // Reloads whether or not the restore worked, so a restored item leaves the list and a failed
    // one stays.
    Cargar();
}

void TFormPapelera::BtnVaciarClick()
{
    TFormDatos *datos = FormDatos();
    if (!datos || m_elementos.isEmpty())
        return;
    // Emptying cannot be restored or undone, so it asks first. Declining leaves everything
    // unchanged.
    if (!PedirConfirmacion(QStringLiteral("Vaciar la papelera"),
                           QStringLiteral("Lo que hay en la papelera se olvidará: ya no se podrá restaurar ni "
                                          "deshacer.\r¿Vaciar la papelera?"),
                           true, BotonesSiNo, AvisoConfirmacion))
        return;
    try {
        VaciarPapelera(*datos);
    } catch (const std::exception &e) {
        ReportarError(e, QStringLiteral("Error al vaciar la papelera."));
    }
    // After emptying, the reload normally leaves an empty grid with both buttons disabled. After
    // an error it shows whatever is still there.
    Cargar();
}

} // namespace velquin
