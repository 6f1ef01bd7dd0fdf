// Capturas de los cálculos financieros: cada página tras un cálculo, cada
// tabla de desarrollo con la primera página de su listado y la página de ayuda.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>

#include "Capturas.h"
#include "core/comun/Reloj.h"
#include "gui/ayuda/Ayuda.h"
#include "gui/finanzas/TFormCalculosFinancieros.h"
#include "gui/finanzas/TFormDesarrolloCalculos.h"
#include "gui/informes/PintorInforme.h"
#include "gui/informes/TFormQRepPreview.h"

using namespace velquin;
using velquin::capturas::Guardar;

namespace {

// Fills a field found by its object name on the calculation window.
void Escribir(TFormCalculosFinancieros &v, const char *campo, const char *texto)
{
    v.Campo(QString::fromLatin1(campo))->setText(QString::fromLatin1(texto));
}

// Guarda la tabla de desarrollo en cuanto se abre, la imprime, guarda la
// primera página de su listado y la cierra.
void CapturarDesarrollo(TFormCalculosFinancieros &v, const QString &nombre, const QString &listado)
{
    // The timer is queued before the action opens the table window modally. Its zero-delay
    // callback then runs inside that window's event loop, where activeModalWidget returns the
    // table window.
    QTimer::singleShot(0, [nombre, listado] {
        auto *t = qobject_cast<TFormDesarrolloCalculos *>(QApplication::activeModalWidget());
        if (!t)
            return;
        t->AccRegUltimoExecute();
        t->AccRegPrimeroExecute();
        Guardar(t, nombre);
        // The same pattern one level down: it is queued before printing, so it finds the report
        // preview once that opens modally.
        QTimer::singleShot(0, [listado] {
            auto *p = qobject_cast<TFormQRepPreview *>(QApplication::activeModalWidget());
            if (!p)
                return;
            // Keeps events flowing until page generation finishes, then renders page 0 at 100.
            while (p->Generando())
                QCoreApplication::processEvents();
            capturas::GuardarImagen(ImagenPagina(*p->Documento(), 0, 100), listado);
            p->close();
        });
        // Printing returns once the inner callback has closed the preview, and the table window is
        // then rejected.
        t->AccImprimirExecute();
        t->reject();
    });
    // Opens the table window for the current calculation; trigger returns only after the callbacks
    // above have closed it.
    v.Accion(QStringLiteral("AccDesarrollar"))->trigger();
}

} // namespace

VELQUIN_CAPTURAS(Finanzas)
{
    // A fixed clock keeps the dates in the results and listings the same on every run.
    FijarAhora(QDateTime(QDate(2026, 3, 18), QTime(10, 30)));
    TFormCalculosFinancieros v;
    v.show();
    Escribir(v, "EditPresCapital", "10000");
    Escribir(v, "EditPresInteres", "12");
    Escribir(v, "EditPresNum", "12");
    Escribir(v, "EditPresFecha", "31/01/2026");
    // Calculates before capturing, so the page shows its results.
    v.AccCalcularExecute();
    Guardar(&v, QStringLiteral("TFormCalculosFinancieros_prestamos"));
    // The window is shown again after the picture, before the table window opens over it.
    v.show();
    CapturarDesarrollo(v, QStringLiteral("TFormDesarrolloCalculos_prestamo"), QStringLiteral("QRPrestamos"));

    // Each block picks a page and a calculation in its combo (index 3 here, index 2 for
    // depreciations) before filling that page's fields.
    v.PcCalculos()->setCurrentIndex(1);
    v.Lista(QStringLiteral("CbInvCalculos"))->setCurrentIndex(3);
    Escribir(v, "EditInvCuota", "100");
    Escribir(v, "EditInvInteres", "6");
    Escribir(v, "EditInvNum", "24");
    Escribir(v, "EditInvCapInicial", "1000");
    Escribir(v, "EditInvFecha", "15/03/2026");
    v.AccCalcularExecute();
    Guardar(&v, QStringLiteral("TFormCalculosFinancieros_inversiones"));
    v.show();
    CapturarDesarrollo(v, QStringLiteral("TFormDesarrolloCalculos_inversion"), QStringLiteral("QRInversiones"));

    v.PcCalculos()->setCurrentIndex(2);
    v.Lista(QStringLiteral("CbDepCalculos"))->setCurrentIndex(2);
    Escribir(v, "EditDepValorInicial", "18000");
    Escribir(v, "EditDepValorFinal", "2000");
    Escribir(v, "EditDepAniosUtil", "8");
    Escribir(v, "EditDepAniosCalculo", "3");
    Escribir(v, "EditDepFecha", "01/01/2026");
    v.AccCalcularExecute();
    Guardar(&v, QStringLiteral("TFormCalculosFinancieros_depreciaciones"));
    v.show();
    CapturarDesarrollo(v, QStringLiteral("TFormDesarrolloCalculos_depreciacion"),
                       QStringLiteral("QRDepreciaciones"));
    v.hide();

    // Su página de ayuda, con la imagen.
    MostrarAyuda(TFormCalculosFinancieros::kAyudaPrestamos);
    // The help window is found among the top-level widgets by object name and visibility, then
    // captured and closed.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("FormAyuda") && w->isVisible()) {
            Guardar(w, QStringLiteral("TFormAyuda_prestamos"));
            w->close();
        }
    FijarAhora(QDateTime());
}
