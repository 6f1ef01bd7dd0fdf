/*
 * Builds the transfer dialog over the TblEdApuntes buffer, always in add mode: a sending group
 * (date, account, accounting, amount, concept) and a receiving group (date, account), filled on
 * opening from the options and the journal's filter. The receiving date tracks the sending date
 * through SeguirFechaEnvio and two flags until the user types one. Only the amount goes through
 * the buffer; the other values are read straight from the controls. AntesDeAceptar validates,
 * Trabajo asks the apuntes service for both entries and keeps their ids, and AlCerrar releases the
 * table and moves the journal onto the result.
 */
#include "gui/apuntes/TFormEdTraspasos.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "core/comun/Avisos.h"
#include "core/comun/FormatosPrograma.h"
#include "core/opciones/Opciones.h"
#include "core/comun/Reloj.h"
#include "core/bd/Consulta.h"
#include "core/bd/Tabla.h"
#include "core/datos/ModuloDatos.h"
#include "core/apuntes/ServicioApuntes.h"
#include "gui/comun/ComboBusqueda.h"
#include "gui/comun/EnlaceCampos.h"
#include "gui/comun/Iconos.h"
#include "gui/comun/UtilVentanas.h"
#include "gui/apuntes/TFormApuntes.h"
#include "gui/apuntes/TFormEdApuntes.h"
#include "gui/calculadora/tBotonCalculadora.h"
#include "gui/comun/tBotonFecha.h"

