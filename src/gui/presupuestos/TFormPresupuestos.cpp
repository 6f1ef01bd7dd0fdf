/*
 * Edits the yearly budget of one accounting, by group and month, and shows it in several views.
 * Actualizar reloads the whole budget (m_p) and its group list whenever the accounting, year or
 * view changes. It then refills the grid either as an editable twelve-month plan (LlenarMeses) or
 * as a read-only plan-versus-real table for one month or the whole year (LlenarVista). Cell edits
 * and the buttons that change data write through Grabar, which runs a tServicioPresupuestos call
 * inside one transaction, and then call Actualizar, so the grid shows what was stored rather than
 * what was typed. Each row keeps its group, groups or block as item data on column 0, and the
 * handlers read these back. TFormApuntesPresupuesto lists the entries behind a row.
 */
#include "gui/presupuestos/TFormPresupuestos.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include "core/bd/Conexion.h"
#include "core/comun/Avisos.h"
#include "core/comun/Excepcion.h"
#include "core/comun/FormatosPrograma.h"
#include "core/comun/Reloj.h"
#include "core/comun/TextosFijos.h"
#include "core/comun/UtilSistema.h"
#include "core/datos/ModuloDatos.h"
#include "core/opciones/Opciones.h"
#include "gui/ayuda/Ayuda.h"
#include "gui/comun/UtilVentanas.h"
#include "gui/graficos/tGrafico.h"
#include "gui/informes/TFormQRepPreview.h"
#include "core/presupuestos/InformePresupuesto.h"

namespace velquin {

namespace {

const QString kTitulo = QStringLiteral("Presupuestos");
// Datos de cada fila de la rejilla.
constexpr int kRolGrupo = Qt::UserRole + 1;   // IndGrupo (0: fila de texto o de totales)
// Set only by LlenarVista, where one row can stand for several groups (the total rows hold every
// group of their block). GridCeldaDobleClick reads it to fetch entries.
constexpr int kRolGrupos = Qt::UserRole + 2;  // grupos que suma la fila (QVariantList)
// True for income rows. CeldaCambiada and BtnReglasClick pass it on when they save, so a group
// keeps its block.
constexpr int kRolIngreso = Qt::UserRole + 3; // bloque de la fila

// Formats an amount with the program's amount format. It is used for every amount in both grids,
// in the footer, in the entries dialog and in the chart's value format.
QString Importe(Dinero d)
{
    return FormatearImporte(d, FormatoImporte(false, false));
}

// Short month name for column headers and chart labels: the first three characters of NombreMes.
QString Mes3(int mes)
{
    return NombreMes(mes).left(3);
}

// Editor de importes de la rejilla: solo cifras y separadores, sin signo.
class tDelegadoImporte : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Set as the delegate for the whole grid, but Qt only opens an editor on items flagged
    // editable. In practice these are the month and year plan cells of LlenarMeses.
    // PrepararCampoNumerico limits what can be typed. CeldaCambiada still parses the text and
    // rejects negative values.
    QWidget *createEditor(QWidget *padre, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *caja = new QLineEdit(padre);
        caja->setObjectName(QStringLiteral("EditImporte"));
        caja->setAlignment(Qt::AlignRight);
        PrepararCampoNumerico(caja, true, false);
        return caja;
    }
};

// Items start as enabled and selectable but not editable. Callers that want editing, such as the
// plan cells, add Qt::ItemIsEditable themselves.
QTableWidgetItem *Celda(const QString &texto, bool numero = false)
{
    auto *c = new QTableWidgetItem(texto);
    c->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (numero)
        c->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return c;
}

} // namespace

// CrearControles must run first, because Actualizar writes to the label, the grid and the combo
// boxes it creates.
TFormPresupuestos::TFormPresupuestos(QWidget *padre) : QDialog(padre)
{
    setObjectName(QStringLiteral("TFormPresupuestos"));
    setWindowTitle(kTitulo);
    CrearControles();
    resize(1100, 640);
    Actualizar();
}

