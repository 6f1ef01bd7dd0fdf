#pragma once
// Fuente única de la fecha y la hora actuales; las pruebas pueden fijarla.
#include <QDate>
#include <QDateTime>

namespace velquin {

QDateTime Ahora();
QDate Hoy();

// Fija el instante que devolverán Ahora() y Hoy(); un QDateTime nulo vuelve al reloj real.
void FijarAhora(const QDateTime &instante);

} // namespace velquin