namespace velquin {

namespace {

const QString kTitulo = QStringLiteral("Realizar traspaso");

// Only the add title is set, since the constructor always opens the dialog with
// ModoEdicion::Anadir.
tDefEdicion DefEdTraspasos()
{
    tDefEdicion d;
    d.nombre = QStringLiteral("FormEdTraspasos");
    d.anadir = kTitulo;
    d.ayuda = TFormEdTraspasos::kAyuda;
    return d;
}

} // namespace

// Without an explicit parent the journal window becomes the parent; both may be null.
TFormEdTraspasos::TFormEdTraspasos(TFormApuntes *diario, QWidget *padre)
    : tFormEdCatalogo(FormDatos()->TblEdApuntes, DefEdTraspasos(), ModoEdicion::Anadir, padre ? padre : diario),
      m_diario(diario)
{
    TFormDatos *d = FormDatos();
    // Kept only when the journal's table is active; AlCerrar uses it as the last place to return
    // to.
    m_idAnterior = diario && diario->Tabla().Activa() ? diario->Tabla().IdActual() : 0;
    LimitarTablaEditor(Tabla(), 0);

    QAction *convertir = CrearAccionConvertirMoneda(this);
    connect(convertir, &QAction::triggered, this, &TFormEdTraspasos::AccConvertirMonedaPpalExecute);

    QFrame *p = PnlDatos1();
    // Each group box takes the next free row of Rejilla1 across both columns, and its own column 1
    // stretches so controls fill the width.
    auto grupo = [&](const char *nombre, const QString &titulo) {
        auto *g = new QGroupBox(titulo, p);
        g->setObjectName(QString::fromLatin1(nombre));
        auto *rejilla = new QGridLayout(g);
        rejilla->setHorizontalSpacing(10);
        rejilla->setVerticalSpacing(6);
        rejilla->setColumnStretch(1, 1);
        Rejilla1()->addWidget(g, Rejilla1()->rowCount(), 0, 1, 2);
        return g;
    };
    // The label is the control's buddy so its & mnemonic focuses the control. A control with a
    // fixed maximum width keeps it, and a trailing stretch keeps its buttons beside it; otherwise
    // the control takes the spare width.
    auto fila = [&](QGroupBox *g, const QString &etiqueta, QWidget *control, const QList<QWidget *> &botones = {}) {
        auto *rejilla = static_cast<QGridLayout *>(g->layout());
        auto *lbl = new QLabel(etiqueta, g);
        lbl->setBuddy(control);
        const int r = rejilla->rowCount();
        rejilla->addWidget(lbl, r, 0);
        auto *h = new QHBoxLayout;
        h->setSpacing(2);
        const bool fijo = control->maximumWidth() < QWIDGETSIZE_MAX;
        h->addWidget(control, fijo ? 0 : 1);
        for (QWidget *b : botones)
            h->addWidget(b);
        if (fijo)
            h->addStretch(1);
        rejilla->addLayout(h, r, 1);
    };
    auto fecha = [&](QGroupBox *g, const char *nombre) {
        auto *c = new QLineEdit(g);
        c->setObjectName(QString::fromLatin1(nombre));
        c->setFixedWidth(100);
        PrepararEditFecha(c);
        Requerida(c);
        return c;
    };
    // The event filter lets eventFilter empty the list on Delete or Backspace, and each activation
    // re-evaluates the accept button.
    auto lista = [&](QGroupBox *g, const char *nombre) {
        auto *l = new tComboBusqueda(g);
        l->setObjectName(QString::fromLatin1(nombre));
        l->setMinimumWidth(260);
        l->installEventFilter(this);
        Requerida(l);
        connect(l, &QComboBox::activated, this, &TFormEdTraspasos::Actualizar_Boton_Aceptar);
        return l;
    };

    QGroupBox *envio = grupo("GbEnvio", QStringLiteral("Datos de emisión del traspaso"));
    m_editFechaEnv = fecha(envio, "EditFechaEnv");
    m_btnFechaEnv = new tBotonFecha(envio);
    m_btnFechaEnv->setObjectName(QStringLiteral("BtnFechaEnv"));
    m_btnFechaEnv->fVacia = true;
    m_btnFechaEnv->FijarEditComp(m_editFechaEnv);
    fila(envio, QStringLiteral("&Fecha *"), m_editFechaEnv, {m_btnFechaEnv});
    m_luCuentaEnv = lista(envio, "LuCuentaEnv");
    fila(envio, QStringLiteral("C&uenta *"), m_luCuentaEnv);
    m_luConta = lista(envio, "LuConta");
    fila(envio, QStringLiteral("C&ontabil. *"), m_luConta);
    m_editImporte = new QLineEdit(envio);
    m_editImporte->setObjectName(QStringLiteral("EditImporte"));
    m_editImporte->setFixedWidth(130);
    m_editImporte->setMaxLength(kLargoCajaImporte);
    m_editImporte->setAlignment(Qt::AlignLeft);
    // The amount is the only control bound to a buffer field; Trabajo reads it back from the
    // buffer with Tabla().Importe.
    Enlace()->Enlazar(m_editImporte, QStringLiteral("Importe"));
    PrepararCampoNumerico(m_editImporte, true, false);
    Requerida(m_editImporte);
    m_btnCalcImporte = new tBotonCalculadora(envio);
    m_btnCalcImporte->setObjectName(QStringLiteral("BtnCalcImporte"));
    m_btnCalcImporte->FijarEditComp(m_editImporte);
    m_btnConvertir = CrearBotonConvertirMoneda(envio, convertir);
    fila(envio, QStringLiteral("&Importe *"), m_editImporte, {m_btnCalcImporte, m_btnConvertir});
    m_editConcepto = new QLineEdit(envio);
    m_editConcepto->setObjectName(QStringLiteral("EditConcepto"));
    PrepararLongitudTexto(m_editConcepto, 50);
    fila(envio, QStringLiteral("Conce&pto"), m_editConcepto);

    QGroupBox *recepcion = grupo("GbRecepcion", QStringLiteral("Datos de recepción del traspaso"));
    m_editFechaRec = fecha(recepcion, "EditFechaRec");
    m_btnFechaRec = new tBotonFecha(recepcion);
    m_btnFechaRec->setObjectName(QStringLiteral("BtnFechaRec"));
    m_btnFechaRec->fVacia = true;
    m_btnFechaRec->FijarEditComp(m_editFechaRec);
    fila(recepcion, QStringLiteral("F&echa *"), m_editFechaRec, {m_btnFechaRec});
    m_luCuentaRec = lista(recepcion, "LuCuentaRec");
    fila(recepcion, QStringLiteral("Cue&nta *"), m_luCuentaRec);

    // Listas propias de cuentas y contabilidades.
    auto consulta = [&](const char *nombre, const QString &sql) {
        // Each query is opened at once and owned by the dialog; the two account combos get
        // separate queries over the same SQL, so each list has its own dataset.
        auto *q = new tConsulta(d->DbVelquin, QString::fromLatin1(nombre), this);
        q->FijarSql(sql);
        q->Abrir();
        return q;
    };
    m_qryCuentasEnv = consulta("QryCuentasEnv", QStringLiteral("select * from bdcuentas\norder by cuenta"));
    m_qryCuentasRec = consulta("QryCuentasRec", QStringLiteral("select * from bdcuentas\norder by cuenta"));
    m_qryContas = consulta("QryContas", QStringLiteral("select * from bdcontas\norder by conta"));
    m_luCuentaEnv->Cargar(*m_qryCuentasEnv, QStringLiteral("Cuenta"), QStringLiteral("IndCuenta"));
    m_luCuentaRec->Cargar(*m_qryCuentasRec, QStringLiteral("Cuenta"), QStringLiteral("IndCuenta"));
    m_luConta->Cargar(*m_qryContas, QStringLiteral("Conta"), QStringLiteral("IndConta"));
    // Las etiquetas de los dos grupos, del mismo ancho: los controles quedan alineados.
    int ancho = 0;
    // The widest label in the whole panel is measured, then given as minimum width to every label
    // in both groups, e.g. 90 and 110 px labels both become 110 px.
    for (QLabel *l : p->findChildren<QLabel *>())
        ancho = qMax(ancho, l->sizeHint().width());
    for (QGroupBox *g : {envio, recepcion})
        for (QLabel *l : g->findChildren<QLabel *>())
            l->setMinimumWidth(ancho);
    // Cleared before the textChanged connections below, so emptying the dates neither fills the
    // receiving date nor marks it as typed by the user.
    for (QLineEdit *c : {m_editFechaEnv, m_editFechaRec, m_editImporte, m_editConcepto})
        c->clear();
    connect(m_editFechaEnv, &QLineEdit::textChanged, this, &TFormEdTraspasos::SeguirFechaEnvio);
    connect(m_editFechaRec, &QLineEdit::textChanged, this, [this](const QString &texto) {
        // Escrita por el usuario (teclado o calendario) deja de seguir; borrada, vuelve a seguir.
        if (!m_escribiendoFechaRec)
            m_fechaRecPropia = !FechaEnBlanco(texto);
    });
    Terminar();
}

void TFormEdTraspasos::SeguirFechaEnvio()
{
    // Example: sending date 10/03 with DiasTraspaso of 2 gives 12/03. A blank or invalid sending
    // date, or a receiving date the user typed, leaves the receiving date unchanged.
    const QDate envio = TextoAFecha(m_editFechaEnv->text());
    if (m_fechaRecPropia || !envio.isValid())
        return;
    // Raised around setText so the textChanged handler on the receiving date does not take this
    // write as the user's own.
    m_escribiendoFechaRec = true;
    m_editFechaRec->setText(FechaATexto(envio.addDays(Opciones().DiasTraspaso())));
    m_escribiendoFechaRec = false;
}

TFormEdTraspasos::~TFormEdTraspasos()
{
    SoltarTablaEditor(Tabla());
}

QWidget *TFormEdTraspasos::ControlInicial() const
{
    return m_editFechaEnv;
}

void TFormEdTraspasos::PrepararModo(ModoEdicion)
{
    // The new row must be in edit before anything writes to the buffer;
    // AccConvertirMonedaPpalExecute only writes while EnEdicion holds.
    Tabla().Append();
    const tOpciones &o = Opciones();
    if (o.FechaHoyTraspasos())
        m_editFechaEnv->setText(FechaATexto(Hoy())); // la de recepción la sigue
    const tFiltroApuntes f = m_diario ? m_diario->Filtro() : tFiltroApuntes();
    // A negative filter value means no filter: with f.cuenta = -1 the option's origin account is
    // used. The receiving account always comes from the options.
    m_luCuentaEnv->FijarClave(f.cuenta >= 0 ? f.cuenta : o.CuentaOrigenTraspasos());
    m_luCuentaRec->FijarClave(o.CuentaDestinoTraspasos());
    m_luConta->FijarClave(f.conta >= 0 ? f.conta : o.ContaTraspasos());
    m_editConcepto->setText(o.ConceptoTraspasos());
}

bool TFormEdTraspasos::eventFilter(QObject *objeto, QEvent *evento)
{
    // Supr o Retroceso en una lista la dejan vacía.
    if (evento->type() == QEvent::KeyPress) {
        auto *lista = qobject_cast<tComboBusqueda *>(objeto);
        const int tecla = static_cast<QKeyEvent *>(evento)->key();
        if (lista && (tecla == Qt::Key_Delete || tecla == Qt::Key_Backspace)) {
            // Key -1 leaves the list empty; returning true consumes the key so the combo never
            // handles it.
            lista->FijarClave(-1);
            Actualizar_Boton_Aceptar();
            return true;
        }
    }
    return tFormEdCatalogo::eventFilter(objeto, evento);
}

void TFormEdTraspasos::AccConvertirMonedaPpalExecute()
{
    Dinero importe;
    // Nothing is written when there is nothing to convert or the buffer is not in edit.
    if (ConvertirAMonedaPrincipal(m_editImporte, &importe) && Tabla().EnEdicion())
        Tabla().FijarImporte(QStringLiteral("Importe"), importe);
}

bool TFormEdTraspasos::AntesDeAceptar(ModoEdicion)
{
    const QVariant importe = Tabla().Valor(QStringLiteral("Importe"));
    // A missing, null, zero or negative amount is rejected, e.g. 0,00. Each failing check warns,
    // focuses the offending control and stops the remaining checks.
    if (!importe.isValid() || importe.isNull() || importe.value<Dinero>() <= Dinero()) {
        MostrarAviso(kTitulo, QStringLiteral("El importe debe ser mayor que cero."), AvisoError);
        m_editImporte->setFocus(Qt::OtherFocusReason);
        return false;
    }
    const QDate envio = TextoAFecha(m_editFechaEnv->text());
    const QDate recepcion = TextoAFecha(m_editFechaRec->text());
    // Equal dates pass; a receiving date earlier than the sending one, or either date unreadable,
    // is rejected.
    if (!envio.isValid() || !recepcion.isValid() || recepcion < envio) {
        MostrarAviso(kTitulo, QStringLiteral("La fecha de envío debe ser menor o igual que la fecha de recepción."),
                     AvisoError);
        m_editFechaEnv->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (m_luCuentaEnv->Clave() == m_luCuentaRec->Clave()) {
        MostrarAviso(kTitulo, QStringLiteral("La cuenta de envío y la cuenta de recepción deben ser distintas."),
                     AvisoError);
        m_luCuentaEnv->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (!ConfirmarFechaPocoProbable(envio, m_editFechaEnv, kTitulo))
        return false;
    // With equal dates the improbable-date question is asked only once.
    return recepcion == envio || ConfirmarFechaPocoProbable(recepcion, m_editFechaRec, kTitulo);
}

void TFormEdTraspasos::Trabajo(ModoEdicion)
{
    // Cleared first, so if Traspasar does not return no ids from an earlier attempt reach
    // AlCerrar.
    m_idEnvio = m_idRecepcion = 0;
    tServicioApuntes servicio(*FormDatos());
    const tIdsTraspaso ids = servicio.Traspasar(
        m_luConta->Clave(), m_luCuentaEnv->Clave(), TextoAFecha(m_editFechaEnv->text()), m_luCuentaRec->Clave(),
        TextoAFecha(m_editFechaRec->text()), Tabla().Importe(QStringLiteral("Importe")), m_editConcepto->text());
    m_idEnvio = ids.envio;
    m_idRecepcion = ids.recepcion;
}

void TFormEdTraspasos::TrasFallo(ModoEdicion)
{
    // After a failure the window stays open with focus on the sending date.
    m_editFechaEnv->setFocus(Qt::OtherFocusReason);
}

void TFormEdTraspasos::AlCerrar(bool aceptada)
{
    // Also released in the destructor.
    SoltarTablaEditor(Tabla());
    if (!m_diario || !m_diario->Tabla().Activa())
        return;
    // El diario queda en el apunte recibido, si no en el enviado, si no donde estaba.
    tTabla &diario = m_diario->Tabla();
    // Accepted: the received entry is tried, then the sent one, then the previous one. Not
    // accepted: the first two are 0 and skipped. An id that IrAMarcador cannot find falls through
    // to the next one.
    for (qint64 id : {aceptada ? m_idRecepcion : 0, aceptada ? m_idEnvio : 0, m_idAnterior})
        if (id > 0 && diario.IrAMarcador(id))
            return;
}

} // namespace velquin
