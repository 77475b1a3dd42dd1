// The display form of a word that only the corpus supplies: the spelling it has inside
// running text. A sentence start or a heading in capitals says nothing about a word's case,
// so those occurrences do not count ("Unsurprisingly", "SUBSPECIES").
#pragma once

#include "tavrindoc.h"

#include <map>
#include <string>
#include <unordered_map>

class CDisplayForms {
public:
    explicit CDisplayForms(std::int32_t nLanguage);

    // Counts the spellings of the words of one corpus line (one sentence or paragraph).
    void AddLine(const std::string& strLine);

    // The most frequent spelling of the lower-case word outside sentence starts and lines in
    // capitals (on equal counts the first in byte order); the lower-case word when it has none.
    std::string Choose(const std::string& strLower) const;

private:
    CTavrinDoc m_lists; // the language's abbreviations and substitutions, as the merge uses them
    std::unordered_map<std::string, std::map<std::string, std::int64_t>> m_forms;
};
