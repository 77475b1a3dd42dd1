#include "corpusfilter.h"

#include "hunspellchecker.h"
#include "text/charclass.h"
#include "text/tokenscanner.h"

CCorpusFilter::CCorpusFilter(std::int32_t nLanguage, const std::vector<std::string>& wordList,
                             const CHunspellChecker* pChecker)
    : m_pChecker(pChecker) {
    m_lists.m_nLanguage = nLanguage;
    m_lists.LoadAbbreviations();
    m_lists.LoadSubstitutions();
    m_wordList.reserve(wordList.size());
    for (std::string w : wordList) {
        MakeLowerWord(w);
        m_wordList.insert(std::move(w));
    }
}

bool CCorpusFilter::IsKnown(const std::string& strToken, const std::string& strLower) {
    if (m_wordList.count(strLower)) return true;
    if (!m_pChecker) return false;
    auto it = m_verdicts.find(strToken);
    if (it == m_verdicts.end()) it = m_verdicts.emplace(strToken, m_pChecker->IsKnown(strToken)).first;
    return it->second;
}

bool CCorpusFilter::Accepts(const std::string& strLine, std::string* pUnknown) {
    CTokenScanner scanner(strLine.c_str(), *m_lists.m_pAbbreviations, *m_lists.m_pSubstitutions);
    std::string token, lower;
    bool bLineBreak;
    m_lineWords.clear();
    while (scanner.Next(token, lower, bLineBreak)) {
        // Quotes are substituted away (an empty token); punctuation is no word.
        if (token.empty() || (token.size() == 1 && IsPunctuationToken(static_cast<unsigned char>(token[0]))))
            continue;
        if (!IsKnown(token, lower)) {
            if (pUnknown) *pUnknown = token;
            return false;
        }
        m_lineWords.push_back(lower);
    }
    for (std::string& w : m_lineWords)
        if (!m_wordList.count(w)) m_accepted.insert(std::move(w));
    return true;
}
