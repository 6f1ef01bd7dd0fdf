#pragma once
// Aplicación del programa: ningún error escapado de un manejador termina el programa.
#include <QApplication>

namespace velquin {

class tAplicacion : public QApplication {
    Q_OBJECT
public:
    tAplicacion(int &argc, char **argv);
    bool notify(QObject *receptor, QEvent *evento) override;
};

// Pregunta del sistema para reintentar la escritura del registro de errores.
bool PreguntarReintentoRegistro();

} // namespace velquin
