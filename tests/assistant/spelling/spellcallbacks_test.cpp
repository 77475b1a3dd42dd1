/*
 * Checks the spelling callbacks the engine calls — SpellWord, StParseLine and the routines that
 * answer zero — through a fake frame whose editor view hands a document to them. The fixture
 * installs the frame with SetAssistantFrame and its own application state with SetTavrinApp, and
 * TearDown clears both so no test sees another's. SetUp loads a small dictionary and replaces the
 * abbreviation set, and the application state carries the ignore list and the second-checker
 * settings. Most tests are tables, with SCOPED_TRACE naming the failing row.
 */
#include "assistant/dictfixture.h"
#include "assistanthooks.h"
#include "spelling/spellcallbacks.h"
#include "tavrinappstate.h"
#include "tavrindoc.h"
#include "text/charclass.h"
#include "wordfallback_fake.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// Only GetDocument matters to the callbacks, and the two hooks do nothing.
class FakeEditorView : public IEditorHooks {
public:
    CTavrinDoc* m_pDoc = nullptr;
    CTavrinDoc* GetDocument() override { return m_pDoc; }
    void ResetContextAfterDictionaryChange() override {}
    void RecheckSpelling() override {}
};

// Returns no status bar or word bars. The callbacks reach the document through frame, then view,
// then document, and the test on a missing word model nulls each of these links in turn.
class FakeFrame : public IAssistantFrame {
public:
    IEditorHooks* m_pView = nullptr;
    IProgressSink* GetStatusBar() override { return nullptr; }
    CCorrelationList* GetWordBar(WordBarId) override { return nullptr; }
    IEditorHooks* GetEditorView() override { return m_pView; }
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
};

// Replaces the loaded word list and sorts it by DictLess, the order FillWordModel also gives its
// lists. The abbreviations and other loaded data stay as they are.
void SetWords(CTavrinDoc& doc, std::initializer_list<const char*> words) {
    doc.m_pWords->m_words.assign(words.begin(), words.end());
    std::sort(doc.m_pWords->m_words.begin(), doc.m_pWords->m_words.end(), DictLess);
}

// A main frame with an editor view on a document, and an application state of its own.
class SpellCallbacks : public ::testing::Test {
protected:
    // The view and document are linked before the frame is installed. A failed dictionary load
    // ends the test at the ASSERT.
    void SetUp() override {
        m_view.m_pDoc = &m_doc;
        m_frame.m_pView = &m_view;
        SetAssistantFrame(&m_frame);
        SetTavrinApp(&m_app);
        TestDict spec;
        // clang-format off
        spec.words = {"Haus", "T\xFCr", "gut", "Stra\xDF" "e", "weiter"}; // Straße
        // clang-format on
        ASSERT_TRUE(m_doc.LoadDictionary(m_folder.WriteDict(spec)));
        // An abbreviation set of the tests' own, whatever the language's list holds.
        *m_doc.m_pAbbreviations = {"z.b", "usw", "d.h", "end.x"};
    }
    void TearDown() override {
        SetAssistantFrame(nullptr);
        SetTavrinApp(nullptr);
    }

    // Hands the NUL-terminated text with length 0 and a null third argument. srStatus starts at
    // -1, so a caller can tell whether SpellWord wrote it.
    static std::int32_t Spell(const std::string& word, std::int32_t* pStatus = nullptr) {
        StrStResult result;
        result.srStatus = -1;
        const std::int32_t n =
            SpellWord(reinterpret_cast<const unsigned char*>(word.c_str()), 0, nullptr, &result);
        if (pStatus) *pStatus = result.srStatus;
        return n;
    }

    CTestFolder m_folder;
    CTavrinDoc m_doc;
    FakeEditorView m_view;
    FakeFrame m_frame;
    CTavrinAppState m_app;
};

