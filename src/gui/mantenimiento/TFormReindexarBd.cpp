/*
 * One dialog serves three maintenance operations on the database files: reorder, compact and
 * repair. A Preparar call sets the operation, title, button text, help context and explanation,
 * and each Ejecutar variant does that and then runs the dialog modally. Aceptar asks for
 * confirmation when Confirmar is set, closes the database and runs the chosen core routine with a
 * progress callback into the bar. It then reopens the tables and accepts. m_trabajando blocks
 * reject and close while the work runs.
 */
#include "gui/mantenimiento/TFormReindexarBd.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/comun/Avisos.h"
#include "core/comun/Excepcion.h"
#include "core/comun/TextosFijos.h"
#include "core/mantenimiento/Mantenimiento.h"
#include "core/datos/ModuloDatos.h"
#include "core/datos/ModuloDatos2.h"
#include "gui/comun/UtilVentanas.h"

namespace velquin {

namespace {

// The common tail of every explanation; its \r separators become line breaks in Preparar.
const QString kParrafosComunes = QStringLiteral(
    "Este proceso puede durar algunos segundos y no debe ser interrumpido para evitar que la información se "
    "degrade.\r\rAntes de realizar esta operación es recomendable realizar una copia de seguridad de los datos.");

// Reopens the program tables after an operation. A missing data module is skipped, and an open
// failure is reported instead of thrown, so the dialog still reaches accept().
void ReabrirTablas()
{
    if (!FormDatos())
        return;
    try {
        FormDatos()->AbrirTablas();
    } catch (const std::exception &e) {
        ReportarError(e, QStringLiteral("Error al abrir las tablas del programa."));
    }
}

} // namespace

TFormReindexarBd::TFormReindexarBd(QWidget *padre) : tFormBase(padre)
{
    setObjectName(QStringLiteral("FormReindexarBd"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("PanelInfo"));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Sunken);
    ColorearPanelInfo(panel);
    m_lblInfo = new QLabel(panel);
    m_lblInfo->setObjectName(QStringLiteral("LblInfo"));
    m_lblInfo->setWordWrap(true);
    m_lblInfo->setTextFormat(Qt::PlainText);
    m_lblInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto *vp = new QVBoxLayout(panel);
    vp->setContentsMargins(12, 10, 12, 10);
    vp->addWidget(m_lblInfo);

    m_barra = new QProgressBar(this);
    m_barra->setObjectName(QStringLiteral("ProgressBar"));
    // 0 to 100 only until the first Progreso call sets the operation's own range.
    m_barra->setRange(0, 100);
    m_barra->setValue(0);
    m_barra->setTextVisible(true);

    m_btnAceptar = new QPushButton(this);
    m_btnAceptar->setObjectName(QStringLiteral("BtnAceptar"));
    // Cancel is the default button and Aceptar never becomes default on focus, so pressing Enter
    // never starts an operation.
    m_btnAceptar->setAutoDefault(false);
    m_btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    m_btnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    m_btnCancelar->setDefault(true);
    connect(m_btnAceptar, &QPushButton::clicked, this, &TFormReindexarBd::BtnAceptarClick);
    connect(m_btnCancelar, &QPushButton::clicked, this, &TFormReindexarBd::reject);

    auto *botones = new QHBoxLayout;
    botones->addStretch(1);
    botones->addWidget(m_btnAceptar);
    botones->addWidget(m_btnCancelar);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(12, 12, 12, 12);
    v->setSpacing(10);
    v->addWidget(panel, 1);
    v->addWidget(m_barra);
    v->addLayout(botones);
    setFixedSize(460, 300);
    AdaptarVentana();
}

void TFormReindexarBd::Preparar(int operacion, const QString &titulo, const QString &boton, int ayuda,
                                const QString &nombre, const QString &primerParrafo)
{
    m_operacion = operacion;
    m_nombreOperacion = nombre;
    setWindowTitle(titulo);
    // The first paragraph ends in "\r\r", so once every \r becomes \n the common text follows
    // after a blank line, and so do its own paragraphs.
    m_lblInfo->setText(QString(primerParrafo + kParrafosComunes).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    m_btnAceptar->setText(boton);
    m_btnAceptar->setToolTip(titulo);
    setProperty("contextoAyuda", ayuda);
    // Every Preparar call turns confirmation back on, so a caller that wants Confirmar false must
    // set it after preparing.
    Confirmar = true;
}

void TFormReindexarBd::PrepararReordenar()
{
    // The help number goes into the contextoAyuda property. The lowercase name is inserted into
    // the confirmation and success messages.
    Preparar(Reordenar, QStringLiteral("Reordenar las bases de datos"), QStringLiteral("&Reordenar"), 4080,
             QStringLiteral("reordenación"),
             QStringLiteral("Atención: se van a reordenar las bases de datos.\r\r"));
}

void TFormReindexarBd::PrepararCompactar()
{
    Preparar(Compactar, QStringLiteral("Compactar las bases de datos"), QStringLiteral("C&ompactar"), 4090,
             QStringLiteral("compactación"),
             QStringLiteral("Atención: se va reducir el tamaño de las bases de datos eliminando el espacio que "
                            "dejan los registros borrados.\r\r"));
}

void TFormReindexarBd::PrepararReparar()
{
    Preparar(Reparar, QStringLiteral("Reparar las bases de datos"), QStringLiteral("&Reparar"), 4100,
             QStringLiteral("reparación"),
             QStringLiteral("Atención: se van a analizar las bases de datos y se repararán aquéllas que contengan "
                            "errores.\r\r"));
}

int TFormReindexarBd::EjecutarReordenar()
{
    PrepararReordenar();
    return exec();
}

int TFormReindexarBd::EjecutarCompactar()
{
    PrepararCompactar();
    return exec();
}

int TFormReindexarBd::EjecutarReparar()
{
    PrepararReparar();
    return exec();
}

// Each time the dialog appears it starts idle, with focus on Cancel.
void TFormReindexarBd::showEvent(QShowEvent *e)
{
    tFormBase::showEvent(e);
    m_trabajando = false;
    m_btnCancelar->setFocus();
}

// The maximum is guarded the same way as the value: 0 becomes 1 and the value is clamped to it.
// processEvents keeps the bar repainting during the operation without letting user input through.
void TFormReindexarBd::Progreso(int valor, int maximo)
{
    m_barra->setRange(0, qMax(1, maximo));
    m_barra->setValue(qBound(0, valor, qMax(1, maximo)));
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFormReindexarBd::BtnAceptarClick()
{
    // Answering No rejects the whole dialog instead of returning to it.
    if (Confirmar &&
        !PedirConfirmacion(QString(), QStringLiteral("¿Desea comenzar la %1 de los datos ahora?").arg(m_nombreOperacion),
                           true, BotonesSiNo, AvisoConfirmacion)) {
        reject();
        return;
    }
    // The buttons are disabled and m_trabajando is set before the work starts, so Cancel, Escape
    // and the close button cannot interrupt it. The flag is cleared only after the tables have
    // been reopened.
    CursorOcupado();
    m_btnAceptar->setEnabled(false);
    m_btnCancelar->setEnabled(false);
    m_trabajando = true;
    Ejecutar();
    // Runs whatever the outcome, because Ejecutar reports failures itself and returns nothing.
    ReabrirTablas();
    m_trabajando = false;
    RestaurarCursor();
    accept();
}

void TFormReindexarBd::Ejecutar()
{
    // Without a data module nothing is done, but BtnAceptarClick still reopens and accepts.
    TFormDatos *datos = FormDatos();
    if (!datos)
        return;
    const auto progreso = [this](int valor, int maximo) { Progreso(valor, maximo); };
    // The database is closed before any file work; ReabrirTablas in the caller opens it again.
    datos->CerrarBaseDatos();
    if (m_operacion == Reordenar) {
        // Reordering shows no success message of its own.
        ReordenarCatalogosDesordenados(progreso);
        return;
    }
    const QString carpeta = datos->CarpetaDatos();
    if (m_operacion == Compactar) {
        // Compacts the *.dat files of the data folder; the success notice appears only when the
        // routine returns true.
        if (Compactar_Tablas(carpeta, QStringLiteral("*.dat"), progreso))
            MostrarAviso(QString(), QStringLiteral("La %1 ha terminado satisfactoriamente").arg(m_nombreOperacion),
                         AvisoInformacion);
        return;
    }
    QList<tFicheroReparado> reparados;
    // When repair returns false, the function returns without a success message.
    if (!Reparar_Tablas(carpeta, QStringLiteral("*.dat"), progreso, &reparados))
        return;
    MostrarAviso(QString(), QStringLiteral("La %1 ha terminado satisfactoriamente").arg(m_nombreOperacion),
                 AvisoInformacion);
    if (!reparados.isEmpty()) {
        // One block per rebuilt file: the table name and recovered count, the unreadable count
        // only when above zero, then the path of the copy of the damaged file. For example, 40
        // recovered and 2 lost gives "40 registros recuperados, 2 registros ilegibles.".
        QString detalle = QStringLiteral("Se han rehecho los siguientes ficheros dañados:\r");
        for (const tFicheroReparado &r : reparados) {
            detalle += QStringLiteral("\r  %1: %2 registros recuperados").arg(r.tabla).arg(r.recuperados);
            if (r.perdidos > 0)
                detalle += QStringLiteral(", %1 registros ilegibles").arg(r.perdidos);
            detalle += QStringLiteral(".\r  Copia del fichero dañado: %1").arg(r.copiaDanada);
        }
        MostrarAviso(QString(), detalle, AvisoInformacion);
    }
}

// Covers Cancel and Escape; closeEvent covers the title-bar close button.
void TFormReindexarBd::reject()
{
    if (m_trabajando)
        return;
    tFormBase::reject();
}

// Ignoring the event keeps the dialog open while an operation runs.
void TFormReindexarBd::closeEvent(QCloseEvent *e)
{
    if (m_trabajando) {
        e->ignore();
        return;
    }
    tFormBase::closeEvent(e);
}

} // namespace velquin
