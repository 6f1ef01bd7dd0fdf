/*
 * The program options dialog: seven tab pages of controls, loaded from tOpciones, validated and
 * written back on Aceptar. The constructor builds the pages, opens the lookup tables the combos
 * need (noting which ones it opened itself), fills the combos and then the controls. Aceptar runs
 * ComprobarDatos, then MoverCarpetaDatos when the data folder changed, then GuardarOpciones.
 * GuardarOpciones restores the previous option image and access key if anything throws. A newly
 * typed access key waits in m_claveNueva until it is saved and is wiped by OlvidarClaveNueva.
 */
#include "gui/opciones/TFormOpciones.h"

#include <iterator>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTabBar>
#include <QTabWidget>
#include <QTextOption>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/comun/Avisos.h"
#include "core/datos/BloqueoCarpeta.h"
#include "core/comun/Dialogos.h"
#include "core/comun/Entorno.h"
#include "core/comun/Excepcion.h"
#include "core/datos/FicherosDatos.h"
#include "core/comun/FormatosPrograma.h"
#include "core/opciones/Opciones.h"
#include "core/comun/Reloj.h"
#include "core/comun/TextosFijos.h"
#include "core/comun/UtilSistema.h"
#include "core/bd/Conexion.h"
#include "core/bd/Consulta.h"
#include "core/copias/CopiaSeguridad.h"
#include "core/mantenimiento/CambioCarpeta.h"
#include "core/datos/ModuloDatos.h"
#include "gui/comun/ComboBusqueda.h"
#include "gui/comun/Iconos.h"
#include "gui/acceso/TFormEdClaveAcceso.h"
#include "gui/acceso/TFormPassword.h"
#include "gui/comun/UtilVentanas.h"

namespace velquin {

namespace {

// Fixed client size; the constructor also uses half of each value to centre the dialog on the
// screen.
constexpr int kAnchoCliente = 483;
constexpr int kAltoCliente = 457;

QString TituloAviso()
{
    return QStringLiteral("Aviso Opciones");
}

// Los memos de carpetas no admiten saltos de línea: Intro no escribe nada en ellos.
class tFiltroIntro : public QObject {
public:
    using QObject::QObject;

protected:
    // Consumes Return and Enter key presses on the objects it is installed on. Returning true
    // stops the event, so no newline reaches the memo; every other event takes the normal path.
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (evento->type() == QEvent::KeyPress) {
            const int tecla = static_cast<QKeyEvent *>(evento)->key();
            if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter)
                return true;
        }
        return QObject::eventFilter(objeto, evento);
    }
};

// Pestañas algo más juntas, para que las siete quepan en el ancho del diálogo.
class tEstiloPestanyas : public QProxyStyle {
public:
    // Wraps a fresh instance of the current application style, created by its name, and parents
    // the proxy to the dialog so it is deleted with it.
    explicit tEstiloPestanyas(QObject *padre) : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
    {
        setParent(padre);
    }
    int pixelMetric(PixelMetric metrica, const QStyleOption *opcion, const QWidget *widget) const override
    {
        // Only the horizontal tab padding changes, to 14 pixels; every other metric comes from the
        // base style.
        if (metrica == PM_TabBarTabHSpace)
            return 14;
        return QProxyStyle::pixelMetric(metrica, opcion, widget);
    }
};

QCheckBox *Casilla(QWidget *padre, const char *nombre, const QString &texto)
{
    auto *c = new QCheckBox(texto, padre);
    c->setObjectName(QString::fromLatin1(nombre));
    return c;
}

// Integer boxes are limited to 6 characters by default; decimal boxes get no length limit here.
// Both are right-aligned and 70 pixels wide.
QLineEdit *CajaNumerica(QWidget *padre, const char *nombre, bool decimales)
{
    auto *e = new QLineEdit(padre);
    e->setObjectName(QString::fromLatin1(nombre));
    PrepararCampoNumerico(e, decimales, false);
    if (!decimales)
        e->setMaxLength(6);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    e->setFixedWidth(70);
    return e;
}

// The buddy makes the & shortcut in the label move focus to companero; passing null leaves the
// label without one.
QLabel *Etiqueta(QWidget *padre, const QString &texto, QWidget *companero)
{
    auto *l = new QLabel(texto, padre);
    if (companero)
        l->setBuddy(companero);
    return l;
}

// Texto explicativo de las páginas de valores por defecto.
QLabel *Explicacion(QWidget *padre, const QString &texto)
{
    auto *l = new QLabel(texto, padre);
    l->setWordWrap(true);
    l->setObjectName(QStringLiteral("LblExplicacion"));
    return l;
}

// Trims the text and returns porDefecto for empty or non-numeric input; for example, "  12 " gives
// 12 and "abc" gives porDefecto.
qint32 Entero(const QLineEdit *caja, qint32 porDefecto)
{
    bool ok = false;
    const int v = caja->text().trimmed().toInt(&ok);
    return ok ? v : porDefecto;
}

// The program locale without group separators, so a factor such as 1234.5 is printed with no
// thousands mark, which fits the digits-only field.
QLocale LocaleFactor()
{
    QLocale l = LocalePrograma();
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l;
}

} // namespace

// Maps a tab index to its help topic. An index outside the seven entries, including the -1 an
// empty tab widget reports, falls back to the first topic.
int TFormOpciones::TemaAyudaPagina(int pagina)
{
    static const int temas[] = {5040, 5050, 5060, 5070, 5075, 5080, 5100};
    return pagina >= 0 && pagina < int(std::size(temas)) ? temas[pagina] : 5040;
}

TFormOpciones::TFormOpciones(QWidget *padre) : QDialog(padre)
{
    setObjectName(QStringLiteral("FormOpciones"));
    setWindowTitle(TituloPrograma());
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(kAnchoCliente, kAltoCliente);
    // The help context starts as the General page's; the currentChanged connection below keeps it
    // in step with the tab shown.
    setProperty("contextoAyuda", TemaAyudaPagina(PagGeneral));

    // Panel del título.
    auto *titulo = new QLabel(QStringLiteral(" Opciones"), this);
    titulo->setObjectName(QStringLiteral("PnlTitulo"));
    QFont fuenteTitulo = titulo->font();
    fuenteTitulo.setPointSize(fuenteTitulo.pointSize() + 5);
    fuenteTitulo.setBold(true);
    titulo->setFont(fuenteTitulo);
    titulo->setFixedHeight(36);
    titulo->setAutoFillBackground(true);
    titulo->setStyleSheet(QStringLiteral("QLabel#PnlTitulo { color: white; padding-left: 6px; "
                                         "background: qlineargradient(x1:0, y1:0, x2:1, y2:0, "
                                         "stop:0 #1f3f6e, stop:1 #7f9cc4); }"));
    // The icon is a child of the title label; the stretch before it pushes it to the right end, 8
    // pixels from the edge.
    auto *icono = new QLabel(titulo);
    icono->setPixmap(IconoTema({"configure", "preferences-system"}).pixmap(24, 24));
    auto *filaTitulo = new QHBoxLayout(titulo);
    filaTitulo->setContentsMargins(0, 0, 8, 0);
    filaTitulo->addStretch(1);
    filaTitulo->addWidget(icono);

    // Páginas.
    m_pcOpciones = new QTabWidget(this);
    m_pcOpciones->setObjectName(QStringLiteral("pcOpciones"));
    // The order of the addTab calls fixes the page indices that the Pag constants and
    // TemaAyudaPagina rely on, so moving a tab means updating both.
    m_pcOpciones->addTab(CrearPaginaGeneral(), QStringLiteral("&General"));
    m_pcOpciones->addTab(CrearPaginaCopias(), QStringLiteral("Copias &Seg."));
    m_pcOpciones->addTab(CrearPaginaApuntes(), QStringLiteral("A&puntes"));
    m_pcOpciones->addTab(CrearPaginaTraspasos(), QStringLiteral("&Traspasos"));
    m_pcOpciones->addTab(CrearPaginaPeriodicos(), QStringLiteral("P&eriódicos"));
    m_pcOpciones->addTab(CrearPaginaMoneda(), QStringLiteral("&Moneda"));
    m_pcOpciones->addTab(CrearPaginaInformes(), QStringLiteral("In&formes"));
    // The proxy style is applied only to the tab bar; every other widget keeps the normal style.
    m_pcOpciones->tabBar()->setStyle(new tEstiloPestanyas(this));
    connect(m_pcOpciones, &QTabWidget::currentChanged, this,
            [this](int pagina) { setProperty("contextoAyuda", TemaAyudaPagina(pagina)); });

    // Botones.
    m_btnInicializar = new QPushButton(QStringLiteral("Iniciali&zar"), this);
    m_btnInicializar->setObjectName(QStringLiteral("BtnInicializar"));
    m_btnInicializar->setToolTip(QStringLiteral("Establecer los valores de configuración por defecto"));
    m_btnInicializar->setAutoDefault(false);
    m_btnAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    m_btnAceptar->setObjectName(QStringLiteral("BtnAceptar"));
    m_btnAceptar->setToolTip(QStringLiteral("Guardar la configuración actual"));
    // Aceptar is the default button. The other two are not autoDefault, so Enter keeps meaning
    // Aceptar even while they have focus.
    m_btnAceptar->setDefault(true);
    m_btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    m_btnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    m_btnCancelar->setToolTip(QStringLiteral("Salir sin guardar los cambios realizados en la configuración"));
    m_btnCancelar->setAutoDefault(false);
    for (QPushButton *b : {m_btnInicializar, m_btnAceptar, m_btnCancelar})
        b->setMinimumWidth(88);
    connect(m_btnInicializar, &QPushButton::clicked, this, &TFormOpciones::BtnInicializarClick);
    connect(m_btnAceptar, &QPushButton::clicked, this, &TFormOpciones::BtnAceptarClick);
    // Cancel closes without writing anything to the options; any pending key is wiped by the
    // destructor.
    connect(m_btnCancelar, &QPushButton::clicked, this, &QDialog::reject);

    auto *botones = new QHBoxLayout;
    botones->setContentsMargins(8, 0, 8, 0);
    botones->addWidget(m_btnInicializar);
    botones->addStretch(1);
    botones->addWidget(m_btnAceptar);
    botones->addWidget(m_btnCancelar);

    auto *vertical = new QVBoxLayout(this);
    vertical->setContentsMargins(0, 0, 0, 10);
    vertical->setSpacing(8);
    vertical->addWidget(titulo);
    auto *cuerpo = new QVBoxLayout;
    cuerpo->setContentsMargins(8, 0, 8, 0);
    cuerpo->addWidget(m_pcOpciones, 1);
    vertical->addLayout(cuerpo, 1);
    vertical->addLayout(botones);

    // Los memos de carpetas: una ruta en dos líneas como mucho, sin saltos de línea.
    auto *filtroIntro = new tFiltroIntro(this);
    // This must run after every page exists, because the memo and folder-button pointers are only
    // assigned inside CrearPaginaGeneral and CrearPaginaCopias.
    for (QPlainTextEdit *memo : {m_memoCarpetaDatos, m_memoCarpetaCopias}) {
        memo->installEventFilter(filtroIntro);
        // Tab moves to the next control instead of inserting a tab character into the path.
        memo->setTabChangesFocus(true);
        memo->setWordWrapMode(QTextOption::WrapAnywhere);
        // Two text lines plus 14 pixels for frame and margins. WrapAnywhere lets a long path break
        // inside a folder name instead of overflowing.
        memo->setFixedHeight(memo->fontMetrics().lineSpacing() * 2 + 14);
    }
    for (QToolButton *b : {m_btnCarpetaBasesDatos, m_btnCarpetaCopiaSeg}) {
        b->setIcon(IconoTema({"document-open-folder", "folder-open", "folder"}));
        b->setIconSize(QSize(20, 20));
        b->setFixedSize(30, 28);
    }

    // Entrada de datos: resaltado del foco y teclas numéricas.
    EstablecerEdicion(m_pcOpciones);
    ActivarResaltado(m_pcOpciones);

    // The order matters: the tables must be open before the combos load from them, and the combos
    // must hold their items before CargarControles sets keys on them.
    AbrirTablasBusqueda();
    CargarBusquedas();
    CargarControles();
    // Selected after loading, so the dialog always opens on the General page.
    m_pcOpciones->setCurrentIndex(PagGeneral);

    // Centrada en la pantalla.
    if (QScreen *pantalla = padre && padre->screen() ? padre->screen() : QGuiApplication::primaryScreen()) {
        const QRect r = pantalla->availableGeometry();
        move(r.center() - QPoint(kAnchoCliente / 2, kAltoCliente / 2));
    }
}

