#pragma once
// Base de las dos ventanas de gráficos (por meses y de totales): banda con el
// título, barra con la moneda, el periodo y los botones de traspasos,
// ingresos y gastos; filtros por contabilidad, cuenta, clase y grupo; el
// gráfico con su botonera a la derecha; los totales de ingresos, gastos y su
// diferencia; Calcular y Salir. Cada cambio de filtro, periodo o moneda vuelve
// a calcular; el aspecto y la posición se guardan en su bloque de gráfico.
#include <QDialog>

#include "core/apuntes/FiltroApuntes.h"
#include "core/graficos/CalculoGraficos.h"

class QAction;
class QComboBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QToolBar;
class QToolButton;

namespace velquin {

class TFormBotoneraChart;
class tBloqueGrafico;
class tComboBusqueda;
class tComboUpDn;
class tGrafico;

class tFormChart : public QDialog {
    Q_OBJECT
public:
    static constexpr int kAyuda = 3320;

    QAction *Accion(const QString &nombre) const;
    tGrafico *Grafico() const { return m_grafico; }
    TFormBotoneraChart *Botonera() const { return m_botonera; }
    QComboBox *CbMoneda() const { return m_cbMoneda; }
    tComboBusqueda *LuConta() const { return m_luConta; }
    tComboBusqueda *LuCuenta() const { return m_luCuenta; }
    tComboBusqueda *LuClase() const { return m_luClase; }
    tComboBusqueda *LuGrupo() const { return m_luGrupo; }
    QLabel *PnlIngresos() const { return m_pnlIngresos; }
    QLabel *PnlGastos() const { return m_pnlGastos; }
    QLabel *PnlDiferencia() const { return m_pnlDiferencia; }
    // Último cálculo hecho (series y totales).
    const tResultadoGrafico &Resultado() const { return m_resultado; }

    // Filtros de partida (los del diario): -1 sin filtro.
    void FijarFiltros(qint64 conta, qint64 cuenta, qint64 clase, qint64 grupo, bool ocultarTraspasos);
    // Elecciones de los controles (sin fechas).
    tFiltroApuntes Filtro() const;
    bool MonedaAlternativa() const;

public Q_SLOTS:
    void AccCalcularExecute();

protected:
    tFormChart(tBloqueGrafico (*bloque)(), const QString &banda, const QString &pista, int puntosPorPagina,
               QWidget *padre);
    // La barra de arriba: cada ventana pone su periodo tras la moneda.
    QToolBar *BarraPeriodo() const { return m_barra; }
    // Termina la barra (traspasos, ingresos, gastos) tras el periodo.
    void TerminarBarra();
    // Cálculo propio de cada ventana; lanza si falla.
    virtual tResultadoGrafico Calcular() = 0;
    // La ventana atiende la opción "Solo con movimientos" (la de totales): cambiarla vuelve a calcular.
    void AtenderSoloConMovimientos();
    // Lista de grupos de la clase elegida; `grupo` es el que se va a elegir (-1 ninguno).
    virtual void CargarGrupos(qint64 grupo);
    QList<QPair<QString, qint64>> Elementos(const QString &sql) const;
    void showEvent(QShowEvent *e) override;
    void done(int r) override;
    QAction *NuevaAccion(const char *nombre, const QString &texto, std::initializer_list<const char *> iconos,
                         bool marcable = false);

private:
    // Piezas de la ventana, creadas en el orden del tabulador.
    QLabel *CrearBanda(const QString &banda);
    void CrearAcciones();
    void CrearBarra();
    QFrame *CrearFiltros();
    QFrame *CrearGrafico(const QString &pista, int puntosPorPagina);
    QFrame *CrearPie();
    void Preparar();
    void ElegirFiltro(tComboBusqueda *lista, const char *accionQuitar);
    void ElegirClase();
    void QuitarFiltro(tComboBusqueda *lista, const char *accionQuitar);
    void Mostrar(const tResultadoGrafico &r);
    void RestaurarVentana();
    void GuardarVentana();

    tBloqueGrafico (*m_bloque)();
    tGrafico *m_grafico = nullptr;
    TFormBotoneraChart *m_botonera = nullptr;
    QToolBar *m_barra = nullptr;
    QComboBox *m_cbMoneda = nullptr;
    tComboBusqueda *m_luConta = nullptr;
    tComboBusqueda *m_luCuenta = nullptr;
    tComboBusqueda *m_luClase = nullptr;
    tComboBusqueda *m_luGrupo = nullptr;
    QLabel *m_pnlIngresos = nullptr;
    QLabel *m_pnlGastos = nullptr;
    QLabel *m_pnlDiferencia = nullptr;
    tResultadoGrafico m_resultado;
    bool m_mostrada = false;
    bool m_cargando = false;
    bool m_soloConMovimientos = true; // la elección con la que se hizo el último cálculo
};

} // namespace velquin
