#pragma once
// Carpetas de demostración de las medidas: el generador de demostración las crea una
// vez en la carpeta de compilación (datos_N) y cada medida trabaja sobre una copia.
#include <cstdio>
#include <cstdlib>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

namespace velquin::bench {

// Carpeta guardada con `apuntes` apuntes; la genera si aún no existe (sin ella no hay medida).
inline QString CarpetaDemo(qint64 apuntes)
{
    const QString carpeta = QStringLiteral(VELQUIN_CARPETA_BENCH "/datos_%1").arg(apuntes);
    if (QFile::exists(carpeta + QStringLiteral("/BdApuntes.dat")))
        return carpeta;
    std::fprintf(stderr, "Generando %lld apuntes de demostración en %s...\n", static_cast<long long>(apuntes),
                 qPrintable(carpeta));
    if (QProcess::execute(QStringLiteral(VELQUIN_GENERADOR_DEMO),
                          {QStringLiteral("--apuntes"), QString::number(apuntes), QStringLiteral("--carpeta"),
                           carpeta}) != 0) {
        std::fprintf(stderr, "No se pudo generar la carpeta de demostración.\n");
        std::exit(1);
    }
    return carpeta;
}

// Deja en `destino` (vacía antes) una copia de los ficheros de `origen`.
inline void CopiarCarpeta(const QString &origen, const QString &destino)
{
    QDir(destino).removeRecursively();
    QDir().mkpath(destino);
    for (const QString &f : QDir(origen).entryList(QDir::Files | QDir::Hidden))
        QFile::copy(origen + QLatin1Char('/') + f, destino + QLatin1Char('/') + f);
}

// Copia de trabajo `nombre` de la carpeta de demostración de `apuntes` apuntes.
inline QString CopiaDeTrabajo(qint64 apuntes, const QString &nombre)
{
    const QString destino = QStringLiteral(VELQUIN_CARPETA_BENCH "/") + nombre;
    CopiarCarpeta(CarpetaDemo(apuntes), destino);
    return destino;
}

} // namespace velquin::bench
