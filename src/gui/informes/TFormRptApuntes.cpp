/*
 * Builds the four variants of the entry listing and runs printing from the journal.
 * ImprimirInformesApuntes stops when there are no records. Otherwise it asks TFormSelInforme for
 * the options, picks a variant through CrearListadoApuntes, sets the statement period, opens the
 * query and hands the report to the preview. Each variant is a tFormRptListadoApuntes that owns a
 * tListadoApuntes built from the same data, filter, options and labels. The variants differ only
 * in the names and caption they pass to Nombrar.
 */
#include "gui/informes/TFormRptApuntes.h"

#include <QDir>

#include "core/comun/Avisos.h"
#include "core/comun/Entorno.h"
#include "core/comun/Excepcion.h"
#include "core/comun/FormatosPrograma.h"
#include "core/opciones/Opciones.h"
#include "gui/informes/TFormQRepPreview.h"
#include "gui/informes/TFormSelInforme.h"

namespace velquin {

// The report is created in the initializer list, so Informe() and LblTitulo() can dereference
// m_informe without a null check for the whole life of the object.
tFormRptListadoApuntes::tFormRptListadoApuntes(TFormDatos &datos, const QString &filtro,
                                               const tOpcionesListadoApuntes &opciones,
                                               const tEtiquetasFiltro &etiquetas, QObject *padre)
    : QObject(padre), m_informe(std::make_unique<tListadoApuntes>(datos, filtro, opciones, etiquetas))
{
}

tFormRptListadoApuntes::~tFormRptListadoApuntes() = default;

// Records the identity of a variant: the window name becomes the QObject name, the caption is kept
// for Caption(), and the report name is stored in the dynamic property "informe". The two char
// pointers are read as Latin-1.
void tFormRptListadoApuntes::Nombrar(const char *ventana, const char *informe, const QString &caption)
{
    setObjectName(QString::fromLatin1(ventana));
    m_caption = caption;
    setProperty("informe", QString::fromLatin1(informe));
}

TFormRptApuntes::TFormRptApuntes(TFormDatos &datos, const QString &filtro, const tOpcionesListadoApuntes &opciones,
                                 const tEtiquetasFiltro &etiquetas, QObject *padre)
    : tFormRptListadoApuntes(datos, filtro, opciones, etiquetas, padre)
{
    // The derived constructors differ only in these three names; the report itself was already
    // built by the base constructor from the same arguments.
    Nombrar("FormRptApuntes", "QRApuntes", QStringLiteral("Listado apuntes detallado"));
}

TFormRptApuntesRes::TFormRptApuntesRes(TFormDatos &datos, const QString &filtro,
                                       const tOpcionesListadoApuntes &opciones, const tEtiquetasFiltro &etiquetas,
                                       QObject *padre)
    : tFormRptListadoApuntes(datos, filtro, opciones, etiquetas, padre)
{
    Nombrar("FormRptApuntesRes", "QRApuntesRes", QStringLiteral("Listado de apuntes resumido"));
}

TFormRptExtractos::TFormRptExtractos(TFormDatos &datos, const QString &filtro,
                                     const tOpcionesListadoApuntes &opciones, const tEtiquetasFiltro &etiquetas,
                                     QObject *padre)
    : tFormRptListadoApuntes(datos, filtro, opciones, etiquetas, padre)
{
    Nombrar("FormRptExtractos", "QRExtractos", QStringLiteral("Listado de extractos detallado"));
}

TFormRptExtractosRes::TFormRptExtractosRes(TFormDatos &datos, const QString &filtro,
                                           const tOpcionesListadoApuntes &opciones,
                                           const tEtiquetasFiltro &etiquetas, QObject *padre)
    : tFormRptListadoApuntes(datos, filtro, opciones, etiquetas, padre)
{
    Nombrar("FormRptExtractosRes", "QRExtractosRes", QStringLiteral("Listado de extractos resumido"));
}

// Two flags choose among four classes: saldos selects the statement family, then detallado picks
// detailed or summary. For example, saldos true with detallado false yields TFormRptExtractosRes.
// The explicit base unique_ptr on one branch gives both operands of ?: the same type, because the
// two make_unique results are different derived types.
std::unique_ptr<tFormRptListadoApuntes> CrearListadoApuntes(TFormDatos &datos, const QString &filtro,
                                                            const tOpcionesListadoApuntes &op,
                                                            const tEtiquetasFiltro &etiquetas)
{
    if (op.saldos)
        return op.detallado ? std::unique_ptr<tFormRptListadoApuntes>(
                                  std::make_unique<TFormRptExtractos>(datos, filtro, op, etiquetas))
                            : std::make_unique<TFormRptExtractosRes>(datos, filtro, op, etiquetas);
    return op.detallado ? std::unique_ptr<tFormRptListadoApuntes>(
                              std::make_unique<TFormRptApuntes>(datos, filtro, op, etiquetas))
                        : std::make_unique<TFormRptApuntesRes>(datos, filtro, op, etiquetas);
}

void ImprimirInformesApuntes(TFormDatos &datos, const tDatosDiario &diario, QWidget *padre)
{
    // A zero or negative record count stops with an error notice before any dialog is shown.
    if (diario.registros <= 0) {
        MostrarAviso(QStringLiteral("Listar apuntes"), QStringLiteral("No hay registros de datos disponibles."),
                     AvisoError);
        return;
    }
    tOpcionesListadoApuntes opciones;
    {
        const tOpciones &o = velquin::Opciones();
        TFormSelInforme seleccion(padre);
        // Balances can only be enabled when the journal shows one account. Notes start checked
        // when notes were never saved in the options, or when entry notes are on.
        seleccion.Preparar(diario.hayCuenta, o.PresentarMonedaAlternativa(), !o.NotasIniciadas() || o.NotasApuntes());
        // Cancelling or closing the dialog ends printing with nothing else done.
        if (seleccion.exec() != QDialog::Accepted)
            return;
        opciones = seleccion.Opciones();
    }
    const tEtiquetasFiltro etiquetas =
        EtiquetasFiltro(diario.conta, diario.cuenta, diario.clase, diario.grupo, diario.fechaInicio, diario.fechaFin,
                        diario.tipoOperacion, diario.ocultarTraspasos);
    const std::unique_ptr<tFormRptListadoApuntes> listado =
        CrearListadoApuntes(datos, diario.filtro, opciones, etiquetas);
    // The period combines the journal's account key (which tDatosDiario defaults to -1) with its
    // two date texts converted to dates.
    listado->Informe().FijarPeriodoExtracto(
        {diario.idCuenta, TextoAFecha(diario.fechaInicio), TextoAFecha(diario.fechaFin)});
    try {
        listado->Informe().Abrir();
    } catch (const std::exception &e) {
        ReportarError(e, QStringLiteral("Error al abrir el query Listados."));
        // On failure the working directory is set back to the program folder and no preview is
        // shown.
        QDir::setCurrent(CarpetaPrograma());
        return;
    }
    // Reached only when the query opened. The listing is destroyed when this function returns.
    TFormQRepPreview::Previsualizar(listado->Informe(), true, true, padre);
}

} // namespace velquin
