/*
 * Keeps the shared application state: per-language user-dictionary paths, the words ignored this
 * run, and which state object GetTavrinApp returns, where one installed by SetTavrinApp wins over
 * a static default.
 */
#include "tavrinappstate.h"

namespace {
CTavrinAppState* g_pApp = nullptr;
}

CTavrinAppState::CTavrinAppState() = default;

CTavrinAppState::~CTavrinAppState() {
    ShutDownWordApplication();
    // Clears the global only while it still points here, so destroying a replaced state leaves its
    // successor installed.
    if (g_pApp == this) g_pApp = nullptr;
}

const std::string& CTavrinAppState::UserWordsFileName(int nLanguage) const {
    static const std::string none;
    switch (nLanguage) {
    case 0: return m_strUserWordsFileNameGer;
    case 1: return m_strUserWordsFileNameEng;
    case 2: return m_strUserWordsFileNameFren;
    case 3: return m_strUserWordsFileNameItal;
    case 4: return m_strUserWordsFileNameSpan;
    default: return none;
    }
}

bool CTavrinAppState::IsIgnoredWord(const std::string& strWord) const {
    return m_mapIgnoredWords.find(strWord) != m_mapIgnoredWords.end();
}

void CTavrinAppState::AddToIgnoreList(const std::string& strWord) {
    // emplace keeps an existing entry, so a word added twice stays one entry.
    m_mapIgnoredWords.emplace(strWord, 1);
}

void CTavrinAppState::ClearIgnoreList() {
    m_mapIgnoredWords.clear();
}

CTavrinAppState& GetTavrinApp() {
    static CTavrinAppState defaultApp;
    return g_pApp ? *g_pApp : defaultApp;
}

void SetTavrinApp(CTavrinAppState* pApp) { g_pApp = pApp; }
