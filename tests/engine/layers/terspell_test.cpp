// The automatic spelling check of the engine window: which paragraphs reach the program's parser
// and checker, where the marks go, what the spelling functions answer, and that the marks are
// display only.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/terinput.h"
#include "layers/terspell.h"
#include "terapi.h"
#include "termodel.h"

namespace {

// What the engine asked of the program.
struct SpellLog {
    std::vector<std::string> lines; // each paragraph as the parser saw it at its first call
    std::vector<std::string> words; // each word given to the checker
    std::vector<int> ends;          // the end index of each first call
    std::set<std::string> rejected; // words the checker calls misspelled
};
SpellLog g_log;

bool isLetter(unsigned char b) {
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b >= 0xC0;
}

// A parser in the program's manner: words are runs of letters; code 6 stays in the word and
// code 23 becomes '-'.
std::int32_t recordParse(const unsigned char* line, unsigned char* word, std::int32_t* start,
                         std::int32_t* pos, std::int32_t end) {
    if (*pos == 0) {
        g_log.lines.emplace_back(reinterpret_cast<const char*>(line), static_cast<size_t>(end));
        g_log.ends.push_back(end);
    }
    std::int32_t p = *pos;
    while (p < end && !isLetter(line[p]))
        ++p;
    *start = p;
    std::int32_t n = 0;
    while (p < end && (isLetter(line[p]) || line[p] == 6 || line[p] == 23)) {
        word[n++] = line[p] == 23 ? '-' : line[p];
        ++p;
    }
    word[n] = 0;
    *pos = p;
    return n;
}

std::int32_t recordSpell(const unsigned char* word, std::uint32_t, void*, StrStResult* result) {
    const std::string w(reinterpret_cast<const char*>(word));
    g_log.words.push_back(w);
    result->srStatus = 0;
    std::string plain;
    for (char c : w)
        if (c != 6) plain.push_back(c);
    return g_log.rejected.count(plain) ? 0 : 1;
}

void registerRecording(std::set<std::string> rejected) {
    TerSetSpellCallbacks(recordParse, nullptr, nullptr, recordSpell, nullptr, nullptr, nullptr);
    g_log = SpellLog();
    g_log.rejected = std::move(rejected);
}

void settle(TerEditor& e) {
    ASSERT_TRUE(terinput::settleSpelling(e));
}

void load(TerEditor& e, const char* text) {
    ASSERT_TRUE(TerSetDocumentBuffer(&e, QByteArray(text), "", 1));
}

// The wavy underlines the window draws, as (position, length) over the whole document.
std::vector<std::pair<int, int>> underlines(TerEditor& e) {
    std::vector<std::pair<int, int>> out;
    for (QTextBlock b = e.document()->begin(); b.isValid(); b = b.next())
        for (const auto& [start, length] : e.spell()->marksIn(b))
            out.emplace_back(b.position() + start, length);
    return out;
}

using Ranges = std::vector<std::pair<int, int>>;

// The hidden runs the window shrinks, as (position, length).
Ranges shrunk(TerEditor& e) {
    Ranges out;
    for (QTextBlock b = e.document()->begin(); b.isValid(); b = b.next())
        for (const QTextLayout::FormatRange& r : b.layout()->formats())
            if (r.format.hasProperty(QTextFormat::FontPointSize) && r.format.fontPointSize() < 1)
                out.emplace_back(b.position() + r.start, r.length);
    return out;
}

const char* kText = "alpha Teh\nbeta gamma\ndelta wrng\nomega";

} // namespace

TEST(TerSpell, OffByDefaultAndCommandToggles) {
    registerRecording({"Teh"});
    TerEditor e;
    load(e, kText);
    settle(e);
    EXPECT_TRUE(g_log.lines.empty());
    EXPECT_EQ(TerGetCommandCheck(&e, TER_CMD_AUTO_SPELL), 0);
    ASSERT_EQ(TerGetCommandEnable(&e, TER_CMD_AUTO_SPELL), 0);
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_AUTO_SPELL));
    EXPECT_EQ(TerGetCommandCheck(&e, TER_CMD_AUTO_SPELL), 8);
    EXPECT_EQ(TerSetFlags3(&e, true, 0) & 0x100u, 0x100u);
    settle(e);
    EXPECT_EQ(underlines(e), (Ranges{{6, 3}}));
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_AUTO_SPELL));
    EXPECT_EQ(TerSetFlags3(&e, true, 0) & 0x100u, 0u);
    EXPECT_EQ(TerGetCommandCheck(&e, TER_CMD_AUTO_SPELL), 0);
    EXPECT_TRUE(underlines(e).empty());
}

