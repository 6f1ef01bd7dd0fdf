#pragma once
// Para qué se abre una ventana de edición de catálogo o de agenda: la fija la
// ventana de consulta justo antes de crearla y la ventana de edición la lee.

namespace velquin {

extern int ModoEdicion;
enum : int { ModoAnadir = 0, ModoEditar = 1, ModoEliminar = 2 };

} // namespace velquin
