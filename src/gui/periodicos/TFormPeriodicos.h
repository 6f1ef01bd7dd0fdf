#pragma once
// Ventana de consulta de los apuntes y traspasos periódicos (dos pestañas) con
// sus acciones: añadir, editar, eliminar, relación detallada, listado y
// búsqueda; y las ventanas del calendario de una operación, donde se marcan y
// desmarcan las filas como procesadas.
#include <QDialog>

#include "core/apuntes/FiltroApuntes.h"
#include "core/periodicos/Periodicos.h"
#include "gui/catalogos/ModoEdicion.h"
#include "gui/periodicos/PestanaPeriodicos.h"

class QAction;
class QLabel;

namespace velquin {

class tRejillaDatos;
class tTabla;

class TFormPeriodicos : public tFormPestanas {
    Q_OBJECT
public:
    // `filtroDiario`: filtros del diario que la abre; los editores toman de ellos
    // sus valores al añadir.
    explicit TFormPeriodicos(QWidget *padre = nullptr, const tFiltroApuntes &filtroDiario = {});

    // Abre las tablas, muestra la ventana y las cierra al volver (AccPeriodicos del diario).
    static void Mostrar(QWidget *padre, const tFiltroApuntes &filtroDiario = {});
    const tFiltroApuntes &FiltroDiario() const { return m_filtroDiario; }

protected:
    void PrimeraVez() override;

private:
    void CrearAccionesPestana(bool traspasos);
    void Editor(bool traspasos, ModoEdicion modo);
    void Relacion(bool traspasos);
    void Imprimir(bool traspasos);
    void Buscar(bool traspasos, bool repetir);
    void TrasVentana();
    void ActualizarTeclas();
    tTabla &Tabla(bool traspasos) const;

    tFiltroApuntes m_filtroDiario;
};

// Calendario de una operación periódica (la fila actual de su tabla).
class tFormCalendario : public QDialog {
    Q_OBJECT
public:
    tFormCalendario(tClasePeriodica clase, QWidget *padre = nullptr);
    ~tFormCalendario() override;
    tRejillaDatos *DBGrid() const { return m_grid; }
    QAction *AccMarcar() const { return m_marcar; }
    QLabel *LblNumApuntes() const { return m_numApuntes; }

public Q_SLOTS:
    void AccMarcarExecute();

private:
    tClasePeriodica m_clase;
    tTabla &m_detalle;
    tRejillaDatos *m_grid = nullptr;
    QAction *m_marcar = nullptr;
    QLabel *m_numApuntes = nullptr;
};

class TFormPeriodicosDet : public tFormCalendario {
    Q_OBJECT
public:
    explicit TFormPeriodicosDet(QWidget *padre = nullptr) : tFormCalendario(tClasePeriodica::Apuntes, padre) {}
};

class TFormTraspasosPerDet : public tFormCalendario {
    Q_OBJECT
public:
    explicit TFormTraspasosPerDet(QWidget *padre = nullptr) : tFormCalendario(tClasePeriodica::Traspasos, padre) {}
};

} // namespace velquin
