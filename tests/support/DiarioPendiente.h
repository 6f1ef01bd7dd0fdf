#pragma once
// Un programa que muere a mitad de un cambio: otro proceso empieza una
// transacción con las órdenes dadas (con la caché mínima, para que las páginas
// cambiadas lleguen al fichero) y termina sin confirmarla ni cerrar. Quedan el
// fichero tocado y su diario caliente.
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QFile>
#include <QString>

namespace velquin::pruebas {

inline void DejarDiarioPendiente(const QString &ruta, const char *ordenes)
{
    const pid_t hijo = fork();
    if (hijo == 0) {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(QFile::encodeName(ruta).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(db, "PRAGMA cache_size = 1; BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_exec(db, ordenes, nullptr, nullptr, nullptr);
        _exit(0);
    }
    waitpid(hijo, nullptr, 0);
}

} // namespace velquin::pruebas
