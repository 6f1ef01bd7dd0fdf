#pragma once
// Traducción de los errores de SQLite a los errores del programa: códigos del
// motor (EErrorMotor) o del sistema (EErrorES), con mensajes en español que
// nombran el fichero afectado.
#include <QString>

#include "core/comun/Excepcion.h"

namespace velquin {

// Código del motor para un campo obligatorio sin valor.
constexpr int kCodigoCampoObligatorio = 9732;

enum class OperacionBd { Lectura, Escritura, Apertura };

// Error del motor que recuerda el fichero de datos afectado (vacío si no se sabe).
class EErrorMotorFichero : public EErrorMotor {
public:
    EErrorMotorFichero(int codigo, const QString &mensaje, const QString &fichero)
        : EErrorMotor(codigo, mensaje), m_fichero(fichero) {}
    const QString &Fichero() const { return m_fichero; }

private:
    QString m_fichero;
};

// Error de E/S del sistema que recuerda el fichero de datos afectado.
class EErrorESFichero : public EErrorES {
public:
    EErrorESFichero(int codigo, const QString &mensaje, const QString &fichero)
        : EErrorES(codigo, mensaje), m_fichero(fichero) {}
    const QString &Fichero() const { return m_fichero; }

private:
    QString m_fichero;
};

// Punto único de traducción: lanza el error que corresponde al código extendido
// de SQLite. `detalle` es el texto de SQLite (va al registro, no al usuario);
// `fichero`, la ruta afectada si se conoce; `carpeta`, la de los datos, para decir
// por qué no se puede escribir cuando no se sabe el fichero.
[[noreturn]] void LanzarErrorSqlite(int codigoExtendido, const QString &detalle, const QString &fichero,
                                    OperacionBd operacion, const QString &carpeta = QString());

// Fichero de datos nombrado por un error del motor o de E/S (vacío si no lo lleva).
QString FicheroDelError(const std::exception &e);

} // namespace velquin
