#include "displayforms.h"

#include "hunspellchecker.h"
#include "text/charclass.h"
#include "text/tokenscanner.h"

#include <algorithm>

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
    const bool bCapitals = IsCapitalsLine(strLine);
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
        FormCounts& counts = bCapitals ? m_capitalsForms : bSentenceStart ? m_startForms : m_forms;
        ++counts[lower][token];
        bSentenceStart = false;
    }
}

const std::string* CDisplayForms::Best(const FormCounts& counts, const std::string& strLower) {
    const auto it = counts.find(strLower);
    if (it == counts.end()) return nullptr;
    const std::string* pBest = nullptr;
    std::int64_t nBest = 0;
    for (const auto& [form, n] : it->second) { // byte order: the first of equal counts stays
        if (n > nBest) {
            pBest = &form;
            nBest = n;
        }
    }
    return pBest;
}

std::string CDisplayForms::Choose(const std::string& strLower, const CHunspellChecker* pChecker) const {
    if (const std::string* p = Best(m_forms, strLower)) return *p;
    // A sentence start says nothing about the first letter, but the letters after it keep
    // their case there: "n-Wert", "14-J\xE4hriger", "LibreOffice" as a sentence begins.
    if (const std::string* p = Best(m_startForms, strLower)) {
        std::string rest = *p;
        if (!rest.empty()) rest[0] = strLower[0];
        // With a capital first letter the word may still begin in lower case ("N-Wert").
        if (rest != strLower) return pChecker && rest != *p && pChecker->IsKnown(rest) ? rest : *p;
    }
    if (!pChecker || pChecker->IsKnown(strLower)) return strLower;
    // Lower case would be a spelling that nobody knows.
    if (const std::string* p = Best(m_startForms, strLower)) return *p;
    // A heading in capitals hides the case; a capital first letter is what a noun has.
    std::string capitalized = strLower;
    CapitalizeWords(capitalized);
    if (Best(m_capitalsForms, strLower) && pChecker->IsKnown(capitalized)) return capitalized;
    if (const std::string* p = Best(m_capitalsForms, strLower)) return *p;
    return strLower;
}

std::string CDisplayForms::ChooseListed(const std::string& strLower, const std::string& strListForm,
                                        const std::vector<std::string>& listForms) const {
    const auto it = m_forms.find(strLower);
    if (it == m_forms.end()) return strListForm;
    std::int64_t nAll = 0;
    for (const auto& [form, n] : it->second)
        nAll += n;
    const std::string* pBest = Best(m_forms, strLower);
    if (!pBest || *pBest == strListForm || nAll < 3) return strListForm;
    if (3 * it->second.at(*pBest) < 2 * nAll) return strListForm;
    if (std::find(listForms.begin(), listForms.end(), *pBest) != listForms.end()) return *pBest;
    std::string capitalized = strLower;
    CapitalizeWords(capitalized);
    if (m_lists.m_nLanguage == 0 && strListForm == strLower && *pBest == capitalized) return *pBest;
    return strListForm;
}

std::string CDisplayForms::LowerCaseSpelling(const std::string& strLower) const {
    const auto it = m_forms.find(strLower);
    if (it == m_forms.end()) return std::string();
    std::int64_t nAll = 0, nLower = 0, nBest = 0;
    const std::string* pBest = nullptr;
    for (const auto& [form, n] : it->second) { // byte order: the first of equal counts stays
        nAll += n;
        const auto c = form.empty() ? 0 : static_cast<unsigned char>(form[0]);
        if (!IsLetter(c) || IsUpperChar(c)) continue;
        nLower += n;
        if (n > nBest) {
            pBest = &form;
            nBest = n;
        }
    }
    return pBest && 3 * nLower >= nAll ? *pBest : std::string();
}
