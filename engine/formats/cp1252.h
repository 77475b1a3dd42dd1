// Code page 1252 as the engine uses it: one UTF-16 unit to one byte, so byte offsets and
// document positions stay aligned. Bytes 0x80-0x9F are the Windows characters (the five bytes
// Windows leaves undefined map to the C1 controls of the same number); all other bytes are Latin-1.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace Cp1252 {

// The character of a byte; every byte has one.
char16_t toUnicode(unsigned char byte);

// The byte of a UTF-16 unit; false when the unit has none.
bool fromUnicode(char16_t unit, unsigned char* byte);

// The byte of a UTF-16 unit, or the placeholder when it has none.
unsigned char fromUnicode(char16_t unit, unsigned char placeholder);

// True when every unit of the text has a byte.
bool canEncode(QStringView text);

// Converts unit by unit (units without a byte become the placeholder).
QByteArray encode(QStringView text, char placeholder = '?');
QString decode(QByteArrayView bytes);

} // namespace Cp1252