TFormOpciones::~TFormOpciones()
{
    // Wipes any typed key first. The group query is then released before any table is touched.
    OlvidarClaveNueva();
    m_qryGrupos.reset();
    // Closes only the tables this dialog opened itself. Errors are swallowed because a destructor
    // must not throw.
    for (tTabla *t : std::as_const(m_tablasAbiertas)) {
        try {
            if (t->Activa())
                t->Cerrar();
        } catch (...) {
        }
    }
    // Tables that were open before the dialog and are no longer active are opened again, so the
    // rest of the program finds them as it left them.
    for (tTabla *t : std::as_const(m_tablasYaAbiertas)) {
        try {
            if (!t->Activa())
                t->Abrir();
        } catch (...) {
        }
    }
}

// --------------------------------------------------------------- Páginas

QWidget *TFormOpciones::CrearPaginaGeneral()
{
    auto *pagina = new QWidget;
    pagina->setObjectName(QStringLiteral("tsGeneral"));
    m_checkPresentarBotones = Casilla(pagina, "CheckPresentarBotones", QStringLiteral("M&ostrar barra de botones principal"));
    m_checkRecordarConfigVentanas =
        Casilla(pagina, "CheckRecordarConfigVentanas", QStringLiteral("Recordar co&nfiguración de las ventanas"));
    m_checkReordenacionBd = Casilla(pagina, "CheckReordenacionBd",
                                    QStringLiteral("&Reordenar las bases de datos durante la ejecución del programa"));
    m_checkFiltroFechaAnio = Casilla(pagina, "CheckFiltroFechaAnio",
                                     QStringLiteral("Filtrar ap&untes por el año actual al arrancar el programa"));
    m_checkArrancarIconizado = Casilla(pagina, "CheckArrancarIconizado",
                                       QStringLiteral("Arrancar el programa como icono en la &bandeja del sistema"));

    auto *grupoDatos = new QGroupBox(QStringLiteral("Localización de los datos del programa"), pagina);
    grupoDatos->setObjectName(QStringLiteral("GbCarpetaDatos"));
    m_memoCarpetaDatos = new QPlainTextEdit(grupoDatos);
    m_memoCarpetaDatos->setObjectName(QStringLiteral("MemoCarpetaDatos"));
    m_btnCarpetaBasesDatos = new QToolButton(grupoDatos);
    m_btnCarpetaBasesDatos->setObjectName(QStringLiteral("BtnCarpetaBasesDatos"));
    m_btnCarpetaBasesDatos->setToolTip(QStringLiteral("Seleccionar la carpeta donde se encuentran los datos del programa"));
    auto *filaDatos = new QHBoxLayout(grupoDatos);
    filaDatos->addWidget(m_memoCarpetaDatos, 1);
    filaDatos->addWidget(m_btnCarpetaBasesDatos, 0, Qt::AlignTop);
    connect(m_btnCarpetaBasesDatos, &QToolButton::clicked, this, &TFormOpciones::BtnCarpetaBasesDatosClick);

    auto *grupoClave = new QGroupBox(QStringLiteral("Clave de acceso al programa"), pagina);
    grupoClave->setObjectName(QStringLiteral("GbClaveAcceso"));
    // Its text and tooltip are set later by CargarControles, depending on whether a key already
    // exists.
    m_btnModificarClave = new QPushButton(grupoClave);
    m_btnModificarClave->setObjectName(QStringLiteral("BtnModificarClave"));
    m_btnEliminarClave = new QPushButton(QStringLiteral("E&liminar clave de acceso"), grupoClave);
    m_btnEliminarClave->setObjectName(QStringLiteral("BtnEliminarClave"));
    m_btnEliminarClave->setToolTip(QStringLiteral("Eliminar la clave de acceso al programa"));
    // Neither key button is autoDefault, so Enter still triggers Aceptar while they have focus.
    for (QPushButton *b : {m_btnModificarClave, m_btnEliminarClave}) {
        b->setAutoDefault(false);
        b->setIcon(IconoTema({"dialog-password", "document-encrypt"}));
    }
    auto *filaClave = new QHBoxLayout;
    filaClave->addWidget(m_btnModificarClave, 1);
    filaClave->addWidget(m_btnEliminarClave, 1);
    // Lo que la clave protege y lo que no.
    QLabel *alcance = Explicacion(grupoClave, QStringLiteral("Solo impide abrir el programa: no cifra la carpeta de "
                                                             "datos. Para protegerla, use el cifrado de disco del "
                                                             "sistema y cifre las copias (Copias Seg.)."));
    alcance->setObjectName(QStringLiteral("LblAlcanceClave"));
    auto *columnaClave = new QVBoxLayout(grupoClave);
    columnaClave->addLayout(filaClave);
    columnaClave->addWidget(alcance);
    connect(m_btnModificarClave, &QPushButton::clicked, this, &TFormOpciones::BtnModificarClaveClick);
    connect(m_btnEliminarClave, &QPushButton::clicked, this, &TFormOpciones::BtnEliminarClaveClick);

    auto *v = new QVBoxLayout(pagina);
    v->setContentsMargins(12, 12, 12, 10);
    for (QCheckBox *c : {m_checkPresentarBotones, m_checkRecordarConfigVentanas, m_checkReordenacionBd,
                         m_checkFiltroFechaAnio, m_checkArrancarIconizado})
        v->addWidget(c);
    v->addSpacing(6);
    v->addWidget(grupoDatos);
    v->addWidget(grupoClave);
    v->addStretch(1);
    return pagina;
}

QWidget *TFormOpciones::CrearPaginaCopias()
{
    auto *pagina = new QWidget;
    pagina->setObjectName(QStringLiteral("tsCopiasSeg"));
    auto *grupo = new QGroupBox(QStringLiteral("Carpeta para copias de seguridad"), pagina);
    grupo->setObjectName(QStringLiteral("GbCarpetaCopias"));
    m_memoCarpetaCopias = new QPlainTextEdit(grupo);
    m_memoCarpetaCopias->setObjectName(QStringLiteral("MemoCarpetaCopias"));
    m_btnCarpetaCopiaSeg = new QToolButton(grupo);
    m_btnCarpetaCopiaSeg->setObjectName(QStringLiteral("BtnCarpetaCopiaSeg"));
    m_btnCarpetaCopiaSeg->setToolTip(QStringLiteral("Seleccionar la carpeta donde se guardarán las copias de seguridad"));
    auto *fila = new QHBoxLayout(grupo);
    fila->addWidget(m_memoCarpetaCopias, 1);
    fila->addWidget(m_btnCarpetaCopiaSeg, 0, Qt::AlignTop);
    connect(m_btnCarpetaCopiaSeg, &QToolButton::clicked, this, &TFormOpciones::BtnCarpetaCopiaSegClick);

    m_checkFechaCopiaSeg =
        Casilla(pagina, "CheckFechaCopiaSeg",
                QStringLiteral("Incl&uir la fecha en el nombre de los ficheros de copia de seguridad"));
    m_checkAvisoCopiaSeg =
        Casilla(pagina, "CheckAvisoCopiaSeg",
                QStringLiteral("A&visar al comienzo del programa si hay que hacer copia de seguridad"));
    m_editDiasAvisoCopiaseg = CajaNumerica(pagina, "EditDiasAvisoCopiaseg", false);
    auto *filaDias = new QHBoxLayout;
    filaDias->addWidget(
        Etiqueta(pagina, QStringLiteral("&Días desde la última copia de seguridad para activar aviso"),
                 m_editDiasAvisoCopiaseg));
    filaDias->addStretch(1);
    filaDias->addWidget(m_editDiasAvisoCopiaseg);

    m_checkCifrarCopias = Casilla(pagina, "CheckCifrarCopias", QStringLiteral("Cifrar las copias de seguridad"));
    QLabel *cifrado = Explicacion(
        pagina, QStringLiteral("Cada copia se cifra (AES-256) con una clave que se pide al hacerla y al recuperarla. "
                               "Quien encuentre el fichero no podrá leerlo. Guarde la clave en lugar seguro: sin "
                               "ella la copia no se puede recuperar."));
    cifrado->setObjectName(QStringLiteral("LblCifrarCopias"));

    auto *v = new QVBoxLayout(pagina);
    v->setContentsMargins(12, 12, 12, 10);
    v->addWidget(grupo);
    v->addSpacing(6);
    v->addWidget(m_checkFechaCopiaSeg);
    v->addWidget(m_checkAvisoCopiaSeg);
    v->addSpacing(4);
    v->addLayout(filaDias);
    v->addSpacing(8);
    v->addWidget(m_checkCifrarCopias);
    v->addWidget(cifrado);
    v->addStretch(1);
    return pagina;
}

