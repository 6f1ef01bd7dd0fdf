#pragma once
// Actualización de la estructura de las tablas de una carpeta de datos: cada
// fichero guarda su versión (PRAGMA user_version) y los de versiones antiguas
// se rehacen con la estructura actual (la del esquema compartido), pasando sus
// datos con los cambios de cada versión. Antes se hace una copia de seguridad
// de la carpeta en la carpeta Temp; si alguna tabla falla, se devuelve todo.
//
// Los cambios de disposición de un fichero que no cambian su versión (otra
// forma de guardar la misma tabla) pasan por el mismo camino: el paso de
// formato de los ficheros rehace el que no coincide con el esquema.
#include <functional>
#include <QString>
#include <QStringList>

namespace velquin {

// Lo que hace la ventana de progreso mientras se actualiza.
struct tAvisosEstructura {
    std::function<void()> hacerCopia;        // el usuario quiere una copia antes de empezar
    std::function<void(int maximo)> empezar; // muestra la ventana
    std::function<void(int valor)> avanzar;
    std::function<void()> esperar;           // todo bien: deja leer la ventana un momento
    std::function<void()> terminar;          // cierra la ventana (también tras un error)
};

// Comprueba y actualiza la carpeta. Devuelve true si no falló ninguna tabla.
bool ActualizarEstructura(const QString &carpeta, bool ofrecerCopia, bool mostrarErrores,
                          const tAvisosEstructura &avisos = {});

// true si algún fichero de tabla es de una versión anterior con cambios o no
// tiene la disposición del esquema (lo que ActualizarEstructura pondría al día).
bool EstructuraPorActualizar(const QString &carpeta);

// Solo el paso de formato de los ficheros (también sobre la carpeta Temp de una
// restauración). Devuelve los nombres de las tablas que fallaron.
QStringList ActualizarFormatoTablas(const QString &carpeta);

// Solo el paso de BdInformes, sobre la copia de la carpeta Temp (antes de leer la
// clave de una copia de seguridad). Lanza un error si falla.
void ActualizarConfiguracion(const QString &carpetaTemporal);

// Tablas de la carpeta cuya versión no es la actual o no se puede leer.
QStringList TablasConVersionDistinta(const QString &carpeta);
// Tablas cuya disposición guardada no es la del esquema (con la versión actual).
QStringList TablasConFormatoDistinto(const QString &carpeta);

// Versión guardada de un fichero de tabla; -1 si no se puede leer.
int VersionFicheroTabla(const QString &ruta);

// Deshace el diario que dejó junto al fichero un programa interrumpido (hace falta
// abrirlo para escribir). false si el diario sigue ahí.
bool RecuperarDiarioPendiente(const QString &ruta);

// Actualización de las tablas extraídas de una copia de seguridad, fuera de la
// carpeta de datos: sin copia previa, sin ventanas ni reparación. Devuelve las
// tablas que fallaron y, en `detalle`, el primer error.
QStringList ActualizarEstructuraExtraida(const QString &carpeta, QString *detalle = nullptr);

} // namespace velquin
