/*
 * Edits one diary entry in a dialog built on tFormEdCatalogo, in add, copy, edit or delete mode;
 * it also offers helpers to filter the editor table to one record and to convert a typed amount
 * from the alternative currency. The constructor filters the editor table to the diary's current
 * entry, builds the lookup lists, boxes and actions, and binds them to fields. PrepararModo then
 * appends a new record or opens the existing one. AntesDeAceptar checks the amount and the date
 * and, for transfers, may set m_separarTraspaso, which Trabajo uses when it writes the values from
 * ApunteEscrito through tServicioApuntes. AlCerrar clears the filter and moves the diary to the
 * entry that was worked on.
 */
#include "gui/apuntes/TFormEdApuntes.h"

#include <cmath>
#include <QAction>
#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include "core/comun/Avisos.h"
#include "core/comun/Excepcion.h"
#include "core/comun/FormatosPrograma.h"
#include "core/opciones/Opciones.h"
#include "core/comun/Reloj.h"
#include "core/comun/UtilSistema.h"
#include "core/bd/Consulta.h"
#include "core/bd/Tabla.h"
#include "core/datos/ModuloDatos.h"
#include "core/apuntes/ServicioApuntes.h"
#include "gui/comun/ComboBusqueda.h"
#include "gui/comun/EnlaceCampos.h"
#include "gui/comun/Iconos.h"
#include "gui/comun/UtilVentanas.h"
#include "gui/catalogos/TFormClases.h"
#include "gui/catalogos/TFormGrupos.h"
#include "gui/apuntes/ModoApunte.h"
#include "gui/apuntes/TFormApuntes.h"
#include "gui/calculadora/tBotonCalculadora.h"
#include "gui/comun/tBotonFecha.h"