void TFormPresupuestos::CrearControles()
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
    // Each item's data is the accounting key (IndConta), which Conta() returns. With no data
    // module the combo stays empty, so Conta() gives 0 and Actualizar only shows "No hay
    // contabilidades.".
    m_luConta = new QComboBox(this);
    m_luConta->setObjectName(QStringLiteral("LuConta"));
    if (TFormDatos *d = FormDatos()) {
        tUsoConexion uso(d->DbVelquin);
        tSentencia s(d->DbVelquin, QStringLiteral("SELECT IndConta, Conta FROM BdContas ORDER BY Conta"));
        while (s.Paso())
            m_luConta->addItem(s.Texto(1), s.Entero(0));
    }
    etiqueta(QStringLiteral("&Contabilidad:"), m_luConta);
    m_editAnio = new QSpinBox(this);
    m_editAnio->setObjectName(QStringLiteral("EditAnio"));
    m_editAnio->setRange(1900, 9999);
    m_editAnio->setValue(Hoy().year());
    etiqueta(QStringLiteral("&Año:"), m_editAnio);
    // Items carry the tModoPresupuesto value as int. Actualizar selects index 1 for Sobres and 0
    // otherwise, so this order must match.
    m_luModo = new QComboBox(this);
    m_luModo->setObjectName(QStringLiteral("LuModo"));
    m_luModo->addItem(QStringLiteral("Clásico"), int(tModoPresupuesto::Clasico));
    m_luModo->addItem(QStringLiteral("Sobres"), int(tModoPresupuesto::Sobres));
    etiqueta(QStringLiteral("&Modo:"), m_luModo);
    // Index 0 is the month grid, indices 1 to 12 are single months and index 13 is the whole year.
    // Vista() returns this index, and several handlers use it directly as a month number.
    m_luVista = new QComboBox(this);
    m_luVista->setObjectName(QStringLiteral("LuVista"));
    m_luVista->addItem(QStringLiteral("Presupuesto por meses"));
    for (int m = 1; m <= 12; ++m)
        m_luVista->addItem(NombreMes(m));
    m_luVista->addItem(QStringLiteral("Año completo"));
    etiqueta(QStringLiteral("&Vista:"), m_luVista);
    cabecera->addStretch();

    m_lblModo = new QLabel(this);
    m_lblModo->setObjectName(QStringLiteral("LblModo"));
    m_lblModo->setWordWrap(true);
    ColorearPanelInfo(m_lblModo);
    principal->addWidget(m_lblModo);

    auto *botones = new QHBoxLayout;
    principal->addLayout(botones);
    auto boton = [&](const char *nombre, const QString &texto) {
        auto *b = new QPushButton(texto, this);
        b->setObjectName(QString::fromLatin1(nombre));
        b->setAutoDefault(false);
        botones->addWidget(b);
        return b;
    };
    connect(boton("BtnCopiarMes", QStringLiteral("Copiar del mes &anterior")), &QPushButton::clicked, this,
            &TFormPresupuestos::BtnCopiarMesClick);
    QPushButton *media = boton("BtnMedia", QStringLiteral("Estimar con la &media"));
    auto *menuMedia = new QMenu(media);
    // Each action captures its own n, so the three entries call EstimarMedia with 3, 6 or 12
    // months.
    for (int n : {3, 6, 12}) {
        QAction *a = menuMedia->addAction(QStringLiteral("De los últimos %1 meses").arg(n));
        a->setObjectName(QStringLiteral("AccMedia%1").arg(n));
        connect(a, &QAction::triggered, this, [this, n] { EstimarMedia(n); });
    }
    media->setMenu(menuMedia);
    connect(boton("BtnPeriodicos", QStringLiteral("Rellenar con las operaciones &periódicas")), &QPushButton::clicked,
            this, &TFormPresupuestos::BtnPeriodicosClick);
    connect(boton("BtnAnual", QStringLiteral("Importe a&nual...")), &QPushButton::clicked, this,
            &TFormPresupuestos::BtnAnualClick);
    connect(boton("BtnReglas", QStringLiteral("&Reglas del grupo...")), &QPushButton::clicked, this,
            &TFormPresupuestos::BtnReglasClick);
    connect(boton("BtnGrafico", QStringLiteral("&Gráfico")), &QPushButton::clicked, this,
            &TFormPresupuestos::BtnGraficoClick);
    connect(boton("BtnImprimir", QStringLiteral("&Imprimir...")), &QPushButton::clicked, this,
            &TFormPresupuestos::BtnImprimirClick);
    botones->addStretch();

    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("GridPresupuesto"));
    m_grid->setItemDelegate(new tDelegadoImporte(m_grid));
    // AnyKeyPressed lets typing a number over a selected plan cell start editing it straight away.
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 8);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    principal->addWidget(m_grid, 1);

    auto *pie = new QHBoxLayout;
    principal->addLayout(pie);
    m_lblPorAsignar = new QLabel(this);
    m_lblPorAsignar->setObjectName(QStringLiteral("LblPorAsignar"));
    pie->addWidget(m_lblPorAsignar, 1);
    auto *cerrar = new QPushButton(QStringLiteral("&Cerrar"), this);
    cerrar->setObjectName(QStringLiteral("BtnCerrar"));
    cerrar->setAutoDefault(false);
    connect(cerrar, &QPushButton::clicked, this, &QDialog::accept);
    pie->addWidget(cerrar);

    // These connections are made only after every control is filled. Adding the first item to a
    // combo or setting the spin box emits its change signal, and an earlier connection would run
    // Actualizar before m_lblModo and m_grid exist.
    connect(m_luConta, &QComboBox::currentIndexChanged, this, &TFormPresupuestos::Actualizar);
    connect(m_editAnio, &QSpinBox::valueChanged, this, &TFormPresupuestos::Actualizar);
    connect(m_luVista, &QComboBox::currentIndexChanged, this, &TFormPresupuestos::Actualizar);
    // activated fires only on user choice, not on the setCurrentIndex in Actualizar, so refreshing
    // the display never saves a mode.
    connect(m_luModo, &QComboBox::activated, this, &TFormPresupuestos::LuModoChange);
    connect(m_grid, &QTableWidget::itemChanged, this, &TFormPresupuestos::CeldaCambiada);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, &TFormPresupuestos::GridCeldaDobleClick);
}

