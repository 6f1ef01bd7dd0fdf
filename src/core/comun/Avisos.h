#pragma once
// Punto único de todos los mensajes y preguntas del programa.
// La ventana de avisos (o un respondedor de pruebas) se instala como presentador.
#include <functional>
#include <QString>
#include <QStringList>

namespace velquin {

enum TipoAviso : int { AvisoError = 0, AvisoInformacion = 1, AvisoAtencion = 2, AvisoConfirmacion = 3 };
enum BotonesAviso : int { BotonesSiNo = 0, BotonesAceptarCancelar = 1, BotonesAceptar = 2 };

struct PeticionAviso {
    QString titulo;          // ya resuelto: el dado o el del tipo
    QString texto;           // "\r" separa líneas
    int tipo = AvisoError;
    int botones = BotonesAceptar;
    bool segundoPorDefecto = false;
    bool pregunta = false;   // true: PedirConfirmacion o PedirEleccion; false: MostrarAviso
    QStringList eleccion;    // PedirEleccion: textos de sus botones (el último es el de cancelar)
    int porDefecto = 0;      // PedirEleccion: botón por defecto
};

// Aviso o pregunta: 1 cuando se pulsó el primer botón, 0 si no. Una elección
// (PeticionAviso::eleccion) devuelve el número del botón pulsado, desde 0.
using PresentadorAvisos = std::function<int(const PeticionAviso &)>;

// Instala el presentador y devuelve el anterior.
PresentadorAvisos InstalarPresentadorAvisos(PresentadorAvisos presentador);

// Título por omisión de cada tipo ("Error", "Información", "Atención", "Confirmación").
QString TituloTipoAviso(int tipo);

void MostrarAviso(const QString &titulo, const QString &texto, int tipo);
bool PedirConfirmacion(const QString &titulo, const QString &texto, bool segundoPorDefecto,
                       int botones, int tipo);
// Pregunta con botones propios (dos o tres, el último es el de cancelar, que
// también responde a Escape). Devuelve el número del botón pulsado, desde 0.
int PedirEleccion(const QString &titulo, const QString &texto, const QStringList &botones, int porDefecto,
                  int tipo);

} // namespace velquin
