#pragma once
// Apoyo de las pruebas de datos: carpetas temporales en memoria (/dev/shm si
// existe, para no esperar a los discos) y una carpeta de datos nueva por prueba.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <memory>

#include "core/comun/Reloj.h"
#include "core/bd/CrearBaseDatos.h"
#include "core/bd/Esquema.h"

namespace velquin::pruebas {

inline QString BaseTemporal()
{
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    return shm.isDir() && shm.isWritable() ? QStringLiteral("/dev/shm/velquin-XXXXXX")
                                           : QDir::tempPath() + QStringLiteral("/velquin-XXXXXX");
}

// Reloj fijo del programa durante una prueba (primer miembro de los accesorios,
// para que la carpeta de datos nueva se cree ya con la fecha de la prueba).
class RelojFijo {
public:
    explicit RelojFijo(const QDateTime &instante = QDateTime(QDate(2024, 3, 5), QTime(10, 0)))
    {
        FijarAhora(instante);
    }
    ~RelojFijo() { FijarAhora(QDateTime()); }
};

// Carpeta temporal con una carpeta de datos nueva "Datos" (copia de una plantilla
// creada con CrearCarpetaDatosNueva una vez por proceso y día).
class DatosTemporales {
public:
    DatosTemporales() : m_tmp(BaseTemporal())
    {
        // Una carpeta nueva lleva la fecha de hoy (la última fecha de la contabilidad):
        // una plantilla por cada "hoy" que fijen las pruebas, como si se creara ahora.
        static std::map<QDate, std::unique_ptr<QTemporaryDir>> plantillas;
        std::unique_ptr<QTemporaryDir> &hecha = plantillas[Hoy()];
        if (!hecha) {
            hecha = std::make_unique<QTemporaryDir>(BaseTemporal());
            CrearCarpetaDatosNueva(hecha->filePath(QStringLiteral("Datos")));
        }
        const QTemporaryDir &plantilla = *hecha;
        m_carpeta = m_tmp.filePath(QStringLiteral("Datos"));
        QDir().mkpath(m_carpeta);
        for (const DefTabla &def : EsquemaTablas()) {
            const QString destino = m_carpeta + QLatin1Char('/') + def.Fichero();
            QFile::copy(plantilla.filePath(QStringLiteral("Datos/")) + def.Fichero(), destino);
            QFile::setPermissions(destino, QFile::ReadOwner | QFile::WriteOwner);
        }
    }
    QString Carpeta() const { return m_carpeta; }
    QString Ruta(const QString &tabla) const { return m_carpeta + QLatin1Char('/') + tabla + QStringLiteral(".dat"); }
    QString Temporal(const QString &nombre) const { return m_tmp.filePath(nombre); }

private:
    QTemporaryDir m_tmp;
    QString m_carpeta;
};

// Estropea con basura una página del centro de un fichero SQLite (el tamaño de
// página se lee de su cabecera). Devuelve false si el fichero es demasiado pequeño.
inline bool DanarPaginaCentral(const QString &ruta)
{
    QFile f(ruta);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    const QByteArray cabecera = f.read(100);
    if (cabecera.size() < 100)
        return false;
    int pagina = (uchar(cabecera[16]) << 8) | uchar(cabecera[17]);
    if (pagina == 1)
        pagina = 65536;
    const qint64 paginas = f.size() / pagina;
    if (paginas < 8)
        return false;
    f.seek((paginas / 2) * pagina);
    return f.write(QByteArray(pagina, '\x5a')) == pagina;
}

} // namespace velquin::pruebas
