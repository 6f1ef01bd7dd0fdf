// Catálogo de reglas de la importación y su editor.
#include "gui/importar/TFormReglasImportacion.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "core/comun/Avisos.h"
#include "core/comun/Excepcion.h"
#include "core/bd/Tabla.h"
#include "core/datos/ModuloDatos.h"
#include "core/importar/Importacion.h"
#include "gui/comun/ComboBusqueda.h"

namespace velquin {

namespace {

// Name under which the rules table is opened on the configuration connection; it is passed to
// tTabla in the tTablaReglas constructor.
const QString kReglas = QStringLiteral("AuxReglasImportacion");

// Builds the catalog description: the texts of the window and its actions, the help context and
// the grid columns.
tDefCatalogo DefReglas()
{
    tDefCatalogo d;
    d.sufijo = QStringLiteral("ReglasImportacion");
    d.rotulo = QStringLiteral(" Reglas de la importación");
    d.menu = QStringLiteral("&Reglas");
    d.anadir = QStringLiteral("Añadir regla");
    d.eliminar = QStringLiteral("Eliminar regla");
    d.editar = QStringLiteral("Editar regla");
    d.buscar = QStringLiteral("&Buscar regla");
    d.tituloEditar = QStringLiteral("Editar Regla");
    d.tituloEliminar = QStringLiteral("Eliminar Regla");
    d.ayuda = TFormReglasImportacion::kAyuda;
    d.ayudaBusqueda = TFormReglasImportacion::kAyuda;
    // Each column is field name, heading and width. sCuenta, sClase and sGrupo are not stored
    // fields but the computed ones added in the tTablaReglas constructor.
    d.columnas = {{QStringLiteral("Orden"), QStringLiteral("Orden"), 55},
                  {QStringLiteral("Texto"), QStringLiteral("Si el concepto contiene"), 220},
                  {QStringLiteral("sCuenta"), QStringLiteral("Cuenta"), 150},
                  {QStringLiteral("sClase"), QStringLiteral("Clase"), 130},
                  {QStringLiteral("sGrupo"), QStringLiteral("Grupo"), 160}};
    d.pistaRejilla = QStringLiteral("Si el concepto de un movimiento contiene el texto de una regla, se propone su clase "
                                    "y su grupo; vale la primera regla que coincide, en el orden de la lista");
    return d;
}

// Description of the rule editor: window name, title for each mode and help context.
tDefEdicion DefEdRegla()
{
    tDefEdicion d;
    d.nombre = QStringLiteral("FormEdReglaImportacion");
    d.anadir = QStringLiteral("Añadir Regla");
    d.editar = QStringLiteral("Editar Regla");
    d.eliminar = QStringLiteral("Eliminar Regla");
    d.ayuda = TFormReglasImportacion::kAyuda;
    return d;
}

} // namespace

// --- Tabla de las reglas --------------------------------------------------------

tTablaReglas::tTablaReglas() : m_uso(FormDatos()->DbConfiguracion)
{
    // The import tables are prepared on the configuration connection before the rules table is
    // built. A failure is only reported, and construction goes on to open the table.
    tConexion &c = FormDatos()->DbConfiguracion;
    try {
        PrepararTablasImportacion(c);
    } catch (const std::exception &e) {
        ReportarError(e, QStringLiteral("Error al leer los datos del programa."));
    }
    m_tablaReglas = std::make_unique<tTabla>(c, kReglas, QStringLiteral("TblReglasImportacion"));
    // The computed fields capture a pointer to m_nombres rather than a copy, so a later
    // LeerNombres changes what the grid shows without rebuilding the fields.
    const tNombres *n = &m_nombres;
    // nombre(parte) returns the getter of one computed column: 0 gives the account, 1 the class
    // and 2 the group of the record.
    auto nombre = [n](int parte) {
        return [n, parte](const tRegistro &r) -> QVariant {
            // IdCuenta 0 means the rule applies in every account; an id not among the loaded
            // accounts is shown as "(borrada)".
            if (parte == 0)
                return r.Entero(QStringLiteral("IdCuenta")) == 0
                           ? QStringLiteral("(todas)")
                           : n->cuentas.value(r.Entero(QStringLiteral("IdCuenta")), QStringLiteral("(borrada)"));
            // Class and group both come from the group id, since each entry in grupos holds the
            // pair (class, group).
            const auto g = n->grupos.constFind(r.Entero(QStringLiteral("IdGrupo")));
            if (g == n->grupos.cend())
                return parte == 1 ? QString() : QStringLiteral("(borrado: no se aplica)");
            return parte == 1 ? g->first : g->second;
        };
    };
    m_tablaReglas->AnadirCalculado(QStringLiteral("sCuenta"), TipoCampo::Texto, nombre(0), QStringLiteral("Cuenta"));
    m_tablaReglas->AnadirCalculado(QStringLiteral("sClase"), TipoCampo::Texto, nombre(1), QStringLiteral("Clase"));
    m_tablaReglas->AnadirCalculado(QStringLiteral("sGrupo"), TipoCampo::Texto, nombre(2), QStringLiteral("Grupo"));
    // The index is set before Abrir, so the table opens already in that index order.
    m_tablaReglas->FijarIndice(QStringLiteral("IndReglasOrden"));
    // Names are read before the table opens, so the computed columns have them from the first rows
    // shown.
    LeerNombres();
    try {
        m_tablaReglas->Abrir();
    } catch (const std::exception &e) {
        ReportarError(e, QStringLiteral("Error al leer los datos del programa."));
    }
}

tTablaReglas::~tTablaReglas()
{
    // Abrir can fail and only be reported, so the table is closed only if it actually became
    // active.
    if (m_tablaReglas->Activa())
        m_tablaReglas->Cerrar();
}

// Reloads the account and group names shown by the computed columns, reading them through the
// DbVelquin connection.
void tTablaReglas::LeerNombres()
{
    tNombres n;
    try {
        TFormDatos *d = FormDatos();
        tUsoConexion uso(d->DbVelquin);
        // The LEFT JOIN keeps groups whose class is missing, and ifnull turns that class into an
        // empty string.
        tSentencia g(d->DbVelquin, QStringLiteral("SELECT g.IdRegistro, ifnull(c.Clase, ''), g.Grupo FROM BdGrupos g "
                                                  "LEFT JOIN BdClases c ON c.IndClase = g.pClase"));
        while (g.Paso())
            n.grupos.insert(g.Entero(0), {g.Texto(1), g.Texto(2)});
        tSentencia c(d->DbVelquin, QStringLiteral("SELECT IdRegistro, Cuenta FROM BdCuentas"));
        while (c.Paso())
            n.cuentas.insert(c.Entero(0), c.Texto(1));
    } catch (const std::exception &e) {
        ReportarError(e, QStringLiteral("Error al leer los datos del programa."));
    }
    // The maps are filled in a local and moved in at the end. If a query throws, whatever was read
    // before the error still replaces the previous names.
    m_nombres = std::move(n);
}

// --- Ventana de consulta -----------------------------------------------------------

TFormReglasImportacion::TFormReglasImportacion(QWidget *padre)
    : tTablaReglas(), tFormCatalogo(*m_tablaReglas, DefReglas(), padre)
{
    // tTablaReglas is a virtual base, so it is constructed before tFormCatalogo and *m_tablaReglas
    // already exists when the catalog receives it.
    resize(760, 440);
    auto *subir = CrearAccion("AccSubirRegla", QStringLiteral("&Subir regla"),
                              QStringLiteral("Aplicar la regla elegida antes que la anterior"), {"go-up", "arrow-up"});
    subir->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Up));
    connect(subir, &QAction::triggered, this, &TFormReglasImportacion::AccSubirReglaExecute);
    auto *bajar = CrearAccion("AccBajarRegla", QStringLiteral("Ba&jar regla"),
                              QStringLiteral("Aplicar la regla elegida después que la siguiente"),
                              {"go-down", "arrow-down"});
    bajar->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Down));
    connect(bajar, &QAction::triggered, this, &TFormReglasImportacion::AccBajarReglaExecute);
    // The two ordering actions are placed before the exit action.
    AnadirAntesDeSalir(subir, true);
    AnadirAntesDeSalir(bajar, true);
    // Moving the cursor or changing the list recomputes which of the two ordering actions is
    // enabled.
    connect(&Tabla(), &tConjuntoDatos::CursorMovido, this, &TFormReglasImportacion::ActualizarMover);
    connect(&Tabla(), &tConjuntoDatos::ListaCambiada, this, &TFormReglasImportacion::ActualizarMover);
    ActualizarMover();
}

