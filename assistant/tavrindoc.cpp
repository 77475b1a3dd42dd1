/*
 * Builds the document with every word-model container allocated but empty, and loads the language
 * lists for the starting language before any dictionary exists.
 */
#include "tavrindoc.h"

#include "hyphenation/hyphenpatterns.h"

CTavrinDoc::CTavrinDoc()
    : m_pAbbreviations(std::make_unique<std::set<std::string, DictLessCmp>>()),
      m_pSubstitutions(std::make_unique<std::map<std::string, std::string>>()),
      m_pWords(std::make_unique<CDictWordList>()), m_pDisplayWords(std::make_unique<CDictWordList>()),
      m_pPhoneticKeys(std::make_unique<CDictWordList>()), m_pWordCounts(std::make_unique<CIntArray>()),
      m_pCorpus(std::make_unique<CIntArray>()), m_pIndex(std::make_unique<CWordIndex>()) {
    // The tokenizer works before any dictionary is loaded, with the German lists.
    LoadAbbreviations();
    LoadSubstitutions();
}

// Defined here, after the hyphenation header, because destroying the m_pHyphenator unique_ptr
// needs the complete CHyphenPatterns type.
CTavrinDoc::~CTavrinDoc() = default;