// With the dictionary loaded every row leaves status 0. One-letter words, words with digits and
// signs alone pass. Case is folded, compounds are checked part by part, and a single leading or
// trailing hyphen is dropped before the check.
TEST_F(SpellCallbacks, SpellWordTable) {
    // clang-format off
    const struct {
        const char* word;
        std::int32_t nExpected;
    } rows[] = {
        {"", 1},
        {"x", 1},
        {"Q", 1},
        {"\x06q\x06", 1}, // one letter once the optional hyphens are gone
        {"B2B", 1},
        {"4you", 1},
        {"haus", 1},
        {"Haus", 1},
        {"HAUS", 1},
        {"T\xDCR", 1}, // upper-case umlaut lower-cased to the list's form
        {"Stra\xDF" "e", 1},
        {"ha\x06us", 1}, // optional hyphen inside a known word
        {"hauss", 0},
        {"hau", 0},
        {"qq", 0},
        {"haus-t\xFCr", 1}, // compound of known parts
        {"Haus-T\xFCr-Gut", 1},
        {"haus-t\xFCr-hauss", 0},
        {"hauss-t\xFCr", 0},
        {"haus--t\xFCr", 0}, // the empty part is not a word
        {"haus-", 1}, // a truncated compound: checked without its hyphen
        {"-haus", 1},
        {"hauss-", 0},
        {"-", 1}, // one byte
        {"--", 1}, // signs alone are no word
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.word);
        std::int32_t nStatus = -1;
        EXPECT_EQ(Spell(row.word, &nStatus), row.nExpected);
        EXPECT_EQ(nStatus, 0);
    }
}

// An empty string in the list makes empty compound parts pass, so "haus--tür" is accepted here,
// unlike in the table above. "x" passes as a word of its own but still fails as a compound part.
TEST_F(SpellCallbacks, EmptyWordInTheListAcceptsEmptyCompoundParts) {
    SetWords(m_doc, {"", "haus", "t\xFCr"});
    const struct {
        const char* word;
        std::int32_t nExpected;
    } rows[] = {{"haus--t\xFCr", 1}, {"haus-", 1}, {"-haus", 1}, {"--", 1}, {"haus-x-t\xFCr", 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.word);
        EXPECT_EQ(Spell(row.word), row.nExpected);
    }
}

// An ignored word passes in any case, including the capitalised high-byte form. A longer word or a
// compound containing it does not, and after clearing, "Hauss" is rejected again.
TEST_F(SpellCallbacks, IgnoredWordsAreAcceptedUntilTheListIsCleared) {
    m_app.AddToIgnoreList("hauss");
    m_app.AddToIgnoreList("\xE4rger");
    const struct {
        const char* word;
        std::int32_t nExpected;
    } rows[] = {{"hauss", 1},    {"Hauss", 1},  {"HAUSS", 1},
                {"\xC4rger", 1}, {"haussx", 0}, {"hauss-t\xFCr", 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.word);
        EXPECT_EQ(Spell(row.word), row.nExpected);
    }
    m_app.ClearIgnoreList();
    EXPECT_EQ(Spell("Hauss"), 0);
}

