/*
 * Edit window for one catalogue record, used to add or copy, edit or delete it, working on the
 * table it shares with the consultation window. A derived window builds its fields with Caja,
 * Memo, ListaObligatoria and Banda, can place them with SiguienteEn or wrap them with ConBotones,
 * and then calls Terminar. On the first show, Preparar puts the table into Append or Edit, and the
 * tEnlaceCampos fills the bound controls. Aceptar validates the focused field, reopens the pending
 * record, runs AntesDeAceptar and Trabajo inside one transaction, and keeps the window open with
 * what was typed if that fails. done cancels any edit still pending in the table.
 */
#include "gui/catalogos/tFormEdCatalogo.h"

#include <exception>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "core/comun/Avisos.h"
#include "core/comun/Excepcion.h"
#include "core/bd/Conexion.h"
#include "core/bd/Tabla.h"
#include "core/datos/ModuloDatos.h"
#include "core/catalogos/ServicioCatalogos.h"
#include "core/apuntes/ServicioApuntes.h"
#include "gui/comun/ComboBusqueda.h"
#include "gui/comun/EnlaceCampos.h"
#include "gui/comun/Iconos.h"
#include "gui/comun/UtilVentanas.h"
#include "gui/catalogos/tFormCatalogo.h"

namespace velquin {

namespace {

// Cursor de espera mientras dura un ámbito.
struct tCursorOcupado {
    // RAII guard: the busy cursor is restored when the scope ends, even if an exception leaves it.
    tCursorOcupado() { CursorOcupado(); }
    ~tCursorOcupado() { RestaurarCursor(); }
    // Copies are disabled so that each busy cursor is restored exactly once.
    tCursorOcupado(const tCursorOcupado &) = delete;
    tCursorOcupado &operator=(const tCursorOcupado &) = delete;
};

QFrame *Panel(QWidget *padre, const char *nombre)
{
    auto *p = new QFrame(padre);
    p->setObjectName(QString::fromLatin1(nombre));
    return p;
}

// El texto de los controles desactivados se lee como el de los activos: solo cambia el fondo.
void TextoLegibleDesactivado(QWidget *panel)
{
    // ColorearModo disables panels (PnlDatos2 always, PnlDatos1 when deleting), so the active text
    // colours are copied into the disabled group to keep the values readable.
    QPalette p = panel->palette();
    p.setColor(QPalette::Disabled, QPalette::Text, p.color(QPalette::Active, QPalette::Text));
    p.setColor(QPalette::Disabled, QPalette::WindowText, p.color(QPalette::Active, QPalette::WindowText));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, p.color(QPalette::Active, QPalette::ButtonText));
    panel->setPalette(p);
}

QIcon IconoAceptar()
{
    return IconoTema({"dialog-ok", "dialog-ok-apply"});
}

QIcon IconoCancelar()
{
    return IconoTema({"dialog-cancel", "window-close"});
}

} // namespace

