// Writes a document as RTF (code page 1252, other characters as \u escapes): fonts and colours,
// character and paragraph formats with the engine's own properties (hidden \v, protected
// \protect, double underline \uldb, borders, keep rules), tabs, page breaks, tables with spans,
// lists, hyperlink fields, pictures as PNG and the page setup of the root frame.
#pragma once

#include <QByteArray>

class QTextDocument;

namespace RtfWriter {

QByteArray write(const QTextDocument* doc);

} // namespace RtfWriter
