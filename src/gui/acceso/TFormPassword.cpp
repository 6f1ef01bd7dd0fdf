/*
 * Modal prompt that checks a typed access key against Esperado. PedirClaveAcceso fills the
 * dialog's public fields and runs it. BtnAceptarClick counts each try, accepts on a match and
 * rejects once Intentos reaches MaxIntentos, so exec's result tells the caller whether access was
 * granted.
 */
#include "gui/acceso/TFormPassword.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/comun/Avisos.h"
#include "core/acceso/Cifrado.h"
#include "gui/comun/UtilVentanas.h"

namespace velquin {

TFormPassword::TFormPassword(QWidget *padre) : QDialog(padre)
{
    setObjectName(QStringLiteral("FormPassword"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(339, 101);

    m_panelDatos = new QWidget(this);
    m_panelDatos->setObjectName(QStringLiteral("PanelDatos"));
    auto *etiqueta = new QLabel(QStringLiteral("Cla&ve de acceso:"), m_panelDatos);
    m_editPassword = new QLineEdit(m_panelDatos);
    m_editPassword->setObjectName(QStringLiteral("EditPassword"));
    m_editPassword->setEchoMode(QLineEdit::Password);
    m_editPassword->setMaxLength(50);
    etiqueta->setBuddy(m_editPassword);
    auto *filaDatos = new QHBoxLayout(m_panelDatos);
    filaDatos->setContentsMargins(0, 0, 0, 0);
    filaDatos->addWidget(etiqueta);
    filaDatos->addWidget(m_editPassword, 1);

    m_btnAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    m_btnAceptar->setObjectName(QStringLiteral("BtnAceptar"));
    m_btnAceptar->setToolTip(QStringLiteral("Aceptar la clave de acceso"));
    m_btnAceptar->setDefault(true);
    m_btnAceptar->setEnabled(false);
    m_btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    m_btnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    m_btnCancelar->setToolTip(QStringLiteral("Abandonar el diálogo"));
    m_btnCancelar->setAutoDefault(false);

    auto *filaBotones = new QHBoxLayout;
    filaBotones->addStretch(1);
    filaBotones->addWidget(m_btnAceptar);
    filaBotones->addWidget(m_btnCancelar);
    auto *vertical = new QVBoxLayout(this);
    vertical->setContentsMargins(14, 14, 14, 12);
    vertical->setSpacing(14);
    vertical->addWidget(m_panelDatos);
    vertical->addLayout(filaBotones);

    connect(m_editPassword, &QLineEdit::textChanged, this, [this](const QString &t) {
        m_btnAceptar->setEnabled(!t.isEmpty());
        // In upper-case mode the text is rewritten in capitals. The cursor is saved and restored
        // because setText moves it to the end. The textChanged that setText fires finds the text
        // already upper-case, so the rewrite doesn't repeat.
        if (ForzarMayusculas && t != t.toUpper()) {
            const int pos = m_editPassword->cursorPosition();
            m_editPassword->setText(t.toUpper());
            m_editPassword->setCursorPosition(pos);
        }
    });
    connect(m_btnAceptar, &QPushButton::clicked, this, &TFormPassword::BtnAceptarClick);
    connect(m_btnCancelar, &QPushButton::clicked, this, &QDialog::reject);

    EstablecerEdicion(m_panelDatos);
    ActivarResaltado(m_panelDatos);
}

void TFormPassword::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Each time the dialog appears, the key edit takes focus and the window is activated and
    // raised, so typing goes straight into the field.
    m_editPassword->setFocus();
    activateWindow();
    raise();
}

bool TFormPassword::Coincide(const QString &tecleada) const
{
    // A key digest is verified through ClaveCoincide. Otherwise the typed key is encrypted with
    // ClaveCifrado, or used as is when ClaveCifrado is empty, and compared with Esperado as text.
    if (EsResumenClave(Esperado))
        return ClaveCoincide(tecleada, Esperado);
    const QString cifrada = ClaveCifrado.isEmpty() ? tecleada : CifrarTexto(tecleada, ClaveCifrado);
    return cifrada == Esperado;
}

void TFormPassword::BtnAceptarClick()
{
    // With nothing expected, any entry is accepted and no attempt is counted.
    if (Esperado.isEmpty()) {
        accept();
        return;
    }
    // The attempt is counted before checking. With MaxIntentos 3 the third wrong key closes the
    // dialog; with MaxIntentos 0 or 1 the first one does.
    ++Intentos;
    if (Coincide(m_editPassword->text())) {
        accept();
        return;
    }
    MostrarAviso(QString(), QStringLiteral("La clave de acceso no es correcta."), AvisoAtencion);
    if (Intentos >= MaxIntentos) {
        m_editPassword->clear();
        reject();
        return;
    }
    // Otherwise the text stays selected, so the next try overwrites it.
    m_editPassword->setFocus();
    m_editPassword->selectAll();
}

bool PedirClaveAcceso(const QString &titulo, const QString &esperado, const QString &claveCifrado,
                      int maxIntentos, bool forzarMayusculas)
{
    // Parented to the active window and run modally on the stack. Its fields are set before exec
    // because BtnAceptarClick reads them.
    TFormPassword ventana(QApplication::activeWindow());
    ventana.setWindowTitle(titulo);
    ventana.Esperado = esperado;
    ventana.ClaveCifrado = claveCifrado;
    ventana.MaxIntentos = maxIntentos;
    ventana.ForzarMayusculas = forzarMayusculas;
    return ventana.exec() == QDialog::Accepted;
}

} // namespace velquin
