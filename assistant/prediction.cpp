// Prediction of the words that follow or precede the words around the caret.
//
// Every keystroke runs this twice on the whole dictionary, so the work is arranged for
// speed without changing a single result: candidates come from the inverted index, their
// weights are summed in dense arrays indexed by word id (touched entries are remembered,
// never cleared wholesale), the words that begin with the typed prefix are one range of the
// sorted word list found by binary search, the threshold candidates are picked by selection
// instead of a full sort, and logarithms of small integers come from a table filled with
// the very same std::log. Ties among equal weights are broken by ascending word id, so the
// result depends on nothing but the input.
#include "assistanthooks.h"
#include "charclass.h"
#include "correlationlist.h"
#include "tavrinappstate.h"
#include "tavrindoc.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kWeightLimit = 0xFFFFFFFFu;
constexpr std::uint32_t kFirstBoostLimit = 2097152u; // 8^7: one place that matches seven context words
constexpr int kContextDepth = 7;
constexpr double kThresholdFloor = 0.46;
constexpr int kFillUpBelowRows = 15;

// Natural logarithms of small integers. Weights and corpus counts are mostly small, and a
// table filled with std::log gives bit for bit what calling it each time would give.
constexpr std::uint32_t kLogTableSize = 1u << 16;

const double* LogTable() {
    static const std::vector<double> table = [] {
        std::vector<double> t(kLogTableSize, 0.0);
        for (std::uint32_t i = 1; i < kLogTableSize; ++i)
            t[i] = std::log(static_cast<double>(i));
        return t;
    }();
    return table.data();
}

inline double Ln(std::uint32_t w, const double* pLog) {
    return w < kLogTableSize ? pLog[w] : std::log(static_cast<double>(w));
}

// Maps weights between a minimum (score 0) and a maximum (score 1) on a logarithmic scale.
struct ScoreLine {
    double dSlope = 0.0;
    double dIntercept = 1.0;

    ScoreLine(std::uint32_t nMin, std::uint32_t nMax, const double* pLog) {
        if (nMin != nMax && nMin != 0 && nMax != 0 && nMin != kWeightLimit) {
            dSlope = 1.0 / (Ln(nMax, pLog) - Ln(nMin, pLog));
            dIntercept = 1.0 - dSlope * Ln(nMax, pLog);
        }
    }
    double Score(std::uint32_t w, const double* pLog) const {
        return w == 0 ? dIntercept : dSlope * Ln(w, pLog) + dIntercept;
    }
};

// 10 x score + 0.5, truncated toward zero, is at least 1.
inline bool TenthsAtLeastOne(double s) {
    return 10.0 * s + 0.5 >= 1.0;
}

inline bool IsBlank(unsigned char c) {
    return c == ' ';
}

// From i leftwards over the word that ends at i: word characters, and word-join characters
// that follow a word character. Returns the index of the first byte not stepped over (-1 at
// the start of the text).
int StepLeftOverWord(const unsigned char* t, int i) {
    while (i >= 0) {
        if (IsWordChar(t[i]))
            --i;
        else if (IsWordJoinChar(t[i]) && i > 0 && IsWordChar(t[i - 1]))
            --i;
        else
            break;
    }
    return i;
}

