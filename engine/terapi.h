// The editor engine's programming interface: free functions on the engine window, with the
// conventions every caller relies on.
// - The first argument is the engine window; a null window makes every call fail (false, 0 or
//   -1, or "not available" for commands).
// - Positions, lines and columns count from 0. A line is one paragraph (text block) in document
//   order, table cells one by one. Column -1 in a (line, column) pair makes the line argument a
//   position; (-1, -1) as an insertion point means the caret.
// - Line texts are code page 1252 bytes, one per position, with the engine's codes (see
//   tercodec.h); every line but the last ends with its terminator code.
// - Colours are 0x00BBGGRR values; 0x010101 is the automatic text or underline colour and
//   0xFFFFFF no background.
#pragma once

#include <QByteArray>
#include <QFont>
#include <QPoint>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "assistant/tercallbacks.h"
#include "tercommands.h"
#include "tereditor.h"
#include "terprint.h"

using TerColor = std::uint32_t;
inline constexpr TerColor TER_COLOR_AUTOMATIC = 0x010101;
inline constexpr TerColor TER_COLOR_NONE = 0xFFFFFF;

// Notifications to the window's notification function.
enum TerNotification : int {
    TER_NOTIFY_HYPERLINK = 2726,   // lParam: const TerHyperlinkRecord*
    TER_NOTIFY_MOUSE_EVENT = 2731, // wParam: event code; lParam: client point, x low 16 bits, y high 16 bits
};
inline constexpr int TER_MOUSE_LEFT_DOUBLE_CLICK = 9;

// A click on a hyperlink: the target exactly as the document holds it.
struct TerHyperlinkRecord {
    std::int32_t position = -1;
    QString target;
};

// The engine's state record: 581 32-bit integers.
enum TerStateEntry : int {
    TER_STATE_CARET_COLUMN = 1,
    TER_STATE_CARET_LINE = 6,
    TER_STATE_SELECTION_KIND = 10, // 0 none, 2 a character selection (1, a line selection, is never reported)
    TER_STATE_SELECTION_BEGIN_COLUMN = 11,
    TER_STATE_SELECTION_END_COLUMN = 12, // exclusive
    TER_STATE_SELECTION_BEGIN_LINE = 13,
    TER_STATE_SELECTION_END_LINE = 14,
    TER_STATE_LINE_SELECTION_END_COLUMN = 517,
    TER_STATE_LINE_COUNT = 538,
    TER_STATE_MODIFIED = 548,
    TER_STATE_LAST_LINE_ENDS = 549, // 0: the last line has no terminator, its length is the document end
    TER_STATE_CURRENT_PAGE = 570,   // 1-based
    TER_STATE_PAGE_COUNT = 571,
    TER_STATE_SIZE = 581,
};
struct TerStateRecord {
    std::int32_t values[TER_STATE_SIZE] = {};
    std::int32_t& operator[](int i) { return values[i]; }
    std::int32_t operator[](int i) const { return values[i]; }
};

// Style bits of a font id.
enum TerFontStyle : unsigned {
    TER_STYLE_UNDERLINE = 0x01,
    TER_STYLE_BOLD = 0x02,
    TER_STYLE_ITALIC = 0x04,
    TER_STYLE_STRIKEOUT = 0x08,
    TER_STYLE_HIDDEN = 0x40,
};
// Attributes of a font id for TerGetFontAttribute.
enum TerFontAttribute : int { TER_ATTR_CHARSET = 2, TER_ATTR_UNDERLINE_COLOR = 5, TER_ATTR_PROTECTED = 14 };
// Paragraph border bits and paragraph kind flags.
enum TerParaFlags : unsigned {
    TER_BORDER_TOP = 0x10,
    TER_BORDER_BOTTOM = 0x20,
    TER_BORDER_LEFT = 0x40,
    TER_BORDER_RIGHT = 0x80,
    TER_BORDER_BETWEEN = 0x10000,
    TER_PARA_HEADER = 0x1000,
    TER_PARA_FOOTER = 0x2000,
};
// Document formats of TerSetSaveFormat and TerGetDocumentFormat.
enum TerDocumentFormat : int {
    TER_FORMAT_NATIVE = 0,
    TER_FORMAT_TEXT = 1,
    TER_FORMAT_RTF = 3,
    TER_FORMAT_AS_LOADED = 4
};

// ---- Registration, window, options, commands ------------------------------------------------

