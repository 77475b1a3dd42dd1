// Context prediction on small hand-made word models whose weights and scores are worked
// out by hand in the comments.
#include "assistant/barframe.h"
#include "assistanthooks.h"
#include "prediction/correlationlist.h"
#include "prediction_reference.h"
#include "tavrinappstate.h"
#include "tavrindoc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Tokens(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string t; in >> t;)
        out.push_back(t);
    return out;
}

struct Row {
    std::string word;
    int kind;
    double score;
};

class Prediction : public ::testing::Test {
protected:
    void SetUp() override {
        frame.bars[WORDBAR_PRECEDING] = &preceding;
        frame.bars[WORDBAR_FOLLOWING] = &following;
        SetAssistantFrame(&frame);
        GetTavrinApp().m_nTopLevelItems = 20;
    }
    void TearDown() override {
        SetAssistantFrame(nullptr);
        GetTavrinApp().m_nTopLevelItems = 20;
    }

    // Dictionary sentences, then user text; "<s>" is the sentence boundary.
    void Model(const std::string& dictionary, const std::string& user = "",
               const std::vector<std::string>& extraWords = {}) {
        std::vector<std::string> corpus = Tokens(dictionary);
        const int nDict = static_cast<int>(corpus.size());
        for (const std::string& t : Tokens(user))
            corpus.push_back(t);
        prediction_reference::BuildWordModel(doc, extraWords, corpus, nDict);
    }

    int Run(const std::string& text, int caret, int direction, int* found = nullptr) {
        buffer.assign(text.begin(), text.end());
        buffer.push_back(0);
        return doc.ComputeContextWords(buffer.data(), caret, direction, found);
    }

    CCorrelationList& Bar(int direction) { return direction == 1 ? following : preceding; }

    std::vector<Row> Rows(int direction) {
        std::vector<Row> rows;
        const CCorrelationList& bar = Bar(direction);
        for (int i = 0; i < bar.GetItemCount(); ++i) {
            const CorrelationItem& r = bar.GetItem(i);
            rows.push_back(
                Row{doc.m_pWords->m_words[static_cast<std::size_t>(r.nWordId)], r.nKind, r.dScore});
        }
        return rows;
    }

    // Words of the context rows (kinds 0 to 2), in bar order.
    std::vector<std::string> ContextWords(int direction) {
        std::vector<std::string> out;
        for (const Row& r : Rows(direction))
            if (r.kind <= 2) out.push_back(r.word);
        return out;
    }

    // All rows, or with contextOnly the rows of kinds 0 to 2.
    void ExpectRows(int direction, const std::vector<Row>& expected, const char* what,
                    bool contextOnly = false) {
        std::vector<Row> rows = Rows(direction);
        if (contextOnly) std::erase_if(rows, [](const Row& r) { return r.kind > 2; });
        ASSERT_EQ(rows.size(), expected.size()) << what;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].word, expected[i].word) << what << " row " << i;
            EXPECT_EQ(rows[i].kind, expected[i].kind) << what << " row " << i << " " << rows[i].word;
            EXPECT_NEAR(rows[i].score, expected[i].score, 1e-12)
                << what << " row " << i << " " << rows[i].word;
        }
    }

    CTavrinDoc doc;
    CCorrelationList following{&doc};
    CCorrelationList preceding{&doc};
    BarFrame frame;
    std::vector<char> buffer;
};

