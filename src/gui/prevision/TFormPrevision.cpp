/*
 * Dialog that shows the projected balance of one account or of all accounts over a chosen number
 * of months. The header controls, the source checkboxes and the variable-spending combo are read
 * by Opciones(), and each change to them calls Calcular(). Calcular asks CalcularPrevision for the
 * forecast and redraws the summary label, the daily-balance chart and the movements grid. What-if
 * entries live only in m_supuestos, in memory, and are passed into every calculation. The cushion
 * of a single account is the only value this dialog writes, through BtnColchonClick.
 */
#include "gui/prevision/TFormPrevision.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>

#include "core/bd/Conexion.h"
#include "core/comun/Avisos.h"
#include "core/comun/Excepcion.h"
#include "core/comun/FormatosPrograma.h"
#include "core/comun/Reloj.h"
#include "core/datos/ModuloDatos.h"
#include "core/opciones/Opciones.h"
#include "gui/ayuda/Ayuda.h"
#include "gui/comun/UtilVentanas.h"
#include "gui/graficos/tGrafico.h"

namespace velquin {

namespace {

// Used as the window title and as the title of every warning the dialog shows.
const QString kTitulo = QStringLiteral("Previsión");

QString Importe(Dinero d)
{
    // Every amount in the dialog goes through this one format, which is also the format given to
    // the chart values.
    return FormatearImporte(d, FormatoImporte(false, false));
}

QTableWidgetItem *Celda(const QString &texto, bool numero = false)
{
    auto *c = new QTableWidgetItem(texto);
    // Only enabled and selectable, with no editable flag, so grid cells cannot be typed into.
    c->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (numero)
        c->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return c;
}

// Lee un importe de una caja; false (con el aviso) si no vale.
bool LeerImporte(const QLineEdit *caja, const QString &campo, Dinero *valor)
{
    bool vacio = false;
    // ComprobarImporte shows its own warning when the text is not a valid amount.
    if (!tClaseAux::Instancia().ComprobarImporte(caja->text(), campo, valor, &vacio))
        return false;
    // An empty box counts as zero. For example, clearing the cushion box and saving stores a zero
    // cushion.
    if (vacio)
        *valor = Dinero();
    return true;
}

} // namespace

// One colour per origin. It tints both the source checkboxes and the grid rows, so the checkboxes
// work as the grid's legend. Values outside the enum fall through to an invalid QColor.
QColor ColorOrigenPrevision(tOrigenPrevision origen)
{
    switch (origen) {
    case tOrigenPrevision::Anotado: return QColor(90, 90, 90);
    case tOrigenPrevision::Periodico: return QColor(30, 90, 180);
    case tOrigenPrevision::Traspaso: return QColor(0, 130, 110);
    case tOrigenPrevision::Variable: return QColor(190, 110, 0);
    case tOrigenPrevision::Supuesto: return QColor(140, 40, 160);
    }
    return QColor();
}

// Origin label for the grid's "Origen" column; an unknown value gives an empty string.
QString NombreOrigenPrevision(tOrigenPrevision origen)
{
    switch (origen) {
    case tOrigenPrevision::Anotado: return QStringLiteral("Apunte anotado");
    case tOrigenPrevision::Periodico: return QStringLiteral("Apunte periódico");
    case tOrigenPrevision::Traspaso: return QStringLiteral("Traspaso periódico");
    case tOrigenPrevision::Variable: return QStringLiteral("Gasto variable");
    case tOrigenPrevision::Supuesto: return QStringLiteral("¿Y si…?");
    }
    return QString();
}

TFormPrevision::TFormPrevision(QWidget *padre) : QDialog(padre)
{
    setObjectName(QStringLiteral("TFormPrevision"));
    setWindowTitle(kTitulo);
    // The controls must exist before Calcular runs, because Calcular reads them; the first
    // forecast is computed as soon as the dialog is built.
    CrearControles();
    resize(1100, 640);
    Calcular();
}

void TFormPrevision::CrearControles()
{
    auto *principal = new QVBoxLayout(this);
    auto *cabecera = new QHBoxLayout;
    principal->addLayout(cabecera);
    auto etiqueta = [&](const QString &texto, QWidget *control) {
        auto *l = new QLabel(texto, this);
        l->setBuddy(control);
        cabecera->addWidget(l);
        cabecera->addWidget(control);
    };
    m_luConta = new QComboBox(this);
    m_luConta->setObjectName(QStringLiteral("LuConta"));
    m_luCuenta = new QComboBox(this);
    m_luCuenta->setObjectName(QStringLiteral("LuCuenta"));
    // Item 0 carries 0 as data. Opciones, Calcular and BtnColchonClick treat any value of 0 or
    // less as "no single account", and the what-if editor skips this item.
    m_luCuenta->addItem(QStringLiteral("Todas las cuentas"), 0);
    // Without a data module both combos keep only their fixed items, and the accounting combo
    // stays empty.
    if (TFormDatos *d = FormDatos()) {
        // Held for both queries. The inner block finishes the first statement before the second
        // one is prepared on the same connection.
        tUsoConexion uso(d->DbVelquin);
        {
            tSentencia s(d->DbVelquin, QStringLiteral("SELECT IndConta, Conta FROM BdContas ORDER BY Conta"));
            while (s.Paso())
                m_luConta->addItem(s.Texto(1), s.Entero(0));
        }
        tSentencia s(d->DbVelquin, QStringLiteral("SELECT IndCuenta, Cuenta FROM BdCuentas ORDER BY Cuenta"));
        while (s.Paso())
            m_luCuenta->addItem(s.Texto(1), s.Entero(0));
    }
    etiqueta(QStringLiteral("Con&tabilidad:"), m_luConta);
    etiqueta(QStringLiteral("C&uenta:"), m_luCuenta);
    m_editMeses = new QSpinBox(this);
    m_editMeses->setObjectName(QStringLiteral("EditMeses"));
    // Horizon of 1 to 24 months. It starts at kMesesPrevision, the same horizon the status-bar
    // warnings use.
    m_editMeses->setRange(1, 24);
    m_editMeses->setValue(kMesesPrevision);
    m_editMeses->setSuffix(QStringLiteral(" meses"));
    etiqueta(QStringLiteral("&Horizonte:"), m_editMeses);
    m_editColchon = new QLineEdit(this);
    m_editColchon->setObjectName(QStringLiteral("EditColchon"));
    m_editColchon->setAlignment(Qt::AlignRight);
    m_editColchon->setMaxLength(kLargoCajaImporte);
    m_editColchon->setFixedWidth(110);
    PrepararCampoNumerico(m_editColchon, true, false);
    etiqueta(QStringLiteral("C&olchón:"), m_editColchon);
    auto *btnColchon = new QPushButton(QStringLiteral("&Guardar colchón"), this);
    btnColchon->setObjectName(QStringLiteral("BtnColchon"));
    // Not auto-default, so giving it focus does not make Enter press it.
    btnColchon->setAutoDefault(false);
    cabecera->addWidget(btnColchon);
    cabecera->addStretch();

    auto *fuentes = new QHBoxLayout;
    principal->addLayout(fuentes);
    // Each checkbox starts checked, takes the text colour of its origin and recalculates when
    // toggled.
    auto casilla = [&](const char *nombre, tOrigenPrevision origen, const QString &texto) {
        auto *c = new QCheckBox(texto, this);
        c->setObjectName(QString::fromLatin1(nombre));
        c->setChecked(true);
        QPalette p = c->palette();
        p.setColor(QPalette::WindowText, ColorOrigenPrevision(origen));
        c->setPalette(p);
        fuentes->addWidget(c);
        connect(c, &QCheckBox::toggled, this, &TFormPrevision::Calcular);
        return c;
    };
    m_checkAnotados = casilla("CheckAnotados", tOrigenPrevision::Anotado, QStringLiteral("Apuntes con fecha &futura"));
    m_checkPeriodicos = casilla("CheckPeriodicos", tOrigenPrevision::Periodico, QStringLiteral("Apuntes &periódicos"));
    m_checkTraspasos = casilla("CheckTraspasos", tOrigenPrevision::Traspaso, QStringLiteral("&Traspasos periódicos"));
    m_luVariable = new QComboBox(this);
    m_luVariable->setObjectName(QStringLiteral("LuVariable"));
    m_luVariable->addItem(QStringLiteral("Sin gasto variable"), int(tVariablePrevision::Ninguno));
    m_luVariable->addItem(QStringLiteral("Gasto variable del presupuesto"), int(tVariablePrevision::Presupuesto));
    m_luVariable->addItem(QStringLiteral("Gasto variable: media de 3 meses"), int(tVariablePrevision::Media3));
    m_luVariable->addItem(QStringLiteral("Gasto variable: media de 6 meses"), int(tVariablePrevision::Media6));
    m_luVariable->addItem(QStringLiteral("Gasto variable: media de 12 meses"), int(tVariablePrevision::Media12));
    // The 3-month average is preselected.
    m_luVariable->setCurrentIndex(2);
    fuentes->addWidget(m_luVariable);
    fuentes->addStretch();

    m_lblMinimo = new QLabel(this);
    m_lblMinimo->setObjectName(QStringLiteral("LblMinimo"));
    ColorearPanelInfo(m_lblMinimo);
    principal->addWidget(m_lblMinimo);

    // Vertical splitter with the chart on top and, below it, the movements grid next to the
    // what-if list.
    auto *divisor = new QSplitter(Qt::Vertical, this);
    principal->addWidget(divisor, 1);
    m_grafico = new tGrafico(divisor);
    m_grafico->setObjectName(QStringLiteral("GraficoPrevision"));
    // Area chart on a single page. The points per page are later set to the number of days, so the
    // whole horizon fits at once.
    tAspectoGrafico a = m_grafico->Aspecto();
    a.tipo = tAspectoGrafico::Areas;
    a.vista3D = false;
    a.etiquetas = false;
    a.leyendaVisible = false;
    a.paginaUnica = true;
    m_grafico->FijarAspecto(a);
    m_grafico->FijarFormatoValores(FormatoImporte(false, false));
    m_grafico->setMinimumHeight(220);

    auto *abajo = new QWidget(divisor);
    auto *la = new QHBoxLayout(abajo);
    la->setContentsMargins(0, 0, 0, 0);
    m_gridMovimientos = new QTableWidget(abajo);
    m_gridMovimientos->setObjectName(QStringLiteral("GridMovimientos"));
    m_gridMovimientos->verticalHeader()->hide();
    m_gridMovimientos->verticalHeader()->setDefaultSectionSize(m_gridMovimientos->fontMetrics().height() + 8);
    m_gridMovimientos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    la->addWidget(m_gridMovimientos, 3);
    auto *ls = new QVBoxLayout;
    la->addLayout(ls, 1);
    ls->addWidget(new QLabel(QStringLiteral("¿Y si…? (solo en esta previsión)"), abajo));
    // Each row index of this grid matches an index in m_supuestos, and BtnQuitarSupuestoClick
    // relies on that.
    m_gridSupuestos = new QTableWidget(0, 3, abajo);
    m_gridSupuestos->setObjectName(QStringLiteral("GridSupuestos"));
    m_gridSupuestos->setHorizontalHeaderLabels({QStringLiteral("Fecha"), QStringLiteral("Concepto"),
                                                QStringLiteral("Importe")});
    m_gridSupuestos->verticalHeader()->hide();
    m_gridSupuestos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ls->addWidget(m_gridSupuestos, 1);
    auto *bs = new QHBoxLayout;
    ls->addLayout(bs);
    auto *anadir = new QPushButton(QStringLiteral("&Añadir..."), abajo);
    anadir->setObjectName(QStringLiteral("BtnAnadirSupuesto"));
    anadir->setAutoDefault(false);
    auto *quitar = new QPushButton(QStringLiteral("&Quitar"), abajo);
    quitar->setObjectName(QStringLiteral("BtnQuitarSupuesto"));
    quitar->setAutoDefault(false);
    bs->addWidget(anadir);
    bs->addWidget(quitar);

    auto *cerrar = new QPushButton(QStringLiteral("&Cerrar"), this);
    cerrar->setObjectName(QStringLiteral("BtnCerrar"));
    cerrar->setAutoDefault(false);
    connect(cerrar, &QPushButton::clicked, this, &QDialog::accept);
    principal->addWidget(cerrar, 0, Qt::AlignRight);

    // Each input that changes the forecast triggers a recalculation. The cushion box is not
    // connected, so a typed cushion counts only after it is saved.
    connect(m_luConta, &QComboBox::currentIndexChanged, this, &TFormPrevision::Calcular);
    connect(m_luCuenta, &QComboBox::currentIndexChanged, this, &TFormPrevision::Calcular);
    connect(m_editMeses, &QSpinBox::valueChanged, this, &TFormPrevision::Calcular);
    connect(m_luVariable, &QComboBox::currentIndexChanged, this, &TFormPrevision::Calcular);
    connect(btnColchon, &QPushButton::clicked, this, &TFormPrevision::BtnColchonClick);
    connect(anadir, &QPushButton::clicked, this, &TFormPrevision::BtnAnadirSupuestoClick);
    connect(quitar, &QPushButton::clicked, this, &TFormPrevision::BtnQuitarSupuestoClick);
}

tOpcionesPrevision TFormPrevision::Opciones() const
{
    tOpcionesPrevision op;
    op.conta = m_luConta->currentData().toLongLong();
    // Account 0 leaves op.cuentas empty, which stands for every account.
    if (const qint64 c = m_luCuenta->currentData().toLongLong(); c > 0)
        op.cuentas = {c};
    op.meses = m_editMeses->value();
    op.anotados = m_checkAnotados->isChecked();
    op.periodicos = m_checkPeriodicos->isChecked();
    op.traspasos = m_checkTraspasos->isChecked();
    // The combo items store the enumerator values, so the stored data converts straight back to
    // the enum.
    op.variable = tVariablePrevision(m_luVariable->currentData().toInt());
    op.supuestos = m_supuestos;
    op.diasRecepcion = velquin::Opciones().DiasTraspasoPeriodico();
    return op;
}

void TFormPrevision::Calcular()
{
    TFormDatos *d = FormDatos();
    // Returns when there is no data module or while m_llenando is set, leaving the previous
    // display unchanged.
    if (!d || m_llenando)
        return;
    const qint64 cuenta = m_luCuenta->currentData().toLongLong();
    // The cushion box is editable only for a single account. It is refilled from the stored
    // cushion on every recalculation, so any value typed but not saved is lost when another
    // control changes.
    m_editColchon->setEnabled(cuenta > 0);
    m_editColchon->setText(cuenta > 0 ? Importe(ColchonCuenta(*d, cuenta)) : QString());
    try {
        m_prevision = CalcularPrevision(*d, Opciones(), Hoy());
    } catch (const ErrorVelquin &e) {
        MostrarAviso(kTitulo, QString::fromUtf8(e.what()), AvisoAtencion);
        m_luVariable->setCurrentIndex(0);
        return;
    } catch (const std::exception &e) {
        // Any other exception is reported. The chart and grid keep the previous results.
        ReportarError(e, QStringLiteral("Error al calcular la previsión."));
        return;
    }
    const tPrevision &p = m_prevision;
    QHash<qint64, QString> nombres;
    Dinero colchon;
    // Account names are mapped by id for the grid. The cushions are added up, so with two accounts
    // whose cushions are 500 and 300 the chart's cushion band sits at 800.
    for (const tCuentaPrevista &c : p.cuentas) {
        nombres.insert(c.cuenta, c.nombre);
        colchon += c.colchon;
    }
    // Saldo más bajo y el primer día bajo cero o bajo el colchón.
    QString texto = QStringLiteral("Saldo de hoy: %1. Saldo más bajo: %2 el %3.")
                        .arg(Importe(p.saldoInicial), Importe(p.minimo), FechaATexto(p.fechaMinimo));
    // For each account, going below zero is reported ahead of going below the cushion, so each
    // account adds at most one sentence.
    for (const tCuentaPrevista &c : p.cuentas)
        if (c.bajoCero.isValid())
            texto += QStringLiteral(" %1 quedará en %2 el %3.")
                         .arg(c.nombre, Importe(c.saldoBajoCero), FechaATexto(c.bajoCero));
        else if (c.bajoColchon.isValid())
            texto += QStringLiteral(" %1 bajará de su colchón (%2) el %3.")
                         .arg(c.nombre, Importe(c.colchon), FechaATexto(c.bajoColchon));
    m_lblMinimo->setText(texto);

    // Saldo diario: sombreado bajo el colchón y bajo cero, y el punto más bajo señalado.
    const QList<Dinero> diario = p.SaldoDiario();
    tSerieGrafico saldo{QStringLiteral("Saldo"), QColor(70, 130, 200), true, {}, diario};
    QDate dia = p.desde;
    // Each point is one day starting at p.desde. Only the first point and the first day of each
    // month get a label; for example, starting on 15 March, the labels fall on 15 March, 1 April,
    // 1 May and so on.
    for (qsizetype i = 0; i < diario.size(); ++i, dia = dia.addDays(1))
        saldo.etiquetas << (dia.day() == 1 || i == 0 ? FechaATexto(dia) : QString());
    QList<tFranjaGrafico> franjas;
    // The cushion band is drawn only when the summed cushion is positive; the zero band is always
    // drawn.
    if (colchon > Dinero())
        franjas << tFranjaGrafico{colchon, QColor(230, 160, 40)};
    franjas << tFranjaGrafico{Dinero(), QColor(210, 40, 40)};
    // qMax keeps the page size at least 1 when the series is empty.
    m_grafico->FijarPuntosPorPagina(int(qMax<qsizetype>(1, diario.size())));
    m_grafico->FijarSeries({saldo});
    m_grafico->FijarFranjas(franjas);
    // The marked point's index is the number of days from p.desde to the minimum date, which
    // matches the daily series index. With a start on 10 January and the minimum on 25 January,
    // the index is 15. Nothing is marked when the date is invalid or the series is empty.
    m_grafico->FijarPuntoSenalado(
        p.fechaMinimo.isValid() && !diario.isEmpty()
            ? tPuntoSenalado{0, int(p.desde.daysTo(p.fechaMinimo)),
                             QStringLiteral("%1: %2").arg(FechaATexto(p.fechaMinimo), Importe(p.minimo))}
            : tPuntoSenalado{});
    m_grafico->FijarTitulo(QStringLiteral("Saldo previsto"));
    m_grafico->FijarPie(QStringLiteral("Más bajo: %1 el %2").arg(Importe(p.minimo), FechaATexto(p.fechaMinimo)));

    // clear() also removes the header labels, so they are set again on every pass.
    m_gridMovimientos->clear();
    m_gridMovimientos->setColumnCount(6);
    m_gridMovimientos->setHorizontalHeaderLabels({QStringLiteral("Fecha"), QStringLiteral("Cuenta"),
                                                  QStringLiteral("Concepto"), QStringLiteral("Origen"),
                                                  QStringLiteral("Importe"), QStringLiteral("Saldo")});
    m_gridMovimientos->setRowCount(int(p.movimientos.size()));
    // With several accounts the balance column shows the running total of all of them; with one
    // account it shows that account's balance.
    const bool variasCuentas = p.cuentas.size() > 1;
    for (int i = 0; i < p.movimientos.size(); ++i) {
        const tMovimientoPrevisto &m = p.movimientos[i];
        const QColor color = ColorOrigenPrevision(m.origen);
        QString origen = NombreOrigenPrevision(m.origen);
        if (m.vencido)
            origen += QStringLiteral(" (vencido sin anotar)");
        const Dinero s = variasCuentas ? m.saldoTotal : m.saldo;
        QTableWidgetItem *celdas[] = {Celda(FechaATexto(m.fecha)), Celda(nombres.value(m.cuenta)), Celda(m.concepto),
                                      Celda(origen), Celda(Importe(m.importe), true), Celda(Importe(s), true)};
        for (int c = 0; c < 6; ++c) {
            // A negative balance is drawn in red; every other cell takes its origin's colour. Rows
            // marked as overdue are set in italics.
            celdas[c]->setForeground(c == 5 && s < Dinero() ? QColor(192, 0, 0) : color);
            if (m.vencido) {
                QFont f = celdas[c]->font();
                f.setItalic(true);
                celdas[c]->setFont(f);
            }
            m_gridMovimientos->setItem(i, c, celdas[c]);
        }
    }
    m_gridMovimientos->resizeColumnsToContents();
}

void TFormPrevision::AnadirSupuesto(const tSupuestoPrevision &s)
{
    // The list is changed first, then the grid is refilled from it, then the forecast is
    // recalculated with the new entry.
    m_supuestos << s;
    LlenarSupuestos();
    Calcular();
}

void TFormPrevision::LlenarSupuestos()
{
    // Setting the row count also drops surplus rows after a removal; every remaining row is
    // rewritten from m_supuestos.
    m_gridSupuestos->setRowCount(int(m_supuestos.size()));
    for (int i = 0; i < m_supuestos.size(); ++i) {
        const tSupuestoPrevision &s = m_supuestos[i];
        QString fecha = FechaATexto(s.fecha);
        // A repetition of 3 adds " y cada 3 meses" after the date; 0 means a single occurrence.
        if (s.repetirMeses > 0)
            fecha += QStringLiteral(" y cada %1 meses").arg(s.repetirMeses);
        m_gridSupuestos->setItem(i, 0, Celda(fecha));
        m_gridSupuestos->setItem(i, 1, Celda(s.concepto));
        m_gridSupuestos->setItem(i, 2, Celda(Importe(s.importe), true));
    }
    m_gridSupuestos->resizeColumnsToContents();
}

void TFormPrevision::BtnAnadirSupuestoClick()
{
    // s is captured by reference and filled only when every check passes. Each failing check
    // returns without accept(), so the dialog stays open with what the user typed.
    QDialog v(this);
    v.setObjectName(QStringLiteral("TFormEdSupuesto"));
    v.setWindowTitle(QStringLiteral("¿Y si…?"));
    auto *f = new QFormLayout(&v);
    auto *cuenta = new QComboBox(&v);
    cuenta->setObjectName(QStringLiteral("LuCuenta"));
    // Copies every account except "Todas las cuentas". Because that first item is skipped, the
    // same account is preselected at the main combo's index minus one.
    for (int i = 1; i < m_luCuenta->count(); ++i)
        cuenta->addItem(m_luCuenta->itemText(i), m_luCuenta->itemData(i));
    if (m_luCuenta->currentIndex() > 0)
        cuenta->setCurrentIndex(m_luCuenta->currentIndex() - 1);
    // The date starts one month after today.
    auto *fecha = new QLineEdit(FechaATexto(Hoy().addMonths(1)), &v);
    fecha->setObjectName(QStringLiteral("EditFecha"));
    PrepararEditFecha(fecha);
    auto *concepto = new QLineEdit(&v);
    concepto->setObjectName(QStringLiteral("EditConcepto"));
    PrepararLongitudTexto(concepto, 50);
    auto *importe = new QLineEdit(&v);
    importe->setObjectName(QStringLiteral("EditImporte"));
    importe->setAlignment(Qt::AlignRight);
    importe->setMaxLength(kLargoCajaImporte);
    PrepararCampoNumerico(importe, true, false);
    auto *tipo = new QComboBox(&v);
    tipo->setObjectName(QStringLiteral("LuTipo"));
    tipo->addItems({QStringLiteral("Gasto"), QStringLiteral("Ingreso")});
    auto *repetir = new QSpinBox(&v);
    repetir->setObjectName(QStringLiteral("EditRepetir"));
    repetir->setRange(0, 24);
    repetir->setSpecialValueText(QStringLiteral("Una vez"));
    repetir->setSuffix(QStringLiteral(" meses"));
    repetir->setPrefix(QStringLiteral("Cada "));
    f->addRow(QStringLiteral("C&uenta:"), cuenta);
    f->addRow(QStringLiteral("&Fecha:"), fecha);
    f->addRow(QStringLiteral("&Concepto:"), concepto);
    f->addRow(QStringLiteral("&Tipo:"), tipo);
    f->addRow(QStringLiteral("&Importe:"), importe);
    f->addRow(QStringLiteral("&Repetir:"), repetir);
    auto *bb = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &v);
    bb->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&Aceptar"));
    bb->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("BtnAceptar"));
    bb->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Cancelar"));
    f->addRow(bb);
    connect(bb, &QDialogButtonBox::rejected, &v, &QDialog::reject);
    tSupuestoPrevision s;
    connect(bb, &QDialogButtonBox::accepted, &v, [&] {
        s.fecha = TextoAFecha(fecha->text());
        if (!s.fecha.isValid()) {
            MostrarAviso(kTitulo, QStringLiteral("La fecha no es correcta."), AvisoError);
            return;
        }
        Dinero valor;
        if (!LeerImporte(importe, QStringLiteral("Importe"), &valor))
            return;
        // The amount must be positive, and the type gives the sign: 200 entered as "Gasto" is
        // stored as -200, and as "Ingreso" it is stored as 200.
        if (valor <= Dinero()) {
            MostrarAviso(kTitulo, QStringLiteral("El importe debe ser mayor que cero."), AvisoError);
            return;
        }
        // The index is negative only when there are no accounts to choose.
        if (cuenta->currentIndex() < 0) {
            MostrarAviso(kTitulo, QStringLiteral("Elija la cuenta."), AvisoError);
            return;
        }
        s.cuenta = cuenta->currentData().toLongLong();
        // A blank concept is replaced by the dialog's own title text.
        s.concepto = concepto->text().trimmed().isEmpty() ? QStringLiteral("¿Y si…?") : concepto->text().trimmed();
        s.importe = tipo->currentIndex() == 0 ? -valor : valor;
        s.repetirMeses = repetir->value();
        v.accept();
    });
    if (v.exec() == QDialog::Accepted)
        AnadirSupuesto(s);
}

