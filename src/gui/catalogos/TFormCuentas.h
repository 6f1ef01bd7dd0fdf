#pragma once
// Cuentas bancarias y de caja: consulta de la tabla compartida TblCuentas, con
// los saldos en la moneda principal y, si se pide, en la alternativa.
#include "gui/catalogos/tFormCatalogo.h"

namespace velquin {

class TFormCuentas : public tFormCatalogo {
    Q_OBJECT
public:
    explicit TFormCuentas(QWidget *padre = nullptr);

    static constexpr int kAyuda = 3080;
    static constexpr int kAyudaBusqueda = 3125;

    // Saldos negativos: el inicial para las columnas del saldo inicial y el actual para las del saldo.
    bool CeldaNegativa(int fila, const QString &campo) const override;

protected:
    std::unique_ptr<tFormEdCatalogo> CrearEditor(ModoEdicion modo) override;
};

} // namespace velquin
