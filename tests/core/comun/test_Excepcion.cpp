#include <gtest/gtest.h>
#include <cstring>
#include <sys/stat.h>
#include <QDir>
#include <QFile>

#include "core/comun/Excepcion.h"
#include "core/comun/FormatosPrograma.h"
#include "core/comun/Reloj.h"
#include "support/Respondedor.h"

using namespace velquin;
using velquin::pruebas::CarpetaProgramaTemporal;
using velquin::pruebas::Respondedor;

namespace {

class ExcepcionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FijarAhora(QDateTime(QDate(2024, 3, 5), QTime(9, 7)));
        tExcepcion::Instancia().FijarNombreEjecutable(QStringLiteral("velquin"));
        tExcepcion::Instancia().FijarPreguntaReintento(nullptr);
        tExcepcion::Instancia().LimpiarError();
    }
    void TearDown() override
    {
        FijarAhora(QDateTime());
        EXPECT_TRUE(resp.Completo()) << qPrintable(resp.Informe());
    }
    QStringList LeerRegistro()
    {
        QFile f(tExcepcion::Instancia().FicheroRegistro());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    CarpetaProgramaTemporal carpeta;
    Respondedor resp;
};

TEST_F(ExcepcionTest, TextosMostradosSegunClaseYCodigo)
{
    struct Caso {
        std::function<void()> lanzar;
        QString usuario;
        QString esperado;
    };
    const QString prefijoGeneral = QStringLiteral("Se ha producido el siguiente error:\r\r");
    const std::vector<Caso> casos = {
        // E/S con código en la tabla: solo el texto de la tabla.
        {[] { throw EErrorES(39, "escritura"); },
         QStringLiteral("Error al copiar los datos en la nueva carpeta de datos."),
         QStringLiteral("El disco está lleno")},
        // E/S sin código conocido: prefijo y mensaje.
        {[] { throw EErrorES(100042, "raro"); }, QString(), prefijoGeneral + QStringLiteral("raro")},
        // Clave duplicada del motor con mensaje de usuario.
        {[] { throw EErrorMotor(9729, "UNIQUE"); }, QStringLiteral("Error al EDITAR registro."),
         QStringLiteral("Error al EDITAR registro.\r\rLa clave de este registro está duplicada")},
        // Código del motor fuera de la tabla y sin mensaje de usuario.
        {[] { throw EErrorMotor(12345, "fallo X"); }, QString(),
         prefijoGeneral + QStringLiteral("fallo X\r\r con el código de error número 12345")},
        // 8709 solo existe para la interfaz antigua.
        {[] { throw EErrorMotor(8709, "m"); }, QString(),
         prefijoGeneral + QStringLiteral("m\r\r con el código de error número 8709")},
        {[] { throw EErrorBde(8709, "m"); }, QString(), prefijoGeneral + QStringLiteral("Registro no encontrado")},
        // Excepción corriente.
        {[] { throw std::runtime_error("algo"); }, QStringLiteral("Error al AÑADIR registro."),
         QStringLiteral("Error al AÑADIR registro.\r\ralgo")},
        // Su texto ya es el mensaje para el usuario: una sola vez.
        {[] { throw std::runtime_error("No hay copia."); }, QStringLiteral("No hay copia."), QStringLiteral("No hay copia.")},
    };
    for (const Caso &c : casos) {
        resp.Responder();
        try {
            c.lanzar();
        } catch (const std::exception &e) {
            ReportarError(e, c.usuario);
        }
        EXPECT_EQ(resp.Ultimo().texto, c.esperado);
        EXPECT_EQ(resp.Ultimo().titulo, QStringLiteral("Error"));
        EXPECT_EQ(resp.Ultimo().tipo, AvisoError);
        EXPECT_FALSE(tExcepcion::Instancia().HayErrorPendiente());
    }
}

TEST_F(ExcepcionTest, RegistroDeErrorDeEntradaSalida)
{
    resp.Responder();
    ReportarError(EErrorES(39, QStringLiteral("No se pudo escribir")),
                  QStringLiteral("Error al copiar los datos en la nueva carpeta de datos."));
    EXPECT_TRUE(tExcepcion::Instancia().FicheroRegistro().endsWith(QStringLiteral("/Velquin_errores.txt")));
    const QStringList l = LeerRegistro();
    ASSERT_EQ(l.size(), 4);
    EXPECT_TRUE(l[0].startsWith(QStringLiteral("***** 05/03/2024 09:07   Pc: "))) << qPrintable(l[0]);
    EXPECT_TRUE(l[0].contains(QStringLiteral(", Usuario: ")));
    EXPECT_EQ(l[1], QStringLiteral("Mensaje de usuario: Error al copiar los datos en la nueva carpeta de datos."));
    EXPECT_EQ(l[2], QStringLiteral("No se pudo escribir"));
    EXPECT_EQ(l[3], QStringLiteral("Código de Error: 39"));

    // Sin mensaje de usuario ni código: dos líneas, añadidas a las anteriores.
    resp.Responder();
    ReportarError(std::runtime_error("otro"), QString());
    const QStringList l2 = LeerRegistro();
    ASSERT_EQ(l2.size(), 6);
    EXPECT_EQ(l2[5], QStringLiteral("otro"));
}

