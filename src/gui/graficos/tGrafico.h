#pragma once
// Gráfico de barras, áreas, líneas o puntos pintado con QPainter: dos series
// (ingresos y gastos) con sus etiquetas, vista 3D, leyenda, marcas de valor,
// título y pie, cuatro ejes y paginación. La misma pintura sirve para la
// pantalla, la impresora y el PDF; los importes llegan en punto fijo y solo se
// pasan a coma flotante al dibujar.
#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include "core/comun/Dinero.h"

class QPainter;

namespace velquin {

class tBloqueGrafico;

struct tSerieGrafico {
    QString nombre;
    QColor color;
    bool visible = true;
    QStringList etiquetas;
    QList<Dinero> valores;
};

// Franja sombreada bajo un valor (bajo cero, bajo un colchón), con su raya.
struct tFranjaGrafico {
    Dinero umbral;
    QColor color;
};

// Punto de una serie señalado con un círculo y un rótulo (el más bajo, por ejemplo).
struct tPuntoSenalado {
    int serie = -1;
    int punto = -1;
    QString texto;
};

// Aspecto del gráfico: lo que guarda el bloque de gráfico de las opciones.
struct tAspectoGrafico {
    enum Tipo { Barras = 0, Areas = 1, Lineas = 2, Puntos = 3 };
    enum Estilo { Rectangulo = 0, Piramide, PiramideInvertida, Cilindro, Elipse, Flecha, RectanguloGradiente };
    enum Posicion { Izquierda = 0, Derecha = 1, Arriba = 2, Abajo = 3 };
    enum Contenido { Automatico = 0, Nombres = 1, Valores = 2 };

    bool vista3D = true;
    bool etiquetas = true;
    bool leyendaVisible = true;
    bool tituloVisible = true;
    bool pieVisible = true;
    bool colorPorPunto = false;
    bool ejesVisibles = true;
    bool ejeIzquierdo = true;
    bool ejeDerecho = false;
    bool ejeSuperior = false;
    bool ejeInferior = true;
    bool paginaUnica = false;
    // Gráfico de totales: sin las categorías que no tienen movimientos en el periodo.
    bool soloConMovimientos = true;
    int tipo = Barras;
    int estiloBarra = Rectangulo;
    int posicionLeyenda = Derecha;
    int contenidoLeyenda = Automatico;

    bool operator==(const tAspectoGrafico &) const = default;
};

// Tamaños de letra en puntos: la pantalla usa los pequeños; la impresión y la
// vista maximizada, los grandes.
struct tFuentesGrafico {
    double titulo = 8, ejes = 8, leyenda = 8, marcas = 7;
    double profundidad3D = 0.15; // fondo 3D, en proporción del ancho de una categoría
    bool ejeSuperiorSinEtiquetas = false;
    static tFuentesGrafico Pantalla() { return {}; }
    static tFuentesGrafico Ampliadas() { return {10, 9, 9, 8, 0.25, false}; }
};

class tGrafico : public QWidget {
    Q_OBJECT
public:
    explicit tGrafico(QWidget *padre = nullptr);

    // Series (se conservan el aspecto y la visibilidad de cada una).
    void FijarSeries(const QList<tSerieGrafico> &series);
    const QList<tSerieGrafico> &Series() const { return m_series; }
    void FijarSerieVisible(int serie, bool visible);
    // Formato de las marcas de valor ("#,##0.00").
    void FijarFormatoValores(const QString &patron);
    QString FormatoValores() const { return m_formato; }

    void FijarTitulo(const QString &titulo);
    QString Titulo() const { return m_titulo; }
    void FijarPie(const QString &pie);
    QString Pie() const { return m_pie; }

    const tAspectoGrafico &Aspecto() const { return m_aspecto; }
    void FijarAspecto(const tAspectoGrafico &aspecto);
    // Aplica y lee el bloque de gráfico de las opciones (sin la posición de la ventana).
    void RestaurarOpciones(const tBloqueGrafico &bloque);
    void GuardarOpciones(tBloqueGrafico &bloque) const;

