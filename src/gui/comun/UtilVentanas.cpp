/*
 * Shared window helpers built around one process-wide event filter, tClaseAux, which the Preparar*
 * functions and ActivarResaltado install on controls and mark with dynamic properties. The filter
 * reads those properties to filter numeric keys, place the cursor in blank date masks, warn about
 * truncated pastes, highlight the focused control and run exit checks. The checks and the
 * Comprobar* methods leave a validity mark that LeerValidez reads and resets to true, and a false
 * mark sends the focus back to the control. The other functions are standalone: background
 * colours, common prompts, a counted busy cursor, menu copying, fitting windows to their monitor,
 * and saving and restoring geometry and column widths.
 */
#include "gui/comun/UtilVentanas.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QVariant>
#include <QWindow>
#include <cmath>

#include "core/comun/Avisos.h"
#include "core/comun/Entorno.h"
#include "core/comun/FormatosPrograma.h"
#include "core/opciones/Opciones.h"
#include "core/comun/Reloj.h"
#include "core/comun/UtilSistema.h"

namespace velquin {

namespace {

// Dynamic property names. kTag holds the numeric configuration on line edits and a size limit on
// memos; the others are flags that tell the shared filter which behaviour a control has joined.
constexpr const char *kTag = "tag";
constexpr const char *kFiltroNumerico = "velquinFiltroNumerico";
constexpr const char *kResaltado = "velquinResaltado";
constexpr const char *kFechaCaja = "velquinFechaCaja";
constexpr const char *kMascaraFechaProp = "velquinMascaraFecha";
constexpr const char *kLongitudTexto = "velquinLongitudTexto";

// Aviso de un texto pegado que no cabía entero (ya pegado lo que cabe).
void AvisarTextoCortado(const QLineEdit *caja, int sobrantes)
{
    // The warning has an empty title and reports the box's maxLength and the number of pasted
    // characters left out.
    MostrarAviso(QString(),
                 QStringLiteral("El texto pegado no cabe entero: el campo admite %1 caracteres y se han "
                                "quedado fuera los %2 últimos del texto pegado.")
                     .arg(caja->maxLength())
                     .arg(sobrantes),
                 AvisoAtencion);
}

// Pega el portapapeles en la caja y avisa si no cabía entero.
void PegarConAviso(QLineEdit *caja)
{
    // Overflow is measured before pasting, because afterwards the text is already cut and the
    // selection is gone.
    const int sobrantes = CaracteresSobrantes(caja, QGuiApplication::clipboard()->text(QClipboard::Clipboard));
    caja->paste();
    if (sobrantes > 0)
        AvisarTextoCortado(caja, sobrantes);
}

// Aviso tras el trabajo de la propia caja (pegado con el botón central o arrastre).
void AvisarDespues(QLineEdit *caja, int sobrantes)
{
    // The box itself inserts the text after the filter returns on a middle click or a drop, so the
    // warning waits for the next event-loop turn; the QPointer skips it if the box was destroyed
    // in between.
    if (sobrantes <= 0)
        return;
    QPointer<QLineEdit> p(caja);
    QTimer::singleShot(0, caja, [p, sobrantes] {
        if (p)
            AvisarTextoCortado(p, sobrantes);
    });
}

bool EsEdicionTexto(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QTextEdit *>(w) ||
           qobject_cast<const QPlainTextEdit *>(w);
}

bool SoloLecturaTexto(const QWidget *w)
{
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        return e->isReadOnly();
    if (auto *t = qobject_cast<const QTextEdit *>(w))
        return t->isReadOnly();
    if (auto *p = qobject_cast<const QPlainTextEdit *>(w))
        return p->isReadOnly();
    return false;
}

// These are the controls that take the highlight and the colouring: the three text edits, combos,
// item views and date edits.
bool EsElegible(const QWidget *w)
{
    return EsEdicionTexto(w) || qobject_cast<const QComboBox *>(w) ||
           qobject_cast<const QAbstractItemView *>(w) || qobject_cast<const QDateEdit *>(w);
}

// Editable ahora: habilitado y, si es de texto, no de solo lectura.
bool EditableAhora(const QWidget *w)
{
    // Widgets that are not text edits count as writable whenever they are enabled.
    return w->isEnabled() && !SoloLecturaTexto(w);
}

template <typename F>
void Recorrer(QWidget *contenedor, F f)
{
    if (!contenedor)
        return;
    // findChildren searches recursively, so controls inside nested containers are covered as well.
    const auto hijos = contenedor->findChildren<QWidget *>();
    for (QWidget *w : hijos)
        f(w);
}

QWidget *ParteConFondo(QWidget *w)
{
    // El fondo de las vistas está en su área visible.
    if (auto *v = qobject_cast<QAbstractScrollArea *>(w))
        return v->viewport();
    return w;
}

} // namespace

// Accepts the empty text, both padded forms of the mask and the bare separators "//".
bool FechaEnBlanco(const QString &texto)
{
    return texto.isEmpty() || texto == QStringLiteral("  /  /    ") || texto == QStringLiteral("__/__/____") ||
           texto == QStringLiteral("//");
}

tClaseAux &tClaseAux::Instancia()
{
    // Created once and never deleted, so the filter outlives every control it is installed on.
    static tClaseAux *instancia = new tClaseAux;
    return *instancia;
}

// Read and reset: a false mark is reported once, and the next check starts from valid.
bool tClaseAux::LeerValidez()
{
    const bool v = m_valida;
    m_valida = true;
    return v;
}

// Example with configuracion 11 and text "-12": '5' at cursor 0 is refused because a digit cannot
// go before the sign, while '5' at cursor 3 passes.
bool tClaseAux::FiltrarTecla(QChar tecla, bool teclaDecimal, const QString &textoActual, int cursor, int seleccion,
                             int configuracion, const tSeparadoresNumero &separadores, QChar *escribir)
{
    *escribir = tecla;
    // Teclas de control (retroceso, Supr...): siempre pasan.
    if (!teclaDecimal && (tecla.unicode() < 32 || tecla.unicode() == 127))
        return true;
    // Lo elegido desaparece al escribir: se juzga el texto que queda.
    QString texto = textoActual;
    // Example: in "12,5" with ",5" selected (cursor 2, seleccion 2), the text judged is "12", so a
    // new decimal separator is accepted.
    if (seleccion > 0)
        texto.remove(cursor, seleccion);
    // 11 allows decimals and sign, 1 only decimals, 10 only the sign, 0 neither.
    const bool decimales = configuracion % 10 != 0;
    const bool signo = configuracion >= 10;
    const bool tieneSigno = texto.contains(QLatin1Char('-')) || texto.contains(QLatin1Char('+'));
    const QChar sep = separadores.decimal;
    // El punto, donde no separa ni decimales ni miles, también escribe el separador decimal.
    const bool puntoSuelto = tecla == QLatin1Char('.') && !separadores.EsMiles(tecla);
    // If "." is the thousands separator it goes to the branch below instead; where "." is neither
    // separator, typing it writes the decimal separator.
    if (teclaDecimal || tecla == sep || puntoSuelto) {
        // Un segundo separador sí entra: al salir, el aviso dice cómo se ha leído
        // ("1,2,3" no se convierte en 1,23 sin decir nada).
        if (!decimales || (cursor == 0 && tieneSigno))
            return false;
        *escribir = sep;
        return true;
    }
    if (separadores.EsMiles(tecla)) {
        // Solo en la parte entera, detrás de una cifra.
        const bool enDecimales = texto.left(cursor).contains(sep);
        // Example with "1234": a thousands separator at cursor 2 passes, but not at cursor 0, not
        // after a non-digit and not anywhere after the decimal separator; integer-only boxes
        // refuse it always.
        if (!decimales || cursor == 0 || enDecimales || !texto.at(cursor - 1).isDigit())
            return false;
        *escribir = separadores.miles;
        return true;
    }
    // Only '-' can be typed as a sign, but an existing '+' also counts as a sign and blocks it.
    if (tecla == QLatin1Char('-'))
        return signo && cursor == 0 && !tieneSigno;
    if (tecla >= QLatin1Char('0') && tecla <= QLatin1Char('9'))
        return !(cursor == 0 && tieneSigno);
    // Letters and any other character are dropped.
    return false;
}

// Blank or whitespace-only text is valid, sets *vacio and leaves *valor untouched; otherwise
// TextoAReal decides and its message becomes the warning text.
bool tClaseAux::ComprobarReal(const QString &texto, double *valor, bool *vacio)
{
    *vacio = texto.trimmed().isEmpty();
    if (*vacio) {
        m_valida = true;
        return true;
    }
    double v = 0;
    QString aviso;
    m_valida = TextoAReal(texto, &v, &aviso);
    if (!m_valida) {
        MostrarAviso(QStringLiteral("Error"), aviso, AvisoAtencion);
        return false;
    }
    *valor = v;
    return true;
}

// Same flow as ComprobarReal, with TextoAEntero reading a 64-bit integer.
bool tClaseAux::ComprobarEntero(const QString &texto, qint64 *valor, bool *vacio)
{
    *vacio = texto.trimmed().isEmpty();
    if (*vacio) {
        m_valida = true;
        return true;
    }
    qint64 v = 0;
    QString aviso;
    m_valida = TextoAEntero(texto, &v, &aviso);
    if (!m_valida) {
        MostrarAviso(QStringLiteral("Error"), aviso, AvisoAtencion);
        return false;
    }
    *valor = v;
    return true;
}

// Reads the amount exactly with the program locale's separators and then refuses non-numbers,
// out-of-range values and more decimals than the system currency admits; *valor is written only on
// success.
bool tClaseAux::ComprobarImporte(const QString &texto, const QString &campo, Dinero *valor, bool *vacio)
{
    *vacio = texto.trimmed().isEmpty();
    // The mark is set to valid first, so the blank path and the success path both leave it true.
    m_valida = true;
    if (*vacio)
        return true;
    const QLocale locale = LocalePrograma();
    const tSeparadoresNumero separadores = SeparadoresNumero(locale);
    Dinero leido;
    int decimales = 0;
    const Dinero::Lectura lectura =
        Dinero::DesdeTexto(texto, separadores.decimal, separadores.miles, &leido, &decimales);
    const int admitidos = DecimalesMonedaSistema();
    QString aviso;
    switch (lectura) {
    case Dinero::Lectura::NoEsNumero:
        aviso = QStringLiteral("\"%1\" no es un valor real válido.\r%2")
                    .arg(texto, AnalizarNumero(texto, separadores).motivo);
        break;
    case Dinero::Lectura::FueraDeLimites: {
        const QString patron = QStringLiteral("#,##0.") + QString(admitidos, QLatin1Char('0'));
        // El límite se muestra truncado a los decimales de la moneda: ese valor sí se admite.
        const int64_t paso = int64_t(std::pow(10, Dinero::kDecimales - admitidos));
        const Dinero limite = Dinero::DesdeDiezmilesimas(Dinero::Maximo().Diezmilesimas() / paso * paso);
        aviso = QStringLiteral("El importe \"%1\" del campo \"%2\" está fuera de los límites admitidos "
                               "(de -%3 a %3).")
                    .arg(texto, campo, FormatearImporte(limite, patron, locale));
        break;
    }
    // Both cases are judged only by the decimals counted against the currency's: with 2 admitted,
    // "1,234" warns and "1,23" passes.
    case Dinero::Lectura::DemasiadosDecimales:
    case Dinero::Lectura::Correcta:
        if (decimales <= admitidos)
            break;
        // For a currency without decimals the message says that no decimals are admitted instead
        // of naming a count of 0.
        aviso = admitidos == 0
                    ? QStringLiteral("El importe \"%1\" del campo \"%2\" no admite decimales.").arg(texto, campo)
                    : QStringLiteral("El importe \"%1\" del campo \"%2\" tiene más de %3 decimales.")
                          .arg(texto, campo)
                          .arg(admitidos);
        break;
    }
    if (!aviso.isEmpty()) {
        m_valida = false;
        MostrarAviso(QStringLiteral("Error"), aviso, AvisoAtencion);
        return false;
    }
    *valor = leido;
    return true;
}

// Unlike ComprobarFechaCaja, a blank date is an error here and clears the mark.
bool tClaseAux::ComprobarFechaCampo(const QString &texto, QDate *fecha)
{
    m_valida = true;
    if (FechaEnBlanco(texto)) {
        MostrarAviso(QString(), QStringLiteral("No se puede dejar esta fecha en blanco"), AvisoAtencion);
        m_valida = false;
        return false;
    }
    const QDate f = TextoAFecha(texto);
    if (!f.isValid()) {
        m_valida = false;
        MostrarAviso(QString(), QStringLiteral("La fecha \"%1\" no es correcta").arg(texto), AvisoAtencion);
        return false;
    }
    *fecha = f;
    return true;
}

// Blank passes; only a filled date that TextoAFecha cannot read warns and clears the mark.
bool tClaseAux::ComprobarFechaCaja(const QString &texto)
{
    m_valida = true;
    if (FechaEnBlanco(texto))
        return true;
    if (!TextoAFecha(texto).isValid()) {
        m_valida = false;
        MostrarAviso(QString(), QStringLiteral("La fecha \"%1\" no es correcta").arg(texto), AvisoAtencion);
        return false;
    }
    return true;
}

// The filter and the destroyed hook are attached only on the first registration, and registering
// again replaces the function; the hook removes the entry when the control is destroyed.
void tClaseAux::RegistrarValidacion(QWidget *control, std::function<void()> validar)
{
    if (!m_validaciones.contains(control)) {
        control->installEventFilter(this);
        connect(control, &QObject::destroyed, this, [this](QObject *o) { m_validaciones.remove(o); });
    }
    m_validaciones.insert(control, std::move(validar));
}

// Saves the current background so Salir can restore it; m_resaltado tracks the single highlighted
// control.
void tClaseAux::Entrar(QWidget *w)
{
    if (!EditableAhora(w))
        return;
    m_colorGuardado = ColorFondo(w);
    m_resaltado = w;
    FijarColorFondo(w, Colores::Resaltado);
}

// Restores the colour only if this control holds the highlight, then for editable controls reads
// the mark that Comprobar left just before in eventFilter and keeps the focus here when it is
// false.
void tClaseAux::Salir(QWidget *w)
{
    if (m_resaltado == w) {
        FijarColorFondo(w, m_colorGuardado);
        m_resaltado = nullptr;
    }
    if (!EditableAhora(w))
        return;
    if (!LeerValidez())
        w->setFocus(Qt::OtherFocusReason);
}

// Comprobación de salida registrada para el control y la de las cajas de
// fecha; deja la marca de validez y dice si había alguna que hacer.
bool tClaseAux::Comprobar(QWidget *w)
{
    const auto validacion = m_validaciones.constFind(w);
    const bool conValidacion = validacion != m_validaciones.constEnd();
    if (conValidacion)
        (*validacion)();
    // When a control has both a registered check and the date-box flag, the mark that remains is
    // the one from ComprobarFechaCaja, which runs last.
    const bool fechaCaja = w->property(kFechaCaja).toBool();
    if (fechaCaja) {
        if (auto *caja = qobject_cast<QLineEdit *>(w))
            ComprobarFechaCaja(caja->text());
    }
    return conValidacion || fechaCaja;
}

// A null control, or one without any check, counts as valid; otherwise the mark is read and reset.
bool tClaseAux::ComprobarAlSalir(QWidget *control)
{
    if (!control || !Comprobar(control))
        return true;
    return LeerValidez();
}

// The focus, drop and mouse cases always let the event through. A key press is consumed only for a
// paste or when the numeric filter refuses or replaces the character, and the context menu only on
// length-limited boxes.
bool tClaseAux::eventFilter(QObject *objeto, QEvent *evento)
{
    auto *w = qobject_cast<QWidget *>(objeto);
    if (!w)
        return false;
    switch (evento->type()) {
    case QEvent::KeyPress: {
        auto *caja = qobject_cast<QLineEdit *>(w);
        if (!caja)
            break;
        // The paste shortcut is done here so the overflow is measured before the box cuts the
        // text.
        if (caja->property(kLongitudTexto).toBool() && !caja->isReadOnly() &&
            static_cast<QKeyEvent *>(evento)->matches(QKeySequence::Paste)) {
            PegarConAviso(caja);
            return true;
        }
        if (caja->property(kMascaraFechaProp).toBool()) {
            // En una fecha en blanco, lo tecleado empieza en la primera posición (la
            // máscara no deja escribir tras los huecos).
            auto *k = static_cast<QKeyEvent *>(evento);
            // Only printable keys without Ctrl move the cursor, so shortcuts and navigation in a
            // blank date are left alone.
            if (!k->text().isEmpty() && k->text().at(0).isPrint() && !(k->modifiers() & Qt::ControlModifier) &&
                FechaEnBlanco(caja->text()))
                caja->setCursorPosition(0);
            break;
        }
        if (!caja->property(kFiltroNumerico).toBool())
            break;
        auto *k = static_cast<QKeyEvent *>(evento);
        // Alt con una letra que no es atajo de nada llegaría a la caja como texto:
        // pasa por el mismo filtro que el resto de teclas.
        if (k->text().isEmpty() || (k->modifiers() & Qt::ControlModifier))
            break;
        const QChar tecla = k->text().at(0);
        const bool elegido = caja->hasSelectedText();
        // With a selection, the filter gets its start and length so the key replaces it: "1234"
        // with "23" selected gives cursor 1 and seleccion 2.
        const int cursor = elegido ? caja->selectionStart() : caja->cursorPosition();
        const int seleccion = elegido ? int(caja->selectedText().size()) : 0;
        QChar escribir;
        // Keypad "." or "," is flagged so it writes the decimal separator whichever character the
        // key sends.
        const bool teclaDecimal = (k->modifiers() & Qt::KeypadModifier) &&
                                  (k->key() == Qt::Key_Period || k->key() == Qt::Key_Comma);
        // kTag carries the configuration stored by PrepararCampoNumerico.
        if (!FiltrarTecla(tecla, teclaDecimal, caja->text(), cursor, seleccion, caja->property(kTag).toInt(),
                          SeparadoresNumero(), &escribir))
            return true; // se descarta en silencio
        // When the filter maps the key to another character, that character is inserted and the
        // original event is dropped.
        if (escribir != tecla) {
            caja->insert(QString(escribir));
            return true;
        }
        break;
    }
    case QEvent::ContextMenu: {
        // El menú de la caja, con "Pegar" que avisa si no cabe.
        auto *caja = qobject_cast<QLineEdit *>(w);
        if (!caja || !caja->property(kLongitudTexto).toBool())
            break;
        // The standard menu is kept, but the paste action's triggered connections are replaced by
        // PegarConAviso, which adds the overflow warning.
        QMenu *menu = caja->createStandardContextMenu();
        for (QAction *a : menu->actions())
            if (a->objectName() == QLatin1String("edit-paste")) {
                disconnect(a, &QAction::triggered, nullptr, nullptr);
                connect(a, &QAction::triggered, caja, [caja] { PegarConAviso(caja); });
            }
        // Shown with popup rather than exec, so it deletes itself when it closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(static_cast<QContextMenuEvent *>(evento)->globalPos());
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *caja = qobject_cast<QLineEdit *>(w);
        auto *m = static_cast<QMouseEvent *>(evento);
        // A middle click pastes the selection clipboard only where the platform supports one; the
        // count is taken now, before the box inserts the text.
        if (caja && caja->property(kLongitudTexto).toBool() && m->button() == Qt::MiddleButton &&
            !caja->isReadOnly() && QGuiApplication::clipboard()->supportsSelection())
            AvisarDespues(caja, CaracteresSobrantes(caja, QGuiApplication::clipboard()->text(QClipboard::Selection)));
        break;
    }
    case QEvent::Drop: {
        auto *caja = qobject_cast<QLineEdit *>(w);
        auto *d = static_cast<QDropEvent *>(evento);
        // Drops that come from this same box are not measured.
        if (caja && caja->property(kLongitudTexto).toBool() && !caja->isReadOnly() && d->mimeData() &&
            d->mimeData()->hasText() && d->source() != caja)
            AvisarDespues(caja, CaracteresSobrantes(caja, d->mimeData()->text()));
        break;
    }
    case QEvent::FocusIn:
        if (w->property(kResaltado).toBool())
            Entrar(w);
        break;
    case QEvent::FocusOut: {
        const auto razon = static_cast<QFocusEvent *>(evento)->reason();
        if (razon == Qt::ActiveWindowFocusReason || razon == Qt::PopupFocusReason)
            break; // la ventana pierde la activación: no se sale del control
        // The check runs before Salir so the highlight's exit can read the mark; controls without
        // the highlight still get the focus back when a check ran and failed.
        const bool comprobado = Comprobar(w);
        if (w->property(kResaltado).toBool())
            Salir(w);
        else if (comprobado && !LeerValidez())
            w->setFocus(Qt::OtherFocusReason);
        break;
    }
    default:
        break;
    }
    return false;
}

void PrepararCampoNumerico(QLineEdit *caja, bool decimales, bool signo)
{
    // Decimals with sign give 11, decimals only 1, sign only 10, neither 0.
    caja->setProperty(kTag, (decimales ? 1 : 0) + 10 * (signo ? 1 : 0));
    // The flag makes the filter install happen only once per box, even over repeated calls.
    if (!caja->property(kFiltroNumerico).toBool()) {
        caja->setProperty(kFiltroNumerico, true);
        caja->installEventFilter(&tClaseAux::Instancia());
    }
}

void PrepararMascaraFecha(QLineEdit *caja)
{
    caja->setInputMask(kMascaraFecha);
    if (!caja->property(kMascaraFechaProp).toBool()) {
        caja->setProperty(kMascaraFechaProp, true);
        caja->installEventFilter(&tClaseAux::Instancia());
    }
}

// A box prepared this way gets the blank-date cursor placement and, through Comprobar, the check
// on exit that admits a blank date.
void PrepararEditFecha(QLineEdit *caja)
{
    PrepararMascaraFecha(caja);
    if (!caja->property(kFechaCaja).toBool()) {
        caja->setProperty(kFechaCaja, true);
        caja->installEventFilter(&tClaseAux::Instancia());
    }
}

bool FechaPocoProbable(const QDate &fecha)
{
    // A date exactly one year after today is still accepted, and invalid dates are never flagged.
    return fecha.isValid() && (fecha.year() < 1950 || fecha > SumarAnyos(1, Hoy()));
}

bool ConfirmarFechaPocoProbable(const QDate &fecha, QLineEdit *caja, const QString &titulo)
{
    if (!FechaPocoProbable(fecha))
        return true;
    if (PedirConfirmacion(titulo, QStringLiteral("¿Es correcta la fecha %1?").arg(FechaATexto(fecha)), true,
                          BotonesSiNo, AvisoConfirmacion))
        return true;
    // Gives the focus back and selects the whole text so the date can be retyped at once; caja may
    // be null.
    if (caja) {
        caja->setFocus(Qt::OtherFocusReason);
        caja->selectAll();
    }
    return false;
}

void PrepararLongitudTexto(QLineEdit *caja, int longitud)
{
    caja->setMaxLength(longitud);
    if (!caja->property(kLongitudTexto).toBool()) {
        caja->setProperty(kLongitudTexto, true);
        caja->installEventFilter(&tClaseAux::Instancia());
    }
}

int CaracteresSobrantes(const QLineEdit *caja, const QString &pegado)
{
    // Worked example: maxLength 10 and text "abcdef" with "cd" selected leave 4 characters and
    // room for 6, so pasting 9 characters leaves 3 over.
    const int queda = int(caja->text().size() - caja->selectedText().size());
    return qMax(0, int(pegado.size()) - qMax(0, caja->maxLength() - queda));
}

void ActivarResaltado(QWidget *contenedor)
{
    Recorrer(contenedor, [](QWidget *w) {
        // Controls already marked are skipped, and read-only text edits get no highlight.
        if (!EsElegible(w) || w->property(kResaltado).toBool())
            return;
        if (EsEdicionTexto(w) && SoloLecturaTexto(w))
            return;
        w->setProperty(kResaltado, true);
        w->installEventFilter(&tClaseAux::Instancia());
    });
}

// Line edits also get their frame back, and combos, date edits and views are enabled; any other
// widget keeps its background and focus policy.
void EstablecerEdicion(QWidget *contenedor)
{
    Recorrer(contenedor, [](QWidget *w) {
        if (auto *e = qobject_cast<QLineEdit *>(w)) {
            e->setReadOnly(false);
            e->setFrame(true);
        } else if (auto *t = qobject_cast<QTextEdit *>(w)) {
            t->setReadOnly(false);
        } else if (auto *p = qobject_cast<QPlainTextEdit *>(w)) {
            p->setReadOnly(false);
        } else if (qobject_cast<QComboBox *>(w) || qobject_cast<QDateEdit *>(w) ||
                   qobject_cast<QAbstractItemView *>(w)) {
            w->setEnabled(true);
        } else {
            return;
        }
        FijarColorFondo(w, Colores::Editable);
        w->setFocusPolicy(Qt::StrongFocus);
    });
}

void ColorearControles(QWidget *contenedor, int estado)
{
    // Only 0 and 2 are special; 1 or any other value gives the editable colour.
    const QColor color = estado == 0 ? Colores::SoloLectura : (estado == 2 ? Colores::Desactivado : Colores::Editable);
    Recorrer(contenedor, [&](QWidget *w) {
        if (EsElegible(w))
            FijarColorFondo(w, color);
    });
}

void ColorearPanelInfo(QWidget *panel)
{
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, Colores::FondoPanelInfo);
    p.setColor(QPalette::WindowText, Colores::TextoPanelInfo);
    panel->setPalette(p);
    panel->setAutoFillBackground(true);
    QFont f = panel->font();
    f.setBold(true);
    panel->setFont(f);
}

