#pragma once
// Historial de cambios. Global: las acciones guardadas, filtradas por fechas, cuenta y
// tipo, con su listado por la vista previa. De una fila (el apunte actual, una cuenta...):
// cada cambio de sus campos con cuándo, la acción, el antes y el después.
#include <QList>

#include "core/historial/Historial.h"
#include "gui/comun/tFormBase.h"

class QComboBox;
class QDateEdit;
class QTableWidget;

namespace velquin {

class TFormHistorial : public tFormBase {
    Q_OBJECT
public:
    // Historial global.
    explicit TFormHistorial(QWidget *padre = nullptr);
    // Historia de una fila de `tabla` ("BdApuntes"...); `titulo` la nombra ("Apunte «Compra»").
    TFormHistorial(const QString &tabla, qint64 id, const QString &titulo, QWidget *padre = nullptr);

    QTableWidget *GridHistorial() const { return m_grid; }
    QDateEdit *EditDesde() const { return m_desde; }
    QDateEdit *EditHasta() const { return m_hasta; }
    QComboBox *LuCuenta() const { return m_cuenta; }
    QComboBox *LuTipo() const { return m_tipo; }
    const QList<tAccionHistorial> &Acciones() const { return m_acciones; }

public Q_SLOTS:
    void Cargar();
    void BtnImprimirClick();

private:
    void Construir(bool global);
    tFiltroHistorial Filtro() const;
    QString TextoFiltro() const;

    QString m_tabla;
    qint64 m_id = 0;
    QTableWidget *m_grid = nullptr;
    QDateEdit *m_desde = nullptr;
    QDateEdit *m_hasta = nullptr;
    QComboBox *m_cuenta = nullptr;
    QComboBox *m_tipo = nullptr;
    QList<tAccionHistorial> m_acciones;
};

} // namespace velquin
