/*
 * Tests the options record, a fixed 12,704-byte little-endian image that tOpciones fills with
 * defaults, edits through named accessors and window or chart block views, and loads from or saves
 * to the options file in the program folder. Most checks read the image directly with the local
 * readers below instead of the accessors, so every field's offset, width and encoding is pinned.
 * Loading also applies per-version default rows, and the tests cover which file sizes trigger
 * them. The currency detection, amount patterns, calculator info and Temp folder helpers that
 * depend on the options are tested here as well. Tests that change the global Opciones() record or
 * the calculator info restore them before returning.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <functional>
#include <set>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include "core/comun/Entorno.h"
#include "core/comun/Excepcion.h"
#include "core/opciones/Opciones.h"
#include "core/comun/Reloj.h"
#include "core/comun/UtilSistema.h"
#include "support/DiscoPequeno.h"
#include "support/Respondedor.h"

using namespace velquin;
using velquin::pruebas::CarpetaProgramaTemporal;
using velquin::pruebas::Respondedor;

// gtest calls this overload to show QString values, quoted, when an expectation fails.
static void PrintTo(const QString &texto, std::ostream *os)
{
    *os << '"' << texto.toStdString() << '"';
}

namespace {

// Lectura directa de la imagen, sin pasar por tOpciones.
int U8(const QByteArray &d, int pos) { return quint8(d.at(pos)); }
// Decodes little-endian at an absolute offset; the record has no alignment, so a uint16 may start
// at an odd offset such as 1.
int U16(const QByteArray &d, int pos) { return qFromLittleEndian<quint16>(d.constData() + pos); }
qint32 I32(const QByteArray &d, int pos) { return qFromLittleEndian<qint32>(d.constData() + pos); }
quint64 Bits(const QByteArray &d, int pos) { return qFromLittleEndian<quint64>(d.constData() + pos); }
// One length byte at pos, then that many bytes, returned still encoded: '€' comes back as \x80 and
// 'ñ' as \xF1.
QByteArray Cadena(const QByteArray &d, int pos) { return d.mid(pos + 1, U8(d, pos)); }

// Compares stored reals by their exact bits rather than by floating-point equality.
quint64 BitsDe(double v)
{
    quint64 b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// Posiciones con algún byte distinto de cero.
std::set<int> NoNulos(const QByteArray &d)
{
    // Every nonzero offset; tests compare this set with the offsets they expect, so a stray write
    // anywhere in the record shows up.
    std::set<int> r;
    for (int i = 0; i < d.size(); ++i)
        if (d.at(i) != 0)
            r.insert(i);
    return r;
}

// Marks desde to desde+cuantos−1; for example Rango(s, 59, 12) marks 59 to 70, the three int32
// fields at 59, 63 and 67.
void Rango(std::set<int> &s, int desde, int cuantos)
{
    for (int i = 0; i < cuantos; ++i)
        s.insert(desde + i);
}

// True only if the file opens and every byte is written; a short write counts as failure.
bool Escribir(const QString &ruta, const QByteArray &contenido)
{
    QFile f(ruta);
    return f.open(QIODevice::WriteOnly) && f.write(contenido) == contenido.size();
}

// An empty array stands for a file that could not be opened.
QByteArray Leer(const QString &ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each test gets its own program folder, a fixed clock and a known screen size, so defaults and
// paths are reproducible.
class OpcionesTest : public ::testing::Test {
protected:
    // The expected default last-copy date is 45356.0, a whole day, so the 09:30 of this clock is
    // not stored.
    void SetUp() override { FijarAhora(QDateTime(QDate(2024, 3, 5), QTime(9, 30))); }
    // Resets the clock and screen size to invalid values so later tests see no fixed values, then
    // fails if resp.Completo() is false, printing resp.Informe().
    void TearDown() override
    {
        FijarAhora(QDateTime());
        FijarTamanyoPantalla(QSize());
        EXPECT_TRUE(resp.Completo()) << qPrintable(resp.Informe());
    }
    // The same path that tOpciones::FicheroOpciones() returns while this folder is the program
    // folder, as SinFicheroSeCreaConLosValoresPorOmision checks.
    QString Fichero() const { return carpeta.Fichero(QStringLiteral("VelquinCasa.opc")); }

    CarpetaProgramaTemporal carpeta;
    Respondedor resp;
};

TEST_F(OpcionesTest, ValoresPorOmision)
{
    // A fresh tOpciones holds an all-zero image; PorDefecto writes only the fields checked below.
    tOpciones o;
    o.PorDefecto(QSize(1280, 1024));
    const QByteArray &d = o.Imagen();
    ASSERT_EQ(d.size(), 12704);

    EXPECT_EQ(U8(d, 0), 0);
    // The window defaults match nine tenths of the screen, truncated and centred: 1280×0.9 = 1152
    // wide, 1024×0.9 = 921.6 → 921 high, left (1280−1152)/2 = 64, top (1024−921)/2 = 51.5 → 51.
    EXPECT_EQ(U16(d, 1), 1152);
    EXPECT_EQ(U16(d, 3), 921);
    EXPECT_EQ(U16(d, 5), 64);
    EXPECT_EQ(U16(d, 7), 51);
    // Three int32 fields starting with ContaFiltroApuntes at 59.
    EXPECT_EQ(I32(d, 59), -1);
    EXPECT_EQ(I32(d, 63), -1);
    EXPECT_EQ(I32(d, 67), 1);
    // Copias en la carpeta de documentos, nunca junto a los datos que protegen.
    EXPECT_EQ(Cadena(d, 71), QFile::encodeName(tOpciones::CarpetaCopiasPorDefecto()));
    EXPECT_FALSE(tOpciones::CarpetaCopiasPorDefecto().startsWith(carpeta.Ruta()));
    // Dates are stored as doubles counting days, with the time of day as the fraction (45356.5 is
    // noon of the same day in the layout test).
    EXPECT_EQ(Bits(d, 327), BitsDe(45356.0)); // 05/03/2024
    EXPECT_EQ(U8(d, 337), 1);
    EXPECT_EQ(U8(d, 338), 1);
    // es_ES: euro en España, la alternativa es la peseta.
    EXPECT_EQ(Cadena(d, 339), QByteArray("Pta"));
    EXPECT_EQ(I32(d, 346), 0);
    // The default factor, with the same bits as kFactorEuroAPeseta pinned in the Moneda test.
    EXPECT_EQ(Bits(d, 350), 0x4064CC5A1CAC0831ull);
    EXPECT_EQ(U8(d, 4699), 1);
    EXPECT_EQ(U8(d, 5205), 1);
    EXPECT_EQ(I32(d, 5206), -1);
    EXPECT_EQ(U8(d, 5210), 1);
    EXPECT_EQ(U8(d, 7054), 1);
    // int32 fields that default to −1 in the apuntes, traspasos and periodic sections.
    for (int pos : {7055, 7059, 7091, 7095, 10125, 10129, 10133, 10193})
        EXPECT_EQ(I32(d, pos), -1) << pos;
    // Four-byte colours, stored red, green, blue and then a zero byte; every default has all three
    // channels at 255.
    for (int pos : {7063, 7077, 7102, 7116, 7130})
        EXPECT_EQ(d.mid(pos, 4), QByteArray("\xFF\xFF\xFF\x00", 4)) << pos;
    EXPECT_EQ(U8(d, 7099), 1);
    EXPECT_EQ(U8(d, 10124), 1);
    EXPECT_EQ(U8(d, 10192), 1);
    EXPECT_EQ(I32(d, 10197), 1);
    EXPECT_EQ(U8(d, 11697), 1);
    EXPECT_EQ(I32(d, 11698), 10);
    EXPECT_EQ(Cadena(d, 11702), QFile::encodeName(carpeta.Ruta() + "/Datos"));

    // Todo lo demás queda a cero: ventanas, gráficos, notas, reservados...
    std::set<int> esperados;
    // Multi-byte fields are marked in full even where some bytes of their value are zero, because
    // only the bytes outside this set must be zero.
    Rango(esperados, 1, 8);
    Rango(esperados, 59, 12);
    // A length byte plus the text; the text length depends on the documents folder of the
    // environment.
    Rango(esperados, 71, 1 + int(Cadena(d, 71).size()));
    Rango(esperados, 327, 8);
    Rango(esperados, 337, 2);
    Rango(esperados, 339, 4);
    Rango(esperados, 350, 8);
    for (int pos : {4699, 5205, 5210, 7054, 7099, 10124, 10192, 11697})
        esperados.insert(pos);
    for (int pos : {5206, 7055, 7059, 7091, 7095, 10125, 10129, 10133, 10193, 10197, 11698})
        Rango(esperados, pos, 4);
    for (int pos : {7063, 7077, 7102, 7116, 7130})
        Rango(esperados, pos, 3);
    Rango(esperados, 11702, 1 + int(Cadena(d, 11702).size()));
    std::set<int> sobran;
    for (int pos : NoNulos(d))
        if (!esperados.count(pos))
            sobran.insert(pos);
    // gtest evaluates the streamed message only on failure, so begin() is never dereferenced on an
    // empty set.
    EXPECT_TRUE(sobran.empty()) << "primer byte inesperado: " << *sobran.begin();

    // Pantalla de 800 o menos: la ventana la ocupa entera.
    o.PorDefecto(QSize(800, 600));
    // At 800×600 or below the window fills the screen at offset 0 instead of taking nine tenths.
    EXPECT_EQ(o.AnchoVentanaPrincipal(), 800);
    EXPECT_EQ(o.AltoVentanaPrincipal(), 600);
    EXPECT_EQ(o.IzquierdaVentanaPrincipal(), 0);
    EXPECT_EQ(o.ArribaVentanaPrincipal(), 0);
    // Sin tamaño dado: el fijado por la interfaz, o 1024 × 768.
    o.PorDefecto();
    // The 1024×768 fallback: 921 wide, 768×0.9 = 691.2 → 691 high, left 51, top (768−691)/2 = 38.5
    // → 38.
    EXPECT_EQ(o.AnchoVentanaPrincipal(), 921);
    EXPECT_EQ(o.AltoVentanaPrincipal(), 691);
    EXPECT_EQ(o.IzquierdaVentanaPrincipal(), 51);
    EXPECT_EQ(o.ArribaVentanaPrincipal(), 38);
    // A screen size set with FijarTamanyoPantalla replaces the fallback: 1920×0.9 = 1728 wide,
    // 1080×0.9 = 972 high, top (1080−972)/2 = 54. TearDown clears it again.
    FijarTamanyoPantalla(QSize(1920, 1080));
    o.PorDefecto();
    EXPECT_EQ(o.AnchoVentanaPrincipal(), 1728);
    EXPECT_EQ(o.ArribaVentanaPrincipal(), 54);
}

// Cada accesor con nombre escribe en su posición y tipo, y lo guardado se lee igual.
TEST_F(OpcionesTest, CadaCampoEnSuPosicionYIdaYVuelta)
{
    tOpciones o;
    // One row per named scalar accessor: its offset, its width code and lambdas that call its
    // setter and getter.
    struct Campo {
        int pos;
        char tipo; // b byte, f indicador, w uint16, i int32
        std::function<void(tOpciones &, int)> fijar;
        std::function<int(const tOpciones &)> leer;
    };
// Pastes the name into Fijar<name> and <name>() and casts the int to the getter's return type, so
// bool, byte, uint16 and int32 fields share one table.
#define CAMPO(pos, tipo, nombre) \
    Campo{pos, tipo, [](tOpciones &o, int v) { o.Fijar##nombre(decltype(o.nombre())(v)); }, \
          [](const tOpciones &o) { return int(o.nombre()); }}
    const std::vector<Campo> campos = {
        CAMPO(0, 'b', EstadoVentanaPrincipal), CAMPO(1, 'w', AnchoVentanaPrincipal),
        CAMPO(3, 'w', AltoVentanaPrincipal), CAMPO(5, 'w', IzquierdaVentanaPrincipal),
        CAMPO(7, 'w', ArribaVentanaPrincipal), CAMPO(59, 'i', ContaFiltroApuntes),
        CAMPO(335, 'f', HayFechaUltimaCopia), CAMPO(336, 'f', PresentarMonedaAlternativa),
        CAMPO(337, 'f', RecordarVentanas), CAMPO(338, 'f', MonedaIniciada),
        CAMPO(346, 'i', DecimalesMonedaAlternativa), CAMPO(4699, 'f', NotasIniciadas),
        CAMPO(4700, 'f', NotasApuntes), CAMPO(4702, 'f', NotasContas), CAMPO(4703, 'f', NotasCuentas),
        CAMPO(4704, 'f', NotasGrupos), CAMPO(4705, 'f', NotasClases), CAMPO(4706, 'f', NotasPeriodicos),
        CAMPO(4707, 'f', NotasTraspasosPeriodicos), CAMPO(4708, 'f', NotasAgenda),
        CAMPO(4709, 'f', NotasGruposAgenda), CAMPO(5205, 'f', FechaHoyApuntes),
        CAMPO(5206, 'i', TipoOperacionApuntes), CAMPO(5210, 'f', AvisoMonedaAlArrancar),
        CAMPO(5211, 'f', AvisoMonedaMostrado), CAMPO(7054, 'f', MostrarBarraPrincipal),
        CAMPO(7055, 'i', ContaApuntes), CAMPO(7059, 'i', CuentaApuntes), CAMPO(7091, 'i', ClaseApuntes),
        CAMPO(7095, 'i', GrupoApuntes), CAMPO(7101, 'f', ReordenarBasesDatos),
        CAMPO(10124, 'f', FechaHoyTraspasos), CAMPO(10125, 'i', ContaTraspasos),
        CAMPO(10129, 'i', CuentaOrigenTraspasos), CAMPO(10133, 'i', CuentaDestinoTraspasos),
        CAMPO(10188, 'i', DiasTraspaso), CAMPO(10192, 'f', FechaHoyPeriodicos), CAMPO(10193, 'i', TipoPeriodo),
        CAMPO(10197, 'i', Frecuencia), CAMPO(10201, 'i', DiasTraspasoPeriodico),
        CAMPO(10205, 'f', FiltrarAnyoActual), CAMPO(10206, 'f', FechaEnNombreCopia),
        CAMPO(11697, 'f', RecordatorioCopia), CAMPO(11698, 'i', DiasRecordatorio),
        CAMPO(12703, 'f', ArrancarEnBandeja),
    };
#undef CAMPO
    // The 'w' values are above 32767, so a signed or one-byte read fails; the 'i' values are
    // negative and need all four bytes. Adding the index gives each such row its own value, so two
    // accessors that share an offset cannot both pass.
    auto valor = [](const Campo &c, int i) {
        switch (c.tipo) {
        case 'b': return 2;
        case 'f': return 1;
        case 'w': return 60000 + i;
        default: return -100000 - i;
        }
    };
    // Every field is set before any is checked, so a later write that overlaps an earlier field
    // shows up as a wrong value.
    for (size_t i = 0; i < campos.size(); ++i)
        campos[i].fijar(o, valor(campos[i], int(i)));
    // Non-ASCII text checks the single-byte string encoding: ñ becomes \xF1, € becomes \x80, and Ñ
    // and ú become \xD1 and \xFA.
    o.FijarCarpetaCopias(QStringLiteral("/copias/año"));
    // Stored as 45000.75, because 0.75 of a day is 18:00.
    o.FijarFechaUltimaCopia(QDateTime(QDate(2023, 3, 15), QTime(18, 0)));
    o.FijarSimboloMonedaAlternativa(QStringLiteral("€"));
    o.FijarFactorMonedaAlternativa(0.1);
    o.FijarConceptoTraspasos(QStringLiteral("Ahorro mensual"));
    o.FijarCarpetaDatos(QStringLiteral("/datos/Ñandú"));

    const QByteArray &d = o.Imagen();
    for (size_t i = 0; i < campos.size(); ++i) {
        const Campo &c = campos[i];
        const int v = valor(c, int(i));
        // 'b' and 'f' fields are one byte each.
        const int crudo = c.tipo == 'w' ? U16(d, c.pos) : c.tipo == 'i' ? I32(d, c.pos) : U8(d, c.pos);
        EXPECT_EQ(crudo, v) << "posición " << c.pos;
    }
    EXPECT_EQ(Cadena(d, 71), QByteArray("/copias/a\xF1o"));
    EXPECT_EQ(Bits(d, 327), BitsDe(45000.75));
    EXPECT_EQ(Cadena(d, 339), QByteArray("\x80"));
    EXPECT_EQ(Bits(d, 350), BitsDe(0.1));
    EXPECT_EQ(Cadena(d, 10137), QByteArray("Ahorro mensual"));
    EXPECT_EQ(Cadena(d, 11702), QByteArray("/datos/\xD1" "and\xFA"));

    // Guardar y cargar en otro registro da lo mismo, campo a campo.
    o.Guardar();
    // Guardar writes the image verbatim, with no header or padding.
    EXPECT_EQ(Leer(Fichero()), d);
    tOpciones otra;
    // A second instance that loads the full-size file gets the same bytes, because no version
    // defaults are applied to a complete file.
    otra.Cargar();
    EXPECT_EQ(otra.Imagen(), d);
    for (size_t i = 0; i < campos.size(); ++i)
        EXPECT_EQ(campos[i].leer(otra), valor(campos[i], int(i))) << "posición " << campos[i].pos;
    EXPECT_EQ(otra.CarpetaCopias(), QStringLiteral("/copias/año"));
    EXPECT_EQ(otra.FechaUltimaCopia(), QDateTime(QDate(2023, 3, 15), QTime(18, 0)));
    EXPECT_EQ(otra.SimboloMonedaAlternativa(), QStringLiteral("€"));
    EXPECT_EQ(otra.FactorMonedaAlternativa(), 0.1);
    EXPECT_EQ(otra.ConceptoTraspasos(), QStringLiteral("Ahorro mensual"));
    EXPECT_EQ(otra.CarpetaDatos(), QStringLiteral("/datos/Ñandú"));
}

// Un fichero hecho byte a byte según la disposición publicada, sin pasar por
// tOpciones: el programa lee cada valor de su sitio.
TEST_F(OpcionesTest, FicheroEscritoSegunLaDisposicionPublicada)
{
    // Built with writers that are independent of tOpciones, so a layout mistake shared by its
    // reader and writer cannot hide.
    QByteArray f(12704, '\0');
    auto byte = [&](int pos, int v) { f[pos] = char(v); };
    auto u16 = [&](int pos, int v) {
        f[pos] = char(v & 0xFF);
        f[pos + 1] = char((v >> 8) & 0xFF);
    };
    // qint64 input, so −1 writes four 0xFF bytes.
    auto i32 = [&](int pos, qint64 v) {
        for (int k = 0; k < 4; ++k)
            f[pos + k] = char((v >> (8 * k)) & 0xFF);
    };
    // The IEEE bits of the double, written least significant byte first.
    auto real = [&](int pos, double v) {
        quint64 b;
        std::memcpy(&b, &v, 8);
        for (int k = 0; k < 8; ++k)
            f[pos + k] = char((b >> (8 * k)) & 0xFF);
    };
    // The caller must keep the text within the field; no length cap is applied here.
    auto texto = [&](int pos, const QByteArray &ansi) {
        f[pos] = char(ansi.size());
        for (int k = 0; k < ansi.size(); ++k)
            f[pos + 1 + k] = ansi[k];
    };
    byte(0, 2);                               // ventana principal maximizada
    u16(1, 0x0321);                           // ancho 801
    u16(7, 0x0102);                           // arriba 258
    i32(59, 7);                               // contabilidad del filtro
    texto(71, "/copias/a\xF1o");              // Windows-1252
    real(327, 45356.5);                       // 05/03/2024 12:00
    byte(335, 1);
    byte(337, 0);                             // sin recordar ventanas
    byte(338, 1);
    texto(339, "Pta");
    i32(346, 0);
    real(350, 166.386);
    // The Contas window block starts at 2464: +0 saved flag, +1 info panel height, +3
    // columns-saved flag, +4 column widths of two bytes each, +187 width, +193 top. The fourth
    // column is at 2464 + 4 + 2×3 = 2474.
    byte(2464 + 0, 1);                        // bloque de contabilidades guardado
    u16(2464 + 1, 140);                       // alto del panel de notas
    byte(2464 + 3, 1);
    u16(2464 + 4 + 2 * 3, 95);                // ancho de la cuarta columna
    u16(2464 + 187, 700);                     // ancho de la ventana
    u16(2464 + 193, 33);                      // arriba
    // The monthly chart block starts at 5212: +0 saved flag, +12 series type, +120 height.
    byte(5212 + 0, 255);                      // gráfico mensual guardado
    byte(5212 + 12, 2);                       // en líneas
    u16(5212 + 120, 480);                     // alto
    i32(5206, 1);                             // gasto por omisión
    i32(7059, -1);
    i32(7095, 12);
    f[7063] = char(10);                       // color: rojo, verde, azul, 0
    f[7064] = char(20);
    f[7065] = char(30);
    byte(7101, 1);                            // reordenar
    texto(10137, "N\xF3mina");
    i32(10197, 3);
    byte(11697, 1);
    i32(11698, 45);
    texto(11702, "/datos/\xD1" "and\xFA");
    byte(12703, 1);
    ASSERT_TRUE(Escribir(Fichero(), f));

    tOpciones o;
    // The file is exactly 12,704 bytes, so Cargar applies no version defaults and every value
    // below is the one written.
    o.Cargar();
    EXPECT_EQ(o.EstadoVentanaPrincipal(), 2);
    EXPECT_EQ(o.AnchoVentanaPrincipal(), 801);
    EXPECT_EQ(o.ArribaVentanaPrincipal(), 258);
    EXPECT_EQ(o.ContaFiltroApuntes(), 7);
    EXPECT_EQ(o.CarpetaCopias(), QStringLiteral("/copias/año"));
    // The .5 of 45356.5 is the 12:00.
    EXPECT_EQ(o.FechaUltimaCopia(), QDateTime(QDate(2024, 3, 5), QTime(12, 0)));
    EXPECT_TRUE(o.HayFechaUltimaCopia());
    EXPECT_FALSE(o.RecordarVentanas());
    EXPECT_TRUE(o.MonedaIniciada());
    EXPECT_EQ(o.SimboloMonedaAlternativa(), QStringLiteral("Pta"));
    EXPECT_EQ(o.DecimalesMonedaAlternativa(), 0);
    EXPECT_EQ(o.FactorMonedaAlternativa(), 166.386);
    const tBloqueVentana contas = o.BloqueContas();
    EXPECT_TRUE(contas.Guardado());
    EXPECT_EQ(contas.AltoPanelInfo(), 140);
    EXPECT_TRUE(contas.ColumnasGuardadas());
    EXPECT_EQ(contas.AnchoColumna(3), 95);
    // A column that was not written reads as 0.
    EXPECT_EQ(contas.AnchoColumna(2), 0);
    EXPECT_EQ(contas.Ancho(), 700);
    EXPECT_EQ(contas.Arriba(), 33);
    // The Cuentas block starts at 3209, and its saved flag was left at 0.
    EXPECT_FALSE(o.BloqueCuentas().Guardado());
    const tBloqueGrafico mensual = o.GraficoMensual();
    EXPECT_TRUE(mensual.Guardado());
    // Series byte 2 is SerieLineas.
    EXPECT_EQ(mensual.TipoSerie(), tBloqueGrafico::SerieLineas);
    EXPECT_EQ(mensual.Alto(), 480);
    EXPECT_EQ(o.TipoOperacionApuntes(), 1);
    // −1 round-trips through the signed int32 field.
    EXPECT_EQ(o.CuentaApuntes(), -1);
    EXPECT_EQ(o.GrupoApuntes(), 12);
    EXPECT_EQ(o.Color(PosOpc::Color7063), (tColorOpciones{10, 20, 30, 0}));
    EXPECT_TRUE(o.ReordenarBasesDatos());
    EXPECT_EQ(o.ConceptoTraspasos(), QStringLiteral("Nómina"));
    EXPECT_EQ(o.Frecuencia(), 3);
    EXPECT_TRUE(o.RecordatorioCopia());
    EXPECT_EQ(o.DiasRecordatorio(), 45);
    EXPECT_EQ(o.CarpetaDatos(), QStringLiteral("/datos/Ñandú"));
    EXPECT_TRUE(o.ArrancarEnBandeja());
    // Leer no cambia nada: la imagen es el fichero.
    EXPECT_EQ(o.Imagen(), f);
}

TEST_F(OpcionesTest, TextosCortadosYCaracteresFueraDeLaPagina)
{
    tOpciones o;
    // The symbol field holds at most six characters: the length byte is at 339, the text at 340 to
    // 345, and DecimalesMonedaAlternativa starts at 346.
    o.FijarSimboloMonedaAlternativa(QStringLiteral("PESETAS"));
    EXPECT_EQ(o.SimboloMonedaAlternativa(), QStringLiteral("PESETA"));
    EXPECT_EQ(U8(o.Imagen(), 339), 6);
    EXPECT_EQ(U8(o.Imagen(), 346), 0); // no invade el campo siguiente

    // Cut at 255 characters: the length byte at 11702 plus 255 bytes ends at 11957, just before
    // the calculator block at 11958.
    o.FijarCarpetaDatos(QString(300, QLatin1Char('x')));
    EXPECT_EQ(o.CarpetaDatos().size(), 255);
    // Writing a shorter text after a longer one clears the whole 51-byte field (length byte plus
    // 50 characters, up to 10188), leaving no trace of "Alquiler".
    o.FijarConceptoTraspasos(QStringLiteral("Alquiler"));
    o.FijarConceptoTraspasos(QStringLiteral("Luz"));
    EXPECT_EQ(o.Imagen().mid(10137, 51), QByteArray("\x03Luz", 4) + QByteArray(47, '\0'));

    // Una longitud dañada mayor que el campo no lee más allá.
    o.FijarByte(339, 200);
    EXPECT_EQ(o.SimboloMonedaAlternativa().size(), 6);

    // Representable means each character has a byte in the single-byte encoding and the length is
    // within the limit: é and € pass, the Han character does not, and seven characters exceed six.
    EXPECT_TRUE(tOpciones::TextoRepresentable(QStringLiteral("/home/josé/Datos €"), 255));
    EXPECT_FALSE(tOpciones::TextoRepresentable(QStringLiteral("/home/李/Datos"), 255));
    EXPECT_FALSE(tOpciones::TextoRepresentable(QStringLiteral("1234567"), 6));
}

TEST_F(OpcionesTest, BloquesDeVentanaYDeGrafico)
{
    tOpciones o;
    // Blocks are views: their setters write straight into o's image, and the reference d sees the
    // changes.
    tBloqueVentana b = o.BloqueContas();
    b.FijarGuardado(true);
    b.FijarAltoPanelInfo(123);
    b.FijarColumnasGuardadas(true);
    b.FijarAnchoColumna(0, 50);
    // Index 90 is the last column: 2468 + 2×90 = 2648.
    b.FijarAnchoColumna(90, 999);
    b.FijarEstado(2);
    b.FijarAncho(800);
    b.FijarAlto(600);
    b.FijarIzquierda(10);
    // 65535 checks the full unsigned range.
    b.FijarArriba(65535);
    // Index 91 would be 2468 + 2×91 = 2650, the state byte.
    b.FijarAnchoColumna(91, 7); // fuera de rango: no se escribe (caería en el estado)
    b.FijarAnchoColumna(-1, 7);
    const QByteArray &d = o.Imagen();
    EXPECT_EQ(U8(d, 2464), 1);
    EXPECT_EQ(U16(d, 2465), 123);
    EXPECT_EQ(U8(d, 2467), 1);
    EXPECT_EQ(U16(d, 2468), 50);
    EXPECT_EQ(U16(d, 2468 + 180), 999);
    EXPECT_EQ(U8(d, 2650), 2);
    EXPECT_EQ(U16(d, 2651), 800);
    EXPECT_EQ(U16(d, 2653), 600);
    EXPECT_EQ(U16(d, 2655), 10);
    EXPECT_EQ(U16(d, 2657), 65535);
    EXPECT_EQ(b.AnchoColumna(91), 0);
    EXPECT_EQ(b.AnchoColumna(90), 999);
    // 14 = one byte each for 1, 123, 1, 50, 2 and 10, plus two each for 999, 800, 600 and 65535;
    // the out-of-range widths added nothing.
    EXPECT_EQ(NoNulos(d).size(), 14u);

    // Las posiciones de todos los bloques de ventana.
    const std::vector<std::pair<int, tBloqueVentana>> bloques = {
        {858, o.BloqueApuntes()},          {2464, o.BloqueContas()},         {3209, o.BloqueCuentas()},
        {3954, o.BloqueGrupos()},          {5564, o.BloqueCuadroCalculo()},  {6309, o.BloqueClases()},
        {7144, o.BloquePeriodicos()},      {7889, o.BloquePendientes()},     {8634, o.BloqueTraspasosPeriodicos()},
        {9379, o.BloqueTraspasosPendientes()}, {10207, o.BloqueAgenda()},    {10952, o.BloqueGruposAgenda()},
        {11958, o.BloqueCalculadora()},
    };
    // Copies of a block still write into o; each top lands at the block's start + 193, and using
    // the start as the value exposes a wrong base.
    for (auto [pos, bloque] : bloques) {
        bloque.FijarArriba(quint16(pos));
        EXPECT_EQ(U16(o.Imagen(), pos + 193), pos);
    }

    // Gráficos: indicadores a 255, cualquier valor distinto de 0 es cierto.
    tBloqueGrafico g = o.GraficoGrupos();
    // GraficoGrupos starts at 5388; its five set flags appear at +0, +1, +3, +10 and +16, while
    // the labels flag at +2 stays 0.
    g.FijarGuardado(true);
    g.FijarVista3D(true);
    g.FijarLeyendaVisible(true);
    g.FijarEjeInferiorVisible(true);
    g.FijarOpcionPropia(true);
    g.FijarTipoSerie(tBloqueGrafico::SerieTarta);
    g.FijarEstiloBarra(3);
    g.FijarEstado(2);
    g.FijarAncho(640);
    g.FijarArriba(77);
    EXPECT_EQ(U8(d, 5388), 255);
    EXPECT_EQ(U8(d, 5389), 255);
    EXPECT_EQ(U8(d, 5390), 0);
    EXPECT_EQ(U8(d, 5391), 255);
    EXPECT_EQ(U8(d, 5398), 255);
    EXPECT_EQ(U8(d, 5404), 255);
    // SerieTarta is stored as 4 and the bar style at +13; state, width and top are at +117, +118
    // and +124.
    EXPECT_EQ(U8(d, 5400), 4);
    EXPECT_EQ(U8(d, 5401), 3);
    EXPECT_EQ(U8(d, 5505), 2);
    EXPECT_EQ(U16(d, 5506), 640);
    EXPECT_EQ(U16(d, 5512), 77);
    // A raw 1 at the monthly chart's +2 reads as true because any nonzero value is true; its +0 is
    // still 0, so the block counts as not saved.
    o.FijarByte(5212 + 2, 1);
    EXPECT_TRUE(o.GraficoMensual().EtiquetasVisibles());
    EXPECT_FALSE(o.GraficoMensual().Guardado());
}

TEST_F(OpcionesTest, SinFicheroSeCreaConLosValoresPorOmision)
{
    // Precondition: the fixture's folder starts with no options file.
    ASSERT_FALSE(QFileInfo::exists(Fichero()));
    EXPECT_EQ(tOpciones::FicheroOpciones(), Fichero());
    tOpciones o;
    // With no file, Cargar writes one that holds the defaults and keeps them in the image.
    o.Cargar();
    EXPECT_TRUE(o.RecordatorioCopia());
    EXPECT_EQ(o.DiasRecordatorio(), 10);
    EXPECT_EQ(o.CarpetaDatos(), carpeta.Ruta() + "/Datos");
    EXPECT_EQ(Leer(Fichero()), o.Imagen());
    // The new file is created without read permission for group or others.
    EXPECT_EQ(QFileInfo(Fichero()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());
    // La carpeta del programa se crea si falta.
    const QString sub = carpeta.Ruta() + QStringLiteral("/nueva");
    // VELQUIN_HOME selects the program folder; pointing it at a missing subfolder checks that
    // Cargar creates the folder and a full-size file.
    qputenv("VELQUIN_HOME", QFile::encodeName(sub));
    o.Cargar();
    EXPECT_EQ(QFileInfo(sub + "/VelquinCasa.opc").size(), 12704);
    // Points the variable back so Fichero() and tOpciones agree again.
    qputenv("VELQUIN_HOME", QFile::encodeName(carpeta.Ruta()));
}

TEST_F(OpcionesTest, FicheroCompletoOMasLargoSeTomaTalCual)
{
    // 12 704 bytes de una versión antigua: no se aplica ninguna novedad.
    QByteArray imagen(12704, '\0');
    // An old full-size image whose only nonzero byte is at offset 0.
    imagen[0] = 2;
    ASSERT_TRUE(Escribir(Fichero(), imagen));
    tOpciones o;
    o.Cargar();
    EXPECT_EQ(o.Imagen(), imagen);
    // No 2.40 defaults are applied to a complete file, so the reminder stays off.
    EXPECT_FALSE(o.RecordatorioCopia());

    // Más largo: solo los primeros 12 704; el fichero no se toca al leer.
    QByteArray largo = imagen + QByteArray(500, '\x7F');
    // Only bytes within the first 12,704 count; the 0x7F tail is ignored.
    largo[11697] = 1;
    ASSERT_TRUE(Escribir(Fichero(), largo));
    o.Cargar();
    EXPECT_EQ(o.Imagen(), largo.left(12704));
    EXPECT_TRUE(o.RecordatorioCopia());
    EXPECT_EQ(QFileInfo(Fichero()).size(), 12704 + 500);
    // Al guardar queda exactamente el registro.
    o.Guardar();
    // Saving truncates the file to exactly the record.
    EXPECT_EQ(Leer(Fichero()), largo.left(12704));
}

TEST_F(OpcionesTest, FicheroCortoConservaLoLeidoYAplicaLaVersion)
{
    // Bytes 1 to 100, so any byte that moves or is lost shows.
    QByteArray corto(100, '\0');
    for (int i = 0; i < 100; ++i)
        corto[i] = char(i + 1);
    ASSERT_TRUE(Escribir(Fichero(), corto));
    tOpciones o;
    o.Cargar();
    const QByteArray &d = o.Imagen();
    EXPECT_EQ(d.left(100), corto);
    // Bytes 1 and 2 hold 2 and 3; read little-endian, that is 0x0302 = 770.
    EXPECT_EQ(o.AnchoVentanaPrincipal(), 0x0302);
    // Past the short file the image is zero, and then the default version row, 2.40, adds the
    // backup reminder with 10 days and the data folder; the fields of the other rows stay zero.
    EXPECT_TRUE(o.RecordatorioCopia());
    EXPECT_EQ(o.DiasRecordatorio(), 10);
    EXPECT_EQ(o.CarpetaDatos(), carpeta.Ruta() + "/Datos");
    EXPECT_FALSE(o.ArrancarEnBandeja());
    // Lo demás queda a cero: sin barra principal ni valores de traspasos.
    EXPECT_FALSE(o.MostrarBarraPrincipal());
    EXPECT_EQ(o.Frecuencia(), 0);
    std::set<int> esperados;
    Rango(esperados, 0, 100);
    esperados.insert(11697);
    esperados.insert(11698);
    Rango(esperados, 11702, 1 + int(Cadena(d, 11702).size()));
    EXPECT_EQ(NoNulos(d), esperados);
    // El fichero no se reescribe al leer.
    EXPECT_EQ(Leer(Fichero()), corto);

    // Como versión 2.30: solo su fila.
    o.Cargar(QStringLiteral("2.30"));
    // Cargar rereads the short file and applies only the 2.30 row, so the reminder is off again
    // and Frecuencia is 1.
    EXPECT_FALSE(o.RecordatorioCopia());
    EXPECT_EQ(o.Frecuencia(), 1);
}

TEST_F(OpcionesTest, NovedadesDeCadaVersion)
{
    struct Caso {
        QString version;
        std::set<int> cambiados;
    };
    // The 2.20 row sets the main toolbar flag and the three colour bytes of each of five colour
    // fields.
    std::set<int> v220{7054};
    for (int pos : {7063, 7077, 7102, 7116, 7130})
        Rango(v220, pos, 3);
    // The 2.30 row sets four flags and four int32 fields to −1; Frecuencia 1 at 10197 has only its
    // low byte nonzero.
    std::set<int> v230{10205, 10206, 10124, 10192};
    for (int pos : {10125, 10129, 10133, 10193})
        Rango(v230, pos, 4);
    v230.insert(10197);
    // The 2.40 row sets the reminder flag and 10 days, each one nonzero byte.
    std::set<int> v240{11697, 11698};
    // An unknown version changes nothing.
    const std::vector<Caso> casos = {{"2.20", v220}, {"2.30", v230}, {"2.40", v240}, {"9.99", {}}};
    for (const Caso &c : casos) {
        tOpciones o;
        o.AplicarNovedadesVersion(c.version);
        std::set<int> cambiados = NoNulos(o.Imagen());
        // The data folder bytes depend on the program path, so they are dropped here and checked
        // through the accessor.
        if (c.version == "2.40") {
            // La carpeta de datos, aparte.
            for (int i = 11702; i < 11702 + 256; ++i)
                cambiados.erase(i);
            EXPECT_EQ(o.CarpetaDatos(), carpeta.Ruta() + "/Datos");
        }
        EXPECT_EQ(cambiados, c.cambiados) << qPrintable(c.version);
    }
    // Los campos que la versión pone a 0 o a vacío se ponen aunque tengan otro valor.
    tOpciones o;
    // Fields that a row clears are set first, to prove each row writes its zeros instead of
    // leaving them alone.
    o.FijarReordenarBasesDatos(true);
    o.FijarNotasPeriodicos(true);
    o.FijarConceptoTraspasos(QStringLiteral("x"));
    o.FijarArrancarEnBandeja(true);
    o.AplicarNovedadesVersion(QStringLiteral("2.20"));
    EXPECT_FALSE(o.ReordenarBasesDatos());
    o.AplicarNovedadesVersion(QStringLiteral("2.30"));
    EXPECT_FALSE(o.NotasPeriodicos());
    EXPECT_EQ(o.ConceptoTraspasos(), QString());
    o.AplicarNovedadesVersion(QStringLiteral("2.40"));
    EXPECT_FALSE(o.ArrancarEnBandeja());
}

TEST_F(OpcionesTest, FicheroIlegibleLanzaErrorSinTocarNada)
{
    // Una carpeta en lugar del fichero.
    ASSERT_TRUE(QDir().mkpath(Fichero()));
    // A folder at the options path makes the read fail.
    tOpciones o;
    // Sentinel value: a failed load must leave the record as it was.
    o.FijarDiasRecordatorio(77);
    try {
        o.Cargar();
        FAIL() << "se esperaba EErrorES";
    } catch (const EErrorES &e) {
        EXPECT_EQ(e.Mensaje(), QStringLiteral("No se puede leer el fichero de opciones \"%1\"").arg(Fichero()));
    }
    EXPECT_EQ(o.DiasRecordatorio(), 77);
    EXPECT_TRUE(QFileInfo(Fichero()).isDir());

    // Guardar tampoco puede: error y la carpeta sigue igual, sin temporales.
    try {
        o.Guardar();
        FAIL() << "se esperaba EErrorES";
    } catch (const EErrorES &e) {
        EXPECT_EQ(e.Mensaje(), QStringLiteral("No se puede escribir el fichero de opciones \"%1\": es una carpeta")
                                   .arg(Fichero()));
    }
    EXPECT_TRUE(QFileInfo(Fichero()).isDir());
    // No file, hidden ones included, is left in the program folder after the failed save.
    EXPECT_EQ(QDir(carpeta.Ruta()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// Con el disco lleno, guardar las opciones falla y el fichero anterior queda entero:
// el siguiente arranque sigue sabiendo dónde están los datos.
TEST_F(OpcionesTest, DiscoLlenoAlGuardarConservaElFichero)
{
    // Needs a small mounted filesystem; the test is skipped without one.
    pruebas::DiscoPequeno disco;
    if (!disco.Montado())
        GTEST_SKIP() << "no se puede montar un disco pequeño (hace falta ser administrador)";
    qputenv("VELQUIN_HOME", disco.Ruta().toLocal8Bit()); // lo repone la carpeta temporal al acabar
    tOpciones o;
    o.PorDefecto(QSize(1024, 768));
    o.FijarCarpetaDatos(QStringLiteral("/datos/de/casa"));
    o.Guardar();
    const QByteArray antes = Leer(tOpciones::FicheroOpciones());
    ASSERT_EQ(antes.size(), kTamanyoOpciones);
    // The disk is filled only after a good save, so only the next write fails.
    disco.Llenar();

    o.FijarCarpetaDatos(QStringLiteral("/datos/nuevos"));
    try {
        o.Guardar();
        FAIL() << "se esperaba EErrorES";
    } catch (const EErrorES &e) {
        // The error carries the system code; the message embeds the same text starting in
        // lowercase.
        EXPECT_EQ(TextoErrorSistema(e.Codigo()), QStringLiteral("El disco está lleno"));
        EXPECT_EQ(e.Mensaje(), QStringLiteral("No se puede escribir el fichero de opciones \"%1\": el disco está lleno")
                                   .arg(tOpciones::FicheroOpciones()));
    }
    // The earlier file is byte for byte intact, so the next load still finds /datos/de/casa.
    EXPECT_EQ(Leer(tOpciones::FicheroOpciones()), antes);
    tOpciones leidas;
    leidas.Cargar();
    EXPECT_EQ(leidas.CarpetaDatos(), QStringLiteral("/datos/de/casa"));
}

TEST_F(OpcionesTest, SinPermisosDeLecturaOEscritura)
{
    // Root bypasses file permission checks, so the read would not fail.
    if (geteuid() == 0)
        GTEST_SKIP() << "como root los permisos no impiden leer";
    QByteArray imagen(12704, '\x01');
    ASSERT_TRUE(Escribir(Fichero(), imagen));
    // Removes every permission, so opening the file fails.
    QFile::setPermissions(Fichero(), QFileDevice::Permissions());
    tOpciones o;
    EXPECT_THROW(o.Cargar(), EErrorES);
    // The failed load leaves the fresh all-zero image.
    EXPECT_EQ(o.Imagen(), QByteArray(12704, '\0'));
    // Restores owner access so the content can be checked and then loaded.
    QFile::setPermissions(Fichero(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(Leer(Fichero()), imagen);

    // Sin permiso de escritura en la carpeta: error y el fichero anterior intacto.
    o.Cargar();
    o.FijarDiasRecordatorio(30);
    const auto permisos = QFile::permissions(carpeta.Ruta());
    // Read and enter only, so no file in the folder can be created or replaced.
    QFile::setPermissions(carpeta.Ruta(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EXPECT_THROW(o.Guardar(), EErrorES);
    // Restored before the check so the fixture can clean up the folder.
    QFile::setPermissions(carpeta.Ruta(), permisos);
    EXPECT_EQ(Leer(Fichero()), imagen);
}

// Las funciones del programa que dependen de las opciones leen el registro único:
// lo que se carga o cambia en él es lo que ven.
TEST_F(OpcionesTest, InstanciaUnicaDelPrograma)
{
    // A copy of the global record, written back at the end so later tests see it unchanged.
    const tOpciones copia = Opciones();
    Opciones().Cargar();
    EXPECT_EQ(Opciones().CarpetaDatos(), carpeta.Ruta() + "/Datos");
    Opciones().FijarMonedaIniciada(true);
    Opciones().FijarPresentarMonedaAlternativa(true);
    Opciones().FijarDecimalesMonedaAlternativa(0);
    // An alternative currency with 0 decimals gives a pattern that ends at the separator.
    EXPECT_EQ(FormatoImporte(true, false), QStringLiteral("#,##0."));
    Opciones().FijarDecimalesMonedaAlternativa(3);
    EXPECT_EQ(FormatoImporte(true, false), QStringLiteral("#,##0.000"));
    Opciones().FijarSimboloMonedaAlternativa(QStringLiteral("Pta"));
    Opciones().FijarFactorMonedaAlternativa(166.386);
    // Without arguments the rebuild reads the global record, so it sees the symbol and the 3
    // decimals set above.
    ReconstruirInfoCalculadora();
    EXPECT_EQ(InfoCalculadora().texto2, QStringLiteral("Pta"));
    EXPECT_EQ(InfoCalculadora().decimales2, 3);
    Opciones() = copia;
    ReiniciarInfoCalculadora();
}

TEST(Moneda, DeteccionDeLaMonedaAlternativa)
{
    struct Caso {
        QString simbolo, pais, alternativa;
        int decimales;
        double factor;
    };
    // Peseta symbols (PTA, Pta, peseta, in any case) give the euro with 2 decimals whatever the
    // country; a euro symbol (€ or EUR, in any case) gives the peseta only when the country,
    // trimmed and in any case, is España or spain; Pts and other symbols give nothing.
    const Caso casos[] = {
        {"PTA", "", "€", 2, 0.00601012104383782},
        {"Pta", "Francia", "€", 2, 0.00601012104383782},
        {"peseta", "", "€", 2, 0.00601012104383782},
        {"Pts", "España", "", 0, 0.0},
        {"€", "España", "Pta", 0, 166.386},
        {"EUR", " spain ", "Pta", 0, 166.386},
        {"eur", "españa", "Pta", 0, 166.386},
        {"€", "Francia", "", 0, 0.0},
        {"€", "", "", 0, 0.0},
        {"$", "España", "", 0, 0.0},
        {"", "", "", 0, 0.0},
        // Más de 6 caracteres: el sistema no da símbolo.
        {"PESETAS", "España", "", 0, 0.0},
        {"EUROS €", "España", "", 0, 0.0},
    };
    for (const Caso &c : casos) {
        const tMonedaAlternativa m = DetectarMonedaAlternativa(c.simbolo, c.pais);
        EXPECT_EQ(m.simbolo, c.alternativa) << qPrintable(c.simbolo + "/" + c.pais);
        EXPECT_EQ(m.decimales, c.decimales) << qPrintable(c.simbolo + "/" + c.pais);
        EXPECT_EQ(m.factor, c.factor) << qPrintable(c.simbolo + "/" + c.pais);
    }
    // Both factors are pinned bit for bit; the second matches the default stored at 350.
    EXPECT_EQ(BitsDe(kFactorPesetaAEuro), 0x3F789E119540A795ull);
    EXPECT_EQ(BitsDe(kFactorEuroAPeseta), 0x4064CC5A1CAC0831ull);
    // Con la configuración del programa (es_ES).
    EXPECT_EQ(DetectarMonedaAlternativa().simbolo, QStringLiteral("Pta"));

    // Guardarla desactiva siempre la presentación en moneda alternativa.
    tOpciones o;
    // AplicarMonedaAlternativa turns presentation off even when it was on.
    o.FijarPresentarMonedaAlternativa(true);
    o.AplicarMonedaAlternativa(DetectarMonedaAlternativa("PTA", ""));
    EXPECT_FALSE(o.PresentarMonedaAlternativa());
    EXPECT_EQ(o.SimboloMonedaAlternativa(), QStringLiteral("€"));
    EXPECT_EQ(o.DecimalesMonedaAlternativa(), 2);
    EXPECT_EQ(BitsDe(o.FactorMonedaAlternativa()), 0x3F789E119540A795ull);
}

TEST(Moneda, FormatoDeLaMonedaDelSistema)
{
    struct Caso {
        const char *locale;
        QString simbolo;
        int decimales, posicion;
    };
    // posicion codes, as PatronesDeImporte shows: 0 symbol before, 1 after, 2 before with a space,
    // 3 after with a space.
    const Caso casos[] = {
        {"es_ES", "€", 2, 3}, {"en_US", "$", 2, 0},   {"nl_NL", "€", 2, 2},
        {"ja_JP", "￥", 0, 0}, {"de_CH", "CHF", 2, 3}, {"fr_FR", "€", 2, 3},
    };
    for (const Caso &c : casos) {
        const tFormatoMoneda f = FormatoMonedaSistema(QLocale(QString::fromLatin1(c.locale)));
        EXPECT_EQ(f.simbolo, c.simbolo) << c.locale;
        EXPECT_EQ(f.decimales, c.decimales) << c.locale;
        EXPECT_EQ(f.posicion, c.posicion) << c.locale;
    }
    // Without an argument it uses the program's locale, es_ES, so the euro goes after the number
    // with a space.
    const tFormatoMoneda programa = FormatoMonedaSistema();
    EXPECT_EQ(programa.simbolo, QStringLiteral("€"));
    EXPECT_EQ(programa.posicion, 3);
}

TEST(Moneda, PatronesDeImporte)
{
    tOpciones o;
    o.FijarSimboloMonedaAlternativa(QStringLiteral("Pta"));
    o.FijarDecimalesMonedaAlternativa(0);
    const tFormatoMoneda euro{QStringLiteral("€"), 2, 3};
    // Arguments after the format: whether the alternative currency is wanted, and whether to add
    // the symbol.
    EXPECT_EQ(FormatoImporte(o, euro, false, false), QStringLiteral("#,##0.00"));
    EXPECT_EQ(FormatoImporte(o, euro, false, true), QStringLiteral("#,##0.00 €"));
    // Sin presentar la alternativa se usa la principal aunque se pida.
    EXPECT_EQ(FormatoImporte(o, euro, true, true), QStringLiteral("#,##0.00 €"));
    o.FijarPresentarMonedaAlternativa(true);
    // Zero decimals leave the separator with no digits after it.
    EXPECT_EQ(FormatoImporte(o, euro, true, true), QStringLiteral("#,##0. Pta"));
    EXPECT_EQ(FormatoImporte(o, euro, true, false), QStringLiteral("#,##0."));
    o.FijarDecimalesMonedaAlternativa(5);
    // Five decimals give five zero digits.
    EXPECT_EQ(FormatoImporte(o, euro, true, false), QStringLiteral("#,##0.00000"));

    const QString posiciones[] = {"$#,##0.00", "#,##0.00$", "$ #,##0.00", "#,##0.00 $"};
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(FormatoImporte(o, tFormatoMoneda{"$", 2, p}, false, true), posiciones[p]);
    // Un símbolo con caracteres del patrón va entre comillas.
    EXPECT_EQ(FormatoImporte(o, tFormatoMoneda{"Bs.", 2, 2}, false, true), QStringLiteral("\"Bs.\" #,##0.00"));
    // The quotes are dropped in the output and the quoted text is printed literally.
    EXPECT_EQ(FormatearImporte(Dinero::DesdeCentimos(123456), QStringLiteral("\"Bs.\" #,##0.00")),
              QStringLiteral("Bs. 1.234,56"));
    // Sin símbolo del sistema no se añade nada.
    EXPECT_EQ(FormatoImporte(o, tFormatoMoneda{"", 2, 3}, false, true), QStringLiteral("#,##0.00"));
}

TEST(Moneda, FormatearImportes)
{
    const QLocale es(QStringLiteral("es_ES"));
    struct Caso {
        Dinero valor;
        QString patron, esperado;
    };
    // Dinero counts ten-thousandths, so DesdeCentimos(123456) is 1234.56. Magnitudes round half
    // up: 12345678950 (1234567.8950) gives ,90; 9999950 (999.995) gives 1.000,00; 12345000
    // (1234.5) with no decimals gives 1.235; 5000 (0.5) gives 1; −40 (−0.004) prints 0,00 with no
    // minus; INT64_MIN+1 (−922337203685477.5807) gives …478.
    const Caso casos[] = {
        {Dinero::DesdeCentimos(123456), "#,##0.00", "1.234,56"},
        {Dinero::DesdeCentimos(123456), "#,##0.00 €", "1.234,56 €"},
        {Dinero::DesdeCentimos(-123450), "#,##0.00 €", "-1.234,50 €"},
        {Dinero::DesdeCentimos(-5), "€#,##0.00", "-€0,05"},
        {Dinero::DesdeDiezmilesimas(12345678912), "#,##0.00", "1.234.567,89"},
        {Dinero::DesdeDiezmilesimas(12345678950), "#,##0.00", "1.234.567,90"},
        {Dinero::DesdeDiezmilesimas(9999950), "#,##0.00", "1.000,00"},
        {Dinero::DesdeDiezmilesimas(12345000), "#,##0.", "1.235"},
        {Dinero::DesdeDiezmilesimas(12344999), "#,##0. Pta", "1.234 Pta"},
        {Dinero::DesdeDiezmilesimas(-40), "#,##0.00", "0,00"},
        {Dinero(), "#,##0.", "0"},
        {Dinero::DesdeDiezmilesimas(5000), "#,##0.", "1"},
        {Dinero::DesdeDiezmilesimas(12345), "#,##0.00000", "1,23450"},
        {Dinero::DesdeUnidades(999), "#,##0.00", "999,00"},
        {Dinero::DesdeUnidades(1000), "#,##0.00", "1.000,00"},
        {Dinero::DesdeUnidades(1000), "0.00", "1000,00"},
        {Dinero::DesdeDiezmilesimas(INT64_MIN + 1), "#,##0.", "-922.337.203.685.478"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(FormatearImporte(c.valor, c.patron, es), c.esperado) << qPrintable(c.patron);
    // Without a locale the result matches es_ES.
    EXPECT_EQ(FormatearImporte(Dinero::DesdeCentimos(123456), QStringLiteral("#,##0.00")),
              QStringLiteral("1.234,56"));
    EXPECT_EQ(FormatearImporte(Dinero::DesdeCentimos(123456), QStringLiteral("$#,##0.00"), QLocale("en_US")),
              QStringLiteral("$1,234.56"));

    // Reales: quince cifras significativas y mitades hacia arriba.
    struct CasoReal {
        double valor;
        QString patron, esperado;
    };
    // 2.675 is stored slightly below 2.675 in binary; going through fifteen significant digits
    // first gives 2.67500000000000, which rounds half up to 2,68. 166.386 × 1234.56 ≈
    // 205413.50016, which gives 205.414.
    const CasoReal reales[] = {
        {2.675, "#,##0.00", "2,68"},
        {-2.675, "#,##0.00", "-2,68"},
        {1e15, "#,##0.00", "1.000.000.000.000.000,00"},
        {0.001, "#,##0.00", "0,00"},
        {0.005, "#,##0.00", "0,01"},
        {-0.0, "#,##0.00", "0,00"},
        {1000 * 0.00601012104383782, "#,##0.00", "6,01"},
        {0.00601012104383782, "#,##0.00000", "0,00601"},
        {166.386 * 1234.56, "#,##0. Pta", "205.414 Pta"},
        {999.999, "#,##0.00", "1.000,00"},
    };
    for (const CasoReal &c : reales)
        EXPECT_EQ(FormatearImporte(c.valor, c.patron, es), c.esperado) << c.valor;
    // NaN formats as an empty string.
    EXPECT_EQ(FormatearImporte(std::nan(""), QStringLiteral("#,##0.00"), es), QString());
}

TEST_F(OpcionesTest, InformacionParaLaCalculadora)
{
    tOpciones o;
    o.FijarMonedaIniciada(true);
    o.FijarSimboloMonedaAlternativa(QStringLiteral("Pta"));
    o.FijarFactorMonedaAlternativa(166.386);
    o.FijarDecimalesMonedaAlternativa(0);
    // An explicit record and main symbol: texts 1 and 3 are the main currency and texts 2 and 4
    // the alternative.
    ReconstruirInfoCalculadora(o, QStringLiteral("€"));
    const trInfoCalculadora &i = InfoCalculadora();
    EXPECT_EQ(QStringList({i.texto1, i.texto2, i.texto3, i.texto4}), QStringList({"€", "Pta", "€", "Pta"}));
    EXPECT_EQ(i.factor, 166.386);
    // Los decimales de cada moneda: los del euro del sistema y los de la peseta.
    EXPECT_EQ(i.decimales1, 2);
    EXPECT_EQ(i.decimales2, 0);

    // Sin factor, sin símbolo o sin la sección iniciada: vacía y factor 1.
    const std::vector<std::function<void(tOpciones &)>> quitar = {
        [](tOpciones &x) { x.FijarFactorMonedaAlternativa(0.0); },
        [](tOpciones &x) { x.FijarSimboloMonedaAlternativa(QString()); },
        [](tOpciones &x) { x.FijarMonedaIniciada(false); },
    };
    // Each change, made on a copy of o, is enough on its own to empty the texts and reset the
    // factor to 1.
    for (const auto &q : quitar) {
        tOpciones sin = o;
        q(sin);
        ReconstruirInfoCalculadora(sin, QStringLiteral("€"));
        EXPECT_EQ(InfoCalculadora().texto1, QString());
        EXPECT_EQ(InfoCalculadora().texto4, QString());
        EXPECT_EQ(InfoCalculadora().factor, 1.0);
    }
    ReconstruirInfoCalculadora(o, QStringLiteral("€"));
    // ReiniciarInfoCalculadora clears what the rebuild set, leaving the global info empty as it
    // started.
    ReiniciarInfoCalculadora();
    EXPECT_EQ(InfoCalculadora().texto2, QString());
    EXPECT_EQ(InfoCalculadora().factor, 1.0);
}

TEST_F(OpcionesTest, CarpetaTemporal)
{
    const QString temp = carpeta.Ruta() + QStringLiteral("/Temp");
    // Temp lives under the program folder.
    EXPECT_EQ(CarpetaTemp(), temp);
    // Both return true here, before PrepararCarpetaTemp has been called in this test.
    EXPECT_TRUE(VaciarCarpetaTemp());
    EXPECT_TRUE(EliminarCarpetaTemp());
    EXPECT_FALSE(QFileInfo::exists(temp));

    // Creates the folder; a second call also empties it, hidden and extensionless files included.
    EXPECT_TRUE(PrepararCarpetaTemp());
    EXPECT_TRUE(QFileInfo(temp).isDir());
    // Lo que se deja en Temp (tablas extraídas de una copia) solo lo lee el usuario.
    EXPECT_EQ(QFile::permissions(temp) & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeOther |
                                          QFileDevice::ExeGroup | QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    for (const char *n : {"BdApuntes.dat", "sinext", ".oculto"})
        ASSERT_TRUE(Escribir(temp + "/" + n, "x"));
    EXPECT_TRUE(PrepararCarpetaTemp());
    EXPECT_TRUE(QDir(temp).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));

    ASSERT_TRUE(Escribir(temp + "/a.dat", "x"));
    // VaciarCarpetaTemp empties the folder but keeps it.
    EXPECT_TRUE(VaciarCarpetaTemp());
    EXPECT_TRUE(QFileInfo(temp).isDir());
    EXPECT_TRUE(QDir(temp).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));

    ASSERT_TRUE(Escribir(temp + "/b.dat", "x"));
    // EliminarCarpetaTemp removes the folder together with its content.
    EXPECT_TRUE(EliminarCarpetaTemp());
    EXPECT_FALSE(QFileInfo::exists(temp));
}

} // namespace
