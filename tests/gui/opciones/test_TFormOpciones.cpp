// Diálogo de opciones: comprobaciones de "Aceptar", traslado de la carpeta de
// datos, clave de acceso, "Inicializar", frecuencia de los periódicos y lo que
// llega a las opciones y a la ventana principal.
#include <fcntl.h>
#include <functional>
#include <linux/fs.h>
#include <memory>
#include <sys/ioctl.h>
#include <unistd.h>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "core/datos/BloqueoCarpeta.h"
#include "core/acceso/Cifrado.h"
#include "core/datos/FicherosDatos.h"
#include "core/opciones/Opciones.h"
#include "core/comun/Reloj.h"
#include "core/comun/UtilSistema.h"
#include "core/copias/CopiaSeguridad.h"
#include "core/datos/ApoyoDatos.h"
#include "core/datos/ModuloDatos2.h"
#include "gui/principal/Arranque.h"
#include "gui/comun/ComboBusqueda.h"
#include "gui/acceso/TFormEdClaveAcceso.h"
#include "gui/opciones/TFormOpciones.h"
#include "gui/acceso/TFormPassword.h"
#include "gui/principal/TFormPrincipal.h"
#include "gui/mantenimiento/TFormReindexarBd.h"
#include "support/CasosImportes.h"
#include "support/HuellaCarpeta.h"
#include "support/Respondedor.h"

using namespace velquin;
using velquin::pruebas::CarpetaProgramaTemporal;
using velquin::pruebas::DatosTemporales;
using velquin::pruebas::Respondedor;
using velquin::pruebas::CasosImportes;
using velquin::pruebas::tCasoImporte;
using velquin::pruebas::TeclearImporte;