qint64 TFormPresupuestos::Conta() const
{
    // An empty combo gives an invalid QVariant, which converts to 0; callers treat 0 or less as
    // "no accounting".
    return m_luConta->currentData().toLongLong();
}

int TFormPresupuestos::Anio() const
{
    return m_editAnio->value();
}

int TFormPresupuestos::Vista() const
{
    return m_luVista->currentIndex();
}

// Returns 0 for a negative row, a row with no item in column 0 (the "sin presupuestar" rows) and
// any row without kRolGrupo. That covers block titles and every row built by LlenarVista. Callers
// therefore use 0 to mean "not an editable group row".
qint64 TFormPresupuestos::GrupoFila(int fila) const
{
    const QTableWidgetItem *c = fila >= 0 ? m_grid->item(fila, 0) : nullptr;
    return c ? c->data(kRolGrupo).toLongLong() : 0;
}

// Linear search used to find a group's row again after the grid has been rebuilt. Returns -1 when
// the group is no longer shown.
int TFormPresupuestos::FilaGrupo(qint64 grupo) const
{
    for (int f = 0; f < m_grid->rowCount(); ++f)
        if (GrupoFila(f) == grupo)
            return f;
    return -1;
}

void TFormPresupuestos::Actualizar()
{
    TFormDatos *d = FormDatos();
    // Returns before touching m_p, so the grid keeps whatever it showed before.
    if (!d || Conta() <= 0) {
        m_lblModo->setText(QStringLiteral("No hay contabilidades."));
        return;
    }
    try {
        // On failure the error is reported and the earlier m_p and m_grupos stay, together with
        // the grid built from them.
        m_p = CalcularPresupuesto(*d, Conta(), Anio());
        m_grupos = GruposPresupuesto(*d, m_p);
    } catch (const std::exception &e) {
        ReportarError(e, QStringLiteral("Error al calcular el presupuesto."));
        return;
    }
    const bool sobres = m_p.modo == tModoPresupuesto::Sobres;
    // Keeps the combo in step with the stored mode. After a failed LuModoChange save this puts
    // back the previous choice.
    m_luModo->setCurrentIndex(sobres ? 1 : 0);
    m_lblModo->setText(sobres ? QStringLiteral("Modo Sobres: lo no gastado de cada grupo pasa al mes siguiente si su "
                                               "regla lo dice; lo gastado de más pasa en negativo o sale de «Por "
                                               "asignar», según la regla del grupo.")
                              : QStringLiteral("Modo Clásico: lo presupuestado frente a lo real de cada mes; nada pasa "
                                               "al mes siguiente."));
    // clear and setItem emit itemChanged, and CeldaCambiada ignores those while m_llenando is
    // true. Without it, every refill would be saved back as edits.
    m_llenando = true;
    m_grid->clear();
    m_grid->setRowCount(0);
    if (Vista() == kVistaMeses)
        LlenarMeses();
    else
        LlenarVista(Vista() == kVistaAnio ? 0 : Vista());
    m_llenando = false;
    if (sobres) {
        // Single-month views show that month's balance. The month grid and year view show
        // December's, so mes 12 reads porAsignar[11].
        const int mes = Vista() >= 1 && Vista() <= 12 ? Vista() : 12;
        m_lblPorAsignar->setText(
            QStringLiteral("Por asignar a final de %1: %2").arg(NombreMes(mes), Importe(m_p.porAsignar[mes - 1])));
    } else {
        m_lblPorAsignar->clear();
    }
}

