/*
 * Declares the editor form for one work accounting record, built on tFormEdCatalogo. It overrides
 * the mode preparation, initial focus, pre-accept check and save hooks. Its fields are reached
 * through read-only accessors, and m_apuntesAsociados starts at 0.
 */
#pragma once
// Alta, cambio o baja de una contabilidad de trabajo (según ModoEdicion).
#include "gui/catalogos/tFormEdCatalogo.h"

class QLineEdit;
class QPlainTextEdit;

namespace velquin {

class TFormEdContas : public tFormEdCatalogo {
    Q_OBJECT
public:
    explicit TFormEdContas(ModoEdicion modo, QWidget *padre = nullptr);

    static constexpr int kAyuda = 3040;

    QLineEdit *EditConta() const { return m_editConta; }
    QLineEdit *EditContaAbrev() const { return m_editContaAbrev; }
    QPlainTextEdit *MemoNotas() const { return m_memoNotas; }
    QLineEdit *EditApuntes() const { return m_editApuntes; }
    QLineEdit *EditUltFecha() const { return m_editUltFecha; }

protected:
    void PrepararModo(ModoEdicion modo) override;
    QWidget *ControlInicial() const override;
    bool AntesDeAceptar(ModoEdicion modo) override;
    void Trabajo(ModoEdicion modo) override;

private:
    QLineEdit *m_editConta;
    QLineEdit *m_editContaAbrev;
    QPlainTextEdit *m_memoNotas;
    QLineEdit *m_editApuntes;
    QLineEdit *m_editUltFecha;
    qint64 m_apuntesAsociados = 0;
};

} // namespace velquin
