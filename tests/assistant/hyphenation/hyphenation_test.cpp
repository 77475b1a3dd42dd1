#include "assistant/dictfixture.h"
#include "assistant/fakeframe.h"
#include "dictionary/bytereader.h"
#include "dictionary/scrambledtext.h"
#include "hyphenation/hyphenexports.h"
#include "hyphenation/hyphenpatterns.h"
#include "tavrindoc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A frame whose editor view reaches a given document.
class CDocFrame : public CFakeFrame {
public:
    CTavrinDoc* m_pDoc = nullptr;
    CTavrinDoc* GetDocument() override { return m_pDoc; }
};

std::vector<int> Breaks(const CHyphenPatterns& h, const std::string& word) {
    std::vector<int> v;
    h.Hyphenate(word, v);
    return v;
}

class HyphenationTest : public ::testing::Test {
protected:
    void Load(const std::vector<std::string>& patterns) {
        TestDict spec;
        spec.words = {"haus"};
        spec.patterns = patterns;
        ASSERT_TRUE(m_doc.LoadDictionary(m_folder.WriteDict(spec)));
        ASSERT_NE(m_doc.m_pHyphenator, nullptr);
    }
    CTestFolder m_folder;
    CTavrinDoc m_doc;
};

struct BreakCase {
    const char* word;
    std::vector<int> breaks;
};

TEST_F(HyphenationTest, BreaksFollowOddValuesWithTwoCharactersOnEachSide) {
    // "ba1na" style patterns: odd values allow, even values forbid.
    Load({"a1b", "b1c", "c1d", "d1e", "e1f", "c2d", ".x1y", "\xE4" "1b"});
    const BreakCase cases[] = {
        {"abcdef", {1, 3}},        // a-b and e-f too close to the ends; c2d beats c1d
        {"abc", {}},               // a core of three bytes never breaks
        {"abcd", {1}},             // ab-cd
        {"ABCDEF", {1, 3}},        // capitals match as lower case
        {"\xC4" "bcd", {1}},       // Äb-cd; the ä1b gap would leave one character
        {"(abcdef).", {2, 4}},     // punctuation outside the core; positions count from the text start
        {"\"abcd\"", {2}},
        {"xyab", {}},              // .x1y: one character before the gap
        {"", {}},
        {"...", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Breaks(*m_doc.m_pHyphenator, c.word), c.breaks) << c.word;
}

TEST_F(HyphenationTest, ExplicitHyphens) {
    Load({"x1y", "r1-"});
    const BreakCase cases[] = {
        // The gap after a hyphen breaks when two characters stay on each side.
        {"haus-tuer", {4}},
        {"ha-tuer", {2}},
        // Never right before a hyphen ("vor-" then "-ort"), never after the first character behind one.
        {"vor-ort", {3}},        // r1- would break before the hyphen
        {"a-bcde", {1}},         // "a-" keeps two characters
        {"abcd-e", {}},          // the hyphen's gap leaves one character after it
        {"ab--cdef", {}},        // neither after the first of two hyphens nor after the second
        {"abxy-cd", {2, 4}},     // pattern break and hyphen break together
    };
    for (const auto& c : cases) EXPECT_EQ(Breaks(*m_doc.m_pHyphenator, c.word), c.breaks) << c.word;
}

TEST_F(HyphenationTest, PatternsOnWordBoundariesAndAccentedLetters) {
    Load({".ab1", "1ng.", "\xE9" "1t", ".un1"});
    const BreakCase cases[] = {
        {"abcdef", {1}},
        {"xabcdef", {}},       // .ab only at the start
        {"singing", {4}},      // 1ng. before the final ng only
        {"r\xE9" "tablir", {1}},
        {"R\xC9" "TABLIR", {1}},
        {"unbekannt", {1}},
    };
    for (const auto& c : cases) EXPECT_EQ(Breaks(*m_doc.m_pHyphenator, c.word), c.breaks) << c.word;
}

TEST(HyphenPatterns, LaterDuplicateKeyWins) {
    TestDict spec;
    spec.words = {"haus"};
    CDictWriter w = MakeTestWriter(spec);
    w.m_patterns.push_back({"bc", {0, 1, 0}});
    w.m_patterns.push_back({"bc", {0, 2, 0}}); // same key later: replaces, not merged
    CTestFolder folder;
    const std::string path = folder.WriteText("dup.dic", w.Serialize());
    CTavrinDoc doc;
    ASSERT_TRUE(doc.LoadDictionary(path));
    EXPECT_EQ(doc.m_pHyphenator->GetCount(), 1u);
    EXPECT_EQ(Breaks(*doc.m_pHyphenator, "abcd"), std::vector<int>());
}

TEST(HyphenPatterns, NoPatternsNoBreaksAndNoOverflow) {
    TestDict spec;
    spec.words = {"haus"};
    CTestFolder folder;
    CTavrinDoc doc;
    ASSERT_TRUE(doc.LoadDictionary(folder.WriteDict(spec)));
    EXPECT_EQ(doc.m_pHyphenator->GetCount(), 0u);
    EXPECT_EQ(Breaks(*doc.m_pHyphenator, "donaudampfschiff"), std::vector<int>());
    EXPECT_EQ(Breaks(*doc.m_pHyphenator, "ab-cd"), std::vector<int>({2}));
}

TEST(ScrambledText, StateRunsAcrossStringsAndRoundTrips) {
    const std::string keys[] = {"abc", "", "\xE4\xF6\xFC\xDF", "zz.", "a"};
    CScrambledText writer;
    std::string block;
    for (const auto& k : keys) {
        writer.SetText(k);
        writer.Serialize(block);
    }
    // The same key twice scrambles differently: the state runs on.
    CScrambledText a;
    a.SetText("abc");
    std::string first;
    a.Serialize(first);
    a.SetText("abc");
    std::string second;
    a.Serialize(second);
    EXPECT_NE(first, second);

    CScrambledText reader;
    CByteReader in(block);
    for (const auto& k : keys) {
        ASSERT_TRUE(reader.Serialize(in));
        EXPECT_EQ(reader.GetText(), k);
    }
    EXPECT_EQ(in.Remaining(), 0u);
}

TEST_F(HyphenationTest, NativeCallbackFillsOneRecordPerCharacterPlusOne) {
    Load({"a1b", "b1c", "c1d"});
    CDocFrame frame;
    frame.m_pDoc = &m_doc;
    const std::string text = "abcdab";
    std::vector<DASHES_HP> recs(text.size() + 2, DASHES_HP{7, 7, 7, 7});
    ASSERT_EQ(HyphenateNative(reinterpret_cast<const unsigned char*>(text.data()),
                              static_cast<std::int32_t>(text.size()), recs.data()),
              DASHES_RESULT_OK);
    std::vector<int> marked;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        EXPECT_EQ(recs[i].hpExtra1, 0);
        EXPECT_EQ(recs[i].hpExtra2, 0);
        EXPECT_EQ(recs[i].hpExtra3, 0);
        if (recs[i].hpAllowBreak) marked.push_back(static_cast<int>(i));
    }
    EXPECT_EQ(marked, Breaks(*m_doc.m_pHyphenator, text));
    EXPECT_EQ(recs[text.size()].hpAllowBreak, 0);
    EXPECT_EQ(recs[text.size() + 1].hpAllowBreak, 7); // nothing written past n + 1 records

    std::vector<DASHES_HP> untouched(2, DASHES_HP{7, 7, 7, 7});
    EXPECT_EQ(HyphenateNative(reinterpret_cast<const unsigned char*>("x"), -1, untouched.data()), DASHES_RESULT_OK);
    EXPECT_EQ(untouched[0].hpAllowBreak, 7);

    frame.m_pDoc = nullptr; // no document: unavailable, records left alone
    EXPECT_EQ(HyphenateNative(reinterpret_cast<const unsigned char*>("abcd"), 4, untouched.data()),
              DASHES_RESULT_UNAVAILABLE);
    EXPECT_EQ(untouched[0].hpAllowBreak, 7);
}

