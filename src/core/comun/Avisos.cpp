/*
 * Sends every notice and question through one presenter that can be replaced and that starts as
 * the console one. MostrarAviso, PedirConfirmacion and PedirEleccion each build a PeticionAviso
 * with Peticion, which supplies a missing title from TituloTipoAviso. Each then reads the
 * presenter's integer reply: 1 means yes for a confirmation, and a choice is clamped to a valid
 * button index.
 */
#include "core/comun/Avisos.h"

#include <cstdio>

namespace velquin {

namespace {

// Sin ventanas (herramientas de línea de órdenes): el aviso va a la salida de errores
// y toda pregunta se responde con el segundo botón (una elección, con cancelar).
int PresentadorConsola(const PeticionAviso &p)
{
    QString texto = p.texto;
    // Texts separate lines with \r, so turning it into \n keeps each line on its own terminal
    // line.
    texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    std::fprintf(stderr, "[%s] %s\n", qUtf8Printable(p.titulo), qUtf8Printable(texto));
    // With nobody to answer, a choice returns its last index, which is the cancel button. A
    // question returns 0, so PedirConfirmacion gives false. A plain notice returns 1.
    if (!p.eleccion.isEmpty())
        return int(p.eleccion.size()) - 1;
    return p.pregunta ? 0 : 1;
}

PresentadorAvisos &Presentador()
{
    static PresentadorAvisos presentador = PresentadorConsola;
    return presentador;
}

} // namespace

// An empty presenter puts the console one back, so Presentador() never holds an empty function.
// Passing the returned presenter back in restores it.
PresentadorAvisos InstalarPresentadorAvisos(PresentadorAvisos presentador)
{
    PresentadorAvisos anterior = Presentador();
    Presentador() = presentador ? std::move(presentador) : PresentadorAvisos(PresentadorConsola);
    return anterior;
}

QString TituloTipoAviso(int tipo)
{
    switch (tipo) {
    case AvisoInformacion: return QStringLiteral("Información");
    case AvisoAtencion: return QStringLiteral("Atención");
    case AvisoConfirmacion: return QStringLiteral("Confirmación");
    default: return QStringLiteral("Error");
    }
}

namespace {

PeticionAviso Peticion(const QString &titulo, const QString &texto, int tipo, bool pregunta)
{
    PeticionAviso p;
    p.titulo = titulo.isEmpty() ? TituloTipoAviso(tipo) : titulo;
    p.texto = texto;
    p.tipo = tipo;
    p.pregunta = pregunta;
    return p;
}

} // namespace

void MostrarAviso(const QString &titulo, const QString &texto, int tipo)
{
    PeticionAviso p = Peticion(titulo, texto, tipo, false);
    p.botones = BotonesAceptar;
    Presentador()(p);
}

bool PedirConfirmacion(const QString &titulo, const QString &texto, bool segundoPorDefecto,
                       int botones, int tipo)
{
    PeticionAviso p = Peticion(titulo, texto, tipo, true);
    p.botones = botones;
    p.segundoPorDefecto = segundoPorDefecto;
    return Presentador()(p) == 1;
}

int PedirEleccion(const QString &titulo, const QString &texto, const QStringList &botones, int porDefecto, int tipo)
{
    PeticionAviso p = Peticion(titulo, texto, tipo, true);
    p.eleccion = botones;
    p.porDefecto = porDefecto;
    const int r = Presentador()(p);
    // Cualquier otra respuesta cuenta como cancelar.
    return r >= 0 && r < botones.size() ? r : int(botones.size()) - 1;
}

} // namespace velquin