// Splits the text at the caret into the typed prefix and the context.
const char* SplitPrefixAndContext(char* pszText, int nCaret, bool bFollowing, std::string& strPrefix) {
    auto* t = reinterpret_cast<unsigned char*>(pszText);
    // A caret outside the text stands at its nearest end.
    const int nLength = static_cast<int>(std::strlen(pszText));
    nCaret = std::clamp(nCaret, 0, nLength);
    if (bFollowing) {
        t[nCaret] = 0;
        const int n = nCaret;
        if (n > 0) {
            const int i = StepLeftOverWord(t, IsPunctuationToken(t[n - 1]) ? n - 2 : n - 1);
            strPrefix.assign(pszText + i + 1, static_cast<std::size_t>(n - i - 1));
            t[i + 1] = 0;
        }
        return pszText;
    }
    const unsigned char c = t[nCaret];
    int nScan;
    if (IsBlank(c)) {
        nScan = nCaret + 1;
    } else if (IsPunctuationToken(c)) {
        nScan = nCaret;
    } else if (nCaret > 0 && IsPunctuationToken(t[nCaret - 1])) {
        strPrefix.assign(1, static_cast<char>(t[nCaret - 1]));
        nScan = nCaret + 1;
    } else {
        const int i = StepLeftOverWord(t, nCaret - 1);
        strPrefix.assign(pszText + i + 1, static_cast<std::size_t>(nCaret - i - 1));
        nScan = nCaret;
    }
    if (nScan == 0) return pszText;
    int j = nScan - 1; // at most the caret, so never past the terminating zero
    for (;;) {
        if (IsWordChar(t[j]))
            ++j;
        else if (IsWordJoinChar(t[j]) && IsWordChar(t[j + 1]))
            ++j;
        else
            break;
    }
    return pszText + j;
}

// The words that pass the prefix filter: a range of the sorted word list, and the
// one-character word of the prefix's final punctuation.
struct PrefixFilter {
    std::int32_t nFirst = 0; // words [nFirst, nEnd) begin with the prefix
    std::int32_t nEnd = 0;
    std::int32_t nPunctuationId = -1; // -1 when the prefix has no final punctuation in the dictionary

    PrefixFilter(const std::vector<std::string>& words, const std::string& strLowerPrefix,
                 unsigned char cPunct) {
        const auto itFirst = std::partition_point(
            words.begin(), words.end(), [&](const std::string& w) { return DictLess(w, strLowerPrefix); });
        // Every word that begins with the prefix sorts before every larger word that does not.
        const auto itEnd = std::partition_point(itFirst, words.end(), [&](const std::string& w) {
            return w.compare(0, strLowerPrefix.size(), strLowerPrefix) == 0;
        });
        nFirst = static_cast<std::int32_t>(itFirst - words.begin());
        nEnd = static_cast<std::int32_t>(itEnd - words.begin());
        if (cPunct) {
            const std::size_t i = FindDictWord(words, std::string(1, static_cast<char>(cPunct)));
            if (i < words.size()) nPunctuationId = static_cast<std::int32_t>(i);
        }
    }
    bool InRange(std::int32_t id) const { return id >= nFirst && id < nEnd; }
    bool Passes(std::int32_t id) const { return InRange(id) || id == nPunctuationId; }
    // The weakest context rows need a word of two characters or more, unless it is the punctuation.
    bool PassesWeakest(std::int32_t id, const std::vector<std::string>& words) const {
        return (InRange(id) && words[static_cast<std::size_t>(id)].size() >= 2) || id == nPunctuationId;
    }
    // The punctuation word needs a place of its own when it does not begin with the prefix.
    bool PunctuationOutsideRange() const { return nPunctuationId >= 0 && !InRange(nPunctuationId); }
};

struct Candidate {
    std::int32_t nWordId;
    std::uint32_t nWeight;
};

// Scratch of one call, kept between calls only to avoid reallocating; entries of the
// dense arrays are valid where their stamp equals the current generation.
struct Scratch {
    // Sum and stamp side by side: one cache line per candidate touched.
    struct Slot {
        std::uint64_t nSum;
        std::uint32_t nStamp;
    };
    std::vector<Slot> slots;
    std::vector<std::uint64_t> bits;
    std::uint32_t nGeneration = 0;
    std::vector<std::int32_t> touched;
    std::vector<Candidate> candidates;
    std::vector<std::uint32_t> selection;
    std::vector<CorrelationItem> rows;
    std::uint32_t nRunMin = kWeightLimit;

