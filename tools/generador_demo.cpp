// Generador de datos de demostración: crea una carpeta de datos realista con
// el número de apuntes pedido (contabilidades, cuentas, clases y grupos, años
// de ingresos y gastos, traspasos emparejados, periódicos y una agenda) a
// través del mismo motor y los mismos servicios que el programa.
//
//   generador_demo --apuntes 1000000 --carpeta /ruta/Datos [--semilla 1]
//
// Solo sustituye una carpeta que haya creado él mismo (lleva la marca ".demo-velquin").
#include <chrono>
#include <cstdio>
#include <random>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "core/historial/Historial.h"
#include "core/conciliacion/Conciliacion.h"
#include "core/comun/Excepcion.h"
#include "core/comun/Reloj.h"
#include "core/bd/CrearBaseDatos.h"
#include "core/datos/ModuloDatos.h"
#include "core/mantenimiento/Mantenimiento.h"
#include "core/datos/ModuloDatos2.h"
#include "core/apuntes/ServicioApuntes.h"
#include "core/periodicos/Periodicos.h"

using namespace velquin;

namespace {

// File name whose presence inside the target folder proves it was generated here; main checks for
// it before replacing a folder and writes it into the new folder only after generation succeeds.
const char *const kMarca = ".demo-velquin";

// One kind of income or expense entry; conta and cuenta are the IndConta and IndCuenta numbers
// used in Catalogos, peso is a relative weight in the shared random choice, and amounts are drawn
// uniformly between minimo and maximo inclusive.
struct Plantilla {
    const char *grupo;
    int conta;
    int cuenta;
    int tipo; // 0 ingreso, 1 gasto
    int peso;
    qint64 minimo, maximo; // céntimos
    QStringList conceptos;
};

// A transfer between two account numbers, drawn from the same weighted choice as the templates and
// producing two entries.
struct Traspaso {
    int origen, destino;
    int peso;
    qint64 minimo, maximo;
    const char *concepto;
};

// Reads literals as UTF-8 so the accented text in the tables below arrives intact.
QString U(const char *t)
{
    return QString::fromUtf8(t);
}

QStringList L(std::initializer_list<const char *> l)
{
    QStringList r;
    for (const char *t : l)
        r << U(t);
    return r;
}

// Holds the requested entry count and a 64-bit Mersenne Twister seeded from --semilla; every
// random draw goes through m_azar in a fixed order, so the same seed and count repeat the same
// choices, while dates still move with Hoy().
class Generador {
public:
    Generador(qint64 apuntes, quint64 semilla) : m_apuntes(apuntes), m_azar(semilla) {}

    void Generar(const QString &carpeta)
    {
        // Catalogs must exist before entries and periodic items, because both look up groups by
        // name and refer to the account, class and conta numbers created there.
        CrearCarpetaDatosNueva(carpeta);
        TFormDatos d;
        d.FijarCarpetaDatos(carpeta);
        d.Iniciar(); // registros especiales ("Grupos Especiales", "Traspasos")
        TFormDatos2 d2;
        d2.FijarCarpetaDatos(carpeta);

        // Los datos de demostración no son cambios del usuario: no se deshacen.
        tSinHistorial sinHistorial(d.DbVelquin);
        // Catalogs, entries and periodic items share one transaction on the main database,
        // confirmed only after all three finish.
        tTransaccion t(d.DbVelquin);
        Catalogos(d);
        Apuntes(d);
        Periodicos(d);
        t.Confirmar();

        // The agenda lives in a separate database, so it gets its own transaction.
        tTransaccion ta(d2.DbAgenda);
        Agenda(d2);
        ta.Confirmar();

        // Identificadores en el orden de los nombres, como tras un mantenimiento:
        // así el programa no pide reordenar al salir la primera vez.
        for (const tCatalogo &c : CatalogosReordenables())
            if (CatalogoDesordenado(c.agenda ? d2.DbAgenda : d.DbVelquin, c))
                ReordenarCatalogo(c.agenda ? d2.DbAgenda : d.DbVelquin, c);
    }

private:
    // Both ends are included, so Entre(0, 3) == 0 is true one time in four.
    qint64 Entre(qint64 a, qint64 b) { return std::uniform_int_distribution<qint64>(a, b)(m_azar); }

    qint64 Grupo(TFormDatos &d, const QString &nombre)
    {
        const QVariant v =
            d.DbVelquin.ValorUnico(QStringLiteral("SELECT IndGrupo FROM BdGrupos WHERE Grupo = ?1"), {nombre});
        // An unknown name throws, which aborts the whole generation; main then deletes the partial
        // folder.
        if (!v.isValid())
            throw ErrorVelquin(QStringLiteral("No existe el grupo %1.").arg(nombre));
        return v.toLongLong();
    }

