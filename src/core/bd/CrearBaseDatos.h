#pragma once
// Creación de ficheros de tabla y de una carpeta de datos nueva con las
// catorce tablas y sus filas de fábrica.
#include <functional>
#include <QString>

#include "core/bd/Esquema.h"

namespace velquin {

class tConexion;

// Grupo con que nace la agenda (un contacto siempre va en un grupo).
inline const QString kGrupoAgendaInicial = QStringLiteral("General");

// Crea el fichero de una tabla vacía (modo 0600) con su estructura y su
// versión, y en la misma transacción las filas que añada `filas`. Falla si el
// fichero ya existe.
void CrearFicheroTabla(const QString &ruta, const DefTabla &def,
                       const std::function<void(tConexion &)> &filas = {});

// Crea la carpeta (si no existe) con las catorce tablas y las filas de fábrica:
// tipos de operación, tipos de periodo, la fila de configuración, una
// contabilidad, la clase reservada "Grupos Especiales" con su grupo "Traspasos"
// y la clase "Ingresos y Gastos" con sus grupos, todo en el orden de los nombres, y el
// grupo de la agenda "General". Falla sin tocar
// nada si alguno de los ficheros ya existe; si algo falla a medias, borra lo creado.
// Una carpeta que no existía se prepara aparte y aparece completa de una vez.
void CrearCarpetaDatosNueva(const QString &carpeta);

} // namespace velquin
