#pragma once
// Modelo de rejilla sobre una tabla o consulta: pide solo las filas que la
// vista muestra (la tabla las lee por bloques), con los títulos de las
// etiquetas de los campos y los valores ya en texto de presentación.
#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>
#include <QStringList>

#include "core/bd/ConjuntoDatos.h"

namespace velquin {

class tModeloTabla : public QAbstractTableModel {
    Q_OBJECT
public:
    // Rol con el valor del campo sin formato (QDate, Dinero, qint64...).
    static constexpr int RolValor = Qt::UserRole + 1;
    // Rol con el nombre del campo de la columna.
    static constexpr int RolCampo = Qt::UserRole + 2;

    explicit tModeloTabla(tConjuntoDatos *datos, QObject *parent = nullptr);

    tConjuntoDatos *Datos() const { return m_datos; }
    // Columnas por nombre de campo (por omisión, todos los campos).
    void FijarColumnas(const QStringList &campos);
    QStringList Columnas() const;
    QString CampoDeColumna(int columna) const;
    int ColumnaDeCampo(const QString &campo) const; // -1 si no está
    // Título propio de una columna (si no, la etiqueta del campo).
    void FijarTitulo(const QString &campo, const QString &titulo);

    int rowCount(const QModelIndex &padre = QModelIndex()) const override;
    int columnCount(const QModelIndex &padre = QModelIndex()) const override;
    QVariant data(const QModelIndex &indice, int rol = Qt::DisplayRole) const override;
    QVariant headerData(int seccion, Qt::Orientation orientacion, int rol = Qt::DisplayRole) const override;

private:
    void Reiniciar();
    int IndiceCampoColumna(int columna) const;

    QPointer<tConjuntoDatos> m_datos;
    QStringList m_columnas; // vacía: todos los campos
    QHash<QString, QString> m_titulos;
};

} // namespace velquin
