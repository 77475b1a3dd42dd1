// Protected text in the engine window: every way of changing text refuses to remove protected
// characters or to write into a protected run, and text written next to it is not protected.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QTextDocument>
#include <QTextTable>
#include <functional>
#include <random>
#include <string>

#include "layers/terspell.h"
#include "terapi.h"
#include "terinput.h"
#include "termodel.h"

namespace {

// "free LOCKED free": positions 5 to 10 are protected.
constexpr const char* kText = "free LOCKED free";

// Each case gets a shown, active editor holding kText with positions 5 to 10 protected, nothing
// selected and the modified flag cleared, so a refused edit can be told apart by an unchanged,
// unmodified document.
struct ShownEditor {
    TerEditor e;
    ShownEditor() {
        e.resize(800, 400);
        EXPECT_TRUE(terinput::showActive(&e));
        EXPECT_TRUE(TerSetDocumentBuffer(&e, QByteArray(kText), "", 1));
        // The end is exclusive here: 5 to 11 covers exactly the six letters of LOCKED.
        TerSelectRange(&e, 5, -1, 11, -1, false);
        EXPECT_TRUE(TerExecuteCommand(&e, TER_CMD_PROTECTED));
        TerDeselect(&e, false);
        // Cleared after protecting, because the protect command itself counts as a change and
        // would otherwise hide whether a later edit touched the document.
        TerSetModified(&e, false);
    }
    // The client point of the caret stop at a position, halfway down its line.
    QPoint at(int pos) {
        // positionToClient gives the top of the caret stop and its line height; adding half the
        // height puts the point inside the line, so drops and hit tests land on that line and not
        // on its edge.
        QPoint p;
        int h = 0;
        e.positionToClient(pos, &p, &h, nullptr);
        return p + QPoint(0, h / 2);
    }
};

// Protection lives in the character format, so it travels with the text: after an insertion before
// LOCKED the check must use LOCKED's new positions.
bool isProtected(TerEditor& e, int pos) {
    return TerGetFontAttribute(&e, e.model()->fontIdAt(pos), TER_ATTR_PROTECTED) >= 1;
}

void caret(TerEditor& e, int pos) {
    TerSetCaretPos(&e, pos, -1, false);
}
void select(TerEditor& e, int from, int to) {
    TerSelectRange(&e, from, -1, to, -1, false);
}
void key(TerEditor& e, int k, const QString& text = QString(), Qt::KeyboardModifiers mods = Qt::NoModifier) {
    terinput::key(&e, k, text, mods);
}
// Pending events are processed so the new clipboard text is in place before the next paste reads
// it.
void clipboard(const char* text) {
    QApplication::clipboard()->setText(QString::fromLatin1(text));
    QApplication::processEvents();
}
// An input method event with no preedit and only a commit string inserts text as a finished
// composition does, taking that path instead of key events.
void commit(TerEditor& e, const QString& text) {
    QInputMethodEvent ev(QString(), {});
    ev.setCommitString(text);
    QApplication::sendEvent(&e, &ev);
}
// Drops "zz" at the client point of pos through the viewport's drag and drop handling.
void drop(ShownEditor& s, int pos) {
    terinput::dropText(s.e.viewport(), s.at(pos), "zz");
}

} // namespace

