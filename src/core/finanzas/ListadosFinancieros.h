#pragma once
// Listados de las tablas de desarrollo de los cálculos financieros: préstamos,
// inversiones y depreciaciones. Leen las filas de la rejilla de la tabla como
// texto mientras se imprimen y repiten arriba los datos del cálculo.
//
// Uso: TFormRptPrestamos l(celda); l.NumFilas = filasRejilla; l.LblTitulo = ...;
//      l.LblCuotaSol = ...; TFormQRepPreview::Previsualizar(l);
#include <functional>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "core/informes/InformePrograma.h"

namespace velquin {

// Texto de una celda de la rejilla: fila desde 1 (la 0 es la cabecera) y columna desde 0.
using tCeldaRejilla = std::function<QString(int fila, int columna)>;

class tListadoDesarrollo : public tInformePrograma {
public:
    // Filas de la rejilla contando la de cabecera: hay datos mientras la fila sea menor.
    int NumFilas = 0;
    QString LblTitulo;

    bool Siguiente() override;
    bool TituloEnCadaPagina() const override { return false; }
    void Titulo(tLienzoBanda &l) override;
    void CabeceraColumnas(tLienzoBanda &l) override;
    void Detalle(tLienzoBanda &l) override;
    QStringList ColumnasCsv() const override { return m_columnas; }

    // Fila de la rejilla que se imprime.
    int FilaActual() const { return m_fila; }

protected:
    tListadoDesarrollo(const QStringList &columnas, tCeldaRejilla celda);
    // Pares de etiqueta y valor del resumen, en orden.
    virtual QList<QPair<QString, QString>> Resumen() const = 0;
    // Línea debajo de la fila que se imprime.
    virtual bool RayaDebajo() const = 0;
    // Texto de una celda de la fila que se imprime.
    QString Celda(int columna) const { return m_celda ? m_celda(m_fila, columna) : QString(); }

private:
    // Anchos de las columnas en milímetros para el ancho útil del papel.
    QList<double> Anchos(double anchoUtil) const;

    QStringList m_columnas;
    tCeldaRejilla m_celda;
    int m_fila = 0;
};

class TFormRptPrestamos : public tListadoDesarrollo {
public:
    explicit TFormRptPrestamos(tCeldaRejilla celda);
    QString LblCuotaSol, LblIntSol, LblAniosSol, LblCapSol;

protected:
    QList<QPair<QString, QString>> Resumen() const override;
    bool RayaDebajo() const override;
};

class TFormRptInversiones : public tListadoDesarrollo {
public:
    explicit TFormRptInversiones(tCeldaRejilla celda);
    QString LblCuotaTitulo, LblInteres, LblAnios, LblCapInicial, LblCapFinal;

protected:
    QList<QPair<QString, QString>> Resumen() const override;
    bool RayaDebajo() const override;
};

class TFormRptDepreciaciones : public tListadoDesarrollo {
public:
    explicit TFormRptDepreciaciones(tCeldaRejilla celda);
    QString LblValorInicialTitulo, LblValorFinalTitulo, LblAniosUtil, LblAniosCalculados;

protected:
    QList<QPair<QString, QString>> Resumen() const override;
    bool RayaDebajo() const override;
};

} // namespace velquin
