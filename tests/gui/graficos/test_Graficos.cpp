// Gráficos de los apuntes: el gráfico pintado (páginas, regla del eje de un
// solo punto, bloque de opciones), las dos ventanas con sus filtros, moneda y
// totales, la botonera con sus marcas, la vista maximizada, la impresión en PDF
// sin impresora y el aspecto guardado al cerrar y aplicado al volver a abrir.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolBar>

#include "core/opciones/Opciones.h"
#include "gui/principal/Arranque.h"
#include "gui/graficos/TFormBotoneraChart.h"
#include "gui/graficos/TFormChartMeses.h"
#include "gui/graficos/TFormSelGrafico.h"
#include "gui/graficos/tGrafico.h"
#include "gui/apuntes/ApoyoDiario.h"
#include "gui/apuntes/TFormApuntes.h"

using namespace velquin;
using namespace velquin::pruebas;

namespace {

QList<tSerieGrafico> Series(int puntos, qint64 unidades = 100)
{
    tSerieGrafico a{QStringLiteral("Ingresos"), Qt::blue, true, {}, {}};
    tSerieGrafico b{QStringLiteral("Gastos"), Qt::red, true, {}, {}};
    for (int i = 0; i < puntos; ++i) {
        a.etiquetas << QStringLiteral("C%1").arg(i + 1);
        b.etiquetas << a.etiquetas.last();
        a.valores << Dinero::DesdeUnidades(unidades * (i + 1));
        b.valores << Dinero::DesdeUnidades(unidades / 2);
    }
    return {a, b};
}

QAction *Op(TFormBotoneraChart *b, const char *nombre)
{
    auto *a = b->findChild<QAction *>(QString::fromLatin1(nombre));
    if (!a)
        qWarning("Falta la opción %s", nombre);
    return a;
}

QColor ColorTexto(const QLabel *l)
{
    return l->palette().color(QPalette::WindowText);
}

QList<qint64> Valores(const tSerieGrafico &s)
{
    QList<qint64> r;
    for (Dinero d : s.valores)
        r << d.Diezmilesimas() / Dinero::kEscala;
    return r;
}

} // namespace

