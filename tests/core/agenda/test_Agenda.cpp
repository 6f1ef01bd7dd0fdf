// Agenda en el núcleo: ficheros vCard (ida y vuelta, escapado, plegado,
// tarjetas mal formadas) y la clave de un grupo nuevo frente a los contactos
// que conservan la de un grupo borrado.
#include <gtest/gtest.h>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>

#include "core/comun/Excepcion.h"
#include "core/agenda/Agenda.h"
#include "core/agenda/VCard.h"
#include "core/bd/Conexion.h"
#include "core/datos/ModuloDatos.h"
#include "core/datos/ModuloDatos2.h"
#include "core/informes/ListadosCatalogos.h"
#include "core/informes/ApoyoInformes.h"
#include "core/datos/ApoyoDatos.h"
#include "support/Respondedor.h"

using namespace velquin;
using namespace velquin::pruebas;

namespace {

// Builds one contact that fills every field with text a vCard writer must handle: commas,
// semicolons, double quotes, backslashes and a newline, non-ASCII letters, and a group name
// containing a comma. The tests compare read-back results against fresh calls to this function, so
// every character has to survive exactly.
tContactoVCard Completo()
{
    tContactoVCard c;
    c.nombre = QStringLiteral("José Ñúñez, \"Pepe\"; hijo");
    c.direccion = QStringLiteral("C/ Mayor, 3; 2º izq.");
    c.codPostal = QStringLiteral("28013");
    c.localidad = QStringLiteral("Madrid");
    c.provincia = QStringLiteral("Madrid");
    c.pais = QStringLiteral("España");
    c.tfno1 = QStringLiteral("91 555 12 12");
    c.tfno2 = QStringLiteral("91 555 13 13");
    c.movil = QStringLiteral("600 11 22 33");
    c.fax = QStringLiteral("91 555 14 14");
    c.email = QStringLiteral("jose@ejemplo.es");
    c.web = QStringLiteral("https://ejemplo.es/a,b;c");
    c.notas = QStringLiteral("Primera línea\nSegunda, con coma; y punto y coma\n\\barra\\ y ñandú ") +
              QString(120, QChar(0x00E1)); // un renglón largo de caracteres de dos bytes
    c.grupo = QStringLiteral("Familia, cercana");
    return c;
}

} // namespace

// Writes a full contact and a name-only one, checks the physical lines of the output, then reads
// the text back and expects the same two contacts.
TEST(VCard, IdaYVueltaConservaCadaCampo)
{
    tContactoVCard minimo;
    minimo.nombre = QStringLiteral("Ana");
    const QList<tContactoVCard> contactos{Completo(), minimo};
    const QByteArray texto = EscribirVCard(contactos);
    // Renglones de 75 octetos como mucho, terminados en CRLF, sin caracteres partidos.
    for (const QByteArray &l : texto.split('\n')) {
        // The text ends in CRLF, so splitting on '\n' leaves an empty last piece, which is
        // skipped.
        if (l.isEmpty())
            continue;
        EXPECT_TRUE(l.endsWith('\r')) << l.constData();
        // Splitting on '\n' has removed the LF but not the '\r', so one is subtracted and the
        // 75-octet limit applies to the content alone.
        EXPECT_LE(l.size() - 1, 75) << l.constData();
        // A fresh decoder for each line keeps one line's error state from being blamed on the
        // next. A fold that split a character would leave a continuation line starting with a
        // stray continuation byte, and decoding that byte sets hasError.
        QStringDecoder utf8(QStringDecoder::Utf8);
        (void)QString(utf8(l));
        EXPECT_FALSE(utf8.hasError()) << l.constData();
    }
    EXPECT_TRUE(texto.contains("VERSION:3.0\r\n"));
    // Commas and semicolons in a value must be escaped with a backslash, while double quotes and
    // non-ASCII letters are written as they are.
    EXPECT_TRUE(texto.contains("FN:José Ñúñez\\, \"Pepe\"\\; hijo\r\n"));
    const tLecturaVCard r = LeerVCard(texto);
    EXPECT_TRUE(r.rechazadas.isEmpty());
    ASSERT_EQ(r.contactos.size(), 2);
    // operator== covers every field, so the escaped group name must also come back whole as one
    // value.
    EXPECT_EQ(r.contactos[0], Completo());
    EXPECT_EQ(r.contactos[1], minimo);
}