// Each row removes one link between the callbacks and a word list. Every row must accept the word
// with status 16 and also tolerate a null result pointer.
TEST_F(SpellCallbacks, WithoutWordModelEveryWordIsAccepted) {
    const struct {
        const char* name;
        bool bFrame, bView, bDocument, bWordList;
    } rows[] = {
        {"no main frame", false, true, true, true},
        {"no editor view", true, false, true, true},
        {"no document", true, true, false, true},
        {"no word list", true, true, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CTavrinDoc doc;
        if (!row.bWordList) doc.m_pWords.reset();
        // The abbreviation is in the set, yet with the word model cut off the parser returns "z.B"
        // without the dot and stops at position 3.
        doc.m_pAbbreviations->insert("z.b");
        FakeEditorView view;
        view.m_pDoc = row.bDocument ? &doc : nullptr;
        FakeFrame frame;
        frame.m_pView = row.bView ? &view : nullptr;
        // Replaces the frame the fixture installed, and TearDown resets it afterwards.
        SetAssistantFrame(row.bFrame ? &frame : nullptr);

        std::int32_t nStatus = -1;
        EXPECT_EQ(Spell("hauss", &nStatus), 1);
        EXPECT_EQ(nStatus, 16);
        EXPECT_EQ(SpellWord(reinterpret_cast<const unsigned char*>("hauss"), 5, nullptr, nullptr), 1);

        // The parser still splits words but keeps no abbreviation dot.
        const std::string line = "z.B. so";
        unsigned char word[16];
        std::int32_t nStart = -1, nPos = 0;
        EXPECT_EQ(StParseLine(reinterpret_cast<const unsigned char*>(line.data()), word, &nStart, &nPos,
                              static_cast<std::int32_t>(line.size())),
                  3);
        EXPECT_STREQ(reinterpret_cast<const char*>(word), "z.B");
        EXPECT_EQ(nPos, 3);
    }
}

// An unloaded document rejects ordinary words and compounds alike, while one-letter and digit
// words still pass, all with status 0.
TEST_F(SpellCallbacks, WithoutLoadedDictionaryAllButTheExemptWordsAreRejected) {
    CTavrinDoc unloaded;
    m_view.m_pDoc = &unloaded;
    const struct {
        const char* word;
        std::int32_t nExpected;
    } rows[] = {{"haus", 0}, {"x", 1}, {"B2B", 1}, {"haus-t\xFCr", 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.word);
        std::int32_t nStatus = -1;
        EXPECT_EQ(Spell(row.word, &nStatus), row.nExpected);
        EXPECT_EQ(nStatus, 0);
    }
}

// The fake factory records every call the second checker receives. Each row clears the word cache
// and the call log, so an earlier answer cannot stand in for a later ask. The checker is asked
// only about the whole word, with its case kept and optional hyphens removed, and only when the
// setting is on.
TEST_F(SpellCallbacks, SecondCheckerIsAskedOnlyAboutWholeUnknownWords) {
    FakeWordRecord record;
    record.script.accepted = {"Hauss", "Zwoelf"};
    const std::string kFrench = std::string("Fran\xE7") + "ais"; // a name in code page 1252
    record.script.strName = kFrench;
    m_app.m_fnCreateWordApplication = MakeFakeWordFactory(record);
    m_doc.m_nLanguage = 2;

    // clang-format off
    const struct {
        const char* word;
        bool bSetting;
        std::int32_t nExpected;
        const char* asked; // the word the checker was asked about, or null
    } rows[] = {
        {"Hauss", true, 1, "Hauss"},           // case kept
        {"Zwo\x06" "elf", true, 1, "Zwoelf"},  // without the optional hyphen
        {"Haus", true, 1, nullptr},            // the dictionary knows it
        {"B2X", true, 1, nullptr},             // digits
        {"Qwert", true, 0, "Qwert"},           // rejected by both
        {"haus-qwert", true, 0, "haus-qwert"}, // the whole compound, never its parts
        {"haus-t\xFCr", true, 1, "haus-t\xFCr"},
        {"Hausx", false, 0, nullptr}, // setting off
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.word);
        m_app.m_bUseWinWordSpellChecker = row.bSetting;
        m_app.ClearWordSpellCache();
        record.calls.clear();
        EXPECT_EQ(Spell(row.word), row.nExpected);
        std::vector<std::string> checks;
        for (const auto& call : record.calls) {
            // rfind at position 0 tests whether the call starts with the prefix.
            if (call.rfind("CheckSpelling(", 0) == 0) checks.push_back(call);
        }
        if (row.asked) {
            EXPECT_EQ(checks, std::vector<std::string>{std::string("CheckSpelling(") + row.asked + "|" +
                                                       kFrench + ")"});
            EXPECT_NE(std::find(record.calls.begin(), record.calls.end(), "Item(languages,1036)"),
                      record.calls.end());
        } else {
            EXPECT_TRUE(checks.empty());
        }
    }
    EXPECT_TRUE(m_app.m_bWordUsable);
    // The record lives in this test; the checker must be gone before it is.
    m_app.ShutDownWordApplication();
    EXPECT_TRUE(record.bDestroyed);
    EXPECT_TRUE(record.held.empty());
}

