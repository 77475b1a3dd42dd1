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
#include <string_view>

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

namespace {

void EnsureBuckets(CTavrinDoc& doc) {
    if (!doc.m_pPhoneticBuckets || !doc.m_pPhoneticBuckets->IsBuiltFrom(doc))
        doc.m_pPhoneticBuckets = std::make_shared<CPhoneticBuckets>(doc);
}

// The best nLimit candidates in ranking order, kept while they come. Once it is full, a word
// farther than the last one kept can no longer get in, so the distance bound shrinks to that
// word's distance and the searches compute fewer and cheaper distances.
class CTopNeighbours {
public:
    CTopNeighbours(const CTavrinDoc& doc, unsigned int nBound, std::size_t nLimit)
        : m_pCounts(doc.m_pWordCounts.get()), m_nBound(nBound), m_nLimit(nLimit) {
        m_items.reserve(nLimit + 1);
    }

    unsigned int Bound() const { return IsFull() ? m_items.back().nDistance : m_nBound; }

    // A candidate nDistance edits away, at most Bound().
    void Offer(std::int32_t nWordId, unsigned int nDistance) {
        if (m_nLimit == 0) return;
        // nRank holds the frequency bonus until Take() turns it into the ranking value.
        const PhoneticNeighbour e{nWordId, nDistance,
                                  FrequencyRankBonus(m_pCounts ? CountOf(*m_pCounts, nWordId) : 0)};
        if (IsFull() && !Before(e, m_items.back())) return;
        m_items.insert(std::upper_bound(m_items.begin(), m_items.end(), e, Before), e);
        if (m_items.size() > m_nLimit) m_items.pop_back();
    }

    // The ranking values measure the distances against the farthest word kept.
    std::vector<PhoneticNeighbour> Take() {
        const unsigned int maxDistance = m_items.empty() ? 0 : m_items.back().nDistance;
        for (PhoneticNeighbour& e : m_items)
            e.nRank += (maxDistance - e.nDistance) * 1000;
        return std::move(m_items);
    }

private:
    bool IsFull() const { return m_items.size() >= m_nLimit; }

    // The ranking order: closer first, then more frequent, then the lower id. The bonus stays
    // far below 1000, so this is the order of the ranking values that RanksBefore sorts by.
    static bool Before(const PhoneticNeighbour& a, const PhoneticNeighbour& b) {
        if (a.nDistance != b.nDistance) return a.nDistance < b.nDistance;
        if (a.nRank != b.nRank) return a.nRank > b.nRank;
        return a.nWordId < b.nWordId;
    }

    const CIntArray* m_pCounts;
    unsigned int m_nBound;
    std::size_t m_nLimit;
    std::vector<PhoneticNeighbour> m_items;
};

// Calls fn with strText and, when bOneEdit, with every string one deletion, insertion,
// substitution or swap of two neighbours away from it; insertions and substitutions bring
// only bytes of the alphabet. A string may come more than once.
template <typename Fn>
void ForEachVariant(const std::string& strText, bool bOneEdit, const std::string& alphabet, Fn&& fn) {
    fn(std::string_view(strText));
    if (!bOneEdit) return;
    std::string v;
    const std::size_t n = strText.size();
    for (std::size_t i = 0; i < n; ++i) {
        v = strText;
        v.erase(i, 1);
        fn(std::string_view(v));
    }
    for (std::size_t i = 0; i + 1 < n; ++i) {
        v = strText;
        std::swap(v[i], v[i + 1]);
        fn(std::string_view(v));
    }
    for (std::size_t i = 0; i < n; ++i) {
        v = strText;
        for (const char c : alphabet) {
            if (c == strText[i]) continue;
            v[i] = c;
            fn(std::string_view(v));
        }
    }
    for (std::size_t i = 0; i <= n; ++i) {
        v = strText;
        v.insert(v.begin() + static_cast<std::ptrdiff_t>(i), '\0');
        for (const char c : alphabet) {
            v[i] = c;
            fn(std::string_view(v));
        }
    }
}

} // namespace

