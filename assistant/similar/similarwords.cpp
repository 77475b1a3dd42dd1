// The phonetic neighbour search and what is built on it: spelling suggestions and the
// display forms that the word bars show.
#include "similar/similarwords.h"
#include "similar/editdistance.h"
#include "similar/phonetic.h"
#include "similar/phoneticbuckets.h"
#include "tavrindoc.h"
#include "text/charclass.h"

#include <algorithm>
#include <cmath>

namespace {

std::uint32_t CountOf(const CIntArray& counts, std::int32_t id) {
    return id < counts.size() ? static_cast<std::uint32_t>(counts[id]) : 0;
}

} // namespace

std::uint32_t FrequencyRankBonus(std::uint32_t nCount) {
    return nCount == 0 ? 0 : static_cast<std::uint32_t>(10.0 * std::log(static_cast<double>(nCount)));
}

bool RanksBefore(const PhoneticNeighbour& a, const PhoneticNeighbour& b) {
    if (a.nRank != b.nRank) return a.nRank > b.nRank;
    return a.nWordId < b.nWordId;
}

namespace {

// Closeness first, corpus frequency second; only the best nLimit are kept, in rank order.
void RankAndKeep(const CTavrinDoc& doc, std::vector<PhoneticNeighbour>& result, unsigned int maxDistance,
                 std::size_t nLimit) {
    const CIntArray* counts = doc.m_pWordCounts.get();
    for (PhoneticNeighbour& e : result) {
        const std::uint32_t count = counts ? CountOf(*counts, e.nWordId) : 0;
        e.nRank = (maxDistance - e.nDistance) * 1000 + FrequencyRankBonus(count);
    }
    if (nLimit < result.size()) {
        std::partial_sort(result.begin(), result.begin() + static_cast<std::ptrdiff_t>(nLimit), result.end(),
                          RanksBefore);
        result.resize(nLimit);
    } else {
        std::sort(result.begin(), result.end(), RanksBefore);
    }
}

} // namespace

std::vector<PhoneticNeighbour> SearchPhoneticNeighbours(CTavrinDoc& doc, const std::string& strKey,
                                                        unsigned int nBound, std::size_t nLimit) {
    std::vector<PhoneticNeighbour> result;
    if (!doc.m_pPhoneticKeys || doc.m_pPhoneticKeys->empty()) return result;
    if (!doc.m_pPhoneticBuckets || !doc.m_pPhoneticBuckets->IsBuiltFrom(doc))
        doc.m_pPhoneticBuckets = std::make_shared<CPhoneticBuckets>(doc);

    const auto& keys = doc.m_pPhoneticKeys->m_words;
    const unsigned char first = strKey.empty() ? 0 : static_cast<unsigned char>(strKey[0]);
    const std::size_t len = strKey.size();
    const std::size_t minLength = len > 4 ? len - 4 : 0;
    unsigned int maxDistance = 0;
    doc.m_pPhoneticBuckets->ForEachCandidate(first, minLength, len + 4, [&](std::int32_t id) {
        const unsigned int d =
            BoundedDamerauLevenshteinDistance(strKey, keys[static_cast<std::size_t>(id)], nBound);
        if (d > nBound) return;
        maxDistance = std::max(maxDistance, d);
        result.push_back({id, d, 0});
    });

    RankAndKeep(doc, result, maxDistance, nLimit);
    return result;
}

std::vector<PhoneticNeighbour> CTavrinDoc::FindPhoneticNeighbours(const std::string& strKey,
                                                                  unsigned int nBound) {
    return SearchPhoneticNeighbours(*this, strKey, nBound, static_cast<std::size_t>(-1));
}

