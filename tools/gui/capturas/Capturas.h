#pragma once
// Registro de capturas: cada subsistema añade en su propio fichero las
// ventanas que dibuja. El programa las guarda como PNG, una por ventana.
#include <functional>
#include <QImage>
#include <QString>
#include <QWidget>

namespace velquin {
class TFormDatos;
}

namespace velquin::capturas {

// Muestra la ventana fuera de pantalla, la dibuja y la guarda como <nombre>.png.
void Guardar(QWidget *ventana, const QString &nombre);
// Guarda una imagen ya dibujada (páginas de informes) como <nombre>.png.
void GuardarImagen(const QImage &imagen, const QString &nombre);
// Carpeta de datos de demostración (creada una vez, con datos de ejemplo si hay generador).
QString CarpetaDatosDemo();
// Contabilidades, cuentas, clases, grupos y tres meses de apuntes de una familia.
void DatosDeEjemplo(TFormDatos &d);

struct Registro {
    Registro(const char *grupo, std::function<void()> capturar);
};

} // namespace velquin::capturas

// Uso, en cualquier fichero de la carpeta: VELQUIN_CAPTURAS(Catalogos) { ... Guardar(&v, "TFormContas"); }
#define VELQUIN_CAPTURAS(grupo)                                                                              \
    static void CapturasDe##grupo();                                                                         \
    static const velquin::capturas::Registro registro##grupo(#grupo, CapturasDe##grupo);                     \
    static void CapturasDe##grupo()