// A copy is only honoured in Anadir mode: with Editar or Eliminar, copia=true is ignored and
// m_copia stays false.
tFormEdCatalogo::tFormEdCatalogo(tTabla &tabla, const tDefEdicion &def, ModoEdicion modo, QWidget *padre, bool copia)
    : tFormBase(padre), m_tabla(tabla), m_def(def), m_modo(modo), m_copia(copia && modo == ModoEdicion::Anadir)
{
    setObjectName(def.nombre);
    // The window is not resizable; Terminar sets its final fixed size once the controls are built.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setProperty("contextoAyuda", def.ayuda);
    // Binds controls to fields of the shared table; Mostrar later loads the current values into
    // them.
    m_enlace = new tEnlaceCampos(m_tabla, this);

    m_pnlDatos = Panel(this, "PnlDatos");
    m_pnlDatos->setFrameShape(QFrame::StyledPanel);
    m_pnlDatos->setFrameShadow(QFrame::Raised);
    m_pnlDatos1 = Panel(m_pnlDatos, "PnlDatos1");
    m_rejilla1 = new QGridLayout(m_pnlDatos1);
    m_rejilla1->setContentsMargins(0, 0, 0, 0);
    m_rejilla1->setHorizontalSpacing(10);
    m_rejilla1->setVerticalSpacing(6);
    // Grid column 0 holds labels and column 1 the controls, which take the spare width.
    m_rejilla1->setColumnStretch(1, 1);
    auto *vd = new QVBoxLayout(m_pnlDatos);
    vd->setContentsMargins(12, 12, 12, 12);
    vd->setSpacing(10);
    vd->addWidget(m_pnlDatos1);

    m_lblInfo = new QLabel(QStringLiteral("( * Campos obligatorios)"), this);
    m_lblInfo->setObjectName(QStringLiteral("LblInfo"));
    m_btnAceptar = new QPushButton(IconoAceptar(), QStringLiteral("&Aceptar"), this);
    m_btnAceptar->setObjectName(QStringLiteral("BtnAceptar"));
    m_btnAceptar->setToolTip(QStringLiteral("Aceptar los datos y cerrar la ventana"));
    // Aceptar is the default button, so Intro runs BtnAceptarClick; Cancelar never becomes the
    // default.
    m_btnAceptar->setDefault(true);
    m_btnAceptar->setAutoDefault(true);
    m_btnAceptar->setMinimumWidth(96);
    m_btnCancelar = new QPushButton(IconoCancelar(), QStringLiteral("&Cancelar"), this);
    m_btnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    m_btnCancelar->setToolTip(QStringLiteral("Cancelar y cerrar la ventana"));
    m_btnCancelar->setAutoDefault(false);
    m_btnCancelar->setMinimumWidth(96);
    connect(m_btnAceptar, &QPushButton::clicked, this, &tFormEdCatalogo::BtnAceptarClick);
    // Cancelar goes through reject and then done, which cancels the pending table edit.
    connect(m_btnCancelar, &QPushButton::clicked, this, &QDialog::reject);

    auto *botones = new QHBoxLayout;
    botones->setContentsMargins(0, 0, 0, 0);
    botones->addWidget(m_lblInfo);
    botones->addStretch(1);
    botones->addWidget(m_btnAceptar);
    botones->addWidget(m_btnCancelar);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(10, 10, 10, 10);
    v->setSpacing(10);
    // The data panel takes any extra height, and the button row stays at the bottom.
    v->addWidget(m_pnlDatos, 1);
    v->addLayout(botones);
}

tFormEdCatalogo::~tFormEdCatalogo() = default;

// Any mode other than Anadir or Editar gets the ELIMINAR text.
QString tFormEdCatalogo::TextoErrorPreparar(ModoEdicion modo, bool copia)
{
    switch (modo) {
    case ModoEdicion::Anadir:
        return copia ? QStringLiteral("Error al intentar COPIAR registro.")
                     : QStringLiteral("Error al intentar AÑADIR registro.");
    case ModoEdicion::Editar:
        return QStringLiteral("Error al intentar EDITAR registro.");
    default:
        return QStringLiteral("Error al intentar ELIMINAR registro.");
    }
}

QString tFormEdCatalogo::TextoErrorGuardar(ModoEdicion modo)
{
    switch (modo) {
    case ModoEdicion::Anadir:
        return QStringLiteral("Error al AÑADIR registro.");
    case ModoEdicion::Editar:
        return QStringLiteral("Error al EDITAR registro.");
    default:
        return QStringLiteral("Error al ELIMINAR registro.");
    }
}