// Columns are Clase, Grupo, the twelve months at indices 2 to 13 (month m at m+1) and the year
// total at 14. CeldaCambiada and BtnAnualClick depend on this layout.
void TFormPresupuestos::LlenarMeses()
{
    QStringList cabecera{QStringLiteral("Clase"), QStringLiteral("Grupo")};
    for (int m = 1; m <= 12; ++m)
        cabecera << Mes3(m);
    cabecera << QStringLiteral("Año");
    m_grid->setColumnCount(int(cabecera.size()));
    m_grid->setHorizontalHeaderLabels(cabecera);
    // Maps each group to its plan row so that every group listed in m_grupos gets a row, even one
    // with no plan yet. Such groups show blank cells.
    QHash<qint64, const tFilaPresupuesto *> filas;
    for (const tFilaPresupuesto &f : m_p.ingresos)
        filas.insert(f.grupo, &f);
    for (const tFilaPresupuesto &f : m_p.gastos)
        filas.insert(f.grupo, &f);
    const auto titulo = [&](const QString &texto) {
        const int r = m_grid->rowCount();
        m_grid->insertRow(r);
        auto *c = Celda(texto);
        QFont f = c->font();
        f.setBold(true);
        c->setFont(f);
        m_grid->setItem(r, 0, c);
    };
    // Builds the income block and then the expense block. Each has a bold title row, one row per
    // group of that block, and a read-only grey row with the real amounts of groups that have no
    // budget.
    for (const bool ingreso : {true, false}) {
        titulo(ingreso ? QStringLiteral("Ingresos") : QStringLiteral("Gastos"));
        for (const tGrupoPresupuesto &g : std::as_const(m_grupos)) {
            if (g.ingreso != ingreso)
                continue;
            const int r = m_grid->rowCount();
            m_grid->insertRow(r);
            auto *clase = Celda(g.nombreClase);
            // Only these group rows get kRolGrupo, which is what makes them editable through
            // CeldaCambiada.
            clase->setData(kRolGrupo, g.grupo);
            clase->setData(kRolIngreso, ingreso);
            m_grid->setItem(r, 0, clase);
            m_grid->setItem(r, 1, Celda(g.nombreGrupo));
            const tFilaPresupuesto *f = filas.value(g.grupo);
            for (int m = 1; m <= 13; ++m) {
                // Zero amounts show as empty text. Clearing a cell therefore reads back as zero,
                // and CeldaCambiada saves an empty entry as zero too.
                const Dinero v = !f ? Dinero() : m == 13 ? f->PlanAnio() : f->meses[m - 1].plan;
                auto *c = Celda(v.EsCero() ? QString() : Importe(v), true);
                c->setFlags(c->flags() | Qt::ItemIsEditable);
                m_grid->setItem(r, m + 1, c);
            }
        }
        // "Sin presupuestar": lo real de los grupos sin presupuesto (solo lectura).
        const tFilaPresupuesto &sin = ingreso ? m_p.sinIngresos : m_p.sinGastos;
        const int r = m_grid->rowCount();
        m_grid->insertRow(r);
        m_grid->setItem(r, 1, Celda(kSinPresupuestar + QStringLiteral(" (real)")));
        for (int m = 1; m <= 13; ++m)
            m_grid->setItem(r, m + 1, Celda(Importe(m == 13 ? sin.RealAnio() : sin.meses[m - 1].real), true));
        for (int c = 0; c < m_grid->columnCount(); ++c)
            if (QTableWidgetItem *i = m_grid->item(r, c))
                i->setForeground(QColor(128, 128, 128));
    }
    m_grid->resizeColumnsToContents();
}

// mes is 0 for the whole year or 1 to 12 for one month. Rows for each block come in this order:
// group rows, the unbudgeted row, then a bold total. None of them carries kRolGrupo, so nothing
// here can be edited.
void TFormPresupuestos::LlenarVista(int mes)
{
    const bool sobres = m_p.modo == tModoPresupuesto::Sobres;
    // The pace column only appears when the view is the current month of the current year.
    const bool enCurso = mes >= 1 && Hoy().year() == Anio() && Hoy().month() == mes;
    QStringList cabecera{QStringLiteral("Clase"), QStringLiteral("Grupo")};
    // Arrastre (carry-over) only makes sense per month in Sobres mode, so the year view and
    // Clásico mode leave this column out.
    if (sobres && mes > 0)
        cabecera << QStringLiteral("Arrastre");
    cabecera << QStringLiteral("Presupuestado") << QStringLiteral("Real") << QStringLiteral("Disponible")
             << QStringLiteral("%");
    if (enCurso)
        cabecera << QStringLiteral("Ritmo (fin de mes)");
    m_grid->setColumnCount(int(cabecera.size()));
    m_grid->setHorizontalHeaderLabels(cabecera);
    const auto fila = [&](const tFilaPresupuesto &f, const tMesPresupuesto &v, bool negrita) {
        const int r = m_grid->rowCount();
        m_grid->insertRow(r);
        auto *clase = Celda(f.nombreClase);
        QVariantList grupos;
        for (qint64 g : f.grupos)
            grupos << g;
        clase->setData(kRolGrupos, grupos);
        clase->setData(kRolIngreso, f.regla.ingreso);
        m_grid->setItem(r, 0, clase);
        m_grid->setItem(r, 1, Celda(f.nombreGrupo));
        // c counts columns so that the optional Arrastre and pace columns shift the others without
        // fixed indices.
        int c = 2;
        if (sobres && mes > 0)
            m_grid->setItem(r, c++, Celda(Importe(v.arrastre), true));
        m_grid->setItem(r, c++, Celda(Importe(v.plan), true));
        m_grid->setItem(r, c++, Celda(Importe(v.real), true));
        auto *disp = Celda(Importe(v.disponible), true);
        if (v.disponible < Dinero())
            disp->setForeground(QColor(192, 0, 0));
        m_grid->setItem(r, c++, disp);
        // A negative result means there is no percentage to show and leaves the cell blank.
        const int pc = PorcentajePresupuesto(v.plan, v.real);
        auto *porc = Celda(pc < 0 ? QString() : QStringLiteral("%1 %").arg(pc), true);
        // Only expense rows are coloured: level 1 gets amber and level 2 red, as returned by
        // NivelPorcentaje.
        if (!f.regla.ingreso && pc >= 0) {
            const int nivel = NivelPorcentaje(pc);
            if (nivel == 1)
                porc->setBackground(QColor(255, 224, 160));
            else if (nivel == 2)
                porc->setBackground(QColor(255, 176, 176));
        }
        m_grid->setItem(r, c++, porc);
        if (enCurso)
            m_grid->setItem(r, c++, Celda(Importe(RitmoMes(v.real, Anio(), mes, Hoy())), true));
        if (negrita)
            for (int k = 0; k < m_grid->columnCount(); ++k)
                if (QTableWidgetItem *i = m_grid->item(r, k)) {
                    QFont fu = i->font();
                    fu.setBold(true);
                    i->setFont(fu);
                }
    };
    for (const bool ingreso : {true, false}) {
        for (const tFilaPresupuesto &f : ingreso ? m_p.ingresos : m_p.gastos)
            fila(f, f.Valor(mes, m_p.modo), false);
        const tFilaPresupuesto &sin = ingreso ? m_p.sinIngresos : m_p.sinGastos;
        fila(sin, sin.Valor(mes, m_p.modo), false);
        tFilaPresupuesto total;
        total.nombreClase = QStringLiteral("Total");
        total.nombreGrupo = ingreso ? QStringLiteral("Ingresos") : QStringLiteral("Gastos");
        total.regla.ingreso = ingreso;
        // The total row's groups join every group of the block plus the unbudgeted ones.
        // Double-clicking it therefore lists all entries of that block, while its amounts come
        // from m_p.Total.
        for (const tFilaPresupuesto &f : ingreso ? m_p.ingresos : m_p.gastos)
            total.grupos << f.grupos;
        total.grupos << sin.grupos;
        fila(total, m_p.Total(ingreso, mes), true);
    }
    m_grid->resizeColumnsToContents();
}

