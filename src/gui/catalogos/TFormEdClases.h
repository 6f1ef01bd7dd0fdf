#pragma once
// Alta, cambio o baja de una clase (según ModoEdicion); al eliminarla se van
// también sus grupos y sus apuntes.
#include "gui/catalogos/tFormEdCatalogo.h"

class QLineEdit;
class QPlainTextEdit;

namespace velquin {

class TFormEdClases : public tFormEdCatalogo {
    Q_OBJECT
public:
    explicit TFormEdClases(ModoEdicion modo, QWidget *padre = nullptr);

    static constexpr int kAyuda = 3132;

    QLineEdit *EditClase() const { return m_editClase; }
    QLineEdit *EditClaseAbrev() const { return m_editClaseAbrev; }
    QPlainTextEdit *MemoNotas() const { return m_memoNotas; }

protected:
    QWidget *ControlInicial() const override;
    bool AntesDeAceptar(ModoEdicion modo) override;
    void Trabajo(ModoEdicion modo) override;

private:
    QLineEdit *m_editClase;
    QLineEdit *m_editClaseAbrev;
    QPlainTextEdit *m_memoNotas;
    qint64 m_apuntesAsociados = 0;
    qint64 m_gruposAsociados = 0;
};

} // namespace velquin
