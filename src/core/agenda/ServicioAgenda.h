#pragma once
// Servicios de la agenda: los contactos y sus grupos se graban solo por aquí,
// dentro de la transacción de quien llama (la de la conexión de la agenda).
#include "core/bd/EscrituraFilas.h"

namespace velquin {

// Contactos (BdAgenda): la fila tal como llega.
class tServicioAgenda : public tServicioTabla {
public:
    explicit tServicioAgenda(tConexion &agenda) : tServicioTabla(agenda, QStringLiteral("BdAgenda")) {}
};

// Grupos de la agenda (BdGruposAgenda): nombre único y, en un alta, un IndGrupo
// nuevo que nunca es el de un grupo borrado que aún guardan sus contactos. Los
// contactos de un grupo borrado se quedan con su clave.
class tServicioGruposAgenda : public tServicioTabla {
public:
    explicit tServicioGruposAgenda(tConexion &agenda) : tServicioTabla(agenda, QStringLiteral("BdGruposAgenda")) {}
    qint64 Anadir(const tValoresFila &valores) override;
    void Cambiar(qint64 id, const tValoresFila &valores) override;
};

} // namespace velquin
