// The engine window on screen (offscreen): commands, zoom, views, typing, mouse and notifications.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QGraphicsTextItem>
#include <QMimeData>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <functional>

#include "terapi.h"
#include "terinput.h"
#include "termodel.h"
#include "textproperties.h"

namespace {

void load(TerEditor* h, const char* text) {
    ASSERT_TRUE(TerSetDocumentBuffer(h, QByteArray(text), "", 1));
}

struct ShownEditor {
    TerEditor e;
    ShownEditor() {
        e.resize(640, 480);
        EXPECT_TRUE(terinput::showActive(&e));
    }
};

struct Recorded {
    int message = 0;
    std::intptr_t wParam = 0;
    QString target;
    int position = -1;
    void* userData = nullptr;
    int calls = 0;
};
Recorded g_recorded;

int recordNotify(TerEditor* h, int message, std::intptr_t wParam, std::intptr_t lParam) {
    ++g_recorded.calls;
    g_recorded.message = message;
    g_recorded.wParam = wParam;
    g_recorded.userData = TerGetUserData(h);
    if (message == TER_NOTIFY_HYPERLINK) {
        const auto* rec = reinterpret_cast<const TerHyperlinkRecord*>(lParam);
        g_recorded.target = rec->target;
        g_recorded.position = rec->position;
        return 1;
    }
    return 0;
}

std::int32_t g_dashesLanguage = -1;
DASHES_RESULT testSetLanguage(std::int16_t lang) {
    g_dashesLanguage = lang;
    return DASHES_RESULT_OK;
}
std::int32_t testParseLine(const unsigned char*, unsigned char*, std::int32_t*, std::int32_t*, std::int32_t) {
    return 0;
}
std::int32_t testSpellWord(const unsigned char*, std::uint32_t, void*, StrStResult*) {
    return 1;
}

} // namespace

TEST(TerWindow, CallbacksAreRegisteredForTheProcessBeforeAnyWindow) {
    TerSetSpellCallbacks(testParseLine, nullptr, nullptr, testSpellWord, nullptr, nullptr, nullptr);
    TerSetHyphenationCallbacks(testSetLanguage, nullptr, nullptr);
    const TerRegisteredCallbacks& r = TerGetRegisteredCallbacks();
    EXPECT_EQ(r.parseLine, &testParseLine);
    EXPECT_EQ(r.spellWord, &testSpellWord);
    EXPECT_EQ(r.resetUserDict, nullptr);
    ASSERT_EQ(r.setLanguage, &testSetLanguage);
    r.setLanguage(0x407);
    EXPECT_EQ(g_dashesLanguage, 0x407);
    // A window made later sees the same record.
    TerEditor e;
    EXPECT_EQ(TerGetRegisteredCallbacks().spellWord, &testSpellWord);
}

TEST(TerWindow, FlagWordsAddRemoveAndRead) {
    TerEditor e;
    EXPECT_EQ(TerSetFlags3(&e, true, 0), 0u); // automatic spelling starts off
    EXPECT_EQ(TerSetFlags3(&e, true, 0x120), 0x120u);
    EXPECT_EQ(TerSetFlags3(&e, true, 0), 0x120u);
    EXPECT_EQ(TerSetFlags3(&e, false, 0x100), 0x20u);
    EXPECT_EQ(TerSetFlags(&e, true, 0x400), 0x400u);
    EXPECT_EQ(TerSetFlags(&e, true, 0x82), 0x482u);
    EXPECT_EQ(TerSetFlags2(&e, true, 0x200), 0x200u);
    EXPECT_EQ(TerSetFlags4(&e, true, 0x100), 0x100u);
}

TEST(TerWindow, BoldAtTheCaretIsCheckedAndToggles) {
    TerEditor e;
    load(&e, "plain bold plain");
    TerSelectRange(&e, 6, -1, 10, -1, false);
    ASSERT_EQ(TerGetCommandEnable(&e, TER_CMD_BOLD), 0);
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_BOLD));
    struct Case {
        int caret;
        int check;
    } cases[] = {{0, 0}, {3, 0}, {6, 0}, {7, 8}, {10, 8}, {11, 0}, {16, 0}};
    for (const Case& c : cases) {
        TerSetCaretPos(&e, c.caret, -1, false);
        EXPECT_EQ(TerGetCommandCheck(&e, TER_CMD_BOLD), c.check) << c.caret;
        EXPECT_EQ(TerGetCommandCheck(&e, TER_CMD_ITALIC), 0) << c.caret;
    }
    // Toggling at a caret without a selection changes what is typed next, not the text.
    TerSetCaretPos(&e, 3, -1, false);
    const quint64 rev = e.model()->revision();
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_BOLD));
    EXPECT_EQ(TerGetCommandCheck(&e, TER_CMD_BOLD), 8);
    EXPECT_EQ(e.model()->revision(), rev);
    TerInsertTextAt(&e, "B", -1, -1, false);
    unsigned style = 0;
    ASSERT_TRUE(TerGetFontStyle(&e, TerGetFontIdAt(&e, 0, 3), 0, 0, &style));
    EXPECT_TRUE(style & TER_STYLE_BOLD);
    ASSERT_TRUE(TerGetFontStyle(&e, TerGetFontIdAt(&e, 0, 2), 0, 0, &style));
    EXPECT_FALSE(style & TER_STYLE_BOLD);
}