TFormReglasImportacion::~TFormReglasImportacion() = default;

// The editor works on the same table as the grid, in the mode the catalog asks for.
std::unique_ptr<tFormEdCatalogo> TFormReglasImportacion::CrearEditor(ModoEdicion modo)
{
    return std::make_unique<TFormEdReglaImportacion>(Tabla(), modo, this);
}

// Adding or deleting a rule changes the row count and the position of the current row, so the
// ordering actions are recomputed.
void TFormReglasImportacion::DespuesDeEditar()
{
    ActualizarMover();
}

// Moves the current rule one place up (-1) or down (+1) in the order of the list.
void TFormReglasImportacion::Mover(int desplazamiento)
{
    if (Tabla().RecordCount() == 0)
        return;
    // The id is taken before the move, so the cursor can be put back on the same rule after the
    // table is reordered.
    const qint64 id = Tabla().IdActual();
    try {
        // El aviso del cambio vuelve a ordenar la tabla; la regla sigue elegida.
        if (MoverRegla(Tabla().Conexion(), id, desplazamiento))
            Tabla().IrAMarcador(id);
    } catch (const std::exception &e) {
        ReportarError(e, QStringLiteral("Error al cambiar el orden de las reglas."));
    }
    // The grid selection and the actions are refreshed even after an error, since the cursor may
    // have moved.
    DBGrid()->SeleccionarActual();
    ActualizarMover();
}

