// Searching and replacing on a real engine window: the flag values of TerSearchReplace, the byte
// view across paragraphs, copy and replace ranges, and the find-next/find-previous commands.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTextDocument>
#include <random>

#include "layers/tersearch.h"
#include "terapi.h"
#include "termodel.h"

namespace {

constexpr unsigned kFwd = TER_SEARCH_FORWARD_BASE | TER_SEARCH_FIND;
constexpr unsigned kBack = TER_SEARCH_BACKWARD_BASE | TER_SEARCH_FIND;
constexpr unsigned kCase = TER_SEARCH_MATCH_CASE;
constexpr unsigned kWhole = TER_SEARCH_WHOLE_WORDS;
constexpr int kEnd = 0x7FFFFFFF;

void load(TerEditor* h, const char* text) {
    ASSERT_TRUE(TerSetDocumentBuffer(h, QByteArray(text), "", 1));
}

std::string allBytes(TerEditor* h) {
    return h->model()->bytesOfRange(0, h->model()->endPosition());
}

int search(TerEditor* h, const std::string& what, unsigned flags, int start) {
    std::string text = what;
    return TerSearchReplace(h, text, "", flags, start, 0);
}

void closeNotFoundBoxes(TerEditor* h) {
    for (QMessageBox* box : h->findChildren<QMessageBox*>())
        box->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

TEST(TerSearch, FlagsSelectDirectionCaseAndWholeWords) {
    TerEditor e;
    // Positions: "Haus" 0, "haus" 5, "Hause" 10, "Haus" 16 (second paragraph).
    load(&e, "Haus haus Hause\nHaus");
    struct Case {
        const char* what;
        unsigned flags;
        int start;
        int expected;
    } cases[] = {
        {"Haus", kFwd, 0, 0},
        {"Haus", kFwd, 1, 5}, // without the case rule "haus" matches
        {"Haus", kFwd | kCase, 1, 10},
        {"Haus", kFwd | kCase | kWhole, 1, 16}, // "Hause" is no whole word "Haus"
        {"Haus", kFwd | kWhole, 1, 5},
        {"Haus", kFwd, 17, -1},
        {"Haus", kFwd, -5, 0},
        {"Haus", kBack, kEnd, 16},
        {"Haus", kBack, 15, 10},
        {"Haus", kBack | kWhole, 15, 5},
        {"Haus", kBack | kCase | kWhole, 15, 0},
        {"Haus", kBack, 0, 0}, // a match starting at start counts backward
        {"Haus", kBack, -1, -1},
        {"Haus", kFwd, kEnd, -1},
        {"HAUS", kBack | kCase, kEnd, -1},
        {"hause", kFwd, 0, 10},
        {"", kFwd, 0, -1},
        {"Hause\nHaus", kFwd, 0, -1}, // a paragraph end is code 13, not a line feed
        {"Hause\rHaus", kFwd, 0, 10},
        {"se\rHa", kBack, kEnd, 13},
        {"Haus haus Hause\rHaus!", kFwd, 0, -1},  // longer than the text
        {"Haus", TER_SEARCH_FORWARD_BASE, 0, -1}, // no operation
        {"Haus", kFwd | TER_SEARCH_COPY, 0, -1},  // two operations
    };
    for (const Case& c : cases)
        EXPECT_EQ(search(&e, c.what, c.flags, c.start), c.expected)
            << c.what << " flags " << std::hex << c.flags << std::dec << " from " << c.start;
}

TEST(TerSearch, AdjacentMatchesBackwardNeverOverlap) {
    TerEditor e;
    load(&e, "aaaa");
    struct Case {
        unsigned flags;
        int start;
        int expected;
    } cases[] = {
        // The last match starting at or before start that fits in the text.
        {kBack, kEnd, 2},
        {kBack, 4, 2},
        {kBack, 3, 2},
        {kBack, 2, 2},
        {kBack, 1, 1},
        {kBack, 0, 0},
        // Forward finds overlapping matches; the replace loop steps by the text's length.
        {kFwd, 0, 0},
        {kFwd, 1, 1},
        {kFwd, 2, 2},
        {kFwd, 3, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(search(&e, "aa", c.flags, c.start), c.expected)
            << std::hex << c.flags << std::dec << " " << c.start;
    // Stepping back by the text's length from each match finds exactly the two separate ones.
    std::vector<int> found;
    for (int p = kEnd; p >= 0 && found.size() < 5;) {
        const int r = search(&e, "aa", kBack, p);
        if (r < 0) break;
        found.push_back(r);
        p = r - 2;
    }
    EXPECT_EQ(found, (std::vector<int>{2, 0}));
}

TEST(TerSearch, CopyAndReplaceRanges) {
    struct Case {
        const char* doc;
        unsigned flags;
        int start, end;
        const char* replacement;
        int result;
        const char* copied;    // copy: the bytes received
        const char* resulting; // the document's bytes afterwards
    } cases[] = {
        {"Haus und Hof", TER_SEARCH_COPY, 0, 3, "", 4, "Haus", "Haus und Hof"},
        {"Haus und Hof", TER_SEARCH_COPY, 9, 11, "", 3, "Hof", "Haus und Hof"},
        {"Haus und Hof", TER_SEARCH_COPY, 9, 500, "", 3, "Hof", "Haus und Hof"}, // end clamped
        {"ab\ncd", TER_SEARCH_COPY, 1, 3, "", 3, "b\rc", "ab\rcd"},
        {"Haus und Hof", TER_SEARCH_COPY, 13, 14, "", -1, "", "Haus und Hof"},
        {"Haus und Hof", TER_SEARCH_COPY, -1, 2, "", -1, "", "Haus und Hof"},
        {"Haus und Hof", TER_SEARCH_REPLACE, 0, 3, "Haust\xFCr", 0, nullptr, "Haust\xFCr und Hof"},
        {"Haus und Hof", TER_SEARCH_REPLACE, 4, 7, "", 0, nullptr, "Haus Hof"},
        {"ab\ncd", TER_SEARCH_REPLACE, 1, 3, "-", 0, nullptr, "a-d"},
        {"ab cd", TER_SEARCH_REPLACE, 2, 2, "\r", 0, nullptr, "ab\rcd"},
        {"Haus und Hof", TER_SEARCH_REPLACE, 9, 12, "X", -1, nullptr, "Haus und Hof"},
        {"Haus und Hof", TER_SEARCH_REPLACE, -1, 0, "X", -1, nullptr, "Haus und Hof"},
    };
    for (const Case& c : cases) {
        TerEditor e;
        load(&e, c.doc);
        std::string text = "stale";
        EXPECT_EQ(TerSearchReplace(&e, text, c.replacement, c.flags, c.start, c.end), c.result)
            << c.doc << " " << c.start << ".." << c.end;
        if (c.copied) {
            EXPECT_EQ(text, c.copied) << c.doc;
        }
        EXPECT_EQ(allBytes(&e), c.resulting) << c.doc;
        EXPECT_EQ(e.document()->isModified(), c.flags == TER_SEARCH_REPLACE && c.result == 0) << c.doc;
    }
}

TEST(TerSearch, ReplaceIsOneUndoStepWithOneNotification) {
    TerEditor e;
    load(&e, "alt alt");
    int changes = 0;
    QObject::connect(&e, &TerEditor::changed, [&] { ++changes; });
    std::string unused;
    ASSERT_EQ(TerSearchReplace(&e, unused, "neu\rer", TER_SEARCH_REPLACE, 4, 6), 0);
    EXPECT_EQ(allBytes(&e), "alt neu\rer");
    EXPECT_EQ(changes, 1);
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_UNDO));
    EXPECT_EQ(allBytes(&e), "alt alt");
    EXPECT_EQ(TerGetCommandEnable(&e, TER_CMD_UNDO), 1);
}

// The loop of the replace dialog: forward from a start, to the end, then from the start of the
// text up to the first start, replacing every match.
TEST(TerSearch, ReplaceAllLoopNeverFindsItsOwnInsertions) {
    struct Case {
        const char* doc;
        const char* what;
        const char* replacement;
        unsigned flags;
        int start;
        const char* resulting;
        int replaced;
    } cases[] = {
        {"Haus Haus Haus", "Haus", "Haust\xFCr", TER_SEARCH_FORWARD_BASE, 0,
         "Haust\xFCr Haust\xFCr Haust\xFCr", 3},
        {"Haus Haus Haus", "Haus", "Haust\xFCr", TER_SEARCH_BACKWARD_BASE, kEnd,
         "Haust\xFCr Haust\xFCr Haust\xFCr", 3},
        {"aaaa", "aa", "b", TER_SEARCH_BACKWARD_BASE, kEnd, "bb", 2},
        {"aaaaa", "aa", "b", TER_SEARCH_FORWARD_BASE, 0, "bba", 2},
        {"xa\nax", "a\ra", "-", TER_SEARCH_FORWARD_BASE, 0, "x-x", 1},
        {"Au au AU", "au", "", TER_SEARCH_FORWARD_BASE | TER_SEARCH_MATCH_CASE, 0, "Au  AU", 1},
    };
    for (const Case& c : cases) {
        TerEditor e;
        load(&e, c.doc);
        const bool backward = (c.flags & TER_SEARCH_BACKWARD) != 0;
        const int lenF = static_cast<int>(std::strlen(c.what));
        const int lenR = static_cast<int>(std::strlen(c.replacement));
        int replaced = 0;
        for (int p = c.start; p >= 0;) {
            std::string what = c.what;
            const int r = TerSearchReplace(&e, what, "", c.flags | TER_SEARCH_FIND, p, 0);
            if (r < 0) break;
            std::string unused;
            ASSERT_EQ(TerSearchReplace(&e, unused, c.replacement, TER_SEARCH_REPLACE, r, r + lenF - 1), 0);
            ++replaced;
            p = backward ? r - lenF : r + lenR;
            ASSERT_LT(replaced, 20) << c.doc;
        }
        EXPECT_EQ(allBytes(&e), c.resulting) << c.doc;
        EXPECT_EQ(replaced, c.replaced) << c.doc;
    }
}

// The byte view is patched after replacements rather than rebuilt; every search must still give
// what a search of the document's current bytes gives.
TEST(TerSearch, PatchedByteViewAgreesWithTheDocument) {
    TerEditor e;
    load(&e, "ab Ab\naB ba\n\nbab");
    std::mt19937 rng(7);
    const char* pieces[] = {"", "a", "b", "A", "ab", "\r", "B a", "\xC4"};
    for (int step = 0; step < 300; ++step) {
        const int end = e.model()->endPosition();
        if (end == 0 || rng() % 3 == 0) {
            std::string unused;
            const int at = end == 0 ? 0 : static_cast<int>(rng() % static_cast<unsigned>(end + 1));
            const int len = end == 0 ? 0 : static_cast<int>(rng() % 3);
            const int last = std::min(at + len, end) - 1;
            TerSearchReplace(&e, unused, pieces[rng() % 8], TER_SEARCH_REPLACE, at, last);
            continue;
        }
        const std::string what = std::string(pieces[1 + rng() % 7]);
        const unsigned flags =
            (rng() % 2 ? kFwd : kBack) | (rng() % 2 ? kCase : 0u) | (rng() % 2 ? kWhole : 0u);
        const int start = static_cast<int>(rng() % static_cast<unsigned>(end + 2)) - 1;
        const int expected = TerFindBytes(allBytes(&e), what, start, (flags & TER_SEARCH_BACKWARD) != 0,
                                          (flags & kCase) != 0, (flags & kWhole) != 0);
        ASSERT_EQ(search(&e, what, flags, start), expected) << "step " << step;
    }
}

TEST(TerSearch, ReferenceFindOnBytes) {
    // The plain function that the byte view is checked against.
    struct Case {
        const char* hay;
        const char* needle;
        int start;
        bool backward, matchCase, whole;
        int expected;
    } cases[] = {
        {"\xC4pfel \xE4pfel", "\xE4PFEL", 0, false, false, false, 0}, // accented capitals fold
        {"\xC4pfel \xE4pfel", "\xE4pfel", 0, false, true, false, 6},
        {"Haus\x06t\xFCr Haus", "Haus", 0, false, true, true, 9}, // optional hyphen joins the word
        {"Haus-T\xFCr", "Haus", 0, false, true, true, 0},         // a hyphen does not
        {"x1Haus Haus1 Haus", "Haus", 20, true, true, true, 13},
        {"abc", "abc", 0, true, true, true, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TerFindBytes(c.hay, c.needle, c.start, c.backward, c.matchCase, c.whole), c.expected)
            << c.hay;
}

TEST(TerSearch, FindNextAndPreviousWrapAroundTheText) {
    TerEditor e;
    // "Wort" at 0, 9 and 18 (line 2), "wort" at 23.
    load(&e, "Wort und Wort\nund Wort wort");
    EXPECT_NE(TerGetCommandEnable(&e, TER_CMD_FIND_NEXT), 0); // nothing to find yet
    ASSERT_TRUE(TerSetSearchText(&e, "Wort", 1));
    ASSERT_EQ(TerGetCommandEnable(&e, TER_CMD_FIND_NEXT), 0);
    ASSERT_EQ(TerGetCommandEnable(&e, TER_CMD_FIND_PREVIOUS), 0);
    struct Step {
        int cmd;
        int selStart, selEnd;
    } steps[] = {
        {TER_CMD_FIND_NEXT, 0, 4},       {TER_CMD_FIND_NEXT, 9, 13},    {TER_CMD_FIND_NEXT, 18, 22},
        {TER_CMD_FIND_NEXT, 0, 4},       // wraps: "wort" does not match with the case rule
        {TER_CMD_FIND_PREVIOUS, 18, 22}, // wraps backward from the first match
        {TER_CMD_FIND_PREVIOUS, 9, 13},  {TER_CMD_FIND_PREVIOUS, 0, 4},
    };
    TerSetCaretPos(&e, 0, -1, false);
    for (const Step& s : steps) {
        ASSERT_TRUE(TerExecuteCommand(&e, s.cmd));
        const QTextCursor c = e.textCursor();
        EXPECT_EQ(c.selectionStart(), s.selStart) << s.cmd;
        EXPECT_EQ(c.selectionEnd(), s.selEnd) << s.cmd;
    }
    // Without the case rule the lower-case word is found too; from a caret inside a word forward
    // starts after the caret.
    TerSetSearchText(&e, "Wort", 0);
    TerSetCaretPos(&e, 20, -1, false);
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_FIND_NEXT));
    EXPECT_EQ(e.textCursor().selectionStart(), 23);
    TerSetCaretPos(&e, 20, -1, false);
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_FIND_PREVIOUS));
    EXPECT_EQ(e.textCursor().selectionStart(), 18);
    EXPECT_FALSE(e.document()->isModified());
}

