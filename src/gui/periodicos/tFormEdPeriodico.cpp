/*
 * Edit windows for recurring entries and recurring transfers, built on the catalogue editor.
 * tFormEdPeriodico lays out the shared periodicity fields, the amount, the concept and the notes,
 * checks the record through tServicioPeriodicos and saves it through Grabar. TFormEdPeriodicos
 * adds operation type, class, group, accounting and account; TFormEdTraspasosPer adds sending and
 * receiving accounts. When editing, PrepararModo stores the original period type, dates and
 * frequency, so AntesDeAceptar can ask before saving a change that regenerates the schedule. A
 * validation message is mapped back to the field it concerns by searching its text for keywords.
 */
#include "gui/periodicos/tFormEdPeriodico.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "core/comun/Avisos.h"
#include "core/opciones/Opciones.h"
#include "core/comun/Reloj.h"
#include "core/bd/Consulta.h"
#include "core/bd/Tabla.h"
#include "core/datos/ModuloDatos.h"
#include "gui/comun/ComboBusqueda.h"
#include "gui/comun/EnlaceCampos.h"
#include "gui/comun/UtilVentanas.h"
#include "gui/apuntes/TFormEdApuntes.h"
#include "gui/calculadora/tBotonCalculadora.h"
#include "gui/comun/tBotonFecha.h"