// Builds a lookup combo and a clear button in one row widget. The row is returned through fila so
// the caller can place it, and the combo is the return value. Clearing sets the key to -1, which
// the dialog treats as "no default value". The button takes no focus, so Tab moves straight from
// combo to combo.
tComboBusqueda *TFormOpciones::CrearBusqueda(QWidget *padre, const char *nombre, const char *nombreBorrar,
                                             const QString &pistaBorrar, QWidget **fila)
{
    auto *contenedor = new QWidget(padre);
    auto *h = new QHBoxLayout(contenedor);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(3);
    auto *lista = new tComboBusqueda(contenedor);
    lista->setObjectName(QString::fromLatin1(nombre));
    auto *borrar = new QToolButton(contenedor);
    borrar->setObjectName(QString::fromLatin1(nombreBorrar));
    borrar->setToolTip(pistaBorrar);
    borrar->setIcon(IconoTema({"edit-clear", "edit-delete"}));
    borrar->setIconSize(QSize(16, 16));
    borrar->setAutoRaise(true);
    borrar->setFocusPolicy(Qt::NoFocus);
    // The combo is the connection context, so the connection ends when the combo is destroyed.
    connect(borrar, &QToolButton::clicked, lista, [lista] { lista->FijarClave(-1); });
    h->addWidget(lista, 1);
    h->addWidget(borrar);
    *fila = contenedor;
    return lista;
}

QWidget *TFormOpciones::CrearPaginaApuntes()
{
    auto *pagina = new QWidget;
    pagina->setObjectName(QStringLiteral("tsApuntes"));
    auto *explicacion = Explicacion(
        pagina, QStringLiteral("Al añadir apuntes, se utilizarán como valores por defecto los filtros que estuvieran "
                               "activados. Para los campos que no tengan filtros activados, se utilizarán los "
                               "siguientes valores:"));
    // Row containers filled in by CrearBusqueda and placed in the grid below.
    QWidget *fTipo = nullptr, *fConta = nullptr, *fCuenta = nullptr, *fClase = nullptr, *fGrupo = nullptr;
    m_luTipoOperacion = CrearBusqueda(pagina, "LuTipoOperacion", "BtnBorrarTipoOperacion",
                                      QStringLiteral("Borrar tipo de operación por defecto"), &fTipo);
    m_luConta = CrearBusqueda(pagina, "LuConta", "BtnBorrarConta", QStringLiteral("Borrar contabilidad por defecto"),
                              &fConta);
    m_luCuenta = CrearBusqueda(pagina, "LuCuenta", "BtnBorrarCuenta", QStringLiteral("Borrar cuenta por defecto"),
                               &fCuenta);
    m_luClase = CrearBusqueda(pagina, "LuClase", "BtnBorrarClase", QStringLiteral("Borrar clase por defecto"), &fClase);
    m_luGrupo = CrearBusqueda(pagina, "LuGrupo", "BtnBorrarGrupo", QStringLiteral("Borrar grupo por defecto"), &fGrupo);
    // The group's clear button is kept so LuClaseChange can enable and disable it together with
    // the group combo.
    m_btnBorrarGrupo = fGrupo->findChild<QToolButton *>(QStringLiteral("BtnBorrarGrupo"));
    m_checkFechaHoyApuntes =
        Casilla(pagina, "CheckFechaHoyApuntes", QStringLiteral("I&nicializar fecha del día al añadir apuntes"));

    auto *rejilla = new QGridLayout;
    rejilla->setHorizontalSpacing(10);
    rejilla->setColumnStretch(1, 1);
    int fila = 0;
    // Places one label and one row at the next grid row. The label's buddy is the combo, not its
    // container, so the shortcut lands on the list itself.
    const auto anadir = [&](const QString &texto, tComboBusqueda *lista, QWidget *contenedor) {
        rejilla->addWidget(Etiqueta(pagina, texto, lista), fila, 0);
        rejilla->addWidget(contenedor, fila, 1);
        ++fila;
    };
    anadir(QStringLiteral("Tipo de operac&ión"), m_luTipoOperacion, fTipo);
    anadir(QStringLiteral("Conta&bilidad"), m_luConta, fConta);
    anadir(QStringLiteral("C&uenta"), m_luCuenta, fCuenta);
    anadir(QStringLiteral("C&lase"), m_luClase, fClase);
    anadir(QStringLiteral("G&rupo"), m_luGrupo, fGrupo);

    // Groups belong to one class, so every class change reloads the group list.
    connect(m_luClase, &tComboBusqueda::ClaveCambiada, this, &TFormOpciones::LuClaseChange);

    auto *v = new QVBoxLayout(pagina);
    v->setContentsMargins(12, 12, 12, 10);
    v->addWidget(explicacion);
    v->addSpacing(6);
    v->addLayout(rejilla);
    v->addSpacing(10);
    v->addWidget(m_checkFechaHoyApuntes);
    v->addSpacing(10);
    v->addWidget(CrearGrupoHistorial(pagina));
    v->addStretch(1);
    return pagina;
}

// Deshacer y papelera: cuánto se guarda (0 o vacío: lo de siempre).
QWidget *TFormOpciones::CrearGrupoHistorial(QWidget *pagina)
{
    auto *grupo = new QGroupBox(QStringLiteral("Deshacer y papelera"), pagina);
    grupo->setObjectName(QStringLiteral("GrupoHistorial"));
    auto *rejilla = new QGridLayout(grupo);
    rejilla->setColumnStretch(0, 1);
    // Binds each box to its member pointer, so one loop creates, names, labels and places all
    // three.
    const struct {
        const char *nombre, *texto;
        QLineEdit **caja;
    } cajas[] = {{"EditHistorialAcciones", "Acciones que se pueden &deshacer", &m_editHistorialAcciones},
                 {"EditHistorialDias", "Días que se guardan los cambi&os", &m_editHistorialDias},
                 {"EditPapeleraDias", "Días &que se guarda lo borrado en la papelera", &m_editPapeleraDias}};
    int fila = 0;
    for (const auto &c : cajas) {
        *c.caja = CajaNumerica(grupo, c.nombre, false);
        (*c.caja)->setMaxLength(5);
        // The texts contain accented letters, so they are decoded as UTF-8 and not as Latin-1.
        rejilla->addWidget(Etiqueta(grupo, QString::fromUtf8(c.texto), *c.caja), fila, 0);
        rejilla->addWidget(*c.caja, fila++, 1);
    }
    return grupo;
}

QWidget *TFormOpciones::CrearPaginaTraspasos()
{
    auto *pagina = new QWidget;
    pagina->setObjectName(QStringLiteral("tsTraspasos"));
    m_checkFechaHoyTraspasos =
        Casilla(pagina, "CheckFechaHoyTraspasos", QStringLiteral("I&nicializar fecha del día al añadir traspasos"));
    auto *explicacion = Explicacion(
        pagina, QStringLiteral("Al añadir traspasos, se utilizarán como valores por defecto los filtros que "
                               "estuvieran activados. Para los campos que no tengan filtros activados, se utilizarán "
                               "los siguientes valores:"));
    QWidget *fConta = nullptr, *fEnv = nullptr, *fRec = nullptr;
    m_luContaTraspasos = CrearBusqueda(pagina, "LuContaTraspasos", "BtnBorrarContaTraspasos",
                                       QStringLiteral("Borrar contabilidad por defecto"), &fConta);
    m_luCuentaEnvTraspasos = CrearBusqueda(pagina, "LuCuentaEnvTraspasos", "BtnBorrarCuentaEnvTraspasos",
                                           QStringLiteral("Borrar cuenta por defecto"), &fEnv);
    m_luCuentaRecTraspasos = CrearBusqueda(pagina, "LuCuentaRecTraspasos", "BtnBorrarCuentaRecTraspasos",
                                           QStringLiteral("Borrar cuenta por defecto"), &fRec);
    m_editConceptoTraspasos = new QLineEdit(pagina);
    m_editConceptoTraspasos->setObjectName(QStringLiteral("EditConceptoTraspasos"));
    // 50 characters, the same limit GuardarOpciones applies when storing the concept.
    m_editConceptoTraspasos->setMaxLength(50);
    m_editDiasTraspasos = CajaNumerica(pagina, "EditDiasTraspasos", false);

    auto *rejilla = new QGridLayout;
    rejilla->setHorizontalSpacing(10);
    rejilla->setColumnStretch(1, 1);
    rejilla->addWidget(Etiqueta(pagina, QStringLiteral("Conta&bilidad"), m_luContaTraspasos), 0, 0);
    rejilla->addWidget(fConta, 0, 1);
    rejilla->addWidget(Etiqueta(pagina, QStringLiteral("Cuenta En&v."), m_luCuentaEnvTraspasos), 1, 0);
    rejilla->addWidget(fEnv, 1, 1);
    rejilla->addWidget(Etiqueta(pagina, QStringLiteral("Cuenta &Rec."), m_luCuentaRecTraspasos), 2, 0);
    rejilla->addWidget(fRec, 2, 1);
    rejilla->addWidget(Etiqueta(pagina, QStringLiteral("C&oncepto"), m_editConceptoTraspasos), 3, 0);
    rejilla->addWidget(m_editConceptoTraspasos, 3, 1);

    auto *filaDias = new QHBoxLayout;
    filaDias->addWidget(Etiqueta(pagina, QStringLiteral("&Días entre envío y recepción de los traspasos"),
                                 m_editDiasTraspasos));
    filaDias->addStretch(1);
    filaDias->addWidget(m_editDiasTraspasos);

    auto *v = new QVBoxLayout(pagina);
    v->setContentsMargins(12, 12, 12, 10);
    v->addWidget(m_checkFechaHoyTraspasos);
    v->addSpacing(8);
    v->addWidget(explicacion);
    v->addSpacing(6);
    v->addLayout(rejilla);
    v->addSpacing(10);
    v->addLayout(filaDias);
    v->addStretch(1);
    return pagina;
}