// The fake throws on its first check. That answer is 0 and m_bWordUsable turns false, so the later
// rows get only the dictionary's verdict and record no calls.
TEST_F(SpellCallbacks, FailingSecondCheckerLeavesTheDictionaryVerdict) {
    FakeWordRecord record;
    record.script.bCheckThrows = true;
    m_app.m_fnCreateWordApplication = MakeFakeWordFactory(record);
    m_app.m_bUseWinWordSpellChecker = true;

    const struct {
        const char* word;
        std::int32_t nExpected;
        bool bAsked;
    } rows[] = {
        {"Hauss", 0, true},        // the failure answers 0 and switches the checker off
        {"haus-t\xFCr", 1, false}, // compounds are still checked, the checker no more asked
        {"Qwert", 0, false},
        {"Haus", 1, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.word);
        record.calls.clear();
        std::int32_t nStatus = -1;
        EXPECT_EQ(Spell(row.word, &nStatus), row.nExpected);
        EXPECT_EQ(nStatus, 0);
        EXPECT_EQ(!record.calls.empty(), row.bAsked);
        EXPECT_FALSE(m_app.m_bWordUsable);
    }
    m_app.ShutDownWordApplication();
    EXPECT_TRUE(record.held.empty());
}

// One parse probe: the line, its end index (-1 for the whole length), the start position, and then
// the expected return, word, start and position after.
struct ParseRow {
    const char* name;
    std::string line;
    std::int32_t nEnd; // -1: the whole line
    std::int32_t nPos;
    std::int32_t nLength;
    std::string word;
    std::int32_t nStart;
    std::int32_t nPosAfter;
};

TEST_F(SpellCallbacks, StParseLineTable) {
    // clang-format off
    const ParseRow rows[] = {
        {"abbreviation keeps its dot", "  z.B. weiter", -1, 0, 4, "z.B.", 2, 6},
        {"abbreviation dot, from the next word on", "  z.B. weiter", -1, 6, 6, "weiter", 7, 13},
        {"not an abbreviation", "  x.Y. weiter", -1, 0, 3, "x.Y", 2, 5},
        {"final dot at the last index", "end.", 4, 0, 3, "end", 0, 3},
        {"final dot of an abbreviation", "usw.", 4, 0, 4, "usw.", 0, 4},
        {"abbreviation with an inner dot", "end.x.", -1, 0, 6, "end.x.", 0, 6},
        {"collecting goes on after an abbreviation dot", "usw.\x06" "ab", -1, 0, 7, "usw.\x06" "ab", 0, 7},
        {"a second dot after an abbreviation ends it", "usw..", -1, 0, 4, "usw.", 0, 4},
        {"abbreviation upper case", "USW. und", -1, 0, 4, "USW.", 0, 4},
        {"punctuation only", " ,.;!? () ", -1, 0, 0, "", 10, 10},
        {"empty line", "", 0, 0, 0, "", 0, 0},
        {"start at the end", "haus", 4, 4, 0, "", 4, 4},
        {"end index shorter than the text", "haus t\xFCr", 3, 0, 3, "hau", 0, 3},
        {"code 6 belongs to the word", "\x06Haus\x06t\xFCr ", -1, 0, 8, "Haus\x06t\xFCr", 1, 9},
        {"code 23 reads as a hyphen", "Haus\x17T\xFCr.", -1, 0, 8, "Haus-T\xFCr", 0, 8},
        {"leading code 23 is skipped", "\x17" "ab", -1, 0, 2, "ab", 1, 3},
        {"apostrophe and colon join words", "geht's a:b", -1, 0, 6, "geht's", 0, 6},
        {"colon joins", "geht's a:b", -1, 6, 3, "a:b", 7, 10},
        {"joining byte before a blank ends the word", "ab' cd", -1, 0, 2, "ab", 0, 2},
        {"joining byte at the end of the range", "ab:c", 3, 0, 2, "ab", 0, 2},
        {"word characters of other kinds", "a/b@c\\d`e\x91" "f\x92g\xB4h", -1, 0, 15,
         "a/b@c\\d`e\x91" "f\x92g\xB4h", 0, 15},
        {"tab and paragraph end separate", "\tab\rcd", -1, 0, 2, "ab", 1, 3},
        {"digits", "  4you", -1, 0, 4, "4you", 2, 6},
        {"negative position starts at 0", "ab", -1, -5, 2, "ab", 0, 2},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::int32_t nEnd = row.nEnd < 0 ? static_cast<std::int32_t>(row.line.size()) : row.nEnd;
        // Exactly the buffer the engine promises, past the line's own bytes.
        std::vector<unsigned char> line(row.line.begin(), row.line.end());
        // The buffer is the range length plus one, at least 1, and prefilled with 0xEE so stray
        // bytes show up in the comparison. For example, "  z.B. weiter" from 0 gives 13 + 1 = 14
        // bytes, and "ab" from -5 gives 2 + 1 = 3.
        std::vector<unsigned char> word(
            static_cast<std::size_t>(std::max(nEnd - std::max(row.nPos, 0), 0)) + 1, 0xEE);
        std::int32_t nStart = -1;
        std::int32_t nPos = row.nPos;
        const std::int32_t n = StParseLine(line.data(), word.data(), &nStart, &nPos, nEnd);
        EXPECT_EQ(n, row.nLength);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(word.data())), row.word);
        EXPECT_EQ(nStart, row.nStart);
        EXPECT_EQ(nPos, row.nPosAfter);
    }
}

