// Ventana de importación de movimientos del banco.
#include "gui/importar/TFormImportar.h"

#include <climits>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QColor>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/comun/Avisos.h"
#include "core/comun/Dialogos.h"
#include "core/comun/Excepcion.h"
#include "core/comun/FormatosPrograma.h"
#include "core/opciones/Opciones.h"
#include "core/comun/Reloj.h"
#include "core/datos/ModuloDatos.h"
#include "gui/ayuda/Ayuda.h"
#include "gui/conciliacion/TFormConciliacion.h"
#include "core/conciliacion/Conciliacion.h"
#include "gui/importar/TFormReglasImportacion.h"

namespace velquin {

namespace {

// Window title, also used as the title of the progress dialog and of the notices this window
// shows.
const char *const kTitulo = "Importar movimientos del banco";

// "Nuevo" rows with no group get their own text, because they need a group before they can be
// imported. Every other state is named directly.
QString TextoEstado(const tFilaImportacion &f)
{
    switch (f.estado) {
    case tEstadoFila::Duplicado: return QStringLiteral("Duplicado");
    case tEstadoFila::FueraDeFechas: return QStringLiteral("Fuera de fechas");
    case tEstadoFila::Rechazado: return QStringLiteral("Rechazado");
    case tEstadoFila::Nuevo: break;
    }
    return f.grupo == 0 ? QStringLiteral("Nuevo, sin grupo") : QStringLiteral("Nuevo");
}

// Creates a combo with its object name set, so each combo can be found by name.
QComboBox *Combo(const char *nombre, QWidget *padre)
{
    auto *c = new QComboBox(padre);
    c->setObjectName(QString::fromLatin1(nombre));
    return c;
}

} // namespace

// --- Modelo ----------------------------------------------------------------------

tModeloImportacion::tModeloImportacion(QObject *padre)
    : QAbstractTableModel(padre), m_patron(FormatoImporte(false, false))
{
}

// Replaces every row with a full model reset, then emits MarcasCambiadas so the window recounts
// the summary and re-enables Importar for the new rows.
void tModeloImportacion::Fijar(QList<tFilaImportacion> filas)
{
    beginResetModel();
    m_filas = std::move(filas);
    endResetModel();
    Q_EMIT MarcasCambiadas();
}

// Lookup tables from id to name for the Clase and Grupo columns. They are set without a reset, so
// they must be in place before rows are shown. The constructor arranges this through CargarListas.
void tModeloImportacion::FijarNombres(QHash<qint64, QString> clases, QHash<qint64, QString> grupos)
{
    m_clases = std::move(clases);
    m_grupos = std::move(grupos);
}

// Repaints every column of rows primera to ultima and tells the window that marks may have
// changed. For example, rows 3 and 7 repaint 3 to 7, including the unchanged rows in between.
void tModeloImportacion::Cambiadas(int primera, int ultima)
{
    Q_EMIT dataChanged(index(primera, 0), index(ultima, NumColumnas - 1));
    Q_EMIT MarcasCambiadas();
}

int tModeloImportacion::rowCount(const QModelIndex &padre) const
{
    return padre.isValid() ? 0 : int(m_filas.size());
}

int tModeloImportacion::columnCount(const QModelIndex &padre) const
{
    return padre.isValid() ? 0 : NumColumnas;
}

// Role checks run in order, and the first match returns. For ForegroundRole, any row that is not
// "Nuevo" is grey in every column, so a negative amount is dark red only in "Nuevo" rows. The pale
// orange background flags "Nuevo" rows without a group, in the Grupo and Estado columns only.
QVariant tModeloImportacion::data(const QModelIndex &i, int rol) const
{
    if (!i.isValid() || i.row() >= m_filas.size())
        return {};
    const tFilaImportacion &f = m_filas[i.row()];
    if (rol == Qt::CheckStateRole && i.column() == ColImportar)
        return f.importar ? Qt::Checked : Qt::Unchecked;
    if (rol == Qt::TextAlignmentRole && i.column() == ColImporte)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (rol == Qt::ForegroundRole) {
        if (f.estado != tEstadoFila::Nuevo)
            return QColor(Qt::darkGray);
        if (i.column() == ColImporte && f.mov.importe < Dinero())
            return QColor(Qt::darkRed);
    }
    if (rol == Qt::BackgroundRole && f.estado == tEstadoFila::Nuevo && f.grupo == 0 &&
        (i.column() == ColGrupo || i.column() == ColEstado))
        return QColor(255, 236, 200);
    if (rol == Qt::ToolTipRole && i.column() == ColConcepto)
        return f.mov.concepto; // el concepto entero, tal como viene del banco
    // Only rejected rows carry a reason, and it appears as the tooltip of the Estado cell.
    if (rol == Qt::ToolTipRole && i.column() == ColEstado && f.estado == tEstadoFila::Rechazado)
        return f.rechazo;
    // The Grupo tooltip explains where the proposed group came from: a rule, earlier entries, a
    // manual choice, or no proposal at all.
    if (rol == Qt::ToolTipRole && i.column() == ColGrupo) {
        switch (f.origen) {
        case tOrigenPropuesta::Regla: return QStringLiteral("Propuesto por una regla");
        case tOrigenPropuesta::Historia: return QStringLiteral("Propuesto por los apuntes anteriores de la cuenta");
        case tOrigenPropuesta::Usuario: return QStringLiteral("Elegido a mano");
        case tOrigenPropuesta::Ninguna: return QStringLiteral("Sin propuesta: elija un grupo para importarlo");
        }
    }
    if (rol != Qt::DisplayRole)
        return {};
    switch (i.column()) {
    case ColFecha: return FechaATexto(f.fecha);
    case ColConcepto: return f.concepto;
    case ColImporte: return FormatearImporte(f.mov.importe, m_patron);
    // Tipo() 0 is shown as income and anything else as expense.
    case ColTipo: return f.Tipo() == 0 ? QStringLiteral("Ingreso") : QStringLiteral("Gasto");
    // Class and group names come from the tables set by FijarNombres. The class is left blank
    // while there is no group, so no class is shown without its group.
    case ColClase: return f.grupo ? m_clases.value(f.clase) : QString();
    case ColGrupo: return f.grupo ? m_grupos.value(f.grupo) : QStringLiteral("(sin grupo)");
    case ColEstado: return TextoEstado(f);
    default: return {};
    }
}

QVariant tModeloImportacion::headerData(int seccion, Qt::Orientation o, int rol) const
{
    if (o != Qt::Horizontal || rol != Qt::DisplayRole)
        return QAbstractTableModel::headerData(seccion, o, rol);
    static const char *const titulos[] = {"Importar", "Fecha", "Concepto", "Importe", "Tipo", "Clase", "Grupo", "Estado"};
    return seccion >= 0 && seccion < NumColumnas ? QString::fromUtf8(titulos[seccion]) : QVariant();
}

// Only importable rows get a checkbox. The view therefore never toggles the others, and setData
// refuses them too, because the Space handler calls setData directly.
Qt::ItemFlags tModeloImportacion::flags(const QModelIndex &i) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(i);
    if (i.column() == ColImportar && i.row() < m_filas.size() && m_filas[i.row()].Importable())
        f |= Qt::ItemIsUserCheckable;
    return f;
}

