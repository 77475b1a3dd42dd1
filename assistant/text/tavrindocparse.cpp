// The tokenizer and the language lists it uses.
#include "assistanthooks.h"
#include "tavrindoc.h"
#include "text/caseforms.h"
#include "text/languagelists.h"
#include "text/tokenscanner.h"
#include "text/utilities.h"

#include <algorithm>
#include <cstring>

namespace {

// Resource ids of the language lists; every language value outside 1..4 uses German's.
int AbbreviationResource(std::int32_t nLanguage) {
    switch (nLanguage) {
    case 1:
        return 140;
    case 2:
        return 141;
    case 3:
        return 142;
    case 4:
        return 143;
    default:
        return 138;
    }
}

int SubstitutionResource(std::int32_t nLanguage) {
    switch (nLanguage) {
    case 1:
        return 139;
    case 2:
        return 144;
    case 3:
        return 145;
    case 4:
        return 146;
    default:
        return 137;
    }
}

} // namespace

void ProgressSpan::Report(std::size_t nDone, std::size_t nTotal) const {
    if (!pSink || nTotal == 0) return;
    const double f = static_cast<double>(std::min(nDone, nTotal)) / static_cast<double>(nTotal);
    pSink->SetProgressPos(nFrom + static_cast<int>((nTo - nFrom) * f));
}

void CTavrinDoc::ParseTextToWordIds(const char* pText, std::vector<std::int32_t>& ids, CCaseForms* pCaseForms,
                                    const ProgressSpan* pProgress) const {
    const std::vector<std::string>& words = m_pWords->m_words;
    std::int32_t nBoundary = 0;
    if (std::size_t i = FindDictWord(words, kEndOfSentenceWord); i < words.size())
        nBoundary = static_cast<std::int32_t>(i);

    constexpr std::size_t kReportEvery = 64 * 1024;
    const std::size_t nLength = pProgress ? std::strlen(pText) : 0;
    std::size_t nNextReport = kReportEvery;

    CTokenScanner scanner(pText, *m_pAbbreviations, *m_pSubstitutions);
    bool bSentenceStart = true;
    bool bLineBreak;
    std::string token, lower;
    while (scanner.Next(token, lower, bLineBreak)) {
        if (pProgress && scanner.Position() >= nNextReport) {
            pProgress->Report(scanner.Position(), nLength);
            nNextReport = scanner.Position() + kReportEvery;
        }
        if (bLineBreak) bSentenceStart = true;
        // A boundary goes before the first token after it, never at the start of the sequence.
        if (bSentenceStart && !ids.empty()) ids.push_back(nBoundary);

        if (const std::size_t i = FindDictWord(words, lower); i < words.size()) {
            const auto id = static_cast<std::int32_t>(i);
            ids.push_back(id);
            if (pCaseForms) pCaseForms->AddOccurrence(id, token, bSentenceStart);
        } else if (!token.empty()) {
            ids.push_back(-1); // a token substituted to nothing leaves no trace
        }

        // Only a full stop starts a sentence; other punctuation leaves the state alone, and
        // an abbreviation with its dot is a word.
        if (token == ".")
            bSentenceStart = true;
        else if (!(token.size() == 1 && IsPunctuationToken(static_cast<unsigned char>(token[0]))))
            bSentenceStart = false;
    }
}

void ParseAbbreviationList(const char* pText, std::set<std::string, DictLessCmp>& abbreviations) {
    const auto* t = reinterpret_cast<const unsigned char*>(pText);
    std::size_t p = 0;
    while (t[p]) {
        if (!IsWordChar(t[p])) {
            ++p;
            continue;
        }
        const std::size_t s = p;
        // Unlike the tokenizer, an apostrophe does not continue an entry here.
        while (IsWordChar(t[p]) || ((t[p] == '.' || t[p] == ':') && IsWordChar(t[p + 1])))
            ++p;
        std::string entry(pText + s, p - s);
        MakeLowerWord(entry);
        abbreviations.insert(std::move(entry));
        if (t[p]) ++p; // the byte that ended the entry
    }
}

void ParseSubstitutionList(const char* t, std::map<std::string, std::string>& substitutions) {
    std::size_t p = 0;
    for (;;) {
        while (t[p] == '\r' || t[p] == '\n')
            ++p;
        if (!t[p]) return;
        const std::size_t k = p;
        while (t[p] && t[p] != '\t' && t[p] != '\r' && t[p] != '\n')
            ++p;
        std::string key(t + k, p - k);
        if (!t[p]) return; // a last line of only a key, without a line end, is not read
        if (t[p] == '\t') ++p;
        const std::size_t v = p;
        while (t[p] && t[p] != '\r' && t[p] != '\n')
            ++p;
        std::string value(t + v, p - v);
        MakeLowerWord(key);
        MakeLowerWord(value);
        if (!key.empty()) substitutions.emplace(std::move(key), std::move(value));
    }
}

void CTavrinDoc::LoadAbbreviations() {
    m_pAbbreviations = std::make_unique<std::set<std::string, DictLessCmp>>();
    if (std::unique_ptr<char[]> text = LoadTextDocumentResource(AbbreviationResource(m_nLanguage)))
        ParseAbbreviationList(text.get(), *m_pAbbreviations);
}

void CTavrinDoc::LoadSubstitutions() {
    m_pSubstitutions = std::make_unique<std::map<std::string, std::string>>();
    if (std::unique_ptr<char[]> text = LoadTextDocumentResource(SubstitutionResource(m_nLanguage)))
        ParseSubstitutionList(text.get(), *m_pSubstitutions);
}
