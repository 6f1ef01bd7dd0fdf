// Capturas de los catálogos (contabilidades, cuentas, clases y grupos), de sus
// ventanas de edición en los tres modos y de la ventana de búsqueda, sobre una
// carpeta de datos propia con datos de ejemplo.
#include <memory>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include "Capturas.h"
#include "core/comun/Reloj.h"
#include "core/bd/CrearBaseDatos.h"
#include "core/datos/ApoyoDatos.h"
#include "core/datos/ModuloDatos.h"
#include "gui/comun/ComboBusqueda.h"
#include "gui/catalogos/TFormClases.h"
#include "gui/catalogos/TFormContas.h"
#include "gui/catalogos/TFormCuentas.h"
#include "gui/catalogos/TFormEdClases.h"
#include "gui/catalogos/TFormEdContas.h"
#include "gui/catalogos/TFormEdCuentas.h"
#include "gui/catalogos/TFormEdGrupos.h"
#include "gui/catalogos/TFormGrupos.h"
#include "gui/apuntes/TFormBuscarTexto.h"

using namespace velquin;
using velquin::capturas::Guardar;

namespace {

// Runs one statement on the module's main connection. The tUsoConexion guard holds the connection
// only for this call, and the values in p bind to ?1, ?2 and so on in order.
void Sql(TFormDatos &d, const QString &sql, const QVariantList &p = {})
{
    tUsoConexion uso(d.DbVelquin);
    d.DbVelquin.Ejecutar(sql, p);
}

// Same as Sql, but returns the single value the query yields, read as a 64-bit integer.
qint64 Ind(TFormDatos &d, const QString &sql, const QVariantList &p = {})
{
    tUsoConexion uso(d.DbVelquin);
    return d.DbVelquin.ValorUnico(sql, p).toLongLong();
}

} // namespace

