// Historial de cambios: secuencias al azar de todo tipo de cambios que se deshacen
// hasta el principio y se rehacen hasta el final, nombres de las acciones, rechazo
// de lo que cambió después, papelera, reordenación, límites y vuelta a abrir.
#include <gtest/gtest.h>
#include <csignal>
#include <random>
#include <sys/wait.h>
#include <unistd.h>
#include <QScopeGuard>

#include "../datos/ApoyoDatos.h"
#include "core/catalogos/ServicioCatalogos.h"
#include "core/comun/Excepcion.h"
#include "core/historial/Historial.h"
#include "core/importar/Importacion.h"
#include "core/mantenimiento/Mantenimiento.h"
#include "core/opciones/Opciones.h"
#include "core/periodicos/Periodicos.h"
#include "support/Respondedor.h"

using namespace velquin;
using namespace velquin::pruebas;

namespace {

class HistorialTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The exception log is switched off for these tests; TearDown switches it back on.
        tExcepcion::Instancia().FijarRegistroActivo(false);
        // Empty limits restore the defaults. TearDown does the same, because a test that sets its
        // own limits would otherwise change them for the tests after it.
        FijarLimitesHistorial({});
        Preparar(datos.Carpeta());
    }
    // Tres cuentas y dos grupos en una carpeta de datos nueva.
    void Preparar(const QString &carpeta)
    {
        // The old data module is released before the new one is built, so two modules never hold
        // data folders at once.
        d.reset();
        d = std::make_unique<TFormDatos>();
        d->FijarCarpetaDatos(carpeta);
        d->Iniciar();
        // Banco opens with 1000 and Ahorro with 50; later tests check balances against these
        // amounts.
        banco = AnadirCuenta(*d, QStringLiteral("Banco"), Dinero::DesdeUnidades(1000));
        tarjeta = AnadirCuenta(*d, QStringLiteral("Tarjeta VISA"), Dinero());
        ahorro = AnadirCuenta(*d, QStringLiteral("Ahorro"), Dinero::DesdeUnidades(50));
        tUsoConexion uso(d->DbVelquin);
        // Reads the first two groups by IndGrupo that are not Traspasos. If fewer than two rows
        // come back, the assert in the loop fails.
        tSentencia s(d->DbVelquin, QStringLiteral("SELECT pClase, IndGrupo FROM BdGrupos WHERE Grupo <> 'Traspasos' "
                                                  "ORDER BY IndGrupo LIMIT 2"));
        // An ASSERT here ends only this helper, not the calling test.
        for (auto &g : grupos) {
            ASSERT_TRUE(s.Paso());
            g = {s.Entero(0), s.Entero(1)};
        }
    }
    void TearDown() override
    {
        // The module is released before the limits and the log are put back.
        d.reset();
        FijarLimitesHistorial({});
        tExcepcion::Instancia().FijarRegistroActivo(true);
        // Fails unless the responder reports that it is complete, printing its Informe.
        EXPECT_TRUE(resp.Completo()) << qPrintable(resp.Informe());
    }

    // Lo preparado no cuenta: el historial empieza aquí.
    void OlvidarHistorial()
    {
        tUsoConexion uso(d->DbVelquin);
        // Clearing both the journal and the action list means the accounts added in Preparar can
        // no longer be undone.
        d->DbVelquin.Ejecutar(QStringLiteral("DELETE FROM AuxDiario"));
        d->DbVelquin.Ejecutar(QStringLiteral("DELETE FROM AuxAcciones"));
    }
    QVariant Valor(const QString &sql, const QVariantList &p = {})
    {
        tUsoConexion uso(d->DbVelquin);
        return d->DbVelquin.ValorUnico(sql, p);
    }
    // Volcado lógico de todas las tablas de la conexión (saldos y estadísticas incluidos).
    QString Volcado()
    {
        tUsoConexion uso(d->DbVelquin);
        // Tables of the main connection plus three Aux tables. A table is skipped only when
        // neither sqlite_master nor the connection knows it.
        QStringList tablas = TablasConexionPrincipal();
        tablas << QStringLiteral("AuxParejasTraspaso") << QStringLiteral("AuxImportaciones")
               << QStringLiteral("AuxImportados");
        QString r;
        for (const QString &t : tablas) {
            if (Valor(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = ?1"), {t}).toLongLong() == 0 &&
                !d->DbVelquin.ContieneTabla(t))
                continue;
            r += t + QLatin1Char('\n');
            // Sorting on the first three columns makes the dump independent of storage order. NULL
            // prints as ∅, so it never equals an empty text.
            tSentencia s(d->DbVelquin, QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2, 3").arg(t));
            while (s.Paso()) {
                for (int c = 0; c < s.Columnas(); ++c)
                    r += (s.EsNulo(c) ? QStringLiteral("∅") : s.Texto(c)) + QLatin1Char('|');
                r += QLatin1Char('\n');
            }
        }
        return r;
    }
    tApunte Nuevo(qint64 cuenta, const QDate &fecha, qint64 tipo, Dinero importe, const QString &concepto,
                  int grupo = 0)
    {
        tApunte a;
        a.conta = 1;
        a.cuenta = cuenta;
        // grupo picks index 0 or 1 of the two groups read in Preparar; conta is always 1.
        a.clase = grupos[grupo].clase;
        a.grupo = grupos[grupo].grupo;
        a.tipo = tipo;
        a.fecha = fecha;
        a.importe = importe;
        a.concepto = concepto;
        return a;
    }
    qint64 Alta(const tApunte &a)
    {
        qint64 id = 0;
        // Returns 0 when the change is rejected. The EXPECT records the failure, but the test
        // carries on.
        EXPECT_TRUE(CambioAceptado(*d, [&](tServicioApuntes &s) { id = s.Anadir(a); }));
        return id;
    }
    // Los números de una columna, en orden ("IdRegistro" de los apuntes, "IndCuenta" de las cuentas).
    QList<qint64> Numeros(const QString &columna, const QString &tabla)
    {
        QList<qint64> r;
        tUsoConexion uso(d->DbVelquin);
        tSentencia s(d->DbVelquin, QStringLiteral("SELECT %1 FROM %2 ORDER BY 1").arg(columna, tabla));
        while (s.Paso())
            r << s.Entero(0);
        return r;
    }
    // Un cambio aceptado en un catálogo; false si el servicio lo rechazó (no queda nada).
    bool Catalogo(tTipoCatalogo tipo, const std::function<void(tServicioCatalogos &)> &f)
    {
        // Confirmar is reached only when f returns normally; a thrown ErrorVelquin leaves the
        // transaction unconfirmed.
        tTransaccion t(d->DbVelquin);
        try {
            tServicioCatalogos s(*d, tipo);
            f(s);
            t.Confirmar();
            return true;
        } catch (const ErrorVelquin &) {
            return false;
        }
    }
    qint64 Periodico(const QDate &inicio, const QDate &fin, qint64 cuenta)
    {
        tTransaccion t(d->DbVelquin);
        // A monthly periodic entry of 1500, with operation type 0, on the first group, running
        // from inicio to fin. It is added and confirmed in its own transaction.
        const qint64 id = tServicioPeriodicos(*d, tClasePeriodica::Apuntes)
                              .Anadir({{QStringLiteral("pTipoPeriodico"), QVariant(qint64(PeriodoMeses))},
                                       {QStringLiteral("FechaInicio"), QVariant(inicio)},
                                       {QStringLiteral("FechaFin"), QVariant(fin)},
                                       {QStringLiteral("Frecuencia"), QVariant(1)},
                                       {QStringLiteral("Descripcion"), QStringLiteral("Nómina")},
                                       {QStringLiteral("pConta"), QVariant(1)},
                                       {QStringLiteral("pCuenta"), QVariant(cuenta)},
                                       {QStringLiteral("pTipoOperacion"), QVariant(0)},
                                       {QStringLiteral("pClase"), QVariant(grupos[0].clase)},
                                       {QStringLiteral("pGrupo"), QVariant(grupos[0].grupo)},
                                       {QStringLiteral("Concepto"), QStringLiteral("Nómina")},
                                       {QStringLiteral("Importe"), QVariant::fromValue(Dinero::DesdeUnidades(1500))}});
        t.Confirmar();
        return id;
    }
    tResultadoImportacion Importar(const QString &fichero, const QList<std::pair<int, qint64>> &movimientos,
                                   qint64 cuenta)
    {
        tCuentaExtracto ex;
        // Movements are dated in February 2024. n numbers them from 1, so concepts and references
        // are distinct, and the file name inside each reference keeps different files apart.
        int n = 0;
        for (const auto &[dia, centimos] : movimientos) {
            tMovimiento m;
            m.fecha = QDate(2024, 2, dia);
            m.importe = Dinero::DesdeCentimos(centimos);
            m.concepto = QStringLiteral("MOVIMIENTO %1").arg(++n);
            m.referencia = QStringLiteral("R%1-%2").arg(fichero).arg(n);
            ex.movimientos << m;
        }
        tOpcionesImportacion o;
        o.conta = 1;
        o.cuenta = cuenta;
        tImportador imp(*d);
        // Only rows that Preparar marks as Nuevo get the second group and are flagged for import;
        // the rest stay out.
        QList<tFilaImportacion> filas = imp.Preparar(ex, o);
        for (tFilaImportacion &f : filas)
            if (f.estado == tEstadoFila::Nuevo) {
                f.clase = grupos[1].clase;
                f.grupo = grupos[1].grupo;
                f.importar = true;
            }
        // The file name in this path is what the action label shows, e.g. "importación de
        // cuenta_nomina.n43 (2 apuntes)".
        return imp.Importar(filas, o, QStringLiteral("/tmp/") + fichero);
    }
    QString UltimaEtiqueta()
    {
        tAccionHistorial a;
        // Empty when there is nothing to undo.
        return AccionADeshacer(*d, &a) ? a.etiqueta : QString();
    }

    // Clock fixed at 05/03/2024 10:00. The random test starts its hoy on the same day, and the
    // periodic annotations are dated from it.
    RelojFijo reloj{QDateTime(QDate(2024, 3, 5), QTime(10, 0))};
    Respondedor resp;
    DatosTemporales datos;
    std::unique_ptr<TFormDatos> d;
    qint64 banco = 0, tarjeta = 0, ahorro = 0;
    // Class and group of the two groups picked in Preparar. Nuevo's grupo argument and Importar
    // both index into this array.
    struct {
        qint64 clase = 0, grupo = 0;
    } grupos[2];
};

// Secuencias al azar de cada tipo de cambio (con deshacer, rehacer y restaurar de la
// papelera entre medias): deshacerlo todo deja cada tabla como al principio y
// rehacerlo todo, como al final; saldos y estadísticas cuadran en cada paso.
TEST_F(HistorialTest, DeshacerTodoVuelveAlPrincipioYRehacerTodoAlFinal)
{
    // Six fixed seeds make every run reproducible, and SCOPED_TRACE names the seed of any failure.
    for (const unsigned semilla : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE(semilla);
        DatosTemporales otra;
        // A fresh folder for each seed. The guard is declared after `otra`, so it releases the
        // data module before that folder goes away.
        Preparar(otra.Carpeta());
        const auto soltar = qScopeGuard([&] { d.reset(); });
        // The periodic entry is created before the history is cleared. Its creation is part of the
        // start state, and only its annotations (operation 7) can be undone.
        const qint64 nomina = Periodico(QDate(2024, 1, 1), QDate(2024, 12, 1), banco);
        Q_UNUSED(nomina);
        OlvidarHistorial();
        const QString inicio = Volcado();
        std::mt19937 azar(semilla);
        // uno(n) returns a value from 0 to n − 1.
        auto uno = [&](int n) { return int(azar() % unsigned(n)); };
        QList<qint64> cuentas{banco, tarjeta, ahorro};
        int importaciones = 0;
        QDate hoy(2024, 3, 5);
        for (int paso = 0; paso < 45; ++paso) {
            // Entry ids are reread at every step, because undo, redo, restores and imports add and
            // remove entries.
            const QList<qint64> ids = Numeros(QStringLiteral("IdRegistro"), QStringLiteral("BdApuntes"));
            const int op = uno(12);
            SCOPED_TRACE(QStringLiteral("paso %1, operación %2").arg(paso).arg(op).toStdString());
            // Changing, moving and deleting need an existing entry, so the step is skipped when
            // there is none.
            if ((op == 1 || op == 2 || op == 3) && ids.isEmpty())
                continue;
            switch (op) {
            case 0: // alta
                Alta(Nuevo(cuentas[uno(cuentas.size())], QDate(2024, 1, 1).addDays(uno(60)), uno(2),
                           Dinero::DesdeCentimos(100 + uno(100000)), QStringLiteral("Compra %1").arg(paso), uno(2)));
                break;
            case 1: { // cambio de importe y concepto
                tApunte a;
                tServicioApuntes(*d).Leer(ids[uno(ids.size())], a);
                a.importe = Dinero::DesdeCentimos(1 + uno(50000));
                a.concepto = QStringLiteral("Cambiado %1").arg(paso);
                CambioAceptado(*d, [&](tServicioApuntes &s) { s.Cambiar(a); });
                break;
            }
            case 2: { // a otra cuenta y otra fecha (uno de traspaso no puede ir a la cuenta del otro)
                tApunte a;
                tServicioApuntes(*d).Leer(ids[uno(ids.size())], a);
                // One half of a transfer is left alone here, so it never moves into its partner's
                // account.
                if (tServicioApuntes(*d).Pareja(a.id) != 0)
                    break;
                a.cuenta = cuentas[uno(cuentas.size())];
                // The date moves by −20 to +19 days.
                a.fecha = a.fecha.addDays(uno(40) - 20);
                CambioAceptado(*d, [&](tServicioApuntes &s) { s.Cambiar(a); });
                break;
            }
            case 3: // baja (de un traspaso, se van los dos)
                CambioAceptado(*d, [&](tServicioApuntes &s) { s.Eliminar(ids[uno(ids.size())]); });
                break;
            case 4: { // traspaso entre dos cuentas distintas
                if (cuentas.size() < 2)
                    break;
                const int i = uno(cuentas.size());
                const qint64 envio = cuentas[i];
                // The receiving index is never i. With 3 accounts and i = 2, uno(2) gives 0 or 1,
                // so (3 or 4) % 3 is 0 or 1.
                const qint64 recepcion = cuentas[(i + 1 + uno(cuentas.size() - 1)) % cuentas.size()];
                const QDate f = QDate(2024, 1, 1).addDays(uno(60));
                CambioAceptado(*d, [&](tServicioApuntes &s) {
                    s.Traspasar(1, envio, f, recepcion, f.addDays(uno(3)), Dinero::DesdeUnidades(1 + uno(300)),
                                QStringLiteral("Traspaso %1").arg(paso));
                });
                break;
            }
            case 5: { // catálogo: cuenta nueva, o baja de una cuenta con sus apuntes
                // With more than three accounts one is always removed; with two or three, on half
                // the steps; with one, never.
                if (cuentas.size() > 3 || (cuentas.size() > 1 && uno(2) == 0)) {
                    // takeAt drops the account from the local list at once; the list is rebuilt
                    // from BdCuentas after the step anyway.
                    const qint64 ind = cuentas.takeAt(uno(cuentas.size()));
                    const qint64 id =
                        Valor(QStringLiteral("SELECT IdRegistro FROM BdCuentas WHERE IndCuenta = ?1"), {QVariant(ind)}).toLongLong();
                    // An IndCuenta not found in BdCuentas reads as 0, and nothing is deleted.
                    if (id == 0)
                        break;
                    Catalogo(tTipoCatalogo::Cuentas, [&](tServicioCatalogos &s) { s.Eliminar(id); });
                } else {
                    Catalogo(tTipoCatalogo::Cuentas, [&](tServicioCatalogos &s) {
                        const qint64 id = s.Anadir({{QStringLiteral("Cuenta"), QStringLiteral("Cuenta %1").arg(paso)},
                                                    {QStringLiteral("SaldoInicial"), QVariant::fromValue(Dinero::DesdeUnidades(uno(500)))}});
                        // The new account's IndCuenta is read back from its record id, so later
                        // steps can pick it.
                        cuentas << Valor(QStringLiteral("SELECT IndCuenta FROM BdCuentas WHERE IdRegistro = ?1"), {id})
                                       .toLongLong();
                    });
                }
                break;
            }
            case 6: // catálogo: cambio de nombre y saldo inicial
                Catalogo(tTipoCatalogo::Cuentas, [&](tServicioCatalogos &s) {
                    const qint64 ind = cuentas[uno(cuentas.size())];
                    const qint64 id =
                        Valor(QStringLiteral("SELECT IdRegistro FROM BdCuentas WHERE IndCuenta = ?1"), {QVariant(ind)}).toLongLong();
                    s.Cambiar(id, {{QStringLiteral("Cuenta"), QStringLiteral("Renombrada %1").arg(paso)},
                                   {QStringLiteral("SaldoInicial"), QVariant::fromValue(Dinero::DesdeUnidades(uno(900)))}});
                });
                break;
            case 7: // vencidas de las periódicas (su cuenta es "Banco")
                // The periodic entry belongs to Banco, so nothing is annotated once Banco is gone.
                if (!cuentas.contains(banco))
                    break;
                // hoy moves 10 to 39 days forward each time, so later calls can find newly due
                // months.
                hoy = hoy.addDays(10 + uno(30));
                tServicioPeriodicos(*d, tClasePeriodica::Apuntes).AnotarTodas(hoy);
                break;
            case 8: // importación (todo repetido: no se importa nada)
                // An import that throws ErrorVelquin is ignored, and the sequence goes on.
                try {
                    Importar(QStringLiteral("extracto%1.n43").arg(++importaciones),
                         {{1 + uno(27), -(100 + uno(9000))}, {1 + uno(27), 100 + uno(90000)}, {1 + uno(27), -555}},
                             cuentas[uno(cuentas.size())]);
                } catch (const ErrorVelquin &) {
                }
                break;
            case 9: { // restaurar de la papelera
                const QList<tElementoPapelera> p = Papelera(*d);
                if (p.isEmpty())
                    break;
                try {
                    // Restores a random element. EErrorHistorial is the only error accepted; it is
                    // thrown when the element's account no longer exists.
                    RestaurarDePapelera(*d, p[uno(p.size())].accion);
                } catch (const EErrorHistorial &) {
                    // su cuenta ya no está: no se restaura nada
                }
                break;
            }
            case 10: { // deshacer
                tAccionHistorial a;
                // Undo and redo run only when there is an action to take.
                if (AccionADeshacer(*d, &a))
                    DeshacerAccion(*d);
                break;
            }
            case 11: { // rehacer
                tAccionHistorial a;
                if (AccionARehacer(*d, &a))
                    RehacerAccion(*d);
                break;
            }
            }
            // After every step, the stored balances and statistics must agree with the entries.
            ASSERT_EQ(Discrepancia(d->DbVelquin), QString());
            // Las cuentas que un deshacer o rehacer quitó o devolvió.
            cuentas = Numeros(QStringLiteral("IndCuenta"), QStringLiteral("BdCuentas"));
        }
        const QString fin = Volcado();
        int deshechas = 0;
        // Undoes until nothing is left, counting the actions. The result must equal the dump taken
        // right after the history was cleared.
        for (tAccionHistorial a; AccionADeshacer(*d, &a); ++deshechas)
            ASSERT_NO_THROW(DeshacerAccion(*d)) << deshechas;
        EXPECT_EQ(Volcado(), inicio);
        EXPECT_EQ(Discrepancia(d->DbVelquin), QString());
        // Rehacer lo mismo que se deshizo (lo que ya estaba deshecho al final sigue pendiente).
        for (int i = 0; i < deshechas; ++i)
            ASSERT_NO_THROW(RehacerAccion(*d)) << i;
        // Redoing the same number of actions must reproduce the dump taken at the end of the
        // random steps.
        EXPECT_EQ(Volcado(), fin);
        EXPECT_EQ(Discrepancia(d->DbVelquin), QString());
    }
}

// Cada paso del usuario es una acción con su nombre.
TEST_F(HistorialTest, NombreDeCadaAccion)
{
    // The history is cleared, so the first label comes from the first addition.
    OlvidarHistorial();
    const qint64 a1 = Alta(Nuevo(banco, QDate(2024, 1, 3), 1, Dinero::DesdeUnidades(20), QStringLiteral("Compra")));
    EXPECT_EQ(UltimaEtiqueta(), QStringLiteral("alta del apunte «Compra»"));
    const qint64 a2 = Alta(Nuevo(banco, QDate(2024, 1, 4), 1, Dinero::DesdeUnidades(5), QStringLiteral("Pan")));
    const qint64 a3 = Alta(Nuevo(tarjeta, QDate(2024, 1, 5), 1, Dinero::DesdeUnidades(7), QStringLiteral("Café")));
    tApunte a;
    tServicioApuntes(*d).Leer(a2, a);
    a.importe = Dinero::DesdeUnidades(6);
    CambioAceptado(*d, [&](tServicioApuntes &s) { s.Cambiar(a); });
    EXPECT_EQ(UltimaEtiqueta(), QStringLiteral("cambio del apunte «Pan»"));
    // Three deletions inside one accepted change make a single action.
    CambioAceptado(*d, [&](tServicioApuntes &s) {
        for (qint64 id : {a1, a2, a3})
            s.Eliminar(id);
    });
    EXPECT_EQ(UltimaEtiqueta(), QStringLiteral("eliminar 3 apuntes"));
    CambioAceptado(*d, [&](tServicioApuntes &s) {
        s.Traspasar(1, banco, QDate(2024, 1, 9), ahorro, QDate(2024, 1, 9), Dinero::DesdeUnidades(100),
                    QStringLiteral("Hucha"));
    });
    EXPECT_EQ(UltimaEtiqueta(), QStringLiteral("traspaso «Hucha»"));
    // The catalogue service works on the record id, not on IndCuenta.
    const qint64 idTarjeta =
        Valor(QStringLiteral("SELECT IdRegistro FROM BdCuentas WHERE IndCuenta = ?1"), {QVariant(tarjeta)}).toLongLong();
    Catalogo(tTipoCatalogo::Cuentas, [&](tServicioCatalogos &s) {
        s.Cambiar(idTarjeta, {{QStringLiteral("CuentaAbrev"), QStringLiteral("VISA")}});
    });
    EXPECT_EQ(UltimaEtiqueta(), QStringLiteral("cambio de la cuenta Tarjeta VISA"));
    // These two new entries on the card give the "(y 2 apuntes)" count; the three earlier entries
    // were already deleted.
    Alta(Nuevo(tarjeta, QDate(2024, 1, 5), 1, Dinero::DesdeUnidades(7), QStringLiteral("Café")));
    Alta(Nuevo(tarjeta, QDate(2024, 1, 6), 1, Dinero::DesdeUnidades(8), QStringLiteral("Café")));
    Catalogo(tTipoCatalogo::Cuentas, [&](tServicioCatalogos &s) { s.Eliminar(idTarjeta); });
    EXPECT_EQ(UltimaEtiqueta(), QStringLiteral("eliminar la cuenta Tarjeta VISA (y 2 apuntes)"));
    Periodico(QDate(2024, 1, 1), QDate(2024, 12, 1), banco);
    EXPECT_EQ(UltimaEtiqueta(), QStringLiteral("alta de la operación periódica Nómina"));
    // Monthly from 01/01/2024 up to 05/03/2024: January, February and March are due, 3 in all.
    EXPECT_EQ(tServicioPeriodicos(*d, tClasePeriodica::Apuntes).AnotarTodas(QDate(2024, 3, 5)), 3);
    EXPECT_EQ(UltimaEtiqueta(), QStringLiteral("anotar 3 operaciones periódicas vencidas"));
    Importar(QStringLiteral("cuenta_nomina.n43"), {{1, -1000}, {2, 2000}}, banco);
    EXPECT_EQ(UltimaEtiqueta(), QStringLiteral("importación de cuenta_nomina.n43 (2 apuntes)"));
    EXPECT_EQ(TextoDeshacer(*d), QStringLiteral("Deshacer: importación de cuenta_nomina.n43 (2 apuntes)"));
    // With nothing to redo, the text is just "Rehacer".
    EXPECT_EQ(TextoRehacer(*d), QStringLiteral("Rehacer"));
    // Las tres anotaciones, una sola acción: se deshacen juntas.
    DeshacerAccion(*d);
    // The second undo takes back the three annotations together, so all three are due again.
    DeshacerAccion(*d);
    EXPECT_EQ(Valor(QStringLiteral("SELECT count(*) FROM BdApuntes WHERE Concepto = 'Nómina'")).toLongLong(), 0);
    EXPECT_EQ(tServicioPeriodicos(*d, tClasePeriodica::Apuntes).Vencidas(QDate(2024, 3, 5)).size(), 3);
    EXPECT_EQ(TextoRehacer(*d), QStringLiteral("Rehacer: anotar 3 operaciones periódicas vencidas"));
    EXPECT_EQ(Discrepancia(d->DbVelquin), QString());
}

// Lo que cambió después por otro camino no se deshace ni se rehace a medias: se
// rechaza entero, diciendo qué cambió, y la etiqueta lo avisa antes.
TEST_F(HistorialTest, CambiadoDespuesSeRechazaSinTocarNada)
{
    OlvidarHistorial();
    const qint64 id = Alta(Nuevo(banco, QDate(2024, 1, 3), 1, Dinero::DesdeUnidades(20), QStringLiteral("Compra")));
    Alta(Nuevo(banco, QDate(2024, 1, 4), 1, Dinero::DesdeUnidades(5), QStringLiteral("Pan")));
    CambioAceptado(*d, [&](tServicioApuntes &s) { s.Eliminar(id); });
    DeshacerAccion(*d); // vuelve "Compra": se puede deshacer el alta de "Pan" y rehacer la baja de "Compra"
    // Each case starts from the state left by the previous one, after its vuelta. Importe 200000
    // is Compra's 20 units in ten-thousandths, so the second vuelta puts the row back as it was.
    const struct {
        const char *cambio, *vuelta;
        bool rehacer;
        const char *mensaje;
    } casos[] = {
        {"UPDATE BdApuntes SET Concepto = 'Otra cosa' WHERE Concepto = 'Pan'",
         "UPDATE BdApuntes SET Concepto = 'Pan' WHERE Concepto = 'Otra cosa'", false,
         "No se puede deshacer: alta del apunte «Pan». El apunte «Otra cosa» del 04/01/2024 cambió después."},
        {"UPDATE BdApuntes SET Importe = 1 WHERE Concepto = 'Compra'",
         "UPDATE BdApuntes SET Importe = 200000 WHERE Concepto = 'Compra'", true,
         "No se puede rehacer: eliminar el apunte «Compra». El apunte «Compra» del 03/01/2024 cambió después."},
        {"DELETE FROM BdApuntes WHERE Concepto = 'Pan'", nullptr, false,
         "No se puede deshacer: alta del apunte «Pan». El apunte «Pan» del 04/01/2024 se borró después."},
    };
    // Runs the SQL in its own transaction under tSinHistorial. The change is not recorded, so it
    // counts as made by another path.
    auto fuera = [&](const char *sql) {
        tUsoConexion uso(d->DbVelquin);
        tTransaccion t(d->DbVelquin);
        tSinHistorial sin(d->DbVelquin);
        d->DbVelquin.Ejecutar(QString::fromUtf8(sql));
        t.Confirmar();
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.cambio);
        fuera(c.cambio);
        const QString cambiado = Volcado();
        // Passing true adds a warning to the text when the action's data changed.
        EXPECT_TRUE((c.rehacer ? TextoRehacer(*d, true) : TextoDeshacer(*d, true))
                        .endsWith(QStringLiteral("(no se puede: sus datos cambiaron después)")));
        try {
            // The action must throw; ADD_FAILURE fires only if it does not.
            c.rehacer ? RehacerAccion(*d) : DeshacerAccion(*d);
            ADD_FAILURE() << "no se rechazó";
        } catch (const EErrorHistorial &e) {
            EXPECT_EQ(e.Mensaje(), QString::fromUtf8(c.mensaje));
        }
        // A rejected action must leave every table as it was.
        EXPECT_EQ(Volcado(), cambiado);
        if (c.vuelta) {
            // Reverting the outside change clears the warning on both texts. The deletion case has
            // no vuelta, so nothing is reverted after it.
            fuera(c.vuelta);
            EXPECT_FALSE(TextoDeshacer(*d, true).contains(QStringLiteral("no se puede")));
            EXPECT_FALSE(TextoRehacer(*d, true).contains(QStringLiteral("no se puede")));
        }
    }
}

