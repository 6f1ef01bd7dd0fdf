#pragma once
// Nombres de los catálogos: dos nombres que solo difieren en mayúsculas o
// acentos ("Cuenta nómina" y "cuenta nomina") serían el mismo para los filtros
// y la línea de órdenes, así que un catálogo de nombres únicos no admite el
// segundo. Lo comprueban los editores antes de grabar.
#include <QString>

namespace velquin {

class tConexion;

enum class tCatalogoNombres {
    Contabilidades, // BdContas.Conta
    Cuentas,        // BdCuentas.Cuenta
    Clases,         // BdClases.Clase (la tabla admite nombres repetidos)
    Grupos,         // BdGrupos.Grupo, dentro de su clase
    GruposAgenda,   // BdGruposAgenda.Grupo
};

// Nombre de otra fila del catálogo (distinta de `idRegistroPropio`) que tiene
// las mismas letras que `nombre` según el orden español (sin contar mayúsculas,
// acentos ni blancos de los extremos); vacío si no hay ninguna. Para los grupos,
// solo los de la clase `clase`.
QString NombreCoincidente(tConexion &conexion, tCatalogoNombres catalogo, const QString &nombre,
                          qint64 idRegistroPropio, qint64 clase = 0);

// "Ya existe una cuenta con ese nombre" y el de cada catálogo.
QString TextoNombreRepetido(tCatalogoNombres catalogo);

// Lanza ErrorVelquin con el texto del catálogo y el nombre que ya existe cuando
// hay coincidencia (para los servicios que graban catálogos).
void ComprobarNombreUnico(tConexion &conexion, tCatalogoNombres catalogo, const QString &nombre,
                          qint64 idRegistroPropio, qint64 clase = 0);

} // namespace velquin