TEST(TerSearch, NothingFoundLeavesTheSelectionAndSaysSo) {
    TerEditor e;
    load(&e, "Wort und Wort");
    TerSelectRange(&e, 5, -1, 8, -1, false);
    TerSetSearchText(&e, "Satz", 0);
    for (int cmd : {TER_CMD_FIND_NEXT, TER_CMD_FIND_PREVIOUS}) {
        EXPECT_FALSE(TerExecuteCommand(&e, cmd));
        EXPECT_EQ(e.textCursor().selectionStart(), 5);
        EXPECT_EQ(e.textCursor().selectionEnd(), 8);
        const auto boxes = e.findChildren<QMessageBox*>();
        ASSERT_EQ(boxes.size(), 1) << cmd; // one message at a time
        EXPECT_TRUE(boxes.front()->isVisible());
        EXPECT_FALSE(boxes.front()->isModal());
    }
    closeNotFoundBoxes(&e);
    EXPECT_TRUE(e.findChildren<QMessageBox*>().isEmpty());
}

TEST(TerSearch, ReplacingProtectedTextIsRefused) {
    TerEditor e;
    load(&e, "frei fest frei");
    TerSelectRange(&e, 5, -1, 9, -1, false);
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_PROTECTED));
    std::string unused;
    EXPECT_EQ(TerSearchReplace(&e, unused, "los", TER_SEARCH_REPLACE, 5, 8), -1);
    EXPECT_EQ(TerSearchReplace(&e, unused, "", TER_SEARCH_REPLACE, 3, 6), -1);
    EXPECT_EQ(allBytes(&e), "frei fest frei");
    // Found all the same; a refused replacement leaves the search's view of the text as it was.
    EXPECT_EQ(search(&e, "fest", kFwd, 0), 5);
    EXPECT_EQ(TerSearchReplace(&e, unused, "x", TER_SEARCH_REPLACE, 0, 3), 0);
    EXPECT_EQ(search(&e, "fest", kFwd, 0), 2);
    EXPECT_EQ(search(&e, "frei", kBack, kEnd), 7);
}
