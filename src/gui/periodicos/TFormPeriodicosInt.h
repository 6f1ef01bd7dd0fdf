#pragma once
// Anotación de los apuntes y traspasos periódicos vencidos: la comprobación del
// arranque y la ventana que los lista en dos pestañas y los anota uno a uno o
// todos, cada fila en su transacción por el servicio de operaciones periódicas.
#include "gui/periodicos/PestanaPeriodicos.h"

namespace velquin {

// Prepara las dos listas de vencidos (sin procesar, con fecha hasta hoy) y, si
// alguna tiene filas, muestra la ventana de anotación. Devuelve si se mostró.
bool ComprobarPeriodicosVencidos(QWidget *padre);

class TFormPeriodicosInt : public tFormPestanas {
    Q_OBJECT
public:
    explicit TFormPeriodicosInt(QWidget *padre = nullptr);

public Q_SLOTS:
    void AccAnadirUnoExecute();
    void AccAnadirTodosExecute();
    void AccAnadirUnoTraspasoExecute();
    void AccAnadirTodosTraspasoExecute();

protected:
    void PrimeraVez() override;

private:
    bool Anotar(bool traspasos, bool todos);
    void Reabrir(bool traspasos);
    void ActualizarTeclas();
};

} // namespace velquin
