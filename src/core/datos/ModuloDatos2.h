#pragma once
// Segundo módulo de datos: las dos tablas de la agenda, con su propia conexión.
#include <QObject>

#include "core/bd/Conexion.h"
#include "core/bd/Tabla.h"

namespace velquin {

class TFormDatos2 : public QObject {
    Q_OBJECT
public:
    // Toma la carpeta de datos del módulo principal si ya existe.
    explicit TFormDatos2(QObject *parent = nullptr);
    ~TFormDatos2() override;

    void FijarCarpetaDatos(const QString &carpeta);
    QString CarpetaDatos() const { return DbAgenda.Carpeta(); }
    void CerrarBaseDatos();

    tConexion DbAgenda; // BdAgenda y BdGruposAgenda adjunta
    tTabla TblAgenda;
    tTabla TblGruposAgenda;
};

// Módulo de la agenda en uso; nullptr si no hay.
TFormDatos2 *FormDatos2();

} // namespace velquin