QWidget *TFormOpciones::CrearPaginaPeriodicos()
{
    auto *pagina = new QWidget;
    pagina->setObjectName(QStringLiteral("tsPeriodicos"));
    m_checkFechaHoyPeriodicos =
        Casilla(pagina, "CheckFechaHoyPeriodicos",
                QStringLiteral("I&nicializar fecha del día al añadir apuntes y traspasos periódicos"));
    auto *grupo = new QGroupBox(QStringLiteral("Valores por defecto"), pagina);
    grupo->setObjectName(QStringLiteral("GbPeriodicos"));
    QWidget *fTipo = nullptr;
    m_luTipoPeriodoPeriodicos = CrearBusqueda(grupo, "LuTipoPeriodoPeriodicos", "BtnBorrarTipoPeriodo",
                                              QStringLiteral("Borrar tipo periodo por defecto"), &fTipo);
    m_editFrecuenciaPeriodicos = CajaNumerica(grupo, "EditFrecuenciaPeriodicos", false);
    // Shows the unit that follows the frequency number; ActualizarFrecuencia fills it in.
    m_lblFrecuencia2 = new QLabel(grupo);
    m_lblFrecuencia2->setObjectName(QStringLiteral("LblFrecuencia2"));
    m_lblFrecuencia2->setMinimumWidth(70);
    m_editDiasTraspasosPeriodicos = CajaNumerica(pagina, "EditDiasTraspasosPeriodicos", false);

    auto *rejilla = new QGridLayout(grupo);
    rejilla->setHorizontalSpacing(10);
    rejilla->setColumnStretch(2, 1);
    rejilla->addWidget(Etiqueta(grupo, QStringLiteral("Tip&o periodo"), m_luTipoPeriodoPeriodicos), 0, 0);
    // The lookup row spans both value columns, while the frequency row uses one for the number and
    // one for the unit.
    rejilla->addWidget(fTipo, 0, 1, 1, 2);
    rejilla->addWidget(Etiqueta(grupo, QStringLiteral("Añadi&r cada"), m_editFrecuenciaPeriodicos), 1, 0);
    rejilla->addWidget(m_editFrecuenciaPeriodicos, 1, 1);
    rejilla->addWidget(m_lblFrecuencia2, 1, 2);

    auto *filaDias = new QHBoxLayout;
    filaDias->addWidget(Etiqueta(pagina, QStringLiteral("&Días entre envío y recepción de los traspasos periódicos"),
                                 m_editDiasTraspasosPeriodicos));
    filaDias->addStretch(1);
    filaDias->addWidget(m_editDiasTraspasosPeriodicos);

    // Both the period type and every keystroke in the number refresh the unit label, so it reads
    // "1 mes" or "2 meses" as the user types.
    connect(m_luTipoPeriodoPeriodicos, &tComboBusqueda::ClaveCambiada, this, &TFormOpciones::ActualizarFrecuencia);
    connect(m_editFrecuenciaPeriodicos, &QLineEdit::textChanged, this, &TFormOpciones::ActualizarFrecuencia);

    auto *v = new QVBoxLayout(pagina);
    v->setContentsMargins(12, 12, 12, 10);
    v->addWidget(m_checkFechaHoyPeriodicos);
    v->addSpacing(8);
    v->addWidget(grupo);
    v->addSpacing(10);
    v->addLayout(filaDias);
    v->addStretch(1);
    return pagina;
}

QWidget *TFormOpciones::CrearPaginaMoneda()
{
    auto *pagina = new QWidget;
    pagina->setObjectName(QStringLiteral("tsMoneda"));

    m_grupoMonedaPpal = new QGroupBox(QStringLiteral("Moneda Principal"), pagina);
    m_grupoMonedaPpal->setObjectName(QStringLiteral("GbMonedaPpal"));
    m_editIdentMonedaPpal = new QLineEdit(m_grupoMonedaPpal);
    m_editIdentMonedaPpal->setObjectName(QStringLiteral("EditIdentMonedaPpal"));
    // A frameless, centred, bold box that only displays the system currency symbol.
    m_editIdentMonedaPpal->setFrame(false);
    m_editIdentMonedaPpal->setAlignment(Qt::AlignCenter);
    m_editIdentMonedaPpal->setFixedWidth(64);
    QFont negrita = m_editIdentMonedaPpal->font();
    negrita.setBold(true);
    m_editIdentMonedaPpal->setFont(negrita);
    // Siempre desactivada, pero el símbolo se tiene que leer bien.
    QPalette paleta = m_editIdentMonedaPpal->palette();
    // CargarMoneda always disables this box, so its disabled text takes the active window-text
    // colour to stay readable.
    paleta.setColor(QPalette::Disabled, QPalette::Text, paleta.color(QPalette::Active, QPalette::WindowText));
    m_editIdentMonedaPpal->setPalette(paleta);
    auto *texto1 = new QLabel(QStringLiteral("Velquin utiliza como moneda principal la moneda configurada en el "
                                             "sistema operativo. Para cambiar la configuración de la moneda "
                                             "principal debe acceder a:"),
                              m_grupoMonedaPpal);
    texto1->setWordWrap(true);
    auto *texto2 = new QLabel(QStringLiteral("Configuración del escritorio, Región e idioma, Formatos"),
                              m_grupoMonedaPpal);
    QFont fuenteTexto2 = texto2->font();
    fuenteTexto2.setBold(true);
    texto2->setFont(fuenteTexto2);
    texto2->setWordWrap(true);
    auto *rejillaPpal = new QGridLayout(m_grupoMonedaPpal);
    rejillaPpal->setHorizontalSpacing(12);
    rejillaPpal->addWidget(m_editIdentMonedaPpal, 0, 0, 2, 1, Qt::AlignVCenter);
    rejillaPpal->addWidget(texto1, 0, 1);
    rejillaPpal->addWidget(texto2, 1, 1);
    rejillaPpal->setColumnStretch(1, 1);

    m_checkPresentarMonedaAlt =
        Casilla(pagina, "CheckPresentarMonedaAlt", QStringLiteral("P&resentar moneda alternativa"));

    m_grupoMonedaAlt = new QGroupBox(QStringLiteral("Moneda Alternativa"), pagina);
    m_grupoMonedaAlt->setObjectName(QStringLiteral("GbMonedaAlt"));
    m_editIdentMonedaAlt = new QLineEdit(m_grupoMonedaAlt);
    m_editIdentMonedaAlt->setObjectName(QStringLiteral("EditIdentMonedaAlt"));
    m_editIdentMonedaAlt->setMaxLength(6);
    m_editIdentMonedaAlt->setFixedWidth(70);
    m_cbDecimalesMonedaAlt = new QComboBox(m_grupoMonedaAlt);
    m_cbDecimalesMonedaAlt->setObjectName(QStringLiteral("CbDecimalesMonedaAlt"));
    m_cbDecimalesMonedaAlt->setFixedWidth(70);
    m_editFactorConversion = new QLineEdit(m_grupoMonedaAlt);
    m_editFactorConversion->setObjectName(QStringLiteral("EditFactorConversion"));
    // The factor box accepts decimals, unlike the integer boxes.
    PrepararCampoNumerico(m_editFactorConversion, true, false);
    m_editFactorConversion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_editFactorConversion->setFixedWidth(170);
    auto *rejillaAlt = new QGridLayout(m_grupoMonedaAlt);
    rejillaAlt->setHorizontalSpacing(10);
    rejillaAlt->addWidget(Etiqueta(m_grupoMonedaAlt, QStringLiteral("I&dentificador de la moneda"), m_editIdentMonedaAlt),
                          0, 0);
    rejillaAlt->addWidget(m_editIdentMonedaAlt, 0, 1, Qt::AlignLeft);
    rejillaAlt->addWidget(Etiqueta(m_grupoMonedaAlt, QStringLiteral("Númer&o de decimales"), m_cbDecimalesMonedaAlt),
                          1, 0);
    rejillaAlt->addWidget(m_cbDecimalesMonedaAlt, 1, 1, Qt::AlignLeft);
    rejillaAlt->addWidget(Etiqueta(m_grupoMonedaAlt, QStringLiteral("Factor de con&versión"), m_editFactorConversion),
                          2, 0);
    rejillaAlt->addWidget(m_editFactorConversion, 2, 1, Qt::AlignLeft);
    rejillaAlt->setColumnStretch(1, 1);

    // Toggling the box enables or disables the whole alternative-currency group.
    connect(m_checkPresentarMonedaAlt, &QCheckBox::toggled, this, &TFormOpciones::ActivarMonedaAlternativa);

    auto *v = new QVBoxLayout(pagina);
    v->setContentsMargins(12, 12, 12, 10);
    v->addWidget(m_grupoMonedaPpal);
    v->addSpacing(8);
    v->addWidget(m_checkPresentarMonedaAlt);
    v->addWidget(m_grupoMonedaAlt);
    v->addStretch(1);
    return pagina;
}

QWidget *TFormOpciones::CrearPaginaInformes()
{
    auto *pagina = new QWidget;
    pagina->setObjectName(QStringLiteral("tsInformes"));
    auto *grupo = new QGroupBox(QStringLiteral("Notas en informes"), pagina);
    grupo->setObjectName(QStringLiteral("GbNotas"));
    // The order of this table becomes the order of m_checksNotas. CargarControles and
    // GuardarOpciones use indices 0 to 8 against fixed option getters and setters, so adding or
    // reordering an entry means changing both.
    const struct {
        const char *nombre;
        const char *texto;
    } casillas[] = {
        {"CheckNotasApuntes", "Apu&ntes"},
        {"CheckNotasContas", "Conta&bilidades"},
        {"CheckNotasCuentas", "C&uentas"},
        {"CheckNotasGrupos", "G&rupos"},
        {"CheckNotasClases", "C&lases"},
        {"CheckNotasApuntesPeriodicos", "Apuntes Periódic&os"},
        {"CheckNotasTraspasosPeriodicos", "Traspasos Per&iódicos"},
        {"CheckNotasAgenda", "Agen&da"},
        // Sin letra: todas las de su texto son ya de otra casilla, pestaña o botón.
        {"CheckNotasGruposAgenda", "Grupos de la agenda"},
    };
    auto *rejilla = new QGridLayout(grupo);
    rejilla->setHorizontalSpacing(24);
    rejilla->setVerticalSpacing(8);
    int i = 0;
    for (const auto &c : casillas) {
        QCheckBox *check = Casilla(grupo, c.nombre, QString::fromUtf8(c.texto));
        m_checksNotas.append(check);
        // Dos columnas: apuntes y catálogos a la izquierda; periódicos y agenda a la derecha.
        rejilla->addWidget(check, i < 5 ? i : i - 5, i < 5 ? 0 : 1);
        ++i;
    }
    rejilla->setColumnStretch(1, 1);
    auto *nota = Explicacion(pagina, QStringLiteral("Las casillas marcadas incluyen las notas de cada registro en "
                                                    "los listados correspondientes."));
    auto *v = new QVBoxLayout(pagina);
    v->setContentsMargins(12, 12, 12, 10);
    v->addWidget(grupo);
    v->addSpacing(6);
    v->addWidget(nota);
    v->addStretch(1);
    return pagina;
}

