#include "spelling/spellcallbacks.h"

#include "assistanthooks.h"
#include "spelling/wordcheck.h"
#include "tavrinappstate.h"
#include "tavrindoc.h"
#include "text/charclass.h"

#include <string>
#include <type_traits>

static_assert(std::is_same_v<decltype(&StParseLine), StParseLineProc>);
static_assert(std::is_same_v<decltype(&SpellWord), SpellWordProc>);
static_assert(std::is_same_v<decltype(&StClearHist), StClearHistProc>);
static_assert(std::is_same_v<decltype(&StResetUserDict), StResetUserDictProc>);
static_assert(std::is_same_v<decltype(&StSetDictName), StSetDictNameProc>);
static_assert(std::is_same_v<decltype(&ToSpellHist), ToSpellHistProc>);
static_assert(std::is_same_v<decltype(&ToUserDict), ToUserDictProc>);
static_assert(std::is_same_v<decltype(&DashesSetLanguage), DashesSetLanguageProc>);

namespace {

constexpr unsigned char kOptionalHyphen = 6;     // part of a word
constexpr unsigned char kNonBreakingHyphen = 23; // read as '-'

// The document whose word list answers the engine: main frame, its editor view, the
// view's document with a word list. Null when any of them is missing.
const CTavrinDoc* ReachWordModel() {
    IAssistantFrame* pFrame = GetAssistantFrame();
    if (!pFrame) return nullptr;
    IEditorHooks* pView = pFrame->GetEditorView();
    if (!pView) return nullptr;
    const CTavrinDoc* pDoc = pView->GetDocument();
    if (!pDoc || !pDoc->m_pWords) return nullptr;
    return pDoc;
}

// Whether the word collected so far, lower-cased, is an abbreviation of the document's
// language, so that the '.' after it belongs to the word.
bool IsAbbreviation(const unsigned char* pWord, std::int32_t nLength) {
    const CTavrinDoc* pDoc = ReachWordModel();
    if (!pDoc || !pDoc->m_pAbbreviations) return false;
    std::string strLower(reinterpret_cast<const char*>(pWord), static_cast<std::size_t>(nLength));
    MakeLowerWord(strLower);
    return pDoc->m_pAbbreviations->count(strLower) != 0;
}

} // namespace

std::int32_t SpellWord(const unsigned char* pWord, std::uint32_t /*nLength*/, void* /*hWnd*/,
                       StrStResult* pResult) {
    const CTavrinDoc* pDoc = ReachWordModel();
    if (!pDoc) {
        // Without a dictionary every word is accepted.
        if (pResult) pResult->srStatus = 16;
        return 1;
    }
    if (pResult) pResult->srStatus = 0;

    // The optional hyphens the user placed are not part of the spelling.
    std::string strWord;
    if (pWord) {
        for (const unsigned char* p = pWord; *p; ++p) {
            if (*p != kOptionalHyphen) strWord.push_back(static_cast<char>(*p));
        }
    }
    if (strWord.size() <= 1) return 1;

    // Signs alone ("--", "/") are no word to check.
    if (!HasLetterOrDigit(strWord)) return 1;

    std::string strLower = strWord;
    MakeLowerWord(strLower);
    if (ContainsDigit(strLower)) return 1;

    CTavrinAppState& app = GetTavrinApp();
    if (!app.m_mapIgnoredWords.empty() && app.IsIgnoredWord(strLower)) return 1;

    if (IsKnownWordAsWritten(*pDoc, strLower, strWord)) return 1;

    // The second checker is slow (it may even have to be started), so it is asked only
    // after the dictionary has rejected the whole word, and never about compound parts.
    if (app.m_bUseWinWordSpellChecker && app.WordCheckSpelling(strWord, pDoc->m_nLanguage) != 0) return 1;

    return IsMadeOfKnownWords(*pDoc, strLower) ? 1 : 0;
}

std::int32_t StParseLine(const unsigned char* pLine, unsigned char* pWord, std::int32_t* pStart,
                         std::int32_t* pPos, std::int32_t nEnd) {
    if (!pPos) return 0;
    std::int32_t p = *pPos < 0 ? 0 : *pPos;
    // Without a line or a buffer there is nothing to read or nowhere to write.
    if (!pLine || !pWord) nEnd = p;

    while (p < nEnd && !IsWordChar(pLine[p]))
        ++p;
    if (pStart) *pStart = p;

    // The engine's buffer holds the rest of the line and a terminating zero; every byte
    // written here moves p on by one, so the word never outgrows it.
    std::int32_t n = 0;
    while (p < nEnd) {
        const unsigned char b = pLine[p];
        if (IsWordChar(b) || b == kOptionalHyphen) {
            pWord[n++] = b;
        } else if (IsWordJoinChar(b) && p < nEnd - 1 && IsWordChar(pLine[p + 1])) {
            pWord[n++] = b;
        } else if (b == kNonBreakingHyphen) {
            pWord[n++] = '-';
        } else if (b == '.' && IsAbbreviation(pWord, n)) {
            pWord[n++] = b;
        } else {
            break;
        }
        ++p;
    }
    if (pWord) pWord[n] = 0;
    *pPos = p;
    return n;
}

// The engine's own history and user dictionary are not used: the program keeps its words
// in the dictionary and in the list of ignored words.
std::int32_t StClearHist() {
    return 0;
}
std::int32_t StResetUserDict(const char* /*pFirst*/, const char* /*pSecond*/) {
    return 0;
}
std::int32_t StSetDictName(const char* /*pName*/) {
    return 0;
}
std::int32_t ToSpellHist(const char* /*pWord*/, char /*cAction*/, const char* /*pReplacement*/) {
    return 0;
}
std::int32_t ToUserDict(const char* /*pWord*/) {
    return 0;
}

// Hyphenation follows the dictionary's language, not the one the engine announces.
DASHES_RESULT DashesSetLanguage(std::int16_t /*nLanguage*/) {
    return DASHES_RESULT_OK;
}
