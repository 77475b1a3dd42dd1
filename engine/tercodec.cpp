/*
 * Converts between UTF-16 units and single bytes, one byte per unit, through the code page 1252
 * table. toByte and fromByte handle document text and add the engine's control codes for the
 * special characters. toCp1252 and fromCp1252 use the table alone.
 */
#include "tercodec.h"

#include "text/cp1252table.h"

namespace TerCodec {
namespace {

// Returns the table's byte for u, or -1 when code page 1252 has none; each caller decides what
// replaces -1.
int plainByte(char16_t u) {
    unsigned char b;
    return Cp1252Table::FromUnicode(u, &b) ? b : -1;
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
    // A unit with no byte becomes kPlaceholder, so the byte count still equals the unit count.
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
    return QChar(Cp1252Table::ToUnicode(b));
}

std::string toCp1252(const QString& s) {
    std::string out;
    out.reserve(static_cast<size_t>(s.size()));
    for (QChar c : s) {
        const int b = plainByte(c.unicode());
        // Uses '?' rather than kPlaceholder because these texts carry no engine codes.
        out.push_back(static_cast<char>(b < 0 ? '?' : b));
    }
    return out;
}

QString fromCp1252(const std::string& s) {
    QString out;
    out.reserve(static_cast<qsizetype>(s.size()));
    for (char ch : s) {
        const auto b = static_cast<unsigned char>(ch);
        out.append(QChar(Cp1252Table::ToUnicode(b)));
    }
    return out;
}

} // namespace TerCodec
