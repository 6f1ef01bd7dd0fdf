// Capturas de la importación de movimientos del banco (un Norma 43 con sus
// propuestas de la historia y de una regla) y del catálogo de reglas.
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>

#include "Capturas.h"
#include "core/comun/Excepcion.h"
#include "core/comun/Reloj.h"
#include "core/datos/ModuloDatos.h"
#include "core/apuntes/ServicioApuntes.h"
#include "core/importar/Importacion.h"
#include "gui/importar/TFormImportar.h"
#include "gui/importar/TFormReglasImportacion.h"

using namespace velquin;
using velquin::capturas::Guardar;

// Opens the demo data folder and, in one transaction, adds a "Cuenta nómina" account with earlier
// entries as history. It then saves up to three import rules and captures the import window on a
// Norma 43 file and on a CSV file, plus the rules list and its editor.
VELQUIN_CAPTURAS(Importar)
{
    TFormDatos d;
    d.FijarCarpetaDatos(capturas::CarpetaDatosDemo());
    d.Iniciar();
    qint64 cuenta = 0;
    try {
        tUsoConexion uso(d.DbVelquin);
        tTransaccion t(d.DbVelquin);
        // The new account index is one past the highest existing index, or 1 when the table is
        // empty.
        cuenta = d.DbVelquin.ValorUnico(QStringLiteral("SELECT ifnull(max(IndCuenta), 0) + 1 FROM BdCuentas")).toLongLong();
        d.DbVelquin.Ejecutar(QStringLiteral("INSERT INTO BdCuentas (Cuenta, CuentaAbrev, UltFecha, NumApuntes, SaldoInicial, "
                                            "Saldo, IndCuenta) VALUES ('Cuenta nómina', 'Nómina', '2026-10-31', 0, "
                                            "25000000, 25000000, ?1)"),
                             {cuenta});
        // Returns IndGrupo and writes pClase through clase. When no group has that name it returns
        // 0 and leaves clase untouched.
        auto grupo = [&](const QString &nombre, qint64 *clase) {
            tSentencia s(d.DbVelquin, QStringLiteral("SELECT IndGrupo, pClase, IdRegistro FROM BdGrupos WHERE Grupo = ?1"));
            s.EnlazarTexto(1, nombre);
            if (!s.Paso())
                return qint64(0);
            *clase = s.Entero(1);
            return s.Entero(0);
        };
        // Historia de la cuenta: lo que el usuario anotó a mano el mes anterior.
        tServicioApuntes servicio(d);
        const struct {
            const char *grupo, *concepto;
            int dia;
        } previos[] = {{"Alimentación", "COMPRA TARJ SUPERMERCADO EL SOL 4B1 TARJ. 4940********1234", 4},
                       {"Teléfono e Internet", "FACTURA DEL MOVIL TELEFONICA MOVILES ESPANA", 5},
                       {"Vivienda", "HIPOTECA CUOTA PRESTAMO 0049 000123", 10},
                       {"Nómina", "NOMINA MENSUAL TRANSF. EMPRESA SA NOMINA OCT", 25}};
        for (const auto &p : previos) {
            tApunte a;
            a.fecha = QDate(2026, 10, p.dia);
            a.conta = 1;
            a.cuenta = cuenta;
            a.grupo = grupo(QString::fromUtf8(p.grupo), &a.clase);
            // An entry is skipped when its group is not found.
            if (a.grupo == 0)
                continue;
            // Only the Nómina entry gets tipo 0; every other entry gets tipo 1.
            a.tipo = QString::fromUtf8(p.grupo) == QStringLiteral("Nómina") ? 0 : 1;
            a.importe = Dinero::DesdeUnidades(50);
            a.concepto = QString::fromUtf8(p.concepto);
            servicio.Anadir(a);
        }
        // Confirmed once, after all the inserts. Anything thrown before this point leaves the
        // transaction unconfirmed and ends in the catch below.
        t.Confirmar();
        qint64 clase = 0;
        // Rules refer to groups by IdRegistro rather than IndGrupo, so the index found by name is
        // turned into its IdRegistro.
        const qint64 luz = grupo(QStringLiteral("Luz, agua y gas"), &clase);
        const qint64 idLuz =
            d.DbVelquin.ValorUnico(QStringLiteral("SELECT IdRegistro FROM BdGrupos WHERE IndGrupo = ?1"), {luz}).toLongLong();
        auto idGrupo = [&](const QString &nombre) {
            return d.DbVelquin.ValorUnico(QStringLiteral("SELECT IdRegistro FROM BdGrupos WHERE Grupo = ?1"), {nombre})
                .toLongLong();
        };
        const qint64 idCuenta =
            d.DbVelquin.ValorUnico(QStringLiteral("SELECT IdRegistro FROM BdCuentas WHERE IndCuenta = ?1"), {cuenta})
                .toLongLong();
        // Each rule is saved only when its group's id is nonzero. The list gives the pattern text,
        // an account IdRegistro (0 for the first two rules, the new account for the third), the
        // group's IdRegistro and a last number from 1 to 3.
        if (idLuz)
            GuardarRegla(d.DbConfiguracion, {0, QStringLiteral("iberdrola"), 0, idLuz, 1});
        if (const qint64 g = idGrupo(QStringLiteral("Alimentación")))
            GuardarRegla(d.DbConfiguracion, {0, QStringLiteral("mercadona"), 0, g, 2});
        if (const qint64 g = idGrupo(QStringLiteral("Nómina")))
            GuardarRegla(d.DbConfiguracion, {0, QStringLiteral("nomina mensual"), idCuenta, g, 3});
    } catch (const std::exception &e) {
        ReportarError(e, QStringLiteral("Error al preparar las capturas de la importación."));
        return;
    }
    {
        // Built with 1 and the new account's index.
        TFormImportar v(1, cuenta);
        v.AbrirFichero(QStringLiteral(VELQUIN_EXTRACTOS_DEMO "/cuenta_nomina.n43"));
        // findChild returns null when no child has that name, so the row selection and the path
        // text are applied only when the widgets exist.
        if (auto *r = v.findChild<QTableView *>(QStringLiteral("Rejilla")))
            r->selectRow(4);
        // The path shown is replaced after the file has been opened from the demo folder.
        if (auto *e = v.findChild<QLineEdit *>(QStringLiteral("EditFichero")))
            e->setText(QStringLiteral("/home/ana/Descargas/cuenta_nomina.n43"));
        Guardar(&v, QStringLiteral("TFormImportar_norma43"));
    }
    {
        TFormImportar v(1, cuenta);
        v.AbrirFichero(QStringLiteral(VELQUIN_EXTRACTOS_DEMO "/cuenta_apartamento.csv"));
        if (auto *e = v.findChild<QLineEdit *>(QStringLiteral("EditFichero")))
            e->setText(QStringLiteral("/home/ana/Descargas/movimientos.csv"));
        Guardar(&v, QStringLiteral("TFormImportar_csv"));
    }
    {
        TFormReglasImportacion v;
        v.show();
        v.Tabla().Last();
        Guardar(&v, QStringLiteral("TFormReglasImportacion"));
        // Opens the editor on the last rule, which is current after Last.
        TFormEdReglaImportacion ed(v.Tabla(), ModoEdicion::Editar, &v);
        ed.show();
        Guardar(&ed, QStringLiteral("TFormEdReglaImportacion"));
        ed.reject();
    }
}
