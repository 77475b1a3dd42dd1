// The engine window as the writer meets it, offscreen: clicks anywhere keep the caret in the
// text, undo goes word by word, redo answers its keys, and the page looks like paper on a desk.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QGraphicsTextItem>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QTextDocument>
#include <QTextTable>
#include <QVBoxLayout>
#include <functional>
#include <vector>

#include "terapi.h"
#include "tercommands.h"
#include "terdialoghost.h"
#include "terinput.h"
#include "termodel.h"
#include "terprint.h"
#include "textproperties.h"

namespace {

// ASSERT_TRUE in a helper returning void only leaves the helper, so a failed load does not stop
// the calling test; the name passed is empty and the flag is 1.
void load(TerEditor* h, const char* text) {
    ASSERT_TRUE(TerSetDocumentBuffer(h, QByteArray(text), "", 1));
}

// Paragraph ends come back as "\n" here, which is why the expected texts in this file use "\n"
// even where a document was loaded with "\r".
QString text(TerEditor& e) {
    return e.document()->toPlainText();
}

// Only the character position is returned; the column is filled in and dropped. pos starts at 0,
// so a call that writes nothing reads as the start of the text.
int caret(TerEditor* h) {
    int pos = 0, col = -1;
    TerGetCaretPos(h, &pos, &col);
    return pos;
}

// The middle of a line, in client pixels.
int lineMiddle(TerEditor* h, int line) {
    // The line's top comes from the point of its column 0. The caret is then put on that line so
    // that the caret height is the height of that line, and half of it is added. Callers have to
    // set the caret again afterwards if its place matters.
    int x = 0, y = 0;
    TerLineColToPoint(h, 1, line, 0, &x, &y);
    TerSetCaretPos(h, line, 0, false);
    return y + TerGetCaretHeight(h) / 2;
}

// Each case builds one of these so that every case starts from a fresh, shown, active window, 640
// by 480 unless a size is given. EXPECT rather than ASSERT, because a constructor cannot return
// from the test.
struct ShownEditor {
    TerEditor e;
    explicit ShownEditor(QSize size = QSize(640, 480)) {
        e.resize(size);
        EXPECT_TRUE(terinput::showActive(&e));
    }
};

// ---- Clicks --------------------------------------------------------------------------------

enum class Where { BelowText, LeftOfLine, RightOfLine, AbovePage };

TEST(TerInput, ClicksBesideOrBelowTheTextPlaceTheCaretAndKeepTheFocus) {
    constexpr const char* kDoc = "erste Zeile\nzweite Zeile\ndritte";
    struct Case {
        const char* name;
        bool pageMode;
        int zoom;
        Where where;
        int line;          // the line clicked beside
        // Resolved against the model's end position once the case has run, so the table does not
        // depend on how the end is counted.
        int expectedCaret; // -1: the end of the text
    } cases[] = {
        {"draft, below the text", false, 100, Where::BelowText, 2, -1},
        {"draft, left margin", false, 100, Where::LeftOfLine, 1, 12},
        {"draft, right of the text body", false, 100, Where::RightOfLine, 1, 24},
        {"draft at 200 %, below the text", false, 200, Where::BelowText, 2, -1},
        {"page, below the text on the page", true, 50, Where::BelowText, 2, -1},
        {"page, left of the page", true, 50, Where::LeftOfLine, 1, 12},
        {"page, right of the page", true, 50, Where::RightOfLine, 0, 11},
        {"page, above the page", true, 50, Where::AbovePage, 0, 0},
        {"page, below the page", true, 20, Where::BelowText, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShownEditor s;
        TerEditor& e = s.e;
        load(&e, kDoc);
        // Page mode, page view and zoom are set before events are processed, so the page rectangle
        // measured next belongs to the view being tested.
        TerSetPageMode(&e, c.pageMode ? 1 : 0);
        TerSetPageViewOption(&e, c.pageMode ? 1 : 0);
        TerSetZoom(&e, c.zoom);
        QApplication::processEvents();
        // The text item's scene rectangle in viewport pixels. Only the page cases use it, to click
        // just outside the paper.
        const QRect page = e.mapFromScene(e.textItem()->sceneBoundingRect()).boundingRect();
        QPoint at;
        switch (c.where) {
        case Where::BelowText:
            // A third of the way across and 10 pixels above the viewport's bottom. In draft view
            // this is below the three lines. At 50 % in page view it is on the page below the
            // text. At 20 % it is past the page on the desk.
            at = QPoint(e.viewport()->width() / 3, e.viewport()->height() - 10);
            break;
        case Where::LeftOfLine:
            // 4 pixels left of the paper in page view, or 2 pixels from the window's edge in draft
            // view.
            at = QPoint(c.pageMode ? page.left() - 4 : 2, lineMiddle(&e, c.line));
            break;
        case Where::RightOfLine:
            // 20 pixels right of the paper, or 10 pixels from the window's right edge in draft
            // view.
            at = QPoint(c.pageMode ? page.right() + 20 : e.viewport()->width() - 10, lineMiddle(&e, c.line));
            break;
        case Where::AbovePage:
            // 3 pixels above the paper's top, 30 pixels in from its left, so the point is on the
            // desk and not beside the page.
            at = QPoint(page.left() + 30, page.top() - 3);
            break;
        }
        // A point outside the viewport would be clicked nowhere, and the case would then prove
        // nothing.
        ASSERT_TRUE(e.viewport()->rect().contains(at)) << at.x() << "," << at.y();
        // The caret starts elsewhere, so that the click has to move it.
        TerSetCaretPos(&e, 3, -1, false);
        QTest::mouseClick(e.viewport(), Qt::LeftButton, Qt::NoModifier, at);
        // At 200 % zoom and in page view the end is still the model's end position, so "below"
        // always means after the last character.
        const int expected = c.expectedCaret < 0 ? e.model()->endPosition() : c.expectedCaret;
        EXPECT_EQ(caret(&e), expected);
        // A click that only places the caret must not leave a selection. The focus is checked on
        // both the view and its text item, because typing reaches the text only through the item.
        EXPECT_FALSE(e.textCursor().hasSelection());
        EXPECT_TRUE(e.hasFocus());
        EXPECT_TRUE(e.textItem()->hasFocus());
        // What is typed next lands at the caret.
        QTest::keyClicks(&e, "X");
        // Checking both the place of the X and the length shows that the key inserted one
        // character and replaced nothing.
        EXPECT_EQ(text(e).mid(expected, 1), QString("X"));
        EXPECT_EQ(text(e).size(), QString(kDoc).size() + 1);
    }
}

TEST(TerInput, TypingAfterAClickBelowTheTextAppendsIt) {
    ShownEditor s;
    TerEditor& e = s.e;
    load(&e, "Der Anfang");
    TerSetPageMode(&e, 1);
    TerSetPageViewOption(&e, 1);
    QApplication::processEvents();
    // The caret is put at 0 first, so that only the click can move it to the end where " und mehr"
    // has to land.
    TerSetCaretPos(&e, 0, -1, false);
    QTest::mouseClick(e.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 400));
    QTest::keyClicks(&e, " und mehr");
    EXPECT_EQ(text(e), QString("Der Anfang und mehr"));
}

TEST(TerInput, AClickBelowTheTextTakesTheFocusFromAnotherControl) {
    QWidget frame;
    // The layout is set on frame, and the widgets added to it become frame's children, so they are
    // deleted with frame at the end of the test.
    auto* layout = new QVBoxLayout(&frame);
    auto* box = new QLineEdit;
    auto* e = new TerEditor;
    layout->addWidget(box);
    layout->addWidget(e);
    frame.resize(640, 520);
    ASSERT_TRUE(terinput::showActive(&frame));
    load(e, "Der Anfang");
    box->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(box->hasFocus());
    // 20 pixels above the bottom of the editor's viewport, which is below the single line of text.
    QTest::mouseClick(e->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(e->viewport()->width() / 2, e->viewport()->height() - 20));
    EXPECT_TRUE(e->hasFocus());
    // Typed as the window system would: to whichever widget has the focus.
    QTest::keyClicks(QApplication::focusWidget(), " und mehr");
    EXPECT_EQ(text(*e), QString("Der Anfang und mehr"));
    // The line edit held the focus before the click; its staying empty shows that no key went to
    // it.
    EXPECT_TRUE(box->text().isEmpty());
}

TEST(TerInput, ARightClickBesideThePageKeepsTheCaret) {
    ShownEditor s;
    TerEditor& e = s.e;
    load(&e, "Text");
    TerSetPageMode(&e, 1);
    TerSetZoom(&e, 50);
    QApplication::processEvents();
    TerSetCaretPos(&e, 2, -1, false);
    // Beside the page at 50 % zoom. A right click is expected to leave both the caret and the
    // focus where they were: "x" typed at 2 makes "Texxt".
    QTest::mouseClick(e.viewport(), Qt::RightButton, Qt::NoModifier, QPoint(600, 450));
    EXPECT_TRUE(e.textItem()->hasFocus());
    EXPECT_EQ(caret(&e), 2);
    QTest::keyClicks(&e, "x");
    EXPECT_EQ(text(e), QString("Texxt"));
}

TEST(TerInput, DraggingBelowTheTextSelectsToItsEnd) {
    struct Case {
        const char* name;
        int fromCol;     // press on line 0 at this column
        bool jitterOnly; // press below the text and move a pixel: no selection
        int selStart, selEnd;
    } cases[] = {
        {"from a word to below the text", 6, false, 6, 18},
        {"a click below the text that wobbles", 0, true, 18, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShownEditor s;
        TerEditor& e = s.e;
        load(&e, "erste Zeile\nzweite");
        QApplication::processEvents();
        QWidget* vp = e.viewport();
        const QPoint below(300, 400);
        QPoint from = below;
        if (!c.jitterOnly) {
            int x = 0, y = 0;
            TerLineColToPoint(&e, 1, 0, c.fromCol, &x, &y);
            // One pixel right of the column's point, so the press falls on the intended character
            // and not on the one before it.
            from = QPoint(x + 1, lineMiddle(&e, 0));
        }
        // Press, move and release are sent as separate events, so that the editor sees a drag; a
        // plain click has no move in between.
        terinput::mouse(vp, QEvent::MouseButtonPress, from, Qt::LeftButton);
        const QPoint to = c.jitterOnly ? below + QPoint(1, 1) : below;
        terinput::mouse(vp, QEvent::MouseMove, to, Qt::LeftButton);
        terinput::mouse(vp, QEvent::MouseButtonRelease, to, Qt::NoButton);
        const QTextCursor cur = e.textCursor();
        EXPECT_EQ(cur.selectionStart(), c.selStart);
        EXPECT_EQ(cur.selectionEnd(), c.selEnd);
        EXPECT_TRUE(e.textItem()->hasFocus());
    }
}

// ---- Undo steps ------------------------------------------------------------------------------

void keys(TerEditor& e, const char* typed) {
    // Each character is sent as its own key click to the editor, as a typist would send it.
    QTest::keyClicks(&e, QString::fromLatin1(typed));
}

// Every API edit below runs in one pass of the event loop unless the case lets the loop run.
void letTheEventLoopRun() {
    // Waiting 20 ms processes events, which ends the current pass of the loop. That is far below
    // the one-second pause that, in the table below, ends a typing run of its own.
    QTest::qWait(20);
}

// Each case loads a document, acts, then undoes with Ctrl+Z until undo turns off. The list of
// texts seen must match the expected list, and the same number of Ctrl+Y must bring back the text
// as it was after the act.
TEST(TerInput, UndoStepsTable) {
    struct Case {
        const char* name;
        const char* doc;
        std::function<void(TerEditor&)> act;
        // The text after each undo step, until nothing is left to undo.
        std::vector<QString> afterEachUndo;
    } cases[] = {
        {"three words typed are three steps",
         "",
         [](TerEditor& e) { keys(e, "eins zwei drei"); },
         {"eins zwei ", "eins ", ""}},
        {"punctuation and blanks stay with the word before",
         "",
         [](TerEditor& e) { keys(e, "Hallo, Welt."); },
         {"Hallo, ", ""}},
        {"a paragraph end stays with the word before",
         "",
         [](TerEditor& e) {
             keys(e, "eins");
             // Return sits between "eins" and "zwei", and a single undo leaves "eins\n", so the
             // paragraph end belongs to the step of "eins".
             QTest::keyClick(&e, Qt::Key_Return);
             keys(e, "zwei");
         },
         {"eins\n", ""}},
        {"a caret move ends the run",
         "",
         [](TerEditor& e) {
             keys(e, "ab");
             // Left and then Right bring the caret back to the same place; the run ends anyway.
             QTest::keyClick(&e, Qt::Key_Left);
             QTest::keyClick(&e, Qt::Key_Right);
             keys(e, "cd");
         },
         {"ab", ""}},
        {"a format change ends the run",
         "",
         [](TerEditor& e) {
             keys(e, "ab");
             // Only two texts are expected. With bold on and no selection, the command makes no
             // undo step of its own, otherwise "ab" would appear twice.
             ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_BOLD));
             keys(e, "cd");
         },
         {"ab", ""}},
        {"a pause of a second ends the run",
         "",
         [](TerEditor& e) {
             keys(e, "ab");
             // Just over the one second that ends a typing run.
             QTest::qWait(1100);
             keys(e, "cd");
         },
         {"ab", ""}},
        {"backspaces in a row are one step",
         "",
         [](TerEditor& e) {
             // The three backspaces remove "def" and are undone together. Typing that leaves "abc
             // def", and then the two words typed are undone.
             keys(e, "abc def");
             for (int i = 0; i < 3; ++i)
                 QTest::keyClick(&e, Qt::Key_Backspace);
         },
         {"abc def", "abc ", ""}},
        {"blanks before the first word go with it",
         "Anfang",
         [](TerEditor& e) {
             // Undoing once gives "Anfang" and nothing more can be undone, so the loaded text is
             // no undo step. The blank before "neu" goes with "neu".
             TerSetCaretPos(&e, 6, -1, false);
             keys(e, " neu");
         },
         {"Anfang"}},
        {"a paste by key is one step",
         "",
         [](TerEditor& e) {
             keys(e, "ab ");
             QGuiApplication::clipboard()->setText("viele neue Worte\nin zwei Zeilen");
             QTest::keyClick(&e, Qt::Key_V, Qt::ControlModifier);
         },
         {"ab ", ""}},
        {"a paste command is one step",
         "x",
         [](TerEditor& e) {
             TerSetCaretPos(&e, 1, -1, false);
             QGuiApplication::clipboard()->setText(" viele neue Worte");
             ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_PASTE));
         },
         {"x"}},
        {"a completion replacing the typed start is one step",
         "",
         [](TerEditor& e) {
             keys(e, "Hal");
             // The replacement takes the typed "Hal" and writes "Hallo " in its place. One undo
             // gives back "Hal" and the next removes the typing.
             ASSERT_TRUE(TerReplaceRange(&e, "Hallo ", 0, 0, 2, true));
             TerSetCaretPos(&e, 6, -1, false);
         },
         {"Hal", ""}},
        {"a completion and its punctuation in one pass are one step",
         "",
         [](TerEditor& e) {
             keys(e, "Hal");
             ASSERT_TRUE(TerReplaceRange(&e, "Hallo", 0, 0, 2, true));
             TerSetCaretPos(&e, 5, -1, false);
             // Inserted at the caret in the same pass as the completion. A single undo takes both
             // the completion and ". " back to "Hal".
             ASSERT_TRUE(TerInsertTextAt(&e, ". ", -1, -1, true));
         },
         {"Hal", ""}},
        {"API edits of separate passes are separate steps",
         "",
         [](TerEditor& e) {
             ASSERT_TRUE(TerInsertTextAt(&e, "eins ", 0, -1, true));
             // Ends the pass, so the two inserts are expected as two steps and the first undo
             // leaves "eins ".
             letTheEventLoopRun();
             ASSERT_TRUE(TerInsertTextAt(&e, "zwei ", 5, -1, true));
         },
         {"eins ", ""}},
        {"typing after a completion is a step of its own",
         "",
         [](TerEditor& e) {
             keys(e, "Hal");
             ASSERT_TRUE(TerReplaceRange(&e, "Hallo ", 0, 0, 2, true));
             TerSetCaretPos(&e, 6, -1, false);
             // Without this pass ending, "du" would be expected to join the completion's step.
             // Here three steps come back: "Hallo ", "Hal", "".
             letTheEventLoopRun();
             keys(e, "du");
         },
         {"Hallo ", "Hal", ""}},
        {"a replace-all is one step",
         "alt und alt\nund alt",
         [](TerEditor& e) {
             std::string what = "alt";
             const unsigned find = TER_SEARCH_FORWARD_BASE | TER_SEARCH_FIND;
             // Each search goes forward from the given place and returns where "alt" was found, or
             // a negative number when there is none. The next search starts at at + 4, just past
             // the four letters of "neue" written over the match. In "alt und alt\nund alt" the
             // first match is at 0, and after "neue" the second is at 9.
             for (int at = TerSearchReplace(&e, what, "", find, 0, 0); at >= 0;
                  at = TerSearchReplace(&e, what, "", find, at + 4, 0)) {
                 std::string unused;
                 ASSERT_EQ(TerSearchReplace(&e, unused, "neue", TER_SEARCH_REPLACE, at, at + 2), 0);
             }
         },
         {"alt und alt\nund alt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShownEditor s;
        TerEditor& e = s.e;
        load(&e, c.doc);
        c.act(e);
        const QString done = text(e);
        std::vector<QString> seen;
        // Going by the expectations in this file, 0 means the command is available. The cap of two
        // extra steps keeps a loop from running forever when undo never turns off, and any extra
        // text still shows in the compare.
        while (TerGetCommandEnable(&e, TER_CMD_UNDO) == 0 && seen.size() < c.afterEachUndo.size() + 2) {
            QTest::keyClick(&e, Qt::Key_Z, Qt::ControlModifier);
            seen.push_back(text(e));
        }
        EXPECT_EQ(seen, c.afterEachUndo);
        // Redo takes the same steps forward again.
        for (size_t i = 0; i < seen.size(); ++i)
            QTest::keyClick(&e, Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(text(e), done);
        // After every step has been redone, redo is no longer available.
        EXPECT_NE(TerGetCommandEnable(&e, TER_CMD_REDO), 0);
    }
}

// Worked caret positions: "eins zwei " is 10 long after "drei" is undone. "Das Hal" is 7 long
// after the completion is undone. The bold selection ended at 9, even though the caret was moved
// to 0 before the undo.
TEST(TerInput, UndoPutsTheCaretWhereTheChangeWas) {
    struct Case {
        const char* name;
        const char* doc;
        std::function<void(TerEditor&)> act;
        int caretAfterUndo;
    } cases[] = {
        {"typing", "", [](TerEditor& e) { keys(e, "eins zwei drei"); }, 10},
        {"a completion", "",
         [](TerEditor& e) {
             keys(e, "Das Hal");
             ASSERT_TRUE(TerReplaceRange(&e, "Hallo ", 0, 4, 6, true));
             TerSetCaretPos(&e, 10, -1, false);
         },
         7},
        {"a command on a selection", "eins zwei",
         [](TerEditor& e) {
             TerSelectRange(&e, 5, -1, 9, -1, false);
             ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_BOLD));
             TerSetCaretPos(&e, 0, -1, false);
         },
         9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShownEditor s;
        TerEditor& e = s.e;
        load(&e, c.doc);
        c.act(e);
        QTest::keyClick(&e, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(caret(&e), c.caretAfterUndo);
    }
}

// The host's menu has shortcuts for undo and redo; in the engine window the window's own keys
// win, so that a step is never taken twice or not at all.
TEST(TerInput, UndoAndRedoKeysWorkInTheWindowBeforeAnyHostShortcut) {
    struct Case {
        QKeyCombination key;
        bool redo;
    } cases[] = {
        {QKeyCombination(Qt::ControlModifier, Qt::Key_Z), false},
        {QKeyCombination(Qt::ControlModifier, Qt::Key_Y), true},
        {QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key).toString().toStdString());
        QWidget frame;
        auto* layout = new QVBoxLayout(&frame);
        auto* e = new TerEditor;
        layout->addWidget(e);
        // Every host action counts its triggers. The count must stay 0, which shows that the
        // editor took each key before the frame's shortcuts saw it.
        int hostShortcuts = 0;
        for (const QKeySequence& k :
             {QKeySequence(Qt::ControlModifier | Qt::Key_Z), QKeySequence(Qt::ControlModifier | Qt::Key_Y),
              QKeySequence(Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Z)}) {
            auto* a = new QAction(&frame);
            a->setShortcut(k);
            QObject::connect(a, &QAction::triggered, [&] { ++hostShortcuts; });
            frame.addAction(a);
        }
        frame.resize(500, 400);
        ASSERT_TRUE(terinput::showActive(&frame));
        e->setFocus();
        QApplication::processEvents();
        load(e, "");
        keys(*e, "eins zwei");
        if (c.redo) {
            // The undo here is done by command, so that there is a step for the redo key to take.
            ASSERT_TRUE(TerExecuteCommand(e, TER_CMD_UNDO));
        }
        QTest::keyClick(e, c.key.key(), c.key.keyboardModifiers());
        EXPECT_EQ(text(*e), c.redo ? QString("eins zwei") : QString("eins "));
        EXPECT_EQ(hostShortcuts, 0);
    }
}