// Calls the parser until it returns 0. Each call advances nPos, so the returned words and starts
// must cover the line in order. The abbreviation keeps its dot, the comma and final dot are
// dropped, and code 23 becomes a hyphen.
TEST_F(SpellCallbacks, StParseLineWalksAWholeLine) {
    const std::string line = "Er kam z.B. um 5 Uhr, haus\x17t\xFCr.\r";
    std::vector<std::string> words;
    std::vector<std::int32_t> starts;
    std::int32_t nPos = 0;
    const auto nEnd = static_cast<std::int32_t>(line.size());
    // Larger than any word of the line, so no call can overrun it.
    unsigned char buffer[64];
    for (;;) {
        std::int32_t nStart = -1;
        const std::int32_t n =
            StParseLine(reinterpret_cast<const unsigned char*>(line.data()), buffer, &nStart, &nPos, nEnd);
        if (n == 0) break;
        words.emplace_back(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
        starts.push_back(nStart);
    }
    EXPECT_EQ(words, (std::vector<std::string>{"Er", "kam", "z.B.", "um", "5", "Uhr", "haus-t\xFCr"}));
    EXPECT_EQ(starts, (std::vector<std::int32_t>{0, 3, 7, 12, 15, 17, 22}));
    EXPECT_EQ(nPos, nEnd);
}

// A null position or line makes the call return 0. A null line still clears the word and sets the
// start to 0, and a null word buffer leaves nPos as it was. A null start pointer is allowed: the
// word is parsed and nPos advances to 4.
TEST_F(SpellCallbacks, StParseLineRefusesMissingPointers) {
    const unsigned char line[] = "haus";
    unsigned char word[8] = {0xEE};
    std::int32_t nStart = -1;
    std::int32_t nPos = 0;
    EXPECT_EQ(StParseLine(line, word, &nStart, nullptr, 4), 0);
    EXPECT_EQ(nStart, -1);
    EXPECT_EQ(StParseLine(nullptr, word, &nStart, &nPos, 4), 0);
    EXPECT_EQ(word[0], 0);
    EXPECT_EQ(nStart, 0);
    EXPECT_EQ(nPos, 0);
    EXPECT_EQ(StParseLine(line, nullptr, &nStart, &nPos, 4), 0);
    EXPECT_EQ(nPos, 0);
    EXPECT_EQ(StParseLine(line, word, nullptr, &nPos, 4), 4);
    EXPECT_EQ(nPos, 4);
}

// Each routine answers 0 or DASHES_RESULT_OK, whatever it is given, including language -1.
TEST_F(SpellCallbacks, RoutinesThatDoNothingAnswerZero) {
    EXPECT_EQ(StClearHist(), 0);
    EXPECT_EQ(StResetUserDict("a", "b"), 0);
    EXPECT_EQ(StSetDictName("x.dic"), 0);
    EXPECT_EQ(ToSpellHist("a", 'c', "b"), 0);
    EXPECT_EQ(ToUserDict("wort"), 0);
    for (const std::int16_t nLanguage : {std::int16_t(0), std::int16_t(0x407), std::int16_t(-1)}) {
        EXPECT_EQ(DashesSetLanguage(nLanguage), DASHES_RESULT_OK);
    }
    // The engine keeps them as plain function pointers of its own types.
    const StParseLineProc parse = &StParseLine;
    const SpellWordProc spell = &SpellWord;
    EXPECT_NE(parse, nullptr);
    EXPECT_NE(spell, nullptr);
}

} // namespace
