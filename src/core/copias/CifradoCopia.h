#pragma once
// Copias cifradas: cabecera, derivación de la llave (Argon2id) y tramas selladas
// con AES-256-GCM. El archivo cifrado es la cabecera seguida del archivo de
// siempre cortado en tramas; cada trama lleva su número y la marca de última en
// los datos asociados, así que cambiar, quitar, reordenar o cortar cualquier
// parte se descubre. docs/copias-cifradas.md describe el formato.
#include <array>
#include <memory>
#include <vector>
#include <QByteArray>
#include <QString>

struct gcm_aes256_ctx;

namespace velquin {

namespace cifrado {
inline constexpr char kFirma[8] = {'V', 'Q', 'C', 'I', 'F', 'R', 'A', 'D'};
constexpr int kBytesFirma = 8;
constexpr quint8 kVersion = 1;
constexpr quint8 kAesGcm = 1;
constexpr quint8 kArgon2id = 1;
constexpr int kBytesFija = 36; // cabecera hasta la sal
constexpr int kBytesSal = 16;
constexpr int kBytesPrefijo = 8;
constexpr int kBytesEtiqueta = 16;
constexpr int kBytesLlave = 32;
constexpr quint32 kUltimaTrama = 0x80000000u;
// Lo que se acepta al leer; más allá, el archivo se rechaza sin derivar nada.
constexpr int kMinSal = 16;
constexpr int kMaxSal = 64;
constexpr quint32 kMinTrama = 4096;
constexpr quint32 kMaxTrama = 1u << 20;
// Longitud mínima de una clave de cifrado nueva.
constexpr int kMinLongitudClave = 8;
} // namespace cifrado

// Coste de la derivación (Argon2id) y tamaño de trama.
struct tParametrosCifrado {
    quint32 memoriaKiB = 65536;
    quint32 pasadas = 3;
    quint32 carriles = 1;
    quint32 trama = 65536;
};

// Coste máximo de derivación que se acepta de un archivo.
struct tLimitesCifrado {
    quint32 memoriaKiB = 262144; // 256 MiB
    quint32 pasadas = 10;
    quint32 carriles = 8;
};

struct tCabeceraCifrada {
    tParametrosCifrado parametros;
    QByteArray sal;
    QByteArray prefijo;  // del nónce
    QByteArray etiqueta; // sella la cabecera
    QByteArray bytes;    // la cabecera sin la etiqueta (datos asociados)
    qint64 Longitud() const { return bytes.size() + etiqueta.size(); }
};

// true cuando el fichero empieza con la firma de las copias cifradas.
bool EsCopiaCifrada(const QString &archivo);

// Cabecera nueva (sal y prefijo al azar) con los parámetros dados; sin etiqueta.
tCabeceraCifrada NuevaCabeceraCifrada(const tParametrosCifrado &parametros);
// Lee y comprueba la cabecera con `leer` (lee exactamente n bytes o da false).
// Lanza ErrorVelquin con el motivo si falta, no se conoce o pasa de los límites.
template <class Leer> tCabeceraCifrada LeerCabeceraCifrada(Leer &&leer, const tLimitesCifrado &limites);

// Clave de cifrado tecleada; la borra de la memoria al destruirse. Deriva la
// llave de cada cabecera una sola vez (la comprobación y la restauración leen el
// mismo archivo varias veces).
class tClaveCopia {
public:
    explicit tClaveCopia(const QString &clave);
    ~tClaveCopia();
    tClaveCopia(const tClaveCopia &) = delete;
    tClaveCopia &operator=(const tClaveCopia &) = delete;

    bool Vacia() const { return m_clave.empty(); }
    tLimitesCifrado Limites;

    // Llave de la cabecera (derivada o recordada). Lanza ErrorVelquin si la
    // derivación falla. No comprueba la etiqueta.
    const std::array<unsigned char, cifrado::kBytesLlave> &Llave(const tCabeceraCifrada &c);
    // Sella una cabecera nueva (pone su etiqueta).
    void Sellar(tCabeceraCifrada &c);
    // true si la etiqueta de la cabecera corresponde a esta clave.
    bool Abre(const tCabeceraCifrada &c);

private:
    std::vector<unsigned char> m_clave;
    std::array<unsigned char, cifrado::kBytesLlave> m_llave{};
    QByteArray m_derivadaDe; // sal y parámetros de la llave recordada
};

// Sella el texto claro en tramas (escritura).
class tSelladorTramas {
public:
    tSelladorTramas(const std::array<unsigned char, cifrado::kBytesLlave> &llave, const tCabeceraCifrada &c);
    ~tSelladorTramas();
    tSelladorTramas(const tSelladorTramas &) = delete;
    tSelladorTramas &operator=(const tSelladorTramas &) = delete;

