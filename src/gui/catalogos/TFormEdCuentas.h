#pragma once
// Alta, cambio o baja de una cuenta (según ModoEdicion): el saldo y las
// estadísticas se mantienen con los servicios del módulo de datos.
#include "core/comun/Dinero.h"
#include "gui/catalogos/tFormEdCatalogo.h"

class QLineEdit;
class QPlainTextEdit;

namespace velquin {

class TFormEdCuentas : public tFormEdCatalogo {
    Q_OBJECT
public:
    explicit TFormEdCuentas(ModoEdicion modo, QWidget *padre = nullptr);

    static constexpr int kAyuda = 3100;

    QLineEdit *EditCuenta() const { return m_editCuenta; }
    QLineEdit *EditCuentaAbrev() const { return m_editCuentaAbrev; }
    QLineEdit *EditSaldoInicial() const { return m_editSaldoInicial; }
    QPlainTextEdit *MemoNotas() const { return m_memoNotas; }
    QLineEdit *EditApuntes() const { return m_editApuntes; }
    QLineEdit *EditUltFecha() const { return m_editUltFecha; }
    QLineEdit *EditSaldo() const { return m_editSaldo; }

protected:
    void PrepararModo(ModoEdicion modo) override;
    QWidget *ControlInicial() const override;
    bool AntesDeAceptar(ModoEdicion modo) override;
    void Trabajo(ModoEdicion modo) override;

private:
    QLineEdit *m_editCuenta;
    QLineEdit *m_editCuentaAbrev;
    QLineEdit *m_editSaldoInicial;
    QPlainTextEdit *m_memoNotas;
    QLineEdit *m_editApuntes;
    QLineEdit *m_editUltFecha;
    QLineEdit *m_editSaldo;
    qint64 m_apuntesAsociados = 0;
};

} // namespace velquin
