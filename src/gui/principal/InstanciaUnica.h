#pragma once
// Una sola copia del programa por usuario: la segunda pide a la primera que
// se muestre (y, si se abrió con una copia de seguridad, que la ofrezca para
// recuperarla) y termina.
#include <QObject>
#include <QString>

class QLocalServer;

namespace velquin {

class tInstanciaUnica : public QObject {
    Q_OBJECT
public:
    // nombre: el del programa; se le añade el del usuario. copia: la copia de
    // seguridad que la copia en marcha debe ofrecer para recuperar (vacía si no hay).
    explicit tInstanciaUnica(const QString &nombre, const QString &copia = QString(), QObject *padre = nullptr);
    ~tInstanciaUnica() override;

    // true cuando ya había otra copia en marcha (se le ha pedido que se muestre).
    bool YaEnMarcha() const { return m_yaEnMarcha; }
    QString NombreCanal() const { return m_nombre; }
    // true cuando otra copia escucha en el canal (no se le pide nada).
    static bool HayOtraEnMarcha(const QString &nombre);

Q_SIGNALS:
    // Otra copia ha pedido que esta se muestre.
    void MostrarPedido();
    // Otra copia se abrió con esta copia de seguridad (ruta absoluta); en lugar de
    // MostrarPedido.
    void RecuperarPedido(const QString &archivo);

private:
    bool AvisarOtra(const QString &copia);
    QString m_nombre;
    QLocalServer *m_servidor = nullptr;
    bool m_yaEnMarcha = false;
};

} // namespace velquin
