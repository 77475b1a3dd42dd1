// The document's context prediction against the plain reference on randomized word models
// and texts: rows (word, kind, score bit for bit), their order, the selected row, the prefix
// and its length, the found flag, the text buffer and the cached sentence starts. Frequent
// words go through the tables the document keeps per word model, so those are compared on
// first and repeated calls and across reloads.
#include "assistant/barframe.h"
#include "assistant/dictfixture.h"
#include "assistanthooks.h"
#include "prediction/correlationlist.h"
#include "prediction/predictioncache.h"
#include "prediction_reference.h"
#include "tavrinappstate.h"
#include "tavrindoc.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

struct RandomModel {
    std::vector<std::string> words; // DictLess order, boundary word included
    std::vector<std::int32_t> corpus;
    int dictLength = 0;
    std::int32_t eos = 0;
};

// Words from a small alphabet so that prefixes are shared, a few one-character words and
// punctuation words, and a corpus of sentences with skewed frequencies and recurring phrases
// (so that long context matches, boosts and user-text weights occur).
RandomModel MakeModel(std::mt19937& rng, int nWords, int nSentences, int nUserSentences) {
    static const char alphabet[] = {'a', 'b', 'c', 'd', 'e', '\xE4', 'f'};
    std::vector<std::string> words = {",", ".", "x", "y", kEndOfSentenceWord};
    std::uniform_int_distribution<int> len(1, 5), ch(0, sizeof alphabet - 1);
    while (static_cast<int>(words.size()) < nWords) {
        std::string w;
        for (int i = len(rng); i > 0; --i)
            w += alphabet[ch(rng)];
        if (w.size() == 1) w += 'a'; // single letters are abbreviations to the tokenizer
        words.push_back(w);
    }
    std::sort(words.begin(), words.end(), DictLess);
    words.erase(std::unique(words.begin(), words.end()), words.end());
    RandomModel m;
    m.words = words;
    m.eos = static_cast<std::int32_t>(FindDictWord(words, kEndOfSentenceWord));
    const int W = static_cast<int>(words.size());
    // Zipf-like ranks over a shuffled order of ids.
    std::vector<std::int32_t> byRank(static_cast<std::size_t>(W));
    for (int i = 0; i < W; ++i)
        byRank[static_cast<std::size_t>(i)] = i;
    std::shuffle(byRank.begin(), byRank.end(), rng);
    std::vector<double> weights;
    for (int r = 0; r < W; ++r)
        weights.push_back(1.0 / (r + 1));
    std::discrete_distribution<int> rank(weights.begin(), weights.end());
    // The full stop ends sentences only, so the boundary is its only follower.
    const auto stop = static_cast<std::int32_t>(FindDictWord(words, "."));
    auto word = [&]() {
        std::int32_t id;
        do
            id = byRank[static_cast<std::size_t>(rank(rng))];
        while (id == m.eos || id == stop);
        return id;
    };
    std::vector<std::int32_t> phrase;
    for (int i = 0; i < 10; ++i)
        phrase.push_back(word());
    std::uniform_int_distribution<int> sentenceLength(1, 10), pick(0, 9);
    auto sentences = [&](int n) {
        for (int s = 0; s < n; ++s) {
            if (!m.corpus.empty()) m.corpus.push_back(m.eos);
            if (pick(rng) < 3) { // a recurring phrase, whole or in part
                const int from = pick(rng) / 2;
                for (int i = from; i < 10; ++i)
                    m.corpus.push_back(phrase[static_cast<std::size_t>(i)]);
            }
            for (int i = sentenceLength(rng); i > 0; --i)
                m.corpus.push_back(word());
            if (pick(rng) < 8) m.corpus.push_back(stop);
        }
    };
    sentences(nSentences);
    m.dictLength = static_cast<int>(m.corpus.size());
    sentences(nUserSentences);
    return m;
}