// Idempotent: only the first call adds the separator line and the second grid, where column 2
// stretches. Later calls return the same panel.
QFrame *tFormEdCatalogo::CrearPnlDatos2()
{
    if (m_pnlDatos2)
        return m_pnlDatos2;
    auto *linea = new QFrame(m_pnlDatos);
    linea->setFrameShape(QFrame::HLine);
    linea->setFrameShadow(QFrame::Sunken);
    m_pnlDatos->layout()->addWidget(linea);
    m_pnlDatos2 = Panel(m_pnlDatos, "PnlDatos2");
    m_rejilla2 = new QGridLayout(m_pnlDatos2);
    m_rejilla2->setContentsMargins(0, 0, 0, 0);
    m_rejilla2->setHorizontalSpacing(10);
    m_rejilla2->setVerticalSpacing(6);
    m_rejilla2->setColumnStretch(2, 1);
    m_pnlDatos->layout()->addWidget(m_pnlDatos2);
    return m_pnlDatos2;
}

QLineEdit *tFormEdCatalogo::Caja(QFrame *panel, const char *nombre, const QString &etiqueta, const QString &campo,
                                 bool requerida, int ancho)
{
    // Any panel other than PnlDatos2 is placed in the first grid.
    QGridLayout *rejilla = panel == m_pnlDatos2 ? m_rejilla2 : m_rejilla1;
    auto *caja = new QLineEdit(panel);
    caja->setObjectName(QString::fromLatin1(nombre));
    // Required fields get " *" in the label, matching the "( * Campos obligatorios)" note.
    auto *lbl = new QLabel(requerida ? etiqueta + QStringLiteral(" *") : etiqueta, panel);
    lbl->setBuddy(caja);
    int fila, col, span;
    Posicion(rejilla, fila, col, span);
    rejilla->addWidget(lbl, fila, col);
    // With a positive width the box keeps that width and sits on the left of its span instead of
    // stretching.
    if (ancho > 0) {
        caja->setFixedWidth(ancho);
        rejilla->addWidget(caja, fila, col + 1, 1, span, Qt::AlignLeft);
    } else {
        rejilla->addWidget(caja, fila, col + 1, 1, span);
    }
    // Boxes in the second panel only display data.
    if (panel == m_pnlDatos2)
        caja->setReadOnly(true);
    m_enlace->Enlazar(caja, campo);
    // Required boxes are checked on every text change to enable or disable Aceptar.
    if (requerida)
        Requerida(caja);
    return caja;
}

QPlainTextEdit *tFormEdCatalogo::Memo(QFrame *panel, const char *nombre, const QString &etiqueta,
                                      const QString &campo)
{
    QGridLayout *rejilla = panel == m_pnlDatos2 ? m_rejilla2 : m_rejilla1;
    auto *memo = new QPlainTextEdit(panel);
    memo->setObjectName(QString::fromLatin1(nombre));
    memo->setTabChangesFocus(true);
    // The height fits five text lines plus 12 px; for example, a line spacing of 15 px gives 87
    // px.
    memo->setFixedHeight(memo->fontMetrics().lineSpacing() * 5 + 12);
    auto *lbl = new QLabel(etiqueta, panel);
    lbl->setBuddy(memo);
    lbl->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    int fila, col, span;
    Posicion(rejilla, fila, col, span);
    // The label sits at the top, beside the first line of the multi-line memo.
    rejilla->addWidget(lbl, fila, col, Qt::AlignTop);
    rejilla->addWidget(memo, fila, col + 1, 1, span);
    m_enlace->Enlazar(memo, campo);
    return memo;
}

// Places an existing search list with a required label; the label always gets " *" and the list is
// watched by Actualizar_Boton_Aceptar.
void tFormEdCatalogo::ListaObligatoria(QFrame *panel, tComboBusqueda *lista, const QString &etiqueta)
{
    QGridLayout *rejilla = panel == m_pnlDatos2 ? m_rejilla2 : m_rejilla1;
    auto *lbl = new QLabel(etiqueta + QStringLiteral(" *"), panel);
    lbl->setBuddy(lista);
    int fila, col, span;
    Posicion(rejilla, fila, col, span);
    rejilla->addWidget(lbl, fila, col);
    rejilla->addWidget(lista, fila, col + 1, 1, span);
    Requerida(lista);
}

