/*
 * Lists the bank statements of one account in a read-only table with their dates, balances, entry
 * count and state. The statement id is stored in each cell, and Elegido reads it from the current
 * row. Imprimir and double-click build a report preview for that statement. Reabrir confirms,
 * reopens it inside a transaction and reloads the list.
 */
#include "gui/conciliacion/TFormConciliaciones.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/bd/Conexion.h"
#include "core/comun/Avisos.h"
#include "core/comun/Excepcion.h"
#include "core/comun/FormatosPrograma.h"
#include "core/conciliacion/Conciliacion.h"
#include "core/datos/ModuloDatos.h"
#include "core/informes/MotorInforme.h"
#include "gui/informes/TFormQRepPreview.h"

namespace velquin {

namespace {
const QString kTitulo = QStringLiteral("Extractos conciliados");
}

TFormConciliaciones::TFormConciliaciones(qint64 cuenta, QWidget *padre) : tFormBase(padre), m_cuenta(cuenta)
{
    setObjectName(QStringLiteral("TFormConciliaciones"));
    {
        tUsoConexion uso(FormDatos()->DbVelquin);
        setWindowTitle(QStringLiteral("%1 - %2").arg(
            kTitulo, FormDatos()->DbVelquin.ValorUnico(QStringLiteral("SELECT Cuenta FROM BdCuentas WHERE IndCuenta = ?1"),
                                                      {cuenta})
                         .toString()));
    }
    auto *l = new QVBoxLayout(this);
    // Seven columns; the order must match the texts built in Cargar.
    m_grid = new QTableWidget(0, 7, this);
    m_grid->setObjectName(QStringLiteral("GridExtractos"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Extracto"), QStringLiteral("Desde"), QStringLiteral("Hasta"),
                                       QStringLiteral("Saldo inicial"), QStringLiteral("Saldo final"),
                                       QStringLiteral("Apuntes"), QStringLiteral("Estado")});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    l->addWidget(m_grid, 1);
    auto *b = new QHBoxLayout;
    m_btnImprimir = new QPushButton(QStringLiteral("&Imprimir"), this);
    m_btnImprimir->setObjectName(QStringLiteral("BtnImprimir"));
    m_btnReabrir = new QPushButton(QStringLiteral("&Reabrir"), this);
    m_btnReabrir->setObjectName(QStringLiteral("BtnReabrir"));
    auto *salir = new QPushButton(QStringLiteral("&Salir"), this);
    salir->setObjectName(QStringLiteral("BtnSalir"));
    b->addWidget(m_btnImprimir);
    b->addWidget(m_btnReabrir);
    b->addStretch(1);
    b->addWidget(salir);
    l->addLayout(b);
    connect(m_btnImprimir, &QPushButton::clicked, this, &TFormConciliaciones::BtnImprimirClick);
    connect(m_btnReabrir, &QPushButton::clicked, this, &TFormConciliaciones::BtnReabrirClick);
    connect(salir, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_grid, &QTableWidget::itemDoubleClicked, this, &TFormConciliaciones::BtnImprimirClick);
    Cargar();
    resize(720, 360);
    AdaptarVentana();
}

// Rebuilds every row from the service on each call. Cifras is queried once per statement to get
// the entry count.
void TFormConciliaciones::Cargar()
{
    tServicioConciliacion s(*FormDatos());
    const QList<tConciliacion> lista = s.Extractos(m_cuenta);
    m_grid->setRowCount(int(lista.size()));
    for (int i = 0; i < lista.size(); ++i) {
        const tConciliacion &c = lista[i];
        const tCifrasConciliacion cifras = s.Cifras(c.id);
        const QStringList textos{c.extracto,
                                 c.desde.isValid() ? FechaATexto(c.desde) : QString(),
                                 FechaATexto(c.hasta),
                                 TextoImporteExacto(c.saldoInicial),
                                 TextoImporteExacto(c.saldoFinal),
                                 QString::number(cifras.apuntes),
                                 c.cerrada ? QStringLiteral("Cerrada") : QStringLiteral("Abierta")};
        for (int j = 0; j < textos.size(); ++j) {
            auto *item = new QTableWidgetItem(textos[j]);
            // Every cell stores the statement id, although Elegido reads it only from column 0.
            item->setData(Qt::UserRole, c.id);
            // Columns 3 to 5, the two balances and the entry count, are right-aligned.
            if (j >= 3 && j <= 5)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_grid->setItem(i, j, item);
        }
    }
    // Both buttons are disabled when the account has no statements, so Elegido then only runs from
    // a double-click, and there are no rows to click.
    if (!lista.isEmpty())
        m_grid->selectRow(0);
    m_btnImprimir->setEnabled(!lista.isEmpty());
    m_btnReabrir->setEnabled(!lista.isEmpty());
}

// Returns 0 when there is no current row or it has no item. Callers treat 0 as "nothing chosen".
qint64 TFormConciliaciones::Elegido() const
{
    const int fila = m_grid->currentRow();
    if (fila < 0 || !m_grid->item(fila, 0))
        return 0;
    return m_grid->item(fila, 0)->data(Qt::UserRole).toLongLong();
}

// Any std::exception while building or previewing the report is reported; the list stays as it
// was.
void TFormConciliaciones::BtnImprimirClick()
{
    const qint64 id = Elegido();
    if (id == 0)
        return;
    try {
        const std::unique_ptr<tDefinicionInforme> informe = CrearInformeConciliacion(*FormDatos(), id);
        TFormQRepPreview::Previsualizar(*informe, true, true, this);
    } catch (const std::exception &e) {
        ReportarError(e, QStringLiteral("Error al preparar el informe de la conciliación."));
    }
}

// Reads the statement only to show its number in the question.
void TFormConciliaciones::BtnReabrirClick()
{
    const qint64 id = Elegido();
    if (id == 0)
        return;
    tConciliacion c;
    tServicioConciliacion(*FormDatos()).Leer(id, &c);
    if (!PedirConfirmacion(kTitulo,
                           QStringLiteral("Sus apuntes volverán a estar punteados y se podrán cambiar.\r\r"
                                          "¿Desea reabrir la conciliación del extracto %1?")
                               .arg(c.extracto),
                           true, BotonesSiNo, AvisoConfirmacion))
        return;
    TFormDatos &d = *FormDatos();
    // A failure is rolled back and returns before Cargar, so the list keeps showing the state it
    // had.
    tTransaccion t(d.DbVelquin);
    try {
        tServicioConciliacion(d).Reabrir(id);
        t.Confirmar();
    } catch (const ErrorVelquin &e) {
        t.Deshacer();
        MostrarAviso(kTitulo, e.Mensaje(), AvisoAtencion);
        return;
    } catch (const std::exception &e) {
        t.Deshacer();
        ReportarError(e, QStringLiteral("Error al reabrir la conciliación."));
        return;
    }
    // Reloads so the reopened statement shows its new state.
    Cargar();
}

} // namespace velquin
