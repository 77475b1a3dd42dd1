// Decides which corpus sentences may enter a dictionary: only those whose every word the
// language's word list or Hunspell knows, so that no typo of the sources ever becomes a
// dictionary word (and so an accepted spelling and a suggestion).
#pragma once

#include "tavrindoc.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CHunspellChecker;

class CCorpusFilter {
public:
    // The word list's display forms (any case; compared in lower case) and, when given, the
    // Hunspell dictionary of the language (asked about the word as written).
    CCorpusFilter(std::int32_t nLanguage, const std::vector<std::string>& wordList,
                  const CHunspellChecker* pChecker);

    // Whether every word of the line is known; the first unknown word goes to pUnknown.
    // Punctuation tokens are no words.
    bool Accepts(const std::string& strLine, std::string* pUnknown = nullptr);

    // Whether the word list holds a word with this lower-case form.
    bool InWordList(const std::string& strLower) const { return m_wordList.count(strLower) != 0; }

    // Whether the lower-case word is in the word list or was a word of an accepted line.
    bool IsKnownWord(const std::string& strLower) const {
        return m_wordList.count(strLower) != 0 || m_accepted.count(strLower) != 0;
    }

private:
    bool IsKnown(const std::string& strToken, const std::string& strLower);

    CTavrinDoc m_lists; // the language's abbreviations and substitutions, as the merge uses them
    std::unordered_set<std::string> m_wordList;
    const CHunspellChecker* m_pChecker;
    std::unordered_map<std::string, bool> m_verdicts; // spelling -> Hunspell's answer
    std::unordered_set<std::string> m_accepted;       // lower-case words of accepted lines
    std::vector<std::string> m_lineWords;
};
