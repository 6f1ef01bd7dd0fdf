#pragma once
// Contabilidades de trabajo: consulta de la tabla compartida TblContas.
#include "gui/catalogos/tFormCatalogo.h"

namespace velquin {

class TFormContas : public tFormCatalogo {
    Q_OBJECT
public:
    explicit TFormContas(QWidget *padre = nullptr);

    static constexpr int kAyuda = 3020;
    static constexpr int kAyudaBusqueda = 3070;

protected:
    std::unique_ptr<tFormEdCatalogo> CrearEditor(ModoEdicion modo) override;
    bool PermitirEliminar() override;
};

} // namespace velquin
