#pragma once
// Listados de los catálogos, de las operaciones periódicas y de la agenda: cada uno recorre
// las filas de su tabla en el orden y con el filtro que tiene en ese momento.
#include <memory>
#include <QString>

#include "core/informes/InformePrograma.h"

namespace velquin {

class tOpciones;
class tTabla;

enum class tListadoCatalogo { Contas, Cuentas, Clases, Grupos, Periodicos, TraspasosPer, AgendaResumido, Agenda,
                              GruposAgenda };

struct tDatosListadoCatalogo {
    QString tituloAviso;   // título del aviso de tabla vacía ("Imprimir Cuentas")
    QString nombre;        // nombre en la cabecera de página ("Listado de Cuentas")
    QString titulo;        // título en negrita (vacío en el de grupos)
};
tDatosListadoCatalogo DatosListadoCatalogo(tListadoCatalogo tipo);

// true cuando el listado imprime las notas: nunca se guardaron las opciones de
// notas, o la de ese catálogo está puesta.
bool NotasEnListado(tListadoCatalogo tipo, const tOpciones &opciones);

// Listado sobre la tabla del catálogo (que ha de estar abierta).
// monedaAlternativa: segunda línea de importes convertidos (cuentas).
std::unique_ptr<tInformePrograma> CrearListadoCatalogo(tListadoCatalogo tipo, tTabla &tabla, bool notas,
                                                       bool monedaAlternativa,
                                                       const tFormatosImporte &formatos = tFormatosImporte());

} // namespace velquin
