#pragma once
// Base de las ventanas que se adaptan a las pantallas pequeñas.
#include <QColor>
#include <QDialog>

namespace velquin {

class tFormBase : public QDialog {
    Q_OBJECT
public:
    explicit tFormBase(QWidget *padre = nullptr);

    // Color del panel de datos de estas ventanas (plateado al empezar).
    static QColor ColorPanelDatos();
    static void FijarColorPanelDatos(const QColor &color);

    // Porcentaje que hay que reducir una ventana para que quepa en la pantalla (0: cabe).
    static int PorcentajeReduccion(const QSize &ventana, const QSize &pantalla);

protected:
    // Se llama cuando la ventana ya tiene su contenido: la reduce si la pantalla es
    // estrecha y colorea su panel de datos.
    void AdaptarVentana();
    void AdaptarVentana(const QSize &pantalla);
};

} // namespace velquin