void TFormPresupuestos::CeldaCambiada(QTableWidgetItem *celda)
{
    // Only user edits in the month grid are handled. Title rows, unbudgeted rows and the Clase and
    // Grupo columns are ignored below.
    if (m_llenando || Vista() != kVistaMeses)
        return;
    const int fila = celda->row(), columna = celda->column();
    const qint64 grupo = GrupoFila(fila);
    if (grupo == 0 || columna < 2)
        return;
    const bool ingreso = m_grid->item(fila, 0)->data(kRolIngreso).toBool();
    Dinero valor;
    bool vacio = false;
    // Rebuilding in a queued call puts the stored value back in the cell after a rejected entry,
    // once the edit has finished.
    const auto rehacer = [this] { QMetaObject::invokeMethod(this, &TFormPresupuestos::Actualizar, Qt::QueuedConnection); };
    if (!tClaseAux::Instancia().ComprobarImporte(celda->text(), QStringLiteral("Importe"), &valor, &vacio)) {
        rehacer();
        return;
    }
    if (vacio)
        valor = Dinero();
    if (valor < Dinero()) {
        MostrarAviso(kTitulo, QStringLiteral("El importe presupuestado no puede ser negativo."), AvisoError);
        rehacer();
        return;
    }
    // For example, column 2 gives January (1), column 13 gives December (12) and column 14 gives
    // 13. A year value goes through RepartirAnual and is saved as twelve month amounts.
    const int mes = columna - 1; // 13: el año, repartido
    Grabar(QStringLiteral("Error al EDITAR registro."), [&](tServicioPresupuestos &s) {
        if (mes == 13)
            s.FijarImportes(Conta(), grupo, Anio(), RepartirAnual(valor), ingreso);
        else
            s.FijarImporte(Conta(), grupo, Anio(), mes, valor, ingreso);
    });
    // La rejilla se rehace cuando el editor de la celda ya ha terminado.
    QMetaObject::invokeMethod(
        this,
        [this, grupo, columna] {
            Actualizar();
            const int nueva = FilaGrupo(grupo);
            if (nueva >= 0)
                m_grid->setCurrentCell(nueva, columna);
        },
        Qt::QueuedConnection);
}

// Calls f with a service built on the data module inside one transaction. It confirms only if f
// returns normally and rolls back on any exception. ErrorVelquin messages are shown to the user as
// they are, while other exceptions are reported with accion. Returns false when there is no data
// module, in which case f never runs.
template <class F>
bool TFormPresupuestos::Grabar(const QString &accion, F &&f)
{
    TFormDatos *d = FormDatos();
    if (!d)
        return false;
    tTransaccion t(d->DbVelquin);
    try {
        tServicioPresupuestos s(*d);
        f(s);
        t.Confirmar();
        return true;
    } catch (const ErrorVelquin &e) {
        t.Deshacer();
        MostrarAviso(kTitulo, QString::fromUtf8(e.what()), AvisoError);
    } catch (const std::exception &e) {
        t.Deshacer();
        ReportarError(e, accion);
    }
    return false;
}

bool TFormPresupuestos::Confirmar(const QString &titulo, const QString &texto)
{
    return PedirConfirmacion(titulo, texto, true, BotonesSiNo, AvisoConfirmacion);
}