TEST(TerSpell, EveryParagraphIsCheckedOnceAfterSwitchingOn) {
    registerRecording({"Teh", "wrng"});
    TerEditor e;
    load(e, kText);
    TerSetFlags3(&e, true, 0x120);
    // The first check runs on the idle timer, not inside the switch.
    EXPECT_TRUE(g_log.lines.empty());
    settle(e);
    EXPECT_EQ(g_log.lines,
              (std::vector<std::string>{"alpha Teh\r", "beta gamma\r", "delta wrng\r", "omega"}));
    EXPECT_EQ(g_log.ends, (std::vector<int>{10, 11, 11, 5}));
    EXPECT_EQ(g_log.words,
              (std::vector<std::string>{"alpha", "Teh", "beta", "gamma", "delta", "wrng", "omega"}));
    EXPECT_EQ(underlines(e), (Ranges{{6, 3}, {27, 4}}));
}

TEST(TerSpell, OnlyChangedParagraphsAreCheckedAgain) {
    struct Case {
        const char* name;
        std::function<void(TerEditor&)> edit;
        std::vector<std::string> parsed;
        Ranges marks;
    } cases[] = {
        {"insert a letter",
         [](TerEditor& e) { TerInsertTextAt(&e, "x", 1, 0, false); },
         {"xbeta gamma\r"},
         {{6, 3}, {28, 4}}},
        {"misspell a word",
         [](TerEditor& e) { TerReplaceRange(&e, "wrng", 0, 15, 19, false); },
         {"beta wrng\r"},
         {{6, 3}, {15, 4}, {26, 4}}},
        {"correct a word",
         [](TerEditor& e) { TerReplaceRange(&e, "the", 0, 6, 8, false); },
         {"alpha the\r"},
         {{27, 4}}},
        {"split a paragraph",
         [](TerEditor& e) { TerInsertTextAt(&e, "\r", 1, 4, false); },
         {"beta\r", " gamma\r"},
         {{6, 3}, {28, 4}}},
        {"join two paragraphs",
         [](TerEditor& e) { TerReplaceRange(&e, "", 0, 20, 20, false); },
         {"beta gammadelta wrng\r"},
         {{6, 3}, {26, 4}}},
        {"format only",
         [](TerEditor& e) {
             TerSelectRange(&e, 21, -1, 26, -1, false);
             TerSetCharStyle(&e, TER_STYLE_BOLD, true, false);
         },
         {},
         {{6, 3}, {27, 4}}},
        {"undo",
         [](TerEditor& e) {
             TerInsertTextAt(&e, "zz", 3, 5, false);
             g_log.lines.clear();
             TerExecuteCommand(&e, TER_CMD_UNDO);
         },
         {"omega"},
         {{6, 3}, {27, 4}}},
    };
    for (const Case& c : cases) {
        registerRecording({"Teh", "wrng"});
        TerEditor e;
        load(e, kText);
        TerSetFlags3(&e, true, 0x100);
        settle(e);
        g_log.lines.clear();
        c.edit(e);
        // Small edits are checked at once, inside the change.
        EXPECT_FALSE(e.spell()->pending()) << c.name;
        EXPECT_EQ(g_log.lines, c.parsed) << c.name;
        EXPECT_EQ(underlines(e), c.marks) << c.name;
        settle(e);
        EXPECT_EQ(g_log.lines, c.parsed) << c.name;
    }
}

namespace {
Ranges referenceMarks(TerEditor& e);
} // namespace

