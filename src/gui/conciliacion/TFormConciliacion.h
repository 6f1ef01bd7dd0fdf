#pragma once
// Conciliar cuenta: el extracto del banco (número, fecha final y saldo final), los
// apuntes de la cuenta sin conciliar hasta esa fecha (los posteriores aparte, en
// gris), el punteo con la barra espaciadora y la cuenta "saldo inicial + punteado =
// saldo calculado" con su diferencia. Cerrar solo con diferencia cero; Posponer
// deja la cabecera y el punteo guardados; Cancelar quita solo lo punteado desde que
// se abrió la ventana; Crear ajuste anota la diferencia en el grupo reservado.
#include <QAbstractTableModel>
#include <QList>
#include <QSet>

#include "core/conciliacion/Conciliacion.h"
#include "gui/comun/tFormBase.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace velquin {

class tModeloConciliacion : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Columna { ColPunteado, ColFecha, ColConcepto, ColImporte, NumColumnas };
    explicit tModeloConciliacion(QObject *padre = nullptr);
    // Apuntes hasta la fecha final primero; después, los posteriores (en gris).
    void Fijar(const QList<tApunteConciliacion> &apuntes, const QDate &hasta);
    const tApunteConciliacion &Apunte(int fila) const { return m_filas.at(fila); }
    void Puntear(int fila, bool punteado);
    bool Posterior(int fila) const { return m_hasta.isValid() && m_filas.at(fila).fecha > m_hasta; }
    int FilaDe(qint64 id) const;
    int Posteriores() const;

    int rowCount(const QModelIndex &padre = {}) const override;
    int columnCount(const QModelIndex &padre = {}) const override;
    QVariant data(const QModelIndex &i, int rol) const override;
    QVariant headerData(int seccion, Qt::Orientation o, int rol) const override;

private:
    QList<tApunteConciliacion> m_filas;
    QHash<qint64, int> m_posicion;
    QDate m_hasta;
};

class TFormConciliacion : public tFormBase {
    Q_OBJECT
public:
    static constexpr int kAyuda = 3227;
    // La conciliación de la cuenta (IndCuenta): la abierta si la hay; si no, una nueva
    // con el número propuesto. `recienCreada`: la abierta la acaba de crear quien llama
    // (la propuesta de una importación) y Cancelar la quita entera.
    explicit TFormConciliacion(qint64 cuenta, QWidget *padre = nullptr, bool recienCreada = false);

    QLineEdit *EditExtracto() const { return m_editExtracto; }
    QLineEdit *EditFechaFin() const { return m_editFechaFin; }
    QLineEdit *EditSaldoFinal() const { return m_editSaldoFinal; }
    QTableView *GridApuntes() const { return m_grid; }
    tModeloConciliacion *Modelo() const { return m_modelo; }
    QLabel *PnlCifras() const { return m_pnlCifras; }
    QLabel *PnlDiferencia() const { return m_pnlDiferencia; }
    QLabel *PnlBanco() const { return m_pnlBanco; }
    QPushButton *BtnCerrar() const { return m_btnCerrar; }
    qint64 IdConciliacion() const { return m_id; }
    tCifrasConciliacion Cifras() const;
    // Texto del banco (la propuesta de una importación): "Cuadra con el banco" o por qué no.
    void FijarTextoBanco(const QString &texto, bool cuadra);

public Q_SLOTS:
    void BtnCerrarClick();
    void BtnPosponerClick();
    void BtnCancelarClick();
    void BtnAjusteClick();
    void BtnExtractosClick();
    // Puntea o quita el punteo del apunte de la fila actual.
    void PuntearActual();

    // Cancelar (también Escape y el cierre de la ventana).
    void reject() override;

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void Cargar();
    void MostrarCifras();
    // Lee la cabecera tecleada; false (con aviso) si no vale.
    bool LeerCabecera(QString *extracto, QDate *hasta, Dinero *saldo, bool avisar);
    // Guarda la cabecera (crea el extracto si aún no existe). false si no se pudo.
    bool GuardarCabecera(bool avisar);
    template <class F>
    bool Grabar(const QString &error, F &&paso);

    qint64 m_cuenta = 0;
    qint64 m_id = 0;
    bool m_creada = false; // el extracto se creó en esta ventana
    tConciliacion m_inicio; // la cabecera al abrir
    QSet<qint64> m_punteadosInicio;
    Dinero m_saldoInicial, m_punteado, m_saldoFinal;
    QString m_nombreCuenta;

    QLineEdit *m_editExtracto = nullptr;
    QLineEdit *m_editFechaFin = nullptr;
    QLineEdit *m_editSaldoFinal = nullptr;
    QLabel *m_lblSaldoInicial = nullptr;
    QTableView *m_grid = nullptr;
    tModeloConciliacion *m_modelo = nullptr;
    QLabel *m_pnlCifras = nullptr;
    QLabel *m_pnlDiferencia = nullptr;
    QLabel *m_pnlBanco = nullptr;
    QLabel *m_pnlPosteriores = nullptr;
    QPushButton *m_btnCerrar = nullptr;
    QPushButton *m_btnPosponer = nullptr;
    QPushButton *m_btnCancelar = nullptr;
    QPushButton *m_btnAjuste = nullptr;
    bool m_cerrando = false;
};

// Antes de un borrado en cascada que se llevaría apuntes conciliados: lo dice con
// cuántos y pregunta (true sin conciliados).
bool ConfirmarBorrarConciliados(qint64 conciliados);

} // namespace velquin
