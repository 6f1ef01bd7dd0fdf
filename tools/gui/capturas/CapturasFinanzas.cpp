// Capturas de los cálculos financieros: cada página tras un cálculo, cada
// tabla de desarrollo y la página de ayuda.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>

#include "Capturas.h"
#include "core/Reloj.h"
#include "gui/app/Ayuda.h"
#include "gui/finance/TFormCalculosFinancieros.h"
#include "gui/finance/TFormDesarrolloCalculos.h"

using namespace velquin;
using velquin::capturas::Guardar;

namespace {

void Escribir(TFormCalculosFinancieros &v, const char *campo, const char *texto)
{
    v.Campo(QString::fromLatin1(campo))->setText(QString::fromLatin1(texto));
}

// Guarda la tabla de desarrollo en cuanto se abre y la cierra.
void CapturarDesarrollo(TFormCalculosFinancieros &v, const QString &nombre)
{
    QTimer::singleShot(0, [nombre] {
        auto *t = qobject_cast<TFormDesarrolloCalculos *>(QApplication::activeModalWidget());
        if (!t)
            return;
        t->AccRegUltimoExecute();
        t->AccRegPrimeroExecute();
        Guardar(t, nombre);
        t->reject();
    });
    v.Accion(QStringLiteral("AccDesarrollar"))->trigger();
}

} // namespace

VELQUIN_CAPTURAS(Finanzas)
{
    FijarAhora(QDateTime(QDate(2026, 3, 18), QTime(10, 30)));
    TFormCalculosFinancieros v;
    v.show();
    Escribir(v, "EditPresCapital", "10000");
    Escribir(v, "EditPresInteres", "12");
    Escribir(v, "EditPresNum", "12");
    Escribir(v, "EditPresFecha", "31/01/2026");
    v.AccCalcularExecute();
    Guardar(&v, QStringLiteral("TFormCalculosFinancieros_prestamos"));
    v.show();
    CapturarDesarrollo(v, QStringLiteral("TFormDesarrolloCalculos_prestamo"));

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
    CapturarDesarrollo(v, QStringLiteral("TFormDesarrolloCalculos_inversion"));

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
    CapturarDesarrollo(v, QStringLiteral("TFormDesarrolloCalculos_depreciacion"));
    v.hide();

    // Su página de ayuda, con la imagen.
    MostrarAyuda(TFormCalculosFinancieros::kAyudaPrestamos);
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("FormAyuda") && w->isVisible()) {
            Guardar(w, QStringLiteral("TFormAyuda_prestamos"));
            w->close();
        }
    FijarAhora(QDateTime());
}
