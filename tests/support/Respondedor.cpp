/*
 * Replaces the program's notice presenter, file-dialog service and error-log retry question with
 * handlers that record every request and answer from queues the test fills beforehand. The
 * constructor installs the handlers and keeps what each installer returns, and the destructor
 * reinstalls those, so a Respondedor must outlive the code it answers for. Queued answers are
 * consumed first in, first out, and anything arriving with an empty queue is noted as unexpected.
 * A second helper points VELQUIN_HOME at a fresh folder and restores the variable afterwards.
 */
#include "support/Respondedor.h"

#include <cstdio>
#include <QDir>
#include <QTemporaryDir>
#include <QUuid>

namespace velquin::pruebas {

Respondedor::Respondedor()
{
    m_presentadorAnterior = InstalarPresentadorAvisos([this](const PeticionAviso &p) { return Atender(p); });
    m_servicioAnterior =
        InstalarServicioDialogos([this](const PeticionDialogo &p) { return AtenderDialogo(p); });
    // La pregunta de reintento del registro de errores también es un diálogo.
    m_reintentoAnterior = tExcepcion::Instancia().PreguntaReintentoActual();
    // The retry question never takes a queued answer: it always returns false and notes itself as
    // unexpected, which makes Completo() false.
    tExcepcion::Instancia().FijarPreguntaReintento([this] {
        m_inesperados << QStringLiteral("pregunta inesperada: reintentar el registro de errores");
        return false;
    });
}

Respondedor::~Respondedor()
{
    InstalarPresentadorAvisos(m_presentadorAnterior);
    InstalarServicioDialogos(m_servicioAnterior);
    tExcepcion::Instancia().FijarPreguntaReintento(m_reintentoAnterior);
}

Respondedor &Respondedor::Responder(bool primerBoton)
{
    // True enqueues 1 and false 0, into the same queue ResponderEleccion uses, so notices and
    // choices consume answers strictly in queueing order.
    m_respuestas.enqueue(primerBoton ? 1 : 0);
    return *this;
}

Respondedor &Respondedor::ResponderEleccion(int boton)
{
    m_respuestas.enqueue(boton);
    return *this;
}

Respondedor &Respondedor::ResponderDialogo(const QString &ruta)
{
    m_rutas.enqueue(ruta);
    return *this;
}

QStringList Respondedor::Textos() const
{
    QStringList t;
    for (const PeticionAviso &p : m_avisos)
        t << p.texto;
    return t;
}

const PeticionAviso &Respondedor::Ultimo() const
{
    // With no notices recorded this returns a reference to a static default-constructed notice.
    static const PeticionAviso vacio;
    return m_avisos.isEmpty() ? vacio : m_avisos.last();
}

int Respondedor::Atender(const PeticionAviso &p)
{
    m_avisos.append(p);
    if (m_respuestas.isEmpty()) {
        const QString d = QStringLiteral("aviso inesperado [%1] %2").arg(p.titulo, p.texto);
        m_inesperados << d;
        std::fprintf(stderr, "%s\n", qUtf8Printable(d));
        // With nothing queued, a request offering choices gets the index of its last choice (2 for
        // three buttons); one without choices gets 0.
        return p.eleccion.isEmpty() ? 0 : int(p.eleccion.size()) - 1;
    }
    return m_respuestas.dequeue();
}

QString Respondedor::AtenderDialogo(const PeticionDialogo &p)
{
    m_dialogos.append(p);
    if (m_rutas.isEmpty()) {
        const QString d = QStringLiteral("diálogo inesperado [%1]").arg(p.titulo);
        m_inesperados << d;
        std::fprintf(stderr, "%s\n", qUtf8Printable(d));
        // An empty string here is the same answer ResponderDialogo("") scripts for a cancelled
        // dialog.
        return QString();
    }
    return m_rutas.dequeue();
}

QString Respondedor::Informe() const
{
    QStringList l = m_inesperados;
    if (PendientesSinUsar() > 0)
        l << QStringLiteral("%1 respuestas preparadas sin usar").arg(PendientesSinUsar());
    return l.join(QLatin1Char('\n'));
}

void Respondedor::Olvidar()
{
    m_avisos.clear();
    m_dialogos.clear();
    m_inesperados.clear();
}

CarpetaProgramaTemporal::CarpetaProgramaTemporal()
{
    m_habiaAnterior = qEnvironmentVariableIsSet("VELQUIN_HOME");
    // Keeping both whether the variable was set and its value lets the destructor unset it again
    // instead of leaving it empty.
    m_anterior = qgetenv("VELQUIN_HOME");
    m_ruta = QDir::tempPath() + QStringLiteral("/velquin-prueba-") +
             QUuid::createUuid().toString(QUuid::WithoutBraces);
    QDir().mkpath(m_ruta);
    qputenv("VELQUIN_HOME", m_ruta.toLocal8Bit());
}

CarpetaProgramaTemporal::~CarpetaProgramaTemporal()
{
    // The folder is deleted before VELQUIN_HOME is restored.
    QDir(m_ruta).removeRecursively();
    if (m_habiaAnterior)
        qputenv("VELQUIN_HOME", m_anterior);
    else
        qunsetenv("VELQUIN_HOME");
}

} // namespace velquin::pruebas
