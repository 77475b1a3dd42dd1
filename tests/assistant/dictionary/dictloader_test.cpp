/*
 * Tests for loading a dictionary file into the document model: round trips through the project's
 * writer, merging of a user dictionary, progress reports to the frame, room made in the word bars,
 * and refusal of damaged files. Snapshot copies every part of the model a load may change, so a
 * refused load can be shown to leave the model equal. ExpectIndexInvariant checks that counts,
 * offsets and positions agree with the corpus after each successful load. The DictLoader fixture
 * installs an app state for each test, and the user-dictionary paths are read from it. It also
 * gives each test its own temp folder. Tests that check progress construct a CFakeFrame before
 * loading and read its recorded calls and positions.
 */
#include "assistant/barframe.h"
#include "assistant/dictfixture.h"
#include "assistant/fakeframe.h"
#include "hyphenation/hyphenpatterns.h"
#include "prediction/correlationlist.h"
#include "similar/phoneticbuckets.h"
#include "tavrinappstate.h"
#include "tavrindoc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>

namespace {

// The boundary word as a std::string, so it can sit in the expected word and corpus lists below.
const std::string kEos = kEndOfSentenceWord;

// Everything a load may change, for comparing a model before and after.
struct Snapshot {
    // The three word lists are copied whole, so any change to an entry or to their order shows as
    // inequality.
    std::vector<std::string> words, display, phonetic;
    std::vector<std::int32_t> corpus, counts, offsets, positions;
    std::int32_t eos, corpusLength, language;
    std::string title, version, path;
    // The hyphenator is compared by address, so a load that builds a new one counts as a change
    // even if its patterns are equal.
    const void* hyphenator;
    // Abbreviations and substitutions are compared only by their size.
    std::size_t abbreviations, substitutions;

