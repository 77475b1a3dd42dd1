// Tracked changes in the engine window: while tracking is on, typing, deleting, cutting, pasting,
// replacing and the API's edits keep their changes with author and time; the commands move
// between the changes and accept or reject them; undo takes back one action at a time.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <string>

#include "formats/revisionmarks.h"
#include "terapi.h"
#include "terinput.h"
#include "termodel.h"
#include "terprint.h"
#include "tertrack.h"
#include "trackmarks.h"

namespace {

// One fixed time is given to every tracker, so the times stored on changes can be compared exactly
// with packTime of this value.
const QDateTime kTime(QDate(2026, 12, 15), QTime(9, 30));

// The text with its changes: [+author:text] inserted, [-author:text] deleted, "|" between
// paragraphs.
QString marks(const QTextDocument* doc) {
    // Times are left out, so the expected strings in the tests hold only the change kind, the
    // author and the text.
    return trackmarks::marks(doc);
}

// Test fixture: an 800 by 400 editor made active and loaded with the given text, with a fixed
// author and time on its tracker. The track command is a toggle, so with on false tracking stays
// off, and a test that runs the command once then turns it on.
struct Tracked {
    TerEditor e;
    // The text is loaded before tracking is switched on, and the tests expect it to read without
    // marks.
    explicit Tracked(const char* text, bool on = true) {
        e.resize(800, 400);
        EXPECT_TRUE(terinput::showActive(&e));
        EXPECT_TRUE(TerSetDocumentBuffer(&e, QByteArray(text), "", 0));
        // The tracker is reached through the editor's model. Author and time set here apply to
        // every later edit until a test sets another author.
        TerTrack* t = TerTrack::of(e.model());
        t->setAuthor("Anna");
        t->setFixedTime(kTime);
        if (on) {
            EXPECT_TRUE(TerExecuteCommand(&e, TER_CMD_TRACK_CHANGES));
        }
    }
    // Converted to std::string so EXPECT_EQ can compare it with the plain C strings in the case
    // tables.
    std::string marks() const { return ::marks(e.document()).toStdString(); }
    // Positions count characters across the whole document, paragraph separators included. In "Das
    // Haus\nist alt", position 9 is the start of "ist".
    void caret(int pos) { TerSetCaretPos(&e, pos, -1, false); }
    // Selects the characters from `from` up to `to`. In "Das Haus ist alt", select(13, 16) covers
    // "alt".
    void select(int from, int to) { TerSelectRange(&e, from, -1, to, -1, false); }
    void key(int k, const QString& text = QString(), Qt::KeyboardModifiers mods = Qt::NoModifier) {
        terinput::key(&e, k, text, mods);
    }
    void type(const QString& text) { terinput::type(&e, text); }
    // Reads the position from the editor's QTextCursor, in the same numbering that caret() takes.
    int caretPos() const { return e.textCursor().position(); }
};

// A document with one deletion and one insertion by Anna, read from RTF.
constexpr const char* kChanged =
    "{\\rtf1\\ansi{\\*\\revtbl {Unknown;}{Anna;}}Das {\\deleted\\revauthdel1 alte }"
    "{\\revised\\revauth1 neue }Haus\\par}";

} // namespace

// In these tests, 0 from TerGetCommandEnable goes with a command that can run, and non-zero with
// one that cannot. TerGetCommandCheck reads 8 while tracking is on and 0 while it is off.
TEST(TerTrack, CommandStatesFollowTheSwitchAndTheChanges) {
    Tracked t("Das Haus", false);
    EXPECT_EQ(TerGetCommandEnable(&t.e, TER_CMD_TRACK_CHANGES), 0);
    EXPECT_EQ(TerGetCommandCheck(&t.e, TER_CMD_TRACK_CHANGES), 0);
    // While the document holds no change, none of the six review commands can run.
    for (int cmd : {TER_CMD_NEXT_CHANGE, TER_CMD_PREVIOUS_CHANGE, TER_CMD_ACCEPT_CHANGE,
                    TER_CMD_REJECT_CHANGE, TER_CMD_ACCEPT_ALL_CHANGES, TER_CMD_REJECT_ALL_CHANGES})
        EXPECT_NE(TerGetCommandEnable(&t.e, cmd), 0) << cmd;
    ASSERT_TRUE(TerExecuteCommand(&t.e, TER_CMD_TRACK_CHANGES));
    EXPECT_EQ(TerGetCommandCheck(&t.e, TER_CMD_TRACK_CHANGES), 8);
    t.caret(4);
    // "kleine " becomes one insertion at 4..11, and that one change makes all six commands
    // available.
    t.type("kleine ");
    for (int cmd : {TER_CMD_NEXT_CHANGE, TER_CMD_PREVIOUS_CHANGE, TER_CMD_ACCEPT_ALL_CHANGES,
                    TER_CMD_REJECT_ALL_CHANGES, TER_CMD_ACCEPT_CHANGE, TER_CMD_REJECT_CHANGE})
        EXPECT_EQ(TerGetCommandEnable(&t.e, cmd), 0) << cmd;
    // Outside any change there is nothing to accept or reject at the caret.
    t.caret(0);
    EXPECT_NE(TerGetCommandEnable(&t.e, TER_CMD_ACCEPT_CHANGE), 0);
    EXPECT_NE(TerGetCommandEnable(&t.e, TER_CMD_REJECT_CHANGE), 0);
    // The same command switches tracking off again.
    ASSERT_TRUE(TerExecuteCommand(&t.e, TER_CMD_TRACK_CHANGES));
    EXPECT_EQ(TerGetCommandCheck(&t.e, TER_CMD_TRACK_CHANGES), 0);
}

