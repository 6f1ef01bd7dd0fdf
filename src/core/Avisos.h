#pragma once
// Punto único de todos los mensajes y preguntas del programa.
// La ventana de avisos (o un respondedor de pruebas) se instala como presentador.
#include <functional>
#include <QString>

namespace velquin {

enum TipoAviso : int { AvisoError = 0, AvisoInformacion = 1, AvisoAtencion = 2, AvisoConfirmacion = 3 };
enum BotonesAviso : int { BotonesSiNo = 0, BotonesAceptarCancelar = 1, BotonesAceptar = 2 };

struct PeticionAviso {
    QString titulo;          // ya resuelto: el dado o el del tipo
    QString texto;           // "\r" separa líneas
    int tipo = AvisoError;
    int botones = BotonesAceptar;
    bool segundoPorDefecto = false;
    bool pregunta = false;   // true: PedirConfirmacion; false: MostrarAviso
};

// Devuelve true cuando se pulsó el primer botón.
using PresentadorAvisos = std::function<bool(const PeticionAviso &)>;

// Instala el presentador y devuelve el anterior.
PresentadorAvisos InstalarPresentadorAvisos(PresentadorAvisos presentador);

// Título por omisión de cada tipo ("Error", "Información", "Atención", "Confirmación").
QString TituloTipoAviso(int tipo);

void MostrarAviso(const QString &titulo, const QString &texto, int tipo);
bool PedirConfirmacion(const QString &titulo, const QString &texto, bool segundoPorDefecto,
                       int botones, int tipo);

} // namespace velquin
