// The text contract of the engine API on a real engine window: positions, lines, columns,
// line bytes, font ids, hidden text, replacement, state record and the -1 conventions.
#include <gtest/gtest.h>

#include <QTextDocument>
#include <QTextFrame>

#include "terapi.h"
#include "termodel.h"

namespace {

std::string lineOf(TerEditor* h, int line) {
    std::string s;
    TerGetLineTextAndFonts(h, line, &s, nullptr);
    return s;
}

std::vector<std::string> allLines(TerEditor* h) {
    TerStateRecord st;
    TerGetState(h, st);
    std::vector<std::string> out;
    for (int i = 0; i < st[TER_STATE_LINE_COUNT]; ++i)
        out.push_back(lineOf(h, i));
    return out;
}

void load(TerEditor* h, const char* text) {
    ASSERT_TRUE(TerSetDocumentBuffer(h, QByteArray(text), "", 1));
}

// "ab", a 2 x 2 table holding x, y and two empty cells, then "cd".
void buildTableDocument(TerEditor* h) {
    load(h, "ab");
    TerSetCaretPos(h, 2, -1, false);
    ASSERT_TRUE(TerInsertTable(h, 2, 2, false));
    ASSERT_TRUE(TerInsertTextAt(h, "x", -1, -1, false));
    TerSetCaretPos(h, TerLineColToPos(h, 2, 0), -1, false);
    ASSERT_TRUE(TerInsertTextAt(h, "y", -1, -1, false));
    const int lines = h->model()->lineCount();
    ASSERT_TRUE(TerInsertTextAt(h, "cd", lines - 1, 0, false));
}

struct Counter {
    int changes = 0;
};

} // namespace

TEST(TerText, LinesAreParagraphsWithTheirTerminators) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {""}},
        {"ab", {"ab"}},
        {"ab\ncd", {"ab\r", "cd"}},
        {"ab\n\ncd", {"ab\r", "\r", "cd"}},
        // A final paragraph mark ends the last paragraph; it opens no empty one.
        {"ab\n", {"ab"}},
        {"\n\n", {"\r", ""}},
        {"a\tb", {"a\tb"}},
    };
    TerEditor e;
    for (const Case& c : cases) {
        load(&e, c.text);
        EXPECT_EQ(allLines(&e), c.lines) << c.text;
    }
}

TEST(TerText, TablesAreReadCellByCellWithCellAndRowEnds) {
    TerEditor e;
    buildTableDocument(&e);
    const std::vector<std::string> expected = {"ab\r", "x\x0F", "y\x10", "\x0F", "\x10", "cd"};
    EXPECT_EQ(allLines(&e), expected);
    // Consecutive lines cover consecutive positions.
    int pos = 0;
    for (int line = 0; line < static_cast<int>(expected.size()); ++line) {
        EXPECT_EQ(TerLineColToPos(&e, line, 0), pos) << line;
        pos += static_cast<int>(expected[static_cast<size_t>(line)].size());
    }
    EXPECT_EQ(pos, e.model()->endPosition());
    // The caret in a cell: the cell-border command is available there and only there.
    TerSetCaretPos(&e, 1, 0, false);
    EXPECT_EQ(TerGetCommandEnable(&e, TER_CMD_CELL_BORDER), 0);
    TerSetCaretPos(&e, 0, 0, false);
    EXPECT_NE(TerGetCommandEnable(&e, TER_CMD_CELL_BORDER), 0);
}