class PruebaGraficos : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { PrepararAplicacion(); }

    // Nueve categorías por página; "Página única" las presenta todas y al quitarla vuelve a la 1.
    void paginasYPaginaUnica()
    {
        tGrafico g;
        g.FijarPuntosPorPagina(9);
        g.FijarSeries(Series(10));
        TFormBotoneraChart b(&g, QStringLiteral("Velquin 2.40"));
        QCOMPARE(g.NumPaginas(), 2);
        QCOMPARE(g.PuntosALaVista(), 9);
        QVERIFY(!b.Accion(QStringLiteral("AccPagAnt"))->isEnabled());
        QVERIFY(b.Accion(QStringLiteral("AccPagSig"))->isEnabled());
        b.Accion(QStringLiteral("AccPagSig"))->trigger();
        QCOMPARE(g.Pagina(), 2);
        QCOMPARE(g.PrimerPunto(), 9);
        QCOMPARE(g.PuntosALaVista(), 1);
        QVERIFY(b.Accion(QStringLiteral("AccPagAnt"))->isEnabled());
        QVERIFY(!b.Accion(QStringLiteral("AccPagSig"))->isEnabled());
        Op(&b, "opPaginaUnica")->trigger();
        QVERIFY(g.Aspecto().paginaUnica);
        QCOMPARE(g.NumPaginas(), 1);
        QCOMPARE(g.PuntosALaVista(), 10);
        QVERIFY(!b.Accion(QStringLiteral("AccPagSig"))->isEnabled());
        Op(&b, "opPaginaUnica")->trigger();
        QCOMPARE(g.Pagina(), 1);
        QCOMPARE(g.PuntosALaVista(), 9);
    }

    // Con un solo punto que no es barra, el eje izquierdo llega al doble; con barras es automático.
    void ejeIzquierdoConUnPunto()
    {
        tGrafico g;
        g.FijarSeries(Series(1, 300));
        tAspectoGrafico a = g.Aspecto();
        QCOMPARE(g.MaximoEjeIzquierdo(), 300.0);
        for (int tipo : {tAspectoGrafico::Areas, tAspectoGrafico::Lineas, tAspectoGrafico::Puntos}) {
            a.tipo = tipo;
            g.FijarAspecto(a);
            QCOMPARE(g.MaximoEjeIzquierdo(), 600.0);
        }
        g.FijarSeries(Series(2, 300));
        QCOMPARE(g.MaximoEjeIzquierdo(), 600.0); // automático: el mayor valor, redondeado
        g.FijarSeries(Series(2, 290));
        QCOMPARE(g.MaximoEjeIzquierdo(), 600.0);
    }

    // Franjas bajo un umbral: la escala baja de cero, cada franja sombrea desde su
    // umbral hacia abajo y el punto señalado lleva su círculo y su rótulo. Sin
    // franjas la escala sigue empezando en cero.
    void franjasYPuntoSenalado()
    {
        tSerieGrafico saldo{QStringLiteral("Saldo"), Qt::blue, true, {}, {}};
        for (qint64 v : {300, 100, -250, 50, 400}) {
            saldo.valores << Dinero::DesdeUnidades(v);
            saldo.etiquetas << QString::number(v);
        }
        tGrafico g;
        g.FijarSeries({saldo});
        tAspectoGrafico a = g.Aspecto();
        a.vista3D = false;
        a.etiquetas = false;
        a.leyendaVisible = false;
        QCOMPARE(g.MinimoEjeIzquierdo(), 0.0);
        const QSize t(600, 400);
        auto pintar = [&] {
            QImage imagen(t, QImage::Format_ARGB32);
            QPainter p(&imagen);
            g.Pintar(p, QRectF(QPointF(0, 0), t), tFuentesGrafico::Pantalla(), true);
            return imagen;
        };
        g.FijarFranjas({{Dinero::DesdeUnidades(200), QColor(230, 160, 40)}, {Dinero(), QColor(210, 40, 40)}});
        g.FijarPuntoSenalado({0, 2, QStringLiteral("Más bajo")});
        QCOMPARE(g.MinimoEjeIzquierdo(), -250.0);
        for (int tipo : {tAspectoGrafico::Areas, tAspectoGrafico::Lineas, tAspectoGrafico::Puntos}) {
            a.tipo = tipo;
            g.FijarAspecto(a);
            const QImage imagen = pintar();
            const QList<QRectF> f = g.FranjasPintadas();
            QCOMPARE(f.size(), 2);
            // El colchón queda por encima del cero, y el cero dentro del gráfico.
            QVERIFY(f[0].top() < f[1].top());
            QVERIFY(f[1].height() > 20);
            QCOMPARE(f[0].bottom(), f[1].bottom());
            // El punto señalado está bajo cero y su rótulo dentro de la imagen.
            const QPointF punto = g.PuntoSenaladoPintado();
            QVERIFY(punto.y() > f[1].top() && punto.y() < f[1].bottom());
            QCOMPARE(g.RotuloPintado().texto, QStringLiteral("Más bajo"));
            QVERIFY(!g.RotuloPintado().caja.isEmpty());
            QVERIFY(QRectF(QPointF(0, 0), t).contains(g.RotuloPintado().caja));
            // Bajo cero se ve rojizo; por encima del colchón, blanco.
            const QColor abajo = imagen.pixelColor(int(f[1].left()) + 2, int(f[1].bottom()) - 3);
            QVERIFY2(abajo.red() > abajo.green() + 40, qPrintable(abajo.name()));
            const QColor arriba = imagen.pixelColor(int(f[0].left()) + 2, int(f[0].top()) - 6);
            QCOMPARE(arriba, QColor(Qt::white));
        }
        // Sin franjas ni punto: la escala empieza en cero y no se pinta nada de más.
        g.FijarFranjas({});
        g.FijarPuntoSenalado({});
        QCOMPARE(g.MinimoEjeIzquierdo(), 0.0);
        pintar();
        QVERIFY(g.FranjasPintadas().isEmpty());
        QVERIFY(g.RotuloPintado().caja.isEmpty());
    }

    // El bloque de gráfico guarda cada opción como 0 o 255 y se aplica igual; sin marca no se aplica nada.
    void bloqueDeOpcionesIdaYVuelta()
    {
        QByteArray datos(200, '\0');
        tBloqueGrafico bloque(datos, 10);
        tGrafico g;
        const tAspectoGrafico inicial = g.Aspecto();
        g.RestaurarOpciones(bloque); // sin guardar: nada cambia
        QCOMPARE(g.Aspecto(), inicial);
        tAspectoGrafico a;
        a.vista3D = false;
        a.etiquetas = false;
        a.leyendaVisible = false;
        a.tituloVisible = false;
        a.pieVisible = false;
        a.colorPorPunto = true;
        a.ejeIzquierdo = false;
        a.ejeDerecho = true;
        a.ejeSuperior = true;
        a.paginaUnica = true;
        a.tipo = tAspectoGrafico::Barras;
        a.estiloBarra = tAspectoGrafico::Cilindro;
        a.posicionLeyenda = tAspectoGrafico::Abajo;
        a.contenidoLeyenda = tAspectoGrafico::Valores;
        a.soloConMovimientos = false;
        QVERIFY(inicial.soloConMovimientos); // por omisión, sin las categorías vacías
        g.FijarAspecto(a);
        g.GuardarOpciones(bloque);
        QCOMPARE(quint8(datos[10]), quint8(255));
        QCOMPARE(quint8(datos[10 + tBloqueGrafico::kConSinMovimientos]), quint8(255));
        QCOMPARE(quint8(datos[10 + tBloqueGrafico::kVista3D]), quint8(0));
        QCOMPARE(quint8(datos[10 + tBloqueGrafico::kColorPorPunto]), quint8(255));
        QCOMPARE(quint8(datos[10 + tBloqueGrafico::kEstiloBarra]), quint8(tAspectoGrafico::Cilindro));
        tGrafico h;
        h.RestaurarOpciones(bloque);
        QCOMPARE(h.Aspecto(), a);
        // Un tipo de serie que no se dibuja (tarta) se queda en barras.
        datos[10 + tBloqueGrafico::kTipoSerie] = char(tBloqueGrafico::SerieTarta);
        tGrafico t;
        t.RestaurarOpciones(bloque);
        QCOMPARE(t.Aspecto().tipo, int(tAspectoGrafico::Barras));
    }

    // Marcas de valor: ninguna en un valor nulo, y sus cajas nunca se pisan, sea cual sea el
    // tipo, el tamaño o el número de puntos; en un gráfico de tamaño normal salen todas.
    void marcasSinCerosNiSolapes()
    {
        // Ingresos y gastos parecidos en meses alternos, con meses vacíos entre medias.
        tSerieGrafico ingresos{QStringLiteral("Ingresos"), Qt::blue, true, {}, {}};
        tSerieGrafico gastos{QStringLiteral("Gastos"), Qt::red, true, {}, {}};
        int conValor = 0;
        for (int i = 0; i < 30; ++i) {
            ingresos.etiquetas << QStringLiteral("M%1").arg(i + 1);
            gastos.etiquetas << ingresos.etiquetas.last();
            ingresos.valores << (i % 3 == 2 ? Dinero() : Dinero::DesdeCentimos(123456789 + i * 1000));
            gastos.valores << (i % 4 == 3 ? Dinero() : Dinero::DesdeCentimos(120000000 + i * 777));
            if (i < 12)
                conValor += int(!ingresos.valores.last().EsCero()) + int(!gastos.valores.last().EsCero());
        }
        tGrafico g;
        g.FijarSeries({ingresos, gastos});
        g.FijarFormatoValores(QStringLiteral("#,##0.00"));
        const QSize tamanos[] = {{900, 500}, {640, 380}, {420, 300}, {260, 200}};
        for (int tipo : {tAspectoGrafico::Barras, tAspectoGrafico::Areas, tAspectoGrafico::Lineas, tAspectoGrafico::Puntos})
            for (bool tresD : {false, true})
                for (bool unica : {false, true})
                    for (const QSize &t : tamanos) {
                        tAspectoGrafico a = g.Aspecto();
                        a.tipo = tipo;
                        a.vista3D = tresD;
                        a.paginaUnica = unica;
                        g.FijarAspecto(a);
                        QImage imagen(t, QImage::Format_ARGB32);
                        QPainter p(&imagen);
                        g.Pintar(p, QRectF(QPointF(0, 0), t), tFuentesGrafico::Pantalla(), true);
                        p.end();
                        const auto &m = g.MarcasPintadas();
                        const QString caso = QStringLiteral("tipo %1 3D %2 única %3 %4x%5")
                                                 .arg(tipo).arg(tresD).arg(unica).arg(t.width()).arg(t.height());
                        for (int i = 0; i < m.size(); ++i) {
                            QVERIFY2(m[i].texto != QStringLiteral("0,00"), qPrintable(caso));
                            QVERIFY2(QRectF(QPointF(0, 0), t).contains(m[i].caja), qPrintable(caso));
                            for (int j = i + 1; j < m.size(); ++j)
                                QVERIFY2(!m[i].caja.intersects(m[j].caja),
                                         qPrintable(caso + QStringLiteral(": ") + m[i].texto + QStringLiteral(" / ") + m[j].texto));
                        }
                        if (!unica && t.width() >= 900)
                            QCOMPARE(m.size(), conValor);
                    }
    }

    // Las marcas de la botonera siguen al gráfico; cada tipo y estilo se aplica a todas las series.
    void botoneraYMarcas()
    {
        tGrafico g;
        g.FijarSeries(Series(3));
        TFormBotoneraChart b(&g, QStringLiteral("Velquin 2.40"));
        struct Caso {
            const char *opcion;
            int tipo, estilo;
        };
        const Caso casos[] = {{"opPiramide", 0, 1}, {"opPiramideInvertida", 0, 2}, {"opCilindro", 0, 3},
                              {"opElipse", 0, 4},   {"opFlecha", 0, 5},            {"opRectanguloGradiente", 0, 6},
                              {"opAreas", 1, -1},   {"opLineas", 2, -1},           {"opPuntos", 3, -1},
                              {"opRectangulo", 0, 0}};
        for (const Caso &c : casos) {
            Op(&b, c.opcion)->trigger();
            QCOMPARE(g.Aspecto().tipo, c.tipo);
            if (c.estilo >= 0)
                QCOMPARE(g.Aspecto().estiloBarra, c.estilo);
            QVERIFY2(Op(&b, c.opcion)->isChecked(), c.opcion);
        }
        b.Accion(QStringLiteral("Acc3D"))->trigger();
        QCOMPARE(g.Aspecto().vista3D, false);
        b.Accion(QStringLiteral("AccEtiquetas"))->trigger();
        QCOMPARE(g.Aspecto().etiquetas, false);
        Op(&b, "opLeyendaArriba")->trigger();
        Op(&b, "opLeyendaNombres")->trigger();
        Op(&b, "opLeyendaVisible")->trigger();
        QCOMPARE(g.Aspecto().posicionLeyenda, int(tAspectoGrafico::Arriba));
        QCOMPARE(g.Aspecto().contenidoLeyenda, int(tAspectoGrafico::Nombres));
        QVERIFY(!g.Aspecto().leyendaVisible);
        // Un cambio hecho fuera de la botonera (el bloque guardado) mueve sus marcas.
        tAspectoGrafico a = g.Aspecto();
        a.vista3D = true;
        a.tipo = tAspectoGrafico::Lineas;
        a.ejeDerecho = true;
        a.tituloVisible = false;
        g.FijarAspecto(a);
        QVERIFY(b.Accion(QStringLiteral("Acc3D"))->isChecked());
        QVERIFY(Op(&b, "opLineas")->isChecked() && !Op(&b, "opRectangulo")->isChecked());
        QVERIFY(Op(&b, "opEscalaDerecha")->isChecked());
        QVERIFY(!Op(&b, "opTituloVisible")->isChecked());
        // El menú emergente en su orden, con Maximizar por defecto.
        QStringList nombres;
        for (QAction *x : b.PopMenu()->actions())
            nombres << (x->isSeparator() ? QStringLiteral("-") : x->objectName());
        QCOMPARE(nombres, (QStringList{"AccPagAnt", "AccPagSig", "AccTipoGrafico", "AccLeyenda", "AccParametros", "Acc3D",
                                       "AccEtiquetas", "AccPrint", "-", "AccVisible", "-", "AccMaximizar"}));
        QCOMPARE(b.PopMenu()->defaultAction(), b.Accion(QStringLiteral("AccMaximizar")));
        // Los botones se ocultan y vuelven.
        b.show();
        b.Accion(QStringLiteral("AccVisible"))->trigger();
        QVERIFY(!b.Barra()->isVisible());
        b.Accion(QStringLiteral("AccVisible"))->trigger();
        QVERIFY(b.Barra()->isVisible());
    }

    // Ventana por meses: filtros del diario, año, totales con su color, moneda alternativa y filtros.
    void ventanaPorMeses()
    {
        EntornoDiario e;
        Respondedor r;
        Opciones().FijarPresentarMonedaAlternativa(true);
        Opciones().FijarSimboloMonedaAlternativa(QStringLiteral("Pts"));
        Opciones().FijarDecimalesMonedaAlternativa(0);
        Opciones().FijarFactorMonedaAlternativa(2.5);
        e.Mov(e.banco, e.nomina, QDate(2025, 3, 10), 0, 10000);
        e.Mov(e.caja, e.comida, QDate(2025, 3, 11), 1, 4000);
        e.Mov(e.banco, e.luz, QDate(2025, 7, 1), 1, 9000);
        e.Mov(e.banco, e.traspasos, QDate(2025, 8, 1), 0, 50000);
        TFormChartMeses v;
        v.FijarFiltros(-1, -1, -1, -1, true);
        v.FijarAnio(2025);
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        QCOMPARE(v.Grafico()->Series()[0].etiquetas.first(), QStringLiteral("Ene-25"));
        QCOMPARE(Valores(v.Grafico()->Series()[0]), (QList<qint64>{0, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
        QCOMPARE(Valores(v.Grafico()->Series()[1]), (QList<qint64>{0, 0, 40, 0, 0, 0, 90, 0, 0, 0, 0, 0}));
        QCOMPARE(v.PnlIngresos()->text(), QStringLiteral("100,00 €"));
        QCOMPARE(v.PnlDiferencia()->text(), QStringLiteral("-30,00 €"));
        QCOMPARE(ColorTexto(v.PnlDiferencia()), QColor(255, 0, 0));
        QCOMPARE(v.Grafico()->Titulo(), QStringLiteral("Ingresos y gastos por meses"));
        // Los traspasos a la vista cambian el cálculo y la diferencia pasa a azul marino.
        v.Accion(QStringLiteral("AccFiltrarTraspasos"))->trigger();
        QCOMPARE(v.PnlIngresos()->text(), QStringLiteral("600,00 €"));
        QCOMPARE(ColorTexto(v.PnlDiferencia()), QColor(0, 0, 128));
        // Moneda alternativa: valores y totales por el factor, con su identificador y decimales.
        QCOMPARE(v.CbMoneda()->count(), 2);
        QCOMPARE(v.CbMoneda()->itemText(1), QStringLiteral("Pts"));
        v.CbMoneda()->setCurrentIndex(1);
        Q_EMIT v.CbMoneda()->activated(1);
        QCOMPARE(v.Grafico()->Series()[0].valores[2], Dinero::DesdeUnidades(250));
        QCOMPARE(v.PnlIngresos()->text(), QStringLiteral("1.500 Pts"));
        QCOMPARE(v.Grafico()->FormatoValores(), QStringLiteral("#,##0."));
        // Ocultar los ingresos no vuelve a calcular.
        const tResultadoGrafico antes = v.Resultado();
        e.Mov(e.banco, e.nomina, QDate(2025, 3, 12), 0, 10000);
        v.Accion(QStringLiteral("AccIngresos"))->trigger();
        QVERIFY(!v.Grafico()->Series()[0].visible);
        QCOMPARE(v.Resultado().totalIngresos, antes.totalIngresos);
        // Año con su lista y su botón; otro año sin apuntes: doce ceros y diferencia cero en azul marino.
        QCOMPARE(v.CbAnio()->itemText(0), QStringLiteral(" 1899"));
        QCOMPARE(v.CbAnio()->itemData(v.CbAnio()->count() - 1).toInt(), 2024 + 100);
        v.FijarAnio(2030);
        Q_EMIT v.CbAnio()->activated(v.CbAnio()->currentIndex());
        QCOMPARE(Valores(v.Grafico()->Series()[1]), QList<qint64>(12, 0));
        QCOMPARE(v.PnlDiferencia()->text(), QStringLiteral("0 Pts"));
        QCOMPARE(ColorTexto(v.PnlDiferencia()), QColor(0, 0, 128));
        // Clase y grupo: el grupo solo con clase; quitar la clase vacía y apaga el grupo.
        QVERIFY(!v.LuGrupo()->isEnabled());
        v.FijarAnio(2025);
        Elegir(v.LuClase(), e.general);
        QVERIFY(v.LuGrupo()->isEnabled());
        QVERIFY(v.LuGrupo()->findData(e.traspasos) < 0);
        Elegir(v.LuGrupo(), e.luz);
        QVERIFY(v.Accion(QStringLiteral("AccQuitarFiltroGrupo"))->isEnabled());
        QCOMPARE(v.Resultado().totalGastos, Dinero::DesdeCentimos(9000 * 25 / 10));
        v.Accion(QStringLiteral("AccQuitarFiltroClase"))->trigger();
        QVERIFY(!v.LuGrupo()->isEnabled());
        QVERIFY(!v.LuGrupo()->HayClave());
        QVERIFY(!v.Accion(QStringLiteral("AccQuitarFiltroGrupo"))->isEnabled());
        QVERIFY(!v.Accion(QStringLiteral("AccQuitarFiltroClase"))->isEnabled());
        v.close();
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
        Opciones().FijarPresentarMonedaAlternativa(false);
    }

    // Aspecto y posición se guardan al cerrar y se aplican al volver a abrir.
    void aspectoGuardadoAlCerrar()
    {
        EntornoDiario e;
        Respondedor r;
        Opciones().FijarRecordarVentanas(true);
        e.Mov(e.banco, e.nomina, QDate(2024, 1, 10), 0, 10000);
        tAspectoGrafico guardado;
        int ancho = 0;
        {
            TFormChartGrupos v(tTipoGrafico::Cuentas);
            v.show();
            QVERIFY(QTest::qWaitForWindowExposed(&v));
            TFormBotoneraChart *b = v.Botonera();
            Op(b, "opLineas")->trigger();
            b->Accion(QStringLiteral("Acc3D"))->trigger();
            Op(b, "opLeyendaIzquierda")->trigger();
            Op(b, "opEscalaArriba")->trigger();
            b->Accion(QStringLiteral("AccVisible"))->trigger();
            v.setGeometry(10, 20, 760, 540);
            ancho = v.width();
            guardado = v.Grafico()->Aspecto();
            v.Accion(QStringLiteral("AccSalir"))->trigger();
        }
        const tBloqueGrafico bloque = Opciones().GraficoGrupos();
        QVERIFY(bloque.Guardado());
        QCOMPARE(bloque.TipoSerie(), quint8(tBloqueGrafico::SerieLineas));
        QVERIFY(!bloque.Vista3D());
        QVERIFY(bloque.EjeSuperiorVisible());
        QCOMPARE(bloque.AlineacionLeyenda(), quint8(0));
        QVERIFY(bloque.OpcionPropia()); // la barra de la botonera, oculta
        QCOMPARE(int(bloque.Ancho()), ancho);
        QVERIFY(!Opciones().GraficoMensual().Guardado());
        TFormChartGrupos otra(tTipoGrafico::Clases);
        otra.show();
        QVERIFY(QTest::qWaitForWindowExposed(&otra));
        QCOMPARE(otra.Grafico()->Aspecto(), guardado);
        QVERIFY(!otra.Botonera()->BotonesVisibles());
        QVERIFY(!otra.Botonera()->Barra()->isVisible());
        QVERIFY(otra.Botonera()->findChild<QAction *>(QStringLiteral("opLineas"))->isChecked());
        QCOMPARE(otra.width(), ancho);
        otra.close();
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Totales: fechas, filtro de cuenta (una categoría) y la lista de grupos de la consulta propia.
    void ventanaDeTotales()
    {
        EntornoDiario e;
        Respondedor r;
        e.Mov(e.banco, e.nomina, QDate(2024, 1, 10), 0, 10000);
        e.Mov(e.caja, e.comida, QDate(2024, 2, 10), 1, 2500);
        e.Mov(e.caja, e.comida, QDate(2023, 2, 10), 1, 7700);
        TFormChartGrupos v(tTipoGrafico::Cuentas);
        v.FijarFiltros(-1, e.caja, -1, -1, false);
        v.FijarFechas(QStringLiteral("01/01/2024"), QString());
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        QCOMPARE(v.Grafico()->Series()[1].etiquetas, QStringList{QStringLiteral("Caja")});
        QCOMPARE(v.PnlGastos()->text(), QStringLiteral("25,00 €"));
        QVERIFY(v.Accion(QStringLiteral("AccQuitarFiltroFecha"))->isEnabled());
        v.Accion(QStringLiteral("AccQuitarFiltroFecha"))->trigger();
        QVERIFY(!v.Accion(QStringLiteral("AccQuitarFiltroFecha"))->isEnabled());
        QCOMPARE(v.PnlGastos()->text(), QStringLiteral("102,00 €"));
        v.Accion(QStringLiteral("AccFiltrarAnioActual"))->trigger();
        QCOMPARE(v.PnlFechaIni()->text(), QStringLiteral("01/01/2024"));
        QCOMPARE(v.PnlFechaFin()->text(), QStringLiteral("31/12/2024"));
        v.Accion(QStringLiteral("AccQuitarFiltroCuenta"))->trigger();
        // La tarjeta no tiene apuntes en 2024: no sale mientras "Solo con movimientos" está puesto.
        QCOMPARE(v.Grafico()->Series()[0].etiquetas, (QStringList{"Banco", "Caja"}));
        QCOMPARE(v.PnlIngresos()->text(), QStringLiteral("100,00 €"));
        QAction *solo = Op(v.Botonera(), "opSoloConMovimientos");
        QVERIFY(solo->isVisible() && solo->isChecked());
        solo->trigger();
        QCOMPARE(v.Grafico()->Series()[0].etiquetas, (QStringList{"Banco", "Caja", "Tarjeta"}));
        QCOMPARE(v.Grafico()->Series()[1].etiquetas, (QStringList{"Banco", "Caja", "Tarjeta"}));
        QCOMPARE(v.PnlIngresos()->text(), QStringLiteral("100,00 €"));
        v.close();
        // Se guarda con el aspecto y vuelve al abrir otra vez; con el filtro de una cuenta sin
        // movimientos, esa cuenta sale igualmente.
        QVERIFY(Opciones().GraficoGrupos().ConSinMovimientos());
        {
            TFormChartGrupos otra(tTipoGrafico::Cuentas);
            otra.FijarFechas(QStringLiteral("01/01/2024"), QString());
            otra.show();
            QVERIFY(QTest::qWaitForWindowExposed(&otra));
            QVERIFY(!Op(otra.Botonera(), "opSoloConMovimientos")->isChecked());
            QCOMPARE(otra.Grafico()->Series()[0].etiquetas.size(), 3);
            Op(otra.Botonera(), "opSoloConMovimientos")->trigger();
            QCOMPARE(otra.Grafico()->Series()[0].etiquetas, (QStringList{"Banco", "Caja"}));
            Elegir(otra.LuCuenta(), e.tarjeta);
            QCOMPARE(otra.Grafico()->Series()[0].etiquetas, QStringList{QStringLiteral("Tarjeta")});
            otra.close();
        }
        QVERIFY(!Opciones().GraficoGrupos().ConSinMovimientos());
        {
            TFormChartMeses meses;
            QVERIFY(!Op(meses.Botonera(), "opSoloConMovimientos")->isVisible());
        }

        TFormChartGrupos g(tTipoGrafico::Grupos);
        g.FijarFiltros(-1, -1, e.general, e.comida, false);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        QCOMPARE(g.LuGrupo()->count(), 1);
        QCOMPARE(g.Grafico()->Series()[1].etiquetas, QStringList{QStringLiteral("Alimentac.")});
        g.Accion(QStringLiteral("AccQuitarFiltroGrupo"))->trigger();
        QCOMPARE(g.LuGrupo()->count(), 16);
        // Solo los dos grupos con apuntes: una página; con todos, dos.
        QCOMPARE(g.Grafico()->Series()[0].etiquetas.size(), 2);
        QCOMPARE(g.Grafico()->NumPaginas(), 1);
        Op(g.Botonera(), "opSoloConMovimientos")->trigger();
        QCOMPARE(g.Grafico()->NumPaginas(), 2);
        g.close();
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Imprimir pide confirmación y, sin impresora, un fichero PDF; "No" no imprime nada.
    void imprimirEnPdf()
    {
        EntornoDiario e;
        Respondedor r;
        TFormChartMeses v;
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        const QString ruta = e.carpeta.Carpeta() + QStringLiteral("/grafico");
        r.Responder(false);
        v.Botonera()->Accion(QStringLiteral("AccPrint"))->trigger();
        QVERIFY(!QFile::exists(ruta + QStringLiteral(".pdf")));
        QCOMPARE(r.Ultimo().texto, QStringLiteral("¿Desea imprimir el gráfico?"));
        QCOMPARE(r.Ultimo().titulo, QStringLiteral("Imprimir"));
        r.Responder(true).ResponderDialogo(ruta);
        v.Botonera()->Accion(QStringLiteral("AccPrint"))->trigger();
        QFile pdf(ruta + QStringLiteral(".pdf"));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.read(5) == "%PDF-");
        v.close();
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // La vista maximizada se lleva el gráfico y la botonera y los devuelve al cerrarse.
    void vistaMaximizada()
    {
        EntornoDiario e;
        Respondedor r;
        TFormChartMeses v;
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        tGrafico *g = v.Grafico();
        QWidget *padre = g->parentWidget();
        bool vista = false;
        QTimer::singleShot(0, [&] {
            QDialog *m = v.Botonera()->VentanaMaximizada();
            vista = m && g->window() == m && m->windowTitle() == g->toolTip() && g->Fuentes().titulo == 10 &&
                    v.Botonera()->Accion(QStringLiteral("AccMaximizar"))->text() == QStringLiteral("&Restaurar el gráfico");
            v.Botonera()->Accion(QStringLiteral("AccMaximizar"))->trigger();
        });
        Q_EMIT g->DobleClic();
        QVERIFY(vista);
        QCOMPARE(g->parentWidget(), padre);
        QCOMPARE(g->window(), static_cast<QWidget *>(&v));
        QCOMPARE(g->Fuentes().titulo, 8.0);
        QCOMPARE(v.Botonera()->Accion(QStringLiteral("AccMaximizar"))->text(), QStringLiteral("Maximiza&r el gráfico"));
        v.close();
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Desde el diario: sin apuntes avisa; con ellos elige el gráfico y le pasa los filtros.
    void desdeElDiario()
    {
        EntornoDiario e;
        Respondedor r;
        {
            TFormApuntes vacio;
            vacio.show();
            r.Responder();
            vacio.Accion(QStringLiteral("AccGraficos"))->trigger();
            QCOMPARE(r.Ultimo().titulo, QStringLiteral("Presentar gráfico apuntes"));
            QCOMPARE(r.Ultimo().texto, QStringLiteral("No hay registros de datos disponibles."));
            r.Olvidar();
        }
        e.Mov(e.banco, e.nomina, QDate(2024, 5, 10), 0, 10000);
        TFormApuntes v;
        v.show();
        Elegir(v.LuConta(), 1);
        Elegir(v.LuCuenta(), e.banco);
        v.Accion(QStringLiteral("AccFiltroTraspasos"))->trigger();
        v.Accion(QStringLiteral("AccFiltrarAnioActual"))->trigger();
        bool meses = false, totales = false;
        // Las ventanas de gráficos se atienden cuando aparecen, tras cerrarse la de elegir.
        QTimer reloj;
        reloj.setInterval(5);
        connect(&reloj, &QTimer::timeout, [&] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w || !w->isVisible())
                return;
            if (auto *m = qobject_cast<TFormChartMeses *>(w)) {
                meses = m->Anio() == 2024 && m->LuCuenta()->Clave() == e.banco &&
                        m->Accion(QStringLiteral("AccFiltrarTraspasos"))->isChecked() &&
                        m->PnlIngresos()->text() == QStringLiteral("100,00 €");
                m->close();
            } else if (auto *t = qobject_cast<TFormChartGrupos *>(w)) {
                totales = t->Tipo() == tTipoGrafico::Cuentas &&
                          t->PnlFechaIni()->text() == QStringLiteral("01/01/2024") &&
                          t->PnlFechaFin()->text() == QStringLiteral("31/12/2024") &&
                          t->LuCuenta()->Clave() == e.banco;
                t->close();
            }
        });
        reloj.start();
        for (int eleccion : {0, 2}) {
            QVERIFY(ConVentanaModal<TFormSelGrafico>([&] { v.Accion(QStringLiteral("AccGraficos"))->trigger(); },
                                                     [&](TFormSelGrafico *s) {
                                                         QVERIFY(s->Opcion(0)->isChecked());
                                                         QCOMPARE(QApplication::focusWidget(),
                                                                  static_cast<QWidget *>(s->BtnCancelar()));
                                                         s->Opcion(eleccion)->setChecked(true);
                                                         s->BtnAceptar()->click();
                                                     }));
        }
        reloj.stop();
        QVERIFY(meses);
        QVERIFY(totales);
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }
};

QTEST_MAIN(PruebaGraficos)
#include "test_Graficos.moc"