// The checker is asked only about the words an edit inside a paragraph touched; the other words
// of the paragraph keep what it said before, and the marks are those of a check of everything.
TEST(TerSpell, AnEditInsideAParagraphAsksOnlyAboutTheWordsItTouched) {
    struct Case {
        const char* name;
        std::function<void(TerEditor&)> edit;
        std::vector<std::string> asked;
        Ranges marks;
    } cases[] = {
        {"a letter inside a word",
         [](TerEditor& e) { TerInsertTextAt(&e, "x", 17, -1, false); },
         {"gaxmma"},
         {{6, 3}, {15, 6}, {28, 4}}},
        {"a blank splits a word",
         [](TerEditor& e) { TerInsertTextAt(&e, " ", 17, -1, false); },
         {"ga", "mma"},
         {{6, 3}, {18, 3}, {28, 4}}},
        {"a word replaced before a wrong one",
         [](TerEditor& e) { TerReplaceRange(&e, "Teh", 0, 0, 4, false); },
         {"Teh"},
         {{0, 3}, {4, 3}, {25, 4}}},
        {"deleting the blank joins two words",
         [](TerEditor& e) { TerReplaceRange(&e, "", 0, 14, 14, false); },
         {"betagamma"},
         {{6, 3}, {26, 4}}},
        {"a letter at the end of a wrong word",
         [](TerEditor& e) { TerInsertTextAt(&e, "s", 31, -1, false); },
         {"wrngs"},
         {{6, 3}}},
    };
    for (const Case& c : cases) {
        registerRecording({"Teh", "wrng", "gaxmma", "mma"});
        TerEditor e;
        load(e, kText);
        TerSetFlags3(&e, true, 0x100);
        settle(e);
        g_log.words.clear();
        c.edit(e);
        EXPECT_FALSE(e.spell()->pending()) << c.name;
        EXPECT_EQ(g_log.words, c.asked) << c.name;
        EXPECT_EQ(underlines(e), c.marks) << c.name;
        EXPECT_EQ(underlines(e), referenceMarks(e)) << c.name;
    }
}

TEST(TerSpell, TypingIntoTheWindowChecksTheTypedParagraph) {
    registerRecording({"Teh", "omegax"});
    TerEditor e;
    e.resize(640, 480);
    ASSERT_TRUE(terinput::showActive(&e));
    load(e, kText);
    TerSetFlags3(&e, true, 0x100);
    settle(e);
    g_log.lines.clear();
    TerSetCaretPos(&e, 3, 5, false);
    terinput::type(&e, "x");
    EXPECT_EQ(g_log.lines, (std::vector<std::string>{"omegax"}));
    // The word is known to be wrong at once, but marked only once the caret has left it.
    EXPECT_EQ(TerGetSpellErrorPos(&e), 32);
    EXPECT_EQ(underlines(e), (Ranges{{6, 3}}));
    TerSetCaretPos(&e, 0, -1, false);
    EXPECT_EQ(underlines(e), (Ranges{{6, 3}, {32, 6}}));
}

// The word being typed at the caret is not marked while the caret is in it, however it leaves it.
TEST(TerSpell, TheWordBeingTypedIsMarkedOnceTheCaretLeavesIt) {
    registerRecording({"wr", "wrn", "wrng", "Teh"});
    struct Step {
        const char* what;
        std::function<void(TerEditor&)> act;
        Ranges marks;
    };
    const Step steps[] = {
        {"typing a wrong word", [](TerEditor& e) { terinput::type(&e, "wrn"); }, {{6, 3}}},
        {"going on in it", [](TerEditor& e) { terinput::type(&e, "g"); }, {{6, 3}}},
        {"moving inside it", [](TerEditor& e) { terinput::key(&e, Qt::Key_Left); }, {{6, 3}}},
        {"moving out of it", [](TerEditor& e) { terinput::key(&e, Qt::Key_Home); }, {{6, 3}, {14, 4}}},
        {"a blank after a word",
         [](TerEditor& e) { terinput::type(&e, "Teh "); },
         {{6, 3}, {10, 3}, {18, 4}}},
        {"typing at the end",
         [](TerEditor& e) {
             terinput::key(&e, Qt::Key_End);
             terinput::type(&e, " wr");
         },
         {{6, 3}, {10, 3}, {18, 4}}},
        {"an edit elsewhere",
         [](TerEditor& e) { TerInsertTextAt(&e, "x ", 0, -1, false); },
         {{8, 3}, {12, 3}, {20, 4}, {25, 2}}},
    };
    TerEditor e;
    e.resize(640, 480);
    ASSERT_TRUE(terinput::showActive(&e));
    load(e, "alpha Teh\nnew ");
    TerSetFlags3(&e, true, 0x100);
    settle(e);
    TerSetCaretPos(&e, 14, -1, false);
    for (const Step& s : steps) {
        s.act(e);
        EXPECT_EQ(underlines(e), s.marks) << s.what;
    }
}