namespace {

template <class T>
T *Hijo(QObject *padre, const char *nombre)
{
    // Searches every descendant by objectName; a missing control aborts the whole run through
    // qFatal, not just the current test.
    T *w = padre->findChild<T *>(QString::fromLatin1(nombre));
    if (!w)
        qFatal("No existe el control %s", nombre);
    return w;
}

// Ventana modal que una prueba espera ver aparecer.
struct Espera {
    // Class name of the awaited window, reported by TerminarEsperas when it never opened.
    const char *tipo = "";
    bool atendida = false;
    // Each wait owns its polling timer; the shared_ptr kept in Esperas() keeps it alive until
    // TerminarEsperas clears the list.
    std::unique_ptr<QTimer> reloj = std::make_unique<QTimer>();
};

std::vector<std::shared_ptr<Espera>> &Esperas()
{
    // Function-local static shared by all tests; TerminarEsperas empties it after each test.
    static std::vector<std::shared_ptr<Espera>> esperas;
    return esperas;
}

// Atiende la próxima ventana modal de tipo T que se abra (como lo haría el usuario).
// La espera dura hasta que aparece o hasta el final de la prueba, que falla si no apareció.
template <class T>
void AlAparecer(std::function<void(T *)> accion)
{
    auto espera = std::make_shared<Espera>();
    espera->tipo = T::staticMetaObject.className();
    // Raw pointer captured by the lambda; it stays valid while the Espera remains in Esperas().
    Espera *e = espera.get();
    // Polling every 5 ms works because a modal dialog runs its own event loop inside the call that
    // opens it, and this timer still fires in that loop.
    e->reloj->setInterval(5);
    QObject::connect(e->reloj.get(), &QTimer::timeout, [e, accion] {
        auto *v = qobject_cast<T *>(QApplication::activeModalWidget());
        // Ticks before a modal of type T is active do nothing, and once served the wait ignores
        // every later modal, so the action runs at most once.
        if (!v || e->atendida)
            return;
        // Marked and stopped before the action runs, because the action may itself open modals
        // whose nested event loops would fire this timer again.
        e->atendida = true;
        e->reloj->stop();
        (void)QTest::qWaitForWindowActive(v);
        accion(v);
    });
    e->reloj->start();
    Esperas().push_back(std::move(espera));
}

// Al final de cada prueba: ninguna espera sigue viva para la siguiente, y la
// prueba falla si alguna ventana esperada no llegó a abrirse.
QStringList TerminarEsperas()
{
    QStringList sinAbrir;
    for (const auto &e : Esperas()) {
        // Every timer is stopped before the list is cleared, so none fires during the next test.
        e->reloj->stop();
        if (!e->atendida)
            sinAbrir << QString::fromLatin1(e->tipo);
    }
    // Clearing destroys each Espera together with its timer.
    Esperas().clear();
    return sinAbrir;
}

void TeclearClave(TFormPassword *v, const QString &clave)
{
    // Each call is one attempt: the text is replaced and accept is clicked, so two calls make two
    // tries in the same dialog.
    v->EditPassword()->setText(clave);
    v->BtnAceptar()->click();
}

void TeclearClaveNueva(TFormEdClaveAcceso *v, const QString &clave)
{
    // Both fields get the same text, so the editor accepts the new key.
    v->EditClave1()->setText(clave);
    v->EditClave2()->setText(clave);
    v->BtnAceptar()->click();
}

QByteArray LeerFichero(const QString &ruta)
{
    QFile f(ruta);
    // A file that cannot be opened reads as empty, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Un fichero que nadie (ni el administrador) puede borrar mientras dura: marca de
// inmutable del sistema de ficheros, o carpeta sin escritura para un usuario corriente.
class FicheroInamovible {
public:
    // Dropping write permission on the folder blocks deletion for an ordinary user; if a probe
    // file can still be created there, as for an administrator, write permission is restored and
    // the file's immutable flag is set instead. m_activo reports whether either way works.
    explicit FicheroInamovible(const QString &ruta) : m_ruta(ruta), m_carpeta(QFileInfo(ruta).absolutePath())
    {
        QFile::setPermissions(m_carpeta, QFile::ReadOwner | QFile::ExeOwner);
        const QString prueba = m_carpeta + QStringLiteral("/prueba-escritura");
        QFile f(prueba);
        if (!f.open(QIODevice::WriteOnly)) {
            m_activo = true;
            return;
        }
        f.close();
        QFile::remove(prueba);
        // Write permission comes back before the flag is tried, so the folder is not left
        // read-only if marking fails.
        Permitir();
        m_activo = Marcar(true);
        m_marcado = m_activo;
    }
    // Releasing in the destructor lets the temporary folder be removed when the test ends.
    ~FicheroInamovible() { Soltar(); }
    bool Activo() const { return m_activo; }
    void Soltar()
    {
        // The immutable flag is cleared only if this object set it; permissions are restored in
        // both modes, and calling Soltar twice is harmless.
        if (m_marcado)
            Marcar(false);
        m_marcado = false;
        Permitir();
    }

private:
    void Permitir()
    {
        QFile::setPermissions(m_carpeta, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    bool Marcar(bool inmutable)
    {
        // The descriptor is closed on every path below, whether the flag calls succeed or not.
        const int fd = ::open(QFile::encodeName(m_ruta).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        int marcas = 0;
        bool bien = ::ioctl(fd, FS_IOC_GETFLAGS, &marcas) == 0;
        if (bien) {
            // Only the immutable bit is changed; every other flag read from the file is written
            // back as it was.
            marcas = inmutable ? (marcas | FS_IMMUTABLE_FL) : (marcas & ~FS_IMMUTABLE_FL);
            bien = ::ioctl(fd, FS_IOC_SETFLAGS, &marcas) == 0;
        }
        ::close(fd);
        return bien;
    }
    QString m_ruta, m_carpeta;
    // m_activo means deletion is blocked by either mode; m_marcado means the flag was set and must
    // be cleared on release.
    bool m_activo = false;
    bool m_marcado = false;
};

void EjecutarSql(const QString &carpeta, const QString &tabla, const QString &sql, const QVariantList &p = {})
{
    // A separate connection named Prueba, limited to one table, changes data in a folder that the
    // modules do not have open.
    tConexion c(QStringLiteral("Prueba"));
    c.FijarCarpeta(carpeta);
    c.FijarTablas({tabla});
    tUsoConexion uso(c);
    c.Ejecutar(sql, p);
}

QStringList FicherosDatos(const QString &carpeta)
{
    QStringList l;
    // Lists the files matching Bd*.* in the folder; an empty list is how the tests check that a
    // folder holds no data files.
    ListarFicheros(carpeta + QStringLiteral("/Bd*.*"), l);
    return l;
}

} // namespace

class PruebaOpciones : public QObject {
    Q_OBJECT

    std::unique_ptr<CarpetaProgramaTemporal> m_home;
    std::unique_ptr<DatosTemporales> m_datos;
    std::unique_ptr<TFormDatos> m_modulo;
    std::unique_ptr<TFormDatos2> m_modulo2;

    // Reads the stored key column from BdInformes, so tests can tell a saved key from one that is
    // only pending in memory.
    QString ClaveGuardada()
    {
        tUsoConexion uso(m_modulo->DbConfiguracion);
        return m_modulo->DbConfiguracion.ValorUnico(QStringLiteral("SELECT ClaveAcceso FROM BdInformes")).toString();
    }
    // The key is set and saved, so the test starts with a stored key, as after a real start-up.
    void FijarClaveInicial(const QString &clave)
    {
        m_modulo->FijarClaveAcceso(clave);
        m_modulo->GuardarClaveAcceso();
    }
    // Presses accept through the button found by name, running the same checks a user's click
    // would.
    static void Aceptar(TFormOpciones &v) { Hijo<QPushButton>(&v, "BtnAceptar")->click(); }

private Q_SLOTS:
    void initTestCase()
    {
        PrepararAplicacion();
        // Registers the help resource, so the `:/ayuda/tema_N.html` paths checked in
        // listasAyudaYTablas exist.
        Q_INIT_RESOURCE(ayuda);
    }

    void init()
    {
        // Each test starts with a fresh program folder and default options; the checks that no
        // options file exists rely on this.
        m_home = std::make_unique<CarpetaProgramaTemporal>();
        Opciones().PorDefecto(QSize(1024, 768));
        m_datos = std::make_unique<DatosTemporales>();
        // The options and the module point at the same temporary data folder.
        Opciones().FijarCarpetaDatos(m_datos->Carpeta());
        m_modulo = std::make_unique<TFormDatos>();
        m_modulo->FijarCarpetaDatos(m_datos->Carpeta());
        m_modulo->Iniciar();
        m_modulo2 = std::make_unique<TFormDatos2>();
    }
    void cleanup()
    {
        // Waits are finished before anything is released, and a window that was expected but never
        // opened fails the test.
        const QStringList sinAbrir = TerminarEsperas();
        if (!sinAbrir.isEmpty())
            QFAIL(qPrintable(QStringLiteral("No llegó a abrirse: ") + sinAbrir.join(QStringLiteral(", "))));
        m_modulo2.reset();
        m_modulo.reset();
        m_datos.reset();
        m_home.reset();
    }

    // ------------------------------------------------ Comprobaciones

    void comprobacionesDeAceptar_data()
    {
        // caso selects the bad input set up in the switch below; texto, tipo, pagina and foco are
        // the warning expected and the page and control the user is sent back to.
        QTest::addColumn<int>("caso");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("tipo");
        QTest::addColumn<int>("pagina");
        QTest::addColumn<QString>("foco");
        QTest::newRow("carpeta de datos vacía") << 0 << "Hay que especificiar una carpeta de datos." << int(AvisoAtencion)
                                                << int(TFormOpciones::PagGeneral) << "MemoCarpetaDatos";
        QTest::newRow("carpeta de datos que no existe")
            << 1 << "La carpeta de datos especificada no existe." << int(AvisoError) << int(TFormOpciones::PagGeneral)
            << "MemoCarpetaDatos";
        QTest::newRow("carpeta de datos que no cabe en las opciones")
            << 2
            << "No se puede utilizar la carpeta de datos especificada: su ruta debe tener como máximo 255 caracteres "
               "y solo puede contener letras y signos del alfabeto latino."
            << int(AvisoAtencion) << int(TFormOpciones::PagGeneral) << "MemoCarpetaDatos";
        QTest::newRow("carpeta de copias que no cabe en las opciones")
            << 3
            << "No se puede utilizar la carpeta para copias de seguridad especificada: su ruta debe tener como máximo "
               "255 caracteres y solo puede contener letras y signos del alfabeto latino."
            << int(AvisoAtencion) << int(TFormOpciones::PagCopiasSeg) << "MemoCarpetaCopias";
        QTest::newRow("moneda alternativa sin identificador")
            << 4 << "Falta el identificador de la moneda alternativa." << int(AvisoAtencion)
            << int(TFormOpciones::PagMoneda) << "EditIdentMonedaAlt";
        QTest::newRow("moneda alternativa sin factor")
            << 5 << "Falta el factor de conversión de la moneda alternativa." << int(AvisoAtencion)
            << int(TFormOpciones::PagMoneda) << "EditFactorConversion";
        // A frequency of "0" and an empty frequency are refused with the same message.
        QTest::newRow("frecuencia 0") << 6
                                      << "La frecuencia de los apuntes o traspasos periódicos debe ser mayor que cero."
                                      << int(AvisoAtencion) << int(TFormOpciones::PagPeriodicos)
                                      << "EditFrecuenciaPeriodicos";
        QTest::newRow("frecuencia vacía") << 7
                                          << "La frecuencia de los apuntes o traspasos periódicos debe ser mayor que "
                                             "cero."
                                          << int(AvisoAtencion) << int(TFormOpciones::PagPeriodicos)
                                          << "EditFrecuenciaPeriodicos";
    }
    void comprobacionesDeAceptar()
    {
        QFETCH(int, caso);
        QFETCH(QString, texto);
        QFETCH(int, tipo);
        QFETCH(int, pagina);
        QFETCH(QString, foco);
        // Snapshot of the option bytes, used to prove that a refused Aceptar changes nothing.
        const QByteArray antes = Opciones().Imagen();
        Respondedor r;
        // A single answer: exactly one warning is expected.
        r.Responder();
        TFormOpciones v;
        v.show();
        QVERIFY(QTest::qWaitForWindowActive(&v));
        auto *memoDatos = Hijo<QPlainTextEdit>(&v, "MemoCarpetaDatos");
        switch (caso) {
        case 0: memoDatos->clear(); break;
        // A path inside the temporary area that is never created.
        case 1: memoDatos->setPlainText(m_datos->Temporal(QStringLiteral("NoExiste"))); break;
        case 2: {
            // The folder exists, so only the rule on path length and Latin characters can refuse
            // its name.
            const QString carpeta = m_datos->Temporal(QStringLiteral("Данные"));
            QVERIFY(QDir().mkpath(carpeta));
            memoDatos->setPlainText(carpeta);
            break;
        }
        // The copies folder is not created; the expected warning is the rule on the name.
        case 3: Hijo<QPlainTextEdit>(&v, "MemoCarpetaCopias")->setPlainText(QStringLiteral("/tmp/Копии")); break;
        case 4:
        case 5:
            // Both cases turn on the alternative currency; case 4 leaves the identifier empty,
            // case 5 gives one, and both leave the factor empty.
            Hijo<QCheckBox>(&v, "CheckPresentarMonedaAlt")->setChecked(true);
            Hijo<QLineEdit>(&v, "EditIdentMonedaAlt")->setText(caso == 4 ? QString() : QStringLiteral("Pta"));
            Hijo<QLineEdit>(&v, "EditFactorConversion")->clear();
            break;
        default:
            // A period type is chosen first, because without one the frequency field is disabled
            // and emptied, as unidadDeFrecuencia checks.
            Hijo<tComboBusqueda>(&v, "LuTipoPeriodoPeriodicos")->FijarClave(30);
            Hijo<QLineEdit>(&v, "EditFrecuenciaPeriodicos")->setText(caso == 6 ? QStringLiteral("0") : QString());
            break;
        }
        Aceptar(v);

        QVERIFY(v.isVisible());
        // The dialog stays open with no result set.
        QCOMPARE(v.result(), 0);
        QCOMPARE(r.Avisos().size(), 1);
        QCOMPARE(r.Ultimo().texto, texto);
        QCOMPARE(r.Ultimo().titulo, QStringLiteral("Aviso Opciones"));
        QCOMPARE(r.Ultimo().tipo, tipo);
        QCOMPARE(r.Ultimo().botones, int(BotonesAceptar));
        // The dialog switches to the page holding the bad field and gives that field the focus.
        QCOMPARE(v.PcOpciones()->currentIndex(), pagina);
        QVERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->objectName(), foco);
        // Nada ha cambiado: ni las opciones ni los datos.
        QVERIFY(Opciones().Imagen() == antes);
        // No options file is written.
        QVERIFY(!QFile::exists(tOpciones::FicheroOpciones()));
        QCOMPARE(m_modulo->CarpetaDatos(), m_datos->Carpeta());
        // The data folder is left complete.
        QVERIFY(FicherosDatosQueFaltan(m_datos->Carpeta()).isEmpty());
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // ------------------------------------------------ Carpeta de datos

    void trasladoACarpetaVacia()
    {
        // An account created before the move must be found after it by its index, in the new
        // folder.
        const qint64 cuenta = pruebas::AnadirCuenta(*m_modulo, QStringLiteral("Cuenta de prueba"), Dinero::DesdeCentimos(12345));
        const QString antigua = m_datos->Carpeta();
        const QString nueva = m_datos->Temporal(QStringLiteral("Nueva"));
        QVERIFY(QDir().mkpath(nueva));

        // Una tabla que ya estaba abierta sigue abierta después, sobre la carpeta nueva.
        m_modulo->TblTiposPeriodicos.Abrir();

        Respondedor r;
        // The folder dialog is answered with the new path; the button then puts that path in the
        // memo.
        r.ResponderDialogo(nueva);
        {
            TFormOpciones v;
            v.show();
            Hijo<QToolButton>(&v, "BtnCarpetaBasesDatos")->click();
            QCOMPARE(r.Dialogos().size(), 1);
            QCOMPARE(r.Dialogos().first().titulo, QStringLiteral("Localización de los datos del programa"));
            // The folder dialog opens at the current data folder.
            QCOMPARE(r.Dialogos().first().inicial, antigua);
            QCOMPARE(Hijo<QPlainTextEdit>(&v, "MemoCarpetaDatos")->toPlainText(), nueva);
            Aceptar(v);
            QCOMPARE(v.result(), int(QDialog::Accepted));
        }
        QVERIFY(m_modulo->TblTiposPeriodicos.Activa());
        // The table opened before the move is still open, now on the new folder, with its 4
        // records.
        QCOMPARE(m_modulo->TblTiposPeriodicos.RecordCount(), 4);

        // Los catorce ficheros están en la nueva y ninguno en la antigua.
        QVERIFY(FicherosDatosQueFaltan(nueva).isEmpty());
        // After a successful move no data file is left in the old folder.
        QVERIFY(FicherosDatos(antigua).isEmpty());
        // Las tablas se leen de la carpeta nueva, también las de la agenda.
        QCOMPARE(FormDatos()->CarpetaDatos(), nueva);
        // The second module moves as well.
        QCOMPARE(FormDatos2()->CarpetaDatos(), nueva);
        QVERIFY(FormDatos()->TblCuentas.Activa());
        QVERIFY(FormDatos()->TblCuentas.Fichero().startsWith(nueva));
        QVERIFY(FormDatos()->TblCuentas.Locate(QStringLiteral("IndCuenta"), cuenta));
        QCOMPARE(FormDatos()->TblCuentas.Texto(QStringLiteral("Cuenta")), QStringLiteral("Cuenta de prueba"));
        QVERIFY(FormDatos()->TblContas.RecordCount() > 0);
        // Las opciones (en memoria y en el fichero) apuntan a la carpeta nueva.
        QCOMPARE(Opciones().CarpetaDatos(), nueva);
        // A separate tOpciones read from disk proves that the new folder was saved, not only set
        // in memory.
        tOpciones leidas;
        leidas.Cargar();
        QCOMPARE(leidas.CarpetaDatos(), nueva);
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    void copiaFallidaDejaLaCarpetaAntigua()
    {
        const qint64 cuenta = pruebas::AnadirCuenta(*m_modulo, QStringLiteral("Cuenta de prueba"), Dinero());
        const QString antigua = m_datos->Carpeta();
        const QString nueva = m_datos->Temporal(QStringLiteral("Nueva"));
        // Una carpeta con el nombre de una tabla impide copiar ese fichero.
        QVERIFY(QDir().mkpath(nueva + QStringLiteral("/BdInformes.dat")));

        Respondedor r;
        // One answer, for the copy error.
        r.Responder();
        TFormOpciones v;
        v.show();
        Hijo<QPlainTextEdit>(&v, "MemoCarpetaDatos")->setPlainText(nueva);
        Aceptar(v);

        // The dialog stays open after the failure.
        QVERIFY(v.isVisible());
        QCOMPARE(r.Ultimo().texto, QStringLiteral("Error al copiar los datos en la nueva carpeta de datos."));
        QCOMPARE(r.Ultimo().titulo, QStringLiteral("Aviso Opciones"));
        QCOMPARE(r.Ultimo().tipo, int(AvisoError));
        QCOMPARE(v.PcOpciones()->currentIndex(), int(TFormOpciones::PagGeneral));
        // La carpeta antigua sigue completa y en uso; en la nueva no queda ninguna copia.
        QVERIFY(FicherosDatosQueFaltan(antigua).isEmpty());
        QCOMPARE(FormDatos()->CarpetaDatos(), antigua);
        QVERIFY(FormDatos()->TblCuentas.Activa());
        QVERIFY(FormDatos()->TblCuentas.Locate(QStringLiteral("IndCuenta"), cuenta));
        // Files copied before the failure are removed from the new folder.
        QVERIFY(FicherosDatos(nueva).isEmpty());
        QCOMPARE(Opciones().CarpetaDatos(), antigua);
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Los datos copiados que no se pueden abrir en la carpeta nueva (un diario de
    // reversión ilegible en ella): se vuelve a la antigua y no queda ninguna copia.
    void nuevaCarpetaQueNoSeAbreVuelveALaAntigua()
    {
        const qint64 cuenta = pruebas::AnadirCuenta(*m_modulo, QStringLiteral("Cuenta de prueba"), Dinero());
        const QString antigua = m_datos->Carpeta();
        const QString nueva = m_datos->Temporal(QStringLiteral("Nueva"));
        // A directory at the journal's path makes the copied data fail to open in the new folder.
        QVERIFY(QDir().mkpath(nueva + QStringLiteral("/BdCuentas.dat-journal")));

        Respondedor r;
        r.Responder();
        TFormOpciones v;
        v.show();
        Hijo<QPlainTextEdit>(&v, "MemoCarpetaDatos")->setPlainText(nueva);
        Aceptar(v);

        QVERIFY(v.isVisible());
        QCOMPARE(r.Ultimo().texto, QStringLiteral("Error al abrir los datos en la nueva carpeta de datos."));
        QCOMPARE(r.Ultimo().tipo, int(AvisoError));
        QCOMPARE(v.PcOpciones()->currentIndex(), int(TFormOpciones::PagGeneral));
        QVERIFY(FicherosDatosQueFaltan(antigua).isEmpty());
        QCOMPARE(FormDatos()->CarpetaDatos(), antigua);
        QVERIFY(FormDatos()->TblCuentas.Activa());
        QVERIFY(FormDatos()->TblCuentas.Locate(QStringLiteral("IndCuenta"), cuenta));
        QVERIFY(FicherosDatos(nueva).isEmpty());
        QCOMPARE(Opciones().CarpetaDatos(), antigua);
        // No options file is written either.
        QVERIFY(!QFile::exists(tOpciones::FicheroOpciones()));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // La carpeta antigua no se puede vaciar: los datos ya están (y siguen) en la
    // nueva, se avisa, y un segundo Aceptar guarda las opciones con la nueva.
    void antiguaQueNoSeVaciaSigueEnLaNueva()
    {
        const qint64 cuenta = pruebas::AnadirCuenta(*m_modulo, QStringLiteral("Cuenta de prueba"), Dinero());
        const QString antigua = m_datos->Carpeta();
        const QString nueva = m_datos->Temporal(QStringLiteral("Nueva"));
        QVERIFY(QDir().mkpath(nueva));
        // Un fichero de la antigua que no se deja borrar.
        FicheroInamovible fijo(antigua + QStringLiteral("/BdAgenda.dat"));
        // Where neither the folder permissions nor the immutable flag can block deletion, the test
        // is skipped.
        if (!fijo.Activo())
            QSKIP("No se puede impedir el borrado de un fichero en este sistema");

        Respondedor r;
        r.Responder();
        TFormOpciones v;
        v.show();
        Hijo<QPlainTextEdit>(&v, "MemoCarpetaDatos")->setPlainText(nueva);
        Aceptar(v);

        // After the first Aceptar the data is already in the new folder and the options in memory
        // point at it, but the dialog stays open with the error.
        QVERIFY(v.isVisible());
        QCOMPARE(r.Ultimo().texto, QStringLiteral("Error al borrar los datos en la antigua carpeta de datos."));
        QCOMPARE(r.Ultimo().tipo, int(AvisoError));
        QVERIFY(FicherosDatosQueFaltan(nueva).isEmpty());
        QCOMPARE(FormDatos()->CarpetaDatos(), nueva);
        QVERIFY(FormDatos()->TblCuentas.Fichero().startsWith(nueva));
        QVERIFY(FormDatos()->TblCuentas.Locate(QStringLiteral("IndCuenta"), cuenta));
        QCOMPARE(Opciones().CarpetaDatos(), nueva);

        // The file is released before the second Aceptar, which closes the dialog and writes the
        // options file.
        fijo.Soltar();
        Aceptar(v);
        QCOMPARE(v.result(), int(QDialog::Accepted));
        tOpciones leidas;
        leidas.Cargar();
        QCOMPARE(leidas.CarpetaDatos(), nueva);
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Una carpeta que ya tiene datos (otra casa, una copia en una memoria USB): sus
    // datos nunca se pierden. Se ofrece abrirlos (los actuales se quedan donde
    // están), sustituirlos tras una copia de seguridad que se nombra, o nada.
    void carpetaConDatos_data()
    {
        QTest::addColumn<int>("respuesta");
        QTest::newRow("abrir sus datos") << 0;
        QTest::newRow("sustituirlos") << 1;
        QTest::newRow("cancelar") << 2;
    }
    void carpetaConDatos()
    {
        QFETCH(int, respuesta);
        // A fixed clock puts 5-Mar-2024 in the expected backup name below.
        FijarAhora(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
        const QString antigua = m_datos->Carpeta();
        const qint64 cuenta = pruebas::AnadirCuenta(*m_modulo, QStringLiteral("Cuenta de esta casa"), Dinero());
        // A second data folder with complete data of its own; renaming every conta there to "La
        // otra casa" shows which data ends up open.
        DatosTemporales otraCasa;
        const QString nueva = otraCasa.Carpeta();
        EjecutarSql(nueva, QStringLiteral("BdContas"), QStringLiteral("UPDATE BdContas SET Conta = 'La otra casa'"));
        const QString copias = m_datos->Temporal(QStringLiteral("Copias"));
        QVERIFY(QDir().mkpath(copias));
        // Backups are written to this folder, so the files listed in it after Aceptar are those
        // made by the move.
        Opciones().FijarCarpetaCopias(copias);
        // Fingerprints of both folders taken beforehand, used to prove a folder was left
        // untouched.
        const QByteArray huellaAntigua = pruebas::HuellaCarpeta(antigua);
        const QByteArray huellaNueva = pruebas::HuellaCarpeta(nueva);

        Respondedor r;
        // The index picks a button of the question: 0 opens the folder's data, 1 replaces it, 2
        // cancels.
        r.ResponderEleccion(respuesta);
        TFormOpciones v;
        v.show();
        Hijo<QPlainTextEdit>(&v, "MemoCarpetaDatos")->setPlainText(nueva);
        Aceptar(v);

        const PeticionAviso pregunta = r.Avisos().first();
        QCOMPARE(pregunta.eleccion, QStringList({QStringLiteral("A&brir los datos de esa carpeta"),
                                                 QStringLiteral("&Sustituirlos por los datos actuales"),
                                                 QStringLiteral("&Cancelar")}));
        // The default button is cancel, index 2.
        QCOMPARE(pregunta.porDefecto, 2);
        QCOMPARE(pregunta.titulo, QStringLiteral("Aviso Opciones"));
        // The backup folder is listed right after Aceptar, to check which answers made a backup.
        const QStringList hechas = QDir(copias).entryList(QDir::Files);
        // The name is built from the date fixed above.
        const QString copia = copias + QStringLiteral("/Velquin Casa Datos 5-Mar-2024 (Datos).bck");
        // The question names both folders and counts the entries already in the new one (none
        // here).
        QVERIFY2(pregunta.texto.startsWith(QStringLiteral("La carpeta \"%1\" ya contiene datos del programa (0 apuntes)."
                                                          "\r\rAbrir los datos de esa carpeta: el programa pasa a usar "
                                                          "esos datos; los actuales se quedan como están en \"%2\".")
                                               .arg(nueva, antigua)),
                 qPrintable(pregunta.texto));
        QVERIFY2(pregunta.texto.contains(QStringLiteral("antes se guarda una copia de seguridad de los datos de esa "
                                                        "carpeta en \"%1\"")
                                             .arg(copia)),
                 qPrintable(pregunta.texto));

        switch (respuesta) {
        case 0: {
            // Los datos de la otra casa, abiertos; los de esta, intactos donde estaban.
            QCOMPARE(v.result(), int(QDialog::Accepted));
            QCOMPARE(FormDatos()->CarpetaDatos(), nueva);
            QCOMPARE(FormDatos2()->CarpetaDatos(), nueva);
            QVERIFY(FormDatos()->TblContas.Locate(QStringLiteral("Conta"), QStringLiteral("La otra casa")));
            QVERIFY(!FormDatos()->TblCuentas.Locate(QStringLiteral("IndCuenta"), cuenta));
            // Opening the other data leaves the current folder exactly as it was.
            QCOMPARE(pruebas::HuellaCarpeta(antigua), huellaAntigua);
            QVERIFY(hechas.isEmpty());
            // The folder lock moves to the folder now in use.
            QCOMPARE(BloqueoDatos().Carpeta(), nueva);
            tOpciones leidas;
            leidas.Cargar();
            QCOMPARE(leidas.CarpetaDatos(), nueva);
            break;
        }
        case 1: {
            // Los datos actuales en la carpeta nueva; los que tenía, en la copia nombrada.
            QCOMPARE(v.result(), int(QDialog::Accepted));
            QCOMPARE(hechas, QStringList{QFileInfo(copia).fileName()});
            QCOMPARE(FormDatos()->CarpetaDatos(), nueva);
            QVERIFY(FormDatos()->TblCuentas.Locate(QStringLiteral("IndCuenta"), cuenta));
            // Replacing moves the current data to the new folder and empties the old one.
            QVERIFY(FicherosDatos(antigua).isEmpty());
            // To prove the backup holds the other folder's data, it is restored into a third
            // temporary folder and read there with its own connection.
            DatosTemporales recuperados;
            {
                tRestauracion restauracion(copia, recuperados.Carpeta());
                QVERIFY(restauracion.LeerConfiguracionCopia().bien);
                QVERIFY(restauracion.Restaurar().bien);
            }
            tConexion c(QStringLiteral("Recuperados"));
            c.FijarCarpeta(recuperados.Carpeta());
            c.FijarTablas({QStringLiteral("BdContas")});
            tUsoConexion uso(c);
            QCOMPARE(c.ValorUnico(QStringLiteral("SELECT Conta FROM BdContas")).toString(), QStringLiteral("La otra casa"));
            break;
        }
        default:
            // Nada cambia en ninguna de las dos carpetas.
            QVERIFY(v.isVisible());
            QCOMPARE(FormDatos()->CarpetaDatos(), antigua);
            QCOMPARE(pruebas::HuellaCarpeta(antigua), huellaAntigua);
            QCOMPARE(pruebas::HuellaCarpeta(nueva), huellaNueva);
            QVERIFY(hechas.isEmpty());
            QCOMPARE(Opciones().CarpetaDatos(), antigua);
            break;
        }
        FijarAhora(QDateTime());
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Los datos de otra carpeta con clave de acceso no se abren sin su clave.
    void abrirDatosConClavePideLaSuya()
    {
        const QString antigua = m_datos->Carpeta();
        DatosTemporales otraCasa;
        const QString nueva = otraCasa.Carpeta();
        // The other folder stores the digest of its key, as a saved key would be stored.
        EjecutarSql(nueva, QStringLiteral("BdInformes"), QStringLiteral("UPDATE BdInformes SET ClaveAcceso = ?1"),
                    {ResumenClave(QStringLiteral("OtraCasa1"))});
        // Two rounds: the first types two wrong keys, the second types the right one.
        for (const bool sabida : {false, true}) {
            Respondedor r;
            r.ResponderEleccion(0);
            // Each wrong key produces one warning, and after two wrong attempts the test expects
            // the old folder to stay in use.
            if (!sabida)
                r.Responder().Responder(); // dos avisos de clave incorrecta
            TFormOpciones v;
            v.show();
            AlAparecer<TFormPassword>([sabida](TFormPassword *p) {
                if (sabida) {
                    TeclearClave(p, QStringLiteral("OtraCasa1"));
                    return;
                }
                TeclearClave(p, QStringLiteral("otracasa1"));
                TeclearClave(p, QStringLiteral("Antigua"));
            });
            Hijo<QPlainTextEdit>(&v, "MemoCarpetaDatos")->setPlainText(nueva);
            Aceptar(v);
            QCOMPARE(FormDatos()->CarpetaDatos(), sabida ? nueva : antigua);
            // A wrong key closes the options dialog as rejected.
            QCOMPARE(v.result(), int(sabida ? QDialog::Accepted : QDialog::Rejected));
            // A key is in force only after opening the other folder's data, because the current
            // data has none.
            QCOMPARE(FormDatos()->HayClaveAcceso(), sabida);
            // Tables are open in both outcomes.
            QVERIFY(FormDatos()->TblContas.Activa());
            QVERIFY2(r.Completo(), qPrintable(r.Informe()));
        }
    }

    // Una carpeta que usa otro programa no se toca: se dice quién la tiene.
    void carpetaEnUsoPorOtroPrograma()
    {
        const QString antigua = m_datos->Carpeta();
        const QString nueva = m_datos->Temporal(QStringLiteral("Nueva"));
        QVERIFY(QDir().mkpath(nueva));
        // A separate lock object takes the new folder, as another running program would.
        tBloqueoCarpeta otro;
        QCOMPARE(otro.Tomar(nueva), tBloqueoCarpeta::Resultado::Tomado);
        Respondedor r;
        r.Responder();
        TFormOpciones v;
        v.show();
        Hijo<QPlainTextEdit>(&v, "MemoCarpetaDatos")->setPlainText(nueva);
        Aceptar(v);
        QVERIFY(v.isVisible());
        // Only the start of the message is checked: the folder and the opening of the holder's
        // name.
        QVERIFY2(r.Ultimo().texto.startsWith(QStringLiteral("La carpeta de datos \"%1\" está en uso por el programa «")
                                                 .arg(nueva)),
                 qPrintable(r.Ultimo().texto));
        QCOMPARE(FormDatos()->CarpetaDatos(), antigua);
        QVERIFY(FicherosDatos(nueva).isEmpty());
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    void mismaCarpetaConOtroNombreNoBorraNada()
    {
        const QString antigua = m_datos->Carpeta();
        const QString enlace = m_datos->Temporal(QStringLiteral("Enlace"));
        // A symbolic link naming the current data folder.
        QVERIFY(QFile::link(antigua, enlace));

        // No answers are registered, so any warning fails the test.
        Respondedor r;
        TFormOpciones v;
        v.show();
        Hijo<QPlainTextEdit>(&v, "MemoCarpetaDatos")->setPlainText(enlace);
        Aceptar(v);

        QCOMPARE(v.result(), int(QDialog::Accepted));
        QVERIFY(FicherosDatosQueFaltan(antigua).isEmpty());
        QVERIFY(FormDatos()->TblContas.Activa());
        QVERIFY(FormDatos()->TblContas.RecordCount() > 0);
        // The options keep the path as typed, the link, while the data files are still in the
        // original folder.
        QCOMPARE(Opciones().CarpetaDatos(), enlace);
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // ------------------------------------------------ Clave de acceso

    void introducirClave()
    {
        Respondedor r;
        TFormOpciones v;
        v.show();
        auto *modificar = Hijo<QPushButton>(&v, "BtnModificarClave");
        auto *eliminar = Hijo<QPushButton>(&v, "BtnEliminarClave");
        QCOMPARE(modificar->text(), QStringLiteral("Introducir cla&ve de acceso"));
        // Delete is disabled while there is no key.
        QVERIFY(!eliminar->isEnabled());

        // Lo que la clave protege y lo que no, aquí y en el editor.
        QVERIFY(Hijo<QLabel>(&v, "LblAlcanceClave")->text().contains(QStringLiteral("no cifra la carpeta de datos")));
        // Sin clave no se pide nada antes del editor.
        AlAparecer<TFormEdClaveAcceso>([](TFormEdClaveAcceso *e) {
            QCOMPARE(e->windowTitle(), QStringLiteral("Editar clave de acceso"));
            QCOMPARE(e->findChild<QLabel *>(QStringLiteral("LblAlcanceClave"))->text(), TextoAlcanceClaveAcceso());
            TeclearClaveNueva(e, QStringLiteral("Casa2026"));
        });
        modificar->click();
        QCOMPARE(modificar->text(), QStringLiteral("Mo&dificar clave de acceso"));
        QCOMPARE(modificar->toolTip(), QStringLiteral("Modificar la clave de acceso al programa"));
        QVERIFY(eliminar->isEnabled());
        // The module has no key yet: the new key is applied only when the dialog is accepted.
        QVERIFY(!m_modulo->HayClaveAcceso()); // pendiente hasta "Aceptar"

        Aceptar(v);
        QCOMPARE(v.result(), int(QDialog::Accepted));
        const QString resumen = m_modulo->ClaveAcceso();
        // Only a digest is kept, in memory and in BdInformes, and it matches the typed key.
        QVERIFY(EsResumenClave(resumen));
        QVERIFY(ClaveCoincide(QStringLiteral("Casa2026"), resumen));
        QCOMPARE(ClaveGuardada(), resumen);
        QVERIFY(!ClaveGuardada().contains(QStringLiteral("Casa2026")));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    void cambiarClave_data()
    {
        QTest::addColumn<bool>("aceptar");
        QTest::newRow("aceptada") << true;
        QTest::newRow("cancelada") << false;
    }
    void cambiarClave()
    {
        QFETCH(bool, aceptar);
        FijarClaveInicial(QStringLiteral("Antigua1"));
        const QString anterior = m_modulo->ClaveAcceso();
        Respondedor r;
        TFormOpciones v;
        v.show();
        auto *modificar = Hijo<QPushButton>(&v, "BtnModificarClave");
        QCOMPARE(modificar->text(), QStringLiteral("Modificar cla&ve de acceso"));
        QVERIFY(Hijo<QPushButton>(&v, "BtnEliminarClave")->isEnabled());

        // Primero la clave actual, después la nueva.
        AlAparecer<TFormPassword>([](TFormPassword *p) {
            QCOMPARE(p->windowTitle(), QStringLiteral("Introducir clave de acceso"));
            // The editor's wait is registered inside the password dialog's action, before the key
            // is typed, because the correct key opens the editor from within that click.
            AlAparecer<TFormEdClaveAcceso>(
                [](TFormEdClaveAcceso *e) { TeclearClaveNueva(e, QStringLiteral("Nueva123")); });
            TeclearClave(p, QStringLiteral("Antigua1"));
        });
        modificar->click();
        QCOMPARE(modificar->text(), QStringLiteral("Mo&dificar clave de acceso"));

        if (aceptar) {
            Aceptar(v);
            QVERIFY(ClaveCoincide(QStringLiteral("Nueva123"), m_modulo->ClaveAcceso()));
            QVERIFY(!ClaveCoincide(QStringLiteral("Antigua1"), m_modulo->ClaveAcceso()));
            QCOMPARE(ClaveGuardada(), m_modulo->ClaveAcceso());
        } else {
            Hijo<QPushButton>(&v, "BtnCancelar")->click();
            // Cancelling discards the new key, both in memory and in the stored value.
            QCOMPARE(m_modulo->ClaveAcceso(), anterior);
            QCOMPARE(ClaveGuardada(), anterior);
        }
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    void claveActualIncorrectaNoDejaCambiarla()
    {
        FijarClaveInicial(QStringLiteral("Antigua1"));
        const QString anterior = m_modulo->ClaveAcceso();
        Respondedor r;
        r.Responder().Responder(); // dos avisos de clave incorrecta
        TFormOpciones v;
        v.show();
        AlAparecer<TFormPassword>([](TFormPassword *p) {
            TeclearClave(p, QStringLiteral("antigua1"));
            TeclearClave(p, QStringLiteral("otra"));
        });
        Hijo<QPushButton>(&v, "BtnModificarClave")->click();
        // Two wrong attempts leave no key change pending.
        QVERIFY(!v.ClaveCambiada());
        QCOMPARE(r.Textos(), QStringList(2, QStringLiteral("La clave de acceso no es correcta.")));
        // Accepting afterwards keeps the old key.
        Aceptar(v);
        QCOMPARE(m_modulo->ClaveAcceso(), anterior);
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    void eliminarClave()
    {
        FijarClaveInicial(QStringLiteral("Antigua1"));
        Respondedor r;
        // Yes to the confirmation; the current key is asked for first through the password dialog.
        r.Responder(true);
        TFormOpciones v;
        v.show();
        AlAparecer<TFormPassword>([](TFormPassword *p) { TeclearClave(p, QStringLiteral("Antigua1")); });
        auto *eliminar = Hijo<QPushButton>(&v, "BtnEliminarClave");
        eliminar->click();
        QCOMPARE(r.Ultimo().titulo, QStringLiteral("Eliminar clave acceso"));
        QCOMPARE(r.Ultimo().texto, QStringLiteral("¿Desea eliminar la clave de acceso al programa?"));
        QCOMPARE(r.Ultimo().tipo, int(AvisoConfirmacion));
        QCOMPARE(r.Ultimo().botones, int(BotonesSiNo));
        // The second button, No, is the default.
        QVERIFY(r.Ultimo().segundoPorDefecto);
        QCOMPARE(Hijo<QPushButton>(&v, "BtnModificarClave")->text(), QStringLiteral("I&ntroducir clave de acceso"));
        QVERIFY(!eliminar->isEnabled());

        Aceptar(v);
        QCOMPARE(v.result(), int(QDialog::Accepted));
        QVERIFY(m_modulo->ClaveAcceso().isEmpty());
        QVERIFY(ClaveGuardada().isEmpty());
        // El próximo arranque no pide nada.
        m_modulo->LeerConfiguracion();
        QVERIFY(!m_modulo->HayClaveAcceso());
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // ------------------------------------------------ Inicializar

    void inicializarYCancelarNoCambiaNada()
    {
        // Values away from the defaults, so an applied reset would be visible.
        Opciones().FijarDiasRecordatorio(30);
        Opciones().FijarTipoPeriodo(30);
        Opciones().FijarFrecuencia(2);
        const QByteArray antes = Opciones().Imagen();
        Respondedor r;
        // No to the first reset, yes to the second.
        r.Responder(false).Responder(true);
        TFormOpciones v;
        v.show();
        auto *filtroAnio = Hijo<QCheckBox>(&v, "CheckFiltroFechaAnio");
        auto *dias = Hijo<QLineEdit>(&v, "EditDiasAvisoCopiaseg");
        auto *frecuencia = Hijo<QLineEdit>(&v, "EditFrecuenciaPeriodicos");
        QVERIFY(!filtroAnio->isChecked());
        QCOMPARE(frecuencia->text(), QStringLiteral("2"));

        // "No": los controles no cambian.
        Hijo<QPushButton>(&v, "BtnInicializar")->click();
        QCOMPARE(r.Ultimo().titulo, QStringLiteral("Opciones por defecto"));
        QCOMPARE(r.Ultimo().texto, QStringLiteral("Se van a inicializar las opciones a sus\rvalores por defecto. "
                                                  "¿Desea continuar?"));
        QVERIFY(r.Ultimo().segundoPorDefecto);
        QVERIFY(!filtroAnio->isChecked());
        QCOMPARE(dias->text(), QStringLiteral("30"));

        // "Sí": los controles toman los valores por defecto (año actual y fecha en las copias, activados).
        Hijo<QPushButton>(&v, "BtnInicializar")->click();
        QVERIFY(filtroAnio->isChecked());
        QVERIFY(Hijo<QCheckBox>(&v, "CheckFechaCopiaSeg")->isChecked());
        QCOMPARE(dias->text(), QStringLiteral("10"));
        // The reset also puts the default data folder in the memo; the dialog is cancelled, so no
        // move happens.
        QCOMPARE(Hijo<QPlainTextEdit>(&v, "MemoCarpetaDatos")->toPlainText(), tOpciones::CarpetaDatosPorDefecto());
        // No period type (-1), so the frequency field is disabled.
        QCOMPARE(Hijo<tComboBusqueda>(&v, "LuTipoPeriodoPeriodicos")->Clave(), qint64(-1));
        QVERIFY(!frecuencia->isEnabled());
        QVERIFY(!Hijo<tComboBusqueda>(&v, "LuGrupo")->isEnabled());
        QVERIFY(!Hijo<QCheckBox>(&v, "CheckPresentarMonedaAlt")->isChecked());
        QCOMPARE(Hijo<QLineEdit>(&v, "EditIdentMonedaAlt")->text(), DetectarMonedaAlternativa().simbolo);

        // Cancelling discards the reset: the option bytes, the options file and the data folder
        // stay as before.
        Hijo<QPushButton>(&v, "BtnCancelar")->click();
        QCOMPARE(v.result(), int(QDialog::Rejected));
        QVERIFY(Opciones().Imagen() == antes);
        QVERIFY(!QFile::exists(tOpciones::FicheroOpciones()));
        QCOMPARE(m_modulo->CarpetaDatos(), m_datos->Carpeta());
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // ------------------------------------------------ Periódicos

    void unidadDeFrecuencia_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("unidad");
        // Rows pair a period type key (10, 20, 30, 40 or -1) with a frequency and the unit
        // expected next to it; the number decides singular or plural, and empty counts as plural,
        // giving "meses".
        QTest::newRow("un mes") << 30 << "1" << "mes";
        QTest::newRow("dos meses") << 30 << "2" << "meses";
        QTest::newRow("meses sin número") << 30 << "" << "meses";
        QTest::newRow("un día") << 10 << "1" << "día";
        QTest::newRow("tres semanas") << 20 << "3" << "semanas";
        QTest::newRow("un año") << 40 << "1" << "año";
        QTest::newRow("sin tipo") << -1 << "5" << "";
    }
    void unidadDeFrecuencia()
    {
        QFETCH(int, tipo);
        QFETCH(QString, texto);
        QFETCH(QString, unidad);
        TFormOpciones v;
        auto *lista = Hijo<tComboBusqueda>(&v, "LuTipoPeriodoPeriodicos");
        auto *frecuencia = Hijo<QLineEdit>(&v, "EditFrecuenciaPeriodicos");
        // Type 30 is set first so the field is enabled to take the text, then the row's type is
        // applied.
        lista->FijarClave(30);
        frecuencia->setText(texto);
        lista->FijarClave(tipo);
        QCOMPARE(Hijo<QLabel>(&v, "LblFrecuencia2")->text(), unidad);
        // Sin tipo de periodo no hay frecuencia que escribir.
        QCOMPARE(frecuencia->isEnabled(), tipo >= 0);
        if (tipo < 0)
            QVERIFY(frecuencia->text().isEmpty());
    }

    // ------------------------------------------------ Guardar

    void aceptarGuardaLosControles()
    {
        Respondedor r;
        TFormOpciones v;
        v.show();
        Hijo<QCheckBox>(&v, "CheckPresentarBotones")->setChecked(false);
        Hijo<QCheckBox>(&v, "CheckArrancarIconizado")->setChecked(true);
        Hijo<QPlainTextEdit>(&v, "MemoCarpetaCopias")->setPlainText(QStringLiteral("/media/copias"));
        // An empty field is saved as the default, 10.
        Hijo<QLineEdit>(&v, "EditDiasAvisoCopiaseg")->clear();
        Hijo<tComboBusqueda>(&v, "LuTipoOperacion")->FijarClave(0);
        Hijo<tComboBusqueda>(&v, "LuClase")->FijarClave(1);
        auto *grupo = Hijo<tComboBusqueda>(&v, "LuGrupo");
        QVERIFY(grupo->isEnabled());
        QVERIFY(grupo->count() > 0);
        // The last group of class 1 is chosen, and its key is kept to compare with what is saved.
        grupo->setCurrentIndex(grupo->count() - 1);
        const qint64 claveGrupo = grupo->Clave();
        Hijo<QLineEdit>(&v, "EditConceptoTraspasos")->setText(QStringLiteral("Ahorro mensual"));
        // An empty field is saved as 0.
        Hijo<QLineEdit>(&v, "EditDiasTraspasos")->clear();
        Hijo<tComboBusqueda>(&v, "LuTipoPeriodoPeriodicos")->FijarClave(20);
        Hijo<QLineEdit>(&v, "EditFrecuenciaPeriodicos")->setText(QStringLiteral("3"));
        Hijo<QCheckBox>(&v, "CheckPresentarMonedaAlt")->setChecked(true);
        Hijo<QLineEdit>(&v, "EditIdentMonedaAlt")->setText(QStringLiteral("Pta"));
        // No decimals chosen (-1) is saved as 2.
        Hijo<QComboBox>(&v, "CbDecimalesMonedaAlt")->setCurrentIndex(-1);
        // The comma is the decimal separator: "166,386" is saved as 166.386.
        Hijo<QLineEdit>(&v, "EditFactorConversion")->setText(QStringLiteral("166,386"));
        Hijo<QCheckBox>(&v, "CheckNotasAgenda")->setChecked(true);
        auto *cifrar = Hijo<QCheckBox>(&v, "CheckCifrarCopias");
        QCOMPARE(cifrar->text(), QStringLiteral("Cifrar las copias de seguridad"));
        QVERIFY(!cifrar->isChecked());
        cifrar->setChecked(true);
        Aceptar(v);
        QCOMPARE(v.result(), int(QDialog::Accepted));

        const tOpciones &o = Opciones();
        QVERIFY(!o.MostrarBarraPrincipal());
        QVERIFY(o.ArrancarEnBandeja());
        QCOMPARE(o.CarpetaCopias(), QStringLiteral("/media/copias"));
        QCOMPARE(o.DiasRecordatorio(), 10); // vacío: el valor por defecto
        QCOMPARE(o.TipoOperacionApuntes(), 0);
        QCOMPARE(o.ClaseApuntes(), 1);
        QCOMPARE(qint64(o.GrupoApuntes()), claveGrupo);
        QCOMPARE(o.ContaApuntes(), -1);
        QCOMPARE(o.ConceptoTraspasos(), QStringLiteral("Ahorro mensual"));
        QCOMPARE(o.DiasTraspaso(), 0);
        QCOMPARE(o.TipoPeriodo(), 20);
        QCOMPARE(o.Frecuencia(), 3);
        QVERIFY(o.PresentarMonedaAlternativa());
        QCOMPARE(o.SimboloMonedaAlternativa(), QStringLiteral("Pta"));
        QCOMPARE(o.DecimalesMonedaAlternativa(), 2); // sin decimales elegidos
        QCOMPARE(o.FactorMonedaAlternativa(), 166.386);
        QVERIFY(o.NotasAgenda());
        QVERIFY(!o.NotasApuntes());
        QVERIFY(o.CifrarCopias());
        // The flag is stored as byte 1 at its fixed position in the option bytes.
        QCOMPARE(quint8(o.Imagen()[PosOpc::CifrarCopias]), quint8(1));
        QVERIFY(o.MonedaIniciada());
        QVERIFY(o.NotasIniciadas());
        // El fichero tiene lo mismo que la memoria y la calculadora convierte a pesetas.
        tOpciones leidas;
        leidas.Cargar();
        // The file read back matches the options in memory byte for byte.
        QVERIFY(leidas.Imagen() == o.Imagen());
        QCOMPARE(InfoCalculadora().texto2, QStringLiteral("Pta"));
        QCOMPARE(InfoCalculadora().factor, 166.386);
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // El factor de conversión tecleado con puntos de miles se guarda como se lee en
    // España; uno mal escrito se niega diciendo cómo se ha leído, también con la
    // moneda alternativa sin presentar (no se guarda un 0 sin decir nada).
    void factorDeConversionConMiles()
    {
        // Each case runs with the alternative currency shown and not shown, so the factor is
        // checked either way.
        for (const bool presentar : {true, false}) {
            for (const tCasoImporte &c : CasosImportes()) {
                const QString teclas = QString::fromUtf8(c.teclas);
                // Options are reset for each case, since an earlier case may have saved a factor.
                Opciones().PorDefecto(QSize(1024, 768));
                Opciones().FijarCarpetaDatos(m_datos->Carpeta());
                const QByteArray antes = Opciones().Imagen();
                Respondedor r;
                if (c.aviso)
                    r.Responder();
                TFormOpciones v;
                v.show();
                QVERIFY(QTest::qWaitForWindowActive(&v));
                auto *presentarAlt = Hijo<QCheckBox>(&v, "CheckPresentarMonedaAlt");
                presentarAlt->setChecked(true);
                Hijo<QLineEdit>(&v, "EditIdentMonedaAlt")->setText(QStringLiteral("Pta"));
                TeclearImporte(Hijo<QLineEdit>(&v, "EditFactorConversion"), teclas);
                // The checkbox is set only after typing, so the factor is typed with the field
                // enabled and checked even when the currency is not shown.
                presentarAlt->setChecked(presentar);
                Aceptar(v);
                if (c.aviso) {
                    QVERIFY(v.isVisible());
                    QCOMPARE(r.Ultimo().titulo, QStringLiteral("Aviso Opciones"));
                    QVERIFY2(r.Ultimo().texto.startsWith(QString::fromUtf8(c.aviso)), qPrintable(r.Ultimo().texto));
                    QCOMPARE(v.PcOpciones()->currentIndex(), int(TFormOpciones::PagMoneda));
                    QVERIFY(Opciones().Imagen() == antes);
                    // Rejected by hand, so the dialog left open by the warning is closed before
                    // the next case.
                    v.reject();
                } else {
                    QCOMPARE(v.result(), int(QDialog::Accepted));
                    // The expected factor is diezmilesimas / 10000; for example, 1663860 gives
                    // 166.386.
                    QCOMPARE(Opciones().FactorMonedaAlternativa(), double(c.diezmilesimas) / 10000);
                }
                QVERIFY2(r.Completo(), qPrintable(r.Informe()));
            }
        }
    }

    void frecuenciaSinTipoSeGuardaComoUno()
    {
        // Frequency 7 is stored, but with no period type the field shows empty, and accepting
        // saves 1.
        Opciones().FijarFrecuencia(7);
        Respondedor r;
        TFormOpciones v;
        v.show();
        QVERIFY(Hijo<QLineEdit>(&v, "EditFrecuenciaPeriodicos")->text().isEmpty());
        Aceptar(v);
        QCOMPARE(v.result(), int(QDialog::Accepted));
        QCOMPARE(Opciones().Frecuencia(), 1);
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    void falloAlGuardarNoCambiaNada()
    {
        // Una carpeta en el lugar del fichero de opciones impide guardarlo.
        QVERIFY(QDir().mkpath(tOpciones::FicheroOpciones()));
        // Snapshot taken after a directory was made at the options file's path, so that file
        // cannot be written.
        const QByteArray antes = Opciones().Imagen();
        Respondedor r;
        r.Responder();
        TFormOpciones v;
        v.show();
        QVERIFY(QTest::qWaitForWindowActive(&v));
        // A new key is made pending, to check that it is discarded when saving fails.
        AlAparecer<TFormEdClaveAcceso>([](TFormEdClaveAcceso *e) { TeclearClaveNueva(e, QStringLiteral("Casa2026")); });
        Hijo<QPushButton>(&v, "BtnModificarClave")->click();
        Hijo<QCheckBox>(&v, "CheckPresentarBotones")->setChecked(false);
        // The options dialog is activated again after the editor closes, so the click on accept
        // reaches it.
        v.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&v));
        Aceptar(v);

        QVERIFY(v.isVisible());
        QCOMPARE(r.Ultimo().titulo, QStringLiteral("Error Opciones"));
        QCOMPARE(r.Ultimo().texto, QStringLiteral("Error al guardar las opciones."));
        QCOMPARE(r.Ultimo().tipo, int(AvisoError));
        // After the error the focus goes to cancel.
        QVERIFY(Hijo<QPushButton>(&v, "BtnCancelar")->hasFocus());
        QVERIFY(Opciones().Imagen() == antes);
        // The pending key is applied neither in memory nor in BdInformes.
        QVERIFY(!m_modulo->HayClaveAcceso());
        QVERIFY(ClaveGuardada().isEmpty());
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // La clave no se puede guardar después de escribir el fichero de opciones: el
    // fichero vuelve a lo que tenía, y las opciones y la clave siguen como estaban.
    void falloAlGuardarLaClaveDeshaceElFichero()
    {
        // Saved first, so an options file exists to compare with after the failure.
        Opciones().Guardar();
        const QByteArray fichero = LeerFichero(tOpciones::FicheroOpciones());
        const QByteArray antes = Opciones().Imagen();
        Respondedor r;
        r.Responder();
        TFormOpciones v;
        v.show();
        QVERIFY(QTest::qWaitForWindowActive(&v));
        AlAparecer<TFormEdClaveAcceso>([](TFormEdClaveAcceso *e) { TeclearClaveNueva(e, QStringLiteral("Casa2026")); });
        Hijo<QPushButton>(&v, "BtnModificarClave")->click();
        Hijo<QCheckBox>(&v, "CheckPresentarBotones")->setChecked(false);
        v.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&v));
        // Un diario de reversión que no se puede crear impide escribir la clave.
        const QString diario = m_datos->Carpeta() + QStringLiteral("/BdInformes.dat-journal");
        // A directory at the journal's path makes writing the key to BdInformes fail after the
        // options file has been written.
        QVERIFY(QDir().mkpath(diario));
        Aceptar(v);

        QVERIFY(v.isVisible());
        QCOMPARE(r.Ultimo().texto, QStringLiteral("Error al guardar las opciones."));
        QCOMPARE(r.Ultimo().tipo, int(AvisoError));
        // The options file is back to its earlier content.
        QCOMPARE(LeerFichero(tOpciones::FicheroOpciones()), fichero);
        QVERIFY(Opciones().Imagen() == antes);
        QVERIFY(!m_modulo->HayClaveAcceso());
        // The directory is removed before BdInformes is read again.
        QVERIFY(QDir().rmdir(diario));
        QVERIFY(ClaveGuardada().isEmpty());
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // ------------------------------------------------ Listas y ayuda

    void listasAyudaYTablas()
    {
        // The periodic types table is closed before the dialog exists.
        QVERIFY(!m_modulo->TblTiposPeriodicos.Activa());
        {
            TFormOpciones v;
            // Building the dialog opens the table, and its list shows the 4 types.
            QVERIFY(m_modulo->TblTiposPeriodicos.Activa());
            QCOMPARE(Hijo<tComboBusqueda>(&v, "LuTipoPeriodoPeriodicos")->count(), 4);

            // Los grupos son los de la clase elegida; sin clase, no hay grupo.
            auto *clase = Hijo<tComboBusqueda>(&v, "LuClase");
            auto *grupo = Hijo<tComboBusqueda>(&v, "LuGrupo");
            QVERIFY(!grupo->isEnabled());
            clase->FijarClave(1);
            qint64 grupos = 0;
            {
                tUsoConexion uso(m_modulo->DbVelquin);
                // Counts the groups of class 1 straight from the database, to compare with the
                // entries the group list offers.
                grupos = m_modulo->DbVelquin.ValorUnico(QStringLiteral("SELECT count(*) FROM BdGrupos WHERE pClase = 1"))
                             .toLongLong();
            }
            QVERIFY(grupos > 0);
            QVERIFY(grupo->isEnabled());
            QCOMPARE(qint64(grupo->count()), grupos);
            grupo->setCurrentIndex(0);
            // Clearing the class clears the group and disables its list.
            Hijo<QToolButton>(&v, "BtnBorrarClase")->click();
            QCOMPARE(clase->Clave(), qint64(-1));
            QCOMPARE(grupo->Clave(), qint64(-1));
            QVERIFY(!grupo->isEnabled());

            // La ayuda sigue a la página.
            const int temas[] = {5040, 5050, 5060, 5070, 5075, 5080, 5100};
            for (int i = 0; i < 7; ++i) {
                v.PcOpciones()->setCurrentIndex(i);
                QCOMPARE(v.property("contextoAyuda").toInt(), temas[i]);
                QVERIFY(QFile::exists(QStringLiteral(":/ayuda/tema_%1.html").arg(temas[i])));
            }
        }
        // Lo que abrió el diálogo se cierra con él.
        QVERIFY(!m_modulo->TblTiposPeriodicos.Activa());
        QVERIFY(m_modulo->TblContas.Activa());
    }

    // ------------------------------------------------ Ventana principal

    void ventanaPrincipalAplicaLasOpciones()
    {
        Respondedor r;
        TFormPrincipal p;
        p.show();
        QAction *opciones = p.Accion(QStringLiteral("AccOpciones"));
        QVERIFY(opciones);
        QCOMPARE(opciones->text(), QStringLiteral("&Opciones"));
        QCOMPARE(opciones->toolTip(), QStringLiteral("Opciones"));
        QCOMPARE(opciones->statusTip(), QStringLiteral("Configuración de las opciones del programa"));
        auto *utilidades = Hijo<QMenu>(&p, "MenUtilidades");
        // Options is the first item of the Utilidades menu, followed by a separator.
        QCOMPARE(utilidades->actions().value(0), opciones);
        QVERIFY(utilidades->actions().value(1)->isSeparator());
        auto *boton = Hijo<QToolButton>(&p, "BtnOpciones");
        QCOMPARE(boton->text(), QStringLiteral("&Opcion."));
        QVERIFY(p.ToolBarPrincipal()->isVisible());

        // The wait is registered before trigger(), because the options dialog runs modally inside
        // that call.
        AlAparecer<TFormOpciones>([](TFormOpciones *v) {
            Hijo<QCheckBox>(v, "CheckPresentarBotones")->setChecked(false);
            Hijo<QCheckBox>(v, "CheckPresentarMonedaAlt")->setChecked(true);
            Hijo<QLineEdit>(v, "EditIdentMonedaAlt")->setText(QStringLiteral("Pta"));
            Hijo<QLineEdit>(v, "EditFactorConversion")->setText(QStringLiteral("166,386"));
            Hijo<QPushButton>(v, "BtnAceptar")->click();
        });
        opciones->trigger();
        // Accepting the options applies them at once: the toolbar is hidden and the conversion
        // factor reaches the module and the calculator.
        QVERIFY(!p.ToolBarPrincipal()->isVisible());
        QCOMPARE(m_modulo->FactorConversion(), 166.386);
        QCOMPARE(InfoCalculadora().factor, 166.386);
        // Al salir con un catálogo desordenado se ofrece reordenarlo, antes de la pregunta de salir.
        {
            tUsoConexion uso(m_modulo->DbVelquin);
            // A conta inserted straight into BdContas with IndConta 2, which the close then offers
            // to reorder.
            m_modulo->DbVelquin.Ejecutar(QStringLiteral("INSERT INTO BdContas (Conta, ContaAbrev, UltFecha, NumApuntes, "
                                                        "IndConta) VALUES ('Ahorro', 'Ahorro', '2024-03-05', 0, 2)"));
        }
        bool ofrecida = false;
        AlAparecer<TFormReindexarBd>([&](TFormReindexarBd *v) {
            ofrecida = true;
            // No message has been shown yet: the reorder window comes before the quit question.
            QVERIFY(r.Avisos().isEmpty());
            QCOMPARE(v->windowTitle(), QStringLiteral("Reordenar las bases de datos"));
            // Cancelling the reorder lets the close go on to the quit question.
            v->BtnCancelar()->click();
        });
        // Yes to the quit question, registered after the reorder wait because that window is not a
        // Respondedor message.
        r.Responder(true);
        QVERIFY(p.close());
        QVERIFY(ofrecida);
        // The quit question is the only message shown.
        QCOMPARE(r.Textos(), QStringList{QStringLiteral("¿Terminamos la ejecución del programa?")});
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }
};

QTEST_MAIN(PruebaOpciones)
#include "test_TFormOpciones.moc"