// TerReplaceRange's end is inclusive, so 0 to 3 replaces "free" and 3 to 5 reaches the protected
// L; an end before the start, as in 7 to 6, inserts at the start. Backspace removes the character
// before the caret and Delete the one after it, so at caret 11 Backspace hits D while Delete
// removes the free space.
TEST(TerProtected, EditsThatTouchProtectedTextAreRefused) {
    struct Case {
        const char* name;
        std::function<void(ShownEditor&)> op;
        const char* result; // nullptr: refused, the text stays as it was
    } cases[] = {
        // The programming interface.
        {"replace inside", [](ShownEditor& s) { TerReplaceRange(&s.e, "x", 0, 6, 8, false); }, nullptr},
        {"replace over the start", [](ShownEditor& s) { TerReplaceRange(&s.e, "x", 0, 3, 5, false); },
         nullptr},
        {"replace over the end", [](ShownEditor& s) { TerReplaceRange(&s.e, "x", 0, 10, 12, false); },
         nullptr},
        {"delete everything", [](ShownEditor& s) { TerReplaceRange(&s.e, "", 0, 0, 15, false); }, nullptr},
        {"insert inside by range", [](ShownEditor& s) { TerReplaceRange(&s.e, "x", 0, 7, 6, false); },
         nullptr},
        {"replace free text", [](ShownEditor& s) { TerReplaceRange(&s.e, "x", 0, 0, 3, false); },
         "x LOCKED free"},
        {"insert inside", [](ShownEditor& s) { TerInsertTextAt(&s.e, "x", 7, -1, false); }, nullptr},
        {"insert inside at the caret",
         [](ShownEditor& s) {
             // A position of -1 inserts at the caret, here inside the protected word.
             caret(s.e, 8);
             TerInsertTextAt(&s.e, "x", -1, -1, false);
         },
         nullptr},
        {"insert before", [](ShownEditor& s) { TerInsertTextAt(&s.e, "x", 5, -1, false); },
         "free xLOCKED free"},
        {"insert after", [](ShownEditor& s) { TerInsertTextAt(&s.e, "x", 11, -1, false); },
         "free LOCKEDx free"},
        // Keys.
        {"backspace inside",
         [](ShownEditor& s) {
             caret(s.e, 7);
             key(s.e, Qt::Key_Backspace);
         },
         nullptr},
        {"backspace after",
         [](ShownEditor& s) {
             caret(s.e, 11);
             key(s.e, Qt::Key_Backspace);
         },
         nullptr},
        {"backspace before",
         [](ShownEditor& s) {
             caret(s.e, 5);
             key(s.e, Qt::Key_Backspace);
         },
         "freeLOCKED free"},
        {"delete before",
         [](ShownEditor& s) {
             caret(s.e, 5);
             key(s.e, Qt::Key_Delete);
         },
         nullptr},
        {"delete after",
         [](ShownEditor& s) {
             caret(s.e, 11);
             key(s.e, Qt::Key_Delete);
         },
         "free LOCKEDfree"},
        {"ctrl+backspace after",
         [](ShownEditor& s) {
             // From 11 the word to the left is LOCKED itself.
             caret(s.e, 11);
             key(s.e, Qt::Key_Backspace, QString(), Qt::ControlModifier);
         },
         nullptr},
        {"type inside",
         [](ShownEditor& s) {
             caret(s.e, 8);
             terinput::type(&s.e, "x");
         },
         nullptr},
        {"return inside",
         [](ShownEditor& s) {
             caret(s.e, 8);
             key(s.e, Qt::Key_Return, "\r");
         },
         nullptr},
        {"type over a selection",
         [](ShownEditor& s) {
             // Selections end exclusively: 3 to 7 covers "e LO", reaching two protected letters.
             select(s.e, 3, 7);
             terinput::type(&s.e, "x");
         },
         nullptr},
        {"backspace on a selection",
         [](ShownEditor& s) {
             select(s.e, 3, 7);
             key(s.e, Qt::Key_Backspace);
         },
         nullptr},
        {"type before",
         [](ShownEditor& s) {
             caret(s.e, 5);
             terinput::type(&s.e, "x");
         },
         "free xLOCKED free"},
        {"overwrite before",
         [](ShownEditor& s) {
             // The command switches to overwrite, so typing at 4 replaces the space there; at 5 it
             // would replace the protected L.
             TerExecuteCommand(&s.e, TER_CMD_INSERT_MODE);
             caret(s.e, 4);
             terinput::type(&s.e, "x");
         },
         "freexLOCKED free"},
        {"overwrite protected",
         [](ShownEditor& s) {
             TerExecuteCommand(&s.e, TER_CMD_INSERT_MODE);
             caret(s.e, 5);
             terinput::type(&s.e, "x");
         },
         nullptr},
        {"cut key",
         [](ShownEditor& s) {
             select(s.e, 6, 8);
             // "\x18" and "\x16" are the control characters that Ctrl+X and Ctrl+V produce as key
             // text.
             key(s.e, Qt::Key_X, "\x18", Qt::ControlModifier);
         },
         nullptr},
        {"paste key inside",
         [](ShownEditor& s) {
             clipboard("zz");
             caret(s.e, 8);
             key(s.e, Qt::Key_V, "\x16", Qt::ControlModifier);
         },
         nullptr},
        {"paste key elsewhere",
         [](ShownEditor& s) {
             clipboard("zz");
             caret(s.e, 2);
             key(s.e, Qt::Key_V, "\x16", Qt::ControlModifier);
         },
         "frzzee LOCKED free"},
        {"input method inside",
         [](ShownEditor& s) {
             caret(s.e, 8);
             commit(s.e, QString(QChar(0xE9)));
         },
         nullptr},
        {"input method elsewhere",
         [](ShownEditor& s) {
             // The expected text is split after "\xE9" because f is a hex digit and would
             // otherwise run into the escape.
             caret(s.e, 0);
             commit(s.e, QString(QChar(0xE9)));
         },
         "\xE9"
         "free LOCKED free"},
        // Commands.
        {"cut command",
         [](ShownEditor& s) {
             select(s.e, 4, 6);
             // A refused command reports failure as well as leaving the text alone.
             EXPECT_FALSE(TerExecuteCommand(&s.e, TER_CMD_CUT));
         },
         nullptr},
        {"paste command inside",
         [](ShownEditor& s) {
             clipboard("zz");
             caret(s.e, 8);
             EXPECT_FALSE(TerExecuteCommand(&s.e, TER_CMD_PASTE));
         },
         nullptr},
        {"page break inside",
         [](ShownEditor& s) {
             caret(s.e, 8);
             EXPECT_FALSE(TerExecuteCommand(&s.e, TER_CMD_PAGE_BREAK));
         },
         nullptr},
        {"non-breaking space inside",
         [](ShownEditor& s) {
             caret(s.e, 8);
             EXPECT_FALSE(TerExecuteCommand(&s.e, TER_CMD_INSERT_NONBREAKING_SPACE));
         },
         nullptr},
        // Drag and drop.
        {"drop inside", [](ShownEditor& s) { drop(s, 8); }, nullptr},
        {"drop elsewhere", [](ShownEditor& s) { drop(s, 2); }, "frzzee LOCKED free"},
    };
    for (const Case& c : cases) {
        ShownEditor s;
        c.op(s);
        const QString text = s.e.document()->toPlainText();
        // A refusal must come before any change, or the document would be marked modified.
        if (!c.result) {
            EXPECT_EQ(text, QString(kText)) << c.name;
            EXPECT_FALSE(s.e.document()->isModified()) << c.name;
        } else {
            EXPECT_EQ(text, QString::fromLatin1(c.result)) << c.name;
        }
        // Whatever happened, the protected word is whole and still protected, and nothing else is.
        const int at = text.indexOf("LOCKED");
        ASSERT_GE(at, 0) << c.name;
        for (int p = 0; p < text.size(); ++p)
            EXPECT_EQ(isProtected(s.e, p), p >= at && p < at + 6) << c.name << " at " << p;
    }
}