TEST(TerSpell, ErrorPositionAtTheCaretFollowsTheMarks) {
    registerRecording({"Teh", "wrng"});
    TerEditor e;
    load(e, kText);
    TerSetFlags3(&e, true, 0x100);
    settle(e);
    struct Case {
        int caret;
        int expected;
    } cases[] = {{0, -1},  {5, -1},  {6, 6},   {7, 6},   {9, 6},   {10, -1},
                 {26, -1}, {27, 27}, {29, 27}, {31, 27}, {32, -1}, {37, -1}};
    for (const Case& c : cases) {
        TerSetCaretPos(&e, c.caret, -1, false);
        EXPECT_EQ(TerGetSpellErrorPos(&e), c.expected) << c.caret;
    }
    // Every mark starts where the error position of a caret inside it says.
    for (const auto& [pos, len] : underlines(e)) {
        TerSetCaretPos(&e, pos + len / 2, -1, false);
        EXPECT_EQ(TerGetSpellErrorPos(&e), pos);
    }
    TerSetFlags3(&e, false, 0x100);
    TerSetCaretPos(&e, 7, -1, false);
    EXPECT_EQ(TerGetSpellErrorPos(&e), -1);
}

TEST(TerSpell, ErrorPositionOfAParagraphStillWaitingIsCheckedOnDemand) {
    registerRecording({"Teh", "wrng"});
    TerEditor e;
    load(e, kText);
    TerSetFlags3(&e, true, 0x100);
    ASSERT_TRUE(e.spell()->pending());
    TerSetCaretPos(&e, 28, -1, false);
    EXPECT_EQ(TerGetSpellErrorPos(&e), 27);
    EXPECT_EQ(g_log.lines, (std::vector<std::string>{"delta wrng\r"}));
    settle(e);
    // The paragraph checked on demand is not checked again.
    EXPECT_EQ(g_log.lines.size(), 4u);
}

TEST(TerSpell, RecheckAsksAgainForEveryParagraph) {
    registerRecording({"Teh"});
    TerEditor e;
    load(e, kText);
    TerSetFlags3(&e, true, 0x100);
    settle(e);
    EXPECT_EQ(underlines(e), (Ranges{{6, 3}}));
    // The dictionary changed: a word is now known, another is not.
    g_log = SpellLog();
    g_log.rejected = {"gamma"};
    ASSERT_TRUE(TerRecheckSpelling(&e));
    EXPECT_TRUE(e.spell()->pending());
    settle(e);
    EXPECT_EQ(g_log.lines.size(), 4u);
    EXPECT_EQ(underlines(e), (Ranges{{15, 5}}));
    EXPECT_FALSE(TerRecheckSpelling(nullptr));
}

TEST(TerSpell, WordsCarryTheirCodesAndMarksCoverTheirPositions) {
    // An optional hyphen stays inside the word's positions but not in the word; a non-breaking
    // hyphen reaches the checker as '-'.
    registerRecording({"Hauptbahnhf", "Nord-Sd"});
    TerEditor e;
    load(e, "x");
    TerSetFlags3(&e, true, 0x100);
    settle(e);
    TerReplaceRange(&e, std::string("Haupt\x06") + "bahnhf Nord\x17Sd", 0, 0, 0, false);
    EXPECT_EQ(underlines(e), (Ranges{{0, 12}, {13, 7}}));
    EXPECT_EQ(g_log.words.back(), "Nord-Sd");
    TerSetCaretPos(&e, 14, -1, false);
    EXPECT_EQ(TerGetSpellErrorPos(&e), 13);
}

TEST(TerSpell, HiddenCharactersAreLeftOutOfWordsButCoveredByTheirMarks) {
    // Visible text "abh cd Teh wrng": hidden letters inside a word join its visible parts, and a
    // word starts at its first visible letter, as the correction list's scan counts them.
    registerRecording({"abh", "Teh", "wrng"});
    TerEditor e;
    load(e, "{\\rtf1\\ansi ab{\\v Te}h cd Te{\\v zz}h {\\v xx}wrng}");
    TerSetFlags3(&e, true, 0x100);
    settle(e);
    EXPECT_EQ(g_log.lines, (std::vector<std::string>{"abh cd Teh wrng"}));
    EXPECT_EQ(underlines(e), (Ranges{{0, 5}, {9, 5}, {17, 4}}));
    struct Case {
        int caret;
        int expected;
    } cases[] = {{2, 0}, {5, 0}, {6, -1}, {12, 9}, {14, 9}, {15, -1}, {17, 17}, {21, 17}};
    for (const Case& c : cases) {
        TerSetCaretPos(&e, c.caret, -1, false);
        EXPECT_EQ(TerGetSpellErrorPos(&e), c.expected) << c.caret;
    }
    // Unhiding changes what the parser sees, though not the text.
    g_log.lines.clear();
    TerSelectRange(&e, 0, -1, 21, -1, false);
    TerSetCharStyle(&e, TER_STYLE_HIDDEN, false, false);
    EXPECT_EQ(g_log.lines, (std::vector<std::string>{"abTeh cd Tezzh xxwrng"}));
}

