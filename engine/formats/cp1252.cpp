#include "formats/cp1252.h"

#include "text/cp1252table.h"

namespace Cp1252 {
char16_t toUnicode(unsigned char byte) {
    return Cp1252Table::ToUnicode(byte);
}

bool fromUnicode(char16_t unit, unsigned char* byte) {
    return Cp1252Table::FromUnicode(unit, byte);
}

unsigned char fromUnicode(char16_t unit, unsigned char placeholder) {
    unsigned char b;
    return fromUnicode(unit, &b) ? b : placeholder;
}

bool canEncode(QStringView text) {
    unsigned char b;
    for (QChar c : text)
        if (!fromUnicode(c.unicode(), &b)) return false;
    return true;
}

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