namespace velquin {

namespace {

// La copia se graba como un alta.
ModoEdicion ModoDeEdicion(ModoApunte modo)
{
    switch (modo) {
    case ModoApunte::Editar: return ModoEdicion::Editar;
    case ModoApunte::Eliminar: return ModoEdicion::Eliminar;
    default: return ModoEdicion::Anadir;
    }
}

// Window titles and help for the base editor, one title per edit mode, under the form's object
// name.
tDefEdicion DefEdApuntes()
{
    tDefEdicion d;
    d.nombre = QStringLiteral("FormEdApuntes");
    d.anadir = QStringLiteral("Añadir Apunte");
    d.editar = QStringLiteral("Editar Apunte");
    d.eliminar = QStringLiteral("Eliminar Apunte");
    d.copiar = QStringLiteral("Copiar Apunte");
    d.ayuda = TFormEdApuntes::kAyuda;
    return d;
}

// A flat tool button driven by its action, so enabling or disabling the action also enables or
// disables the button. NoFocus keeps it from taking keyboard focus.
QToolButton *BotonAccion(QWidget *padre, const char *nombre, QAction *accion)
{
    auto *b = new QToolButton(padre);
    b->setObjectName(QString::fromLatin1(nombre));
    b->setDefaultAction(accion);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Importe en moneda principal con los decimales de la moneda del sistema.
Dinero ImporteMonedaPrincipal(double valor)
{
    // The amount is built from ten-thousandths, so at most 4 decimals can be kept.
    const int decimales = qBound(0, FormatoMonedaSistema().decimales, 4);
    const double escala = std::pow(10.0, decimales);
    // Example with 2 decimals: 12.345 gives llround(1234.5) = 1235 (halves round away from zero),
    // times 100 = 123500 ten-thousandths, which is 12.35.
    return Dinero::DesdeDiezmilesimas(std::llround(valor * escala) * qint64(std::pow(10.0, 4 - decimales)));
}

} // namespace

void LimitarTablaEditor(tTabla &tabla, qint64 id)
{
    // An id of 0 or less becomes -1, so the filter always holds a number.
    tabla.AplicarFiltro(QStringLiteral("(idregistro = %1)").arg(id > 0 ? id : -1));
}

void SoltarTablaEditor(tTabla &tabla)
{
    // Blocking the table's signals keeps the filter change from reaching its listeners.
    const QSignalBlocker bloqueo(&tabla);
    tabla.FijarFiltro(QString());
    tabla.FijarFiltrado(false);
}

QAction *CrearAccionConvertirMoneda(QWidget *ventana)
{
    auto *a = new QAction(IconoTema({"view-currency-list", "format-currency", "accessories-calculator"}),
                          QStringLiteral("Convertir a moneda principal"), ventana);
    a->setObjectName(QStringLiteral("AccConvertirMonedaPpal"));
    a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    a->setToolTip(QStringLiteral("Convertir a moneda principal"));
    a->setStatusTip(QStringLiteral("Convertir un valor en moneda alternativa a su equivalente en moneda principal"));
    ventana->addAction(a);
    return a;
}

QToolButton *CrearBotonConvertirMoneda(QWidget *padre, QAction *accion)
{
    return BotonAccion(padre, "BtnConvertirMonedaPpal", accion);
}

// Returns false, and leaves *resultado unchanged, when no currency is configured, the box is
// empty, the factor is negative or the text is not a number. Only a missing configuration gets a
// notice from this function.
bool ConvertirAMonedaPrincipal(QLineEdit *caja, Dinero *resultado)
{
    const tOpciones &o = Opciones();
    const double factor = o.FactorMonedaAlternativa();
    if (!o.MonedaIniciada() || factor == 0.0) {
        MostrarAviso(QStringLiteral("Conversión de moneda"),
                     QStringLiteral("Para utilizar la conversión de monedas se debe configurar\r"
                                    "antes una moneda alternativa en las Opciones del programa."),
                     AvisoError);
        return false;
    }
    caja->setFocus(Qt::OtherFocusReason);
    QString texto = caja->text();
    if (texto.trimmed().isEmpty() || factor < 0)
        return false;
    const QString simbolo = MonedaSistema();
    // The currency symbol and everything after it are dropped, so a typed currency suffix does not
    // stop the number from being read.
    if (!simbolo.isEmpty() && texto.contains(simbolo))
        texto = texto.left(texto.indexOf(simbolo));
    double valor = 0;
    bool vacio = false;
    tClaseAux &aux = tClaseAux::Instancia();
    // An empty value counts as a failure too.
    if (!aux.ComprobarReal(texto, &valor, &vacio) || vacio) {
        aux.LeerValidez();
        return false;
    }
    *resultado = ImporteMonedaPrincipal(valor / factor);
    return true;
}

TFormEdApuntes::TFormEdApuntes(TFormApuntes *diario, ModoApunte modo, QWidget *padre)
    : tFormEdCatalogo(FormDatos()->TblEdApuntes, DefEdApuntes(), ModoDeEdicion(modo), padre ? padre : diario,
                      modo == ModoApunte::Copiar),
      m_diario(diario), m_modoApunte(modo)
{
    TFormDatos *d = FormDatos();
    // La tabla del editor solo ve el apunte del diario: así no lee la lista de todos.
    m_idActual = diario && diario->Tabla().Activa() ? diario->Tabla().IdActual() : 0;
    LimitarTablaEditor(Tabla(), m_idActual);

    QAction *convertir = CrearAccionConvertirMoneda(this);
    connect(convertir, &QAction::triggered, this, &TFormEdApuntes::AccConvertirMonedaPpalExecute);
    auto *grupos = new QAction(IconoTema({"view-list-tree", "tag-folder", "document-edit"}),
                               QStringLiteral("Editar grupos"), this);
    grupos->setObjectName(QStringLiteral("AccEditarGrupos"));
    grupos->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    grupos->setToolTip(QStringLiteral("Editar la base de datos de grupos"));
    connect(grupos, &QAction::triggered, this, &TFormEdApuntes::AccEditarGruposExecute);
    auto *clases = new QAction(IconoTema({"view-financial-categories", "tag", "document-edit"}),
                               QStringLiteral("Editar clases"), this);
    clases->setObjectName(QStringLiteral("AccEditarClases"));
    clases->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    clases->setToolTip(QStringLiteral("Editar la base de datos de clases"));
    connect(clases, &QAction::triggered, this, &TFormEdApuntes::AccEditarClasesExecute);
    addActions({grupos, clases});

    QFrame *p = PnlDatos1();
    // Builds each of the five mandatory lookup lists in the first data panel.
    auto lista = [&](const char *nombre, const QString &etiqueta, int ancho) {
        auto *l = new tComboBusqueda(p);
        l->setObjectName(QString::fromLatin1(nombre));
        l->setMinimumWidth(ancho);
        ListaObligatoria(p, l, etiqueta);
        return l;
    };
    m_luTipoOperacion = lista("LuTipoOperacion", QStringLiteral("&Tipo Op."), 160);
    m_luTipoOperacion->setMaxVisibleItems(15);
    m_luTipoOperacion->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_luClase = lista("LuClase", QStringLiteral("Cla&se"), 260);
    m_luGrupo = lista("LuGrupo", QStringLiteral("&Grupo"), 260);
    m_luConta = lista("LuConta", QStringLiteral("Conta&bilidad"), 260);
    m_luCuenta = lista("LuCuenta", QStringLiteral("C&uenta"), 260);
    m_btnEdClases = BotonAccion(p, "BtnEdClases", clases);
    m_btnEdGrupos = BotonAccion(p, "BtnEdGrupos", grupos);
    ConBotones(m_luClase, {m_btnEdClases});
    ConBotones(m_luGrupo, {m_btnEdGrupos});

    m_editFecha = Caja(p, "EditFecha", QStringLiteral("&Fecha"), QStringLiteral("Fecha"), true, 100);
    m_btnFecha = new tBotonFecha(p);
    m_btnFecha->setObjectName(QStringLiteral("BtnFecha"));
    m_btnFecha->FijarEditComp(m_editFecha);
    ConBotones(m_editFecha, {m_btnFecha});

    m_editImporte = Caja(p, "EditImporte", QStringLiteral("&Importe"), QStringLiteral("Importe"), true, 130);
    m_editImporte->setMaxLength(kLargoCajaImporte);
    m_editImporte->setAlignment(Qt::AlignLeft);
    PrepararCampoNumerico(m_editImporte, true, false);
    m_btnCalculadora = new tBotonCalculadora(p);
    m_btnCalculadora->setObjectName(QStringLiteral("BtnCalculadora"));
    m_btnCalculadora->FijarEditComp(m_editImporte);
    m_btnConvertir = CrearBotonConvertirMoneda(p, convertir);
    ConBotones(m_editImporte, {m_btnCalculadora, m_btnConvertir});

    m_editConcepto = Caja(p, "EditConcepto", QStringLiteral("Conce&pto"), QStringLiteral("Concepto"), false);
    m_memoNotas = Memo(p, "MemoNotas", QStringLiteral("&Notas"), QStringLiteral("mNotas"));

    // Listas: las de tipos, contabilidades, cuentas y clases, de sus tablas; la de grupos, de la clase elegida.
    m_luTipoOperacion->Cargar(d->TblTiposOperacion, QStringLiteral("TipoOperacion"), QStringLiteral("IndTipoOperacion"));
    m_luClase->Cargar(d->TblClases, QStringLiteral("Clase"), QStringLiteral("IndClase"));
    m_luConta->Cargar(d->TblContas, QStringLiteral("Conta"), QStringLiteral("IndConta"));
    m_luCuenta->Cargar(d->TblCuentas, QStringLiteral("Cuenta"), QStringLiteral("IndCuenta"));
    // The group query stays closed until a class is known; CargarGrupos fills it.
    m_qryGrupos = new tConsulta(d->DbVelquin, QStringLiteral("QryGruposEdApuntes"), this);
    // The group list is not bound to a field; ApunteEscrito reads its key directly.
    Enlace()->Enlazar(m_luTipoOperacion, QStringLiteral("pTipoOperacion"));
    Enlace()->Enlazar(m_luClase, QStringLiteral("pClase"));
    Enlace()->Enlazar(m_luConta, QStringLiteral("pConta"));
    Enlace()->Enlazar(m_luCuenta, QStringLiteral("pCuenta"));
    // Choosing a class reloads the groups; the other lists only refresh the Accept button.
    connect(m_luClase, &QComboBox::activated, this, &TFormEdApuntes::LuClaseClick);
    for (tComboBusqueda *l : {m_luTipoOperacion, m_luGrupo, m_luConta, m_luCuenta})
        connect(l, &QComboBox::activated, this, &TFormEdApuntes::Actualizar_Boton_Aceptar);
    // Groups stay disabled until a class is known.
    m_luGrupo->setEnabled(false);
    Terminar();
}

TFormEdApuntes::~TFormEdApuntes() = default;

QAction *TFormEdApuntes::Accion(const QString &nombre) const
{
    // Searches direct children only, which are the actions created with this window as parent.
    return findChild<QAction *>(nombre, Qt::FindDirectChildrenOnly);
}

QWidget *TFormEdApuntes::ControlInicial() const
{
    return m_editFecha;
}

qint64 TFormEdApuntes::ClaveOpciones(qint64 filtro, qint32 porDefecto) const
{
    // A filter value of 0 or more wins over the option default. For example, filter -1 with
    // default 3 gives 3.
    return filtro >= 0 ? filtro : qint64(porDefecto);
}

void TFormEdApuntes::CargarGrupos(qint64 clase)
{
    if (m_qryGrupos->Activa())
        m_qryGrupos->Cerrar();
    // The class key goes into the SQL as a decimal number.
    m_qryGrupos->FijarSql(QStringList{QStringLiteral("select grupo, indgrupo from bdgrupos"),
                                      QStringLiteral("where pclase = ") + QString::number(clase),
                                      QStringLiteral("order by grupo")});
    m_qryGrupos->Abrir();
    m_luGrupo->Cargar(*m_qryGrupos, QStringLiteral("Grupo"), QStringLiteral("IndGrupo"));
}

void TFormEdApuntes::PrepararModo(ModoEdicion)
{
    const ModoApunte modo = m_modoApunte;
    tTabla &t = Tabla();
    const tOpciones &o = Opciones();
    if (modo == ModoApunte::Anadir) {
        t.Append();
        if (o.FechaHoyApuntes())
            t.FijarFecha(QStringLiteral("Fecha"), Hoy());
        const tFiltroApuntes f = m_diario ? m_diario->Filtro() : tFiltroApuntes();
        auto poner = [&](const QString &campo, qint64 clave) {
            // A negative key leaves the field as Append left it.
            if (clave >= 0)
                t.FijarEntero(campo, clave);
        };
        poner(QStringLiteral("pTipoOperacion"), ClaveOpciones(f.tipoOperacion, o.TipoOperacionApuntes()));
        poner(QStringLiteral("pClase"), ClaveOpciones(f.clase, o.ClaseApuntes()));
        // Runs after pClase is set, so the groups of that class are loaded before the group key is
        // set on the next line.
        LuClaseClick();
        m_luGrupo->FijarClave(ClaveOpciones(f.grupo, o.GrupoApuntes()));
        poner(QStringLiteral("pConta"), ClaveOpciones(f.conta, o.ContaApuntes()));
        poner(QStringLiteral("pCuenta"), ClaveOpciones(f.cuenta, o.CuentaApuntes()));
        return;
    }
    // Los demás modos parten del apunte actual del diario.
    if (t.RecordCount() == 0)
        throw ErrorVelquin(QStringLiteral("El apunte %1 no existe.").arg(m_idActual));
    // Because of the filter, the first row is the diary's entry.
    t.First();
    // -1 stands for a null class or group.
    const qint64 clase = t.EsNulo(QStringLiteral("pClase")) ? -1 : t.Entero(QStringLiteral("pClase"));
    const qint64 grupo = t.EsNulo(QStringLiteral("pGrupo")) ? -1 : t.Entero(QStringLiteral("pGrupo"));
    // Copy mode reads the values before Append, which moves to the new empty record. Null values
    // are not copied, and the copy is never marked as reconciled.
    if (modo == ModoApunte::Copiar) {
        const QStringList copiados{QStringLiteral("pTipoOperacion"), QStringLiteral("pConta"),
                                   QStringLiteral("pCuenta"),        QStringLiteral("pClase"),
                                   QStringLiteral("pGrupo"),         QStringLiteral("Fecha"),
                                   QStringLiteral("Concepto"),       QStringLiteral("Importe"),
                                   QStringLiteral("mNotas")};
        QVariantList valores;
        for (const QString &c : copiados)
            valores << t.Valor(c);
        t.Append();
        for (int i = 0; i < copiados.size(); ++i)
            if (valores[i].isValid() && !valores[i].isNull())
                t.FijarValor(copiados[i], valores[i]);
        t.FijarLogico(QStringLiteral("fConciliado"), false);
    } else {
        // The id and the reconciled flag are kept for ApunteEscrito and the transfer checks.
        m_id = t.IdActual();
        t.Edit();
        m_conciliado = t.Logico(QStringLiteral("fConciliado"));
    }
    if (clase >= 0)
        CargarGrupos(clase);
    // Set even when there is no class; -1 clears the group for a null group.
    m_luGrupo->FijarClave(grupo);
    m_luGrupo->setEnabled(clase >= 0);
    // Remembered so that a later LuClaseClick with the same class keeps the group.
    m_claseRecordada = clase;
    if (modo == ModoApunte::Eliminar) {
        // Delete mode disables the three actions, and with them their buttons, and unhooks the
        // date and calculator buttons from their boxes.
        for (const char *a : {"AccConvertirMonedaPpal", "AccEditarClases", "AccEditarGrupos"})
            Accion(QString::fromLatin1(a))->setEnabled(false);
        m_btnFecha->FijarEditComp(nullptr);
        m_btnCalculadora->FijarEditComp(nullptr);
        m_btnFecha->setEnabled(false);
        m_btnCalculadora->setEnabled(false);
    }
}

void TFormEdApuntes::LuClaseClick()
{
    const qint64 clase = m_luClase->Clave();
    if (clase >= 0) {
        // A read failure is reported, and the method still goes on to enable the list and refresh
        // the button.
        try {
            CargarGrupos(clase);
        } catch (const std::exception &e) {
            ReportarError(e, QStringLiteral("Error al leer los grupos."));
        }
        if (!m_luGrupo->isEnabled()) {
            m_luGrupo->setEnabled(true);
            FijarColorFondo(m_luGrupo, Colores::Editable);
        }
    }
    // A new class clears the group, since each group belongs to one class. Choosing the same class
    // again keeps it.
    if (clase != m_claseRecordada)
        m_luGrupo->FijarClave(-1);
    m_claseRecordada = clase;
    Actualizar_Boton_Aceptar();
}

void TFormEdApuntes::AccEditarClasesExecute()
{
    if (m_modoApunte == ModoApunte::Eliminar)
        return;
    m_luClase->setFocus(Qt::OtherFocusReason);
    // The name is remembered rather than the key, because the class list is rebuilt after editing.
    const QString nombre = m_luClase->HayClave() ? m_luClase->currentText() : QString();
    {
        // The scope destroys the class editor before the list is reloaded.
        TFormClases ventana(this);
        ventana.exec();
    }
    TFormDatos *d = FormDatos();
    m_luClase->Cargar(d->TblClases, QStringLiteral("Clase"), QStringLiteral("IndClase"));
    // pClase is cleared, then set again only if a class with the same name still exists. For
    // example, after a rename the field stays null.
    Tabla().FijarNulo(QStringLiteral("pClase"));
    if (!nombre.isEmpty() && d->TblClases.Activa()) {
        const QVariant ind = d->TblClases.Lookup({QStringLiteral("Clase")}, {nombre}, QStringLiteral("IndClase"));
        if (ind.isValid())
            Tabla().FijarEntero(QStringLiteral("pClase"), ind.toLongLong());
    }
    Actualizar_Boton_Aceptar();
    // Tells the diary that its class data may have changed.
    if (m_diario)
        m_diario->ClasesModificadas = true;
}

void TFormEdApuntes::AccEditarGruposExecute()
{
    if (m_modoApunte == ModoApunte::Eliminar)
        return;
    QString nombre;
    if (m_luGrupo->isEnabled()) {
        m_luGrupo->setFocus(Qt::OtherFocusReason);
        nombre = m_luGrupo->HayClave() ? m_luGrupo->currentText() : QString();
    }
    {
        // Opens the group editor for the current class key, which is negative when no class is
        // chosen.
        TFormGrupos ventana(m_luClase->Clave(), this);
        ventana.exec();
    }
    // Reloaded only when a class is chosen. The key is reset, then the old name is looked up with
    // case sensitivity; if findText gives -1, nothing is selected.
    if (m_luGrupo->isEnabled() && m_luClase->HayClave()) {
        CargarGrupos(m_luClase->Clave());
        m_luGrupo->FijarClave(-1);
        if (!nombre.isEmpty())
            m_luGrupo->setCurrentIndex(m_luGrupo->findText(nombre, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    }
    Actualizar_Boton_Aceptar();
    if (m_diario)
        m_diario->GruposModificados = true;
}

void TFormEdApuntes::AccConvertirMonedaPpalExecute()
{
    Dinero importe;
    // Written only while the record is being edited.
    if (ConvertirAMonedaPrincipal(m_editImporte, &importe) && Tabla().EnEdicion())
        Tabla().FijarImporte(QStringLiteral("Importe"), importe);
}

bool TFormEdApuntes::AntesDeAceptar(ModoEdicion)
{
    const ModoApunte modo = m_modoApunte;
    // Delete mode only asks for confirmation.
    if (modo == ModoApunte::Eliminar)
        return ConfirmarEliminarApunte();
    const QVariant importe = Tabla().Valor(QStringLiteral("Importe"));
    // A null amount, or one not above zero, is refused.
    if (!importe.isValid() || importe.isNull() || importe.value<Dinero>() <= Dinero()) {
        MostrarAviso(modo == ModoApunte::Editar ? QStringLiteral("Editar Apunte") : QStringLiteral("Añadir Apunte"),
                     QStringLiteral("El importe debe ser mayor que cero."), AvisoError);
        m_editImporte->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // Una fecha poco probable (¿2100 por 2010?) se pregunta al escribirla, no al volver a guardar.
    const QDate fecha = Tabla().Fecha(QStringLiteral("Fecha"));
    const bool nueva = modo != ModoApunte::Editar ||
                       Tabla().ValorEnFila(Tabla().RecNo(), QStringLiteral("Fecha")).toDate() != fecha;
    if (nueva && !ConfirmarFechaPocoProbable(fecha, m_editFecha, windowTitle()))
        return false;
    // Only edits go on to the transfer checks; add and copy stop here.
    return modo != ModoApunte::Editar || ConfirmarCambioTraspaso();
}

namespace {

// "(cuenta "Ahorro", 05/01/2024)": dónde está el otro apunte de un traspaso.
QString DondeEsta(const tApunte &a)
{
    // Looks up the account name by its key for the message. The date uses the program's text
    // format.
    TFormDatos *d = FormDatos();
    tUsoConexion uso(d->DbVelquin);
    const QString cuenta =
        d->DbVelquin.ValorUnico(QStringLiteral("SELECT Cuenta FROM BdCuentas WHERE IndCuenta = ?1"), {a.cuenta}).toString();
    return QStringLiteral("(cuenta \"%1\", %2)").arg(cuenta, FechaATexto(a.fecha));
}

} // namespace

bool TFormEdApuntes::ConfirmarCambioTraspaso()
{
    // Reset on every attempt, so an earlier accepted-then-failed check does not separate the pair.
    m_separarTraspaso = false;
    tServicioApuntes servicio(*FormDatos());
    tApunte antes, otro;
    if (!servicio.Leer(m_id, antes))
        return true; // el servicio dirá que ya no existe
    const tApunte nuevo = ApunteEscrito();
    const QString titulo = QStringLiteral("Editar Apunte");
    // A positive id means the entry has a partner in a transfer.
    const qint64 pareja = servicio.Pareja(m_id);
    if (pareja > 0 && servicio.Leer(pareja, otro)) {
        // Changing the type, class or group breaks the pair. After confirmation, Trabajo separates
        // the two before writing.
        if (nuevo.tipo != antes.tipo || nuevo.clase != antes.clase || nuevo.grupo != antes.grupo) {
            if (!PedirConfirmacion(titulo,
                                   QStringLiteral("Este apunte es uno de los dos de un traspaso. Con otro tipo, clase o "
                                                  "grupo deja de serlo: el otro apunte %1 no cambia y los dos quedan "
                                                  "separados.\r\r¿Desea guardar el cambio?")
                                       .arg(DondeEsta(otro)),
                                   true, BotonesSiNo, AvisoConfirmacion))
                return false;
            m_separarTraspaso = true;
            return true;
        }
        if (nuevo.cuenta == antes.cuenta)
            return true; // importe, concepto, notas y fecha cambian en los dos
        // Moving this entry to the partner's account would put both sides in the same account.
        if (nuevo.cuenta == otro.cuenta) {
            MostrarAviso(titulo, QStringLiteral("La cuenta de envío y la cuenta de recepción deben ser distintas."),
                         AvisoError);
            m_luCuenta->setFocus(Qt::OtherFocusReason);
            return false;
        }
        return PedirConfirmacion(titulo,
                                 QStringLiteral("Este apunte es uno de los dos de un traspaso: el importe, el concepto, "
                                                "las notas y la fecha cambian también en el otro apunte %1, pero la "
                                                "cuenta solo cambia en este.\r\r¿Desea cambiar la cuenta de este "
                                                "apunte?")
                                     .arg(DondeEsta(otro)),
                                 false, BotonesSiNo, AvisoConfirmacion);
    }
    // Traspaso grabado sin pareja: solo cambia este apunte.
    const bool cambia = nuevo.fecha != antes.fecha || nuevo.conta != antes.conta || nuevo.cuenta != antes.cuenta ||
                        nuevo.tipo != antes.tipo || nuevo.clase != antes.clase || nuevo.grupo != antes.grupo ||
                        nuevo.importe != antes.importe || nuevo.concepto != antes.concepto ||
                        nuevo.notas != antes.notas;
    // Without a partner, an unchanged entry or one that is not from a transfer is saved without a
    // question.
    if (!cambia || !servicio.EsDeTraspaso(antes))
        return true;
    return PedirConfirmacion(titulo,
                             QStringLiteral("Este apunte es de un traspaso grabado sin su pareja: el otro apunte del "
                                            "traspaso no cambia.\r\r¿Desea guardar el cambio solo en este apunte?"),
                             false, BotonesSiNo, AvisoAtencion);
}

bool TFormEdApuntes::ConfirmarEliminarApunte()
{
    QString texto = QStringLiteral("¿Desea ELIMINAR el registro actual?");
    tServicioApuntes servicio(*FormDatos());
    tApunte antes, otro;
    const qint64 pareja = servicio.Pareja(m_id);
    // With a partner, the message warns that both entries are deleted. A transfer entry without a
    // partner gets a note that only this one goes.
    if (pareja > 0 && servicio.Leer(pareja, otro))
        texto += QStringLiteral("\r\rEs uno de los dos apuntes de un traspaso: también se eliminará el otro apunte %1.")
                     .arg(DondeEsta(otro));
    else if (servicio.Leer(m_id, antes) && servicio.EsDeTraspaso(antes))
        texto += QStringLiteral("\r\rEs un apunte de un traspaso grabado sin su pareja: el otro apunte del traspaso "
                                "no se elimina.");
    return PedirConfirmacion(QStringLiteral("Eliminar Registro"), texto, true, BotonesSiNo, AvisoConfirmacion);
}

// Gathers the entry from the editor table fields, except the group, which comes from the list key,
// and the reconciled flag, which is kept only in edit mode.
tApunte TFormEdApuntes::ApunteEscrito() const
{
    const tTabla &t = Tabla();
    tApunte a;
    a.id = m_id;
    a.fecha = t.Fecha(QStringLiteral("Fecha"));
    a.conta = t.Entero(QStringLiteral("pConta"));
    a.cuenta = t.Entero(QStringLiteral("pCuenta"));
    a.tipo = t.Entero(QStringLiteral("pTipoOperacion"));
    a.clase = t.Entero(QStringLiteral("pClase"));
    a.grupo = m_luGrupo->Clave();
    a.concepto = t.Texto(QStringLiteral("Concepto"));
    a.importe = t.Importe(QStringLiteral("Importe"));
    a.conciliado = m_modoApunte == ModoApunte::Editar ? m_conciliado : false;
    a.notas = t.Texto(QStringLiteral("mNotas"));
    return a;
}

void TFormEdApuntes::Trabajo(ModoEdicion)
{
    tServicioApuntes servicio(*FormDatos());
    switch (m_modoApunte) {
    case ModoApunte::Anadir:
    case ModoApunte::Copiar:
        // The new id is kept so AlCerrar can move the diary to it.
        m_idActual = servicio.Anadir(ApunteEscrito());
        break;
    case ModoApunte::Editar:
        // Separates first, so Cambiar then writes this entry on its own.
        if (m_separarTraspaso)
            servicio.Separar(m_id);
        servicio.Cambiar(ApunteEscrito());
        m_idActual = m_id;
        break;
    case ModoApunte::Eliminar:
        servicio.Eliminar(m_id);
        break;
    }
}

void TFormEdApuntes::TrasFallo(ModoEdicion)
{
    // After a failure, focus goes to Cancel in delete mode and to the date box otherwise.
    if (m_modoApunte == ModoApunte::Eliminar)
        BtnCancelar()->setFocus(Qt::OtherFocusReason);
    else
        m_editFecha->setFocus(Qt::OtherFocusReason);
}

void TFormEdApuntes::AlCerrar(bool aceptada)
{
    Q_UNUSED(aceptada);
    // Runs whether or not the dialog was accepted, so the filter is always removed. After a
    // cancelled add, m_idActual is still the diary's entry from the constructor, so the diary
    // returns to it.
    SoltarTablaEditor(Tabla());
    // El diario queda en el apunte trabajado (el nuevo, el copiado o el editado).
    if (m_diario && m_modoApunte != ModoApunte::Eliminar) {
        tTabla &diario = m_diario->Tabla();
        if (diario.Activa() && m_idActual > 0)
            diario.IrAMarcador(m_idActual);
    }
}

} // namespace velquin