// Each case starts from a fresh "Das Haus ist alt" with tracking on. A caret of -1 skips the caret
// check.
TEST(TerTrack, EditsAreKeptAsChanges) {
    struct Case {
        const char* name;
        std::function<void(Tracked&)> edit;
        const char* result;
        int caret;
    } cases[] = {
        {"typing",
         [](Tracked& t) {
             t.caret(4);
             // Five characters are inserted, so the caret ends at 4 + 5 = 9.
             t.type("neue ");
         },
         "Das [+Anna:neue ]Haus ist alt", 9},
        {"backspace",
         [](Tracked& t) {
             // The caret at 8 sits after "Haus". Each backspace marks one character as deleted
             // instead of removing it, and moves the caret before it, so the caret ends at 6.
             t.caret(8);
             t.key(Qt::Key_Backspace);
             t.key(Qt::Key_Backspace);
         },
         "Das Ha[-Anna:us] ist alt", 6},
        {"backspace steps over deleted text",
         [](Tracked& t) {
             // After the first backspace the caret is at 7. Setting it back to 8, after the
             // deleted "s", makes the next backspace step over that character and mark "u", which
             // gives the same result as two backspaces in a row.
             t.caret(8);
             t.key(Qt::Key_Backspace);
             t.caret(8);
             t.key(Qt::Key_Backspace);
         },
         "Das Ha[-Anna:us] ist alt", 6},
        {"delete",
         [](Tracked& t) {
             // Each Delete marks one character and moves the caret past it, so four presses leave
             // the caret at 4.
             t.caret(0);
             for (int i = 0; i < 4; ++i)
                 t.key(Qt::Key_Delete);
         },
         "[-Anna:Das ]Haus ist alt", 4},
        {"deleting an own insertion removes it",
         [](Tracked& t) {
             // The backspace removes "y" outright because it belongs to the current author's own
             // insertion. Only "x" stays marked, and the caret is at 5.
             t.caret(4);
             t.type("xy");
             t.key(Qt::Key_Backspace);
         },
         "Das [+Anna:x]Haus ist alt", 5},
        {"typing over a selection",
         [](Tracked& t) {
             // "alt" is marked deleted and "neu" is inserted after it. The caret ends at 16 + 3 =
             // 19.
             t.select(13, 16);
             t.type("neu");
         },
         "Das Haus ist [-Anna:alt][+Anna:neu]", 19},
        {"delete key on a selection",
         [](Tracked& t) {
             // A deleted selection stays in the text, so the caret ends at its end, 9.
             t.select(4, 9);
             t.key(Qt::Key_Delete);
         },
         "Das [-Anna:Haus ]ist alt", 9},
        {"word deleted backwards",
         [](Tracked& t) {
             // Ctrl+Backspace from 8 marks the whole word "Haus" and puts the caret at its start,
             // 4.
             t.caret(8);
             t.key(Qt::Key_Backspace, {}, Qt::ControlModifier);
         },
         "Das [-Anna:Haus] ist alt", 4},
        {"input method text",
         [](Tracked& t) {
             t.select(0, 3);
             // A commit string sent with an input method event replaces the selected "Das". The
             // caret ends at 3 deleted + 3 inserted = 6.
             QInputMethodEvent ev(QString(), {});
             ev.setCommitString("Ein");
             QApplication::sendEvent(&t.e, &ev);
         },
         "[-Anna:Das][+Anna:Ein] Haus ist alt", 6},
        {"overwriting",
         [](Tracked& t) {
             // The test expects this toggle to switch the editor to overwriting, so the typed "M"
             // marks "H" deleted and is inserted after it.
             ASSERT_TRUE(TerExecuteCommand(&t.e, TER_CMD_INSERT_MODE));
             t.caret(4);
             t.type("M");
         },
         "Das [-Anna:H][+Anna:M]aus ist alt", 6},
        {"pasting over a selection with the keys",
         [](Tracked& t) {
             QApplication::clipboard()->setText("neu");
             // Events are processed so that the clipboard holds the new text before Ctrl+V reads
             // it.
             QApplication::processEvents();
             t.select(13, 16);
             t.key(Qt::Key_V, {}, Qt::ControlModifier);
         },
         "Das Haus ist [-Anna:alt][+Anna:neu]", 19},
        {"dropping text from elsewhere",
         [](Tracked& t) {
             QPoint p;
             int h = 0;
             // Gives the point and the line height of position 4. Dropping half a line below that
             // point lands inside the line, between "Das " and "Haus".
             ASSERT_TRUE(t.e.positionToClient(4, &p, &h, nullptr));
             terinput::dropText(t.e.viewport(), p + QPoint(0, h / 2), "zz");
         },
         "Das [+Anna:zz]Haus ist alt", -1},
        {"the API replaces", [](Tracked& t) { TerReplaceRange(&t.e, "Hof", 0, 4, 7, false); },
         "Das [+Anna:Hof][-Anna:Haus] ist alt", -1},
        {"the API inserts", [](Tracked& t) { TerInsertTextAt(&t.e, "sehr ", 13, -1, false); },
         "Das Haus ist [+Anna:sehr ]alt", -1},
        {"another writer's insertion is deleted as a change",
         [](Tracked& t) {
             // Text inserted under one author and then deleted under another is not removed. It
             // keeps both marks, and the caret moves before it, to 4.
             TerTrack::of(t.e.model())->setAuthor("Bert");
             t.caret(4);
             t.type("x");
             TerTrack::of(t.e.model())->setAuthor("Anna");
             t.key(Qt::Key_Backspace);
         },
         "Das [+Bert-Anna:x]Haus ist alt", 4},
        {"switched off, typing beside a change is plain text",
         [](Tracked& t) {
             // With tracking off, "y" is plain text. Position 10 is after "Haus" (x=4, y=5, H=6 …
             // s=9), and the backspace there removes "s" outright, so the caret ends at 9.
             t.caret(4);
             t.type("x");
             ASSERT_TRUE(TerExecuteCommand(&t.e, TER_CMD_TRACK_CHANGES));
             t.type("y");
             t.caret(10);
             t.key(Qt::Key_Backspace);
         },
         "Das [+Anna:x]yHau ist alt", 9},
    };
    for (const Case& c : cases) {
        Tracked t("Das Haus ist alt");
        c.edit(t);
        EXPECT_EQ(t.marks(), c.result) << c.name;
        if (c.caret >= 0) {
            EXPECT_EQ(t.caretPos(), c.caret) << c.name;
        }
    }
}

