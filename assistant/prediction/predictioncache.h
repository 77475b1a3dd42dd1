// Tables that the context prediction derives from one word model and keeps until the model
// changes: the corpus counts as ranks of their distinct values (for the frequency fill-up),
// which words are shorter than two characters, the followers of the sentence boundary, the
// rows of a text start as they were placed, and for the most frequent words the neighbours of
// all their places.
//
// A frequent word occurs hundreds of thousands of times; visiting every place on every
// keystroke costs tens of milliseconds of scattered corpus reads. A place weighs exactly 1
// (2 in the user text) unless the context word next to it matches, so the summed weights are
// the neighbour sums gathered once here, corrected on each call by the few places where the
// context matches (grouped here by that context word).
//
// The document drops the cache whenever its word model is replaced (dictionary load, user
// dictionary merge); the cache also checks that the lists it was made from are still the
// document's.
#pragma once

#include "prediction/correlationlist.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class CTavrinDoc;

// Builds what the prediction keeps per word model, with the working arrays sized for it, so
// that the first keystroke after a dictionary load costs what any other does. The loader calls
// it once the index is complete.
void PreparePrediction(CTavrinDoc& doc);

struct PredictionCandidate {
    std::int32_t nWordId;
    std::uint32_t nWeight;
};

// The places of one frequent word, seen from one direction (following or preceding words).
// A place whose context-side word does not match weighs 1 in the dictionary text and 2 in
// the user text; these base weights are summed here once.
struct AnchorTable {
    // Distinct neighbours (the candidates) of the places, ascending, each with the sum of the
    // base weights of its places; its first place and that place's base weight; the largest
    // sum; how many neighbours have a first place in the dictionary text.
    std::vector<PredictionCandidate> neighbours;
    std::vector<std::int32_t> neighbourFirstPlace;
    std::vector<std::uint8_t> neighbourFirstWeight;
    std::uint32_t nMaxSum = 0;
    std::size_t nFirstInDictionary = 0;
    // The same places grouped by the word on the context side (the word before the place for
    // following words, after it for preceding words): distinct words ascending, offsets into
    // contextPlaces (one more than words), places ascending within a word.
    std::vector<std::int32_t> contextIds;
    std::vector<std::uint32_t> contextStart;
    std::vector<std::int32_t> contextPlaces;
    std::uint64_t nLastUse = 0;

    std::size_t Bytes() const;
};

class CPredictionCache {
public:
    // Words at least this frequent get an anchor table when first used.
    static constexpr std::int32_t kMinAnchorCount = 4096;
    // Anchor tables beyond this many bytes in all: the least recently used ones go.
    static constexpr std::size_t kAnchorBudget = std::size_t{48} << 20;

    explicit CPredictionCache(const CTavrinDoc& doc);
    ~CPredictionCache();
    bool IsBuiltFrom(const CTavrinDoc& doc) const;

    // Ranks of the corpus counts: rank[id] indexes distinctCounts (ascending).
    void EnsureCountRanks(const CTavrinDoc& doc);
    std::vector<std::uint32_t> countRank;
    std::vector<std::uint32_t> distinctCounts;
    std::vector<std::uint32_t> fullHistogram; // how many words have each distinct count

    // Per word whether it has fewer than two characters.
    void EnsureShortWords(const CTavrinDoc& doc);
    std::vector<std::uint8_t> shortWord;

    // The followers of the sentence boundary with the number of boundaries each follows,
    // ascending, as a walk over the boundary's places sums them.
    const std::vector<PredictionCandidate>& SentenceFollowers(const CTavrinDoc& doc);

    // The cached sentence-start map of the document as an ascending array, without ids
    // outside the word list.
    const std::vector<PredictionCandidate>& SentenceStartMirror(const CTavrinDoc& doc, std::int32_t nWords);
    void SetSentenceStartMirror(const CTavrinDoc& doc, const std::vector<PredictionCandidate>& entries);

    // The context rows of the pure sentence-start case (no context words, no prefix) as they
    // were placed for a place limit, with the lowest score among them: null unless stored for
    // that limit since the sentence-start map was last mirrored. Either direction gives the
    // same rows there, so one copy serves both.
    struct StartRows {
        std::size_t nPlaceLimit = 0;
        std::vector<CorrelationItem> rows;
        double dLowestScore = 1.0;
    };
    const StartRows* SentenceStartRows(std::size_t nPlaceLimit) const;
    void SetSentenceStartRows(std::size_t nPlaceLimit, const CorrelationItem* pRows, std::size_t nRows,
                              double dLowestScore);

    // The anchor table of a word for a direction, built on first use; null when the word is
    // not frequent enough or its places are not in ascending order.
    const AnchorTable* Anchor(const CTavrinDoc& doc, std::int32_t nAnchor, bool bFollowing);

    // Builds every table now: the count ranks, the short words, the sentence followers and
    // the anchor tables of all frequent words (the most frequent built last, so that they are
    // the ones kept should the budget not hold them all).
    void BuildAll(const CTavrinDoc& doc);

    // Bytes held by all tables.
    std::size_t Bytes() const;

private:
    std::uint64_t m_nFingerprint;
    bool m_bFollowersBuilt = false;
    std::vector<PredictionCandidate> m_followers;
    const void* m_pMirroredMap = nullptr;
    std::size_t m_nMirroredSize = 0;
    std::uint32_t m_nMirroredMin = 0, m_nMirroredMax = 0;
    std::vector<PredictionCandidate> m_mirror;
    bool m_bStartRowsValid = false; // cleared whenever the mirror is rebuilt or replaced
    StartRows m_startRows;
    std::unordered_map<std::int64_t, std::unique_ptr<AnchorTable>> m_anchors;
    std::size_t m_nAnchorBytes = 0;
    std::uint64_t m_nUseClock = 0;

    // Working arrays of the anchor-table build, indexed by word id or by place; kept over all
    // the tables that BuildAll makes, so that each table costs its places, not the word list.
    struct AnchorWork;
    std::unique_ptr<AnchorWork> m_pWork;

    static std::uint64_t Fingerprint(const CTavrinDoc& doc);
    bool BuildAnchors(const CTavrinDoc& doc, std::int32_t nAnchor, AnchorTable& following,
                      AnchorTable& preceding);
};