// Lo deshecho sobrevive al cierre: otro módulo de datos sobre la misma carpeta lo rehace;
// y una transacción que se deshace no deja nada anotado.
TEST_F(HistorialTest, SobreviveAlCierreYNadaSinConfirmar)
{
    OlvidarHistorial();
    Alta(Nuevo(banco, QDate(2024, 1, 3), 1, Dinero::DesdeUnidades(20), QStringLiteral("Compra")));
    // With true, the change is rolled back. CambioAceptado returns false, and the counts below
    // show it left no action and no journal row.
    EXPECT_FALSE(CambioAceptado(
        *d, [&](tServicioApuntes &s) { s.Anadir(Nuevo(banco, QDate(2024, 1, 3), 1, Dinero::DesdeUnidades(1), "X")); },
        true));
    // One action with one journal row: the addition of Compra.
    EXPECT_EQ(Valor(QStringLiteral("SELECT count(*) FROM AuxAcciones")).toLongLong(), 1);
    EXPECT_EQ(Valor(QStringLiteral("SELECT count(*) FROM AuxDiario")).toLongLong(), 1);
    DeshacerAccion(*d);
    // The module is closed and a new one opened on the same folder; the undone addition must still
    // be there to redo.
    d.reset();
    d = std::make_unique<TFormDatos>();
    d->FijarCarpetaDatos(datos.Carpeta());
    d->Iniciar();
    EXPECT_EQ(Valor(QStringLiteral("SELECT count(*) FROM BdApuntes")).toLongLong(), 0);
    EXPECT_EQ(TextoRehacer(*d), QStringLiteral("Rehacer: alta del apunte «Compra»"));
    RehacerAccion(*d);
    // Banco's 1000 minus 20, in ten-thousandths.
    EXPECT_EQ(Valor(QStringLiteral("SELECT Saldo FROM BdCuentas WHERE IndCuenta = ?1"), {banco}).toLongLong(),
              980 * 10000);
}

