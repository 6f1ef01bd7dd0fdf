/*
 * Lists the groups of the shared groups table, with a class filter in the first toolbar. The
 * constructor adds the remove-filter action, fills the filter combo from a class query and applies
 * the starting class. LuClaseClick narrows the table to pclase whenever the combo key changes, and
 * AccQuitarFiltroClaseExecute clears both the table filter and the combo. Because the table is
 * shared, done and the destructor both clear its filter. Editing and deleting are refused for
 * groups of the reserved class, and new groups start in the filter class.
 */
#include "gui/catalogos/TFormGrupos.h"

#include <QAction>
#include <QMenu>

#include "core/comun/Avisos.h"
#include "core/bd/Consulta.h"
#include "core/bd/Tabla.h"
#include "core/datos/ModuloDatos.h"
#include "gui/comun/ComboBusqueda.h"
#include "gui/comun/Iconos.h"
#include "gui/catalogos/TFormClases.h"
#include "gui/catalogos/TFormEdGrupos.h"

namespace velquin {

namespace {

// Window definition: texts, listing kind, help numbers, saved-layout block and grid columns.
tDefCatalogo DefGrupos()
{
    tDefCatalogo d;
    d.sufijo = QStringLiteral("Grupos");
    d.rotulo = QStringLiteral(" Grupos");
    d.menu = QStringLiteral("&Grupos");
    d.anadir = QStringLiteral("Añadir grupo");
    d.eliminar = QStringLiteral("Eliminar grupo");
    d.editar = QStringLiteral("Editar grupo");
    d.buscar = QStringLiteral("&Buscar grupo");
    d.imprimir = QStringLiteral("Imprimir grupos");
    d.listado = tListadoCatalogo::Grupos;
    d.tituloEditar = QStringLiteral("Editar Grupo");
    d.tituloEliminar = QStringLiteral("Eliminar Grupo");
    d.ayuda = TFormGrupos::kAyuda;
    d.ayudaBusqueda = TFormGrupos::kAyudaBusqueda;
    // Returns the options block that holds this window's saved geometry and columns.
    d.bloque = [] { return Opciones().BloqueGrupos(); };
    // Each column is given as field, title and width in pixels, with the class name shown first.
    d.columnas = {{QStringLiteral("sClase"), QStringLiteral("Clase"), 200},
                  {QStringLiteral("Grupo"), QStringLiteral("Grupo"), 220},
                  {QStringLiteral("GrupoAbrev"), QStringLiteral("Grupo Abreviado"), 120}};
    return d;
}

} // namespace

TFormGrupos::TFormGrupos(qint64 claseInicial, QWidget *padre)
    : tFormCatalogo(FormDatos()->TblGrupos, DefGrupos(), padre)
{
    resize(700, 480);
    // Theme icon names, handed to IconoTema in this order.
    auto *quitar = CrearAccion("AccQuitarFiltroClase", QStringLiteral("Quitar el filtro clase"),
                               QStringLiteral("Quitar el filtro de grupos por clase"),
                               {"edit-clear-locationbar-rtl", "edit-clear", "view-filter"});
    connect(quitar, &QAction::triggered, this, &TFormGrupos::AccQuitarFiltroClaseExecute);
    // With false, the action is placed before Salir in the main and context menus only, not on the
    // toolbar.
    AnadirAntesDeSalir(quitar, false);

    // Barra del filtro por clase, tras el número de registros.
    m_luClase = CrearFiltroLista(QStringLiteral("Clase"), QStringLiteral("Clase"),
                                 QStringLiteral("Seleccionar una clase de grupos"), quitar);

    m_qryClases = new tConsulta(FormDatos()->DbVelquin, QStringLiteral("QryClases"), this);
    m_qryClases->FijarSql(QStringList{QStringLiteral("select clase, indclase from bdclases"),
                                      QStringLiteral("order by clase")});
    m_qryClases->Abrir();
    m_luClase->Cargar(*m_qryClases, QStringLiteral("Clase"), QStringLiteral("IndClase"));
    // Every key change reapplies the filter.
    connect(m_luClase, &tComboBusqueda::ClaveCambiada, this, &TFormGrupos::LuClaseClick);

    // Clase de partida del filtro.
    m_luClase->FijarClave(claseInicial);
    // Also called directly, so the filter and record count reflect the starting class.
    LuClaseClick();
    // Enabled whatever the starting class is.
    quitar->setEnabled(true);
}

TFormGrupos::~TFormGrupos()
{
    // Leaves the shared table unfiltered for other windows that use it.
    Tabla().FijarFiltro(QString());
    Tabla().FijarFiltrado(false);
}

qint64 TFormGrupos::ClaseFiltro() const
{
    return m_luClase->Clave();
}

void TFormGrupos::LuClaseClick()
{
    const qint64 clase = m_luClase->Clave();
    // A negative key means no class, so the current filter is left untouched and only the count
    // refreshes. For example, key 7 gives the filter "pclase = 7".
    if (clase >= 0) {
        Tabla().AplicarFiltro(QStringLiteral("pclase = ") + QString::number(clase));
        Accion(QStringLiteral("AccQuitarFiltroClase"))->setEnabled(true);
    }
    ActualizarNumRegistros();
}

void TFormGrupos::AccQuitarFiltroClaseExecute()
{
    Tabla().FijarFiltro(QString());
    Tabla().FijarFiltrado(false);
    {
        // Signals are blocked so that setting -1 does not call LuClaseClick again.
        const QSignalBlocker bloqueo(m_luClase);
        m_luClase->FijarClave(-1);
    }
    Accion(QStringLiteral("AccQuitarFiltroClase"))->setEnabled(false);
    ActualizarNumRegistros();
}

void TFormGrupos::ActualizarNumRegistros()
{
    const qint64 n = Tabla().Activa() ? Tabla().RecordCount() : 0;
    // The third argument tells whether a class is selected. The null check covers calls made
    // before the combo exists.
    MostrarNumRegistros(PnlNumRegistros(), n, m_luClase && m_luClase->HayClave());
}

void TFormGrupos::done(int resultado)
{
    // Al cerrar, la tabla compartida de grupos queda sin filtro.
    Tabla().FijarFiltro(QString());
    Tabla().FijarFiltrado(false);
    tFormCatalogo::done(resultado);
}

std::unique_ptr<tFormEdCatalogo> TFormGrupos::CrearEditor(ModoEdicion modo)
{
    // The editor receives the current filter class, so a new group starts in it.
    return std::make_unique<TFormEdGrupos>(modo, ClaseFiltro(), this);
}

bool TFormGrupos::GrupoReservado() const
{
    // A reserved group is recognised by the class name in the row's sClase field.
    return Tabla().Texto(QStringLiteral("sClase")) == kClaseGruposEspeciales;
}

bool TFormGrupos::PermitirEditar()
{
    // A refusal shows an error and returns false, so the base never opens the editor.
    if (GrupoReservado()) {
        MostrarAviso(QStringLiteral("Editar Grupo"),
                     QStringLiteral("No se puede editar grupo de la clase Grupos Especiales."), AvisoError);
        return false;
    }
    return true;
}

bool TFormGrupos::PermitirEliminar()
{
    if (GrupoReservado()) {
        MostrarAviso(QStringLiteral("Eliminar Grupo"),
                     QStringLiteral("No se puede eliminar grupo de la clase Grupos Especiales."), AvisoError);
        return false;
    }
    return true;
}

} // namespace velquin
