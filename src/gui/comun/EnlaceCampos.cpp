/*
 * Binds edit controls to the fields of a table's current record in both directions. Table signals
 * repaint every bound control, or only those of one modified field, through MostrarEn. Control
 * signals and validation callbacks write into the table, but only while it is in edit mode.
 * m_escribiendo is raised around every write and every repaint. This stops the table signal caused
 * by a write from repainting the control being typed into, and stops the control signal caused by
 * a repaint from writing back.
 */
#include "gui/comun/EnlaceCampos.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "core/comun/Entorno.h"
#include "core/comun/FormatosPrograma.h"
#include "core/opciones/Opciones.h"
#include "core/bd/Tabla.h"
#include "gui/comun/ComboBusqueda.h"
#include "gui/comun/UtilVentanas.h"

namespace velquin {

namespace {

// Dynamic property that holds the text a line edit last received from the table, so validation can
// tell an untouched amount from an edited one.
constexpr const char *kTextoMostrado = "velquinTextoMostrado";

// Texto de edición de un importe: sin separador de miles, con el separador decimal
// del programa y los decimales de la moneda (más si el valor guardado los tiene).
QString TextoEdicionImporte(const Dinero &d)
{
    // Starts from the currency's decimals and widens to the last nonzero stored digit. For
    // example, with four stored decimals and a two-decimal currency, a remainder of 2500 keeps 2
    // decimals, 2530 keeps 3 and 2535 keeps 4.
    int decimales = DecimalesMonedaSistema();
    qint64 resto = d.Diezmilesimas() % Dinero::kEscala;
    for (int k = Dinero::kDecimales; k > decimales; --k, resto /= 10)
        if (resto % 10 != 0) {
            decimales = k;
            break;
        }
    const qint64 v = d.Diezmilesimas();
    // The magnitude is taken in unsigned arithmetic so that negating the most negative qint64
    // cannot overflow; the sign is put back when the text is returned.
    const quint64 absoluto = v < 0 ? quint64(0) - quint64(v) : quint64(v);
    QString texto = QString::number(absoluto / quint64(Dinero::kEscala));
    if (decimales > 0) {
        const QString fraccion =
            QStringLiteral("%1").arg(absoluto % quint64(Dinero::kEscala), Dinero::kDecimales, 10, QLatin1Char('0'));
        texto += LocalePrograma().decimalPoint() + fraccion.left(decimales);
    }
    return v < 0 ? QLatin1Char('-') + texto : texto;
}

} // namespace

// Any cursor, state, value or list change repaints every bound control. Both connections are
// skipped while this object is itself writing into the table.
tEnlaceCampos::tEnlaceCampos(tTabla &tabla, QObject *padre) : QObject(padre), m_tabla(tabla)
{
    for (auto senal : {&tConjuntoDatos::CursorMovido, &tConjuntoDatos::EstadoCambiado,
                       &tConjuntoDatos::ValoresCambiados, &tConjuntoDatos::ListaCambiada})
        connect(&m_tabla, senal, this, [this] {
            if (!m_escribiendo)
                Mostrar();
        });
    connect(&m_tabla, &tConjuntoDatos::CampoModificado, this, [this](const QString &campo) {
        if (!m_escribiendo)
            MostrarCampo(campo);
    });
}

bool tEnlaceCampos::Editando() const
{
    return m_tabla.EnEdicion();
}

// The binding is recorded first. Text fields then write on textEdited, which fires only for user
// edits and not for setText. Every other type registers ValidarCaja with tClaseAux instead of
// writing on each keystroke.
void tEnlaceCampos::Enlazar(QLineEdit *caja, const QString &campo)
{
    const tCampo &c = m_tabla.CampoExistente(campo);
    m_enlaces.append({caja, c.nombre});
    switch (c.tipo) {
    case TipoCampo::Texto:
    case TipoCampo::Memo:
        // A length limit is applied only when the field declares a positive length.
        if (c.longitud > 0)
            PrepararLongitudTexto(caja, c.longitud);
        connect(caja, &QLineEdit::textEdited, this, [this, caja, nombre = c.nombre] { EscribirTexto(caja, nombre); });
        break;
    case TipoCampo::Importe:
        // El botón de la calculadora envía el resultado con estos decimales.
        caja->setProperty("velquinDecimalesImporte", DecimalesMonedaSistema());
        tClaseAux::Instancia().RegistrarValidacion(caja, [this, caja, nombre = c.nombre] { ValidarCaja(caja, nombre); });
        break;
    case TipoCampo::Fecha:
        PrepararMascaraFecha(caja);
        tClaseAux::Instancia().RegistrarValidacion(caja, [this, caja, nombre = c.nombre] { ValidarCaja(caja, nombre); });
        break;
    default:
        tClaseAux::Instancia().RegistrarValidacion(caja, [this, caja, nombre = c.nombre] { ValidarCaja(caja, nombre); });
        break;
    }
    // The current value is shown at once, so the control is filled before any table signal
    // arrives.
    MostrarEn(m_enlaces.last());
}

void tEnlaceCampos::Enlazar(QPlainTextEdit *memo, const QString &campo)
{
    const tCampo &c = m_tabla.CampoExistente(campo);
    m_enlaces.append({memo, c.nombre});
    // textChanged also fires when MostrarEn calls setPlainText; the m_escribiendo guard stops that
    // from being written back.
    connect(memo, &QPlainTextEdit::textChanged, this, [this, memo, nombre = c.nombre] {
        if (m_escribiendo || !Editando())
            return;
        m_escribiendo = true;
        m_tabla.FijarTexto(nombre, memo->toPlainText());
        m_escribiendo = false;
    });
    MostrarEn(m_enlaces.last());
}

void tEnlaceCampos::Enlazar(QCheckBox *casilla, const QString &campo)
{
    const tCampo &c = m_tabla.CampoExistente(campo);
    m_enlaces.append({casilla, c.nombre});
    // toggled also fires for setChecked during a repaint; the same guard prevents a write-back.
    connect(casilla, &QCheckBox::toggled, this, [this, nombre = c.nombre](bool marcada) {
        if (m_escribiendo || !Editando())
            return;
        m_escribiendo = true;
        m_tabla.FijarLogico(nombre, marcada);
        m_escribiendo = false;
    });
    MostrarEn(m_enlaces.last());
}

void tEnlaceCampos::Enlazar(tComboBusqueda *lista, const QString &campo)
{
    const tCampo &c = m_tabla.CampoExistente(campo);
    m_enlaces.append({lista, c.nombre});
    connect(lista, &tComboBusqueda::ClaveCambiada, this, [this, nombre = c.nombre](qint64 clave) {
        if (m_escribiendo || !Editando())
            return;
        m_escribiendo = true;
        // A negative key means nothing is chosen, and it is stored as null rather than as the
        // number.
        if (clave < 0)
            m_tabla.FijarNulo(nombre);
        else
            m_tabla.FijarEntero(nombre, clave);
        m_escribiendo = false;
    });
    MostrarEn(m_enlaces.last());
}

void tEnlaceCampos::EscribirTexto(QLineEdit *caja, const QString &campo)
{
    // Typing while the table is not in edit mode leaves the table untouched.
    if (m_escribiendo || !Editando())
        return;
    m_escribiendo = true;
    m_tabla.FijarTexto(campo, caja->text());
    m_escribiendo = false;
}

void tEnlaceCampos::ValidarCaja(QLineEdit *caja, const QString &campo)
{
    tClaseAux &aux = tClaseAux::Instancia();
    // A read-only box, or a table that is not being edited, always reports valid and writes
    // nothing.
    if (!Editando() || caja->isReadOnly()) {
        aux.FijarValidez(true);
        return;
    }
    const tCampo &c = m_tabla.CampoExistente(campo);
    m_escribiendo = true;
    switch (c.tipo) {
    case TipoCampo::Fecha: {
        QDate fecha;
        // A date is written only when the check accepts the text; otherwise the table keeps its
        // previous value.
        if (aux.ComprobarFechaCampo(caja->text(), &fecha))
            m_tabla.FijarFecha(campo, fecha);
        break;
    }
    case TipoCampo::Importe: {
        // Lo que el control mostraba sin que se tocara no se vuelve a escribir.
        if (caja->text() == caja->property(kTextoMostrado).toString()) {
            aux.FijarValidez(true);
            break;
        }
        Dinero v;
        bool vacio = false;
        if (aux.ComprobarImporte(caja->text(), c.Etiqueta(), &v, &vacio)) {
            if (vacio)
                m_tabla.FijarNulo(campo);
            else
                m_tabla.FijarImporte(campo, v);
            // After a successful write the text is remembered, so a later exit with no new edit is
            // skipped.
            caja->setProperty(kTextoMostrado, caja->text());
        }
        break;
    }
    // Every other type is parsed as an integer; empty text is stored as null.
    default: {
        qint64 v = 0;
        bool vacio = false;
        if (aux.ComprobarEntero(caja->text(), &v, &vacio)) {
            if (vacio)
                m_tabla.FijarNulo(campo);
            else
                m_tabla.FijarEntero(campo, v);
        }
        break;
    }
    }
    // Every case ends with break, so the flag is always cleared here.
    m_escribiendo = false;
}

void tEnlaceCampos::Mostrar()
{
    for (const Enlace &e : std::as_const(m_enlaces))
        MostrarEn(e);
}

void tEnlaceCampos::MostrarCampo(const QString &campo)
{
    for (const Enlace &e : std::as_const(m_enlaces))
        if (e.campo.compare(campo, Qt::CaseInsensitive) == 0)
            MostrarEn(e);
}

// Shows one binding. Null or missing values become empty text, an unchecked box or key -1. The
// previous m_escribiendo value is restored, so a repaint nested inside a write keeps the flag
// raised.
void tEnlaceCampos::MostrarEn(const Enlace &e)
{
    if (!e.control)
        return;
    // There is a record to show only if the table is active and is either being edited or has
    // rows; otherwise an empty value is shown.
    const bool hayRegistro = m_tabla.Activa() && (Editando() || m_tabla.RecordCount() > 0);
    const QVariant valor = hayRegistro ? m_tabla.Valor(e.campo) : QVariant();
    const bool escribiendo = m_escribiendo;
    m_escribiendo = true;
    if (auto *caja = qobject_cast<QLineEdit *>(e.control)) {
        const tCampo &c = m_tabla.CampoExistente(e.campo);
        QString texto;
        if (valor.isValid() && !valor.isNull()) {
            // An editable amount in edit mode shows the raw edit format; otherwise the table's own
            // formatted text is used.
            if (c.tipo == TipoCampo::Importe && Editando() && !caja->isReadOnly())
                texto = TextoEdicionImporte(valor.value<Dinero>());
            else
                texto = m_tabla.TextoCampo(e.campo);
        }
        // setText is called only when the text differs, so a matching box keeps its cursor and
        // undo history.
        if (caja->text() != texto)
            caja->setText(texto);
        // The property is refreshed even when the text is unchanged.
        caja->setProperty(kTextoMostrado, texto);
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(e.control)) {
        const QString texto = valor.toString();
        if (memo->toPlainText() != texto)
            memo->setPlainText(texto);
    } else if (auto *casilla = qobject_cast<QCheckBox *>(e.control)) {
        casilla->setChecked(valor.toBool());
    } else if (auto *lista = qobject_cast<tComboBusqueda *>(e.control)) {
        lista->FijarClave(valor.isNull() || !valor.isValid() ? -1 : valor.toLongLong());
    }
    m_escribiendo = escribiendo;
}

} // namespace velquin