// Papelera: un traspaso borrado es un elemento con sus dos apuntes, no cuenta en los
// saldos, y vuelve con sus mismos identificadores; lo que ya no tiene su cuenta no vuelve.
TEST_F(HistorialTest, PapeleraRestauraConLosMismosIdentificadores)
{
    OlvidarHistorial();
    tIdsTraspaso t;
    CambioAceptado(*d, [&](tServicioApuntes &s) {
        t = s.Traspasar(1, banco, QDate(2024, 1, 9), ahorro, QDate(2024, 1, 10), Dinero::DesdeUnidades(100),
                        QStringLiteral("Hucha"));
    });
    const QString conTraspaso = Volcado();
    // Deleting one half of the transfer removes both halves.
    CambioAceptado(*d, [&](tServicioApuntes &s) { s.Eliminar(t.recepcion); });
    // Banco is back at 1000, so the deleted transfer no longer counts.
    EXPECT_EQ(Valor(QStringLiteral("SELECT Saldo FROM BdCuentas WHERE IndCuenta = ?1"), {banco}).toLongLong(), 1000 * 10000);
    QList<tElementoPapelera> p = Papelera(*d);
    ASSERT_EQ(p.size(), 1);
    EXPECT_EQ(p[0].que, QStringLiteral("Traspaso «Hucha»"));
    EXPECT_EQ(p[0].filas, 2);
    // A transfer's element shows a zero amount.
    EXPECT_EQ(p[0].importe, Dinero());
    RestaurarDePapelera(*d, p[0].accion);
    EXPECT_EQ(Volcado(), conTraspaso);
    // The two halves are linked again under their old ids.
    EXPECT_EQ(tServicioApuntes(*d).Pareja(t.envio), t.recepcion);
    EXPECT_TRUE(Papelera(*d).isEmpty());
    EXPECT_EQ(UltimaEtiqueta(), QStringLiteral("restaurar de la papelera: traspaso «Hucha»"));
    // Restaurar también se deshace: vuelve a la papelera.
    DeshacerAccion(*d);
    // Undoing the restore puts the transfer back in the bin.
    ASSERT_EQ(Papelera(*d).size(), 1);

    // Un apunte cuya cuenta se borró después no se restaura.
    const qint64 id = Alta(Nuevo(tarjeta, QDate(2024, 1, 5), 1, Dinero::DesdeUnidades(7), QStringLiteral("Café")));
    CambioAceptado(*d, [&](tServicioApuntes &s) { s.Eliminar(id); });
    const qint64 idTarjeta =
        Valor(QStringLiteral("SELECT IdRegistro FROM BdCuentas WHERE IndCuenta = ?1"), {QVariant(tarjeta)}).toLongLong();
    Catalogo(tTipoCatalogo::Cuentas, [&](tServicioCatalogos &s) { s.Eliminar(idTarjeta); });
    p = Papelera(*d);
    // The bin now holds the transfer, Café and the Tarjeta VISA account. The expected order puts
    // the latest deletion first.
    ASSERT_EQ(p.size(), 3);
    EXPECT_EQ(p[0].que, QStringLiteral("Cuenta «Tarjeta VISA»"));
    EXPECT_EQ(p[2].que, QStringLiteral("Traspaso «Hucha»"));
    EXPECT_EQ(p[1].que, QStringLiteral("Apunte «Café» del 05/01/2024"));
    // An expense (type 1) shows as a negative amount.
    EXPECT_EQ(p[1].importe, Dinero::DesdeUnidades(-7));
    const QString antes = Volcado();
    try {
        RestaurarDePapelera(*d, p[1].accion);
        ADD_FAILURE() << "se restauró sin su cuenta";
    } catch (const EErrorHistorial &e) {
        EXPECT_EQ(e.Mensaje(),
                  QStringLiteral("No se puede restaurar el apunte «Café» del 05/01/2024: ya no existe su cuenta."));
    }
    // The failed restore leaves every table unchanged.
    EXPECT_EQ(Volcado(), antes);
    // Vaciar olvida lo borrado y todo lo anterior.
    VaciarPapelera(*d);
    EXPECT_TRUE(Papelera(*d).isEmpty());
    // After emptying the bin nothing can be undone. AccionADeshacer accepts nullptr when only the
    // yes or no answer is needed.
    EXPECT_FALSE(AccionADeshacer(*d, nullptr));
}

