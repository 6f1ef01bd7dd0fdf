/*
 * A field-side button that opens a modal calculator seeded with the number in the attached line
 * edit. When the dialog is accepted, it writes the result back into that edit and emits Enviado
 * with it. LeerCampo turns the edit's text into the starting value. AbrirCalculadora drives the
 * whole exchange and rounds the result to the field's currency decimals when the edit carries that
 * property.
 */
#include "gui/utilities/tBotonCalculadora.h"

#include <cmath>
#include <QLineEdit>

#include "core/Avisos.h"
#include "core/Entorno.h"
#include "core/Excepcion.h"
#include "gui/app/controls/UtilControles.h"
#include "gui/utilities/IconosUtilidades.h"
#include "gui/utilities/TFmCalculadora.h"

namespace velquin {

tBotonCalculadora::tBotonCalculadora(QWidget *padre) : tBotonCampo(padre)
{
    setObjectName(QStringLiteral("BtnCalculadora"));
    setIcon(IconoCalculadora());
    FijarPista(this, QStringLiteral("Abrir la calculadora"));
    connect(this, &QToolButton::clicked, this, &tBotonCalculadora::AbrirCalculadora);
    ActualizarHabilitado();
}

// The plain parser is tried first; thousands groups are accepted only when it fails. With a comma
// decimal and dot thousands, "-1.250,75" loses its sign, splits into "1" and "250", and is re-read
// as "-1250,75"; "1.25" is refused because its second group has two digits.
bool tBotonCalculadora::LeerCampo(const QString &texto, double *valor)
{
    const QLocale locale = LocalePrograma();
    const QChar decimal = locale.decimalPoint().at(0);
    if (tCalculadora::LeerNumero(texto, decimal, valor))
        return true;
    // Importe con separador de miles ("#,##0.00"): grupos de tres cifras tras el primero.
    const QChar miles = locale.groupSeparator().isEmpty() ? QChar() : locale.groupSeparator().at(0);
    QString t = texto.trimmed();
    // Grouping is refused when the locale has no thousands separator, when that separator equals
    // the decimal one, or when the text does not contain it.
    if (miles.isNull() || miles == decimal || !t.contains(miles))
        return false;
    QString signo;
    if (t.startsWith(QLatin1Char('-'))) {
        signo = QStringLiteral("-");
        t.remove(0, 1);
    }
    const int posDecimal = int(t.indexOf(decimal));
    const QString entera = posDecimal < 0 ? t : t.left(posDecimal);
    const QStringList grupos = entera.split(miles);
    for (int i = 0; i < grupos.size(); ++i) {
        const qsizetype n = grupos[i].size();
        if ((i == 0 && (n < 1 || n > 3)) || (i > 0 && n != 3))
            return false;
    }
    return tCalculadora::LeerNumero(signo + grupos.join(QString()) + t.mid(entera.size()), decimal, valor);
}

void tBotonCalculadora::AbrirCalculadora()
{
    QLineEdit *campo = EditComp();
    // A disabled field opens nothing. With no field attached the calculator still opens, but no
    // value is sent anywhere.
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
        // Empty text opens the calculator at its default value without a warning; unreadable text
        // shows a warning and still opens it.
        if (LeerCampo(texto, &valor))
            calc.Calculadora().FijarValorInicial(valor);
        else if (!texto.trimmed().isEmpty())
            MostrarAviso(QString(), QStringLiteral("El número \"%1\" no es correcto").arg(texto), AvisoError);
        calc.Actualizar();
        ColocarJuntoAlBoton(&calc, this);
    }

    // The attached field is checked again after the modal loop, and nothing is written unless the
    // dialog was accepted.
    if (calc.exec() != QDialog::Accepted || !campo || !EditComp())
        return;
    try {
        double valor = calc.Calculadora().ValorPantalla();
        // Un campo de importe recibe el resultado con los decimales de la moneda, a la vista
        // antes de aceptarlo.
        const QVariant decimales = campo->property("velquinDecimalesImporte");
        if (decimales.isValid()) {
            // With 2 decimals, 3.14159 becomes 314.159, rounds to 314 and ends as 3.14; a value
            // whose scaled product is not finite keeps its unrounded value.
            const double escala = std::pow(10.0, decimales.toInt());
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
