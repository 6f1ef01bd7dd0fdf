#pragma once
// Traspaso entre dos cuentas: un gasto en la cuenta de envío y un ingreso en la
// de recepción, de la clase "Grupos Especiales" y el grupo "Traspasos", grabados
// por el servicio de apuntes en una sola transacción.
#include <QPointer>

#include "gui/catalogos/tFormEdCatalogo.h"

class QAction;
class QGroupBox;
class QLineEdit;
class QToolButton;

namespace velquin {

class TFormApuntes;
class tBotonCalculadora;
class tBotonFecha;
class tComboBusqueda;
class tConsulta;

class TFormEdTraspasos : public tFormEdCatalogo {
    Q_OBJECT
public:
    static constexpr int kAyuda = 3260;

    explicit TFormEdTraspasos(TFormApuntes *diario, QWidget *padre = nullptr);
    ~TFormEdTraspasos() override;

    QLineEdit *EditFechaEnv() const { return m_editFechaEnv; }
    QLineEdit *EditFechaRec() const { return m_editFechaRec; }
    QLineEdit *EditImporte() const { return m_editImporte; }
    QLineEdit *EditConcepto() const { return m_editConcepto; }
    tComboBusqueda *LuCuentaEnv() const { return m_luCuentaEnv; }
    tComboBusqueda *LuCuentaRec() const { return m_luCuentaRec; }
    tComboBusqueda *LuConta() const { return m_luConta; }
    tBotonFecha *BtnFechaEnv() const { return m_btnFechaEnv; }
    tBotonFecha *BtnFechaRec() const { return m_btnFechaRec; }
    tBotonCalculadora *BtnCalcImporte() const { return m_btnCalcImporte; }
    QToolButton *BtnConvertirMonedaPpal() const { return m_btnConvertir; }
    // Apuntes grabados (0 mientras no se acepta).
    qint64 IdEnvio() const { return m_idEnvio; }
    qint64 IdRecepcion() const { return m_idRecepcion; }

public Q_SLOTS:
    void AccConvertirMonedaPpalExecute();

protected:
    void PrepararModo(ModoEdicion modo) override;
    QWidget *ControlInicial() const override;
    bool AntesDeAceptar(ModoEdicion modo) override;
    void Trabajo(ModoEdicion modo) override;
    void TrasFallo(ModoEdicion modo) override;
    void AlCerrar(bool aceptada) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    // La fecha de recepción sigue a la de envío (más los días de traspaso de las
    // opciones) mientras el usuario no escriba otra.
    void SeguirFechaEnvio();

    QPointer<TFormApuntes> m_diario;
    bool m_fechaRecPropia = false;
    bool m_escribiendoFechaRec = false;
    tConsulta *m_qryCuentasEnv = nullptr;
    tConsulta *m_qryCuentasRec = nullptr;
    tConsulta *m_qryContas = nullptr;
    QLineEdit *m_editFechaEnv = nullptr;
    QLineEdit *m_editFechaRec = nullptr;
    QLineEdit *m_editImporte = nullptr;
    QLineEdit *m_editConcepto = nullptr;
    tComboBusqueda *m_luCuentaEnv = nullptr;
    tComboBusqueda *m_luCuentaRec = nullptr;
    tComboBusqueda *m_luConta = nullptr;
    tBotonFecha *m_btnFechaEnv = nullptr;
    tBotonFecha *m_btnFechaRec = nullptr;
    tBotonCalculadora *m_btnCalcImporte = nullptr;
    QToolButton *m_btnConvertir = nullptr;
    qint64 m_idAnterior = 0; // apunte del diario al abrir
    qint64 m_idEnvio = 0;
    qint64 m_idRecepcion = 0;
};

} // namespace velquin