// Sets the Base role on the control and also on a scroll area's viewport; for any other widget
// both passes set the same widget.
void FijarColorFondo(QWidget *control, const QColor &color)
{
    QWidget *w = ParteConFondo(control);
    for (QWidget *x : {control, w}) {
        QPalette p = x->palette();
        p.setColor(QPalette::Base, color);
        x->setPalette(p);
    }
}

// Reads the control's own palette, not its viewport's.
QColor ColorFondo(const QWidget *control)
{
    return control->palette().color(QPalette::Base);
}

bool HayRegistros(qint64 numeroRegistros)
{
    if (numeroRegistros > 0)
        return true;
    MostrarAviso(QString(), QStringLiteral("No hay registros disponibles en esta base de datos"), AvisoAtencion);
    return false;
}

bool ConfirmarImpresion(const QString &nombre)
{
    // An empty name falls back to "el informe".
    const QString que = nombre.isEmpty() ? QStringLiteral("el informe") : nombre;
    return PedirConfirmacion(QStringLiteral("Imprimir"), QStringLiteral("¿Desea imprimir %1?").arg(que), true,
                             BotonesSiNo, AvisoConfirmacion);
}

namespace {
int g_cursores = 0;
}

// Nested calls count up, and only the first one sets the wait cursor.
void CursorOcupado()
{
    if (g_cursores++ == 0)
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

void RestaurarCursor()
{
    // Each CursorOcupado needs one RestaurarCursor, and the last one restores the cursor; extra
    // calls at zero do nothing.
    if (g_cursores > 0 && --g_cursores == 0)
        QApplication::restoreOverrideCursor();
}

void CopiarMenu(const QMenu *origen, QMenu *destino)
{
    const auto acciones = origen->actions();
    for (QAction *a : acciones) {
        if (QMenu *sub = a->menu()) {
            // Submenus are rebuilt as new menus under the destination, while plain actions are
            // shared with the origin.
            QMenu *copia = destino->addMenu(sub->icon(), sub->title());
            copia->setObjectName(sub->objectName());
            copia->setToolTipsVisible(sub->toolTipsVisible());
            CopiarMenu(sub, copia);
        } else {
            destino->addAction(a); // la misma acción: mismo texto, pista, icono y manejador
        }
    }
}

// p ≥ 100 fills the monitor, 1–99 centres a rectangle of that share, and 0 or less centres the
// window at its own size if it fits or else fills the monitor; 50 on a 1920×1080 monitor at (0,0)
// gives 960×540 at (480,270).
QRect CalcularAjusteMonitor(const QRect &v, const QRect &m, int p)
{
    if (p >= 100)
        return m;
    if (p >= 1) {
        const int w = p * m.width() / 100;
        const int h = p * m.height() / 100;
        return QRect(m.left() + (m.width() - w) / 2, m.top() + (m.height() - h) / 2, w, h);
    }
    if (v.width() <= m.width() && v.height() <= m.height())
        return QRect(m.left() + (m.width() - v.width()) / 2, m.top() + (m.height() - v.height()) / 2, v.width(),
                     v.height());
    return m;
}

QRect CalcularDentroDeMonitor(const QRect &v, const QRect &m)
{
    // A window as wide or as tall as the monitor goes through the centre-or-fill path.
    if (v.width() >= m.width() || v.height() >= m.height())
        return CalcularAjusteMonitor(v, m, 0);
    // Smaller windows keep their size and are only shifted, top and left before bottom and right.
    QRect r = v;
    if (r.top() < m.top())
        r.moveTop(m.top());
    if (r.left() < m.left())
        r.moveLeft(m.left());
    if (r.bottom() > m.bottom())
        r.moveBottom(m.bottom());
    if (r.right() > m.right())
        r.moveRight(m.right());
    return r;
}

namespace {
QRect MonitorDe(QWidget *ventana)
{
    // Falls back to the primary screen, then to a fixed 1024×768 area when no screen is known.
    QScreen *s = ventana->screen() ? ventana->screen() : QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}
} // namespace

void AjustarAMonitor(QWidget *ventana, int porcentaje)
{
    // A maximized or minimized window is restored first so the new geometry applies to its normal
    // state.
    if (ventana->isMaximized() || ventana->isMinimized())
        ventana->showNormal();
    ventana->setGeometry(CalcularAjusteMonitor(ventana->geometry(), MonitorDe(ventana), porcentaje));
}

void MantenerEnMonitor(QWidget *ventana)
{
    if (ventana->isMaximized() || ventana->isMinimized())
        return;
    ventana->setGeometry(CalcularDentroDeMonitor(ventana->geometry(), MonitorDe(ventana)));
}

void GuardarGeometriaVentana(const QWidget *ventana, tBloqueVentana &bloque)
{
    const bool maximizada = ventana->isMaximized();
    bloque.FijarEstado(maximizada ? 2 : 0);
    // A maximized window stores only its state and leaves the size and position fields unwritten.
    if (maximizada)
        return;
    const QRect g = ventana->geometry();
    // Values are clamped to 0..65535 to fit 16 bits, so a negative position becomes 0.
    bloque.FijarAncho(quint16(qBound(0, g.width(), 65535)));
    bloque.FijarAlto(quint16(qBound(0, g.height(), 65535)));
    bloque.FijarIzquierda(quint16(qBound(0, g.left(), 65535)));
    bloque.FijarArriba(quint16(qBound(0, g.top(), 65535)));
}

void GuardarColumnas(QHeaderView *cabecera, tBloqueVentana &bloque)
{
    // Only the first kColumnas columns fit in the block.
    const int columnas = qMin(cabecera->count(), tBloqueVentana::kColumnas);
    for (int i = 0; i < columnas; ++i) {
        // Una columna oculta se muestra un momento para leer su ancho.
        const bool oculta = cabecera->isSectionHidden(i);
        if (oculta)
            cabecera->showSection(i);
        bloque.FijarAnchoColumna(i, quint16(qBound(0, cabecera->sectionSize(i), 65535)));
        if (oculta)
            cabecera->hideSection(i);
    }
    bloque.FijarColumnasGuardadas(true);
}

void RestaurarColumnas(const tBloqueVentana &bloque, QHeaderView *cabecera)
{
    if (!bloque.ColumnasGuardadas())
        return;
    const int columnas = qMin(cabecera->count(), tBloqueVentana::kColumnas);
    for (int i = 0; i < columnas; ++i) {
        const int ancho = bloque.AnchoColumna(i);
        // A width of 0 was not saved, so that column keeps its current size.
        if (ancho == 0)
            continue;
        // The hidden state is read before resizing and applied again after it.
        const bool oculta = cabecera->isSectionHidden(i);
        cabecera->resizeSection(i, ancho);
        if (oculta)
            cabecera->hideSection(i);
    }
}

void AjustarAnchoMemo(QWidget *panel, QWidget *memo)
{
    // Reaches the panel's right edge less a 7-pixel margin, and a positive kTag below that caps
    // the width: panel 400 with the memo at x 20 gives 373, and tag 300 gives 300.
    int ancho = panel->width() - memo->x() - 7;
    const int tag = memo->property(kTag).toInt();
    if (tag > 0 && tag < ancho)
        ancho = tag;
    if (ancho > 0)
        memo->resize(ancho, memo->height());
}

void AjustarAltoMemo(QWidget *panel, QWidget *memo)
{
    // Reaches the bottom of the panel's contents less 7. With contents 300 high and the memo at y
    // 20 the height is 273, and it is applied with tag 0 or 100 but not with 400.
    const int alto = panel->contentsRect().height() - (memo->y() + 7);
    const int tag = memo->property(kTag).toInt();
    if (alto > 0 && (tag == 0 || tag < alto))
        memo->resize(memo->width(), alto);
}

} // namespace velquin
