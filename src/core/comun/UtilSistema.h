#pragma once
// Utilidades comunes sin ventanas: fechas y calendario, conversión del tipo de
// fecha de las opciones, ficheros y carpetas, moneda y país del sistema,
// programas asociados.
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

class QIODevice;

namespace velquin {

// ---------------------------------------------------------------- Fechas

// "5 de Marzo de 2004"; con el mes primero, "Marzo 5, 2004".
QString FechaLarga(const QDate &fecha);
// "5-Mar-2004"; con el mes primero, "Mar-5-2004". Se usa en nombres de fichero.
QString FechaAbreviada(const QDate &fecha);
// Nombre largo del día de la semana, con la primera letra en mayúscula.
QString NombreDia(const QDate &fecha);
// Nombre largo del mes (1 a 12) con la primera letra en mayúscula; vacío fuera de rango.
QString NombreMes(int mes);
QString NombreMes(const QDate &fecha);

int AnyoActual();
int MesActual();

// Días enteros de A a B sin tener en cuenta la hora.
int DiasEntre(const QDate &a, const QDate &b);
int DiasEntre(const QDateTime &a, const QDateTime &b);
// Días del mes de la fecha (febrero según el año).
int DiasDelMes(const QDate &fecha);
// Suma días; la hora se conserva.
QDate SumarDias(int dias, const QDate &fecha);
QDateTime SumarDias(int dias, const QDateTime &fecha);
// Suma meses (negativos o cero también); si el día no existe en el mes de
// llegada se usa el último. La versión con hora la pone a cero.
QDate SumarMeses(int meses, const QDate &fecha);
QDateTime SumarMeses(int meses, const QDateTime &fecha);
// Suma años; el 29 de febrero pasa al 28 en un año no bisiesto. Sin hora.
QDate SumarAnyos(int anyos, const QDate &fecha);
QDateTime SumarAnyos(int anyos, const QDateTime &fecha);

// Fecha del sistema original: días desde el 30/12/1899, la fracción es la hora.
// Antes de esa fecha la parte entera es negativa y la fracción sigue contando
// hacia delante dentro del día. Un valor no representable da una fecha no válida.
QDateTime FechaHoraDesdeDias(double dias);
double DiasDesdeFechaHora(const QDateTime &fecha);
QDate FechaDesdeDias(double dias);
double DiasDesdeFecha(const QDate &fecha);

// ---------------------------------------------------- Ficheros y carpetas

// Carpeta + "/" + nombre (sin duplicar la barra; solo el nombre si la carpeta
// está vacía), sin blancos alrededor, sin "//" y como ruta absoluta.
QString UnirRuta(const QString &carpeta, const QString &nombre);

// Compara un nombre con una máscara con "*" y "?", sin distinguir mayúsculas;
// una máscara que acaba en ".*" admite también nombres sin extensión ("*.*" = todos).
bool CoincideMascara(const QString &nombre, const QString &mascara);

// true cuando algún fichero o carpeta coincide con la ruta (comodines en el último tramo).
bool ExisteFichero(const QString &ruta);
// true cuando el volumen de la ruta está montado y se puede leer.
bool UnidadPreparada(const QString &ruta);
// Falso si está vacío; cierto si existe; si no, cierto cuando se puede crear
// (se crea y se borra de nuevo).
bool NombreFicheroValido(const QString &nombre);
// Añade la ruta completa de cada fichero (no carpetas, ocultos incluidos) que
// coincide con el patrón, en orden de nombre.
void ListarFicheros(const QString &patron, QStringList &lista);
// Copia los ficheros de la carpeta que coinciden con la máscara en el destino
// (se crea si falta), sustituyendo los que ya existan. Cada copia se escribe
// con otro nombre, se vuelca al disco y se renombra: nunca queda un fichero a medias.
// Devuelve true si se copiaron todos (también si no había ninguno).
bool CopiarFicheros(const QString &carpeta, const QString &mascara, const QString &destino);
// Borra definitivamente los ficheros de la carpeta que coinciden con la máscara.
bool BorrarFicheros(const QString &carpeta, const QString &mascara);
// Vuelca al disco las entradas de una carpeta (tras crear o renombrar ficheros).
void SincronizarCarpeta(const QString &carpeta);

// Fichero que se escribe entero o no se escribe: el contenido va a un fichero
// aparte en la misma carpeta (0600), se vuelca al disco y solo entonces sustituye
// al anterior. Cualquier fallo (disco lleno, sin permiso, ...) deja el anterior
// como estaba y lanza EErrorES con la causa. Sin Confirmar, no se escribe nada.
class tFicheroEntero {
public:
    // nombre: cómo lo nombran los mensajes ("el fichero de opciones").
    explicit tFicheroEntero(const QString &ruta, const QString &nombre = QStringLiteral("el fichero"));
    ~tFicheroEntero();
    tFicheroEntero(const tFicheroEntero &) = delete;
    tFicheroEntero &operator=(const tFicheroEntero &) = delete;

    void Escribir(const QByteArray &datos);
    // Para quien escribe en un QIODevice (QPdfWriter): los fallos se recuerdan y
    // Confirmar los lanza.
    QIODevice *Dispositivo();
    void Confirmar();
    const QString &Ruta() const { return m_ruta; }

private:
    void Fallo(int numeroError);
    void Descartar();

    QString m_ruta;     // el fichero que se sustituye (el destino de un enlace)
    QString m_nombre;
    QString m_aparte;   // el fichero que se escribe
    int m_fd = -1;
    int m_error = 0;
    class tDispositivo;
    QIODevice *m_dispositivo = nullptr;
};

// Escribe el fichero entero con tFicheroEntero.
void EscribirFicheroEntero(const QString &ruta, const QByteArray &datos,
                           const QString &nombre = QStringLiteral("el fichero"));
// Añade al final de un fichero (creado 0600 si falta) y lo vuelca al disco; si no
// cabe entero, el fichero vuelve a su tamaño anterior. Lanza EErrorES.
void AnadirAFichero(const QString &ruta, const QByteArray &datos);

// ---------------------------------------------------------- Programas

// Programa registrado en el escritorio para abrir los ficheros de esa extensión
// (".txt", ".eml", ".html"): la ruta de su fichero .desktop. Si no lo hay,
// avisa "No se encuentra programa asociado a la extensión ..." y devuelve "".
QString ProgramaAsociado(const QString &extension);
// Abre un fichero: un ejecutable se arranca, un .desktop se arranca con su
// orden y cualquier otro se abre con xdg-open. Nunca pasa por un intérprete
// de órdenes ni avisa; devuelve true si se pudo arrancar.
bool EjecutarPrograma(const QString &fichero);

// ---------------------------------------------------- Moneda y país

// Símbolo de moneda tal como lo daría el sistema: vacío si pasa de 6 caracteres.
QString SimboloMonedaCorto(const QString &simbolo);
// Símbolo de moneda de la configuración regional (como mucho 6 caracteres).
QString MonedaSistema(const QLocale &locale);
QString MonedaSistema();
// Nombre del país de la configuración regional, en español cuando se puede ("España").
QString PaisSistema(const QLocale &locale);
QString PaisSistema();

} // namespace velquin
