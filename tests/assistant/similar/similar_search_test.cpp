#include "assistant/similar_testdoc.h"
#include "similar/phonetic.h"
#include "similar/similarwords.h"
#include "similar_reference.h"
#include "tavrindoc.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using similar_test::Entry;
using similar_test::FillWordModel;
using similar_test::IdOf;

std::vector<std::string> DisplayOf(const CTavrinDoc& doc, const std::vector<PhoneticNeighbour>& found) {
    std::vector<std::string> out;
    for (const auto& e : found)
        out.push_back((*doc.m_pDisplayWords)[static_cast<std::size_t>(e.nWordId)]);
    return out;
}

std::string KeyOf(std::string word) {
    MakeLowerWord(word);
    MakePhoneticKey(word);
    return word;
}

struct FilterCase {
    const char* name;
    std::string candidate; // display form of the candidate
    std::string query;     // word whose key is searched
    unsigned int bound;
    bool found;
};

TEST(PhoneticNeighbours, CandidateFilters) {
    const FilterCase cases[] = {
        {"key four bytes longer", "abcdefgh", "abcd", 5, true},
        {"key five bytes longer", "abcdefghi", "abcd", 5, false},
        {"key four bytes shorter", "abcd", "abcdefgh", 5, true},
        {"key five bytes shorter", "abcd", "abcdefghi", 5, false},
        {"first key byte differs", "babc", "cabc", 5, false},
        {"display form ending in a period", "usw.", "usw", 1, true},
        {"display form ending in a digit", "b2", "b2", 0, true},
        {"display form ending in a comma", "usw,", "usw", 1, false},
        {"display form beginning with punctuation", "'abc", "'abc", 0, false},
        {"display form beginning with a digit", "3d", "3d", 0, true},
        {"swap of two adjacent letters", "hust", "hsut", 1, true},
        {"two edits with bound 1", "rabe", "rose", 1, false},
        {"two edits with bound 2", "rabe", "rose", 2, true},
    };
    for (const auto& c : cases) {
        CTavrinDoc doc;
        FillWordModel(doc, {{c.candidate, 5}});
        const auto found = doc.FindPhoneticNeighbours(KeyOf(c.query), c.bound);
        EXPECT_EQ(found.size(), c.found ? 1u : 0u) << c.name;
    }
}

TEST(PhoneticNeighbours, EndOfSentenceWordNeverAppears) {
    CTavrinDoc doc;
    // A word one edit away from the sentence-boundary word, and display forms that pass the
    // display test, so that only the id keeps the boundary word out.
    FillWordModel(doc, {{"%$\xA7"
                         "end_of_sentence$\xA7{",
                         3}});
    for (auto& w : doc.m_pDisplayWords->m_words)
        w = "x";
    std::string key = kEndOfSentenceWord;
    MakePhoneticKey(key);
    const auto found = doc.FindPhoneticNeighbours(key, 5);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NE(found[0].nWordId, doc.m_nEndOfSentenceId);
}

TEST(PhoneticNeighbours, RankingByDistanceThenFrequency) {
    CTavrinDoc doc;
    FillWordModel(doc,
                  {{"Haus", 1}, {"Hans", 1000}, {"haust", 10}, {"Hau", 3}, {"Hast", 50000}, {"Maus", 9000}});
    const auto found = doc.FindPhoneticNeighbours(KeyOf("haus"), 2);
    // D = 2 ("hast" is two edits away). Haus: 2000 + 0; haust 1000 + 23; Hau 1000 + 10;
    // Hans 1000 + 69; Hast 0 + 108. Maus has another first byte.
    EXPECT_EQ(DisplayOf(doc, found), (std::vector<std::string>{"Haus", "Hans", "haust", "Hau", "Hast"}));
    ASSERT_EQ(found.size(), 5u);
    EXPECT_EQ(found[0].nRank, 2000u);
    EXPECT_EQ(found[0].nDistance, 0u);
    EXPECT_EQ(found[1].nRank, 1069u);
    EXPECT_EQ(found[4].nRank, 108u);
    EXPECT_EQ(found[4].nDistance, 2u);
}

