#pragma once
// Huella de los ficheros de una carpeta (nombres y contenidos): dos huellas
// iguales son carpetas con los mismos ficheros byte a byte.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>

namespace velquin::pruebas {

inline QByteArray HuellaCarpeta(const QString &carpeta)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (const QString &f : QDir(carpeta).entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        QFile fichero(carpeta + QLatin1Char('/') + f);
        if (!fichero.open(QIODevice::ReadOnly))
            return QByteArray("ilegible: ") + f.toUtf8();
        h.addData(f.toUtf8());
        h.addData(fichero.readAll());
    }
    return h.result();
}

} // namespace velquin::pruebas
