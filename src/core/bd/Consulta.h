#pragma once
// Consulta viva: texto SQL del programa con parámetros enlazados y un cursor de
// solo lectura sobre su resultado. Las columnas repetidas se renombran con
// "_1", "_2"... (por ejemplo "IdRegistro_1"); el tipo de cada columna se toma
// del campo del mismo nombre de las tablas. El resultado se lee entero al abrir.
#include <vector>
#include <QHash>

#include "core/bd/ConjuntoDatos.h"

namespace velquin {

class tSentencia;

class tConsulta : public tConjuntoDatos {
    Q_OBJECT
public:
    tConsulta(tConexion &conexion, const QString &nombreObjeto, QObject *parent = nullptr);
    ~tConsulta() override;

    // Texto SQL (el programa lo compone solo con enteros y fechas; lo tecleado va en parámetros).
    void FijarSql(const QString &sql);
    void FijarSql(const QStringList &lineas);
    QString Sql() const { return m_sql; }
    // Parámetro ":nombre" del texto.
    void FijarParametro(const QString &nombre, const QVariant &valor);
    void LimpiarParametros() { m_parametros.clear(); }

    void Abrir() override;
    void Cerrar() override;
    void Refresh() override;
    // Ejecuta el texto como orden (sin resultado).
    void Ejecutar();

    int RecordCount() const override;

    void CerrarPorConexion() override;
    void DatosRevertidos() override {}
    void CambioEnTabla(const tCambio &) override {}

protected:
    const tFila *FilaEn(int fila) const override;

private:
    void Enlazar(tSentencia &s) const;

    QString m_sql;
    QHash<QString, QVariant> m_parametros;
    bool m_usando = false;
    std::vector<tFila> m_filas;
};

} // namespace velquin
