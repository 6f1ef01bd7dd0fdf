#pragma once
// Catálogo de reglas de la importación: "si el concepto contiene ... entonces
// clase y grupo ...", en una cuenta o en todas. Se aplican antes que la historia,
// en su orden.
#include <QDialog>

#include "core/importar/Importacion.h"

class QComboBox;
class QLineEdit;
class QSpinBox;
class QTableWidget;

namespace velquin {

class TFormReglasImportacion : public QDialog {
    Q_OBJECT
public:
    explicit TFormReglasImportacion(QWidget *padre = nullptr);
    QTableWidget *Rejilla() const { return m_rejilla; }
    const QList<tReglaImportacion> &Reglas() const { return m_reglas; }

public Q_SLOTS:
    void AccAnadirExecute();
    void AccEditarExecute();
    void AccEliminarExecute();

private:
    void Cargar(qint64 elegida = 0);
    bool Editar(tReglaImportacion &r, const QString &titulo);

    QTableWidget *m_rejilla = nullptr;
    QList<tReglaImportacion> m_reglas;
};

// Editor de una regla.
class TFormEdReglaImportacion : public QDialog {
    Q_OBJECT
public:
    TFormEdReglaImportacion(const tReglaImportacion &r, QWidget *padre = nullptr);
    tReglaImportacion Regla() const;

public Q_SLOTS:
    void BtnAceptarClick();

private:
    void CargarGrupos();
    tReglaImportacion m_regla;
    QLineEdit *m_editTexto = nullptr;
    QComboBox *m_cbCuenta = nullptr;
    QComboBox *m_cbClase = nullptr;
    QComboBox *m_cbGrupo = nullptr;
    QSpinBox *m_editOrden = nullptr;
};

} // namespace velquin
