#pragma once
// Piezas internas del archivo de copias que comparten el escritor y el lector:
// constantes del formato, enteros de 4 bytes y el reparto de los trozos entre
// varios hilos, cada uno con su estado de zlib.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>
#include <zlib.h>

#include <QByteArray>
#include <QString>

namespace velquin::archivo {

constexpr int kTrozo = 16384;
// Margen que se deja al final de un volumen antes de empezar otro trozo.
constexpr qint32 kMargenVolumen = 16484;
// Límites de lectura: nada en un archivo válido se acerca a ellos.
constexpr qint32 kMaxTitulo = 1 << 20;
constexpr qint32 kMaxNombre = 4096;
constexpr qint32 kMaxBloqueEcs = 1 << 20;
// Entradas de un archivo: el programa escribe quince; más de estas es un archivo
// hostil (la lista de entradas no crece sin fin).
constexpr int kMaxEntradas = 10000;

inline const QByteArray kFirmaEc2("EC2\0", 4);
inline const QByteArray kFirmaEcs("ECS\0", 4);
inline const QString kListaFicheros = QStringLiteral("FILE:LIST");
inline const QString kSiguienteDisco = QStringLiteral("NEXT:DISK");

inline void PonerEntero(char *p, qint32 v)
{
    const quint32 u = quint32(v);
    p[0] = char(u & 0xff);
    p[1] = char((u >> 8) & 0xff);
    p[2] = char((u >> 16) & 0xff);
    p[3] = char((u >> 24) & 0xff);
}

inline qint32 LeerEntero(const char *p)
{
    const auto *b = reinterpret_cast<const unsigned char *>(p);
    return qint32(quint32(b[0]) | (quint32(b[1]) << 8) | (quint32(b[2]) << 16) | (quint32(b[3]) << 24));
}

struct tTrozo {
    QByteArray entrada; // trozo del fichero, o bloque del archivo
    QByteArray salida;  // bloque comprimido, o trozo descomprimido
    qint32 k = 0;       // tamaño del bloque (negativo: guardado tal cual)
    qint64 bytes = 0;   // bytes del fichero que representa
    bool comprimido = false;
    bool procesar = true; // false: ya está listo (bloque guardado tal cual)
    int error = 0;
    bool listo = false;
};

// Estado de zlib de un hilo: se prepara una vez y se reinicia en cada trozo.
class tZlib {
public:
    explicit tZlib(int nivel) : m_nivel(nivel) {}
    ~tZlib();
    tZlib(const tZlib &) = delete;
    tZlib &operator=(const tZlib &) = delete;

    void Comprimir(tTrozo &t);
    void Descomprimir(tTrozo &t);

private:
    int m_nivel;
    z_stream m_zd{};
    z_stream m_zi{};
    bool m_deflate = false;
    bool m_inflate = false;
};

// Cola ordenada: los trozos se reparten entre los hilos y se recogen en el
// orden en que se enviaron. Con un hilo todo se hace en el que llama.
class tTaller {
public:
    // hilos <= 0: uno por procesador.
    tTaller(int hilos, int nivel, bool comprimir);
    ~tTaller();
    tTaller(const tTaller &) = delete;
    tTaller &operator=(const tTaller &) = delete;

    bool Lleno() const { return int(m_enCurso.size()) >= m_limite; }
    bool Vacio() const { return m_enCurso.empty(); }

    std::unique_ptr<tTrozo> Nuevo();
    void Enviar(std::unique_ptr<tTrozo> t);
    // El trozo más antiguo, cuando está listo.
    std::unique_ptr<tTrozo> Recoger();
    void Devolver(std::unique_ptr<tTrozo> t);
    // Abandona lo pendiente (cancelación o error).
    void Descartar();

private:
    void Procesar(tZlib &z, tTrozo &t);
    void Trabajar();

    bool m_comprimir;
    int m_nivel;
    int m_limite = 4;
    std::unique_ptr<tZlib> m_local;
    std::vector<std::thread> m_hilos;
    std::mutex m_mutex;
    std::condition_variable m_cvTrabajo;
    std::condition_variable m_cvListo;
    std::deque<tTrozo *> m_cola;
    std::deque<std::unique_ptr<tTrozo>> m_enCurso;
    std::vector<std::unique_ptr<tTrozo>> m_libres;
    bool m_parar = false;
};

} // namespace velquin::archivo