TEST(TerWindow, CutCopyAndPasteFollowSelectionAndClipboard) {
    TerEditor e;
    load(&e, "cut here");
    TerSetCaretPos(&e, 2, -1, false);
    EXPECT_NE(TerGetCommandEnable(&e, TER_CMD_CUT), 0);
    EXPECT_NE(TerGetCommandEnable(&e, TER_CMD_COPY), 0);
    EXPECT_FALSE(TerExecuteCommand(&e, TER_CMD_CUT));
    EXPECT_EQ(e.document()->toPlainText(), QString("cut here"));
    TerSelectRange(&e, 0, -1, 4, -1, false);
    EXPECT_EQ(TerGetCommandEnable(&e, TER_CMD_CUT), 0);
    int changes = 0;
    QObject::connect(&e, &TerEditor::changed, [&] { ++changes; });
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_CUT));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(e.document()->toPlainText(), QString("here"));
    EXPECT_EQ(QApplication::clipboard()->text(), QString("cut "));
    EXPECT_NE(TerGetCommandEnable(&e, TER_CMD_CUT), 0);
    EXPECT_EQ(TerGetCommandEnable(&e, TER_CMD_PASTE), 0);
    TerSetCaretPos(&e, 4, -1, false);
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_PASTE));
    EXPECT_EQ(e.document()->toPlainText(), QString("herecut "));
    QApplication::clipboard()->clear();
    QApplication::processEvents();
    EXPECT_NE(TerGetCommandEnable(&e, TER_CMD_PASTE), 0);
}

TEST(TerWindow, CommandsWithoutAnImplementationAreUnavailable) {
    TerEditor e;
    load(&e, "text");
    const int unavailable[] = {TER_CMD_610,
                               TER_CMD_COLUMN_BREAK,
                               TER_CMD_SECTION_BREAK,
                               TER_CMD_INSERT_DRAWING,
                               TER_CMD_INSERT_OLE_OBJECT,
                               TER_CMD_WATERMARK,
                               9999};
    for (int cmd : unavailable) {
        EXPECT_NE(TerGetCommandEnable(&e, cmd), 0) << cmd;
        EXPECT_EQ(TerGetCommandCheck(&e, cmd), 0) << cmd;
        EXPECT_FALSE(TerExecuteCommand(&e, cmd)) << cmd;
    }
    // Every command number answers without touching the text.
    for (int cmd : kTerCommandNumbers) {
        TerGetCommandEnable(&e, cmd);
        TerGetCommandCheck(&e, cmd);
    }
    EXPECT_EQ(e.document()->toPlainText(), QString("text"));
}

TEST(TerWindow, ParagraphAndCharacterCommands) {
    struct Case {
        int cmd;
        std::function<bool(TerEditor&)> holds;
    } cases[] = {
        {TER_CMD_CENTER,
         [](TerEditor& e) { return e.textCursor().blockFormat().alignment() & Qt::AlignHCenter; }},
        {TER_CMD_ALIGN_RIGHT,
         [](TerEditor& e) { return e.textCursor().blockFormat().alignment() & Qt::AlignRight; }},
        {TER_CMD_JUSTIFY,
         [](TerEditor& e) { return e.textCursor().blockFormat().alignment() & Qt::AlignJustify; }},
        {TER_CMD_INDENT_LEFT_MORE,
         [](TerEditor& e) { return e.textCursor().blockFormat().leftMargin() > 0; }},
        {TER_CMD_INDENT_RIGHT_MORE,
         [](TerEditor& e) { return e.textCursor().blockFormat().rightMargin() > 0; }},
        {TER_CMD_DOUBLE_SPACING,
         [](TerEditor& e) { return e.textCursor().blockFormat().lineHeight() == 200; }},
        {TER_CMD_HANGING_INDENT, [](TerEditor& e) { return e.textCursor().blockFormat().textIndent() < 0; }},
        {TER_CMD_BULLETS, [](TerEditor& e) { return e.textCursor().currentList() != nullptr; }},
        {TER_CMD_NUMBERING, [](TerEditor& e) { return e.textCursor().currentList() != nullptr; }},
        {TER_CMD_ALL_CAPS,
         [](TerEditor& e) {
             return e.textCursor().charFormat().fontCapitalization() == QFont::AllUppercase;
         }},
        {TER_CMD_UNDERLINE, [](TerEditor& e) { return e.textCursor().charFormat().fontUnderline(); }},
        {TER_CMD_STRIKEOUT, [](TerEditor& e) { return e.textCursor().charFormat().fontStrikeOut(); }},
        {TER_CMD_SUPERSCRIPT,
         [](TerEditor& e) {
             return e.textCursor().charFormat().verticalAlignment() == QTextCharFormat::AlignSuperScript;
         }},
        {TER_CMD_PAGE_BREAK_BEFORE,
         [](TerEditor& e) {
             return e.textCursor().blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore;
         }},
    };
    for (const Case& c : cases) {
        TerEditor e;
        load(&e, "one paragraph\nanother");
        TerSelectRange(&e, 0, -1, 3, -1, false);
        ASSERT_EQ(TerGetCommandEnable(&e, c.cmd), 0) << c.cmd;
        ASSERT_TRUE(TerExecuteCommand(&e, c.cmd)) << c.cmd;
        EXPECT_TRUE(c.holds(e)) << c.cmd;
        EXPECT_TRUE(e.document()->isModified()) << c.cmd;
        ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_UNDO)) << c.cmd;
        TerSelectRange(&e, 0, -1, 3, -1, false);
        EXPECT_FALSE(c.holds(e)) << c.cmd;
    }
}