TEST(TerTrack, ChangesCarryAuthorAndTime) {
    Tracked t("Das Haus");
    t.caret(4);
    t.type("neue ");
    // End and then backspace mark the last character, "s", as deleted, so the first paragraph
    // holds one insertion and one deletion.
    t.key(Qt::Key_End);
    t.key(Qt::Key_Backspace);
    const QTextBlock b = t.e.document()->begin();
    QTextCharFormat ins, del;
    // Each fragment of the first paragraph is checked, and the format of the last inserted and the
    // last deleted fragment is kept.
    for (auto it = b.begin(); !it.atEnd(); ++it) {
        if (RevisionMarks::isInserted(it.fragment().charFormat())) ins = it.fragment().charFormat();
        if (RevisionMarks::isDeleted(it.fragment().charFormat())) del = it.fragment().charFormat();
    }
    // Times are stored as packed integers. Unpacking the deletion's value gives back kTime
    // exactly.
    EXPECT_EQ(ins.intProperty(TerProperty::RevisionInsertTime), RevisionMarks::packTime(kTime));
    EXPECT_EQ(del.intProperty(TerProperty::RevisionDeleteTime), RevisionMarks::packTime(kTime));
    EXPECT_EQ(RevisionMarks::unpackTime(del.intProperty(TerProperty::RevisionDeleteTime)), kTime);
    EXPECT_FALSE(TerTrack::systemUserName().isEmpty());
}

TEST(TerTrack, CutAndPasteAreChanges) {
    Tracked t("Das Haus ist alt");
    t.select(4, 9);
    // The cut puts "Haus " on the clipboard, yet the text stays in the document, marked deleted.
    ASSERT_TRUE(TerExecuteCommand(&t.e, TER_CMD_CUT));
    EXPECT_EQ(QApplication::clipboard()->text(), "Haus ");
    EXPECT_EQ(t.marks(), "Das [-Anna:Haus ]ist alt");
    // The end of the text is still 16, because the cut text has not left the document.
    t.caret(16);
    ASSERT_TRUE(TerExecuteCommand(&t.e, TER_CMD_PASTE));
    EXPECT_EQ(t.marks(), "Das [-Anna:Haus ]ist alt[+Anna:Haus ]");
    // Pasting over a selection keeps what it replaces.
    t.select(0, 3);
    ASSERT_TRUE(TerExecuteCommand(&t.e, TER_CMD_PASTE));
    EXPECT_EQ(t.marks(), "[-Anna:Das][+Anna:Haus ] [-Anna:Haus ]ist alt[+Anna:Haus ]");
}

// Typing "neue" is taken back as one step, and so is the deletion that follows it.
TEST(TerTrack, UndoTakesBackOneActionAtATime) {
    Tracked t("Das Haus ist alt");
    t.caret(4);
    t.type("neue");
    // "alt" now lies at 17..20, shifted by the 4 characters of the insertion.
    t.select(17, 20);
    t.key(Qt::Key_Delete);
    ASSERT_EQ(t.marks(), "Das [+Anna:neue]Haus ist [-Anna:alt]");
    ASSERT_TRUE(TerExecuteCommand(&t.e, TER_CMD_UNDO));
    EXPECT_EQ(t.marks(), "Das [+Anna:neue]Haus ist alt");
    ASSERT_TRUE(TerExecuteCommand(&t.e, TER_CMD_UNDO));
    EXPECT_EQ(t.marks(), "Das Haus ist alt");
    ASSERT_TRUE(TerExecuteCommand(&t.e, TER_CMD_REDO));
    EXPECT_EQ(t.marks(), "Das [+Anna:neue]Haus ist alt");
}

// In kChanged, "alte " at 4..9 is deleted and "neue " at 9..14 is inserted. Caret 5 lies inside
// the deletion and 11 inside the insertion.
TEST(TerTrack, ChangesAreAcceptedAndRejected) {
    struct Case {
        const char* name;
        int caret;
        int cmd;
        const char* result;
    } cases[] = {
        {"accept all", 0, TER_CMD_ACCEPT_ALL_CHANGES, "Das neue Haus"},
        {"reject all", 0, TER_CMD_REJECT_ALL_CHANGES, "Das alte Haus"},
        {"accept a deletion", 5, TER_CMD_ACCEPT_CHANGE, "Das [+Anna:neue ]Haus"},
        {"reject a deletion", 5, TER_CMD_REJECT_CHANGE, "Das alte [+Anna:neue ]Haus"},
        {"accept an insertion", 11, TER_CMD_ACCEPT_CHANGE, "Das [-Anna:alte ]neue Haus"},
        {"reject an insertion", 11, TER_CMD_REJECT_CHANGE, "Das [-Anna:alte ]Haus"},
    };
    for (const Case& c : cases) {
        Tracked t(kChanged, false);
        const std::string before = t.marks();
        ASSERT_EQ(before, "Das [-Anna:alte ][+Anna:neue ]Haus");
        t.caret(c.caret);
        // Each decision at the caret can be made there, and a single undo takes it back.
        EXPECT_EQ(TerGetCommandEnable(&t.e, c.cmd), 0) << c.name;
        ASSERT_TRUE(TerExecuteCommand(&t.e, c.cmd)) << c.name;
        EXPECT_EQ(t.marks(), c.result) << c.name;
        ASSERT_TRUE(TerExecuteCommand(&t.e, TER_CMD_UNDO)) << c.name;
        EXPECT_EQ(t.marks(), before) << c.name;
    }
}