// Sets the cell for the next control placed by Caja, Memo or ListaObligatoria only; Posicion uses
// it once and clears it.
void tFormEdCatalogo::SiguienteEn(int fila, int columna, int pares)
{
    m_siguiente = {fila, columna, pares};
}

// With no pending position, the control goes on a new row: label in column 0, control in column 1
// with span 1. SiguienteEn(3, 1, 2) puts the label in row 3, column 2, and the control in column
// 3, spanning 3 columns (3 to 5), and makes column 3 stretch.
void tFormEdCatalogo::Posicion(QGridLayout *rejilla, int &fila, int &columna, int &ancho)
{
    if (m_siguiente.fila < 0) {
        fila = rejilla->rowCount();
        columna = 0;
        ancho = 1;
        return;
    }
    fila = m_siguiente.fila;
    columna = 2 * m_siguiente.columna;
    ancho = 2 * m_siguiente.pares - 1;
    rejilla->setColumnStretch(columna + 1, 1);
    m_siguiente = {};
}

// The list stores QPointers, so a box destroyed later is skipped when Aceptar is checked.
void tFormEdCatalogo::Requerida(QLineEdit *caja)
{
    m_requeridas << caja;
    connect(caja, &QLineEdit::textChanged, this, &tFormEdCatalogo::Actualizar_Boton_Aceptar);
}

void tFormEdCatalogo::Requerida(tComboBusqueda *lista)
{
    m_listasRequeridas << lista;
    connect(lista, &tComboBusqueda::ClaveCambiada, this, &tFormEdCatalogo::Actualizar_Boton_Aceptar);
}

// Swaps the control's grid cell for a row widget holding the control and the buttons, keeping the
// same row, column and spans. If the control is in neither grid, the row is returned without being
// placed.
QWidget *tFormEdCatalogo::ConBotones(QWidget *control, const QList<QWidget *> &botones)
{
    auto *fila = new QWidget(control->parentWidget());
    auto *h = new QHBoxLayout(fila);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(2);
    QGridLayout *rejilla = nullptr;
    int r = -1, c = -1, rs = 1, cs = 1;
    // The second grid is null until CrearPnlDatos2 runs, so it is skipped in that case.
    for (QGridLayout *g : {m_rejilla1, m_rejilla2}) {
        const int i = g ? g->indexOf(control) : -1;
        if (i >= 0) {
            g->getItemPosition(i, &r, &c, &rs, &cs);
            rejilla = g;
            break;
        }
    }
    if (rejilla)
        rejilla->removeWidget(control);
    // A control with a limited maximum width gets no stretch, and a trailing stretch keeps the
    // buttons next to it; otherwise the control takes the spare width.
    h->addWidget(control, control->maximumWidth() < QWIDGETSIZE_MAX ? 0 : 1);
    for (QWidget *b : botones)
        h->addWidget(b);
    if (control->maximumWidth() < QWIDGETSIZE_MAX)
        h->addStretch(1);
    if (rejilla)
        rejilla->addWidget(fila, r, c, rs, cs);
    return fila;
}

QLabel *tFormEdCatalogo::Banda(QFrame *panel, const QString &texto)
{
    QGridLayout *rejilla = panel == m_pnlDatos2 ? m_rejilla2 : m_rejilla1;
    auto *banda = new QLabel(texto, panel);
    QFont f = banda->font();
    f.setBold(true);
    banda->setFont(f);
    banda->setFrameShape(QFrame::StyledPanel);
    banda->setContentsMargins(4, 2, 4, 2);
    banda->setAutoFillBackground(true);
    QPalette p = banda->palette();
    p.setColor(QPalette::Window, p.color(QPalette::Mid).lighter(150));
    banda->setPalette(p);
    // The band always starts a new row and spans to the last column (span -1), ignoring
    // SiguienteEn.
    rejilla->addWidget(banda, rejilla->rowCount(), 0, 1, -1);
    return banda;
}