// La reordenación renumera los catálogos sin anotarse y lo anotado antes se sigue
// deshaciendo con los números nuevos.
TEST_F(HistorialTest, LaReordenacionNoRompeLoAnotado)
{
    // "Ahorro" antes que "Banco": al reordenar, las cuentas cambian de número.
    const qint64 id = Alta(Nuevo(ahorro, QDate(2024, 1, 3), 1, Dinero::DesdeUnidades(20), QStringLiteral("Compra")));
    CambioAceptado(*d, [&](tServicioApuntes &s) { s.Eliminar(id); });
    // Journal rows counted before reordering, to show that reordering adds none.
    const qint64 acciones = Valor(QStringLiteral("SELECT count(*) FROM AuxDiario")).toLongLong();
    // Index 1 of the reorderable catalogues is used as the accounts catalogue.
    const tCatalogo &cuentas = CatalogosReordenables()[1];
    ASSERT_TRUE(CatalogoDesordenado(d->DbVelquin, cuentas));
    ASSERT_TRUE(ReordenarCatalogo(d->DbVelquin, cuentas));
    ASSERT_FALSE(CatalogoDesordenado(d->DbVelquin, cuentas));
    EXPECT_EQ(Valor(QStringLiteral("SELECT count(*) FROM AuxDiario")).toLongLong(), acciones);
    // Undoing the deletion must put the entry back on the account still named Ahorro, now under
    // its new number.
    DeshacerAccion(*d);
    EXPECT_EQ(Valor(QStringLiteral("SELECT c.Cuenta FROM BdApuntes a JOIN BdCuentas c ON c.IndCuenta = a.pCuenta "
                                   "WHERE a.IdRegistro = ?1"),
                    {id})
                  .toString(),
              QStringLiteral("Ahorro"));
    // Undoing the addition leaves no entries.
    DeshacerAccion(*d);
    EXPECT_EQ(Valor(QStringLiteral("SELECT count(*) FROM BdApuntes")).toLongLong(), 0);
    EXPECT_EQ(Discrepancia(d->DbVelquin), QString());
}