    void Prepare(std::size_t nWords) {
        if (slots.size() != nWords) {
            slots.assign(nWords, Slot{0, 0});
            bits.assign((nWords + 63) / 64, 0);
            nGeneration = 0;
        }
        StartAfresh();
    }
    // An empty candidate map with fresh running values.
    void StartAfresh() {
        for (std::int32_t id : touched)
            bits[static_cast<std::size_t>(id) >> 6] = 0;
        touched.clear();
        if (++nGeneration == 0) {
            for (Slot& slot : slots)
                slot.nStamp = 0;
            nGeneration = 1;
        }
        nRunMin = kWeightLimit;
    }
    // Adds a weight to a candidate; the running minimum takes the weight it entered with,
    // which is the smallest value the entry ever has.
    void Add(std::int32_t id, std::uint32_t w) {
        const auto i = static_cast<std::size_t>(id);
        Slot& slot = slots[i];
        if (slot.nStamp != nGeneration) {
            slot.nStamp = nGeneration;
            slot.nSum = w;
            bits[i >> 6] |= std::uint64_t{1} << (i & 63);
            touched.push_back(id);
            if (w < nRunMin) nRunMin = w;
        } else {
            slot.nSum += w;
        }
    }
    void Prefetch(std::int32_t id) const { __builtin_prefetch(&slots[static_cast<std::size_t>(id)], 1); }
    // The candidates in ascending word id with their sums saturated to 32 bits; returns the maximum.
    std::uint32_t CollectSorted(std::size_t nWords) {
        candidates.clear();
        candidates.reserve(touched.size());
        std::uint32_t nMax = 0;
        auto take = [&](std::int32_t id) {
            const std::uint64_t s = slots[static_cast<std::size_t>(id)].nSum;
            const std::uint32_t w = s > kWeightLimit ? kWeightLimit : static_cast<std::uint32_t>(s);
            if (w > nMax) nMax = w;
            candidates.push_back(Candidate{id, w});
        };
        if (touched.size() * 64 < nWords) {
            std::vector<std::int32_t> sorted(touched);
            std::sort(sorted.begin(), sorted.end());
            for (std::int32_t id : sorted)
                take(id);
        } else {
            for (std::size_t b = 0; b < bits.size(); ++b) {
                std::uint64_t word = bits[b];
                while (word) {
                    const int nBit = __builtin_ctzll(word);
                    word &= word - 1;
                    take(static_cast<std::int32_t>(b * 64 + static_cast<std::size_t>(nBit)));
                }
            }
        }
        return nMax;
    }
};

Scratch& GetScratch() {
    static Scratch scratch;
    return scratch;
}

// The cached sentence starts as an ascending array, mirroring the document's cached map;
// it belongs to the map object it was made from.
struct SentenceStartMirror {
    const CTavrinDoc* pDoc = nullptr;
    const void* pMap = nullptr;
    std::size_t nEntries = 0;
    std::vector<Candidate> entries;
};

SentenceStartMirror& GetMirror() {
    static SentenceStartMirror mirror;
    return mirror;
}

const std::vector<Candidate>& MirrorOf(const CTavrinDoc& doc,
                                       const std::map<std::int32_t, std::uint32_t>& cache) {
    SentenceStartMirror& m = GetMirror();
    if (m.pDoc != &doc || m.pMap != &cache || m.nEntries != cache.size()) {
        m.entries.clear();
        m.entries.reserve(cache.size());
        for (const auto& [id, w] : cache)
            m.entries.push_back(Candidate{id, w});
        m.pDoc = &doc;
        m.pMap = &cache;
        m.nEntries = cache.size();
    }
    return m.entries;
}

// The k-th largest (1-based) of the values, which are reordered.
std::uint32_t KthLargest(std::vector<std::uint32_t>& values, std::size_t k) {
    auto it = values.begin() + static_cast<std::ptrdiff_t>(k - 1);
    std::nth_element(values.begin(), it, values.end(), std::greater<std::uint32_t>());
    return *it;
}

} // namespace