    void Catalogos(TFormDatos &d)
    {
        tConexion &db = d.DbVelquin;
        const QString hoy = Hoy().toString(Qt::ISODate);
        // Adds contabilidades 2 and 3; ?5 fills UltFecha in both rows with today's date.
        db.Ejecutar(QStringLiteral("INSERT INTO BdContas (Conta, ContaAbrev, UltFecha, NumApuntes, IndConta) VALUES "
                                   "(?1, ?2, ?5, 0, 2), (?3, ?4, ?5, 0, 3)"),
                    {U("Apartamento de la playa"), U("Apartam."), U("Asociación de vecinos"), U("Vecinos"), hoy});
        const struct {
            const char *nombre, *abrev;
            qint64 inicial;
        } cuentas[] = {{"Cuenta nómina", "Nómina", 250000},      {"Cuenta de ahorro", "Ahorro", 1200000},
                       {"Efectivo", "Efectivo", 15000},           {"Tarjeta de crédito", "Tarjeta", 0},
                       {"Cuenta del apartamento", "Apartam.", 300000}, {"Cuenta de la asociación", "Asociación", 80000},
                       {"Cuenta de inversión", "Inversión", 2000000},  {"Hucha de los niños", "Hucha", 5000}};
        // Accounts get numbers 1 to 8 in array order, and the templates and periodic tables depend
        // on that order: 4 is the credit card, 5 the apartment, 6 the association, 7 investment
        // and 8 the piggy bank.
        int ind = 1;
        for (const auto &c : cuentas) {
            // The initial amounts are cents like the template ranges and are multiplied by 100 for
            // the stored columns, so 250000 becomes 25000000; ?4 is reused so Saldo starts equal
            // to SaldoInicial.
            db.Ejecutar(QStringLiteral("INSERT INTO BdCuentas (Cuenta, CuentaAbrev, UltFecha, NumApuntes, SaldoInicial, "
                                       "Saldo, IndCuenta) VALUES (?1, ?2, ?3, 0, ?4, ?4, ?5)"),
                        {U(c.nombre), U(c.abrev), hoy, c.inicial * 100, ind++});
        }
        // Classes 3 and 4 are the pClase values of the new groups inserted below.
        db.Ejecutar(QStringLiteral("INSERT INTO BdClases (Clase, ClaseAbrev, IndClase) VALUES "
                                   "(?1, ?2, 3), (?3, ?4, 4)"),
                    {U("Vehículo"), U("Vehículo"), U("Apartamento"), U("Apartam.")});
        // New groups are numbered after the highest IndGrupo already present so they cannot clash
        // with existing rows; with a maximum of 20 they become 21 to 28.
        const qint64 mayor =
            db.ValorUnico(QStringLiteral("SELECT max(IndGrupo) FROM BdGrupos")).toLongLong();
        const struct {
            int clase;
            const char *nombre, *abrev;
        } grupos[] = {{3, "Combustible", "Combust."},          {3, "Mantenimiento del coche", "Manten."},
                      {3, "Seguro del coche", "Seguro"},        {3, "Aparcamiento y peajes", "Peajes"},
                      {4, "Alquiler cobrado", "Alquiler"},      {4, "Comunidad", "Comunidad"},
                      {4, "IBI y tasas", "IBI"},                {4, "Reparaciones", "Reparac."}};
        qint64 g = mayor;
        for (const auto &gr : grupos)
            db.Ejecutar(QStringLiteral("INSERT INTO BdGrupos (pClase, Grupo, GrupoAbrev, IndGrupo) VALUES (?1, ?2, ?3, ?4)"),
                        {gr.clase, U(gr.nombre), U(gr.abrev), ++g});
        db.NotificarCambio(QStringLiteral("BdGrupos"), {}, true);
    }