// Accepts only check-state changes in the Importar column of an existing, importable row. It
// updates the row and then goes through Cambiadas, so the summary is recounted.
bool tModeloImportacion::setData(const QModelIndex &i, const QVariant &valor, int rol)
{
    if (rol != Qt::CheckStateRole || i.column() != ColImportar || i.row() >= m_filas.size())
        return false;
    tFilaImportacion &f = m_filas[i.row()];
    if (!f.Importable())
        return false;
    f.importar = valor.toInt() == Qt::Checked;
    Cambiadas(i.row(), i.row());
    return true;
}

// --- Ventana ---------------------------------------------------------------------

// Fichero, su formato, cuentas, contabilidad y fechas.
QGridLayout *TFormImportar::CrearOrigen()
{
    // Grid rows: 0 is the file, 1 the detected format, 2 the account in the file and the date to
    // use, 3 the destination, 4 the optional date range. m_lblFormato is filled in by Preparar.
    auto *origen = new QGridLayout;
    auto *lblFichero = new QLabel(QStringLiteral("&Fichero:"), this);
    origen->addWidget(lblFichero, 0, 0);
    m_editFichero = new QLineEdit(this);
    m_editFichero->setObjectName(QStringLiteral("EditFichero"));
    m_editFichero->setToolTip(QStringLiteral("Escriba la ruta del fichero del banco y pulse Intro, o pulse Examinar"));
    lblFichero->setBuddy(m_editFichero);
    origen->addWidget(m_editFichero, 0, 1, 1, 3);
    auto *btnFichero = new QPushButton(QStringLiteral("&Examinar..."), this);
    btnFichero->setObjectName(QStringLiteral("BtnFichero"));
    connect(btnFichero, &QPushButton::clicked, this, &TFormImportar::BtnFicheroClick);
    origen->addWidget(btnFichero, 0, 4);
    m_lblFormato = new QLabel(this);
    m_lblFormato->setObjectName(QStringLiteral("LblFormato"));
    origen->addWidget(m_lblFormato, 1, 1, 1, 4);

    origen->addWidget(new QLabel(QStringLiteral("Cuenta del fichero:"), this), 2, 0);
    m_cbCuentaFichero = Combo("CbCuentaFichero", this);
    origen->addWidget(m_cbCuentaFichero, 2, 1);
    origen->addWidget(new QLabel(QStringLiteral("Fecha del apunte:"), this), 2, 2);
    m_cbFecha = Combo("CbFecha", this);
    m_cbFecha->addItems({QStringLiteral("Fecha de la operación"), QStringLiteral("Fecha valor")});
    origen->addWidget(m_cbFecha, 2, 3);

    origen->addWidget(new QLabel(QStringLiteral("Contabilidad:"), this), 3, 0);
    m_cbConta = Combo("CbConta", this);
    origen->addWidget(m_cbConta, 3, 1);
    origen->addWidget(new QLabel(QStringLiteral("Cuenta:"), this), 3, 2);
    m_cbCuenta = Combo("CbCuenta", this);
    origen->addWidget(m_cbCuenta, 3, 3);

    m_chkFechas = new QCheckBox(QStringLiteral("Solo entre las fechas"), this);
    m_chkFechas->setObjectName(QStringLiteral("ChkFechas"));
    origen->addWidget(m_chkFechas, 4, 0);
    auto *fechas = new QHBoxLayout;
    // The range defaults to the last month and starts disabled. Conectar enables it with the
    // checkbox, and Opciones only passes the dates while the box is checked.
    m_editDesde = new QDateEdit(Hoy().addMonths(-1), this);
    m_editDesde->setObjectName(QStringLiteral("EditDesde"));
    m_editHasta = new QDateEdit(Hoy(), this);
    m_editHasta->setObjectName(QStringLiteral("EditHasta"));
    for (QDateEdit *e : {m_editDesde, m_editHasta}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat(FormatoFechaQt());
        e->setEnabled(false);
    }
    fechas->addWidget(m_editDesde);
    fechas->addWidget(new QLabel(QStringLiteral("y"), this));
    fechas->addWidget(m_editHasta);
    fechas->addStretch();
    origen->addLayout(fechas, 4, 1, 1, 3);
    origen->setColumnStretch(1, 1);
    origen->setColumnStretch(3, 1);
    return origen;

}

// Disposición de un CSV: adivinada, corregible.
QGroupBox *TFormImportar::CrearDisposicionCsv()
{
    // Column and format settings for CSV files. MostrarDisposicionCsv fills them from the guessed
    // or remembered layout, and any change from the user runs LeerDeNuevo. The group stays hidden
    // for other formats.
    m_grpCsv = new QGroupBox(QStringLiteral("Disposición del fichero CSV"), this);
    m_grpCsv->setObjectName(QStringLiteral("GrpCsv"));
    auto *g = new QGridLayout(m_grpCsv);
    m_cbSeparador = Combo("CbSeparador", m_grpCsv);
    // Each separator item carries the character itself as data, and both MostrarDisposicionCsv and
    // DisposicionElegida look it up by that data.
    m_cbSeparador->addItem(QStringLiteral("Punto y coma"), QStringLiteral(";"));
    m_cbSeparador->addItem(QStringLiteral("Coma"), QStringLiteral(","));
    m_cbSeparador->addItem(QStringLiteral("Tabulador"), QStringLiteral("\t"));
    m_cbSeparador->addItem(QStringLiteral("Barra vertical"), QStringLiteral("|"));
    m_cbCodificacion = Combo("CbCodificacion", m_grpCsv);
    // Encoding is read by index: 0 is UTF-8, 1 is Windows-1252. DisposicionElegida and
    // MostrarDisposicionCsv both rely on this order.
    m_cbCodificacion->addItems({QStringLiteral("UTF-8"), QStringLiteral("Windows-1252")});
    m_cbFormatoFecha = Combo("CbFormatoFecha", m_grpCsv);
    for (const char *f : {"dd/MM/yyyy", "d/M/yyyy", "dd-MM-yyyy", "yyyy-MM-dd", "dd.MM.yyyy", "dd/MM/yy", "d/M/yy",
                          "dd-MM-yy", "yyyyMMdd", "yyyy/MM/dd", "MM/dd/yyyy", "M/d/yyyy"})
        m_cbFormatoFecha->addItem(QString::fromLatin1(f));
    m_cbDecimal = Combo("CbDecimal", m_grpCsv);
    m_cbDecimal->addItem(QStringLiteral("Coma"), QStringLiteral(","));
    m_cbDecimal->addItem(QStringLiteral("Punto"), QStringLiteral("."));
    // The item index equals the number of rows to skip, from 0 to 20. DisposicionElegida uses
    // currentIndex directly as filasSaltadas.
    m_cbSaltar = Combo("CbSaltar", m_grpCsv);
    for (int i = 0; i <= 20; ++i)
        m_cbSaltar->addItem(QString::number(i));
    const char *etiquetas[] = {"Separador:", "Codificación:", "Formato de fecha:", "Decimales:", "Filas a saltar:"};
    QComboBox *generales[] = {m_cbSeparador, m_cbCodificacion, m_cbFormatoFecha, m_cbDecimal, m_cbSaltar};
    for (int i = 0; i < 5; ++i) {
        // The five general settings share grid row 0, with the label at column 2i and the combo at
        // 2i+1. For example, "Decimales" (i=3) goes to columns 6 and 7.
        g->addWidget(new QLabel(QString::fromUtf8(etiquetas[i]), m_grpCsv), 0, 2 * i);
        g->addWidget(generales[i], 0, 2 * i + 1);
    }
    // This order must match the elegidas array in MostrarDisposicionCsv and the cols array in
    // DisposicionElegida, which map m_cbColumnas by position.
    const char *columnas[][2] = {{"CbColFecha", "Fecha:"},   {"CbColFechaValor", "Fecha valor:"},
                                 {"CbColConcepto", "Concepto:"}, {"CbColImporte", "Importe:"},
                                 {"CbColDebe", "Debe:"},     {"CbColHaber", "Haber:"},
                                 {"CbColSaldo", "Saldo:"},   {"CbColReferencia", "Referencia:"}};
    for (int i = 0; i < 8; ++i) {
        QComboBox *c = Combo(columnas[i][0], m_grpCsv);
        m_cbColumnas << c;
        // The second term is multiplied by 0, so each label sits at column 2*(i%4) and its combo
        // at the next column, four per row in rows 1 and 2. For example, Haber (i=5) gets row 2,
        // label column 2, combo column 3.
        g->addWidget(new QLabel(QString::fromUtf8(columnas[i][1]), m_grpCsv), 1 + i / 4, 2 * (i % 4) + (i % 4 ? 1 : 0) * 0);
        g->addWidget(c, 1 + i / 4, 2 * (i % 4) + 1);
    }
    // Every change re-reads the file. LeerDeNuevo ignores changes made while m_cargando is set,
    // that is, while the code itself fills these combos.
    for (QComboBox *c : generales)
        connect(c, &QComboBox::currentIndexChanged, this, [this] { LeerDeNuevo(); });
    for (QComboBox *c : std::as_const(m_cbColumnas))
        connect(c, &QComboBox::currentIndexChanged, this, [this] { LeerDeNuevo(); });
    m_grpCsv->setVisible(false);
    return m_grpCsv;

}

