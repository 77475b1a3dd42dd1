#include "tercodec.h"

namespace TerCodec {
namespace {

// Unicode characters of the bytes 0x80-0x9F; the five unassigned bytes keep their own value.
constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

int plainByte(char16_t u) {
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return u;
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == u) return 0x80 + i;
    return -1;
}

} // namespace

unsigned char toByte(QChar c) {
    switch (c.unicode()) {
    case 0x2028:
        return kLineBreak;
    case 0x00AD:
        return kOptionalHyphen;
    case 0x2011:
        return kNonBreakingHyphen;
    case 0xFFFC:
        return kObject;
    case 0x2029:
        return kParagraphEnd;
    default:
        break;
    }
    const int b = plainByte(c.unicode());
    return b < 0 ? kPlaceholder : static_cast<unsigned char>(b);
}

QChar fromByte(unsigned char b) {
    switch (b) {
    case kLineBreak:
        return QChar(0x2028);
    case kOptionalHyphen:
        return QChar(0x00AD);
    case kNonBreakingHyphen:
        return QChar(0x2011);
    default:
        break;
    }
    if (b >= 0x80 && b <= 0x9F) return QChar(kHigh[b - 0x80]);
    return QChar(b);
}

std::string toCp1252(const QString& s) {
    std::string out;
    out.reserve(static_cast<size_t>(s.size()));
    for (QChar c : s) {
        const int b = plainByte(c.unicode());
        out.push_back(static_cast<char>(b < 0 ? '?' : b));
    }
    return out;
}

QString fromCp1252(const std::string& s) {
    QString out;
    out.reserve(static_cast<qsizetype>(s.size()));
    for (char ch : s) {
        const auto b = static_cast<unsigned char>(ch);
        out.append(b >= 0x80 && b <= 0x9F ? QChar(kHigh[b - 0x80]) : QChar(b));
    }
    return out;
}

} // namespace TerCodec
