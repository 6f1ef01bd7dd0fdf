#pragma once
// Alta, cambio o baja de un grupo (según ModoEdicion). Al pasar un grupo a
// otra clase, sus apuntes pasan con él.
#include "gui/catalogos/tFormEdCatalogo.h"

class QLineEdit;
class QPlainTextEdit;

namespace velquin {

class tConsulta;

class TFormEdGrupos : public tFormEdCatalogo {
    Q_OBJECT
public:
    // claseFiltro: clase del filtro de la ventana de grupos (-1 sin filtro); un grupo nuevo empieza en ella.
    explicit TFormEdGrupos(ModoEdicion modo, qint64 claseFiltro = -1, QWidget *padre = nullptr);

    static constexpr int kAyuda = 3160;

    tComboBusqueda *LuClase() const { return m_luClase; }
    QLineEdit *EditGrupo() const { return m_editGrupo; }
    QLineEdit *EditGrupoAbrev() const { return m_editGrupoAbrev; }
    QPlainTextEdit *MemoNotas() const { return m_memoNotas; }

protected:
    void PrepararModo(ModoEdicion modo) override;
    QWidget *ControlInicial() const override;
    bool AntesDeAceptar(ModoEdicion modo) override;
    void Trabajo(ModoEdicion modo) override;
    void TrasFallo(ModoEdicion modo) override;
    void AlCerrar(bool aceptada) override;

private:
    qint64 m_idAnterior = 0; // fila en que estaba la tabla al añadir
    bool ClaseReservadaElegida() const;

    tConsulta *m_qryClases;
    tComboBusqueda *m_luClase;
    QLineEdit *m_editGrupo;
    QLineEdit *m_editGrupoAbrev;
    QPlainTextEdit *m_memoNotas;
    qint64 m_claseFiltro;
    qint64 m_apuntesAsociados = 0;
};

} // namespace velquin
