#pragma once
// Agenda de direcciones y teléfonos: consulta de la tabla compartida TblAgenda
// con el filtro por grupo, los datos del contacto actual en el panel de abajo,
// los listados, los grupos y el paso de contactos a y desde ficheros vCard.
#include "gui/catalogos/tFormCatalogo.h"

class QProgressBar;

namespace velquin {

class tComboBusqueda;
class tConsulta;

class TFormAgenda : public tFormCatalogo {
    Q_OBJECT
public:
    explicit TFormAgenda(QWidget *padre = nullptr);
    ~TFormAgenda() override;

    static constexpr int kAyuda = 7000;
    static constexpr int kAyudaBusqueda = 7060;

    tComboBusqueda *LuGrupo() const { return m_luGrupo; }
    // Grupo del filtro (-1 sin filtro).
    qint64 GrupoFiltro() const;
    void ActualizarNumRegistros() override;
    void done(int resultado) override;

public Q_SLOTS:
    void LuGrupoClick();
    void AccQuitarFiltroGrupoExecute();
    void AccEditarGruposExecute();
    void AccImprimirExecute() override;
    void AccExportarVCardExecute();
    void AccImportarVCardExecute();

protected:
    std::unique_ptr<tFormEdCatalogo> CrearEditor(ModoEdicion modo) override;

private:
    void CargarGrupos();
    void QuitarFiltro();

    tConsulta *m_qryGrupos = nullptr;
    tComboBusqueda *m_luGrupo = nullptr;
    QProgressBar *m_barra = nullptr;
};

} // namespace velquin
