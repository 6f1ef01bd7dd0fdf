// Ventana de copias de seguridad y lo que hace la ventana principal con ella:
// nombres, sobreescribir, ida y vuelta, clave de la copia, fallos que no tocan
// los datos, aviso al arrancar y pasos tras recuperar una copia.
#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "core/acceso/Cifrado.h"
#include "core/comun/Excepcion.h"
#include "core/opciones/Opciones.h"
#include "core/comun/Reloj.h"
#include "core/comun/TextosFijos.h"
#include "core/bd/ApoyoBd.h"
#include "core/comun/Dialogos.h"
#include "core/copias/CifradoCopia.h"
#include "core/copias/CopiaSeguridad.h"
#include "core/copias/TBackupFileWriter.h"
#include "core/datos/EstructuraBd.h"
#include "core/datos/ModuloDatos.h"
#include "core/datos/ModuloDatos2.h"
#include "gui/principal/Arranque.h"
#include "gui/mantenimiento/TFormEstructuraBd.h"
#include "gui/acceso/TFormPassword.h"
#include "gui/principal/TFormPrincipal.h"
#include "gui/mantenimiento/TFormReindexarBd.h"
#include "gui/copias/TFormClaveCopia.h"
#include "gui/copias/TFormCopiasSeg.h"
#include "support/HuellaCarpeta.h"
#include "support/Respondedor.h"

using namespace velquin;
using velquin::pruebas::HuellaCarpeta;
using velquin::pruebas::CarpetaProgramaTemporal;
using velquin::pruebas::DatosTemporales;
using velquin::pruebas::Respondedor;

namespace {

// Escribe la clave en la petición que se abra y pulsa Aceptar (las veces que haga falta).
void TeclearClaves(const QStringList &claves, int *vistas)
{
    // Deferred with a 0 ms timer so it runs inside the modal loop started by the caller's click.
    // Until a TFormPassword is the active modal widget, it retries every 10 ms.
    QTimer::singleShot(0, [claves, vistas] {
        auto *p = qobject_cast<TFormPassword *>(QApplication::activeModalWidget());
        if (!p) {
            QTimer::singleShot(10, [claves, vistas] { TeclearClaves(claves, vistas); });
            return;
        }
        // Counts each prompt window found. All the keys are typed into that one window with
        // Aceptar after each, so two attempts give vistas 1.
        ++*vistas;
        // A failing QCOMPARE here only returns from the lambda and records the failure.
        QCOMPARE(p->windowTitle(), QStringLiteral("Copia de seguridad con clave de acceso"));
        for (const QString &c : claves) {
            p->EditPassword()->setText(c);
            p->BtnAceptar()->click();
        }
    });
}

// Cuando se abra una ventana modal del tipo T (se espera con el bucle de eventos), hace la acción.
template <typename T>
void AlAbrirse(std::function<void(T *)> accion)
{
    // The search function is kept in a shared_ptr so it can schedule itself again. The lambda
    // holds its own shared_ptr, which forms a cycle until it is reset after the action runs.
    auto buscar = std::make_shared<std::function<void()>>();
    *buscar = [buscar, accion] {
        if (auto *v = qobject_cast<T *>(QApplication::activeModalWidget())) {
            accion(v);
            *buscar = nullptr; // rompe el ciclo
            return;
        }
        // Passing *buscar copies the current function into the timer; that copy holds another
        // reference to the shared_ptr, keeping it alive between polls.
        QTimer::singleShot(10, *buscar);
    };
    QTimer::singleShot(0, *buscar);
}

} // namespace

class PruebaCopiasSeg : public QObject {
    Q_OBJECT
private:
    // Every member is rebuilt in init and released in cleanup, so each test function starts with
    // new folders, options and data modules.
    std::unique_ptr<CarpetaProgramaTemporal> m_programa;
    std::unique_ptr<DatosTemporales> m_datos;   // carpeta de datos del programa
    std::unique_ptr<DatosTemporales> m_otros;   // otra carpeta con sus propios datos
    std::unique_ptr<TFormDatos> m_modulo;
    std::unique_ptr<TFormDatos2> m_modulo2;
    std::unique_ptr<QTemporaryDir> m_copias;