TEST(TerText, PositionsLinesAndColumnsConvertBothWays) {
    TerEditor e;
    load(&e, "ab\n\ncd");
    struct Case {
        int pos, line, col;
    } cases[] = {
        {0, 0, 0}, {1, 0, 1}, {2, 0, 2}, // 2 is the paragraph end of line 0
        {3, 1, 0},                       // the empty paragraph: its end only
        {4, 2, 0}, {5, 2, 1}, {6, 2, 2}, // 6 is the end of the document
    };
    for (const Case& c : cases) {
        int line = -5, col = -5;
        ASSERT_TRUE(TerPosToLineCol(&e, c.pos, &line, &col)) << c.pos;
        EXPECT_EQ(line, c.line) << c.pos;
        EXPECT_EQ(col, c.col) << c.pos;
        EXPECT_EQ(TerLineColToPos(&e, c.line, c.col), c.pos) << c.pos;
    }
    // A column may equal the line length: the position after the line.
    EXPECT_EQ(TerLineColToPos(&e, 0, 3), 3);
    // Outside the text.
    struct Bad {
        int line, col;
    } bad[] = {{-1, 0}, {3, 0}, {0, 4}, {2, 3}, {0, -2}};
    for (const Bad& b : bad)
        EXPECT_EQ(TerLineColToPos(&e, b.line, b.col), -1) << b.line << "," << b.col;
    int line = 0, col = 0;
    EXPECT_FALSE(TerPosToLineCol(&e, -1, &line, &col));
    EXPECT_FALSE(TerPosToLineCol(&e, 7, &line, &col));
    // Column -1 makes the line a position.
    EXPECT_EQ(TerLineColToPos(&e, 5, -1), 5);
    EXPECT_EQ(TerLineColToPos(&e, 7, -1), -1);
}

TEST(TerText, LineBytesUseTheEngineCodes) {
    TerEditor e;
    struct Case {
        QString text;
        std::string bytes;
    } cases[] = {
        {QString::fromUtf16(u"a\u2028b"), "a\nb"},
        {QString::fromUtf16(u"Silben\u00ADtrennung"), "Silben\x06trennung"},
        {QString::fromUtf16(u"E\u2011Mail"), "E\x17Mail"},
        {QString::fromUtf16(u"\u20AC \u201Ez\u201C \u00E4\u00DF"), "\x80 \x84z\x93 \xE4\xDF"},
        {QString::fromUtf16(u"\u03A9x"), "\x1Ax"},
        {QString::fromUtf16(u"\U0001F600!"), "\x1A\x1A!"},
        {QString::fromUtf16(u"a\u00A0b"), "a\xA0"
                                          "b"},
    };
    for (const Case& c : cases) {
        load(&e, "");
        QTextCursor cur(e.document());
        cur.insertText(c.text);
        EXPECT_EQ(lineOf(&e, 0), c.bytes) << c.text.toStdString();
        // One byte per position.
        EXPECT_EQ(static_cast<int>(c.bytes.size()), e.model()->endPosition());
    }
}

TEST(TerText, InsertedBytesBecomeTheirCharacters) {
    TerEditor e;
    load(&e, "");
    ASSERT_TRUE(TerInsertTextAt(&e,
                                "a\tb\nc\x06"
                                "d\x17"
                                "e\x80\rf",
                                -1, -1, false));
    const std::vector<std::string> expected = {"a\tb\nc\x06"
                                               "d\x17"
                                               "e\x80\r",
                                               "f"};
    EXPECT_EQ(allLines(&e), expected);
    EXPECT_EQ(e.document()->toRawText(), QString::fromUtf16(u"a\tb\u2028c\u00ADd\u2011e\u20AC\u2029f"));
    // The caret follows text inserted at the caret.
    int pos = 0, col = -1;
    TerGetCaretPos(&e, &pos, &col);
    EXPECT_EQ(pos, e.model()->endPosition());
}

