// Capturas de los gráficos: la elección, las dos ventanas con datos de
// ejemplo, cada tipo de serie y estilo de barra en 2D y en 3D, y el gráfico
// impreso (el PDF pasado a imagen con pdftoppm, si está instalado).
#include <memory>
#include <QDateTime>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "Capturas.h"
#include "core/opciones/Opciones.h"
#include "core/comun/Reloj.h"
#include "core/comun/TextosFijos.h"
#include "core/bd/CrearBaseDatos.h"
#include "core/datos/ApoyoDatos.h"
#include "core/datos/ModuloDatos.h"
#include "gui/graficos/TFormBotoneraChart.h"
#include "gui/graficos/TFormChartMeses.h"
#include "gui/graficos/TFormSelGrafico.h"
#include "gui/graficos/tGrafico.h"

using namespace velquin;

namespace {

// Returns the single value of a query without parameters, as a 64-bit integer.
qint64 Clave(TFormDatos &d, const QString &sql)
{
    tUsoConexion uso(d.DbVelquin);
    return d.DbVelquin.ValorUnico(sql).toLongLong();
}

// Un año entero de nómina, compra, suministros y ocio para que los meses tengan barras.
void AnioDeEjemplo(TFormDatos &d)
{
    // Adds five kinds of entries to contabilidad 1 for each month from 4 to 12, using the first
    // account and the class named "Ingresos y Gastos". Together with the three months from
    // DatosDeEjemplo, this covers the whole year.
    const qint64 cuenta = Clave(d, QStringLiteral("SELECT IndCuenta FROM BdCuentas ORDER BY IndCuenta LIMIT 1"));
    auto grupo = [&](const char *nombre) {
        // The group name is written into the query text itself, not bound as a parameter.
        return Clave(d, QStringLiteral("SELECT IndGrupo FROM BdGrupos WHERE Grupo = '%1'").arg(QString::fromUtf8(nombre)));
    };
    const qint64 clase = Clave(d, QStringLiteral("SELECT IndClase FROM BdClases WHERE Clase = 'Ingresos y Gastos'"));
    struct Mov {
        const char *grupo;
        int tipo, dia;
        qint64 base, variacion;
    };
    const Mov movs[] = {{"Nómina", 0, 28, 215000, 0},         {"Alimentación", 1, 5, 52000, 9000},
                        {"Luz, agua y gas", 1, 12, 9500, 4000}, {"Ocio y vacaciones", 1, 20, 8000, 30000},
                        {"Vivienda", 1, 2, 65000, 0}};
    for (int mes = 4; mes <= 12; ++mes)
        for (const Mov &m : movs) {
            pruebas::DatosApunte a;
            a.conta = 1;
            a.cuenta = cuenta;
            a.clase = clase;
            a.grupo = grupo(m.grupo);
            a.tipo = m.tipo;
            a.fecha = QDate(2024, mes, m.dia);
            // Variación fija por mes para que la imagen no cambie de una vez a otra.
            a.importe = Dinero::DesdeCentimos(m.base + m.variacion * ((mes * 7) % 5) / 4 +
                                              (mes == 7 && m.tipo == 1 && m.base == 8000 ? 120000 : 0));
            a.concepto = QString::fromUtf8(m.grupo);
            pruebas::AnadirApunte(d, a);
        }
}

// The loop index picks both a.estiloBarra and the name here, so this order must follow the style
// values 0 to 6. kTipos likewise follows the type values 0 to 3.
const char *const kEstilos[] = {"Rectangulo", "Piramide", "PiramideInvertida", "Cilindro",
                                "Elipse", "Flecha", "RectanguloGradiente"};
const char *const kTipos[] = {"Barras", "Areas", "Lineas", "Puntos"};

} // namespace