// ------------------------------------------------------ Carga de controles

void TFormOpciones::AbrirTablasBusqueda()
{
    // Without a data module no table is opened and the group query is never created. Otherwise
    // each table ends up in exactly one list: tables already open are left alone, and the others
    // are opened here and closed by the destructor.
    TFormDatos *datos = FormDatos();
    if (!datos)
        return;
    for (tTabla *t : {&datos->TblTiposOperacion, &datos->TblContas, &datos->TblCuentas, &datos->TblClases,
                      &datos->TblTiposPeriodicos}) {
        try {
            if (t->Activa()) {
                m_tablasYaAbiertas.append(t);
            } else {
                t->Abrir();
                m_tablasAbiertas.append(t);
            }
        } catch (const std::exception &e) {
            ReportarError(e, QStringLiteral("Error al abrir la tabla ") + t->NombreTabla() + QLatin1Char('.'));
        }
    }
    // Created here but opened only by LuClaseChange, once a class is known.
    m_qryGrupos = std::make_unique<tConsulta>(datos->DbVelquin, QStringLiteral("QryGruposOpciones"));
}

void TFormOpciones::CargarBusquedas()
{
    TFormDatos *datos = FormDatos();
    if (!datos)
        return;
    // Loads a combo only from an active table, using the display field and the key field given.
    const auto cargar = [](tComboBusqueda *lista, tTabla &tabla, const char *campoLista, const char *campoClave) {
        if (tabla.Activa())
            lista->Cargar(tabla, QString::fromLatin1(campoLista), QString::fromLatin1(campoClave));
    };
    cargar(m_luTipoOperacion, datos->TblTiposOperacion, "TipoOperacion", "IndTipoOperacion");
    // One table feeds several combos, so the entries-page and transfers-page lists offer the same
    // items.
    for (tComboBusqueda *l : {m_luConta, m_luContaTraspasos})
        cargar(l, datos->TblContas, "Conta", "IndConta");
    for (tComboBusqueda *l : {m_luCuenta, m_luCuentaEnvTraspasos, m_luCuentaRecTraspasos})
        cargar(l, datos->TblCuentas, "Cuenta", "IndCuenta");
    cargar(m_luClase, datos->TblClases, "Clase", "IndClase");
    cargar(m_luTipoPeriodoPeriodicos, datos->TblTiposPeriodicos, "TipoPeriodico", "IndTipoPeriodico");
}

void TFormOpciones::CargarControles()
{
    const tOpciones &o = Opciones();

    // General
    m_checkPresentarBotones->setChecked(o.MostrarBarraPrincipal());
    m_checkRecordarConfigVentanas->setChecked(o.RecordarVentanas());
    m_checkReordenacionBd->setChecked(o.ReordenarBasesDatos());
    m_checkFiltroFechaAnio->setChecked(o.FiltrarAnyoActual());
    m_checkArrancarIconizado->setChecked(o.ArrancarEnBandeja());
    m_memoCarpetaDatos->setPlainText(o.CarpetaDatos());
    TFormDatos *datos = FormDatos();
    // Without a data module there is no key: Modify is disabled, and Delete is enabled only when a
    // key exists.
    const bool hayClave = datos && datos->HayClaveAcceso();
    m_btnModificarClave->setText(hayClave ? QStringLiteral("Modificar cla&ve de acceso")
                                          : QStringLiteral("Introducir cla&ve de acceso"));
    m_btnModificarClave->setToolTip(hayClave ? QStringLiteral("Modificar la clave de acceso al programa")
                                             : QStringLiteral("Introducir la clave de acceso al programa"));
    m_btnModificarClave->setEnabled(datos != nullptr);
    m_btnEliminarClave->setEnabled(hayClave);

    // Copias de seguridad
    m_memoCarpetaCopias->setPlainText(o.CarpetaCopias());
    m_checkFechaCopiaSeg->setChecked(o.FechaEnNombreCopia());
    m_checkAvisoCopiaSeg->setChecked(o.RecordatorioCopia());
    m_checkCifrarCopias->setChecked(o.CifrarCopias());
    m_editDiasAvisoCopiaseg->setText(QString::number(o.DiasRecordatorio()));

    // Apuntes: la clase primero, para que la lista de grupos sea la suya.
    m_luTipoOperacion->FijarClave(o.TipoOperacionApuntes());
    m_luConta->FijarClave(o.ContaApuntes());
    m_luCuenta->FijarClave(o.CuentaApuntes());
    m_luClase->FijarClave(o.ClaseApuntes());
    LuClaseChange();
    // The stored group is applied only if LuClaseChange enabled the list, that is, when the class
    // key is not negative and the group query exists.
    if (m_luGrupo->isEnabled())
        m_luGrupo->FijarClave(o.GrupoApuntes());
    m_checkFechaHoyApuntes->setChecked(o.FechaHoyApuntes());
    m_editHistorialAcciones->setText(QString::number(o.HistorialAcciones()));
    m_editHistorialDias->setText(QString::number(o.HistorialDias()));
    m_editPapeleraDias->setText(QString::number(o.PapeleraDias()));

    // Traspasos
    m_checkFechaHoyTraspasos->setChecked(o.FechaHoyTraspasos());
    m_luContaTraspasos->FijarClave(o.ContaTraspasos());
    m_luCuentaEnvTraspasos->FijarClave(o.CuentaOrigenTraspasos());
    m_luCuentaRecTraspasos->FijarClave(o.CuentaDestinoTraspasos());
    m_editConceptoTraspasos->setText(o.ConceptoTraspasos());
    m_editDiasTraspasos->setText(QString::number(o.DiasTraspaso()));

    // Periódicos
    m_checkFechaHoyPeriodicos->setChecked(o.FechaHoyPeriodicos());
    m_luTipoPeriodoPeriodicos->FijarClave(o.TipoPeriodo());
    m_editFrecuenciaPeriodicos->setText(QString::number(o.Frecuencia()));
    // Called explicitly because setText emits no textChanged when the text is unchanged, so the
    // unit label would otherwise keep its old state.
    ActualizarFrecuencia();
    m_editDiasTraspasosPeriodicos->setText(QString::number(o.DiasTraspasoPeriodico()));

    CargarMoneda();

    // Notas en informes
    const bool notas = o.NotasIniciadas();
    const bool valores[] = {o.NotasApuntes(),  o.NotasContas(),     o.NotasCuentas(),
                            o.NotasGrupos(),   o.NotasClases(),     o.NotasPeriodicos(),
                            o.NotasTraspasosPeriodicos(), o.NotasAgenda(), o.NotasGruposAgenda()};
    // m_checksNotas and valores both hold nine entries in the same order.
    for (int i = 0; i < m_checksNotas.size(); ++i)
        m_checksNotas[i]->setChecked(notas && valores[i]);
}

void TFormOpciones::CargarMoneda()
{
    const tOpciones &o = Opciones();
    m_editIdentMonedaPpal->setText(MonedaSistema());
    m_editIdentMonedaPpal->setEnabled(false);
    ColorearControles(m_grupoMonedaPpal, 0);
    // The combo is refilled with 0 to 5, so an item's index equals its number of decimals.
    m_cbDecimalesMonedaAlt->clear();
    for (int d = 0; d <= 5; ++d)
        m_cbDecimalesMonedaAlt->addItem(QString::number(d));

    // Before the currency options were ever saved, the alternative fields start empty, unchecked
    // and disabled.
    if (o.MonedaIniciada()) {
        const bool presentar = o.PresentarMonedaAlternativa();
        {
            // The signal is blocked so setting the box does not run ActivarMonedaAlternativa
            // early; it is called once below with the final state.
            const QSignalBlocker bloqueo(m_checkPresentarMonedaAlt);
            m_checkPresentarMonedaAlt->setChecked(presentar);
        }
        m_editIdentMonedaAlt->setText(o.SimboloMonedaAlternativa());
        const int decimales = o.DecimalesMonedaAlternativa();
        // A stored value outside 0 to 5 leaves no item selected, and GuardarOpciones then stores
        // 2.
        m_cbDecimalesMonedaAlt->setCurrentIndex(decimales >= 0 && decimales <= 5 ? decimales : -1);
        // With the alternative currency shown, the factor is printed even when it is 0; otherwise
        // a 0 factor leaves the field empty.
        MostrarFactor(o.FactorMonedaAlternativa(), presentar);
        ActivarMonedaAlternativa(presentar);
    } else {
        {
            const QSignalBlocker bloqueo(m_checkPresentarMonedaAlt);
            m_checkPresentarMonedaAlt->setChecked(false);
        }
        m_editIdentMonedaAlt->clear();
        m_cbDecimalesMonedaAlt->setCurrentIndex(-1);
        m_editFactorConversion->clear();
        ActivarMonedaAlternativa(false);
    }
}

void TFormOpciones::MostrarFactor(double factor, bool siempre)
{
    // For example, 166.386 prints as "166,386" in a comma locale using 15 significant digits. A
    // value like 0.0000001 comes out as "1e-07" that way, so it is printed again with 20 fixed
    // decimals. The trailing zeros are then chopped, giving "0,0000001".
    if (siempre || factor != 0.0) {
        // Sin notación científica: el campo solo admite cifras y el separador decimal.
        QString texto = LocaleFactor().toString(factor, 'g', 15);
        if (texto.contains(QLatin1Char('e'), Qt::CaseInsensitive)) {
            texto = LocaleFactor().toString(factor, 'f', 20);
            const QString decimal = LocalePrograma().decimalPoint();
            // The loop only chops while a decimal separator is present, so the integer zeros of a
            // large value such as 1e20 survive; a separator left at the end is removed after the
            // loop.
            while (texto.contains(decimal) && texto.endsWith(QLatin1Char('0')))
                texto.chop(1);
            if (texto.endsWith(decimal))
                texto.chop(decimal.size());
        }
        m_editFactorConversion->setText(texto);
    }
    else
        m_editFactorConversion->clear();
}

