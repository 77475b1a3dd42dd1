// Spelling suggestions for typos in the first letter and for words typed in capitals.
#include "assistant/similar_testdoc.h"
#include "similar/phonetic.h"
#include "similar/similarwords.h"
#include "similar_reference.h"
#include "tavrindoc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

using similar_test::Entry;
using similar_test::FillWordModel;

// Lower-cases first and then builds the phonetic key, the same two steps FillWordModel applies to
// each list word, so the result compares directly with the entries of m_pPhoneticKeys. The
// parameter is taken by value, so the caller's text stays unchanged.
std::string KeyOf(std::string word) {
    MakeLowerWord(word);
    MakePhoneticKey(word);
    return word;
}

// Keeps only the display text, in the order FindSpellingSuggestions returns it, so a word's index
// in the result is its place among the suggestions.
std::vector<std::string> Texts(CTavrinDoc& doc, const std::string& word) {
    std::vector<std::string> out;
    for (const auto& s : doc.FindSpellingSuggestions(word))
        out.push_back(s.strText);
    return out;
}

// Several of these words begin with "a" or "h", so a typo in the first letter has candidates under
// both letters. The very frequent "a" can outrank a closer but rarer word.
std::vector<Entry> EnglishWords() {
    return {{"have", 3900},  {"are", 8400}, {"above", 430}, {"able", 250}, {"age", 86},
            {"achieve", 54}, {"apple", 52}, {"alive", 45},  {"ahead", 40}, {"ache", 12},
            {"ahem", 3},     {"a", 20000},  {"ah", 30},     {"ahoy", 2},   {"shave", 20}};
}

std::vector<Entry> SpanishWords() {
    return {{"hacer", 554}, {"acero", 2}, {"acre", 2},    {"acera", 0}, {"acerca", 60},
            {"acento", 9},  {"actor", 5}, {"acordar", 3}, {"ancho", 4}, {"asco", 1},
            {"ave", 7},     {"ace", 1},   {"acres", 1},   {"azar", 2}};
}

std::vector<Entry> GermanWords() {
    return {{"Fehler", 471}, {"fehlt", 94},  {"Feld", 787}, {"Wehr", 60},  {"Mehl", 12},
            {"Kehle", 9},    {"Fehlen", 40}, {"fehl", 4},   {"Haus", 920}, {"Hals", 270},
            {"Haut", 260},   {"Hass", 180},  {"hausen", 3}, {"IBM", 10},   {"Gehalt", 80}};
}

// One probe: the typed text, the word that must appear, and how far down the list it may sit.
struct FirstLetterCase {
    const char* typed;
    const char* wanted;
    std::size_t maxPlace; // the wanted word is at most at this place (0-based)
};

// For each model the wanted word must be present and at most at maxPlace, and the list may never
// exceed kMaxSuggestions. For example, "hvae" allows "have" only at place 0 or 1, because "a" may
// come first.
TEST(SuggestionsFirstLetter, WordsOfAnotherFirstLetterTakeFreePlaces) {
    struct Model {
        std::vector<Entry> words;
        std::vector<FirstLetterCase> cases;
    };
    const Model models[] = {
        {EnglishWords(), {{"ahve", "have", 9}, {"hvae", "have", 1}, {"pple", "apple", 9}}},
        {SpanishWords(), {{"acer", "hacer", 9}, {"haecr", "hacer", 0}}},
        {GermanWords(), {{"Fehlr", "Fehler", 0}, {"Ehler", "Fehler", 9}, {"aus", "Haus", 9}}},
    };
    for (const Model& m : models) {
        // A fresh document for each model, so the words of one language never answer for another.
        CTavrinDoc doc;
        FillWordModel(doc, m.words);
        for (const FirstLetterCase& c : m.cases) {
            const std::vector<std::string> texts = Texts(doc, c.typed);
            const auto it = std::find(texts.begin(), texts.end(), c.wanted);
            // ASSERT ends the test here, because the place check below needs an iterator that
            // points into the list.
            ASSERT_NE(it, texts.end()) << c.typed;
            EXPECT_LE(static_cast<std::size_t>(it - texts.begin()), c.maxPlace) << c.typed;
            EXPECT_LE(texts.size(), kMaxSuggestions);
        }
    }
}

TEST(SuggestionsFirstLetter, BothKindsRankByClosenessThenFrequency) {
    // Words of the own first letter and of another one rank together: the closer first, among
    // equally close ones the more frequent. The own letter's candidates keep their order, and
    // one of them is left out only behind ten that rank before it. (So "hvae" offers the
    // frequent "a" before "have": both keys are two edits from "hva".)
    const std::vector<Entry> models[] = {EnglishWords(), SpanishWords(), GermanWords()};
    // Every probe runs against all three dictionaries, so the ordering rules are also checked
    // where the typed word belongs to no language.
    const char* typed[] = {"ahve", "acer", "Fehlr", "ehler", "aus", "hvae", "ache", "fehl"};
    for (const auto& words : models) {
        CTavrinDoc doc;
        FillWordModel(doc, words);
        for (const char* t : typed) {
            const std::string key = KeyOf(t);
            // Ranks by distance to the typed key, then by the negated frequency bonus (a higher
            // bonus sorts earlier), then by id. The strict less-than between neighbours therefore
            // also rejects a word listed twice.
            auto rank = [&](std::int32_t id) {
                const std::string& k = doc.m_pPhoneticKeys->m_words[static_cast<std::size_t>(id)];
                const auto count = static_cast<std::uint32_t>((*doc.m_pWordCounts)[id]);
                return std::make_tuple(similar_reference::Distance(key, k),
                                       -static_cast<long long>(FrequencyRankBonus(count)), id);
            };
            // The plain phonetic search for the same key, with the same bound and cap. Each of its
            // hits must show up in got in the same relative order, or be crowded out.
            const auto own = SearchPhoneticNeighbours(doc, key, kSuggestionDistanceBound, kMaxSuggestions);
            const auto got = doc.FindSpellingSuggestions(t);
            for (std::size_t i = 1; i < got.size(); ++i)
                EXPECT_LT(rank(got[i - 1].nWordId), rank(got[i].nWordId)) << t << " at " << i;
            // The search for the next hit starts just past the previous one, which is what
            // enforces their relative order.
            std::size_t nPlace = 0;
            for (const PhoneticNeighbour& o : own) {
                const auto it =
                    std::find_if(got.begin() + static_cast<std::ptrdiff_t>(nPlace), got.end(),
                                 [&](const SpellingSuggestion& s) { return s.nWordId == o.nWordId; });
                // A hit may be missing only when the list is full and its last entry ranks before
                // the missing one.
                if (it == got.end()) {
                    ASSERT_EQ(got.size(), kMaxSuggestions) << t;
                    EXPECT_LT(rank(got.back().nWordId), rank(o.nWordId)) << t;
                } else {
                    nPlace = static_cast<std::size_t>(it - got.begin()) + 1;
                }
            }
        }
    }
}