// Límites: se guardan las últimas N acciones (y nada de más de los días fijados).
TEST_F(HistorialTest, SeGuardanLasUltimasAcciones)
{
    OlvidarHistorial();
    // At most three actions are kept.
    FijarLimitesHistorial({3, 90, 30});
    for (int i = 0; i < 5; ++i)
        Alta(Nuevo(banco, QDate(2024, 1, 3 + i), 1, Dinero::DesdeUnidades(1), QStringLiteral("A%1").arg(i)));
    // Of five additions, only the last three remain undoable.
    EXPECT_EQ(AccionesHistorial(*d).size(), 3);
    for (int i = 0; i < 3; ++i)
        DeshacerAccion(*d);
    EXPECT_FALSE(AccionADeshacer(*d, nullptr));
    // Undoing those three leaves the first two entries, which can no longer be undone.
    EXPECT_EQ(Valor(QStringLiteral("SELECT count(*) FROM BdApuntes")).toLongLong(), 2);
    // No journal row may point at an action that was dropped.
    EXPECT_EQ(Valor(QStringLiteral("SELECT count(*) FROM AuxDiario WHERE pAccion NOT IN (SELECT IdRegistro FROM "
                                   "AuxAcciones)"))
                  .toLongLong(),
              0);
    // Pasados los días, se olvida con la próxima acción.
    for (int i = 0; i < 3; ++i)
        RehacerAccion(*d);
    FijarLimitesHistorial({500, 10, 30});
    // 01/04/2024 is 27 days after the fixed 05/03/2024, past the 10-day limit now set.
    FijarAhora(QDateTime(QDate(2024, 4, 1), QTime(9, 0)));
    Alta(Nuevo(banco, QDate(2024, 1, 20), 1, Dinero::DesdeUnidades(1), QStringLiteral("Tarde")));
    // The next action drops the older ones, leaving only itself.
    EXPECT_EQ(AccionesHistorial(*d).size(), 1);
}

