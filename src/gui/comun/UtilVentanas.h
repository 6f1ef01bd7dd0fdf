#pragma once
// Utilidades compartidas por las ventanas: reglas de entrada de los campos
// numéricos y de fecha, resaltado del foco, colores de edición, avisos
// habituales, cursor de espera, menús y tamaño de las ventanas en su monitor.
#include <functional>
#include <QColor>
#include <QDate>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include "core/comun/Dinero.h"
#include "core/comun/FormatosPrograma.h"

class QHeaderView;
class QLineEdit;
class QMenu;
class QWidget;

namespace velquin {

class tBloqueVentana;

namespace Colores {
const QColor Resaltado(224, 255, 255);
const QColor SoloLectura(216, 216, 216);
const QColor Editable(255, 255, 255);
const QColor Desactivado(192, 192, 192);
const QColor FondoPanelInfo(255, 255, 255);
const QColor TextoPanelInfo(128, 0, 0);
} // namespace Colores

// Máscara de las fechas: dos cifras, "/", dos cifras, "/", cuatro cifras.
inline const QString kMascaraFecha = QStringLiteral("99/99/9999;_");
// true cuando el texto de una fecha está en blanco ("", "  /  /    ", "__/__/____").
bool FechaEnBlanco(const QString &texto);

// Manejadores de entrada y la marca de validez (una sola instancia en el programa).
class tClaseAux : public QObject {
    Q_OBJECT
public:
    static tClaseAux &Instancia();

    // Lee la marca de validez y la devuelve a true.
    bool LeerValidez();
    void FijarValidez(bool valida) { m_valida = valida; }

    // Filtro de teclas numérico: decide si el carácter se acepta y cuál se escribe.
    // El texto se juzga como quedará cuando la tecla sustituya a los `seleccion`
    // caracteres elegidos desde `cursor`.
    // configuracion = d + 10 × s (d: decimales permitidos, s: signo permitido).
    // `teclaDecimal`: la tecla decimal del teclado numérico, que escribe el
    // separador decimal sea cual sea su carácter. El separador de miles se
    // escribe tal cual en la parte entera de los campos con decimales.
    static bool FiltrarTecla(QChar tecla, bool teclaDecimal, const QString &texto, int cursor, int seleccion,
                             int configuracion, const tSeparadoresNumero &separadores, QChar *escribir);

    // Comprobaciones de valores escritos en un campo; muestran el aviso y dejan la
    // marca. Los números se leen con los separadores del programa (los miles,
    // como miles) y el aviso de uno mal escrito dice cómo se ha leído.
    bool ComprobarReal(const QString &texto, double *valor, bool *vacio);
    bool ComprobarEntero(const QString &texto, qint64 *valor, bool *vacio);
    // Importe de un campo (`campo`: su nombre para el usuario): se lee exacto y se
    // rechaza, con aviso, el que no cabe en el tipo o lleva más decimales que la moneda.
    bool ComprobarImporte(const QString &texto, const QString &campo, Dinero *valor, bool *vacio);
    // Fecha de un campo enlazado (obligatoria).
    bool ComprobarFechaCampo(const QString &texto, QDate *fecha);
    // Fecha de una caja con máscara (puede quedar en blanco).
    bool ComprobarFechaCaja(const QString &texto);

