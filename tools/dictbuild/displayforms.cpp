#include "displayforms.h"

#include "text/charclass.h"
#include "text/tokenscanner.h"

namespace {

// A line whose letters are all capitals (two at least): a heading or a shout.
bool IsCapitalsLine(const std::string& s) {
    int nLetters = 0;
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (!IsLetter(c)) continue;
        if (!IsUpperChar(c)) return false;
        ++nLetters;
    }
    return nLetters >= 2;
}

// After these a capital letter tells nothing about the word: a new sentence may begin (after
// a colon often a quoted one).
bool EndsSentence(const std::string& token) {
    return token == "." || token == "!" || token == "?" || token == ":";
}

} // namespace

CDisplayForms::CDisplayForms(std::int32_t nLanguage) {
    m_lists.m_nLanguage = nLanguage;
    m_lists.LoadAbbreviations();
    m_lists.LoadSubstitutions();
}

void CDisplayForms::AddLine(const std::string& strLine) {
    if (IsCapitalsLine(strLine)) return;
    CTokenScanner scanner(strLine.c_str(), *m_lists.m_pAbbreviations, *m_lists.m_pSubstitutions);
    std::string token, lower;
    bool bLineBreak;
    bool bSentenceStart = true;
    while (scanner.Next(token, lower, bLineBreak)) {
        if (bLineBreak) bSentenceStart = true;
        if (token.empty()) continue; // a quote, substituted away
        if (token.size() == 1 && IsPunctuationToken(static_cast<unsigned char>(token[0]))) {
            if (EndsSentence(token)) bSentenceStart = true;
            continue;
        }
        if (!bSentenceStart) ++m_forms[lower][token];
        bSentenceStart = false;
    }
}

std::string CDisplayForms::Choose(const std::string& strLower) const {
    const auto it = m_forms.find(strLower);
    if (it == m_forms.end()) return strLower;
    const std::string* pBest = nullptr;
    std::int64_t nBest = 0;
    for (const auto& [form, n] : it->second) { // byte order: the first of equal counts stays
        if (n > nBest) {
            pBest = &form;
            nBest = n;
        }
    }
    return pBest ? *pBest : strLower;
}
