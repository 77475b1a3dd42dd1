// The symbol fonts whose characters documents store as bytes of the font rather than as Unicode:
// Symbol (Greek letters, mathematical signs, arrows) and Wingdings (bullets, boxes, signs).
// Their bytes, and the private-use characters U+F020-U+F0FF that stand for them, become the
// Unicode characters they show, so that the text reads right in any font.
#pragma once

#include <QString>

namespace SymbolFonts {

enum Font { NoSymbolFont, Symbol, Wingdings };

// The symbol font a font family name stands for.
Font fontOf(const QString& family);

// The character of a byte of the font. Bytes without a Unicode character keep the font's
// private-use character U+F000 + byte, which shows where the font is installed.
char16_t toUnicode(Font font, unsigned char byte);

// A character as stored in a text of the font: private-use characters U+F020-U+F0FF and (for
// byte strings) characters below 256 are mapped; others stay.
char16_t mapCharacter(Font font, char16_t c);

} // namespace SymbolFonts
