/*
 * Derives, once per word model, the tables the prediction reuses on every keystroke: count ranks,
 * short-word flags, the followers of the sentence boundary, a mirrored sentence-start list with
 * its placed rows, and per-word anchor tables of neighbour sums. A fingerprint of the document's
 * list identities, taken at construction, lets IsBuiltFrom tell whether the model was replaced.
 * Anchor tables are built in pairs by BuildAnchors, which reads each place's two neighbours once
 * and hands them to FillAnchorTable for both directions. They are then kept least-recently-used
 * within kAnchorBudget. BuildAll fills everything up front with one shared AnchorWork, while later
 * builds each allocate their own working arrays.
 */
#include "prediction/predictioncache.h"

#include "tavrindoc.h"

#include <algorithm>

namespace {

// Folds v into the running hash h; since each step depends on the previous h, the fingerprint
// depends on the order in which values are mixed as well as on the values.
std::uint64_t Mix(std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h * 0x100000001B3ull;
}

// The places of a word in the index; empty for an id outside the lists or a damaged entry.
void PlacesOf(const CTavrinDoc& doc, std::int32_t id, const std::int32_t*& pBegin,
              const std::int32_t*& pEnd) {
    pBegin = pEnd = nullptr;
    // The counts list and the index are separate lists, so the id must lie inside both before
    // either is read.
    if (id < 0 || id >= doc.m_pWordCounts->size() || id >= doc.m_pIndex->m_nWords) return;
    const std::int32_t nOffset = doc.m_pIndex->m_pOffsets[id];
    const std::int32_t nCount = (*doc.m_pWordCounts)[id];
    // Written as a subtraction so that offset plus count is never formed; with 100 positions and a
    // count of 10, offsets up to 90 pass and 91 is refused.
    if (nOffset < 0 || nCount <= 0 || nOffset > doc.m_pIndex->m_nPositions - nCount) return;
    pBegin = doc.m_pIndex->m_pPositions.get() + nOffset;
    pEnd = pBegin + nCount;
}

template <typename T> std::size_t VectorBytes(const std::vector<T>& v) {
    // Capacity rather than size, so reserved but unused slots count toward the byte budget.
    return v.capacity() * sizeof(T);
}

} // namespace

std::size_t AnchorTable::Bytes() const {
    return sizeof(AnchorTable) + VectorBytes(neighbours) + VectorBytes(neighbourFirstPlace) +
           VectorBytes(neighbourFirstWeight) + VectorBytes(contextIds) + VectorBytes(contextStart) +
           VectorBytes(contextPlaces);
}

// Loads and merges replace the lists (new arrays), so their identities and sizes tell a
// replaced model apart from the one the tables were made from.
std::uint64_t CPredictionCache::Fingerprint(const CTavrinDoc& doc) {
    // Each list adds its owner pointer, then its data pointer and size only when present, so a
    // missing list and an empty one mix different values.
    std::uint64_t h = 0xCBF29CE484222325ull;
    h = Mix(h, reinterpret_cast<std::uintptr_t>(doc.m_pWords.get()));
    if (doc.m_pWords) {
        h = Mix(h, reinterpret_cast<std::uintptr_t>(doc.m_pWords->m_words.data()));
        h = Mix(h, doc.m_pWords->m_words.size());
    }
    h = Mix(h, reinterpret_cast<std::uintptr_t>(doc.m_pCorpus.get()));
    if (doc.m_pCorpus) {
        h = Mix(h, reinterpret_cast<std::uintptr_t>(doc.m_pCorpus->data()));
        h = Mix(h, static_cast<std::uint32_t>(doc.m_pCorpus->size()));
    }
    h = Mix(h, reinterpret_cast<std::uintptr_t>(doc.m_pWordCounts.get()));
    if (doc.m_pWordCounts) {
        h = Mix(h, reinterpret_cast<std::uintptr_t>(doc.m_pWordCounts->data()));
        h = Mix(h, static_cast<std::uint32_t>(doc.m_pWordCounts->size()));
    }
    h = Mix(h, reinterpret_cast<std::uintptr_t>(doc.m_pIndex.get()));
    if (doc.m_pIndex) {
        h = Mix(h, reinterpret_cast<std::uintptr_t>(doc.m_pIndex->m_pPositions.get()));
        h = Mix(h, reinterpret_cast<std::uintptr_t>(doc.m_pIndex->m_pOffsets.get()));
        h = Mix(h, static_cast<std::uint32_t>(doc.m_pIndex->m_nPositions));
    }
    // The dictionary length and the end-of-sentence id are plain values, so changing either alone
    // still gives a different fingerprint.
    h = Mix(h, static_cast<std::uint32_t>(doc.m_nDictionaryCorpusLength));
    return Mix(h, static_cast<std::uint32_t>(doc.m_nEndOfSentenceId));
}