TEST(PhoneticNeighbours, LargestAcceptedDistanceSetsTheScale) {
    CTavrinDoc doc;
    FillWordModel(doc, {{"tanne", 1}, {"tante", 1}});
    // Only distance-1 candidates: D = 1, so the ranks are 0 + frequency.
    const auto found = doc.FindPhoneticNeighbours(KeyOf("tannen"), 1);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].nRank, 0u);
}

TEST(PhoneticNeighbours, EqualRanksComeByAscendingWordId) {
    CTavrinDoc doc;
    FillWordModel(doc, {{"walt", 7}, {"wald", 7}, {"wall", 7}, {"walk", 7}});
    const auto found = doc.FindPhoneticNeighbours(KeyOf("walm"), 1);
    ASSERT_EQ(found.size(), 4u);
    for (std::size_t i = 1; i < found.size(); ++i) {
        EXPECT_EQ(found[i].nRank, found[0].nRank);
        EXPECT_LT(found[i - 1].nWordId, found[i].nWordId);
    }
}

TEST(PhoneticNeighbours, NothingWithoutADictionary) {
    CTavrinDoc doc;
    EXPECT_TRUE(doc.FindPhoneticNeighbours("abc", 5).empty());
    EXPECT_TRUE(doc.FindSpellingSuggestions("Abc").empty());
}

// Random dictionaries over a small alphabet crowd many keys into few buckets, so that
// all filters, distances and ties are exercised.
TEST(PhoneticNeighbours, MatchesTheReferenceOnRandomDictionaries) {
    std::mt19937 rng(4711);
    const std::string letters = "abeilnrsuy\xE4\xF6\xFC\xDF-.";
    for (int round = 0; round < 30; ++round) {
        std::vector<Entry> entries;
        std::vector<std::string> seen;
        const int size = 50 + static_cast<int>(rng() % 400);
        for (int w = 0; w < size; ++w) {
            std::string word;
            const std::size_t len = 1 + rng() % 9;
            for (std::size_t k = 0; k < len; ++k)
                word.push_back(letters[rng() % letters.size()]);
            if (rng() % 5 == 0)
                word[0] = static_cast<char>(word[0] - 0x20 * (word[0] >= 'a' && word[0] <= 'z'));
            std::string lower = word;
            MakeLowerWord(lower);
            if (std::find(seen.begin(), seen.end(), lower) != seen.end()) continue;
            seen.push_back(lower);
            // Counts with many ties, including 0 and the largest values.
            const std::int32_t counts[] = {0, 1, 2, 7, 7, 100, 5000, -1, 2147483647};
            entries.push_back({word, counts[rng() % 9]});
        }
        CTavrinDoc doc;
        FillWordModel(doc, entries);
        for (int q = 0; q < 40; ++q) {
            const std::string& probe = seen[rng() % seen.size()];
            std::string query = probe;
            if (q % 2 && !query.empty()) query[rng() % query.size()] = letters[rng() % letters.size()];
            const std::string key = KeyOf(query);
            for (unsigned int bound : {0u, 1u, 2u, 5u}) {
                const auto expected = similar_reference::Neighbours(doc, key, bound);
                const auto got = doc.FindPhoneticNeighbours(key, bound);
                ASSERT_EQ(got.size(), expected.size()) << key << " bound " << bound;
                for (std::size_t i = 0; i < got.size(); ++i) {
                    ASSERT_EQ(got[i].nWordId, expected[i].nWordId)
                        << key << " bound " << bound << " at " << i;
                    ASSERT_EQ(got[i].nDistance, expected[i].nDistance);
                    ASSERT_EQ(got[i].nRank, expected[i].nRank);
                }
                // The top-ten path sorts only partially and must agree with the head of the list.
                const auto top = SearchPhoneticNeighbours(doc, key, bound, kMaxSuggestions);
                ASSERT_EQ(top.size(), std::min(expected.size(), kMaxSuggestions));
                for (std::size_t i = 0; i < top.size(); ++i)
                    ASSERT_EQ(top[i].nWordId, expected[i].nWordId);
            }
        }
    }
}

