/*
 * Builds the dialog that adds, edits or deletes one contact of FormDatos2()->TblAgenda, with a
 * group combo filled from a query on bdgruposagenda sorted by name. PrepararModo either records
 * the current row in m_idAnterior and appends a new one, or puts the existing row in edit mode and
 * shows its group. Trabajo copies the chosen group key into pGrupo and hands the write to
 * tServicioAgenda through Grabar. After a cancelled add, AlCerrar uses m_idAnterior to move the
 * table back to the row it was on.
 */
#include "gui/agenda/TFormEdAgenda.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include "core/agenda/ServicioAgenda.h"
#include "core/bd/Consulta.h"
#include "core/bd/Tabla.h"
#include "core/datos/ModuloDatos2.h"
#include "gui/comun/ComboBusqueda.h"

namespace velquin {

namespace {

// Window name, the title for each of the three modes and the help context shared with
// TFormEdAgenda::kAyuda.
tDefEdicion DefEdAgenda()
{
    tDefEdicion d;
    d.nombre = QStringLiteral("FormEdAgenda");
    d.anadir = QStringLiteral("Añadir registro");
    d.editar = QStringLiteral("Editar registro");
    d.eliminar = QStringLiteral("Eliminar registro");
    d.ayuda = TFormEdAgenda::kAyuda;
    return d;
}

} // namespace

TFormEdAgenda::TFormEdAgenda(ModoEdicion modo, qint64 grupoFiltro, QWidget *padre)
    : tFormEdCatalogo(FormDatos2()->TblAgenda, DefEdAgenda(), modo, padre), m_grupoFiltro(grupoFiltro)
{
    // The group list is read once, when the dialog is built, so groups added while it is open do
    // not appear in the combo.
    m_qryGrupos = new tConsulta(FormDatos2()->DbAgenda, QStringLiteral("QryGruposEdAgenda"), this);
    m_qryGrupos->FijarSql(QStringList{QStringLiteral("select grupo, indgrupo from bdgruposagenda"),
                                      QStringLiteral("order by grupo")});
    m_qryGrupos->Abrir();

    QFrame *p = PnlDatos1();
    // Each SiguienteEn call sets where the next control goes; rows 3 to 6 put two fields side by
    // side, in columns 0 and 1.
    SiguienteEn(0, 0, 2);
    m_editNombre = Caja(p, "EditNombre", QStringLiteral("&Nombre"), QStringLiteral("Nombre"), true);
    m_editNombre->setToolTip(QStringLiteral("Nombre y apellidos o razón social"));
    m_luGrupo = new tComboBusqueda(p);
    m_luGrupo->setObjectName(QStringLiteral("LuGrupo"));
    m_luGrupo->setToolTip(QStringLiteral("Seleccionar grupo del registro"));
    m_luGrupo->setMaxVisibleItems(15);
    // The combo shows the Grupo field and keeps IndGrupo as each item's data, which is the key
    // that FijarClave, Clave and itemData(0) work with.
    m_luGrupo->Cargar(*m_qryGrupos, QStringLiteral("Grupo"), QStringLiteral("IndGrupo"));
    SiguienteEn(1, 0);
    // The group is a required list, matching the required name field above.
    ListaObligatoria(p, m_luGrupo, QStringLiteral("&Grupo"));
    SiguienteEn(2, 0, 2);
    Caja(p, "EditDireccion", QStringLiteral("&Dirección"), QStringLiteral("Direccion"), false);
    SiguienteEn(3, 0);
    Caja(p, "EditCodPostal", QStringLiteral("Cód. P&ostal"), QStringLiteral("CodPostal"), false, 110);
    SiguienteEn(3, 1);
    Caja(p, "EditLocalidad", QStringLiteral("&Localidad"), QStringLiteral("Localidad"), false);
    SiguienteEn(4, 0);
    Caja(p, "EditProvincia", QStringLiteral("&Provincia"), QStringLiteral("Provincia"), false);
    SiguienteEn(4, 1);
    Caja(p, "EditPais", QStringLiteral("Paí&s"), QStringLiteral("Pais"), false);
    SiguienteEn(5, 0);
    Caja(p, "EditTfno1", QStringLiteral("Teléfono &1"), QStringLiteral("Tfno1"), false);
    SiguienteEn(5, 1);
    Caja(p, "EditTfno2", QStringLiteral("Teléfono &2"), QStringLiteral("Tfno2"), false);
    SiguienteEn(6, 0);
    Caja(p, "EditMovil", QStringLiteral("&Móvil"), QStringLiteral("Movil"), false);
    SiguienteEn(6, 1);
    Caja(p, "EditFax", QStringLiteral("&Fax"), QStringLiteral("Fax"), false);
    SiguienteEn(7, 0, 2);
    Caja(p, "EditEmail", QStringLiteral("&Email"), QStringLiteral("Email"), false);
    SiguienteEn(8, 0, 2);
    Caja(p, "EditWeb", QStringLiteral("&Web"), QStringLiteral("Web"), false);
    SiguienteEn(9, 0, 2);
    Memo(p, "MemoNotas", QStringLiteral("No&tas"), QStringLiteral("Notas"));
    setMinimumWidth(582);
    Terminar();
}

QWidget *TFormEdAgenda::ControlInicial() const
{
    return m_editNombre;
}

void TFormEdAgenda::PrepararModo(ModoEdicion modo)
{
    tTabla &t = Tabla();
    if (modo == ModoEdicion::Anadir) {
        // Saved before Append moves the table to the new row; a value of 0 tells AlCerrar there is
        // no row to go back to.
        m_idAnterior = t.IdActual();
        t.Append();
        // Sin filtro, el único grupo que haya (la agenda nace con "General") ya queda elegido.
        m_luGrupo->FijarClave(m_grupoFiltro < 0 && m_luGrupo->count() == 1 ? m_luGrupo->itemData(0).toLongLong()
                                                                           : m_grupoFiltro);
        return;
    }
    // Delete also takes this path, so the row to delete is put in edit mode and its group is
    // shown.
    t.Edit();
    // Un contacto de un grupo borrado queda sin grupo elegido hasta que se le dé otro.
    m_luGrupo->FijarClave(t.EsNulo(QStringLiteral("pGrupo")) ? -1 : t.Entero(QStringLiteral("pGrupo")));
}

bool TFormEdAgenda::AntesDeAceptar(ModoEdicion modo)
{
    // Only delete asks for confirmation; add and edit are accepted without a duplicate check,
    // unlike the group dialog.
    return modo != ModoEdicion::Eliminar || ConfirmarEliminar();
}

void TFormEdAgenda::Trabajo(ModoEdicion modo)
{
    tTabla &t = Tabla();
    if (modo != ModoEdicion::Eliminar) {
        // Edit is called again only if the row has left edit mode since PrepararModo.
        if (!t.EnEdicion())
            t.Edit();
        // The group reaches the record only here, from the combo key, and only for add and edit; a
        // delete leaves the field untouched.
        t.FijarEntero(QStringLiteral("pGrupo"), m_luGrupo->Clave());
    }
    // The service works on the table's own connection, so the write goes to the same database that
    // TblAgenda reads.
    tServicioAgenda servicio(t.Conexion());
    Grabar(servicio, modo);
}

void TFormEdAgenda::AlCerrar(bool aceptada)
{
    // Un alta cancelada devuelve la tabla a la fila en que estaba.
    if (Modo() == ModoEdicion::Anadir && !aceptada && m_idAnterior != 0 && Tabla().Activa())
        Tabla().IrAMarcador(m_idAnterior);
}

} // namespace velquin
