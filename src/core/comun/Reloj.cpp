/*
 * Gives a fixed instant when one is set, otherwise the system clock; setting an invalid QDateTime
 * restores the real clock.
 */
#include "core/comun/Reloj.h"

namespace velquin {

namespace {
QDateTime g_fijado;
}

QDateTime Ahora()
{
    return g_fijado.isValid() ? g_fijado : QDateTime::currentDateTime();
}

QDate Hoy()
{
    return Ahora().date();
}

void FijarAhora(const QDateTime &instante)
{
    g_fijado = instante;
}

} // namespace velquin