TEST(TerText, FontIdsFollowCharacterFormats) {
    TerEditor e;
    load(&e, "one two one");
    TerSelectRange(&e, 4, -1, 7, -1, false);
    ASSERT_TRUE(TerSetCharStyle(&e, TER_STYLE_BOLD, true, false));
    std::string text;
    std::vector<int> ids;
    ASSERT_EQ(TerGetLineTextAndFonts(&e, 0, &text, &ids), 11);
    ASSERT_EQ(ids.size(), 11u);
    EXPECT_EQ(ids[0], ids[3]);
    EXPECT_EQ(ids[0], ids[8]);
    EXPECT_NE(ids[0], ids[4]);
    EXPECT_EQ(ids[4], ids[6]);
    for (int col = 0; col < 11; ++col)
        EXPECT_EQ(TerGetFontIdAt(&e, 0, col), ids[static_cast<size_t>(col)]) << col;
    unsigned style = 0;
    ASSERT_TRUE(TerGetFontStyle(&e, ids[4], 0, 0, &style));
    EXPECT_EQ(style & TER_STYLE_BOLD, TER_STYLE_BOLD);
    ASSERT_TRUE(TerGetFontStyle(&e, ids[0], 0, 0, &style));
    EXPECT_EQ(style & TER_STYLE_BOLD, 0u);
    // Equal formats made separately share one id.
    TerSelectRange(&e, 8, -1, 11, -1, false);
    TerSetCharStyle(&e, TER_STYLE_BOLD, true, false);
    EXPECT_EQ(TerGetFontIdAt(&e, 0, 9), ids[4]);
    // Unknown ids fail.
    EXPECT_FALSE(TerGetFontStyle(&e, -1, 0, 0, &style));
    EXPECT_FALSE(TerGetFontStyle(&e, 100000, 0, 0, &style));
    QString face;
    int twips = 0;
    EXPECT_FALSE(TerGetFontProps(&e, 100000, &face, &twips, &style));
    EXPECT_EQ(TerGetFontIdAt(&e, 0, 12), -1);
}

TEST(TerText, HiddenTextKeepsItsPositions) {
    TerEditor e;
    load(&e, "see hidden text\nnext");
    const std::vector<std::string> before = allLines(&e);
    TerSelectRange(&e, 0, 4, 0, 11, false);
    ASSERT_TRUE(TerSetCharStyle(&e, TER_STYLE_HIDDEN, true, false));
    EXPECT_EQ(allLines(&e), before);
    EXPECT_EQ(TerLineColToPos(&e, 1, 0), 16);
    for (int col = 0; col < 16; ++col) {
        unsigned style = 0;
        ASSERT_TRUE(TerGetFontStyle(&e, TerGetFontIdAt(&e, 0, col), 0, 0, &style)) << col;
        EXPECT_EQ((style & TER_STYLE_HIDDEN) != 0, col >= 4 && col < 11) << col;
    }
}

TEST(TerText, ReplaceRangeHasAnInclusiveEndAndIsOneStep) {
    struct Case {
        const char* text;
        int start, end;
        const char* with;
        const char* result;
    } cases[] = {
        {"hello world", 0, 4, "HELLO", "HELLO world"},
        {"hello world", 5, 5, "", "helloworld"},       // "" deletes
        {"hello world", 5, 4, ",", "hello, world"},    // end = start - 1 inserts
        {"hello world", 10, 10, "D!", "hello worlD!"}, // the last character
        {"ab\ncd", 2, 2, "", "abcd"},                  // a paragraph end joins the lines
        {"ab\ncd", 1, 3, "X\rY", "aX\nYd"},            // 13 splits the paragraph
        {"hello", 0, 4, "", ""},
    };
    for (const Case& c : cases) {
        TerEditor e;
        load(&e, c.text);
        int changes = 0;
        QObject::connect(&e, &TerEditor::changed, [&] { ++changes; });
        ASSERT_TRUE(TerReplaceRange(&e, c.with, 0, c.start, c.end, true)) << c.text;
        EXPECT_EQ(e.document()->toPlainText(), QString::fromLatin1(c.result)) << c.text;
        EXPECT_EQ(changes, 1) << c.text;
        TerStateRecord st;
        TerGetState(&e, st);
        EXPECT_GT(st[TER_STATE_MODIFIED], 0);
        ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_UNDO)) << c.text;
        EXPECT_EQ(e.document()->toPlainText(), QString::fromLatin1(c.text).replace("\r", "")) << c.text;
        EXPECT_NE(TerGetCommandEnable(&e, TER_CMD_UNDO), 0) << c.text;
    }
}

