// The application object: one per process while the program runs. It holds the document
// template, the main window, the recent-file list and the show command of the first
// window, parses the command line and serves the application-level commands.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>

class CFrameWnd;
class CRecentFileList;
class CSingleDocTemplate;
class CommandTable;

// The parsed command line. Flags are words after "-" or "--"; the first other word names a
// document to open.
class CCommandLineInfo {
public:
    enum ShellCommand { FileNew, FileOpen, FileNothing };
    virtual ~CCommandLineInfo() = default;
    // One parameter; bFlag when it was given after "-" or "--" (then without them).
    virtual void ParseParam(const QString& param, bool bFlag, bool bLast);

    ShellCommand m_nShellCommand = FileNew;
    QString m_strFileName;
    bool m_bShowSplash = true;
};

class CWinApp : public QObject {
    Q_OBJECT
public:
    explicit CWinApp(const QString& appName);
    ~CWinApp() override;

    virtual bool InitInstance() { return true; }
    virtual int ExitInstance();

    void ParseCommandLine(CCommandLineInfo& rCmdInfo, const QStringList& arguments);
    bool ProcessShellCommand(CCommandLineInfo& rCmdInfo);

    void AddDocTemplate(CSingleDocTemplate* pTemplate);
    CSingleDocTemplate* GetDocTemplate() const { return m_pTemplate.get(); }
    CommandTable* GetCommandTable() const { return m_pCommands.get(); }

    // Reads the recent-file list of nMaxMRU entries and the preview page count.
    void LoadStdProfileSettings(int nMaxMRU);
    void AddToRecentFileList(const QString& path);
    CRecentFileList* GetRecentFileList() const { return m_pRecentFileList.get(); }

    // Framework commands: a new document, the chosen recent file, leaving the program.
    void OnFileNew();
    void OnOpenRecentFile(int nID);
    void OnAppExit();

    QString m_pszAppName;
    QPointer<CFrameWnd> m_pMainWnd;
    int m_nCmdShow = 1; // SW_SHOWNORMAL
    int m_nNumPreviewPages = 0;

private:
    std::unique_ptr<CommandTable> m_pCommands;
    std::unique_ptr<CSingleDocTemplate> m_pTemplate;
    std::unique_ptr<CRecentFileList> m_pRecentFileList;
};

CWinApp* AfxGetApp();
CFrameWnd* AfxGetMainWnd();

// Shows the wait cursor while it lives.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};
