/*
 * Configures the shared catalogue window for bank and cash accounts, with balance columns in the
 * system currency and optional columns in an alternative currency. The constructor titles and
 * shows or hides those alternative columns from the options, and adds an action that opens
 * reconciliation for the current account. CeldaNegativa lets the grid mark negative balances,
 * taking the sign from the stored balance fields.
 */
#include "gui/catalogos/TFormCuentas.h"

#include <QTableView>

#include "core/comun/UtilSistema.h"
#include "core/bd/ModeloTabla.h"
#include "core/bd/Tabla.h"
#include "core/datos/ModuloDatos.h"
#include "gui/catalogos/TFormEdCuentas.h"
#include "gui/conciliacion/TFormConciliacion.h"

namespace velquin {

namespace {

tDefCatalogo DefCuentas()
{
    // The currency name is cut to at most six characters to keep the column headers short.
    const QString moneda = MonedaSistema().left(6);
    tDefCatalogo d;
    d.sufijo = QStringLiteral("Cuentas");
    d.rotulo = QStringLiteral(" Cuentas");
    d.menu = QStringLiteral("&Cuentas");
    d.anadir = QStringLiteral("Añadir cuenta");
    d.eliminar = QStringLiteral("Eliminar cuenta");
    d.editar = QStringLiteral("Editar cuenta");
    d.buscar = QStringLiteral("&Buscar cuenta");
    d.imprimir = QStringLiteral("Imprimir cuentas");
    d.listado = tListadoCatalogo::Cuentas;
    d.tituloEditar = QStringLiteral("Editar Cuenta");
    d.tituloEliminar = QStringLiteral("Eliminar Cuenta");
    d.ayuda = TFormCuentas::kAyuda;
    d.ayudaBusqueda = TFormCuentas::kAyudaBusqueda;
    d.bloque = [] { return Opciones().BloqueCuentas(); };
    d.columnas = {{QStringLiteral("Cuenta"), QStringLiteral("Cuenta"), 200},
                  {QStringLiteral("CuentaAbrev"), QStringLiteral("Cuenta Abrev."), 95},
                  {QStringLiteral("NumApuntes"), QStringLiteral("Apuntes"), 70},
                  {QStringLiteral("UltFecha"), QStringLiteral("Último Apunte"), 95},
                  {QStringLiteral("SaldoInicial"), QStringLiteral("Saldo Inicial (%1)").arg(moneda), 115},
                  {QStringLiteral("Saldo"), QStringLiteral("Saldo (%1)").arg(moneda), 115},
                  {QStringLiteral("cSaldoInicial"), QString(), 115},
                  {QStringLiteral("cSaldo"), QString(), 115}};
    return d;
}

} // namespace

TFormCuentas::TFormCuentas(QWidget *padre) : tFormCatalogo(FormDatos()->TblCuentas, DefCuentas(), padre)
{
    // Columnas de la moneda alternativa: solo con la moneda configurada y si se pide presentarla.
    const tOpciones &o = Opciones();
    const bool iniciada = o.MonedaIniciada();
    if (iniciada) {
        const QString alternativa = o.SimboloMonedaAlternativa();
        Modelo()->FijarTitulo(QStringLiteral("cSaldoInicial"), QStringLiteral("Saldo Inicial (%1)").arg(alternativa));
        Modelo()->FijarTitulo(QStringLiteral("cSaldo"), QStringLiteral("Saldo (%1)").arg(alternativa));
    }
    // Columns are hidden whenever the currency is not set up or display is turned off, even if
    // their titles were filled.
    const bool visibles = iniciada && o.PresentarMonedaAlternativa();
    for (const char *campo : {"cSaldoInicial", "cSaldo"})
        DBGrid()->setColumnHidden(Modelo()->ColumnaDeCampo(QString::fromLatin1(campo)), !visibles);
    // Conciliación de la cuenta elegida con el extracto del banco.
    auto *conciliar = CrearAccion("AccConciliar", QStringLiteral("C&onciliar cuenta"),
                                  QStringLiteral("Conciliar la cuenta elegida con el extracto del banco"),
                                  {"dialog-ok-apply", "checkbox", "object-select"});
    connect(conciliar, &QAction::triggered, this, [this] {
        // On an empty table there is no current account to reconcile, so the action does nothing.
        if (Tabla().RecordCount() == 0)
            return;
        // The reconciliation dialog runs modally for the account key of the current record.
        TFormConciliacion v(Tabla().Entero(QStringLiteral("IndCuenta")), this);
        v.exec();
    });
    AnadirAntesDeSalir(conciliar, true);
}

std::unique_ptr<tFormEdCatalogo> TFormCuentas::CrearEditor(ModoEdicion modo)
{
    return std::make_unique<TFormEdCuentas>(modo, this);
}

bool TFormCuentas::CeldaNegativa(int fila, const QString &campo) const
{
    QString base;
    // The alternative-currency columns map back to their base fields. For example, "cSaldo" checks
    // the stored "Saldo" value, so both columns of one balance share a sign.
    if (campo == QLatin1String("SaldoInicial") || campo == QLatin1String("cSaldoInicial"))
        base = QStringLiteral("SaldoInicial");
    else if (campo == QLatin1String("Saldo") || campo == QLatin1String("cSaldo"))
        base = QStringLiteral("Saldo");
    else
        return false;
    const QVariant v = Tabla().ValorEnFila(fila, base);
    // Missing or null values count as not negative. Otherwise the value is compared with a
    // default-constructed Dinero.
    return v.isValid() && !v.isNull() && v.value<Dinero>() < Dinero();
}

} // namespace velquin
