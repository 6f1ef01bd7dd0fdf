#pragma once
// Ayuda del programa: páginas en español abiertas por número de tema.

namespace velquin {

void MostrarAyuda(int tema);
void MostrarContenidoAyuda();
void MostrarIndiceAyuda();
// F1 abre la ayuda del tema de la ventana activa (propiedad "contextoAyuda").
void InstalarTeclaAyuda();

} // namespace velquin
