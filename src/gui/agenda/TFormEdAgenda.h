#pragma once
// Edición de un contacto de la agenda (añadir, editar o eliminar según
// ModoEdicion): nombre y grupo obligatorios, dirección, teléfonos, correo, web
// y notas.
#include "gui/catalogos/tFormEdCatalogo.h"

class QLineEdit;
class QPlainTextEdit;

namespace velquin {

class tComboBusqueda;
class tConsulta;

class TFormEdAgenda : public tFormEdCatalogo {
    Q_OBJECT
public:
    // grupoFiltro: grupo con que empieza un contacto nuevo (-1: ninguno).
    explicit TFormEdAgenda(ModoEdicion modo, qint64 grupoFiltro = -1, QWidget *padre = nullptr);

    static constexpr int kAyuda = 7020;

    QLineEdit *EditNombre() const { return m_editNombre; }
    tComboBusqueda *LuGrupo() const { return m_luGrupo; }

protected:
    QWidget *ControlInicial() const override;
    void PrepararModo(ModoEdicion modo) override;
    bool AntesDeAceptar(ModoEdicion modo) override;
    void Trabajo(ModoEdicion modo) override;
    void AlCerrar(bool aceptada) override;

private:
    qint64 m_grupoFiltro;
    qint64 m_idAnterior = 0;
    tConsulta *m_qryGrupos = nullptr;
    QLineEdit *m_editNombre = nullptr;
    tComboBusqueda *m_luGrupo = nullptr;
};

} // namespace velquin
