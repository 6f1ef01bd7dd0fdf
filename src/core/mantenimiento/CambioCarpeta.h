#pragma once
// Cambio de la carpeta de datos: llevar los datos abiertos a otra carpeta, sin
// perder nunca los que ya tuviera esa carpeta.
#include <QSet>
#include <QString>

namespace velquin {

class TFormDatos;

// Nombres de los ficheros de datos ("Bd*.*") de una carpeta.
QSet<QString> FicherosDatosEn(const QString &carpeta);
// Apuntes de una carpeta de datos (-1 si no se pueden contar).
qint64 ApuntesEnCarpeta(const QString &carpeta);
// Nombre de la copia de seguridad de los datos de `carpeta` que se van a sustituir:
// en `carpetaCopias` (o en la de las copias por defecto, o junto a `carpeta` si
// aquella queda dentro), con un nombre que no pisa otro.
QString NombreCopiaSustituidos(const QString &carpeta, const QString &carpetaCopias);

struct tCambioCarpeta {
    enum class Resultado {
        Hecho,               // los datos están abiertos en la carpeta nueva
        Fallido,             // siguen abiertos en la antigua; la nueva queda como estaba
        HechoSinBorrarAntigua // abiertos en la nueva, pero quedan ficheros en la antigua
    };
    Resultado resultado = Resultado::Fallido;
    QString mensaje; // para el usuario, si no es Hecho
};

// Lleva los datos abiertos en `datos` a `nueva` (que quien llama ya ha tomado con su
// bloqueo). Con `copiaPrevia`, `nueva` tiene datos que se sustituyen: antes se guarda
// en ese fichero una copia de seguridad de ellos (sin ella no se sigue) y se quitan sus
// diarios pendientes. Luego se copian los ficheros con las tablas cerradas, se abren
// en `nueva` y se borran de la antigua. Si algo falla antes de abrirlos en `nueva`, se
// vuelve a la antigua y `nueva` se queda con lo que tenía.
tCambioCarpeta LlevarDatosACarpeta(TFormDatos &datos, const QString &nueva, const QString &copiaPrevia);

} // namespace velquin
