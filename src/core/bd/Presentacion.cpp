/*
 * Turns stored field values into display text: dates through FechaATexto, amounts through a
 * process-wide formatter that can be replaced, logical values as "Sí"/"No", integers in decimal,
 * and anything else through QVariant::toString.
 */
#include "core/bd/Presentacion.h"

#include "core/comun/Entorno.h"
#include "core/comun/FormatosPrograma.h"
#include "core/opciones/Opciones.h"
#include "core/bd/ConjuntoDatos.h"

namespace velquin {

namespace {

FormateadorImportes &Formateador()
{
    // A function-local static, built on first use and shared by FijarFormateadorImportes and
    // TextoImporteCampo.
    static FormateadorImportes f;
    return f;
}

} // namespace

void FijarFormateadorImportes(FormateadorImportes formateador)
{
    Formateador() = std::move(formateador);
}

QString TextoImporteCampo(Dinero importe, const QString &campo)
{
    // An empty std::function tests false, so setting a null formatter brings back the default
    // below.
    if (Formateador())
        return Formateador()(importe, campo);
    // Only a lowercase 'c' as the first letter selects the alternative format: "cSaldo" does,
    // "Saldo" and "CSaldo" don't.
    const bool alternativa = campo.startsWith(QLatin1Char('c'));
    return FormatearImporte(importe, FormatoImporte(alternativa, false));
}

QString TextoPresentacion(const tCampo &campo, const QVariant &valor)
{
    // Invalid and null values show as empty text whatever the field type.
    if (!valor.isValid() || valor.isNull())
        return QString();
    switch (campo.tipo) {
    case TipoCampo::Fecha:
        return FechaATexto(valor.toDate());
    case TipoCampo::Importe:
        // Amounts already held as Dinero are used as they are; any other type is converted through
        // double.
        if (valor.metaType() == QMetaType::fromType<Dinero>())
            return TextoImporteCampo(valor.value<Dinero>(), campo.nombre);
        return TextoImporteCampo(Dinero::DesdeDouble(valor.toDouble()), campo.nombre);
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
