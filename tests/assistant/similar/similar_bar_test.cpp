/*
 * Tests how ComputeSimilarWords takes the word at the caret, searches its phonetic neighbours and
 * fills the similar-words bar registered in the assistant frame. The fixture fills a small word
 * model, wires a CCorrelationList to a RecordingWindow that logs its calls, and installs the frame
 * through SetAssistantFrame. The tests then compare row order, scores, the selected row, the
 * logged window calls and m_strLastSimilarKey. m_strLastSimilarKey is stored only once a bar was
 * filled, and a repeated key leaves the bar untouched.
 */
#include "assistant/barframe.h"
#include "assistant/similar_testdoc.h"
#include "assistanthooks.h"
#include "prediction/correlationlist.h"
#include "similar/similarwords.h"
#include "tavrindoc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using similar_test::FillWordModel;
using similar_test::IdOf;

// One row: the text, the caret offset into it, and the word expected there.
struct CaretCase {
    const char* text;
    int caret;
    const char* word;
};

// Inner '.', '\'' and ':' stay in the word but a trailing '.' does not; a caret outside the text
// still yields the nearest word.
TEST(SimilarWordAtCaret, Table) {
    const CaretCase cases[] = {
        {"Das Haus steht", 5, "Haus"},
        {"Das Haus steht", 4, "Haus"},
        {"Das Haus steht", 8, "Haus"},    // right after the word
        {"Das Haus   steht", 10, "Haus"}, // in the blanks: the previous word
        {"Das Haus steht", 14, "steht"},  // at the end of the text
        {"Das Haus steht", 0, "Das"},
        {"  Haus", 0, "Haus"}, // before the first word: the word after the caret
        {"  Haus", 1, "Haus"},
        {"z.B. mehr", 2, "z.B"}, // a join character inside, not at the end
        {"Haus.", 5, "Haus"},
        {"o'neill x", 3, "o'neill"},
        {"ab:cd ef", 4, "ab:cd"},
        {"Haus", 99, "Haus"}, // caret past the end
        {"Haus", -3, "Haus"},
        {"", 0, ""},
    };
    // std::strlen gives the length, so these texts hold no zero bytes.
    for (const auto& c : cases)
        EXPECT_EQ(SimilarWordAtCaret(c.text, std::strlen(c.text), c.caret), c.word)
            << '"' << c.text << "\" at " << c.caret;
}

class SimilarBar : public ::testing::Test {
protected:
    void SetUp() override {
        // Hau has count 0; Hase and hausen are two edits from haus, so only three rows are
        // expected below.
        FillWordModel(doc,
                      {{"Haus", 100}, {"Hans", 1000}, {"Maus", 10}, {"hausen", 5}, {"Hase", 50}, {"Hau", 0}});
        // The bar reports to window, whose calls list is what the tests compare.
        bar.m_pWindow = &window;
        frame.bars[WORDBAR_SIMILAR] = &bar;
        SetAssistantFrame(&frame);
    }
    // The frame is a fixture member about to be destroyed, so the global pointer must not outlive
    // it.
    void TearDown() override { SetAssistantFrame(nullptr); }

    std::vector<int> RowIds() const {
        std::vector<int> ids;
        for (int i = 0; i < bar.GetItemCount(); ++i)
            ids.push_back(bar.GetItem(i).nWordId);
        return ids;
    }

    CTavrinDoc doc;
    CCorrelationList bar{&doc};
    RecordingWindow window;
    BarFrame frame;
};

TEST_F(SimilarBar, RowsInRankingOrderScoredByFrequency) {
    doc.ComputeSimilarWords("Das Haus steht", 6);
    // Equal or one edit from "haus": Haus (0), Hans and Hau (1); hausen and Hase are two away.
    EXPECT_EQ(RowIds(), (std::vector<int>{IdOf(doc, "haus"), IdOf(doc, "hans"), IdOf(doc, "hau")}));
    // Counts 100, 1000 and 0: m = 0, so slope 0 and every score is the intercept 1.
    for (int i = 0; i < bar.GetItemCount(); ++i) {
        EXPECT_EQ(bar.GetItem(i).nKind, 0);
        EXPECT_DOUBLE_EQ(bar.GetItem(i).dScore, 1.0);
    }
    EXPECT_EQ(bar.m_nSelected, 0);
    // A fresh fill logs exactly these three calls in this order.
    EXPECT_EQ(window.calls, (std::vector<std::string>{"scroll0", "to0", "inval"}));
    // The stored key is the lower-cased phonetic key of the word at the caret.
    EXPECT_EQ(doc.m_strLastSimilarKey, "haus");
}

