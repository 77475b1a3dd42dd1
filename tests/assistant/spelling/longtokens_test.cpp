// Tokens of about 100 KB through the spelling check, the suggestions and hyphenation: the
// verdict is the one the rules give a short word of the same make, the suggestions are none
// (no dictionary word is near such a key) and the call comes back.
#include "assistant/dictfixture.h"
#include "assistant/fakeframe.h"
#include "assistant/longtokens.h"
#include "hyphenation/hyphenexports.h"
#include "similar/phonetic.h"
#include "spelling/spellcallbacks.h"
#include "spelling/wordcheck.h"
#include "tavrinappstate.h"
#include "tavrindoc.h"
#include "text/charclass.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

class CDocFrame : public CFakeFrame {
public:
    CTavrinDoc* m_pDoc = nullptr;
    CTavrinDoc* GetDocument() override { return m_pDoc; }
};

class LongTokensTest : public ::testing::Test {
protected:
    void SetUp() override { SetTavrinApp(&m_app); }
    void TearDown() override { SetTavrinApp(nullptr); }

    // The fixture dictionary of a language, loaded once per test.
    CTavrinDoc& Doc(int nLanguage) {
        std::unique_ptr<CTavrinDoc>& doc = m_docs[nLanguage];
        if (!doc) {
            doc = std::make_unique<CTavrinDoc>();
            TestDict spec;
            spec.language = nLanguage;
            spec.words = LongTokenWords();
            spec.sentences = {"Das Haus und die T\xFCr."};
            spec.patterns = {"a1b", "u1s", "1t"};
            EXPECT_TRUE(
                doc->LoadDictionary(m_folder.WriteDict(spec, "lang" + std::to_string(nLanguage) + ".dic")));
        }
        return *doc;
    }

    CTestFolder m_folder;
    CTavrinAppState m_app;
    std::map<int, std::unique_ptr<CTavrinDoc>> m_docs;
};

TEST_F(LongTokensTest, SpellingCheckJudgesThemLikeShortWords) {
    for (const LongToken& row : LongTokens()) {
        SCOPED_TRACE(row.name);
        CTavrinDoc& doc = Doc(row.language);
        CDocFrame frame;
        frame.m_pDoc = &doc;

        // As the engine sees the line: one word, the whole token.
        const auto* pLine = reinterpret_cast<const unsigned char*>(row.token.data());
        const auto nEnd = static_cast<std::int32_t>(row.token.size());
        std::vector<unsigned char> word(row.token.size() + 1);
        std::int32_t nStart = -1, nPos = 0;
        ASSERT_EQ(StParseLine(pLine, word.data(), &nStart, &nPos, nEnd), nEnd);
        EXPECT_EQ(nStart, 0);
        StrStResult result;
        EXPECT_EQ(SpellWord(word.data(), static_cast<std::uint32_t>(nEnd), nullptr, &result),
                  row.correct ? 1 : 0);

        // The rules the error scan shares.
        std::string lower = row.token;
        MakeLowerWord(lower);
        EXPECT_FALSE(IsKnownWord(doc, lower));
        if (!ContainsDigit(lower)) {
            EXPECT_EQ(IsMadeOfKnownWords(doc, lower), row.correct);
        }
    }
}

TEST_F(LongTokensTest, SuggestionsFindNothingNearThem) {
    for (const LongToken& row : LongTokens()) {
        SCOPED_TRACE(row.name);
        CTavrinDoc& doc = Doc(row.language);
        EXPECT_TRUE(doc.FindSpellingSuggestions(row.token).empty());
        // Written in capitals, and as the similar-words bar sees the word at the caret.
        std::string upper = row.token;
        MakeUpperWord(upper);
        EXPECT_TRUE(doc.FindSpellingSuggestions(upper).empty());
        std::string key = row.token;
        MakeLowerWord(key);
        MakePhoneticKey(key);
        EXPECT_TRUE(doc.FindPhoneticNeighbours(key, 1).empty());
    }
    // The dictionary still answers a short word afterwards.
    const std::vector<SpellingSuggestion> near = Doc(0).FindSpellingSuggestions("Hauss");
    ASSERT_FALSE(near.empty());
    EXPECT_EQ(near[0].strText, "Haus");
}

TEST_F(LongTokensTest, HyphenationMarksEveryRecordOfThem) {
    for (const LongToken& row : LongTokens()) {
        SCOPED_TRACE(row.name);
        CDocFrame frame;
        frame.m_pDoc = &Doc(row.language);
        const auto nLength = static_cast<std::int32_t>(row.token.size());
        std::vector<DASHES_HP> records(row.token.size() + 2, DASHES_HP{7, 7, 7, 7});
        ASSERT_EQ(HyphenateNative(reinterpret_cast<const unsigned char*>(row.token.data()), nLength,
                                  records.data()),
                  DASHES_RESULT_OK);
        EXPECT_EQ(records[row.token.size()].hpAllowBreak, 0);
        EXPECT_EQ(records[row.token.size() + 1].hpAllowBreak, 7);
    }
}

} // namespace