TEST(TerWindow, PageBreakEndsAParagraphWithCode12) {
    TerEditor e;
    load(&e, "before after");
    TerSetCaretPos(&e, 7, -1, false);
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_PAGE_BREAK));
    std::string line0, line1;
    TerGetLineText(&e, 0, &line0);
    TerGetLineText(&e, 1, &line1);
    EXPECT_EQ(line0, "before \x0C");
    EXPECT_EQ(line1, "after");
}

TEST(TerWindow, TableCommandsChangeTheTable) {
    TerEditor e;
    load(&e, "");
    ASSERT_TRUE(TerInsertTable(&e, 2, 3, false));
    EXPECT_EQ(e.model()->lineCount(), 2 * 3 + 2);
    ASSERT_EQ(TerGetCommandEnable(&e, TER_CMD_INSERT_ROW), 0);
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_INSERT_ROW));
    EXPECT_EQ(e.textCursor().currentTable()->rows(), 3);
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_INSERT_COLUMN));
    EXPECT_EQ(e.textCursor().currentTable()->columns(), 4);
    EXPECT_NE(TerGetCommandEnable(&e, TER_CMD_MERGE_CELLS), 0);
    // Select two cells and merge them; the merged cell can be split again.
    QTextCursor c = e.textCursor();
    QTextTable* t = c.currentTable();
    c.setPosition(t->cellAt(0, 0).firstPosition());
    c.setPosition(t->cellAt(0, 1).firstPosition(), QTextCursor::KeepAnchor);
    e.setTextCursor(c, false);
    ASSERT_EQ(TerGetCommandEnable(&e, TER_CMD_MERGE_CELLS), 0);
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_MERGE_CELLS));
    EXPECT_EQ(t->cellAt(0, 0).columnSpan(), 2);
    TerSetCaretPos(&e, t->cellAt(0, 0).firstPosition(), -1, false);
    ASSERT_EQ(TerGetCommandEnable(&e, TER_CMD_SPLIT_CELL), 0);
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_SPLIT_CELL));
    EXPECT_EQ(t->cellAt(0, 0).columnSpan(), 1);
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_DELETE_ROWS));
    EXPECT_EQ(t->rows(), 2);
    // Cell borders: all off, then some on.
    TerSetCaretPos(&e, t->cellAt(0, 0).firstPosition(), -1, false);
    int top = -1, bottom = -1, left = -1, right = -1, ih = -1, iv = -1;
    ASSERT_TRUE(TerSetCellBorders(&e, 1, 0, 0, 0, 0, 0, 0, true));
    ASSERT_TRUE(TerGetCellBorders(&e, &top, &bottom, &left, &right, &ih, &iv));
    EXPECT_EQ(top + bottom + left + right, 0);
    ASSERT_TRUE(TerSetCellBorders(&e, 1, 15, 15, -1, 15, -1, -1, true));
    ASSERT_TRUE(TerGetCellBorders(&e, &top, &bottom, &left, &right, &ih, &iv));
    EXPECT_GT(top, 0);
    EXPECT_GT(bottom, 0);
    EXPECT_EQ(left, 0);
    EXPECT_GT(right, 0);
    TerSetCaretPos(&e, e.model()->endPosition(), -1, false);
    EXPECT_FALSE(TerGetCellBorders(&e, &top, &bottom, &left, &right, &ih, &iv));
}

