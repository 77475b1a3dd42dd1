// The document: owns the word model of the loaded dictionary (word list, display forms,
// phonetic keys, corpus, counts, index, hyphenation patterns, language lists) and the
// dictionary's language, title, version and path.
//
// The operations of the word model live in source files of their own topic
// (loading, tokenizer, user dictionary, prediction, similar words, case, callbacks).
#pragma once

#include "charclass.h"
#include "dictwordlist.h"
#include "intarray.h"
#include "wordindex.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CHyphenPatterns;
class IProgressSink;
class CPhoneticBuckets;

// One word found by the phonetic neighbour search.
struct PhoneticNeighbour {
    std::int32_t nWordId;
    unsigned int nDistance; // edit distance between the keys
    std::uint32_t nRank;    // closeness first, corpus frequency second
};

// One spelling suggestion: the word and the text that replaces the misspelled one.
struct SpellingSuggestion {
    std::int32_t nWordId;
    std::string strText; // code page 1252
};

// A calendar date and time as stored in a dictionary file.
struct SYSTEMTIME {
    std::uint16_t wYear = 0;
    std::uint16_t wMonth = 0;
    std::uint16_t wDayOfWeek = 0;
    std::uint16_t wDay = 0;
    std::uint16_t wHour = 0;
    std::uint16_t wMinute = 0;
    std::uint16_t wSecond = 0;
    std::uint16_t wMilliseconds = 0;
};

// The sentence-boundary pseudo-word ("%$§end_of_sentence$§{}").
inline constexpr const char kEndOfSentenceWord[] = "%$\xA7" "end_of_sentence$\xA7{}";

class CTavrinDoc {
public:
    CTavrinDoc();
    virtual ~CTavrinDoc();
    CTavrinDoc(const CTavrinDoc&) = delete;
    CTavrinDoc& operator=(const CTavrinDoc&) = delete;

    // Word model, in declaration order.
    std::unique_ptr<std::set<std::string, DictLessCmp>> m_pAbbreviations;
    std::unique_ptr<std::map<std::string, std::string>> m_pSubstitutions;
    std::unique_ptr<CDictWordList> m_pWords;        // lower case, DictLess order; index = word id
    std::unique_ptr<CDictWordList> m_pDisplayWords; // display forms, parallel to m_pWords
    std::unique_ptr<CDictWordList> m_pPhoneticKeys; // parallel to m_pWords
    std::unique_ptr<CIntArray> m_pWordCounts;
    std::unique_ptr<CIntArray> m_pCorpus;
    std::unique_ptr<CWordIndex> m_pIndex;
    std::string m_strDictionaryPath; // UTF-8 file name; empty until the first selection
    std::int32_t m_nEndOfSentenceId = 0;
    std::string m_strLastSimilarKey;
    std::int32_t m_nDictionaryCorpusLength = -1;
    std::unique_ptr<std::map<std::int32_t, std::uint32_t>> m_pSentenceStarts;
    std::uint32_t m_nSentenceStartMin = 0;
    std::uint32_t m_nSentenceStartMax = 0;
    std::string m_strDictionaryTitle; // code page 1252
    std::int32_t m_nLanguage = 0;
    std::string m_strVersion; // code page 1252
    SYSTEMTIME m_timeCreated;
    std::unique_ptr<CHyphenPatterns> m_pHyphenator;

    // Similar words and spelling suggestions.
    std::vector<PhoneticNeighbour> FindPhoneticNeighbours(const std::string& strKey, unsigned int nBound);
    void ComputeSimilarWords(const char* pszText, int nCaret);
    std::vector<SpellingSuggestion> FindSpellingSuggestions(const std::string& strWord);
    int GetDisplayWord(int nWordId, std::string& strWord) const;
    // Case adjustment of the text from nStart onward; the text before it only gives the context.
    void AdjustCase(std::string& strText, int nStart);

    // Candidates grouped by first key byte and key length, built on the first search after
    // the lists changed.
    std::shared_ptr<CPhoneticBuckets> m_pPhoneticBuckets;
};
