/*
 * Wraps event delivery so an exception thrown by any handler is reported through ReportarError and
 * the event counts as unhandled (notify returns false) instead of ending the program; the
 * constructor also registers the yes/no question asked when the error log cannot be written.
 */
#include "gui/principal/Aplicacion.h"

#include <QMessageBox>

#include "core/comun/Excepcion.h"

namespace velquin {

tAplicacion::tAplicacion(int &argc, char **argv) : QApplication(argc, argv)
{
    tExcepcion::Instancia().FijarPreguntaReintento(PreguntarReintentoRegistro);
}

bool tAplicacion::notify(QObject *receptor, QEvent *evento)
{
    try {
        return QApplication::notify(receptor, evento);
    } catch (const std::exception &e) {
        ReportarError(e, QString());
    } catch (...) {
        ReportarError(ErrorVelquin(QStringLiteral("Error desconocido")), QString());
    }
    return false;
}

bool PreguntarReintentoRegistro()
{
    return QMessageBox::question(nullptr, QStringLiteral("Grabar mensaje de error"),
                                 QStringLiteral("No podemos grabar el mensaje de error.\n¿Desea volver a intentarlo?"),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}

} // namespace velquin
