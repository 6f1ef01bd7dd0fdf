// Capturas de las copias de seguridad y de la actualización de la estructura.
#include <QLineEdit>
#include <QProgressBar>

#include "Capturas.h"
#include "core/opciones/Opciones.h"
#include "gui/mantenimiento/TFormEstructuraBd.h"
#include "gui/copias/TFormClaveCopia.h"
#include "gui/copias/TFormCopiasSeg.h"

using namespace velquin;
using velquin::capturas::Guardar;

// Sets the backup options first, because the backup windows are built from them. It then captures
// the copy and restore modes, the encrypted mode, both password dialogs and the structure update
// window.
VELQUIN_CAPTURAS(Copias)
{
    Opciones().FijarCarpetaCopias(QStringLiteral("/home/ana/Documentos"));
    Opciones().FijarFechaEnNombreCopia(true);
    {
        TFormCopiasSeg v(TFormCopiasSeg::ModoCopia);
        // A value of 40 shows a backup in progress.
        v.BarraProgreso()->setValue(40);
        Guardar(&v, QStringLiteral("TFormCopiasSeg_copia"));
    }
    {
        TFormCopiasSeg v(TFormCopiasSeg::ModoRecuperar);
        v.EditFichero()->setText(QStringLiteral("/media/ana/MEMORIA/Velquin Casa Datos 5-Mar-2024.bck"));
        Guardar(&v, QStringLiteral("TFormCopiasSeg_recuperar"));
    }
    {
        // Encryption is on only while this window is built and is switched off again right after.
        Opciones().FijarCifrarCopias(true);
        TFormCopiasSeg v(TFormCopiasSeg::ModoCopia);
        Guardar(&v, QStringLiteral("TFormCopiasSeg_cifrada"));
        Opciones().FijarCifrarCopias(false);
    }
    {
        // This dialog is built with true and gets the same text in both password fields. The one
        // built with false below is captured empty.
        TFormClaveCopia v(true, QStringLiteral("/home/ana/Documentos/Velquin Casa Datos 5-Mar-2024.bck"));
        v.EditClave1()->setText(QStringLiteral("Luna de agosto 1987"));
        v.EditClave2()->setText(QStringLiteral("Luna de agosto 1987"));
        Guardar(&v, QStringLiteral("TFormClaveCopia_nueva"));
    }
    {
        TFormClaveCopia v(false, QStringLiteral("/media/ana/MEMORIA/Velquin Casa Datos 5-Mar-2024.bck"));
        Guardar(&v, QStringLiteral("TFormClaveCopia"));
    }
    {
        TFormEstructuraBd v;
        // A range of 0 to 6 with value 4 shows four of six steps done.
        v.BarraProgreso()->setRange(0, 6);
        v.BarraProgreso()->setValue(4);
        Guardar(&v, QStringLiteral("TFormEstructuraBd"));
    }
}