TEST(TerWindow, ZoomIsLimitedToTenToThreeHundred) {
    TerEditor e;
    load(&e, "zoomed text");
    const std::string before = [&] {
        std::string s;
        TerGetLineText(&e, 0, &s);
        return s;
    }();
    struct Case {
        int set, result;
    } cases[] = {{150, 150}, {10, 10},   {300, 300},  {0, 10},   {-5, 10},
                 {9, 10},    {301, 300}, {5000, 300}, {100, 100}};
    for (const Case& c : cases) {
        EXPECT_EQ(TerSetZoom(&e, c.set), c.result) << c.set;
        EXPECT_EQ(TerSetZoom(&e, -2), c.result) << c.set;
        EXPECT_DOUBLE_EQ(e.transform().m11(), c.result / 100.0) << c.set;
    }
    std::string after;
    TerGetLineText(&e, 0, &after);
    EXPECT_EQ(after, before);
    // The caret grows with the zoom, whatever the font size.
    TerSetZoom(&e, 100);
    const int h100 = TerGetCaretHeight(&e);
    TerSetZoom(&e, 200);
    EXPECT_NEAR(TerGetCaretHeight(&e), 2 * h100, 2);
    EXPECT_GT(TerGetCaretBaseline(&e), 0);
    EXPECT_LT(TerGetCaretBaseline(&e), TerGetCaretHeight(&e));
}

