// Arranque: copia única, carpeta de datos incompleta y clave de acceso.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <unistd.h>

#include "core/datos/BloqueoCarpeta.h"
#include "core/comun/Excepcion.h"
#include "core/opciones/Opciones.h"
#include "core/bd/Conexion.h"
#include "core/bd/CrearBaseDatos.h"
#include "core/copias/CopiaSeguridad.h"
#include "core/datos/EstructuraBd.h"
#include "core/datos/ModuloDatos.h"
#include "gui/principal/Arranque.h"
#include "gui/ayuda/Ayuda.h"
#include "gui/principal/InstanciaUnica.h"
#include "gui/mantenimiento/TFormEstructuraBd.h"
#include "gui/acceso/TFormPassword.h"
#include "gui/principal/TFormPrincipal.h"
#include "gui/copias/TFormCopiasSeg.h"
#include "support/HuellaCarpeta.h"
#include "support/Respondedor.h"

using namespace velquin;
using velquin::pruebas::CarpetaProgramaTemporal;
using velquin::pruebas::HuellaCarpeta;
using velquin::pruebas::Respondedor;

namespace {

// La ventana de ayuda del programa, si está abierta o creada.
QWidget *VentanaAyuda()
{
    // Scans every widget in the application and returns the first whose object name is FormAyuda,
    // or nullptr when there is none.
    for (QWidget *w : QApplication::allWidgets())
        if (w->objectName() == QLatin1String("FormAyuda"))
            return w;
    return nullptr;
}

QByteArray Leer(const QString &ruta)
{
    QFile f(ruta);
    // A missing or unreadable file reads as an empty array, so a comparison cannot tell a missing
    // file from an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Teclea en la petición de clave, cuando aparezca, cada texto de la lista.
class Tecleador : public QObject {
public:
    // Every 10 ms, if the active modal widget is the password window, types the next text and
    // accepts. Other windows and an empty list are ignored, so the texts are used in order, one
    // per prompt.
    explicit Tecleador(QStringList textos) : m_textos(std::move(textos))
    {
        connect(&m_reloj, &QTimer::timeout, this, [this] {
            auto *v = qobject_cast<TFormPassword *>(QApplication::activeModalWidget());
            if (!v || m_textos.isEmpty())
                return;
            v->EditPassword()->setText(m_textos.takeFirst());
            v->BtnAceptar()->click();
        });
        // The timer is a member, so polling stops when the Tecleador goes out of scope at the end
        // of the test.
        m_reloj.start(10);
    }

private:
    QStringList m_textos;
    QTimer m_reloj;
};

} // namespace

class PruebaArranque : public QObject {
    Q_OBJECT
private:
    // A fresh temporary program folder is created in init and deleted in cleanup for each test
    // function, so no test sees another test's data or options.
    std::unique_ptr<CarpetaProgramaTemporal> m_carpeta;

    // Opciones guardadas con la carpeta de datos dentro de la carpeta del programa.
    QString PrepararDatos(const QString &clave = QString())
    {
        const QString datos = m_carpeta->Fichero(QStringLiteral("Datos"));
        CrearCarpetaDatosNueva(datos);
        // Options are reset to their defaults, pointed at the new folder and saved. Later tests
        // compare the saved options file byte for byte.
        Opciones().PorDefecto(QSize(1024, 768));
        Opciones().FijarCarpetaDatos(datos);
        Opciones().FijarAvisoMonedaMostrado(true);
        Opciones().FijarAvisoMonedaAlArrancar(false);
        Opciones().Guardar();
        // An empty key leaves the folder without an access key. A non-empty key is saved through a
        // TFormDatos opened on the folder, which is what makes startup ask for it.
        if (!clave.isEmpty()) {
            TFormDatos d;
            d.FijarCarpetaDatos(datos);
            d.Iniciar();
            d.FijarClaveAcceso(clave);
            d.GuardarClaveAcceso();
        }
        return datos;
    }

private Q_SLOTS:
    void initTestCase() { PrepararAplicacion(); }
    void init() { m_carpeta = std::make_unique<CarpetaProgramaTemporal>(); }
    void cleanup() { m_carpeta.reset(); }

