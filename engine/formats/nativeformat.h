// The engine's own document format (".td"): a versioned binary image of everything a document
// holds (text, character, paragraph, table, list and frame formats with the engine's own
// properties, page setup on the root frame, pictures as PNG). All numbers little-endian.
//
//   magic "\x89TDOC\r\n\x1A" | u16 version | u16 flags (0, or kFlagRevisions below)
//   u32 n, n formats: u8 type, u32 m, m properties: i32 id, value
//   u32 n, n lists: u32 format index (a list format)
//   u32 n, n images: string name, u32 length, PNG or JPEG bytes
//   u32 root frame format index
//   flow: u32 n, n items: u8 kind
//     1 paragraph: u32 block format, u32 char format, i32 list (-1 none), u32 runs: u32 format, string
//     2 table: u32 table format, u32 rows, u32 columns, u32 cells:
//              u32 row, column, row span, column span, cell format, flow
//     3 frame: u32 frame format, flow
//   string: u32 UTF-16 unit count, the units
//
// The reader checks every count against the bytes left, every index against its table, every
// format's type against its use, table spans against the grid and the nesting depth; a file that
// fails any check is refused as a whole. A run's format is a character format: a plain one, a
// picture's (its U+FFFC characters are the picture, any other character is text in its look) or a
// table cell's (text in its look).
#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace FormatModel {
struct Document;
}

namespace NativeFormat {

inline constexpr char kMagic[] = "\x89TDOC\r\n\x1A";
inline constexpr int kMagicSize = 8;
inline constexpr int kVersion = 1;
// Version 2 adds, after the flow, the document's parts:
//   u32 n, n headers and footers: u8 kind (DocumentParts::Kind), flow
//   u32 n, n notes: u32 id (> 0), u8 endnote (0 or 1), flow
inline constexpr int kVersionWithParts = 2;
// Flag bit: formats carry tracked changes (deleted text and paragraph ends are still in the
// text, format changes keep the formatting they replaced). It is set only when they do; a reader
// that does not know it refuses the file instead of showing deleted text as current text.
inline constexpr int kFlagRevisions = 0x0001;

bool hasMagic(const QByteArray& bytes);

QByteArray write(const QTextDocument* doc);
QByteArray write(const FormatModel::Document& model);

// Parses the bytes into a model; false (with a reason) when they are refused.
bool parse(const QByteArray& bytes, FormatModel::Document* model, QString* error = nullptr);

// Parses and, when the bytes are sound, replaces the document's contents; else leaves it alone.
bool read(QTextDocument* doc, const QByteArray& bytes, QString* error = nullptr);

} // namespace NativeFormat
