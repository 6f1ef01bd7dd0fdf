#pragma once
// Catálogo de reglas de la importación: "si el concepto contiene ... entonces
// clase y grupo ...", en una cuenta o en todas. Se aplican antes que la historia,
// en el orden de la lista, que se cambia subiendo y bajando reglas.
//
// Es un catálogo como los demás (consulta con su editor), sobre la tabla propia de
// las reglas, que vive en el fichero de informes.
#include <memory>
#include <QHash>

#include "core/bd/Conexion.h"
#include "gui/catalogos/tFormCatalogo.h"
#include "gui/catalogos/tFormEdCatalogo.h"

namespace velquin {

// Tabla de las reglas abierta mientras dura la ventana, con los nombres de cuentas,
// clases y grupos que muestra la rejilla (las reglas los guardan por IdRegistro).
class tTablaReglas {
public:
    tTablaReglas();
    ~tTablaReglas();
    void LeerNombres();

protected:
    struct tNombres {
        QHash<qint64, QString> cuentas;
        QHash<qint64, QPair<QString, QString>> grupos; // clase y grupo
    };
    tUsoConexion m_uso;
    tNombres m_nombres; // antes que la tabla: sus campos calculados lo leen mientras exista
    std::unique_ptr<tTabla> m_tablaReglas;
};

// La tabla es una base virtual: se construye antes que la ventana y se destruye después.
class TFormReglasImportacion : public tFormCatalogo, private virtual tTablaReglas {
    Q_OBJECT
public:
    explicit TFormReglasImportacion(QWidget *padre = nullptr);
    ~TFormReglasImportacion() override;

    static constexpr int kAyuda = 3225;

public Q_SLOTS:
    void AccSubirReglaExecute();
    void AccBajarReglaExecute();

protected:
    std::unique_ptr<tFormEdCatalogo> CrearEditor(ModoEdicion modo) override;
    void DespuesDeEditar() override;

private:
    void Mover(int desplazamiento);
    void ActualizarMover();
};

class tComboBusqueda;

// Alta, cambio o baja de una regla (según el modo con que se abre).
class TFormEdReglaImportacion : public tFormEdCatalogo {
    Q_OBJECT
public:
    TFormEdReglaImportacion(tTabla &tabla, ModoEdicion modo, QWidget *padre = nullptr);

    tComboBusqueda *LuCuenta() const { return m_luCuenta; }
    tComboBusqueda *LuClase() const { return m_luClase; }
    tComboBusqueda *LuGrupo() const { return m_luGrupo; }

protected:
    QWidget *ControlInicial() const override;
    void PrepararModo(ModoEdicion modo) override;
    bool AntesDeAceptar(ModoEdicion modo) override;
    void Trabajo(ModoEdicion modo) override;

private:
    void CargarGrupos();
    tComboBusqueda *m_luCuenta;
    tComboBusqueda *m_luClase;
    tComboBusqueda *m_luGrupo;
};

} // namespace velquin