    void segundaCopiaPideMostrarLaPrimera()
    {
        // The process id makes the instance name unique to this run, so simultaneous test runs do
        // not find each other.
        const QString nombre = QStringLiteral("Prueba Velquin %1").arg(getpid());
        tInstanciaUnica primera(nombre);
        QVERIFY(!primera.YaEnMarcha());
        // The spy is attached before the second instance exists, so its request cannot be missed.
        QSignalSpy pedido(&primera, &tInstanciaUnica::MostrarPedido);
        tInstanciaUnica segunda(nombre);
        QVERIFY(segunda.YaEnMarcha());
        // The request reaches the first instance through the event loop, hence the waiting
        // comparison.
        QTRY_COMPARE(pedido.count(), 1);
    }

    // Una restauración que murió a mitad de sustituir los ficheros se completa antes
    // de abrir nada, y se dice.
    void restauracionInterrumpidaSeCompletaAlArrancar()
    {
        const QString datos = PrepararDatos();
        const QString nuevos = m_carpeta->Fichero(QStringLiteral("Nuevos"));
        // The files of this second fresh folder are the ones being restored. Changing its Conta
        // text shows afterwards which data were opened.
        CrearCarpetaDatosNueva(nuevos);
        {
            tConexion c(QStringLiteral("Prueba"));
            c.FijarCarpeta(nuevos);
            c.FijarTablas({QStringLiteral("BdContas")});
            tUsoConexion uso(c);
            c.Ejecutar(QStringLiteral("UPDATE BdContas SET Conta = 'De la copia'"));
        }
        QDir().mkpath(datos + QStringLiteral("/.anteriores-77"));
        QDir().mkpath(datos + QStringLiteral("/.restaurando-77"));
        // The marker holds a version line, the staging folder name, the saved-originals folder
        // name, and then one restored file name per line.
        QByteArray marca = "velquin-restauracion 1\n.restaurando-77\n.anteriores-77\n";
        const QStringList ficheros = QDir(nuevos).entryList({QStringLiteral("*.dat")}, QDir::Files, QDir::Name);
        // A fresh data folder holds 14 data files.
        QCOMPARE(ficheros.size(), 14);
        // Every new file ends up in the staging folder, but only the first five originals are
        // moved aside. This half-finished state is what startup must complete.
        for (int i = 0; i < ficheros.size(); ++i) {
            const QString &f = ficheros[i];
            marca += f.toUtf8() + '\n';
            QVERIFY(QFile::rename(nuevos + QLatin1Char('/') + f, datos + QStringLiteral("/.restaurando-77/") + f));
            if (i < 5) // los primeros anteriores ya apartados
                QVERIFY(QFile::rename(datos + QLatin1Char('/') + f, datos + QStringLiteral("/.anteriores-77/") + f));
        }
        QFile m(datos + QStringLiteral("/.velquin-restauracion"));
        QVERIFY(m.open(QIODevice::WriteOnly) && m.write(marca) == marca.size());
        m.close();

        Respondedor r;
        // One response is armed for the informational notice about the completed restore.
        r.Responder();
        tArranque arranque;
        QVERIFY(arranque.Iniciar());
        arranque.Principal()->TimerIntro()->stop();
        QCOMPARE(r.Avisos().size(), 1);
        QCOMPARE(r.Avisos()[0].tipo, int(AvisoInformacion));
        QVERIFY2(r.Avisos()[0].texto.contains(QStringLiteral("se interrumpió y se ha completado ahora")),
                 qPrintable(r.Avisos()[0].texto));
        tUsoConexion uso(arranque.Datos()->DbVelquin);
        // The open data carry the copy's Conta text, so the staged files replaced the originals.
        QCOMPARE(arranque.Datos()->DbVelquin.ValorUnico(QStringLiteral("SELECT Conta FROM BdContas")).toString(),
                 QStringLiteral("De la copia"));
        // Exactly 14 entries, hidden ones included, remain: the data files are there, and the
        // marker and both hidden folders are gone.
        QCOMPARE(QDir(datos).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 14);
    }

