// Plain text documents. Reading accepts CR LF, CR and LF as paragraph ends (a final one ends the
// last paragraph, so "\r" is one empty paragraph) and takes UTF-8 (with or without BOM) when the
// bytes are valid UTF-8, else code page 1252. Writing ends every paragraph with CR LF in code page
// 1252; a document with characters outside that code page is written as UTF-8 with BOM instead,
// so that saving as text never loses a character.
#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace TextFormat {

// The text of the bytes, paragraphs separated by '\n' (no terminator after the last one).
QString decode(const QByteArray& bytes);

// Replaces the document's contents with the text of the bytes. Never fails.
void read(QTextDocument* doc, const QByteArray& bytes);

// The document as text bytes.
QByteArray write(const QTextDocument* doc);

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values above U+10FFFF).
bool isValidUtf8(const QByteArray& bytes);

} // namespace TextFormat
