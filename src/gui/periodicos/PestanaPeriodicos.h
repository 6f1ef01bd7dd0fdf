#pragma once
// Pestaña de las ventanas de operaciones periódicas (la de consulta y la de
// anotación): panel de título con el número de registros, barra con el
// navegador y los botones de la pestaña, rejilla de solo lectura y, bajo un
// divisor, el panel de detalle del registro actual con sus notas. La altura del
// panel y las columnas se guardan en un bloque de ventana de las opciones.
#include <functional>
#include <QDialog>
#include <QKeySequence>
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

#include "core/opciones/Opciones.h"

class QAction;
class QMenu;
class QMenuBar;
class QTabWidget;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSplitter;
class QToolBar;

namespace velquin {

class tConjuntoDatos;
class tNavegadorDatos;
class tRejillaDatos;

struct tColumnaPestana {
    QString campo;
    QString titulo; // vacío: la etiqueta del campo
    int ancho = 100;
};

struct tDefPestana {
    QString sufijo;        // "" o "Traspasos": DBGrid / DBGridTraspasos, ToolBar1 / ToolBarTraspasos1...
    QString rotulo;        // " Apuntes periódicos"
    QString pista;         // pista de la rejilla
    QList<tColumnaPestana> columnas;
    QList<QPair<QString, QString>> detalle; // (etiqueta, campo) del panel de detalle
    int minimoPanel = 75;  // altura mínima del panel de detalle
};

class tPestanaPeriodicos : public QWidget {
    Q_OBJECT
public:
    tPestanaPeriodicos(tConjuntoDatos &datos, const tDefPestana &def, QWidget *padre = nullptr);

    tConjuntoDatos &Datos() const { return m_datos; }
    tRejillaDatos *Rejilla() const { return m_grid; }
    QLabel *PnlNumRegistros() const { return m_numRegistros; }
    QToolBar *Barra() const { return m_barra; }
    QFrame *PnlDetalle() const { return m_pnlDetalle; }
    QSplitter *Divisor() const { return m_splitter; }
    // Control del detalle que muestra un campo (nullptr si no está).
    QLineEdit *Detalle(const QString &campo) const;
    QPlainTextEdit *MemoNotas() const { return m_memoNotas; }

    // Añade a la barra las acciones de la pestaña (nullptr: separador).
    void AnadirAcciones(const QList<QAction *> &acciones);
    // Vuelve a leer el número de registros, el detalle y el navegador.
    void Actualizar();

    // Disposición: columnas y altura del panel de detalle.
    void RestaurarColumnas(const tBloqueVentana &bloque);
    void RestaurarAltoDetalle(int alto);
    void Guardar(tBloqueVentana &bloque) const;

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void MostrarDetalle();

    tConjuntoDatos &m_datos;
    tDefPestana m_def;
    tRejillaDatos *m_grid = nullptr;
    tNavegadorDatos *m_navegador = nullptr;
    QLabel *m_numRegistros = nullptr;
    QToolBar *m_barra = nullptr;
    QFrame *m_pnlGrid = nullptr;
    QFrame *m_pnlDetalle = nullptr;
    QSplitter *m_splitter = nullptr;
    QPlainTextEdit *m_memoNotas = nullptr;
    QList<QPair<QString, QLineEdit *>> m_detalle;
};

// Ventana de dos pestañas (apuntes y traspasos periódicos) con su menú, sus
// acciones y la disposición guardada: la ventana y la pestaña de apuntes en un
// bloque de las opciones, la pestaña de traspasos en otro.
class tFormPestanas : public QDialog {
    Q_OBJECT
public:
    tFormPestanas(const QString &nombre, int ayuda, QWidget *padre = nullptr);

    QTabWidget *PageControl() const { return m_paginas; }
    tPestanaPeriodicos *PestanaApuntes() const { return m_apuntes; }
    tPestanaPeriodicos *PestanaTraspasos() const { return m_traspasos; }
    QAction *Accion(const QString &nombre) const;

    void done(int resultado) override;

protected:
    void CrearPestanas(tConjuntoDatos &apuntes, const tDefPestana &defApuntes, const QString &textoApuntes,
                       tConjuntoDatos &traspasos, const tDefPestana &defTraspasos, const QString &textoTraspasos);
    QAction *CrearAccion(const char *nombre, const QString &texto, const QKeySequence &tecla,
                         std::initializer_list<const char *> iconos);
    // Menú de la ventana con las acciones de una pestaña (nullptr: separador), también
    // en la barra de la pestaña y como menú emergente de su rejilla.
    QMenu *MenuPestana(QMenuBar *barra, const QString &titulo, tPestanaPeriodicos *pestana,
                       const QList<QAction *> &acciones);
    // Coloca el menú y las pestañas y aplica la disposición guardada.
    void Montar(QMenuBar *barra, std::function<tBloqueVentana()> bloque, std::function<tBloqueVentana()> bloqueTraspasos);
    // Al mostrarse por primera vez, ya con los paneles en su altura.
    virtual void PrimeraVez() {}
    // Rejilla de la pestaña visible.
    tPestanaPeriodicos *PestanaVisible() const;

    void showEvent(QShowEvent *e) override;

private:
    QTabWidget *m_paginas = nullptr;
    tPestanaPeriodicos *m_apuntes = nullptr;
    tPestanaPeriodicos *m_traspasos = nullptr;
    std::function<tBloqueVentana()> m_bloque;
    std::function<tBloqueVentana()> m_bloqueTraspasos;
    bool m_mostrada = false;
    int m_altoApuntes = 0;
    int m_altoTraspasos = 0;
};

} // namespace velquin
