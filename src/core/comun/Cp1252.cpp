/*
 * Converts between QString and Windows-1252 bytes. Code points up to 0x7F and from 0xA0 to 0xFF
 * map to the same byte, and the range 0x80–0x9F goes through kTabla80 in both directions.
 */
#include "core/comun/Cp1252.h"

namespace velquin {

namespace {
// 0x80..0x9F; 0 marca los huecos sin carácter asignado.
constexpr char16_t kTabla80[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
} // namespace

QByteArray ACp1252(const QString &texto)
{
    QByteArray r;
    r.reserve(texto.size());
    for (QChar c : texto) {
        const char16_t u = c.unicode();
        // These ranges are the same single byte in both encodings.
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            r.append(char(u));
            continue;
        }
        // Anything else starts as '?': a code point above 0xFF that is not in the table, or one in
        // 0x80–0x9F whose slot is assigned.
        char b = '?';
        if (u >= 0x80 && u < 0xA0 && kTabla80[u - 0x80] == 0)
            b = char(u); // huecos de 1252: se conservan tal cual
        // A match in the table replaces the default with the byte at that slot's position.
        for (int i = 0; i < 32; ++i) {
            if (kTabla80[i] != 0 && kTabla80[i] == u) {
                b = char(0x80 + i);
                break;
            }
        }
        r.append(b);
    }
    return r;
}

QString DesdeCp1252(const char *bytes, int longitud)
{
    QString r;
    r.reserve(longitud);
    for (int i = 0; i < longitud; ++i) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        // Gap bytes decode to the code point with the same value, so they survive a round trip
        // through ACp1252.
        if (b >= 0x80 && b < 0xA0)
            r.append(QChar(kTabla80[b - 0x80] ? kTabla80[b - 0x80] : char16_t(b)));
        else
            r.append(QChar(char16_t(b)));
    }
    return r;
}

QString DesdeCp1252(const QByteArray &bytes)
{
    return DesdeCp1252(bytes.constData(), int(bytes.size()));
}

} // namespace velquin