// ------------------------------------------------------------ Reacciones

void TFormOpciones::LuClaseChange()
{
    const qint64 clase = m_luClase->Clave();
    // No class (a negative key) or no group query: the group list is emptied, its key cleared, and
    // both the list and its clear button are disabled and greyed.
    if (clase < 0 || !m_qryGrupos) {
        m_luGrupo->CargarElementos({});
        m_luGrupo->FijarClave(-1);
        m_luGrupo->setEnabled(false);
        m_btnBorrarGrupo->setEnabled(false);
        FijarColorFondo(m_luGrupo, Colores::Desactivado);
        return;
    }
    try {
        // The query is closed before its SQL is replaced. The class key is an integer formatted
        // into the where clause, and groups come back sorted by name.
        m_qryGrupos->Cerrar();
        m_qryGrupos->FijarSql(QStringList{QStringLiteral("select pclase, grupo, indgrupo from bdgrupos"),
                                          QStringLiteral("where pclase = ") + QString::number(clase),
                                          QStringLiteral("order by grupo")});
        m_qryGrupos->Abrir();
        m_luGrupo->Cargar(*m_qryGrupos, QStringLiteral("Grupo"), QStringLiteral("IndGrupo"));
    } catch (const std::exception &e) {
        ReportarError(e, QStringLiteral("Error al leer los grupos de la clase."));
        m_luGrupo->CargarElementos({});
    }
    m_luGrupo->setEnabled(true);
    m_btnBorrarGrupo->setEnabled(true);
    FijarColorFondo(m_luGrupo, Colores::Editable);
}

void TFormOpciones::ActualizarFrecuencia()
{
    const qint64 tipo = m_luTipoPeriodoPeriodicos->Clave();
    // No period type: the frequency is cleared with its signals blocked, because otherwise
    // textChanged would call this slot again. The box is then disabled and shown read-only, and
    // the unit label is emptied.
    if (tipo < 0) {
        {
            const QSignalBlocker bloqueo(m_editFrecuenciaPeriodicos);
            m_editFrecuenciaPeriodicos->clear();
        }
        m_editFrecuenciaPeriodicos->setEnabled(false);
        FijarColorFondo(m_editFrecuenciaPeriodicos, Colores::SoloLectura);
        m_lblFrecuencia2->clear();
        return;
    }
    // Re-enabled and recoloured only when it was disabled, so typing does not repaint the
    // background on every keystroke.
    if (!m_editFrecuenciaPeriodicos->isEnabled()) {
        m_editFrecuenciaPeriodicos->setEnabled(true);
        FijarColorFondo(m_editFrecuenciaPeriodicos, Colores::Editable);
    }
    const QString texto = m_editFrecuenciaPeriodicos->text().trimmed();
    // Only exactly 1 takes the singular; empty, 0, 2 or non-numeric text take the plural. For
    // example, type 30 with "1" gives "mes" and with "3" gives "meses". Keys other than 10, 20, 30
    // and 40 leave the label empty.
    const bool uno = !texto.isEmpty() && texto.toInt() == 1;
    QString unidad;
    switch (tipo) {
    case 10: unidad = uno ? QStringLiteral("día") : QStringLiteral("días"); break;
    case 20: unidad = uno ? QStringLiteral("semana") : QStringLiteral("semanas"); break;
    case 30: unidad = uno ? QStringLiteral("mes") : QStringLiteral("meses"); break;
    case 40: unidad = uno ? QStringLiteral("año") : QStringLiteral("años"); break;
    default: break;
    }
    m_lblFrecuencia2->setText(unidad);
}

void TFormOpciones::ActivarMonedaAlternativa(bool activar)
{
    // Disabling the group box also disables every control inside it; the colouring follows the
    // same state.
    m_grupoMonedaAlt->setEnabled(activar);
    ColorearControles(m_grupoMonedaAlt, activar ? 1 : 0);
}

// ------------------------------------------------------------- Botones

void TFormOpciones::BtnCarpetaBasesDatosClick()
{
    QString inicial = TextoMemo(m_memoCarpetaDatos);
    // Starts the picker at the typed path when it is non-empty and its drive is ready. Otherwise
    // it starts at the current data folder, or at the saved one when there is no data module.
    if (inicial.isEmpty() || !UnidadPreparada(inicial)) {
        TFormDatos *datos = FormDatos();
        inicial = datos ? datos->CarpetaDatos() : Opciones().CarpetaDatos();
    }
    const QString elegida = ElegirCarpeta(QStringLiteral("Localización de los datos del programa"), inicial);
    // An empty result means the picker was cancelled, and the memo keeps its text; a chosen path
    // is stored cleaned.
    if (!elegida.isEmpty())
        m_memoCarpetaDatos->setPlainText(QDir::cleanPath(elegida));
}

void TFormOpciones::BtnCarpetaCopiaSegClick()
{
    QString inicial = TextoMemo(m_memoCarpetaCopias);
    // Same rule for backups, except the fallback is the default backup folder.
    if (inicial.isEmpty() || !UnidadPreparada(inicial))
        inicial = tOpciones::CarpetaCopiasPorDefecto();
    const QString elegida = ElegirCarpeta(QStringLiteral("Carpeta para guardar las copias de seguridad"), inicial);
    if (!elegida.isEmpty())
        m_memoCarpetaCopias->setPlainText(QDir::cleanPath(elegida));
}

void TFormOpciones::BtnModificarClaveClick()
{
    TFormDatos *datos = FormDatos();
    if (!datos)
        return;
    // An existing key must be entered before it can be changed; the remaining arguments are passed
    // as given.
    if (datos->HayClaveAcceso() &&
        !PedirClaveAcceso(QStringLiteral("Introducir clave de acceso"), datos->ClaveAcceso(),
                          ClaveCifradoPrograma(VersionPrograma()), 2, false))
        return;
    TFormEdClaveAcceso editor(this);
    editor.setWindowTitle(QStringLiteral("Editar clave de acceso"));
    if (editor.exec() != QDialog::Accepted)
        return;
    // The previous pending key is wiped before being replaced. The new one is kept only in memory,
    // cut to 50 characters and flagged as changed; nothing is written until GuardarOpciones.
    OlvidarClaveNueva();
    m_claveNueva = editor.ClaveNueva().left(50);
    m_claveCambiada = true;
    m_btnModificarClave->setText(QStringLiteral("Mo&dificar clave de acceso"));
    m_btnModificarClave->setToolTip(QStringLiteral("Modificar la clave de acceso al programa"));
    m_btnEliminarClave->setEnabled(true);
}

void TFormOpciones::BtnEliminarClaveClick()
{
    TFormDatos *datos = FormDatos();
    if (!datos)
        return;
    if (datos->HayClaveAcceso() &&
        !PedirClaveAcceso(QStringLiteral("Introducir clave de acceso"), datos->ClaveAcceso(),
                          ClaveCifradoPrograma(VersionPrograma()), 2, false))
        return;
    if (!PedirConfirmacion(QStringLiteral("Eliminar clave acceso"),
                           QStringLiteral("¿Desea eliminar la clave de acceso al programa?"), true, BotonesSiNo,
                           AvisoConfirmacion))
        return;
    // Deleting marks the key as changed while m_claveNueva is empty, so GuardarOpciones sets an
    // empty key.
    OlvidarClaveNueva();
    m_claveCambiada = true;
    m_btnModificarClave->setText(QStringLiteral("I&ntroducir clave de acceso"));
    m_btnModificarClave->setToolTip(QStringLiteral("Introducir la clave de acceso al programa"));
    m_btnEliminarClave->setEnabled(false);
}

void TFormOpciones::BtnInicializarClick()
{
    // Only the controls are reset; nothing reaches tOpciones until Aceptar, and Cancel still
    // discards everything.
    if (!PedirConfirmacion(QStringLiteral("Opciones por defecto"),
                           QStringLiteral("Se van a inicializar las opciones a sus\rvalores por defecto. "
                                          "¿Desea continuar?"),
                           true, BotonesSiNo, AvisoConfirmacion))
        return;

    // General
    m_checkRecordarConfigVentanas->setChecked(true);
    m_checkFiltroFechaAnio->setChecked(true);
    m_checkPresentarBotones->setChecked(true);
    m_checkReordenacionBd->setChecked(false);
    m_checkArrancarIconizado->setChecked(false);
    // Putting the default data folder in the memo means Aceptar will treat it as a folder change
    // whenever it differs from the saved one.
    m_memoCarpetaDatos->setPlainText(tOpciones::CarpetaDatosPorDefecto());

    // Copias de seguridad
    m_checkFechaCopiaSeg->setChecked(true);
    m_checkAvisoCopiaSeg->setChecked(true);
    m_editDiasAvisoCopiaseg->setText(QStringLiteral("10"));
    m_memoCarpetaCopias->setPlainText(tOpciones::CarpetaCopiasPorDefecto());

    // Fecha del día en las tres páginas y listas sin valor por defecto.
    m_checkFechaHoyApuntes->setChecked(true);
    m_editHistorialAcciones->setText(QString::number(tOpciones::kHistorialAcciones));
    m_editHistorialDias->setText(QString::number(tOpciones::kHistorialDias));
    m_editPapeleraDias->setText(QString::number(tOpciones::kPapeleraDias));
    m_checkFechaHoyTraspasos->setChecked(true);
    m_checkFechaHoyPeriodicos->setChecked(true);
    // Every lookup key goes to -1. LuClaseChange then empties and disables the group list, because
    // the class is now unset.
    for (tComboBusqueda *l : {m_luTipoOperacion, m_luConta, m_luCuenta, m_luGrupo, m_luClase, m_luContaTraspasos,
                              m_luCuentaEnvTraspasos, m_luCuentaRecTraspasos, m_luTipoPeriodoPeriodicos})
        l->FijarClave(-1);
    LuClaseChange();
    m_editConceptoTraspasos->clear();
    m_editDiasTraspasos->setText(QStringLiteral("0"));
    // The frequency is reset to 1 before ActualizarFrecuencia runs. With the period type cleared,
    // that call empties and disables the box anyway.
    m_editFrecuenciaPeriodicos->setText(QStringLiteral("1"));
    ActualizarFrecuencia();
    m_editDiasTraspasosPeriodicos->setText(QStringLiteral("0"));

    // Moneda: la que propone la configuración regional, sin presentarla.
    m_editIdentMonedaPpal->setText(MonedaSistema());
    {
        const QSignalBlocker bloqueo(m_checkPresentarMonedaAlt);
        m_checkPresentarMonedaAlt->setChecked(false);
    }
    // The alternative fields take the values detected from the regional settings, but the box
    // stays unchecked and the group disabled. MostrarFactor with false leaves a 0 factor empty.
    const tMonedaAlternativa moneda = DetectarMonedaAlternativa();
    m_editIdentMonedaAlt->setText(moneda.simbolo);
    m_cbDecimalesMonedaAlt->setCurrentIndex(moneda.decimales >= 0 && moneda.decimales <= 5 ? moneda.decimales : -1);
    MostrarFactor(moneda.factor, false);
    ActivarMonedaAlternativa(false);

    // Notas en informes
    if (Opciones().NotasIniciadas())
        for (QCheckBox *c : std::as_const(m_checksNotas))
            c->setChecked(false);
}

