#pragma once
// Clases de grupos: consulta de la tabla compartida TblClases. La clase
// reservada "Grupos Especiales" no se edita ni se elimina.
#include "core/catalogos/ServicioCatalogos.h"
#include "gui/catalogos/tFormCatalogo.h"

namespace velquin {

// Clase reservada para los grupos del programa (entre ellos "Traspasos").

class TFormClases : public tFormCatalogo {
    Q_OBJECT
public:
    explicit TFormClases(QWidget *padre = nullptr);

    static constexpr int kAyuda = 3130;
    static constexpr int kAyudaBusqueda = 3136;

protected:
    std::unique_ptr<tFormEdCatalogo> CrearEditor(ModoEdicion modo) override;
    bool PermitirEditar() override;
    bool PermitirEliminar() override;
};

} // namespace velquin