void TFormReglasImportacion::AccSubirReglaExecute()
{
    Mover(-1);
}

void TFormReglasImportacion::AccBajarReglaExecute()
{
    Mover(+1);
}

// Up is enabled from the second row on, and Down up to the row before last. With 3 rules, row 0
// enables only Down, row 1 both and row 2 only Up.
void TFormReglasImportacion::ActualizarMover()
{
    // An inactive table counts as empty, which disables both actions; a row not found by
    // PosicionDeId does the same.
    const int n = Tabla().Activa() ? Tabla().RecordCount() : 0;
    const int fila = n > 0 ? Tabla().PosicionDeId(Tabla().IdActual()) : -1;
    Accion(QStringLiteral("AccSubirRegla"))->setEnabled(fila > 0);
    Accion(QStringLiteral("AccBajarRegla"))->setEnabled(fila >= 0 && fila < n - 1);
}

// --- Editor ------------------------------------------------------------------------

TFormEdReglaImportacion::TFormEdReglaImportacion(tTabla &tabla, ModoEdicion modo, QWidget *padre)
    : tFormEdCatalogo(tabla, DefEdRegla(), modo, padre)
{
    // Text that the concept of a movement must contain, bound to the Texto field.
    Caja(PnlDatos1(), "EditTexto", QStringLiteral("&Si el concepto contiene"), QStringLiteral("Texto"), true);
    TFormDatos *d = FormDatos();
    // The connection stays in use for the whole constructor, covering the account and class
    // queries below.
    tUsoConexion uso(d->DbVelquin);
    m_luCuenta = new tComboBusqueda(PnlDatos1());
    m_luCuenta->setObjectName(QStringLiteral("LuCuenta"));
    // The first entry, "(todas)", has key 0. That is the value the grid shows as "(todas)" and the
    // one Trabajo stores for all accounts.
    QList<QPair<QString, qint64>> cuentas{{QStringLiteral("(todas)"), 0}};
    {
        tSentencia s(d->DbVelquin, QStringLiteral("SELECT Cuenta, IdRegistro FROM BdCuentas ORDER BY Cuenta COLLATE ESP"));
        while (s.Paso())
            cuentas << qMakePair(s.Texto(0), s.Entero(1));
    }
    m_luCuenta->CargarElementos(cuentas);
    m_luCuenta->setToolTip(QStringLiteral("Cuenta en que se aplica la regla, o todas"));
    ListaObligatoria(PnlDatos1(), m_luCuenta, QStringLiteral("C&uenta"));
    m_luClase = new tComboBusqueda(PnlDatos1());
    m_luClase->setObjectName(QStringLiteral("LuClase"));
    // Classes get no entry for all of them; the list holds only the rows of BdClases, sorted with
    // the ESP collation.
    QList<QPair<QString, qint64>> clases;
    {
        tSentencia s(d->DbVelquin, QStringLiteral("SELECT Clase, IndClase FROM BdClases ORDER BY Clase COLLATE ESP"));
        while (s.Paso())
            clases << qMakePair(s.Texto(0), s.Entero(1));
    }
    m_luClase->CargarElementos(clases);
    ListaObligatoria(PnlDatos1(), m_luClase, QStringLiteral("C&lase"));
    // The group list starts empty and is filled by CargarGrupos with the groups of the chosen
    // class.
    m_luGrupo = new tComboBusqueda(PnlDatos1());
    m_luGrupo->setObjectName(QStringLiteral("LuGrupo"));
    ListaObligatoria(PnlDatos1(), m_luGrupo, QStringLiteral("&Grupo que se propone"));
    // Each change of class reloads the groups of that class.
    connect(m_luClase, &tComboBusqueda::ClaveCambiada, this, &TFormEdReglaImportacion::CargarGrupos);
    Memo(PnlDatos1(), "MemoNotas", QStringLiteral("&Notas"), QStringLiteral("mNotas"));
    Terminar();
}