TEST(TerText, ReplaceRangeRefusesRangesOutsideTheText) {
    TerEditor e;
    load(&e, "abc");
    int changes = 0;
    QObject::connect(&e, &TerEditor::changed, [&] { ++changes; });
    struct Case {
        int start, end;
    } cases[] = {{-1, 0}, {0, 3}, {2, 0}, {4, 3}, {5, 6}};
    for (const Case& c : cases)
        EXPECT_FALSE(TerReplaceRange(&e, "x", 0, c.start, c.end, true)) << c.start;
    EXPECT_EQ(e.document()->toPlainText(), QString("abc"));
    EXPECT_EQ(changes, 0);
    // The end of the document can still receive text.
    EXPECT_TRUE(TerReplaceRange(&e, "d", 0, 3, 2, true));
    EXPECT_EQ(e.document()->toPlainText(), QString("abcd"));
}

TEST(TerText, ReplacedTextTakesTheFormatOfTheFirstReplacedCharacter) {
    TerEditor e;
    load(&e, "plain bold");
    TerSelectRange(&e, 6, -1, 10, -1, false);
    TerSetCharStyle(&e, TER_STYLE_BOLD, true, false);
    const int boldId = TerGetFontIdAt(&e, 0, 6);
    ASSERT_TRUE(TerReplaceRange(&e, "BOLD", 0, 6, 9, false));
    for (int col = 6; col < 10; ++col)
        EXPECT_EQ(TerGetFontIdAt(&e, 0, col), boldId) << col;
}

// A replacement of the same length changes only the characters that differ: each keeps its
// own format, the paragraphs theirs, and a table in the range stays whole. Cell and row codes
// in a replacement are never written as characters.
TEST(TerText, EqualLengthReplacementKeepsFormatsParagraphsAndTables) {
    TerEditor e;
    load(&e, "ab cd\nef");
    TerSelectRange(&e, 1, -1, 4, -1, false);
    TerSetCharStyle(&e, TER_STYLE_BOLD, true, false);
    TerSetCaretPos(&e, 7, -1, false);
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_CENTER));
    TerSetCaretPos(&e, e.document()->characterCount() - 1, -1, false);
    ASSERT_TRUE(TerInsertTable(&e, 1, 2, false));
    ASSERT_TRUE(TerInsertTextAt(&e, "gh", -1, -1, false));
    const int end = e.document()->characterCount() - 1;
    std::vector<int> fonts;
    for (int pos = 0; pos < end; ++pos)
        fonts.push_back(TerGetFontIdAt(&e, pos, -1));
    const Qt::Alignment centred = e.document()->findBlockByNumber(1).blockFormat().alignment();
    std::string old;
    for (int line = 0; line < e.document()->blockCount(); ++line) {
        std::string text;
        TerGetLineTextAndFonts(&e, line, &text, nullptr);
        old += text;
    }
    ASSERT_EQ(static_cast<int>(old.size()), end);
    std::string upper = old;
    for (char& ch : upper)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');

    int changes = 0;
    QObject::connect(&e, &TerEditor::changed, [&] { ++changes; });
    ASSERT_TRUE(TerReplaceRange(&e, upper, 0, 0, end - 1, false));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(e.document()->toPlainText().left(8), QStringLiteral("AB CD\nEF"));
    EXPECT_TRUE(e.document()->toPlainText().contains(QStringLiteral("GH")));
    for (int pos = 0; pos < end; ++pos)
        EXPECT_EQ(TerGetFontIdAt(&e, pos, -1), fonts[static_cast<std::size_t>(pos)]) << pos;
    EXPECT_EQ(e.document()->findBlockByNumber(1).blockFormat().alignment(), centred);
    EXPECT_EQ(e.document()->findBlockByNumber(0).blockFormat().alignment(),
              e.document()->findBlockByNumber(2).blockFormat().alignment());
    EXPECT_EQ(e.document()->rootFrame()->childFrames().size(), 1);
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_UNDO));
    EXPECT_EQ(e.document()->toPlainText().left(8), QStringLiteral("ab cd\nef"));

    // Another length: the cell codes of the replacement are left out.
    TerEditor plain;
    load(&plain, "eins zwei");
    ASSERT_TRUE(TerReplaceRange(&plain,
                                "a\x0f"
                                "b\x10"
                                "c",
                                0, 0, 3, false));
    EXPECT_EQ(plain.document()->toPlainText(), QStringLiteral("abc zwei"));
}

