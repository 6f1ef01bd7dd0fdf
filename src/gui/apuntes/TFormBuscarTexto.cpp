/*
 * Searches for a text in the rows of a data set shown in a query window, using one shared dialog
 * that is created on first request and deleted by LiberarFormBuscarTexto. Buscar calls Preparar,
 * which rebuilds the field list only when the table, the field names or the displayed names have
 * changed, and then shows the dialog modally. showEvent either focuses the text box or, when
 * repeating, starts the search on the next turn of the event loop. BtnAceptarClick scans rows and
 * compares cell text; on a match it moves the table there and accepts, otherwise it reports and
 * rejects. While a scan runs, m_buscando blocks a second start, and reject only sets m_cancelado,
 * which the loop checks after each row.
 */
#include "gui/apuntes/TFormBuscarTexto.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "core/comun/Avisos.h"
#include "core/comun/TextoEsp.h"
#include "core/bd/ConjuntoDatos.h"
#include "core/bd/ModeloTabla.h"
#include "core/datos/ModuloDatos.h"
#include "gui/comun/Iconos.h"

namespace velquin {

namespace {

// Holds the single dialog. QPointer reads null once the dialog is deleted, so FormBuscarTexto then
// builds a new one.
QPointer<TFormBuscarTexto> &Instancia()
{
    static QPointer<TFormBuscarTexto> ventana;
    return ventana;
}

// Maps a table's name to the dialog title. An unknown name gives an empty string, and Preparar
// then keeps whatever title the dialog already has.
QString TituloPorTabla(const QString &objeto)
{
    static const QHash<QString, QString> titulos = {
        {QStringLiteral("TblApuntes"), QStringLiteral("Buscar en Apuntes")},
        {QStringLiteral("TblContas"), QStringLiteral("Buscar en Contabilidades")},
        {QStringLiteral("TblCuentas"), QStringLiteral("Buscar en Cuentas")},
        {QStringLiteral("TblGrupos"), QStringLiteral("Buscar en Grupos")},
        {QStringLiteral("TblClases"), QStringLiteral("Buscar en Clases")},
        {QStringLiteral("TblPeriodicos"), QStringLiteral("Buscar en Apuntes periódicos")},
        {QStringLiteral("TblTraspasosPer"), QStringLiteral("Buscar en Traspasos periódicos")},
        {QStringLiteral("TblAgenda"), QStringLiteral("Buscar en Agenda")},
        {QStringLiteral("TblGruposAgenda"), QStringLiteral("Buscar en Grupos Agenda")},
    };
    return titulos.value(objeto);
}

// True when the field must not appear in the field list.
bool Excluido(const tConjuntoDatos &tabla, const QString &campo)
{
    // La lista de exclusiones es la del módulo de datos; sin él no se ofrece ningún campo suelto.
    TFormDatos *datos = FormDatos();
    return !datos || datos->CampoExcluidoBusqueda(tabla, campo);
}

} // namespace

// Creates the dialog without a parent the first time, and again after it has been deleted.
TFormBuscarTexto *FormBuscarTexto()
{
    if (!Instancia())
        Instancia() = new TFormBuscarTexto;
    return Instancia();
}

// Closing before deleting runs the dialog's normal close handling. Deleting clears the QPointer,
// so a later FormBuscarTexto builds a fresh dialog.
void LiberarFormBuscarTexto()
{
    if (TFormBuscarTexto *v = Instancia()) {
        v->close();
        delete v;
    }
}

TFormBuscarTexto::TFormBuscarTexto(QWidget *padre) : QDialog(padre)
{
    setObjectName(QStringLiteral("FormBuscarTexto"));
    setWindowTitle(QStringLiteral("Buscar"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    m_cbCampo = new QComboBox(this);
    m_cbCampo->setObjectName(QStringLiteral("cbCampoBusqueda"));
    m_cbCampo->setMaxVisibleItems(16);
    m_cbTexto = new QComboBox(this);
    m_cbTexto->setObjectName(QStringLiteral("cbTextoBuscado"));
    m_cbTexto->setEditable(true);
    // NoInsert keeps Enter from adding typed text to the list. BtnAceptarClick adds each text
    // itself, so the history holds only texts that were actually searched.
    m_cbTexto->setInsertPolicy(QComboBox::NoInsert);
    m_cbTexto->setMaxVisibleItems(16);
    m_cbTexto->setMinimumWidth(280);
    auto *lblCampo = new QLabel(QStringLiteral("Ca&mpo donde buscar"), this);
    lblCampo->setBuddy(m_cbCampo);
    auto *lblTexto = new QLabel(QStringLiteral("T&exto buscado"), this);
    lblTexto->setBuddy(m_cbTexto);

    m_checkExacta = new QCheckBox(QStringLiteral("&Buscar la coincidencia exacta del texto"), this);
    m_checkExacta->setObjectName(QStringLiteral("CheckCoincidenciaExacta"));
    m_checkMayusculas = new QCheckBox(QStringLiteral("&Tener en cuenta mayúsculas y minúsculas"), this);
    m_checkMayusculas->setObjectName(QStringLiteral("CheckMayusculas"));
    m_checkPrimero = new QCheckBox(QStringLiteral("C&omenzar la búsqueda desde el primer registro"), this);
    m_checkPrimero->setObjectName(QStringLiteral("CheckPrimerRegistro"));
    // Checked by default. It has no effect when repeating; see desdePrimero in BtnAceptarClick.
    m_checkPrimero->setChecked(true);

    m_barra = new QProgressBar(this);
    m_barra->setObjectName(QStringLiteral("BarraProgreso"));
    m_barra->setTextVisible(false);
    m_barra->setMaximumHeight(14);

    m_btnAceptar = new QPushButton(IconoTema({"edit-find", "system-search"}), QStringLiteral("&Aceptar"), this);
    m_btnAceptar->setObjectName(QStringLiteral("BtnAceptar"));
    m_btnAceptar->setToolTip(QStringLiteral("Comenzar la búsqueda"));
    // As the default button, Enter in the text box starts the search.
    m_btnAceptar->setDefault(true);
    m_btnAceptar->setMinimumWidth(96);
    m_btnCancelar = new QPushButton(IconoTema({"dialog-cancel", "window-close"}), QStringLiteral("&Cancelar"), this);
    m_btnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    m_btnCancelar->setToolTip(QStringLiteral("Cancelar la búsqueda"));
    // Turning off autoDefault stops Enter from cancelling when Cancelar has focus.
    m_btnCancelar->setAutoDefault(false);
    m_btnCancelar->setMinimumWidth(96);
    connect(m_btnAceptar, &QPushButton::clicked, this, &TFormBuscarTexto::BtnAceptarClick);
    connect(m_btnCancelar, &QPushButton::clicked, this, &TFormBuscarTexto::reject);
    // Accept stays disabled while a scan runs, so a click handled inside processEvents cannot
    // start the loop again.
    connect(m_cbTexto, &QComboBox::editTextChanged, this,
            [this](const QString &texto) { m_btnAceptar->setEnabled(!m_buscando && !texto.isEmpty()); });

    auto *rejilla = new QGridLayout;
    rejilla->setHorizontalSpacing(10);
    rejilla->addWidget(lblCampo, 0, 0);
    rejilla->addWidget(m_cbCampo, 0, 1);
    rejilla->addWidget(lblTexto, 1, 0);
    rejilla->addWidget(m_cbTexto, 1, 1);
    rejilla->setColumnStretch(1, 1);
    auto *opciones = new QVBoxLayout;
    opciones->setSpacing(4);
    opciones->addWidget(m_checkExacta);
    opciones->addWidget(m_checkMayusculas);
    opciones->addWidget(m_checkPrimero);
    auto *botones = new QHBoxLayout;
    botones->addStretch(1);
    botones->addWidget(m_btnAceptar);
    botones->addWidget(m_btnCancelar);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(12, 12, 12, 12);
    v->setSpacing(10);
    v->addLayout(rejilla);
    v->addLayout(opciones);
    v->addWidget(m_barra);
    v->addLayout(botones);
    // Fixed size: at least 460 pixels wide, with the height the layout asks for.
    setFixedSize(sizeHint().expandedTo(QSize(460, 0)));
}

TFormBuscarTexto::~TFormBuscarTexto() = default;

bool TFormBuscarTexto::HayTexto() const
{
    return !m_cbTexto->currentText().isEmpty();
}

void TFormBuscarTexto::PrepararTabla(tConjuntoDatos &tabla, const QTableView *rejilla)
{
    // Cada campo con el nombre que el usuario ve: el título de su columna en la
    // rejilla o, si no está en ella, su etiqueta.
    const auto *modelo = rejilla ? qobject_cast<const tModeloTabla *>(rejilla->model()) : nullptr;
    QStringList campos, nombres;
    for (const tCampo &c : tabla.Campos()) {
        if (Excluido(tabla, c.nombre))
            continue;
        QString nombre = c.Etiqueta();
        if (modelo) {
            const int columna = modelo->ColumnaDeCampo(c.nombre);
            // A field hidden in the grid is skipped. A field that has no column (-1) is still
            // offered, under its label.
            if (columna >= 0 && rejilla->isColumnHidden(columna))
                continue;
            if (columna >= 0)
                nombre = modelo->headerData(columna, Qt::Horizontal, Qt::DisplayRole).toString();
        }
        campos << c.nombre;
        nombres << nombre;
    }
    // Skipping an unchanged list keeps the user's chosen field between searches on the same table.
    // Any change resets the choice to all fields.
    if (m_tabla == &tabla && campos == m_campos && nombres == m_nombres)
        return;
    m_tabla = &tabla;
    m_campos = campos;
    m_nombres = nombres;
    m_cbCampo->clear();
    // Entry 0 is "all fields", so list entry n stands for m_campos[n-1].
    m_cbCampo->addItem(QStringLiteral("En todos los campos"));
    m_cbCampo->addItems(nombres);
    m_cbCampo->setCurrentIndex(0);
}

void TFormBuscarTexto::Preparar(tConjuntoDatos &tabla, bool repetir, const QTableView *rejilla)
{
    PrepararTabla(tabla, rejilla);
    const QString titulo = TituloPorTabla(tabla.Nombre());
    if (!titulo.isEmpty())
        setWindowTitle(titulo);
    // Read later by showEvent and BtnAceptarClick.
    m_repetir = repetir;
}

void TFormBuscarTexto::Buscar(tConjuntoDatos &tabla, bool repetir, const QTableView *rejilla)
{
    Preparar(tabla, repetir, rejilla);
    // Modal: returns once BtnAceptarClick accepts or rejects, or the user closes the dialog.
    exec();
}

void TFormBuscarTexto::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    m_barra->setValue(0);
    // A text left from the previous search enables Accept straight away.
    m_btnAceptar->setEnabled(HayTexto());
    if (m_repetir) {
        // Al repetir, la búsqueda empieza sola con el último texto y las mismas opciones.
        QTimer::singleShot(0, this, [this] {
            if (isVisible() && !m_buscando)
                BtnAceptarClick();
        });
    } else {
        m_cbTexto->setFocus(Qt::OtherFocusReason);
        m_cbTexto->lineEdit()->selectAll();
    }
}

void TFormBuscarTexto::reject()
{
    // Durante una búsqueda, cerrar la detiene; la ventana se cierra al terminar el recorrido.
    if (m_buscando) {
        // The loop stops at its next row test; BtnAceptarClick then calls QDialog::reject itself.
        m_cancelado = true;
        return;
    }
    QDialog::reject();
}

void TFormBuscarTexto::BtnAceptarClick()
{
    const QString texto = m_cbTexto->currentText();
    // Does nothing while a scan runs, when the text is empty, or when the table is gone (QPointer
    // null) or not active.
    if (m_buscando || texto.isEmpty() || !m_tabla || !m_tabla->Activa())
        return;
    // The case-sensitive check keeps, for example, both "Casa" and "casa" in the history.
    if (m_cbTexto->findText(texto, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        m_cbTexto->addItem(texto);
    m_cbTexto->setEditText(texto);

    tConjuntoDatos &tabla = *m_tabla;
    m_buscando = true;
    m_cancelado = false;
    m_btnAceptar->setEnabled(false);

    const int total = tabla.RecordCount();
    const int actual = tabla.RecNo();
    const bool desdePrimero = !m_repetir && m_checkPrimero->isChecked();
    // Repeating always continues after the current row, whatever the check box says. Example: 50
    // rows, current row 9, repeating, gives a scan of rows 10 to 49; starting from the first row
    // gives rows 0 to 49.
    const int inicio = desdePrimero ? 0 : actual + 1;
    m_barra->setMaximum(qMax(1, total));
    // The bar starts at the current row, clamped to 0..total; the maximum is at least 1 so an
    // empty table still gives a valid range.
    m_barra->setValue(qBound(0, actual, total));

    const bool conMayusculas = m_checkMayusculas->isChecked();
    const bool exacta = m_checkExacta->isChecked();
    // Sin tener en cuenta mayúsculas se compara como el orden español: tampoco
    // cuentan los acentos ("natacion" encuentra "Natación"), la ñ sí.
    const QString buscado = conMayusculas ? texto : ClaveBaseEsp(texto);
    QList<int> indices;
    const int elegido = m_cbCampo->currentIndex();
    // Entry 0, or -1 when the list is empty, searches every field of the table by position. That
    // includes fields left out of the list.
    if (elegido <= 0 || elegido > m_campos.size()) {
        for (int i = 0; i < tabla.Campos().size(); ++i)
            indices << i;
    } else {
        // The chosen field is looked up by name, because list positions skip excluded and hidden
        // fields.
        indices << tabla.IndiceCampo(m_campos[elegido - 1]);
    }

    // Las filas se leen sin mover el cursor de la tabla; los eventos se atienden cada
    // pocos milisegundos para que la ventana responda y Cancelar funcione.
    int encontrada = -1;
    QElapsedTimer reloj;
    reloj.start();
    bool primeraFila = true; // tras ella se atienden los eventos: Cancelar responde desde el principio
    // qMax keeps the first row at 0 or later.
    for (int fila = qMax(0, inicio); fila < total && !m_cancelado; ++fila) {
        for (int i : std::as_const(indices)) {
            // Both sides get the same transformation, so the match ignores case and accents only
            // when the check box is off.
            const QString valor = conMayusculas ? tabla.TextoEnFila(fila, i) : ClaveBaseEsp(tabla.TextoEnFila(fila, i));
            // Exact mode compares the whole cell text; otherwise any substring matches. The first
            // matching field ends the row.
            if (exacta ? valor == buscado : valor.contains(buscado)) {
                encontrada = fila;
                break;
            }
        }
        if (encontrada >= 0)
            break;
        // Events are handled after the first row, then at most once every kIntervaloEventos ms (25
        // ms, about 40 times a second). A Cancel handled there sets m_cancelado and ends the loop
        // at the next row test.
        if (primeraFila || reloj.elapsed() >= kIntervaloEventos) {
            primeraFila = false;
            m_barra->setValue(fila + 1);
            QCoreApplication::processEvents();
            reloj.restart();
        }
    }
    // Cleared before the dialog closes, so reject behaves normally from here on.
    m_buscando = false;

    if (encontrada >= 0) {
        m_barra->setValue(encontrada + 1);
        // Checked again because the data set may have been destroyed during processEvents, and the
        // QPointer then reads null.
        if (m_tabla)
            m_tabla->IrAFila(encontrada);
        accept();
        return;
    }
    // Sin coincidencia la tabla sigue donde estaba.
    if (!m_cancelado) {
        // Shown only when the scan ended without a cancel. elegido <= 0 means the "all fields"
        // entry.
        const QString parte = elegido <= 0 ? QStringLiteral("en ningún campo")
                                           : QStringLiteral("en el campo \"%1\"").arg(m_cbCampo->currentText());
        // The wording depends on whether the scan covered every row from the first or only the
        // rows after the current one.
        const QString patron = desdePrimero ? QStringLiteral("El texto \"%1\"\rno ha sido encontrado %2")
                                            : QStringLiteral("El texto \"%1\"\rno se encuentra más veces %2");
        MostrarAviso(QString(), patron.arg(texto, parte), AvisoAtencion);
    }
    // Calls the base reject directly, both after a cancel and after a search with no match. The
    // table row is left as it was.
    QDialog::reject();
}

} // namespace velquin