void TerRegisterClass();
// Process-wide, before or after any window exists; the spell checker and the hyphenation read them.
void TerSetSpellCallbacks(StParseLineProc parseLine, StResetUserDictProc resetUserDict,
                          StClearHistProc clearHist, SpellWordProc spellWord, StSetDictNameProc setDictName,
                          ToSpellHistProc toSpellHist, ToUserDictProc toUserDict);
void TerSetHyphenationCallbacks(DashesSetLanguageProc setLanguage, HyphenateUnicodeProc hyphenateUnicode,
                                HyphenateNativeProc hyphenateNative);
struct TerRegisteredCallbacks {
    StParseLineProc parseLine = nullptr;
    StResetUserDictProc resetUserDict = nullptr;
    StClearHistProc clearHist = nullptr;
    SpellWordProc spellWord = nullptr;
    StSetDictNameProc setDictName = nullptr;
    ToSpellHistProc toSpellHist = nullptr;
    ToUserDictProc toUserDict = nullptr;
    DashesSetLanguageProc setLanguage = nullptr;
    HyphenateUnicodeProc hyphenateUnicode = nullptr;
    HyphenateNativeProc hyphenateNative = nullptr;
};
const TerRegisteredCallbacks& TerGetRegisteredCallbacks();

bool TerSetNotifyCallback(TerEditor* h, TerNotifyProc proc);
bool TerSetUserData(TerEditor* h, void* data);
void* TerGetUserData(TerEditor* h);
// set true adds the bits, false removes them; returns the resulting word. Word 3 bit 0x100 is the
// automatic spelling check (off until set).
unsigned TerSetFlags(TerEditor* h, bool set, unsigned bits);
unsigned TerSetFlags2(TerEditor* h, bool set, unsigned bits);
unsigned TerSetFlags3(TerEditor* h, bool set, unsigned bits);
unsigned TerSetFlags4(TerEditor* h, bool set, unsigned bits);
bool TerSetParam(TerEditor* h, int id, int value);
// 0: the window has no border of its own.
bool TerSetWindowOption(TerEditor* h, int option);
// 0: header and footer editing ends.
bool TerSetSwitch(TerEditor* h, int on);
// 0 when the command is available now, else not available.
int TerGetCommandEnable(TerEditor* h, int cmd);
// 8 when the command is checked, else 0.
int TerGetCommandCheck(TerEditor* h, int cmd);
// Carries out an available command; false when it is not available.
bool TerExecuteCommand(TerEditor* h, int cmd);
// Nonzero while a mode command (header/footer editing, 677) is active.
int TerIsCommandActive(TerEditor* h, int cmd);

// ---- State, caret, selection, coordinates -----------------------------------------------------

bool TerGetState(TerEditor* h, TerStateRecord& state);
int TerGetLineNumber(TerEditor* h); // caret line + 1
bool TerGetPageNumbers(TerEditor* h, int* count, int* current);
// *b preset to -1: *a receives the caret position. Otherwise *a line and *b column.
bool TerGetCaretPos(TerEditor* h, int* a, int* b);
bool TerSetCaretPos(TerEditor* h, int lineOrPos, int col, bool repaint);
bool TerGetSelectionBounds(TerEditor* h, int* line1, int* col1, int* line2, int* col2);
// End exclusive; the caret ends at the end. The view does not scroll.
bool TerSelectRange(TerEditor* h, int line1, int col1, int line2, int col2, bool repaint);
bool TerDeselect(TerEditor* h, bool repaint);
bool TerPosToLineCol(TerEditor* h, int pos, int* line, int* col);
// -1 for a line or column outside the text; col may equal the line length.
int TerLineColToPos(TerEditor* h, int line, int col);
// Client pixels (top left) of a character; mode 1.
bool TerLineColToPoint(TerEditor* h, int mode, int line, int col, int* x, int* y);
bool TerPointToLineCol(TerEditor* h, int mode, int x, int y, int* line, int* col);
bool TerSetTopLine(TerEditor* h, int line);
int TerGetCaretHeight(TerEditor* h);
int TerGetCaretBaseline(TerEditor* h);

// ---- Reading text -----------------------------------------------------------------------------

// Length of the line (-1 when there is none); text may be null.
int TerGetLineText(TerEditor* h, int line, std::string* text, int flags = 0);
// Length of the line (-1 when there is none), its bytes and one font id per byte (both optional).
int TerGetLineTextAndFonts(TerEditor* h, int line, std::string* text, std::vector<int>* fontIds);
// The selected bytes; nothing when nothing is selected.
std::optional<std::string> TerGetSelectedText(TerEditor* h);
int TerGetFontIdAt(TerEditor* h, int line, int col);
int TerGetCurFontId(TerEditor* h);

