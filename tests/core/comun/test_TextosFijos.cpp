/*
 * Checks the program's fixed texts, per-version keys, Spanish case conversion, splitting text at
 * ';' and the round trip of text through the 1252 code page.
 */
#include <gtest/gtest.h>
#include <QStringList>

#include "core/comun/Cp1252.h"
#include "core/comun/TextoEsp.h"
#include "core/comun/TextosFijos.h"

using namespace velquin;

// Only the lengths are checked for the version date and the table key.
TEST(TextosFijos, SeRehacenConSuLongitud)
{
    EXPECT_EQ(NombrePrograma(), QStringLiteral("Velquin Casa"));
    EXPECT_EQ(VersionPrograma(), QStringLiteral("2.40"));
    EXPECT_EQ(NombreBasePrograma(), QStringLiteral("VelquinCasa"));
    EXPECT_EQ(TituloPrograma(), QStringLiteral("Velquin Casa 2.40"));
    EXPECT_EQ(FechaVersionTexto().size(), 10);
    EXPECT_EQ(ClaveTablasFija().size(), 7);
}

// Each known version gives a 16-character key that starts with its own major number, and different
// versions differ after that prefix. An unknown version gives an empty key.
TEST(TextosFijos, ClaveDeCifradoSegunVersion)
{
    const QString k2 = ClaveCifradoPrograma(QStringLiteral("2.40"));
    EXPECT_EQ(k2.size(), 16);
    EXPECT_TRUE(k2.startsWith(QStringLiteral("2.")));
    const QString k1 = ClaveCifradoPrograma(QStringLiteral("1.50"));
    EXPECT_EQ(k1.size(), 16);
    EXPECT_NE(k1.mid(2), k2.mid(2));
    EXPECT_TRUE(ClaveCifradoPrograma(QStringLiteral("3.00")).isEmpty());
}

// Only the Spanish letters change case: ñ and the acute vowels do, while ü and à are left as they
// are.
TEST(TextoEsp, MayusculasYMinusculas)
{
    EXPECT_EQ(MayusculasEsp(QStringLiteral("peña ácida üà")), QStringLiteral("PEÑA ÁCIDA üà"));
    EXPECT_EQ(MinusculasEsp(QStringLiteral("PEÑA ÚLTIMA Ü")), QStringLiteral("peña última Ü"));
    EXPECT_EQ(PrimeraMayuscula(QStringLiteral("ñandú")), QStringLiteral("Ñandú"));
    EXPECT_EQ(PrimeraMayuscula(QString()), QString());
}

// SepararTexto replaces the list's contents. Empty pieces in the middle are kept, a trailing empty
// piece is dropped, and empty text gives an empty list.
TEST(TextoEsp, SepararTexto)
{
    QStringList l{QStringLiteral("previo")};
    SepararTexto(QStringLiteral("a;;b"), l);
    EXPECT_EQ(l, (QStringList{"a", "", "b"}));
    SepararTexto(QStringLiteral("a;b;"), l);
    EXPECT_EQ(l, (QStringList{"a", "b"}));
    SepararTexto(QString(), l);
    EXPECT_TRUE(l.isEmpty());
    EXPECT_EQ(ContarCaracter(QStringLiteral("a;b;c"), QLatin1Char(';')), 2);
}

// Each character maps to exactly one byte, € becomes 0x80, and a character outside the code page
// becomes '?'.
TEST(Cp1252, IdaYVuelta)
{
    const QString t = QStringLiteral("€ Peña ‰ ÿ");
    const QByteArray b = ACp1252(t);
    EXPECT_EQ(b.size(), t.size());
    EXPECT_EQ(uchar(b[0]), 0x80);
    EXPECT_EQ(DesdeCp1252(b), t);
    EXPECT_EQ(ACp1252(QStringLiteral("漢")), QByteArray("?"));
}
