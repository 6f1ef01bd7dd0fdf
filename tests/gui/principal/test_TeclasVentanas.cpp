// Teclado de las ventanas. Teclas de acceso (Alt+letra) de todas las ventanas
// del programa: en una ventana, los botones, casillas, opciones, etiquetas con
// su control, marcos, pestañas y los títulos de su barra de menús no repiten
// letra; en cada menú, sus elementos tampoco (las páginas de las pestañas se
// miran una a una). Intro acepta las ventanas de elección de informes y gráficos.
#include <functional>
#include <memory>
#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "core/opciones/Opciones.h"
#include "core/comun/Reloj.h"
#include "core/datos/ModuloDatos.h"
#include "core/datos/ModuloDatos2.h"
#include "gui/agenda/TFormAgenda.h"
#include "gui/agenda/TFormEdAgenda.h"
#include "gui/agenda/TFormEdGruposAgenda.h"
#include "gui/agenda/TFormGruposAgenda.h"
#include "gui/agenda/TFormSelInformeAgenda.h"
#include "gui/principal/Arranque.h"
#include "gui/comun/TFormAvisos.h"
#include "gui/acceso/TFormEdClaveAcceso.h"
#include "gui/mantenimiento/TFormEstructuraBd.h"
#include "gui/opciones/TFormOpciones.h"
#include "gui/acceso/TFormPassword.h"
#include "gui/principal/TFormPrincipal.h"
#include "gui/mantenimiento/TFormReindexarBd.h"
#include "gui/principal/VentanasPrograma.h"
#include "gui/copias/TFormClaveCopia.h"
#include "gui/copias/TFormCopiasSeg.h"
#include "gui/catalogos/ModoEdicion.h"
#include "gui/catalogos/TFormClases.h"
#include "gui/catalogos/TFormContas.h"
#include "gui/catalogos/TFormCuentas.h"
#include "gui/catalogos/TFormEdClases.h"
#include "gui/catalogos/TFormEdContas.h"
#include "gui/catalogos/TFormEdCuentas.h"
#include "gui/catalogos/TFormEdGrupos.h"
#include "gui/catalogos/TFormGrupos.h"
#include "gui/graficos/TFormChartMeses.h"
#include "gui/graficos/TFormSelGrafico.h"
#include "gui/finanzas/TFormCalculosFinancieros.h"
#include "gui/finanzas/TFormDesarrolloCalculos.h"
#include "gui/importar/TFormImportar.h"
#include "gui/importar/TFormReglasImportacion.h"
#include "gui/apuntes/ModoApunte.h"
#include "gui/apuntes/TFormApuntes.h"
#include "gui/apuntes/TFormBuscarTexto.h"
#include "gui/apuntes/TFormEdApuntes.h"
#include "gui/apuntes/TFormEdTraspasos.h"
#include "gui/apuntes/TFormFiltroFecha.h"
#include "gui/periodicos/TFormPeriodicos.h"
#include "gui/periodicos/TFormPeriodicosInt.h"
#include "gui/periodicos/tFormEdPeriodico.h"
#include "gui/informes/TFormQRepPreview.h"
#include "gui/informes/TFormSelInforme.h"
#include "gui/comun/TFmCalendario.h"
#include "gui/calculadora/TFormCalcPrograma.h"
#include "support/Respondedor.h"

using namespace velquin;
using velquin::pruebas::CarpetaProgramaTemporal;

