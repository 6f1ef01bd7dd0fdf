/*
 * Shows the change history in one of two modes, chosen by the constructor. The global mode lists
 * saved actions, filtered by a date range, an account and an action type, and has a Print button.
 * The per-row mode shows the field changes of one record, identified by m_tabla and m_id.
 * Construir builds the widgets for the chosen mode and runs Cargar once, and in global mode every
 * filter change runs Cargar again. Cargar tells the modes apart by whether m_desde exists. It
 * reads through the data module from FormDatos(). The global actions are kept in m_acciones, so
 * printing lists exactly the rows on screen.
 */
#include "gui/historial/TFormHistorial.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/bd/Conexion.h"
#include "core/comun/Avisos.h"
#include "core/comun/Excepcion.h"
#include "core/comun/FormatosPrograma.h"
#include "core/comun/Reloj.h"
#include "core/datos/ModuloDatos.h"
#include "core/historial/InformeHistorial.h"
#include "gui/informes/TFormQRepPreview.h"

namespace velquin {

// Global mode: m_tabla stays empty and m_id stays 0, because those two fields are only read by the
// per-row branch of Cargar.
TFormHistorial::TFormHistorial(QWidget *padre) : tFormBase(padre)
{
    setObjectName(QStringLiteral("FormHistorial"));
    setWindowTitle(QStringLiteral("Historial de cambios"));
    Construir(true);
}

// Per-row mode: Construir(false) creates no filter widgets, so m_desde stays null, and that null
// is what makes Cargar take the per-row branch.
TFormHistorial::TFormHistorial(const QString &tabla, qint64 id, const QString &titulo, QWidget *padre)
    : tFormBase(padre), m_tabla(tabla), m_id(id)
{
    setObjectName(QStringLiteral("FormHistorialFila"));
    setWindowTitle(QStringLiteral("Historial: %1").arg(titulo));
    Construir(false);
}

// Builds the layout and fills it once. The filter block and the Print button exist only when
// global is true. The six grid columns differ by mode, but both modes start with date, time and
// action, so the fixed widths and the stretch on column 2 fit both.
void TFormHistorial::Construir(bool global)
{
    auto *capa = new QVBoxLayout(this);
    if (global) {
        auto *filtros = new QHBoxLayout;
        // Rótulo con su atajo ("&Desde"), que lleva al control.
        auto rotular = [&](const QString &rotulo, QWidget *control) {
            auto *l = new QLabel(rotulo, this);
            l->setBuddy(control);
            filtros->addWidget(l);
        };
        // Each date edit is created with its starting value before dateChanged is connected, so
        // building it does not fire Cargar while the other filters are still null.
        auto fecha = [&](const char *nombre, const QString &rotulo, const QDate &valor) {
            auto *e = new QDateEdit(valor, this);
            rotular(rotulo, e);
            e->setObjectName(QString::fromLatin1(nombre));
            e->setCalendarPopup(true);
            e->setDisplayFormat(FormatoFechaQt());
            filtros->addWidget(e);
            connect(e, &QDateEdit::dateChanged, this, &TFormHistorial::Cargar);
            return e;
        };
        // The range defaults to the last three months up to today, as given by Hoy().
        m_desde = fecha("EditDesde", QStringLiteral("&Desde:"), Hoy().addMonths(-3));
        m_hasta = fecha("EditHasta", QStringLiteral("&Hasta:"), Hoy());
        m_cuenta = new QComboBox(this);
        rotular(QStringLiteral("C&uenta:"), m_cuenta);
        m_cuenta->setObjectName(QStringLiteral("LuCuenta"));
        // Item 0 is "Todas" with id 0, and Filtro passes that 0 as "no account filter".
        // TextoFiltro also relies on index 0 being this catch-all item.
        m_cuenta->addItem(QStringLiteral("Todas"), qint64(0));
        // Without a data module the account combo keeps only "Todas". If reading fails, the error
        // is reported and the window still opens with the accounts read so far.
        if (TFormDatos *datos = FormDatos()) {
            try {
                tUsoConexion uso(datos->DbVelquin);
                tSentencia s(datos->DbVelquin,
                             QStringLiteral("SELECT IndCuenta, Cuenta FROM BdCuentas ORDER BY Cuenta COLLATE ESP"));
                while (s.Paso())
                    m_cuenta->addItem(s.Texto(1), s.Entero(0));
            } catch (const std::exception &e) {
                ReportarError(e, QStringLiteral("Error al leer las cuentas."));
            }
        }
        filtros->addWidget(m_cuenta);
        m_tipo = new QComboBox(this);
        rotular(QStringLiteral("&Tipo:"), m_tipo);
        m_tipo->setObjectName(QStringLiteral("LuTipo"));
        // -1 in the type combo is the "all types" value that Filtro sends. The other items carry
        // each tTipoAccion as an int.
        m_tipo->addItem(QStringLiteral("Todos"), -1);
        for (tTipoAccion t : {tTipoAccion::Apuntes, tTipoAccion::Traspaso, tTipoAccion::Catalogo, tTipoAccion::Periodicos,
                              tTipoAccion::Importacion, tTipoAccion::Restauracion})
            m_tipo->addItem(NombreTipoAccion(t), int(t));
        filtros->addWidget(m_tipo);
        filtros->addStretch(1);
        // Both combos are connected only after they are fully filled. Otherwise each addItem that
        // changes the current index would call Cargar, and Filtro would dereference m_tipo while
        // it is still null.
        for (QComboBox *c : {m_cuenta, m_tipo})
            connect(c, &QComboBox::currentIndexChanged, this, &TFormHistorial::Cargar);
        capa->addLayout(filtros);
    }
    const QStringList columnas =
        global ? QStringList{QStringLiteral("Fecha"), QStringLiteral("Hora"), QStringLiteral("Acción"),
                             QStringLiteral("Tipo"), QStringLiteral("Filas"), QStringLiteral("Estado")}
               : QStringList{QStringLiteral("Fecha"), QStringLiteral("Hora"), QStringLiteral("Acción"),
                             QStringLiteral("Campo"), QStringLiteral("Antes"), QStringLiteral("Después")};
    m_grid = new QTableWidget(0, int(columnas.size()), this);
    m_grid->setObjectName(QStringLiteral("GridHistorial"));
    m_grid->setHorizontalHeaderLabels(columnas);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->setColumnWidth(0, 85);
    m_grid->setColumnWidth(1, 60);
    m_grid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    capa->addWidget(m_grid, 1);
    auto *botones = new QHBoxLayout;
    if (global) {
        auto *imprimir = new QPushButton(QStringLiteral("&Imprimir"), this);
        imprimir->setObjectName(QStringLiteral("BtnImprimir"));
        imprimir->setStatusTip(QStringLiteral("Listado de las acciones que se ven, en la vista previa"));
        connect(imprimir, &QPushButton::clicked, this, &TFormHistorial::BtnImprimirClick);
        botones->addWidget(imprimir);
    }
    botones->addStretch(1);
    auto *cerrar = new QPushButton(QStringLiteral("&Cerrar"), this);
    cerrar->setObjectName(QStringLiteral("BtnCerrar"));
    connect(cerrar, &QPushButton::clicked, this, &QDialog::accept);
    botones->addWidget(cerrar);
    capa->addLayout(botones);
    // The global window is wider to make room for the filter row.
    resize(global ? 820 : 760, 440);
    // The first load happens here, after every widget exists. In global mode it uses the default
    // three-month range with no account or type filter.
    Cargar();
    AdaptarVentana();
}

// Only valid in global mode, because it dereferences all four filter widgets, and Cargar calls it
// only when m_desde is set.
tFiltroHistorial TFormHistorial::Filtro() const
{
    tFiltroHistorial f;
    f.desde = m_desde->date();
    f.hasta = m_hasta->date();
    f.cuenta = m_cuenta->currentData().toLongLong();
    f.tipo = m_tipo->currentData().toInt();
    return f;
}

// Builds the subtitle for the printed list. The account and type are added only when they are not
// the catch-all item at index 0. For example, picking an account named Caja and any type gives
// "del <desde> al <hasta>, cuenta Caja, " followed by the type name in lower case.
QString TFormHistorial::TextoFiltro() const
{
    QString t = QStringLiteral("del %1 al %2").arg(FechaATexto(m_desde->date()), FechaATexto(m_hasta->date()));
    if (m_cuenta->currentIndex() > 0)
        t += QStringLiteral(", cuenta %1").arg(m_cuenta->currentText());
    if (m_tipo->currentIndex() > 0)
        t += QStringLiteral(", %1").arg(m_tipo->currentText().toLower());
    return t;
}

// Refills the grid for the current mode. With no data module it leaves the grid untouched.
// setRowCount runs before the cells are written, so a smaller result drops the old extra rows.
void TFormHistorial::Cargar()
{
    TFormDatos *datos = FormDatos();
    if (!datos)
        return;
    auto celda = [&](int fila, int columna, const QString &texto, bool derecha = false) {
        auto *i = new QTableWidgetItem(texto);
        if (derecha)
            i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_grid->setItem(fila, columna, i);
    };
    try {
        if (m_desde) {
            // The list is kept in m_acciones, so BtnImprimirClick prints exactly the rows shown.
            // The row index in the grid equals the index in this list.
            m_acciones = AccionesHistorial(*datos, Filtro());
            m_grid->setRowCount(int(m_acciones.size()));
            for (int i = 0; i < m_acciones.size(); ++i) {
                const tAccionHistorial &a = m_acciones[i];
                celda(i, 0, FechaATexto(a.momento.date()));
                celda(i, 1, HoraATexto(a.momento.time()));
                celda(i, 2, a.etiqueta);
                celda(i, 3, NombreTipoAccion(a.tipo));
                // The row count is right-aligned, like the other numeric columns in these windows.
                celda(i, 4, QString::number(a.filas), true);
                celda(i, 5, a.deshecha ? QStringLiteral("Deshecha") : QString());
            }
        } else {
            // The field changes are used only for display and are not stored. This is why the
            // per-row mode has no Print button.
            const QList<tCambioCampo> cambios = CambiosDeFila(*datos, m_tabla, m_id);
            m_grid->setRowCount(int(cambios.size()));
            for (int i = 0; i < cambios.size(); ++i) {
                const tCambioCampo &c = cambios[i];
                celda(i, 0, FechaATexto(c.momento.date()));
                celda(i, 1, HoraATexto(c.momento.time()));
                celda(i, 2, c.accion);
                celda(i, 3, c.campo);
                celda(i, 4, c.antes);
                celda(i, 5, c.despues);
            }
        }
    } catch (const std::exception &e) {
        // A read error is reported and not rethrown, so the window stays open with whatever the
        // grid held before.
        ReportarError(e, QStringLiteral("Error al leer el historial."));
    }
}

// Prints from m_acciones, the list behind the grid, so the listing matches the current filters. It
// is only wired up in global mode.
void TFormHistorial::BtnImprimirClick()
{
    // An empty list shows a notice instead of opening an empty preview.
    if (m_acciones.isEmpty()) {
        MostrarAviso(QStringLiteral("Imprimir Historial"), QStringLiteral("No hay registros de datos disponibles."),
                     AvisoInformacion);
        return;
    }
    const auto listado = CrearListadoHistorial(m_acciones, TextoFiltro());
    TFormQRepPreview::Previsualizar(*listado, true, true, this);
}

} // namespace velquin