TEST(TerTrack, NextAndPreviousSelectTheChanges) {
    Tracked t(kChanged, false);
    auto selection = [&] {
        const QTextCursor c = t.e.textCursor();
        return std::make_pair(c.selectionStart(), c.selectionEnd());
    };
    t.caret(0);
    ASSERT_TRUE(TerExecuteCommand(&t.e, TER_CMD_NEXT_CHANGE));
    // The first change after position 0 is the deletion "alte " at 4..9, selected whole.
    EXPECT_EQ(selection(), std::make_pair(4, 9));
    ASSERT_TRUE(TerExecuteCommand(&t.e, TER_CMD_NEXT_CHANGE));
    EXPECT_EQ(selection(), std::make_pair(9, 14));
    // Past the last change, the search goes on from the start.
    ASSERT_TRUE(TerExecuteCommand(&t.e, TER_CMD_NEXT_CHANGE));
    EXPECT_EQ(selection(), std::make_pair(4, 9));
    // Searching back from the end of the document finds the insertion at 9..14.
    t.caret(t.e.model()->endPosition());
    ASSERT_TRUE(TerExecuteCommand(&t.e, TER_CMD_PREVIOUS_CHANGE));
    EXPECT_EQ(selection(), std::make_pair(9, 14));
    // From inside a change, the previous one is the one before it.
    t.caret(11);
    ASSERT_TRUE(TerExecuteCommand(&t.e, TER_CMD_PREVIOUS_CHANGE));
    EXPECT_EQ(selection(), std::make_pair(4, 9));
    // A selected change is accepted as a whole.
    ASSERT_TRUE(TerExecuteCommand(&t.e, TER_CMD_ACCEPT_CHANGE));
    EXPECT_EQ(t.marks(), "Das [+Anna:neue ]Haus");
}

TEST(TerTrack, DeletedTextIsShownStruckOutAndLeftOutOfTheCurrentText) {
    Tracked t(kChanged, false);
    // Must succeed before the layout's format ranges are read.
    ASSERT_TRUE(terinput::settleSpelling(t.e));
    const QTextBlock b = t.e.document()->begin();
    bool struck = false, underlined = false;
    // The deletion at 4..9 is struck out and the insertion at 9..14 is underlined, each by a
    // layout format range of its own.
    for (const QTextLayout::FormatRange& r : b.layout()->formats()) {
        if (r.start == 4 && r.length == 5 && r.format.fontStrikeOut()) struck = true;
        if (r.start == 9 && r.length == 5 && r.format.fontUnderline()) underlined = true;
    }
    EXPECT_TRUE(struck);
    EXPECT_TRUE(underlined);
    // The typing assistance, the error scan and the user dictionary read deleted text as hidden.
    unsigned style = 0;
    // Position 5 lies in the deleted "alte " and reads as hidden. Position 10 lies in the inserted
    // "neue " and does not.
    ASSERT_TRUE(TerGetFontStyle(&t.e, t.e.model()->fontIdAt(5), 0, 0, &style));
    EXPECT_NE(style & TER_STYLE_HIDDEN, 0u);
    ASSERT_TRUE(TerGetFontStyle(&t.e, t.e.model()->fontIdAt(10), 0, 0, &style));
    EXPECT_EQ(style & TER_STYLE_HIDDEN, 0u);
    // Positions stay as they are: the deleted text is still in the line.
    std::string line;
    ASSERT_GT(t.e.model()->lineText(0, &line, nullptr), 0);
    EXPECT_EQ(line.substr(0, 18), "Das alte neue Haus");
}

TEST(TerTrack, SearchPassesOverDeletedTextAndReplacingGoesOn) {
    // As the replace dialog does it: each search starts after the text just written. A
    // replacement that holds what it replaces must not be met again, nor the deleted old text.
    Tracked t("a b a");
    // p is the position the next search starts from, as in the replace dialog.
    int p = 0, replaced = 0;
    // The guard caps the loop at 10 rounds in case a search keeps finding a match.
    for (int guard = 0; guard < 10; ++guard) {
        std::string what = "a";
        const int r = TerSearchReplace(&t.e, what, std::string(), TER_SEARCH_FIND, p, 0);
        if (r < 0) break;
        std::string unused;
        // Writing "aa" at r inserts it before the old "a", which is kept as deleted. p = r + 2
        // starts the next search at that deleted "a". From 0 this gives aa(0-1) a-deleted(2) " b "
        // a(6); the search from 2 passes over position 2 and finds 6, and the search from 8 finds
        // nothing.
        ASSERT_EQ(TerSearchReplace(&t.e, unused, "aa", TER_SEARCH_REPLACE, r, r), 0);
        ++replaced;
        p = r + 2;
    }
    EXPECT_EQ(replaced, 2);
    EXPECT_EQ(t.marks(), "[+Anna:aa][-Anna:a] b [+Anna:aa][-Anna:a]");
    // Deleted text is not found, the text shown as current is.
    std::string what = "aa";
    EXPECT_EQ(TerSearchReplace(&t.e, what, std::string(), TER_SEARCH_FIND, 0, 0), 0);
    what = "a b";
    // "a b" is not found, since in the current text "aa b aa" no "a" is followed by " b".
    EXPECT_EQ(TerSearchReplace(&t.e, what, std::string(), TER_SEARCH_FIND, 0, 0), -1);
}