// A text around a caret: words of a corpus window (so that contexts match), sometimes an
// unknown word, punctuation, a part of a word, blanks; the caret anywhere.
std::string MakeText(std::mt19937& rng, const RandomModel& m, int& caret) {
    std::uniform_int_distribution<int> pick(0, 99);
    std::uniform_int_distribution<std::size_t> at(0, m.corpus.size() - 1);
    std::string text;
    const int nWords = pick(rng) % 11;
    std::size_t p = at(rng);
    for (int i = 0; i < nWords && p < m.corpus.size(); ++i, ++p) {
        const std::int32_t id = m.corpus[p];
        if (id == m.eos)
            text += pick(rng) < 50 ? ". " : "\r\n";
        else
            text += m.words[static_cast<std::size_t>(id)] + (pick(rng) < 90 ? " " : "");
        if (pick(rng) < 3) text += "qqq ";
    }
    const int tail = pick(rng);
    if (tail < 40) {
        const std::string& w = m.words[static_cast<std::size_t>(at(rng)) % m.words.size()];
        text += w.substr(0, static_cast<std::size_t>(pick(rng) % 4));
    } else if (tail < 50) {
        text += pick(rng) < 50 ? "," : ".";
    } else if (tail < 55) {
        text += "'";
    }
    const int after = pick(rng);
    if (after < 30) text += m.words[static_cast<std::size_t>(at(rng)) % m.words.size()] + " ende";
    if (pick(rng) < 70 || text.empty())
        caret = static_cast<int>(text.size());
    else
        caret = pick(rng) % static_cast<int>(text.size() + 1);
    if (pick(rng) < 2) caret = static_cast<int>(text.size()) + 5; // beyond the end
    return text;
}

struct Outcome {
    int result = -1;
    int found = -1;
    std::string buffer;
    std::string prefix;
    std::vector<CorrelationItem> rows;
    int selected = -2;
    bool cached = false;
    std::vector<std::pair<std::int32_t, std::uint32_t>> cache;
    std::uint32_t cacheMin = 0, cacheMax = 0;
};

Outcome Capture(CTavrinDoc& doc, CCorrelationList& bar, int result, int found,
                const std::vector<char>& buffer) {
    Outcome o;
    o.result = result;
    o.found = found;
    o.buffer.assign(buffer.begin(), buffer.end());
    o.prefix = bar.GetPrefix();
    for (int i = 0; i < bar.GetItemCount(); ++i)
        o.rows.push_back(bar.GetItem(i));
    o.selected = bar.m_nSelected;
    o.cached = static_cast<bool>(doc.m_pSentenceStarts);
    if (o.cached) {
        o.cache.assign(doc.m_pSentenceStarts->begin(), doc.m_pSentenceStarts->end());
        o.cacheMin = doc.m_nSentenceStartMin;
        o.cacheMax = doc.m_nSentenceStartMax;
    }
    return o;
}

void ExpectSame(const Outcome& fast, const Outcome& ref, const std::string& what) {
    EXPECT_EQ(fast.result, ref.result) << what;
    EXPECT_EQ(fast.found, ref.found) << what;
    EXPECT_EQ(fast.buffer, ref.buffer) << what;
    EXPECT_EQ(fast.prefix, ref.prefix) << what;
    EXPECT_EQ(fast.selected, ref.selected) << what;
    EXPECT_EQ(fast.cached, ref.cached) << what;
    EXPECT_EQ(fast.cache, ref.cache) << what;
    EXPECT_EQ(fast.cacheMin, ref.cacheMin) << what;
    EXPECT_EQ(fast.cacheMax, ref.cacheMax) << what;
    ASSERT_EQ(fast.rows.size(), ref.rows.size()) << what;
    for (std::size_t i = 0; i < fast.rows.size(); ++i) {
        EXPECT_EQ(fast.rows[i].nWordId, ref.rows[i].nWordId) << what << " row " << i;
        EXPECT_EQ(fast.rows[i].nKind, ref.rows[i].nKind) << what << " row " << i;
        // Bit for bit: the same formula in the same order of operations.
        EXPECT_EQ(fast.rows[i].dScore, ref.rows[i].dScore) << what << " row " << i;
        if (::testing::Test::HasFailure()) return;
    }
}

class PredictionCompare : public ::testing::Test {
protected:
    void SetUp() override { SetAssistantFrame(&frame); }
    void TearDown() override {
        SetAssistantFrame(nullptr);
        GetTavrinApp().m_nTopLevelItems = 20;
    }

