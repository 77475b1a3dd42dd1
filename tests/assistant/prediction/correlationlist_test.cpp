/*
 * Tests CCorrelationList, the scored row list behind a word bar. They cover how it keeps or
 * replaces its array on ResetItems, Reserve and AddItem, which row SelectBestItem selects, what
 * ContainsWord looks at, and how words are read through a document's display words. Rows go in
 * through Fill. SelectBestItem treats the similar bar differently, so those tests register the
 * list in a BarFrame, installed by a FrameScope for the test's duration. Requests to the window
 * are checked through a RecordingWindow that logs each call.
 */
#include "assistant/barframe.h"
#include "assistanthooks.h"
#include "prediction/correlationlist.h"
#include "tavrindoc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

// One bar row as AddItem takes it: word id, kind and score.
struct Row {
    int nWordId;
    int nKind;
    double dScore;
};

// Resets to exactly the row count first, which also clears any earlier rows and selection, so a
// list can be refilled between cases.
void Fill(CCorrelationList& list, const std::vector<Row>& rows) {
    list.ResetItems(static_cast<int>(rows.size()));
    for (const auto& r : rows)
        list.AddItem(r.nWordId, r.nKind, r.dScore);
}

// Installs the frame for one scope and clears it on exit, even when an ASSERT leaves the test
// early.
class FrameScope {
public:
    explicit FrameScope(IAssistantFrame* p) { SetAssistantFrame(p); }
    ~FrameScope() { SetAssistantFrame(nullptr); }
};

// ResetItems(n) allocates only when n exceeds the capacity: after 4, a request for 2 keeps the
// array and capacity 4, while 10 gives a new array of 10. Either way the count drops to 0 and the
// selection to -1.
TEST(CorrelationList, ResetKeepsArrayUnlessLargerCapacityIsAsked) {
    CCorrelationList list;
    list.ResetItems(4);
    EXPECT_EQ(list.m_nCapacity, 4);
    list.AddItem(1, 0, 0.5);
    list.AddItem(2, 0, 0.7);
    // Selects the 0.7 row, index 1, so the reset below is seen clearing a real selection.
    list.SelectBestItem();
    EXPECT_EQ(list.m_nSelected, 1);
    const CorrelationItem* pBefore = list.m_pItems.get();

    list.ResetItems(2); // smaller: array reused
    EXPECT_EQ(list.m_pItems.get(), pBefore);
    EXPECT_EQ(list.m_nCapacity, 4);
    EXPECT_EQ(list.m_nItems, 0);
    EXPECT_EQ(list.m_nSelected, -1);

    list.ResetItems(10); // larger: new array
    EXPECT_EQ(list.m_nCapacity, 10);
    EXPECT_EQ(list.m_nItems, 0);
    EXPECT_EQ(list.m_nSelected, -1);
}