// The event filter set here handles Space, marking or unmarking several selected rows at once.
// Extended selection lets the user pick many rows for that and for Asignar.
void TFormImportar::CrearRejilla()
{
    m_modelo = new tModeloImportacion(this);
    m_rejilla = new QTableView(this);
    m_rejilla->setObjectName(QStringLiteral("Rejilla"));
    m_rejilla->setModel(m_modelo);
    m_rejilla->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_rejilla->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_rejilla->setToolTip(QStringLiteral("La casilla de cada fila decide si se importa; Espacio marca o desmarca las "
                                         "filas elegidas"));
    m_rejilla->installEventFilter(this);
    m_rejilla->verticalHeader()->setDefaultSectionSize(m_rejilla->fontMetrics().height() + 6);
    m_rejilla->verticalHeader()->hide();
    m_rejilla->horizontalHeader()->setSectionResizeMode(tModeloImportacion::ColConcepto, QHeaderView::Stretch);
    // One width per column, in model order. A zero leaves that column's width as it is.
    const int anchos[] = {70, 85, 0, 95, 65, 130, 150, 120};
    for (int i = 0; i < tModeloImportacion::NumColumnas; ++i)
        if (anchos[i])
            m_rejilla->setColumnWidth(i, anchos[i]);

}

// Clase y grupo que se asignan a las filas elegidas.
QHBoxLayout *TFormImportar::CrearAsignar()
{
    auto *asignar = new QHBoxLayout;
    asignar->addWidget(new QLabel(QStringLiteral("Clase:"), this));
    m_cbClase = Combo("CbClase", this);
    asignar->addWidget(m_cbClase, 1);
    asignar->addWidget(new QLabel(QStringLiteral("Grupo:"), this));
    m_cbGrupo = Combo("CbGrupo", this);
    asignar->addWidget(m_cbGrupo, 1);
    auto *btnAsignar = new QPushButton(QStringLiteral("&Asignar a las filas elegidas"), this);
    btnAsignar->setObjectName(QStringLiteral("BtnAsignar"));
    connect(btnAsignar, &QPushButton::clicked, this, &TFormImportar::BtnAsignarClick);
    asignar->addWidget(btnAsignar);
    return asignar;

}

// Importar starts disabled, and ActualizarResumen enables it once rows are marked. Cerrar rejects
// the dialog, while a finished import ends with accept, so the caller can tell the two apart.
QHBoxLayout *TFormImportar::CrearBotones()
{
    auto *botones = new QHBoxLayout;
    m_btnDeshacer = new QPushButton(QStringLiteral("&Deshacer la última importación"), this);
    m_btnDeshacer->setObjectName(QStringLiteral("BtnDeshacer"));
    connect(m_btnDeshacer, &QPushButton::clicked, this, &TFormImportar::BtnDeshacerClick);
    botones->addWidget(m_btnDeshacer);
    auto *btnReglas = new QPushButton(QStringLiteral("&Reglas..."), this);
    btnReglas->setObjectName(QStringLiteral("BtnReglas"));
    connect(btnReglas, &QPushButton::clicked, this, &TFormImportar::BtnReglasClick);
    botones->addWidget(btnReglas);
    botones->addStretch();
    m_btnImportar = new QPushButton(QStringLiteral("&Importar"), this);
    m_btnImportar->setObjectName(QStringLiteral("BtnImportar"));
    m_btnImportar->setEnabled(false);
    connect(m_btnImportar, &QPushButton::clicked, this, &TFormImportar::BtnImportarClick);
    botones->addWidget(m_btnImportar);
    auto *btnCerrar = new QPushButton(QStringLiteral("&Cerrar"), this);
    btnCerrar->setObjectName(QStringLiteral("BtnCerrar"));
    connect(btnCerrar, &QPushButton::clicked, this, &QDialog::reject);
    botones->addWidget(btnCerrar);
    return botones;

}