    // Runs both implementations on copies of one text, each on its own document.
    void Compare(const std::string& text, int caret, int direction, const std::string& what) {
        std::vector<char> fastBuffer(text.begin(), text.end()), refBuffer;
        fastBuffer.push_back(0);
        refBuffer = fastBuffer;
        int fastFound = -1, refFound = -1;

        CCorrelationList& fastBar = direction == 1 ? fastFollowing : fastPreceding;
        frame.bars[WORDBAR_FOLLOWING] = &fastFollowing;
        frame.bars[WORDBAR_PRECEDING] = &fastPreceding;
        const int fastResult = fastDoc.ComputeContextWords(fastBuffer.data(), caret, direction, &fastFound);
        const Outcome fast = Capture(fastDoc, fastBar, fastResult, fastFound, fastBuffer);

        CCorrelationList& refBar = direction == 1 ? refFollowing : refPreceding;
        frame.bars[WORDBAR_FOLLOWING] = &refFollowing;
        frame.bars[WORDBAR_PRECEDING] = &refPreceding;
        const int refResult =
            prediction_reference::ComputeContextWords(refDoc, refBuffer.data(), caret, direction, &refFound);
        const Outcome ref = Capture(refDoc, refBar, refResult, refFound, refBuffer);

        ExpectSame(fast, ref, what);
    }

    void Load(const RandomModel& m) {
        prediction_reference::BuildWordModelFromIds(fastDoc, m.words, m.corpus, m.dictLength);
        prediction_reference::BuildWordModelFromIds(refDoc, m.words, m.corpus, m.dictLength);
    }

    CTavrinDoc fastDoc, refDoc;
    CCorrelationList fastFollowing{&fastDoc}, fastPreceding{&fastDoc};
    CCorrelationList refFollowing{&refDoc}, refPreceding{&refDoc};
    BarFrame frame;
};

TEST_F(PredictionCompare, RandomModelsAndTexts) {
    struct Shape {
        int words, sentences, userSentences;
    };
    // Small models give many ties and short lists; larger ones long lists and fill-ups.
    const Shape shapes[] = {{8, 6, 0}, {20, 40, 5}, {60, 300, 30}, {200, 800, 0}, {400, 1500, 200}};
    const int tops[] = {3, 4, 5, 20, 250};
    std::mt19937 rng(20240517);
    for (const Shape& shape : shapes) {
        for (int model = 0; model < 6; ++model) {
            const RandomModel m = MakeModel(rng, shape.words, shape.sentences, shape.userSentences);
            Load(m);
            for (int t = 0; t < 40; ++t) {
                GetTavrinApp().m_nTopLevelItems = tops[static_cast<std::size_t>(rng() % 5)];
                int caret = 0;
                const std::string text = MakeText(rng, m, caret);
                const int direction = static_cast<int>(rng() % 2);
                Compare(text, caret, direction,
                        "words " + std::to_string(shape.words) + " model " + std::to_string(model) +
                            " text \"" + text + "\" caret " + std::to_string(caret) + " direction " +
                            std::to_string(direction));
                if (HasFailure()) return;
            }
        }
    }
}

TEST_F(PredictionCompare, HeavyRepeatsBoostAndUserText) {
    // One phrase over and over, in the dictionary and in the user text: weights reach the
    // boost limit, user-text places raise it, and sums grow large.
    std::mt19937 rng(7);
    for (int round = 0; round < 4; ++round) {
        RandomModel m = MakeModel(rng, 30, 50, 0);
        std::vector<std::int32_t> phrase(m.corpus.begin(), m.corpus.begin() + 12);
        std::erase(phrase, m.eos);
        for (int i = 0; i < 3 + round; ++i)
            m.corpus.insert(m.corpus.end(), phrase.begin(), phrase.end());
        m.dictLength = static_cast<int>(m.corpus.size());
        for (int i = 0; i < round * 4; ++i)
            m.corpus.insert(m.corpus.end(), phrase.begin(), phrase.end());
        Load(m);
        for (int cut = 1; cut <= static_cast<int>(phrase.size()); ++cut) {
            std::string text;
            for (int i = 0; i < cut; ++i)
                text += m.words[static_cast<std::size_t>(phrase[static_cast<std::size_t>(i)])] + " ";
            for (int direction = 0; direction <= 1; ++direction) {
                GetTavrinApp().m_nTopLevelItems = 3 + cut % 3;
                const int caret = direction == 1 ? static_cast<int>(text.size()) : 0;
                Compare(text, caret, direction, "round " + std::to_string(round) + " text \"" + text + "\"");
                if (HasFailure()) return;
            }
        }
    }
}