    // Comprobación que se hace al salir de un control (antes de quitar el
    // resaltado); debe dejar la marca de validez. Los enlaces de campos la usan.
    void RegistrarValidacion(QWidget *control, std::function<void()> validar);
    // Hace la comprobación de salida de `control` sin que pierda el foco (una
    // ventana que no está activa no recibe la salida del foco) y dice si vale.
    bool ComprobarAlSalir(QWidget *control);

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    tClaseAux() = default;
    void Entrar(QWidget *w);
    void Salir(QWidget *w);
    bool Comprobar(QWidget *w);
    bool m_valida = true;
    QPointer<QWidget> m_resaltado;
    QColor m_colorGuardado;
    QHash<QObject *, std::function<void()>> m_validaciones;
    friend void ActivarResaltado(QWidget *);
    friend void PrepararCampoNumerico(QLineEdit *, bool, bool);
    friend void PrepararEditFecha(QLineEdit *);
    friend void PrepararMascaraFecha(QLineEdit *);
    friend void PrepararLongitudTexto(QLineEdit *, int);
};

// Filtro de teclas numérico en una caja de texto.
void PrepararCampoNumerico(QLineEdit *caja, bool decimales, bool signo);
// Largo de una caja de importe: los importes de quince caracteres sin miles
// ("999999999999,99") con sus separadores de miles ("999.999.999.999,99").
constexpr int kLargoCajaImporte = 18;
// Máscara de fecha: lo que se teclea en una fecha en blanco empieza en su primera
// posición, esté donde esté el cursor.
void PrepararMascaraFecha(QLineEdit *caja);
// Máscara de fecha y comprobación al salir (se admite en blanco).
void PrepararEditFecha(QLineEdit *caja);
// Fecha poco probable para un apunte: más de un año por delante de hoy o anterior a 1950.
bool FechaPocoProbable(const QDate &fecha);
// Ante una fecha poco probable pregunta "¿Es correcta la fecha dd/mm/aaaa?" ("No"
// por omisión); si no lo es, el foco vuelve a la caja y da false.
bool ConfirmarFechaPocoProbable(const QDate &fecha, QLineEdit *caja, const QString &titulo = QString());
// Longitud máxima de una caja de texto; lo pegado (teclado, menú, botón central o
// arrastre) que no cabe se corta como siempre, pero se avisa de ello.
void PrepararLongitudTexto(QLineEdit *caja, int longitud);
// Caracteres de `pegado` que no cabrían en la caja al pegarlo donde está el cursor.
int CaracteresSobrantes(const QLineEdit *caja, const QString &pegado);
// Resaltado del foco en todos los controles de edición del contenedor.
void ActivarResaltado(QWidget *contenedor);
// Controles de edición del contenedor en estado editable.
void EstablecerEdicion(QWidget *contenedor);
// Colorea los controles de edición: 0 solo lectura, 2 desactivado, otro valor editable.
void ColorearControles(QWidget *contenedor, int estado);
// Panel de información: fondo blanco, texto granate en negrita.
void ColorearPanelInfo(QWidget *panel);
// Color de fondo de un control de edición.
void FijarColorFondo(QWidget *control, const QColor &color);
QColor ColorFondo(const QWidget *control);

// false, tras avisar, cuando no hay registros.
bool HayRegistros(qint64 numeroRegistros);
// "¿Desea imprimir %s?" con "&No" por defecto.
bool ConfirmarImpresion(const QString &nombre);

void CursorOcupado();
void RestaurarCursor();

// Copia los elementos de un menú, a cualquier profundidad, bajo otro.
void CopiarMenu(const QMenu *origen, QMenu *destino);

// Geometría de una ventana ajustada a su monitor (porcentaje 0–255).
QRect CalcularAjusteMonitor(const QRect &ventana, const QRect &monitor, int porcentaje);
// Geometría que mantiene una ventana normal dentro de su monitor.
QRect CalcularDentroDeMonitor(const QRect &ventana, const QRect &monitor);
void AjustarAMonitor(QWidget *ventana, int porcentaje);
void MantenerEnMonitor(QWidget *ventana);

// Estado de la ventana en su bloque (0 normal, 2 maximizada) y, si no está
// maximizada, su ancho, alto, izquierda y arriba.
void GuardarGeometriaVentana(const QWidget *ventana, tBloqueVentana &bloque);
// Anchos de las columnas de una rejilla en la parte de rejilla de un bloque de ventana.
void GuardarColumnas(QHeaderView *cabecera, tBloqueVentana &bloque);
// Aplica los anchos guardados (los de 0 se saltan); nada si nunca se guardaron.
void RestaurarColumnas(const tBloqueVentana &bloque, QHeaderView *cabecera);

// Ajustes de la nota dentro de su panel de información; la propiedad "tag"
// del memo, cuando es positiva, limita el ancho o el alto.
void AjustarAnchoMemo(QWidget *panel, QWidget *memo);
void AjustarAltoMemo(QWidget *panel, QWidget *memo);

} // namespace velquin
