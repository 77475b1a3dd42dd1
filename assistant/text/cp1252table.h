// Code page 1252 between bytes and Unicode: the one table every layer converts with.
#pragma once

namespace Cp1252Table {

// The characters of the bytes 0x80-0x9F. The five bytes the code page leaves undefined (0x81,
// 0x8D, 0x8F, 0x90, 0x9D) carry the C1 control of the same number, so every byte survives a
// round trip through Unicode.
inline constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr bool IsUndefinedByte(unsigned char b) {
    return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
}

// The character of a byte; every byte has one.
constexpr char16_t ToUnicode(unsigned char b) {
    return b >= 0x80 && b <= 0x9F ? kHigh[b - 0x80] : char16_t(b);
}

// The byte of a code point; false when the code page has none. Text from outside (UTF-8 files
// and arguments) passes allowUndefined = false: a C1 control there is no character of the code
// page, while the program's own texts keep those bytes as they are.
constexpr bool FromUnicode(char32_t cp, unsigned char* b, bool allowUndefined = true) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
        *b = static_cast<unsigned char>(cp);
        return true;
    }
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] != cp) continue;
        const auto byte = static_cast<unsigned char>(0x80 + i);
        if (!allowUndefined && IsUndefinedByte(byte)) return false;
        *b = byte;
        return true;
    }
    return false;
}

} // namespace Cp1252Table
