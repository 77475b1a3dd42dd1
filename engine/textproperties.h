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
// Character format: a box around the characters (bool); Qt draws none, so the engine paints it.
inline constexpr int Boxed = QTextFormat::UserProperty + 25;

// Character format: tracked changes. Inserted text (bool) with its author (QString) and time
// (int, packed as RTF's \revdttm packs it: minute, hour, day, month, year - 1900, weekday);
// deleted text (bool) with its own author and time. Deleted text stays in the text, with its
// positions, until the change is accepted; text can be both, inserted by one writer and deleted
// by another. A paragraph end's own marks are in its block format (below), whatever marks its
// separator's character format took from the text typed before it.
inline constexpr int RevisionInserted = QTextFormat::UserProperty + 110;
inline constexpr int RevisionInsertAuthor = QTextFormat::UserProperty + 111;
inline constexpr int RevisionInsertTime = QTextFormat::UserProperty + 112;
inline constexpr int RevisionDeleted = QTextFormat::UserProperty + 113;
inline constexpr int RevisionDeleteAuthor = QTextFormat::UserProperty + 114;
inline constexpr int RevisionDeleteTime = QTextFormat::UserProperty + 115;
// Block format: the paragraph's end as a tracked change, with the same author and time as text
// has: inserted (a paragraph typed while tracking; rejecting it joins the paragraph with the
// next) and deleted (accepting it joins them).
inline constexpr int ParaEndInserted = QTextFormat::UserProperty + 130;
inline constexpr int ParaEndInsertAuthor = QTextFormat::UserProperty + 131;
inline constexpr int ParaEndInsertTime = QTextFormat::UserProperty + 132;
inline constexpr int ParaEndDeleted = QTextFormat::UserProperty + 133;
inline constexpr int ParaEndDeleteAuthor = QTextFormat::UserProperty + 134;
inline constexpr int ParaEndDeleteTime = QTextFormat::UserProperty + 135;
// Character format: its formatting changed as a tracked change (bool), by an author (QString) at a
// time (int, packed as above); the formatting before the change (QVariantList of property id and
// value pairs, only the properties that make up how the text looks), which rejecting restores.
inline constexpr int RevisionFormatChanged = QTextFormat::UserProperty + 136;
inline constexpr int RevisionFormatAuthor = QTextFormat::UserProperty + 137;
inline constexpr int RevisionFormatTime = QTextFormat::UserProperty + 138;
inline constexpr int RevisionFormatOld = QTextFormat::UserProperty + 139;
// Character format: the text is commented on. The comment's number within the document (int > 0;
// the characters of one comment share it), its text (QString, paragraphs separated by "\n"), its
// author, the author's initials (QString) and its time (int, packed as above).
inline constexpr int CommentId = QTextFormat::UserProperty + 140;
inline constexpr int CommentText = QTextFormat::UserProperty + 141;
inline constexpr int CommentAuthor = QTextFormat::UserProperty + 142;
inline constexpr int CommentInitials = QTextFormat::UserProperty + 143;
inline constexpr int CommentTime = QTextFormat::UserProperty + 144;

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

// Document parts beside the body (headers, footers, notes) live in DocumentParts; the body keeps
// only what ties them to it.
// Character format: the characters are the reference mark of the note with this id (int > 0).
inline constexpr int NoteReference = QTextFormat::UserProperty + 50;
// Character format: the text is the result of a field with this instruction (QString), e.g.
// "PAGE"; the instruction is written back with it and page fields are filled in per page.
inline constexpr int FieldInstruction = QTextFormat::UserProperty + 51;
// Frame format: the frame is a text box (bool) placed at its position (int twips: left and top
// from the anchor paragraph, width and height). The body shows its text as paragraphs at the anchor.
inline constexpr int TextBox = QTextFormat::UserProperty + 52;
inline constexpr int TextBoxLeft = QTextFormat::UserProperty + 53;
inline constexpr int TextBoxTop = QTextFormat::UserProperty + 54;
inline constexpr int TextBoxWidth = QTextFormat::UserProperty + 55;
inline constexpr int TextBoxHeight = QTextFormat::UserProperty + 56;
// Frame format of a text box: what its place is measured from (int), across 0 the column, 1 the
// margin, 2 the page; down 0 the paragraph, 1 the margin, 2 the page; and how text wraps around it
// (int, as RTF numbers it: 1 above and below, 2 around, 3 not at all, 4 tight, 5 through). Kept
// for saving; the engine shows a box's text at its anchor.
inline constexpr int TextBoxAcrossFrom = QTextFormat::UserProperty + 70;
inline constexpr int TextBoxDownFrom = QTextFormat::UserProperty + 71;
inline constexpr int TextBoxWrap = QTextFormat::UserProperty + 72;
// Frame format of a text box, kept for saving: across 3 and down 3 extend the references above
// (3 the character, 3 the line); which sides text wraps on (int, as RTF numbers it: 0 both,
// 1 left, 2 right, 3 the larger); the height is the least and the box grows with its text (bool);
// the box has no border line (bool); its alignment across and down instead of the offset (int:
// 1 left or top, 2 centre, 3 right or bottom, 4 inside, 5 outside); the box was a run of
// positioned paragraphs in the file (bool), which is how it is written again.
inline constexpr int TextBoxWrapSide = QTextFormat::UserProperty + 90;
inline constexpr int TextBoxGrows = QTextFormat::UserProperty + 91;
inline constexpr int TextBoxNoLine = QTextFormat::UserProperty + 92;
inline constexpr int TextBoxAlignAcross = QTextFormat::UserProperty + 93;
inline constexpr int TextBoxAlignDown = QTextFormat::UserProperty + 94;
inline constexpr int TextBoxParagraphFrame = QTextFormat::UserProperty + 95;
// List format: the bullet text of a bullet list level (QString) when it is not Qt's own disc,
// circle or square; Qt shows the nearest of these.
inline constexpr int ListBulletText = QTextFormat::UserProperty + 57;
// List format: the number the list's first item has (int; absent = 1). Qt numbers lists from its
// own ListStart property from 6.6 on, which is this one; Qt 6.4 keeps it and numbers from 1.
inline constexpr int ListStart = 0x3004;
// Root frame format: the first page has headers and footers of its own (bool); left and right
// pages have different ones (bool).
inline constexpr int TitlePage = QTextFormat::UserProperty + 58;
inline constexpr int FacingPages = QTextFormat::UserProperty + 59;
// Block format: the paragraph's page break before it (PageBreak_AlwaysBefore) only keeps the
// footnotes' room free on the page before (bool); it is layout, never saved (see TerNotes).
inline constexpr int NoteRoomBreak = QTextFormat::UserProperty + 120;
} // namespace TerProperty