// Call this after every control is added: the size is fixed from the size hint, with a minimum
// width of 440 px.
void tFormEdCatalogo::Terminar()
{
    ActivarResaltado(m_pnlDatos1);
    TextoLegibleDesactivado(m_pnlDatos1);
    if (m_pnlDatos2)
        TextoLegibleDesactivado(m_pnlDatos2);
    adjustSize();
    setFixedSize(qMax(440, sizeHint().width()), sizeHint().height());
    AdaptarVentana();
}

// Eliminar also uses Edit, so in all three modes the table is in edit state while the window is
// open.
void tFormEdCatalogo::PrepararModo(ModoEdicion modo)
{
    if (modo == ModoEdicion::Anadir)
        m_tabla.Append();
    else
        m_tabla.Edit();
}

void tFormEdCatalogo::showEvent(QShowEvent *e)
{
    // Preparation runs once, on the first show rather than in the constructor, so a derived window
    // is fully built before its controls are filled.
    if (!m_preparada) {
        m_preparada = true;
        Preparar();
    }
    tFormBase::showEvent(e);
    if (m_errorAlPreparar) {
        // Al pintarse por primera vez: se muestra el error anotado y la ventana se cierra.
        QTimer::singleShot(0, this, [this] {
            tExcepcion &ex = tExcepcion::Instancia();
            if (ex.HayErrorPendiente()) {
                ex.MostrarError();
                ex.LimpiarError();
            }
            reject();
        });
    }
}

void tFormEdCatalogo::Preparar()
{
    switch (m_modo) {
    case ModoEdicion::Anadir: setWindowTitle(m_copia ? m_def.copiar : m_def.anadir); break;
    case ModoEdicion::Editar: setWindowTitle(m_def.editar); break;
    case ModoEdicion::Eliminar: setWindowTitle(m_def.eliminar); break;
    }
    try {
        PrepararModo(m_modo);
        // Editing and deleting remember the current record's id; adding uses 0.
        // RecuperarPendiente, Grabar and NombreSinRepetir rely on this id.
        m_idRegistro = EsAlta() ? 0 : m_tabla.IdActual();
    } catch (const std::exception &e) {
        tExcepcion::Instancia().AnotarError(e, TextoErrorPreparar(m_modo, m_copia));
        m_errorAlPreparar = true;
    }
    // This also runs after a preparation error, so the controls show whatever the table holds.
    m_enlace->Mostrar();
    ColorearModo();
    Actualizar_Boton_Aceptar();
    if (m_modo == ModoEdicion::Eliminar)
        m_btnCancelar->setFocus(Qt::OtherFocusReason);
    else if (QWidget *inicial = ControlInicial())
        inicial->setFocus(Qt::OtherFocusReason);
}

void tFormEdCatalogo::ColorearModo()
{
    const bool eliminar = m_modo == ModoEdicion::Eliminar;
    m_pnlDatos1->setEnabled(!eliminar);
    ColorearControles(m_pnlDatos1, eliminar ? 2 : 1);
    if (m_pnlDatos2) {
        m_pnlDatos2->setEnabled(false);
        ColorearControles(m_pnlDatos2, eliminar ? 2 : 0);
    }
}

// In delete mode Aceptar is always enabled. Otherwise, a masked box is empty when FechaEnBlanco
// holds, and any other box is empty when its text trims to nothing; "  " counts as empty.
void tFormEdCatalogo::Actualizar_Boton_Aceptar()
{
    bool completos = true;
    if (m_modo != ModoEdicion::Eliminar) {
        for (const QPointer<QLineEdit> &c : std::as_const(m_requeridas))
            if (c && (c->inputMask().isEmpty() ? c->text().trimmed().isEmpty() : FechaEnBlanco(c->text())))
                completos = false;
        for (const QPointer<tComboBusqueda> &l : std::as_const(m_listasRequeridas))
            if (l && !l->HayClave())
                completos = false;
    }
    m_btnAceptar->setEnabled(completos);
}

bool tFormEdCatalogo::AntesDeAceptar(ModoEdicion)
{
    return true;
}

