#pragma once
// Modo en que se abre el editor de apuntes; lo fija quien lo abre justo antes.
namespace velquin {

enum : int { ApunteAnadir = 0, ApunteEditar = 1, ApunteEliminar = 2, ApunteCopiar = 4 };

extern int ModoApunte;

} // namespace velquin