void TFormPresupuestos::LuModoChange()
{
    // The combo's data gives the chosen mode. Choosing the mode already stored saves nothing and
    // does not reload.
    const auto modo = tModoPresupuesto(m_luModo->currentData().toInt());
    if (modo == m_p.modo)
        return;
    Grabar(QStringLiteral("Error al EDITAR registro."), [&](tServicioPresupuestos &s) { s.FijarModo(Conta(), modo); });
    Actualizar();
}

void TFormPresupuestos::BtnCopiarMesClick()
{
    // The month comes from the current column in the month grid and from the view index otherwise.
    // Column 3 gives February, and columns 0, 1 and 14 fall outside 1 to 12. The year view (index
    // 13) is rejected too.
    const int columna = m_grid->currentColumn();
    const int mes = Vista() == kVistaMeses ? columna - 1 : Vista();
    if (mes < 1 || mes > 12) {
        MostrarAviso(kTitulo, QStringLiteral("Elija el mes (una columna de la rejilla por meses, o la vista de un mes)."),
                     AvisoAtencion);
        return;
    }
    if (!Confirmar(QStringLiteral("Copiar del mes anterior"),
                   QStringLiteral("Los importes de %1 de %2 pasarán a ser los del mes anterior. ¿Continuar?")
                       .arg(NombreMes(mes))
                       .arg(Anio())))
        return;
    Grabar(QStringLiteral("Error al EDITAR registro."),
           [&](tServicioPresupuestos &s) { s.CopiarMesAnterior(Conta(), Anio(), mes); });
    Actualizar();
}

void TFormPresupuestos::EstimarMedia(int meses)
{
    TFormDatos *d = FormDatos();
    if (!d)
        return;
    if (!Confirmar(QStringLiteral("Estimar con la media"),
                   QStringLiteral("Los doce meses de %1 de cada grupo con movimientos tomarán la media de lo real de "
                                  "los últimos %2 meses. ¿Continuar?")
                       .arg(Anio())
                       .arg(meses)))
        return;
    try {
        // The proposal is computed outside the transaction. A failure here is reported with its
        // own message, and nothing is saved.
        const tPropuestaPresupuesto p = PropuestaMedias(*d, Conta(), Anio(), meses, Hoy());
        Grabar(QStringLiteral("Error al EDITAR registro."),
               [&](tServicioPresupuestos &s) { s.AplicarPropuesta(Conta(), Anio(), p); });
    } catch (const std::exception &e) {
        ReportarError(e, QStringLiteral("Error al calcular la media."));
    }
    // Runs even after a cancelled confirmation is ruled out above, so a failed calculation still
    // reloads the current values.
    Actualizar();
}

void TFormPresupuestos::BtnPeriodicosClick()
{
    TFormDatos *d = FormDatos();
    if (!d)
        return;
    try {
        const tPropuestaPresupuesto p = PropuestaPeriodicos(*d, Conta(), Anio());
        // An empty proposal returns early, before both the confirmation and Actualizar.
        if (p.isEmpty()) {
            MostrarAviso(kTitulo, QStringLiteral("No hay operaciones periódicas de esta contabilidad en %1.").arg(Anio()),
                         AvisoInformacion);
            return;
        }
        if (!Confirmar(QStringLiteral("Rellenar con las operaciones periódicas"),
                       QStringLiteral("Los %1 grupos con apuntes periódicos tomarán en cada mes lo que anotarán sus "
                                      "operaciones. ¿Continuar?")
                           .arg(p.size())))
            return;
        Grabar(QStringLiteral("Error al EDITAR registro."),
               [&](tServicioPresupuestos &s) { s.AplicarPropuesta(Conta(), Anio(), p); });
    } catch (const std::exception &e) {
        ReportarError(e, QStringLiteral("Error al leer las operaciones periódicas."));
    }
    Actualizar();
}

void TFormPresupuestos::BtnAnualClick()
{
    // Only works on a group row of the month grid. Block titles, unbudgeted rows and every row of
    // the other views give 0.
    const qint64 grupo = Vista() == kVistaMeses ? GrupoFila(m_grid->currentRow()) : 0;
    if (grupo == 0) {
        MostrarAviso(kTitulo, QStringLiteral("Elija el grupo en la rejilla por meses."), AvisoAtencion);
        return;
    }
    // La columna del año reparte lo tecleado en los doce meses.
    m_grid->setCurrentCell(m_grid->currentRow(), 14);
    // Editing the year cell goes through CeldaCambiada, which sees column 14 and spreads the
    // amount over the months.
    m_grid->editItem(m_grid->item(m_grid->currentRow(), 14));
}

