// Hidden text in the engine window: shown or shrunk to nothing by command 686, always with the
// same positions, line texts and font ids.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <string>
#include <vector>

#include "engine/terinput.h"
#include "layers/terspell.h"
#include "terapi.h"
#include "termodel.h"

namespace {

void settle(TerEditor& e) {
    // ASSERT in a helper ends only the helper. The test goes on, and a spelling pass that never
    // settled shows up in its later checks.
    ASSERT_TRUE(terinput::settleSpelling(e));
}

// Everything the program reads about positions and lines.
struct Snapshot {
    // The comparison is defaulted, so it covers every field. One changed line text, font id, font
    // style or line/column pair makes two snapshots differ.
    int lines = 0;
    int end = 0;
    std::vector<std::string> texts;
    std::vector<std::vector<int>> fonts;
    std::vector<std::pair<int, int>> lineCols;
    // The styles of all lines are kept in one flat list, one entry for each font id and in line
    // order.
    std::vector<unsigned> styles;
    bool operator==(const Snapshot&) const = default;
};

// The line count comes from the state record. Each line gives its text and font ids, and each id
// gives its style. Every position from 0 through the end position inclusive is then mapped to a
// line and column.
Snapshot snapshot(TerEditor& e) {
    Snapshot s;
    TerStateRecord st;
    TerGetState(&e, st);
    s.lines = st[TER_STATE_LINE_COUNT];
    s.end = e.model()->endPosition();
    for (int l = 0; l < s.lines; ++l) {
        std::string text;
        std::vector<int> ids;
        TerGetLineTextAndFonts(&e, l, &text, &ids);
        s.texts.push_back(text);
        s.fonts.push_back(ids);
        for (int id : ids) {
            unsigned style = 0;
            TerGetFontStyle(&e, id, 0, 0, &style);
            s.styles.push_back(style);
        }
    }
    for (int p = 0; p <= s.end; ++p) {
        int line = -1, col = -1;
        TerPosToLineCol(&e, p, &line, &col);
        s.lineCols.emplace_back(line, col);
    }
    return s;
}

// Width on screen of the positions [from, to) of one line.
int shownWidth(TerEditor& e, int from, int to) {
    QPoint a, b;
    e.positionToClient(from, &a, nullptr, nullptr);
    e.positionToClient(to, &b, nullptr, nullptr);
    return b.x() - a.x();
}

int find(TerEditor& e, const char* text) {
    // The search runs on the QTextDocument itself, so hidden text is found whether or not it is
    // shown.
    return e.document()->find(QString::fromLatin1(text)).selectionStart();
}

struct ShownEditor {
    TerEditor e;
    // Problems while setting up are recorded with EXPECT, because a constructor cannot return
    // early the way an ASSERT would.
    explicit ShownEditor(const char* text) {
        e.resize(800, 400);
        EXPECT_TRUE(terinput::showActive(&e));
        EXPECT_TRUE(TerSetDocumentBuffer(&e, QByteArray(text), "", 1));
        settle(e);
    }
};

} // namespace

TEST(TerHidden, ToggleKeepsEveryPositionAndShrinksOnlyTheDisplay) {
    // "secret words " is 13 characters long, so "text" has to begin at from+13. The second
    // paragraph holds one more hidden run.
    ShownEditor s("{\\rtf1\\ansi visible {\\v secret words }text\\par next {\\v x}line}");
    TerEditor& e = s.e;
    const int from = find(e, "secret");
    const int to = find(e, "text");
    ASSERT_GT(from, 0);
    ASSERT_EQ(to, from + 13);
    const Snapshot before = snapshot(e);
    unsigned style = 0;
    ASSERT_TRUE(TerGetFontStyle(&e, TerGetFontIdAt(&e, 0, from), 0, 0, &style));
    EXPECT_TRUE(style & TER_STYLE_HIDDEN);

    struct Step {
        int check; // 686 after the step
        bool wide; // the hidden run takes room
    } steps[] = {{0, false}, {8, true}, {0, false}, {8, true}};
    for (size_t i = 0; i < std::size(steps); ++i) {
        if (i > 0) {
            // Before each toggle the test requires the command's enable value to be 0.
            ASSERT_EQ(TerGetCommandEnable(&e, TER_CMD_SHOW_HIDDEN_TEXT), 0);
            ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_SHOW_HIDDEN_TEXT));
        }
        EXPECT_EQ(TerGetCommandCheck(&e, TER_CMD_SHOW_HIDDEN_TEXT), steps[i].check) << i;
        const int width = shownWidth(e, from, to);
        if (steps[i].wide)
            EXPECT_GT(width, 30) << i;
        else
            EXPECT_LE(width, 2) << i;
        // The visible text around it keeps its width.
        EXPECT_GT(shownWidth(e, 0, from), 30) << i;
        // Every snapshot has to equal the one taken before any toggle. Showing or hiding changes
        // only the drawing, never positions, lines or fonts.
        EXPECT_EQ(snapshot(e), before) << i;
    }
    // Toggling is not an edit, so the document stays unmodified and leaves nothing to undo.
    EXPECT_FALSE(e.document()->isModified());
    EXPECT_FALSE(e.document()->isUndoAvailable());
}

