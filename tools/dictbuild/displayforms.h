// The display form of a word that only the corpus supplies: the spelling it has inside
// running text. A sentence start or a heading in capitals says nothing about a word's case,
// so those occurrences do not count ("Unsurprisingly", "SUBSPECIES").
#pragma once

#include "tavrindoc.h"

#include <map>
#include <string>
#include <unordered_map>

class CHunspellChecker;

class CDisplayForms {
public:
    explicit CDisplayForms(std::int32_t nLanguage);

    // Counts the spellings of the words of one corpus line (one sentence or paragraph).
    void AddLine(const std::string& strLine);

    // The most frequent spelling of the lower-case word outside sentence starts and lines in
    // capitals (on equal counts the first in byte order); the lower-case word when it has none.
    // With a checker that rejects the lower-case word (a German noun seen only at sentence
    // starts), the most frequent spelling at sentence starts, else in lines in capitals.
    std::string Choose(const std::string& strLower, const CHunspellChecker* pChecker = nullptr) const;

private:
    using FormCounts = std::unordered_map<std::string, std::map<std::string, std::int64_t>>;
    static const std::string* Best(const FormCounts& counts, const std::string& strLower);

    CTavrinDoc m_lists;         // the language's abbreviations and substitutions, as the merge uses them
    FormCounts m_forms;         // inside sentences
    FormCounts m_startForms;    // at sentence starts
    FormCounts m_capitalsForms; // in lines in capitals
};