// The fixed seed makes every round's dictionary and typos the same on each run.
TEST(SuggestionsFirstLetter, MatchesTheReferenceOnRandomDictionaries) {
    std::mt19937 rng(1234);
    // Eleven ASCII letters plus three high bytes, so lower-casing and key building also meet
    // non-ASCII input.
    const std::string letters = "abehilnorsu\xE4\xFC\xDF";
    for (int round = 0; round < 20; ++round) {
        std::vector<Entry> entries;
        std::vector<std::string> seen;
        // Between 30 and 329 draws. Duplicates are dropped below, so a round can end up with fewer
        // words.
        const int size = 30 + static_cast<int>(rng() % 300);
        for (int w = 0; w < size; ++w) {
            std::string word;
            const std::size_t len = 1 + rng() % 8;
            for (std::size_t k = 0; k < len; ++k)
                word.push_back(letters[rng() % letters.size()]);
            std::string lower = word;
            MakeLowerWord(lower);
            // The model is keyed on lower-case forms, so a word whose lower-case form is already
            // taken is skipped. seen holds each lower-case form once.
            if (std::find(seen.begin(), seen.end(), lower) != seen.end()) continue;
            seen.push_back(lower);
            // The count 3 appears twice and is drawn with probability 2/6. A count of 0 is
            // included, so unused words are covered too.
            const std::int32_t counts[] = {0, 1, 3, 3, 50, 900};
            entries.push_back({word, counts[rng() % 6]});
        }
        CTavrinDoc doc;
        FillWordModel(doc, entries);
        for (int q = 0; q < 30; ++q) {
            std::string typed = seen[rng() % seen.size()];
            // Substitution, insertion, deletion, or a swap of the first two letters. Deletion and
            // the swap are skipped for one-letter words, so typed never becomes empty.
            // Substitution can draw the same letter and leave the word unchanged.
            switch (rng() % 4) { // a typo at the front
            case 0:
                typed[0] = letters[rng() % letters.size()];
                break;
            case 1:
                typed.insert(typed.begin(), letters[rng() % letters.size()]);
                break;
            case 2:
                if (typed.size() > 1) typed.erase(typed.begin());
                break;
            default:
                if (typed.size() > 1) std::swap(typed[0], typed[1]);
            }
            // Half of them with a second typo further on: two edits, the farthest a word of
            // another first letter may be.
            if (rng() % 2 && typed.size() > 2)
                typed[1 + rng() % (typed.size() - 1)] = letters[rng() % letters.size()];
            const std::string key = KeyOf(typed);
            // The reference list is the exact expectation: the same length and the same ids in the
            // same order.
            const auto expected = similar_reference::Suggestions(doc, key);
            const auto got = doc.FindSpellingSuggestions(typed);
            // ASSERT on the size first, so the loop below never indexes past expected.
            ASSERT_EQ(got.size(), expected.size()) << typed;
            for (std::size_t i = 0; i < got.size(); ++i)
                ASSERT_EQ(got[i].nWordId, expected[i].nWordId) << typed << " at " << i;
        }
    }
}

TEST(SuggestionsCapitals, WordsTypedInCapitalsGetCapitals) {
    CTavrinDoc doc;
    FillWordModel(doc, GermanWords());
    struct Case {
        const char* typed;
        const char* first;
    };
    // "IMB" yields "IBM" because the display form is already in capitals, and "H-AUSS" shows that
    // a hyphen does not stop the all-capitals rule.
    const Case cases[] = {
        {"HAUSS", "HAUS"}, // all capitals: the suggestion too
        {"Hauss", "Haus"}, // capital first letter: capitalised
        {"hauss", "Haus"}, // lower case: the display form as it is
        {"HAuss", "Haus"}, // mixed: as a capital first letter
        {"FEHLR", "FEHLER"}, {"IMB", "IBM"}, {"H-AUSS", "HAUS"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> texts = Texts(doc, c.typed);
        ASSERT_FALSE(texts.empty()) << c.typed;
        EXPECT_EQ(texts.front(), c.first) << c.typed;
    }
    // One capital letter alone is no word in capitals: display forms are capitalised.
    FillWordModel(doc, {{"ab", 5}, {"xb", 3}});
    // FillWordModel replaces every list, so only "ab", "xb" and the sentence-boundary word remain.
    // A single "A" then yields the capitalised "Ab", not "AB".
    const std::vector<std::string> single = Texts(doc, "A");
    ASSERT_FALSE(single.empty());
    EXPECT_EQ(single.front(), "Ab");
}

} // namespace