// TerGetCommandEnable returns 0 for an available command and nonzero for a blocked one. A caret at
// 5 or 11 sits on the run's edge and may write there; 8 is inside. Selections 3 to 6, 10 to 12 and
// 0 to 16 each include protected letters.
TEST(TerProtected, CommandsThatWouldWriteIntoItAreUnavailable) {
    // Set once so paste has text to offer and its state turns only on the selection.
    clipboard("zz");
    struct Case {
        int from, to; // selection, or the caret when equal
        bool blocked;
    } cases[] = {{2, 2, false}, {5, 5, false}, {8, 8, true},   {11, 11, false},
                 {0, 4, false}, {3, 6, true},  {10, 12, true}, {0, 16, true}};
    const int commands[] = {TER_CMD_PASTE, TER_CMD_PAGE_BREAK, TER_CMD_INSERT_NONBREAKING_SPACE,
                            TER_CMD_INSERT_NONBREAKING_HYPHEN, TER_CMD_INSERT_OPTIONAL_HYPHEN};
    // One editor serves all cases, since each only changes the selection.
    ShownEditor s;
    for (const Case& c : cases) {
        select(s.e, c.from, c.to);
        for (int cmd : commands)
            EXPECT_EQ(TerGetCommandEnable(&s.e, cmd) != 0, c.blocked) << cmd << " " << c.from << "-" << c.to;
        // Cut and copy are checked only for a real selection.
        if (c.from != c.to) {
            EXPECT_EQ(TerGetCommandEnable(&s.e, TER_CMD_CUT) != 0, c.blocked) << c.from << "-" << c.to;
            // Copying stays available, like formatting.
            EXPECT_EQ(TerGetCommandEnable(&s.e, TER_CMD_COPY), 0);
        }
        EXPECT_EQ(TerGetCommandEnable(&s.e, TER_CMD_BOLD), 0);
    }
}