// Runs after CargarListas and the initial combo choices in the constructor. Those setCurrentIndex
// calls therefore do not yet fire Preparar or the layout lookup.
void TFormImportar::Conectar()
{
    connect(m_cbClase, &QComboBox::currentIndexChanged, this,
            [this] { CargarGrupos(m_cbGrupo, m_cbClase->currentData().toLongLong()); });
    // Fills the groups for the class already chosen, because the signal connected just above did
    // not fire for it.
    CargarGrupos(m_cbGrupo, m_cbClase->currentData().toLongLong());
    connect(m_cbCuentaFichero, &QComboBox::currentIndexChanged, this, [this] { Preparar(); });
    connect(m_cbFecha, &QComboBox::currentIndexChanged, this, [this] { Preparar(); });
    // Changing the destination account may bring in that account's remembered CSV layout. It is
    // used only if DisposicionCsvVale accepts it for the loaded content, in its adjusted form. The
    // file is then re-parsed and the combos refreshed before the rows are prepared again.
    connect(m_cbCuenta, &QComboBox::currentIndexChanged, this, [this] {
        // La disposición recordada de la cuenta, si el fichero es un CSV y tiene su misma forma.
        tDisposicionCsv d;
        if (m_extracto.formato == tFormatoExtracto::Csv && LeerDisposicionCsv(*FormDatos(), m_cbCuenta->currentData().toLongLong(), &d)) {
            tDisposicionCsv ajustada;
            if (DisposicionCsvVale(m_contenido, d, &ajustada)) {
                m_disposicion = ajustada;
                m_extracto = LeerCsv(m_contenido, ajustada);
                MostrarDisposicionCsv();
            }
        }
        Preparar();
    });
    // The ledger choice does not change the proposed rows. It only affects whether Importar can be
    // enabled.
    connect(m_cbConta, &QComboBox::currentIndexChanged, this, [this] { ActualizarResumen(); });
    connect(m_chkFechas, &QCheckBox::toggled, this, [this](bool activo) {
        m_editDesde->setEnabled(activo);
        m_editHasta->setEnabled(activo);
        Preparar();
    });
    connect(m_editDesde, &QDateEdit::dateChanged, this, [this] { Preparar(); });
    connect(m_editHasta, &QDateEdit::dateChanged, this, [this] { Preparar(); });
    // Every reset, checkbox change and group assignment in the model updates the summary and the
    // Importar button through this signal.
    connect(m_modelo, &tModeloImportacion::MarcasCambiadas, this, &TFormImportar::ActualizarResumen);
}

// conta and cuenta preselect the destination when they are found among the loaded items. Otherwise
// the first items are kept.
TFormImportar::TFormImportar(qint64 conta, qint64 cuenta, QWidget *padre) : tFormBase(padre)
{
    setObjectName(QStringLiteral("FormImportar"));
    setWindowTitle(QString::fromUtf8(kTitulo));
    // En este orden: el de las piezas es el del tabulador.
    auto *v = new QVBoxLayout(this);
    v->addLayout(CrearOrigen());
    v->addWidget(CrearDisposicionCsv());
    CrearRejilla();
    v->addWidget(m_rejilla, 1);
    v->addLayout(CrearAsignar());
    m_lblResumen = new QLabel(this);
    m_lblResumen->setObjectName(QStringLiteral("LblResumen"));
    v->addWidget(m_lblResumen);
    m_lblErrores = new QLabel(this);
    m_lblErrores->setObjectName(QStringLiteral("LblErrores"));
    m_lblErrores->setWordWrap(true);
    m_lblErrores->setStyleSheet(QStringLiteral("color: #a00000;"));
    m_lblErrores->setVisible(false);
    v->addWidget(m_lblErrores);

    v->addLayout(CrearBotones());

    // The lists must be loaded before the preselection below and before Conectar.
    CargarListas();
    auto elegir = [](QComboBox *c, qint64 clave) {
        const int i = c->findData(clave);
        if (i >= 0)
            c->setCurrentIndex(i);
    };
    elegir(m_cbConta, conta);
    elegir(m_cbCuenta, cuenta);
    // Para asignar, la clase de los ingresos y gastos (no la de los traspasos).
    const int clase = m_cbClase->findText(QStringLiteral("Grupos Especiales"));
    // This applies only when "Grupos Especiales" sorts first and other classes exist. For example,
    // with classes "Grupos Especiales" and "Hogar", index 1 ("Hogar") is chosen. If it is not
    // found, or not first, the current class is kept.
    if (clase == 0 && m_cbClase->count() > 1)
        m_cbClase->setCurrentIndex(1);
    Conectar();
    // Sets the initial hint text, since no file is loaded yet, and leaves Importar disabled.
    ActualizarResumen();
    ActualizarDeshacer();
    resize(980, 640);
    AdaptarVentana();
}

TFormImportar::~TFormImportar() = default;

// llenar expects column 0 as the shown text and column 1 as the id. The connection use spans every
// query here. The class names for the model are copied from the combo, so the grid shows the same
// names as the combo.
void TFormImportar::CargarListas()
{
    TFormDatos *d = FormDatos();
    tUsoConexion uso(d->DbVelquin);
    auto llenar = [&](QComboBox *c, const QString &sql) {
        c->clear();
        tSentencia s(d->DbVelquin, sql);
        while (s.Paso())
            c->addItem(s.Texto(0), s.Entero(1));
    };
    llenar(m_cbConta, QStringLiteral("SELECT Conta, IndConta FROM BdContas ORDER BY Conta COLLATE ESP"));
    llenar(m_cbCuenta, QStringLiteral("SELECT Cuenta, IndCuenta FROM BdCuentas ORDER BY Cuenta COLLATE ESP"));
    llenar(m_cbClase, QStringLiteral("SELECT Clase, IndClase FROM BdClases ORDER BY Clase COLLATE ESP"));
    QHash<qint64, QString> clases, grupos;
    for (int i = 0; i < m_cbClase->count(); ++i)
        clases.insert(m_cbClase->itemData(i).toLongLong(), m_cbClase->itemText(i));
    // This query returns id first and name second, unlike llenar's queries. It covers the groups
    // of every class, because rows may carry a group from any class.
    tSentencia s(d->DbVelquin, QStringLiteral("SELECT IndGrupo, Grupo FROM BdGrupos"));
    while (s.Paso())
        grupos.insert(s.Entero(0), s.Texto(1));
    m_modelo->FijarNombres(clases, grupos);
}

// Refills combo with the groups of one class, ids as item data. A class with no groups leaves it
// empty, and BtnAsignarClick then refuses to assign.
void TFormImportar::CargarGrupos(QComboBox *combo, qint64 clase)
{
    TFormDatos *d = FormDatos();
    tUsoConexion uso(d->DbVelquin);
    combo->clear();
    tSentencia s(d->DbVelquin,
                 QStringLiteral("SELECT Grupo, IndGrupo FROM BdGrupos WHERE pClase = ?1 ORDER BY Grupo COLLATE ESP"));
    s.EnlazarEntero(1, clase);
    while (s.Paso())
        combo->addItem(s.Texto(0), s.Entero(1));
}

// Starts browsing from the last opened file. Cancelling returns an empty path, and nothing
// happens.
void TFormImportar::BtnFicheroClick()
{
    const QString ruta = ElegirFicheroAbrir(
        QString::fromUtf8(kTitulo), m_ruta,
        QStringLiteral("Extractos del banco (*.n43 *.txt *.aeb *.csb *.ofx *.qfx *.qif *.csv);;Todos los ficheros (*)"));
    if (!ruta.isEmpty())
        AbrirFichero(ruta);
}

