/*
 * A modal dialog that collects a tOpcionesListadoApuntes for the entry listings: summary or
 * detailed, one of five sort orders, and three option boxes, each with a small note below it. The
 * caller runs Preparar to enable and preset the boxes, then exec. Aceptar packs the current state
 * into m_opciones, which Opciones() returns. The notes box follows the summary button through a
 * toggled connection, and a disabled box never counts as chosen.
 */
#include "gui/informes/TFormSelInforme.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "core/comun/TextosFijos.h"

namespace velquin {

namespace {

// Casilla con su nota en letra pequeña debajo.
QCheckBox *Casilla(QVBoxLayout *v, const char *nombre, const QString &texto, const QString &nota, QWidget *padre)
{
    auto *c = new QCheckBox(texto, padre);
    c->setObjectName(QString::fromLatin1(nombre));
    v->addWidget(c);
    auto *n = new QLabel(nota, padre);
    // The note label is named "LblNota" followed by the box name minus its first five characters,
    // so "CheckPresentarNotas" gives "LblNotaPresentarNotas".
    n->setObjectName(QStringLiteral("LblNota") + QString::fromLatin1(nombre).mid(5));
    QFont f = n->font();
    // Notes use 90% of the label's font size and a 22-pixel left margin, so they sit under the box
    // text rather than under the box.
    f.setPointSizeF(f.pointSizeF() * 0.9);
    n->setFont(f);
    n->setContentsMargins(22, 0, 0, 4);
    v->addWidget(n);
    return c;
}

} // namespace

TFormSelInforme::TFormSelInforme(QWidget *padre) : QDialog(padre)
{
    setObjectName(QStringLiteral("FormSelInforme"));
    setWindowTitle(QStringLiteral("Seleccionar informe"));
    // Fixed-size hint with only a title and close button: the dialog offers no minimize or
    // maximize.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setProperty("contextoAyuda", kAyuda);
    setModal(true);

    auto *tipo = new QGroupBox(QStringLiteral("&Tipo de informe"), this);
    tipo->setObjectName(QStringLiteral("GbTipoInforme"));
    auto *vt = new QVBoxLayout(tipo);
    m_rbResumido = new QRadioButton(QStringLiteral("&Resumido"), tipo);
    m_rbResumido->setObjectName(QStringLiteral("RbResumido"));
    m_rbDetallado = new QRadioButton(QStringLiteral("&Detallado"), tipo);
    m_rbDetallado->setObjectName(QStringLiteral("RbDetallado"));
    vt->addWidget(m_rbResumido);
    vt->addWidget(m_rbDetallado);
    vt->addStretch(1);

    auto *orden = new QGroupBox(QStringLiteral("&Ordenado por"), this);
    orden->setObjectName(QStringLiteral("GbOrdenadoPor"));
    auto *vo = new QVBoxLayout(orden);
    // The names, the texts and m_rbOrden share one index, and that index is what BtnAceptarClick
    // stores in o.orden: 0 months, 1 accounting books, 2 accounts, 3 classes, 4 groups.
    const char *nombres[] = {"RbMeses", "RbContabilidades", "RbCuentas", "RbClases", "RbGrupos"};
    const QString textos[] = {QStringLiteral("&Meses"), QStringLiteral("Co&ntabilidades"), QStringLiteral("C&uentas"),
                              QStringLiteral("C&lases"), QStringLiteral("&Grupos")};
    // The count of 5 must match both arrays above and the size of m_rbOrden.
    for (int i = 0; i < 5; ++i) {
        m_rbOrden[i] = new QRadioButton(textos[i], orden);
        m_rbOrden[i]->setObjectName(QString::fromLatin1(nombres[i]));
        vo->addWidget(m_rbOrden[i]);
    }

    auto *opciones = new QWidget(this);
    auto *vc = new QVBoxLayout(opciones);
    vc->setContentsMargins(4, 4, 4, 4);
    vc->setSpacing(1);
    m_checkMonedaAlt = Casilla(vc, "CheckPresentarMonedaAlt", QStringLiteral("&Presentar moneda alternativa"),
                               QStringLiteral("(Sólo si está habilidada en Opciones del programa)"), opciones);
    m_checkNotas = Casilla(vc, "CheckPresentarNotas", QStringLiteral("Pr&esentar campo notas"),
                           QStringLiteral("(Sólo para informes detallados)"), opciones);
    m_checkSaldos = Casilla(vc, "CheckPresentarSaldos", QStringLiteral("Presentar &saldos (Extractos)"),
                            QStringLiteral("(Sólo cuando hay un filtro por cuenta)"), opciones);

    m_btnAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    m_btnAceptar->setObjectName(QStringLiteral("BtnAceptar"));
    m_btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    m_btnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    // El foco empieza en Cancelar, pero Intro acepta: Aceptar es el botón por
    // omisión y Cancelar no lo sustituye al tener el foco (Espacio lo pulsa).
    m_btnAceptar->setAutoDefault(true);
    m_btnAceptar->setDefault(true);
    m_btnCancelar->setAutoDefault(false);
    connect(m_btnAceptar, &QPushButton::clicked, this, &TFormSelInforme::BtnAceptarClick);
    // Cancel rejects without touching m_opciones, which keeps its default value.
    connect(m_btnCancelar, &QPushButton::clicked, this, &QDialog::reject);

    auto *grupos = new QHBoxLayout;
    grupos->addWidget(tipo);
    grupos->addWidget(orden);
    auto *botones = new QHBoxLayout;
    botones->addStretch(1);
    botones->addWidget(m_btnAceptar);
    botones->addWidget(m_btnCancelar);
    auto *v = new QVBoxLayout(this);
    v->addLayout(grupos);
    v->addWidget(opciones);
    v->addLayout(botones);

    // Las notas solo valen en los detallados.
    connect(m_rbResumido, &QRadioButton::toggled, this, [this](bool resumido) { m_checkNotas->setEnabled(!resumido); });
    // The radio button starts unchecked, so this emits toggled(true) and the connected lambda
    // disables the notes box. The line below sets the same state directly.
    m_rbResumido->setChecked(true);
    // Months is the default order.
    m_rbOrden[0]->setChecked(true);
    m_checkNotas->setEnabled(false);
}

// Presets the boxes; it does not lock them. The alternative-currency box is both enabled and
// checked from the same flag, so it starts checked whenever it can be used. The notes box is only
// checked here, and its enabled state still follows the summary/detailed choice.
void TFormSelInforme::Preparar(bool hayCuenta, bool monedaAlternativa, bool notas)
{
    m_checkSaldos->setEnabled(hayCuenta);
    m_checkMonedaAlt->setEnabled(monedaAlternativa);
    m_checkMonedaAlt->setChecked(monedaAlternativa);
    m_checkNotas->setChecked(notas);
}

void TFormSelInforme::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Only shows that the program itself causes, such as exec, move focus to Cancel. A show that
    // comes from the window system, such as a restore, leaves focus where it was.
    if (!e->spontaneous())
        m_btnCancelar->setFocus(Qt::OtherFocusReason);
}

void TFormSelInforme::BtnAceptarClick()
{
    // Starts from a default-constructed value, so any field not set below keeps its default.
    tOpcionesListadoApuntes o;
    o.detallado = m_rbDetallado->isChecked();
    // Radio buttons in the same group box are exclusive, so at most one matches. If none were
    // checked, o.orden would keep its default.
    for (int i = 0; i < 5; ++i)
        if (m_rbOrden[i]->isChecked())
            o.orden = i;
    // A checked but disabled box does not count. For example, notes checked by Preparar while
    // Resumido is selected give o.notas = false, and saldos without an account are always false.
    auto marcada = [](const QCheckBox *c) { return c->isEnabled() && c->isChecked(); };
    o.monedaAlternativa = marcada(m_checkMonedaAlt);
    o.notas = marcada(m_checkNotas);
    o.saldos = marcada(m_checkSaldos);
    // Stored before accept(), so Opciones() already holds the choice when exec() returns Accepted.
    m_opciones = o;
    accept();
}

} // namespace velquin