namespace {
// Parsers that break their contract; the engine must neither hang nor believe them.
std::int32_t stuckParse(const unsigned char*, unsigned char* word, std::int32_t* start, std::int32_t* pos,
                        std::int32_t) {
    word[0] = 'a';
    word[1] = 0;
    *start = *pos;
    return 1; // never moves on
}
std::int32_t overlongParse(const unsigned char*, unsigned char* word, std::int32_t* start, std::int32_t* pos,
                           std::int32_t end) {
    word[0] = 0;
    *start = 0;
    *pos = end;
    return end + 5; // longer than the paragraph
}
std::int32_t outsideParse(const unsigned char*, unsigned char* word, std::int32_t* start, std::int32_t* pos,
                          std::int32_t end) {
    word[0] = 0;
    *start = end + 3;
    *pos = end + 9;
    return 1;
}
std::int32_t rejectAll(const unsigned char*, std::uint32_t, void*, StrStResult*) {
    return 0;
}
} // namespace

TEST(TerSpell, ParsersThatBreakTheirContractFlagNothing) {
    const StParseLineProc parsers[] = {stuckParse, overlongParse, outsideParse};
    for (StParseLineProc parse : parsers) {
        TerSetSpellCallbacks(parse, nullptr, nullptr, rejectAll, nullptr, nullptr, nullptr);
        TerEditor e;
        load(e, "some words here\nand more");
        TerSetFlags3(&e, true, 0x100);
        settle(e);
        const Ranges marks = underlines(e);
        for (const auto& [pos, len] : marks) {
            EXPECT_GE(pos, 0);
            EXPECT_LE(pos + len, e.model()->endPosition());
        }
        EXPECT_LE(marks.size(), 2u);
    }
}

TEST(TerSpell, NoCallbacksMeansNoMarks) {
    TerSetSpellCallbacks(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    TerEditor e;
    load(e, kText);
    TerSetFlags3(&e, true, 0x100);
    settle(e);
    EXPECT_TRUE(underlines(e).empty());
    TerSetCaretPos(&e, 7, -1, false);
    EXPECT_EQ(TerGetSpellErrorPos(&e), -1);
}

TEST(TerSpell, MarksAreDisplayOnly) {
    registerRecording({"Teh", "wrng"});
    TerEditor e;
    load(e, "{\\rtf1\\ansi alpha Teh {\\v hidden wrng }beta\\par delta wrng}");
    settle(e);
    TerSetSaveFormat(&e, TER_FORMAT_RTF);
    const std::optional<QByteArray> before = TerGetDocumentBuffer(&e);
    ASSERT_TRUE(before.has_value());
    const quint64 revision = e.model()->revision();
    int changes = 0;
    QObject::connect(&e, &TerEditor::changed, [&] { ++changes; });
    TerSetFlags3(&e, true, 0x100);
    settle(e);
    ASSERT_FALSE(underlines(e).empty());
    TerRecheckSpelling(&e);
    settle(e);
    TerExecuteCommand(&e, TER_CMD_SHOW_HIDDEN_TEXT);
    TerExecuteCommand(&e, TER_CMD_SHOW_HIDDEN_TEXT);
    TerSetFlags3(&e, false, 0x100);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(e.model()->revision(), revision);
    EXPECT_FALSE(e.document()->isModified());
    EXPECT_FALSE(e.document()->isUndoAvailable());
    TerStateRecord st;
    ASSERT_TRUE(TerGetState(&e, st));
    EXPECT_EQ(st[TER_STATE_MODIFIED], 0);
    EXPECT_EQ(TerGetDocumentBuffer(&e), before);
}

namespace {
struct ShownEditor {
    TerEditor e;
    ShownEditor(const char* text) {
        e.resize(640, 480);
        EXPECT_TRUE(terinput::showActive(&e));
        load(e, text);
        TerSetFlags3(&e, true, 0x100);
        settle(e);
    }
    // A client point inside the character at a position.
    QPoint inside(int pos) {
        QPoint a, b;
        int h = 0;
        e.positionToClient(pos, &a, &h, nullptr);
        e.positionToClient(pos + 1, &b, nullptr, nullptr);
        return QPoint((a.x() + b.x()) / 2, a.y() + h / 2);
    }
};
} // namespace

TEST(TerSpell, WordUnderThePointIsFoundAndReplaced) {
    registerRecording({"Teh", "wrng"});
    ShownEditor s("alpha Teh cat\ndelta wrng");
    TerEditor& e = s.e;
    struct Case {
        int pos; // character under the point
        bool found;
        const char* word;
    } cases[] = {{0, false, ""},  {6, true, "Teh"},   {8, true, "Teh"},  {9, false, ""},
                 {11, false, ""}, {20, true, "wrng"}, {23, true, "wrng"}};
    for (int zoom : {100, 250, 50, 100}) {
        TerSetZoom(&e, zoom);
        for (const Case& c : cases) {
            std::string word = "unchanged";
            EXPECT_EQ(TerGetMisspelledWordAt(&e, s.inside(c.pos), &word), c.found) << c.pos << " at " << zoom;
            if (c.found) {
                EXPECT_EQ(word, c.word) << c.pos << " at " << zoom;
            }
        }
    }
    // Far right of the text and below it no word is hit.
    std::string word;
    EXPECT_FALSE(TerGetMisspelledWordAt(&e, QPoint(600, s.inside(6).y()), &word));
    EXPECT_FALSE(TerGetMisspelledWordAt(&e, QPoint(20, 450), &word));

    ASSERT_TRUE(TerGetMisspelledWordAt(&e, s.inside(7), &word));
    int changes = 0;
    QObject::connect(&e, &TerEditor::changed, [&] { ++changes; });
    ASSERT_TRUE(TerReplaceMisspelledWord(&e, "The"));
    EXPECT_EQ(e.document()->toPlainText(), QString("alpha The cat\ndelta wrng"));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(underlines(e), (Ranges{{20, 4}}));
    // The word is used up; one undo step brings it back.
    EXPECT_FALSE(TerReplaceMisspelledWord(&e, "The"));
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_UNDO));
    EXPECT_EQ(e.document()->toPlainText(), QString("alpha Teh cat\ndelta wrng"));
    EXPECT_FALSE(e.document()->isUndoAvailable());
}

