#include "spelling/wordfallback.h"

#include "tavrinappstate.h"

#include <exception>

namespace {

// Gives an object back to the checker however the block is left, so that a failing call
// leaves no object behind.
class CReleaseOnExit {
public:
    CReleaseOnExit(CWordApplication& app, WordDispatch hObject) : m_app(app), m_hObject(hObject) {}
    ~CReleaseOnExit() { m_app.Release(m_hObject); }
    CReleaseOnExit(const CReleaseOnExit&) = delete;
    CReleaseOnExit& operator=(const CReleaseOnExit&) = delete;

private:
    CWordApplication& m_app;
    WordDispatch m_hObject;
};

} // namespace

std::int32_t WordLanguageId(int nLanguage) {
    switch (nLanguage) {
    case 1:
        return 1033; // English
    case 2:
        return 1036; // French
    case 3:
        return 1040; // Italian
    case 4:
        return 1034; // Spanish
    default:
        return 1031; // German
    }
}

CWordApplication* CTavrinAppState::GetWordApplication() {
    if (!m_bWordUsable || m_pWordApp) return m_pWordApp.get();

    std::unique_ptr<CWordApplication> pApp;
    bool bStarted = false;
    try {
        if (m_fnCreateWordApplication) pApp = m_fnCreateWordApplication();
        bStarted = pApp && pApp->CreateDispatch();
    } catch (const std::exception&) {
        bStarted = false;
    }
    if (!bStarted) {
        m_bWordUsable = false;
        return nullptr;
    }
    m_pWordApp = std::move(pApp);

    // From here on the checker runs: whatever fails, it stays in m_pWordApp so that the
    // exit steps still close it down.
    try {
        const WordDispatch hDocuments = m_pWordApp->GetDocuments();
        if (hDocuments) {
            CReleaseOnExit releaseDocuments(*m_pWordApp, hDocuments);
            m_pWordDocument = m_pWordApp->AddDocument(hDocuments);
        } else {
            m_bWordUsable = false;
        }
    } catch (const std::exception&) {
        m_bWordUsable = false;
    }
    return m_pWordApp.get();
}

int CTavrinAppState::WordCheckSpelling(const std::string& strWord, int nLanguage) {
    if (!m_bWordUsable) return 0;
    const auto cached = m_mapWordSpellCache.find(strWord);
    if (cached != m_mapWordSpellCache.end()) return cached->second;

    CWordApplication* pApp = GetWordApplication();
    // A start that failed half-way has switched the fallback off; the word then counts
    // as unknown to the checker like every later one.
    if (!pApp || !m_bWordUsable) {
        m_bWordUsable = false;
        return 0;
    }

    int nAnswer = 0;
    try {
        std::string strDictionary;
        const WordDispatch hLanguages = pApp->GetLanguages();
        if (hLanguages) {
            CReleaseOnExit releaseLanguages(*pApp, hLanguages);
            const WordDispatch hLanguage = pApp->GetItem(hLanguages, WordLanguageId(nLanguage));
            if (hLanguage) {
                CReleaseOnExit releaseLanguage(*pApp, hLanguage);
                strDictionary = pApp->GetDefaultString(hLanguage);
            }
        }
        nAnswer = pApp->CheckSpelling(strWord, strDictionary) ? 1 : 0;
        m_mapWordSpellCache[strWord] = nAnswer;
        return nAnswer;
    } catch (const std::exception&) {
        m_bWordUsable = false;
        return nAnswer;
    }
}

void CTavrinAppState::ClearWordSpellCache() {
    m_mapWordSpellCache.clear();
}

void CTavrinAppState::ShutDownWordApplication() noexcept {
    if (!m_pWordApp) return;
    // The program must end normally even when the checker no longer answers.
    if (m_pWordDocument) {
        try {
            m_pWordApp->CloseDocument(m_pWordDocument);
        } catch (...) {
        }
        m_pWordApp->Release(m_pWordDocument);
        m_pWordDocument = 0;
    }
    try {
        m_pWordApp->Quit();
    } catch (...) {
    }
    m_pWordApp.reset();
}
