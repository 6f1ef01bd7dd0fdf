/*
 * Installs one handler into the dialog service that answers each request with a real window,
 * parented to whichever window is active, and returns the chosen path or key as a string.
 */
#include "gui/comun/DialogosVentanas.h"

#include <QApplication>
#include <QFileDialog>

#include "core/comun/Dialogos.h"
#include "gui/copias/TFormClaveCopia.h"

namespace velquin {

void InstalarDialogosVentanas()
{
    InstalarServicioDialogos([](const PeticionDialogo &p) -> QString {
        QWidget *padre = QApplication::activeWindow();
        switch (p.tipo) {
        case DialogoCarpeta:
            return QFileDialog::getExistingDirectory(padre, p.titulo, p.inicial, QFileDialog::ShowDirsOnly);
        case DialogoAbrirFichero:
            return QFileDialog::getOpenFileName(padre, p.titulo, p.inicial, p.filtro);
        // Both key request types share one window; the last argument is true only for
        // DialogoClaveCopiaNueva.
        case DialogoClaveCopia:
        case DialogoClaveCopiaNueva:
            return PedirClaveCopiaVentana(padre, p.titulo, p.inicial, p.tipo == DialogoClaveCopiaNueva);
        // Any other request type gets a save-file dialog.
        default:
            return QFileDialog::getSaveFileName(padre, p.titulo, p.inicial, p.filtro, p.filtroElegido);
        }
    });
}

} // namespace velquin