// Fills a freshly created database in four steps: notes on contabilidad 1 plus two more
// contabilidades, four accounts, a class with three groups, and twenty entries over three months.
// Contabilidad 1, the class named "Ingresos y Gastos" and the groups named in the entries must
// already be present in the new database. At the end the cached tables are re-read.
void capturas::DatosDeEjemplo(TFormDatos &d)
{
    // Contabilidad 1 is updated rather than inserted, so it has to exist already.
    Sql(d, QStringLiteral("UPDATE BdContas SET mNotas = ?1 WHERE IndConta = 1"),
        {QStringLiteral("Gastos e ingresos del día a día de la casa.")});
    // Indexes 2 and 3 are fixed because the entries below refer to contabilidades by number (conta
    // 1, 2 or 3).
    Sql(d, QStringLiteral("INSERT INTO BdContas (Conta, ContaAbrev, UltFecha, NumApuntes, IndConta, mNotas) VALUES "
                          "('Vacaciones y viajes', 'Viajes', '2024-03-28', 0, 2, ?1), "
                          "('Taller de cerámica', 'Cerámica', '2024-03-28', 0, 3, ?2)"),
        {QStringLiteral("Viajes de verano y escapadas de fin de semana."),
         QStringLiteral("Ventas en ferias y compras de material del taller.")});
    // saldo is in whole units and is converted with Dinero::DesdeUnidades. The negative value
    // gives the card account a starting debt of 350.
    struct Cuenta {
        const char *nombre, *abrev;
        int saldo;
        const char *notas;
    };
    // The order matters: an Apunte's cuenta field is a position in this array (0 is the first
    // account), not an account index.
    const Cuenta cuentas[] = {
        {"Cuenta nómina", "Nómina", 2350, "Cuenta principal: nómina, recibos de la casa y tarjeta de débito."},
        {"Caja de casa", "Caja", 120, "Efectivo del cajón de la cocina."},
        {"Tarjeta de crédito", "Tarjeta", -350, "Se carga en la cuenta nómina el día 1 de cada mes."},
        {"Cuenta de ahorro", "Ahorro", 6000, ""},
    };
    // Collects, in array order, the IndCuenta returned by AnadirCuenta, so ind[k] is the index of
    // the k-th account.
    QList<qint64> ind;
    for (const Cuenta &c : cuentas) {
        ind << pruebas::AnadirCuenta(d, QString::fromUtf8(c.nombre), Dinero::DesdeUnidades(c.saldo));
        // AnadirCuenta takes only the name and the opening balance, so the short name and notes
        // are written afterwards to the same row, found by its index.
        Sql(d, QStringLiteral("UPDATE BdCuentas SET CuentaAbrev = ?1, mNotas = ?2 WHERE IndCuenta = ?3"),
            {QString::fromUtf8(c.abrev), QString::fromUtf8(c.notas), ind.last()});
    }
    // Class index 3 is fixed so the groups below can point to it with pClase = 3.
    Sql(d, QStringLiteral("INSERT INTO BdClases (Clase, ClaseAbrev, IndClase, mNotas) VALUES "
                          "('Taller de cerámica', 'Taller', 3, 'Ingresos y gastos del taller.')"));
    // The three groups get explicit indexes 18, 19 and 20 and all belong to class 3.
    Sql(d, QStringLiteral("INSERT INTO BdGrupos (pClase, Grupo, GrupoAbrev, IndGrupo) VALUES "
                          "(3, 'Ventas en ferias', 'Ferias', 18), (3, 'Arcilla y esmaltes', 'Material', 19), "
                          "(3, 'Alquiler del horno', 'Horno', 20)"));
    // Looks a group up by its exact name, so every grupo string in the entries must match a Grupo
    // row.
    auto grupo = [&](const char *nombre) {
        return Ind(d, QStringLiteral("SELECT IndGrupo FROM BdGrupos WHERE Grupo = ?1"), {QString::fromUtf8(nombre)});
    };
    // centimos is the amount in cents. Only the income rows (nómina, feria sales, interest) use
    // tipo 0; all others use 1.
    struct Apunte {
        int conta, cuenta;
        const char *grupo;
        int mes, dia, tipo;
        qint64 centimos;
        const char *concepto;
    };
    // Each row holds: contabilidad number, position in cuentas, group name, month, day, tipo,
    // cents and concepto.
    const Apunte apuntes[] = {
        {1, 0, "Nómina", 1, 28, 0, 215000, "Nómina de enero"},
        {1, 0, "Vivienda", 1, 2, 1, 65000, "Alquiler del piso"},
        {1, 0, "Luz, agua y gas", 1, 12, 1, 7345, "Recibo de la luz"},
        {1, 1, "Alimentación", 1, 13, 1, 4520, "Mercado del sábado"},
        {1, 2, "Ropa y calzado", 1, 20, 1, 8999, "Rebajas de invierno"},
        {1, 0, "Teléfono e Internet", 1, 25, 1, 4500, "Fibra y móviles"},
        {3, 0, "Ventas en ferias", 2, 4, 0, 38000, "Feria de artesanía"},
        {3, 1, "Arcilla y esmaltes", 2, 6, 1, 12075, "Pedido de arcilla"},
        {1, 0, "Nómina", 2, 28, 0, 215000, "Nómina de febrero"},
        {1, 0, "Vivienda", 2, 1, 1, 65000, "Alquiler del piso"},
        {1, 1, "Alimentación", 2, 10, 1, 3875, "Frutería"},
        {2, 2, "Ocio y vacaciones", 2, 16, 1, 24500, "Hotel en Granada"},
        {1, 0, "Salud", 2, 21, 1, 3500, "Farmacia"},
        {1, 0, "Luz, agua y gas", 2, 14, 1, 3210, "Recibo del agua"},
        {3, 0, "Alquiler del horno", 3, 1, 1, 9000, "Horno de marzo"},
        {1, 0, "Nómina", 3, 27, 0, 215000, "Nómina de marzo"},
        {1, 0, "Vivienda", 3, 1, 1, 65000, "Alquiler del piso"},
        {1, 3, "Intereses y dividendos", 3, 5, 0, 1830, "Intereses del trimestre"},
        {2, 2, "Transporte", 3, 9, 1, 15630, "Billetes de tren"},
        {1, 1, "Alimentación", 3, 16, 1, 6210, "Supermercado"},
    };
    for (const Apunte &a : apuntes) {
        pruebas::DatosApunte x;
        x.conta = a.conta;
        // Turns the array position into the account's real index.
        x.cuenta = ind[a.cuenta];
        x.grupo = grupo(a.grupo);
        // La clase es la del grupo: la 1 es la reservada "Grupos Especiales".
        x.clase = Ind(d, QStringLiteral("SELECT pClase FROM BdGrupos WHERE IndGrupo = ?1"), {x.grupo});
        x.fecha = QDate(2024, a.mes, a.dia);
        x.tipo = a.tipo;
        // For example, 7345 cents becomes 73.45.
        x.importe = Dinero::DesdeCentimos(a.centimos);
        x.concepto = QString::fromUtf8(a.concepto);
        // AnadirApunte returns 0 when the entry is not written. qFatal then stops the run, so no
        // picture is taken over incomplete data.
        if (pruebas::AnadirApunte(d, x) == 0)
            qFatal("No se pudo grabar el apunte de ejemplo \"%s\"", a.concepto);
    }
    // Re-reads every table touched above, because the rows were written directly through SQL and
    // the forms built afterwards read from these tables.
    for (tTabla *t : {&d.TblContas, &d.TblCuentas, &d.TblClases, &d.TblGrupos, &d.TblApuntes})
        t->Refresh();
}

