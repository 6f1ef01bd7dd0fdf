// Editor de apuntes desde el diario: valores de partida (filtros del diario u
// opciones), importe mayor que cero, clase y grupo, copia, edición entre
// cuentas y contabilidades, borrado del último apunte de una cuenta, Intro en
// una lista abierta, clases cambiadas desde el editor, conversión de moneda y
// un fallo que lo deshace todo y deja la ventana con lo escrito.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "core/bd/Tabla.h"
#include "core/apuntes/ServicioApuntes.h"
#include "gui/comun/RejillaDatos.h"
#include "gui/catalogos/TFormClases.h"
#include "gui/apuntes/ApoyoDiario.h"
#include "gui/apuntes/TFormApuntes.h"
#include "gui/apuntes/TFormEdApuntes.h"
#include "gui/calculadora/tBotonCalculadora.h"
#include "gui/comun/tBotonFecha.h"
#include "support/CasosImportes.h"

using namespace velquin;
using namespace velquin::pruebas;

namespace {

// Abre el editor con una acción del diario y le aplica `paso`.
bool ConEditor(TFormApuntes &v, const char *accion, const std::function<void(TFormEdApuntes *)> &paso)
{
    // The diary action is triggered from the first lambda given to ConVentanaModal, whose second
    // argument `paso` receives the opened TFormEdApuntes; every caller wraps the returned bool in
    // QVERIFY, so a false result fails the test.
    return ConVentanaModal<TFormEdApuntes>([&] { v.Accion(QString::fromLatin1(accion))->trigger(); }, paso);
}

// One BdApuntes row read back for comparison; the fields follow the SELECT column order in Leer,
// and a value-initialized Fila (zeros, empty texts, false) stands for an id that was not found.
struct Fila {
    qint64 tipo, conta, cuenta, clase, grupo, importe;
    QString fecha, concepto;
    bool conciliado;
};

Fila Leer(EntornoDiario &e, qint64 id)
{
    // Declared before the statement, so by C++ destruction order the tUsoConexion outlives `s`.
    tUsoConexion uso(e.d().DbVelquin);
    tSentencia s(e.d().DbVelquin,
                 QStringLiteral("SELECT pTipoOperacion, pConta, pCuenta, pClase, pGrupo, Importe, Fecha, Concepto, "
                                "fConciliado FROM BdApuntes WHERE IdRegistro = ?1"),
                 e.d().DbVelquin.RutaTabla(QStringLiteral("BdApuntes")));
    s.EnlazarEntero(1, id);
    // A missing id yields the empty Fila, so a later comparison fails on its fields instead of
    // reading a row that isn't there.
    if (!s.Paso())
        return {};
    // Columns 0 to 8 map in SELECT order; fConciliado becomes true for any nonzero value.
    return {s.Entero(0), s.Entero(1), s.Entero(2), s.Entero(3), s.Entero(4), s.Entero(5),
            s.Texto(6),  s.Texto(7),  s.Entero(8) != 0};
}

// Tests read the result as the id of the row just inserted, which depends on new rows getting the
// highest IdRegistro; resultadoAlCerrar checks this with `esperado > antes`.
qint64 Ultimo(EntornoDiario &e)
{
    return e.Valor(QStringLiteral("SELECT max(IdRegistro) FROM BdApuntes")).toLongLong();
}

} // namespace

