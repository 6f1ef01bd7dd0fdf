/*
 * Builds a small dialog that chooses between the summary and the detailed agenda listing and
 * decides whether the detailed one shows notes. The notes checkbox is active only while Detallado
 * is selected, through the toggled connection. Aceptar stores the choice in m_tipo and m_notas
 * before accepting the dialog, while Cancelar only rejects it. If the dialog is cancelled,
 * TipoInforme and Notas keep their starting values, 0 and false.
 */
#include "gui/agenda/TFormSelInformeAgenda.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "gui/comun/Iconos.h"

namespace velquin {

TFormSelInformeAgenda::TFormSelInformeAgenda(bool notas, QWidget *padre) : tFormBase(padre)
{
    setObjectName(QStringLiteral("FormSelInformeAgenda"));
    setWindowTitle(QStringLiteral("Seleccionar informe"));
    setProperty("contextoAyuda", kAyuda);

    auto *grupo = new QGroupBox(QStringLiteral("&Tipo de informe"), this);
    grupo->setObjectName(QStringLiteral("GrpTipoInforme"));
    m_rbResumido = new QRadioButton(QStringLiteral("&Resumido"), grupo);
    m_rbResumido->setObjectName(QStringLiteral("RbResumido"));
    m_rbDetallado = new QRadioButton(QStringLiteral("&Detallado"), grupo);
    m_rbDetallado->setObjectName(QStringLiteral("RbDetallado"));
    m_checkNotas = new QCheckBox(QStringLiteral("Pr&esentar campo notas"), grupo);
    m_checkNotas->setObjectName(QStringLiteral("CheckNotas"));
    // The caller's notes setting is shown even though the box starts disabled, so it is kept if
    // the user switches to Detallado.
    m_checkNotas->setChecked(notas);
    auto *nota = new QLabel(QStringLiteral("(Sólo para informes detallados)"), grupo);
    nota->setObjectName(QStringLiteral("LblNotas"));
    auto *vg = new QVBoxLayout(grupo);
    vg->addWidget(m_rbResumido);
    vg->addWidget(m_rbDetallado);
    vg->addSpacing(6);
    vg->addWidget(m_checkNotas);
    auto *hn = new QHBoxLayout;
    hn->setContentsMargins(22, 0, 0, 0);
    hn->addWidget(nota);
    vg->addLayout(hn);
    // The dialog starts on Resumido, so the notes box is disabled until Detallado is chosen.
    m_rbResumido->setChecked(true);
    m_checkNotas->setEnabled(false);
    // La casilla de las notas solo vale para el detallado.
    connect(m_rbDetallado, &QRadioButton::toggled, m_checkNotas, &QCheckBox::setEnabled);

    m_btnAceptar = new QPushButton(IconoTema({"dialog-ok", "dialog-ok-apply"}), QStringLiteral("&Aceptar"), this);
    m_btnAceptar->setObjectName(QStringLiteral("BtnAceptar"));
    // El foco empieza en Cancelar, pero Intro acepta: Aceptar es el botón por
    // omisión y Cancelar no lo sustituye al tener el foco (Espacio lo pulsa).
    m_btnAceptar->setAutoDefault(true);
    m_btnAceptar->setDefault(true);
    m_btnCancelar = new QPushButton(IconoTema({"dialog-cancel", "window-close"}), QStringLiteral("&Cancelar"), this);
    m_btnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    m_btnCancelar->setAutoDefault(false);
    connect(m_btnAceptar, &QPushButton::clicked, this, &TFormSelInformeAgenda::BtnAceptarClick);
    connect(m_btnCancelar, &QPushButton::clicked, this, &QDialog::reject);

    auto *botones = new QHBoxLayout;
    botones->addStretch(1);
    botones->addWidget(m_btnAceptar);
    botones->addWidget(m_btnCancelar);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(12, 12, 12, 12);
    v->setSpacing(12);
    v->addWidget(grupo);
    v->addLayout(botones);
    adjustSize();
    // The dialog gets a fixed size no narrower than 300 pixels, even when its contents are
    // narrower.
    setFixedSize(qMax(300, sizeHint().width()), sizeHint().height());
    AdaptarVentana();
}

void TFormSelInformeAgenda::showEvent(QShowEvent *e)
{
    tFormBase::showEvent(e);
    // Runs after the base class showEvent, so Cancelar gets the focus each time the dialog is
    // shown.
    m_btnCancelar->setFocus(Qt::OtherFocusReason);
}

void TFormSelInformeAgenda::BtnAceptarClick()
{
    // Detallado gives 1 and Resumido gives 0.
    m_tipo = m_rbDetallado->isChecked() ? 1 : 0;
    // A checked box counts only while it is enabled; for example, with notas true and Resumido
    // left selected, Notas() returns false.
    m_notas = m_checkNotas->isEnabled() && m_checkNotas->isChecked();
    accept();
}

} // namespace velquin
