/*
 * Finds the recurring entries and transfers that are due and not yet processed, and lets the user
 * post them. ComprobarPeriodicosVencidos opens both due lists through two query objects shared
 * with the data module, shows TFormPeriodicosInt only if either list has rows, and closes both
 * queries afterwards, so the window depends on them staying open while it runs. The add-one and
 * add-all actions of each tab all go through Anotar, which hands each row to tServicioPeriodicos
 * and then reruns the query through Reabrir so posted rows drop out. Insert and Ctrl+A are shared
 * by both tabs, so ActualizarTeclas gives them to the tab being shown.
 */
#include "gui/periodicos/TFormPeriodicosInt.h"

#include <optional>
#include <QAction>
#include <QMenuBar>
#include <QTabWidget>

#include "core/comun/Avisos.h"
#include "core/opciones/Opciones.h"
#include "core/comun/Reloj.h"
#include "core/comun/TextosFijos.h"
#include "core/comun/UtilSistema.h"
#include "core/bd/Consulta.h"
#include "core/datos/ModuloDatos.h"
#include "core/datos/RutinasTablas.h"
#include "core/historial/Historial.h"
#include "core/periodicos/Periodicos.h"
#include "gui/comun/Iconos.h"
#include "gui/comun/RejillaDatos.h"
#include "gui/comun/UtilVentanas.h"

