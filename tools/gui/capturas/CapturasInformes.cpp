// Capturas de los informes: la primera página de cada listado y la vista
// previa con un informe, sobre los datos de ejemplo de los catálogos.
#include <memory>
#include <QDateTime>
#include <QRadioButton>
#include <QCoreApplication>
#include <QTemporaryDir>

#include "Capturas.h"
#include "core/opciones/Opciones.h"
#include "core/comun/Reloj.h"
#include "core/bd/CrearBaseDatos.h"
#include "core/datos/ModuloDatos.h"
#include "core/informes/ListadoApuntes.h"
#include "core/informes/ListadosCatalogos.h"
#include "gui/informes/PintorInforme.h"
#include "gui/informes/TFormQRepPreview.h"
#include "gui/informes/TFormSelInforme.h"

using namespace velquin;

namespace velquin::capturas {

// Guarda la primera página de un informe como <nombre>.png (a 100 ppp, un A4 de 827 × 1169).
void GuardarPagina(tDefinicionInforme &definicion, const QString &nombre)
{
    // ProducirPagina is called once, and ImagenPagina then renders page index 0 of the producer's
    // document.
    tProductorInforme productor(definicion, MedidorInforme());
    productor.ProducirPagina();
    GuardarImagen(ImagenPagina(*productor.Documento(), 0, 100), nombre);
}

} // namespace velquin::capturas

namespace {

void Sql(TFormDatos &d, const QString &sql)
{
    // The tUsoConexion guard is held for the whole Ejecutar call and released on return, so each
    // sample statement runs inside its scope.
    tUsoConexion uso(d.DbVelquin);
    d.DbVelquin.Ejecutar(sql);
}

// Dos apuntes periódicos y un traspaso periódico para sus listados.
void PeriodicosDeEjemplo(TFormDatos &d)
{
    // Each INSERT … SELECT finds the account and the group by name in the sample catalogues. If a
    // name is absent, the join yields no rows and nothing is inserted, so DatosDeEjemplo must run
    // first.
    Sql(d, QStringLiteral(
               "INSERT INTO BdPeriodicos (pTipoPeriodico, FechaInicio, FechaFin, fActivo, Frecuencia, Descripcion, "
               "pConta, pCuenta, pTipoOperacion, pClase, pGrupo, Concepto, Importe, mNotas) "
               "SELECT 30, '2024-01-02', '2024-12-02', 1, 1, 'Alquiler del piso', 1, c.IndCuenta, 1, g.pClase, "
               "g.IndGrupo, 'Alquiler mensual', 6500000, 'Se paga por domiciliación el día 2.' "
               "FROM BdCuentas c, BdGrupos g WHERE c.Cuenta = 'Cuenta nómina' AND g.Grupo = 'Vivienda'"));
    Sql(d, QStringLiteral(
               "INSERT INTO BdPeriodicos (pTipoPeriodico, FechaInicio, FechaFin, fActivo, Frecuencia, Descripcion, "
               "pConta, pCuenta, pTipoOperacion, pClase, pGrupo, Concepto, Importe) "
               "SELECT 40, '2024-06-30', '2030-06-30', 1, 1, 'Paga extra de verano', 1, c.IndCuenta, 0, g.pClase, "
               "g.IndGrupo, 'Paga extra', 21500000 "
               "FROM BdCuentas c, BdGrupos g WHERE c.Cuenta = 'Cuenta nómina' AND g.Grupo = 'Nómina'"));
    // The transfer joins BdCuentas with itself: once for the sending account and once for the
    // receiving one.
    Sql(d, QStringLiteral(
               "INSERT INTO BdTraspasosPer (pTipoPeriodico, FechaInicio, FechaFin, fActivo, Frecuencia, Descripcion, "
               "pConta, pCuentaEnv, pCuentaRec, Concepto, Importe) "
               "SELECT 30, '2024-01-28', '2025-12-28', 1, 1, 'Ahorro mensual', 1, e.IndCuenta, r.IndCuenta, "
               "'A la cuenta de ahorro', 3000000 FROM BdCuentas e, BdCuentas r "
               "WHERE e.Cuenta = 'Cuenta nómina' AND r.Cuenta = 'Cuenta de ahorro'"));
}

} // namespace

