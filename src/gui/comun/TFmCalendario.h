#pragma once
// Selector de fechas: un mes en cuadrícula, flechas de mes y año que se
// repiten mientras se mantienen pulsadas, listas de meses y de años, la fecha
// de hoy, y Aceptar/Cancelar.
#include <QDate>
#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

namespace velquin {

class tCalendario2000;
class tRepButton;

class TFmCalendario : public QDialog {
    Q_OBJECT
public:
    static constexpr int kAnchoCliente = 382;
    static constexpr int kAltoCliente = 330;
    static constexpr int kPrimerAnio = 1900;
    static constexpr int kUltimoAnio = 2099;

    explicit TFmCalendario(QWidget *padre = nullptr);

    QDate Fecha() const;
    void FijarFecha(const QDate &fecha);

    tCalendario2000 *Cal2000() const { return m_cal; }
    QLabel *LblFecha() const { return m_lblFecha; }
    QListWidget *LbMeses() const { return m_lbMeses; }
    QListWidget *LbAnios() const { return m_lbAnios; }
    QPushButton *BtnMes() const { return m_btnMes; }
    QPushButton *BtnAnio() const { return m_btnAnio; }
    QPushButton *BtnFechaHoy() const { return m_btnFechaHoy; }
    QPushButton *BtnAceptar() const { return m_btnAceptar; }
    QPushButton *BtnCancelar() const { return m_btnCancelar; }
    tRepButton *BtnMesAnt() const { return m_btnMesAnt; }
    tRepButton *BtnMesSig() const { return m_btnMesSig; }
    tRepButton *BtnAnoAnt() const { return m_btnAnoAnt; }
    tRepButton *BtnAnoSig() const { return m_btnAnoSig; }

    // "%d de %s de %s": día, nombre del mes y año.
    static QString FechaEnPalabras(const QDate &fecha);

public Q_SLOTS:
    void BtnMesClick();
    void BtnAnioClick();
    void BtnAceptarClick();

protected:
    void showEvent(QShowEvent *e) override;
    void changeEvent(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void ActualizarHoy();
    void CerrarListas();
    void AbrirLista(QListWidget *lista, QPushButton *boton, int fila);
    // Aplica la elección de la lista, suelta su botón y la oculta.
    void AplicarLista(QListWidget *lista);

    QLabel *m_lblFecha;
    tRepButton *m_btnMesAnt, *m_btnMesSig, *m_btnAnoAnt, *m_btnAnoSig;
    QPushButton *m_btnMes, *m_btnAnio;
    QListWidget *m_lbMeses, *m_lbAnios;
    tCalendario2000 *m_cal;
    QPushButton *m_btnFechaHoy, *m_btnAceptar, *m_btnCancelar;
    bool m_aplicando = false;
};

} // namespace velquin
