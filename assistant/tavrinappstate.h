// The state of the application object that the word model shares with the rest of the
// program: settings read at start-up, the words ignored during this run and the spelling
// fallback's verdicts. The Qt application object derives from it and adds the start-up
// and the application commands; the word model sees only this part, with no window.
#pragma once

#include <cstdint>
#include <map>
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
};

// The application object. A default one exists from static construction, so the word
// model works headless; the program's application object replaces it while it lives.
CTavrinAppState& GetTavrinApp();
void SetTavrinApp(CTavrinAppState* pApp);
