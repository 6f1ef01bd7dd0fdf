#pragma once
// Elección del listado de la agenda: resumido o detallado, y si el detallado
// lleva las notas.
#include "gui/comun/tFormBase.h"

class QCheckBox;
class QPushButton;
class QRadioButton;

namespace velquin {

class TFormSelInformeAgenda : public tFormBase {
    Q_OBJECT
public:
    // notas: estado inicial de la casilla de las notas.
    explicit TFormSelInformeAgenda(bool notas, QWidget *padre = nullptr);

    static constexpr int kAyuda = 7040;

    // Tras Aceptar: 0 resumido, 1 detallado; notas solo si la casilla estaba activa y marcada.
    int TipoInforme() const { return m_tipo; }
    bool Notas() const { return m_notas; }

    QRadioButton *RbResumido() const { return m_rbResumido; }
    QRadioButton *RbDetallado() const { return m_rbDetallado; }
    QCheckBox *CheckNotas() const { return m_checkNotas; }
    QPushButton *BtnAceptar() const { return m_btnAceptar; }
    QPushButton *BtnCancelar() const { return m_btnCancelar; }

public Q_SLOTS:
    void BtnAceptarClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    QRadioButton *m_rbResumido = nullptr;
    QRadioButton *m_rbDetallado = nullptr;
    QCheckBox *m_checkNotas = nullptr;
    QPushButton *m_btnAceptar = nullptr;
    QPushButton *m_btnCancelar = nullptr;
    int m_tipo = 0;
    bool m_notas = false;
};

} // namespace velquin
