// Conversion between the document's characters and the engine's single-byte line texts.
// One UTF-16 unit becomes exactly one byte, so byte offsets and text positions stay aligned:
// code page 1252 for ordinary characters, the engine's control codes for the special ones,
// and one placeholder byte for anything else.
#pragma once

#include <QChar>
#include <QString>
#include <string>

namespace TerCodec {

// Engine codes inside line texts.
inline constexpr unsigned char kObject = 1;             // embedded object (image)
inline constexpr unsigned char kOptionalHyphen = 6;     // U+00AD
inline constexpr unsigned char kTab = 9;                // tab
inline constexpr unsigned char kLineBreak = 10;         // U+2028
inline constexpr unsigned char kPageBreak = 12;         // end of a page break paragraph
inline constexpr unsigned char kParagraphEnd = 13;      // end of a paragraph
inline constexpr unsigned char kCellEnd = 15;           // end of a table cell
inline constexpr unsigned char kRowEnd = 16;            // end of the last cell of a table row
inline constexpr unsigned char kNonBreakingHyphen = 23; // U+2011
inline constexpr unsigned char kPlaceholder = 0x1A;     // a character without a code page 1252 byte

// The byte for one UTF-16 unit of a paragraph's text (never a paragraph separator).
unsigned char toByte(QChar c);
// The character for one byte of inserted text; 13 and 12 are paragraph ends and not
// handled here (the caller splits paragraphs at them).
QChar fromByte(unsigned char b);

// Plain code page 1252 (no engine codes), for names and texts that are not document text.
std::string toCp1252(const QString& s);
QString fromCp1252(const std::string& s);

} // namespace TerCodec
