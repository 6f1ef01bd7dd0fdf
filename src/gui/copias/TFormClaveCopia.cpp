/*
 * Dialog that asks for a backup's encryption key. When opening an existing encrypted backup it
 * shows one masked field; for a new key it shows two fields, a strength label and a show/hide
 * checkbox. Every keystroke runs Actualizar, which enables Aceptar only when the required fields
 * have text and, for a new key, paints the strength rating. BtnAceptarClick checks that the two
 * entries match and that the strength is nonzero, then copies the text into m_clave and blanks the
 * fields; the destructor blanks them again. PedirClaveCopiaVentana runs the dialog modally and
 * returns the accepted key, or an empty string.
 */
#include "gui/copias/TFormClaveCopia.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/comun/Avisos.h"
#include "core/copias/CifradoCopia.h"
#include "gui/comun/UtilVentanas.h"

namespace velquin {

namespace {

// Colores de la fuerza: rojo, naranja, verde oscuro.
QString ColorFuerza(int fuerza)
{
    // Strengths 0 and 1 share the first colour, 2 gets the second, and anything above 2 gets the
    // third.
    if (fuerza <= 1)
        return QStringLiteral("#b00000");
    if (fuerza == 2)
        return QStringLiteral("#a05a00");
    return QStringLiteral("#006000");
}

// Sobrescribe el texto de una caja antes de vaciarla.
void VaciarCaja(QLineEdit *e)
{
    if (!e)
        return;
    // The text is first replaced by as many spaces as it had characters, then cleared; a null
    // pointer is ignored, which Olvidar relies on when m_editClave2 was never created.
    e->setText(QString(e->text().size(), QLatin1Char(' ')));
    e->clear();
}

} // namespace

TFormClaveCopia::TFormClaveCopia(bool nueva, const QString &archivo, QWidget *padre) : QDialog(padre), m_nueva(nueva)
{
    setObjectName(QStringLiteral("FormClaveCopia"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Clave de cifrado de la copia"));
    // The help context differs between entering a new key and entering an existing backup's key.
    setProperty("contextoAyuda", nueva ? 4040 : 4060);

    const QString nombre = QFileInfo(archivo).fileName();
    auto *explicacion = new QLabel(this);
    explicacion->setObjectName(QStringLiteral("LblExplicacion"));
    explicacion->setWordWrap(true);
    explicacion->setText(
        nueva ? QStringLiteral("La copia se cifrará con esta clave. Guárdela en lugar seguro: sin ella no hay forma "
                               "de recuperar la copia.")
              : QStringLiteral("La copia de seguridad \"%1\" está cifrada. Escriba la clave con que se hizo.")
                    .arg(nombre.isEmpty() ? QDir::toNativeSeparators(archivo) : nombre));

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("PanelDatos"));
    m_editClave1 = new QLineEdit(panel);
    m_editClave1->setObjectName(QStringLiteral("EditClave1"));
    auto *rejilla = new QGridLayout(panel);
    rejilla->setContentsMargins(0, 0, 0, 0);
    rejilla->setHorizontalSpacing(10);
    auto *lbl1 = new QLabel(QStringLiteral("C&lave de cifrado:"), panel);
    lbl1->setBuddy(m_editClave1);
    rejilla->addWidget(lbl1, 0, 0);
    rejilla->addWidget(m_editClave1, 0, 1);
    // cajas collects the fields that get the same echo mode, length limit and textChanged hookup
    // in the loop below; the second field joins only for a new key.
    QList<QLineEdit *> cajas{m_editClave1};
    if (nueva) {
        m_editClave2 = new QLineEdit(panel);
        m_editClave2->setObjectName(QStringLiteral("EditClave2"));
        auto *lbl2 = new QLabel(QStringLiteral("Con&firmar la clave:"), panel);
        lbl2->setBuddy(m_editClave2);
        m_lblFuerza = new QLabel(panel);
        m_lblFuerza->setObjectName(QStringLiteral("LblFuerza"));
        m_lblFuerza->setWordWrap(true);
        m_checkOcultar = new QCheckBox(QStringLiteral("&Ocultar caracteres de la clave"), panel);
        m_checkOcultar->setObjectName(QStringLiteral("CheckOcultarCaracteres"));
        m_checkOcultar->setChecked(true);
        // The checkbox starts checked, matching the Password echo mode the loop below sets, and
        // toggling it switches both fields together.
        connect(m_checkOcultar, &QCheckBox::toggled, this, [this](bool ocultar) {
            const auto modo = ocultar ? QLineEdit::Password : QLineEdit::Normal;
            m_editClave1->setEchoMode(modo);
            m_editClave2->setEchoMode(modo);
        });
        rejilla->addWidget(lbl2, 1, 0);
        rejilla->addWidget(m_editClave2, 1, 1);
        rejilla->addWidget(m_lblFuerza, 2, 1);
        rejilla->addWidget(m_checkOcultar, 3, 0, 1, 2);
        cajas << m_editClave2;
    }
    for (QLineEdit *e : cajas) {
        e->setEchoMode(QLineEdit::Password);
        e->setMaxLength(kLongitudMaxima);
        connect(e, &QLineEdit::textChanged, this, &TFormClaveCopia::Actualizar);
    }

    m_btnAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    m_btnAceptar->setObjectName(QStringLiteral("BtnAceptar"));
    m_btnAceptar->setToolTip(nueva ? QStringLiteral("Cifrar la copia con esta clave")
                                   : QStringLiteral("Abrir la copia con esta clave"));
    m_btnAceptar->setDefault(true);
    m_btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    m_btnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    m_btnCancelar->setToolTip(QStringLiteral("Abandonar el diálogo"));
    m_btnCancelar->setAutoDefault(false);
    connect(m_btnAceptar, &QPushButton::clicked, this, &TFormClaveCopia::BtnAceptarClick);
    connect(m_btnCancelar, &QPushButton::clicked, this, &QDialog::reject);

    auto *botones = new QHBoxLayout;
    botones->addStretch(1);
    botones->addWidget(m_btnAceptar);
    botones->addWidget(m_btnCancelar);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(14, 12, 14, 12);
    v->setSpacing(10);
    v->addWidget(explicacion);
    v->addWidget(panel);
    v->addStretch(1);
    v->addLayout(botones);
    // Height is fixed per mode; the new-key layout has three extra rows for the confirmation, the
    // strength and the checkbox.
    setFixedSize(440, nueva ? 228 : 136);

    EstablecerEdicion(panel);
    ActivarResaltado(panel);
    // Called once here so Aceptar starts disabled while both fields are still empty.
    Actualizar();
    m_editClave1->setFocus();
}

TFormClaveCopia::~TFormClaveCopia()
{
    Olvidar();
}

void TFormClaveCopia::Olvidar()
{
    VaciarCaja(m_editClave1);
    VaciarCaja(m_editClave2);
}

void TFormClaveCopia::Actualizar()
{
    const QString clave = m_editClave1->text();
    // For a new key both fields need text; for an existing backup only the first does, because
    // m_editClave2 is null.
    m_btnAceptar->setEnabled(!clave.isEmpty() && (!m_editClave2 || !m_editClave2->text().isEmpty()));
    // The strength label exists only for a new key.
    if (!m_lblFuerza)
        return;
    if (clave.isEmpty()) {
        m_lblFuerza->clear();
        return;
    }
    const int fuerza = FuerzaClaveCopia(clave);
    // The strength text is HTML-escaped because it is placed inside a rich-text span coloured by
    // ColorFuerza.
    m_lblFuerza->setText(QStringLiteral("<span style=\"color:%1\">%2</span>")
                             .arg(ColorFuerza(fuerza), TextoFuerzaClaveCopia(fuerza).toHtmlEscaped()));
}

void TFormClaveCopia::BtnAceptarClick()
{
    const QString clave = m_editClave1->text();
    // Rejects a click with an empty key even though Actualizar normally keeps the button disabled
    // then.
    if (clave.isEmpty())
        return;
    if (m_nueva) {
        // On a mismatch only the confirmation is wiped, and the first field is focused and
        // selected so both can be retyped.
        if (m_editClave2->text() != clave) {
            MostrarAviso(windowTitle(), QStringLiteral("Las dos claves no coinciden. Escríbalas de nuevo."), AvisoError);
            VaciarCaja(m_editClave2);
            m_editClave1->setFocus();
            m_editClave1->selectAll();
            return;
        }
        // A strength of 0 is refused, with its own description as the message; weak but nonzero
        // keys pass.
        if (FuerzaClaveCopia(clave) == 0) {
            MostrarAviso(windowTitle(), TextoFuerzaClaveCopia(0), AvisoError);
            m_editClave1->setFocus();
            m_editClave1->selectAll();
            return;
        }
    }
    // The key is copied out before Olvidar blanks the fields, so Clave() still returns it after
    // accept.
    m_clave = clave;
    Olvidar();
    accept();
}

QString PedirClaveCopiaVentana(QWidget *padre, const QString &titulo, const QString &archivo, bool nueva)
{
    TFormClaveCopia v(nueva, archivo, padre);
    if (!titulo.isEmpty())
        v.setWindowTitle(titulo);
    // A title replaces the default only when it is nonempty; Cancel or closing the window yields
    // an empty string.
    return v.exec() == QDialog::Accepted ? v.Clave() : QString();
}

} // namespace velquin
