// Catálogo de reglas de la importación y su editor.
#include "gui/importar/TFormReglasImportacion.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/Avisos.h"
#include "core/Excepcion.h"
#include "core/datos/ModuloDatos.h"

namespace velquin {

namespace {

struct tNombresGrupo {
    QString clase, grupo;
};

// Clase y grupo de cada grupo por su IdRegistro; nombre de cada cuenta por el suyo.
QHash<qint64, tNombresGrupo> NombresGrupos()
{
    QHash<qint64, tNombresGrupo> r;
    TFormDatos *d = FormDatos();
    tUsoConexion uso(d->DbVelquin);
    tSentencia s(d->DbVelquin, QStringLiteral("SELECT g.IdRegistro, ifnull(c.Clase, ''), g.Grupo FROM BdGrupos g LEFT "
                                              "JOIN BdClases c ON c.IndClase = g.pClase"));
    while (s.Paso())
        r.insert(s.Entero(0), {s.Texto(1), s.Texto(2)});
    return r;
}

QHash<qint64, QString> NombresCuentas()
{
    QHash<qint64, QString> r;
    TFormDatos *d = FormDatos();
    tUsoConexion uso(d->DbVelquin);
    tSentencia s(d->DbVelquin, QStringLiteral("SELECT IdRegistro, Cuenta FROM BdCuentas"));
    while (s.Paso())
        r.insert(s.Entero(0), s.Texto(1));
    return r;
}

} // namespace

TFormReglasImportacion::TFormReglasImportacion(QWidget *padre) : QDialog(padre)
{
    setObjectName(QStringLiteral("FormReglasImportacion"));
    setWindowTitle(QStringLiteral("Reglas de la importación"));
    auto *v = new QVBoxLayout(this);
    auto *ayuda = new QLabel(QStringLiteral("Si el concepto de un movimiento contiene el texto de una regla, se propone "
                                            "su clase y su grupo (antes que los de los apuntes anteriores). Se aplica "
                                            "la primera regla que coincide, en el orden de la lista."),
                             this);
    ayuda->setWordWrap(true);
    v->addWidget(ayuda);
    m_rejilla = new QTableWidget(0, 5, this);
    m_rejilla->setObjectName(QStringLiteral("DBGrid"));
    m_rejilla->setHorizontalHeaderLabels({QStringLiteral("Orden"), QStringLiteral("Si el concepto contiene"),
                                          QStringLiteral("Cuenta"), QStringLiteral("Clase"), QStringLiteral("Grupo")});
    m_rejilla->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_rejilla->setSelectionMode(QAbstractItemView::SingleSelection);
    m_rejilla->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_rejilla->verticalHeader()->hide();
    m_rejilla->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_rejilla->setColumnWidth(0, 60);
    m_rejilla->setColumnWidth(2, 140);
    m_rejilla->setColumnWidth(3, 130);
    m_rejilla->setColumnWidth(4, 150);
    connect(m_rejilla, &QTableWidget::cellDoubleClicked, this, [this] { AccEditarExecute(); });
    v->addWidget(m_rejilla, 1);
    auto *botones = new QHBoxLayout;
    const struct {
        const char *nombre, *texto;
        void (TFormReglasImportacion::*ejecutar)();
    } acciones[] = {{"AccAnadir", "&Añadir regla", &TFormReglasImportacion::AccAnadirExecute},
                    {"AccEditar", "&Editar regla", &TFormReglasImportacion::AccEditarExecute},
                    {"AccEliminar", "E&liminar regla", &TFormReglasImportacion::AccEliminarExecute}};
    for (const auto &a : acciones) {
        auto *b = new QPushButton(QString::fromUtf8(a.texto), this);
        b->setObjectName(QString::fromLatin1(a.nombre));
        connect(b, &QPushButton::clicked, this, a.ejecutar);
        botones->addWidget(b);
    }
    botones->addStretch();
    auto *cerrar = new QPushButton(QStringLiteral("&Cerrar"), this);
    cerrar->setObjectName(QStringLiteral("BtnCerrar"));
    connect(cerrar, &QPushButton::clicked, this, &QDialog::accept);
    botones->addWidget(cerrar);
    v->addLayout(botones);
    resize(720, 400);
    Cargar();
}

void TFormReglasImportacion::Cargar(qint64 elegida)
{
    try {
        m_reglas = LeerReglas(FormDatos()->DbConfiguracion);
    } catch (const std::exception &e) {
        ReportarError(e, QStringLiteral("Error al leer los datos del programa."));
        m_reglas.clear();
    }
    const QHash<qint64, tNombresGrupo> grupos = NombresGrupos();
    const QHash<qint64, QString> cuentas = NombresCuentas();
    m_rejilla->setRowCount(int(m_reglas.size()));
    for (int i = 0; i < m_reglas.size(); ++i) {
        const tReglaImportacion &r = m_reglas[i];
        const auto g = grupos.constFind(r.idGrupo);
        const QString textos[] = {
            QString::number(r.orden), r.texto,
            r.idCuenta == 0 ? QStringLiteral("(todas)") : cuentas.value(r.idCuenta, QStringLiteral("(borrada)")),
            g == grupos.cend() ? QString() : g->clase,
            g == grupos.cend() ? QStringLiteral("(grupo borrado: no se aplica)") : g->grupo};
        for (int c = 0; c < 5; ++c)
            m_rejilla->setItem(i, c, new QTableWidgetItem(textos[c]));
        if (r.id == elegida)
            m_rejilla->selectRow(i);
    }
    if (m_rejilla->currentRow() < 0 && !m_reglas.isEmpty())
        m_rejilla->selectRow(0);
}

bool TFormReglasImportacion::Editar(tReglaImportacion &r, const QString &titulo)
{
    TFormEdReglaImportacion ed(r, this);
    ed.setWindowTitle(titulo);
    if (ed.exec() != QDialog::Accepted)
        return false;
    r = ed.Regla();
    return true;
}

void TFormReglasImportacion::AccAnadirExecute()
{
    tReglaImportacion r;
    r.orden = m_reglas.isEmpty() ? 1 : m_reglas.last().orden + 1;
    if (Editar(r, QStringLiteral("Añadir regla")))
        Cargar(r.id);
}

void TFormReglasImportacion::AccEditarExecute()
{
    const int fila = m_rejilla->currentRow();
    if (fila < 0 || fila >= m_reglas.size())
        return;
    tReglaImportacion r = m_reglas[fila];
    if (Editar(r, QStringLiteral("Editar regla")))
        Cargar(r.id);
}

void TFormReglasImportacion::AccEliminarExecute()
{
    const int fila = m_rejilla->currentRow();
    if (fila < 0 || fila >= m_reglas.size())
        return;
    if (!PedirConfirmacion(QString(), QStringLiteral("¿Eliminar la regla «%1»?").arg(m_reglas[fila].texto), true,
                           BotonesSiNo, AvisoConfirmacion))
        return;
    try {
        BorrarRegla(FormDatos()->DbConfiguracion, m_reglas[fila].id);
    } catch (const std::exception &e) {
        ReportarError(e, QStringLiteral("Error al ELIMINAR registro."));
    }
    Cargar();
}

// --- Editor ------------------------------------------------------------------------

TFormEdReglaImportacion::TFormEdReglaImportacion(const tReglaImportacion &r, QWidget *padre)
    : QDialog(padre), m_regla(r)
{
    setObjectName(QStringLiteral("FormEdReglaImportacion"));
    auto *f = new QFormLayout(this);
    m_editTexto = new QLineEdit(r.texto, this);
    m_editTexto->setObjectName(QStringLiteral("EditTexto"));
    m_editTexto->setMaxLength(50);
    f->addRow(QStringLiteral("Si el &concepto contiene:"), m_editTexto);
    m_cbCuenta = new QComboBox(this);
    m_cbCuenta->setObjectName(QStringLiteral("CbCuenta"));
    m_cbCuenta->addItem(QStringLiteral("(todas)"), 0);
    m_cbClase = new QComboBox(this);
    m_cbClase->setObjectName(QStringLiteral("CbClase"));
    m_cbGrupo = new QComboBox(this);
    m_cbGrupo->setObjectName(QStringLiteral("CbGrupo"));
    qint64 claseRegla = -1;
    {
        TFormDatos *d = FormDatos();
        tUsoConexion uso(d->DbVelquin);
        tSentencia s(d->DbVelquin, QStringLiteral("SELECT Cuenta, IdRegistro FROM BdCuentas ORDER BY Cuenta COLLATE ESP"));
        while (s.Paso())
            m_cbCuenta->addItem(s.Texto(0), s.Entero(1));
        tSentencia c(d->DbVelquin, QStringLiteral("SELECT Clase, IndClase FROM BdClases ORDER BY Clase COLLATE ESP"));
        while (c.Paso())
            m_cbClase->addItem(c.Texto(0), c.Entero(1));
        claseRegla = d->DbVelquin.ValorUnico(QStringLiteral("SELECT pClase FROM BdGrupos WHERE IdRegistro = ?1"), {r.idGrupo})
                         .toLongLong();
    }
    m_cbCuenta->setCurrentIndex(qMax(0, m_cbCuenta->findData(r.idCuenta)));
    if (r.idGrupo)
        m_cbClase->setCurrentIndex(qMax(0, m_cbClase->findData(claseRegla)));
    CargarGrupos();
    if (r.idGrupo)
        m_cbGrupo->setCurrentIndex(qMax(0, m_cbGrupo->findData(r.idGrupo)));
    connect(m_cbClase, &QComboBox::currentIndexChanged, this, &TFormEdReglaImportacion::CargarGrupos);
    f->addRow(QStringLiteral("C&uenta:"), m_cbCuenta);
    f->addRow(QStringLiteral("C&lase:"), m_cbClase);
    f->addRow(QStringLiteral("&Grupo:"), m_cbGrupo);
    m_editOrden = new QSpinBox(this);
    m_editOrden->setObjectName(QStringLiteral("EditOrden"));
    m_editOrden->setRange(0, 9999);
    m_editOrden->setValue(r.orden);
    f->addRow(QStringLiteral("&Orden:"), m_editOrden);
    auto *botones = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    botones->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("BtnAceptar"));
    botones->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&Aceptar"));
    botones->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("BtnCancelar"));
    botones->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Cancelar"));
    connect(botones, &QDialogButtonBox::accepted, this, &TFormEdReglaImportacion::BtnAceptarClick);
    connect(botones, &QDialogButtonBox::rejected, this, &QDialog::reject);
    f->addRow(botones);
    resize(460, sizeHint().height());
}