// Taken once; every table built afterwards is assumed to belong to this model, and IsBuiltFrom
// recomputes the fingerprint and compares it.
CPredictionCache::CPredictionCache(const CTavrinDoc& doc) : m_nFingerprint(Fingerprint(doc)) {}

bool CPredictionCache::IsBuiltFrom(const CTavrinDoc& doc) const {
    return m_nFingerprint == Fingerprint(doc);
}

void CPredictionCache::EnsureCountRanks(const CTavrinDoc& doc) {
    const std::int32_t nWords = doc.m_pWordCounts->size();
    // Built once per word-list size: a later call with the same number of words returns at once.
    if (countRank.size() == static_cast<std::size_t>(nWords)) return;
    const std::int32_t* pCounts = doc.m_pWordCounts->data();
    distinctCounts.resize(static_cast<std::size_t>(nWords));
    for (std::int32_t i = 0; i < nWords; ++i)
        distinctCounts[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(pCounts[i]);
    std::sort(distinctCounts.begin(), distinctCounts.end());
    // Sorting then removing adjacent duplicates leaves each distinct count once, ascending.
    distinctCounts.erase(std::unique(distinctCounts.begin(), distinctCounts.end()), distinctCounts.end());
    distinctCounts.shrink_to_fit();
    countRank.resize(static_cast<std::size_t>(nWords));
    // Example: counts {5, 3, 5, 9} give distinctCounts {3, 5, 9}, ranks {1, 0, 1, 2} and, below,
    // fullHistogram {1, 2, 1}.
    for (std::int32_t i = 0; i < nWords; ++i)
        countRank[static_cast<std::size_t>(i)] =
            static_cast<std::uint32_t>(std::lower_bound(distinctCounts.begin(), distinctCounts.end(),
                                                        static_cast<std::uint32_t>(pCounts[i])) -
                                       distinctCounts.begin());
    fullHistogram.assign(distinctCounts.size(), 0);
    for (const std::uint32_t r : countRank)
        ++fullHistogram[r];
}

void CPredictionCache::EnsureShortWords(const CTavrinDoc& doc) {
    const auto& words = doc.m_pWords->m_words;
    // The same size guard as the count ranks: one build per word-list size.
    if (shortWord.size() == words.size()) return;
    shortWord.resize(words.size());
    for (std::size_t i = 0; i < words.size(); ++i)
        shortWord[i] = words[i].size() < 2 ? 1 : 0;
}

const std::vector<PredictionCandidate>& CPredictionCache::SentenceFollowers(const CTavrinDoc& doc) {
    // Built at most once per cache; the document is expected to drop the cache when the model
    // changes.
    if (m_bFollowersBuilt) return m_followers;
    const std::int32_t nWords = doc.m_pWordCounts->size();
    const std::int32_t nCorpus = doc.m_pCorpus->size();
    const std::int32_t* pCorpus = doc.m_pCorpus->data();
    std::vector<std::uint32_t> counts(static_cast<std::size_t>(nWords > 0 ? nWords : 0), 0);
    const std::int32_t *p, *pEnd;
    // For an invalid id or a damaged entry both pointers are null, so the loop below does nothing
    // and the result is empty.
    PlacesOf(doc, doc.m_nEndOfSentenceId, p, pEnd);
    for (; p != pEnd; ++p) {
        const std::int32_t v = *p;
        // A boundary at the last corpus position has no following word and is skipped.
        if (v < 0 || v + 1 >= nCorpus) continue;
        const std::int32_t c = pCorpus[v + 1];
        if (c >= 0 && c < nWords) ++counts[static_cast<std::size_t>(c)];
    }
    m_followers.clear();
    // Walking ids upward gives the followers ascending; for example, boundaries at 10 and 20 with
    // word 7 at 11 and 21 give the entry {7, 2}.
    for (std::int32_t id = 0; id < nWords; ++id)
        if (counts[static_cast<std::size_t>(id)])
            m_followers.push_back(PredictionCandidate{id, counts[static_cast<std::size_t>(id)]});
    m_followers.shrink_to_fit();
    m_bFollowersBuilt = true;
    return m_followers;
}

const std::vector<PredictionCandidate>& CPredictionCache::SentenceStartMirror(const CTavrinDoc& doc,
                                                                              std::int32_t nWords) {
    // Expects the document's sentence-start map to exist; it is dereferenced without a check.
    const auto& map = *doc.m_pSentenceStarts;
    // The mirror is rebuilt only when the map's address, size, minimum or maximum differ from
    // those recorded at the last rebuild or replacement.
    if (m_pMirroredMap != &map || m_nMirroredSize != map.size() ||
        m_nMirroredMin != doc.m_nSentenceStartMin || m_nMirroredMax != doc.m_nSentenceStartMax) {
        m_mirror.clear();
        m_mirror.reserve(map.size());
        for (const auto& [id, w] : map)
            if (id >= 0 && id < nWords) m_mirror.push_back(PredictionCandidate{id, w});
        m_pMirroredMap = &map;
        m_nMirroredSize = map.size();
        m_nMirroredMin = doc.m_nSentenceStartMin;
        m_nMirroredMax = doc.m_nSentenceStartMax;
        // The stored start rows were placed from the old mirror, so they are invalidated with it.
        m_bStartRowsValid = false;
    }
    return m_mirror;
}

void CPredictionCache::SetSentenceStartMirror(const CTavrinDoc& doc,
                                              const std::vector<PredictionCandidate>& entries) {
    m_mirror = entries;
    // Records the same identity stamp as a rebuild, so the next SentenceStartMirror call returns
    // these entries as given instead of rebuilding them.
    m_pMirroredMap = doc.m_pSentenceStarts.get();
    m_nMirroredSize = doc.m_pSentenceStarts ? doc.m_pSentenceStarts->size() : 0;
    m_nMirroredMin = doc.m_nSentenceStartMin;
    m_nMirroredMax = doc.m_nSentenceStartMax;
    m_bStartRowsValid = false;
}

const CPredictionCache::StartRows* CPredictionCache::SentenceStartRows(std::size_t nPlaceLimit) const {
    // One slot only: rows stored for another place limit, or before the mirror last changed, give
    // null.
    return m_bStartRowsValid && m_startRows.nPlaceLimit == nPlaceLimit ? &m_startRows : nullptr;
}

void CPredictionCache::SetSentenceStartRows(std::size_t nPlaceLimit, const CorrelationItem* pRows,
                                            std::size_t nRows, double dLowestScore) {
    m_startRows.nPlaceLimit = nPlaceLimit;
    // The rows are copied, so the caller's array need not outlive this call.
    m_startRows.rows.assign(pRows, pRows + nRows);
    m_startRows.dLowestScore = dLowestScore;
    m_bStartRowsValid = true;
}

const AnchorTable* CPredictionCache::Anchor(const CTavrinDoc& doc, std::int32_t nAnchor, bool bFollowing) {
    // Rare or out-of-range words return null without an entry in the table map.
    if (nAnchor < 0 || nAnchor >= doc.m_pWordCounts->size()) return nullptr;
    if ((*doc.m_pWordCounts)[nAnchor] < kMinAnchorCount) return nullptr;
    // Packs id and direction into one key: word 5 gives 11 following and 10 preceding.
    auto key = [&](bool bDirection) { return std::int64_t{nAnchor} * 2 + (bDirection ? 1 : 0); };
    auto it = m_anchors.find(key(bFollowing));
    if (it == m_anchors.end()) {
        auto pFollowing = std::make_unique<AnchorTable>();
        auto pPreceding = std::make_unique<AnchorTable>();
        // A build fails when the places are not strictly ascending.
        if (!BuildAnchors(doc, nAnchor, *pFollowing, *pPreceding)) {
            // Remembered as not to be tabled, for both directions.
            m_anchors.emplace(key(true), nullptr);
            it = m_anchors.emplace(key(false), nullptr).first;
            // Emplace never overwrites, so the iterator is pointed at the entry of the direction
            // asked for.
            if (bFollowing) it = m_anchors.find(key(true));
        } else {
            std::unique_ptr<AnchorTable>& pOther = bFollowing ? pPreceding : pFollowing;
            // An existing table of the other direction is kept; the freshly built duplicate is
            // then dropped, and its bytes are never counted.
            if (m_anchors.find(key(!bFollowing)) == m_anchors.end()) {
                // Stamped before the requested table, which gets the next stamp on return, so the
                // requested one counts as newer.
                pOther->nLastUse = ++m_nUseClock;
                m_nAnchorBytes += pOther->Bytes();
                m_anchors.emplace(key(!bFollowing), std::move(pOther));
            }
            std::unique_ptr<AnchorTable>& pThis = bFollowing ? pFollowing : pPreceding;
            m_nAnchorBytes += pThis->Bytes();
            it = m_anchors.emplace(key(bFollowing), std::move(pThis)).first;
        }
        // Over the budget: drop the tables used longest ago, never the one asked for.
        while (m_nAnchorBytes > kAnchorBudget) {
            auto oldest = m_anchors.end();
            // A linear scan over all entries for each table dropped; null entries are skipped
            // since they hold no bytes.
            for (auto o = m_anchors.begin(); o != m_anchors.end(); ++o)
                if (o != it && o->second &&
                    (oldest == m_anchors.end() || o->second->nLastUse < oldest->second->nLastUse))
                    oldest = o;
            if (oldest == m_anchors.end()) break;
            m_nAnchorBytes -= oldest->second->Bytes();
            m_anchors.erase(oldest);
        }
    }
    AnchorTable* pTable = it->second.get();
    // Every access, cached or new, takes a fresh stamp, which sets the least-recently-used order.
    if (pTable) pTable->nLastUse = ++m_nUseClock;
    return pTable;
}

// Per word id: the sum of base weights, the first place, how many places have it on the
// context side, and a bit for each id seen, so that the distinct ids come out ascending
// without a pass over the whole word list. Everything is left zeroed after each table.
struct CPredictionCache::AnchorWork {
    std::vector<std::uint32_t> sums, contextCounts;
    std::vector<std::int32_t> first;
    std::vector<std::uint64_t> seen, contextSeen;
    // Grown to the largest place count seen and never shrunk.
    std::vector<std::int32_t> before, after; // per place

    // The bitsets hold one bit per word, rounded up to whole 64-bit words: 100 words need 2.
    explicit AnchorWork(std::size_t nWords)
        : sums(nWords, 0), contextCounts(nWords, 0), first(nWords, -1), seen((nWords + 63) / 64, 0),
          contextSeen((nWords + 63) / 64, 0) {}
};

namespace {

void Mark(std::vector<std::uint64_t>& bits, std::size_t id) {
    // Id 70 sets bit 6 of word 1.
    bits[id >> 6] |= std::uint64_t{1} << (id & 63);
}

// Calls f(id) for every marked id in ascending order and clears the marks.
template <typename F> void TakeMarked(std::vector<std::uint64_t>& bits, F f) {
    for (std::size_t b = 0; b < bits.size(); ++b) {
        std::uint64_t word = bits[b];
        if (!word) continue;
        // The word is cleared before its bits are reported, so the marks are reset as they are
        // taken.
        bits[b] = 0;
        while (word) {
            const int nBit = __builtin_ctzll(word);
            // Clears the lowest set bit after reading its index; the loop condition keeps the
            // count-trailing-zeros builtin from ever seeing zero. Word 1 holding 0b1010 reports
            // ids 65, then 67.
            word &= word - 1;
            f(b * 64 + static_cast<std::size_t>(nBit));
        }
    }
}

// One direction's table from the places and, per place, the candidate and the context-side
// word (-1 where there is none).
void FillAnchorTable(AnchorTable& table, const std::int32_t* pPlaces, std::size_t nPlaces,
                     const std::int32_t* pCandidates, const std::int32_t* pContexts, std::int32_t nDictLength,
                     std::vector<std::uint32_t>& sums, std::vector<std::uint32_t>& contextCounts,
                     std::vector<std::int32_t>& first, std::vector<std::uint64_t>& seen,
                     std::vector<std::uint64_t>& contextSeen) {
    std::size_t nContextPlaces = 0, nDistinct = 0, nDistinctContexts = 0;
    for (std::size_t i = 0; i < nPlaces; ++i) {
        const std::int32_t c = pCandidates[i];
        // Places without a valid candidate are skipped entirely, context included.
        if (c < 0) continue;
        // Fewer than 2^31 places, so the sums of ones and twos stay within 32 bits.
        const auto ci = static_cast<std::size_t>(c);
        // A zero sum marks the first place of this candidate, which relies on the sums being zero
        // on entry and on every weight being at least 1.
        if (!sums[ci]) {
            first[ci] = pPlaces[i];
            Mark(seen, ci);
            ++nDistinct;
        }
        // With a dictionary length of 100, places 3 and 120 of one candidate sum to 1 + 2 = 3.
        sums[ci] += pPlaces[i] >= nDictLength ? 2 : 1;
        if (pContexts[i] >= 0) {
            const auto xi = static_cast<std::size_t>(pContexts[i]);
            // The post-increment tests the old count, so only the first place of a context word
            // marks it.
            if (!contextCounts[xi]++) {
                Mark(contextSeen, xi);
                ++nDistinctContexts;
            }
            ++nContextPlaces;
        }
    }
    table.neighbours.reserve(nDistinct);
    table.neighbourFirstPlace.reserve(nDistinct);
    table.neighbourFirstWeight.reserve(nDistinct);
    // Ids come out ascending; resetting each sum here leaves the sums zero for the next table. The
    // first places are not reset, but each is written before it is read.
    TakeMarked(seen, [&](std::size_t id) {
        table.neighbours.push_back(PredictionCandidate{static_cast<std::int32_t>(id), sums[id]});
        table.neighbourFirstPlace.push_back(first[id]);
        const bool bDictionary = first[id] < nDictLength;
        // Uses the same dictionary-length split as the sums, so a neighbour's first weight is 1 or
        // 2.
        table.neighbourFirstWeight.push_back(bDictionary ? 1 : 2);
        if (bDictionary) ++table.nFirstInDictionary;
        table.nMaxSum = std::max(table.nMaxSum, sums[id]);
        sums[id] = 0;
    });
    // Group by context word: offsets first, then the places in their ascending order.
    table.contextIds.reserve(nDistinctContexts);
    table.contextStart.reserve(nDistinctContexts + 1);
    std::uint32_t nOffset = 0;
    TakeMarked(contextSeen, [&](std::size_t id) {
        table.contextIds.push_back(static_cast<std::int32_t>(id));
        table.contextStart.push_back(nOffset);
        const std::uint32_t n = contextCounts[id];
        // A counting sort: with context 4 seen twice and 9 once, contextStart becomes {0, 2, 3}
        // and the cursors become 0 and 2.
        contextCounts[id] = nOffset; // from here on: where the next place of this word goes
        nOffset += n;
    });
    table.contextStart.push_back(nOffset);
    table.contextPlaces.resize(nContextPlaces);
    // Places arrive ascending, since BuildAnchors checks this, so each group's places stay
    // ascending. The filter matches the one used in counting.
    for (std::size_t i = 0; i < nPlaces; ++i)
        if (pCandidates[i] >= 0 && pContexts[i] >= 0)
            table.contextPlaces[contextCounts[static_cast<std::size_t>(pContexts[i])]++] = pPlaces[i];
    // Only the touched cursors are zeroed, which keeps the cost to this table's places.
    for (const std::int32_t id : table.contextIds)
        contextCounts[static_cast<std::size_t>(id)] = 0;
}

} // namespace

// Defaulted here, where AnchorWork is a complete type, as std::unique_ptr needs to destroy it.
CPredictionCache::~CPredictionCache() = default;

// Both directions at once: one pass of scattered corpus reads gives the words before and
// after every place, which is most of the work.
bool CPredictionCache::BuildAnchors(const CTavrinDoc& doc, std::int32_t nAnchor, AnchorTable& following,
                                    AnchorTable& preceding) {
    const std::int32_t *pBegin, *pEnd;
    PlacesOf(doc, nAnchor, pBegin, pEnd);
    // The corrections on each call rely on the order in which places are visited.
    for (const std::int32_t* p = pBegin; p + 1 < pEnd; ++p)
        if (p[0] >= p[1]) return false;
    const std::int32_t nWords = doc.m_pWordCounts->size();
    const std::int32_t nCorpus = doc.m_pCorpus->size();
    const std::int32_t* pCorpus = doc.m_pCorpus->data();
    const auto nPlaces = static_cast<std::size_t>(pEnd - pBegin);
    // A table asked for outside BuildAll gets working arrays of its own, dropped afterwards.
    std::unique_ptr<AnchorWork> pOwn;
    AnchorWork* pWork = m_pWork.get();
    if (!pWork) {
        pOwn = std::make_unique<AnchorWork>(static_cast<std::size_t>(nWords));
        pWork = pOwn.get();
    }
    AnchorWork& work = *pWork;
    std::vector<std::int32_t>& before = work.before;
    std::vector<std::int32_t>& after = work.after;
    if (before.size() < nPlaces) {
        before.resize(nPlaces);
        after.resize(nPlaces);
    }
    // Neighbour ids outside the word list become -1, which FillAnchorTable treats as no word.
    auto valid = [&](std::int32_t id) { return id >= 0 && id < nWords ? id : -1; };
    constexpr std::size_t kAhead = 16;
    for (std::size_t i = 0; i < nPlaces; ++i) {
        if (i + kAhead < nPlaces) {
            const std::int32_t f = pBegin[i + kAhead];
            // A hint only: it asks for the corpus around a place 16 ahead, whose neighbours will
            // be read then; the check keeps that place's neighbours inside the corpus.
            if (f > 0 && f + 1 < nCorpus) __builtin_prefetch(pCorpus + f - 1);
        }
        const std::int32_t h = pBegin[i];
        // Position 0 has no word before it and the last position none after it; both get -1.
        before[i] = h >= 1 && h < nCorpus ? valid(pCorpus[h - 1]) : -1;
        after[i] = h >= 0 && h + 1 < nCorpus ? valid(pCorpus[h + 1]) : -1;
    }
    const std::int32_t nDictLength = doc.m_nDictionaryCorpusLength;
    // Following: the word after is the candidate and the word before is the context; the preceding
    // table below swaps them. The first call leaves the shared arrays zeroed for the second.
    FillAnchorTable(following, pBegin, nPlaces, after.data(), before.data(), nDictLength, work.sums,
                    work.contextCounts, work.first, work.seen, work.contextSeen);
    FillAnchorTable(preceding, pBegin, nPlaces, before.data(), after.data(), nDictLength, work.sums,
                    work.contextCounts, work.first, work.seen, work.contextSeen);
    return true;
}

void CPredictionCache::BuildAll(const CTavrinDoc& doc) {
    EnsureCountRanks(doc);
    EnsureShortWords(doc);
    SentenceFollowers(doc);
    const std::int32_t nWords = doc.m_pWordCounts->size();
    std::vector<std::int32_t> frequent;
    for (std::int32_t id = 0; id < nWords; ++id)
        if ((*doc.m_pWordCounts)[id] >= kMinAnchorCount) frequent.push_back(id);
    // Ascending by count with ties in id order, so the most frequent words are built last and have
    // the newest stamps when eviction runs.
    std::stable_sort(frequent.begin(), frequent.end(), [&](std::int32_t a, std::int32_t b) {
        return (*doc.m_pWordCounts)[a] < (*doc.m_pWordCounts)[b];
    });
    // The shared arrays are sized to the whole word list, so they are allocated only when some
    // word qualifies.
    if (!frequent.empty()) m_pWork = std::make_unique<AnchorWork>(static_cast<std::size_t>(nWords));
    for (const std::int32_t id : frequent)
        Anchor(doc, id, true); // builds the tables of both directions
    // Later builds outside BuildAll then allocate working arrays of their own.
    m_pWork.reset();
}

std::size_t CPredictionCache::Bytes() const {
    std::size_t n = sizeof(*this) + VectorBytes(countRank) + VectorBytes(distinctCounts) +
                    VectorBytes(fullHistogram) + VectorBytes(shortWord) + VectorBytes(m_followers) +
                    VectorBytes(m_mirror) + VectorBytes(m_startRows.rows);
    for (const auto& [key, pTable] : m_anchors)
        n += sizeof(key) + sizeof(pTable) + (pTable ? pTable->Bytes() : 0);
    return n;
}