// Reads and parses the file. The window's state changes only if the read was not cancelled.
// Returns true only when the format is recognised. A file that cannot be read shows its error and
// leaves everything as it was.
bool TFormImportar::AbrirFichero(const QString &ruta)
{
    QByteArray contenido;
    try {
        contenido = LeerFicheroExtracto(ruta);
    } catch (const ErrorVelquin &e) {
        MostrarAviso(QString(), e.Mensaje(), AvisoError);
        return false;
    }
    const tFormatoExtracto formato = DetectarFormato(contenido);
    tDisposicionCsv disposicion;
    tExtracto extracto;
    {
        // Un fichero grande tarda: se ve el avance y se puede cancelar.
        QProgressDialog progreso(QStringLiteral("Leyendo el fichero %1...").arg(QFileInfo(ruta).fileName()),
                                 QStringLiteral("Cancelar"), 0, 1000, this);
        progreso.setObjectName(QStringLiteral("DlgLeyendo"));
        progreso.setWindowTitle(QString::fromUtf8(kTitulo));
        progreso.setWindowModality(Qt::WindowModal);
        // Un fichero de más de medio mega tarda siempre: el avance se ve desde el principio.
        progreso.setMinimumDuration(contenido.size() >= 512 * 1024 ? 0 : 400);
        // Without this, reaching the maximum would reset the dialog in the middle of a read.
        progreso.setAutoReset(false);
        tControlLectura control;
        control.avance = [&progreso](qint64 hecho, qint64 total) {
            // Maps progress to 0 to 999 and stops the read by returning false once the user
            // cancels. For example, 300 KB done of 600 KB gives 500. The cap at 999 keeps the
            // dialog from reaching its maximum during the read.
            progreso.setValue(total > 0 ? int(qBound(qint64(0), hecho * 1000 / total, qint64(999))) : 0);
            return !progreso.wasCanceled();
        };
        if (formato == tFormatoExtracto::Csv) {
            tDisposicionCsv recordada;
            // The remembered layout of the currently chosen destination account is passed as a
            // hint, or nullptr when there is none.
            const bool hay = LeerDisposicionCsv(*FormDatos(), m_cbCuenta->currentData().toLongLong(), &recordada);
            disposicion = DisposicionCsvPara(contenido, hay ? &recordada : nullptr);
            extracto = LeerCsv(contenido, disposicion, control);
        } else {
            extracto = LeerExtracto(contenido, formato, nullptr, control);
        }
    }
    if (extracto.cancelada) {
        // La ventana sigue con el fichero que tenía, y su caja lo dice.
        m_editFichero->setText(QDir::toNativeSeparators(m_ruta));
        return false;
    }
    // Nothing is replaced until the read has finished, so a cancelled read keeps the previous
    // file, layout and rows.
    m_contenido = contenido;
    m_disposicion = disposicion;
    m_extracto = extracto;
    m_ruta = ruta;
    m_editFichero->setText(QDir::toNativeSeparators(ruta));
    // Filling the account combo would otherwise fire Preparar once per item. Preparar runs once at
    // the end instead.
    m_cargando = true;
    m_cbCuentaFichero->clear();
    for (const tCuentaExtracto &c : std::as_const(m_extracto.cuentas))
        m_cbCuentaFichero->addItem(c.nombre.isEmpty() ? QStringLiteral("(única)") : c.nombre);
    m_cbCuentaFichero->setEnabled(m_extracto.cuentas.size() > 1);
    // Only Norma 43 and CSV offer a choice between operation date and value date.
    m_cbFecha->setEnabled(formato == tFormatoExtracto::Norma43 || formato == tFormatoExtracto::Csv);
    m_cargando = false;
    MostrarDisposicionCsv();
    // An unknown format is still stored and prepared, so the grid empties, but the result is
    // false.
    if (formato == tFormatoExtracto::Desconocido)
        MostrarAviso(QString(), QStringLiteral("No se reconoce el formato del fichero %1.\rSe admiten Norma 43, OFX, QIF y CSV.")
                                    .arg(QFileInfo(ruta).fileName()),
                     AvisoError);
    Preparar();
    return formato != tFormatoExtracto::Desconocido;
}

// Copies m_disposicion into the CSV controls. m_cargando stays set throughout, so these changes do
// not call LeerDeNuevo.
void TFormImportar::MostrarDisposicionCsv()
{
    const bool csv = m_extracto.formato == tFormatoExtracto::Csv;
    m_grpCsv->setVisible(csv);
    if (!csv)
        return;
    m_cargando = true;
    // Only the first 4000 characters of the decoded text are split. They give the column count and
    // the header row for naming the columns.
    const QList<QStringList> filas = PartirCsv(TextoCsv(m_contenido, m_disposicion).left(4000), m_disposicion.separador);
    int columnas = 0;
    for (const QStringList &f : filas)
        columnas = qMax(columnas, int(f.size()));
    // The header is taken as the last skipped row. For example, with 2 rows skipped it is
    // filas[1]. With 0 skipped, or more than the preview holds, the columns are named "Columna N".
    const QStringList cabecera = m_disposicion.filasSaltadas > 0 && m_disposicion.filasSaltadas <= filas.size()
                                     ? filas[m_disposicion.filasSaltadas - 1]
                                     : QStringList();
    const int elegidas[] = {m_disposicion.colFecha, m_disposicion.colFechaValor, m_disposicion.colConcepto,
                            m_disposicion.colImporte, m_disposicion.colDebe,   m_disposicion.colHaber,
                            m_disposicion.colSaldo,   m_disposicion.colReferencia};
    for (int i = 0; i < m_cbColumnas.size(); ++i) {
        QComboBox *c = m_cbColumnas[i];
        c->clear();
        c->addItem(QStringLiteral("(ninguna)"), -1);
        for (int k = 0; k < columnas; ++k) {
            // A column with a header is shown as number plus header, cut to 20 characters, for
            // example "1: Fecha operación". Otherwise it is shown as "Columna 1".
            const QString nombre = k < cabecera.size() && !cabecera[k].trimmed().isEmpty()
                                       ? QStringLiteral("%1: %2").arg(k + 1).arg(cabecera[k].trimmed().left(20))
                                       : QStringLiteral("Columna %1").arg(k + 1);
            c->addItem(nombre, k);
        }
        // A layout value of -1 matches the "(ninguna)" item. A column beyond the preview is not
        // found and also falls back to index 0 through qMax.
        c->setCurrentIndex(qMax(0, c->findData(elegidas[i])));
    }
    // A separator that is not in the list falls back to the first item, semicolon.
    m_cbSeparador->setCurrentIndex(qMax(0, m_cbSeparador->findData(QString(m_disposicion.separador))));
    m_cbCodificacion->setCurrentIndex(m_disposicion.utf8 ? 0 : 1);
    // A date format that is not in the list is appended so the combo can show it. It stays in the
    // list afterwards.
    int f = m_cbFormatoFecha->findText(m_disposicion.formatoFecha);
    if (f < 0) {
        m_cbFormatoFecha->addItem(m_disposicion.formatoFecha);
        f = m_cbFormatoFecha->count() - 1;
    }
    m_cbFormatoFecha->setCurrentIndex(f);
    m_cbDecimal->setCurrentIndex(m_disposicion.decimal == QLatin1Char('.') ? 1 : 0);
    // Clamped to the combo's range, 0 to 20.
    m_cbSaltar->setCurrentIndex(qBound(0, m_disposicion.filasSaltadas, m_cbSaltar->count() - 1));
    m_cargando = false;
}