TEST(TerSpell, ReplacementAfterAnEditIsRefused) {
    struct Case {
        const char* name;
        std::function<void(TerEditor&)> edit;
    } cases[] = {
        {"text typed elsewhere", [](TerEditor& e) { TerInsertTextAt(&e, "x", 1, 0, false); }},
        {"text before the word", [](TerEditor& e) { TerInsertTextAt(&e, "xx", 0, 0, false); }},
        {"a format change",
         [](TerEditor& e) {
             TerSelectRange(&e, 0, -1, 3, -1, false);
             TerSetCharStyle(&e, TER_STYLE_ITALIC, true, false);
         }},
        {"a new document", [](TerEditor& e) { load(e, "alpha Teh cat\ndelta wrng"); }},
    };
    for (const Case& c : cases) {
        registerRecording({"Teh", "wrng"});
        ShownEditor s("alpha Teh cat\ndelta wrng");
        std::string word;
        ASSERT_TRUE(TerGetMisspelledWordAt(&s.e, s.inside(7), &word)) << c.name;
        c.edit(s.e);
        const QString text = s.e.document()->toPlainText();
        EXPECT_FALSE(TerReplaceMisspelledWord(&s.e, "The")) << c.name;
        EXPECT_EQ(s.e.document()->toPlainText(), text) << c.name;
    }
}

TEST(TerSpell, NothingIsFoundWhileTheCheckIsOff) {
    registerRecording({"Teh"});
    ShownEditor s("alpha Teh cat");
    TerSetFlags3(&s.e, false, 0x100);
    std::string word;
    EXPECT_FALSE(TerGetMisspelledWordAt(&s.e, s.inside(7), &word));
    EXPECT_FALSE(TerReplaceMisspelledWord(&s.e, "The"));
    EXPECT_FALSE(TerGetMisspelledWordAt(nullptr, QPoint(), &word));
    EXPECT_EQ(TerGetSpellErrorPos(nullptr), -1);
}

namespace {
// Hyphenation that may break a word after every third character.
DASHES_RESULT everyThird(const unsigned char*, std::int32_t n, DASHES_HP* r) {
    for (std::int32_t x = 0; x <= n; ++x)
        r[x] = DASHES_HP{x % 3 == 2 && x <= n - 3 ? 1 : 0, 0, 0, 0};
    return DASHES_RESULT_OK;
}
DASHES_RESULT anyLanguage(std::int16_t) {
    return DASHES_RESULT_OK;
}
} // namespace