    // Añade texto claro; deja en `salida` las tramas que se cierran.
    void Anadir(const char *datos, qint64 n, QByteArray &salida);
    // Cierra la última trama. Lanza ErrorVelquin si hay demasiadas tramas.
    void Terminar(QByteArray &salida);

private:
    void Sellar(const char *datos, qint64 n, bool ultima, QByteArray &salida);

    std::unique_ptr<gcm_aes256_ctx> m_ctx;
    QByteArray m_prefijo;
    qint64 m_trama;
    QByteArray m_pendiente;
    quint32 m_numero = 0;
};

// Abre las tramas una a una (lectura).
class tAbridorTramas {
public:
    tAbridorTramas(const std::array<unsigned char, cifrado::kBytesLlave> &llave, const tCabeceraCifrada &c);
    ~tAbridorTramas();
    tAbridorTramas(const tAbridorTramas &) = delete;
    tAbridorTramas &operator=(const tAbridorTramas &) = delete;

    enum class Resultado { Bien, Fin, Incompleto, Danado };
    // Lee la trama siguiente con `leer` y deja su texto claro en `claro`. Fin:
    // ya se abrió la última y el fichero acaba en ella.
    template <class Leer> Resultado Siguiente(Leer &&leer, std::vector<char> &claro);
    bool UltimaVista() const { return m_ultima; }
    quint32 Tramas() const { return m_numero; }

private:
    Resultado Abrir(quint32 cabecera, std::vector<char> &cifrada, std::vector<char> &claro);

    std::unique_ptr<gcm_aes256_ctx> m_ctx;
    QByteArray m_prefijo;
    quint32 m_trama;
    quint32 m_numero = 0;
    bool m_ultima = false;
    std::vector<char> m_cifrada;
};

// Prueba la clave con la cabecera del archivo: true si es la suya. Lanza
// ErrorVelquin si el archivo no es una copia cifrada o su cabecera no vale.
bool ProbarClaveCopia(const QString &archivo, tClaveCopia &clave);

// Borra un bloque de memoria de forma que el compilador no lo quite.
void BorrarMemoria(void *p, size_t n);
void BorrarTexto(QByteArray &b);

// Fuerza de una clave de cifrado nueva: 0 no vale (corta), 1 débil, 2 aceptable,
// 3 buena, 4 muy buena; y su texto para el usuario.
int FuerzaClaveCopia(const QString &clave);
QString TextoFuerzaClaveCopia(int fuerza);

// Mensajes comunes.
QString TextoClaveCopiaIncorrecta();

// ------------------------------------------------------------------ plantillas

namespace cifrado {
quint32 LeerU32(const char *p);
// Comprueba la parte fija ya leída y devuelve la longitud de la sal.
int ComprobarFija(const QByteArray &fija, const tLimitesCifrado &limites, tParametrosCifrado &p);
[[noreturn]] void CabeceraIncompleta();
} // namespace cifrado

template <class Leer> tCabeceraCifrada LeerCabeceraCifrada(Leer &&leer, const tLimitesCifrado &limites)
{
    tCabeceraCifrada c;
    QByteArray fija(cifrado::kBytesFija, '\0');
    if (!leer(fija.data(), fija.size()))
        cifrado::CabeceraIncompleta();
    const int sal = cifrado::ComprobarFija(fija, limites, c.parametros);
    c.sal.resize(sal);
    c.etiqueta.resize(cifrado::kBytesEtiqueta);
    if (!leer(c.sal.data(), sal) || !leer(c.etiqueta.data(), c.etiqueta.size()))
        cifrado::CabeceraIncompleta();
    c.prefijo = fija.mid(28, cifrado::kBytesPrefijo);
    c.bytes = fija + c.sal;
    return c;
}

template <class Leer>
tAbridorTramas::Resultado tAbridorTramas::Siguiente(Leer &&leer, std::vector<char> &claro)
{
    char h[4];
    if (m_ultima) {
        // Tras la última no puede haber nada.
        return leer(h, 1) ? Resultado::Danado : Resultado::Fin;
    }
    if (!leer(h, 4))
        return Resultado::Incompleto;
    const quint32 cabecera = cifrado::LeerU32(h);
    const quint32 n = cabecera & ~cifrado::kUltimaTrama;
    if (n == 0 || n > m_trama)
        return Resultado::Danado;
    m_cifrada.resize(size_t(n) + cifrado::kBytesEtiqueta);
    if (!leer(m_cifrada.data(), qint64(m_cifrada.size())))
        return Resultado::Incompleto;
    return Abrir(cabecera, m_cifrada, claro);
}

} // namespace velquin