TEST(PhoneticNeighbours, BucketsFollowAReplacedWordList) {
    CTavrinDoc doc;
    FillWordModel(doc, {{"rose", 5}});
    EXPECT_EQ(DisplayOf(doc, doc.FindPhoneticNeighbours(KeyOf("rose"), 1)),
              (std::vector<std::string>{"rose"}));
    FillWordModel(doc, {{"rosa", 5}, {"hose", 5}});
    EXPECT_EQ(DisplayOf(doc, doc.FindPhoneticNeighbours(KeyOf("rose"), 1)),
              (std::vector<std::string>{"rosa"}));
    // Refilled in place with as many entries: still noticed.
    doc.m_pDisplayWords->m_words[static_cast<std::size_t>(IdOf(doc, "rosa"))] = "Rosa,";
    EXPECT_TRUE(doc.FindPhoneticNeighbours(KeyOf("rose"), 1).empty());
}

struct SuggestionCase {
    const char* misspelled;
    std::vector<std::string> expected;
};

TEST(SpellingSuggestions, CaseOfTheMisspelledWord) {
    CTavrinDoc doc;
    FillWordModel(doc,
                  {{"Hund", 100}, {"und", 5000}, {"hunde", 50}, {"Bund", 10}, {"IBM", 10}, {"ibis", 10}});
    // Words of another first letter rank with those of the same by closeness, then frequency:
    // und (5000) and Bund (10) are two edits from hnud like hunde (50); ibis and IBM, four edits
    // away, are too far for another first letter, and so are und, Hund and Bund for ibn.
    const SuggestionCase cases[] = {
        // Lower case: the display forms unchanged.
        {"hnud", {"Hund", "und", "hunde", "Bund"}},
        // Capital first letter: display forms that are not capitalised get capitalised.
        {"Hnud", {"Hund", "Und", "Hunde", "Bund"}},
        // All in capitals: so are the suggestions.
        {"HNUD", {"HUND", "UND", "HUNDE", "BUND"}},
        // A display form that already begins with a capital is left alone.
        {"Ibn", {"IBM", "Ibis"}},
        {"ibn", {"IBM", "ibis"}},
        {"", {}},
        {"xwvxwvxw", {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> texts;
        for (const auto& s : doc.FindSpellingSuggestions(c.misspelled)) {
            texts.push_back(s.strText);
            std::string shown;
            ASSERT_EQ(doc.GetDisplayWord(s.nWordId, shown), 1);
            std::string a = shown, b = s.strText;
            MakeLowerWord(a);
            MakeLowerWord(b);
            EXPECT_EQ(a, b);
        }
        EXPECT_EQ(texts, c.expected) << c.misspelled;
    }
}

TEST(SpellingSuggestions, AtMostTenBestFirst) {
    CTavrinDoc doc;
    std::vector<Entry> entries;
    for (int i = 0; i < 30; ++i)
        entries.push_back(
            {std::string("ba") + static_cast<char>('a' + i % 26) + (i >= 26 ? "x" : ""), i + 1});
    FillWordModel(doc, entries);
    const auto found = doc.FindSpellingSuggestions("ba");
    ASSERT_EQ(found.size(), 10u);
    const auto all = doc.FindPhoneticNeighbours(KeyOf("ba"), 5);
    for (std::size_t i = 0; i < found.size(); ++i)
        EXPECT_EQ(found[i].nWordId, all[i].nWordId);
}

TEST(DisplayWord, IdsOutsideTheListAreRefused) {
    CTavrinDoc doc;
    FillWordModel(doc, {{"Rose", 1}});
    const int size = static_cast<int>(doc.m_pDisplayWords->size());
    struct Case {
        int id;
        int result;
        std::string text;
    };
    const Case cases[] = {{IdOf(doc, "rose"), 1, "Rose"}, {-1, 0, "unchanged"}, {size, 0, "unchanged"}};
    for (const auto& c : cases) {
        std::string out = "unchanged";
        EXPECT_EQ(doc.GetDisplayWord(c.id, out), c.result) << c.id;
        EXPECT_EQ(out, c.text) << c.id;
    }
}

} // namespace