// Builds a layout from the controls, mapping each one back the same way MostrarDisposicionCsv set
// it.
tDisposicionCsv TFormImportar::DisposicionElegida() const
{
    tDisposicionCsv d;
    const QString separador = m_cbSeparador->currentData().toString();
    d.separador = separador.isEmpty() ? QLatin1Char(';') : separador.at(0);
    d.utf8 = m_cbCodificacion->currentIndex() == 0;
    d.formatoFecha = m_cbFormatoFecha->currentText();
    d.decimal = m_cbDecimal->currentIndex() == 1 ? QLatin1Char('.') : QLatin1Char(',');
    d.filasSaltadas = m_cbSaltar->currentIndex();
    int *cols[] = {&d.colFecha, &d.colFechaValor, &d.colConcepto, &d.colImporte,
                   &d.colDebe,  &d.colHaber,      &d.colSaldo,    &d.colReferencia};
    for (int i = 0; i < m_cbColumnas.size(); ++i)
        *cols[i] = m_cbColumnas[i]->currentData().isValid() ? m_cbColumnas[i]->currentData().toInt() : -1;
    return d;
}

// Re-parses the loaded CSV with the layout in the controls. The column combos are rebuilt only
// when the separator or encoding changed, because only then can the columns differ. m_disposicion
// is assigned first because MostrarDisposicionCsv reads it.
void TFormImportar::LeerDeNuevo()
{
    if (m_cargando || m_extracto.formato != tFormatoExtracto::Csv)
        return;
    const tDisposicionCsv d = DisposicionElegida();
    const bool otroSeparador = d.separador != m_disposicion.separador || d.utf8 != m_disposicion.utf8;
    m_disposicion = d;
    m_extracto = LeerCsv(m_contenido, d);
    if (otroSeparador)
        MostrarDisposicionCsv(); // otras columnas
    Preparar();
}

// The dates are only filled in while "Solo entre las fechas" is checked. Otherwise they stay
// default-constructed in the options.
tOpcionesImportacion TFormImportar::Opciones() const
{
    tOpcionesImportacion o;
    o.conta = m_cbConta->currentData().toLongLong();
    o.cuenta = m_cbCuenta->currentData().toLongLong();
    o.fechaValor = m_cbFecha->currentIndex() == 1;
    if (m_chkFechas->isChecked()) {
        o.desde = m_editDesde->date();
        o.hasta = m_editHasta->date();
    }
    return o;
}

// Proposes the rows for the chosen file account and destination, carries over manual choices from
// the previous rows, and refreshes the format label and the error list. With no file account or no
// destination, the grid is emptied.
void TFormImportar::Preparar()
{
    if (m_cargando)
        return;
    const int i = m_cbCuentaFichero->currentIndex();
    QList<tFilaImportacion> filas;
    if (i >= 0 && i < m_extracto.cuentas.size() && m_cbCuenta->currentIndex() >= 0) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            // If this throws, the error is reported and filas stays empty, so the grid is cleared.
            filas = tImportador(*FormDatos()).Preparar(m_extracto.cuentas[i], Opciones());
        } catch (const std::exception &e) {
            ReportarError(e, QStringLiteral("Error al leer los datos del programa."));
        }
        QApplication::restoreOverrideCursor();
    }
    // Lo que el usuario eligió a mano sigue elegido al cambiar de cuenta, de fechas o de
    // reglas (el mismo movimiento: fecha, importe, concepto y referencia).
    auto clave = [](const tMovimiento &m) -> QString {
        return m.fecha.toString(Qt::ISODate) + QLatin1Char('|') + QString::number(m.importe.Diezmilesimas()) + QLatin1Char('|') + m.concepto +
               QLatin1Char('|') + m.referencia;
    };
    // A list per key handles repeated movements. Each new row with that key takes the oldest
    // remaining earlier choice. For example, two identical charges that were both chosen by hand
    // keep both choices.
    QHash<QString, QList<tFilaImportacion>> aMano;
    for (const tFilaImportacion &f : m_modelo->Filas())
        if (f.origen == tOrigenPropuesta::Usuario)
            aMano[clave(f.mov)].append(f);
    for (tFilaImportacion &f : filas) {
        const auto elegida = aMano.find(clave(f.mov));
        if (elegida == aMano.end() || elegida->isEmpty())
            continue;
        const tFilaImportacion antes = elegida->takeFirst();
        f.clase = antes.clase;
        f.grupo = antes.grupo;
        f.origen = tOrigenPropuesta::Usuario;
        // The mark survives only if the row is still "Nuevo" and importable. A row that falls
        // outside a narrowed date range keeps its group but loses its mark.
        f.importar = antes.importar && f.estado == tEstadoFila::Nuevo && f.Importable();
    }
    // Fijar emits MarcasCambiadas, which also refreshes the summary and the Importar button.
    m_modelo->Fijar(filas);
    QString formato;
    if (!m_ruta.isEmpty()) {
        // Empty until a file has been opened. The label asks the user to choose an account when
        // the file has several.
        formato = QStringLiteral("Formato: %1").arg(NombreFormato(m_extracto.formato));
        if (m_extracto.cuentas.size() > 1)
            formato += QStringLiteral(" (%1 cuentas: elija cuál importar)").arg(m_extracto.cuentas.size());
    }
    m_lblFormato->setText(formato);
    // Lo que no se pudo leer y lo que no se puede anotar, con su línea.
    QList<tErrorLectura> todos = m_extracto.errores;
    for (const tFilaImportacion &f : m_modelo->Filas())
        if (f.estado == tEstadoFila::Rechazado)
            todos.append({f.mov.linea, f.rechazo});
    QStringList errores;
    for (const tErrorLectura &e : std::as_const(todos)) {
        // At most five errors are listed, then a count of the rest. For example, 8 errors show 5
        // lines plus "... y 3 errores más.".
        if (errores.size() == 5) {
            errores << QStringLiteral("... y %1 errores más.").arg(todos.size() - 5);
            break;
        }
        errores << (e.linea > 0 ? QStringLiteral("Línea %1: %2").arg(e.linea).arg(e.texto) : e.texto);
    }
    m_lblErrores->setText(errores.join(QLatin1Char('\n')));
    m_lblErrores->setVisible(!errores.isEmpty());
}

// Counts the rows by state and their marks, and writes the summary line. The messages are checked
// in order: no destination account first, then no file, then the counts.
void TFormImportar::ActualizarResumen()
{
    const QList<tFilaImportacion> &filas = m_modelo->Filas();
    int nuevos = 0, duplicados = 0, fuera = 0, rechazados = 0, sinGrupo = 0, marcados = 0;
    for (const tFilaImportacion &f : filas) {
        nuevos += f.estado == tEstadoFila::Nuevo;
        duplicados += f.estado == tEstadoFila::Duplicado;
        fuera += f.estado == tEstadoFila::FueraDeFechas;
        rechazados += f.estado == tEstadoFila::Rechazado;
        // Only "Nuevo" rows are counted as lacking a group. Duplicates and out-of-range rows
        // without a group are not.
        sinGrupo += f.estado == tEstadoFila::Nuevo && f.grupo == 0;
        marcados += f.importar;
    }
    QString t;
    if (m_cbCuenta->count() == 0)
        t = QStringLiteral("No hay ninguna cuenta de destino: cree la cuenta en la ventana de cuentas antes de importar.");
    else if (m_ruta.isEmpty())
        t = QStringLiteral("Escriba la ruta del fichero del banco y pulse Intro, o elíjalo con Examinar.");
    else
        t = QStringLiteral("%1 movimientos: %2 nuevos, %3 duplicados, %4 fuera de fechas%5; %6 sin grupo. Marcados "
                           "para importar: %7.")
                .arg(filas.size())
                .arg(nuevos)
                .arg(duplicados)
                .arg(fuera)
                .arg(rechazados ? QStringLiteral(", %1 rechazados").arg(rechazados) : QString())
                .arg(sinGrupo)
                .arg(marcados);
    m_lblResumen->setText(t);
    // Importing needs at least one marked row and a chosen ledger and account.
    m_btnImportar->setEnabled(marcados > 0 && m_cbConta->currentIndex() >= 0 && m_cbCuenta->currentIndex() >= 0);
}