    // Abrir una copia de seguridad desde el gestor de ficheros con el programa ya en
    // marcha: la copia en marcha recibe la ruta entera (espacios, acentos).
    void segundaCopiaPasaLaCopiaDeSeguridad()
    {
        const QString nombre = QStringLiteral("Prueba Velquin copia %1").arg(getpid());
        tInstanciaUnica primera(nombre);
        QSignalSpy mostrar(&primera, &tInstanciaUnica::MostrarPedido);
        QSignalSpy recuperar(&primera, &tInstanciaUnica::RecuperarPedido);
        const QString archivo = QStringLiteral("/home/ana/Mis copias/Velquin Casa Datos 5-Mar-2024 año.bck");
        // The second instance passes a path with spaces and accents. The first instance gets a
        // recovery request carrying the whole path and no show request.
        tInstanciaUnica segunda(nombre, archivo);
        QVERIFY(segunda.YaEnMarcha());
        QTRY_COMPARE(recuperar.count(), 1);
        QCOMPARE(recuperar.at(0).at(0).toString(), archivo);
        QCOMPARE(mostrar.count(), 0);
    }

    void argumentosDeLasVentanas()
    {
        QTemporaryDir dir;
        // This file exists but has no .bck extension.
        const QString sinExtension = dir.filePath(QStringLiteral("copia del lunes"));
        QFile f(sinExtension);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // Las pruebas de antes arrancan sobre carpetas que ya no existen: una actual que sí.
        QVERIFY(QDir::setCurrent(dir.path()));
        // Relative names are expected to be resolved against this directory, so the separator is
        // appended here.
        const QString actual = QDir::currentPath() + QLatin1Char('/');
        // Each case gives the arguments, the expected copy and the expected error. The cases show
        // three rules. A relative .bck name is made absolute even though no such file exists. A
        // name without that extension is only taken when the file exists, so listado and
        // /no/existe/nada give neither copy nor error. An option without its value, or a second
        // copy, is an error.
        const struct {
            QStringList argumentos;
            QString copia;
            QString error;
        } casos[] = {
            {{}, {}, {}},
            {{QStringLiteral("--restaurar"), QStringLiteral("Casa.bck")}, actual + QStringLiteral("Casa.bck"), {}},
            {{QStringLiteral("--restaurar=/media/COPIAS/x")}, QStringLiteral("/media/COPIAS/x"), {}},
            {{QStringLiteral("COPIA.BCK")}, actual + QStringLiteral("COPIA.BCK"), {}},
            {{sinExtension}, sinExtension, {}},
            {{QStringLiteral("/no/existe/nada")}, {}, {}},
            {{QStringLiteral("listado")}, {}, {}},
            {{QStringLiteral("--restaurar")}, {}, QStringLiteral("Falta el archivo de la opción --restaurar.")},
            {{QStringLiteral("--restaurar=")}, {}, QStringLiteral("Falta el archivo de la opción --restaurar.")},
            {{QStringLiteral("a.bck"), QStringLiteral("--restaurar"), QStringLiteral("b.bck")},
             {},
             QStringLiteral("Solo se puede recuperar una copia de seguridad cada vez.")},
        };
        for (const auto &c : casos) {
            const tArgumentosVentanas a = LeerArgumentosVentanas(c.argumentos);
            QCOMPARE(a.error, c.error);
            // The copy is only compared when no error is expected.
            if (c.error.isEmpty())
                QCOMPARE(a.copia, c.copia);
        }
        // --carpeta: la carpeta de esta ejecución, con su ruta absoluta; una opción
        // desconocida es un error de uso.
        const tArgumentosVentanas conCarpeta =
            LeerArgumentosVentanas({QStringLiteral("--carpeta"), QStringLiteral("demo"), QStringLiteral("Casa.bck")});
        // --carpeta consumes the next argument, so Casa.bck is still read as the copy.
        QCOMPARE(conCarpeta.error, QString());
        QCOMPARE(conCarpeta.carpeta, actual + QStringLiteral("demo"));
        QCOMPARE(conCarpeta.copia, actual + QStringLiteral("Casa.bck"));
        QCOMPARE(LeerArgumentosVentanas({QStringLiteral("--carpeta=/media/USB/Datos")}).carpeta,
                 QStringLiteral("/media/USB/Datos"));
        QCOMPARE(LeerArgumentosVentanas({QStringLiteral("--carpeta")}).error,
                 QStringLiteral("Falta la carpeta de la opción --carpeta."));
        // A near miss of a known option is reported as unknown rather than taken as a file.
        QCOMPARE(LeerArgumentosVentanas({QStringLiteral("--carpetas"), QStringLiteral("x")}).error,
                 QStringLiteral("Argumento desconocido: --carpetas"));
    }

