#pragma once
// Una carpeta de datos, un programa: las ventanas y cada orden que escribe datos
// tienen un bloqueo consultivo (flock) sobre la propia carpeta mientras la usan,
// sea cual sea su carpeta del programa. Es un bloqueo del descriptor de la
// carpeta, no de un fichero: sobrevive a la sustitución de sus tablas (una
// restauración) y no añade nada a la carpeta.
#include <QString>

namespace velquin {

class tBloqueoCarpeta {
public:
    enum class Resultado {
        Tomado,    // la carpeta es nuestra
        SinBloqueo, // el disco no admite bloqueos (o la carpeta no se puede abrir): se sigue sin él
        Ocupada    // otro programa la tiene (Titular() dice cuál)
    };

    tBloqueoCarpeta() = default;
    ~tBloqueoCarpeta();
    tBloqueoCarpeta(const tBloqueoCarpeta &) = delete;
    tBloqueoCarpeta &operator=(const tBloqueoCarpeta &) = delete;

    // Toma la carpeta. Si ya tenía otra, la suelta solo cuando la nueva es suya;
    // si la nueva está ocupada, sigue con la que tenía.
    Resultado Tomar(const QString &carpeta);
    void Soltar();
    // Cambia lo que tiene cada uno (el bloqueo nuevo pasa a ser el del programa).
    void Intercambiar(tBloqueoCarpeta &otro) noexcept;
    bool Tiene() const { return m_fd >= 0; }
    const QString &Carpeta() const { return m_carpeta; }
    // Quién tenía la carpeta en el último Tomar que la encontró ocupada.
    const QString &Titular() const { return m_titular; }

    // Para las pruebas: sustituye la llamada flock (un disco sin bloqueos).
    using FuncionFlock = int (*)(int, int);
    static FuncionFlock FijarFuncionFlock(FuncionFlock funcion);

private:
    int m_fd = -1;
    QString m_carpeta;
    QString m_titular;
};

// Quién tiene bloqueada la carpeta, según el sistema: "las ventanas de Velquin
// Casa (proceso 123)", "la orden «velquin importar» (proceso 123)", "el programa
// «flock» (proceso 123)"; "otro programa" si no se sabe.
QString TitularBloqueo(const QString &carpeta);

// Aviso de carpeta ocupada (sin la consecuencia, que añade quien avisa).
QString TextoCarpetaOcupada(const QString &carpeta, const QString &titular);

// El bloqueo de este proceso sobre su carpeta de datos (ventanas u orden).
tBloqueoCarpeta &BloqueoDatos();

// Toma BloqueoDatos() sobre la carpeta; si otro programa la tiene, lanza
// ErrorVelquin con el aviso y `consecuencia` detrás.
void BloquearCarpetaDatos(const QString &carpeta, const QString &consecuencia);

} // namespace velquin
