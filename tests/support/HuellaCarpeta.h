#pragma once
// Huella de los ficheros de una carpeta (nombres y contenidos): dos huellas
// iguales son carpetas con los mismos ficheros byte a byte.
#include <sqlite3.h>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <functional>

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

// Huella de lo que guardan las tablas de una carpeta: los ficheros .dat, la
// versión y el esquema de cada uno y todas sus filas, sea cual sea su disposición
// en el disco. Dos huellas iguales son los mismos datos.
inline QByteArray HuellaTablas(const QString &carpeta)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (const QString &f : QDir(carpeta).entryList({QStringLiteral("*.dat")}, QDir::Files | QDir::Hidden, QDir::Name)) {
        sqlite3 *db = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(carpeta + QLatin1Char('/') + f).constData(), &db, SQLITE_OPEN_READONLY,
                            nullptr) != SQLITE_OK) {
            sqlite3_close_v2(db);
            return QByteArray("ilegible: ") + f.toUtf8();
        }
        h.addData(f.toUtf8());
        const auto consulta = [&](const QByteArray &sql, const std::function<void(sqlite3_stmt *)> &fila) {
            sqlite3_stmt *st = nullptr;
            if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
                h.addData(QByteArray(QByteArray("fallo: ") + sql));
                return;
            }
            while (sqlite3_step(st) == SQLITE_ROW)
                fila(st);
            sqlite3_finalize(st);
        };
        const auto columnas = [&](sqlite3_stmt *st) {
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                h.addData(QByteArray::number(sqlite3_column_type(st, i)));
                h.addData(QByteArray(reinterpret_cast<const char *>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i)));
            }
        };
        consulta("PRAGMA user_version", columnas);
        QList<QByteArray> tablas;
        consulta("SELECT type, name, sql FROM sqlite_master ORDER BY name", [&](sqlite3_stmt *st) {
            columnas(st);
            if (QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))) == "table")
                tablas << QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)));
        });
        for (const QByteArray &t : std::as_const(tablas))
            consulta("SELECT * FROM \"" + t + "\"", columnas);
        sqlite3_close_v2(db);
    }
    return h.result();
}

} // namespace velquin::pruebas