void TFormOpciones::BtnAceptarClick()
{
    // El foco pasa al botón para terminar la edición pendiente.
    m_btnAceptar->setFocus(Qt::OtherFocusReason);
    // Three steps in order, each of which can stop with the dialog still open: validation, then
    // moving or switching the data folder, then saving. Only when all of them succeed is the
    // dialog accepted.
    if (!ComprobarDatos())
        return;
    const QString nueva = CarpetaDatosElegida();
    // The comparison uses cleaned paths, so a difference such as a trailing slash does not count
    // as a folder change.
    if (nueva != QDir::cleanPath(Opciones().CarpetaDatos()) && !MoverCarpetaDatos(nueva))
        return;
    if (!GuardarOpciones())
        return;
    accept();
}

// ------------------------------------------------------ Pasos de Aceptar

void TFormOpciones::Rechazar(int pagina, QWidget *foco, const QString &texto, int tipo, const QString &titulo)
{
    // Shows the notice, then switches to the page involved and focuses the control; an empty title
    // falls back to the dialog's usual notice title.
    MostrarAviso(titulo.isEmpty() ? TituloAviso() : titulo, texto, tipo);
    m_pcOpciones->setCurrentIndex(pagina);
    if (foco)
        foco->setFocus(Qt::OtherFocusReason);
}

bool TFormOpciones::ComprobarDatos()
{
    // Carpeta de datos, cuando cambia.
    const QString nueva = CarpetaDatosElegida();
    // The data folder is checked only when it differs from the saved one, so an unchanged folder
    // cannot block saving the other options. Each check stops at the first failure and sends the
    // user to the control involved.
    if (nueva != QDir::cleanPath(Opciones().CarpetaDatos())) {
        if (nueva.isEmpty()) {
            Rechazar(PagGeneral, m_memoCarpetaDatos, QStringLiteral("Hay que especificiar una carpeta de datos."),
                     AvisoAtencion);
            return false;
        }
        // The path must be at most 255 characters and use only Latin letters and signs.
        if (!tOpciones::TextoRepresentable(nueva, 255)) {
            Rechazar(PagGeneral, m_memoCarpetaDatos,
                     QStringLiteral("No se puede utilizar la carpeta de datos especificada: su ruta debe tener "
                                    "como máximo 255 caracteres y solo puede contener letras y signos del "
                                    "alfabeto latino."),
                     AvisoAtencion);
            return false;
        }
        if (!QFileInfo(nueva).isDir()) {
            Rechazar(PagGeneral, m_memoCarpetaDatos, QStringLiteral("La carpeta de datos especificada no existe."),
                     AvisoError);
            return false;
        }
    }
    // La carpeta de las copias también se guarda en las opciones tal cual.
    if (!tOpciones::TextoRepresentable(TextoMemo(m_memoCarpetaCopias), 255)) {
        Rechazar(PagCopiasSeg, m_memoCarpetaCopias,
                 QStringLiteral("No se puede utilizar la carpeta para copias de seguridad especificada: su ruta "
                                "debe tener como máximo 255 caracteres y solo puede contener letras y signos del "
                                "alfabeto latino."),
                 AvisoAtencion);
        return false;
    }
    // Moneda alternativa.
    if (m_checkPresentarMonedaAlt->isChecked()) {
        if (m_editIdentMonedaAlt->text().trimmed().isEmpty()) {
            Rechazar(PagMoneda, m_editIdentMonedaAlt,
                     QStringLiteral("Falta el identificador de la moneda alternativa."), AvisoAtencion);
            return false;
        }
        if (m_editFactorConversion->text().trimmed().isEmpty()) {
            Rechazar(PagMoneda, m_editFactorConversion,
                     QStringLiteral("Falta el factor de conversión de la moneda alternativa."), AvisoAtencion);
            return false;
        }
    }
    // Un factor mal escrito no se guarda como 0 sin decir nada, esté o no en uso.
    if (const QString factor = m_editFactorConversion->text().trimmed(); !factor.isEmpty()) {
        double valor = 0;
        QString aviso;
        // TextoAReal fills aviso with the reason, and that text is shown as it is.
        if (!TextoAReal(factor, &valor, &aviso)) {
            Rechazar(PagMoneda, m_editFactorConversion, aviso, AvisoAtencion);
            return false;
        }
    }
    // Frecuencia de los periódicos.
    if (m_luTipoPeriodoPeriodicos->Clave() >= 0) {
        bool ok = false;
        // A frequency is required only when a period type is set. For example, "0", "-2" and "x"
        // are rejected, while "1" passes.
        const int frecuencia = m_editFrecuenciaPeriodicos->text().trimmed().toInt(&ok);
        if (!ok || frecuencia < 1) {
            Rechazar(PagPeriodicos, m_editFrecuenciaPeriodicos,
                     QStringLiteral("La frecuencia de los apuntes o traspasos periódicos debe ser mayor que cero."),
                     AvisoAtencion);
            return false;
        }
    }
    return true;
}