// Each case is a one-card text in a form the writer itself never produces, paired with the member
// that should receive the value.
TEST(VCard, EscapadoYLecturaDeOtrosProgramas)
{
    struct Caso {
        const char *texto;
        const char *campo;
        QString tContactoVCard::*miembro;
        QString esperado;
    };
    // Worked example for N: the components are family;given;additional;prefix;suffix, so "García
    // López;Luis;;Dr.;" becomes "Dr. Luis García López". In the quoted-printable case, the '='
    // that ends a line is a soft break, so the escape split across the two lines is joined before
    // decoding. Three untyped TEL lines fill the two phone fields, and the third ends up in the
    // notes as "Teléfono: 3".
    const Caso casos[] = {
        // plegado con tabulador y renglones en LF
        {"BEGIN:VCARD\nVERSION:3.0\nFN:María del\n\t Carmen\nEND:VCARD\n", "FN", &tContactoVCard::nombre,
         QStringLiteral("María del Carmen")},
        // sin FN: el nombre sale de N (prefijo, nombre, otros, apellidos)
        {"BEGIN:VCARD\r\nVERSION:4.0\r\nN:García López;Luis;;Dr.;\r\nEND:VCARD\r\n", "N", &tContactoVCard::nombre,
         QStringLiteral("Dr. Luis García López")},
        // \N también es salto de línea y una barra desconocida se conserva
        {"BEGIN:VCARD\r\nVERSION:3.0\r\nFN:X\r\nNOTE:uno\\Ndos \\x\r\nEND:VCARD\r\n", "NOTE", &tContactoVCard::notas,
         QStringLiteral("uno\ndos \\x")},
        // grupo de propiedad (item1.) y tipos en el estilo 2.1
        {"BEGIN:VCARD\r\nVERSION:2.1\r\nFN:X\r\nitem1.TEL;CELL:600\r\nEND:VCARD\r\n", "TEL", &tContactoVCard::movil,
         QStringLiteral("600")},
        // quoted-printable de la 2.1 con salto suave
        {"BEGIN:VCARD\r\nVERSION:2.1\r\nFN:X\r\nNOTE;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:Caf=C3=\r\n=A9 s=C3=AD\r\n"
         "END:VCARD\r\n",
         "QP", &tContactoVCard::notas, QStringLiteral("Café sí")},
        // la primera categoría es el grupo; un teléfono que no cabe va a las notas
        {"BEGIN:VCARD\r\nVERSION:3.0\r\nFN:X\r\nCATEGORIES:Amigos\\, viejos,Trabajo\r\nTEL:1\r\nTEL:2\r\nTEL:3\r\n"
         "END:VCARD\r\n",
         "CATEGORIES", &tContactoVCard::grupo, QStringLiteral("Amigos, viejos")},
        {"BEGIN:VCARD\r\nVERSION:3.0\r\nFN:X\r\nTEL:1\r\nTEL:2\r\nTEL:3\r\nEND:VCARD\r\n", "TEL de más",
         &tContactoVCard::notas, QStringLiteral("Teléfono: 3")},
    };
    for (const Caso &c : casos) {
        // Each text holds exactly one valid card, so anything other than one contact fails that
        // case at once.
        const tLecturaVCard r = LeerVCard(QByteArray(c.texto));
        ASSERT_EQ(r.contactos.size(), 1) << c.campo;
        EXPECT_EQ(r.contactos[0].*c.miembro, c.esperado) << c.campo;
    }
}

// Every malformed card must be skipped with a precise reason in Spanish, and the good cards around
// it must still be read.
TEST(VCard, TarjetaMalFormadaSeSaltaConSuMotivo)
{
    struct Caso {
        QByteArray tarjeta;
        QString motivo;
    };
    const Caso casos[] = {
        {"BEGIN:VCARD\r\nVERSION:3.0\r\nEMAIL:a@b.es\r\nEND:VCARD\r\n", QStringLiteral("la tarjeta no tiene nombre (ni FN ni N)")},
        {"BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Roto\r\nesto no es una propiedad\r\nEND:VCARD\r\n",
         QStringLiteral("la línea 8 no tiene la forma NOMBRE:valor")},
        {"BEGIN:VCARD\r\nVERSION:5.0\r\nFN:Futuro\r\nEND:VCARD\r\n", QStringLiteral("la versión 5.0 no se admite")},
        {"BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Latin\xF1o\r\nEND:VCARD\r\n",
         QStringLiteral("la línea 7 no está escrita en UTF-8")},
        {"BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + QByteArray(51, 'a') + "\r\nEND:VCARD\r\n",
         QStringLiteral("el campo «Nombre» pasa de 50 caracteres")},
        {"BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Sin fin\r\n", QStringLiteral("la tarjeta no termina con END:VCARD")},
    };
    // A good card is four lines long, which fixes the number and line expected for the card that
    // follows it.
    const QByteArray buena = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Buena\r\nEND:VCARD\r\n";
    for (const Caso &c : casos) {
        // La mala entre dos buenas: las buenas se leen y la mala se informa con su número y línea.
        const tLecturaVCard r = LeerVCard(buena + c.tarjeta + buena);
        ASSERT_EQ(r.rechazadas.size(), 1) << qPrintable(c.motivo);
        EXPECT_EQ(r.rechazadas[0].motivo, c.motivo);
        EXPECT_EQ(r.rechazadas[0].numero, 2);
        // linea is where the rejected card begins, not the offending line; that line number is
        // carried in the reason text.
        EXPECT_EQ(r.rechazadas[0].linea, 5);
        // Una tarjeta sin END se cierra con el BEGIN siguiente: la última buena también se lee.
        EXPECT_EQ(r.contactos.size(), 2) << qPrintable(c.motivo);
    }
}