namespace velquin {

namespace {

bool Traspaso(tClasePeriodica c)
{
    return c == tClasePeriodica::Traspasos;
}

// A null key field becomes -1, the value this file treats as "nothing chosen", so nulls compare
// and filter like an unset key.
qint64 ClaveONulo(const tTabla &t, const QString &campo)
{
    return t.EsNulo(campo) ? -1 : t.Entero(campo);
}

} // namespace

// The singular unit is used only when the frequency text, once trimmed, is exactly "1". For
// example, " 1" gives "mes", while "01" or "2" give "meses". An unknown or unset period type falls
// back to months.
QString tFormEdPeriodico::UnidadFrecuencia(qint64 tipo, const QString &frecuencia)
{
    const bool uno = frecuencia.trimmed() == QLatin1String("1");
    switch (tipo) {
    case PeriodoDias: return uno ? QStringLiteral("día") : QStringLiteral("días");
    case PeriodoSemanas: return uno ? QStringLiteral("semana") : QStringLiteral("semanas");
    case PeriodoMeses: return uno ? QStringLiteral("mes") : QStringLiteral("meses");
    case PeriodoAnos: return uno ? QStringLiteral("año") : QStringLiteral("años");
    default: return QStringLiteral("meses");
    }
}

// The shared fields are created in display order; each subclass adds its own fields after them and
// calls Terminar at the end of its constructor.
tFormEdPeriodico::tFormEdPeriodico(tClasePeriodica clase, tTabla &tabla, const tDefEdicion &def, ModoEdicion modo,
                                   QWidget *padre)
    : tFormEdCatalogo(tabla, def, modo, padre), m_clase(clase)
{
    const QString de = Traspaso(clase) ? QStringLiteral("traspaso") : QStringLiteral("apunte");
    Banda(PnlDatos1(), QStringLiteral("Periodicidad del ") + de);
    m_editDescripcion = Caja(PnlDatos1(), "EditDescripcion", QStringLiteral("&Descripción"),
                             QStringLiteral("Descripcion"), true);
    m_editDescripcion->setMaxLength(50);
    if (Traspaso(clase))
        m_editDescripcion->setToolTip(QStringLiteral("Descripción del traspaso periódico"));
    // The period list is loaded once from its table and bound to pTipoPeriodico.
    m_luTipoPeriodo = Lista("LuTipoPeriodo", QStringLiteral("Tip&o Período"),
                            QStringLiteral("select tipoperiodico, indtipoperiodico from bdtiposperiodicos "
                                           "order by indtipoperiodico"),
                            QStringLiteral("TipoPeriodico"), QStringLiteral("IndTipoPeriodico"),
                            QStringLiteral("pTipoPeriodico"));
    m_editFechaIni = Caja(PnlDatos1(), "EditFechaIni", QStringLiteral("&Fecha inicio"), QStringLiteral("FechaInicio"),
                          true, 96);
    // Each date button is attached to its edit so that a picked date is written there. Deleting
    // later detaches the buttons.
    m_btnFechaIni = new tBotonFecha(PnlDatos1());
    m_btnFechaIni->setObjectName(QStringLiteral("BtnFechaIni"));
    m_btnFechaIni->FijarEditComp(m_editFechaIni);
    ConBotones(m_editFechaIni, {m_btnFechaIni});
    m_editFrecuencia = Caja(PnlDatos1(), "EditFrecuencia", QStringLiteral("Añadi&r cada"),
                            QStringLiteral("Frecuencia"), true, 60);
    m_editFrecuencia->setAlignment(Qt::AlignLeft);
    m_lblFrecuencia2 = new QLabel(PnlDatos1());
    m_lblFrecuencia2->setObjectName(QStringLiteral("LblFrecuencia2"));
    ConBotones(m_editFrecuencia, {m_lblFrecuencia2});
    m_editFechaFin = Caja(PnlDatos1(), "EditFechaFin", QStringLiteral("Fec&ha fin"), QStringLiteral("FechaFin"), true,
                          96);
    m_btnFechaFin = new tBotonFecha(PnlDatos1());
    m_btnFechaFin->setObjectName(QStringLiteral("BtnFechaFin"));
    m_btnFechaFin->FijarEditComp(m_editFechaFin);
    ConBotones(m_editFechaFin, {m_btnFechaFin});
    Banda(PnlDatos1(), QStringLiteral("Datos del ") + de);

    // The unit label follows both the frequency text and the period type. It is also set once
    // here, before any signal fires.
    connect(m_editFrecuencia, &QLineEdit::textChanged, this, &tFormEdPeriodico::ActualizarUnidad);
    connect(m_luTipoPeriodo, &tComboBusqueda::ClaveCambiada, this, &tFormEdPeriodico::ActualizarUnidad);
    ActualizarUnidad();
}

tComboBusqueda *tFormEdPeriodico::Lista(const char *nombre, const QString &etiqueta, const QString &sql,
                                        const QString &campoLista, const QString &campoClave, const QString &campo)
{
    // The local query exists only to fill the list and is closed right after, so the list does not
    // see later table changes unless it is reloaded.
    tConsulta q(FormDatos()->DbVelquin, QStringLiteral("Qry") + QString::fromLatin1(nombre));
    q.FijarSql(sql);
    q.Abrir();
    auto *lista = new tComboBusqueda(PnlDatos1());
    lista->setObjectName(QString::fromLatin1(nombre));
    lista->Cargar(q, campoLista, campoClave);
    q.Cerrar();
    ListaObligatoria(PnlDatos1(), lista, etiqueta);
    // With an empty field name the list stays unbound, and the caller must copy its key to the
    // table itself, as the group list does in Trabajo.
    if (!campo.isEmpty())
        Enlace()->Enlazar(lista, campo);
    return lista;
}

void tFormEdPeriodico::CrearImporte(const QString &pista)
{
    m_editImporte = Caja(PnlDatos1(), "EditImporte", QStringLiteral("&Importe"), QStringLiteral("Importe"), true, 130);
    m_editImporte->setAlignment(Qt::AlignLeft);
    PrepararCampoNumerico(m_editImporte, true, false);
    if (!pista.isEmpty())
        m_editImporte->setToolTip(pista);
    m_btnCalculadora = new tBotonCalculadora(PnlDatos1());
    m_btnCalculadora->setObjectName(QStringLiteral("BtnCalculadora"));
    m_btnCalculadora->FijarEditComp(m_editImporte);
    // The conversion action and the calculator button are created only here. Both editors call
    // CrearImporte, and PrepararModo relies on these objects when deleting.
    m_accConvertir = CrearAccionConvertirMoneda(this);
    connect(m_accConvertir, &QAction::triggered, this, &tFormEdPeriodico::AccConvertirMonedaPpalExecute);
    ConBotones(m_editImporte, {m_btnCalculadora, CrearBotonConvertirMoneda(PnlDatos1(), m_accConvertir)});
}

// The converted amount is written to the table only when the conversion succeeds and the table
// reports it is being edited.
void tFormEdPeriodico::AccConvertirMonedaPpalExecute()
{
    Dinero importe;
    if (ConvertirAMonedaPrincipal(m_editImporte, &importe) && Tabla().EnEdicion())
        Tabla().FijarImporte(QStringLiteral("Importe"), importe);
}

void tFormEdPeriodico::CrearConceptoYNotas()
{
    m_editConcepto = Caja(PnlDatos1(), "EditConcepto", QStringLiteral("Conce&pto"), QStringLiteral("Concepto"), false);
    m_editConcepto->setMaxLength(50);
    m_memoNotas = Memo(PnlDatos1(), "MemoNotas", QStringLiteral("&Notas"), QStringLiteral("mNotas"));
}

void tFormEdPeriodico::ActualizarUnidad()
{
    m_lblFrecuencia2->setText(UnidadFrecuencia(m_luTipoPeriodo->Clave(), m_editFrecuencia->text()));
}

QWidget *tFormEdPeriodico::ControlInicial() const
{
    return m_editDescripcion;
}

void tFormEdPeriodico::PrepararModo(ModoEdicion modo)
{
    tTabla &t = Tabla();
    // Adding appends a record and seeds it from the options. A period type is set only when the
    // option is above 0, and today is the start date when that option is on. The frequency is at
    // least 1. When both of those options apply, the end date is PasoCalendario(today, type,
    // frequency), but only if that date is valid. With frequency option 0, for example, 1 is used.
    // ValoresNuevos then fills in the subclass's defaults.
    if (modo == ModoEdicion::Anadir) {
        t.Append();
        const tOpciones &o = Opciones();
        if (o.TipoPeriodo() > 0)
            t.FijarEntero(QStringLiteral("pTipoPeriodico"), o.TipoPeriodo());
        if (o.FechaHoyPeriodicos())
            t.FijarFecha(QStringLiteral("FechaInicio"), Hoy());
        t.FijarEntero(QStringLiteral("Frecuencia"), qMax(1, o.Frecuencia()));
        if (o.FechaHoyPeriodicos() && o.TipoPeriodo() > 0) {
            const QDate fin = PasoCalendario(Hoy(), o.TipoPeriodo(), qMax(1, o.Frecuencia()));
            if (fin.isValid())
                t.FijarFecha(QStringLiteral("FechaFin"), fin);
        }
        ValoresNuevos();
        return;
    }
    // Editing and deleting keep the original periodicity values for PeriodicidadCambiada to
    // compare against.
    t.Edit();
    m_tipo = ClaveONulo(t, QStringLiteral("pTipoPeriodico"));
    m_inicio = t.Fecha(QStringLiteral("FechaInicio"));
    m_fin = t.Fecha(QStringLiteral("FechaFin"));
    m_frecuencia = t.Entero(QStringLiteral("Frecuencia"));
    // Deleting disables conversion and detaches and disables the date and calculator buttons, so
    // they cannot write into the record being removed.
    if (modo == ModoEdicion::Eliminar) {
        m_accConvertir->setEnabled(false);
        m_btnFechaIni->FijarEditComp(nullptr);
        m_btnFechaFin->FijarEditComp(nullptr);
        m_btnCalculadora->FijarEditComp(nullptr);
        for (QWidget *b : {static_cast<QWidget *>(m_btnFechaIni), static_cast<QWidget *>(m_btnFechaFin),
                           static_cast<QWidget *>(m_btnCalculadora)})
            b->setEnabled(false);
    }
}

// Only the period type (null counted as -1), the two dates and the frequency count as a
// periodicity change. Amount, concept and account changes do not.
bool tFormEdPeriodico::PeriodicidadCambiada() const
{
    const tTabla &t = Tabla();
    return ClaveONulo(t, QStringLiteral("pTipoPeriodico")) != m_tipo ||
           t.Fecha(QStringLiteral("FechaInicio")) != m_inicio || t.Fecha(QStringLiteral("FechaFin")) != m_fin ||
           t.Entero(QStringLiteral("Frecuencia")) != m_frecuencia;
}

QWidget *tFormEdPeriodico::ControlDeMensaje(const QString &mensaje) const
{
    // The checks run in a fixed order and the first match wins. A message mentioning both
    // frequency and amount therefore focuses the frequency, and a message with no match focuses
    // the description. Subclass versions check their own words first and then fall back here.
    if (mensaje.contains(QLatin1String("frecuencia")))
        return m_editFrecuencia;
    if (mensaje.contains(QLatin1String("importe")))
        return m_editImporte;
    if (mensaje.contains(QLatin1String("fecha de inicio")))
        return m_editFechaIni;
    if (mensaje.contains(QLatin1String("fecha de fin")))
        return m_editFechaFin;
    if (mensaje.contains(QLatin1String("período")))
        return m_luTipoPeriodo;
    return m_editDescripcion;
}

bool tFormEdPeriodico::AntesDeAceptar(ModoEdicion modo)
{
    // Deleting only asks for confirmation. Otherwise, the record read from the table is checked by
    // the service, and an empty message means it passed.
    if (modo == ModoEdicion::Eliminar)
        return ConfirmarEliminar();
    tPeriodico p;
    LeerDatos(p);
    const QString mensaje = tServicioPeriodicos(*FormDatos(), m_clase).Comprobar(p);
    if (!mensaje.isEmpty()) {
        const QString de = Traspaso(m_clase) ? QStringLiteral("Traspaso Periódico") : QStringLiteral("Apunte Periodico");
        MostrarAviso((modo == ModoEdicion::Anadir ? QStringLiteral("Añadir ") : QStringLiteral("Editar ")) + de,
                     mensaje, AvisoError);
        if (QWidget *w = ControlDeMensaje(mensaje))
            w->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // Una primera fecha poco probable (¿2100 por 2010?) se pregunta cuando se escribe.
    if ((modo != ModoEdicion::Editar || p.inicio != m_inicio) &&
        !ConfirmarFechaPocoProbable(p.inicio, m_editFechaIni, windowTitle()))
        return false;
    // This question is reached only when editing, after validation and the start-date check have
    // passed.
    if (modo == ModoEdicion::Editar && PeriodicidadCambiada() &&
        !PedirConfirmacion(QStringLiteral("Editar Apunte Periódico"),
                           QStringLiteral("Ha modificado datos que afectan a la periodicidad del apunte.\r"
                                          "Se generarán de nuevo los apuntes correspondientes.\r"
                                          "¿Desea continuar con los cambios realizados?"),
                           true, BotonesSiNo, AvisoConfirmacion)) {
        // No: se descarta todo lo cambiado y la ventana se cierra.
        reject();
        return false;
    }
    return true;
}

// Saving goes through a new service for this editor's class. Subclasses write their extra fields
// to the table before calling this.
void tFormEdPeriodico::Trabajo(ModoEdicion modo)
{
    tServicioPeriodicos servicio(*FormDatos(), m_clase);
    Grabar(servicio, modo);
}

// Null keys become -1 and a null frequency becomes 0, so the service's check sees missing values
// as those numbers.
void tFormEdPeriodico::LeerDatos(tPeriodico &p) const
{
    const tTabla &t = Tabla();
    p.tipoPeriodo = ClaveONulo(t, QStringLiteral("pTipoPeriodico"));
    p.inicio = t.Fecha(QStringLiteral("FechaInicio"));
    p.fin = t.Fecha(QStringLiteral("FechaFin"));
    p.frecuencia = t.EsNulo(QStringLiteral("Frecuencia")) ? 0 : t.Entero(QStringLiteral("Frecuencia"));
    p.descripcion = t.Texto(QStringLiteral("Descripcion"));
    p.conta = ClaveONulo(t, QStringLiteral("pConta"));
    p.importe = t.Importe(QStringLiteral("Importe"));
    p.concepto = t.Texto(QStringLiteral("Concepto"));
}

// --- Apuntes periódicos ----------------------------------------------------

namespace {

// Window name, titles and help topic for the recurring-entry editor; DefEdTraspasosPer does the
// same for transfers.
tDefEdicion DefEdPeriodicos()
{
    tDefEdicion d;
    d.nombre = QStringLiteral("FormEdPeriodicos");
    d.anadir = QStringLiteral("Añadir Apunte Periódico");
    d.editar = QStringLiteral("Editar Apunte Periodico");
    d.eliminar = QStringLiteral("Eliminar Apunte Periodico");
    d.ayuda = 3240;
    return d;
}

tDefEdicion DefEdTraspasosPer()
{
    tDefEdicion d;
    d.nombre = QStringLiteral("FormEdTraspasosPer");
    d.anadir = QStringLiteral("Añadir Traspaso Periódico");
    d.editar = QStringLiteral("Editar Traspaso Periódico");
    d.eliminar = QStringLiteral("Eliminar Traspaso Periódico");
    d.ayuda = 3640;
    return d;
}

} // namespace

TFormEdPeriodicos::TFormEdPeriodicos(ModoEdicion modo, QWidget *padre)
    : tFormEdPeriodico(tClasePeriodica::Apuntes, FormDatos()->TblPeriodicos, DefEdPeriodicos(), modo, padre)
{
    m_luTipoOperacion = Lista("LuTipoOperacion", QStringLiteral("&Tipo Op."),
                              QStringLiteral("select tipooperacion, indtipooperacion from bdtiposoperacion "
                                             "order by indtipooperacion"),
                              QStringLiteral("TipoOperacion"), QStringLiteral("IndTipoOperacion"),
                              QStringLiteral("pTipoOperacion"));
    m_luClase = Lista("LuClase", QStringLiteral("Cla&se"), QStringLiteral("select clase, indclase from bdclases order by clase"),
                      QStringLiteral("Clase"), QStringLiteral("IndClase"), QStringLiteral("pClase"));
    // The window owns this query and reuses it every time the class changes.
    m_qryGrupos = new tConsulta(FormDatos()->DbVelquin, QStringLiteral("QryGruposEd"), this);
    // The group list starts from a query whose condition matches no rows, starts disabled and is
    // not bound to pGrupo. LuClaseClick reloads it for the chosen class, and Trabajo copies its
    // key to the table.
    m_luGrupo = Lista("LuGrupo", QStringLiteral("&Grupo"),
                      QStringLiteral("select grupo, indgrupo from bdgrupos where 0 order by grupo"),
                      QStringLiteral("Grupo"), QStringLiteral("IndGrupo"), QString());
    m_luGrupo->setEnabled(false);
    CrearImporte(QString());
    m_luConta = Lista("LuConta", QStringLiteral("Conta&bilidad"),
                      QStringLiteral("select conta, indconta from bdcontas order by conta"), QStringLiteral("Conta"),
                      QStringLiteral("IndConta"), QStringLiteral("pConta"));
    m_luCuenta = Lista("LuCuenta", QStringLiteral("C&uenta"),
                       QStringLiteral("select cuenta, indcuenta from bdcuentas order by cuenta"),
                       QStringLiteral("Cuenta"), QStringLiteral("IndCuenta"), QStringLiteral("pCuenta"));
    CrearConceptoYNotas();
    connect(m_luClase, &tComboBusqueda::ClaveCambiada, this, &TFormEdPeriodicos::LuClaseClick);
    Terminar();
}

void TFormEdPeriodicos::LuClaseClick()
{
    // The group shown before the reload is kept only when the class matches the one remembered; a
    // different class clears it to -1. For example, reloading with class 4 again keeps the group,
    // while switching from 4 to 7 empties it. The class key goes into the SQL text as an integer.
    const qint64 clase = m_luClase->Clave();
    const qint64 grupo = m_luGrupo->Clave();
    // La lista de grupos se limita a los de la clase elegida (clave entera en el texto).
    m_qryGrupos->Cerrar();
    m_qryGrupos->FijarSql(QStringList{QStringLiteral("select grupo, indgrupo from bdgrupos"),
                                      QStringLiteral("where pclase = %1").arg(clase), QStringLiteral("order by grupo")});
    m_qryGrupos->Abrir();
    m_luGrupo->Cargar(*m_qryGrupos, QStringLiteral("Grupo"), QStringLiteral("IndGrupo"));
    m_qryGrupos->Cerrar();
    // The group list is enabled only when a class is chosen (key 0 or more) and the window is not
    // deleting.
    m_luGrupo->setEnabled(clase >= 0 && Modo() != ModoEdicion::Eliminar);
    m_luGrupo->FijarClave(clase != m_claseRecordada ? -1 : grupo);
    m_claseRecordada = clase;
    // The OK button is rechecked because the group may just have been cleared.
    Actualizar_Boton_Aceptar();
}

// Each default comes from ClavePorDefecto, combining the diary filter with the options. It is
// written only when it is 0 or more, so -1 leaves the field empty.
void TFormEdPeriodicos::ValoresNuevos()
{
    tTabla &t = Tabla();
    const tOpciones &o = Opciones();
    auto fijar = [&](const char *campo, qint64 valor) {
        if (valor >= 0)
            t.FijarEntero(QString::fromLatin1(campo), valor);
    };
    const tFiltroApuntes &f = FiltroDiario();
    fijar("pTipoOperacion", ClavePorDefecto(f.tipoOperacion, o.TipoOperacionApuntes()));
    fijar("pClase", ClavePorDefecto(f.clase, o.ClaseApuntes()));
    fijar("pConta", ClavePorDefecto(f.conta, o.ContaApuntes()));
    fijar("pCuenta", ClavePorDefecto(f.cuenta, o.CuentaApuntes()));
}

void TFormEdPeriodicos::PrepararModo(ModoEdicion modo)
{
    // The base prepares the record first. The remembered class is then set to the record's class
    // before LuClaseClick runs, so the list holds that class's groups without being cleared. After
    // that the group is set: the filter or options default when adding, the stored pGrupo
    // otherwise.
    tFormEdPeriodico::PrepararModo(modo);
    const tTabla &t = Tabla();
    m_claseRecordada = ClaveONulo(t, QStringLiteral("pClase"));
    m_luClase->FijarClave(m_claseRecordada);
    LuClaseClick();
    m_luGrupo->FijarClave(modo == ModoEdicion::Anadir ? ClavePorDefecto(FiltroDiario().grupo, Opciones().GrupoApuntes())
                                             : ClaveONulo(t, QStringLiteral("pGrupo")));
}

void TFormEdPeriodicos::LeerDatos(tPeriodico &p) const
{
    tFormEdPeriodico::LeerDatos(p);
    const tTabla &t = Tabla();
    p.cuenta = ClaveONulo(t, QStringLiteral("pCuenta"));
    p.tipoOperacion = ClaveONulo(t, QStringLiteral("pTipoOperacion"));
    p.clase = ClaveONulo(t, QStringLiteral("pClase"));
    // The group is read from the unbound list, not the table, because the table receives it only
    // in Trabajo.
    p.grupo = m_luGrupo->Clave();
}

QWidget *TFormEdPeriodicos::ControlDeMensaje(const QString &mensaje) const
{
    // First match wins, and these words are checked before the base class's words.
    if (mensaje.contains(QLatin1String("contabilidad")))
        return m_luConta;
    if (mensaje.contains(QLatin1String("cuenta")))
        return m_luCuenta;
    if (mensaje.contains(QLatin1String("grupo")))
        return m_luGrupo;
    if (mensaje.contains(QLatin1String("clase")))
        return m_luClase;
    if (mensaje.contains(QLatin1String("operación")))
        return m_luTipoOperacion;
    return tFormEdPeriodico::ControlDeMensaje(mensaje);
}

void TFormEdPeriodicos::Trabajo(ModoEdicion modo)
{
    // When deleting, the group is not copied to the table.
    if (modo != ModoEdicion::Eliminar)
        Tabla().FijarEntero(QStringLiteral("pGrupo"), m_luGrupo->Clave());
    tFormEdPeriodico::Trabajo(modo);
}

// --- Traspasos periódicos --------------------------------------------------

TFormEdTraspasosPer::TFormEdTraspasosPer(ModoEdicion modo, QWidget *padre)
    : tFormEdPeriodico(tClasePeriodica::Traspasos, FormDatos()->TblTraspasosPer, DefEdTraspasosPer(), modo, padre)
{
    CrearImporte(QStringLiteral("Importe del traspaso"));
    m_luConta = Lista("LuConta", QStringLiteral("Conta&bilidad"),
                      QStringLiteral("select conta, indconta from bdcontas order by conta"), QStringLiteral("Conta"),
                      QStringLiteral("IndConta"), QStringLiteral("pConta"));
    // The same account query fills both lists, which are bound to the sending and receiving
    // fields.
    const QString cuentas = QStringLiteral("select cuenta, indcuenta from bdcuentas order by cuenta");
    m_luCuentaEnv = Lista("LuCuentaEnv", QStringLiteral("C&uenta Env."), cuentas, QStringLiteral("Cuenta"),
                          QStringLiteral("IndCuenta"), QStringLiteral("pCuentaEnv"));
    m_luCuentaEnv->setToolTip(QStringLiteral("Seleccionar cuenta origen del traspaso"));
    m_luCuentaRec = Lista("LuCuentaRec", QStringLiteral("Cu&enta Rec."), cuentas, QStringLiteral("Cuenta"),
                          QStringLiteral("IndCuenta"), QStringLiteral("pCuentaRec"));
    m_luCuentaRec->setToolTip(QStringLiteral("Seleccionar cuenta destino del traspaso"));
    CrearConceptoYNotas();
    Terminar();
}

void TFormEdTraspasosPer::ValoresNuevos()
{
    tTabla &t = Tabla();
    const tOpciones &o = Opciones();
    const tFiltroApuntes &f = FiltroDiario();
    // Accounting and the sending account may come from the diary filter. The concept is always
    // written from the options, even when that value is empty.
    if (const qint64 conta = ClavePorDefecto(f.conta, o.ContaTraspasos()); conta >= 0)
        t.FijarEntero(QStringLiteral("pConta"), conta);
    // La cuenta de recepción nunca sale del filtro del diario.
    if (const qint64 envio = ClavePorDefecto(f.cuenta, o.CuentaOrigenTraspasos()); envio >= 0)
        t.FijarEntero(QStringLiteral("pCuentaEnv"), envio);
    if (o.CuentaDestinoTraspasos() >= 0)
        t.FijarEntero(QStringLiteral("pCuentaRec"), o.CuentaDestinoTraspasos());
    t.FijarTexto(QStringLiteral("Concepto"), o.ConceptoTraspasos());
}

void TFormEdTraspasosPer::LeerDatos(tPeriodico &p) const
{
    tFormEdPeriodico::LeerDatos(p);
    const tTabla &t = Tabla();
    p.cuentaEnvio = ClaveONulo(t, QStringLiteral("pCuentaEnv"));
    p.cuentaRecepcion = ClaveONulo(t, QStringLiteral("pCuentaRec"));
}

QWidget *TFormEdTraspasosPer::ControlDeMensaje(const QString &mensaje) const
{
    if (mensaje.contains(QLatin1String("contabilidad")))
        return m_luConta;
    // "recepción elegida" is checked before the generic "cuenta", so messages about the receiving
    // account focus that list. Any other account message goes to the sending account.
    if (mensaje.contains(QLatin1String("recepción elegida")))
        return m_luCuentaRec;
    if (mensaje.contains(QLatin1String("cuenta")))
        return m_luCuentaEnv;
    return tFormEdPeriodico::ControlDeMensaje(mensaje);
}

} // namespace velquin
