/*
 * Accumulates weights per word id and spelling, then picks the heaviest spelling of a word.
 */
#include "text/caseforms.h"

void CCaseForms::AddOccurrence(std::int32_t nWordId, const std::string& strSpelling, bool bSentenceStart) {
    // The id must be below the size given to the constructor; a new spelling starts at zero
    // weight, so two mid-sentence uses (20) outweigh three sentence-start ones (3).
    m_forms[static_cast<std::size_t>(nWordId)][strSpelling] += bSentenceStart ? 1 : 10;
}

std::string CCaseForms::GetPreferredForm(std::int32_t nWordId) const {
    const auto& forms = m_forms[static_cast<std::size_t>(nWordId)];
    const std::string* pBest = nullptr;
    std::int32_t nBest = 0;
    for (const auto& [spelling, weight] : forms) { // byte order: the first of equal weights stays
        if (!pBest || weight > nBest) {
            pBest = &spelling;
            nBest = weight;
        }
    }
    return pBest ? *pBest : std::string();
}