    void Apuntes(TFormDatos &d)
    {
        // The weights add up to 338 here and 40 for the transfers, so of 378 draws about 90 fall
        // on the first food template and about 40 on some transfer.
        const QList<Plantilla> plantillas = {
            {"Nómina", 1, 1, 0, 20, 145000, 260000, L({"Nómina mensual", "Paga extra", "Nómina"})},
            {"Pensión", 1, 1, 0, 4, 90000, 140000, L({"Pensión de la abuela"})},
            {"Intereses y dividendos", 1, 7, 0, 6, 500, 10000, L({"Dividendos", "Intereses del depósito", "Cupón del bono"})},
            {"Otros ingresos", 1, 1, 0, 5, 1000, 60000, L({"Venta en segunda mano", "Devolución de Hacienda", "Regalo de cumpleaños", "Reembolso del seguro médico"})},
            {"Alimentación", 1, 4, 1, 90, 350, 18000, L({"Compra en el supermercado", "Frutería", "Carnicería", "Pescadería", "Panadería", "Compra semanal"})},
            {"Alimentación", 1, 3, 1, 18, 120, 4500, L({"Panadería", "Mercado del barrio", "Churros del domingo", "Café y periódico"})},
            {"Vivienda", 1, 1, 1, 10, 45000, 95000, L({"Hipoteca", "Cuota del préstamo hipotecario"})},
            {"Luz, agua y gas", 1, 1, 1, 18, 2000, 16000, L({"Recibo de la luz", "Recibo del agua", "Recibo del gas", "Bombona de butano"})},
            {"Teléfono e Internet", 1, 1, 1, 10, 1500, 9000, L({"Factura del móvil", "Fibra e Internet", "Teléfono fijo"})},
            {"Transporte", 1, 3, 1, 7, 150, 5000, L({"Abono transporte", "Billete de autobús", "Taxi", "Billete de tren"})},
            {"Salud", 1, 4, 1, 14, 300, 25000, L({"Farmacia", "Dentista", "Óptica", "Fisioterapeuta"})},
            {"Educación", 1, 1, 1, 8, 1500, 40000, L({"Libros del colegio", "Academia de inglés", "Comedor escolar", "Material escolar", "Matrícula universitaria"})},
            {"Ropa y calzado", 1, 4, 1, 16, 1200, 20000, L({"Zapatos", "Ropa de invierno", "Ropa de los niños", "Rebajas"})},
            {"Ocio y vacaciones", 1, 4, 1, 22, 600, 40000, L({"Cine", "Cena con amigos", "Vacaciones de verano", "Escapada de fin de semana", "Concierto", "Libros"})},
            {"Ocio y vacaciones", 1, 3, 1, 6, 200, 6000, L({"Cañas con los amigos", "Helados", "Entradas del museo", "Lotería"})},
            {"Seguros", 1, 1, 1, 4, 8000, 90000, L({"Seguro del hogar", "Seguro de vida", "Seguro médico"})},
            {"Impuestos", 1, 1, 1, 3, 5000, 150000, L({"IRPF", "Impuesto de basuras", "Tasa de vados"})},
            {"Otros gastos", 1, 3, 1, 4, 100, 8000, L({"Regalo de cumpleaños", "Peluquería", "Donativo", "Ferretería"})},
            {"Otros gastos", 1, 8, 1, 3, 100, 2500, L({"Chucherías", "Cromos", "Regalo del cumpleaños de un amigo"})},
            {"Combustible", 1, 4, 1, 22, 3000, 9000, L({"Gasolina", "Gasóleo", "Repostaje en autopista"})},
            {"Mantenimiento del coche", 1, 1, 1, 4, 4000, 90000, L({"Revisión del coche", "Neumáticos", "ITV", "Cambio de aceite"})},
            {"Seguro del coche", 1, 1, 1, 1, 30000, 80000, L({"Seguro del coche"})},
            {"Aparcamiento y peajes", 1, 3, 1, 3, 100, 3000, L({"Aparcamiento", "Peaje de autopista", "Zona azul"})},
            {"Alquiler cobrado", 2, 5, 0, 5, 60000, 95000, L({"Alquiler de julio", "Alquiler de agosto", "Alquiler de temporada", "Fianza"})},
            {"Comunidad", 2, 5, 1, 8, 4000, 12000, L({"Cuota de la comunidad", "Derrama de la comunidad"})},
            {"IBI y tasas", 2, 5, 1, 2, 20000, 60000, L({"IBI del apartamento", "Tasa de basuras"})},
            {"Reparaciones", 2, 5, 1, 5, 2000, 80000, L({"Fontanero", "Pintura", "Electrodomésticos", "Cerrajero"})},
            {"Otros ingresos", 3, 6, 0, 12, 1000, 5000, L({"Cuota de socio", "Aportación de vecinos"})},
            {"Otros gastos", 3, 6, 1, 8, 1000, 10000, L({"Fiestas del barrio", "Material de oficina", "Limpieza del local"})},
        };
        const QList<Traspaso> traspasos = {
            {1, 2, 12, 20000, 120000, "Traspaso a la cuenta de ahorro"},
            {1, 3, 6, 2000, 30000, "Retirada de efectivo en cajero"},
            {1, 4, 14, 50000, 200000, "Pago de la tarjeta de crédito"},
            {2, 7, 3, 50000, 350000, "Aportación a la cuenta de inversión"},
            {7, 1, 1, 50000, 350000, "Rescate de la inversión"},
            {3, 8, 1, 100, 2000, "Propina para la hucha"},
            {2, 1, 3, 10000, 100000, "Traspaso desde el ahorro"},
        };

        // Kept parallel to plantillas, so index k of the distribution gives both the template and
        // its group.
        std::vector<qint64> gruposPlantilla;
        std::vector<int> pesos;
        for (const Plantilla &p : plantillas) {
            gruposPlantilla.push_back(Grupo(d, U(p.grupo)));
            pesos.push_back(p.peso);
        }
        // Transfer weights follow the template weights, so a drawn index at or beyond
        // plantillas.size() selects traspasos[k - plantillas.size()].
        for (const Traspaso &t : traspasos)
            pesos.push_back(t.peso);
        std::discrete_distribution<int> eleccion(pesos.begin(), pesos.end());
        const qint64 grupoTraspasos = d.IdGrupoTraspasos();
        // Both halves of every transfer carry the special transfers group and that group's class.
        const qint64 claseTraspasos =
            d.DbVelquin.ValorUnico(QStringLiteral("SELECT pClase FROM BdGrupos WHERE IndGrupo = ?1"), {grupoTraspasos})
                .toLongLong();
        auto claseDe = [&](qint64 grupo) {
            return d.DbVelquin.ValorUnico(QStringLiteral("SELECT pClase FROM BdGrupos WHERE IndGrupo = ?1"), {grupo})
                .toLongLong();
        };
        std::vector<qint64> clasesPlantilla;
        // Each template's class is read from its group once here, not once per entry inside the
        // loop.
        for (qint64 g : gruposPlantilla)
            clasesPlantilla.push_back(claseDe(g));

        // Años de apuntes hasta hoy: unos 2000 por año, entre 2 y 25 años.
        const qint64 anyos = std::clamp<qint64>(m_apuntes / 2000, 2, 25);
        const QDate fin = Hoy();
        // Adding one day makes the span exactly anyos years ending today, and dias counts both
        // ends.
        const QDate inicio = fin.addYears(-int(anyos)).addDays(1);
        const qint64 dias = inicio.daysTo(fin) + 1;

        tLoteApuntes lote(d);
        auto apunte = [](qint64 conta, qint64 cuenta, qint64 clase, qint64 grupo, qint64 tipo, const QDate &fecha,
                         const QString &concepto, qint64 centimos, bool conciliado, const QString &notas) {
            tApunte a;
            a.conta = conta;
            a.cuenta = cuenta;
            a.clase = clase;
            a.grupo = grupo;
            a.tipo = tipo;
            a.fecha = fecha;
            a.concepto = concepto;
            a.importe = Dinero::DesdeCentimos(centimos);
            a.conciliado = conciliado;
            a.notas = notas;
            return a;
        };
        auto insertar = [&](qint64 conta, qint64 cuenta, qint64 clase, qint64 grupo, qint64 tipo, const QDate &fecha,
                            const QString &concepto, qint64 centimos, bool conciliado, const QString &notas) {
            lote.Anadir(apunte(conta, cuenta, clase, grupo, tipo, fecha, concepto, centimos, conciliado, notas));
        };
        // This note is attached to roughly one template entry in 41 (Entre(0, 40) == 0); transfers
        // never carry it.
        const QString nota = U("Pagado con la tarjeta; guardar el tique para la declaración.");
        qint64 hechos = 0;
        // With zero entries requested the loop never runs, so the division below never sees
        // m_apuntes at zero.
        while (hechos < m_apuntes) {
            // Dates advance linearly with the entry count, so they never decrease and stay before
            // or on fin because hechos < m_apuntes; for 5000 entries over 730 days entry 2500
            // lands on day 365.
            const QDate fecha = inicio.addDays(hechos * dias / m_apuntes);
            // Everything older than 45 days is reconciled, and newer entries one time in four.
            const bool conciliado = fecha.daysTo(fin) > 45 || Entre(0, 3) == 0;
            const int k = eleccion(m_azar);
            if (k < int(plantillas.size())) {
                const Plantilla &p = plantillas[k];
                const QString &concepto = p.conceptos[int(Entre(0, p.conceptos.size() - 1))];
                insertar(p.conta, p.cuenta, clasesPlantilla[size_t(k)], gruposPlantilla[size_t(k)], p.tipo, fecha,
                         concepto, Entre(p.minimo, p.maximo), conciliado, Entre(0, 40) == 0 ? nota : QString());
                ++hechos;
            } else if (hechos + 2 <= m_apuntes) {
                // Traspaso: gasto en la cuenta de origen e ingreso igual en la de destino.
                const Traspaso &t = traspasos[k - int(plantillas.size())];
                const qint64 importe = Entre(t.minimo, t.maximo);
                // Both halves share date, amount, concept and reconciled flag in conta 1: the
                // origin is entered as an expense (tipo 1) and the destination as income (tipo 0).
                lote.AnadirTraspaso(
                    apunte(1, t.origen, claseTraspasos, grupoTraspasos, 1, fecha, U(t.concepto), importe, conciliado,
                           QString()),
                    apunte(1, t.destino, claseTraspasos, grupoTraspasos, 0, fecha, U(t.concepto), importe, conciliado,
                           QString()));
                hechos += 2;
            }
        }
        lote.Terminar(); // saldos y estadísticas de cada cuenta y contabilidad, una vez
        // Lo conciliado de cada cuenta forma su primer extracto ("anterior").
        CrearConciliacionesAnteriores(d);
    }