TEST(TerSpell, MarksAndHiddenTextStayOnHyphenatedLines) {
    // The hyphenated display lays the paragraph's lines out again; the marks and the shrunk
    // hidden text belong to the paragraph and stay with it.
    registerRecording({"Wasserschutzpolizeiwache", "Binnenschiffahrt"});
    TerSetHyphenationCallbacks(anyLanguage, nullptr, everyThird);
    TerEditor e(0x000F);
    TerEditor::PageRecord page;
    page.widthTwips = 3000;
    page.leftTwips = page.rightTwips = 300;
    e.setPageRecord(page);
    e.resize(400, 600);
    e.show();
    load(e, "{\\rtf1\\ansi Die Wasserschutzpolizeiwache {\\v geheim }kontrollierte Binnenschiffahrt "
            "zwischen Mannheim und Ludwigshafen}");
    TerSetFlags3(&e, true, 0x100);
    settle(e);
    const Ranges marks = underlines(e);
    ASSERT_EQ(marks, (Ranges{{4, 24}, {50, 16}}));
    ASSERT_EQ(shrunk(e), (Ranges{{29, 7}}));
    ASSERT_TRUE(TerSetHyphenation(&e, 0, 0, 2, true, true));
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_GT(e.document()->begin().layout()->lineCount(), 2);
    EXPECT_EQ(underlines(e), marks);
    EXPECT_EQ(shrunk(e), (Ranges{{29, 7}}));
    TerSetCaretPos(&e, 54, -1, false);
    EXPECT_EQ(TerGetSpellErrorPos(&e), 50);
    // Typing keeps both working together.
    TerInsertTextAt(&e, "x", 0, -1, false);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_EQ(underlines(e), (Ranges{{5, 24}, {51, 16}}));
    EXPECT_EQ(shrunk(e), (Ranges{{30, 7}}));
}

namespace {
// The marks as a plain check of every paragraph would set them, read through the public
// interface only: visible bytes of each line, split like recordParse, rejected words marked.
Ranges referenceMarks(TerEditor& e) {
    Ranges out;
    TerStateRecord st;
    TerGetState(&e, st);
    for (int line = 0; line < st[TER_STATE_LINE_COUNT]; ++line) {
        std::string text;
        std::vector<int> ids;
        const int n = TerGetLineTextAndFonts(&e, line, &text, &ids);
        std::string visible;
        std::vector<int> at;
        for (int c = 0; c < n; ++c) {
            unsigned style = 0;
            const bool hidden = TerGetFontStyle(&e, ids[static_cast<size_t>(c)], 0, 0, &style) &&
                                (style & TER_STYLE_HIDDEN) &&
                                c < static_cast<int>(e.model()->blockOfLine(line).length()) - 1;
            if (hidden) continue;
            visible.push_back(text[static_cast<size_t>(c)]);
            at.push_back(c);
        }
        const int lineStart = TerLineColToPos(&e, line, 0);
        size_t p = 0;
        while (p < visible.size()) {
            while (p < visible.size() && !isLetter(static_cast<unsigned char>(visible[p])))
                ++p;
            const size_t start = p;
            while (p < visible.size() && isLetter(static_cast<unsigned char>(visible[p])))
                ++p;
            if (p > start && g_log.rejected.count(visible.substr(start, p - start)))
                out.emplace_back(lineStart + at[start], at[p - 1] + 1 - at[start]);
        }
    }
    return out;
}

int referenceErrorPos(const Ranges& marks, int caret) {
    for (const auto& [pos, len] : marks)
        if (pos <= caret && caret <= pos + len) return pos;
    return -1;
}
} // namespace

