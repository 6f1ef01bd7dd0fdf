// Capturas del diario de apuntes sobre datos de demostración (con y sin la
// moneda alternativa, filtrado por una cuenta con sus saldos), del editor de
// apuntes en sus cuatro modos y de la ventana de traspasos.
#include <memory>
#include <type_traits>
#include <cstdio>
#include <QCoreApplication>
#include <QFileInfo>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>

#include "Capturas.h"
#include "core/opciones/Opciones.h"
#include "core/comun/Reloj.h"
#include "core/bd/Conexion.h"
#include "core/bd/Tabla.h"
#include "core/datos/ModuloDatos.h"
#include "gui/comun/ComboBusqueda.h"
#include "gui/principal/TFormPrincipal.h"
#include "gui/apuntes/ModoApunte.h"
#include "gui/apuntes/TFormApuntes.h"
#include "gui/apuntes/TFormEdApuntes.h"
#include "gui/apuntes/TFormEdTraspasos.h"

using namespace velquin;
using velquin::capturas::Guardar;

namespace {

// Carpeta de demostración del generador del programa (unos miles de apuntes).
bool GenerarDemo(const QString &carpeta)
{
    // Looks for the generator one folder above the executable first, then beside it.
    const QString generador = QCoreApplication::applicationDirPath() + QStringLiteral("/../generador_demo");
    const QString alternativo = QCoreApplication::applicationDirPath() + QStringLiteral("/generador_demo");
    const QString programa = QFileInfo::exists(generador) ? generador : alternativo;
    // Without the generator, the capture is skipped with a message rather than failing the whole
    // run.
    if (!QFileInfo::exists(programa)) {
        std::fprintf(stderr, "Sin generador de demostración: no hay capturas del diario.\n");
        return false;
    }
    // The fixed count (4000 entries) and seed (7) give the same data, and so the same pictures, on
    // every run. The result is true only when the process exits with 0; QProcess::execute returns
    // -2 if the program cannot start and -1 if it crashes.
    return QProcess::execute(programa, {QStringLiteral("--apuntes"), QStringLiteral("4000"), QStringLiteral("--carpeta"),
                                        carpeta, QStringLiteral("--semilla"), QStringLiteral("7")}) == 0;
}

// Picks the account by its shown text, then emits activated by hand, because setCurrentIndex alone
// does not emit it. If the text is missing, findText gives -1 and the combo is left with no
// selection.
void ElegirCuenta(TFormApuntes &v, const QString &cuenta)
{
    tComboBusqueda *l = v.LuCuenta();
    l->setCurrentIndex(l->findText(cuenta));
    Q_EMIT l->activated(l->currentIndex());
}

template <typename T>
void Editor(TFormApuntes &diario, ModoApunte modo, const QString &nombre, const std::function<void(T &)> &rellenar = {})
{
    // TFormEdApuntes takes the mode in its constructor, while the other editor takes only the
    // diary. if constexpr compiles just the matching branch, so modo is ignored for the second
    // type.
    auto crear = [&] {
        if constexpr (std::is_same_v<T, TFormEdApuntes>)
            return std::make_unique<T>(&diario, modo);
        else
            return std::make_unique<T>(&diario);
    };
    const auto ventana = crear();
    T &v = *ventana;
    v.show();
    if (rellenar)
        rellenar(v);
    Guardar(&v, nombre);
    v.reject();
}

} // namespace

// Works on generated demo data and sets the diary filter to the contabilidad named "Contabilidad
// familiar". Inside the main window it opens the diary on one account, captures it plain and with
// the alternative currency, then captures the entry editor in four modes and the transfer window.
VELQUIN_CAPTURAS(Diario)
{
    QTemporaryDir carpeta;
    const QString datos = carpeta.filePath(QStringLiteral("Datos"));
    if (!GenerarDemo(datos))
        return;
    auto modulo = std::make_unique<TFormDatos>();
    modulo->FijarCarpetaDatos(datos);
    modulo->Iniciar();
    TFormDatos &d = *modulo;
    tOpciones &o = Opciones();
    o.FijarFiltrarAnyoActual(false);
    {
        tUsoConexion uso(d.DbVelquin);
        // The contabilidad index is looked up by name, since the generated data does not fix it.
        o.FijarContaFiltroApuntes(qint32(d.DbVelquin
                                             .ValorUnico(QStringLiteral("SELECT IndConta FROM BdContas WHERE Conta = ?1"),
                                                         {QStringLiteral("Contabilidad familiar")})
                                             .toLongLong()));
    }

    {
        TFormPrincipal principal;
        principal.resize(1100, 720);
        principal.AccApuntesExecute();
        TFormApuntes &v = *principal.FormApuntes();
        ElegirCuenta(v, QStringLiteral("Cuenta nómina"));
        // Moves to the last row, so the picture shows the end of the list.
        v.Tabla().Last();
        Guardar(&principal, QStringLiteral("TFormApuntes"));

        // Con la moneda alternativa (pesetas) a la vista.
        o.FijarMonedaIniciada(true);
        o.FijarSimboloMonedaAlternativa(QStringLiteral("Pta"));
        o.FijarDecimalesMonedaAlternativa(0);
        o.FijarFactorMonedaAlternativa(kFactorEuroAPeseta);
        o.FijarPresentarMonedaAlternativa(true);
        d.FijarFactorConversion(kFactorEuroAPeseta);
        v.AplicarOpciones();
        principal.resize(1250, 720);
        Guardar(&principal, QStringLiteral("TFormApuntes_alternativa"));
        // Only the presentation is switched off here; the currency stays initiated until the end
        // of the function.
        o.FijarPresentarMonedaAlternativa(false);
        v.AplicarOpciones();

        // Goes to the last row again, so the copy, edit and delete modes all open on that same
        // entry.
        v.Tabla().Last();
        Editor<TFormEdApuntes>(v, ModoApunte::Anadir, QStringLiteral("TFormEdApuntes_anadir"), [](TFormEdApuntes &e) {
            e.EditImporte()->setFocus();
        });
        Editor<TFormEdApuntes>(v, ModoApunte::Copiar, QStringLiteral("TFormEdApuntes_copiar"));
        Editor<TFormEdApuntes>(v, ModoApunte::Editar, QStringLiteral("TFormEdApuntes_editar"));
        Editor<TFormEdApuntes>(v, ModoApunte::Eliminar, QStringLiteral("TFormEdApuntes_eliminar"));
        // Fills the amount and concept, and picks the receiving account by its shown text.
        Editor<TFormEdTraspasos>(v, ModoApunte::Anadir, QStringLiteral("TFormEdTraspasos"), [](TFormEdTraspasos &e) {
            e.EditImporte()->setText(QStringLiteral("250"));
            e.EditConcepto()->setText(QStringLiteral("A la cuenta de ahorro"));
            e.LuCuentaRec()->setCurrentIndex(e.LuCuentaRec()->findText(QStringLiteral("Cuenta de ahorro")));
        });
    }
    // Undoes the setting made for the alternative-currency picture.
    o.FijarMonedaIniciada(false);
}
