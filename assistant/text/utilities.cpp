/*
 * Implements the shared helpers declared in utilities.h as free functions that keep no state
 * between calls, apart from CDiskObject's error text. Several build on one another: ScaleRect
 * applies MulDiv to each side, RoundMarginRect applies RoundToTen, FormatThousands and
 * FormatNumber share GroupDigits, and FileExists completes its path with MakeAbsolutePath before
 * checking it.
 */
#include "text/utilities.h"

#include "dictionary/regularfile.h"
#include "text/cp1252table.h"
#include "text/textresources.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

COLORREF AdjustColor(COLORREF c, double dBrightness, double dSaturation) {
    const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    // a is the grey value that brightness scales and saturation spreads the channels around; e.g.
    // r=200, g=100, b=0 gives a=100.
    const int a = (r + g + b) / 3;
    // Above 1, brightness moves the grey toward 255 rather than multiplying it: with a=100 and
    // 1.5, v = 155 * 0.5 + 100 = 177.5.
    const double v = dBrightness > 1 ? (255 - a) * (dBrightness - 1) + a : a * dBrightness;
    int ch[3] = {static_cast<int>(v + (r - a) * dSaturation), static_cast<int>(v + (g - a) * dSaturation),
                 static_cast<int>(v + (b - a) * dSaturation)};
    int overflow = 0;
    for (int& x : ch) {
        if (x > 255) {
            overflow += x - 255;
            x = 255;
        } else if (x < 0) {
            overflow += x;
            x = 0;
        }
    }
    // The excess above 255 and the shortfall below 0 cancel before being shared out. With v=177.5
    // and saturation 1, the channels are 277, 177 and 77; 22 overflows, 7 goes to each, and the
    // result is 255, 184, 84.
    overflow /= 3;
    for (int& x : ch) {
        x += overflow;
        if (x > 255) x = 255;
        if (x < 0) x = 0;
    }
    return RGB(ch[0], ch[1], ch[2]);
}

int RoundHalfUp(double x) {
    const double y = x + 0.5;
    // For y >= 0 the cast truncates, which is the same as rounding down.
    if (y >= 0) return static_cast<int>(y);
    const double t = std::trunc(y);
    // A negative y that is already whole truncates to itself; any other negative y truncates
    // toward zero, so one is taken off: x=-1.7 gives y=-1.2 and -2, while x=-1.5 gives -1.
    if (std::fabs(t - y) < std::ldexp(1.0, -52)) return static_cast<int>(t);
    return static_cast<int>(t) - 1;
}

namespace {
std::int32_t RoundToTen(std::int32_t v) {
    // % keeps the sign of v, so 15 becomes 20, -15 becomes -20 and 14 becomes 10.
    const std::int32_t r = v % 10;
    if (r >= 5) return v - r + 10;
    if (r <= -5) return v - r - 10;
    return v - r;
}
} // namespace

void RoundMarginRect(RECT& r) {
    r.left = RoundToTen(r.left);
    r.top = RoundToTen(r.top);
    r.right = RoundToTen(r.right);
    r.bottom = RoundToTen(r.bottom);
}

std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c) {
    if (c == 0) return -1;
    const std::int64_t p = static_cast<std::int64_t>(a) * b;
    // The 64-bit product cannot overflow for any two 32-bit values; the division truncates toward
    // zero.
    std::int64_t q = p / c;
    const std::int64_t rem = p % c;
    // Round halves away from zero: compare twice the remainder with the divisor.
    const std::int64_t twice = rem < 0 ? -2 * rem : 2 * rem;
    const std::int64_t absC = c < 0 ? -static_cast<std::int64_t>(c) : c;
    // The step goes away from zero, its sign following the sign of the true quotient: 5*3/2 gives
    // 7, remainder 1, and rounds to 8, while -15/2 rounds to -8.
    if (twice >= absC) q += ((p < 0) != (c < 0)) ? -1 : 1;
    if (q > INT32_MAX || q < INT32_MIN) return -1;
    return static_cast<std::int32_t>(q);
}

void ScaleRect(RECT& out, const RECT& in, std::int32_t n, std::int32_t d) {
    out.left = MulDiv(in.left, n, d);
    out.top = MulDiv(in.top, n, d);
    out.right = MulDiv(in.right, n, d);
    out.bottom = MulDiv(in.bottom, n, d);
}

std::unique_ptr<char[]> LoadTextDocumentResource(int nId) {
    if (nId <= 0) return nullptr;
    for (std::size_t i = 0; i < kTextResourceCount; ++i) {
        const TextResourceEntry& e = kTextResources[i];
        if (e.nId != nId) continue;
        if (e.nSize == 0) return nullptr;
        // One byte more for the terminator, since the embedded data carries none. The first entry
        // with the id wins.
        auto p = std::make_unique<char[]>(e.nSize + 1);
        std::memcpy(p.get(), e.pData, e.nSize);
        p[e.nSize] = 0;
        return p;
    }
    return nullptr;
}

namespace {
struct NamedColor {
    int r, g, b;
    const char* name;
};
// The default palette's entries in the order that decides ties.
const NamedColor kNamedColors[] = {
    {0, 0, 0, "Schwarz"},         {128, 0, 0, "Hellbraun"},   {0, 128, 0, "Gr\xFCn"},
    {128, 128, 0, "Olivgr\xFCn"}, {0, 0, 128, "Marineblau"},  {128, 0, 128, "Purpurrot"},
    {0, 128, 128, "Blaugr\xFCn"}, {128, 128, 128, "Grau"},    {192, 192, 192, "Silber"},
    {255, 0, 0, "Rot"},           {0, 255, 0, "Hellgr\xFCn"}, {255, 255, 0, "Gelb"},
    {0, 0, 255, "Blau"},          {255, 0, 255, "Fuchsie"},   {0, 255, 255, "Aquamarin"},
    {255, 255, 255, "Wei\xDF"},
};
} // namespace