TEST(TerTrack, RejectingEverythingGivesTheTextBack) {
    // Random edits at random places by two writers: rejecting all changes gives back the text as
    // it was, accepting them all leaves no mark.
    const QString original =
        QString::fromUtf8("Das Haus ist alt und gro\xC3\x9F.\nDer Garten hinter dem Haus ist gr\xC3\xBCn.");
    // Four fixed seeds make every run repeat the same edits.
    for (unsigned seed = 1; seed <= 4; ++seed) {
        Tracked t(original.toUtf8().constData());
        std::mt19937 rng(seed);
        // Gives a number from 0 to n-1. n is taken as at least 1, so pick(0) returns 0 instead of
        // dividing by zero.
        auto pick = [&](int n) { return int(rng() % unsigned(std::max(n, 1))); };
        for (int step = 0; step < 60; ++step) {
            // One step in three is made as a second author, so that changes by two authors meet.
            TerTrack::of(t.e.model())->setAuthor(pick(3) == 0 ? "Bert" : "Anna");
            const int end = t.e.model()->endPosition();
            // Both positions lie anywhere from 0 to the end, inclusive.
            const int a = pick(end + 1), b = pick(end + 1);
            // Seven choices: 0 types, 6 starts a new paragraph, 1 and 2 delete one character, 3
            // types over a selection, 4 deletes a selection, and 5 deletes a word backwards.
            switch (pick(7)) {
            case 0:
                t.caret(a);
                t.type(pick(2) ? "neu " : QString::fromUtf8("\xC3\xBC"));
                break;
            case 6:
                t.caret(a);
                t.key(Qt::Key_Return, "\r");
                break;
            case 1:
                t.caret(a);
                t.key(Qt::Key_Backspace);
                break;
            case 2:
                t.caret(a);
                t.key(Qt::Key_Delete);
                break;
            case 3:
                t.select(std::min(a, b), std::max(a, b));
                t.type("x");
                break;
            case 4:
                t.select(std::min(a, b), std::max(a, b));
                t.key(Qt::Key_Delete);
                break;
            default:
                t.caret(a);
                t.key(Qt::Key_Backspace, {}, Qt::ControlModifier);
                break;
            }
        }
        // The text as it now reads: everything but the deleted text and paragraph ends.
        std::string current;
        // Rebuilds in marks() notation what accepting everything must leave: each fragment that is
        // not deleted, and "|" after each paragraph whose end is not marked deleted.
        for (QTextBlock b = t.e.document()->begin(); b.isValid(); b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (!RevisionMarks::isDeleted(it.fragment().charFormat()))
                    current += it.fragment().text().toStdString();
            if (b.next().isValid() && !RevisionMarks::isEndDeleted(b.blockFormat())) current += "|";
        }
        // Tracking is switched off before the review commands are run.
        ASSERT_TRUE(TerExecuteCommand(&t.e, TER_CMD_TRACK_CHANGES));
        ASSERT_EQ(TerGetCommandEnable(&t.e, TER_CMD_REJECT_ALL_CHANGES), 0) << seed;
        ASSERT_TRUE(TerExecuteCommand(&t.e, TER_CMD_REJECT_ALL_CHANGES)) << seed;
        // Rejecting all restores the original text, and with it the original paragraph break.
        EXPECT_EQ(t.e.document()->toPlainText().toStdString(), original.toStdString()) << seed;
        std::string paragraphs = original.toStdString();
        // The original holds a single "\n". marks() shows that break as "|".
        paragraphs[paragraphs.find('\n')] = '|';
        EXPECT_EQ(t.marks(), paragraphs) << seed;
        // Undoing the rejection in one step brings back every change, so accepting all then starts
        // from the same edited state.
        ASSERT_TRUE(TerExecuteCommand(&t.e, TER_CMD_UNDO)) << seed;
        ASSERT_TRUE(TerExecuteCommand(&t.e, TER_CMD_ACCEPT_ALL_CHANGES)) << seed;
        EXPECT_EQ(t.marks(), current) << seed;
    }
}

TEST(TerTrack, ChangesMadeInTheWindowAreSavedAndOpenedAgain) {
    Tracked t("Das Haus ist alt");
    t.caret(13);
    t.type("sehr ");
    t.caret(4);
    // Delete at 4 marks "H" as deleted.
    t.key(Qt::Key_Delete);
    const std::string made = t.marks();
    ASSERT_EQ(made, "Das [-Anna:H]aus ist [+Anna:sehr ]alt");
    for (int format : {TER_FORMAT_RTF, TER_FORMAT_NATIVE}) {
        ASSERT_TRUE(TerSetSaveFormat(&t.e, format));
        const std::optional<QByteArray> bytes = TerGetDocumentBuffer(&t.e);
        ASSERT_TRUE(bytes.has_value()) << format;
        // A fresh editor with no tracking set up must still read the changes back from either
        // format.
        TerEditor other;
        ASSERT_TRUE(TerSetDocumentBuffer(&other, *bytes, "", 0)) << format;
        EXPECT_EQ(marks(other.document()).toStdString(), made) << format;
    }
    // Plain text keeps the text as it now reads.
    ASSERT_TRUE(TerSetSaveFormat(&t.e, TER_FORMAT_TEXT));
    const std::optional<QByteArray> text = TerGetDocumentBuffer(&t.e);
    ASSERT_TRUE(text.has_value());
    // Plain text holds the current text: the deleted "H" is left out and the insertion is kept.
    // trimmed() drops the white space the buffer ends with.
    EXPECT_EQ(text->trimmed().toStdString(), "Das aus ist sehr alt");
}

