// Plain text documents. Reading accepts CR LF, CR and LF as paragraph ends (a final one ends the
// last paragraph, so "\r" is one empty paragraph). The encoding is found in this order: a UTF-16
// (little or big endian) or UTF-8 byte-order mark, then bytes that are valid UTF-8, else code page
// 1252. Writing ends every paragraph with the line end of the file's style in its encoding, so a
// file is saved as it was opened and a new one as UTF-8 with LF. A code page 1252 file that now
// holds a character that code page lacks is written as UTF-8 instead: saving never loses a character.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class QTextDocument;

namespace TextFormat {

enum class Encoding { Utf8, Utf8WithMark, Utf16Le, Utf16Be, Windows1252 };

// CR alone is no style of its own: such files get the Linux line end.
enum class LineEnd { Lf, CrLf };

// How a text file is written. The default is what a new file gets.
struct Style {
    Encoding encoding = Encoding::Utf8;
    LineEnd lineEnd = LineEnd::Lf;
    friend bool operator==(const Style&, const Style&) = default;
};

// The style of a file's bytes: its encoding, and the line end that ends its first line (LF when
// no line ends with CR LF first).
Style detectStyle(QByteArrayView bytes);

// The text of the bytes, paragraphs separated by '\n' (no terminator after the last one).
// *style, when given, receives the style of the bytes.
QString decode(const QByteArray& bytes, Style* style = nullptr);

// Replaces the document's contents with the text of the bytes and returns their style, which
// writing back needs. Never fails.
Style read(QTextDocument* doc, const QByteArray& bytes);

// The document as text bytes in the style. *written, when given, receives the style actually used:
// the requested one, or UTF-8 with the same line ends when the requested encoding cannot hold
// every character of the document.
QByteArray write(const QTextDocument* doc, const Style& style = Style(), Style* written = nullptr);

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values above U+10FFFF).
bool isValidUtf8(QByteArrayView bytes);

} // namespace TextFormat