QWidget *TFormEdReglaImportacion::ControlInicial() const
{
    // Focus starts on the text field, the first control created in the constructor.
    return findChild<QLineEdit *>(QStringLiteral("EditTexto"));
}

// Fills the group list with the groups of the current class, sorted by name. On an error it is
// reported, and the list gets whatever was read.
void TFormEdReglaImportacion::CargarGrupos()
{
    QList<QPair<QString, qint64>> grupos;
    try {
        TFormDatos *d = FormDatos();
        tUsoConexion uso(d->DbVelquin);
        tSentencia s(d->DbVelquin, QStringLiteral("SELECT Grupo, IdRegistro FROM BdGrupos WHERE pClase = ?1 ORDER BY "
                                                  "Grupo COLLATE ESP"));
        s.EnlazarEntero(1, m_luClase->Clave());
        while (s.Paso())
            grupos << qMakePair(s.Texto(0), s.Entero(1));
    } catch (const std::exception &e) {
        ReportarError(e, QStringLiteral("Error al leer los datos del programa."));
    }
    // The previous group key is set back after reloading, so a group that still belongs to the
    // listed class stays selected.
    const qint64 antes = m_luGrupo->Clave();
    m_luGrupo->CargarElementos(grupos);
    m_luGrupo->FijarClave(antes);
}

// Puts the table in append or edit state and fills the lists from the current record.
void TFormEdReglaImportacion::PrepararModo(ModoEdicion modo)
{
    tTabla &t = Tabla();
    // A new rule starts with account 0, that is "(todas)"; class and group are left for the user.
    if (modo == ModoEdicion::Anadir) {
        t.Append();
        m_luCuenta->FijarClave(0);
        return;
    }
    // Every mode other than Anadir, Eliminar included, puts the record in edit state.
    t.Edit();
    m_luCuenta->FijarClave(t.Entero(QStringLiteral("IdCuenta")));
    const qint64 grupo = t.Entero(QStringLiteral("IdGrupo"));
    TFormDatos *d = FormDatos();
    tUsoConexion uso(d->DbVelquin);
    // The class is not stored in the rule, so it is looked up through the group's pClase. A group
    // that no longer exists yields null, and the class key becomes -1.
    const QVariant clase =
        d->DbVelquin.ValorUnico(QStringLiteral("SELECT pClase FROM BdGrupos WHERE IdRegistro = ?1"), {grupo});
    m_luClase->FijarClave(clase.isNull() ? -1 : clase.toLongLong());
    // The groups are loaded here, before the group key is set, so FijarClave(grupo) can find its
    // entry in the list.
    CargarGrupos();
    m_luGrupo->FijarClave(grupo);
}

bool TFormEdReglaImportacion::AntesDeAceptar(ModoEdicion modo)
{
    // Only deletion asks for confirmation; adding and editing go on directly.
    return modo != ModoEdicion::Eliminar || ConfirmarEliminar();
}

void TFormEdReglaImportacion::Trabajo(ModoEdicion modo)
{
    tTabla &t = Tabla();
    if (modo != ModoEdicion::Eliminar) {
        // The table may already be in append or edit state from PrepararModo, so Edit is called
        // only when it is not.
        if (!t.EnEdicion())
            t.Edit();
        // A negative account key is stored as 0, the value read as all accounts.
        t.FijarEntero(QStringLiteral("IdCuenta"), qMax<qint64>(0, m_luCuenta->Clave()));
        t.FijarEntero(QStringLiteral("IdGrupo"), m_luGrupo->Clave());
    }
    // Saving goes through the rules service on the table's own connection, in every mode, deletion
    // included.
    tServicioReglasImportacion servicio(t.Conexion());
    Grabar(servicio, modo);
}

} // namespace velquin
