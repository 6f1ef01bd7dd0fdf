/*
 * Compresses or decompresses the fixed-size chunks of a backup archive on several threads and
 * hands them back in the order they were sent. tTaller owns every chunk in m_enCurso, in send
 * order. Workers take raw pointers from m_cola, run them through their own tZlib and mark them
 * listo under the mutex. Recoger waits only on the front chunk, so a later chunk that finishes
 * first stays queued. With one thread, no workers start and Enviar does the work at once with
 * m_local.
 */
#include "core/copias/ArchivoTrozos.h"

#include <algorithm>
#include <cstring>

#include "core/copias/TBackupFile.h"

namespace velquin::archivo {

namespace {

// Deja `z` listo para el trozo: la primera vez lo inicia, después lo
// reinicia; la entrada es el trozo y la salida, kTrozo bytes.
template <class Iniciar>
bool Preparar(z_stream &z, bool &iniciado, Iniciar iniciar, int (*reiniciar)(z_streamp), tTrozo &t)
{
    if (!iniciado) {
        // The stream is zeroed before its first init; after that it is only reset, which keeps
        // zlib's allocations for the next chunk.
        std::memset(&z, 0, sizeof z);
        if (iniciar(&z) != Z_OK) {
            t.error = TBackupFile::ErrorCompresion;
            return false;
        }
        iniciado = true;
    } else if (reiniciar(&z) != Z_OK) {
        t.error = TBackupFile::ErrorCompresion;
        return false;
    }
    t.salida.resize(kTrozo);
    z.next_in = reinterpret_cast<Bytef *>(t.entrada.data());
    z.avail_in = uInt(t.entrada.size());
    z.next_out = reinterpret_cast<Bytef *>(t.salida.data());
    z.avail_out = uInt(kTrozo);
    return true;
}

} // namespace

// ------------------------------------------------------------ tZlib

tZlib::~tZlib()
{
    if (m_deflate)
        deflateEnd(&m_zd);
    if (m_inflate)
        inflateEnd(&m_zi);
}

// Deflates the whole chunk in one call into a kTrozo-byte buffer, in zlib format (window 15,
// memory level 8).
void tZlib::Comprimir(tTrozo &t)
{
    const auto iniciar = [this](z_streamp z) {
        return deflateInit2(z, m_nivel, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
    };
    if (!Preparar(m_zd, m_deflate, iniciar, deflateReset, t))
        return;
    const int r = deflate(&m_zd, Z_FINISH);
    if (r == Z_STREAM_END) {
        // The block size is the part of the buffer actually used: 4000 bytes left free gives k =
        // 12384.
        t.k = qint32(kTrozo - m_zd.avail_out);
        t.salida.resize(t.k);
        t.comprimido = true;
    } else if (r == Z_OK || r == Z_BUF_ERROR) {
        // No cabe: el trozo va tal cual.
        t.k = -qint32(t.entrada.size());
        t.comprimido = false;
    } else {
        t.error = TBackupFile::ErrorCompresion;
    }
}

void tZlib::Descomprimir(tTrozo &t)
{
    const auto iniciar = [](z_streamp z) { return inflateInit(z); };
    if (!Preparar(m_zi, m_inflate, iniciar, inflateReset, t))
        return;
    const int r = inflate(&m_zi, Z_FINISH);
    // A block that is truncated, corrupt or inflates to more than kTrozo bytes never reaches
    // Z_STREAM_END and is marked as an error.
    if (r != Z_STREAM_END) {
        t.error = TBackupFile::ErrorCompresion;
        return;
    }
    t.salida.resize(kTrozo - m_zi.avail_out);
    t.bytes = t.salida.size();
}

// ------------------------------------------------------------ tTaller

tTaller::tTaller(int hilos, int nivel, bool comprimir) : m_comprimir(comprimir), m_nivel(nivel)
{
    if (hilos <= 0)
        hilos = int(std::max(1u, std::thread::hardware_concurrency()));
    // Lleno then allows four chunks in flight per thread.
    m_limite = hilos * 4;
    if (hilos == 1) {
        m_local = std::make_unique<tZlib>(nivel);
        return;
    }
    for (int i = 0; i < hilos; ++i)
        m_hilos.emplace_back([this] { Trabajar(); });
}

tTaller::~tTaller()
{
    {
        std::lock_guard<std::mutex> l(m_mutex);
        // Workers leave only when the queue is empty, so chunks already queued are still processed
        // before join returns.
        m_parar = true;
    }
    m_cvTrabajo.notify_all();
    for (std::thread &h : m_hilos)
        h.join();
}

std::unique_ptr<tTrozo> tTaller::Nuevo()
{
    std::unique_ptr<tTrozo> t;
    if (!m_libres.empty()) {
        t = std::move(m_libres.back());
        m_libres.pop_back();
    } else {
        t = std::make_unique<tTrozo>();
    }
    // entrada and salida keep their old contents and allocation; the caller fills entrada.
    t->k = 0;
    t->bytes = 0;
    t->comprimido = false;
    t->procesar = true;
    t->error = 0;
    t->listo = false;
    return t;
}

void tTaller::Enviar(std::unique_ptr<tTrozo> t)
{
    tTrozo *p = t.get();
    // Chunks stored as they are, and all chunks when there is a single thread, are finished here
    // and only queued for Recoger.
    if (!p->procesar || m_local) {
        if (p->procesar)
            Procesar(*m_local, *p);
        p->listo = true;
        m_enCurso.push_back(std::move(t));
        return;
    }
    {
        std::lock_guard<std::mutex> l(m_mutex);
        // Both pushes happen under one lock; the owning pointer in m_enCurso keeps p valid while a
        // worker uses it.
        m_enCurso.push_back(std::move(t));
        m_cola.push_back(p);
    }
    m_cvTrabajo.notify_one();
}

std::unique_ptr<tTrozo> tTaller::Recoger()
{
    std::unique_lock<std::mutex> l(m_mutex);
    // m_enCurso must not be empty (check Vacio first); front() on an empty deque is undefined.
    m_cvListo.wait(l, [this] { return m_enCurso.front()->listo; });
    std::unique_ptr<tTrozo> t = std::move(m_enCurso.front());
    m_enCurso.pop_front();
    return t;
}

void tTaller::Devolver(std::unique_ptr<tTrozo> t)
{
    if (t)
        m_libres.push_back(std::move(t));
}

void tTaller::Descartar()
{
    // Waits for each chunk still in flight, since a worker may hold its raw pointer, then recycles
    // it.
    while (!m_enCurso.empty())
        Devolver(Recoger());
}

void tTaller::Procesar(tZlib &z, tTrozo &t)
{
    if (m_comprimir)
        z.Comprimir(t);
    else
        z.Descomprimir(t);
}

void tTaller::Trabajar()
{
    tZlib z(m_nivel);
    for (;;) {
        tTrozo *t = nullptr;
        {
            std::unique_lock<std::mutex> l(m_mutex);
            m_cvTrabajo.wait(l, [this] { return m_parar || !m_cola.empty(); });
            if (m_cola.empty())
                return;
            t = m_cola.front();
            m_cola.pop_front();
        }
        Procesar(z, *t);
        {
            std::lock_guard<std::mutex> l(m_mutex);
            // listo is set under the mutex so Recoger's wait predicate sees it. notify_all is used
            // because Recoger waits for one specific chunk.
            t->listo = true;
        }
        m_cvListo.notify_all();
    }
}

} // namespace velquin::archivo
