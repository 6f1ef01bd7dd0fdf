// Agenda: edición de contactos y grupos, el filtro por grupo con su indicador,
// la reordenación de los grupos que conserva el filtro por su nombre, el
// borrado de un grupo (sus contactos no pasan a un grupo nuevo), los listados y
// el paso de contactos a y desde ficheros vCard.
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include "core/comun/Avisos.h"
#include "core/datos/ModuloDatos2.h"
#include "core/informes/DocumentoInforme.h"
#include "gui/agenda/TFormAgenda.h"
#include "gui/agenda/TFormEdAgenda.h"
#include "gui/agenda/TFormEdGruposAgenda.h"
#include "gui/agenda/TFormGruposAgenda.h"
#include "gui/agenda/TFormSelInformeAgenda.h"
#include "gui/comun/ComboBusqueda.h"
#include "gui/principal/TFormPrincipal.h"
#include "gui/catalogos/ApoyoCatalogos.h"
#include "gui/informes/TFormQRepPreview.h"

using namespace velquin;
using namespace velquin::pruebas;

namespace {

// Carpeta nueva con la agenda abierta como la abre la ventana principal.
class EntornoAgenda : public EntornoCatalogos {
public:
    // Sets up a fresh data folder from EntornoCatalogos and points a TFormDatos2 at it. Both
    // agenda tables are opened before any window is built.
    EntornoAgenda()
    {
        d2 = std::make_unique<TFormDatos2>();
        d2->FijarCarpetaDatos(carpeta.Carpeta());
        d2->TblAgenda.Abrir();
        d2->TblGruposAgenda.Abrir();
    }
    // The data module is released in the destructor body, before the base class and its folder are
    // destroyed.
    ~EntornoAgenda() { d2.reset(); }
    // Runs the statement inside its own block so the connection use ends before the refresh. Each
    // open table that is not in edit mode is then refreshed so open windows see the change. A
    // table in edit mode is left untouched.
    void Sql(const QString &sql, const QVariantList &p = {})
    {
        {
            tUsoConexion uso(d2->DbAgenda);
            d2->DbAgenda.Ejecutar(sql, p);
        }
        for (tTabla *t : {&d2->TblAgenda, &d2->TblGruposAgenda})
            if (t->Activa() && !t->EnEdicion())
                t->Refresh();
    }
    // Returns the single value the query yields, holding the connection only for the duration of
    // the call.
    QVariant Dato(const QString &sql, const QVariantList &p = {})
    {
        tUsoConexion uso(d2->DbAgenda);
        return d2->DbAgenda.ValorUnico(sql, p);
    }
    // Amigos (1) con Ana y Eva; Trabajo (2) con Luis.
    void Ejemplo()
    {
        Sql(QStringLiteral("DELETE FROM BdGruposAgenda")); // sin el grupo con que nace la agenda
        // The keys are set explicitly so tests can refer to groups 1 and 2 by number. Ana and Eva
        // get group 1 and Luis gets group 2. Only Ana and Luis have a phone and notes.
        Sql(QStringLiteral("INSERT INTO BdGruposAgenda (Grupo, IndGrupo, Notas) VALUES ('Amigos', 1, 'Los de siempre'), "
                           "('Trabajo', 2, '')"));
        Sql(QStringLiteral("INSERT INTO BdAgenda (pGrupo, Nombre, Tfno1, Email, Notas) VALUES "
                           "(1, 'Ana', '911', 'ana@x.es', 'Cumple en mayo'), (1, 'Eva', '', '', ''), "
                           "(2, 'Luis', '922', '', 'Jefe')"));
    }
    // Owned by the environment. Tests reach the tables and DbAgenda through it.
    std::unique_ptr<TFormDatos2> d2;
};

// Walks every page in order and keeps only the text of Texto elements, so titles, names and notes
// can be searched with contains.
QStringList TextosDocumento(const tDocumentoInforme &doc)
{
    QStringList r;
    for (int i = 0; i < doc.NumPaginas(); ++i)
        for (const tElementoPagina &e : doc.Pagina(i).Elementos())
            if (e.tipo == tElementoPagina::Texto)
                r << e.texto;
    return r;
}

// Elige el listado en la ventana de selección y devuelve los textos de la vista previa.
QStringList Listado(TFormAgenda &v, bool detallado, bool notas, bool *abierta = nullptr)
{
    // The print action opens the selection window. Choosing the report type and notes and pressing
    // Aceptar opens the preview. The code waits up to 30 seconds for the preview to finish
    // generating, then reads its texts and closes it. When no preview appears, the returned list
    // is empty and *abierta, if given, is set to false.
    QStringList textos;
    const bool vista = ConVentanaModal<TFormQRepPreview>(
        [&] {
            ConVentanaModal<TFormSelInformeAgenda>([&] { v.Accion(QStringLiteral("AccImprimir"))->trigger(); },
                                                   [&](TFormSelInformeAgenda *s) {
                                                       (detallado ? s->RbDetallado() : s->RbResumido())->setChecked(true);
                                                       s->CheckNotas()->setChecked(notas);
                                                       s->BtnAceptar()->click();
                                                   });
        },
        [&](TFormQRepPreview *p) {
            QTRY_VERIFY_WITH_TIMEOUT(!p->Generando(), 30000);
            textos = TextosDocumento(*p->Documento());
            p->close();
        });
    if (abierta)
        *abierta = vista;
    return textos;
}

} // namespace