// ---- Format queries ---------------------------------------------------------------------------

bool TerGetFontStyle(TerEditor* h, int fontId, int reserved1, int reserved2, unsigned* style);
// Face, size in twips and style bits 1, 2, 4, 8; false for an unknown id.
bool TerGetFontProps(TerEditor* h, int fontId, QString* face, int* twips, unsigned* style);
bool TerGetFontColors(TerEditor* h, int fontId, TerColor* text, TerColor* back);
int TerGetFontAttribute(TerEditor* h, int fontId, int attribute);
// The font of an id at the window's zoom; nothing for an unknown id.
std::optional<QFont> TerGetFontHandle(TerEditor* h, int fontId);
TerColor TerGetParaBkColor(TerEditor* h, int line, int reserved1, int reserved2);
bool TerGetParaProps(TerEditor* h, int line, unsigned* borders);
bool TerGetParaPropsEx(TerEditor* h, int line, unsigned* flags);
// Lines of the selected cells (or the caret's cell); above 0 = present. False outside a table.
bool TerGetCellBorders(TerEditor* h, int* top, int* bottom, int* left, int* right, int* innerH, int* innerV);
// Text columns of the section: this engine has no sections and refuses (false).
bool TerGetSectionColumns(TerEditor* h, int* columns, int* v2, int* v3, int* v4);

// ---- Editing and formatting -------------------------------------------------------------------

// Replaces positions start..endInclusive (endInclusive = start - 1 inserts; "" deletes) as one
// undo step with one change notification. False for a range outside the text.
// Undo steps: the edits made through these functions (and TerSearchReplace) in one pass of the
// event loop are one step, so that a replace-all or a completion with the punctuation after it
// is taken back at once; a key, a click or a command in the window starts a new step.
bool TerReplaceRange(TerEditor* h, const std::string& text, int reserved, int start, int endInclusive,
                     bool repaint);
// Inserts at (line, col), at a position (col -1) or at the caret ((-1, -1)); the caret follows
// text inserted at the caret. Refused inside protected text; TerReplaceRange refuses a range
// that holds protected text.
bool TerInsertTextAt(TerEditor* h, const std::string& text, int lineOrPos, int col, bool repaint);
bool TerSetTypeface(TerEditor* h, const QString& face, bool repaint);
// Negative: twips; positive: points.
bool TerSetFontSize(TerEditor* h, int size, bool repaint);
bool TerSetCharStyle(TerEditor* h, unsigned styleBits, bool on, bool repaint);
bool TerSetTextColor(TerEditor* h, TerColor color, bool repaint);
bool TerSetTextBkColor(TerEditor* h, TerColor color, bool repaint);
bool TerSetUnderlineColor(TerEditor* h, int reserved, TerColor color, bool repaint);
bool TerSetParaBkColor(TerEditor* h, int reserved, TerColor color, bool repaint);
bool TerSetParaBorder(TerEditor* h, unsigned mask, bool on, bool repaint);
// 15 draws a line, 0 removes it, -1 leaves it; selected cells (or the caret's cell).
bool TerSetCellBorders(TerEditor* h, int selection, int top, int bottom, int left, int right, int innerH,
                       int innerV, bool repaint);
bool TerInsertTable(TerEditor* h, int rows, int columns, bool repaint);
bool TerSetSectionColumns(TerEditor* h, int columns, int v2, int v3);
// Text without a font of its own; whole points, style bits 1, 2, 4, 8.
bool TerSetDefaultFont(TerEditor* h, const QString& face, int points, unsigned style, TerColor color,
                       bool repaint);

// ---- Automatic spelling check ------------------------------------------------------------------

// Checks the whole text again (after a dictionary or ignore-list change); the marks follow on the
// idle timer.
bool TerRecheckSpelling(TerEditor* h);
// Start position of the misspelled word at the caret (the caret may stand at its end); -1 when
// there is none or the automatic check is off.
int TerGetSpellErrorPos(TerEditor* h);
// The misspelled word under a client point, as the parser gave it; remembered for
// TerReplaceMisspelledWord. False when no flagged word lies under the point.
bool TerGetMisspelledWordAt(TerEditor* h, QPoint client, std::string* word);
// Replaces the word found by the last TerGetMisspelledWordAt, as one undo step. Refused (false)
// when the text changed since it was found, or when the word is protected.
bool TerReplaceMisspelledWord(TerEditor* h, const std::string& text);