TEST_F(Prediction, SplitOfPrefixAndContext) {
    // Each anchor has one follower and one preceder; the sentence starts are cc, ee and gg.
    Model("aa bb <s> cc dd <s> ee ff <s> gg , hh <s>");
    struct Case {
        const char* text;
        int caret;
        int direction;
        const char* prefix;
        std::vector<std::string> contextRows;
        int found;
        const char* textAfter; // direction 1 cuts the buffer before the prefix
    };
    const Case cases[] = {
        // Following words.
        {"aa ", 3, 1, "", {"bb"}, 1, "aa "},
        {"aa b", 4, 1, "b", {"bb"}, 1, "aa "},
        {"aa bxyz", 4, 1, "b", {"bb"}, 1, "aa "},
        {"aa", 2, 1, "aa", {}, 0, ""},
        {"", 0, 1, "", {"cc", "ee", "gg"}, 1, ""},
        {"gg ,", 4, 1, ",", {","}, 1, "gg "},
        {"cc aa,", 6, 1, "aa,", {}, 0, "cc "},
        {"aa bb.c", 7, 1, "bb.c", {}, 0, "aa "},
        {"aa .bb", 6, 1, "bb", {}, 0, "aa ."},
        {"aa bb", 99, 1, "bb", {"bb"}, 1, "aa "},
        // Preceding words.
        {"aa bb", 2, 0, "", {"aa"}, 1, "aa bb"},
        {"cxx dd", 1, 0, "c", {"cc"}, 1, "cxx dd"},
        {"gg, hh", 2, 0, "", {"gg"}, 1, "gg, hh"},
        {"gg,hh", 3, 0, ",", {}, 0, "gg,hh"},
        {"bb cc", 0, 0, "", {"aa"}, 1, "bb cc"},
        {"aa bb", 5, 0, "bb", {}, 0, "aa bb"},
        {"aa bbxx dd", 5, 0, "bb", {}, 0, "aa bbxx dd"},
    };
    for (const auto& c : cases) {
        int found = -1;
        const int n = Run(c.text, c.caret, c.direction, &found);
        EXPECT_EQ(n, static_cast<int>(std::string(c.prefix).size())) << c.text << " @" << c.caret;
        EXPECT_EQ(Bar(c.direction).GetPrefix(), c.prefix) << c.text << " @" << c.caret;
        EXPECT_EQ(ContextWords(c.direction), c.contextRows) << c.text << " @" << c.caret;
        EXPECT_EQ(found, c.found) << c.text << " @" << c.caret;
        EXPECT_EQ(std::string(buffer.data()), c.textAfter) << c.text << " @" << c.caret;
    }
}

TEST_F(Prediction, WorkedWeights64And512) {
    // Context "xx yy zz", anchor zz:
    //   xx yy zz c1  (dictionary)   1 x 8 x 8                 =  64
    //   yy zz c2     (dictionary)   1 x 8                     =   8
    //   zz c3        (dictionary)   1                         =   1
    //   xx yy zz c4  (user text)    64 x 2 x 2, anchor x 2    = 512
    // Minimum 1, maximum 512: score(w) = ln w / ln 512.
    Model("xx yy zz c1 <s> yy zz c2 <s> zz c3 <s>", "xx yy zz c4");
    int found = 0;
    EXPECT_EQ(Run("xx yy zz ", 9, 1, &found), 0);
    EXPECT_EQ(found, 1);
    // Threshold: all four candidates counted, the last has weight 1, score 0 -> 0.46.
    // Fill-up: xx 2, yy 3, zz 4 occurrences; score(c) = ln(c/2) / ln 2; its threshold is the
    // third count's score (0) raised to 0.46; rows are multiplied by the lowest context score 0.
    ExpectRows(1,
               {{"c1", 0, 6.0 / 9.0},
                {"c4", 0, 1.0},
                {"c2", 1, 3.0 / 9.0},
                {"c3", 2, 0.0},
                {"yy", 3, 0.0},
                {"zz", 3, 0.0},
                {"xx", 5, 0.0}},
               "worked weights");
    EXPECT_EQ(following.m_nSelected, 1); // c4, the first row of the highest score
}

