#pragma once
// Filtro de fechas del diario: fecha de inicio y de fin, escritas o tomadas de
// periodos predeterminados (año, mes, trimestres, año y mes actuales).
//
// Uso: QString ini = ..., fin = ...;
//      if (TFormFiltroFecha::Pedir(ini, fin, this)) { /* aplicar; vacío = sin límite */ }
#include <QDate>
#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace velquin {

class tBotonFecha;

class TFormFiltroFecha : public QDialog {
    Q_OBJECT
public:
    static constexpr int kContextoAyuda = 3280;
    static constexpr int kPrimerAnio = 1899;
    // Años que se ofrecen después del actual.
    static constexpr int kAniosFuturos = 100;

    explicit TFormFiltroFecha(QWidget *padre = nullptr);

    // Muestra la ventana con las dos fechas dadas (texto en el formato del
    // programa o vacío). Con "Aceptar" las devuelve cambiadas y da true; con
    // "Cancelar" no las toca y da false.
    static bool Pedir(QString &inicio, QString &fin, QWidget *padre = nullptr);

    // Fechas de partida: las cajas las toman y las listas de año y mes se
    // colocan en la de inicio o, si no es válida, en la de fin.
    void FijarFechas(const QString &inicio, const QString &fin);
    // Resultado tras aceptar: la fecha en el formato del programa o vacío.
    QString FechaInicio() const { return m_fechaInicio; }
    QString FechaFin() const { return m_fechaFin; }

    QLineEdit *EditFechaIni() const { return m_editFechaIni; }
    QLineEdit *EditFechaFin() const { return m_editFechaFin; }
    tBotonFecha *BtnFechaIni() const { return m_btnFechaIni; }
    tBotonFecha *BtnFechaFin() const { return m_btnFechaFin; }
    QToolButton *BtnBorrarIni() const { return m_btnBorrarIni; }
    QToolButton *BtnBorrarFin() const { return m_btnBorrarFin; }
    QComboBox *CbAnio() const { return m_cbAnio; }
    QComboBox *CbMes() const { return m_cbMes; }
    QPushButton *BtnAceptar() const { return m_btnAceptar; }
    QPushButton *BtnCancelar() const { return m_btnCancelar; }

public Q_SLOTS:
    void BtnAceptarClick();
    void BtnAnioClick();
    void BtnMesClick();
    // Trimestre 1 a 4 del año seleccionado.
    void BtnTrimestreClick(int trimestre);
    void BtnAnioActualClick();
    void BtnMesActualClick();

private:
    QPushButton *BotonPeriodo(const char *nombre, const QString &texto);
    // Año seleccionado (0 si ninguno) y mes seleccionado (0 si ninguno).
    int AnioSeleccionado() const;
    int MesSeleccionado() const;
    // Escribe el periodo en las dos cajas y lleva el foco a "Aceptar".
    void EscribirPeriodo(const QDate &inicio, const QDate &fin);
    void ColocarListas(const QDate &fecha);

    QLineEdit *m_editFechaIni;
    QLineEdit *m_editFechaFin;
    tBotonFecha *m_btnFechaIni;
    tBotonFecha *m_btnFechaFin;
    QToolButton *m_btnBorrarIni;
    QToolButton *m_btnBorrarFin;
    QComboBox *m_cbAnio;
    QComboBox *m_cbMes;
    QPushButton *m_btnAceptar;
    QPushButton *m_btnCancelar;
    QString m_fechaInicio;
    QString m_fechaFin;
};

} // namespace velquin
