// Writes dictionary files: the builder tool and the tests create every .dic through this
// class, so the files share the loader's order, case rules, tokenizer and scrambling.
#pragma once

#include "tavrindoc.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class IProgressSink;

// One hyphenation pattern: its letters and the value at each of its key length + 1 gaps.
struct DictPattern {
    std::string strKey;
    std::vector<std::int32_t> values;
};

// Where the counted blocks of a written file begin, for tests that damage files.
struct DictLayout {
    std::size_t nPatternCountOffset = 0;
    std::size_t nWordCountOffset = 0;
    std::size_t nCorpusCountOffset = 0;
};

class CDictWriter {
public:
    std::string m_strTitle;   // code page 1252
    std::string m_strVersion; // code page 1252
    std::int32_t m_nLanguage = 0;
    SYSTEMTIME m_timeCreated;
    // Display forms; their lower-case forms must be strictly ascending under DictLess.
    std::vector<std::string> m_words;
    // Word ids 0 .. m_words.size() - 1.
    std::vector<std::int32_t> m_corpus;
    std::vector<DictPattern> m_patterns;

    // Replaces the word list with the given display forms in any order: sorted by their
    // lower-case forms, empty ones dropped; of several forms with the same lower-case form
    // the all-lower-case one is kept, else the first given. Empties the corpus.
    void SetWords(std::vector<std::string> words);

    // Appends lines of running text to the corpus the way the user dictionary is merged:
    // tokenized with the language lists of m_nLanguage, words new to the list joining it
    // in order (display form: the spelling seen most inside sentences), the sentence
    // boundary word between lines and sentences (it joins the list when missing).
    void AddCorpusLines(const std::vector<std::string>& lines, IProgressSink* pProgress = nullptr);

    // Adds a pattern in Liang's notation (".ab1c", "a2b": digits between the letters);
    // a pattern whose letters are already present is merged, value by value, by maximum.
    // False for a text without letters or with a value that is not a single digit run.
    bool AddLiangPattern(std::string_view text);

    // Checks the order of the words, the ids of the corpus and the patterns; false with a
    // message (code page 1252) when something would give a file the loader refuses.
    bool Validate(std::string& strError) const;

    // The file's bytes, unchecked: tests build damaged files from them.
    std::string Serialize(DictLayout* pLayout = nullptr) const;

    // Validates and writes the file; an existing file is replaced only once the new one is
    // complete. False with a message on any failure.
    bool WriteFile(const std::string& strPath, std::string& strError) const;

private:
    // Key -> index in m_patterns, so that merging stays linear for large pattern sets;
    // rebuilt whenever m_patterns was changed directly.
    std::unordered_map<std::string, std::size_t> m_patternIndex;
};