namespace {

// Points both data modules at one temporary folder. It starts with an empty group table and
// provides helpers that run SQL on the agenda connection through a tUsoConexion held for the
// length of each call.
class AgendaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Turns off the exception register during the test; TearDown turns it back on.
        tExcepcion::Instancia().FijarRegistroActivo(false);
        d.FijarCarpetaDatos(datos.Carpeta());
        d.Iniciar();
        d2.FijarCarpetaDatos(datos.Carpeta());
        Ejecutar(QStringLiteral("DELETE FROM BdGruposAgenda")); // sin el grupo con que nace la agenda
    }
    void TearDown() override { tExcepcion::Instancia().FijarRegistroActivo(true); }
    QVariant Valor(const QString &sql, const QVariantList &p = {})
    {
        // The tUsoConexion lives until the function returns, so the connection stays held for the
        // whole query.
        tUsoConexion uso(d2.DbAgenda);
        return d2.DbAgenda.ValorUnico(sql, p);
    }
    void Ejecutar(const QString &sql, const QVariantList &p = {})
    {
        tUsoConexion uso(d2.DbAgenda);
        d2.DbAgenda.Ejecutar(sql, p);
    }

    Respondedor r;
    DatosTemporales datos;
    TFormDatos d;
    TFormDatos2 d2;
};

} // namespace

// Worked example of how the next group key is chosen. No rows gives 1. Groups 1 and 2 plus a
// contact in 2 give 3. After group 2 is deleted, the result is still 3. A contact with pGrupo 9
// gives 10. The key is therefore one above the largest key found among both group keys and
// contacts' pGrupo.
TEST_F(AgendaTest, GrupoNuevoNoAdoptaContactosDeUnGrupoBorrado)
{
    EXPECT_EQ(IndiceNuevoGrupoAgenda(d2.DbAgenda), 1);
    Ejecutar(QStringLiteral("INSERT INTO BdGruposAgenda (Grupo, IndGrupo) VALUES ('Amigos', 1), ('Trabajo', 2)"));
    Ejecutar(QStringLiteral("INSERT INTO BdAgenda (pGrupo, Nombre) VALUES (2, 'Luis')"));
    EXPECT_EQ(IndiceNuevoGrupoAgenda(d2.DbAgenda), 3);
    // Se borra "Trabajo": Luis conserva la clave 2, que ya no es la mayor de los grupos.
    Ejecutar(QStringLiteral("DELETE FROM BdGruposAgenda WHERE IndGrupo = 2"));
    // The largest group key is now 1, but the result stays 3. If it dropped to 2, a new group
    // would silently take Luis in.
    EXPECT_EQ(IndiceNuevoGrupoAgenda(d2.DbAgenda), 3);
    // Un contacto con una clave alta y sin grupo también la reserva.
    Ejecutar(QStringLiteral("INSERT INTO BdAgenda (pGrupo, Nombre) VALUES (9, 'Eva')"));
    EXPECT_EQ(IndiceNuevoGrupoAgenda(d2.DbAgenda), 10);
}

