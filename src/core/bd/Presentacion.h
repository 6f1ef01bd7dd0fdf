#pragma once
// Texto con que se presentan los valores de los campos en rejillas, búsquedas
// e informes: fechas en el formato del programa, importes, "Sí"/"No".
#include <functional>
#include <QString>
#include <QVariant>

#include "core/comun/Dinero.h"

namespace velquin {

struct tCampo;

// Formateador de importes: recibe el importe y el nombre del campo (para
// distinguir, por ejemplo, los de moneda alternativa "cImporte", "cSaldo").
using FormateadorImportes = std::function<QString(Dinero importe, const QString &campo)>;

// Sustituye el formateador (nulo: vuelve al de las opciones del programa).
void FijarFormateadorImportes(FormateadorImportes formateador);

// Único punto donde se da formato a los importes de las rejillas y búsquedas. Por
// omisión, el formato de importes de las opciones: el de la moneda alternativa para
// los campos calculados ("cImporte", "cSaldo"...), el de la moneda del sistema para el resto.
QString TextoImporteCampo(Dinero importe, const QString &campo);

// Texto de presentación de un valor de campo.
QString TextoPresentacion(const tCampo &campo, const QVariant &valor);

} // namespace velquin