void TFormPrevision::BtnQuitarSupuestoClick()
{
    // The selected row indexes m_supuestos directly. With no selection or an out-of-range row, the
    // user gets a warning and nothing is removed.
    const int fila = m_gridSupuestos->currentRow();
    if (fila < 0 || fila >= m_supuestos.size()) {
        MostrarAviso(kTitulo, QStringLiteral("No hay registro de datos seleccionado."), AvisoAtencion);
        return;
    }
    m_supuestos.removeAt(fila);
    LlenarSupuestos();
    Calcular();
}

// Saves the cushion of the selected account only. An empty box stores zero, and the recalculation
// that follows reloads the box from the stored value.
void TFormPrevision::BtnColchonClick()
{
    TFormDatos *d = FormDatos();
    const qint64 cuenta = m_luCuenta->currentData().toLongLong();
    if (!d || cuenta <= 0) {
        MostrarAviso(kTitulo, QStringLiteral("Elija la cuenta del colchón."), AvisoAtencion);
        return;
    }
    Dinero valor;
    if (!LeerImporte(m_editColchon, QStringLiteral("Colchón"), &valor))
        return;
    try {
        FijarColchonCuenta(*d, cuenta, valor);
    } catch (const std::exception &e) {
        ReportarError(e, QStringLiteral("Error al EDITAR registro."));
        return;
    }
    Calcular();
}

void TFormPrevision::keyPressEvent(QKeyEvent *e)
{
    // F1 opens help with this dialog's topic number; every other key goes to QDialog, so Escape
    // still closes the dialog.
    if (e->key() == Qt::Key_F1) {
        MostrarAyuda(3420);
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace velquin
