#pragma once
// Cuadrícula de un mes: fila de nombres de los días y hasta seis filas de días;
// fines de semana en su color, el día elegido resaltado y hoy rodeado en rojo.
#include <QColor>
#include <QDate>
#include <QLocale>
#include <QPoint>
#include <QRect>
#include <QWidget>

namespace velquin {

class tCalendario2000 : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumnas = 7;
    static constexpr int kFilas = 7; // la 0 es la de los nombres

    explicit tCalendario2000(QWidget *padre = nullptr);

    QColor ColorFontFiesta;        // color de los días de las columnas de fin de semana
    bool fMarcarDiaSelec = true;   // el día elegido se dibuja resaltado

    // Primer día de la semana y nombres de los días según la configuración regional.
    void AplicarLocale(const QLocale &locale);
    // Día de la primera columna (0 domingo ... 6 sábado).
    int PrimerDia() const { return m_primerDia; }
    int ColumnaSabado() const { return m_colSabado; }
    int ColumnaDomingo() const { return m_colDomingo; }

    QDate Fecha() const { return m_fecha; }
    void FijarFecha(const QDate &fecha);
    void MesAnterior();
    void MesSiguiente();
    void AnioAnterior();
    void AnioSiguiente();

    // Lo que se dibuja en una celda.
    struct tCelda {
        QString texto;
        int dia = 0;             // 0: sin día (fila de nombres o hueco)
        QColor fondo;
        QColor colorTexto;
        bool negrita = false;
        bool seleccionada = false;
        bool hoy = false;        // se rodea con una elipse roja
    };
    tCelda Celda(int columna, int fila) const;
    int DiaEnCelda(int columna, int fila) const;
    QRect RectCelda(int columna, int fila) const;
    // Celda bajo un punto (columna, fila); (-1, -1) fuera de la cuadrícula.
    QPoint CeldaEn(const QPoint &punto) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void CambioFecha(const QDate &fecha);
    // Doble clic sobre una celda con número de día.
    void DobleClicDia();

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    int Desplazamiento() const; // columna del día 1 dentro de la primera fila de días

    QDate m_fecha;
    QLocale m_locale;
    int m_primerDia = 1;
    int m_colSabado = 5;
    int m_colDomingo = 6;
};

} // namespace velquin
