#pragma once
// Gráfico de ingresos y gastos por meses de un año.
#include "gui/graficos/tFormChart.h"

namespace velquin {

class TFormChartMeses : public tFormChart {
    Q_OBJECT
public:
    explicit TFormChartMeses(QWidget *padre = nullptr);

    QComboBox *CbAnio() const { return m_cbAnio; }
    int Anio() const;
    void FijarAnio(int anio);

protected:
    tResultadoGrafico Calcular() override;

private:
    QComboBox *m_cbAnio = nullptr;
};

// Gráfico de totales por contabilidades, cuentas, clases o grupos en un periodo.
class TFormChartGrupos : public tFormChart {
    Q_OBJECT
public:
    TFormChartGrupos(tTipoGrafico tipo, QWidget *padre = nullptr);

    tTipoGrafico Tipo() const { return m_tipo; }
    QLabel *PnlFechaIni() const { return m_pnlFechaIni; }
    QLabel *PnlFechaFin() const { return m_pnlFechaFin; }
    // Textos del periodo en el formato del programa; vacío: sin límite.
    void FijarFechas(const QString &inicio, const QString &fin);

public Q_SLOTS:
    void AccFiltrarFechaExecute();
    void AccFiltrarAnioActualExecute();
    void AccQuitarFiltroFechaExecute();

protected:
    tResultadoGrafico Calcular() override;
    void CargarGrupos(qint64 grupo) override;

private:
    tTipoGrafico m_tipo;
    QLabel *m_pnlFechaIni = nullptr;
    QLabel *m_pnlFechaFin = nullptr;
};

} // namespace velquin
