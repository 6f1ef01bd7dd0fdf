#pragma once
// Clave y derivación barata con que se escriben las copias cifradas del corpus.
#include <QString>

#include "core/copias/CifradoCopia.h"

namespace velquin::fuzz {

inline const QString kClave = QStringLiteral("Clave de la prueba");

inline tParametrosCifrado Parametros(quint32 trama)
{
    tParametrosCifrado p;
    p.memoriaKiB = 64;
    p.pasadas = 1;
    p.carriles = 1;
    p.trama = trama;
    return p;
}

// Al leer, el fuzzer acepta poco coste: la derivación de cada entrada es barata.
inline tLimitesCifrado Limites()
{
    tLimitesCifrado l;
    l.memoriaKiB = 1024;
    l.pasadas = 2;
    l.carriles = 2;
    return l;
}

} // namespace velquin::fuzz
