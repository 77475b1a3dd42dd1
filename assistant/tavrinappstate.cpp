#include "tavrinappstate.h"

namespace {
CTavrinAppState* g_pApp = nullptr;
}

CTavrinAppState::CTavrinAppState() = default;

CTavrinAppState::~CTavrinAppState() {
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

CTavrinAppState& GetTavrinApp() {
    static CTavrinAppState defaultApp;
    return g_pApp ? *g_pApp : defaultApp;
}

void SetTavrinApp(CTavrinAppState* pApp) { g_pApp = pApp; }
