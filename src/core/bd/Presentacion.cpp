#include "core/bd/Presentacion.h"

#include <cstdlib>

#include "core/Entorno.h"
#include "core/FormatosPrograma.h"
#include "core/bd/ConjuntoDatos.h"

namespace velquin {

namespace {

FormateadorImportes &Formateador()
{
    static FormateadorImportes f;
    return f;
}

} // namespace

void FijarFormateadorImportes(FormateadorImportes formateador)
{
    Formateador() = std::move(formateador);
}

QString FormatearImporteProvisional(Dinero importe)
{
    // Redondeo a céntimos, mitades lejos de cero.
    const qint64 d = importe.Diezmilesimas();
    const qint64 centimos = d >= 0 ? (d + 50) / 100 : -((-d + 50) / 100);
    const qint64 a = std::llabs(centimos);
    static const QString coma = LocalePrograma().decimalPoint();
    return QStringLiteral("%1%2%3%4")
        .arg(centimos < 0 ? QStringLiteral("-") : QString())
        .arg(a / 100)
        .arg(coma)
        .arg(a % 100, 2, 10, QLatin1Char('0'));
}

QString FormatearImporte(Dinero importe, const QString &campo)
{
    if (Formateador())
        return Formateador()(importe, campo);
    return FormatearImporteProvisional(importe);
}

QString TextoPresentacion(const tCampo &campo, const QVariant &valor)
{
    if (!valor.isValid() || valor.isNull())
        return QString();
    switch (campo.tipo) {
    case TipoCampo::Fecha:
        return FechaATexto(valor.toDate());
    case TipoCampo::Importe:
        if (valor.metaType() == QMetaType::fromType<Dinero>())
            return FormatearImporte(valor.value<Dinero>(), campo.nombre);
        return FormatearImporte(Dinero::DesdeDouble(valor.toDouble()), campo.nombre);
    case TipoCampo::Logico:
        return valor.toBool() ? QStringLiteral("Sí") : QStringLiteral("No");
    case TipoCampo::AutoInc:
    case TipoCampo::Entero:
        return QString::number(valor.toLongLong());
    case TipoCampo::Texto:
    case TipoCampo::Memo:
        break;
    }
    return valor.toString();
}

} // namespace velquin