TEST_F(Prediction, KindsFromThresholdOfTopLevelItemsAndTheFloor) {
    // Anchor zz: d1, d2, d3 weigh 64, d4 weighs 8, the one-character q weighs 1.
    // Scores ln w / ln 64: d1..d3 1.0, d4 0.5, q 0.
    Model("xx yy zz d1 <s> xx yy zz d2 <s> xx yy zz d3 <s> yy zz d4 <s> zz q");
    struct Case {
        int top;
        int kindOfD4;
    };
    // Third best weight 64 -> threshold 1; fourth 8 -> 0.5; fifth 1 -> 0, raised to 0.46.
    const Case cases[] = {{3, 1}, {4, 0}, {5, 0}, {20, 0}};
    for (const auto& c : cases) {
        GetTavrinApp().m_nTopLevelItems = c.top;
        Run("xx yy zz ", 9, 1);
        const std::vector<Row> rows = Rows(1);
        ASSERT_GE(rows.size(), 4u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(rows[i].kind, 0) << "top " << c.top;
            EXPECT_DOUBLE_EQ(rows[i].score, 1.0) << "top " << c.top;
        }
        EXPECT_EQ(rows[3].word, "d4");
        EXPECT_EQ(rows[3].kind, c.kindOfD4) << "top " << c.top;
        EXPECT_NEAR(rows[3].score, 0.5, 1e-12);
        // q scores 0 but has one character: no context row; it comes back in the fill-up.
        for (const Row& r : rows) {
            if (r.word == "q") {
                EXPECT_GE(r.kind, 3) << "top " << c.top;
            }
        }
    }
}

TEST_F(Prediction, FillUpKindComesFromCountScoreBeforeMultiplication) {
    // Same model, TopLevelItems 5: context rows d1..d3 (1.0) and d4 (0.5); q (score 0, one
    // character) is left out, so the weakest context row scores 0.5.
    // Fill-up: q 1, xx 3, yy 4, zz 5 occurrences, score ln(c) / ln 5; threshold: fourth
    // count (1) scores 0 -> 0.46. xx scores 0.683 -> kind 3 although its row shows 0.34.
    Model("xx yy zz d1 <s> xx yy zz d2 <s> xx yy zz d3 <s> yy zz d4 <s> zz q");
    GetTavrinApp().m_nTopLevelItems = 5;
    Run("xx yy zz ", 9, 1);
    const double l5 = std::log(5.0);
    ExpectRows(1,
               {{"d1", 0, 1.0},
                {"d2", 0, 1.0},
                {"d3", 0, 1.0},
                {"d4", 0, 0.5},
                {"xx", 3, std::log(3.0) / l5 * 0.5},
                {"yy", 3, std::log(4.0) / l5 * 0.5},
                {"zz", 3, 0.5},
                {"q", 5, 0.0}},
               "fill-up below the weakest context row");
}

TEST_F(Prediction, FillUpKeepsFrequencyOrderAboveWordsOfCountZero) {
    // The anchor xyzq is unknown, so the bar holds the fill-up alone. hallo occurs 3 times,
    // hund once. With hafen (count 0) in range, counts score as ln(c + 1) / ln(4): hallo 1,
    // hund 0.5, hafen 0, and hallo is the proposed word. Without a word of count 0 the line
    // runs from 1 to 3 as before: hallo 1, hund 0. Only words of count 0: all score 1.
    struct Case {
        const char* what;
        std::vector<std::string> extraWords;
        const char* text;
        std::vector<Row> rows;
        const char* selected;
    };
    const Case cases[] = {
        {"a word of count 0 in range",
         {"hafen"},
         "xyzq h",
         {{"hallo", 3, 1.0}, {"hund", 3, 0.5}, {"hafen", 5, 0.0}},
         "Hallo"},
        {"no word of count 0", {}, "xyzq h", {{"hallo", 3, 1.0}, {"hund", 5, 0.0}}, "Hallo"},
        {"only words of count 0",
         {"hafen", "hafer"},
         "xyzq haf",
         {{"hafen", 3, 1.0}, {"hafer", 3, 1.0}},
         "Hafen"},
    };
    for (const Case& c : cases) {
        Model("hallo welt <s> hallo welt <s> hallo welt <s> hund", "", c.extraWords);
        const std::string text = c.text;
        Run(text, static_cast<int>(text.size()), 1);
        ExpectRows(1, c.rows, c.what);
        std::string selected;
        EXPECT_TRUE(following.GetSelectedWord(selected)) << c.what;
        EXPECT_EQ(selected, c.selected) << c.what;
    }
}