// Enables "Deshacer" only when there is a previous import, and puts its file, entry count, account
// and time in the tooltip. A read error is treated as nothing to undo.
void TFormImportar::ActualizarDeshacer()
{
    tRegistroImportacion r;
    bool hay = false;
    try {
        hay = UltimaImportacion(*FormDatos(), &r);
    } catch (const std::exception &) {
        hay = false;
    }
    m_btnDeshacer->setEnabled(hay);
    m_btnDeshacer->setToolTip(hay ? QStringLiteral("%1: %2 apuntes en %3 (%4)")
                                        .arg(QFileInfo(r.fichero).fileName())
                                        .arg(r.apuntes)
                                        .arg(r.nombreCuenta, FechaHoraATexto(r.fecha))
                                  : QString());
}

// Sets the chosen class and group on every selected row and records them as manual choices, so
// Preparar keeps them.
void TFormImportar::BtnAsignarClick()
{
    const qint64 grupo = m_cbGrupo->currentData().toLongLong();
    if (m_cbGrupo->currentIndex() < 0 || grupo == 0) {
        MostrarAviso(QString(), QStringLiteral("Elija la clase y el grupo que se asignan."), AvisoAtencion);
        return;
    }
    const QModelIndexList filas = m_rejilla->selectionModel()->selectedRows();
    if (filas.isEmpty()) {
        MostrarAviso(QString(), QStringLiteral("Elija en la rejilla los movimientos a los que se asigna el grupo."),
                     AvisoAtencion);
        return;
    }
    int primera = INT_MAX, ultima = -1;
    for (const QModelIndex &i : filas) {
        tFilaImportacion &f = m_modelo->Filas()[i.row()];
        const bool sinGrupoAntes = f.grupo == 0;
        f.clase = m_cbClase->currentData().toLongLong();
        f.grupo = grupo;
        f.origen = tOrigenPropuesta::Usuario;
        // A "Nuevo" row that had no group becomes importable now, so it is marked. Rows that
        // already had a group keep their current mark.
        if (sinGrupoAntes && f.estado == tEstadoFila::Nuevo)
            f.importar = true;
        primera = qMin(primera, i.row());
        ultima = qMax(ultima, i.row());
    }
    // One notification covers every changed row, from the lowest to the highest selected.
    m_modelo->Cambiadas(primera, ultima);
}

// Imports the marked rows, reports what the program refused, compares the balance with the bank's
// when the file gives one, and may offer a reconciliation. On success the dialog is accepted and
// m_resultado tells the caller what changed.
void TFormImportar::BtnImportarClick()
{
    const tOpcionesImportacion o = Opciones();
    const int i = m_cbCuentaFichero->currentIndex();
    if (i < 0 || i >= m_extracto.cuentas.size())
        return;
    const tCuentaExtracto &cuentaFichero = m_extracto.cuentas[i];
    QApplication::setOverrideCursor(Qt::WaitCursor);
    tResultadoImportacion r;
    QDate ultimaFecha;
    try {
        tImportador imp(*FormDatos());
        r = imp.Importar(m_modelo->Filas(), o, QFileInfo(m_ruta).fileName());
        // The last date is taken over every row in the grid, not only the imported ones. It is the
        // day on which the balance is compared.
        for (const tFilaImportacion &f : m_modelo->Filas())
            if (!ultimaFecha.isValid() || f.fecha > ultimaFecha)
                ultimaFecha = f.fecha;
        // The CSV layout is remembered for the destination account only when something was
        // imported. FijarHuellaCsv runs on it before it is saved.
        if (r.importacion != 0 && m_extracto.formato == tFormatoExtracto::Csv) {
            FijarHuellaCsv(m_disposicion, m_contenido);
            GuardarDisposicionCsv(*FormDatos(), o.cuenta, m_disposicion);
        }
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        ReportarError(e, QStringLiteral("Error al importar los movimientos: no se ha grabado ninguno."));
        return;
    }
    QApplication::restoreOverrideCursor();
    // Los que el programa no admitió, con su línea (o su fecha e importe) y su motivo.
    QStringList rechazados;
    // At most ten refusals are listed. A refusal with no line number is described by its row's
    // date and amount. rf.fila indexes the model rows.
    for (const tRechazoFila &rf : std::as_const(r.rechazados)) {
        if (rechazados.size() == 10) {
            rechazados << QStringLiteral("... y %1 más.").arg(r.rechazados.size() - 10);
            break;
        }
        const tFilaImportacion &f = m_modelo->Filas().at(rf.fila);
        rechazados << (rf.linea > 0 ? QStringLiteral("Línea %1: %2").arg(rf.linea).arg(rf.motivo)
                                    : QStringLiteral("%1 %2: %3")
                                          .arg(FechaATexto(f.fecha),
                                               FormatearImporte(f.mov.importe, FormatoImporte(false, false)), rf.motivo));
    }
    // If nothing was imported, the window stays open with the marks as they were, so the user can
    // adjust and try again.
    if (r.importacion == 0) {
        MostrarAviso(QString::fromUtf8(kTitulo),
                     QStringLiteral("No se ha importado ningún movimiento: el programa no admite ninguno de los "
                                    "marcados.\r%1")
                         .arg(rechazados.join(QLatin1Char('\r'))),
                     AvisoError);
        return;
    }
    m_resultado.importado = true;
    m_resultado.conta = o.conta;
    m_resultado.cuenta = o.cuenta;
    m_resultado.ultimoApunte = r.ultimoApunte;
    QString texto =
        QStringLiteral("Se han importado %1 movimientos en la cuenta %2.").arg(r.importados).arg(m_cbCuenta->currentText());
    if (!rechazados.isEmpty())
        texto += QStringLiteral("\rNo se han importado %1:\r%2")
                     .arg(r.rechazados.size())
                     .arg(rechazados.join(QLatin1Char('\r')));
    // Compares the account's balance on the last date with the bank's closing balance. The
    // difference is the account minus the bank: for example, 1,200 against 1,150 gives a
    // difference of 50.
    if (cuentaFichero.haySaldoFinal && ultimaFecha.isValid()) {
        const QString patron = FormatoImporte(false, true);
        const Dinero saldo = tImportador(*FormDatos()).SaldoAlDia(o.cuenta, ultimaFecha);
        if (saldo == cuentaFichero.saldoFinal)
            texto += QStringLiteral("\rEl saldo de la cuenta al %1 (%2) coincide con el del banco.")
                         .arg(FechaATexto(ultimaFecha), FormatearImporte(saldo, patron));
        else
            texto += QStringLiteral("\rEl saldo de la cuenta al %1 es %2 y el del banco %3: hay una diferencia de %4.")
                         .arg(FechaATexto(ultimaFecha), FormatearImporte(saldo, patron),
                              FormatearImporte(cuentaFichero.saldoFinal, patron),
                              FormatearImporte(saldo - cuentaFichero.saldoFinal, patron));
    }
    // Un extracto con su saldo (Norma 43, OFX): se ofrece conciliar la cuenta con él.
    const bool conciliable = (m_extracto.formato == tFormatoExtracto::Norma43 ||
                              m_extracto.formato == tFormatoExtracto::Ofx) &&
                             cuentaFichero.haySaldoFinal;
    // Choice 0 is "Conciliar". When a reconciliation is possible, this dialog already shows the
    // text, so choosing "Aceptar" needs no second notice.
    if (conciliable && PedirEleccion(QString::fromUtf8(kTitulo), texto,
                                     {QStringLiteral("Conciliar con el extracto"), QStringLiteral("Aceptar")}, 0,
                                     AvisoInformacion) == 0)
        ConciliarConExtracto(cuentaFichero, o.cuenta, r.importacion);
    else if (!conciliable)
        MostrarAviso(QString::fromUtf8(kTitulo), texto, AvisoInformacion);
    // Reached after every successful import, whether or not a reconciliation was done.
    accept();
}

