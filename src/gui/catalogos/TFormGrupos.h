#pragma once
// Grupos de ingresos y gastos: consulta de la tabla compartida TblGrupos con
// un filtro por clase. Los grupos de la clase "Grupos Especiales" no se
// editan ni se eliminan.
#include "gui/catalogos/tFormCatalogo.h"

namespace velquin {

class tComboBusqueda;
class tConsulta;

class TFormGrupos : public tFormCatalogo {
    Q_OBJECT
public:
    // claseInicial: clase con que empieza el filtro (-1: ninguna). La da quien
    // abre la ventana: la del apunte en edición o la del apunte actual del diario.
    explicit TFormGrupos(qint64 claseInicial = -1, QWidget *padre = nullptr);
    ~TFormGrupos() override;

    static constexpr int kAyuda = 3140;
    static constexpr int kAyudaBusqueda = 3210;

    tComboBusqueda *LuClase() const { return m_luClase; }
    // Clase del filtro (-1 sin filtro).
    qint64 ClaseFiltro() const;
    void ActualizarNumRegistros() override;
    void done(int resultado) override;

public Q_SLOTS:
    void LuClaseClick();
    void AccQuitarFiltroClaseExecute();

protected:
    std::unique_ptr<tFormEdCatalogo> CrearEditor(ModoEdicion modo) override;
    bool PermitirEditar() override;
    bool PermitirEliminar() override;

private:
    bool GrupoReservado() const;

    tConsulta *m_qryClases = nullptr;
    tComboBusqueda *m_luClase = nullptr;
};

} // namespace velquin