// After a failed edit the focus is left where it was.
void tFormEdCatalogo::TrasFallo(ModoEdicion modo)
{
    if (modo == ModoEdicion::Eliminar) {
        m_btnCancelar->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (modo == ModoEdicion::Anadir)
        if (QWidget *inicial = ControlInicial())
            inicial->setFocus(Qt::OtherFocusReason);
}

void tFormEdCatalogo::AlCerrar(bool) {}

// Takes a copy of every non-AutoInc field in the edit buffer, so the values typed can be written
// again after a rollback. Nothing is saved when deleting or when the table is not editing.
void tFormEdCatalogo::GuardarPendiente()
{
    m_pendiente.clear();
    if (m_modo != ModoEdicion::Eliminar && m_tabla.EnEdicion())
        for (const DefCampo &c : m_tabla.Definicion().campos)
            if (c.tipo != TipoCampo::AutoInc)
                m_pendiente.append({c.nombre, m_tabla.Valor(c.nombre)});
}

// Returns false if the record cannot be reopened: the bookmark is missing or the table throws.
bool tFormEdCatalogo::RecuperarPendiente()
{
    // Tras deshacer, el registro vuelve a quedar pendiente con lo escrito (o, al
    // eliminar, el mismo registro: la tabla puede haberse movido al borrarlo).
    if (m_tabla.EnEdicion())
        return EsAlta() || m_tabla.IdActual() == m_idRegistro;
    try {
        if (EsAlta()) {
            m_tabla.Append();
        } else {
            // The bookmark is the id remembered in Preparar; for example, a record deleted by
            // someone else ends the accept here.
            if (!m_tabla.IrAMarcador(m_idRegistro))
                return false;
            m_tabla.Edit();
        }
        if (m_modo != ModoEdicion::Eliminar)
            for (const auto &p : std::as_const(m_pendiente))
                m_tabla.FijarValor(p.first, p.second);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

void tFormEdCatalogo::BtnAceptarClick()
{
    // Con una lista desplegada, Intro (o Aceptar) elige en ella y nada más.
    for (tComboBusqueda *l : m_pnlDatos->findChildren<tComboBusqueda *>())
        if (l->ElegirSiAbierta())
            return;
    // 1. El foco pasa a Aceptar: el campo que lo tenía se comprueba y puede retenerlo.
    // Si la ventana no está activa (Intro o un atajo sin gestor de ventanas), la
    // salida del foco no llega: el campo se comprueba y se escribe aquí.
    QWidget *anterior = focusWidget();
    // A field that fails ComprobarAlSalir keeps the focus and stops the accept.
    if (anterior && anterior != m_btnAceptar && !anterior->hasFocus()
        && !tClaseAux::Instancia().ComprobarAlSalir(anterior))
        return;
    m_btnAceptar->setFocus(Qt::OtherFocusReason);
    // Stops if another control kept the focus or if the check just made disabled Aceptar.
    if (focusWidget() != m_btnAceptar || !m_btnAceptar->isEnabled())
        return;
    // Solo se trabaja sobre el registro que la ventana muestra.
    if (!RecuperarPendiente())
        return;
    if (!AntesDeAceptar(m_modo))
        return;
    // The copy is taken before the transaction so that a rollback can restore it.
    GuardarPendiente();

    // 2-3. Una transacción para todo el cambio.
    bool hecho = false;
    std::exception_ptr fallo;
    {
        // The cursor and the transaction are released at the end of this block, before any message
        // is shown.
        tCursorOcupado cursor;
        tTransaccion t(m_tabla.Conexion(), false);
        try {
            t.Iniciar();
            Trabajo(m_modo);
            t.Confirmar();
            hecho = true;
        } catch (...) {
            t.Deshacer();
            fallo = std::current_exception();
        }
    }
    // accept goes through done, which cancels only if the table is still editing.
    if (hecho) {
        m_aceptada = true;
        accept();
        return;
    }
    // 4. Deshecho: se informa y la ventana sigue abierta con lo escrito.
    if (fallo) {
        const QString texto = TextoErrorGuardar(m_modo);
        try {
            std::rethrow_exception(fallo);
        } catch (const std::exception &e) {
            tServicioApuntes::InformarError(e, texto); // un recálculo informa con su propio texto
        } catch (...) {
            ReportarError(ErrorVelquin(QStringLiteral("Error desconocido.")), texto);
        }
    }
    // After the rollback the record is reopened with the saved values, and the controls are
    // reloaded from it.
    RecuperarPendiente();
    m_enlace->Mostrar();
    TrasFallo(m_modo);
}

// All ways of closing the window pass through here: Aceptar, Cancelar, the close button and the
// deferred reject.
void tFormEdCatalogo::done(int resultado)
{
    // Lo que quede pendiente en la tabla compartida se cancela al cerrar de cualquier forma.
    if (m_tabla.Activa() && m_tabla.EnEdicion())
        m_tabla.Cancel();
    AlCerrar(resultado == QDialog::Accepted);
    tFormBase::done(resultado);
}

bool tFormEdCatalogo::ConfirmarEliminar()
{
    return PedirConfirmacion(QStringLiteral("Eliminar Registro"), QStringLiteral("¿Desea ELIMINAR el registro actual?"),
                             true, BotonesSiNo, AvisoConfirmacion);
}

// Looks for another record with the same name, leaving out this record when editing. With
// preguntar the user may save anyway; without it an error is shown and the save is refused. On
// refusal the box gets the focus back.
bool tFormEdCatalogo::NombreSinRepetir(tCatalogoNombres catalogo, QLineEdit *caja, qint64 clase, bool preguntar)
{
    const QString otro =
        NombreCoincidente(m_tabla.Conexion(), catalogo, caja->text(), EsAlta() ? 0 : m_idRegistro, clase);
    if (otro.isEmpty())
        return true;
    const QString texto = QStringLiteral("%1: \"%2\".").arg(TextoNombreRepetido(catalogo), otro);
    if (preguntar) {
        if (PedirConfirmacion(windowTitle(), texto + QStringLiteral("\r\r¿Desea guardarlo de todos modos?"), true,
                              BotonesSiNo, AvisoConfirmacion))
            return true;
    } else {
        MostrarAviso(windowTitle(), texto, AvisoError);
    }
    caja->setFocus(Qt::OtherFocusReason);
    return false;
}

void tFormEdCatalogo::Grabar(tServicioFilas &servicio, ModoEdicion modo)
{
    // The values are read before Cancel, which discards the edit buffer.
    const tValoresFila valores = m_tabla.ValoresBufer();
    m_tabla.Cancel();
    switch (modo) {
    case ModoEdicion::Anadir:
        // After an add, the table moves to the id the service returns.
        m_tabla.IrAMarcador(servicio.Anadir(valores));
        break;
    case ModoEdicion::Editar:
        servicio.Cambiar(m_idRegistro, valores);
        m_tabla.IrAMarcador(m_idRegistro);
        break;
    default:
        servicio.Eliminar(m_idRegistro);
        // After a delete, the table is repositioned only if rows remain.
        if (m_tabla.RecordCount() > 0)
            m_tabla.IrAMarcador(m_tabla.IdActual());
        break;
    }
}

// Writes through the catalogue service of the given type, sharing Grabar's steps for each mode.
void tFormEdCatalogo::GrabarCatalogo(tTipoCatalogo catalogo, ModoEdicion modo)
{
    tServicioCatalogos servicio(*FormDatos(), catalogo);
    Grabar(servicio, modo);
}

// Returns the records that depend on the remembered record in that catalogue; the id is 0 when
// adding.
tDependientes tFormEdCatalogo::Dependientes(tTipoCatalogo catalogo) const
{
    return tServicioCatalogos(*FormDatos(), catalogo).Dependientes(m_idRegistro);
}

} // namespace velquin
