// The application object: start-up (command line, splash, settings, document template,
// the first document, the main window's layout and the first dictionary load), the state
// the word model shares, and the application commands.
#pragma once

#include "tavrinappstate.h"
#include "winapp.h"

class CSplashDlg;
class QTranslator;

class CTavrinCommandLineInfo : public CCommandLineInfo {
public:
    // "nologo" after "-" or "--", in any case, hides the splash.
    void ParseParam(const QString& param, bool bFlag, bool bLast) override;
    bool m_bShowLogo = true;
};

class CTavrinApp : public CWinApp, public CTavrinAppState {
    Q_OBJECT
public:
    CTavrinApp();
    ~CTavrinApp() override;

    bool InitInstance() override;
    // The same with the arguments given (the first is the program).
    bool InitInstance(const QStringList& arguments);

    // "Norvello Tavrin Desk" and the version label.
    static QString GetAppTitle();
    bool DestroySplash();
    // Handles what is already queued, except user input, then returns. Long work calls it
    // first so that windows repaint; no click or key can start other work in between.
    static void PumpWaitingMessages();
    // After a dictionary load: a splash that waited for its end goes now.
    static void DictionaryLoadEnded();
    // Waits until every window that is shown but not yet on screen is there, at most
    // kShowWaitMs, then paints it completely. The window system maps a shown window some
    // time after show(); work that blocks before then leaves a black rectangle.
    static void PaintShownWindows();
    static constexpr int kShowWaitMs = 1000;
    // Loads Qt's German texts (standard buttons, file dialogs and their questions) into
    // translator; false when the translations are not installed.
    static bool LoadQtTranslations(QTranslator& translator);
    // Numbers, dates and sizes in the program's boxes and in Qt's dialogs are written the
    // German way whatever the user's locale, like the program's texts.
    static void UseGermanFormats();
    // The number of top-ranked words, kept within 3..250 like the stored setting.
    void SetTopLevelItems(int n);

    // The native document type on the user's desktop, at every start; failures are silent. When
    // the program's path or place keeps it from being registered, the text that tells the user.
    QString RegisterFileTypes();

    void OnAppAbout();
    // The open dialog with the program's document filters; the chosen file is opened.
    void OnFileOpen();
    void OnHelpLicenceTerms();
    void OnUseOfficeDictionary();

    CSingleDocTemplate* m_pDocTemplate = nullptr;
    CSplashDlg* m_pSplash = nullptr;
    // Qt's German texts, installed on the application from the start of InitInstance
    // while this object lives.
    QTranslator* m_pQtTranslator = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // Ends the splash once the first dictionary load, posted by the layout restore, is over.
    void DestroySplashAfterFirstLoad();
    bool m_bSplashWaitsForLoad = false;
};

// The running application object, or null.
CTavrinApp* GetTavrinQtApp();