// Deleting the row or column that contains cell (0, 1) is refused; the other row or column may go,
// leaving two of the four cells.
TEST(TerProtected, TableRowsAndColumnsWithProtectedTextStay) {
    struct Case {
        int cmd;
        int row, col; // caret cell
        bool refused;
    } cases[] = {{TER_CMD_DELETE_ROWS, 0, 1, true},
                 {TER_CMD_DELETE_ROWS, 1, 1, false},
                 {TER_CMD_DELETE_COLUMNS, 1, 1, true},
                 {TER_CMD_DELETE_COLUMNS, 1, 0, false}};
    for (const Case& c : cases) {
        TerEditor e;
        ASSERT_TRUE(TerSetDocumentBuffer(&e, QByteArray(""), "", 1));
        ASSERT_TRUE(TerInsertTable(&e, 2, 2, false));
        // TerInsertTable leaves the cursor inside the new table, which is how its handle is found.
        QTextTable* t = e.textCursor().currentTable();
        ASSERT_NE(t, nullptr);
        // Cell (0, 1) holds protected text.
        const int cellPos = t->cellAt(0, 1).firstPosition();
        ASSERT_TRUE(TerInsertTextAt(&e, "locked", cellPos, -1, false));
        TerSelectRange(&e, cellPos, -1, cellPos + 6, -1, false);
        ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_PROTECTED));
        TerSetCaretPos(&e, t->cellAt(c.row, c.col).firstPosition(), -1, false);
        // The commands still report themselves available even where they are refused, so the
        // refusal happens when they run.
        ASSERT_EQ(TerGetCommandEnable(&e, c.cmd), 0);
        EXPECT_EQ(TerExecuteCommand(&e, c.cmd), !c.refused) << c.cmd << " " << c.row << c.col;
        EXPECT_EQ(e.document()->toPlainText().contains("locked"), true) << c.cmd << " " << c.row << c.col;
        EXPECT_EQ(t->rows() * t->columns(), c.refused ? 4 : 2) << c.cmd << " " << c.row << c.col;
    }
}

// The first protect command finds the selection starting unprotected and protects all of it; the
// second removes protection again. Bold is set on protected text without refusal.
TEST(TerProtected, FormatsOfProtectedTextCanStillChange) {
    ShownEditor s;
    select(s.e, 0, 16);
    ASSERT_TRUE(TerSetCharStyle(&s.e, TER_STYLE_BOLD, true, false));
    ASSERT_TRUE(TerExecuteCommand(&s.e, TER_CMD_PROTECTED)); // the selection starts unprotected: all on
    ASSERT_TRUE(TerExecuteCommand(&s.e, TER_CMD_PROTECTED)); // and off again
    EXPECT_FALSE(isProtected(s.e, 7));
    // With protection gone, the inclusive range 6 to 8 replaces "OCK", giving "LxED".
    EXPECT_TRUE(TerReplaceRange(&s.e, "x", 0, 6, 8, false));
    EXPECT_EQ(s.e.document()->toPlainText(), QString("free LxED free"));
}

