// Capturas de las utilidades: calculadoras, selector de fechas y controles compartidos.
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "Capturas.h"
#include "core/comun/FormatosPrograma.h"
#include "core/comun/Reloj.h"
#include "gui/comun/UtilVentanas.h"
#include "gui/comun/tCalendario2000.h"
#include "gui/comun/tComboUpDn.h"
#include "gui/calculadora/TFmCalculadora.h"
#include "gui/comun/TFmCalendario.h"
#include "gui/calculadora/TFormCalcPrograma.h"
#include "gui/calculadora/tBotonCalculadora.h"
#include "gui/comun/tBotonFecha.h"

using namespace velquin;
using velquin::capturas::Guardar;

namespace {

// Creates a label owned by padre whose buddy is the field, so the & mnemonic in the text moves
// focus to that field.
QLabel *Etiqueta(QWidget *padre, const QString &texto, QWidget *companero)
{
    auto *l = new QLabel(texto, padre);
    l->setBuddy(companero);
    return l;
}

} // namespace

// Calculadoras, selector de fechas, cuadrícula del mes y botones junto a sus campos.
VELQUIN_CAPTURAS(Utilidades)
{
    // The clock is fixed so the calendars and date fields show the same month on every run.
    FijarAhora(QDateTime(QDate(2026, 3, 18), QTime(10, 30)));
    // Both currency names and a factor are given, so the calculators can be captured with a
    // currency pair here and, from a default-constructed value, without one.
    const tMonedasCalculadora pesetas{QStringLiteral("€"), QStringLiteral("Pts"), QStringLiteral("€"),
                                      QStringLiteral("Pts"), 166.386};
    {
        TFmCalculadora v(nullptr, pesetas);
        v.FijarEnvioPermitido(true);
        tCalculadora &c = v.Calculadora();
        // The keys go through Tecla one character at a time, so the string is entered exactly as
        // typed, comma included.
        for (QChar t : QStringLiteral("1250,75"))
            c.Tecla(t);
        c.MemoriaGuardar();
        c.Tecla(QLatin1Char('*'));
        for (QChar t : QStringLiteral("12"))
            c.Tecla(t);
        c.Tecla(QLatin1Char('+'));
        v.Actualizar();
        Guardar(&v, QStringLiteral("TFmCalculadora"));
    }
    {
        TFmCalculadora v(nullptr, tMonedasCalculadora{});
        Guardar(&v, QStringLiteral("TFmCalculadora_sin_divisa"));
    }
    {
        TFormCalcPrograma v(pesetas);
        tCalculadora &c = v.Calculadora();
        for (QChar t : QStringLiteral("100"))
            c.Tecla(t);
        c.ConvertirADivisa();
        c.ConstanteGuardar();
        v.Actualizar();
        Guardar(&v, QStringLiteral("TFormCalcPrograma"));
    }
    {
        TFormCalcPrograma v(tMonedasCalculadora{});
        Guardar(&v, QStringLiteral("TFormCalcPrograma_sin_divisa"));
    }
    {
        TFmCalendario v;
        // Guardar hides the window after each grab, so it is shown again before each button click.
        // The three grabs capture the initial view and what BtnMes and BtnAnio switch to.
        v.FijarFecha(QDate(2026, 3, 9));
        Guardar(&v, QStringLiteral("TFmCalendario"));
        v.show();
        v.BtnMes()->click();
        Guardar(&v, QStringLiteral("TFmCalendario_meses"));
        v.show();
        v.BtnAnio()->click();
        Guardar(&v, QStringLiteral("TFmCalendario_anios"));
    }
    {
        tCalendario2000 v;
        // The holiday colour and the size are set explicitly, so the grid renders the same each
        // time.
        v.ColorFontFiesta = Qt::red;
        v.FijarFecha(QDate(2026, 3, 27));
        v.resize(320, 190);
        Guardar(&v, QStringLiteral("tCalendario2000"));
    }
    {
        // Una ventana con los tres controles junto a sus campos.
        QWidget v;
        v.setWindowTitle(QStringLiteral("Controles junto a sus campos"));
        // All widgets and layouts are parented to v, directly or through the form layout, so they
        // are destroyed with it at the end of the block.
        auto *forma = new QFormLayout(&v);
        forma->setContentsMargins(14, 14, 14, 14);
        forma->setHorizontalSpacing(10);
        forma->setVerticalSpacing(10);

        auto *fila1 = new QHBoxLayout;
        // A spacing of 2 keeps each button next to its field, and the trailing stretch pushes the
        // pair to the left.
        fila1->setSpacing(2);
        auto *cuenta = new QComboBox(&v);
        cuenta->addItems({QStringLiteral("Caja"), QStringLiteral("Cuenta corriente"), QStringLiteral("Ahorro")});
        cuenta->setCurrentIndex(1);
        cuenta->setMinimumWidth(190);
        auto *updn = new tComboUpDn(&v);
        // FijarAsociado ties the control to the combo it sits beside.
        updn->FijarAsociado(cuenta);
        fila1->addWidget(cuenta);
        fila1->addWidget(updn);
        fila1->addStretch(1);
        forma->addRow(Etiqueta(&v, QStringLiteral("&Cuenta:"), cuenta), fila1);

        auto *fila2 = new QHBoxLayout;
        fila2->setSpacing(2);
        auto *fecha = new QLineEdit(&v);
        PrepararEditFecha(fecha);
        fecha->setText(FechaATexto(QDate(2026, 3, 18)));
        fecha->setFixedWidth(96);
        auto *bFecha = new tBotonFecha(&v);
        bFecha->FijarEditComp(fecha);
        fila2->addWidget(fecha);
        fila2->addWidget(bFecha);
        fila2->addStretch(1);
        forma->addRow(Etiqueta(&v, QStringLiteral("&Fecha:"), fecha), fila2);

        auto *fila3 = new QHBoxLayout;
        fila3->setSpacing(2);
        auto *importe = new QLineEdit(QStringLiteral("1250,75"), &v);
        importe->setAlignment(Qt::AlignRight);
        importe->setFixedWidth(120);
        auto *bCalc = new tBotonCalculadora(&v);
        bCalc->FijarEditComp(importe);
        fila3->addWidget(importe);
        fila3->addWidget(bCalc);
        fila3->addStretch(1);
        forma->addRow(Etiqueta(&v, QStringLiteral("&Importe:"), importe), fila3);
        // The width is fixed and the height is taken from sizeHint once all three rows exist, so
        // the window fits the form.
        v.resize(360, v.sizeHint().height());
        Guardar(&v, QStringLiteral("Controles_en_disposicion"));
    }
    {
        // Sin disposición: los botones se colocan solos a la derecha de su campo.
        QWidget v;
        v.setWindowTitle(QStringLiteral("Controles colocados"));
        v.resize(330, 130);
        auto *cuenta = new QComboBox(&v);
        cuenta->addItems({QStringLiteral("Enero"), QStringLiteral("Febrero"), QStringLiteral("Marzo")});
        // The fields get explicit geometry because, with no layout, nothing else would place them.
        cuenta->setGeometry(20, 16, 160, 26);
        auto *updn = new tComboUpDn(&v);
        updn->FijarAsociado(cuenta);
        auto *fecha = new QLineEdit(&v);
        PrepararEditFecha(fecha);
        fecha->setGeometry(20, 52, 96, 26);
        auto *bFecha = new tBotonFecha(&v);
        bFecha->FijarEditComp(fecha);
        auto *importe = new QLineEdit(QStringLiteral("0"), &v);
        importe->setGeometry(20, 88, 120, 26);
        importe->setAlignment(Qt::AlignRight);
        auto *bCalc = new tBotonCalculadora(&v);
        bCalc->FijarEditComp(importe);
        Guardar(&v, QStringLiteral("Controles_colocados"));
    }
    // Releases the fixed clock for the groups that run afterwards.
    FijarAhora(QDateTime());
}