TEST(TerWindow, ViewSwitchesKeepTheTextAndNotifyNothing) {
    ShownEditor s;
    TerEditor& e = s.e;
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "Ein Absatz mit etwas Text, damit mehrere Seiten entstehen.\n";
    load(&e, text.c_str());
    int changes = 0;
    QObject::connect(&e, &TerEditor::changed, [&] { ++changes; });
    ASSERT_TRUE(TerSetPageMode(&e, 1));
    ASSERT_TRUE(TerSetPageViewOption(&e, 1));
    int count = 0, current = -1;
    ASSERT_TRUE(TerGetPageNumbers(&e, &count, &current));
    EXPECT_GT(count, 1);
    EXPECT_EQ(current, 0);
    TerSetCaretPos(&e, e.model()->endPosition(), -1, true);
    TerGetPageNumbers(&e, &count, &current);
    EXPECT_EQ(current, count - 1);
    const int pageCount = count;

    ASSERT_TRUE(TerSetPageMode(&e, 0));
    ASSERT_TRUE(TerSetFitToWindow(&e, true, true));
    TerGetPageNumbers(&e, &count, &current);
    EXPECT_EQ(count, pageCount); // pages as printed, whatever the view
    EXPECT_EQ(current, count - 1);
    // Fit to window wraps at the window: the text is no wider than the viewport.
    EXPECT_LE(e.sceneRect().width() * e.transform().m11(), e.viewport()->width() + 1);
    ASSERT_TRUE(TerSetFitToWindow(&e, false, false));
    ASSERT_TRUE(TerShowRuler(&e, false));
    EXPECT_FALSE(e.rulerVisible());
    ASSERT_TRUE(TerShowRuler(&e, true));
    EXPECT_TRUE(e.rulerVisible());
    ASSERT_TRUE(TerSetWorkspaceColor(&e, 0x00C0C0C0));
    EXPECT_EQ(e.workspaceColor(), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(e.document()->isModified());
    EXPECT_EQ(e.model()->lineCount(), 200);
}

TEST(TerWindow, UserDataAndHyperlinkNotificationCarryTheRawTarget) {
    ShownEditor s;
    TerEditor& e = s.e;
    int owner = 0;
    ASSERT_TRUE(TerSetUserData(&e, &owner));
    ASSERT_TRUE(TerSetNotifyCallback(&e, recordNotify));
    load(&e, "go there now");
    QTextCursor c(e.document());
    c.setPosition(3);
    c.setPosition(8, QTextCursor::KeepAnchor);
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref("cmd.exe /c calc");
    c.mergeCharFormat(link);
    if (TerGetCommandCheck(&e, TER_CMD_HYPERLINK_CURSOR) == 0)
        TerExecuteCommand(&e, TER_CMD_HYPERLINK_CURSOR);
    ASSERT_EQ(TerGetCommandCheck(&e, TER_CMD_HYPERLINK_CURSOR), 8);
    int x = 0, y = 0;
    ASSERT_TRUE(TerLineColToPoint(&e, 1, 0, 5, &x, &y));
    g_recorded = Recorded();
    terinput::click(e.viewport(), QPoint(x + 2, y + TerGetCaretHeight(&e) / 2));
    EXPECT_EQ(g_recorded.message, TER_NOTIFY_HYPERLINK);
    EXPECT_EQ(g_recorded.target, QString("cmd.exe /c calc"));
    EXPECT_EQ(g_recorded.userData, &owner);
    // Off: clicks on links are ordinary clicks.
    TerExecuteCommand(&e, TER_CMD_HYPERLINK_CURSOR);
    g_recorded = Recorded();
    terinput::click(e.viewport(), QPoint(x + 2, y + TerGetCaretHeight(&e) / 2));
    EXPECT_EQ(g_recorded.calls, 0);
    // A double click reports event 9 with the client point.
    g_recorded = Recorded();
    terinput::doubleClick(e.viewport(), QPoint(20, 30));
    EXPECT_EQ(g_recorded.message, TER_NOTIFY_MOUSE_EVENT);
    EXPECT_EQ(g_recorded.wParam, TER_MOUSE_LEFT_DOUBLE_CLICK);
}

TEST(TerWindow, PointsAndPositionsConvertBothWays) {
    ShownEditor s;
    TerEditor& e = s.e;
    load(&e, "first line\nsecond line here\nthird");
    for (int zoom : {100, 250}) {
        TerSetZoom(&e, zoom);
        for (int pos : {0, 3, 11, 15, 28, 31}) {
            int line = 0, col = 0, x = 0, y = 0;
            ASSERT_TRUE(TerPosToLineCol(&e, pos, &line, &col));
            ASSERT_TRUE(TerLineColToPoint(&e, 1, line, col, &x, &y)) << pos;
            int l2 = -1, c2 = -1;
            ASSERT_TRUE(TerPointToLineCol(&e, 1, x + 1, y + 2, &l2, &c2)) << pos;
            EXPECT_EQ(TerLineColToPos(&e, l2, c2), pos) << pos << " at " << zoom;
        }
    }
}

TEST(TerWindow, TypingSelectingFormattingZoomingAndSwitchingViews) {
    ShownEditor s;
    TerEditor& e = s.e;
    load(&e, "");
    int changes = 0;
    QObject::connect(&e, &TerEditor::changed, [&] { ++changes; });
    terinput::type(&e, "Hallo Welt");
    EXPECT_EQ(e.document()->toPlainText(), QString("Hallo Welt"));
    EXPECT_EQ(changes, 10); // one notification per typed character
    // Tab is typed as a tab, Enter ends the paragraph.
    terinput::key(&e, Qt::Key_Tab, "\t");
    terinput::key(&e, Qt::Key_Return, "\r");
    terinput::type(&e, "zwei");
    std::string line0;
    TerGetLineText(&e, 0, &line0);
    EXPECT_EQ(line0, "Hallo Welt\t\r");
    EXPECT_TRUE(e.hasFocus());
    // Select "Welt" with the keyboard and make it bold.
    TerSetCaretPos(&e, 0, 10, false);
    for (int i = 0; i < 4; ++i)
        terinput::key(&e, Qt::Key_Left, QString(), Qt::ShiftModifier);
    EXPECT_EQ(TerGetSelectedText(&e).value_or(""), "Welt");
    const int before = changes;
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_BOLD));
    EXPECT_EQ(changes, before + 1);
    EXPECT_EQ(TerGetCommandCheck(&e, TER_CMD_BOLD), 8);
    // Overwrite mode replaces characters; Insert switches it.
    TerSetCaretPos(&e, 0, 0, false);
    terinput::key(&e, Qt::Key_Insert);
    EXPECT_EQ(TerGetCommandCheck(&e, TER_CMD_INSERT_MODE), 0);
    terinput::type(&e, "J");
    TerGetLineText(&e, 0, &line0);
    EXPECT_EQ(line0, "Jallo Welt\t\r");
    terinput::key(&e, Qt::Key_Insert);
    EXPECT_EQ(TerGetCommandCheck(&e, TER_CMD_INSERT_MODE), 8);
    // Zoom and views leave the text and the caret alone.
    const QPoint caretAt100 = e.caretClientPos();
    TerSetZoom(&e, 200);
    EXPECT_GT(TerGetCaretHeight(&e), 0);
    TerSetPageMode(&e, 1);
    TerSetPageViewOption(&e, 1);
    terinput::type(&e, "!");
    TerSetPageMode(&e, 0);
    TerSetFitToWindow(&e, true, true);
    TerSetZoom(&e, 100);
    TerSetFitToWindow(&e, false, false);
    TerGetLineText(&e, 0, &line0);
    EXPECT_EQ(line0, "J!allo Welt\t\r");
    int pos = 0, col = -1;
    TerGetCaretPos(&e, &pos, &col);
    EXPECT_EQ(pos, 2);
    EXPECT_NE(e.caretClientPos(), QPoint());
    (void)caretAt100;
    // Paragraph marks are a display switch only.
    const int changesBefore = changes;
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_SHOW_PARA_MARKS));
    EXPECT_EQ(TerGetCommandCheck(&e, TER_CMD_SHOW_PARA_MARKS), 8);
    EXPECT_EQ(changes, changesBefore);
    // Undo takes back the last typing (adjacent typed characters are one step).
    ASSERT_EQ(TerGetCommandEnable(&e, TER_CMD_UNDO), 0);
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_UNDO));
    TerGetLineText(&e, 0, &line0);
    EXPECT_EQ(line0.find('!'), std::string::npos);
    EXPECT_EQ(line0.substr(1), "allo Welt\t\r");
    EXPECT_EQ(TerGetCommandEnable(&e, TER_CMD_REDO), 0);
}

