#include "gui/utilities/tBotonCalculadora.h"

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

bool tBotonCalculadora::LeerCampo(const QString &texto, double *valor)
{
    const QLocale locale = LocalePrograma();
    if (tCalculadora::LeerNumero(texto, locale.decimalPoint().at(0), valor))
        return true;
    bool ok = false;
    const double v = locale.toDouble(texto.trimmed(), &ok);
    if (ok)
        *valor = v;
    return ok;
}

void tBotonCalculadora::AbrirCalculadora()
{
    QLineEdit *campo = EditComp();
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
        if (LeerCampo(texto, &valor))
            calc.Calculadora().FijarValorInicial(valor);
        else if (!texto.trimmed().isEmpty())
            MostrarAviso(QString(), QStringLiteral("El número \"%1\" no es correcto").arg(texto), AvisoError);
        calc.Actualizar();
        ColocarJuntoAlBoton(&calc, this);
    }

    if (calc.exec() != QDialog::Accepted || !campo || !EditComp())
        return;
    try {
        const double valor = calc.Calculadora().ValorPantalla();
        campo->setText(tCalculadora::FormatearNumero(valor, calc.Calculadora().Separador()));
        Q_EMIT Enviado(valor);
    } catch (const std::exception &e) {
        ReportarError(e, QString());
    }
}

} // namespace velquin