std::string GetColorName(COLORREF c) {
    const NamedColor* pBest = nullptr;
    int nBest = 0;
    for (const NamedColor& e : kNamedColors) {
        const int d =
            std::abs(e.r - GetRValue(c)) + std::abs(e.g - GetGValue(c)) + std::abs(e.b - GetBValue(c));
        if (d == 0) return e.name;
        // Distance is the sum of channel differences; the strict < keeps the earlier entry on a
        // tie.
        if (!pBest || d < nBest) {
            pBest = &e;
            nBest = d;
        }
    }
    return pBest ? pBest->name : std::string();
}

namespace {
std::string GroupDigits(const std::string& digits, char sep) {
    std::string out;
    const std::size_t n = digits.size();
    for (std::size_t i = 0; i < n; ++i) {
        // A separator goes before each digit that has a multiple of three digits from there to the
        // end: "1234567" gets one before index 1 and one before index 4.
        if (i > 0 && (n - i) % 3 == 0) out += sep;
        out += digits[i];
    }
    return out;
}
} // namespace

std::string FormatThousands(long n) {
    return GroupDigits(std::to_string(n), '.');
}

std::string FormatNumber(double x, int nDecimals, bool bGrouping) {
    if (nDecimals < 0) nDecimals = 0;
    if (!std::isfinite(x)) return std::string();
    const double scale = std::pow(10.0, nDecimals);
    // Rounding here gives halves away from zero: -1234.5 with no decimals becomes -1235 and prints
    // as "-1.235". A result that rounds to -0.0 fails v < 0 and gets no sign.
    double v = std::trunc(x * scale + (x < 0 ? -0.5 : 0.5)) / scale;
    char buf[512];
    // to_chars ignores the process locale, which the windowing layer may have changed.
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::fixed, nDecimals);
    if (res.ec != std::errc()) return std::string();
    std::string text(buf, res.ptr);
    std::string intPart = text, frac;
    if (auto dot = text.find('.'); dot != std::string::npos) {
        intPart = text.substr(0, dot);
        frac = text.substr(dot + 1);
    }
    std::string out;
    if (v < 0) out += '-';
    out.append(bGrouping ? GroupDigits(intPart, '.') : intPart);
    if (nDecimals > 0) {
        out += ',';
        out.append(frac);
    }
    // Texts longer than 63 characters are given up as empty, as are non-finite values.
    if (out.size() > 63) return std::string();
    return out;
}

bool ReadWholeFile(const std::string& strPath, std::string& strData) {
    // A named pipe or a device must not block the program: the path is checked before it is
    // opened.
    return ReadRegularFile(strPath, strData) == RegularFileResult::Ok;
}

std::string Cp1252ToUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 8);
    for (unsigned char c : s) {
        const std::uint32_t cp = Cp1252Table::ToUnicode(c);
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            // Two-byte form: code point 0xFC becomes 0xC3 0xBC.
            out += static_cast<char>(0xC0 | cp >> 6);
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | cp >> 12);
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

std::string Utf8ToCp1252(std::string_view s) {
    std::string out;
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        std::uint32_t cp;
        std::size_t len;
        if (c < 0x80) {
            cp = c;
            len = 1;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            len = 2;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            len = 3;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            len = 4;
        } else {
            // A stray continuation byte or an invalid lead byte becomes '?'.
            out += '?';
            ++i;
            continue;
        }
        bool valid = i + len <= s.size();
        for (std::size_t k = 1; valid && k < len; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80)
                valid = false;
            else
                cp = cp << 6 | (d & 0x3F);
        }
        if (!valid) {
            out += '?';
            // Only the lead byte is skipped, so a broken sequence's later bytes are read again as
            // leads.
            ++i;
            continue;
        }
        i += len;
        // '?' stays when FromUnicode stores no byte.
        unsigned char mapped = '?';
        Cp1252Table::FromUnicode(cp, &mapped, false);
        out += static_cast<char>(mapped);
    }
    return out;
}

bool CDiskObject::FileExists(const std::string& strPath) {
    m_strError.clear();
    if (strPath.empty()) {
        // Only an empty path records an error text and tells the feedback window; every other
        // failure returns false silently.
        m_strError = "CDiskObject internal error";
        if (m_pFeedbackWindow) m_pFeedbackWindow->SetWindowText(m_strError);
        return false;
    }
    std::string path = strPath;
    MakeAbsolutePath(path);
    struct stat st;
    // stat rejects directories, pipes and devices before the open, which then checks that the file
    // can be read.
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

void CDiskObject::MakeAbsolutePath(std::string& strPath) {
    for (char& ch : strPath)
        if (ch == '\\') ch = '/';
    if (!strPath.empty() && strPath[0] == '/') return;
    std::error_code ec;
    std::string dir = std::filesystem::current_path(ec).string();
    // If the current directory cannot be read, the path stays relative, though with its
    // backslashes already changed.
    if (ec) return;
    std::size_t start = 0;
    while (strPath.compare(start, 3, "../") == 0) {
        start += 3;
        const auto slash = dir.find_last_of('/');
        // With a current directory of "/home/a", "../../x" goes to "/home", then to "/", and
        // becomes "/x".
        dir.resize(slash == std::string::npos || slash == 0 ? 1 : slash); // never above the root
    }
    if (dir != "/") dir += '/';
    dir.append(strPath, start, std::string::npos);
    strPath = std::move(dir);
}
