/*
 * Converts between code page 1252 bytes and UTF-16 units: bytes below 0x80 and from 0xA0 map to
 * the same code point, and 0x80–0x9F go through the table. fromUnicode reverses this by searching
 * the 32 table entries one by one. encode and decode apply it one unit or byte at a time, so their
 * output is as long as their input.
 */
#include "cp1252.h"

#include <array>

namespace Cp1252 {
namespace {

// 0x80-0x9F; the undefined bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D keep their C1 code so that
// every byte survives a round trip.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

char16_t toUnicode(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) return kHigh[byte - 0x80];
    return byte;
}

bool fromUnicode(char16_t unit, unsigned char* byte) {
    // Every unit below 0x100 outside 0x80–0x9F maps to itself; units in 0x80–0x9F succeed only
    // where the table keeps that C1 code.
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) {
        *byte = static_cast<unsigned char>(unit);
        return true;
    }
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] == unit) {
            *byte = static_cast<unsigned char>(0x80 + i);
            return true;
        }
    }
    return false;
}

unsigned char fromUnicode(char16_t unit, unsigned char placeholder) {
    unsigned char b;
    return fromUnicode(unit, &b) ? b : placeholder;
}

// Stops at the first unit without a byte; an empty view gives true.
bool canEncode(QStringView text) {
    unsigned char b;
    for (QChar c : text)
        if (!fromUnicode(c.unicode(), &b)) return false;
    return true;
}

// Units without a byte become placeholder, so a surrogate pair gives two placeholder bytes.
QByteArray encode(QStringView text, char placeholder) {
    QByteArray out(text.size(), Qt::Uninitialized);
    char* p = out.data();
    for (QChar c : text)
        *p++ = static_cast<char>(fromUnicode(c.unicode(), static_cast<unsigned char>(placeholder)));
    return out;
}

QString decode(QByteArrayView bytes) {
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* p = out.data();
    for (char b : bytes)
        *p++ = QChar(toUnicode(static_cast<unsigned char>(b)));
    return out;
}

} // namespace Cp1252