namespace {
// Parse callback: skips to the next ASCII letter (OR with 0x20 folds upper case onto lower),
// copies the letter run into word and returns its length, setting start to the word and pos past
// it. From 0 in kText: start 0, word "free", pos 4.
std::int32_t letterParse(const unsigned char* line, unsigned char* word, std::int32_t* start,
                         std::int32_t* pos, std::int32_t end) {
    std::int32_t p = *pos;
    while (p < end && !((line[p] | 0x20) >= 'a' && (line[p] | 0x20) <= 'z'))
        ++p;
    *start = p;
    std::int32_t n = 0;
    while (p < end && (line[p] | 0x20) >= 'a' && (line[p] | 0x20) <= 'z')
        word[n++] = line[p++];
    word[n] = 0;
    *pos = p;
    return n;
}
// Returns 0 for words that begin with an upper-case ASCII letter; the test expects exactly these
// to be reported as misspelled, so in kText only LOCKED is flagged.
std::int32_t rejectUpper(const unsigned char* word, std::uint32_t, void*, StrStResult*) {
    return word[0] >= 'A' && word[0] <= 'Z' ? 0 : 1;
}
} // namespace

TEST(TerProtected, MisspelledProtectedWordIsNotReplaced) {
    TerSetSpellCallbacks(letterParse, nullptr, nullptr, rejectUpper, nullptr, nullptr, nullptr);
    ShownEditor s;
    TerSetFlags3(&s.e, true, 0x100);
    s.e.spell()->flush();
    std::string word;
    QPoint p = s.at(7);
    // The point lies inside LOCKED at position 7, a little to the right of the caret stop.
    ASSERT_TRUE(TerGetMisspelledWordAt(&s.e, p + QPoint(2, 0), &word));
    EXPECT_EQ(word, "LOCKED");
    // The replacement is refused because every letter of the word is protected.
    EXPECT_FALSE(TerReplaceMisspelledWord(&s.e, "locked"));
    EXPECT_EQ(s.e.document()->toPlainText(), QString(kText));
}

// The fixed seed makes a failure repeat at the same step, which the messages report.
TEST(TerProtected, RandomEditsNeverChangeProtectedText) {
    ShownEditor s;
    TerEditor& e = s.e;
    // The inserted text moves LOCKED away from 5, so each step looks its position up again.
    TerInsertTextAt(&e, "some more free text\rand a second paragraph ", 0, -1, false);
    std::mt19937 rng(1214);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const struct {
        int key;
        Qt::KeyboardModifiers mods;
        const char* text;
    } keys[] = {{Qt::Key_Backspace, Qt::NoModifier, ""},
                {Qt::Key_Delete, Qt::NoModifier, ""},
                {Qt::Key_X, Qt::NoModifier, "x"},
                {Qt::Key_Return, Qt::NoModifier, "\r"},
                {Qt::Key_Backspace, Qt::ControlModifier, ""},
                {Qt::Key_Delete, Qt::ControlModifier, ""}};
    for (int step = 0; step < 300; ++step) {
        const QString before = e.document()->toPlainText();
        const int lockedAt = before.indexOf("LOCKED");
        const int end = e.model()->endPosition();
        // a runs over the whole text, b up to 8 further but clamped at the end; a equal to b means
        // an insertion or a bare caret.
        const int a = pick(0, end);
        const int b = std::min(end, a + pick(0, 8));
        const int op = pick(0, 2);
        if (op == 0) {
            // Replacing a range is refused exactly when it reaches into the protected word.
            const bool touches = b > a ? a < lockedAt + 6 && b > lockedAt : a > lockedAt && a < lockedAt + 6;
            const bool done =
                b > a ? TerReplaceRange(&e, "y", 0, a, b - 1, false) : TerInsertTextAt(&e, "y", a, -1, false);
            ASSERT_EQ(done, !touches) << "step " << step << " " << a << "-" << b;
        } else {
            // Key edits get no expected result; the protection check below is what they must keep.
            select(e, a, b);
            const auto& k = keys[pick(0, static_cast<int>(std::size(keys)) - 1)];
            key(e, k.key, QString::fromLatin1(k.text), k.mods);
        }
        const QString text = e.document()->toPlainText();
        const int at = text.indexOf("LOCKED");
        ASSERT_GE(at, 0) << "step " << step;
        // The word and two characters on each side are checked, so letters typed or joined next to
        // the word must stay unprotected.
        for (int p = std::max(0, at - 2); p < std::min(static_cast<int>(text.size()), at + 8); ++p)
            ASSERT_EQ(isProtected(e, p), p >= at && p < at + 6) << "step " << step << " at " << p;
    }
}
