/*
 * Dialog for choosing a new access key. The user types the key twice in masked edits, and Aceptar
 * stays disabled until both edits hold text. BtnAceptarClick then checks that the two entries
 * match and reach kLongitudMinima before storing the key in m_claveNueva and accepting. A label
 * under the fields shows TextoAlcanceClaveAcceso, so the user sees what the key does and does not
 * protect. Cancelar rejects the dialog and leaves m_claveNueva empty.
 */
#include "gui/acceso/TFormEdClaveAcceso.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/comun/Avisos.h"
#include "gui/comun/UtilVentanas.h"

namespace velquin {

QString TextoAlcanceClaveAcceso()
{
    return QStringLiteral("La clave de acceso solo impide abrir el programa sin ella: no cifra la carpeta de datos, "
                          "que otros programas pueden leer. Para proteger los datos, cifre las copias de seguridad "
                          "(Opciones, Copias Seg.) y use el cifrado de disco completo del sistema.");
}

TFormEdClaveAcceso::TFormEdClaveAcceso(QWidget *padre) : QDialog(padre)
{
    setObjectName(QStringLiteral("FormEdClaveAcceso"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(350, 272);
    setProperty("contextoAyuda", kContextoAyuda);

    auto *grupo = new QGroupBox(QStringLiteral("Clave de acceso"), this);
    grupo->setObjectName(QStringLiteral("PanelDatos"));
    m_editClave1 = new QLineEdit(grupo);
    m_editClave1->setObjectName(QStringLiteral("EditClave1"));
    m_editClave2 = new QLineEdit(grupo);
    m_editClave2->setObjectName(QStringLiteral("EditClave2"));
    // Both edits get the same setup: at most 15 characters, masked by default, and every change
    // re-evaluates whether Aceptar may be pressed.
    for (QLineEdit *e : {m_editClave1, m_editClave2}) {
        e->setMaxLength(15);
        e->setEchoMode(QLineEdit::Password);
        connect(e, &QLineEdit::textChanged, this, &TFormEdClaveAcceso::ActualizarBotonAceptar);
    }
    auto *lbl1 = new QLabel(QStringLiteral("&Introducir clave de acceso"), grupo);
    lbl1->setBuddy(m_editClave1);
    auto *lbl2 = new QLabel(QStringLiteral("Con&firmar clave de acceso"), grupo);
    lbl2->setBuddy(m_editClave2);
    m_checkOcultar = new QCheckBox(QStringLiteral("Ocultar caracteres de la clave"), grupo);
    m_checkOcultar->setObjectName(QStringLiteral("CheckOcultarCaracteres"));
    // It starts checked to match the Password echo mode just set. Toggling it switches both edits
    // together between masked and plain text.
    m_checkOcultar->setChecked(true);
    connect(m_checkOcultar, &QCheckBox::toggled, this, [this](bool ocultar) {
        const auto modo = ocultar ? QLineEdit::Password : QLineEdit::Normal;
        m_editClave1->setEchoMode(modo);
        m_editClave2->setEchoMode(modo);
    });

    auto *rejilla = new QGridLayout(grupo);
    rejilla->setHorizontalSpacing(10);
    rejilla->addWidget(lbl1, 0, 0);
    rejilla->addWidget(m_editClave1, 0, 1);
    rejilla->addWidget(lbl2, 1, 0);
    rejilla->addWidget(m_editClave2, 1, 1);
    rejilla->addWidget(m_checkOcultar, 2, 0, 1, 2);

    m_btnAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    m_btnAceptar->setObjectName(QStringLiteral("BtnAceptar"));
    m_btnAceptar->setToolTip(QStringLiteral("Aceptar los datos y cerrar el diálogo"));
    m_btnAceptar->setDefault(true);
    // Disabled until ActualizarBotonAceptar sees text in both edits, so an empty key can't be
    // accepted. setDefault lets Enter press it.
    m_btnAceptar->setEnabled(false);
    m_btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    m_btnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    m_btnCancelar->setToolTip(QStringLiteral("Rechazar los datos y cerrar el diálogo"));
    m_btnCancelar->setAutoDefault(false);
    connect(m_btnAceptar, &QPushButton::clicked, this, &TFormEdClaveAcceso::BtnAceptarClick);
    connect(m_btnCancelar, &QPushButton::clicked, this, &QDialog::reject);

    auto *botones = new QHBoxLayout;
    botones->addStretch(1);
    botones->addWidget(m_btnAceptar);
    botones->addWidget(m_btnCancelar);
    auto *vertical = new QVBoxLayout(this);
    vertical->setContentsMargins(12, 10, 12, 12);
    vertical->addWidget(grupo);
    auto *alcance = new QLabel(TextoAlcanceClaveAcceso(), this);
    alcance->setObjectName(QStringLiteral("LblAlcanceClave"));
    alcance->setWordWrap(true);
    vertical->addWidget(alcance);
    vertical->addStretch(1);
    vertical->addLayout(botones);

    EstablecerEdicion(grupo);
    ActivarResaltado(grupo);
}

void TFormEdClaveAcceso::ActualizarBotonAceptar()
{
    // Only checks that neither edit is empty; matching and length are left to BtnAceptarClick.
    m_btnAceptar->setEnabled(!m_editClave1->text().isEmpty() && !m_editClave2->text().isEmpty());
}

void TFormEdClaveAcceso::BtnAceptarClick()
{
    // El foco pasa al botón para cerrar la edición pendiente.
    m_btnAceptar->setFocus(Qt::OtherFocusReason);
    // When the dialog is on screen and the button could not take focus, the click is dropped. A
    // hidden dialog skips this check and goes on.
    if (isVisible() && !m_btnAceptar->hasFocus())
        return;
    const QString clave = m_editClave1->text();
    // A mismatch is caught before the length check. "abcd" against "abce" reports the repetition
    // error, while "abc" typed twice gets through here and then fails because 3 is under
    // kLongitudMinima (4). In both cases focus returns to the first edit and the dialog stays
    // open.
    if (clave != m_editClave2->text()) {
        MostrarAviso(windowTitle(), QStringLiteral("Error al repetir la clave de acceso."), AvisoError);
        m_editClave1->setFocus();
        return;
    }
    if (clave.size() < kLongitudMinima) {
        MostrarAviso(windowTitle(),
                     QStringLiteral("La clave de acceso debe tener ") + QString::number(kLongitudMinima) +
                         QStringLiteral(" caracteres como mínimo."),
                     AvisoError);
        m_editClave1->setFocus();
        return;
    }
    // The stored key is cut to 50 characters. This is the only place m_claveNueva is set, right
    // before accept.
    m_claveNueva = clave.left(50);
    accept();
}

} // namespace velquin
