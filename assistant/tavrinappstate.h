// The state of the application object that the word model shares with the rest of the
// program: settings read at start-up, the words ignored during this run and the spelling
// fallback's verdicts. The Qt application object derives from it and adds the start-up
// and the application commands; the word model sees only this part, with no window.
#pragma once

#include "spelling/wordfallback.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

class CTavrinAppState {
public:
    CTavrinAppState();
    virtual ~CTavrinAppState();
    CTavrinAppState(const CTavrinAppState&) = delete;
    CTavrinAppState& operator=(const CTavrinAppState&) = delete;

    bool m_bWordUsable = true;
    bool m_bUseWinWordSpellChecker = false;
    std::map<std::string, int> m_mapWordSpellCache;
    std::map<std::string, int> m_mapIgnoredWords;
    int m_nTopLevelItems = 20; // 3..250
    // User-dictionary paths (UTF-8 file names) for German, English, French, Italian, Spanish.
    std::string m_strUserWordsFileNameGer;
    std::string m_strUserWordsFileNameEng;
    std::string m_strUserWordsFileNameFren;
    std::string m_strUserWordsFileNameItal;
    std::string m_strUserWordsFileNameSpan;

    // The user-dictionary path of a dictionary language 0..4; empty for any other value.
    const std::string& UserWordsFileName(int nLanguage) const;

    // Words the user chose to ignore during this run (lower case, value always 1).
    bool IsIgnoredWord(const std::string& strWord) const;
    void AddToIgnoreList(const std::string& strWord);
    void ClearIgnoreList();

    // The second spelling checker. It is started on first use, asked once per distinct
    // word, and switched off for the rest of the run by any failure.
    std::unique_ptr<CWordApplication> m_pWordApp; // null until started
    WordDispatch m_pWordDocument = 0;             // the document made at start
    // Makes the checker object that the first use starts; none means it cannot start.
    std::function<std::unique_ptr<CWordApplication>()> m_fnCreateWordApplication;

    CWordApplication* GetWordApplication();
    // 1 when the checker accepts the word (code page 1252, case as in the text), else 0.
    int WordCheckSpelling(const std::string& strWord, int nLanguage);
    void ClearWordSpellCache();
    // Closes the checker's document without saving and quits it; the destructor does this.
    void ShutDownWordApplication() noexcept;
};

// The application object. A default one exists from static construction, so the word
// model works headless; the program's application object replaces it while it lives.
CTavrinAppState& GetTavrinApp();
void SetTavrinApp(CTavrinAppState* pApp);