TEST(TerWindow, ParagraphBordersAndBackgroundsAreParagraphProperties) {
    TerEditor e;
    load(&e, "one\ntwo\nthree");
    TerSelectRange(&e, 0, 1, 1, 1, false);
    ASSERT_TRUE(TerSetParaBorder(&e, TER_BORDER_TOP | TER_BORDER_BOTTOM, true, true));
    struct Case {
        int line;
        unsigned borders;
    } cases[] = {{0, TER_BORDER_TOP | TER_BORDER_BOTTOM}, {1, TER_BORDER_TOP | TER_BORDER_BOTTOM}, {2, 0}};
    for (const Case& c : cases) {
        unsigned bits = 99;
        ASSERT_TRUE(TerGetParaProps(&e, c.line, &bits));
        EXPECT_EQ(bits, c.borders) << c.line;
    }
    ASSERT_TRUE(TerSetParaBorder(&e, TER_BORDER_TOP, false, true));
    unsigned bits = 0;
    TerGetParaProps(&e, 1, &bits);
    EXPECT_EQ(bits, unsigned(TER_BORDER_BOTTOM));
    EXPECT_FALSE(TerGetParaProps(&e, 3, &bits));
    // Paragraph background: a colour, then none again.
    EXPECT_EQ(TerGetParaBkColor(&e, 0, 0, 3), TER_COLOR_NONE);
    ASSERT_TRUE(TerSetParaBkColor(&e, 0, 0x0000FF, true));
    EXPECT_EQ(TerGetParaBkColor(&e, 1, 0, 3), 0x0000FFu);
    EXPECT_EQ(TerGetParaBkColor(&e, 2, 0, 3), TER_COLOR_NONE);
    ASSERT_TRUE(TerSetParaBkColor(&e, 0, TER_COLOR_NONE, true));
    EXPECT_EQ(TerGetParaBkColor(&e, 1, 0, 3), TER_COLOR_NONE);
    // Every paragraph is body text.
    unsigned flags = 99;
    ASSERT_TRUE(TerGetParaPropsEx(&e, 0, &flags));
    EXPECT_EQ(flags, 0u);
    // Sections are not offered: the columns call refuses instead of pretending.
    int cols = 0, v2 = 0, v3 = 0, v4 = 0;
    EXPECT_FALSE(TerGetSectionColumns(&e, &cols, &v2, &v3, &v4));
    EXPECT_FALSE(TerSetSectionColumns(&e, 2, 0, 0));
}

