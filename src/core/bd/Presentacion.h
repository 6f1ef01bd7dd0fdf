#pragma once
// Texto con que se presentan los valores de los campos en rejillas, búsquedas
// e informes: fechas en el formato del programa, importes, "Sí"/"No".
#include <functional>
#include <QString>
#include <QVariant>

#include "core/Dinero.h"

namespace velquin {

struct tCampo;

// Formateador de importes: recibe el importe y el nombre del campo (para
// distinguir, por ejemplo, los de moneda alternativa "cImporte", "cSaldo").
using FormateadorImportes = std::function<QString(Dinero importe, const QString &campo)>;

// El programa instala aquí el formateador de las opciones; sin él se usa el provisional.
void FijarFormateadorImportes(FormateadorImportes formateador);

// Único punto donde se da formato a los importes de las rejillas y búsquedas.
QString FormatearImporte(Dinero importe, const QString &campo);

// Formato provisional: dos decimales con la coma decimal del programa, sin miles.
QString FormatearImporteProvisional(Dinero importe);

// Texto de presentación de un valor de campo.
QString TextoPresentacion(const tCampo &campo, const QVariant &valor);

} // namespace velquin
