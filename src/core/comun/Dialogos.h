#pragma once
// Servicio único de elección de ficheros y carpetas. Las ventanas instalan la
// implementación con diálogos reales; las pruebas, un respondedor guionizado.
#include <functional>
#include <QString>

namespace velquin {

enum TipoDialogo : int {
    DialogoCarpeta = 0,
    DialogoAbrirFichero = 1,
    DialogoGuardarFichero = 2,
    DialogoClaveCopia = 3,     // clave de cifrado de una copia que se lee ("inicial": el archivo)
    DialogoClaveCopiaNueva = 4 // clave de cifrado nueva, tecleada dos veces
};

struct PeticionDialogo {
    int tipo = DialogoCarpeta;
    QString titulo;
    QString inicial;   // carpeta o fichero propuesto
    QString filtro;    // p. ej. "Copias de seguridad (*.bck)"
    // Guardar con varios filtros (separados por ";;"): dónde dejar el elegido. Un
    // servicio que no lo sabe lo deja vacío.
    QString *filtroElegido = nullptr;
};

// Devuelve la ruta elegida, o un texto vacío si se canceló.
using ServicioDialogos = std::function<QString(const PeticionDialogo &)>;

ServicioDialogos InstalarServicioDialogos(ServicioDialogos servicio);

QString ElegirCarpeta(const QString &titulo, const QString &inicial);
QString ElegirFicheroAbrir(const QString &titulo, const QString &inicial, const QString &filtro);
QString ElegirFicheroGuardar(const QString &titulo, const QString &inicial, const QString &filtro);
QString ElegirFicheroGuardar(const QString &titulo, const QString &inicial, const QString &filtros,
                             QString *filtroElegido);

// Clave de cifrado de una copia (vacía: cancelado). Nueva: se teclea dos veces y
// se muestra su fuerza.
QString PedirClaveCopia(const QString &titulo, const QString &archivo, bool nueva);

} // namespace velquin