TEST_F(Prediction, RunningMinimumIsTheWeightAnEntryEnteredWith) {
    // Anchor zz: at 0 (no word before) aa gets 1; "xx yy zz aa" adds 64 -> aa 65;
    // "yy zz bb" gives bb 8. Minimum 1 (aa's first value), maximum 65 (the largest total).
    Model("zz aa <s> xx yy zz aa <s> yy zz bb");
    Run("xx yy zz ", 9, 1);
    ExpectRows(1, {{"aa", 0, 1.0}, {"bb", 0, std::log(8.0) / std::log(65.0)}}, "running minimum", true);
}

TEST_F(Prediction, BoostUsesWeightsBeforeItForSlopeAndThreshold) {
    // Context ma..mh (8 words), anchor mh:
    //   xa after all seven context words twice: 2 x 8^7 = 4194304 > 2097152, the boost limit;
    //   va, vb, vc after five context words: 8^5 = 32768 each; ya after none: 1.
    // Ranked: xa, va, vb (ties by id), vc, ya; va and vb take xa's weight for their rows.
    // TopLevelItems 3: threshold from vb's own weight, score 15/22, so vc (15/22) is kind 0.
    Model("ma mb mc md me mf mg mh xa <s> ma mb mc md me mf mg mh xa <s> mc md me mf mg mh va <s> "
          "mc md me mf mg mh vb <s> mc md me mf mg mh vc <s> mh ya");
    GetTavrinApp().m_nTopLevelItems = 3;
    const std::string text = "ma mb mc md me mf mg mh ";
    Run(text, static_cast<int>(text.size()), 1);
    ExpectRows(1, {{"va", 0, 1.0}, {"vb", 0, 1.0}, {"vc", 0, 15.0 / 22.0}, {"xa", 0, 1.0}, {"ya", 2, 0.0}},
               "boost", true);
}

TEST_F(Prediction, SumsSaturateInsteadOfWrapping) {
    // Nine places of the whole context in user text: each 8^7 x 2^7 x 2 = 2^29, together
    // 9 x 2^29 > 0xFFFFFFFF, held at 0xFFFFFFFF. zb and zc (64) are boosted; ya keeps 8.
    std::string user;
    for (int i = 0; i < 9; ++i)
        user += "ma mb mc md me mf mg mh xa ";
    Model("mf mg mh zb <s> mf mg mh zc <s> mg mh ya <s> mh za", user);
    const std::string text = "ma mb mc md me mf mg mh ";
    Run(text, static_cast<int>(text.size()), 1);
    const double lMax = std::log(4294967295.0);
    ExpectRows(
        1, {{"xa", 0, 1.0}, {"zb", 0, 1.0}, {"zc", 0, 1.0}, {"ya", 1, std::log(8.0) / lMax}, {"za", 2, 0.0}},
        "saturation", true);
    EXPECT_EQ(following.m_nSelected, 0);
}

