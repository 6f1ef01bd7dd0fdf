#pragma once
// Para qué se abre una ventana de edición de catálogo, de agenda o de
// operaciones periódicas: la ventana de consulta se lo da al crearla.

namespace velquin {

enum class ModoEdicion { Anadir = 0, Editar = 1, Eliminar = 2 };

} // namespace velquin