    // Orden SQL en un fichero de la otra carpeta (sin otro módulo de datos: el del
    // programa es el único).
    void EnOtros(const QString &tabla, const QString &sql, const QVariantList &p = {})
    {
        // Uses a separate connection named "Otros", limited to the one table, on the other folder.
        // tUsoConexion keeps the connection in use only for this call.
        tConexion c(QStringLiteral("Otros"));
        c.FijarCarpeta(m_otros->Carpeta());
        c.FijarTablas({tabla});
        tUsoConexion uso(c);
        c.Ejecutar(sql, p);
    }
    // Guarda una copia de la otra carpeta (con la clave dada) y devuelve su nombre.
    QString CopiaDeOtros(const QString &clave = QString(), const QString &nombre = QStringLiteral("otros.bck"))
    {
        // An empty clave stores a null access key. Otherwise the stored value is ResumenClave of
        // the clave, which tests later match with ClaveCoincide.
        EnOtros(QStringLiteral("BdInformes"), QStringLiteral("UPDATE BdInformes SET ClaveAcceso = ?1"),
                {clave.isEmpty() ? QString() : ResumenClave(clave)});
        // Renaming contabilidad 1 gives ContaActual a value that shows whether the data came from
        // this copy.
        EnOtros(QStringLiteral("BdContas"),
                QStringLiteral("UPDATE BdContas SET Conta = 'Contabilidad de la copia' WHERE IndConta = 1"));
        const QString archivo = m_copias->filePath(nombre);
        // QVERIFY returns void on failure, so it is wrapped in a lambda inside this
        // QString-returning function.
        [&] { QVERIFY(RealizarCopia(m_otros->Carpeta(), archivo).bien); }();
        return archivo;
    }
    QString ContaActual()
    {
        // The first contabilidad by IdRegistro is the one renamed in the copy, so it tells
        // restored data from the original.
        tUsoConexion uso(m_modulo->DbVelquin);
        return m_modulo->DbVelquin.ValorUnico(QStringLiteral("SELECT Conta FROM BdContas ORDER BY IdRegistro LIMIT 1"))
            .toString();
    }

private Q_SLOTS:
    void initTestCase() { PrepararAplicacion(); }