// Los límites de las opciones: un fichero anterior (a cero) vale lo de siempre.
TEST(LimitesHistorialOpciones, CeroEsLoDeSiempre)
{
    tOpciones o;
    // Limpiar leaves zeros, and zeros read back as 500, 90 and 30.
    o.Limpiar();
    EXPECT_EQ(o.HistorialAcciones(), 500);
    EXPECT_EQ(o.HistorialDias(), 90);
    EXPECT_EQ(o.PapeleraDias(), 30);
    o.FijarHistorialAcciones(20);
    o.FijarHistorialDias(70000); // cabe en dos bytes: se queda en el máximo
    o.FijarPapeleraDias(7);
    EXPECT_EQ(o.HistorialAcciones(), 20);
    // 70000 does not fit in 16 bits, so it is clamped to 65535.
    EXPECT_EQ(o.HistorialDias(), 65535);
    EXPECT_EQ(o.PapeleraDias(), 7);
    // The action limit is stored as a 16-bit field at its option position.
    EXPECT_EQ(o.Uint16(PosOpc::HistorialAcciones), 20);
    EXPECT_EQ(o.Byte(365), 0);
}

// La historia de una fila: cada cambio de campo con su antes y su después.
TEST_F(HistorialTest, HistoriaDeUnaFila)
{
    const qint64 id = Alta(Nuevo(banco, QDate(2024, 1, 3), 1, Dinero::DesdeUnidades(20), QStringLiteral("Compra")));
    tApunte a;
    tServicioApuntes(*d).Leer(id, a);
    // 125050 cents is 1.250,50.
    a.importe = Dinero::DesdeCentimos(125050);
    a.fecha = QDate(2024, 1, 7);
    CambioAceptado(*d, [&](tServicioApuntes &s) { s.Cambiar(a); });
    const QList<tCambioCampo> c = CambiosDeFila(*d, QStringLiteral("BdApuntes"), id);
    // The two field changes come first, Fecha then Importe, followed by the original addition.
    ASSERT_EQ(c.size(), 3);
    EXPECT_EQ(c[0].campo, QStringLiteral("Fecha"));
    EXPECT_EQ(c[0].antes, QStringLiteral("03/01/2024"));
    EXPECT_EQ(c[0].despues, QStringLiteral("07/01/2024"));
    EXPECT_EQ(c[1].campo, QStringLiteral("Importe"));
    EXPECT_EQ(c[1].antes, QStringLiteral("20,00"));
    EXPECT_EQ(c[1].despues, QStringLiteral("1.250,50"));
    EXPECT_EQ(c[1].accion, QStringLiteral("cambio del apunte «Compra»"));
    EXPECT_EQ(c[2].campo, QStringLiteral("(alta)"));
}