TEST(TerText, StateRecordReportsCaretSelectionLinesAndModified) {
    TerEditor e;
    load(&e, "first\nsecond line\nthird");
    TerStateRecord st;
    ASSERT_TRUE(TerGetState(&e, st));
    EXPECT_EQ(st[TER_STATE_LINE_COUNT], 3);
    EXPECT_EQ(st[TER_STATE_MODIFIED], 0);
    EXPECT_EQ(st[TER_STATE_SELECTION_KIND], 0);
    EXPECT_EQ(st[TER_STATE_CARET_LINE], 0);
    EXPECT_EQ(st[TER_STATE_CARET_COLUMN], 0);

    ASSERT_TRUE(TerSetCaretPos(&e, 1, 3, false));
    TerGetState(&e, st);
    EXPECT_EQ(st[TER_STATE_CARET_LINE], 1);
    EXPECT_EQ(st[TER_STATE_CARET_COLUMN], 3);
    EXPECT_EQ(TerGetLineNumber(&e), 2);

    // Selection from line 0 column 2 to line 1 column 6, end exclusive; the caret ends at the end.
    ASSERT_TRUE(TerSelectRange(&e, 0, 2, 1, 6, false));
    TerGetState(&e, st);
    EXPECT_NE(st[TER_STATE_SELECTION_KIND], 0);
    EXPECT_EQ(st[TER_STATE_SELECTION_BEGIN_LINE], 0);
    EXPECT_EQ(st[TER_STATE_SELECTION_BEGIN_COLUMN], 2);
    EXPECT_EQ(st[TER_STATE_SELECTION_END_LINE], 1);
    EXPECT_EQ(st[TER_STATE_SELECTION_END_COLUMN], 6);
    EXPECT_EQ(st[TER_STATE_CARET_LINE], 1);
    EXPECT_EQ(st[TER_STATE_CARET_COLUMN], 6);
    EXPECT_EQ(TerGetSelectedText(&e).value_or("?"), "rst\rsecond");
    int l1 = 0, c1 = 0, l2 = 0, c2 = 0;
    TerGetSelectionBounds(&e, &l1, &c1, &l2, &c2);
    EXPECT_EQ(std::vector<int>({l1, c1, l2, c2}), std::vector<int>({0, 2, 1, 6}));

    ASSERT_TRUE(TerDeselect(&e, true));
    TerGetState(&e, st);
    EXPECT_EQ(st[TER_STATE_SELECTION_KIND], 0);
    EXPECT_FALSE(TerGetSelectedText(&e).has_value());
    TerGetSelectionBounds(&e, &l1, &c1, &l2, &c2);
    EXPECT_TRUE(l1 == l2 && c1 == c2);

    TerInsertTextAt(&e, "x", -1, -1, false);
    TerGetState(&e, st);
    EXPECT_GT(st[TER_STATE_MODIFIED], 0);
    ASSERT_TRUE(TerSetModified(&e, false));
    TerGetState(&e, st);
    EXPECT_EQ(st[TER_STATE_MODIFIED], 0);
    EXPECT_EQ(st[TER_STATE_LAST_LINE_ENDS], 0);
    EXPECT_GE(st[TER_STATE_PAGE_COUNT], 1);
    EXPECT_GE(st[TER_STATE_CURRENT_PAGE], 1);
}