// ---- View -------------------------------------------------------------------------------------

// -2 asks; any other value sets the zoom, limited to 10-300 %. Returns the zoom now in force.
int TerSetZoom(TerEditor* h, int percent);
bool TerShowRuler(TerEditor* h, bool on);
bool TerSetPageMode(TerEditor* h, int on);
bool TerSetPageViewOption(TerEditor* h, int on);
bool TerSetFitToWindow(TerEditor* h, bool on, bool repaint);
bool TerSetViewColors(TerEditor* h, TerColor rulerFace, TerColor pageShadow);
bool TerSetWorkspaceColor(TerEditor* h, TerColor color);

// ---- Documents --------------------------------------------------------------------------------

// Replaces the document by the bytes (format recognised from them). Nothing is notified; undo,
// modified flag and caret are reset. False when the bytes are refused: the document stays.
// Bytes that are no document and no text are refused unless flags hold TER_DOC_AS_TEXT, which
// takes any bytes as text.
inline constexpr int TER_DOC_AS_TEXT = 0x10;
bool TerSetDocumentBuffer(TerEditor* h, QByteArray bytes, const char* name, int flags);
// The document in the save format; nothing when it cannot be produced (the save must fail).
std::optional<QByteArray> TerGetDocumentBuffer(TerEditor* h);
bool TerSetSaveFormat(TerEditor* h, int format);
int TerGetDocumentFormat(TerEditor* h);
bool TerSetModified(TerEditor* h, bool modified);
// True when the last TerGetDocumentBuffer wrote a text opened as Windows-1252 as UTF-8, because
// it holds characters Windows-1252 lacks.
bool TerTextSavedAsUtf8(TerEditor* h);
// True when the document last loaded shows part of its file in a simpler form (text boxes as
// paragraphs at their anchors); all of its text is there.
bool TerLayoutSimplified(TerEditor* h);
// True when the document last loaded had comments, which the engine neither shows nor saves.
bool TerCommentsDropped(TerEditor* h);
// How many pictures of the document last loaded are shown as a placeholder, being too large
// or damaged; saving writes back what the file held of them.
int TerPicturesReplaced(TerEditor* h);

// ---- Search, language, hyphenation ----------------------------------------------------------

// Flag bits of TerSearchReplace. A search is 0x141 forward or 0x1C1 backward, plus 0x10 when the
// case must match and 0x20 for whole words, plus the operation: exactly one of 2, 4 and 8.
enum TerSearchFlag : unsigned {
    TER_SEARCH_FIND = 0x02,
    TER_SEARCH_REPLACE = 0x04,
    TER_SEARCH_COPY = 0x08,
    TER_SEARCH_MATCH_CASE = 0x10,
    TER_SEARCH_WHOLE_WORDS = 0x20,
    TER_SEARCH_BACKWARD = 0x80,
    TER_SEARCH_FORWARD_BASE = 0x141,
    TER_SEARCH_BACKWARD_BASE = 0x1C1,
};
// The text and case rule (1 = match case) of the find-next and find-previous commands.
bool TerSetSearchText(TerEditor* h, const std::string& text, int matchCase);
// Positions are document positions, texts line-text bytes (13 matches a paragraph end).
// - find: the position of the match of text from start (0x7FFFFFFF and beyond: the end of the
//   text), -1 when there is none. Forward finds the first match starting at or after start,
//   backward the last match starting at or before start; end and replacement are not used.
// - copy: text receives the bytes start..end (inclusive); returns their count.
// - replace: start..end (inclusive) become the replacement as one undo step; returns 0.
// Copy and replace return -1 (and change nothing) for a range outside the text.
int TerSearchReplace(TerEditor* h, std::string& text, const std::string& replacement, unsigned flags,
                     int start, int end);

// The language of the text (a Windows language id such as 0x407); handed on to the registered
// DashesSetLanguage.
bool TerSetLanguage(TerEditor* h, int language);
// Switches automatic hyphenation of the display on or off (off until switched on). Lines break
// inside words where the registered HyphenateNative or HyphenateUnicode allow it and show a
// hyphen there; the text, its positions, lines, undo steps and modified flag stay as they are.
// The first three values are taken as given.
bool TerSetHyphenation(TerEditor* h, int reserved1, int reserved2, int mode, bool on, bool repaint);

// ---- Colour values ----------------------------------------------------------------------------
QColor TerColorToQColor(TerColor c);
TerColor TerColorFromQColor(const QColor& c);