// Word models in which a few words occur often enough to get tables of their own; every text
// is predicted twice, so that the second call reads the table the first one made.
TEST_F(PredictionCompare, FrequentWordsOnFirstAndRepeatedCalls) {
    std::mt19937 rng(99);
    for (int model = 0; model < 3; ++model) {
        const RandomModel m = MakeModel(rng, 40, 9000, model == 0 ? 0 : 900);
        Load(m);
        std::vector<int> counts(m.words.size(), 0);
        for (std::int32_t id : m.corpus)
            ++counts[static_cast<std::size_t>(id)];
        int frequent = 0;
        for (std::size_t id = 0; id < counts.size(); ++id)
            if (static_cast<std::int32_t>(id) != m.eos && counts[id] >= CPredictionCache::kMinAnchorCount)
                ++frequent;
        ASSERT_GE(frequent, 2) << "model " << model; // the model must reach the tables at all
        for (int t = 0; t < 50; ++t) {
            GetTavrinApp().m_nTopLevelItems = (t % 3 == 0) ? 3 : 20;
            int caret = 0;
            const std::string text = MakeText(rng, m, caret);
            const int direction = static_cast<int>(rng() % 2);
            for (int repeat = 0; repeat < 2; ++repeat) {
                Compare(text, caret, direction,
                        "model " + std::to_string(model) + " text \"" + text + "\" caret " +
                            std::to_string(caret) + " direction " + std::to_string(direction) + " call " +
                            std::to_string(repeat + 1));
                if (HasFailure()) return;
            }
        }
    }
}

// Dictionaries written by the project's writer and loaded one after the other into the same
// documents, with a user dictionary: whatever the prediction kept for the previous model must
// not leak into the next.
TEST_F(PredictionCompare, FrequentWordsAcrossDictionaryLoads) {
    CTestFolder folder;
    CTavrinAppState& app = GetTavrinApp();
    const std::string savedUser = app.m_strUserWordsFileNameGer;
    std::mt19937 rng(4711);
    const std::vector<std::string> common = {"der", "und", "haus"};
    std::vector<std::string> vocabulary = {"der", "und", "haus", "die", "geht"};
    for (char a = 'b'; a <= 'k'; ++a)
        for (char b : {'a', 'e', 'o', 'u'})
            vocabulary.push_back(std::string{a, b, 'n'});
    auto sentence = [&](std::size_t words) {
        std::string s;
        for (std::size_t i = 0; i < words; ++i) {
            // Half of the words from the three common ones: each beyond the table threshold.
            const std::string& w =
                rng() % 2 ? common[rng() % common.size()] : vocabulary[rng() % vocabulary.size()];
            s += (i ? " " : "") + w;
        }
        return s + ".";
    };
    for (int round = 0; round < 3; ++round) {
        TestDict spec;
        spec.words = vocabulary;
        for (int i = 0; i < 5000; ++i)
            spec.sentences.push_back(sentence(4 + static_cast<std::size_t>(rng() % 8)));
        const std::string path = folder.WriteDict(spec, "round" + std::to_string(round) + ".dic");
        std::string user;
        for (int i = 0; i < 40 * (round + 1); ++i)
            user += (i % 3 ? sentence(6) : std::string("der haus geht und die der haus geht.")) + " ";
        // The second dictionary comes without user text: only the load itself replaces the model.
        app.m_strUserWordsFileNameGer = round != 1 ? folder.WriteText("user.txt", user) : std::string();
        ASSERT_TRUE(fastDoc.LoadDictionary(path));
        ASSERT_TRUE(refDoc.LoadDictionary(path));
        ASSERT_GE((*fastDoc.m_pWordCounts)[static_cast<std::int32_t>(
                      FindDictWord(fastDoc.m_pWords->m_words, "der"))],
                  CPredictionCache::kMinAnchorCount);
        // Text starts first: the rows kept for the previous model's start must not show.
        for (int call = 0; call < 4; ++call) {
            GetTavrinApp().m_nTopLevelItems = call < 3 ? 20 : 7;
            Compare("", 0, call % 2,
                    "round " + std::to_string(round) + " text start call " + std::to_string(call));
            if (HasFailure()) break;
        }
        for (int t = 0; t < 24; ++t) {
            const std::string& s = spec.sentences[rng() % spec.sentences.size()];
            const std::size_t cut = rng() % (s.size() + 1);
            const std::string text = t % 4 == 0 ? "der haus geht und " : s.substr(0, cut);
            const int direction = t % 2;
            const int caret =
                direction == 1 ? static_cast<int>(text.size()) : static_cast<int>(rng() % (text.size() + 1));
            for (int repeat = 0; repeat < 2; ++repeat) {
                Compare(text, caret, direction,
                        "round " + std::to_string(round) + " text \"" + text + "\" caret " +
                            std::to_string(caret) + " direction " + std::to_string(direction) + " call " +
                            std::to_string(repeat + 1));
                if (HasFailure()) break;
            }
            if (HasFailure()) break;
        }
        if (HasFailure()) break;
    }
    app.m_strUserWordsFileNameGer = savedUser;
}