TEST_F(AgendaTest, ExportarEImportarEnUnaCarpetaVaciaDaLosMismosContactos)
{
    Ejecutar(QStringLiteral("INSERT INTO BdGruposAgenda (Grupo, IndGrupo) VALUES ('Familia, cercana', 1), ('Otros', 2)"));
    const tContactoVCard c = Completo();
    // Parameters ?1 to ?13 are bound in order from the list below, one for each field of the full
    // contact.
    Ejecutar(QStringLiteral("INSERT INTO BdAgenda (pGrupo, Nombre, Direccion, CodPostal, Localidad, Provincia, Pais, "
                            "Tfno1, Tfno2, Movil, Fax, Email, Web, Notas) VALUES (1, ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, "
                            "?10, ?11, ?12, ?13)"),
             {c.nombre, c.direccion, c.codPostal, c.localidad, c.provincia, c.pais, c.tfno1, c.tfno2, c.movil, c.fax,
              c.email, c.web, c.notas});
    // Ana adds a second contact to group 1. "Fuera del filtro" is in group 2, which the filter
    // below must leave out.
    Ejecutar(QStringLiteral("INSERT INTO BdAgenda (pGrupo, Nombre) VALUES (1, 'Ana'), (2, 'Fuera del filtro')"));
    d2.TblAgenda.Abrir();
    d2.TblAgenda.AplicarFiltro(QStringLiteral("pgrupo = 1"));
    const QList<tContactoVCard> exportados = ContactosDeTabla(d2.TblAgenda);
    ASSERT_EQ(exportados.size(), 2);
    // Ana comes before José although she was inserted after him, so the table's own order, not
    // insertion order, decides the exported list.
    EXPECT_EQ(exportados[0].nombre, QStringLiteral("Ana"));
    // The exported contact's grupo equals "Familia, cercana", the name of group 1, so the group
    // name, not its key, is what ContactosDeTabla fills in.
    EXPECT_EQ(exportados[1], c);
    QTemporaryDir tmp;
    const QString ruta = tmp.filePath(QStringLiteral("agenda.vcf"));
    ExportarVCard(exportados, ruta);
    d2.TblAgenda.Cerrar();

    // Otra carpeta vacía con un grupo: la importación da los mismos contactos.
    DatosTemporales otra;
    TFormDatos dn;
    dn.FijarCarpetaDatos(otra.Carpeta());
    dn.Iniciar();
    TFormDatos2 d2n;
    d2n.FijarCarpetaDatos(otra.Carpeta());
    {
        tUsoConexion uso(d2n.DbAgenda);
        // The only group in the new folder has the source's group name but key 4 instead of 1. The
        // final comparison can only match if names, not keys, carry over.
        d2n.DbAgenda.Ejecutar(QStringLiteral("INSERT INTO BdGruposAgenda (Grupo, IndGrupo) VALUES ('Familia, cercana', 4)"));
    }
    const tResultadoImportacion res = ImportarVCard(d2n.DbAgenda, ruta, 4);
    EXPECT_EQ(res.anadidos, 2);
    EXPECT_TRUE(res.rechazadas.isEmpty());
    d2n.TblAgenda.Abrir();
    // List equality checks order, count and every field of both contacts after the write–read trip
    // through the file.
    EXPECT_EQ(ContactosDeTabla(d2n.TblAgenda), exportados);
}