// ---- A new document ------------------------------------------------------------------------------

TEST(TerInput, ANewDocumentSetUpForItsPageHasNothingToUndo) {
    // Setting up a page after loading must not become undoable. Undo has to be off (not 0), a
    // Ctrl+Z must not mark the document modified, and typing afterwards must still be undoable.
    struct Case {
        const char* name;
        std::function<void(TerEditor*)> setUp;
    } cases[] = {
        {"margins", [](TerEditor* h) { TerSetPageMargins(h, 1000, 1000, 1200, 1200, false); }},
        {"orientation", [](TerEditor* h) { TerSetOrientation(h, 2, false); }},
        {"paper", [](TerEditor* h) { TerSetPaperSize(h, 0, 1, 0, 0, true); }},
        {"all three",
         [](TerEditor* h) {
             TerSetPageMargins(h, 1000, 1000, 1200, 1200, false);
             TerSetOrientation(h, 2, false);
             TerSetPaperSize(h, 0, 9, 0, 0, true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShownEditor s;
        TerEditor* h = &s.e;
        // The setup calls pass false or true as their last argument, so the test covers both
        // forms.
        load(h, "\r");
        c.setUp(h);
        TerSetModified(h, false);
        // Nonzero means there is nothing to undo, as the loop in the undo table shows.
        EXPECT_NE(TerGetCommandEnable(h, TER_CMD_UNDO), 0);
        QTest::keyClick(h, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_FALSE(h->document()->isModified());
        // Typing is undone as before.
        keys(*h, "Text");
        QTest::keyClick(h, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(text(*h), QString());
    }
}

TEST(TerInput, TheCaretInAnEmptyParagraphHasTheFontTypingWouldTake) {
    // An empty text, a single paragraph end, and a paragraph end after a word: each time the caret
    // stands in an empty paragraph.
    const char* const docs[] = {"", "\r", "eins\r"};
    for (const char* doc : docs) {
        SCOPED_TRACE(doc);
        ShownEditor s;
        TerEditor* h = &s.e;
        TerSetDefaultFont(h, QStringLiteral("DejaVu Sans"), 13, 0, TER_COLOR_AUTOMATIC, false);
        load(h, doc);
        // characterCount counts the closing paragraph end too, so one less is the last place the
        // caret can stand.
        TerSetCaretPos(h, int(h->document()->characterCount()) - 1, -1, false);
        QString face;
        int twips = 0;
        ASSERT_TRUE(TerGetFontProps(h, TerGetCurFontId(h), &face, &twips, nullptr));
        EXPECT_EQ(face, QStringLiteral("DejaVu Sans"));
        // Sizes come back in twips, 20 to a point: 13 pt is 260.
        EXPECT_EQ(twips, 13 * 20);
    }
}

// ---- Hyperlinks and tables ---------------------------------------------------------------------

QTextCharFormat formatAt(TerEditor& e, int pos) {
    // The model stores a font id per position; the id is turned back into a character format so
    // that link, colour and underline can be read.
    QTextCharFormat f;
    e.model()->charFormatOf(e.model()->fontIdAt(pos), &f);
    return f;
}

// Inserts a link to the address with the text at the caret through the command's dialog.
void insertLink(TerEditor& e, const QString& shown, const QString& target) {
    // The callback stands in for running the dialog: it fills the fields named "text" and "target"
    // and accepts. It captures the strings by reference, which holds only because it is removed
    // again before this function returns.
    TerDialogHost::setRunDialog([&](QDialog* d) {
        d->findChild<QLineEdit*>(QStringLiteral("text"))->setText(shown);
        d->findChild<QLineEdit*>(QStringLiteral("target"))->setText(target);
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(TerExecuteCommand(&e, TER_CMD_INSERT_HYPERLINK));
    TerDialogHost::setRunDialog(nullptr);
}

TEST(TerInput, TextTypedAfterAHyperlinkIsPlainText) {
    const QString url = QStringLiteral("https://example.org/");
    struct Case {
        const char* name;
        const char* before; // the document; the link goes in after its first word
        std::function<void(TerEditor&)> then;
        int checkAt; // a character of the typed text
        bool linked; // whether it belongs to the link
    } cases[] = {
        {"typed on at its end", "Siehe", [](TerEditor& e) { keys(e, "xy"); }, 9, false},
        {"typed after Enter", "Siehe",
         [](TerEditor& e) {
             QTest::keyClick(&e, Qt::Key_Return);
             keys(e, "xy");
         },
         10, false},
        {"typed at its end before more text", "Siehe dort", [](TerEditor& e) { keys(e, "xy"); }, 9, false},
        {"typed inside it", "Siehe",
         [](TerEditor& e) {
             // Between "Li" and "nk": text typed here is expected to join the link.
             TerSetCaretPos(&e, 7, -1, false);
             keys(e, "xy");
         },
         7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShownEditor s;
        TerEditor& e = s.e;
        load(&e, c.before);
        // Position 5 is right after "Siehe". Inserting "Link" there makes positions 5 to 8 the
        // link, and the caret is then put at 9, the link's end.
        TerSetCaretPos(&e, 5, -1, false);
        // In "Siehe dort" the link makes "SieheLink dort", so 9 is still the link's end, with "
        // dort" after it.
        insertLink(e, QStringLiteral("Link"), url); // "SieheLink"
        TerSetCaretPos(&e, 9, -1, false);
        c.then(e);
        const QTextCharFormat f = formatAt(e, c.checkAt);
        EXPECT_EQ(f.isAnchor(), c.linked);
        EXPECT_EQ(f.stringProperty(TerProperty::LinkTarget), c.linked ? url : QString());
        // Plain text looks like the text before the link: no link colour, no underline.
        EXPECT_EQ(f.fontUnderline(), c.linked);
        // Blue with an underline is the link's look, and only text inside the link should carry
        // it.
        EXPECT_EQ(f.foreground().color() == QColor(0, 0, 255), c.linked);
        // The link itself is untouched.
        EXPECT_EQ(formatAt(e, 6).stringProperty(TerProperty::LinkTarget), url);
    }
}

// Worked moves in the 2 by 2 table: Tab goes along a row and then to the next row. In the last
// cell, 1,1, it adds a third row and goes to 2,0. Shift+Tab goes back, and does nothing in cell
// 0,0. Ctrl+Tab writes a tab into the cell and stays.
TEST(TerInput, TabAndShiftTabMoveBetweenTableCells) {
    struct Case {
        const char* name;
        int startRow, startColumn;
        QKeyCombination key;
        int row, column;      // where the caret goes
        int rows;             // rows afterwards
        const char* cellText; // what the cell left holds
    } cases[] = {
        {"Tab to the next cell", 0, 0, QKeyCombination(Qt::Key_Tab), 0, 1, 2, ""},
        {"Tab at a row end to the next row", 0, 1, QKeyCombination(Qt::Key_Tab), 1, 0, 2, ""},
        {"Tab in the last cell adds a row", 1, 1, QKeyCombination(Qt::Key_Tab), 2, 0, 3, ""},
        {"Shift+Tab to the previous cell", 1, 0, QKeyCombination(Qt::ShiftModifier, Qt::Key_Backtab), 0, 1, 2,
         ""},
        {"Shift+Tab in the first cell stays", 0, 0, QKeyCombination(Qt::ShiftModifier, Qt::Key_Backtab), 0, 0,
         2, ""},
        {"Ctrl+Tab types a tab", 0, 1, QKeyCombination(Qt::ControlModifier, Qt::Key_Tab), 0, 1, 2, "\t"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShownEditor s;
        TerEditor& e = s.e;
        load(&e, "");
        // The table is placed at the caret, and the caret ends up inside it, which is how the next
        // line finds it.
        ASSERT_TRUE(TerInsertTable(&e, 2, 2, false));
        QTextTable* t = e.textCursor().currentTable();
        ASSERT_NE(t, nullptr);
        e.setTextCursor(t->cellAt(c.startRow, c.startColumn).firstCursorPosition(), false);
        QTest::keyClick(&e, c.key.key(), c.key.keyboardModifiers());
        const QTextCursor now = e.textCursor();
        ASSERT_EQ(now.currentTable(), t);
        EXPECT_EQ(t->cellAt(now).row(), c.row);
        EXPECT_EQ(t->cellAt(now).column(), c.column);
        EXPECT_EQ(t->rows(), c.rows);
        // Reads the whole start cell, from its first to its last position. It must be empty after
        // a move and hold a tab after Ctrl+Tab.
        QTextCursor cell = t->cellAt(c.startRow, c.startColumn).firstCursorPosition();
        cell.setPosition(t->cellAt(c.startRow, c.startColumn).lastPosition(), QTextCursor::KeepAnchor);
        EXPECT_EQ(cell.selectedText(), QString::fromLatin1(c.cellText));
    }
    // Outside a table Tab stays a tab.
    ShownEditor s;
    load(&s.e, "ab");
    // Between "a" and "b", so the tab shows up inside the text.
    TerSetCaretPos(&s.e, 1, -1, false);
    QTest::keyClick(&s.e, Qt::Key_Tab);
    EXPECT_EQ(text(s.e), QStringLiteral("a\tb"));
}

// ---- The page on the desk ------------------------------------------------------------------------

QImage grabViewport(TerEditor& e) {
    // Events are processed first so that pending layout and painting reach the grab. RGB32 pixels
    // are opaque, so they compare equal with qRgb values.
    QApplication::processEvents();
    return e.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

TEST(TerInput, NoFocusFrameAroundTheText) {
    ShownEditor s;
    TerEditor& e = s.e;
    load(&e, "Eine Zeile Text");
    TerSetPageMode(&e, 0);
    TerSetWorkspaceColor(&e, 0xFFFFFF);
    TerSetCaretPos(&e, 0, -1, false);
    ASSERT_TRUE(e.textItem()->hasFocus());
    // The text ends within the first 40 pixels; everything below and right of it is bare.
    int x = 0, y = 0;
    // Column 15 is the end of "Eine Zeile Text". x is where the text stops on the right, and the
    // caret height gives the bottom of its line.
    TerLineColToPoint(&e, 1, 0, 15, &x, &y);
    const int textBottom = y + TerGetCaretHeight(&e);
    ASSERT_LT(textBottom, 60);
    const QImage img = grabViewport(e);
    int marks = 0;
    // Any pixel that is not white below the line (with 2 pixels to spare) or right of the text
    // (with 4 pixels to spare) is counted. The caret stands at 0, left of both regions.
    for (int row = textBottom + 2; row < img.height(); ++row)
        for (int col = 0; col < img.width(); ++col)
            if (img.pixel(col, row) != qRgb(255, 255, 255)) ++marks;
    for (int row = 0; row < textBottom; ++row)
        for (int col = x + 4; col < img.width(); ++col)
            if (img.pixel(col, row) != qRgb(255, 255, 255)) ++marks;
    EXPECT_EQ(marks, 0);
}

TEST(TerInput, PageViewShowsAPageWithAnEvenBorderAndAShadowOnTheDesk) {
    ShownEditor s(QSize(640, 560));
    TerEditor& e = s.e;
    load(&e, "Text auf der Seite");
    TerSetPageMode(&e, 1);
    TerSetPageViewOption(&e, 1);
    TerSetViewColors(&e, 0xF0F0F0, 0xA0A0A0);
    const QRgb desk = qRgb(0x90, 0x90, 0x90);
    TerSetWorkspaceColor(&e, 0x909090);
    TerSetZoom(&e, 40);
    TerSetCaretPos(&e, 0, -1, false);
    ASSERT_TRUE(e.textItem()->hasFocus());
    const QImage img = grabViewport(e);
    // The page: the text item's top left corner and the page size.
    const TerEditor::PageRecord& rec = e.pageRecord();
    const QPointF corner = e.textItem()->sceneBoundingRect().topLeft();
    // 15 twips make one pixel at 96 dots per inch (1440 / 96). mapFromScene then applies the 40 %
    // zoom.
    const QRect page =
        e.mapFromScene(QRectF(corner, QSizeF(rec.widthTwips / 15.0, rec.heightTwips / 15.0))).boundingRect();
    // 3 pixels of room on the left and top, and 14 pixels on the right and bottom, so that the
    // shadow checks further down stay inside the image.
    ASSERT_TRUE(img.rect().contains(page.adjusted(-3, -3, 14, 14))) << page.width() << "x" << page.height();
    const QPoint mid = page.center();
    const QRgb white = qRgb(255, 255, 255);
    // From the middle of the page out to the first pixel that is no paper: the border.
    auto edge = [&](int dx, int dy) {
        // The walk starts 20 pixels below the page's middle, so it misses the line of text. Upward
        // and downward walks also start 60 pixels to the right of the middle. Each walk stops at
        // the first pixel that is not white, or at the image's edge.
        QPoint p = mid + QPoint(0, 20); // below the line of text
        if (dy != 0) p.setX(mid.x() + 60);
        while (img.rect().contains(p) && img.pixel(p) == white)
            p += QPoint(dx, dy);
        return p;
    };
    const QPoint left = edge(-1, 0), right = edge(1, 0), top = edge(0, -1), bottom = edge(0, 1);
    // The border colour is taken from the right side; the other three sides must match it and the
    // desk must not.
    const QRgb border = img.pixel(right);
    EXPECT_NE(border, desk);
    EXPECT_EQ(img.pixel(left), border);
    EXPECT_EQ(img.pixel(top), border);
    EXPECT_EQ(img.pixel(bottom), border);
    // One line all along each side, without gaps or dashes.
    int uneven = 0;
    // Between the corners, every pixel on the left, right, top and bottom lines must have the
    // border's colour.
    for (int row = top.y() + 1; row < bottom.y(); ++row)
        uneven += (img.pixel(left.x(), row) != border) + (img.pixel(right.x(), row) != border);
    for (int col = left.x() + 1; col < right.x(); ++col)
        uneven += (img.pixel(col, top.y()) != border) + (img.pixel(col, bottom.y()) != border);
    EXPECT_EQ(uneven, 0);
    // The shadow falls right and below, darker than the desk; left and above there is desk.
    auto darker = [&](QPoint p) { return qGray(img.pixel(p)) < qGray(desk); };
    EXPECT_TRUE(darker(right + QPoint(2, 0)));
    EXPECT_TRUE(darker(bottom + QPoint(0, 2)));
    EXPECT_EQ(img.pixel(left - QPoint(2, 0)), desk);
    EXPECT_EQ(img.pixel(top - QPoint(0, 2)), desk);
    // The shadow fades out into the desk.
    EXPECT_EQ(img.pixel(right + QPoint(12, 0)), desk);
}

} // namespace
