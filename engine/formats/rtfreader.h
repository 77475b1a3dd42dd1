// Reads RTF into a document: groups and ignorable destinations, \bin, hex and \u escapes with the
// code pages of \ansicpg and the font table, font and colour tables, character and paragraph
// formats, tabs, borders and shading, page breaks, tables, lists, hyperlink fields, PNG and JPEG
// pictures (other picture kinds become placeholders of their size) and the page setup.
//
// Damaged input loads as far as it is sound: unknown control words are ignored, nesting deeper
// than the limit is flattened, numbers are clamped, a \bin or picture past the end is cut off and
// an unterminated document ends where the bytes end. Only bytes that are not RTF at all are refused.
#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace FormatModel {
struct Document;
}

namespace RtfReader {

// Deepest group nesting that is kept; deeper groups share the state of the deepest.
inline constexpr int kMaxDepth = 256;

// True when the bytes start (after an optional UTF-8 byte order mark and white space) with "{\rtf".
bool looksLikeRtf(const QByteArray& bytes);

// Parses the bytes into a model; false when they are not RTF.
bool parse(const QByteArray& bytes, FormatModel::Document* model, QString* error = nullptr);

// Parses and replaces the document's contents; false (document untouched) when the bytes are not RTF.
bool read(QTextDocument* doc, const QByteArray& bytes, QString* error = nullptr);

} // namespace RtfReader
