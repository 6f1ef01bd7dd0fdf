#pragma once
// Agenda: identificador de un grupo nuevo, contactos de la tabla tal como se
// muestran y el paso de contactos a y desde ficheros vCard.
#include <QList>
#include <QString>

#include "core/agenda/VCard.h"

namespace velquin {

class tConexion;
class tTabla;

// Identificador de un grupo nuevo: mayor que el de todos los grupos y que el
// grupo que guarda cualquier contacto (los de un grupo borrado conservan su
// clave; un grupo nuevo no debe adoptarlos).
qint64 IndiceNuevoGrupoAgenda(tConexion &conexion);

// Una agenda sin ningún grupo recibe el grupo "General" (en su propia
// transacción), para que se puedan añadir contactos. Devuelve true si lo creó.
bool AsegurarGrupoAgenda(tConexion &conexion);

// Contactos de la tabla de la agenda en su orden y filtro actuales, sin mover su cursor.
QList<tContactoVCard> ContactosDeTabla(tTabla &agenda);

// Graba los contactos en el fichero (vCard 3.0, UTF-8). Lanza si no se puede
// escribir; un fichero a medio escribir nunca sustituye al que hubiera.
void ExportarVCard(const QList<tContactoVCard> &contactos, const QString &ruta);

struct tResultadoImportacion {
    int anadidos = 0;
    QList<tTarjetaRechazada> rechazadas;
};

// Añade al grupo dado los contactos del fichero, todos en una transacción (o
// ninguno si falla la escritura). Las tarjetas mal formadas se saltan con su motivo.
// Lanza si el fichero no se puede leer o la grabación falla.
tResultadoImportacion ImportarVCard(tConexion &conexion, const QString &ruta, qint64 grupo);

// Informe para el usuario: cuántos se añadieron y qué tarjetas se saltaron y por qué.
QString TextoResultadoImportacion(const tResultadoImportacion &r);

} // namespace velquin
