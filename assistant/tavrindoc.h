// The document: owns the word model of the loaded dictionary (word list, display forms,
// phonetic keys, corpus, counts, index, hyphenation patterns, language lists) and the
// dictionary's language, title, version and path.
//
// The operations of the word model live in source files of their own topic
// (loading, tokenizer, user dictionary, prediction, similar words, case, callbacks).
#pragma once

#include "dictionary/dictwordlist.h"
#include "dictionary/intarray.h"
#include "dictionary/wordindex.h"
#include "text/charclass.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CCaseForms;
class CHyphenPatterns;
class IProgressSink;
class CPhoneticBuckets;
class CPredictionCache;

// Part of the progress display's range that one step of a long operation moves through.
struct ProgressSpan {
    IProgressSink* pSink = nullptr;
    int nFrom = 0;
    int nTo = 0;
    // Reports that nDone of nTotal units are done; cheap enough to call often.
    void Report(std::size_t nDone, std::size_t nTotal) const;
};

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

// Why the last dictionary load was refused.
enum class DictLoadError {
    None,
    CannotOpen,     // missing, unreadable
    NotRegularFile, // a folder, pipe or device
    NotADictionary, // too short for the identification, or another magic number
    WrongVersion,   // a format version this program cannot read
    Damaged,        // counts, lengths, ids or word order that do not fit
    TrailingData,   // bytes after the end that the sections give
    TooLarge,       // the user dictionary makes the corpus too long
};

// The sentence-boundary pseudo-word ("%$§end_of_sentence$§{}").
inline constexpr const char kEndOfSentenceWord[] = "%$\xA7" "end_of_sentence$\xA7{}";

class CTavrinDoc {
public:
    CTavrinDoc();
    virtual ~CTavrinDoc();
    CTavrinDoc(const CTavrinDoc&) = delete;
    CTavrinDoc& operator=(const CTavrinDoc&) = delete;

    // Loading (tavrindocload.cpp). LoadDictionary replaces the whole word model with the
    // file's and the user dictionary of its language; it returns false, with the model
    // untouched, when the file cannot be read or is damaged, and then leaves the reason in
    // m_nLoadError and a German message naming the file in m_strLoadError.
    bool LoadDictionary(const std::string& strPath);
    // Makes the path the current dictionary (force: reload even when it is the current
    // one). Returns whether the file was loaded; only then is the path recorded.
    bool SelectDictionary(const std::string& strPath, bool bForce);
    // The load itself; LoadDictionary records its result.
    DictLoadError LoadDictionaryFile(const std::string& strPath);

    // Tokenizer and language lists (tavrindocparse.cpp). Appends the ids of the text's
    // tokens (-1 for a token not in the word list; the sentence-boundary id between
    // sentences); with pCaseForms, counts the spelling of every token found. With pProgress,
    // a long text moves the progress display through the span as it is read.
    void ParseTextToWordIds(const char* pText, std::vector<std::int32_t>& ids, CCaseForms* pCaseForms,
                            const ProgressSpan* pProgress = nullptr) const;
    void LoadAbbreviations();
    void LoadSubstitutions();

    // User-dictionary merge (tavrindocmerge.cpp): the text's new words join the word list,
    // the corpus ids are renumbered and the text's ids are appended to the corpus.
    void AddTextToDictionary(const char* pText, IProgressSink* pStatusBar);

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

    // The reason of the last refused load; None and empty after a successful one.
    DictLoadError m_nLoadError = DictLoadError::None;
    std::string m_strLoadError; // code page 1252, for the user

    // Prediction (prediction.cpp): ranks the words that follow (direction 1) or precede
    // (direction 0) the words around the caret and writes them into that word bar. Returns
    // the length of the typed prefix; pbFound, when given, tells whether the context gave rows.
    // Direction 1 writes zero bytes into the text (at the caret and before the current word).
    int ComputeContextWords(char* pszText, int nCaret, int nDirection, int* pbFound = nullptr);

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

    // Tables the prediction derives from the word model on first use; dropped whenever the
    // model is replaced.
    std::shared_ptr<CPredictionCache> m_pPredictionCache;
};