// Builds its own data folder and fixed clock, then captures the chart chooser, both chart windows,
// every series type and bar style in 2D and 3D, a legend variant, and the printed chart.
VELQUIN_CAPTURAS(Graficos)
{
    QTemporaryDir carpeta;
    const QString datos = carpeta.filePath(QStringLiteral("Datos"));
    CrearCarpetaDatosNueva(datos);
    FijarAhora(QDateTime(QDate(2024, 12, 30), QTime(18, 30)));
    auto modulo = std::make_unique<TFormDatos>();
    modulo->FijarCarpetaDatos(datos);
    modulo->Iniciar();
    TFormDatos &d = *modulo;
    capturas::DatosDeEjemplo(d);
    AnioDeEjemplo(d);

    {
        TFormSelGrafico sel;
        capturas::Guardar(&sel, QStringLiteral("TFormSelGrafico"));
    }
    {
        TFormChartMeses v;
        // Both windows use the same filter arguments.
        v.FijarFiltros(1, -1, -1, -1, true);
        v.FijarAnio(2024);
        v.resize(980, 640);
        capturas::Guardar(&v, QStringLiteral("TFormChartMeses"));
        v.reject();
    }
    {
        TFormChartGrupos v(tTipoGrafico::Grupos);
        v.FijarFiltros(1, -1, -1, -1, true);
        v.FijarFechas(QStringLiteral("01/01/2024"), QStringLiteral("31/12/2024"));
        v.resize(980, 640);
        capturas::Guardar(&v, QStringLiteral("TFormChartGrupos"));
        // Copies the aspect, changes it and applies it with FijarAspecto; the same pattern is used
        // below.
        tAspectoGrafico a = v.Grafico()->Aspecto();
        a.paginaUnica = true;
        a.posicionLeyenda = tAspectoGrafico::Abajo;
        v.Grafico()->FijarAspecto(a);
        capturas::Guardar(&v, QStringLiteral("TFormChartGrupos_PaginaUnica"));
        v.reject();
    }

    // Cada tipo de serie y estilo de barra, en 2D y en 3D, sobre el gráfico por meses.
    TFormChartMeses v;
    v.FijarFiltros(1, -1, -1, -1, true);
    v.FijarAnio(2024);
    // The window is shown and rejected only so the chart gets built. The chart widget is then
    // detached to be drawn alone at its own size, and it is reattached at the end.
    v.show();
    v.reject();
    tGrafico &g = *v.Grafico();
    g.setParent(nullptr);
    g.resize(760, 430);
    // Bars produce 7 pictures and each of the three other types produces 1, so there are 10 per
    // view and 20 in total. Because a is reused, non-bar types keep estiloBarra 0.
    for (bool tresD : {false, true}) {
        const QString sufijo = tresD ? QStringLiteral("_3D") : QStringLiteral("_2D");
        tAspectoGrafico a = g.Aspecto();
        a.vista3D = tresD;
        for (int tipo = 0; tipo < 4; ++tipo) {
            a.tipo = tipo;
            for (int estilo = 0; estilo < (tipo == 0 ? 7 : 1); ++estilo) {
                a.estiloBarra = estilo;
                g.FijarAspecto(a);
                // For example: Grafico_Barras_Cilindro_3D, or Grafico_Lineas_2D.
                const QString nombre = QStringLiteral("Grafico_") + QLatin1String(kTipos[tipo]) +
                                       (tipo == 0 ? QLatin1Char('_') + QLatin1String(kEstilos[estilo]) : QString()) +
                                       sufijo;
                capturas::Guardar(&g, nombre);
            }
        }
    }
    // Leyenda con valores a la izquierda, un color por punto y las cuatro escalas.
    {
        tAspectoGrafico a = g.Aspecto();
        a.tipo = tAspectoGrafico::Barras;
        a.estiloBarra = tAspectoGrafico::Cilindro;
        a.vista3D = true;
        a.posicionLeyenda = tAspectoGrafico::Izquierda;
        a.contenidoLeyenda = tAspectoGrafico::Valores;
        a.colorPorPunto = true;
        a.ejeDerecho = a.ejeSuperior = true;
        g.FijarAspecto(a);
        capturas::Guardar(&g, QStringLiteral("Grafico_Leyenda_Valores_Colores"));
    }

    // El gráfico impreso: PDF apaisado pasado a imagen.
    {
        // Clears the extras from the previous picture, so the PDF uses the plain look.
        tAspectoGrafico a = g.Aspecto();
        a.colorPorPunto = false;
        a.ejeDerecho = false;
        a.ejeSuperior = false;
        a.posicionLeyenda = tAspectoGrafico::Derecha;
        a.contenidoLeyenda = tAspectoGrafico::Automatico;
        a.estiloBarra = tAspectoGrafico::Rectangulo;
        g.FijarAspecto(a);
        const QString pdf = carpeta.filePath(QStringLiteral("grafico.pdf"));
        EscribirGraficoPdf(g, TituloPrograma(), pdf);
        // Runs only if pdftoppm is found on the PATH; otherwise there is no printed picture. With
        // -singlefile the output is base plus ".png" with no page number, which is the name read
        // back below.
        const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
        if (!pdftoppm.isEmpty()) {
            const QString base = carpeta.filePath(QStringLiteral("impreso"));
            QProcess::execute(pdftoppm, {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                                         QStringLiteral("-singlefile"), pdf, base});
            capturas::GuardarImagen(QImage(base + QStringLiteral(".png")), QStringLiteral("Grafico_Impreso"));
        }
    }
    // Gives the chart back to its window, so it is destroyed along with v.
    g.setParent(&v);
    FijarAhora(QDateTime());
}