TEST(TerTrack, AParagraphOfManyChangesShowsThemPaintedOverItsText) {
    // Few changes are struck out and underlined by the paragraph's layout formats; hundreds in
    // one paragraph are painted over the text in the author's colour, in the page view and in
    // print alike, and the paragraph's lines stay as they were.
    const struct {
        // Number of deleted-and-inserted pairs written into the one paragraph.
        int pairs;
        // Whether the changes are expected among the paragraph's layout formats rather than
        // painted over the text.
        bool inLayout;
    } cases[] = {{3, true}, {800, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.pairs);
        // Every deletion and insertion refers to author index 1 of the revision table.
        QByteArray rtf = "{\\rtf1\\ansi{\\*\\revtbl {Unknown;}{Berta;}}\\pard ";
        for (int i = 0; i < k.pairs; ++i)
            rtf += "{\\deleted\\revauthdel1 alt}{\\revised\\revauth1 neu}";
        rtf += "\\par}";
        TerEditor e(TerEditor::StylePageMode | TerEditor::StyleWrap);
        ASSERT_TRUE(TerSetDocumentBuffer(&e, rtf, "", 0));
        ASSERT_TRUE(terinput::settleSpelling(e));
        const QTextBlock b = e.document()->begin();
        int struck = 0, underlined = 0;
        for (const QTextLayout::FormatRange& r : b.layout()->formats()) {
            if (r.format.fontStrikeOut()) ++struck;
            if (r.format.fontUnderline()) ++underlined;
        }
        // With 3 pairs the layout holds 3 struck and 3 underlined ranges. With 800 it holds none.
        EXPECT_EQ(struck, k.inLayout ? k.pairs : 0);
        EXPECT_EQ(underlined, k.inLayout ? k.pairs : 0);
        // The author's colour on the painted and on the printed page.
        const QColor author = TerTrack::authorColor("Berta");
        // Counts the pixels whose red, green and blue each lie within 40 of the author's colour.
        auto authorPixels = [&](const QImage& img) {
            int n = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) {
                    const QColor c = img.pixelColor(x, y);
                    if (std::abs(c.red() - author.red()) < 40 && std::abs(c.green() - author.green()) < 40 &&
                        std::abs(c.blue() - author.blue()) < 40)
                        ++n;
                }
            return n;
        };
        const TerEditor::PageRecord& r = e.pageRecord();
        // Page twips divided by 15 give pixels at 96 per inch; one inch, 1440 twips, gives 96
        // pixels.
        QImage shown(r.widthTwips / 15, r.heightTwips / 15, QImage::Format_RGB32);
        shown.fill(Qt::white);
        {
            QPainter p(&shown);
            TerPaintPage(&e, &p, 0);
        }
        // More than two author-coloured pixels per pair must show.
        EXPECT_GT(authorPixels(shown), k.pairs * 2);
        TerSetPrintMode(&e, 1);
        QImage printed(shown.size(), QImage::Format_RGB32);
        printed.fill(Qt::white);
        {
            QPainter p(&printed);
            ASSERT_TRUE(TerPrintPage(&e, &p, printed.rect(), 0, 1));
        }
        EXPECT_GT(authorPixels(printed), k.pairs * 2);
        // Typing in such a paragraph keeps it painted over, and the text as it was typed.
        TerSetCaretPos(&e, 0, -1, false);
        terinput::type(&e, "x");
        // The new "x" lies before the deleted "alt", which stays in the paragraph's text.
        EXPECT_EQ(e.document()->begin().text().left(4), "xalt");
    }
}

// A paragraph end that is a change, as trackmarks shows it.
#define PARA "\xC2\xB6"

// The source "Das Haus\nist alt" has "Das Haus" at 0..7, the separator at 8 and "ist alt" at
// 9..15.
TEST(TerTrack, ParagraphEndsAreChangesOfTheirOwn) {
    struct Case {
        const char* name;
        std::function<void(Tracked&)> edit;
        const char* result;
        const char* accepted;
        const char* rejected;
    } cases[] = {
        {"a deletion across two paragraphs keeps their end",
         [](Tracked& t) {
             // 6..12 covers "us", the separator and "ist". The paragraph end is marked as a change
             // of its own, and the two paragraphs stay apart until the deletion is accepted.
             t.select(6, 12);
             t.key(Qt::Key_Delete);
         },
         "Das Ha[-Anna:us][-Anna:" PARA "]|[-Anna:ist] alt", "Das Ha alt", "Das Haus|ist alt"},
        {"backspace at a paragraph's start deletes the end before it",
         [](Tracked& t) {
             // Backspace at 9, the start of the second paragraph, marks the end of the first as
             // deleted.
             t.caret(9);
             t.key(Qt::Key_Backspace);
         },
         "Das Haus[-Anna:" PARA "]|ist alt", "Das Hausist alt", "Das Haus|ist alt"},
        {"a new paragraph is an insertion",
         [](Tracked& t) {
             t.caret(3);
             // The split moves " Haus" into a new paragraph, and the new end after "Das" is the
             // insertion.
             t.key(Qt::Key_Return, "\r");
         },
         "Das[+Anna:" PARA "]| Haus|ist alt", "Das| Haus|ist alt", "Das Haus|ist alt"},
        {"a new paragraph with text",
         [](Tracked& t) {
             t.caret(8);
             t.key(Qt::Key_Return, "\r");
             t.type("neu");
         },
         "Das Haus[+Anna:" PARA "]|[+Anna:neu]|ist alt", "Das Haus|neu|ist alt", "Das Haus|ist alt"},
        {"an own new paragraph deleted again goes for real",
         [](Tracked& t) {
             // The backspace removes the current author's own new paragraph end outright, so
             // nothing is left to accept or reject.
             t.caret(3);
             t.key(Qt::Key_Return, "\r");
             t.key(Qt::Key_Backspace);
         },
         "Das Haus|ist alt", "Das Haus|ist alt", "Das Haus|ist alt"},
    };
    for (const Case& c : cases) {
        Tracked t("Das Haus\nist alt");
        c.edit(t);
        EXPECT_EQ(t.marks(), c.result) << c.name;
        const std::string made = t.marks();
        ASSERT_TRUE(TerExecuteCommand(&t.e, TER_CMD_TRACK_CHANGES));
        // A case that leaves no change does not run the accept command.
        if (made != c.rejected) {
            ASSERT_TRUE(TerExecuteCommand(&t.e, TER_CMD_ACCEPT_ALL_CHANGES)) << c.name;
        }
        EXPECT_EQ(t.marks(), c.accepted) << c.name;
        if (made != c.accepted) {
            // Undo takes back the acceptance in one step, so the rejection starts from the same
            // changes.
            ASSERT_TRUE(TerExecuteCommand(&t.e, TER_CMD_UNDO)) << c.name;
            EXPECT_EQ(t.marks(), made) << c.name;
            ASSERT_TRUE(TerExecuteCommand(&t.e, TER_CMD_REJECT_ALL_CHANGES)) << c.name;
        }
        EXPECT_EQ(t.marks(), c.rejected) << c.name;
    }
}

