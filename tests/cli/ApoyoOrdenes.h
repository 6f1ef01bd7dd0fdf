#pragma once
// Ejecuta el programa de verdad con una orden y recoge su salida.
#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

namespace velquin::pruebas {

struct ResultadoOrden {
    int codigo = -1;
    QString salida;
    QString errores;
};

// home: carpeta del programa ($VELQUIN_HOME) para la ejecución; entrada: lo que
// se escribe en su entrada estándar.
inline ResultadoOrden EjecutarVelquin(const QStringList &argumentos, const QString &home,
                                      const QProcessEnvironment &extra = {}, const QByteArray &entrada = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELQUIN_HOME"), home);
    env.insert(QStringLiteral("VELQUIN_LOCALE"), QStringLiteral("es_ES"));
    env.remove(QStringLiteral("VELQUIN_CLAVE"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    for (const QString &k : extra.keys())
        env.insert(k, extra.value(k));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VELQUIN_EJECUTABLE), argumentos);
    p.waitForStarted();
    if (!entrada.isEmpty())
        p.write(entrada);
    p.closeWriteChannel();
    p.waitForFinished(600000);
    ResultadoOrden r;
    r.codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.salida = QString::fromUtf8(p.readAllStandardOutput());
    r.errores = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace velquin::pruebas
