/*
 * Catalog window for the contacts agenda. DefAgenda describes the columns, texts, help and report
 * to the shared tFormCatalogo base; this class adds a group filter, group editing with optional
 * renumbering, vCard export and import, and printing. The group list m_luGrupo is the shared
 * state: its key drives the table filter, the enabled state of AccQuitarFiltroGrupo, the
 * record-count label and the group handed to the editor. Signals are blocked whenever the code
 * sets the key itself, so LuGrupoClick runs only on user choices or explicit calls. The filter is
 * cleared on done and on destruction.
 */
#include "gui/agenda/TFormAgenda.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLayout>
#include <QMenu>
#include <QProgressBar>
#include <QStandardPaths>

#include "core/comun/Avisos.h"
#include "core/comun/Dialogos.h"
#include "core/comun/Excepcion.h"
#include "core/agenda/Agenda.h"
#include "core/bd/Consulta.h"
#include "core/bd/Tabla.h"
#include "core/mantenimiento/Mantenimiento.h"
#include "core/datos/ModuloDatos2.h"
#include "core/datos/RutinasTablas.h"
#include "gui/agenda/TFormEdAgenda.h"
#include "gui/agenda/TFormGruposAgenda.h"
#include "gui/agenda/TFormSelInformeAgenda.h"
#include "gui/comun/ComboBusqueda.h"
#include "gui/comun/RejillaDatos.h"
#include "gui/comun/UtilVentanas.h"
#include "gui/informes/TFormQRepPreview.h"

