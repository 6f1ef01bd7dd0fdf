/*
 * Window that either writes a backup of the data folder to a file or restores one over it,
 * depending on the mode given at construction. Both paths emit PortadaPedida and close the
 * database. They then run the long operation between Empezar and Terminar, which lock the controls
 * and set m_trabajando so that cancel and close are ignored meanwhile. The tables are reopened on
 * every exit except a successful restore. Progreso moves the bar and processes non-input events
 * while the core copy or restore runs. Encrypted backups get their key through PedirClaveCopia,
 * and a restore may also ask for the backup's access key before anything is overwritten.
 */
#include "gui/copias/TFormCopiasSeg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/comun/Avisos.h"
#include "core/comun/Dialogos.h"
#include "core/comun/Excepcion.h"
#include "core/opciones/Opciones.h"
#include "core/comun/Reloj.h"
#include "core/comun/UtilSistema.h"
#include "core/copias/CopiaSeguridad.h"
#include "core/datos/ModuloDatos.h"
#include "gui/comun/Iconos.h"
#include "gui/acceso/TFormPassword.h"
#include "gui/comun/UtilVentanas.h"

namespace velquin {

namespace {

const QString kTituloCopia = QStringLiteral("Realizar copia de seguridad");
const QString kTituloRecuperar = QStringLiteral("Recuperar copia de seguridad");
const QString kTituloClave = QStringLiteral("Clave de cifrado de la copia");
// Number of tries PedirClaveCifrado allows for an encrypted backup's key.
constexpr int kIntentosClave = 2;

// Sobrescribe un texto con la clave antes de soltarlo.
void Olvidar(QString &clave)
{
    // The existing characters are overwritten with spaces before the string is cleared.
    clave.fill(QLatin1Char(' '));
    clave.clear();
}

// Mensaje general con el texto del error detrás, en otra línea.
QString ConError(const QString &general, const QString &error)
{
    // "\r" is the line separator used by every message in this window.
    return error.isEmpty() ? general : general + QStringLiteral("\r") + error;
}

} // namespace

QString NombreCopiaOpciones(const QString &carpeta)
{
    // An empty argument means the folder from the options; if that is blank or only spaces, the
    // default backup folder is used, and whether today's date goes into the name also comes from
    // the options.
    QString c = carpeta.isEmpty() ? Opciones().CarpetaCopias() : carpeta;
    if (c.trimmed().isEmpty())
        c = tOpciones::CarpetaCopiasPorDefecto();
    return NombreCopiaPorDefecto(c, Opciones().FechaEnNombreCopia(), Hoy());
}

TFormCopiasSeg::TFormCopiasSeg(int modo, QWidget *padre) : tFormBase(padre), m_modo(modo)
{
    setObjectName(QStringLiteral("FormCopiasSeg"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(TituloOperacion());

    // The group box title says whether the file is the destination or the source.
    m_gbFichero = new QGroupBox(m_modo == ModoCopia ? QStringLiteral("Seleccionar fichero para guardar la copia de seguridad")
                                                   : QStringLiteral("Seleccionar fichero donde se encuentra la copia de seguridad"),
                                this);
    m_gbFichero->setObjectName(QStringLiteral("GbFichero"));
    m_editFichero = new QLineEdit(m_gbFichero);
    m_editFichero->setObjectName(QStringLiteral("EditFichero"));
    m_editFichero->setMaxLength(1024);
    m_btnSelFichero = new QToolButton(m_gbFichero);
    m_btnSelFichero->setObjectName(QStringLiteral("BtnSelFichero"));
    m_btnSelFichero->setIcon(IconoTema({"document-open-folder", "folder-open", "document-open"}));
    m_btnSelFichero->setAutoRaise(true);
    auto *fila = new QHBoxLayout(m_gbFichero);
    fila->setContentsMargins(10, 8, 10, 10);
    fila->addWidget(m_editFichero, 1);
    fila->addWidget(m_btnSelFichero);

    m_barra = new QProgressBar(this);
    m_barra->setObjectName(QStringLiteral("BarraProgreso"));
    m_barra->setRange(0, 100);
    m_barra->setValue(0);

    m_btnAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    m_btnAceptar->setObjectName(QStringLiteral("BtnAceptar"));
    m_btnAceptar->setDefault(true);
    // Starts disabled; Actualizar_Boton_Aceptar enables it once the file field has text, which the
    // setText at the end of the constructor does in copy mode.
    m_btnAceptar->setEnabled(false);
    m_btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    m_btnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    m_btnCancelar->setAutoDefault(false);

    connect(m_editFichero, &QLineEdit::textChanged, this, &TFormCopiasSeg::Actualizar_Boton_Aceptar);
    connect(m_btnSelFichero, &QToolButton::clicked, this, &TFormCopiasSeg::BtnSelFicheroClick);
    connect(m_btnAceptar, &QPushButton::clicked, this, &TFormCopiasSeg::BtnAceptarClick);
    connect(m_btnCancelar, &QPushButton::clicked, this, &TFormCopiasSeg::reject);

    auto *botones = new QHBoxLayout;
    botones->addStretch(1);
    botones->addWidget(m_btnAceptar);
    botones->addWidget(m_btnCancelar);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(12, 12, 12, 12);
    v->setSpacing(10);
    v->addWidget(m_gbFichero);
    // The encryption notice appears only when copying with encrypted backups turned on, and the
    // fixed height grows by 22 pixels to fit it.
    if (m_modo == ModoCopia && Opciones().CifrarCopias()) {
        m_lblCifrado = new QLabel(QStringLiteral("La copia se cifrará: al aceptar se pedirá su clave de cifrado."), this);
        m_lblCifrado->setObjectName(QStringLiteral("LblCifrado"));
        v->addWidget(m_lblCifrado);
    }
    v->addWidget(m_barra);
    v->addStretch(1);
    v->addLayout(botones);
    setFixedSize(490, m_lblCifrado ? 206 : 184);

    // In copy mode the field starts with the default name, which through textChanged also enables
    // Aceptar.
    if (m_modo == ModoCopia)
        m_editFichero->setText(NombreCopiaOpciones());
    AdaptarVentana();
}

QString TFormCopiasSeg::TituloOperacion() const
{
    return m_modo == ModoCopia ? kTituloCopia : kTituloRecuperar;
}

void TFormCopiasSeg::showEvent(QShowEvent *e)
{
    tFormBase::showEvent(e);
    // The help context and the selector's tool tip are set on each show, according to the mode.
    setProperty("contextoAyuda", m_modo == ModoCopia ? 4040 : 4060);
    m_btnSelFichero->setToolTip(m_modo == ModoCopia ? QStringLiteral("Seleccionar carpeta")
                                                    : QStringLiteral("Seleccionar archivo"));
    m_editFichero->setFocus();
}

void TFormCopiasSeg::Actualizar_Boton_Aceptar()
{
    // Stays disabled while an operation runs, even if the field has text.
    m_btnAceptar->setEnabled(!m_editFichero->text().isEmpty() && !m_trabajando);
}

void TFormCopiasSeg::BtnSelFicheroClick()
{
    if (m_modo == ModoCopia) {
        // La carpeta del nombre escrito, o la de las opciones.
        QString inicial = m_editFichero->text().trimmed();
        // A typed file name is reduced to its folder; if that folder does not exist, the options
        // folder and then the default folder are tried in turn.
        if (!inicial.isEmpty() && !QFileInfo(inicial).isDir())
            inicial = QFileInfo(inicial).absolutePath();
        if (inicial.isEmpty() || !QFileInfo(inicial).isDir())
            inicial = Opciones().CarpetaCopias();
        if (inicial.isEmpty() || !QFileInfo(inicial).isDir())
            inicial = tOpciones::CarpetaCopiasPorDefecto();
        const QString elegida = ElegirCarpeta(QStringLiteral("Seleccionar carpeta para guardar la copia de seguridad"), inicial);
        if (!elegida.isEmpty())
            m_editFichero->setText(NombreCopiaOpciones(QDir::cleanPath(elegida)));
        return;
    }
    QString inicial = Opciones().CarpetaCopias();
    if (inicial.isEmpty() || !QFileInfo(inicial).isDir())
        inicial = tOpciones::CarpetaCopiasPorDefecto();
    const QString elegido = ElegirFicheroAbrir(QStringLiteral("Seleccionar archivo para recuperar la copia de seguridad"),
                                               inicial, QStringLiteral("Ficheros de copia de seguridad (*.bck)"));
    if (!elegido.isEmpty())
        m_editFichero->setText(elegido);
}

bool TFormCopiasSeg::Progreso(int porcentaje)
{
    // During the silent step the bar stays still; otherwise values are clamped to 0..100.
    if (!m_pasoSilencioso)
        m_barra->setValue(qBound(0, porcentaje, 100));
    // User input is excluded so clicks cannot start another action while the core call is running;
    // the method returns true in every case.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return true;
}

void TFormCopiasSeg::Empezar()
{
    // m_trabajando is what reject, closeEvent and BtnAceptarClick check to refuse acting
    // mid-operation.
    m_trabajando = true;
    m_btnAceptar->setEnabled(false);
    m_btnCancelar->setEnabled(false);
    m_btnSelFichero->setEnabled(false);
    m_editFichero->setReadOnly(true);
    CursorOcupado();
}

void TFormCopiasSeg::Terminar()
{
    RestaurarCursor();
    m_trabajando = false;
    m_btnCancelar->setEnabled(true);
    m_btnSelFichero->setEnabled(true);
    m_editFichero->setReadOnly(false);
    // Aceptar is recomputed from the field rather than simply enabled, so an empty field keeps it
    // off.
    Actualizar_Boton_Aceptar();
}

void TFormCopiasSeg::ReabrirTablas()
{
    // Errors while opening the tables are reported rather than thrown, so every exit path of the
    // copy and the restore can call this.
    if (TFormDatos *d = FormDatos()) {
        try {
            d->AbrirTablas();
        } catch (const std::exception &e) {
            ReportarError(e, QStringLiteral("Error al abrir las tablas del programa."));
        }
    }
}

void TFormCopiasSeg::BtnAceptarClick()
{
    // Checks again the state the button already reflects, since the slot can also be invoked
    // directly.
    if (m_trabajando || m_editFichero->text().isEmpty())
        return;
    if (m_modo == ModoCopia)
        RealizarCopia();
    else
        RecuperarCopia();
}

void TFormCopiasSeg::RealizarCopia()
{
    TFormDatos *d = FormDatos();
    if (!d)
        return;
    // The order matters: the main window is told to show its cover before the database closes.
    Q_EMIT PortadaPedida();
    d->CerrarBaseDatos();
    const QString carpeta = d->CarpetaDatos();
    bool hecha = false;

    // The extension is added to the trimmed name and written back, so the checks, the messages and
    // the copy all use the final name.
    const QString nombre = ConExtensionCopia(m_editFichero->text().trimmed());
    m_editFichero->setText(nombre);
    // A destination inside the data folder is refused, and the default backup folder is created
    // only when it is not.
    const bool dentroDeDatos = DestinoDentroDeDatos(nombre, carpeta);
    if (!dentroDeDatos)
        CrearCarpetaCopiasPorDefecto(nombre);
    if (dentroDeDatos) {
        MostrarAviso(kTituloCopia,
                     QStringLiteral("La copia de seguridad no se puede guardar dentro de la carpeta de datos:\r\r%1\r\r"
                                    "Se perdería junto con los datos que protege. Elija otra carpeta.")
                         .arg(QDir::toNativeSeparators(carpeta)),
                     AvisoError);
    } else if (!NombreFicheroValido(nombre) || QFileInfo(nombre).isDir()) {
        MostrarAviso(kTituloCopia, QStringLiteral("El nombre del fichero destino es incorrecto."), AvisoError);
    } else if (!QFileInfo::exists(nombre) ||
               PedirConfirmacion(kTituloCopia,
                                 QStringLiteral("El fichero destino seleccionado ya existe.\r¿Desea sobreescribir dicho fichero?"),
                                 true, BotonesSiNo, AvisoAtencion)) {
        // Con las copias cifradas, la clave; sin ella no se escribe nada.
        std::shared_ptr<tClaveCopia> clave;
        // An empty passphrase means cancelled, and the code below then returns after reopening the
        // tables without writing anything; the passphrase text is blanked as soon as the key
        // object is built.
        if (Opciones().CifrarCopias()) {
            QString frase = PedirClaveCopia(kTituloClave, nombre, true);
            if (!frase.isEmpty())
                clave = std::make_shared<tClaveCopia>(frase);
            Olvidar(frase);
        }
        if (Opciones().CifrarCopias() && !clave) {
            ReabrirTablas();
            return;
        }
        Empezar();
        m_barra->setValue(0);
        const tResultadoCopia r =
            velquin::RealizarCopia(carpeta, nombre, [this](int p) { return Progreso(p); }, nullptr, clave);
        // The key object is released right after the copy.
        clave.reset();
        Terminar();
        if (r.bien) {
            // The last backup date is stored as today at midnight, and its flag is set.
            Opciones().FijarFechaUltimaCopia(QDateTime(Hoy(), QTime(0, 0)));
            Opciones().FijarHayFechaUltimaCopia(true);
            MostrarAviso(kTituloCopia, QStringLiteral("Copia de seguridad realizada."), AvisoInformacion);
            hecha = true;
        } else {
            m_barra->setValue(0);
            MostrarAviso(QString(), ConError(QStringLiteral("Error al realizar la copia de seguridad."), r.error), AvisoError);
        }
    }
    // Reached on every outcome of the copy branch, whether refused, failed or done; the dialog
    // closes only after a successful copy.
    ReabrirTablas();
    if (hecha)
        accept();
}

void TFormCopiasSeg::RecuperarCopia()
{
    TFormDatos *d = FormDatos();
    if (!d)
        return;
    Q_EMIT PortadaPedida();
    d->CerrarBaseDatos();
    const QString nombre = m_editFichero->text().trimmed();
    // The source must be an existing regular file; a folder or a missing path is refused.
    if (!QFileInfo(nombre).isFile()) {
        MostrarAviso(kTituloRecuperar, QStringLiteral("El nombre del fichero origen es incorrecto."), AvisoError);
        ReabrirTablas();
        return;
    }

    tRestauracion restauracion(nombre, d->CarpetaDatos());
    restauracion.Progreso = [this](int p) { return Progreso(p); };
    // Asks the user to insert a disk; the disk number passed in is ignored.
    restauracion.PedirDisco = [](int) {
        return PedirConfirmacion(QStringLiteral("Realizar Copia de Seguridad"),
                                 QStringLiteral("Introducir un disquete en la disquetera"), true, BotonesAceptarCancelar,
                                 AvisoInformacion);
    };
    // La clave que rige ahora va en las tablas de la copia antes de ponerlas en su sitio.
    restauracion.FijarClaveEnVigor(d->ClaveAcceso());
    // Encrypted backups need their key first; cancelling or two wrong tries abort with the tables
    // reopened.
    if (restauracion.Cifrada() && !PedirClaveCifrado(restauracion, nombre)) {
        ReabrirTablas();
        return;
    }
    // Paso silencioso: la configuración de la copia, para saber si tiene clave.
    Empezar();
    m_pasoSilencioso = true;
    // Only the configuration is read, with the bar frozen by m_pasoSilencioso, to learn whether
    // the backup carries an access key.
    tResultadoCopia r = restauracion.LeerConfiguracionCopia();
    m_pasoSilencioso = false;
    Terminar();
    if (!r.bien) {
        MostrarAviso(QString(), ConError(QStringLiteral("Error al recuperar copia de seguridad."), r.error), AvisoError);
        ReabrirTablas();
        return;
    }
    // If the backup has an access key it must be given within two tries; failing closes the whole
    // window through the base reject.
    if (restauracion.TieneClave() &&
        !PedirClaveAcceso(QStringLiteral("Copia de seguridad con clave de acceso"), restauracion.ResumenClave(), QString(), 2,
                          false)) {
        ReabrirTablas();
        tFormBase::reject();
        return;
    }
    // Last confirmation before the current data are overwritten.
    if (!PedirConfirmacion(kTituloRecuperar, QStringLiteral("Se sobreescribirán los datos anteriores. ¿Desea continuar?"),
                           true, BotonesSiNo, AvisoConfirmacion)) {
        ReabrirTablas();
        return;
    }

    Empezar();
    m_barra->setValue(0);
    // r is reused for the result of the real restore.
    r = restauracion.Restaurar();
    Terminar();
    if (r.bien) {
        // If items were skipped, the notice becomes a warning that lists them.
        const QString omitidos = TextoOmitidosCopia(r);
        MostrarAviso(kTituloRecuperar,
                     QStringLiteral("Copia de seguridad recuperada.") +
                         (omitidos.isEmpty() ? QString() : QStringLiteral("\r\r") + omitidos),
                     omitidos.isEmpty() ? AvisoInformacion : AvisoAtencion);
        accept(); // las tablas las vuelve a abrir la ventana principal tras actualizarlas
        return;
    }
    m_barra->setValue(0);
    MostrarAviso(QString(), ConError(QStringLiteral("Error al recuperar copia de seguridad."), r.error), AvisoError);
    ReabrirTablas();
}

// Clave de una copia cifrada: dos intentos, como la clave de acceso. false si no
// se dio la buena (o se canceló); lo dicho al usuario ya está dicho.
bool TFormCopiasSeg::PedirClaveCifrado(tRestauracion &restauracion, const QString &archivo)
{
    // Each try asks again, and an empty answer, meaning cancel, stops at once.
    for (int intento = 1; intento <= kIntentosClave; ++intento) {
        QString frase = PedirClaveCopia(kTituloClave, archivo, false);
        if (frase.isEmpty())
            return false;
        auto clave = std::make_shared<tClaveCopia>(frase);
        // The passphrase text is blanked once the key object holds it.
        Olvidar(frase);
        bool buena = false;
        Empezar();
        try {
            // FijarClaveCifrado returns false for a wrong key and may throw on read errors;
            // Terminar runs on both paths before any message is shown.
            buena = restauracion.FijarClaveCifrado(clave);
        } catch (const std::exception &e) {
            Terminar();
            // ErrorVelquin supplies its text through Mensaje; other exceptions use what() decoded
            // as UTF-8.
            const auto *v = dynamic_cast<const ErrorVelquin *>(&e);
            MostrarAviso(QString(),
                         ConError(QStringLiteral("Error al recuperar copia de seguridad."),
                                  v ? v->Mensaje() : QString::fromUtf8(e.what())),
                         AvisoError);
            return false;
        }
        Terminar();
        if (buena)
            return true;
        // After the last wrong try the loop ends and false is returned, with the user told after
        // each try.
        MostrarAviso(kTituloRecuperar, TextoClaveCopiaIncorrecta(), AvisoAtencion);
    }
    return false;
}

void TFormCopiasSeg::reject()
{
    // Cancel and Escape do nothing while an operation is running.
    if (m_trabajando)
        return;
    tFormBase::reject();
}

void TFormCopiasSeg::closeEvent(QCloseEvent *e)
{
    if (m_trabajando) {
        // The window's close button is ignored in the same case.
        e->ignore();
        return;
    }
    tFormBase::closeEvent(e);
}

} // namespace velquin
