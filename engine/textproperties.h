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

// Character format: double underline (bool); Qt draws single underlines only, so the engine paints
// the second line. Comes with FontUnderline set.
inline constexpr int DoubleUnderline = QTextFormat::UserProperty + 20;
// Character format: character set of the font as an RTF font table gives it (int; absent = 0, ANSI).
inline constexpr int FontCharset = QTextFormat::UserProperty + 21;
// Block format: paragraph border sides (int bits: 0x10 top, 0x20 bottom, 0x40 left, 0x80 right,
// 0x10000 between paragraphs of equal borders).
inline constexpr int ParaBorders = QTextFormat::UserProperty + 22;
// Block format: keep the paragraph on the page of the next one (bool).
inline constexpr int KeepWithNext = QTextFormat::UserProperty + 23;
// Block format: widow and orphan control (bool).
inline constexpr int WidowControl = QTextFormat::UserProperty + 24;

// Root frame format: the document's page setup, in twips (int). Width and height are the page as
// laid out (landscape has the larger width); orientation 1 portrait, 2 landscape; paper code as the
// printer driver numbers paper sizes (9 = A4, 1 = Letter, 0 = custom). Absent values mean the
// engine's defaults.
inline constexpr int PageWidth = QTextFormat::UserProperty + 30;
inline constexpr int PageHeight = QTextFormat::UserProperty + 31;
inline constexpr int PageMarginLeft = QTextFormat::UserProperty + 32;
inline constexpr int PageMarginRight = QTextFormat::UserProperty + 33;
inline constexpr int PageMarginTop = QTextFormat::UserProperty + 34;
inline constexpr int PageMarginBottom = QTextFormat::UserProperty + 35;
inline constexpr int PageOrientation = QTextFormat::UserProperty + 36;
inline constexpr int PagePaperCode = QTextFormat::UserProperty + 37;
} // namespace TerProperty