    explicit Snapshot(const CTavrinDoc& d)
        : words(d.m_pWords->m_words), display(d.m_pDisplayWords->m_words),
          phonetic(d.m_pPhoneticKeys->m_words),
          corpus(d.m_pCorpus->data(), d.m_pCorpus->data() + d.m_pCorpus->size()),
          counts(d.m_pWordCounts->data(), d.m_pWordCounts->data() + d.m_pWordCounts->size()),
          offsets(d.m_pIndex->m_pOffsets.get(), d.m_pIndex->m_pOffsets.get() + d.m_pIndex->m_nWords),
          positions(d.m_pIndex->m_pPositions.get(),
                    d.m_pIndex->m_pPositions.get() + d.m_pIndex->m_nPositions),
          eos(d.m_nEndOfSentenceId), corpusLength(d.m_nDictionaryCorpusLength), language(d.m_nLanguage),
          title(d.m_strDictionaryTitle), version(d.m_strVersion), path(d.m_strDictionaryPath),
          hyphenator(d.m_pHyphenator.get()), abbreviations(d.m_pAbbreviations->size()),
          substitutions(d.m_pSubstitutions->size()) {}
    // The defaulted equality compares every member in declaration order.
    bool operator==(const Snapshot&) const = default;
};

// Sum of counts = corpus length; the positions of w are exactly where w stands, ascending.
void ExpectIndexInvariant(const CTavrinDoc& d) {
    const std::int32_t nWords = static_cast<std::int32_t>(d.m_pWords->size());
    ASSERT_EQ(d.m_pWordCounts->size(), nWords);
    ASSERT_EQ(d.m_pIndex->m_nWords, nWords);
    ASSERT_EQ(d.m_pIndex->m_nPositions, d.m_pCorpus->size());
    // A finished load is expected to leave the index's m_pFill null.
    EXPECT_EQ(d.m_pIndex->m_pFill, nullptr);
    std::int64_t sum = 0;
    for (std::int32_t w = 0; w < nWords; ++w)
        sum += (*d.m_pWordCounts)[w];
    // The counts sum to the corpus length, so no position is counted twice or left out.
    EXPECT_EQ(sum, d.m_pCorpus->size());
    for (std::int32_t w = 0; w < nWords; ++w) {
        std::vector<std::int32_t> expected, listed;
        for (std::int32_t j = 0; j < d.m_pCorpus->size(); ++j)
            if ((*d.m_pCorpus)[j] == w) expected.push_back(j);
        for (std::int32_t k = 0; k < (*d.m_pWordCounts)[w]; ++k)
            listed.push_back(d.m_pIndex->m_pPositions[d.m_pIndex->m_pOffsets[w] + k]);
        EXPECT_EQ(listed, expected) << "word " << w;
    }
}

// Turns each corpus id back into its lower-case word, so the expectations in RoundTripTable can be
// written as words.
std::vector<std::string> CorpusWords(const CTavrinDoc& d) {
    std::vector<std::string> out;
    for (std::int32_t j = 0; j < d.m_pCorpus->size(); ++j)
        out.push_back(d.m_pWords->m_words[static_cast<std::size_t>((*d.m_pCorpus)[j])]);
    return out;
}

// Every test gets its own app state, installed for the test's run and removed afterwards, so
// user-dictionary paths set in one test do not reach another.
class DictLoader : public ::testing::Test {
protected:
    void SetUp() override { SetTavrinApp(&m_app); }
    void TearDown() override { SetTavrinApp(nullptr); }
    CTavrinAppState m_app;
    CTestFolder m_folder;
};

struct RoundTripCase {
    const char* name;
    TestDict spec;
    // Text of the user dictionary for this case; it is written as user.txt and set as the path for
    // the case's language.
    std::string userText; // empty: no user dictionary
    std::vector<std::string> corpusWords;
    std::vector<std::string> display; // the whole display list, in id order
    // Corpus length taken from the dictionary file alone: in the user-dictionary case, "Das Haus."
    // gives das, haus and "." for 3, while the merged corpus holds 14 tokens.
    std::int32_t dictCorpusLength;
};

TEST_F(DictLoader, RoundTripTable) {
    const RoundTripCase cases[] = {
        {"empty", {{}, {}, {}, 0, "", ""}, "", {}, {kEos}, 0},
        {"sentences",
         {{"Haus", "er", "geht"}, {"Er geht.", "Haus"}, {}, 1, "T", "V"},
         "",
         {"er", "geht", ".", kEos, "haus"},
         {"er", "geht", "Haus", kEos, "."},
         5},
        {"user dictionary",
         {{"Haus", "das"}, {"Das Haus."}, {}, 0, "T", "V"},
         "Das WOLKENKRATZER Haus. Ein Wolkenkratzer, ein Wolkenkratzer!",
         {"das", "haus", ".", "das", "wolkenkratzer", "haus", ".", kEos, "ein", "wolkenkratzer", ",", "ein",
          "wolkenkratzer", "!"},
         {"das", "ein", "Haus", "Wolkenkratzer", "!", kEos, ",", "."},
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = m_folder.WriteDict(c.spec, std::string(c.name) + ".dic");
        // Both paths are cleared for each case, so a user file from an earlier case is never
        // merged.
        m_app.m_strUserWordsFileNameGer.clear();
        m_app.m_strUserWordsFileNameEng.clear();
        if (!c.userText.empty()) {
            (c.spec.language == 1 ? m_app.m_strUserWordsFileNameEng : m_app.m_strUserWordsFileNameGer) =
                m_folder.WriteText("user.txt", c.userText);
        }
        CTavrinDoc doc;
        ASSERT_TRUE(doc.LoadDictionary(path));
        EXPECT_EQ(doc.m_strDictionaryTitle, c.spec.title);
        EXPECT_EQ(doc.m_strVersion, c.spec.version);
        EXPECT_EQ(doc.m_nLanguage, c.spec.language);
        EXPECT_EQ(doc.m_timeCreated.wYear, 2024);
        EXPECT_EQ(doc.m_timeCreated.wDay, 17);
        EXPECT_EQ(doc.m_pDisplayWords->m_words, c.display);
        EXPECT_EQ(CorpusWords(doc), c.corpusWords);
        EXPECT_EQ(doc.m_nDictionaryCorpusLength, c.dictCorpusLength);
        EXPECT_EQ(doc.m_pWords->m_words[static_cast<std::size_t>(doc.m_nEndOfSentenceId)], kEos);
        // Each lower-case entry must equal the lower-cased display form with the same id, and the
        // list must be strictly ascending by DictLess, so no word appears twice.
        for (std::size_t i = 0; i < doc.m_pWords->size(); ++i) {
            std::string lower = doc.m_pDisplayWords->m_words[i];
            MakeLowerWord(lower);
            EXPECT_EQ(doc.m_pWords->m_words[i], lower);
            if (i > 0) {
                EXPECT_TRUE(DictLess(doc.m_pWords->m_words[i - 1], doc.m_pWords->m_words[i]));
            }
        }
        ExpectIndexInvariant(doc);
    }
}

TEST_F(DictLoader, RandomDictionariesReadBackExactly) {
    // The fixed seed makes all 20 rounds repeat exactly: up to 199 words of 1 to 12 bytes, none of
    // them zero.
    std::mt19937 rng(7);
    for (int round = 0; round < 20; ++round) {
        std::vector<std::string> words;
        const std::size_t n = rng() % 200;
        for (std::size_t i = 0; i < n; ++i) {
            std::string w;
            const std::size_t len = 1 + rng() % 12;
            for (std::size_t k = 0; k < len; ++k)
                w += static_cast<char>(1 + rng() % 255); // any byte but 0
            words.push_back(w);
        }
        CDictWriter w;
        w.m_strTitle = "r" + std::to_string(round);
        w.SetWords(words);
        // Up to 1999 random ids, and none when the word list is empty, because rng() % 0 would be
        // undefined.
        for (std::size_t j = 0, c = w.m_words.empty() ? 0 : rng() % 2000; j < c; ++j)
            w.m_corpus.push_back(static_cast<std::int32_t>(rng() % w.m_words.size()));
        std::string err;
        const std::string path = m_folder.Path("random.dic");
        ASSERT_TRUE(w.WriteFile(path, err)) << err;
        CTavrinDoc doc;
        ASSERT_TRUE(doc.LoadDictionary(path)) << round;
        // Display list and corpus must come back exactly as the writer held them.
        EXPECT_EQ(doc.m_pDisplayWords->m_words, w.m_words);
        EXPECT_EQ(
            std::vector<std::int32_t>(doc.m_pCorpus->data(), doc.m_pCorpus->data() + doc.m_pCorpus->size()),
            w.m_corpus);
        ExpectIndexInvariant(doc);
    }
}

// A file with no words and no corpus still loads and reports a progress range of 0 to 140, ending
// at 140.
TEST_F(DictLoader, FileWithoutWordsOrCorpusLoadsAndEndsProgressAt140) {
    CDictWriter w;
    w.m_strTitle = "leer";
    std::string err;
    const std::string path = m_folder.Path("empty.dic");
    ASSERT_TRUE(w.WriteFile(path, err)) << err;
    CFakeFrame frame;
    CTavrinDoc doc;
    ASSERT_TRUE(doc.LoadDictionary(path));
    EXPECT_EQ(doc.m_pWords->size(), 0u);
    EXPECT_EQ(doc.m_pWordCounts->size(), 0);
    EXPECT_EQ(doc.m_pIndex->m_nPositions, 0);
    // With an empty list, the boundary id is 0.
    EXPECT_EQ(doc.m_nEndOfSentenceId, 0);
    EXPECT_EQ(doc.m_nDictionaryCorpusLength, 0);
    ASSERT_FALSE(frame.m_positions.empty());
    EXPECT_EQ(frame.m_positions.back(), 140);
    ASSERT_GE(frame.m_calls.size(), 3u);
    // The report opens the range first, then shows a message with the file's path, and closes
    // last.
    EXPECT_EQ(frame.m_calls[0], "begin 0 140");
    EXPECT_EQ(frame.m_calls[1], "text \xD6"
                                "ffne Datenbank \"" +
                                    path + "\".");
    EXPECT_EQ(frame.m_calls.back(), "end");
}

// Every load replaces the similar-word lookup tables with ones built from the new lists, so a
// second dictionary of the same size never answers with the first one's words.
TEST_F(DictLoader, EveryLoadDropsTheSimilarWordTables) {
    TestDict first, second;
    first.words = {"Haus", "Maus"};
    first.sentences = {"Haus und Maus."};
    second.words = {"Hund", "Mund"};
    second.sentences = {"Hund und Mund."};
    const std::string a = m_folder.WriteDict(first, "a.dic"), b = m_folder.WriteDict(second, "b.dic");
    CTavrinDoc doc;
    auto suggestions = [&doc](const char* word) {
        std::vector<std::string> out;
        for (const SpellingSuggestion& s : doc.FindSpellingSuggestions(word))
            out.push_back(s.strText);
        return out;
    };
    for (const std::string& path : {a, b, a}) {
        SCOPED_TRACE(path);
        const std::shared_ptr<CPhoneticBuckets> pPrevious = doc.m_pPhoneticBuckets;
        ASSERT_TRUE(doc.LoadDictionary(path));
        ASSERT_NE(doc.m_pPhoneticBuckets, nullptr);
        EXPECT_NE(doc.m_pPhoneticBuckets, pPrevious);
        EXPECT_TRUE(doc.m_pPhoneticBuckets->IsBuiltFrom(doc));
        const CPhoneticBuckets* pBuilt = doc.m_pPhoneticBuckets.get();
        const std::vector<std::string> found = suggestions("Haus");
        // The suggestion search runs on the tables the load built and does not replace them.
        EXPECT_EQ(doc.m_pPhoneticBuckets.get(), pBuilt); // the search uses the load's tables
        const bool bFirst = path == a;
        // "Haus" is offered only while a is loaded, and "Hund" only while b is loaded.
        EXPECT_EQ(std::find(found.begin(), found.end(), "Haus") != found.end(), bFirst);
        EXPECT_EQ(std::find(found.begin(), found.end(), "Hund") != found.end(), !bFirst);
    }
}

// The positions must never fall, must start at 0, and must include every multiple of 10 from 50 to
// 140.
TEST_F(DictLoader, ProgressRisesFromZeroTo140ThroughTheMergeSteps) {
    TestDict spec;
    spec.words = {"a", "b", "c", "d", "e"};
    spec.sentences = {"a b c d e"};
    const std::string path = m_folder.WriteDict(spec);
    m_app.m_strUserWordsFileNameGer = m_folder.WriteText("user.txt", "neu a b");
    CFakeFrame frame;
    CTavrinDoc doc;
    ASSERT_TRUE(doc.LoadDictionary(path));
    EXPECT_TRUE(std::is_sorted(frame.m_positions.begin(), frame.m_positions.end()));
    EXPECT_EQ(frame.m_positions.front(), 0);
    for (int p : {50, 60, 70, 80, 90, 100, 110, 120, 130, 140})
        EXPECT_NE(std::find(frame.m_positions.begin(), frame.m_positions.end(), p), frame.m_positions.end())
            << p;
    // The last position under 50 is under 40: the three-word user text moves nothing into 40..49,
    // which the long text in a later test does.
    EXPECT_LT(
        *std::find_if(frame.m_positions.rbegin(), frame.m_positions.rend(), [](int p) { return p < 50; }),
        40);
}

// A word list of many thousand words moves the bar through its share once per step, not once
// per word: each call repaints the status bar when it is due.
TEST_F(DictLoader, WordListReportsEachProgressStepOnce) {
    for (const int nWords : {1, 39, 41, 5000}) {
        SCOPED_TRACE(nWords);
        TestDict spec;
        for (int i = 0; i < nWords; ++i)
            spec.words.push_back("w" + std::to_string(100000 + i));
        spec.sentences = {"w100000."};
        const std::string path = m_folder.WriteDict(spec, "list" + std::to_string(nWords) + ".dic");
        CFakeFrame frame;
        CTavrinDoc doc;
        ASSERT_TRUE(doc.LoadDictionary(path));
        std::vector<int> wordSteps;
        for (const int p : frame.m_positions)
            if (p < 40) wordSteps.push_back(p);
        ASSERT_FALSE(wordSteps.empty());
        EXPECT_EQ(wordSteps.front(), 0);
        EXPECT_TRUE(std::adjacent_find(wordSteps.begin(), wordSteps.end(), std::greater_equal<int>()) ==
                    wordSteps.end());
        // The list holds the words, the boundary word and the full stop.
        const std::size_t nListed = doc.m_pWords->size();
        // The list is the words plus the boundary word and the full stop, and the number of steps
        // is capped at 40. One word gives 3 listed and 3 steps; 39 words give 41 listed but 40
        // steps; 5000 words give 40 steps.
        EXPECT_EQ(wordSteps.size(), std::min<std::size_t>(nListed, 40));
    }
}

TEST_F(DictLoader, LongUserDictionaryMovesProgressWhileItsTextIsRead) {
    TestDict spec;
    spec.words = {"a", "b", "c", "d", "e"};
    spec.sentences = {"a b c d e"};
    const std::string path = m_folder.WriteDict(spec);
    std::string text;
    // Builds over 1 MB of text with 500 new words, neu0 to neu499, so that reading it takes many
    // progress updates.
    for (int i = 0; text.size() < 1000000; ++i)
        text += "a b neu" + std::to_string(i % 500) + " c.\n";
    m_app.m_strUserWordsFileNameGer = m_folder.WriteText("user.txt", text);
    CFakeFrame frame;
    CTavrinDoc doc;
    ASSERT_TRUE(doc.LoadDictionary(path));
    EXPECT_TRUE(std::is_sorted(frame.m_positions.begin(), frame.m_positions.end()));
    auto inside = [&](int lo, int hi) {
        return std::count_if(frame.m_positions.begin(), frame.m_positions.end(),
                             [&](int p) { return p > lo && p < hi; });
    };
    // Both readings of the text (finding the new words, then numbering every token) report.
    EXPECT_GE(inside(40, 50), 5);
    EXPECT_GE(inside(80, 90), 5);
    // The last new word is in the list, so the whole text was merged.
    EXPECT_LT(FindDictWord(doc.m_pWords->m_words, "neu499"), doc.m_pWords->size());
}

TEST_F(DictLoader, HyphenationPatternsRoundTrip) {
    TestDict spec;
    // Each pattern is a key with digits between its letters, and the digits give key length + 1
    // values: ".ab1c" has key ".abc" and values {0,0,0,1,0}.
    spec.patterns = {".ab1c", "a2b", "1ba", "a1b", "xy3z4"};
    const std::string path = m_folder.WriteDict(spec);
    CTavrinDoc doc;
    ASSERT_TRUE(doc.LoadDictionary(path));
    ASSERT_NE(doc.m_pHyphenator, nullptr);
    const CHyphenPatterns& h = *doc.m_pHyphenator;
    // "a2b" and "a1b" share the key "ab", and the result {0,2,0} keeps the larger digit. The keys
    // run from 2 characters ("ab", "ba") to 4 (".abc").
    EXPECT_EQ(h.GetCount(), 4u); // "a2b" and "a1b" merged
    EXPECT_EQ(h.m_nMinKeyLength, 2);
    EXPECT_EQ(h.m_nMaxKeyLength, 4);
    struct {
        const char* key;
        std::vector<std::int32_t> values;
    } expected[] = {{".abc", {0, 0, 0, 1, 0}}, {"ab", {0, 2, 0}}, {"ba", {1, 0, 0}}, {"xyz", {0, 0, 3, 4}}};
    for (const auto& e : expected) {
        const CHyphenPattern* p = h.Lookup(e.key);
        ASSERT_NE(p, nullptr) << e.key;
        EXPECT_EQ(std::vector<std::int32_t>(p->m_pDigits.get(), p->m_pDigits.get() + p->m_strKey.size() + 1),
                  e.values)
            << e.key;
    }
    // Only ".abc" is stored, so "abc" without the dot finds nothing.
    EXPECT_EQ(h.Lookup("abc"), nullptr);
}

// A file that is damaged anywhere is refused and the loaded model stays exactly as it was.
class DamagedFiles : public DictLoader {
protected:
    // m_doc holds a good dictionary, and its path is overwritten with a fixed string, so a refused
    // load that changed the path would break the snapshot comparison. m_doc2 shows that the
    // undamaged bytes load, so each refusal comes from the damage alone.
    void SetUp() override {
        DictLoader::SetUp();
        TestDict good;
        good.words = {"alt", "Wort"};
        good.sentences = {"alt Wort alt."};
        ASSERT_TRUE(m_doc.LoadDictionary(m_folder.WriteDict(good, "good.dic")));
        m_doc.m_strDictionaryPath = "/somewhere/good.dic";
        m_pBefore = std::make_unique<Snapshot>(m_doc);

        TestDict spec;
        spec.words = {"Haus", "geht", "er"};
        spec.sentences = {"Er geht ins Haus.", "Haus"};
        spec.patterns = {".ha1us", "e1r"};
        spec.language = 1;
        m_writer = MakeTestWriter(spec);
        m_bytes = m_writer.Serialize(&m_layout);
        ASSERT_TRUE(m_doc2.LoadDictionary(m_folder.WriteText("ok.dic", m_bytes))); // the base is sound
    }

    // Every case is written over the same bad.dic. The load must fail, and m_doc must still equal
    // its snapshot.
    void ExpectRefused(const std::string& bytes, const std::string& what) {
        const std::string path = m_folder.WriteText("bad.dic", bytes);
        EXPECT_FALSE(m_doc.LoadDictionary(path)) << what;
        EXPECT_TRUE(Snapshot(m_doc) == *m_pBefore) << what;
    }

    // Writes v as four little-endian bytes at offset at: 0x01020304 becomes 04 03 02 01.
    static void Patch(std::string& b, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }

    CTavrinDoc m_doc, m_doc2;
    std::unique_ptr<Snapshot> m_pBefore;
    CDictWriter m_writer;
    std::string m_bytes;
    DictLayout m_layout;
};

TEST_F(DamagedFiles, CutAtEveryOffset) {
    // Every proper prefix, including the empty file, must be refused.
    for (std::size_t n = 0; n < m_bytes.size(); ++n)
        ExpectRefused(m_bytes.substr(0, n), "cut at " + std::to_string(n));
}

TEST_F(DamagedFiles, HugeCountsAndLengths) {
    // Each length field sits right after its count field, four bytes past that count's offset.
    const std::size_t firstWordLength = m_layout.nWordCountOffset + 4;
    const std::size_t firstPatternKeyLength = m_layout.nPatternCountOffset + 4;
    const std::size_t offsets[] = {12,
                                   m_layout.nPatternCountOffset,
                                   firstPatternKeyLength,
                                   m_layout.nWordCountOffset,
                                   firstWordLength,
                                   m_layout.nCorpusCountOffset};
    for (std::size_t at : offsets) {
        // Values that are negative when read as signed 32 bits, or far larger than the file.
        for (std::uint32_t v : {0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFFu, 0x40000000u, 1000000u}) {
            std::string b = m_bytes;
            Patch(b, at, v);
            ExpectRefused(b, "value " + std::to_string(v) + " at " + std::to_string(at));
        }
    }
}

TEST_F(DamagedFiles, CorpusIdsOutOfRange) {
    const auto w = static_cast<std::int32_t>(m_writer.m_words.size());
    for (std::int32_t bad : {w, w + 1, -1, INT32_MIN, INT32_MAX}) {
        // Each bad id goes into the first and the last corpus slot. w itself is one past the last
        // valid id.
        for (std::size_t at : {std::size_t{0}, m_writer.m_corpus.size() - 1}) {
            CDictWriter x = m_writer;
            x.m_corpus[at] = bad;
            std::string err;
            // The writer's own check refuses these ids too, but Serialize still writes the bytes,
            // so the loader is tested on them.
            EXPECT_FALSE(x.Validate(err));
            ExpectRefused(x.Serialize(), "id " + std::to_string(bad));
        }
    }
}

TEST_F(DamagedFiles, WordsOutOfOrderOrTwice) {
    struct Case {
        const char* what;
        std::vector<std::string> words;
    } cases[] = {
        {"swapped", {"b", "a"}},
        {"same lower-case form", {"Haus", "haus"}},
        {"duplicate", {"a", "a"}},
        {"upper-case ASCII before a letter", {"Zebra", "zebra"}},
        {"last pair", {"a", "b", "c", "e", "d"}},
    };
    // Each word list breaks the strict DictLess order, and the writer still serializes it.
    for (const auto& c : cases) {
        CDictWriter x;
        x.m_words = c.words;
        std::string err;
        EXPECT_FALSE(x.Validate(err)) << c.what;
        ExpectRefused(x.Serialize(), c.what);
    }
}

TEST_F(DamagedFiles, EmptyPatternKeyAndMissingFile) {
    CDictWriter x;
    x.m_patterns.push_back({"", {0}});
    ExpectRefused(x.Serialize(), "empty pattern key");
    EXPECT_FALSE(m_doc.LoadDictionary(m_folder.Path("missing.dic")));
    // An empty name gives the folder's own path, not a file, so the load fails.
    EXPECT_FALSE(m_doc.LoadDictionary(m_folder.Path("")));
    EXPECT_TRUE(Snapshot(m_doc) == *m_pBefore);
}

TEST_F(DictLoader, FileWithoutBoundaryWordResetsItsIdToZero) {
    TestDict spec;
    spec.words = {"a", "b", "c", "d"};
    spec.sentences = {"d. d. d."};
    CTavrinDoc doc;
    ASSERT_TRUE(doc.LoadDictionary(m_folder.WriteDict(spec, "big.dic")));
    // This first file puts the boundary word at an id above 1.
    ASSERT_GT(doc.m_nEndOfSentenceId, 1);

    CDictWriter small;
    small.SetWords({"x"});
    std::string err;
    ASSERT_TRUE(small.WriteFile(m_folder.Path("small.dic"), err)) << err;
    // The second file has only the word "x" and no corpus, and after loading it the boundary id
    // must read 0, not the earlier value.
    ASSERT_TRUE(doc.LoadDictionary(m_folder.Path("small.dic")));
    EXPECT_EQ(doc.m_nEndOfSentenceId, 0);
}

TEST_F(DictLoader, LanguageOutsideTheListsMergesNoUserDictionary) {
    TestDict spec;
    spec.words = {"a"};
    spec.language = 7;
    // Language 7 has no user-dictionary path, so the German file set here is not merged, and the
    // list holds only "a" and the boundary word.
    m_app.m_strUserWordsFileNameGer = m_folder.WriteText("user.txt", "neu");
    CTavrinDoc doc;
    ASSERT_TRUE(doc.LoadDictionary(m_folder.WriteDict(spec)));
    EXPECT_EQ(doc.m_nLanguage, 7);
    EXPECT_EQ(doc.m_pWords->m_words, (std::vector<std::string>{"a", kEos}));
}

TEST_F(DictLoader, SelectDictionary) {
    TestDict one, two;
    one.words = {"eins"};
    two.words = {"zwei"};
    const std::string p1 = m_folder.WriteDict(one, "one.dic");
    const std::string p2 = m_folder.WriteDict(two, "Two.dic");
    CFakeFrame frame;
    CTavrinDoc doc;
    // The ignored words, the spell cache and the last similar-word key are filled, so the
    // selection must be seen to clear all three.
    m_app.m_mapIgnoredWords["x"] = 1;
    m_app.m_mapWordSpellCache["y"] = 1;
    doc.m_strLastSimilarKey = "k";

    EXPECT_TRUE(doc.SelectDictionary(p1, false));
    EXPECT_EQ(doc.m_strDictionaryPath, p1);
    EXPECT_TRUE(m_app.m_mapIgnoredWords.empty());
    EXPECT_TRUE(m_app.m_mapWordSpellCache.empty());
    EXPECT_TRUE(doc.m_strLastSimilarKey.empty());
    // The selection is framed by the wait cursor, and the frame must also get a reset and a
    // recheck.
    EXPECT_EQ(frame.m_calls.front(), "wait");
    EXPECT_EQ(frame.m_calls.back(), "endwait");
    EXPECT_NE(std::find(frame.m_calls.begin(), frame.m_calls.end(), "reset"), frame.m_calls.end());
    EXPECT_NE(std::find(frame.m_calls.begin(), frame.m_calls.end(), "recheck"), frame.m_calls.end());

    // The same file by another spelling of its path: nothing happens without force.
    frame.m_calls.clear();
    EXPECT_TRUE(doc.SelectDictionary(m_folder.Path("./one.dic"), false));
    EXPECT_TRUE(frame.m_calls.empty());
    // Another letter case is another file here.
    EXPECT_FALSE(doc.SelectDictionary(m_folder.Path("ONE.dic"), false));
    EXPECT_EQ(doc.m_strDictionaryPath, p1);
    EXPECT_EQ(doc.m_pWords->m_words.front(), "eins");
    // Force reloads the current file.
    frame.m_calls.clear();
    EXPECT_TRUE(doc.SelectDictionary(p1, true));
    EXPECT_NE(std::find(frame.m_calls.begin(), frame.m_calls.end(), "begin 0 140"), frame.m_calls.end());

    // A failed load keeps the old path and model; selecting the new path again retries.
    m_folder.WriteText("Two.dic", "damaged");
    // The damaged file is refused and p1 stays selected; since p2 was not taken, selecting it
    // again after the repair loads it without force.
    EXPECT_FALSE(doc.SelectDictionary(p2, false));
    EXPECT_EQ(doc.m_strDictionaryPath, p1);
    EXPECT_EQ(doc.m_pWords->m_words.front(), "eins");
    m_folder.WriteDict(two, "Two.dic");
    EXPECT_TRUE(doc.SelectDictionary(p2, false));
    EXPECT_EQ(doc.m_strDictionaryPath, p2);
    EXPECT_EQ(doc.m_pWords->m_words.front(), "zwei");
}

// The load makes room in the frame's word bars for the whole word list, so the first
// keystroke after it fills them without new memory; the rows they show stay until then. A
// bar the frame does not have is passed over, and a refused file changes no bar.
TEST(DictLoaderBars, LoadReservesRoomForEveryWordInTheBarsThere) {
    CTavrinAppState app;
    SetTavrinApp(&app);
    CTestFolder folder;
    TestDict spec;
    spec.words = {"Haus", "Maus", "und", "geht"};
    spec.sentences = {"Haus und Maus.", "Maus geht."};
    const std::string good = folder.WriteDict(spec), bad = folder.WriteText("bad.dic", "kein W\xF6rterbuch");
    CTavrinDoc doc;
    // Two bars stand for the frame's following and preceding word lists; the third slot stays
    // null, and the load must skip it.
    CCorrelationList following(&doc), preceding(&doc);
    BarFrame frame;
    frame.bars[WORDBAR_FOLLOWING] = &following;
    frame.bars[WORDBAR_PRECEDING] = &preceding; // no similar-words bar
    SetAssistantFrame(&frame);
    // Before the load the following bar shows one row with score 0.5, selected.
    following.ResetItems(1);
    following.AddItem(0, 0, 0.5);
    following.SelectBestItem();

    ASSERT_TRUE(doc.LoadDictionary(good));
    const int nWords = static_cast<int>(doc.m_pWords->size());
    EXPECT_GT(nWords, 4);
    // After the load both bars have room for every word in the list, and the row shown before the
    // load is still there.
    for (CCorrelationList* pBar : {&following, &preceding})
        EXPECT_EQ(pBar->m_nCapacity, nWords);
    ASSERT_EQ(following.GetItemCount(), 1);
    EXPECT_EQ(following.GetItem(0).dScore, 0.5);
    EXPECT_EQ(following.m_nSelected, 0);
    EXPECT_EQ(preceding.GetItemCount(), 0);

    // The keystroke after the load fills the bars in the room made for them.
    const CorrelationItem* pFollowing = following.m_pItems.get();
    const CorrelationItem* pPreceding = preceding.m_pItems.get();
    std::string text = "Haus ";
    doc.ComputeContextWords(text.data(), 0, 0, nullptr);
    doc.ComputeContextWords(text.data(), static_cast<int>(text.size()), 1, nullptr);
    EXPECT_GT(following.GetItemCount(), 0);
    EXPECT_EQ(following.m_pItems.get(), pFollowing);
    EXPECT_EQ(preceding.m_pItems.get(), pPreceding);

    // A refused file changes neither the buffer nor the capacity of a bar.
    following.ResetItems(0);
    EXPECT_FALSE(doc.LoadDictionary(bad));
    EXPECT_EQ(following.m_pItems.get(), pFollowing);
    EXPECT_EQ(following.m_nCapacity, nWords);
    SetAssistantFrame(nullptr);
    SetTavrinApp(nullptr);
}

// SelectDictionary also works with no frame and no app state installed; the sentence "a a" gives a
// corpus of 2 tokens.
TEST(DictLoaderNoFrame, LoadsWithoutFrameOrStatusBar) {
    CTestFolder folder;
    TestDict spec;
    spec.words = {"a"};
    spec.sentences = {"a a"};
    CTavrinDoc doc;
    EXPECT_TRUE(doc.SelectDictionary(folder.WriteDict(spec), false));
    EXPECT_EQ(doc.m_pCorpus->size(), 2);
}

} // namespace