// Room made ahead of a fill keeps what the bar shows: its rows and the selected one.
TEST(CorrelationList, ReserveKeepsRowsAndSelection) {
    struct Case {
        const char* name;
        int nStartCapacity; // ResetItems before the rows are added
        std::vector<Row> rows;
        int nReserve;
        int nExpectedCapacity;
    };
    const Case cases[] = {
        {"empty bar grows", 0, {}, 1000, 1000},
        {"rows copied into the larger array", 3, {{5, 0, 0.2}, {9, 1, 0.9}, {2, 3, 0.4}}, 64, 64},
        {"smaller request leaves the array", 50, {{5, 0, 0.2}, {9, 1, 0.9}}, 10, 50},
        {"request of the present size leaves the array", 2, {{5, 0, 0.2}, {9, 1, 0.9}}, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCorrelationList list;
        list.ResetItems(c.nStartCapacity);
        for (const Row& r : c.rows)
            list.AddItem(r.nWordId, r.nKind, r.dScore);
        list.SelectBestItem();
        const int nSelected = list.m_nSelected;
        const CorrelationItem* pBefore = list.m_pItems.get();
        list.Reserve(c.nReserve);
        EXPECT_EQ(list.m_nCapacity, c.nExpectedCapacity);
        // The array pointer stays the same exactly when the capacity stays the same; Reserve never
        // shrinks, as the rows asking for 10 of 50 and 2 of 2 show.
        EXPECT_EQ(list.m_pItems.get() == pBefore, c.nExpectedCapacity == c.nStartCapacity);
        EXPECT_EQ(list.m_nSelected, nSelected);
        ASSERT_EQ(list.GetItemCount(), static_cast<int>(c.rows.size()));
        for (int i = 0; i < list.GetItemCount(); ++i) {
            EXPECT_EQ(list.GetItem(i).nWordId, c.rows[static_cast<std::size_t>(i)].nWordId);
            EXPECT_EQ(list.GetItem(i).nKind, c.rows[static_cast<std::size_t>(i)].nKind);
            EXPECT_EQ(list.GetItem(i).dScore, c.rows[static_cast<std::size_t>(i)].dScore);
        }
        // A fill of the reserved size needs no new array.
        const CorrelationItem* pReserved = list.m_pItems.get();
        // Refilling up to the reserved size with ResetItems and AppendRows must reuse the array
        // that Reserve left.
        list.ResetItems(c.nReserve);
        list.AppendRows(c.nReserve);
        EXPECT_EQ(list.m_pItems.get(), pReserved);
    }
}

TEST(CorrelationList, RowsKeepTheOrderOfAdding) {
    CCorrelationList list;
    Fill(list, {{7, 2, 0.01}, {3, 0, 1.0}, {5, 4, 0.3}});
    ASSERT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(list.GetItem(0).nWordId, 7);
    EXPECT_EQ(list.GetItem(1).nWordId, 3);
    EXPECT_EQ(list.GetItem(2).nWordId, 5);
    EXPECT_EQ(list.GetItem(2).nKind, 4);
    EXPECT_DOUBLE_EQ(list.GetItem(0).dScore, 0.01);
}

// Starting from room for one row, 40 AddItem calls must grow the array and keep every id in the
// order it was added.
TEST(CorrelationList, AddingBeyondTheReservedRowsGrowsTheArray) {
    CCorrelationList list;
    list.ResetItems(1);
    for (int i = 0; i < 40; ++i)
        list.AddItem(i, 0, i / 40.0);
    ASSERT_EQ(list.GetItemCount(), 40);
    EXPECT_GE(list.m_nCapacity, 40);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(list.GetItem(i).nWordId, i);
}

// In this table rows of kind 0 to 2 at the front form the leading group, which is searched whole,
// and after it only the first row counts. With only kinds 4 and 5 present, just the first row is
// compared.
TEST(CorrelationList, ContainsWordLooksAtLeadingGroupAndFirstRowAfterIt) {
    struct Case {
        const char* name;
        std::vector<Row> rows;
        int nWordId;
        bool bExpected;
    };
    const Case cases[] = {
        {"empty", {}, 1, false},
        {"first row", {{1, 0, 1}, {2, 1, 0.5}}, 1, true},
        {"in leading group", {{1, 0, 1}, {2, 1, 0.5}, {3, 2, 0.01}}, 3, true},
        {"first row after the group", {{1, 0, 1}, {2, 3, 0.5}, {3, 3, 0.4}}, 2, true},
        {"second row after the group", {{1, 0, 1}, {2, 3, 0.5}, {3, 3, 0.4}}, 3, false},
        {"only fill-up rows: first compared", {{4, 5, 0.1}, {5, 4, 0.2}}, 4, true},
        {"only fill-up rows: second not", {{4, 5, 0.1}, {5, 4, 0.2}}, 5, false},
        {"absent", {{1, 0, 1}, {2, 1, 0.5}}, 9, false},
    };
    for (const auto& c : cases) {
        CCorrelationList list;
        Fill(list, c.rows);
        EXPECT_EQ(list.ContainsWord(c.nWordId), c.bExpected) << c.name;
    }
}

// The first row of the highest score wins: of two 0.5 rows the earlier one, and -0.0 ties with
// 0.0. On the similar bar an earlier row gets a bonus, so 0.5 beats 0.7 but not 0.8. A NaN in the
// first row keeps the selection, and a later NaN is never chosen.
TEST(CorrelationList, SelectBestItemTable) {
    struct Case {
        const char* name;
        bool bSimilarBar;
        std::vector<Row> rows;
        int nSelected;
    };
    const Case cases[] = {
        {"empty", false, {}, -1},
        {"first of two equal maxima", false, {{1, 0, 0.2}, {2, 0, 0.5}, {3, 0, 0.5}}, 1},
        {"all zero picks the first", false, {{1, 5, 0.0}, {2, 5, 0.0}}, 0},
        {"later strictly greater", false, {{1, 0, 0.2}, {2, 0, 0.21}}, 1},
        {"similar bar: earlier row bonus", true, {{1, 0, 0.5}, {2, 0, 0.7}}, 0},
        {"similar bar: bonus not enough", true, {{1, 0, 0.5}, {2, 0, 0.8}}, 1},
        {"same rows elsewhere", false, {{1, 0, 0.5}, {2, 0, 0.7}}, 1},
        {"similar bar: single row", true, {{1, 0, 0.0}}, 0},
        {"negative scores", false, {{1, 0, -0.5}, {2, 0, -0.2}, {3, 0, -0.9}}, 1},
        {"negative zero equals zero", false, {{1, 0, -0.0}, {2, 0, 0.0}, {3, 0, -0.0}}, 0},
        {"zero before negative zero", false, {{1, 0, -0.1}, {2, 0, 0.0}, {3, 0, -0.0}}, 1},
        {"not a number first stays selected", false, {{1, 0, std::nan("")}, {2, 0, 0.9}}, 0},
        {"not a number later is passed over", false, {{1, 0, 0.1}, {2, 0, std::nan("")}, {3, 0, 0.05}}, 0},
        {"maximum in the last of nine rows",
         false,
         {{1, 0, 0.1},
          {2, 0, 0.2},
          {3, 0, 0.3},
          {4, 0, 0.1},
          {5, 0, 0.2},
          {6, 0, 0.3},
          {7, 0, 0.1},
          {8, 0, 0.2},
          {9, 0, 0.4}},
         8},
        {"equal maxima in different runs of four",
         false,
         {{1, 0, 0.1}, {2, 0, 0.2}, {3, 0, 0.7}, {4, 0, 0.1}, {5, 0, 0.7}, {6, 0, 0.7}, {7, 0, 0.1}},
         2},
    };
    for (const auto& c : cases) {
        CCorrelationList list;
        BarFrame frame;
        // Only the similar bar brings the earlier-row bonus; every other case registers the list
        // as the following bar.
        if (c.bSimilarBar)
            frame.bars[WORDBAR_SIMILAR] = &list;
        else
            frame.bars[WORDBAR_FOLLOWING] = &list;
        FrameScope scope(&frame);
        Fill(list, c.rows);
        list.SelectBestItem();
        EXPECT_EQ(list.m_nSelected, c.nSelected) << c.name;
    }
}

// Long lists with many equal scores against the plain scan: the first row of the highest score.
TEST(CorrelationList, SelectBestItemMatchesPlainScanOnRandomLists) {
    // values holds -0.0 and NaN to test ties and unordered scores; NaN comes last so that nValues
    // 7 leaves it out.
    const double values[] = {0.0, -0.0, 0.25, 0.5, 0.75, 1.0, -0.25, std::nan("")};
    // A fixed seed makes every round repeatable; each list has 0 to 39 rows.
    std::mt19937 rng(31);
    CCorrelationList list;
    BarFrame frame;
    frame.bars[WORDBAR_PRECEDING] = &list;
    FrameScope scope(&frame);
    for (int round = 0; round < 400; ++round) {
        std::vector<Row> rows(rng() % 40);
        const std::size_t nValues = round % 2 ? 7 : 8; // every other round without a non-number
        for (Row& r : rows)
            r = Row{static_cast<int>(rng() % 100), 0, values[rng() % nValues]};
        // Reference scan: the first row is taken whatever its score, and a later row only when
        // strictly greater. So ties keep the earliest row, and because any comparison with NaN is
        // false, a NaN first row stays and a later NaN never wins.
        int nExpected = -1;
        double dBest = 0.0;
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (nExpected < 0 || rows[i].dScore > dBest) {
                nExpected = static_cast<int>(i);
                dBest = rows[i].dScore;
            }
        Fill(list, rows);
        list.SelectBestItem();
        ASSERT_EQ(list.m_nSelected, nExpected) << "round " << round;
    }
}

// The calls appear in order: UpdateScrollBars(false) logs "scroll0", selecting row 1 logs "to1",
// and InvalidateAll logs "inval".
TEST(CorrelationList, WindowIsAskedToScrollToTheSelectedRowAndRepaint) {
    CCorrelationList list;
    RecordingWindow window;
    list.m_pWindow = &window;
    Fill(list, {{1, 0, 0.2}, {2, 0, 0.9}});
    list.UpdateScrollBars(false);
    list.SelectBestItem();
    list.InvalidateAll();
    EXPECT_EQ(window.calls, (std::vector<std::string>{"scroll0", "to1", "inval"}));

    window.calls.clear();
    list.ResetItems(2);
    // With no rows nothing can be selected, so no call reaches the window.
    list.SelectBestItem(); // nothing selected: no scrolling to a row
    EXPECT_TRUE(window.calls.empty());
}

// Row word ids index into these five display words, so ids 0 to 4 have a spelling and any other id
// has none.
class ListWithWords : public ::testing::Test {
protected:
    void SetUp() override {
        doc.m_pDisplayWords->m_words = {"Apfel", "Birne", "Clown", "Dach", "Esel"};
        list.m_pDocument = &doc;
    }
    CTavrinDoc doc;
    CCorrelationList list;
};

// Without a selection the call returns false and leaves word untouched. Selecting the 0.9 row, id
// 3, then reads "Dach".
TEST_F(ListWithWords, GetSelectedWordReadsTheDisplayForm) {
    Fill(list, {{0, 0, 0.3}, {3, 0, 0.9}, {1, 0, 0.4}});
    std::string word = "unchanged";
    EXPECT_FALSE(list.GetSelectedWord(word)); // nothing selected yet
    EXPECT_EQ(word, "unchanged");
    list.SelectBestItem();
    ASSERT_TRUE(list.GetSelectedWord(word));
    EXPECT_EQ(word, "Dach");
}

// The selected 0.9 row has id 17, beyond the five display words, so there is no word to give.
TEST_F(ListWithWords, SelectedRowWithoutSpellingGivesNoWord) {
    Fill(list, {{0, 0, 0.3}, {17, 0, 0.9}, {-1, 0, 0.1}});
    list.SelectBestItem();
    std::string word = "unchanged";
    EXPECT_FALSE(list.GetSelectedWord(word));
    EXPECT_EQ(word, "unchanged");
}

// GetTopWords appends words in falling score order, with equal scores kept in bar order. A row
// without a spelling still uses up one of the n places: with n = 2, id 42 takes the first place
// and only "Clown" is added. bWithoutSelected skips the selected row. The result is false in the
// two rows where nothing is appended.
TEST_F(ListWithWords, GetTopWordsTable) {
    struct Case {
        const char* name;
        std::vector<Row> rows;
        bool bSelect;
        int n;
        bool bWithoutSelected;
        bool bResult;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"empty bar", {}, false, 3, false, false, {}},
        {"best first", {{0, 0, 0.1}, {1, 0, 0.9}, {2, 0, 0.5}}, false, 2, false, true, {"Birne", "Clown"}},
        {"n above row count", {{0, 0, 0.1}, {1, 0, 0.9}}, false, 5, false, true, {"Birne", "Apfel"}},
        {"without the selected row",
         {{0, 0, 0.1}, {1, 0, 0.9}, {2, 0, 0.5}},
         true,
         2,
         true,
         true,
         {"Clown", "Apfel"}},
        {"only row is selected", {{4, 0, 0.6}}, true, 1, true, false, {}},
        {"without selected but none selected", {{4, 0, 0.6}}, false, 1, true, true, {"Esel"}},
        {"row without spelling still counts",
         {{0, 0, 0.1}, {42, 0, 0.9}, {2, 0, 0.5}},
         false,
         2,
         false,
         true,
         {"Clown"}},
        {"equal scores in bar order",
         {{3, 0, 0.5}, {0, 0, 0.5}, {2, 0, 0.5}},
         false,
         3,
         false,
         true,
         {"Dach", "Apfel", "Clown"}},
    };
    for (const auto& c : cases) {
        Fill(list, c.rows);
        if (c.bSelect) list.SelectBestItem();
        // out starts with "before" to show that words are appended and nothing already present is
        // removed.
        std::vector<std::string> out = {"before"};
        EXPECT_EQ(list.GetTopWords(out, c.n, c.bWithoutSelected), c.bResult) << c.name;
        std::vector<std::string> expected = {"before"};
        expected.insert(expected.end(), c.words.begin(), c.words.end());
        EXPECT_EQ(out, expected) << c.name;
        // The rows themselves keep their order.
        for (std::size_t i = 0; i < c.rows.size(); ++i)
            EXPECT_EQ(list.GetItem(int(i)).nWordId, c.rows[i].nWordId);
    }
}

} // namespace