TEST_F(Prediction, SentenceStartsAtTextStartAndAsOnlyFollower) {
    // Boundaries are followed by cc, aa and ee once each: all equal, all score 1.
    Model("aa bb ende <s> cc ende <s> aa dd <s> ee");
    GetTavrinApp().m_nTopLevelItems = 3;
    Run("", 0, 1);
    const std::vector<Row> atStart = Rows(1);
    ASSERT_GE(atStart.size(), 3u);
    EXPECT_EQ(ContextWords(1), (std::vector<std::string>{"aa", "cc", "ee"}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(atStart[i].kind, 0);
        EXPECT_EQ(atStart[i].score, 1.0);
    }
    ASSERT_TRUE(doc.m_pSentenceStarts);
    const auto* pCache = doc.m_pSentenceStarts.get();
    EXPECT_EQ(pCache->size(), 3u);
    EXPECT_EQ(doc.m_nSentenceStartMin, 1u);
    EXPECT_EQ(doc.m_nSentenceStartMax, 1u);

    // ende is only ever followed by the boundary: the same rows, from the same cache.
    Run("aa bb ende ", 11, 1);
    const std::vector<Row> afterEnde = Rows(1);
    ASSERT_EQ(afterEnde.size(), atStart.size());
    for (std::size_t i = 0; i < atStart.size(); ++i) {
        EXPECT_EQ(afterEnde[i].word, atStart[i].word);
        EXPECT_EQ(afterEnde[i].kind, atStart[i].kind);
        EXPECT_EQ(afterEnde[i].score, atStart[i].score);
    }
    EXPECT_EQ(doc.m_pSentenceStarts.get(), pCache);

    // The preceding words of an empty context are the sentence starts as well.
    Run("", 0, 0);
    EXPECT_EQ(ContextWords(0), (std::vector<std::string>{"aa", "cc", "ee"}));

    // A new model (as after a reload) has its own sentence starts.
    Model("aa bb <s> dd <s> dd ee");
    Run("", 0, 1);
    EXPECT_EQ(ContextWords(1), (std::vector<std::string>{"dd"}));
}

TEST_F(Prediction, BoundaryAmongSeveralFollowersAddsSentenceStartsWithoutCaching) {
    // xx is followed by yy, zz and the boundary (1 each). Boundaries are followed by xx
    // twice and yy once, added to the map: xx 2 (entering with 1), yy 2, zz 1, boundary 1.
    // Minimum 1, maximum 2: xx and yy score 1, zz 0.
    Model("aa xx yy <s> xx zz <s> xx <s> yy ee");
    for (int round = 0; round < 2; ++round) {
        Run("xx ", 3, 1);
        const std::vector<Row> rows = Rows(1);
        ASSERT_GE(rows.size(), 3u);
        EXPECT_EQ(rows[0].word, "xx");
        EXPECT_EQ(rows[0].score, 1.0);
        EXPECT_EQ(rows[1].word, "yy");
        EXPECT_EQ(rows[1].score, 1.0);
        EXPECT_EQ(rows[2].word, "zz");
        EXPECT_EQ(rows[2].kind, 2);
        EXPECT_FALSE(doc.m_pSentenceStarts) << "round " << round;
    }
}

TEST_F(Prediction, BoundaryIsNeverShownButTakesAPlaceForTheThreshold) {
    // aa is followed by the boundary 4 times, ee 3 times, bb once; the 7 boundaries are all
    // followed by aa, so aa joins with 7. Minimum 1, maximum 7. TopLevelItems 2: aa and the
    // boundary (4) -> threshold ln 4 / ln 7; ee (ln 3 / ln 7) stays below it.
    Model("aa <s> aa <s> aa <s> aa <s> aa ee <s> aa ee <s> aa ee <s> aa bb");
    GetTavrinApp().m_nTopLevelItems = 2;
    Run("aa ", 3, 1);
    const double l7 = std::log(7.0);
    const std::vector<Row> rows = Rows(1);
    for (const Row& r : rows)
        EXPECT_NE(r.word, std::string(kEndOfSentenceWord));
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows[0].word, "aa");
    EXPECT_EQ(rows[0].kind, 0);
    EXPECT_EQ(rows[1].word, "ee");
    EXPECT_EQ(rows[1].kind, 1);
    EXPECT_NEAR(rows[1].score, std::log(3.0) / l7, 1e-12);
    EXPECT_EQ(rows[2].word, "bb");
    EXPECT_EQ(rows[2].kind, 2);
}

TEST_F(Prediction, FillUpOnlyBelowFifteenContextRows) {
    struct Case {
        int followers;
        bool fillUp;
    };
    const Case cases[] = {{14, true}, {15, false}, {16, false}};
    for (const auto& c : cases) {
        std::string corpus;
        for (int i = 0; i < c.followers; ++i)
            corpus += "ka f" + std::string(1, char('a' + i)) + " <s> ";
        corpus += "zz";
        Model(corpus);
        int found = 0;
        Run("ka ", 3, 1, &found);
        EXPECT_EQ(found, 1);
        const std::vector<Row> rows = Rows(1);
        int contextRows = 0, fillRows = 0;
        for (const Row& r : rows)
            (r.kind <= 2 ? contextRows : fillRows)++;
        EXPECT_EQ(contextRows, c.followers);
        EXPECT_EQ(fillRows > 0, c.fillUp) << c.followers;
        // All followers weigh 1: every context row scores 1, so the fill-up rows keep their
        // count scores, never above the weakest context row.
        for (const Row& r : rows) {
            if (r.kind >= 3) {
                EXPECT_LE(r.score, 1.0);
            }
        }
    }
}