std::vector<PhoneticNeighbour> SearchPhoneticNeighbours(CTavrinDoc& doc, const std::string& strKey,
                                                        unsigned int nBound, std::size_t nLimit) {
    std::vector<PhoneticNeighbour> result;
    if (!doc.m_pPhoneticKeys || doc.m_pPhoneticKeys->empty()) return result;
    EnsureBuckets(doc);

    const auto& keys = doc.m_pPhoneticKeys->m_words;
    const unsigned char first = strKey.empty() ? 0 : static_cast<unsigned char>(strKey[0]);
    const std::size_t len = strKey.size();
    const std::size_t minLength = len > 4 ? len - 4 : 0;

    if (nLimit != static_cast<std::size_t>(-1)) {
        // Only the best few are wanted: the lengths nearest to the key's come first, where
        // the close words are, so that the bound shrinks early; lengths farther from the key
        // than the bound cannot hold a word within it.
        CTopNeighbours top(doc, nBound, nLimit);
        for (std::size_t diff = 0; diff <= 4 && diff <= top.Bound(); ++diff) {
            for (const int sign : {-1, 1}) {
                if (diff == 0 && sign > 0) break;
                if (sign < 0 && diff > len) continue;
                const std::size_t length = sign < 0 ? len - diff : len + diff;
                doc.m_pPhoneticBuckets->ForEachCandidate(first, length, length, [&](std::int32_t id) {
                    const unsigned int bound = top.Bound();
                    const unsigned int d =
                        BoundedDamerauLevenshteinDistance(strKey, keys[static_cast<std::size_t>(id)], bound);
                    if (d <= bound) top.Offer(id, d);
                });
            }
        }
        return top.Take();
    }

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
    nBound = std::min(nBound, kFirstLetterTypoBound);
    if (strKey.empty() || nBound == 0 || !doc.m_pPhoneticKeys || doc.m_pPhoneticKeys->empty()) return {};
    EnsureBuckets(doc);
    // No key is within nBound edits of one longer than the longest key by more than that: the
    // one-edit variants of a long key (thousands of letters, pasted or run together) would
    // cost its length squared times the alphabet to build and hash, and find nothing.
    if (strKey.size() > doc.m_pPhoneticBuckets->MaxKeyLength() + nBound) return {};
    doc.m_pPhoneticBuckets->BuildKeyIndex(doc);
    const CPhoneticBuckets& buckets = *doc.m_pPhoneticBuckets;
    const auto& keys = doc.m_pPhoneticKeys->m_words;

    // A key C with another first byte than the key K is nBound edits away at most when the
    // first edit of the alignment touches the front and the rest stays within nBound - 1:
    // the first byte substituted (C without its first byte against K without its first),
    // K's first byte left out (C against K without it), C's first byte left out (C without
    // it against K), or the first two bytes swapped (C is K's second byte, K's first, then a
    // rest against the rest of K). With nBound at most 2 the rest is equal or one edit off,
    // so looking up those few strings finds every such word.
    std::vector<std::int32_t> ids;
    auto collect = [&](std::int32_t id) { ids.push_back(id); };
    const bool bOneEdit = nBound > 1;
    const std::string& alphabet = buckets.KeyAlphabet();
    ForEachVariant(strKey.substr(1), bOneEdit, alphabet, [&](std::string_view v) {
        buckets.ForEachKeyMatch(v, true, collect);
        buckets.ForEachKeyMatch(v, false, collect);
    });
    ForEachVariant(strKey, bOneEdit, alphabet,
                   [&](std::string_view v) { buckets.ForEachKeyMatch(v, true, collect); });
    if (strKey.size() >= 2) {
        std::string swapped;
        ForEachVariant(strKey.substr(2), bOneEdit, alphabet, [&](std::string_view v) {
            swapped.assign(1, strKey[1]);
            swapped += strKey[0];
            swapped += v;
            buckets.ForEachKeyMatch(swapped, false, collect);
        });
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());

    CTopNeighbours top(doc, nBound, nLimit);
    for (const std::int32_t id : ids) {
        const std::string& key = keys[static_cast<std::size_t>(id)];
        // Keys beginning with a zero byte share the empty key's first byte: not another one.
        if (key.empty() || key[0] == strKey[0] || key[0] == '\0') continue;
        const unsigned int bound = top.Bound();
        const unsigned int d = BoundedDamerauLevenshteinDistance(strKey, key, bound);
        if (d <= bound) top.Offer(id, d);
    }
    return top.Take();
}

std::vector<PhoneticNeighbour> SuggestionCandidates(CTavrinDoc& doc, const std::string& strKey) {
    std::vector<PhoneticNeighbour> own =
        SearchPhoneticNeighbours(doc, strKey, kSuggestionDistanceBound, kMaxSuggestions);
    // A typo in the first letter never reaches the search above, which keeps to words of the
    // same first key byte. Words of another first byte join the ranking on equal terms:
    // closeness first, then frequency, so that "sit" offers the frequent "ist" beside the rarer
    // words one edit away that begin with s. When the ten are full, only words at most as far
    // as the last of them can get in.
    unsigned int nBound = kSuggestionDistanceBound;
    if (own.size() >= kMaxSuggestions) {
        if (own.back().nDistance == 0) return own;
        nBound = own.back().nDistance;
    }
    std::vector<PhoneticNeighbour> merged = SearchFirstLetterNeighbours(doc, strKey, nBound, kMaxSuggestions);
    if (merged.empty()) return own;
    const CIntArray* counts = doc.m_pWordCounts.get();
    auto bonus = [&](std::int32_t id) { return FrequencyRankBonus(counts ? CountOf(*counts, id) : 0); };
    merged.insert(merged.end(), own.begin(), own.end());
    std::sort(merged.begin(), merged.end(), [&](const PhoneticNeighbour& a, const PhoneticNeighbour& b) {
        if (a.nDistance != b.nDistance) return a.nDistance < b.nDistance;
        const std::uint32_t ba = bonus(a.nWordId), bb = bonus(b.nWordId);
        if (ba != bb) return ba > bb;
        return a.nWordId < b.nWordId;
    });
    if (merged.size() > kMaxSuggestions) merged.resize(kMaxSuggestions);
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