    // velquin --restaurar ARCHIVO: tras el arranque normal se abre la recuperación con
    // el archivo elegido; sin el sí del usuario no se toca nada.
    void arrancarConUnaCopiaOfreceRecuperarla_data()
    {
        // Each row decides whether the overwrite question is answered yes.
        QTest::addColumn<bool>("si");
        QTest::newRow("no se confirma") << false;
        QTest::newRow("se confirma") << true;
    }
    void arrancarConUnaCopiaOfreceRecuperarla()
    {
        QFETCH(bool, si);
        const QString datos = PrepararDatos();
        const QString archivo = m_carpeta->Fichero(QStringLiteral("Copia del lunes.bck"));
        // The copy is made before the change below, so a confirmed restore brings back the earlier
        // Conta text.
        QVERIFY(RealizarCopia(datos, archivo).bien);
        // Opens its own connection on BdContas in the data folder, runs sql when it is not empty,
        // and returns the first Conta by IdRegistro.
        const auto conta = [&](const QString &sql) {
            tConexion c(QStringLiteral("Prueba"));
            c.FijarCarpeta(datos);
            c.FijarTablas({QStringLiteral("BdContas")});
            tUsoConexion uso(c);
            if (!sql.isEmpty())
                c.Ejecutar(sql);
            return c.ValorUnico(QStringLiteral("SELECT Conta FROM BdContas ORDER BY IdRegistro LIMIT 1")).toString();
        };
        const QString original = conta(QString());
        conta(QStringLiteral("UPDATE BdContas SET Conta = 'Cambiada después de la copia'"));
        QByteArray antes;
        TFormEstructuraBd::EsperaFinal = 0;

        Respondedor r;
        tArranque arranque;
        arranque.FijarCopiaARecuperar(archivo);
        QVERIFY(arranque.Iniciar());
        TFormPrincipal *principal = arranque.Principal();
        bool vista = false;
        // The function lives in a shared_ptr so it can reschedule itself every 10 ms until the
        // recovery window is the active modal widget.
        auto buscar = std::make_shared<std::function<void()>>();
        *buscar = [&, buscar] {
            auto *v = qobject_cast<TFormCopiasSeg *>(QApplication::activeModalWidget());
            if (!v) {
                QTimer::singleShot(10, *buscar);
                return;
            }
            vista = true;
            *buscar = nullptr;
            QCOMPARE(v->ModoVentana(), int(TFormCopiasSeg::ModoRecuperar));
            QCOMPARE(v->EditFichero()->text(), archivo);
            QVERIFY(v->BtnAceptar()->isEnabled());
            // The fingerprint is taken at the last moment before the decision, so the no branch
            // can prove the folder was not touched.
            antes = HuellaCarpeta(datos);
            if (si) {
                r.Responder(true).Responder(); // sobreescribir, recuperada
                v->BtnAceptar()->click();
            } else {
                // Answering no leaves the recovery window open, and only Cancelar closes it.
                r.Responder(false);
                v->BtnAceptar()->click();
                QVERIFY(v->isVisible());
                v->BtnCancelar()->click();
            }
        };
        QTimer::singleShot(0, *buscar);
        // An interval of 0 lets the startup sequence reach the recovery window without waiting.
        principal->TimerIntro()->setInterval(0);
        // Waits until the window has been seen and every modal window has closed.
        QTRY_VERIFY(vista && !QApplication::activeModalWidget());
        // Both branches first get the overwrite question.
        QCOMPARE(r.Avisos().first().texto, QStringLiteral("Se sobreescribirán los datos anteriores. ¿Desea continuar?"));
        if (si) {
            QCOMPARE(r.Ultimo().texto, QStringLiteral("Copia de seguridad recuperada."));
            QCOMPARE(conta(QString()), original);
        } else {
            QCOMPARE(HuellaCarpeta(datos), antes);
        }
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Con el programa en marcha: sin otra ventana abierta se ofrece la recuperación;
    // con una a medias, no se abre encima, se dice qué hacer.
    void copiaPedidaConElProgramaEnMarcha()
    {
        PrepararDatos();
        Respondedor r;
        tArranque arranque;
        QVERIFY(arranque.Iniciar());
        TFormPrincipal *principal = arranque.Principal();
        principal->TimerIntro()->stop();
        const QString archivo = m_carpeta->Fichero(QStringLiteral("Copia.bck"));

        QString elegido;
        // Posted before OfrecerRecuperacion opens its modal window, so it runs inside that
        // window's event loop, reads the proposed file and cancels.
        QTimer::singleShot(0, [&] {
            if (auto *v = qobject_cast<TFormCopiasSeg *>(QApplication::activeModalWidget())) {
                elegido = v->EditFichero()->text();
                v->BtnCancelar()->click();
            }
        });
        OfrecerRecuperacion(principal, archivo);
        QCOMPARE(elegido, archivo);
        // With no other window open, the recovery window opens directly and no notice is raised.
        QVERIFY(r.Avisos().isEmpty());

        // An open modal dialog plays the part of a window left half way through.
        QDialog aMedias(principal);
        bool otraVentana = false;
        // Runs inside the dialog's loop. OfrecerRecuperacion must return there without opening the
        // recovery window, leaving a notice that names the file. The dialog is then rejected so
        // exec returns.
        QTimer::singleShot(0, [&] {
            r.Responder();
            OfrecerRecuperacion(principal, archivo);
            otraVentana = qobject_cast<TFormCopiasSeg *>(QApplication::activeModalWidget()) != nullptr;
            aMedias.reject();
        });
        aMedias.exec();
        QVERIFY(!otraVentana);
        QCOMPARE(r.Avisos().size(), 1);
        QCOMPARE(r.Ultimo().titulo, QStringLiteral("Recuperar copia de seguridad"));
        QVERIFY2(r.Ultimo().texto.contains(archivo), qPrintable(r.Ultimo().texto));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    void carpetaDeDatosIncompleta()
    {
        const QString datos = PrepararDatos();
        // Removing two data files makes the folder incomplete.
        QFile::remove(datos + QStringLiteral("/BdAgenda.dat"));
        QFile::remove(datos + QStringLiteral("/BdGruposAgenda.dat"));
        Respondedor r;
        // Two responses are armed: one for the list of missing files and one for the closing
        // notice.
        r.Responder().Responder();
        tArranque arranque;
        QVERIFY(!arranque.Iniciar());
        // Startup fails with exit code 1 and no main window is created.
        QCOMPARE(arranque.CodigoSalida(), 1);
        QVERIFY(!arranque.Principal());
        QCOMPARE(r.Avisos().size(), 2);
        QCOMPARE(r.Avisos()[0].titulo, QStringLiteral("Velquin Casa 2.40"));
        // The missing files are listed by table name, without extension, after the folder path
        // with a trailing slash.
        QCOMPARE(r.Avisos()[0].texto,
                 QStringLiteral("Error, no se encuentran los siguientes ficheros de datos:\r\rCarpeta de datos: \r\r") +
                     datos + QStringLiteral("/\r\rFicheros de datos: \r\r  BdAgenda  BdGruposAgenda"));
        QCOMPARE(r.Avisos()[1].texto, QStringLiteral("No se puede utilizar la carpeta de datos: \r\r") + datos +
                                          QStringLiteral("\r\rSe cerrará el programa."));
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Ficheros de datos que no se pueden abrir (uno que no es una base de datos, uno
    // con un diario de reversión ilegible): se avisa, el programa termina y no se
    // toca ni un byte de los datos ni de las opciones.
    void datosQueNoSeAbrenTerminanSinTocarNada_data()
    {
        QTest::addColumn<bool>("diarioIlegible");
        QTest::newRow("fichero que no es de datos") << false;
        QTest::newRow("diario ilegible") << true;
    }
    void datosQueNoSeAbrenTerminanSinTocarNada()
    {
        QFETCH(bool, diarioIlegible);
        const QString datos = PrepararDatos();
        const QString cuentas = datos + QStringLiteral("/BdCuentas.dat");
        if (diarioIlegible) {
            // A directory named like the rollback journal of BdCuentas.dat cannot be read as a
            // journal, so that database cannot be opened.
            QVERIFY(QDir().mkpath(cuentas + QStringLiteral("-journal")));
        } else {
            QFile f(cuentas);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // 4096 bytes of 'x' do not form a database file.
            f.write(QByteArray(4096, 'x'));
        }
        // The bytes of every data file and of the options file are captured before startup and
        // compared afterwards.
        QMap<QString, QByteArray> antes;
        for (const QString &n : QDir(datos).entryList(QDir::Files))
            antes[n] = Leer(datos + QLatin1Char('/') + n);
        const QByteArray opciones = Leer(Opciones().FicheroOpciones());
        Respondedor r;
        r.Responder();
        tArranque arranque;
        QVERIFY(!arranque.Iniciar());
        QCOMPARE(arranque.CodigoSalida(), 1);
        QVERIFY(!arranque.Principal());
        QCOMPARE(r.Avisos().size(), 1);
        QVERIFY2(r.Ultimo().texto.startsWith(QStringLiteral("No se pueden abrir los datos del programa")),
                 qPrintable(r.Ultimo().texto));
        QVERIFY2(r.Ultimo().texto.contains(QStringLiteral("BdCuentas")), qPrintable(r.Ultimo().texto));
        QMap<QString, QByteArray> despues;
        for (const QString &n : QDir(datos).entryList(QDir::Files))
            despues[n] = Leer(datos + QLatin1Char('/') + n);
        // The file names must match first, then the contents of each file.
        QCOMPARE(despues.keys(), antes.keys());
        for (auto i = antes.cbegin(); i != antes.cend(); ++i)
            QVERIFY2(despues.value(i.key()) == i.value(), qPrintable(i.key()));
        QCOMPARE(Leer(Opciones().FicheroOpciones()), opciones);
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    void dosClavesErroneasTerminanSinTocarLasOpciones()
    {
        PrepararDatos(QStringLiteral("Casa2026"));
        const QByteArray antes = Leer(Opciones().FicheroOpciones());
        Respondedor r;
        r.Responder().Responder();
        // "casa2026" differs from the saved key only in case and is still rejected; "otra" is the
        // second failure, which ends startup.
        Tecleador t({QStringLiteral("casa2026"), QStringLiteral("otra")});
        tArranque arranque;
        QVERIFY(!arranque.Iniciar());
        // Exit code 0 here, unlike the 1 returned for the data failures.
        QCOMPARE(arranque.CodigoSalida(), 0);
        QCOMPARE(r.Textos(), (QStringList{QStringLiteral("La clave de acceso no es correcta."),
                                          QStringLiteral("La clave de acceso no es correcta.")}));
        QCOMPARE(Leer(Opciones().FicheroOpciones()), antes);
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    void unaClaveErroneaYLuegoLaBuena()
    {
        PrepararDatos(QStringLiteral("Casa2026"));
        Respondedor r;
        r.Responder();
        // A wrong key gives one notice; the right key then opens the main window with its intro
        // timer running.
        Tecleador t({QStringLiteral("mal"), QStringLiteral("Casa2026")});
        tArranque arranque;
        QVERIFY(arranque.Iniciar());
        QVERIFY(arranque.Principal());
        QVERIFY(arranque.Principal()->isVisible());
        QVERIFY(arranque.Principal()->TimerIntro()->isActive());
        arranque.Principal()->TimerIntro()->stop();
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Salir (también con la ventana escondida en la bandeja) cierra las demás
    // ventanas, guarda las opciones y termina el bucle de eventos del programa.
    void salirTerminaElPrograma_data()
    {
        QTest::addColumn<bool>("ayuda");
        QTest::addColumn<bool>("escondida");
        QTest::newRow("con la ayuda abierta") << true << false;
        QTest::newRow("desde la bandeja") << false << true;
    }
    void salirTerminaElPrograma()
    {
        QFETCH(bool, ayuda);
        QFETCH(bool, escondida);
        PrepararDatos();
        // The options file is deleted so that its presence at the end shows that exiting saved the
        // options.
        QFile::remove(Opciones().FicheroOpciones());
        Respondedor r;
        r.Responder(true); // "¿Terminamos la ejecución del programa?"
        tArranque arranque;
        QVERIFY(arranque.Iniciar());
        TFormPrincipal *principal = arranque.Principal();
        principal->TimerIntro()->stop();
        if (ayuda) {
            // Opens the help window as a second top-level window that exiting must also close.
            MostrarAyuda(1020);
            QVERIFY(VentanaAyuda() && VentanaAyuda()->isVisible());
        }
        if (escondida)
            principal->hide();
        // Triggered from a timer so it runs inside the exec loop started below.
        QTimer::singleShot(0, principal, [principal] { principal->Accion(QStringLiteral("AccSalir"))->trigger(); });
        // Si el programa no terminara, la prueba no se quedaría esperando para siempre.
        QTimer limite;
        limite.setSingleShot(true);
        // If the program hangs, the loop exits with 99 and the comparison with 0 fails instead of
        // waiting forever.
        connect(&limite, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        limite.start(20000);
        QCOMPARE(QApplication::exec(), 0);
        limite.stop();
        const auto ventanas = QApplication::topLevelWidgets();
        // Every top-level widget must be hidden; a failure names the visible one.
        for (QWidget *w : ventanas)
            QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
        QCOMPARE(r.Textos(), QStringList{QStringLiteral("¿Terminamos la ejecución del programa?")});
        QVERIFY(QFile::exists(Opciones().FicheroOpciones()));
    }

    // Los diálogos propios de Qt (la elección de carpeta) y el menú de las cajas de texto, en español.
    void dialogosDeQtEnEspanol()
    {
        QFileDialog dialogo(nullptr, QStringLiteral("Localización de los datos del programa"));
        // The non-native dialog is built from Qt's own widgets, so its button and label texts can
        // be read.
        dialogo.setOption(QFileDialog::DontUseNativeDialog);
        dialogo.setFileMode(QFileDialog::Directory);
        dialogo.setOption(QFileDialog::ShowDirsOnly);
        QStringList textos;
        for (QAbstractButton *b : dialogo.findChild<QDialogButtonBox *>()->buttons())
            textos << b->text();
        for (QLabel *l : dialogo.findChildren<QLabel *>())
            textos << l->text();
        QVERIFY2(textos.contains(QStringLiteral("&Seleccionar")), qPrintable(textos.join(QLatin1Char('|'))));
        QVERIFY2(textos.contains(QStringLiteral("Cancelar")), qPrintable(textos.join(QLatin1Char('|'))));
        QVERIFY2(textos.contains(QStringLiteral("Ver en:")), qPrintable(textos.join(QLatin1Char('|'))));
        QLineEdit caja;
        caja.setText(QStringLiteral("texto"));
        std::unique_ptr<QMenu> menu(caja.createStandardContextMenu());
        QStringList opciones;
        for (QAction *a : menu->actions())
            opciones << a->text().section(QLatin1Char('\t'), 0, 0);
        QVERIFY2(opciones.contains(QStringLiteral("&Deshacer")), qPrintable(opciones.join(QLatin1Char('|'))));
    }

    // Una configuración de la versión 1 (con su clave en claro) se pone al día al
    // arrancar: la clave antigua se quita y no se pide.
    void tablasAntiguasSePonenAlDiaAlArrancar()
    {
        const QString datos = PrepararDatos();
        {
            tConexion c(QStringLiteral("Vieja"));
            c.FijarCarpeta(datos);
            c.FijarTablas({QStringLiteral("BdInformes")});
            tUsoConexion uso(c);
            // Writes a plain key into BdInformes and marks that table as version 1, on a separate
            // connection that is closed before startup.
            c.Ejecutar(QStringLiteral("UPDATE BdInformes SET ClaveAcceso = 'secreta'"));
            c.FijarVersionEstructura(QStringLiteral("BdInformes"), 1);
        }
        TFormEstructuraBd::EsperaFinal = 0;
        Respondedor r;
        tArranque arranque;
        QVERIFY(arranque.Iniciar());
        arranque.Principal()->TimerIntro()->stop();
        // After startup, no table is left with a different structure version.
        QVERIFY(TablasConVersionDistinta(datos).isEmpty());
        QVERIFY(!arranque.Datos()->HayClaveAcceso());
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // Una carpeta de datos que tiene otro programa (con su propia carpeta del
    // programa): no se abre nada y se dice quién la tiene; libre, arranca.
    void carpetaEnUsoPorOtroPrograma()
    {
        const QString datos = PrepararDatos();
        tBloqueoCarpeta otro;
        // This process takes the lock first, as another program would.
        QCOMPARE(otro.Tomar(datos), tBloqueoCarpeta::Resultado::Tomado);
        {
            Respondedor r;
            r.Responder();
            tArranque arranque;
            QVERIFY(!arranque.Iniciar());
            QCOMPARE(arranque.CodigoSalida(), 1);
            // No data module is created when the folder is locked.
            QVERIFY(!arranque.Datos());
            QVERIFY(!arranque.Principal());
            QCOMPARE(r.Ultimo().tipo, int(AvisoError));
            // The message names this test's executable and its own process id, because this same
            // process holds the lock.
            QCOMPARE(r.Ultimo().texto,
                     QStringLiteral("La carpeta de datos \"%1\" está en uso por el programa «%2» (proceso %3).\r\r"
                                    "Dos programas no pueden trabajar a la vez con la misma carpeta de datos.\r\r"
                                    "Se cerrará el programa.")
                         .arg(datos, QFileInfo(QCoreApplication::applicationFilePath()).fileName())
                         .arg(getpid()));
            QVERIFY2(r.Completo(), qPrintable(r.Informe()));
        }
        // Once the lock is released, the next startup succeeds.
        otro.Soltar();
        Respondedor r;
        tArranque arranque;
        QVERIFY(arranque.Iniciar());
        arranque.Principal()->TimerIntro()->stop();
        // Mientras tanto, la carpeta es de estas ventanas.
        QCOMPARE(otro.Tomar(datos), tBloqueoCarpeta::Resultado::Ocupada);
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    // "velquin --carpeta DIR": las ventanas sobre esa carpeta esta vez; las opciones no cambian.
    void carpetaSoloParaEstaEjecucion()
    {
        const QString datos = PrepararDatos();
        const QString otra = m_carpeta->Fichero(QStringLiteral("Otra casa"));
        CrearCarpetaDatosNueva(otra);
        Respondedor r;
        r.Responder(true); // "¿Terminamos la ejecución del programa?"
        tArranque arranque;
        // Set before Iniciar, so the windows open on otra instead of the saved folder.
        arranque.FijarCarpetaDatos(otra);
        QVERIFY(arranque.Iniciar());
        arranque.Principal()->TimerIntro()->stop();
        QCOMPARE(arranque.Datos()->CarpetaDatos(), otra);
        tBloqueoCarpeta otro;
        // The lock on otra is held by this run.
        QCOMPARE(otro.Tomar(otra), tBloqueoCarpeta::Resultado::Ocupada);
        // Closing the main window asks whether to end, and the response armed above answers yes.
        QVERIFY(arranque.Principal()->close());
        tOpciones leidas;
        leidas.Cargar();
        // The options reloaded from disk still point to the saved folder.
        QCOMPARE(leidas.CarpetaDatos(), datos);
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }

    void sinClaveNoSePregunta()
    {
        // No key is given, so no access key is saved.
        PrepararDatos();
        Respondedor r;
        tArranque arranque;
        QVERIFY(arranque.Iniciar());
        arranque.Principal()->TimerIntro()->stop();
        // No response is armed here, so startup is expected to show no notice and no key prompt.
        QVERIFY2(r.Completo(), qPrintable(r.Informe()));
    }
};

QTEST_MAIN(PruebaArranque)
#include "test_Arranque.moc"
