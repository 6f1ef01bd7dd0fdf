/*
 * Configures the shared catalogue window for the accounting-book table with four columns,
 * including entry count and last entry date. It creates the matching editor and forbids deleting
 * the last remaining book.
 */
#include "gui/catalogos/TFormContas.h"

#include "core/comun/Avisos.h"
#include "core/datos/ModuloDatos.h"
#include "gui/catalogos/TFormEdContas.h"

namespace velquin {

namespace {

tDefCatalogo DefContas()
{
    tDefCatalogo d;
    d.sufijo = QStringLiteral("Contas");
    d.rotulo = QStringLiteral(" Contabilidades");
    d.menu = QStringLiteral("&Contabilidades");
    d.anadir = QStringLiteral("Añadir contabilidad de trabajo");
    d.eliminar = QStringLiteral("Eliminar contabilidad de trabajo");
    d.editar = QStringLiteral("Editar contabilidad de trabajo");
    d.buscar = QStringLiteral("&Buscar contabilidad");
    d.imprimir = QStringLiteral("Imprimir contabilidades");
    d.listado = tListadoCatalogo::Contas;
    d.tituloEditar = QStringLiteral("Editar Contabilidad");
    d.tituloEliminar = QStringLiteral("Eliminar Contabilidad");
    d.ayuda = TFormContas::kAyuda;
    d.ayudaBusqueda = TFormContas::kAyudaBusqueda;
    // The options block is fetched lazily through the lambda when the catalogue asks for it.
    d.bloque = [] { return Opciones().BloqueContas(); };
    d.columnas = {{QStringLiteral("Conta"), QStringLiteral("Contabilidad"), 250},
                  {QStringLiteral("ContaAbrev"), QStringLiteral("Contab. Abrev."), 100},
                  {QStringLiteral("NumApuntes"), QStringLiteral("Apuntes"), 80},
                  {QStringLiteral("UltFecha"), QStringLiteral("Último Apunte"), 100}};
    return d;
}

} // namespace

// Unlike classes and accounts, no size is set here, so the base window's sizing applies.
TFormContas::TFormContas(QWidget *padre) : tFormCatalogo(FormDatos()->TblContas, DefContas(), padre) {}

std::unique_ptr<tFormEdCatalogo> TFormContas::CrearEditor(ModoEdicion modo)
{
    return std::make_unique<TFormEdContas>(modo, this);
}

bool TFormContas::PermitirEliminar()
{
    // Deletion is refused only when exactly one record remains. With two or more records it is
    // allowed, which keeps at least one book in the table.
    if (Tabla().RecordCount() == 1) {
        MostrarAviso(QStringLiteral("Eliminar Contabilidad"),
                     QStringLiteral("No se puede eliminar la Contabilidad seleccionada.\r"
                                    "Debe existir al menos una Contabilidad de trabajo."),
                     AvisoError);
        return false;
    }
    return true;
}

} // namespace velquin
