/*
 * Puts a button next to a numeric field that opens a modal calculator seeded with the field's
 * value. After the user accepts, the button writes the result back into the field, rounded to the
 * field's currency decimals, and emits Enviado.
 */
#include "gui/calculadora/tBotonCalculadora.h"

#include <cmath>
#include <QLineEdit>

#include "core/comun/Avisos.h"
#include "core/comun/Entorno.h"
#include "core/comun/FormatosPrograma.h"
#include "core/comun/Excepcion.h"
#include "gui/comun/UtilControles.h"
#include "gui/comun/IconosUtilidades.h"
#include "gui/calculadora/TFmCalculadora.h"

namespace velquin {

tBotonCalculadora::tBotonCalculadora(QWidget *padre) : tBotonCampo(padre)
{
    setObjectName(QStringLiteral("BtnCalculadora"));
    setIcon(IconoCalculadora());
    FijarPista(this, QStringLiteral("Abrir la calculadora"));
    connect(this, &QToolButton::clicked, this, &tBotonCalculadora::AbrirCalculadora);
    ActualizarHabilitado();
}

bool tBotonCalculadora::LeerCampo(const QString &texto, double *valor, QString *motivo)
{
    // Lo que muestra un campo de importe ("#,##0.00") o lo que se escribió en él:
    // los miles, como miles.
    const tSeparadoresNumero separadores = SeparadoresNumero();
    // Both separators come from the program's number format. A field showing "1.234,56" is read
    // with "." as thousands and "," as decimal.
    return tCalculadora::LeerNumero(texto, separadores.decimal, valor, separadores.miles, motivo);
}

void tBotonCalculadora::AbrirCalculadora()
{
    QLineEdit *campo = EditComp();
    // A disabled field blocks the calculator entirely. With no field at all, the calculator still
    // opens, but sending is not allowed.
    if (campo && !campo->isEnabled())
        return;
    TFmCalculadora calc(this);
    if (!Titulo.isEmpty())
        calc.setWindowTitle(Titulo);
    if (campo) {
        campo->setFocus(Qt::OtherFocusReason);
        calc.FijarEnvioPermitido(true);
        const QString texto = campo->text();
        double valor = 0;
        QString motivo;
        // Text that cannot be parsed only produces a warning, and the calculator opens without a
        // starting value. Blank text opens it silently.
        if (LeerCampo(texto, &valor, &motivo))
            calc.Calculadora().FijarValorInicial(valor);
        else if (!texto.trimmed().isEmpty())
            MostrarAviso(QString(),
                         QStringLiteral("El número \"%1\" no es correcto").arg(texto) +
                             (motivo.isEmpty() ? QString() : QStringLiteral(".\r") + motivo),
                         AvisoError);
        calc.Actualizar();
        ColocarJuntoAlBoton(&calc, this);
    }

    // EditComp() is checked again because the field may have been detached while the modal dialog
    // was open.
    if (calc.exec() != QDialog::Accepted || !campo || !EditComp())
        return;
    try {
        double valor = calc.Calculadora().ValorPantalla();
        // Un campo de importe recibe el resultado con los decimales de la moneda, a la vista
        // antes de aceptarlo.
        const QVariant decimales = campo->property("velquinDecimalesImporte");
        if (decimales.isValid()) {
            const double escala = std::pow(10.0, decimales.toInt());
            // With 2 decimals the scale is 100, so 12.345 becomes round(1234.5)/100 = 12.35. If
            // the multiplication overflows to infinity, the unrounded value is kept.
            const double redondeado = std::round(valor * escala) / escala;
            if (std::isfinite(redondeado))
                valor = redondeado;
        }
        campo->setText(tCalculadora::FormatearNumero(valor, calc.Calculadora().Separador()));
        Q_EMIT Enviado(valor);
    } catch (const std::exception &e) {
        ReportarError(e, QString());
    }
}

} // namespace velquin
