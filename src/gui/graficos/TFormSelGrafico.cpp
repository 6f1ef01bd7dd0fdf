/*
 * Provides a dialog with five radio buttons that picks the chart type, and the diary's entry point
 * that shows the chosen chart. The index of the checked button becomes Eleccion: 0 opens the
 * monthly chart, and 1 to 4 are cast straight to tTipoGrafico for a totals chart, so the button
 * order must follow that enum. PresentarGraficosApuntes rejects an empty diary, runs the selector
 * modally, then opens the chart modally, preloaded with the diary's filters and date texts.
 */
#include "gui/graficos/TFormSelGrafico.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/comun/Avisos.h"
#include "core/comun/FormatosPrograma.h"
#include "core/comun/UtilSistema.h"
#include "gui/graficos/TFormChartMeses.h"

namespace velquin {

TFormSelGrafico::TFormSelGrafico(QWidget *padre) : QDialog(padre)
{
    setObjectName(QStringLiteral("FormSelGrafico"));
    setWindowTitle(QStringLiteral("Seleccionar gráfico"));
    // Ties the dialog to help context kAyuda.
    setProperty("contextoAyuda", kAyuda);
    auto *v = new QVBoxLayout(this);
    auto *grupo = new QGroupBox(QStringLiteral("Tipo de gráfico"), this);
    grupo->setObjectName(QStringLiteral("GrpTipoGrafico"));
    auto *gv = new QVBoxLayout(grupo);
    // nombres and textos are parallel arrays, with one entry for each of the 5 slots in
    // m_opciones.
    const char *nombres[] = {"RbMeses", "RbContas", "RbCuentas", "RbClases", "RbGrupos"};
    const char *textos[] = {"Ingresos y gastos por &meses", "Ingresos y gastos por c&ontabilidades",
                            "Ingresos y gastos por c&uentas", "Ingresos y gastos por c&lases",
                            "Ingresos y gastos por g&rupos"};
    for (int i = 0; i < 5; ++i) {
        m_opciones[i] = new QRadioButton(QString::fromLatin1(textos[i]), grupo);
        m_opciones[i]->setObjectName(QString::fromLatin1(nombres[i]));
        gv->addWidget(m_opciones[i]);
    }
    // With the first option pre-checked, accepting always yields a choice from 0 to 4.
    m_opciones[0]->setChecked(true);
    v->addWidget(grupo);
    auto *h = new QHBoxLayout;
    h->addStretch(1);
    m_btnAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    m_btnAceptar->setObjectName(QStringLiteral("BtnAceptar"));
    m_btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    m_btnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    h->addWidget(m_btnAceptar);
    h->addWidget(m_btnCancelar);
    v->addLayout(h);
    connect(m_btnAceptar, &QPushButton::clicked, this, &TFormSelGrafico::BtnAceptarClick);
    connect(m_btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // El foco empieza en Cancelar, pero Intro acepta: Aceptar es el botón por
    // omisión y Cancelar no lo sustituye al tener el foco (Espacio lo pulsa).
    m_btnAceptar->setAutoDefault(true);
    m_btnAceptar->setDefault(true);
    m_btnCancelar->setAutoDefault(false);
    m_btnCancelar->setFocus();
    // The dialog is fixed at its natural size, widened to at least 320 pixels.
    setFixedSize(sizeHint().expandedTo(QSize(320, 0)));
}

void TFormSelGrafico::BtnAceptarClick()
{
    // The radio buttons share one exclusive group, so at most one is checked; with none checked,
    // m_eleccion would stay -1.
    for (int i = 0; i < 5; ++i)
        if (m_opciones[i]->isChecked())
            m_eleccion = i;
    accept();
}

void PresentarGraficosApuntes(const tDatosGrafico &datos, QWidget *padre)
{
    // Zero or negative registros shows an error notice, and the selector never opens.
    if (datos.registros <= 0) {
        MostrarAviso(QStringLiteral("Presentar gráfico apuntes"), QStringLiteral("No hay registros de datos disponibles."),
                     AvisoError);
        return;
    }
    int eleccion = -1;
    {
        // The selector lives only inside this block, so it is destroyed before the chart opens.
        TFormSelGrafico sel(padre);
        if (sel.exec() != QDialog::Accepted)
            return;
        eleccion = sel.Eleccion();
    }
    const tFiltroApuntes &f = datos.filtro;
    if (eleccion == 0) {
        TFormChartMeses chart(padre);
        chart.FijarFiltros(f.conta, f.cuenta, f.clase, f.grupo, f.ocultarTraspasos);
        const QDate inicio = TextoAFecha(datos.fechaInicio);
        // The year comes from the diary's start date; a blank or invalid text falls back to the
        // current year.
        chart.FijarAnio(inicio.isValid() ? inicio.year() : AnyoActual());
        chart.exec();
    } else if (eleccion > 0) {
        // A choice from 1 to 4 maps to the totals chart type of the same enum value.
        TFormChartGrupos chart(tTipoGrafico(eleccion), padre);
        chart.FijarFiltros(f.conta, f.cuenta, f.clase, f.grupo, f.ocultarTraspasos);
        chart.FijarFechas(datos.fechaInicio, datos.fechaFin);
        chart.exec();
    }
}

} // namespace velquin