namespace {

// Letra de acceso de un texto ("&&" es un "&" escrito); nula si no tiene.
QChar Letra(const QString &texto)
{
    // The loop stops one character short so that texto[i + 1] always exists; a trailing lone "&"
    // gives no letter. Example: "Pr&&ue&ba" skips the "&&" at index 2 and returns 'B' from index
    // 6.
    for (qsizetype i = 0; i + 1 < texto.size(); ++i) {
        if (texto[i] != QLatin1Char('&'))
            continue;
        if (texto[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        // Upper-cased, so "&a" and "&A" count as the same key.
        return texto[i + 1].toUpper();
    }
    return QChar();
}

// Textos con letra de acceso por letra; devuelve las repetidas ("E: «Pr&esentar…», «Pr&esentar…»").
class tUsos {
public:
    // Texts without an access letter are ignored. The same text noted twice counts as a repeat.
    void Anotar(const QString &texto)
    {
        const QChar l = Letra(texto);
        if (!l.isNull())
            m_usos[l] << texto;
    }
    // Emits one line per letter with more than one text, in ascending letter order from the QMap.
    // Example: donde "TFormOpciones" with "&Editar" and "Pr&esentar" under E gives TFormOpciones:
    // Alt+E en "&Editar", "Pr&esentar".
    QStringList Repetidas(const QString &donde) const
    {
        QStringList r;
        for (auto it = m_usos.cbegin(); it != m_usos.cend(); ++it)
            if (it->size() > 1)
                r << QStringLiteral("%1: Alt+%2 en \"%3\"").arg(donde, QString(it.key()), it->join(QStringLiteral("\", \"")));
        return r;
    }

private:
    // Keyed by the upper-cased letter; each list keeps its texts in the order they were noted.
    QMap<QChar, QStringList> m_usos;
};

// Ventana a la que pertenece un menú (el de un submenú es el de su menú padre).
QWidget *VentanaDeMenu(QMenu *menu)
{
    // Climbs through parent menus until it reaches a non-menu widget.
    QWidget *w = menu->parentWidget();
    while (auto *m = qobject_cast<QMenu *>(w))
        w = m->parentWidget();
    // A menu with no parent widget gives null, so it never matches any window.
    return w ? w->window() : nullptr;
}

// Letras de la ventana tal como se ve ahora.
QStringList RepetidasEnVista(QWidget *v, const QString &donde)
{
    tUsos usos;
    // findChildren is recursive and also returns widgets of child windows. The window() check
    // drops those, and isVisibleTo skips hidden widgets, such as those on tab pages not currently
    // shown.
    for (QWidget *w : v->findChildren<QWidget *>()) {
        if (w->window() != v || !w->isVisibleTo(v))
            continue;
        // Buttons cover push buttons, check boxes and radio buttons. Labels count only with a
        // buddy, the only case where a label's access key does anything. Every tab title counts,
        // but only visible menu-bar titles do; menu items are checked per menu in Repetidas.
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            usos.Anotar(b->text());
        else if (auto *l = qobject_cast<QLabel *>(w); l && l->buddy())
            usos.Anotar(l->text());
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            usos.Anotar(g->title());
        else if (auto *t = qobject_cast<QTabBar *>(w))
            for (int i = 0; i < t->count(); ++i)
                usos.Anotar(t->tabText(i));
        else if (auto *barra = qobject_cast<QMenuBar *>(w))
            for (QAction *a : barra->actions())
                if (a->isVisible())
                    usos.Anotar(a->text());
    }
    return usos.Repetidas(donde);
}

QStringList Repetidas(QWidget *v, const QString &nombre)
{
    // This first pass sees only the current page of each tab widget.
    QStringList r = RepetidasEnVista(v, nombre);
    // Cada página de cada pestaña.
    for (QTabWidget *pestanas : v->findChildren<QTabWidget *>()) {
        if (pestanas->window() != v || !pestanas->isVisibleTo(v))
            continue;
        const int actual = pestanas->currentIndex();
        for (int i = 0; i < pestanas->count(); ++i) {
            pestanas->setCurrentIndex(i);
            r << RepetidasEnVista(v, nombre + QStringLiteral(" (pestaña \"") + pestanas->tabText(i) +
                                          QStringLiteral("\")"));
        }
        pestanas->setCurrentIndex(actual);
    }
    // Cada menú, nivel a nivel.
    for (QMenu *m : v->findChildren<QMenu *>()) {
        // Only menus that resolve to this window are checked, not those of its child windows. Each
        // menu is checked on its own, since letters only need to differ within one menu;
        // separators and hidden actions are skipped.
        if (VentanaDeMenu(m) != v)
            continue;
        tUsos usos;
        for (QAction *a : m->actions())
            if (a->isVisible() && !a->isSeparator())
                usos.Anotar(a->text());
        // A menu without a title, such as a context menu, is named in the report by its
        // objectName.
        const QString titulo = m->title().isEmpty() ? m->objectName() : m->title();
        r << usos.Repetidas(nombre + QStringLiteral(" (menú \"") + titulo + QStringLiteral("\")"));
    }
    // Drops report lines with identical text, such as those from two menus with the same title and
    // the same clash.
    r.removeDuplicates();
    return r;
}

// One window to check: the name used in reports, and a factory that builds a new instance on each
// call.
struct tVentana {
    const char *nombre;
    std::function<std::unique_ptr<QWidget>()> crear;
};

// The arguments are captured by value, so every call builds a fresh window with the same
// arguments, owned by the returned pointer.
template <typename T, typename... Args>
std::function<std::unique_ptr<QWidget>()> Crear(Args... args)
{
    return [=] { return std::unique_ptr<QWidget>(new T(args...)); };
}

// Builds editors whose only constructor argument is the edit mode.
template <typename T>
std::function<std::unique_ptr<QWidget>()> Editor(ModoEdicion modo)
{
    return [modo] { return std::unique_ptr<QWidget>(new T(modo)); };
}

} // namespace

class PruebaTeclasVentanas : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One startup shared by all cases: the clock is fixed, then the folder, Respondedor and
    // tArranque are created. The intro timer is stopped so its first tick, which opens the
    // currency notice, cannot fire mid-test. The ledger window is opened because TFormEdApuntes
    // and TFormEdTraspasos are built from it.
    void initTestCase()
    {
        PrepararAplicacion();
        FijarAhora(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
        m_carpeta = std::make_unique<CarpetaProgramaTemporal>();
        m_respondedor = std::make_unique<pruebas::Respondedor>();
        m_arranque = std::make_unique<tArranque>();
        QVERIFY(m_arranque->Iniciar());
        m_arranque->Principal()->TimerIntro()->stop();
        m_arranque->Principal()->AccApuntesExecute();
        QVERIFY(m_arranque->Principal()->FormApuntes());
    }
    void cleanupTestCase()
    {
        // Released in reverse order of creation, and the clock is cleared last.
        m_arranque.reset();
        m_respondedor.reset();
        m_carpeta.reset();
        FijarAhora(QDateTime());
    }

    void ningunaLetraRepetida()
    {
        TFormPrincipal *principal = m_arranque->Principal();
        TFormApuntes *diario = principal->FormApuntes();
        TFormDatos *d = FormDatos();
        TFormDatos2 *d2 = FormDatos2();
        // These tables are opened before the list is built, so the windows created from it run
        // with them open.
        d2->TblAgenda.Abrir();
        d2->TblGruposAgenda.Abrir();
        for (tTabla *t : {&d->TblTiposPeriodicos, &d->TblPeriodicos, &d->TblTraspasosPer})
            t->Abrir();

        // Each factory runs later, inside the loop; diario and d are captured as pointers and must
        // outlive the loop.
        const QList<tVentana> ventanas = {
            {"TFormIntro", Crear<TFormIntro>()},
            {"TFormAcercade", Crear<TFormAcercade>()},
            {"TFormAvisoMoneda", Crear<TFormAvisoMoneda>(QStringLiteral("€"), true)},
            {"TFormAvisos",
             [] {
                 auto v = std::make_unique<TFormAvisos>();
                 PeticionAviso p;
                 p.texto = QStringLiteral("¿Seguro?");
                 p.tipo = AvisoConfirmacion;
                 p.botones = BotonesSiNo;
                 v->Preparar(p);
                 return std::unique_ptr<QWidget>(std::move(v));
             }},
            {"TFormPassword", Crear<TFormPassword>()},
            {"TFormEdClaveAcceso", Crear<TFormEdClaveAcceso>()},
            {"TFormOpciones", Crear<TFormOpciones>()},
            {"TFormEstructuraBd", Crear<TFormEstructuraBd>()},
            {"TFormReindexarBd", Crear<TFormReindexarBd>()},
            {"TFormCopiasSeg copia", Crear<TFormCopiasSeg>(int(TFormCopiasSeg::ModoCopia))},
            {"TFormCopiasSeg recuperar", Crear<TFormCopiasSeg>(int(TFormCopiasSeg::ModoRecuperar))},
            {"TFormClaveCopia nueva", Crear<TFormClaveCopia>(true, QString())},
            {"TFormClaveCopia", Crear<TFormClaveCopia>(false, QString())},
            {"TFormContas", Crear<TFormContas>()},
            {"TFormEdContas", Editor<TFormEdContas>(ModoEdicion::Anadir)},
            {"TFormCuentas", Crear<TFormCuentas>()},
            {"TFormEdCuentas", Editor<TFormEdCuentas>(ModoEdicion::Anadir)},
            {"TFormClases", Crear<TFormClases>()},
            {"TFormEdClases", Editor<TFormEdClases>(ModoEdicion::Anadir)},
            {"TFormGrupos", Crear<TFormGrupos>()},
            {"TFormEdGrupos", Editor<TFormEdGrupos>(ModoEdicion::Anadir)},
            {"TFormEdApuntes",
             [diario] {
                 return std::unique_ptr<QWidget>(new TFormEdApuntes(diario, ModoApunte::Anadir));
             }},
            {"TFormEdTraspasos", Crear<TFormEdTraspasos>(diario)},
            {"TFormFiltroFecha", Crear<TFormFiltroFecha>()},
            {"TFormBuscarTexto",
             [d] {
                 auto v = std::make_unique<TFormBuscarTexto>();
                 v->Preparar(d->TblApuntes, false);
                 return std::unique_ptr<QWidget>(std::move(v));
             }},
            {"TFormPeriodicos", Crear<TFormPeriodicos>()},
            {"TFormEdPeriodicos", Editor<TFormEdPeriodicos>(ModoEdicion::Anadir)},
            {"TFormEdTraspasosPer", Editor<TFormEdTraspasosPer>(ModoEdicion::Anadir)},
            {"TFormPeriodicosDet", Crear<TFormPeriodicosDet>()},
            {"TFormTraspasosPerDet", Crear<TFormTraspasosPerDet>()},
            {"TFormPeriodicosInt", Crear<TFormPeriodicosInt>()},
            {"TFormSelInforme", Crear<TFormSelInforme>()},
            {"TFormQRepPreview", Crear<TFormQRepPreview>()},
            {"TFormSelGrafico", Crear<TFormSelGrafico>()},
            {"TFormChartMeses", Crear<TFormChartMeses>()},
            {"TFormChartGrupos", Crear<TFormChartGrupos>(tTipoGrafico::Grupos)},
            {"TFormCalculosFinancieros", Crear<TFormCalculosFinancieros>()},
            {"TFormDesarrolloCalculos", Crear<TFormDesarrolloCalculos>()},
            {"TFormImportar", Crear<TFormImportar>(qint64(1), qint64(-1))},
            {"TFormReglasImportacion", Crear<TFormReglasImportacion>()},
            {"TFormAgenda", Crear<TFormAgenda>()},
            {"TFormEdAgenda", Editor<TFormEdAgenda>(ModoEdicion::Anadir)},
            {"TFormGruposAgenda", Crear<TFormGruposAgenda>()},
            {"TFormEdGruposAgenda", Editor<TFormEdGruposAgenda>(ModoEdicion::Anadir)},
            {"TFormSelInformeAgenda", Crear<TFormSelInformeAgenda>(false)},
            {"TFmCalendario", Crear<TFmCalendario>()},
            {"TFormCalcPrograma", Crear<TFormCalcPrograma>()},
        };

        // The main window is checked first, as it stands with the ledger open.
        QStringList repetidas = Repetidas(principal, QStringLiteral("TFormPrincipal"));
        for (const tVentana &v : ventanas) {
            std::unique_ptr<QWidget> w = v.crear();
            w->show();
            // Lets the events pending after show run before the scan.
            QApplication::processEvents();
            repetidas << Repetidas(w.get(), QString::fromLatin1(v.nombre));
            // The rule editor has the rules window as parent and is a separate window, so it is
            // scanned on its own under its own name. It is rejected afterwards.
            if (qstrcmp(v.nombre, "TFormReglasImportacion") == 0) {
                TFormEdReglaImportacion ed(static_cast<TFormReglasImportacion *>(w.get())->Tabla(), ModoEdicion::Anadir,
                                           w.get());
                ed.show();
                QApplication::processEvents();
                repetidas << Repetidas(&ed, QStringLiteral("TFormEdReglaImportacion"));
                ed.reject();
            }
            // The window is hidden, then destroyed when w leaves scope at the end of the
            // iteration.
            w->hide();
        }
        // All clashes are gathered before failing, so one run reports every repeat, one per line.
        QVERIFY2(repetidas.isEmpty(), qPrintable(QStringLiteral("\n") + repetidas.join(QLatin1Char('\n'))));
    }

    // El foco empieza en Cancelar, pero Intro acepta (Espacio sí pulsa Cancelar).
    void introAceptaEnLasVentanasDeEleccion()
    {
        // A dialog is built again for each key, since every key press closes it.
        const QList<tVentana> ventanas = {
            {"TFormSelInforme", Crear<TFormSelInforme>()},
            {"TFormSelGrafico", Crear<TFormSelGrafico>()},
            {"TFormSelInformeAgenda", Crear<TFormSelInformeAgenda>(false)},
        };
        for (const tVentana &v : ventanas) {
            for (int tecla : {int(Qt::Key_Return), int(Qt::Key_Enter), int(Qt::Key_Space)}) {
                std::unique_ptr<QWidget> w = v.crear();
                auto *dialogo = qobject_cast<QDialog *>(w.get());
                QVERIFY(dialogo);
                dialogo->show();
                QVERIFY(QTest::qWaitForWindowActive(dialogo));
                auto *cancelar = dialogo->findChild<QPushButton *>(QStringLiteral("BtnCancelar"));
                // Focus must start on BtnCancelar; the window name is the failure message.
                QVERIFY2(QApplication::focusWidget() == cancelar, v.nombre);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key(tecla));
                // QTRY_VERIFY polls, because closing may happen after the key event returns.
                QTRY_VERIFY(!dialogo->isVisible());
                // Return and Enter accept despite focus being on Cancel. Space presses the focused
                // Cancel button and rejects.
                QCOMPARE(dialogo->result(), tecla == Qt::Key_Space ? int(QDialog::Rejected) : int(QDialog::Accepted));
            }
        }
    }

private:
    // Owned for the whole run and released in cleanupTestCase.
    std::unique_ptr<CarpetaProgramaTemporal> m_carpeta;
    std::unique_ptr<pruebas::Respondedor> m_respondedor;
    std::unique_ptr<tArranque> m_arranque;
};

QTEST_MAIN(PruebaTeclasVentanas)
#include "test_TeclasVentanas.moc"
