// The similar-words search on dictionaries that went through the writer and the loader.
#include "assistant/barframe.h"
#include "assistant/dictfixture.h"
#include "assistanthooks.h"
#include "prediction/correlationlist.h"
#include "similar/phonetic.h"
#include "similar/similarwords.h"
#include "similar_reference.h"
#include "tavrinappstate.h"
#include "tavrindoc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class SimilarLoaded : public ::testing::Test {
protected:
    void SetUp() override { SetTavrinApp(&m_app); }
    void TearDown() override {
        SetAssistantFrame(nullptr);
        SetTavrinApp(nullptr);
    }
    std::string Load(const TestDict& spec, const std::string& name) {
        const std::string path = m_folder.WriteDict(spec, name);
        EXPECT_TRUE(m_doc.LoadDictionary(path));
        return path;
    }
    static std::string KeyOf(std::string w) {
        MakeLowerWord(w);
        MakePhoneticKey(w);
        return w;
    }
    std::vector<std::string> SuggestionTexts(const std::string& w) {
        std::vector<std::string> out;
        for (const auto& s : m_doc.FindSpellingSuggestions(w))
            out.push_back(s.strText);
        return out;
    }

    CTavrinAppState m_app;
    CTestFolder m_folder;
    CTavrinDoc m_doc;
};

TEST_F(SimilarLoaded, SuggestionsAndBarRowsFollowTheLoadedDictionary) {
    TestDict first;
    first.words = {"Haus", "Hans", "Maus", "Hund", "hausen", "IBM", "und"};
    first.sentences = {"Hans und Hans.", "Das Haus und der Hund.", "Hans und Maus."};
    Load(first, "first.dic");

    const std::vector<std::string> hnas = SuggestionTexts("Hnas");
    ASSERT_FALSE(hnas.empty());
    EXPECT_EQ(hnas.front(), "Hans");
    const auto expected = similar_reference::Suggestions(m_doc, KeyOf("Hnas"));
    ASSERT_EQ(hnas.size(), expected.size());
    const auto found = m_doc.FindSpellingSuggestions("Hnas");
    for (std::size_t i = 0; i < found.size(); ++i)
        EXPECT_EQ(found[i].nWordId, expected[i].nWordId) << i;

    CCorrelationList bar(&m_doc);
    BarFrame frame;
    frame.bars[WORDBAR_SIMILAR] = &bar;
    SetAssistantFrame(&frame);
    m_doc.ComputeSimilarWords("das haus", 8);
    const auto rows = similar_reference::Neighbours(m_doc, KeyOf("haus"), kSimilarDistanceBound);
    ASSERT_EQ(bar.GetItemCount(), static_cast<int>(rows.size()));
    for (int i = 0; i < bar.GetItemCount(); ++i)
        EXPECT_EQ(bar.GetItem(i).nWordId, rows[static_cast<std::size_t>(i)].nWordId);
    std::string selected;
    EXPECT_TRUE(bar.GetSelectedWord(selected));

    // Nothing is one edit from "hase" here; the key stays for the check after the selection.
    m_doc.ComputeSimilarWords("die hase", 8);
    EXPECT_EQ(bar.GetItemCount(), 0);
    EXPECT_EQ(m_doc.m_strLastSimilarKey, "hase");

    std::string text = "hans UND haus. ibm";
    m_doc.AdjustCase(text, 0);
    EXPECT_EQ(text, "Hans und Haus. IBM");

    // Another dictionary selected: the search must not answer from the lists of the first,
    // and the bar is filled again although the word at the caret is the same.
    TestDict second;
    second.words = {"Hase", "Hose", "Rose"};
    second.sentences = {"Die Hose und die Rose.", "Eine Hose, eine Hose."};
    ASSERT_TRUE(m_doc.SelectDictionary(m_folder.WriteDict(second, "second.dic"), false));
    // Rose, three edits from hsoe with another first letter, is too far to be offered.
    const std::vector<std::string> hsoe = SuggestionTexts("hsoe");
    ASSERT_EQ(hsoe.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(hsoe.begin(), hsoe.begin() + 2),
              (std::vector<std::string>{"Hose", "Hase"}));
    EXPECT_EQ(hsoe.size(), similar_reference::Suggestions(m_doc, KeyOf("hsoe")).size());
    EXPECT_TRUE(m_doc.m_strLastSimilarKey.empty());
    m_doc.ComputeSimilarWords("die hase", 8);
    std::vector<std::string> shown;
    for (int i = 0; i < bar.GetItemCount(); ++i) {
        std::string w;
        ASSERT_EQ(m_doc.GetDisplayWord(bar.GetItem(i).nWordId, w), 1);
        shown.push_back(w);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Hase", "Hose"}));
}

} // namespace