void TFormPresupuestos::BtnReglasClick()
{
    const int fila = m_grid->currentRow();
    const qint64 grupo = Vista() == kVistaMeses ? GrupoFila(fila) : 0;
    TFormDatos *d = FormDatos();
    if (grupo == 0 || !d) {
        MostrarAviso(kTitulo, QStringLiteral("Elija el grupo en la rejilla por meses."), AvisoAtencion);
        return;
    }
    // A group with no stored rule gets the default-constructed tReglaGrupo. The income flag is
    // then taken from the row, so the dialog starts with the block the group is shown in.
    tReglaGrupo r = ReglasPresupuesto(*d, Conta()).value(grupo);
    r.ingreso = m_grid->item(fila, 0)->data(kRolIngreso).toBool();
    QDialog v(this);
    v.setObjectName(QStringLiteral("TFormReglasPresupuesto"));
    v.setWindowTitle(QStringLiteral("Reglas de %1").arg(m_grid->item(fila, 1)->text()));
    auto *l = new QVBoxLayout(&v);
    auto *ingreso = new QCheckBox(QStringLiteral("Grupo de &ingresos"), &v);
    ingreso->setObjectName(QStringLiteral("CheckIngreso"));
    ingreso->setChecked(r.ingreso);
    auto *arrastre = new QCheckBox(QStringLiteral("Lo no gastado &pasa al mes siguiente (sobres)"), &v);
    arrastre->setObjectName(QStringLiteral("CheckArrastre"));
    arrastre->setChecked(r.arrastre);
    // Both radio buttons have the same parent, so Qt keeps exactly one of them checked. The line
    // below checks the one that matches the stored rule.
    auto *negativo = new QRadioButton(QStringLiteral("Lo gastado de más pasa al mes siguiente en &negativo"), &v);
    negativo->setObjectName(QStringLiteral("RbExcesoNegativo"));
    auto *porAsignar = new QRadioButton(QStringLiteral("Lo gastado de más sale de «Por &asignar»"), &v);
    porAsignar->setObjectName(QStringLiteral("RbExcesoPorAsignar"));
    (r.exceso == tExcesoSobre::PorAsignar ? porAsignar : negativo)->setChecked(true);
    for (QWidget *w : {static_cast<QWidget *>(ingreso), static_cast<QWidget *>(arrastre),
                       static_cast<QWidget *>(negativo), static_cast<QWidget *>(porAsignar)})
        l->addWidget(w);
    auto *nota = new QLabel(QStringLiteral("Las reglas del sobre solo cuentan en el modo Sobres y no cambian si no "
                                           "las cambia usted."),
                            &v);
    nota->setWordWrap(true);
    l->addWidget(nota);
    auto *bb = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &v);
    bb->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&Aceptar"));
    bb->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("BtnAceptar"));
    bb->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Cancelar"));
    connect(bb, &QDialogButtonBox::accepted, &v, &QDialog::accept);
    connect(bb, &QDialogButtonBox::rejected, &v, &QDialog::reject);
    l->addWidget(bb);
    // Cancelling saves nothing and does not reload.
    if (v.exec() != QDialog::Accepted)
        return;
    r.ingreso = ingreso->isChecked();
    r.arrastre = arrastre->isChecked();
    r.exceso = porAsignar->isChecked() ? tExcesoSobre::PorAsignar : tExcesoSobre::Negativo;
    Grabar(QStringLiteral("Error al EDITAR registro."), [&](tServicioPresupuestos &s) { s.FijarRegla(Conta(), grupo, r); });
    Actualizar();
}

// Draws the twelve expense months from m_p whatever view is chosen. The two cumulative series are
// running sums: a plan of 100 in January and 150 in February gives 100 and 250.
void TFormPresupuestos::BtnGraficoClick()
{
    // Gastos de cada mes: presupuestado, real y sus acumulados.
    tSerieGrafico plan{QStringLiteral("Presupuestado"), QColor(70, 110, 200), true, {}, {}};
    tSerieGrafico real{QStringLiteral("Real"), QColor(200, 60, 60), true, {}, {}};
    tSerieGrafico planAc{QStringLiteral("Presupuestado acumulado"), QColor(150, 180, 240), true, {}, {}};
    tSerieGrafico realAc{QStringLiteral("Real acumulado"), QColor(240, 150, 150), true, {}, {}};
    Dinero ap, ar;
    for (int m = 1; m <= 12; ++m) {
        const tMesPresupuesto t = m_p.Total(false, m);
        ap += t.plan;
        ar += t.real;
        for (tSerieGrafico *s : {&plan, &real, &planAc, &realAc})
            s->etiquetas << Mes3(m);
        plan.valores << t.plan;
        real.valores << t.real;
        planAc.valores << ap;
        realAc.valores << ar;
    }
    QDialog v(this);
    v.setObjectName(QStringLiteral("TFormGraficoPresupuesto"));
    v.setWindowTitle(QStringLiteral("Gastos presupuestados y reales de %1").arg(Anio()));
    auto *l = new QVBoxLayout(&v);
    auto *g = new tGrafico(&v);
    g->setObjectName(QStringLiteral("GraficoPresupuesto"));
    tAspectoGrafico a = g->Aspecto();
    a.tipo = tAspectoGrafico::Lineas;
    a.vista3D = false;
    a.etiquetas = false;
    g->FijarAspecto(a);
    g->FijarPuntosPorPagina(12);
    g->FijarSeries({plan, real, planAc, realAc});
    g->FijarFormatoValores(FormatoImporte(false, false));
    g->FijarTitulo(v.windowTitle());
    g->FijarPie(m_luConta->currentText());
    l->addWidget(g, 1);
    auto *cerrar = new QPushButton(QStringLiteral("&Cerrar"), &v);
    connect(cerrar, &QPushButton::clicked, &v, &QDialog::accept);
    l->addWidget(cerrar, 0, Qt::AlignRight);
    v.resize(900, 520);
    v.exec();
}