TEST_F(ExcepcionTest, PendienteSeMuestraUnaVezYFallosDelRegistroNoLanzan)
{
    tExcepcion &ex = tExcepcion::Instancia();
    ex.AnotarError(EErrorMotor(9218, "w"), QStringLiteral("Error al intentar EDITAR registro."));
    EXPECT_TRUE(ex.HayErrorPendiente());
    EXPECT_TRUE(resp.Avisos().isEmpty());

    // Un directorio en lugar del registro: cada intento falla; se pregunta dos veces.
    QDir().mkpath(ex.FicheroRegistro());
    int preguntas = 0;
    ex.FijarPreguntaReintento([&] { ++preguntas; return true; });
    resp.Responder();
    EXPECT_NO_THROW(ex.MostrarError());
    ex.LimpiarError();
    EXPECT_EQ(preguntas, 2);
    EXPECT_EQ(resp.Ultimo().texto,
              QStringLiteral("Error al intentar EDITAR registro.\r\rSe ha producido un error de escritura"));
    ex.MostrarError(); // sin error pendiente no hace nada
    EXPECT_EQ(resp.Avisos().size(), 1);
}

// La entrada del registro: fichero solo del usuario; el texto técnico (de SQLite)
// va al registro y no a la vista del usuario.
TEST_F(ExcepcionTest, RegistroPrivadoConElDetalleTecnico)
{
    ErrorVelquin e(QStringLiteral("Error de la base de datos. (no existe la tabla AuxContador)"));
    e.FijarDetalle(QStringLiteral("no such table: AuxContador"));
    resp.Responder();
    ReportarError(e, QStringLiteral("Error al AÑADIR registro."));
    EXPECT_EQ(resp.Ultimo().texto,
              QStringLiteral("Error al AÑADIR registro.\r\rError de la base de datos. (no existe la tabla AuxContador)"));
    const QStringList l = LeerRegistro();
    ASSERT_EQ(l.size(), 3);
    EXPECT_EQ(l[2], QStringLiteral("Error de la base de datos. (no existe la tabla AuxContador) "
                                   "[no such table: AuxContador]"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(tExcepcion::Instancia().FicheroRegistro()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Cada causa del sistema se dice en español, nunca con el texto del sistema en inglés;
// un disco de solo lectura no es un "disquete protegido" (se muestra el mensaje).
TEST(CodigosSistema, CausasEnEspanol)
{
    const struct {
        int numero;
        const char *causa;
    } casos[] = {
        {ENOSPC, "el disco está lleno"},          {EROFS, "el disco es de solo lectura"},
        {EACCES, "no tiene permiso"},             {ENOENT, "no existe"},
        {EIO, "error de lectura o escritura en el disco"}, {EDQUOT, "se ha agotado el espacio de disco permitido al usuario"},
        {9999, "error del sistema número 9999"},
    };
    for (const auto &c : casos) {
        try {
            LanzarErrorES(c.numero, QStringLiteral("No se puede escribir el fichero"), QStringLiteral("/x/informe.pdf"));
        } catch (const EErrorES &e) {
            EXPECT_EQ(e.Mensaje(), QStringLiteral("No se puede escribir el fichero \"/x/informe.pdf\": ") +
                                       QString::fromUtf8(c.causa));
            EXPECT_FALSE(e.Mensaje().contains(QString::fromLocal8Bit(std::strerror(c.numero)))) << c.numero;
        }
    }
    EXPECT_EQ(TextoErrorSistema(CodigoSistemaDesdeErrno(EROFS)), QString());
}

TEST(CodigosSistema, ErrnoATablaDelSistema)
{
    EXPECT_EQ(CodigoSistemaDesdeErrno(ENOENT), 2);
    EXPECT_EQ(CodigoSistemaDesdeErrno(EACCES), 5);
    EXPECT_EQ(CodigoSistemaDesdeErrno(ENOSPC), 112);
    EXPECT_EQ(TextoErrorSistema(CodigoSistemaDesdeErrno(ENOSPC)), QStringLiteral("El disco está lleno"));
}

} // namespace