TEST(TerHidden, HidingAndShowingByFormatFollowsAtOnce) {
    ShownEditor s("one two three");
    TerEditor& e = s.e;
    const int from = find(e, "two");
    // The range from+4 covers "two " and its space. Its shown width is the reference that showing
    // the range again must match exactly.
    const int wide = shownWidth(e, from, from + 4);
    ASSERT_GT(wide, 10);
    const std::string text = [&] {
        std::string t;
        TerGetLineText(&e, 0, &t);
        return t;
    }();
    struct Case {
        bool hidden;
        bool shrunk;
    } cases[] = {{true, true}, {false, false}, {true, true}};
    for (const Case& c : cases) {
        // The same four positions are selected again each time and then hidden, shown and hidden
        // again.
        TerSelectRange(&e, from, -1, from + 4, -1, false);
        ASSERT_TRUE(TerSetCharStyle(&e, TER_STYLE_HIDDEN, c.hidden, false));
        // No idle pass: the edited paragraph is redrawn with the change.
        const int width = shownWidth(e, from, from + 4);
        if (c.shrunk)
            EXPECT_LE(width, 2) << c.hidden;
        else
            EXPECT_EQ(width, wide) << c.hidden;
        std::string now;
        TerGetLineText(&e, 0, &now);
        EXPECT_EQ(now, text);
        // "one two three" has 13 characters, and hiding text must not change that end position.
        EXPECT_EQ(e.model()->endPosition(), 13);
    }
}

TEST(TerHidden, ShownHiddenTextIsMarkedWithADottedUnderline) {
    ShownEditor s("{\\rtf1\\ansi visible {\\v secret}text}");
    TerEditor& e = s.e;
    const int from = find(e, "secret");
    ASSERT_GT(from, 0);
    const QTextBlock block = e.document()->findBlock(from);
    // The check looks only at the extra format ranges in the block's layout, which hold the dotted
    // underline marking. The character formats of the text itself are not looked at. Positions are
    // made relative to the block, because the ranges start at the block's start.
    auto dottedAt = [&](int pos) {
        for (const QTextLayout::FormatRange& r : block.layout()->formats())
            if (pos - block.position() >= r.start && pos - block.position() < r.start + r.length &&
                r.format.underlineStyle() == QTextCharFormat::DotLine)
                return true;
        return false;
    };
    for (bool shown : {false, true, false}) {
        SCOPED_TRACE(shown);
        // The command is run only when its check value differs from the wanted state, so each pass
        // leaves it shown or hidden as asked.
        if (TerGetCommandCheck(&e, TER_CMD_SHOW_HIDDEN_TEXT) != (shown ? 8 : 0)) {
            ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_SHOW_HIDDEN_TEXT));
        }
        EXPECT_EQ(dottedAt(from), shown);
        // from+5 is the last letter of "secret" and from+6 is the first letter of the visible
        // "text", so both ends of the marked range are tested.
        EXPECT_EQ(dottedAt(from + 5), shown);
        // Visible text is not marked.
        EXPECT_FALSE(dottedAt(0));
        EXPECT_FALSE(dottedAt(from + 6));
    }
    EXPECT_FALSE(e.document()->isModified());
}

TEST(TerHidden, OptionalHyphensShowAMarkWithTheParagraphMarks) {
    // How much of the window the paragraph marks change, with and without an optional hyphen
    // in the word: the hyphen takes no room on the line, so only its mark adds to it.
    auto changedByMarks = [](const char* rtf) {
        ShownEditor s(rtf);
        TerEditor& e = s.e;
        // No blinking caret in the pictures compared.
        e.clearFocus();
        auto picture = [&] {
            QApplication::processEvents();
            return e.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        };
        auto differing = [](const QImage& a, const QImage& b) {
            int n = 0;
            for (int y = 0; y < std::min(a.height(), b.height()); ++y)
                for (int x = 0; x < std::min(a.width(), b.width()); ++x)
                    n += a.pixel(x, y) != b.pixel(x, y);
            return n;
        };
        const QImage plain = picture();
        EXPECT_TRUE(TerExecuteCommand(&e, TER_CMD_SHOW_PARA_MARKS));
        const QImage marked = picture();
        EXPECT_TRUE(TerExecuteCommand(&e, TER_CMD_SHOW_PARA_MARKS));
        // Toggling the marks a second time must give back exactly the first picture, so any
        // difference measured comes from the marks and not from leftover drawing.
        EXPECT_EQ(differing(plain, picture()), 0);
        return differing(plain, marked);
    };
    const int without = changedByMarks("{\\rtf1\\ansi Silbentrennung}");
    const int with = changedByMarks("{\\rtf1\\ansi Silben\\-trennung}");
    // The two words have the same letters, so the extra pixels come from the hyphen's mark. More
    // than 2 extra pixels are required.
    EXPECT_GT(with, without + 2);
    // The mark is no character: the text is as it was.
    ShownEditor s("{\\rtf1\\ansi Silben\\-trennung}");
    std::string line;
    TerGetLineText(&s.e, 0, &line);
    // The optional hyphen is kept in the line text as the character \x06, and no visible hyphen is
    // added.
    EXPECT_EQ(line, std::string("Silben\x06trennung"));
}
