#pragma once
// Edición de un grupo de la agenda. Un grupo nuevo recibe una clave que ningún
// contacto usa (los de un grupo borrado conservan la suya).
#include "gui/catalogos/tFormEdCatalogo.h"

class QLineEdit;
class QPlainTextEdit;

namespace velquin {

class TFormEdGruposAgenda : public tFormEdCatalogo {
    Q_OBJECT
public:
    explicit TFormEdGruposAgenda(ModoEdicion modo, QWidget *padre = nullptr);

    QLineEdit *EditGrupo() const { return m_editGrupo; }
    QPlainTextEdit *MemoNotas() const { return m_memoNotas; }

protected:
    QWidget *ControlInicial() const override;
    bool AntesDeAceptar(ModoEdicion modo) override;
    void Trabajo(ModoEdicion modo) override;

private:
    QLineEdit *m_editGrupo = nullptr;
    QPlainTextEdit *m_memoNotas = nullptr;
};

} // namespace velquin
