// The display form of a word that only the corpus supplies: the spelling it has inside
// running text. A sentence start or a heading in capitals says nothing about a word's case,
// so those occurrences do not count ("Unsurprisingly", "SUBSPECIES").
#pragma once

#include "tavrindoc.h"

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

class CHunspellChecker;

class CDisplayForms {
public:
    explicit CDisplayForms(std::int32_t nLanguage);

    // Counts the spellings of the words of one corpus line (one sentence or paragraph).
    void AddLine(const std::string& strLine);

    // The most frequent spelling of the lower-case word outside sentence starts and lines in
    // capitals (on equal counts the first in byte order); else its most frequent spelling at
    // sentence starts when that has capitals after its first letter ("14-J\xE4hriger") or a
    // first letter in lower case ("n-Wert"); else the lower-case word.
    // With a checker that rejects the lower-case word (a German noun seen only at sentence
    // starts), the most frequent spelling at sentence starts, else in lines in capitals.
    std::string Choose(const std::string& strLower, const CHunspellChecker* pChecker = nullptr) const;

    // The display form of a word of the word list, strListForm being the list's own choice
    // among its spellings listForms: another of listForms when running text mostly writes it
    // so. In German also the capitalized form of a word the list has in lower case only, when
    // running text mostly writes it with a capital: a noun the list knows only as the verb or
    // preposition of the same letters ("Zeit", "Dank", "Liste"). "Mostly" is two thirds of at
    // least three occurrences inside sentences.
    std::string ChooseListed(const std::string& strLower, const std::string& strListForm,
                             const std::vector<std::string>& listForms) const;

    // The spelling with a lower-case first letter that running text uses most for the
    // lower-case word, when at least a third of its occurrences inside sentences begin in
    // lower case; else empty. Outside German a display form with a capital makes the word
    // correct only with its capital, so "timeout" beside "Timeout" keeps a lower-case form.
    std::string LowerCaseSpelling(const std::string& strLower) const;

private:
    using FormCounts = std::unordered_map<std::string, std::map<std::string, std::int64_t>>;
    static const std::string* Best(const FormCounts& counts, const std::string& strLower);

    CTavrinDoc m_lists;         // the language's abbreviations and substitutions, as the merge uses them
    FormCounts m_forms;         // inside sentences
    FormCounts m_startForms;    // at sentence starts
    FormCounts m_capitalsForms; // in lines in capitals
};