VELQUIN_CAPTURAS(Informes)
{
    // The data folder lives inside a temporary directory that is deleted when carpeta goes out of
    // scope, so these captures work on their own fresh data.
    QTemporaryDir carpeta;
    const QString datos = carpeta.filePath(QStringLiteral("Datos"));
    CrearCarpetaDatosNueva(datos);
    // The clock is fixed so that every date-dependent listing comes out the same on each run; it
    // is released with a null QDateTime at the end.
    FijarAhora(QDateTime(QDate(2024, 3, 28), QTime(18, 30)));
    // The module is on the heap so it can be destroyed explicitly, before the clock is reset and
    // before the temporary folder goes away. FijarCarpetaDatos has to come before Iniciar.
    auto modulo = std::make_unique<TFormDatos>();
    modulo->FijarCarpetaDatos(datos);
    modulo->Iniciar();
    TFormDatos &d = *modulo;
    capturas::DatosDeEjemplo(d);
    // The periodic operations go in after the sample catalogues, because their SELECTs look up
    // accounts and groups by name.
    PeriodicosDeEjemplo(d);
    // The three tables are opened only once their rows have been inserted.
    d.TblTiposPeriodicos.Abrir();
    d.TblPeriodicos.Abrir();
    d.TblTraspasosPer.Abrir();

    // Each entry pairs a catalogue listing with the table it reads and its PNG name; alternativa
    // is false in all six.
    const struct {
        tListadoCatalogo tipo;
        tTabla *tabla;
        const char *nombre;
        bool alternativa;
    } listados[] = {
        {tListadoCatalogo::Contas, &d.TblContas, "QRContas", false},
        {tListadoCatalogo::Cuentas, &d.TblCuentas, "QRCuentas", false},
        {tListadoCatalogo::Clases, &d.TblClases, "QRClases", false},
        {tListadoCatalogo::Grupos, &d.TblGrupos, "QRGrupos", false},
        {tListadoCatalogo::Periodicos, &d.TblPeriodicos, "QRPeriodicos", false},
        {tListadoCatalogo::TraspasosPer, &d.TblTraspasosPer, "QRTraspasosPer", false},
    };
    for (const auto &l : listados) {
        auto listado = CrearListadoCatalogo(l.tipo, *l.tabla, true, l.alternativa);
        capturas::GuardarPagina(*listado, QString::fromLatin1(l.nombre));
    }

    // Los cuatro listados de apuntes: por meses con la moneda alternativa; los
    // extractos, de la cuenta nómina.
    Opciones().FijarPresentarMonedaAlternativa(true);
    {
        // One apunte gets a note, so the listings printed with notes have one to show.
        tUsoConexion uso(d.DbVelquin);
        d.DbVelquin.Ejecutar(QStringLiteral("UPDATE BdApuntes SET mNotas = 'Incluye la revisión anual del contrato.' "
                                            "WHERE Concepto = 'Alquiler del piso' AND Fecha = '2024-03-01'"));
    }
    // The account index is looked up by name and feeds both the extract filter and the extract
    // period; an invalid lookup result converts to 0.
    const qint64 nomina = d.TblCuentas.Lookup({QStringLiteral("Cuenta")}, {QStringLiteral("Cuenta nómina")},
                                              QStringLiteral("IndCuenta"))
                              .toLongLong();
    // The four combinations of detailed or summary and with or without balances, one PNG each.
    const struct {
        bool detallado, saldos;
        const char *nombre;
    } apuntes[] = {
        {true, false, "QRApuntes"},
        {false, false, "QRApuntesRes"},
        {true, true, "QRExtractos"},
        {false, true, "QRExtractosRes"},
    };
    for (const auto &a : apuntes) {
        tOpcionesListadoApuntes op;
        op.detallado = a.detallado;
        op.saldos = a.saldos;
        op.monedaAlternativa = true;
        op.notas = true;
        // Extracts are limited to one account and one year. With nomina equal to 5, the filter
        // reads (pconta = 1) and (pcuenta = 5) followed by the two date bounds. The other listings
        // filter only on pconta.
        const QString filtro = a.saldos ? QStringLiteral("(pconta = 1) and (pcuenta = %1) and (fecha >= '2024-01-01') "
                                                         "and (fecha <= '2024-12-31')")
                                              .arg(nomina)
                                        : QStringLiteral("(pconta = 1)");
        // The account label is filled only for extracts, matching the filter above.
        const tEtiquetasFiltro etiquetas =
            EtiquetasFiltro(QStringLiteral("Contabilidad familiar"), a.saldos ? QStringLiteral("Cuenta nómina") : QString(),
                            QString(), QString(), QStringLiteral("01/01/2024"), QStringLiteral("31/12/2024"), QString(),
                            false);
        tListadoApuntes listado(d, filtro, op, etiquetas);
        // The extract period is set for all four listings, including those whose filter names no
        // account.
        listado.FijarPeriodoExtracto({nomina, QDate(2024, 1, 1), QDate(2024, 12, 31)});
        // Abrir runs the query before the page is produced.
        listado.Abrir();
        capturas::GuardarPagina(listado, QString::fromLatin1(a.nombre));
    }
    Opciones().FijarPresentarMonedaAlternativa(false);

    // La ventana de selección de los listados de apuntes, con un filtro por cuenta.
    {
        TFormSelInforme v;
        v.Preparar(true, true, true);
        v.RbDetallado()->setChecked(true);
        v.RbOrden(2)->setChecked(true);
        capturas::Guardar(&v, QStringLiteral("TFormSelInforme"));
    }

    // La vista previa con el listado de cuentas, ya preparado.
    {
        auto listado = CrearListadoCatalogo(tListadoCatalogo::Cuentas, d.TblCuentas, true, false);
        TFormQRepPreview v;
        v.Iniciar(*listado, true, true);
        v.resize(1000, 720);
        // Generation advances through the event loop, so events are pumped until Generando turns
        // false; the zoom and the grab wait for it to finish.
        while (v.Generando())
            QCoreApplication::processEvents();
        v.ZoomTo100Click();
        capturas::Guardar(&v, QStringLiteral("TFormQRepPreview"));
        v.close();
    }

    // Destroying the module here releases it before the clock is reset and before the temporary
    // directory is removed at scope exit.
    modulo.reset();
    FijarAhora(QDateTime());
}
