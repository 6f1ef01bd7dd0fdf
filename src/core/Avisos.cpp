/*
 * Routes every message and question through one replaceable presenter function kept in a
 * function-local static; until another is installed, that presenter writes to stderr. MostrarAviso
 * and PedirConfirmacion fill a PeticionAviso, using the type's default title when the given one is
 * empty, and hand it to whichever presenter is current. InstalarPresentadorAvisos swaps the
 * presenter and returns the previous one, so a caller such as a test can put it back afterwards.
 */
#include "core/Avisos.h"

#include <cstdio>

namespace velquin {

namespace {

// Sin ventanas (herramientas de línea de órdenes): el aviso va a la salida de errores
// y toda pregunta se responde con el segundo botón.
bool PresentadorConsola(const PeticionAviso &p)
{
    QString texto = p.texto;
    // Carriage returns separate lines in message text; turning them into newlines gives one
    // console line per text line.
    texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    std::fprintf(stderr, "[%s] %s\n", qUtf8Printable(p.titulo), qUtf8Printable(texto));
    // Plain notices report true; questions report false, meaning the second button, because nobody
    // is there to answer.
    return !p.pregunta;
}

PresentadorAvisos &Presentador()
{
    static PresentadorAvisos presentador = PresentadorConsola;
    return presentador;
}

} // namespace

PresentadorAvisos InstalarPresentadorAvisos(PresentadorAvisos presentador)
{
    PresentadorAvisos anterior = Presentador();
    // An empty std::function falls back to the console presenter, so Presentador() never holds an
    // empty callable that would then be invoked.
    Presentador() = presentador ? std::move(presentador) : PresentadorAvisos(PresentadorConsola);
    return anterior;
}

QString TituloTipoAviso(int tipo)
{
    switch (tipo) {
    case AvisoInformacion: return QStringLiteral("Información");
    case AvisoAtencion: return QStringLiteral("Atención");
    case AvisoConfirmacion: return QStringLiteral("Confirmación");
    // Any value other than the three listed types, AvisoError included, gets the "Error" title.
    default: return QStringLiteral("Error");
    }
}

void MostrarAviso(const QString &titulo, const QString &texto, int tipo)
{
    PeticionAviso p;
    p.titulo = titulo.isEmpty() ? TituloTipoAviso(tipo) : titulo;
    p.texto = texto;
    p.tipo = tipo;
    p.botones = BotonesAceptar;
    Presentador()(p);
}

bool PedirConfirmacion(const QString &titulo, const QString &texto, bool segundoPorDefecto,
                       int botones, int tipo)
{
    PeticionAviso p;
    p.titulo = titulo.isEmpty() ? TituloTipoAviso(tipo) : titulo;
    p.texto = texto;
    p.tipo = tipo;
    p.botones = botones;
    p.segundoPorDefecto = segundoPorDefecto;
    p.pregunta = true;
    return Presentador()(p);
}

} // namespace velquin