TEST_F(SimilarBar, ScoresSpanTheCountRangeOnALogScale) {
    // With counts 10, 100 and 1000 the scores map ln 10 to 0 and ln 1000 to 1.
    FillWordModel(doc, {{"Haus", 100}, {"Hans", 1000}, {"Hau", 10}});
    doc.ComputeSimilarWords("haus", 0);
    ASSERT_EQ(RowIds(), (std::vector<int>{IdOf(doc, "haus"), IdOf(doc, "hans"), IdOf(doc, "hau")}));
    // slope 1 / ln 100, intercept 1 - 3/2: Haus 0.5, Hans 1, Hau 0.
    EXPECT_NEAR(bar.GetItem(0).dScore, 0.5, 1e-12);
    EXPECT_NEAR(bar.GetItem(1).dScore, 1.0, 1e-12);
    EXPECT_NEAR(bar.GetItem(2).dScore, 0.0, 1e-12);
    // With the bonus for earlier rows: 0.5 + 0.5, 1 + 1/3, 0 + 1/6.
    EXPECT_EQ(bar.m_nSelected, 1);
}

TEST_F(SimilarBar, SameKeyAgainLeavesTheBarAlone) {
    doc.ComputeSimilarWords("Das Haus steht", 6);
    // A hand-set selection shows whether the second and third calls reset the bar.
    bar.m_nSelected = 2;
    // Only calls made after the first fill should be counted.
    window.calls.clear();
    const std::vector<int> before = RowIds();
    // "HAUS" and "hauss" have the key of "Haus".
    doc.ComputeSimilarWords("Das HAUS steht", 5);
    doc.ComputeSimilarWords("hauss", 2);
    EXPECT_EQ(RowIds(), before);
    EXPECT_EQ(bar.m_nSelected, 2);
    EXPECT_TRUE(window.calls.empty());
}

// Without a bar no key is stored, so the same word is searched again once a bar exists.
TEST_F(SimilarBar, ABarCreatedLaterIsFilledForTheSameWord) {
    frame.bars[WORDBAR_SIMILAR] = nullptr;
    doc.ComputeSimilarWords("Haus", 1);
    EXPECT_TRUE(doc.m_strLastSimilarKey.empty());
    frame.bars[WORDBAR_SIMILAR] = &bar;
    doc.ComputeSimilarWords("Haus", 1);
    EXPECT_EQ(bar.GetItemCount(), 3);
    EXPECT_EQ(doc.m_strLastSimilarKey, "haus");
}

TEST_F(SimilarBar, NoFrameNoBarNoCrash) {
    SetAssistantFrame(nullptr);
    doc.ComputeSimilarWords("Haus", 1);
    EXPECT_TRUE(doc.m_strLastSimilarKey.empty());
    EXPECT_EQ(bar.GetItemCount(), 0);
}

// An empty count array makes the search do nothing: the row added by hand and the window stay
// untouched.
TEST_F(SimilarBar, NothingWithoutCounts) {
    bar.ResetItems(1);
    bar.AddItem(42, 0, 0.5);
    doc.m_pWordCounts = std::make_unique<CIntArray>();
    doc.ComputeSimilarWords("Haus", 1);
    EXPECT_EQ(RowIds(), (std::vector<int>{42}));
    EXPECT_TRUE(window.calls.empty());
}

TEST_F(SimilarBar, AWordWithoutNeighboursEmptiesTheBar) {
    doc.ComputeSimilarWords("Haus", 1);
    ASSERT_GT(bar.GetItemCount(), 0);
    // Its key zilinder has no neighbour, so the bar is emptied and the selection becomes -1, yet
    // the key is still stored.
    doc.ComputeSimilarWords("Zylinder", 1);
    EXPECT_EQ(bar.GetItemCount(), 0);
    EXPECT_EQ(bar.m_nSelected, -1);
    EXPECT_EQ(doc.m_strLastSimilarKey, "zilinder");
}

} // namespace