void TFormEdReglaImportacion::CargarGrupos()
{
    m_cbGrupo->clear();
    TFormDatos *d = FormDatos();
    tUsoConexion uso(d->DbVelquin);
    tSentencia s(d->DbVelquin,
                 QStringLiteral("SELECT Grupo, IdRegistro FROM BdGrupos WHERE pClase = ?1 ORDER BY Grupo COLLATE ESP"));
    s.EnlazarEntero(1, m_cbClase->currentData().toLongLong());
    while (s.Paso())
        m_cbGrupo->addItem(s.Texto(0), s.Entero(1));
}

tReglaImportacion TFormEdReglaImportacion::Regla() const
{
    return m_regla;
}

void TFormEdReglaImportacion::BtnAceptarClick()
{
    tReglaImportacion r = m_regla;
    r.texto = m_editTexto->text().trimmed();
    r.idCuenta = m_cbCuenta->currentData().toLongLong();
    r.idGrupo = m_cbGrupo->currentIndex() >= 0 ? m_cbGrupo->currentData().toLongLong() : 0;
    r.orden = m_editOrden->value();
    if (r.texto.isEmpty()) {
        MostrarAviso(QString(), QStringLiteral("Escriba el texto que debe contener el concepto."), AvisoAtencion);
        m_editTexto->setFocus();
        return;
    }
    if (r.idGrupo == 0) {
        MostrarAviso(QString(), QStringLiteral("Elija el grupo que se propone."), AvisoAtencion);
        m_cbGrupo->setFocus();
        return;
    }
    try {
        r.id = GuardarRegla(FormDatos()->DbConfiguracion, r);
    } catch (const std::exception &e) {
        ReportarError(e, QStringLiteral("Error al grabar la regla."));
        return;
    }
    m_regla = r;
    accept();
}

} // namespace velquin