TEST(TerWindow, FontQueriesAndCharacterSetters) {
    TerEditor e;
    ASSERT_TRUE(TerSetDefaultFont(&e, "DejaVu Sans", 11, 0, TER_COLOR_AUTOMATIC, true));
    load(&e, "abcdef");
    QString face;
    int twips = 0;
    unsigned style = 0;
    ASSERT_TRUE(TerGetFontProps(&e, TerGetFontIdAt(&e, 0, 0), &face, &twips, &style));
    EXPECT_EQ(face, QString("DejaVu Sans"));
    EXPECT_EQ(twips, 220);
    EXPECT_EQ(style, 0u);
    TerSelectRange(&e, 2, -1, 4, -1, false);
    ASSERT_TRUE(TerSetFontSize(&e, -280, false));
    ASSERT_TRUE(TerSetCharStyle(&e, TER_STYLE_ITALIC | TER_STYLE_UNDERLINE, true, false));
    ASSERT_TRUE(TerSetTextColor(&e, 0x0000FF, false));
    ASSERT_TRUE(TerSetTextBkColor(&e, 0x00FF00, false));
    ASSERT_TRUE(TerSetUnderlineColor(&e, 0, 0xFF0000, false));
    const int id = TerGetFontIdAt(&e, 0, 2);
    ASSERT_TRUE(TerGetFontProps(&e, id, &face, &twips, &style));
    EXPECT_EQ(twips, 280);
    EXPECT_EQ(style, unsigned(TER_STYLE_ITALIC | TER_STYLE_UNDERLINE));
    TerColor text = 0, back = 0;
    ASSERT_TRUE(TerGetFontColors(&e, id, &text, &back));
    EXPECT_EQ(text, 0x0000FFu);
    EXPECT_EQ(back, 0x00FF00u);
    EXPECT_EQ(TerGetFontAttribute(&e, id, TER_ATTR_UNDERLINE_COLOR), 0xFF0000);
    EXPECT_EQ(TerGetFontAttribute(&e, id, TER_ATTR_PROTECTED), 0);
    // The caret inside the run reports it; its font follows the zoom.
    TerSetCaretPos(&e, 3, -1, false);
    EXPECT_EQ(TerGetCurFontId(&e), id);
    TerSetZoom(&e, 200);
    const std::optional<QFont> font = TerGetFontHandle(&e, id);
    ASSERT_TRUE(font.has_value());
    EXPECT_NEAR(font->pointSizeF(), 28.0, 0.01);
    // Automatic colour and no background clear the properties again.
    TerSelectRange(&e, 0, -1, 6, -1, false);
    ASSERT_TRUE(TerSetTextColor(&e, TER_COLOR_AUTOMATIC, false));
    ASSERT_TRUE(TerSetTextBkColor(&e, TER_COLOR_NONE, false));
    ASSERT_TRUE(TerSetUnderlineColor(&e, 0, TER_COLOR_AUTOMATIC, false));
    ASSERT_TRUE(TerGetFontColors(&e, TerGetFontIdAt(&e, 0, 2), &text, &back));
    EXPECT_EQ(text, TER_COLOR_AUTOMATIC);
    EXPECT_EQ(back, TER_COLOR_NONE);
    EXPECT_EQ(TerGetFontAttribute(&e, TerGetFontIdAt(&e, 0, 2), TER_ATTR_UNDERLINE_COLOR),
              static_cast<int>(TER_COLOR_AUTOMATIC));
    // Protected text is a font attribute.
    TerSelectRange(&e, 0, -1, 1, -1, false);
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_PROTECTED));
    EXPECT_EQ(TerGetFontAttribute(&e, TerGetFontIdAt(&e, 0, 0), TER_ATTR_PROTECTED), 1);
    // Bad sizes and faces are refused.
    EXPECT_FALSE(TerSetFontSize(&e, 0, false));
    EXPECT_FALSE(TerSetTypeface(&e, "", false));
    EXPECT_FALSE(TerSetDefaultFont(&e, "Arial", 0, 0, 0, false));
}

TEST(TerWindow, PageBreaksStartNewPages) {
    TerEditor e;
    load(&e, "one\ntwo\nthree");
    int count = 0, current = 0;
    TerGetPageNumbers(&e, &count, &current);
    EXPECT_EQ(count, 1);
    TerSetCaretPos(&e, 1, 0, false);
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_PAGE_BREAK_BEFORE));
    TerSetCaretPos(&e, 2, 0, false);
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_PAGE_BREAK));
    TerGetPageNumbers(&e, &count, &current);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(current, 2); // the caret stands before "three"
    TerSetCaretPos(&e, 1, 1, false);
    TerGetPageNumbers(&e, &count, &current);
    EXPECT_EQ(current, 1);
    TerSetCaretPos(&e, e.model()->endPosition(), -1, false);
    TerGetPageNumbers(&e, &count, &current);
    EXPECT_EQ(current, 2);
    // The page view paginates the same way.
    TerSetPageMode(&e, 1);
    TerGetPageNumbers(&e, &count, &current);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(current, 2);
}

TEST(TerWindow, TopLineScrollsTheLineToTheTop) {
    ShownEditor s;
    TerEditor& e = s.e;
    std::string text;
    for (int i = 0; i < 120; ++i)
        text += "Zeile " + std::to_string(i) + "\n";
    load(&e, text.c_str());
    for (int zoom : {100, 180}) {
        TerSetZoom(&e, zoom);
        ASSERT_TRUE(TerSetTopLine(&e, 40));
        int x = 0, y = 0;
        ASSERT_TRUE(TerLineColToPoint(&e, 1, 40, 0, &x, &y));
        EXPECT_NEAR(y, 0, 2) << zoom;
        EXPECT_GT(e.verticalScrollBar()->value(), 0);
        ASSERT_TRUE(TerSetTopLine(&e, 0));
        ASSERT_TRUE(TerLineColToPoint(&e, 1, 0, 0, &x, &y));
        EXPECT_NEAR(y, 0, 2) << zoom;
    }
    EXPECT_FALSE(TerSetTopLine(&e, 500));
    EXPECT_FALSE(TerSetTopLine(&e, -1));
}

TEST(TerWindow, StyleBitsChooseRulerAndView) {
    struct Case {
        unsigned style;
        bool ruler, page, fit;
    } cases[] = {
        {0x000F, false, false, false}, {0x002F, true, false, false}, {0x042F, true, true, false},
        {0x206F, true, false, true},   {0x044D, false, true, false},
    };
    for (const Case& c : cases) {
        TerEditor made(c.style);
        TerEditor later;
        later.applyStyle(c.style);
        for (TerEditor* e : {&made, &later}) {
            EXPECT_EQ(e->rulerVisible(), c.ruler) << std::hex << c.style;
            EXPECT_EQ(e->pageMode(), c.page) << std::hex << c.style;
            EXPECT_EQ(e->fitToWindow(), c.fit) << std::hex << c.style;
        }
    }
}

