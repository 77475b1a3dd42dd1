/*
 * Converts the fixed 32-byte face-name field of a CHARFORMAT to and from QString through code page
 * 1252.
 */
#include "charformat.h"

#include "codepage.h"

#include <cstring>

QString GetCharFormatFace(const CHARFORMAT& cf) {
    // strnlen stops at the field's end, so a name filling all 32 bytes without a terminator is
    // read as 32 characters and no further.
    const std::size_t n = strnlen(cf.szFaceName, sizeof(cf.szFaceName));
    return QStringFromCp1252(cf.szFaceName, n);
}

void SetCharFormatFace(CHARFORMAT& cf, const QString& face) {
    const std::string bytes = Cp1252FromQString(face);
    // The field is zeroed and at most 31 bytes are copied, so the name always ends in a zero byte;
    // a 40-character face keeps its first 31.
    const std::size_t n = std::min(bytes.size(), sizeof(cf.szFaceName) - 1);
    std::memset(cf.szFaceName, 0, sizeof(cf.szFaceName));
    std::memcpy(cf.szFaceName, bytes.data(), n);
}