TEST(TerTrack, AParagraphEndIsSteppedToAndDecidedAlone) {
    Tracked t("Das Haus\nist alt");
    t.caret(9);
    t.key(Qt::Key_Backspace);
    ASSERT_EQ(t.marks(), "Das Haus[-Anna:" PARA "]|ist alt");
    t.caret(0);
    // Only the deleted paragraph end, 8..9, is selected.
    ASSERT_TRUE(TerExecuteCommand(&t.e, TER_CMD_NEXT_CHANGE));
    const QTextCursor c = t.e.textCursor();
    EXPECT_EQ(c.selectionStart(), 8);
    EXPECT_EQ(c.selectionEnd(), 9);
    // Undone and redone as one step, like the text around it.
    ASSERT_TRUE(TerExecuteCommand(&t.e, TER_CMD_ACCEPT_CHANGE));
    EXPECT_EQ(t.marks(), "Das Hausist alt");
    ASSERT_TRUE(TerExecuteCommand(&t.e, TER_CMD_UNDO));
    EXPECT_EQ(t.marks(), "Das Haus[-Anna:" PARA "]|ist alt");
    // At the caret on the paragraph end, the change there is rejected.
    t.caret(8);
    EXPECT_EQ(TerGetCommandEnable(&t.e, TER_CMD_REJECT_CHANGE), 0);
    ASSERT_TRUE(TerExecuteCommand(&t.e, TER_CMD_REJECT_CHANGE));
    EXPECT_EQ(t.marks(), "Das Haus|ist alt");
}

TEST(TerTrack, RejectingALargePasteLeavesNoEmptyParagraphs) {
    QString pasted;
    // Each of the 300 lines ends in "\n", so the paste adds 300 paragraph ends.
    for (int i = 0; i < 300; ++i)
        pasted += QStringLiteral("Zeile %1 mit etwas Text\n").arg(i);
    Tracked t("Das Haus ist alt");
    QApplication::clipboard()->setText(pasted);
    QApplication::processEvents();
    t.caret(4);
    ASSERT_TRUE(TerExecuteCommand(&t.e, TER_CMD_PASTE));
    ASSERT_GT(t.e.document()->blockCount(), 300);
    ASSERT_TRUE(TerExecuteCommand(&t.e, TER_CMD_REJECT_ALL_CHANGES));
    EXPECT_EQ(t.marks(), "Das Haus ist alt");
    // Rejecting removes the inserted paragraph ends along with the inserted text, so a single
    // paragraph remains.
    EXPECT_EQ(t.e.document()->blockCount(), 1);
    ASSERT_TRUE(TerExecuteCommand(&t.e, TER_CMD_UNDO));
    ASSERT_TRUE(TerExecuteCommand(&t.e, TER_CMD_ACCEPT_ALL_CHANGES));
    // The original paragraph plus the 300 paragraph ends the paste added.
    EXPECT_EQ(t.e.document()->blockCount(), 301);
    EXPECT_EQ(t.e.document()->toPlainText(), "Das " + pasted + "Haus ist alt");
}

namespace {

bool boldAt(const Tracked& t, int pos) {
    QTextCursor c(t.e.document());
    // QTextCursor::charFormat gives the format of the character before the cursor, so the cursor
    // is set one past pos to read the character at pos.
    c.setPosition(pos + 1);
    return c.charFormat().fontWeight() >= QFont::Bold;
}

} // namespace