std::vector<PhoneticNeighbour> SearchFirstLetterNeighbours(CTavrinDoc& doc, const std::string& strKey,
                                                           unsigned int nBound, std::size_t nLimit) {
    std::vector<PhoneticNeighbour> result;
    if (strKey.empty() || !doc.m_pPhoneticKeys || doc.m_pPhoneticKeys->empty()) return result;
    if (!doc.m_pPhoneticBuckets || !doc.m_pPhoneticBuckets->IsBuiltFrom(doc))
        doc.m_pPhoneticBuckets = std::make_shared<CPhoneticBuckets>(doc);

    const auto& keys = doc.m_pPhoneticKeys->m_words;
    const auto first = static_cast<unsigned char>(strKey[0]);
    const std::size_t len = strKey.size();
    // The distance is at least the difference of the lengths, so a small bound narrows the
    // window of lengths.
    const std::size_t nWindow = std::min<std::size_t>(4, nBound);
    const std::size_t minLength = len > nWindow ? len - nWindow : 0;
    unsigned int maxDistance = 0;
    // A key that begins with any other byte: its first letter was substituted, inserted,
    // deleted or swapped with the second, and the distance says by how much the rest differs.
    for (unsigned int f = 1; f < 256; ++f) {
        if (f == first) continue;
        doc.m_pPhoneticBuckets->ForEachCandidate(
            static_cast<unsigned char>(f), minLength, len + nWindow, [&](std::int32_t id) {
                const unsigned int d =
                    BoundedDamerauLevenshteinDistance(strKey, keys[static_cast<std::size_t>(id)], nBound);
                if (d > nBound) return;
                maxDistance = std::max(maxDistance, d);
                result.push_back({id, d, 0});
            });
    }
    RankAndKeep(doc, result, maxDistance, nLimit);
    return result;
}

std::vector<PhoneticNeighbour> SuggestionCandidates(CTavrinDoc& doc, const std::string& strKey) {
    std::vector<PhoneticNeighbour> own =
        SearchPhoneticNeighbours(doc, strKey, kSuggestionDistanceBound, kMaxSuggestions);
    // A typo in the first letter never reaches the search above, which keeps to words of the
    // same first key byte. Such words may only take places that are free or held by farther
    // words, so everything that the search itself ranks as close stays where it was.
    unsigned int nBound = kSuggestionDistanceBound;
    if (own.size() >= kMaxSuggestions) {
        if (own.back().nDistance == 0) return own;
        nBound = own.back().nDistance - 1;
    }
    const std::vector<PhoneticNeighbour> other =
        SearchFirstLetterNeighbours(doc, strKey, nBound, kMaxSuggestions);
    std::vector<PhoneticNeighbour> merged;
    merged.reserve(kMaxSuggestions);
    std::size_t i = 0, j = 0;
    while (merged.size() < kMaxSuggestions && (i < own.size() || j < other.size())) {
        if (j == other.size() || (i < own.size() && own[i].nDistance <= other[j].nDistance))
            merged.push_back(own[i++]);
        else
            merged.push_back(other[j++]);
    }
    return merged;
}

std::vector<SpellingSuggestion> CTavrinDoc::FindSpellingSuggestions(const std::string& strWord) {
    std::vector<SpellingSuggestion> suggestions;
    const bool capital = !strWord.empty() && IsUpperChar(static_cast<unsigned char>(strWord[0]));
    // A word typed in capitals throughout ("HAUSS") wants its replacement in capitals too.
    std::size_t nLetters = 0;
    bool bAllCapitals = true;
    for (const char ch : strWord) {
        const auto c = static_cast<unsigned char>(ch);
        if (!IsLetter(c)) continue;
        ++nLetters;
        if (!IsUpperChar(c)) bAllCapitals = false;
    }
    bAllCapitals = bAllCapitals && nLetters >= 2;
    std::string key = strWord;
    MakeLowerWord(key);
    MakePhoneticKey(key);
    for (const PhoneticNeighbour& e : SuggestionCandidates(*this, key)) {
        std::string text;
        GetDisplayWord(e.nWordId, text);
        if (bAllCapitals)
            MakeUpperWord(text);
        else if (capital && !(!text.empty() && IsUpperChar(static_cast<unsigned char>(text[0]))))
            CapitalizeWords(text);
        suggestions.push_back({e.nWordId, std::move(text)});
    }
    return suggestions;
}

int CTavrinDoc::GetDisplayWord(int nWordId, std::string& strWord) const {
    if (!m_pDisplayWords || static_cast<unsigned int>(nWordId) >= m_pDisplayWords->size()) return 0;
    strWord = (*m_pDisplayWords)[static_cast<std::size_t>(nWordId)];
    return 1;
}
