/*
 * Works out how the user dictionary file's bytes are encoded and converts between that encoding
 * and code page 1252, the word model's code page. DetectUserDictEncoding picks an encoding from
 * the byte order mark or from whether the bytes are valid UTF-8. UserDictionaryTextToCp1252 uses
 * it to decode the file, so each decoded character becomes one byte through Append.
 * Cp1252ToUserDictEncoding turns new text back into the encoding that was detected.
 */
#include "dictionary/userdicttext.h"

#include "text/cp1252table.h"
#include "text/utilities.h"

#include <cstdint>

namespace {

// Each code point adds exactly one byte. A NUL becomes a line feed so that a line ends there, just
// as the Cp1252 branch below does. The byte is preset to the placeholder before the table lookup.
void Append(std::string& out, char32_t cp) {
    if (cp == 0) {
        out += '\n';
        return;
    }
    unsigned char b = static_cast<unsigned char>(kCp1252Placeholder);
    // A C1 control from outside is no character of the code page.
    Cp1252Table::FromUnicode(cp, &b, false);
    out += static_cast<char>(b);
}

// One UTF-8 sequence at i: its code point and length, or false when it is not well formed
// (overlong forms, surrogates and values beyond U+10FFFF included).
bool DecodeUtf8(std::string_view s, std::size_t i, char32_t& cp, std::size_t& len) {
    const auto c = static_cast<unsigned char>(s[i]);
    char32_t min;
    if (c < 0x80) {
        cp = c;
        len = 1;
        return true;
    }
    // C0 and C1 are left out because they could only begin overlong two-byte forms, and F5 and
    // above would go past U+10FFFF. Example: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
    if (c >= 0xC2 && c <= 0xDF) {
        cp = c & 0x1F;
        len = 2;
        min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        cp = c & 0x0F;
        len = 3;
        min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        cp = c & 0x07;
        len = 4;
        min = 0x10000;
    } else {
        return false;
    }
    // A sequence cut off by the end of the text is rejected before any continuation byte is read.
    if (s.size() - i < len) return false;
    for (std::size_t k = 1; k < len; ++k) {
        const auto d = static_cast<unsigned char>(s[i + k]);
        if ((d & 0xC0) != 0x80) return false;
        cp = cp << 6 | (d & 0x3F);
    }
    // The min test catches overlong three- and four-byte forms. For example, E0 80 80 decodes to
    // 0, which is below 0x800.
    return cp >= min && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
}

bool IsValidUtf8(std::string_view s) {
    char32_t cp;
    std::size_t len;
    for (std::size_t i = 0; i < s.size(); i += len)
        if (!DecodeUtf8(s, i, cp, len)) return false;
    return true;
}

std::string FromUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    char32_t cp;
    std::size_t len;
    for (std::size_t i = 0; i < s.size(); i += len) {
        if (!DecodeUtf8(s, i, cp, len)) {
            // Inside a file marked as UTF-8 a broken sequence is one unknown character.
            cp = 0xFFFD;
            // Decoding starts again at the next byte, so every broken byte yields one character.
            len = 1;
        }
        Append(out, cp);
    }
    return out;
}

std::string FromUtf16(std::string_view s, bool bBigEndian) {
    std::string out;
    out.reserve(s.size() / 2);
    auto unit = [&](std::size_t i) {
        const auto a = static_cast<unsigned char>(s[i]), b = static_cast<unsigned char>(s[i + 1]);
        return static_cast<char16_t>(bBigEndian ? a << 8 | b : b << 8 | a);
    };
    // This rounds down to whole units. An odd last byte is handled after the loop.
    const std::size_t n = s.size() / 2 * 2;
    for (std::size_t i = 0; i < n; i += 2) {
        const char16_t u = unit(i);
        // The check i + 2 < n makes sure a second unit exists. Example: D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600.
        if (u >= 0xD800 && u <= 0xDBFF && i + 2 < n) {
            const char16_t v = unit(i + 2);
            if (v >= 0xDC00 && v <= 0xDFFF) {
                // A pair is one character, and so one byte.
                Append(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(v) - 0xDC00));
                i += 2;
                continue;
            }
        }
        // A surrogate with no partner becomes U+FFFD.
        Append(out, u >= 0xD800 && u <= 0xDFFF ? 0xFFFD : u);
    }
    if (n < s.size()) Append(out, 0xFFFD); // half a unit at the end
    return out;
}

} // namespace

UserDictEncoding DetectUserDictEncoding(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) return UserDictEncoding::Utf8WithMark;
    if (bytes.starts_with("\xFF\xFE")) return UserDictEncoding::Utf16LE;
    if (bytes.starts_with("\xFE\xFF")) return UserDictEncoding::Utf16BE;
    // Empty or pure ASCII bytes count as valid UTF-8, so they are detected as Utf8.
    return IsValidUtf8(bytes) ? UserDictEncoding::Utf8 : UserDictEncoding::Cp1252;
}

std::string UserDictionaryTextToCp1252(std::string_view bytes) {
    switch (DetectUserDictEncoding(bytes)) {
    case UserDictEncoding::Utf8WithMark:
        return FromUtf8(bytes.substr(3));
    case UserDictEncoding::Utf16LE:
        return FromUtf16(bytes.substr(2), false);
    case UserDictEncoding::Utf16BE:
        return FromUtf16(bytes.substr(2), true);
    case UserDictEncoding::Utf8:
        return FromUtf8(bytes);
    case UserDictEncoding::Cp1252:
        break;
    }
    // Windows-1252 already is the word model's code page.
    std::string out(bytes);
    for (char& c : out)
        if (c == '\0') c = '\n';
    return out;
}

std::string Cp1252ToUserDictEncoding(std::string_view cp1252, UserDictEncoding encoding) {
    switch (encoding) {
    case UserDictEncoding::Cp1252:
        return std::string(cp1252);
    case UserDictEncoding::Utf8:
    case UserDictEncoding::Utf8WithMark:
        // No mark is ever written here. Text appended after an existing mark therefore does not
        // repeat it.
        return Cp1252ToUtf8(cp1252);
    case UserDictEncoding::Utf16LE:
    case UserDictEncoding::Utf16BE:
        break;
    }
    const bool bBigEndian = encoding == UserDictEncoding::Utf16BE;
    std::string out;
    out.reserve(cp1252.size() * 2);
    for (const char ch : cp1252) {
        // Every character of the code page is one UTF-16 unit.
        const char16_t u = Cp1252Table::ToUnicode(static_cast<unsigned char>(ch));
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        // A unit such as 0x1234 is written as 34 12 in little endian and as 12 34 in big endian.
        out += bBigEndian ? hi : lo;
        out += bBigEndian ? lo : hi;
    }
    return out;
}