TEST_F(Prediction, BoostNeverChangesTheCachedSentenceStarts) {
    // 2097153 boundaries followed by aa, one each by bb and cc: aa's weight exceeds the
    // boost limit, so bb and cc rank with it in the rows, while the cache keeps 1 for them.
    std::vector<std::string> words = {"aa", "bb", "cc", kEndOfSentenceWord};
    std::sort(words.begin(), words.end(), DictLess);
    auto id = [&](const std::string& w) { return static_cast<std::int32_t>(FindDictWord(words, w)); };
    std::vector<std::int32_t> corpus;
    const int repeats = 2097153;
    corpus.reserve(2 * repeats + 4);
    for (int i = 0; i < repeats; ++i) {
        corpus.push_back(id(kEndOfSentenceWord));
        corpus.push_back(id("aa"));
    }
    for (const char* w : {"bb", "cc"}) {
        corpus.push_back(id(kEndOfSentenceWord));
        corpus.push_back(id(w));
    }
    prediction_reference::BuildWordModelFromIds(doc, words, corpus, static_cast<int>(corpus.size()));
    for (int round = 0; round < 2; ++round) {
        Run("", 0, 1);
        ExpectRows(1, {{"aa", 0, 1.0}, {"bb", 0, 1.0}, {"cc", 0, 1.0}}, "boosted sentence starts");
        ASSERT_TRUE(doc.m_pSentenceStarts);
        EXPECT_EQ(doc.m_pSentenceStarts->at(id("aa")), static_cast<std::uint32_t>(repeats));
        EXPECT_EQ(doc.m_pSentenceStarts->at(id("bb")), 1u);
        EXPECT_EQ(doc.m_pSentenceStarts->at(id("cc")), 1u);
        EXPECT_EQ(doc.m_nSentenceStartMin, 1u);
        EXPECT_EQ(doc.m_nSentenceStartMax, static_cast<std::uint32_t>(repeats));
    }
}

TEST_F(Prediction, NothingHappensWithoutDictionaryOrBar) {
    following.ResetItems(4);
    following.AddItem(7, 0, 0.5);
    following.m_strPrefix = "x";
    // No dictionary loaded.
    EXPECT_EQ(Run("aa b", 4, 1), 0);
    EXPECT_EQ(following.GetItemCount(), 1);
    EXPECT_EQ(following.GetPrefix(), "x");
    EXPECT_EQ(std::string(buffer.data()), "aa b");

    // A dictionary, but the preceding-words bar does not exist.
    Model("aa bb");
    frame.bars[WORDBAR_PRECEDING] = nullptr;
    EXPECT_EQ(Run("aa b", 4, 0), 0);
    EXPECT_EQ(preceding.GetItemCount(), 0);
}

TEST_F(Prediction, PunctuationWordPassesBesideThePrefixRange) {
    // With final punctuation P only the word P and the words beginning with the whole
    // lower-cased prefix pass. The comma word sorts after words that begin with a letter
    // and before words that begin with a digit, so it stands after or before the range.
    Model("aa , <s> aa xx <s> aa xx,y <s> aa yy <s> aa 9,5 <s> aa 9 <s> aa 95");
    struct Case {
        const char* text;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"aa xx,", {"xx,y", ","}},
        {"aa 9,", {",", "9,5"}},
        {"aa ,", {","}},
    };
    for (const auto& c : cases) {
        Run(c.text, static_cast<int>(std::string(c.text).size()), 1);
        EXPECT_EQ(ContextWords(1), c.rows) << c.text;
    }
}

} // namespace