int CTavrinDoc::ComputeContextWords(char* pszText, int nCaret, int nDirection, int* pbFound) {
    if (!m_pWordCounts || m_pWordCounts->size() == 0 || !pszText) return 0;
    const bool bFollowing = nDirection == 1;
    IAssistantFrame* pFrame = GetAssistantFrame();
    CCorrelationList* pBar =
        pFrame ? pFrame->GetWordBar(bFollowing ? WORDBAR_FOLLOWING : WORDBAR_PRECEDING) : nullptr;
    if (!pBar) return 0;

    const std::vector<std::string>& words = m_pWords->m_words;
    const std::int32_t nWords = m_pWordCounts->size();
    // The lists are built together; a model whose parts disagree yields nothing rather than
    // reads outside them.
    if (words.size() != static_cast<std::size_t>(nWords) || m_pIndex->m_nWords != nWords) return 0;
    const std::int32_t* pCounts = m_pWordCounts->data();
    const std::int32_t* pCorpus = m_pCorpus->data();
    const std::int32_t nCorpus = m_pCorpus->size();
    const std::int32_t nDictLength = m_nDictionaryCorpusLength;
    const std::int32_t nEos = m_nEndOfSentenceId;
    const double* pLog = LogTable();
    const int nTop = GetTavrinApp().m_nTopLevelItems;

    pBar->ResetItems(nWords);

    std::string strPrefix;
    const char* pszContext = SplitPrefixAndContext(pszText, nCaret, bFollowing, strPrefix);
    const unsigned char cPunct =
        !strPrefix.empty() && IsPunctuationToken(static_cast<unsigned char>(strPrefix.back()))
            ? static_cast<unsigned char>(strPrefix.back())
            : 0;
    pBar->m_strPrefix = strPrefix;
    std::string strLower = strPrefix;
    MakeLowerWord(strLower);
    const PrefixFilter filter(words, strLower, cPunct);

    std::vector<std::int32_t> ids;
    ParseTextToWordIds(pszContext, ids, nullptr);
    const auto k = static_cast<std::int32_t>(ids.size());

    // The corpus positions of a word, from the index.
    auto positionsOf = [&](std::int32_t id, const std::int32_t*& pBegin, const std::int32_t*& pEnd) {
        pBegin = pEnd = nullptr;
        if (id < 0 || id >= nWords) return;
        const std::int32_t nOffset = m_pIndex->m_pOffsets[id];
        const std::int32_t nCount = pCounts[id];
        if (nOffset < 0 || nCount <= 0 || nOffset > m_pIndex->m_nPositions - nCount) return;
        pBegin = m_pIndex->m_pPositions.get() + nOffset;
        pEnd = pBegin + nCount;
    };
    auto validWord = [&](std::int32_t id) { return id >= 0 && id < nWords; };

    Scratch& scratch = GetScratch();
    scratch.Prepare(static_cast<std::size_t>(nWords));
    std::uint32_t nBoostLimit = kFirstBoostLimit;
    bool bEosFollows = false;

    // Candidates: the neighbour of every place of the anchor, weighed by how many further
    // context words match there (user text counts double).
    if (k >= 1) {
        const std::int32_t nAnchor = bFollowing ? ids[static_cast<std::size_t>(k - 1)] : ids[0];
        const std::int32_t *p, *pEnd;
        positionsOf(nAnchor, p, pEnd);
        // Places of a frequent word lie far apart in the corpus: fetch the corpus around a
        // place well ahead, and the candidate's slot a little ahead, so the misses overlap.
        constexpr std::ptrdiff_t kCorpusAhead = 24, kSlotAhead = 8;
        const int nNeighbour = bFollowing ? 1 : -1;
        for (; p != pEnd; ++p) {
            if (pEnd - p > kCorpusAhead) {
                const std::int32_t f = p[kCorpusAhead];
                if (f > 0 && f + 1 < nCorpus) __builtin_prefetch(pCorpus + f - 1);
            }
            if (pEnd - p > kSlotAhead) {
                const std::int32_t f = p[kSlotAhead] + nNeighbour;
                if (f >= 0 && f < nCorpus && validWord(pCorpus[f])) scratch.Prefetch(pCorpus[f]);
            }
            const std::int32_t h = *p;
            std::uint32_t w = 1;
            std::int32_t nCandidate;
            if (bFollowing) {
                if (h + 1 >= nCorpus || h < 0) continue;
                for (int j = 1; j <= kContextDepth; ++j) {
                    const std::int32_t nCtx = k - 1 - j;
                    if (nCtx < 0 || h - j < 0 || pCorpus[h - j] != ids[static_cast<std::size_t>(nCtx)]) break;
                    w *= 8;
                    if (h - j >= nDictLength) w *= 2;
                }
                nCandidate = pCorpus[h + 1];
            } else {
                if (h <= 0 || h >= nCorpus) continue;
                for (int j = 1; j <= kContextDepth; ++j) {
                    if (j >= k || h + j >= nCorpus || pCorpus[h + j] != ids[static_cast<std::size_t>(j)])
                        break;
                    w *= 8;
                    if (h + j >= nDictLength) w *= 2;
                }
                nCandidate = pCorpus[h - 1];
            }
            if (h >= nDictLength) {
                w *= 2;
                const std::uint64_t nLimit = std::uint64_t{5} * w;
                if (nLimit > nBoostLimit)
                    nBoostLimit = static_cast<std::uint32_t>(std::min<std::uint64_t>(nLimit, kWeightLimit));
            }
            if (!validWord(nCandidate)) continue;
            if (bFollowing && nCandidate == nEos) bEosFollows = true;
            scratch.Add(nCandidate, w);
        }
    }

    // Sentence starts: with no context at all, or when a sentence boundary follows the anchor.
    std::uint32_t nRunMin = 0;
    std::uint32_t nRunMax = 0;
    bool bCollected = false;
    if (k == 0 || bEosFollows) {
        if (bEosFollows && scratch.touched.size() == 1) scratch.StartAfresh();
        if (scratch.touched.empty() && m_pSentenceStarts) {
            // The cached map stays untouched: the candidates are a copy of it.
            scratch.candidates.clear();
            for (const Candidate& c : MirrorOf(*this, *m_pSentenceStarts))
                if (validWord(c.nWordId)) scratch.candidates.push_back(c);
            nRunMin = m_nSentenceStartMin;
            nRunMax = m_nSentenceStartMax;
            bCollected = true;
        } else {
            const bool bWasEmpty = scratch.touched.empty();
            const std::int32_t *p, *pEnd;
            positionsOf(nEos, p, pEnd);
            for (; p != pEnd; ++p) {
                const std::int32_t v = *p;
                if (v < 0 || v + 1 >= nCorpus || !validWord(pCorpus[v + 1])) continue;
                scratch.Add(pCorpus[v + 1], 1);
            }
            if (bWasEmpty) {
                // Only the pure sentence starts are cached, never a mix with other followers.
                nRunMin = scratch.nRunMin;
                nRunMax = scratch.CollectSorted(static_cast<std::size_t>(nWords));
                bCollected = true;
                auto pCache = std::make_unique<std::map<std::int32_t, std::uint32_t>>();
                for (const Candidate& c : scratch.candidates)
                    pCache->emplace_hint(pCache->end(), c.nWordId, c.nWeight);
                m_pSentenceStarts = std::move(pCache);
                m_nSentenceStartMin = nRunMin;
                m_nSentenceStartMax = nRunMax;
                SentenceStartMirror& mirror = GetMirror();
                mirror.entries = scratch.candidates;
                mirror.pDoc = this;
                mirror.pMap = m_pSentenceStarts.get();
                mirror.nEntries = m_pSentenceStarts->size();
            }
        }
    }
    if (!bCollected) {
        nRunMin = scratch.nRunMin;
        nRunMax = scratch.CollectSorted(static_cast<std::size_t>(nWords));
    }
    const std::vector<Candidate>& cands = scratch.candidates;
    const ScoreLine line(nRunMin, nRunMax, pLog);

    // The boost: when the best weight exceeds the limit, the next two rank with it. Only the
    // rows see this; the slope and the threshold keep the weights as summed.
    std::int32_t nBoosted[2] = {-1, -1};
    std::uint32_t nBoostWeight = 0;
    if (cands.size() >= 2 && nRunMax > nBoostLimit) {
        const Candidate* pTop[3] = {nullptr, nullptr, nullptr};
        for (const Candidate& c : cands) { // ascending id: on equal weights the lower id ranks first
            if (!pTop[0] || c.nWeight > pTop[0]->nWeight) {
                pTop[2] = pTop[1];
                pTop[1] = pTop[0];
                pTop[0] = &c;
            } else if (!pTop[1] || c.nWeight > pTop[1]->nWeight) {
                pTop[2] = pTop[1];
                pTop[1] = &c;
            } else if (!pTop[2] || c.nWeight > pTop[2]->nWeight) {
                pTop[2] = &c;
            }
        }
        nBoostWeight = pTop[0]->nWeight;
        nBoosted[0] = pTop[1]->nWordId;
        nBoosted[1] = pTop[2] ? pTop[2]->nWordId : -1;
    }

    // The candidates that pass the prefix filter, in ascending id: a slice of the candidate
    // list, and the punctuation word before or after it.
    auto lowerById = [&](std::int32_t id) {
        return static_cast<std::size_t>(
            std::lower_bound(cands.begin(), cands.end(), id,
                             [](const Candidate& c, std::int32_t v) { return c.nWordId < v; }) -
            cands.begin());
    };
    const std::size_t nSliceBegin = lowerById(filter.nFirst);
    const std::size_t nSliceEnd = lowerById(filter.nEnd);
    std::size_t nPunctIndex = cands.size();
    if (filter.PunctuationOutsideRange()) {
        const std::size_t i = lowerById(filter.nPunctuationId);
        if (i < cands.size() && cands[i].nWordId == filter.nPunctuationId) nPunctIndex = i;
    }
    auto forEachPassing = [&](auto&& fn) {
        const bool bPunct = nPunctIndex < cands.size();
        if (bPunct && nPunctIndex < nSliceBegin) fn(cands[nPunctIndex]);
        for (std::size_t i = nSliceBegin; i < nSliceEnd; ++i)
            fn(cands[i]);
        if (bPunct && nPunctIndex >= nSliceEnd) fn(cands[nPunctIndex]);
    };

    // Threshold: the weight of the TopLevelItems-th best passing candidate.
    std::uint32_t nThresholdWeight = 0;
    {
        std::vector<std::uint32_t>& sel = scratch.selection;
        sel.clear();
        forEachPassing([&](const Candidate& c) { sel.push_back(c.nWeight); });
        if (!sel.empty()) {
            const std::size_t nPlace = std::min(sel.size(), static_cast<std::size_t>(std::max(nTop, 1)));
            nThresholdWeight = KthLargest(sel, nPlace);
        }
    }
    const double dThreshold = std::max(line.Score(nThresholdWeight, pLog), kThresholdFloor);

    // Context rows, strongest kind first, each kind in ascending word id.
    std::vector<CorrelationItem>& rows = scratch.rows;
    rows.clear();
    forEachPassing([&](const Candidate& c) {
        if (c.nWordId == nEos) return;
        const std::uint32_t w =
            (c.nWordId == nBoosted[0] || c.nWordId == nBoosted[1]) ? nBoostWeight : c.nWeight;
        const double s = line.Score(w, pLog);
        int nKind;
        if (s >= dThreshold)
            nKind = 0;
        else if (TenthsAtLeastOne(s))
            nKind = 1;
        else if (filter.PassesWeakest(c.nWordId, words))
            nKind = 2;
        else
            return;
        rows.push_back(CorrelationItem{c.nWordId, nKind, s});
    });
    double dLowestContextScore = 1.0;
    for (int nKind = 0; nKind <= 2; ++nKind) {
        for (const CorrelationItem& r : rows) {
            if (r.nKind != nKind) continue;
            pBar->AddItem(r.nWordId, r.nKind, r.dScore);
            if (r.dScore < dLowestContextScore) dLowestContextScore = r.dScore;
        }
    }
    if (pbFound) *pbFound = pBar->m_nItems > 0 ? 1 : 0;

    // Fill-up with the dictionary's words by frequency, below the weakest context row.
    if (pBar->m_nItems < kFillUpBelowRows) {
        // At most 14 context rows: they are what ContainsWord reports at this point.
        std::int32_t nExcluded[kFillUpBelowRows];
        int nExcludedCount = 0;
        for (int i = 0; i < pBar->m_nItems && i < kFillUpBelowRows; ++i) { // insertion sort: few ids
            const std::int32_t id = pBar->m_pItems[i].nWordId;
            int j = nExcludedCount++;
            for (; j > 0 && nExcluded[j - 1] > id; --j)
                nExcluded[j] = nExcluded[j - 1];
            nExcluded[j] = id;
        }
        auto excluded = [&](std::int32_t id) {
            return id == nEos || std::binary_search(nExcluded, nExcluded + nExcludedCount, id);
        };
        // Ascending ids of the filter: the range, with the punctuation word before or after it.
        auto forEachFillWord = [&](auto&& fn) {
            const bool bPunct = filter.PunctuationOutsideRange();
            if (bPunct && filter.nPunctuationId < filter.nFirst && !excluded(filter.nPunctuationId))
                fn(filter.nPunctuationId);
            std::int32_t id = filter.nFirst;
            for (int e = 0; e < nExcludedCount; ++e) { // run between excluded ids without checks
                const std::int32_t nStop = std::clamp(nExcluded[e], id, filter.nEnd);
                for (; id < nStop; ++id)
                    if (id != nEos) fn(id);
                if (id == nExcluded[e]) ++id;
            }
            for (; id < filter.nEnd; ++id)
                if (id != nEos) fn(id);
            if (bPunct && filter.nPunctuationId >= filter.nEnd && !excluded(filter.nPunctuationId))
                fn(filter.nPunctuationId);
        };

        std::uint32_t nMinCount = kWeightLimit;
        std::uint32_t nMaxCount = 0;
        std::size_t nCollected = 0;
        // The nTop largest counts in a min-heap.
        std::vector<std::uint32_t>& heap = scratch.selection;
        heap.clear();
        const auto nPlaceLimit = static_cast<std::size_t>(std::max(nTop, 1));
        forEachFillWord([&](std::int32_t id) {
            const auto c = static_cast<std::uint32_t>(pCounts[id]);
            if (c < nMinCount) nMinCount = c;
            if (c > nMaxCount) nMaxCount = c;
            ++nCollected;
            if (heap.size() < nPlaceLimit) {
                heap.push_back(c);
                std::push_heap(heap.begin(), heap.end(), std::greater<std::uint32_t>());
            } else if (c > heap.front()) {
                std::pop_heap(heap.begin(), heap.end(), std::greater<std::uint32_t>());
                heap.back() = c;
                std::push_heap(heap.begin(), heap.end(), std::greater<std::uint32_t>());
            }
        });
        if (nCollected > 0) {
            const ScoreLine fill(nMinCount, nMaxCount, pLog);
            // The smallest of the kept counts is the one at place min(TopLevelItems, collected).
            const double dFillThreshold = std::max(fill.Score(heap.front(), pLog), kThresholdFloor);
            auto kindOf = [&](double dScore) {
                return dScore >= dFillThreshold ? 3 : TenthsAtLeastOne(dScore) ? 4 : 5;
            };
            // Count the kinds first, then write every row straight to its place.
            std::size_t nOfKind[6] = {0, 0, 0, 0, 0, 0};
            forEachFillWord([&](std::int32_t id) {
                ++nOfKind[kindOf(fill.Score(static_cast<std::uint32_t>(pCounts[id]), pLog))];
            });
            CorrelationItem* pOut = pBar->AppendRows(static_cast<int>(nCollected));
            std::size_t nAt[6] = {0, 0, 0, 0, nOfKind[3], nOfKind[3] + nOfKind[4]};
            forEachFillWord([&](std::int32_t id) {
                const double dScore = fill.Score(static_cast<std::uint32_t>(pCounts[id]), pLog);
                const int nKind = kindOf(dScore);
                pOut[nAt[nKind]++] = CorrelationItem{id, nKind, dScore * dLowestContextScore};
            });
        }
    }

    pBar->UpdateScrollBars(false);
    pBar->SelectBestItem();
    pBar->InvalidateAll();
    return static_cast<int>(strPrefix.size());
}
