// Counts how each word of a merged text was spelled, so that a word new to the
// dictionary gets the spelling it usually has inside a sentence as its display form.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CCaseForms {
public:
    CCaseForms() = default;
    // One empty map per word id.
    explicit CCaseForms(std::size_t nWords) : m_forms(nWords) {}

    // Adds 1 (at a sentence start, where the case says little) or 10 to the spelling's weight.
    void AddOccurrence(std::int32_t nWordId, const std::string& strSpelling, bool bSentenceStart);

    // The spelling with the highest weight; on equal weights the first in plain byte
    // order; empty when none was recorded.
    std::string GetPreferredForm(std::int32_t nWordId) const;

    std::vector<std::map<std::string, std::int32_t>> m_forms;
};