namespace {

// Ventana de edición en un modo, con el registro actual de su tabla.
template <typename T, typename... Args>
void Editor(ModoEdicion modo, const QString &nombre, const std::function<void(T &)> &rellenar, Args... args)
{
    // Builds the edit window in the given mode, passing any extra args to its constructor. It then
    // shows the window, lets the optional callback fill it, saves the picture, and closes the
    // window with reject.
    T v(modo, args...);
    // The window is shown before filling so that focus and text changes act on a visible window.
    v.show();
    if (rellenar)
        rellenar(v);
    Guardar(&v, nombre);
    v.reject();
}

} // namespace

// Builds a temporary data folder with a fixed clock and the example data, then captures, in order,
// each catalogue's list window followed by its editor in add, edit and delete modes, and finally
// the search window. The order matters because each editor opens on whatever row the preceding
// Locate left current in the shared table.
VELQUIN_CAPTURAS(Catalogos)
{
    // The folder is deleted when this function returns, which is why the module is reset first at
    // the end.
    QTemporaryDir carpeta;
    const QString datos = carpeta.filePath(QStringLiteral("Datos"));
    CrearCarpetaDatosNueva(datos);
    // A fixed "now" makes every date shown in the windows identical on each run.
    FijarAhora(QDateTime(QDate(2024, 3, 28), QTime(18, 30)));
    auto modulo = std::make_unique<TFormDatos>();
    modulo->FijarCarpetaDatos(datos);
    // Iniciar comes after FijarCarpetaDatos so that the module opens this folder.
    modulo->Iniciar();
    TFormDatos &d = *modulo;
    capturas::DatosDeEjemplo(d);
    // Positions 0, 1 and 2 pair with the add, edit and delete modes in the Editor calls.
    const QStringList sufijos = {QStringLiteral("_anadir"), QStringLiteral("_editar"), QStringLiteral("_eliminar")};

    {
        TFormContas v;
        v.resize(640, 430);
        // Locate runs after the window exists and before Guardar, so the picture shows
        // contabilidad 1 as the current row.
        d.TblContas.Locate(QStringLiteral("IndConta"), 1);
        Guardar(&v, QStringLiteral("TFormContas"));
    }
    Editor<TFormEdContas>(ModoEdicion::Anadir, QStringLiteral("TFormEdContas") + sufijos[0], [](TFormEdContas &v) {
        v.EditConta()->setText(QStringLiteral("Reforma de la cocina"));
        // setText does not emit textEdited, so the signal is emitted by hand to run the window's
        // reaction to typing. Focus then moves to the short-name field.
        Q_EMIT v.EditConta()->textEdited(v.EditConta()->text());
        v.EditContaAbrev()->setFocus();
    });
    // Both the edit and delete modes show contabilidad 3, which is the current row after this
    // Locate.
    d.TblContas.Locate(QStringLiteral("IndConta"), 3);
    Editor<TFormEdContas>(ModoEdicion::Editar, QStringLiteral("TFormEdContas") + sufijos[1], {});
    Editor<TFormEdContas>(ModoEdicion::Eliminar, QStringLiteral("TFormEdContas") + sufijos[2], {});

    {
        TFormCuentas v;
        v.resize(900, 430);
        d.TblCuentas.Locate(QStringLiteral("Cuenta"), QStringLiteral("Cuenta nómina"));
        Guardar(&v, QStringLiteral("TFormCuentas"));
    }
    Editor<TFormEdCuentas>(ModoEdicion::Anadir, QStringLiteral("TFormEdCuentas") + sufijos[0], [](TFormEdCuentas &v) {
        v.EditCuenta()->setText(QStringLiteral("Cuenta vivienda"));
        Q_EMIT v.EditCuenta()->textEdited(v.EditCuenta()->text());
        v.EditCuentaAbrev()->setText(QStringLiteral("Vivienda"));
        Q_EMIT v.EditCuentaAbrev()->textEdited(v.EditCuentaAbrev()->text());
        v.EditSaldoInicial()->setFocus();
    });
    d.TblCuentas.Locate(QStringLiteral("Cuenta"), QStringLiteral("Cuenta nómina"));
    Editor<TFormEdCuentas>(ModoEdicion::Editar, QStringLiteral("TFormEdCuentas") + sufijos[1], {});
    // The delete mode moves to the credit card account, while the edit mode above showed the
    // nómina account.
    d.TblCuentas.Locate(QStringLiteral("Cuenta"), QStringLiteral("Tarjeta de crédito"));
    Editor<TFormEdCuentas>(ModoEdicion::Eliminar, QStringLiteral("TFormEdCuentas") + sufijos[2], {});

    {
        TFormClases v;
        d.TblClases.Locate(QStringLiteral("IndClase"), 3);
        Guardar(&v, QStringLiteral("TFormClases"));
    }
    // No Locate precedes the class editors, so they open on class 3, located for the list window.
    Editor<TFormEdClases>(ModoEdicion::Anadir, QStringLiteral("TFormEdClases") + sufijos[0], {});
    Editor<TFormEdClases>(ModoEdicion::Editar, QStringLiteral("TFormEdClases") + sufijos[1], {});
    Editor<TFormEdClases>(ModoEdicion::Eliminar, QStringLiteral("TFormEdClases") + sufijos[2], {});

    {
        TFormGrupos v;
        d.TblGrupos.Locate(QStringLiteral("Grupo"), QStringLiteral("Luz, agua y gas"));
        Guardar(&v, QStringLiteral("TFormGrupos"));
    }
    {
        // Filtrada por la clase de los ingresos y gastos (la 1 es la reservada).
        d.TblClases.Locate(QStringLiteral("Clase"), QStringLiteral("Ingresos y Gastos"));
        // The class index is read right after the Locate, and the list is built with it.
        TFormGrupos v(d.TblClases.Entero(QStringLiteral("IndClase")));
        d.TblGrupos.Locate(QStringLiteral("Grupo"), QStringLiteral("Vivienda"));
        Guardar(&v, QStringLiteral("TFormGrupos_filtro"));
    }
    // The last argument goes to the TFormEdGrupos constructor: 1 in add mode and -1 in the edit
    // and delete modes.
    Editor<TFormEdGrupos>(ModoEdicion::Anadir, QStringLiteral("TFormEdGrupos") + sufijos[0], {}, qint64(1));
    d.TblGrupos.Locate(QStringLiteral("Grupo"), QStringLiteral("Vivienda"));
    Editor<TFormEdGrupos>(ModoEdicion::Editar, QStringLiteral("TFormEdGrupos") + sufijos[1], {}, qint64(-1));
    Editor<TFormEdGrupos>(ModoEdicion::Eliminar, QStringLiteral("TFormEdGrupos") + sufijos[2], {}, qint64(-1));
    // Turns off filtering on the group table after the group windows are done.
    d.TblGrupos.FijarFiltrado(false);

    {
        TFormBuscarTexto v;
        v.Preparar(d.TblApuntes, false);
        // The added items fill the combo's drop-down list, while setEditText puts a different text
        // in its edit line.
        v.CbTextoBuscado()->addItems({QStringLiteral("recibo"), QStringLiteral("nómina")});
        v.CbTextoBuscado()->setEditText(QStringLiteral("alquiler"));
        v.CbCampoBusqueda()->setCurrentIndex(v.CbCampoBusqueda()->findText(QStringLiteral("Concepto")));
        Guardar(&v, QStringLiteral("TFormBuscarTexto"));
    }

    // The module is destroyed here, while carpeta, which is declared before it, still exists.
    modulo.reset();
    // The empty QDateTime pairs with the fixed time set at the start.
    FijarAhora(QDateTime());
}
