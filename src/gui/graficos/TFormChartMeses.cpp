/*
 * Builds the two chart dialogs on top of tFormChart: one plots a single year month by month, with
 * the year chosen from a combo, and the other plots totals per category over a period held in two
 * date labels. Each constructor passes the base its option-block getter, title band, tooltip and
 * points per page. It then adds its own period widgets to BarraPeriodo and calls TerminarBarra, so
 * the base's toggle buttons follow them. Each Calcular override merges its own widgets with the
 * base Filtro and hands them to the calculation functions. Every user change ends in
 * AccCalcularExecute.
 */
#include "gui/graficos/TFormChartMeses.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>

#include "core/comun/FormatosPrograma.h"
#include "core/opciones/Opciones.h"
#include "core/comun/Reloj.h"
#include "core/comun/UtilSistema.h"
#include "core/datos/ModuloDatos.h"
#include "gui/comun/ComboBusqueda.h"
#include "gui/comun/PanelesFiltro.h"
#include "gui/comun/UtilVentanas.h"
#include "gui/comun/tComboUpDn.h"
#include "gui/graficos/tGrafico.h"
#include "gui/apuntes/TFormFiltroFecha.h"

namespace velquin {

namespace {

// Passed to the base as a function pointer, which the base calls each time it restores or saves
// the window and chart options.
tBloqueGrafico BloqueMeses()
{
    return Opciones().GraficoMensual();
}

tBloqueGrafico BloqueGrupos()
{
    return Opciones().GraficoGrupos();
}

// The leading space pads the title inside the band label, giving " " followed by
// TituloGrafico(tipo).
QString Banda(tTipoGrafico tipo)
{
    return QLatin1Char(' ') + TituloGrafico(tipo);
}

} // namespace

// --- Por meses ---------------------------------------------------------------------

TFormChartMeses::TFormChartMeses(QWidget *padre)
    : tFormChart(&BloqueMeses, Banda(tTipoGrafico::Meses),
                 QStringLiteral("Gráfico de la evolución de un grupo por meses"), 12, padre)
{
    setObjectName(QStringLiteral("FormChartMeses"));
    QToolBar *barra = BarraPeriodo();
    auto *caja = new QWidget(barra);
    auto *h = new QHBoxLayout(caja);
    h->setContentsMargins(4, 0, 4, 0);
    h->setSpacing(2);
    auto *lbl = new QLabel(QStringLiteral("Año "), caja);
    m_cbAnio = new QComboBox(caja);
    m_cbAnio->setObjectName(QStringLiteral("CbAnio"));
    m_cbAnio->setToolTip(QStringLiteral("Año"));
    // Lists the years from kPrimerAnio up to the current year plus kAniosFuturos. Each item shows
    // the year after a space and stores the int as its data, so Anio and FijarAnio work by year
    // value, not by index.
    for (int a = TFormFiltroFecha::kPrimerAnio; a <= AnyoActual() + TFormFiltroFecha::kAniosFuturos; ++a)
        m_cbAnio->addItem(QLatin1Char(' ') + QString::number(a), a);
    m_cbAnio->setMaxVisibleItems(15);
    m_cbAnio->setMinimumWidth(80);
    lbl->setBuddy(m_cbAnio);
    auto *upDn = new tComboUpDn(caja);
    upDn->setObjectName(QStringLiteral("UpDnAnio"));
    // The up/down control steps through the entries of the associated year combo.
    upDn->FijarAsociado(m_cbAnio);
    h->addWidget(lbl);
    h->addWidget(m_cbAnio);
    h->addWidget(upDn);
    barra->addWidget(caja);
    // Must come after the year box, so the traspasos, ingresos and gastos buttons land to its
    // right.
    TerminarBarra();
    FijarAnio(AnyoActual());
    // QComboBox::activated fires only on a user choice, so FijarAnio called from code changes the
    // year without starting a calculation.
    connect(m_cbAnio, &QComboBox::activated, this, &TFormChartMeses::AccCalcularExecute);
}

int TFormChartMeses::Anio() const
{
    return m_cbAnio->currentData().toInt();
}

void TFormChartMeses::FijarAnio(int anio)
{
    // findData gives -1 for a year that is not in the list, for example one before kPrimerAnio;
    // the current selection is then left as it was.
    const int i = m_cbAnio->findData(anio);
    if (i >= 0)
        m_cbAnio->setCurrentIndex(i);
}

tResultadoGrafico TFormChartMeses::Calcular()
{
    // Pairs whether the second currency entry is selected with the conversion factor from the
    // options.
    const tMonedaGrafico moneda{MonedaAlternativa(), Opciones().FactorMonedaAlternativa()};
    return CalcularGraficoMeses(*FormDatos(), Filtro(), Anio(), moneda);
}

// --- De totales -------------------------------------------------------------------

TFormChartGrupos::TFormChartGrupos(tTipoGrafico tipo, QWidget *padre)
    : tFormChart(&BloqueGrupos, Banda(tipo), QStringLiteral("Gráfico de totales por grupos en un período de tiempo"), 9,
                 padre),
      m_tipo(tipo)
{
    setObjectName(QStringLiteral("FormChartGrupos"));
    // The three date actions must exist before the toolbar buttons below, because the button
    // lambda finds them by object name through Accion.
    connect(NuevaAccion("AccFiltrarFecha", QStringLiteral("Filtro por fecha"), {"view-calendar", "x-office-calendar"}),
            &QAction::triggered, this, &TFormChartGrupos::AccFiltrarFechaExecute);
    connect(NuevaAccion("AccFiltrarAnioActual", QStringLiteral("Filtro por el año actual"),
                        {"view-calendar-month", "go-jump-today"}),
            &QAction::triggered, this, &TFormChartGrupos::AccFiltrarAnioActualExecute);
    connect(NuevaAccion("AccQuitarFiltroFecha", QStringLiteral("Quitar filtro por fecha"), {"edit-clear", "edit-delete"}),
            &QAction::triggered, this, &TFormChartGrupos::AccQuitarFiltroFechaExecute);
    QToolBar *barra = BarraPeriodo();
    auto *caja = new QWidget(barra);
    caja->setObjectName(QStringLiteral("PnlFiltroFecha"));
    auto *h = new QHBoxLayout(caja);
    h->setContentsMargins(4, 0, 4, 0);
    h->setSpacing(4);
    // The period lives as text in these labels; an empty label means that end has no limit.
    m_pnlFechaIni = PanelFecha(caja, "PnlFechaIni", QStringLiteral("Fecha inicio"));
    m_pnlFechaFin = PanelFecha(caja, "PnlFechaFin", QStringLiteral("Fecha fin"));
    h->addWidget(new QLabel(QStringLiteral("Desde"), caja));
    h->addWidget(m_pnlFechaIni);
    h->addSpacing(4);
    h->addWidget(new QLabel(QStringLiteral("Hasta"), caja));
    h->addWidget(m_pnlFechaFin);
    barra->addWidget(caja);
    // Each button takes its action as the default action, so its icon, tooltip and enabled state
    // follow that action.
    auto boton = [&](const char *nombre, const char *accion) {
        auto *b = new QToolButton(barra);
        b->setObjectName(QString::fromLatin1(nombre));
        b->setDefaultAction(Accion(QString::fromLatin1(accion)));
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        barra->addWidget(b);
    };
    boton("BtnFiltroFecha", "AccFiltrarFecha");
    boton("BtnFiltroAnioActual", "AccFiltrarAnioActual");
    boton("BtnQuitarFiltroFecha", "AccQuitarFiltroFecha");
    TerminarBarra();
    // Starts with no period; this also disables AccQuitarFiltroFecha.
    FijarFechas(QString(), QString());
    // Shows the "only with movements" option and recalculates when it is toggled; the monthly
    // chart keeps this option hidden.
    AtenderSoloConMovimientos();
}

void TFormChartGrupos::FijarFechas(const QString &inicio, const QString &fin)
{
    // Texts that FechaEnBlanco reports as blank become empty, so both the label and Calcular treat
    // that end as unlimited.
    m_pnlFechaIni->setText(FechaEnBlanco(inicio) ? QString() : inicio);
    m_pnlFechaFin->setText(FechaEnBlanco(fin) ? QString() : fin);
    // Clearing the period is allowed as soon as either end has a date.
    Accion(QStringLiteral("AccQuitarFiltroFecha"))
        ->setEnabled(!m_pnlFechaIni->text().isEmpty() || !m_pnlFechaFin->text().isEmpty());
}

void TFormChartGrupos::AccFiltrarFechaExecute()
{
    QString ini = m_pnlFechaIni->text(), fin = m_pnlFechaFin->text();
    // Pedir edits ini and fin in place; if it returns false, the period and the chart stay
    // untouched.
    if (!TFormFiltroFecha::Pedir(ini, fin, this))
        return;
    FijarFechas(ini, fin);
    AccCalcularExecute();
}

void TFormChartGrupos::AccFiltrarAnioActualExecute()
{
    const int anio = AnyoActual();
    // The period runs from the first day to the last day of the current year, in the program's
    // date format.
    FijarFechas(FechaATexto(QDate(anio, 1, 1)), FechaATexto(QDate(anio, 12, 31)));
    AccCalcularExecute();
}

void TFormChartGrupos::AccQuitarFiltroFechaExecute()
{
    FijarFechas(QString(), QString());
    AccCalcularExecute();
}

void TFormChartGrupos::CargarGrupos(qint64 grupo)
{
    // Con clase y grupo, solo ese grupo; con la clase, los suyos.
    QStringList sql{QStringLiteral("select pclase, grupo, grupoabrev, indgrupo from bdgrupos")};
    // Both keys go into the SQL text through QString::number on integers.
    if (grupo >= 0)
        sql << QStringLiteral("where indgrupo = ") + QString::number(grupo);
    else
        sql << QStringLiteral("where pclase = ") + QString::number(LuClase()->Clave());
    sql << QStringLiteral("order by grupo");
    QList<QPair<QString, qint64>> elementos;
    TFormDatos *d = FormDatos();
    tUsoConexion uso(d->DbVelquin);
    tSentencia s(d->DbVelquin, sql.join(QLatin1Char(' ')));
    while (s.Paso())
        elementos.append({s.Texto(1), s.Entero(3)});
    LuGrupo()->CargarElementos(elementos);
}

tResultadoGrafico TFormChartGrupos::Calcular()
{
    tFiltroApuntes f = Filtro();
    // The dates in the labels replace whatever period the base filter carries.
    f.fechaInicio = TextoAFecha(m_pnlFechaIni->text());
    f.fechaFin = TextoAFecha(m_pnlFechaFin->text());
    const tMonedaGrafico moneda{MonedaAlternativa(), Opciones().FactorMonedaAlternativa()};
    TFormDatos &d = *FormDatos();
    // La categoría elegida en su filtro sale siempre, tenga o no movimientos.
    qint64 elegida = -1;
    // Picks the filter key that matches this chart's category; Meses has none, so elegida stays
    // -1.
    switch (m_tipo) {
    case tTipoGrafico::Contas: elegida = f.conta; break;
    case tTipoGrafico::Cuentas: elegida = f.cuenta; break;
    case tTipoGrafico::Clases: elegida = f.clase; break;
    case tTipoGrafico::Grupos: elegida = f.grupo; break;
    case tTipoGrafico::Meses: break;
    }
    // The soloConMovimientos aspect is applied only when no key of this chart's own category is
    // chosen; for example, an account chart filtered to one account still draws that account.
    return CalcularGraficoTotales(d, m_tipo, f, CategoriasGrafico(d, m_tipo, f), moneda,
                                  elegida < 0 && Grafico()->Aspecto().soloConMovimientos);
}

} // namespace velquin