TEST_F(AgendaTest, ImportacionInformaDeLoAnadidoYLoSaltado)
{
    QTemporaryDir tmp;
    const QString ruta = tmp.filePath(QStringLiteral("mezcla.vcf"));
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The middle card has only an EMAIL, with neither FN nor N, so it must be reported and skipped
    // while the cards on either side are added.
    f.write("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ana\r\nEND:VCARD\r\n"
            "BEGIN:VCARD\r\nVERSION:3.0\r\nEMAIL:x@y.es\r\nEND:VCARD\r\n"
            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Luis\r\nEND:VCARD\r\n");
    f.close();
    Ejecutar(QStringLiteral("INSERT INTO BdGruposAgenda (Grupo, IndGrupo) VALUES ('Amigos', 1)"));
    // The group passed is 1, and the query below shows that both added contacts were stored with
    // pGrupo 1.
    const tResultadoImportacion res = ImportarVCard(d2.DbAgenda, ruta, 1);
    EXPECT_EQ(res.anadidos, 2);
    // group_concat joins the names in row order with '+', so "Ana+Luis" also checks that the cards
    // were added in file order.
    EXPECT_EQ(Valor(QStringLiteral("SELECT group_concat(Nombre, '+') FROM BdAgenda WHERE pGrupo = 1")).toString(),
              QStringLiteral("Ana+Luis"));
    EXPECT_EQ(TextoResultadoImportacion(res),
              QStringLiteral("Se han añadido 2 contactos a la agenda.\r\rSe ha saltado 1 tarjeta:\r"
                             "  Tarjeta 2 (línea 5): la tarjeta no tiene nombre (ni FN ni N)."));
    // Un fichero que no existe no añade nada y lo dice.
    EXPECT_THROW(ImportarVCard(d2.DbAgenda, tmp.filePath(QStringLiteral("no.vcf")), 1), ErrorVelquin);
    // The count is still the two from the first import, so the call that threw added no rows.
    EXPECT_EQ(Valor(QStringLiteral("SELECT count(*) FROM BdAgenda")).toInt(), 2);
}

TEST_F(AgendaTest, ListadosPorGrupoConNotasSoloEnElDetallado)
{
    // Only Amigos has group notes. That lets the group listing at the end show whether notes are
    // printed.
    Ejecutar(QStringLiteral("INSERT INTO BdGruposAgenda (Grupo, Notas, IndGrupo) VALUES ('Amigos', 'Los de siempre', 1), "
                            "('Trabajo', '', 2)"));
    Ejecutar(QStringLiteral("INSERT INTO BdAgenda (pGrupo, Nombre, Tfno1, Movil, Email, Direccion, Notas) VALUES "
                            "(1, 'Ana', '911', '600', 'ana@x.es', 'Calle de la Princesa número 128, escalera B', "
                            "'Cumple en mayo'), (2, 'Luis', '922', '', '', '', '')"));
    d2.TblAgenda.Abrir();
    MedidorFijo medidor;
    struct Caso {
        tListadoCatalogo tipo;
        bool notas;
        const char *filtro;
        QStringList presentes;
        QStringList ausentes;
    };
    // The summary listing must never print contact notes, even with notas set to true. The
    // detailed listing prints them only when notas is true. The filter "pgrupo = 2" must keep Luis
    // and his group and drop Ana and Amigos.
    const Caso casos[] = {
        {tListadoCatalogo::AgendaResumido, true, "",
         {"Listado de Agenda Resumido", "Agenda", "Amigos", "Trabajo", "Nombre", "Teléfono 1", "Móvil", "Email",
          "Ana", "911", "600", "ana@x.es", "Luis"},
         {"Notas:", "Cumple en mayo"}},
        {tListadoCatalogo::AgendaResumido, false, "pgrupo = 2", {"Luis", "Trabajo"}, {"Ana", "Amigos"}},
        {tListadoCatalogo::Agenda, true, "",
         {"Listado de Agenda", "Teléfono 2", "Dirección", "Fax", "Cód. Postal", "Localidad", "Provincia", "País", "Web",
          "Notas:", "Cumple en mayo"},
         {}},
        {tListadoCatalogo::Agenda, false, "", {"Ana", "Luis"}, {"Notas:", "Cumple en mayo"}},
    };
    for (const Caso &c : casos) {
        d2.TblAgenda.FijarFiltro(QString::fromLatin1(c.filtro));
        // Filtering is switched on only when the filter text is non-empty; the first character
        // being the terminator means an empty string.
        d2.TblAgenda.FijarFiltrado(c.filtro[0] != 0);
        auto l = CrearListadoCatalogo(c.tipo, d2.TblAgenda, c.notas, false);
        // QStringList::contains matches whole items, so each expected text must come out as its
        // own text piece of the produced document, not as part of a longer one.
        const QStringList textos = TextosDocumento(*Producir(*l, medidor));
        for (const QString &t : c.presentes)
            EXPECT_TRUE(textos.contains(t)) << qPrintable(t) << " en " << qPrintable(textos.join('|'));
        for (const QString &t : c.ausentes)
            EXPECT_FALSE(textos.contains(t)) << qPrintable(t);
    }
    // La dirección larga del detallado sigue en un segundo renglón, sin cortarse.
    d2.TblAgenda.FijarFiltrado(false);
    auto detallado = CrearListadoCatalogo(tListadoCatalogo::Agenda, d2.TblAgenda, false, false);
    // Joining the pieces with a space rebuilds the address only if the wrap fell between words. A
    // cut inside a word would stop the full string from being found.
    const QString junto = TextosDocumento(*Producir(*detallado, medidor)).join(QLatin1Char(' '));
    EXPECT_TRUE(junto.contains(QStringLiteral("Calle de la Princesa número 128, escalera B"))) << qPrintable(junto);

    d2.TblGruposAgenda.Abrir();
    // The group listing must show the group notes exactly when notas is true and keep the same
    // titles either way.
    for (bool notas : {true, false}) {
        auto g = CrearListadoCatalogo(tListadoCatalogo::GruposAgenda, d2.TblGruposAgenda, notas, false);
        const QStringList textos = TextosDocumento(*Producir(*g, medidor));
        EXPECT_TRUE(textos.contains(QStringLiteral("Listado de grupos de la agenda")));
        EXPECT_TRUE(textos.contains(QStringLiteral("Grupos Agenda")));
        EXPECT_TRUE(textos.contains(QStringLiteral("Trabajo")));
        EXPECT_EQ(textos.contains(QStringLiteral("Los de siempre")), notas);
    }
}
