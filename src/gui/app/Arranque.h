#pragma once
// Secuencia de entrada del programa.

#include <memory>
#include <QString>

namespace velquin {

class TFormDatos;
class TFormDatos2;
class TFormPrincipal;

// Pasos del arranque tras crear la aplicación: opciones, carpeta de datos,
// módulos de datos, ventana principal, presentación y clave de acceso.
class tArranque {
public:
    tArranque();
    ~tArranque();
    // Carpeta de datos para esta ejecución (--carpeta), sin cambiar las opciones.
    void FijarCarpetaDatos(const QString &carpeta) { m_carpetaDatos = carpeta; }
    // false cuando el programa debe terminar (CodigoSalida dice con qué código).
    bool Iniciar();
    int CodigoSalida() const { return m_codigo; }
    TFormPrincipal *Principal() const { return m_principal.get(); }
    TFormDatos *Datos() const { return m_datos.get(); }

private:
    std::unique_ptr<TFormDatos> m_datos;
    std::unique_ptr<TFormDatos2> m_datos2;
    std::unique_ptr<TFormPrincipal> m_principal;
    QString m_carpetaDatos;
    int m_codigo = 1;
};

// Estilo, iconos, ventana de avisos, diálogos, ayuda y formatos: lo que toda
// aplicación con ventanas del programa prepara tras crear QApplication.
void PrepararAplicacion();

int Arrancar(int argc, char **argv);

} // namespace velquin