// A model from tokens: dictionary sentences, then user text; "<s>" is the sentence boundary.
RandomModel ModelFromTokens(const std::vector<std::string>& dictionary,
                            const std::vector<std::string>& user) {
    RandomModel m;
    m.words = {kEndOfSentenceWord};
    for (const auto* part : {&dictionary, &user})
        for (const std::string& t : *part)
            if (t != "<s>") m.words.push_back(t);
    std::sort(m.words.begin(), m.words.end(), DictLess);
    m.words.erase(std::unique(m.words.begin(), m.words.end()), m.words.end());
    m.eos = static_cast<std::int32_t>(FindDictWord(m.words, kEndOfSentenceWord));
    for (const auto* part : {&dictionary, &user})
        for (const std::string& t : *part)
            m.corpus.push_back(static_cast<std::int32_t>(
                FindDictWord(m.words, t == "<s>" ? std::string(kEndOfSentenceWord) : t)));
    m.dictLength = static_cast<int>(dictionary.size());
    return m;
}

// Frequent words in corners that random corpora hardly reach: every place in the dictionary
// text matching the context (so only a follower from the user text enters with its base
// weight 2), and long matches that trigger the boost while the prefix hides the best follower.
TEST_F(PredictionCompare, FrequentWordsInRareCorners) {
    std::mt19937 rng(5);
    const int places = CPredictionCache::kMinAnchorCount + 100;
    struct Case {
        const char* name;
        RandomModel model;
        std::vector<std::string> texts; // caret at the end for following words, at 0 for preceding
    };
    std::vector<Case> cases;
    {
        std::vector<std::string> dictionary, user;
        for (int i = 0; i < places; ++i)
            for (const std::string& t :
                 {std::string("xx"), std::string("aa"),
                  "y" + std::string(1, static_cast<char>('a' + rng() % 8)), std::string("<s>")})
                dictionary.push_back(t);
        for (int i = 0; i < 20; ++i)
            for (const char* t : {"zz", "aa", "ww", "<s>"})
                user.push_back(t);
        cases.push_back(Case{"context matches every dictionary place",
                             ModelFromTokens(dictionary, user),
                             {"xx aa ", "zz aa ", "xx aa y", "xx aa w", " aa ww", " aa yb"}});
    }
    {
        std::vector<std::string> dictionary, user;
        const std::vector<std::string> phrase = {"pa", "pb", "pc", "pd", "pe", "pf", "pg", "ph", "aa"};
        for (int i = 0; i < places; ++i)
            for (const std::string& t :
                 {std::string("ra"), std::string("aa"),
                  "s" + std::string(1, static_cast<char>('a' + rng() % 12)), std::string("<s>")})
                dictionary.push_back(t);
        for (int i = 0; i < 60; ++i) {
            dictionary.insert(dictionary.end(), phrase.begin(), phrase.end());
            // The best follower of the phrase does not begin with "q"; the next two do.
            const char* next = i % 2 ? "sa" : (i % 4 == 0 ? "qa" : (i % 8 == 2 ? "qb" : "qc"));
            dictionary.push_back(next);
            dictionary.push_back("<s>");
        }
        for (int i = 0; i < 3; ++i)
            for (const char* t : {"zz", "aa", "qd", "<s>"})
                user.push_back(t);
        cases.push_back(
            Case{"boost beside the prefix",
                 ModelFromTokens(dictionary, user),
                 {"pa pb pc pd pe pf pg ph aa q", "pa pb pc pd pe pf pg ph aa ", "ra aa s", "ph aa qa"}});
    }
    for (const Case& c : cases) {
        Load(c.model);
        for (const std::string& text : c.texts) {
            for (int direction = 0; direction <= 1; ++direction) {
                const int caret = direction == 1 ? static_cast<int>(text.size()) : 0;
                for (int repeat = 0; repeat < 2; ++repeat) {
                    Compare(text, caret, direction,
                            std::string(c.name) + " text \"" + text + "\" direction " +
                                std::to_string(direction));
                    if (HasFailure()) return;
                }
            }
        }
    }
}

