#pragma once
// Cálculos financieros: préstamos, inversiones y depreciaciones en tres
// páginas. Cada página elige qué se calcula, recoge los datos en sus campos
// (con calculadora o botón de fecha al lado) y enseña los resultados del último
// cálculo; "Desarrollar" presenta además la tabla de desarrollo.
//
// Uso: TFormCalculosFinancieros ventana(this); ventana.exec();
#include <QDialog>
#include <QHash>
#include <QList>

#include "core/finanzas/CalculosFinancieros.h"

class QAction;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolBar;

namespace velquin {

class TFormDesarrolloCalculos;
class tBotonCalculadora;
class tBotonFecha;

class TFormCalculosFinancieros : public QDialog {
    Q_OBJECT
public:
    // Contextos de ayuda de las tres páginas.
    static constexpr int kAyudaPrestamos = 6120;
    static constexpr int kAyudaInversiones = 6160;
    static constexpr int kAyudaDepreciaciones = 6200;

    explicit TFormCalculosFinancieros(QWidget *padre = nullptr);
    ~TFormCalculosFinancieros() override;

    QAction *Accion(const QString &nombre) const;
    QTabWidget *PcCalculos() const { return m_pcCalculos; }
    QLabel *PnlInfoCalculos() const { return m_pnlInfoCalculos; }
    QToolBar *ToolBarCalculos() const { return m_toolBar; }
    // Campo de entrada, lista o caja de resultados por su nombre.
    QLineEdit *Campo(const QString &nombre) const;
    QComboBox *Lista(const QString &nombre) const;
    QLabel *CajaResultado(const QString &nombre) const;

    int CalculoActual() const { return m_calculoActual; }
    const tCalculosFinancieros &Calculos() const { return m_calculos; }

public Q_SLOTS:
    void AccCalcularExecute();
    void AccInicializarExecute();
    void AccDesarrollarExecute();
    void pcCalculosChange();
    void CbPresCalculosClick();
    void CbInvCalculosClick();
    void CbDepCalculosClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    QAction *CrearAccion(const char *nombre, const QString &texto, const QString &pista, const QKeySequence &tecla,
                         std::initializer_list<const char *> iconos);
    QWidget *CrearPaginaPrestamos();
    QWidget *CrearPaginaInversiones();
    QWidget *CrearPaginaDepreciaciones();
    QLineEdit *CrearCampo(QWidget *padre, const char *nombre, const QString &pista, int tipo);
    QComboBox *CrearLista(QWidget *padre, const char *nombre, const QString &textos, const QString &pista);
    QWidget *CrearResultados(QWidget *padre, const QList<tCajaResultado> &cajas, int columnas);
    QPushButton *CrearBotonCalcular(QWidget *padre, const char *nombre);
    tBotonCalculadora *ConCalculadora(QLineEdit *campo);
    tBotonFecha *ConBotonFecha(QLineEdit *campo);
    // Panel de los datos de una página y su rejilla.
    QGridLayout *CrearPanelDatos(QWidget *pagina, const char *nombre, QWidget **panel);
    // Selector y botón arriba, datos, rótulo y resultados debajo.
    void ArmarPagina(QWidget *pagina, QComboBox *selector, QWidget *panel, const char *boton, const char *rotulo,
                     const QList<tCajaResultado> &cajas, int columnas);

    // Campo resuelto de solo lectura y los demás editables en la página.
    void AplicarCampoResuelto(QWidget *panel, QLineEdit *resuelto);
    // Pone la fecha de hoy en una fecha vacía; los números vacíos valen 0 sin escribirlo.
    void FechaVaciaAHoy(QLineEdit *fecha);
    // Cálculo de la página; false si se paró por un número mal escrito.
    bool CalcularPrestamo();
    bool CalcularInversion();
    bool CalcularDepreciacion();
    void Aplicar(const tResultadoCalculo &r, const QList<tCajaResultado> &cajas);
    void MostrarCajas(const QList<tCajaResultado> &cajas);
    QLineEdit *CampoDe(tCampoFinanciero campo) const;
    // Tabla de desarrollo de la página en la ventana; false si no se puede presentar.
    bool PrepararDesarrollo(TFormDesarrolloCalculos &ventana, int pagina);

    QToolBar *m_toolBar = nullptr;
    QLabel *m_pnlInfoCalculos = nullptr;
    QTabWidget *m_pcCalculos = nullptr;
    QWidget *m_panelPres = nullptr;
    QWidget *m_panelInv = nullptr;
    QWidget *m_panelDep = nullptr;
    QHash<QString, QLineEdit *> m_campos;
    QHash<QString, QLabel *> m_cajas;
    QHash<QString, tBotonCalculadora *> m_calculadoras; // por nombre de campo
    tCalculosFinancieros m_calculos;
    quint8 m_calculoActual = CalcPresCuota;
};

} // namespace velquin