    // Unas decenas de apuntes y traspasos periódicos (nómina, alquileres, seguros
    // anuales, un traspaso semanal...). Lo de hace más de seis semanas queda
    // procesado; lo más reciente, vencido, para ver la ventana de anotación.
    void Periodicos(TFormDatos &d)
    {
        tConexion &db = d.DbVelquin;
        const QDate hoy = Hoy();
        // Forty-two days before today is the six-week boundary the comment above describes.
        const QDate procesado = hoy.addDays(-42);
        // Every periodic item starts in the same month a year before today's month.
        const QDate inicio = QDate(hoy.year() - 1, hoy.month(), 1);
        struct P {
            const char *descripcion, *grupo;
            int tipoPeriodico, frecuencia, conta, cuenta, tipo;
            qint64 importe;
            int diaInicio;
        };
        const P periodicos[] = {
            {"Nómina de María", "Nómina", 30, 1, 1, 1, 0, 185000, 28},
            {"Nómina de José", "Nómina", 30, 1, 1, 1, 0, 162000, 30},
            {"Paga extra de verano", "Nómina", 40, 1, 1, 1, 0, 185000, 15},
            {"Pensión de la abuela", "Pensión", 30, 1, 1, 1, 0, 98000, 25},
            {"Cuota de la hipoteca", "Vivienda", 30, 1, 1, 1, 1, 64000, 1},
            {"Recibo de la luz", "Luz, agua y gas", 30, 2, 1, 1, 1, 7800, 10},
            {"Recibo del agua", "Luz, agua y gas", 30, 3, 1, 1, 1, 4200, 20},
            {"Recibo del gas", "Luz, agua y gas", 30, 2, 1, 1, 1, 6100, 12},
            {"Fibra e Internet", "Teléfono e Internet", 30, 1, 1, 1, 1, 4500, 5},
            {"Factura del móvil", "Teléfono e Internet", 30, 1, 1, 1, 1, 1900, 8},
            {"Comedor escolar", "Educación", 30, 1, 1, 1, 1, 11000, 3},
            {"Academia de inglés", "Educación", 30, 1, 1, 1, 1, 7500, 2},
            {"Seguro del hogar", "Seguros", 40, 1, 1, 1, 1, 31000, 14},
            {"Seguro de vida", "Seguros", 40, 1, 1, 1, 1, 24000, 22},
            {"Seguro médico", "Seguros", 30, 1, 1, 1, 1, 9800, 1},
            {"Seguro del coche", "Seguro del coche", 40, 1, 1, 1, 1, 46000, 9},
            {"Cuota del gimnasio", "Ocio y vacaciones", 30, 1, 1, 4, 1, 3900, 1},
            {"Plataforma de series", "Ocio y vacaciones", 30, 1, 1, 4, 1, 1299, 17},
            {"Abono transporte", "Transporte", 30, 1, 1, 1, 1, 5460, 1},
            {"Compra semanal", "Alimentación", 20, 1, 1, 4, 1, 9500, 6},
            {"IRPF trimestral", "Impuestos", 30, 3, 1, 1, 1, 42000, 20},
            {"Alquiler del apartamento", "Alquiler cobrado", 30, 1, 2, 5, 0, 75000, 1},
            {"Cuota de la comunidad", "Comunidad", 30, 3, 2, 5, 1, 9000, 5},
            {"IBI del apartamento", "IBI y tasas", 40, 1, 2, 5, 1, 38000, 30},
            {"Cuota de socio", "Otros ingresos", 30, 1, 3, 6, 0, 2000, 10},
        };
        tServicioPeriodicos apuntes(d, tClasePeriodica::Apuntes);
        for (const P &p : periodicos) {
            const qint64 grupo = Grupo(d, U(p.grupo));
            const qint64 clase =
                db.ValorUnico(QStringLiteral("SELECT pClase FROM BdGrupos WHERE IndGrupo = ?1"), {grupo}).toLongLong();
            // The start day is clamped to that month's length, so diaInicio 30 in a 28-day month
            // becomes 28.
            const QDate desde(inicio.year(), inicio.month(), qMin(p.diaInicio, inicio.daysInMonth()));
            // Each item runs two years less a day, so one starting on the 1st ends on the last day
            // of the month before, two years on.
            const QDate hasta = desde.addYears(2).addDays(-1);
            // ?5 fills both Descripcion and Concepto, and the cent amount is multiplied by 100 as
            // for the account balances.
            db.Ejecutar(QStringLiteral("INSERT INTO BdPeriodicos (pTipoPeriodico, FechaInicio, FechaFin, fActivo, "
                                       "Frecuencia, Descripcion, pConta, pCuenta, pTipoOperacion, pClase, pGrupo, "
                                       "Concepto, Importe) VALUES (?1, ?2, ?3, 1, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?5, ?11)"),
                        {p.tipoPeriodico, desde, hasta, p.frecuencia, U(p.descripcion), p.conta, p.cuenta, p.tipo,
                         clase, grupo, p.importe * 100});
            // Same connection, so this is the id of the row just inserted, which the calendar
            // needs.
            const qint64 id = db.ValorUnico(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
            // Receives both the item's whole range and the dates FechasCalendario gives from desde
            // to procesado for the same type and frequency.
            apuntes.GenerarCalendario(id, desde, hasta, p.tipoPeriodico, p.frecuencia,
                                      FechasCalendario(desde, procesado, p.tipoPeriodico, p.frecuencia));
        }
        // envio and recepcion are sending and receiving account numbers from Catalogos.
        struct T {
            const char *descripcion;
            int tipoPeriodico, frecuencia, conta, envio, recepcion;
            qint64 importe;
            int diaInicio;
        };
        const T traspasos[] = {
            {"Ahorro mensual", 30, 1, 1, 1, 2, 30000, 1},
            {"Pago de la tarjeta de crédito", 30, 1, 1, 1, 4, 45000, 1},
            {"Dinero para la semana", 20, 1, 1, 1, 3, 6000, 3},
            {"Aportación a la inversión", 30, 3, 1, 2, 7, 100000, 15},
            {"Paga de los niños", 20, 1, 1, 3, 8, 500, 7},
            {"Fondo del apartamento", 30, 1, 2, 5, 2, 20000, 28},
        };
        // Transfers use their own service instance, built for the Traspasos class.
        tServicioPeriodicos transferencias(d, tClasePeriodica::Traspasos);
        for (const T &t : traspasos) {
            const QDate desde(inicio.year(), inicio.month(), qMin(t.diaInicio, inicio.daysInMonth()));
            const QDate hasta = desde.addYears(2).addDays(-1);
            db.Ejecutar(QStringLiteral("INSERT INTO BdTraspasosPer (pTipoPeriodico, FechaInicio, FechaFin, fActivo, "
                                       "Frecuencia, Descripcion, pConta, pCuentaEnv, pCuentaRec, Concepto, Importe) "
                                       "VALUES (?1, ?2, ?3, 1, ?4, ?5, ?6, ?7, ?8, ?5, ?9)"),
                        {t.tipoPeriodico, desde, hasta, t.frecuencia, U(t.descripcion), t.conta, t.envio, t.recepcion,
                         t.importe * 100});
            const qint64 id = db.ValorUnico(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
            transferencias.GenerarCalendario(id, desde, hasta, t.tipoPeriodico, t.frecuencia,
                                             FechasCalendario(desde, procesado, t.tipoPeriodico, t.frecuencia));
        }
    }

    void Agenda(TFormDatos2 &d2)
    {
        tConexion &db = d2.DbAgenda;
        const QStringList grupos = L({"Familia", "Amigos", "Trabajo", "Servicios del hogar", "Salud"});
        db.Ejecutar(QStringLiteral("DELETE FROM BdGruposAgenda")); // sus grupos en lugar del de partida
        for (int i = 0; i < grupos.size(); ++i)
            db.Ejecutar(QStringLiteral("INSERT INTO BdGruposAgenda (Grupo, IndGrupo) VALUES (?1, ?2)"), {grupos[i], i + 1});
        const QStringList nombres = L({"María", "Carmen", "Josefa", "Isabel", "Lucía", "Pilar", "Laura", "Elena",
                                       "Antonio", "José", "Manuel", "Francisco", "David", "Javier", "Jesús", "Carlos",
                                       "Miguel", "Alejandro", "Ana", "Marta", "Pablo", "Sergio", "Rosa", "Teresa"});
        const QStringList apellidos = L({"García", "Rodríguez", "González", "Fernández", "López", "Martínez",
                                         "Sánchez", "Pérez", "Gómez", "Martín", "Jiménez", "Ruiz", "Hernández",
                                         "Díaz", "Moreno", "Muñoz", "Álvarez", "Romero", "Alonso", "Gutiérrez"});
        const struct {
            const char *localidad, *provincia, *cp;
        } lugares[] = {{"Madrid", "Madrid", "28013"},      {"Sevilla", "Sevilla", "41004"},
                       {"Valencia", "Valencia", "46002"},  {"Zaragoza", "Zaragoza", "50001"},
                       {"Bilbao", "Vizcaya", "48005"},     {"Málaga", "Málaga", "29015"},
                       {"Oviedo", "Asturias", "33003"},    {"Salamanca", "Salamanca", "37002"},
                       {"Cáceres", "Cáceres", "10003"},    {"A Coruña", "A Coruña", "15001"}};
        const QStringList calles = L({"Calle Mayor", "Avenida de la Constitución", "Plaza de España",
                                      "Calle del Carmen", "Paseo de la Castellana", "Calle Real", "Calle Nueva"});
        const QStringList servicios = L({"Fontanería Hermanos Ruiz", "Electricidad Luz y Hogar", "Cerrajería Rápida",
                                         "Taller Mecánico El Puente", "Clínica Dental Sonrisas", "Centro de Salud"});
        // Eighty contacts, each with a group drawn uniformly from 1 to 5.
        for (int i = 0; i < 80; ++i) {
            const int grupo = int(Entre(1, grupos.size()));
            QString nombre;
            QString empresa;
            // Household services always get a business name and health half the time; every other
            // contact gets a first name and two surnames, and work contacts also get a company.
            if (grupo == 4 || (grupo == 5 && Entre(0, 1) == 0)) {
                nombre = servicios[int(Entre(0, servicios.size() - 1))];
            } else {
                nombre = nombres[int(Entre(0, nombres.size() - 1))] + QLatin1Char(' ') +
                         apellidos[int(Entre(0, apellidos.size() - 1))] + QLatin1Char(' ') +
                         apellidos[int(Entre(0, apellidos.size() - 1))];
                if (grupo == 3)
                    empresa = U("Construcciones del Norte S.L.");
            }
            // The upper bound 9 assumes exactly ten places in lugares.
            const auto &lugar = lugares[Entre(0, 9)];
            // The address is the first two words of the name, lowercased before the listed accents
            // and ñ are replaced, so an initial capital Á is also covered.
            QString correo = nombre.section(QLatin1Char(' '), 0, 1).toLower();
            correo.replace(QLatin1Char(' '), QLatin1Char('.'));
            for (const auto &[de, a] : {std::pair{u'á', u'a'}, {u'é', u'e'}, {u'í', u'i'}, {u'ó', u'o'}, {u'ú', u'u'}, {u'ñ', u'n'}})
                correo.replace(QChar(de), QChar(a));
            // Phone numbers are random digit groups behind a leading 9 or 6; birth dates go only
            // to groups 1 and 2 with days up to 28, valid in every month, and an empty company is
            // stored as null.
            db.Ejecutar(QStringLiteral("INSERT INTO BdAgenda (pGrupo, Nombre, Direccion, CodPostal, Localidad, "
                                       "Provincia, Pais, Tfno1, Movil, Email, FechaNac, Empresa) "
                                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6, 'España', ?7, ?8, ?9, ?10, ?11)"),
                        {grupo, nombre,
                         QStringLiteral("%1, %2").arg(calles[int(Entre(0, calles.size() - 1))]).arg(Entre(1, 120)),
                         U(lugar.cp), U(lugar.localidad), U(lugar.provincia),
                         QStringLiteral("9%1 %2 %3").arg(Entre(10, 99)).arg(Entre(100, 999)).arg(Entre(100, 999)),
                         QStringLiteral("6%1 %2 %3").arg(Entre(10, 99)).arg(Entre(100, 999)).arg(Entre(100, 999)),
                         QString(correo + QStringLiteral("@correo.es")),
                         grupo <= 2 ? QVariant(QDate(int(Entre(1940, 2015)), int(Entre(1, 12)), int(Entre(1, 28))))
                                    : QVariant(),
                         empresa.isEmpty() ? QVariant() : QVariant(empresa)});
        }
    }

    qint64 m_apuntes;
    std::mt19937_64 m_azar;
};

int Uso()
{
    // Exit code 2 marks bad arguments, kept apart from code 1 for generation or filesystem
    // failures.
    std::fprintf(stderr, "Uso: generador_demo --apuntes N --carpeta CARPETA [--semilla S]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Defaults used when --apuntes or --semilla are not given.
    qint64 apuntes = 5000;
    quint64 semilla = 1;
    QString carpeta;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args[i];
        // Every option takes a value, so a last argument with nothing after it is a usage error.
        if (i + 1 >= args.size())
            return Uso();
        bool ok = true;
        if (a == QStringLiteral("--apuntes"))
            apuntes = args[++i].toLongLong(&ok);
        else if (a == QStringLiteral("--carpeta"))
            carpeta = args[++i];
        else if (a == QStringLiteral("--semilla"))
            semilla = args[++i].toULongLong(&ok);
        else
            return Uso();
        if (!ok)
            return Uso();
    }
    // Zero entries is accepted; only a negative count or a missing folder is refused.
    if (carpeta.isEmpty() || apuntes < 0)
        return Uso();
    // An absolute path makes the sibling names built below sit next to the target.
    carpeta = QFileInfo(carpeta).absoluteFilePath();

    // Solo se sustituye una carpeta generada antes por esta herramienta.
    const QFileInfo destino(carpeta);
    // An existing folder is refused only when it lacks the marker and is not empty, so an empty
    // folder or a previous demo folder is replaced.
    if (destino.exists() && !QFile::exists(carpeta + QLatin1Char('/') + QString::fromLatin1(kMarca)) &&
        !QDir(carpeta).isEmpty()) {
        std::fprintf(stderr, "La carpeta %s ya existe y no la creó el generador; elija otra.\n",
                     qPrintable(carpeta));
        return 1;
    }
    // Generation happens in a sibling folder named with the process id, so the existing target
    // stays untouched until a complete replacement exists.
    const QString nueva = carpeta + QStringLiteral(".generando-%1").arg(QCoreApplication::applicationPid());
    const auto inicio = std::chrono::steady_clock::now();
    try {
        Generador(apuntes, semilla).Generar(nueva);
        // The marker is written last, so only a fully generated folder carries it.
        QFile marca(nueva + QLatin1Char('/') + QString::fromLatin1(kMarca));
        if (!marca.open(QIODevice::WriteOnly))
            throw ErrorVelquin(QStringLiteral("No se puede escribir %1").arg(marca.fileName()));
        marca.close();
    } catch (const std::exception &e) {
        // A failed generation removes the half-built folder and leaves the target as it was.
        QDir(nueva).removeRecursively();
        std::fprintf(stderr, "Error: %s\n", e.what());
        return 1;
    }
    // An old folder is renamed aside and deleted before the new one takes its name, so for a
    // moment the target path does not exist.
    if (destino.exists()) {
        const QString vieja = carpeta + QStringLiteral(".antigua-%1").arg(QCoreApplication::applicationPid());
        if (!QDir().rename(carpeta, vieja)) {
            std::fprintf(stderr, "No se puede sustituir %s\n", qPrintable(carpeta));
            return 1;
        }
        QDir(vieja).removeRecursively();
    }
    if (!QDir().rename(nueva, carpeta)) {
        std::fprintf(stderr, "No se puede crear %s\n", qPrintable(carpeta));
        return 1;
    }
    // Elapsed time covers generation, the marker and the folder swap.
    const double segundos =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    std::printf("Carpeta de demostración con %lld apuntes en %s (%.1f s)\n", static_cast<long long>(apuntes),
                qPrintable(carpeta), segundos);
    return 0;
}