// Matar el proceso en cualquier punto de altas y deshacer: al abrir de nuevo, cada
// fichero está entero y el historial cuadra con los datos (se deshace todo hasta el principio).
TEST(CaidaConHistorial, TrasMatarElProcesoElHistorialCuadraConLosDatos)
{
    RelojFijo reloj;
    DatosTemporales datos;
    // The exception log is off for this test and is switched back on at its end.
    tExcepcion::Instancia().FijarRegistroActivo(false);
    qint64 banco = 0;
    {
        TFormDatos d;
        d.FijarCarpetaDatos(datos.Carpeta());
        d.Iniciar();
        banco = AnadirCuenta(d, QStringLiteral("Banco"), Dinero::DesdeUnidades(1000));
        tUsoConexion uso(d.DbVelquin);
        // The history is cleared, so only the child processes' work can be undone at the end.
        d.DbVelquin.Ejecutar(QStringLiteral("DELETE FROM AuxDiario"));
        d.DbVelquin.Ejecutar(QStringLiteral("DELETE FROM AuxAcciones"));
    }
    std::mt19937 azar(5);
    for (int vuelta = 0; vuelta < 8; ++vuelta) {
        int tubo[2];
        // The pipe tells the parent how many steps the child has committed.
        ASSERT_EQ(::pipe(tubo), 0);
        const pid_t hijo = ::fork();
        ASSERT_GE(hijo, 0);
        // The child never returns: it loops until it is killed. _exit with 3, 4 or 5 marks its own
        // failures without running the parent's destructors.
        if (hijo == 0) {
            // Hijo: altas (una por transacción) y, de cada tres, una se deshace; avisa de cada confirmación.
            ::close(tubo[0]);
            TFormDatos d;
            d.FijarCarpetaDatos(datos.Carpeta());
            for (int k = 1;; ++k) {
                DatosApunte a;
                a.cuenta = banco;
                a.fecha = QDate(2024, 1, 1).addDays(k % 50);
                a.importe = Dinero::DesdeUnidades(k);
                a.concepto = QStringLiteral("Apunte %1").arg(k);
                if (AnadirApunte(d, a) == 0)
                    ::_exit(3);
                // Every third addition is undone right away.
                if (k % 3 == 0) {
                    try {
                        DeshacerAccion(d);
                    } catch (...) {
                        ::_exit(4);
                    }
                }
                const char marca = 'C';
                if (::write(tubo[1], &marca, 1) != 1)
                    ::_exit(5);
            }
        }
        ::close(tubo[1]);
        char marca;
        // Waits for 2 to 4 committed steps (2 + vuelta % 3), then kills the child after a random
        // pause of 0 to 4 ms, at an arbitrary point of its work.
        for (int i = 0; i < 2 + vuelta % 3; ++i)
            ASSERT_EQ(::read(tubo[0], &marca, 1), 1) << "el hijo terminó antes de tiempo";
        ::usleep(useconds_t(std::uniform_int_distribution<int>(0, 4000)(azar)));
        ::kill(hijo, SIGKILL);
        int estado = 0;
        ::waitpid(hijo, &estado, 0);
        // The child must die by the signal. An exit status means one of its own failure codes.
        ASSERT_TRUE(WIFSIGNALED(estado)) << "el hijo terminó solo: " << WEXITSTATUS(estado);
        ::close(tubo[0]);
    }
    TFormDatos d;
    d.FijarCarpetaDatos(datos.Carpeta());
    d.Iniciar();
    {
        tUsoConexion uso(d.DbVelquin);
        for (const QString &t : d.DbVelquin.Tablas()) {
            // BdApuntes is checked through the main schema; every other table name is used as its
            // own schema name.
            const QString esquema = t == QStringLiteral("BdApuntes") ? QStringLiteral("main") : t;
            EXPECT_EQ(d.DbVelquin.ValorUnico(QStringLiteral("PRAGMA %1.integrity_check").arg(esquema)).toString(),
                      QStringLiteral("ok"));
        }
        // At least one addition survived the kills.
        EXPECT_GT(d.DbVelquin.ValorUnico(QStringLiteral("SELECT count(*) FROM BdApuntes")).toLongLong(), 0);
    }
    EXPECT_EQ(Discrepancia(d.DbVelquin), QString());
    // Every remaining action must undo without throwing, and the last undo leaves no entries.
    for (tAccionHistorial a; AccionADeshacer(d, &a);)
        ASSERT_NO_THROW(DeshacerAccion(d)) << qPrintable(a.etiqueta);
    tUsoConexion uso(d.DbVelquin);
    EXPECT_EQ(d.DbVelquin.ValorUnico(QStringLiteral("SELECT count(*) FROM BdApuntes")).toLongLong(), 0);
    EXPECT_EQ(Discrepancia(d.DbVelquin), QString());
    tExcepcion::Instancia().FijarRegistroActivo(true);
}

} // namespace