// The start of a text has the same rows on every call while the model and the place limit
// stay: calls in both directions, the place limit changed between them, the sentence-start map
// first made by a call after a sentence boundary or by a start itself, and fresh models.
TEST_F(PredictionCompare, TextStartsRepeatedAcrossPlaceLimitsAndModels) {
    struct Step {
        const char* text; // caret at the end for following words, at 0 for preceding
        int direction;
        int top;
    };
    struct Sequence {
        const char* name;
        std::vector<Step> steps;
    };
    const std::vector<Sequence> sequences = {
        {"starts only, place limit changing",
         {{"", 1, 20},
          {"", 1, 20},
          {"", 0, 20},
          {"", 1, 3},
          {"", 0, 3},
          {"", 1, 20},
          {"", 0, 250},
          {"", 0, 250}}},
        {"boundary first, then starts",
         {{"aa . ", 1, 5}, {"", 1, 5}, {"", 0, 5}, {"", 1, 5}, {"aa . ", 1, 5}, {"", 0, 4}, {"", 0, 4}}},
        {"starts beside prefixes and blanks",
         {{"", 0, 20},
          {"", 1, 20},
          {"a", 1, 20},
          {" ", 0, 20},
          {"", 1, 20},
          {",", 1, 20},
          {"", 1, 1},
          {"", 0, 20}}},
    };
    std::mt19937 rng(12);
    // Small models give single sentence starts and ties; larger ones long start lists. The
    // last model has starts of widely spread frequencies, so that the place limit moves the
    // threshold above its floor.
    const int shapes[][3] = {{8, 2, 0}, {12, 6, 0}, {60, 300, 30}, {400, 1500, 200}, {0, 0, 0}};
    std::vector<std::string> spread;
    const char* const starts[] = {"ab", "ac", "ad", "ae", "af", "ag", "ah", "ai", "aj", "ak"};
    for (int s = 0; s < 10; ++s)
        for (int n = 0; n < (1 << (9 - s)); ++n)
            spread.insert(spread.end(), {starts[s], "zz", "<s>"});
    for (const auto& shape : shapes) {
        for (const Sequence& seq : sequences) {
            // A fresh model for every sequence: the previous one's rows must not carry over.
            const RandomModel m = shape[0] ? MakeModel(rng, shape[0], shape[1], shape[2])
                                           : ModelFromTokens(spread, {"ab", "<s>"});
            Load(m);
            for (std::size_t i = 0; i < seq.steps.size(); ++i) {
                const Step& step = seq.steps[i];
                GetTavrinApp().m_nTopLevelItems = step.top;
                const std::string text = step.text;
                const int caret = step.direction == 1 ? static_cast<int>(text.size()) : 0;
                Compare(text, caret, step.direction,
                        std::string(seq.name) + " words " + std::to_string(shape[0]) + " step " +
                            std::to_string(i) + " text \"" + text + "\"");
                if (HasFailure()) return;
            }
        }
    }
}

} // namespace
