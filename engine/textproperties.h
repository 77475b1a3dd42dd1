// Properties the engine keeps in Qt's text formats beyond what Qt itself knows.
// The text model, the formats (native, RTF, text) and the host all read them from here.
#pragma once

#include <QTextFormat>

namespace TerProperty {
// Character format: hidden text (bool). Hidden text keeps its positions; it is only not shown.
inline constexpr int Hidden = QTextFormat::UserProperty + 1;
// Character format: protected text (bool): typing, paste, drop and replacement that touch it are refused.
inline constexpr int Protected = QTextFormat::UserProperty + 2;
// Block format: the paragraph is a page break paragraph (bool); its line terminator byte is 12.
inline constexpr int PageBreakParagraph = QTextFormat::UserProperty + 3;
// Character format: hyperlink target as found in the document (QString), reported raw.
inline constexpr int LinkTarget = QTextFormat::UserProperty + 4;

// Block format: paragraph border sides (int bits: 0x10 top, 0x20 bottom, 0x40 left, 0x80 right,
// 0x10000 between paragraphs of equal borders).
inline constexpr int ParaBorders = QTextFormat::UserProperty + 22;
} // namespace TerProperty