TEST(TerSpell, IncrementalMarksMatchAPlainCheckOfEverythingUnderRandomEdits) {
    registerRecording({"Teh", "wrng", "Hsu"});
    TerEditor e;
    load(e, kText);
    TerSetFlags3(&e, true, 0x100);
    settle(e);
    std::mt19937 rng(20261214);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const char* words[] = {"Teh ", "the ", "wrng", "wr", "ng ", "Hsu", "H", "su", "\r", " ", "x"};
    for (int step = 0; step < 400; ++step) {
        const int end = e.model()->endPosition();
        const int op = pick(0, 9);
        if (op <= 3) {
            TerInsertTextAt(&e, words[pick(0, static_cast<int>(std::size(words)) - 1)], pick(0, end), -1,
                            false);
        } else if (op == 4 && end > 0) {
            const int a = pick(0, end - 1);
            TerReplaceRange(&e, "", 0, a, std::min(end - 1, a + pick(0, 6)), false);
        } else if (op == 5) {
            // Many paragraphs at once go through the idle pass.
            std::string many;
            for (int i = 0; i < 20; ++i)
                many += std::string(words[pick(0, 7)]) + "\r";
            TerInsertTextAt(&e, many, pick(0, end), -1, false);
        } else if (op == 6 && end > 40) {
            const int a = pick(0, end - 40);
            TerReplaceRange(&e, "", 0, a, a + pick(20, 39), false);
        } else if (op == 7 && end > 0) {
            const int a = pick(0, end - 1);
            TerSelectRange(&e, a, -1, std::min(end, a + pick(1, 4)), -1, false);
            TerSetCharStyle(&e, TER_STYLE_HIDDEN, pick(0, 1) == 1, false);
        } else if (op == 8) {
            TerExecuteCommand(&e, TER_CMD_UNDO);
        } else if (op == 9 && pick(0, 3) == 0) {
            TerRecheckSpelling(&e);
        }
        const Ranges expected = referenceMarks(e);
        // The error position is right at once, waiting paragraphs or not.
        for (int i = 0; i < 4; ++i) {
            const int caret = pick(0, e.model()->endPosition());
            TerSetCaretPos(&e, caret, -1, false);
            ASSERT_EQ(TerGetSpellErrorPos(&e), referenceErrorPos(expected, caret)) << "step " << step;
        }
        if (step % 10 == 9) {
            settle(e);
            ASSERT_EQ(underlines(e), expected) << "step " << step;
        }
    }
}

// The underlines lie over the text: marking a word lays no paragraph out again (in a long text
// every such layout costs a walk over what follows), and they are painted under the word only.
TEST(TerSpell, MarksArePaintedOverTheTextWithoutLayingItOutAgain) {
    registerRecording({"Teh", "wrng"});
    TerEditor e;
    e.resize(640, 480);
    ASSERT_TRUE(terinput::showActive(&e));
    load(e, kText);
    settle(e);
    QApplication::processEvents();
    int layoutChanges = 0;
    QObject::connect(e.document()->documentLayout(), &QAbstractTextDocumentLayout::update,
                     [&] { ++layoutChanges; });
    TerSetFlags3(&e, true, 0x100);
    settle(e);
    ASSERT_EQ(underlines(e), (Ranges{{6, 3}, {27, 4}}));
    EXPECT_EQ(layoutChanges, 0);
    for (QTextBlock b = e.document()->begin(); b.isValid(); b = b.next())
        EXPECT_TRUE(b.layout()->formats().isEmpty()) << b.blockNumber();

    // Red ink below "Teh", none below "alpha" before it.
    const QImage shot = e.viewport()->grab().toImage();
    EXPECT_GT(terinput::redInkBelow(e, shot, 6, 9), 0);
    EXPECT_EQ(terinput::redInkBelow(e, shot, 0, 5), 0);
    // Switched off, the marks go at once.
    TerSetFlags3(&e, false, 0x100);
    QApplication::processEvents();
    EXPECT_TRUE(underlines(e).empty());
}

// The check of a long text goes in slices between events: a key that arrives while it runs is
// typed before the check ends, and the marks are those of one check of everything.
TEST(TerSpell, AKeyWhileALongTextIsCheckedIsTypedBeforeTheCheckEnds) {
    registerRecording({"Teh", "wrng"});
    TerEditor e;
    e.resize(640, 480);
    ASSERT_TRUE(terinput::showActive(&e));
    std::string text;
    for (int i = 0; i < 4000; ++i)
        text += i % 7 == 3 ? "alpha Teh beta gamma wrng delta\r" : "alpha beta gamma delta epsilon\r";
    load(e, text.c_str());
    TerSetCaretPos(&e, 0, -1, false);
    TerSetFlags3(&e, true, 0x100);
    // Once the check has begun, a key comes as the window system sends it.
    QElapsedTimer t;
    t.start();
    while (g_log.lines.empty() && t.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents);
    ASSERT_FALSE(g_log.lines.empty());
    ASSERT_TRUE(e.spell()->pending());
    QCoreApplication::postEvent(&e, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x"));
    bool typed = false, pendingWhenTyped = false;
    while (!typed && t.elapsed() < 60000) {
        QApplication::processEvents(QEventLoop::AllEvents);
        typed = e.document()->begin().text().startsWith(u'x');
        if (typed) pendingWhenTyped = e.spell()->pending();
    }
    ASSERT_TRUE(typed);
    EXPECT_TRUE(pendingWhenTyped);
    settle(e);
    EXPECT_EQ(underlines(e), referenceMarks(e));
    EXPECT_EQ(underlines(e).size(), 2u * ((4000 + 3) / 7));
}
