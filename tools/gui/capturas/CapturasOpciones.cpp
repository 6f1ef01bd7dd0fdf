// Capturas del diálogo de opciones: una por página.
#include <QTabWidget>

#include "Capturas.h"
#include "core/opciones/Opciones.h"
#include "core/datos/ModuloDatos.h"
#include "core/datos/ModuloDatos2.h"
#include "gui/opciones/TFormOpciones.h"

using namespace velquin;
using velquin::capturas::Guardar;

VELQUIN_CAPTURAS(Opciones)
{
    // Uses the shared demo data folder, which is created on first use.
    const QString carpeta = capturas::CarpetaDatosDemo();
    TFormDatos datos;
    TFormDatos2 datos2;
    datos.FijarCarpetaDatos(carpeta);
    // If the demo data cannot be opened, the whole group is skipped with no capture and no
    // message.
    try {
        datos.Iniciar();
    } catch (const std::exception &) {
        return;
    }

    // Unos valores por defecto elegidos, para que las listas muestren algo.
    tOpciones &o = Opciones();
    // The options are snapshotted here and restored with FijarImagen at the end, so the values
    // chosen below do not leak into the groups that run afterwards.
    const QByteArray anteriores = o.Imagen();
    o.FijarTipoOperacionApuntes(1);
    o.FijarContaApuntes(1);
    o.FijarClaseApuntes(1);
    o.FijarContaTraspasos(1);
    o.FijarConceptoTraspasos(QStringLiteral("Traspaso a ahorro"));
    o.FijarDiasTraspaso(1);
    o.FijarTipoPeriodo(30);
    o.FijarFrecuencia(1);
    o.FijarSimboloMonedaAlternativa(QStringLiteral("Pta"));
    o.FijarDecimalesMonedaAlternativa(0);
    o.FijarFactorMonedaAlternativa(kFactorEuroAPeseta);
    o.FijarPresentarMonedaAlternativa(true);
    o.FijarNotasApuntes(true);
    o.FijarNotasCuentas(true);

    TFormOpciones v;
    const char *paginas[] = {"General", "CopiasSeg", "Apuntes", "Traspasos", "Periodicos", "Moneda", "Informes"};
    // One PNG per tab; names are taken from paginas by tab index, so its order must follow the
    // tabs.
    for (int i = 0; i < v.PcOpciones()->count(); ++i) {
        v.PcOpciones()->setCurrentIndex(i);
        Guardar(&v, QStringLiteral("TFormOpciones_") + QString::fromLatin1(paginas[i]));
    }
    o.FijarImagen(anteriores);
}