// Asks before removing the entries of the most recent import that still remain. It reports how
// many were removed and records in m_resultado which ledger and account changed.
void TFormImportar::BtnDeshacerClick()
{
    tRegistroImportacion r;
    if (!UltimaImportacion(*FormDatos(), &r))
        return;
    if (!PedirConfirmacion(QString(),
                           QStringLiteral("¿Deshacer la importación del fichero %1 (%2 apuntes en la cuenta %3, %4)?\rSe "
                                          "borrarán sus apuntes que queden.")
                               .arg(QFileInfo(r.fichero).fileName())
                               .arg(r.apuntes)
                               .arg(r.nombreCuenta, FechaHoraATexto(r.fecha)),
                           true, BotonesSiNo, AvisoConfirmacion))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        const qint64 n = DeshacerUltimaImportacion(*FormDatos());
        QApplication::restoreOverrideCursor();
        m_resultado.deshecho = true;
        m_resultado.conta = r.conta;
        m_resultado.cuenta = r.cuenta;
        MostrarAviso(QString::fromUtf8(kTitulo), QStringLiteral("Se han borrado %1 apuntes de la importación.").arg(n),
                     AvisoInformacion);
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        ReportarError(e, QStringLiteral("Error al deshacer la importación: no se ha borrado nada."));
    }
    // Runs whether or not the undo worked: the button moves on to the previous import, if any, and
    // the rows are prepared again against the data as it is now.
    ActualizarDeshacer();
    Preparar();
}

void TFormImportar::BtnReglasClick()
{
    TFormReglasImportacion reglas(this);
    reglas.exec();
    // The rules dialog is modal. Preparing again afterwards applies the new rules while keeping
    // the manual choices.
    Preparar();
}

bool TFormImportar::eventFilter(QObject *objeto, QEvent *e)
{
    // Espacio en la rejilla marca las filas elegidas que se pueden importar (o las
    // desmarca si ya lo estaban todas), esté el cursor en la columna que esté.
    if (objeto == m_rejilla && e->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(e)->key() == Qt::Key_Space && static_cast<QKeyEvent *>(e)->modifiers() == Qt::NoModifier) {
        QList<int> filas;
        bool todasMarcadas = true;
        for (const QModelIndex &i : m_rejilla->selectionModel()->selectedRows()) {
            const tFilaImportacion &f = m_modelo->Filas().at(i.row());
            if (!f.Importable())
                continue;
            filas << i.row();
            // If every selected importable row is already marked, Space unmarks them all.
            // Otherwise it marks them all. For example, with 2 of 3 marked, all 3 become marked.
            todasMarcadas = todasMarcadas && f.importar;
        }
        for (int fila : std::as_const(filas))
            m_modelo->setData(m_modelo->index(fila, tModeloImportacion::ColImportar),
                              todasMarcadas ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        // Space is consumed even when no selected row is importable, so the view does not handle
        // it on its own.
        return true;
    }
    // Other events and other objects go on to the base class filter.
    return tFormBase::eventFilter(objeto, e);
}

void TFormImportar::keyPressEvent(QKeyEvent *e)
{
    // Intro en la caja del fichero abre la ruta escrita (no pulsa el botón por omisión).
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && m_editFichero->hasFocus()) {
        const QString ruta = QDir::fromNativeSeparators(m_editFichero->text().trimmed());
        if (!ruta.isEmpty())
            AbrirFichero(ruta);
        return;
    }
    // F1 opens this window's help page.
    if (e->key() == Qt::Key_F1) {
        MostrarAyuda(kAyuda);
        return;
    }
    tFormBase::keyPressEvent(e);
}

// Conciliación propuesta por el fichero: período y saldos del banco, lo importado y
// los duplicados hallados, punteados; la ventana dice si cuadra con el banco.
void TFormImportar::ConciliarConExtracto(const tCuentaExtracto &fichero, qint64 cuenta, qint64 importacion)
{
    TFormDatos &d = *FormDatos();
    tPropuestaConciliacion p;
    try {
        tServicioConciliacion s(d);
        tConciliacion abierta;
        // An open reconciliation for the account would be replaced, so the user is asked first.
        // Answering no stops here without changes.
        if (s.Abierta(cuenta, &abierta) &&
            !PedirConfirmacion(QString::fromUtf8(kTitulo),
                               QStringLiteral("La cuenta tiene pendiente la conciliación del extracto %1; se "
                                              "sustituirá por la del fichero.\r\r¿Desea continuar?")
                                   .arg(abierta.extracto),
                               true, BotonesSiNo, AvisoConfirmacion))
            return;
        // The proposal takes the file's data and the entries created by this import.
        p = ProponerConciliacion(d, cuenta, fichero, ApuntesDeImportacion(d, importacion));
        // Without an end date the file gives no period, so no reconciliation is applied.
        if (!p.hasta.isValid()) {
            MostrarAviso(QString::fromUtf8(kTitulo), QStringLiteral("El fichero no da el período del extracto."),
                         AvisoAtencion);
            return;
        }
        AplicarPropuesta(d, cuenta, p, false, QFileInfo(m_ruta).fileName());
    } catch (const std::exception &e) {
        ReportarError(e, QStringLiteral("Error al conciliar la cuenta."));
        return;
    }
    // The window opens on the reconciliation just applied. Its bank line says it matches, or shows
    // the proposal's own notice.
    TFormConciliacion v(cuenta, this, true);
    v.FijarTextoBanco(p.cuadra ? QStringLiteral("Cuadra con el banco") : p.aviso, p.cuadra);
    v.exec();
}

} // namespace velquin