// Qt Test runs each private slot as a test case, with initTestCase once before them; QTEST_MAIN at
// the end supplies main.
class PruebaTFormEdApuntes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once, before any test case.
    void initTestCase() { PrepararAplicacion(); }

    // Un apunte nuevo toma exactamente los filtros del diario; sin ellos, las opciones;
    // sin opción, la lista empieza vacía y Aceptar espera a que se elija.
    void altaConFiltrosUOpciones()
    {
        enum Origen { Filtros, Opciones_, Ninguno };
        // Each origin gets its own EntornoDiario and Respondedor inside the loop, so rows, options
        // and queued answers from one pass don't carry into the next.
        for (Origen origen : {Filtros, Opciones_, Ninguno}) {
            EntornoDiario e;
            Respondedor r;
            e.Mov(e.caja, e.luz, QDate(2024, 1, 5), 1, 1000, QStringLiteral("Antes"), 2);
            tOpciones &o = Opciones();
            // The conta filter and the option defaults are set before TFormApuntes is constructed,
            // so the diary and the editor it opens see them.
            o.FijarContaFiltroApuntes(2);
            if (origen == Opciones_) {
                o.FijarTipoOperacionApuntes(0);
                o.FijarContaApuntes(1);
                o.FijarCuentaApuntes(qint32(e.banco));
                o.FijarClaseApuntes(qint32(e.general));
                o.FijarGrupoApuntes(qint32(e.nomina));
            }
            TFormApuntes v;
            v.show();
            if (origen == Filtros) {
                Elegir(v.LuTipoOperacion(), 1);
                Elegir(v.LuCuenta(), e.caja);
                Elegir(v.LuClase(), e.general);
                Elegir(v.LuGrupo(), e.comida);
            } else {
                // Clearing every diary filter makes the editor fall back to the options, or, in
                // the Ninguno case, to empty lists.
                v.Accion(QStringLiteral("AccQuitarFiltroTodos"))->trigger();
            }
            const Fila esperada = origen == Filtros ? Fila{1, 2, e.caja, e.general, e.comida, C(2550), {}, {}, false}
                                                    : Fila{0, 1, e.banco, e.general, e.nomina, C(2550), {}, {}, false};
            QVERIFY(ConEditor(v, "AccAnadir", [&](TFormEdApuntes *ed) {
                QCOMPARE(ed->windowTitle(), QStringLiteral("Añadir Apunte"));
                QCOMPARE(ed->EditFecha()->text(), QStringLiteral("05/03/2024"));
                QVERIFY(ed->EditFecha()->hasFocus());
                if (origen == Ninguno) {
                    // With no filter and no option, all five lists must start without a key; the
                    // object name says which one failed.
                    for (tComboBusqueda *l :
                         {ed->LuTipoOperacion(), ed->LuClase(), ed->LuGrupo(), ed->LuConta(), ed->LuCuenta()})
                        QVERIFY2(!l->HayClave(), qPrintable(l->objectName()));
                    QVERIFY(!ed->LuGrupo()->isEnabled());
                    Teclear(ed->EditImporte(), QStringLiteral("25,50"));
                    QVERIFY(!ed->BtnAceptar()->isEnabled());
                    Elegir(ed->LuTipoOperacion(), 0);
                    Elegir(ed->LuClase(), e.general);
                    QVERIFY(ed->LuGrupo()->isEnabled());
                    Elegir(ed->LuGrupo(), e.nomina);
                    Elegir(ed->LuConta(), 1);
                    QVERIFY(!ed->BtnAceptar()->isEnabled());
                    Elegir(ed->LuCuenta(), e.banco);
                } else {
                    QCOMPARE(ed->LuTipoOperacion()->Clave(), esperada.tipo);
                    QCOMPARE(ed->LuConta()->Clave(), esperada.conta);
                    QCOMPARE(ed->LuCuenta()->Clave(), esperada.cuenta);
                    QCOMPARE(ed->LuClase()->Clave(), esperada.clase);
                    QCOMPARE(ed->LuGrupo()->Clave(), esperada.grupo);
                    // All lists are preset here, so only the empty amount keeps Aceptar disabled.
                    QVERIFY(!ed->BtnAceptar()->isEnabled());
                    Teclear(ed->EditImporte(), QStringLiteral("25,50"));
                }
                QVERIFY(ed->BtnAceptar()->isEnabled());
                Teclear(ed->EditConcepto(), QStringLiteral("Señal"));
                ed->BtnAceptar()->click();
                QVERIFY(!ed->isVisible());
            }));
            const qint64 id = Ultimo(e);
            const Fila f = Leer(e, id);
            // Comparing the six numbers as one list reports every value in a single failure
            // message.
            QCOMPARE(QList<qint64>({f.tipo, f.conta, f.cuenta, f.clase, f.grupo, f.importe}),
                     QList<qint64>({esperada.tipo, esperada.conta, esperada.cuenta, esperada.clase, esperada.grupo,
                                    esperada.importe}));
            QCOMPARE(f.fecha, QStringLiteral("2024-03-05"));
            QCOMPARE(f.concepto, QStringLiteral("Señal"));
            QVERIFY(!f.conciliado);
            // El diario, en el apunte nuevo (si pasa sus filtros) y con las sumas al día.
            QCOMPARE(v.Tabla().IdActual(), id);
            QCOMPARE(v.DBGrid()->currentIndex().row(), v.Tabla().RecNo());
            // Filtros keeps tipo 1, caja, general and comida, which the prior luz row fails, so
            // only the new row is listed ("1"); with all filters cleared both rows show ("2").
            QCOMPARE(v.PnlNumRegistros()->text(), origen == Filtros ? QStringLiteral("1") : QStringLiteral("2"));
            // Discrepancia must return an empty report; its text is printed when it doesn't.
            QVERIFY2(Discrepancia(e.d().DbVelquin).isEmpty(), qPrintable(Discrepancia(e.d().DbVelquin)));
            // Answers queued with Responder are used in order, as the No-then-Yes pairs below
            // show; Completo must hold at the end, and Informe explains why it doesn't.
            QVERIFY2(r.Completo(), qPrintable(r.Informe()));
        }
    }

    // Importe 0 rechazado (en alta y en edición, con su título); el signo menos no entra.
    void importeMayorQueCero()
    {
        EntornoDiario e;
        Respondedor r;
        // One existing row, so AccEditar has something to edit in the second case.
        e.Mov(e.banco, e.comida, QDate(2024, 1, 5), 1, 1000);
        Opciones().FijarContaFiltroApuntes(1);
        TFormApuntes v;
        v.show();
        Elegir(v.LuCuenta(), e.banco);
        Elegir(v.LuClase(), e.general);
        Elegir(v.LuGrupo(), e.comida);
        Elegir(v.LuTipoOperacion(), 1);
        struct Caso {
            const char *accion, *titulo;
        };
        // The same check runs in add and edit mode; the message title must match the mode.
        for (const Caso &c : {Caso{"AccAnadir", "Añadir Apunte"}, Caso{"AccEditar", "Editar Apunte"}}) {
            // One answer per case, for the rejection message.
            r.Responder();
            QVERIFY(ConEditor(v, c.accion, [&](TFormEdApuntes *ed) {
                Reescribir(ed->EditImporte(), QStringLiteral("-0,00"));
                QCOMPARE(ed->EditImporte()->text(), QStringLiteral("0,00"));
                ed->BtnAceptar()->click();
                // A rejection keeps the editor open and puts the focus back on the amount.
                QVERIFY(ed->isVisible());
                QVERIFY(ed->EditImporte()->hasFocus());
            }));
            QCOMPARE(r.Ultimo().titulo, QString::fromUtf8(c.titulo));
            QCOMPARE(r.Ultimo().texto, QStringLiteral("El importe debe ser mayor que cero."));
        }
        // Neither case wrote anything: still one row, and the edited row keeps its C(1000) amount.
        QCOMPARE(e.Contar(QStringLiteral("BdApuntes")), 1);
        QCOMPARE(Leer(e, Ultimo(e)).importe, C(1000));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Una fecha más de un año por delante o anterior a 1950 se pregunta al escribirla:
    // "No" deja el editor abierto en la fecha, "Sí" graba.
    void fechaPocoProbableSePregunta()
    {
        EntornoDiario e;
        Respondedor r;
        Opciones().FijarContaFiltroApuntes(1);
        Opciones().FijarFiltrarAnyoActual(false);
        TFormApuntes v;
        v.show();
        Elegir(v.LuCuenta(), e.banco);
        Elegir(v.LuClase(), e.general);
        Elegir(v.LuGrupo(), e.comida);
        Elegir(v.LuTipoOperacion(), 1);
        struct Caso {
            const char *fecha;
            bool pregunta;
        };
        // The default date is 05/03/2024, so 05/03/2025 (exactly a year ahead) passes and
        // 06/03/2025 asks; 01/01/1950 passes and 31/12/1949 asks. The last case, 1899, is the row
        // edited after the loop.
        const Caso casos[] = {{"05/03/2025", false}, {"06/03/2025", true}, {"01/01/2100", true},
                              {"31/12/1949", true},  {"01/01/1950", false}, {"15/01/1899", true}};
        int apuntes = 0;
        for (const Caso &c : casos) {
            const QString fecha = QString::fromLatin1(c.fecha);
            if (c.pregunta)
                r.Responder(false).Responder(true);
            QVERIFY(ConEditor(v, "AccAnadir", [&](TFormEdApuntes *ed) {
                // The date is typed as digits only, e.g. 05/03/2025 becomes 05032025.
                Reescribir(ed->EditFecha(), QString(fecha).remove(QLatin1Char('/')));
                Teclear(ed->EditImporte(), QStringLiteral("12"));
                ed->BtnAceptar()->click();
                if (c.pregunta) {
                    QVERIFY(ed->isVisible());
                    QCOMPARE(r.Ultimo().texto, QStringLiteral("¿Es correcta la fecha %1?").arg(fecha));
                    QCOMPARE(r.Ultimo().titulo, QStringLiteral("Añadir Apunte"));
                    // The confirmation makes its second button the default.
                    QCOMPARE(r.Ultimo().tipo, int(AvisoConfirmacion));
                    QVERIFY(r.Ultimo().segundoPorDefecto);
                    QVERIFY(ed->EditFecha()->hasFocus());
                    // After "No" nothing was written: the row count is still the number saved so
                    // far.
                    QCOMPARE(e.Contar(QStringLiteral("BdApuntes")), apuntes);
                    ed->BtnAceptar()->click();
                }
                QVERIFY2(!ed->isVisible(), c.fecha);
            }));
            // Storage is ISO, e.g. 15/01/1899 is stored as 1899-01-15.
            QCOMPARE(Leer(e, Ultimo(e)).fecha, QDate::fromString(fecha, QStringLiteral("dd/MM/yyyy")).toString(Qt::ISODate));
            QCOMPARE(e.Contar(QStringLiteral("BdApuntes")), ++apuntes);
        }
        // Editar un apunte antiguo sin tocar su fecha no vuelve a preguntar.
        QVERIFY(v.Tabla().IrAMarcador(Ultimo(e)));
        const int avisos = int(r.Avisos().size());
        QVERIFY(ConEditor(v, "AccEditar", [&](TFormEdApuntes *ed) {
            Reescribir(ed->EditImporte(), QStringLiteral("13"));
            ed->BtnAceptar()->click();
            QVERIFY(!ed->isVisible());
        }));
        // Keeping an old date unchanged raises no new notice, even though that date would ask if
        // typed.
        QCOMPARE(r.Avisos().size(), avisos);
        QCOMPARE(Leer(e, Ultimo(e)).importe, C(1300));
        // Cambiarla por otra poco probable sí pregunta.
        r.Responder(false);
        QVERIFY(ConEditor(v, "AccEditar", [&](TFormEdApuntes *ed) {
            Reescribir(ed->EditFecha(), QStringLiteral("01012101"));
            ed->BtnAceptar()->click();
            QVERIFY(ed->isVisible());
        }));
        QCOMPARE(r.Ultimo().texto, QStringLiteral("¿Es correcta la fecha 01/01/2101?"));
        QCOMPARE(Leer(e, Ultimo(e)).fecha, QStringLiteral("1899-01-15"));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Al cerrarse, el editor dice si grabó y qué apunte (el nuevo, el copiado o el
    // editado; ninguno al cancelar o eliminar) y el diario queda en ese apunte.
    void resultadoAlCerrar()
    {
        EntornoDiario e;
        Respondedor r;
        const qint64 primero = e.Mov(e.caja, e.luz, QDate(2024, 1, 5), 1, 1000, QStringLiteral("Luz"));
        const qint64 segundo = e.Mov(e.caja, e.luz, QDate(2024, 1, 6), 1, 2000, QStringLiteral("Gas"));
        TFormApuntes v;
        v.show();
        v.Accion(QStringLiteral("AccQuitarFiltroTodos"))->trigger();
        struct Caso {
            ModoApunte modo;
            bool aceptar;
            const char *titulo;
        };
        const Caso casos[] = {
            {ModoApunte::Anadir, true, "Añadir Apunte"},    {ModoApunte::Copiar, true, "Copiar Apunte"},
            {ModoApunte::Editar, true, "Editar Apunte"},    {ModoApunte::Copiar, false, "Copiar Apunte"},
            {ModoApunte::Eliminar, true, "Eliminar Apunte"},
        };
        for (const Caso &c : casos) {
            // Every case starts on `primero`, so Copiar copies it, Editar edits it and Eliminar
            // deletes it.
            QVERIFY(v.Tabla().IrAMarcador(primero));
            const qint64 antes = Ultimo(e);
            // The editor is built on the stack and shown non-modally, so Aceptada and IdApunte can
            // still be read after it hides.
            TFormEdApuntes ed(&v, c.modo);
            ed.show();
            QCOMPARE(ed.windowTitle(), QString::fromUtf8(c.titulo));
            QCOMPARE(ed.ModoDeApunte(), c.modo);
            if (c.modo == ModoApunte::Anadir) {
                Elegir(ed.LuTipoOperacion(), 1);
                Elegir(ed.LuClase(), e.general);
                Elegir(ed.LuGrupo(), e.luz);
                Elegir(ed.LuConta(), 1);
                Elegir(ed.LuCuenta(), e.banco);
                Teclear(ed.EditImporte(), QStringLiteral("30"));
            }
            if (c.modo == ModoApunte::Editar)
                Reescribir(ed.EditImporte(), QStringLiteral("12"));
            // Deleting asks one confirmation, answered here.
            if (c.modo == ModoApunte::Eliminar)
                r.Responder();
            (c.aceptar ? ed.BtnAceptar() : ed.BtnCancelar())->click();
            QVERIFY2(!ed.isVisible(), c.titulo);
            QCOMPARE(ed.Aceptada(), c.aceptar);
            const bool alta = c.modo == ModoApunte::Anadir || c.modo == ModoApunte::Copiar;
            // Worked cases: an accepted add or copy reports the new highest id; an accepted edit
            // reports `primero`; a cancel or a delete reports 0.
            const qint64 esperado = !c.aceptar || c.modo == ModoApunte::Eliminar ? 0
                                    : alta                                      ? Ultimo(e)
                                                                                : primero;
            QCOMPARE(ed.IdApunte(), esperado);
            if (alta && c.aceptar)
                QVERIFY(esperado > antes);
            // Only a reported id moves the diary; 0 leaves nothing to select.
            if (esperado > 0)
                QCOMPARE(v.Tabla().IdActual(), esperado);
            if (c.modo == ModoApunte::Editar)
                QCOMPARE(Leer(e, primero).importe, C(1200));
        }
        // `segundo` was never current, so its amount is untouched.
        QCOMPARE(Leer(e, segundo).importe, C(2000));
        // Two rows to start, plus the add and the accepted copy, with no row from the cancelled
        // copy, minus the deleted `primero`: 3.
        QCOMPARE(e.Contar(QStringLiteral("BdApuntes")), 3); // dos altas, una baja
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Otra clase deja el grupo vacío; la misma clase lo conserva.
    void claseYGrupo()
    {
        EntornoDiario e;
        Respondedor r;
        Opciones().FijarContaFiltroApuntes(1);
        TFormApuntes v;
        v.show();
        Elegir(v.LuClase(), e.general);
        Elegir(v.LuGrupo(), e.luz);
        QVERIFY(ConEditor(v, "AccAnadir", [&](TFormEdApuntes *ed) {
            QCOMPARE(ed->LuGrupo()->Clave(), e.luz);
            // Picking the same class again keeps the group.
            Elegir(ed->LuClase(), e.general);
            QCOMPARE(ed->LuGrupo()->Clave(), e.luz);
            // A different class clears the group and lists only its groups.
            Elegir(ed->LuClase(), e.especiales);
            QVERIFY(!ed->LuGrupo()->HayClave());
            QCOMPARE(ed->LuGrupo()->count(), 1); // solo "Traspasos"
            // Going back to the first class does not restore the group cleared before.
            Elegir(ed->LuClase(), e.general);
            QVERIFY(!ed->LuGrupo()->HayClave());
        }));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // La copia tiene la fecha del original y no está conciliada.
    void copiaConFechaDelOriginalSinConciliar()
    {
        EntornoDiario e;
        Respondedor r;
        const qint64 original = e.Mov(e.banco, e.luz, QDate(2024, 1, 12), 1, 7345, QStringLiteral("Recibo de la luz"));
        // Marking the original reconciled and giving it notes shows which of the two the copy
        // carries over: notes yes, reconciliation no.
        e.Ejecutar(QStringLiteral("UPDATE BdApuntes SET fConciliado = 1, mNotas = 'Domiciliado' WHERE IdRegistro = ?1"),
                   {original});
        Opciones().FijarContaFiltroApuntes(1);
        TFormApuntes v;
        v.show();
        QVERIFY(ConEditor(v, "AccCopiar", [&](TFormEdApuntes *ed) {
            QCOMPARE(ed->windowTitle(), QStringLiteral("Copiar Apunte"));
            QCOMPARE(ed->EditFecha()->text(), QStringLiteral("12/01/2024"));
            QCOMPARE(ed->LuGrupo()->Clave(), e.luz);
            QCOMPARE(ed->MemoNotas()->toPlainText(), QStringLiteral("Domiciliado"));
            QVERIFY(ed->BtnAceptar()->isEnabled());
            ed->BtnAceptar()->click();
            QVERIFY(!ed->isVisible());
        }));
        const qint64 copia = Ultimo(e);
        QVERIFY(copia != original);
        const Fila a = Leer(e, original), b = Leer(e, copia);
        QCOMPARE(b.fecha, a.fecha);
        QCOMPARE(b.concepto, a.concepto);
        QCOMPARE(b.importe, a.importe);
        QVERIFY(a.conciliado && !b.conciliado);
        QCOMPARE(v.Tabla().IdActual(), copia);
        // The bank balance reflects both rows: 100000 − 2 × 7345.
        QCOMPARE(e.SaldoCuenta(e.banco), C(100000 - 2 * 7345));
        QVERIFY2(Discrepancia(e.d().DbVelquin).isEmpty(), qPrintable(Discrepancia(e.d().DbVelquin)));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Editar un apunte a otra cuenta y otra contabilidad pone al día las dos de cada una.
    void edicionEntreCuentasYContabilidades()
    {
        EntornoDiario e;
        Respondedor r;
        // The 2 January income gives the bank a balance the moved row can leave, and the 20
        // January row stays behind as a check.
        e.Mov(e.banco, e.nomina, QDate(2024, 1, 2), 0, 50000);
        const qint64 id = e.Mov(e.banco, e.comida, QDate(2024, 1, 10), 1, 3000, QStringLiteral("Mercado"));
        e.Mov(e.banco, e.comida, QDate(2024, 1, 20), 1, 2000);
        e.Mov(e.caja, e.comida, QDate(2024, 1, 15), 1, 500, QStringLiteral("Pan"), 2);
        Opciones().FijarContaFiltroApuntes(1);
        TFormApuntes v;
        v.show();
        QVERIFY(v.Tabla().IrAMarcador(id));
        QVERIFY(ConEditor(v, "AccEditar", [&](TFormEdApuntes *ed) {
            QCOMPARE(ed->windowTitle(), QStringLiteral("Editar Apunte"));
            // The stored 3000 is shown as "30,00".
            QCOMPARE(ed->EditImporte()->text(), QStringLiteral("30,00"));
            Elegir(ed->LuCuenta(), e.caja);
            Elegir(ed->LuConta(), 2);
            Reescribir(ed->EditFecha(), QStringLiteral("01022024"));
            Reescribir(ed->EditImporte(), QStringLiteral("45,5"));
            ed->BtnAceptar()->click();
            QVERIFY(!ed->isVisible());
        }));
        const Fila f = Leer(e, id);
        QCOMPARE(QList<qint64>({f.conta, f.cuenta, f.importe}), QList<qint64>({2, e.caja, C(4550)}));
        QCOMPARE(f.fecha, QStringLiteral("2024-02-01"));
        QVERIFY(!f.conciliado); // la edición no toca la marca (un conciliado no cambia de cuenta)
        // The bank loses the edited row entirely: 100000 + 50000 − 2000. Cash takes the new
        // amount: 5000 − 500 − 4550.
        QCOMPARE(e.SaldoCuenta(e.banco), C(100000 + 50000 - 2000));
        QCOMPARE(e.SaldoCuenta(e.caja), C(5000 - 500 - 4550));
        // Conta 2 now counts "Pan" plus the moved row, and its last date is the later of 15
        // January and 1 February.
        QCOMPARE(e.Valor(QStringLiteral("SELECT NumApuntes FROM BdContas WHERE IndConta = 2")).toLongLong(), 2);
        QCOMPARE(e.Valor(QStringLiteral("SELECT UltFecha FROM BdContas WHERE IndConta = 2")).toString(),
                 QStringLiteral("2024-02-01"));
        QVERIFY2(Discrepancia(e.d().DbVelquin).isEmpty(), qPrintable(Discrepancia(e.d().DbVelquin)));
        // Ya no pasa el filtro de la contabilidad 1: el diario no lo lista.
        QCOMPARE(v.Tabla().PosicionDeId(id), -1);
        QCOMPARE(v.PnlNumRegistros()->text(), QStringLiteral("2"));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Aceptar con la ventana sin activar (Intro o un atajo sin gestor de ventanas):
    // el importe que se está escribiendo se comprueba y se graba igual; uno
    // con demasiados decimales se niega y la ventana sigue abierta.
    void importeEscritoConLaVentanaSinActivar()
    {
        EntornoDiario e;
        Respondedor r;
        const qint64 id = e.Mov(e.banco, e.comida, QDate(2024, 1, 10), 1, 3000, QStringLiteral("Mercado"));
        Opciones().FijarContaFiltroApuntes(1);
        TFormApuntes v;
        v.show();
        QVERIFY(v.Tabla().IrAMarcador(id));
        // The other window is application-modal, so the open editor does not block it and it can
        // take the activation.
        QWidget otra; // modal, para que el editor no la bloquee
        otra.setWindowModality(Qt::ApplicationModal);
        QVERIFY(ConEditor(v, "AccEditar", [&](TFormEdApuntes *ed) {
            // Activating `otra` takes the focus away from the amount field while the typed text is
            // still in it.
            const auto desactivar = [&] {
                otra.show();
                otra.activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(&otra));
                QVERIFY(!ed->EditImporte()->hasFocus());
            };
            Reescribir(ed->EditImporte(), QStringLiteral("45,555"));
            desactivar();
            r.Responder();
            // BtnAceptarClick is called directly, as Intro or a shortcut would do, instead of
            // clicking the button.
            ed->BtnAceptarClick();
            QVERIFY(ed->isVisible());
            // "45,555" has three decimals and is refused with a message; the editor stays open.
            QVERIFY(r.Ultimo().texto.contains(QStringLiteral("más de 2 decimales")));
            otra.hide();
            Reescribir(ed->EditImporte(), QStringLiteral("45,5"));
            desactivar();
            ed->BtnAceptarClick();
            QVERIFY(!ed->isVisible());
            otra.hide();
        }));
        // The second attempt, "45,5", is the one stored.
        QCOMPARE(Leer(e, id).importe, C(4550));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Borrar el último apunte de una cuenta: "No" deja la ventana abierta; "Sí" deja la cuenta en su saldo inicial.
    void borrarElUltimoApunteDeUnaCuenta()
    {
        EntornoDiario e;
        Respondedor r;
        e.Mov(e.banco, e.comida, QDate(2024, 1, 5), 1, 1000);
        e.Mov(e.tarjeta, e.comida, QDate(2024, 2, 7), 1, 2500);
        Opciones().FijarContaFiltroApuntes(1);
        TFormApuntes v;
        v.show();
        // Filtering on tarjeta leaves its single row current, so that row is the one deleted.
        Elegir(v.LuCuenta(), e.tarjeta);
        // The first Aceptar gets "No" and keeps the row; the second gets "Sí".
        r.Responder(false).Responder(true);
        QVERIFY(ConEditor(v, "AccEliminar", [&](TFormEdApuntes *ed) {
            QCOMPARE(ed->windowTitle(), QStringLiteral("Eliminar Apunte"));
            // Delete mode starts on Cancelar and disables class editing and the date and
            // calculator buttons.
            QVERIFY(ed->BtnCancelar()->hasFocus());
            QVERIFY(!ed->Accion(QStringLiteral("AccEditarClases"))->isEnabled());
            QVERIFY(!ed->BtnFecha()->isEnabled() && !ed->BtnCalculadora()->isEnabled());
            ed->BtnAceptar()->click();
            QVERIFY(ed->isVisible());
            QCOMPARE(e.Contar(QStringLiteral("BdApuntes")), 2);
            ed->BtnAceptar()->click();
            QVERIFY(!ed->isVisible());
        }));
        QCOMPARE(r.Avisos().value(0).titulo, QStringLiteral("Eliminar Registro"));
        QCOMPARE(r.Avisos().value(0).texto, QStringLiteral("¿Desea ELIMINAR el registro actual?"));
        QVERIFY(r.Avisos().value(0).segundoPorDefecto);
        QCOMPARE(e.Contar(QStringLiteral("BdApuntes"), QStringLiteral("pCuenta = %1").arg(e.tarjeta)), 0);
        // Saldo, NumApuntes and UltFecha are joined into one string, so a single comparison checks
        // all three: 0, 0 and 2024-03-05.
        QCOMPARE(e.Valor(QStringLiteral("SELECT Saldo || '/' || NumApuntes || '/' || UltFecha FROM BdCuentas "
                                        "WHERE IndCuenta = ?1"),
                         {e.tarjeta})
                     .toString(),
                 QStringLiteral("0/0/2024-03-05"));
        // The diary, still filtered on tarjeta, is left empty.
        QCOMPARE(v.PnlNumRegistros()->text(), QStringLiteral("0"));
        QVERIFY2(Discrepancia(e.d().DbVelquin).isEmpty(), qPrintable(Discrepancia(e.d().DbVelquin)));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Un apunte de un traspaso con pareja: importe y fecha cambian en los dos sin
    // preguntar; la cuenta de un lado, tras preguntar (y nunca la del otro); borrarlo
    // borra los dos tras decirlo.
    void traspasoConPareja()
    {
        EntornoDiario e;
        Respondedor r;
        tIdsTraspaso ids;
        {
            // The transfer is committed before the diary opens; Traspasar returns both ids.
            tTransaccion t(e.d().DbVelquin);
            ids = tServicioApuntes(e.d()).Traspasar(1, e.banco, QDate(2024, 1, 10), e.caja, QDate(2024, 1, 12),
                                                     Dinero::DesdeUnidades(300), QStringLiteral("Ahorro"));
            t.Confirmar();
        }
        Opciones().FijarContaFiltroApuntes(1);
        TFormApuntes v;
        v.show();
        // The receiving side (cash, dated 12 January) is the one edited.
        QVERIFY(v.Tabla().IrAMarcador(ids.recepcion));
        QVERIFY(ConEditor(v, "AccEditar", [&](TFormEdApuntes *ed) {
            Reescribir(ed->EditImporte(), QStringLiteral("350"));
            Reescribir(ed->EditFecha(), QStringLiteral("13012024"));
            ed->BtnAceptar()->click();
            QVERIFY(!ed->isVisible());
        }));
        // Amount and date changes on a linked transfer raise no notice; the joined texts are
        // printed if one appears.
        QVERIFY2(r.Avisos().isEmpty(), qPrintable(r.Textos().join(u'|')));
        QCOMPARE(Leer(e, ids.envio).importe, C(35000));
        QCOMPARE(Leer(e, ids.recepcion).importe, C(35000));
        QCOMPARE(Leer(e, ids.envio).fecha, QStringLiteral("2024-01-11"));
        QCOMPARE(Leer(e, ids.recepcion).fecha, QStringLiteral("2024-01-13"));
        // Both sides now use 350: the bank drops by 35000 and cash gains 35000.
        QCOMPARE(e.SaldoCuenta(e.banco), C(100000 - 35000));
        QCOMPARE(e.SaldoCuenta(e.caja), C(5000 + 35000));

        // La cuenta de la recepción: "No" no graba nada; "Sí", solo en ese apunte.
        r.Responder().Responder(false).Responder(true);
        QVERIFY(ConEditor(v, "AccEditar", [&](TFormEdApuntes *ed) {
            // The bank account is the sending side's, so it is refused and the editor stays open.
            Elegir(ed->LuCuenta(), e.banco);
            ed->BtnAceptar()->click();
            QVERIFY(ed->isVisible()); // la del otro apunte no puede ser
            Elegir(ed->LuCuenta(), e.tarjeta);
            ed->BtnAceptar()->click();
            QVERIFY(ed->isVisible());
            // After "No", the receiving account is still cash.
            QCOMPARE(Leer(e, ids.recepcion).cuenta, e.caja);
            ed->BtnAceptar()->click();
            QVERIFY(!ed->isVisible());
        }));
        QCOMPARE(r.Avisos().value(0).texto,
                 QStringLiteral("La cuenta de envío y la cuenta de recepción deben ser distintas."));
        QCOMPARE(r.Avisos().value(1).texto,
                 QStringLiteral("Este apunte es uno de los dos de un traspaso: el importe, el concepto, las notas y "
                                "la fecha cambian también en el otro apunte (cuenta \"Banco\", 11/01/2024), pero la "
                                "cuenta solo cambia en este.\r\r¿Desea cambiar la cuenta de este apunte?"));
        // Only this side's account changed; the sending row keeps the bank.
        QCOMPARE(Leer(e, ids.recepcion).cuenta, e.tarjeta);
        QCOMPARE(Leer(e, ids.envio).cuenta, e.banco);

        // Borrarlo lo dice y borra los dos.
        r.Olvidar();
        r.Responder(true);
        QVERIFY(ConEditor(v, "AccEliminar", [&](TFormEdApuntes *ed) {
            ed->BtnAceptar()->click();
            QVERIFY(!ed->isVisible());
        }));
        QCOMPARE(r.Ultimo().texto, QStringLiteral("¿Desea ELIMINAR el registro actual?\r\rEs uno de los dos apuntes "
                                                  "de un traspaso: también se eliminará el otro apunte (cuenta "
                                                  "\"Banco\", 11/01/2024)."));
        // Deleting one side removed both rows, and the bank is back to 100000.
        QCOMPARE(e.Contar(QStringLiteral("BdApuntes")), 0);
        QCOMPARE(e.SaldoCuenta(e.banco), C(100000));
        QCOMPARE(v.PnlNumRegistros()->text(), QStringLiteral("0"));
        QVERIFY2(Discrepancia(e.d().DbVelquin).isEmpty(), qPrintable(Discrepancia(e.d().DbVelquin)));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Un traspaso grabado sin pareja (de antes de anotarlas): cambiar un lado avisa de
    // que el otro no cambia; aceptar sin cambiar nada no pregunta.
    void traspasoSinPareja()
    {
        EntornoDiario e;
        Respondedor r;
        // Two transfer rows that were saved without a link between them.
        const qint64 id = e.Mov(e.banco, e.traspasos, QDate(2024, 1, 10), 1, 30000, QStringLiteral("Ahorro"));
        const qint64 otro = e.Mov(e.caja, e.traspasos, QDate(2024, 1, 10), 0, 30000, QStringLiteral("Ahorro"));
        Opciones().FijarContaFiltroApuntes(1);
        TFormApuntes v;
        v.show();
        QVERIFY(v.Tabla().IrAMarcador(id));
        QVERIFY(ConEditor(v, "AccEditar", [&](TFormEdApuntes *ed) {
            // Accepting with nothing changed asks nothing.
            ed->BtnAceptar()->click();
            QVERIFY(!ed->isVisible());
        }));
        QVERIFY(r.Avisos().isEmpty());
        r.Responder(false).Responder(true);
        QVERIFY(ConEditor(v, "AccEditar", [&](TFormEdApuntes *ed) {
            Reescribir(ed->EditImporte(), QStringLiteral("350"));
            ed->BtnAceptar()->click();
            QVERIFY(ed->isVisible());
            QCOMPARE(Leer(e, id).importe, C(30000));
            ed->BtnAceptar()->click();
            QVERIFY(!ed->isVisible());
        }));
        QCOMPARE(r.Ultimo().tipo, int(AvisoAtencion));
        QCOMPARE(r.Ultimo().texto, QStringLiteral("Este apunte es de un traspaso grabado sin su pareja: el otro "
                                                  "apunte del traspaso no cambia.\r\r¿Desea guardar el cambio solo "
                                                  "en este apunte?"));
        QCOMPARE(Leer(e, id).importe, C(35000));
        // The other row keeps 30000.
        QCOMPARE(Leer(e, otro).importe, C(30000));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Un fallo en cualquier paso lo deshace todo, se informa y la ventana sigue con lo escrito.
    void falloDeshaceTodoYConservaLoEscrito()
    {
        struct Caso {
            const char *disparador, *mensaje;
        };
        // Each temporary trigger aborts one step of the save, either the account update or the row
        // insert, so both steps are shown to undo everything.
        const Caso casos[] = {
            {"CREATE TEMP TRIGGER Falla BEFORE UPDATE ON BdCuentas BEGIN SELECT RAISE(ABORT, 'disco lleno'); END",
             "Error al actualizar cuentas."},
            {"CREATE TEMP TRIGGER Falla BEFORE INSERT ON BdApuntes BEGIN SELECT RAISE(ABORT, 'disco lleno'); END",
             "Error al AÑADIR registro."},
        };
        for (const Caso &c : casos) {
            EntornoDiario e;
            Respondedor r;
            const qint64 previo = e.Mov(e.banco, e.comida, QDate(2024, 2, 1), 1, 1000);
            Opciones().FijarContaFiltroApuntes(1);
            TFormApuntes v;
            v.show();
            Elegir(v.LuCuenta(), e.banco);
            Elegir(v.LuClase(), e.general);
            Elegir(v.LuGrupo(), e.comida);
            Elegir(v.LuTipoOperacion(), 1);
            const QString sumas = v.PnlSalidas()->text();
            e.Ejecutar(QString::fromLatin1(c.disparador), {}, false);
            r.Responder();
            QVERIFY(ConEditor(v, "AccAnadir", [&](TFormEdApuntes *ed) {
                Reescribir(ed->EditFecha(), QStringLiteral("15012024"));
                Teclear(ed->EditImporte(), QStringLiteral("12,34"));
                Teclear(ed->EditConcepto(), QStringLiteral("Ferretería"));
                ed->BtnAceptar()->click();
                QVERIFY(ed->isVisible());
                QVERIFY(r.Ultimo().texto.startsWith(QString::fromUtf8(c.mensaje)));
                QVERIFY(ed->EditFecha()->hasFocus());
                // The failed save keeps the typed amount and concept in the editor.
                QCOMPARE(ed->EditImporte()->text(), QStringLiteral("12,34"));
                QCOMPARE(ed->EditConcepto()->text(), QStringLiteral("Ferretería"));
                // Nothing partial remains: still one row, and the prior row's balance unchanged.
                QCOMPARE(e.Contar(QStringLiteral("BdApuntes")), 1);
                QCOMPARE(e.Saldo(previo), C(100000 - 1000));
                // Sin el fallo, el mismo Aceptar graba lo escrito.
                e.Ejecutar(QStringLiteral("DROP TRIGGER temp.Falla"), {}, false);
                ed->BtnAceptar()->click();
                QVERIFY(!ed->isVisible());
            }));
            const qint64 id = Ultimo(e);
            QCOMPARE(Leer(e, id).concepto, QStringLiteral("Ferretería"));
            QCOMPARE(Leer(e, id).fecha, QStringLiteral("2024-01-15"));
            // El nuevo va antes que el previo: el saldo del previo se mueve.
            QCOMPARE(e.Saldo(previo), C(100000 - 1234 - 1000));
            QVERIFY(v.PnlSalidas()->text() != sumas);
            QCOMPARE(v.Tabla().IdActual(), id);
            QVERIFY2(Discrepancia(e.d().DbVelquin).isEmpty(), qPrintable(Discrepancia(e.d().DbVelquin)));
            QVERIFY2(r.Completo(), qPrintable(r.Informe()));
        }
    }

    // Intro (Aceptar) con una lista abierta elige en ella y no graba.
    void listaAbiertaEligeSinGrabar()
    {
        EntornoDiario e;
        Respondedor r;
        Opciones().FijarContaFiltroApuntes(1);
        TFormApuntes v;
        v.show();
        QVERIFY(ConEditor(v, "AccAnadir", [&](TFormEdApuntes *ed) {
            // The account list is opened and only highlighted on caja; nothing is chosen yet.
            ed->LuCuenta()->showPopup();
            QTRY_VERIFY(ed->LuCuenta()->view()->isVisible());
            ed->LuCuenta()->view()->setCurrentIndex(
                ed->LuCuenta()->model()->index(ed->LuCuenta()->findData(e.caja), 0));
            // Aceptar with the list open picks the highlighted entry and closes the list, and the
            // editor stays open.
            ed->BtnAceptarClick();
            QVERIFY(ed->isVisible());
            QVERIFY(!ed->LuCuenta()->view()->isVisible());
            QCOMPARE(ed->LuCuenta()->Clave(), e.caja);
        }));
        // No row was written.
        QCOMPARE(e.Contar(QStringLiteral("BdApuntes")), 0);
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Una clase renombrada desde el editor: el filtro de clase del diario sigue en ella.
    void claseRenombradaDesdeElEditor()
    {
        EntornoDiario e;
        Respondedor r;
        Opciones().FijarContaFiltroApuntes(1);
        TFormApuntes v;
        v.show();
        Elegir(v.LuClase(), e.general);
        Elegir(v.LuGrupo(), e.comida);
        QVERIFY(ConEditor(v, "AccAnadir", [&](TFormEdApuntes *ed) {
            // The class window opens modally from the editor; the class is renamed in the database
            // while it is open.
            QVERIFY(ConVentanaModal<TFormClases>(
                [&] { ed->Accion(QStringLiteral("AccEditarClases"))->trigger(); },
                [&](TFormClases *) {
                    e.Ejecutar(QStringLiteral("UPDATE BdClases SET Clase = 'Casa' WHERE IndClase = ?1"), {e.general});
                }));
            // El nombre que tenía ya no existe: la clase queda por elegir.
            QVERIFY(!ed->LuClase()->HayClave());
            QVERIFY(!ed->BtnAceptar()->isEnabled());
            QCOMPARE(ed->LuClase()->itemText(ed->LuClase()->findData(e.general)), QStringLiteral("Casa"));
        }));
        QCOMPARE(v.LuClase()->Clave(), e.general);
        QCOMPARE(v.LuClase()->currentText(), QStringLiteral("Casa"));
        QCOMPARE(v.LuGrupo()->Clave(), e.comida);
        // The diary filter still uses the same class and group ids.
        QCOMPARE(v.Tabla().Filtro(), QStringLiteral("(pconta = 1) and (pclase = %1) and (pgrupo = %2)").arg(e.general).arg(e.comida));
        QVERIFY(!v.ClasesModificadas);
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Conversión a la moneda principal: sin moneda alternativa se avisa; con ella, importe ÷ factor.
    void conversionAMonedaPrincipal()
    {
        EntornoDiario e;
        Respondedor r;
        Opciones().FijarContaFiltroApuntes(1);
        // With no alternate currency set up, converting only shows a notice.
        Opciones().FijarMonedaIniciada(false);
        TFormApuntes v;
        v.show();
        r.Responder();
        QVERIFY(ConEditor(v, "AccAnadir", [&](TFormEdApuntes *ed) {
            Teclear(ed->EditImporte(), QStringLiteral("1000"));
            ed->Accion(QStringLiteral("AccConvertirMonedaPpal"))->trigger();
            QVERIFY2(r.Avisos().size() == 1, qPrintable(r.Textos().join(QLatin1Char('|'))));
            QCOMPARE(r.Ultimo().titulo, QStringLiteral("Conversión de moneda"));
            QCOMPARE(r.Ultimo().texto, QStringLiteral("Para utilizar la conversión de monedas se debe configurar\r"
                                                      "antes una moneda alternativa en las Opciones del programa."));
            // The amount is left as typed.
            QCOMPARE(ed->EditImporte()->text(), QStringLiteral("1000"));
            Opciones().FijarMonedaIniciada(true);
            Opciones().FijarSimboloMonedaAlternativa(QStringLiteral("Pta"));
            Opciones().FijarFactorMonedaAlternativa(kFactorEuroAPeseta);
            ed->Accion(QStringLiteral("AccConvertirMonedaPpal"))->trigger();
            // 1000 divided by kFactorEuroAPeseta is shown as "6,01".
            QCOMPARE(ed->EditImporte()->text(), QStringLiteral("6,01"));
            // The editor's record holds 601 céntimos, not only the text in the field.
            QCOMPARE(e.d().TblEdApuntes.Importe(QStringLiteral("Importe")), Dinero::DesdeCentimos(601));
        }));
        // Reset afterwards, since Opciones() is shared with the tests that follow.
        Opciones().FijarMonedaIniciada(false);
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Importes tecleados con puntos de miles: se guardan como se leen en España; lo
    // mal escrito se niega diciendo cómo se ha leído y la ventana sigue abierta.
    void importesConMiles()
    {
        EntornoDiario e;
        Respondedor r;
        Opciones().FijarContaFiltroApuntes(1);
        TFormApuntes v;
        v.show();
        Elegir(v.LuTipoOperacion(), 1);
        Elegir(v.LuCuenta(), e.banco);
        Elegir(v.LuClase(), e.general);
        Elegir(v.LuGrupo(), e.comida);
        // Each case gives the keys to type, an optional expected message and the stored value.
        for (const tCasoImporte &c : CasosImportes()) {
            const QString teclas = QString::fromUtf8(c.teclas);
            const qint64 antes = Ultimo(e);
            // Only refused cases need an answer for their message.
            if (c.aviso)
                r.Responder();
            QVERIFY(ConEditor(v, "AccAnadir", [&](TFormEdApuntes *ed) {
                TeclearImporte(ed->EditImporte(), teclas);
                ed->BtnAceptar()->click();
                // The editor stays open exactly when the case expects a message.
                QCOMPARE(ed->isVisible(), c.aviso != nullptr);
                if (c.aviso)
                    QVERIFY(ed->EditImporte()->hasFocus());
            }));
            if (c.aviso) {
                // A refused case adds no row.
                QCOMPARE(Ultimo(e), antes);
                QVERIFY2(r.Ultimo().texto.startsWith(QString::fromUtf8(c.aviso)), qPrintable(r.Ultimo().texto));
            } else {
                QVERIFY2(Ultimo(e) != antes, c.teclas);
                QCOMPARE(Leer(e, Ultimo(e)).importe, c.diezmilesimas);
            }
        }
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }
};

// QTEST_MAIN supplies main; the moc include is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(PruebaTFormEdApuntes)
#include "test_TFormEdApuntes.moc"