namespace velquin {

namespace {

// Title for the entry notices; transfer notices build their own title inline.
const QString kTituloAnadir = QStringLiteral("Añadir apunte periódico");

// Texto de la consulta de vencidos (apuntes o traspasos) hasta hoy.
QStringList SqlVencidos(bool traspasos)
{
    // Detail rows (d) are joined to their parent operation (p) through pperiodico = idregistro.
    // Only unposted rows dated today or earlier are kept, oldest first, so First() lands on the
    // earliest row still due. Today's date is read each time the text is built, so each reopen
    // picks up rows that have fallen due since the last one.
    return {traspasos ? QStringLiteral("select * from bdtraspasosperdet as d, bdtraspasosper as p")
                      : QStringLiteral("select * from bdperiodicosdet as d, bdperiodicos as p"),
            QStringLiteral("where (d.fanotado = false)"),
            QStringLiteral("and (d.fecha <= '%1' )").arg(FechaSql(Hoy())),
            QStringLiteral("and (d.pperiodico = p.idregistro)"), QStringLiteral("order by d.fecha")};
}

// The window's grids and the startup check use these same two query objects, so whatever is opened
// here is what the tabs show.
tConsulta &Consulta(bool traspasos)
{
    return traspasos ? FormDatos()->QryTraspasosPerInt : FormDatos()->QryPeriodicosInt;
}

// The query is closed before its SQL is replaced and then reopened. This runs at startup and again
// after every posting attempt.
void AbrirVencidos(bool traspasos)
{
    tConsulta &q = Consulta(traspasos);
    q.Cerrar();
    q.FijarSql(SqlVencidos(traspasos));
    q.Abrir();
}

// Lo anotado por "Añadir todos": cuántas filas y sus importes.
struct tResumenAnotados {
    // anotados counts successful postings only; the three totals split their amounts by operation
    // type.
    int anotados = 0;
    Dinero ingresos, gastos, traspasado;
    void Sumar(qint64 tipo, Dinero importe);
};

// The type picks the total: 0 goes to income, any positive value to expenses, any negative value
// to transfers. Anotar passes -1 for every transfer row, so transfers always end up in traspasado.
// For example, Sumar(1, 50) adds 50 to gastos and raises anotados by one.
void tResumenAnotados::Sumar(qint64 tipo, Dinero importe)
{
    ++anotados;
    if (tipo == 0)
        ingresos += importe;
    else if (tipo > 0)
        gastos += importe;
    else
        traspasado += importe;
}

// Transfers report only the transferred total. Entries report the count, then separate income and
// expense totals. Both use the singular wording when exactly one row was posted, and lines are
// separated by \r.
QString TextoResumenAnotados(const tResumenAnotados &r, bool traspasos)
{
    const QString patron = FormatoImporte(false, true);
    if (traspasos) {
        const QString total = FormatearImporte(r.traspasado, patron);
        return r.anotados == 1
                   ? QStringLiteral("Se ha añadido 1 traspaso periódico por %1.").arg(total)
                   : QStringLiteral("Se han añadido %1 traspasos periódicos por un total de %2.").arg(r.anotados).arg(total);
    }
    QString texto = r.anotados == 1 ? QStringLiteral("Se ha añadido 1 apunte periódico.")
                                    : QStringLiteral("Se han añadido %1 apuntes periódicos.").arg(r.anotados);
    texto += QStringLiteral("\r\rIngresos: %1\rGastos: %2")
                 .arg(FormatearImporte(r.ingresos, patron), FormatearImporte(r.gastos, patron));
    return texto;
}

} // namespace

// Both lists are opened before the decision, so the window appears if either has due rows. The
// queries are closed whether or not the window was shown. The parent is repainted after the modal
// window returns.
bool ComprobarPeriodicosVencidos(QWidget *padre)
{
    AbrirVencidos(false);
    AbrirVencidos(true);
    const bool hay = Consulta(false).RecordCount() > 0 || Consulta(true).RecordCount() > 0;
    if (hay) {
        TFormPeriodicosInt ventana(padre);
        ventana.exec();
        if (padre)
            padre->repaint();
    }
    Consulta(false).Cerrar();
    Consulta(true).Cerrar();
    return hay;
}

// Both tabs get an add-one and an add-all action with the same keys. ActualizarTeclas then clears
// the keys of the hidden tab, so a keystroke fires only one action.
TFormPeriodicosInt::TFormPeriodicosInt(QWidget *padre)
    : tFormPestanas(QStringLiteral("FormPeriodicosInt"), 3600, padre)
{
    setMinimumSize(480, 360);
    resize(720, 480);

    const QString importe = QStringLiteral("Importe (%1)").arg(MonedaSistema());
    tDefPestana apuntes;
    apuntes.rotulo = QStringLiteral(" Apuntes periódicos");
    apuntes.pista = QStringLiteral("|Datos de los apuntes periódicos");
    apuntes.columnas = {{QStringLiteral("Fecha"), QString(), 80},
                        {QStringLiteral("sTipoOperacion"), QStringLiteral("Tipo Op."), 70},
                        {QStringLiteral("sClase"), QString(), 110},
                        {QStringLiteral("sGrupo"), QString(), 110},
                        {QStringLiteral("Concepto"), QString(), 170},
                        {QStringLiteral("Importe"), importe, 100}};
    apuntes.detalle = {{QStringLiteral("Contab."), QStringLiteral("sConta")},
                       {QStringLiteral("Cuenta"), QStringLiteral("sCuenta")}};
    tDefPestana traspasos;
    traspasos.sufijo = QStringLiteral("Traspasos");
    traspasos.rotulo = QStringLiteral(" Traspasos periódicos");
    traspasos.pista = QStringLiteral("|Datos de los traspasos periódicos");
    traspasos.columnas = {{QStringLiteral("Fecha"), QString(), 80},
                          {QStringLiteral("sCuentaEnv"), QString(), 130},
                          {QStringLiteral("sCuentaRec"), QString(), 130},
                          {QStringLiteral("Concepto"), QString(), 170},
                          {QStringLiteral("Importe"), importe, 100}};
    traspasos.detalle = {{QStringLiteral("Contab."), QStringLiteral("sConta")}};
    CrearPestanas(Consulta(false), apuntes, QStringLiteral("&Apuntes Periódicos"), Consulta(true), traspasos,
                  QStringLiteral("&Traspasos Periódicos"));

    // Gastos en rojo en el tipo y el importe (en blanco en la fila elegida, lo hace la rejilla).
    tConsulta &qa = Consulta(false);
    // The operation type of the grid row is read straight from the query. Type 1 paints the type
    // and amount cells red, and an invalid QColor leaves the grid's own colour.
    PestanaApuntes()->Rejilla()->ColorTexto = [&qa](int fila, const QString &campo) {
        if ((campo == QLatin1String("sTipoOperacion") || campo == QLatin1String("Importe")) &&
            qa.ValorEnFila(fila, QStringLiteral("pTipoOperacion")).toLongLong() == 1)
            return QColor(Qt::red);
        return QColor();
    };

    auto *uno = CrearAccion("AccAnadirUno", QStringLiteral("Añadir el apunte periódico seleccionado"),
                            QKeySequence(Qt::Key_Insert), {"list-add"});
    connect(uno, &QAction::triggered, this, &TFormPeriodicosInt::AccAnadirUnoExecute);
    auto *todos = CrearAccion("AccAnadirTodos", QStringLiteral("Añadir todos los apuntes periódicos"),
                              QKeySequence(Qt::CTRL | Qt::Key_A), {"go-last"});
    connect(todos, &QAction::triggered, this, &TFormPeriodicosInt::AccAnadirTodosExecute);
    auto *unoT = CrearAccion("AccAnadirUnoTraspaso", QStringLiteral("Añadir el traspaso periódico seleccionado"),
                             QKeySequence(Qt::Key_Insert), {"list-add"});
    connect(unoT, &QAction::triggered, this, &TFormPeriodicosInt::AccAnadirUnoTraspasoExecute);
    auto *todosT = CrearAccion("AccAnadirTodosTraspaso", QStringLiteral("Añadir todos los traspasos periódicos"),
                               QKeySequence(Qt::CTRL | Qt::Key_A), {"go-last"});
    connect(todosT, &QAction::triggered, this, &TFormPeriodicosInt::AccAnadirTodosTraspasoExecute);
    auto *salir = CrearAccion("AccSalir", QStringLiteral("Salir"), QKeySequence(Qt::Key_Escape),
                              {"application-exit", "window-close"});
    connect(salir, &QAction::triggered, this, &QDialog::reject);

    auto *menu = new QMenuBar(this);
    menu->setObjectName(QStringLiteral("MainMenu"));
    MenuPestana(menu, QStringLiteral("Apuntes"), PestanaApuntes(), {uno, todos, nullptr, salir});
    MenuPestana(menu, QStringLiteral("Traspasos"), PestanaTraspasos(), {unoT, todosT, nullptr, salir});
    Montar(
        menu, [] { return Opciones().BloquePendientes(); }, [] { return Opciones().BloqueTraspasosPendientes(); });
    // On a tab change, the shared keys move to the new tab and its grid gets focus, so keyboard
    // actions apply to it at once.
    connect(PageControl(), &QTabWidget::currentChanged, this, [this] {
        ActualizarTeclas();
        PestanaVisible()->Rejilla()->setFocus(Qt::OtherFocusReason);
    });
    ActualizarTeclas();
}

// Ins y Ctrl+A son de la pestaña que se ve.
void TFormPeriodicosInt::ActualizarTeclas()
{
    // Index 1 is the transfers tab, the second one passed to CrearPestanas. The hidden tab's
    // actions get an empty shortcut.
    const bool traspasos = PageControl()->currentIndex() == 1;
    Accion(QStringLiteral("AccAnadirUno"))->setShortcut(traspasos ? QKeySequence() : QKeySequence(Qt::Key_Insert));
    Accion(QStringLiteral("AccAnadirTodos"))
        ->setShortcut(traspasos ? QKeySequence() : QKeySequence(Qt::CTRL | Qt::Key_A));
    Accion(QStringLiteral("AccAnadirUnoTraspaso"))
        ->setShortcut(traspasos ? QKeySequence(Qt::Key_Insert) : QKeySequence());
    Accion(QStringLiteral("AccAnadirTodosTraspaso"))
        ->setShortcut(traspasos ? QKeySequence(Qt::CTRL | Qt::Key_A) : QKeySequence());
}

// When ComprobarPeriodicosVencidos shows the window and the entries list is empty, the transfers
// list must have rows, so the chosen tab is never empty in that case.
void TFormPeriodicosInt::PrimeraVez()
{
    // Se abre en la pestaña de apuntes si tiene filas; si no, en la de traspasos.
    PageControl()->setCurrentIndex(Consulta(false).RecordCount() > 0 ? 0 : 1);
    ActualizarTeclas();
    PestanaVisible()->Rejilla()->setFocus(Qt::OtherFocusReason);
}

// The due query is rerun and the tab refreshed, so posted rows vanish and the grid matches the new
// result.
void TFormPeriodicosInt::Reabrir(bool traspasos)
{
    AbrirVencidos(traspasos);
    (traspasos ? PestanaTraspasos() : PestanaApuntes())->Actualizar();
}

// Anota la fila actual o, con `todos`, desde la primera mientras queden y no falle ninguna.
bool TFormPeriodicosInt::Anotar(bool traspasos, bool todos)
{
    tConsulta &q = Consulta(traspasos);
    // An empty list is an error. The wording depends on whether one row or all rows were asked
    // for.
    if (q.RecordCount() == 0) {
        MostrarAviso(kTituloAnadir,
                     todos ? QStringLiteral("No hay registros de datos disponibles.")
                           : QStringLiteral("No hay registro de datos seleccionado."),
                     AvisoError);
        return false;
    }
    TFormDatos &d = *FormDatos();
    tServicioPeriodicos servicio(d, traspasos ? tClasePeriodica::Traspasos : tClasePeriodica::Apuntes);
    qint64 clase = 0, grupo = 0;
    if (traspasos) {
        QString mensaje;
        // For transfers, a class and group are looked up once before the loop and passed to every
        // posting. If the lookup fails, the service's message is shown and nothing is posted.
        if (!servicio.BuscarClaseGrupoTraspasos(clase, grupo, mensaje)) {
            MostrarAviso(QStringLiteral("Añadir traspaso periódico"), mensaje, AvisoError);
            return false;
        }
    }
    // The days option from the settings applies only to transfers; entries pass 0.
    const int dias = traspasos ? Opciones().DiasTraspasoPeriodico() : 0;
    tResumenAnotados resumen;
    // The busy cursor is paired with RestaurarCursor below, and no path between them returns
    // early.
    CursorOcupado();
    // A single posting uses the current row. Posting all starts from the first row, which is the
    // earliest.
    if (todos)
        q.First();
    bool fallo = false;
    // "Todos" es un solo paso del usuario: se deshace entero.
    std::optional<tAmbitoAccion> paso;
    // The scope sits in an optional, so it exists only for "all" and ends when Anotar returns.
    if (todos)
        paso.emplace(d.DbVelquin, QString(), tTipoAccion::Periodicos);
    do {
        if (paso) {
            // n counts the row about to be posted, so the label always covers what the step will
            // contain. For example, after two successes the label says 3.
            const qint64 n = resumen.anotados + 1;
            paso->FijarEtiqueta(traspasos ? (n == 1 ? QStringLiteral("anotar un traspaso periódico vencido")
                                                    : QStringLiteral("anotar %1 traspasos periódicos vencidos").arg(n))
                                          : (n == 1 ? QStringLiteral("anotar una operación periódica vencida")
                                                    : QStringLiteral("anotar %1 operaciones periódicas vencidas").arg(n)));
        }
        // Type and amount are read before posting because Reabrir then replaces the query's rows.
        // Transfers use -1 so that Sumar counts them as transferred.
        const qint64 tipo = traspasos ? -1 : q.Entero(QStringLiteral("pTipoOperacion"));
        const Dinero importe = q.Importe(QStringLiteral("Importe"));
        // Only successful postings are summed. A single failure ends the loop.
        if (servicio.AnotarVencida(q.Entero(QStringLiteral("IdRegistro")), clase, grupo, dias))
            resumen.Sumar(tipo, importe);
        else
            fallo = true;
        // The list is reread after every attempt, whether it succeeded or failed, and the cursor
        // goes back to the first row. Posted rows are excluded, so the next pass takes the
        // earliest row still pending. For example, three due rows with no failures give three
        // passes, ending when RecordCount reaches 0.
        Reabrir(traspasos);
        q.First();
    } while (todos && q.RecordCount() > 0 && !fallo);
    RestaurarCursor();
    // Tras "todos", lo anotado (también lo que llegó a anotarse antes de un fallo).
    if (todos && resumen.anotados > 0)
        MostrarAviso(traspasos ? QStringLiteral("Añadir traspaso periódico") : kTituloAnadir,
                     TextoResumenAnotados(resumen, traspasos), AvisoInformacion);
    (traspasos ? PestanaTraspasos() : PestanaApuntes())->Rejilla()->setFocus(Qt::OtherFocusReason);
    // Returns false if any posting failed, even when earlier ones succeeded. The four action slots
    // ignore the result.
    return !fallo;
}

void TFormPeriodicosInt::AccAnadirUnoExecute()
{
    Anotar(false, false);
}

void TFormPeriodicosInt::AccAnadirTodosExecute()
{
    Anotar(false, true);
}

void TFormPeriodicosInt::AccAnadirUnoTraspasoExecute()
{
    Anotar(true, false);
}

void TFormPeriodicosInt::AccAnadirTodosTraspasoExecute()
{
    Anotar(true, true);
}

} // namespace velquin