TEST(TerText, MinusOneConventions) {
    TerEditor e;
    load(&e, "abc\ndef");
    // Column -1: the first argument is a position.
    ASSERT_TRUE(TerSetCaretPos(&e, 5, -1, false));
    int a = 0, b = -1;
    ASSERT_TRUE(TerGetCaretPos(&e, &a, &b));
    EXPECT_EQ(a, 5);
    EXPECT_EQ(b, -1);
    a = 0;
    b = 0;
    ASSERT_TRUE(TerGetCaretPos(&e, &a, &b));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    // (-1, -1): at the caret.
    ASSERT_TRUE(TerInsertTextAt(&e, "X", -1, -1, false));
    EXPECT_EQ(e.document()->toPlainText(), QString("abc\ndXef"));
    // Insertion at a position and at (line, column) leaves the caret alone.
    ASSERT_TRUE(TerInsertTextAt(&e, "Y", 0, -1, false));
    ASSERT_TRUE(TerInsertTextAt(&e, "Z", 1, 0, false));
    EXPECT_EQ(e.document()->toPlainText(), QString("Yabc\nZdXef"));
    b = -1;
    TerGetCaretPos(&e, &a, &b);
    EXPECT_EQ(a, 8);
    // Selection by positions.
    ASSERT_TRUE(TerSelectRange(&e, 1, -1, 3, -1, false));
    EXPECT_EQ(TerGetSelectedText(&e).value_or("?"), "ab");
    // Positions outside the text are refused.
    EXPECT_FALSE(TerSetCaretPos(&e, 99, -1, false));
    EXPECT_FALSE(TerSetCaretPos(&e, 0, 99, false));
    EXPECT_FALSE(TerInsertTextAt(&e, "q", 99, -1, false));
}

TEST(TerText, LoadingNotifiesNothingAndResetsHistory) {
    TerEditor e;
    int changes = 0;
    QObject::connect(&e, &TerEditor::changed, [&] { ++changes; });
    TerInsertTextAt(&e, "typed", -1, -1, false);
    EXPECT_EQ(changes, 1);
    load(&e, "loaded\ntext");
    EXPECT_EQ(changes, 1);
    TerStateRecord st;
    TerGetState(&e, st);
    EXPECT_EQ(st[TER_STATE_MODIFIED], 0);
    EXPECT_EQ(st[TER_STATE_CARET_LINE], 0);
    EXPECT_EQ(st[TER_STATE_CARET_COLUMN], 0);
    EXPECT_NE(TerGetCommandEnable(&e, TER_CMD_UNDO), 0);
    EXPECT_EQ(TerGetDocumentFormat(&e), TER_FORMAT_TEXT);
}

TEST(TerText, DocumentBuffersNeverSucceedEmptily) {
    TerEditor e;
    load(&e, "keep me");
    // A damaged native document is refused and the document stays.
    EXPECT_FALSE(TerSetDocumentBuffer(&e, QByteArray("\x89TDOC\r\n\x1A\x01\x00\x00\x00\xFF", 13), "", 1));
    EXPECT_EQ(e.document()->toPlainText(), QString("keep me"));
    ASSERT_TRUE(TerSetSaveFormat(&e, TER_FORMAT_TEXT));
    const std::optional<QByteArray> text = TerGetDocumentBuffer(&e);
    ASSERT_TRUE(text.has_value());
    EXPECT_TRUE(text->startsWith("keep me"));
    // Every format that can be chosen writes the document.
    ASSERT_TRUE(TerSetSaveFormat(&e, TER_FORMAT_RTF));
    const std::optional<QByteArray> rtf = TerGetDocumentBuffer(&e);
    ASSERT_TRUE(rtf.has_value());
    EXPECT_TRUE(rtf->startsWith("{\\rtf1"));
    EXPECT_FALSE(TerSetSaveFormat(&e, 2));
}

TEST(TerText, NullWindowFailsEverywhere) {
    TerStateRecord st;
    EXPECT_FALSE(TerGetState(nullptr, st));
    EXPECT_EQ(TerGetLineTextAndFonts(nullptr, 0, nullptr, nullptr), -1);
    EXPECT_EQ(TerLineColToPos(nullptr, 0, 0), -1);
    EXPECT_NE(TerGetCommandEnable(nullptr, TER_CMD_BOLD), 0);
    EXPECT_EQ(TerGetCommandCheck(nullptr, TER_CMD_BOLD), 0);
    EXPECT_FALSE(TerReplaceRange(nullptr, "x", 0, 0, 0, false));
    EXPECT_FALSE(TerGetDocumentBuffer(nullptr).has_value());
}