void TFormPresupuestos::BtnImprimirClick()
{
    // La vista elegida; la rejilla por meses imprime el año.
    const int mes = Vista() >= 1 && Vista() <= 12 ? Vista() : 0;
    // The report is built from the m_p already loaded, so it matches what the grid showed after
    // the last Actualizar.
    const std::unique_ptr<tInformePrograma> informe = CrearInformePresupuesto(m_p, m_luConta->currentText(), mes);
    TFormQRepPreview::Previsualizar(*informe, true, true, this);
    activateWindow();
}

void TFormPresupuestos::GridCeldaDobleClick(int fila, int columna)
{
    TFormDatos *d = FormDatos();
    // Only the read-only views list entries. In the month grid a double click opens the cell
    // editor instead.
    if (!d || Vista() == kVistaMeses || fila < 0)
        return;
    Q_UNUSED(columna);
    const QTableWidgetItem *c = m_grid->item(fila, 0);
    if (!c)
        return;
    QList<qint64> grupos;
    for (const QVariant &g : c->data(kRolGrupos).toList())
        grupos << g.toLongLong();
    const int mes = Vista() == kVistaAnio ? 0 : Vista();
    // For month 2 this gives the first day of February, and hasta is the first of March minus one
    // day, the last day of February in any year. The year view covers the first of January to the
    // thirty-first of December.
    const QDate desde = mes ? QDate(Anio(), mes, 1) : QDate(Anio(), 1, 1);
    const QDate hasta = mes ? desde.addMonths(1).addDays(-1) : QDate(Anio(), 12, 31);
    try {
        const QList<tApuntePresupuesto> apuntes = ApuntesPresupuesto(*d, Conta(), grupos, desde, hasta);
        if (apuntes.isEmpty()) {
            MostrarAviso(kTitulo, QStringLiteral("No hay registros de datos disponibles."), AvisoInformacion);
            return;
        }
        // The row's group text goes into the window title. The unbudgeted and total rows use their
        // own labels.
        const QString que = m_grid->item(fila, 1) ? m_grid->item(fila, 1)->text() : QString();
        TFormApuntesPresupuesto v(
            QStringLiteral("%1, %2").arg(que, mes ? QStringLiteral("%1 de %2").arg(NombreMes(mes)).arg(Anio())
                                                  : QString::number(Anio())),
            apuntes, this);
        v.exec();
    } catch (const std::exception &e) {
        ReportarError(e, QStringLiteral("Error al leer los apuntes."));
    }
}

TFormApuntesPresupuesto::TFormApuntesPresupuesto(const QString &titulo, const QList<tApuntePresupuesto> &apuntes,
                                                 QWidget *padre)
    : QDialog(padre)
{
    setObjectName(QStringLiteral("TFormApuntesPresupuesto"));
    setWindowTitle(titulo);
    auto *l = new QVBoxLayout(this);
    // One row per entry with five read-only columns. The total adds each amount as it is stored,
    // and the label describes that sum as income minus expenses.
    auto *grid = new QTableWidget(int(apuntes.size()), 5, this);
    grid->setObjectName(QStringLiteral("GridApuntes"));
    grid->setHorizontalHeaderLabels(
        {QStringLiteral("Fecha"), QStringLiteral("Cuenta"), QStringLiteral("Grupo"), QStringLiteral("Concepto"),
         QStringLiteral("Importe")});
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Dinero total;
    for (int i = 0; i < apuntes.size(); ++i) {
        const tApuntePresupuesto &a = apuntes[i];
        grid->setItem(i, 0, Celda(FechaATexto(a.fecha)));
        grid->setItem(i, 1, Celda(a.cuenta));
        grid->setItem(i, 2, Celda(a.grupo));
        grid->setItem(i, 3, Celda(a.concepto));
        grid->setItem(i, 4, Celda(Importe(a.importe), true));
        total += a.importe;
    }
    grid->resizeColumnsToContents();
    l->addWidget(grid, 1);
    auto *pie = new QLabel(QStringLiteral("%1 apuntes; suma (ingresos menos gastos): %2").arg(apuntes.size()).arg(Importe(total)), this);
    pie->setObjectName(QStringLiteral("LblTotal"));
    l->addWidget(pie);
    auto *cerrar = new QPushButton(QStringLiteral("&Cerrar"), this);
    connect(cerrar, &QPushButton::clicked, this, &QDialog::accept);
    l->addWidget(cerrar, 0, Qt::AlignRight);
    resize(760, 420);
}

void TFormPresupuestos::keyPressEvent(QKeyEvent *e)
{
    // F1 opens the help topic and consumes the key. Other keys go to QDialog, so Esc and the usual
    // dialog keys keep working.
    if (e->key() == Qt::Key_F1) {
        MostrarAyuda(3400);
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace velquin