TEST(TerTrack, FormatChangesAreChangesOfTheirOwn) {
    struct Case {
        const char* name;
        std::function<void(Tracked&)> edit;
        const char* result;
        bool bold; // "Haus" after the edit
    } cases[] = {
        {"bold by the command",
         [](Tracked& t) {
             // "Haus" at 4..8 is marked as a format change.
             t.select(4, 8);
             ASSERT_TRUE(TerExecuteCommand(&t.e, TER_CMD_BOLD));
         },
         "Das [*Anna:Haus] ist alt", true},
        {"bold and back is no change",
         [](Tracked& t) {
             // Bold applied twice gives back the first formatting, and no mark is left.
             t.select(4, 8);
             ASSERT_TRUE(TerExecuteCommand(&t.e, TER_CMD_BOLD));
             ASSERT_TRUE(TerExecuteCommand(&t.e, TER_CMD_BOLD));
         },
         "Das Haus ist alt", false},
        {"a colour through the API",
         [](Tracked& t) {
             t.select(4, 8);
             // A colour changed through the API is also a format change, yet it leaves "Haus" not
             // bold.
             ASSERT_TRUE(TerSetTextColor(&t.e, 0x0000FF, true));
         },
         "Das [*Anna:Haus] ist alt", false},
        {"formatting an own insertion is part of it",
         [](Tracked& t) {
             // The bold over 0..13 covers "Das neue Haus". The own insertion keeps only its
             // insertion mark, and the text around it is marked as formatted.
             t.caret(4);
             t.type("neue ");
             t.select(0, 13);
             ASSERT_TRUE(TerExecuteCommand(&t.e, TER_CMD_BOLD));
         },
         "[*Anna:Das ][+Anna:neue ][*Anna:Haus] ist alt", true},
        {"the standard format keeps the marks of deleted text",
         [](Tracked& t) {
             // "alt" is deleted first. Resetting the formatting over 4..16 then leaves only that
             // deletion marked.
             t.select(13, 16);
             t.key(Qt::Key_Delete);
             t.select(4, 16);
             ASSERT_TRUE(TerExecuteCommand(&t.e, TER_CMD_RESET_CHAR_FORMAT));
         },
         "Das Haus ist [-Anna:alt]", false},
    };
    for (const Case& c : cases) {
        Tracked t("Das Haus ist alt");
        c.edit(t);
        EXPECT_EQ(t.marks(), c.result) << c.name;
        // "Haus" moves to 9 in the case that inserts "neue " before it.
        const int haus = t.marks().find("neue") != std::string::npos ? 9 : 4;
        EXPECT_EQ(boldAt(t, haus), c.bold) << c.name;
    }
}

TEST(TerTrack, FormatChangesAreAcceptedOrRejected) {
    Tracked t("Das Haus ist alt");
    t.select(4, 8);
    // Italic and then bold on the same text make one format change.
    ASSERT_TRUE(TerExecuteCommand(&t.e, TER_CMD_ITALIC));
    ASSERT_TRUE(TerExecuteCommand(&t.e, TER_CMD_BOLD));
    ASSERT_EQ(t.marks(), "Das [*Anna:Haus] ist alt");
    // Rejecting gives back the formatting before both changes.
    t.caret(5);
    ASSERT_TRUE(TerExecuteCommand(&t.e, TER_CMD_REJECT_CHANGE));
    EXPECT_EQ(t.marks(), "Das Haus ist alt");
    EXPECT_FALSE(boldAt(t, 4));
    QTextCursor c(t.e.document());
    c.setPosition(5);
    EXPECT_FALSE(c.charFormat().fontItalic());
    ASSERT_TRUE(TerExecuteCommand(&t.e, TER_CMD_UNDO));
    ASSERT_EQ(t.marks(), "Das [*Anna:Haus] ist alt");
    t.caret(5);
    ASSERT_TRUE(TerExecuteCommand(&t.e, TER_CMD_ACCEPT_CHANGE));
    EXPECT_EQ(t.marks(), "Das Haus ist alt");
    EXPECT_TRUE(boldAt(t, 4));
}

TEST(TerTrack, AReviewGoesThroughBothFormats) {
    // Typed, deleted across two paragraphs and a word made bold; saved and opened again; one
    // change rejected, the rest accepted.
    for (int format : {TER_FORMAT_RTF, TER_FORMAT_NATIVE}) {
        Tracked t("Das Haus ist alt.\nDer Garten ist gro\xC3\x9F.");
        t.caret(13);
        t.type("sehr ");
        // After "sehr " is inserted, "." is at 21, the separator at 22 and "Der " at 23..26, so
        // 21..27 covers all three.
        t.select(21, 27);
        t.key(Qt::Key_Delete);
        t.select(4, 8);
        ASSERT_TRUE(TerExecuteCommand(&t.e, TER_CMD_BOLD));
        const std::string made = t.marks();
        ASSERT_EQ(made,
                  "Das [*Anna:Haus] ist [+Anna:sehr ]alt[-Anna:.][-Anna:" PARA "]|[-Anna:Der ]Garten ist "
                  "gro\xC3\x9F.")
            << format;
        ASSERT_TRUE(TerSetSaveFormat(&t.e, format));
        const std::optional<QByteArray> bytes = TerGetDocumentBuffer(&t.e);
        ASSERT_TRUE(bytes.has_value()) << format;
        // The second editor has the author and time set but tracking off, so loading the saved
        // bytes records nothing new.
        Tracked other("", false);
        ASSERT_TRUE(TerSetDocumentBuffer(&other.e, *bytes, "", 0)) << format;
        ASSERT_EQ(other.marks(), made) << format;
        // The bold word's change is rejected, the rest accepted.
        other.caret(5);
        ASSERT_TRUE(TerExecuteCommand(&other.e, TER_CMD_REJECT_CHANGE)) << format;
        ASSERT_TRUE(TerExecuteCommand(&other.e, TER_CMD_ACCEPT_ALL_CHANGES)) << format;
        // Accepting the rest joins the paragraphs and drops "." and "Der ", while the rejected
        // bold change leaves "Haus" as it was.
        EXPECT_EQ(other.marks(), "Das Haus ist sehr altGarten ist gro\xC3\x9F.") << format;
        EXPECT_FALSE(boldAt(other, 4)) << format;
    }
}
