#pragma once
// Papelera: lo borrado (apuntes, traspasos con sus dos apuntes, cuentas, contabilidades,
// clases, grupos y operaciones periódicas) con cuándo, qué y sus importes; Restaurar lo
// devuelve con sus mismos identificadores y Vaciar lo olvida.
#include <QList>

#include "core/historial/Historial.h"
#include "gui/comun/tFormBase.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace velquin {

class TFormPapelera : public tFormBase {
    Q_OBJECT
public:
    explicit TFormPapelera(QWidget *padre = nullptr);

    QTableWidget *GridPapelera() const { return m_grid; }
    const QList<tElementoPapelera> &Elementos() const { return m_elementos; }

public Q_SLOTS:
    void Cargar();
    void BtnRestaurarClick();
    void BtnVaciarClick();

private:
    QTableWidget *m_grid = nullptr;
    QLabel *m_pnlInfo = nullptr;
    QPushButton *m_restaurar = nullptr;
    QPushButton *m_vaciar = nullptr;
    QList<tElementoPapelera> m_elementos;
};

} // namespace velquin
