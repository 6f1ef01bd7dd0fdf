#pragma once
// Para qué se abre el editor de apuntes: el diario se lo da al crearlo.
namespace velquin {

enum class ModoApunte { Anadir = 0, Editar = 1, Eliminar = 2, Copiar = 4 };

} // namespace velquin
