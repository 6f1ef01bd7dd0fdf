// Captura del filtro de fechas del diario.
#include <QComboBox>
#include <QDateTime>

#include "Capturas.h"
#include "core/comun/Reloj.h"
#include "gui/apuntes/TFormFiltroFecha.h"

using namespace velquin;

VELQUIN_CAPTURAS(FiltroFecha)
{
    FijarAhora(QDateTime(QDate(2026, 3, 18), QTime(10, 30)));
    {
        // Con el primer trimestre del año elegido.
        TFormFiltroFecha v;
        v.FijarFechas(QStringLiteral("01/01/2026"), QStringLiteral("31/03/2026"));
        capturas::Guardar(&v, QStringLiteral("TFormFiltroFecha"));
    }
    FijarAhora(QDateTime());
}
