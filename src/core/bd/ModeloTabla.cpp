/*
 * Adapts a tConjuntoDatos to Qt's table model. Each column maps by field name to a field of the
 * dataset, and cell values are read from the dataset row by row. The dataset's signals drive the
 * view: a list change resets the model, a general value change repaints every cell, and a
 * single-row update repaints only that row. Columns default to all fields of the dataset. A header
 * shows the custom title if one is set, otherwise the field label, otherwise the bare name.
 */
#include "core/bd/ModeloTabla.h"

#include "core/bd/Presentacion.h"

namespace velquin {

tModeloTabla::tModeloTabla(tConjuntoDatos *datos, QObject *parent) : QAbstractTableModel(parent), m_datos(datos)
{
    // A changed list may change the row count, so only a full reset keeps the view consistent.
    connect(datos, &tConjuntoDatos::ListaCambiada, this, &tModeloTabla::Reiniciar);
    connect(datos, &tConjuntoDatos::ValoresCambiados, this, [this] {
        // An empty model emits nothing, since index(0, 0) would then be invalid.
        const int filas = rowCount(), columnas = columnCount();
        if (filas > 0 && columnas > 0)
            Q_EMIT dataChanged(index(0, 0), index(filas - 1, columnas - 1));
    });
    connect(datos, &tConjuntoDatos::FilaActualizada, this, [this](int fila) {
        const int columnas = columnCount();
        // Row numbers outside the current range are ignored.
        if (fila >= 0 && fila < rowCount() && columnas > 0)
            Q_EMIT dataChanged(index(fila, 0), index(fila, columnas - 1));
    });
}

void tModeloTabla::Reiniciar()
{
    beginResetModel();
    endResetModel();
}

void tModeloTabla::FijarColumnas(const QStringList &campos)
{
    // Uses a reset instead of a header notice because the column count itself may change.
    beginResetModel();
    m_columnas = campos;
    endResetModel();
}

QStringList tModeloTabla::Columnas() const
{
    // m_datos is a QPointer, so once the dataset is gone only the explicit columns remain, and
    // there may be none.
    if (!m_columnas.isEmpty() || !m_datos)
        return m_columnas;
    return m_datos->NombresCampos();
}

QString tModeloTabla::CampoDeColumna(int columna) const
{
    const QStringList c = Columnas();
    return columna >= 0 && columna < c.size() ? c[columna] : QString();
}

int tModeloTabla::ColumnaDeCampo(const QString &campo) const
{
    const QStringList c = Columnas();
    for (int i = 0; i < c.size(); ++i)
        if (c[i].compare(campo, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void tModeloTabla::FijarTitulo(const QString &campo, const QString &titulo)
{
    // The key is stored in upper case so lookups ignore case. The title is kept even when the
    // field is not shown and is used if that column appears later.
    m_titulos.insert(campo.toUpper(), titulo);
    const int c = ColumnaDeCampo(campo);
    if (c >= 0)
        Q_EMIT headerDataChanged(Qt::Horizontal, c, c);
}

int tModeloTabla::IndiceCampoColumna(int columna) const
{
    // Gives -1 when the column's name is not a field of the dataset, and data() answers that with
    // an empty QVariant.
    return m_datos ? m_datos->IndiceCampo(CampoDeColumna(columna)) : -1;
}

int tModeloTabla::rowCount(const QModelIndex &padre) const
{
    // Returns no rows for a missing or inactive dataset, or for child indexes, since this table is
    // flat.
    if (padre.isValid() || !m_datos || !m_datos->Activa())
        return 0;
    return m_datos->RecordCount();
}

int tModeloTabla::columnCount(const QModelIndex &padre) const
{
    return padre.isValid() ? 0 : int(Columnas().size());
}

QVariant tModeloTabla::data(const QModelIndex &indice, int rol) const
{
    if (!indice.isValid() || !m_datos)
        return QVariant();
    const int campo = IndiceCampoColumna(indice.column());
    if (campo < 0)
        return QVariant();
    const tCampo &c = m_datos->Campos().at(campo);
    switch (rol) {
    case Qt::DisplayRole:
        return m_datos->TextoEnFila(indice.row(), campo);
    case Qt::EditRole:
    // EditRole and RolValor both give the raw value, while DisplayRole gives the presentation
    // text.
    case RolValor:
        return m_datos->ValorEnFila(indice.row(), campo);
    case RolCampo:
        return c.nombre;
    case Qt::TextAlignmentRole:
        // Amounts, integers and auto-increment fields align right; all other types align left.
        if (c.tipo == TipoCampo::Importe || c.tipo == TipoCampo::Entero || c.tipo == TipoCampo::AutoInc)
            return QVariant(int(Qt::AlignRight | Qt::AlignVCenter));
        return QVariant(int(Qt::AlignLeft | Qt::AlignVCenter));
    default:
        return QVariant();
    }
}

QVariant tModeloTabla::headerData(int seccion, Qt::Orientation orientacion, int rol) const
{
    // Only horizontal display titles are worked out here; every other case uses Qt's default.
    if (orientacion != Qt::Horizontal || rol != Qt::DisplayRole || !m_datos)
        return QAbstractTableModel::headerData(seccion, orientacion, rol);
    const QString campo = CampoDeColumna(seccion);
    auto it = m_titulos.constFind(campo.toUpper());
    if (it != m_titulos.constEnd())
        return *it;
    const tCampo *c = m_datos->Campo(campo);
    return c ? c->Etiqueta() : campo;
}

} // namespace velquin
