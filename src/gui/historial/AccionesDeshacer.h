#pragma once
// Deshacer y Rehacer de la ventana principal y de las ventanas de datos: dos
// acciones (Ctrl+Z; Ctrl+Y o Ctrl+Mayús+Z) que dicen lo que deshacen
// ("Deshacer: eliminar 3 apuntes") y avisan antes si no se podrá.
#include <QObject>

class QAction;
class QMenu;
class QWidget;

namespace velquin {

class tAccionesDeshacer : public QObject {
    Q_OBJECT
public:
    // Las acciones "AccDeshacer" y "AccRehacer" quedan en la ventana (sus atajos valen en toda
    // ella) y, si se da, en el menú, cuyos textos se ponen al día cada vez que se abre.
    explicit tAccionesDeshacer(QWidget *ventana, QMenu *menu = nullptr);

    QAction *AccDeshacer() const { return m_deshacer; }
    QAction *AccRehacer() const { return m_rehacer; }

    // Pone los textos al día (`comprobar`: dice ya si no se podrá).
    void Actualizar(bool comprobar = false);

public Q_SLOTS:
    void AccDeshacerExecute();
    void AccRehacerExecute();

Q_SIGNALS:
    // Se deshizo o rehízo algo (las ventanas ya recibieron el aviso de sus tablas).
    void Hecho();

private:
    void Ejecutar(bool deshacer);

    QAction *m_deshacer = nullptr;
    QAction *m_rehacer = nullptr;
};

} // namespace velquin
