// Prediction of the words that follow or precede the words around the caret.
//
// Every keystroke runs this twice on the whole dictionary, so the work is arranged for
// speed without changing a single result: candidates come from the inverted index, their
// weights are summed in dense arrays indexed by word id (touched entries are remembered,
// never cleared wholesale), the words that begin with the typed prefix are one range of the
// sorted word list found by binary search, the threshold candidates are picked by selection
// instead of a full sort, and logarithms of small integers come from a table filled with
// the very same std::log. Frequent words take their summed weights from tables kept per word
// model (predictioncache.h), corrected by the few places where the context matches; the
// frequency fill-up scores each distinct corpus count once. Ties among equal weights are
// broken by ascending word id, so the result depends on nothing but the input.
#include "assistanthooks.h"
#include "prediction/correlationlist.h"
#include "prediction/predictioncache.h"
#include "tavrinappstate.h"
#include "tavrindoc.h"
#include "text/charclass.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace {

#define TAVRIN_INLINE __attribute__((always_inline))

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
    TAVRIN_INLINE double Score(std::uint32_t w, const double* pLog) const {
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

using Candidate = PredictionCandidate;

inline std::uint32_t Saturated(std::uint64_t s) {
    return s > kWeightLimit ? kWeightLimit : static_cast<std::uint32_t>(s);
}

// Scratch of one call, kept between calls only to avoid reallocating; entries of the
// dense arrays are valid where their stamp equals the current generation.
struct Scratch {
    // Sum and stamp side by side: one cache line per candidate touched.
    struct Slot {
        std::uint64_t nSum;
        std::uint32_t nStamp;
        std::uint32_t nTrack; // index into tracks, for corrections of an anchor table
    };
    // For a candidate corrected by single places: the first such place and its weight, and
    // the base weights those places have in an anchor table.
    struct Track {
        std::int32_t nFirstPlace;
        std::uint32_t nFirstWeight;
        std::uint64_t nBase;
    };
    std::vector<Slot> slots;
    std::vector<std::uint64_t> bits;
    std::uint32_t nGeneration = 0;
    std::vector<std::int32_t> touched;
    std::vector<Track> tracks;
    std::vector<Candidate> candidates, merged, corrected;
    std::vector<Candidate> tableCandidates; // only grows: no clearing of what will be overwritten
    std::vector<std::uint32_t> selection;
    std::vector<CorrelationItem> rows;
    std::vector<std::uint32_t> histogram;
    struct RankRow {
        double dScore;
        int nKind;
    };
    std::vector<RankRow> rankRows;
    std::uint32_t nRunMin = kWeightLimit;

    void Prepare(std::size_t nWords) {
        if (slots.size() != nWords) {
            slots.assign(nWords, Slot{0, 0, 0});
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
        tracks.clear();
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
    // The same for a correction of an anchor table, remembering the first place.
    void AddTracked(std::int32_t id, std::uint32_t w, std::int32_t h, std::uint32_t nBase) {
        Slot& slot = slots[static_cast<std::size_t>(id)];
        if (slot.nStamp != nGeneration) {
            slot.nStamp = nGeneration;
            slot.nSum = w;
            slot.nTrack = static_cast<std::uint32_t>(tracks.size());
            tracks.push_back(Track{h, w, nBase});
            touched.push_back(id);
        } else {
            slot.nSum += w;
            tracks[slot.nTrack].nBase += nBase;
        }
    }
    void Prefetch(std::int32_t id) const { __builtin_prefetch(&slots[static_cast<std::size_t>(id)], 1); }
    // The candidates in ascending word id with their sums saturated to 32 bits; returns the maximum.
    std::uint32_t CollectSorted(std::size_t nWords) {
        candidates.clear();
        candidates.reserve(touched.size());
        std::uint32_t nMax = 0;
        auto take = [&](std::int32_t id) {
            const std::uint32_t w = Saturated(slots[static_cast<std::size_t>(id)].nSum);
            if (w > nMax) nMax = w;
            candidates.push_back(Candidate{id, w});
        };
        if (touched.size() * 64 < nWords) {
            std::sort(touched.begin(), touched.end());
            for (std::int32_t id : touched)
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

} // namespace

void PreparePrediction(CTavrinDoc& doc) {
    if (!doc.m_pWordCounts || !doc.m_pWords || !doc.m_pCorpus || !doc.m_pIndex) return;
    const std::int32_t nWords = doc.m_pWordCounts->size();
    if (doc.m_pWords->m_words.size() != static_cast<std::size_t>(nWords) || doc.m_pIndex->m_nWords != nWords)
        return;
    LogTable();
    Scratch& scratch = GetScratch();
    scratch.Prepare(static_cast<std::size_t>(nWords));
    doc.m_pPredictionCache = std::make_shared<CPredictionCache>(doc);
    doc.m_pPredictionCache->BuildAll(doc);
    // The working arrays at the sizes that a call with an empty prefix needs.
    const std::size_t nDistinct = doc.m_pPredictionCache->distinctCounts.size();
    scratch.histogram.assign(nDistinct, 0);
    if (scratch.rankRows.size() < nDistinct) scratch.rankRows.resize(nDistinct);
}

namespace {

// The weight of one place of the anchor from the context words that match beside it; the
// doubling for a place in the user text is left to the caller.
struct PlaceWeigher {
    const std::int32_t* pCorpus;
    std::int32_t nCorpus;
    std::int32_t nDictLength;
    const std::int32_t* pIds;
    std::int32_t k;

    TAVRIN_INLINE std::uint32_t Following(std::int32_t h) const {
        std::uint32_t w = 1;
        for (int j = 1; j <= kContextDepth; ++j) {
            const std::int32_t nCtx = k - 1 - j;
            if (nCtx < 0 || h - j < 0 || pCorpus[h - j] != pIds[nCtx]) break;
            w *= 8;
            if (h - j >= nDictLength) w *= 2;
        }
        return w;
    }
    TAVRIN_INLINE std::uint32_t Preceding(std::int32_t h) const {
        std::uint32_t w = 1;
        for (int j = 1; j <= kContextDepth; ++j) {
            if (j >= k || h + j >= nCorpus || pCorpus[h + j] != pIds[j]) break;
            w *= 8;
            if (h + j >= nDictLength) w *= 2;
        }
        return w;
    }
};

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
    const auto nPlaceLimit = static_cast<std::size_t>(std::max(nTop, 1));

    if (!m_pPredictionCache || !m_pPredictionCache->IsBuiltFrom(*this))
        m_pPredictionCache = std::make_shared<CPredictionCache>(*this);
    CPredictionCache& cache = *m_pPredictionCache;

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
    // The candidate map as an array in ascending id: scratch arrays, or a cached array as it is.
    const Candidate* pCands = nullptr;
    std::size_t nCands = 0;
    std::uint32_t nBoostLimit = kFirstBoostLimit;
    std::uint32_t nRunMin = kWeightLimit;
    std::uint32_t nRunMax = 0;
    bool bMirrored = false; // the candidates are the cached sentence-start map as it is
    const PlaceWeigher weigher{pCorpus, nCorpus, nDictLength, ids.data(), k};
    const int nNeighbour = bFollowing ? 1 : -1;

    // One place of the anchor visited singly: its weight, with the user text's doubling and
    // the boost limit, and its candidate (-1 when the place has none).
    auto visit = [&](std::int32_t h, std::uint32_t& w) TAVRIN_INLINE -> std::int32_t {
        std::int32_t nCandidate;
        if (bFollowing) {
            if (h + 1 >= nCorpus || h < 0) return -1;
            w = weigher.Following(h);
            nCandidate = pCorpus[h + 1];
        } else {
            if (h <= 0 || h >= nCorpus) return -1;
            w = weigher.Preceding(h);
            nCandidate = pCorpus[h - 1];
        }
        if (h >= nDictLength) {
            w *= 2;
            const std::uint64_t nLimit = std::uint64_t{5} * w;
            if (nLimit > nBoostLimit)
                nBoostLimit = static_cast<std::uint32_t>(std::min<std::uint64_t>(nLimit, kWeightLimit));
        }
        return validWord(nCandidate) ? nCandidate : -1;
    };
    auto findId = [](const Candidate* p, std::size_t n, std::int32_t id) {
        return static_cast<std::size_t>(
            std::lower_bound(p, p + n, id, [](const Candidate& c, std::int32_t v) { return c.nWordId < v; }) -
            p);
    };

    // Candidates: the neighbour of every place of the anchor, weighed by how many further
    // context words match there (user text counts double).
    if (k >= 1) {
        const std::int32_t nAnchor = bFollowing ? ids[static_cast<std::size_t>(k - 1)] : ids[0];
        const std::int32_t *pBegin, *pEnd;
        positionsOf(nAnchor, pBegin, pEnd);
        const AnchorTable* pTable = pBegin != pEnd ? cache.Anchor(*this, nAnchor, bFollowing) : nullptr;
        if (pTable) {
            // The table holds the sums of the base weights (1, or 2 in the user text) of the
            // places. Only where the context word beside a place matches does the place weigh
            // more: those places are visited singly and correct the sums. An unmatched place in
            // the user text raises the boost limit to 10 at most, below its starting value.
            const AnchorTable& t = *pTable;
            const std::int32_t nContextWord =
                k >= 2 ? (bFollowing ? ids[static_cast<std::size_t>(k - 2)] : ids[1]) : -1;
            if (nContextWord >= 0) {
                const auto it = std::lower_bound(t.contextIds.begin(), t.contextIds.end(), nContextWord);
                if (it != t.contextIds.end() && *it == nContextWord) {
                    const auto g = static_cast<std::size_t>(it - t.contextIds.begin());
                    for (std::uint32_t i = t.contextStart[g]; i < t.contextStart[g + 1]; ++i) {
                        const std::int32_t h = t.contextPlaces[i];
                        std::uint32_t w;
                        const std::int32_t c = visit(h, w);
                        if (c >= 0) scratch.AddTracked(c, w, h, h >= nDictLength ? 2 : 1);
                    }
                }
            }
            std::sort(scratch.touched.begin(), scratch.touched.end());
            const Candidate* pTab = t.neighbours.data();
            const std::size_t nTab = t.neighbours.size();
            // The corrected sums, in ascending id. Corrections only add to a sum, so the largest
            // total is the larger of the table's largest sum and the corrected totals. A
            // candidate entered the map with the weight of its first place.
            std::vector<Candidate>& corrected = scratch.corrected;
            corrected.clear();
            std::uint32_t nMin = kWeightLimit, nMax = t.nMaxSum;
            std::size_t nCorrectedFirstInDictionary = 0;
            {
                std::size_t i = 0;
                for (const std::int32_t id : scratch.touched) {
                    i += findId(pTab + i, nTab - i, id); // every corrected place is one of the table's
                    const Scratch::Slot& slot = scratch.slots[static_cast<std::size_t>(id)];
                    const Scratch::Track& track = scratch.tracks[slot.nTrack];
                    const std::uint32_t w =
                        Saturated(std::uint64_t{pTab[i].nWeight} - track.nBase + slot.nSum);
                    const std::uint32_t nFirstBase = t.neighbourFirstWeight[i];
                    const std::uint32_t nEnter =
                        track.nFirstPlace == t.neighbourFirstPlace[i] ? track.nFirstWeight : nFirstBase;
                    if (nFirstBase == 1) ++nCorrectedFirstInDictionary;
                    if (w > nMax) nMax = w;
                    if (nEnter < nMin) nMin = nEnter;
                    corrected.push_back(Candidate{id, w});
                }
            }
            // The uncorrected ones entered with 1 or 2.
            const std::size_t nUncorrected = nTab - corrected.size();
            const std::size_t nUncorrectedOnes = t.nFirstInDictionary - nCorrectedFirstInDictionary;
            if (nUncorrectedOnes > 0)
                nMin = std::min(nMin, 1u);
            else if (nUncorrected > 0)
                nMin = std::min(nMin, 2u);
            nRunMin = nMin;
            nRunMax = nTab ? nMax : 0;
            const bool bEosAmong = bFollowing && validWord(nEos) && [&] {
                const std::size_t i = findId(pTab, nTab, nEos);
                return i < nTab && pTab[i].nWordId == nEos;
            }();
            // Without the boost and the sentence starts, only the candidates that pass the
            // prefix filter are needed further on, with the minimum and maximum of all.
            const bool bWhole = bEosAmong || nRunMax > nBoostLimit;
            std::vector<Candidate>& out = scratch.tableCandidates;
            if (out.size() < nTab) out.resize(nTab);
            Candidate* pOut = out.data();
            std::size_t c = 0;
            auto copyRange = [&](std::int32_t nFrom, std::int32_t nTo) {
                if (nFrom >= nTo) return;
                const std::size_t a = findId(pTab, nTab, nFrom), b = a + findId(pTab + a, nTab - a, nTo);
                const std::size_t ca = findId(corrected.data(), corrected.size(), nFrom);
                const std::size_t cb = ca + findId(corrected.data() + ca, corrected.size() - ca, nTo);
                std::size_t i = a;
                for (std::size_t j = ca; j < cb; ++j) {
                    const std::size_t e = i + findId(pTab + i, b - i, corrected[j].nWordId);
                    pOut = std::copy(pTab + i, pTab + e, pOut);
                    *pOut++ = corrected[j];
                    i = e + 1;
                }
                pOut = std::copy(pTab + i, pTab + b, pOut);
            };
            if (bWhole) {
                copyRange(0, nWords);
            } else {
                const bool bPunct = filter.PunctuationOutsideRange();
                if (bPunct && filter.nPunctuationId < filter.nFirst)
                    copyRange(filter.nPunctuationId, filter.nPunctuationId + 1);
                copyRange(filter.nFirst, filter.nEnd);
                if (bPunct && filter.nPunctuationId >= filter.nEnd)
                    copyRange(filter.nPunctuationId, filter.nPunctuationId + 1);
            }
            c = static_cast<std::size_t>(pOut - out.data());
            pCands = out.data();
            nCands = c;
        } else {
            // Places of a frequent word lie far apart in the corpus: fetch the corpus around a
            // place well ahead, and the candidate's slot a little ahead, so the misses overlap.
            constexpr std::ptrdiff_t kCorpusAhead = 24, kSlotAhead = 8;
            for (const std::int32_t* p = pBegin; p != pEnd; ++p) {
                if (pEnd - p > kCorpusAhead) {
                    const std::int32_t f = p[kCorpusAhead];
                    if (f > 0 && f + 1 < nCorpus) __builtin_prefetch(pCorpus + f - 1);
                }
                if (pEnd - p > kSlotAhead) {
                    const std::int32_t f = p[kSlotAhead] + nNeighbour;
                    if (f >= 0 && f < nCorpus && validWord(pCorpus[f])) scratch.Prefetch(pCorpus[f]);
                }
                std::uint32_t w;
                const std::int32_t c = visit(*p, w);
                if (c >= 0) scratch.Add(c, w);
            }
            nRunMin = scratch.nRunMin;
            nRunMax = scratch.CollectSorted(static_cast<std::size_t>(nWords));
            pCands = scratch.candidates.data();
            nCands = scratch.candidates.size();
        }
    }
    const bool bEosFollows = bFollowing && validWord(nEos) && [&] {
        const std::size_t i = findId(pCands, nCands, nEos);
        return i < nCands && pCands[i].nWordId == nEos;
    }();

    // Sentence starts: with no context at all, or when a sentence boundary follows the anchor.
    if (k == 0 || bEosFollows) {
        if (bEosFollows && nCands == 1) {
            nCands = 0;
            nRunMin = kWeightLimit;
            nRunMax = 0;
        }
        if (nCands == 0 && m_pSentenceStarts) {
            // The cached map stays untouched: the candidates are a copy of it.
            const std::vector<Candidate>& mirror = cache.SentenceStartMirror(*this, nWords);
            pCands = mirror.data();
            nCands = mirror.size();
            nRunMin = m_nSentenceStartMin;
            nRunMax = m_nSentenceStartMax;
            bMirrored = true;
        } else {
            // Each boundary adds 1 to the word after it: the followers with their counts.
            const std::vector<Candidate>& followers = cache.SentenceFollowers(*this);
            if (nCands == 0) {
                // Only the pure sentence starts are cached, never a mix with other followers.
                for (const Candidate& c : followers) {
                    nRunMin = 1;
                    if (c.nWeight > nRunMax) nRunMax = c.nWeight;
                }
                auto pCache = std::make_unique<std::map<std::int32_t, std::uint32_t>>();
                for (const Candidate& c : followers)
                    pCache->emplace_hint(pCache->end(), c.nWordId, c.nWeight);
                m_pSentenceStarts = std::move(pCache);
                m_nSentenceStartMin = nRunMin;
                m_nSentenceStartMax = nRunMax;
                cache.SetSentenceStartMirror(*this, followers);
                pCands = followers.data();
                nCands = followers.size();
            } else {
                std::vector<Candidate>& merged = scratch.merged;
                merged.clear();
                merged.reserve(nCands + followers.size());
                std::size_t i = 0;
                for (const Candidate& f : followers) {
                    for (; i < nCands && pCands[i].nWordId < f.nWordId; ++i)
                        merged.push_back(pCands[i]);
                    std::uint32_t w;
                    if (i < nCands && pCands[i].nWordId == f.nWordId) {
                        w = Saturated(std::uint64_t{pCands[i].nWeight} + f.nWeight);
                        ++i;
                    } else {
                        w = f.nWeight;
                        nRunMin = std::min(nRunMin, 1u);
                    }
                    if (w > nRunMax) nRunMax = w;
                    merged.push_back(Candidate{f.nWordId, w});
                }
                merged.insert(merged.end(), pCands + i, pCands + nCands);
                pCands = merged.data();
                nCands = merged.size();
            }
        }
    }
    // The pure sentence-start case (no context words, no prefix) has the same rows until the
    // map or the place limit changes: they are placed once and copied after that. The boost
    // limit keeps its starting value there, as no place was visited.
    const bool bPureStart =
        bMirrored && k == 0 && filter.nFirst == 0 && filter.nEnd == nWords && filter.nPunctuationId < 0;
    const CPredictionCache::StartRows* pStart = bPureStart ? cache.SentenceStartRows(nPlaceLimit) : nullptr;
    double dLowestContextScore = 1.0;
    if (pStart) {
        if (!pStart->rows.empty())
            std::copy(pStart->rows.begin(), pStart->rows.end(),
                      pBar->AppendRows(static_cast<int>(pStart->rows.size())));
        dLowestContextScore = pStart->dLowestScore;
    } else {
        const std::span<const Candidate> cands(pCands, nCands);
        auto lowerById = [&](std::int32_t id) { return findId(pCands, nCands, id); };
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
        const std::size_t nSliceBegin = lowerById(filter.nFirst);
        const std::size_t nSliceEnd = lowerById(filter.nEnd);
        std::size_t nPunctIndex = cands.size();
        if (filter.PunctuationOutsideRange()) {
            const std::size_t i = lowerById(filter.nPunctuationId);
            if (i < cands.size() && cands[i].nWordId == filter.nPunctuationId) nPunctIndex = i;
        }
        const bool bPunctBefore = nPunctIndex < nSliceBegin;
        const bool bPunctAfter = nPunctIndex < cands.size() && nPunctIndex >= nSliceEnd;

        // Threshold: the weight of the TopLevelItems-th best passing candidate, the smallest of
        // the best ones kept in a min-heap.
        std::uint32_t nThresholdWeight = 0;
        {
            std::vector<std::uint32_t>& heap = scratch.selection;
            heap.clear();
            auto offer = [&](std::uint32_t w) TAVRIN_INLINE {
                if (heap.size() < nPlaceLimit) {
                    heap.push_back(w);
                    std::push_heap(heap.begin(), heap.end(), std::greater<std::uint32_t>());
                } else if (w > heap.front()) {
                    std::pop_heap(heap.begin(), heap.end(), std::greater<std::uint32_t>());
                    heap.back() = w;
                    std::push_heap(heap.begin(), heap.end(), std::greater<std::uint32_t>());
                }
            };
            if (bPunctBefore || bPunctAfter) offer(cands[nPunctIndex].nWeight);
            for (std::size_t i = nSliceBegin; i < nSliceEnd; ++i)
                offer(cands[i].nWeight);
            if (!heap.empty()) nThresholdWeight = heap.front();
        }
        const double dThreshold = std::max(line.Score(nThresholdWeight, pLog), kThresholdFloor);

        // Context rows, strongest kind first, each kind in ascending word id: score and classify
        // once, then place every row at its kind's offset.
        cache.EnsureShortWords(*this);
        const std::uint8_t* pShort = cache.shortWord.data();
        std::vector<CorrelationItem>& rows = scratch.rows;
        rows.resize(nSliceEnd - nSliceBegin + 1);
        CorrelationItem* pRows = rows.data();
        std::size_t nRows = 0;
        std::size_t nOfKind[3] = {0, 0, 0};
        // Kinds 0 to 2 mix unpredictably along the ids, so the classification is computed without
        // branches: every candidate is written, and kept by advancing the count.
        auto classify = [&](const Candidate& c) TAVRIN_INLINE {
            const std::int32_t id = c.nWordId;
            const std::uint32_t w = (id == nBoosted[0] || id == nBoosted[1]) ? nBoostWeight : c.nWeight;
            const double s = line.Score(w, pLog);
            const int nBelow = s >= dThreshold ? 0 : 1;
            const int nWeak = TenthsAtLeastOne(s) ? 0 : 1;
            const int nKind = nBelow + (nBelow & nWeak);
            const bool bEligible =
                (nKind < 2) | (filter.InRange(id) & (pShort[id] == 0)) | (id == filter.nPunctuationId);
            const bool bTake = bEligible & (id != nEos);
            pRows[nRows] = CorrelationItem{id, nKind, s};
            nRows += bTake ? 1 : 0;
            nOfKind[nKind] += bTake ? 1 : 0;
            dLowestContextScore = std::min(dLowestContextScore, bTake ? s : 1.0);
        };
        if (bPunctBefore) classify(cands[nPunctIndex]);
        for (std::size_t i = nSliceBegin; i < nSliceEnd; ++i)
            classify(cands[i]);
        if (bPunctAfter) classify(cands[nPunctIndex]);
        if (nRows) {
            CorrelationItem* pOut = pBar->AppendRows(static_cast<int>(nRows));
            // The strongest kind is rare; the other two alternate unpredictably, so their write
            // positions are chosen by arithmetic, kept in registers.
            CorrelationItem* pAt0 = pOut;
            CorrelationItem* pAt1 = pOut + nOfKind[0];
            CorrelationItem* pAt2 = pAt1 + nOfKind[1];
            for (std::size_t i = 0; i < nRows; ++i) {
                if (pRows[i].nKind == 0) {
                    *pAt0++ = pRows[i];
                    continue;
                }
                const std::ptrdiff_t nSecond = pRows[i].nKind - 1;
                pAt1[(pAt2 - pAt1) * nSecond] = pRows[i];
                pAt1 += 1 - nSecond;
                pAt2 += nSecond;
            }
        }
        if (bPureStart)
            cache.SetSentenceStartRows(nPlaceLimit, pBar->m_pItems.get(), nRows, dLowestContextScore);
    }
    if (pbFound) *pbFound = pBar->m_nItems > 0 ? 1 : 0;

    // Fill-up with the dictionary's words by frequency, below the weakest context row.
    if (pBar->m_nItems < kFillUpBelowRows) {
        // At most 14 context rows: they are what ContainsWord reports at this point.
        std::int32_t nExcluded[kFillUpBelowRows + 1];
        int nExcludedCount = 0;
        auto exclude = [&](std::int32_t id) { // insertion sort: few ids
            int j = nExcludedCount++;
            for (; j > 0 && nExcluded[j - 1] > id; --j)
                nExcluded[j] = nExcluded[j - 1];
            nExcluded[j] = id;
        };
        for (int i = 0; i < pBar->m_nItems && i < kFillUpBelowRows; ++i)
            exclude(pBar->m_pItems[i].nWordId);
        exclude(nEos);
        auto excluded = [&](std::int32_t id) {
            return std::binary_search(nExcluded, nExcluded + nExcludedCount, id);
        };
        // The words to collect as runs of ascending ids: the range between excluded ids, with
        // the punctuation word before or after it.
        struct Run {
            std::int32_t nFrom, nTo;
        };
        Run runs[kFillUpBelowRows + 4];
        int nRuns = 0;
        std::size_t nCollected = 0;
        auto addRun = [&](std::int32_t nFrom, std::int32_t nTo) {
            if (nFrom >= nTo) return;
            runs[nRuns++] = Run{nFrom, nTo};
            nCollected += static_cast<std::size_t>(nTo - nFrom);
        };
        const bool bPunct = filter.PunctuationOutsideRange() && !excluded(filter.nPunctuationId);
        if (bPunct && filter.nPunctuationId < filter.nFirst)
            addRun(filter.nPunctuationId, filter.nPunctuationId + 1);
        {
            std::int32_t id = filter.nFirst;
            for (int e = 0; e < nExcludedCount; ++e) {
                if (nExcluded[e] < id) continue;
                if (nExcluded[e] >= filter.nEnd) break;
                addRun(id, nExcluded[e]);
                id = nExcluded[e] + 1;
            }
            addRun(id, filter.nEnd);
        }
        if (bPunct && filter.nPunctuationId >= filter.nEnd)
            addRun(filter.nPunctuationId, filter.nPunctuationId + 1);

        if (nCollected > 0) {
            const std::size_t nPlace = std::min(nPlaceLimit, nCollected);
            CorrelationItem* pOut = pBar->AppendRows(static_cast<int>(nCollected));
            cache.EnsureCountRanks(*this);
            const std::uint32_t* pRank = cache.countRank.data();
            const std::uint32_t* pDistinct = cache.distinctCounts.data();
            const std::size_t nDistinct = cache.distinctCounts.size();
            // Every collected word's count is one of the distinct counts: a histogram over
            // them gives the minimum, maximum and the count at the threshold place, and each
            // distinct count is scored once.
            std::vector<std::uint32_t>& hist = scratch.histogram;
            if (hist.size() != nDistinct) hist.assign(nDistinct, 0);
            if (filter.nFirst == 0 && filter.nEnd == nWords) {
                // Every word but the excluded ones: the whole list's histogram, less those.
                std::copy(cache.fullHistogram.begin(), cache.fullHistogram.end(), hist.begin());
                for (int e = 0; e < nExcludedCount; ++e)
                    if ((e == 0 || nExcluded[e] != nExcluded[e - 1]) && validWord(nExcluded[e]))
                        --hist[pRank[nExcluded[e]]];
            } else {
                for (int r = 0; r < nRuns; ++r)
                    for (std::int32_t id = runs[r].nFrom; id < runs[r].nTo; ++id)
                        ++hist[pRank[id]];
            }
            std::size_t nMinRank = 0, nMaxRank = nDistinct - 1;
            while (!hist[nMinRank])
                ++nMinRank;
            while (!hist[nMaxRank])
                --nMaxRank;
            std::size_t nPlaceRank = nMaxRank;
            for (std::size_t nSeen = hist[nPlaceRank]; nSeen < nPlace;)
                nSeen += hist[--nPlaceRank];
            // Most words of a word list never occur in the corpus. With count 0 at the bottom of
            // the line every count would score alike and the fill-up would come in word order;
            // scored as count + 1, the counted words keep their frequency order above them.
            const std::uint32_t nShift = pDistinct[nMinRank] == 0 && pDistinct[nMaxRank] > 0 ? 1 : 0;
            const ScoreLine fill(pDistinct[nMinRank] + nShift, pDistinct[nMaxRank] + nShift, pLog);
            const double dFillThreshold =
                std::max(fill.Score(pDistinct[nPlaceRank] + nShift, pLog), kThresholdFloor);
            std::vector<Scratch::RankRow>& rankRows = scratch.rankRows;
            if (rankRows.size() < nDistinct) rankRows.resize(nDistinct);
            std::size_t nOfFillKind[6] = {0, 0, 0, 0, 0, 0};
            for (std::size_t r = nMinRank; r <= nMaxRank; ++r) {
                if (!hist[r]) continue;
                const double dScore = fill.Score(pDistinct[r] + nShift, pLog);
                const int nKind = dScore >= dFillThreshold ? 3 : TenthsAtLeastOne(dScore) ? 4 : 5;
                rankRows[r] = Scratch::RankRow{dScore * dLowestContextScore, nKind};
                nOfFillKind[nKind] += hist[r];
                hist[r] = 0;
            }
            // As with the context rows: the strongest kind is rare, the other two alternate.
            CorrelationItem* pAt3 = pOut;
            CorrelationItem* pAt4 = pOut + nOfFillKind[3];
            CorrelationItem* pAt5 = pAt4 + nOfFillKind[4];
            const Scratch::RankRow* pRankRows = rankRows.data();
            for (int r = 0; r < nRuns; ++r) {
                for (std::int32_t id = runs[r].nFrom; id < runs[r].nTo; ++id) {
                    const Scratch::RankRow& rr = pRankRows[pRank[id]];
                    if (rr.nKind == 3) {
                        *pAt3++ = CorrelationItem{id, 3, rr.dScore};
                        continue;
                    }
                    const std::ptrdiff_t nSecond = rr.nKind - 4;
                    pAt4[(pAt5 - pAt4) * nSecond] = CorrelationItem{id, rr.nKind, rr.dScore};
                    pAt4 += 1 - nSecond;
                    pAt5 += nSecond;
                }
            }
        }
    }

    pBar->UpdateScrollBars(false);
    pBar->SelectBestItem();
    pBar->InvalidateAll();
    return static_cast<int>(strPrefix.size());
}