    // Puntos por página propios del gráfico (12 meses o 9 categorías).
    void FijarPuntosPorPagina(int puntos);
    int PuntosPorPagina() const { return m_puntosPorPagina; }
    int NumPuntos() const;
    int Pagina() const { return m_pagina; } // desde 1
    int NumPaginas() const;
    void FijarPagina(int pagina);
    // Primer punto y número de puntos de la página a la vista.
    int PrimerPunto() const;
    int PuntosALaVista() const;
    // Máximo del eje izquierdo (automático o la regla de un solo punto).
    double MaximoEjeIzquierdo() const;
    // Mínimo del eje izquierdo: 0, salvo con franjas, que lo bajan hasta el valor
    // o el umbral más bajo (sin redondear).
    double MinimoEjeIzquierdo() const;

    // Franjas bajo un umbral; con alguna, la escala alcanza los negativos y los umbrales.
    void FijarFranjas(const QList<tFranjaGrafico> &franjas);
    const QList<tFranjaGrafico> &Franjas() const { return m_franjas; }
    // Punto señalado (serie < 0: ninguno).
    void FijarPuntoSenalado(const tPuntoSenalado &punto);
    const tPuntoSenalado &PuntoSenalado() const { return m_senalado; }

    // Letras de la pantalla (pequeñas) o ampliadas (vista maximizada).
    void FijarFuentes(const tFuentesGrafico &fuentes);
    const tFuentesGrafico &Fuentes() const { return m_fuentes; }

    // Pinta el gráfico en el rectángulo (pantalla, impresora o PDF).
    void Pintar(QPainter &p, const QRectF &area, const tFuentesGrafico &fuentes, bool fondoBlanco) const;

    // Marcas de valor de la última pintura: su caja y su texto.
    struct tMarcaPintada {
        QRectF caja;
        QString texto;
    };
    const QList<tMarcaPintada> &MarcasPintadas() const { return m_marcasPintadas; }
    // Franjas de la última pintura (en su orden) y el punto señalado con su rótulo.
    const QList<QRectF> &FranjasPintadas() const { return m_franjasPintadas; }
    const tMarcaPintada &RotuloPintado() const { return m_rotuloPintado; }
    QPointF PuntoSenaladoPintado() const { return m_puntoPintado; }

Q_SIGNALS:
    // Tras cualquier cambio de aspecto, página o datos.
    void Cambiado();
    void DobleClic();

protected:
    void paintEvent(QPaintEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;

private:
    void Avisar();

    QList<tSerieGrafico> m_series;
    tAspectoGrafico m_aspecto;
    QString m_formato = QStringLiteral("#,##0.00");
    QString m_titulo;
    QString m_pie;
    tFuentesGrafico m_fuentes;
    int m_puntosPorPagina = 12;
    int m_pagina = 1;
    QList<tFranjaGrafico> m_franjas;
    tPuntoSenalado m_senalado;
    mutable QList<tMarcaPintada> m_marcasPintadas;
    mutable QList<QRectF> m_franjasPintadas;
    mutable tMarcaPintada m_rotuloPintado;
    mutable QPointF m_puntoPintado;
};

// Coloca las cajas de las marcas de valor (tamaños y puntos de la serie, en el
// mismo orden) para que ninguna pise a otra: cada una va sobre su punto, a
// `separacion` de él, y si choca con otra ya puesta sube por encima; si no cabe
// dentro de `limite` por arriba, baja por debajo de su punto. La que no cabe de
// ninguna forma se queda sin poner (caja vacía).
QList<QRectF> ColocarMarcas(const QList<QSizeF> &tamanos, const QList<QPointF> &puntos, double separacion,
                            const QRectF &limite);

// Texto del pie impreso: una línea en blanco y después el título del programa,
// cuatro blancos, el día de la semana, la fecha y la hora.
QString PieImpresionGrafico(const QString &tituloPrograma, const QDateTime &ahora);

} // namespace velquin