    void init()
    {
        // The fixed 5 March 2024 feeds the date in copy names ("5-Mar-2024"), the last-copy date
        // and the days counted for the reminder.
        FijarAhora(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
        tExcepcion::Instancia().FijarRegistroActivo(false);
        TFormEstructuraBd::EsperaFinal = 0;
        m_programa = std::make_unique<CarpetaProgramaTemporal>();
        m_datos = std::make_unique<DatosTemporales>();
        m_otros = std::make_unique<DatosTemporales>();
        m_copias = std::make_unique<QTemporaryDir>();
        // Options are reset to defaults and pointed at this test's copies and data folders before
        // the data modules start.
        Opciones().PorDefecto(QSize(1024, 768));
        Opciones().FijarCarpetaCopias(m_copias->path());
        Opciones().FijarCarpetaDatos(m_datos->Carpeta());
        m_modulo = std::make_unique<TFormDatos>();
        m_modulo->FijarCarpetaDatos(m_datos->Carpeta());
        // Only the first module is started. The second gets the data folder but is not started
        // here.
        m_modulo->Iniciar();
        m_modulo2 = std::make_unique<TFormDatos2>();
        m_modulo2->FijarCarpetaDatos(m_datos->Carpeta());
    }
    void cleanup()
    {
        // Teardown runs in reverse: the data modules go before the folders they point at are
        // removed, and the clock is restored last.
        m_modulo2.reset();
        m_modulo.reset();
        m_otros.reset();
        m_datos.reset();
        m_copias.reset();
        m_programa.reset();
        tExcepcion::Instancia().FijarRegistroActivo(true);
        FijarAhora(QDateTime());
    }

    void nombresDeLaCopia()
    {
        Respondedor r;
        Opciones().FijarFechaEnNombreCopia(false);
        TFormCopiasSeg v(TFormCopiasSeg::ModoCopia);
        v.show();
        QCOMPARE(v.windowTitle(), QStringLiteral("Realizar copia de seguridad"));
        QCOMPARE(v.GbFichero()->title(), QStringLiteral("Seleccionar fichero para guardar la copia de seguridad"));
        // With no date option, the proposed name is the fixed base name in the configured copies
        // folder.
        QCOMPARE(v.EditFichero()->text(), m_copias->path() + QStringLiteral("/Velquin Casa Datos.bck"));
        QCOMPARE(v.BtnSelFichero()->toolTip(), QStringLiteral("Seleccionar carpeta"));
        QCOMPARE(v.property("contextoAyuda").toInt(), 4040);
        QVERIFY(v.BtnAceptar()->isEnabled());
        v.EditFichero()->clear();
        // An empty file name disables Aceptar.
        QVERIFY(!v.BtnAceptar()->isEnabled());

        // Carpeta elegida terminada en "/": sin barra doble; con la fecha en el nombre.
        Opciones().FijarFechaEnNombreCopia(true);
        // The queued answer stands in for the folder picker. The trailing "/" does not produce a
        // double slash, and the date from the fixed clock is added to the name.
        r.ResponderDialogo(QStringLiteral("/media/memoria/"));
        v.BtnSelFicheroClick();
        QCOMPARE(r.Dialogos().last().titulo, QStringLiteral("Seleccionar carpeta para guardar la copia de seguridad"));
        QCOMPARE(v.EditFichero()->text(), QStringLiteral("/media/memoria/Velquin Casa Datos 5-Mar-2024.bck"));

        TFormCopiasSeg w(TFormCopiasSeg::ModoRecuperar);
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("Recuperar copia de seguridad"));
        QCOMPARE(w.GbFichero()->title(), QStringLiteral("Seleccionar fichero donde se encuentra la copia de seguridad"));
        // Recuperar mode proposes no file, so Aceptar starts disabled.
        QVERIFY(w.EditFichero()->text().isEmpty());
        QVERIFY(!w.BtnAceptar()->isEnabled());
        QCOMPARE(w.property("contextoAyuda").toInt(), 4060);
        r.ResponderDialogo(m_copias->filePath(QStringLiteral("una.bck")));
        w.BtnSelFicheroClick();
        QCOMPARE(r.Dialogos().last().titulo, QStringLiteral("Seleccionar archivo para recuperar la copia de seguridad"));
        // The file picker opens in the copies folder and filters on .bck.
        QCOMPARE(r.Dialogos().last().inicial, m_copias->path());
        QCOMPARE(r.Dialogos().last().filtro, QStringLiteral("Ficheros de copia de seguridad (*.bck)"));
        QCOMPARE(w.EditFichero()->text(), m_copias->filePath(QStringLiteral("una.bck")));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    void copiaConExtensionYSobreescribir()
    {
        Respondedor r;
        const QString sinExtension = m_copias->filePath(QStringLiteral("mi copia"));
        {
            TFormCopiasSeg v(TFormCopiasSeg::ModoCopia);
            v.show();
            v.EditFichero()->setText(sinExtension);
            r.Responder();
            // Responder queues the acknowledgement of the information message, which appears
            // inside the click.
            v.BtnAceptar()->click();
            QCOMPARE(v.result(), int(QDialog::Accepted));
            QCOMPARE(r.Ultimo().titulo, QStringLiteral("Realizar copia de seguridad"));
            QCOMPARE(r.Ultimo().texto, QStringLiteral("Copia de seguridad realizada."));
            QCOMPARE(r.Ultimo().tipo, int(AvisoInformacion));
            QCOMPARE(v.BarraProgreso()->value(), 100);
        }
        // A name without extension is saved with ".bck" appended.
        const QString archivo = sinExtension + QStringLiteral(".bck");
        QVERIFY(QFileInfo::exists(archivo));
        QVERIFY(ComprobarCopia(archivo, nullptr).bien);
        QVERIFY(Opciones().HayFechaUltimaCopia());
        QCOMPARE(Opciones().FechaUltimaCopia().date(), QDate(2024, 3, 5));
        // The tables are reopened after copying.
        QVERIFY(m_modulo->TblApuntes.Activa());

        // Ya existe: "No" (el botón por defecto) no escribe nada y la ventana sigue.
        QFile::resize(archivo, 10);
        TFormCopiasSeg v(TFormCopiasSeg::ModoCopia);
        v.show();
        v.EditFichero()->setText(archivo);
        r.Responder(false);
        v.BtnAceptar()->click();
        QCOMPARE(r.Ultimo().texto, QStringLiteral("El fichero destino seleccionado ya existe.\r¿Desea sobreescribir dicho fichero?"));
        QCOMPARE(r.Ultimo().tipo, int(AvisoAtencion));
        // The second button (No) is the default in the overwrite question.
        QVERIFY(r.Ultimo().segundoPorDefecto);
        QCOMPARE(QFileInfo(archivo).size(), 10);
        QVERIFY(v.isVisible());
        QVERIFY(m_modulo->TblApuntes.Activa());

        // Dentro de la carpeta de datos no se guarda.
        v.EditFichero()->setText(m_datos->Carpeta() + QStringLiteral("/copia.bck"));
        r.Responder();
        v.BtnAceptar()->click();
        QVERIFY(r.Ultimo().texto.startsWith(QStringLiteral("La copia de seguridad no se puede guardar dentro de la carpeta de datos")));
        QVERIFY(!QFileInfo::exists(m_datos->Carpeta() + QStringLiteral("/copia.bck")));
        QVERIFY(v.isVisible());
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    void copiaEnDocumentosQueAunNoExisten()
    {
        // Una cuenta nueva aún no tiene carpeta de documentos: la copia con el nombre
        // propuesto la crea; otra carpeta que no existe sigue siendo un nombre incorrecto.
        QTemporaryDir casa;
        // Each Variable restores its environment variable when the scope ends, putting back the
        // old value or unsetting it if it was not set.
        struct Variable {
            const char *nombre;
            QByteArray antes;
            bool habia;
            ~Variable() { habia ? qputenv(nombre, antes) : qunsetenv(nombre); }
        } home{"HOME", qgetenv("HOME"), qEnvironmentVariableIsSet("HOME")},
            config{"XDG_CONFIG_HOME", qgetenv("XDG_CONFIG_HOME"), qEnvironmentVariableIsSet("XDG_CONFIG_HOME")};
        // HOME and XDG_CONFIG_HOME point into the empty temporary folder, so the user's documents
        // folder resolves under it and does not exist yet.
        qputenv("HOME", QFile::encodeName(casa.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(casa.filePath(QStringLiteral(".config"))));
        // With no copies folder configured, the proposed file falls back to Documents under HOME.
        Opciones().FijarCarpetaCopias(QString());
        Opciones().FijarFechaEnNombreCopia(false);
        const QString archivo = casa.filePath(QStringLiteral("Documents/Velquin Casa Datos.bck"));
        Respondedor r;
        {
            TFormCopiasSeg v(TFormCopiasSeg::ModoCopia);
            v.show();
            QCOMPARE(v.EditFichero()->text(), archivo);
            r.Responder();
            v.BtnAceptar()->click();
            QCOMPARE(r.Ultimo().texto, QStringLiteral("Copia de seguridad realizada."));
        }
        // The missing Documents folder was created by the copy.
        QVERIFY(ComprobarCopia(archivo, nullptr).bien);

        TFormCopiasSeg v(TFormCopiasSeg::ModoCopia);
        v.show();
        // Any other missing folder is a wrong destination and is not created.
        v.EditFichero()->setText(casa.filePath(QStringLiteral("Otra/copia.bck")));
        r.Responder();
        v.BtnAceptar()->click();
        QCOMPARE(r.Ultimo().texto, QStringLiteral("El nombre del fichero destino es incorrecto."));
        QVERIFY(!QFileInfo::exists(casa.filePath(QStringLiteral("Otra"))));
        QVERIFY(v.isVisible());
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    void recuperarIdaYVuelta()
    {
        Respondedor r;
        const QString archivo = CopiaDeOtros();
        TFormCopiasSeg v(TFormCopiasSeg::ModoRecuperar);
        bool portada = false;
        // PortadaPedida is caught to confirm the form asks for the front page after recovering.
        connect(&v, &TFormCopiasSeg::PortadaPedida, this, [&] { portada = true; });
        v.show();
        v.EditFichero()->setText(archivo);
        // The first answer is yes to the overwrite confirmation; the second acknowledges the
        // result message.
        r.Responder(true).Responder();
        v.BtnAceptar()->click();
        QVERIFY(portada);
        QCOMPARE(r.Avisos()[0].texto, QStringLiteral("Se sobreescribirán los datos anteriores. ¿Desea continuar?"));
        QCOMPARE(r.Avisos()[0].tipo, int(AvisoConfirmacion));
        QVERIFY(r.Avisos()[0].segundoPorDefecto);
        QCOMPARE(r.Ultimo().texto, QStringLiteral("Copia de seguridad recuperada."));
        QCOMPARE(v.result(), int(QDialog::Accepted));
        // Cada tabla igual a la de la copia.
        for (const QString &t : TablasCopia()) {
            QFile a(m_datos->Ruta(t)), b(m_otros->Ruta(t));
            QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
            QVERIFY2(a.readAll() == b.readAll(), qPrintable(t));
        }
        // The temporary folder used during recovery is removed.
        QVERIFY(!QFileInfo::exists(CarpetaTemp()));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    void recuperarSinSobreescribirOMalaNoTocaNada()
    {
        Respondedor r;
        const QString archivo = CopiaDeOtros();
        // The folder fingerprint is taken before any attempt, so every failure below is checked
        // against the same state.
        const QByteArray antes = HuellaCarpeta(m_datos->Carpeta());
        TFormCopiasSeg v(TFormCopiasSeg::ModoRecuperar);
        v.show();
        v.EditFichero()->setText(archivo);
        r.Responder(false);
        v.BtnAceptar()->click();
        QVERIFY(v.isVisible());
        QCOMPARE(HuellaCarpeta(m_datos->Carpeta()), antes);
        QVERIFY(m_modulo->TblApuntes.Activa());

        // Una copia cortada: el error, la barra a cero y los datos como estaban.
        QFile f(archivo);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Cutting 200 bytes off the end leaves an archive that cannot be read fully.
        f.resize(f.size() - 200);
        f.close();
        // Only one answer is queued: reading fails before the overwrite question is asked.
        r.Responder(); // ya el paso silencioso lee el archivo entero y falla
        v.BtnAceptar()->click();
        QVERIFY(r.Ultimo().texto.startsWith(QStringLiteral("Error al recuperar copia de seguridad.\rNo se puede leer el fichero copia de seguridad.")));
        QCOMPARE(r.Ultimo().tipo, int(AvisoError));
        // The progress bar goes back to 0 after the error.
        QCOMPARE(v.BarraProgreso()->value(), 0);
        QVERIFY(v.isVisible());
        QCOMPARE(HuellaCarpeta(m_datos->Carpeta()), antes);
        QVERIFY(m_modulo->TblApuntes.Activa());

        // Un nombre que no es un fichero.
        v.EditFichero()->setText(m_copias->filePath(QStringLiteral("no-existe.bck")));
        r.Responder();
        v.BtnAceptar()->click();
        QCOMPARE(r.Ultimo().texto, QStringLiteral("El nombre del fichero origen es incorrecto."));
        QCOMPARE(r.Ultimo().titulo, QStringLiteral("Recuperar copia de seguridad"));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Una copia con un fichero de más y un disparador que no es del programa: se
    // recupera lo del programa, con la clave en vigor, y se dice lo que quedó fuera.
    void recuperarCopiaAjenaDiceLoQueQuedaFuera()
    {
        Respondedor r;
        // The current access key is saved first, so the test can show it survives the restore.
        m_modulo->FijarClaveAcceso(QStringLiteral("Actual7"));
        m_modulo->GuardarClaveAcceso();
        EnOtros(QStringLiteral("BdApuntes"), QStringLiteral("CREATE TRIGGER Por10 AFTER INSERT ON BdApuntes BEGIN UPDATE "
                                                            "BdApuntes SET Importe = NEW.Importe * 10 WHERE IdRegistro = "
                                                            "NEW.IdRegistro; END"));
        QFile extra(m_otros->Carpeta() + QStringLiteral("/pwned.sh"));
        QVERIFY(extra.open(QIODevice::WriteOnly) && extra.write("#!/bin/sh\n") > 0);
        extra.close();
        const QString archivo = m_copias->filePath(QStringLiteral("ajena.bck"));
        // The archive is written directly with TBackupFileWriter over the whole folder, so it also
        // contains the extra file and the added trigger.
        TBackupFileWriter b;
        QVERIFY(b.CreateArchive({m_otros->Carpeta() + QStringLiteral("/*")}, archivo));

        TFormCopiasSeg v(TFormCopiasSeg::ModoRecuperar);
        v.show();
        v.EditFichero()->setText(archivo);
        r.Responder(true).Responder();
        v.BtnAceptar()->click();
        QCOMPARE(v.result(), int(QDialog::Accepted));
        QCOMPARE(r.Ultimo().titulo, QStringLiteral("Recuperar copia de seguridad"));
        QCOMPARE(r.Ultimo().tipo, int(AvisoAtencion));
        // The result is an attention notice that lists the file left out and the trigger removed
        // from BdApuntes.dat.
        QCOMPARE(r.Ultimo().texto,
                 QStringLiteral("Copia de seguridad recuperada.\r\rNo se han recuperado estos ficheros de la copia, que "
                                "no son tablas del programa:\rpwned.sh\r\rSe ha quitado de las tablas de la copia lo que "
                                "no es del programa:\rel disparador \"Por10\" de BdApuntes.dat"));
        QVERIFY(!QFileInfo::exists(m_datos->Carpeta() + QStringLiteral("/pwned.sh")));
        // La clave en vigor ya está en los datos recuperados, antes de ningún otro paso.
        tConexion c(QStringLiteral("Prueba"));
        c.FijarCarpeta(m_datos->Carpeta());
        c.FijarTablas({QStringLiteral("BdInformes")});
        tUsoConexion uso(c);
        // The restored BdInformes already holds the current key, read through a connection of its
        // own.
        QVERIFY(ClaveCoincide(QStringLiteral("Actual7"),
                              c.ValorUnico(QStringLiteral("SELECT ClaveAcceso FROM BdInformes")).toString()));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    void copiaConClaveRechazadaTrasDosIntentos()
    {
        Respondedor r;
        const QString archivo = CopiaDeOtros(QStringLiteral("Secreta1"));
        const QByteArray antes = HuellaCarpeta(m_datos->Carpeta());
        TFormCopiasSeg v(TFormCopiasSeg::ModoRecuperar);
        v.show();
        v.EditFichero()->setText(archivo);
        int vistas = 0;
        // Both attempts are near misses: lower-case initial, and missing final digit. Each gets
        // its own error message, all in one prompt window.
        TeclearClaves({QStringLiteral("secreta1"), QStringLiteral("Secreta")}, &vistas);
        r.Responder().Responder(); // "La clave de acceso no es correcta." dos veces
        v.BtnAceptar()->click();
        QCOMPARE(vistas, 1);
        QCOMPARE(r.Textos(), (QStringList{QStringLiteral("La clave de acceso no es correcta."),
                                          QStringLiteral("La clave de acceso no es correcta.")}));
        // After two wrong keys the form is rejected and the data folder is unchanged.
        QCOMPARE(v.result(), int(QDialog::Rejected));
        QCOMPARE(HuellaCarpeta(m_datos->Carpeta()), antes);
        QVERIFY(m_modulo->TblApuntes.Activa());
        QVERIFY(!QFileInfo::exists(CarpetaTemp()));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Con "Cifrar las copias de seguridad": la clave se pide (nueva) al hacer la copia
    // y al recuperarla; una equivocada, dos veces, no toca nada; cancelar no escribe nada.
    void copiaCifradaIdaYVuelta()
    {
        Respondedor r;
        Opciones().FijarCifrarCopias(true);
        const QString archivo = m_copias->filePath(QStringLiteral("cifrada.bck"));
        const QString conta = ContaActual();
        {
            TFormCopiasSeg v(TFormCopiasSeg::ModoCopia);
            v.show();
            // The encryption label appears only in copy mode; in recover mode it is absent.
            QVERIFY(v.findChild<QLabel *>(QStringLiteral("LblCifrado")));
            v.EditFichero()->setText(archivo);
            // An empty answer to the key dialog counts as cancelling, so no file is created and
            // the window stays open.
            r.ResponderDialogo(QString()); // cancelada: nada se escribe
            v.BtnAceptar()->click();
            QVERIFY(!QFileInfo::exists(archivo));
            QVERIFY(v.isVisible());
            QVERIFY(m_modulo->TblApuntes.Activa());
            r.ResponderDialogo(QStringLiteral("Trigo limpio 2024")).Responder();
            v.BtnAceptar()->click();
            QCOMPARE(v.result(), int(QDialog::Accepted));
            // Making a copy asks for a new key (DialogoClaveCopiaNueva); recovering asks for the
            // existing one (DialogoClaveCopia).
            QCOMPARE(r.Dialogos().last().tipo, int(DialogoClaveCopiaNueva));
            QCOMPARE(r.Dialogos().last().titulo, QStringLiteral("Clave de cifrado de la copia"));
            QCOMPARE(r.Ultimo().texto, QStringLiteral("Copia de seguridad realizada."));
        }
        QVERIFY(EsCopiaCifrada(archivo));
        QVERIFY(ComprobarCopia(archivo, nullptr, {}, std::make_shared<tClaveCopia>(QStringLiteral("Trigo limpio 2024"))).bien);

        // Recuperar: dos claves equivocadas y nada cambia.
        {
            tUsoConexion uso(m_modulo->DbVelquin);
            // Changing the name after the copy lets ContaActual show later whether the restore
            // took place.
            m_modulo->DbVelquin.Ejecutar(QStringLiteral("UPDATE BdContas SET Conta = 'Cambiada' WHERE IndConta = 1"));
        }
        QCOMPARE(ContaActual(), QStringLiteral("Cambiada"));
        const QByteArray antes = HuellaCarpeta(m_datos->Carpeta());
        TFormCopiasSeg v(TFormCopiasSeg::ModoRecuperar);
        v.show();
        QVERIFY(!v.findChild<QLabel *>(QStringLiteral("LblCifrado")));
        v.EditFichero()->setText(archivo);
        // Olvidar clears the record of earlier dialogs, so the counts below cover only the
        // recovery.
        r.Olvidar();
        // Each wrong key is followed by an acknowledged error: a different year, then a lower-case
        // initial.
        r.ResponderDialogo(QStringLiteral("Trigo limpio 2023")).Responder();
        r.ResponderDialogo(QStringLiteral("trigo limpio 2024")).Responder();
        v.BtnAceptar()->click();
        QCOMPARE(r.Dialogos().size(), 2);
        QCOMPARE(r.Dialogos().first().tipo, int(DialogoClaveCopia));
        QCOMPARE(r.Dialogos().first().inicial, archivo);
        QCOMPARE(r.Textos(), (QStringList{TextoClaveCopiaIncorrecta(), TextoClaveCopiaIncorrecta()}));
        QVERIFY(v.isVisible());
        QCOMPARE(HuellaCarpeta(m_datos->Carpeta()), antes);
        QVERIFY(m_modulo->TblApuntes.Activa());

        // La buena: se recupera lo que se copió.
        r.ResponderDialogo(QStringLiteral("Trigo limpio 2024")).Responder(true).Responder();
        v.BtnAceptar()->click();
        QCOMPARE(v.result(), int(QDialog::Accepted));
        QCOMPARE(r.Ultimo().texto, QStringLiteral("Copia de seguridad recuperada."));
        // The tables are reopened before ContaActual reads the restored name.
        m_modulo->AbrirTablas();
        QCOMPARE(ContaActual(), conta);
        QVERIFY(!QFileInfo::exists(CarpetaTemp()));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // La ventana de la clave nueva: dos veces igual, ocho caracteres al menos y su fuerza.
    void ventanaDeLaClaveNueva()
    {
        Respondedor r;
        TFormClaveCopia v(true, m_copias->filePath(QStringLiteral("c.bck")));
        v.show();
        QVERIFY(!v.BtnAceptar()->isEnabled());
        QCOMPARE(v.EditClave1()->echoMode(), QLineEdit::Password);
        // "corta" has 5 characters, below the minimum of 8. Aceptar enables once both boxes match,
        // but the length is checked when it is clicked.
        QTest::keyClicks(v.EditClave1(), QStringLiteral("corta"));
        QCOMPARE(v.LblFuerza()->text().contains(QStringLiteral("Demasiado corta")), true);
        QTest::keyClicks(v.EditClave2(), QStringLiteral("corta"));
        QVERIFY(v.BtnAceptar()->isEnabled());
        r.Responder();
        v.BtnAceptar()->click();
        QCOMPARE(r.Ultimo().texto, QStringLiteral("Demasiado corta: la clave de cifrado debe tener 8 caracteres como mínimo."));
        QVERIFY(v.isVisible());

        v.EditClave1()->setText(QStringLiteral("Luna de agosto 1987"));
        v.EditClave2()->setText(QStringLiteral("Luna de agosto 1988"));
        QVERIFY(v.LblFuerza()->text().contains(QStringLiteral("Muy buena.")));
        r.Responder();
        v.BtnAceptar()->click();
        QCOMPARE(r.Ultimo().texto, QStringLiteral("Las dos claves no coinciden. Escríbalas de nuevo."));
        // On a mismatch only the second box is cleared.
        QVERIFY(v.EditClave2()->text().isEmpty());
        v.CheckOcultarCaracteres()->setChecked(false);
        QCOMPARE(v.EditClave2()->echoMode(), QLineEdit::Normal);
        v.EditClave2()->setText(QStringLiteral("Luna de agosto 1987"));
        v.BtnAceptar()->click();
        QCOMPARE(v.result(), int(QDialog::Accepted));
        QCOMPARE(v.Clave(), QStringLiteral("Luna de agosto 1987"));
        // After acceptance, the key is held in Clave() and the first box is emptied.
        QVERIFY(v.EditClave1()->text().isEmpty());
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    void principalRecuperaYConservaLaClaveEnVigor()
    {
        Respondedor r;
        // Programa con su clave; la copia con otra y con una tabla de una versión anterior
        // y las contabilidades fuera de orden.
        m_modulo->FijarClaveAcceso(QStringLiteral("Actual22"));
        m_modulo->GuardarClaveAcceso();
        EnOtros(QStringLiteral("BdContas"), QStringLiteral("INSERT INTO BdContas (Conta, ContaAbrev, IndConta, "
                                                           "IndContaAnt, NumApuntes) VALUES ('Aaa primera', 'Aaa', 7, 7, 0)"));
        EnOtros(QStringLiteral("BdTiposOperacion"), QStringLiteral("PRAGMA user_version = 1"));
        const QString archivo = CopiaDeOtros(QStringLiteral("DeLaCopia"));

        TFormPrincipal p;
        QAction *accion = p.Accion(QStringLiteral("AccRecuperarCopia"));
        QVERIFY(accion);
        QCOMPARE(accion->text(), QStringLiteral("R&ecuperar copia de seguridad"));
        QVERIFY(p.findChild<QMenu *>(QStringLiteral("MenMantenimiento"))->actions().contains(accion));
        bool reordenacionVista = false;
        int vistas = 0;
        // The copies window runs its own modal loop inside the click. The password typing and the
        // reindex handler are therefore scheduled before Aceptar is clicked.
        AlAbrirse<TFormCopiasSeg>([&](TFormCopiasSeg *v) {
            v->EditFichero()->setText(archivo);
            TeclearClaves({QStringLiteral("DeLaCopia")}, &vistas);
            // Tras recuperar: la ventana de mantenimiento para reordenar (se cancela).
            AlAbrirse<TFormReindexarBd>([&](TFormReindexarBd *m) {
                reordenacionVista = true;
                m->BtnCancelar()->click();
            });
            v->BtnAceptar()->click();
        });
        // The answers are queued before trigger, because the whole sequence runs inside it.
        r.Responder(true).Responder(); // sobreescribir, recuperada
        accion->trigger();
        QCOMPARE(vistas, 1);
        QVERIFY(reordenacionVista);
        // ContaActual orders by IdRegistro, so the alphabetically earlier 'Aaa primera' row does
        // not change the expected name.
        QCOMPARE(ContaActual(), QStringLiteral("Contabilidad de la copia"));
        // La clave que rige es la de antes, no la de la copia, también en la tabla.
        QVERIFY(m_modulo->ClaveAccesoCorrecta(QStringLiteral("Actual22")));
        QVERIFY(!m_modulo->ClaveAccesoCorrecta(QStringLiteral("DeLaCopia")));
        {
            tUsoConexion uso(m_modulo->DbConfiguracion);
            QVERIFY(ClaveCoincide(QStringLiteral("Actual22"),
                                  m_modulo->DbConfiguracion.ValorUnico(QStringLiteral("SELECT ClaveAcceso FROM BdInformes"))
                                      .toString()));
        }
        // Estructura al día y registros especiales.
        QVERIFY(TablasConVersionDistinta(m_datos->Carpeta()).isEmpty());
        tUsoConexion uso(m_modulo->DbVelquin);
        QCOMPARE(m_modulo->DbVelquin.ValorUnico(QStringLiteral("SELECT count(*) FROM BdGrupos WHERE Grupo = 'Traspasos'")).toInt(), 1);
        QVERIFY(m_modulo->TblApuntes.Activa());
        QCOMPARE(p.windowTitle(), TituloPrograma());
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    void ventanaDeEstructuraNoSeCierraMientrasTrabaja()
    {
        TFormEstructuraBd v;
        // Empezar(3) shows the window with a maximum of 3, and Avanzar sets the current step.
        v.Empezar(3);
        QVERIFY(v.isVisible());
        QCOMPARE(v.windowTitle(), QStringLiteral("Velquin Casa, cambiando la estructura de los datos"));
        QVERIFY(v.PanelInfo()->text().startsWith(QStringLiteral("Este proceso está actualizando la estructura")));
        v.Avanzar(2);
        QCOMPARE(v.BarraProgreso()->value(), 2);
        QCOMPARE(v.BarraProgreso()->maximum(), 3);
        // Neither close() nor Escape hides the window while it is working.
        v.close();
        QTest::keyClick(&v, Qt::Key_Escape);
        QVERIFY(v.isVisible());
    }

    void avisoDeCopiaAlArrancar_data()
    {
        // The reminder is set to 10 days: 10 days since the last copy warns, 9 does not.
        QTest::addColumn<int>("dias");
        QTest::addColumn<bool>("aviso");
        QTest::newRow("10 días") << 10 << true;
        QTest::newRow("9 días") << 9 << false;
    }

    void avisoDeCopiaAlArrancar()
    {
        QFETCH(int, dias);
        QFETCH(bool, aviso);
        Respondedor r;
        tOpciones &o = Opciones();
        // The currency notice is marked as already shown, so the copy reminder is the only dialog
        // at start-up.
        o.FijarAvisoMonedaMostrado(true);
        o.FijarAvisoMonedaAlArrancar(false);
        o.FijarRecordatorioCopia(true);
        o.FijarDiasRecordatorio(10);
        o.FijarHayFechaUltimaCopia(true);
        // The last copy is at 23:00 on the earlier day. For dias 10 that is 9 days 11 hours before
        // 5 March 10:00, yet the message says 10 days, so the count goes by dates.
        o.FijarFechaUltimaCopia(QDateTime(QDate(2024, 3, 5).addDays(-dias), QTime(23, 0)));
        TFormPrincipal p;
        bool ventanaCopia = false;
        if (aviso) {
            r.Responder(true); // "¿Desea hacer una copia de seguridad ahora?": Sí
            // Runs once the yes answer opens a modal window. It records whether that window is the
            // copies form in copy mode, then cancels it.
            QTimer::singleShot(0, [&] {
                auto *v = qobject_cast<TFormCopiasSeg *>(QApplication::activeModalWidget());
                ventanaCopia = v && v->ModoVentana() == TFormCopiasSeg::ModoCopia;
                if (v)
                    v->BtnCancelar()->click();
            });
        }
        // The intro timer handler is called directly rather than waiting for the timer.
        p.TimerIntroTimer();
        QCOMPARE(ventanaCopia, aviso);
        if (aviso) {
            QCOMPARE(r.Ultimo().titulo, QStringLiteral("Aviso copia de seguridad"));
            QCOMPARE(r.Ultimo().texto, QStringLiteral("Han pasado 10 días desde la última copia de seguridad.\r\r"
                                                      "¿Desea hacer una copia de seguridad ahora?"));
            // In this question the first button (Sí) is the default.
            QVERIFY(!r.Ultimo().segundoPorDefecto);
        }
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }
};

QTEST_MAIN(PruebaCopiasSeg)
#include "test_TFormCopiasSeg.moc"
