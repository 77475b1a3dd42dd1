// Counts where a corpus's sentence boundaries stand. The word model proposes the words that
// start sentences after every word a boundary follows anywhere in the corpus, so a boundary
// belongs after ".", "!" or "?" only, and a sentence starts with a word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct BoundaryCounts {
    std::size_t nBoundaries = 0;
    std::size_t nAfterWord = 0;        // boundaries that follow a word
    std::size_t nAfterOther = 0;       // boundaries that follow other punctuation than . ! ?
    std::size_t nPunctuationStart = 0; // sentences (the first one too) that start with punctuation
};

// words are the dictionary's words (any case), corpus its ids, nBoundary the boundary's id.
BoundaryCounts CountBoundaries(const std::vector<std::string>& words, const std::int32_t* pCorpus,
                               std::size_t nCorpus, std::int32_t nBoundary);

// "sentence boundaries: N, after a word: A, after , ; : and the like: B; sentences that start
// with punctuation: P"
std::string DescribeBoundaries(const BoundaryCounts& counts);