namespace velquin {

namespace {

// Definition handed to the base: menu and tooltip texts, grid columns with their widths, the notes
// field and the info fields with their captions. bloque is a lambda, so the option is read each
// time it is called rather than when the definition is built.
tDefCatalogo DefAgenda()
{
    tDefCatalogo d;
    d.sufijo = QStringLiteral("Agenda");
    d.rotulo = QStringLiteral(" Registros");
    d.menu = QStringLiteral("A&genda");
    d.anadir = QStringLiteral("Añadir un registro a la agenda");
    d.eliminar = QStringLiteral("Eliminar un registro de la agenda");
    d.editar = QStringLiteral("Editar un registro de la agenda");
    d.buscar = QStringLiteral("&Buscar en la agenda");
    d.imprimir = QStringLiteral("Imprimir registros de la agenda");
    d.listado = tListadoCatalogo::AgendaResumido;
    d.tituloEditar = QStringLiteral("Editar registro");
    d.tituloEliminar = QStringLiteral("Eliminar registro");
    d.ayuda = TFormAgenda::kAyuda;
    d.ayudaBusqueda = TFormAgenda::kAyudaBusqueda;
    d.bloque = [] { return Opciones().BloqueAgenda(); };
    d.columnas = {{QStringLiteral("sGrupo"), QStringLiteral("Grupo"), 120},
                  {QStringLiteral("Nombre"), QString(), 190},
                  {QStringLiteral("Direccion"), QString(), 190},
                  {QStringLiteral("CodPostal"), QString(), 75},
                  {QStringLiteral("Localidad"), QString(), 110},
                  {QStringLiteral("Provincia"), QString(), 100},
                  {QStringLiteral("Pais"), QString(), 90}};
    d.campoNotas = QStringLiteral("Notas");
    d.pistaRejilla = QStringLiteral("Agenda de direcciones y teléfonos (DOBLE CLICK o ENTER para editar)");
    d.camposInfo = {{QStringLiteral("Tfno1"), QStringLiteral("Tfno. 1"), 110},
                    {QStringLiteral("Tfno2"), QStringLiteral("Tfno. 2"), 110},
                    {QStringLiteral("Movil"), QStringLiteral("Móvil"), 110},
                    {QStringLiteral("Fax"), QStringLiteral("Fax"), 110},
                    {QStringLiteral("Email"), QStringLiteral("Email"), 190},
                    {QStringLiteral("Web"), QStringLiteral("Web"), 190}};
    d.altoMinimoInfo = 85;
    return d;
}

// One filter string shared by the export and import file dialogs.
const QString kFiltroVCard = QStringLiteral("Tarjetas de visita vCard (*.vcf *.vcard)");

} // namespace

TFormAgenda::TFormAgenda(QWidget *padre) : tFormCatalogo(FormDatos2()->TblAgenda, DefAgenda(), padre)
{
    setMinimumSize(460, 300);
    resize(820, 520);
    MenuVentana()->menuAction()->setStatusTip(QStringLiteral("Agenda de direcciones y teléfonos"));
    // Rejilla en dos grises alternos y el grupo en granate y negrita.
    QPalette p = DBGrid()->palette();
    p.setColor(QPalette::Base, QColor(224, 224, 224));
    p.setColor(QPalette::AlternateBase, QColor(211, 211, 211));
    DBGrid()->setPalette(p);
    DBGrid()->CamposNegrita = {QStringLiteral("sGrupo")};
    // Only sGrupo gets a colour; every other field gets a default-constructed QColor.
    DBGrid()->ColorTexto = [](int, const QString &campo) {
        return campo == QLatin1String("sGrupo") ? QColor(128, 0, 0) : QColor();
    };

    auto *quitar = CrearAccion("AccQuitarFiltroGrupo", QStringLiteral("Quitar el filtro por grupos"), QString(),
                               {"edit-clear-locationbar-rtl", "edit-clear", "view-filter"});
    connect(quitar, &QAction::triggered, this, &TFormAgenda::AccQuitarFiltroGrupoExecute);
    auto *grupos = CrearAccion("AccEditarGrupos", QStringLiteral("Editar los grupos de la agenda"), QString(),
                               {"view-list-tree", "tag-folder", "folder"});
    grupos->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    connect(grupos, &QAction::triggered, this, &TFormAgenda::AccEditarGruposExecute);
    auto *exportar = CrearAccion("AccExportarVCard", QStringLiteral("E&xportar a vCard..."),
                                 QStringLiteral("Guardar los contactos mostrados en un fichero vCard (.vcf)"),
                                 {"document-export", "document-save-as"});
    connect(exportar, &QAction::triggered, this, &TFormAgenda::AccExportarVCardExecute);
    auto *importar = CrearAccion("AccImportarVCard", QStringLiteral("&Importar de vCard..."),
                                 QStringLiteral("Añadir al grupo elegido los contactos de un fichero vCard (.vcf)"),
                                 {"document-import", "document-open"});
    connect(importar, &QAction::triggered, this, &TFormAgenda::AccImportarVCardExecute);
    AnadirAntesDeSalir(grupos, true);
    AnadirAntesDeSalir(quitar, false);
    // Export and import are placed before the quit-filter action in both the window menu and the
    // popup menu, followed by a separator.
    for (QMenu *m : {MenuVentana(), PopMenu()}) {
        m->insertAction(quitar, exportar);
        m->insertAction(quitar, importar);
        m->insertSeparator(quitar);
    }

    m_luGrupo = CrearFiltroLista(QStringLiteral("Grupo"), QStringLiteral("Grupo"),
                                 QStringLiteral("Seleccionar un grupo"), quitar);
    // Group names ordered alphabetically feed the combo, with Grupo as the shown text and IndGrupo
    // as the key.
    m_qryGrupos = new tConsulta(FormDatos2()->DbAgenda, QStringLiteral("QryGruposAgenda"), this);
    m_qryGrupos->FijarSql(QStringList{QStringLiteral("select grupo, indgrupo from bdgruposagenda"),
                                      QStringLiteral("order by grupo")});
    // Sin ningún grupo no se podría añadir un contacto: la agenda recibe "General".
    try {
        // A failure is reported, but construction continues and the groups are loaded anyway.
        AsegurarGrupoAgenda(FormDatos2()->DbAgenda);
    } catch (const std::exception &e) {
        ReportarError(e, QStringLiteral("Error al AÑADIR registro."));
    }
    CargarGrupos();
    // The key is set to −1 before ClaveCambiada is connected, so no filter is applied while the
    // window is built. This is why the quit action starts disabled.
    m_luGrupo->FijarClave(-1);
    connect(m_luGrupo, &tComboBusqueda::ClaveCambiada, this, &TFormAgenda::LuGrupoClick);
    quitar->setEnabled(false);

    // Barra de progreso de la reordenación de los grupos.
    m_barra = new QProgressBar(this);
    m_barra->setObjectName(QStringLiteral("BarraProgreso"));
    m_barra->setVisible(false);
    // The bar is appended to the base layout and shown only while AccEditarGruposExecute
    // renumbers.
    layout()->addWidget(m_barra);
}

TFormAgenda::~TFormAgenda()
{
    // Leaves the table unfiltered when the window is destroyed.
    QuitarFiltro();
}

void TFormAgenda::CargarGrupos()
{
    // Blocking signals keeps a reload from firing ClaveCambiada and reapplying a filter.
    const QSignalBlocker bloqueo(m_luGrupo);
    // An open query is refreshed to pick up edited groups; the first call opens it.
    if (m_qryGrupos->Activa())
        m_qryGrupos->Refresh();
    else
        m_qryGrupos->Abrir();
    m_luGrupo->Cargar(*m_qryGrupos, QStringLiteral("Grupo"), QStringLiteral("IndGrupo"));
}

qint64 TFormAgenda::GrupoFiltro() const
{
    return m_luGrupo->Clave();
}

void TFormAgenda::LuGrupoClick()
{
    const qint64 grupo = m_luGrupo->Clave();
    // Only a key of 0 or more filters. Group 7 gives the filter "pgrupo = 7" and enables the quit
    // action. A negative key leaves the filter as it was, but the count is still updated.
    if (grupo >= 0) {
        Tabla().AplicarFiltro(QStringLiteral("pgrupo = ") + QString::number(grupo));
        Accion(QStringLiteral("AccQuitarFiltroGrupo"))->setEnabled(true);
    }
    ActualizarNumRegistros();
}

void TFormAgenda::QuitarFiltro()
{
    // There is nothing to clear while the table is closed.
    if (!Tabla().Activa())
        return;
    // Both the filter text and the filtered flag are reset.
    Tabla().FijarFiltro(QString());
    Tabla().FijarFiltrado(false);
}

void TFormAgenda::AccQuitarFiltroGrupoExecute()
{
    QuitarFiltro();
    {
        // Blocked so that setting −1 doesn't call back into LuGrupoClick.
        const QSignalBlocker bloqueo(m_luGrupo);
        m_luGrupo->FijarClave(-1);
    }
    Accion(QStringLiteral("AccQuitarFiltroGrupo"))->setEnabled(false);
    ActualizarNumRegistros();
}

void TFormAgenda::ActualizarNumRegistros()
{
    // A closed table counts 0. The label is marked as filtered only while the list holds a group.
    const qint64 n = Tabla().Activa() ? Tabla().RecordCount() : 0;
    MostrarNumRegistros(PnlNumRegistros(), n, m_luGrupo && m_luGrupo->HayClave());
}

void TFormAgenda::done(int resultado)
{
    // The group filter is cleared before the base closes the dialog, whatever the result.
    QuitarFiltro();
    tFormCatalogo::done(resultado);
}

std::unique_ptr<tFormEdCatalogo> TFormAgenda::CrearEditor(ModoEdicion modo)
{
    // The editor receives the current key of the group list along with the mode.
    return std::make_unique<TFormEdAgenda>(modo, GrupoFiltro(), this);
}

void TFormAgenda::AccEditarGruposExecute()
{
    // The filter group is remembered by name because renumbering in step 1 can change its key.
    const QString nombreFiltro = m_luGrupo->HayClave() ? m_luGrupo->currentText() : QString();
    {
        // The dialog lives in its own scope, so it is destroyed before anything is reread.
        TFormGruposAgenda ventana(this);
        ventana.exec();
    }
    TFormDatos2 *d2 = FormDatos2();
    // 1. Identificadores fuera del orden de los nombres: se reordena si las opciones lo piden.
    try {
        // Renumbering needs both the option and group keys found out of name order. Only the
        // BdGruposAgenda entry of the reorderable catalogs is processed.
        if (Opciones().ReordenarBasesDatos() && Indices_Desordenados(d2->TblGruposAgenda, QStringLiteral("IndGrupo"))) {
            for (const tCatalogo &c : CatalogosReordenables()) {
                if (c.tabla != QLatin1String("BdGruposAgenda"))
                    continue;
                CursorOcupado();
                m_barra->setValue(0);
                m_barra->setVisible(true);
                // The maximum is kept at 1 or more, because a QProgressBar with maximum 0 shows a
                // busy indicator instead of a value. processEvents excludes user input, so the bar
                // repaints without the user acting in the middle of the renumbering.
                ReordenarCatalogo(d2->DbAgenda, c, [this](int valor, int maximo) {
                    m_barra->setMaximum(qMax(1, maximo));
                    m_barra->setValue(valor);
                    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                });
                m_barra->setVisible(false);
                RestaurarCursor();
            }
        }
    } catch (const std::exception &e) {
        // On failure the bar is hidden and the cursor restored before the report, leaving the
        // window usable.
        m_barra->setVisible(false);
        RestaurarCursor();
        ReportarError(e, QStringLiteral("Error al comprobar el orden de los identificadores."));
    }
    // 2. Los contactos vuelven a leerse (nombres de grupo nuevos o borrados).
    if (Tabla().Activa() && !Tabla().EnEdicion())
        Tabla().Refresh();
    // The group list is reloaded after the contacts, so new or renamed groups appear in it.
    CargarGrupos();
    // 3. El grupo del filtro se busca de nuevo por su nombre.
    if (!nombreFiltro.isEmpty()) {
        QVariant clave;
        try {
            clave = d2->TblGruposAgenda.Lookup({QStringLiteral("Grupo")}, {nombreFiltro}, QStringLiteral("IndGrupo"));
        } catch (const std::exception &e) {
            ReportarError(e, QStringLiteral("Error al leer los datos del programa."));
        }
        // If the old name is still found, its possibly new key is set silently and LuGrupoClick
        // applies the filter. If the lookup failed or found nothing, the filter is dropped: a
        // group renamed from "Casa" to "Hogar" is not found under "Casa".
        if (clave.isValid() && !clave.isNull()) {
            {
                const QSignalBlocker bloqueo(m_luGrupo);
                m_luGrupo->FijarClave(clave.toLongLong());
            }
            LuGrupoClick();
        } else {
            AccQuitarFiltroGrupoExecute();
        }
    }
    ActualizarNumRegistros();
    DBGrid()->SeleccionarActual();
    activateWindow();
    DBGrid()->setFocus(Qt::OtherFocusReason);
}

void TFormAgenda::AccImprimirExecute()
{
    // An empty table is reported before the report-choice dialog opens.
    if (Tabla().RecordCount() == 0) {
        MostrarAviso(QStringLiteral("Imprimir Agenda"), QStringLiteral("No hay registros de datos disponibles."),
                     AvisoError);
        return;
    }
    // Until the notes options have been initialized, notes are offered as on.
    const bool notas = Opciones().NotasIniciadas() ? Opciones().NotasAgenda() : true;
    TFormSelInformeAgenda seleccion(notas, this);
    if (seleccion.exec() != QDialog::Accepted)
        return;
    // Report type 1 is the full agenda; any other choice gives the summary.
    const tListadoCatalogo tipo = seleccion.TipoInforme() == 1 ? tListadoCatalogo::Agenda : tListadoCatalogo::AgendaResumido;
    // El listado recorre la tabla tal como la muestra la ventana (orden y filtro).
    const std::unique_ptr<tInformePrograma> listado = CrearListadoCatalogo(tipo, Tabla(), seleccion.Notas(), false);
    TFormQRepPreview::Previsualizar(*listado, true, true, this);
    activateWindow();
    DBGrid()->setFocus(Qt::OtherFocusReason);
}

void TFormAgenda::AccExportarVCardExecute()
{
    if (Tabla().RecordCount() == 0) {
        MostrarAviso(QStringLiteral("Exportar Agenda"), QStringLiteral("No hay registros de datos disponibles."),
                     AvisoError);
        return;
    }
    // The default file name comes from the filtered group or "Agenda", with '/' replaced by '-' so
    // the name holds no path separator. Group "Casa/Trabajo" gives "Casa-Trabajo.vcf".
    const QString nombre = (m_luGrupo->HayClave() ? m_luGrupo->currentText() : QStringLiteral("Agenda"))
                               .replace(QLatin1Char('/'), QLatin1Char('-')) +
                           QStringLiteral(".vcf");
    const QString carpeta = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Without a documents folder, only the bare file name is suggested.
    QString ruta = ElegirFicheroGuardar(QStringLiteral("Exportar la agenda a vCard"),
                                        carpeta.isEmpty() ? nombre : carpeta + QLatin1Char('/') + nombre, kFiltroVCard);
    if (ruta.isEmpty())
        return;
    // A name typed without an extension gets ".vcf".
    if (QFileInfo(ruta).suffix().isEmpty())
        ruta += QStringLiteral(".vcf");
    try {
        CursorOcupado();
        // The contacts are read from the window's table before writing. The cursor is restored on
        // both the success path and the error path.
        const QList<tContactoVCard> contactos = ContactosDeTabla(Tabla());
        ExportarVCard(contactos, ruta);
        RestaurarCursor();
        MostrarAviso(QStringLiteral("Exportar Agenda"),
                     (contactos.size() == 1 ? QStringLiteral("Se ha exportado 1 contacto al fichero\r%2")
                                            : QStringLiteral("Se han exportado %1 contactos al fichero\r%2"))
                         .arg(contactos.size())
                         .arg(QDir::toNativeSeparators(ruta)),
                     AvisoInformacion);
    } catch (const std::exception &e) {
        RestaurarCursor();
        ReportarError(e, QStringLiteral("Error al exportar la agenda."));
    }
}

void TFormAgenda::AccImportarVCardExecute()
{
    // Import needs a chosen group, because its key is passed to ImportarVCard. Without one, the
    // user is told and the list takes focus.
    if (!m_luGrupo->HayClave()) {
        MostrarAviso(QStringLiteral("Importar Agenda"),
                     QStringLiteral("Elija en la lista \"Grupo\" el grupo al que se añadirán los contactos."),
                     AvisoAtencion);
        m_luGrupo->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QString carpeta = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString ruta = ElegirFicheroAbrir(QStringLiteral("Importar contactos de vCard"), carpeta, kFiltroVCard);
    if (ruta.isEmpty())
        return;
    tResultadoImportacion r;
    try {
        CursorOcupado();
        // If this throws, nothing is refreshed and the method returns after the report.
        r = ImportarVCard(FormDatos2()->DbAgenda, ruta, m_luGrupo->Clave());
        RestaurarCursor();
    } catch (const std::exception &e) {
        RestaurarCursor();
        ReportarError(e, QStringLiteral("Error al importar los contactos. No se ha añadido ninguno."));
        return;
    }
    // The table is reread so added contacts appear, unless a record is being edited.
    if (Tabla().Activa() && !Tabla().EnEdicion())
        Tabla().Refresh();
    ActualizarNumRegistros();
    DBGrid()->SeleccionarActual();
    // The notice is a warning when any entry was rejected and informational otherwise.
    MostrarAviso(QStringLiteral("Importar Agenda"), TextoResultadoImportacion(r),
                 r.rechazadas.isEmpty() ? AvisoInformacion : AvisoAtencion);
}

} // namespace velquin
