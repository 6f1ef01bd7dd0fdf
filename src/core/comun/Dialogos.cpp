/*
 * Sends every folder, file and backup-key request through one service that can be replaced. Each
 * public function only fills a PeticionDialogo with its dialog type and hands it over. It returns
 * the service's text, where an empty text means the dialog was cancelled.
 */
#include "core/comun/Dialogos.h"

namespace velquin {

namespace {

ServicioDialogos &Servicio()
{
    // Sin ventanas no hay forma de elegir: se responde como un diálogo cancelado.
    static ServicioDialogos servicio = [](const PeticionDialogo &) { return QString(); };
    return servicio;
}

QString Pedir(int tipo, const QString &titulo, const QString &inicial, const QString &filtro,
              QString *filtroElegido = nullptr)
{
    PeticionDialogo p;
    p.tipo = tipo;
    p.titulo = titulo;
    p.inicial = inicial;
    p.filtro = filtro;
    p.filtroElegido = filtroElegido;
    return Servicio()(p);
}

} // namespace

// An empty service is ignored, so the current one stays, unlike the notice presenter which falls
// back to the console. The previous service is returned either way.
ServicioDialogos InstalarServicioDialogos(ServicioDialogos servicio)
{
    ServicioDialogos anterior = Servicio();
    if (servicio)
        Servicio() = std::move(servicio);
    return anterior;
}

QString ElegirCarpeta(const QString &titulo, const QString &inicial)
{
    return Pedir(DialogoCarpeta, titulo, inicial, QString());
}

QString ElegirFicheroAbrir(const QString &titulo, const QString &inicial, const QString &filtro)
{
    return Pedir(DialogoAbrirFichero, titulo, inicial, filtro);
}

QString ElegirFicheroGuardar(const QString &titulo, const QString &inicial, const QString &filtro)
{
    return Pedir(DialogoGuardarFichero, titulo, inicial, filtro);
}

QString ElegirFicheroGuardar(const QString &titulo, const QString &inicial, const QString &filtros,
                             QString *filtroElegido)
{
    // Cleared first so that a service which never reports the chosen filter leaves it empty rather
    // than stale.
    if (filtroElegido)
        filtroElegido->clear();
    return Pedir(DialogoGuardarFichero, titulo, inicial, filtros, filtroElegido);
}

// The backup file is passed in the `inicial` field.
QString PedirClaveCopia(const QString &titulo, const QString &archivo, bool nueva)
{
    return Pedir(nueva ? DialogoClaveCopiaNueva : DialogoClaveCopia, titulo, archivo, QString());
}

} // namespace velquin