// Each test builds a fresh EntornoAgenda and a Respondedor and queues one answer before each
// action that raises a message box. ConVentanaModal runs its first lambda to open a modal window
// and its second lambda on that window.
class PruebaAgenda : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before all the tests.
    void initTestCase() { PrepararAplicacion(); }

    // La agenda se abre desde la ventana principal, que abre sus dos tablas y las cierra después.
    void desdeLaVentanaPrincipal()
    {
        EntornoAgenda e;
        Respondedor r;
        e.Ejemplo();
        // Both tables are closed first. The test can then check that opening the agenda from the
        // main window opens them, and that closing it leaves them closed again.
        e.d2->TblAgenda.Cerrar();
        e.d2->TblGruposAgenda.Cerrar();
        TFormPrincipal p;
        // The action is looked up by object name. Its text carries the menu accelerator before the
        // "e".
        QAction *a = p.Accion(QStringLiteral("AccAgenda"));
        QVERIFY(a);
        QCOMPARE(a->text(), QStringLiteral("Ag&enda"));
        QCOMPARE(a->toolTip(), QStringLiteral("Agenda"));
        QCOMPARE(a->statusTip(), QStringLiteral("Agenda de direcciones y teléfonos"));
        // The action is the default action of the toolbar button and sits right after
        // opFinancieros in the utilities menu. value() returns null for a position past the end,
        // so a misplaced action fails the comparison instead of crashing.
        QCOMPARE(p.findChild<QToolButton *>(QStringLiteral("BtnAgenda"))->defaultAction(), a);
        const QList<QAction *> utilidades = p.findChild<QMenu *>(QStringLiteral("MenUtilidades"))->actions();
        const int financieros = int(utilidades.indexOf(p.findChild<QAction *>(QStringLiteral("opFinancieros"))));
        QCOMPARE(utilidades.value(financieros + 1), a);
        QVERIFY(ConVentanaModal<TFormAgenda>([&] { a->trigger(); },
                                             [&](TFormAgenda *v) {
                                                 // The window shows the three contacts and two groups
                                                 // from Ejemplo.
                                                 QCOMPARE(v->PnlNumRegistros()->text(), QStringLiteral("3"));
                                                 QCOMPARE(v->LuGrupo()->count(), 2);
                                             }));
        QVERIFY(!e.d2->TblAgenda.Activa());
        QVERIFY(!e.d2->TblGruposAgenda.Activa());
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Una carpeta nueva trae el grupo "General": el primer contacto se añade sin más
    // (el foco en el nombre, el único grupo ya elegido). Una agenda que se quedó sin
    // grupos lo recibe al abrirse.
    void primerContactoEnUnaCarpetaNueva()
    {
        EntornoAgenda e;
        Respondedor r;
        // group_concat over all rows yields only "General", which shows the new folder holds that
        // single group.
        QCOMPARE(e.Dato(QStringLiteral("SELECT group_concat(Grupo) FROM BdGruposAgenda")).toString(),
                 QStringLiteral("General"));
        // All groups are deleted before the window opens, and the window then restores "General"
        // as its only group.
        e.Sql(QStringLiteral("DELETE FROM BdGruposAgenda"));
        TFormAgenda v;
        v.show();
        // The selector offers only the restored "General".
        QCOMPARE(v.LuGrupo()->count(), 1);
        QCOMPARE(v.LuGrupo()->itemText(0), QStringLiteral("General"));
        QVERIFY(ConVentanaModal<TFormEdAgenda>([&] { v.Accion(QStringLiteral("AccAnadir"))->trigger(); },
                                               [&](TFormEdAgenda *ed) {
                                                   // Focus starts on the name and the single group is
                                                   // already chosen, so typing a name is enough to
                                                   // enable Aceptar.
                                                   QVERIFY(ed->focusWidget() == ed->EditNombre());
                                                   QCOMPARE(ed->LuGrupo()->currentText(), QStringLiteral("General"));
                                                   Teclear(ed->EditNombre(), QStringLiteral("Begoña Ruiz"));
                                                   QVERIFY(ed->BtnAceptar()->isEnabled());
                                                   ed->BtnAceptar()->click();
                                                   QVERIFY(!ed->isVisible());
                                               }));
        // The join shows that the new contact is linked to "General" through IndGrupo.
        QCOMPARE(e.Dato(QStringLiteral("SELECT g.Grupo || '|' || a.Nombre FROM BdAgenda a JOIN BdGruposAgenda g "
                                       "ON g.IndGrupo = a.pGrupo"))
                     .toString(),
                 QStringLiteral("General|Begoña Ruiz"));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    void contactos()
    {
        EntornoAgenda e;
        Respondedor r;
        e.Sql(QStringLiteral("DELETE FROM BdGruposAgenda"));
        // Two groups with keys 1 and 2, and no contacts, replace the initial group.
        e.Sql(QStringLiteral("INSERT INTO BdGruposAgenda (Grupo, IndGrupo) VALUES ('Amigos', 1), ('Trabajo', 2)"));
        TFormAgenda v;
        v.show();
        // With no contacts the count is 0, and both the filter removal and AccRepBuscar are
        // disabled. The group editor is reachable with Ctrl+G and from the second toolbar.
        QCOMPARE(v.PnlNumRegistros()->text(), QStringLiteral("0"));
        QVERIFY(!v.Accion(QStringLiteral("AccQuitarFiltroGrupo"))->isEnabled());
        QVERIFY(!v.Accion(QStringLiteral("AccRepBuscar"))->isEnabled());
        QCOMPARE(v.Accion(QStringLiteral("AccEditarGrupos"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
        QVERIFY(v.ToolBar2()->actions().contains(v.Accion(QStringLiteral("AccEditarGrupos"))));
        // Tabla vacía: editar y eliminar avisan con su título.
        r.Responder().Responder();
        // Each of these two actions raises one warning, and the two queued answers handle them.
        v.Accion(QStringLiteral("AccEditar"))->trigger();
        v.Accion(QStringLiteral("AccEliminar"))->trigger();
        QCOMPARE(r.Avisos().value(0).titulo, QStringLiteral("Editar registro"));
        QCOMPARE(r.Avisos().value(1).titulo, QStringLiteral("Eliminar registro"));
        QCOMPARE(r.Avisos().value(1).texto, QStringLiteral("No hay registro de datos seleccionado."));
        r.Olvidar();

        // Alta: Aceptar solo con nombre y grupo; el foco empieza en el nombre.
        QVERIFY(ConVentanaModal<TFormEdAgenda>([&] { v.Accion(QStringLiteral("AccAnadir"))->trigger(); },
                                               [&](TFormEdAgenda *ed) {
                                                   QCOMPARE(ed->windowTitle(), QStringLiteral("Añadir registro"));
                                                   QVERIFY(ed->focusWidget() == ed->EditNombre());
                                                   QVERIFY(!ed->BtnAceptar()->isEnabled());
                                                   // Accents, a comma and double quotes in the name
                                                   // check that these characters reach the database
                                                   // unchanged.
                                                   Teclear(ed->EditNombre(), QStringLiteral("Íñigo Pérez, \"el de Cádiz\""));
                                                   // A name alone does not enable Aceptar. Choosing
                                                   // group 2 does, and a name made only of spaces
                                                   // disables it again.
                                                   QVERIFY(!ed->BtnAceptar()->isEnabled());
                                                   ed->LuGrupo()->FijarClave(2);
                                                   QVERIFY(ed->BtnAceptar()->isEnabled());
                                                   Reescribir(ed->EditNombre(), QStringLiteral("   "));
                                                   QVERIFY(!ed->BtnAceptar()->isEnabled());
                                                   Reescribir(ed->EditNombre(), QStringLiteral("Íñigo Pérez, \"el de Cádiz\""));
                                                   // Fields without an accessor are found by object
                                                   // name.
                                                   Teclear(ed->findChild<QLineEdit *>(QStringLiteral("EditMovil")),
                                                           QStringLiteral("600 123 456"));
                                                   ed->findChild<QPlainTextEdit *>(QStringLiteral("MemoNotas"))
                                                       ->setPlainText(QStringLiteral("Dos\nlíneas"));
                                                   ed->BtnAceptar()->click();
                                                   QVERIFY(!ed->isVisible());
                                               }));
        // The concatenation checks the group key, name and mobile number, and that the newline
        // inside Notas is kept.
        QCOMPARE(e.Dato(QStringLiteral("SELECT pGrupo || '|' || Nombre || '|' || Movil || '|' || Notas FROM BdAgenda"))
                     .toString(),
                 QStringLiteral("2|Íñigo Pérez, \"el de Cádiz\"|600 123 456|Dos\nlíneas"));
        QCOMPARE(v.PnlNumRegistros()->text(), QStringLiteral("1"));
        // sGrupo shows the name of the contact's group, which is "Trabajo" for key 2.
        QCOMPARE(v.Tabla().Texto(QStringLiteral("sGrupo")), QStringLiteral("Trabajo"));
        QCOMPARE(v.findChild<QLineEdit *>(QStringLiteral("DBEditMovil"))->text(), QStringLiteral("600 123 456"));

        // Edición: otro grupo.
        QVERIFY(ConVentanaModal<TFormEdAgenda>([&] { v.Accion(QStringLiteral("AccEditar"))->trigger(); },
                                               [&](TFormEdAgenda *ed) {
                                                   QCOMPARE(ed->windowTitle(), QStringLiteral("Editar registro"));
                                                   // The editor opens with the stored group 2, which is
                                                   // then changed to 1.
                                                   QCOMPARE(ed->LuGrupo()->Clave(), qint64(2));
                                                   ed->LuGrupo()->FijarClave(1);
                                                   ed->BtnAceptar()->click();
                                               }));
        // The change to group 1 reaches the database.
        QCOMPARE(e.Dato(QStringLiteral("SELECT pGrupo FROM BdAgenda")).toInt(), 1);

        // Baja tras la confirmación; con "No" no se borra nada.
        for (bool si : {false, true}) {
            // The first pass answers "No" and the contact stays; the second answers yes and the
            // contact is deleted. The delete window opens with focus on Cancelar, and Aceptar then
            // asks for confirmation. That confirmation's title is capitalised differently from the
            // window's title.
            r.Responder(si);
            QVERIFY(ConVentanaModal<TFormEdAgenda>([&] { v.Accion(QStringLiteral("AccEliminar"))->trigger(); },
                                                   [&](TFormEdAgenda *ed) {
                                                       QCOMPARE(ed->windowTitle(), QStringLiteral("Eliminar registro"));
                                                       QVERIFY(ed->focusWidget() == ed->BtnCancelar());
                                                       ed->BtnAceptar()->click();
                                                   }));
            QCOMPARE(r.Ultimo().titulo, QStringLiteral("Eliminar Registro"));
            QCOMPARE(r.Ultimo().texto, QStringLiteral("¿Desea ELIMINAR el registro actual?"));
            // The count is 1 after "No" and 0 after yes.
            QCOMPARE(e.Dato(QStringLiteral("SELECT count(*) FROM BdAgenda")).toInt(), si ? 0 : 1);
        }
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    void gruposDuplicadoYBorrado()
    {
        EntornoAgenda e;
        Respondedor r;
        e.Ejemplo();
        TFormAgenda v;
        v.show();
        QVERIFY(ConVentanaModal<TFormGruposAgenda>(
            [&] { v.Accion(QStringLiteral("AccEditarGrupos"))->trigger(); },
            [&](TFormGruposAgenda *g) {
                // The window shows the two groups from Ejemplo.
                QCOMPARE(g->PnlNumRegistros()->text(), QStringLiteral("2"));
                // Un nombre repetido no se graba y la ventana sigue abierta con lo escrito.
                r.Responder();
                // The duplicate check ignores case: "AMIGOS" is refused, and the warning quotes
                // the stored "Amigos". The typed text and the focus stay in the field.
                QVERIFY(ConVentanaModal<TFormEdGruposAgenda>(
                    [&] { g->Accion(QStringLiteral("AccAnadir"))->trigger(); },
                    [&](TFormEdGruposAgenda *ed) {
                        QCOMPARE(ed->windowTitle(), QStringLiteral("Añadir Grupo de Agenda"));
                        QVERIFY(!ed->BtnAceptar()->isEnabled());
                        Teclear(ed->EditGrupo(), QStringLiteral("AMIGOS"));
                        QVERIFY(ed->BtnAceptar()->isEnabled());
                        ed->BtnAceptar()->click();
                        // The editor stays open after the refused Aceptar.
                        QVERIFY(ed->isVisible());
                        QCOMPARE(r.Ultimo().texto,
                                 QStringLiteral("Ya existe un grupo de la agenda con ese nombre: \"Amigos\"."));
                        QCOMPARE(ed->EditGrupo()->text(), QStringLiteral("AMIGOS"));
                        QVERIFY(ed->focusWidget() == ed->EditGrupo());
                    }));
                // Se borra "Trabajo" (clave 2, con Luis).
                QVERIFY(g->Tabla().Locate(QStringLiteral("Grupo"), QStringLiteral("Trabajo")));
                // One answer, for the confirmation of the deletion.
                r.Responder();
                QVERIFY(ConVentanaModal<TFormEdGruposAgenda>(
                    [&] { g->Accion(QStringLiteral("AccEliminar"))->trigger(); },
                    [&](TFormEdGruposAgenda *ed) { ed->BtnAceptar()->click(); }));
                // Un grupo nuevo no toma la clave 2 que Luis conserva.
                QVERIFY(ConVentanaModal<TFormEdGruposAgenda>(
                    [&] { g->Accion(QStringLiteral("AccAnadir"))->trigger(); },
                    [&](TFormEdGruposAgenda *ed) {
                        // This group is added after the deletion.
                        Teclear(ed->EditGrupo(), QStringLiteral("Vecinos"));
                        ed->BtnAceptar()->click();
                    }));
            }));
        // Luis keeps pGrupo 2 after his group is deleted, and "Vecinos" takes 3 rather than the
        // freed 2.
        QCOMPARE(e.Dato(QStringLiteral("SELECT pGrupo FROM BdAgenda WHERE Nombre = 'Luis'")).toInt(), 2);
        QCOMPARE(e.Dato(QStringLiteral("SELECT IndGrupo FROM BdGruposAgenda WHERE Grupo = 'Vecinos'")).toInt(), 3);
        QVERIFY(v.Tabla().Locate(QStringLiteral("Nombre"), QStringLiteral("Luis")));
        // With no group of key 2 left, sGrupo is empty for Luis.
        QCOMPARE(v.Tabla().Texto(QStringLiteral("sGrupo")), QString());
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    void filtroPorGrupo()
    {
        EntornoAgenda e;
        Respondedor r;
        e.Ejemplo();
        // Group reordering is switched on for this test and off again at its end.
        Opciones().FijarReordenarBasesDatos(true);
        TFormAgenda v;
        v.show();
        QCOMPARE(v.PnlNumRegistros()->text(), QStringLiteral("3"));
        QCOMPARE(v.PnlNumRegistros()->toolTip(), QStringLiteral("Número de registros"));
        // The unfiltered background colour is kept for comparison after the filter is removed.
        const QColor sinFiltro = v.PnlNumRegistros()->palette().color(QPalette::Window);
        // Filtering by group 2 leaves only Luis, adds "(Filtro Activo)" to the tooltip and paints
        // the count with 253,192,159.
        v.LuGrupo()->FijarClave(2);
        QCOMPARE(v.PnlNumRegistros()->text(), QStringLiteral("1"));
        QCOMPARE(v.PnlNumRegistros()->toolTip(), QStringLiteral("Número de registros (Filtro Activo)"));
        QCOMPARE(v.PnlNumRegistros()->palette().color(QPalette::Window), QColor(253, 192, 159));
        QVERIFY(v.Accion(QStringLiteral("AccQuitarFiltroGrupo"))->isEnabled());
        v.Accion(QStringLiteral("AccQuitarFiltroGrupo"))->trigger();
        QCOMPARE(v.PnlNumRegistros()->text(), QStringLiteral("3"));
        QCOMPARE(v.PnlNumRegistros()->palette().color(QPalette::Window), sinFiltro);
        // -1 is the selector's value when no group is chosen.
        QCOMPARE(v.LuGrupo()->Clave(), qint64(-1));
        QVERIFY(!v.Accion(QStringLiteral("AccQuitarFiltroGrupo"))->isEnabled());

        // "Amigos" pasa a "Zeta": la reordenación cambia las claves y el filtro sigue en "Trabajo".
        v.LuGrupo()->FijarClave(2);
        // After the rename, ordering by name puts Trabajo before Zeta. Reordering gives Trabajo a
        // key other than 2 and gives Zeta the next one. The window's filter follows the name and
        // still shows only Luis.
        QVERIFY(ConVentanaModal<TFormGruposAgenda>([&] { v.Accion(QStringLiteral("AccEditarGrupos"))->trigger(); },
                                                   [&](TFormGruposAgenda *g) {
                                                       QVERIFY(g->Tabla().Locate(QStringLiteral("Grupo"),
                                                                                 QStringLiteral("Amigos")));
                                                       QVERIFY(ConVentanaModal<TFormEdGruposAgenda>(
                                                           [&] { g->Accion(QStringLiteral("AccEditar"))->trigger(); },
                                                           [&](TFormEdGruposAgenda *ed) {
                                                               Reescribir(ed->EditGrupo(), QStringLiteral("Zeta"));
                                                               ed->BtnAceptar()->click();
                                                           }));
                                                   }));
        // Looks up a group's key by name through the ?1 parameter.
        auto clave = [&](const char *grupo) {
            return e.Dato(QStringLiteral("SELECT IndGrupo FROM BdGruposAgenda WHERE Grupo = ?1"), {QString::fromLatin1(grupo)})
                .toLongLong();
        };
        const qint64 trabajo = clave("Trabajo");
        // Trabajo does not keep the old key 2, and Zeta follows it.
        QVERIFY(trabajo != 2);
        QCOMPARE(clave("Zeta"), trabajo + 1);
        // The selector still names Trabajo and now carries its new key.
        QCOMPARE(v.LuGrupo()->currentText(), QStringLiteral("Trabajo"));
        QCOMPARE(v.LuGrupo()->Clave(), trabajo);
        QCOMPARE(v.PnlNumRegistros()->text(), QStringLiteral("1"));
        QCOMPARE(v.Tabla().Texto(QStringLiteral("Nombre")), QStringLiteral("Luis"));

        // Borrado el grupo del filtro, el filtro se quita al cerrar la ventana de grupos.
        r.Responder();
        // One answer, for the delete confirmation.
        QVERIFY(ConVentanaModal<TFormGruposAgenda>(
            [&] { v.Accion(QStringLiteral("AccEditarGrupos"))->trigger(); },
            [&](TFormGruposAgenda *g) {
                QVERIFY(g->Tabla().Locate(QStringLiteral("Grupo"), QStringLiteral("Trabajo")));
                QVERIFY(ConVentanaModal<TFormEdGruposAgenda>([&] { g->Accion(QStringLiteral("AccEliminar"))->trigger(); },
                                                             [&](TFormEdGruposAgenda *ed) { ed->BtnAceptar()->click(); }));
            }));
        // With the filter gone, all three contacts show again.
        QCOMPARE(v.LuGrupo()->Clave(), qint64(-1));
        QVERIFY(!v.Accion(QStringLiteral("AccQuitarFiltroGrupo"))->isEnabled());
        QCOMPARE(v.PnlNumRegistros()->text(), QStringLiteral("3"));
        // The deleted group's key stays on Luis's row.
        QCOMPARE(e.Dato(QStringLiteral("SELECT pGrupo FROM BdAgenda WHERE Nombre = 'Luis'")).toLongLong(), trabajo);
        // Un grupo nuevo ("Alfa") y la reordenación (Alfa antes que Zeta): Luis no pasa a "Alfa".
        QVERIFY(ConVentanaModal<TFormGruposAgenda>(
            [&] { v.Accion(QStringLiteral("AccEditarGrupos"))->trigger(); },
            [&](TFormGruposAgenda *g) {
                // Inside the groups window, "Alfa" is appended after Zeta. Once the window closes,
                // reordering puts Alfa first, so Zeta's key becomes Alfa's key plus one.
                QVERIFY(ConVentanaModal<TFormEdGruposAgenda>([&] { g->Accion(QStringLiteral("AccAnadir"))->trigger(); },
                                                             [&](TFormEdGruposAgenda *ed) {
                                                                 Teclear(ed->EditGrupo(), QStringLiteral("Alfa"));
                                                                 ed->BtnAceptar()->click();
                                                             }));
                QCOMPARE(clave("Alfa"), clave("Zeta") + 1); // ni la clave de Trabajo, que Luis conserva
            }));
        QCOMPARE(clave("Zeta"), clave("Alfa") + 1);
        // After the renumbering no group has Luis's key. Zeta, the former Amigos, still holds Ana
        // and Eva.
        QCOMPARE(e.Dato(QStringLiteral("SELECT count(*) FROM BdAgenda a JOIN BdGruposAgenda g ON g.IndGrupo = a.pGrupo "
                                       "WHERE a.Nombre = 'Luis'"))
                     .toInt(),
                 0);
        QCOMPARE(e.Dato(QStringLiteral("SELECT count(*) FROM BdAgenda WHERE pGrupo = ?1"), {clave("Zeta")}).toInt(), 2);
        Opciones().FijarReordenarBasesDatos(false);
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    void listados()
    {
        EntornoAgenda e;
        Respondedor r;
        {
            // The empty-agenda window lives in its own block and is destroyed before the second
            // window is created.
            TFormAgenda v;
            v.show();
            r.Responder();
            // Starts as true so the check proves Listado set it to false. With no records,
            // printing only warns and no preview appears.
            bool abierta = true;
            Listado(v, false, false, &abierta);
            QVERIFY(!abierta);
            QCOMPARE(r.Ultimo().titulo, QStringLiteral("Imprimir Agenda"));
            QCOMPARE(r.Ultimo().texto, QStringLiteral("No hay registros de datos disponibles."));
        }
        e.Ejemplo();
        TFormAgenda v;
        v.show();
        // La casilla de las notas solo se activa con el detallado; el foco empieza en Cancelar.
        QVERIFY(ConVentanaModal<TFormSelInformeAgenda>([&] { v.Accion(QStringLiteral("AccImprimir"))->trigger(); },
                                                       [&](TFormSelInformeAgenda *s) {
                                                           // Resumido is the default choice, and Cancelar holds
                                                           // the focus.
                                                           QVERIFY(s->RbResumido()->isChecked());
                                                           QVERIFY(!s->CheckNotas()->isEnabled());
                                                           QVERIFY(s->focusWidget() == s->BtnCancelar());
                                                           s->RbDetallado()->setChecked(true);
                                                           QVERIFY(s->CheckNotas()->isEnabled());
                                                           s->RbResumido()->setChecked(true);
                                                           QVERIFY(!s->CheckNotas()->isEnabled());
                                                           s->BtnCancelar()->click();
                                                       }));
        // Resumido del grupo filtrado, con la casilla marcada: sin notas y solo ese grupo.
        v.LuGrupo()->FijarClave(1);
        // With the group 1 filter, the summary lists Ana under Amigos and leaves out Luis. It
        // shows no notes even with the notes box checked.
        QStringList t = Listado(v, false, true);
        QVERIFY(t.contains(QStringLiteral("Listado de Agenda Resumido")));
        QVERIFY(t.contains(QStringLiteral("Amigos")));
        QVERIFY(t.contains(QStringLiteral("Ana")));
        QVERIFY(!t.contains(QStringLiteral("Luis")));
        QVERIFY(!t.contains(QStringLiteral("Notas:")));
        // Detallado con y sin notas.
        t = Listado(v, true, true);
        // The detailed report with notes includes Ana's note. Without notes, Ana is still listed
        // but her note is not.
        QVERIFY(t.contains(QStringLiteral("Listado de Agenda")));
        QVERIFY(t.contains(QStringLiteral("Cumple en mayo")));
        t = Listado(v, true, false);
        QVERIFY(t.contains(QStringLiteral("Ana")));
        QVERIFY(!t.contains(QStringLiteral("Cumple en mayo")));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    void vcard()
    {
        EntornoAgenda e;
        Respondedor r;
        e.Ejemplo();
        QTemporaryDir tmp;
        TFormAgenda v;
        v.show();
        // Exporta lo que muestra la ventana: el grupo filtrado.
        v.LuGrupo()->FijarClave(1);
        // The path has no extension; the message and the file name show that ".vcf" is added on
        // export. "\r" separates the lines of the message.
        const QString ruta = tmp.filePath(QStringLiteral("amigos"));
        // The first queued answer fills the file dialog with the path, and the second closes the
        // result message.
        r.ResponderDialogo(ruta).Responder();
        v.Accion(QStringLiteral("AccExportarVCard"))->trigger();
        QCOMPARE(r.Ultimo().texto, QStringLiteral("Se han exportado 2 contactos al fichero\r") + ruta + QStringLiteral(".vcf"));
        QFile f(ruta + QStringLiteral(".vcf"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray texto = f.readAll();
        // Ana and Eva give two cards, each tagged with the group name as its category.
        QCOMPARE(texto.count("BEGIN:VCARD"), 2);
        QVERIFY(texto.contains("CATEGORIES:Amigos"));
        f.close();

        // Importar pide un grupo elegido.
        v.Accion(QStringLiteral("AccQuitarFiltroGrupo"))->trigger();
        // With no group chosen, the import only warns.
        r.Responder();
        v.Accion(QStringLiteral("AccImportarVCard"))->trigger();
        QCOMPARE(r.Ultimo().titulo, QStringLiteral("Importar Agenda"));
        // No row is added.
        QCOMPARE(e.Dato(QStringLiteral("SELECT count(*) FROM BdAgenda")).toInt(), 3);
        // Con una tarjeta mala al final: se añaden las buenas y se dice por qué se saltó.
        QVERIFY(f.open(QIODevice::Append));
        f.write("BEGIN:VCARD\r\nVERSION:3.0\r\nNOTE:sin nombre\r\nEND:VCARD\r\n");
        f.close();
        // Importing into group 2 adds Ana and Eva there and reports the skipped card by its number
        // and line. With the filter on group 2, the count becomes 3.
        v.LuGrupo()->FijarClave(2);
        r.ResponderDialogo(f.fileName()).Responder();
        v.Accion(QStringLiteral("AccImportarVCard"))->trigger();
        QCOMPARE(r.Ultimo().texto, QStringLiteral("Se han añadido 2 contactos a la agenda.\r\rSe ha saltado 1 tarjeta:\r"
                                                  "  Tarjeta 3 (línea 16): la tarjeta no tiene nombre (ni FN ni N)."));
        QCOMPARE(v.PnlNumRegistros()->text(), QStringLiteral("3"));
        // Ordered by name, group 2 now holds both imported cards next to Luis. Their phone and
        // notes are carried over, and empty fields stay empty.
        QCOMPARE(e.Dato(QStringLiteral("SELECT group_concat(Nombre || '/' || Tfno1 || '/' || Notas, '+') FROM "
                                       "(SELECT * FROM BdAgenda WHERE pGrupo = 2 ORDER BY Nombre)"))
                     .toString(),
                 QStringLiteral("Ana/911/Cumple en mayo+Eva//+Luis/922/Jefe"));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }
};

QTEST_MAIN(PruebaAgenda)
#include "test_Agenda.moc"
