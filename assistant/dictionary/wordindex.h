// Inverted index from word id to the corpus positions that hold it.
// The positions of word w are m_pPositions[m_pOffsets[w] .. m_pOffsets[w] + count[w]),
// count[w] being the word's value in the word counts; ascending within a word.
#pragma once

#include <cstdint>
#include <memory>

class CWordIndex {
public:
    virtual ~CWordIndex() = default;

    // Frees the old arrays; one offset and one (zeroed) fill counter per word, one slot per position.
    void Allocate(std::int32_t nWords, std::int32_t nPositions) {
        m_pOffsets = std::make_unique<std::int32_t[]>(static_cast<std::size_t>(nWords > 0 ? nWords : 0));
        m_pFill = std::make_unique<std::int32_t[]>(static_cast<std::size_t>(nWords > 0 ? nWords : 0));
        m_pPositions =
            std::make_unique_for_overwrite<std::int32_t[]>(static_cast<std::size_t>(nPositions > 0 ? nPositions : 0));
        m_nWords = nWords > 0 ? nWords : 0;
        m_nPositions = nPositions > 0 ? nPositions : 0;
    }

    std::unique_ptr<std::int32_t[]> m_pOffsets;
    std::unique_ptr<std::int32_t[]> m_pPositions;
    std::unique_ptr<std::int32_t[]> m_pFill; // only while building
    std::int32_t m_nWords = 0;
    std::int32_t m_nPositions = 0;
};
