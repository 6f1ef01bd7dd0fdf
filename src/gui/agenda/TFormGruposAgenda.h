#pragma once
// Grupos de la agenda: consulta de la tabla compartida TblGruposAgenda.
#include "gui/catalogos/tFormCatalogo.h"

namespace velquin {

class TFormGruposAgenda : public tFormCatalogo {
    Q_OBJECT
public:
    explicit TFormGruposAgenda(QWidget *padre = nullptr);

    static constexpr int kAyuda = 7080;

protected:
    std::unique_ptr<tFormEdCatalogo> CrearEditor(ModoEdicion modo) override;
};

} // namespace velquin