TEST(HyphenationCallbacks, UnavailableWithoutFrameOrDictionary) {
    DASHES_HP r[3] = {{7, 7, 7, 7}, {7, 7, 7, 7}, {7, 7, 7, 7}};
    EXPECT_EQ(HyphenateNative(reinterpret_cast<const unsigned char*>("ab"), 2, r), DASHES_RESULT_UNAVAILABLE);
    CDocFrame frame;
    CTavrinDoc doc; // no dictionary loaded: no hyphenator
    frame.m_pDoc = &doc;
    EXPECT_EQ(HyphenateNative(reinterpret_cast<const unsigned char*>("ab"), 2, r), DASHES_RESULT_UNAVAILABLE);
    EXPECT_EQ(r[0].hpAllowBreak, 7);
}

TEST(HyphenationCallbacks, UnicodeNeverBreaks) {
    DASHES_HP r[4] = {{7, 7, 7, 7}, {7, 7, 7, 7}, {7, 7, 7, 7}, {7, 7, 7, 7}};
    EXPECT_EQ(HyphenateUnicode(u"", 0, r), DASHES_RESULT_OK);
    EXPECT_EQ(r[0].hpAllowBreak, 0);
    EXPECT_EQ(r[0].hpExtra3, 0);
    EXPECT_EQ(r[1].hpAllowBreak, 7); // exactly one record for n = 0
    EXPECT_EQ(HyphenateUnicode(u"ab", 2, r), DASHES_RESULT_OK);
    EXPECT_EQ(r[2].hpAllowBreak, 0);
    EXPECT_EQ(r[3].hpAllowBreak, 7);
    DASHES_HP s{7, 7, 7, 7};
    EXPECT_EQ(HyphenateUnicode(u"x", -1, &s), DASHES_RESULT_OK);
    EXPECT_EQ(s.hpAllowBreak, 7);
}

} // namespace