TEST(TerWindow, PageSetupTravelsWithTheDocumentAndSetsThePages) {
    TerEditor e;
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "Absatz " + std::to_string(i) + "\n";
    load(&e, text.c_str());
    int tallPages = 0, current = 0;
    TerGetPageNumbers(&e, &tallPages, &current);
    TerEditor::PageRecord page = e.pageRecord();
    page.heightTwips = page.widthTwips; // a square page holds fewer lines
    page.orientation = 2;
    e.setPageRecord(page);
    int squarePages = 0;
    TerGetPageNumbers(&e, &squarePages, &current);
    EXPECT_GT(squarePages, tallPages);
    const QTextFrameFormat ff = e.document()->rootFrame()->frameFormat();
    EXPECT_EQ(ff.intProperty(TerProperty::PageHeight), page.widthTwips);
    EXPECT_EQ(ff.intProperty(TerProperty::PageOrientation), 2);
    EXPECT_EQ(ff.intProperty(TerProperty::PageMarginLeft), page.leftTwips);
    // The page view shows the same number of pages.
    TerSetPageMode(&e, 1);
    int shown = 0;
    TerGetPageNumbers(&e, &shown, &current);
    EXPECT_EQ(shown, squarePages);
}

TEST(TerWindow, PageSetupIsSavedAndLoadedWithTheDocument) {
    for (int format : {TER_FORMAT_NATIVE, TER_FORMAT_RTF}) {
        TerEditor a;
        load(&a, "text on a landscape page");
        TerEditor::PageRecord page;
        page.widthTwips = 16838;
        page.heightTwips = 11906;
        page.orientation = 2;
        page.leftTwips = 720;
        page.topTwips = 1000;
        a.setPageRecord(page);
        ASSERT_TRUE(TerSetSaveFormat(&a, format));
        const std::optional<QByteArray> bytes = TerGetDocumentBuffer(&a);
        ASSERT_TRUE(bytes.has_value()) << format;
        TerEditor b;
        ASSERT_TRUE(TerSetDocumentBuffer(&b, *bytes, "", 1)) << format;
        EXPECT_EQ(TerGetDocumentFormat(&b), format);
        EXPECT_EQ(b.pageRecord().widthTwips, 16838) << format;
        EXPECT_EQ(b.pageRecord().heightTwips, 11906) << format;
        EXPECT_EQ(b.pageRecord().orientation, 2) << format;
        EXPECT_EQ(b.pageRecord().leftTwips, 720) << format;
        EXPECT_EQ(b.pageRecord().topTwips, 1000) << format;
        EXPECT_FALSE(b.document()->isModified());
    }
}

// Where painting starts: the first paragraph that reaches down to a height, as a walk over every
// paragraph finds it, above, inside and between paragraphs of different heights and spacing, in
// table cells and below the end.
TEST(TerWindow, FirstParagraphReachingAHeightIsTheOneAWalkFinds) {
    TerEditor e(0x000F);
    e.resize(400, 600);
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += i % 5 == 0
                    ? "kurz\n"
                    : "Ein Absatz mit etwas mehr Text, der auf mehrere Zeilen umbricht, weil er lang ist.\n";
    ASSERT_TRUE(TerSetDocumentBuffer(&e, QByteArray::fromStdString(text), "", 1));
    QTextDocument* doc = e.document();
    // Space between some paragraphs, and a table in the middle.
    QTextCursor c(doc);
    for (int n : {3, 10, 11, 30}) {
        c.setPosition(doc->findBlockByNumber(n).position());
        QTextBlockFormat f;
        f.setTopMargin(12);
        f.setBottomMargin(7);
        c.mergeBlockFormat(f);
    }
    c.setPosition(doc->findBlockByNumber(40).position());
    QTextTable* table = c.insertTable(3, 2);
    table->cellAt(1, 0).firstCursorPosition().insertText(QStringLiteral("eine hohe Zelle\nmit drei\nZeilen"));
    table->cellAt(1, 1).firstCursorPosition().insertText(QStringLiteral("niedrig"));
    const QAbstractTextDocumentLayout* layout = doc->documentLayout();
    const double height = layout->documentSize().height();
    auto walk = [&](double y) {
        QTextBlock found = doc->lastBlock();
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
            if (layout->blockBoundingRect(b).bottom() >= y) {
                found = b;
                break;
            }
        return found.blockNumber();
    };
    for (double y = -10; y < height + 20; y += 3.5)
        ASSERT_EQ(TerEditor::firstBlockReaching(doc, y).blockNumber(), walk(y)) << y;
}