bool TFormOpciones::MoverCarpetaDatos(const QString &nueva)
{
    TFormDatos *datos = FormDatos();
    // Without a data module there is nothing to move, and saving goes ahead.
    if (!datos)
        return true;
    const QString antigua = datos->CarpetaDatos();
    // La misma carpeta con otro nombre: no hay nada que mover (ni que borrar).
    if (QFileInfo(nueva).canonicalFilePath() == QFileInfo(antigua).canonicalFilePath())
        return true;

    // La carpeta nueva es de este programa desde ahora: nadie más la usa mientras tanto.
    tBloqueoCarpeta bloqueo;
    // The new folder's lock is taken first, and a folder held by someone else stops here. The lock
    // object lives until this function returns unless Intercambiar hands it to the program-wide
    // lock.
    if (bloqueo.Tomar(nueva) == tBloqueoCarpeta::Resultado::Ocupada) {
        Rechazar(PagGeneral, m_memoCarpetaDatos, TextoCarpetaOcupada(nueva, bloqueo.Titular()), AvisoError);
        return false;
    }

    // Una carpeta con datos no se sustituye sin más: se abren sus datos, se sustituyen
    // tras guardar una copia de seguridad de ellos, o no se hace nada.
    const bool tieneDatos = FicherosDatosQueFaltan(nueva).size() < TablasDatos().size();
    // When the folder holds no data this stays empty, and LlevarDatosACarpeta receives no backup
    // name. A folder counts as holding data when fewer data files are missing than there are
    // tables, that is, when at least one exists.
    QString copiaPrevia;
    if (tieneDatos) {
        copiaPrevia = NombreCopiaSustituidos(nueva, Opciones().CarpetaCopias());
        // A negative count leaves the entry number out of the message.
        const qint64 apuntes = ApuntesEnCarpeta(nueva);
        const int r = PedirEleccion(
            TituloAviso(),
            QStringLiteral("La carpeta \"%1\" ya contiene datos del programa%2.\r\r"
                           "Abrir los datos de esa carpeta: el programa pasa a usar esos datos; los actuales se "
                           "quedan como están en \"%3\".\r\r"
                           "Sustituirlos por los datos actuales: antes se guarda una copia de seguridad de los "
                           "datos de esa carpeta en \"%4\" y después se llevan allí los datos actuales.\r\r"
                           "Cancelar: no se cambia nada.")
                .arg(nueva,
                     apuntes >= 0 ? QStringLiteral(" (%1 apuntes)").arg(QLocale(QLocale::Spanish).toString(apuntes))
                                  : QString(),
                     antigua, copiaPrevia),
            {QStringLiteral("A&brir los datos de esa carpeta"), QStringLiteral("&Sustituirlos por los datos actuales"),
             QStringLiteral("&Cancelar")},
            2, AvisoConfirmacion);
        // Choice 0 opens the folder's own data and choice 1 replaces it; any other answer cancels
        // and returns to the memo.
        if (r == 0)
            return AbrirOtraCarpeta(nueva, bloqueo);
        if (r != 1) {
            m_pcOpciones->setCurrentIndex(PagGeneral);
            m_memoCarpetaDatos->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }

    CursorOcupado();
    const tCambioCarpeta cambio = LlevarDatosACarpeta(*datos, nueva, copiaPrevia);
    RestaurarCursor();
    // A failed move leaves both the options and the program lock unchanged.
    if (cambio.resultado == tCambioCarpeta::Resultado::Fallido) {
        Rechazar(PagGeneral, m_memoCarpetaDatos, cambio.mensaje, AvisoError);
        return false;
    }
    // Los datos ya están en la carpeta nueva: las opciones y el bloqueo la siguen aunque falle el borrado.
    Opciones().FijarCarpetaDatos(nueva);
    BloqueoDatos().Intercambiar(bloqueo);
    // The data already moved but the old folder could not be removed. The message is shown and
    // false keeps the dialog open, even though options and lock already follow the new folder.
    if (cambio.resultado == tCambioCarpeta::Resultado::HechoSinBorrarAntigua) {
        Rechazar(PagGeneral, m_memoCarpetaDatos, cambio.mensaje, AvisoError);
        return false;
    }
    return true;
}

// Points the data module at the existing data in nueva instead of moving the current data there.
// Every data file must be present. On any failure, volver points the module back at the old folder
// and reopens it, and the options and lock stay as they were.
bool TFormOpciones::AbrirOtraCarpeta(const QString &nueva, tBloqueoCarpeta &bloqueo)
{
    TFormDatos *datos = FormDatos();
    const QString antigua = datos->CarpetaDatos();
    const QStringList faltan = FicherosDatosQueFaltan(nueva);
    if (!faltan.isEmpty()) {
        Rechazar(PagGeneral, m_memoCarpetaDatos, TextoFicherosQueFaltan(nueva, faltan), AvisoError);
        return false;
    }
    // Se abren como al arrancar: estructura al día, registros especiales y su clave de acceso.
    const auto volver = [&] {
        try {
            datos->FijarCarpetaDatos(antigua);
            datos->LeerConfiguracion();
            datos->AbrirTablas();
        } catch (const std::exception &e) {
            ReportarError(e, QStringLiteral("No se pueden abrir los datos del programa."));
        }
    };
    try {
        datos->CerrarBaseDatos();
        datos->FijarCarpetaDatos(nueva);
        datos->Iniciar();
        // A termination request from Iniciar is turned into an exception so it goes through the
        // same restore path.
        if (datos->TerminacionPedida())
            throw ErrorVelquin(QStringLiteral("No se puede leer la configuración de los datos."));
    } catch (const std::exception &e) {
        AnotarFallo(e, QStringLiteral("Error al abrir los datos en la nueva carpeta de datos."));
        volver();
        Rechazar(PagGeneral, m_memoCarpetaDatos, QStringLiteral("Error al abrir los datos en la nueva carpeta de datos."),
                 AvisoError);
        return false;
    }
    // Los datos de otra carpeta con clave de acceso no se abren sin ella.
    if (datos->HayClaveAcceso() &&
        !PedirClaveAcceso(QStringLiteral("Introducir clave de acceso"), datos->ClaveAcceso(),
                          ClaveCifradoPrograma(VersionPrograma()), 2, false)) {
        // Declining the key restores the old folder and returns quietly to the memo.
        volver();
        m_pcOpciones->setCurrentIndex(PagGeneral);
        m_memoCarpetaDatos->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // La clave que se estuviera cambiando era la de los datos anteriores.
    m_claveCambiada = false;
    // Together with clearing m_claveCambiada, this drops any pending key change so it cannot be
    // applied to the newly opened data.
    OlvidarClaveNueva();
    // Reached only on success: the options and the program-wide lock now follow the new folder.
    Opciones().FijarCarpetaDatos(nueva);
    BloqueoDatos().Intercambiar(bloqueo);
    return true;
}

bool TFormOpciones::GuardarOpciones()
{
    tOpciones &o = Opciones();
    TFormDatos *datos = FormDatos();
    // Snapshots the option image and the current key first, so a failure at any point can restore
    // both in memory.
    const QByteArray anteriores = o.Imagen();
    const QString claveAnterior = datos ? datos->ClaveAcceso() : QString();
    bool ficheroGuardado = false;
    try {
        // General
        o.FijarMostrarBarraPrincipal(m_checkPresentarBotones->isChecked());
        o.FijarRecordarVentanas(m_checkRecordarConfigVentanas->isChecked());
        o.FijarReordenarBasesDatos(m_checkReordenacionBd->isChecked());
        o.FijarFiltrarAnyoActual(m_checkFiltroFechaAnio->isChecked());
        o.FijarArrancarEnBandeja(m_checkArrancarIconizado->isChecked());
        o.FijarCarpetaDatos(CarpetaDatosElegida());

        // Copias de seguridad
        o.FijarCarpetaCopias(TextoMemo(m_memoCarpetaCopias));
        o.FijarFechaEnNombreCopia(m_checkFechaCopiaSeg->isChecked());
        o.FijarRecordatorioCopia(m_checkAvisoCopiaSeg->isChecked());
        o.FijarCifrarCopias(m_checkCifrarCopias->isChecked());
        // Fallbacks for empty or non-numeric text: 10 days here, 0 for the transfer day counts and
        // 1 for the frequency.
        o.FijarDiasRecordatorio(Entero(m_editDiasAvisoCopiaseg, 10));

        // Apuntes
        o.FijarTipoOperacionApuntes(qint32(m_luTipoOperacion->Clave()));
        o.FijarContaApuntes(qint32(m_luConta->Clave()));
        o.FijarCuentaApuntes(qint32(m_luCuenta->Clave()));
        o.FijarClaseApuntes(qint32(m_luClase->Clave()));
        // A disabled group list has key -1, which is what gets stored.
        o.FijarGrupoApuntes(qint32(m_luGrupo->Clave()));
        o.FijarFechaHoyApuntes(m_checkFechaHoyApuntes->isChecked());
        // Cero, vacío o negativo: lo de siempre.
        const auto limite = [](const QLineEdit *caja, int siempre) {
            // For example, "0", "-3" or "" give the built-in constant, while "25" gives 25.
            const int v = Entero(caja, siempre);
            return v > 0 ? v : siempre;
        };
        o.FijarHistorialAcciones(limite(m_editHistorialAcciones, tOpciones::kHistorialAcciones));
        o.FijarHistorialDias(limite(m_editHistorialDias, tOpciones::kHistorialDias));
        o.FijarPapeleraDias(limite(m_editPapeleraDias, tOpciones::kPapeleraDias));

        // Traspasos
        o.FijarFechaHoyTraspasos(m_checkFechaHoyTraspasos->isChecked());
        o.FijarContaTraspasos(qint32(m_luContaTraspasos->Clave()));
        o.FijarCuentaOrigenTraspasos(qint32(m_luCuentaEnvTraspasos->Clave()));
        o.FijarCuentaDestinoTraspasos(qint32(m_luCuentaRecTraspasos->Clave()));
        // Cut to 50 characters, the same as the box's own limit.
        o.FijarConceptoTraspasos(m_editConceptoTraspasos->text().left(50));
        o.FijarDiasTraspaso(Entero(m_editDiasTraspasos, 0));

        // Periódicos
        o.FijarFechaHoyPeriodicos(m_checkFechaHoyPeriodicos->isChecked());
        o.FijarTipoPeriodo(qint32(m_luTipoPeriodoPeriodicos->Clave()));
        o.FijarFrecuencia(Entero(m_editFrecuenciaPeriodicos, 1));
        o.FijarDiasTraspasoPeriodico(Entero(m_editDiasTraspasosPeriodicos, 0));

        // Moneda alternativa
        o.FijarPresentarMonedaAlternativa(m_checkPresentarMonedaAlt->isChecked());
        o.FijarSimboloMonedaAlternativa(m_editIdentMonedaAlt->text().left(6));
        const int decimales = m_cbDecimalesMonedaAlt->currentIndex();
        // With no decimals selected, 2 is stored.
        o.FijarDecimalesMonedaAlternativa(decimales < 0 ? 2 : decimales);
        double valorFactor = 0.0;
        // An empty factor is stored as 0.0.
        if (!TextoAReal(m_editFactorConversion->text(), &valorFactor))
            valorFactor = 0.0; // vacío (uno mal escrito ya se ha rechazado)
        o.FijarFactorMonedaAlternativa(valorFactor);

        // Notas en informes
        const auto marcada = [this](int i) { return m_checksNotas[i]->isChecked(); };
        o.FijarNotasApuntes(marcada(0));
        o.FijarNotasContas(marcada(1));
        o.FijarNotasCuentas(marcada(2));
        o.FijarNotasGrupos(marcada(3));
        o.FijarNotasClases(marcada(4));
        o.FijarNotasPeriodicos(marcada(5));
        o.FijarNotasTraspasosPeriodicos(marcada(6));
        o.FijarNotasAgenda(marcada(7));
        o.FijarNotasGruposAgenda(marcada(8));

        // Clave de acceso: en memoria solo su resumen.
        if (m_claveCambiada && datos)
            datos->FijarClaveAcceso(m_claveNueva);

        // Marks both groups as saved, so later loads use the stored currency and notes values
        // instead of the first-run defaults.
        o.FijarMonedaIniciada(true);
        o.FijarNotasIniciadas(true);
        // Sin perder la fecha de una copia hecha desde la línea de órdenes mientras tanto.
        TomarFechaCopiaDelFichero(o);
        // ficheroGuardado records that the file was written. A later failure then rewrites it from
        // the restored image, so the file holds the old values too; a failure of that rewrite is
        // ignored.
        o.Guardar();
        ficheroGuardado = true;
        // The key is saved only after the options file has been written.
        if (datos)
            datos->GuardarClaveAcceso();
        ReconstruirInfoCalculadora();
    } catch (const std::exception &e) {
        // Nada cambia: ni las opciones en memoria ni la clave.
        o.FijarImagen(anteriores);
        if (datos)
            datos->RestaurarClaveAcceso(claveAnterior);
        if (ficheroGuardado) {
            try {
                o.Guardar();
            } catch (...) {
            }
        }
        AnotarFallo(e, QStringLiteral("Error al guardar las opciones."));
        MostrarAviso(QStringLiteral("Error Opciones"), QStringLiteral("Error al guardar las opciones."), AvisoError);
        m_btnCancelar->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // The pending key is wiped only after success. On failure it is kept, so Aceptar can be
    // pressed again without retyping it.
    OlvidarClaveNueva();
    m_claveCambiada = false;
    return true;
}

// ------------------------------------------------------------ Auxiliares

QString TFormOpciones::TextoMemo(const QPlainTextEdit *memo) const
{
    // Line breaks are removed, not replaced with spaces, so a path wrapped or pasted over two
    // lines is joined back together before the outer whitespace is trimmed.
    QString texto = memo->toPlainText();
    texto.remove(QLatin1Char('\r'));
    texto.remove(QLatin1Char('\n'));
    return texto.trimmed();
}

QString TFormOpciones::CarpetaDatosElegida() const
{
    // Empty stays empty so ComprobarDatos can reject it. For example, "datos" with program folder
    // "/opt/prog" gives "/opt/prog/datos", and an absolute path is only cleaned.
    const QString texto = TextoMemo(m_memoCarpetaDatos);
    if (texto.isEmpty())
        return QString();
    // Una ruta relativa se toma desde la carpeta del programa.
    return QDir::cleanPath(QDir(CarpetaPrograma()).absoluteFilePath(texto));
}

void TFormOpciones::OlvidarClaveNueva()
{
    // La clave tecleada no se queda en memoria más de lo necesario.
    if (!m_claveNueva.isEmpty()) {
        // The characters are overwritten with null characters before the string is cleared; an
        // empty key needs nothing.
        m_claveNueva.fill(QChar(u'\0'));
        m_claveNueva.clear();
    }
}

} // namespace velquin
